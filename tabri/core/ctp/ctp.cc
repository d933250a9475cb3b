/*
 * Finds out which traces falsify which invariant properties and reports the pairs. A run enters
 * through Ctp_run, and the worker keeps one state object in the environment, so relations found
 * earlier are still there for later reports. Each pair is decided by asserting the negated
 * invariant once and then testing the trace's steps one by one against it, with either an SMT
 * encoder or an incremental SAT solver. A satisfiable step means a violation. Results go into two
 * tables, one for each direction, which the report walks. The state lives until ctp_destroy
 * removes it.
 */
#include "tabri/core/ctp/ctp.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/bmcConv.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/utils/tabriLog.h"
#include "korvu/core/node/node_env.h"

// The property and trace lists are copies owned by the state, but their elements are not freed
// with them. The BDD encoder and the symbol table are borrowed. Only one engine's fields are
// filled: smt_enc, or bool_enc and be_enc; sat_solver is set only while a check runs.
struct CtpState_TAG {
  Olist_ptr properties;
  Olist_ptr traces;
  hash_ptr traces_by_property;
  hash_ptr properties_by_trace;
  StreamMgr_ptr output;
  BroxEnc_ptr smt_enc;
  BddEnc_ptr bdd_enc;
  BeEnc_ptr be_enc;
  BoolEnc_ptr bool_enc;
  SymbTable_ptr symb_table;
  SatIncSolver_ptr sat_solver;
  bool use_smt;
  KorvuEnv_ptr env;
};

namespace {

// Key functions of the two tables: properties by their index in the
// property database, traces by their number in the trace manager. Two
// keys are equal when they are the same object or have the same number.
template <typename T, int (*Number)(T)>
int number_of(const void* key) {
  return Number(static_cast<T>(const_cast<void*>(key)));
}

// Gives -1, 0 or 1. Equality by number lets two different objects with the same number share one
// table entry, so the hash below must depend on the number alone.
template <typename T, int (*Number)(T)>
int compare_by_number(const void* a, const void* b) {
  if (a == b) return 0;
  const int na = number_of<T, Number>(a);
  const int nb = number_of<T, Number>(b);
  if (na == nb) return 0;
  return na < nb ? -1 : 1;
}

template <typename T, int (*Number)(T)>
int hash_by_number(const void* key, int modulus) {
  const int n = number_of<T, Number>(key);
  // In C++ the remainder of a negative number is negative or zero, so the modulus is added and a
  // second remainder taken. With modulus 10, -3 gives -3, then 7, then 7, and 13 gives 3, then 13,
  // then 3.
  return ((n % modulus) + modulus) % modulus;
}

constexpr auto prop_compare = compare_by_number<Prop_ptr, Prop_get_index>;
constexpr auto prop_hash = hash_by_number<Prop_ptr, Prop_get_index>;
constexpr auto trace_compare = compare_by_number<Trace_ptr, Trace_get_id>;
constexpr auto trace_hash = hash_by_number<Trace_ptr, Trace_get_id>;

// Fails the running command (status 1) with the message on the error
// stream; the check's solver state is given back as the stack unwinds.
[[noreturn]] __attribute__((format(printf, 2, 3))) void fail_check(KorvuEnv_ptr env,
                                                                   const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vfprintf(StreamMgr_get_error_stream(node_env_streams(env)), fmt, args);
  va_end(args);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

void commit_all_layers(BaseEnc_ptr enc, SymbTable_ptr st) {
  NodeList_ptr layers = SymbTable_get_layers(st);
  for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    const char* name =
        SymbLayer_get_name(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it)));
    // A layer the encoding already has is skipped, so each layer is committed to it at most once.
    if (!BaseEnc_layer_occurs(enc, name)) BaseEnc_commit_layer(enc, name);
  }
}

