// The requirement-analysis proxy over flat models with a symbol table of
// their own, as the contract checks build them: what a set-up installs,
// what a reset leaves, the verdicts of the discrete engines on models whose
// answers are known, and the requests with no analysis behind them.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileHrc.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/reqan/ReqanProxy.h"
#include "tabri/core/aig/aig.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "unit/tabri/core/quendle/smt_replay_test.h"
#include "unit/korvu/core/compile/compile_test_env.h"
#include "korvu/core/node/node_env.h"

namespace {

// a toggles from false; b latches a one step late; i is free.
const char* const kModel =
    "MODULE main\nVAR a : boolean; b : boolean;\nIVAR i : boolean;\n"
    "INIT !a & !b\nTRANS next(a) = !a & next(b) = (b | a)\n";

// Each test builds a flat model, hands it to a proxy, sets up a family of machines and asks its
// questions. A test that uses several proxies resets and destroys each one and then clears the
// field; otherwise TearDown does it. Properties and symbol tables are collected here because they
// have to outlive the calls that made them.
class ReqanProxyTest : public CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    Bmc_init_opt(env);
    // The table in use before any proxy exists; the tests check that a reset brings exactly this
    // one back.
    saved = st();
  }
  void TearDown() override {
    // The order matters: properties go first, then the proxy with the flat model it took over,
    // then the tables those models were flattened into, and the environment last.
    for (Prop_ptr p : props) Prop_destroy(p);
    // The field is null when the test has already destroyed its proxy, which prevents a second
    // destruction.
    if (proxy != nullptr) {
      ReqanProxy_reset(proxy);
      ReqanProxy_destroy(proxy);
    }
    for (SymbTable_ptr t : tables) SymbTable_destroy(t);
    CompileTest::TearDown();
  }

  // The model read, built as a module hierarchy and flattened into a new
  // symbol table, as a flat hierarchy the proxy takes over.
  FlatHierarchy_ptr flat_model(const char* text) {
    // The call below replaces the X characters in place, so this must be a writable array and not
    // a pointer to a literal.
    char templ[] = "/tmp/reqan_proxyXXXXXX";
    const int fd = mkstemp(templ);
    EXPECT_EQ(write(fd, text, strlen(text)), static_cast<ssize_t>(strlen(text)));
    close(fd);
    EXPECT_EQ(Parser_ReadSMVFromFile(env, templ), 0) << errors();
    // The text has been parsed by now and the tree is in memory, so the file can go.
    unlink(templ);
    HrcNode_ptr root = Compile_hrc_from_parse_tree(env, node_env_node_mgr(env), cdr(name("main")),
                                                   Parser_get_parsed_tree(env));
    // Every model gets a table of its own, kept until TearDown because the flat hierarchy
    // continues to refer to it.
    tables.push_back(SymbTable_create(env));
    FlatHierarchy_ptr fh = HrcToFlatHierarchy(env, root, tables.back(), nullptr);
    // The module hierarchy was needed just for flattening, and the flat result stays usable
    // without it.
    HrcNode_destroy_recur(root);
    return fh;
  }

  // The previous proxy must be gone before this is called, since both fields are overwritten
  // without releasing anything.
  void make(ReqanProxyType type, bool empty_fsm = false) {
    model = flat_model(kModel);
    proxy = ReqanProxy_create(env, model, type, REQAN_PROXY_LANGUAGE_LTL, empty_fsm);
  }

  bool has(const char* key) { return KorvuEnv_has_value(env, key); }

  Prop_ptr ltl(const char* text) {
    // The text is compiled against the current symbol table, so a proxy has to be set up first:
    // that is what makes the model's table current.
    node_ptr e = Compile_compile_spec_from_string(env, st(), text, Prop_Ltl);
    EXPECT_NE(e, nullptr) << text;
    // The fixture owns the property, so callers pass it on but do not destroy it.
    props.push_back(Prop_create_partial(env, e, Prop_Ltl));
    return props.back();
  }
  TraceMgr_ptr traces() { return trace_env_trace_mgr(env); }

  SymbTable_ptr saved = nullptr;
  FlatHierarchy_ptr model = nullptr;
  ReqanProxy_ptr proxy = nullptr;
  std::vector<Prop_ptr> props;
  std::vector<SymbTable_ptr> tables;
};

