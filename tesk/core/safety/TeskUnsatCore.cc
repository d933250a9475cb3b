#include "tesk/core/safety/TeskUnsatCore.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/dumpers/CheckValidationPropDumper.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskRefinement.h"
#include "tesk/core/teskSat.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

struct Builder {
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  NodeList_ptr* params;

  node_ptr make(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, l, r);
  }
  node_ptr param() { return TeskParamUtil_create_parameter(st, params); }

  // Kinds a selector guards as a whole: the truth values, until, always,
  // eventually and the comparisons.
  static bool is_guarded_whole(int kind) {
    return kind == TRUE || kind == FALSE || kind == U || kind == G || kind == F ||
           node_kind_is_relational(kind);
  }
  // The other constants are left as they are.
  static bool is_constant(int kind) { return node_kind_is_constant_leaf(kind); }

  // Implications as disjunctions, equivalences as two implications.
  node_ptr unfold(node_ptr f) {
    if (node_get_type(f) == IMPLIES) return make(OR, make(NOT, car(f)), cdr(f));
    return make(AND, make(IMPLIES, car(f), cdr(f)), make(IMPLIES, cdr(f), car(f)));
  }

  node_ptr positive(node_ptr f) {
    const int kind = node_get_type(f);
    if (is_guarded_whole(kind)) return make(IMPLIES, param(), f);
    switch (kind) {
      case IMPLIES:
      case IFF:
        return positive(unfold(f));
      case OR:
      case AND: {
        node_ptr p1 = param();
        node_ptr p2 = param();
        node_ptr left = positive(car(f));
        return make(kind, make(IMPLIES, p1, left), make(IMPLIES, p2, positive(cdr(f))));
      }
      case NOT: {
        node_ptr inner = negative(car(f));
        return make(IMPLIES, param(), make(NOT, inner));
      }
      default:
        return is_constant(kind) ? f : make(IMPLIES, param(), f);
    }
  }

  // Under a negation a selector may only strengthen its part: the part as
  // it is when set, FALSE when not. Dropping it (!p -> f) would weaken the
  // part and so strengthen the negation, and a core would then claim more
  // than the formulas it comes from.
  node_ptr guard_negative(node_ptr f) {
    return make(AND, make(IMPLIES, make(NOT, param()), ExprMgr_false(wff_env_expr_mgr(env))), f);
  }

  // Each Boolean leaf under the negation has a selector of its own, so a
  // conjunction or disjunction needs none: a dropped disjunct leaves the
  // others, a dropped conjunct makes the whole FALSE.
  node_ptr negative(node_ptr f) {
    const int kind = node_get_type(f);
    if (is_guarded_whole(kind)) return guard_negative(f);
    switch (kind) {
      case IMPLIES:
      case IFF:
        return negative(unfold(f));
      case OR:
      case AND: {
        node_ptr left = negative(car(f));
        return make(kind, left, negative(cdr(f)));
      }
      case NOT:
        return make(NOT, positive(car(f)));
      default:
        return is_constant(kind) ? f : guard_negative(f);
    }
  }
};

// The same formula for printing the instantiation: a part guarded under a
// negation as (!p -> FALSE) & f reads p -> f, which the instantiation keeps
// as f when p is chosen and drops otherwise (under the negation, FALSE
// negated drops the part). Only the connectives the selectors are woven in
// with are walked.
node_ptr printable(KorvuEnv_ptr env, node_ptr f) {
  const int kind = node_get_type(f);
  if (kind != AND && kind != OR && kind != NOT && kind != IMPLIES) return f;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr guard = car(f);
  if (kind == AND && node_get_type(guard) == IMPLIES && node_get_type(car(guard)) == NOT &&
      ExprMgr_is_false(wff_env_expr_mgr(env), cdr(guard))) {
    return NodeMgr_find_node(nodes, IMPLIES, car(car(guard)), cdr(f));
  }
  node_ptr left = printable(env, car(f));
  node_ptr right = cdr(f) == nullptr ? nullptr : printable(env, cdr(f));
  if (left == car(f) && right == cdr(f)) return f;
  return NodeMgr_find_node(nodes, node_get_type(f), left, right);
}

