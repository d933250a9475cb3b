/*
 * Tests whether a machine can answer its uncontrollable variables, by reduction to an LTL check.
 * Recept_build_total_fsm adds a Boolean sink, entered where no initial state or transition answers
 * the uncontrollable values; the property then says that the sink is never reached, under an
 * optional assumption. The BDD kind computes the unanswered values with BDDs, while the SMT kind
 * eliminates quantifiers over expressions and checks with IC3 or bounded model checking. The
 * problem object carries the machine, sink and kind through building, checking and dumping. The
 * choice of elimination has to be made before the total machine is built.
 */
#include "tesk/core/recept/ReceptProblem.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/wff_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/qeKinds.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/quendleOpt.h"

#include <utility>
#include <vector>

// Owns bdd_fsm and uncontrollables_cube, which are null unless the kind is BDD. The machine and
// the list of uncontrollables are borrowed and have to outlive the problem.
struct ReceptProblem_TAG {
  // Not RECEPT_KIND_AUTO once created: creation replaces that by a definite kind.
  int kind;
  SexpFsm_ptr fsm;
  BddFsm_ptr bdd_fsm;
  node_ptr sink;
  NodeList_ptr uncontrollables;
  bdd_ptr uncontrollables_cube;
  // Read on the SMT path only: true picks solver_elimination, false model_elimination.
  bool solver_qe;
};

namespace {

// Settles the kind under RECEPT_KIND_AUTO. A single variable of infinite precision, or an array
// over integers or words, is enough to send the machine to the SMT path.
bool infinite_state(SexpFsm_ptr fsm) {
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  Set_t vars = SexpFsm_get_vars(fsm);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr var = Set_GetMember(vars, it);
    if (!SymbTable_is_symbol_var(st, var)) continue;
    SymbType_ptr type = SymbTable_get_var_type(st, var);
    if (SymbType_is_infinite_precision(type) || SymbType_is_intarray(type) ||
        SymbType_is_wordarray(type)) {
      return true;
    }
  }
  return false;
}

// x in set, written with equalities and bounds: a real x is not a member
// of a set of integers for the type checker, though it may take one.
node_ptr membership(NodeMgr_ptr nodes, node_ptr x, node_ptr set) {
  switch (node_get_type(set)) {
    case UNION:
      return NodeMgr_find_node(nodes, OR, membership(nodes, x, car(set)),
                               membership(nodes, x, cdr(set)));
    case CASE:
    case IFTHENELSE:
      // The condition is kept and the test moves into the branch value: case c : {1, 2}; TRUE : 3;
      // esac becomes case c : x = 1 | x = 2; TRUE : x = 3; esac.
      return NodeMgr_find_node(
          nodes, node_get_type(set),
          NodeMgr_find_node(nodes, COLON, car(car(set)), membership(nodes, x, cdr(car(set)))),
          membership(nodes, x, cdr(set)));
    case TWODOTS:
      return NodeMgr_find_node(nodes, AND, NodeMgr_find_node(nodes, GE, x, car(set)),
                               NodeMgr_find_node(nodes, LE, x, cdr(set)));
    // Marks the end of a case in which no branch applied. It is no value to compare x with, so it
    // stays as it is.
    case FAILURE:
      return set;
    default:
      return NodeMgr_find_node(nodes, EQUAL, x, set);
  }
}

// Whether a value may be one of several: a set or a range, also as the
// value of a branch (case c : a; TRUE : {a, b}; esac).
bool has_set(node_ptr value) {
  if (value == nullptr) return false;
  switch (node_get_type(value)) {
    case UNION:
    case TWODOTS:
      return true;
    case CASE:
    case IFTHENELSE:
      // cdr(car(value)) is the value of the first branch and cdr(value) holds the remaining ones;
      // the condition plays no part.
      return has_set(cdr(car(value))) || has_set(cdr(value));
    default:
      return false;
  }
}

// The value with every set of one value ({a, a}) written as that value:
// a deterministic assignment stays an equality, which the elimination can
// solve by substitution.
node_ptr collapse_sets(NodeMgr_ptr nodes, node_ptr value) {
  if (value == nullptr) return nullptr;
  switch (node_get_type(value)) {
    case UNION: {
      node_ptr a = collapse_sets(nodes, car(value));
      node_ptr b = collapse_sets(nodes, cdr(value));
      // Equality is by node address, which relies on find_node sharing equal nodes. {{a, a}, a}
      // comes down to a, but {a, b, a} stays a set, since {a, b} and a differ.
      return a == b ? a : NodeMgr_find_node(nodes, UNION, a, b);
    }
    case CASE:
    case IFTHENELSE:
      return NodeMgr_find_node(
          nodes, node_get_type(value),
          NodeMgr_find_node(nodes, COLON, car(car(value)), collapse_sets(nodes, cdr(car(value)))),
          collapse_sets(nodes, cdr(value)));
    default:
      return value;
  }
}

