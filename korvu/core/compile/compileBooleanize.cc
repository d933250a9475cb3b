// Booleanization of scalar, Boolean and word expressions over the bits of
// the Boolean encoding. Scalar atoms go through the BDD encoding once each;
// words are vectors of bit expressions built with the bit-level word
// operators of the encoding layer.

#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/compile/compileBooleanize.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/utils/word_utils.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/range_check.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/w2w/w2w.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// One conversion: the encoding, the determinization layer and the services.
struct Conv {
  // The conversion runs on two encodings: this one turns scalar atoms into decision diagrams and
  // back, while bool_enc supplies the bits of word variables and of timed scalars.
  BddEnc_ptr enc;
  // Null means that no determinization is available. A Boolean assignment with a set on the right
  // then raises an error, and results are cached apart from those made with a layer.
  SymbLayer_ptr det;
  hash_ptr cache;
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  TypeChecker_ptr tc;
  ExprMgr_ptr exprs;
  NodeMgr_ptr nodes;
  ErrorMgr_ptr errors;
  WordNumberMgr_ptr words;
  BoolEnc_ptr bool_enc;

  // Equal arguments have to give back the same node, because nodes built here serve as cache keys
  // that are looked up again later.
  node_ptr find(int kind, node_ptr l = nullptr, node_ptr r = nullptr) const {
    return NodeMgr_find_node(nodes, kind, l, r);
  }
  node_ptr number(int v) const { return ExprMgr_number(exprs, v); }
  SymbType_ptr type_of(node_ptr e, node_ptr ctx) const {
    return TypeChecker_get_expression_type(tc, e, ctx);
  }
  // Stores the number's pointer in the place of a left child. Such a node must be read back with
  // wn and not walked like an ordinary node.
  node_ptr word_const(int kind, WordNumber_ptr w) const { return find(kind, NODE_PTR(w)); }
  node_ptr uword(uint64_t value, int width) const {
    return word_const(NUMBER_UNSIGNED_WORD,
                      WordNumberMgr_integer_to_word_number(words, value, width));
  }
};

bool is_word_const(node_ptr e) {
  return e != nullptr &&
         (node_get_type(e) == NUMBER_UNSIGNED_WORD || node_get_type(e) == NUMBER_SIGNED_WORD);
}

// Valid only for a node that passed is_word_const; for other kinds car is a real child and the
// cast would reinterpret it.
WordNumber_ptr wn(node_ptr e) {
  return reinterpret_cast<WordNumber_ptr>(car(e));
}

bool is_boolean(SymbType_ptr t) {
  return t != nullptr && SymbType_is_boolean(t);
}

bool is_word(SymbType_ptr t) {
  return t != nullptr && SymbType_is_word(t);
}

// A missing type and an error type are treated alike, so callers can test once before they ask
// anything else of the type.
bool is_invalid(SymbType_ptr t) {
  return t == nullptr || SymbType_is_error(t);
}

bool is_case(node_ptr e) {
  return e != nullptr && (node_get_type(e) == CASE || node_get_type(e) == IFTHENELSE);
}

}  // namespace

// The recursive heart of the conversion. It looks the expression up in the cache and otherwise
// leaves the work to expr2bexpr_dispatch, whose helpers come back here for their operands. ctx is
// the context in which names are resolved, and in_next says that the expression is read in the
// next state.
static node_ptr expr2bexpr_recur(const Conv& c, node_ptr e, node_ptr ctx, bool in_next);
static node_ptr expr2bexpr_recur_binary(const Conv& c, int kind, node_ptr e, node_ptr l, node_ptr r,
                                        node_ptr ctx, bool in_next);

// ---------------------------------------------------------------------------
// Words

// The bits of a word node, entry 0 the least significant.
static std::vector<node_ptr> word_bits(node_ptr word) {
  std::vector<node_ptr> bits;
  // The node's list begins with the most significant bit, so it is collected in that order and
  // then reversed. The list b2, b1, b0 comes out with b0 at index 0, which lets the shift code use
  // indices as bit positions.
  for (node_ptr l = car(word); l != nullptr; l = cdr(l)) bits.push_back(car(l));
  std::reverse(bits.begin(), bits.end());
  return bits;
}

// A word node from bits, entry 0 the least significant.
static node_ptr word_from_bits(const Conv& c, const std::vector<node_ptr>& bits) {
  node_ptr list = nullptr;
  // Prepending replaces a reversal: taking b0, b1, b2 in turn leaves b2 at the head, the order
  // that word_bits expects to find.
  for (node_ptr b : bits) list = c.find(CONS, b, list);
  return node_word_create_from_list(list, static_cast<int>(bits.size()), c.env);
}

// A word operand as a word node: constants become TRUE/FALSE bits.
static node_ptr as_word_node(const Conv& c, node_ptr w) {
  // Callers test for two constants before they use this, since a constant once expanded into bits
  // can no longer be folded as a number.
  return is_word_const(w) ? node_word_create_from_wordnumber(wn(w), c.env) : w;
}

// A binary word operator: its value on two constants (a predicate or a
// word computation) and its bits on word nodes, each in an unsigned and a
// signed form (the same function where the sign does not matter).
namespace {
using WordTest = bool (*)(WordNumber_ptr, WordNumber_ptr);
using WordCompute = WordNumber_ptr (*)(WordNumberMgr_ptr, WordNumber_ptr, WordNumber_ptr);
using WordBuild = node_ptr (*)(node_ptr, node_ptr, KorvuEnv_ptr);
// Each row fills either the two tests or the two computations. fold_word_binary takes the test
// when there is one and otherwise calls the computation unchecked, so a row that leaves both null
// would break on constants.
struct WordBinaryOp {
  int kind;
  WordTest test, signed_test;  // null for word results
  WordCompute compute, signed_compute;
  WordBuild build, signed_build;
};
constexpr WordBinaryOp kWordBinaryOps[] = {
    {EQDEF, WordNumber_equal, WordNumber_equal, nullptr, nullptr, node_word_equal, node_word_equal},
    {EQUAL, WordNumber_equal, WordNumber_equal, nullptr, nullptr, node_word_equal, node_word_equal},
    {NOTEQUAL, WordNumber_not_equal, WordNumber_not_equal, nullptr, nullptr, node_word_notequal,
     node_word_notequal},
    {LT, WordNumber_unsigned_less, WordNumber_signed_less, nullptr, nullptr,
     node_word_unsigned_less, node_word_signed_less},
    {GT, WordNumber_unsigned_greater, WordNumber_signed_greater, nullptr, nullptr,
     node_word_unsigned_greater, node_word_signed_greater},
    {LE, WordNumber_unsigned_less_or_equal, WordNumber_signed_less_or_equal, nullptr, nullptr,
     node_word_unsigned_less_equal, node_word_signed_less_equal},
    {GE, WordNumber_unsigned_greater_or_equal, WordNumber_signed_greater_or_equal, nullptr, nullptr,
     node_word_unsigned_greater_equal, node_word_signed_greater_equal},
    {IMPLIES, nullptr, nullptr, WordNumberMgr_implies, WordNumberMgr_implies, node_word_implies,
     node_word_implies},
    {IFF, nullptr, nullptr, WordNumberMgr_iff, WordNumberMgr_iff, node_word_iff, node_word_iff},
    {OR, nullptr, nullptr, WordNumberMgr_or, WordNumberMgr_or, node_word_or, node_word_or},
    {XOR, nullptr, nullptr, WordNumberMgr_xor, WordNumberMgr_xor, node_word_xor, node_word_xor},
    {XNOR, nullptr, nullptr, WordNumberMgr_xnor, WordNumberMgr_xnor, node_word_xnor,
     node_word_xnor},
    {AND, nullptr, nullptr, WordNumberMgr_and, WordNumberMgr_and, node_word_and, node_word_and},
    {MOD, nullptr, nullptr, WordNumberMgr_unsigned_mod, WordNumberMgr_signed_mod,
     node_word_unsigned_mod, node_word_signed_mod},
    {DIVIDE, nullptr, nullptr, WordNumberMgr_unsigned_divide, WordNumberMgr_signed_divide,
     node_word_unsigned_divide, node_word_signed_divide},
    {PLUS, nullptr, nullptr, WordNumberMgr_plus, WordNumberMgr_plus, node_word_plus,
     node_word_plus},
    {MINUS, nullptr, nullptr, WordNumberMgr_minus, WordNumberMgr_minus, node_word_minus,
     node_word_minus},
    {TIMES, nullptr, nullptr, WordNumberMgr_times, WordNumberMgr_times, node_word_times,
     node_word_times},
    {CONCATENATION, nullptr, nullptr, WordNumberMgr_concatenate, WordNumberMgr_concatenate,
     node_word_concat, node_word_concat},
};
}  // namespace

