/*
 * Checks contract refinements by turning each into formulas that are satisfiable exactly when the
 * refinement is violated, and can also write those formulas to model files or reprint verdicts
 * already recorded. A check goes from a public entry point through walk to check_component or
 * check_contract, then to perform_check_contract, which builds each obligation, has decide judge
 * it and records and prints the verdict. Verdicts live in the result held by the dumper, so a
 * dumper must be set before a check or a reprint; writing obligations to files needs none. The
 * component walks share the visited set, which is emptied at the end of each walk so that the next
 * one starts afresh. The setters choose algorithm, bound, output and scope, and have to be called
 * before the walk they are meant for.
 */
#include "tesk/core/RefinementChecker.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/object_private.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlEventClock.h"
#include "senvil/core/hreltl/dumpers/HrcDumperHreltl.h"
#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpecFlat.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskRefinement.h"
#include "tesk/core/teskSat.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tesk/core/utils/TeskKeywordNames.h"

// The settings of a checker and the state of its current walk. The finalizer releases visited and
// the two strings; spec, dumper and manager are borrowed and must stay alive for as long as the
// checker uses them.
struct RefinementChecker_TAG {
  Object_TAG base;
  Set_t visited;  // component type names of the current walk
  TeskSpec_ptr spec;
  CheckRefinementDumper_ptr dumper;
  int algorithm;
  // Negative means that the environment's own BMC bound is used; zero or more replaces it for the
  // length of each contract's check.
  int bound;
  TeskOutputMgr_ptr manager;
  bool summarize;
  bool crosslevel;
  bool leaf_subcontracts;
  // An owned copy, or null. It is compared with kyv_model to choose how obligation files are
  // named.
  char* output_name;
  // Handed by address to the function that opens numbered files, so it carries on from one
  // obligation to the next within a dump.
  unsigned file_counter;
  char* kyv_model;
};

namespace {

// The checker keeps no environment of its own; options, streams, traces and managers are all
// reached through the specification.
KorvuEnv_ptr env_of(const RefinementChecker_ptr self) {
  return node_env_of(self->spec);
}

StreamMgr_ptr streams_of(const RefinementChecker_ptr self) {
  return node_env_streams(env_of(self));
}

TraceMgr_ptr traces_of(const RefinementChecker_ptr self) {
  return trace_env_trace_mgr(env_of(self));
}

// The three arguments are passed to the logger even when fmt names fewer, which printf-style
// formatting ignores. They are pointers, so numbers can't go through here: log_checker calls
// Logger_vlog itself for the bound.
void vlog(const RefinementChecker_ptr self, int level, const char* fmt, const void* a = nullptr,
          const void* b = nullptr, const void* c = nullptr) {
  KorvuEnv_ptr env = env_of(self);
  Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), node_env_options(env), level, fmt, a, b,
               c);
}

// Used for the log alone. A fresh checker holds -1 and is therefore logged as UNDEFINED until an
// algorithm is set.
const char* algorithm_name(int algorithm) {
  switch (algorithm) {
    case TESK_ALGO_BMC:
      return "BMC";
    case 1:
      return "FAIR_BMC";
    case 2:
      return "FAIR_BDD";
    case TESK_ALGO_BDD:
      return "BDD";
    case TESK_ALGO_IC3:
      return "IC3";
    case TESK_ALGO_KZENO:
      return "KZENO";
    default:
      return "UNDEFINED";
  }
}

void log_checker(const RefinementChecker_ptr self) {
  vlog(self, 2, "Begin printing of RefinementChecker instance %p\n", self);
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(tesk_logger(env), node_env_options(env), 2, "BMC bound: %d\n", self->bound);
  Logger_vlog(tesk_logger(env), node_env_options(env), 2, "summarize: %s\n",
              self->summarize ? "true" : "false");
  Logger_vlog(tesk_logger(env), node_env_options(env), 2, "Algorithm: %s\n",
              algorithm_name(self->algorithm));
  vlog(self, 2, "End printing of RefinementChecker instance %p\n", self);
}

// Runs through Object_destroy by way of the finalize pointer. The base object is taken down before
// the memory that contains it is freed.
void refinement_checker_finalize(Object_ptr object, void*) {
  RefinementChecker_ptr self = REFINEMENT_CHECKER(object);
  Set_ReleaseSet(self->visited);
  FREE(self->output_name);
  FREE(self->kyv_model);
  object_deinit(object);
  FREE(self);
}

TeskComponent_ptr component_named(const RefinementChecker_ptr self, node_ptr name) {
  return TeskSpec_get_component(self->spec, name);
}

// Tells whether a component has at least one contract with refiners, stopping at the first one
// found. The check and the reprint both use it to decide whether a component gets a closing
// footer, so the two layouts stay alike.
bool any_contract_refined(TeskComponent_ptr component) {
  OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
    if (TeskComponent_is_contract_refined(component, TESK_CONTRACT(Oiter_element(it)))) {
      return true;
    }
  }
  return false;
}

// Membership goes by component type name, so two instances of one type count as the same component
// and the type is handled once in a walk.
bool is_visited(const RefinementChecker_ptr self, TeskComponent_ptr component) {
  return Set_IsMember(self->visited, TeskComponent_get_name(component));
}

void mark_visited(RefinementChecker_ptr self, TeskComponent_ptr component) {
  // Adding may yield a different set, so the returned one has to be stored back.
  self->visited = Set_AddMember(self->visited, TeskComponent_get_name(component));
}

// Leaves a usable empty set behind, not a released one. Without this a second walk on the same
// checker would skip the components that the first one reached.
void clear_visited(RefinementChecker_ptr self) {
  Set_ReleaseSet(self->visited);
  self->visited = Set_MakeEmpty();
}

