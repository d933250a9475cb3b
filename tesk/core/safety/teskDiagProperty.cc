#include "tesk/core/safety/teskDiagProperty.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/reqan/ReqanProxy.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tabri/core/reqan/ltlmc.h"
#include "tabri/core/time/TimedTrace.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskSpecTraces.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/prop/TeskProp.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskSat.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

std::string text(KorvuEnv_ptr env, node_ptr n) {
  char* s = sprint_node(node_env_wff_printer(env), TeskNode_remove_nil_context_from_expr(env, n));
  std::string result = s != nullptr ? s : "";
  FREE(s);
  return result;
}

// What one check on a trace owns; released whatever way it ends, the
// proxy putting the environment's symbol table and machines back.
struct TraceCheck {
  KorvuEnv_ptr env;
  HrcNode_ptr root = nullptr;
  SymbTable_ptr st = nullptr;
  FlatHierarchy_ptr fh = nullptr;
  ReqanProxy_ptr proxy = nullptr;
  Prop_ptr prop = nullptr;

  void clear() {
    if (prop != nullptr) Prop_destroy(prop);
    prop = nullptr;
    TeskSat_release_proxy(env, proxy, fh);
    proxy = nullptr;
    fh = nullptr;
    if (st != nullptr) TeskSymbTable_destroy(st);
    st = nullptr;
    if (root != nullptr) HrcNode_destroy_recur(root);
    root = nullptr;
  }
  ~TraceCheck() { clear(); }
};

// Whether the symbol is one of the variables the hybrid analysis gives each
// process: its event, its time and its elapsed time (or the global ones).
// A counterexample of a hybrid check carries them, but no contract formula
// can name them (the names are reserved in hybrid models) and no problem
// built from the contracts declares them.
bool is_hybrid_layer_var(KorvuEnv_ptr env, node_ptr symbol) {
  node_ptr name = node_get_type(symbol) == DOT ? cdr(symbol) : symbol;
  return name == sen_vil_utils_get_event_symbol(env) ||
         name == sen_vil_utils_get_time_symbol(env) || name == sen_vil_utils_get_delta_symbol(env);
}

// Whether st declares every variable of the trace's language. (The
// trace's table also holds what its check added, such as the tableau of an
// LTL property, which no model of the component declares; and in hybrid
// time the variables of the hybrid analysis, which the check on the trace
// leaves out as it keeps only the formula's language.)
bool includes(KorvuEnv_ptr env, SymbTable_ptr st, Trace_ptr trace) {
  const bool hybrid = TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID;
  TraceSymbolsIter iter;
  Trace_symbols_iter(&iter, trace, TRACE_ITER_SF_VARS | TRACE_ITER_I_VARS);
  node_ptr symbol = nullptr;
  while (Trace_symbols_iter_fetch(&iter, &symbol)) {
    if (SymbTable_is_symbol_declared(st, symbol)) continue;
    if (hybrid && is_hybrid_layer_var(env, symbol)) continue;
    return false;
  }
  return true;
}

TeskComponent_ptr trace_component(TeskSpec_ptr spec, Trace_ptr trace) {
  return TeskSpec_get_comp_info_from_trace(spec, Trace_get_id(trace) - 1);
}

// Ends the check: the trace does not speak the formula's names.
void different_languages(KorvuEnv_ptr env, Trace_ptr trace, node_ptr formula) {
  Tesk_warning_or_error_message(env, 0,
                                "The language of the trace %d and the property '%s' are "
                                "different. \n",
                                Trace_get_id(trace), text(env, formula).c_str());
}

// The instance of the component (its path from the system) that is written
// as the text, after the given context; none when no instance is.
node_ptr instance_written(TeskSpec_ptr spec, TeskComponent_ptr component,
                          const std::string& written, node_ptr context) {
  KorvuEnv_ptr env = node_env_of(spec);
  node_ptr found = nullptr;
  Olist_ptr all = TeskSpec_get_all_component_instances(spec, component);
  OLIST_FOREACH(all, it) {
    node_ptr instance = static_cast<node_ptr>(Oiter_element(it));
    if (text(env, CompileFlatten_concat_contexts(env, context, instance)) == written) {
      found = instance;
    }
  }
  Olist_destroy(all);
  return found;
}

