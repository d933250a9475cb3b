#include "tesk/core/teskCheckValidationProp.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/HreltlEventClock.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskSpecFlat.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpecProps.h"
#include "tesk/core/TeskSpecTraces.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/reqan/teskReqan.h"
#include "tesk/core/safety/TeskUnsatCore.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskSat.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tesk/core/walkers/MasterTransWff.h"

namespace {

// Summary mode: while it lives the engines print nothing (no output
// stream, the plugin that prints nothing), and the verdict lines are let
// through one by one. Without text in the result format the engines' lines
// are dropped too, so that a document written to the standard output stays
// whole; the traces still go into the document. Whichever way the check
// ends, the stream and the plugin come back.
class Silence {
 public:
  Silence(KorvuEnv_ptr env, bool summary, CheckValidationPropDumper_ptr writer)
      : env_(env),
        summary_(summary),
        on_(summary || !TeskCheckDumper_prints_text(TESK_CHECK_DUMPER(writer))) {
    if (!on_) return;
    if (summary_) {
      plugin_ = TraceMgr_get_default_plugin(trace_env_trace_mgr(env));
      const intptr_t empty = reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TRACE_EMPTY));
      TraceMgr_set_default_plugin(trace_env_trace_mgr(env), static_cast<int>(empty) - 1);
    }
    saved_ = StreamMgr_reset_output_stream(node_env_streams(env));
  }
  ~Silence() {
    if (!on_) return;
    attach();
    if (summary_) TraceMgr_set_default_plugin(trace_env_trace_mgr(env_), plugin_);
  }
  Silence(const Silence&) = delete;
  Silence& operator=(const Silence&) = delete;

  void attach() {
    if (on_ && !attached_) StreamMgr_set_output_stream(node_env_streams(env_), saved_);
    attached_ = true;
  }
  void detach() {
    if (on_ && attached_) StreamMgr_reset_output_stream(node_env_streams(env_));
    attached_ = false;
  }

 private:
  KorvuEnv_ptr env_;
  bool summary_;
  bool on_;
  bool attached_ = false;
  FILE* saved_ = nullptr;
  int plugin_ = -1;
};

const char* const kFsmInitEmpty = "fsm_init_empty";

// What one question owns; released whichever way it ends.
struct Question {
  KorvuEnv_ptr env;
  HrcNode_ptr root = nullptr;
  SymbTable_ptr names = nullptr;  // resolves the formulas' names
  SymbTable_ptr st = nullptr;     // the model's
  FlatHierarchy_ptr fh = nullptr;
  ReqanProxy_ptr proxy = nullptr;
  std::vector<Prop_ptr> premises;
  Prop_ptr extra = nullptr;  // the possible or entailed formula
  Prop_ptr verdict = nullptr;
  Set_t props = nullptr;

  explicit Question(KorvuEnv_ptr e) : env(e) {}
  ~Question() {
    ErrorMgr_enable_tag(node_env_error_mgr(env), kFsmInitEmpty);
    // The verdict holds copies of the proxy's machines: it goes first.
    if (verdict != nullptr) Prop_destroy(verdict);
    Set_ReleaseSet(props);
    for (Prop_ptr p : premises) Prop_destroy(p);
    if (extra != nullptr) Prop_destroy(extra);
    TeskSat_release_proxy(env, proxy, fh);
    if (root != nullptr) HrcNode_set_symbol_table(root, nullptr);
    if (st != nullptr) TeskSymbTable_destroy(st);
    if (names != nullptr) TeskSymbTable_destroy(names);
    if (root != nullptr) HrcNode_destroy_recur(root);
  }
};

HrcNode_ptr refinement_problem(TeskSpec_ptr spec, TeskComponent_ptr component) {
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(spec, TeskComponent_get_name(component));
  HrcNode_ptr root = nullptr;
  try {
    root = Tesk2Hrc_build_refinement_problem_hrc(translator);
  } catch (...) {
    Tesk2Hrc_destroy(translator);
    throw;
  }
  Tesk2Hrc_destroy(translator);
  return root;
}

SymbTable_ptr symbols_of(KorvuEnv_ptr env, HrcNode_ptr root) {
  SymbTable_ptr st = TeskSymbTable_create(env);
  HrcFlattener_ptr flattener = HrcFlattener_create(env, root, st, nullptr);
  HrcFlattener_populate_symbol_table(flattener);
  HrcFlattener_destroy(flattener);
  return st;
}

