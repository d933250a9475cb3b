// Type instantiation, declarations and constant evaluation.

#include "korvu/core/compile/compileTypes.h"

#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// Reduces constant expressions to numbers, builds symbol types from type expressions, and enters
// variables and functions into a symbol layer. Compile_InstantiateType gets its bounds and widths
// through CompileFlatten_resolve_number, whose evaluator follows defines and parameters in the
// symbol table. The type it returns is meant for Compile_DeclareVariable or
// Compile_DeclareFunction, which take it over even when they refuse the name. Instantiating an
// enumeration or range also declares its values as constants in the layer, so it changes state
// before any variable exists. The word-to-integer rewriting at the end stands apart and builds its
// result from single bits of the word.
static node_ptr ct_normalize(KorvuEnv_ptr env, node_ptr n) {
  return MasterNormalizer_normalize_node(node_env_normalizer(env), n);
}

// ---------------------------------------------------------------------------
// Evaluation

node_ptr compile_flatten_eval_number(MasterCompileFlattener_ptr flattener, SymbTable_ptr st,
                                     node_ptr e, node_ptr context) {
  // Works bottom-up: operands are reduced first, then ExprMgr_resolve combines them under the
  // node's own operator. Null gives null, so a unary operator with an empty right side can take
  // the default branch like a binary one.
  if (e == nullptr) return nullptr;
  KorvuEnv_ptr env = node_env_of(st);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  switch (node_get_type(e)) {
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case TIME:
      // Literals are looked up through the node manager, so the result need not be the node that
      // was passed in.
      return NodeMgr_find_atom(nmgr, e);
    case CONTEXT:
      // The node brings its own context in car, which replaces the caller's for the expression in
      // cdr.
      return compile_flatten_eval_number(flattener, st, cdr(e), car(e));
    case EBU:
    case ABU:
    case EBF:
    case EBG:
    case ABF:
    case ABG:
      // For the bounded operators just the left side is evaluated; the right side is handed over
      // as it stands.
      return ExprMgr_resolve(wff_env_expr_mgr(env), st, node_get_type(e),
                             compile_flatten_eval_number(flattener, st, car(e), context), cdr(e));
    case ARRAY: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, context);
      // An array reference the table does not know is flattened and evaluated again. The second
      // pass gets no context because flattening has already applied it. A reference that resolves
      // falls through and is handled like a plain name.
      if (ResolveSymbol_is_undefined(rs)) {
        return compile_flatten_eval_number(
            flattener, st, MasterCompileFlattener_flatten(flattener, st, e, context), nullptr);
      }
      [[fallthrough]];
    }
    case ATOM:
    case DOT:
    case BIT: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, context);
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      if (ResolveSymbol_is_define(rs)) {
        // The flattened body already carries full names, so it is evaluated without a context.
        // Passing the current one would qualify them a second time.
        return compile_flatten_eval_number(flattener, st,
                                           SymbTable_get_define_flatten_body(st, name), nullptr);
      }
      if (ResolveSymbol_is_parameter(rs)) {
        return compile_flatten_eval_number(
            flattener, st, SymbTable_get_flatten_actual_parameter(st, name), nullptr);
      }
      // Anything that is neither a define nor a parameter, such as a variable or a constant,
      // evaluates to its own resolved name. Callers therefore cannot take a non-null result to be
      // a number.
      return name;
    }
    default:
      return ExprMgr_resolve(wff_env_expr_mgr(env), st, node_get_type(e),
                             compile_flatten_eval_number(flattener, st, car(e), context),
                             compile_flatten_eval_number(flattener, st, cdr(e), context));
  }
}

// Filters the evaluator's result and returns null, without an error, when it is not an integer or
// word literal, so each caller reports in its own terms. Word literals do pass: a caller that
// needs a plain integer must test for NUMBER too, as the range and width cases of
// Compile_InstantiateType do.
node_ptr CompileFlatten_resolve_number(SymbTable_ptr st, node_ptr expr, node_ptr context) {
  auto* flattener = compile_env_flattener(node_env_of(st));
  node_ptr res = compile_flatten_eval_number(flattener, st, expr, context);
  if (res == nullptr) return nullptr;
  const int kind = node_get_type(res);
  return kind == NUMBER || kind == NUMBER_UNSIGNED_WORD || kind == NUMBER_SIGNED_WORD ? res
                                                                                      : nullptr;
}

