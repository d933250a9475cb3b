// Requirement analyses over small models whose runs are enumerated
// independently: every verdict of the BDD, SAT-BMC, SMT-BMC and SMT IC3 families is checked
// against the lassos of the model, and every witness or counterexample is
// re-executed on the model and evaluated on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"
#include "tabri/core/quendle/quendle.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "tabri/core/reqan/reqan.h"
#include "unit/tabri/core/quendle/smt_replay_test.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

enum Kind { kConsistency, kPossibility, kAssertion };

const char* kind_name(Kind k) {
  return k == kConsistency ? "consistency" : k == kPossibility ? "possibility" : "assertion";
}

class ReqanTest : public BmcTestEnv {
 protected:
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    props.clear();
    BmcTestEnv::TearDown();
  }

  Prop_ptr keep(Prop_ptr p) {
    props.push_back(p);
    return p;
  }
  Prop_ptr ltl(const LtlP& f) {
    return keep(Prop_create_partial(env, as_parsed(to_node(f)), Prop_Ltl));
  }
  Prop_ptr typed(const char* text, Prop_Type type) {
    node_ptr e = Compile_compile_spec_from_string(env, st(), text, type);
    EXPECT_NE(e, nullptr) << text;
    return keep(Prop_create_partial(env, e, type));
  }
  static Set_t set_of(const std::vector<Prop_ptr>& members) {
    Set_t s = Set_MakeEmpty();
    for (Prop_ptr p : members) s = Set_AddMember(s, reinterpret_cast<Set_Element_t>(p));
    return s;
  }

  // The verdicts of the k-zeno family over a model of time t in which x
  // turns on for good once t >= 3 (KzenoFamilyCountsOnlyTimeDivergentRuns).
  void check_kzeno_family(const char* model) {
    Quendle_init_opt(env);
    ASSERT_TRUE(load(model)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    ASSERT_EQ(Quendle_compile_encode_variables(env), 0) << errors();
    KorvuEnv_set_value(env, ENV_SEXP_FSM, SexpFsm_create(fh(), FlatHierarchy_get_vars(fh())));
    Set_t none = Set_MakeEmpty();
    struct Case {
      const char* assertion;
      bool time_var;
      bool bmc;
      Prop_Status status;
    };
    const Case cases[] = {
        {"F x", true, false, Prop_True},   {"F x", false, false, Prop_False},
        {"G !x", true, false, Prop_False}, {"F x", true, true, Prop_Unchecked},
        {"F x", false, true, Prop_False},  {"G !x", true, true, Prop_False},
    };
    SymbTable_ptr table = st();
    for (const Case& c : cases) {
      const std::string where =
          std::string(c.assertion) + (c.time_var ? " over t" : "") + (c.bmc ? " (bmc)" : "");
      HasdelZenoOpts options;
      HasdelZenoOpts_init(&options, env);
      options.bmc_lockstep = true;
      if (c.bmc) {
        options.use_bmc_prover = true;
        options.bmc_max_k = 6;
      }
      if (c.time_var) options.time_var = name("t");
      node_ptr bound = nullptr;
      Prop_ptr p = keep(Reqan_check_assertion_kzeno(env, none, typed(c.assertion, Prop_Ltl), false,
                                                    &bound, options));
      EXPECT_EQ(Prop_get_status(p), c.status) << where;
      // The largest constant of the model and the property is 3.
      ASSERT_NE(bound, nullptr) << where;
      EXPECT_EQ(node_get_type(bound), NUMBER) << where;
      EXPECT_EQ(node_get_int(bound), 3) << where;
      EXPECT_EQ(SymbTable_get_layer(table, "_kzeno_layer_"), nullptr) << where;
    }
    output();
    clear_errors();
    HasdelZenoOpts options;
    HasdelZenoOpts_init(&options, env);
    Prop_ptr invariant = typed("x | !x", Prop_Invar);
    EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      keep(Reqan_check_assertion_kzeno(env, none, invariant, false, nullptr, options));
    }));
    EXPECT_NE(errors().find("Invar property not supported by kzeno algorithm\n"), std::string::npos)
        << errors();
    Set_ReleaseSet(none);
    for (Prop_ptr p : props) Prop_destroy(p);
    props.clear();
    SexpFsm_destroy(static_cast<SexpFsm_ptr>(KorvuEnv_remove_value(env, ENV_SEXP_FSM)));
    Brox_quit_encodings(env);
  }

  // Whether a lasso of at most max_k steps satisfies f.
  bool has_lasso(const LtlP& f, int max_k) const {
    for (int k = 1; k <= max_k; ++k) {
      for (int l = 0; l < k; ++l) {
        if (brute_force(f, k, l)) return true;
      }
    }
    return false;
  }

  // The question put to one engine; the formula a witness (or, for an
  // assertion, a counterexample) must satisfy is w.
  Prop_ptr ask(bool bdd, Kind kind, Set_t reqs, Prop_ptr extra) {
    const int bound = 5;
    const int loop = Bmc_Utils_GetAllLoopbacks();
    switch (kind) {
      case kConsistency:
        return keep(bdd ? Reqan_check_consistency_bdd(env, reqs, false)
                        : Reqan_check_consistency_sbmc(env, reqs, bound, loop, false));
      case kPossibility:
        return keep(bdd ? Reqan_check_possibility_bdd(env, reqs, extra, false)
                        : Reqan_check_possibility_sbmc(env, reqs, extra, bound, loop, false));
      case kAssertion:
        return keep(bdd ? Reqan_check_assertion_bdd(env, reqs, extra, false)
                        : Reqan_check_assertion_sbmc(env, reqs, extra, bound, loop, false));
    }
    return nullptr;
  }

  // SMT BMC on an encoder of its own (null: the check makes a temporary
  // one), bound 5, without the completeness check.
  Prop_ptr ask_smt(Kind kind, Set_t reqs, Prop_ptr extra, BroxEnc_ptr enc) {
    Quendle_init_opt(env);
    ReqanOptBrox options;
    ReqanOptBrox_init(&options, env);
    options.bound = 5;
    switch (kind) {
      case kConsistency:
        return keep(Reqan_check_consistency_brox(env, enc, reqs, options, false));
      case kPossibility:
        return keep(Reqan_check_possibility_brox(env, enc, reqs, extra, options, false));
      case kAssertion:
        return keep(Reqan_check_assertion_brox(env, enc, reqs, extra, options, false));
    }
    return nullptr;
  }

  // SMT IC3 with the options of the requirement-analysis proxy.
  Prop_ptr ask_ic3(Kind kind, Set_t reqs, Prop_ptr extra) {
    Quendle_init_opt(env);
    Ic3BroxOpts options;
    Ic3_broxic3_opts_init_ltl(&options, env);
    switch (kind) {
      case kConsistency:
        return keep(Reqan_check_consistency_ic3_smt(env, nullptr, reqs, false, options));
      case kPossibility:
        return keep(Reqan_check_possibility_ic3_smt(env, nullptr, reqs, extra, false, options));
      case kAssertion:
        return keep(Reqan_check_assertion_ic3_smt(env, nullptr, reqs, extra, false, options));
    }
    return nullptr;
  }

  // An SMT witness replays with the SMT executor and satisfies w on a loop.
  void check_smt_witness(Prop_ptr p, const LtlP& w, const std::string& where) {
    ASSERT_GT(Prop_get_trace(p), 0) << where;
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), Prop_get_trace(p) - 1);
    BroxEnc_ptr replay = brox_bmc_new_encoder(enc_env_bdd_encoder(env));
    EXPECT_TRUE(smt_replays(fsm_env_sexp_fsm(env), replay, trace)) << where;
    BroxEnc_destroy(replay);
    int loop;
    std::vector<int> loops;
    Path path = trace_path(trace, &loop, &loops);
    EXPECT_TRUE(is_model_path(path)) << where;
    EXPECT_TRUE(any_loop_satisfies(w, path)) << where;
  }

  // The trace of a false property replays on the model with the executor
  // of its engine and satisfies w on its loop.
  void check_witness(Prop_ptr p, bool bdd, const LtlP& w, const std::string& where) {
    ASSERT_GT(Prop_get_trace(p), 0) << where;
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), Prop_get_trace(p) - 1);
    BaseTraceExecutor_ptr exec =
        TraceMgr_get_complete_trace_executor(traces(), bdd ? "bdd" : "sat");
    ASSERT_NE(exec, nullptr);
    FILE* sink = tmpfile();
    BaseTraceExecutor_set_output_stream(exec, sink);
    BaseTraceExecutor_set_error_stream(exec, sink);
    EXPECT_TRUE(CompleteTraceExecutor_execute(exec, trace, nullptr)) << where;
    BaseTraceExecutor_set_output_stream(exec, nullptr);
    BaseTraceExecutor_set_error_stream(exec, nullptr);
    fclose(sink);
    int loop;
    std::vector<int> loops;
    Path path = trace_path(trace, &loop, &loops);
    EXPECT_TRUE(is_model_path(path)) << where;
    EXPECT_TRUE(satisfies_on_some_loop(w, path, loops, bdd)) << where;
  }

  // A BDD witness marks every state equal to its last one as a loopback,
  // not all of them fair; a BMC one may also be read without a loop.
  bool satisfies_on_some_loop(const LtlP& w, const Path& path, const std::vector<int>& loops,
                              bool bdd) const {
    if (!bdd) return any_loop_satisfies(w, path);
    for (int l : loops) {
      if (path_satisfies(w, path, l)) return true;
    }
    return false;
  }

  std::vector<Prop_ptr> props;
};

