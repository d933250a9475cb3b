// Translation of model expressions into solver terms: solver types,
// constants, function applications and the expression walk.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tabri/core/quendle/enc/BroxEnc_private.h"
#include "tabri/core/quendle/enc/brox_compat.h"
#include "tabri/core/quendle/quendleOpt.h"

namespace {

KorvuEnv_ptr env_of(const BroxEnc_ptr self) {
  return brox_enc_env(self);
}
NodeMgr_ptr nodes_of(const BroxEnc_ptr self) {
  return node_env_node_mgr(env_of(self));
}
ExprMgr_ptr exprs_of(const BroxEnc_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}
MasterPrinter_ptr wff_printer(const BroxEnc_ptr self) {
  return node_env_wff_printer(env_of(self));
}
FILE* error_stream(const BroxEnc_ptr self) {
  return StreamMgr_get_error_stream(node_env_streams(env_of(self)));
}
// Writes to the error stream, unless a caller silenced it: a region search
// runs its completeness checks with no error stream at all, and the notes
// of the terms it encodes then go nowhere.
[[gnu::format(printf, 2, 3)]] void note(const BroxEnc_ptr self, const char* fmt, ...) {
  FILE* err = error_stream(self);
  if (err == nullptr) return;
  va_list args;
  va_start(args, fmt);
  vfprintf(err, fmt, args);
  va_end(args);
}
// The printer returns a heap string, which is copied and then freed here; a null text becomes the
// empty string.
std::string print(const BroxEnc_ptr self, node_ptr n) {
  char* text = sprint_node(wff_printer(self), n);
  std::string res = text == nullptr ? "" : text;
  MMfree(text);
  return res;
}

SymbType_ptr type_of(const BroxEnc_ptr self, node_ptr e) {
  return TypeChecker_get_expression_type(SymbTable_get_type_checker(brox_enc_st(self)), e, nullptr);
}
bool is_word(const BroxEnc_ptr self, node_ptr e) {
  return SymbType_is_word(type_of(self, e));
}
bool is_signed_word(const BroxEnc_ptr self, node_ptr e) {
  return SymbType_is_signed_word(type_of(self, e));
}
int word_width(const BroxEnc_ptr self, node_ptr e) {
  return SymbType_get_word_width(type_of(self, e));
}
// A pure integer enumeration counts as an integer, so that division and the divisibility test
// treat it as one.
bool is_integer_like(SymbType_ptr t) {
  return SymbType_is_integer(t) || SymbType_is_pure_int_enum(t);
}
// The expression is resolved to a number node before its value is read, so widths and bit
// positions may be written as constant expressions. It must come down to a number that fits an
// int.
int constant_of(const BroxEnc_ptr self, node_ptr e) {
  return node_get_int(CompileFlatten_resolve_number(brox_enc_st(self), e, nullptr));
}

// A solver type with elements of width 1 for Boolean array elements.
brox_type element_type(BroxEnc_ptr self, SymbType_ptr element) {
  // One bit and not the solver's Boolean. WAWRITE and CONST_ARRAY turn a Boolean element into a
  // bit with as_bit, and WAREAD compares the bit it reads with 1, so all of them must change
  // together with this type.
  if (SymbType_is_boolean(element)) return brox_get_bv_type(self->solver_env, 1);
  return brox_enc_get_brox_type(self, element);
}
brox_type element_type_from_node(BroxEnc_ptr self, node_ptr element) {
  if (node_get_type(element) == BOOLEAN) return brox_get_bv_type(self->solver_env, 1);
  return brox_enc_get_brox_type_from_node(self, element);
}

// Does not return, which is why the two type functions below can end in it without a value.
[[noreturn]] void wrong_type(BroxEnc_ptr self) {
  brox_enc_internal_error(self, "Wrong type, or not supported type");
}

}  // namespace

// ---- solver types and constants ----

brox_type brox_enc_get_brox_type(BroxEnc_ptr self, SymbType_ptr type) {
  // Signed and unsigned words share one bit-vector type. The sign is not kept in the solver's
  // type; it only decides which operator the dispatch picks.
  brox_env env = self->solver_env;
  if (SymbType_is_boolean(type)) return brox_get_bool_type(env);
  if (SymbType_is_integer(type)) return brox_get_integer_type(env);
  if (SymbType_is_real(type) || SymbType_is_continuous(type)) return brox_get_rational_type(env);
  if (SymbType_is_word(type)) {
    return brox_get_bv_type(env, static_cast<size_t>(SymbType_get_word_width(type)));
  }
  if (SymbType_is_wordarray(type)) {
    // The index is a bit vector of the address width: address width 4 with 8-bit elements gives an
    // array from 4-bit to 8-bit vectors.
    brox_type index =
        brox_get_bv_type(env, static_cast<size_t>(SymbType_get_wordarray_awidth(type)));
    return brox_get_array_type(env, index,
                               element_type(self, SymbType_get_wordarray_subtype(type)));
  }
  if (SymbType_is_intarray(type)) {
    return brox_get_array_type(env, brox_get_integer_type(env),
                               element_type(self, SymbType_get_intarray_subtype(type)));
  }
  wrong_type(self);
}

// The same mapping as brox_enc_get_brox_type, read from a type node instead of a symbol type. The
// two must agree, because CONST_ARRAY uses one or the other depending on how its type is written.
brox_type brox_enc_get_brox_type_from_node(BroxEnc_ptr self, node_ptr type_node) {
  brox_env env = self->solver_env;
  switch (node_get_type(type_node)) {
    case BOOLEAN:
      return brox_get_bool_type(env);
    case UNSIGNED_WORD:
    case SIGNED_WORD:
      return brox_get_bv_type(env, static_cast<size_t>(node_get_int(car(type_node))));
    case INT:
      return brox_get_integer_type(env);
    case REAL:
    case CONTINUOUS:
      return brox_get_rational_type(env);
    case WORDARRAY_TYPE:
      // Here car holds the index width and cdr the element type. An integer array has no width, so
      // in the next case the element type sits in car.
      return brox_get_array_type(
          env, brox_get_bv_type(env, static_cast<size_t>(node_get_int(car(type_node)))),
          element_type_from_node(self, cdr(type_node)));
    case INTARRAY_TYPE:
      return brox_get_array_type(env, brox_get_integer_type(env),
                                 element_type_from_node(self, car(type_node)));
    default:
      wrong_type(self);
  }
}

