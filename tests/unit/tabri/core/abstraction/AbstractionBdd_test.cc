// The BDD abstraction engine through the manager, over the concrete BDD
// machine: abstract machines known by construction, equal to the SMT
// engine's on the same precision, and the concrete machine left as it was.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/trans/bdd/BddTrans.h"
#include "korvu/core/utils/TimerBench.h"
#include "tabri/core/abstraction/hybrid/hybrid.h"
#include "unit/tabri/core/abstraction/abstraction_test_env.h"

namespace {

class AbstractionBddTest : public AbstractionEngineTest {
 protected:
  AbstractionOpts bdd_opts() {
    AbstractionOpts o = opts_for(QE_BROX_ALLSMT);
    o.engine = ABS_ENGINE_BDD;
    return o;
  }
  void make(const AbstractionOpts& o, unsigned input_mask) {
    AbstractionMgr_set_input_mask(mgr, input_mask);
    ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] { AbstractionMgr_make(mgr, &o); })) << errors();
  }
  // The abstract initial states and transitions, referenced.
  std::pair<bdd_ptr, bdd_ptr> machine() {
    return {BddFsm_get_init(abs_fsm()), BddFsm_get_monolithic_trans_bdd(abs_fsm())};
  }
};

const char* const kCounter =
    "MODULE main\nVAR b : boolean; y : 0..3;\n"
    "INIT !b & y = 0;\n"
    "TRANS next(b) = !b & next(y) = (b ? y : (y < 3 ? y + 1 : 3));\n";

TEST_F(AbstractionBddTest, FiniteCounterAbstractsExactly) {
  build_model(kCounter);
  AbstractionMgr_add_predicate_with_name(mgr, expr("y = 3"), "full");
  AbstractionMgr_add_mirror(mgr, expr("b"));
  make(bdd_opts(), ABSTRACTION_MASK_BDD_FSM);
  node_ptr full = AbstractionMgr_get_abstract_variable(mgr, expr("y = 3"));
  node_ptr b = AbstractionMgr_get_abstract_variable(mgr, expr("b"));
  expect_machine(
      cube({{b, false, true}, {full, false, true}}),
      any({cube({{b, false, true}, {b, true, false}, {full, false, false}, {full, true, false}}),
           cube({{b, false, false}, {b, true, true}, {full, false, false}, {full, true, false}}),
           cube({{b, false, true}, {b, true, false}, {full, false, true}}),
           cube({{b, false, false}, {b, true, true}, {full, false, true}, {full, true, true}})}),
      "bdd");
  // Nothing of the request stays in the concrete environment.
  EXPECT_FALSE(SymbTable_has_layer(st(), "absbdd_alayer"));
}

TEST_F(AbstractionBddTest, WithoutPredicatesTheMachineIsTheProjectionOnTheMirrors) {
  // Each bit of y keeps its value from 0; b and the other bit go.
  build_model(
      "MODULE main\nVAR b : boolean; y : 0..3;\nINIT y = 0;\n"
      "TRANS next(y) = y & next(b) = !b;\n");
  node_ptr bit0 = BoolEnc_make_var_bit(enc_env_bool_encoder(env), expr("y"), 0);
  AbstractionMgr_add_mirror(mgr, bit0);
  make(bdd_opts(), ABSTRACTION_MASK_BDD_FSM);
  node_ptr a = AbstractionMgr_get_abstract_variable(mgr, bit0);
  expect_machine(
      cube({{a, false, true}}),
      any({cube({{a, false, true}, {a, true, true}}), cube({{a, false, false}, {a, true, false}})}),
      "bit 0");
}

