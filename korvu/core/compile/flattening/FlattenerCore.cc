// The core flattener walker: the rules of every core expression kind,
// including array accesses and word constants.

#include <cinttypes>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/range_check.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// Rewrites a core expression into flat form by recursion over node kinds. flattener_core_flatten
// packs the walker, symbol table, hash and mode into a Flat, and flattener_core_rules picks the
// rule, which flattens its operands through Flat::flat. Names are resolved in the current context
// and then looked up as definitions. Arrays take the longest path: computed values become
// INTERNAL_ARRAY_STRUCT nodes, varying subscripts become if-then-else chains, and whole-array
// assignments and comparisons are split by element. The global korvu_yylineno follows the node
// being worked on and is put back on return or throw.
node_ptr master_compile_flattener_get_definition(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                                 hash_ptr def_hash, node_ptr name, int mode);

namespace {

// One flattening in progress: the walker and what travels with it.
struct Flat {
  // flattener_core_flatten fills this struct by position, so a field that is added or moved must
  // be matched in the initialiser there.
  FlattenerBase_ptr self;
  SymbTable_ptr st;
  hash_ptr def_hash;
  int mode;
  KorvuEnv_ptr env;
  NodeMgr_ptr nmgr;
  ExprMgr_ptr emgr;
  ErrorMgr_ptr errmgr;

  // Recursion goes through the base entry point and not straight to flattener_core_rules. The mode
  // stays that of the current run, while the context is the caller's choice, because flat names
  // are re-read with a null context.
  node_ptr flat(node_ptr e, node_ptr ctx) const {
    return flattener_base_throw_flatten(self, st, def_hash, e, ctx, mode);
  }
  node_ptr fresh(int kind, node_ptr l, node_ptr r) const {
    return NodeMgr_new_node(nmgr, kind, l, r);
  }
  // Goes through NodeMgr_find_node where fresh goes through NodeMgr_new_node. The rules use it for
  // terms such as ARRAY(a, 3) that also serve as names to look up in the symbol table.
  node_ptr shared(int kind, node_ptr l, node_ptr r) const {
    return NodeMgr_find_node(nmgr, kind, l, r);
  }
  // The mode is a parameter because the array rule asks for mode 1 whatever the current mode is.
  // The walker's master must be set and be a MasterCompileFlattener, since the cast is unchecked.
  node_ptr definition(node_ptr name, int m) const {
    return master_compile_flattener_get_definition(
        MASTER_COMPILE_FLATTENER(NODE_WALKER(self)->master), st, def_hash, name, m);
  }
  SymbType_ptr type_of(node_ptr e, node_ptr ctx) const {
    return TypeChecker_get_expression_type(SymbTable_get_type_checker(st), e, ctx);
  }
  WordNumberMgr_ptr words() const { return utils_env_word_number_mgr(env); }
};

}  // namespace

// Yields nullptr when the expression is not a constant; callers test for that before they look at
// the node. A constant comes back as a NUMBER or as a word number whose car holds the WordNumber.
node_ptr CompileFlatten_resolve_number(SymbTable_ptr st, node_ptr expr, node_ptr context);

// The format must take exactly one int, which is the node kind.
[[noreturn]] static void flattener_exit_with(const Flat& f, const char* fmt, int kind) {
  StreamMgr_print_error(node_env_streams(f.env), fmt, kind);
  ErrorMgr_korvu_exit(f.errmgr, 1);
}

[[noreturn]] static void error_bit_selection_assignment_not_supported(KorvuEnv_ptr env,
                                                                      node_ptr expr) {
  // The line number is moved to the expression before the message starts, so that the report is
  // tied to the assignment's left side and not to the node last flattened.
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  korvu_yylineno = node_get_lineno(expr);
  ErrorMgr_start_parsing_err(errmgr);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_nprint_error(streams, node_env_wff_printer(env), "Bit selection '%N':\n", expr);
  StreamMgr_print_error(streams,
                        "Error: Current version does not support assignment of bit selections.\n");
  ErrorMgr_finish_parsing_err(errmgr);
}

// ---------------------------------------------------------------------------
// INTERNAL_ARRAY_STRUCT

static node_ptr flattener_make_array_struct(const Flat& f, SymbType_ptr subtype, int lo, int hi,
                                            const std::vector<node_ptr>& elements) {
  // The node keeps a bare pointer to this block, so the block has to live as long as any node that
  // refers to it. It is recorded in the master's array_blocks list, which is where its ownership
  // lies.
  node_ptr* block = ALLOC(node_ptr, elements.size() + 1);
  Slist_push(MASTER_COMPILE_FLATTENER(NODE_WALKER(f.self)->master)->array_blocks, block);
  for (size_t i = 0; i < elements.size(); ++i) block[i] = elements[i];
  // Layout of the result: car is TYPEOF(subtype, TWODOTS(lo, hi)) and cdr is the block. The type
  // and the block are not nodes although they are cast to node_ptr, so generic code must not walk
  // into them. The accessors below depend on this exact shape. The block is newly allocated, so
  // two structures with equal elements are still different nodes.
  node_ptr bounds = f.shared(TWODOTS, ExprMgr_number(f.emgr, lo), ExprMgr_number(f.emgr, hi));
  node_ptr type = f.shared(TYPEOF, reinterpret_cast<node_ptr>(subtype), bounds);
  return f.shared(INTERNAL_ARRAY_STRUCT, type, reinterpret_cast<node_ptr>(block));
}

int Compile_get_internal_array_lower_bound(node_ptr s) {
  return node_get_int(car(cdr(car(s))));
}
int Compile_get_internal_array_upper_bound(node_ptr s) {
  return node_get_int(cdr(cdr(car(s))));
}
// The constructors in this file store the type of the whole array here, not that of an element. It
// is null when a write rebuilt an array define, so callers must allow for that.
void* Compile_get_internal_array_subtype(node_ptr s) {
  return car(car(s));
}
// Element i of the array sits at position i - lower bound, not at position i.
node_ptr* Compile_get_internal_array_local_array(node_ptr s) {
  return reinterpret_cast<node_ptr*>(cdr(s));
}
// Both bounds are inclusive: for -1..2 the size is 2 - (-1) + 1 = 4.
int Compile_get_internal_array_local_array_size(node_ptr s) {
  return Compile_get_internal_array_upper_bound(s) - Compile_get_internal_array_lower_bound(s) + 1;
}

// ---------------------------------------------------------------------------
// Arrays

static bool flattener_expand_wordarrays(const Flat& f) {
  return opt_expand_wordarrays(node_env_options(f.env));
}

// The array type a constant array is built for: the type of the variable
// named by typeof(x), or the type written in place.
static SymbType_ptr flattener_const_array_type(const Flat& f, node_ptr w) {
  if (node_get_type(w) == TYPEOF) {
    // The operand has been flattened by the caller, so its name is already complete and is
    // resolved with a null context.
    ResolveSymbol_ptr rs = SymbTable_resolve_symbol(f.st, car(w), nullptr);
    if (ResolveSymbol_is_error(rs)) ResolveSymbol_throw_error(rs, f.env);
    node_ptr x = ResolveSymbol_get_resolved_name(rs);
    // Tested before the plain variable case, because the type of an array symbol is fetched with a
    // different call.
    if (SymbTable_is_symbol_variable_array(f.st, x))
      return SymbTable_get_variable_array_type(f.st, x);
    if (SymbTable_is_symbol_var(f.st, x)) return SymbTable_get_var_type(f.st, x);
    ErrorMgr_rpterr_node(f.errmgr, x, "Error is neither a variable nor an array: ");
  }
  SymbType_ptr t = SymbType_from_node(f.env, car(w));
  if (SymbType_is_error(t)) {
    ErrorMgr_rpterr_node(f.errmgr, car(w), "Error the type is not a valid type");
  }
  return t;
}

