// tesk_compute_fault_tree: which combinations of component failures make a
// system contract fail. Every refined contract of the architecture gives
// events defined over lower events: its guarantee fails (FAILURE_O) when the
// obligation "the subcontracts that did not fail hold and the contract does
// not" becomes satisfiable, and a subcontract's environment fails
// (FAILURE_I) when the other subcontracts and the contract's assumption no
// longer imply the subcontract's assumption. Each definition is the
// disjunction of the minimal sets of failures under which its obligation
// is satisfiable (more failures only weaken an obligation, so the sets are
// searched by size and supersets of a found set are skipped).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fenk/core/cfta/failuresUtil.h"
#include "fenk/core/fe/FeCc.h"
#include "fenk/core/fe/FeCheck.h"
#include "fenk/core/fe/FeUtils.h"
#include "fenk/core/sa/saCutSets.h"
#include "korvu/core/compile/compileHrc.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/utils/TeskEnvUtils.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/bmc/sbmc/sbmcBmc.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcBmcInc.h"
#include "tesk/core/teskRefinement.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskSat.h"
#include "tesk/core/dumpers/CheckRefinementDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "korvu/core/utils/Logger.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/shell/teskCmd.h"

namespace {

// The definition of an event as found, and whether a bounded engine found
// no witness for some set of failures left out of it: the sets it lists
// are then only those that break the contract within the bound.
struct Region {
  node_ptr formula;
  bool bounded;
};

// What a bounded region's progress line ends with, as a check limited by
// the bound ends its line.
constexpr const char* kBoundedMarker = "[BOUND OK]";

struct FaultTreeRun {
  KorvuEnv_ptr env;
  TeskSpec_ptr spec;
  int algorithm;
  TeskEventTable events;
  std::map<node_ptr, Region> cache;  // analysis key -> unprefixed region
  int total = 0;
  int done = 0;
  hash_ptr impl_map = nullptr;    // component type -> SMV implementation; null: none
  const char* library = nullptr;  // the fault-extension library of -x
  // The refinement lines and the verdicts of refinements that fail with no
  // failure at all go through a text writer.
  TeskOutputMgr_ptr manager = nullptr;
  CheckRefinementResult_ptr result = nullptr;
  CheckRefinementDumper_ptr dumper = nullptr;

  ~FaultTreeRun() {
    if (impl_map != nullptr) free_assoc(impl_map);
    if (dumper != nullptr) CheckRefinementDumper_destroy(dumper);
    if (result != nullptr) CheckRefinementResult_destroy(result);
    if (manager != nullptr) TeskOutputMgr_destroy(manager);
  }

  node_ptr mk(int kind, node_ptr a, node_ptr b = nullptr) const {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, a, b);
  }
  ExprMgr_ptr exprs() const { return wff_env_expr_mgr(env); }
  void print(const char* fmt, const std::string& a = "", const std::string& b = "") const {
    StreamMgr_print_output(node_env_streams(env), fmt, a.c_str(), b.c_str());
  }
  std::string p(node_ptr n) const { return my_sprint_node(env, n); }
  node_ptr fault(node_ptr id, const char* suffix) const {
    return TeskFailuresUtil_variable_add_fault(env, id, suffix);
  }
  bool verbose(int level) const { return opt_verbose_level_gt(node_env_options(env), level); }
  void print_formula(const char* fmt, node_ptr formula) const {
    StreamMgr_nprint_output(node_env_streams(env), node_env_wff_printer(env), fmt, formula);
  }
  // On the contract tool's logger, after "caller: " when a caller is named.
  void log_formula(int level, const char* caller, const char* fmt, node_ptr formula) const {
    OptsHandler_ptr opts = node_env_options(env);
    if (caller != nullptr)
      Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), opts, level, "%s: ", caller);
    Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), opts, level, fmt, formula);
  }
  // not (G FAILURE_I) -> a: the assumption, unless the environment fails.
  node_ptr assumption_add_faults(node_ptr a, node_ptr id) const {
    return ExprMgr_implies(exprs(), ExprMgr_not(exprs(), mk(G, fault(id, "FAILURE_I"))), a);
  }
  // not (G FAILURE_O) -> g: the guarantee, unless the component fails.
  node_ptr guarantee_add_faults(node_ptr g, node_ptr id) const {
    return ExprMgr_implies(exprs(), ExprMgr_not(exprs(), mk(G, fault(id, "FAILURE_O"))), g);
  }
};

// A set of failures is a 64-bit set: an obligation with more failures ends
// the command, before any set of them is formed. A plain error: no input
// line is at fault.
void refuse_too_many_failures(KorvuEnv_ptr env, size_t n) {
  if (n > 63) {
    Tesk_warning_or_error_message(env, 0, "Error: %d failures in one obligation\n",
                                  static_cast<int>(n));
  }
}

// The minimal sets of n failures (bit sets) under which fails holds, by
// size; more failures only add to a failing set, so supersets of a found
// set are not asked about. At most 20 failures are combined; more end the
// command with a plain error.
std::vector<uint64_t> minimal_failing_sets(KorvuEnv_ptr env, size_t n,
                                           const std::function<bool(uint64_t)>& fails) {
  refuse_too_many_failures(env, n);
  std::vector<uint64_t> found;
  auto failing = [&](uint64_t set) {
    for (uint64_t f : found) {
      if ((f & set) == f) return false;  // not minimal
    }
    if (!fails(set)) return false;
    found.push_back(set);
    return true;
  };
  if (failing(0)) return found;
  // A failure that is a failing set alone is in no other minimal set: only
  // the others are combined, by size.
  std::vector<size_t> rest;
  for (size_t i = 0; i < n; ++i) {
    if (!failing(uint64_t{1} << i)) rest.push_back(i);
  }
  const size_t m = rest.size();
  if (m > 20) {
    Tesk_warning_or_error_message(env, 0,
                                  "Error: %d failures to combine in one obligation (at most 20)\n",
                                  static_cast<int>(m));
  }
  for (size_t size = 2; size <= m; ++size) {
    const uint64_t end = uint64_t{1} << m;
    for (uint64_t c = (uint64_t{1} << size) - 1; c < end;) {
      uint64_t set = 0;
      for (size_t k = 0; k < m; ++k) {
        if ((c >> k) & 1u) set |= uint64_t{1} << rest[k];
      }
      failing(set);
      const uint64_t low = c & (~c + 1);  // the next combination of the same size
      const uint64_t up = c + low;
      c = up + (((up ^ c) / low) >> 2);
    }
  }
  return found;
}

