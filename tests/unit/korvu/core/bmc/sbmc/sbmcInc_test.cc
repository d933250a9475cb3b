// The incremental SBMC tableau, built bound by bound on one solver through
// the SAT manager, against the enumeration of bounded paths and against the
// non-incremental SBMC encoding; counterexamples are read back as traces
// and re-executed on the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "korvu/core/bmc/bmcModel.h"
#include "korvu/core/bmc/sbmc/sbmcGen.h"
#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/bmc/sbmc/sbmcTableau.h"
#include "korvu/core/bmc/sbmc/sbmcTableauInc.h"
#include "korvu/core/bmc/sbmc/sbmcUtils.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"

namespace {

constexpr const char* kLayer = "LTL translation vars";

struct Case {
  const char* name;
  TestModel (*model)();
  const char* a;
  const char* b;
  bool exact;  // the non-incremental encoding is exact on loops (no inputs)
};

const Case kCases[] = {
    {"counter", counter_model, "a", "b", true},
    {"free", free_model, "p", "r", true},
    {"free_q", free_model, "q", "p", true},
    {"input", input_model, "x", "i", false},
};

// The negation of an NNF formula, in NNF.
LtlP negated(const LtlP& f) {
  switch (f->op) {
    case Ltl::True:
      return std::make_shared<Ltl>(Ltl{Ltl::False, "", {}, {}});
    case Ltl::False:
      return std::make_shared<Ltl>(Ltl{Ltl::True, "", {}, {}});
    case Ltl::Var:
      return ln(f->var);
    case Ltl::NotVar:
      return lv(f->var);
    case Ltl::And:
      return l2(Ltl::Or, negated(f->l), negated(f->r));
    case Ltl::Or:
      return l2(Ltl::And, negated(f->l), negated(f->r));
    case Ltl::Iff:
      return l2(Ltl::Or, l2(Ltl::And, f->l, negated(f->r)), l2(Ltl::And, negated(f->l), f->r));
    case Ltl::X:
      return l1(Ltl::X, negated(f->l));
    case Ltl::G:
      return l1(Ltl::F, negated(f->l));
    case Ltl::F:
      return l1(Ltl::G, negated(f->l));
    case Ltl::U:
      return l2(Ltl::V, negated(f->l), negated(f->r));
    case Ltl::V:
      return l2(Ltl::U, negated(f->l), negated(f->r));
    case Ltl::Y:
      return l1(Ltl::Z, negated(f->l));
    case Ltl::Z:
      return l1(Ltl::Y, negated(f->l));
    case Ltl::H:
      return l1(Ltl::O, negated(f->l));
    case Ltl::O:
      return l1(Ltl::H, negated(f->l));
    case Ltl::S:
      return l2(Ltl::T, negated(f->l), negated(f->r));
    case Ltl::T:
      return l2(Ltl::S, negated(f->l), negated(f->r));
  }
  return f;
}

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

// What a bound-by-bound check of one formula holds: the layer of its
// variables, the record, the node-info map, the SAT manager and the
// in-loop expressions.
struct IncRun {
  BeEnc_ptr enc;
  Be_Manager_ptr be;
  BeFsm_ptr fsm;
  node_ptr f;
  int cnf;
  state_vars_struct_ptr svs;
  hash_ptr map;
  sbmc_MetaSolver* ms;
  array_t* in_loop;
  be_ptr loop_exists;
  int prev = -1000;

  // Constraints are gathered and given to the solver in one conversion.
  lsList pending = lsCreate();
  void force(be_ptr c) { lsNewEnd(pending, c, nullptr); }
  void force(lsList list) {
    lsGen gen = lsStart(list);
    for (lsGeneric c; lsNext(gen, &c, nullptr) == LS_OK;) force(static_cast<be_ptr>(c));
    lsFinish(gen);
    lsDestroy(list, nullptr);
  }
  void flush() {
    sbmc_MS_force_constraint_list(ms, pending, cnf);
    lsDestroy(pending, nullptr);
    pending = lsCreate();
  }
  be_ptr at(node_ptr var, int t) { return BeEnc_name_to_timed(enc, var, t); }
  bool sat(SatSolverResult r) {
    EXPECT_TRUE(r == SAT_SOLVER_SATISFIABLE_PROBLEM || r == SAT_SOLVER_UNSATISFIABLE_PROBLEM);
    return r == SAT_SOLVER_SATISFIABLE_PROBLEM;
  }