brox_term brox_enc_number_to_term(BroxEnc_ptr self, node_ptr constant, bool numeric) {
  brox_env env = self->solver_env;
  // A null node is the empty tail of a list. Read as a Boolean it is true, so a list of p and q
  // walked through CONS becomes p and (q and true), and the tail changes nothing.
  if (constant == nullptr) return numeric ? brox_make_number(env, "1") : brox_make_true(env);
  switch (node_get_type(constant)) {
    case FALSE:
      return brox_make_false(env);
    case TRUE:
      return brox_make_true(env);
    case NUMBER:
    case NUMBER_REAL:
      return brox_make_number(env, print(self, constant).c_str());
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD: {
      // A word constant keeps a WordNumber pointer where other nodes keep a child, hence the cast.
      auto* w = reinterpret_cast<WordNumber_ptr>(car(constant));
      const std::string text = WordNumber_to_based_string(w, 10, false);
      // The solver gets bare decimal digits, so everything up to the underscore is cut: a text
      // ending in _13 leaves 13. Without an underscore, npos + 1 wraps to 0 and the whole text is
      // kept.
      const std::string digits = text.substr(text.find('_') + 1);
      return brox_make_bv_number(env, digits.c_str(), static_cast<size_t>(WordNumber_get_width(w)),
                                 10);
    }
    case NUMBER_FRAC:
      // The first two characters of a printed fraction are dropped before the solver parses it, so
      // this line depends on how the printer writes fractions.
      return brox_make_number(env, print(self, constant).substr(2).c_str());
    case NUMBER_EXP:
      return brox_term_make_exp_number(env_of(self), env, constant);
    case UWCONST:
    case SWCONST:
      // Flattening evaluates the constant, and the result goes through this same switch.
      return brox_enc_number_to_term(
          self, Compile_FlattenSexp(brox_enc_st(self), constant, nullptr), numeric);
    default:
      brox_enc_internal_error(self, "BroxEnc %s: Unexpected node type [%d]\n",
                              "brox_enc_number_to_term", node_get_type(constant));
  }
}

// Shaped as a leaf operation for add_apply, which amount_as_word runs over a diagram of values and
// one constant width. Both leaves must be integers: value 3 with width 8 gives the unsigned 8-bit
// word 3.
node_ptr brox_enc_cast_number_to_word_number(node_ptr value_leaf, node_ptr width_leaf,
                                             KorvuEnv_ptr env) {
  auto* words = utils_env_word_number_mgr(env);
  // Integer amounts are never negative here: a shift by a negative amount
  // is refused by the type checker or folded away beforehand.
  WordNumber_ptr w = WordNumberMgr_integer_to_word_number(
      words, static_cast<uint64_t>(node_get_int(value_leaf)), node_get_int(width_leaf));
  return NodeMgr_find_node(node_env_node_mgr(env), NUMBER_UNSIGNED_WORD,
                           reinterpret_cast<node_ptr>(w), nullptr);
}

namespace {

// Rebuilds e from the bottom up so that each function application has a resolved name and
// normalised arguments. Results are cached by node, so a shared subexpression is rebuilt once.
node_ptr normalize_ufs(MasterCompilePredicateNormaliser_ptr pne, SymbTable_ptr st, node_ptr e,
                       hash_ptr cache) {
  if (e == nullptr) return nullptr;
  // A null answer means that the node is not cached yet; null expressions were already returned
  // above and never enter the cache.
  auto* cached = static_cast<node_ptr>(find_assoc(cache, e));
  if (cached != nullptr) return cached;
  KorvuEnv_ptr env = node_env_of(st);
  auto* exprs = wff_env_expr_mgr(env);
  node_ptr res;
  if (node_get_type(e) == NFUNCTION) {
    ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, car(e), nullptr);
    if (ResolveSymbol_is_error(rs)) ResolveSymbol_throw_error(rs, env);
    node_ptr name =
        Compile_FlattenSexpExpandDefine(st, ResolveSymbol_get_resolved_name(rs), nullptr);
    std::vector<node_ptr> args;
    for (node_ptr l = cdr(e); l != nullptr; l = cdr(l)) {
      // The argument is normalised as a predicate first and only then searched for nested
      // applications, since normalising may move or copy them.
      node_ptr a = MasterCompilePredicateNormaliser_normalise_expr(pne, car(l), false);
      args.push_back(normalize_ufs(pne, st, a, cache));
    }
    node_ptr list = nullptr;
    // Lists are linked from the tail, so the arguments are consed in reverse: for f(a, b) first
    // the list of b, then a in front of it, which restores the written order.
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
      list = NodeMgr_find_node(node_env_node_mgr(env), CONS, *it, list);
    }
    res = ExprMgr_function(exprs, name, list);
  } else if (node_is_leaf(e) || SymbTable_is_symbol_declared(st, e)) {
    // A declared symbol may be a compound name. It is kept whole, because rebuilding its parts
    // would treat pieces of a name as expressions.
    res = e;
  } else {
    res = ExprMgr_resolve(exprs, st, node_get_type(e), normalize_ufs(pne, st, car(e), cache),
                          normalize_ufs(pne, st, cdr(e), cache));
  }
  insert_assoc(cache, e, res);
  return res;
}

}  // namespace

// The normaliser lives for this call only, while the cache belongs to the caller. Passing the same
// cache again, as the walk does with uf_norm_cache, reuses earlier results.
node_ptr brox_enc_normalize_uninterpreted_functions(SymbTable_ptr st, node_ptr expr,
                                                    hash_ptr cache) {
  MasterCompilePredicateNormaliser_ptr pne = MasterCompilePredicateNormaliser_create(st);
  node_ptr res = normalize_ufs(pne, st, expr, cache);
  MasterCompilePredicateNormaliser_destroy(pne);
  return res;
}

// ---- the translation ----

namespace {

// One level of the walk from expressions to solver terms. It only borrows its pointers and is
// built anew for each node; what has to last, such as the term cache, the determinization layer
// and the function declarations, lives in self. Children go through rec, and so through the cache
// and the predicate rewriting, not straight to dispatch.
struct Translator {
  BroxEnc_ptr self;
  brox_env env;
  SymbTable_ptr st;

  // The time a is a step or one of the two untimed marks. The flag numeric finally decides only
  // what a null node means, 1 or true, but it is also part of the cache key.
  brox_term rec(node_ptr e, int a, bool numeric) {
    return brox_enc_expr_to_term_recur(self, e, a, numeric);
  }

  // The solver numbers terms in the order they are made, and its search
  // follows the numbers: so the operands of a term are converted in an
  // order written here, the last one first, and not in the order the
  // compiler happens to evaluate the arguments of a call in.
  using Binary = brox_term (*)(brox_env, brox_term, brox_term);
  brox_term binary(Binary make, node_ptr e, int a, bool numeric) {
    brox_term r = rec(cdr(e), a, numeric);
    brox_term l = rec(car(e), a, numeric);
    return make(env, l, r);
  }

  // The branches take over the caller's numeric flag, but the condition is a Boolean whatever the
  // branches are.
  brox_term ite(node_ptr c, node_ptr t, node_ptr f, int a, bool numeric) {
    brox_term tf = rec(f, a, numeric);
    brox_term tt = rec(t, a, numeric);
    brox_term tc = rec(c, a, false);
    return brox_make_ite(env, tc, tt, tf);
  }

  // A Boolean as a one-bit word.
  brox_term as_bit(node_ptr x, int a) {
    brox_term zero = bv_bit("0");
    brox_term one = bv_bit("1");
    return brox_make_ite(env, rec(x, a, false), one, zero);
  }

  // The sound meaning of a term the solver refused: the command fails with
  // the expression and the solver's reason, the program goes on.
  [[noreturn]] void refused(node_ptr e) {
    // The printed expression is the one after rewriting, which may differ from what the model
    // says.
    note(self, "\nBroxEnc: expr_to_term failure.\nExpression was:\n%s\n", print(self, e).c_str());
    brox_print_last_error(error_stream(self), env);
    ErrorMgr_korvu_exit(node_env_error_mgr(env_of(self)), 1);
  }