// CONSTARRAY(W, V): an array whose elements are separate expressions
// becomes a structure with V at every index; an integer array, or a word
// array kept whole, stays a constant-array term.
static node_ptr flattener_core_const_array(const Flat& f, node_ptr e, node_ptr ctx) {
  // The type operand is flattened first because its kind decides the rest. A null operand, or one
  // that is neither TYPEOF nor ITYPE, names no type to look up, and the term is rebuilt with
  // flattened operands.
  node_ptr w = f.flat(car(e), ctx);
  node_ptr v = f.flat(cdr(e), ctx);
  if (w == nullptr || (node_get_type(w) != TYPEOF && node_get_type(w) != ITYPE)) {
    return f.fresh(CONST_ARRAY, w, v);
  }
  SymbType_ptr t = flattener_const_array_type(f, w);
  int lo = 0;
  int hi = 0;
  if (SymbType_is_array(t)) {
    lo = SymbType_get_array_lower_bound(t);
    hi = SymbType_get_array_upper_bound(t);
  } else if (SymbType_is_wordarray(t) && flattener_expand_wordarrays(f)) {
    hi = static_cast<int>((int64_t{1} << SymbType_get_wordarray_awidth(t)) - 1);
  } else {
    return f.fresh(CONST_ARRAY, w, v);
  }
  // Every position holds the same node v, which was flattened once. For bounds 2..4 the vector has
  // 4 - 2 + 1 = 3 entries.
  return flattener_make_array_struct(f, t, lo, hi, std::vector<node_ptr>(hi - lo + 1, v));
}

// The index range of an array value.
static bool flattener_array_bounds(const Flat& f, node_ptr a, int* lo, int* hi) {
  for (;;) {
    if (a == nullptr) return false;
    const int kind = node_get_type(a);
    if (SymbTable_is_symbol_variable_array(f.st, a)) {
      SymbType_ptr t = SymbTable_get_variable_array_type(f.st, a);
      if (SymbType_is_array(t)) {
        *lo = SymbType_get_array_lower_bound(t);
        *hi = SymbType_get_array_upper_bound(t);
        return true;
      }
      if (SymbType_is_wordarray(t) && flattener_expand_wordarrays(f)) {
        // An address of w bits gives indices 0 to 2^w - 1, so width 4 gives 0..15. From width 31
        // on the shift would overflow an int, so the upper bound is capped at INT32_MAX.
        const int w = SymbType_get_wordarray_awidth(t);
        *lo = 0;
        *hi = w >= 31 ? INT32_MAX : (1 << w) - 1;
        return true;
      }
      ErrorMgr_rpterr(f.errmgr, "Unexpected array type");
    }
    if (SymbTable_is_symbol_array_define(f.st, a)) {
      *lo = 0;
      *hi = llength(car(SymbTable_get_array_define_body(f.st, a))) - 1;
      return true;
    }
    if (SymbTable_is_symbol_define(f.st, a)) {
      // The flattened body is used, so the loop goes on with a value whose names are already
      // resolved.
      a = SymbTable_get_define_flatten_body(f.st, a);
      continue;
    }
    if (kind == CASE || kind == IFTHENELSE) {
      // car(a) is the COLON of the first branch, and its cdr is the value chosen there.
      a = cdar(a);
      continue;
    }
    if (kind == NEXT || kind == SMALLINIT) {
      a = car(a);
      continue;
    }
    if (kind == INTERNAL_ARRAY_STRUCT) {
      *lo = Compile_get_internal_array_lower_bound(a);
      *hi = Compile_get_internal_array_upper_bound(a);
      return true;
    }
    return false;
  }
}

// The constant of value i in the type of an index expression.
static node_ptr flattener_index_constant(const Flat& f, SymbType_ptr index_type, int i) {
  if (index_type != nullptr && SymbType_is_word(index_type)) {
    const int w = SymbType_get_word_width(index_type);
    if (SymbType_is_signed_word(index_type)) {
      return f.shared(NUMBER_SIGNED_WORD,
                      NODE_PTR(WordNumberMgr_signed_integer_to_word_number(f.words(), i, w)),
                      nullptr);
    }
    return f.shared(NUMBER_UNSIGNED_WORD,
                    NODE_PTR(WordNumberMgr_integer_to_word_number(f.words(), i, w)), nullptr);
  }
  return ExprMgr_number(f.emgr, i);
}

// Carries the current korvu_yylineno, so it has to be made while the offending node is still being
// flattened.
static node_ptr flattener_out_of_bounds_failure(const Flat& f) {
  return ErrorMgr_failure_make(f.errmgr, "array access out of bounds", FAILURE_ARRAY_OUT_OF_BOUNDS,
                               korvu_yylineno);
}

// A constant index as an integer: a word by its unsigned value.
static bool flattener_index_value(node_ptr n, int64_t* value) {
  if (n == nullptr) return false;
  if (node_get_type(n) == NUMBER) {
    *value = node_get_int(n);
    return true;
  }
  if (node_get_type(n) == NUMBER_UNSIGNED_WORD || node_get_type(n) == NUMBER_SIGNED_WORD) {
    *value = static_cast<int64_t>(
        WordNumber_get_unsigned_value(reinterpret_cast<WordNumber_ptr>(car(n))));
    return true;
  }
  return false;
}