// Conses from b down to a, so the list comes out ascending: a = 2, b = 4 gives 2, 3, 4. With b < a
// the loop does not run and the result is null.
node_ptr CompileFlatten_expand_range(KorvuEnv_ptr env, int a, int b) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr res = nullptr;
  for (int i = b; i >= a; --i) {
    res = NodeMgr_find_node(nmgr, CONS, ExprMgr_number(wff_env_expr_mgr(env), i), res);
    // Leaves before the decrement, which would overflow when a is the smallest int.
    if (i == a) break;
  }
  return res;
}

node_ptr CompileFlatten_normalise_value_list(KorvuEnv_ptr env, node_ptr list) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr res = nullptr;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) {
    // Each new cell keeps the line of the cell it copies, because the enumeration checks in
    // Compile_InstantiateType report errors by the line of the cell.
    res = NodeMgr_new_lined_node(nmgr, CONS, ct_normalize(env, car(l)), res, node_get_lineno(l));
  }
  // Built in front, so the copy is already reversed.
  return res;
}

node_ptr CompileFlatten_resolve_define_chains(SymbTable_ptr st, node_ptr e, node_ptr c) {
  // Follows a name link by link until it meets a symbol that stands for itself or an expression
  // that is not a name. The loop rewrites the pair e and c, where c is the context e must still be
  // read in and null means that e is already flat.
  KorvuEnv_ptr env = node_env_of(st);
  // Remembers that a NEXT was stripped on the way, so it can be put back around the end of the
  // chain: next(d), with d defined as x, gives next(x).
  bool next = false;
  auto under_next = [&](node_ptr x) {
    return next ? ExprMgr_next(wff_env_expr_mgr(env), x, st) : x;
  };
  for (;;) {
    const int kind = node_get_type(e);
    if (kind == ARRAY || kind == ATOM || kind == DOT) {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, c);
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      if (ResolveSymbol_is_undefined(rs)) return under_next(Compile_FlattenSexp(st, e, c));
      // These symbols end the chain. Array defines are among them, so they are returned by name
      // and not expanded.
      if (SymbTable_is_symbol_constant(st, name) || SymbTable_is_symbol_var(st, name) ||
          SymbTable_is_symbol_variable_array(st, name) || SymbTable_is_symbol_function(st, name) ||
          SymbTable_is_symbol_array_define(st, name)) {
        return under_next(name);
      }
      // One link is followed here. Expression and context are replaced together, since an actual
      // parameter or a define body is written in terms of the place it came from, not of the place
      // that uses it.
      if (SymbTable_is_symbol_parameter(st, name)) {
        e = SymbTable_get_actual_parameter(st, name);
        c = SymbTable_get_actual_parameter_context(st, name);
      } else if (SymbTable_is_symbol_define(st, name)) {
        e = SymbTable_get_define_body(st, name);
        c = SymbTable_get_define_context(st, name);
      } else if (node_get_type(name) == ARRAY && !SymbTable_is_symbol_declared(st, name)) {
        e = Compile_FlattenSexp(st, name, nullptr);
        continue;
      } else {
        ErrorMgr_ptr errmgr = node_env_error_mgr(env);
        char* text = sprint_node(node_env_wff_printer(env), name);
        const char* what = SymbTable_is_symbol_declared(st, name) ? "declared" : "undeclared";
        StreamMgr_print_error(node_env_streams(env), "\nUnknown (%s) identifier : %s\n", what,
                              text);
        // The text is released before the report because ErrorMgr_rpterr does not come back here.
        FREE(text);
        ErrorMgr_rpterr(errmgr, "");
      }
      // Applies the link's context at once and clears it, so the next round does not apply it
      // again.
      if (c != nullptr) {
        e = Compile_FlattenSexp(st, e, c);
        c = nullptr;
      }
      continue;
    }
    if (kind == CONTEXT) {
      e = Compile_FlattenSexp(st, e, c);
      c = nullptr;
      continue;
    }
    if (kind == NEXT) {
      e = car(e);
      next = true;
      continue;
    }
    // The chain ends at any other kind of node. A context is still pending here only if no
    // parameter, define or CONTEXT node was passed on the way, as those steps clear it.
    e = under_next(e);
    return c != nullptr ? Compile_FlattenSexp(st, e, c) : e;
  }
}

// ---------------------------------------------------------------------------
// Constants