  // The variable and time a side of a comparison names, when it is a plain
  // timed variable.
  bool side_var(node_ptr side, int a, node_ptr* var, int* time) {
    // Strips at most one init and then one time operator: for next(x) at time 2 it gives x and 3.
    // It does not check that what remains is a variable; same_var_rewrite does that.
    if (node_get_type(side) == SMALLINIT) side = car(side);
    int t = a;
    if (node_get_type(side) == ATTIME) {
      t = node_get_int(cdr(side));
      side = car(side);
    } else if (node_get_type(side) == NEXT) {
      t = a + 1;
      side = car(side);
    }
    *var = side;
    *time = t;
    return true;
  }

  // x = x at two times, bit by bit: no booleanization, no determinization.
  node_ptr same_var_rewrite(node_ptr e, int a) {
    // Returning e itself means that nothing was rewritten; pretranslate compares the pointers to
    // find out.
    const int kind = node_get_type(e);
    if (kind != EQDEF && kind != EQUAL && kind != NOTEQUAL) return e;
    node_ptr v1, v2;
    int t1, t2;
    side_var(car(e), a, &v1, &t1);
    side_var(cdr(e), a, &v2, &t2);
    // Comparing pointers is enough here, as both sides name the same variable through the same
    // node.
    if (v1 != v2 || !SymbTable_is_symbol_var(st, v1)) return e;
    // The bits are placed with ExprMgr_attime, which needs real steps, so a side with a negative
    // time leaves the comparison to the general path.
    if (t1 < 0 || t2 < 0) return e;
    ExprMgr_ptr exprs = exprs_of(self);
    std::vector<node_ptr> bits;
    // A scalar variable is compared through its Boolean encoding bits; a Boolean one is its own
    // single bit.
    if (BoolEnc_is_var_scalar(self->bool_enc, v1)) {
      NodeList_ptr list = BoolEnc_get_var_bits(self->bool_enc, v1);
      for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
           it = ListIter_get_next(it)) {
        bits.push_back(NodeList_get_elem_at(list, it));
      }
      NodeList_destroy(list);
    } else {
      bits.push_back(v1);
    }
    // The starting value is neutral for the loop. With bits b0 and b1 at times 0 and 1, equality
    // becomes (b0@0 iff b0@1) and (b1@0 iff b1@1), while inequality becomes the disjunction of the
    // two xors.
    node_ptr res = kind == NOTEQUAL ? ExprMgr_false(exprs) : ExprMgr_true(exprs);
    for (node_ptr b : bits) {
      node_ptr b1 = ExprMgr_attime(exprs, b, t1, st), b2 = ExprMgr_attime(exprs, b, t2, st);
      res = kind == NOTEQUAL ? ExprMgr_or(exprs, res, ExprMgr_xor(exprs, b1, b2))
                             : ExprMgr_and(exprs, res, ExprMgr_iff(exprs, b1, b2));
    }
    if (opt_verbose_level_ge(node_env_options(env_of(self)), 5)) {
      Logger_nlog(node_env_logger(env_of(self)), wff_printer(self), "rewriting @%d{%N} --> %N\n", a,
                  e, res);
    }
    return res;
  }