// The operator of the kind, null for a kind that has none.
static const WordBinaryOp* word_binary_op(int kind) {
  // A linear search over a short table. Null is an expected answer, and word_binary turns it into
  // an error that fits the operands it has.
  for (const WordBinaryOp& op : kWordBinaryOps) {
    if (op.kind == kind) return &op;
  }
  return nullptr;
}

// Two constants fold to a truth value or to a constant of the left one's
// kind; a concatenation is unsigned.
static node_ptr fold_word_binary(const Conv& c, const WordBinaryOp& op, node_ptr a, node_ptr b,
                                 bool is_signed) {
  WordNumber_ptr x = wn(a);
  WordNumber_ptr y = wn(b);
  if (op.test != nullptr) {
    // The signed and unsigned forms can disagree on the same bits: for the three-bit words 111 and
    // 001, unsigned less compares 7 with 1 and is false, while signed less compares -1 with 1 and
    // is true.
    const bool v = (is_signed ? op.signed_test : op.test)(x, y);
    return v ? ExprMgr_true(c.exprs) : ExprMgr_false(c.exprs);
  }
  WordNumber_ptr w = (is_signed ? op.signed_compute : op.compute)(c.words, x, y);
  return c.word_const(op.kind == CONCATENATION ? NUMBER_UNSIGNED_WORD : node_get_type(a), w);
}

// Operators that make a word wider than their operands (resizing,
// extension, concatenation) are where a word too wide to encode appears: it
// is refused before its bits are built.
static void refuse_word_too_wide(const Conv& c, node_ptr e, node_ptr ctx) {
  SymbType_ptr t = c.type_of(e, ctx);
  if (t != nullptr && SymbType_is_word(t) && SymbType_get_word_width(t) > WORD_MAX_ENCODED_WIDTH) {
    // Records the offending expression first, so that the error raised next can refer to it.
    ErrorMgr_set_the_node(c.errors, e);
    ErrorMgr_rpterr(c.errors, "word width %d is too large to encode (at most %d bits)",
                    SymbType_get_word_width(t), WORD_MAX_ENCODED_WIDTH);
  }
}

static node_ptr word_binary(const Conv& c, int kind, node_ptr e, node_ptr l, node_ptr r,
                            SymbType_ptr tl, SymbType_ptr tr, node_ptr ctx, bool in_next) {
  if (kind == CONCATENATION) refuse_word_too_wide(c, e, ctx);
  // A Boolean beside a word is wrapped as a one-bit word, so both operands convert to words and
  // the operators below need no mixed case.
  if (is_boolean(tl)) l = c.find(CAST_WORD1, l);
  if (is_boolean(tr)) r = c.find(CAST_WORD1, r);
  // The left operand decides the sign unless it was a Boolean, in which case the right one does.
  // The types were taken before the wrapping, so at least one of them is a word here.
  const bool is_signed = SymbType_is_signed_word(is_word(tl) ? tl : tr);
  node_ptr a = expr2bexpr_recur(c, l, ctx, in_next);
  node_ptr b = expr2bexpr_recur(c, r, ctx, in_next);
  const WordBinaryOp* op = word_binary_op(kind);
  // Folding needs both sides constant. With only one constant, that side is expanded into TRUE and
  // FALSE bits and the bit-level operator runs on the pair.
  if (is_word_const(a) && is_word_const(b)) {
    if (op == nullptr) {
      ErrorMgr_internal_error(c.errors, "expr2bexpr_recur_binary: illegal word expression");
    }
    return fold_word_binary(c, *op, a, b, is_signed);
  }
  a = as_word_node(c, a);
  b = as_word_node(c, b);
  // Set only after the operands are converted, because their own conversion can set a different
  // node on the way.
  ErrorMgr_set_the_node(c.errors, e);
  if (op == nullptr)
    ErrorMgr_internal_error(c.errors, "expr2bexpr_recur_binary: illegal expression");
  return (is_signed ? op->signed_build : op->build)(a, b, c.env);
}

static node_ptr word_unary(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  node_ptr op = expr2bexpr_recur(c, car(e), ctx, in_next);
  const int kind = node_get_type(e);
  // A constant stays a constant of its own signed or unsigned kind, so an enclosing operator can
  // go on folding.
  if (is_word_const(op)) {
    if (kind == NOT) return c.word_const(node_get_type(op), WordNumberMgr_not(c.words, wn(op)));
    if (kind == UMINUS) {
      return c.word_const(node_get_type(op), WordNumberMgr_unary_minus(c.words, wn(op)));
    }
  } else if (op != nullptr && node_get_type(op) == UNSIGNED_WORD) {
    ErrorMgr_set_the_node(c.errors, e);
    if (kind == NOT) return node_word_not(op, c.env);
    if (kind == UMINUS) return node_word_uminus(op, c.env);
  }
  ErrorMgr_internal_error(c.errors, "expr2bexpr_recur_unary: illegal expression");
}

static node_ptr word_conditional(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  // Pairs of a converted condition and the bits of its value, in source order. The loop below
  // fills them, and the result is then built one bit position at a time.
  std::vector<std::pair<node_ptr, std::vector<node_ptr>>> pairs;
  int width = -1;
  auto value_bits = [&](node_ptr v) {
    node_ptr w = as_word_node(c, expr2bexpr_recur(c, v, ctx, in_next));
    // The first value that is converted fixes the width, and the later ones are indexed with it,
    // so all branches must have the same width.
    if (width < 0) width = node_word_get_width(w);
    return word_bits(w);
  };
  node_ptr chain = e;
  node_ptr default_value = nullptr;
  std::vector<node_ptr> default_bits;
  bool has_default_bits = false;
  while (is_case(chain)) {
    node_ptr cond = expr2bexpr_recur(c, caar(chain), ctx, in_next);
    // A branch with a false condition is dropped before its value is converted, so nothing in that
    // value can cost time or raise an error.
    if (ExprMgr_is_false(c.exprs, cond)) {
      chain = cdr(chain);
      continue;
    }
    std::vector<node_ptr> bits = value_bits(cdar(chain));
    // A true condition makes its value the default and ends the chain, since nothing after it can
    // be reached.
    if (ExprMgr_is_true(c.exprs, cond)) {
      default_bits = std::move(bits);
      has_default_bits = true;
      chain = nullptr;
      break;
    }
    pairs.emplace_back(cond, std::move(bits));
    chain = cdr(chain);
  }
  if (!has_default_bits) {
    // A failure has no bits. The node itself is used as the last alternative of each bit, so an
    // uncovered case stays visible in the result.
    if (chain != nullptr && node_get_type(chain) == FAILURE) {
      default_value = chain;
    } else {
      default_bits = value_bits(chain);
      has_default_bits = true;
    }
  }
  // Reached when each condition folded to false and the chain ends in a failure: no value was
  // converted, so not even the width is known.
  if (pairs.empty() && !has_default_bits) {
    ErrorMgr_rpterr_node(c.errors, e,
                         "Error: in conditional expression all conditions are false and there is "
                         "no default case :  ");
  }
  std::vector<node_ptr> bits(static_cast<size_t>(std::max(width, 0)));
  for (size_t i = 0; i < bits.size(); ++i) {
    node_ptr acc = has_default_bits ? default_bits[i] : default_value;
    // Working from the last pair to the first puts the first condition outermost, which keeps its
    // priority. For c1: v1; c2: v2; d, bit i becomes c1 ? v1[i] : (c2 ? v2[i] : d[i]).
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
      acc = ExprMgr_ite(c.exprs, it->first, it->second[i], acc, c.st);
    }
    bits[i] = acc;
  }
  return word_from_bits(c, bits);
}

