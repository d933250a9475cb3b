// The SMT abstraction engine through the manager: abstract machines known
// by construction, by every SMT algorithm, and the refusal of engines
// without an abstraction of the machine.
#include <cstdio>
#include <string>

#include "tabri/core/abstraction/brox/brox.h"

#include "unit/small_stack.h"
#include "unit/tabri/core/abstraction/abstraction_test_env.h"

namespace {

const int kAlgorithms[] = {QE_BROX_FM, QE_BROX_LW, QE_BROX_ALLSMT};

TEST_F(AbstractionEngineTest, CountdownAbstractsExactlyByEveryAlgorithm) {
  for (int algorithm : kAlgorithms) {
    rebuild();
    load_model("MODULE main\nVAR x : integer;\nINIT x = 1;\nTRANS next(x) = x - 1;\n");
    node_ptr p = expr("x > 0");
    AbstractionMgr_add_predicate_with_name(mgr, p, "a");
    node_ptr a = AbstractionMgr_get_abstract_variable(mgr, p);
    const AbstractionOpts o = opts_for(algorithm);
    ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] { AbstractionMgr_make(mgr, &o); })) << errors();
    ASSERT_TRUE(AbstractionMgr_has_been_made(mgr));
    ASSERT_EQ(AbstractionMgr_get_abstract_variable(mgr, p), a);
    ASSERT_EQ(expr("x > 0"), p);
    // x = 1 > 0; from x > 0 both signs follow, from x <= 0 only x <= 0.
    expect_machine(cube({{a, false, false}}),
                   any({cube({{a, false, false}, {a, true, false}}),
                        cube({{a, false, false}, {a, true, true}}),
                        cube({{a, false, true}, {a, true, true}})}),
                   std::to_string(algorithm).c_str());
    // The other outputs are there too.
    EXPECT_TRUE(KorvuEnv_has_value(abs(), ENV_SEXP_FSM));
    EXPECT_TRUE(KorvuEnv_has_value(abs(), ENV_FLAT_HIERARCHY));
  }
}

// Each machine made by enumeration leaves one snapshot of the cube timer per
// list, with a lap per cube and one from the last cube to the end of the
// enumeration; elimination leaves none. The lists are the
// package's: gone at its quit, empty again at its start-up.
TEST_F(AbstractionEngineTest, EnumerationSnapshotsTheCubeTimerForInitAndTrans) {
  auto printed = [&] {
    FILE* file = tmpfile();
    Abstraction_Brox_print_benchmark(env, file);
    std::rewind(file);
    std::string text;
    for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
    std::fclose(file);
    return text;
  };
  // Drops the milliseconds, which vary run to run.
  auto shape = [](const std::string& text) {
    std::string out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = text.substr(start, end - start);
      out += line.substr(0, line.rfind(" # ")) + "\n";
    }
    return out;
  };
  EXPECT_EQ(printed(), "");
  load_model("MODULE main\nVAR x : integer;\nINIT x = 1;\nTRANS next(x) = x - 1;\n");
  AbstractionMgr_add_predicate_with_name(mgr, expr("x > 0"), "a");
  for (int algorithm : {QE_BROX_ALLSMT, QE_BROX_FM, QE_BROX_ALLSMT}) {
    const AbstractionOpts o = opts_for(algorithm);
    ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] { AbstractionMgr_make(mgr, &o); })) << errors();
    AbstractionMgr_unmake(mgr);
  }
  // One initial state (a), three transitions (see the countdown above), each
  // plus the closing lap.
  std::string expected;
  for (const char* list : {ABSTRACTION_BROX_INIT_CUBES, ABSTRACTION_BROX_TRANS_CUBES}) {
    const int laps = list == std::string(ABSTRACTION_BROX_INIT_CUBES) ? 2 : 4;
    for (int i = 1; i <= 2; ++i) {
      const std::string name = "MTIMER " + std::string(list) + "." + std::to_string(i);
      expected += name + " # tot\n";
      for (int j = 1; j <= laps; ++j) expected += name + " # lap " + std::to_string(j) + "\n";
    }
  }
  EXPECT_EQ(shape(printed()), expected);
  Abstraction_quit(env);
  EXPECT_FALSE(KorvuEnv_has_value(env, ABSTRACTION_BROX_INIT_CUBES));
  EXPECT_FALSE(KorvuEnv_has_value(env, ABSTRACTION_BROX_TRANS_CUBES));
  Abstraction_init(env);
  EXPECT_EQ(printed(), "");
}

TEST_F(AbstractionEngineTest, MirrorsAndPredicatesOverAFiniteModel) {
  // b flips, y counts b's rises up to 3; the predicate y = 3 and mirror b.
  const char* model =
      "MODULE main\nVAR b : boolean; y : 0..3;\n"
      "INIT !b & y = 0;\n"
      "TRANS next(b) = !b & next(y) = (b ? y : (y < 3 ? y + 1 : 3));\n";
  for (int algorithm : kAlgorithms) {
    rebuild();
    load_model(model);
    AbstractionMgr_add_predicate_with_name(mgr, expr("y = 3"), "full");
    AbstractionMgr_add_mirror(mgr, expr("b"));
    const AbstractionOpts o = opts_for(algorithm);
    ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] { AbstractionMgr_make(mgr, &o); })) << errors();
    node_ptr full = AbstractionMgr_get_abstract_variable(mgr, expr("y = 3"));
    node_ptr b = AbstractionMgr_get_abstract_variable(mgr, expr("b"));
    // Brute force: from y < 3 with !b, y + 1 may be 3 or not; with b, y
    // stays. From y = 3 it stays 3. b always flips.
    expect_machine(
        cube({{b, false, true}, {full, false, true}}),
        any({cube({{b, false, true}, {b, true, false}, {full, false, false}, {full, true, false}}),
             cube({{b, false, false}, {b, true, true}, {full, false, false}, {full, true, false}}),
             cube({{b, false, true}, {b, true, false}, {full, false, true}}),
             cube({{b, false, false}, {b, true, true}, {full, false, true}, {full, true, true}})}),
        std::to_string(algorithm).c_str());
  }
}