// The instance a proof obligation of a subcomponent was checked in over the
// whole architecture: the head of its name when that is an instance of its
// component (the name has the component's own name there otherwise); none
// for the system's obligations.
node_ptr obligation_instance(TeskSpec_ptr spec, TeskProp_ptr p) {
  KorvuEnv_ptr env = node_env_of(spec);
  TeskComponent_ptr component = TeskProp_get_component(p);
  if (component == nullptr || component == TeskSpec_get_system_component(spec)) return nullptr;
  node_ptr name = Prop_get_name(TeskProp_get_prop(p));
  if (name == nullptr || node_get_type(name) != DOT) return nullptr;
  return instance_written(spec, component, text(env, TeskNode_pop_context(env, name)), nullptr);
}

// The instance of the trace's component (its path from the system) that a
// check over the whole architecture produced the trace in; none for a trace
// of a check made in the component itself. The property the check filed the
// trace under tells: a proof obligation of the instance by the head of its
// name, a validation property checked in the architecture by the context
// its name ends with.
node_ptr trace_instance(TeskSpec_ptr spec, Trace_ptr trace) {
  KorvuEnv_ptr env = node_env_of(spec);
  TeskComponent_ptr component = trace_component(spec, trace);
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  if (component == nullptr || component == system) return nullptr;
  const int number = Trace_get_id(trace);
  TeskPropDbAccessor_ptr db = TeskPropDbAccessor_of(env);
  for (int i = 0;; ++i) {
    TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(db, i);
    if (p == nullptr) return nullptr;
    if (Prop_get_trace(TeskProp_get_prop(p)) != number) continue;
    const unsigned category = TeskProp_get_category_prop(p);
    if (category == TESK_PROP_PROOF_OBLIGATION) {
      if (TeskProp_get_component(p) == component) return obligation_instance(spec, p);
      continue;
    }
    if (category < TESK_PROP_CONSISTENCY || category > TESK_PROP_ENTAILMENT) continue;
    const std::string name = text(env, Prop_get_name(TeskProp_get_prop(p)));
    const std::string::size_type in = name.rfind(" IN ");
    if (in == std::string::npos) continue;
    node_ptr found = instance_written(spec, component, name.substr(in + 4),
                                      Tesk2Hrc_component_context(env, system));
    if (found != nullptr) return found;
  }
}

