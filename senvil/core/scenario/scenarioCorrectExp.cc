/*
 * Walks a parsed expression and tells whether it keeps to the operators listed here and has 'next'
 * only where the caller's kind allows it. Kinds are sorted into leaves, two-child and one-child
 * operators, which decides the children the walk goes down to.
 */
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/parser/formulaLeaves.h"
#include "senvil/core/scenario/parser/scenarioInt.h"

namespace {

bool is_leaf(int kind) {
  return parser_is_formula_leaf(kind) || kind == UWCONST || kind == SWCONST;
}

bool is_binary(int kind) {
  switch (kind) {
    case CASE:
    case COLON:
    case IFTHENELSE:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case UNION:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
    case MOD:
    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE:
    case CONCATENATION:
    case EXTEND:
    case WAREAD:
    case WAWRITE:
    case WRESIZE:
      return true;
    default:
      return false;
  }
}

bool is_unary(int kind) {
  switch (kind) {
    case NOT:
    case UMINUS:
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case WSIZEOF:
    case CAST_TOINT:
    case FLOOR:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The grammar builds the sets and memberships it reads, so they are
// accepted beside the operators of every other reader.
bool isCorrectExp(node_ptr e, int kind) {
  // An absent child is accepted, so the recursion needs no null tests of its own.
  if (e == nullptr) return true;
  const int type = node_get_type(e);
  if (is_leaf(type)) return true;
  if (is_binary(type)) return isCorrectExp(car(e), kind) && isCorrectExp(cdr(e), kind);
  if (is_unary(type)) return isCorrectExp(car(e), kind);
  if (type == NEXT) {
    // Below a next the kind drops to 0: with kind 1, next(x) passes, while next(next(x)) is
    // reported at the inner next.
    if (kind == 1) return isCorrectExp(car(e), 0);
    senvil_scenario_yyerror_lined("unexpected 'next' operator", node_get_lineno(e));
    return false;
  }
  // A kind in none of the groups is refused without a message from here.
  return false;
}