// The component types of the subcomponents, in declaration order.
std::vector<TeskComponent_ptr> sub_types(const RefinementChecker_ptr self,
                                         TeskComponent_ptr component) {
  std::vector<TeskComponent_ptr> types;
  OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
    // Each element of the list is a pair with the instance name in front; the component then maps
    // that name to a type name. A type with two instances appears twice in the returned vector,
    // which is why the callers test is_visited.
    node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
    TeskComponent_ptr type =
        component_named(self, TeskComponent_get_sub_type_name(component, instance));
    if (type != nullptr) types.push_back(type);
  }
  return types;
}

// Without a manager the checker writes text.
int format_of(const RefinementChecker_ptr self) {
  return self->manager != nullptr ? TeskOutputMgr_get_format(self->manager)
                                  : TESK_OUTPUT_FORMAT_TEXT;
}

// Prints the closing line for a component or contract. A summary with a failure prints nothing, as
// the failed checks have already been shown, and neither does one that has not started.
void print_summary_line(const RefinementChecker_ptr self, int summary) {
  // The document-only format prints no text at all.
  if (format_of(self) == TESK_OUTPUT_FORMAT_XML_NO_TEXT) return;
  const char* line = nullptr;
  switch (summary) {
    case CRR_SUMMARY_ALL_OK:
      line = "  The refinement is correct\n";
      break;
    case CRR_SUMMARY_OK_WITHIN_BOUND:
      line = "  The refinement is correct, but some checks are limited by the bound\n";
      break;
    case CRR_SUMMARY_SOME_UNDECIDED:
      line = "  No checks failed found, but some checks are unknown.\n";
      break;
    case CRR_SUMMARY_POSTPONED:
      line = "  No checks failed found, but some checks are postponed.\n";
      break;
    default:
      return;
  }
  // The indentation left by earlier output is reset, since the text of the line brings its own two
  // blanks.
  StreamMgr_set_indent_size(streams_of(self), 0);
  StreamMgr_print_output(streams_of(self), "%s", line);
}

bool text_only(const RefinementChecker_ptr self) {
  return format_of(self) == TESK_OUTPUT_FORMAT_TEXT;
}

// What one check run changes in the environment and gives back afterwards,
// also when the check fails: the bound option, and in summary mode the
// output stream and the default trace plugin.
struct CheckScope {
  RefinementChecker_ptr self;
  int saved_bound;
  bool bound_changed = false;
  bool silenced = false;
  FILE* remembered = nullptr;
  int saved_plugin = -1;

  explicit CheckScope(RefinementChecker_ptr checker) : self(checker) {
    OptsHandler_ptr opts = node_env_options(env_of(self));
    saved_bound = get_bmc_pb_length(opts);
    // With the option at 10, a checker bound of 20 sets 20 and puts 10 back at the end, while a
    // bound of -1 or 10 changes nothing and leaves nothing to restore.
    if (self->bound >= 0 && self->bound != saved_bound) {
      set_bmc_pb_length(opts, self->bound);
      bound_changed = true;
    }
    if (self->summarize) {
      KorvuEnv_ptr env = env_of(self);
      saved_plugin = TraceMgr_get_default_plugin(traces_of(self));
      // The environment holds the number of the empty trace plugin plus one, so a stored 5 means
      // plugin 4. Making it the default keeps counterexamples from being printed while only a
      // summary is wanted; they can still be registered with the trace manager.
      const intptr_t empty = reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TRACE_EMPTY));
      TraceMgr_set_default_plugin(traces_of(self), static_cast<int>(empty) - 1);
      // The stream in use is kept before output is turned off, because unsilence needs it to let a
      // failed check through.
      remembered = StreamMgr_reset_output_stream(streams_of(self));
      silenced = true;
    }
  }
  // Only failed checks reach the output in summary mode.
  void unsilence() {
    if (silenced && remembered != nullptr)
      StreamMgr_set_output_stream(streams_of(self), remembered);
  }
  void silence() {
    if (silenced) StreamMgr_reset_output_stream(streams_of(self));
  }
  // May be called early and again from the destructor. The first call clears silenced, which turns
  // the second into a no-op.
  void restore_output() {
    if (!silenced) return;
    unsilence();
    TraceMgr_set_default_plugin(traces_of(self), saved_plugin);
    silenced = false;
  }
  ~CheckScope() {
    restore_output();
    if (bound_changed) set_bmc_pb_length(node_env_options(env_of(self)), saved_bound);
  }
};

// What decide found out: code is one of the CRR_VALUE numbers, and no_trace tells the result not
// to link the verdict to the last trace of the trace manager.
struct Verdict {
  int code;
  bool no_trace;
};

// The obligation's verdict: FALSE holds and TRUE fails without an engine;
// anything else goes to the engine.
Verdict decide(RefinementChecker_ptr self, node_ptr obligation, TeskComponent_ptr target,
               TeskSatProblem kind) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env_of(self));
  // The obligation describes a violation. FALSE has no trace at all, so nothing can go wrong; TRUE
  // is met by every trace, so the refinement fails, but no engine ran and there is no
  // counterexample to point at.
  if (ExprMgr_is_false(exprs, obligation)) return {CRR_VALUE_OK, true};
  if (ExprMgr_is_true(exprs, obligation)) return {CRR_VALUE_NOT_OK, true};
  // A failed obligation points at its counterexample only when this check
  // registered one: with counterexamples off the last trace is an older
  // check's.
  const int traces_before = TraceMgr_get_size(traces_of(self));
  const TeskSatResult answer =
      TeskSat_check_satisfiability(self->spec, target, obligation, self->algorithm, kind);
  // The cast relies on the engine's answers having the same numbers as the CRR_VALUE verdicts. If
  // the manager held 3 traces before and holds 4 now, no_trace is false and the new trace belongs
  // to this verdict; with 3 again it is true.
  return {static_cast<int>(answer), TraceMgr_get_size(traces_of(self)) == traces_before};
}