// One model and one question shape per test, so that each stays short: the
// question is put for every formula f of the model's table (g and e are
// other rows of it).
struct VerdictCase {
  int model;
  int question;
};

class ReqanVerdicts : public ReqanTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(ReqanVerdicts, AgreeWithTheLassosOfTheModelAndWitnessesReplay) {
  TestModel (*const models[])() = {counter_model, free_model, input_model};
  const char* vars[][2] = {{"a", "b"}, {"p", "r"}, {"x", "i"}};
  const VerdictCase c = GetParam();
  session(models[c.model]());
  const std::vector<LtlP> table = ltl_table(vars[c.model][0], vars[c.model][1]);
  const int n = static_cast<int>(table.size());
  int decided[2] = {};
  for (int i = 0; i < n; ++i) {
    const LtlP f = table[i], g = table[(i + 1) % n], e = table[(i + 5) % n];
    struct Question {
      Kind kind;
      std::vector<LtlP> reqs;
      LtlP extra;
      LtlP w;
    };
    const Question questions[] = {
        {kConsistency, {f}, nullptr, f},
        {kConsistency, {f, g}, nullptr, l2(Ltl::And, f, g)},
        {kPossibility, {f}, e, l2(Ltl::And, e, f)},
        {kAssertion, {f}, e, l2(Ltl::And, f, negated(e))},
    };
    const Question& q = questions[c.question];
    std::vector<Prop_ptr> members;
    for (const LtlP& r : q.reqs) members.push_back(ltl(r));
    Set_t reqs = set_of(members);
    Prop_ptr extra = q.extra != nullptr ? ltl(q.extra) : nullptr;
    const bool short_lasso = has_lasso(q.w, 3);
    const std::string where = std::string(kind_name(q.kind)) + " " + print(to_node(q.w));
    // False: a run satisfies w; an assertion holds when none does.
    const Prop_Status found = Prop_False;
    const Prop_Status none = Prop_True;

    Prop_ptr by_bdd = ask(true, q.kind, reqs, extra);
    EXPECT_EQ(Prop_get_type(by_bdd), Prop_Ltl) << where;
    if (short_lasso) {
      EXPECT_EQ(Prop_get_status(by_bdd), found) << where;
    }
    if (Prop_get_status(by_bdd) == found) {
      check_witness(by_bdd, true, q.w, where + " (bdd)");
    } else {
      EXPECT_EQ(Prop_get_status(by_bdd), none) << where;
      EXPECT_FALSE(has_lasso(q.w, 5)) << where;
    }
    decided[Prop_get_status(by_bdd) == found]++;

    Prop_ptr by_bmc = ask(false, q.kind, reqs, extra);
    // A bounded search never proves that no run exists.
    EXPECT_NE(Prop_get_status(by_bmc), Prop_True) << where;
    if (short_lasso) {
      EXPECT_EQ(Prop_get_status(by_bmc), Prop_False) << where << " (bmc)";
    }
    if (Prop_get_status(by_bmc) == Prop_False) {
      EXPECT_EQ(Prop_get_status(by_bdd), found) << where;
      check_witness(by_bmc, false, q.w, where + " (bmc)");
    }

    // SMT BMC, bounded like SAT BMC, finds what it finds.
    Prop_ptr by_smt = ask_smt(q.kind, reqs, extra, nullptr);
    EXPECT_EQ(Prop_get_type(by_smt), Prop_Ltl) << where;
    EXPECT_EQ(Prop_get_status(by_smt), Prop_get_status(by_bmc)) << where << " (smt)";
    if (Prop_get_status(by_smt) == Prop_False) check_smt_witness(by_smt, q.w, where + " (smt)");

    // SMT IC3 is complete: the BDD verdict exactly, with a replayable lasso.
    Prop_ptr by_ic3 = ask_ic3(q.kind, reqs, extra);
    EXPECT_EQ(Prop_get_type(by_ic3), Prop_Ltl) << where;
    EXPECT_EQ(Prop_get_status(by_ic3), Prop_get_status(by_bdd)) << where << " (ic3)";
    if (Prop_get_status(by_ic3) == Prop_False) check_smt_witness(by_ic3, q.w, where + " (ic3)");
    Set_ReleaseSet(reqs);
    output();
  }
  // The question gets both answers over the table.
  EXPECT_GT(decided[0], 0);
  EXPECT_GT(decided[1], 0);
}