// Assignments become equalities and init(x) becomes x, so that the
// machine's members can be combined in any Boolean context. An assignment
// of a set of values (next(x) := {a, b}), also in some branches only,
// becomes membership spelled out as equalities and bounds in every branch:
// an equality with a set does not type, and the membership of a case of
// sets is not the one the assignment means to the solver encodings.
node_ptr remove_eqdef(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  switch (node_get_type(expr)) {
    case EQDEF: {
      TypeChecker_ptr checker = SymbTable_get_type_checker(st);
      // The type is taken from the right side as written, before the rewriting below.
      SymbType_ptr type = TypeChecker_get_expression_type(checker, cdr(expr), nullptr);
      node_ptr left = remove_eqdef(env, st, car(expr));
      node_ptr right = collapse_sets(nodes, remove_eqdef(env, st, cdr(expr)));
      // For next(x) := {1, 2} the result is next(x) = 1 | next(x) = 2. This comes before the type
      // test, so literal sets never reach SETIN.
      if (has_set(right)) return membership(nodes, left, right);
      // A right side that changed in the rewriting, such as {a, a} turned into a, is no longer
      // described by the type found above; at this point it holds no literal set, so an equality
      // is built.
      if (type == nullptr || !SymbType_is_set(type) || right != cdr(expr)) {
        return NodeMgr_find_node(nodes, EQUAL, left, right);
      }
      // A set that is no literal (a define of one, say).
      SymbType_ptr target = TypeChecker_get_expression_type(checker, car(expr), nullptr);
      if (target != nullptr && SymbType_is_real(target)) return membership(nodes, left, right);
      return NodeMgr_find_node(nodes, SETIN, left, right);
    }
    case SMALLINIT:
      // init(x) := 0 enters through EQDEF, whose left side comes back from here as x, giving x =
      // 0.
      return remove_eqdef(env, st, car(expr));
    case ATOM:
    case DOT:
    case BIT:
    case ARRAY:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case TRUE:
    case FALSE:
    case FAILURE:
      // The recursion has to stop here: the children of a name or a constant are parts of it,
      // possibly raw values, and not subformulas.
      return expr;
    default:
      // Rebuilding through find_node gives back the same node when nothing below has changed. The
      // comparison of right with cdr(expr) above depends on that.
      return NodeMgr_find_node(nodes, node_get_type(expr), remove_eqdef(env, st, car(expr)),
                               remove_eqdef(env, st, cdr(expr)));
  }
}

// Conjunction that tolerates null members: remove_eqdef returns null for a null section of the
// machine, and ExprMgr_and_nil takes that as no constraint. With no members the result is true.
node_ptr and_of(KorvuEnv_ptr env, std::initializer_list<node_ptr> members) {
  node_ptr result = ExprMgr_true(wff_env_expr_mgr(env));
  for (node_ptr m : members) result = ExprMgr_and_nil(wff_env_expr_mgr(env), result, m);
  return result;
}

// not (exists cube. bdd), as an expression; bdd is consumed.
node_ptr no_answer(KorvuEnv_ptr env, bdd_ptr bdd, bdd_ptr cube) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc_env_bdd_encoder(env));
  bdd_ptr answered = bdd_forsome(dd, bdd, cube);
  // Both callers hand over their reference, so neither may free the BDD after the call.
  bdd_free(dd, bdd);
  bdd_ptr none = bdd_not(dd, answered);
  bdd_free(dd, answered);
  node_ptr expr = BddEnc_bdd_to_expr(enc_env_bdd_encoder(env), none);
  bdd_free(dd, none);
  return expr;
}