// The formula (over the names of the trace's component, or of the given
// one) on the trace: 0 satisfied, 1 not, anything else a check that could
// not be made. The model is the smallest of the component's interface, its
// refinement and the whole architecture that speaks the formula's and the
// trace's names. A formula of a component checked in one of its instances
// of the whole architecture (instance: its path from the system, by default
// the one the trace was produced in) is read there, over the architecture.
int check_formula_on_trace(TeskSpec_ptr spec, node_ptr formula, Trace_ptr trace, int loopback,
                           bool use_smt, TeskComponent_ptr language = nullptr,
                           node_ptr instance = nullptr) {
  KorvuEnv_ptr env = node_env_of(spec);
  TeskComponent_ptr component = language != nullptr ? language : trace_component(spec, trace);
  formula = TeskNode_remove_nil_context_from_expr(env, formula);
  // A trace the current contract model did not produce (one stored before
  // an instantiation command replaced the model) names no component of it.
  if (component == nullptr) different_languages(env, trace, formula);
  // A trace holds the values of the variables at its steps, not their
  // derivatives: a formula over der() is not in its language. Said as a
  // check that could not be made, so that a walk over many formulas goes on.
  if (TeskNode_contains_node_type(formula, HRELTL_DER)) {
    StreamMgr_print_error(node_env_streams(env),
                          "The language of the trace %d and the property '%s' are different. \n",
                          Trace_get_id(trace), text(env, formula).c_str());
    return -1;
  }
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  if (instance == nullptr && language == nullptr && component != nullptr) {
    instance = trace_instance(spec, trace);
  }
  // In an instance the architecture is the system's hierarchy, also for a
  // leaf (whose own is its implementation alone).
  const bool in_instance = instance != nullptr && component != system;
  std::vector<TeskSatProblem> kinds;
  if (in_instance) {
    kinds = {TESK_SAT_WHOLE_ARCHITECTURE};
  } else if (TeskSyntacticCheck_contains_subsubcomponent_symbols(component, formula)) {
    kinds = {TESK_SAT_WHOLE_ARCHITECTURE};
  } else if (TeskSyntacticCheck_contains_subcomponent_symbols(component, formula)) {
    kinds = {TESK_SAT_REFINEMENT_PROBLEM, TESK_SAT_WHOLE_ARCHITECTURE};
  } else {
    kinds = {TESK_SAT_INTERFACE_PROBLEM, TESK_SAT_REFINEMENT_PROBLEM, TESK_SAT_WHOLE_ARCHITECTURE};
  }
  set_dynamic_reorder(node_env_options(env));
  TraceCheck c{env};
  bool found = false;
  for (TeskSatProblem kind : kinds) {
    c.clear();
    c.root = TeskSat_build_problem_hrc(spec, in_instance ? system : component, kind);
    c.st = TeskSymbTable_create(env);
    c.fh = TeskSat_flatten_hierarchy(env, c.root, c.st);
    if (includes(env, c.st, trace)) {
      found = true;
      break;
    }
  }
  if (!found) different_languages(env, trace, formula);
  node_ptr context = in_instance ? CompileFlatten_concat_contexts(
                                       env, Tesk2Hrc_component_context(env, system), instance)
                                 : Tesk2Hrc_component_context(env, component);
  c.prop = Prop_create_partial(env, Compile_FlattenSexp(c.st, formula, context), Prop_Ltl);
  // The model lends the check its language, not its fairness: the formula
  // is read on the trace as it is. Under the model's JUSTICE a trace that is
  // not fair (a witness found before a fairness option was set) would match
  // no lasso and be taken for one that does not loop.
  FlatHierarchy_set_justice(c.fh, nullptr);
  FlatHierarchy_set_compassion(c.fh, nullptr);
  c.proxy =
      ReqanProxy_create(env, c.fh, REQAN_PROXY_TYPE_DISCRETE, REQAN_PROXY_LANGUAGE_DEFAULT, false);
  // The check reads the encodings and the scalar model only, by SAT or by
  // SMT: no BDD machine, which integer and real variables do not have.
  ReqanProxy_set_up(c.proxy, REQAN_PROXY_SETUP_SMT);
  return Ltlmc_check_ltlspec_on_trace(env, c.prop, trace, loopback, use_smt);
}

TeskValidationProp_ptr validation_prop_of(KorvuEnv_ptr env, TeskProp_ptr p) {
  // Questions asked with -p share one name, and the component keeps only
  // the last: the entry's own record is the question it answered.
  TeskValidationProp_ptr own = TeskProp_get_validation_prop(p);
  if (own != nullptr) return own;
  node_ptr name = Prop_get_name(TeskProp_get_prop(p));
  const std::string last = text(env, TeskNode_uncontextualize_symbol(env, name));
  return TeskComponent_get_validation_prop(TeskProp_get_component(p), last.c_str());
}

// The formula a property of the database stands for, over its component's
// names.
node_ptr property_formula(KorvuEnv_ptr env, TeskProp_ptr p) {
  const unsigned category = TeskProp_get_category_prop(p);
  if (category >= TESK_PROP_CONSISTENCY && category <= TESK_PROP_ENTAILMENT) {
    TeskValidationProp_ptr v = validation_prop_of(env, p);
    if (v == nullptr) return nullptr;
    Prop_ptr resolved = TeskValidationProp_resolve_formula(env, v);
    node_ptr formula = Prop_get_expr_core(resolved);
    Prop_destroy(resolved);
    return formula;
  }
  return TeskComponent_apply_connection(TeskProp_get_component(p),
                                        Prop_get_expr_core(TeskProp_get_prop(p)));
}

// The output stream is detached while a check runs, so that only the
// debugging lines reach the command's output.
struct Silenced {
  StreamMgr_ptr streams;
  FILE* saved;
  explicit Silenced(StreamMgr_ptr s) : streams(s), saved(StreamMgr_reset_output_stream(s)) {}
  ~Silenced() { StreamMgr_set_output_stream(streams, saved); }
};