// Turns a subscript into explicit element reads. With next set, each element is wrapped in NEXT
// but the index is not, so next(a)[i] reads the next value of the element that the current i
// selects.
static node_ptr flattener_core_construct_array_multiplexer(const Flat& f, node_ptr array,
                                                           node_ptr index, bool next) {
  int lo;
  int hi;
  if (SymbTable_is_symbol_variable_array(f.st, array) ||
      SymbTable_is_symbol_array_define(f.st, array)) {
    // The test just above guarantees a symbol whose bounds are known, so the result needs no
    // check.
    flattener_array_bounds(f, array, &lo, &hi);
  } else {
    SymbType_ptr t = f.type_of(array, nullptr);
    if (t == nullptr || !SymbType_is_array(t)) ErrorMgr_error_lhs_of_index_is_not_array(f.errmgr);
    lo = SymbType_get_array_lower_bound(t);
    hi = SymbType_get_array_upper_bound(t);
  }
  // Kept apart from hi, which may shrink below: the fallback element is the last one declared,
  // even if the index type cannot reach it.
  const int declared_hi = hi;
  SymbType_ptr it = f.type_of(index, nullptr);
  // Cuts the range down to what the index word can hold, so that no comparison uses a constant
  // that does not fit. An unsigned word of width 3 has d = 7, so an array 0..9 is compared at
  // 0..7. A signed word of width 3 has d = 3 and covers -4..3.
  if (it != nullptr && SymbType_is_word(it)) {
    const int w = SymbType_get_word_width(it);
    const bool is_signed = SymbType_is_signed_word(it);
    // Widths of 63 and more would overflow the shift, and bounds are ints anyway, so the largest
    // 64-bit value serves as no limit.
    const int64_t d =
        w >= 63 ? INT64_MAX : (is_signed ? (int64_t{1} << (w - 1)) - 1 : (int64_t{1} << w) - 1);
    if (!is_signed && lo < 0) lo = 0;
    if (is_signed && lo < -(d + 1)) lo = static_cast<int>(-(d + 1));
    if (hi > 0 && hi > d) hi = static_cast<int>(d);
  }
  int64_t value;
  // A constant index needs no chain: it is checked against the bounds and becomes a single ARRAY
  // term.
  if (flattener_index_value(CompileFlatten_resolve_number(f.st, index, nullptr), &value)) {
    if (value < lo || value > hi) {
      ErrorMgr_error_array_out_of_bounds(f.errmgr, static_cast<int>(value), lo, hi);
    }
    node_ptr r = f.shared(ARRAY, array, ExprMgr_number(f.emgr, static_cast<int>(value)));
    return next ? f.shared(NEXT, r, nullptr) : r;
  }
  // An index outside the array reads its last element, as the solver
  // encoding reads the end of the chain. A failure at the end was read
  // as TRUE by some engines and as an error by others.
  auto element = [&](node_ptr c) {
    node_ptr elem = f.flat(f.shared(ARRAY, array, c), nullptr);
    return next ? f.shared(NEXT, elem, nullptr) : elem;
  };
  // The end of the chain. If the declared last index lies outside the index type, as 9 does for a
  // 3-bit word, it is written as a plain integer, because a word constant of that type could not
  // hold it.
  node_ptr result = element(declared_hi <= hi ? flattener_index_constant(f, it, declared_hi)
                                              : ExprMgr_number(f.emgr, declared_hi));
  // Counted wide: the lowest index may be the smallest int.
  for (long long i = std::min<long long>(hi, declared_hi - 1LL); i >= lo; --i) {
    node_ptr c = flattener_index_constant(f, it, static_cast<int>(i));
    result = ExprMgr_ite(f.emgr, ExprMgr_equal(f.emgr, index, c, f.st), element(c), result, f.st);
  }
  return result;
}

// Moves a subscript from a case expression into its branch values: (c ? a : b)[i] becomes c ? a[i]
// : b[i]. The structure of the case is kept, and each leaf is flattened again as an array access
// of its own.
static node_ptr flattener_core_push_array_index_down(const Flat& f, node_ptr x, node_ptr index,
                                                     bool next) {
  switch (node_get_type(x)) {
    case FAILURE:
      // A failure branch has no elements to select, so it passes through unchanged.
      return x;
    case NEXT:
      // The NEXT is dropped here and carried as a flag, to be put back at the conditions and
      // leaves.
      return flattener_core_push_array_index_down(f, car(x), index, true);
    case CASE:
    case IFTHENELSE:
      return f.shared(node_get_type(x),
                      flattener_core_push_array_index_down(f, car(x), index, next),
                      flattener_core_push_array_index_down(f, cdr(x), index, next));
    case COLON:
      // The condition is under the next operator too: next(c ? a : b) reads c in the next state,
      // so leaving it bare would choose the branch by the current state.
      return f.shared(COLON, next ? f.shared(NEXT, car(x), nullptr) : car(x),
                      flattener_core_push_array_index_down(f, cdr(x), index, next));
    default: {
      node_ptr s;
      // With a constant index, the element itself is a symbol, so NEXT goes around the whole
      // access. Otherwise NEXT stays on the array, and flattening splits it off again before it
      // builds the chain over the elements.
      if (node_get_type(index) == NUMBER) {
        s = f.shared(ARRAY, x, index);
        if (next) s = f.shared(NEXT, s, nullptr);
      } else {
        s = f.shared(ARRAY, next ? f.shared(NEXT, x, nullptr) : x, index);
      }
      return f.flat(s, nullptr);
    }
  }
}

static node_ptr flattener_struct_read(const Flat& f, node_ptr s, node_ptr idx, int wrap,
                                      node_ptr ctx);

static node_ptr flattener_core_array(const Flat& f, node_ptr e, node_ptr ctx) {
  // The whole access may be a symbol by itself, such as an element declared under the name a[3].
  // That reading is tried first, and an error here just means the parts have to be looked at
  // separately.
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(f.st, e, ctx);
  if (ResolveSymbol_is_defined(rs) && !ResolveSymbol_is_error(rs)) {
    return f.definition(ResolveSymbol_get_resolved_name(rs), f.mode);
  }
  node_ptr base = car(e);
  bool next = false;
  // NEXT is taken off so that the bare name can be resolved; it is put back around the finished
  // result.
  if (node_get_type(base) == NEXT) {
    base = car(base);
    next = true;
  }
  node_ptr c = ctx;
  node_ptr array = f.flat(base, c);
  // A define that stands for an array is replaced by its body until something other than a define
  // is left. Each body is flattened in the context where the define was declared, because its
  // names belong there.
  while (array != nullptr && SymbTable_is_symbol_define(f.st, array)) {
    base = SymbTable_get_define_body(f.st, array);
    c = SymbTable_get_define_context(f.st, array);
    array = f.flat(base, c);
  }
  // The body of a define may itself be a next expression. Together with an outer next that would
  // read two steps ahead, which is rejected.
  if (array != nullptr && node_get_type(array) == NEXT) {
    if (next) ErrorMgr_rpterr(f.errmgr, "Nested next operator.\n");
    array = car(array);
    next = true;
  }
  // Flattened in ctx and not in c: the subscript was written at the place of use, even when the
  // array came from a define in another context.
  node_ptr idx = f.flat(cdr(e), ctx);
  // A computed array value (a constant array, a write) has its elements at
  // hand: a subscript reads them as READ does, rather than leaving a name
  // that no symbol stands for.
  if (array != nullptr && node_get_type(array) == INTERNAL_ARRAY_STRUCT) {
    return flattener_struct_read(f, array, idx, next ? NEXT : 0, ctx);
  }
  node_ptr n = CompileFlatten_resolve_number(f.st, idx, ctx);
  // An index that is not constant stays as its flattened expression and is sent to the multiplexer
  // below.
  if (n == nullptr) n = idx;
  SymbType_ptr t = array == nullptr ? nullptr : f.type_of(array, nullptr);
  // Elements of a plain array are named by integers, so a constant word index is turned into a
  // NUMBER first. Word arrays keep the word, since its width is checked against the address width
  // below.
  if ((node_get_type(n) == NUMBER_UNSIGNED_WORD || node_get_type(n) == NUMBER_SIGNED_WORD) &&
      t != nullptr && SymbType_is_array(t)) {
    n = ExprMgr_number(
        f.emgr,
        static_cast<int>(WordNumber_get_unsigned_value(reinterpret_cast<WordNumber_ptr>(car(n)))));
  }
  if (array != nullptr && (node_get_type(array) == CASE || node_get_type(array) == IFTHENELSE)) {
    return flattener_core_push_array_index_down(f, array, n, next);
  }
  // Past this test the index is a constant. Everything below builds one access instead of a chain.
  if (node_get_type(n) != NUMBER && node_get_type(n) != NUMBER_UNSIGNED_WORD) {
    return flattener_core_construct_array_multiplexer(f, array, n, next);
  }
  const bool expanded_wa =
      t != nullptr && SymbType_is_wordarray(t) && flattener_expand_wordarrays(f);
  if (t == nullptr || (!SymbType_is_array(t) && !expanded_wa && !SymbType_is_intarray(t))) {
    ErrorMgr_error_lhs_of_index_is_not_array(f.errmgr);
  }
  if (SymbType_is_array(t)) {
    const int v = node_get_int(n);
    const int lo = SymbType_get_array_lower_bound(t);
    const int hi = SymbType_get_array_upper_bound(t);
    if (node_get_type(n) != NUMBER || v < lo || v > hi) {
      ErrorMgr_error_array_out_of_bounds(f.errmgr, v, lo, hi);
    }
  } else if (expanded_wa) {
    const int aw = SymbType_get_wordarray_awidth(t);
    // A plain integer has no width and counts as 0, so it does not match a word array's address
    // width and ends in the error below.
    const int iw = node_get_type(n) == NUMBER
                       ? 0
                       : WordNumber_get_width(reinterpret_cast<WordNumber_ptr>(car(n)));
    if (aw != iw) {
      ErrorMgr_rpterr(f.errmgr, "Word array index of different size:Expected %d found %d", aw, iw);
    }
  }
  // An integer array has no separate element symbols, so the access stays a WAREAD term over the
  // array as a whole. NEXT goes on the array operand here, not around the read.
  if (SymbType_is_intarray(t)) {
    node_ptr l = f.mode == Flattener_Expand_Def_Mode ? f.definition(array, 1) : array;
    if (next) l = f.shared(NEXT, l, nullptr);
    return f.shared(WAREAD, l, n);
  }
  node_ptr r = f.shared(ARRAY, array, n);
  // In expanding mode the element may itself be a define, so its definition takes the place of the
  // name.
  if (f.mode == Flattener_Expand_Def_Mode) r = f.definition(r, 1);
  // Added last, after the definition lookup, which needs the bare element name. In this way
  // next(a)[2] ends up as next(a[2]).
  if (next) r = f.shared(NEXT, r, nullptr);
  return r;
}