TEST_F(AbstractionBddTest, TheConcreteMachineIsLeftAsItWas) {
  build_model(kCounter);
  BddFsm_ptr fsm = fsm_env_bdd_fsm(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc_env_bdd_encoder(env));
  const int clusters = [&] {
    ClusterList_ptr l = BddTrans_get_clusterlist(BddFsm_get_trans(fsm));
    const int n = ClusterList_length(l);
    ClusterList_destroy(l);
    return n;
  }();
  bdd_ptr trans = BddFsm_get_monolithic_trans_bdd(fsm);
  AbstractionMgr_add_predicate(mgr, expr("y < 2"));
  make(bdd_opts(), ABSTRACTION_MASK_BDD_FSM);
  ClusterList_ptr after = BddTrans_get_clusterlist(BddFsm_get_trans(fsm));
  EXPECT_EQ(ClusterList_length(after), clusters);
  ClusterList_destroy(after);
  bdd_ptr trans_after = BddFsm_get_monolithic_trans_bdd(fsm);
  EXPECT_EQ(trans_after, trans);
  bdd_free(dd, trans_after);
  bdd_free(dd, trans);
}

// Random finite models: the BDD engine over the BDD machine, the SMT
// engine (by enumeration), the hybrid engine (monolithic or partitioned,
// with or without backjumping) and the structural engine over the
// s-expression machine give the same abstraction of the same precision.
TEST_F(AbstractionBddTest, AgreesWithTheSmtEngineOnRandomModels) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const char* const atoms[] = {"x < 2", "x = y", "y > 1", "x + y = 3", "x = 0", "c"};
  for (int round = 0; round < 12; ++round) {
    rebuild();
    const std::string model =
        "MODULE main\nVAR c : boolean; x : 0..3; y : 0..3;\nINIT x = " + std::to_string(pick(4)) +
        " & y <= " + std::to_string(pick(4)) + ";\nINVAR x != " + std::to_string(pick(4)) +
        " | c;\nTRANS next(x) = (" + atoms[pick(6)] + " ? (x + " + std::to_string(1 + pick(2)) +
        ") mod 4 : y) & next(c) = (" + atoms[pick(6)] + ");\nTRANS next(y) != y | " +
        atoms[pick(6)] + ";\n";
    build_model(model.c_str());
    const char* p1 = atoms[pick(5)];
    const char* p2 = atoms[pick(5)];
    AbstractionMgr_add_predicate(mgr, expr(p1));
    if (!AbstractionMgr_has_predicate(mgr, expr(p2))) AbstractionMgr_add_predicate(mgr, expr(p2));
    if (pick(2) == 0) AbstractionMgr_add_mirror(mgr, expr("c"));
    // A bit of x as a mirror: the structural engine booleanizes x's atoms.
    if (pick(2) == 0) {
      AbstractionMgr_add_mirror(
          mgr, BoolEnc_make_var_bit(enc_env_bool_encoder(env), expr("x"), pick(2)));
    }
    make(bdd_opts(), ABSTRACTION_MASK_BDD_FSM);
    const auto by_bdd = machine();
    AbstractionMgr_unmake(mgr);
    make(opts_for(QE_BROX_ALLSMT), ABSTRACTION_MASK_SEXP_FSM);
    const auto by_smt = machine();
    AbstractionMgr_unmake(mgr);
    AbstractionOpts structural = opts_for(QE_BROX_ALLSMT);
    structural.engine = ABS_ENGINE_STRUCTURAL;
    make(structural, ABSTRACTION_MASK_SEXP_FSM);
    const auto by_structure = machine();
    AbstractionMgr_unmake(mgr);
    AbstractionOpts hybrid = opts_for(QE_BROX_ALLSMT);
    hybrid.engine = ABS_ENGINE_HYBRID;
    hybrid.hybrid.partitioning = round % 2 == 1;
    hybrid.hybrid.backjumping = round % 3 == 1;
    make(hybrid, ABSTRACTION_MASK_SEXP_FSM);
    const auto by_hybrid = machine();
    EXPECT_EQ(by_hybrid.first, by_smt.first) << model << p1 << ", " << p2;
    EXPECT_EQ(by_hybrid.second, by_smt.second) << model << p1 << ", " << p2;
    EXPECT_EQ(by_bdd.first, by_smt.first) << model << p1 << ", " << p2;
    EXPECT_EQ(by_bdd.second, by_smt.second) << model << p1 << ", " << p2;
    EXPECT_EQ(by_structure.first, by_smt.first) << model << p1 << ", " << p2;
    EXPECT_EQ(by_structure.second, by_smt.second) << model << p1 << ", " << p2;
    for (bdd_ptr b : {by_bdd.first, by_bdd.second, by_smt.first, by_smt.second, by_structure.first,
                      by_structure.second}) {
      bdd_free(abs_dd(), b);
    }
  }
}

}  // namespace