// The amount of a shift or rotation: a NUMBER (constant), a word node of
// width u, or an integer expression left unconverted.
namespace {
struct Amount {
  node_ptr expr;   // NUMBER, word node, or integer expression
  // Zero for a number or an integer expression, so this field tells the three forms apart together
  // with the node kind.
  int word_width;  // > 0 for a word amount
  bool is_number() const { return word_width == 0 && node_get_type(expr) == NUMBER; }
};
}  // namespace

static Amount word_amount(const Conv& c, node_ptr a, node_ptr ctx, bool in_next, bool any_word) {
  SymbType_ptr t = c.type_of(a, ctx);
  // Rotations pass any_word and take signed words as well, while shifts convert only unsigned
  // ones. Whatever is not converted is tried as a constant number and otherwise kept as an integer
  // expression.
  const bool converted =
      t != nullptr && (any_word ? SymbType_is_word(t) : SymbType_is_unsigned_word(t));
  if (!converted) {
    node_ptr n = CompileFlatten_resolve_number(c.st, a, ctx);
    if (n != nullptr && node_get_type(n) == NUMBER) return Amount{n, 0};
    return Amount{a, 0};
  }
  node_ptr v = expr2bexpr_recur(c, a, ctx, in_next);
  if (is_word_const(v)) {
    // A constant amount is read by its own sign: the three-bit 111 gives 7 when unsigned and -1
    // when signed. From here on it is an ordinary number.
    const int64_t value = node_get_type(v) == NUMBER_SIGNED_WORD
                              ? WordNumber_get_signed_value(wn(v))
                              : static_cast<int64_t>(WordNumber_get_unsigned_value(wn(v)));
    return Amount{c.number(static_cast<int>(value)), 0};
  }
  return Amount{v, node_word_get_width(v)};
}

// The test "amount = k".
static node_ptr amount_is(const Conv& c, const Amount& a, int k, node_ptr ctx, bool in_next) {
  // k is written as a constant of the amount's own width, so it has to fit. The callers ensure
  // this by not testing beyond the largest value the width can hold.
  if (a.word_width > 0)
    return node_word_equal(a.expr, node_word_create_from_integer(k, a.word_width, c.env), c.env);
  // Decided at once, so with a constant amount each test is TRUE or FALSE and the chains built
  // from them collapse.
  if (a.is_number())
    return node_get_int(a.expr) == k ? ExprMgr_true(c.exprs) : ExprMgr_false(c.exprs);
  // An integer amount was left unconverted for this moment: only the comparison with k is Boolean,
  // so the whole equality is converted instead of the amount.
  return expr2bexpr_recur(c, c.find(EQUAL, a.expr, c.number(k)), ctx, in_next);
}

static node_ptr scalar_atom2bexpr(const Conv& c, node_ptr e, node_ptr ctx, bool in_next);

// cond ? value : failure. Built as it is: the expression manager's
// if-then-else would fold a constant value against a failure into the
// condition alone, and out-of-range amounts would then give plain bits.
static node_ptr guarded(const Conv& c, node_ptr cond, node_ptr value, node_ptr failure) {
  if (ExprMgr_is_true(c.exprs, cond)) return value;
  if (ExprMgr_is_false(c.exprs, cond)) return failure;
  return c.find(CASE, c.find(COLON, cond, value), failure);
}

static node_ptr word_shift(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  const int kind = node_get_type(e);
  if (is_invalid(c.type_of(car(e), ctx))) {
    ErrorMgr_internal_error(c.errors, "expr2bexpr_shift: operand has invalid type");
  }
  // Taken from the type of the original operand and not from the converted word, whose bits alone
  // do not tell whether a right shift has to copy the sign.
  const bool is_signed = SymbType_is_signed_word(c.type_of(car(e), ctx));
  node_ptr w = expr2bexpr_recur(c, car(e), ctx, in_next);
  Amount a = word_amount(c, cdr(e), ctx, in_next, false);
  if (is_word_const(w)) {
    const int width = WordNumber_get_width(wn(w));
    if (a.is_number() && node_get_int(a.expr) == 0) return w;
    if (a.is_number() && node_get_int(a.expr) > 0) {
      const int k = node_get_int(a.expr);
      // An amount equal to the width is accepted and shifts out each original bit; only larger
      // ones are refused.
      if (k > width) {
        ErrorMgr_error_wrong_word_operand(c.errors, "Right operand of shift is out of range", e);
      }
      WordNumber_ptr res = kind == LSHIFT ? WordNumberMgr_left_shift(c.words, wn(w), k)
                           : is_signed    ? WordNumberMgr_signed_right_shift(c.words, wn(w), k)
                                          : WordNumberMgr_unsigned_right_shift(c.words, wn(w), k);
      return c.word_const(node_get_type(w), res);
    }
    // Reached with a constant word when the amount is not a constant, or is a negative one. A
    // negative amount fails the range test below and ends as the failure in each bit.
    w = as_word_node(c, w);
  }
  ErrorMgr_set_the_node(c.errors, e);
  std::vector<node_ptr> bits = word_bits(w);
  const int n = static_cast<int>(bits.size());
  // The value that enters from outside the word: the sign bit for a signed right shift, FALSE
  // otherwise. It is also the result for amounts that move a bit's source past the end.
  node_ptr fill = kind == RSHIFT && is_signed ? bits[n - 1] : ExprMgr_false(c.exprs);
  node_ptr failure =
      ErrorMgr_failure_make(c.errors, "Right operand of shift operator is out of range",
                            FAILURE_UNSPECIFIED, node_get_lineno(e));
  long long highest;  // the largest amount worth testing
  if (a.word_width > 0) {
    // A word amount of width u cannot exceed 2^u - 1. Two bits reach only 3, so on an eight-bit
    // word the amounts 4 to 8 are not tested. The cap at 62 keeps the shift within a signed 64-bit
    // value.
    highest = (1LL << std::min(a.word_width, 62)) - 1;
    // The range guard is needed only if the amount can exceed n. In that case n also fits into the
    // amount's width, so the constant used in the comparison can be built.
    if (highest > n) {
      node_ptr in_range = node_word_unsigned_less_equal(
          a.expr, node_word_create_from_integer(n, a.word_width, c.env), c.env);
      fill = guarded(c, in_range, fill, failure);
    }
  } else {
    highest = n;
    node_ptr in_range;
    if (a.is_number()) {
      const int k = node_get_int(a.expr);
      in_range = k >= 0 && k <= n ? ExprMgr_true(c.exprs) : ExprMgr_false(c.exprs);
    } else {
      // An integer amount can be negative as well as too large, so both ends are tested. The
      // comparisons go straight to the scalar conversion, as they are integer atoms.
      in_range =
          ExprMgr_and(c.exprs, scalar_atom2bexpr(c, c.find(GE, a.expr, c.number(0)), ctx, in_next),
                      scalar_atom2bexpr(c, c.find(LE, a.expr, c.number(n)), ctx, in_next));
    }
    fill = guarded(c, in_range, fill, failure);
  }
  std::vector<node_ptr> res(bits.size());
  for (int i = 0; i < n; ++i) {
    node_ptr acc = fill;
    // The largest amount for which bit i still receives a bit of the word. With n = 4 and i = 1, a
    // left shift can use b1 and b0, so top is 1; a right shift can use b1, b2 and b3, so top is 2.
    // Larger amounts give fill.
    const long long top = std::min<long long>(kind == LSHIFT ? i : n - 1 - i, highest);
    // Starts from fill and puts amount 0 outermost. For the left shift with i = 1 this gives
    // amount = 0 ? b1 : (amount = 1 ? b0 : fill).
    for (long long k = top; k >= 0; --k) {
      node_ptr src = bits[kind == LSHIFT ? i - k : i + k];
      acc =
          ExprMgr_ite(c.exprs, amount_is(c, a, static_cast<int>(k), ctx, in_next), src, acc, c.st);
    }
    res[i] = acc;
  }
  return word_from_bits(c, res);
}