std::vector<VerdictCase> verdict_cases() {
  std::vector<VerdictCase> cases;
  for (int m = 0; m < 3; ++m) {
    for (int q = 0; q < 4; ++q) cases.push_back({m, q});
  }
  return cases;
}

std::string verdict_case_name(const ::testing::TestParamInfo<VerdictCase>& info) {
  static const char* const models[] = {"counter", "free", "input"};
  static const char* const questions[] = {"Consistency", "Consistency2", "Possibility",
                                          "Assertion"};
  return std::string(models[info.param.model]) + questions[info.param.question];
}

INSTANTIATE_TEST_SUITE_P(ModelsAndQuestions, ReqanVerdicts, ::testing::ValuesIn(verdict_cases()),
                         verdict_case_name);

TEST_F(ReqanTest, MembersConvertToTheirLeastCommonType) {
  session(free_model());
  struct Case {
    std::vector<std::pair<const char*, Prop_Type>> members;
    Prop_Type type;
    const char* expr;
  };
  const Case cases[] = {
      {{}, Prop_NoType, "FALSE"},
      {{{"p", Prop_Invar}, {"q", Prop_Invar}}, Prop_Invar, "!(p & q)"},
      {{{"G p", Prop_Ltl}, {"q", Prop_Invar}}, Prop_Ltl, "!( G p &  G q)"},
      {{{"q", Prop_Invar}, {"F p", Prop_Ltl}}, Prop_Ltl, "!( G q &  F p)"},
      {{{"AG p", Prop_Ctl}, {"q", Prop_Invar}}, Prop_Ctl, "!(AG p & AG q)"},
  };
  for (const Case& c : cases) {
    std::vector<Prop_ptr> members;
    for (auto& [text, type] : c.members) members.push_back(typed(text, type));
    Set_t reqs = set_of(members);
    Prop_ptr p = keep(Reqan_get_conjunction(env, reqs));
    EXPECT_EQ(Prop_get_type(p), c.type) << c.expr;
    EXPECT_EQ(print(Prop_get_expr(p)), c.expr);
    Set_ReleaseSet(reqs);
  }

  // Possibility and assertion put the extra property first; with no
  // requirements they reduce to it.
  Set_t none = Set_MakeEmpty();
  Set_t two = set_of({typed("G p", Prop_Ltl), typed("q", Prop_Invar)});
  Prop_ptr e = typed("F r", Prop_Ltl);
  EXPECT_EQ(print(Prop_get_expr(keep(Reqan_get_possibility(env, none, e)))), "! F r");
  EXPECT_EQ(print(Prop_get_expr(keep(Reqan_get_possibility(env, two, e)))),
            "!( F r & ( G p &  G q))");
  EXPECT_EQ(print(Prop_get_expr(keep(Reqan_get_assertion(env, none, e)))), " F r");
  Prop_ptr a = keep(Reqan_get_assertion(env, two, typed("r", Prop_Invar)));
  EXPECT_EQ(Prop_get_type(a), Prop_Ltl);
  EXPECT_EQ(print(Prop_get_expr(a)), "(!( G p &  G q) |  G r)");
  Set_ReleaseSet(two);
}