// The uncontrollable values with no initial state.
node_ptr no_initial_answer(KorvuEnv_ptr env, ReceptProblem_ptr self) {
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  bdd_ptr init = BddFsm_get_init(self->bdd_fsm);
  bdd_ptr constraints = BddFsm_get_state_constraints(self->bdd_fsm);
  // An initial state that breaks the invariant does not count as an answer, so the constraints are
  // joined in before quantifying.
  bdd_and_accumulate(dd, &init, constraints);
  bdd_free(dd, constraints);
  bdd_ptr state = BddEnc_get_state_frozen_vars_cube(enc);
  // What is quantified are the state and frozen variables that the machine may choose. With state
  // x, frozen f and uncontrollable u, the cube is {x, f} and the result speaks of u alone. Frozen
  // variables belong here because the initial state is where they get their value.
  bdd_ptr controllable = bdd_cube_diff(dd, state, self->uncontrollables_cube);
  bdd_free(dd, state);
  node_ptr result = no_answer(env, init, controllable);
  bdd_free(dd, controllable);
  return result;
}

// The current states and next uncontrollable values with no transition.
node_ptr no_transition_answer(KorvuEnv_ptr env, ReceptProblem_ptr self) {
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  bdd_ptr trans = BddFsm_get_monolithic_trans_bdd(self->bdd_fsm);
  bdd_ptr constraints = BddFsm_get_state_constraints(self->bdd_fsm);
  // The invariant has to hold at both ends of a step; without the shifted copy, a transition into
  // a forbidden state would pass as an answer.
  bdd_ptr next_constraints = BddEnc_state_var_to_next_state_var(enc, constraints);
  bdd_ptr inputs = BddFsm_get_input_constraints(self->bdd_fsm);
  for (bdd_ptr b : {constraints, next_constraints, inputs}) {
    bdd_and_accumulate(dd, &trans, b);
    bdd_free(dd, b);
  }
  // The stored cube is over current variables, so it is shifted before it can be taken out of the
  // next-state cube.
  bdd_ptr next_uncontrollables =
      BddEnc_state_var_to_next_state_var(enc, self->uncontrollables_cube);
  bdd_ptr next_state = BddEnc_get_next_state_vars_cube(enc);
  bdd_ptr next_controllable = bdd_cube_diff(dd, next_state, next_uncontrollables);
  // A frozen variable keeps the value the state it is part of was given:
  // the transition cannot choose it again, so it stays with the state.
  bdd_ptr input = BddEnc_get_input_vars_cube(enc);
  // Inputs that are not uncontrollable are the machine's to choose and are quantified too. With
  // state x, uncontrollable state u and controllable input i, next(x) and i are quantified, while
  // x, u and next(u) remain in the result.
  bdd_ptr other = bdd_cube_diff(dd, input, self->uncontrollables_cube);
  bdd_ptr cube = bdd_and(dd, next_controllable, other);
  for (bdd_ptr b : {next_uncontrollables, next_state, next_controllable, input, other}) {
    bdd_free(dd, b);
  }
  node_ptr result = no_answer(env, trans, cube);
  bdd_free(dd, cube);
  return result;
}

bool is_uncontrollable(const ReceptProblem_ptr self, node_ptr var) {
  return NodeList_belongs_to(self->uncontrollables, var);
}

using TimedVars = std::vector<std::pair<node_ptr, int>>;