TEST_F(ReqanProxyTest, SetUpInstallsOneFamilyAndResetRestoresTheEnvironment) {
  struct Case {
    int flag;
    bool empty_fsm;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  // The families differ in machines and encodings. BDD installs the symbolic and the BDD machine,
  // SAT the symbolic, Boolean and BE machines, SMT the symbolic machine with an encoder of its
  // own. With an empty FSM the encodings remain but the machines are missing.
  const Case cases[] = {
      {REQAN_PROXY_SETUP_BDD,
       false,
       {ENV_SEXP_FSM, ENV_BDD_FSM, ENV_BOOL_ENCODER, ENV_BDD_ENCODER},
       {ENV_BOOL_FSM, ENV_BE_FSM, ENV_BE_ENCODER}},
      {REQAN_PROXY_SETUP_SAT,
       false,
       {ENV_SEXP_FSM, ENV_BOOL_FSM, ENV_BE_FSM, ENV_BOOL_ENCODER, ENV_BDD_ENCODER, ENV_BE_ENCODER},
       {ENV_BDD_FSM}},
      {REQAN_PROXY_SETUP_BDD,
       true,
       {ENV_BOOL_ENCODER, ENV_BDD_ENCODER},
       {ENV_SEXP_FSM, ENV_BDD_FSM}},
      {REQAN_PROXY_SETUP_SAT,
       true,
       {ENV_BOOL_ENCODER, ENV_BDD_ENCODER, ENV_BE_ENCODER},
       {ENV_SEXP_FSM, ENV_BOOL_FSM, ENV_BE_FSM}},
      {REQAN_PROXY_SETUP_SMT,
       false,
       {ENV_SEXP_FSM, ENV_BOOL_ENCODER, ENV_BDD_ENCODER, ENV_BROX_ENCODER},
       {ENV_BDD_FSM, ENV_BOOL_FSM, ENV_BE_FSM, ENV_BE_ENCODER}},
  };
  // Nothing under these keys may survive a reset, whichever family was installed.
  const char* const all[] = {ENV_SEXP_FSM,   ENV_BOOL_FSM,     ENV_BE_FSM,
                             ENV_BDD_FSM,    ENV_BOOL_ENCODER, ENV_BDD_ENCODER,
                             ENV_BE_ENCODER, ENV_BROX_ENCODER, ENV_FLAT_HIERARCHY};
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.flag) + (c.empty_fsm ? " empty" : "");
    make(REQAN_PROXY_TYPE_DISCRETE, c.empty_fsm);
    EXPECT_EQ(ReqanProxy_set_up(proxy, c.flag), 0) << where;
    // A set-up swaps the environment's symbol table and flat hierarchy for those of the model, and
    // the pointers themselves must match.
    EXPECT_EQ(st(), FlatHierarchy_get_symb_table(model)) << where;
    EXPECT_EQ(ReqanProxy_get_symb_table(proxy), FlatHierarchy_get_symb_table(model)) << where;
    EXPECT_EQ(fh(), model) << where;
    for (const char* key : c.present) EXPECT_TRUE(has(key)) << where << " " << key;
    for (const char* key : c.absent) EXPECT_FALSE(has(key)) << where << " " << key;

    // A family already installed returns at once; every family installs
    // the BDD encoding, so asking for it later builds no BDD machine.
    void* enc = KorvuEnv_get_value(env, ENV_BDD_ENCODER);
    // Neither repeated request may rebuild anything; the unchanged encoder pointer below shows
    // that.
    EXPECT_EQ(ReqanProxy_set_up(proxy, c.flag), 0);
    EXPECT_EQ(ReqanProxy_set_up(proxy, REQAN_PROXY_SETUP_BDD), 0);
    EXPECT_EQ(KorvuEnv_get_value(env, ENV_BDD_ENCODER), enc) << where;
    // After a SAT or SMT set-up the later BDD request succeeds without adding the BDD machine, so
    // the key exists just for the case that began with BDD and a non-empty FSM.
    EXPECT_EQ(has(ENV_BDD_FSM), c.flag == REQAN_PROXY_SETUP_BDD && !c.empty_fsm) << where;

    // The SMT family's trace evaluator reads its encoder, so it must not
    // outlive the reset.
    BaseEvaluator_ptr plain = BaseEvaluator_create();
    // The function pointer tells which evaluator is installed: it equals that of a fresh base
    // evaluator for BDD and SAT and differs for SMT.
    EXPECT_EQ(TraceMgr_get_evaluator(traces())->resolve_expr == plain->resolve_expr,
              c.flag != REQAN_PROXY_SETUP_SMT)
        << where;
    EXPECT_EQ(ReqanProxy_reset(proxy), 0);
    EXPECT_EQ(TraceMgr_get_evaluator(traces())->resolve_expr, plain->resolve_expr) << where;
    BaseEvaluator_destroy(plain);
    ReqanProxy_destroy(proxy);
    proxy = nullptr;
    for (const char* key : all) EXPECT_FALSE(has(key)) << where << " " << key;
    EXPECT_EQ(st(), saved) << where;
    // The decision diagram manager belongs to the environment and not to the proxy, so the reset
    // must leave it alone.
    EXPECT_TRUE(has(ENV_DD_MGR));
  }
}