TEST_F(ReqanTest, CtlAndLtlNeverMeet) {
  session(free_model());
  struct Case {
    std::vector<std::pair<const char*, Prop_Type>> reqs;
    std::pair<const char*, Prop_Type> possibility;
    const char* message;
  };
  const Case cases[] = {
      {{{"G p", Prop_Ltl}, {"AG q", Prop_Ctl}},
       {nullptr, Prop_NoType},
       "CTL can occur only with other CTL or INVAR properties"},
      {{{"AG q", Prop_Ctl}, {"G p", Prop_Ltl}},
       {nullptr, Prop_NoType},
       "LTL/PSL can occur only with other LTL/PSL/INVAR properties"},
      // The possibility comes first, then the CTL conjunction.
      {{{"AG q", Prop_Ctl}, {"p", Prop_Invar}},
       {"F p", Prop_Ltl},
       "CTL can occur only with other CTL or INVAR properties"},
  };
  for (const Case& c : cases) {
    std::vector<Prop_ptr> members;
    for (auto& [text, type] : c.reqs) members.push_back(typed(text, type));
    Set_t reqs = set_of(members);
    Prop_ptr possibility =
        c.possibility.first != nullptr ? typed(c.possibility.first, c.possibility.second) : nullptr;
    clear_errors();
    Prop_ptr result = nullptr;
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
      result = possibility != nullptr ? Reqan_get_possibility(env, reqs, possibility)
                                      : Reqan_get_conjunction(env, reqs);
    }));
    EXPECT_EQ(result, nullptr);
    EXPECT_NE(errors().find(c.message), std::string::npos) << errors();
    Set_ReleaseSet(reqs);
  }
}

