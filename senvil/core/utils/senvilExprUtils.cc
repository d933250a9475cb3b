/*
 * Rewrites formula trees and builds frame conditions, then uses flat hierarchies to write machines
 * out as models. The rewriting walks are small structs that carry their environment and tables
 * down the recursion and build results through the node or expression manager instead of changing
 * the input. Frame conditions come from one recursive builder, which the set version conjoins and
 * the equality between two times takes apart again. On the hierarchy side, printing with
 * properties copies the hierarchy, adds the database's properties to the copy, writes it and
 * destroys it.
 */
#include "senvil/core/utils/senvilExprUtils.h"

#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/sexp/SexpInliner.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

// Contexts are compared by pointer, which is only meaningful when both sides have gone through
// this normaliser.
node_ptr normalized(KorvuEnv_ptr env, node_ptr n) {
  auto* normalizer = node_env_normalizer(env);
  return MasterNormalizer_normalize_node(normalizer, n);
}

// Keeps the kind of the node and changes only its children. Nothing is simplified, unlike in the
// expression manager's constructors.
node_ptr rebuild(KorvuEnv_ptr env, node_ptr n, node_ptr left, node_ptr right) {
  return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(n), left, right);
}

// Names, constants and failures: no walk descends into them.
bool is_basic_leaf(int kind) {
  switch (kind) {
    case ATOM:
    case BIT:
    case TRUE:
    case FALSE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case WORDARRAY_TYPE:
    case UWCONST:
    case SWCONST:
    case FAILURE:
      return true;
    default:
      return false;
  }
}

// Puts the names of one context at a time that is passed down as an argument. The result for a
// node depends on that time as well as on the node, so a cache keyed by the node alone would give
// wrong answers here.
struct AttimeWalk {
  KorvuEnv_ptr env;
  node_ptr context;  // normalised

  node_ptr walk(node_ptr e, int time) {
    if (e == nullptr || is_basic_leaf(node_get_type(e))) return e;
    switch (node_get_type(e)) {
      case DOT:
        // A name of another process stays untimed. The pointer comparison relies on the context
        // having been normalised when the walk was set up.
        if (normalized(env, car(e)) != context) return e;
        return ExprMgr_attime(wff_env_expr_mgr(env), e, time, nullptr);
      case NEXT: {
        node_ptr inner = walk(car(e), time + 1);
        // The inner node already carries the later time, so the NEXT around it must go: next(x)
        // walked at time 3 gives x at 4, not next(x at 4).
        if (inner != nullptr && node_get_type(inner) == ATTIME) return inner;
        return rebuild(env, e, inner, nullptr);
      }
      case ARRAY: {
        // The base is walked only to learn whether it belongs to the context. If it does, the
        // whole element is timed: a[2] at time 3 becomes (a[2]) at 3, not (a at 3)[2]. Nested
        // elements work the same way, since the inner one comes back as ATTIME.
        node_ptr array = walk(car(e), time);
        if (array != nullptr && node_get_type(array) == ATTIME)
          return ExprMgr_attime(wff_env_expr_mgr(env), e, time, nullptr);
        return e;
      }
      default:
        return rebuild(env, e, walk(car(e), time), walk(cdr(e), time));
    }
  }
};

// Moves timed names to other times. The map is fixed during a walk, so the result depends on the
// node alone and shared subformulas can be answered from the memo.
struct RetimeWalk {
  KorvuEnv_ptr env;
  hash_ptr time_map;
  std::unordered_map<node_ptr, node_ptr> memo;

  node_ptr walk(node_ptr e) {
    if (e == nullptr) return nullptr;
    const int kind = node_get_type(e);
    // A name or array element met here is outside any ATTIME, so it has no time to move.
    if (is_basic_leaf(kind) || kind == DOT || kind == ARRAY) return e;
    auto hit = memo.find(e);
    if (hit != memo.end()) return hit->second;
    node_ptr out;
    if (kind == ATTIME) {
      ExprMgr_ptr em = wff_env_expr_mgr(env);
      // A missing entry reads as null, hence 0, which is why times are stored plus one. For x at 0
      // the key is 1; a value of 4 gives x at 3, a value of 1 gives x at 0, and no entry leaves
      // the node as it is.
      const intptr_t key = ExprMgr_attime_get_time(em, e) + 1;
      const intptr_t value =
          reinterpret_cast<intptr_t>(find_assoc(time_map, reinterpret_cast<void*>(key)));
      // The new time is not looked up again, so a map that exchanges times 0 and 1 swaps them
      // instead of chaining one move after the other.
      out = value > 0 ? ExprMgr_attime(em, ExprMgr_attime_get_untimed(em, e),
                                       static_cast<int>(value - 1), nullptr)
                      : e;
    } else {
      out = rebuild(env, e, walk(car(e)), walk(cdr(e)));
    }
    memo.emplace(e, out);
    return out;
  }
};