TEST_F(ReqanProxyTest, DiscreteEnginesAnswerTheThreeQuestions) {
  // Known by construction: a toggles, so G a is inconsistent and G F a
  // consistent; b becomes true for good once a has been true.
  struct Case {
    const char* kind;
    const char* reqs;
    const char* extra;
    // The answer of an engine that can prove as well as refute.
    Prop_Status bdd;
    // The answer of a bounded engine, which can find a run but cannot show that there is none.
    Prop_Status bmc;
  };
  // A consistency or possibility question is answered by a witness, so a positive answer reads as
  // Prop_False with a trace, and Prop_True means no such run exists. An assertion reads the usual
  // way. With a false at step 0 and true at step 1, b is true from step 2 on: "F G b" therefore
  // holds and "G !b" is refuted.
  const Case cases[] = {
      {"consistency", "G F a", nullptr, Prop_False, Prop_False},
      {"consistency", "G a", nullptr, Prop_True, Prop_Unchecked},
      {"possibility", "G F a", "F G b", Prop_False, Prop_False},
      {"possibility", "G F a", "G !b", Prop_True, Prop_Unchecked},
      {"assertion", "G F a", "F G b", Prop_True, Prop_Unchecked},
      {"assertion", "G F a", "G !b", Prop_False, Prop_False},
  };
  // SMT SBMC runs without its completeness check, so it decides what SAT
  // BMC decides; SMT IC3 (also the default) is complete, as BDD is.
  for (ReqanProxyAlg alg :
       {REQAN_PROXY_ALG_BDD, REQAN_PROXY_ALG_SAT_BMC, REQAN_PROXY_ALG_SMT_BMC,
        REQAN_PROXY_ALG_SMT_SBMC, REQAN_PROXY_ALG_SMT_IC3, REQAN_PROXY_ALG_DEFAULT}) {
    for (const Case& c : cases) {
      const std::string where =
          std::string(c.kind) + " " + c.reqs + " " + ReqanProxyAlg_to_string(alg);
      make(REQAN_PROXY_TYPE_DISCRETE);
      // The family must match the engine, because each engine works on the machines and encoders
      // its own set-up installs. Every SMT algorithm and the default share one family.
      ReqanProxy_set_up(proxy, alg == REQAN_PROXY_ALG_BDD       ? REQAN_PROXY_SETUP_BDD
                               : alg == REQAN_PROXY_ALG_SAT_BMC ? REQAN_PROXY_SETUP_SAT
                                                                : REQAN_PROXY_SETUP_SMT);
      // The set refers to the property without owning it; releasing the set later leaves the
      // property to TearDown.
      Set_t reqs = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(ltl(c.reqs)));
      Prop_ptr extra = c.extra != nullptr ? ltl(c.extra) : nullptr;
      // Traces pile up over the whole loop, so the check below compares the growth and not the
      // total.
      const int before = TraceMgr_get_size(traces());
      Prop_ptr p = nullptr;
      if (std::string(c.kind) == "consistency") {
        p = ReqanProxy_check_consistency(proxy, reqs, alg, nullptr);
      } else if (std::string(c.kind) == "possibility") {
        p = ReqanProxy_check_possibility(proxy, reqs, extra, alg, nullptr);
      } else {
        p = ReqanProxy_check_assertion(proxy, reqs, extra, alg, nullptr);
      }
      const bool complete = alg == REQAN_PROXY_ALG_BDD || alg == REQAN_PROXY_ALG_SMT_IC3 ||
                            alg == REQAN_PROXY_ALG_DEFAULT;
      const Prop_Status want = complete ? c.bdd : c.bmc;
      EXPECT_EQ(Prop_get_status(p), want) << where;
      // A trace is added exactly when the expected status is Prop_False; proved and undecided
      // questions leave the manager as it was.
      EXPECT_EQ(TraceMgr_get_size(traces()), before + (want == Prop_False ? 1 : 0)) << where;
      // The verdict holds the proxy's machines: it goes before the reset.
      Prop_destroy(p);
      Set_ReleaseSet(reqs);
      ReqanProxy_reset(proxy);
      ReqanProxy_destroy(proxy);
      proxy = nullptr;
    }
  }
  // The witnesses outlive the models they were found on.
  ASSERT_EQ(ftruncate(fileno(out), 0), 0);
  // Truncating does not move the file offset, so without this step the next output would start
  // behind a gap.
  rewind(out);
  // All proxies are gone at this point, so printing every trace shows that none of them still
  // needs its model.
  for (int t = 0; t < TraceMgr_get_size(traces()); ++t) {
    EXPECT_EQ(TraceMgr_execute_plugin(traces(), nullptr, 1, t), 0);
  }
  const std::string text = read_all(out);
  EXPECT_NE(text.find("a = TRUE"), std::string::npos) << text;
}

