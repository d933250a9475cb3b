// Typing rules of the core operators.

#include "korvu/core/compile/type_checking/checkers/CheckerCore.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/range_check.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"

namespace {

// One check of one expression: its key, context and the services used.
struct Ctx {
  CheckerBase_ptr self;
  TypeChecker_ptr tc;
  KorvuEnv_ptr env;
  node_ptr expr;
  node_ptr context;
  // The memo key, which is also the node handed to the violation handler. The handler splits the
  // context off it again, so a report needs no separate context argument.
  node_ptr key;
  // Means that the expression has no usable type. The checks test their operands for it first and
  // pass it up, so that one bad operand does not raise a further violation at each enclosing
  // operator.
  SymbType_ptr error;
};

// Types an operand in the same context as the whole expression. The body of a define has a context
// of its own, which is why check_identifier does not use this helper for it.
SymbType_ptr type_of(const Ctx& c, node_ptr e) {
  return checker_base_type_of(c.self, e, c.context);
}

// A violation on the key: the error type when the handler reports an error,
// else the fallback.
SymbType_ptr violation(const Ctx& c, int code, SymbType_ptr fallback) {
  // For a warning or a silent acceptance the handler returns false and the fallback lets checking
  // go on. A caller that passes c.error as the fallback gets the error type whatever the policy
  // decides, because no sensible type exists there.
  return checker_base_manage_violation(c.self, code, c.key) ? c.error : fallback;
}

// Picks the code for ill-typed operands: the backward compatible one applies only if all the
// operands given have such types, and a single other operand makes the rule mandatory. Unary
// operators pass null for b, which then does not count.
int back_comp_code(SymbType_ptr a, SymbType_ptr b) {
  return (SymbType_is_back_comp(a) && (b == nullptr || SymbType_is_back_comp(b)))
             ? TC_VIOLATION_TYPE_BACK_COMP
             : TC_VIOLATION_TYPE_MANDATORY;
}

bool is_array_kind(SymbType_ptr t) {
  return SymbType_is_array(t) || SymbType_is_wordarray(t) || SymbType_is_intarray(t);
}

// The types that equality, WRITE and array elements accept once two types have been merged into
// one. Neither sets nor bracket-indexed arrays are tested for, so callers must deal with arrays
// before they come here.
bool is_value_type(SymbType_ptr t) {
  return SymbType_is_enum(t) || SymbType_is_word(t) || SymbType_is_wordarray(t) ||
         SymbType_is_infinite_precision(t) || SymbType_is_boolean(t);
}

// A null range means that the operator has no bound and is accepted. Otherwise the range must be a
// pair of literal numbers; the kinds are tested first because Utils_check_subrange_not_negative is
// meant for numeric ends only.
bool range_ok(node_ptr range) {
  if (range == nullptr) return true;
  if (node_get_type(car(range)) != NUMBER || node_get_type(cdr(range)) != NUMBER) return false;
  return Utils_check_subrange_not_negative(range);
}

// Whether a written value of type v fits an element type e (WRITE).
bool compatible(SymbType_ptr e, SymbType_ptr v) {
  // Peels matching array layers off both types until something else is left. For an element type
  // array 0..3 of word 8 and a value of the same type, the bounds agree, both sides become word 8,
  // and the comparison after the loop decides.
  while (true) {
    if (SymbType_is_array(e) && SymbType_is_array(v)) {
      // The bounds must be identical, not just equal in length: 0..3 and 1..4 both hold four
      // elements but do not match.
      if (SymbType_get_array_lower_bound(e) != SymbType_get_array_lower_bound(v) ||
          SymbType_get_array_upper_bound(e) != SymbType_get_array_upper_bound(v)) {
        return false;
      }
      e = SymbType_get_array_subtype(e);
      v = SymbType_get_array_subtype(v);
    } else if (SymbType_is_wordarray(e) && SymbType_is_wordarray(v)) {
      if (SymbType_get_wordarray_awidth(e) != SymbType_get_wordarray_awidth(v)) return false;
      e = SymbType_get_wordarray_subtype(e);
      v = SymbType_get_wordarray_subtype(v);
    } else if (SymbType_is_intarray(e) && SymbType_is_intarray(v)) {
      // Integer-indexed arrays have no bounds or address width to compare, so only their element
      // types matter.
      e = SymbType_get_intarray_subtype(e);
      v = SymbType_get_intarray_subtype(v);
    } else {
      // Different kinds, or types that are no arrays, end the peeling. A mixed pair such as an
      // array and a word is left to SymbType_get_greater.
      break;
    }
  }
  SymbType_ptr g = SymbType_get_greater(e, v);
  return g != nullptr && is_value_type(g);
}

// The caller must have made sure that t is one of the three array kinds: the last line takes
// whatever is neither of the first two for an integer-indexed array.
SymbType_ptr array_element(SymbType_ptr t) {
  if (SymbType_is_array(t)) return SymbType_get_array_subtype(t);
  if (SymbType_is_wordarray(t)) return SymbType_get_wordarray_subtype(t);
  return SymbType_get_intarray_subtype(t);
}

SymbType_ptr word_of(KorvuEnv_ptr env, bool is_signed, int width) {
  return is_signed ? SymbTablePkg_signed_word_type(env, width)
                   : SymbTablePkg_unsigned_word_type(env, width);
}

node_ptr constant_number(const Ctx& c, node_ptr e) {
  // Names are resolved in the current context, so a define that stands for a number counts as
  // constant. Anything that resolves to another kind of node gives null, which callers report as a
  // non-constant expression.
  node_ptr n = CompileSvc_resolve_number(TypeChecker_get_symb_table(c.tc), e, c.context);
  return n != nullptr && node_get_type(n) == NUMBER ? n : nullptr;
}

// The value of a shift amount when it is a constant.
bool constant_amount(node_ptr e, int64_t* value) {
  if (e == nullptr) return false;
  // Looks at the literal node alone and resolves no names, unlike constant_number. When it returns
  // false, the value is left untouched.
  switch (node_get_type(e)) {
    case NUMBER:
      *value = node_get_int(e);
      return true;
    // The child of a word constant is a WordNumber and not a node, hence the cast.
    case NUMBER_UNSIGNED_WORD:
      *value = static_cast<int64_t>(
          WordNumber_get_unsigned_value(reinterpret_cast<WordNumber_ptr>(car(e))));
      return true;
    case NUMBER_SIGNED_WORD:
      *value = WordNumber_get_signed_value(reinterpret_cast<WordNumber_ptr>(car(e)));
      return true;
    default:
      return false;
  }
}

// The order of the tests matters: undefined and ambiguous names must be sorted out before the
// symbol table is asked for a body or a type, because those queries need one known symbol.
SymbType_ptr check_identifier(const Ctx& c) {
  SymbTable_ptr st = TypeChecker_get_symb_table(c.tc);
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, c.expr, c.context);
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  if (ResolveSymbol_is_undefined(rs)) {
    // Reports the resolved name and not the key, so the message shows the name that was looked up.
    // If the policy lets it pass, the identifier is treated like a symbolic constant.
    return checker_base_manage_violation(c.self, TC_VIOLATION_UNDEF_IDENTIFIER, name)
               ? c.error
               : SymbTablePkg_pure_symbolic_enum_type(c.env);
  }
  if (ResolveSymbol_is_ambiguous(rs)) {
    return violation(c, TC_VIOLATION_AMBIGUOUS_IDENTIFIER,
                     SymbTablePkg_pure_symbolic_enum_type(c.env));
  }
  if (ResolveSymbol_is_constant(rs)) return SymbTablePkg_pure_symbolic_enum_type(c.env);
  if (ResolveSymbol_is_parameter(rs)) {
    // A formal parameter has the type of the actual one, so the check moves on to the flattened
    // actual expression.
    return type_of(c, SymbTable_get_flatten_actual_parameter(st, name));
  }
  if (ResolveSymbol_is_define(rs)) {
    // A define has no declared type: its body is typed in the context where the define was
    // written, which can differ from the context of its use. Array defines work the same way.
    return TypeChecker_get_expression_type(c.tc, SymbTable_get_define_body(st, name),
                                           SymbTable_get_define_context(st, name));
  }
  if (ResolveSymbol_is_array_def(rs)) {
    return TypeChecker_get_expression_type(c.tc, SymbTable_get_array_define_body(st, name),
                                           SymbTable_get_array_define_context(st, name));
  }
  if (ResolveSymbol_is_array(rs)) {
    // Types kept by the symbol table are turned into their shared instance, because check_binary
    // and the AND rule compare types with ==. Without this, two variables of the same word type
    // could fail to match.
    return SymbType_make_memory_shared(SymbTable_get_variable_array_type(st, name));
  }
  if (ResolveSymbol_is_function(rs)) return SymbTable_get_function_type(st, name);
  return SymbType_make_memory_shared(SymbTable_get_var_type(st, name));
}

