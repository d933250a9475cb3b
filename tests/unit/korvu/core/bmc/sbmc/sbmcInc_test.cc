// Incremental SBMC: the driver against the enumeration of bounded paths,
// the non-incremental SBMC engine and the BDD LTL checker, with its
// counterexamples read back as traces and re-executed on the model; and
// the parts of the incremental tableau and its SAT manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/sbmc/sbmcBmc.h"
#include "korvu/core/bmc/sbmc/sbmcBmcInc.h"
#include "korvu/core/bmc/sbmc/sbmcGen.h"
#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/bmc/sbmc/sbmcTableau.h"
#include "korvu/core/bmc/sbmc/sbmcTableauInc.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

constexpr const char* kLayer = "LTL translation vars";

struct IncCase {
  const char* name;
  TestModel (*model)();
  const char* a;
  const char* b;
  bool exact;  // the non-incremental encoding is exact on loops (no inputs)
};

// A token passed around three stations when the input says so; justice:
// it is passed infinitely often.
TestModel ring_model() {
  return {
      "MODULE main\nVAR t0 : boolean; t1 : boolean; t2 : boolean;\nIVAR pass : boolean;\n"
      "INIT t0 & !t1 & !t2\n"
      "TRANS next(t0) = (pass ? t2 : t0) & next(t1) = (pass ? t0 : t1) & "
      "next(t2) = (pass ? t1 : t2)\nJUSTICE pass\n",
      {"t0", "t1", "t2"},
      {"pass"},
      [](auto& s) { return s[0] && !s[1] && !s[2]; },
      [](auto& s, auto& i, auto& n) {
        for (int j = 0; j < 3; ++j) {
          if (n[j] != (i[0] ? s[(j + 2) % 3] : s[j])) return false;
        }
        return true;
      },
      {[](auto&, auto& i) { return static_cast<bool>(i[0]); }}};
}

const IncCase kIncCases[] = {
    {"counter", counter_model, "a", "b", true}, {"free", free_model, "p", "r", true},
    {"free_q", free_model, "q", "p", true},     {"input", input_model, "x", "i", false},
    {"ring", ring_model, "t0", "t1", false},
};

// The incremental tableau takes no equivalences: they become
// disjunctions of conjunctions, as the NNF conversion writes them. (The
// bounded semantics of a path without loop is not closed under negation,
// so the enumeration is asked about the rewritten formula.)
LtlP without_iff(const LtlP& f) {
  if (!f) return f;
  if (f->op == Ltl::Iff) {
    LtlP a = without_iff(f->l), b = without_iff(f->r);
    return l2(Ltl::Or, l2(Ltl::And, a, b), l2(Ltl::And, negated(a), negated(b)));
  }
  return std::make_shared<Ltl>(Ltl{f->op, f->var, without_iff(f->l), without_iff(f->r)});
}

// The table of the engines' tests and formulas that read a past operator
// after the loop, where its value in a later copy of the loop differs from
// the first one.
std::vector<LtlP> formulas(const std::string& a, const std::string& b) {
  std::vector<LtlP> all = ltl_table(a, b);
  auto xs = [](int n, LtlP f) {
    while (n-- > 0) f = l1(Ltl::X, f);
    return f;
  };
  all.push_back(l2(Ltl::And, xs(4, l1(Ltl::H, ln(a))), l1(Ltl::F, lv(a))));
  all.push_back(l2(Ltl::And, xs(3, l1(Ltl::O, lv(a))), l1(Ltl::G, l1(Ltl::X, ln(a)))));
  all.push_back(l1(Ltl::F, l2(Ltl::And, l2(Ltl::S, ln(b), lv(a)), l1(Ltl::X, l1(Ltl::H, ln(a))))));
  return all;
}