// total adds a free x >= 0 at every step: it never goes below 0, which no
// bound shows, and it passes 2 on a run that then stays put for ever.
TEST_F(ReqanProxyTest, Ic3DecidesIntegerModelsAndItsWitnessesReplay) {
  model = flat_model(
      "MODULE main\nVAR total : integer; x : integer;\nINIT total = 0\n"
      "TRANS next(total) = total + x\n");
  // The wider language is chosen because the requirement and the assertions compare integers.
  proxy =
      ReqanProxy_create(env, model, REQAN_PROXY_TYPE_DISCRETE, REQAN_PROXY_LANGUAGE_SMT_LTL, false);
  // One set-up serves all four questions, so a check must leave the machines fit for the next one.
  ASSERT_EQ(ReqanProxy_set_up(proxy, REQAN_PROXY_SETUP_SMT), 0);
  Set_t reqs = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(ltl("G x >= 0")));
  struct Case {
    const char* assertion;
    ReqanProxyAlg alg;
    Prop_Status status;
  };
  // The first assertion holds on runs of any length, so IC3 proves it while BMC stays undecided.
  // The second fails quickly: with x = 3 at step 0 the total is 3 at step 1, and with x = 0 from
  // then on the run repeats.
  const Case cases[] = {
      {"G total >= 0", REQAN_PROXY_ALG_SMT_IC3, Prop_True},
      {"G total >= 0", REQAN_PROXY_ALG_SMT_BMC, Prop_Unchecked},
      {"G total <= 2", REQAN_PROXY_ALG_SMT_IC3, Prop_False},
      {"G total <= 2", REQAN_PROXY_ALG_SMT_BMC, Prop_False},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.assertion) + " " + ReqanProxyAlg_to_string(c.alg);
    Prop_ptr p = ReqanProxy_check_assertion(proxy, reqs, ltl(c.assertion), c.alg, nullptr);
    EXPECT_EQ(Prop_get_status(p), c.status) << where;
    if (Prop_get_status(p) == Prop_False) {
      // Trace numbers in a property start at 1, so a positive number means there is one, and the
      // manager's index is one less.
      ASSERT_GT(Prop_get_trace(p), 0) << where;
      Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), Prop_get_trace(p) - 1);
      // The trace is checked against the model's own machine, so a witness with an impossible step
      // fails even if the verdict is right.
      EXPECT_TRUE(smt_replays(fsm_env_sexp_fsm(env), Brox_get_brox_encoding(env), trace)) << where;
      // A lasso: the last state is the state the loop starts from.
      TraceIter loop = nullptr;
      // The first step marked as a loopback is kept, and later marks are ignored.
      for (TraceIter i = Trace_first_iter(trace); !TraceIter_is_end(i); i = TraceIter_get_next(i)) {
        if (loop == nullptr && Trace_step_is_loopback(trace, i)) loop = i;
      }
      ASSERT_NE(loop, nullptr) << where;
      NodeList_ptr vars = Trace_get_s_vars(trace);
      EXPECT_EQ(NodeList_get_length(vars), 2) << where;  // total and x
      for (ListIter_ptr v = NodeList_get_first_iter(vars); !ListIter_is_end(v);
           v = ListIter_get_next(v)) {
        node_ptr var = NodeList_get_elem_at(vars, v);
        // The comparison is between node pointers, so equal values have to be represented by the
        // same node.
        EXPECT_EQ(Trace_step_get_value(trace, loop, var),
                  Trace_step_get_value(trace, Trace_last_iter(trace), var))
            << where;
      }
    }
    // The verdict is destroyed after its trace has been examined, once per question, while the
    // proxy stays for the next one.
    Prop_destroy(p);
  }
  Set_ReleaseSet(reqs);
}

