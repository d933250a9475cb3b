/*
 * Builds, compares and converts the type nodes of the specification language. Types are nodes
 * shared through the node manager, so equal types can be compared by address and unchanged ones
 * are returned as they are. Hreltl_canonize_type reduces declared types to a few representative
 * ones, using Hreltl_categorize_scalar_body for enumerations, and Hreltl_get_greater_type picks
 * the wider of two types. The remaining functions walk recursively through array and function
 * types down to their simple parts.
 */
#include "senvil/core/hreltl/HreltlTypes.h"

#include <utility>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"

namespace {

// Asking twice for the same kind gives the same node, which is what makes comparing types by
// address work.
node_ptr leaf(NodeMgr_ptr nmgr, int kind) {
  return NodeMgr_find_node(nmgr, kind, nullptr, nullptr);
}

// Null gives 0 instead of being dereferenced, so callers can switch on the result directly.
int kind_of(node_ptr n) {
  return n == nullptr ? 0 : node_get_type(n);
}

// Boolean, enumeration, range, word, integer and real types.
bool is_plain_type(int kind) {
  switch (kind) {
    case BOOLEAN:
    case SCALAR:
    case TWODOTS:
    case UNSIGNED_WORD:
    case SIGNED_WORD:
    case INT:
    case REAL:
      return true;
    default:
      return false;
  }
}

}  // namespace

node_ptr Hreltl_find_event_type(NodeMgr_ptr nmgr) {
  return leaf(nmgr, HRELTL_EVENT);
}

node_ptr Hreltl_find_continuous_type(NodeMgr_ptr nmgr) {
  return leaf(nmgr, CONTINUOUS);
}

node_ptr Hreltl_find_int_symbolic_enum_type(NodeMgr_ptr nmgr) {
  return leaf(nmgr, HRELTL_INT_SYMBOLIC_ENUM_TYPE);
}

node_ptr Hreltl_find_pure_symbol_enum_type(NodeMgr_ptr nmgr) {
  return leaf(nmgr, HRELTL_PURE_SYMBOL_ENUM_TYPE);
}

// The order of the arguments does not matter: INT and REAL give REAL either way, and REAL with
// CONTINUOUS gives CONTINUOUS. Null means that neither type covers the other, as for BOOLEAN and
// REAL.
node_ptr Hreltl_get_greater_type(node_ptr t1, node_ptr t2) {
  if (t1 == t2) return t1;
  auto is_big = [](node_ptr t) {
    const int k = kind_of(t);
    return k == REAL || k == CONTINUOUS || k == HRELTL_INT_SYMBOLIC_ENUM_TYPE;
  };
  // Puts a wide type first if there is one, which halves the cases below. REAL and CONTINUOUS are
  // both wide and are not swapped, so that pair is tested in both orders.
  if (!is_big(t1)) std::swap(t1, t2);
  const int k1 = kind_of(t1);
  const int k2 = kind_of(t2);
  if (k1 == HRELTL_INT_SYMBOLIC_ENUM_TYPE && (k2 == INT || k2 == HRELTL_PURE_SYMBOL_ENUM_TYPE)) {
    return t1;
  }
  if (k1 == CONTINUOUS && (k2 == INT || k2 == REAL)) return t1;
  if (k1 == REAL && k2 == CONTINUOUS) return t2;
  if (k1 == REAL && k2 == INT) return t1;
  return nullptr;
}

// Looks at the values of an enumeration: {1, 2} gives INT, {a, b} the pure symbol type, and {a, 1}
// the mixed type. The walk ends at the first value that makes the mix. The list must not be empty,
// and the Boolean constants are not accepted as values.
node_ptr Hreltl_categorize_scalar_body(KorvuEnv_ptr env, node_ptr type) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  bool symbols = false;
  bool integers = false;
  for (node_ptr l = car(type); l != nullptr; l = cdr(l)) {
    node_ptr value = car(l);
    switch (kind_of(value)) {
      case ATOM:
      case ARRAY:
      case DOT:
      case BIT:
        if (integers) return Hreltl_find_int_symbolic_enum_type(nmgr);
        symbols = true;
        break;
      case NUMBER:
        if (symbols) return Hreltl_find_int_symbolic_enum_type(nmgr);
        integers = true;
        break;
      case TRUE:
      case FALSE:
        UTIL_REACHED_INVALID_CODE();
      default:
        StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), "%N\n\n",
                               car(type));
        UTIL_REACHED_INVALID_CODE();
    }
  }
  if (integers) return leaf(nmgr, INT);
  if (symbols) return Hreltl_find_pure_symbol_enum_type(nmgr);
  UTIL_REACHED_INVALID_CODE();
}