// The question's premises and its possible or entailed formula, each made
// a property by make: the component's constraint with its connections, the
// property's resolved formulas and, for an asynchronous component asked a
// possibility or entailment, its stuttering conditions (under stuttering
// fairness, any question also the fairness of its subcomponents).
template <typename Make>
void gather(Question& q, TeskSpec_ptr spec, TeskComponent_ptr component,
            TeskValidationProp_ptr prop, Make&& make) {
  KorvuEnv_ptr env = q.env;
  if (TeskValidationProp_get_validation_type(prop) != TESK_VALIDATION_CONSISTENCY) {
    q.extra = make(TeskValidationProp_get_assertion_resolved(env, prop));
    // The premises of an asynchronous component hold on its steps only:
    // they get its stuttering conditions, never the questioned formula.
    if (TeskComponent_is_async(component)) {
      q.premises.push_back(
          make(TeskAsync_apply_stuttering(spec, component, ExprMgr_true(wff_env_expr_mgr(env)))));
    }
  }
  q.premises.push_back(
      make(TeskComponent_apply_connection(component, TeskComponent_get_constraint(component))));
  // Under stuttering fairness every subcomponent eventually moves, as in
  // the refinement and consistency checks and in the architecture's model:
  // a check in the component and the same one over the architecture agree.
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr fairness = TeskAsync_add_gf_not_stutter(component, ExprMgr_true(exprs));
  if (!ExprMgr_is_true(exprs, fairness)) q.premises.push_back(make(fairness));
  Olist_ptr formulas = TeskValidationProp_get_props_resolved(env, prop);
  OLIST_FOREACH(formulas, it)
  q.premises.push_back(make(static_cast<node_ptr>(Oiter_element(it))));
  Olist_destroy(formulas);
}

// The premises and the extra formula flattened in the context of the
// component's instance and passed through the formula translation.
void tesk_check_validation_prop_translate(Question& q, TeskSpec_ptr spec,
                                          TeskComponent_ptr component,
                                          TeskValidationProp_ptr prop) {
  KorvuEnv_ptr env = q.env;
  MasterTransWff_ptr trans = MasterTransWff_create(env, q.root, nullptr, true);
  node_ptr context = Tesk2Hrc_component_context(env, component);
  try {
    const bool timed = TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_TIMED;
    gather(q, spec, component, prop, [&](node_ptr formula) {
      node_ptr f = MasterTransWff_translate(
          trans, hreltl_flatten_with_event_clocks(q.names, formula, context));
      if (timed) f = TeskNode_timed_event_clocks(node_env_node_mgr(env), f);
      return Prop_create_partial(env, f, Prop_Ltl);
    });
  } catch (...) {
    MasterTransWff_destroy(trans);
    throw;
  }
  MasterTransWff_destroy(trans);
}

int last_trace_number(KorvuEnv_ptr env) {
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  return Trace_get_id(TraceMgr_get_trace_at_index(traces, TraceMgr_get_size(traces) - 1));
}

// The witness or counterexample just registered belongs to this
// component's validation check; its number, or -1 when the engines built
// none (counterexamples switched off).
int note_trace(TeskSpec_ptr spec, TeskComponent_ptr component) {
  KorvuEnv_ptr env = node_env_of(spec);
  if (!opt_counter_examples(node_env_options(env)) ||
      TraceMgr_get_size(trace_env_trace_mgr(env)) == 0) {
    return -1;
  }
  const int number = last_trace_number(env);
  TeskSpec_add_rel_trace_comp(spec, number - 1, component, TESK_TRACE_VALIDATION_CHECK);
  return number;
}