CtpState_ptr state_create(KorvuEnv_ptr env, StreamMgr_ptr streams, Olist_ptr properties,
                          Olist_ptr traces, bool use_smt) {
  // The parentheses zero every field, so the pointers of the engine that is not chosen stay null;
  // ctp_destroy tests them to know what to free.
  auto* s = new CtpState_TAG();
  s->env = env;
  s->properties = Olist_copy(properties);
  s->traces = Olist_copy(traces);
  s->traces_by_property = new_assoc_with_params(prop_compare, prop_hash);
  s->properties_by_trace = new_assoc_with_params(trace_compare, trace_hash);
  s->output = streams;
  // The engine is fixed here for the life of the state; a later run that finds the state uses this
  // choice.
  s->use_smt = use_smt;
  s->bdd_enc = enc_env_bdd_encoder(env);
  s->symb_table = BaseEnc_get_symb_table(BASE_ENC(s->bdd_enc));
  if (use_smt) {
    s->smt_enc = brox_bmc_new_encoder(s->bdd_enc);
  } else {
    // The order matters: the circuit encoding is built on the Boolean one, which therefore gets
    // its layers first.
    s->bool_enc = BoolEnc_create(s->symb_table);
    commit_all_layers(BASE_ENC(s->bool_enc), s->symb_table);
    s->be_enc = BeEnc_create(s->symb_table, s->bool_enc);
    commit_all_layers(BASE_ENC(s->be_enc), s->symb_table);
  }
  return s;
}

// Appends to stored the members of given it lacks; true when any was new.
bool append_new(Olist_ptr stored, Olist_ptr given) {
  bool any = false;
  OLIST_FOREACH(given, it) {
    void* element = Oiter_element(it);
    // Tested against the growing list, so a repeated element is added once: with B stored and A,
    // B, A given, only one A is appended and the result is true.
    if (Olist_contains(stored, element)) continue;
    Olist_append(stored, element);
    any = true;
  }
  return any;
}

// Appends the value to the key's list, creating the list at the first value. The table owns these
// lists, and destroy_list frees them.
void relate(hash_ptr table, void* key, void* value) {
  auto* list = static_cast<Olist_ptr>(find_assoc(table, key));
  if (list == nullptr) {
    list = Olist_create();
    insert_assoc(table, key, list);
  }
  Olist_append(list, value);
}

enum st_retval destroy_list(void*, void* value, void*) {
  Olist_destroy(static_cast<Olist_ptr>(value));
  return ST_DELETE;
}

// Visits the pairs of a table in table order.
template <typename Visit>
void for_each_pair(hash_ptr table, Visit&& visit) {
  st_generator* gen = st_init_gen(table);
  void* key = nullptr;
  void* value = nullptr;
  // A key with several values is visited once per value, in the order they were related.
  while (st_gen(gen, &key, &value)) {
    OLIST_FOREACH(static_cast<Olist_ptr>(value), it) visit(key, Oiter_element(it));
  }
  st_free_gen(gen);
}

// Returns 0 after printing one of the known reports; any other kind prints nothing and is itself
// the return value.
int report(CtpState_ptr s, int kind) {
  StreamMgr_ptr out = s->output;
  switch (kind) {
    case CTP_REPORT_BY_PROPERTY:
      for_each_pair(s->traces_by_property, [&](void* p, void* t) {
        StreamMgr_print_output(out, "Property %d is falsified by Trace %d\n",
                               Prop_get_index(static_cast<Prop_ptr>(p)),
                               Trace_get_id(static_cast<Trace_ptr>(t)));
      });
      return 0;
    case CTP_REPORT_BY_TRACE:
      for_each_pair(s->properties_by_trace, [&](void* t, void* p) {
        StreamMgr_print_output(out, "Trace %d falsifies Property %d\n",
                               Trace_get_id(static_cast<Trace_ptr>(t)),
                               Prop_get_index(static_cast<Prop_ptr>(p)));
      });
      return 0;
    case CTP_REPORT_XML: {
      FILE* file = StreamMgr_get_output_stream(out);
      fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<trace-property-set>\n");
      // One node element is written per pair, so a property falsified by two traces appears twice
      // with the same id and different trace ids.
      for_each_pair(s->traces_by_property, [&](void* key, void* t) {
        auto* p = static_cast<Prop_ptr>(key);
        fprintf(file, "\t<node result=\"TRUE\">\n\t\t<propertyid>%d</propertyid>\n",
                Prop_get_index(p));
        char* name = Prop_get_name_as_string(p);
        // The name element is left out for a null or empty name. The string is freed after either
        // case, and freeing null has no effect.
        if (name != nullptr && name[0] != '\0') {
          fprintf(file, "\t\t<propertyname>");
          Utils_str_escape_xml_file(name, file);
          fprintf(file, "</propertyname>\n");
        }
        free(name);
        fprintf(file, "\t\t<traceid>%d</traceid>\n\t</node>\n",
                Trace_get_id(static_cast<Trace_ptr>(t)));
      });
      fprintf(file, "</trace-property-set>");
      return 0;
    }
    default:
      return kind;
  }
}