void flatten_declare_constants_within_list(SymbTable_ptr st, SymbLayer_ptr layer,
                                           node_ptr constants) {
  // Enumerations may share values: after {a, b}, declaring {b, c} skips b, which is a constant
  // already, and adds c. A value whose name belongs to some other kind of symbol is a redefinition
  // error.
  KorvuEnv_ptr env = node_env_of(st);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  for (node_ptr l = constants; l != nullptr; l = cdr(l)) {
    node_ptr c = car(l);
    node_ptr name = node_get_type(c) == DOT
                        ? ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, c, nullptr))
                        : NodeMgr_find_atom(nmgr, c);
    if (SymbLayer_can_declare_constant(layer, name) && !SymbTable_is_symbol_declared(st, name)) {
      SymbLayer_declare_constant(layer, name);
    } else if (!SymbTable_is_symbol_constant(st, name)) {
      ErrorMgr_error_redefining(node_env_error_mgr(env), name);
    }
  }
}

// ---------------------------------------------------------------------------
// Types

static int ct_integer_bound(SymbTable_ptr st, node_ptr bound, node_ptr context) {
  KorvuEnv_ptr env = node_env_of(st);
  node_ptr n = CompileFlatten_resolve_number(st, bound, context);
  if (n == nullptr) {
    StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                           "Unexpected value at token '%N'\n", bound);
    // Set before the error so that it names the line of the bound. The error must not return, as n
    // is null and is read just below.
    korvu_yylineno = node_get_lineno(bound);
    ErrorMgr_error_expected_number(node_env_error_mgr(env));
  }
  if (node_get_type(n) == NUMBER) return node_get_int(n);
  // Word literals are accepted as array bounds and count by their unsigned value, so the four bits
  // 1111 give 15 whatever the word's sign.
  return static_cast<int>(WordNumber_get_unsigned_value(reinterpret_cast<WordNumber_ptr>(car(n))));
}

// The element variables an array type declares: arrays of arrays multiply.
static long long ct_array_elements(SymbType_ptr t) {
  // Walks down the nested subtypes: array 0..3 of array 1..5 of boolean gives 4 * 5 = 20. A type
  // that is not an array counts as 1.
  long long count = 1;
  for (; SymbType_is_array(t); t = SymbType_get_array_subtype(t)) {
    // Widened before subtracting, because the distance between two int bounds may not fit an int:
    // -2000000000..2000000000 spans four billion.
    count *= static_cast<long long>(SymbType_get_array_upper_bound(t)) -
             SymbType_get_array_lower_bound(t) + 1;
  }
  return count;
}

// Every element of an array becomes a variable of its own, so an array is
// held to the number of values a range may have: 0..2147483647 would
// declare variables until memory ran out. The element type, when given,
// is freed before the error leaves.
static void ct_check_array_size(KorvuEnv_ptr env, node_ptr name, node_ptr type, long long elements,
                                SymbType_ptr elem) {
  if (elements <= COMPILE_MAX_RANGE_VALUES) return;
  if (elem != nullptr) SymbType_destroy(elem);
  korvu_yylineno = node_get_lineno(type);
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                         "Array '%N' too large: %lld elements\n", name, elements);
  ErrorMgr_rpterr(node_env_error_mgr(env), "Maximum allowed is %d elements",
                  COMPILE_MAX_RANGE_VALUES);
}

static bool ct_function_type_ok(SymbType_ptr t) {
  return SymbType_is_boolean(t) || SymbType_is_integer(t) || SymbType_is_real(t) ||
         SymbType_is_word(t);
}

// The noreturn mark holds only as long as ErrorMgr_finish_parsing_err does not return.
[[noreturn]] static void ct_function_type_error(KorvuEnv_ptr env, node_ptr name, bool is_result) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  ErrorMgr_start_parsing_err(errmgr);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_nprint_error(streams, node_env_wff_printer(env), "Declaration of function '%N':\n",
                         name);
  StreamMgr_print_error(streams,
                        is_result ? "Error: Currently allowed return types are boolean, integer, "
                                    "real and (un)signed words\n"
                                  : "Error: Currently allowed arguments types are boolean, "
                                    "integer, real and (un)signed words\n");
  ErrorMgr_finish_parsing_err(errmgr);
}