class SbmcIncTest : public BmcTestEnv {
 protected:
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    props.clear();
    BmcTestEnv::TearDown();
  }

  BeEnc_ptr session_enc() { return enc_env_be_encoder(env); }

  // An LTL property of the session, owned by the test.
  Prop_ptr property(node_ptr e) {
    props.push_back(Prop_create_partial(env, e, Prop_Ltl));
    return props.back();
  }
  // The property whose counterexamples are the witnesses of f.
  Prop_ptr refuted_by(const LtlP& f) {
    return property(NodeMgr_find_node(nodes(), NOT, as_parsed(to_node(f)), nullptr));
  }
  Prop_ptr property(const char* text) {
    node_ptr e = Compile_compile_spec_from_string(env, st(), text, Prop_Ltl);
    EXPECT_NE(e, nullptr) << text;
    return property(NodeMgr_find_node(nodes(), CONTEXT, nullptr, e));
  }
  // The property as the verdict lines print it.
  std::string spec(Prop_ptr p) {
    FILE* f = tmpfile();
    OStream_ptr stream = OStream_create(f);
    print_spec(stream, p, get_prop_print_method(opts));
    OStream_destroy_safe(stream);
    const std::string text = read_all(f);
    fclose(f);
    return text;
  }

  // The verdict of the BDD LTL checker on a copy of the property.
  Prop_Status bdd_verdict(node_ptr expr) {
    unset_counter_examples(opts);
    Prop_ptr p = property(expr);
    Ltl_CheckLtlSpec(env, p);
    set_counter_examples(opts);
    output();
    return Prop_get_status(p);
  }

  // The first bound up to max_k with a witness of f, or -1.
  int first_witness(const LtlP& f, int max_k) const {
    for (int k = 0; k <= max_k; ++k) {
      if (brute_force_any(f, k)) return k;
    }
    return -1;
  }
  bool brute_force_any(const LtlP& f, int k) const {
    for (int l = -1; l < k; ++l) {
      if (brute_force(f, k, l < 0 ? Bmc_Utils_GetNoLoopback() : l)) return true;
    }
    return false;
  }

  // The property's counterexample read back into a path with its loop (the
  // no-loopback code when none); it must re-execute on the model.
  Path replay(Prop_ptr p, int k, int* loop) {
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), Prop_get_trace(p) - 1);
    EXPECT_STREQ(Trace_get_desc(trace), "BMC Counterexample");
    EXPECT_EQ(Trace_get_length(trace), static_cast<unsigned>(k));
    EXPECT_TRUE(sat_executes(trace));
    return trace_path(trace, loop);
  }
  bool sat_executes(Trace_ptr trace) {
    std::string executed;
    return bmc_sat_executes(traces(), trace, &executed);
  }

  // Whether the first witness comes at the bound the enumeration finds:
  // past operators need virtual unrolling, and a property over inputs is
  // checked over monitor variables that may take one step more.
  bool exact_bounds(const LtlP& f, bool virtual_unrolling) const {
    return (virtual_unrolling || past_depth(f) == 0) && !over_inputs(f);
  }
  bool over_inputs(const LtlP& f) const {
    if (f == nullptr) return false;
    if (std::find(model.input_vars.begin(), model.input_vars.end(), f->var) !=
        model.input_vars.end()) {
      return true;
    }
    return over_inputs(f->l) || over_inputs(f->r);
  }
  // The bound of the "terminating" line.
  static int verdict_bound(const std::string& text) {
    const size_t at = text.find("-- terminating with bound ");
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + 26));
  }

  // The lines of the bounds before the verdict.
  static std::string no_counterexample_until(int k, bool with_completeness = false) {
    std::string text;
    for (int j = 0; j < k; ++j) {
      if (with_completeness)
        text += "-- could not terminate yet with bound " + std::to_string(j) + "\n";
      text += "-- no counterexample found with bound " + std::to_string(j) + "\n";
    }
    return text;
  }

  // One run of the driver per formula of the table against the enumeration
  // of bounded paths; counterexamples are replayed and, where the
  // non-incremental encoding is exact, compared with it.
  void check(const IncCase& c, bool virtual_unrolling, int max_k) {
    session(c.model());
    for (const LtlP& table_f : formulas(c.a, c.b)) {
      const LtlP f = without_iff(table_f);
      Prop_ptr p = refuted_by(f);
      const std::string where = std::string(c.name) + " " + print(to_node(f));
      ASSERT_EQ(Sbmc_zigzag_incr(env, p, max_k, virtual_unrolling, false), 0) << where;
      const std::string text = output();
      const int expected = first_witness(f, max_k);
      if (exact_bounds(f, virtual_unrolling)) {
        EXPECT_EQ(Prop_get_status(p), expected < 0 ? Prop_Unchecked : Prop_False) << where;
        if (expected < 0) {
          EXPECT_EQ(text, no_counterexample_until(max_k + 1) + "-- terminating with bound " +
                              std::to_string(max_k) + ".\n")
              << where;
        } else {
          EXPECT_EQ(text.rfind(no_counterexample_until(expected), 0), 0U) << where << "\n" << text;
        }
      }
      if (Prop_get_status(p) != Prop_False) continue;
      const int got = verdict_bound(text);
      EXPECT_TRUE(brute_force_any(f, got)) << where << " k=" << got;
      if (expected >= 0) {
        EXPECT_LE(got, expected + 1) << where;
      }
      const std::string verdict =
          "-- terminating with bound " + std::to_string(got) + ".\n-- " + spec(p) + "  is false\n";
      EXPECT_EQ(text.substr(text.find("-- terminating"), verdict.size()), verdict) << where;
      EXPECT_EQ(text.find("-- terminating", text.find("-- terminating") + 1), std::string::npos)
          << where;
      int loop;
      Path path = replay(p, got, &loop);
      EXPECT_TRUE(is_model_path(path)) << where;
      EXPECT_TRUE(path_satisfies(f, path, loop)) << where << " loop=" << loop;
      if (c.exact && virtual_unrolling) {
        Prop_ptr other = refuted_by(f);
        Bmc_SBMCGenSolveLtl(env, other, got, Bmc_Utils_GetAllLoopbacks(), true, true, BMC_DUMP_NONE,
                            nullptr);
        EXPECT_EQ(Prop_get_status(other), Prop_False) << where;
        EXPECT_EQ(output().rfind(no_counterexample_until(got) + "-- " + spec(other), 0), 0U)
            << where << " against the non-incremental engine";
      }
    }
    rebuild();
  }

  // With the completeness check: a proof means no witness of any length
  // and agrees with the BDD checker; otherwise the first witness comes at
  // the first bound the enumeration has one. Counts the proofs.
  void check_complete(const IncCase& c, int max_k, int* proofs) {
    session(c.model());
    for (const LtlP& table_f : ltl_table(c.a, c.b)) {
      const LtlP f = without_iff(table_f);
      Prop_ptr p = refuted_by(f);
      const std::string where = std::string(c.name) + " " + print(to_node(f));
      ASSERT_EQ(Sbmc_zigzag_incr(env, p, max_k, true, true), 0) << where;
      const std::string text = output();
      const int expected = first_witness(f, max_k + 1);
      if (Prop_get_status(p) == Prop_True) {
        ++*proofs;
        EXPECT_EQ(expected, -1) << where;
        const int k = verdict_bound(text);
        EXPECT_EQ(text, no_counterexample_until(k, true) + "-- terminating with bound " +
                            std::to_string(k) + ".\n-- " + spec(p) + "  is true\n")
            << where;
      } else if (Prop_get_status(p) == Prop_False) {
        const int got = verdict_bound(text);
        EXPECT_TRUE(brute_force_any(f, got)) << where << " k=" << got;
        if (exact_bounds(f, true)) {
          EXPECT_EQ(got, expected) << where;
        }
        EXPECT_EQ(text.rfind(no_counterexample_until(got, true), 0), 0U) << where << "\n" << text;
      } else {
        EXPECT_TRUE(expected < 0 || expected + 1 > max_k) << where;
      }
      if (Prop_get_status(p) != Prop_Unchecked) {
        EXPECT_EQ(bdd_verdict(Prop_get_expr(p)), Prop_get_status(p)) << where << " BDD";
      }
    }
    rebuild();
  }

  // The scratch output stream of the tableau-level tests.
  void quiet() {
    sink = tmpfile();
    StreamMgr_set_output_stream(streams(), sink);
  }
  long mark() {
    fflush(sink);
    fseek(sink, 0, SEEK_END);
    return ftell(sink);
  }
  std::string output_since(long position) {
    fflush(sink);
    fseek(sink, position, SEEK_SET);
    std::string text;
    for (int ch; (ch = fgetc(sink)) != EOF;) text += static_cast<char>(ch);
    return text;
  }

  FILE* sink = nullptr;
  std::vector<Prop_ptr> props;
};

