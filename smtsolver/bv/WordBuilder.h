// The frame both word clausifiers share: the word cache, the trail of cached
// terms, the bottom-up driver with its explicit stack, the dispatch of a
// term to the handler of its operator and the leaves (numerals and fresh
// bits). The gate backend G decides what a bit is (see WordCircuits.h).
#ifndef SMTSOLVER_BV_WORDBUILDER_H
#define SMTSOLVER_BV_WORDBUILDER_H

#include <gmpxx.h>

#include <functional>
#include <string>
#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/WordCircuits.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::bv {

// The width of a bit-vector sort, or false for any other sort.
bool bv_sort_width(const TermManager* tm, const DataType* sort, uint64_t* w);
// The value of a numeral term, or false.
bool numeral_value(const TermManager* tm, const Term_* t, mpz_class* out);
// The numeral of a word under an assignment: bit i is set when it is the
// true bit or a literal that value (of its variable: 0 true, 1 false, 2
// unassigned) makes true.
const Term_* word_value(TermManager* tm, const Word& bits,
                        const std::function<int(int32_t)>& value);

template <class G>
class WordBuilder {
 public:
  using Bit = typename G::Bit;
  using W = std::vector<Bit>;

  WordBuilder(TermManager* tm, const Configuration::Theory::Bv* config, G& gates,
              const char* unsupported)
      : tm(tm), config(config), g(gates), unsupported(unsupported) {}

  const W* lookup(const Term_* t) const {
    const auto it = cache.find(t);
    return it == cache.end() ? nullptr : &it->second;
  }
  bool is_cached(const Term_* t) const { return cache.contains(t); }

  // Bottom-up construction of t's word and those of its uncached
  // sub-terms. The trail gets a start marker for t, which stands for t and
  // everything cached while it was built. A cached t gets no marker: a
  // marker taken inside a scope for a word built before it would let the
  // retraction of that scope's atoms drop the word, and its rebuilt bits
  // would be free of the clauses that still use the old ones.
  const W& build(const Term_* t) {
    if (const W* w = lookup(t)) return *w;
    std::vector<const Term_*> stack{t};
    trail.push_back(t);
    const size_t mark = trail.size();
    while (!stack.empty()) {
      const Term_* s = stack.back();
      if (is_cached(s)) {
        stack.pop_back();
        continue;
      }
      const SymbolTag::tag tag = tm->get_tag(s->get_symbol());
      if (has_hook(tag) && s->get_arity() > 0) {
        bool pushed = false;
        for (uint64_t i = 0; i < s->get_arity(); ++i) {
          if (!is_cached(s->get_child(i))) {
            stack.push_back(s->get_child(i));
            pushed = true;
          }
        }
        if (pushed) continue;
      }
      stack.pop_back();
      call_hook(s, tag);
    }
    if (trail.size() > mark) trail.pop_back();
    return cache.find(t)->second;
  }

  // Removes trail entries from the end through t (null: through the latest
  // scope marker), dropping their words. A t that is not on the trail stops
  // at the trail's start rather than reading before it.
  void retract_upto(const Term_* t) {
    while (!trail.empty()) {
      const Term_* e = trail.back();
      trail.pop_back();
      if (e != nullptr) cache.erase(e);
      if (e == t) return;
    }
  }

  // Gives t fresh bits as a leaf, whatever its operator.
  void make_leaf(const Term_* t) {
    if (!generic_variable(t)) {
      throw WordClausifierInterface::error(unsupported + t->to_shallow_str());
    }
  }

  void record(const Term_* t, W&& w) {
    cache.insert({t, std::move(w)});
    trail.push_back(t);
  }

  // Same for the graph and clause levels: leaves are symbols without
  // arguments, term-level if-then-else, array operations and uninterpreted
  // applications.
  bool is_terminal(const Term_* t) const {
    if (t->get_arity() == 0) return true;
    switch (tm->get_tag(t->get_symbol())) {
      case SymbolTag::ITE:
      case SymbolTag::ARRAY_READ:
      case SymbolTag::ARRAY_WRITE:
        return true;
      case SymbolTag::UNKNOWN:
        return tm->is_uninterpreted_function(t->get_symbol());
      default:
        return false;
    }
  }