// The obligation as the property store keeps it: the formula the engine
// was asked about, with the stuttering fairness that the satisfiability
// check conjoins and, over the whole architecture, the fairness of the
// nested asynchronous compositions that the architecture's model assumes
// and the premises the check conjoins there. Kept without them, an
// obligation proved under fairness would be refuted by a later check of the
// stored property on a trace in which a subcomponent stutters for ever (or,
// in hybrid time, a constraint fails while time elapses). TRUE and FALSE are
// decided without an engine and are kept as they are.
node_ptr stored_obligation(RefinementChecker_ptr self, node_ptr obligation,
                           TeskComponent_ptr target, TeskSatProblem kind) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env_of(self));
  if (ExprMgr_is_false(exprs, obligation) || ExprMgr_is_true(exprs, obligation)) {
    return obligation;
  }
  obligation = TeskAsync_add_gf_not_stutter(target, obligation);
  // A check confined to one component does not assume anything about the rest of the architecture,
  // so it keeps just the fairness of its own target.
  if (kind == TESK_SAT_WHOLE_ARCHITECTURE) {
    obligation = TeskAsync_add_gf_not_stutter_nested(self->spec, obligation);
    obligation = ExprMgr_and(exprs, obligation, TeskSat_architecture_premises(self->spec, target));
  }
  return obligation;
}

// The running state of one contract's check, shared by its obligations. It borrows everything: the
// refinement set and the scope must live at least as long as it does.
struct ContractCheck {
  RefinementChecker_ptr self;
  TeskComponent_ptr component;
  TeskContract_ptr contract;
  Set_t refinement;
  CheckScope& scope;
  bool pending_refinedby = true;
  // Starts at the best summary, so that the first verdict decides and later ones can only make it
  // worse.
  int summary = CRR_SUMMARY_ALL_OK;

  // Records one verdict and prints it. A null subcontract means the contract's own obligation,
  // otherwise it is the one on that subcontract's assumption. The names are read from the
  // contracts as they stand, so the caller must keep its InstanceId alive during this call for the
  // verdict to be filed under the instance.
  void store_and_print(TeskContract_ptr subcontract, const Verdict& v) {
    CheckRefinementResult_ptr result = CheckRefinementDumper_get_result(self->dumper);
    // The result may hold what an earlier check recorded for this very
    // obligation (a contract check writes into the stored whole-tree
    // result): kept, it was printed for this check's own verdict, a
    // BOUND_OK beside the counterexample just found or an older trace's
    // number, and reprinted later. Within one walk every obligation is
    // recorded once.
    node_ptr contract_name = TeskContract_get_id(contract);
    CheckRefinementResult_forget_obligation(
        result, TeskComponent_get_name(component), contract_name,
        subcontract != nullptr ? TeskContract_get_id(subcontract) : contract_name);
    // This has to follow the removal above, which recomputes the summary from the verdicts that
    // are left: done the other way round, the new verdict would be lost from the summary, as it is
    // not in the table yet.
    CheckRefinementResult_set_res_summary(result, v.code);
    const int kind = subcontract != nullptr ? TESK_PO_ENVIRONMENT : TESK_PO_IMPLEMENTATION;
    // Output is opened before the headings below are printed and closed again after the value, so
    // a failed check shows up with its heading while the checks around it stay silent.
    if (v.code == CRR_VALUE_NOT_OK) scope.unsilence();
    // In the XML formats the elements are open already: opening them again
    // would break the document's nesting.
    if (self->summarize && text_only(self)) {
      if (pending_refinedby) {
        CheckRefinementDumper_print_refinedby(self->dumper, component, contract, refinement);
        pending_refinedby = false;
      }
      CheckRefinementDumper_print_proof_type(self->dumper,
                                             subcontract != nullptr ? subcontract : contract, kind);
    } else if (self->summarize && v.code == CRR_VALUE_NOT_OK) {
      CheckRefinementDumper_print_check_lines(
          self->dumper, component, contract, pending_refinedby ? refinement : nullptr,
          subcontract != nullptr ? subcontract : contract, kind);
      pending_refinedby = false;
    }
    CheckRefinementResult_add_value(result, v.code, component, contract, subcontract, kind,
                                    v.no_trace);
    // The dumper is given the names and not the verdict, so the value must have been added to the
    // result first.
    CheckRefinementDumper_print_value(self->dumper, component, contract, subcontract, kind);
    if (v.code == CRR_VALUE_NOT_OK) scope.silence();
    summary = CheckRefinementResult_worse_summary(summary,
                                                  CheckRefinementResult_summary_of_value(v.code));
  }
};

// Puts a contract's identifier in an instance's context while it lives.
struct InstanceId {
  TeskContract_ptr contract;
  node_ptr saved;
  InstanceId(KorvuEnv_ptr env, TeskContract_ptr c, node_ptr instance)
      : contract(c), saved(TeskContract_get_id(c)) {
    if (instance != nullptr) {
      TeskContract_set_id(c, TeskNode_concat_contexts(env, instance, saved));
    }
  }
  ~InstanceId() { TeskContract_set_id(contract, saved); }
};

// Frees the contracts as well as the list. It is meant for the contextualized subcontracts, which
// belong to the caller, and must not be given a component's own contract list. Null is accepted
// because a contract without refiners never gets a list.
void destroy_contracts(Olist_ptr list) {
  if (list == nullptr) return;
  OLIST_FOREACH(list, it) TeskContract_destroy(TESK_CONTRACT(Oiter_element(it)));
  Olist_destroy(list);
}