// Substitutes in one simultaneous pass: a replacement is not walked in turn, so the entries x to y
// and y to x exchange the two names and cannot loop.
struct ReplaceWalk {
  KorvuEnv_ptr env;
  hash_ptr replacements;
  std::unordered_map<node_ptr, node_ptr> memo;

  node_ptr walk(node_ptr e) {
    if (e == nullptr) return nullptr;
    const int kind = node_get_type(e);
    // These nodes are looked up whole and not entered. An entry for x therefore does not touch x
    // at 2, and an entry for a does not touch a[1]; each needs an entry of its own.
    if (is_basic_leaf(kind) || kind == DOT || kind == ARRAY || kind == ATTIME) {
      auto* to = static_cast<node_ptr>(find_assoc(replacements, e));
      return to != nullptr ? to : e;
    }
    auto hit = memo.find(e);
    if (hit != memo.end()) return hit->second;
    node_ptr out = rebuild(env, e, walk(car(e)), walk(cdr(e)));
    memo.emplace(e, out);
    return out;
  }
};

// Equalities that the value sets rule out become FALSE.
struct SimplifyWalk {
  SymbTable_ptr st;
  hash_ptr values;

  KorvuEnv_ptr env() const { return node_env_of(st); }

  // What is not a number or a truth value counts as constant only if the symbol table says so, as
  // for the symbolic values of an enumeration.
  bool is_constant(node_ptr e) const {
    const int kind = node_get_type(e);
    return kind == NUMBER || kind == TRUE || kind == FALSE || SymbTable_is_symbol_constant(st, e);
  }

  // Accepts the variable on either side of the equality. An equality between two variables, or one
  // whose operand is a larger expression, is returned unchanged.
  node_ptr equality(node_ptr e) const {
    node_ptr var = nullptr, constant = nullptr;
    if (node_get_type(car(e)) == DOT && is_constant(cdr(e))) var = car(e), constant = cdr(e);
    if (node_get_type(cdr(e)) == DOT && is_constant(car(e))) var = cdr(e), constant = car(e);
    // A DOT can also name a constant, so the form of the node is not enough and the symbol table
    // has to confirm a variable.
    if (var == nullptr || !SymbTable_is_symbol_var(st, var)) return e;
    auto* allowed = static_cast<Set_t>(find_assoc(values, var));
    // No entry means nothing is known about the variable, which differs from an empty set, where
    // no value is allowed.
    if (allowed == nullptr) return e;
    ExprMgr_ptr em = wff_env_expr_mgr(env());
    node_ptr value;
    if (SymbTable_is_symbol_bool_var(st, var))
      value = node_get_type(constant) == NUMBER && node_get_int(constant) == 0 ? ExprMgr_false(em)
                                                                               : ExprMgr_true(em);
    else
      value = normalized(env(), constant);
    // An allowed value does not make the equality true, because the set may hold others. With x in
    // {1, 2}, x = 1 stays as it is and x = 3 becomes FALSE.
    return Set_IsMember(allowed, value) ? e : ExprMgr_false(em);
  }

  node_ptr walk(node_ptr e) const {
    if (e == nullptr) return e;
    const int kind = node_get_type(e);
    if (is_basic_leaf(kind) || kind == DOT || kind == ARRAY) return e;
    if (node_kind_is_bounded_ctl(kind)) return rebuild(env(), e, walk(car(e)), cdr(e));
    switch (kind) {
      case EQUAL:
        return equality(e);
      default:
        // The children are simplified first, so that a FALSE from an equality can collapse its
        // parents: (x = 3) & y becomes FALSE when 3 is ruled out for x.
        return ExprMgr_resolve(wff_env_expr_mgr(env()), st, kind, walk(car(e)), walk(cdr(e)));
    }
  }
};

