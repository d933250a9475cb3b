// The operator classes of the zemo expression contexts.

#include <utility>
#include <vector>

#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/parser/parserInt.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/parser/zemoInt.h"

namespace {

// The classes taken away below next and der. From the full set, 127, this removes 64 + 8 + 16 and
// leaves 39, so next(next(x)), next(der(x)) and der(next(x)) are refused.
constexpr unsigned kNestedOut = ZEMO_TEMPORAL | ZEMO_DER | ZEMO_NEXT;

struct KindClass {
  unsigned cls;         // 0: the kind needs no class
  const char* message;  // what a missing class reports
};

// Nodes without operand expressions: the walk checks their class but does not go into their
// fields.
bool is_leaf_constant(int kind) {
  switch (kind) {
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case FAILURE:
    case FALSE:
    case TRUE:
    case PI_CONST:
      return true;
    default:
      return false;
  }
}

// Kinds named in the switch come first, so their own message wins over that of the general kind
// tests after it. TRUE and FALSE count as predicates, which makes a purely arithmetic context
// refuse them.
KindClass class_of(int kind) {
  static const char* const kOperator = "unexpected operator ";
  switch (kind) {
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case UWCONST:
    case SWCONST:
    case BIT_SELECTION:
    case CONCATENATION:
    case EXTEND:
    case WAREAD:
    case WAWRITE:
    case WRESIZE:
    case UMINUS:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case WSIZEOF:
    case FLOOR:
      return {ZEMO_ARITHMETIC, kOperator};
    case FAILURE:
    case FALSE:
    case TRUE:
    case PI_CONST:
    case CAST_BOOL:
      return {ZEMO_PREDICATE, kOperator};
    case NFUNCTION:
      return {ZEMO_PREDICATE, "unexpected uninterpreted function operator"};
    case NOT:
      return {ZEMO_BOOLEAN, "unexpected 'NOT' operator "};
    case DER:
      return {ZEMO_DER, "unexpected 'der' operator "};
    case NEXT:
      return {ZEMO_NEXT, "unexpected 'next' operator "};
    case HRELTL_TIME_UNTIL:
    case HRELTL_TIME_SINCE:
      return {ZEMO_TIMED, "unexpected HRELTL operators "};
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
    case U:
    case S:
      return {ZEMO_TEMPORAL, "unexpected LTL operators "};
    default:
      break;
  }
  if (node_kind_is_arithmetic(kind) || node_kind_is_word_shift(kind)) {
    return {ZEMO_ARITHMETIC, kOperator};
  }
  if (node_kind_is_relational(kind)) {
    return {ZEMO_PREDICATE, "unexpected predicate operator (=, !=, <, >, <=, >=)"};
  }
  if (node_kind_is_binary_boolean(kind)) return {ZEMO_BOOLEAN, "unexpected Boolean operator "};
  return {0, nullptr};
}

// The classes the operands of a kind are checked with; false for a kind no
// context admits.
bool operand_classes(int kind, unsigned classes, unsigned* out) {
  switch (kind) {
    // These pass the set on unchanged, so temporal operators can nest, as in G F p.
    case NOT:
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
    case U:
    case S:
      *out = classes;
      return true;
    case NEXT:
    case DER:
      *out = classes & ~kNestedOut;
      return true;
    // Gives the temporal class back even where an outer operator removed it. Below a comparison
    // the full set 127 shrinks to 63; inside time_until it is 127 again, so a formula such as F p
    // is accepted there.
    case HRELTL_TIME_UNTIL:
    case HRELTL_TIME_SINCE:
      *out = classes | ZEMO_TEMPORAL;
      return true;
    // Some of these kinds get no class from class_of, so without an entry here the test at the end
    // would not admit them.
    case IFTHENELSE:
    case CASE:
    case COLON:
    case UNION:
    case SETIN:
    case CAST_TOINT:
    case SIN_FUN:
    case COS_FUN:
    case TAN_FUN:
    case LN_FUN:
    case EXP_FUN:
    case POW_FUN:
    case NFUNCTION:
      *out = classes & ~ZEMO_TEMPORAL;
      return true;
    default:
      break;
  }
  // Must precede the general test below, which would remove the temporal class and so refuse G p &
  // F q.
  if (node_kind_is_binary_boolean(kind)) {
    *out = classes;
    return true;
  }
  if (class_of(kind).cls != 0) {
    *out = classes & ~ZEMO_TEMPORAL;
    return true;
  }
  // The walk then fails without a message, unlike for a missing class.
  return false;
}

}  // namespace

// An explicit stack: long operator chains need no deep recursion.
bool isCorrectExp(node_ptr expression, ZemoClassSet classes) {
  // Each entry carries its own set, since the operands of one operator may allow less, or more,
  // than those of another.
  std::vector<std::pair<node_ptr, unsigned>> pending{{expression, classes}};
  while (!pending.empty()) {
    auto [e, set] = pending.back();
    pending.pop_back();
    // Covers the absent operand of a unary operator.
    if (e == nullptr) continue;
    const int kind = node_get_type(e);
    // Accepted whole, without a look at their operands: an index inside an array reference is not
    // checked.
    if (kind == ATOM || kind == DOT || kind == ARRAY || kind == SELF || kind == TWODOTS) continue;
    const KindClass needed = class_of(kind);
    if (needed.cls != 0 && (set & needed.cls) == 0) {
      // The report names the operator's own line, not the lookahead's.
      if (node_get_lineno(e) > 0) senvil_yylineno = node_get_lineno(e);
      senvil_yyerror_lined(needed.message);
      return false;
    }
    unsigned inner = 0;
    if (!operand_classes(kind, set, &inner)) return false;
    // Comes after the class check, so a constant in the wrong context is still reported.
    if (is_leaf_constant(kind)) continue;
    // The arguments form a list linked through cdr. They are pushed one by one, because a list
    // cell is no operator and must not be judged as one; the function's name in car is skipped.
    if (kind == NFUNCTION) {
      for (node_ptr l = cdr(e); l != nullptr; l = cdr(l)) pending.emplace_back(car(l), inner);
      continue;
    }
    // The right operand goes in first, so the left one is taken out first and the first wrong
    // operator from the left is the one reported.
    pending.emplace_back(cdr(e), inner);
    pending.emplace_back(car(e), inner);
  }
  return true;
}