// Checks one contract and returns the worst summary of its obligations. For each instance there is
// one obligation on the contract itself and one on each subcontract's assumption: 2 instances and
// 3 subcontracts give 2 * (1 + 3) = 8 checks. A contract without subcontracts has none and yields
// ALL_OK. Verdicts are recorded, printed and also attached to the property store.
int perform_check_contract(RefinementChecker_ptr self, TeskComponent_ptr component,
                           TeskContract_ptr contract) {
  KorvuEnv_ptr env = env_of(self);
  TeskSpec_ptr spec = self->spec;
  Set_t refinement = TeskComponent_get_contract_refinement(component, contract);
  vlog(self, 2, "%s: ", "_perform_check_contract");
  vlog(self, 2, "normalized contract:\n%N\n", TeskContract_get_norm_guarantee(contract));
  CheckScope scope(self);
  ContractCheck check{self, component, contract, refinement, scope};
  Olist_ptr subcontracts = nullptr;
  Olist_ptr instances = nullptr;
  // The three containers are declared outside the try block so that the handler can release
  // whatever had been built when something threw.
  Set_t leaves = Set_MakeEmpty();
  try {
    // In the text summary the refinement line comes with the first failed
    // check only.
    const bool deferred = self->summarize && text_only(self);
    if (self->leaf_subcontracts) {
      subcontracts =
          TeskRefinement_get_leaf_subcontracts_contextualized(spec, component, contract, &leaves);
      // Headings printed later must name the leaves that were really used and not the direct
      // refiners. The set is released only after the last use of check.
      check.refinement = leaves;
      if (!deferred) {
        CheckRefinementDumper_print_refinedby(self->dumper, component, contract, leaves);
      }
    } else if (refinement != nullptr && !Set_IsEmpty(refinement)) {
      if (!deferred) {
        CheckRefinementDumper_print_refinedby(self->dumper, component, contract, refinement);
      }
      subcontracts = TeskRefinement_get_subcontracts_contextualized(spec, component, contract);
    }
    if (subcontracts != nullptr && !Olist_is_empty(subcontracts)) {
      TeskComponent_ptr system = TeskSpec_get_system_component(spec);
      // The system component is the whole architecture and has no enclosing instance to be checked
      // in, so even a cross-level check treats it once, under its own name.
      const bool across = self->crosslevel && component != system;
      instances = Olist_create();
      if (across) {
        Olist_ptr all = TeskSpec_get_all_component_instances(spec, component);
        // Only the elements are carried over, so the list that held them can go at once.
        OLIST_FOREACH(all, it) Olist_append(instances, Oiter_element(it));
        Olist_destroy(all);
      } else {
        // A single null entry lets the loop below run exactly once, with no instance prefix in
        // names or formulas.
        Olist_append(instances, nullptr);
      }
      // A cross-level obligation is asked of the system component whatever component owns the
      // contract, since the instance is to be judged together with everything around it.
      TeskComponent_ptr target = self->crosslevel ? system : component;
      const TeskSatProblem kind =
          self->crosslevel ? TESK_SAT_WHOLE_ARCHITECTURE : TESK_SAT_REFINEMENT_PROBLEM;
      OLIST_FOREACH(instances, it) {
        node_ptr instance = static_cast<node_ptr>(Oiter_element(it));
        node_ptr obligation = nullptr;
        // Kept outside the inner block because the verdict is needed again for the property store,
        // after the contract has its own name back.
        Verdict v{};
        {
          // The block ends the renaming before the subcontracts are visited: in an environment
          // obligation the instance is put on the subcontract's name alone, and
          // dump_contract_verdicts looks the verdict up in that form.
          InstanceId id(env, contract, instance);
          CheckRefinementDumper_print_proof_type(self->dumper, contract, TESK_PO_IMPLEMENTATION);
          obligation = TeskRefinement_build_PO_implementation(spec, component, contract, instance,
                                                              subcontracts);
          v = decide(self, obligation, target, kind);
          check.store_and_print(nullptr, v);
        }
        // The property gets the formula with its fairness and premises added, whereas decide was
        // given the plain one, to which the satisfiability check adds them itself. The instance
        // goes in as an argument, because the contract no longer carries it in its name.
        TeskRefinement_prepare_and_add_proof_oblig_prop(
            spec, stored_obligation(self, obligation, target, kind), component, contract, nullptr,
            TESK_PO_IMPLEMENTATION, instance, v.code, v.no_trace);
        OLIST_FOREACH(subcontracts, s) {
          TeskContract_ptr sub = TESK_CONTRACT(Oiter_element(s));
          // Unlike the contract above, the subcontract keeps the instance's name until the end of
          // the iteration, so its property is added under that name too.
          InstanceId id(env, sub, instance);
          CheckRefinementDumper_print_proof_type(self->dumper, sub, TESK_PO_ENVIRONMENT);
          obligation = TeskRefinement_build_PO_environment(spec, component, contract, sub, instance,
                                                           subcontracts);
          v = decide(self, obligation, target, kind);
          check.store_and_print(sub, v);
          TeskRefinement_prepare_and_add_proof_oblig_prop(
              spec, stored_obligation(self, obligation, target, kind), component, contract, sub,
              TESK_PO_ENVIRONMENT, instance, v.code, v.no_trace);
        }
      }
    }
    // Output has to be back before the footer is printed, and the trace plugin before the caller
    // goes on. If an exception skips this line, the destructor of scope does the same work.
    scope.restore_output();
    const bool printed = !(self->summarize && text_only(self)) || !check.pending_refinedby;
    if (TeskComponent_is_contract_refined(component, contract) && printed) {
      CheckRefinementDumper_print_footer(self->dumper);
    }
  } catch (...) {
    // Objects declared inside the try block are gone by now, so each InstanceId has already given
    // its contract the old name back and the subcontracts can be destroyed.
    if (instances != nullptr) Olist_destroy(instances);
    destroy_contracts(subcontracts);
    Set_ReleaseSet(leaves);
    throw;
  }
  if (instances != nullptr) Olist_destroy(instances);
  destroy_contracts(subcontracts);
  Set_ReleaseSet(leaves);
  return check.summary;
}

