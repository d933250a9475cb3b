// PSL: the scanner and grammar with their classes and messages, printing in
// PSL syntax, and the conversion into core LTL and CTL formulas.

#include <gtest/gtest.h>

#include "korvu/core/parser/parserInt.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "unit/korvu/core/parser/parser_test_env.h"

namespace {

// Feeds short PSL texts to the parser and compares strings: the tree reprinted in PSL syntax, the
// core formula it converts to, or the message reported. reprint() and core() both start from the
// tree that parse() returns. A call can fail by returning a nonzero status or by unwinding to
// protect(), and the helpers turn these outcomes into a null tree or the markers "<fail>" and
// "<error>". Tests that look for a message call clear_errors() first, so that text from an earlier
// parse cannot satisfy them.
class PslTest : public ParserTestEnv {
 protected:
  // The property read from text, or null on a failed parse; "unwound" tells
  // whether an error returned to the recovery point.
  node_ptr parse(const char* text, bool* unwound = nullptr) {
    node_ptr tree = nullptr;
    // Starts as a failure: if the call unwinds, the assignment is never reached and the 1 stays.
    int status = 1;
    const char* argv[1] = {text};
    const bool ok = protect([&] { status = Parser_read_psl_from_string(env, 1, argv, &tree); });
    if (unwound != nullptr) *unwound = !ok;
    return ok && status == 0 ? tree : nullptr;
  }
  std::string reprint(const char* text) {
    node_ptr tree = parse(text);
    return tree == nullptr ? "<fail>" : print(tree);
  }
  // "<fail>" means the text did not parse, "<error>" that it parsed but its conversion unwound.
  // Tests of the conversion rely on this difference.
  std::string core(const char* text) {
    node_ptr tree = parse(text);
    if (tree == nullptr) return "<fail>";
    node_ptr result = nullptr;
    if (!protect([&] { result = PslNode_convert_psl_to_core(env, tree); })) return "<error>";
    return print(result);
  }
};

struct Case {
  const char* text;
  const char* expected;
};

// The output is a normal form, not an echo: SERE elements gain braces, binary operators gain
// parentheses, and "{a}(b)" comes back as the suffix implication "({a} |-> b!)" with a strong
// right side.
TEST_F(PslTest, PrintsBackInPslSyntax) {
  const Case cases[] = {
      {"always {a; b}", "always {{a}; {b}}"},
      {"always (a -> b)", "always ((a -> b))"},
      {"{a} |-> {b}", "({a} |-> {b})"},
      {"{a} |=> {b}!", "({a} |=> {b}!)"},
      {"{a}(b)", "({a} |-> b!)"},
      {"{{a; b}}", "{{a}; {b}}"},
      {"{a[*]; b[+]; c[*2]}", "{{{{a}[*]}; {{b}[+]}}; {{c}[*2]}}"},
      {"{a[=2]} |-> {b[->]}", "({a[=2]} |-> {b[->]})"},
      {"{{a} && {b}}", "{{a} && {b}}"},
      {"{{a} : {b}}", "{{a} : {b}}"},
      {"a until! b", "(a until! b)"},
      {"a before_ b", "(a before_ b)"},
      {"[a W b]", "(a W b)"},
      {"next_a [2:4] (p)", "next_a [2:4] (p)"},
      {"next_event (b) [3] (p)", "next_event (b) [3] (p)"},
      {"next_event_e! (b) [1:2] (p)", "next_event_e! (b) [1:2] (p)"},
      {"X! [2] (p)", "X! [2] (p)"},
      {"forall i in {1, 2} : p[i]", "( forall i in {1, 2} : p[i] )"},
      {"forany i in boolean : i", "( forany i in boolean : i )"},
      {"within! ({a}, b) {c}", "within! ({a}, b) {c}"},
      {"whilenot (b) {c}", "whilenot (b) {c}"},
      {"a abort b", "(a abort b)"},
      {"AG (a -> EX b)", "AG (a -> EX b)"},
  };
  for (const Case& c : cases) EXPECT_EQ(reprint(c.text), c.expected) << c.text;
}

// The added parentheses reveal the tree. Implication groups to the left here, while the SMV
// grammar groups it to the right. X takes in a following "&" but not a following "until". Rows
// printed without parentheses, such as "a + b * c = d", show that the text is accepted, not how it
// groups.
TEST_F(PslTest, GroupingOfOperators) {
  const Case cases[] = {
      {"a -> b -> c", "((a -> b) -> c)"}, {"a abort b until c", "((a abort b) until c)"},
      {"G a until b", " G (a until b)"},  {"X a until b", "(X(a) until b)"},
      {"X a & b", "X((a & b))"},          {"a && b || c", "((a & b) | c)"},
      {"a + b * c = d", "a + b * c = d"}, {"next a -> b", "(next (a) -> b)"},
      {"a ? b : c", "a ? b : c"},
  };
  for (const Case& c : cases) EXPECT_EQ(reprint(c.text), c.expected) << c.text;
}

// A type error unwinds instead of returning a status, so both the null tree and the flag are
// checked. In the first row sizeof(a) is classed as Boolean and therefore cannot be an operand of
// "+".
TEST_F(PslTest, OperandClassesAreChecked) {
  struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"sizeof(a) + 1", "Type error: expected 'Numeric or Word', got 'Boolean' instead."},
      {"(X a) = b", "Type error: unexpected expression type 'FL Property', used with operator"},
      {"{next(a)}", "Type error: expected 'Sequence'"},
      {"{a}(EX b)", "Type error: expected 'FL Property', got 'OBE Property' instead."},
  };
  for (auto& c : cases) {
    clear_errors();
    bool unwound = false;
    EXPECT_EQ(parse(c.text, &unwound), nullptr) << c.text;
    EXPECT_TRUE(unwound) << c.text;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.text << ": " << errors();
  }
  // 0 and 1 stand for Booleans; a Boolean SERE element must be propositional.
  EXPECT_NE(parse("always (1 -> a)"), nullptr);
  EXPECT_NE(parse("{a & b}"), nullptr);
}