// exists vars. formula by the SMT solver over an encoder of its own; a
// variable at time 1 is the next copy. The solver's elimination has no
// encoding of enumerations, so they are refused before it is asked.
node_ptr solver_elimination(KorvuEnv_ptr env, node_ptr formula, const TimedVars& vars) {
  ExprMgr_ptr e = wff_env_expr_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "QE using broxexistelim...\n");
  SymbTable_ptr st = compile_env_symb_table(env);
  for (const auto& [var, time] : vars) {
    // The symbol table knows an array by its base name, so an element is looked up through its
    // left child.
    node_ptr name = node_get_type(var) == ARRAY ? car(var) : var;
    SymbType_ptr type = SymbTable_get_var_type(st, name);
    if (type != nullptr && SymbType_is_enum(type) && !SymbType_is_boolean(type)) {
      StreamMgr_print_output(streams,
                             "BROX Quantifier Elimination does not support enum in the model");
      // Raised before the encoder is created, so there is nothing to release on this way out.
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "enumeration variable in the solver's elimination");
    }
  }
  BroxEnc_ptr enc = brox_bmc_new_encoder(enc_env_bdd_encoder(env));
  node_ptr result = nullptr;
  const char* failure = nullptr;
  try {
    // Time 1 is needed beside time 0: once the formula is placed at time 0, next(x) in it is x at
    // time 1.
    BroxEnc_allocates_vars_upto_time(enc, 1);
    brox_term f = BroxEnc_expr_to_term(enc, BroxBmc_untimed_expr_to_time(e, formula, 0));
    std::vector<brox_term> terms;
    // Must follow the same timing as the formula: (x, 1) names the term that next(x) became, and
    // (x, 0) the term of x. Another time would quantify a variable that the formula does not
    // contain.
    for (const auto& [var, time] : vars)
      terms.push_back(BroxEnc_term_from_timed_var(enc, var, time));
    brox_env benv = BroxEnc_get_environment(enc);
    brox_term eliminated = brox_exist_elim(benv, f, terms.data(), terms.size(), 1, {1, 1, 1});
    if (BROX_ERROR_TERM(eliminated)) {
      // Only noted here. The null result leads to the common failure branch after the try block,
      // where the encoder is released as well.
      failure = brox_last_error_message(benv);
    } else {
      result = BroxEnc_term_to_untimed_expr_optimized(enc, eliminated);
    }
  } catch (...) {
    // The encoder is local to this call and is destroyed on each way out: here, in the failure
    // branch and after success.
    BroxEnc_destroy(enc);
    throw;
  }
  if (result == nullptr) {
    // Printed before the encoder is destroyed, because the text was obtained from its environment.
    // A null result without an error term prints an empty reason.
    StreamMgr_print_error(streams, "Error: quantifier elimination failed: %s\n",
                          failure != nullptr ? failure : "");
    BroxEnc_destroy(enc);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  BroxEnc_destroy(enc);
  return result;
}

// exists vars. formula by the structural engine over the model's layers;
// a variable at time 1 is quantified as its next copy. The layers join the
// engine's class for this call only.
node_ptr model_elimination(KorvuEnv_ptr env, node_ptr formula, const TimedVars& vars) {
  StreamMgr_print_output(node_env_streams(env), "QE using qe...\n");
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  node_ptr list = nullptr;
  // Each CONS goes to the front, so walking backwards keeps the order: variables a, b give the
  // list (a, b).
  for (auto it = vars.rbegin(); it != vars.rend(); ++it) {
    node_ptr v = it->second == 1 ? ExprMgr_next(wff_env_expr_mgr(env), it->first, st) : it->first;
    list = NodeMgr_find_node(nodes, CONS, v, list);
  }
  node_ptr problem = MasterNormalizer_normalize_node(
      node_env_normalizer(env), NodeMgr_find_node(nodes, QE_EXISTS, list, formula));
  auto* layers = const_cast<array_t*>(
      BaseEnc_get_committed_layer_names(BASE_ENC(KorvuEnv_get_value(env, ENV_BOOL_ENCODER))));
  // The names are copied once, so that exactly the layers that joined the class leave it again.
  std::vector<const char*> names;
  for (int i = 0; i < array_n(layers); ++i) names.push_back(array_fetch(const char*, layers, i));
  for (const char* name : names) SymbTable_layer_add_to_class(st, name, QE_LAYER_CLASS);
  auto leave_class = [&] {
    for (const char* name : names) SymbTable_layer_remove_from_class(st, name, QE_LAYER_CLASS);
  };
  QeOptions opts;
  // Defaults come from the user's options; the engine and its settings are then fixed here,
  // whatever the user chose.
  Qe_get_default(&opts, node_env_options(env));
  opts.engine = QE_ENGINE_STRUCTURAL;
  Qe_Structural_read_opts(&opts.structural, "ACEGLP");
  node_ptr result = nullptr;
  try {
    result = Qe_quantifier_elimination(env, problem, opts);
  } catch (...) {
    // Without this, a failing elimination would leave the layers in the class for later calls.
    leave_class();
    throw;
  }
  leave_class();
  return result;
}

// not (exists vars. formula), by the elimination the problem selects.
node_ptr no_answer_smt(KorvuEnv_ptr env, const ReceptProblem_ptr self, node_ptr formula,
                       const TimedVars& vars) {
  ExprMgr_ptr e = wff_env_expr_mgr(env);
  // With nothing to choose, the negation of the formula is already the answer, and no engine is
  // started.
  if (vars.empty()) return ExprMgr_not(e, formula);
  return ExprMgr_not(e, self->solver_qe ? solver_elimination(env, formula, vars)
                                        : model_elimination(env, formula, vars));
}

