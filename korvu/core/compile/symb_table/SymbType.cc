// Symbol types: records, predicates, the type algebra, conversion to and
// from type nodes, and printing.

#include "korvu/core/compile/symb_table/SymbType.h"

#include <string>

#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/SymbType_private.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/operators.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"

// Builds, compares, combines, converts and prints the types of symbols. A type is a tag plus a
// body whose shape depends on that tag: a value list under a class node for enumerations, a number
// for words, cons cells for arrays, a function record for functions. Declared types own parts of
// their body and die through the finalizer, while memory-shared ones ignore ordinary destruction
// and need their own call. The algebra relies on shared types, for which pointer equality stands
// for type equality. These three constants serve as the node type of an enumeration's body, where
// class_of reads them back.
enum { ENUM_CLASS_INT = 0, ENUM_CLASS_SYMB = 1, ENUM_CLASS_INT_SYMB = 2 };

static void symb_type_finalize(Object_ptr object, void* dummy);

static KorvuEnv_ptr env_of(const SymbType_ptr self) {
  return node_env_of(self);
}
static NodeMgr_ptr nodes_of(const SymbType_ptr self) {
  return node_env_node_mgr(env_of(self));
}

// Scans the whole list and notes which kinds of value occur: {1, 2} gives the integer class, {a,
// b} the symbolic one and {a, 1} the mixed one. A null list sets neither flag and so counts as
// symbolic.
static int enum_class(KorvuEnv_ptr env, node_ptr values) {
  bool has_int = false;
  bool has_symb = false;
  for (node_ptr l = values; l != nullptr; l = cdr(l)) {
    switch (node_get_type(car(l))) {
      case ARRAY:
      case ATOM:
      case DOT:
      case BIT:
        has_symb = true;
        break;
      case NUMBER:
        has_int = true;
        break;
      case FALSE:
      case TRUE:
      // Booleans have a type of their own and may not appear among enumeration values, so these
      // kinds stop the program.
      case TIME:
        UTIL_REACHED_INVALID_CODE();
      default:
        StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), "%N\n\n", values);
        UTIL_REACHED_INVALID_CODE();
    }
  }
  if (has_int && has_symb) return ENUM_CLASS_INT_SYMB;
  return has_int ? ENUM_CLASS_INT : ENUM_CLASS_SYMB;
}

// Meaningful only for enumerations, whose body is the wrapper node made in SymbType_create; for a
// word the same read would give NUMBER. Callers check the tag first.
static int class_of(const SymbType_ptr self) {
  return node_get_type(self->body);
}