TEST_F(SbmcIncTest, AgreesWithEnumerationAndTheNonIncrementalEngine) {
  for (const IncCase& c : kIncCases) check(c, true, 4);
}

TEST_F(SbmcIncTest, WithoutVirtualUnrollingWitnessesAreSoundAndFutureFormulasExact) {
  for (const IncCase& c : kIncCases) check(c, false, 3);
}

TEST_F(SbmcIncTest, SimplePathsProveOnlyWhatHasNoWitnessAsTheBddCheckerDoes) {
  int proofs = 0;
  for (const IncCase& c : kIncCases) check_complete(c, 4, &proofs);
  EXPECT_GT(proofs, 10);
}

}  // namespace

TEST_F(SbmcIncTest, TranslationVariablesAreNumberedOperandsFirst) {
  build(counter_model());
  auto mk = [&](int kind, node_ptr a) { return NodeMgr_find_node(nodes(), kind, a, nullptr); };
  node_ptr a = name("a"), fa = mk(F, a), gfa = mk(G, fa);
  lsList pd0 = lsCreate(), pdx = lsCreate(), aux = lsCreate();
  SymbLayer_ptr layer = SymbTable_create_layer(st(), kLayer, SYMB_LAYER_POS_DEFAULT);
  hash_ptr map = sbmc_init_LTL_info(env, layer, gfa, pd0, pdx, aux, false, true);
  const std::string prefix = std::to_string(sbmc_get_unique_id(env)) + "_#LTL_t";
  auto info = [&](node_ptr n) { return sbmc_node_info_assoc_find(map, n); };
  EXPECT_EQ(sbmc_node_info_get_trans_vars(info(a)), nullptr);
  EXPECT_EQ(print(sbmc_node_info_get_trans_vars(info(fa))[0]), prefix + "0");
  EXPECT_EQ(print(sbmc_node_info_get_aux_F_node(info(a))), prefix + "1");
  EXPECT_EQ(print(sbmc_node_info_get_trans_vars(info(gfa))[0]), prefix + "2");
  EXPECT_EQ(print(sbmc_node_info_get_aux_G_node(info(fa))), prefix + "3");
  EXPECT_EQ(lsLength(pd0), 2);
  EXPECT_EQ(lsLength(pdx), 0);
  EXPECT_EQ(lsLength(aux), 2);
  sbmc_node_info_assoc_free(&map);

  // Past depths with and without virtual unrolling: Y (a S (H a)).
  node_ptr past = mk(Y, NodeMgr_find_node(nodes(), S, a, mk(H, a)));
  for (bool unrolling : {true, false}) {
    sbmc_increment_unique_id(env);  // the names start again from #LTL_t0
    map = sbmc_init_LTL_info(env, layer, past, pd0, pdx, aux, false, unrolling);
    EXPECT_EQ(sbmc_node_info_get_past_depth(info(past)), unrolling ? 3U : 0U);
    EXPECT_EQ(sbmc_node_info_get_past_depth(info(mk(H, a))), unrolling ? 1U : 0U);
    // Y gives its operand translation variables, one per depth.
    EXPECT_NE(sbmc_node_info_get_trans_vars(info(car(past))), nullptr);
    sbmc_node_info_assoc_free(&map);
  }
  for (lsList l : {pd0, pdx, aux}) lsDestroy(l, nullptr);
  SymbTable_remove_layer(st(), layer);
}