static node_ptr word_rotate(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  const int kind = node_get_type(e);
  if (is_invalid(c.type_of(car(e), ctx))) {
    ErrorMgr_internal_error(c.errors, "expr2bexpr_rotate: operand has invalid type");
  }
  node_ptr w = expr2bexpr_recur(c, car(e), ctx, in_next);
  Amount a = word_amount(c, cdr(e), ctx, in_next, true);
  if (is_word_const(w)) {
    if (a.is_number() && node_get_int(a.expr) == 0) return w;
    if (a.is_number() && node_get_int(a.expr) > 0) {
      const int k = node_get_int(a.expr);
      WordNumber_ptr res = kind == LROTATE ? WordNumberMgr_left_rotate(c.words, wn(w), k)
                                           : WordNumberMgr_right_rotate(c.words, wn(w), k);
      return c.word_const(node_get_type(w), res);
    }
    w = as_word_node(c, w);
  }
  std::vector<node_ptr> bits = word_bits(w);
  const int n = static_cast<int>(bits.size());
  node_ptr failure =
      ErrorMgr_failure_make(c.errors, "Right operand of rotate operation is out of range",
                            FAILURE_UNSPECIFIED, node_get_lineno(e));
  // Amounts from 0 to n are tested, but not beyond what the width of a word amount can express. An
  // amount of n brings each bit back to its own place.
  const long long o =
      a.word_width > 0 ? std::min<long long>((1LL << std::min(a.word_width, 62)) - 1, n) : n;
  std::vector<node_ptr> res(bits.size());
  for (int i = 0; i < n; ++i) {
    node_ptr acc = failure;
    for (long long j = o; j >= 0; --j) {
      // The remainder of a negative number is negative in C++, hence the added n. For n = 4, bit 0
      // rotated left by 1 reads (-1 + 4) % 4 = 3, and bit 3 rotated right by 1 reads 4 % 4 = 0.
      const long long src = kind == LROTATE ? ((i - j) % n + n) % n : (i + j) % n;
      node_ptr test = amount_is(c, a, static_cast<int>(j), ctx, in_next);
      // The first step has the failure as its alternative, so it goes through guarded to keep it.
      // Later steps have an ordinary expression there and can use the simplifying form.
      acc = j == o ? guarded(c, test, bits[src], acc)
                   : ExprMgr_ite(c.exprs, test, bits[src], acc, c.st);
    }
    res[i] = acc;
  }
  return word_from_bits(c, res);
}

// Rewrites the resize into selection, concatenation and extension and converts that instead, so
// constants and bit words are covered by the code for those operators.
static node_ptr word_resize(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  SymbType_ptr t = c.type_of(car(e), ctx);
  const int w = SymbType_get_word_width(t);
  node_ptr mn = CompileFlatten_resolve_number(c.st, cdr(e), ctx);
  const int m = node_get_int(mn);
  node_ptr op = car(e);
  node_ptr rewrite;
  if (m == w) {
    rewrite = op;
  } else if (m < w) {
    if (SymbType_is_signed_word(t)) {
      // The sign bit stays the sign bit; with one bit it is all there is.
      node_ptr sign = c.find(BIT_SELECTION, op, c.find(COLON, c.number(w - 1), c.number(w - 1)));
      // Narrowing a signed word keeps the sign and the low bits: from 8 to 4 bits it takes bit 7
      // followed by bits 2 to 0. With m = 1 the low range would start at -1, so the sign stands
      // alone.
      node_ptr body =
          m == 1 ? sign
                 : c.find(CONCATENATION, sign,
                          c.find(BIT_SELECTION, op, c.find(COLON, c.number(m - 2), c.number(0))));
      // Selection and concatenation give unsigned words, so the cast brings back the signed type
      // of the operand.
      rewrite = c.find(CAST_SIGNED, body);
    } else {
      rewrite = c.find(BIT_SELECTION, op, c.find(COLON, c.number(m - 1), c.number(0)));
    }
  } else {
    // Only the difference is passed: going from 4 to 8 bits extends by 4. EXTEND then picks zeros
    // or the sign from the operand's type.
    rewrite = c.find(EXTEND, op, c.number(m - w));
  }
  return expr2bexpr_recur(c, rewrite, ctx, in_next);
}

static node_ptr word_operator(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  const int kind = node_get_type(e);
  if (kind == EXTEND || kind == WRESIZE) refuse_word_too_wide(c, e, ctx);
  switch (kind) {
    case LSHIFT:
    case RSHIFT:
      return word_shift(c, e, ctx, in_next);
    case LROTATE:
    case RROTATE:
      return word_rotate(c, e, ctx, in_next);
    case BIT_SELECTION: {
      node_ptr w = expr2bexpr_recur(c, car(e), ctx, in_next);
      // The bounds can be symbolic, so both are resolved to numbers in ctx before the selection is
      // made.
      node_ptr hi = CompileFlatten_resolve_number(c.st, car(cdr(e)), ctx);
      node_ptr lo = CompileFlatten_resolve_number(c.st, cdr(cdr(e)), ctx);
      return node_word_selection(w, c.find(COLON, hi, lo), c.env);
    }
    case CAST_WORD1: {
      node_ptr b = expr2bexpr_recur(c, car(e), ctx, in_next);
      // A constant Boolean becomes a constant word and not a one-bit vector, which lets
      // surrounding word operators fold it.
      if (ExprMgr_is_false(c.exprs, b)) return c.uword(0, 1);
      if (ExprMgr_is_true(c.exprs, b)) return c.uword(1, 1);
      return node_word_create(b, 1, c.env);
    }
    case CAST_SIGNED:
    case CAST_UNSIGNED: {
      node_ptr w = expr2bexpr_recur(c, car(e), ctx, in_next);
      const int from = kind == CAST_SIGNED ? NUMBER_UNSIGNED_WORD : NUMBER_SIGNED_WORD;
      const int to = kind == CAST_SIGNED ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD;
      // Only a constant of the other sign changes its kind, with the same number behind it. A word
      // made of bits comes back as it is, because operators that care about the sign read it from
      // the expression's type.
      if (w != nullptr && node_get_type(w) == from) return c.word_const(to, wn(w));
      return w;
    }
    case EXTEND: {
      node_ptr d = CompileFlatten_resolve_number(c.st, cdr(e), ctx);
      node_ptr w = expr2bexpr_recur(c, car(e), ctx, in_next);
      if (node_get_type(w) == NUMBER_SIGNED_WORD) {
        return c.word_const(NUMBER_SIGNED_WORD,
                            WordNumberMgr_signed_extend(c.words, wn(w), node_get_int(d)));
      }
      if (node_get_type(w) == NUMBER_UNSIGNED_WORD) {
        return c.word_const(NUMBER_UNSIGNED_WORD,
                            WordNumberMgr_unsigned_extend(c.words, wn(w), node_get_int(d)));
      }
      // A word of bits does not carry its sign here, so the choice between copying the sign bit
      // and adding zeros comes from the operand's type.
      return node_word_extend(w, d, SymbType_is_signed_word(c.type_of(car(e), ctx)), c.env);
    }
    default:  // WRESIZE
      return word_resize(c, e, ctx, in_next);
  }
}

