// The predicate extractor's walker for the core kinds.

#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateExtractor_private.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// Above this many value pairs a limited extractor gives up on a combination.
static const long long PE_MAX_PRODUCT = 600000;

namespace {

// Bundles what the helpers need for one expression in one context. A new one is built for each
// computed node, and the helpers take it as const, so a change of context is made by passing
// another context to R_in and not by editing ctx.
struct PeWalk {
  PredicateExtractorBase_ptr self;
  PredicateExtractorSupport_ptr support;
  KorvuEnv_ptr env;
  ExprMgr_ptr exprs;
  NodeMgr_ptr nodes;
  SymbTable_ptr st;
  node_ptr ctx;

  // Recursion goes through the base's dispatch and not straight to pe_compute, so a subexpression
  // may be handled by another walker, and core kinds pass through the memo again.
  Set_t R(node_ptr e) const { return R_in(e, ctx); }
  Set_t R_in(node_ptr e, node_ptr c) const {
    return predicate_extractor_base_throw_compute_preds(self, support, e, c);
  }
  SymbType_ptr type_of(node_ptr e) const {
    return TypeChecker_get_expression_type(support->type_checker, e, ctx);
  }
  // Hands a new set to the support, which then answers for releasing it; callers of a walker must
  // therefore not release what they receive. Some callers pass the result of pe_apply2 unchecked,
  // so marks such as PE_GIVE_UP have to be accepted here.
  Set_t own(Set_t s) const { return pred_extract_own(support, s); }
  Set_t singleton(node_ptr e) const { return own(Set_MakeSingleton(e)); }
  // Builds nodes through the expression manager's resolve step, so a combination of constants can
  // come back as a constant instead of a new operator node. Recognising TRUE and FALSE among the
  // candidates later depends on this.
  node_ptr make(int kind, node_ptr l, node_ptr r) const {
    return ExprMgr_resolve(exprs, st, kind, l, r);
  }
  // An expression of the context flattened; a flat expression is its own
  // flattening.
  node_ptr flat(node_ptr e) const { return ctx == nullptr ? e : Compile_FlattenSexp(st, e, ctx); }
};

// A null type counts as not Boolean, so an expression without a type takes the value-set path.
bool pe_is_boolean(SymbType_ptr t) {
  return t != nullptr && SymbType_is_boolean(t);
}

bool pe_is_bool_or_bool_set(SymbType_ptr t) {
  return t != nullptr && (SymbType_is_boolean(t) || SymbType_get_tag(t) == SYMB_TYPE_SET_BOOL);
}

}  // namespace

// Applies a unary operator to each value. The argument must be a real set: marks are small
// integers cast to a pointer, and iterating over one would read invalid memory. The result is new
// and not yet owned, and it can be smaller than the input when two values resolve to the same
// node.
static Set_t pe_apply1(const PeWalk& w, int kind, Set_t a) {
  Set_t res = Set_MakeEmpty();
  for (Set_Iterator_t it = Set_GetFirstIter(a); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    res = Set_AddMember(res, w.make(kind, Set_GetMember(a, it), nullptr));
  }
  return res;
}

// A new set of every k(x, y), or PE_GIVE_UP.
static Set_t pe_apply2(const PeWalk& w, int kind, Set_t a, Set_t b) {
  // Only PE_GIVE_UP is handled here; callers must sort out the other marks first, since those
  // cannot be iterated.
  if (a == PE_GIVE_UP || b == PE_GIVE_UP) return PE_GIVE_UP;
  // The first factor is widened before the multiplication, so the product cannot overflow an int.
  // The bound itself is still allowed: 1000 by 600 values make 600000 pairs and are combined,
  // while 1000 by 601 make 601000 and give up. Without limit_products there is no bound.
  if (w.support->limit_products &&
      static_cast<long long>(Set_GiveCardinality(a)) * Set_GiveCardinality(b) > PE_MAX_PRODUCT) {
    return PE_GIVE_UP;
  }
  Set_t res = Set_MakeEmpty();
  for (Set_Iterator_t i = Set_GetFirstIter(a); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
    for (Set_Iterator_t j = Set_GetFirstIter(b); !Set_IsEndIter(j); j = Set_GetNextIter(j)) {
      res = Set_AddMember(res, w.make(kind, Set_GetMember(a, i), Set_GetMember(b, j)));
    }
  }
  return res;
}

