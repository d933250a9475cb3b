// The permission check of formula positions: which operators a formula may
// contain where the grammar reads it.

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/parser/formulaLeaves.h"
#include "korvu/core/parser/parserInt.h"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/parser/tesk_node_kinds.h"

namespace {

TeskPermissionSet operator&(TeskPermissionSet a, unsigned b) {
  return static_cast<TeskPermissionSet>(static_cast<unsigned>(a) & b);
}
TeskPermissionSet operator|(TeskPermissionSet a, unsigned b) {
  return static_cast<TeskPermissionSet>(static_cast<unsigned>(a) | b);
}

constexpr unsigned kOperandPermits =
    static_cast<unsigned>(TESK_PERMIT_NEXT) | TESK_PERMIT_DER | TESK_PERMIT_AT;

using Pending = std::vector<std::pair<node_ptr, TeskPermissionSet>>;

bool reject(node_ptr expression, const char* message) {
  tesk_parse_report(node_get_lineno(expression), message, expression);
  return false;
}

// Checks one node; its children still to visit go on pending, the left one
// on top so that reports follow the source order.
bool check_one(node_ptr e, TeskPermissionSet p, Pending& pending) {
  const auto visit = [&](node_ptr left, TeskPermissionSet lp, node_ptr right,
                         TeskPermissionSet rp) {
    if (right != nullptr) pending.emplace_back(right, rp);
    if (left != nullptr) pending.emplace_back(left, lp);
  };
  const auto both = [&](TeskPermissionSet set) { visit(car(e), set, cdr(e), set); };
  const int kind = node_get_type(e);
  if (parser_is_formula_leaf(kind)) return true;
  // Constant arrays and typeof take terms too in kyv.
  static constexpr NodeKindSet terms = node_kinds_term_operator | NodeKindSet{CONST_ARRAY, TYPEOF};
  if (terms.has(kind)) {
    both(p & kOperandPermits);
    return true;
  }
  switch (kind) {
    case TESK_COUNT_ITERATOR:
    case TESK_BIG_OR:
    case TESK_BIG_AND:
    case PI_CONST:
      return true;
    case CONS:
      both(p & kOperandPermits);
      return true;
    case CASE:
    case COLON:
      both(p);
      return true;
    case IFTHENELSE:
      // The condition may hold any operator; the branches are formulas of
      // this position.
      if (cdr(e) != nullptr) pending.emplace_back(cdr(e), p);
      visit(car(car(e)), TESK_PERMIT_ALL, cdr(car(e)), p);
      return true;
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case NOT:
      if ((p & TESK_PERMIT_BOOLEAN) == 0) {
        return reject(e, "syntax error: unexpected boolean operator in expr:\n%N\n");
      }
      both(p & ~TESK_PERMIT_AT);
      return true;
    case S:
    case BOUNDED_S:
    case U:
    case BOUNDED_U:
      if ((p & TESK_PERMIT_TEMPORAL) == 0) {
        return reject(e, "syntax error: unexpected temporal operator in expr:\n%N\n");
      }
      both(p & ~TESK_PERMIT_AT);
      return true;
    case X:
    case G:
    case F:
    case Y:
    case H:
    case O:
    case X_TILDE:
    case Y_TILDE:
      if ((p & TESK_PERMIT_TEMPORAL) == 0) {
        return reject(e, "syntax error: unexpected temporal operator in expr:\n%N\n");
      }
      visit(car(e), p & ~TESK_PERMIT_AT, nullptr, p);
      return true;
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
      if ((p & (TESK_PERMIT_PREDICATES | TESK_PERMIT_BOOLEAN)) == 0) {
        return reject(e, "syntax error: unexpected predicate operator in expr:\n%N\n");
      }
      both((p & (TESK_PERMIT_NEXT | TESK_PERMIT_DER)) | TESK_PERMIT_AT);
      return true;
    case NEXT:
      if ((p & TESK_PERMIT_NEXT) == 0) {
        return reject(e, "syntax error: unexpected 'next' operator in expr:\n%N\n");
      }
      both((p & TESK_PERMIT_BOOLEAN) | TESK_PERMIT_AT | TESK_PERMIT_PREDICATES);
      return true;
    case TESK_DER:
      if ((p & TESK_PERMIT_DER) == 0) {
        return reject(e, "syntax error: unexpected 'der' operator in expr:\n%N\n");
      }
      both((p & TESK_PERMIT_BOOLEAN) | TESK_PERMIT_AT | TESK_PERMIT_PREDICATES);
      return true;
    case AT_NEXT:
    case AT_LAST:
      if ((p & (TESK_PERMIT_NEXT | TESK_PERMIT_AT)) == 0) {
        return reject(e, "syntax error: unexpected at operator in expr:\n%N\n");
      }
      both((p & (TESK_PERMIT_NEXT | TESK_PERMIT_AT)) | TESK_PERMIT_PREDICATES |
           TESK_PERMIT_BOOLEAN);
      return true;
    case TESK_TIME_UNTIL:
    case TESK_TIME_SINCE:
      if ((p & (TESK_PERMIT_NEXT | TESK_PERMIT_AT)) == 0) {
        return reject(e, "syntax error: unexpected event-clock operator in expr:\n%N\n");
      }
      both((p & (TESK_PERMIT_NEXT | TESK_PERMIT_AT)) | TESK_PERMIT_PREDICATES |
           TESK_PERMIT_BOOLEAN);
      return true;
    case NFUNCTION:
      visit(cdr(e), p & ~TESK_PERMIT_TEMPORAL, nullptr, p);
      return true;
    case SIN_FUN:
    case COS_FUN:
    case TAN_FUN:
    case LN_FUN:
    case EXP_FUN:
    case ASIN_FUN:
    case ACOS_FUN:
    case ATAN_FUN:
    case SQRT_FUN:
    case POW_FUN:
      both(p & ~TESK_PERMIT_TEMPORAL);
      return true;
    default: {
      char message[64];
      snprintf(message, sizeof message, "internal error: unexpected node %d ", kind);
      tesk_parse_report(node_get_lineno(e), message, nullptr);
      return false;
    }
  }
}

}  // namespace

// An explicit stack keeps long operator chains (deep left-leaning trees)
// off the call stack. A node met again under the same permissions (max,
// min and abs name their operands twice) was checked to its end without a
// report, since the walk goes depth first and stops at its first report.
bool isCorrectExp(node_ptr expression, TeskPermissionSet set) {
  Pending pending;
  pending.emplace_back(expression, set);
  std::set<std::pair<node_ptr, unsigned>> entered;
  while (!pending.empty()) {
    auto [e, p] = pending.back();
    pending.pop_back();
    if (e == nullptr || !entered.emplace(e, static_cast<unsigned>(p)).second) continue;
    if (!check_one(e, p, pending)) return false;
  }
  return true;
}