bool has_entries(hash_ptr table) {
  bool any = false;
  // The callback captures nothing, as a plain function pointer requires, so the flag travels
  // through the argument. Stopping at the first entry is enough for the answer.
  assoc_foreach(
      table, [](void*, void*, void* arg) -> enum st_retval {
        *static_cast<bool*>(arg) = true;
        return ST_STOP;
      },
      &any);
  return any;
}

}  // namespace

node_ptr sen_vil_utils_expr_attime_context(KorvuEnv_ptr env, node_ptr expr, node_ptr context,
                                           int time) {
  AttimeWalk walk{env, normalized(env, context)};
  return walk.walk(expr, time);
}

// An empty set gives FALSE, as no value is possible. For the set {1, 2} the result is expr = 1 |
// expr = 2.
node_ptr sen_vil_utils_gen_disj_eq_var(KorvuEnv_ptr env, node_ptr expr, Set_t values) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr out = ExprMgr_false(em);
  for (Set_Iterator_t i = Set_GetFirstIter(values); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    node_ptr value = static_cast<node_ptr>(Set_GetMember(values, i));
    out = ExprMgr_or(em, out, ExprMgr_equal(em, expr, value, nullptr));
  }
  return out;
}

// For a -> (b -> (c & d)) the loop gathers the premise a & b and stops at c & d; the result is ((a
// & b) -> c) & ((a & b) -> d). Only the right side is unrolled: in (a -> b) -> c the inner
// implication stays whole as the premise.
node_ptr sen_vil_utils_push_implications(KorvuEnv_ptr env, node_ptr formula) {
  if (formula == nullptr || node_get_type(formula) != IMPLIES) return formula;
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  node_ptr premise = ExprMgr_true(em);
  node_ptr consequent = formula;
  for (; node_get_type(consequent) == IMPLIES; consequent = cdr(consequent))
    premise = ExprMgr_and(em, premise, car(consequent));
  // Null marks that no conjunct has been seen yet. If the iterator yields none, the result is
  // TRUE.
  node_ptr out = nullptr;
  SenvilExprIter_ptr it = SenvilExprIter_create(consequent);
  for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it)) {
    node_ptr one = NodeMgr_find_node(nm, IMPLIES, premise, SenvilExprIter_get_expr(it));
    out = out == nullptr ? one : ExprMgr_and(em, out, one);
  }
  SenvilExprIter_destroy(it);
  return out != nullptr ? out : ExprMgr_true(em);
}

node_ptr senvil_utils_retime_expr(KorvuEnv_ptr env, node_ptr expr, hash_ptr time_map) {
  RetimeWalk walk{env, time_map, {}};
  return walk.walk(expr);
}

node_ptr senvil_utils_replace_expr(KorvuEnv_ptr env, node_ptr expr, hash_ptr replacements) {
  // Without entries the walk could change nothing, so the expression itself is handed back.
  if (expr == nullptr || replacements == nullptr || !has_entries(replacements)) return expr;
  ReplaceWalk walk{env, replacements, {}};
  return walk.walk(expr);
}