// Collects the variables a formula depends on and drops other symbols. The time at which each is
// quantified is for the callers to add.
std::vector<node_ptr> variables_of(KorvuEnv_ptr env, node_ptr formula) {
  SymbTable_ptr st = compile_env_symb_table(env);
  Set_t deps = Formula_GetDependencies(st, formula, nullptr);
  std::vector<node_ptr> vars;
  for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(deps, it);
    if (SymbTable_is_symbol_var(st, v)) vars.push_back(v);
  }
  Set_ReleaseSet(deps);
  return vars;
}

// Infinite-state machines: the uncontrollable values with no initial
// state, and the states and next uncontrollable values with no transition.
node_ptr no_initial_answer_smt(KorvuEnv_ptr env, ReceptProblem_ptr self) {
  SymbTable_ptr fsm_st = SexpFsm_get_symb_table(self->fsm);
  // With init x = u, invariant x > 0 and u uncontrollable, this is x = u & x > 0. Eliminating x
  // leaves u > 0, so the unanswered values are !(u > 0).
  node_ptr f = and_of(env, {remove_eqdef(env, fsm_st, SexpFsm_get_init(self->fsm)),
                            remove_eqdef(env, fsm_st, SexpFsm_get_invar(self->fsm))});
  TimedVars vars;
  for (node_ptr v : variables_of(env, f)) {
    // Everything is at time 0, controllable frozen variables included, since the initial state is
    // what chooses them.
    if (!is_uncontrollable(self, v)) vars.emplace_back(v, 0);
  }
  return no_answer_smt(env, self, f, vars);
}

node_ptr no_transition_answer_smt(KorvuEnv_ptr env, ReceptProblem_ptr self) {
  ExprMgr_ptr e = wff_env_expr_mgr(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  SymbTable_ptr fsm_st = SexpFsm_get_symb_table(self->fsm);
  node_ptr invar = remove_eqdef(env, fsm_st, SexpFsm_get_invar(self->fsm));
  // The invariant is required of the state left and of the state entered. With next(x) = next(u),
  // invariant x > 0 and u uncontrollable, eliminating next(x) leaves x > 0 & next(u) > 0, whose
  // negation is the result.
  node_ptr f = and_of(env, {remove_eqdef(env, fsm_st, SexpFsm_get_trans(self->fsm)), invar,
                            ExprMgr_next(e, invar, st)});
  TimedVars vars;
  for (node_ptr v : variables_of(env, f)) {
    // A frozen variable is part of the state the transition leaves, with
    // its next copy equal to it: neither is the transition's to choose.
    if (is_uncontrollable(self, v) || SymbTable_is_symbol_frozen_var(st, v)) continue;
    // An input is chosen during the step, so it is quantified at time 0. For a state variable the
    // step chooses the next copy, and its current copy stays free in the result as part of the
    // state being left.
    vars.emplace_back(v, SymbTable_is_symbol_input_var(st, v) ? 0 : 1);
  }
  return no_answer_smt(env, self, f, vars);
}

// SMT IC3 when the engine takes the machine, else SMT BMC up to 10 steps
// over every loopback. Both engines catch their own errors (an expression
// the solver encoding refuses, such as mod over integers) and leave the
// property unchecked, which would read as "no violation within the bound":
// a check that did not take place ends the test as an error instead.
void check_smt(KorvuEnv_ptr env, Prop_ptr prop) {
  Ic3BroxOpts options;
  Ic3_broxic3_opts_init_ltl(&options, env);
  int failed = 0;
  // The question is put to the machine attached to the property, that is the total one, and not to
  // the machine of the problem.
  if (Ic3_smt_check_theory_fsm_constraints(env, Prop_get_scalar_sexp_fsm(prop), &options, false)) {
    // The engine's own message goes to the output stream, which the
    // refinement check silences: the error says it.
    std::string reason;
    failed = Ic3_smt_check_property_with_reason(env, prop, &options, &reason);
    if (failed != 0 && !reason.empty()) {
      StreamMgr_print_error(node_env_streams(env),
                            "Error: the SMT IC3 engine could not check the property: %s\n",
                            reason.c_str());
    }
  } else {
    // When no violation turns up within the 10 steps, the property keeps an undecided status,
    // which Recept_test_receptiveness returns as 1.
    failed = Quendle_bmc_check_ltl(env, prop, 10, Bmc_Utils_GetAllLoopbacks(), 0, false,
                                   BROX_DUMP_SMTLIB2, nullptr);
  }
  if (failed != 0) {
    ErrorMgr_ptr errors = node_env_error_mgr(env);
    ErrorMgr_long_jmp(errors);
    // Only reached with no recovery point in force.
    ErrorMgr_internal_error(errors, "the receptiveness test could not be checked");
  }
}

}  // namespace