SymbType_ptr Compile_InstantiateType(SymbTable_ptr st, SymbLayer_ptr layer, node_ptr name,
                                     node_ptr type, node_ptr context) {
  // Returns a new type that the caller owns. Element, result and argument types are instantiated
  // by recursion, with name extended by an index for elements, so an error inside a nested type
  // points at the element concerned.
  KorvuEnv_ptr env = node_env_of(st);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // Array types nest as deep as the input writes them.
  StackDepth_check(env);
  // The type's line names its errors; the caller's comes back after.
  const NodeLineScope at(node_get_lineno(type));
  // The wrapper adds nothing to the type built here; the type inside it is used.
  if (node_get_type(type) == NONCONTINUOUS) type = car(type);
  switch (node_get_type(type)) {
    case BOOLEAN:
      return SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr);
    case INT:
      return SymbType_create(env, SYMB_TYPE_INTEGER, nullptr);
    case REAL:
      return SymbType_create(env, SYMB_TYPE_REAL, nullptr);
    case CONTINUOUS:
      return SymbType_create(env, SYMB_TYPE_CONTINUOUS, nullptr);
    case CLOCK:
      return SymbType_create(env, SYMB_TYPE_CLOCK, nullptr);
    case SCALAR: {
      // The normalised copy is in reverse order, and that is the order the enumeration type
      // stores.
      node_ptr values = CompileFlatten_normalise_value_list(env, car(type));
      // This one variable may have dotted values. The test below compares node pointers, which
      // works because NodeMgr_find_node hands out one shared node for equal contents.
      node_ptr selector =
          NodeMgr_find_node(nmgr, DOT, nullptr, sym_intern(env, "_process_selector_"));
      for (node_ptr l = values; l != nullptr; l = cdr(l)) {
        node_ptr v = car(l);
        if (node_get_type(v) == DOT && name != selector) {
          korvu_yylineno = node_get_lineno(l);
          ErrorMgr_rpterr(errmgr, "unexpected \".\" in a costant name \n");
        }
        if (node_get_type(v) == TRUE || node_get_type(v) == FALSE) {
          ErrorMgr_error_invalid_enum_value(errmgr, v);
        }
      }
      // Runs after the loop has checked the whole list, so a refused value leaves none of its
      // companions behind as constants in the layer.
      flatten_declare_constants_within_list(st, layer, values);
      return SymbType_create(env, SYMB_TYPE_ENUM, values);
    }
    case TWODOTS: {
      node_ptr lo = CompileFlatten_resolve_number(st, car(type), context);
      node_ptr hi = CompileFlatten_resolve_number(st, cdr(type), context);
      // Word literals get through CompileFlatten_resolve_number but are refused here: both ends of
      // a range must be plain integers.
      if (lo == nullptr || hi == nullptr || node_get_type(lo) != NUMBER ||
          node_get_type(hi) != NUMBER) {
        korvu_yylineno = node_get_lineno(type);
        ErrorMgr_error_invalid_subrange(errmgr, type);
      }
      const int a = node_get_int(lo);
      const int b = node_get_int(hi);
      // Equal ends are allowed and give a type with one value, which Compile_DeclareVariable may
      // then store as a define.
      if (b < a) ErrorMgr_error_empty_range(errmgr, name, a, b);
      // A range is enumerated value by value: "0..2000000" would take
      // seconds and hundreds of megabytes, wider ones without bound.
      const long long count = static_cast<long long>(b) - a + 1;
      if (count > COMPILE_MAX_RANGE_VALUES) {
        korvu_yylineno = node_get_lineno(type);
        StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                               "Range of '%N' too large: %lld values\n", name, count);
        ErrorMgr_rpterr(errmgr, "Maximum allowed is %d values", COMPILE_MAX_RANGE_VALUES);
      }
      // A range becomes an enumeration of its integers, each declared as a constant: 0..3 is
      // stored as the values 0, 1, 2, 3.
      node_ptr values = CompileFlatten_expand_range(env, a, b);
      flatten_declare_constants_within_list(st, layer, values);
      return SymbType_create(env, SYMB_TYPE_ENUM, values);
    }
    case UNSIGNED_WORD:
    case SIGNED_WORD: {
      node_ptr w = CompileFlatten_resolve_number(st, car(type), context);
      if (w == nullptr || node_get_type(w) != NUMBER) {
        ErrorMgr_error_not_constant_width_of_word_type(errmgr, name);
      }
      // The width node carries the line its errors name: the resolved
      // number is shared, with the line of whoever made it first.
      node_ptr width = NodeMgr_new_lined_node(nmgr, NUMBER, car(w), nullptr, node_get_lineno(type));
      return SymbType_create(
          env,
          node_get_type(type) == UNSIGNED_WORD ? SYMB_TYPE_UNSIGNED_WORD : SYMB_TYPE_SIGNED_WORD,
          width);
    }
    case ARRAY_TYPE: {
      const int lo = ct_integer_bound(st, car(car(type)), context);
      const int hi = ct_integer_bound(st, cdr(car(type)), context);
      if (hi < lo) {
        StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                               "Unexpected empty array index range for variable '%N': %d..%d", name,
                               lo, hi);
        korvu_yylineno = node_get_lineno(cdr(car(type)));
        ErrorMgr_rpterr(errmgr, "Lower bound must be lower or equal to the upper bound.");
      }
      const long long count = static_cast<long long>(hi) - lo + 1;
      // This dimension is checked by itself before the element type is built, so an oversized one
      // fails early. No element type exists yet to be freed, hence the null.
      ct_check_array_size(env, name, type, count, nullptr);
      // One element type serves all indices. It is instantiated under the name of the first
      // element, such as a[lo].
      SymbType_ptr elem = Compile_InstantiateType(
          st, layer,
          NodeMgr_find_node(nmgr, ARRAY, name, ExprMgr_number(wff_env_expr_mgr(env), lo)),
          cdr(type), context);
      // The whole product is checked as well: 1000 by 1000 is a million elements though each
      // dimension is small. Nested arrays have passed the same check during the recursion, so
      // neither factor exceeds the limit and the product stays far inside a long long.
      ct_check_array_size(env, name, type, count * ct_array_elements(elem), elem);
      return SymbType_create_array(elem, lo, hi);
    }
    case NFUNCTION_TYPE: {
      // The result type sits in cdr and the argument list in car. All are instantiated before any
      // is judged.
      SymbType_ptr result = Compile_InstantiateType(st, layer, name, cdr(type), context);
      std::vector<SymbType_ptr> args;
      for (node_ptr l = car(type); l != nullptr; l = cdr(l)) {
        args.push_back(Compile_InstantiateType(st, layer, name, car(l), context));
      }
      if (!ct_function_type_ok(result)) ct_function_type_error(env, name, true);
      for (SymbType_ptr a : args) {
        if (!ct_function_type_ok(a)) ct_function_type_error(env, name, false);
      }
      // The signature keeps copies of the types.
      SymbType_ptr function = SymbType_create_nfunction(
          env, NFunction_create_uninterpreted(static_cast<int>(args.size()), args.data(), result));
      for (SymbType_ptr a : args) SymbType_destroy(a);
      SymbType_destroy(result);
      return function;
    }
    case WORDARRAY_TYPE: {
      node_ptr w = CompileFlatten_resolve_number(st, car(type), context);
      if (w == nullptr || node_get_type(w) != NUMBER) {
        ErrorMgr_error_not_constant_width_of_word_array_type(errmgr, name);
      }
      const int aw = node_get_int(w);
      SymbType_ptr elem = Compile_InstantiateType(
          st, layer, NodeMgr_find_node(nmgr, WORDARRAY, name, w), cdr(type), context);
      // Enumerated elements force the expansion into single variables even when the option is off.
      if (opt_expand_wordarrays(node_env_options(env)) || SymbType_is_enum(elem)) {
        SymbType_destroy(elem);
        // Each address becomes a variable: refuse widths that would
        // declare more variables than can be handled.
        if (aw < 0 || aw > COMPILE_MAX_EXPANDED_WORDARRAY_AWIDTH) {
          ErrorMgr_rpterr(errmgr,
                          "Size of wordarray too large: %d bits\nMaximum allowed value for "
                          "expansion is %d bits (0-2^%d)",
                          aw, COMPILE_MAX_EXPANDED_WORDARRAY_AWIDTH,
                          COMPILE_MAX_EXPANDED_WORDARRAY_AWIDTH);
        }
        // Instantiated again under an ARRAY name, as the elements are now those of an ordinary
        // array. Enumeration values declared by the first pass are constants by now and are
        // accepted silently.
        elem = Compile_InstantiateType(st, layer, NodeMgr_find_node(nmgr, ARRAY, name, w),
                                       cdr(type), context);
        // The width check above must come first, since it keeps the shift in range. A width of 3
        // gives m = 7, so the array runs over 0..7 with eight elements.
        const int m = (1 << aw) - 1;
        ct_check_array_size(env, name, type, (m + 1LL) * ct_array_elements(elem), elem);
        return SymbType_create_array(elem, 0, m);
      }
      // The element type travels in the cdr of the node, cast to a node pointer. That side must
      // not be walked or printed as an expression.
      return SymbType_create(env, SYMB_TYPE_WORDARRAY,
                             NodeMgr_new_node(nmgr, CONS, w, reinterpret_cast<node_ptr>(elem)));
    }
    case INTARRAY_TYPE: {
      SymbType_ptr elem = Compile_InstantiateType(
          st, layer, NodeMgr_find_node(nmgr, INTARRAY, name, car(type)), car(type), context);
      if (SymbType_is_enum(elem)) {
        StreamMgr_nprint_error(
            node_env_streams(env), node_env_wff_printer(env),
            "Enum/Range as element type for unbounded arrays not supported '%N'\n", type);
        SymbType_destroy(elem);  // the error below does not return
        ErrorMgr_error_not_supported_feature(errmgr, "");
      }
      // Here the element type is in car, unlike the word array above, which needs car for its
      // address width.
      return SymbType_create(
          env, SYMB_TYPE_INTARRAY,
          NodeMgr_new_node(nmgr, CONS, reinterpret_cast<node_ptr>(elem), nullptr));
    }
    default:
      ErrorMgr_internal_error(errmgr, "Compile_InstantiateType: type = %d", node_get_type(type));
  }
}