[[noreturn]] void unexpected_answer(KorvuEnv_ptr env, TeskValidationProp_ptr prop) {
  Tesk_warning_or_error_message(env, 0, "Error: no verdict could be found for %N.\n",
                                TeskValidationProp_get_prop_id(prop));
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// Asks the proxy and records the outcome under the property's name.
int tesk_check_validation_perform_verification(Question& q, TeskSpec_ptr spec,
                                               TeskComponent_ptr component,
                                               TeskValidationProp_ptr prop, int algorithm,
                                               bool arch = false) {
  KorvuEnv_ptr env = q.env;
  node_ptr name = TeskValidationProp_get_global_id(prop, env);
  const unsigned kind = TeskValidationProp_get_validation_type(prop);
  auto record = [&](unsigned status, int trace) {
    TeskSpec_update_property(spec, name, status, trace, arch);
  };
  if (kind == TESK_VALIDATION_CONSISTENCY) {
    q.verdict = TeskReqan_check_consistency(q.proxy, q.props, algorithm, nullptr, spec, component);
    switch (Prop_get_status(q.verdict)) {
      case Prop_True:
        record(TESK_PROP_NOT_OK, -1);
        return 1;
      case Prop_False:
        record(TESK_PROP_OK, note_trace(spec, component));
        return 0;
      default:
        return -1;  // not recorded: checked again next time
    }
  }
  const bool possibility = kind == TESK_VALIDATION_POSSIBILITY;
  q.verdict = possibility ? TeskReqan_check_possibility(q.proxy, q.props, q.extra, algorithm,
                                                        nullptr, spec, component)
                          : TeskReqan_check_assertion(q.proxy, q.props, q.extra, algorithm, nullptr,
                                                      spec, component);
  // Holding the question's formula means not possible, but entailed.
  const unsigned holds = possibility ? TESK_PROP_NOT_OK : TESK_PROP_OK;
  const unsigned fails = possibility ? TESK_PROP_OK : TESK_PROP_NOT_OK;
  switch (Prop_get_status(q.verdict)) {
    case Prop_Unchecked:
      record(TESK_PROP_UNKNOWN, -1);
      return -1;
    case Prop_True:
      record(holds, -1);
      return 0;
    case Prop_False: {
      const int t = Prop_get_trace(q.verdict);
      if (t > 0) {
        // Some engines build their witness whatever the option says; with
        // counterexamples off it is not kept, and the verdict stands alone.
        const int number = note_trace(spec, component);
        record(fails, number);
        return number > 0 ? number : kValidationFailsWithoutTrace;
      }
      if (t == -1) {
        record(TESK_PROP_UNKNOWN, -1);
        return -1;
      }
      // A violated question without a trace (counterexamples switched
      // off) fails all the same: a witness of the possibility, a
      // counterexample of the entailment exists.
      if (t == 0) {
        record(fails, -1);
        return kValidationFailsWithoutTrace;
      }
      unexpected_answer(env, prop);
    }
    default:
      unexpected_answer(env, prop);
  }
}

int check_validation_comp_context(TeskSpec_ptr spec, TeskComponent_ptr component, int algorithm,
                                  TeskValidationProp_ptr prop, Silence& silence, bool summary,
                                  CheckValidationPropDumper_ptr writer) {
  KorvuEnv_ptr env = node_env_of(spec);
  const int domain = TeskTimeDomain_get_time_domain(env);
  if (domain != TESK_TIME_DOMAIN_DISCRETE && domain != TESK_TIME_DOMAIN_TIMED &&
      domain != TESK_TIME_DOMAIN_HYBRID) {
    UTIL_REACHED_INVALID_CODE();
  }
  int result = -1;
  {
    Question q(env);
    set_dynamic_reorder(node_env_options(env));
    ErrorMgr_disable_tag(node_env_error_mgr(env), kFsmInitEmpty);
    q.root = refinement_problem(spec, component);
    if (domain == TESK_TIME_DOMAIN_HYBRID) {
      // The hybrid analysis compiles the hierarchy itself and flattens the
      // requirements in its names: they stay over the component's names.
      gather(q, spec, component, prop,
             [&](node_ptr formula) { return Prop_create_partial(env, formula, Prop_Ltl); });
    } else {
      q.names = symbols_of(env, q.root);
      HrcNode_set_symbol_table(q.root, q.names);
      tesk_check_validation_prop_translate(q, spec, component, prop);
    }
    for (Prop_ptr p : q.premises)
      q.props = Set_AddMember(q.props, reinterpret_cast<Set_Element_t>(p));
    if (domain == TESK_TIME_DOMAIN_HYBRID) {
      q.proxy = ReqanProxy_create(env, q.root, REQAN_PROXY_TYPE_HYBRID,
                                  TeskReqan_get_language_fragment(spec), false);
    } else {
      q.st = TeskSymbTable_create(env);
      HrcNode_set_symbol_table(q.root, q.st);
      HrcFlattener_ptr flattener = HrcFlattener_create(env, q.root, q.st, nullptr);
      const bool flattened = ErrorMgr_protect(node_env_error_mgr(env),
                                              [&] { HrcFlattener_flatten_hierarchy(flattener); });
      q.fh = HrcFlattener_get_flat_hierarchy(flattener);
      HrcFlattener_destroy(flattener);
      if (!flattened) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
      if (domain == TESK_TIME_DOMAIN_TIMED) TeskSat_drop_event_clock_defines(q.names, q.st);
      q.proxy = ReqanProxy_create(
          env, q.fh,
          domain == TESK_TIME_DOMAIN_DISCRETE ? REQAN_PROXY_TYPE_DISCRETE : REQAN_PROXY_TYPE_TIMED,
          REQAN_PROXY_LANGUAGE_DEFAULT, false);
    }
    node_ptr name = TeskValidationProp_get_prop_id(prop);
    CheckValidationPropDumper_print_property(writer, name, prop);
    result = tesk_check_validation_perform_verification(q, spec, component, prop, algorithm);
    silence.attach();
    CheckValidationPropDumper_print_result(writer, result, name, prop);
    silence.detach();
  }
  // Cores are asked once the check's own model is gone: the region
  // computation sets the environment's up for itself. A summary prints
  // verdicts only: it asks for no cores.
  const unsigned kind = TeskValidationProp_get_validation_type(prop);
  const bool unsatisfiable = kind == TESK_VALIDATION_CONSISTENCY ? result == 1 : result == 0;
  if (!summary && CheckValidationPropDumper_get_unsat_cores(writer) && unsatisfiable) {
    TeskComputeUnsatCore_on_validation_prop(spec, component, nullptr, nullptr, prop, writer,
                                            algorithm);
  }
  return result;
}

// Every name of the formula is declared in the table as it stands. A
// formula is a graph (nested min, max and ?: repeat their operands): each
// shared node found flat is not walked again, as walking its tree is
// exponential in the nesting.
bool is_flat(SymbTable_ptr st, node_ptr e, std::unordered_set<node_ptr>& flat) {
  if (e == nullptr || node_is_leaf(e)) return true;
  const int kind = node_get_type(e);
  if (kind == ATOM || kind == DOT || kind == ARRAY) return SymbTable_is_symbol_declared(st, e);
  if (flat.count(e) != 0) return true;
  if (!is_flat(st, car(e), flat) || !is_flat(st, cdr(e), flat)) return false;
  flat.insert(e);
  return true;
}

bool is_flat(SymbTable_ptr st, node_ptr e) {
  std::unordered_set<node_ptr> flat;
  return is_flat(st, e, flat);
}

// The names of the property put under the system instance's context: one
// that starts with a component type gets the context in its place, any
// other is put under it.
Olist_ptr names_in_context(TeskSpec_ptr spec, TeskValidationProp_ptr prop, node_ptr context) {
  KorvuEnv_ptr env = node_env_of(spec);
  Olist_ptr result = Olist_create();
  OLIST_FOREACH(TeskValidationProp_get_props(prop), it) {
    node_ptr name =
        TeskNode_remove_nil_context_from_expr(env, static_cast<node_ptr>(Oiter_element(it)));
    node_ptr head = name;
    while (node_get_type(head) == DOT && car(head) != nullptr) head = car(head);
    if (node_get_type(head) == DOT) head = cdr(head);
    if (head != name && TeskSpec_get_component(spec, tesk_normalize(env, head)) != nullptr) {
      Olist_append(result, TeskNode_substitute(node_env_node_mgr(env), name, head, context));
    } else {
      Olist_append(result, TeskNode_concat_contexts(env, context, name));
    }
  }
  return result;
}

// The property in every context of the architecture its component type is
// instantiated in (the verdict of the last one is returned). Formulas the
// resolution left in the component's scope, and the component's own
// constraint and stuttering, are flattened in the entry's context; those it
// flattened already are not flattened again (that would put the context in
// front of them twice).
int check_validation_arch_context(TeskSpec_ptr spec, HrcNode_ptr arch_hrc,
                                  TeskComponent_ptr component, int algorithm,
                                  TeskValidationProp_ptr prop, Silence& silence, bool summary,
                                  CheckValidationPropDumper_ptr writer) {
  KorvuEnv_ptr env = node_env_of(spec);
  const int domain = TeskTimeDomain_get_time_domain(env);
  if (domain != TESK_TIME_DOMAIN_DISCRETE && domain != TESK_TIME_DOMAIN_TIMED &&
      domain != TESK_TIME_DOMAIN_HYBRID) {
    UTIL_REACHED_INVALID_CODE();
  }
  const bool hybrid = domain == TESK_TIME_DOMAIN_HYBRID;
  const bool cores = !summary && CheckValidationPropDumper_get_unsat_cores(writer);
  set_dynamic_reorder(node_env_options(env));
  // Counterexamples over the whole architecture show every variable.
  if (!summary) {
    const intptr_t explainer =
        reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TRACE_EXPLAINER));
    TraceMgr_set_default_plugin(trace_env_trace_mgr(env), static_cast<int>(explainer) - 1);
  }
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  const unsigned kind = TeskValidationProp_get_validation_type(prop);
  SymbTable_ptr names = symbols_of(env, arch_hrc);
  Olist_ptr entries = nullptr;
  int result = -1;
  try {
    HrcNode_set_symbol_table(arch_hrc, names);
    entries = TeskValidationProp_get_formulas_arch_ctx(env, prop, names);
    TeskValidationProp_clear_arch_checks(prop);
    bool first = true;
    OLIST_FOREACH(entries, it) {
      // Each context's verdict, and its cores, are an element of their own
      // in the document: the caller closes the last one.
      if (!first) CheckValidationPropDumper_end_result(writer);
      first = false;
      Pair_ptr entry = PAIR(Oiter_element(it));
      Pair_ptr formulas = PAIR(Pair_get_first(entry));
      auto* context = static_cast<node_ptr>(Pair_get_second(entry));
      char* printed = sprint_node(node_env_wff_printer(env), TeskValidationProp_get_prop_id(prop));
      char* where = sprint_node(node_env_wff_printer(env), context);
      // The old SMV format's system is the module "main" itself, which has
      // no instance name of its own.
      node_ptr name = sym_intern(
          env, (std::string(printed) + " IN " + (*where != '\0' ? where : "main")).c_str());
      FREE(printed);
      FREE(where);
      CheckValidationPropDumper_print_property(writer, name, prop);

      node_ptr full = TeskNode_remove_nil_context_from_expr(env, context);
      node_ptr formula = TeskValidationProp_get_assertion(prop);
      if (formula != nullptr) formula = TeskNode_contextualize_expr(env, formula, full, nullptr);
      Olist_ptr listed = names_in_context(spec, prop, full);
      node_ptr registered = nullptr;
      std::vector<node_ptr> items;
      OLIST_FOREACH(listed, n) items.push_back(static_cast<node_ptr>(Oiter_element(n)));
      for (auto n = items.rbegin(); n != items.rend(); ++n) {
        registered = NodeMgr_find_node(nodes, CONS, *n, registered);
      }
      if (kind != TESK_VALIDATION_CONSISTENCY) {
        registered = NodeMgr_find_node(nodes, CONS, formula, registered);
      }
      TeskValidationProp_ptr checked = TeskValidationProp_create(
          env, name, TeskComponent_get_name(system), listed, formula, kind);
      TeskComponent_add_validation_prop(system, checked);
      TeskSpec_add_validation_property(spec, checked, registered, system, kind);
      TeskValidationProp_add_arch_check(prop, checked);

      bool unsatisfiable = false;
      {
        Question q(env);
        ErrorMgr_disable_tag(node_env_error_mgr(env), kFsmInitEmpty);
        MasterTransWff_ptr trans = MasterTransWff_create(env, arch_hrc, nullptr, true);
        // The hybrid analysis flattens the requirements itself, in the
        // system instance: they go to it relative to that instance.
        node_ptr system_instance = NodeMgr_find_node(
            nodes, DOT, nullptr, TeskImplementation_get_module_instance_name(env, system));
        auto flat_in = [&](node_ptr f, node_ptr where) {
          // A formula already over the architecture's names still has its
          // clocked defines expanded: the timed model drops them.
          f = is_flat(names, f) ? hreltl_expand_event_clock_defines(names, f)
                                : hreltl_flatten_with_event_clocks(names, f, where);
          f = MasterTransWff_translate(trans, f);
          if (hybrid) {
            f = TeskNode_remove_nil_context_from_expr(
                env, TeskNode_substitute(nodes, f, system_instance, nullptr));
          }
          if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_TIMED) {
            f = TeskNode_timed_event_clocks(nodes, f);
          }
          return Prop_create_partial(env, f, Prop_Ltl);
        };
        auto flat = [&](node_ptr f) { return flat_in(f, context); };
        try {
          auto* assertion = static_cast<Prop_ptr>(Pair_get_second(formulas));
          if (assertion != nullptr) {
            q.extra = flat(Prop_get_expr(assertion));
            if (TeskComponent_is_async(component)) {
              q.premises.push_back(flat(TeskAsync_apply_stuttering(
                  spec, component, ExprMgr_true(wff_env_expr_mgr(env)))));
            }
          }
          q.premises.push_back(flat(
              TeskComponent_apply_connection(component, TeskComponent_get_constraint(component))));
          // The architecture's model carries the constraints of its composite
          // components as monitors of its discrete steps only; a constraint
          // over continuous values must hold while time elapses too, as it
          // does in a check in the component itself: each one is a premise.
          if (hybrid) {
            node_ptr system_ctx = Tesk2Hrc_component_context(env, system);
            TeskSpec_for_each_continuous_constraint(
                spec, system, system_ctx, [&](TeskComponent_ptr who, node_ptr c, node_ptr at) {
                  // The questioned component's own constraint is there already.
                  if (who == component && at == context) return;
                  q.premises.push_back(flat_in(c, at));
                });
          }
          auto* given = static_cast<Set_t>(Pair_get_first(formulas));
          for (Set_Iterator_t p = Set_GetFirstIter(given); !Set_IsEndIter(p);
               p = Set_GetNextIter(p)) {
            q.premises.push_back(
                flat(Prop_get_expr(reinterpret_cast<Prop_ptr>(Set_GetMember(given, p)))));
          }
        } catch (...) {
          MasterTransWff_destroy(trans);
          throw;
        }
        MasterTransWff_destroy(trans);
        for (Prop_ptr p : q.premises)
          q.props = Set_AddMember(q.props, reinterpret_cast<Set_Element_t>(p));
        if (hybrid) {
          HrcNode_set_symbol_table(arch_hrc, nullptr);
          q.proxy = ReqanProxy_create(env, arch_hrc, REQAN_PROXY_TYPE_HYBRID,
                                      TeskReqan_get_language_fragment(spec), false);
          result = tesk_check_validation_perform_verification(q, spec, component, checked,
                                                              algorithm, true);
          HrcNode_set_symbol_table(arch_hrc, names);
        } else {
          q.st = TeskSymbTable_create(env);
          HrcNode_set_symbol_table(arch_hrc, q.st);
          HrcFlattener_ptr flattener = HrcFlattener_create(env, arch_hrc, q.st, nullptr);
          const bool flattened = ErrorMgr_protect(
              node_env_error_mgr(env), [&] { HrcFlattener_flatten_hierarchy(flattener); });
          q.fh = HrcFlattener_get_flat_hierarchy(flattener);
          HrcFlattener_destroy(flattener);
          // The model's table goes with the question; the names stay.
          HrcNode_set_symbol_table(arch_hrc, names);
          if (!flattened) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
          if (domain == TESK_TIME_DOMAIN_TIMED) TeskSat_drop_event_clock_defines(names, q.st);
          q.proxy =
              ReqanProxy_create(env, q.fh,
                                domain == TESK_TIME_DOMAIN_DISCRETE ? REQAN_PROXY_TYPE_DISCRETE
                                                                    : REQAN_PROXY_TYPE_TIMED,
                                REQAN_PROXY_LANGUAGE_DEFAULT, false);
          result = tesk_check_validation_perform_verification(q, spec, component, checked,
                                                              algorithm, true);
        }
        silence.attach();
        CheckValidationPropDumper_print_result(writer, result, name, checked);
        silence.detach();
        unsatisfiable = kind == TESK_VALIDATION_CONSISTENCY ? result == 1 : result == 0;
      }
      // Cores are asked once the check's model is gone, as in a
      // component's context, and before the next context's verdict, so
      // that they stay with the verdict they explain.
      if (cores && unsatisfiable) {
        Olist_ptr here = Olist_create();
        Olist_append(here, context);
        HrcNode_set_symbol_table(arch_hrc, nullptr);
        try {
          TeskComputeUnsatCore_on_validation_prop(spec, component, arch_hrc, here, prop, writer,
                                                  algorithm);
        } catch (...) {
          Olist_destroy(here);
          throw;
        }
        Olist_destroy(here);
        HrcNode_set_symbol_table(arch_hrc, names);
      }
    }
  } catch (...) {
    TeskValidationProp_destroy_formulas_arch_ctx(entries);
    HrcNode_set_symbol_table(arch_hrc, nullptr);
    TeskSymbTable_destroy(names);
    throw;
  }
  TeskValidationProp_destroy_formulas_arch_ctx(entries);
  HrcNode_set_symbol_table(arch_hrc, nullptr);
  TeskSymbTable_destroy(names);
  return result;
}