struct Walk {
  TeskSpec_ptr spec;
  KorvuEnv_ptr env;
  Trace_ptr trace;
  int loopback;
  bool quiet;
  bool use_smt;
  // The component whose names the walk's formulas use, when not the
  // trace's own.
  TeskComponent_ptr language = nullptr;
  // The instance of the walk's component the trace was produced in, for a
  // check made over the whole architecture.
  node_ptr instance = nullptr;

  StreamMgr_ptr streams() const { return node_env_streams(env); }
  std::string t(node_ptr n) const { return text(env, n); }
  int number() const { return Trace_get_id(trace); }
  node_ptr mk(int kind, node_ptr a, node_ptr b = nullptr) const {
    return NodeMgr_find_node(node_env_node_mgr(env), kind, a, b);
  }

  int check(node_ptr f) const {
    // A name the resolution leaves without formula has nothing to check.
    if (f == nullptr) return -1;
    Silenced quiet_output(streams());
    return check_formula_on_trace(spec, f, trace, loopback, use_smt, language, instance);
  }

  void verdict(const char* what, node_ptr f, int r) const {
    if (r == 1) {
      StreamMgr_print_output(streams(), "   %s\"%s\" is not satisfied on trace \"%d\"\n", what,
                             t(f).c_str(), number());
    } else if (r == 0 && !quiet) {
      StreamMgr_print_output(streams(), "   %s\"%s\" is satisfied on trace \"%d\"\n", what,
                             t(f).c_str(), number());
    }
  }
  void assumption(node_ptr f) const {
    verdict("Assumption:  ", f, check(f));
    check_subformulas(f);
  }
  void guarantee(node_ptr f) const {
    verdict("Guarantee:   ", f, check(f));
    check_subformulas(f);
  }

  void add(std::vector<node_ptr>* list, std::set<node_ptr>* seen, node_ptr f) const {
    if (seen->insert(tesk_normalize(env, f)).second) list->push_back(f);
  }
  void collect_temporal_subformulas(std::vector<node_ptr>* list, std::set<node_ptr>* seen,
                                    node_ptr f) const {
    add(list, seen, f);
    const int k = node_get_type(f);
    node_ptr a = car(f);
    if (a == nullptr) return;
    const int inner = node_get_type(a);
    if (k == G && inner == IFF) {
      add(list, seen, mk(G, mk(IMPLIES, car(a), cdr(a))));
      add(list, seen, mk(G, mk(IMPLIES, cdr(a), car(a))));
    } else if (k == G && inner == AND) {
      collect_temporal_subformulas(list, seen, mk(G, car(a)));
      collect_temporal_subformulas(list, seen, mk(G, cdr(a)));
    } else if (k == F && (inner == OR || inner == IMPLIES)) {
      collect_temporal_subformulas(list, seen, mk(F, car(a)));
      collect_temporal_subformulas(list, seen, mk(F, cdr(a)));
    }
  }
  void collect_sub_formulas(std::vector<node_ptr>* list, std::set<node_ptr>* seen,
                            node_ptr f) const {
    if (f == nullptr || seen->count(tesk_normalize(env, f)) != 0) return;
    if (Node_is_temporal_op(f)) {
      collect_temporal_subformulas(list, seen, f);
      return;
    }
    add(list, seen, f);
    const int k = node_get_type(f);
    if (k == IMPLIES || k == IFF || k == OR || k == AND) {
      collect_sub_formulas(list, seen, car(f));
      collect_sub_formulas(list, seen, cdr(f));
    }
  }

  void check_subformulas(node_ptr f) const {
    std::vector<node_ptr> list;
    std::set<node_ptr> seen;
    collect_sub_formulas(&list, &seen, f);
    if (list.empty()) {
      StreamMgr_print_output(streams(), "   No subformulas\n");
      return;
    }
    StreamMgr_print_output(streams(), "   Debugging subformulas... \n");
    for (node_ptr s : list) {
      // A subformula that could not be checked gets no verdict, as the
      // formula it comes from.
      const int r = check(s);
      if (r == 1) {
        StreamMgr_print_output(streams(),
                               "     Subformula \"%s\" is not satisfied on trace \"%d\" \n",
                               t(s).c_str(), number());
      } else if (r == 0 && !quiet) {
        StreamMgr_print_output(streams(), "     Subformula \"%s\" is satisfied on trace \"%d\" \n",
                               t(s).c_str(), number());
      }
    }
  }