// The minimal sets of failure literals (indices into vars) under which the
// obligation made by build is satisfiable, as a region: FALSE for none,
// TRUE when it holds with the empty set. Each literal may only weaken the
// obligation.
template <typename Build>
Region region(FaultTreeRun& run, TeskComponent_ptr component, const std::vector<node_ptr>& vars,
              Build&& build) {
  ExprMgr_ptr exprs = run.exprs();
  run.print("[");
  std::vector<uint64_t> found;
  bool bounded = false;
  try {
    found = minimal_failing_sets(run.env, vars.size(), [&](uint64_t set) {
      node_ptr po = build(set);
      if (ExprMgr_is_false(exprs, po)) return false;
      if (ExprMgr_is_true(exprs, po)) {
        run.print("+");
        return true;
      }
      const TeskSatResult answer = TeskSat_check_satisfiability(
          run.spec, component, po, run.algorithm, TESK_SAT_REFINEMENT_PROBLEM);
      bounded = bounded || answer == TESK_SAT_UNSAT_UP_TO_BOUND;
      if (answer == TESK_SAT_SAT) run.print("+");
      return answer == TESK_SAT_SAT;
    });
  } catch (...) {
    // The error follows on its own line, and the prompt after it.
    run.print("]\n");
    throw;
  }
  run.print(bounded ? "] %s\n" : "]\n", kBoundedMarker);
  node_ptr res = ExprMgr_false(exprs);
  for (uint64_t set : found) {
    node_ptr cube = ExprMgr_true(exprs);
    for (size_t i = 0; i < vars.size(); ++i) {
      if ((set >> i) & 1u) cube = ExprMgr_and(exprs, cube, vars[i]);
    }
    res = ExprMgr_or(exprs, res, cube);
  }
  return {res, bounded};
}

// The set of all of n failures.
uint64_t every_failure(KorvuEnv_ptr env, size_t n) {
  refuse_too_many_failures(env, n);
  return (uint64_t{1} << n) - 1;
}

struct Sub {
  TeskContract_ptr contextual;  // id g.h, prefixed assumption and A -> G
  node_ptr guarantee;           // the prefixed guarantee itself
};

// At verbose level 1 and above, an obligation as one formula over the
// failure variables, before and after the component's connections are
// substituted (logged in between at level 2 and above).
void show_obligation(FaultTreeRun& run, TeskComponent_ptr component, node_ptr po,
                     const char* substituted) {
  if (!run.verbose(0)) return;
  if (TeskComponent_is_async(component)) po = TeskAsync_apply_stuttering(run.spec, component, po);
  node_ptr constraint = TeskComponent_get_constraint(component);
  if (constraint != nullptr) po = ExprMgr_and(run.exprs(), po, constraint);
  run.print_formula("\nProof obligation:\n%N\n", po);
  po = TeskComponent_apply_connection(component, po);
  run.log_formula(2, nullptr, substituted, po);
  run.print_formula("\nProof obligation: %N\n", po);
}

// The definition of an event, computed once per key.
node_ptr analysed(FaultTreeRun& run, node_ptr key, const std::function<Region()>& compute) {
  auto it = run.cache.find(key);
  if (it != run.cache.end()) {
    run.print(it->second.bounded ? "[] %s\n" : "[]\n", kBoundedMarker);
    return it->second.formula;
  }
  return (run.cache[key] = compute()).formula;
}

// The instance path of the parent: system.p for system.p.a, and system for
// system.p[1], an element of an array of instances.
node_ptr parent_part(FaultTreeRun& run, node_ptr q) {
  return TeskNode_pop_context(run.env, q);
}

// Instances of one type under one parent share an analysis. An environment
// obligation also depends on the contract refined: with that contract's
// identifier as context, a subcontract that refines two contracts of the
// component is asked about each refinement, not given the first one's
// region for both.
node_ptr key_of(FaultTreeRun& run, node_ptr q, TeskComponent_ptr component, node_ptr variable,
                node_ptr refined = nullptr) {
  node_ptr type = TeskFailuresUtil_expr_add_prefix(run.env, TeskComponent_get_name(component),
                                                   parent_part(run, q), false);
  if (refined != nullptr) type = TeskFailuresUtil_expr_add_prefix(run.env, refined, type, false);
  return TeskFailuresUtil_expr_add_prefix(run.env, variable, type, false);
}

using Cube = std::vector<node_ptr>;  // literals, in the order first met

void operands(node_ptr f, int kind, std::vector<node_ptr>* out) {
  if (node_get_type(f) == kind) {
    operands(car(f), kind, out);
    operands(cdr(f), kind, out);
  } else {
    out->push_back(f);
  }
}

// The cubes of a region: a disjunction of conjunctions of failure literals.
std::vector<Cube> cubes_of(FaultTreeRun& run, node_ptr region) {
  std::vector<Cube> cubes;
  if (ExprMgr_is_false(run.exprs(), region)) return cubes;
  std::vector<node_ptr> disjuncts;
  operands(region, OR, &disjuncts);
  for (node_ptr d : disjuncts) {
    std::vector<node_ptr> literals;
    operands(d, AND, &literals);
    Cube cube;
    for (node_ptr l : literals) {
      if (!ExprMgr_is_true(run.exprs(), l)) cube.push_back(l);
    }
    cubes.push_back(cube);
  }
  return cubes;
}

bool contains(const Cube& cube, node_ptr literal) {
  return std::find(cube.begin(), cube.end(), literal) != cube.end();
}