// Records the non-constant candidates as predicates; consumes the set.
static Set_t pred_extract_fix_any_preds(const PeWalk& w, Set_t candidates) {
  // Giving up ends here: the relation is Boolean, so the enclosing expression can go on with an
  // unknown truth value, and no predicate is recorded for it.
  if (candidates == PE_GIVE_UP) return PE_NONCONST;
  PredicateExtractorSupport_ptr s = w.support;
  bool met_true = false;
  bool met_false = false;
  bool met_other = false;
  for (Set_Iterator_t it = Set_GetFirstIter(candidates); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr p = Set_GetMember(candidates, it);
    if (node_get_type(p) == TRUE) {
      met_true = true;
    } else if (node_get_type(p) == FALSE) {
      met_false = true;
    } else {
      met_other = true;
      // The set of all predicates removes duplicates, and pending_preds receives only those that
      // were not known before, so a predicate met twice is queued once.
      if (!Set_IsMember(s->predicates, p)) {
        s->predicates = Set_AddMember(s->predicates, p);
        s->pending_preds = Set_AddMember(s->pending_preds, p);
      }
    }
  }
  Set_ReleaseSet(candidates);
  // A constant verdict needs every candidate to agree. {FALSE} gives PE_FALSE, while {TRUE, FALSE}
  // gives PE_NONCONST without recording anything, and {FALSE, x = 2} records x = 2 and gives
  // PE_NONCONST. An empty set also ends as PE_NONCONST.
  if (met_false && !met_true && !met_other) return PE_FALSE;
  if (met_true && !met_false && !met_other) return PE_TRUE;
  return PE_NONCONST;
}

static Set_t pe_union(const PeWalk& w, Set_t a, Set_t b) {
  // The union updates its first argument, and a may be a memoised result, so a copy is passed.
  // With a = {1, 2} and b = {2} the caller gets a back; with b = {3} it gets a new owned set {1,
  // 2, 3}.
  Set_t u = Set_Union(Set_Copy(a), b);
  // Nothing added: the union is a itself, already owned, with the copy's
  // extra reference.
  if (u == a) {
    Set_ReleaseSet(u);
    return a;
  }
  return w.own(u);
}

static Set_t pe_boolean_op(const PeWalk& w, int k, node_ptr e) {
  Set_t a = w.R(car(e));
  if (a == PE_GIVE_UP) return PE_GIVE_UP;
  // When the left operand settles the result, the right one is not walked, so its predicates are
  // not collected from here. FALSE & (x = 1) records nothing, whereas (x = 1) & FALSE records x =
  // 1 and still yields PE_FALSE.
  if (k == AND && a == PE_FALSE) return PE_FALSE;
  if ((k == OR && a == PE_TRUE) || (k == IMPLIES && a == PE_FALSE)) return PE_TRUE;
  Set_t b = w.R(cdr(e));
  if (b == PE_GIVE_UP) return PE_GIVE_UP;
  switch (k) {
    case IMPLIES:
      if (b == PE_TRUE) return PE_TRUE;
      return a == PE_TRUE && b == PE_FALSE ? PE_FALSE : PE_NONCONST;
    case OR:
      if (b == PE_TRUE) return PE_TRUE;
      return a == PE_FALSE && b == PE_FALSE ? PE_FALSE : PE_NONCONST;
    case AND:
      if (b == PE_FALSE) return PE_FALSE;
      return a == PE_TRUE && b == PE_TRUE ? PE_TRUE : PE_NONCONST;
    case XOR:
      // Two PE_NONCONST marks are equal as pointers but say nothing about equal truth values, so
      // they must be filtered out before a and b are compared. The same holds for the IFF branch
      // below.
      if (a == PE_NONCONST || b == PE_NONCONST) return PE_NONCONST;
      return a == b ? PE_FALSE : PE_TRUE;
    default:  // IFF, XNOR
      if (a == PE_NONCONST || b == PE_NONCONST) return PE_NONCONST;
      return a == b ? PE_TRUE : PE_FALSE;
  }
}

// Operators over two values: own when an operand has no value set.
static Set_t pe_value_op(const PeWalk& w, int k, node_ptr e, bool give_up_on_right) {
  Set_t a = w.R(car(e));
  if (a == PE_GIVE_UP) return PE_GIVE_UP;
  Set_t b = w.R(cdr(e));
  if (give_up_on_right && b == PE_GIVE_UP) return PE_GIVE_UP;
  if (pe_is_mark(a) || pe_is_mark(b)) return w.singleton(e);
  return w.own(pe_apply2(w, k, a, b));
}