// The node has the form CASE(COLON(cond, then), rest), where the rest is usually the next CASE. A
// chain of branches is thus typed from its last branch back to the first, each step merging one
// more type.
SymbType_ptr check_case(const Ctx& c, node_ptr cond, node_ptr then, node_ptr rest) {
  SymbType_ptr tc = type_of(c, cond);
  if (SymbType_is_error(tc)) return c.error;
  if (!SymbType_is_boolean(tc)) {
    node_ptr colon = car(c.expr);
    // The condition is reported on the COLON node, for which the handler has its own message. The
    // node gets its own context key here since c.key wraps the whole CASE.
    if (c.context != nullptr) colon = type_checker_key(c.tc, colon, c.context);
    if (checker_base_manage_violation(c.self, back_comp_code(tc, nullptr), colon)) return c.error;
  }
  SymbType_ptr t = type_of(c, then);
  if (SymbType_is_error(t)) return c.error;
  // A FAILURE node closes a chain that has no default branch. It has no value to merge, so the
  // type of the last real branch stands.
  if (rest != nullptr && node_get_type(rest) == FAILURE) return t;
  SymbType_ptr r = type_of(c, rest);
  if (SymbType_is_error(r)) return c.error;
  SymbType_ptr t2 = t;
  SymbType_ptr r2 = r;
  // If one branch is a set, the other is lifted to a set as well. With branches 1 and 2..4 the
  // types are integer and integer set; the first becomes an integer set, and the two then have a
  // common type. The second test covers the opposite order.
  if (SymbType_is_set(r2)) t2 = SymbType_make_set_type(t2);
  if (t2 != nullptr && SymbType_is_set(t2)) r2 = SymbType_make_set_type(r2);
  // Lifting can give null for a type that has no set form, so both sides are tested before they
  // are merged.
  SymbType_ptr common =
      (t2 == nullptr || r2 == nullptr) ? nullptr : SymbType_get_minimal_common(t2, r2);
  if (common != nullptr) return common;
  // The code is chosen from the types before lifting. When the violation is tolerated, the first
  // branch gives the type of the whole expression.
  return violation(c, back_comp_code(t, r), t);
}

SymbType_ptr check_bit_selection(const Ctx& c, node_ptr w, node_ptr high, node_ptr low) {
  // Both bounds must be constants because they fix the width of the result. They are looked at
  // before the word operand is typed.
  node_ptr h = constant_number(c, high);
  node_ptr l = constant_number(c, low);
  if (h == nullptr || l == nullptr) {
    return violation(c, TC_VIOLATION_UNCONSTANT_EXPRESSION, c.error);
  }
  SymbType_ptr tw = type_of(c, w);
  if (SymbType_is_error(tw)) return c.error;
  if (!SymbType_is_word(tw)) return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
  const int hi = node_get_int(h);
  const int lo = node_get_int(l);
  // With a word of width 8, [7:4] passes and gives an unsigned word of width 7 - 4 + 1 = 4, while
  // [8:4] fails since bit 7 is the highest. The result is unsigned even if the operand is signed.
  if (0 <= lo && lo <= hi && hi < SymbType_get_word_width(tw)) {
    return SymbTablePkg_unsigned_word_type(c.env, hi - lo + 1);
  }
  return violation(c, TC_VIOLATION_OUT_OF_WORD_WIDTH, SymbTablePkg_unsigned_word_type(c.env, 1));
}