// Both regions, again as minimal cubes: the FT+ tree reads a definition as
// a disjunction of cubes.
node_ptr conjoin_regions(FaultTreeRun& run, node_ptr f, node_ptr g) {
  ExprMgr_ptr exprs = run.exprs();
  std::vector<Cube> products;
  for (const Cube& a : cubes_of(run, f)) {
    for (const Cube& b : cubes_of(run, g)) {
      Cube c = a;
      bool contradictory = false;
      for (node_ptr l : b) {
        if (contains(c, l)) continue;
        const bool negated = node_get_type(l) == NOT;
        contradictory = contradictory || contains(c, negated ? car(l) : ExprMgr_not(exprs, l));
        c.push_back(l);
      }
      if (!contradictory) products.push_back(c);
    }
  }
  auto subsumed = [&](size_t i) {
    for (size_t j = 0; j < products.size(); ++j) {
      if (j == i || products[j].size() > products[i].size()) continue;
      const bool inside = std::all_of(products[j].begin(), products[j].end(),
                                      [&](node_ptr l) { return contains(products[i], l); });
      // Of two equal cubes the first one stays.
      if (inside && (products[j].size() < products[i].size() || j < i)) return true;
    }
    return false;
  };
  node_ptr res = ExprMgr_false(exprs);
  for (size_t i = 0; i < products.size(); ++i) {
    if (subsumed(i)) continue;
    node_ptr cube = ExprMgr_true(exprs);
    for (node_ptr l : products[i]) cube = ExprMgr_and(exprs, cube, l);
    res = ExprMgr_or(exprs, res, cube);
  }
  return res;
}

// Stores the definition of an event. A subcontract that refines several
// contracts of its parent has one environment event but a definition from
// each refinement; each is a condition without which its environment keeps
// the assumption, so the event holds only where all of them do. The last
// definition alone would let a refinement without assumptions make the
// environment fail, and every contract above it, with no failure at all.
void define(FaultTreeRun& run, TeskComponent_ptr component, node_ptr event, node_ptr def) {
  auto known = run.events.find(event);
  if (known != run.events.end()) def = conjoin_regions(run, known->second.second, def);
  run.events[event] = {component, def};
}

void store(FaultTreeRun& run, TeskComponent_ptr component, node_ptr q, node_ptr variable,
           node_ptr formula) {
  node_ptr event = TeskFailuresUtil_expr_normalize(
      run.env, TeskFailuresUtil_expr_add_prefix(run.env, variable, q, false));
  node_ptr def = TeskFailuresUtil_expr_normalize(
      run.env, TeskFailuresUtil_expr_add_prefix(run.env, formula, q, false));
  if (opt_verbose_level_gt(node_env_options(run.env), 0))
    run.print("Result: %s := %s\n\n", run.p(event), run.p(def));
  define(run, component, event, def);
}

