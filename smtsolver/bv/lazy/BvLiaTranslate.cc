// Translation of integer formulas over the encoding's variables back into
// bit-vector formulas. Every value is read modulo 2^W of the width W chosen
// at each node: numerals take the width of a translated sibling, operands
// are extended to a common width, floors of scaled sums become divisions
// and congruences remainders.
#include <algorithm>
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

// make_bv reads every value modulo 2^W of its operands' width, so the
// integer interpolant 0 <= 3 - x over an 8-bit x comes back as a formula
// that holds for every x, and x <= 300 as x <= 44. Sums and products stay
// right modulo 2^W whatever the width; only comparisons, floors and
// congruences read a value itself. This pass rewrites those so that what
// they read is never negative (both sides of a comparison shifted by one
// constant, a floor's scaled argument raised by a multiple of its divisor,
// a congruence turned into one of a difference with 0), and finds a width
// that holds every value they read, given that each variable ranges over
// its word's values. With every word zero-extended to that width the
// translation is exact.
class ExactForm {
 public:
  ExactForm(BvLiaEncoder* encoder) : e(encoder), lia(encoder->lia_manager) {}

  const Term_* rewrite(const Term_* f) {
    const auto it = formulas.find(f);
    if (it != formulas.end()) return it->second;
    const Term_* r = rewrite_formula(f);
    formulas[f] = r;
    return r;
  }
  uint64_t width() const { return bits; }
  const std::vector<const Term_*>& variables() const { return words; }

 private:
  struct Range {
    mpz_class lo;
    mpz_class hi;
  };
  struct Value {
    const Term_* term;
    Range range;
  };

  [[noreturn]] static void fail(const char* what) {
    throw BvLiaEncoder::untranslatable(std::string("cannot translate into bit-vectors: ") + what);
  }

  // Values up to v, and v itself when negative, fit in the width.
  void need(const mpz_class& v) {
    const mpz_class a = abs(v);
    bits = std::max<uint64_t>(bits, mpz_sizeinbase(a.get_mpz_t(), 2) + (v < 0 ? 1 : 0));
  }

  const Term_* number(const mpz_class& v) { return lia->make_number(QNumber(v, mpz_class(1))); }
  // Numerals are folded here: the translation takes a numeral's width from
  // a word beside it, and a sum of two numerals has none.
  const Term_* add(const Term_* a, const Term_* b) {
    if (is_numeral(a) && is_numeral(b))
      return number(mpq_class(numeral_value(a) + numeral_value(b)).get_num());
    return lia->make_plus(a, b);
  }
  const Term_* times(const mpz_class& k, const Term_* t) {
    if (is_numeral(t)) return number(mpz_class(k * numeral_value(t).get_num()));
    return lia->make_times(number(k), t);
  }
  const Term_* constant(bool holds) const { return holds ? lia->true_term : lia->false_term; }
  bool is_numeral(const Term_* t) const { return lia->number_values.contains(t->get_symbol()); }
  mpq_class numeral_value(const Term_* t) const {
    return lia->number_values.find(t->get_symbol())->second.to_mpq();
  }
  SymbolTag::tag tag(const Term_* t) const { return lia->get_tag(t->get_symbol()); }