namespace {

// The expression abstraction of the SMT engine (both techniques) and of the
// BDD engine: the existential projection of expr & (p <-> a) on the
// abstraction variables, known by construction.
TEST_F(AbstractionBddTest, ExpressionsAbstractToTheirProjection) {
  struct Case {
    const char* expr;
    bool high, b;  // the expected abstraction: high & b, high, or true
  };
  const Case cases[] = {
      {"y = 2 | y = 3", true, false}, {"y = 3 & b", true, true}, {"y < 3", false, false}};
  for (int engine : {ABS_ENGINE_BROX, ABS_ENGINE_BDD}) {
    for (int algorithm : {QE_BROX_FM, QE_BROX_ALLSMT}) {
      rebuild();
      build_model(kCounter);
      AbstractionMgr_add_predicate_with_name(mgr, expr("y > 1"), "high");
      AbstractionMgr_add_mirror(mgr, expr("b"));
      make(bdd_opts(), ABSTRACTION_MASK_BDD_FSM);
      node_ptr high = AbstractionMgr_get_abstract_variable(mgr, expr("y > 1"));
      node_ptr b = AbstractionMgr_get_abstract_variable(mgr, expr("b"));
      AbstractionOpts o = opts_for(algorithm);
      o.engine = engine;
      for (const Case& c : cases) {
        node_ptr got = nullptr;
        ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] {
          got = AbstractionMgr_get_abstract_expression(mgr, expr(c.expr), &o);
        })) << errors();
        bdd_ptr got_bdd = BddEnc_expr_to_bdd(abs_enc(), got, nullptr);
        std::initializer_list<Lit> want = {};
        bdd_ptr want_bdd = c.high ? (c.b ? cube({{high, false, false}, {b, false, false}})
                                         : cube({{high, false, false}}))
                                  : cube(want);
        EXPECT_EQ(got_bdd, want_bdd) << c.expr << " engine " << engine << " " << algorithm;
        bdd_free(abs_dd(), got_bdd);
        bdd_free(abs_dd(), want_bdd);
        // Cached until the precision changes.
        EXPECT_EQ(AbstractionMgr_get_abstract_expression(mgr, expr(c.expr), &o), got);
      }
    }
  }
}

TEST_F(AbstractionBddTest, EnginesWithoutExpressionAbstractionAreRefused) {
  build_model(kCounter);
  for (int engine : {ABS_ENGINE_HYBRID, ABS_ENGINE_STRUCTURAL}) {
    clear_errors();
    AbstractionOpts o = bdd_opts();
    o.engine = engine;
    EXPECT_FALSE(ErrorMgr_protect(
        errmgr(), [&] { AbstractionMgr_get_abstract_expression(mgr, expr("y = 3"), &o); }));
    EXPECT_EQ(errors(), std::string("Error: abstraction engine \"") +
                            (engine == ABS_ENGINE_HYBRID ? "hybrid" : "structural") +
                            "\" cannot abstract expression machines\n");
  }
}