void analyse_contract(FaultTreeRun& run, TeskComponent_ptr component, TeskContract_ptr contract,
                      node_ptr q) {
  KorvuEnv_ptr env = run.env;
  ExprMgr_ptr exprs = run.exprs();
  Olist_ptr list = TeskRefinement_get_subcontracts_contextualized(run.spec, component, contract);
  std::vector<Sub> subs;
  StreamMgr_reset_indent_size(node_env_streams(env));
  Set_t refiners = TeskComponent_get_contract_refinement(component, contract);
  const bool refined = refiners != nullptr && !Set_IsEmpty(refiners);
  if (refined) CheckRefinementDumper_print_refinedby(run.dumper, component, contract, refiners);
  OLIST_FOREACH(list, it) {
    TeskContract_ptr c = TESK_CONTRACT(Oiter_element(it));
    node_ptr id = TeskContract_get_id(c);
    node_ptr path = TeskNode_pop_context(env, id);
    TeskComponent_ptr type =
        TeskSpec_get_component(run.spec, TeskComponent_get_sub_type_name(component, path));
    TeskContract_ptr own =
        TeskComponent_get_contract(type, TeskNode_uncontextualize_symbol(env, id));
    node_ptr guarantee = TeskContract_get_guarantee(own);
    if (TeskComponent_is_async(component)) {
      // The contextualised subcontract is stuttered already; its plain
      // guarantee, used by the environment obligations, is stuttered here.
      guarantee = TeskAsync_rewrite_with_stuttering(type, guarantee);
      run.log_formula(3, "TeskSpec_compute_fault_tree_int", "Stuttered A->G:\n%N\n", guarantee);
      run.log_formula(3, "TeskSpec_compute_fault_tree_int", "Stuttered A:\n%N\n",
                      TeskAsync_rewrite_with_stuttering(type, TeskContract_get_assumption(own)));
    }
    subs.push_back({c, TeskComponent_prefix_comp_vars(guarantee, type, path,
                                                      TeskComponent_get_symb_table(component))});
  }
  auto release = [&] {
    for (const Sub& s : subs) TeskContract_destroy(s.contextual);
    Olist_destroy(list);
  };
  try {
    node_ptr cid = TeskContract_get_id(contract);
    node_ptr a_c = TeskContract_get_assumption(contract);
    node_ptr g_c = TeskContract_get_guarantee(contract);
    auto finish = [&](node_ptr po) {
      // Stuttering when the parts move asynchronously, the component's own
      // constraint, then the connections.
      if (TeskComponent_is_async(component))
        po = TeskAsync_apply_stuttering(run.spec, component, po);
      node_ptr constraint = TeskComponent_get_constraint(component);
      if (constraint != nullptr) po = ExprMgr_and(exprs, po, constraint);
      return TeskComponent_apply_connection(component, po);
    };
    // The implementation: bit 0 the contract's environment, bit i+1 the
    // guarantee of subcontract i.
    std::vector<node_ptr> vars = {run.fault(cid, "FAILURE_I")};
    for (const Sub& s : subs)
      vars.push_back(run.fault(TeskContract_get_id(s.contextual), "FAILURE_O"));
    auto implementation = [&](uint64_t set) {
      node_ptr po = ExprMgr_true(exprs);
      for (size_t i = 0; i < subs.size(); ++i) {
        if (((set >> (i + 1)) & 1u) == 0)
          po = ExprMgr_and(exprs, po, TeskContract_get_guarantee(subs[i].contextual));
      }
      po = ExprMgr_and(exprs, po, ExprMgr_not(exprs, g_c));
      if ((set & 1u) == 0) po = ExprMgr_and(exprs, po, a_c);
      return finish(po);
    };
    if (run.verbose(0)) {
      node_ptr n = ExprMgr_or(exprs, g_c, ExprMgr_not(exprs, run.assumption_add_faults(a_c, cid)));
      run.print_formula("\nProof obligation:%N &\n", n);
      run.log_formula(3, "TeskComponent_build_PO_imp_FTA", "A -> G:\n%N\n", n);
      node_ptr k = ExprMgr_true(exprs);
      for (const Sub& s : subs) {
        node_ptr i = TeskContract_get_id(s.contextual);
        node_ptr term =
            ExprMgr_or(exprs, ExprMgr_not(exprs, TeskContract_get_assumption(s.contextual)),
                       run.guarantee_add_faults(s.guarantee, i));
        run.print_formula("%N &\n", term);
        k = ExprMgr_and(exprs, k, term);
      }
      show_obligation(run, component, ExprMgr_and(exprs, k, ExprMgr_not(exprs, n)),
                      "\nProof obligation after defined substitutions:\n%N\n");
    }
    const uint64_t all = every_failure(env, vars.size());
    // An obligation false whatever fails defines no event.
    const bool never = ExprMgr_is_false(exprs, implementation(all));
    if (!never && ExprMgr_is_true(exprs, implementation(0))) {
      // The guarantee fails with no failure at all: the refinement itself
      // does not hold, and no event is defined.
      CheckRefinementResult_add_value(run.result, CRR_VALUE_NOT_OK, component, contract, nullptr,
                                      CRR_PROOF_CONTRACT, true);
      CheckRefinementDumper_print_value(run.dumper, component, contract, nullptr,
                                        CRR_PROOF_CONTRACT);
    } else if (!never) {
      ++run.done;
      StreamMgr_print_output(node_env_streams(env),
                             "(%.2f%%) Local Faults Dependencies, component: %s ... ",
                             run.total == 0 ? 0.0 : 100.0 * run.done / run.total,
                             run.p(TeskComponent_get_name(component)).c_str());
      node_ptr m = run.fault(cid, "FAILURE_O");
      node_ptr r = analysed(run, key_of(run, q, component, m),
                            [&] { return region(run, component, vars, implementation); });
      store(run, component, q, m, r);
    }

    StreamMgr_print_output(node_env_streams(env), "Checking environment:\n\n");
    for (size_t target = 0; target < subs.size(); ++target) {
      // Bit 0 the contract's environment; for each other subcontract j two
      // bits: its environment holding and its guarantee failing. A failed
      // environment of j leaves j's guarantee unconditional, which makes
      // the obligation harder to meet: the bit is the literal !FAILURE_I so
      // that every bit only weakens the obligation, as the minimal sets of
      // the region need. With the failure itself as the bit, a region that
      // holds without failures read TRUE, also where j's environment failed.
      std::vector<node_ptr> evars = {run.fault(cid, "FAILURE_I")};
      std::vector<size_t> others;
      for (size_t j = 0; j < subs.size(); ++j) {
        if (j == target) continue;
        others.push_back(j);
        node_ptr jid = TeskContract_get_id(subs[j].contextual);
        evars.push_back(ExprMgr_not(exprs, run.fault(jid, "FAILURE_I")));
        evars.push_back(run.fault(jid, "FAILURE_O"));
      }
      node_ptr tid = TeskContract_get_id(subs[target].contextual);
      node_ptr e = run.fault(tid, "FAILURE_I");
      auto environment = [&](uint64_t set) {
        node_ptr po = ExprMgr_true(exprs);
        for (size_t k = 0; k < others.size(); ++k) {
          const Sub& s = subs[others[k]];
          const bool env_failed = ((set >> (1 + 2 * k)) & 1u) == 0;
          const bool failed = (set >> (2 + 2 * k)) & 1u;
          node_ptr g = failed ? ExprMgr_true(exprs) : s.guarantee;
          node_ptr a = TeskContract_get_assumption(s.contextual);
          po = ExprMgr_and(exprs, po, env_failed ? g : ExprMgr_or(exprs, ExprMgr_not(exprs, a), g));
        }
        if ((set & 1u) == 0) po = ExprMgr_and(exprs, po, a_c);
        po = ExprMgr_and(exprs, po,
                         ExprMgr_not(exprs, TeskContract_get_assumption(subs[target].contextual)));
        return finish(po);
      };
      if (run.verbose(0)) {
        node_ptr w = ExprMgr_true(exprs);
        for (size_t j : others) {
          node_ptr jid = TeskContract_get_id(subs[j].contextual);
          node_ptr a = TeskContract_get_assumption(subs[j].contextual);
          w = ExprMgr_and(exprs, w,
                          ExprMgr_or(exprs, ExprMgr_not(exprs, run.assumption_add_faults(a, jid)),
                                     run.guarantee_add_faults(subs[j].guarantee, jid)));
        }
        w = ExprMgr_and(exprs, w, run.assumption_add_faults(a_c, cid));
        w = ExprMgr_and(exprs, w,
                        ExprMgr_not(exprs, TeskContract_get_assumption(subs[target].contextual)));
        show_obligation(run, component, w, "\nProof obligation after defined substitutions:\n%N");
      }
      ++run.done;
      const double percent = run.total == 0 ? 0.0 : 100.0 * run.done / run.total;
      const uint64_t all = every_failure(env, evars.size());
      const bool never = ExprMgr_is_false(exprs, environment(all));
      if (never || ExprMgr_is_true(exprs, environment(0))) {
        StreamMgr_print_output(node_env_streams(env),
                               "(%.2f%%) Local Faults Dependencies, contract: %s\n", percent,
                               run.p(tid).c_str());
        node_ptr event = TeskFailuresUtil_expr_normalize(
            env, TeskFailuresUtil_expr_add_prefix(env, e, q, false));
        run.print("Result: %s := %s\n\n", run.p(event), never ? "FALSE" : "TRUE");
        define(run, component, event, never ? ExprMgr_false(exprs) : ExprMgr_true(exprs));
        continue;
      }
      StreamMgr_print_output(node_env_streams(env),
                             "(%.2f%%) Local Faults Dependencies, contract: %s ... ", percent,
                             run.p(tid).c_str());
      node_ptr er = analysed(run, key_of(run, q, component, e, cid),
                             [&] { return region(run, component, evars, environment); });
      store(run, component, q, e, er);
    }
    StreamMgr_reset_indent_size(node_env_streams(env));
    if (refined) CheckRefinementDumper_print_footer(run.dumper);
  } catch (...) {
    // What the failed contract indented must not indent the prompt.
    StreamMgr_reset_indent_size(node_env_streams(env));
    release();
    throw;
  }
  release();
}