TeskComponent_ptr component_of(TeskSpec_ptr spec, TeskValidationProp_ptr prop) {
  return TeskSpec_get_component(spec, TeskValidationProp_get_comp_id(prop));
}

// Reports the recorded verdict as a fresh one; false when the property was
// not checked yet.
// The record of the property's verdict, or null when it was not checked.
TeskProp_ptr record_of(KorvuEnv_ptr env, TeskValidationProp_ptr prop) {
  TeskPropDbAccessor_ptr dba = TeskPropDbAccessor_of(env);
  TeskProp_ptr entry =
      dba == nullptr ? nullptr
                     : TeskPropDbAccessor_get_by_name(
                           dba, CompileFlatten_concat_contexts(
                                    env, nullptr, TeskValidationProp_get_global_id(prop, env)));
  if (entry == nullptr || TeskProp_get_status(entry) == TESK_PROP_UNCHECKED) return nullptr;
  return entry;
}

// The verdict value a fresh check of the property gave for the record.
int recorded_verdict(TeskValidationProp_ptr prop, TeskProp_ptr entry) {
  const unsigned status = TeskProp_get_status(entry);
  if (status == TESK_PROP_UNKNOWN) return -1;
  if (TeskValidationProp_get_validation_type(prop) == TESK_VALIDATION_CONSISTENCY) {
    return status == TESK_PROP_OK ? 0 : 1;
  }
  const unsigned fails = TeskValidationProp_get_validation_type(prop) == TESK_VALIDATION_POSSIBILITY
                             ? TESK_PROP_OK
                             : TESK_PROP_NOT_OK;
  if (status != fails) return 0;
  const int trace = Prop_get_trace(TeskProp_get_prop(entry));
  return trace > 0 ? trace : kValidationFailsWithoutTrace;
}