TEST_F(SbmcIncTest, LayerSetUpDeclaresTheRunVariablesAndShutdownRemovesThem) {
  build(counter_model());
  node_ptr f = to_node(l1(Ltl::G, lv("a")));
  state_vars_struct_ptr svs = sbmc_state_vars_create(env);
  const std::string prefix = std::to_string(sbmc_get_unique_id(env)) + "_#LTL_";
  node_ptr simple_path = nullptr;
  hash_ptr map = sbmc_bmc_inc_setup_layer(env, fsm, nullptr, svs, f, true, &simple_path);
  EXPECT_EQ(print(svs->l_var), prefix + "l");
  EXPECT_EQ(print(svs->LoopExists_var), prefix + "LoopExists");
  EXPECT_EQ(print(simple_path), prefix + "ass_SimplePath");
  EXPECT_EQ(print(svs->LastState_var), prefix + "LastState");
  EXPECT_TRUE(SymbTable_is_layer_in_class(st(), SBMC_INC_LAYER_NAME, ARTIFACTS_LAYERS_CLASS));
  EXPECT_NE(sbmc_node_info_get_trans_vars(sbmc_node_info_assoc_find(map, f)), nullptr);

  // In-loop expressions are built once; the first times give no constraints.
  array_t* in_loop = array_alloc(be_ptr, 0);
  EXPECT_EQ(sbmc_build_InLoop_i(enc, svs, in_loop, 0), nullptr);
  EXPECT_EQ(array_fetch(be_ptr, in_loop, 0), Be_Falsity(be));
  EXPECT_EQ(sbmc_build_InLoop_i(enc, svs, in_loop, 0), nullptr);
  be_ptr c1 = sbmc_build_InLoop_i(enc, svs, in_loop, 1);
  be_ptr in_loop_1 = array_fetch(be_ptr, in_loop, 1);
  EXPECT_EQ(sbmc_build_InLoop_i(enc, svs, in_loop, 1), c1);
  EXPECT_EQ(array_fetch(be_ptr, in_loop, 1), in_loop_1);
  lsList paths = sbmc_SimplePaths(enc, svs, in_loop, 0);
  EXPECT_EQ(lsLength(paths), 0);
  lsDestroy(paths, nullptr);
  be_ptr loop_exists = BeEnc_name_to_timed(enc, svs->LoopExists_var, sbmc_L_state());
  lsList none = sbmc_unroll_invariant(enc, f, 1, 1, svs, in_loop, map, loop_exists, true);
  EXPECT_EQ(lsLength(none), 0);
  lsDestroy(none, nullptr);
  array_free(in_loop);

  sbmc_bmc_inc_shutdown_layer(fsm, nullptr, map);
  sbmc_state_vars_destroy(svs);
  EXPECT_EQ(SymbTable_get_layer(st(), SBMC_INC_LAYER_NAME), nullptr);
  EXPECT_FALSE(SymbTable_is_layer_in_class(st(), SBMC_INC_LAYER_NAME, ARTIFACTS_LAYERS_CLASS));
}