// ---------------------------------------------------------------------------
// Declarations

static node_ptr ct_resolve(SymbTable_ptr st, node_ptr name, node_ptr context) {
  return ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, name, context));
}

// A declaration owns the type it is given: one an error refuses frees the
// type before the error leaves.
[[noreturn]] static void ct_refuse(SymbType_ptr type, void (*report)(ErrorMgr_ptr, node_ptr),
                                   ErrorMgr_ptr errmgr, node_ptr name) {
  if (type != nullptr) SymbType_destroy(type);
  report(errmgr, name);
  // Reached only if a report function returned; the noreturn mark relies on it.
  UTIL_REACHED_INVALID_CODE();
}

// The resolved name of a variable or function to declare, refused when it is
// ambiguous, shadows a parameter or is declared already.
static node_ptr ct_declarable(SymbTable_ptr st, SymbLayer_ptr layer, node_ptr name,
                              SymbType_ptr type, node_ptr context) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(st));
  node_ptr r = ct_resolve(st, name, context);
  // Enumeration values are declared as bare atoms, while a top-level name resolves to a DOT with
  // an empty left side. The bare part is tested too, so that a variable x does not join a constant
  // x in the same layer.
  if (node_get_type(r) == DOT && car(r) == nullptr &&
      !SymbLayer_can_declare_constant(layer, cdr(r))) {
    ct_refuse(type, ErrorMgr_error_ambiguous, errmgr, r);
  }
  if (!SymbLayer_can_declare_var(layer, r)) {
    if (SymbTable_is_symbol_parameter(st, r)) ct_refuse(type, ErrorMgr_error_shadowing, errmgr, r);
    ct_refuse(type, ErrorMgr_error_redefining, errmgr, r);
  }
  return r;
}

