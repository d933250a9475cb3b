// Bit-level word helpers and the circuits of the word operators.

#include "korvu/core/enc/utils/word_utils.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// BitNodes of a word, entry 0 the least significant.
typedef std::vector<node_ptr> BitNodes;

// Gathers the managers of one environment so that the circuits below read as formulas. Inside,
// bits are handled from the least significant up, the reverse of the list stored in a word node;
// word() and bits() are where the two orders meet.
struct WordEnv {
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;

  explicit WordEnv(KorvuEnv_ptr e)
      : env(e), nodes(node_env_node_mgr(e)), exprs(wff_env_expr_mgr(e)) {}

  node_ptr t() const { return ExprMgr_true(exprs); }
  node_ptr f() const { return ExprMgr_false(exprs); }
  node_ptr and_(node_ptr a, node_ptr b) const { return ExprMgr_and(exprs, a, b); }
  node_ptr or_(node_ptr a, node_ptr b) const { return ExprMgr_or(exprs, a, b); }
  node_ptr xor_(node_ptr a, node_ptr b) const { return ExprMgr_xor(exprs, a, b); }
  node_ptr not_(node_ptr a) const { return ExprMgr_not(exprs, a); }
  node_ptr iff(node_ptr a, node_ptr b) const { return ExprMgr_iff(exprs, a, b); }
  node_ptr ite(node_ptr c, node_ptr a, node_ptr b) const {
    return ExprMgr_ite(exprs, c, a, b, nullptr);
  }