  static bool has_hook(SymbolTag::tag tag) {
    switch (tag) {
      case SymbolTag::TRUE:
      case SymbolTag::FALSE:
      case SymbolTag::AND:
      case SymbolTag::OR:
      case SymbolTag::NOT:
      case SymbolTag::IFF:
      case SymbolTag::EQ:
        return true;
      default:
        return tag >= SymbolTag::BV_CONCAT && tag <= SymbolTag::BV_SEXT;
    }
  }

  TermManager* tm;
  const Configuration::Theory::Bv* config;
  G& g;
  const char* unsupported;
  const TerminationTest* termination = nullptr;
  hsh::HashMap<const Term_*, W> cache;
  std::vector<const Term_*> trail;

 private:
  const W& arg(const Term_* t, uint64_t i) const { return cache.find(t->get_child(i))->second; }
  Bit bit(const Term_* t, uint64_t i) const { return arg(t, i)[0]; }
  uint64_t width(const Term_* t) const {
    uint64_t w = 0;
    bv_sort_width(tm, t->get_type(), &w);
    return w;
  }

  void call_hook(const Term_* t, SymbolTag::tag tag) {
    if (termination != nullptr) (*termination)();
    if (has_hook(tag)) {
      record(t, hook(t, tag));
      return;
    }
    mpz_class value;
    if (numeral_value(tm, t, &value)) {
      record(t, constant(t, value));
      return;
    }
    if (!generic_variable(t)) {
      throw WordClausifierInterface::error(unsupported + t->to_shallow_str());
    }
  }

  W constant(const Term_* t, const mpz_class& value) {
    uint64_t n = 1;
    bv_sort_width(tm, t->get_type(), &n);
    W w(n);
    for (uint64_t i = 0; i < n; ++i) w[i] = mpz_tstbit(value.get_mpz_t(), i) != 0 ? g.T() : g.F();
    return w;
  }

  bool generic_variable(const Term_* t) {
    uint64_t n = 0;
    if (t->get_type() == tm->bool_type) {
      n = 1;
    } else if (!bv_sort_width(tm, t->get_type(), &n)) {
      return false;
    }
    W w(n);
    for (auto& b : w) b = g.fresh();
    record(t, std::move(w));
    return true;
  }

  W rewire_shift(const W& a, const Term_* amount, bool left, Bit fill) {
    mpz_class k;
    numeral_value(tm, amount, &k);
    const size_t n = a.size();
    W r(n, fill);
    if (k >= n) return r;
    const size_t s = k.get_ui();
    for (size_t i = 0; i + s < n; ++i) {
      if (left) {
        r[i + s] = a[i];
      } else {
        r[i] = a[i + s];
      }
    }
    return r;
  }

  W divide(const Term_* t, bool is_signed, bool remainder) {
    const W& a = arg(t, 0);
    const W& b = arg(t, 1);
    W q;
    W r;
    if (is_signed) {
      circuits::sdiv(g, a, b, q, r);
    } else {
      circuits::udiv(g, a, b, q, r);
    }
    W& v = remainder ? r : q;
    if (config != nullptr && config->div_by_zero_mode == 1) circuits::free_on_zero_divisor(g, b, v);
    return std::move(v);
  }