// Reports the recorded verdict as a fresh one; false when the property was
// not checked yet. A property checked on the whole architecture has its
// verdicts recorded per context, under the names of the properties that
// carry them: it counts as checked when every one of them has a record.
std::vector<std::pair<TeskValidationProp_ptr, TeskProp_ptr>> records_of(
    KorvuEnv_ptr env, TeskValidationProp_ptr prop) {
  std::vector<std::pair<TeskValidationProp_ptr, TeskProp_ptr>> verdicts;
  const std::vector<TeskValidationProp_ptr>& in_contexts = TeskValidationProp_get_arch_checks(prop);
  if (in_contexts.empty()) {
    verdicts.emplace_back(prop, record_of(env, prop));
  } else {
    for (TeskValidationProp_ptr c : in_contexts) verdicts.emplace_back(c, record_of(env, c));
  }
  for (const auto& v : verdicts) {
    if (v.second == nullptr) return {};
  }
  return verdicts;
}

bool is_validation_prop_checked(TeskSpec_ptr spec, TeskValidationProp_ptr prop, Silence& silence,
                                CheckValidationPropDumper_ptr writer) {
  const auto verdicts = records_of(node_env_of(spec), prop);
  if (verdicts.empty()) return false;
  silence.attach();
  bool first = true;
  for (const auto& v : verdicts) {
    // Each context's verdict is an element of its own in the document.
    if (!first) CheckValidationPropDumper_end_result(writer);
    first = false;
    node_ptr name = TeskValidationProp_get_prop_id(v.first);
    CheckValidationPropDumper_print_property(writer, name, v.first);
    CheckValidationPropDumper_print_result(writer, recorded_verdict(v.first, v.second), name,
                                           v.first);
  }
  CheckValidationPropDumper_end_result(writer);
  silence.detach();
  return true;
}

