/*
 * Translates bit-vector formulas into integer arithmetic, representing a word of width w by an
 * integer from 0 to 2^w - 1. A post-order walk builds each term's encoding from those of its
 * operands in cache, while range and definition constraints collect in side lists. The call
 * operator joins these lists to its two results and empties them, but cache survives until
 * clear_nonconst_cache prunes it. Slices and single bits get variables on demand through
 * lia_variable. The free function get_lia_encoding runs the same walk on a temporary encoder and
 * hands the constraints back separately.
 */
#include "smtsolver/bv/lazy/BvLiaEncoder.h"

#include <string>

#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::bv::lazy {

namespace {

QNumber to_q(const mpz_class& v) {
  return QNumber(v, mpz_class(1));
}

std::string base_name(const char* stem) {
  return std::string(".") + stem;
}

}  // namespace

// Arbitrary precision is needed because widths may exceed 63 bits.
mpz_class power_of_two(uint64_t k) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 2, k);
  return p;
}

BvLiaEncoder::BvLiaEncoder(TermManager* bv_manager, TermManager* lia_manager)
    : bv_manager(bv_manager), lia_manager(lia_manager) {}

// ---- small builders on the integer side ----

const Term_* BvLiaEncoder::num(const mpz_class& v) {
  return lia_manager->make_number(to_q(v));
}
const Term_* BvLiaEncoder::pow2(uint64_t k) {
  return num(power_of_two(k));
}
const Term_* BvLiaEncoder::plus(const Term_* a, const Term_* b) {
  return lia_manager->make_plus(a, b);
}
const Term_* BvLiaEncoder::times(const mpz_class& c, const Term_* y) {
  return lia_manager->make_times(num(c), y);
}
const Term_* BvLiaEncoder::leq(const Term_* a, const Term_* b) {
  return lia_manager->make_leq(a, b);
}
const Term_* BvLiaEncoder::eq(const Term_* a, const Term_* b) {
  return lia_manager->make_equal(a, b);
}
const Term_* BvLiaEncoder::lor(const Term_* a, const Term_* b) {
  return lia_manager->make_or(a, b);
}
const Term_* BvLiaEncoder::land(const Term_* a, const Term_* b) {
  return lia_manager->make_and(a, b);
}
const Term_* BvLiaEncoder::lnot(const Term_* a) {
  return lia_manager->make_not(a);
}
const Term_* BvLiaEncoder::floor_of(const mpz_class& divisor, const Term_* a) {
  // Division is written as multiplication by a rational inverse followed by floor: with divisor 4
  // and a = 11, floor(11/4) is 2. The divisor must not be zero.
  const QNumber inverse(mpz_class(1), divisor);
  return lia_manager->make_floor(lia_manager->make_times(lia_manager->make_number(inverse), a));
}
// The two's complement negation of a nonzero value y of width w.
const Term_* BvLiaEncoder::do_get_bv_neg(const Term_* y, uint64_t w) {
  // At width 4, y = 3 gives -3 + 16 = 13. Zero would give 16, outside the range, so callers must
  // handle it apart.
  return plus(times(-1, y), pow2(w));
}

const Term_* BvLiaEncoder::store(const Term_* t, const Term_* e) {
  cache[t] = e;
  return e;
}

// Passing null for value turns this into a pure test.
bool BvLiaEncoder::bv_numeral(const Term_* t, mpz_class* value) const {
  uint64_t w = 0;
  if (!bv_manager->number_values.contains(t->get_symbol())) return false;
  if (!bv_sort_width(bv_manager, t->get_type(), &w)) return false;
  if (value != nullptr) numeral_value(bv_manager, t, value);
  return true;
}

bool BvLiaEncoder::lia_numeral(const Term_* t, mpz_class* value) const {
  const auto it = lia_manager->number_values.find(t->get_symbol());
  if (it == lia_manager->number_values.end() || !it->second.is_integer()) return false;
  uint64_t w = 0;
  // Both managers may be the same object, as in get_lia_encoding, so a numeral of bit-vector sort
  // has to be excluded here.
  if (bv_sort_width(lia_manager, t->get_type(), &w)) return false;
  if (value != nullptr) *value = it->second.to_mpq().get_num();
  return true;
}

uint64_t BvLiaEncoder::get_width(const Term_* t) const {
  uint64_t w = 0;
  return bv_sort_width(bv_manager, t->get_type(), &w) ? w : 0;
}