TEST_F(ReqanTest, AnEmptyModelDropsTheConstraintsButKeepsTheVariables) {
  // a toggles in the model, so a never stays true there.
  session(counter_model());
  const LtlP stays = l1(Ltl::F, l1(Ltl::G, lv("a")));
  Set_t reqs = set_of({ltl(stays)});
  const int loop = Bmc_Utils_GetAllLoopbacks();
  EXPECT_EQ(Prop_get_status(keep(Reqan_check_consistency_bdd(env, reqs, false))), Prop_True);
  EXPECT_EQ(Prop_get_status(keep(Reqan_check_consistency_sbmc(env, reqs, 4, loop, false))),
            Prop_Unchecked);
  for (bool bdd : {true, false}) {
    Prop_ptr p = keep(bdd ? Reqan_check_consistency_bdd(env, reqs, true)
                          : Reqan_check_consistency_sbmc(env, reqs, 4, loop, true));
    ASSERT_EQ(Prop_get_status(p), Prop_False) << bdd;
    int l;
    std::vector<int> loops;
    Path path =
        trace_path(TraceMgr_get_trace_at_index(traces(), Prop_get_trace(p) - 1), &l, &loops);
    EXPECT_FALSE(is_model_path(path)) << bdd;
    EXPECT_TRUE(satisfies_on_some_loop(stays, path, loops, bdd)) << bdd;
  }
  Set_ReleaseSet(reqs);
}