  // Makes every variable of the layer known to the encoder at all steps allocated so far, 0 to
  // max_time inclusive. pretranslate calls it before it commits the layer.
  void declare_det_vars(SymbLayer_ptr layer) {
    SymbLayerIter iter;
    SymbLayer_gen_iter(layer, &iter, STT_VAR);
    NodeList_ptr vars = SymbLayer_iter_to_list(layer, iter);
    for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      node_ptr v = NodeList_get_elem_at(vars, it);
      for (int t = 0; t <= self->max_time; ++t) brox_enc_declare_var_at_time(self, v, t);
      // The layer is read as a whole and may hold variables from an earlier call, so the list is
      // checked to avoid duplicates.
      if (!NodeList_belongs_to(self->encodable_vars, v)) NodeList_append(self->encodable_vars, v);
    }
    NodeList_destroy(vars);
  }

  // The kinds that go through pretranslate before dispatch. These are the nodes where operands of
  // different types can meet, or where a Boolean result is made from non-Boolean operands.
  bool is_predicate(int kind) {
    switch (kind) {
      case EQDEF:
      case EQUAL:
      case NOTEQUAL:
      case LT:
      case GT:
      case LE:
      case GE:
      case SETIN:
      case CAST_BOOL:
        return true;
      default:
        return false;
    }
  }

  // Tells whether the solver can compare the two types directly. Integers and reals match each
  // other through infinite precision; words match only when the solver handles them natively.
  static bool same_class(SymbType_ptr t1, SymbType_ptr t2, bool native) {
    if (SymbType_is_infinite_precision(t1) && SymbType_is_infinite_precision(t2)) return true;
    if (SymbType_is_intarray(t1) && SymbType_is_intarray(t2)) return true;
    if (SymbType_is_wordarray(t1) && SymbType_is_wordarray(t2)) return true;
    if (SymbType_is_boolean(t1) && SymbType_is_boolean(t2)) return true;
    return native && SymbType_is_word(t1) && SymbType_is_word(t2);
  }

  // Prepares a predicate for dispatch in one of three ways: booleanize it when its operands are
  // finite, leave it alone when the solver can compare the two sides itself, or lift it with the
  // predicate normaliser. Returning e unchanged is a normal outcome.
  node_ptr pretranslate(node_ptr e, int a) {
    const bool native = self->native_word_support;
    const bool finite_world =
        SymbTable_contains_enum_variables(st) || SymbTable_get_constants_num(st) > 0 || !native;
    // The booleanizability test is made only when the model has enumeration variables or
    // constants, or words are not native. Other models go straight to the comparison of types.
    if (finite_world && Compile_is_expr_booleanizable(st, e, native, nullptr)) {
      // Tried before Compile_expr2bexpr, since the bitwise form needs neither diagrams nor
      // determinization variables.
      node_ptr rewritten = same_var_rewrite(e, a);
      if (rewritten != e) return rewritten;
      SymbLayer_ptr layer = brox_enc_setup_det_layer(self);
      // The count is taken before the conversion so that new determinization variables can be told
      // from ones the layer already had. Without new ones nothing is declared and the layer stays
      // uncommitted.
      const int before = SymbLayer_get_vars_num(layer);
      node_ptr b = Compile_expr2bexpr(self->bdd_enc, layer, e);
      if (SymbLayer_get_vars_num(layer) > before) {
        declare_det_vars(layer);
        // Committed, the layer's Boolean variables are known to the Boolean
        // encoding as themselves: the engines that ask for the encodable
        // state variables would otherwise see an unknown, split name with
        // no bits and take the variable for an input.
        commit_det_layer(layer);
      }
      return b;
    }
    // A cast to Boolean has a single operand, so its type is used for both sides and cdr is not
    // typed.
    const bool unary = node_get_type(e) == CAST_BOOL;
    SymbType_ptr t1 = type_of(self, car(e));
    SymbType_ptr t2 = unary ? t1 : type_of(self, cdr(e));
    // An assignment or a membership of a set of values (next(x) := {a, b})
    // compares x with the values the set holds: the dispatch makes it a
    // choice.
    if (node_get_type(e) == EQDEF || node_get_type(e) == SETIN) {
      t2 = SymbType_make_from_set_type(t2);
    }
    if (same_class(t1, t2, native)) return e;
    // The sides have classes the solver cannot compare as they stand, so conditions inside the
    // operands are lifted and the comparison is made between their branches.
    MasterCompilePredicateNormaliser_ptr pne = MasterCompilePredicateNormaliser_create(st);
    node_ptr res = MasterCompilePredicateNormaliser_normalise_expr(pne, e, true);
    MasterCompilePredicateNormaliser_destroy(pne);
    // Normalising may leave function applications in a new form; their names and arguments are
    // brought back to the form the declarations are looked up by.
    if (SymbTable_get_functions_num(st) > 0) {
      res = brox_enc_normalize_uninterpreted_functions(st, res, self->uf_norm_cache);
    }
    return res;
  }

  brox_term bv_bit(const char* value) { return brox_make_bv_number(env, value, 1, 10); }

  // Translates a name according to what it resolves to: a define by its body, an integer
  // enumeration by its Boolean encoding, any other variable by a solver constant for the step.
  brox_term identifier(node_ptr e, int a, bool numeric) {
    KorvuEnv_ptr kenv = env_of(self);
    ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, e, nullptr);
    if (ResolveSymbol_is_error(rs)) ResolveSymbol_throw_error(rs, kenv);
    node_ptr name = ResolveSymbol_get_resolved_name(rs);
    if (ResolveSymbol_is_define(rs)) {
      // The body is walked at the same time a, so a define read at step 3 reads its variables at
      // step 3.
      return rec(SymbTable_get_define_flatten_body(st, name), a, numeric);
    }
    if (!ResolveSymbol_is_var(rs)) {
      note(self, "Error: '%s", print(self, e).c_str());
      brox_enc_internal_error(self, "' Unknown leaf");
    }
    // Such a variable has no solver constant of its own here. Its encoding is an expression over
    // bits that selects the value, and that expression is walked instead.
    if (SymbType_is_pure_int_enum(SymbTable_get_var_type(st, name))) {
      return rec(BoolEnc_get_var_encoding(self->bool_enc, name), a, numeric);
    }
    // The untimed marks share slots with real steps: current is step 0 and next is step 1, so an
    // untimed x and x at time 0 ask for the same term. The steps must be allocated before the term
    // is looked up.
    const int time = a == QUENDLE_UNTIMED_CURRENT ? 0 : a == QUENDLE_UNTIMED_NEXT ? 1 : a;
    BroxEnc_allocates_vars_upto_time(self, time);
    brox_term t = BroxEnc_term_from_timed_var(self, name, time);
    if (BROX_ERROR_TERM(t)) {
      note(self, "%s:%d:%s unexpected symbol (%s).\n", __FILE__, __LINE__,
           "brox_enc_symbol_to_term", print(self, name).c_str());
      brox_enc_internal_error(self, "Aborting.");
    }
    return t;
  }

  // Turns a union into a conditional on a new Boolean variable c: {a, b} becomes a when c holds
  // and b otherwise, and the solver is free to pick c. Each union node adds a variable of its own.
  brox_term choice(node_ptr e, int a, bool numeric) {
    SymbLayer_ptr layer = brox_enc_setup_det_layer(self);
    node_ptr c = SymbTable_get_determinization_var_name(st);
    SymbLayer_declare_state_var(layer, c, SymbTablePkg_boolean_type(env_of(self)));
    // Declared at every step allocated so far, not only at the step being translated, so that the
    // variable exists wherever the others do.
    for (int t = 0; t <= self->max_time; ++t) brox_enc_declare_var_at_time(self, c, t);
    NodeList_append(self->encodable_vars, c);
    brox_term res = ite(c, car(e), cdr(e), a, numeric);
    if (SymbLayer_get_vars_num(layer) > 0) commit_det_layer(layer);
    return res;
  }

  // The next determinization variables go to a new layer.
  void commit_det_layer(SymbLayer_ptr layer) {
    // Needs a layer whose variables are already declared to the encoder. The Boolean encoding gets
    // the layer first, then this encoder.
    const char* name = SymbLayer_get_name(layer);
    BaseEnc_commit_layer(BASE_ENC(self->bool_enc), name);
    BaseEnc_commit_layer(BASE_ENC(self), name);
    self->committed_det_layers.push_back(layer);
    // Clearing the pointer closes the layer to further variables; the list of committed layers
    // keeps track of it.
    self->det_layer = nullptr;
  }

  // An integer shift amount becomes a case over word constants of width w.
  node_ptr amount_as_word(node_ptr amount, int w) {
    // The amount is evaluated into a diagram whose leaves are its possible values, so it must
    // range over a finite set. For width 8, leaves 1 and 2 become the 8-bit words 1 and 2 under
    // the same conditions.
    DDMgr_ptr dd = BddEnc_get_dd_manager(self->bdd_enc);
    add_ptr value = BddEnc_expr_to_add(self->bdd_enc, amount, nullptr);
    add_ptr width = add_leaf(dd, ExprMgr_number(exprs_of(self), w));
    add_ptr words = add_apply(dd, brox_enc_cast_number_to_word_number, value, width);
    node_ptr res = BddEnc_add_to_scalar_expr(self->bdd_enc, words, nullptr);
    // The three diagrams are owned here and released only after the expression has been read back
    // from the result.
    add_free(dd, value);
    add_free(dd, width);
    add_free(dd, words);
    return res;
  }

  // Shifts x by a word or an integer amount. The operand and the amount must reach the solver with
  // one common width m, the larger of the two; the result always has the width w of x.
  brox_term shift(node_ptr e, int a, bool numeric) {
    node_ptr x = car(e), amount = cdr(e);
    const int w = word_width(self, x);
    brox_term tx = rec(x, a, numeric);
    brox_term ta;
    int m = w;
    if (is_word(self, amount)) {
      ta = rec(amount, a, numeric);
      m = word_width(self, amount);
      // A narrower amount is filled up with zeros: a 4-bit amount for an 8-bit x gains 4 bits and
      // keeps its unsigned value.
      if (m < w) {
        ta = brox_make_bv_zext(env, static_cast<size_t>(w - m), ta);
        m = w;
      }
    } else {
      // The amount is built at width w straight away, so m stays equal to w and no widening or
      // cutting follows.
      ta = rec(amount_as_word(amount, w), a, numeric);
    }
    const bool left = node_get_type(e) == LSHIFT;
    const bool arith = !left && is_signed_word(self, x);
    // An amount wider than the word: shift at the amount's width and keep
    // the low bits, so an amount of at least w shifts every bit out (a
    // signed right shift fills with the sign).
    if (m > w) {
      const size_t extra = static_cast<size_t>(m - w);
      tx = arith ? brox_make_bv_sext(env, extra, tx) : brox_make_bv_zext(env, extra, tx);
    }
    brox_term r = left    ? brox_make_bv_lsl(env, tx, ta)
                  : arith ? brox_make_bv_asr(env, tx, ta)
                          : brox_make_bv_lsr(env, tx, ta);
    // Back to the width of x: for an 8-bit x and a 12-bit amount, x was widened by 4 bits, and
    // bits 7 to 0 of the shifted word are the result.
    if (m > w) r = brox_make_bv_extract(env, static_cast<size_t>(w - 1), 0, r);
    return r;
  }

  // Changes a word to n bits. Widening copies the sign or fills with zeros; narrowing an unsigned
  // word keeps its low bits, while a signed word also keeps its sign bit.
  brox_term resize(node_ptr e, int a, bool numeric) {
    node_ptr x = car(e);
    const int w = word_width(self, x);
    const int n = constant_of(self, cdr(e));
    brox_term tx = rec(x, a, numeric);
    const bool sign = is_signed_word(self, x);
    if (n == w) return tx;
    if (n < w) {
      if (!sign) return brox_make_bv_extract(env, static_cast<size_t>(n - 1), 0, tx);
      // The sign bit goes in front of the low n - 1 bits. From 8 to 4 bits, 00001100 (12) becomes
      // 0100 (4), where plain truncation would give 1100, a negative number.
      brox_term top =
          brox_make_bv_extract(env, static_cast<size_t>(w - 1), static_cast<size_t>(w - 1), tx);
      // With one bit left only the sign remains. The general form below would ask for bit n - 2 =
      // -1, which the cast to size_t would turn into a huge index.
      if (n == 1) return top;
      return brox_make_bv_concat(env, top,
                                 brox_make_bv_extract(env, static_cast<size_t>(n - 2), 0, tx));
    }
    const size_t extra = static_cast<size_t>(n - w);
    return sign ? brox_make_bv_sext(env, extra, tx) : brox_make_bv_zext(env, extra, tx);
  }

  // Applies a function the encoder already has a declaration for; the walk looks declarations up
  // but never makes them.
  brox_term function(node_ptr e, int a) {
    node_ptr f = car(e);
    NFunction_ptr sig = SymbTable_get_function(st, f);
    if (!NFunction_is_uninterpreted(sig)) {
      ErrorMgr_rpterr(node_env_error_mgr(env_of(self)),
                      "Interpreted functions not supported yet\n");
    }
    const bool word_valued = SymbType_is_word(NFunction_get_main_type(sig));
    ExprMgr_ptr exprs = exprs_of(self);
    std::vector<brox_term> args;
    for (node_ptr l = cdr(e); l != nullptr; l = cdr(l)) {
      node_ptr arg = car(l);
      if (SymbType_is_boolean(type_of(self, arg))) {
        // Boolean arguments travel as the numbers the declaration expects.
        node_ptr one, zero;
        // The form follows the result type of the function: words of width 2 when it returns a
        // word, the integers 1 and 0 otherwise. It must match the parameter types the function was
        // declared with.
        if (word_valued) {
          auto* words = utils_env_word_number_mgr(env_of(self));
          one = NodeMgr_find_node(
              nodes_of(self), NUMBER_UNSIGNED_WORD,
              reinterpret_cast<node_ptr>(WordNumberMgr_integer_to_word_number(words, 1, 2)),
              nullptr);
          zero = NodeMgr_find_node(
              nodes_of(self), NUMBER_UNSIGNED_WORD,
              reinterpret_cast<node_ptr>(WordNumberMgr_integer_to_word_number(words, 0, 2)),
              nullptr);
        } else {
          one = ExprMgr_number(exprs, 1);
          zero = ExprMgr_number(exprs, 0);
        }
        arg = ExprMgr_ite(exprs, arg, one, zero, st);
      }
      // The argument list is walked from first to last, so the terms stand in the order the solver
      // application reads them.
      args.push_back(rec(arg, a, true));
    }
    auto found = self->function_decls.find(f);
    if (found == self->function_decls.end()) {
      note(self, "%s:%d:%s unexpected symbol (%s).\n", __FILE__, __LINE__,
           "brox_enc_expr_to_term_recur", print(self, f).c_str());
      brox_enc_internal_error(self, "Aborting.");
    }
    return brox_make_uif(env, found->second, args.data());
  }

  // (x mod k) = 0 over integers, k a positive constant: the congruence x = 0
  // modulo k, which does not depend on how mod rounds. Eliminating integer
  // variables yields congruences and decodes them in this form, so the
  // engines must take it back; any other integer mod stays refused. False
  // when e is not of this form.
  bool divisibility(node_ptr e, int a, brox_term* out) {
    node_ptr mod = car(e), zero = cdr(e);
    // The zero may stand on either side: 0 = x mod 4 is swapped into x mod 4 = 0 before the form
    // is checked.
    if (node_get_type(mod) != MOD) std::swap(mod, zero);
    if (node_get_type(mod) != MOD || node_get_type(zero) != NUMBER || node_get_int(zero) != 0)
      return false;
    node_ptr k = cdr(mod);
    // A variable modulus, a modulus of 0 or less, or a left operand that is not an integer is
    // turned down here, before any term is made.
    if (node_get_type(k) != NUMBER || node_get_int(k) <= 0 ||
        !is_integer_like(type_of(self, car(mod))))
      return false;
    // The modulus is passed as a GMP integer, which has to be cleared after the call.
    mpz_t modulus;
    mpz_init_set_si(modulus, node_get_int(k));
    *out = brox_make_int_modular_congruence(env, modulus, rec(car(mod), a, true),
                                            brox_make_int_number(env, 0));
    mpz_clear(modulus);
    return true;
  }

  // Picks the solver operator for the top node of e and translates the children through rec. The
  // type of the first operand usually decides between word, Boolean and arithmetic operators, so
  // predicates must already have been through pretranslate.
  brox_term dispatch(node_ptr e, int a, bool numeric) {
    ErrorMgr_ptr errors = node_env_error_mgr(env_of(self));
    const int kind = node_get_type(e);
    // These are closures so that a type is computed only in the cases that ask for it; constants,
    // for one, have no operand to type.
    auto word = [&] { return is_word(self, car(e)); };
    auto signed_word = [&] { return is_signed_word(self, car(e)); };
    // A set of Booleans (the right side of a membership) counts as Boolean.
    auto both_bool = [&] {
      return SymbType_is_boolean(SymbType_make_from_set_type(type_of(self, car(e)))) &&
             SymbType_is_boolean(SymbType_make_from_set_type(type_of(self, cdr(e))));
    };
    if (node_kind_is_model_temporal(kind)) {
      brox_enc_internal_error(self, "Temporal ops not supported by quendle");
    }
    switch (kind) {
      case ATTIME: {
        // An explicit time replaces the current one instead of adding to it: x at 3 inside a
        // step-5 expression is read at step 3. Only under the untimed next mark does it move by
        // one, to 4.
        const int k = node_get_int(cdr(e)) + (a == QUENDLE_UNTIMED_NEXT ? 1 : 0);
        BroxEnc_allocates_vars_upto_time(self, k);
        return rec(car(e), k, numeric);
      }
      case FAILURE:
        // brox_enc_internal_error does not return, so this case and the other error cases need no
        // break.
        brox_enc_internal_error(self, "%s", ErrorMgr_failure_get_msg(errors, e));
      case CONTEXT: {
        // Silenced, the output stream is null as the error stream is.
        FILE* out = StreamMgr_get_output_stream(node_env_streams(env_of(self)));
        if (out != nullptr) print_node(wff_printer(self), out, car(e));
        return rec(cdr(e), a, numeric);
      }
      case MINU:
      case MAXU:
        brox_enc_internal_error(self, "Min/Max operation not supported by quendle");
      case ARRAY:
      case ATOM:
      case DOT:
      case BIT:
      case WORDARRAY:
      case INTARRAY:
        return identifier(e, a, numeric);
      case CONS:
      case AND:
        // On words the connective works bit by bit. In the Boolean case numeric is forced to
        // false, so that a null tail reads as true and not as the number 1.
        if (word()) return binary(brox_make_bv_and, e, a, numeric);
        return binary(brox_make_and, e, a, false);
      case EQDEF: {
        // The init wrapper is taken off here because the walk itself stops with an error on
        // SMALLINIT.
        node_ptr lhs = node_get_type(car(e)) == SMALLINIT ? car(car(e)) : car(e);
        if (SymbType_is_set(type_of(self, cdr(e)))) {
          // The target takes one of the set's values: equal to a choice
          // among them (an equality node over a set would not type).
          const bool boolean = SymbType_is_boolean(type_of(self, lhs));
          brox_term r = rec(cdr(e), a, !boolean);
          brox_term l = rec(lhs, a, !boolean);
          return boolean ? brox_make_iff(env, l, r) : brox_make_equal(env, l, r);
        }
        // Going back through rec as an equality lets the new node have its own predicate rewriting
        // and its own cache entry.
        return rec(NodeMgr_find_node(nodes_of(self), EQUAL, lhs, cdr(e)), a, numeric);
      }
      case FALSE:
      case TRUE:
      case NUMBER:
      case NUMBER_UNSIGNED_WORD:
      case NUMBER_SIGNED_WORD:
      case NUMBER_FRAC:
      case NUMBER_REAL:
      case NUMBER_EXP:
      case UWCONST:
      case SWCONST:
        return brox_enc_number_to_term(self, e, numeric);
      case CASE:
      case IFTHENELSE: {
        node_ptr cond = car(car(e)), then = cdr(car(e)), other = cdr(e);
        // A failure in the last position means that the case list has no default. The last branch
        // is then taken without its condition, with a note unless that condition is plainly true.
        if (node_get_type(other) == FAILURE) {
          if (node_get_type(cond) != TRUE) {
            note(self, "at line %d CASE has no explicit default condition\n",
                 node_get_lineno(other));
          }
          return rec(then, a, numeric);
        }
        return ite(cond, then, other, a, numeric);
      }
      case IMPLIES:
        if (word()) {
          auto or_not = [](brox_env v, brox_term l, brox_term r) {
            // There is no word implication to call, so l implies r is built as not l or r on each
            // bit.
            return brox_make_bv_or(v, brox_make_bv_not(v, l), r);
          };
          return binary(or_not, e, a, numeric);
        }
        return binary(brox_make_implies, e, a, numeric);
      case IFF:
      case XNOR:
        // On words, equivalence is the negated xor: 1100 and 1010 give xor 0110 and the result
        // 1001.
        if (word()) return brox_make_bv_not(env, binary(brox_make_bv_xor, e, a, numeric));
        return binary(brox_make_iff, e, a, false);
      case OR:
        if (word()) return binary(brox_make_bv_or, e, a, numeric);
        return binary(brox_make_or, e, a, false);
      case XOR:
        if (word()) return binary(brox_make_bv_xor, e, a, numeric);
        return binary(brox_make_xor, e, a, false);
      case NOT:
        if (word()) return brox_make_bv_not(env, rec(car(e), a, numeric));
        return brox_make_not(env, rec(car(e), a, false));
      case EQUAL:
      case SETIN:
        // Booleans compare with iff, since their terms are not numbers. Membership shares this
        // code with equality: a union on the right has become a choice, so being a member is being
        // equal to the chosen value.
        if (both_bool()) return binary(brox_make_iff, e, a, false);
        // Must come before the general equality, which would walk into the mod operand and stop
        // with the error for mod on non-words.
        if (brox_term d; divisibility(e, a, &d)) return d;
        return binary(brox_make_equal, e, a, true);
      case NOTEQUAL:
        if (both_bool()) return binary(brox_make_xor, e, a, false);
        if (brox_term d; divisibility(e, a, &d)) return brox_make_not(env, d);
        return brox_make_not(env, binary(brox_make_equal, e, a, true));
      case LT:
      case GT:
      case LE:
      case GE: {
        // Word comparisons need the sign, because the bits 1111 are 15 unsigned but -1 signed. It
        // is read from the first operand.
        if (word()) {
          brox_term l = rec(car(e), a, false), r = rec(cdr(e), a, false);
          const bool s = signed_word();
          switch (kind) {
            case LT:
              return s ? brox_make_bv_slt(env, l, r) : brox_make_bv_ult(env, l, r);
            case GT:
              return s ? brox_make_bv_sgt(env, l, r) : brox_make_bv_ugt(env, l, r);
            case LE:
              return s ? brox_make_bv_sleq(env, l, r) : brox_make_bv_uleq(env, l, r);
            default:
              return s ? brox_make_bv_sgeq(env, l, r) : brox_make_bv_ugeq(env, l, r);
          }
        }
        brox_term l = rec(car(e), a, true), r = rec(cdr(e), a, true);
        switch (kind) {
          case LT:
            return brox_make_lt(env, l, r);
          case GT:
            return brox_make_gt(env, l, r);
          case LE:
            return brox_make_leq(env, l, r);
          default:
            return brox_make_geq(env, l, r);
        }
      }
      case UNION:
        return choice(e, a, numeric);
      case MOD:
        if (word()) {
          brox_term l = rec(car(e), a, numeric), r = rec(cdr(e), a, numeric);
          return signed_word() ? brox_make_bv_srem(env, l, r) : brox_make_bv_urem(env, l, r);
        }
        note(self, "The \"mod\" operator is only supported among words within the SMT engine");
        // Relies on this call not returning; otherwise control would run on into the case for
        // PLUS.
        ErrorMgr_error_mod_by_nonword(errors, e);
      case PLUS:
      case MINUS:
      case TIMES: {
        // The first operand decides between wrapping word arithmetic and unbounded arithmetic. In
        // the second case the operands are numeric whatever the caller asked for.
        const bool w = word();
        brox_term l = rec(car(e), a, w ? numeric : true), r = rec(cdr(e), a, w ? numeric : true);
        if (kind == PLUS) return w ? brox_make_bv_plus(env, l, r) : brox_make_plus(env, l, r);
        if (kind == MINUS) return w ? brox_make_bv_minus(env, l, r) : brox_make_minus(env, l, r);
        return w ? brox_make_bv_times(env, l, r) : brox_make_times(env, l, r);
      }
      case DIVIDE: {
        if (word()) {
          brox_term l = rec(car(e), a, numeric), r = rec(cdr(e), a, numeric);
          return signed_word() ? brox_make_bv_sdiv(env, l, r) : brox_make_bv_udiv(env, l, r);
        }
        brox_term l = rec(car(e), a, true), r = rec(cdr(e), a, true);
        // Integer division is used only when both sides are integers; one real operand is enough
        // to make it the exact division of rationals.
        if (is_integer_like(type_of(self, car(e))) && is_integer_like(type_of(self, cdr(e)))) {
          return brox_make_int_divide(env, l, r);
        }
        return brox_make_divide(env, l, r);
      }
      case UMINUS:
        if (word()) return brox_make_bv_neg(env, rec(car(e), a, numeric));
        return brox_make_negate(env, rec(car(e), a, true));
      case NEXT: {
        if (a == QUENDLE_UNTIMED_NEXT) brox_enc_internal_error(self, "Shifting twice next");
        // The untimed current mark becomes the untimed next mark, while a real step simply grows
        // by one, from 3 to 4. A second next on the untimed next mark has no mark to go to, hence
        // the error above.
        const int t = a == QUENDLE_UNTIMED_CURRENT ? QUENDLE_UNTIMED_NEXT : a + 1;
        // Only real steps are allocated here; for the untimed mark, identifier does it once a
        // variable is reached.
        if (t >= 0) BroxEnc_allocates_vars_upto_time(self, t);
        return rec(car(e), t, numeric);
      }
      case SMALLINIT:
        brox_enc_internal_error(self, "Unexpect init()");
      case LSHIFT:
      case RSHIFT:
        return shift(e, a, numeric);
      case LROTATE:
      case RROTATE:
        brox_enc_internal_error(self, "Rotation word operations not yet supported by quendle");
      case BIT_SELECTION: {
        const int high = constant_of(self, car(cdr(e))), low = constant_of(self, cdr(cdr(e)));
        // Both bounds are included, high first: bits 7 to 4 give a 4-bit word.
        return brox_make_bv_extract(env, static_cast<size_t>(high), static_cast<size_t>(low),
                                    rec(car(e), a, numeric));
      }
      case CONCATENATION:
        return binary(brox_make_bv_concat, e, a, false);
      case CAST_BOOL:
        return rec(Compile_FlattenSexp(st, e, nullptr), a, numeric);
      case CAST_WORD1:
        return as_bit(car(e), a);
      case CAST_SIGNED:
      case CAST_UNSIGNED:
        // Nothing changes in the bits, and both signs share a solver type. The cast only matters
        // to the operators above it, which read the sign from the type of this node.
        return rec(car(e), a, numeric);
      case EXTEND: {
        // This is the number of bits to add, not the final width that WRESIZE takes: a 4-bit word
        // extended by 4 has 8 bits.
        const size_t amount = static_cast<size_t>(constant_of(self, cdr(e)));
        brox_term x = rec(car(e), a, numeric);
        return signed_word() ? brox_make_bv_sext(env, amount, x)
                             : brox_make_bv_zext(env, amount, x);
      }
      case WAREAD: {
        brox_term read = binary(brox_make_array_read, e, a, true);
        SymbType_ptr at = type_of(self, car(e));
        SymbType_ptr elem = SymbType_is_wordarray(at) ? SymbType_get_wordarray_subtype(at)
                                                      : SymbType_get_intarray_subtype(at);
        // The array holds Booleans as single bits, so the bit is compared with 1 to get back a
        // Boolean term.
        if (SymbType_is_boolean(elem)) return brox_make_equal(env, read, bv_bit("1"));
        return read;
      }
      case WAWRITE: {
        // The second operand is a pair of index and value, and the result is a whole new array
        // term; the old array is unchanged.
        node_ptr index = car(cdr(e)), value = cdr(cdr(e));
        SymbType_ptr at = type_of(self, car(e));
        SymbType_ptr elem = SymbType_is_wordarray(at) ? SymbType_get_wordarray_subtype(at)
                                                      : SymbType_get_intarray_subtype(at);
        brox_term v = SymbType_is_boolean(elem) ? as_bit(value, a) : rec(value, a, numeric);
        brox_term i = rec(index, a, numeric);
        return brox_make_array_write(env, rec(car(e), a, numeric), i, v);
      }
      case WRESIZE:
        return resize(e, a, numeric);
      case WSIZEOF:
        return brox_enc_number_to_term(self, Compile_FlattenSexp(st, e, nullptr), numeric);
      case CAST_TOINT:
        if (word()) {
          brox_term x = rec(car(e), a, numeric);
          // The sign decides the number: the bits 1111 become -1 from a signed word and 15 from an
          // unsigned one.
          return signed_word() ? brox_make_int_from_sbv(env, x) : brox_make_int_from_ubv(env, x);
        }
        return rec(Compile_FlattenSexp(st, e, nullptr), a, numeric);
      case NFUNCTION:
        return function(e, a);
      case FLOOR:
        return brox_make_floor(env, rec(car(e), a, numeric));
      case CONST_ARRAY: {
        node_ptr type_part = car(e), value = cdr(e);
        // The array type is given either as the type of a named variable or written out as a type
        // node, and each form has its own conversion.
        brox_type type =
            node_get_type(type_part) == TYPEOF
                ? brox_enc_get_brox_type(self, SymbTable_get_var_type(st, car(type_part)))
                : brox_enc_get_brox_type_from_node(self, car(type_part));
        // The value must have the element type of the array, which is a single bit for Booleans.
        brox_term v =
            SymbType_is_boolean(type_of(self, value)) ? as_bit(value, a) : rec(value, a, numeric);
        return brox_make_array_const(env, type, v);
      }
      case CAST_TO_UNSIGNED_WORD:
        return brox_make_int_to_bv(env, static_cast<size_t>(constant_of(self, cdr(e))),
                                   rec(car(e), a, numeric));
      // These kinds are offsets from TRANSCENDENTAL_FIRST_KIND, so their order is fixed:
      // renumbering them there would silently turn one function into another here. Offset 6 takes
      // two operands and offset 11 none.
      case TRANSCENDENTAL_FIRST_KIND + 1:
        return brox_make_sin(env, rec(car(e), a, numeric));
      case TRANSCENDENTAL_FIRST_KIND + 2:
        return brox_make_cos(env, rec(car(e), a, numeric));
      case TRANSCENDENTAL_FIRST_KIND + 3:
        return brox_make_tan(env, rec(car(e), a, numeric));
      case TRANSCENDENTAL_FIRST_KIND + 4:
        return brox_make_log(env, rec(car(e), a, numeric));
      case TRANSCENDENTAL_FIRST_KIND + 5:
        return brox_make_exp(env, rec(car(e), a, numeric));
      case TRANSCENDENTAL_FIRST_KIND + 6:
        return binary(brox_make_pow, e, a, numeric);
      case TRANSCENDENTAL_FIRST_KIND + 7:
        return brox_make_asin(env, rec(car(e), a, numeric));
      case TRANSCENDENTAL_FIRST_KIND + 8:
        return brox_make_acos(env, rec(car(e), a, numeric));
      case TRANSCENDENTAL_FIRST_KIND + 9:
        return brox_make_atan(env, rec(car(e), a, numeric));
      case TRANSCENDENTAL_FIRST_KIND + 10:
        return brox_make_sqrt(env, rec(car(e), a, numeric));
      case TRANSCENDENTAL_FIRST_KIND + 11:
        return brox_make_pi(env);
      default:
        brox_enc_internal_error(self, "BroxEnc %s: Unexpected node type [%d]\n",
                                "brox_enc_expr_to_term_recur", kind);
    }
  }
};

}  // namespace