TEST_F(AbstractionEngineTest, WithoutPrecisionTheMachineTellsSatisfiability) {
  struct Case {
    const char* model;
    bool init, trans;
  };
  const Case cases[] = {
      {"MODULE main\nVAR x : integer;\nINIT x > 0 & x < 0;\nTRANS next(x) = x;\n", false, true},
      {"MODULE main\nVAR x : integer;\nINIT x = 0;\nTRANS next(x) > x & next(x) < x;\n", true,
       false},
  };
  for (int algorithm : kAlgorithms) {
    for (const Case& c : cases) {
      rebuild();
      load_model(c.model);
      const AbstractionOpts o = opts_for(algorithm);
      ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] { AbstractionMgr_make(mgr, &o); })) << errors();
      expect_machine(c.init ? bdd_true(abs_dd()) : bdd_false(abs_dd()),
                     c.trans ? bdd_true(abs_dd()) : bdd_false(abs_dd()), c.model);
    }
  }
}

TEST_F(AbstractionEngineTest, UnmakeOpensTheNextLayerAndAddingWhileMadeUnmakes) {
  load_model("MODULE main\nVAR x : integer;\nINIT x = 1;\nTRANS next(x) = x - 1;\n");
  AbstractionMgr_add_predicate(mgr, expr("x > 0"));
  const AbstractionOpts o = opts_for(QE_BROX_FM);
  ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] { AbstractionMgr_make(mgr, &o); })) << errors();
  EXPECT_EQ(abstractionmgr_get_current_layer_name(mgr), nullptr);
  AbstractionMgr_add_predicate(mgr, expr("x > 5"));
  EXPECT_FALSE(AbstractionMgr_has_been_made(mgr));
  EXPECT_FALSE(KorvuEnv_has_value(abs(), ENV_BDD_FSM));
  EXPECT_STREQ(abstractionmgr_get_current_layer_name(mgr), "model01");
  // The concrete environment keeps nothing of the request.
  EXPECT_FALSE(SymbTable_has_layer(st(), "abstraction_brox_alayer"));
  ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] { AbstractionMgr_make(mgr, &o); })) << errors();
  EXPECT_TRUE(KorvuEnv_has_value(abs(), ENV_BDD_FSM));
  // Destroying a made manager (at tear-down) removes its machines.
}

TEST_F(AbstractionEngineTest, EnginesWithoutAnAbstractionOfTheMachineAreRefused) {
  load_model("MODULE main\nVAR b : boolean;\n");
  struct Case {
    int engine;
    unsigned input;
    const char* message;
  };
  const Case cases[] = {
      {ABS_ENGINE_BDD, ABSTRACTION_MASK_SEXP_FSM,
       "Error: abstraction engine \"bdd\" cannot abstract s-expression machines\n"},
      {ABS_ENGINE_BROX, ABSTRACTION_MASK_BDD_FSM,
       "Error: abstraction engine \"brox\" cannot abstract BDD machines\n"},
  };
  for (const Case& c : cases) {
    clear_errors();
    AbstractionOpts o = opts_for(QE_BROX_FM);
    o.engine = c.engine;
    AbstractionMgr_set_input_mask(mgr, c.input);
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { AbstractionMgr_make(mgr, &o); }));
    EXPECT_EQ(errors(), c.message);
    EXPECT_FALSE(AbstractionMgr_has_been_made(mgr));
  }
}

// Mirrors of free Booleans that keep their values: the enumeration finds
// one cube per valuation, more cubes than a small stack can walk their
// disjunction with, and the machine still comes out exact.
TEST_F(AbstractionEngineTest, AnEnumerationOfManyCubesGivesTheExactMachine) {
  const int kWidth = 11;
  auto name = [](int i) { return "b" + std::to_string(i); };
  std::string model = "MODULE main\nVAR";
  for (int i = 0; i < kWidth; ++i) model += " " + name(i) + " : boolean;";
  model += "\nTRANS";
  for (int i = 0; i < kWidth; ++i) {
    model += (i == 0 ? " next(" : " & next(") + name(i) + ") = " + name(i);
  }
  model += ";\n";
  load_model(model.c_str());
  for (int i = 0; i < kWidth; ++i) AbstractionMgr_add_mirror(mgr, expr(name(i).c_str()));
  const AbstractionOpts o = opts_for(QE_BROX_ALLSMT);
  bool made = false;
  ASSERT_TRUE(run_on_small_stack(
      [&] { made = ErrorMgr_protect(errmgr(), [&] { AbstractionMgr_make(mgr, &o); }); }));
  ASSERT_TRUE(made) << errors();
  bdd_ptr frame = bdd_true(abs_dd());
  for (int i = 0; i < kWidth; ++i) {
    node_ptr b = AbstractionMgr_get_abstract_variable(mgr, expr(name(i).c_str()));
    bdd_ptr same = any(
        {cube({{b, false, false}, {b, true, false}}), cube({{b, false, true}, {b, true, true}})});
    bdd_and_accumulate(abs_dd(), &frame, same);
    bdd_free(abs_dd(), same);
  }
  expect_machine(bdd_true(abs_dd()), frame, "keep every bit");
}

}  // namespace
