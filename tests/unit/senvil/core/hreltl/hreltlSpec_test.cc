// HRELTL specifications: the reader, the specification object and its
// fragments, the type operations, the writer, event-clock rewriting and
// the discretizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlDiscretizer.h"
#include "senvil/core/hreltl/BroxLtlSat.h"
#include "senvil/core/hreltl/HreltlEventClock.h"
#include "senvil/core/hreltl/HreltlPreLtl.h"
#include "senvil/core/hreltl/HreltlSat.h"
#include "senvil/core/hreltl/HreltlTypes.h"
#include "senvil/core/hreltl/dumpers/HrcDumperHreltl.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/senvil.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/tabri.h"
#include "unit/drain_stream.h"

namespace {

// Exercises the HRELTL layer from the reader to the satisfiability check on a complete environment
// that is started and stopped for each test. read parses text and leaves its result in a tree that
// Hreltl_parsed_tree returns; compile turns that tree into a specification object and declares its
// symbols in the environment's table. The objects pass on to fragment detection, event-clock
// rewriting, the discretizer, step marking, the predicate translator and the bounded check.
// Objects listed in specs are destroyed by TearDown, while hierarchy nodes returned by conversions
// are destroyed by the tests. Messages collect in a temporary stream that errors drains.
class HreltlSpecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KorvuCore_init_data();
    env = KorvuEnv_create();
    // Each row pairs a package's start function with its quit function.
    static FP_V_E funs[][2] = {
        {AddonsCore_Init, AddonsCore_Quit},
        {Tabri_Init, Tabri_Quit},
        {Senvil_init, Senvil_quit},
    };
    KorvuCore_init(env, funs, sizeof(funs) / sizeof(funs[0]));
    // Error output goes to a temporary file, so that errors can return the messages printed since
    // its last call.
    err = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
  }
  void TearDown() override {
    // The specifications are destroyed while the environment they were created in still exists.
    for (Hreltl_ptr h : specs) Hreltl_destroy(h);
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
  }
  NodeMgr_ptr nmgr() { return node_env_node_mgr(env); }
  ExprMgr_ptr exprs() { return wff_env_expr_mgr(env); }
  node_ptr atom(const char* text) { return sym_intern(env, text); }
  node_ptr node(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nmgr(), kind, l, r);
  }
  node_ptr num(int v) { return ExprMgr_number(exprs(), v); }
  std::string print(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(env), n);
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
  }
  std::string errors() { return drain_stream(err); }
  // 0 or 1 as the reader answers; 2 when the parse ended through the error
  // manager.
  int read(const std::string& text) {
    // If the error manager ends the parse, the assignment in the lambda is never reached and 2
    // remains, so the caller can tell it from the reader's own failure.
    int status = 2;
    ErrorMgr_protect(node_env_error_mgr(env),
                     [&] { status = Hreltl_parser_read_from_string(env, text.c_str()); });
    return status;
  }
  // The object of the text, its symbols declared in the environment's table.
  Hreltl_ptr compile(const std::string& text) {
    EXPECT_EQ(read(text), 0) << text << errors();
    // The parsed tree is reached without an argument, so it is the tree of the latest read;
    // another read in between would replace it.
    Hreltl_ptr h = Hreltl_compile(env, Hreltl_parsed_tree());
    // TearDown owns the object from here on, so tests must not destroy what compile returns.
    specs.push_back(h);
    auto* st = compile_env_symb_table(env);
    // The object gets the symbol table before its symbols are declared in it.
    HrcNode_set_symbol_table(HRC_NODE(h), st);
    hreltl_declare_symbols(HRC_NODE(h), st, false);
    return h;
  }
  std::vector<node_ptr> properties(Hreltl_ptr h) {
    std::vector<node_ptr> result;
    for (Oiter it = Hreltl_get_hreltl_properties_iter(h); !Oiter_is_end(it); it = Oiter_next(it)) {
      result.push_back(static_cast<node_ptr>(Oiter_element(it)));
    }
    return result;
  }
  std::string written(Hreltl_ptr h) {
    FILE* out = tmpfile();
    HrcDumper_ptr dumper = HrcDumperHreltl_create(env, out);
    HreltlHrc_DumpModel(h, dumper);
    fflush(out);
    rewind(out);
    std::string text;
    for (int c; (c = fgetc(out)) != EOF;) text += static_cast<char>(c);
    HrcDumper_destroy(dumper);
    return text;
  }

 public:
  // print is protected, and the free function printed_list needs a way to reach it.
  std::string print_public(node_ptr n) { return print(n); }

 protected:
  KorvuEnv_ptr env = nullptr;
  FILE* err = nullptr;
  std::vector<Hreltl_ptr> specs;
};

TEST_F(HreltlSpecTest, ReaderBuildsTheOperatorsAndRefusesWhatNoProductionTakes) {
  // The printed column shows how the reader rewrites operators: a W b becomes (a U b) | G a, a V b
  // becomes the negated dual of U, and abs becomes a choice on the sign. Chained choices group to
  // the left, so the whole of a ? b : c is the condition of ? d : e. An event-clock operator is
  // accepted on the left of a comparison with a number but refused on its right.
  const struct {
    const char* formula;
    const char* printed;  // null: refused
  } cases[] = {
      {"a W b", "((a U b) |  G a)"},
      {"a V b", "!(!a U !b)"},
      {"a T b", "!(!a S !b)"},
      {"a ? b : c ? d : e", " ( (a ? b : c)  ? d : e) "},
      {"a ? b : c | d", " (a ? b : (c | d)) "},
      {"a -> b ? c : d", " ((a -> b) ? c : d) "},
      {"X a = b", " X a = b"},
      {"! a = b", "!a = b"},
      {"time_until (p) >= 3", "time_until(p)  >= 3"},
      {"abs(x) < 2", " (x >= 0 ? x : -x)  < 2"},
      {"3 <= time_until (p)", nullptr},
      {"time_since (p) = time_until (q)", nullptr},
      {"next (a & b)", nullptr},
      {"der (x + y)", nullptr},
      {"x xor y", nullptr},
      {"G a;", nullptr},
  };
  for (const auto& c : cases) {
    const int status = read(std::string("CONSTRAINT ") + c.formula);
    // Draining here keeps the messages of refused formulas out of later output.
    errors();
    if (c.printed == nullptr) {
      EXPECT_NE(status, 0) << c.formula;
      continue;
    }
    ASSERT_EQ(status, 0) << c.formula;
    // The tree is a list of sections, and the car of a section is its content, here the formula.
    node_ptr section = car(Hreltl_parsed_tree());
    ASSERT_EQ(node_get_type(section), HRELTL_CONSTRAINT);
    EXPECT_EQ(print(car(section)), c.printed) << c.formula;
  }
}