// The entry of every step of the walk, from outside and from rec. It looks in the cache, rewrites
// predicates, translates the top node and stores the result under the expression as it was given,
// not under its rewritten form.
brox_term brox_enc_expr_to_term_recur(BroxEnc_ptr self, node_ptr expr, int time, bool numeric) {
  Translator tr{self, self->solver_env, brox_enc_st(self)};
  // The same node gives different terms at different steps, so the time belongs to the key.
  const BroxTransKey key{expr, time, numeric};
  auto hit = self->expr_term_cache.find(key);
  if (hit != self->expr_term_cache.end()) {
    ++self->expr_term_cache_hits;
    return hit->second;
  }
  // Null is handled after the lookup and before anything reads the node's type, and it is never
  // stored.
  if (expr == nullptr) return brox_enc_number_to_term(self, nullptr, numeric);
  // Checked at every level, as the walk recurses as deep as the expression is nested.
  StackDepth_check(brox_enc_env(self));
  node_ptr e = tr.is_predicate(node_get_type(expr)) ? tr.pretranslate(expr, time) : expr;
  // A choice is never memoised: each occurrence is its own choice.
  const bool is_choice = node_get_type(e) == UNION;
  brox_term t = tr.dispatch(e, time, numeric);
  if (BROX_ERROR_TERM(t)) tr.refused(e);
  // The cache is searched again by emplace, because the recursion above may have added entries and
  // invalidated the earlier iterator.
  if (!is_choice) self->expr_term_cache.emplace(key, t);
  return t;
}

