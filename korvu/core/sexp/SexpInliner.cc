// The definition inliner.

#include "korvu/core/sexp/SexpInliner.h"

#include <algorithm>
#include <vector>

#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// Both codes are negative, which leaves 0 and up for explicit times.
enum { TIME_UNTIMED = -2, TIME_NEXT = -1 };
// Neither value is 0, because a missing entry of hash_determinism reads as 0.
enum { DETERMINISTIC = 1, NOT_DETERMINISTIC = 2 };

// The forced values (var2expr, var2invar, invars) and the blacklist are the inliner's lasting
// state; the hash_ tables are caches. hash_subst holds answers computed from the forced values, so
// whoever changes those must clear it. The symbol table is borrowed and is not freed with the
// inliner.
struct SexpInliner_TAG {
  EnvObject_TAG __parent__;
  SymbTable_ptr st;
  hash_ptr var2expr;
  hash_ptr var2invar;
  Set_t invars;
  // 0 means no limit. Otherwise the pass count is compared after each pass, so a limit of 1 still
  // lets a second pass run.
  uint64_t fixpoint_limit;
  Set_t blacklist;
  hash_ptr hash_timed2leaves;
  hash_ptr hash_subst;
  hash_ptr hash_extract;
  hash_ptr hash_determinism;
};

// Owns its two sets, which InlineRes_destroy releases.
struct InlineRes_TAG {
  KorvuEnv_ptr env;
  node_ptr orig;
  node_ptr inlined;
  Set_t equivs;
  Set_t invars;
};

namespace {

// What one inlining run has learnt so far; grows over all its passes.
struct Learnt {
  // Each equality is stored with the variable to replace on the left and its value on the right,
  // whichever way round the formula had them.
  Set_t equalities = Set_MakeEmpty();
  Set_t invariants = Set_MakeEmpty();
  Set_t targets = Set_MakeEmpty();
  ~Learnt() {
    Set_ReleaseSet(equalities);
    Set_ReleaseSet(invariants);
    Set_ReleaseSet(targets);
  }
};

// var may carry a NEXT or ATTIME wrapper. weight is taken from the value as it was learnt and is
// not updated when expr is rewritten. Dropped candidates are marked rather than erased, so
// positions stay valid during the loops.
struct Candidate {
  node_ptr var;
  node_ptr expr;
  node_ptr equality;
  int weight;
  bool removed;
};

KorvuEnv_ptr env_of(const SexpInliner_ptr self) {
  return node_env_of(self);
}
NodeMgr_ptr nodes_of(const SexpInliner_ptr self) {
  return node_env_node_mgr(env_of(self));
}
ExprMgr_ptr exprs_of(const SexpInliner_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}
MasterPrinter_ptr printer_of(const SexpInliner_ptr self) {
  return node_env_wff_printer(env_of(self));
}
node_ptr find(const SexpInliner_ptr self, int kind, node_ptr l, node_ptr r) {
  return NodeMgr_find_node(nodes_of(self), kind, l, r);
}
void log_n(const SexpInliner_ptr self, int level, const char* fmt, node_ptr n) {
  KorvuEnv_ptr env = env_of(self);
  Logger_vnlog(node_env_logger(env), printer_of(self), node_env_options(env), level, fmt, n);
}

bool is_name(node_ptr e) {
  const int k = node_get_type(e);
  return k == ATOM || k == DOT || k == ARRAY || k == BIT;
}

// The right child of these operators is their bound, so the callers rebuild the node with that
// child untouched. The range test relies on the kinds from EBF to ABG being numbered in one block.
bool is_bounded_ctl(int kind) {
  return kind == EBU || kind == ABU || (kind >= EBF && kind <= ABG);
}

[[noreturn]] void context_error(const SexpInliner_ptr self, const char* where) {
  ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                          "SexpInliner::%s: CONTEXT in expression assumed to be already flattened",
                          where);
}

