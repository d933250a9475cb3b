// Constant folding of the bit-vector operators. Values are exact integers;
// every folded value is reduced to the result width before the numeral is
// made, so the numeral maker's range checks never fire here.
#include <gmpxx.h>

#include <cstdint>
#include <memory>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::termsimpl {

namespace {

mpz_class to_mpz(const QNumber& q) {
  return q.to_mpq().get_num();
}

QNumber of_mpz(const mpz_class& z) {
  return QNumber(z, mpz_class(1));
}

mpz_class mask(uint64_t w) {
  mpz_class m;
  mpz_setbit(m.get_mpz_t(), w);
  return m - 1;
}

bool sign(const mpz_class& v, uint64_t w) {
  return w > 0 && mpz_tstbit(v.get_mpz_t(), w - 1) != 0;
}

// Signed a < b (or <=) of two w-bit values.
bool signed_less(const mpz_class& a, const mpz_class& b, uint64_t w, bool or_equal) {
  const bool sa = sign(a, w);
  const bool sb = sign(b, w);
  if (sa != sb) return sa;
  return a < b || (or_equal && a == b);
}

// The operand width of a two-operand or unary operator symbol.
uint64_t operand_width(const TermManager* mgr, const Term_* operand) {
  const DataType* sort = operand->get_type();
  return mgr->get_width_from_type(sort->get_component(1));
}

// Operands and results of at most this many bits fold in machine words.
constexpr uint64_t kWordBits = 62;

uint64_t word_mask(uint64_t w) {
  return (uint64_t(1) << w) - 1;
}

// The numeral of a folded word, its value in the form the GMP fold gives
// (small up to the 32-bit range, big beyond), so that the two folds make
// the same numbers.
const Term_* word_number(TermManager* mgr, uint64_t v, uint64_t width) {
  if (v <= uint64_t(INT32_MAX)) return mgr->make_bv_number(QNumber(int64_t(v)), width);
  mpz_class z;
  z_set_i64(z.get_mpz_t(), int64_t(v));
  return mgr->make_bv_number(of_mpz(z), width);
}

// The fold of the operators the GMP fold below computes with integers, on
// operands of at most kWordBits bits held as machine integers: the same
// results without an allocation each. Null where the operator, a width or
// an operand is outside that (the GMP fold then answers).
template <SymbolTag::tag Tag>
const Term_* fold_words(TermManager* mgr, const Symbol* s, TermList& args, uint64_t w,
                        const QNumber& qa, const QNumber& qb) {
  int64_t sa = 0;
  int64_t sb = 0;
  if (w == 0 || w > kWordBits || !qa.small_integer(sa) || !qb.small_integer(sb)) return nullptr;
  const uint64_t a = uint64_t(sa);
  const uint64_t b = uint64_t(sb);
  auto truth = [mgr](bool v) { return v ? mgr->true_term : mgr->false_term; };
  auto word_sign = [w](uint64_t v) { return ((v >> (w - 1)) & 1) != 0; };
  auto word_signed_less = [&](bool or_equal) {
    if (word_sign(a) != word_sign(b)) return word_sign(a);
    return a < b || (or_equal && a == b);
  };
  switch (Tag) {
    case SymbolTag::BV_CONCAT: {
      const uint64_t w2 = operand_width(mgr, args[1]);
      if (w2 == 0 || w + w2 > kWordBits) return nullptr;
      return word_number(mgr, (a << w2) + b, w + w2);
    }
    case SymbolTag::BV_EXTRACT: {
      uint64_t hi = 0;
      uint64_t lo = 0;
      mgr->is_bv_extract(s, &hi, &lo);
      if (lo == 0 && hi + 1 == w) return args[0];
      if (hi >= w || lo > hi) return nullptr;
      return word_number(mgr, (a >> lo) & word_mask(hi - lo + 1), hi - lo + 1);
    }
    case SymbolTag::BV_NOT:
      return word_number(mgr, word_mask(w) - a, w);
    case SymbolTag::BV_AND:
      return word_number(mgr, a & b, w);
    case SymbolTag::BV_OR:
      return word_number(mgr, a | b, w);
    case SymbolTag::BV_XOR:
      return word_number(mgr, a ^ b, w);
    case SymbolTag::BV_ULT:
      return truth(a < b);
    case SymbolTag::BV_ULE:
      return truth(a <= b);
    case SymbolTag::BV_SLT:
      return truth(word_signed_less(false));
    case SymbolTag::BV_SLE:
      return truth(word_signed_less(true));
    case SymbolTag::BV_COMP:
      return mgr->make_bv_number(a == b ? 1 : 0, 1);
    case SymbolTag::BV_ADD:
      return word_number(mgr, (a + b) & word_mask(w), w);
    case SymbolTag::BV_SUB:
      return word_number(mgr, (a - b) & word_mask(w), w);
    case SymbolTag::BV_UDIV:
    case SymbolTag::BV_UREM:
      if (b == 0) return mgr->do_make_term(s, args);
      return word_number(mgr, Tag == SymbolTag::BV_UDIV ? a / b : a % b, w);
    case SymbolTag::BV_ROL:
    case SymbolTag::BV_ROR: {
      uint64_t k = 0;
      if (Tag == SymbolTag::BV_ROL) {
        mgr->is_bv_rotate_left(s, &k);
      } else {
        mgr->is_bv_rotate_right(s, &k);
      }
      k %= w;
      if (k == 0) return args[0];
      if (Tag == SymbolTag::BV_ROR) k = w - k;
      return word_number(mgr, ((a << k) | (a >> (w - k))) & word_mask(w), w);
    }
    case SymbolTag::BV_ZEXT:
    case SymbolTag::BV_SEXT: {
      uint64_t n = 0;
      if (Tag == SymbolTag::BV_ZEXT) {
        mgr->is_bv_zero_extend(s, &n);
      } else {
        mgr->is_bv_sign_extend(s, &n);
      }
      if (n == 0) return args[0];
      if (w + n > kWordBits) return nullptr;
      const uint64_t fill = Tag == SymbolTag::BV_SEXT && word_sign(a) ? word_mask(n) << w : 0;
      return word_number(mgr, a + fill, w + n);
    }
    default:
      return nullptr;
  }
}

}  // namespace