  node_ptr word(const BitNodes& bits) const {
    node_ptr list = nullptr;
    // Each bit goes in front of the ones before it, so the last entry, the most significant, ends
    // up at the head. The entries 0, 1, 1 become the list 1, 1, 0, which is the number 6.
    for (node_ptr b : bits) list = NodeMgr_find_node(nodes, CONS, b, list);
    return NodeMgr_find_node(
        nodes, UNSIGNED_WORD, list,
        NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(static_cast<int>(bits.size())), nullptr));
  }
  // Accepts word constants as well as bit-level words, so operations that start here can mix the
  // two. A constant is expanded to TRUE and FALSE bits, a list is reversed, and another kind of
  // node is an internal error.
  BitNodes bits(node_ptr w) const {
    const int kind = node_get_type(w);
    if (kind == NUMBER_UNSIGNED_WORD || kind == NUMBER_SIGNED_WORD) {
      auto* value = reinterpret_cast<WordNumber_ptr>(car(w));
      BitNodes res(static_cast<size_t>(WordNumber_get_width(value)));
      for (size_t i = 0; i < res.size(); ++i) {
        res[i] = WordNumber_get_bit(value, static_cast<int>(i)) ? t() : f();
      }
      return res;
    }
    if (kind != UNSIGNED_WORD && kind != SIGNED_WORD) UTIL_REACHED_INVALID_CODE();
    BitNodes res;
    for (node_ptr l = car(w); l != nullptr; l = cdr(l)) res.push_back(car(l));
    return BitNodes(res.rbegin(), res.rend());
  }
  // a + b + carry, over the shorter width; the final carry goes to *out.
  BitNodes add(const BitNodes& a, const BitNodes& b, node_ptr carry, node_ptr* out) const {
    BitNodes sum;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      node_ptr s = xor_(a[i], b[i]);
      // The sum bit needs the incoming carry, so it is built before carry is replaced on the next
      // line.
      sum.push_back(xor_(s, carry));
      carry = or_(and_(a[i], b[i]), and_(s, carry));
    }
    if (out != nullptr) *out = carry;
    return sum;
  }
  BitNodes negate(const BitNodes& a) const {
    BitNodes na;
    for (node_ptr x : a) na.push_back(not_(x));
    return na;
  }
  // Two's complement negation as not a + 0 + 1: in four bits 0011 becomes 1100 + 1 = 1101, which
  // is -3. The smallest value, 1000, maps to itself.
  BitNodes minus(const BitNodes& a) const {
    return add(negate(a), BitNodes(a.size(), f()), t(), nullptr);
  }
  // The carry-out of x + y + carry: the comparisons.
  node_ptr carry_of(const BitNodes& x, const BitNodes& y, node_ptr carry) const {
    node_ptr out = nullptr;
    add(x, y, carry, &out);
    return out;
  }
  // Restoring division: the quotient and the remainder.
  void divide(const BitNodes& a, const BitNodes& b, BitNodes* quot, BitNodes* rem) const {
    const size_t w = a.size();
    BitNodes r(w, f());
    BitNodes q(w, f());
    const BitNodes nb = negate(b);
    // One quotient bit per step, from the top. For 7 / 2 in three bits the remainder becomes 1
    // (quotient bit 0), then 3 - 2 = 1 (bit 1), then again 3 - 2 = 1 (bit 1): quotient 011,
    // remainder 1.
    for (size_t k = w; k-- > 0;) {
      // Shifts the remainder up to make room for the next bit of a. The bit pushed out at the top
      // is 0, because the remainder never exceeds the number formed by the bits of a taken so far,
      // at most w - 1 of them here.
      for (size_t j = w - 1; j > 0; --j) r[j] = r[j - 1];
      r[0] = a[k];
      node_ptr carry = nullptr;
      // Adding not b and 1 subtracts b, and the carry out is 1 exactly when r >= b. The same carry
      // is therefore the quotient bit and the choice between the difference and the untouched
      // remainder.
      const BitNodes diff = add(r, nb, t(), &carry);
      q[k] = carry;
      for (size_t j = 0; j < w; ++j) r[j] = ite(carry, diff[j], r[j]);
    }
    // True when some bit of the divisor is set. With a constant divisor this folds to a constant,
    // and guarded() then returns the plain bit or the failure without building a CASE.
    node_ptr nonzero = f();
    for (size_t j = w; j-- > 0;) nonzero = or_(nonzero, b[j]);
    ErrorMgr_ptr errors = node_env_error_mgr(env);
    // The failure carries the line of the node the error manager currently holds, or 0 when it
    // holds none.
    node_ptr at = ErrorMgr_get_the_node(errors);
    node_ptr failure = ErrorMgr_failure_make(errors, "Division by zero", FAILURE_DIV_BY_ZERO,
                                             at != nullptr ? node_get_lineno(at) : 0);
    // Built as they are: the simplifying if-then-else would fold a constant
    // bit against the failure into the condition alone.
    auto guarded = [&](node_ptr bit) {
      if (ExprMgr_is_true(exprs, nonzero)) return bit;
      if (ExprMgr_is_false(exprs, nonzero)) return failure;
      return NodeMgr_find_node(nodes, CASE, NodeMgr_find_node(nodes, COLON, nonzero, bit), failure);
    };
    for (size_t j = 0; j < w; ++j) {
      q[j] = guarded(q[j]);
      r[j] = guarded(r[j]);
    }
    *quot = q;
    *rem = r;
  }
  // Divides the absolute values and then restores the signs: the quotient is negative when the
  // signs differ, and the remainder follows the dividend. So -7 / 2 gives 7 / 2 = 3 remainder 1,
  // hence -3 and -1. Both words need at least one bit, as back() reads the sign.
  void signed_divide(const BitNodes& a, const BitNodes& b, BitNodes* quot, BitNodes* rem) const {
    const node_ptr sa = a.back();
    const node_ptr sb = b.back();
    auto abs = [&](const BitNodes& x, node_ptr sign) {
      const BitNodes neg = minus(x);
      BitNodes res;
      for (size_t i = 0; i < x.size(); ++i) res.push_back(ite(sign, neg[i], x[i]));
      return res;
    };
    BitNodes q;
    BitNodes r;
    divide(abs(a, sa), abs(b, sb), &q, &r);
    const BitNodes nq = minus(q);
    const BitNodes nr = minus(r);
    const node_ptr q_sign = xor_(sa, sb);
    quot->clear();
    rem->clear();
    for (size_t i = 0; i < q.size(); ++i) {
      quot->push_back(ite(q_sign, nq[i], q[i]));
      rem->push_back(ite(sa, nr[i], r[i]));
    }
  }
  // ((sa iff sb) and u) or (sa and not sb)
  node_ptr signed_compare(const BitNodes& a, const BitNodes& b, node_ptr u) const {
    const node_ptr sa = a.back();
    const node_ptr sb = b.back();
    return or_(and_(iff(sa, sb), u), and_(sa, not_(sb)));
  }
};

}  // namespace

node_ptr node_word_create(node_ptr bit, int width, KorvuEnv_ptr env) {
  return WordEnv(env).word(BitNodes(static_cast<size_t>(width), bit));
}