const Term_* BvLiaEncoder::get(const Term_* t) const {
  // A miss means an operand was read before the walk encoded it, which is reported rather than
  // encoded late.
  const auto it = cache.find(t);
  if (it == cache.end()) throw Exception("integer encoding of a term that was not encoded", true);
  return it->second;
}

// ---- the walk ----

std::pair<const Term_*, const Term_*> BvLiaEncoder::operator()(const Term_* formula) {
  if (formula->get_symbol() == bv_manager->true_symbol) {
    return {lia_manager->true_term, lia_manager->true_term};
  }
  walk(formula);
  const Term_* first = get(formula);
  for (const Term_* c : constraints) first = land(first, c);
  const Term_* second = lia_manager->true_term;
  for (const Term_* d : bit_constraints) second = land(second, d);
  // The lists are emptied while cache stays, so a later formula that reuses an encoding does not
  // receive its constraints again; they came with the earlier result.
  constraints.clear();
  bit_constraints.clear();
  return {first, second};
}

void BvLiaEncoder::walk(const Term_* formula) {
  opened.clear();
  TermVisitor<BvLiaEncoder> visitor(*this, true);
  visitor.visit(formula, true);
}

// Pre-order decides what to do with a term, and post-order encodes the operators that were opened.
// Leaves are encoded at once in pre-order and skipped.
VisitResult BvLiaEncoder::visit(const Term_* t, bool pre) {
  const SymbolTag::tag op = bv_manager->get_tag(t->get_symbol());
  if (pre) {
    if (cache.contains(t)) return SKIP;
    switch (op) {
      case SymbolTag::AND:
      case SymbolTag::OR:
      case SymbolTag::NOT:
      case SymbolTag::IFF:
      case SymbolTag::EQ:
      case SymbolTag::BV_CONCAT:
      case SymbolTag::BV_EXTRACT:
      case SymbolTag::BV_NOT:
      case SymbolTag::BV_AND:
      case SymbolTag::BV_OR:
      case SymbolTag::BV_XOR:
      case SymbolTag::BV_ULT:
      case SymbolTag::BV_SLT:
      case SymbolTag::BV_ULE:
      case SymbolTag::BV_SLE:
      case SymbolTag::BV_NEG:
      case SymbolTag::BV_ADD:
      case SymbolTag::BV_SUB:
      case SymbolTag::BV_MUL:
      case SymbolTag::BV_UDIV:
      case SymbolTag::BV_SDIV:
      case SymbolTag::BV_UREM:
      case SymbolTag::BV_SREM:
      case SymbolTag::BV_LSHL:
      case SymbolTag::BV_LSHR:
      case SymbolTag::BV_ASHR:
      case SymbolTag::BV_ZEXT:
      case SymbolTag::BV_SEXT:
        // Membership in opened tells the post-order call that this term still needs encoding.
        opened.insert(t);
        return PROCEED;
      default:
        break;
    }
    if (bv_numeral(t, nullptr)) {
      encode_bv_number(t);
    } else {
      // Any term that is neither a listed operator nor a numeral is treated as an opaque constant,
      // and its children are not visited.
      encode_constant(t);
    }
    return SKIP;
  }
  // Called after a skip too: what pre-order encoded is complete.
  if (!opened.erase(t)) return PROCEED;
  // Encoding an operand may have given this term a variable already, as a
  // slice of a compound word; it keeps it, equal to the term's own encoding.
  const auto known = cache.find(t);
  const Term_* before = known == cache.end() ? nullptr : known->second;
  switch (op) {
    case SymbolTag::AND:
      store(t, land(get(t->get_child(0)), get(t->get_child(1))));
      break;
    case SymbolTag::OR:
      store(t, lor(get(t->get_child(0)), get(t->get_child(1))));
      break;
    case SymbolTag::IFF:
      store(t, lia_manager->make_iff(get(t->get_child(0)), get(t->get_child(1))));
      break;
    case SymbolTag::NOT:
      store(t, lnot(get(t->get_child(0))));
      break;
    case SymbolTag::EQ:
      encode_equal(t);
      break;
    case SymbolTag::BV_CONCAT:
      encode_bv_concat(t);
      break;
    case SymbolTag::BV_EXTRACT:
      encode_bv_extract(t);
      break;
    case SymbolTag::BV_NOT:
      encode_bv_not(t);
      break;
    case SymbolTag::BV_AND:
      encode_bv_and(t);
      break;
    case SymbolTag::BV_OR:
      encode_bv_or(t);
      break;
    case SymbolTag::BV_XOR:
      encode_bv_xor(t);
      break;
    case SymbolTag::BV_ULT:
      // The first flag asks for a strict comparison and the second for an unsigned one, which
      // covers the four operators with one method.
      encode_bv_leq(t, true, true);
      break;
    case SymbolTag::BV_SLT:
      encode_bv_leq(t, true, false);
      break;
    case SymbolTag::BV_ULE:
      encode_bv_leq(t, false, true);
      break;
    case SymbolTag::BV_SLE:
      encode_bv_leq(t, false, false);
      break;
    case SymbolTag::BV_NEG:
      encode_bv_neg(t);
      break;
    case SymbolTag::BV_ADD:
    case SymbolTag::BV_SUB:
      encode_bv_plus(t);
      break;
    case SymbolTag::BV_MUL:
      encode_bv_times(t);
      break;
    case SymbolTag::BV_UDIV:
    case SymbolTag::BV_SDIV:
      encode_bv_div(t);
      break;
    case SymbolTag::BV_UREM:
    case SymbolTag::BV_SREM:
      encode_bv_rem(t);
      break;
    case SymbolTag::BV_LSHL:
    case SymbolTag::BV_LSHR:
    case SymbolTag::BV_ASHR:
      encode_bv_shift(t);
      break;
    case SymbolTag::BV_ZEXT:
      encode_bv_zext(t);
      break;
    case SymbolTag::BV_SEXT:
      encode_bv_sext(t);
      break;
    default:
      break;
  }
  // If extract(3, 0, x) already received variable v while x was being sliced, its own encoding e
  // is tied to it by v = e. The cache keeps v, since constraints issued earlier mention it.
  if (before != nullptr && cache[t] != before) {
    push_constr(eq(before, cache[t]));
    cache[t] = before;
  }
  return PROCEED;
}