TEST_F(PslTest, SyntaxErrors) {
  for (const char* text : {"a === b", "a ** b", "posedge a", "a <<< b", "~a"}) {
    clear_errors();
    EXPECT_EQ(parse(text), nullptr) << text;
    EXPECT_NE(errors().find("syntax error"), std::string::npos) << text << ": " << errors();
  }
  clear_errors();
  // The message is reported although the parse succeeds, so a non-null tree does not imply that
  // errors() is empty.
  EXPECT_NE(parse("a & $b"), nullptr);  // invalid characters are skipped
  EXPECT_NE(errors().find("Invalid character: $"), std::string::npos);
}

// In "{a; b}" the b falls one step after the a, hence "a & X b". "&&" needs operands of equal
// length, so one step against two gives FALSE, while "&" lets the shorter one end first. "{a;
// b[*]}" reduces to a because zero repetitions of b suffice.
TEST_F(PslTest, ConvertsToCoreLtl) {
  // A replicator makes one copy of its body per value, in source order: {1:3, a} gives q = 1, q =
  // 2, q = 3 and then q = a. The range that ends at 2147483647 must give exactly two copies, so
  // counting through it may not step past the largest int.
  const Case cases[] = {
      {"always {a; b}", " G (a &  X b)"},
      {"always ({a} |-> {b}!)", " G (!a | (a & b))"},
      {"next_a [2:2] (f)", " X ( X f)"},
      {"next [0] (f)", "f"},
      {"X! f", " X f"},
      {"a until b", "((a U b) |  G a)"},
      {"a before! b", "(!b U (a & !b))"},
      {"never a", " G !a"},
      {"next_event! (b) (f)", "(!b U (b & f))"},
      {"forall i in {1, 2} : p[i]", "(p[1] & p[2])"},
      {"forall i in {1:3, a} : q = i", "(((q = 1 & q = 2) & q = 3) & q = a)"},
      {"forall i in {2147483646:2147483647} : q = i", "(q = 2147483646 & q = 2147483647)"},
      {"forany i in boolean : i", "(FALSE | TRUE)"},
      {"{{a} && {b; c}}", "FALSE"},
      {"{{a} & {b; c}}", "((a & b) &  X c)"},
      {"{a; b[*]}", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(core(c.text), c.expected) << c.text;
}

TEST_F(PslTest, ConvertsObePropertiesToCtl) {
  // Cleared so that the empty text expected below speaks for this conversion alone.
  clear_errors();
  EXPECT_EQ(core("AG (a -> EX b)"), "AG (a -> EX b)");
  EXPECT_EQ(errors(), "");
}

TEST_F(PslTest, RejectsUnsupportedProperties) {
  // The size limit counts values, not distinct ones: 0..600000 has 600001 and 1..600000 has
  // 600000, together 1200001 despite the overlap. The range 0:2147483647 has 2147483648 values,
  // one more than a 32-bit int can hold.
  struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"{a} |-> {b}", "Weak suffix implications are not currently supported."},
      {"{a[*]} |-> {b}!", "Premise in suffix implication contains an unsupported feature."},
      {"a abort b", "PSL operator not currently supported."},
      {"forall i in {1} : forall i in {2} : p",
       "Nested forall contains an ID that is already used by an outer forall."},
      {"next_a [3:1] (f)", "Next operators expect ranges with high bound greater than low bound."},
      {"next_event (b) [0] (f)", "Next event operators expect a positive integer."},
      {"next_e [1:n] (f)", "A number was expected but not found."},
      {"forall i in {1:0} : p", "Range with high bound greater than low bound."},
      // Each value instantiates the property: a value set is held to the
      // values a range type may have, all its ranges together.
      {"forall i in {0:2147483647} : p", "Range of 'i' too large: 2147483648 values"},
      {"forall i in {0:600000, 1:600000} : p", "Range of 'i' too large: 1200001 values"},
      // A replicator value that is an expression fails the command only.
      {"forall i in {a + 1} : p", "expression not supported"},
  };
  for (auto& c : cases) {
    clear_errors();
    EXPECT_EQ(core(c.text), "<error>") << c.text;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.text << ": " << errors();
  }
  // A strong implication with a counted premise is supported.
  EXPECT_NE(core("{a[*2]} |-> {b}!"), "<error>");
}