  void check_subcontracts(TeskProp_ptr p) const {
    TeskComponent_ptr component = TeskProp_get_component(p);
    TeskContract_ptr contract = TeskProp_get_contract(p);
    TeskContract_ptr debugged = TeskProp_get_subcontract(p);
    node_ptr skipped = debugged != nullptr ? TeskContract_get_id(debugged) : nullptr;
    Set_t refiners = TeskComponent_get_contract_refinement(component, contract);
    for (node_ptr member : tesk_set_members(refiners)) {
      if (skipped != nullptr && t(member) == t(skipped)) continue;
      node_ptr instance = TeskNode_pop_context(env, member);
      TeskComponent_ptr type =
          TeskSpec_get_component(spec, TeskComponent_get_sub_type_name(component, instance));
      if (type == nullptr) continue;
      TeskContract_ptr sub =
          TeskComponent_get_contract(type, TeskNode_uncontextualize_symbol(env, member));
      if (sub == nullptr) continue;
      SymbTable_ptr st = TeskComponent_get_symb_table(component);
      auto in_parent = [&](node_ptr f) {
        return TeskComponent_apply_connection(
            component, TeskComponent_prefix_comp_vars(f, type, instance, st));
      };
      StreamMgr_print_output(streams(), "  Debugging subcontract \"%s\" \n", t(member).c_str());
      assumption(in_parent(TeskContract_get_assumption(sub)));
      guarantee(in_parent(TeskContract_get_guarantee(sub)));
    }
  }

  void debug_proof_oblig(TeskProp_ptr p) const {
    TeskComponent_ptr component = TeskProp_get_component(p);
    TeskContract_ptr contract = TeskProp_get_contract(p);
    TeskContract_ptr sub = TeskProp_get_subcontract(p);
    node_ptr a = TeskComponent_apply_connection(component, TeskContract_get_assumption(contract));
    const std::string k = t(TeskContract_get_id(contract));
    const std::string c = t(TeskComponent_get_name(component));
    if (sub != nullptr) {
      StreamMgr_reset_indent_size(streams());
      StreamMgr_print_output(
          streams(),
          "\n Debugging environment of subcontract \"%s\" in contract \"%s\" on component "
          "\"%s\": \n",
          t(TeskContract_get_id(sub)).c_str(), k.c_str(), c.c_str());
      StreamMgr_print_output(streams(), "  Debugging assumption of contract \"%s\" \n", k.c_str());
      assumption(a);
      node_ptr b = TeskComponent_apply_connection(component, TeskContract_get_assumption(sub));
      StreamMgr_reset_indent_size(streams());
      StreamMgr_print_output(streams(), "  Debugging assumption of subcontract \"%s\" \n",
                             t(TeskContract_get_id(sub)).c_str());
      assumption(b);
    } else {
      node_ptr g = TeskComponent_apply_connection(component, TeskContract_get_guarantee(contract));
      StreamMgr_reset_indent_size(streams());
      StreamMgr_print_output(streams(),
                             "\n Debugging implementation of contract \"%s\" in component "
                             "\"%s\": \n",
                             k.c_str(), c.c_str());
      StreamMgr_print_output(streams(), "  Debugging contract \"%s\" \n", k.c_str());
      assumption(a);
      guarantee(g);
    }
    check_subcontracts(p);
  }

  // The properties of a validation property, each with its subformulas.
  void debug_properties(TeskValidationProp_ptr v) const {
    StreamMgr_print_output(streams(), "   Debugging properties... \n");
    // A check can fail the command (a trace of another language): the list
    // goes on that way out too.
    const std::unique_ptr<Olist_TAG, void (*)(Olist_ptr)> pairs(
        TeskValidationProp_get_resolved_fid(env, v), Olist_destroy);
    for (auto* pair : tesk_olist_items<node_ptr>(pairs.get())) {
      StreamMgr_print_output(streams(), "   Debugging property \"%s\" \n", t(car(pair)).c_str());
      // A name the resolution finds no formula for gets no verdict.
      if (cdr(pair) == nullptr) continue;
      // A property that could not be checked on the trace (one over der())
      // gets no verdict, as its subformulas.
      const int r = check(cdr(pair));
      if (r == 1) {
        StreamMgr_print_output(streams(), "      \"%s\" is not satisfied on trace \"%d\" \n",
                               t(car(pair)).c_str(), number());
      } else if (r == 0 && !quiet) {
        StreamMgr_print_output(streams(), "      \"%s\" is satisfied on trace \"%d\" \n",
                               t(car(pair)).c_str(), number());
      }
      check_subformulas(cdr(pair));
    }
  }