// The list is used as it is, most significant bit first, and its length is not compared with
// width; the two must agree.
node_ptr node_word_create_from_list(node_ptr bits, int width, KorvuEnv_ptr env) {
  WordEnv w(env);
  return NodeMgr_find_node(w.nodes, UNSIGNED_WORD, bits,
                           NodeMgr_find_node(w.nodes, NUMBER, NODE_FROM_INT(width), nullptr));
}

// Expands a word constant into a bit-level word with one TRUE or FALSE per bit.
node_ptr node_word_create_from_wordnumber(WordNumber_ptr value, KorvuEnv_ptr env) {
  WordEnv w(env);
  BitNodes bits(static_cast<size_t>(WordNumber_get_width(value)));
  for (size_t i = 0; i < bits.size(); ++i) {
    bits[i] = WordNumber_get_bit(value, static_cast<int>(i)) ? w.t() : w.f();
  }
  return w.word(bits);
}

node_ptr node_word_create_from_integer(uint64_t value, int width, KorvuEnv_ptr env) {
  WordNumberMgr_ptr words = utils_env_word_number_mgr(env);
  return node_word_create_from_wordnumber(WordNumberMgr_integer_to_word_number(words, value, width),
                                          env);
}

node_ptr node_word_create_from_array(array_t* bits, KorvuEnv_ptr env) {
  BitNodes v;
  for (int i = 0; i < array_n(bits); ++i) v.push_back(array_fetch(node_ptr, bits, i));
  return WordEnv(env).word(v);
}

// Reads the NUMBER on the right of a bit-level word. The constants made in node_word_selection
// have nullptr there, so this is not the way to get the width of a constant.
int node_word_get_width(node_ptr w) {
  return node_get_int(cdr(w));
}

array_t* node_word_to_array(node_ptr w) {
  const int width = node_word_get_width(w);
  array_t* res = array_alloc(node_ptr, width);
  // The list starts with the most significant bit, so the array is filled from entry width - 1
  // down to 0.
  int i = width;
  for (node_ptr l = car(w); l != nullptr; l = cdr(l)) array_insert(node_ptr, res, --i, car(l));
  return res;
}

// Returns the head of the list, which is the single bit of a word of width 1 and the most
// significant bit of a wider one.
node_ptr node_word_cast_bool(node_ptr w) {
  return car(car(w));
}

node_ptr node_word_apply_unary(node_ptr w, int kind, KorvuEnv_ptr env) {
  WordEnv e(env);
  BitNodes bits = e.bits(w);
  for (node_ptr& b : bits) {
    // NOT goes through the simplifying constructor; another kind is wrapped around each bit as a
    // plain node.
    b = kind == NOT ? e.not_(b) : NodeMgr_find_node(e.nodes, kind, b, nullptr);
  }
  return e.word(bits);
}

node_ptr node_word_not(node_ptr w, KorvuEnv_ptr env) {
  return node_word_apply_unary(w, NOT, env);
}

node_ptr node_word_apply_attime(node_ptr w, int time, KorvuEnv_ptr env) {
  WordEnv e(env);
  BitNodes bits = e.bits(w);
  for (node_ptr& b : bits) b = ExprMgr_attime(e.exprs, b, time, nullptr);
  return e.word(bits);
}

// Applies the operator position by position over the shorter width. The kinds listed in the switch
// are simplified; another kind becomes a plain node for each pair of bits.
node_ptr node_word_apply_binary(node_ptr a, node_ptr b, int kind, KorvuEnv_ptr env) {
  WordEnv e(env);
  const BitNodes x = e.bits(a);
  const BitNodes y = e.bits(b);
  BitNodes res;
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
    switch (kind) {
      case IMPLIES:
        res.push_back(ExprMgr_implies(e.exprs, x[i], y[i]));
        break;
      case IFF:
        res.push_back(e.iff(x[i], y[i]));
        break;
      case OR:
        res.push_back(e.or_(x[i], y[i]));
        break;
      case XOR:
        res.push_back(e.xor_(x[i], y[i]));
        break;
      case XNOR:
        res.push_back(ExprMgr_xnor(e.exprs, x[i], y[i]));
        break;
      case AND:
        res.push_back(e.and_(x[i], y[i]));
        break;
      default:
        res.push_back(NodeMgr_find_node(e.nodes, kind, x[i], y[i]));
    }
  }
  return e.word(res);
}