// Types both operands first and then applies the rule of the operator. Most rules give a fallback
// type to violation(), so that a tolerated violation still leaves the enclosing expression a type
// to work with.
SymbType_ptr check_binary(const Ctx& c, int kind, node_ptr left, node_ptr right) {
  KorvuEnv_ptr env = c.env;
  SymbType_ptr boolean = SymbTablePkg_boolean_type(env);
  SymbType_ptr a = type_of(c, left);
  if (SymbType_is_error(a)) return c.error;
  // With no right operand the left type stands in for both, so each rule below can test a pair
  // without looking for null.
  SymbType_ptr b = right == nullptr ? a : type_of(c, right);
  if (SymbType_is_error(b)) return c.error;
  switch (kind) {
    case EU:
    case AU:
    case MINU:
    case MAXU:
    case S:
    case U:
      if (SymbType_is_boolean(a) && SymbType_is_boolean(b)) return boolean;
      return violation(c, back_comp_code(a, b), boolean);
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
      // On words these operators work bit by bit, so both operands must have the very same type,
      // width and signedness included; shared types make the pointer comparison enough. The result
      // is a word in that case and a boolean otherwise.
      if ((SymbType_is_boolean(a) && SymbType_is_boolean(b)) || (SymbType_is_word(a) && a == b)) {
        return a;
      }
      return violation(c, back_comp_code(a, b), a);
    case EQUAL:
    case NOTEQUAL: {
      // Two arrays of the same kind are settled here by SymbType_equals, since is_value_type has
      // no test for two of the three kinds.
      if ((SymbType_is_array(a) && SymbType_is_array(b)) ||
          (SymbType_is_intarray(a) && SymbType_is_intarray(b)) ||
          (SymbType_is_wordarray(a) && SymbType_is_wordarray(b))) {
        return SymbType_equals(a, b) ? boolean : c.error;
      }
      SymbType_ptr g = SymbType_get_greater(a, b);
      if (g != nullptr && is_value_type(g)) return boolean;
      return violation(c, back_comp_code(a, b), boolean);
    }
    case LT:
    case GT:
    case LE:
    case GE: {
      SymbType_ptr g = SymbType_get_greater(a, b);
      // Ordering is narrower than equality: the merged type must be numeric or a word, so enums
      // and booleans, which may be compared with =, are not accepted by < and the like.
      if (g != nullptr && (SymbType_is_infinite_precision(g) || SymbType_is_word(g))) {
        return boolean;
      }
      return violation(c, back_comp_code(a, b), boolean);
    }
    case UNION: {
      // Single values count as sets of one element. For 1 union 2..4 the left integer is lifted to
      // an integer set, which then meets the integer set on the right.
      SymbType_ptr sa = SymbType_make_set_type(a);
      SymbType_ptr sb = SymbType_make_set_type(b);
      SymbType_ptr m =
          (sa == nullptr || sb == nullptr) ? nullptr : SymbType_get_minimal_common(sa, sb);
      if (m != nullptr) return m;
      return violation(c, back_comp_code(a, b), boolean);
    }
    case SETIN: {
      SymbType_ptr sa = SymbType_make_set_type(a);
      SymbType_ptr sb = SymbType_make_set_type(b);
      // Both sides are lifted to sets as for union, but the result only says whether the left is
      // contained in the right, so it is boolean. A type without a set form gives null and ends in
      // the violation.
      if (sa != nullptr && sb != nullptr && SymbType_get_greater(sa, sb) != nullptr) return boolean;
      return violation(c, back_comp_code(a, b), boolean);
    }
    case MOD:
      // Stricter than the other arithmetic operators: the operand types must be identical, and
      // only words and integers are accepted, so reals are ruled out.
      if (a == b && (SymbType_is_word(a) || SymbType_is_integer(a))) return a;
      return violation(c, back_comp_code(a, b), a);
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE: {
      SymbType_ptr g = SymbType_get_greater(a, b);
      // The result takes the greater of the two types, not simply the left one, so a mixed numeric
      // pair is widened.
      if (g != nullptr && (SymbType_is_infinite_precision(g) || SymbType_is_word(g))) return g;
      return violation(c, back_comp_code(a, b), a);
    }
    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE: {
      // The amount may be an integer or an unsigned word of any width; it need not match the
      // shifted word, whose type is also the result.
      if (!SymbType_is_word(a) || !(SymbType_is_integer(b) || SymbType_is_unsigned_word(b))) {
        return violation(c, TC_VIOLATION_TYPE_MANDATORY, a);
      }
      int64_t amount = 0;
      // Only an amount known here can be compared with the width. Shifting a word of width 8 by 8
      // is still accepted, by 9 it is a violation.
      if (constant_amount(right, &amount) && amount > SymbType_get_word_width(a)) {
        return violation(c, TC_VIOLATION_OUT_OF_WORD_WIDTH, a);
      }
      return a;
    }
    case CONCATENATION:
      if (SymbType_is_word(a) && SymbType_is_word(b)) {
        // Widths are added in 64 bits: two wide operands must not wrap.
        const int64_t width =
            static_cast<int64_t>(SymbType_get_word_width(a)) + SymbType_get_word_width(b);
        // Operands of width 8 and 4 give an unsigned word of width 12, whatever their signs. The
        // limit is tested before the sum is narrowed to int.
        if (width > WordNumber_max_width()) {
          return violation(c, TC_VIOLATION_OUT_OF_WORD_WIDTH, c.error);
        }
        return SymbTablePkg_unsigned_word_type(env, static_cast<int>(width));
      }
      return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// A bound in the right child is checked for every unary temporal operator:
// the bounded G, F, H and O of LTL as well as the CTL ones, so that an empty
// or negative interval never reaches an expansion that would read it.
SymbType_ptr check_unary_temporal(const Ctx& c, int kind) {
  // NOT shares this rule but carries no bound, so its right child is not read as a range. If the
  // policy tolerates a bad range, the operand is still checked.
  if (kind != NOT && !range_ok(cdr(c.expr)) &&
      checker_base_manage_violation(c.self, TC_VIOLATION_INVALID_RANGE, c.key)) {
    return c.error;
  }
  SymbType_ptr t = type_of(c, car(c.expr));
  if (SymbType_is_error(t)) return c.error;
  // A word is accepted under NOT, which then works bit by bit and keeps the width. Temporal
  // operators need a boolean operand.
  if (SymbType_is_boolean(t) || (kind == NOT && SymbType_is_word(t))) return t;
  return violation(c, back_comp_code(t, nullptr), t);
}

// Picks the typing rule by node kind. It neither reads nor writes the memo for c.expr itself:
// checker_core_check_expr does both around this call, so a rule can simply return its result.
SymbType_ptr check_core(const Ctx& c) {
  node_ptr e = c.expr;
  KorvuEnv_ptr env = c.env;
  SymbTable_ptr st = TypeChecker_get_symb_table(c.tc);
  const int kind = node_get_type(e);
  switch (kind) {
    case FAILURE:
    case BOOLEAN:
    case FALSE:
    case TRUE:
    case BIT:
      return SymbTablePkg_boolean_type(env);
    case NUMBER:
      return SymbTablePkg_integer_type(env);
    case TWODOTS:
      return SymbTablePkg_integer_set_type(env);
    case CONTEXT: {
      SymbType_ptr t = TypeChecker_get_expression_type(c.tc, cdr(e), car(e));
      return t;
    }
    case ATOM:
    case DOT:
      return check_identifier(c);
    case ARRAY: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, c.context);
      // The whole node is looked up as a symbol before it is taken as an index operation, because
      // an element such as a[3] can be a declared name with a type of its own.
      if (ResolveSymbol_is_defined(rs)) return check_identifier(c);
      SymbType_ptr ta = c.self->check_expr(c.self, car(e), c.context);
      SymbType_ptr ti = c.self->check_expr(c.self, cdr(e), c.context);
      if (SymbType_is_error(ta) || SymbType_is_error(ti)) return c.error;
      const bool index_ok =
          SymbType_is_boolean(ti) || SymbType_is_integer(ti) || SymbType_is_word(ti);
      // Word arrays can be indexed with brackets only when the option to expand them is on;
      // without it they are refused here and need READ. The other array kinds do not depend on the
      // option.
      const bool base_ok = SymbType_is_array(ta) || !SymbType_is_wordarray(ta) ||
                           opt_expand_wordarrays(node_env_options(env));
      if (index_ok && base_ok && is_array_kind(ta)) return array_element(ta);
      // Indexing a value of no array kind has no type: reported as an
      // illegal operand so callers always get a type.
      return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
    }
    case CONS: {
      SymbType_ptr a = type_of(c, car(e));
      if (SymbType_is_error(a)) return c.error;
      if (cdr(e) == nullptr) return a;
      SymbType_ptr b = type_of(c, cdr(e));
      if (SymbType_is_error(b)) return c.error;
      // The type of a list is built from its tail: the rest is typed first as a list, and the head
      // is then merged with it. A null tail ends the list, so a single element keeps its own type.
      SymbType_ptr m = SymbType_get_minimal_common(a, b);
      return m != nullptr ? m : violation(c, TC_VIOLATION_TYPE_MANDATORY, a);
    }
    case EQDEF: {
      SymbType_ptr l = type_of(c, car(e));
      if (SymbType_is_error(l)) return c.error;
      SymbType_ptr r = type_of(c, cdr(e));
      if (SymbType_is_error(r)) return c.error;
      // The right side may be a set, meaning a choice among its values. For x := 1..3 the integer
      // set is reduced by SymbType_make_from_set_type before it is matched with the type of x; the
      // conversion goes from right to left only.
      SymbType_ptr t = SymbType_convert_right_to_left(l, SymbType_make_from_set_type(r));
      if (t != nullptr &&
          (SymbType_is_infinite_precision(t) || SymbType_is_enum(t) || SymbType_is_word(t) ||
           SymbType_is_wordarray(t) || SymbType_is_intarray(t) || SymbType_is_boolean(t) ||
           SymbType_is_array(t))) {
        return SymbTablePkg_boolean_type(env);
      }
      return violation(c, back_comp_code(l, r), SymbTablePkg_boolean_type(env));
    }
    case CASE:
    case IFTHENELSE:
      return check_case(c, car(car(e)), cdr(car(e)), cdr(e));
    case COLON:
      UTIL_REACHED_INVALID_CODE();
    case AND: {
      // A conjunction with one empty side takes the type of the other, so lists of constraints can
      // be joined without a special case for an absent one.
      if (car(e) == nullptr || cdr(e) == nullptr) {
        return type_of(c, car(e) == nullptr ? cdr(e) : car(e));
      }
      SymbType_ptr a = type_of(c, car(e));
      if (SymbType_is_error(a)) return c.error;
      SymbType_ptr b = type_of(c, cdr(e));
      if (SymbType_is_error(b)) return c.error;
      if ((SymbType_is_boolean(a) && SymbType_is_boolean(b)) || (SymbType_is_word(a) && a == b)) {
        return a;
      }
      // Two statements stay a statement. A statement joined with a boolean becomes boolean, and
      // words are accepted only in the identical pair tested above.
      if (SymbType_is_statement(a) && SymbType_is_statement(b)) return a;
      if ((SymbType_is_boolean(a) || SymbType_is_statement(a)) &&
          (SymbType_is_boolean(b) || SymbType_is_statement(b))) {
        return SymbTablePkg_boolean_type(env);
      }
      return violation(c, back_comp_code(a, b), a);
    }
    case EBU:
    case ABU: {
      // The left child is the until node with both operands and the right child is the range. The
      // range is checked here; the operands are checked by the rule of the inner node.
      if (cdr(e) != nullptr && !range_ok(cdr(e)) &&
          checker_base_manage_violation(c.self, TC_VIOLATION_INVALID_RANGE, c.key)) {
        return c.error;
      }
      return type_of(c, car(e));
    }
    case UMINUS: {
      SymbType_ptr t = type_of(c, car(e));
      if (SymbType_is_error(t)) return c.error;
      if (SymbType_is_infinite_precision(t) || SymbType_is_word(t)) return t;
      return violation(c, back_comp_code(t, nullptr), t);
    }
    case UNSIGNED_WORD:
    case SIGNED_WORD:
      // A word type is written with its width as a number node, which is read directly.
      return word_of(env, kind == SIGNED_WORD, node_get_int(car(e)));
    // For a constant the width comes from the WordNumber stored in the child. That child is no
    // node and must not be typed or walked.
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
      return word_of(env, kind == NUMBER_SIGNED_WORD,
                     WordNumber_get_width(reinterpret_cast<WordNumber_ptr>(car(e))));
    case BIT_SELECTION:
      return check_bit_selection(c, car(e), car(cdr(e)), cdr(cdr(e)));
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case WSIZEOF:
    case CAST_TOINT: {
      SymbType_ptr t = type_of(c, car(e));
      if (SymbType_is_error(t)) return c.error;
      // Each cast returns at once when its operand fits. All the others break out to the one
      // violation below, which gives the error type, as no cast can guess a result for an unfit
      // operand.
      switch (kind) {
        case CAST_BOOL:
          // Of the words, only those of width 1 can become boolean; wider ones are refused.
          if (SymbType_is_word_1(t) || SymbType_is_integer(t))
            return SymbTablePkg_boolean_type(env);
          break;
        case CAST_WORD1:
          if (SymbType_is_boolean(t)) return SymbTablePkg_unsigned_word_type(env, 1);
          break;
        case CAST_SIGNED:
          // Changing the sign keeps the width: an unsigned word of width 8 becomes a signed one of
          // width 8. A word that is already signed is refused, and the opposite cast mirrors this.
          if (SymbType_is_unsigned_word(t)) return word_of(env, true, SymbType_get_word_width(t));
          break;
        case CAST_UNSIGNED:
          if (SymbType_is_signed_word(t)) return word_of(env, false, SymbType_get_word_width(t));
          break;
        case WSIZEOF:
          if (SymbType_is_word(t)) return SymbTablePkg_integer_type(env);
          break;
        default:
          if (SymbType_is_word(t) || SymbType_is_boolean(t) || SymbType_is_integer(t)) {
            return SymbTablePkg_integer_type(env);
          }
          break;
      }
      return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
    }
    case FLOOR: {
      // The greatest integer not above a number: only numbers have one.
      SymbType_ptr t = type_of(c, car(e));
      if (SymbType_is_error(t)) return c.error;
      // Integers are accepted as well as reals, though their floor is the number itself.
      if (SymbType_is_integer(t) || SymbType_is_real(t)) return SymbTablePkg_integer_type(env);
      return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
    }
    case EXTEND:
    case WRESIZE: {
      SymbType_ptr t = type_of(c, car(e));
      if (SymbType_is_error(t)) return c.error;
      if (!SymbType_is_word(t)) return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
      node_ptr n = constant_number(c, cdr(e));
      if (n == nullptr) {
        // The size must be a constant; a size that is not is reported as
        // such for both operators.
        SymbType_ptr tn = type_of(c, cdr(e));
        // Typing the size first means that a size which is itself ill typed, for instance an
        // undefined name, is not reported a second time as non-constant.
        if (SymbType_is_error(tn)) return c.error;
        return violation(c, TC_VIOLATION_UNCONSTANT_EXPRESSION, c.error);
      }
      const int v = node_get_int(n);
      // In 64 bits, so that a large extension cannot wrap past the limit.
      const int64_t width =
          kind == EXTEND ? static_cast<int64_t>(SymbType_get_word_width(t)) + v : v;
      // Extending by 0 is allowed and changes nothing, but a word cannot be resized to width 0.
      // The limit is tested before the width is narrowed to int for the type.
      const bool ok = kind == EXTEND ? (v >= 0 && width <= WordNumber_max_width())
                                     : (v >= 1 && v <= WordNumber_max_width());
      if (!ok) return violation(c, TC_VIOLATION_OUT_OF_WORD_WIDTH, c.error);
      // Both operators keep the sign of their operand.
      return word_of(env, SymbType_is_signed_word(t), static_cast<int>(width));
    }
    case WAREAD: {
      SymbType_ptr a = type_of(c, car(e));
      if (SymbType_is_error(a)) return c.error;
      SymbType_ptr i = type_of(c, cdr(e));
      if (SymbType_is_error(i)) return c.error;
      // Each array kind has its own rule for the index: an integer for this one, an unsigned word
      // of exactly the address width for a word array, and a word of any width for a plain array.
      // An array with 4 address bits thus refuses an index of width 5.
      if (SymbType_is_intarray(a)) {
        return SymbType_is_integer(i)
                   ? array_element(a)
                   : violation(c, TC_VIOLATION_INCORRECT_WORDARRAY_WIDTH, c.error);
      }
      if (SymbType_is_wordarray(a)) {
        if (SymbType_is_unsigned_word(i) &&
            SymbType_get_word_width(i) == SymbType_get_wordarray_awidth(a)) {
          return array_element(a);
        }
        return violation(c, TC_VIOLATION_INCORRECT_WORDARRAY_WIDTH, c.error);
      }
      if (SymbType_is_array(a)) {
        return SymbType_is_word(i) ? array_element(a)
                                   : violation(c, TC_VIOLATION_INCORRECT_WORDARRAY_WIDTH, c.error);
      }
      return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
    }
    // The children are the array, then a pair of index and value. A write yields the whole updated
    // array, so the type of a valid WRITE is that of its first operand and not of the element.
    case WAWRITE: {
      SymbType_ptr a = type_of(c, car(e));
      if (SymbType_is_error(a)) return c.error;
      SymbType_ptr i = type_of(c, car(cdr(e)));
      if (SymbType_is_error(i)) return c.error;
      SymbType_ptr v = type_of(c, cdr(cdr(e)));
      if (SymbType_is_error(v)) return c.error;
      if (SymbType_is_wordarray(a)) {
        // The kind of the index is tested before its width, since only a word has a width to ask
        // for. The two failures also carry different codes and so different messages.
        if (!SymbType_is_unsigned_word(i))
          return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
        if (SymbType_get_word_width(i) == SymbType_get_wordarray_awidth(a) &&
            compatible(array_element(a), v)) {
          return a;
        }
        return violation(c, TC_VIOLATION_INCORRECT_WORDARRAY_WIDTH, c.error);
      }
      if (SymbType_is_array(a)) {
        if (!SymbType_is_word(i)) return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
        return compatible(array_element(a), v)
                   ? a
                   : violation(c, TC_VIOLATION_INCORRECT_WORDARRAY_WIDTH, c.error);
      }
      if (SymbType_is_intarray(a)) {
        if (!SymbType_is_integer(i)) return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
        return compatible(array_element(a), v) ? a : c.error;
      }
      return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
    }
    case SELF:
      return c.error;
    case ARRAY_DEF: {
      SymbType_ptr common = nullptr;
      int count = 0;
      // Merges the element types one by one. A null common type can only mean the first element
      // here, because a failed merge returns from within the loop.
      for (node_ptr l = car(e); l != nullptr; l = cdr(l), ++count) {
        SymbType_ptr t = type_of(c, car(l));
        if (SymbType_is_error(t)) return c.error;
        common = common == nullptr ? t : SymbType_get_minimal_common(common, t);
        if (common == nullptr) return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
      }
      // Reached with null only if the list was empty: an array define with no elements has no
      // element type.
      if (common == nullptr) return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
      // Indices start at 0, so three elements give the bounds 0..2.
      return SymbTablePkg_array_type(common, 0, count - 1);
    }
    case COUNT: {
      for (node_ptr l = car(e); l != nullptr; l = cdr(l)) {
        SymbType_ptr t = type_of(c, car(l));
        if (SymbType_is_error(t)) return c.error;
        if (!SymbType_is_boolean(t)) {
          // The answer of the handler is not used: a non-boolean argument leads to the error type
          // even if the violation is only a warning.
          checker_base_manage_violation(c.self, TC_VIOLATION_TYPE_MANDATORY, c.key);
          return c.error;
        }
      }
      return SymbTablePkg_integer_type(env);
    }
    case ITYPE:
      return SymbType_from_node(env, car(e));
    case WORDARRAY_TYPE: {
      SymbType_ptr t = type_of(c, cdr(e));
      if (SymbType_is_error(t)) return c.error;
      // The left child is the address width as a number, the right child the element type, which
      // has been typed like any other expression.
      return SymbTablePkg_wordarray_type(env, node_get_int(car(e)), t);
    }
    case CONST_ARRAY: {
      SymbType_ptr t = type_of(c, car(e));
      return is_array_kind(t) ? t : c.error;
    }
    case INTARRAY_TYPE: {
      SymbType_ptr t = type_of(c, car(e));
      if (SymbType_is_error(t) || SymbType_is_enum(t)) return c.error;
      return SymbTablePkg_intarray_type(env, t);
    }
    case TYPEOF:
      return type_of(c, car(e));
    case CAST_TO_UNSIGNED_WORD: {
      SymbType_ptr t = type_of(c, car(e));
      if (SymbType_is_error(t)) return c.error;
      node_ptr n = constant_number(c, cdr(e));
      if (n == nullptr) return violation(c, TC_VIOLATION_UNCONSTANT_EXPRESSION, c.error);
      if (!SymbType_is_integer(t)) return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
      return SymbTablePkg_unsigned_word_type(env, node_get_int(n));
    }
    case INTERNAL_ARRAY_STRUCT: {
      node_ptr* elements = CompileSvc_internal_array_local_array(st, e);
      const int size = CompileSvc_internal_array_local_array_size(st, e);
      SymbType_ptr first = nullptr;
      for (int k = 0; k < size; ++k) {
        SymbType_ptr t = type_of(c, elements[k]);
        if (SymbType_is_error(t)) return c.error;
        if (first == nullptr) {
          first = t;
          continue;
        }
        SymbType_ptr g = SymbType_get_greater(first, t);
        // Each element is compared with the first one. Identical types pass at once by pointer,
        // which lets elements that are arrays themselves through, although is_value_type would not
        // accept all of them.
        if (t != first && (g == nullptr || !is_value_type(g))) {
          checker_base_manage_violation(c.self, TC_VIOLATION_TYPE_MANDATORY, c.key);
          return c.error;
        }
      }
      // The loop only checks that the elements agree. The type of the whole comes from the symbol
      // table services, and a null there gives the error type.
      SymbType_ptr sub = CompileSvc_internal_array_subtype(st, e);
      return sub == nullptr ? c.error : SymbType_make_memory_shared(sub);
    }
    case NFUNCTION: {
      SymbType_ptr ft = type_of(c, car(e));
      if (SymbType_is_error(ft)) return c.error;
      if (!SymbType_is_function(ft)) return violation(c, TC_VIOLATION_TYPE_MANDATORY, c.error);
      NFunction_ptr fun = SymbType_get_nfunction_type(ft);
      NodeList_ptr args = NFunction_get_args(fun);
      // The counts must agree before the arguments are walked, because the loop advances the list
      // and the iterator together and tests only the list for its end.
      if (llength(cdr(e)) != NFunction_get_args_number(fun)) {
        return violation(c, TC_VIOLATION_PARAMS_NUM_ERROR, c.error);
      }
      ListIter_ptr it = NodeList_get_first_iter(args);
      for (node_ptr l = cdr(e); l != nullptr; l = cdr(l), it = ListIter_get_next(it)) {
        SymbType_ptr t = type_of(c, car(l));
        if (SymbType_is_error(t)) return c.error;
        SymbType_ptr expected = SYMB_TYPE(NodeList_get_elem_at(args, it));
        SymbType_ptr shared = SymbType_make_memory_shared(expected);
        // The conversion goes one way, from the argument to the declared parameter type, so the
        // two types need not be identical.
        if (SymbType_convert_right_to_left(shared, t) == nullptr) {
          return violation(c, TC_VIOLATION_PARAMS_TYPE_ERROR, c.error);
        }
      }
      // Shared for the same reason as variable types: the result of a call may be compared by
      // pointer in the enclosing expression.
      return SymbType_make_memory_shared(NFunction_get_return_type(fun));
    }
    default: {
      // AND, EBU and ABU have cases of their own above.
      if (node_kind_is_binary_boolean(kind) || node_kind_is_relational(kind) ||
          node_kind_is_arithmetic(kind) || node_kind_is_word_shift(kind) || kind == EU ||
          kind == AU || kind == MINU || kind == MAXU || kind == S || kind == U || kind == UNION ||
          kind == SETIN || kind == CONCATENATION) {
        return check_binary(c, kind, car(e), cdr(e));
      }
      if (node_kind_is_unary_temporal(kind) || kind == NOT) return check_unary_temporal(c, kind);
      // Operators of the language that no registered checker types (the
      // real kinds, ...) come from the user's model: the command fails,
      // the process goes on.
      StreamMgr_ptr streams = node_env_streams(env);
      StreamMgr_print_error(streams, "*** type_checker_check_expression:\n");
      StreamMgr_nprint_error(streams, node_env_wff_printer(env),
                             "*** UNABLE TO HANDLE EXPRESSION: %N\n", e);
      // This call must not come back, since no type is returned after it.
      ErrorMgr_rpterr_node(node_env_error_mgr(env), e, "Unable to type-check the expression");
    }
  }
}

}  // namespace