// Checks all contracts of a component and then, when recursive, the types of its subcomponents,
// parents before children. The summary covers this component's contracts alone; those of the
// subcomponents print their own.
void check_component(RefinementChecker_ptr self, TeskComponent_ptr component, bool recursive) {
  CheckRefinementDumper_print_component(self->dumper, component);
  int summary = CRR_SUMMARY_ALL_OK;
  for (TeskContract_ptr contract :
       tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
    // A bounded contract followed by a correct one is still only correct up
    // to the bound.
    summary = CheckRefinementResult_worse_summary(
        summary, perform_check_contract(self, component, contract));
  }
  const bool refines = TeskComponent_has_contract_refinement(component);
  if (self->summarize && refines) print_summary_line(self, summary);
  if (refines && any_contract_refined(component)) {
    CheckRefinementDumper_print_footer(self->dumper);
  }
  mark_visited(self, component);
  if (!recursive) return;
  for (TeskComponent_ptr type : sub_types(self, component)) {
    // The test is made here and not once for the whole list, because the walk below an earlier
    // sibling may have handled this type in the meantime.
    if (!is_visited(self, type)) check_component(self, type, recursive);
  }
}

using WalkedContracts = std::set<std::pair<TeskComponent_ptr, TeskContract_ptr>>;

// Checks a contract and then follows its refinement downwards, to those refining contracts that
// are refined themselves. Unlike check_component it leaves out the other contracts of the
// components it passes through.
void check_contract(RefinementChecker_ptr self, TeskComponent_ptr component,
                    TeskContract_ptr contract, WalkedContracts& walked) {
  // Entered before going down. If A is refined by B and C, and both of these by D, then D is
  // checked on the way through B and found here when C is reached.
  walked.insert({component, contract});
  CheckRefinementDumper_print_component(self->dumper, component);
  const int summary = perform_check_contract(self, component, contract);
  CheckRefinementDumper_print_footer(self->dumper);
  Set_t refinement = TeskComponent_get_contract_refinement(component, contract);
  if (self->summarize) {
    if (text_only(self)) {
      CheckRefinementDumper_print_refinedby(self->dumper, component, contract, refinement);
    }
    print_summary_line(self, summary);
  }
  if (!TeskComponent_is_contract_refined(component, contract)) return;
  for (const TeskRefinementGroup& group :
       TeskRefinement_get_contract_refinement_grouped_by_comp_type(self->spec, component,
                                                                   contract)) {
    TeskComponent_ptr type = component_named(self, group.type_name);
    // A type without any refinement ends the descent, as there would be no obligation to check in
    // it.
    if (type == nullptr || !TeskComponent_has_contract_refinement(type)) continue;
    for (node_ptr name : group.contracts) {
      TeskContract_ptr sub = TeskComponent_get_contract(type, name);
      if (sub == nullptr || !TeskComponent_is_contract_refined(type, sub)) continue;
      // Reached through two refinements, it is checked once. The walk's
      // own record decides, not the result: a verdict an earlier check
      // stored there would skip the contract with its old algorithm's or
      // bound's verdict, and cross-level verdicts are recorded under the
      // instances' names, so the result would not show this walk's check.
      if (walked.count({type, sub}) != 0) continue;
      check_contract(self, type, sub, walked);
    }
  }
}

bool is_hybrid(KorvuEnv_ptr env) {
  return TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID;
}

// Two null names count as equal, and a null never equals a real name.
bool same_name(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return strcmp(a, b) == 0;
}

// The obligation as an HRELTL model; whether all of it reached the file,
// which is closed.
bool write_hreltl_obligation(RefinementChecker_ptr self, TeskComponent_ptr component,
                             node_ptr obligation, FILE* file) {
  KorvuEnv_ptr env = env_of(self);
  Hreltl_ptr model = nullptr;
  HrcDumper_ptr dumper = HrcDumperHreltl_create(env, file);
  try {
    model = TeskSpec_build_hybrid_reltl(self->spec, component, obligation, true);
    HreltlHrc_DumpModel(model, dumper);
  } catch (...) {
    HrcDumper_destroy(dumper);
    if (model != nullptr) Hreltl_destroy(model);
    throw;
  }
  // Buffered text is forced out so that a full disk shows up as an error. It must happen before
  // the dumper is destroyed, because the file is closed by then and can't be asked any more.
  const bool written = fflush(file) == 0 && ferror(file) == 0;
  HrcDumper_destroy(dumper);  // closes the file
  Hreltl_destroy(model);
  return written;
}

// The timed model reader takes event clocks in properties only, as the
// check does: a define that holds one, itself or through the defines it
// names, is left out of the written model and its body stands in the
// property.
void leave_out_clocked_defines(FlatHierarchy_ptr fh) {
  SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
  NodeMgr_ptr nmgr = node_env_node_mgr(node_env_of(st));
  std::vector<node_ptr> properties;
  // The bodies are put into the properties while the defines still exist. Were the defines dropped
  // first, the properties would name something with no body left to take. Each property is rebuilt
  // as a new node that keeps its second part.
  for (node_ptr l = FlatHierarchy_get_ltlspec(fh); l != nullptr; l = cdr(l)) {
    node_ptr property = car(l);
    properties.push_back(NodeMgr_find_node(
        nmgr, LTLSPEC,
        TeskNode_timed_event_clocks(nmgr, hreltl_expand_event_clock_defines(st, car(property))),
        cdr(property)));
  }
  TeskSat_drop_event_clock_defines(st, st);
  node_ptr list = nullptr;
  // Building from the back keeps the order: with p1, p2, p3 the list grows as p3, then p2 p3, then
  // p1 p2 p3.
  for (auto it = properties.rbegin(); it != properties.rend(); ++it)
    list = NodeMgr_cons(nmgr, *it, list);
  FlatHierarchy_set_ltlspec(fh, list);
}