// The body is stored as given, not copied, so its shape must already suit the tag. For a word that
// is the number node, for a word array a cell of address width and element type, for an unbounded
// array a cell with the element type in its car.
SymbType_ptr SymbType_create(KorvuEnv_ptr env, SymbTypeTag tag, node_ptr body) {
  SymbType_ptr self = ALLOC(SymbType_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  // Installs the finalizer that Object_destroy reaches from SymbType_destroy; without it the
  // record could not release its tag-specific parts.
  OBJECT(self)->finalize = symb_type_finalize;
  self->tag = tag;
  self->is_memory_shared = false;
  if (tag == SYMB_TYPE_ENUM) {
    // The class is worked out once and stored as the type of a fresh node over the value list, so
    // the enumeration predicates need not scan the values again. The node belongs to this record
    // and is freed with it; the list does not.
    self->body = NodeMgr_new_node(node_env_node_mgr(env), enum_class(env, body), body, nullptr);
  } else {
    self->body = body;
  }
  return self;
}

// The new array takes over subtype: destroying the array destroys the element type too, unless
// that is memory-shared. The caller must not free an unshared subtype separately.
SymbType_ptr SymbType_create_array(SymbType_ptr subtype, int lower, int upper) {
  KorvuEnv_ptr env = env_of(subtype);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The bounds are integers packed into the pointer fields of the cell, not NUMBER nodes. They
  // must be read with NODE_TO_INT and never followed as nodes. For 0..3 of a type t the body is
  // (t, (0, 3)).
  node_ptr bounds = NodeMgr_new_node(nodes, CONS, NODE_FROM_INT(lower), NODE_FROM_INT(upper));
  return SymbType_create(env, SYMB_TYPE_ARRAY,
                         NodeMgr_new_node(nodes, CONS, NODE_PTR(subtype), bounds));
}

SymbType_ptr SymbType_create_nfunction(KorvuEnv_ptr env, NFunction_ptr fun) {
  return SymbType_create(env, SYMB_TYPE_NFUNCTION, NODE_PTR(fun));
}

// The flag turns SymbType_destroy into a no-op for this record, so users can treat a shared type
// like an owned one. Only SymbType_destroy_memory_sharing_type ends its life.
SymbType_ptr SymbType_create_memory_sharing_type(KorvuEnv_ptr env, SymbTypeTag tag, node_ptr body) {
  SymbType_ptr self = SymbType_create(env, tag, body);
  self->is_memory_shared = true;
  return self;
}

// Here subtype must itself be shared, because the matching destroy call frees the cells and the
// record but leaves the element type alone.
SymbType_ptr SymbType_create_memory_sharing_array_type(SymbType_ptr subtype, int lower, int upper) {
  SymbType_ptr self = SymbType_create_array(subtype, lower, upper);
  self->is_memory_shared = true;
  return self;
}

void SymbType_destroy(SymbType_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Meant for the holder of the shared types, once nothing uses them: arrays and users elsewhere
// keep bare pointers to these records, with no count of references.
void SymbType_destroy_memory_sharing_type(SymbType_ptr self) {
  if (self->tag == SYMB_TYPE_ARRAY) {
    // The element type is shared too: only the cells and the record go.
    NodeMgr_ptr nodes = nodes_of(self);
    // The bounds cell goes first, since it is found through the body cell freed next.
    NodeMgr_free_node(nodes, cdr(self->body));
    NodeMgr_free_node(nodes, self->body);
    env_object_deinit(ENV_OBJECT(self));
    MMfree(self);
    return;
  }
  if (self->tag == SYMB_TYPE_WORDARRAY || self->tag == SYMB_TYPE_INTARRAY) {
    // The body is the table's shared key, the element type a shared type.
    env_object_deinit(ENV_OBJECT(self));
    MMfree(self);
    return;
  }
  // The finalizer returns at once while the flag is set, so it must be cleared before the ordinary
  // path can free anything.
  self->is_memory_shared = false;
  SymbType_destroy(self);
}

static void symb_type_finalize(Object_ptr object, void*) {
  SymbType_ptr self = SYMB_TYPE(object);
  // Lets an owner destroy its element type without asking whether it is shared: a declared array
  // of a shared boolean frees its own cells and leaves the boolean in place.
  if (self->is_memory_shared) return;
  // Fetched before the record is torn down, because the node manager is found through the
  // environment that env_object_deinit detaches.
  NodeMgr_ptr nodes = nodes_of(self);
  switch (self->tag) {
    case SYMB_TYPE_ENUM:
      NodeMgr_free_node(nodes, self->body);
      break;
    case SYMB_TYPE_ARRAY:
      // The element type is reached through the body, so it has to be destroyed before the cells
      // are freed.
      SymbType_destroy(SYMB_TYPE(car(self->body)));
      NodeMgr_free_node(nodes, cdr(self->body));
      NodeMgr_free_node(nodes, self->body);
      break;
    case SYMB_TYPE_WORDARRAY:
      // A declared word array owns its element type, as an array does.
      SymbType_destroy(SYMB_TYPE(cdr(self->body)));
      NodeMgr_free_node(nodes, self->body);
      break;
    case SYMB_TYPE_INTARRAY:
      SymbType_destroy(SYMB_TYPE(car(self->body)));
      NodeMgr_free_node(nodes, self->body);
      break;
    case SYMB_TYPE_NFUNCTION:
      NFunction_destroy(reinterpret_cast<NFunction_ptr>(self->body));
      break;
    // Simple types have nothing to release, and a word's number node is not owned by the type,
    // which is why SymbType_copy can let two words point to the same one.
    default:
      break;
  }
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

// The result is an unshared record that the caller must destroy, even when self is shared. Element
// types are copied in depth, because each array destroys its own; sharing one unshared element
// between two arrays would free it twice.
SymbType_ptr SymbType_copy(const SymbType_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  switch (self->tag) {
    case SYMB_TYPE_NFUNCTION:
      return SymbType_create_nfunction(env, NFunction_copy(SymbType_get_nfunction_type(self)));
    case SYMB_TYPE_ARRAY:
      return SymbType_create_array(SymbType_copy(SymbType_get_array_subtype(self)),
                                   SymbType_get_array_lower_bound(self),
                                   SymbType_get_array_upper_bound(self));
    case SYMB_TYPE_ENUM:
      // Passes the inner value list, not the body, so that SymbType_create makes a wrapper node of
      // its own. Reusing the old wrapper would have both types free it; the value list itself
      // stays common to both.
      return SymbType_create(env, SYMB_TYPE_ENUM, SymbType_get_enum_type_values(self));
    case SYMB_TYPE_WORDARRAY:
      return SymbType_create(env, SYMB_TYPE_WORDARRAY,
                             NodeMgr_new_node(nodes_of(self), CONS, car(self->body),
                                              NODE_PTR(SymbType_copy(SYMB_TYPE(cdr(self->body))))));
    case SYMB_TYPE_INTARRAY:
      return SymbType_create(
          env, SYMB_TYPE_INTARRAY,
          NodeMgr_new_node(nodes_of(self), CONS,
                           NODE_PTR(SymbType_copy(SYMB_TYPE(car(self->body)))), nullptr));
    default:
      return SymbType_create(env, self->tag, self->body);
  }
}

SymbTypeTag SymbType_get_tag(const SymbType_ptr self) {
  return self->tag;
}
node_ptr SymbType_get_enum_type_values(const SymbType_ptr self) {
  return car(self->body);
}
// Valid for word types only; with another tag the body is not a number node. The getters below
// rest on the same kind of precondition and do not check it.
int SymbType_get_word_width(const SymbType_ptr self) {
  return node_get_int(self->body);
}
// The line sits on the number node of the declared width, so it is lost once a type is built over
// a different node for the same number.
int SymbType_get_word_line_number(const SymbType_ptr self) {
  return node_get_lineno(self->body);
}
int SymbType_get_wordarray_awidth(const SymbType_ptr self) {
  return node_get_int(car(self->body));
}
SymbType_ptr SymbType_get_wordarray_subtype(const SymbType_ptr self) {
  return SYMB_TYPE(cdr(self->body));
}
SymbType_ptr SymbType_get_array_subtype(const SymbType_ptr self) {
  return SYMB_TYPE(car(self->body));
}
int SymbType_get_array_lower_bound(const SymbType_ptr self) {
  return NODE_TO_INT(car(cdr(self->body)));
}
int SymbType_get_array_upper_bound(const SymbType_ptr self) {
  return NODE_TO_INT(cdr(cdr(self->body)));
}
SymbType_ptr SymbType_get_intarray_subtype(const SymbType_ptr self) {
  return SYMB_TYPE(car(self->body));
}
NFunction_ptr SymbType_get_nfunction_type(const SymbType_ptr self) {
  return reinterpret_cast<NFunction_ptr>(self->body);
}
bool SymbType_is_memory_shared(const SymbType_ptr self) {
  return self->is_memory_shared;
}

bool SymbType_is_enum(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_ENUM;
}
bool SymbType_is_boolean(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_BOOLEAN;
}
bool SymbType_is_integer(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_INTEGER;
}
bool SymbType_is_real(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_REAL;
}
bool SymbType_is_continuous(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_CONTINUOUS;
}
bool SymbType_is_clock(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_CLOCK;
}
bool SymbType_is_pure_int_enum(const SymbType_ptr self) {
  return SymbType_is_enum(self) && class_of(self) == ENUM_CLASS_INT;
}
bool SymbType_is_pure_symbolic_enum(const SymbType_ptr self) {
  return SymbType_is_enum(self) && class_of(self) == ENUM_CLASS_SYMB;
}
bool SymbType_is_int_symbolic_enum(const SymbType_ptr self) {
  return SymbType_is_enum(self) && class_of(self) == ENUM_CLASS_INT_SYMB;
}
// A null list also answers true, so a caller must not take the first value without checking the
// list.
bool SymbType_is_single_value_enum(const SymbType_ptr self) {
  if (!SymbType_is_enum(self)) return false;
  node_ptr values = SymbType_get_enum_type_values(self);
  return values == nullptr || cdr(values) == nullptr;
}
// Signed words of width 1 are left out on purpose of the test: only the unsigned tag is accepted.
bool SymbType_is_word_1(const SymbType_ptr self) {
  return SymbType_is_unsigned_word(self) && SymbType_get_word_width(self) == 1;
}
bool SymbType_is_unsigned_word(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_UNSIGNED_WORD;
}
bool SymbType_is_signed_word(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_SIGNED_WORD;
}
bool SymbType_is_word(const SymbType_ptr self) {
  return SymbType_is_signed_word(self) || SymbType_is_unsigned_word(self);
}
// A range test on tag values: the set tags must stay consecutive in SymbTypeTag, with the boolean
// set first and the integer-symbolic set last. A tag inserted between them would count as a set,
// and one moved outside would not.
bool SymbType_is_set(const SymbType_ptr self) {
  return self->tag >= SYMB_TYPE_SET_BOOL && self->tag <= SYMB_TYPE_SET_INT_SYMB;
}
bool SymbType_is_function(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_NFUNCTION;
}
bool SymbType_is_error(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_ERROR;
}
bool SymbType_is_statement(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_STATEMENT;
}
// Looks at the outer tag only. An array whose elements are integers answers false, so a caller
// interested in elements has to descend into the subtype itself.
bool SymbType_is_infinite_precision(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_INTEGER || self->tag == SYMB_TYPE_REAL ||
         self->tag == SYMB_TYPE_CONTINUOUS || self->tag == SYMB_TYPE_CLOCK;
}
bool SymbType_is_array(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_ARRAY;
}
bool SymbType_is_wordarray(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_WORDARRAY;
}
bool SymbType_is_intarray(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_INTARRAY;
}
bool SymbType_is_back_comp(const SymbType_ptr self) {
  return self->tag == SYMB_TYPE_BOOLEAN || self->tag == SYMB_TYPE_ENUM ||
         self->tag == SYMB_TYPE_INTEGER;
}

// ---------------------------------------------------------------------------
// Type algebra

SymbType_ptr SymbType_convert_right_to_left(SymbType_ptr left, SymbType_ptr right) {
  // Answers with the type that right can be converted to so as to fit left, or null if there is
  // none. Identity is by pointer, so both types should be memory-shared: two separate records for
  // the same word width would fall through to null.
  if (left == right) return left;
  KorvuEnv_ptr env = env_of(left);
  // A clock behaves as its inner type. With a real inner type, left clock and right integer become
  // real and integer, and the result is real, not clock. The equality test is repeated after the
  // replacement because the two may only now coincide.
  while (SymbType_is_clock(left) || SymbType_is_clock(right)) {
    if (SymbType_is_clock(left)) left = SymbTablePkg_clock_inner_type(env);
    if (SymbType_is_clock(right)) right = SymbTablePkg_clock_inner_type(env);
    if (left == right) return left;
  }
  switch (left->tag) {
    case SYMB_TYPE_ENUM:
      // Only the mixed enumeration can absorb another type: it takes integers and symbolic
      // enumerations. An integer or purely symbolic one on the left accepts nothing but itself.
      if (class_of(left) != ENUM_CLASS_INT_SYMB) return nullptr;
      return (SymbType_is_integer(right) || SymbType_is_pure_symbolic_enum(right)) ? left : nullptr;
    case SYMB_TYPE_REAL:
      // Conversion widens and never narrows: left real with right integer gives real, while left
      // integer with right real ends in null.
      return SymbType_is_integer(right) ? left : nullptr;
    case SYMB_TYPE_CONTINUOUS:
      return (SymbType_is_integer(right) || SymbType_is_real(right)) ? left : nullptr;
    case SYMB_TYPE_ARRAY: {
      if (!SymbType_is_array(right)) return nullptr;
      const int lower = SymbType_get_array_lower_bound(left);
      const int upper = SymbType_get_array_upper_bound(left);
      if (lower != SymbType_get_array_lower_bound(right) ||
          upper != SymbType_get_array_upper_bound(right)) {
        return nullptr;
      }
      // Bounds must match exactly, and elements convert by the same rules. So 0..3 of real against
      // 0..3 of integer gives the shared type 0..3 of real, whereas 0..3 against 1..4 has already
      // failed.
      SymbType_ptr sub = SymbType_convert_right_to_left(SymbType_get_array_subtype(left),
                                                        SymbType_get_array_subtype(right));
      return sub == nullptr ? nullptr : SymbTablePkg_array_type(sub, lower, upper);
    }
    default:
      if (SymbType_is_array(right)) return nullptr;
      // The integer-symbolic set is the widest on the left side and takes any set type; the other
      // sets accept only themselves.
      if (left->tag == SYMB_TYPE_SET_INT_SYMB && SymbType_is_set(right)) return left;
      return nullptr;
  }
}

// Tries both directions, so the order of the arguments does not decide whether a type is found:
// integer with real fails the first way and gives real the second. The result is null when neither
// type can hold the other.
SymbType_ptr SymbType_get_greater(SymbType_ptr a, SymbType_ptr b) {
  SymbType_ptr result = SymbType_convert_right_to_left(a, b);
  return result != nullptr ? result : SymbType_convert_right_to_left(b, a);
}

static bool is_int_or_real(SymbType_ptr t) {
  return SymbType_is_integer(t) || SymbType_is_real(t);
}

static bool is_int_or_symb_enum(SymbType_ptr t) {
  return SymbType_is_integer(t) || SymbType_is_pure_symbolic_enum(t) ||
         SymbType_is_int_symbolic_enum(t);
}

// Unlike SymbType_get_greater, this may return a type that is neither argument: integer with a
// symbolic enumeration gives the integer-and-symbolic one. Null means that no common type exists.
// The cases run from the numeric ones to the sets, and a pair is settled by the first that
// matches.
SymbType_ptr SymbType_get_minimal_common(SymbType_ptr a, SymbType_ptr b) {
  if (a == b) return a;
  KorvuEnv_ptr env = env_of(a);
  // Equal shared types have already returned, so for shared arguments this pair is one integer and
  // one real. Two distinct unshared integer records would also come here and be widened to real.
  if (is_int_or_real(a) && is_int_or_real(b)) return SymbTablePkg_real_type(env);
  auto continuous_partner = [](SymbType_ptr t) {
    return is_int_or_real(t) || SymbType_is_continuous(t) || SymbType_is_clock(t);
  };
  // Tested before the clock case, so that a continuous type with a clock gives continuous and not
  // the type beneath the clock.
  if ((SymbType_is_continuous(a) && continuous_partner(b)) ||
      (SymbType_is_continuous(b) && continuous_partner(a))) {
    return SymbTablePkg_continuous_type(env);
  }
  auto clock_partner = [](SymbType_ptr t) { return is_int_or_real(t) || SymbType_is_clock(t); };
  if ((SymbType_is_clock(a) && clock_partner(b)) || (SymbType_is_clock(b) && clock_partner(a))) {
    // A clock over integers stays integer when its partner is an integer; with a real partner the
    // result has to be real. When clocks are over reals the integer partner is widened as well.
    if (SymbType_is_integer(SymbTablePkg_clock_inner_type(env)) &&
        (SymbType_is_integer(a) || SymbType_is_integer(b))) {
      return SymbTablePkg_integer_type(env);
    }
    return SymbTablePkg_real_type(env);
  }
  // Purely integer enumerations are not in this group, so such a type should first go through
  // SymbType_make_memory_shared, which turns it into integer.
  if (is_int_or_symb_enum(a) && is_int_or_symb_enum(b) &&
      !(SymbType_is_integer(a) && SymbType_is_integer(b))) {
    return SymbTablePkg_int_symbolic_enum_type(env);
  }
  if (SymbType_is_array(a) || SymbType_is_array(b)) {
    if (!SymbType_is_array(a) || !SymbType_is_array(b)) return nullptr;
    const int lower = SymbType_get_array_lower_bound(a);
    const int upper = SymbType_get_array_upper_bound(a);
    if (lower != SymbType_get_array_lower_bound(b) || upper != SymbType_get_array_upper_bound(b)) {
      return nullptr;
    }
    // Differing bounds have been refused, so only the elements need a common type: 0..3 of integer
    // with 0..3 of real gives 0..3 of real. Nested arrays recurse until the elements are no longer
    // arrays, and a null from below is passed up.
    SymbType_ptr sub =
        SymbType_get_minimal_common(SymbType_get_array_subtype(a), SymbType_get_array_subtype(b));
    return sub == nullptr ? nullptr : SymbTablePkg_array_type(sub, lower, upper);
  }
  if (!SymbType_is_set(a) && !SymbType_is_set(b)) return nullptr;
  if (a->tag == SYMB_TYPE_SET_REAL || b->tag == SYMB_TYPE_SET_REAL) {
    SymbType_ptr other = a->tag == SYMB_TYPE_SET_REAL ? b : a;
    // Reals go together only with integers here: the integer and real sets give the real set, but
    // the symbolic and real sets give null, as no set type covers both symbols and reals.
    if (other->tag == SYMB_TYPE_SET_INT || other->tag == SYMB_TYPE_SET_REAL) {
      return SymbTablePkg_real_set_type(env);
    }
    return nullptr;
  }
  return SymbTablePkg_integer_symbolic_set_type(env);
}

// Finds the set type whose members have this type. Types without a set form, such as words and
// arrays, give null, and a set is returned unchanged so the call can be repeated harmlessly.
SymbType_ptr SymbType_make_set_type(SymbType_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  switch (self->tag) {
    case SYMB_TYPE_BOOLEAN:
      return SymbTablePkg_boolean_set_type(env);
    case SYMB_TYPE_ENUM:
      if (class_of(self) == ENUM_CLASS_SYMB) return SymbTablePkg_symbolic_set_type(env);
      if (class_of(self) == ENUM_CLASS_INT_SYMB) return SymbTablePkg_integer_symbolic_set_type(env);
      // A purely integer enumeration has no set form in this state; its memory-shared counterpart
      // is integer, which does have one.
      return nullptr;
    case SYMB_TYPE_INTEGER:
      return SymbTablePkg_integer_set_type(env);
    case SYMB_TYPE_REAL:
      return SymbTablePkg_real_set_type(env);
    default:
      return SymbType_is_set(self) ? self : nullptr;
  }
}

// Undoes SymbType_make_set_type at the level of kinds, not of values: the symbolic enumeration {a,
// b} becomes the symbolic set, which comes back as the general symbolic enumeration. A type that
// is not a set is returned as it is.
SymbType_ptr SymbType_make_from_set_type(SymbType_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  switch (self->tag) {
    case SYMB_TYPE_SET_BOOL:
      return SymbTablePkg_boolean_type(env);
    case SYMB_TYPE_SET_INT:
      return SymbTablePkg_integer_type(env);
    case SYMB_TYPE_SET_REAL:
      return SymbTablePkg_real_type(env);
    case SYMB_TYPE_SET_SYMB:
      return SymbTablePkg_pure_symbolic_enum_type(env);
    case SYMB_TYPE_SET_INT_SYMB:
      return SymbTablePkg_int_symbolic_enum_type(env);
    default:
      return self;
  }
}

// Maps a declared type to its shared counterpart, so that the algebra can compare by pointer. The
// argument is neither changed nor destroyed, so its owner still has to free it.
SymbType_ptr SymbType_make_memory_shared(SymbType_ptr self) {
  if (self->is_memory_shared) return self;
  KorvuEnv_ptr env = env_of(self);
  switch (self->tag) {
    case SYMB_TYPE_BOOLEAN:
      return SymbTablePkg_boolean_type(env);
    case SYMB_TYPE_INTEGER:
      return SymbTablePkg_integer_type(env);
    case SYMB_TYPE_REAL:
      return SymbTablePkg_real_type(env);
    case SYMB_TYPE_CONTINUOUS:
      return SymbTablePkg_continuous_type(env);
    case SYMB_TYPE_CLOCK:
      return SymbTablePkg_clock_type(env);
    case SYMB_TYPE_ENUM:
      // The particular values are dropped and only the kind is kept: {a, b} becomes the general
      // symbolic enumeration, {a, 1} the mixed one and {1, 2} plain integer. Code that needs the
      // values must keep the declared type.
      if (class_of(self) == ENUM_CLASS_SYMB) return SymbTablePkg_pure_symbolic_enum_type(env);
      if (class_of(self) == ENUM_CLASS_INT_SYMB) return SymbTablePkg_int_symbolic_enum_type(env);
      return SymbTablePkg_integer_type(env);
    case SYMB_TYPE_SIGNED_WORD:
      return SymbTablePkg_signed_word_type(env, SymbType_get_word_width(self));
    case SYMB_TYPE_UNSIGNED_WORD:
      return SymbTablePkg_unsigned_word_type(env, SymbType_get_word_width(self));
    case SYMB_TYPE_WORDARRAY:
      return SymbTablePkg_wordarray_type(
          env, SymbType_get_wordarray_awidth(self),
          SymbType_make_memory_shared(SymbType_get_wordarray_subtype(self)));
    case SYMB_TYPE_ARRAY:
      // The element type is converted first, because a shared array must not hold an element type
      // that its declared owner will later destroy.
      return SymbTablePkg_array_type(SymbType_make_memory_shared(SymbType_get_array_subtype(self)),
                                     SymbType_get_array_lower_bound(self),
                                     SymbType_get_array_upper_bound(self));
    case SYMB_TYPE_INTARRAY:
      return SymbTablePkg_intarray_type(
          env, SymbType_make_memory_shared(SymbType_get_intarray_subtype(self)));
    case SYMB_TYPE_NFUNCTION:
      fprintf(stdout, "Uninterpreted functions should be not converted to a memory shared type");
      UTIL_REACHED_INVALID_CODE();
    // Reached by tags with no conversion, among them the set types, which are therefore expected
    // to be shared from the start.
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Compares structure, so a declared type can equal a shared one; the sharing flag is not looked
// at. For nested types the loop steps into both element types together instead of recursing.
bool SymbType_equals(SymbType_ptr a, SymbType_ptr b) {
  while (true) {
    if (a == b) return true;
    if (a->tag != b->tag) return false;
    switch (a->tag) {
      case SYMB_TYPE_BOOLEAN:
      case SYMB_TYPE_INTEGER:
      case SYMB_TYPE_REAL:
      case SYMB_TYPE_CONTINUOUS:
      case SYMB_TYPE_CLOCK:
        return true;
      case SYMB_TYPE_ENUM: {
        KorvuEnv_ptr env = env_of(a);
        node_ptr va = SymbType_get_enum_type_values(a);
        node_ptr vb = SymbType_get_enum_type_values(b);
        // Inclusion is tested both ways, so order does not matter: {a, b} equals {b, a}, while {a}
        // and {a, b} fail in one direction.
        return node_get_type(node_setin(va, vb, env)) == TRUE &&
               node_get_type(node_setin(vb, va, env)) == TRUE;
      }
      case SYMB_TYPE_NFUNCTION:
        return NFunction_equals(SymbType_get_nfunction_type(a), SymbType_get_nfunction_type(b));
      case SYMB_TYPE_SIGNED_WORD:
      case SYMB_TYPE_UNSIGNED_WORD:
        return SymbType_get_word_width(a) == SymbType_get_word_width(b);
      case SYMB_TYPE_WORDARRAY:
        if (SymbType_get_wordarray_awidth(a) != SymbType_get_wordarray_awidth(b)) return false;
        // The outer layer has matched, so the whole answer now depends on the element types and
        // the loop starts again with them.
        a = SymbType_get_wordarray_subtype(a);
        b = SymbType_get_wordarray_subtype(b);
        break;
      case SYMB_TYPE_ARRAY:
        if (SymbType_get_array_lower_bound(a) != SymbType_get_array_lower_bound(b) ||
            SymbType_get_array_upper_bound(a) != SymbType_get_array_upper_bound(b)) {
          return false;
        }
        a = SymbType_get_array_subtype(a);
        b = SymbType_get_array_subtype(b);
        break;
      case SYMB_TYPE_INTARRAY:
        a = SymbType_get_intarray_subtype(a);
        b = SymbType_get_intarray_subtype(b);
        break;
      default:
        // Set types and the other special tags have no structural comparison and are equal only by
        // pointer, which was settled above. The error call has to leave this function: a and b are
        // unchanged, so returning would repeat the same round.
        ErrorMgr_internal_error(node_env_error_mgr(env_of(a)),
                                "SymbType_equals: Unknown type combination.");
    }
  }
}

// ---------------------------------------------------------------------------
// Type nodes

node_ptr SymbType_to_node(const SymbType_ptr self, NodeMgr_ptr nodemgr) {
  // Widths and bounds held as integers need NUMBER nodes before they can appear in a type node.
  auto num = [nodemgr](int v) {
    return NodeMgr_find_node(nodemgr, NUMBER, NODE_FROM_INT(v), nullptr);
  };
  switch (self->tag) {
    case SYMB_TYPE_BOOLEAN:
      return NodeMgr_find_node(nodemgr, BOOLEAN, nullptr, nullptr);
    case SYMB_TYPE_ENUM:
      // The declared value list itself is placed in the node, not a copy of it. Reading such a
      // node back with SymbType_from_node yields only a general type, so the values do not survive
      // a round trip.
      return NodeMgr_find_node(nodemgr, SCALAR, SymbType_get_enum_type_values(self), nullptr);
    case SYMB_TYPE_INTEGER:
      return NodeMgr_find_node(nodemgr, INT, nullptr, nullptr);
    case SYMB_TYPE_REAL:
      return NodeMgr_find_node(nodemgr, REAL, nullptr, nullptr);
    case SYMB_TYPE_CONTINUOUS:
      return NodeMgr_find_node(nodemgr, CONTINUOUS, nullptr, nullptr);
    case SYMB_TYPE_CLOCK:
      return NodeMgr_find_node(nodemgr, CLOCK, nullptr, nullptr);
    // A declared width is a node of its own (it carries the line of the
    // declaration): the type's node is over the shared number.
    case SYMB_TYPE_SIGNED_WORD:
      return NodeMgr_find_node(nodemgr, SIGNED_WORD, NodeMgr_find_atom(nodemgr, self->body),
                               nullptr);
    case SYMB_TYPE_UNSIGNED_WORD:
      return NodeMgr_find_node(nodemgr, UNSIGNED_WORD, NodeMgr_find_atom(nodemgr, self->body),
                               nullptr);
    case SYMB_TYPE_WORDARRAY:
      return NodeMgr_find_node(nodemgr, WORDARRAY_TYPE, num(SymbType_get_wordarray_awidth(self)),
                               SymbType_to_node(SymbType_get_wordarray_subtype(self), nodemgr));
    case SYMB_TYPE_ARRAY:
      // The range goes in the car and the element type in the cdr, the layout that
      // SymbType_from_node takes apart. An array 0..3 of boolean becomes ARRAY_TYPE over
      // TWODOTS(0, 3) and BOOLEAN.
      return NodeMgr_find_node(
          nodemgr, ARRAY_TYPE,
          NodeMgr_find_node(nodemgr, TWODOTS, num(SymbType_get_array_lower_bound(self)),
                            num(SymbType_get_array_upper_bound(self))),
          SymbType_to_node(SymbType_get_array_subtype(self), nodemgr));
    case SYMB_TYPE_INTARRAY:
      return NodeMgr_find_node(nodemgr, INTARRAY_TYPE,
                               SymbType_to_node(SymbType_get_intarray_subtype(self), nodemgr),
                               nullptr);
    case SYMB_TYPE_NFUNCTION: {
      // Each argument is consed in front, so the list holds the last
      // argument first; readers of function type nodes know this order.
      NFunction_ptr fun = SymbType_get_nfunction_type(self);
      node_ptr args = nullptr;
      NodeList_ptr list = NFunction_get_args(fun);
      for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
           it = ListIter_get_next(it)) {
        args = Node_conslist_add(
            nodemgr, args, SymbType_to_node(SYMB_TYPE(NodeList_get_elem_at(list, it)), nodemgr));
      }
      return NodeMgr_find_node(nodemgr, NFUNCTION_TYPE, args,
                               SymbType_to_node(NFunction_get_return_type(fun), nodemgr));
    }
    case SYMB_TYPE_NONE:
    case SYMB_TYPE_ERROR:
      // These tags have no written form. Null must be checked for by the caller, since
      // SymbType_from_node treats a null node as an internal error.
      return nullptr;
    default:
      fprintf(stdout, "Not implemented yet");
      UTIL_REACHED_INVALID_CODE();
  }
}

static bool is_real_constant_kind(int kind) {
  return kind == NUMBER_FRAC || kind == NUMBER_REAL || kind == NUMBER_EXP;
}

// Accepts plain numbers and word constants only; a bound that is still an expression must be
// evaluated before its type node is converted.
static int array_bound(node_ptr n) {
  switch (node_get_type(n)) {
    case NUMBER:
      return node_get_int(n);
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
      // The word's value is narrowed to int, so it has to fit in one: a constant of 200 gives 200,
      // but values above 2147483647 do not keep their size.
      return static_cast<int>(
          WordNumber_get_unsigned_value(reinterpret_cast<WordNumber_ptr>(car(n))));
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Returns memory-shared types, so the caller must not expect to own the result. Values and ranges
// are reduced to their general type on the way; element types are converted by recursion before
// the array around them.
SymbType_ptr SymbType_from_node(KorvuEnv_ptr env, node_ptr type) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  if (type == nullptr) {
    ErrorMgr_internal_error(errors, "SymbType_from_node: Unexpected empty type\n");
  }
  switch (node_get_type(type)) {
    case BOOLEAN:
      return SymbTablePkg_boolean_type(env);
    case CLOCK:
      return SymbTablePkg_clock_type(env);
    case INT:
    // A range such as 1..5 is plain integer at this level; its limits are not recorded in the
    // type.
    case TWODOTS:
      return SymbTablePkg_integer_type(env);
    case REAL:
      return SymbTablePkg_real_type(env);
    case CONTINUOUS:
      return SymbTablePkg_continuous_type(env);
    case SCALAR: {
      // Both flags start true and can only be cleared: {1, 2} leaves both set, {1, 0.5} clears the
      // integer flag, and {a, b} clears both. An empty list clears neither and so gives integer.
      bool all_int = true;
      bool all_num = true;
      for (node_ptr l = car(type); l != nullptr; l = cdr(l)) {
        const int kind = node_get_type(car(l));
        if (kind != NUMBER) all_int = false;
        if (kind != NUMBER && !is_real_constant_kind(kind)) all_num = false;
      }
      // Integers must be tested first, because a list of integers also satisfies the wider numeric
      // test.
      if (all_int) return SymbTablePkg_integer_type(env);
      if (all_num) return SymbTablePkg_real_type(env);
      return SymbTablePkg_pure_symbolic_enum_type(env);
    }
    case UNSIGNED_WORD:
    case SIGNED_WORD: {
      node_ptr width = car(type);
      // The width is read as an integer just below, so anything but a NUMBER node must be stopped
      // here, including a width still written as an expression.
      if (width == nullptr || node_get_type(width) != NUMBER) {
        ErrorMgr_error_not_constant_width_of_word_type(errors, type);
      }
      return node_get_type(type) == UNSIGNED_WORD
                 ? SymbTablePkg_unsigned_word_type(env, node_get_int(width))
                 : SymbTablePkg_signed_word_type(env, node_get_int(width));
    }
    case ARRAY_TYPE: {
      node_ptr range = car(type);
      return SymbTablePkg_array_type(SymbType_from_node(env, cdr(type)), array_bound(car(range)),
                                     array_bound(cdr(range)));
    }
    case WORDARRAY_TYPE: {
      SymbType_ptr sub = SymbType_from_node(env, cdr(type));
      node_ptr width = car(type);
      if (width == nullptr || node_get_type(width) != NUMBER) {
        ErrorMgr_error_not_constant_width_of_word_type(errors, type);
      }
      const int awidth = node_get_int(width);
      OptsHandler_ptr opts = node_env_options(env);
      // A word array stays one only if expansion is off and its elements are not an enumeration.
      // Otherwise it is rewritten below as an ordinary array indexed from 0.
      if (!opt_expand_wordarrays(opts) && !SymbType_is_enum(sub)) {
        return SymbTablePkg_wordarray_type(env, awidth, sub);
      }
      WordNumberMgr_ptr words = utils_env_word_number_mgr(env);
      // The largest index is the largest unsigned value of the address width: width 4 gives 15,
      // and so an array 0..15. The two casts keep the low 32 bits and read them as signed, which
      // makes widths too large show up as a negative number.
      const int upper = static_cast<int>(static_cast<uint32_t>(
          WordNumber_get_unsigned_value(WordNumberMgr_max_unsigned_value(words, awidth))));
      // Width 31 gives 2147483647 and passes. Width 32 gives 32 one bits, read as -1, and is
      // refused; wider addresses keep the same low bits and are refused too.
      if (upper <= 0) {
        ErrorMgr_rpterr(errors,
                        "Size of wordarray too large: %d bits\nMaximum allowed value for "
                        "expansion is %d bits (0-2^31)",
                        awidth, 31);
      }
      return SymbTablePkg_array_type(sub, 0, upper);
    }
    case INTARRAY_TYPE: {
      SymbType_ptr sub = SymbType_from_node(env, car(type));
      // Tested on the converted element type, and before the array type is requested, so no shared
      // array is made for an element that is refused.
      if (SymbType_is_enum(sub)) {
        StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                               "Enum/Range as element type for unbounded arrays not supported '%N",
                               type);
        StreamMgr_print_error(node_env_streams(env), "'\n");
        ErrorMgr_error_not_supported_feature(errors, "");
      }
      return SymbTablePkg_intarray_type(env, sub);
    }
    // The shared types hold no function types, as SymbType_make_memory_shared also refuses them; a
    // function type has to be built from its NFunction with SymbType_create_nfunction.
    case NFUNCTION_TYPE:
      ErrorMgr_internal_error(errors,
                              "SymbType_from_node: Uninterpreted functions should be not "
                              "converted to a memory shared type\n");
    default:
      ErrorMgr_internal_error(errors, "SymbType_from_node: Unknown tag type: %d\n",
                              node_get_type(type));
  }
}

// ---------------------------------------------------------------------------
// Printing

static void symb_type_print_aux(const SymbType_ptr self, MasterPrinter_ptr printer,
                                std::string& out) {
  // Indexed by class_of, so the order of the names must follow the three class constants at the
  // top.
  static const char* const enum_class_names[] = {"integer-enum", "symbolic-enum",
                                                 "integer-and-symbolic-enum"};
  switch (self->tag) {
    case SYMB_TYPE_NONE:
      out += "no-type";
      return;
    case SYMB_TYPE_STATEMENT:
      out += "statement";
      return;
    case SYMB_TYPE_BOOLEAN:
      out += "boolean";
      return;
    case SYMB_TYPE_ENUM: {
      // A shared enumeration stands for a whole kind, so its kind is printed; a declared one
      // prints its values, as in {a, b}.
      if (self->is_memory_shared) {
        out += enum_class_names[class_of(self)];
        return;
      }
      out += "{";
      for (node_ptr l = SymbType_get_enum_type_values(self); l != nullptr; l = cdr(l)) {
        char* text = sprint_node(printer, car(l));
        out += text;
        // sprint_node returns a new buffer for each value, which is released as soon as its text
        // has been appended.
        MMfree(text);
        if (cdr(l) != nullptr) out += ", ";
      }
      out += "}";
      return;
    }
    case SYMB_TYPE_INTEGER:
      out += "integer";
      return;
    case SYMB_TYPE_REAL:
      out += "real";
      return;
    case SYMB_TYPE_CONTINUOUS:
      out += "continuous";
      return;
    case SYMB_TYPE_CLOCK:
      out += "clock";
      return;
    case SYMB_TYPE_NFUNCTION: {
      NFunction_ptr fun = SymbType_get_nfunction_type(self);
      NodeList_ptr args = NFunction_get_args(fun);
      bool first = true;
      for (ListIter_ptr it = NodeList_get_first_iter(args); !ListIter_is_end(it);
           it = ListIter_get_next(it)) {
        // The separator goes before each argument but the first, giving text such as boolean *
        // integer -> real. With no arguments the text starts at the arrow.
        if (!first) out += " * ";
        first = false;
        symb_type_print_aux(SYMB_TYPE(NodeList_get_elem_at(args, it)), printer, out);
      }
      out += " -> ";
      symb_type_print_aux(NFunction_get_return_type(fun), printer, out);
      return;
    }
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD:
      out += self->tag == SYMB_TYPE_SIGNED_WORD ? "signed word[" : "unsigned word[";
      out += std::to_string(SymbType_get_word_width(self));
      out += "]";
      return;
    case SYMB_TYPE_WORDARRAY:
      // Nested types append to the same string, outermost first: address width 4 over 8-bit
      // unsigned elements prints array word[4] of unsigned word[8].
      out += "array word[" + std::to_string(SymbType_get_wordarray_awidth(self)) + "] of ";
      symb_type_print_aux(SymbType_get_wordarray_subtype(self), printer, out);
      return;
    case SYMB_TYPE_ARRAY:
      out += "array " + std::to_string(SymbType_get_array_lower_bound(self)) + ".." +
             std::to_string(SymbType_get_array_upper_bound(self)) + " of ";
      symb_type_print_aux(SymbType_get_array_subtype(self), printer, out);
      return;
    case SYMB_TYPE_INTARRAY:
      out += "array integer of ";
      symb_type_print_aux(SymbType_get_intarray_subtype(self), printer, out);
      return;
    case SYMB_TYPE_SET_BOOL:
      out += "boolean-set";
      return;
    case SYMB_TYPE_SET_INT:
      out += "integer-set";
      return;
    case SYMB_TYPE_SET_REAL:
      out += "real-set";
      return;
    case SYMB_TYPE_SET_SYMB:
      out += "symbolic-set";
      return;
    case SYMB_TYPE_SET_INT_SYMB:
      out += "integer-symbolic-set";
      return;
    case SYMB_TYPE_ERROR:
      out += "error-type";
      return;
  }
  // The cases above return, so this is reached only by a tag the switch does not list; a new tag
  // needs a case here too.
  UTIL_REACHED_INVALID_CODE();
}

void SymbType_print(const SymbType_ptr self, MasterPrinter_ptr printer, FILE* file) {
  // The text is completed before anything is written, so a nested type never needs the file
  // handle.
  std::string text;
  symb_type_print_aux(self, printer, text);
  fputs(text.c_str(), file);
}

char* SymbType_sprint(const SymbType_ptr self, MasterPrinter_ptr printer) {
  std::string text;
  symb_type_print_aux(self, printer, text);
  // The local string dies on return, so a separate copy is handed out, and the caller has to free
  // it.
  return util_strsav(text.c_str());
}

// ---------------------------------------------------------------------------

int SymbType_calculate_type_size(const SymbType_ptr self) {
  // Counts the bits needed to encode a value of the type. Words and booleans have a fixed answer;
  // enumerations are computed from the number of values.
  if (SymbType_is_word(self)) return SymbType_get_word_width(self);
  if (SymbType_is_boolean(self)) return 1;
  // Types without a finite bit encoding here, such as integers, reals and arrays, stop the
  // program, so callers must sort them out beforehand.
  if (!SymbType_is_enum(self)) UTIL_REACHED_INVALID_CODE();
  const int n = llength(SymbType_get_enum_type_values(self));
  // A single value would need no bits by the loop below, yet the answer is kept at one; an empty
  // list is treated alike.
  if (n <= 1) return 1;
  int bits = 0;
  // Counts the binary digits of the highest index, which runs from 0 to n - 1. Five values give 4,
  // binary 100, hence 3 bits; four values give 3, binary 11, hence 2. Using n itself would cost an
  // extra bit at each power of two.
  for (unsigned v = static_cast<unsigned>(n - 1); v != 0; v >>= 1) ++bits;
  return bits;
}

// The list has two to the power of the width elements, so this suits narrow words only: width 8
// gives 256 constants, while width 32 would give over four billion.
node_ptr SymbType_generate_all_word_values(const SymbType_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  WordNumberMgr_ptr words = utils_env_word_number_mgr(env);
  const int width = SymbType_get_word_width(self);
  node_ptr result = nullptr;
  const uint64_t max =
      WordNumber_get_unsigned_value(WordNumberMgr_max_unsigned_value(words, width));
  // Counts down because each constant is put in front of the list, which leaves it in ascending
  // order: width 2 visits 3, 2, 1, 0 and returns 0, 1, 2, 3.
  for (uint64_t v = max;; --v) {
    WordNumber_ptr w = WordNumberMgr_integer_to_word_number(words, v, width);
    result = NodeMgr_cons(
        nodes, NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD, NODE_PTR(w), nullptr), result);
    // The exit test sits after the value has been used, so that 0 is included. A condition v >= 0
    // in the loop header would hold for every unsigned value, and decrementing 0 would wrap to the
    // largest one.
    if (v == 0) break;
  }
  return result;
}