// Element-wise comparison or assignment of two whole arrays.
static node_ptr _flatten_resolve_array_simp_eq(const Flat& f, node_ptr l, int kind, node_ptr r,
                                               node_ptr ctx) {
  (void)ctx;
  // A next or init around a whole array is taken off here and put back around each element, so
  // next(a) := b over 0..1 gives next(a[0]) := b[0] and next(a[1]) := b[1].
  int lwrap = 0;
  int rwrap = 0;
  if (node_get_type(l) == NEXT || node_get_type(l) == SMALLINIT) {
    lwrap = node_get_type(l);
    l = car(l);
  }
  if (node_get_type(r) == NEXT || node_get_type(r) == SMALLINIT) {
    rwrap = node_get_type(r);
    r = car(r);
  }
  int lo;
  int hi;
  int rlo;
  int rhi;
  // One side is a whole array; the other may be anything the user wrote
  // ("init(a) := FALSE").
  if (!flattener_array_bounds(f, l, &lo, &hi) || !flattener_array_bounds(f, r, &rlo, &rhi)) {
    ErrorMgr_rpterr(f.errmgr, "an array can only be assigned or compared to an array");
  }
  // Stays null until the first element has been handled, which avoids a neutral TRUE or FALSE at
  // the end of the result.
  node_ptr res = nullptr;
  // Counted wide: the lowest index may be the smallest int.
  for (long long i = hi; i >= lo; --i) {
    node_ptr ci = ExprMgr_number(f.emgr, static_cast<int>(i));
    // Each element access goes through the array rule again, which handles variables, defines and
    // structures alike.
    node_ptr li = f.flat(f.shared(ARRAY, l, ci), nullptr);
    node_ptr ri = f.flat(f.shared(ARRAY, r, ci), nullptr);
    if (lwrap) li = f.shared(lwrap, li, nullptr);
    if (rwrap) ri = f.shared(rwrap, ri, nullptr);
    node_ptr item;
    if (kind == EQDEF) {
      // Assignments are built as plain nodes and joined by AND below, without the ExprMgr calls
      // used for comparisons, so the EQDEF nodes stay in the result as they are.
      item = f.fresh(EQDEF, li, ri);
    } else if (kind == EQUAL) {
      item = ExprMgr_equal(f.emgr, li, ri, f.st);
    } else {
      item = ExprMgr_notequal(f.emgr, li, ri, f.st);
    }
    if (res == nullptr) {
      res = item;
    } else if (kind == EQUAL) {
      // Arrays are equal if all elements are equal, and differ if at least one pair differs, hence
      // AND here and OR in the next branch. The loop runs downwards, so the lowest index comes
      // first in the joined term.
      res = ExprMgr_and(f.emgr, item, res);
    } else if (kind == NOTEQUAL) {
      res = ExprMgr_or(f.emgr, item, res);
    } else {
      res = f.fresh(AND, item, res);
    }
  }
  return res;
}

// Looks through one NEXT. A structure counts as a whole array just as a declared array variable
// does.
static bool flattener_is_whole_array(const Flat& f, node_ptr e) {
  if (e == nullptr) return false;
  if (node_get_type(e) == NEXT) e = car(e);
  return node_get_type(e) == INTERNAL_ARRAY_STRUCT || SymbTable_is_symbol_variable_array(f.st, e);
}

// Whether a case's chain of first values ends in a whole array.
static bool flattener_case_reaches_array(const Flat& f, node_ptr e) {
  while (e != nullptr && (node_get_type(e) == CASE || node_get_type(e) == IFTHENELSE)) e = cdar(e);
  return e != nullptr && (node_get_type(e) == CASE || flattener_is_whole_array(f, e));
}

// A wrap of 0 means no wrapper; otherwise it is the node kind to put around the element, NEXT or
// SMALLINIT.
static node_ptr flattener_wrap(const Flat& f, int wrap, node_ptr e) {
  return wrap == 0 ? e : f.shared(wrap, e, nullptr);
}

// Reads element idx of a structure, a constant index directly, any other
// as a chain over the elements ending in the last one.
static node_ptr flattener_struct_read(const Flat& f, node_ptr s, node_ptr idx, int wrap,
                                      node_ptr ctx) {
  const int lo = Compile_get_internal_array_lower_bound(s);
  const int hi = Compile_get_internal_array_upper_bound(s);
  node_ptr* elems = Compile_get_internal_array_local_array(s);
  int64_t value;
  if (flattener_index_value(CompileFlatten_resolve_number(f.st, idx, ctx), &value)) {
    if (value < lo || value > hi)
      ErrorMgr_error_array_out_of_bounds(f.errmgr, static_cast<int>(value), lo, hi);
    // The block starts at position 0 whatever the lower bound is: index 5 of an array 3..7 is at
    // position 2.
    return flattener_wrap(f, wrap, elems[value - lo]);
  }
  SymbType_ptr it = f.type_of(idx, nullptr);
  // An index outside reads the last element, as in the multiplexer.
  node_ptr res = flattener_wrap(f, wrap, elems[hi - lo]);
  // Counted wide: the lowest index may be the smallest int.
  for (long long j = static_cast<long long>(hi) - 1; j >= lo; --j) {
    node_ptr c = flattener_index_constant(f, it, static_cast<int>(j));
    res = ExprMgr_ite(f.emgr, ExprMgr_equal(f.emgr, idx, c, f.st),
                      flattener_wrap(f, wrap, elems[j - lo]), res, f.st);
  }
  return res;
}