TEST_F(ReqanTest, ReportsNameTheVerdict) {
  session(free_model());
  struct Case {
    int (*show)(KorvuEnv_ptr, Prop_ptr);
    int status;
    const char* text;
    int result;
  };
  const Case cases[] = {
      {Reqan_show_consistency_result, 1,
       "ReqAn: could not find if requisites are consistent or not\n", 0},
      {Reqan_show_consistency_result, 2, "ReqAn: given requisites are NOT consistent\n", 0},
      {Reqan_show_consistency_result, 3, "ReqAn: given requisites are consistent\n", 0},
      {Reqan_show_consistency_result, 5, "ReqAn: an error occurred\n", 1},
      {Reqan_show_consistency_result, 4, "", 0},
      {Reqan_show_possibility_result, 1, "ReqAn: cannot say if possibility exists\n", 0},
      {Reqan_show_possibility_result, 2, "ReqAn: possibility does not exist\n", 0},
      {Reqan_show_possibility_result, 3, "ReqAn: possibility exists, and trace 7 is a witness\n",
       0},
      {Reqan_show_possibility_result, 5, "", 0},
      {Reqan_show_assertion_result, 1, "ReqAn: cannot say if assertion holds\n", 0},
      {Reqan_show_assertion_result, 2, "ReqAn: assertion holds\n", 0},
      {Reqan_show_assertion_result, 3, "ReqAn: assertion does not hold, and trace 7 is a ctx\n", 0},
  };
  Prop_ptr p = typed("F p", Prop_Ltl);
  Prop_set_trace(p, 7);
  for (const Case& c : cases) {
    Prop_set_status(p, static_cast<Prop_Status>(c.status));
    EXPECT_EQ(c.show(env, p), c.result) << c.text;
    EXPECT_EQ(output(), c.text);
  }
  ReqanOptBrox brox;
  ReqanOptBrox_init(&brox, env);
  EXPECT_TRUE(Bmc_Utils_IsAllLoopbacks(brox.loopback));
  EXPECT_EQ(brox.bound, 10);
  ASSERT_TRUE(set_bmc_pb_loop(opts, "2"));
  ASSERT_TRUE(set_bmc_pb_length(opts, 7));
  ReqanOptBrox_init(&brox, env);
  EXPECT_EQ(brox.loopback, 2);
  EXPECT_EQ(brox.bound, 7);
  EXPECT_TRUE(brox.virtual_unrolling);
  EXPECT_FALSE(brox.completeness_check);

  struct Engine {
    const char* text;
    ReqanEngine engine;
  };
  for (const Engine& e : {Engine{"bdd", REQAN_ENGINE_BDD}, Engine{"sat", REQAN_ENGINE_SAT},
                          Engine{"ic3", REQAN_ENGINE_IC3}, Engine{"brox", REQAN_ENGINE_BROX},
                          Engine{"kzeno", REQAN_ENGINE_KZENO}, Engine{"BDD", REQAN_ENGINE_NONE},
                          Engine{"", REQAN_ENGINE_NONE}}) {
    EXPECT_EQ(Reqan_engine_from_string(e.text), e.engine) << e.text;
  }
}

TEST_F(ReqanTest, CommonChecksSayWhyAnEngineCannotRun) {
  session(free_model());
  Set_t ctl = set_of({typed("AG p", Prop_Ctl)});
  Set_t ltl_reqs = set_of({typed("F p", Prop_Ltl)});
  clear_errors();
  EXPECT_EQ(Reqan_common_checks(env, REQAN_ENGINE_BDD, ctl), 0);
  EXPECT_EQ(Reqan_common_checks(env, REQAN_ENGINE_SAT, ltl_reqs), 0);
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(Reqan_common_checks(env, REQAN_ENGINE_SAT, ctl), 1);
  EXPECT_EQ(errors(), "CTL properties can be checked only with BDD engine\n");
  Set_ReleaseSet(ctl);
  Set_ReleaseSet(ltl_reqs);
  rebuild();

  model = {};
  ASSERT_TRUE(load("MODULE main\nVAR n : integer;\n")) << errors();
  Set_t none = Set_MakeEmpty();
  clear_errors();
  EXPECT_EQ(Reqan_common_checks(env, REQAN_ENGINE_BDD, none), 1);
  EXPECT_EQ(errors(), "Infinite domain cannot be dealt by sat or bdd engine.\n");
}

