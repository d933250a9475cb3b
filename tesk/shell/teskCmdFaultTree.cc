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
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/teskRefinement.h"
#include "tesk/core/teskSat.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/shell/teskCmd.h"

namespace {

struct FaultTreeRun {
  KorvuEnv_ptr env;
  TeskSpec_ptr spec;
  int algorithm;
  TeskEventTable events;
  std::map<node_ptr, node_ptr> cache;  // analysis key -> unprefixed region
  int total = 0;
  int done = 0;

  node_ptr mk(int kind, node_ptr a, node_ptr b = nullptr) const {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, a, b);
  }
  ExprMgr_ptr exprs() const {
    return static_cast<ExprMgr_ptr>(KorvuEnv_get_value(env, ENV_EXPR_MANAGER));
  }
  void print(const char* fmt, const std::string& a = "", const std::string& b = "") const {
    StreamMgr_print_output(node_env_streams(env), fmt, a.c_str(), b.c_str());
  }
  std::string p(node_ptr n) const { return my_sprint_node(env, n); }
  node_ptr fault(node_ptr id, const char* suffix) const {
    return TeskFailuresUtil_variable_add_fault(env, id, suffix);
  }
};

// The minimal sets of failures (indices into vars) under which the
// obligation made by build is satisfiable, as a region: FALSE for none,
// TRUE when it holds with no failure.
template <typename Build>
node_ptr region(FaultTreeRun& run, TeskComponent_ptr component, const std::vector<node_ptr>& vars,
                Build&& build) {
  ErrorMgr_ptr errors = node_env_error_mgr(run.env);
  const size_t n = vars.size();
  if (n > 63) ErrorMgr_rpterr(errors, "Error: %d failures in one obligation", static_cast<int>(n));
  std::vector<uint64_t> found;
  ExprMgr_ptr exprs = run.exprs();
  auto failing = [&](uint64_t set) {
    for (uint64_t f : found) {
      if ((f & set) == f) return false;  // not minimal
    }
    node_ptr po = build(set);
    if (ExprMgr_is_false(exprs, po)) return false;
    const bool sat = ExprMgr_is_true(exprs, po) ||
                     TeskSat_check_satisfiability(run.spec, component, po, run.algorithm,
                                                  TESK_SAT_REFINEMENT_PROBLEM) == TESK_SAT_SAT;
    if (sat) {
      found.push_back(set);
      run.print("+");
    }
    return sat;
  };
  run.print("[");
  if (!failing(0)) {
    // A failure that is a cut set alone is in no other minimal set: only
    // the others are combined, by size.
    std::vector<size_t> rest;
    for (size_t i = 0; i < n; ++i) {
      if (!failing(uint64_t{1} << i)) rest.push_back(i);
    }
    const size_t m = rest.size();
    if (m > 20) {
      ErrorMgr_rpterr(errors, "Error: %d failures to combine in one obligation (at most 20)",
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
  }
  run.print("]\n");
  node_ptr res = ExprMgr_false(exprs);
  for (uint64_t set : found) {
    node_ptr cube = ExprMgr_true(exprs);
    for (size_t i = 0; i < n; ++i) {
      if ((set >> i) & 1u) cube = ExprMgr_and(exprs, cube, vars[i]);
    }
    res = ExprMgr_or(exprs, res, cube);
  }
  return res;
}

// The set of all of n failures.
uint64_t every_failure(size_t n) {
  return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

struct Sub {
  TeskContract_ptr contextual;  // id g.h, prefixed assumption and A -> G
  node_ptr guarantee;           // the prefixed guarantee itself
};

// The definition of an event, computed once per key.
node_ptr analysed(FaultTreeRun& run, node_ptr key, const std::function<node_ptr()>& compute) {
  auto it = run.cache.find(key);
  if (it != run.cache.end()) {
    run.print("[]\n");
    return it->second;
  }
  return run.cache[key] = compute();
}

node_ptr parent_part(FaultTreeRun& run, node_ptr q) {
  return node_get_type(q) == DOT ? TeskNode_pop_context(run.env, q) : nullptr;
}

node_ptr key_of(FaultTreeRun& run, node_ptr q, TeskComponent_ptr component, node_ptr variable) {
  node_ptr type = TeskFailuresUtil_expr_add_prefix(run.env, TeskComponent_get_name(component),
                                                   parent_part(run, q), false);
  return TeskFailuresUtil_expr_add_prefix(run.env, variable, type, false);
}

void store(FaultTreeRun& run, TeskComponent_ptr component, node_ptr q, node_ptr variable,
           node_ptr formula) {
  node_ptr event = TeskFailuresUtil_expr_normalize(
      run.env, TeskFailuresUtil_expr_add_prefix(run.env, variable, q, false));
  node_ptr def = TeskFailuresUtil_expr_normalize(
      run.env, TeskFailuresUtil_expr_add_prefix(run.env, formula, q, false));
  if (opt_verbose_level_gt(node_env_options(run.env), 0))
    run.print("Result: %s := %s\n\n", run.p(event), run.p(def));
  run.events[event] = {component, def};
}

void analyse_contract(FaultTreeRun& run, TeskComponent_ptr component, TeskContract_ptr contract,
                      node_ptr q) {
  KorvuEnv_ptr env = run.env;
  ExprMgr_ptr exprs = run.exprs();
  Olist_ptr list = TeskRefinement_get_subcontracts_contextualized(run.spec, component, contract);
  std::vector<Sub> subs;
  OLIST_FOREACH(list, it) {
    TeskContract_ptr c = TESK_CONTRACT(Oiter_element(it));
    node_ptr id = TeskContract_get_id(c);
    node_ptr path = TeskNode_pop_context(env, id);
    TeskComponent_ptr type =
        TeskSpec_get_component(run.spec, TeskComponent_get_sub_type_name(component, path));
    TeskContract_ptr own =
        TeskComponent_get_contract(type, TeskNode_uncontextualize_symbol(env, id));
    subs.push_back({c, TeskComponent_prefix_comp_vars(TeskContract_get_guarantee(own), type, path,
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
      // The component's own constraint, then the connections.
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
    const uint64_t all = every_failure(vars.size());
    // An obligation false whatever fails, or true with no failure (the
    // refinement does not hold at all), defines no event.
    if (!ExprMgr_is_false(exprs, implementation(all)) &&
        !ExprMgr_is_true(exprs, implementation(0))) {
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
      // bits: its environment and its guarantee.
      std::vector<node_ptr> evars = {run.fault(cid, "FAILURE_I")};
      std::vector<size_t> others;
      for (size_t j = 0; j < subs.size(); ++j) {
        if (j == target) continue;
        others.push_back(j);
        node_ptr jid = TeskContract_get_id(subs[j].contextual);
        evars.push_back(run.fault(jid, "FAILURE_I"));
        evars.push_back(run.fault(jid, "FAILURE_O"));
      }
      node_ptr tid = TeskContract_get_id(subs[target].contextual);
      node_ptr e = run.fault(tid, "FAILURE_I");
      auto environment = [&](uint64_t set) {
        node_ptr po = ExprMgr_true(exprs);
        for (size_t k = 0; k < others.size(); ++k) {
          const Sub& s = subs[others[k]];
          const bool env_failed = (set >> (1 + 2 * k)) & 1u;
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
      ++run.done;
      const double percent = run.total == 0 ? 0.0 : 100.0 * run.done / run.total;
      const uint64_t all = every_failure(evars.size());
      const bool never = ExprMgr_is_false(exprs, environment(all));
      if (never || ExprMgr_is_true(exprs, environment(0))) {
        StreamMgr_print_output(node_env_streams(env),
                               "(%.2f%%) Local Faults Dependencies, contract: %s\n", percent,
                               run.p(tid).c_str());
        node_ptr event = TeskFailuresUtil_expr_normalize(
            env, TeskFailuresUtil_expr_add_prefix(env, e, q, false));
        run.print("Result: %s := %s\n\n", run.p(event), never ? "FALSE" : "TRUE");
        run.events[event] = {component, never ? ExprMgr_false(exprs) : ExprMgr_true(exprs)};
        continue;
      }
      StreamMgr_print_output(node_env_streams(env),
                             "(%.2f%%) Local Faults Dependencies, contract: %s ... ", percent,
                             run.p(tid).c_str());
      node_ptr er = analysed(run, key_of(run, q, component, e),
                             [&] { return region(run, component, evars, environment); });
      store(run, component, q, e, er);
    }
  } catch (...) {
    release();
    throw;
  }
  release();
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
  OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
    TeskContract_ptr c = TESK_CONTRACT(Oiter_element(it));
    if (only != nullptr && c != only) continue;
    if (TeskComponent_is_contract_refined(component, c)) analyse_contract(run, component, c, q);
  }
  OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
    node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
    TeskComponent_ptr type =
        TeskSpec_get_component(run.spec, TeskComponent_get_sub_type_name(component, instance));
    if (type == nullptr) {
      ErrorMgr_rpterr(node_env_error_mgr(run.env), "Error: component type not defined: %s",
                      run.p(TeskComponent_get_sub_type_name(component, instance)).c_str());
    }
    analyse_component(run, type, nullptr,
                      TeskFailuresUtil_expr_add_prefix(run.env, instance, q, false));
  }
}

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
  TeskCmdOpts_precondition_output_fileformat(opts);
  TeskCmdOpts_precondition_bound(opts);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  if (OptsHandler_get_string_option_value(h, "m") != nullptr ||
      OptsHandler_get_string_option_value(h, "x") != nullptr) {
    Tesk_warning_or_error_message(
        env, 0, "Error: fault trees over leaf implementations (-m, -x) are not available yet\n");
  }
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  FaultTreeRun run{env, spec, TeskCmdOpts_precondition_algorithm(opts, spec, nullptr), {}, {}};
  const int bound = OptsHandler_get_int_option_value(h, "k");
  if (bound >= 0) set_bmc_pb_length(node_env_options(env), bound);
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  StreamMgr_ptr streams = node_env_streams(env);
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
  const bool xml = OptsHandler_get_enum_option_value(h, "f") == TESK_OUTPUT_XML;
  const char* xml_file = xml ? OptsHandler_get_string_option_value(h, "o") : nullptr;
  node_ptr q = TeskComponent_get_name(system);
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
  return done ? 0 : 1;
}