  // The permanent constraints of bound k; with simple paths, true when
  // they alone are unsatisfiable (no counterexample of any length).
  bool extend(int k, bool simple_paths) {
    for (int j = std::max(prev + 2, 0); j <= k + 1; ++j) {
      sbmc_init_state_vector(enc, f, map, sbmc_real_k(j), svs->LastState_var, loop_exists);
    }
    for (int j = std::max(prev, 0); j < k; ++j) {
      force(Bmc_Model_GetUnrolling(fsm, sbmc_real_k(j), sbmc_real_k(j + 1)));
    }
    for (int m = std::max(prev + 1, 0); m <= k; ++m) {
      be_ptr l_m = at(svs->l_var, sbmc_real_k(m));
      if (m == 0) {
        force(Be_Iff(be, l_m, Be_Falsity(be)));
      } else {
        force(Be_Implies(be, l_m,
                         sbmc_equal_vectors_formula(enc, svs->simple_path_system_vars,
                                                    sbmc_real_k(m - 1), sbmc_E_state())));
      }
    }
    for (int j = std::max(prev, 0); j < k; ++j) {
      force(Be_Iff(be, at(svs->LastState_var, sbmc_real_k(j)), Be_Falsity(be)));
    }
    for (int m = std::max(prev + 1, 0); m <= k; ++m) {
      be_ptr c = sbmc_build_InLoop_i(enc, svs, in_loop, m);
      if (c != nullptr) force(c);
    }
    for (int m = std::max(prev + 1, 0); m <= k; ++m) {
      force(Be_Implies(be, at(svs->l_var, sbmc_real_k(m)), loop_exists));
    }
    force(sbmc_unroll_invariant(enc, f, prev, k, svs, in_loop, map, loop_exists, true));
    if (prev < 0) force(sbmc_tableau_x(enc, map, f, sbmc_real_k(0), 0));
    bool proved = false;
    flush();
    if (simple_paths) {
      for (int l = std::max(prev + 1, 0); l <= k; ++l) {
        force(sbmc_SimplePaths(enc, svs, in_loop, l));
      }
      flush();
      proved = !sat(sbmc_MS_solve(ms));
    }
    prev = k;
    return proved;
  }

  // Whether a counterexample of length k exists; the caller reads the
  // model, then drops the volatile group.
  bool solve_bound(int k) {
    sbmc_MS_goto_volatile_group(ms);
    force(Be_Iff(be, at(svs->LastState_var, sbmc_real_k(k)), Be_Truth(be)));
    force(sbmc_dependent(enc, f, k, svs, in_loop, loop_exists, map));
    flush();
    return sat(sbmc_MS_solve(ms));
  }
};

class SbmcIncTest : public BmcTestEnv {
 protected:
  // The set-up of a run for the NNF formula f: the layer with the loop,
  // loop-existence and last-state variables and the translation variables.
  IncRun start(node_ptr f, bool virtual_unrolling) {
    IncRun r{
        enc,     be,      fsm,     f,      get_rbc2cnf_algorithm(opts), sbmc_state_vars_create(env),
        nullptr, nullptr, nullptr, nullptr};
    lsList unique = Bmc_Utils_get_vars_list_for_uniqueness_fsm(enc, sexp);
    lsGen gen = lsStart(unique);
    for (lsGeneric v; lsNext(gen, &v, nullptr) == LS_OK;) {
      lsNewEnd(r.svs->trans_state_vars, BeEnc_var_to_name(enc, static_cast<be_ptr>(v)), nullptr);
    }
    lsFinish(gen);
    lsDestroy(unique, nullptr);
    SymbLayer_ptr layer = SymbTable_create_layer(st(), kLayer, SYMB_LAYER_POS_DEFAULT);
    r.svs->l_var = sbmc_add_new_state_variable(env, layer, "#LTL_l");
    r.svs->LoopExists_var = sbmc_add_new_state_variable(env, layer, "#LTL_LoopExists");
    r.svs->LastState_var = sbmc_add_new_state_variable(env, layer, "#LTL_LastState");
    r.map =
        sbmc_init_LTL_info(env, layer, f, r.svs->translation_vars_pd0, r.svs->translation_vars_pdx,
                           r.svs->translation_vars_aux, false, virtual_unrolling);
    commit(kLayer);
    sbmc_find_relevant_vars(r.svs, fsm, f);
    r.loop_exists = r.at(r.svs->LoopExists_var, sbmc_L_state());
    r.in_loop = array_alloc(be_ptr, 0);
    sbmc_init_state_vector(enc, f, r.map, sbmc_L_state(), r.svs->LastState_var, r.loop_exists);
    sbmc_init_state_vector(enc, f, r.map, sbmc_E_state(), r.svs->LastState_var, r.loop_exists);
    r.ms = sbmc_MS_create(enc);
    r.force(Bmc_Model_GetInitI(fsm, sbmc_real_k(0)));
    r.force(sbmc_unroll_base(enc, f, r.map, r.loop_exists, true));
    r.flush();
    return r;
  }