TEST_F(AbstractionBddTest, ACopyHasThePrecisionAndNothingElse) {
  build_model(kCounter);
  AbstractionMgr_add_predicate_with_name(mgr, expr("y > 1"), "high");
  AbstractionMgr_add_predicate(mgr, expr("y = 0"));
  AbstractionMgr_add_mirror(mgr, expr("b"));
  AbstractionMgr_set_input_mask(mgr, ABSTRACTION_MASK_BDD_FSM);
  make(bdd_opts(), ABSTRACTION_MASK_BDD_FSM);
  AbstractionMgr_ptr copy = abstractionmgr_copy(mgr);
  auto elems = [](NodeList_ptr l) {
    std::vector<node_ptr> v;
    NODE_LIST_FOREACH(l, it) {
      v.push_back(NodeList_get_elem_at(l, it));
    }
    return v;
  };
  EXPECT_EQ(elems(abstractionmgr_get_predicates(copy)), elems(abstractionmgr_get_predicates(mgr)));
  EXPECT_EQ(elems(abstractionmgr_get_mirrors(copy)), elems(abstractionmgr_get_mirrors(mgr)));
  EXPECT_FALSE(AbstractionMgr_has_been_made(copy));
  EXPECT_EQ(AbstractionMgr_get_input_mask(copy), ABSTRACTION_MASK_SEXP_FSM);
  // The given name is not copied: the predicate gets a fresh one.
  node_ptr var = AbstractionMgr_get_abstract_variable(copy, expr("y > 1"));
  EXPECT_NE(print(var), "high");
  AbstractionMgr_destroy(copy);
}

}  // namespace

namespace {

// The hybrid engine's order files: what it writes, read back, forces the
// same order; a written order can be changed by hand and is obeyed; the
// machine does not depend on the order; bad files name file and line.
class HybridOrderFileTest : public AbstractionBddTest {
 protected:
  void SetUp() override {
    AbstractionBddTest::SetUp();
    build_model(
        "MODULE main\nVAR b : boolean; y : 0..3;\n"
        "INIT !b & y = 0;\nTRANS next(b) = !b & next(y) = (b ? y : (y + 1) mod 4);\n");
    AbstractionMgr_add_predicate(mgr, expr("y < 2"));
    AbstractionMgr_add_predicate(mgr, expr("y = 3"));
    AbstractionMgr_add_mirror(mgr, expr("b"));
    AbstractionMgr_add_mirror(mgr, BoolEnc_make_var_bit(enc_env_bool_encoder(env), expr("y"), 1));
    dir = ::testing::TempDir();
  }
  void set(const char* option, const std::string& file) {
    OptsHandler_ptr opts = node_env_options(env);
    if (!OptsHandler_is_option_registered(opts, option)) {
      ASSERT_TRUE(OptsHandler_register_user_option(opts, option, file.c_str()));
    }
    ASSERT_TRUE(OptsHandler_set_option_value(opts, option, file.c_str()));
  }
  bool make_hybrid() {
    AbstractionOpts o = opts_for(QE_BROX_ALLSMT);
    o.engine = ABS_ENGINE_HYBRID;
    AbstractionMgr_set_input_mask(mgr, ABSTRACTION_MASK_SEXP_FSM);
    return ErrorMgr_protect(errmgr(), [&] { AbstractionMgr_make(mgr, &o); });
  }
  static std::string slurp(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void spill(const std::string& file, const std::string& text) {
    std::ofstream(file) << text;
  }
  std::string dir;
};

TEST_F(HybridOrderFileTest, WrittenOrdersReadBackAndHandWrittenOnesAreObeyed) {
  const std::string first = dir + "order1", second = dir + "order2", third = dir + "order3";
  set("abstraction.hybrid.outputorderfile", first);
  ASSERT_TRUE(make_hybrid()) << errors();
  const auto machine1 = machine();
  AbstractionMgr_unmake(mgr);
  // Each predicate once, the mirrors as themselves, no next variables.
  const std::string written = slurp(first);
  EXPECT_EQ(written, "AA y < 2\nAA y = 3\nMM b\nMM y.1\nMM y.0\n");

  // Another order by hand, the bits apart: obeyed exactly.
  spill(second, "MM y.1\nMM b\nAA y = 3\nMM y.0\nAA y < 2\n");
  set("abstraction.hybrid.inputorderfile", second);
  set("abstraction.hybrid.outputorderfile", third);
  ASSERT_TRUE(make_hybrid()) << errors();
  EXPECT_EQ(slurp(third), slurp(second));
  // The same machine in another order: BDDs of one manager are canonical.
  const auto machine2 = machine();
  EXPECT_EQ(machine2.first, machine1.first);
  EXPECT_EQ(machine2.second, machine1.second);
  AbstractionMgr_unmake(mgr);

  // The first written file given back restores the first order.
  set("abstraction.hybrid.inputorderfile", first);
  ASSERT_TRUE(make_hybrid()) << errors();
  EXPECT_EQ(slurp(third), written);
  for (bdd_ptr b : {machine1.first, machine1.second, machine2.first, machine2.second}) {
    bdd_free(abs_dd(), b);
  }
}

TEST_F(HybridOrderFileTest, BadOrderFilesNameTheFileAndLine) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"MM b\nMM y\n", 2},           // not a Boolean variable
      {"MM b\nMM y.1", 2},           // the last line lacks its newline
      {"ZZ b\n", 1},                 // unknown kind
      {"MM b\nAA y > 2\n", 2},       // not a predicate of the abstraction
      {"BA y < 2\n", 1},             // not a theory atom of this engine
      {"MM b\nMM y.1\nMM ((\n", 3},  // does not parse
      {"MMb\n", 1},                  // no blank
  };
  const std::string file = dir + "bad_order";
  set("abstraction.hybrid.inputorderfile", file);
  for (const Case& c : cases) {
    spill(file, c.text);
    clear_errors();
    EXPECT_FALSE(make_hybrid()) << c.text;
    const std::string err = errors();
    EXPECT_NE(err.find("Error: order file \"" + file + "\", line " + std::to_string(c.line) +
                       ": not an entry of the abstraction\n"),
              std::string::npos)
        << c.text << err;
    EXPECT_EQ(fsm_env_bdd_fsm(abs()), nullptr) << c.text;
  }
  set("abstraction.hybrid.inputorderfile", dir + "no_such_order");
  clear_errors();
  EXPECT_FALSE(make_hybrid());
  EXPECT_EQ(errors(), "Error: cannot open order file \"" + dir + "no_such_order\"\n");
  // A directory would read as an empty order.
  set("abstraction.hybrid.inputorderfile", dir);
  clear_errors();
  EXPECT_FALSE(make_hybrid());
  EXPECT_EQ(errors(), "cannot read '" + dir + "': is a directory\n");
  EXPECT_EQ(fsm_env_bdd_fsm(abs()), nullptr);
}

