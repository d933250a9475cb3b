// The Boolean abstraction of theory formulas and its refinement.
#include <deque>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tabri/core/qe/hybrid/qeHybrid.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/qeKinds.h"
#include "tabri/core/qe/utils/AprobWalkers.h"

namespace {

// One environment pair per walk: atoms are read and normalised on the source side, and the
// connectives above them are built on the destination side. Mixing the two up would put nodes of
// one manager under parents of the other; both entry points may also be given the same managers
// twice.
struct Walk {
  ExprMgr_ptr src_exprs;
  SymbTable_ptr src_st;
  ExprMgr_ptr dst_exprs;
  SymbTable_ptr dst_st;
  QeHybridAtomCallback atom;
  void* data;
  NodeMgr_ptr src_nodes;
  NodeMgr_ptr dst_nodes;

  KorvuEnv_ptr src_env() const { return node_env_of(src_nodes); }
  KorvuEnv_ptr dst_env() const { return node_env_of(dst_nodes); }
  node_ptr src(int kind, node_ptr l, node_ptr r) const {
    return NodeMgr_find_node(src_nodes, kind, l, r);
  }
  [[noreturn]] void unsupported(const char* where, node_ptr e) const {
    qe_error_unsupported(src_env(), where, node_get_type(e));
  }
};

// The node managers are taken from the expression managers, so a walk cannot pair an ExprMgr with
// a foreign NodeMgr.
Walk make_walk(ExprMgr_ptr src_exprs, SymbTable_ptr src_st, ExprMgr_ptr dst_exprs,
               SymbTable_ptr dst_st, QeHybridAtomCallback atom, void* data) {
  return {src_exprs,
          src_st,
          dst_exprs,
          dst_st,
          atom,
          data,
          ExprMgr_get_node_manager(src_exprs),
          ExprMgr_get_node_manager(dst_exprs)};
}

// The FAILURE at the end of a case list, rebuilt in the target environment.
node_ptr copy_failure(const Walk& w, node_ptr failure) {
  // Message, kind and line number are read through the source error manager, because the FAILURE
  // node was made there.
  ErrorMgr_ptr src_errors = node_env_error_mgr(w.src_env());
  node_ptr copy = ErrorMgr_failure_make(node_env_error_mgr(w.dst_env()),
                                        ErrorMgr_failure_get_msg(src_errors, failure),
                                        ErrorMgr_failure_get_kind(src_errors, failure),
                                        ErrorMgr_failure_get_lineno(src_errors, failure));
  return MasterNormalizer_normalize_node(node_env_normalizer(w.dst_env()), copy);
}

// Terms with next pushed down to the variables and defines expanded.
node_ptr normal_input_term(const Walk& w, node_ptr e, bool next) {
  // Binary nodes may have an empty cdr, so null is a leaf here and stays null in the rebuilt term.
  if (e == nullptr) return nullptr;
  switch (node_get_type(e)) {
    case ATOM:
    case ARRAY:
    case DOT:
      // A constant has the same value in the next state, so it drops the next flag.
      if (SymbTable_is_symbol_constant(w.src_st, e)) return e;
      if (SymbTable_is_symbol_var(w.src_st, e)) {
        return next ? ExprMgr_next(w.src_exprs, e, w.src_st) : e;
      }
      if (SymbTable_is_symbol_define(w.src_st, e)) {
        // The flag travels into the body: with d := x + 1, next(d) becomes next(x) + 1, the same
        // term a direct use of that body would give.
        return normal_input_term(w, SymbTable_get_define_flatten_body(w.src_st, e), next);
      }
      if (SymbTable_is_symbol_function(w.src_st, e)) return e;
      w.unsupported("normal_input_term", e);
    case NEXT:
      // The flag replaces the NEXT node, which is not rebuilt; it reappears around the variables
      // only.
      return normal_input_term(w, car(e), true);
    case SMALLINIT:
      return normal_input_term(w, car(e), false);
    default:
      // Numbers must stop the descent here, since the line below would take their car and cdr for
      // operand nodes.
      if (qe_kind_is_number(node_get_type(e))) return e;
      return w.src(node_get_type(e), normal_input_term(w, car(e), next),
                   normal_input_term(w, cdr(e), next));
  }
}

// EQUAL with its operands in the fixed order of node identity.
node_ptr ordered_equal(const Walk& w, node_ptr a, node_ptr b) {
  // Makes a = b and b = a one node, so the callback sees one atom instead of two. The order
  // follows addresses and can differ between runs.
  if (reinterpret_cast<uintptr_t>(a) > reinterpret_cast<uintptr_t>(b)) std::swap(a, b);
  return w.src(EQUAL, a, b);
}

// The atom goes in as a source node; what comes back is used as a destination node.
node_ptr callback(const Walk& w, node_ptr atom) {
  return w.atom(atom, w.data);
}

// Membership in a union is split into one equality per element: x in {1, 2, 3} gives x = 1 | x = 2
// | x = 3, and each equality reaches the callback as an atom of its own. Without a union on the
// right there is a single equality.
node_ptr equalities(const Walk& w, node_ptr left, node_ptr right, bool next) {
  node_ptr l = normal_input_term(w, left, next);
  if (right == nullptr || node_get_type(right) != UNION) {
    return callback(w, ordered_equal(w, l, normal_input_term(w, right, next)));
  }
  // False is neutral for the disjunction built below, so the first element needs no special case.
  node_ptr acc = ExprMgr_false(w.dst_exprs);
  std::deque<node_ptr> queue{right};
  while (!queue.empty()) {
    node_ptr u = queue.front();
    queue.pop_front();
    // Unions nest as binary nodes, so both halves go back in the queue until elements remain.
    if (node_get_type(u) == UNION) {
      queue.push_back(car(u));
      queue.push_back(cdr(u));
      continue;
    }
    acc = ExprMgr_or(w.dst_exprs, acc,
                     callback(w, ordered_equal(w, l, normal_input_term(w, u, next))));
  }
  return acc;
}

// The four orderings all end up here, which leaves LE as the one ordering predicate that reaches
// the callback.
node_ptr le(const Walk& w, node_ptr a, node_ptr b, bool next) {
  return callback(w, w.src(LE, normal_input_term(w, a, next), normal_input_term(w, b, next)));
}

node_ptr abstract_predicate(const Walk& w, node_ptr e, bool next) {
  ExprMgr_ptr dst = w.dst_exprs;
  switch (node_get_type(e)) {
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
      // A Boolean symbol goes to the callback unexpanded, even when it is a define, unlike symbols
      // inside terms.
      return callback(w, next ? ExprMgr_next(w.src_exprs, e, w.src_st) : e);
    case FALSE:
      return ExprMgr_false(dst);
    case TRUE:
      return ExprMgr_true(dst);
    case EQDEF:
    case EQUAL:
    case SETIN:
      return equalities(w, car(e), cdr(e), next);
    case NOTEQUAL:
      return ExprMgr_not(dst, equalities(w, car(e), cdr(e), next));
    case LT:
      // a < b is the negation of b <= a, hence the swap. So x < 3 becomes !(3 <= x) and x >= 3
      // becomes 3 <= x: both use the same atom, and the abstraction keeps them opposite.
      return ExprMgr_not(dst, le(w, cdr(e), car(e), next));
    case GT:
      return ExprMgr_not(dst, le(w, car(e), cdr(e), next));
    case LE:
      return le(w, car(e), cdr(e), next);
    case GE:
      return le(w, cdr(e), car(e), next);
    case CAST_BOOL:
      // bool(t) turns into the atom t = 1, ordered like any other equality.
      return callback(w, ordered_equal(w, normal_input_term(w, car(e), next),
                                       normal_input_term(w, ExprMgr_number(w.src_exprs, 1), next)));
    default:
      w.unsupported("boolean_abstraction_predicate", e);
  }
}

node_ptr abstract_formula(const Walk& w, node_ptr e, bool next) {
  switch (node_get_type(e)) {
    case ARRAY:
    case FALSE:
    case TRUE:
    case ATOM:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case DOT:
    case BIT:
    case CAST_BOOL:
      return abstract_predicate(w, e, next);
    case EQDEF:
    case EQUAL:
    case NOTEQUAL:
      // Between formulas an equality is a connective and both sides are abstracted; between terms
      // it is an atom. The left operand alone decides, so both sides must be of the same sort.
      if (qe_is_formula(w.src_env(), car(e))) {
        node_ptr iff = NodeMgr_find_node(w.dst_nodes, IFF, abstract_formula(w, car(e), next),
                                         abstract_formula(w, cdr(e), next));
        return node_get_type(e) == NOTEQUAL ? ExprMgr_not(w.dst_exprs, iff) : iff;
      }
      return abstract_predicate(w, e, next);
    case CASE:
    case IFTHENELSE: {
      // A case list is a chain: car holds the condition and its value, cdr the remaining cases. A
      // closing FAILURE is no formula, and walking it would end in the unsupported error.
      node_ptr rest = cdr(e);
      node_ptr r =
          node_get_type(rest) == FAILURE ? copy_failure(w, rest) : abstract_formula(w, rest, next);
      return ExprMgr_ite(w.dst_exprs, abstract_formula(w, car(car(e)), next),
                         abstract_formula(w, cdr(car(e)), next), r, w.dst_st);
    }
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
      // Both operands are arguments of one call, so the language leaves open which is abstracted
      // first, and with it the order in which new atoms reach the callback.
      return NodeMgr_find_node(w.dst_nodes, node_get_type(e), abstract_formula(w, car(e), next),
                               abstract_formula(w, cdr(e), next));
    case NOT:
      return ExprMgr_not(w.dst_exprs, abstract_formula(w, car(e), next));
    case NEXT:
      // From here down the flag holds for the whole subformula, until a SMALLINIT clears it.
      return abstract_formula(w, car(e), true);
    case SMALLINIT:
      return abstract_formula(w, car(e), false);
    default:
      w.unsupported("boolean_abstraction_formula", e);
  }
}

// Expects the shape abstract_formula produces: orderings appear as LE and inequalities as a
// negated atom, so NOTEQUAL, LT, GT and GE have no case. Atoms are passed on without normalising
// them again.
node_ptr refine_formula(const Walk& w, node_ptr e) {
  switch (node_get_type(e)) {
    case ARRAY:
    case ATOM:
    case EQUAL:
    case LE:
    case SETIN:
    case DOT:
    case BIT:
      return callback(w, e);
    case FALSE:
      return ExprMgr_false(w.dst_exprs);
    case TRUE:
      return ExprMgr_true(w.dst_exprs);
    case CASE:
    case IFTHENELSE: {
      node_ptr rest = cdr(e);
      node_ptr r = node_get_type(rest) == FAILURE ? copy_failure(w, rest) : refine_formula(w, rest);
      return ExprMgr_ite(w.dst_exprs, refine_formula(w, car(car(e))),
                         refine_formula(w, cdr(car(e))), r, w.dst_st);
    }
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
      return NodeMgr_find_node(w.dst_nodes, node_get_type(e), refine_formula(w, car(e)),
                               refine_formula(w, cdr(e)));
    case NOT:
      return ExprMgr_not(w.dst_exprs, refine_formula(w, car(e)));
    case NEXT:
      // The callback gets the bare operand, because it knows variables in their current-state
      // form; next is then put around its answer.
      return ExprMgr_next(w.dst_exprs, callback(w, car(e)), w.dst_st);
    default:
      w.unsupported("refinement_formula", e);
  }
}

}  // namespace

node_ptr Qe_Hybrid_boolean_abstraction(node_ptr formula, ExprMgr_ptr src_exprs,
                                       SymbTable_ptr src_st, ExprMgr_ptr dst_exprs,
                                       SymbTable_ptr dst_st, QeHybridAtomCallback atom,
                                       void* data) {
  // Starts in the current state; only a NEXT inside the formula switches the flag on.
  return abstract_formula(make_walk(src_exprs, src_st, dst_exprs, dst_st, atom, data), formula,
                          false);
}

node_ptr Qe_Hybrid_refinement(node_ptr formula, ExprMgr_ptr src_exprs, SymbTable_ptr src_st,
                              ExprMgr_ptr dst_exprs, SymbTable_ptr dst_st,
                              QeHybridAtomCallback atom, void* data) {
  return refine_formula(make_walk(src_exprs, src_st, dst_exprs, dst_st, atom, data), formula);
}