template <SymbolTag::tag Tag>
const Term_* BVFoldSimpl<Tag>::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  for (const Term_* a : args) {
    if (!is_numeral(mgr, a)) return mgr->do_make_term(s, args);
  }
  const uint64_t w = operand_width(mgr, args[0]);
  const QNumber& qa = numeral_value(mgr, args[0]);
  const QNumber qb = args.size() > 1 ? numeral_value(mgr, args[1]) : QNumber();
  if (const Term_* t = fold_words<Tag>(mgr, s, args, w, qa, qb)) return t;
  const mpz_class a = to_mpz(qa);
  const mpz_class b = to_mpz(qb);
  auto number = [mgr](const mpz_class& v, uint64_t width) {
    return mgr->make_bv_number(of_mpz(v), width);
  };
  auto truth = [mgr](bool v) { return v ? mgr->true_term : mgr->false_term; };
  QNumber out;
  switch (Tag) {
    case SymbolTag::BV_CONCAT: {
      const uint64_t w2 = operand_width(mgr, args[1]);
      return number((a << w2) + b, w + w2);
    }
    case SymbolTag::BV_EXTRACT: {
      uint64_t hi = 0;
      uint64_t lo = 0;
      mgr->is_bv_extract(s, &hi, &lo);
      if (lo == 0 && hi + 1 == w) return args[0];
      return number((a >> lo) & mask(hi - lo + 1), hi - lo + 1);
    }
    case SymbolTag::BV_NOT:
      return number(mask(w) - a, w);
    case SymbolTag::BV_AND:
      return number(a & b, w);
    case SymbolTag::BV_OR:
      return number(a | b, w);
    case SymbolTag::BV_XOR:
      return number(a ^ b, w);
    case SymbolTag::BV_ULT:
      return truth(a < b);
    case SymbolTag::BV_ULE:
      return truth(a <= b);
    case SymbolTag::BV_SLT:
      return truth(signed_less(a, b, w, false));
    case SymbolTag::BV_SLE:
      return truth(signed_less(a, b, w, true));
    case SymbolTag::BV_COMP:
      return mgr->make_bv_number(a == b ? 1 : 0, 1);
    case SymbolTag::BV_NEG:
      BVNumber::neg(w, qa, out);
      return mgr->make_bv_number(out, w);
    case SymbolTag::BV_ADD:
      return number((a + b) & mask(w), w);
    case SymbolTag::BV_SUB:
      return number((a - b) & mask(w), w);
    case SymbolTag::BV_MUL:
      BVNumber::mul(w, qa, qb, out);
      return mgr->make_bv_number(out, w);
    case SymbolTag::BV_UDIV:
    case SymbolTag::BV_UREM:
      if (b == 0) return mgr->do_make_term(s, args);
      return number(Tag == SymbolTag::BV_UDIV ? mpz_class(a / b) : mpz_class(a % b), w);
    case SymbolTag::BV_SDIV:
    case SymbolTag::BV_SREM:
      if (b == 0) return mgr->do_make_term(s, args);
      if (Tag == SymbolTag::BV_SDIV) {
        BVNumber::sdiv(w, qa, qb, out);
      } else {
        BVNumber::srem(w, qa, qb, out);
      }
      return mgr->make_bv_number(out, w);
    case SymbolTag::BV_LSHL:
      BVNumber::lshl(w, qa, qb, out);
      return mgr->make_bv_number(out, w);
    case SymbolTag::BV_LSHR:
      BVNumber::lshr(w, qa, qb, out);
      return mgr->make_bv_number(out, w);
    case SymbolTag::BV_ASHR:
      BVNumber::ashr(w, qa, qb, out);
      return mgr->make_bv_number(out, w);
    case SymbolTag::BV_ROL:
    case SymbolTag::BV_ROR: {
      uint64_t k = 0;
      if (Tag == SymbolTag::BV_ROL) {
        mgr->is_bv_rotate_left(s, &k);
      } else {
        mgr->is_bv_rotate_right(s, &k);
      }
      k = w == 0 ? 0 : k % w;
      if (k == 0) return args[0];
      if (Tag == SymbolTag::BV_ROR) k = w - k;
      return number(((a << k) | (a >> (w - k))) & mask(w), w);
    }
    case SymbolTag::BV_ZEXT:
    case SymbolTag::BV_SEXT: {
      uint64_t n = 0;
      if (Tag == SymbolTag::BV_ZEXT) {
        mgr->is_bv_zero_extend(s, &n);
      } else {
        mgr->is_bv_sign_extend(s, &n);
      }
      if (n == 0) return args[0];
      const mpz_class fill = Tag == SymbolTag::BV_SEXT && sign(a, w) ? mpz_class(mask(n) << w) : 0;
      return number(a + fill, w + n);
    }
    default:
      return mgr->do_make_term(s, args);
  }
}