namespace {

// The predicate normalisation an expression over enumerations gets before
// its encoding, except for comparisons of two words over two choices or
// more under native words: the solver takes a choice between words as a
// term (the walk's dispatch keeps such a comparison as it is), and lifting
// nested min, max and ?: above one gives an atom per path through them,
// which the lazy bit-vector solver and the abstraction's predicates then
// enumerate (an entailment over seven of them kept a refinement check of
// IC3 in hybrid time over four minutes). The walk goes down the Boolean
// connectives only; any other subexpression is normalised whole, as
// before. Each shared node is visited once.
class EnumNormaliser {
 public:
  // The normaliser is borrowed and must outlive this object; BroxEnc_expr_to_term creates and
  // destroys it.
  EnumNormaliser(BroxEnc_ptr self, MasterCompilePredicateNormaliser_ptr pne)
      : self(self), pne(pne) {}

  node_ptr operator()(node_ptr e) {
    // Also ends the walk at the empty second operand of a negation or a next, and at the number of
    // an ATTIME.
    if (e == nullptr || node_is_leaf(e)) return e;
    const auto it = done.find(e);
    if (it != done.end()) return it->second;
    StackDepth_check(brox_enc_env(self));
    node_ptr res;
    // Tested before the connectives: a comparison that qualifies is returned whole, and nothing
    // below it is normalised.
    if (is_word_comparison(e) && holds_two_choices(e)) {
      res = e;
    } else if (is_connective(e)) {
      node_ptr l = (*this)(car(e));
      node_ptr r = (*this)(cdr(e));
      // The node is reused when neither child changed, which keeps the sharing and the pointer
      // that the term cache is keyed by.
      res = l == car(e) && r == cdr(e) ? e
                                       : NodeMgr_find_node(nodes_of(self), node_get_type(e), l, r);
    } else {
      // Everything else, including a comparison with a single choice, goes to the normaliser in
      // one piece.
      res = MasterCompilePredicateNormaliser_normalise_expr(pne, e, false);
    }
    // Stored after the children are done; the iterator from the lookup above is not used again,
    // since the recursion may have rehashed the map.
    done.emplace(e, res);
    return res;
  }