// Maps 1..5 to INT and an event to BOOLEAN; kinds without a case stand for themselves. The result
// is normalised so that canonical types can be compared by address.
node_ptr Hreltl_canonize_type(KorvuEnv_ptr env, node_ptr type) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr result = type;
  switch (kind_of(type)) {
    case SCALAR:
      result = Hreltl_categorize_scalar_body(env, type);
      break;
    case TWODOTS:
      result = leaf(nmgr, INT);
      break;
    case HRELTL_EVENT:
      result = leaf(nmgr, BOOLEAN);
      break;
    case HRELTL_CONSTANT:
      result = Hreltl_find_pure_symbol_enum_type(nmgr);
      break;
    default:
      break;
  }
  auto* normalizer = node_env_normalizer(env);
  return MasterNormalizer_normalize_node(normalizer, result);
}

bool HreltlNodeSymbType_contains_continuous(NodeMgr_ptr nmgr, node_ptr type) {
  if (is_plain_type(kind_of(type))) return false;
  switch (kind_of(type)) {
    case CONTINUOUS:
      return true;
    case ARRAY_TYPE:
    case NFUNCTION_TYPE:
    case INTARRAY_TYPE:
      // Either side may be null and then counts as not continuous. The test comes first because a
      // null type would end in the default branch.
      return (car(type) != nullptr && HreltlNodeSymbType_contains_continuous(nmgr, car(type))) ||
             (cdr(type) != nullptr && HreltlNodeSymbType_contains_continuous(nmgr, cdr(type)));
    case WORDARRAY_TYPE:
      // Only the element type on the right is examined; the left side is not a type to descend
      // into.
      return HreltlNodeSymbType_contains_continuous(nmgr, cdr(type));
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Replaces CONTINUOUS by REAL at any depth, so an array of continuous elements becomes the same
// array of reals.
node_ptr HreltlNodeSymbType_continuous2real(NodeMgr_ptr nmgr, node_ptr type) {
  if (is_plain_type(kind_of(type))) return type;
  switch (kind_of(type)) {
    case CONTINUOUS:
      return leaf(nmgr, REAL);
    case HRELTL_EVENT:
      return type;
    case ARRAY_TYPE:
    case NFUNCTION_TYPE:
    case INTARRAY_TYPE: {
      node_ptr l =
          car(type) != nullptr ? HreltlNodeSymbType_continuous2real(nmgr, car(type)) : nullptr;
      node_ptr r =
          cdr(type) != nullptr ? HreltlNodeSymbType_continuous2real(nmgr, cdr(type)) : nullptr;
      // A new node is made only if a part has changed, so a type without continuous parts comes
      // back as the same node.
      if (l == car(type) && r == cdr(type)) return type;
      return NodeMgr_find_node(nmgr, node_get_type(type), l, r);
    }
    case WORDARRAY_TYPE: {
      node_ptr r = HreltlNodeSymbType_continuous2real(nmgr, cdr(type));
      return r == cdr(type) ? type : NodeMgr_find_node(nmgr, WORDARRAY_TYPE, car(type), r);
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// An array or function is judged by its right side alone: a function from reals to Booleans counts
// as Boolean. Nested arrays are followed down to the innermost element type.
bool HreltlNodeSymbType_is_boolean(NodeMgr_ptr nmgr, node_ptr type) {
  if (kind_of(type) == BOOLEAN) return true;
  if (is_plain_type(kind_of(type))) return false;
  switch (kind_of(type)) {
    case CONTINUOUS:
      return false;
    case ARRAY_TYPE:
    case NFUNCTION_TYPE:
    case WORDARRAY_TYPE:
    case INTARRAY_TYPE:
      return HreltlNodeSymbType_is_boolean(nmgr, cdr(type));
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}