bool Compile_DeclareVariable(SymbTable_ptr st, SymbLayer_ptr layer, node_ptr name,
                             SymbType_ptr type, node_ptr context, int kind) {
  // Takes over type on every path. The result tells whether a variable was declared: it is false
  // for a null type and for a single-value variable stored as a define.
  KorvuEnv_ptr env = node_env_of(st);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr r = ct_declarable(st, layer, name, type, context);
  // With a null type the call does no more than check that the name could be declared.
  if (type == nullptr) return false;
  const int tag = SymbType_get_tag(type);
  // A type with one value leaves nothing to vary: x : 5..5 becomes a define of x with the body 5,
  // unless the option asks to keep such variables. Array elements come through here one by one and
  // are treated the same.
  if (SymbType_is_enum(type) && cdr(SymbType_get_enum_type_values(type)) == nullptr &&
      !opt_keep_single_value_vars(node_env_options(env))) {
    SymbLayer_declare_define(layer, r, context, car(SymbType_get_enum_type_values(type)));
    StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                           "WARNING: single-value variable '%N' has been stored as a constant\n",
                           r);
    SymbType_destroy(type);
    return false;
  }
  // Under this option Compile_InstantiateType builds plain arrays with integer indices. A word
  // array type that is handed in directly is expanded here, with word constants as indices.
  if (SymbType_is_wordarray(type) && opt_expand_wordarrays(node_env_options(env))) {
    const int w = SymbType_get_wordarray_awidth(type);
    if (w < 0 || w > COMPILE_MAX_EXPANDED_WORDARRAY_AWIDTH) {
      SymbType_destroy(type);
      ErrorMgr_rpterr(errmgr,
                      "Size of wordarray too large: %d bits\nMaximum allowed value for expansion "
                      "is %d bits (0-2^%d)",
                      w, COMPILE_MAX_EXPANDED_WORDARRAY_AWIDTH,
                      COMPILE_MAX_EXPANDED_WORDARRAY_AWIDTH);
    }
    // The array's own name is declared before its elements. The layer receives the type, yet the
    // loop goes on reading the subtype from it, so the layer has to keep this object alive.
    SymbLayer_declare_variable_array(layer, r, type);
    auto* wmgr = utils_env_word_number_mgr(env);
    // With w = 2 this declares four elements, indexed by the two-bit words 0 to 3.
    for (uint64_t i = 0; i < (uint64_t{1} << w); ++i) {
      node_ptr idx =
          NodeMgr_find_node(nmgr, NUMBER_UNSIGNED_WORD,
                            NODE_PTR(WordNumberMgr_integer_to_word_number(wmgr, i, w)), nullptr);
      // Each element gets its own copy because the call takes over the type it is given. Elements
      // that are arrays themselves are expanded by the same recursion.
      Compile_DeclareVariable(st, layer, NodeMgr_find_node(nmgr, ARRAY, r, idx),
                              SymbType_copy(SymbType_get_wordarray_subtype(type)), context, kind);
    }
    return true;
  }
  if (SymbType_is_array(type)) {
    SymbLayer_declare_variable_array(layer, r, type);
    const int lo = SymbType_get_array_lower_bound(type);
    const int hi = SymbType_get_array_upper_bound(type);
    for (int i = lo; i <= hi; ++i) {
      node_ptr n = ExprMgr_number(wff_env_expr_mgr(env), i);
      // The index is made a known constant, unless that number has been declared before by another
      // array or range.
      if (SymbLayer_can_declare_constant(layer, n) && !SymbTable_is_symbol_declared(st, n)) {
        SymbLayer_declare_constant(layer, n);
      }
      Compile_DeclareVariable(st, layer, NodeMgr_find_node(nmgr, ARRAY, r, n),
                              SymbType_copy(SymbType_get_array_subtype(type)), context, kind);
      // Stops before the increment, which would overflow when hi is the largest int.
      if (i == hi) break;
    }
    return true;
  }
  if (tag == 6 || (tag >= 13 && tag <= 17) || tag < 2 || tag > 18) UTIL_REACHED_INVALID_CODE();
  switch (kind) {
    case Compile_Input_Var:
      SymbLayer_declare_input_var(layer, r, type);
      break;
    case Compile_Frozen_Var:
      SymbLayer_declare_frozen_var(layer, r, type);
      break;
    case Compile_State_Var:
      SymbLayer_declare_state_var(layer, r, type);
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  return true;
}