// The engine's answer for a core: has it a run in the check's model, the
// component's constraint included as in the check?
using Ask = std::function<TeskSatResult(node_ptr)>;

// The region is computed over discrete time: in hybrid and timed time a
// step may let time pass, where "then" fails whatever follows, and time
// must diverge, so a set the region calls unsatisfiable may have runs
// there (!(X b) & !(X !b)), one it calls minimal may have an unsatisfiable
// part, and a property unsatisfiable only because its runs could not let
// time pass gets no core at all. In those domains the validation's own
// engine decides, with the check's algorithm and bound: each core of the
// region is shrunk while it stays without a run (and left out when it has
// one), and when none is left a core is shrunk from all the selectors.
// The region computation raises "bmc_length" as it goes; the engine is
// asked at the bound the check had, so that the two answer alike. In a
// component's context an asynchronous component's possibility or
// entailment is asked with its stuttering conditions, as the check and
// the region ask it: over free stutter events every subcomponent could
// stutter at once, and a core the check proved would get a run.
Ask engine_question(TeskSpec_ptr spec, TeskComponent_ptr component, HrcNode_ptr arch,
                    node_ptr context, int algorithm, int bound, bool stuttering) {
  KorvuEnv_ptr env = node_env_of(spec);
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_DISCRETE) return nullptr;
  node_ptr constraint =
      TeskComponent_apply_connection(component, TeskComponent_get_constraint(component));
  // Over a hybrid architecture the validation check has the stuttering
  // conditions among its premises; the discrete and timed models of the
  // architecture are asked without them.
  const bool hybrid = TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID;
  if ((arch == nullptr || hybrid) && stuttering) {
    ExprMgr_ptr exprs = wff_env_expr_mgr(env);
    constraint = ExprMgr_and(exprs, constraint,
                             TeskAsync_apply_stuttering(spec, component, ExprMgr_true(exprs)));
  }
  return [=](node_ptr core) {
    node_ptr formula = NodeMgr_find_node(node_env_node_mgr(env), AND, core, constraint);
    OptsHandler_ptr opts = node_env_options(env);
    const BmcLengthScope length(opts, bound);
    // Without counterexamples the engine keeps no witness: the question
    // neither prints a trace nor changes the numbers of the traces to come.
    const bool traces = opt_counter_examples(opts);
    unset_counter_examples(opts);
    TeskSatResult result = TESK_SAT_UNSAT;
    try {
      result = arch == nullptr ? TeskSat_check_satisfiability(spec, component, formula, algorithm,
                                                              TESK_SAT_REFINEMENT_PROBLEM)
                               : TeskSat_check_satisfiability_in_context(
                                     spec, component, arch, context, formula, algorithm);
    } catch (...) {
      if (traces) set_counter_examples(opts);
      throw;
    }
    if (traces) set_counter_examples(opts);
    return result;
  };
}

// The region's encoders know no clocks: with one declared anywhere the
// cores of timed time come from the engine alone.
bool declares_clock(TeskSpec_ptr spec) {
  OLIST_FOREACH(TeskSpec_get_component_list(spec), c) {
    SymbTable_ptr st =
        TeskComponent_get_symb_table(static_cast<TeskComponent_ptr>(Oiter_element(c)));
    SymbTableIter it;
    for (SymbTable_gen_iter(st, &it, STT_VAR); !SymbTable_iter_is_end(st, &it);
         SymbTable_iter_next(st, &it)) {
      if (SymbType_is_clock(SymbTable_get_var_type(st, SymbTable_iter_get_symbol(st, &it)))) {
        return true;
      }
    }
  }
  return false;
}

// The region is computed over discrete steps, where a derivative or an
// event clock means nothing: its walkers stop at them, written or reached
// through a define. The engine of the check reads them in its own time
// domain.
bool reads_time_flow(TeskComponent_ptr component, node_ptr formula) {
  return TeskNode_find_time_flow_operator(TeskComponent_get_symb_table(component), formula,
                                          nullptr) != nullptr;
}