TEST_F(HreltlSpecTest, ReaderSectionsAndErrorLines) {
  // An empty text is a valid specification whose tree is null.
  ASSERT_EQ(read(""), 0);
  EXPECT_EQ(Hreltl_parsed_tree(), nullptr);
  // A section keyword without content is accepted and gives a section with a null car. The tree
  // holds the sections in reverse order, so VAR comes before CONSTRAINT.
  ASSERT_EQ(read("CONSTRAINT VAR"), 0);
  node_ptr tree = Hreltl_parsed_tree();
  EXPECT_EQ(node_get_type(car(tree)), VAR);
  EXPECT_EQ(car(car(tree)), nullptr);
  EXPECT_EQ(node_get_type(car(cdr(tree))), HRELTL_CONSTRAINT);
  EXPECT_EQ(car(car(cdr(tree))), nullptr);
  // Two sections of one keyword: the later first.
  ASSERT_EQ(read("CONSTRAINT a\nCONSTRAINT b"), 0);
  EXPECT_EQ(print(car(car(Hreltl_parsed_tree()))), "b");
  ASSERT_EQ(read("VAR k : - 3 .. + 5;"), 0);
  // The three car steps lead to the first section, its declaration list and the first declaration;
  // the cdr of that is the type. The signs are folded into the numbers, so the bounds read as -3
  // and 5.
  node_ptr range = cdr(car(car(car(Hreltl_parsed_tree()))));
  ASSERT_EQ(node_get_type(range), TWODOTS);
  EXPECT_EQ(node_get_int(car(range)), -3);
  EXPECT_EQ(node_get_int(cdr(range)), 5);

  const struct {
    std::string text;
    const char* message;
  } failures[] = {
      {"VAR a : boolean;\nINIT a", "line 2: at token \"a\": syntax error"},
      {"CONSTRAINT\n\n a xor b", "line 3: at token \"xor\": syntax error"},
      {"CONSTRAINT\n# 12 \"f\"\n a @ b", "line 12: illegal character : \"@\""},
      {"CONSTRAINT\n# 2147483647\n\n\n a @ b", "line 2147483647: illegal character : \"@\""},
      {"#pragma\n", "Unexpected preprocessor directive:\n #pragma"},
      {"CONSTRAINT (a).b", "syntax error"},
      {"CONSTRAINT " + std::string(12000, '!') + "a", "memory exhausted"},
  };
  for (const auto& f : failures) {
    EXPECT_NE(read(f.text), 0) << f.text;
    const std::string report = errors();
    EXPECT_NE(report.find(f.message), std::string::npos) << f.text << "\n" << report;
  }
}

TEST_F(HreltlSpecTest, ObjectCopiesListsAndConvertsToLtl) {
  Hreltl_ptr h = Hreltl_create(env);
  specs.push_back(h);
  EXPECT_EQ(Hreltl_get_language_fragment(h), HRELTL_FRAGMENT_UNDECIDED);
  EXPECT_TRUE(properties(h).empty());
  EXPECT_FALSE(hreltl_self_check(h));
  // A null property is ignored, so the list stays empty.
  Hreltl_add_hreltl_property_expr(h, nullptr);
  EXPECT_TRUE(properties(h).empty());
  EXPECT_EQ(Hreltl_get_status(h), 0);
  EXPECT_FALSE(Hreltl_is_sat(h));

  // A property is an HRELTLSPEC node with the formula on the left and, as in p2, an optional name
  // on the right.
  node_ptr p1 = node(HRELTLSPEC, node(G, atom("a")));
  node_ptr p2 = node(HRELTLSPEC, node(F, atom("b")), atom("named"));
  Hreltl_add_hreltl_property_expr(h, p1);
  Hreltl_add_hreltl_property_expr(h, p2);
  Hreltl_replace_fragment(h, HRELTL_FRAGMENT_LTL);
  Hreltl_ptr copy = Hreltl_copy(h);
  specs.push_back(copy);
  // The copy has its own list over the same nodes, in the same order.
  EXPECT_EQ(properties(copy), (std::vector<node_ptr>{p1, p2}));
  EXPECT_EQ(Hreltl_get_language_fragment(copy), HRELTL_FRAGMENT_LTL);

  HrcNode_ptr ltl = Hreltl_ltl_hreltl_to_hrc_node(h);
  // The conversion wraps each formula in an LTLSPEC node and drops the name: the cdr is null even
  // for p2, which had one.
  std::vector<node_ptr> specs_of;
  for (Oiter it = HrcNode_get_ltl_properties_iter(ltl); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto s = static_cast<node_ptr>(Oiter_element(it));
    EXPECT_EQ(node_get_type(s), LTLSPEC);
    EXPECT_EQ(cdr(s), nullptr);
    specs_of.push_back(car(s));
  }
  EXPECT_EQ(specs_of, (std::vector<node_ptr>{car(p1), car(p2)}));
  HrcNode_destroy(ltl);

  Hreltl_add_hreltl_property_expr(h, node(AND, atom("a"), atom("b")));
  EXPECT_TRUE(hreltl_self_check(h));
  Hreltl_set_status(h, HRELTL_STATUS_SAT);
  EXPECT_TRUE(Hreltl_is_sat(copy));  // the status is the environment's
}