 private:
  bool is_connective(node_ptr e) const {
    const int kind = node_get_type(e);
    if (!node_kind_is_binary_boolean(kind) && kind != NOT && kind != NEXT && kind != ATTIME) {
      return false;
    }
    // The same kinds join words bit by bit. The first operand tells, as in
    // the walk's dispatch: some conjunctions end in an empty second one.
    return car(e) != nullptr && SymbType_is_boolean(type_of(self, car(e)));
  }

  // Whether e holds two choices or more, each shared one counted once.
  // Lifted, a single choice splits a comparison in two, which IC3 takes
  // as finer predicates (kept whole, the refinement checks of a contract
  // over abs, min and max took half as long again); from two on, the
  // atoms multiply.
  static bool holds_two_choices(node_ptr e) {
    std::unordered_set<node_ptr> seen;
    // Uses a stack of its own instead of recursion, so deep operands cost heap and not call depth.
    std::vector<node_ptr> stack{e};
    int found = 0;
    // Stops at the second choice. For min(min(a, b), c) <= d, with each min a conditional, the
    // outer and the inner one make two and the comparison is kept; min(a, b) <= d has one and is
    // normalised.
    while (!stack.empty() && found < 2) {
      node_ptr n = stack.back();
      stack.pop_back();
      // Symbols are not opened, so choices hidden in the body of a define are not counted.
      if (n == nullptr || node_is_leaf(n) || Node_is_symbol(n) || !seen.insert(n).second) continue;
      const int kind = node_get_type(n);
      if (kind == CASE || kind == IFTHENELSE) ++found;
      stack.push_back(car(n));
      stack.push_back(cdr(n));
    }
    return found >= 2;
  }