// Both operands are walked before the relation is looked at, so predicates inside them, such as
// the guards of a conditional, are recorded whatever the relation turns out to be.
static Set_t pe_relation(const PeWalk& w, int k, node_ptr e) {
  Set_t a = w.R(car(e));
  if (a == PE_GIVE_UP) return PE_GIVE_UP;
  Set_t b = w.R(cdr(e));
  if (b == PE_GIVE_UP) return PE_GIVE_UP;
  SymbType_ptr tl = w.type_of(car(e));
  SymbType_ptr tr = w.type_of(cdr(e));
  // At least one side is not Boolean, so the relation is spread over the operands' values. For (c
  // ? 1 : x) = 2 the left values are {1, x}; 1 = 2 resolves to FALSE, x = 2 is recorded as a
  // predicate, and the result is PE_NONCONST.
  if (!pe_is_bool_or_bool_set(tl) || !pe_is_bool_or_bool_set(tr)) {
    Set_t candidates =
        pe_is_mark(a) || pe_is_mark(b) ? Set_MakeSingleton(e) : pe_apply2(w, k, a, b);
    return pred_extract_fix_any_preds(w, candidates);
  }
  // Between Booleans no predicate is recorded, and a verdict is possible only for two constants.
  // After this line both operands are PE_TRUE or PE_FALSE, which the at and bt flags rely on. The
  // comparisons order FALSE below TRUE, so FALSE < TRUE holds and TRUE <= FALSE does not.
  if (a == PE_NONCONST || b == PE_NONCONST || !pe_is_mark(a) || !pe_is_mark(b)) return PE_NONCONST;
  const bool at = a == PE_TRUE;
  const bool bt = b == PE_TRUE;
  auto verdict = [](bool v) { return v ? PE_TRUE : PE_FALSE; };
  switch (k) {
    case NOTEQUAL:
      return verdict(at != bt);
    case LT:
      return verdict(!at && bt);
    case GT:
      return verdict(at && !bt);
    case LE:
      return verdict(!at || bt);
    case GE:
      return verdict(at || !bt);
    default:  // EQDEF, EQUAL, SETIN
      return verdict(at == bt);
  }
}

static Set_t pe_conditional(const PeWalk& w, node_ptr e) {
  node_ptr p = caar(e);
  node_ptr v = cdar(e);
  node_ptr t = cdr(e);
  // The condition is flattened and simplified first, so more guards come out constant and fewer
  // branches need walking. A flat expression carries its full names, hence the null context, while
  // the branches are still walked in the current one.
  Set_t g = w.R_in(ExprMgr_simplify(w.exprs, w.st, w.flat(p)), nullptr);
  if (g == PE_TRUE) return w.R(v);
  if (g == PE_GIVE_UP) return PE_GIVE_UP;
  // This test must come before the else branch is walked, because pe_compute treats a FAILURE node
  // as invalid code. A conditional that ends in FAILURE takes the values of its first branch
  // alone.
  if (node_get_type(t) == FAILURE) return w.R(v);
  if (g == PE_FALSE) return w.R(t);
  Set_t a = w.R(v);
  if (a == PE_GIVE_UP) return PE_GIVE_UP;
  Set_t b = w.R(t);
  if (b == PE_GIVE_UP) return PE_GIVE_UP;
  // Two Boolean branches keep a constant only if they agree: TRUE in both gives PE_TRUE, TRUE and
  // FALSE give PE_NONCONST.
  if (pe_is_boolean(w.type_of(e))) return a == b ? a : PE_NONCONST;
  if (pe_is_mark(a)) return b;
  if (pe_is_mark(b)) return a;
  return pe_union(w, a, b);
}

// A Boolean variable is not a value to be compared, so it yields only an unknown truth value;
// other variables stand for themselves under their resolved name.
static Set_t pe_symbol(const PeWalk& w, node_ptr e) {
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(w.st, e, w.ctx);
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  if (ResolveSymbol_is_var(rs)) {
    return pe_is_boolean(SymbTable_get_var_type(w.st, name)) ? PE_NONCONST : w.singleton(name);
  }
  if (ResolveSymbol_is_define(rs)) {
    // The body is evaluated in the context where the define was declared, not in that of its use,
    // since its names are relative to the declaration.
    return w.R_in(SymbTable_get_define_body(w.st, name), SymbTable_get_define_context(w.st, name));
  }
  if (ResolveSymbol_is_array(rs) || ResolveSymbol_is_array_def(rs) ||
      ResolveSymbol_is_constant(rs) || ResolveSymbol_is_function(rs)) {
    return w.singleton(name);
  }
  // Symbols that matched none of the tests above are taken to be formal parameters. The argument
  // is evaluated in the context of the instantiation that supplied it.
  return w.R_in(SymbTable_get_actual_parameter(w.st, name),
                SymbTable_get_actual_parameter_context(w.st, name));
}

