// Translation of integer formulas over the encoding's variables back into
// bit-vector formulas. Every value is read modulo 2^W of the width W chosen
// at each node: numerals take the width of a translated sibling, operands
// are extended to a common width, floors of scaled sums become divisions
// and congruences remainders.
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/bv/lazy/BvLiaEncoder.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::bv::lazy {

namespace {

using TermMap = BvLiaEncoder::TermMap;

// V mod 2^W when V does not fit in W bits.
mpz_class reduce(const mpz_class& v, uint64_t w) {
  if (mpz_sizeinbase(v.get_mpz_t(), 2) <= w) return v;
  mpz_class r;
  mpz_fdiv_r_2exp(r.get_mpz_t(), v.get_mpz_t(), w);
  return r;
}

class Translation {
 public:
  Translation(BvLiaEncoder* encoder, bool unsigned_mode)
      : e(encoder), bv(encoder->bv_manager), lia(encoder->lia_manager), zero(unsigned_mode) {}

  const Term_* run(const Term_* formula) {
    work.emplace_back(formula, nullptr);
    while (!work.empty()) step();
    return result.find(formula)->second;
  }

 private:
  void step() {
    const auto [u, parent] = work.back();
    if (result.contains(u)) {
      work.pop_back();
      return;
    }
    operands.clear();
    pending.clear();
    bool missing = false;
    for (uint64_t i = 0; i < u->get_arity(); ++i) {
      const Term_* c = u->get_child(i);
      const auto it = result.find(c);
      if (it != result.end()) {
        operands.push_back(it->second);
        continue;
      }
      missing = true;
      if (lia->number_values.contains(c->get_symbol())) {
        work.emplace_back(c, u);
      } else {
        pending.push_back(c);
      }
    }
    if (missing) {
      if (u->get_symbol() == lia->floor_symbol) floors.push_back(u);
      for (const Term_* c : pending) work.emplace_back(c, u);
      return;
    }
    work.pop_back();
    result[u] = build(u, parent);
  }

  [[noreturn]] void fail(const char* what) const {
    throw BvLiaEncoder::untranslatable(std::string("cannot translate into bit-vectors: ") + what);
  }

  uint64_t width(const Term_* t) const { return e->get_width(t); }

  uint64_t sibling_width(const Term_* parent) const {
    if (parent == nullptr) return 0;
    for (uint64_t i = 0; i < parent->get_arity(); ++i) {
      const auto it = result.find(parent->get_child(i));
      if (it == result.end()) continue;
      const uint64_t w = width(it->second);
      if (w != 0) return w;
    }
    return 0;
  }

  const Term_* numeral(const Term_* u, const Term_* parent) {
    const uint64_t w = sibling_width(parent);
    // A numeral with no bit-vector sibling has no width to be read in.
    if (w == 0) fail("a numeral without a bit-vector operand beside it");
    const QNumber& value = lia->number_values.find(u->get_symbol())->second;
    const mpq_class q = value.to_mpq();
    mpz_class v = q.get_num();
    if (!value.is_integer()) {
      // A fraction outside every floor has no division to stand for.
      if (floors.empty()) fail("a fraction outside a floor");
      divisors.insert({floors.back(), q.get_den()});
      killed.push_back(u);
    }
    const bool negative = v < 0;
    v = reduce(abs(v), w);
    const Term_* t = bv->make_bv_number(QNumber(v, mpz_class(1)), w);
    return negative ? bv->make_bv_sub(bv->make_bv_number(0, w), t) : t;
  }

  std::pair<const Term_*, const Term_*> common(uint64_t& w) {
    w = std::max(width(operands[0]), width(operands[1]));
    if (w == 0) return {operands[0], operands[1]};
    return {e->extend(operands[0], w, zero), e->extend(operands[1], w, zero)};
  }

  const Term_* floor_of(const Term_* u) {
    const uint64_t w = width(operands[0]);
    if (w == 0) fail("a floor of a term that is not a word");
    mpz_class d = 0;
    const auto it = divisors.find(u);
    if (it != divisors.end()) d = reduce(it->second, w);
    const Term_* divisor = bv->make_bv_number(QNumber(d, mpz_class(1)), w);
    const Term_* t =
        zero ? bv->make_bv_udiv(operands[0], divisor) : bv->make_bv_sdiv(operands[0], divisor);
    divisors.erase(u);
    // Only this floor's own entry leaves the stack: a floor whose operands
    // were translated before it was reached never pushed one.
    if (!floors.empty() && floors.back() == u) floors.pop_back();
    for (const Term_* k : killed) result.erase(k);
    killed.clear();
    return t;
  }

  const Term_* congruence(const Term_* u) {
    QNumber modulus;
    lia->is_int_modular_congruence(u->get_symbol(), &modulus);
    uint64_t w = 0;
    const auto [a, b] = common(w);
    const mpz_class m = modulus.to_mpq().get_num();
    if (w == 0) fail("a congruence of terms that are not words");
    if (mpz_sizeinbase(m.get_mpz_t(), 2) > w) return bv->make_equal(a, b);
    const Term_* mt = bv->make_bv_number(QNumber(m, mpz_class(1)), w);
    return bv->make_equal(zero ? bv->make_bv_urem(a, mt) : bv->make_bv_srem(a, mt), b);
  }

  const Term_* build(const Term_* u, const Term_* parent) {
    if (lia->number_values.contains(u->get_symbol())) return numeral(u, parent);
    if (lia->is_constant(u->get_symbol())) {
      const auto it = e->lia_to_bv.find(u);
      // Auxiliary variables of the encoding stand for no bit-vector term.
      if (it == e->lia_to_bv.end()) fail("a variable that stands for no bit-vector term");
      return it->second;
    }
    uint64_t w = 0;
    switch (lia->get_tag(u->get_symbol())) {
      case SymbolTag::TRUE:
        return bv->true_term;
      case SymbolTag::FALSE:
        return bv->false_term;
      case SymbolTag::AND:
        return bv->make_and(operands[0], operands[1]);
      case SymbolTag::OR:
        return bv->make_or(operands[0], operands[1]);
      case SymbolTag::IFF:
        return bv->make_iff(operands[0], operands[1]);
      case SymbolTag::NOT:
        return bv->make_not(operands[0]);
      case SymbolTag::PLUS: {
        const auto [a, b] = common(w);
        return bv->make_bv_add(a, b);
      }
      case SymbolTag::TIMES: {
        const auto [a, b] = common(w);
        return bv->make_bv_mul(a, b);
      }
      case SymbolTag::LEQ: {
        const auto [a, b] = common(w);
        return zero ? bv->make_bv_ule(a, b) : bv->make_bv_sle(a, b);
      }
      case SymbolTag::EQ: {
        const auto [a, b] = common(w);
        return bv->make_equal(a, b);
      }
      case SymbolTag::ITE:
        return bv->make_term_ite(operands[0], operands[1], operands[2]);
      case SymbolTag::FLOOR:
        return floor_of(u);
      case SymbolTag::INT_MOD_CONGR:
        return congruence(u);
      default:
        fail("an operator without a bit-vector form");
    }
  }

  BvLiaEncoder* e;
  TermManager* bv;
  TermManager* lia;
  bool zero;
  TermMap result;
  std::vector<std::pair<const Term_*, const Term_*>> work;
  std::vector<const Term_*> operands;
  std::vector<const Term_*> pending;
  std::vector<const Term_*> floors;
  hsh::HashMap<const Term_*, mpz_class> divisors;
  std::vector<const Term_*> killed;
};

}  // namespace

// A term without a bit-vector form raises untranslatable, so that the caller
// rejects the candidate instead of using a formula with a hole in it.
const Term_* BvLiaEncoder::make_bv(const Term_* lia_formula, bool unsigned_mode) {
  return Translation(this, unsigned_mode).run(lia_formula);
}

}  // namespace brox::bv::lazy