  void finish(IncRun& r) {
    sbmc_node_info_assoc_free(&r.map);
    remove(kLayer);
    SymbTable_remove_layer(st(), SymbTable_get_layer(st(), kLayer));
    array_free(r.in_loop);
    sbmc_MS_destroy(r.ms);
    sbmc_state_vars_destroy(r.svs);
    lsDestroy(r.pending, nullptr);
  }

  // The counterexample of the last satisfiable solve, as a trace read back
  // into a path with its loop (no-loopback code when none).
  Path replay(IncRun& r, int k, int* loop) {
    const long printed = mark();
    Trace_ptr trace = Sbmc_Utils_generate_cntexample(
        enc, r.ms, r.svs->l_var, k, "BMC Counterexample", SexpFsm_get_symbols_list(sexp));
    EXPECT_EQ(Trace_get_length(trace), static_cast<unsigned>(k));
    auto value = [&](TraceIter step, const std::string& v) {
      node_ptr val = Trace_step_get_value(trace, step, name(v.c_str()));
      return val != nullptr && node_get_type(val) == TRUE;
    };
    Path p;
    *loop = Bmc_Utils_GetNoLoopback();
    int j = 0;
    for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
         step = TraceIter_get_next(step), ++j) {
      std::vector<bool> s, in;
      for (auto& v : model.state_vars) s.push_back(value(step, v));
      for (auto& v : model.input_vars) in.push_back(value(step, v));
      // The inputs shown in a state are those that led into it.
      if (j > 0) p.inputs.push_back(in);
      p.states.push_back(s);
      if (Trace_step_is_loopback(trace, step)) *loop = j;
    }
    Trace_destroy(trace);
    const std::string said = output_since(printed);
    if (Bmc_Utils_IsNoLoopback(*loop)) {
      EXPECT_EQ(said, "   the execution has no loop\n");
    } else {
      // States are counted from 1; the state after the last is the loop's.
      EXPECT_EQ(said, "   the loop starts at state " + std::to_string(*loop + 1) +
                          " (that is redundantly printed also as state " + std::to_string(k + 1) +
                          ")\n");
    }
    return p;
  }

  bool brute_force_any(const LtlP& f, int k) {
    for (int l = -1; l < k; ++l) {
      if (brute_force(f, k, l < 0 ? Bmc_Utils_GetNoLoopback() : l)) return true;
    }
    return false;
  }