using Selectors = std::vector<node_ptr>;

Selectors selectors_of(NodeList_ptr list) {
  Selectors result;
  if (list == nullptr) return result;
  NODE_LIST_FOREACH(list, it) result.push_back(NodeList_get_elem_at(list, it));
  return result;
}

// The most parts among which the engine looks for every core.
constexpr size_t kMaxParts = 16;

struct CorePrinter {
  TeskSpec_ptr spec;
  TeskValidationProp_ptr prop;
  node_ptr negated;
  Olist_ptr pairs;
  NodeList_ptr params;
  SymbTable_ptr st;
  CheckValidationPropDumper_ptr dumper;
  Ask ask;
  int bound;  // the check's, for the notes
  int number = 1;
  std::set<Selectors> printed;
  // A core was left out because the engine answered within its bound only.
  bool unproved = false;

  KorvuEnv_ptr env() const { return node_env_of(spec); }

  // The pair's formula (the negated conjunction too) as printed for the
  // chosen selectors, dropped parts cut out; null when nothing is left.
  // With value, each dropped part reads as TRUE in its place: what the
  // engine is asked.
  node_ptr instantiate(node_ptr formula, const Selectors& chosen, bool value = false) const {
    NodeList_ptr list = NodeList_create();
    for (node_ptr p : chosen) NodeList_append(list, p);
    node_ptr result = nullptr;
    try {
      result = value ? TeskParamUtil_instantiate_parameters(env(), formula, list, params, st)
                     : TeskParamUtil_remove_parameters(env(), printable(env(), formula), list,
                                                       params, st);
    } catch (...) {
      NodeList_destroy(list);
      throw;
    }
    NodeList_destroy(list);
    return result;
  }

  // What the core of the chosen selectors negates, as printed; null when
  // nothing is left.
  node_ptr core_of(const Selectors& chosen) const {
    node_ptr core = instantiate(negated, chosen);
    if (core == nullptr) return nullptr;
    // The instantiated negation keeps its operator: the core is what it negates.
    return node_get_type(core) == NOT ? car(core) : core;
  }

  // The engine's answer for the value of the conjunction for the chosen
  // selectors (the negation's operand: under the negation a dropped part
  // would read as FALSE). Nothing left is asked too: under a constraint
  // without runs no property is part of the reason. Only a proof counts
  // as no run: a bounded engine that found no witness within its bound
  // (the hybrid engine stops its k-liveness at the BMC length) says
  // nothing of longer runs, and a core accepted on it could be
  // satisfiable.
  TeskSatResult answer(const Selectors& chosen) const {
    node_ptr core = instantiate(car(negated), chosen, true);
    if (core == nullptr) core = ExprMgr_true(wff_env_expr_mgr(env()));
    return ask(core);
  }

  // Drops each selector in turn while the rest still has no run; the
  // formula only weakens as selectors go, so once a round drops nothing
  // the result is minimal (a selector kept in one round may be needed no
  // more once a later one is gone, as the disjunct of a dropped disjunct).
  // Minimal as far as the engine proves: *doubtful tells whether the last
  // round kept a selector on an answer within the bound only.
  Selectors shrink(Selectors chosen, bool* doubtful) const {
    for (bool dropped = true; dropped;) {
      dropped = false;
      *doubtful = false;
      for (size_t i = 0; i < chosen.size();) {
        Selectors trial = chosen;
        trial.erase(trial.begin() + static_cast<std::ptrdiff_t>(i));
        const TeskSatResult result = answer(trial);
        if (result == TESK_SAT_UNSAT) {
          chosen = std::move(trial);
          dropped = true;
        } else {
          if (result == TESK_SAT_UNSAT_UP_TO_BOUND) *doubtful = true;
          ++i;
        }
      }
    }
    return chosen;
  }