// The conjunction of the step's values: x IFF v for Booleans, x = v
// otherwise, each wrapped by wrap (identity or next).
template <typename Wrap>
node_ptr step_values(CtpState_ptr s, Trace_ptr trace, TraceIter step, TraceIteratorType mask,
                     node_ptr acc, Wrap&& wrap) {
  ExprMgr_ptr mgr = wff_env_expr_mgr(s->env);
  TraceStepIter iter;
  Trace_step_iter(&iter, trace, step, mask);
  node_ptr symbol = nullptr;
  node_ptr value = nullptr;
  while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
    // A symbol the table does not declare contributes no conjunct, which leaves it unconstrained
    // in the check.
    if (!SymbTable_is_symbol_declared(s->symb_table, symbol)) continue;
    // Extends acc, so calls can be chained to gather several parts of a transition. A step with x
    // = 3 and a Boolean b that is true turns TRUE into TRUE and x = 3 and b IFF TRUE.
    node_ptr atom = SymbTable_is_symbol_bool_var(s->symb_table, symbol)
                        ? ExprMgr_iff(mgr, symbol, value)
                        : ExprMgr_equal(mgr, symbol, value, s->symb_table);
    acc = ExprMgr_and(mgr, acc, wrap(atom));
  }
  return acc;
}

// Translates the expression in stages: to Boolean form, to a circuit, then to clauses placed in
// the given group. The group decides how long the constraint lasts: a step's group is destroyed
// after its test, the permanent one serves the whole check.
void add_clauses(CtpState_ptr s, node_ptr expr, SatSolverGroup group) {
  be_ptr be = Bmc_Conv_Bexp2Be(s->be_enc, Compile_detexpr2bexpr(s->bdd_enc, expr));
  Be_Cnf_ptr cnf = Be_ConvertToCnf(BeEnc_get_be_manager(s->be_enc), be, 1,
                                   get_rbc2cnf_algorithm(node_env_options(s->env)));
  SatSolver_add(SAT_SOLVER(s->sat_solver), cnf, group);
  SatSolver_set_polarity(SAT_SOLVER(s->sat_solver), cnf, 1, group);
  // Both solver calls above read the clauses, so they can be deleted only here.
  Be_Cnf_Delete(cnf);
}

// Gives the check's solver state back on every way out, errors included.
struct CheckScope {
  CtpState_ptr s;
  ~CheckScope() {
    // The SMT encoder is kept for the next check and only emptied, whereas the SAT solver is
    // created anew for each one. The pointer is nulled so that ctp_destroy does not free the
    // solver a second time.
    if (s->use_smt) {
      BroxEnc_reset_assertions(s->smt_enc);
    } else if (s->sat_solver != nullptr) {
      SatIncSolver_destroy(s->sat_solver);
      s->sat_solver = nullptr;
    }
  }
};

// True when the constraint of one step is satisfiable with the negated
// invariant: the step violates it.
bool step_violates(CtpState_ptr s, node_ptr constraint) {
  if (s->use_smt) {
    // The backtrack point confines the step's constraint. Popping it leaves the negated invariant
    // asserted for the next step.
    BroxEnc_push_backtrack_point(s->smt_enc);
    const int asserted = BroxEnc_assert_expr(s->smt_enc, constraint);
    // A failed assertion is not solved; its negative code stands in as the answer and makes
    // ctp_step_violates fail the command.
    const int answer = asserted < 0 ? asserted : BroxEnc_solve(s->smt_enc);
    BroxEnc_pop_backtrack_point(s->smt_enc);
    return ctp_step_violates(s->env, true, answer);
  }
  // The group plays the part of the backtrack point. It is destroyed before the answer is judged,
  // so that values of this step cannot contradict those of the next.
  SatSolverGroup group = SatIncSolver_create_group(s->sat_solver);
  add_clauses(s, constraint, group);
  const SatSolverResult answer = SatSolver_solve_all_groups(SAT_SOLVER(s->sat_solver));
  SatIncSolver_destroy_group(s->sat_solver, group);
  return ctp_step_violates(s->env, false, answer);
}

}  // namespace