TEST_F(HreltlSpecTest, FragmentsAndNextPresence) {
  // The variables matter as much as the operators. Booleans alone give LTL, an integer gives
  // LTL_SMT, and time_until without a continuous variable gives TIME_UNTIL, while a continuous
  // variable moves the same operator to the full HRELTL fragment. A 0 marks a text that the reader
  // must refuse.
  const struct {
    const char* text;
    int fragment;
  } cases[] = {
      {"VAR b : boolean;\nCONSTRAINT G b", HRELTL_FRAGMENT_LTL},
      {"VAR i : integer;\nCONSTRAINT G i > 0", HRELTL_FRAGMENT_LTL_SMT},
      {"VAR p : boolean;\nDEFINE d := time_until (p) < 2;\nCONSTRAINT G p", 0},
      {"VAR q : boolean;\nCONSTRAINT time_until (q) < 2", HRELTL_FRAGMENT_TIME_UNTIL},
      {"VAR x : continuous; r : boolean;\nCONSTRAINT time_until (r) < 2", HRELTL_FRAGMENT_HRELTL},
  };
  for (const auto& c : cases) {
    if (c.fragment == 0) {
      // A define body is a condition, which has no event-clock operator.
      EXPECT_NE(read(c.text), 0);
      errors();
      continue;
    }
    EXPECT_EQ(hreltl_decide_fragment(compile(c.text)), c.fragment) << c.text;
  }
  Hreltl_ptr h = compile("VAR e : event; y : integer;\nIVAR i : integer;\n");
  // A variable of type event is filed as a Boolean input although it was written under VAR, so the
  // lookup among state variables finds nothing.
  node_ptr e_pair = HrcNode_find_var(HRC_NODE(h), atom("e"), IVAR);
  ASSERT_NE(e_pair, nullptr);
  EXPECT_EQ(node_get_type(cdr(e_pair)), BOOLEAN);
  EXPECT_EQ(HrcNode_find_var(HRC_NODE(h), atom("e"), VAR), nullptr);
  node_ptr next_y = node(NEXT, atom("y"));
  // The function looks inside one predicate. A conjunction at the top is a formula over several of
  // them, so the next below it is not reported.
  EXPECT_FALSE(hreltl_is_next_present(h, node(AND, atom("y"), next_y)));
  // A conjunction in the condition of a choice is read by the predicate.
  const auto chosen = [&](node_ptr operand) {
    // The result is the predicate (y > 0 & operand > 0 ? 1 : 0) = 1, in which the operand can be
    // reached only through the condition.
    node_ptr condition = node(AND, node(GT, atom("y"), num(0)), node(GT, operand, num(0)));
    return node(EQUAL, node(IFTHENELSE, node(COLON, condition, num(1)), num(0)), num(1));
  };
  EXPECT_TRUE(hreltl_is_next_present(h, chosen(next_y)));
  EXPECT_FALSE(hreltl_is_next_present(h, chosen(atom("y"))));
  EXPECT_TRUE(hreltl_is_next_present(h, node(GT, node(PLUS, atom("y"), next_y), num(0))));
  // An input counts like a next state, since both belong to a transition: i = 1 is reported
  // without any next, and y = 1 is not.
  EXPECT_TRUE(hreltl_is_next_present(h, node(EQUAL, atom("i"), num(1))));
  EXPECT_FALSE(hreltl_is_next_present(h, node(EQUAL, atom("y"), num(1))));
  EXPECT_STREQ(Hreltl_fragment_to_string(HRELTL_FRAGMENT_TIME_UNTIL), "time until");
  EXPECT_STREQ(HreltlSatAlgorithm_to_string(HRELTL_SAT_KZENO), "KZENO");
}

TEST_F(HreltlSpecTest, TypeOperations) {
  NodeMgr_ptr m = nmgr();
  node_ptr integer = node(INT, nullptr);
  node_ptr real = node(REAL, nullptr);
  node_ptr boolean = node(BOOLEAN, nullptr);
  node_ptr cont = Hreltl_find_continuous_type(m);
  // The numeric types are ordered integer, real, continuous, and the greater one is returned.
  // Boolean and integer have no common order, so the answer is null, but a type compared with
  // itself gives itself.
  EXPECT_EQ(Hreltl_get_greater_type(integer, cont), cont);
  EXPECT_EQ(Hreltl_get_greater_type(real, cont), cont);
  EXPECT_EQ(Hreltl_get_greater_type(integer, real), real);
  EXPECT_EQ(Hreltl_get_greater_type(boolean, integer), nullptr);
  EXPECT_EQ(Hreltl_get_greater_type(boolean, boolean), boolean);
  auto scalar = [&](std::vector<node_ptr> values) {
    node_ptr list = nullptr;
    // The list is built from the back so that the values keep their given order.
    for (auto it = values.rbegin(); it != values.rend(); ++it) list = node(CONS, *it, list);
    return node(SCALAR, list);
  };
  // Enumerations collapse by the kind of their values: symbols alone and mixed values each have a
  // representative type, and numbers alone become integer.
  EXPECT_EQ(Hreltl_canonize_type(env, scalar({atom("a"), atom("b")})),
            Hreltl_find_pure_symbol_enum_type(m));
  EXPECT_EQ(Hreltl_canonize_type(env, scalar({num(1), num(2)})), integer);
  EXPECT_EQ(Hreltl_canonize_type(env, scalar({atom("a"), num(1)})),
            Hreltl_find_int_symbolic_enum_type(m));
  EXPECT_EQ(Hreltl_canonize_type(env, Hreltl_find_event_type(m)), boolean);
  node_ptr range = node(TWODOTS, num(0), num(2));
  // Arrays are judged by their element type: a continuous element makes the whole array type
  // continuous, and the conversion to real rebuilds it around the same range.
  node_ptr cont_array = node(ARRAY_TYPE, range, cont);
  EXPECT_TRUE(HreltlNodeSymbType_contains_continuous(m, cont_array));
  EXPECT_EQ(HreltlNodeSymbType_continuous2real(m, cont_array), node(ARRAY_TYPE, range, real));
  node_ptr bool_array = node(ARRAY_TYPE, range, boolean);
  // A type without a continuous part has to come back as the same node.
  EXPECT_EQ(HreltlNodeSymbType_continuous2real(m, bool_array), bool_array);
  EXPECT_TRUE(HreltlNodeSymbType_is_boolean(m, bool_array));
  EXPECT_FALSE(HreltlNodeSymbType_is_boolean(m, cont));
}