// The obligation as a flat SMV model; whether all of it reached the file,
// which is closed.
bool write_smv_obligation(RefinementChecker_ptr self, TeskComponent_ptr component,
                          node_ptr obligation, FILE* file) {
  KorvuEnv_ptr env = env_of(self);
  FlatHierarchy_ptr fh = nullptr;
  try {
    fh = TeskSpec_build_flat_hierarchy(self->spec, component, obligation);
    SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
    if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_TIMED)
      leave_out_clocked_defines(fh);
    array_t* layers = SymbTable_get_class_layer_names(st, MODEL_LAYERS_CLASS);
    Compile_WriteFlattenModel(env, file, st, layers, "MODULE main", fh, true);
  } catch (...) {
    fclose(file);
    if (fh != nullptr) {
      // The symbol table is fetched first, since the hierarchy is the way to reach it, and
      // destroyed last. The same order holds on the normal path below.
      SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
      FlatHierarchy_destroy(fh);
      TeskSymbTable_destroy(st);
    }
    throw;
  }
  SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
  FlatHierarchy_destroy(fh);
  TeskSymbTable_destroy(st);
  // Closing flushes what is still buffered, so its return value is the final word on whether the
  // model was written completely.
  return fclose(file) == 0;
}

// Writes one obligation to its own file, as HRELTL in hybrid time and as SMV otherwise. Constant
// obligations produce no file, for they are decided without an engine.
void dump_proof_obligation(RefinementChecker_ptr self, TeskComponent_ptr component,
                           node_ptr obligation, const TeskProofObligInfo& info) {
  KorvuEnv_ptr env = env_of(self);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  if (ExprMgr_is_true(exprs, obligation) || ExprMgr_is_false(exprs, obligation)) return;
  // The check of a refinement assumes the stuttering fairness when it is
  // asked for: the written obligation must ask what the check asks.
  obligation = TeskAsync_add_gf_not_stutter(component, obligation);
  const bool hybrid = is_hybrid(env);
  const char* ext = hybrid ? ".hreltl" : ".smv";
  char* path = nullptr;
  FILE* file = nullptr;
  // When the output name differs from the model name, files are named from the output name and the
  // counter. When they are equal, which includes neither being set, the name is made from the
  // component and the obligation's info instead.
  if (!same_name(self->output_name, self->kyv_model)) {
    file = TeskRefinement_open_file_with_counter(
        env, self->output_name != nullptr ? self->output_name : "", &self->file_counter, ext,
        &path);
  } else {
    file = TeskRefinement_open_file_for_proof_obligation(self->spec, component, ext, &path, &info);
  }
  bool written = false;
  try {
    written = hybrid ? write_hreltl_obligation(self, component, obligation, file)
                     : write_smv_obligation(self, component, obligation, file);
  } catch (...) {
    FREE(path);
    throw;
  }
  if (written) StreamMgr_print_error(streams_of(self), "Written file %s\n", path);
  // The path is released before the exit below, which is not expected to come back here.
  FREE(path);
  // Text lost on close is a failed write.
  if (!written) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// Writes the obligations of every contract of the component, then does the same for the
// subcomponent types not yet visited. It uses the direct subcontracts and no instance, so the
// cross-level and leaf settings make no difference to the files.
void dump_component(RefinementChecker_ptr self, TeskComponent_ptr component) {
  KorvuEnv_ptr env = env_of(self);
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 0);
  for (TeskContract_ptr contract :
       tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
    if (verbose) {
      vlog(self, 1, "\nDumping proof obligations for component: %N",
           TeskComponent_get_name(component));
      vlog(self, 1, "\nDumping proof obligations for contract: %N", TeskContract_get_id(contract));
    }
    Olist_ptr subcontracts =
        TeskRefinement_get_subcontracts_contextualized(self->spec, component, contract);
    try {
      if (!Olist_is_empty(subcontracts)) {
        if (verbose) {
          vlog(self, 1, "\nDumping proof obligation for implementatation of contract: %N\n",
               TeskContract_get_id(contract));
        }
        dump_proof_obligation(self, component,
                              TeskRefinement_build_PO_implementation(
                                  self->spec, component, contract, nullptr, subcontracts),
                              {contract, nullptr, "i", self->kyv_model});
        OLIST_FOREACH(subcontracts, it) {
          TeskContract_ptr sub = TESK_CONTRACT(Oiter_element(it));
          if (verbose) {
            vlog(self, 1, "\nDumping proof obligation for environment of contract: %N\n",
                 TeskContract_get_id(sub));
          }
          // One file for each subcontract's assumption, marked "e", next to the single "i" file of
          // the contract: a contract with 3 subcontracts asks for 4 files, less those whose
          // obligation is constant.
          dump_proof_obligation(self, component,
                                TeskRefinement_build_PO_environment(self->spec, component, contract,
                                                                    sub, nullptr, subcontracts),
                                {contract, sub, "e", self->kyv_model});
        }
      }
    } catch (...) {
      destroy_contracts(subcontracts);
      throw;
    }
    destroy_contracts(subcontracts);
  }
  mark_visited(self, component);
  for (TeskComponent_ptr type : sub_types(self, component)) {
    if (!is_visited(self, type)) dump_component(self, type);
  }
}

// The names under which a check recorded a contract's verdicts: the
// contract's own and, after a cross-level check, each instance's; for each,
// the subcontracts' names, which in leaf mode are the leaves'.
struct RecordedNames {
  std::vector<node_ptr> prefixes;  // null for the contract's own verdicts
  std::vector<node_ptr> refiners;
};

// Collects all names that could have been used, not those that were: the result does not tell
// whether it came from a cross-level or a leaf check. The caller looks each one up and passes over
// those without a verdict.
RecordedNames recorded_names(RefinementChecker_ptr self, TeskComponent_ptr component,
                             TeskContract_ptr contract) {
  RecordedNames names;
  names.prefixes.push_back(nullptr);
  // For the system component the null prefix is enough, because its contracts are recorded under
  // their own names in cross-level checks too.
  if (component != TeskSpec_get_system_component(self->spec)) {
    Olist_ptr all = TeskSpec_get_all_component_instances(self->spec, component);
    for (node_ptr instance : tesk_olist_items<node_ptr>(all)) names.prefixes.push_back(instance);
    Olist_destroy(all);
  }
  // A copy is taken because the union below must not touch the component's own refinement set.
  Set_t refiners = Set_Copy(TeskComponent_get_contract_refinement(component, contract));
  Set_t leaves = Set_MakeEmpty();
  try {
    // Only the names gathered in leaves are of interest, so the contracts built along the way are
    // destroyed immediately.
    destroy_contracts(TeskRefinement_get_leaf_subcontracts_contextualized(self->spec, component,
                                                                          contract, &leaves));
  } catch (...) {
    Set_ReleaseSet(leaves);
    Set_ReleaseSet(refiners);
    throw;
  }
  refiners = Set_Union(refiners, leaves);
  // The members are moved to a vector before both sets are released. A name that is a direct
  // refiner as well as a leaf is in the union once, so its verdict is not printed twice.
  names.refiners = tesk_set_members(refiners);
  Set_ReleaseSet(leaves);
  Set_ReleaseSet(refiners);
  return names;
}