// Pushes time operators down to the variables and expands defines and parameters on the way, so
// later steps see bare, NEXT or ATTIME variables. NEXT(a & b) becomes NEXT(a) & NEXT(b), and x = y
// at time 3 becomes x at time 3 = y at time 3.
node_ptr move_time_to_leaves(SexpInliner_ptr self, node_ptr e, int time) {
  if (e == nullptr) return nullptr;
  // The time is part of the key, since the same expression gives a different result under each
  // time.
  node_ptr key = find(self, COLON, e, NODE_FROM_INT(time));
  node_ptr memo = static_cast<node_ptr>(find_assoc(self->hash_timed2leaves, key));
  if (memo != nullptr) return memo;
  SymbTable_ptr st = self->st;
  const int kind = node_get_type(e);
  node_ptr result;
  if (kind == ATTIME) {
    // An inner ATTIME replaces the time coming from outside.
    result = move_time_to_leaves(self, car(e), node_get_int(cdr(e)));
  } else if (kind == NEXT) {
    // Under an explicit time NEXT moves one step on: NEXT(x) at time 3 ends as x at time 4.
    result = move_time_to_leaves(self, car(e), time == TIME_UNTIMED ? TIME_NEXT : time + 1);
  } else if (kind == CONTEXT) {
    context_error(self, "mode_time_to_leaves");
  } else if (is_name(e)) {
    ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, nullptr);
    node_ptr name = ResolveSymbol_get_resolved_name(rs);
    if (ResolveSymbol_is_define(rs)) {
      result = move_time_to_leaves(self, SymbTable_get_define_flatten_body(st, name), time);
    } else if (ResolveSymbol_is_parameter(rs)) {
      result = move_time_to_leaves(self, SymbTable_get_flatten_actual_parameter(st, name), time);
    } else if (ResolveSymbol_is_constant(rs) || time == TIME_UNTIMED) {
      result = e;
    } else if (time == TIME_NEXT) {
      result = find(self, NEXT, e, nullptr);
    } else {
      result = find(self, ATTIME, e, find(self, NUMBER, NODE_FROM_INT(time), nullptr));
    }
  } else if (node_kind_is_constant_leaf(kind)) {
    result = e;
  } else if (is_bounded_ctl(kind)) {
    result = find(self, kind, move_time_to_leaves(self, car(e), time), cdr(e));
  } else {
    result = ExprMgr_resolve(exprs_of(self), st, kind, move_time_to_leaves(self, car(e), time),
                             move_time_to_leaves(self, cdr(e), time));
  }
  insert_assoc(self->hash_timed2leaves, key, result);
  return result;
}

// Ranges and unions stand for a choice among values, so an expression holding one has no single
// value that could replace a variable. Names count as deterministic without a look at any define
// body, so the expression should have gone through move_time_to_leaves, which expands defines.
bool is_deterministic(SexpInliner_ptr self, node_ptr e) {
  if (e == nullptr) return true;
  const int kind = node_get_type(e);
  switch (kind) {
    case TWODOTS:
    case UNION:
      return false;
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case DOT:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case UWCONST:
    case SWCONST:
      return true;
    default:
      break;
  }
  const int memo = PTR_TO_INT(find_assoc(self->hash_determinism, e));
  if (memo == DETERMINISTIC) return true;
  if (memo == NOT_DETERMINISTIC) return false;
  if (memo != 0) ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "impossible code");
  bool result;
  // The left child is the pair of condition and first branch, and the right child is the remaining
  // branch; all three must be deterministic.
  if (kind == CASE || kind == IFTHENELSE) {
    result = is_deterministic(self, car(car(e))) && is_deterministic(self, cdr(car(e))) &&
             is_deterministic(self, cdr(e));
  } else {
    result = is_deterministic(self, car(e)) && is_deterministic(self, cdr(e));
  }
  insert_assoc(self->hash_determinism, e,
               PTR_FROM_INT(void*, result ? DETERMINISTIC : NOT_DETERMINISTIC));
  return result;
}

// The caller owns the returned set and must release it.
Set_t dependencies(SexpInliner_ptr self, node_ptr e) {
  return CompileSvc_get_dependencies(self->st, e, nullptr, VFT_CNIF, true);
}

bool depends_on(SexpInliner_ptr self, node_ptr e, node_ptr var) {
  Set_t deps = dependencies(self, e);
  const bool result = Set_IsMember(deps, var);
  Set_ReleaseSet(deps);
  return result;
}

// The variable under one NEXT, SMALLINIT or ATTIME wrapper, when it is one.
bool is_variable_side(SexpInliner_ptr self, node_ptr e) {
  if (e == nullptr) return false;
  const int k = node_get_type(e);
  node_ptr v = (k == NEXT || k == SMALLINIT || k == ATTIME) ? car(e) : e;
  return v != nullptr && SymbTable_is_symbol_var(self->st, v);
}

// Takes off one wrapper at most and, unlike is_variable_side, needs a non-null node.
node_ptr strip_wrapper(node_ptr e) {
  const int k = node_get_type(e);
  return (k == NEXT || k == SMALLINIT || k == ATTIME) ? car(e) : e;
}

// Looks up the exact node, so x and NEXT(x) are forced independently.
bool is_forced(SexpInliner_ptr self, node_ptr var) {
  return find_assoc(self->var2expr, var) != nullptr || find_assoc(self->var2invar, var) != nullptr;
}