  void check(const Case& c, bool virtual_unrolling, int max_k) {
    build(c.model());
    quiet();
    // Fairness reaches SBMC through the formula, never through the tableau.
    model.justice.clear();
    sbmc_add_loop_variable(nullptr, fsm);
    for (const LtlP& table_f : formulas(c.a, c.b)) {
      const LtlP f = without_iff(table_f);
      node_ptr wff = to_node(f);
      node_ptr nnf = Wff2Nnf(env, wff);
      const bool exact = virtual_unrolling || past_depth(f) == 0;
      IncRun r = start(nnf, virtual_unrolling);
      for (int k = 0; k <= max_k; ++k) {
        r.extend(k, false);
        const bool got = r.solve_bound(k);
        const bool expected = brute_force_any(f, k);
        const std::string where =
            std::string(c.name) + " " + print(wff) + " k=" + std::to_string(k);
        if (exact) {
          ASSERT_EQ(got, expected) << where;
        } else if (got) {
          ASSERT_TRUE(expected) << where;
        }
        if (got) {
          int loop;
          Path path = replay(r, k, &loop);
          EXPECT_TRUE(is_model_path(path)) << where;
          EXPECT_TRUE(path_satisfies(f, path, loop)) << where << " loop=" << loop;
        }
        sbmc_MS_goto_permanent_group(r.ms);
        if (c.exact && virtual_unrolling) {
          const bool other =
              solve(Bmc_Gen_SBMCProblem(fsm, wff, k, Bmc_Utils_GetAllLoopbacks()), k);
          EXPECT_EQ(got, other) << where << " against the non-incremental encoding";
        }
      }
      finish(r);
    }
    sbmc_remove_loop_variable(nullptr, fsm);
    rebuild();
  }

  // With the simple-path constraints: a proof (the permanent part alone
  // unsatisfiable) means no witness of any length; the first witness
  // comes at the first bound the enumeration has one. Returns the proofs.
  int check_complete(const Case& c, int max_k) {
    build(c.model());
    quiet();
    model.justice.clear();
    int proofs = 0;
    for (const LtlP& table_f : ltl_table(c.a, c.b)) {
      const LtlP f = without_iff(table_f);
      IncRun r = start(Wff2Nnf(env, to_node(f)), true);
      const std::string where = std::string(c.name) + " " + print(to_node(f));
      for (int k = 0; k <= max_k; ++k) {
        if (r.extend(k, true)) {
          ++proofs;
          for (int j = 0; j <= max_k + 1; ++j) {
            EXPECT_FALSE(brute_force_any(f, j))
                << where << " proved at " << k << ", witness at " << j;
          }
          break;
        }
        const bool got = r.solve_bound(k);
        EXPECT_EQ(got, brute_force_any(f, k)) << where << " k=" << k;
        sbmc_MS_goto_permanent_group(r.ms);
        if (got) break;
      }
      finish(r);
    }
    rebuild();
    return proofs;
  }

  // The output stream of the environment goes to a scratch file, which
  // the environment closes when it is rebuilt.
  void quiet() {
    auto streams = static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER));
    sink = tmpfile();
    StreamMgr_set_output_stream(streams, sink);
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
};

TEST_F(SbmcIncTest, AgreesWithEnumerationAndTheNonIncrementalEncoding) {
  for (const Case& c : kCases) check(c, true, 4);
}

TEST_F(SbmcIncTest, WithoutVirtualUnrollingWitnessesAreSoundAndFutureFormulasExact) {
  for (const Case& c : kCases) check(c, false, 3);
}

}  // namespace

TEST_F(SbmcIncTest, SimplePathsProveOnlyWhatHasNoWitness) {
  int proofs = 0;
  for (const Case& c : kCases) proofs += check_complete(c, 4);
  EXPECT_GT(proofs, 10);
}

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