bool ctp_step_violates(KorvuEnv_ptr env, bool use_smt, int answer) {
  if (use_smt) {
    // For SMT, 1 means satisfiable and so violated, 0 means the step agrees with the invariant,
    // and anything else, such as -1, falls through to the failure.
    if (answer == 0 || answer == 1) return answer == 1;
  } else {
    if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) return false;
    if (answer == SAT_SOLVER_SATISFIABLE_PROBLEM) return true;
  }
  // An answer that is neither: the check cannot tell, so it fails rather
  // than count the property as holding.
  fail_check(env,
             use_smt ? "Unexpected result from Quendle (%d)\n"
                     : "Unexpected result from SAT_SOLVER (%d)\n",
             answer);
}

bool ctp_check_invar_on_trace(CtpState_ptr s, Prop_ptr property, Trace_ptr trace) {
  KorvuEnv_ptr env = s->env;
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  // Declared before the solver is created, so that every exit from here on passes through its
  // destructor, which copes with a solver that is still null.
  CheckScope scope{s};
  if (!s->use_smt) {
    const char* name = get_sat_solver(node_env_options(env));
    s->sat_solver = Sat_CreateIncSolver(env, name);
    if (s->sat_solver == nullptr) {
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "Incremental sat solver '%s' is not available.\n", name);
    }
  }
  // Decides between the two ways of checking: single states, or pairs of neighbouring steps
  // together with the transition relation.
  const bool rewrite = Prop_needs_rewriting(s->symb_table, property);
  SexpFsm_ptr fsm = Prop_compute_ground_sexp_fsm(env, property);

  // The negation is asserted because a solver looks for a model: for the invariant x < 3 and a
  // step with x = 3, the negation is satisfiable and the step is a violation.
  node_ptr negated = brox_bmc_make_nnf(
      s->symb_table, ExprMgr_not(mgr, Prop_get_flattened_expr(property, s->symb_table)));
  // The transition relation holds assignments (next(x) := e), which the
  // normal form does not take: the solvers read it as it is, the SAT
  // solver in its Boolean form, whose choices of non-deterministic values
  // live in a layer of the table that the circuit encoding has committed.
  if (rewrite) {
    SexpFsm_ptr boolean = SEXP_FSM(Prop_get_bool_sexp_fsm(property));
    // Only the SAT engine needs the Boolean machine, so its absence is no error under SMT.
    if (!s->use_smt && boolean == nullptr) {
      fail_check(env, "The boolean model must be built before checking transitions with SAT\n");
    }
    negated = ExprMgr_and(mgr, negated, SexpFsm_get_trans(s->use_smt ? fsm : boolean));
  }
  if (s->use_smt) {
    // The -1 is neither of the two valid SMT answers, so this call does not return: it reports the
    // failure and ends the check.
    if (BroxEnc_assert_expr(s->smt_enc, negated) < 0) ctp_step_violates(env, true, -1);
  } else {
    // Goes into the permanent group because it has to hold for every step, while the step groups
    // come and go.
    add_clauses(s, negated, SatSolver_get_permanent_group(SAT_SOLVER(s->sat_solver)));
  }

  // Without rewriting every state is checked on its own. With rewriting
  // every transition: the state, the inputs that lead out of it (a trace
  // keeps them with the state they lead to) and, as next values, the
  // successor's state and frozen variables. Inputs have no next value.
  constexpr TraceIteratorType kStateVars = TRACE_ITER_S_VARS | TRACE_ITER_F_VARS;
  auto same = [](node_ptr atom) { return atom; };
  auto next = [&](node_ptr atom) { return ExprMgr_next(mgr, atom, s->symb_table); };
  for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
       step = TraceIter_get_next(step)) {
    node_ptr constraint = ExprMgr_true(mgr);
    if (!rewrite) {
      constraint = step_values(s, trace, step, kStateVars | TRACE_ITER_I_VARS, constraint, same);
    } else {
      TraceIter following = TraceIter_get_next(step);
      // The last step has no successor, so a trace of three steps gives two transitions, and a
      // trace of one step gives none and returns true.
      if (TraceIter_is_end(following)) break;
      constraint = step_values(s, trace, step, kStateVars, constraint, same);
      constraint = step_values(s, trace, following, TRACE_ITER_I_VARS, constraint, same);
      constraint = step_values(s, trace, following, kStateVars, constraint, next);
    }
    // One violating step settles the matter, so the remaining steps are not tested.
    if (step_violates(s, constraint)) return false;
  }
  return true;
}