TEST_F(HybridOrderFileTest, AnOutputFileThatCannotBeCreatedIsAnError) {
  const std::string file = dir + "no_such_dir/order";
  set("abstraction.hybrid.outputorderfile", file);
  EXPECT_FALSE(make_hybrid());
  EXPECT_EQ(errors(), "Error: cannot create order file \"" + file + "\"\n");
  EXPECT_EQ(fsm_env_bdd_fsm(abs()), nullptr);
}

// The engine's two timers count every request and are stopped after one
// that fails (the output order file is written between the conversion and
// the elimination), print the conversion first, and go with the package.
TEST_F(HybridOrderFileTest, BenchmarkTimersCountEveryRequestAndPrintTheConversionFirst) {
  auto timer = [&](const char* name) {
    return static_cast<TimerBench_ptr>(KorvuEnv_get_value(env, name));
  };
  auto expect_starts = [&](int64_t conversion, int64_t elimination, const char* what) {
    EXPECT_EQ(TimerBench_get_laps(timer(ABSTRACTION_HYBRID_TIMER_BA2BDD)), conversion) << what;
    EXPECT_EQ(TimerBench_get_laps(timer(ABSTRACTION_HYBRID_TIMER_QE)), elimination) << what;
    EXPECT_FALSE(TimerBench_is_running(timer(ABSTRACTION_HYBRID_TIMER_BA2BDD))) << what;
    EXPECT_FALSE(TimerBench_is_running(timer(ABSTRACTION_HYBRID_TIMER_QE))) << what;
  };
  expect_starts(0, 0, "at start-up");
  ASSERT_TRUE(make_hybrid()) << errors();
  expect_starts(1, 1, "one request");
  AbstractionMgr_unmake(mgr);
  set("abstraction.hybrid.outputorderfile", dir + "no_such_dir/order");
  EXPECT_FALSE(make_hybrid());
  expect_starts(2, 1, "failed after the conversion");

  ASSERT_TRUE(OptsHandler_set_option_value(opts, "input_file", "models/count.smv"));
  FILE* file = tmpfile();
  Abstraction_Hybrid_print_benchmark(env, file);
  std::rewind(file);
  std::string printed;
  for (int ch; (ch = std::fgetc(file)) != EOF;) printed += static_cast<char>(ch);
  std::fclose(file);
  auto line = [&](const char* name) {
    return "count.smv # " + std::to_string(TimerBench_get_time(timer(name))) + " \n";
  };
  EXPECT_EQ(printed, line(ABSTRACTION_HYBRID_TIMER_BA2BDD) + line(ABSTRACTION_HYBRID_TIMER_QE));

  Abstraction_quit(env);
  EXPECT_FALSE(KorvuEnv_has_value(env, ABSTRACTION_HYBRID_TIMER_BA2BDD));
  EXPECT_FALSE(KorvuEnv_has_value(env, ABSTRACTION_HYBRID_TIMER_QE));
  Abstraction_init(env);
  expect_starts(0, 0, "after a restart");
}

}  // namespace