// Reprints every verdict recorded for the contract, so that the summary
// line, which counts them all, never speaks of a failure the lines above it
// do not show: a cross-level check records under the instances' names.
// Whether any was printed.
bool dump_contract_verdicts(RefinementChecker_ptr self, TeskComponent_ptr component,
                            TeskContract_ptr contract) {
  KorvuEnv_ptr env = env_of(self);
  CheckRefinementDumper_ptr dumper = self->dumper;
  CheckRefinementResult_ptr result = CheckRefinementDumper_get_result(dumper);
  node_ptr component_name = TeskComponent_get_name(component);
  const RecordedNames names = recorded_names(self, component, contract);
  bool header = false;
  // The dumper takes contract objects but finds the verdict by name, so a bare contract with just
  // the recorded identifier stands in for the real one. The caller has to destroy it.
  auto named = [&](node_ptr id) {
    TeskContract_ptr c = TeskContract_create(env);
    TeskContract_set_id(c, id);
    return c;
  };
  for (node_ptr prefix : names.prefixes) {
    node_ptr id = prefix == nullptr
                      ? TeskContract_get_id(contract)
                      : TeskNode_concat_contexts(env, prefix, TeskContract_get_id(contract));
    // A null subcontract name asks for the contract's own obligation. A check records that one
    // first for each instance, so when it is absent the prefix is skipped together with its
    // environment obligations.
    if (CheckRefinementResult_get_single_result(result, component_name, id, nullptr) == nullptr) {
      continue;
    }
    // The refinement heading waits for the first verdict found, so a contract that was never
    // checked prints nothing, and the false returned tells the caller to leave out the footer.
    if (!header) {
      CheckRefinementDumper_print_refinedby(
          dumper, component, contract, TeskComponent_get_contract_refinement(component, contract));
      header = true;
    }
    TeskContract_ptr own = named(id);
    CheckRefinementDumper_print_proof_type(dumper, own, TESK_PO_IMPLEMENTATION);
    CheckRefinementDumper_print_value(dumper, component, own, nullptr, TESK_PO_IMPLEMENTATION);
    for (node_ptr refiner : names.refiners) {
      node_ptr sub_id =
          prefix == nullptr ? refiner : TeskNode_concat_contexts(env, prefix, refiner);
      // The instance names the subcontract only: the contract keeps its
      // own name in an environment obligation.
      if (CheckRefinementResult_get_single_result(
              result, component_name, TeskContract_get_id(contract), sub_id) == nullptr) {
        continue;
      }
      TeskContract_ptr sub = named(sub_id);
      CheckRefinementDumper_print_proof_type(dumper, sub, TESK_PO_ENVIRONMENT);
      CheckRefinementDumper_print_value(dumper, component, contract, sub, TESK_PO_ENVIRONMENT);
      TeskContract_destroy(sub);
    }
    TeskContract_destroy(own);
  }
  return header;
}

// Reprints recorded verdicts in the same order in which check_component visits components, parent
// first and each type once. It runs no engine and changes nothing in the result.
void dump_component_rec(RefinementChecker_ptr self, TeskComponent_ptr component) {
  CheckRefinementDumper_ptr dumper = self->dumper;
  CheckRefinementDumper_print_component(dumper, component);
  for (TeskContract_ptr contract :
       tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
    if (!TeskComponent_is_contract_refined(component, contract)) continue;
    if (dump_contract_verdicts(self, component, contract)) {
      CheckRefinementDumper_print_footer(dumper);
    }
  }
  if (TeskComponent_has_contract_refinement(component) && any_contract_refined(component)) {
    CheckRefinementDumper_print_footer(dumper);
  }
  mark_visited(self, component);
  for (TeskComponent_ptr type : sub_types(self, component)) {
    if (!is_visited(self, type)) dump_component_rec(self, type);
  }
}

// Logs the walk around it and empties the visited set at its end, also
// when the walk fails.
template <typename Walk>
void walk(RefinementChecker_ptr self, const char* operation, node_ptr component, node_ptr contract,
          Walk&& body) {
  if (contract != nullptr) {
    vlog(self, 2, "Begin %s %N of component %N\n", operation, contract, component);
  } else {
    vlog(self, 2, "Begin %s %N\n", operation, component);
  }
  log_checker(self);
  try {
    body();
  } catch (...) {
    clear_visited(self);
    throw;
  }
  clear_visited(self);
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(tesk_logger(env), node_env_options(env), 2, "End %s\n", operation);
}

// The commands refuse unknown names before a walk starts.
TeskComponent_ptr existing_component(RefinementChecker_ptr self, node_ptr name) {
  TeskComponent_ptr component = component_named(self, name);
  if (component == nullptr) UTIL_REACHED_INVALID_CODE();
  return component;
}

}  // namespace

// Every field is set by hand because ALLOC runs no constructor. The -1 for the bound means the
// environment's option is kept. The dumper starts as null and has to be supplied before a check,
// while a missing manager just means text output.
RefinementChecker_ptr RefinementChecker_create(TeskSpec_ptr spec) {
  RefinementChecker_ptr self = ALLOC(RefinementChecker_TAG, 1);
  object_init(OBJECT(self));
  OBJECT(self)->finalize = refinement_checker_finalize;
  self->visited = Set_MakeEmpty();
  self->spec = spec;
  self->dumper = nullptr;
  self->algorithm = -1;
  self->bound = -1;
  self->manager = nullptr;
  self->summarize = false;
  self->crosslevel = false;
  self->leaf_subcontracts = false;
  self->output_name = nullptr;
  self->file_counter = 0;
  self->kyv_model = nullptr;
  return self;
}