TEST_F(HreltlSpecTest, WriterText) {
  Hreltl_ptr h = Hreltl_create(env);
  specs.push_back(h);
  HrcNode_add_state_variable(HRC_NODE(h),
                             NodeMgr_new_node(nmgr(), CONS, atom("b"), node(BOOLEAN, nullptr)));
  HrcNode_add_input_variable(
      HRC_NODE(h), NodeMgr_new_node(nmgr(), CONS, atom("e"), Hreltl_find_event_type(nmgr())));
  Hreltl_add_hreltl_property_expr(h, node(HRELTLSPEC, node(G, atom("b"))));
  // The exact text fixes the section order and the blank line after each section. The second space
  // after CONSTRAINT belongs to the printed G.
  EXPECT_EQ(written(h), "VAR\nb : boolean;\n\nIVAR\ne : event;\n\nCONSTRAINT  G b;\n\n");
  Hreltl_ptr named = Hreltl_create(env);
  specs.push_back(named);
  Hreltl_add_hreltl_property_expr(named, node(HRELTLSPEC, atom("q"), atom("p")));
  EXPECT_EQ(written(named), "CONSTRAINT NAME p := q;\n\n");
}

TEST_F(HreltlSpecTest, EventClocksBecomeClockVariablesWithMonitors) {
  Hreltl_ptr h =
      compile("VAR p : boolean;\nCONSTRAINT time_until (p) <= 5\nCONSTRAINT F time_until (p) > 1");
  // The clock variable is named by the quoted text of the operator it replaces, so two uses of
  // time_until (p) share one variable.
  node_ptr clock = atom("\"time until (p)\"");
  hreltl_rewrite_event_clock_operators(h, true);
  const std::vector<node_ptr> ps = properties(h);
  ASSERT_EQ(ps.size(), 3u);  // two properties, one monitor for the shared clock
  // The properties are listed last first, so index 1 is the first constraint of the text. The
  // bound gains a second conjunct because the monitor sets a negative clock to -1, and -1 <= 5
  // would otherwise satisfy the constraint.
  EXPECT_EQ(print(car(ps[1])), "(\"time until (p)\" <= 5 & \"time until (p)\" >= 0)");
  ASSERT_NE(HrcNode_find_var(HRC_NODE(h), clock, VAR), nullptr);
  EXPECT_EQ(cdr(HrcNode_find_var(HRC_NODE(h), clock, VAR)), Hreltl_find_continuous_type(nmgr()));
  // The monitor holds the clock at -1 while it is negative, lets it fall at rate 1 otherwise,
  // requires 0 when p holds, and allows a jump only when p holds.
  EXPECT_EQ(print(car(ps[2])),
            " G ((\"time until (p)\" < 0 -> \"time until (p)\" = -1) & ((\"time until (p)\" >= 0 "
            "-> der(\"time until (p)\")  = -1) & ((p -> \"time until (p)\" = 0) & "
            "(next(\"time until (p)\") != \"time until (p)\" -> p))))");
  // Rewriting again declares no clock and adds no monitor.
  hreltl_rewrite_event_clock_operators(h, true);
  EXPECT_EQ(properties(h).size(), 3u);

  Hreltl_ptr plain = Hreltl_create(env);
  specs.push_back(plain);
  node_ptr since = node(HRELTL_TIME_SINCE, atom("q"));
  // The first property has the operator on the right of >=, the second on the left of <. The
  // rewriting handles only the second, which is why the clock is declared at all.
  Hreltl_add_hreltl_property_expr(plain, node(HRELTLSPEC, node(GE, num(5), since)));
  Hreltl_add_hreltl_property_expr(plain, node(HRELTLSPEC, node(LT, since, num(2))));
  // Called with false, the rewriting declares the clock but adds no monitor, so the count stays at
  // two.
  hreltl_rewrite_event_clock_operators(plain, false);
  const std::vector<node_ptr> qs = properties(plain);
  ASSERT_EQ(qs.size(), 2u);
  EXPECT_EQ(car(qs[0]), node(GE, num(5), since));  // not the left side: stays
  EXPECT_NE(HrcNode_find_var(HRC_NODE(plain), atom("\"time since (q)\""), VAR), nullptr);
}