int resolved(TeskSpec_ptr spec, int algorithm) {
  return algorithm == TESK_ALGO_AUTO ? TeskSpec_get_default_algorithm(spec) : algorithm;
}

int check_one(TeskSpec_ptr spec, HrcNode_ptr arch_hrc, int algorithm, TeskValidationProp_ptr prop,
              TeskComponent_ptr component, Silence& silence, bool summary,
              CheckValidationPropDumper_ptr writer) {
  const int result = arch_hrc != nullptr
                         ? check_validation_arch_context(spec, arch_hrc, component, algorithm, prop,
                                                         silence, summary, writer)
                         : check_validation_comp_context(spec, component, algorithm, prop, silence,
                                                         summary, writer);
  CheckValidationPropDumper_end_result(writer);
  return result;
}

}  // namespace

bool Tesk_CheckValidationProp_is_recorded(TeskSpec_ptr spec, TeskValidationProp_ptr prop) {
  return !records_of(node_env_of(spec), prop).empty();
}

int Tesk_CheckValidationProp_check_all_validation_prop(TeskSpec_ptr spec, HrcNode_ptr arch_hrc,
                                                       int algorithm, bool summary,
                                                       CheckValidationPropDumper_ptr writer) {
  KorvuEnv_ptr env = node_env_of(spec);
  {
    Silence silence(env, summary, writer);
    algorithm = resolved(spec, algorithm);
    OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
      TeskComponent_ptr component = static_cast<TeskComponent_ptr>(Oiter_element(it));
      hash_ptr table = TeskComponent_get_validation_props_assoc(component);
      for (node_ptr key : TeskComponent_get_validation_prop_keys(component)) {
        auto* prop = static_cast<TeskValidationProp_ptr>(find_assoc(table, key));
        // Reported with the property whose verdict it carries.
        if (TeskValidationProp_is_arch_check(prop)) continue;
        if (is_validation_prop_checked(spec, prop, silence, writer)) continue;
        check_one(spec, arch_hrc, algorithm, prop, component, silence, summary, writer);
      }
    }
  }
  if (TeskCheckDumper_prints_text(TESK_CHECK_DUMPER(writer))) {
    StreamMgr_print_output(node_env_streams(env),
                           "\nAll validation properties have been checked. \n");
  }
  return 0;
}