// The texts of the driver: a counterexample at bound 0, a negative bound,
// a holding property with and without the completeness check, and a
// property that is already decided.
TEST_F(SbmcIncTest, VerdictTexts) {
  session(counter_model());
  Prop_ptr at_init = property("a");
  ASSERT_EQ(Sbmc_zigzag_incr(env, at_init, 0, true, false), 0);
  std::string text = output();
  EXPECT_EQ(text.rfind("-- terminating with bound 0.\n-- " + spec(at_init) +
                           "  is false\n   the execution has no loop\n"
                           "-- as demonstrated by the following execution sequence\n",
                       0),
            0U)
      << text;
  EXPECT_EQ(text.find("-- terminating", 1), std::string::npos) << text;
  EXPECT_EQ(Prop_get_status(at_init), Prop_False);
  EXPECT_EQ(TraceMgr_get_size(traces()), 1);

  Prop_ptr unbounded = property("G a");
  ASSERT_EQ(Sbmc_zigzag_incr(env, unbounded, -1, true, true), 0);
  EXPECT_EQ(output(), "-- terminating with bound -1000.\n");
  EXPECT_EQ(Prop_get_status(unbounded), Prop_Unchecked);

  // b is set only after a was.
  Prop_ptr holds = property("G (b -> O a)");
  ASSERT_EQ(Sbmc_zigzag_incr(env, holds, 2, true, false), 0);
  EXPECT_EQ(output(), no_counterexample_until(3) + "-- terminating with bound 2.\n");
  EXPECT_EQ(Prop_get_status(holds), Prop_Unchecked);
  const int before = sbmc_get_unique_id(env);
  ASSERT_EQ(Sbmc_zigzag_incr(env, holds, 10, true, true), 0);
  EXPECT_EQ(sbmc_get_unique_id(env), before + 1);  // fresh names for each run
  text = output();
  EXPECT_EQ(Prop_get_status(holds), Prop_True);
  const size_t at = text.find("-- terminating with bound ");
  ASSERT_NE(at, std::string::npos) << text;
  const int k = std::stoi(text.substr(at + 26));
  EXPECT_GT(k, 0);
  EXPECT_EQ(text, no_counterexample_until(k, true) + "-- terminating with bound " +
                      std::to_string(k) + ".\n-- " + spec(holds) + "  is true\n");
  EXPECT_EQ(SymbTable_get_layer(st(), SBMC_INC_LAYER_NAME), nullptr);

  // An interrupt leaves the run between two bounds; what the run created
  // goes with it, so that the next run can start afresh.
  Prop_ptr interrupted = property("G (b -> O a)");
  ErrorMgr_request_interrupt();
  EXPECT_FALSE(
      ErrorMgr_protect(errmgr(), [&] { Sbmc_zigzag_incr(env, interrupted, 10, true, true); }));
  EXPECT_EQ(SymbTable_get_layer(st(), SBMC_INC_LAYER_NAME), nullptr);
  EXPECT_EQ(Prop_get_status(interrupted), Prop_Unchecked);
  output();
  ASSERT_EQ(Sbmc_zigzag_incr(env, interrupted, 10, true, true), 0);
  EXPECT_EQ(Prop_get_status(interrupted), Prop_True);
  output();

  // Decided properties are left alone.
  ASSERT_EQ(Sbmc_zigzag_incr(env, holds, 10, true, true), 0);
  EXPECT_EQ(output(), "");
}

TEST_F(SbmcIncTest, AssumptionsAndTheConflictsOfAProof) {
  session(counter_model());
  Slist_ptr assumptions = Slist_create();
  node_ptr a = name("a"), not_b = NodeMgr_find_node(nodes(), NOT, name("b"), nullptr);
  Slist_push(assumptions, not_b);
  Slist_push(assumptions, a);  // the initial states have !a
  auto listed = [&](Slist_ptr list) {
    std::vector<std::string> names;
    SLIST_FOREACH(list, it) names.push_back(print(static_cast<node_ptr>(Siter_element(it))));
    std::sort(names.begin(), names.end());
    return names;
  };

  // Both bits are first set at bound 3, but not from a start with a.
  Prop_ptr never_both = property("G !(a & b)");
  Slist_ptr conflicts = nullptr;
  ASSERT_EQ(Sbmc_zigzag_incr_assume(env, never_both, 5, false, true, assumptions, &conflicts), 0);
  EXPECT_EQ(output(), "-- terminating with bound 0.\n-- " + spec(never_both) + "  is true\n");
  EXPECT_EQ(Prop_get_status(never_both), Prop_True);
  ASSERT_NE(conflicts, nullptr);
  EXPECT_EQ(listed(conflicts), std::vector<std::string>{"a"});
  Slist_destroy(conflicts);

  // Assumptions that hold initially: the counterexample comes, the
  // conflicts stay untouched.
  Slist_ptr start = Slist_create();
  Slist_push(start, NodeMgr_find_node(nodes(), NOT, a, nullptr));
  Slist_push(start, not_b);
  Prop_ptr refuted = property("G !(a & b)");
  conflicts = nullptr;
  ASSERT_EQ(Sbmc_zigzag_incr_assume(env, refuted, 5, false, true, start, &conflicts), 0);
  EXPECT_EQ(Prop_get_status(refuted), Prop_False);
  EXPECT_EQ(conflicts, nullptr);
  std::string text = output();
  EXPECT_NE(text.find("-- terminating with bound 3.\n-- " + spec(refuted) + "  is false\n"),
            std::string::npos)
      << text;
  int loop;
  Path path = replay(refuted, 3, &loop);
  EXPECT_TRUE(is_model_path(path));

  // A proof that needs the simple paths names every assumption, never the
  // activation variable.
  Prop_ptr holds = property("G (b -> O a)");
  ASSERT_EQ(Sbmc_zigzag_incr_assume(env, holds, 10, false, true, start, &conflicts), 0);
  EXPECT_EQ(Prop_get_status(holds), Prop_True);
  ASSERT_NE(conflicts, nullptr);
  EXPECT_EQ(listed(conflicts), (std::vector<std::string>{"!a", "!b"}));
  Slist_destroy(conflicts);
  Slist_destroy(start);
  Slist_destroy(assumptions);
}