TEST_F(HreltlSpecTest, DiscretizerNamesPredicatesAndFramesDiscreteVariables) {
  Hreltl_ptr ltl = compile("VAR b : boolean;\nCONSTRAINT G b");
  // For a specification decided as plain LTL the discretizer introduces neither time_point nor
  // delta_time.
  hreltl_decide_fragment(ltl);
  HreltlDiscretizer_ptr d = HreltlDiscretizer_create(ltl);
  HrcNode_ptr plain = HreltlDiscretizer_discretize(d);
  HreltlDiscretizer_destroy(d);
  EXPECT_EQ(HrcNode_find_var(plain, atom("time_point"), VAR), nullptr);
  EXPECT_EQ(HrcNode_find_var(plain, atom("delta_time"), IVAR), nullptr);
  HrcNode_destroy(plain);

  Hreltl_ptr h = compile(
      "VAR x : continuous; b : boolean; y : integer;\n"
      "CONSTRAINT G (x > 3 & der (x) <= 2 & next (y) = y + 1 & X b)");
  d = HreltlDiscretizer_create(h);
  HrcNode_ptr r = HreltlDiscretizer_discretize(d);
  HreltlDiscretizer_destroy(d);
  // A continuous variable becomes a real one; its motion is expressed through next(x) and
  // delta_time.
  EXPECT_EQ(cdr(HrcNode_find_var(r, atom("x"), VAR)), node(REAL, nullptr));
  // One comparison with 3 brings the defines for all six relations between x and 3.
  for (const char* name :
       {"\"x = 3\"", "\"x < 3\"", "\"x != 3\"", "\"x >= 3\"", "\"x <= 3\"", "\"x > 3\""}) {
    EXPECT_NE(HrcNode_find_define(r, atom(name)), nullptr) << name;
  }
  // der(x) <= 2 is multiplied through by the duration, and a Boolean state variable named after
  // the result stands for it in the formula.
  node_ptr flow = atom("\"next(x) - x <= 2 * delta_time\"");
  EXPECT_NE(HrcNode_find_var(r, flow, VAR), nullptr);
  node_ptr next_pred = atom("\"next(y) = y + 1\"");
  EXPECT_NE(HrcNode_find_var(r, next_pred, VAR), nullptr);
  Oiter it = HrcNode_get_ltl_properties_iter(r);
  ASSERT_FALSE(Oiter_is_end(it));
  // The predicate over next(y) and the formula X b speak about a discrete step, so each is joined
  // with delta_time=0. The comparison and the flow predicate are not.
  EXPECT_EQ(print(car(static_cast<node_ptr>(Oiter_element(it)))),
            " G (((\"x > 3\" & \"next(x) - x <= 2 * delta_time\") & (\"delta_time=0\" & \"next(y) "
            "= y + 1\")) & (\"delta_time=0\" &  X b))");
  std::vector<std::string> trans;
  for (Oiter t = HrcNode_get_trans_exprs_iter(r); !Oiter_is_end(t); t = Oiter_next(t)) {
    trans.push_back(print(static_cast<node_ptr>(Oiter_element(t))));
  }
  auto has = [&](const std::string& text) {
    for (const std::string& t : trans)
      if (t == text) return true;
    return false;
  };
  // Discrete variables keep their values while time passes. The continuous x must have no such
  // frame, or it could not move.
  EXPECT_TRUE(has("(\"delta_time>0\" -> next(b) = b)"));
  EXPECT_TRUE(has("(\"delta_time>0\" -> next(y) = y)"));
  EXPECT_FALSE(has("(\"delta_time>0\" -> next(x) = x)"));
  // In a step where time passes and time_point is false, x = 3 has to carry over to the next
  // state.
  EXPECT_TRUE(has("((!time_point & \"delta_time>0\") -> (\"x = 3\" -> next(\"x = 3\")))"));
  EXPECT_TRUE(
      has("(\"delta_time>0\" -> (\"next(x) - x <= 2 * delta_time\" <-> next(x) - x <= 2 * "
          "delta_time))"));
  // The name of a predicate over next(y) is tied to it in every step, without a condition on the
  // duration.
  EXPECT_TRUE(has("(\"next(y) = y + 1\" <-> next(y) = y + 1)"));
  // In a step of duration 0 the derivative is one real of that step.
  EXPECT_EQ(cdr(HrcNode_find_var(r, atom("\"der(x)\""), IVAR)), node(REAL, nullptr));
  // At duration 0 the scaled form says nothing about the slope: with x unchanged it reads 0 <= 0
  // whatever the derivative is. The name is therefore tied to a separate input for der(x) in such
  // steps.
  EXPECT_TRUE(has("(\"delta_time=0\" -> (\"next(x) - x <= 2 * delta_time\" <-> \"der(x)\" <= 2))"));
  HrcNode_destroy(r);

  // Without the event-clock rewriting the clocks cannot be discretized:
  // the translation fails, the program goes on.
  Hreltl_ptr clocks = compile("VAR q : boolean; x : continuous;\nCONSTRAINT time_until (q) < 2");
  d = HreltlDiscretizer_create(clocks);
  // The discretizer still exists after the failed call and has to be destroyed.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] { HreltlDiscretizer_discretize(d); }));
  HreltlDiscretizer_destroy(d);
  EXPECT_NE(errors().find("event-clock operator not supported in this translation"),
            std::string::npos);
}

// A flow predicate is the predicate over (next(x) - x) / delta multiplied
// through by delta: what is free of derivatives is scaled once, a factor
// or divisor free of them stays, so a linear predicate stays linear.
TEST_F(HreltlSpecTest, DiscretizerScalesWhatIsFreeOfDerivativesOnce) {
  // In the first row the product 2 * 3 is scaled as a whole, not factor by factor. In the last,
  // the outer 2 stays and the inner 3 is scaled: if x moves by 6 in a duration of 2, der(x) is 3,
  // and both 2 * (3 - 3) and 2 * (6 - 3 * 2) are 0.
  const std::pair<const char*, const char*> cases[] = {
      {"der (x) <= 2 * 3", "next(x) - x <= (2 * 3) * delta_time"},
      {"2 * der (x) <= 4", "2 * (next(x) - x) <= 4 * delta_time"},
      {"der (x) / 2 <= 1", "(next(x) - x) / 2 <= delta_time"},
      {"der (x) * 3 + y * 2 > 1 - y",
       "(next(x) - x) * 3 + (y * 2) * delta_time > (1 - y) * delta_time"},
      {"2 * (der (x) - 3) = (1 + 1) * der (y)",
       "2 * ((next(x) - x) - 3 * delta_time) = (1 + 1) * (next(y) - y)"},
  };
  for (const auto& [predicate, flow] : cases) {
    Hreltl_ptr h = compile(std::string("VAR x : continuous; y : continuous;\nCONSTRAINT G (") +
                           predicate + ")");
    HreltlDiscretizer_ptr d = HreltlDiscretizer_create(h);
    HrcNode_ptr r = HreltlDiscretizer_discretize(d);
    HreltlDiscretizer_destroy(d);
    Oiter it = HrcNode_get_ltl_properties_iter(r);
    ASSERT_FALSE(Oiter_is_end(it));
    // The predicate is replaced by a name made of its text, so this checks the exact shape and not
    // just an equivalent one.
    EXPECT_EQ(print(car(static_cast<node_ptr>(Oiter_element(it)))),
              std::string(" G \"") + flow + "\"")
        << predicate;
    HrcNode_destroy(r);
  }
}