TEST_F(ReqanProxyTest, RequestsWithoutAnAnalysisFailNamingAlgorithmAndTime) {
  struct Case {
    ReqanProxyType type;
    ReqanProxyAlg alg;
    const char* message;
  };
  // Algorithms with a name appear in quotes and KLIVE appears as the number 8, because the naming
  // function has no text for it. On timed models the refusal covers algorithms that do work on
  // discrete ones.
  const Case cases[] = {
      {REQAN_PROXY_TYPE_DISCRETE, REQAN_PROXY_ALG_KLIVE,
       "Error: no requirement analysis for algorithm 8 on discrete models\n"},
      {REQAN_PROXY_TYPE_TIMED, REQAN_PROXY_ALG_KZENO,
       "Error: no requirement analysis for algorithm \"KZeno\" on timed models\n"},
      {REQAN_PROXY_TYPE_TIMED, REQAN_PROXY_ALG_SAT_BMC,
       "Error: no requirement analysis for algorithm \"SAT BMC\" on timed models\n"},
      {REQAN_PROXY_TYPE_TIMED, REQAN_PROXY_ALG_BDD,
       "Error: no requirement analysis for algorithm \"BDD\" on timed models\n"},
  };
  for (const Case& c : cases) {
    make(c.type);
    ReqanProxy_set_up(proxy, REQAN_PROXY_SETUP_SMT);
    Set_t reqs = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(ltl("G F a")));
    // Earlier steps may have written to the error stream, and the comparison below expects the
    // refusal alone.
    clear_errors();
    Prop_ptr p = nullptr;
    // The request leaves through the error manager, so the assignment never takes place and the
    // result stays null.
    EXPECT_FALSE(ErrorMgr_protect(
        errmgr(), [&] { p = ReqanProxy_check_consistency(proxy, reqs, c.alg, nullptr); }));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(errors(), c.message);
    Set_ReleaseSet(reqs);
    // A refused request must not block the reset, which still has to restore the original symbol
    // table.
    ReqanProxy_reset(proxy);
    ReqanProxy_destroy(proxy);
    proxy = nullptr;
    EXPECT_EQ(st(), saved);
  }
}