// Expects l and idx already flattened. It chooses by the form of the array value: a case is split
// by branch, a structure is read at once, a symbol goes to the array rule, and a remaining integer
// or word array keeps its WAREAD term.
static node_ptr flattener_core_wa_read(const Flat& f, node_ptr l, node_ptr idx, node_ptr ctx) {
  const int lk = node_get_type(l);
  if (lk == CASE || lk == IFTHENELSE) {
    // cdar(l) is the value of the first branch and cdr(l) the rest of the case. Flattening a
    // WAREAD over the rest comes back here, so the recursion ends at the last alternative.
    node_ptr t = f.flat(f.shared(WAREAD, cdar(l), idx), nullptr);
    // A failure that ends the case is replaced by an out-of-bounds failure, so that the report
    // speaks of the array access.
    node_ptr rest = node_get_type(cdr(l)) == FAILURE
                        ? flattener_out_of_bounds_failure(f)
                        : f.flat(f.shared(WAREAD, cdr(l), idx), nullptr);
    return f.fresh(lk, f.fresh(COLON, caar(l), t), rest);
  }
  const int wrap = lk == NEXT || lk == SMALLINIT ? lk : 0;
  node_ptr base = wrap != 0 ? car(l) : l;
  if (node_get_type(base) == INTERNAL_ARRAY_STRUCT)
    return flattener_struct_read(f, base, idx, wrap, ctx);
  if (SymbTable_is_symbol_variable_array(f.st, base) ||
      SymbTable_is_symbol_array_define(f.st, base)) {
    // The wrapped l is passed on, not base, so the array rule still sees the NEXT.
    return f.flat(f.shared(ARRAY, l, idx), nullptr);
  }
  SymbType_ptr t = f.type_of(l, nullptr);
  if (t == nullptr || SymbType_is_error(t)) ErrorMgr_korvu_exit(f.errmgr, 1);
  if (SymbType_is_intarray(t) || SymbType_is_wordarray(t)) return f.fresh(WAREAD, l, idx);
  if (SymbType_is_array(t))
    return flattener_core_construct_array_multiplexer(f, base, idx, wrap == NEXT);
  UTIL_REACHED_INVALID_CODE();
}

// The result is a new array value and the old one is not changed. As in the read, a case is split
// by branch, and integer or word arrays without known elements keep a WAWRITE term.
static node_ptr flattener_core_wa_write(const Flat& f, node_ptr a, node_ptr idx, node_ptr val,
                                        node_ptr ctx) {
  const int ak = node_get_type(a);
  if (ak == CASE || ak == IFTHENELSE) {
    // WAWRITE has three operands but a node has two fields, so index and value travel in an inner
    // WAWRITE pair: WAWRITE(a, WAWRITE(idx, val)).
    node_ptr t = f.flat(f.shared(WAWRITE, cdar(a), f.shared(WAWRITE, idx, val)), nullptr);
    node_ptr rest = node_get_type(cdr(a)) == FAILURE
                        ? cdr(a)
                        : f.flat(f.shared(WAWRITE, cdr(a), f.shared(WAWRITE, idx, val)), nullptr);
    return f.fresh(ak, f.fresh(COLON, caar(a), t), rest);
  }
  const bool next = ak == NEXT;
  node_ptr base = next ? car(a) : a;
  const bool is_struct = node_get_type(base) == INTERNAL_ARRAY_STRUCT;
  if (!is_struct && !SymbTable_is_symbol_variable_array(f.st, base) &&
      !SymbTable_is_symbol_array_define(f.st, base)) {
    SymbType_ptr t = f.type_of(a, nullptr);
    if (t == nullptr || SymbType_is_error(t)) ErrorMgr_korvu_exit(f.errmgr, 1);
    if (SymbType_is_intarray(t) || SymbType_is_wordarray(t)) {
      return f.fresh(WAWRITE, a, f.fresh(WAWRITE, idx, val));
    }
    ErrorMgr_rpterr(f.errmgr, "Unexpected array type");
  }
  // Rebuilt element by element.
  int lo;
  int hi;
  flattener_array_bounds(f, base, &lo, &hi);
  int64_t value = 0;
  const bool constant =
      flattener_index_value(CompileFlatten_resolve_number(f.st, idx, ctx), &value);
  // Checked before the loop, where an index outside the range would match no element and the write
  // would be lost without a message.
  if (constant && (value < lo || value > hi)) {
    ErrorMgr_error_array_out_of_bounds(f.errmgr, static_cast<int>(value), lo, hi);
  }
  SymbType_ptr it = f.type_of(idx, nullptr);
  // Sized for inclusive bounds; the loop below fills every position, so no null stays behind.
  std::vector<node_ptr> elems(static_cast<size_t>(hi - lo + 1));
  // Counted wide: the lowest index may be the smallest int.
  for (long long j = hi; j >= lo; --j) {
    node_ptr c = flattener_index_constant(f, it, static_cast<int>(j));
    node_ptr old;
    if (is_struct) {
      // The elements of a structure are already flat and just need the wrapper, while those of a
      // symbol are looked up through the array rule.
      old =
          flattener_wrap(f, next ? NEXT : 0, Compile_get_internal_array_local_array(base)[j - lo]);
    } else {
      node_ptr s = f.shared(ARRAY, base, c);
      old = f.flat(next ? f.shared(NEXT, s, nullptr) : s, nullptr);
    }
    elems[static_cast<size_t>(j - lo)] =
        constant ? (value == j ? val : old)
                 : ExprMgr_ite(f.emgr, ExprMgr_notequal(f.emgr, idx, c, f.st), old, val, f.st);
  }
  // An array define has no declared array type to record, so its structure gets a null one.
  SymbType_ptr subtype = is_struct
                             ? static_cast<SymbType_ptr>(Compile_get_internal_array_subtype(base))
                         : SymbTable_is_symbol_variable_array(f.st, base)
                             ? SymbTable_get_variable_array_type(f.st, base)
                             : nullptr;
  return flattener_make_array_struct(f, subtype, lo, hi, elems);
}

// ---------------------------------------------------------------------------
// Assignments, casts and word constants

static node_ptr flattener_core_assign(const Flat& f, node_ptr e, node_ptr ctx) {
  node_ptr l = car(e);
  node_ptr n;
  node_ptr new_left;
  // n is the bare target, used for the symbol tests, and new_left is the same target with its next
  // or init put back, used in the result. Testing new_left would fail, because a wrapped name is
  // not a symbol.
  if (node_get_type(l) == NEXT || node_get_type(l) == SMALLINIT) {
    n = f.flat(car(l), ctx);
    new_left = f.fresh(node_get_type(l), n, nullptr);
  } else {
    n = f.flat(l, ctx);
    new_left = n;
  }
  node_ptr right = f.flat(cdr(e), ctx);
  // A left side such as a[i] with a varying i has been flattened into an if-then-else chain, which
  // names no single variable to assign.
  if (n != nullptr && (node_get_type(n) == CASE || node_get_type(n) == IFTHENELSE)) {
    ErrorMgr_rpterr(f.errmgr,
                    "Expressions not allowed in array subscripts on left hand side of assignments");
  }
  if (n != nullptr && node_get_type(n) != BIT_SELECTION) {
    // A bit selection is left out because it is not a name; it gets a message of its own below.
    ResolveSymbol_ptr rs = SymbTable_resolve_symbol(f.st, n, ctx);
    if (ResolveSymbol_is_array(rs) || ResolveSymbol_is_var(rs)) {
      n = ResolveSymbol_get_resolved_name(rs);
    }
  }
  // Comes before the test for plain variables and splits the assignment into one per element.
  if (n != nullptr && SymbTable_is_symbol_variable_array(f.st, n)) {
    return _flatten_resolve_array_simp_eq(f, new_left, EQDEF, right, ctx);
  }
  if (n != nullptr && node_get_type(n) == BIT_SELECTION) {
    error_bit_selection_assignment_not_supported(f.env, l);
  }
  if (n != nullptr && SymbTable_is_symbol_var(f.st, n)) return f.fresh(EQDEF, new_left, right);
  ErrorMgr_error_assign_expected_var(f.errmgr, e);
}