// The two names descend together: the first is used for looking up types and in the error, the
// second appears in the formula. They differ when the caller qualified the variable by its
// context.
node_ptr sen_vil_utils_create_fc_rec(SymbTable_ptr st, node_ptr type_name, node_ptr var) {
  KorvuEnv_ptr env = node_env_of(st);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  SymbType_ptr type = SymbTable_is_symbol_variable_array(st, type_name)
                          ? SymbTable_get_variable_array_type(st, type_name)
                          : SymbTable_get_var_type(st, type_name);
  // A name without a type takes the same error path as a type that has no frame condition.
  switch (type == nullptr ? SYMB_TYPE_NONE : SymbType_get_tag(type)) {
    case SYMB_TYPE_BOOLEAN:
      return ExprMgr_iff(em, ExprMgr_next(em, var, st), var);
    case SYMB_TYPE_ENUM:
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
    case SYMB_TYPE_INTEGER:
    case SYMB_TYPE_CONTINUOUS:
    case SYMB_TYPE_INTARRAY:
    case SYMB_TYPE_WORDARRAY:
    case SYMB_TYPE_REAL:
      // Word and integer arrays without a range of their own are compared as one value; only
      // SYMB_TYPE_ARRAY is split into elements.
      return ExprMgr_equal(em, ExprMgr_next(em, var, st), var, nullptr);
    case SYMB_TYPE_ARRAY: {
      node_ptr out = nullptr;
      NodeMgr_ptr nm = node_env_node_mgr(env);
      // Counted wide: the highest index may be the largest int.
      const long long high = SymbType_get_array_upper_bound(type);
      // Both names get the same index, so they keep pointing at the same element. For a range 0 to
      // 1 the result is the condition of a[1] conjoined with that of a[0]. A lower bound above the
      // upper one skips the loop and returns null, which callers must expect.
      for (long long i = SymbType_get_array_lower_bound(type); i <= high; ++i) {
        node_ptr index = ExprMgr_number(em, static_cast<int>(i));
        node_ptr fc =
            sen_vil_utils_create_fc_rec(st, NodeMgr_find_node(nm, ARRAY, type_name, index),
                                        NodeMgr_find_node(nm, ARRAY, var, index));
        out = out == nullptr ? fc : ExprMgr_and(em, fc, out);
      }
      return out;
    }
    default:
      // A variable of a type without a frame condition is the model's
      // fault: the command fails naming it.
      ErrorMgr_rpterr_node(node_env_error_mgr(env), type_name,
                           "sen_vil_utils_create_fc: unmanged var type: ");
  }
}

node_ptr sen_vil_utils_create_fc(node_ptr var, node_ptr context, bool qualify, SymbTable_ptr st) {
  node_ptr name = qualify ? CompileFlatten_concat_contexts(node_env_of(st), context, var) : var;
  return sen_vil_utils_create_fc_rec(st, name, var);
}

node_ptr sen_vil_utils_create_fc_from_set(node_ptr context, bool qualify, SymbTable_ptr st,
                                          Set_t vars, node_ptr guard) {
  KorvuEnv_ptr env = node_env_of(st);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  node_ptr out = ExprMgr_true(em);
  for (Set_Iterator_t i = Set_GetFirstIter(vars); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    node_ptr fc = sen_vil_utils_create_fc(static_cast<node_ptr>(Set_GetMember(vars, i)), context,
                                          qualify, st);
    // An array with an empty range has no condition and must be skipped before it reaches the
    // conjunction.
    if (fc != nullptr) out = ExprMgr_and(em, fc, out);
  }
  // Nothing needs guarding when the conjunction is TRUE. Otherwise the implication is built as a
  // plain node, so its shape survives for code that takes it apart.
  if (guard == nullptr || ExprMgr_is_true(em, out)) return out;
  return NodeMgr_find_node(node_env_node_mgr(env), IMPLIES, guard, out);
}

// Borrows the frame conditions to split arrays into scalars and to choose between = and <->. For a
// Boolean b with times 0 and 1, next(b) <-> b turns into (b at 0) <-> (b at 1).
node_ptr sen_vil_utils_encode_var_eq_set(KorvuEnv_ptr env, Set_t vars, int t1, int t2) {
  auto* st = compile_env_symb_table(env);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  node_ptr out = ExprMgr_true(em);
  for (Set_Iterator_t i = Set_GetFirstIter(vars); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    node_ptr fc =
        sen_vil_utils_create_fc(static_cast<node_ptr>(Set_GetMember(vars, i)), nullptr, false, st);
    if (fc == nullptr) continue;
    SenvilExprIter_ptr it = SenvilExprIter_create(fc);
    for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it)) {
      node_ptr conjunct = SenvilExprIter_get_expr(it);
      // The untimed element is the side without NEXT, whichever side of the conjunct that is.
      node_ptr y = node_get_type(car(conjunct)) == NEXT ? cdr(conjunct) : car(conjunct);
      out =
          ExprMgr_and(em, out,
                      NodeMgr_find_node(nm, node_get_type(conjunct), ExprMgr_attime(em, y, t1, st),
                                        ExprMgr_attime(em, y, t2, st)));
    }
    SenvilExprIter_destroy(it);
  }
  return out;
}