node_ptr node_word_and(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  return node_word_apply_binary(a, b, AND, env);
}
node_ptr node_word_or(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  return node_word_apply_binary(a, b, OR, env);
}
node_ptr node_word_xor(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  return node_word_apply_binary(a, b, XOR, env);
}
node_ptr node_word_xnor(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  return node_word_apply_binary(a, b, XNOR, env);
}
node_ptr node_word_implies(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  return node_word_apply_binary(a, b, IMPLIES, env);
}
node_ptr node_word_iff(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  return node_word_apply_binary(a, b, IFF, env);
}

node_ptr node_word_make_conjuction(node_ptr w, KorvuEnv_ptr env) {
  WordEnv e(env);
  // TRUE is the neutral start, so a word without bits yields TRUE; the disjunction below starts
  // from FALSE for the same reason. Both read the list directly and therefore take bit-level words
  // only.
  node_ptr res = e.t();
  for (node_ptr l = car(w); l != nullptr; l = cdr(l)) res = e.and_(res, car(l));
  return res;
}

node_ptr node_word_make_disjunction(node_ptr w, KorvuEnv_ptr env) {
  WordEnv e(env);
  node_ptr res = e.f();
  for (node_ptr l = car(w); l != nullptr; l = cdr(l)) res = e.or_(res, car(l));
  return res;
}

// Constants are accepted here too, because the bitwise step turns both operands into a bit-level
// word before the conjunction reads its list.
node_ptr node_word_equal(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  return node_word_make_conjuction(node_word_iff(a, b, env), env);
}

node_ptr node_word_notequal(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  return node_word_make_disjunction(node_word_xor(a, b, env), env);
}

node_ptr node_word_concat(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  // The low part comes first because entry 0 is the least significant: a = 10 and b = 011 give
  // 10011.
  BitNodes res = e.bits(b);
  const BitNodes high = e.bits(a);
  res.insert(res.end(), high.begin(), high.end());
  return e.word(res);
}

node_ptr node_word_selection(node_ptr word, node_ptr range, KorvuEnv_ptr env) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  const int high = node_get_int(car(range));
  const int low = node_get_int(cdr(range));
  const int kind = node_get_type(word);
  // A constant stays a constant, with the selection done on its value and no bits expanded.
  if (kind == NUMBER_UNSIGNED_WORD || kind == NUMBER_SIGNED_WORD) {
    WordNumberMgr_ptr words = utils_env_word_number_mgr(env);
    WordNumber_ptr bits =
        WordNumberMgr_bit_select(words, reinterpret_cast<WordNumber_ptr>(car(word)), high, low);
    return NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD, reinterpret_cast<node_ptr>(bits),
                             nullptr);
  }
  // Bit i (0 the least significant) sits at position width - 1 - i.
  const int width = node_word_get_width(word);
  std::vector<node_ptr> selected;
  int position = 0;
  for (node_ptr l = car(word); l != nullptr; l = cdr(l), ++position) {
    // In a word of width 8 the range 5 down to 2 picks positions 2 to 5 of the list. The range
    // must lie within the word for the width recorded below to match the number of bits.
    const int bit = width - 1 - position;
    if (bit <= high && bit >= low) selected.push_back(car(l));
  }
  node_ptr list = nullptr;
  // Built from the last selected bit to the first, so the most significant one is again at the
  // head.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    list = NodeMgr_find_node(nodes, CONS, *it, list);
  }
  return NodeMgr_find_node(
      nodes, UNSIGNED_WORD, list,
      NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(high - low + 1), nullptr));
}

// New bits are appended at the top end. Two more bits turn 1010 into 111010 when signed and into
// 001010 otherwise. The delta must not be negative, since it is converted to size_t.
node_ptr node_word_extend(node_ptr w, node_ptr delta, bool is_signed, KorvuEnv_ptr env) {
  WordEnv e(env);
  BitNodes bits = e.bits(w);
  const node_ptr fill = is_signed && !bits.empty() ? bits.back() : e.f();
  bits.insert(bits.end(), static_cast<size_t>(node_get_int(delta)), fill);
  return e.word(bits);
}