// Tries to turn an equality into a replacement rule. On success it records target = value and
// returns the constant that takes the equality's place; when refused it returns eq itself, which
// callers use as the sign of failure. For x = y + 1 in positive position the rule x -> y + 1 is
// learnt and TRUE is returned.
node_ptr try_acquiring_equality(SexpInliner_ptr self, node_ptr eq, bool positive, Learnt& learnt) {
  ExprMgr_ptr exprs = exprs_of(self);
  node_ptr l = car(eq);
  node_ptr r = cdr(eq);
  const bool lv = is_variable_side(self, l);
  const bool rv = is_variable_side(self, r);
  node_ptr target;
  node_ptr value;
  // Between two different variables the left one is replaced. x = x falls to the last branch, as
  // it would teach nothing.
  if (lv && rv && l != r) {
    target = l;
    value = r;
  } else if (lv && !rv) {
    target = l;
    value = r;
  } else if (rv && !lv) {
    target = r;
    value = l;
  } else {
    return eq;
  }
  if (node_get_type(target) == SMALLINIT) target = car(target);
  TypeChecker_ptr tc = SymbTable_get_type_checker(self->st);
  SymbType_ptr tt = TypeChecker_get_expression_type(tc, target, nullptr);
  SymbType_ptr vt = TypeChecker_get_expression_type(tc, value, nullptr);
  // An integer variable must not be replaced by a real value. For i = r, with i integer and r
  // real, the sides are swapped so that r is replaced by i; for i = r + 0.5 there is no variable
  // to swap with, and the equality is refused.
  if ((SymbType_is_integer(tt) || SymbType_is_pure_int_enum(tt)) &&
      (SymbType_is_real(vt) || SymbType_is_continuous(vt))) {
    if (!is_variable_side(self, value)) return eq;
    std::swap(target, value);
  }
  node_ptr var = strip_wrapper(target);
  // The blacklist is tested with and without the wrapper, so naming x also protects NEXT(x).
  // Forced values take precedence over learnt ones.
  if (Set_IsMember(self->blacklist, var) || Set_IsMember(self->blacklist, target) ||
      !is_deterministic(self, value) || is_forced(self, target)) {
    return eq;
  }
  learnt.targets = Set_AddMember(learnt.targets, target);
  // A NOTEQUAL arrives here in negative position, where it is denied, so what holds is the
  // equality.
  const int kind = node_get_type(eq) == NOTEQUAL ? EQUAL : node_get_type(eq);
  node_ptr equality = find(self, kind, target, value);
  learnt.equalities = Set_AddMember(learnt.equalities, equality);
  log_n(self, 6, "SexpInliner: acquiring equality '%N'\n", equality);
  return positive ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
}

// Descends only where the parts are certain to hold: conjunctions in positive position,
// disjunctions and implications in negative position, with NOT flipping the polarity. From x = 3 &
// (y = 4 | z) it learns x = 3 and leaves the disjunction alone, since y = 4 need not hold. Learnt
// parts are replaced by constants in the returned formula, and the facts themselves go into
// learnt.
node_ptr extract(SexpInliner_ptr self, node_ptr e, bool positive, Learnt& learnt) {
  if (e == nullptr) return nullptr;
  ExprMgr_ptr exprs = exprs_of(self);
  // The key carries the polarity apart from the expression: keyed by
  // NOT(e), the negative answer for e would share its entry with the
  // positive answer for a formula NOT(e), which is a different formula.
  node_ptr key = find(self, COLON, e, NODE_FROM_INT(positive ? 1 : 0));
  node_ptr memo = static_cast<node_ptr>(find_assoc(self->hash_extract, key));
  // A hit adds nothing to learnt, because the first visit in this run has already done so.
  if (memo != nullptr) return memo;
  const int kind = node_get_type(e);
  node_ptr result = e;
  if (kind == CONTEXT) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                            "SexpInliner::auto_learn_equals: CONTEXT in expression  assumed to be "
                            "already flattened");
  }
  // A variable standing alone as a formula is an equality with a constant: x teaches x <-> TRUE,
  // and !x teaches x <-> FALSE. When refused, the variable itself is returned rather than the IFF
  // built for the attempt.
  if (is_variable_side(self, e)) {
    node_ptr eq = find(self, IFF, e, positive ? ExprMgr_true(exprs) : ExprMgr_false(exprs));
    node_ptr r = try_acquiring_equality(self, eq, positive, learnt);
    result = r == eq ? e : r;
  } else if (kind == EQDEF) {
    node_ptr lhs = car(e);
    const int lk = node_get_type(lhs);
    // An assignment to NEXT or SMALLINIT is handled as an equality, and one to a plain variable
    // becomes an invariant. An assignment that is nondeterministic or whose variable is forced
    // turns into a membership test, so x := {1, 2} constrains x to 1 or 2.
    if (!positive) {
      result = e;
    } else if (lk == NEXT || lk == SMALLINIT) {
      result = try_acquiring_equality(self, e, positive, learnt);
    } else if (!is_forced(self, lhs) && is_deterministic(self, cdr(e))) {
      learnt.invariants = Set_AddMember(learnt.invariants, e);
      log_n(self, 6, "SexpInliner: acquiring invar '%N'\n", e);
      result = ExprMgr_true(exprs);
    } else {
      result = ExprMgr_setin(exprs, lhs, cdr(e), self->st);
    }
  } else if ((kind == IFF || kind == EQUAL) && positive) {
    result = try_acquiring_equality(self, e, positive, learnt);
  } else if (kind == NOTEQUAL && !positive) {
    result = try_acquiring_equality(self, e, positive, learnt);
  } else if (kind == AND && positive) {
    result = ExprMgr_and(exprs, extract(self, car(e), true, learnt),
                         extract(self, cdr(e), true, learnt));
  } else if (kind == OR && !positive) {
    result = ExprMgr_or(exprs, extract(self, car(e), false, learnt),
                        extract(self, cdr(e), false, learnt));
  } else if (kind == IMPLIES && !positive) {
    result = ExprMgr_implies(exprs, extract(self, car(e), true, learnt),
                             extract(self, cdr(e), false, learnt));
  } else if (kind == NOT) {
    result = ExprMgr_not(exprs, extract(self, car(e), !positive, learnt));
  }
  insert_assoc(self->hash_extract, key, result);
  return result;
}