  // Prints the core of the chosen selectors unless it has a run or was
  // printed already; proved when the check itself proved it has none.
  void print(Selectors chosen, bool proved = false) {
    node_ptr kept = core_of(chosen);
    if (kept == nullptr) return;
    bool doubtful = false;
    if (ask) {
      const TeskSatResult result = proved ? TESK_SAT_UNSAT : answer(chosen);
      if (result == TESK_SAT_UNSAT_UP_TO_BOUND) unproved = true;
      if (result != TESK_SAT_UNSAT) return;
      chosen = shrink(std::move(chosen), &doubtful);
      kept = core_of(chosen);
      // The constraint alone has no run: no property is part of the reason.
      if (kept == nullptr) return;
    }
    emit(std::move(chosen), kept, doubtful);
  }

  // Prints the core of the chosen selectors, what it negates being kept,
  // unless it was printed already.
  void emit(Selectors chosen, node_ptr kept, bool doubtful) {
    Selectors key = chosen;
    std::sort(key.begin(), key.end());
    if (!printed.insert(key).second) return;
    KorvuEnv_ptr e = env();
    StreamMgr_ptr streams = node_env_streams(e);
    MasterPrinter_ptr printer = node_env_wff_printer(e);
    const unsigned kind = TeskValidationProp_get_validation_type(prop);
    StreamMgr_nprint_output(streams, printer, "\nUnsat core %d: %N\n\n", number, kept);
    CheckValidationPropDumper_start_print_unsat_core(dumper, number, kept);
    int index = 1;
    const int last = Olist_get_size(pairs);
    OLIST_FOREACH(pairs, p) {
      node_ptr pair = static_cast<node_ptr>(Oiter_element(p));
      node_ptr part = instantiate(cdr(pair), chosen);
      if (part != nullptr) {
        if (index < last) {
          StreamMgr_nprint_output(streams, printer, "Subformula of '%N': %N\n", car(pair), part);
          CheckValidationPropDumper_print_sub_formula(dumper, car(pair), part);
        } else {
          CheckValidationPropDumper_print_sub_formula(dumper, car(pair), part);
          const char* text =
              kind == TESK_VALIDATION_ENTAILMENT    ? "Subformula of '%N' (Assertion): %N\n"
              : kind == TESK_VALIDATION_POSSIBILITY ? "Subformula of '%N' (Possibility): %N\n"
                                                    : "Subformula of '%N': %N\n";
          StreamMgr_nprint_output(streams, printer, text, car(pair), part);
        }
      }
      ++index;
    }
    CheckValidationPropDumper_end_print_unsat_core(dumper);
    if (doubtful) {
      StreamMgr_print_output(streams,
                             "\nUnsat core %d may not be minimal: without a part of it the engine "
                             "found no run within the bound %d but could not prove that there is "
                             "none.\n",
                             number, bound);
    }
    ++number;
  }