TEST_F(HreltlSpecTest, QuadraticConstraintsBecomePiecewiseOnlyForAPositiveFactor) {
  node_ptr x = atom("x");
  node_ptr y = atom("y");
  node_ptr z = atom("z");
  // The product y = x * z is nonlinear. It can be replaced by linear facts that compare x with
  // constants, provided that z is known to be positive.
  node_ptr product = node(EQUAL, y, node(TIMES, x, z));
  node_ptr compared = node(AND, node(LT, x, num(0)), node(GT, x, num(5)));
  node_ptr positive = node(GT, z, num(0));
  // expr is the constraint to rewrite, and expanded is the formula searched for the sign of z and
  // for the constants x is compared with. For each constant c the result relates x to c as y to c
  // * z: with z = 2 and x = 3, y is 6, which lies below 5 * 2 and above 0. Without any constant
  // nothing is left to state, so the result is TRUE. A factor that is already a constant leaves
  // the expression linear and unchanged.
  const struct {
    const char* what;
    node_ptr expr;
    node_ptr expanded;
    const char* result;  // null: unchanged
  } cases[] = {
      {"positive factor, x compared with 0 and 5", product,
       node(AND, positive, node(AND, product, compared)),
       "((((!(x < 5) | y < 5 * z) & (!(x = 5) | y = 5 * z)) & (!(x > 5) | y > 5 * z)) & "
       "(((!(x < 0) | y < 0) & (!(x = 0) | y = 0)) & (!(x > 0) | y > 0)))"},
      {"positive factor, no constant", product, node(AND, positive, product), "TRUE"},
      // x = 0, z = -1 would violate x < 5 -> y < 5 * z: the product stays.
      {"factor of unknown sign", product, node(AND, product, compared), nullptr},
      {"a constant factor", node(GE, node(TIMES, x, num(2)), y), positive, nullptr},
      {"constants only", node(EQUAL, node(TIMES, num(2), node(UMINUS, num(3))), y), positive,
       nullptr},
  };
  for (const auto& c : cases) {
    node_ptr result = hreltl_remove_quadratic_constraints(env, c.expr, c.expanded);
    if (c.result == nullptr) {
      // Unchanged means that the same node comes back.
      EXPECT_EQ(result, c.expr) << c.what;
    } else {
      EXPECT_EQ(print(result), c.result) << c.what;
    }
  }
  EXPECT_EQ(hreltl_remove_quadratic_constraints(env, nullptr, nullptr), nullptr);
}

std::vector<std::string> printed_list(HreltlSpecTest* t, Oiter it, bool spec) {
  std::vector<std::string> out;
  for (; !Oiter_is_end(it); it = Oiter_next(it)) {
    auto e = static_cast<node_ptr>(Oiter_element(it));
    // For a list of specifications the formula is the car of the entry; other lists hold the
    // expressions themselves.
    out.push_back(t->print_public(spec ? car(e) : e));
  }
  return out;
}

// An event (a Boolean input) holds only in discrete steps, and a Boolean
// state variable is left. A comparison reads the event as its value in the
// step, so ev = ev holds while time passes; one that also reads a next
// state or another input is marked as a whole. An event named through a
// define is marked as the event; a define over state variables alone stays
// a name.
TEST_F(HreltlSpecTest, StepMarkingOfEvents) {
  HrcNode_ptr m =
      Hreltl_ltl_hreltl_to_hrc_node(compile("VAR b : boolean;\nIVAR ev : boolean; i : integer;\n"
                                            "DEFINE d := ev; dd := d; db := b;\nCONSTRAINT G ev"));
  node_ptr step = hreltl_step_var(env);
  node_ptr ev = atom("ev");
  // A marked event is ev & step, which is false while time passes.
  node_ptr held = node(AND, ev, step);
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, ev, false), held);
  // The mark goes inside the negation, so !ev holds in a step where time passes. Marking the whole
  // as !ev & step would make it false there.
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, node(NOT, ev), false), node(NOT, held));
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, atom("b"), false), atom("b"));
  // This relation reads a next state besides the event, so it has to be marked as a whole.
  const node_ptr next_b = node(EQUAL, node(NEXT, atom("b")), ev);
  // The integer input i is reached through the branch of a case, which also calls for marking the
  // whole relation.
  const node_ptr with_input =
      node(EQUAL, node(CASE, node(COLON, node(TRUE, nullptr), atom("i")), num(0)), num(1));
  const struct {
    node_ptr relation, marked;
  } relations[] = {
      {node(EQUAL, ev, atom("b")), node(EQUAL, held, atom("b"))},
      {node(EQUAL, ev, ev), node(EQUAL, held, held)},
      {node(NOTEQUAL, ev, node(TRUE, nullptr)), node(NOTEQUAL, held, node(TRUE, nullptr))},
      {node(EQUAL, atom("d"), node(FALSE, nullptr)), node(EQUAL, held, node(FALSE, nullptr))},
      {next_b, node(AND, next_b, step)},
      {with_input, node(AND, with_input, step)},
  };
  for (const auto& c : relations) {
    // The pointer difference gives the index of the failing row; it works because c is a reference
    // into the array.
    SCOPED_TRACE(&c - relations);
    EXPECT_EQ(hreltl_add_step_to_next_pred(m, c.relation, false), c.marked);
  }
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, node(NOT, atom("d")), false),
            node(NOT, node(AND, ev, step)));
  // dd reaches the event through two defines, and the result names the event itself.
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, atom("dd"), false), node(AND, ev, step));
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, atom("db"), false), atom("db"));
  HrcNode_destroy(m);
}