// ---------------------------------------------------------------------------
// Scalars

static node_ptr scalar_atom2bexpr(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  // Brings the layers committed to the Boolean encoding into this encoding before the conversion
  // below uses it.
  BaseEnc_commit_layers_list(BASE_ENC(c.enc), BaseEnc_get_committed_layers(BASE_ENC(c.bool_enc)));
  // The encoding call has no in_next argument, so the next state is expressed by wrapping the
  // atom.
  node_ptr x = in_next ? c.find(NEXT, e) : e;
  add_ptr add = BddEnc_expr_to_add(c.enc, x, ctx);
  const NodeLineScope line(node_get_lineno(e));
  DDMgr_ptr dd = BddEnc_get_dd_manager(c.enc);
  node_ptr res;
  try {
    res = BddEnc_add_to_expr(c.enc, add, c.det);
  } catch (...) {
    // The diagram is a counted reference owned by this function, so it is released on the failing
    // path as well as on the normal one.
    add_free(dd, add);
    throw;
  }
  add_free(dd, add);
  return res;
}

// op(l, r) pushed into the branches of a conditional side.
static node_ptr push_into_case(const Conv& c, int op, node_ptr chain, node_ptr other,
                               bool case_on_right) {
  std::vector<std::pair<node_ptr, node_ptr>> branches;
  auto apply = [&](node_ptr v) {
    // The side on which the conditional stood is kept. With EQDEF the left operand is the assigned
    // variable, so exchanging the two would change the meaning.
    return case_on_right ? c.find(op, other, v) : c.find(op, v, other);
  };
  while (is_case(chain)) {
    branches.emplace_back(caar(chain), apply(cdar(chain)));
    chain = cdr(chain);
  }
  // A failure as the default stays as it is and is not compared with the other side. For (c1: 2;
  // c2: 3; 5) = x the result is c1: 2 = x; c2: 3 = x; 5 = x.
  node_ptr acc = node_get_type(chain) == FAILURE ? chain : apply(chain);
  for (auto it = branches.rbegin(); it != branches.rend(); ++it) {
    acc = c.find(CASE, c.find(COLON, it->first, it->second), acc);
  }
  return acc;
}

static node_ptr scalar_equality(const Conv& c, int op, node_ptr e, node_ptr l, node_ptr r,
                                node_ptr ctx, bool in_next) {
  // Follows defines first, so that a conditional hidden behind a name is also found by the tests
  // below.
  node_ptr L = CompileFlatten_resolve_define_chains(c.st, l, ctx);
  node_ptr R = CompileFlatten_resolve_define_chains(c.st, r, ctx);
  // If both sides are conditionals, the right one is split first; its branches then come back as
  // equalities with a conditional on the left and are split by the next line. The null context
  // relies on the resolved sides carrying complete names.
  if (is_case(R)) return expr2bexpr_recur(c, push_into_case(c, op, R, L, true), nullptr, in_next);
  if (is_case(L)) return expr2bexpr_recur(c, push_into_case(c, op, L, R, false), nullptr, in_next);
  if (node_get_type(L) == ATTIME && node_get_type(R) == ATTIME) {
    const int tl = ExprMgr_attime_get_time(c.exprs, L);
    const int tr = ExprMgr_attime_get_time(c.exprs, R);
    // Two timed sides are compared bit by bit without a decision diagram. The left variable's bits
    // b0 and b1 at times 0 and 3 give (b0 at 0 iff b0 at 3) and (b1 at 0 iff b1 at 3).
    NodeList_ptr bits = BoolEnc_get_var_bits(c.bool_enc, car(L));
    node_ptr res = ExprMgr_true(c.exprs);
    for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      node_ptr bit = NodeList_get_elem_at(bits, it);
      res = ExprMgr_and(c.exprs, res,
                        ExprMgr_iff(c.exprs, ExprMgr_attime(c.exprs, bit, tl, c.st),
                                    ExprMgr_attime(c.exprs, bit, tr, c.st)));
    }
    // The list of bits belongs to this function once it has been fetched, so it is released here.
    NodeList_destroy(bits);
    return res;
  }
  // Out of range, an equality is simply false.
  Utils_set_mode_for_range_check(c.env, false);
  node_ptr res;
  try {
    res = scalar_atom2bexpr(c, e, ctx, in_next);
  } catch (...) {
    // The mode is shared through the environment, so it has to be switched back even when the
    // conversion throws; otherwise later conversions would run with the check off.
    Utils_set_mode_for_range_check(c.env, true);
    throw;
  }
  Utils_set_mode_for_range_check(c.env, true);
  return res;
}