// Encodings of constants and numerals survive, so a constant keeps its integer variable across
// formulas; compound terms are encoded afresh.
void BvLiaEncoder::clear_nonconst_cache() {
  const TermMap copy = cache;
  cache.clear();
  for (const auto& [key, encoding] : copy) {
    if (bv_manager->is_constant(key->get_symbol()) || bv_numeral(key, nullptr)) {
      cache[key] = encoding;
    }
  }
  // The variables of extracted bits have left the cache, so the sums that define them must be
  // issued again on demand.
  bitblasted.clear();
}

// ---- fresh variables and recorded constraints ----

const Term_* BvLiaEncoder::lia_variable(const Term_* t, uint64_t hi, uint64_t lo) {
  const uint64_t w = get_width(t);
  const Term_* slice = t;
  uint64_t slice_width = w;
  // The full range uses t itself rather than an extract, so it shares the cache entry of the whole
  // word.
  if (lo != 0 || hi + 1 < w) {
    slice = bv_manager->make_bv_extract(hi, lo, t);
    slice_width = hi - lo + 1;
  }
  const auto it = cache.find(slice);
  // The cached encoding may be any integer term, not necessarily a variable.
  if (it != cache.end()) return it->second;
  mpz_class value;
  if (bv_numeral(slice, &value)) return num(value);
  const Term_* v = get_fresh_var(false);
  cache[slice] = v;
  push_constr(land(leq(num(0), v), leq(v, num(power_of_two(slice_width) - 1))));
  // Recorded so that an integer variable can be traced back to the bits it stands for.
  lia_to_bv[v] = slice;
  return v;
}

const Term_* BvLiaEncoder::get_fresh_var(bool sigma) {
  const Symbol* s =
      lia_manager->make_unique_symbol(base_name(sigma ? "sigma" : "bv"), lia_manager->int_type);
  return lia_manager->make_constant(s);
}

const Term_* BvLiaEncoder::get_fresh_bool_var() {
  const Symbol* s = lia_manager->make_unique_symbol(base_name("B"), lia_manager->bool_type);
  return lia_manager->make_constant(s);
}

// Both bounds are inclusive, so n + 1 values are possible.
const Term_* BvLiaEncoder::get_fresh_range_var(const mpz_class& n) {
  const Term_* s = get_fresh_var(true);
  push_constr(leq(num(0), s));
  push_constr(leq(s, num(n)));
  return s;
}

void BvLiaEncoder::push_constr(const Term_* c) {
  // The target is whichever list current_constraints points to, so the caller's choice decides
  // which result receives the constraint.
  current_constraints->push_back(c);
}