// Returns a mark or a set that the support already holds. It does not look at the memo itself, so
// it should be entered only through predicate_extractor_core_compute_preds.
static Set_t pe_compute(const PeWalk& w, node_ptr e) {
  const int kind = node_get_type(e);
  switch (kind) {
    case TRUE:
      return PE_TRUE;
    case FALSE:
      return PE_FALSE;
    case TWODOTS:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case UWCONST:
    case SWCONST:
      return w.singleton(w.make(kind, car(e), cdr(e)));
    case ARRAY: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(w.st, e, w.ctx);
      // An array reference that is not a known symbol as written is flattened and started again.
      // The flattened form already contains the context, so the restart uses a null one.
      if (ResolveSymbol_is_undefined(rs)) {
        return w.R_in(Compile_FlattenSexp(w.st, e, w.ctx), nullptr);
      }
      return pe_symbol(w, e);
    }
    case ATOM:
    case DOT:
    case BIT:
      return pe_symbol(w, e);
    case CONTEXT:
      // The node's context is relative to the current one, so the two are joined and do not
      // replace each other.
      return w.R_in(cdr(e), CompileFlatten_concat_contexts(w.env, w.ctx, car(e)));
    case NOT: {
      Set_t a = w.R(car(e));
      if (a == PE_GIVE_UP) return PE_GIVE_UP;
      if (pe_is_boolean(w.type_of(e))) {
        if (a == PE_TRUE) return PE_FALSE;
        if (a == PE_FALSE) return PE_TRUE;
        return PE_NONCONST;
      }
      // Here the operator works on a non-Boolean value, where a truth mark has no meaning, so the
      // expression gives up.
      if (pe_is_mark(a)) return PE_GIVE_UP;
      return w.own(pe_apply1(w, NOT, a));
    }
    case CASE:
    case IFTHENELSE:
      return pe_conditional(w, e);
    case UNION: {
      Set_t a = w.R(car(e));
      Set_t b = w.R(cdr(e));
      if (a == PE_GIVE_UP || b == PE_GIVE_UP) return PE_GIVE_UP;
      // Both operands were walked above even if one gave up, so their predicates are recorded. For
      // Booleans, TRUE union TRUE stays PE_TRUE and TRUE union FALSE becomes PE_NONCONST.
      if (pe_is_bool_or_bool_set(w.type_of(e))) return a == b ? a : PE_NONCONST;
      if (pe_is_mark(a) || pe_is_mark(b)) return w.singleton(e);
      return pe_union(w, a, b);
    }
    case CONCATENATION:
    case CAST_TO_UNSIGNED_WORD:
      if (kind == CONCATENATION) {
        w.type_of(car(e));
        w.type_of(cdr(e));
      }
      return pe_value_op(w, kind, e, true);
    case UMINUS:
    case FLOOR:
    case TYPEOF: {
      Set_t a = w.R(car(e));
      if (pe_is_mark(a)) return PE_GIVE_UP;
      return w.own(pe_apply1(w, kind, a));
    }
    case NEXT:
    case SMALLINIT: {
      Set_t a = w.R(car(e));
      // Marks pass unchanged, since a constant is the same in the next or initial state and an
      // unknown value stays unknown. In a set the operator is put on each value separately.
      return pe_is_mark(a) ? a : w.own(pe_apply1(w, kind, a));
    }
    case ATTIME:
    case BIT_SELECTION: {
      Set_t a = w.R(car(e));
      if (a == PE_GIVE_UP) return PE_GIVE_UP;
      if (pe_is_mark(a)) return w.singleton(e);
      // The time or the bit bounds are part of the operator and not values to vary, so they are
      // rebuilt from atoms and combined as a set with one member. The product is then no larger
      // than the set a.
      node_ptr arg = kind == ATTIME ? NodeMgr_find_atom(w.nodes, cdr(e))
                                    : NodeMgr_find_node(w.nodes, COLON,
                                                        NodeMgr_find_atom(w.nodes, car(cdr(e))),
                                                        NodeMgr_find_atom(w.nodes, cdr(cdr(e))));
      Set_t single = Set_MakeSingleton(arg);
      Set_t res = pe_apply2(w, kind, a, single);
      // This helper set was never handed to the support, so it must be released here.
      Set_ReleaseSet(single);
      return w.own(res);
    }
    case CAST_BOOL: {
      Set_t a = w.R(car(e));
      if (pe_is_mark(a)) return pred_extract_fix_any_preds(w, PE_GIVE_UP);
      // Each word value v becomes the candidate v = word1_true, and these equalities are recorded
      // as predicates. The word1_true set belongs to the support and must not be released.
      return pred_extract_fix_any_preds(w, pe_apply2(w, EQUAL, a, w.support->word1_true));
    }
    case CAST_WORD1: {
      Set_t a = w.R(car(e));
      // The sets for the three outcomes are prepared in the support and shared by all calls, so
      // they are returned without own, which is meant for new sets.
      if (a == PE_TRUE) return w.support->word1_true;
      if (a == PE_FALSE) return w.support->word1_false;
      if (a == PE_GIVE_UP) return PE_GIVE_UP;
      return w.support->word1_any;
    }
    case CAST_SIGNED:
    case CAST_UNSIGNED: {
      Set_t a = w.R(car(e));
      if (a == PE_GIVE_UP) return PE_GIVE_UP;
      if (pe_is_mark(a)) return w.singleton(e);
      return w.own(pe_apply1(w, kind, a));
    }
    case WAREAD: {
      if (pe_is_boolean(w.type_of(e))) return PE_GIVE_UP;
      return pe_value_op(w, kind, e, false);
    }
    case WAWRITE: {
      Set_t a = w.R(car(e));
      if (pe_is_mark(a)) return PE_GIVE_UP;
      Set_t i = w.R(car(cdr(e)));
      Set_t v = w.R(cdr(cdr(e)));
      if (i == PE_GIVE_UP || v == PE_GIVE_UP) return PE_GIVE_UP;
      if (pe_is_mark(i) || pe_is_mark(v)) return w.singleton(e);
      // Index and value are paired first, then each array value is combined with each pair. With 2
      // arrays, 3 indices and 4 values this makes up to 12 pairs and 24 results. The size limit
      // applies to each step by itself.
      Set_t inner = pe_apply2(w, WAWRITE, i, v);
      Set_t res = pe_apply2(w, WAWRITE, a, inner);
      // If the first step gave up, the second returned the same mark; a mark is no real set and
      // must not be released.
      if (inner != PE_GIVE_UP) Set_ReleaseSet(inner);
      return w.own(res);
    }
    case WSIZEOF: {
      SymbType_ptr t = w.type_of(car(e));
      // The width comes from the type, so the operand is not walked and adds no predicates.
      return w.singleton(ExprMgr_number(w.exprs, SymbType_get_word_width(t)));
    }
    case CAST_TOINT: {
      Set_t a = w.R(car(e));
      if (a == PE_GIVE_UP) return PE_GIVE_UP;
      if (pe_is_mark(a)) return w.singleton(w.flat(e));
      return w.own(pe_apply1(w, CAST_TOINT, a));
    }
    case NFUNCTION:
      // The arguments are walked for the predicates inside them; of their results only giving up
      // matters, because the call itself is not spread over argument values.
      for (node_ptr arg = cdr(e); arg != nullptr; arg = cdr(arg)) {
        if (w.R(car(arg)) == PE_GIVE_UP) return PE_GIVE_UP;
      }
      return pe_is_boolean(w.type_of(e)) ? PE_NONCONST : w.singleton(w.flat(e));
    case COUNT:
      for (node_ptr arg = car(e); arg != nullptr; arg = cdr(arg)) {
        if (w.R(car(arg)) == PE_GIVE_UP) return PE_GIVE_UP;
      }
      return w.singleton(w.flat(e));
    case ITYPE:
      return PE_GIVE_UP;
    case FAILURE:
    case COLON:
      // These nodes are parts of a conditional or a range and are taken apart by their parent, so
      // one arriving here means that a parent passed on a node it should have consumed.
      UTIL_REACHED_INVALID_CODE();
    default: {
      // The operands are walked for their predicates, while the result is unknown in any case. The
      // right side may be missing, as at the end of a CONS list.
      if (node_kind_is_binary_temporal(kind) || kind == CONS || kind == MINU || kind == MAXU) {
        if (w.R(car(e)) == PE_GIVE_UP) return PE_GIVE_UP;
        if (cdr(e) != nullptr) w.R(cdr(e));
        return PE_NONCONST;
      }
      if (node_kind_is_unary_temporal(kind)) {
        w.R(car(e));
        return PE_NONCONST;
      }
      if (node_kind_is_binary_boolean(kind)) {
        // The same operators also work bit by bit on words. In that case there are no truth values
        // to reason about, and the operands' values are combined pairwise.
        if (pe_is_boolean(w.type_of(e))) return pe_boolean_op(w, kind, e);
        return pe_value_op(w, kind, e, true);
      }
      if (kind == EQDEF || node_kind_is_relational(kind) || kind == SETIN) {
        return pe_relation(w, kind, e);
      }
      if (node_kind_is_arithmetic(kind) || node_kind_is_word_shift(kind) || kind == EXTEND ||
          kind == WRESIZE || kind == CONST_ARRAY) {
        return pe_value_op(w, kind, e, false);
      }
      auto* sexp = node_env_sexp_printer(w.env);
      StreamMgr_ptr streams = node_env_streams(w.env);
      StreamMgr_nprint_error(streams, sexp, "%N", e);
      StreamMgr_print_error(streams, "unknown token = %d\n", kind);
      UTIL_REACHED_INVALID_CODE();
    }
  }
}

