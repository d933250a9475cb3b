#include "senvil/core/hreltl/Hreltl.h"

#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/parser/formulaLeaves.h"

namespace {

// HRELTL kinds the test reads, and the derivative of the hybrid layer's
// own model language.
enum {
  HRELTL_DER_KIND = 7004,
  HRELTL_TIME_UNTIL_KIND = 7012,
  HRELTL_TIME_SINCE_KIND = 7013,
  ZEMO_DER_KIND = 8008,
};

// What a node requires of the mask and the mask its children get; false
// when the kind is unknown.
struct Rule {
  int needs;  // one of these bits must be set; 0 for none
  int keep;   // the children's mask: (mask & keep) | add
  int add;
  bool leaf;  // accepted without looking inside
};

bool rule_of(int kind, Rule* rule) {
  constexpr int all = ~0;
  if (parser_is_formula_leaf(kind)) {
    *rule = {0, all, 0, true};
    return true;
  }
  if (node_kinds_term_operator.has(kind)) {
    *rule = {0, 7, 0, false};
    return true;
  }
  switch (kind) {
    case CASE:
    case COLON:
      *rule = {0, all, 0, false};
      return true;
    case IFTHENELSE:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case NOT:
      *rule = {HRELTL_ALLOW_BOOLEAN, ~HRELTL_IN_TERM, 0, false};
      return true;
    case S:
    case U:
    case X:
    case G:
    case F:
    case Y:
    case H:
    case O:
      *rule = {HRELTL_ALLOW_TEMPORAL, ~HRELTL_IN_TERM, 0, false};
      return true;
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
      *rule = {HRELTL_ALLOW_PREDICATE, HRELTL_ALLOW_NEXT | HRELTL_ALLOW_DER, HRELTL_IN_TERM, false};
      return true;
    case NEXT:
      *rule = {HRELTL_ALLOW_NEXT, 208, 12, false};
      return true;
    case HRELTL_DER_KIND:
    case ZEMO_DER_KIND:
      *rule = {HRELTL_ALLOW_DER, 208, 12, false};
      return true;
    case HRELTL_TIME_UNTIL_KIND:
    case HRELTL_TIME_SINCE_KIND:
      *rule = {HRELTL_ALLOW_NEXT | HRELTL_IN_TERM, 197, 24, false};
      return true;
    default:
      return false;
  }
}

}  // namespace

// Left children are tested recursively; the walk goes on down the right
// child (the only child of a unary node) with the same mask.
bool Hreltl_isCorrectExp(node_ptr expr, int permissions) {
  while (expr != nullptr) {
    Rule rule;
    if (!rule_of(node_get_type(expr), &rule)) return false;
    if (rule.leaf) return true;
    if (rule.needs != 0 && (permissions & rule.needs) == 0) return false;
    const int mask = (permissions & rule.keep) | rule.add;
    node_ptr left = car(expr);
    node_ptr right = cdr(expr);
    if (right == nullptr) {
      expr = left;
    } else {
      if (!Hreltl_isCorrectExp(left, mask)) return false;
      expr = right;
    }
    permissions = mask;
  }
  return true;
}