// A null type gives false, so callers need no check of their own.
static bool flattener_int_like(SymbType_ptr t) {
  return t != nullptr && (SymbType_is_infinite_precision(t) || SymbType_is_pure_int_enum(t));
}

static node_ptr flattener_cast_toint(const Flat& f, node_ptr e, node_ptr ctx) {
  node_ptr x = f.flat(car(e), ctx);
  SymbType_ptr t = f.type_of(x, nullptr);
  // A value that is already an integer needs no cast node, so the cast vanishes.
  if (flattener_int_like(t)) return x;
  if (t != nullptr && SymbType_is_boolean(t)) {
    // A boolean becomes x ? 1 : 0. This is also what lets flattener_count add up its arguments.
    return f.fresh(IFTHENELSE, f.fresh(COLON, x, ExprMgr_number(f.emgr, 1)),
                   ExprMgr_number(f.emgr, 0));
  }
  if (t != nullptr && SymbType_is_word(t)) return f.fresh(CAST_TOINT, x, nullptr);
  ErrorMgr_error_invalid_toint_cast(f.errmgr, x);
}

static node_ptr flattener_cast_bool(const Flat& f, node_ptr e, node_ptr ctx) {
  node_ptr x = f.flat(car(e), ctx);
  SymbType_ptr t = f.type_of(x, nullptr);
  // Casting a boolean to boolean is the identity.
  if (t != nullptr && SymbType_is_boolean(t)) return x;
  node_ptr zero;
  if (flattener_int_like(t)) {
    zero = ExprMgr_number(f.emgr, 0);
  } else if (t != nullptr && SymbType_is_word_1(t)) {
    // The zero must have the type of the operand: an unsigned word of width 1 for a one-bit word,
    // and a plain integer for the integer types.
    zero = f.shared(NUMBER_UNSIGNED_WORD,
                    NODE_PTR(WordNumberMgr_integer_to_word_number(f.words(), 0, 1)), nullptr);
  } else {
    ErrorMgr_error_invalid_bool_cast(f.errmgr, x);
  }
  // Any value other than zero counts as true: the case gives FALSE for x = 0 and TRUE otherwise,
  // so bool(5) is TRUE.
  return f.fresh(CASE, f.fresh(COLON, f.fresh(EQUAL, x, zero), ExprMgr_false(f.emgr)),
                 ExprMgr_true(f.emgr));
}

static node_ptr flattener_count(const Flat& f, node_ptr e, node_ptr ctx) {
  node_ptr sum = nullptr;
  for (node_ptr l = car(e); l != nullptr; l = cdr(l)) {
    // The argument is not flattened yet, so its type is asked for in ctx and not with a null
    // context.
    SymbType_ptr t = f.type_of(car(l), ctx);
    if (t == nullptr || !SymbType_is_boolean(t))
      ErrorMgr_error_invalid_count_operator(f.errmgr, car(l));
    node_ptr term = f.flat(f.fresh(CAST_TOINT, car(l), nullptr), ctx);
    // Terms are added at the front: count(a, b, c) becomes c + (b + a), each operand being an
    // if-then-else of 1 and 0. An empty list gives a null result.
    sum = sum == nullptr ? term : f.fresh(PLUS, term, sum);
  }
  return sum;
}

static node_ptr flattener_word_constant(const Flat& f, node_ptr e, node_ptr ctx) {
  // Both operands are flattened before they are resolved, so a define that stands for a number is
  // accepted as value or width.
  node_ptr value = CompileFlatten_resolve_number(f.st, f.flat(car(e), ctx), ctx);
  node_ptr width = CompileFlatten_resolve_number(f.st, f.flat(cdr(e), ctx), ctx);
  if (width == nullptr) {
    ErrorMgr_rpterr(f.errmgr, "width specifier of swconst/uwconst operator is not a constant");
  }
  int64_t w;
  if (node_get_type(width) == NUMBER) {
    w = node_get_int(width);
  } else {
    auto* wn = reinterpret_cast<WordNumber_ptr>(car(width));
    const bool is_signed = node_get_type(width) == NUMBER_SIGNED_WORD;
    // A width may itself be given as a word constant. It is read by its own signedness and must
    // fit into an int, since the word functions take the width as one.
    const int64_t sv = WordNumber_get_signed_value(wn);
    const uint64_t uv = WordNumber_get_unsigned_value(wn);
    if ((is_signed && (sv < INT32_MIN || sv > INT32_MAX)) || (!is_signed && uv > INT32_MAX)) {
      ErrorMgr_rpterr(f.errmgr,
                      "width specifier of swconst/uwconst operator is not representable as int");
    }
    w = is_signed ? sv : static_cast<int64_t>(uv);
  }
  if (w < 1 || w > WordNumber_max_width()) {
    ErrorMgr_rpterr(f.errmgr, "width specifier is out of range [0, %i]", WordNumber_max_width());
  }
  if (value == nullptr || node_get_type(value) != NUMBER) {
    ErrorMgr_rpterr(f.errmgr,
                    "value specifier of swconst/uwconst operator is not an integer constant");
  }
  const int64_t v = node_get_int(value);
  // From here on, the operators differ in the upper limit of the value and in the kind of the
  // result.
  const bool is_unsigned = node_get_type(e) == UWCONST;
  // v is a 32-bit integer, so any width above 33 represents it.
  bool fits = true;
  if (w <= 33) {
    // For width 3, half is 4: swconst takes -4..3 and uwconst takes -4..7, so the unsigned form
    // also accepts negative values. Up to width 33 the shift stays within 64 bits.
    const int64_t half = int64_t{1} << (w - 1);
    fits = v >= -half && v < (is_unsigned ? 2 * half : half);
  }
  if (!fits) {
    ErrorMgr_rpterr(
        f.errmgr,
        "value specifier of swconst/uwconst operator is not representable with provided width");
  }
  // Negative values take the signed conversion for both operators, because the other call gets its
  // value as an unsigned number.
  WordNumber_ptr word =
      v < 0 ? WordNumberMgr_signed_integer_to_word_number(f.words(), v, static_cast<int>(w))
            : WordNumberMgr_integer_to_word_number(f.words(), static_cast<uint64_t>(v),
                                                   static_cast<int>(w));
  return f.shared(is_unsigned ? NUMBER_UNSIGNED_WORD : NUMBER_SIGNED_WORD, NODE_PTR(word), nullptr);
}