void BvLiaEncoder::push_sigma_constr(const Term_* s, const mpz_class& lo, const mpz_class& hi) {
  push_constr(land(leq(num(lo), s), leq(s, num(hi))));
}

// Ties a word to its bits by v = sum of 2^i times bit i; the 3-bit value 5 is 1*1 + 2*0 + 4*1. The
// term must have a bit-vector sort, because width 0 would make w - 1 wrap around.
void BvLiaEncoder::bitblast(const Term_* t) {
  if (bitblasted.contains(t)) return;
  bitblasted.insert(t);
  const uint64_t w = get_width(t);
  const Term_* v = lia_variable(t, w - 1, 0);
  const Term_* sum = num(0);
  for (uint64_t i = 0; i < w; ++i) sum = plus(sum, times(power_of_two(i), lia_variable(t, i, i)));
  push_constr(eq(v, sum));
}

const Term_* BvLiaEncoder::get_bit(const Term_* t, uint64_t i) {
  // The sum must exist first, otherwise the bit's variable would not be connected to the word's
  // value.
  bitblast(t);
  return eq(num(1), lia_variable(t, i, i));
}

const Term_* BvLiaEncoder::get_sign_bit(const Term_* t) {
  const uint64_t w = get_width(t);
  // The top bit is set exactly when the value is at least 2^(w-1), 8 at width 4, so one comparison
  // suffices without splitting the word into bits.
  return leq(pow2(w - 1), lia_variable(t, w - 1, 0));
}

// Four clauses define b as "if c then then_f else else_f": the first two bind b to then_f when c
// holds, the last two bind it to else_f when it does not.
void BvLiaEncoder::add_ite_constr(const Term_* b, const Term_* c, const Term_* then_f,
                                  const Term_* else_f) {
  push_constr(lor(lor(lnot(c), lnot(then_f)), b));
  push_constr(lor(lor(lnot(c), then_f), lnot(b)));
  push_constr(lor(lor(c, lnot(else_f)), b));
  push_constr(lor(lor(c, else_f), lnot(b)));
}

// Splits a numeral into maximal runs of equal bits from the least significant end: 1100 at width 4
// gives two zeros at position 0, then two ones at position 2. For other terms it returns false and
// leaves chunks alone.
bool BvLiaEncoder::get_bv_number_chunks(const Term_* t, std::vector<BvChunk>& chunks) const {
  mpz_class n;
  if (!bv_numeral(t, &n)) return false;
  chunks.clear();
  const uint64_t w = get_width(t);
  BvChunk run{0, 1, mpz_tstbit(n.get_mpz_t(), 0) != 0};
  for (uint64_t i = 1; i < w; ++i) {
    const bool bit = mpz_tstbit(n.get_mpz_t(), i) != 0;
    if (bit == run.value) {
      ++run.length;
      continue;
    }
    chunks.push_back(run);
    run = BvChunk{i, 1, bit};
  }
  // The loop stores a run only when the next one starts, so the last is added here.
  chunks.push_back(run);
  return true;
}

// The requested width must not be below that of t, since the unsigned difference would wrap.
const Term_* BvLiaEncoder::extend(const Term_* t, uint64_t width, bool zero) {
  const uint64_t w = get_width(t);
  if (w == width) return t;
  return zero ? bv_manager->make_bv_zero_extend(width - w, t)
              : bv_manager->make_bv_sign_extend(width - w, t);
}

// ---- get_lia_encoding ----

const Term_* get_lia_encoding(TermManager* manager, const Term_* formula,
                              BvLiaEncoder::TermMap& known,
                              std::vector<const Term_*>& constraints) {
  BvLiaEncoder encoder(manager, manager);
  for (const auto& [key, encoding] : known) {
    // Only constants are carried over, which keeps their variables the same between calls. Their
    // range constraints are not issued again.
    if (manager->is_constant(key->get_symbol())) encoder.cache[key] = encoding;
  }
  TermVisitor<BvLiaEncoder> visitor(encoder, true);
  visitor.visit(formula, true);
  const Term_* result = encoder.get(formula);
  // Replaces whatever the caller's vector held, then appends the bit constraints.
  constraints = encoder.constraints;
  constraints.insert(constraints.end(), encoder.bit_constraints.begin(),
                     encoder.bit_constraints.end());
  known = encoder.cache;
  return result;
}

}  // namespace brox::bv::lazy