  bool is_word_comparison(node_ptr e) const {
    // The kind is tested first, since only a relational node is sure to have two operands to type.
    return node_kind_is_relational(node_get_type(e)) && self->native_word_support &&
           is_word(self, car(e)) && is_word(self, cdr(e));
  }

  BroxEnc_ptr self;
  MasterCompilePredicateNormaliser_ptr pne;
  std::unordered_map<node_ptr, node_ptr> done;
};

}  // namespace

// Translates a whole expression at the untimed current step. The order matters: enumerations are
// normalised first, then function applications in the result, and the type is checked on the final
// form that the walk will see.
brox_term BroxEnc_expr_to_term(BroxEnc_ptr self, node_ptr expr) {
  SymbTable_ptr st = brox_enc_st(self);
  node_ptr e = expr;
  if (SymbTable_contains_enum_variables(st)) {
    MasterCompilePredicateNormaliser_ptr pne = MasterCompilePredicateNormaliser_create(st);
    // An error thrown during the walk must still free the normaliser, so it is caught, the
    // normaliser destroyed and the error passed on.
    try {
      e = EnumNormaliser(self, pne)(e);
    } catch (...) {
      MasterCompilePredicateNormaliser_destroy(pne);
      throw;
    }
    MasterCompilePredicateNormaliser_destroy(pne);
  }
  if (SymbTable_get_functions_num(st) > 0) {
    // Uses the same cache as pretranslate, so applications normalised here are not rebuilt when
    // the walk meets them again.
    e = brox_enc_normalize_uninterpreted_functions(st, e, self->uf_norm_cache);
  }
  KorvuEnv_ptr env = env_of(self);
  if (opt_verbose_level_ge(node_env_options(env), 7)) {
    Logger_nlog(node_env_logger(env), wff_printer(self), "%s:%d:%s: Normalized expression:\n%N\n\n",
                __FILE__, __LINE__, __func__, e);
  }
  // The dispatch chooses operators by type, so an expression without a proper type is stopped
  // before any term is made.
  SymbType_ptr type = type_of(self, e);
  if (type == nullptr || SymbType_is_error(type)) {
    note(self, "Attempting to encode a not well typed expression.\n%s\n", print(self, e).c_str());
    brox_enc_internal_error(self, "%s", "");
  }
  // The type of the whole expression sets the flag for the root; on the way down the dispatch
  // resets it where an operator needs Boolean or numeric operands.
  return brox_enc_expr_to_term_recur(self, e, QUENDLE_UNTIMED_CURRENT, !SymbType_is_boolean(type));
}