static node_ptr flattener_property(const Flat& f, node_ptr e) {
  node_ptr formula = car(e);
  // A property may carry its own context in a CONTEXT node, with the context in car and the
  // formula in cdr; without one, the formula is read at top level.
  node_ptr flat_formula = node_get_type(formula) == CONTEXT ? f.flat(cdr(formula), car(formula))
                                                            : f.flat(formula, nullptr);
  if (node_get_type(e) == DEFINE_PROPERTY) return f.fresh(DEFINE_PROPERTY, flat_formula, cdr(e));
  // The flattened statement keeps the last component of a dotted name.
  node_ptr name = cdr(e);
  node_ptr short_name = name == nullptr || node_get_type(name) == ATOM ? nullptr : cdr(name);
  return f.fresh(node_get_type(e), flat_formula, short_name);
}

// Operators whose long left-nested chains are flattened without recursion
// along the chain.
static bool flattener_is_chain_kind(int kind) {
  return node_kind_is_binary_boolean(kind) || kind == PLUS || kind == MINUS || kind == TIMES ||
         kind == CONS || kind == UNION || kind == CASE || kind == IFTHENELSE ||
         kind == CONCATENATION;
}

// A chain of one operator, nested on the left (sections of many
// conjuncts) or on the right (lists and case branches), rebuilt from its
// innermost operand out.
static node_ptr flattener_chain(const Flat& f, node_ptr e, node_ptr ctx, bool left_nested) {
  const int kind = node_get_type(e);
  std::vector<node_ptr> spine;
  node_ptr n = e;
  for (; n != nullptr && node_get_type(n) == kind; n = left_nested ? car(n) : cdr(n)) {
    spine.push_back(n);
  }
  // n is the first node of another kind and may be null at the end of a list.
  node_ptr acc = f.flat(n, ctx);
  for (size_t i = spine.size(); i-- > 0;) {
    node_ptr s = spine[i];
    const int saved = korvu_yylineno;
    // The nodes of the chain do not pass through flattener_core_flatten one by one, so their line
    // numbers are set here. If an operand throws, the restore below is skipped, and the handler in
    // flattener_core_flatten puts back the value from before the chain.
    korvu_yylineno = node_get_lineno(s);
    acc = left_nested ? f.fresh(kind, acc, f.flat(cdr(s), ctx))
                      : f.fresh(kind, f.flat(car(s), ctx), acc);
    korvu_yylineno = saved;
  }
  return acc;
}

// An operator of two operands, car and cdr, each flattened.
static node_ptr flattener_binary(const Flat& f, node_ptr e, node_ptr ctx) {
  const int kind = node_get_type(e);
  // The loop is taken just for chains nested on the left. One nested on the right goes down
  // through flat on its cdr.
  if (flattener_is_chain_kind(kind) && car(e) != nullptr && node_get_type(car(e)) == kind) {
    return flattener_chain(f, e, ctx, true);
  }
  return f.fresh(kind, f.flat(car(e), ctx), f.flat(cdr(e), ctx));
}