  W hook(const Term_* t, SymbolTag::tag tag) {
    using namespace circuits;
    const Symbol* sym = t->get_symbol();
    switch (tag) {
      case SymbolTag::TRUE:
        return {g.T()};
      case SymbolTag::FALSE:
        return {g.F()};
      case SymbolTag::AND:
        return {g.and_(bit(t, 0), bit(t, 1))};
      case SymbolTag::OR:
        return {g.or_(bit(t, 0), bit(t, 1))};
      case SymbolTag::NOT:
        return {g.not_(bit(t, 0))};
      case SymbolTag::IFF:
        return {g.not_(g.xor_(bit(t, 0), bit(t, 1)))};
      case SymbolTag::EQ:
      case SymbolTag::BV_COMP: {
        const Bit p = g.proxy_for(t, tag == SymbolTag::EQ);
        return {g.tie(equal(g, arg(t, 0), arg(t, 1), p), p)};
      }
      case SymbolTag::BV_ULT:
      case SymbolTag::BV_ULE: {
        const Bit p = g.proxy_for(t, true);
        return {g.tie(less(g, arg(t, 0), arg(t, 1), tag == SymbolTag::BV_ULE, p), p)};
      }
      case SymbolTag::BV_SLT:
      case SymbolTag::BV_SLE: {
        const Bit p = g.proxy_for(t, true);
        return {g.tie(signed_less(g, arg(t, 0), arg(t, 1), tag == SymbolTag::BV_SLE), p)};
      }
      case SymbolTag::BV_CONCAT: {
        W r = arg(t, 1);
        const W& hi = arg(t, 0);
        r.insert(r.end(), hi.begin(), hi.end());
        return r;
      }
      case SymbolTag::BV_EXTRACT: {
        uint64_t hi = 0;
        uint64_t lo = 0;
        tm->is_bv_extract(sym, &hi, &lo);
        const W& a = arg(t, 0);
        return W(a.begin() + static_cast<ptrdiff_t>(lo),
                 a.begin() + static_cast<ptrdiff_t>(hi + 1));
      }
      case SymbolTag::BV_NOT: {
        W r = arg(t, 0);
        for (auto& b : r) b = g.not_(b);
        return r;
      }
      case SymbolTag::BV_AND:
        return bitwise_and(g, arg(t, 0), arg(t, 1));
      case SymbolTag::BV_OR:
      case SymbolTag::BV_XOR: {
        const W& a = arg(t, 0);
        const W& b = arg(t, 1);
        W r(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
          r[i] = tag == SymbolTag::BV_OR ? g.or_(a[i], b[i]) : g.xor_(a[i], b[i]);
        }
        return r;
      }
      case SymbolTag::BV_NEG:
        return neg(g, arg(t, 0));
      case SymbolTag::BV_ADD:
        return add(g, arg(t, 0), arg(t, 1));
      case SymbolTag::BV_SUB:
        return sub(g, arg(t, 0), arg(t, 1));
      case SymbolTag::BV_MUL: {
        mpz_class k;
        if (numeral_value(tm, t->get_child(0), &k)) return mul_by_constant(g, k, arg(t, 1));
        return mul(g, arg(t, 0), arg(t, 1));
      }
      case SymbolTag::BV_UDIV:
        return divide(t, false, false);
      case SymbolTag::BV_UREM:
        return divide(t, false, true);
      case SymbolTag::BV_SDIV:
        return divide(t, true, false);
      case SymbolTag::BV_SREM:
        return divide(t, true, true);
      case SymbolTag::BV_LSHL:
        if (tm->number_values.contains(t->get_child(1)->get_symbol())) {
          return rewire_shift(arg(t, 0), t->get_child(1), true, g.F());
        }
        return shift_left(g, arg(t, 0), arg(t, 1));
      case SymbolTag::BV_LSHR:
      case SymbolTag::BV_ASHR: {
        const W& a = arg(t, 0);
        const bool arith = tag == SymbolTag::BV_ASHR;
        if (tm->number_values.contains(t->get_child(1)->get_symbol())) {
          return rewire_shift(a, t->get_child(1), false, arith && !a.empty() ? a.back() : g.F());
        }
        return shift_right(g, a, arg(t, 1), arith);
      }
      case SymbolTag::BV_ROL:
      case SymbolTag::BV_ROR: {
        uint64_t k = 0;
        if (tag == SymbolTag::BV_ROL) {
          tm->is_bv_rotate_left(sym, &k);
        } else {
          tm->is_bv_rotate_right(sym, &k);
        }
        const W& a = arg(t, 0);
        const size_t n = a.size();
        W r(n);
        for (size_t i = 0; i < n; ++i) {
          if (tag == SymbolTag::BV_ROL) {
            r[(i + k) % n] = a[i];
          } else {
            r[i] = a[(i + k) % n];
          }
        }
        return r;
      }
      case SymbolTag::BV_ZEXT:
      case SymbolTag::BV_SEXT: {
        W r = arg(t, 0);
        const Bit fill = tag == SymbolTag::BV_SEXT && !r.empty() ? r.back() : g.F();
        r.resize(width(t), fill);
        return r;
      }
      default:
        throw WordClausifierInterface::error(unsupported + t->to_shallow_str());
    }
  }
};

}  // namespace brox::bv

#endif
