/*
 * Asks the satisfiability engine whether the assumptions, guarantees, constraints and refinements
 * of a specification can hold at all, and prints those that cannot.
 * TeskConsistency_validate_contracts walks the components and runs check_component and then
 * check_constraint on each; their bool results decide whether the closing success text appears.
 * Both send their formulas through check, which pairs the verdict with the number of the trace it
 * produced, and record_witness ties such a trace to the component. The default plugin of the
 * environment's trace manager is shared state, swapped by QuietTraces while either function is at
 * work.
 */
#include "tesk/core/TeskConsistency.h"

#include <string>
#include <utility>
#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskSpecProps.h"
#include "tesk/core/TeskSpecTraces.h"
#include "tesk/core/prop/TeskProp.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskSat.h"

namespace {

// Makes the plugin that prints nothing the default while it lives, so that
// no witness is printed.
struct QuietTraces {
  TraceMgr_ptr traces;
  int saved;
  explicit QuietTraces(KorvuEnv_ptr env) : traces(trace_env_trace_mgr(env)) {
    saved = TraceMgr_get_default_plugin(traces);
    // The stored value is one higher than the plugin index, so a value of 3 selects plugin 2. The
    // old index must already be saved here, because the next call overwrites it.
    const intptr_t empty = reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TRACE_EMPTY));
    TraceMgr_set_default_plugin(traces, static_cast<int>(empty) - 1);
  }
  // Runs on each return from the enclosing function, so the previous default plugin is back before
  // the next check function swaps it again.
  ~QuietTraces() { TraceMgr_set_default_plugin(traces, saved); }
};

struct Answer {
  TeskSatResult result;
  int witness;  // the number of the trace the check registered, or -1
};

// A satisfiable check leaves its witness as the last trace, unless
// counterexamples are off: then the last trace is an older check's.
Answer check(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr formula,
             TeskSatProblem kind) {
  TraceMgr_ptr traces = trace_env_trace_mgr(node_env_of(spec));
  // The count taken before and after shows whether this check added a trace: from 4 to 5, the new
  // one sits at index 4 and its id becomes the witness.
  const int before = TraceMgr_get_size(traces);
  const TeskSatResult r =
      TeskSat_check_satisfiability(spec, component, formula, TESK_ALGO_AUTO, kind);
  const int after = TraceMgr_get_size(traces);
  if (r != TESK_SAT_SAT || after == before) return {r, -1};
  return {r, Trace_get_id(TraceMgr_get_trace_at_index(traces, after - 1))};
}

// The relation takes the trace number less one, while TeskSpec_update_property gets it unchanged:
// witness 5 is passed as 4 here. A witness of -1 is ignored, so callers need not test for a
// satisfiable check that left no trace.
void record_witness(TeskSpec_ptr spec, TeskComponent_ptr component, const Answer& a) {
  if (a.witness < 0) return;
  TeskSpec_add_rel_trace_comp(spec, a.witness - 1, component, TESK_TRACE_CONSISTENCY_CHECK);
}

// Makes the AND node as it stands, without simplifying: a TRUE operand stays in the conjunction
// and so also shows up in the printed formula.
node_ptr plain_and(KorvuEnv_ptr env, node_ptr a, node_ptr b) {
  return NodeMgr_find_node(node_env_node_mgr(env), AND, a, b);
}