  void debug_entailment_or_possibility(TeskProp_ptr p, int index) const {
    TeskValidationProp_ptr v = validation_prop_of(env, p);
    if (v == nullptr) return;
    const bool entailment = TeskProp_get_category_prop(p) == TESK_PROP_ENTAILMENT;
    StreamMgr_print_output(streams(),
                           entailment
                               ? "\n Debugging entailment \"%s\" in component \"%s\" with index "
                                 "\"%d\"... \n"
                               : "\n Debugging possibility \"%s\" in component \"%s\" with index "
                                 "\"%d\"... \n",
                           t(TeskValidationProp_get_prop_id(v)).c_str(),
                           t(TeskComponent_get_name(TeskProp_get_component(p))).c_str(), index);
    debug_properties(v);
    StreamMgr_print_output(streams(), "   Debugging assertion \"%s\" \n",
                           t(TeskValidationProp_get_assertion(v)).c_str());
    check_subformulas(TeskValidationProp_get_assertion_resolved(env, v));
  }
};

Trace_ptr trace_of(KorvuEnv_ptr env, TeskProp_ptr p) {
  const int number = Prop_get_trace(TeskProp_get_prop(p));
  auto* traces = trace_env_trace_mgr(env);
  if (number < 1 || number > TraceMgr_get_size(traces)) return nullptr;
  return TraceMgr_get_trace_at_index(traces, number - 1);
}

// The loopback the walk reads the trace with. A trace whose last state
// repeats several earlier ones has a loopback at each of them, and each
// makes another run; the check that stored the trace found its verdict on
// one of them only (a bounded engine's counterexample keeps no mark of its
// own loop). The walk takes the first loopback on which the property has
// the verdict the check filed, so that it explains the run the check
// found; the first loopback when none has it.
int filed_loopback(Walk& w, TeskProp_ptr p) {
  const int first = w.loopback;
  TraceIter step = nullptr;
  if (Trace_get_first_loopback_from(w.trace, &step) < 0) return first;
  TraceIter next = TraceIter_get_next(step);
  if (Trace_get_first_loopback_from(w.trace, &next) < 0) return first;
  node_ptr formula = property_formula(w.env, p);
  if (formula == nullptr) return first;
  // A proof obligation is stored as the formula its counterexample
  // satisfies, a consistency or a possibility as the question whose
  // counterexample is its witness; every other property fails on a
  // counterexample and holds on a witness.
  const unsigned category = TeskProp_get_category_prop(p);
  int filed = TeskProp_get_status(p) == TESK_PROP_NOT_OK ? 1 : 0;
  if (category == TESK_PROP_PROOF_OBLIGATION) filed = 0;
  if (category == TESK_PROP_CONSISTENCY || category == TESK_PROP_POSSIBILITY) filed = 1;
  // A check that fails here (a trace of another language) is left to the
  // walk, which reports it where it always has: the choice says nothing.
  StreamMgr_ptr streams = w.streams();
  FILE* errors = StreamMgr_reset_error_stream(streams);
  int chosen = first;
  ErrorMgr_protect(node_env_error_mgr(w.env), [&] {
    TraceIter at = nullptr;
    for (int loop = Trace_get_first_loopback_from(w.trace, &at); loop >= 0;
         at = TraceIter_get_next(at), loop = Trace_get_first_loopback_from(w.trace, &at)) {
      w.loopback = loop;
      if (w.check(formula) == filed) {
        chosen = loop;
        return;
      }
      if (TraceIter_get_next(at) == nullptr) return;
    }
  });
  StreamMgr_set_error_stream(streams, errors);
  return chosen;
}