node_ptr sen_vil_utils_simplify_formula(SymbTable_ptr st, hash_ptr values, node_ptr formula) {
  return SimplifyWalk{st, values}.walk(formula);
}

node_ptr sen_vil_utils_inline_expr(SymbTable_ptr st, node_ptr expr) {
  SexpInliner_ptr inliner = SexpInliner_create(st, 0);
  InlineRes_ptr res = SexpInliner_inline(inliner, expr, nullptr);
  // The result has to be fetched before the inliner's record is destroyed. The node itself belongs
  // to the node manager and outlives both.
  node_ptr out = InlineRes_get_result(res);
  InlineRes_destroy(res);
  SexpInliner_destroy(inliner);
  return out;
}

node_ptr sen_vil_utils_inline_untimed_expr_with_bits(BroxEnc_ptr enc, node_ptr expr) {
  node_ptr masked = BroxEnc_normalize_expr(enc, BroxEnc_get_expr_with_mask(enc, expr));
  // The times may go only now: the masks are added for each time at which a variable occurs, so
  // the encoder must still see those times in the step before.
  node_ptr untimed = BroxEnc_normalize_expr(enc, BroxEnc_expr_to_untimed_expr(enc, masked));
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(BroxEnc_get_bdd_enc(enc)));
  return sen_vil_utils_inline_expr(st, untimed);
}

// The sections are shared nodes, not duplicates, but setting a section or list on the copy leaves
// the original hierarchy as it was. The property lists and the variable set are not passed on
// here.
FlatHierarchy_ptr sen_vil_utils_copy_hierarchy(FlatHierarchy_ptr hierarchy) {
  FlatHierarchy_ptr out = FlatHierarchy_create(FlatHierarchy_get_symb_table(hierarchy));
  FlatHierarchy_set_init(out, FlatHierarchy_get_init(hierarchy));
  FlatHierarchy_set_invar(out, FlatHierarchy_get_invar(hierarchy));
  FlatHierarchy_set_trans(out, FlatHierarchy_get_trans(hierarchy));
  FlatHierarchy_set_input(out, FlatHierarchy_get_input(hierarchy));
  FlatHierarchy_set_assign(out, FlatHierarchy_get_assign(hierarchy));
  return out;
}

// The caller gives up the set: it is released here and must not be used afterwards.
void sen_vil_utils_declare_hierarchy_vars(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy,
                                          Set_t vars) {
  (void)env;
  SymbTable_ptr st = FlatHierarchy_get_symb_table(hierarchy);
  Set_t all = Set_MakeEmpty();
  for (node_ptr section : {FlatHierarchy_get_init(hierarchy), FlatHierarchy_get_invar(hierarchy),
                           FlatHierarchy_get_trans(hierarchy)}) {
    if (section == nullptr) continue;
    // The dependencies are a fresh set for each section and are released once merged.
    Set_t deps = Formula_GetDependencies(st, section, nullptr);
    all = Set_Union(all, deps);
    Set_ReleaseSet(deps);
  }
  // The assigned variables of the first entry: next(x) and init(x) count
  // as x.
  node_ptr assign = FlatHierarchy_get_assign(hierarchy);
  if (assign != nullptr && car(assign) != nullptr) {
    // The first entry keeps its assignments as a list in its cdr, and each assignment has its left
    // side in its car. For next(x) := e the left side is next(x), from which x is added.
    for (node_ptr a = cdr(car(assign)); a != nullptr; a = cdr(a)) {
      node_ptr left = car(car(a));
      if (left != nullptr && (node_get_type(left) == NEXT || node_get_type(left) == SMALLINIT))
        left = car(left);
      if (left != nullptr) all = Set_AddMember(all, left);
    }
  }
  all = Set_Union(all, vars);
  Set_ReleaseSet(vars);
  for (Set_Iterator_t i = Set_GetFirstIter(all); !Set_IsEndIter(i); i = Set_GetNextIter(i))
    FlatHierarchy_add_var(hierarchy, static_cast<node_ptr>(Set_GetMember(all, i)));
  Set_ReleaseSet(all);
}