int ctp_worker(KorvuEnv_ptr env, StreamMgr_ptr streams, Olist_ptr properties, Olist_ptr traces,
               bool use_smt, int report_kind) {
  auto* s = static_cast<CtpState_ptr>(
      KorvuEnv_has_value(env, CTP_STATE_KEY) ? KorvuEnv_get_value(env, CTP_STATE_KEY) : nullptr);
  if (s == nullptr) {
    s = state_create(env, streams, properties, traces, use_smt);
    // Stored before any check runs, so that ctp_destroy can find and free the state even if a
    // check fails the command.
    KorvuEnv_set_value(env, CTP_STATE_KEY, s);
  } else {
    // Both calls are made before the test. Put directly into a short-circuit condition, a new
    // property would keep the new traces from being stored.
    const bool new_props = append_new(s->properties, properties);
    const bool new_traces = append_new(s->traces, traces);
    if (!new_props && !new_traces) {
      StreamMgr_print_output(s->output, "No new Properties or Traces, so skipping computation\n");
      return report(s, report_kind);
    }
  }
  // Walks the lists given to this call, not the stored ones; relations from earlier calls are
  // already in the tables.
  OLIST_FOREACH(traces, ti) {
    auto* t = static_cast<Trace_ptr>(Oiter_element(ti));
    OLIST_FOREACH(properties, pi) {
      auto* p = static_cast<Prop_ptr>(Oiter_element(pi));
      const Prop_Status status = Prop_get_status(p);
      if (status == Prop_True) continue;
      // If the property is already marked false by this very trace, the answer is known and no
      // solver is started. Any other trace still has to be checked, since the tables collect every
      // falsifying trace, not just the first.
      const bool falsified = (status == Prop_False && Prop_get_trace(p) == Trace_get_id(t)) ||
                             !ctp_check_invar_on_trace(s, p, t);
      if (!falsified) continue;
      // Each finding is entered in both directions so that either report can be printed without
      // searching.
      relate(s->traces_by_property, p, t);
      relate(s->properties_by_trace, t, p);
      // Only an unchecked property takes the verdict. If traces 1 and 2 both falsify it, trace 1
      // is recorded when it comes first; on the second round the status reads Prop_False and the
      // recorded trace stays.
      if (status == Prop_Unchecked) {
        Prop_set_status(p, Prop_False);
        Prop_set_trace(p, Trace_get_id(t));
      }
    }
  }
  return report(s, report_kind);
}

int Ctp_run(KorvuEnv_ptr env, StreamMgr_ptr streams, Olist_ptr properties, Olist_ptr traces,
            bool use_smt, int report_kind) {
  StreamMgr_print_error(streams,
                        "-- Note that Trace Property Set considers only INVARSPEC properties\n");
  return ctp_worker(env, streams, properties, traces, use_smt, report_kind);
}

void ctp_destroy(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, CTP_STATE_KEY)) return;
  // Removing the value from the environment makes a second call return at the test above, so
  // nothing is freed twice.
  auto* s = static_cast<CtpState_ptr>(KorvuEnv_remove_value(env, CTP_STATE_KEY));
  if (s == nullptr) return;
  Olist_destroy(s->properties);
  Olist_destroy(s->traces);
  // Entries are cleared with destroy_list first, since the lists are values the table itself does
  // not know how to free.
  clear_assoc_and_free_entries(s->traces_by_property, destroy_list);
  free_assoc(s->traces_by_property);
  clear_assoc_and_free_entries(s->properties_by_trace, destroy_list);
  free_assoc(s->properties_by_trace);
  if (s->smt_enc != nullptr) BroxEnc_destroy(s->smt_enc);
  // The circuit encoding was built on the Boolean one and so is destroyed before it.
  if (s->be_enc != nullptr) BeEnc_destroy(s->be_enc);
  if (s->bool_enc != nullptr) BoolEnc_destroy(s->bool_enc);
  if (s->sat_solver != nullptr) SatIncSolver_destroy(s->sat_solver);
  delete s;
}

void Ctp_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing Trace Property Set (CTP) package... \n");
}

// Also valid when no run took place, because ctp_destroy returns at once if the environment holds
// no state.
void Ctp_quit(KorvuEnv_ptr env) {
  ctp_destroy(env);
  tabri_log_verbose(env, "Quitting Trace Property Set (CTP) package... \n");
}