// Each refined contract's assumption with the component's constraint and
// the assumptions and guarantees of the subcontracts met so far: the
// accumulators run over the whole component, so that a later refined
// contract is checked together with the subcontracts of the earlier ones
// too (subcomponents whose assumptions contradict each other make every
// environment of the composite vacuous, even when each refinement alone is
// consistent).
std::vector<node_ptr> refinement_formulas(TeskSpec_ptr spec, TeskComponent_ptr component) {
  KorvuEnv_ptr env = node_env_of(spec);
  std::vector<node_ptr> result;
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  // These live outside the loop so that they carry over from contract to contract. If c1 is
  // refined by p and c2 by q, the first formula holds the assumption and guarantee of p, the
  // second those of p and q; the assumption of c1 itself is not carried into the second. A
  // subcontract met twice is conjoined twice, which does not change the meaning.
  node_ptr assumptions = nullptr;
  node_ptr guarantees = nullptr;
  OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
    TeskContract_ptr contract = static_cast<TeskContract_ptr>(Oiter_element(it));
    if (!TeskComponent_is_contract_refined(component, contract)) continue;
    Set_t refs = TeskComponent_get_contract_refinement(component, contract);
    for (Set_Iterator_t r = Set_GetFirstIter(refs); !Set_IsEndIter(r); r = Set_GetNextIter(r)) {
      node_ptr ref = Set_GetMember(refs, r);
      // The left side of a reference names the instance. Two instances of one subcomponent share
      // its contract formulas, so the instance goes into the prefixing to keep their variables
      // apart in the conjunction.
      node_ptr instance = car(ref);
      TeskContract_ptr sub_contract = TeskSpec_get_component_subcontract(spec, component, ref);
      TeskComponent_ptr sub = TeskSpec_get_subcomponent(spec, component, instance);
      node_ptr a = TeskComponent_prefix_comp_vars(TeskContract_get_assumption(sub_contract), sub,
                                                  instance, st);
      node_ptr g = TeskComponent_prefix_comp_vars(TeskContract_get_guarantee(sub_contract), sub,
                                                  instance, st);
      assumptions = assumptions == nullptr ? a : plain_and(env, assumptions, a);
      guarantees = guarantees == nullptr ? g : plain_and(env, guarantees, g);
    }
    // Built after the inner loop, so that the contract's own subcontracts are already in the
    // accumulators. Those are still null if no subcontract has been met, and the formula is then
    // just the assumption and the constraint.
    node_ptr formula = plain_and(env, TeskContract_get_assumption(contract),
                                 TeskComponent_get_constraint(component));
    if (assumptions != nullptr) formula = plain_and(env, formula, assumptions);
    if (guarantees != nullptr) formula = plain_and(env, formula, guarantees);
    result.push_back(formula);
  }
  return result;
}

// The checks of one component; true when something was found.
bool check_component(TeskSpec_ptr spec, TeskComponent_ptr component, TeskConsistencyLevel level) {
  KorvuEnv_ptr env = node_env_of(spec);
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  node_ptr name = TeskComponent_get_name(component);
  bool found = false;
  QuietTraces quiet(env);
  std::vector<std::pair<node_ptr, node_ptr>> singles;
  std::vector<node_ptr> conjunctions;
  if (level == TESK_CONSISTENCY_COMPLETE) {
    OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
      TeskContract_ptr contract = static_cast<TeskContract_ptr>(Oiter_element(it));
      conjunctions.push_back(plain_and(env, TeskContract_get_assumption(contract),
                                       TeskContract_get_guarantee(contract)));
    }
    // These checks run before the conjunctions gathered above, so their findings are printed
    // first. Connections are applied only to the formula being checked, and the message shows g
    // without them. Only the verdict is used, so no witness is recorded here.
    for (node_ptr g : refinement_formulas(spec, component)) {
      const TeskSatResult r = check(spec, component, TeskComponent_apply_connection(component, g),
                                    TESK_SAT_REFINEMENT_PROBLEM)
                                  .result;
      if (r == TESK_SAT_UNSAT_UP_TO_BOUND) {
        StreamMgr_nprint_output(
            streams, printer,
            "\nAssertion \n%N\nbelonging to the assumption of the composite component %N \n and "
            "the assumptions and guarantees of all subcomponents is unsatisfiable up to the "
            "bound!\n",
            g, name);
        found = true;
      } else if (r == TESK_SAT_UNSAT) {
        StreamMgr_nprint_output(
            streams, printer,
            "\nAssertion \n%N\nbelonging to the assumptions of the composite component %N \n and "
            "the assumptions and guarantees of all subcomponents is not satisfiable!\n",
            g, name);
        found = true;
      }
    }
  } else {
    OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
      TeskContract_ptr contract = static_cast<TeskContract_ptr>(Oiter_element(it));
      // The flag selects the property of the assumption (true) or of the guarantee (false). It
      // must agree with the formula in the same pair, since the verdict on that formula is filed
      // under this name.
      singles.push_back({TeskSpec_construct_contract_name_prop(spec, component, contract, true),
                         TeskContract_get_assumption(contract)});
      singles.push_back({TeskSpec_construct_contract_name_prop(spec, component, contract, false),
                         TeskContract_get_guarantee(contract)});
    }
  }
  // Serves as a format string: its two %N take the formula first and the component name second.
  // The 32 blanks are part of the printed text.
  const std::string up_to_bound = "Assertion\n%N\nbelonging to component %N" +
                                  std::string(32, ' ') + "is unsatisfiable up to the bound!\n";
  for (auto& [prop_name, g] : singles) {
    const Answer a = check(spec, component, g, TESK_SAT_INTERFACE_PROBLEM);
    if (a.result == TESK_SAT_UNSAT_UP_TO_BOUND) {
      StreamMgr_nprint_error(streams, printer, up_to_bound.c_str(), g, name);
      // Finding no model within the bound does not prove that none exists, so the property becomes
      // unknown rather than failed. It still counts as a finding and holds back the success text.
      TeskSpec_update_property(spec, prop_name, TESK_PROP_UNKNOWN, -1, false);
      found = true;
    } else if (a.result == TESK_SAT_UNSAT) {
      StreamMgr_nprint_output(streams, printer,
                              "\nAssertion\n%N\nbelonging to component %N is not satisfiable!\n", g,
                              name);
      TeskSpec_update_property(spec, prop_name, TESK_PROP_NOT_OK, -1, false);
      found = true;
    } else {
      record_witness(spec, component, a);
      // The witness may be -1 here, when the check left no trace; the property is then OK without
      // a trace number.
      TeskSpec_update_property(spec, prop_name, TESK_PROP_OK, a.witness, false);
    }
  }
  // No property is updated in this loop, because a verdict on the conjunction belongs to neither
  // the assumption's nor the guarantee's property alone.
  for (node_ptr g : conjunctions) {
    const Answer a = check(spec, component, g, TESK_SAT_INTERFACE_PROBLEM);
    if (a.result == TESK_SAT_SAT) {
      record_witness(spec, component, a);
      continue;
    }
    StreamMgr_nprint_output(streams, printer,
                            a.result == TESK_SAT_UNSAT_UP_TO_BOUND
                                ? "\nAssertion \n%N\nbelonging to the conjunction of the "
                                  "assumption and guarantee of component %N is unsatisfiable up "
                                  "to the bound!\n"
                                : "\nAssertion \n%N\nbelonging to the conjunction of the "
                                  "assumption and guarantee of component %N is not satisfiable!\n",
                            g, name);
    found = true;
  }
  return found;
}