TEST_F(HreltlSpecTest, StepMarkingAndProgressConstraint) {
  HrcNode_ptr m = Hreltl_ltl_hreltl_to_hrc_node(
      compile("VAR b : boolean; x : real; y : integer;\nIVAR i : integer;\n"
              "DEFINE nb := next (b); ny := next (y) = 1;\nCONSTRAINT G (X b)"));
  node_ptr step = hreltl_step_var(env);
  node_ptr p = atom("p");
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, node(X, p), false), node(AND, node(X, p), step));
  node_ptr next_pred = node(EQUAL, node(NEXT, atom("x")), atom("y"));
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, next_pred, false), node(AND, next_pred, step));
  node_ptr plain = node(GT, atom("y"), num(0));
  // A predicate over current state values comes back as the same node.
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, plain, false), plain);
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, node(EQUAL, atom("i"), num(1)), false),
            node(AND, node(EQUAL, atom("i"), num(1)), step));
  // The step operator itself turns into the step variable.
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, node(HRELTL_STEP, nullptr), false), step);
  // The condition of a choice is marked as a formula: what it reads of a
  // step is marked there, and the predicate holding the choice only for
  // what it reads outside its conditions (here a branch).
  const auto chosen = [&](node_ptr condition, node_ptr then) {
    // The result is the predicate (condition ? then : 0) = 1.
    return node(EQUAL, node(IFTHENELSE, node(COLON, condition, then), num(0)), num(1));
  };
  node_ptr next_b = node(NEXT, atom("b"));
  // Only the disjunct that reads next(x) is marked. The predicate around the choice stays
  // unmarked, as its branches are plain numbers.
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, chosen(node(OR, plain, next_pred), num(1)), false),
            chosen(node(OR, plain, node(AND, next_pred, step)), num(1)));
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, chosen(node(NOT, next_b), num(1)), false),
            chosen(node(NOT, node(AND, next_b, step)), num(1)));
  // Here the next state is read in a branch, so the mark goes on the whole predicate.
  EXPECT_EQ(hreltl_add_step_to_next_pred(m, chosen(plain, node(NEXT, atom("y"))), false),
            node(AND, chosen(plain, node(NEXT, atom("y"))), step));

  // X applies to formulas, so a next can be turned into X only on a Boolean. nb qualifies because
  // its body is next(b), while ny compares the next value of an integer.
  EXPECT_FALSE(hreltl_utils_can_rewrite_next_to_X(m, node(NEXT, atom("y"))));
  EXPECT_TRUE(hreltl_utils_can_rewrite_next_to_X(m, node(NEXT, atom("b"))));
  EXPECT_TRUE(hreltl_utils_can_rewrite_next_to_X(m, node(AND, atom("nb"), atom("b"))));
  EXPECT_FALSE(hreltl_utils_can_rewrite_next_to_X(m, node(OR, atom("ny"), atom("b"))));

  // The call extends m in place with properties, transitions, an initial condition and variables.
  hreltl_preltl_add_progress_constraint(m);
  // Time passes through an open interval, which only more time passing
  // leaves.
  const std::string interval =
      "((__step_interval -> !step) & (next(__step_interval) <-> (!__step_interval & !step)))";
  const std::vector<std::string> ltl = printed_list(this, HrcNode_get_ltl_properties_iter(m), true);
  // The five are the original constraint, the progress condition and one frame for each of the
  // three state variables.
  ASSERT_EQ(ltl.size(), 5u);
  EXPECT_EQ(ltl[0], " G ( X b & step)");
  // Steps in which time passes must recur forever, so an endless run of discrete steps is
  // excluded.
  EXPECT_EQ(ltl[1], " G ( F !step)");
  // The reader lists declarations last first.
  EXPECT_EQ(ltl[2], " G (!step -> y = next(y))");
  EXPECT_EQ(ltl[3], " G (!step -> x = next(x))");
  // The frame of the Boolean variable uses a named predicate, while those of x and y compare the
  // values directly.
  node_ptr framed_b =
      Compile_Util_symbol_from_expr(env, node(EQUAL, atom("b"), node(NEXT, atom("b"))), "", "");
  EXPECT_EQ(ltl[4], " G (!step -> " + print(framed_b) + ")");
  // The name stands for a condition on a transition, so it is an input, and the transition
  // constraint below ties it to b = next(b).
  ASSERT_NE(HrcNode_find_var(m, framed_b, IVAR), nullptr);
  EXPECT_EQ(printed_list(this, HrcNode_get_trans_exprs_iter(m), false),
            (std::vector<std::string>{"(" + print(framed_b) + " <-> b = next(b))", interval}));
  EXPECT_EQ(printed_list(this, HrcNode_get_init_exprs_iter(m), false),
            (std::vector<std::string>{"!__step_interval"}));
  EXPECT_NE(HrcNode_find_var(m, step, VAR), nullptr);
  HrcNode_destroy(m);

  // On the transitions the frames need no input standing for b = next(b),
  // and only the Boolean variable is framed without theory frames.
  HrcNode_ptr t =
      Hreltl_ltl_hreltl_to_hrc_node(compile("VAR b : boolean; y : integer;\nCONSTRAINT G (X b)"));
  hreltl_preltl_add_progress_constraint(t, false, true);
  EXPECT_EQ(printed_list(this, HrcNode_get_ltl_properties_iter(t), true),
            (std::vector<std::string>{" G ( X b & step)", " G ( F !step)"}));
  // The integer y has no frame here, and the frame of b is a transition constraint instead of a
  // property.
  EXPECT_EQ(printed_list(this, HrcNode_get_trans_exprs_iter(t), false),
            (std::vector<std::string>{"(!step -> b = next(b))", interval}));
  EXPECT_EQ(HrcNode_get_input_vars_num(t), 0);
  HrcNode_destroy(t);

  HrcNode_ptr arrays = Hreltl_ltl_hreltl_to_hrc_node(compile("VAR a : array 0..1 of boolean;"));
  // An array state variable is refused with an error, and the node still has to be destroyed
  // afterwards.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { hreltl_preltl_add_progress_constraint(arrays); }));
  EXPECT_NE(errors().find("array state variable not supported"), std::string::npos);
  HrcNode_destroy(arrays);
}