// A null map counts as empty; the run without learning passes null for both S and Q.
node_ptr lookup(hash_ptr h, node_ptr key) {
  return h == nullptr ? nullptr : static_cast<node_ptr>(find_assoc(h, key));
}

// Substitutes the local equalities S, the forced equivalences, the local
// invariants Q and the forced invariants. The inliner's cache serves the
// substitutions of forced values only (S and Q empty); with local maps the
// memo lives for one substitution, as its answers depend on those maps.
node_ptr substitute(SexpInliner_ptr self, node_ptr e, hash_ptr S, hash_ptr Q, hash_ptr memo,
                    bool* changed) {
  // A replacement is not itself rewritten during the visit that finds it. Chains are resolved by
  // later passes or by later hits in the memo.
  if (e == nullptr) return nullptr;
  ExprMgr_ptr exprs = exprs_of(self);
  // Memo entries pair the result with a flag telling whether it differed from the key, so that a
  // hit can still report the change.
  node_ptr cached = static_cast<node_ptr>(find_assoc(memo, e));
  if (cached != nullptr) {
    node_ptr result = car(cached);
    if (NODE_TO_INT(cdr(cached)) != 0) *changed = true;
    // A cached replacement is substituted in its turn and the entry brought up to date. With x ->
    // y and y -> z, the first visit to x gives y and the second gives z.
    if (result != e) {
      bool again = false;
      node_ptr r2 = substitute(self, result, S, Q, memo, &again);
      if (again) {
        *changed = true;
        insert_assoc(memo, e, find(self, COLON, r2, NODE_FROM_INT(1)));
      }
      result = r2;
    }
    return result;
  }
  const int kind = node_get_type(e);
  bool local = false;
  node_ptr result = e;
  if (is_name(e)) {
    // The order sets the precedence: local equalities, forced equivalences, local invariants,
    // forced invariants.
    node_ptr hit = lookup(S, e);
    if (hit == nullptr) hit = lookup(self->var2expr, e);
    if (hit == nullptr) hit = lookup(Q, e);
    if (hit == nullptr) hit = lookup(self->var2invar, e);
    if (hit != nullptr) result = hit;
  } else if (kind == NEXT) {
    // An equality for x speaks of the current state alone, so NEXT(x) needs an entry of its own.
    // An invariant holds in the next state too, so its value is used with NEXT moved down to the
    // variables: if x has the invariant a & b, NEXT(x) becomes NEXT(a) & NEXT(b).
    node_ptr hit = lookup(S, e);
    if (hit == nullptr) hit = lookup(self->var2expr, e);
    if (hit != nullptr) {
      result = hit;
    } else {
      node_ptr inv = lookup(Q, car(e));
      if (inv == nullptr) inv = lookup(self->var2invar, car(e));
      if (inv != nullptr)
        result = move_time_to_leaves(self, find(self, NEXT, inv, nullptr), TIME_UNTIMED);
    }
  } else if (kind == ATTIME) {
    node_ptr hit = lookup(S, e);
    if (hit == nullptr) hit = lookup(self->var2expr, e);
    // A timed variable with only an invariant has no rule: it stays.
    if (hit != nullptr) result = hit;
  } else if (node_kind_is_constant_leaf(kind)) {
    result = e;
  } else if (kind == CONTEXT) {
    context_error(self, "substitute");
  } else if (is_bounded_ctl(kind)) {
    result = find(self, kind, substitute(self, car(e), S, Q, memo, &local), cdr(e));
  } else if (kind == EQDEF) {
    // The left side names what is being assigned, so it is kept and only the value is rewritten.
    result = find(self, EQDEF, car(e), substitute(self, cdr(e), S, Q, memo, &local));
  } else if (kind == AND) {
    result = ExprMgr_and(exprs, substitute(self, car(e), S, Q, memo, &local),
                         substitute(self, cdr(e), S, Q, memo, &local));
  } else {
    result = ExprMgr_resolve(exprs, self->st, kind, substitute(self, car(e), S, Q, memo, &local),
                             substitute(self, cdr(e), S, Q, memo, &local));
  }
  const bool differs = result != e;
  if (differs) *changed = true;
  insert_assoc(memo, e, find(self, COLON, result, NODE_FROM_INT(differs ? 1 : 0)));
  return result;
}

node_ptr substitute_local(SexpInliner_ptr self, node_ptr e, hash_ptr S, hash_ptr Q, bool* changed) {
  hash_ptr memo = new_assoc();
  node_ptr result = substitute(self, e, S, Q, memo, changed);
  free_assoc(memo);
  return result;
}