// At verbose level 7 every step of the construction is logged; the
// verdict does not change.
TEST_F(SbmcIncTest, VerboseRunLogsItsSteps) {
  session(counter_model());
  FILE* log = tmpfile();
  Logger_ptr old = static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER));
  KorvuEnv_set_value(env, ENV_LOGGER, Logger_create(log));
  set_verbose_level(opts, 7);
  const LtlP f = l1(Ltl::G, l1(Ltl::F, l2(Ltl::S, lv("a"), l1(Ltl::Y, lv("b")))));
  Prop_ptr p = refuted_by(f);
  ASSERT_EQ(Sbmc_zigzag_incr(env, p, 2, true, true), 0);
  set_verbose_level(opts, 0);
  EXPECT_EQ(Prop_get_status(p) == Prop_False, first_witness(f, 2) >= 0);
  std::string text = read_all(log) + errors();
  Logger_destroy(static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER)));
  KorvuEnv_set_value(env, ENV_LOGGER, old);
  for (const char* line : {"The l variable is: ",
                           "\nGenerating problem with bound 2, all possible loopbacks...\n",
                           "Forced initial condition: ",
                           "Forced T(1,2): ",
                           "Created (l_0 <=> false): ",
                           "Created (l_2 => (s_1 = s_E)): ",
                           "Created (LastState_1 <=> false): ",
                           "Created (l_2 => LoopExists): ",
                           "Forced [[f]]_0^0 to true: ",
                           "Adding k-dependent stuff\n",
                           "Created (LastState_2 <=> true): ",
                           "Deleting k-dependent stuff\n",
                           "Computing the past depth information and allocating variables for ",
                           " The past depth of ",
                           "]]^1 = ",
                           "<<F ",
                           "<<G ",
                           "Initializing state vector at time L\n",
                           "Initializing state vector at time E\n",
                           "Initializing state vector at time 3\n",
                           "Creating the base constraints\n",
                           "Constructed InLoop_0 := FALSE",
                           "Created the constraint (InLoop_1 => !l_2): ",
                           "Constructed InLoop_2 := InLoop_1 | l_2: ",
                           "Unrolling k-invariant future stuff at time 2\n",
                           "Unrolling k-invariant past stuff at time 2\n",
                           " Translating formula ",
                           "Created SimplePath_{0,2}: ",
                           "  Adding constraint at depth 1: ",
                           "Forced (l_3 <=> FALSE): ",
                           "Forced (s_E = s_2): ",
                           "Forced (LoopExists <=> InLoop_2): ",
                           "Creating the formula specific k-dependent constraints for k=2\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// Random formulas mixing past and future operators, with a fixed seed.
TEST_F(SbmcIncTest, RandomFormulasAgreeWithEnumeration) {
  session(free_model());
  unsigned seed = 12345;
  auto next = [&](unsigned n) {
    seed = seed * 1103515245U + 12345U;
    return (seed >> 16) % n;
  };
  const char* vars[] = {"p", "q", "r"};
  std::function<LtlP(int)> random_formula = [&](int depth) -> LtlP {
    if (depth == 0 || next(4) == 0) {
      return next(2) ? lv(vars[next(3)]) : ln(vars[next(3)]);
    }
    static const Ltl::Op unary[] = {Ltl::X, Ltl::G, Ltl::F, Ltl::Y, Ltl::Z, Ltl::H, Ltl::O};
    static const Ltl::Op binary[] = {Ltl::And, Ltl::Or, Ltl::U, Ltl::V, Ltl::S, Ltl::T};
    if (next(2)) return l1(unary[next(7)], random_formula(depth - 1));
    return l2(binary[next(6)], random_formula(depth - 1), random_formula(depth - 1));
  };
  for (int n = 0; n < 60; ++n) {
    const LtlP f = random_formula(4);
    const std::string where = print(to_node(f));
    Prop_ptr p = refuted_by(f);
    ASSERT_EQ(Sbmc_zigzag_incr(env, p, 3, true, false), 0);
    output();
    const int expected = first_witness(f, 3);
    ASSERT_EQ(Prop_get_status(p), expected < 0 ? Prop_Unchecked : Prop_False) << where;
    if (expected < 0) continue;
    int loop;
    Path path = replay(p, expected, &loop);
    EXPECT_TRUE(path_satisfies(f, path, loop)) << where;
  }
}

TEST_F(SbmcIncTest, VolatileClausesLeaveWithTheirGroup) {
  build(counter_model());
  sbmc_MetaSolver* ms = sbmc_MS_create(enc);
  ASSERT_NE(ms, nullptr);
  const int cnf = get_rbc2cnf_algorithm(opts);
  be_ptr a0 = at("a", 0);
  sbmc_MS_force_true(ms, a0, cnf);
  sbmc_MS_goto_volatile_group(ms);
  sbmc_MS_force_true(ms, Be_Not(be, a0), cnf);
  EXPECT_EQ(sbmc_MS_solve(ms), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
  sbmc_MS_goto_permanent_group(ms);
  EXPECT_EQ(sbmc_MS_solve(ms), SAT_SOLVER_SATISFIABLE_PROBLEM);
  // A second volatile group replaces the first one with its clauses.
  sbmc_MS_goto_volatile_group(ms);
  sbmc_MS_force_true(ms, Be_Not(be, a0), cnf);
  sbmc_MS_goto_volatile_group(ms);
  EXPECT_EQ(sbmc_MS_solve(ms), SAT_SOLVER_SATISFIABLE_PROBLEM);
  sbmc_MS_goto_permanent_group(ms);
  // Without an open volatile group the clauses stay.
  sbmc_MS_switch_to_volatile_group(ms);
  sbmc_MS_force_true(ms, Be_Not(be, a0), cnf);
  sbmc_MS_goto_permanent_group(ms);
  EXPECT_EQ(sbmc_MS_solve(ms), SAT_SOLVER_UNSATISFIABLE_PROBLEM);
  sbmc_MS_destroy(ms);
}

TEST_F(SbmcIncTest, CounterexamplesDecodeScalarsAtTheirPositionsAndMarkTheLoop) {
  encode("MODULE main\nVAR c : 0..3; b : boolean; l : boolean;\n");
  quiet();
  node_ptr c = name("c");
  // The bit pattern of a value of c, found through the decoder of the
  // Boolean encoding.
  BitValues_ptr decoder = BitValues_create(bool_enc, c);
  const unsigned width = BitValues_get_size(decoder);
  auto pattern = [&](int value) {
    for (unsigned code = 0; code < (1U << width); ++code) {
      for (unsigned i = 0; i < width; ++i) {
        BitValues_set(decoder, i, (code >> i) & 1U ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
      }
      if (print(BoolEnc_get_value_from_var_bits(bool_enc, decoder)) == std::to_string(value)) {
        return code;
      }
    }
    ADD_FAILURE() << "no pattern for " << value;
    return 0U;
  };
  sbmc_MetaSolver* ms = sbmc_MS_create(enc);
  lsList facts = lsCreate();
  auto fact = [&](be_ptr f) { lsNewEnd(facts, f, nullptr); };
  // Positions 0..4 at time indexes 2..6; position 4 repeats position 1, the
  // loop selector chooses position 2; time index 7 lies beyond the bound.
  const int values[] = {0, 1, 2, 3, 1};
  NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, c);
  for (int j = 0; j < 5; ++j) {
    const unsigned code = pattern(values[j]);
    NODE_LIST_FOREACH(bits, it) {
      node_ptr bit = NodeList_get_elem_at(bits, it);
      be_ptr lit = BeEnc_name_to_timed(enc, bit, j + 2);
      fact((code >> BoolEnc_get_index_from_bit(bool_enc, bit)) & 1U ? lit : Be_Not(be, lit));
    }
    fact(Be_Not(be, BeEnc_name_to_timed(enc, name("b"), j + 2)));
    be_ptr l = BeEnc_name_to_timed(enc, name("l"), j + 2);
    fact(j == 2 ? l : Be_Not(be, l));
  }
  fact(BeEnc_name_to_timed(enc, name("b"), 7));
  NodeList_destroy(bits);
  BitValues_destroy(decoder);
  sbmc_MS_force_constraint_list(ms, facts, get_rbc2cnf_algorithm(opts));
  lsDestroy(facts, nullptr);
  ASSERT_EQ(sbmc_MS_solve(ms), SAT_SOLVER_SATISFIABLE_PROBLEM);

  NodeList_ptr symbols = NodeList_create();
  NodeList_append(symbols, c);
  NodeList_append(symbols, name("b"));
  const long printed = mark();
  Trace_ptr trace =
      Sbmc_Utils_generate_cntexample(enc, ms, name("l"), 4, "BMC Counterexample", symbols);
  EXPECT_EQ(output_since(printed),
            "   the loop starts at state 2 (that is redundantly printed also as state 5)\n");
  std::string shown;
  for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
       step = TraceIter_get_next(step)) {
    shown += print(Trace_step_get_value(trace, step, c)) + "/" +
             print(Trace_step_get_value(trace, step, name("b"))) + " ";
  }
  EXPECT_EQ(shown, "0/FALSE 1/FALSE 2/FALSE 3/FALSE 1/FALSE ");
  EXPECT_TRUE(Trace_step_is_loopback(trace, Trace_ith_iter(trace, 2)));
  EXPECT_FALSE(Trace_step_is_loopback(trace, Trace_ith_iter(trace, 3)));
  Trace_destroy(trace);
  NodeList_destroy(symbols);
  sbmc_MS_destroy(ms);
}

TEST_F(SbmcIncTest, BuildersRejectFormulasOutsideNegationNormalForm) {
  build(counter_model());
  auto mk = [&](int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nodes(), kind, l, r);
  };
  node_ptr a = name("a"), b = name("b");
  lsList pd0 = lsCreate(), pdx = lsCreate(), aux = lsCreate();
  SymbLayer_ptr layer = SymbTable_create_layer(st(), kLayer, SYMB_LAYER_POS_DEFAULT);
  hash_ptr map = nullptr;
  clear_errors();
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
    map = sbmc_init_LTL_info(env, layer, mk(F, mk(EQUAL, a, b)), pd0, pdx, aux, false, true);
  }));
  EXPECT_NE(errors().find("Something not yet implemented"), std::string::npos) << errors();

  sbmc_increment_unique_id(env);
  node_ptr iff = mk(F, mk(IFF, a, b));
  map = sbmc_init_LTL_info(env, layer, iff, pd0, pdx, aux, false, true);
  commit(kLayer);
  be_ptr no = Be_Falsity(be);
  // A kind the tableau does not know (a CTL operator) is refused by each
  // builder with its own text, as the SMT encoder's builders refuse it.
  node_ptr unknown = mk(F, mk(EX, a));
  const struct {
    const char* name;
    std::function<void(node_ptr)> build;
    const char* unknown_kind;
  } builders[] = {
      {"state vector",
       [&](node_ptr f) { sbmc_init_state_vector(enc, f, map, sbmc_L_state(), nullptr, no); },
       "Should not happen"},  // it asks for the record first, and none is made of such a kind
      {"base", [&](node_ptr f) { lsDestroy(sbmc_unroll_base(enc, f, map, no, true), nullptr); },
       "Something not yet implemented"},
      {"formula dependent",
       [&](node_ptr f) { lsDestroy(sbmc_formula_dependent(enc, f, 0, map), nullptr); },
       "Something not implemented"},
      {"future invariant",
       [&](node_ptr f) {
         lsDestroy(sbmc_unroll_invariant_f(enc, f, 0, map, no, no, no, no, true), nullptr);
       },
       "Something not yet implemented"},
      {"past invariant",
       [&](node_ptr f) {
         lsDestroy(sbmc_unroll_invariant_p(enc, f, 0, map, no, no, true), nullptr);
       },
       "Something not yet implemented"},
  };
  for (const auto& builder : builders) {
    SCOPED_TRACE(builder.name);
    clear_errors();
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { builder.build(iff); }));
    EXPECT_NE(errors().find("Formula not in NNF"), std::string::npos) << errors();
    clear_errors();
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { builder.build(unknown); }));
    EXPECT_NE(errors().find(builder.unknown_kind), std::string::npos) << errors();
  }
  sbmc_node_info_assoc_free(&map);
  for (lsList l : {pd0, pdx, aux}) lsDestroy(l, nullptr);
  remove(kLayer);
  SymbTable_remove_layer(st(), layer);
}