// Prepares everything the later steps share. A caller's sink is used as given and has to be a
// Boolean state variable that the encodings already know; a null sink makes this function declare
// one.
ReceptProblem_ptr Recept_problem_create(KorvuEnv_ptr env, int kind, SexpFsm_ptr fsm, node_ptr sink,
                                        NodeList_ptr uncontrollables) {
  if (kind == RECEPT_KIND_AUTO) kind = infinite_state(fsm) ? RECEPT_KIND_SMT : RECEPT_KIND_BDD;
  if (sink == nullptr) {
    SymbTable_ptr st = compile_env_symb_table(env);
    // A layer of its own keeps the sink apart from the model's declarations, and the fresh name
    // keeps it from clashing with a model variable.
    SymbLayer_ptr layer = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT);
    sink = SymbTable_get_fresh_symbol_name(st, "__recept_sink");
    SymbLayer_declare_state_var(layer, sink, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    // The encodings have to know the sink before the total machine, which mentions it, is encoded:
    // first the Boolean one, then the BDD one.
    BaseEnc_commit_layer(BASE_ENC(KorvuEnv_get_value(env, ENV_BOOL_ENCODER)),
                         SymbLayer_get_name(layer));
    BaseEnc_commit_layer(BASE_ENC(enc_env_bdd_encoder(env)), SymbLayer_get_name(layer));
    // The SMT encoding takes part only when the environment already has one.
    if (KorvuEnv_has_value(env, ENV_BROX_ENCODER)) {
      BaseEnc_commit_layer(BASE_ENC(Brox_get_brox_encoding(env)), SymbLayer_get_name(layer));
    }
  }
  BddFsm_ptr bdd_fsm = nullptr;
  // For the SMT kind the pointer stays null, which is what Recept_problem_destroy tests for.
  if (kind == RECEPT_KIND_BDD) {
    bdd_fsm = FsmBuilder_create_bdd_fsm(
        fsm_env_builder(env), enc_env_bdd_encoder(env), fsm,
        static_cast<TransType>(get_partition_method(node_env_options(env))));
  }
  ReceptProblem_ptr self = new ReceptProblem_TAG();
  self->kind = kind;
  self->fsm = fsm;
  self->uncontrollables = uncontrollables;
  self->bdd_fsm = bdd_fsm;
  self->sink = sink;
  Set_t set = Set_MakeEmpty();
  set = Set_AddMembersFromList(set, uncontrollables);
  // One cube covers current, input and frozen variables, since an uncontrollable may be any of
  // these. The next copies are derived from it in no_transition_answer.
  self->uncontrollables_cube = kind == RECEPT_KIND_BDD
                                   ? BddEnc_get_vars_cube(enc_env_bdd_encoder(env), set,
                                                          VFT_CURRENT | VFT_INPUT | VFT_FROZEN)
                                   : nullptr;
  Set_ReleaseSet(set);
  // The structural engine is used until Recept_problem_set_solver_qe says otherwise.
  self->solver_qe = false;
  return self;
}

// Releases what creation built, but not the machine, the list or the sink, whose declaration stays
// in the symbol table. The cube is freed through the BDD encoder's manager, so the encoder must
// still exist.
void Recept_problem_destroy(KorvuEnv_ptr env, ReceptProblem_ptr self) {
  if (self->bdd_fsm != nullptr) BddFsm_destroy(self->bdd_fsm);
  if (self->uncontrollables_cube != nullptr) {
    bdd_free(BddEnc_get_dd_manager(enc_env_bdd_encoder(env)), self->uncontrollables_cube);
  }
  delete self;
}

int Recept_problem_get_kind(const ReceptProblem_ptr self) {
  return self->kind;
}

node_ptr Recept_problem_get_sink(const ReceptProblem_ptr self) {
  return self->sink;
}

// Takes effect when a total machine is built; one that has been built already does not change.
void Recept_problem_set_solver_qe(ReceptProblem_ptr self, bool solver_qe) {
  self->solver_qe = solver_qe;
}