namespace {

// The hybrid engine over integer models: theory atoms stand as abstract
// inputs in the Boolean abstraction, and the walk over its BDDs keeps
// exactly the abstract states and steps that concrete ones have, by every
// setting.
struct HybridSetting {
  const char* name;
  bool partitioning, threshold, backjumping, dagostino;
};
const HybridSetting kHybridSettings[] = {
    {"monolithic", false, false, false, false},
    {"partitioned", true, false, false, false},
    {"partitioned, threshold 4", true, true, false, false},
    {"partitioned, d'Agostino", true, false, false, true},
    {"backjumping", false, false, true, false},
    {"partitioned, backjumping, d'Agostino", true, true, true, true},
};

class HybridEngineTest : public AbstractionBddTest {
 protected:
  AbstractionOpts hybrid_opts(const HybridSetting& s) {
    AbstractionOpts o = opts_for(QE_BROX_ALLSMT);
    o.engine = ABS_ENGINE_HYBRID;
    o.hybrid.partitioning = s.partitioning;
    o.hybrid.threshold_enabled = s.threshold;
    o.hybrid.threshold_value = 4;
    o.hybrid.backjumping = s.backjumping;
    o.hybrid.dagostino = s.dagostino;
    return o;
  }
};

TEST_F(HybridEngineTest, CountdownAbstractsExactlyByEverySetting) {
  for (const HybridSetting& s : kHybridSettings) {
    rebuild();
    load_model("MODULE main\nVAR x : integer;\nINIT x = 1;\nTRANS next(x) = x - 1;\n");
    AbstractionMgr_add_predicate_with_name(mgr, expr("x > 0"), "a");
    node_ptr a = AbstractionMgr_get_abstract_variable(mgr, expr("x > 0"));
    make(hybrid_opts(s), ABSTRACTION_MASK_SEXP_FSM);
    expect_machine(cube({{a, false, false}}),
                   any({cube({{a, false, false}, {a, true, false}}),
                        cube({{a, false, false}, {a, true, true}}),
                        cube({{a, false, true}, {a, true, true}})}),
                   s.name);
  }
}

// Forty Boolean variables outside the precision, each keeping its value:
// every valuation of them leads to the same rest of the BDD under the same
// theory literals, which the walks take once (they would take each of the
// 2^40 paths). x > 0 from 0, counting up: a never falls.
TEST_F(HybridEngineTest, QuantifiedBooleansAreWalkedOnceForEveryPath) {
  std::string model = "MODULE main\nVAR x : integer;\n";
  for (int i = 0; i < 40; ++i) model += "VAR b" + std::to_string(i) + " : boolean;\n";
  model += "INIT x = 0;\nTRANS next(x) = x + 1;\n";
  for (int i = 0; i < 40; ++i) {
    model += "TRANS next(b" + std::to_string(i) + ") = b" + std::to_string(i) + ";\n";
  }
  for (const HybridSetting& s : kHybridSettings) {
    rebuild();
    load_model(model.c_str());
    AbstractionMgr_add_predicate_with_name(mgr, expr("x > 0"), "a");
    node_ptr a = AbstractionMgr_get_abstract_variable(mgr, expr("x > 0"));
    make(hybrid_opts(s), ABSTRACTION_MASK_SEXP_FSM);
    expect_machine(cube({{a, false, true}}),
                   any({cube({{a, false, false}, {a, true, false}}),
                        cube({{a, false, true}, {a, true, false}}),
                        cube({{a, false, true}, {a, true, true}})}),
                   s.name);
  }
}

// Against the SMT engine's enumeration, exact by construction: predicates
// without integer solutions (2 * y = 3 has a rational one), atoms shared by
// predicates and the machine, invariants, and mirrors of Booleans and of
// bits. An atom mixing an integer with a bounded range ties the range's
// bits to the solver only in the backjumping walk, which tells the solver
// every variable it branches on; the other walks tell it the theory atoms
// alone, so their machine may have more (never fewer) states and steps.
TEST_F(HybridEngineTest, TheoryAtomsGiveTheExistentialAbstraction) {
  struct Case {
    const char* model;
    std::vector<const char*> predicates;
    bool mirror_b, mirror_bit, mixed;
  };
  const Case cases[] = {
      {"MODULE main\nVAR x : integer; y : integer;\nINIT x >= 0;\n"
       "TRANS next(x) = x + 1 & next(y) = y;\n",
       {"2 * y = 2 * x + 1", "2 * y = 3", "x + y = 1"},
       false,
       false,
       false},
      {"MODULE main\nVAR x : integer; b : boolean; y : 0..3;\nINIT x = 0 & !b & y = 0;\n"
       "INVAR x >= -2;\n"
       "TRANS next(x) = (b ? x + 1 : x - 1) & next(b) = !b & next(y) = (x > 0 ? 3 : y);\n",
       {"x > 0", "x > 0 & y = 3", "x < 2 | y = 1"},
       true,
       true,
       false},
      {"MODULE main\nVAR x : integer; y : integer; b : boolean;\nINIT x + y = 1;\n"
       "TRANS (next(x) = x + y | next(x) = 1 - x) & next(y) <= x + 2 & next(b) = (x > y);\n",
       {"x > 0", "y >= x"},
       true,
       false,
       false},
      {"MODULE main\nVAR x : integer; y : 0..3;\nINIT x = 0 & y = 0;\n"
       "TRANS next(x) = x + 1 & next(y) = (x > 0 ? 3 : y);\n",
       {"x < y", "y = 3"},
       false,
       true,
       true},
  };
  for (const Case& c : cases) {
    rebuild();
    load_model(c.model);
    for (const char* p : c.predicates) AbstractionMgr_add_predicate(mgr, expr(p));
    if (c.mirror_b) AbstractionMgr_add_mirror(mgr, expr("b"));
    if (c.mirror_bit) {
      AbstractionMgr_add_mirror(mgr, BoolEnc_make_var_bit(enc_env_bool_encoder(env), expr("y"), 1));
    }
    make(opts_for(QE_BROX_ALLSMT), ABSTRACTION_MASK_SEXP_FSM);
    const auto by_smt = machine();
    for (const HybridSetting& s : kHybridSettings) {
      AbstractionMgr_unmake(mgr);
      make(hybrid_opts(s), ABSTRACTION_MASK_SEXP_FSM);
      const auto by_hybrid = machine();
      if (c.mixed && !s.backjumping) {
        EXPECT_TRUE(bdd_leq(abs_dd(), by_smt.first, by_hybrid.first)) << c.model << s.name;
        EXPECT_TRUE(bdd_leq(abs_dd(), by_smt.second, by_hybrid.second)) << c.model << s.name;
      } else {
        EXPECT_EQ(by_hybrid.first, by_smt.first) << c.model << s.name;
        EXPECT_EQ(by_hybrid.second, by_smt.second) << c.model << s.name;
      }
      bdd_free(abs_dd(), by_hybrid.first);
      bdd_free(abs_dd(), by_hybrid.second);
    }
    bdd_free(abs_dd(), by_smt.first);
    bdd_free(abs_dd(), by_smt.second);
  }
}

}  // namespace