namespace {

template <SymbolTag::tag Tag>
void add(StdTermSimplifier* simpl) {
  auto f = std::make_unique<BVFoldSimpl<Tag>>();
  simpl->register_simplification(Tag, f.get());
  f.release();
}

}  // namespace

void register_bv_simplifications(StdTermSimplifier* simpl) {
  add<SymbolTag::BV_CONCAT>(simpl);
  add<SymbolTag::BV_EXTRACT>(simpl);
  add<SymbolTag::BV_NOT>(simpl);
  add<SymbolTag::BV_AND>(simpl);
  add<SymbolTag::BV_OR>(simpl);
  add<SymbolTag::BV_XOR>(simpl);
  add<SymbolTag::BV_ULT>(simpl);
  add<SymbolTag::BV_SLT>(simpl);
  add<SymbolTag::BV_ULE>(simpl);
  add<SymbolTag::BV_SLE>(simpl);
  add<SymbolTag::BV_COMP>(simpl);
  add<SymbolTag::BV_NEG>(simpl);
  add<SymbolTag::BV_ADD>(simpl);
  add<SymbolTag::BV_SUB>(simpl);
  add<SymbolTag::BV_MUL>(simpl);
  add<SymbolTag::BV_UDIV>(simpl);
  add<SymbolTag::BV_SDIV>(simpl);
  add<SymbolTag::BV_UREM>(simpl);
  add<SymbolTag::BV_SREM>(simpl);
  add<SymbolTag::BV_LSHL>(simpl);
  add<SymbolTag::BV_LSHR>(simpl);
  add<SymbolTag::BV_ASHR>(simpl);
  add<SymbolTag::BV_ROL>(simpl);
  add<SymbolTag::BV_ROR>(simpl);
  add<SymbolTag::BV_ZEXT>(simpl);
  add<SymbolTag::BV_SEXT>(simpl);
}

}  // namespace brox::termsimpl