  static mpz_class lowest(const mpz_class& a, const mpz_class& b) { return a < b ? a : b; }
  static mpz_class highest(const mpz_class& a, const mpz_class& b) { return a < b ? b : a; }
  static mpz_class positive(const mpz_class& a) { return a < 0 ? mpz_class(0) : a; }
  static mpz_class ceil_div(const mpz_class& a, const mpz_class& b) {
    mpz_class q;
    mpz_cdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return q;
  }
  static mpz_class floor_div(const mpz_class& a, const mpz_class& b) {
    mpz_class q;
    mpz_fdiv_q(q.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return q;
  }

  const Term_* rewrite_formula(const Term_* f) {
    QNumber modulus;
    if (lia->is_int_modular_congruence(f->get_symbol(), &modulus)) {
      return congruence(modulus.to_mpq().get_num(), f);
    }
    switch (tag(f)) {
      case SymbolTag::TRUE:
      case SymbolTag::FALSE:
        return f;
      case SymbolTag::NOT:
        return lia->make_not(rewrite(f->get_child(0)));
      case SymbolTag::AND:
      case SymbolTag::OR:
      case SymbolTag::IFF: {
        const Term_* r = rewrite(f->get_child(0));
        for (uint64_t i = 1; i < f->get_arity(); ++i) {
          const Term_* c = rewrite(f->get_child(i));
          r = tag(f) == SymbolTag::AND  ? lia->make_and(r, c)
              : tag(f) == SymbolTag::OR ? lia->make_or(r, c)
                                        : lia->make_iff(r, c);
        }
        return r;
      }
      case SymbolTag::LEQ:
        return comparison(f);
      case SymbolTag::EQ:
        return equality(f);
      default:
        fail("an atom without an exact bit-vector form");
    }
  }

  // Both sides times the least common multiple of their denominators: the
  // atom means the same over integer values with integer coefficients.
  std::pair<Value, Value> sides(const Term_* f) {
    mpz_class den = 1;
    denominators(f->get_child(0), 1, den);
    denominators(f->get_child(1), 1, den);
    return {scaled(f->get_child(0), den), scaled(f->get_child(1), den)};
  }

  const Term_* comparison(const Term_* f) {
    const auto [a, b] = sides(f);
    if (is_numeral(a.term) && is_numeral(b.term)) return constant(a.range.lo <= b.range.lo);
    const mpz_class shift = positive(-lowest(a.range.lo, b.range.lo));
    need(highest(a.range.hi, b.range.hi) + shift);
    if (shift == 0) return lia->make_leq(a.term, b.term);
    return lia->make_leq(add(a.term, number(shift)), add(b.term, number(shift)));
  }

  const Term_* equality(const Term_* f) {
    if (f->get_child(0)->get_type() == lia->bool_type) {
      return lia->make_iff(rewrite(f->get_child(0)), rewrite(f->get_child(1)));
    }
    const auto [a, b] = sides(f);
    if (is_numeral(a.term) && is_numeral(b.term)) return constant(a.range.lo == b.range.lo);
    // Equal modulo 2^W means equal when the difference is below 2^W.
    need(a.range.hi - b.range.lo);
    need(b.range.hi - a.range.lo);
    return lia->make_equal(a.term, b.term);
  }

  const Term_* congruence(const mpz_class& m, const Term_* f) {
    const Value a = value(f->get_child(0));
    const Value b = value(f->get_child(1));
    const mpz_class lo = a.range.lo - b.range.hi;
    const mpz_class raise = positive(ceil_div(-lo, m)) * m;
    need(a.range.hi - b.range.lo + raise);
    need(m);
    const Term_* difference = add(add(a.term, times(-1, b.term)), number(raise));
    if (is_numeral(difference)) {
      return constant(mpz_divisible_p(numeral_value(difference).get_num_mpz_t(), m.get_mpz_t()) !=
                      0);
    }
    return lia->make_int_modular_congruence(QNumber(m, mpz_class(1)), difference, number(0));
  }

  // An integer-valued term: its rewriting and the values it can take.
  Value value(const Term_* t) {
    if (lia->is_constant(t->get_symbol())) return variable(t);
    if (tag(t) == SymbolTag::FLOOR) return floor_of(t);
    if (!is_numeral(t) && tag(t) != SymbolTag::PLUS && tag(t) != SymbolTag::TIMES) {
      fail("an operator without an exact bit-vector form");
    }
    mpz_class den = 1;
    denominators(t, 1, den);
    if (den != 1) fail("a fraction outside a floor");
    return scaled(t, 1);
  }

  Value variable(const Term_* t) {
    const auto it = e->lia_to_bv.find(t);
    if (it == e->lia_to_bv.end()) fail("a variable that stands for no bit-vector term");
    const uint64_t w = e->get_width(it->second);
    if (w == 0) fail("a variable of a term that is not a word");
    if (seen.insert(t).second) words.push_back(t);
    bits = std::max(bits, w);
    return {t, {0, (mpz_class(1) << w) - 1}};
  }

  // The least common multiple of the denominators f times t's numerals and
  // factors give, down to the integer-valued leaves.
  void denominators(const Term_* t, const mpq_class& f, mpz_class& den) {
    auto take = [&den](const mpq_class& q) {
      mpz_lcm(den.get_mpz_t(), den.get_mpz_t(), q.get_den_mpz_t());
    };
    if (is_numeral(t)) return take(f * numeral_value(t));
    switch (tag(t)) {
      case SymbolTag::PLUS:
        for (uint64_t i = 0; i < t->get_arity(); ++i) denominators(t->get_child(i), f, den);
        return;
      case SymbolTag::TIMES:
        if (t->get_arity() == 2 && is_numeral(t->get_child(0))) {
          return denominators(t->get_child(1), f * numeral_value(t->get_child(0)), den);
        }
        if (t->get_arity() == 2 && is_numeral(t->get_child(1))) {
          return denominators(t->get_child(0), f * numeral_value(t->get_child(1)), den);
        }
        fail("a product of two terms");
      default:
        take(f);
    }
  }

  // f times t, written with integer numerals only (f makes them integers).
  Value scaled(const Term_* t, const mpq_class& f) {
    if (is_numeral(t)) {
      const mpq_class q = f * numeral_value(t);
      return {number(q.get_num()), {q.get_num(), q.get_num()}};
    }
    switch (tag(t)) {
      case SymbolTag::PLUS: {
        Value sum = scaled(t->get_child(0), f);
        for (uint64_t i = 1; i < t->get_arity(); ++i) {
          const Value c = scaled(t->get_child(i), f);
          sum = {add(sum.term, c.term), {sum.range.lo + c.range.lo, sum.range.hi + c.range.hi}};
        }
        return sum;
      }
      case SymbolTag::TIMES:
        if (is_numeral(t->get_child(0)))
          return scaled(t->get_child(1), f * numeral_value(t->get_child(0)));
        return scaled(t->get_child(0), f * numeral_value(t->get_child(1)));
      default: {
        const Value leaf = value(t);
        if (f == 1) return leaf;
        const mpz_class k = f.get_num();
        const mpz_class lo = k * leaf.range.lo;
        const mpz_class hi = k * leaf.range.hi;
        return {times(k, leaf.term), {lowest(lo, hi), highest(lo, hi)}};
      }
    }
  }

  // floor(s) = floor(S / d) with S = d * s over integers; S + k * d is never
  // negative, and floor((S + k * d) / d) - k is what the translation's
  // unsigned division computes exactly.
  Value floor_of(const Term_* t) {
    const Term_* s = t->get_child(0);
    mpz_class d = 1;
    denominators(s, 1, d);
    const Value S = scaled(s, d);
    if (d == 1) return S;
    const Range r{floor_div(S.range.lo, d), floor_div(S.range.hi, d)};
    if (is_numeral(S.term)) return {number(r.lo), r};
    const mpz_class k = positive(ceil_div(-S.range.lo, d));
    need(S.range.hi + k * d);
    need(d);
    const Term_* raised = k == 0 ? S.term : add(S.term, number(k * d));
    const Term_* q =
        lia->make_floor(lia->make_times(lia->make_number(QNumber(mpz_class(1), d)), raised));
    if (k == 0) return {q, r};
    return {add(q, number(-k)), r};
  }

  BvLiaEncoder* e;
  TermManager* lia;
  uint64_t bits = 0;
  std::vector<const Term_*> words;
  hsh::HashSet<const Term_*> seen;
  TermMap formulas;
};

}  // namespace