// Builds a new machine that behaves like the given one while the sink is false and moves to the
// sink where the given one has no answer. The caller owns the result and has to destroy it.
SexpFsm_ptr Recept_build_total_fsm(KorvuEnv_ptr env, ReceptProblem_ptr self) {
  ExprMgr_ptr e = wff_env_expr_mgr(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  SymbTable_ptr fsm_st = SexpFsm_get_symb_table(self->fsm);
  node_ptr init = remove_eqdef(env, fsm_st, SexpFsm_get_init(self->fsm));
  node_ptr invar = remove_eqdef(env, fsm_st, SexpFsm_get_invar(self->fsm));
  node_ptr trans = remove_eqdef(env, fsm_st, SexpFsm_get_trans(self->fsm));
  node_ptr input = remove_eqdef(env, fsm_st, SexpFsm_get_input(self->fsm));
  node_ptr s = self->sink;
  node_ptr next_s = ExprMgr_next(e, s, st);
  node_ptr not_s = ExprMgr_not(e, s);
  node_ptr not_next_s = ExprMgr_not(e, next_s);

  const bool smt = self->kind != RECEPT_KIND_BDD;
  // Two ways to start, told apart by the sink: a proper initial state with the sink false, or the
  // sink itself for uncontrollable values that no initial state answers. In the second, the
  // machine's other variables are left free.
  node_ptr total_init = ExprMgr_or(
      e, and_of(env, {init, invar, not_s}),
      ExprMgr_and(e, smt ? no_initial_answer_smt(env, self) : no_initial_answer(env, self), s));
  // The invariant is folded into the normal step at both ends instead of being given to the new
  // machine as its invariant. There it would also restrict the sink states and could block the
  // move into the sink.
  node_ptr normal =
      and_of(env, {trans, invar, ExprMgr_next(e, invar, st), input, not_s, not_next_s});
  // Three kinds of step: a normal one, staying in the sink, and falling into it. The last is
  // allowed only where the machine has no step for the state and the next uncontrollable values,
  // so the sink is never entered by choice. Once there, the machine cannot leave.
  node_ptr total_trans = ExprMgr_or(
      e, ExprMgr_or(e, normal, ExprMgr_and(e, s, next_s)),
      and_of(env, {smt ? no_transition_answer_smt(env, self) : no_transition_answer(env, self),
                   not_s, next_s}));

  // The null members are the invariant and the input constraints, both already part of the
  // formulas above. Fairness is carried over unchanged, so it applies to paths in the sink too.
  FlatHierarchy_ptr fh = FlatHierarchy_create_from_members(st, total_init, nullptr, total_trans,
                                                           nullptr, SexpFsm_get_justice(self->fsm),
                                                           SexpFsm_get_compassion(self->fsm));
  // A copy, so that adding the sink does not alter the variables of the original machine.
  Set_t vars = Set_Copy(FlatHierarchy_get_vars(SexpFsm_get_hierarchy(self->fsm)));
  vars = Set_AddMember(vars, s);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    FlatHierarchy_add_var(fh, Set_GetMember(vars, it));
  }
  SexpFsm_ptr total = SexpFsm_create(fh, vars);
  Set_ReleaseSet(vars);
  FlatHierarchy_destroy(fh);
  return total;
}

Prop_ptr Recept_build_receptiveness_test(KorvuEnv_ptr env, ReceptProblem_ptr self,
                                         SexpFsm_ptr total, node_ptr assumption) {
  ExprMgr_ptr e = wff_env_expr_mgr(env);
  // Remembers who owns the machine: one built here is destroyed at the end, one passed in stays
  // with the caller.
  const bool own = total == nullptr;
  if (own) total = Recept_build_total_fsm(env, self);
  // With no assumption the implication amounts to G !sink.
  if (assumption == nullptr) assumption = ExprMgr_true(e);
  node_ptr never_sink =
      NodeMgr_find_node(node_env_node_mgr(env), G, ExprMgr_not(e, self->sink), nullptr);
  Prop_ptr prop = Prop_create_partial(env, ExprMgr_implies(e, assumption, never_sink), Prop_Ltl);
  Prop_set_scalar_sexp_fsm(prop, total);
  // Only the BDD check needs a BDD machine; it is built from the total machine, so this has to
  // come before the release below.
  if (self->kind == RECEPT_KIND_BDD) {
    BddFsm_ptr bdd = FsmBuilder_create_bdd_fsm(
        fsm_env_builder(env), enc_env_bdd_encoder(env), total,
        static_cast<TransType>(get_partition_method(node_env_options(env))));
    Prop_set_bdd_fsm(prop, bdd);
    BddFsm_destroy(bdd);
  }
  if (own) SexpFsm_destroy(total);
  return prop;
}