// The history variables of the leaf analysis: one per fault-mode predicate,
// set from the first state in which the predicate holds.
bool is_history(KorvuEnv_ptr, const char* name) {
  return strncmp(name, "fe_history#", 11) == 0;
}

// A guarantee of a leaf, printed over the implementation's names, and for
// an invariant "always p" (p a state formula) p, else nothing.
struct LeafGuarantee {
  std::string text;
  std::string invariant;
};

// Whether the LTL formula fails on the extended model of sub, by BDDs or
// by bounded model checking up to the bound (no counterexample within it
// counts as holding); smt: the bounded check runs over the SMT encoding.
// The checks' own output is not shown.
bool ltl_fails(KorvuEnv_ptr sub, const std::string& formula, bool bmc, bool smt) {
  auto* st = compile_env_symb_table(sub);
  auto* db = prob_env_prop_db(sub);
  const int index = PropDbAccessor_prop_parse_and_add(db, st, formula.c_str(), Prop_Ltl, nullptr);
  if (index < 0) {
    Tesk_warning_or_error_message(sub, 0, "Error: the guarantee \"%s\" does not read\n",
                                  formula.c_str());
  }
  Prop_ptr prop = PropDbAccessor_get_prop_at_index(db, index);
  StreamMgr_ptr streams = node_env_streams(sub);
  FILE* saved = StreamMgr_reset_output_stream(streams);
  try {
    if (bmc && smt) {
      if (Quendle_sbmc_check_zigzag_inc(sub, prop, get_bmc_pb_length(node_env_options(sub)), true,
                                        false) != 0) {
        ErrorMgr_korvu_exit(node_env_error_mgr(sub), 1);
      }
    } else if (bmc) {
      OptsHandler_ptr opts = node_env_options(sub);
      int outcome = BMC_OUTCOME_SUCCESS;
      const int loop = Bmc_Utils_ConvertLoopFromString(get_bmc_pb_loop(opts), &outcome);
      if (outcome != BMC_OUTCOME_SUCCESS ||
          Bmc_SBMCGenSolveLtl(sub, prop, get_bmc_pb_length(opts), loop, true, true, BMC_DUMP_NONE,
                              nullptr) != 0) {
        ErrorMgr_korvu_exit(node_env_error_mgr(sub), 1);
      }
    } else {
      PropDbAccessor_verify_prop_at_index(db, index);
    }
  } catch (...) {
    StreamMgr_set_output_stream(streams, saved);
    throw;
  }
  StreamMgr_set_output_stream(streams, saved);
  return Prop_get_status(prop) == Prop_False;
}