SymbType_ptr checker_core_check_expr(CheckerBase_ptr self, node_ptr expr, node_ptr context) {
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  KorvuEnv_ptr env = node_env_of(self);
  Ctx c{self,
        tc,
        env,
        expr,
        context,
        type_checker_key(tc, expr, context),
        SymbTablePkg_error_type(env)};
  // A hit also skips the violation handler, so an ill-typed expression that occurs many times
  // under one key is reported once while memoising is on.
  SymbType_ptr memo = tc_lookup_expr_type(tc, c.key);
  if (memo != nullptr) return memo;
  const int kind = node_get_type(expr);
  if (kind == NEXT || kind == SMALLINIT) {
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    // Equal NEXT or SMALLINIT nodes may exist as separate copies. The type is stored under the key
    // of the shared node as well as under the own key, so a later copy finds it without typing the
    // operand again.
    node_ptr shared = NodeMgr_find_node(nodes, kind, car(expr), cdr(expr));
    node_ptr key2 = type_checker_key(tc, shared, context);
    SymbType_ptr m2 = tc_lookup_expr_type(tc, key2);
    if (m2 != nullptr) return m2;
    // The operator does not change the type: next(x) has the type of x, whatever that is.
    SymbType_ptr t = type_of(c, car(expr));
    tc_set_expression_type(tc, key2, t);
    return tc_set_expression_type(tc, c.key, t);
  }
  if (kind == UWCONST || kind == SWCONST) {
    SymbTable_ptr st = TypeChecker_get_symb_table(tc);
    // Flattening replaces the operator by its result with names already resolved, so the new
    // expression is checked without a context.
    return type_checker_check_expression(tc, CompileSvc_flatten_sexp(st, expr, context), nullptr);
  }
  if (kind == CONTEXT) {
    SymbType_ptr t = TypeChecker_get_expression_type(tc, cdr(expr), car(expr));
    // The inner check can already have stored a type under this key, so it is written only if it
    // is still absent.
    if (tc_lookup_expr_type(tc, c.key) == nullptr) tc_set_expression_type(tc, c.key, t);
    return t;
  }
  // A long left-nested chain of one Boolean operator (a conjunction of many
  // conjuncts inside a larger expression) would nest one check per link:
  // its spine is typed from the bottom up first, in the order the nested
  // checks take it, so that each link finds its left operand memoised.
  if (node_kind_is_binary_boolean(kind) && car(expr) != nullptr && cdr(expr) != nullptr &&
      node_get_type(car(expr)) == kind && type_checker_is_memoizing_enabled(tc)) {
    // For ((a & b) & c) & d the spine holds (a & b) & c and then a & b. Memoising must be on, or
    // the types found here would be lost and every link would walk its part of the chain again.
    std::vector<node_ptr> spine;
    for (node_ptr n = car(expr);
         n != nullptr && node_get_type(n) == kind && car(n) != nullptr && cdr(n) != nullptr;
         n = car(n)) {
      // A link that is already typed ends the walk, as the links above it need nothing from
      // further down. This also keeps the nested calls made for each link short.
      if (tc_lookup_expr_type(tc, type_checker_key(tc, n, context)) != nullptr) break;
      spine.push_back(n);
    }
    // Runs from the deepest link up. The test comes before the decrement, so index 0 is visited
    // and the unsigned counter does not wrap inside the body.
    for (size_t i = spine.size(); i-- > 0;) type_of(c, spine[i]);
  }
  return tc_set_expression_type(tc, c.key, check_core(c));
}