// Debug listing of position, weight and equality; it changes nothing.
void print_equality_array(SexpInliner_ptr self, const std::vector<Candidate>& cands) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "The ordered equalities array is:\n");
  StreamMgr_print_error(streams, "pos:deps:equality\n");
  for (size_t i = 0; i < cands.size(); ++i) {
    if (cands[i].removed) {
      StreamMgr_print_error(streams, "%d: : REMOVED\n", static_cast<int>(i));
    } else {
      StreamMgr_nprint_error(streams, printer_of(self), "%d:%d:%N\n", static_cast<int>(i),
                             cands[i].weight, cands[i].equality);
    }
  }
  StreamMgr_print_error(streams, "\n");
}

bool verbose_gt(SexpInliner_ptr self, int level) {
  return opt_verbose_level_gt(node_env_options(env_of(self)), level);
}

}  // namespace

static void sexp_inliner_finalize(Object_ptr object, void*) {
  SexpInliner_ptr self = SEXP_INLINER(object);
  free_assoc(self->var2expr);
  free_assoc(self->var2invar);
  Set_ReleaseSet(self->invars);
  Set_ReleaseSet(self->blacklist);
  free_assoc(self->hash_timed2leaves);
  free_assoc(self->hash_subst);
  free_assoc(self->hash_extract);
  free_assoc(self->hash_determinism);
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

// The environment comes from the symbol table, which must outlive the inliner.
SexpInliner_ptr SexpInliner_create(SymbTable_ptr st, const uint64_t fixpoint_limit) {
  SexpInliner_ptr self = ALLOC(SexpInliner_TAG, 1);
  env_object_init(ENV_OBJECT(self), node_env_of(st));
  OBJECT(self)->finalize = sexp_inliner_finalize;
  self->st = st;
  self->var2expr = new_assoc();
  self->var2invar = new_assoc();
  self->invars = Set_MakeEmpty();
  self->fixpoint_limit = fixpoint_limit;
  self->blacklist = Set_MakeEmpty();
  self->hash_timed2leaves = new_assoc();
  self->hash_subst = new_assoc();
  self->hash_extract = new_assoc();
  self->hash_determinism = new_assoc();
  return self;
}

SexpInliner_ptr SexpInliner_copy(const SexpInliner_ptr self) {
  SexpInliner_ptr copy = SexpInliner_create(self->st, self->fixpoint_limit);
  // The empty maps made by SexpInliner_create are freed before being replaced. The caches are not
  // copied: they start empty and fill again on demand.
  free_assoc(copy->var2expr);
  free_assoc(copy->var2invar);
  copy->var2expr = copy_assoc(self->var2expr);
  copy->var2invar = copy_assoc(self->var2invar);
  copy->invars = Set_Copy(self->invars);
  copy->blacklist = Set_Copy(self->blacklist);
  return copy;
}

void SexpInliner_destroy(SexpInliner_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// The cached substitutions were made with the old equivalences, so they go too.
void SexpInliner_clear_equivalences(SexpInliner_ptr self) {
  clear_assoc(self->var2expr);
  clear_assoc(self->hash_subst);
}

// The map and the set describe the same invariants and are emptied together.
void SexpInliner_clear_invariants(SexpInliner_ptr self) {
  clear_assoc(self->var2invar);
  Set_ReleaseSet(self->invars);
  self->invars = Set_MakeEmpty();
  clear_assoc(self->hash_subst);
}

void SexpInliner_clear_blacklist(SexpInliner_ptr self) {
  Set_ReleaseSet(self->blacklist);
  self->blacklist = Set_MakeEmpty();
  clear_assoc(self->hash_subst);
}

SymbTable_ptr SexpInliner_get_symb_table(const SexpInliner_ptr self) {
  return self->st;
}
hash_ptr SexpInliner_get_var2expr_hash(const SexpInliner_ptr self) {
  return self->var2expr;
}
hash_ptr SexpInliner_get_var2invar_hash(const SexpInliner_ptr self) {
  return self->var2invar;
}

// The checks shared by forced equivalences and invariants; the expression
// with time moved to the leaves, or null when it is refused.
static node_ptr acceptable(SexpInliner_ptr self, node_ptr var, node_ptr expr) {
  node_ptr e = move_time_to_leaves(self, expr, TIME_UNTIMED);
  // A value mentioning its own variable, such as x ==> x + 1, would be expanded again in each pass
  // and never settle.
  if (!is_deterministic(self, e) || depends_on(self, e, var)) return nullptr;
  return e;
}

// A later equivalence for the same variable takes the place of the earlier one. False means the
// value was refused and nothing changed.
bool SexpInliner_force_equivalence(SexpInliner_ptr self, node_ptr var, node_ptr expr) {
  node_ptr e = acceptable(self, var, expr);
  if (e == nullptr) return false;
  insert_assoc(self->var2expr, var, e);
  clear_assoc(self->hash_subst);
  if (verbose_gt(self, 6)) {
    Logger_vnlog(node_env_logger(env_of(self)), printer_of(self), node_env_options(env_of(self)), 7,
                 "SexpInliner: accepted user-provided equivalence '%N ==> %N'\n", var, e);
  }
  return true;
}

bool SexpInliner_force_equivalences(SexpInliner_ptr self, Set_t equivalences) {
  bool any = false;
  for (Set_Iterator_t it = Set_GetFirstIter(equivalences); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr eq = Set_GetMember(equivalences, it);
    // The call stands left of the ||, so the remaining equivalences are still tried after one has
    // been accepted.
    any = SexpInliner_force_equivalence(self, car(eq), cdr(eq)) || any;
  }
  return any;
}

// Invariants for one variable accumulate: forcing a and then b leaves a & b in var2invar. The set
// invars gains an equality at each step, here for a and then for a & b.
bool SexpInliner_force_invariant(SexpInliner_ptr self, node_ptr var, node_ptr expr) {
  node_ptr e = acceptable(self, var, expr);
  if (e == nullptr) return false;
  node_ptr old = static_cast<node_ptr>(find_assoc(self->var2invar, var));
  // Repeating the value already stored is no change and keeps the cache.
  if (old == e) return false;
  ExprMgr_ptr exprs = exprs_of(self);
  node_ptr conj = ExprMgr_and_nil(exprs, old, e);
  insert_assoc(self->var2invar, var, conj);
  self->invars = Set_AddMember(self->invars, ExprMgr_equal(exprs, var, conj, self->st));
  clear_assoc(self->hash_subst);
  if (verbose_gt(self, 6)) {
    Logger_vnlog(node_env_logger(env_of(self)), printer_of(self), node_env_options(env_of(self)), 7,
                 "SexpInliner: accepted invariant '%N ==> %N'\n", var, conj);
  }
  return true;
}

bool SexpInliner_force_invariants(SexpInliner_ptr self, Set_t invars) {
  bool any = false;
  for (Set_Iterator_t it = Set_GetFirstIter(invars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr eq = Set_GetMember(invars, it);
    any = SexpInliner_force_invariant(self, car(eq), cdr(eq)) || any;
  }
  return any;
}

// The blacklist is consulted when equalities are learnt; values forced for the variable still
// apply.
void SexpInliner_blacklist_name(SexpInliner_ptr self, node_ptr var) {
  self->blacklist = Set_AddMember(self->blacklist, var);
  clear_assoc(self->hash_subst);
}

// Each pass learns facts from the formula, orders them into replacement rules without loops,
// conjoins the facts that cannot serve as rules, and substitutes. Passes repeat until nothing new
// happens or the limit is reached. changed is set to true on a change but is not cleared here, so
// the caller must initialise it.
InlineRes_ptr SexpInliner_inline(SexpInliner_ptr self, node_ptr expr, bool* changed) {
  KorvuEnv_ptr env = env_of(self);
  ExprMgr_ptr exprs = exprs_of(self);
  Logger_vlog(node_env_logger(env), node_env_options(env), 6,
              "SexpInliner: Applying inlining...\n");
  // What a run learns lives in the run's own sets, so answers memoised by an
  // earlier run would hide equalities from this one.
  clear_assoc(self->hash_extract);
  Learnt learnt;
  // Collects the equalities used in all passes, so one variable may appear with several forms of
  // its value. Ownership passes to the result.
  Set_t kept = Set_MakeEmpty();
  node_ptr f = move_time_to_leaves(self, expr, TIME_UNTIMED);
  // Each re-introduced equality as the last pass substituted it.
  hash_ptr last_reintroduced = new_assoc();
  uint64_t passes = 0;
  bool again = true;
  while (again) {
    ++passes;
    // Extraction has put constants in place of the learnt facts, so from here on they survive only
    // in learnt. Each fact must become a rule or return as a conjunct.
    node_ptr g = extract(self, f, true, learnt);
    hash_ptr Q = new_assoc();
    hash_ptr S = new_assoc();
    std::vector<node_ptr> reintroduced;
    for (Set_Iterator_t it = Set_GetFirstIter(learnt.invariants); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      node_ptr inv = Set_GetMember(learnt.invariants, it);
      // The first invariant of a variable becomes its rule. Further ones go back into the formula,
      // so their constraints are not lost.
      if (find_assoc(Q, car(inv)) == nullptr) {
        insert_assoc(Q, car(inv), cdr(inv));
      } else {
        reintroduced.push_back(ExprMgr_setin(exprs, car(inv), cdr(inv), self->st));
      }
    }
    std::vector<Candidate> cands;
    for (Set_Iterator_t it = Set_GetFirstIter(learnt.equalities); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      node_ptr eq = Set_GetMember(learnt.equalities, it);
      node_ptr x = car(eq);
      node_ptr e = cdr(eq);
      // An equality cannot be a rule if an invariant already defines its variable or if its value
      // mentions that variable, so it returns as a plain constraint.
      if (find_assoc(Q, strip_wrapper(x)) != nullptr || depends_on(self, e, x)) {
        reintroduced.push_back(eq);
        continue;
      }
      Set_t deps = dependencies(self, e);
      // The weight is the number of dependencies of the value, so a constant weighs 0.
      const int weight = Set_GiveCardinality(deps);
      Set_ReleaseSet(deps);
      // Each variable keeps its lightest equality; on a tie the earlier one stays. With x = y + z
      // (weight 2) and then x = 5 (weight 0), x = 5 becomes the rule and x = y + z returns to the
      // formula, where substitution makes it 5 = y + z.
      auto same =
          std::find_if(cands.begin(), cands.end(), [x](const Candidate& c) { return c.var == x; });
      if (same == cands.end()) {
        cands.push_back({x, e, eq, weight, false});
      } else if (weight < same->weight) {
        reintroduced.push_back(same->equality);
        *same = {x, e, eq, weight, false};
      } else {
        reintroduced.push_back(eq);
      }
    }
    // Light values come first so that constants flow into the heavier ones. The stable sort keeps
    // the learning order among equal weights.
    std::stable_sort(cands.begin(), cands.end(),
                     [](const Candidate& a, const Candidate& b) { return a.weight < b.weight; });
    if (verbose_gt(self, 6)) {
      StreamMgr_print_error(node_env_streams(env), "In sexp_inliner_extract_candidate_equals:\n");
      print_equality_array(self, cands);
    }
    // Loop removal, top-down.
    for (size_t j = 0; j < cands.size(); ++j) {
      // Each surviving candidate joins S, and the later ones are rewritten with it. With x = y and
      // y = x, the rule x -> y turns the second value into y, which depends on its own variable,
      // so that candidate is dropped and its equality put back. Without this step the two rules
      // would keep rewriting each other.
      if (cands[j].removed) continue;
      insert_assoc(S, cands[j].var, cands[j].expr);
      for (size_t k = j + 1; k < cands.size(); ++k) {
        if (cands[k].removed) continue;
        bool dummy = false;
        node_ptr ek = substitute_local(self, cands[k].expr, S, Q, &dummy);
        if (depends_on(self, ek, cands[k].var)) {
          cands[k].removed = true;
          reintroduced.push_back(cands[k].equality);
        } else {
          cands[k].expr = ek;
          // The equality is rebuilt with its kind, IFF or EQUAL, so that it keeps matching the
          // rewritten value.
          cands[k].equality = find(self, node_get_type(cands[k].equality), cands[k].var, ek);
        }
      }
    }
    if (verbose_gt(self, 7)) {
      StreamMgr_print_error(node_env_streams(env), "Removing loops: after first traversal:\n");
      print_equality_array(self, cands);
    }
    // Bottom-up.
    clear_assoc(S);
    // The first traversal carried early rules into later values; this one carries later rules into
    // earlier values. With a = b and b = c + d, it is here that a gets c + d. The test comes
    // before the decrement, so the unsigned index stops at 0 without wrapping.
    for (size_t n = cands.size(); n-- > 0;) {
      Candidate& c = cands[n];
      if (c.removed) continue;
      // The last position has no later candidate to draw on, so its value stays as it is.
      if (n + 1 != cands.size()) {
        bool ch = false;
        node_ptr e2 = substitute_local(self, c.expr, S, Q, &ch);
        if (ch) {
          c.expr = e2;
          c.equality = find(self, node_get_type(c.equality), c.var, e2);
        }
      }
      kept = Set_AddMember(kept, c.equality);
      insert_assoc(S, c.var, c.expr);
    }
    if (verbose_gt(self, 7)) {
      StreamMgr_print_error(node_env_streams(env),
                            "Removing loops, after re-traversing bottom-up:\n");
      print_equality_array(self, cands);
    }
    if (verbose_gt(self, 6)) {
      StreamMgr_print_error(node_env_streams(env), "\nSexpInliner: re-introduced equals are:\n");
    }
    // Kept without the re-introduced equalities, so that the progress test below can judge the two
    // apart.
    node_ptr learnt_part = g;
    for (node_ptr r : reintroduced) {
      if (verbose_gt(self, 6))
        StreamMgr_nprint_error(node_env_streams(env), printer_of(self), "%N\n", r);
      g = ExprMgr_and(exprs, g, r);
    }
    bool pass_changed = false;
    node_ptr previous = f;
    hash_ptr memo = new_assoc();
    // The re-introduced equalities are conjoined before this call so that the rules simplify them
    // together with the rest.
    f = substitute(self, g, S, Q, memo, &pass_changed);
    // The equalities that could not be used come back in every pass in the
    // form they were learnt, so substituting them changes the formula in
    // every pass, each time conjoining a copy the formula already holds. The
    // run goes on only while a pass substitutes something new: in what it
    // learnt from, or in a re-introduced equality, compared with the last
    // pass.
    bool progress = false;
    substitute(self, learnt_part, S, Q, memo, &progress);
    for (node_ptr r : reintroduced) {
      bool ignored = false;
      node_ptr substituted = substitute(self, r, S, Q, memo, &ignored);
      // In the first pass there is no earlier form to compare with, so any re-introduced equality
      // counts as progress.
      if (find_assoc(last_reintroduced, r) != substituted) progress = true;
      insert_assoc(last_reintroduced, r, substituted);
    }
    free_assoc(memo);
    free_assoc(S);
    free_assoc(Q);
    if (pass_changed && changed != nullptr) *changed = true;
    // A pass that gives back the formula it started from is a fixpoint too.
    again = pass_changed && progress && f != previous &&
            (self->fixpoint_limit == 0 || passes <= self->fixpoint_limit);
  }
  free_assoc(last_reintroduced);
  InlineRes_ptr res = ALLOC(InlineRes_TAG, 1);
  res->env = env;
  res->orig = expr;
  res->inlined = f;
  res->equivs = kept;
  // The copy is needed because Set_Union consumes its first argument, while learnt releases its
  // own set at the end of the run. The forced invariants are added to those learnt.
  res->invars = Set_Union(Set_Copy(learnt.invariants), self->invars);
  if (verbose_gt(self, 7)) {
    StreamMgr_nprint_error(node_env_streams(env), printer_of(self),
                           "\nSexpInliner: Inlined expression was:\n%N\nSexpInliner: After "
                           "inlining is:\n%N\nSexpInliner: Kept equalities are:\n",
                           expr, f);
  }
  return res;
}

// Applies the forced values alone. It uses the inliner's own cache, which stays valid across calls
// because each change to the forced values clears it. Unlike SexpInliner_inline, it resets changed
// first.
node_ptr SexpInliner_inline_no_learning(SexpInliner_ptr self, node_ptr expr, bool* changed) {
  KorvuEnv_ptr env = env_of(self);
  Logger_vlog(node_env_logger(env), node_env_options(env), 6,
              "\nSexpInliner: Applying inlining (no learning)...\n");
  if (changed != nullptr) *changed = false;
  node_ptr f = move_time_to_leaves(self, expr, TIME_UNTIMED);
  uint64_t passes = 0;
  while (true) {
    ++passes;
    bool pass_changed = false;
    // A pass replaces one link of a chain. With x ==> y and y ==> 3, x becomes y in the first pass
    // and 3 in the second, and the third finds no change and ends the loop.
    f = substitute(self, f, nullptr, nullptr, self->hash_subst, &pass_changed);
    Logger_vlog(node_env_logger(env), node_env_options(env), 7,
                "SexpInliner: Done inlining iteration...\n");
    if (pass_changed && changed != nullptr) *changed = true;
    if (!pass_changed || (self->fixpoint_limit != 0 && passes > self->fixpoint_limit)) break;
  }
  return f;
}

void InlineRes_destroy(InlineRes_ptr self) {
  Set_ReleaseSet(self->equivs);
  Set_ReleaseSet(self->invars);
  MMfree(self);
}

static ExprMgr_ptr res_exprs(const InlineRes_ptr self) {
  return wff_env_expr_mgr(self->env);
}

node_ptr InlineRes_get_original_expr(const InlineRes_ptr self) {
  return self->orig;
}
node_ptr InlineRes_get_inlined_expr(const InlineRes_ptr self) {
  // A null formula stands for TRUE.
  return self->inlined == nullptr ? ExprMgr_true(res_exprs(self)) : self->inlined;
}
// The returned set still belongs to the result and is valid until InlineRes_destroy.
Set_t InlineRes_get_equivalences(const InlineRes_ptr self) {
  return self->equivs;
}
Set_t InlineRes_get_invariants(const InlineRes_ptr self) {
  return self->invars;
}

// An empty set gives TRUE, the neutral value of a conjunction.
static node_ptr conjoin_set(const InlineRes_ptr self, Set_t set) {
  ExprMgr_ptr exprs = res_exprs(self);
  node_ptr result = ExprMgr_true(exprs);
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    result = ExprMgr_and_nil(exprs, result, Set_GetMember(set, it));
  }
  return result;
}

node_ptr InlineRes_get_equivalences_expr(const InlineRes_ptr self) {
  return conjoin_set(self, self->equivs);
}
node_ptr InlineRes_get_invariant_expr(const InlineRes_ptr self) {
  return conjoin_set(self, self->invars);
}

// The inlined formula has lost the equalities that were replaced by constants, so the equivalences
// and invariants are conjoined again to keep the replaced variables constrained.
node_ptr InlineRes_get_result(const InlineRes_ptr self) {
  ExprMgr_ptr exprs = res_exprs(self);
  return ExprMgr_and_nil(exprs, InlineRes_get_inlined_expr(self),
                         ExprMgr_and_nil(exprs, InlineRes_get_equivalences_expr(self),
                                         InlineRes_get_invariant_expr(self)));
}

node_ptr InlineRes_get_result_unique(const InlineRes_ptr self) {
  ExprMgr_ptr exprs = res_exprs(self);
  std::vector<node_ptr> conjuncts;
  for (node_ptr e : {InlineRes_get_equivalences_expr(self), InlineRes_get_invariant_expr(self)}) {
    while (e != nullptr && node_get_type(e) == AND) {
      conjuncts.push_back(car(e));
      e = cdr(e);
    }
    if (e != nullptr) conjuncts.push_back(e);
  }
  // Sorts by node address, so the order does not follow the order of learning and can differ from
  // one run of the program to the next.
  std::sort(conjuncts.begin(), conjuncts.end());
  node_ptr result = ExprMgr_true(exprs);
  for (node_ptr c : conjuncts) result = ExprMgr_and_nil(exprs, result, c);
  return ExprMgr_and_nil(exprs, InlineRes_get_inlined_expr(self), result);
}