// a toggles from false, so it is true at step 1: G (a -> p) holds exactly
// when p does, G (a -> p | q) when p or q does.
TEST_F(ReqanProxyTest, ParameterRegionsOfEveryBoundedRouteAreTheKnownOnes) {
  // The parameters are frozen, so each run keeps one value of p and one of q, and the region is
  // the set of value pairs for which the requirement holds.
  const char* const model =
      "MODULE main\nFROZENVAR p : boolean; q : boolean;\nVAR a : boolean;\n"
      "INIT !a\nTRANS next(a) = !a\n";
  struct Case {
    const char* requirement;
    // States the expected region as a predicate over p and q; the lambdas capture nothing, so they
    // convert to plain function pointers.
    bool (*holds)(bool, bool);
  };
  // Of the four pairs, the first region contains the two with p true, the second all except both
  // false, and the third none, as a is true at step 1 whatever the parameters are.
  const Case cases[] = {
      {"G (a -> p)", [](bool p, bool) { return p; }},
      {"G (a -> (p | q))", [](bool p, bool q) { return p || q; }},
      {"G !a", [](bool, bool) { return false; }},
  };
  Aig_init(env);  // the Boolean IC3 check converts the model to a circuit
  // The routes include two SMT and two SAT-based algorithms, and all of them must compute the same
  // regions.
  for (ReqanProxyAlg alg : {REQAN_PROXY_ALG_SMT_BMC, REQAN_PROXY_ALG_SMT_IC3,
                            REQAN_PROXY_ALG_SAT_BMC, REQAN_PROXY_ALG_KLIVE}) {
    for (const Case& c : cases) {
      const std::string where = std::string(c.requirement) + " algorithm " + std::to_string(alg);
      // The local text has the same name as the fixture's field, so the field needs the explicit
      // qualifier.
      this->model = flat_model(model);
      proxy = ReqanProxy_create(env, this->model, REQAN_PROXY_TYPE_DISCRETE,
                                REQAN_PROXY_LANGUAGE_LTL, false);
      const bool smt = alg == REQAN_PROXY_ALG_SMT_BMC || alg == REQAN_PROXY_ALG_SMT_IC3;
      ASSERT_EQ(ReqanProxy_set_up(proxy, smt ? REQAN_PROXY_SETUP_SMT : REQAN_PROXY_SETUP_SAT), 0);
      if (smt && Brox_get_brox_encoding(env) == nullptr) Brox_init_brox_encoding(env);
      Set_t reqs = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(ltl(c.requirement)));
      // The list holds the names of the parameters; destroying it later does not touch the names.
      Olist_ptr params = Olist_create();
      Olist_append(params, name("p"));
      Olist_append(params, name("q"));
      node_ptr region = nullptr;
      ASSERT_TRUE(ErrorMgr_protect(
          errmgr(), [&] { region = ReqanProxy_get_param_region(proxy, reqs, params, alg); }))
          << where << errors();
      // Even an empty region has to come back as an expression, as for "G !a", so null would mean
      // that nothing was computed.
      ASSERT_NE(region, nullptr) << where;
      BddEnc_ptr bdd = enc_env_bdd_encoder(env);
      for (int v = 0; v < 4; ++v) {
        // The two low bits of the counter are the parameters: 0 is both false, 1 is p alone, 2 is
        // q alone and 3 is both.
        const bool p = v & 1, q = v & 2;
        ExprMgr_ptr em = wff_env_expr_mgr(env);
        // Fixes both parameters, one literal each, so the conjunction describes a single point.
        node_ptr point = ExprMgr_and(em, p ? name("p") : ExprMgr_not(em, name("p")),
                                     q ? name("q") : ExprMgr_not(em, name("q")));
        // The region at the point, by the BDD package.
        bdd_ptr at = BddEnc_expr_to_bdd(bdd, ExprMgr_and(em, point, region), nullptr);
        // The point leaves no parameter open, so its conjunction with the region is false exactly
        // when the point lies outside.
        const bool inside = !bdd_is_false(BddEnc_get_dd_manager(bdd), at);
        // Each diagram is released while the encoder's manager is still at hand, before the reset
        // below removes the encoder.
        bdd_free(BddEnc_get_dd_manager(bdd), at);
        EXPECT_EQ(inside, c.holds(p, q)) << where << " at " << v;
      }
      Olist_destroy(params);
      Set_ReleaseSet(reqs);
      ReqanProxy_reset(proxy);
      ReqanProxy_destroy(proxy);
      proxy = nullptr;
    }
  }
  // Runs after the last proxy is gone, as the circuit package was set up once for all the routes.
  Aig_quit(env);
}

