/*
 * Runs SMT-LIB 2 scripts through the parser and checks the list of asserted terms, the symbols and
 * sorts left in the term manager, and the exact error messages. The fixture shares one term
 * manager, simplifier and parser across the reads of a test, so later scripts can use earlier
 * declarations, and many checks expect an assertion to simplify to the single true term. The table
 * of errors instead makes a new manager and parser for every script. The closing tests leave the
 * fixture aside and look at the input layer: how text is fetched in pieces, and how a failing
 * stream is told from one that has ended.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <ios>
#include <memory>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/smtlib/SmtLib1Parser.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::DataType;
using brox::SmtLib2Parser;
using brox::Term_;
using brox::TermList;
using brox::TermManager;

// Takes the parser as an argument so that it serves both the fixture's parser, whose state carries
// over between calls, and the short-lived ones of the error table.
std::string read_error(SmtLib2Parser& p, const std::string& text) {
  std::istringstream in(text);
  try {
    p.parse_list(in);
  } catch (const brox::Exception& e) {
    return e.what();
  }
  return "<no error>";
}

struct ReaderTest : ::testing::Test {
  ReaderTest() {
    // Needed by the tests that compare with true_term: arithmetic on constants is folded only when
    // a simplifier is installed and enabled.
    tm.simplifier = &simpl;
    tm.simplify_enabled = true;
  }
  TermList read(const std::string& text) {
    std::istringstream in(text);
    return p.parse_list(in);
  }
  // Gives the last assertion of the script, or null when there is none.
  const Term_* read_one(const std::string& text) {
    const TermList list = read(text);
    return list.empty() ? nullptr : list.back();
  }
  const Term_* con(const char* name) { return tm.make_constant(tm.signature->get_symbol(name)); }

  // Declared first because the simplifier and the parser keep working on it through the pointer
  // they are given.
  TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  SmtLib2Parser p{&tm, true};
};

TEST_F(ReaderTest, ErrorMessages) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"(set-logic A)(set-logic A)", "set-logic is invalid at this point (line: 1)"},
      {"(set-logic A)\n(check-sat)\n(get-model)(set-option :x 1)\n\n(push 1)",
       "unsupported command: push (line: 5)"},
      {"(pop 2)", "unsupported command: pop (line: 1)"},
      {"(minimize 1)", "unsupported command: minimize (line: 1)"},
      {"(foo 1 2)", "unsupported command: foo (line: 1)"},
      {"(|foo bar|)", "unsupported command: |foo bar| (line: 1)"},
      {"(assert true) ; trailing comment", "unrecognized text: ;"},
      {"(assert [)", "unrecognized text: ["},
      {"(assert #b2)", "unrecognized text: #"},
      {"(declare-fun push () Int)", "syntax error, unexpected push, expecting SYMBOL (line: 1)"},
      {"(declare-const x Bool)(assert (! x :weight 2))",
       "syntax error, unexpected :weight, expecting KEYWORD (line: 1)"},
      {"(declare-const x Int)(declare-fun f (Int) Bool)(assert (f x ,))",
       "syntax error, unexpected $undefined (line: 1)"},
      {"(assert)", "syntax error, unexpected ')' (line: 1)"},
      {"(check-sat x)", "syntax error, unexpected SYMBOL, expecting ')' (line: 1)"},
      {"(set-option :k)",
       "syntax error, unexpected ')', expecting RATCONSTANT or NUMERAL or STRING or SYMBOL (line: "
       "1)"},
      {"(declare-fun f x)", "syntax error, unexpected SYMBOL, expecting '(' (line: 1)"},
      {"(declare-const x Bool)\n(assert x",
       "syntax error, unexpected $end, expecting ')' (line: 2)"},
      {"(check-sat-assumptions ())", "syntax error, unexpected ')' (line: 1)"},
      {"(set-info :k |a\nb|)\n(pop 1)", "unsupported command: pop (line: 3)"},
      {"(declare-sort L 1)(declare-const l L)", "wrong number of parameters for sort L (line: 1)"},
      {"(declare-const b BitVec)", "undeclared sort BitVec (line: 1)"},
      {"(declare-const b (_ BitVec 8 8))", "Unknown indexed sort BitVec 8 8 (line: 1)"},
      // No values at width 0; 2^32 would wrap to 0 in 32 bits.
      {"(declare-const b (_ BitVec 0))", "Unknown indexed sort BitVec 0 (line: 1)"},
      {"(declare-const b (_ BitVec 4294967296))",
       "Unknown indexed sort BitVec 4294967296 (line: 1)"},
      {"(declare-const f (_ FloatingPoint 8 0))",
       "Unknown indexed sort FloatingPoint 8 0 (line: 1)"},
      {"(declare-const a (Array Int))", "wrong number of parameters for sort Array (line: 1)"},
      {"(declare-const a (Int Bool))", "sort Int is not parametric (line: 1)"},
      {"(declare-fun and () Bool)", "`and' is a built-in function (line: 1)"},
      {"(define-fun c () Int 1)(declare-fun c () Int)", "`c' is already defined (line: 1)"},
      {"(declare-const x Int)(assert (! (> x 0) :named p1))(assert (! (< x 5) :named p1))",
       "name `p1' already used (line: 1)"},
      // Errors of the term builder and the term manager carry no line.
      {"(declare-const x Int)(assert (= (+ x) 1))",
       "ERROR: + takes at least 2 arguments (1 given)"},
      {"(declare-const x Real)(assert (= (/ x) 1))",
       "ERROR: / takes at least 2 arguments (1 given)"},
      {"(declare-const x Int)(assert ((_ divisible 3) x x))",
       "ERROR: divisible takes exactly 1 arguments (2 given)"},
      {"(assert (distinct true))", "unknown symbol: distinct"},
      {"(assert (= RNA RNE))", "unknown symbol: RNA"},
      // Floating-point operators the solver has no semantics for.
      {"(declare-const x Float32)(assert (fp.eq (fp.fma RNE x x x) x))", "unknown symbol: fp.fma"},
      {"(declare-const x Float32)(assert (fp.eq (fp.rem x x) x))", "unknown symbol: fp.rem"},
      {"(declare-const x Float32)(assert (= (fp.to_real x) 1.0))", "unknown symbol: fp.to_real"},
      {"(assert (= (pi 1) 1))", "Incompatible arguments to substitute"},
      {"(define-fun c () Int 1)(assert (= (c 2) 1))", "wrong number of arguments for symbol `c'"},
      {"(assert (let ((a 1) (a 2)) (= a 1)))", "symbol `a' already defined"},
      {"(assert (= (_ bv5 0) (_ bv5 0)))", "unknown indexed symbol: bv5"},
      {"(assert (= (_ bv5 8 1) (_ bv5 8)))", "unknown indexed symbol: bv5"},
      {"(assert (= (_ bv300 8) (_ bv5 8)))", "the number 300 doesn't fit in 8 bits"},
      {"(declare-fun f (Int) Int)(assert (= f 1))", "symbol `f' has non-zero arity"},
      {"(declare-const x Int)(assert (= (as x Real) 1))", "bad type requested for symbol `x'"},
      {"(assert (= y 1))", "unknown symbol: y"},
      // An asserted term is a formula at the top level as everywhere else.
      {"(declare-const x Int)\n(assert x)",
       "type error. term x has type Int, but Bool was expected. (assert) (line: 2)"},
      {"(assert (fp.isNaN ((_ to_fp 0 11) RNE 1.5)))", "Unknown indexed sort FloatingPoint 0 11"},
      {"(check-sat)\n)", "syntax error, unexpected ')' (line: 2)"},
      // Counts are a scope or a sort parameter each: above the limit they are
      // refused before anything is made.
      {"(push 99999999999)", "count too large: 99999999999 (at most 1000000) (line: 1)"},
      {"(pop 1000001)", "count too large: 1000001 (at most 1000000) (line: 1)"},
      {"(push 1000000)", "unsupported command: push (line: 1)"},
      {"(declare-sort S 99999999999)", "count too large: 99999999999 (at most 1000000) (line: 1)"},
  };
  for (const Case& c : cases) {
    // A new manager for each script, as the scripts declare the same names with different sorts, x
    // being Bool, Int, Real or Float32. No simplifier is installed here.
    TermManager m;
    SmtLib2Parser reader(&m);
    EXPECT_EQ(read_error(reader, c.script), c.message) << c.script;
  }
}

TEST_F(ReaderTest, IntegerDivisionAndModulo) {
  // Integer division rounds down for a positive divisor and up for a
  // negative one, so that the remainder is never negative.
  struct Case {
    const char* term;
    long value;
  };
  // The remainder settles the rounding: 7 = (-2)(-3) + 1 makes (div 7 (- 2)) equal -3, and -7 =
  // (-2)(4) + 1 makes (div (- 7) (- 2)) equal 4, each with remainder 1. More than two arguments
  // group from the left: (div 20 2 5) is 10 divided by 5, so 2.
  const Case cases[] = {{"(div 7 2)", 3},         {"(div 7 (- 2))", -3}, {"(div (- 7) 2)", -4},
                        {"(div (- 7) (- 2))", 4}, {"(mod 7 (- 2))", 1},  {"(mod (- 7) 2)", 1},
                        {"(mod (- 7) (- 2))", 1}, {"(div 20 2 5)", 2},   {"(abs (- 4))", 4}};
  for (const Case& c : cases) {
    // The equation folds to true only if the computed value matches. Negative results are written
    // as one word, -3 and not (- 3), so the reader has to take that word as a number.
    const Term_* t =
        read_one(std::string("(assert (= ") + c.term + " " + std::to_string(c.value) + "))");
    EXPECT_EQ(t, tm.true_term) << c.term;
  }
}

TEST_F(ReaderTest, ParseResultAndExit) {
  EXPECT_EQ(read("").size(), 0u);
  std::istringstream empty("; only a comment\n   \n");
  // With no assertion parse returns true, the neutral element of the conjunction it otherwise
  // builds.
  EXPECT_EQ(p.parse(empty), tm.true_term);

  const TermList list =
      read("(declare-const a Bool)(declare-const b Bool)(assert a)(exit)(assert b)");
  // Reading stops at exit, so the assertion of b after it is not in the list.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], con("a"));
  std::istringstream one("(assert b)");
  // An exit ends only its own script; the same parser reads the next one, and b is still declared.
  EXPECT_EQ(p.parse(one), con("b"));
  std::istringstream two("(assert a)(check-sat)(assert b)");
  // A check-sat does not split the result: assertions on both sides of it are conjoined.
  EXPECT_EQ(p.parse(two), tm.make_and(con("a"), con("b")));
  // A stray token between commands is skipped silently.
  EXPECT_EQ(read("foo (assert a)").size(), 1u);
}

TEST_F(ReaderTest, ErrorKeepsDeclarationsAndReaderReusable) {
  EXPECT_EQ(read_error(p, "(declare-const x Int)\n(assert (> x 0))\n(push 1)(assert (< x 9))"),
            "unsupported command: push (line: 3)");
  // Position 0 means that the message begins with these words; the rest of it is not fixed here.
  EXPECT_EQ(read_error(p, "(assert (> x true))").find("type error"), 0u);
  const TermList list = read("(assert (> x 1))");
  // x is usable without a new declaration, but the assertions read before the errors do not come
  // back: the list holds those of the current script alone.
  ASSERT_EQ(list.size(), 1u);
  // x > 1 is represented as not (x <= 1).
  EXPECT_EQ(list[0], tm.make_not(tm.make_leq(con("x"), tm.make_number(1))));
  EXPECT_EQ(read_error(p, "(set-logic A)(set-logic B)"),
            "set-logic is invalid at this point (line: 1)");
  // The refused second set-logic leaves the first one in force, even though the read ended in an
  // error.
  EXPECT_EQ(p.get_logic(), "A");
  EXPECT_EQ(p.get_status(), 0);
  // Closing a let scope that was never opened is refused.
  EXPECT_THROW(p.get_term_parser()->pop_let_namespace(false), brox::ParserInterface::error);
}

TEST_F(ReaderTest, NamesAnnotationsAndScopes) {
  // The name p1 is given twice to the same term, which is accepted; the error table has the case
  // of p1 on two different terms, which is refused. Once named, p1 can stand for its term in later
  // assertions.
  const TermList list = read(
      "(declare-fun x () Int)(declare-fun f (Int Int) Bool)\n"
      "(assert (! (> x 0) :named p1))\n"
      "(assert (=> p1 (! (f x 2) :named |a b| :other (1 (_ bv3 4) \"s\")) (f x x)))\n"
      "(assert (! (> x 0) :named p1))\n"
      "(assert (forall ((z Int) (y Int)) (let ((z 3)) (f z y))))\n");
  ASSERT_EQ(list.size(), 4u);
  const Term_* gt = tm.make_not(tm.make_leq(con("x"), tm.make_number(0)));
  EXPECT_EQ(list[0], gt);
  EXPECT_EQ(list[2], gt);
  std::istringstream nothing("");
  // Reading an empty text still yields both named terms, so names outlast the script that
  // introduced them.
  ASSERT_EQ(p.parse_named(nothing).size(), 2u);
  EXPECT_EQ(p.get_term_parser()->get_binding("p1"), gt);
  // The quoted name has no binding under its bare spelling, while its annotation below keeps the
  // bars.
  EXPECT_EQ(p.get_term_parser()->get_binding("a b"), nullptr);
  const auto* attrs = p.get_annotations(gt);
  ASSERT_NE(attrs, nullptr);
  // Annotating the same term a second time adds an entry; it does not replace the first.
  ASSERT_EQ(attrs->size(), 2u);
  EXPECT_EQ((*attrs)[0], std::make_pair(std::string(":named"), std::string("p1")));

  TermList annotated;
  p.get_annotated_terms(annotated);
  ASSERT_EQ(annotated.size(), 2u);
  EXPECT_LT(annotated[0]->get_id(), annotated[1]->get_id());
  // The terms come ordered by id, and which of the two has the lower one is not assumed, so the
  // one that is not gt is picked.
  const auto* other = p.get_annotations(annotated[0] == gt ? annotated[1] : annotated[0]);
  ASSERT_EQ(other->size(), 2u);
  EXPECT_EQ((*other)[0].second, "|a b|");
  // A nested attribute value is kept as flat text, in which the string s has lost its quotes.
  EXPECT_EQ((*other)[1].second, "(1 (_ bv3 4) s)");

  // One quantifier per variable, the let binding hiding the bound x.
  const Term_* q = list[3];
  ASSERT_TRUE(tm.is_forall(q->get_symbol()));
  // Child 0 of a quantifier is its variable and child 1 its body. The outer one binds z and the
  // inner one y, so with z rebound to 3 the body is f(3, y).
  const Term_* inner = q->get_child(1);
  ASSERT_TRUE(tm.is_forall(inner->get_symbol()));
  const Term_* body = inner->get_child(1);
  EXPECT_EQ(body->get_child(0), tm.make_number(3));
  EXPECT_EQ(body->get_child(1), inner->get_child(0));
}

TEST_F(ReaderTest, LetHidesDeclaredAndDefinedNames) {
  // A let binding hides a declared constant, a declared function and a
  // definition of its name inside its body only.
  const TermList list = read(
      "(declare-fun x () Int)(declare-fun y () Int)(declare-fun f (Int) Int)\n"
      "(define-fun d () Int 5)\n"
      "(assert (let ((x y) (f 2) (d 3)) (= (+ x f) d)))\n"
      "(assert (= (f x) d))\n");
  ASSERT_EQ(list.size(), 2u);
  const Term_* x = con("x");
  const brox::Symbol* f = tm.signature->get_symbol("f");
  // Inside the let x means y, f means 2 and d means 3, so the assertion reads y + 2 = 3. In the
  // next assertion f is a function again and d is 5.
  EXPECT_EQ(list[0], tm.make_equal(tm.make_plus(con("y"), tm.make_number(2)), tm.make_number(3)));
  EXPECT_EQ(list[1], tm.make_equal(tm.make_uninterpreted_function(f, {x}), tm.make_number(5)));
}

TEST_F(ReaderTest, LetBindingsAreParallel) {
  // Every bound term of one let is read in the scope outside it: a swap
  // swaps, and a later binding sees the outer meaning of an earlier name.
  const TermList list = read(
      "(declare-fun x () Int)(declare-fun y () Int)(declare-fun z () Int)\n"
      "(assert (let ((x y) (y x)) (> (- x y) 2)))\n"
      "(assert (> (- y x) 2))\n"
      "(assert (let ((x z) (y (+ x 1))) (let ((z y) (x (* 2 z))) (= x z))))\n"
      "(assert (= (* 2 z) (+ x 1)))\n");
  ASSERT_EQ(list.size(), 4u);
  // The swap turns x - y into y - x. Had y been bound after x took its new value, both names would
  // mean y and the difference would be 0.
  EXPECT_EQ(list[0], list[1]);
  // The outer let makes x mean z and y mean x + 1. The inner one reads its terms in that scope, so
  // z becomes x + 1 and x becomes 2 * z with the declared z, giving 2z = x + 1.
  EXPECT_EQ(list[2], list[3]);
}

TEST_F(ReaderTest, SortsAndTemplates) {
  // Set uses Bool as the element sort of an array, so the restriction on Bool arguments is lifted
  // before the script is read.
  tm.forbid_bool_args = false;
  const TermList list = read(
      "(declare-sort U 0)(declare-sort L 1)(define-sort Set (T) (Array T Bool))\n"
      "(define-sort I () Int)(define-sort P (A B) (Array A B))(define-sort Q (C) (P C C))\n"
      "(define-sort R (U) (Array U U))\n"
      "(declare-const u U)(declare-const l (L Int))(declare-const s (Set Int))(declare-const i I)\n"
      "(declare-const q (Q Int))(declare-const r (R Real))(declare-const f (_ FloatingPoint 11 "
      "53))\n"
      "(declare-const b (_ BitVec 32))(declare-const v U)\n"
      "(assert (= u v))");
  ASSERT_EQ(list.size(), 1u);
  auto sort_of = [&](const char* name) { return tm.signature->get_symbol(name)->get_type(); };
  EXPECT_EQ(sort_of("u"), tm.get_simple_type("U", true));
  // A sort with parameters is a compound type that lists the sort's own name first and its
  // arguments after it.
  EXPECT_EQ(sort_of("l"), tm.get_compound_type({tm.get_simple_type("L", true), tm.int_type}));
  EXPECT_EQ(sort_of("s"), tm.get_array_type(tm.int_type, tm.bool_type));
  EXPECT_EQ(sort_of("i"), tm.int_type);
  // Templates expand through one another: (Q Int) becomes (P Int Int), which becomes (Array Int
  // Int).
  EXPECT_EQ(sort_of("q"), tm.get_array_type(tm.int_type, tm.int_type));
  // The parameter of R has the name of the declared sort U. Within R it means the argument, here
  // Real, and the declared U is found unchanged below.
  EXPECT_EQ(sort_of("r"), tm.get_array_type(tm.rat_type, tm.rat_type));
  // The script's 53 significand bits include the hidden leading bit, while get_fp_type is given
  // the 52 that are stored.
  EXPECT_EQ(sort_of("f"), tm.get_fp_type(11, 52));
  EXPECT_EQ(sort_of("b"), tm.get_bv_type(32));
  // A parameter leaves no sort behind, unless it named one before.
  EXPECT_EQ(tm.get_simple_type("T", true), nullptr);
  EXPECT_EQ(tm.get_simple_type("A", true), nullptr);
  EXPECT_NE(tm.get_simple_type("U", true), nullptr);
}

TEST_F(ReaderTest, LexicalForms) {
  // Bars only delimit a symbol, so what is declared as |12ab| can be used as 12ab. The words 5.
  // and -5 can be declared as symbols although they look like numbers.
  const TermList list = read(
      "(declare-const |12ab| Int)(declare-const 5. Int)(declare-const -5 Int)(declare-const "
      "|a\\|b| Int)\n"
      "(set-info :source \"say \"\"hi\"\"\")\n"
      "(assert (= 12ab 5. -5 |a\\|b|))\n"
      "(assert (= (_ bv5 4) #b0101 #x5))\n"
      "(assert (= #xFF (_ bv255 8)))\n"
      "(assert (< 0.5e-3 0.0006))\n"
      "(check-sat-assuming ((= 5. 5.)))(check-sat-assumptions ((= 5. 5.)))(check-allsat ())\n"
      // As the API tracer writes a check without assumptions.
      "(check-sat-assuming ())\n");
  // Only the four assert commands add to the list; the check commands, with or without
  // assumptions, leave nothing in it.
  ASSERT_EQ(list.size(), 4u);
  // The bars and the backslash are not part of the name: |a\|b| is stored as a|b.
  EXPECT_NE(tm.signature->get_symbol("a|b"), nullptr);
  // The same value in three spellings: four binary digits or one hex digit make a width of 4,
  // matching (_ bv5 4).
  EXPECT_EQ(list[1], tm.true_term);
  EXPECT_EQ(list[2], tm.true_term);
  // 0.5e-3 is 0.0005, just below 0.0006, so a misread exponent would make the comparison false.
  EXPECT_EQ(list[3], tm.true_term);
  // 0.5e3 is a symbol: the exponent needs its sign.
  EXPECT_EQ(read_error(p, "(assert (= 0.5e3 1))"), "unknown symbol: 0.5e3");
}

TEST_F(ReaderTest, DefinitionsReuseFreshVariables) {
  const TermList list = read(
      "(declare-fun y () Int)\n"
      "(define-fun f ((a Int) (b Int)) Int (+ a (* 2 b)))\n"
      "(define-fun g ((c Int)) Int (f c c))\n"
      "(assert (= (g y) (* 3 y)))");
  ASSERT_EQ(list.size(), 1u);
  // g(y) expands to f(y, y), which is y + 2y, and the simplifier recognises this as 3y.
  EXPECT_EQ(list[0], tm.true_term);
  TermList kept;
  p.get_term_parser()->collect_terms_to_keep(kept);
  // Two fresh variables in all: g's parameter reuses one of f's.
  std::set<const Term_*> fresh;
  // Fresh variables are told from declared symbols by the quote at the start of their name. f
  // needs two and g one, so without reuse there would be three.
  for (const Term_* t : kept) {
    if (t->get_symbol()->get_name()[0] == '\'') fresh.insert(t);
  }
  EXPECT_EQ(fresh.size(), 2u);
}

TEST(ReaderInput, ReadsWhatIsAvailable) {
  // More than two buffers of 8192: full reads would give 8192, 8192 and 3616 characters, and then
  // 0 for the end.
  std::istringstream in(std::string(20000, 'x'));
  std::vector<char> buf(8192);
  size_t total = 0;
  for (;;) {
    const size_t n = brox::ParserInterface::flex_get_input(&in, buf.data(), buf.size());
    if (n == 0) break;
    // A read may return less than the buffer holds, so only the upper bound and the total are
    // checked, not the size of each piece.
    EXPECT_LE(n, buf.size());
    total += n;
  }
  EXPECT_EQ(total, 20000u);
}

// Gives its text, then fails as a file does on a read error: the stream
// catches the exception and goes bad, errno holds the reason.
class FailingBuf : public std::streambuf {
 public:
  FailingBuf(std::string text, int reason) : text(std::move(text)), reason(reason) {
    // The whole text is the read area from the start, so underflow is reached only once it is used
    // up, or at the first read when it is empty. The member is named through this because the
    // parameter of the same name has been moved from.
    setg(this->text.data(), this->text.data(), this->text.data() + this->text.size());
  }

 protected:
  int_type underflow() override {
    // Set on each failure, so that a value left over from an earlier call cannot decide the
    // message; 0 stands for a failure without a known reason.
    errno = reason;
    throw std::ios_base::failure("read error");
  }

 private:
  // Owns the characters that the read area points into, so the object must stay where it is while
  // a stream uses it.
  std::string text;
  int reason;
};

// A read that fails is an error of the reader, never the end of the text:
// each text before the failure is a whole script or benchmark, which a
// reader taking the failure for the end would answer for.
TEST(ReaderInput, AFailedReadIsAnErrorNotTheEnd) {
  const std::string smt2 = "(declare-fun a () Bool)(assert a)\n";
  const std::string smt1 = "(benchmark b :extrapreds ((a)) :formula a)\n";
  using Read = std::function<void(TermManager&, std::istream&)>;
  const Read read2 = [](TermManager& tm, std::istream& in) { SmtLib2Parser(&tm).parse(in); };
  const Read read1 = [](TermManager& tm, std::istream& in) { brox::SmtLib1Parser(&tm).parse(in); };
  struct Case {
    const char* what;
    // A reference to read1 or read2, which are declared before the table and outlive it.
    const Read& read;
    // Opens the stream only when the case runs, so building the table reads nothing.
    std::function<std::unique_ptr<std::istream>()> open;
    const char* message;
  };
  // An istream does not own its buffer, so the buffers are kept here until the test ends. Holding
  // them by pointer keeps their addresses valid while the vector grows.
  std::vector<std::unique_ptr<FailingBuf>> bufs;
  auto failing = [&](const std::string& text, int reason) {
    bufs.push_back(std::make_unique<FailingBuf>(text, reason));
    return [buf = bufs.back().get()] { return std::make_unique<std::istream>(buf); };
  };
  // /proc/self/mem opens and fails its first read (nothing is mapped at 0).
  auto file = [](const char* name) {
    return [name] { return std::make_unique<std::ifstream>(name); };
  };
  // The two EIO cases for a script differ in when the failure comes: after a complete text, or
  // before any character. An errno of 0 is reported as an input/output error too, so the message
  // always has a reason. A directory can be opened like a file and fails only when it is read.
  const Case cases[] = {
      {"smt2 script, then EIO", read2, failing(smt2, EIO), "cannot read input: Input/output error"},
      {"smt2 empty, then EIO", read2, failing("", EIO), "cannot read input: Input/output error"},
      {"smt2 reason unknown", read2, failing(smt2, 0), "cannot read input: Input/output error"},
      {"smt2 file", read2, file("/proc/self/mem"), "cannot read input: Input/output error"},
      {"smt2 directory", read2, file("."), "cannot read input: Is a directory"},
      {"smt1 benchmark, then EIO", read1, failing(smt1, EIO),
       "cannot read input: Input/output error"},
      {"smt1 file", read1, file("/proc/self/mem"), "cannot read input: Input/output error"},
  };
  for (const Case& c : cases) {
    // Each case gets its own manager, as the texts declare the same symbol a again.
    TermManager tm;
    const std::unique_ptr<std::istream> in = c.open();
    std::string message = "<no error>";
    try {
      c.read(tm, *in);
    } catch (const brox::Exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message) << c.what;
  }
  // The same texts read to their real end are accepted.
  TermManager tm;
  // Shows that the errors above come from the failing stream and not from the texts themselves.
  std::istringstream whole2(smt2), whole1(smt1);
  EXPECT_NO_THROW(read2(tm, whole2));
  EXPECT_NO_THROW(read1(tm, whole1));
}

}  // namespace