static node_ptr flattener_core_rules(const Flat& f, node_ptr e, node_ptr ctx) {
  const int kind = node_get_type(e);
  switch (kind) {
    case CONS:
    case CASE:
    case IFTHENELSE:
      // Lists and cases grow through their cdr, so they are walked on that side.
      return flattener_chain(f, e, ctx, false);
    case MINU:
    case MAXU:
    case COLON:
    case LT:
    case GT:
    case LE:
    case GE:
    case UNION:
    case SETIN:
    case BIT_SELECTION:
    case CONCATENATION:
    case ARRAY_DEF:
    case CAST_TO_UNSIGNED_WORD:
      return flattener_binary(f, e, ctx);
    case NOT:
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case UMINUS:
    case NEXT:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case MIRROR:
    case TYPEOF:
      return f.fresh(kind, f.flat(car(e), ctx), nullptr);
    case BOUNDED_S:
    case BOUNDED_U:
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
      // The second operand is optional for these kinds, and a missing one stays null.
      return f.fresh(kind, f.flat(car(e), ctx), cdr(e) == nullptr ? nullptr : f.flat(cdr(e), ctx));
    case EBU:
    case ABU:
    case EBF:
    case EBG:
    case ABF:
    case ABG:
      // The bounds are checked and then kept as written, since cdr(e) is a range and not an
      // expression to flatten.
      if (!Utils_check_subrange_not_negative(cdr(e))) {
        ErrorMgr_error_invalid_subrange(f.errmgr, cdr(e));
      }
      return f.fresh(kind, f.flat(car(e), ctx), cdr(e));
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return NodeMgr_find_atom(f.nmgr, e);
    case TWODOTS:
    case BIT:
    case INTERNAL_ARRAY_STRUCT:
      // Returned untouched: a structure holds elements that were flattened when it was built, and
      // its fields are not all nodes.
      return e;
    case CONTEXT:
      // The context stored in the node replaces ctx; it is not appended to it.
      return f.flat(cdr(e), car(e));
    case ATOM:
    case DOT: {
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(f.st, e, ctx);
      // An ambiguous or undefined name stops here, before the resolved name is used.
      if (ResolveSymbol_is_error(rs)) ResolveSymbol_throw_error(rs, f.env);
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      if (kind == ATOM && ResolveSymbol_is_constant(rs)) return name;
      if (ResolveSymbol_is_parameter(rs)) {
        // A formal parameter stands for the actual one given at instantiation, so the actual is
        // flattened in its place.
        return f.flat(SymbTable_get_flatten_actual_parameter(f.st, name), ctx);
      }
      return f.definition(name, f.mode);
    }
    case ATTIME:
      return f.shared(ATTIME, f.flat(car(e), ctx), f.flat(cdr(e), ctx));
    case SPEC:
    case LTLSPEC:
    case PSLSPEC:
    case INVARSPEC:
    case COMPUTE:
    case DEFINE_PROPERTY:
      return flattener_property(f, e);
    case PRED: {
      node_ptr eq = car(e);
      // The left side of the equation is the predicate's name and stays as written; just its body
      // is flattened.
      node_ptr new_eq =
          NodeMgr_new_lined_node(f.nmgr, EQDEF, car(eq), f.flat(cdr(eq), ctx), node_get_lineno(eq));
      return f.fresh(PRED, new_eq, f.flat(cdr(e), ctx));
    }
    case PSYNTH_PROB: {
      node_ptr c = ctx;
      node_ptr body = car(e);
      if (body != nullptr && node_get_type(body) == CONTEXT) {
        // Here the inner context is joined to the current one, unlike in the CONTEXT rule. The
        // result gets a null context, because all names in it are complete after flattening.
        c = CompileFlatten_concat_contexts(f.env, ctx, car(body));
        body = cdr(body);
      }
      return f.shared(PSYNTH_PROB, f.shared(CONTEXT, nullptr, f.flat(body, c)), nullptr);
    }
    case KLTL_PROB: {
      node_ptr c = ctx;
      node_ptr p = car(e);
      if (p != nullptr && node_get_type(p) == CONTEXT) {
        c = CompileFlatten_concat_contexts(f.env, ctx, car(p));
        p = cdr(p);
      }
      // The name of the problem is qualified with the outer context, while its body is flattened
      // in c, which includes the problem's own context.
      node_ptr name = CompileFlatten_concat_contexts(f.env, ctx, car(p));
      return f.shared(
          KLTL_PROB, f.shared(CONTEXT, nullptr, f.shared(EQDEF, name, f.flat(cdr(p), c))), nullptr);
    }
    case EQDEF:
      return flattener_core_assign(f, e, ctx);
    case EQUAL:
    case NOTEQUAL: {
      node_ptr l = f.flat(car(e), ctx);
      node_ptr r = f.flat(cdr(e), ctx);
      // Comes before the case test, so two whole arrays are compared element by element at once.
      if (flattener_is_whole_array(f, l)) return _flatten_resolve_array_simp_eq(f, l, kind, r, ctx);
      if (flattener_case_reaches_array(f, l)) {
        // The comparison goes into the branches of the case.
        node_ptr first = f.flat(f.fresh(kind, cdar(l), r), nullptr);
        node_ptr rest =
            node_get_type(cdr(l)) == FAILURE ? cdr(l) : f.flat(f.fresh(kind, cdr(l), r), nullptr);
        return ExprMgr_ite(f.emgr, caar(l), first, rest, f.st);
      }
      return f.fresh(kind, l, r);
    }
    case ARRAY:
      return flattener_core_array(f, e, ctx);
    case WAREAD:
      return flattener_core_wa_read(f, f.flat(car(e), ctx), f.flat(cdr(e), ctx), ctx);
    case WAWRITE:
      // The index and value are taken from the inner pair: cadr(e) is the index and cddr(e) the
      // value.
      return flattener_core_wa_write(f, f.flat(car(e), ctx), f.flat(cadr(e), ctx),
                                     f.flat(cddr(e), ctx), ctx);
    case CONST_ARRAY:
      return flattener_core_const_array(f, e, ctx);
    case CAST_BOOL:
      return flattener_cast_bool(f, e, ctx);
    case CAST_TOINT:
      return flattener_cast_toint(f, e, ctx);
    case COUNT:
      return flattener_count(f, e, ctx);
    case FLOOR: {
      node_ptr x = f.flat(car(e), ctx);
      SymbType_ptr t = f.type_of(x, nullptr);
      // The floor of an integer is the integer itself, so the operator is dropped for integer
      // types.
      return t != nullptr && SymbType_is_integer(t) ? x : f.fresh(FLOOR, x, nullptr);
    }
    case ITYPE:
      return f.fresh(ITYPE, car(e), nullptr);
    case WSIZEOF: {
      node_ptr x = f.flat(car(e), ctx);
      SymbType_ptr t = f.type_of(x, nullptr);
      if (t == nullptr || SymbType_is_error(t) || !SymbType_is_word(t)) {
        ErrorMgr_error_not_word_wsizeof(f.errmgr, car(e));
      }
      // The operator disappears: its value is the width from the operand's type, known at compile
      // time.
      return ExprMgr_number(f.emgr, SymbType_get_word_width(t));
    }
    case WRESIZE:
    case EXTEND: {
      node_ptr x = f.flat(car(e), ctx);
      node_ptr size = f.flat(cdr(e), ctx);
      // The size must be a constant integer, which is checked here, but the node keeps the
      // flattened size expression and not the resolved number.
      node_ptr n = CompileFlatten_resolve_number(f.st, cdr(e), ctx);
      if (n == nullptr || node_get_type(n) != NUMBER) {
        if (kind == WRESIZE) ErrorMgr_error_not_constant_resize_width(f.errmgr, cdr(e));
        ErrorMgr_error_not_constant_extend_width(f.errmgr, cdr(e));
      }
      return f.fresh(kind, x, size);
    }
    case UWCONST:
    case SWCONST:
      return flattener_word_constant(f, e, ctx);
    case NFUNCTION: {
      node_ptr args = f.flat(cdr(e), ctx);
      ResolveSymbol_ptr rs = SymbTable_resolve_symbol(f.st, car(e), ctx);
      node_ptr name = ResolveSymbol_get_resolved_name(rs);
      // A function may be passed as a module parameter. The name of the actual is flattened, hence
      // complete, and is resolved again with a null context to find the function meant.
      if (ResolveSymbol_is_parameter(rs)) {
        node_ptr actual = f.flat(SymbTable_get_flatten_actual_parameter(f.st, name), ctx);
        name = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(f.st, actual, nullptr));
      }
      return f.fresh(NFUNCTION, name, args);
    }
    case SELF:
      StreamMgr_print_error(node_env_streams(f.env),
                            "flattener_core_flatten: invalid usage of identifier \"self\"\n");
      ErrorMgr_korvu_exit(f.errmgr, 1);
    default:
      // Binary operators without a rule of their own are recognised by class. Any other kind ends
      // the program with its number in the message, so a new core kind needs either a case above
      // or membership in one of these classes.
      if (node_kind_is_binary_temporal(kind) || node_kind_is_binary_boolean(kind) ||
          node_kind_is_arithmetic(kind) || node_kind_is_word_shift(kind)) {
        return flattener_binary(f, e, ctx);
      }
      flattener_exit_with(f, "flattener_core_flatten: unhandled node type (%d)\n", kind);
  }
}

node_ptr flattener_core_flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash,
                                node_ptr sexp, node_ptr context, int mode) {
  // Null is a legal input, for example the end of a list, and has no line number to read, so it
  // returns before anything else.
  if (sexp == nullptr) return nullptr;
  KorvuEnv_ptr env = node_env_of(self);
  const Flat f{self,
               st,
               def_hash,
               mode,
               env,
               node_env_node_mgr(env),
               wff_env_expr_mgr(env),
               node_env_error_mgr(env)};
  // Saved per call, so nested calls restore the line of the enclosing node, and an error raised
  // after an operand was flattened still reports the line of the operator.
  const int saved = korvu_yylineno;
  korvu_yylineno = node_get_lineno(sexp);
  node_ptr res;
  try {
    res = flattener_core_rules(f, sexp, context);
  } catch (...) {
    // The value is restored on a throw as well; otherwise a caller that catches the error would go
    // on with the line of the failed node.
    korvu_yylineno = saved;
    throw;
  }
  korvu_yylineno = saved;
  return res;
}

// Deinitialises first and releases the memory last, since the deinit still uses the object.
static void flattener_core_finalize(Object_ptr object, void*) {
  flattener_core_deinit(reinterpret_cast<FlattenerCore_ptr>(object));
  FREE(object);
}

void flattener_core_init(FlattenerCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num, bool can_handle_null) {
  flattener_base_init(FLATTENER_BASE(self), env, name, low, num, can_handle_null);
  // Set after the base init, so that these entries replace whatever the base put there. A derived
  // walker that calls this function can override them again in the same way.
  reinterpret_cast<Object_ptr>(self)->finalize = flattener_core_finalize;
  FLATTENER_BASE(self)->flatten = flattener_core_flatten;
  FLATTENER_BASE(self)->pure = true;
}

// Releases what the base holds and not the object itself; flattener_core_finalize does that.
void flattener_core_deinit(FlattenerCore_ptr self) {
  flattener_base_deinit(FLATTENER_BASE(self));
}

FlattenerCore_ptr FlattenerCore_create(KorvuEnv_ptr env, const char* name) {
  FlattenerCore_ptr self = ALLOC(FlattenerCore_TAG, 1);
  // The last argument announces that null expressions are handled, which flattener_core_flatten
  // does with its first test.
  flattener_core_init(self, env, name, NODE_KIND_CORE_FIRST, 168, true);
  return self;
}