bool Compile_DeclareFunction(SymbTable_ptr st, SymbLayer_ptr layer, node_ptr name,
                             SymbType_ptr type, node_ptr context, int mode) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(st));
  node_ptr r = ct_declarable(st, layer, name, type, context);
  // ct_declarable tests the bare name of top-level symbols alone. Here the part after the dot is
  // tested for functions in any context, so m.f is refused if the layer cannot take a function f.
  if (!SymbLayer_can_declare_function(layer, cdr(r))) {
    ct_refuse(type, ErrorMgr_error_ambiguous, errmgr, r);
  }
  if (type == nullptr) return false;
  if (mode != 1) UTIL_REACHED_INVALID_CODE();
  // The layer is given the name as written with its context beside it, while variables are
  // declared by their resolved name.
  SymbLayer_declare_function(layer, name, context, type);
  return true;
}

// ---------------------------------------------------------------------------
// Word to integer

node_ptr compile_flatten_build_word_toint_ith_bit_case(KorvuEnv_ptr env, node_ptr expr, int bit,
                                                       bool complement) {
  // Builds the share of one bit in the sum: for bit 3 it is 8 if expr[3:3] equals a one-bit 1,
  // else 0. With complement the test is turned round, so the weight counts when the bit is clear.
  // The shift limits bit to 30, which the width checks in compile_flatten_rewrite_word_toint_cast
  // ensure.
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  ExprMgr_ptr emgr = wff_env_expr_mgr(env);
  auto* wmgr = utils_env_word_number_mgr(env);
  node_ptr one =
      NodeMgr_find_node(nmgr, NUMBER_UNSIGNED_WORD,
                        NODE_PTR(WordNumberMgr_integer_to_word_number(wmgr, 1, 1)), nullptr);
  node_ptr index = ExprMgr_number(emgr, bit);
  node_ptr selected =
      NodeMgr_new_node(nmgr, BIT_SELECTION, expr, NodeMgr_new_node(nmgr, COLON, index, index));
  node_ptr test = NodeMgr_new_node(nmgr, complement ? NOTEQUAL : EQUAL, selected, one);
  return NodeMgr_new_node(nmgr, IFTHENELSE,
                          NodeMgr_new_node(nmgr, COLON, test, ExprMgr_number(emgr, 1 << bit)),
                          ExprMgr_number(emgr, 0));
}