  // The cores that those printed so far leave out, each one a minimal set
  // of parts without a run. The sets with a run are closed under subsets
  // and those without one under supersets, so each seed is a largest set
  // that holds no core found and lies in no set known to have a run.
  // Without a run it is shrunk to a new core; with one, every set a part
  // larger holds a core found (it is no seed), so it is a largest set
  // with a run. An answer within the bound only settles the seed as well,
  // and says a core may be missing. Each seed settles sets no later seed
  // reaches, and the search ends when every set is settled. The sets are
  // bit masks over the parts, which are at most kMaxParts.
  void enumerate(const Selectors& all) {
    const size_t n = all.size();
    if (n > kMaxParts) {
      StreamMgr_print_output(node_env_streams(env()),
                             "\nOther unsat cores are not looked for: the question has more than "
                             "%d parts.\n",
                             static_cast<int>(kMaxParts));
      return;
    }
    std::map<node_ptr, unsigned> index;
    for (size_t i = 0; i < n; ++i) index.emplace(all[i], static_cast<unsigned>(i));
    auto mask_of = [&](const Selectors& chosen) {
      uint32_t mask = 0;
      for (node_ptr p : chosen) mask |= 1u << index.at(p);
      return mask;
    };
    auto members = [&](uint32_t mask) {
      Selectors chosen;
      for (size_t i = 0; i < n; ++i) {
        if ((mask >> i & 1u) != 0) chosen.push_back(all[i]);
      }
      return chosen;
    };
    std::vector<uint32_t> cores;
    std::vector<uint32_t> runs;
    for (const Selectors& key : printed) cores.push_back(mask_of(key));
    auto unsettled = [&](uint32_t mask) {
      for (uint32_t core : cores) {
        if ((mask & core) == core) return false;
      }
      for (uint32_t run : runs) {
        if ((mask & ~run) == 0) return false;
      }
      return true;
    };
    for (;;) {
      bool found = false;
      uint32_t seed = 0;
      // The sets of each size in turn, from all the parts down to none.
      for (size_t size = n; !found && size > 0; --size) {
        for (uint32_t mask = (1u << size) - 1; mask < (1u << n);) {
          if (unsettled(mask)) {
            seed = mask;
            found = true;
            break;
          }
          const uint32_t low = mask & (~mask + 1u);
          const uint32_t high = mask + low;
          mask = (((high ^ mask) >> 2) / low) | high;
        }
      }
      if (!found) {
        if (!unsettled(0)) return;
        seed = 0;
      }
      const TeskSatResult result = answer(members(seed));
      if (result != TESK_SAT_UNSAT) {
        if (result == TESK_SAT_UNSAT_UP_TO_BOUND) unproved = true;
        runs.push_back(seed);
        continue;
      }
      bool doubtful = false;
      const Selectors core = shrink(members(seed), &doubtful);
      cores.push_back(mask_of(core));
      node_ptr kept = core_of(core);
      // The constraint alone has no run: no property is part of the reason.
      if (kept == nullptr) return;
      emit(core, kept, doubtful);
    }
  }
};

void print_unsat_cores(TeskSpec_ptr spec, TeskComponent_ptr component, TeskValidationProp_ptr prop,
                       node_ptr negated, Olist_ptr pairs, node_ptr region, NodeList_ptr params,
                       SymbTable_ptr st, CheckValidationPropDumper_ptr dumper, const Ask& ask,
                       int bound) {
  KorvuEnv_ptr env = node_env_of(spec);
  CorePrinter printer{spec, prop, negated, pairs, params, st, dumper, ask, bound, 1, {}};
  std::vector<Selectors> minimal;
  if (region != nullptr) {
    // The set and each list are released on an error's unwind too.
    struct Owned {
      Set_t sets = nullptr;
      NodeList_ptr chosen = nullptr;
      ~Owned() {
        if (chosen != nullptr) NodeList_destroy(chosen);
        if (sets != nullptr) Set_ReleaseSet(sets);
      }
    } owned;
    owned.sets =
        TeskParamUtil_generate_minimal_params_set(env, region, SymbTable_copy(st, nullptr));
    for (Set_Iterator_t it = Set_GetFirstIter(owned.sets); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      TeskParamUtil_min_params_formula_to_list(
          env, static_cast<node_ptr>(Set_GetMember(owned.sets, it)), &owned.chosen);
      minimal.push_back(selectors_of(owned.chosen));
      if (owned.chosen != nullptr) NodeList_destroy(owned.chosen);
      owned.chosen = nullptr;
    }
  }
  for (Selectors& chosen : minimal) printer.print(std::move(chosen));
  // With every selector the formula is the checked question, which the
  // check proved without runs, though the engine may not prove it again
  // in the shape the selectors give it. An asynchronous component's
  // possibility or entailment was asked with its stuttering conditions,
  // which the cores leave out: the engine decides there.
  if (ask && printer.number == 1) {
    const bool proved = !TeskComponent_is_async(component) ||
                        TeskValidationProp_get_validation_type(prop) == TESK_VALIDATION_CONSISTENCY;
    printer.print(selectors_of(params), proved);
  }
  // Where the engine decides, the region's cores (or the one shrunk from
  // all the parts) need not be all of them.
  if (ask) printer.enumerate(selectors_of(params));
  // A bounded answer shows no core and proves none absent: say so rather
  // than end in silence.
  if (printer.unproved) {
    StreamMgr_print_output(
        node_env_streams(env),
        printer.number == 1
            ? "\nNo unsat core shown: the engine found no run within the bound %d but could "
              "not prove that there is none.\n"
            : "\nAn unsat core may be missing: the engine found no run within the bound %d but "
              "could not prove that there is none.\n",
        bound);
  }
}