TEST_F(ReqanProxyTest, ParameterRegionsOfOtherAlgorithmsAndModelsFailTheCommand) {
  for (ReqanProxyType type : {REQAN_PROXY_TYPE_DISCRETE, REQAN_PROXY_TYPE_TIMED}) {
    make(type);
    ReqanProxy_set_up(proxy, REQAN_PROXY_SETUP_SMT);
    Set_t reqs = Set_MakeSingleton(reinterpret_cast<Set_Element_t>(ltl("G F a")));
    Olist_ptr params = Olist_create();
    // These refusals are written to the output stream and not the error stream, so that is the one
    // emptied before each request.
    fflush(out);
    ASSERT_EQ(ftruncate(fileno(out), 0), 0);
    rewind(out);
    // The parameter list stays empty, since the request is refused whatever it names.
    EXPECT_FALSE(ErrorMgr_protect(
        errmgr(), [&] { ReqanProxy_get_param_region(proxy, reqs, params, REQAN_PROXY_ALG_BDD); }));
    // Both passes ask for the same algorithm, and the different texts show that a timed model is
    // refused for its type before the algorithm counts.
    EXPECT_EQ(read_all(out), type == REQAN_PROXY_TYPE_TIMED
                                 ? "Reqan param for timed is not supported yet\n"
                                 : "Algorithm 9 not supported yet\n");
    Olist_destroy(params);
    Set_ReleaseSet(reqs);
    ReqanProxy_reset(proxy);
    ReqanProxy_destroy(proxy);
    proxy = nullptr;
  }
}

TEST_F(ReqanProxyTest, PrintShowsTheProxyAndItsFlatModel) {
  // The empty FSM shows that the printed model comes from the flat hierarchy, as no machine is
  // installed.
  make(REQAN_PROXY_TYPE_DISCRETE, true);
  ReqanProxy_set_up(proxy, REQAN_PROXY_SETUP_BDD);
  FILE* f = tmpfile();
  ReqanProxy_print(proxy, f);
  const std::string text = read_all(f);
  fclose(f);
  // The fixed text takes 37 characters with both line breaks, and a 64-bit address written as 0x
  // and 16 digits takes 18, so with the terminator 56 of the 64 bytes are used.
  char head[64];
  // The address changes from run to run, so the expected line is built from the live pointer with
  // the same conversion.
  snprintf(head, sizeof head, "\nBegin printing ReqanProxy instance %p\n",
           static_cast<void*>(proxy));
  const std::string expected_head = std::string(head) +
                                    "Type             : discrete\n"
                                    "Language fragment: LTL\n"
                                    "Empty FSM        : true\n"
                                    "Begin printing FSM:\n\n";
  // Taking a prefix longer than the text simply gives a shorter string, so truncated output fails
  // the comparison instead of raising an error.
  EXPECT_EQ(text.substr(0, expected_head.size()), expected_head);
  EXPECT_NE(text.find("\nMODULE main\n"), std::string::npos) << text;
  EXPECT_NE(text.find("next(a) = !a"), std::string::npos) << text;
  const std::string tail = "End printing FSM\nEnd printing ReqanProxy\n\n";
  // Must stop the test on failure: with a shorter text the unsigned subtraction below would wrap
  // around and the substring call would throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(ReqanProxyAlgTest, NamesTheAlgorithms) {
  const std::pair<ReqanProxyAlg, const char*> names[] = {
      {REQAN_PROXY_ALG_DEFAULT, "default"},   {REQAN_PROXY_ALG_SMT_BMC, "SMT BMC"},
      {REQAN_PROXY_ALG_SMT_SBMC, "SMT SBMC"}, {REQAN_PROXY_ALG_SMT_IC3, "SMT IC3"},
      {REQAN_PROXY_ALG_KZENO, "KZeno"},       {REQAN_PROXY_ALG_SAT_BMC, "SAT BMC"},
      {REQAN_PROXY_ALG_BDD, "BDD"},
  };
  for (auto& [alg, text] : names) EXPECT_STREQ(ReqanProxyAlg_to_string(alg), text);
  // The call ends the process with code 4, so it runs in a child process and the message is
  // matched against that child's error output.
  EXPECT_EXIT(ReqanProxyAlg_to_string(REQAN_PROXY_ALG_KLIVE), ::testing::ExitedWithCode(4),
              "reached invalid code");
}

}  // namespace