// The regions of a leaf's guarantees over its implementation extended with
// the library: the minimal sets of fault-mode predicates under which the
// guarantee fails. An invariant under BDDs is asked once, of the reachable
// states; any other guarantee, or any under bounded model checking, once
// per set of predicates, with the others kept false for ever. Works in sub.
// *bounded is set when bounded model checking found no counterexample for
// some set: the regions are then those found within the bound. smt: the
// guarantees hold a real constant, which only the SMT encoding reads
// (bounded model checking only).
std::vector<std::vector<std::vector<std::string>>> leaf_regions(
    KorvuEnv_ptr sub, const char* file, const char* library,
    const std::vector<LeafGuarantee>& guarantees, bool bmc, bool smt, bool* bounded) {
  ErrorMgr_ptr errors = node_env_error_mgr(sub);
  int status = 1;
  // The reader's messages name the file read (the second environment has
  // no input file of its own, and they would say "stdin"); the analyses
  // after it report nothing of that file's text.
  set_input_file(node_env_options(sub), file);
  ErrorMgr_protect(errors, [&] { status = Parser_ReadSMVFromFile(sub, file); });
  reset_input_file(node_env_options(sub));
  if (status != 0)
    Tesk_warning_or_error_message(sub, 0, "Error: unable to read smv file %s\n", file);
  HrcNode_ptr root = Compile_hrc_from_parse_tree(sub, node_env_node_mgr(sub),
                                                 cdr(get_var_from_string(sub, "main")),
                                                 Parser_get_parsed_tree(sub));
  FeMaps_ptr maps = nullptr;
  FeCheckResult_ptr checked = nullptr;
  FMPredicates preds;
  FeExtendedInstances extended;
  FeMasterCcTable master;
  FePredCauses causes;
  std::string model = std::string(file) + ".fe_extended.smv";
  auto release = [&] {
    for (FMPredicate_ptr p : preds) FMPredicate_destroy(p);
    fe_utils_clear_master_cc(&master);
    FeMaps_destroy(maps);
    if (checked != nullptr) FeCheck_destroy_result(checked);
    if (root != nullptr) HrcNode_destroy_recur(root);
    remove(model.c_str());
  };
  std::vector<std::vector<std::vector<std::string>>> regions;
  try {
    FeLibDoc_ptr doc = FeLibDoc_create(library);
    if (doc == nullptr)
      Tesk_warning_or_error_message(
          sub, 0, "Error: unable to read the fault extension library %s\n", library);
    auto* strings = utils_env_string_mgr(sub);
    try {
      checked = FeCheck_syntactic_check(sub, doc, nullptr);
    } catch (...) {
      FeLibDoc_destroy(doc);
      throw;
    }
    maps = FeMaps_create(doc, strings, node_env_streams(sub), node_env_options(sub));
    if (!FeCheck_result_has_errors(checked)) FeCheck_semantic_check(sub, root, maps, checked);
    if (FeCheck_result_has_errors(checked)) {
      FeCheckResultPrinter_ptr printer = FeCheck_create_result_printer(
          FE_CHECK_PRINTER_TEXT, StreamMgr_get_error_stream(node_env_streams(sub)), false);
      FeCheck_print_result(checked, printer);
      FeCheck_destroy_result_printer(printer);
      Tesk_warning_or_error_message(sub, 0, "Error: the fault extension library %s has errors\n",
                                    library);
    }
    preds = Fe_extend_all_nominal_hrcs(sub, root, maps, &extended);
    Fe_construct_master_cc_hrc(sub, root, maps, extended, &master, &causes);
    FMPredicates rewritten = Fe_construct_fault_mode_preds(sub, root, maps, preds, master, causes);
    for (FMPredicate_ptr p : preds) FMPredicate_destroy(p);
    preds = rewritten;
    NodeMgr_ptr nm = node_env_node_mgr(sub);
    auto mk = [&](int kind, node_ptr a, node_ptr b = nullptr) {
      return NodeMgr_find_node(nm, kind, a, b);
    };
    std::map<std::string, std::string> predicate_of;
    for (size_t i = 0; i < preds.size(); ++i) {
      const std::string name = "fe_history#" + std::to_string(i);
      node_ptr h = fe_atom(sub, name);
      node_ptr pi = FMPredicate_get_pred(preds[i]);
      predicate_of[name] = my_sprint_node(sub, pi);
      HrcNode_add_state_variable(root, Fe_node_hrc_pair(nm, h, mk(BOOLEAN, nullptr)));
      HrcNode_add_init_expr(root, mk(IFF, h, pi));
      HrcNode_add_invar_expr(root, mk(IMPLIES, pi, h));
      HrcNode_add_trans_expr(root, mk(IMPLIES, h, mk(NEXT, h)));
      HrcNode_add_trans_expr(
          root, mk(IMPLIES, mk(AND, mk(NOT, mk(NEXT, pi)), mk(NOT, h)), mk(NOT, mk(NEXT, h))));
    }
    if (Fe_dump_extended_module(sub, maps, master, root, model.c_str(), preds, nullptr) != 0)
      Tesk_warning_or_error_message(sub, 0, "Error: unable to write file %s\n", model.c_str());
    // The written model is read afresh: the hierarchy and its parse go.
    HrcNode_destroy_recur(root);
    root = nullptr;
    Parser_reset_parsed_tree(sub);
    if (TeskImplementation_compile_flatten_input_model(sub, model.c_str(), nullptr) != 0 ||
        TeskImplementation_build_input_model(
            sub, model.c_str(), smt ? TESK_ALGO_IC3 : (bmc ? TESK_ALGO_BMC : TESK_ALGO_BDD)) != 0) {
      ErrorMgr_korvu_exit(errors, 1);
    }
    auto* fsm = smt ? nullptr : fsm_env_bdd_fsm(sub);
    auto* st = compile_env_symb_table(sub);
    // Both analyses below work on the finite-state encodings only, which an
    // implementation with integer or real variables does not have.
    if (SymbTable_contains_infinite_precision_variables(st)) {
      Tesk_warning_or_error_message(
          sub, 0, "Error: the fault modes of %s need a finite-state implementation\n", file);
    }
    for (const LeafGuarantee& guarantee : guarantees) {
      if (bmc || guarantee.invariant.empty()) {
        const std::vector<uint64_t> found =
            minimal_failing_sets(sub, preds.size(), [&](uint64_t set) {
              std::string never;
              for (size_t i = 0; i < preds.size(); ++i) {
                if (((set >> i) & 1u) != 0) continue;
                never +=
                    (never.empty() ? "" : " & ") + std::string("!fe_history#") + std::to_string(i);
              }
              const std::string formula = never.empty()
                                              ? guarantee.text
                                              : "(G (" + never + ")) -> (" + guarantee.text + ")";
              const bool fails = ltl_fails(sub, formula, bmc, smt);
              // No counterexample within the bound: a set left out of
              // the region for that reason may still break the guarantee.
              *bounded = *bounded || (bmc && !fails);
              return fails;
            });
        std::vector<std::vector<std::string>> sets;
        for (uint64_t set : found) {
          std::vector<std::string> named;
          for (size_t i = 0; i < preds.size(); ++i) {
            if (((set >> i) & 1u) != 0)
              named.push_back(predicate_of["fe_history#" + std::to_string(i)]);
          }
          sets.push_back(named);
        }
        regions.push_back(sets);
        continue;
      }
      const std::string& invariant = guarantee.invariant;
      node_ptr body = FeUtils_string_to_simp_expr(sub, invariant.c_str());
      if (body == nullptr) {
        Tesk_warning_or_error_message(
            sub, 0, "Error: the guarantee \"%s\" is no invariant of the implementation\n",
            invariant.c_str());
      }
      node_ptr condition = Compile_FlattenSexp(st, mk(NOT, body), nullptr);
      std::vector<std::vector<std::string>> sets;
      for (const std::vector<std::string>& cut :
           ComputeFaultsDeps_DBDD(sub, fsm, condition, is_history)) {
        std::vector<std::string> named;
        for (const std::string& h : cut) named.push_back(predicate_of[h]);
        sets.push_back(named);
      }
      regions.push_back(sets);
    }
  } catch (...) {
    release();
    throw;
  }
  release();
  return regions;
}

bool has_temporal_op(node_ptr e) {
  if (e == nullptr || node_is_leaf(e) || Node_is_symbol(e)) return false;
  return Node_is_temporal_op(e) || has_temporal_op(car(e)) || has_temporal_op(cdr(e));
}

// Whether an assumption or a guarantee holds a constant with a fraction or
// an exponent.
bool leaf_has_real_constant(const std::vector<TeskContract_ptr>& contracts) {
  for (TeskContract_ptr c : contracts) {
    if (TeskNode_contains_real_constant(TeskContract_get_assumption(c)) ||
        TeskNode_contains_real_constant(TeskContract_get_guarantee(c)))
      return true;
  }
  return false;
}