TEST_F(SbmcIncTest, InLoopIsBuiltOnceAndTheFirstTimesGiveNoConstraints) {
  build(counter_model());
  IncRun r = start(to_node(l1(Ltl::G, lv("a"))), true);
  array_t* in_loop = array_alloc(be_ptr, 0);
  EXPECT_EQ(sbmc_build_InLoop_i(enc, r.svs, in_loop, 0), nullptr);
  be_ptr first = array_fetch(be_ptr, in_loop, 0);
  EXPECT_EQ(first, Be_Falsity(be));
  EXPECT_EQ(sbmc_build_InLoop_i(enc, r.svs, in_loop, 0), nullptr);
  be_ptr c1 = sbmc_build_InLoop_i(enc, r.svs, in_loop, 1);
  be_ptr in_loop_1 = array_fetch(be_ptr, in_loop, 1);
  EXPECT_EQ(sbmc_build_InLoop_i(enc, r.svs, in_loop, 1), c1);
  EXPECT_EQ(array_fetch(be_ptr, in_loop, 1), in_loop_1);
  lsList paths = sbmc_SimplePaths(enc, r.svs, in_loop, 0);
  EXPECT_EQ(lsLength(paths), 0);
  lsDestroy(paths, nullptr);
  lsList none = sbmc_unroll_invariant(enc, r.f, 1, 1, r.svs, in_loop, r.map, r.loop_exists, true);
  EXPECT_EQ(lsLength(none), 0);
  lsDestroy(none, nullptr);
  array_free(in_loop);
  finish(r);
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

// At verbose level 7 every step of the construction is logged; the
// verdicts do not change.
TEST_F(SbmcIncTest, VerboseConstructionLogsItsSteps) {
  build(counter_model());
  quiet();
  FILE* log = tmpfile();
  Logger_ptr old = static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER));
  KorvuEnv_set_value(env, ENV_LOGGER, Logger_create(log));
  set_verbose_level(opts, 7);
  const LtlP f = l1(Ltl::G, l1(Ltl::F, l2(Ltl::S, lv("a"), l1(Ltl::Y, lv("b")))));
  IncRun r = start(to_node(f), true);
  for (int k = 0; k <= 2; ++k) {
    r.extend(k, true);
    EXPECT_EQ(r.solve_bound(k), brute_force_any(f, k)) << k;
    sbmc_MS_goto_permanent_group(r.ms);
  }
  finish(r);
  set_verbose_level(opts, 0);
  std::string text;
  fflush(log);
  rewind(log);
  for (int ch; (ch = fgetc(log)) != EOF;) text.push_back(static_cast<char>(ch));
  Logger_destroy(static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER)));
  KorvuEnv_set_value(env, ENV_LOGGER, old);
  for (const char* line : {"Computing the past depth information and allocating variables for ",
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
  const std::function<void()> builders[] = {
      [&] { sbmc_init_state_vector(enc, iff, map, sbmc_L_state(), nullptr, no); },
      [&] { lsDestroy(sbmc_unroll_base(enc, iff, map, no, true), nullptr); },
      [&] { lsDestroy(sbmc_formula_dependent(enc, iff, 0, map), nullptr); },
      [&] { lsDestroy(sbmc_unroll_invariant_f(enc, iff, 0, map, no, no, no, no, true), nullptr); },
      [&] { lsDestroy(sbmc_unroll_invariant_p(enc, iff, 0, map, no, no, true), nullptr); },
  };
  for (const auto& builder : builders) {
    clear_errors();
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), builder));
    EXPECT_NE(errors().find("Formula not in NNF"), std::string::npos) << errors();
  }
  sbmc_node_info_assoc_free(&map);
  for (lsList l : {pd0, pdx, aux}) lsDestroy(l, nullptr);
  remove(kLayer);
  SymbTable_remove_layer(st(), layer);
}

// Random formulas mixing past and future operators, with a fixed seed.
TEST_F(SbmcIncTest, RandomFormulasAgreeWithEnumeration) {
  build(free_model());
  quiet();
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
    IncRun r = start(to_node(f), true);
    for (int k = 0; k <= 3; ++k) {
      r.extend(k, false);
      const bool got = r.solve_bound(k);
      ASSERT_EQ(got, brute_force_any(f, k)) << where << " k=" << k;
      if (got) {
        int loop;
        Path path = replay(r, k, &loop);
        EXPECT_TRUE(path_satisfies(f, path, loop)) << where;
      }
      sbmc_MS_goto_permanent_group(r.ms);
    }
    finish(r);
  }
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