// The component's constraint, unless it is TRUE; true when it cannot hold.
bool check_constraint(TeskSpec_ptr spec, TeskComponent_ptr component) {
  KorvuEnv_ptr env = node_env_of(spec);
  node_ptr constraint = TeskComponent_get_constraint(component);
  // A TRUE constraint needs no engine run, so it returns as "nothing found" and leaves no witness.
  if (ExprMgr_is_true(wff_env_expr_mgr(env), constraint)) return false;
  QuietTraces quiet(env);
  // As with refinements, the connected form is checked while the message below prints the
  // constraint as the component holds it.
  const Answer a = check(spec, component, TeskComponent_apply_connection(component, constraint),
                         TESK_SAT_REFINEMENT_PROBLEM);
  if (a.result == TESK_SAT_SAT) {
    record_witness(spec, component, a);
    return false;
  }
  const std::string up_to_bound = "Constraint\n%N\nbelonging to component %N" +
                                  std::string(30, ' ') + "is unsatisfiable up to the bound!\n";
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                         a.result == TESK_SAT_UNSAT_UP_TO_BOUND
                             ? up_to_bound.c_str()
                             : "Constraint\n%N\nbelonging to component %N is not satisfiable!\n",
                         constraint, TeskComponent_get_name(component));
  return true;
}

}  // namespace

void TeskConsistency_validate_contracts(TeskSpec_ptr spec, TeskConsistencyLevel level) {
  KorvuEnv_ptr env = node_env_of(spec);
  bool found = false;
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    TeskComponent_ptr component = static_cast<TeskComponent_ptr>(Oiter_element(it));
    // Two separate tests, because joining them with || would skip the constraint check of a
    // component whose contracts already had a finding.
    if (check_component(spec, component, level)) found = true;
    if (check_constraint(spec, component)) found = true;
  }
  // A specification without components arrives here with nothing found and is reported as a
  // success.
  if (found) return;
  StreamMgr_ptr streams = node_env_streams(env);
  if (level == TESK_CONSISTENCY_COMPLETE) {
    StreamMgr_print_output(streams, "Complete Success: \n");
    StreamMgr_print_output(streams,
                           " - All the conjunctions of the assumption and guarantee \n   of each "
                           "contract are consistent\n");
    StreamMgr_print_output(streams,
                           " - For all composite component, its assumption and assumptions \n   "
                           "of all subcomponents and guarantees of all subcomponents are "
                           "consistent \n");
  } else {
    StreamMgr_print_output(streams, "Success: all the contracts are consistent\n");
  }
}