TEST_F(HreltlSpecTest, TheoryPredicatesBecomeBooleanVariables) {
  Hreltl_ptr h = compile("VAR b : boolean; c : boolean; x : integer; y : integer;\n");
  auto* st = compile_env_symb_table(env);
  // The encodings are set up and the problem's symbols committed before the translator is created.
  // Its Boolean variables go to a layer of their own, which can be removed without touching the
  // problem.
  hreltl_set_up_encodings(env);
  hreltl_commit_layer_named(env, HRELTL_PROBLEM_LAYER);
  SymbLayer_ptr layer =
      SymbTable_create_layer(st, "__HRELTL_SMT_TRANSLATE__", SYMB_LAYER_POS_DEFAULT);
  BroxLtlSat_ptr t = BroxLtlSat_translator_create(Brox_get_brox_encoding(env), layer);
  EXPECT_EQ(print(BroxLtlSat_translator_get_allsat_expression(env, t, nullptr)), "TRUE");
  auto flat = [&](node_ptr e) { return Compile_FlattenSexp(st, e, nullptr); };
  // Equality between two Booleans is not a theory predicate, so the formula is unchanged and no
  // variable is recorded for it.
  node_ptr booleans = flat(node(G, node(EQUAL, atom("b"), atom("c"))));
  EXPECT_EQ(print(BroxLtlSat_translator_smt_to_bool(env, t, booleans, HRC_NODE(h))),
            print(booleans));
  EXPECT_TRUE(BroxLtlSat_translator_get_var_pred(t).empty());
  node_ptr positive = flat(node(GT, atom("x"), num(0)));
  node_ptr below = flat(node(LT, atom("x"), num(5)));
  node_ptr one = flat(node(EQUAL, atom("y"), num(1)));
  node_ptr f = BroxLtlSat_translator_smt_to_bool(
      env, t, node(AND, node(G, node(OR, positive, below)), node(F, node(AND, positive, one))),
      HRC_NODE(h));
  // The Z formula comes back as the same node and y > 2 gets no variable, so the count below stays
  // at three.
  node_ptr zed = node(Z, flat(node(GT, atom("y"), num(2))));
  EXPECT_EQ(BroxLtlSat_translator_smt_to_bool(env, t, zed, HRC_NODE(h)), zed);
  // The three are x > 0, x < 5 and y = 1; the second use of x > 0 reuses its variable.
  ASSERT_EQ(BroxLtlSat_translator_get_var_pred(t).size(), 3u);  // x > 0 once
  // The mapping has to work both ways, from the predicate to its variable and back.
  node_ptr v_pos = BroxLtlSat_translator_get_var(env, t, positive);
  EXPECT_EQ(BroxLtlSat_translator_get_pred(t, v_pos), positive);
  EXPECT_EQ(print(v_pos), "\"__x > 0__\"");
  EXPECT_NE(print(f).find("\"__x > 0__\""), std::string::npos);
  const auto groups = BroxLtlSat_translator_get_groups(t);
  // Predicates that share a variable fall into one group: both over x together, and y = 1 alone.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (std::vector<node_ptr>{positive, below}));
  EXPECT_EQ(groups[1], (std::vector<node_ptr>{one}));
  // The clean-up runs backwards: first the translator, then its layer leaves the encodings and the
  // symbol table, and the encodings go last.
  BroxLtlSat_translator_destroy(t);
  hreltl_remove_layer_named(env, "__HRELTL_SMT_TRANSLATE__");
  SymbTable_remove_layer(st, layer);
  hreltl_release_encodings(env);
}

TEST_F(HreltlSpecTest, PropertyTextJoinsTheDatabase) {
  compile("VAR b : boolean;");
  // A successful call returns the index of the new property, counted from 0; a failed parse
  // returns -1.
  EXPECT_EQ(Hreltl_parse_prop_str_opt(env, "G b"), 0);
  EXPECT_EQ(Hreltl_parse_prop_str_opt(env, "F b"), 1);
  errors();
  EXPECT_EQ(Hreltl_parse_prop_str_opt(env, "G ("), -1);
  EXPECT_NE(errors().find("Parsing error: expected an \"HRELTLSPEC\" expression.\n"),
            std::string::npos);
}

TEST_F(HreltlSpecTest, PreferredVariablesAreDecidedFirstAtEveryStep) {
  Hreltl_ptr h = compile("VAR b : boolean; c : boolean;\nCONSTRAINT G F b & G (b -> c)");
  hreltl_decide_fragment(h);
  FILE* out = tmpfile();
  // Resetting hands back the current stream without closing it. Setting a new stream closes the
  // one in place, so the original has to be taken out first.
  FILE* saved = StreamMgr_reset_output_stream(node_env_streams(env));
  StreamMgr_set_output_stream(node_env_streams(env), out);
  // A bound of 2 makes the check cover the steps k = 0, 1 and 2, which the loop at the end
  // expects.
  set_bmc_pb_length(node_env_options(env), 2);
  // The expected messages are verbose output, so the level is raised for this call and put back to
  // 0 afterwards.
  set_verbose_level(node_env_options(env), 2);
  // The list names c as the variable to decide first.
  hreltl_check_satisfiability(env, h, true, true, HRELTL_SAT_BMC,
                              NodeMgr_cons(nmgr(), atom("c"), nullptr), false);
  set_verbose_level(node_env_options(env), 0);
  // The text has to be read before the saved stream is restored, because restoring it closes out.
  fflush(out);
  rewind(out);
  std::string text;
  for (int ch; (ch = fgetc(out)) != EOF;) text += static_cast<char>(ch);
  StreamMgr_set_output_stream(node_env_streams(env), saved);  // closes out
  errors();
  EXPECT_EQ(Hreltl_get_status(h), HRELTL_STATUS_SAT);
  for (int k = 0; k <= 2; ++k) {
    EXPECT_NE(text.find("Adding preferred variable c at k=" + std::to_string(k) + "\n"),
              std::string::npos)
        << text;
  }
}

}  // namespace