// ---------------------------------------------------------------------------
// Messages

static const char* core_operator_text(int kind) {
  // Null marks a kind that has no text. The violation handler relies on this to recognise kinds it
  // cannot report, so a new operator whose rule raises a type violation also needs an entry here.
  switch (kind) {
    case EU:
      return "E-U";
    case AU:
      return "A-U";
    case EBU:
      return "EBU";
    case ABU:
      return "ABU";
    case MINU:
      return "MIN";
    case MAXU:
      return "MAX";
    case EQDEF:
      return ":=";
    case TWODOTS:
      return "..";
    case IMPLIES:
      return "->";
    case IFF:
      return "<->";
    case XOR:
      return "xor";
    case XNOR:
      return "xnor";
    case AND:
      return "&";
    case NOT:
      return "!";
    case OR:
      return "|";
    case EX:
      return "EX";
    case AX:
      return "AX";
    case EF:
      return "EF";
    case AF:
      return "AF";
    case EG:
      return "EG";
    case AG:
      return "AG";
    case EBF:
      return "EBF";
    case EBG:
      return "EBG";
    case ABF:
      return "ABF";
    case ABG:
      return "ABG";
    case S:
      return "S";
    case U:
      return "U";
    case T:
      return "T";
    case V:
      return "V";
    case X:
      return "X";
    case G:
      return "G";
    case F:
      return "F";
    case Y:
      return "Y";
    case Z:
      return "Z";
    case H:
      return "H";
    case O:
      return "O";
    case EQUAL:
      return "=";
    case NOTEQUAL:
      return "!=";
    case LT:
      return "<";
    case GT:
      return ">";
    case LE:
      return "<=";
    case GE:
      return ">=";
    case UNION:
      return "union";
    case SETIN:
      return "in";
    case MOD:
      return "mod";
    case PLUS:
      return "+";
    case MINUS:
      return "-";
    case TIMES:
      return "*";
    case DIVIDE:
      return "/";
    case UMINUS:
      // Differs from the text of MINUS so that a message tells the two operators apart.
      return "unary -";
    case NEXT:
      return "NEXT";
    case LSHIFT:
      return "<<";
    case RSHIFT:
      return ">>";
    case LROTATE:
      return "<<<";
    case RROTATE:
      return ">>>";
    case BIT_SELECTION:
      return "[ : ]";
    case CONCATENATION:
      return "::";
    case CAST_BOOL:
      return "bool";
    case CAST_WORD1:
      return "word1";
    case CAST_SIGNED:
      return "signed";
    case CAST_UNSIGNED:
      return "unsigned";
    case EXTEND:
      return "extend";
    case WAREAD:
      return "READ";
    case WAWRITE:
      return "WRITE";
    case WRESIZE:
      return "resize";
    case WSIZEOF:
      return "sizeof";
    case CAST_TOINT:
      return "toint";
    case FLOOR:
      return "floor";
    case ITYPE:
      return "array";
    case CONST_ARRAY:
      return "CONSTARRAY";
    case TYPEOF:
      return "typeof";
    case CAST_TO_UNSIGNED_WORD:
      return "to_unsigned_word";
    case CONS:
      return ",";
    case COLON:
      return ":";
    default:
      return nullptr;
  }
}