// An integer counter from 0 has no finite-state engine: the SMT family
// decides its invariant questions by zigzag, over the model or over no
// constraint at all, and the common checks ask for the SMT model first.
TEST_F(ReqanTest, SmtFamilyDecidesInvariantsOnAnIntegerCounter) {
  Quendle_init_opt(env);
  ASSERT_TRUE(load("MODULE main\nVAR n : integer;\nINIT n = 0\nTRANS next(n) = n + 1\n"))
      << errors();
  ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
  // The scalar machine is all the SMT engines read; the BDD one cannot be
  // built over an integer.
  KorvuEnv_set_value(env, ENV_SEXP_FSM, SexpFsm_create(fh(), FlatHierarchy_get_vars(fh())));
  set_counter_examples(opts);
  Set_t reqs = set_of({typed("n >= 0", Prop_Invar)});
  struct Case {
    const char* assertion;
    bool empty_fsm;
    Prop_Status status;
    int trace_length;  // of a counterexample
  };
  const Case cases[] = {
      {"n != -1", false, Prop_True, 0},  // follows from the requirement alone
      {"n < 3", false, Prop_False, 3},   // the counter reaches 3 in three steps
      {"n < 3", true, Prop_False, 0},    // without INIT a first state has n >= 3
  };
  ReqanOptBrox options;
  ReqanOptBrox_init(&options, env);
  options.bound = 10;
  for (const Case& c : cases) {
    const std::string where = std::string(c.assertion) + (c.empty_fsm ? " empty" : "");
    Prop_ptr p = keep(Reqan_check_assertion_brox(env, nullptr, reqs, typed(c.assertion, Prop_Invar),
                                                 options, c.empty_fsm));
    EXPECT_EQ(Prop_get_type(p), Prop_Invar) << where;
    EXPECT_EQ(Prop_get_status(p), c.status) << where;
    if (c.status != Prop_False) continue;
    ASSERT_GT(Prop_get_trace(p), 0) << where;
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), Prop_get_trace(p) - 1);
    EXPECT_EQ(Trace_get_length(trace), static_cast<unsigned>(c.trace_length)) << where;
  }
  // The consistency property is the negated requirement: a first state
  // satisfying it is a witness of length 0.
  Prop_ptr consistent = keep(Reqan_check_consistency_brox(env, nullptr, reqs, options, false));
  EXPECT_EQ(Prop_get_status(consistent), Prop_False);
  output();
  clear_errors();
  EXPECT_EQ(Reqan_common_checks(env, REQAN_ENGINE_BROX, reqs), 1);
  EXPECT_EQ(errors(), "SMT model not built. Use the 'go_brox' command.\n");
  EXPECT_EQ(Reqan_common_checks(env, REQAN_ENGINE_SAT, reqs), 1);
  Set_ReleaseSet(reqs);
  for (Prop_ptr p : props) Prop_destroy(p);
  props.clear();
  SexpFsm_destroy(static_cast<SexpFsm_ptr>(KorvuEnv_remove_value(env, ENV_SEXP_FSM)));
}

// An integer counter from 0 never reaches -1, which no induction depth
// shows (-k, ..., -1 is a path for every k): SMT IC3 proves it where SMT BMC
// stays bounded, refutes n < 3 with the three steps to 3 (a run the SMT
// executor replays), and decides the same questions in LTL.
TEST_F(ReqanTest, Ic3FamilyProvesWhatBmcOnlyBoundsOnAnIntegerCounter) {
  Quendle_init_opt(env);
  ASSERT_TRUE(load("MODULE main\nVAR n : integer;\nINIT n = 0\nTRANS next(n) = n + 1\n"))
      << errors();
  ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
  auto* fsm = SexpFsm_create(fh(), FlatHierarchy_get_vars(fh()));
  KorvuEnv_set_value(env, ENV_SEXP_FSM, fsm);
  set_counter_examples(opts);
  Set_t none = Set_MakeEmpty();
  struct Case {
    const char* assertion;
    Prop_Type type;
    bool empty_fsm;
    Prop_Status ic3;
    Prop_Status bmc;
    int trace_length;  // of a counterexample
  };
  const Case cases[] = {
      {"n != -1", Prop_Invar, false, Prop_True, Prop_Unchecked, 0},
      {"n < 3", Prop_Invar, false, Prop_False, Prop_False, 3},
      {"n < 3", Prop_Invar, true, Prop_False, Prop_False, 0},  // no INIT: any first state
      {"G n != -1", Prop_Ltl, false, Prop_True, Prop_Unchecked, 0},
  };
  ReqanOptBrox bmc_options;
  ReqanOptBrox_init(&bmc_options, env);
  bmc_options.bound = 10;
  Ic3BroxOpts ic3_options;
  Ic3_broxic3_opts_init_ltl(&ic3_options, env);
  for (const Case& c : cases) {
    const std::string where = std::string(c.assertion) + (c.empty_fsm ? " empty" : "");
    Prop_ptr by_bmc = keep(Reqan_check_assertion_brox(
        env, nullptr, none, typed(c.assertion, c.type), bmc_options, c.empty_fsm));
    EXPECT_EQ(Prop_get_status(by_bmc), c.bmc) << where << " (bmc)";
    Prop_ptr p = keep(Reqan_check_assertion_ic3_smt(env, nullptr, none, typed(c.assertion, c.type),
                                                    c.empty_fsm, ic3_options));
    EXPECT_EQ(Prop_get_type(p), c.type) << where;
    EXPECT_EQ(Prop_get_status(p), c.ic3) << where;
    if (c.ic3 != Prop_False) continue;
    ASSERT_GT(Prop_get_trace(p), 0) << where;
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), Prop_get_trace(p) - 1);
    EXPECT_EQ(Trace_get_length(trace), static_cast<unsigned>(c.trace_length)) << where;
    if (c.empty_fsm) continue;
    BroxEnc_ptr replay = brox_bmc_new_encoder(enc_env_bdd_encoder(env));
    EXPECT_TRUE(smt_replays(fsm, replay, trace)) << where;
    BroxEnc_destroy(replay);
  }
  output();
  // The concrete mode refuses integers: the check fails the command rather
  // than come back unchecked, which would read as a bound reached.
  ic3_options.mode = 0;
  clear_errors();
  Prop_ptr assertion = typed("n != -1", Prop_Invar);
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    keep(Reqan_check_assertion_ic3_smt(env, nullptr, none, assertion, false, ic3_options));
  }));
  EXPECT_EQ(errors(),
            "FSM language is not compatible with expected types: found unexpected Linear Integer "
            "Arithmetic (LIA)\nError: the SMT IC3 engine could not check the property\n");
  // Parameter synthesis refuses integers once the engine runs: its message
  // went only to the output stream, which refinement checks silence.
  ic3_options.mode = 2;
  for (Prop_Type type : {Prop_Invar, Prop_Ltl}) {
    clear_errors();
    Prop_ptr q = typed(type == Prop_Invar ? "n != -1" : "G n != -1", type);
    EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      keep(Reqan_check_assertion_ic3_smt(env, nullptr, none, q, false, ic3_options));
    }));
    EXPECT_EQ(errors(),
              "Error: the SMT IC3 engine could not check the property: model features "
              "incompatible with parameter synthesis\n")
        << type;
  }
  Set_ReleaseSet(none);
  for (Prop_ptr p : props) Prop_destroy(p);
  props.clear();
  SexpFsm_destroy(static_cast<SexpFsm_ptr>(KorvuEnv_remove_value(env, ENV_SEXP_FSM)));
}