static node_ptr ct_bit_sum(KorvuEnv_ptr env, node_ptr expr, int bits, bool complement) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // Adds up the shares of the lowest bits: for the four bits 1011 this comes to 1 + 2 + 0 + 8 =
  // 11. Bit 0 is included whatever bits says, so the sum is never empty.
  node_ptr sum = compile_flatten_build_word_toint_ith_bit_case(env, expr, 0, complement);
  for (int i = 1; i < bits; ++i) {
    sum = NodeMgr_new_node(nmgr, PLUS, sum,
                           compile_flatten_build_word_toint_ith_bit_case(env, expr, i, complement));
  }
  return sum;
}

node_ptr compile_flatten_rewrite_word_toint_cast(KorvuEnv_ptr env, node_ptr expr,
                                                 SymbType_ptr type) {
  // Null means that nothing was rewritten, because the type is absent or is not a word.
  if (type == nullptr || !SymbType_is_word(type)) return nullptr;
  const int w = SymbType_get_word_width(type);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  if (SymbType_is_unsigned_word(type)) {
    // An unsigned word of 32 bits would need the weight 2^31, which an int cannot hold, so 31 is
    // the widest. A signed word may have 32, as its top bit is only tested and the weights stop at
    // 2^30.
    if (w >= 32) ErrorMgr_error_out_of_bounds_word_toint_cast(errmgr, expr);
    return ct_bit_sum(env, expr, w, false);
  }
  if (w > 32) ErrorMgr_error_out_of_bounds_word_toint_cast(errmgr, expr);
  auto* wmgr = utils_env_word_number_mgr(env);
  node_ptr zero =
      NodeMgr_find_node(nmgr, NUMBER_UNSIGNED_WORD,
                        NODE_PTR(WordNumberMgr_integer_to_word_number(wmgr, 0, 1)), nullptr);
  node_ptr top = ExprMgr_number(wff_env_expr_mgr(env), w - 1);
  node_ptr sign_test = NodeMgr_new_node(
      nmgr, EQUAL,
      NodeMgr_new_node(nmgr, BIT_SELECTION, expr, NodeMgr_new_node(nmgr, COLON, top, top)), zero);
  // The sign bit is left out of the sum, except at width 1, where bit 0 is both sign and value.
  // That still works: 0 gives 0, and 1 gives -(0 + 1) = -1.
  const int bits = w <= 2 ? 1 : w - 1;
  node_ptr positive = ct_bit_sum(env, expr, bits, false);
  // Undoes two's complement by summing the inverted lower bits, adding one and negating. For the
  // signed word 1011 the lower bits 011 invert to 100, so the result is -(4 + 1) = -5.
  node_ptr negative =
      NodeMgr_new_node(nmgr, UMINUS,
                       NodeMgr_new_node(nmgr, PLUS, ct_bit_sum(env, expr, bits, true),
                                        ExprMgr_number(wff_env_expr_mgr(env), 1)),
                       nullptr);
  // The negative form needs no test of its own: it is what remains when the top bit is not zero.
  return NodeMgr_new_node(nmgr, CASE, NodeMgr_new_node(nmgr, COLON, sign_test, positive), negative);
}