void checker_core_print_operator(CheckerBase_ptr, FILE* out, node_ptr expr) {
  const int kind = node_get_type(expr);
  checker_base_print_operator_text(out, kind, core_operator_text(kind));
}

// Writes one message for a violation and returns whether it is an error, from which violation()
// chooses between the error type and the fallback. The code picks the sentence and, for type
// violations, the kind of the node picks which operands are shown.
bool checker_core_viol_handler(CheckerBase_ptr self, int code, node_ptr expr) {
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* err = StreamMgr_get_error_stream(streams);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  node_ptr context;
  bool is_error;
  // From here on the expression is without its CONTEXT wrapper, so the kind read below is that of
  // the operator. The split-off context is needed to look up the operand types.
  if (!checker_base_open_report(self, code, &expr, &context, &is_error)) return false;
  auto type = [&](node_ptr e) { checker_base_print_type(self, err, e, context); };
  // Goes through the method pointer, so a checker that installs its own printer is asked for the
  // operator text instead of this one.
  auto op = [&](node_ptr e) { self->print_operator(self, err, e); };
  auto operands_of = [&](node_ptr e) {
    fputs("operand types of \"", err);
    op(e);
    fputs("\" : ", err);
  };
  // The types of the operands: "a", "a and b", or "a, b and c".
  auto types_line = [&](std::initializer_list<node_ptr> operands) {
    size_t i = 0;
    for (node_ptr e : operands) {
      if (i > 0) fputs(i + 1 == operands.size() ? " and " : ", ", err);
      type(e);
      ++i;
    }
    fputs("\n", err);
  };
  const int kind = node_get_type(expr);
  switch (code) {
    case TC_VIOLATION_TYPE_MANDATORY:
    case TC_VIOLATION_TYPE_BACK_COMP:
    case TC_VIOLATION_TYPE_WARNING:
      fputs(is_error ? "illegal " : "potentially incorrect ", err);
      switch (kind) {
        case EBU:
        case ABU:
        case BOUNDED_S:
        case BOUNDED_U:
          operands_of(expr);
          // The operands sit one level down, in the inner until node; the right child of the
          // expression is only the range.
          types_line({car(car(expr)), cdr(car(expr))});
          break;
        case CASE:
          fputs("types of \"case\" list elements : ", err);
          // Shows the value of this branch and the merged type of all the branches after it, not
          // the condition, which has its own message under COLON.
          types_line({cdr(car(expr)), cdr(expr)});
          break;
        case COLON:
          fputs("left operand type of \":\". It should be boolean, but is ", err);
          types_line({car(expr)});
          break;
        case IFTHENELSE:
          fputs("types of \"then\" and \"else\" expressions : ", err);
          types_line({cdr(car(expr)), cdr(expr)});
          break;
        case PLUS:
        case MINUS:
        case UMINUS:
          operands_of(expr);
          // UMINUS comes here with one operand; printing the type of a null right child would
          // fail.
          if (cdr(expr) != nullptr) {
            types_line({car(expr), cdr(expr)});
          } else {
            types_line({car(expr)});
          }
          break;
        case BIT_SELECTION:
        case WAWRITE:
          fputs(kind == WAWRITE ? "operand types of \"WRITE\" : " : "operand types of \"[ : ]\" : ",
                err);
          types_line({car(expr), car(cdr(expr)), cdr(cdr(expr))});
          break;
        case ARRAY_DEF:
          fputs("array define access\n", err);
          break;
        case INTERNAL_ARRAY_STRUCT:
          // Elements of a flattened array define that share no type: the
          // user's model, so a message rather than a stop.
          fputs("types of array elements\n", err);
          break;
        case COUNT:
          fputs("non-boolean expressions for \"count\" operator\n", err);
          break;
        case ARRAY:
          // Indexing a value of no array kind.
          fputs("operand types of \"[]\" : ", err);
          types_line({car(expr), cdr(expr)});
          break;
        case NFUNCTION:
          // A call of something that is not a function ("x (x)").
          fputs("operand type of \"function call\" : ", err);
          types_line({car(expr)});
          break;
        default:
          // The bounded temporal operators have a case of their own above.
          if (node_kind_is_unary_temporal(kind) || node_kind_is_word_cast(kind) || kind == NOT ||
              kind == EXTEND || kind == WSIZEOF || kind == CAST_TOINT || kind == FLOOR ||
              kind == ITYPE || kind == TYPEOF) {
            fputs("operand type of \"", err);
            op(expr);
            fputs("\" : ", err);
            types_line({car(expr)});
            break;
          }
          // A kind without text cannot be described in words, so the raw node is printed before
          // the stop.
          if (core_operator_text(kind) == nullptr) {
            StreamMgr_nprint_error(streams, node_env_sexp_printer(env), "%N", expr);
            UTIL_REACHED_INVALID_CODE();
          }
          operands_of(expr);
          types_line({car(expr), cdr(expr)});
          break;
      }
      break;
    case TC_VIOLATION_OUT_OF_WORD_WIDTH:
      switch (kind) {
        case LSHIFT:
        case RSHIFT:
          fputs("word shift is out of range [0..width] ('", err);
          break;
        case LROTATE:
        case RROTATE:
          fputs("word rotate is out of range [0..width] ('", err);
          break;
        case BIT_SELECTION:
          fputs("out of Word's width index or first index smaller than the second one ('", err);
          break;
        case EXTEND:
        case WRESIZE:
        case CONCATENATION:
          fprintf(err, "word width is out of range [1..%d] ('", WordNumber_max_width());
          break;
        // The kinds above are those for which check_core and its helpers raise this code. A new
        // rule that raises it needs a case here, or the report ends in a stop.
        default:
          UTIL_REACHED_INVALID_CODE();
      }
      op(expr);
      fputs("' operator)\n", err);
      break;
    case TC_VIOLATION_INCORRECT_WORDARRAY_WIDTH:
      if (kind == WAREAD) {
        fputs(
            "in READ operator the width of address operand is not consistent with word-array "
            "operand\n",
            err);
      } else if (kind == WAWRITE) {
        fputs(
            "in WRITE expression the width of address or value operands is not consistent "
            "with word-array operand\n",
            err);
      } else {
        UTIL_REACHED_INVALID_CODE();
      }
      break;
    case TC_VIOLATION_UNDEF_IDENTIFIER:
    case TC_VIOLATION_AMBIGUOUS_IDENTIFIER:
    case TC_VIOLATION_PARAMS_NUM_ERROR:
    case TC_VIOLATION_PARAMS_TYPE_ERROR:
    case TC_VIOLATION_UNCONSTANT_EXPRESSION:
    case TC_VIOLATION_INVALID_RANGE:
    case TC_VIOLATION_CLOCK_NOT_ALLOWED: {
      // The numbers are the values of the TypeSystemViolation enumerators, so renumbering that
      // enum would attach the wrong sentences. The last alternative covers the one code left,
      // TC_VIOLATION_CLOCK_NOT_ALLOWED.
      const char* prefix = code == 1    ? "undefined identifier '"
                           : code == 2  ? "identifier '"
                           : code == 13 ? "Wrong number of parameters for function call '"
                           : code == 14 ? "Wrong type of parameters for function call '"
                           : code == 15 ? "Expected constant expression in '"
                           : code == 16 ? "Invalid range in expression '"
                                        : "Clock type not allowed in '";
      const char* suffix = code == 2 ? "' is ambiguous\n" : "'\n";
      // Pushes out what was written directly to the stream before the rest goes through the stream
      // manager, which keeps the parts of the message in order.
      fflush(err);
      StreamMgr_nprint_error(streams, printer, "%s%N%s", prefix, expr, suffix);
      break;
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  fflush(err);
  return is_error;
}

void checker_core_init(CheckerBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num) {
  // The base must come first: it installs the abstract defaults, which would overwrite the three
  // methods set below.
  checker_base_init(self, env, name, low, num);
  self->check_expr = checker_core_check_expr;
  self->viol_handler = checker_core_viol_handler;
  self->print_operator = checker_core_print_operator;
}

void checker_core_deinit(CheckerBase_ptr self) {
  checker_base_deinit(self);
}

CheckerBase_ptr CheckerCore_create(KorvuEnv_ptr env) {
  // The plain base record is enough because this checker has no state of its own, so the finalize
  // and copy methods of the base serve it unchanged.
  CheckerBase_ptr self = ALLOC(CheckerBase_TAG, 1);
  // The range starts at kind 132 and spans 135 kinds, up to 266.
  checker_core_init(self, env, "Core SMV Type Checker", 132, 135);
  return self;
}

bool checker_core_check_range(CheckerBase_ptr, node_ptr range) {
  // Gives other checkers the same rule for bounds, null included. It only answers, so raising
  // TC_VIOLATION_INVALID_RANGE is left to the caller.
  return range_ok(range);
}