// The verdict comes back as a number: 2 when the sink cannot be reached under the assumption, so
// the machine is receptive; 3 when it can; 1 when the check was not decided; 0 for any other
// status.
int Recept_test_receptiveness(KorvuEnv_ptr env, ReceptProblem_ptr self, SexpFsm_ptr total,
                              node_ptr assumption) {
  Prop_ptr prop = Recept_build_receptiveness_test(env, self, total, assumption);
  int status = 0;
  try {
    if (self->kind == RECEPT_KIND_BDD) {
      Ltl_CheckLtlSpec(env, prop);
    } else {
      check_smt(env, prop);
    }
  } catch (...) {
    // The property is local to this call, so it is released before the error travels on.
    Prop_destroy(prop);
    throw;
  }
  switch (Prop_get_status(prop)) {
    case Prop_Unchecked:
      status = 1;
      break;
    case Prop_True:
      status = 2;
      break;
    case Prop_False:
      status = 3;
      break;
    default:
      break;
  }
  Prop_destroy(prop);
  return status;
}

// Writes the same test that Recept_test_receptiveness checks as a flat model with one LTL
// specification, without running a check.
void Recept_dump_receptiveness_smv(KorvuEnv_ptr env, ReceptProblem_ptr self, SexpFsm_ptr total,
                                   node_ptr assumption, const char* file) {
  Prop_ptr test = Recept_build_receptiveness_test(env, self, total, assumption);
  FILE* out = fopen(file, "w");
  if (out == nullptr) {
    // Saved at once, because the calls that follow may overwrite errno before the message is
    // printed.
    const int error = errno;
    Prop_destroy(test);
    StreamMgr_print_error(node_env_streams(env), "Error: cannot open file %s: %s\n", file,
                          strerror(error));
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  OptsHandler_ptr opts = node_env_options(env);
  const bool daggify = OptsHandler_get_bool_option_value(opts, OPT_DAGGIFIER_ENABLED);
  // Switched off for the writing only, so that formulas are printed in full and not through shared
  // definitions. The last line switches it on again if it was on before.
  OptsHandler_set_bool_option_value(opts, OPT_DAGGIFIER_ENABLED, false);
  SymbTable_ptr st = compile_env_symb_table(env);
  // The 4 is an initial capacity, not a limit: array_insert_last grows the array as needed.
  array_t* layers = array_alloc(const char*, 4);
  NodeList_ptr list = SymbTable_get_layers(st);
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    array_insert_last(
        const char*, layers,
        SymbLayer_get_name(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(list, it))));
  }
  SexpFsm_ptr fsm = Prop_get_scalar_sexp_fsm(test);
  SymbTable_ptr fsm_st = SexpFsm_get_symb_table(fsm);
  // A machine passed in by the caller may still contain assignments, so its sections are rewritten
  // here as well. On one built by Recept_build_total_fsm this finds none left in the initial and
  // transition formulas.
  FlatHierarchy_ptr fh =
      FlatHierarchy_create_from_members(st, remove_eqdef(env, fsm_st, SexpFsm_get_init(fsm)),
                                        remove_eqdef(env, fsm_st, SexpFsm_get_invar(fsm)),
                                        remove_eqdef(env, fsm_st, SexpFsm_get_trans(fsm)), nullptr,
                                        remove_eqdef(env, fsm_st, SexpFsm_get_justice(fsm)),
                                        remove_eqdef(env, fsm_st, SexpFsm_get_compassion(fsm)));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The specification goes in as a list, here with a single element.
  FlatHierarchy_set_ltlspec(
      fh,
      NodeMgr_new_node(nodes, CONS, NodeMgr_new_node(nodes, LTLSPEC, Prop_get_expr(test), nullptr),
                       nullptr));
  // The layers supply the variable declarations, the sink's included, without which the written
  // formulas would mention undeclared names.
  Compile_WriteFlattenModel(env, out, st, layers, "MODULE main", fh, false);
  FlatHierarchy_destroy(fh);
  array_free(layers);
  fclose(out);
  Prop_destroy(test);
  if (daggify) OptsHandler_set_bool_option_value(opts, OPT_DAGGIFIER_ENABLED, true);
}