class SbmcIncSessionTest : public BmcSetupTestEnv {};

// In a session the counterexample is printed with the default plugin and
// registered with the trace manager.
TEST_F(SbmcIncSessionTest, CounterexamplesArePrintedAndRegistered) {
  build(
      "MODULE main\nVAR c : 0..3; l : boolean;\nASSIGN init(c) := 0; next(c) := (c + 1) mod 4;\n");
  BeEnc_ptr enc = be_enc();
  Be_Manager_ptr be = BeEnc_get_be_manager(enc);
  sbmc_MetaSolver* ms = sbmc_MS_create(enc);
  ASSERT_NE(ms, nullptr);
  node_ptr l = name("l");
  sbmc_MS_force_true(ms, Be_Not(be, BeEnc_name_to_timed(enc, l, sbmc_real_k(0))),
                     get_rbc2cnf_algorithm(opts));
  ASSERT_EQ(sbmc_MS_solve(ms), SAT_SOLVER_SATISFIABLE_PROBLEM);
  output();
  NodeList_ptr symbols = NodeList_create();
  NodeList_append(symbols, name("c"));
  Trace_ptr trace = Sbmc_Utils_generate_and_print_cntexample(enc, traces(), ms, l, 0,
                                                             "BMC Counterexample", symbols);
  const std::string text = output();
  EXPECT_EQ(text.rfind("   the execution has no loop\n"
                       "-- as demonstrated by the following execution sequence\n",
                       0),
            0U)
      << text;
  EXPECT_NE(text.find("BMC Counterexample"), std::string::npos) << text;
  EXPECT_EQ(TraceMgr_get_size(traces()), 1);
  EXPECT_EQ(TraceMgr_get_trace_at_index(traces(), 0), trace);
  EXPECT_EQ(Trace_get_length(trace), 0U);
  NodeList_destroy(symbols);
  sbmc_MS_destroy(ms);
}