static node_ptr expr2bexpr_recur_binary(const Conv& c, int kind, node_ptr e, node_ptr l, node_ptr r,
                                        node_ptr ctx, bool in_next) {
  SymbType_ptr tl = c.type_of(l, ctx);
  SymbType_ptr tr = c.type_of(r, ctx);
  if (is_invalid(tl) || is_invalid(tr)) {
    ErrorMgr_internal_error(c.errors, "expr2bexpr_recur_binary: operands have invalid types");
  }
  // The order of the tests matters: one word operand is enough to choose word treatment, which
  // also covers a Boolean beside a word. The Boolean branch requires both sides to be Boolean, and
  // the rest is handled as scalars.
  if (is_word(tl) || is_word(tr)) return word_binary(c, kind, e, l, r, tl, tr, ctx, in_next);
  if (is_boolean(tl) && is_boolean(tr)) {
    auto conv = [&](node_ptr x) { return expr2bexpr_recur(c, x, ctx, in_next); };
    switch (kind) {
      case CONCATENATION:
        // Two Booleans side by side form a two-bit word, so both are cast and the result is
        // converted as a word concatenation.
        return expr2bexpr_recur(
            c, c.find(CONCATENATION, c.find(CAST_WORD1, l), c.find(CAST_WORD1, r)), ctx, in_next);
      case EQUAL:
      case SETIN:
      case EQDEF:
      case IFF:
        return ExprMgr_iff(c.exprs, conv(l), conv(r));
      case NOTEQUAL:
        return ExprMgr_not(c.exprs, ExprMgr_iff(c.exprs, conv(l), conv(r)));
      case LT:
        // Comparisons use the order FALSE < TRUE. l < r holds only for l = 0 and r = 1, hence not
        // l and r; l <= r fails only for l = 1 and r = 0, hence not l or r.
        return ExprMgr_and(c.exprs, ExprMgr_not(c.exprs, conv(l)), conv(r));
      case GT:
        return ExprMgr_and(c.exprs, conv(l), ExprMgr_not(c.exprs, conv(r)));
      case LE:
        return ExprMgr_or(c.exprs, ExprMgr_not(c.exprs, conv(l)), conv(r));
      case GE:
        return ExprMgr_or(c.exprs, conv(l), ExprMgr_not(c.exprs, conv(r)));
      case MOD:
      case PLUS:
      case MINUS:
      case TIMES:
      case DIVIDE:
        // Arithmetic on Booleans yields integers, which have no connective of their own, so the
        // whole expression goes through the decision diagram.
        return scalar_atom2bexpr(c, e, ctx, in_next);
      case CONS:
        return c.find(CONS, conv(l), conv(r));
      case IMPLIES: {
        node_ptr a = conv(l);
        // A false premise settles the implication, and the right side is then not converted at
        // all. OR and AND below stop early in the same way.
        if (ExprMgr_is_false(c.exprs, a)) return ExprMgr_true(c.exprs);
        return ExprMgr_implies(c.exprs, a, conv(r));
      }
      case OR: {
        node_ptr a = conv(l);
        if (ExprMgr_is_true(c.exprs, a)) return a;
        return ExprMgr_or(c.exprs, a, conv(r));
      }
      case XOR:
        return ExprMgr_xor(c.exprs, conv(l), conv(r));
      case XNOR:
        return ExprMgr_xnor(c.exprs, conv(l), conv(r));
      case AND: {
        node_ptr a = conv(l);
        if (ExprMgr_is_false(c.exprs, a)) return a;
        return ExprMgr_and(c.exprs, a, conv(r));
      }
      default:
        ErrorMgr_internal_error(c.errors, "impossible code location");
    }
  }
  switch (kind) {
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case CONCATENATION:
      ErrorMgr_internal_error(c.errors,
                              "Only booleans can have above operators,but here are scalars");
    case NOTEQUAL:
      // Rewritten as a negated equality, so that conditionals, timed sides and the range check get
      // the treatment of scalar_equality.
      return expr2bexpr_recur(c, c.find(NOT, c.find(EQUAL, l, r)), ctx, in_next);
    case LT:
    case GT:
    case LE:
    case GE:
    case UNION:
    case SETIN:
    case MOD:
    case PLUS:
    case MINUS:
    case TIMES:
    case DIVIDE:
      return scalar_atom2bexpr(c, e, ctx, in_next);
    case EQUAL:
    case EQDEF:
      return scalar_equality(c, kind, e, l, r, ctx, in_next);
    default:
      ErrorMgr_internal_error(c.errors, "Unexpected operators");
  }
}

static node_ptr assignment2bexpr(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  node_ptr lhs = car(e);
  node_ptr rhs = cdr(e);
  SymbType_ptr tl = c.type_of(lhs, ctx);
  SymbType_ptr tr = c.type_of(rhs, ctx);
  const int lk = node_get_type(lhs);
  // NEXT and SMALLINIT only mark which state is assigned. They are removed to find the variable,
  // while lk remembers which of them was there.
  node_ptr target = lk == NEXT || lk == SMALLINIT ? car(lhs) : lhs;
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(c.st, target, ctx);
  if (!ResolveSymbol_is_var(rs)) {
    ErrorMgr_rpterr(c.errors, "Unexpected data structure, variable was expected");
  }
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  if (is_boolean(tl) && tr != nullptr && (is_boolean(tr) || SymbType_is_set(tr))) {
    // A set on the right leaves the value open, and resolving that choice needs the
    // determinization layer. Without one the assignment is refused, after the formula has been
    // printed.
    if (c.det == nullptr && !is_boolean(tr)) {
      auto* wff = node_env_wff_printer(c.env);
      StreamMgr_nprint_error(node_env_streams(c.env), wff,
                             "Attempting to booleanize the formula: '%N'", e);
      ErrorMgr_internal_error(
          c.errors, "Unexpected non-deterministic formula: determinization layer not specified");
    }
    // Only NEXT is put back on the resolved name. An initial assignment constrains the variable in
    // the current state, so SMALLINIT leaves no trace in the formula.
    node_ptr l = lk == NEXT ? c.find(NEXT, name) : name;
    return ExprMgr_iff(c.exprs, l, expr2bexpr_recur(c, rhs, ctx, in_next));
  }
  // The equation is rebuilt without SMALLINIT, because its node may be handed whole to the scalar
  // encoding. A NEXT on the left stays, as it has a meaning there.
  if (lk == SMALLINIT) lhs = car(lhs);
  return expr2bexpr_recur_binary(c, EQDEF, c.find(EQDEF, lhs, rhs), lhs, rhs, ctx, in_next);
}

static node_ptr conditional2bexpr(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  if (is_word(c.type_of(e, ctx))) return word_conditional(c, e, ctx, in_next);
  node_ptr cond = expr2bexpr_recur(c, caar(e), ctx, in_next);
  // A constant condition selects its branch before the other one is converted, so a failure or an
  // error in the branch that cannot be reached has no effect on the result.
  if (ExprMgr_is_true(c.exprs, cond)) return expr2bexpr_recur(c, cdar(e), ctx, in_next);
  if (ExprMgr_is_false(c.exprs, cond)) return expr2bexpr_recur(c, cdr(e), ctx, in_next);
  return ExprMgr_ite(c.exprs, cond, expr2bexpr_recur(c, cdar(e), ctx, in_next),
                     expr2bexpr_recur(c, cdr(e), ctx, in_next), c.st);
}

static node_ptr unary2bexpr(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  SymbType_ptr t = c.type_of(car(e), ctx);
  if (is_invalid(t)) {
    ErrorMgr_internal_error(c.errors, "expr2bexpr_recur_unary: operand has invalid type");
  }
  if (is_word(t)) return word_unary(c, e, ctx, in_next);
  node_ptr op = expr2bexpr_recur(c, car(e), ctx, in_next);
  if (node_get_type(e) == NOT) return ExprMgr_not(c.exprs, op);
  return c.find(UMINUS, op);
}

static node_ptr symbol2bexpr(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(c.st, e, ctx);
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  if (ResolveSymbol_is_parameter(rs)) {
    return expr2bexpr_recur(c, SymbTable_get_flatten_actual_parameter(c.st, name), ctx, in_next);
  }
  if (ResolveSymbol_is_define(rs)) {
    node_ptr body = SymbTable_get_define_flatten_body(c.st, name);
    if (body == nullptr) ErrorMgr_error_undefined(c.errors, name);
    // The body takes the place of the name, with in_next passed along, so a define read in the
    // next state has its variables read there.
    return expr2bexpr_recur(c, body, ctx, in_next);
  }
  if (ResolveSymbol_is_var(rs)) {
    SymbType_ptr t = SymbTable_get_var_type(c.st, name);
    if (is_boolean(t)) return in_next ? c.find(NEXT, name) : name;
    if (is_word(t)) {
      // A word variable is replaced by its bits from the encoding. For the next state NEXT is
      // applied to each bit, since the word node itself is no variable.
      node_ptr w = BoolEnc_get_var_encoding(c.bool_enc, name);
      return in_next ? node_word_apply_unary(w, NEXT, c.env) : w;
    }
    // An integer or enumerated variable has no truth value alone. It is accepted only inside a
    // larger atom, such as a comparison, that goes whole to scalar_atom2bexpr.
    ErrorMgr_rpterr(c.errors, "Unexpected non boolean variable");
  }
  auto* sexp = node_env_sexp_printer(c.env);
  StreamMgr_nprint_error(node_env_streams(c.env), sexp, "%N", e);
  ErrorMgr_rpterr(c.errors, "Unexpected data structure");
}