void debug_one(TeskSpec_ptr spec, TeskProp_ptr p, int index, bool quiet, bool all) {
  KorvuEnv_ptr env = node_env_of(spec);
  Trace_ptr trace = trace_of(env, p);
  if (trace == nullptr) return;
  Walk w{spec,  env,
         trace, Trace_get_first_loopback_from(trace, nullptr),
         quiet, TeskSpec_is_quendle_required(spec)};
  // A property checked on the whole architecture, in any instance, speaks
  // the system's names, as its trace does; the trace itself is noted for
  // the component the property was declared in.
  const unsigned category = TeskProp_get_category_prop(p);
  if (category >= TESK_PROP_CONSISTENCY && category <= TESK_PROP_ENTAILMENT) {
    TeskValidationProp_ptr v = validation_prop_of(env, p);
    if (v != nullptr && TeskValidationProp_is_arch_check(v)) {
      w.language = TeskProp_get_component(p);
    }
  }
  StreamMgr_ptr streams = node_env_streams(env);
  TeskComponent_ptr component = TeskProp_get_component(p);
  if (category == TESK_PROP_PROOF_OBLIGATION) w.instance = obligation_instance(spec, p);
  w.loopback = filed_loopback(w, p);
  const std::string name = text(env, Prop_get_name(TeskProp_get_prop(p)));
  switch (TeskProp_get_category_prop(p)) {
    case TESK_PROP_PROOF_OBLIGATION:
      if (!all) StreamMgr_reset_indent_size(streams);
      StreamMgr_print_output(streams, "\nDebugging proof obligation \"%s\" with index \"%d\"...",
                             name.c_str(), index);
      w.debug_proof_oblig(p);
      break;
    case TESK_PROP_ENTAILMENT:
    case TESK_PROP_POSSIBILITY:
      w.debug_entailment_or_possibility(p, index);
      break;
    case TESK_PROP_CONSISTENCY: {
      TeskValidationProp_ptr v = validation_prop_of(env, p);
      if (v == nullptr) break;
      StreamMgr_print_output(
          streams, "\n Debugging consistency \"%s\" in component \"%s\" with index \"%d\"... \n",
          text(env, TeskValidationProp_get_prop_id(v)).c_str(),
          text(env, TeskComponent_get_name(component)).c_str(), index);
      w.debug_properties(v);
      break;
    }
    case TESK_PROP_ASSUMPTION:
    case TESK_PROP_GUARANTEE: {
      const bool is_assumption = TeskProp_get_category_prop(p) == TESK_PROP_ASSUMPTION;
      node_ptr f = property_formula(env, p);
      StreamMgr_print_output(
          streams,
          is_assumption ? "\n Debugging assumption of contract \"%s\" in component \"%s\" with "
                          "index \"%d\"... \n Assumption: %s \n"
                        : "\n Debugging guarantee of contract \"%s\" in component \"%s\" with "
                          "index \"%d\"... \n Guarantee: %s \n",
          text(env, TeskContract_get_id(TeskProp_get_contract(p))).c_str(),
          text(env, TeskComponent_get_name(component)).c_str(), index, text(env, f).c_str());
      w.check_subformulas(f);
      break;
    }
    default:
      break;
  }
}

}  // namespace