// A property of an unsupported type stops the loop after others may already have been added, so a
// caller that cannot accept a half-filled hierarchy should pass a copy.
void sen_vil_utils_copy_prop_to_hierarchy(KorvuEnv_ptr env, PropDbAccessor_ptr db,
                                          FlatHierarchy_ptr hierarchy) {
  auto* problems = PROBLEM_DB_ACCESSOR(db);
  int first = 0, last = -1;
  ProblemDbAccessor_get_indices_range(problems, &first, &last);
  std::vector<Prop_ptr> props;
  // Indices can have gaps, so each is tested before use. The starting values 0 and -1 make an
  // empty range.
  for (int i = first; i <= last; ++i)
    if (ProblemDbAccessor_is_index_valid(problems, i))
      props.push_back(PropDbAccessor_get_prop_at_index(db, i));
  NodeMgr_ptr nm = node_env_node_mgr(env);
  // Each entry is put at the front of its list, so the walk runs backwards to keep database order:
  // with P1, P2 and a list holding S, it makes P2, S and then P1, P2, S.
  for (auto p = props.rbegin(); p != props.rend(); ++p) {
    node_ptr (*get)(FlatHierarchy_ptr);
    void (*set)(FlatHierarchy_ptr, node_ptr);
    int kind;
    // The type picks the getter, the setter and the node kind together; a new case must set all
    // three, as the code after the switch uses them.
    switch (Prop_get_type(*p)) {
      case Prop_Ctl:
        get = FlatHierarchy_get_spec, set = FlatHierarchy_set_spec, kind = SPEC;
        break;
      case Prop_Ltl:
        get = FlatHierarchy_get_ltlspec, set = FlatHierarchy_set_ltlspec, kind = LTLSPEC;
        break;
      case Prop_Invar:
        get = FlatHierarchy_get_invarspec, set = FlatHierarchy_set_invarspec, kind = INVARSPEC;
        break;
      default:
        // A hybrid property has no place in a flat model: the command
        // fails instead of the program.
        ErrorMgr_rpterr(node_env_error_mgr(env), "Unsupported property type: %s\n",
                        Prop_get_type_as_string(*p));
    }
    node_ptr entry = NodeMgr_find_node(nm, kind, Prop_get_expr(*p), Prop_get_name(*p));
    set(hierarchy, NodeMgr_cons(nm, entry, get(hierarchy)));
  }
}

void sen_vil_utils_print_sexpfsm(SexpFsm_ptr fsm, FILE* out) {
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  NodeList_ptr layers = SymbTable_get_layers(st);
  // The array only borrows the names from the layers, so freeing it at the end must not free the
  // strings.
  array_t* names = array_alloc(const char*, 0);
  NODE_LIST_FOREACH(layers, it) {
    array_insert_last(
        const char*, names,
        SymbLayer_get_name(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it))));
  }
  FlatHierarchy_ptr hierarchy = SexpFsm_get_hierarchy(fsm);
  Compile_WriteFlattenModel(FlatHierarchy_get_environment(hierarchy), out, st, names, "MODULE main",
                            hierarchy, false);
  array_free(names);
}

void sen_vil_utils_print_sexpfsm_with_properties(KorvuEnv_ptr env, SymbTable_ptr st,
                                                 const array_t* layer_names, SexpFsm_ptr fsm,
                                                 FILE* out, PropDbAccessor_ptr db) {
  FlatHierarchy_ptr hierarchy = SexpFsm_get_hierarchy(fsm);
  // Without a database nothing is added, so the machine's own hierarchy can be written directly.
  if (db == nullptr) {
    Compile_WriteFlattenModel(env, out, st, layer_names, "MODULE main", hierarchy, false);
    return;
  }
  FlatHierarchy_ptr copy = sen_vil_utils_copy_hierarchy(hierarchy);
  // Adding or writing may throw, for instance on a property type with no place in a flat model.
  // The copy is destroyed on that path too, and the error goes on to the command.
  try {
    sen_vil_utils_copy_prop_to_hierarchy(env, db, copy);
    Compile_WriteFlattenModel(env, out, st, layer_names, "MODULE main", copy, false);
  } catch (...) {
    FlatHierarchy_destroy(copy);
    throw;
  }
  FlatHierarchy_destroy(copy);
}