// Operands may be constants or bit-level words; carry_out may be null when the final carry is not
// wanted.
node_ptr node_word_adder(node_ptr a, node_ptr b, node_ptr carry_in, node_ptr* carry_out,
                         KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.word(e.add(e.bits(a), e.bits(b), carry_in, carry_out));
}

node_ptr node_word_plus(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.word(e.add(e.bits(a), e.bits(b), e.f(), nullptr));
}

// Computes a + not b + 1, dropping the final carry. In four bits 2 - 5 is 0010 + 1010 + 1 = 1101,
// which is -3.
node_ptr node_word_minus(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.word(e.add(e.bits(a), e.negate(e.bits(b)), e.t(), nullptr));
}

node_ptr node_word_uminus(node_ptr a, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.word(e.minus(e.bits(a)));
}

// Shift and add: row j adds q, shifted up by j, wherever bit j of p is set. Positions from w on
// are left out, so the product is taken modulo 2^w: 3 * 3 in three bits gives 001. q is indexed up
// to the width of p.
node_ptr node_word_times(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  const BitNodes p = e.bits(a);
  const BitNodes q = e.bits(b);
  const size_t w = p.size();
  BitNodes res(w);
  for (size_t i = 0; i < w; ++i) res[i] = e.and_(p[0], q[i]);
  for (size_t j = 1; j < w; ++j) {
    node_ptr carry = e.f();
    for (size_t l = 0; j + l < w; ++l) {
      const node_ptr partial = e.and_(p[j], q[l]);
      const node_ptr s = e.xor_(res[j + l], partial);
      // Must be built before res[j + l] is overwritten, since the carry depends on the old bit.
      const node_ptr next_carry = e.or_(e.and_(res[j + l], partial), e.and_(s, carry));
      res[j + l] = e.xor_(s, carry);
      carry = next_carry;
    }
  }
  return e.word(res);
}

node_ptr node_word_unsigned_divide(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  BitNodes q;
  BitNodes r;
  e.divide(e.bits(a), e.bits(b), &q, &r);
  return e.word(q);
}

node_ptr node_word_unsigned_mod(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  BitNodes q;
  BitNodes r;
  e.divide(e.bits(a), e.bits(b), &q, &r);
  return e.word(r);
}

node_ptr node_word_signed_divide(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  BitNodes q;
  BitNodes r;
  e.signed_divide(e.bits(a), e.bits(b), &q, &r);
  return e.word(q);
}

node_ptr node_word_signed_mod(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  BitNodes q;
  BitNodes r;
  e.signed_divide(e.bits(a), e.bits(b), &q, &r);
  return e.word(r);
}

// In w bits, not a + b equals 2^w - 1 - a + b, which carries out exactly when a < b. In four bits
// 3 < 5 gives 12 + 5 = 17 and a carry; equal operands give 15 and none.
node_ptr node_word_unsigned_less(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.carry_of(e.negate(e.bits(a)), e.bits(b), e.f());
}

// The carry-in of 1 raises the sum for equal operands to 2^w, so equality carries out as well.
node_ptr node_word_unsigned_less_equal(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.carry_of(e.negate(e.bits(a)), e.bits(b), e.t());
}

// Same circuit as the less-than test with the operands swapped.
node_ptr node_word_unsigned_greater(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.carry_of(e.negate(e.bits(b)), e.bits(a), e.f());
}

node_ptr node_word_unsigned_greater_equal(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.carry_of(e.negate(e.bits(b)), e.bits(a), e.t());
}

// The unsigned result decides only between operands of equal sign, so the strict and non-strict
// forms differ just in the unsigned test they pass: operands of different sign are never equal.
node_ptr node_word_signed_less(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.signed_compare(e.bits(a), e.bits(b), node_word_unsigned_less(a, b, env));
}

node_ptr node_word_signed_less_equal(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.signed_compare(e.bits(a), e.bits(b), node_word_unsigned_less_equal(a, b, env));
}

// a > b is built as b < a, so both the operands of signed_compare and those of the unsigned test
// have to be swapped.
node_ptr node_word_signed_greater(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.signed_compare(e.bits(b), e.bits(a), node_word_unsigned_less(b, a, env));
}

node_ptr node_word_signed_greater_equal(node_ptr a, node_ptr b, KorvuEnv_ptr env) {
  WordEnv e(env);
  return e.signed_compare(e.bits(b), e.bits(a), node_word_unsigned_less_equal(b, a, env));
}