// The formulas given a time, by formula and time. A formula is a graph
// whose nodes the bits of a word operation share many times over: each
// node is rewritten once for each time it is met at.
namespace {
// The time belongs to the key because NEXT can bring the same node up at two times, with two
// different results.
struct TimedKey {
  node_ptr e;
  int time;
  bool operator==(const TimedKey&) const = default;
};
struct TimedKeyHash {
  size_t operator()(const TimedKey& k) const {
    return std::hash<node_ptr>()(k.e) * 31 + std::hash<int>()(k.time);
  }
};
using TimedMemo = std::unordered_map<TimedKey, node_ptr, TimedKeyHash>;
}  // namespace

static node_ptr apply_time_on_expr(const Conv& c, node_ptr e, int time, TimedMemo& memo);

// The time pushed onto the atoms of a formula in negation normal form.
static node_ptr apply_time_on_node(const Conv& c, node_ptr e, int time, TimedMemo& memo) {
  const int kind = node_get_type(e);
  switch (kind) {
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER_SIGNED_WORD:
      return e;
    case ARRAY:
    case DOT:
    case BIT:
      // These are the leaves that receive a time. Constants above hold at each time and are
      // returned unchanged.
      return ExprMgr_attime(c.exprs, e, time, c.st);
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND: {
      using Connective = Expr_ptr (*)(ExprMgr_ptr, Expr_ptr, Expr_ptr);
      const int kind = node_get_type(e);
      const Connective make = kind == IMPLIES ? ExprMgr_implies
                              : kind == IFF   ? ExprMgr_iff
                              : kind == OR    ? ExprMgr_or
                              : kind == XOR   ? ExprMgr_xor
                              : kind == XNOR  ? ExprMgr_xnor
                                              : ExprMgr_and;
      // Rebuilds the connective through the expression manager, so simplifications that the timed
      // operands allow can take place.
      return make(c.exprs, apply_time_on_expr(c, car(e), time, memo),
                  apply_time_on_expr(c, cdr(e), time, memo));
    }
    case NOT:
      return ExprMgr_not(c.exprs, apply_time_on_expr(c, car(e), time, memo));
    case NEXT:
      // NEXT disappears and its operand moves one step on: next(a) at time 2 becomes a at time 3.
      return apply_time_on_expr(c, car(e), time + 1, memo);
    case NUMBER:
    case UWCONST:
    case SWCONST:
    case WSIZEOF:
    case CAST_TOINT:
      // There is no break after this call or the other error calls, so the switch relies on them
      // not returning.
      ErrorMgr_rpterr(c.errors, "Number can not be casted to boolean");
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      ErrorMgr_rpterr(c.errors, "Real constant cannot be casted to boolean");
    case TIME:
      ErrorMgr_rpterr(c.errors, "time can not be casted to boolean");
    default:
      ErrorMgr_internal_error(c.errors, "apply_time_on_expr type = %d\n", kind);
  }
}

static node_ptr apply_time_on_expr(const Conv& c, node_ptr e, int time, TimedMemo& memo) {
  const TimedKey key{e, time};
  if (auto it = memo.find(key); it != memo.end()) return it->second;
  node_ptr result = apply_time_on_node(c, e, time, memo);
  // Stored after the recursion, which may add entries and rehash the map. No iterator or reference
  // into the map is held across that call.
  memo.emplace(key, result);
  return result;
}

// A word at a time (a word variable compared with itself at another time,
// as the loop condition of a lasso does): every bit at that time.
static node_ptr word_at_time(const Conv& c, node_ptr w, int time) {
  array_t* bits = node_word_to_array(w);
  // One memo serves all the bits of the word, since neighbouring bits, such as those of a sum,
  // share much of their formula.
  TimedMemo memo;
  for (int i = 0; i < array_n(bits); ++i) {
    node_ptr bit = array_fetch(node_ptr, bits, i);
    // Each bit is brought into negation normal form before the time is applied, and is written
    // back to its own position, so the order of the bits is kept.
    array_insert(node_ptr, bits, i, apply_time_on_expr(c, Wff2Nnf(c.env, bit), time, memo));
  }
  node_ptr result = node_word_create_from_array(bits, c.env);
  array_free(bits);
  return result;
}

static node_ptr expr2bexpr_dispatch(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  const int kind = node_get_type(e);
  switch (kind) {
    case SPEC:
    case LTLSPEC:
    case PSLSPEC:
    case INVARSPEC:
    case COMPUTE: {
      node_ptr f = car(e);
      // A property can carry its context with it; the formula is then converted in that one, and
      // otherwise with none. The property node itself is left out of the result.
      if (node_get_type(f) == CONTEXT) return expr2bexpr_recur(c, cdr(f), car(f), in_next);
      return expr2bexpr_recur(c, f, nullptr, in_next);
    }
    case ATTIME: {
      node_ptr op;
      {
        const NodeLineScope line(node_get_lineno(car(e)));
        Conv alone = c;
        // The timed operand is converted on a copy without the determinization layer. As the cache
        // key records whether a layer is present, these results do not mix with those of the
        // surrounding conversion.
        alone.det = nullptr;
        op = expr2bexpr_recur(alone, car(e), nullptr, false);
      }
      const int time = ExprMgr_attime_get_time(c.exprs, e);
      // A word has no single truth value, so it takes the path that times its bits one by one;
      // anything else is timed as one formula.
      if (node_get_type(op) == UNSIGNED_WORD || node_get_type(op) == SIGNED_WORD) {
        return word_at_time(c, op, time);
      }
      TimedMemo memo;
      return apply_time_on_expr(c, Wff2Nnf(c.env, op), time, memo);
    }
    case FAILURE:
    case FALSE:
    case TRUE:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
      return e;
    case CONTEXT:
      // The node's context takes the place of ctx and is not appended to it.
      return expr2bexpr_recur(c, cdr(e), car(e), in_next);
    case ARRAY:
      if (ResolveSymbol_is_undefined(SymbTable_resolve_symbol(c.st, e, ctx))) {
        return expr2bexpr_recur(c, Compile_FlattenSexp(c.st, e, ctx), nullptr, in_next);
      }
      return symbol2bexpr(c, e, ctx, in_next);
    case ATOM:
    case DOT:
      return symbol2bexpr(c, e, ctx, in_next);
    case EQDEF:
      return assignment2bexpr(c, e, ctx, in_next);
    case TWODOTS:
      ErrorMgr_rpterr(c.errors, "Unexpected TWODOTS node");
    case CASE:
    case IFTHENELSE:
      return conditional2bexpr(c, e, ctx, in_next);
    case NOT:
    case UMINUS:
      return unary2bexpr(c, e, ctx, in_next);
    case UNION:
    case SETIN:
      return scalar_atom2bexpr(c, e, ctx, in_next);
    case NEXT:
      // Sets a flag that travels down to the variables and atoms, where NEXT is finally applied.
      // NEXT itself is not rebuilt at this level.
      return expr2bexpr_recur(c, car(e), ctx, true);
    case BIT: {
      node_ptr name = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(c.st, e, ctx));
      return in_next ? c.find(NEXT, name) : name;
    }
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      ErrorMgr_rpterr(c.errors, "Real constant cannot be casted to boolean");
    case LSHIFT:
    case RSHIFT:
    case LROTATE:
    case RROTATE:
    case BIT_SELECTION:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case EXTEND:
    case WRESIZE:
      return word_operator(c, e, ctx, in_next);
    case CAST_BOOL:
      return expr2bexpr_recur(c, Compile_FlattenSexp(c.st, e, ctx), nullptr, in_next);
    case UWCONST:
    case SWCONST:
      return Compile_FlattenSexp(c.st, e, ctx);
    case CAST_TOINT: {
      // A word read as an integer becomes a sum of its bits, which converts
      // like any integer expression; other operands are plain numbers.
      node_ptr operand = Compile_FlattenSexp(c.st, car(e), ctx);
      SymbType_ptr type = c.type_of(operand, nullptr);
      // A missing type also ends here, because is_word answers false for null.
      if (!is_word(type)) ErrorMgr_rpterr(c.errors, "Number can not be casted to boolean");
      return expr2bexpr_recur(c, compile_flatten_rewrite_word_toint_cast(c.env, operand, type),
                              nullptr, in_next);
    }
    case NUMBER:
    case WSIZEOF:
      ErrorMgr_rpterr(c.errors, "Number can not be casted to boolean");
    case COUNT:
      return expr2bexpr_recur(c, Compile_FlattenSexp(c.st, e, ctx), ctx, in_next);
    case TIME:
      ErrorMgr_rpterr(c.errors, "time can not be casted to boolean");
    default:
      if (node_kind_is_binary_temporal(kind) || kind == MINU || kind == MAXU || kind == CONS) {
        // Temporal operators stay in the result and only their operands become Boolean, since the
        // encoding of a state says nothing about time.
        return c.find(kind, expr2bexpr_recur(c, car(e), ctx, in_next),
                      expr2bexpr_recur(c, cdr(e), ctx, in_next));
      }
      if (node_kind_is_unary_temporal(kind)) {
        // The second child is carried over unconverted, unlike that of the binary operators above.
        return c.find(kind, expr2bexpr_recur(c, car(e), ctx, in_next), cdr(e));
      }
      if (node_kind_is_binary_boolean(kind) || node_kind_is_relational(kind) ||
          node_kind_is_arithmetic(kind) || kind == CONCATENATION) {
        return expr2bexpr_recur_binary(c, kind, e, car(e), cdr(e), ctx, in_next);
      }
      ErrorMgr_internal_error(c.errors, "expr2bexpr_recur: type = %d\n", kind);
  }
}