Set_t predicate_extractor_core_compute_preds(PredicateExtractorBase_ptr self,
                                             PredicateExtractorSupport_ptr support, node_ptr e,
                                             node_ptr ctx) {
  // A null expression has no values. It is answered before the memo is consulted and is not stored
  // there.
  if (e == nullptr) return Set_MakeEmpty();
  const NodeLineScope line(-1);
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The context is part of the key because the same node can mean different things: x is a.x
  // inside a and b.x inside b.
  node_ptr key = NodeMgr_find_node(nodes, CONTEXT, ctx, e);
  void* hit = nullptr;
  // The return flag decides and not the value, since marks are stored as well as sets. A hit skips
  // the walk and with it the recording of predicates, so the memo must not outlive the support's
  // predicate set.
  if (st_lookup(support->memo, key, &hit)) return static_cast<Set_t>(hit);
  // Each nesting level of an expression adds several calls, so the depth is checked before going
  // further down.
  StackDepth_check(env);
  auto* exprs = wff_env_expr_mgr(env);
  const PeWalk w{self, support, env, exprs, nodes, support->symb_table, ctx};
  Set_t res = pe_compute(w, e);
  insert_assoc(support->memo, key, res);
  return res;
}

static void pred_extract_core_finalize(Object_ptr object, void*) {
  predicate_extractor_core_deinit(PREDICATE_EXTRACTOR_CORE(object));
  FREE(object);
}

