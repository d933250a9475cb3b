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

// The two number domains of the fold: machine words, for operands and
// results of at most kWordBits bits (the same results without an
// allocation each), and GMP integers for the rest.
struct WordOps {
  using V = uint64_t;
  TermManager* mgr;
  static bool fits(uint64_t width) { return width > 0 && width <= kWordBits; }
  static V mask(uint64_t w) { return word_mask(w); }
  static bool sign(V v, uint64_t w) { return ((v >> (w - 1)) & 1) != 0; }
  const Term_* number(V v, uint64_t width) const { return word_number(mgr, v, width); }
};

struct GmpOps {
  using V = mpz_class;
  TermManager* mgr;
  static bool fits(uint64_t) { return true; }
  static V mask(uint64_t w) { return termsimpl::mask(w); }
  static bool sign(const V& v, uint64_t w) { return termsimpl::sign(v, w); }
  const Term_* number(const V& v, uint64_t width) const {
    return mgr->make_bv_number(of_mpz(v), width);
  }
};

// The fold of the operators both domains compute alike. Null where the
// operator is not one of them or a width falls outside the domain.
template <SymbolTag::tag Tag, typename Ops>
const Term_* fold_in(const Ops& ops, const Symbol* s, TermList& args, uint64_t w,
                     const typename Ops::V& a, const typename Ops::V& b) {
  using V = typename Ops::V;
  TermManager* mgr = ops.mgr;
  auto truth = [mgr](bool v) { return v ? mgr->true_term : mgr->false_term; };
  auto signed_less = [&](bool or_equal) {
    if (ops.sign(a, w) != ops.sign(b, w)) return ops.sign(a, w);
    return a < b || (or_equal && a == b);
  };
  switch (Tag) {
    case SymbolTag::BV_CONCAT: {
      const uint64_t w2 = operand_width(mgr, args[1]);
      if (!ops.fits(w2) || !ops.fits(w + w2)) return nullptr;
      return ops.number(V(a << w2) + b, w + w2);
    }
    case SymbolTag::BV_EXTRACT: {
      uint64_t hi = 0;
      uint64_t lo = 0;
      mgr->is_bv_extract(s, &hi, &lo);
      if (lo == 0 && hi + 1 == w) return args[0];
      if (hi >= w || lo > hi) return nullptr;
      return ops.number(V(a >> lo) & ops.mask(hi - lo + 1), hi - lo + 1);
    }
    case SymbolTag::BV_NOT:
      return ops.number(ops.mask(w) - a, w);
    case SymbolTag::BV_AND:
      return ops.number(a & b, w);
    case SymbolTag::BV_OR:
      return ops.number(a | b, w);
    case SymbolTag::BV_XOR:
      return ops.number(a ^ b, w);
    case SymbolTag::BV_ULT:
      return truth(a < b);
    case SymbolTag::BV_ULE:
      return truth(a <= b);
    case SymbolTag::BV_SLT:
      return truth(signed_less(false));
    case SymbolTag::BV_SLE:
      return truth(signed_less(true));
    case SymbolTag::BV_COMP:
      return mgr->make_bv_number(a == b ? 1 : 0, 1);
    case SymbolTag::BV_ADD:
      return ops.number(V(a + b) & ops.mask(w), w);
    case SymbolTag::BV_SUB:
      return ops.number(V(a - b) & ops.mask(w), w);
    case SymbolTag::BV_UDIV:
    case SymbolTag::BV_UREM:
      if (b == 0) return mgr->do_make_term(s, args);
      return ops.number(Tag == SymbolTag::BV_UDIV ? V(a / b) : V(a % b), w);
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
      return ops.number(V(V(a << k) | V(a >> (w - k))) & ops.mask(w), w);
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
      if (!ops.fits(w + n)) return nullptr;
      const V fill = Tag == SymbolTag::BV_SEXT && ops.sign(a, w) ? V(ops.mask(n) << w) : V(0);
      return ops.number(V(a + fill), w + n);
    }
    default:
      return nullptr;
  }
}

// The word fold where the width and both operands are in its domain.
template <SymbolTag::tag Tag>
const Term_* fold_words(TermManager* mgr, const Symbol* s, TermList& args, uint64_t w,
                        const QNumber& qa, const QNumber& qb) {
  int64_t sa = 0;
  int64_t sb = 0;
  if (!WordOps::fits(w) || !qa.small_integer(sa) || !qb.small_integer(sb)) return nullptr;
  return fold_in<Tag>(WordOps{mgr}, s, args, w, uint64_t(sa), uint64_t(sb));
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
  if (const Term_* t = fold_in<Tag>(GmpOps{mgr}, s, args, w, a, b)) return t;
  QNumber out;
  switch (Tag) {
    case SymbolTag::BV_NEG:
      BVNumber::neg(w, qa, out);
      return mgr->make_bv_number(out, w);
    case SymbolTag::BV_MUL:
      BVNumber::mul(w, qa, qb, out);
      return mgr->make_bv_number(out, w);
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