static node_ptr expr2bexpr_recur(const Conv& c, node_ptr e, node_ptr ctx, bool in_next) {
  // The recursion follows the depth of the expression, so the stack is checked on each entry,
  // before any work is done.
  StackDepth_check(c.env);
  if (e == nullptr) return nullptr;
  node_ptr target = ctx == nullptr ? e : c.find(CONTEXT, ctx, e);
  // The number packs two flags: 1 for the next state and 2 for a determinization layer, so next
  // with a layer gives 3. Without it, x read in the current and in the next state would share one
  // entry.
  node_ptr key =
      c.find(CONTEXT, target, NODE_FROM_INT((in_next ? 1 : 0) + (c.det != nullptr ? 2 : 0)));
  auto* hit = static_cast<node_ptr>(find_assoc(c.cache, key));
  if (hit != nullptr) return hit;
  node_ptr res = expr2bexpr_dispatch(c, e, ctx, in_next);
  // A null result is not stored, because the lookup uses null to say that nothing was found.
  if (res != nullptr) insert_assoc(c.cache, key, res);
  return res;
}

// ---------------------------------------------------------------------------
// Entry points

static Conv conv_for(BddEnc_ptr enc, SymbLayer_ptr det) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  KorvuEnv_ptr env = node_env_of(st);
  // The fields have no initial values, so each must be assigned below. A field added to Conv and
  // forgotten here would hold an arbitrary pointer.
  Conv c;
  c.enc = enc;
  c.det = det;
  // The table is asked for by name from the symbol table and is not released in this code, so
  // results can be reused by later conversions.
  c.cache = SymbTable_get_handled_hash_ptr(st, "cbeh", nullptr, nullptr, nullptr, nullptr,
                                           SymbTable_clear_handled_remove_action_hash, nullptr);
  c.env = env;
  c.st = st;
  c.tc = BaseEnc_get_type_checker(BASE_ENC(enc));
  c.exprs = wff_env_expr_mgr(env);
  c.nodes = node_env_node_mgr(env);
  c.errors = node_env_error_mgr(env);
  c.words = utils_env_word_number_mgr(env);
  c.bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc));
  return c;
}

node_ptr Compile_expr2bexpr(BddEnc_ptr enc, SymbLayer_ptr det_layer, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  Conv c = conv_for(enc, det_layer);
  const NodeLineScope line(node_get_lineno(expr));
  // With this option the predicates are normalised before the conversion. The normaliser lives
  // only for this step and is destroyed on both the normal and the failing path.
  if (opt_boolconv_uses_prednorm(node_env_options(c.env))) {
    MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(c.st);
    try {
      expr = MasterCompilePredicateNormaliser_normalise_expr(pn, expr, true);
    } catch (...) {
      MasterCompilePredicateNormaliser_destroy(pn);
      throw;
    }
    MasterCompilePredicateNormaliser_destroy(pn);
  }
  // Starts with a null context, so names have to be complete already or stand under a CONTEXT node
  // of their own.
  return expr2bexpr_recur(c, expr, nullptr, false);
}

// For deterministic expressions: no layer is passed, so a set assigned to a Boolean variable
// raises an error. Predicate normalisation is not applied on this path.
node_ptr Compile_detexpr2bexpr(BddEnc_ptr enc, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  Conv c = conv_for(enc, nullptr);
  const NodeLineScope line(node_get_lineno(expr));
  return expr2bexpr_recur(c, expr, nullptr, false);
}

// Converts a conjunction written as a CONS or AND chain without recursing along it, so a long list
// does not use up the stack. The result is one formula and not a list.
node_ptr Compile_detexpr2bexpr_list(BddEnc_ptr enc, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  Conv c = conv_for(enc, nullptr);
  bool in_next = false;
  // A NEXT around the list is taken off once and passed to each element as a flag, which gives the
  // same reading as a NEXT on every element.
  if (node_get_type(expr) == NEXT) {
    expr = car(expr);
    in_next = true;
    if (expr == nullptr) return nullptr;
  }
  std::vector<node_ptr> elements;
  while (expr != nullptr && (node_get_type(expr) == CONS || node_get_type(expr) == AND)) {
    elements.push_back(car(expr));
    expr = cdr(expr);
  }
  // What remains after the last link is converted first. For a AND (b AND d) the elements are a
  // and b and the rest is d; for a CONS list that ends in null the result so far is null.
  node_ptr res = expr2bexpr_recur(c, expr, nullptr, in_next);
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    // Once the conjunction is false the earlier elements cannot change it, so they are not
    // converted.
    if (res != nullptr && ExprMgr_is_false(c.exprs, res)) break;
    // The result can still be null here, when the chain ended in null, hence the form of the
    // conjunction made for a null operand.
    res = ExprMgr_and_nil(c.exprs, expr2bexpr_recur(c, *it, nullptr, in_next), res);
  }
  return res;
}