void RefinementChecker_destroy(RefinementChecker_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void RefinementChecker_set_algorithm(RefinementChecker_ptr self, int algorithm) {
  self->algorithm = algorithm;
}
int RefinementChecker_get_algorithm(const RefinementChecker_ptr self) {
  return self->algorithm;
}
// The number is stored without touching the environment's option; that changes only while a
// contract is being checked.
void RefinementChecker_set_bound(RefinementChecker_ptr self, int bound) {
  self->bound = bound;
}
int RefinementChecker_get_bound(const RefinementChecker_ptr self) {
  return self->bound;
}
void RefinementChecker_set_manager(RefinementChecker_ptr self, TeskOutputMgr_ptr manager) {
  self->manager = manager;
}
// There is no call to turn it off again: the setting lasts for the life of the checker.
void RefinementChecker_set_summarize(RefinementChecker_ptr self) {
  self->summarize = true;
}
void RefinementChecker_set_crosslevel(RefinementChecker_ptr self) {
  self->crosslevel = true;
}
void RefinementChecker_unset_crosslevel(RefinementChecker_ptr self) {
  self->crosslevel = false;
}
bool RefinementChecker_is_crosslevel(const RefinementChecker_ptr self) {
  return self->crosslevel;
}
void RefinementChecker_set_leaf_subcontracts(RefinementChecker_ptr self) {
  self->leaf_subcontracts = true;
}
void RefinementChecker_unset_leaf_subcontracts(RefinementChecker_ptr self) {
  self->leaf_subcontracts = false;
}
bool RefinementChecker_considers_leaf_subcontracts(const RefinementChecker_ptr self) {
  return self->leaf_subcontracts;
}
// The dumper also gives access to the result that verdicts are written to and reprinted from, so
// changing it changes where they are kept. It is not freed by the checker.
void RefinementChecker_set_dumper(RefinementChecker_ptr self, CheckRefinementDumper_ptr dumper) {
  self->dumper = dumper;
}
// Keeps a copy, so the caller's string may go away afterwards. The old one is freed first, which
// means name must not point into it. Null clears the name.
void RefinementChecker_set_output(RefinementChecker_ptr self, const char* name) {
  FREE(self->output_name);
  self->output_name = name != nullptr ? util_strsav(name) : nullptr;
}
void RefinementChecker_set_kyv(RefinementChecker_ptr self, const char* name) {
  FREE(self->kyv_model);
  self->kyv_model = name != nullptr ? util_strsav(name) : nullptr;
}

void RefinementChecker_check_specification(RefinementChecker_ptr self) {
  RefinementChecker_check_component_tree(
      self, TeskComponent_get_name(TeskSpec_get_system_component(self->spec)));
}

// The name is resolved before the walk starts, so an unknown one is caught before anything is
// logged or printed.
void RefinementChecker_check_component_tree(RefinementChecker_ptr self, node_ptr name) {
  TeskComponent_ptr component = existing_component(self, name);
  walk(self, "RefinementChecker_check_component_tree", name, nullptr,
       [&] { check_component(self, component, true); });
}

// Checks the contracts of this component alone. It still marks the component as visited, and walk
// clears that mark at the end.
void RefinementChecker_check_component_single(RefinementChecker_ptr self, node_ptr name) {
  TeskComponent_ptr component = existing_component(self, name);
  walk(self, "RefinementChecker_check_component_single", name, nullptr,
       [&] { check_component(self, component, false); });
}

void RefinementChecker_check_contract(RefinementChecker_ptr self, node_ptr contract,
                                      node_ptr component) {
  TeskComponent_ptr owner = existing_component(self, component);
  TeskContract_ptr checked = TeskComponent_get_contract(owner, contract);
  if (checked == nullptr) UTIL_REACHED_INVALID_CODE();
  walk(self, "RefinementChecker_check_contract", component, contract, [&] {
    // The record lives for one command only, so asking for the same contract again checks it anew.
    WalkedContracts walked;
    check_contract(self, owner, checked, walked);
  });
}

// Numbering begins at 1 for a whole specification. A direct call of
// RefinementChecker_dump_component does not reset the counter and goes on from its present value.
void RefinementChecker_dump_specification(RefinementChecker_ptr self) {
  self->file_counter = 1;
  RefinementChecker_dump_component(
      self, TeskComponent_get_name(TeskSpec_get_system_component(self->spec)));
}

void RefinementChecker_dump_component(RefinementChecker_ptr self, node_ptr name) {
  TeskComponent_ptr component = existing_component(self, name);
  // The flat SMV of the obligations has no time-domain directive, also in
  // timed time. Flat SMV and HRELTL carry the instances' names, never the
  // component types'.
  Tesk_refuse_keyword_names(
      self->spec, component,
      is_hybrid(env_of(self)) ? TeskModelLanguage::HRELTL : TeskModelLanguage::SMV, false);
  try {
    dump_component(self, component);
  } catch (...) {
    clear_visited(self);
    throw;
  }
  clear_visited(self);
}

// Prints the whole tree from the verdicts recorded so far, starting at the system component. The
// begin and end calls of the dumper enclose the walk, since the entries in between are printed as
// parts of one document.
void RefinementChecker_dump_refinement_result(RefinementChecker_ptr self) {
  CheckRefinementDumper_begin(self->dumper);
  try {
    dump_component_rec(self, TeskSpec_get_system_component(self->spec));
  } catch (...) {
    clear_visited(self);
    throw;
  }
  clear_visited(self);
  CheckRefinementDumper_end(self->dumper);
}