// Only bounded model checking (over the SMT encoding) analyses a leaf
// implementation whose contracts hold a real constant: under any other
// engine such a leaf below component ends the command before the analysis
// begins, so that no partial tree is printed.
void refuse_real_constant_leaves(FaultTreeRun& run, TeskComponent_ptr component) {
  if (component == nullptr) return;
  if (TeskComponent_is_leaf(component)) {
    if (find_assoc(run.impl_map, TeskComponent_get_name(component)) == nullptr) return;
    std::vector<TeskContract_ptr> contracts;
    OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
      contracts.push_back(TESK_CONTRACT(Oiter_element(it)));
    }
    if (leaf_has_real_constant(contracts)) {
      Tesk_warning_or_error_message(
          run.env, 0,
          "Error: a contract of leaf %s holds a real constant, which only bounded model "
          "checking (-a bmc) of its implementation's fault modes can read\n",
          run.p(TeskComponent_get_name(component)).c_str());
    }
  }
  OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
    node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
    refuse_real_constant_leaves(
        run,
        TeskSpec_get_component(run.spec, TeskComponent_get_sub_type_name(component, instance)));
  }
}

// A leaf with an implementation: each guarantee fails in the minimal sets
// of fault-mode predicates of the extended model under which it can fail.
void analyse_leaf(FaultTreeRun& run, TeskComponent_ptr component, node_ptr q) {
  if (run.impl_map == nullptr) return;
  KorvuEnv_ptr env = run.env;
  run.print("Checking implementation \"%s\":\n", run.p(TeskComponent_get_name(component)));
  auto* file = static_cast<string_ptr>(find_assoc(run.impl_map, TeskComponent_get_name(component)));
  if (file == nullptr) {
    run.print("\n");
    return;
  }
  std::vector<TeskContract_ptr> contracts;
  std::vector<LeafGuarantee> guarantees;
  OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
    TeskContract_ptr c = TESK_CONTRACT(Oiter_element(it));
    node_ptr g = TeskContract_get_guarantee(c);
    // The leaf fails its contract when the guarantee can fail while the
    // assumption holds: where the environment breaks the assumption, the
    // parent's obligations free the leaf already, and a leaf that meets
    // its contract only in its environment would fail with no fault.
    node_ptr a = TeskContract_get_assumption(c);
    const bool assumes = a != nullptr && node_get_type(a) != TRUE;
    const bool invariant = !assumes && g != nullptr && node_get_type(g) == G && cdr(g) == nullptr &&
                           !has_temporal_op(car(g));
    contracts.push_back(c);
    guarantees.push_back({assumes ? "(" + run.p(a) + ") -> (" + run.p(g) + ")" : run.p(g),
                          invariant ? run.p(car(g)) : ""});
  }
  // A constant such as 0.5 has no Boolean encoding: the BDD analysis and
  // SAT-based bounded model checking cannot read it (they stopped with an
  // internal error). Bounded model checking runs over the SMT encoding
  // instead; the other engines were refused before the analysis began.
  const bool bmc = run.algorithm == TESK_ALGO_BMC;
  const bool smt = TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_DISCRETE &&
                   leaf_has_real_constant(contracts);
  KorvuEnv_ptr sub = TeskEnvUtils_create_and_setup_env_for_impl(env);
  std::vector<std::vector<std::vector<std::string>>> regions;
  bool bounded = false;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(sub), [&] {
    regions = leaf_regions(sub, UStringMgr_get_string_text(file), run.library, guarantees, bmc, smt,
                           &bounded);
  });
  TeskEnvUtils_destroy_env_for_impl(sub);
  if (!ok) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  ExprMgr_ptr exprs = run.exprs();
  for (size_t i = 0; i < contracts.size(); ++i) {
    node_ptr r = ExprMgr_false(exprs);
    for (const std::vector<std::string>& cut : regions[i]) {
      node_ptr cube = ExprMgr_true(exprs);
      for (const std::string& name : cut)
        cube = ExprMgr_and(exprs, cube, get_var_from_string(env, name));
      r = ExprMgr_or(exprs, r, cube);
    }
    store(run, component, q, run.fault(TeskContract_get_id(contracts[i]), "FAILURE_O"), r);
  }
  if (bounded) run.print("%s\n", kBoundedMarker);
  run.print("\n");
}

int count_obligations(FaultTreeRun& run, TeskComponent_ptr component) {
  int count = 0;
  OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
    TeskContract_ptr c = TESK_CONTRACT(Oiter_element(it));
    Set_t refiners = TeskComponent_get_contract_refinement(component, c);
    if (refiners != nullptr && !Set_IsEmpty(refiners)) count += Set_GiveCardinality(refiners) + 1;
  }
  OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
    node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
    TeskComponent_ptr type =
        TeskSpec_get_component(run.spec, TeskComponent_get_sub_type_name(component, instance));
    if (type != nullptr) count += count_obligations(run, type);
  }
  return count;
}

void analyse_component(FaultTreeRun& run, TeskComponent_ptr component, TeskContract_ptr only,
                       node_ptr q) {
  bool any_refined = false;
  OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
    TeskContract_ptr c = TESK_CONTRACT(Oiter_element(it));
    if (!TeskComponent_is_contract_refined(component, c)) continue;
    any_refined = true;
    if (only == nullptr || c == only) analyse_contract(run, component, c, q);
  }
  if (TeskComponent_has_contract_refinement(component) && any_refined) {
    CheckRefinementDumper_print_footer(run.dumper);
    // The footers close what the contracts opened; nothing stays indented.
    StreamMgr_reset_indent_size(node_env_streams(run.env));
  }
  if (TeskComponent_is_leaf(component)) analyse_leaf(run, component, q);
  OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
    node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
    TeskComponent_ptr type =
        TeskSpec_get_component(run.spec, TeskComponent_get_sub_type_name(component, instance));
    if (type == nullptr) {
      Tesk_warning_or_error_message(
          run.env, 0, "Error: component type not defined: %s\n",
          run.p(TeskComponent_get_sub_type_name(component, instance)).c_str());
    }
    analyse_component(run, type, nullptr,
                      TeskFailuresUtil_expr_add_prefix(run.env, instance, q, false));
  }
}

constexpr const char* kUnopenedMap = "Mapping file %s could not be opened\n";