// In hybrid and timed time the engine decides the cores and the region
// only proposes them. Over an architecture's model (an asynchronous one,
// whose stuttering leaves the synthesis' completeness check without an
// answer) the region may not be computable; the engine then finds the
// cores from all the selectors rather than the check failing after its
// verdict. Over discrete time the region is the answer, and its failure
// stays the check's.
node_ptr proposed_region(KorvuEnv_ptr env, const Ask& ask,
                         const std::function<node_ptr()>& compute) {
  if (!ask) return compute();
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* errors = StreamMgr_reset_error_stream(streams);
  node_ptr region = nullptr;
  const bool fine = ErrorMgr_protect(node_env_error_mgr(env), [&] { region = compute(); });
  StreamMgr_set_error_stream(streams, errors);
  if (fine) return region;
  StreamMgr_print_output(streams,
                         "\nNo parameter region: the engine looks for the cores among all the "
                         "parts.\n");
  return nullptr;
}

}  // namespace

node_ptr get_parameterized_formula(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr formula,
                                   NodeList_ptr* params) {
  return Builder{env, st, params}.positive(formula);
}

node_ptr get_neg_parameterized_formula(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr formula,
                                       NodeList_ptr* params) {
  return Builder{env, st, params}.negative(formula);
}

int TeskComputeUnsatCore_on_validation_prop(TeskSpec_ptr spec, TeskComponent_ptr component,
                                            HrcNode_ptr arch, Olist_ptr contexts,
                                            TeskValidationProp_ptr prop,
                                            CheckValidationPropDumper_ptr dumper, int algorithm) {
  KorvuEnv_ptr env = node_env_of(spec);
  if (algorithm == TESK_ALGO_AUTO) algorithm = TeskSpec_get_default_algorithm(spec);
  // The region computation leaves "bmc_length" at the bound it ended
  // with; the checks after this one run at the user's bound again.
  OptsHandler_ptr opts = node_env_options(env);
  const int bound = get_bmc_pb_length(opts);
  const BmcLengthScope length(opts, -1);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  SymbTable_ptr comp_st = TeskComponent_get_symb_table(component);
  NodeList_ptr params = NodeList_create();
  Olist_ptr pairs = Olist_create();
  node_ptr conjunction = nullptr;
  auto add = [&](node_ptr name, node_ptr formula) {
    node_ptr f = get_parameterized_formula(env, comp_st, formula, &params);
    Olist_append(pairs, NodeMgr_cons(nodes, name, f));
    conjunction = conjunction == nullptr ? f : NodeMgr_find_node(nodes, AND, conjunction, f);
  };
  Olist_ptr resolved = TeskValidationProp_get_resolved_fid(env, prop);
  OLIST_FOREACH(resolved, it) {
    node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
    add(car(pair), cdr(pair));
  }
  const unsigned kind = TeskValidationProp_get_validation_type(prop);
  if (kind != TESK_VALIDATION_CONSISTENCY) {
    node_ptr assertion = TeskValidationProp_get_assertion_resolved(env, prop);
    if (kind == TESK_VALIDATION_ENTAILMENT)
      assertion = NodeMgr_find_node(nodes, NOT, assertion, nullptr);
    add(TeskValidationProp_get_assertion(prop), assertion);
  }
  node_ptr negated = NodeMgr_find_node(nodes, NOT, conjunction, nullptr);
  StreamMgr_print_output(node_env_streams(env), "\nComputing unsat cores: \n\n");
  SymbTable_ptr refinement_st = Tesk_Refinement_compute_symb_table(component);
  SymbTable_ptr st =
      TeskParamUtil_declare_params_and_fresh_vars(env, refinement_st, params, nullptr);
  // The region of an architecture context is computed over the discrete
  // model of the architecture, which has none of a hybrid one's flows.
  const int domain = TeskTimeDomain_get_time_domain(env);
  const bool engine_only = (domain == TESK_TIME_DOMAIN_TIMED && declares_clock(spec)) ||
                           (domain == TESK_TIME_DOMAIN_HYBRID && arch != nullptr) ||
                           reads_time_flow(component, conjunction) ||
                           reads_time_flow(component, TeskComponent_get_constraint(component));
  const bool stuttering = TeskComponent_is_async(component) && kind != TESK_VALIDATION_CONSISTENCY;
  const bool fine = ErrorMgr_protect(errmgr, [&] {
    if (arch == nullptr) {
      // The check asks the properties under the component's constraint:
      // a set inconsistent only with it is a core too. The architecture's
      // model holds the constraint already. An asynchronous component's
      // possibility or entailment is asked with its stuttering conditions,
      // and any question with the fairness when it is set: the properties
      // speak of the subcomponents' own steps, and over free stutter events
      // every subcomponent could stutter for ever and leave no core.
      ExprMgr_ptr exprs = wff_env_expr_mgr(env);
      node_ptr constraint =
          TeskComponent_apply_connection(component, TeskComponent_get_constraint(component));
      if (stuttering) {
        constraint = ExprMgr_and(exprs, constraint,
                                 TeskAsync_apply_stuttering(spec, component, ExprMgr_true(exprs)));
      }
      constraint = TeskAsync_add_gf_not_stutter(component, constraint);
      node_ptr asked = negated;
      if (!ExprMgr_is_true(wff_env_expr_mgr(env), constraint)) {
        asked = NodeMgr_find_node(nodes, NOT,
                                  NodeMgr_find_node(nodes, AND, constraint, conjunction), nullptr);
      }
      const Ask ask =
          engine_question(spec, component, nullptr, nullptr, algorithm, bound, stuttering);
      node_ptr region = nullptr;
      if (!engine_only) {
        const TeskCheckSubject subject(component);
        region = proposed_region(env, ask, [&] {
          return TeskParamUtil_compute_param_region(env, spec, asked, params, st);
        });
      }
      print_unsat_cores(spec, component, prop, negated, pairs, region, params, st, dumper, ask,
                        bound);
      return;
    }
    MasterPrinter_ptr printer = node_env_wff_printer(env);
    OLIST_FOREACH(contexts, it) {
      auto* context = static_cast<node_ptr>(Oiter_element(it));
      StreamMgr_nprint_output(node_env_streams(env), printer, "\nUnsat cores for context '%N':\n\n",
                              context);
      const Ask ask = engine_question(spec, component, arch, context, algorithm, bound, stuttering);
      node_ptr region = nullptr;
      if (!engine_only) {
        const TeskCheckSubject subject(component);
        region = proposed_region(env, ask, [&] {
          return TeskParamUtil_TeskParamUtil_compute_param_region_imp(env, spec, arch, negated,
                                                                      params, context);
        });
      }
      print_unsat_cores(spec, component, prop, negated, pairs, region, params, st, dumper, ask,
                        bound);
    }
  });
  SymbTable_destroy(st);
  TeskSymbTable_destroy(refinement_st);
  OLIST_FOREACH(pairs, it) NodeMgr_free_node(nodes, static_cast<node_ptr>(Oiter_element(it)));
  Olist_destroy(pairs);
  OLIST_FOREACH(resolved, it) NodeMgr_free_node(nodes, static_cast<node_ptr>(Oiter_element(it)));
  Olist_destroy(resolved);
  NodeList_destroy(params);
  if (!fine) ErrorMgr_korvu_exit(errmgr, 1);
  return 0;
}
