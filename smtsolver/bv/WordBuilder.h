// The frame both word clausifiers share: the word cache, the trail of cached
// terms, the bottom-up driver with its explicit stack, the dispatch of a
// term to the handler of its operator and the leaves (numerals and fresh
// bits). The gate backend G decides what a bit is (see WordCircuits.h).
#ifndef SMTSOLVER_BV_WORDBUILDER_H
#define SMTSOLVER_BV_WORDBUILDER_H

#include <gmpxx.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/WordCircuits.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::bv {

// The width of a bit-vector sort, or false for any other sort.
bool bv_sort_width(const TermManager* tm, const DataType* sort, uint64_t* w);
// The bits of a floating-point sort (sign, exponent and significand), or
// false for any other sort.
bool fp_sort_width(const TermManager* tm, const DataType* sort, uint64_t* w);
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
  // The circuit of one operator: it reads the words of the term's
  // arguments, which the driver has cached before, and returns the term's
  // word; the driver records it. A plain function over the builder, so that
  // a clausifier's owner can register a circuit of its own for a tag.
  using Hook = W (*)(WordBuilder& b, const Term_* t);

  // prefix starts every trace line; unsupported prefixes the error for a
  // term that no circuit and no leaf accepts. Term-level if-then-else gets
  // its circuit only with ite_hooks; otherwise its terms are leaves.
  WordBuilder(TermManager* tm, const Configuration::Theory::Bv* config, G& gates,
              const char* prefix, const char* unsupported, bool ite_hooks)
      : tm(tm), config(config), g(gates), prefix(prefix), unsupported(unsupported) {
    register_builtin_hooks(ite_hooks);
  }

  // Grows the table to cover tag when it is shorter; a null hook makes
  // the operator's terms leaves.
  void register_hook(SymbolTag::tag tag, Hook h) {
    if (hooks.size() <= tag) hooks.resize(tag + 1, nullptr);
    hooks[tag] = h;
  }
  bool has_hook(SymbolTag::tag tag) const { return tag < hooks.size() && hooks[tag] != nullptr; }
  size_t hook_table_size() const { return hooks.size(); }

  const W* lookup(const Term_* t) const {
    const auto it = cache.find(t);
    return it == cache.end() ? nullptr : &it->second;
  }
  bool is_cached(const Term_* t) const { return cache.contains(t); }
  // The word of t's i-th argument; a hook may read it once the driver has
  // called the hook.
  const W& arg(const Term_* t, uint64_t i) const { return cache.find(t->get_child(i))->second; }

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
      if (tracing(4)) trace(4) << "considering " << s << " s:" << int{is_cached(s)} << endlog;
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
      if (e != nullptr) {
        cache.erase(e);
        forget_divider(e);
      }
      if (e == t) return;
    }
  }

  // Gives t fresh bits as a leaf, whatever its operator.
  void make_leaf(const Term_* t) {
    if (!generic_variable(t)) fail(t);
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

  // Bound to no tag, for an owner to register: the word of t's first
  // operand, and a word of t's width whose entries are all the zero code.
  W word_atom(const Term_* t) { return arg(t, 0); }
  W word_srem_by_power_of_2(const Term_* t) { return W(width(t), G::none()); }

  TermManager* tm;
  const Configuration::Theory::Bv* config;
  G& g;
  const char* prefix;
  const char* unsupported;
  Logger* logger = nullptr;
  const TerminationTest* termination = nullptr;
  // Records the word of a term whose bits another solver owns; empty while
  // no solver shares bits with this one.
  std::function<void(const Term_*)> share_term;
  hsh::HashMap<const Term_*, W> cache;
  std::vector<const Term_*> trail;

 private:
  // The operators' circuits, one table entry per tag, indexed by tag.
  template <W (WordBuilder::*F)(const Term_*)>
  static W member(WordBuilder& b, const Term_* t) {
    return (b.*F)(t);
  }
  void register_builtin_hooks(bool ite_hooks) {
    // 62 entries: the tags up to the floating-point conversions.
    hooks.assign(SymbolTag::FP_AS_IEEEBV + 1, nullptr);
    register_hook(SymbolTag::BV_NOT, &member<&WordBuilder::word_not>);
    register_hook(SymbolTag::BV_OR, &member<&WordBuilder::word_or>);
    register_hook(SymbolTag::BV_AND, &member<&WordBuilder::word_and>);
    register_hook(SymbolTag::BV_XOR, &member<&WordBuilder::word_xor>);
    register_hook(SymbolTag::BV_LSHR, &member<&WordBuilder::word_lsr>);
    register_hook(SymbolTag::BV_ASHR, &member<&WordBuilder::word_asr>);
    register_hook(SymbolTag::BV_LSHL, &member<&WordBuilder::word_lsl>);
    register_hook(SymbolTag::BV_ROL, &member<&WordBuilder::word_rol>);
    register_hook(SymbolTag::BV_ROR, &member<&WordBuilder::word_ror>);
    register_hook(SymbolTag::BV_EXTRACT, &member<&WordBuilder::word_sel>);
    register_hook(SymbolTag::BV_CONCAT, &member<&WordBuilder::word_concat>);
    register_hook(SymbolTag::BV_ZEXT, &member<&WordBuilder::word_zext>);
    register_hook(SymbolTag::BV_SEXT, &member<&WordBuilder::word_sext>);
    register_hook(SymbolTag::BV_NEG, &member<&WordBuilder::word_neg>);
    register_hook(SymbolTag::BV_ADD, &member<&WordBuilder::word_add>);
    register_hook(SymbolTag::BV_SUB, &member<&WordBuilder::word_sub>);
    register_hook(SymbolTag::BV_MUL, &member<&WordBuilder::word_mul>);
    register_hook(SymbolTag::BV_SDIV, &member<&WordBuilder::word_sdiv>);
    register_hook(SymbolTag::BV_SREM, &member<&WordBuilder::word_srem>);
    register_hook(SymbolTag::BV_UDIV, &member<&WordBuilder::word_udiv>);
    register_hook(SymbolTag::BV_UREM, &member<&WordBuilder::word_urem>);
    register_hook(SymbolTag::BV_ULT, &member<&WordBuilder::word_ult>);
    register_hook(SymbolTag::BV_ULE, &member<&WordBuilder::word_ule>);
    register_hook(SymbolTag::BV_SLT, &member<&WordBuilder::word_slt>);
    register_hook(SymbolTag::BV_SLE, &member<&WordBuilder::word_sle>);
    register_hook(SymbolTag::BV_COMP, &member<&WordBuilder::word_equal_noproxy>);
    register_hook(SymbolTag::EQ, &member<&WordBuilder::word_equal>);
    register_hook(SymbolTag::NOT, &member<&WordBuilder::bool_not>);
    register_hook(SymbolTag::AND, &member<&WordBuilder::bool_and>);
    register_hook(SymbolTag::OR, &member<&WordBuilder::bool_or>);
    register_hook(SymbolTag::FALSE, &member<&WordBuilder::bool_false>);
    register_hook(SymbolTag::TRUE, &member<&WordBuilder::bool_true>);
    register_hook(SymbolTag::IFF, &member<&WordBuilder::bool_iff>);
    if (!ite_hooks) return;
    if constexpr (G::clause_level) {
      register_hook(SymbolTag::ITE, &member<&WordBuilder::generic_ite>);
    } else {
      register_hook(SymbolTag::ITE, &member<&WordBuilder::word_ite>);
    }
  }

  // Every statement is guarded, so that a quiet run formats no term.
  bool tracing(int32_t level) const { return logger != nullptr && logger->verbosity >= level; }
  Logger& trace(int32_t level) { return (*logger)("BV") << loglevel(level) << prefix; }
  // The handler's line at level 3: its text and the term, times times.
  void note(const char* text, const Term_* t, int times = 1) {
    if (!tracing(3)) return;
    Logger& l = trace(3) << text;
    for (int i = 0; i < times; ++i) l << t;
    l << endlog;
  }
  // The graph's Boolean connectives are built in place and say nothing.
  void note_connective(const char* text, const Term_* t, int times = 1) {
    if (G::clause_level) note(text, t, times);
  }

  Bit bit(const Term_* t, uint64_t i) const { return arg(t, i)[0]; }
  uint64_t width(const Term_* t) const {
    uint64_t w = 0;
    bv_sort_width(tm, t->get_type(), &w);
    return w;
  }

  void call_hook(const Term_* t, SymbolTag::tag tag) {
    if (termination != nullptr) (*termination)();
    if (tracing(3)) trace(3) << "calling a hook for " << t << endlog;
    if (has_hook(tag)) {
      record(t, hooks[tag](*this, t));
      return;
    }
    if (tracing(1)) trace(1) << "no hook for " << t << endlog;
    mpz_class value;
    if (numeral_value(tm, t, &value)) {
      record(t, word_constant(t, value));
      return;
    }
    // The bits of a conversion from floating point are the floating-point
    // solver's; as a free leaf they would let the two solvers disagree.
    if (tag == SymbolTag::FP_TO_BV || tag == SymbolTag::FP_AS_IEEEBV) {
      if (!share_term) {
        throw WordClausifierInterface::error(
            "FP<->BV combination unsupported by the current configuration");
      }
      share_term(t);
      return;
    }
    make_leaf(t);
  }

  [[noreturn]] void fail(const Term_* t) {
    if (tracing(1)) {
      const DataType* sort = t->get_type();
      uint64_t w = 0;
      trace(1) << "Trying to bitblast the unsuported term " << t << " type:" << sort
               << " symbol:" << t->get_symbol()->get_name()
               << " number:" << int{tm->number_values.contains(t->get_symbol())}
               << " function:" << int{tm->is_function_type(sort)}
               << " bv:" << int{bv_sort_width(tm, sort, &w)}
               << " bool:" << int{sort == tm->bool_type} << endlog;
    }
    throw WordClausifierInterface::error(unsupported + t->to_shallow_str());
  }

  // A numeral's bits: as wide as its bit-vector or floating-point sort, one
  // bit for any other sort (the lowest bit of its value).
  W word_constant(const Term_* t, const mpz_class& value) {
    note("word_constant ", t);
    uint64_t n = 1;
    if (!bv_sort_width(tm, t->get_type(), &n)) fp_sort_width(tm, t->get_type(), &n);
    W w(n);
    for (uint64_t i = 0; i < n; ++i) w[i] = mpz_tstbit(value.get_mpz_t(), i) != 0 ? g.T() : g.F();
    if (tracing(3)) trace(3) << "Constant " << t << ": " << g.shown(w) << endlog;
    return w;
  }

  // Fresh bits by t's sort; false for a sort without bits here. Terms of
  // floating-point and rounding-mode sorts have no leaf until the
  // floating-point solver gives them theirs, so they are not supported.
  bool generic_variable(const Term_* t) {
    note("generic variable ", t);
    uint64_t n = 0;
    if (bv_sort_width(tm, t->get_type(), &n)) {
      record(t, word_variable(t));
      return true;
    }
    if (t->get_type() != tm->bool_type) return false;
    if constexpr (std::is_same_v<Bit, BvLit>) {
      record(t, bool_variable(t));
    } else {
      // The graph has no Boolean leaf of its own: one input, untraced.
      record(t, {g.fresh()});
    }
    return true;
  }
  // One fresh bit per bit of t's bit-vector sort, bit 0 first; none for
  // any other sort.
  W word_variable(const Term_* t) {
    note("word_variable ", t);
    W w(width(t));
    for (auto& b : w) b = g.fresh();
    return w;
  }
  W bool_variable(const Term_* t) {
    note("bool variable ", t);
    W w{g.fresh()};
    if (tracing(4)) trace(4) << "Variable " << t << ": " << g.shown(w) << endlog;
    return w;
  }

  W bool_true(const Term_* t) {
    note_connective("bool true ", t);
    return {g.T()};
  }
  W bool_false(const Term_* t) {
    note_connective("bool false ", t);
    return {g.F()};
  }
  W bool_and(const Term_* t) {
    note_connective("bool and  ", t, 2);
    return {g.bit_and(bit(t, 0), bit(t, 1))};
  }
  W bool_or(const Term_* t) {
    note_connective("bool or ", t);
    return {g.bit_or(bit(t, 0), bit(t, 1))};
  }
  W bool_not(const Term_* t) {
    note_connective("bool not ", t);
    return {g.bit_not(bit(t, 0))};
  }
  W bool_iff(const Term_* t) { return {g.bit_not(g.bit_xor(bit(t, 0), bit(t, 1)))}; }

  // An equality atom may take the sink's proxy as its result; bvcomp is a
  // word of one bit, not an atom, and takes none.
  W equality(const Term_* t, bool use_proxy) {
    const Bit p = g.proxy_for(t, use_proxy);
    return {g.tie(circuits::word_equal(g, arg(t, 0), arg(t, 1), p), p)};
  }
  W word_equal(const Term_* t) {
    note("word equal B..", t);
    return equality(t, true);
  }
  W word_equal_noproxy(const Term_* t) {
    note("word equal B..", t);
    return equality(t, false);
  }

  W unsigned_less(const Term_* t, bool or_equal) {
    const Bit p = g.proxy_for(t, true);
    const Bit r = or_equal ? circuits::word_ule(g, arg(t, 0), arg(t, 1), p)
                           : circuits::word_ult(g, arg(t, 0), arg(t, 1), p);
    return {g.tie(r, p)};
  }
  W word_ult(const Term_* t) {
    note("word ult ", t);
    return unsigned_less(t, false);
  }
  W word_ule(const Term_* t) {
    note("word_ule B..", t);
    if (tracing(4)) trace(4) << t << endlog;
    return unsigned_less(t, true);
  }

  // The atom's proxy is the sign correction's own literal; only a word of
  // no bits, whose answer is a constant, needs it tied.
  W signed_less(const Term_* t, bool or_equal) {
    const Bit p = g.proxy_for(t, true);
    return {g.tie(circuits::signed_less(g, arg(t, 0), arg(t, 1), or_equal, p), p)};
  }
  W word_slt(const Term_* t) {
    note("word_slt ", t, 2);
    if (tracing(4)) {
      trace(4) << t << endlog;
      trace(4) << g.shown(arg(t, 0)) << " <s " << g.shown(arg(t, 1)) << endlog;
    }
    return signed_less(t, false);
  }
  W word_sle(const Term_* t) {
    note("word_sle ", t);
    return signed_less(t, true);
  }

  W word_concat(const Term_* t) {
    note("word_concat ", t);
    W r = arg(t, 1);
    const W& hi = arg(t, 0);
    r.insert(r.end(), hi.begin(), hi.end());
    return r;
  }

  W word_sel(const Term_* t) {
    note("word_sel ", t);
    uint64_t hi = 0;
    uint64_t lo = 0;
    tm->is_bv_extract(t->get_symbol(), &hi, &lo);
    const W& a = arg(t, 0);
    return W(a.begin() + static_cast<ptrdiff_t>(lo), a.begin() + static_cast<ptrdiff_t>(hi + 1));
  }

  W word_not(const Term_* t) {
    note("word_not ", t);
    W r = arg(t, 0);
    for (auto& b : r) b = g.bit_not(b);
    return r;
  }
  W word_and(const Term_* t) {
    note("word_and B..", t);
    if constexpr (G::clause_level) return circuits::word_and(g, arg(t, 0), arg(t, 1));
    return bitwise(t, &G::bit_and);
  }
  W bitwise(const Term_* t, Bit (G::*gate)(Bit, Bit)) {
    const W& a = arg(t, 0);
    const W& b = arg(t, 1);
    W r(a.size());
    for (size_t i = 0; i < a.size(); ++i) r[i] = (g.*gate)(a[i], b[i]);
    return r;
  }
  W word_or(const Term_* t) {
    note("word_or ", t);
    return bitwise(t, &G::bit_or);
  }
  W word_xor(const Term_* t) {
    note("word_xor ", t);
    return bitwise(t, &G::bit_xor);
  }

  W word_neg(const Term_* t) {
    note("word_neg B..", t);
    return circuits::word_neg(g, arg(t, 0));
  }
  W word_add(const Term_* t) {
    note("word_add B..", t);
    return circuits::word_add(g, arg(t, 0), arg(t, 1));
  }
  W word_sub(const Term_* t) {
    note("word_sub ", t);
    return circuits::sub(g, arg(t, 0), arg(t, 1));
  }
  // Only operand 0 is tested: a constant second factor takes the generic
  // multiplier.
  W word_mul(const Term_* t) {
    note("word_mul ", t);
    mpz_class k;
    if (numeral_value(tm, t->get_child(0), &k)) return word_mul_by_constant(t, k);
    return word_mul_generic(t);
  }
  W word_mul_by_constant(const Term_* t, const mpz_class& k) {
    note("word mul by c ", t);
    return circuits::mul_by_constant(g, k, arg(t, 1));
  }
  W word_mul_generic(const Term_* t) {
    note("word mul generic ", t);
    return circuits::mul(g, arg(t, 0), arg(t, 1));
  }

  // Division-by-zero mode 1: where the divisor b is zero, the bits of the
  // result v are free, so that the preprocessing's function for that case
  // decides them. The fresh bits are drawn even for a constant divisor.
  void word_div_complete_semantics(const W& b, W& v) {
    if (config == nullptr || config->div_by_zero_mode != 1) return;
    const Bit z = circuits::word_equal(g, b, W(b.size(), g.F()), g.none());
    for (auto& bit : v) bit = g.bit_ite(z, g.fresh(), bit);
  }
  // The clause-level gates share nothing: without this table the quotient
  // and the remainder of the same operands (udiv and urem, sdiv and srem)
  // would each get a divider of their own, twice the clauses. The signed
  // operators divide the magnitudes of their operands, and so does the
  // reader's expansion of bvsmod, an unsigned remainder of two absolute
  // values (term-level if-then-else, leaves here): that unsigned divider
  // has a key of its own, the operands' terms and Magnitude.
  enum class DividerKind : uint8_t { Unsigned, Signed, Magnitude };
  using DividerKey = std::tuple<uint64_t, uint64_t, DividerKind>;
  struct Divider {
    const Term_* owner;
    W owner_word;
    W a, b, q, r;
  };
  std::map<DividerKey, Divider> dividers;
  std::map<const Term_*, std::vector<DividerKey>> divider_keys;
  // Both results are built; the one the operator asks for is kept, and
  // the other is kept for the sibling operator of the same operands.
  W divide(const Term_* t, bool is_signed, bool remainder) {
    const W& a = arg(t, 0);
    const W& b = arg(t, 1);
    if (t->get_child(0) == t->get_child(1)) {
      W v = divide_by_itself(a, remainder);
      word_div_complete_semantics(b, v);
      return v;
    }
    const DividerKind kind = is_signed ? DividerKind::Signed : DividerKind::Unsigned;
    const DividerKey key{t->get_child(0)->get_id(), t->get_child(1)->get_id(), kind};
    std::vector<DividerKey> made;
    W q;
    W r;
    const Divider* built = live_divider(key, a, b);
    if (built != nullptr) {
      q = built->q;
      r = built->r;
    } else if (is_signed) {
      signed_divide(t, a, b, q, r, made);
    } else {
      magnitude_divide(t, a, b, q, r, made);
    }
    if (!is_signed && tracing(4)) {
      trace(4) << "Final unsigned quotient = " << g.shown(q) << endlog;
      trace(4) << "Final unsigned remainder = " << g.shown(r) << endlog;
    }
    Divider fresh{t, W(), a, b, q, r};
    W& v = remainder ? r : q;
    word_div_complete_semantics(b, v);
    if (built == nullptr) {
      fresh.owner_word = v;
      dividers[key] = fresh;
      made.push_back(key);
      for (const DividerKey& k : made) {
        if (k != key) dividers[k].owner_word = v;
      }
      divider_keys[t] = std::move(made);
    }
    return std::move(v);
  }
  // x / x and x % x need no divider, signed or not: the remainder is 0
  // (for x = 0 it is the dividend, 0 again) and the quotient is 1, or all
  // ones for x = 0, whose sign bit is clear in the signed form too.
  W divide_by_itself(const W& x, bool remainder) {
    W v(x.size(), g.F());
    if (remainder || x.empty()) return v;
    Bit nonzero = g.F();
    for (const Bit bit : x) nonzero = g.bit_or(nonzero, bit);
    v[0] = g.T();
    for (size_t k = 1; k < v.size(); ++k) v[k] = g.bit_not(nonzero);
    return v;
  }
  // Sign and magnitude around the unsigned divider, as word_sdiv_simple
  // builds them, with the divider of the magnitudes shared.
  void signed_divide(const Term_* t, const W& a, const W& b, W& q, W& r,
                     std::vector<DividerKey>& made) {
    if constexpr (!G::clause_level) {
      circuits::word_sdiv_simple(g, a, b, q, r);
      return;
    }
    const DividerKey mkey{t->get_child(0)->get_id(), t->get_child(1)->get_id(),
                          DividerKind::Magnitude};
    circuits::word_sdiv_around(g, a, b, q, r, [&](const W& abs_a, const W& abs_b, W& mq, W& mr) {
      unsigned_divide(t, mkey, abs_a, abs_b, mq, mr, made);
    });
  }
  // The unsigned division of t's operands; when both are the absolute
  // values of two terms, it is the divider of their magnitudes.
  void magnitude_divide(const Term_* t, const W& a, const W& b, W& q, W& r,
                        std::vector<DividerKey>& made) {
    const Term_* x = G::clause_level ? absolute_value_of(t->get_child(0)) : nullptr;
    const Term_* y = x != nullptr ? absolute_value_of(t->get_child(1)) : nullptr;
    if (y == nullptr) {
      circuits::word_udiv_simple(g, a, b, q, r);
      return;
    }
    unsigned_divide(t, DividerKey{x->get_id(), y->get_id(), DividerKind::Magnitude}, a, b, q, r,
                    made);
  }
  // The divider of a and b under key, shared: a live one is reused, its
  // operands made equal to a and b bit by bit (they stand for the same
  // magnitudes, built once from the terms' bits and once as the leaves of
  // their if-then-else terms); otherwise one is built and kept.
  void unsigned_divide(const Term_* t, const DividerKey& key, const W& a, const W& b, W& q, W& r,
                       std::vector<DividerKey>& made) {
    const Divider* d = live_divider(key);
    if (d != nullptr && equatable(a, d->a) && equatable(b, d->b)) {
      equate(a, d->a);
      equate(b, d->b);
      q = d->q;
      r = d->r;
      return;
    }
    circuits::word_udiv_simple(g, a, b, q, r);
    dividers[key] = Divider{t, W(), a, b, q, r};
    made.push_back(key);
  }
  // Constant bits are folded into the gates, never tied: two words whose
  // bits differ only in literals are equatable.
  bool equatable(const W& x, const W& y) const {
    if (x.size() != y.size()) return false;
    for (size_t k = 0; k < x.size(); ++k) {
      const bool constant =
          g.is_true(x[k]) || g.is_false(x[k]) || g.is_true(y[k]) || g.is_false(y[k]);
      if (x[k] != y[k] && constant) return false;
    }
    return true;
  }
  void equate(const W& x, const W& y) {
    for (size_t k = 0; k < x.size(); ++k) g.tie(y[k], x[k]);
  }
  // x when t is the reader's absolute value of x: (ite c x (bvneg x)) with
  // c saying that the sign bit of x is 0.
  const Term_* absolute_value_of(const Term_* t) const {
    if (t->get_arity() != 3 || !tm->is_term_ite(t->get_symbol())) return nullptr;
    const Term_* x = t->get_child(1);
    const Term_* e = t->get_child(2);
    uint64_t w = 0;
    if (!bv_sort_width(tm, x->get_type(), &w) || w == 0) return nullptr;
    if (e->get_arity() != 1 || !tm->is_bv_neg(e->get_symbol()) || e->get_child(0) != x) {
      return nullptr;
    }
    const Term_* c = t->get_child(0);
    if (c->get_arity() != 2 || tm->get_tag(c->get_symbol()) != SymbolTag::EQ) return nullptr;
    const Term_* zero = tm->make_bv_number(0, 1);
    for (int side = 0; side < 2; ++side) {
      const Term_* s = c->get_child(side);
      uint64_t hi = 0;
      uint64_t lo = 0;
      if (c->get_child(1 - side) == zero && s->get_arity() == 1 &&
          tm->is_bv_extract(s->get_symbol(), &hi, &lo) && hi == w - 1 && lo == w - 1 &&
          s->get_child(0) == x) {
        return x;
      }
    }
    return nullptr;
  }
  // Drops the dividers e built, so that the table keeps no more entries
  // than the cache keeps dividing terms. e is only compared: a retracted
  // term may be gone from the term manager.
  void forget_divider(const Term_* e) {
    if (divider_keys.empty()) return;
    const auto k = divider_keys.find(e);
    if (k == divider_keys.end()) return;
    for (const DividerKey& key : k->second) {
      const auto it = dividers.find(key);
      if (it != dividers.end() && it->second.owner == e) dividers.erase(it);
    }
    divider_keys.erase(k);
  }
  // The divider built for the same operands, while the term that built it
  // still has the word it got then (a retraction drops that term, and with
  // it the divider's clauses may go) and, given them, the operands keep
  // their words.
  const Divider* live_divider(const DividerKey& key, const W& a, const W& b) const {
    const Divider* d = live_divider(key);
    return d == nullptr || d->a != a || d->b != b ? nullptr : d;
  }
  const Divider* live_divider(const DividerKey& key) const {
    const auto it = dividers.find(key);
    if (it == dividers.end()) return nullptr;
    const Divider& d = it->second;
    const W* owned = lookup(d.owner);
    if (owned == nullptr || *owned != d.owner_word) return nullptr;
    return &d;
  }
  W word_udiv(const Term_* t) {
    note("word_udiv ", t);
    return divide(t, false, false);
  }
  W word_urem(const Term_* t) {
    note("word_urem ", t);
    return divide(t, false, true);
  }
  W word_sdiv(const Term_* t) {
    note("word_sdiv B..", t);
    if (tracing(4)) {
      const W& a = arg(t, 0);
      const W& b = arg(t, 1);
      trace(4) << t->get_child(0) << endlog;
      trace(4) << t->get_child(1) << endlog;
      trace(4) << "width: " << width(t) << " dividend: " << g.shown(a) << "(" << a.size() << ")-"
               << "divisor:" << g.shown(b) << "(" << b.size() << ")\n"
               << endlog;
    }
    return divide(t, true, false);
  }
  W word_srem(const Term_* t) {
    note("word_srem B..", t);
    return divide(t, true, true);
  }

  // A shift by a numeral is wiring, with no gate.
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
  bool numeral_amount(const Term_* t) const {
    return tm->number_values.contains(t->get_child(1)->get_symbol());
  }
  W word_lsl(const Term_* t) {
    note("word_lsl", t);
    if (numeral_amount(t)) return rewire_shift(arg(t, 0), t->get_child(1), true, g.F());
    return circuits::word_sl(g, arg(t, 0), arg(t, 1));
  }
  // The right shifts' common form: the first argument shifted by the
  // second, arithmetic or logical.
  W word_sr(const Term_* t, bool arith) {
    note("word_sr ", t);
    const W& a = arg(t, 0);
    if (numeral_amount(t)) {
      return rewire_shift(a, t->get_child(1), false, arith && !a.empty() ? a.back() : g.F());
    }
    return circuits::word_sr(g, a, arg(t, 1), arith);
  }
  W word_lsr(const Term_* t) {
    note("word_lsr..", t);
    return word_sr(t, false);
  }
  W word_asr(const Term_* t) {
    note("word_asr ", t);
    return word_sr(t, true);
  }

  W rotate(const Term_* t, bool left) {
    uint64_t k = 0;
    if (left) {
      tm->is_bv_rotate_left(t->get_symbol(), &k);
    } else {
      tm->is_bv_rotate_right(t->get_symbol(), &k);
    }
    const W& a = arg(t, 0);
    const size_t n = a.size();
    if (n == 0) return {};
    // Reduced first, so that a huge amount cannot wrap around in i + k.
    k %= n;
    W r(n);
    for (size_t i = 0; i < n; ++i) {
      if (left) {
        r[(i + k) % n] = a[i];
      } else {
        r[i] = a[(i + k) % n];
      }
    }
    return r;
  }
  W word_rol(const Term_* t) {
    note("word_rol..:", t);
    return rotate(t, true);
  }
  W word_ror(const Term_* t) {
    note("word_ror ", t);
    return rotate(t, false);
  }

  W extend(const Term_* t, bool is_signed) {
    W r = arg(t, 0);
    const Bit fill = is_signed && !r.empty() ? r.back() : g.F();
    r.resize(width(t), fill);
    return r;
  }
  W word_zext(const Term_* t) {
    note("word_zext ", t);
    return extend(t, false);
  }
  W word_sext(const Term_* t) {
    note("word_sext ", t);
    return extend(t, true);
  }

  // Term-level if-then-else, bit by bit under bit 0 of the condition; the
  // "then" word has the width of the term's sort.
  W word_ite(const Term_* t) {
    if constexpr (G::clause_level) {
      note("wordt ite ", t, 2);
    } else {
      note("word ite ", t);
    }
    return circuits::select(g, bit(t, 0), arg(t, 1), arg(t, 2));
  }
  // The clause level's if-then-else hook. The tag belongs to the term
  // if-then-else alone; any other term reaching it is unsupported rather
  // than left without a word for the driver to read.
  W generic_ite(const Term_* t) {
    note("generic ite ", t);
    if (!tm->is_term_ite(t->get_symbol())) fail(t);
    return word_ite(t);
  }

  std::vector<Hook> hooks;
};

}  // namespace brox::bv

#endif