// The exact form is built with the integer manager's simplification off, so
// that its shifted sides and scaled floors are translated as written; the
// words are read at the common width through zero extensions entered for
// the call only.
const Term_* BvLiaEncoder::make_exact_bv(const Term_* lia_formula) {
  const bool simplify = lia_manager->simplify_enabled;
  lia_manager->simplify_enabled = false;
  ExactForm form(this);
  const Term_* exact = nullptr;
  try {
    exact = form.rewrite(lia_formula);
  } catch (...) {
    lia_manager->simplify_enabled = simplify;
    throw;
  }
  lia_manager->simplify_enabled = simplify;
  const TermMap saved = lia_to_bv;
  for (const Term_* v : form.variables()) {
    lia_to_bv[v] = extend(lia_to_bv.find(v)->second, form.width(), true);
  }
  const Term_* r = nullptr;
  try {
    r = make_bv(exact, true);
  } catch (...) {
    lia_to_bv = saved;
    throw;
  }
  lia_to_bv = saved;
  return r;
}

// A term without a bit-vector form raises untranslatable, so that the caller
// rejects the candidate instead of using a formula with a hole in it.
const Term_* BvLiaEncoder::make_bv(const Term_* lia_formula, bool unsigned_mode) {
  return Translation(this, unsigned_mode).run(lia_formula);
}

}  // namespace brox::bv::lazy