TEST_F(PslTest, PslFilesMustEndAfterTheProperty) {
  const std::string good = write_file("good.psl", "NAME p := always a;\n");
  node_ptr tree = nullptr;
  ASSERT_TRUE(protect([&] { EXPECT_EQ(Parser_read_psl_from_file(env, good.c_str(), &tree), 0); }));
  EXPECT_EQ(print(tree), "always (a)");
  // The name is not part of the returned tree; it is left in psl_property_name and is checked here
  // before the next file is read.
  EXPECT_EQ(dump_tree(psl_property_name), "p");
  // The quoted tail starts right after the semicolon and is cut after 49 characters, which drops
  // the last "n" and the newline.
  const std::string bad =
      write_file("bad.psl", "always a; and here is a very long tail of text that goes on\n");
  clear_errors();
  // Starts at the success value, so the 1 expected below must come from the call.
  int status = 0;
  ASSERT_TRUE(protect([&] { status = Parser_read_psl_from_file(env, bad.c_str(), &tree); }));
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors().find("unexpected text left after parsing done : \" and here is a very long "
                          "tail of text that goes o\"."),
            std::string::npos)
      << errors();
}

// A file that opens but fails to read (/proc/self/mem at its start gives
// an I/O error) is a read error, not an empty property; the next file reads.
TEST_F(PslTest, APslFileThatFailsToReadIsAReadError) {
  node_ptr tree = nullptr;
  clear_errors();
  int status = 0;
  ASSERT_TRUE(protect([&] { status = Parser_read_psl_from_file(env, "/proc/self/mem", &tree); }));
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors().find("cannot read input: Input/output error"), std::string::npos) << errors();
  const std::string good = write_file("good.psl", "always a;\n");
  ASSERT_TRUE(protect([&] { EXPECT_EQ(Parser_read_psl_from_file(env, good.c_str(), &tree), 0); }));
  EXPECT_EQ(print(tree), "always (a)");
}

TEST_F(PslTest, PropertiesInsideModels) {
  EXPECT_EQ(
      model("MODULE main\nVAR a : boolean;\nPSLSPEC NAME p := always (a -> next a);\nINVAR a;\n"),
      "CONS(MODULE(MODTYPE(main),CONS(INVAR(a),CONS(PSLSPEC(PSL_ALWAYS(IMPLIES(a,PSL_NEXT(a))),p),"
      "CONS(VAR(CONS(COLON(a,BOOLEAN))))))))");
  node_ptr body = cdr(car(Parser_get_parsed_tree(env)));
  EXPECT_EQ(node_get_lineno(car(body)), 4);
  EXPECT_EQ(node_get_lineno(car(cdr(body))), 3);
  // Lines of PSL errors count from the model line of the property.
  clear_errors();
  EXPECT_EQ(model("MODULE main\n\nPSLSPEC always\n (a =\n );\n"), "<fail>");
  EXPECT_NE(errors().find("PSL parse error line 5: syntax error"), std::string::npos) << errors();
  // A line directive may put the model's line at the largest count; the
  // property's lines stay there instead of wrapping.
  clear_errors();
  EXPECT_EQ(model("# 2147483647\nMODULE main\n\nPSLSPEC always\n (a =\n );\n"), "<fail>");
  EXPECT_NE(errors().find("PSL parse error line 2147483647: syntax error"), std::string::npos)
      << errors();
}

}  // namespace