// Time t may stall (next(t) >= t) and x turns on for good once t >= 3.
// On Zeno runs t stays at 0 and x never comes: plain k-liveness refutes
// F x with such a lasso, while k-zeno over t proves it, since on every run
// on which t diverges it passes 3. G !x fails on a time-divergent run.
// The lasso search alone (the BMC prover, 6 steps) finds the same lassos
// and none for F x over t: a loop on which t grows below 3 would see t >= 3
// when taken again, so it may close only where t stays past 3. The model
// may read t through differences besides (a clock c counting the time
// since its last reset): a loop taken again later leaves them as they were.
TEST_F(ReqanTest, KzenoFamilyCountsOnlyTimeDivergentRuns) {
  check_kzeno_family(
      "MODULE main\nVAR t : real; x : boolean;\nINIT t = 0 & !x\n"
      "TRANS next(t) >= t & next(x) = (x | t >= 3)\n");
}

TEST_F(ReqanTest, KzenoFamilyCountsOnlyTimeDivergentRunsReadThroughDifferences) {
  check_kzeno_family(
      "MODULE main\nVAR t : real; c : real; x : boolean;\nINIT t = 0 & c = 0 & !x\n"
      "TRANS next(t) >= t & next(x) = (x | t >= 3) &\n"
      "  (next(c) = c + (next(t) - t) | next(c) = 0)\n");
}

TEST_F(ReqanTest, ZenoOptionsStartUnboundedAndPrintEveryField) {
  HasdelZenoOpts options;
  HasdelZenoOpts_init(&options, env);
  options.time_var = name("t");
  FILE* f = tmpfile();
  HasdelZenoOpts_print(f, node_env_wff_printer(env), options);
  fflush(f);
  rewind(f);
  std::string text;
  for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
  fclose(f);
  EXPECT_EQ(text,
            "HasdelZenoOpts instance:\ncompute_cex: false\nverbosity: 0\nbmc_max_k: -1\n"
            "\nHasdelZenoCallbackParam:\ntime_var: t\nk_zeno_factor_var: NULL\nkzeno_bound: NULL"
            "\nbmc_lockstep: false\nk_zeno_max_k: -1\n");
}

}  // namespace
