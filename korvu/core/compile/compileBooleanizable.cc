// Whether an expression can be booleanized.

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"

namespace {

// Decides whether an expression can be turned into Boolean form by walking it from the root:
// constants are answered by kind, symbols by their type or by the expression they stand for, and
// other operators by their operands. The entry point bundles the settings into one structure
// handed down by reference; check consults the cache, check_uncached picks the case and
// check_symbol resolves names, and both call check again for subexpressions. The two values start
// at 1 because a missing cache entry reads as 0, so a stored "no" must differ from it.
enum { BOOLEANIZABLE_NO = 1, BOOLEANIZABLE_YES = 2 };

struct BooleanizableCheck {
  SymbTable_ptr st;
  bool word_unbooleanizable;
  // Holds answers by context and expression only. The word flag is not part of the key, so a cache
  // passed to several calls has to be used with the same flag.
  hash_ptr cache;
  hash_ptr forbidden_kinds;  // may be null
  KorvuEnv_ptr env;
};

bool by_type(const BooleanizableCheck& d, SymbType_ptr t) {
  if (t == nullptr) return false;
  if (SymbType_is_infinite_precision(t) || SymbType_is_intarray(t) || SymbType_is_wordarray(t)) {
    return false;
  }
  if (SymbType_is_word(t)) return !d.word_unbooleanizable;
  return true;
}

bool check(const BooleanizableCheck& d, node_ptr e, node_ptr ctx);

bool check_symbol(const BooleanizableCheck& d, node_ptr e, node_ptr ctx) {
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(d.st, e, ctx);
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  if (ResolveSymbol_is_var(rs)) return by_type(d, SymbTable_get_var_type(d.st, name));
  // A define is judged by its body, read in the context of the define and not in that of the place
  // where it is used. Actual parameters below follow the same rule.
  if (ResolveSymbol_is_define(rs)) {
    return check(d, SymbTable_get_define_body(d.st, name),
                 SymbTable_get_define_context(d.st, name));
  }
  if (ResolveSymbol_is_parameter(rs)) {
    return check(d, SymbTable_get_actual_parameter(d.st, name),
                 SymbTable_get_actual_parameter_context(d.st, name));
  }
  if (ResolveSymbol_is_function(rs)) return false;
  if (ResolveSymbol_is_constant(rs)) {
    SymbType_ptr t =
        TypeChecker_get_expression_type(SymbTable_get_type_checker(d.st), name, nullptr);
    // Only a real constant is refused here; one without a type counts as convertible.
    return t == nullptr || !SymbType_is_real(t);
  }
  if (ResolveSymbol_is_array(rs)) {
    // Strips nested arrays down to the element type, so an array of arrays of words is judged as a
    // word.
    SymbType_ptr t = SymbTable_get_variable_array_type(d.st, name);
    while (t != nullptr && SymbType_is_array(t)) t = SymbType_get_array_subtype(t);
    return by_type(d, t);
  }
  if (node_get_type(e) == ARRAY && ResolveSymbol_is_undefined(rs)) {
    // The flattened form is checked with a null context, since flattening has already applied ctx.
    return check(d, Compile_FlattenSexp(d.st, e, ctx), nullptr);
  }
  auto* wff = node_env_wff_printer(d.env);
  StreamMgr_nprint_error(node_env_streams(d.env), wff,
                         "Unexpected symbol in Compile_is_expr_booleanizable: '%N'\n", e);
  // No return follows, so the function relies on this call not coming back.
  ErrorMgr_rpterr(node_env_error_mgr(d.env), "Unexpected symbol in Compile_is_expr_booleanizable.");
}

bool check_uncached(const BooleanizableCheck& d, node_ptr e, node_ptr ctx) {
  switch (node_get_type(e)) {
    case CONTEXT:
      return check(d, cdr(e), CompileFlatten_concat_contexts(d.env, ctx, car(e)));
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
      return true;
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case NFUNCTION:
    case WORDARRAY_TYPE:
    case INTARRAY_TYPE:
    case CAST_TO_UNSIGNED_WORD:
      return false;
    case ATOM:
    case ARRAY:
    case DOT:
      return check_symbol(d, e, ctx);
    default:
      if (d.forbidden_kinds != nullptr &&
          find_assoc(d.forbidden_kinds, NODE_FROM_INT(node_get_type(e))) != nullptr) {
        return false;
      }
      // Null operands count as convertible, which lets unary operators share this line. The second
      // operand is not visited once the first has failed.
      return check(d, car(e), ctx) && check(d, cdr(e), ctx);
  }
}

bool check(const BooleanizableCheck& d, node_ptr e, node_ptr ctx) {
  if (e == nullptr) return true;
  node_ptr key = NodeMgr_find_node(node_env_node_mgr(d.env), CONTEXT, ctx, e);
  const int cached = NODE_TO_INT(static_cast<node_ptr>(find_assoc(d.cache, key)));
  if (cached != 0) return cached == BOOLEANIZABLE_YES;
  const bool res = check_uncached(d, e, ctx);
  insert_assoc(d.cache, key, NODE_FROM_INT(res ? BOOLEANIZABLE_YES : BOOLEANIZABLE_NO));
  return res;
}

}  // namespace

bool Compile_is_expr_booleanizable(SymbTable_ptr st, node_ptr expr, bool word_unbooleanizable,
                                   hash_ptr cache) {
  KorvuEnv_ptr env = node_env_of(st);
  hash_ptr own_cache = cache == nullptr ? new_assoc() : nullptr;
  const BooleanizableCheck d{st, word_unbooleanizable, cache != nullptr ? cache : own_cache,
                             compile_env_booleanize_hash(env), env};
  bool res = false;
  try {
    if (!OptsHandler_is_option_registered(node_env_options(env),
                                          "debug_compile_is_booleanizable")) {
      res = check(d, expr, nullptr);
    } else {
      ErrorMgr_ptr errors = node_env_error_mgr(env);
      const bool done = ErrorMgr_protect(errors, [&] { res = check(d, expr, nullptr); });
      if (!done) {
        auto* wff = node_env_wff_printer(env);
        StreamMgr_nprint_error(node_env_streams(env), wff,
                               "Unexpected symbol in Compile_is_expr_booleanizable: '%N'\n", expr);
        ErrorMgr_rpterr(errors, "%s", "");
      }
    }
  } catch (...) {
    // Only a hash made by this call is released; one passed in by the caller stays alive with the
    // answers stored so far.
    if (own_cache != nullptr) free_assoc(own_cache);
    throw;
  }
  if (own_cache != nullptr) free_assoc(own_cache);
  return res;
}