namespace {

// Order files of a model with theory atoms: each atom once as a "BA" line
// after the predicates; an order moving the atoms is obeyed and changes
// nothing of the machine; a "BA" line that names no atom of the
// abstraction is an error naming its line.
class HybridAtomOrderTest : public HybridOrderFileTest {
 protected:
  void SetUp() override {
    AbstractionBddTest::SetUp();
    load_model("MODULE main\nVAR x : integer;\nINIT x = 1;\nTRANS next(x) = x - 1;\n");
    AbstractionMgr_add_predicate(mgr, expr("x > 0"));
    AbstractionMgr_add_predicate(mgr, expr("x < 3 & x > 0"));
    dir = ::testing::TempDir();
  }
};

TEST_F(HybridAtomOrderTest, AtomsAreOrderedByBaLines) {
  const std::string first = dir + "atoms1", second = dir + "atoms2", third = dir + "atoms3";
  set("abstraction.hybrid.outputorderfile", first);
  ASSERT_TRUE(make_hybrid()) << errors();
  const auto machine1 = machine();
  AbstractionMgr_unmake(mgr);
  const std::string written = slurp(first);
  // x > 0 is one atom (x <= 0) for both predicates.
  EXPECT_EQ(written,
            "AA x > 0\nAA (x < 3 & x > 0)\nBA x <= 0\nBA next(x) <= 0\nBA 3 <= x\n"
            "BA 3 <= next(x)\nBA x = 1\nBA x + -1 * next(x) = 1\n");

  // The atoms first, in reverse, then the predicates: obeyed exactly.
  const std::string moved =
      "BA x + -1 * next(x) = 1\nBA x = 1\nBA 3 <= next(x)\nBA 3 <= x\nBA next(x) <= 0\n"
      "BA x <= 0\nAA (x < 3 & x > 0)\nAA x > 0\n";
  spill(second, moved);
  set("abstraction.hybrid.inputorderfile", second);
  set("abstraction.hybrid.outputorderfile", third);
  ASSERT_TRUE(make_hybrid()) << errors();
  EXPECT_EQ(slurp(third), moved);
  const auto machine2 = machine();
  EXPECT_EQ(machine2.first, machine1.first);
  EXPECT_EQ(machine2.second, machine1.second);
  AbstractionMgr_unmake(mgr);

  set("abstraction.hybrid.inputorderfile", first);
  ASSERT_TRUE(make_hybrid()) << errors();
  EXPECT_EQ(slurp(third), written);
  AbstractionMgr_unmake(mgr);

  spill(second, "AA x > 0\nBA x <= 7\n");
  set("abstraction.hybrid.inputorderfile", second);
  clear_errors();
  EXPECT_FALSE(make_hybrid());
  EXPECT_NE(errors().find("Error: order file \"" + second + "\", line 2: not an entry"),
            std::string::npos)
      << errors();
  for (bdd_ptr b : {machine1.first, machine1.second, machine2.first, machine2.second}) {
    bdd_free(abs_dd(), b);
  }
}

}  // namespace