std::string output_directory(const char* kyv) {
  if (kyv == nullptr) return ".";
  const std::string name = kyv;
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? "." : name.substr(0, slash);
}

void compute_fault_tree(TeskCmdOpts_ptr opts, int argc, char** argv) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(errors, 1);
  TeskCmdOpts_precondition_bound(opts);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  StreamMgr_ptr streams = node_env_streams(env);
  const char* map_file = OptsHandler_get_string_option_value(h, "m");
  const char* library = OptsHandler_get_string_option_value(h, "x");
  // "-" names no file: the fault tree then goes into the model and tables.
  const char* xml_file = OptsHandler_get_string_option_value(h, "o");
  if (xml_file != nullptr && strcmp(xml_file, "-") == 0) xml_file = nullptr;
  if (map_file != nullptr) {
    ErrorMgr_refuse_directory(errors, map_file);
    FILE* mapping = fopen(map_file, "r");
    if (mapping == nullptr) Tesk_warning_or_error_message(env, 0, kUnopenedMap, map_file);
    fclose(mapping);
  }
  if (OptsHandler_get_enum_option_value(h, "f") != TESK_OUTPUT_XML && xml_file != nullptr) {
    StreamMgr_print_error(streams, "Warning: output file has impact only in case of xml format.\n");
    xml_file = nullptr;
  }
  if ((map_file == nullptr) != (library == nullptr)) {
    StreamMgr_print_error(streams, "ERROR: mapfile or xml file not provided.\n");
    ErrorMgr_korvu_exit(errors, 1);
  }
  // Refused before the specification is read; hybrid time goes on to the
  // generator, but not to the leaves' SMV implementations: read in hybrid
  // time they were refused as not finite-state.
  if (tesk_bool_option(env, TESK_TIMED)) {
    Tesk_warning_or_error_message(env, 0, "ERROR: timed time is not supported yet.\n");
  }
  if (map_file != nullptr && !tesk_bool_option(env, TESK_DISCRETE_TIME)) {
    Tesk_warning_or_error_message(env, 0, "ERROR: continuous time is not supported yet.\n");
  }
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  FaultTreeRun run{env, spec, TeskCmdOpts_precondition_algorithm(opts, spec, nullptr), {}, {}};
  run.library = library;
  if (map_file != nullptr) {
    run.impl_map = Tesk_read_component_impl_file_named(spec, map_file, kUnopenedMap);
  }
  // The engines read their bound from "bmc_length": -k sets it for this
  // run only, so that the user's bound is the next command's default again.
  const BmcLengthScope bound(node_env_options(env), OptsHandler_get_int_option_value(h, "k"));
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  if (run.impl_map != nullptr && run.algorithm != TESK_ALGO_BMC &&
      TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_DISCRETE) {
    refuse_real_constant_leaves(run, system);
  }
  if (Olist_is_empty(TeskComponent_get_contract_list(system))) {
    Tesk_warning_or_error_message(
        env, 0,
        "TESK Compute Fault Tree:\nsystem component has no contract refinement, exiting.\n");
  }
  const char* name = OptsHandler_get_string_option_value(h, "C");
  TeskContract_ptr only = nullptr;
  if (name != nullptr) {
    only = TeskComponent_get_contract(system, sym_intern(env, name));
    if (only == nullptr) {
      Tesk_warning_or_error_message(
          env, 0, "TESK Compute Fault Tree:\ncontract \"%s\" is not defined.\n", name);
    }
  }
  // The XML file holds one tree: each contract's tree would replace the one
  // before it, and the user would find only the last contract's.
  const int contracts = Olist_get_size(TeskComponent_get_contract_list(system));
  if (xml_file != nullptr && only == nullptr && contracts > 1) {
    Tesk_warning_or_error_message(env, 0,
                                  "Error: the output file %s holds the fault tree of one "
                                  "contract, but the system has %d: choose one with -C\n",
                                  xml_file, contracts);
  }
  node_ptr q = TeskComponent_get_name(system);
  run.manager = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_TEXT);
  run.result = CheckRefinementResult_create(spec);
  // Not begun: a begun writer makes the trace printer the default, and the
  // satisfiability questions of the region search would show their traces.
  run.dumper = CheckRefinementDumper_create(env, run.manager, run.result);
  run.total = count_obligations(run, system);
  analyse_component(run, system, only, q);

  const std::string dir = output_directory(
      TeskCmdState_get_kyv_model(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY))));
  OLIST_FOREACH(TeskComponent_get_contract_list(system), it) {
    TeskContract_ptr c = TESK_CONTRACT(Oiter_element(it));
    if (only != nullptr && c != only) continue;
    node_ptr top = TeskFailuresUtil_expr_normalize(
        env, TeskFailuresUtil_expr_add_prefix(env, run.fault(TeskContract_get_id(c), "FAILURE_O"),
                                              q, false));
    run.print("\n---------------------------\nRESULTS FOR CONTRACT: %s\n\n", run.p(top));
    run.print(
        "\n---------------------------\n-- Failures Dependencies "
        "--\n---------------------------\n");
    const std::string prefix = dir + "/" + run.p(top) + "-";
    TeskFailuresUtil_print_hft(env, run.events, prefix.c_str(), top, xml_file == nullptr);
    run.print(
        "\n---------------------------\n--     FT+ generation     "
        "--\n---------------------------\n");
    TeskFailuresUtil_print_hft_ftplus(env, run.events, prefix.c_str(), top, xml_file);
    run.print("\n---------------------------\n");
  }
  StreamMgr_print_output(streams,
                         "\n---------------------------\n--          END          "
                         "--\n---------------------------\n\n");
}

}  // namespace

int Tesk_Cmd_tesk_compute_fault_tree(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "tesk_compute_fault_tree");
  const bool done =
      ErrorMgr_protect(node_env_error_mgr(env), [&] { compute_fault_tree(opts, argc, argv); });
  TeskCmdOpts_destroy(opts);
  // A failure inside a component's analysis leaves its progress lines
  // indented: the later commands' messages would be too.
  if (!done) StreamMgr_reset_indent_size(node_env_streams(env));
  return done ? 0 : 1;
}