void predicate_extractor_core_init(PredicateExtractorCore_ptr self, KorvuEnv_ptr env,
                                   const char* name, int low, size_t num, bool handles_null) {
  // The base is initialised first because it fills in default handlers, which the two assignments
  // below then replace.
  PredicateExtractorBase_ptr base = PREDICATE_EXTRACTOR_BASE(self);
  predicate_extractor_base_init(base, env, name, low, num, handles_null);
  OBJECT(self)->finalize = pred_extract_core_finalize;
  base->compute_preds = predicate_extractor_core_compute_preds;
}

void predicate_extractor_core_deinit(PredicateExtractorCore_ptr self) {
  predicate_extractor_base_deinit(PREDICATE_EXTRACTOR_BASE(self));
}

PredicateExtractorCore_ptr PredicateExtractorCore_create(KorvuEnv_ptr env, const char* name) {
  PredicateExtractorCore_ptr self = ALLOC(PredicateExtractorCore_TAG, 1);
  // Both ends of the range belong to the walker, hence the + 1: kinds 10 to 12 would be 3 kinds.
  // Null is declared as handled because predicate_extractor_core_compute_preds answers it.
  predicate_extractor_core_init(self, env, name, NODE_KIND_CORE_FIRST,
                                NODE_KIND_CORE_LAST - NODE_KIND_CORE_FIRST + 1, true);
  return self;
}

void PredicateExtractorCore_destroy(PredicateExtractorCore_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