int Tesk_CheckValidationProp_check_validation_prop(TeskSpec_ptr spec, HrcNode_ptr arch_hrc,
                                                   int algorithm, TeskValidationProp_ptr prop,
                                                   bool summary,
                                                   CheckValidationPropDumper_ptr writer) {
  Silence silence(node_env_of(spec), summary, writer);
  algorithm = resolved(spec, algorithm);
  if (is_validation_prop_checked(spec, prop, silence, writer)) return 0;
  return check_one(spec, arch_hrc, algorithm, prop, component_of(spec, prop), silence, summary,
                   writer);
}

int Tesk_CheckValidationProp_check_input_validation_prop(TeskSpec_ptr spec, HrcNode_ptr arch_hrc,
                                                         int algorithm, TeskValidationProp_ptr prop,
                                                         TeskComponent_ptr component, bool summary,
                                                         CheckValidationPropDumper_ptr writer) {
  Silence silence(node_env_of(spec), summary, writer);
  return check_one(spec, arch_hrc, resolved(spec, algorithm), prop, component, silence, summary,
                   writer);
}

int Tesk_CheckValidationProp_check_all_comps_consistency(TeskSpec_ptr spec, HrcNode_ptr arch_hrc,
                                                         int algorithm, bool summary,
                                                         CheckValidationPropDumper_ptr writer) {
  KorvuEnv_ptr env = node_env_of(spec);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  bool failed = false;
  {
    Silence silence(env, summary, writer);
    algorithm = resolved(spec, algorithm);
    OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
      TeskComponent_ptr component = static_cast<TeskComponent_ptr>(Oiter_element(it));
      node_ptr comp_name = TeskComponent_get_name(component);
      char* text = TeskComponent_get_contract_and_ltlspec_ids_as_string(component);
      const bool empty = text == nullptr || *text == '\0';
      Olist_ptr names = Olist_create();
      node_ptr ids = nullptr;
      if (!empty && TeskParser_ReadPropIdsFromString(env, text, &ids) == 0) {
        for (node_ptr l = tesk_normalize(env, ids); l != nullptr; l = cdr(l)) {
          Olist_append(names, car(l));
        }
      }
      if (empty) {
        Olist_destroy(names);
        FREE(text);
        silence.attach();
        Tesk_warning_or_error_message(
            env, 1, "Warning: component %N neither contains contracts nor assertions.\n",
            comp_name);
        silence.detach();
        continue;
      }
      node_ptr formula = sym_intern(env, text);
      FREE(text);
      TeskValidationProp_ptr prop = TeskValidationProp_create(
          env, NodeMgr_find_node(nodes, DOT, comp_name, sym_intern(env, "all")), comp_name, names,
          nullptr, TESK_VALIDATION_CONSISTENCY);
      TeskComponent_add_validation_prop(component, prop);
      TeskSpec_add_validation_property(spec, prop, formula, component, TESK_VALIDATION_CONSISTENCY);
      if (check_one(spec, arch_hrc, algorithm, prop, component, silence, summary, writer) != 0)
        failed = true;
    }
  }
  if (!failed && TeskCheckDumper_prints_text(TESK_CHECK_DUMPER(writer))) {
    StreamMgr_print_output(node_env_streams(env),
                           "Success: all contracts of all components are consistent\n");
  }
  return 0;
}