int teskDiagProperty_check_formula_on_trace(TeskSpec_ptr spec, int index, Trace_ptr trace,
                                            int loopback, bool use_smt) {
  KorvuEnv_ptr env = node_env_of(spec);
  StreamMgr_ptr streams = node_env_streams(env);
  TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(TeskPropDbAccessor_of(env), index);
  if (p == nullptr) return 1;
  const int n = Trace_get_id(trace);
  if (TeskProp_is_member_on_trace_ok(p, n)) {
    StreamMgr_print_output(streams, "The property \"%d\" is satisfied on trace \"%d\".\n", index,
                           n);
    return 0;
  }
  if (TeskProp_is_member_on_trace_not_ok(p, n)) {
    StreamMgr_print_output(streams, "The property \"%d\" is not satisfied on trace \"%d\".\n",
                           index, n);
    return 0;
  }
  TeskComponent_ptr of_trace = trace_component(spec, trace);
  TeskComponent_ptr of_prop = TeskProp_get_component(p);
  if (of_trace == nullptr || of_prop == nullptr ||
      text(env, TeskComponent_get_name(of_trace)) != text(env, TeskComponent_get_name(of_prop))) {
    StreamMgr_print_error(
        streams, "The language of the trace %d and the property %d are different. \n", n, index);
    return 0;
  }
  node_ptr formula = property_formula(env, p);
  if (formula == nullptr) return 1;
  // A consistency or a possibility is stored as the question its check
  // asks, whose counterexample is the witness; the check files the witness
  // as satisfying the property: the property itself is the question's
  // negation, the conjunction the witness satisfies.
  const unsigned category = TeskProp_get_category_prop(p);
  if (category == TESK_PROP_CONSISTENCY || category == TESK_PROP_POSSIBILITY) {
    formula = ExprMgr_not(wff_env_expr_mgr(env), formula);
  }
  // A proof obligation is stored as the formula whose runs refute it, and the
  // refinement check files its counterexample among the traces that do not
  // satisfy it: the obligation itself is its negation, so that a trace is
  // filed the same way whichever of the two checks it first.
  // An obligation checked in an instance over the whole architecture is
  // stored in the system's names, with the instance's path in them.
  TeskComponent_ptr language = nullptr;
  if (category == TESK_PROP_PROOF_OBLIGATION) {
    formula = NodeMgr_find_node(node_env_node_mgr(env), NOT, formula, nullptr);
    if (obligation_instance(spec, p) != nullptr) language = TeskSpec_get_system_component(spec);
  }
  const int r = check_formula_on_trace(spec, formula, trace, loopback, use_smt, language);
  if (r == 1) {
    TeskProp_add_trace_not_ok(p, n);
  } else if (r == 0) {
    TeskProp_add_trace_ok(p, n);
  } else {
    return 1;
  }
  return 0;
}

int teskDiagProperty_check_spec_on_trace(TeskSpec_ptr spec, Trace_ptr trace, int loopback,
                                         bool use_smt) {
  TeskPropDbAccessor_ptr db = TeskPropDbAccessor_of(node_env_of(spec));
  int result = 0;
  for (int i = 0;; ++i) {
    TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(db, i);
    if (p == nullptr) break;
    const unsigned category = TeskProp_get_category_prop(p);
    if (category != TESK_PROP_ASSUMPTION && category != TESK_PROP_GUARANTEE) continue;
    result = teskDiagProperty_check_formula_on_trace(spec, i, trace, loopback, use_smt);
  }
  return result;
}

int teskDiagProperty_debug_prop(TeskSpec_ptr spec, int index, bool quiet) {
  KorvuEnv_ptr env = node_env_of(spec);
  StreamMgr_reset_indent_size(node_env_streams(env));
  TeskPropDbAccessor_ptr db = TeskPropDbAccessor_of(env);
  if (index != -1) {
    TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(db, index);
    if (p != nullptr) debug_one(spec, p, index, quiet, false);
    return 0;
  }
  for (int i = 0;; ++i) {
    TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(db, i);
    if (p == nullptr) break;
    if (TeskProp_is_not_ok_proof_oblig(p) || TeskProp_is_not_ok_entailment(p))
      debug_one(spec, p, i, quiet, true);
  }
  return 0;
}

bool teskDiagProperty_debugs_any(TeskSpec_ptr spec, int index) {
  if (index != -1) return true;
  TeskPropDbAccessor_ptr db = TeskPropDbAccessor_of(node_env_of(spec));
  for (int i = 0;; ++i) {
    TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(db, i);
    if (p == nullptr) return false;
    if (TeskProp_is_not_ok_proof_oblig(p) || TeskProp_is_not_ok_entailment(p)) return true;
  }
}

bool teskDiagProperty_debug_reads_timed_trace(TeskSpec_ptr spec, int index) {
  KorvuEnv_ptr env = node_env_of(spec);
  TeskPropDbAccessor_ptr db = TeskPropDbAccessor_of(env);
  auto timed = [&](TeskProp_ptr p) {
    Trace_ptr trace = trace_of(env, p);
    return trace != nullptr && TimedTrace_is_timed(trace);
  };
  if (index != -1) {
    TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(db, index);
    return p != nullptr && timed(p);
  }
  for (int i = 0;; ++i) {
    TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(db, i);
    if (p == nullptr) return false;
    if ((TeskProp_is_not_ok_proof_oblig(p) || TeskProp_is_not_ok_entailment(p)) && timed(p))
      return true;
  }
}
