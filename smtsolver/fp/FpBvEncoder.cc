/*
 * Translates floating-point terms of one term manager into bit-vector terms of another, laid out
 * as sign bit, exponent field and fraction. A request walks the term with an explicit stack,
 * encodes children before parents and caches the results; facts that an encoding relies on come
 * back as side constraints, which the caller has to assert along with it. Arithmetic unpacks its
 * operands into sign, unbiased exponent and significand, and results that need rounding share one
 * pipeline: normalize, shift into the subnormal range, round, test for overflow, pack. NaN is kept
 * to a single bit pattern, so equality of values is equality of encodings. A trail of cached terms
 * lets a caller drop the newest encodings when it backtracks.
 */
#include "smtsolver/fp/FpBvEncoder.h"

#include <algorithm>

#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::fp {

// Both managers are used through plain pointers and are not deleted here, so they must outlive the
// encoder. The configuration may be null: the one place that reads it, the choice of zero in
// minimum and maximum, then falls back to mode 0.
FpBvEncoder::FpBvEncoder(TermManager* source, TermManager* target,
                         Configuration::Theory::Fp* config)
    : source_manager(source), target_manager(target), active_logger(new Logger), fp_config(config) {
  // Tags in this table are encoded from the encodings of their children. A term whose tag is not
  // listed becomes a leaf in encode_node, so a new operator needs an entry here or it is silently
  // replaced by an unconstrained variable.
  const std::pair<SymbolTag::tag, Encoder> ops[] = {
      {SymbolTag::EQ, &FpBvEncoder::encode_equality},
      {SymbolTag::FP_EQ, &FpBvEncoder::encode_fp_equal},
      {SymbolTag::FP_LT, &FpBvEncoder::encode_lt},
      {SymbolTag::FP_LE, &FpBvEncoder::encode_le},
      {SymbolTag::FP_NEG, &FpBvEncoder::encode_neg},
      {SymbolTag::FP_ABS, &FpBvEncoder::encode_abs},
      {SymbolTag::FP_MIN, &FpBvEncoder::encode_min},
      {SymbolTag::FP_MAX, &FpBvEncoder::encode_max},
      {SymbolTag::FP_FROM_IEEEBV, &FpBvEncoder::encode_from_ieeebv},
      {SymbolTag::FP_ISNAN, &FpBvEncoder::encode_isnan},
      {SymbolTag::FP_ISINF, &FpBvEncoder::encode_isinf},
      {SymbolTag::FP_ISZERO, &FpBvEncoder::encode_iszero},
      {SymbolTag::FP_ISSUBNORMAL, &FpBvEncoder::encode_issubnormal},
      {SymbolTag::FP_ISNORMAL, &FpBvEncoder::encode_isnormal},
      {SymbolTag::FP_ISNEG, &FpBvEncoder::encode_isneg},
      {SymbolTag::FP_ISPOS, &FpBvEncoder::encode_ispos},
      {SymbolTag::FP_ADD, &FpBvEncoder::encode_add},
      {SymbolTag::FP_SUB, &FpBvEncoder::encode_sub},
      {SymbolTag::FP_MUL, &FpBvEncoder::encode_mul},
      {SymbolTag::FP_DIV, &FpBvEncoder::encode_div},
      {SymbolTag::FP_SQRT, &FpBvEncoder::encode_sqrt},
      {SymbolTag::FP_CAST, &FpBvEncoder::encode_cast},
      {SymbolTag::FP_ROUND_TO_INT, &FpBvEncoder::encode_round_to_int},
      {SymbolTag::FP_FROM_SBV, &FpBvEncoder::encode_from_sbv},
      {SymbolTag::FP_FROM_UBV, &FpBvEncoder::encode_from_ubv},
      {SymbolTag::FP_TO_BV, &FpBvEncoder::encode_to_bv},
      {SymbolTag::FP_AS_IEEEBV, &FpBvEncoder::encode_as_ieeebv},
  };
  for (const auto& [tag, member] : ops) op_table[tag] = member;
  // The four modes take up all four values of two bits. A symbolic rounding mode can therefore be
  // a plain 2-bit variable with no side constraint, and the mode selections further down can treat
  // the last mode as the else case.
  rne_bv = target->make_bv_number(0, 2);
  rtz_bv = target->make_bv_number(1, 2);
  rtp_bv = target->make_bv_number(2, 2);
  rtn_bv = target->make_bv_number(3, 2);
  // The modes are cached up front without an entry on the trail. Even if one is later erased
  // because it was itself requested as a term, encode_rounding yields the same target numeral
  // again.
  encoding_cache[source->make_fprounding_even()] = rne_bv;
  encoding_cache[source->make_fprounding_zero()] = rtz_bv;
  encoding_cache[source->make_fprounding_plus_inf()] = rtp_bv;
  encoding_cache[source->make_fprounding_minus_inf()] = rtn_bv;
}

FpBvEncoder::~FpBvEncoder() {
  if (logger_owned) delete active_logger;
}

// Ownership ends here: a logger passed in stays the caller's and must live as long as the encoder
// uses it, while one still owned is deleted first.
void FpBvEncoder::set_logger(Logger* l) {
  if (logger_owned) delete active_logger;
  active_logger = l;
  logger_owned = false;
}

// ---- traversal ----

const Term_* FpBvEncoder::get_bv_encoding(const Term_* t, TermList* constraints) {
  // Side constraints and if-then-else names belong to one request. A name kept from an earlier
  // request would be reused without its defining constraints, which were handed out back then and
  // may since have been retracted by the caller.
  side_constraints.clear();
  ite_abstractions.clear();
  visit_stack.clear();
  visit_stack.push_back(t);
  // The requested term goes on the trail before its subterms, so that retract_upto, which pops
  // until it meets that term, also drops what was encoded for it. For t = f(a, b) with nothing
  // cached the trail grows by t, b, a.
  encode_trail.push_back(t);
  while (!visit_stack.empty()) {
    const Term_* u = visit_stack.back();
    // A shared child can be on the stack more than once, as in x + x. The second copy is found in
    // the cache here and dropped; encoding it again would make a second, unrelated variable for
    // the same leaf. A request for a cached term ends here too, with no constraints.
    if (encoding_cache.contains(u)) {
      visit_stack.pop_back();
      continue;
    }
    const SymbolTag::tag tag = source_manager->get_tag(u->get_symbol());
    // Uninterpreted applications, if-then-else terms and array reads are leaves: their children
    // are not visited and the whole term is represented by a fresh variable. Their meaning has to
    // be supplied from outside the encoder.
    if (u->get_arity() > 0 && tag != SymbolTag::UNKNOWN && tag != SymbolTag::ITE &&
        tag != SymbolTag::ARRAY_READ) {
      bool pushed = false;
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        if (encoding_cache.contains(u->get_child(i))) continue;
        visit_stack.push_back(u->get_child(i));
        pushed = true;
      }
      // The parent stays on the stack beneath its children and is looked at again once they are
      // cached. This is what lets enc() be called on children without a check.
      if (pushed) continue;
    }
    visit_stack.pop_back();
    encoding_cache[u] = encode_node(u);
    // The requested term is already on the trail from the start of the call; a second entry would
    // outlive the pop that retract_upto stops at.
    if (u != t) encode_trail.push_back(u);
  }
  // The swap replaces whatever the caller's list held. The old contents end up in the member and
  // are cleared at the next request.
  constraints->swap(side_constraints);
  return enc(t);
}

// Chooses by tag first, then by sort. The rounding sort has to be tested before the format test,
// because a sort without a floating-point format is taken to be a bit-vector from there on.
const Term_* FpBvEncoder::encode_node(const Term_* u) {
  const SymbolTag::tag tag = source_manager->get_tag(u->get_symbol());
  if (auto op = op_table.find(tag); op != op_table.end()) return (this->*(op->second))(u);
  const DataType* sort = u->get_type();
  if (sort == source_manager->get_fprounding_type()) return encode_rounding(u);
  if (source_manager->get_fp_format(sort) == nullptr) return encode_bv_constant(u);
  if (source_manager->number_values.contains(u->get_symbol())) return encode_number(u);
  return encode_constant(u);
}

// Hands over the bit-vector leaves gathered since the last successful call, possibly over several
// requests, and empties the list so that a leaf is reported once. When there are none, the output
// list is left as it was.
bool FpBvEncoder::get_new_bv_terms(TermList& out) {
  if (new_bv_sources.empty()) return false;
  out = std::move(new_bv_sources);
  new_bv_sources.clear();
  return true;
}

// A pure lookup: it returns null for a term that was not encoded or whose encoding was retracted,
// and never starts an encoding.
const Term_* FpBvEncoder::get_cached(const Term_* t) const {
  auto it = encoding_cache.find(t);
  return it == encoding_cache.end() ? nullptr : it->second;
}

// Pops and forgets encodings, newest first, up to and including t. If t is not on the trail the
// loop empties it entirely, so callers should pass a term they requested and have not yet
// retracted.
void FpBvEncoder::retract_upto(const Term_* t) {
  while (!encode_trail.empty()) {
    const Term_* u = encode_trail.back();
    encode_trail.pop_back();
    encoding_cache.erase(u);
    if (u == t) return;
  }
}

// The counterpart for backtrack points: the caller remembers the trail length and returns to it
// here. A length at or beyond the current one changes nothing. Variables are not reused after
// this, since the name counters keep running.
void FpBvEncoder::retract_to(size_t trail_length) {
  while (encode_trail.size() > trail_length) {
    encoding_cache.erase(encode_trail.back());
    encode_trail.pop_back();
  }
}

// The term must be in the cache: the iterator is dereferenced without a test. Inside an encode
// method this holds for the children of the term being encoded, because the traversal finishes
// them first.
const Term_* FpBvEncoder::enc(const Term_* source) const {
  return encoding_cache.find(source)->second;
}

// Valid for terms of floating-point sort only, as the format pointer is dereferenced unchecked.
// For predicates and conversions the format must be taken from the right child and not from the
// term itself.
const FpBvEncoder::Format& FpBvEncoder::format_of(const Term_* source_fp_term) const {
  return *source_manager->get_fp_format(source_fp_term->get_type());
}

// ---- leaves ----

const Term_* FpBvEncoder::fresh(const char* prefix, uint32_t& counter, const DataType* sort) {
  // The buffer is a member and still holds the previous name, so it is emptied first. With prefix
  // fp.f and counter 7 the requested name is .fp.f7, and the counter then moves to 8.
  name_buffer.str("");
  name_buffer << "." << prefix << counter++;
  return target_manager->make_constant(target_manager->make_unique_symbol(name_buffer.str(), sort));
}

const Term_* FpBvEncoder::encode_rounding(const Term_* t) {
  const Symbol* s = t->get_symbol();
  if (source_manager->is_fprounding_even(s)) return rne_bv;
  if (source_manager->is_fprounding_zero(s)) return rtz_bv;
  if (source_manager->is_fprounding_plus_inf(s)) return rtp_bv;
  if (source_manager->is_fprounding_minus_inf(s)) return rtn_bv;
  return fresh("fp.r", rounding_counter, target_manager->get_bv_type(2));
}

const Term_* FpBvEncoder::encode_bv_constant(const Term_* t) {
  const uint64_t w = source_manager->get_width_from_type(t->get_type()->get_component(1));
  if (auto v = source_manager->number_values.find(t->get_symbol());
      v != source_manager->number_values.end()) {
    return target_manager->make_bv_number(v->second, w);
  }
  // A bit-vector term that is not a numeral is replaced by a new variable and noted here. Until
  // the owner has collected it through get_new_bv_terms and tied the two together, the variable is
  // unrelated to the source term.
  new_bv_sources.push_back(t);
  return fresh("fp.bv", fresh_counter, target_manager->get_bv_type(w));
}

// SMT-LIB has one NaN: a numeral with any NaN pattern encodes to the
// canonical one, so that equality of encodings stays the identity.
const Term_* FpBvEncoder::encode_number(const Term_* t) {
  const Format& f = format_of(t);
  const QNumber& bits = source_manager->number_values.find(t->get_symbol())->second;
  // Different NaN patterns must not survive as different numerals. With 3 exponent and 2 fraction
  // bits, the exponent field 111 with fraction 01, 10 or 11 is NaN, and these all collapse to the
  // same literal.
  if (IEEEFloat::from_bits(bits, f).is_nan()) return nan_literal(f);
  return target_manager->make_bv_number(bits, 1 + f.exp_width + f.mant_width);
}

// This literal has to equal the pattern that the operators produce for NaN: enc_pack_and_bias
// writes sign 1, an all-ones exponent and fraction 1, and negation and absolute value keep sign 1.
// Changing one side alone would make two NaN results compare as different.
const Term_* FpBvEncoder::nan_literal(const Format& f) {
  IEEEFloat nan(f, IEEEFloat::ROUND_NEAREST_EVEN);
  nan.self_nan();
  return target_manager->make_bv_number(nan.get_bits(), 1 + f.exp_width + f.mant_width);
}

const Term_* FpBvEncoder::encode_constant(const Term_* t) {
  const Format& f = format_of(t);
  TermManager* tm = target_manager;
  const Term_* v = fresh("fp.f", fresh_counter, tm->get_bv_type(1 + f.exp_width + f.mant_width));
  // A free variable could otherwise take a non-canonical NaN pattern. The clause says: either v is
  // not NaN, or v is the one NaN literal. Other patterns stay unrestricted.
  side_constraints.push_back(
      tm->make_or(tm->make_not(bit_true(enc_is_nan(v, f))), tm->make_equal(v, nan_literal(f))));
  return v;
}

// ---- helpers ----

const Term_* FpBvEncoder::bit_true(const Term_* bit) {
  // Encodings mix one-bit vectors, which combine with bit-vector operators, and Boolean terms,
  // which serve as conditions and atoms. This is the step from the first kind to the second.
  return target_manager->make_equal(bit, target_manager->make_bv_number(1, 1));
}

// The sign bit is left out of the comparison, so both +0 and -0 qualify. The result is Boolean;
// zero_bit is the same test as a one-bit vector.
const Term_* FpBvEncoder::is_zero(const Term_* x, const Format& f) {
  const uint64_t n = f.exp_width + f.mant_width;
  return target_manager->make_equal(target_manager->make_bv_extract(n - 1, 0, x),
                                    target_manager->make_bv_number(0, n));
}

// sel ? a : b bit by bit, with sel one bit; builds no fresh variable.
const Term_* FpBvEncoder::mux(const Term_* sel, const Term_* a, const Term_* b) {
  TermManager* tm = target_manager;
  const uint64_t w = tm->get_width_from_type(a->get_type()->get_component(1));
  // The selector is copied across the full width, so that with sel = 1 the second factor is all
  // ones and a remains, and with sel = 0 the first factor is all ones and b remains. At width 1 no
  // extension is needed.
  const Term_* s = w == 1 ? sel : tm->make_bv_sign_extend(w - 1, sel);
  return tm->make_bv_and(tm->make_bv_or(tm->make_bv_not(s), a), tm->make_bv_or(s, b));
}

// The exponent field is all ones (1 bit) and the fraction is zero (1 bit).
std::pair<const Term_*, const Term_*> FpBvEncoder::special_parts(const Term_* x, const Format& f) {
  TermManager* tm = target_manager;
  const uint64_t e = f.exp_width, m = f.mant_width;
  const Term_* exp_ones = tm->make_bv_comp(tm->make_bv_extract(e + m - 1, m, x),
                                           tm->make_bv_not(tm->make_bv_number(0, e)));
  const Term_* frac_zero =
      tm->make_bv_comp(tm->make_bv_extract(m - 1, 0, x), tm->make_bv_number(0, m));
  return {exp_ones, frac_zero};
}

const Term_* FpBvEncoder::enc_is_nan(const Term_* x, const Format& f) {
  auto [exp_ones, frac_zero] = special_parts(x, f);
  return target_manager->make_bv_and(exp_ones, target_manager->make_bv_not(frac_zero));
}

const Term_* FpBvEncoder::enc_is_inf(const Term_* x, const Format& f) {
  auto [exp_ones, frac_zero] = special_parts(x, f);
  return target_manager->make_bv_and(exp_ones, frac_zero);
}

// The unbiased form subtracts 2^(e-1)-1 modulo 2^e and is read as signed. With e = 3 the bias is
// 3: field 3 gives 0 and field 6 gives 3. Field 7, used by infinities and NaN, wraps from 4 to -4,
// so callers must override the result for those operands or widen the field themselves.
const Term_* FpBvEncoder::enc_get_exponent(const Term_* x, const Format& f, bool unbiased) {
  TermManager* tm = target_manager;
  const uint64_t e = f.exp_width, m = f.mant_width;
  const Term_* field = tm->make_bv_extract(e + m - 1, m, x);
  if (!unbiased) return field;
  QNumber bias;
  BVNumber::pow2(e - 1, bias);
  bias -= 1;
  // Subnormals use the exponent of field 1, not of field 0. With e = 3, field 0 gives -3 + 1 = -2,
  // the same as field 1, which matches a significand whose hidden bit is 0.
  const Term_* adjust =
      tm->make_bv_zero_extend(e - 1, tm->make_bv_comp(field, tm->make_bv_number(0, e)));
  return tm->make_bv_add(tm->make_bv_sub(field, tm->make_bv_number(bias, e)), adjust);
}

// ---- if-then-else abstraction ----

const Term_* FpBvEncoder::enc_make_term_ite(const Term_* c, const Term_* a, const Term_* b) {
  // The two-way case of the general selection below, with a constant true condition as its else
  // branch.
  return enc_make_term_cond({c, target_manager->true_term}, {a, b});
}

// Returns a value selected by the first condition that holds, as a fresh variable defined by side
// constraints. The lists must have equal, nonzero length and the last condition must be true;
// otherwise the variable would be unconstrained when no condition holds.
const Term_* FpBvEncoder::enc_make_term_cond(const TermList& conds, const TermList& values) {
  TermManager* tm = target_manager;
  const size_t n = values.size();
  const Term_* term = values[n - 1];
  for (size_t i = n - 1; i-- > 0;) term = tm->make_term_ite(conds[i], values[i], term);
  // The nested term is built first so that the target manager can simplify it, for instance when a
  // condition is constant. If no if-then-else is left, that result is used directly and no
  // variable or constraint is created.
  if (!tm->is_term_ite(term->get_symbol())) return term;
  // The nested term doubles as the key, so the same selection within one request gets the same
  // variable.
  if (auto it = ite_abstractions.find(term); it != ite_abstractions.end()) return it->second;
  const Term_* k = fresh("fp.i", ite_counter, term->get_type());
  ite_abstractions[term] = k;
  // The prefix collects the negations of the conditions already passed. For conditions c0, c1,
  // true the guards are c0, then not c0 and c1, then not c0 and not c1, so in an assignment
  // exactly one guard holds and fixes the variable.
  const Term_* prefix = tm->true_term;
  for (size_t i = 0; i < n; ++i) {
    const Term_* guard = tm->make_and(prefix, conds[i]);
    side_constraints.push_back(tm->make_or(tm->make_not(guard), tm->make_equal(k, values[i])));
    prefix = tm->make_and(prefix, tm->make_not(conds[i]));
  }
  return k;
}

// Names an intermediate term for debugging by equating it with a new constant. The constraint
// restricts nothing but that constant, so it cannot change satisfiability. Boolean terms need an
// equivalence in place of an equality.
void FpBvEncoder::debug_track_term(const Term_* t, const char* name) {
  if (!tracking_enabled) return;
  TermManager* tm = target_manager;
  const Term_* k = tm->make_constant(tm->make_unique_symbol(name, t->get_type()));
  side_constraints.push_back(t->get_type() == tm->bool_type ? tm->make_iff(t, k)
                                                            : tm->make_equal(t, k));
}

// ---- equality and comparisons ----

const Term_* FpBvEncoder::encode_equality(const Term_* t) {
  // Plain equality of patterns is right for the sort's own equality: NaN equals itself because it
  // has one pattern, and +0 differs from -0. The floating-point comparison, where both of these
  // answers are reversed, is encode_fp_equal.
  return target_manager->make_equal(enc(t->get_child(0)), enc(t->get_child(1)));
}

// Works from the children of t alone, so t itself need not be cached; source_lt relies on that.
// The operands are compared as unsigned patterns, which order magnitudes correctly because the
// exponent field lies above the fraction.
const Term_* FpBvEncoder::enc_fp_comparison(const Term_* t, FpComp c) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t->get_child(0));
  const uint64_t top = f.exp_width + f.mant_width;
  const Term_* x = enc(t->get_child(0));
  const Term_* y = enc(t->get_child(1));
  const Term_* nan = bit_true(tm->make_bv_or(enc_is_nan(x, f), enc_is_nan(y, f)));
  const Term_* zeros = tm->make_and(is_zero(x, f), is_zero(y, f));
  const Term_* same = tm->make_equal(x, y);
  const Term_* sx = bit_true(tm->make_bv_extract(top, top, x));
  const Term_* sy = bit_true(tm->make_bv_extract(top, top, y));
  const Term_* below = tm->make_bv_ult(x, y);
  // Same signs: the patterns order the magnitudes, reversed for negatives;
  // different signs: the negative one is smaller.
  const Term_* signs_agree = tm->make_iff(sx, sy);
  // With 3 exponent and 2 fraction bits, 1.0 and 2.0 have the patterns 12 and 16, -1.0 and -2.0
  // have 44 and 48. For -1.0 < -2.0 the signs are set and 44 < 48 holds, so the equivalence holds
  // and its negation gives false. For identical patterns this formula depends on the sign, so the
  // cases below handle equality apart.
  const Term_* core = tm->make_or(tm->make_and(signs_agree, tm->make_not(tm->make_iff(sx, below))),
                                  tm->make_and(tm->make_not(signs_agree), sx));
  const Term_* not_nan = tm->make_not(nan);
  switch (c) {
    case COMP_EQ:
      // Beyond identical patterns, the two zeros are equal although their signs differ, while NaN
      // is not equal even to itself.
      return tm->make_and(not_nan, tm->make_or(same, zeros));
    case COMP_LE:
      return tm->make_and(not_nan, tm->make_or(core, tm->make_or(zeros, same)));
    case COMP_LT:
      break;
  }
  // Zeros must be excluded because -0 against +0 looks smaller by sign, and identical operands
  // because two equal negative numbers satisfy the core formula.
  return tm->make_and(tm->make_and(not_nan, tm->make_not(zeros)),
                      tm->make_and(tm->make_not(same), core));
}

const Term_* FpBvEncoder::encode_fp_equal(const Term_* t) {
  return enc_fp_comparison(t, COMP_EQ);
}
const Term_* FpBvEncoder::encode_lt(const Term_* t) {
  return enc_fp_comparison(t, COMP_LT);
}
const Term_* FpBvEncoder::encode_le(const Term_* t) {
  return enc_fp_comparison(t, COMP_LE);
}

// ---- sign operators and classification ----

const Term_* FpBvEncoder::encode_neg(const Term_* t) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t);
  const uint64_t top = f.exp_width + f.mant_width;
  const Term_* x = enc(t->get_child(0));
  const Term_* sign =
      tm->make_bv_or(tm->make_bv_not(tm->make_bv_extract(top, top, x)), enc_is_nan(x, f));
  return tm->make_bv_concat(sign, tm->make_bv_extract(top - 1, 0, x));
}

const Term_* FpBvEncoder::encode_abs(const Term_* t) {
  const Format& f = format_of(t);
  const uint64_t top = f.exp_width + f.mant_width;
  const Term_* x = enc(t->get_child(0));
  // The new sign is 0 for numbers and 1 for NaN, for the same reason as in negation: the canonical
  // NaN must come out unchanged.
  return target_manager->make_bv_concat(enc_is_nan(x, f),
                                        target_manager->make_bv_extract(top - 1, 0, x));
}

const Term_* FpBvEncoder::encode_isnan(const Term_* t) {
  return bit_true(enc_is_nan(enc(t->get_child(0)), format_of(t->get_child(0))));
}

const Term_* FpBvEncoder::encode_isinf(const Term_* t) {
  return bit_true(enc_is_inf(enc(t->get_child(0)), format_of(t->get_child(0))));
}

const Term_* FpBvEncoder::encode_iszero(const Term_* t) {
  return is_zero(enc(t->get_child(0)), format_of(t->get_child(0)));
}

const Term_* FpBvEncoder::encode_issubnormal(const Term_* t) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t->get_child(0));
  const Term_* x = enc(t->get_child(0));
  const Term_* exp_zero =
      tm->make_equal(enc_get_exponent(x, f, false), tm->make_bv_number(0, f.exp_width));
  // Zero shares the all-zero exponent field with the subnormals, so it has to be ruled out by
  // itself.
  return tm->make_and(exp_zero, tm->make_not(is_zero(x, f)));
}

const Term_* FpBvEncoder::encode_isnormal(const Term_* t) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t->get_child(0));
  const Term_* x = enc(t->get_child(0));
  debug_track_term(x, "isnormal_input");
  const Term_* field = enc_get_exponent(x, f, false);
  debug_track_term(field, "isnormal_exp");
  const Term_* zero = tm->make_bv_number(0, f.exp_width);
  const Term_* nonzero = tm->make_not(tm->make_equal(field, zero));
  debug_track_term(nonzero, "isnormal_exp_nonzero");
  // The all-ones field covers infinities and NaN. A value is normal when its field lies strictly
  // between the two extremes.
  const Term_* special = tm->make_equal(field, tm->make_bv_not(zero));
  debug_track_term(special, "isnormal_exp_special");
  const Term_* result = tm->make_and(nonzero, tm->make_not(special));
  debug_track_term(result, "isnormal_result");
  return result;
}

// Not NaN and the sign bit has the given value.
const Term_* FpBvEncoder::signed_not_nan(const Term_* t, bool negative) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t->get_child(0));
  const uint64_t top = f.exp_width + f.mant_width;
  const Term_* x = enc(t->get_child(0));
  // The sign bit decides for zeros as well: -0 counts as negative and +0 as positive. NaN is
  // neither, although its canonical pattern has sign 1.
  const Term_* sign = bit_true(tm->make_bv_extract(top, top, x));
  return tm->make_and(tm->make_not(bit_true(enc_is_nan(x, f))),
                      negative ? sign : tm->make_not(sign));
}

const Term_* FpBvEncoder::encode_isneg(const Term_* t) {
  return signed_not_nan(t, true);
}
const Term_* FpBvEncoder::encode_ispos(const Term_* t) {
  return signed_not_nan(t, false);
}

// ---- minimum and maximum ----

const Term_* FpBvEncoder::source_lt(const Term_* p, const Term_* q) {
  // Building the comparison in the source manager lets an already encoded atom over the same
  // operands be reused, so minimum and maximum share structure with the atoms around them. The
  // manager may also fold it to a constant, which is mapped directly. An encoding built here is
  // not entered in the cache or on the trail.
  const Term_* lt = source_manager->make_fp_lt(p, q);
  if (const Term_* cached = get_cached(lt)) return cached;
  if (lt == source_manager->true_term) return target_manager->true_term;
  if (lt == source_manager->false_term) return target_manager->false_term;
  return enc_fp_comparison(lt, COMP_LT);
}

const Term_* FpBvEncoder::enc_min_max(const Term_* t, bool is_max) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t);
  const uint64_t top = f.exp_width + f.mant_width;
  const Term_* a = t->get_child(0);
  const Term_* b = t->get_child(1);
  const Term_* x = enc(a);
  const Term_* y = enc(b);
  const Term_* one = tm->make_bv_number(1, 1);
  const Term_* zero = tm->make_bv_number(0, 1);
  const Term_* x_first = is_max ? source_lt(b, a) : source_lt(a, b);
  const Term_* y_first = is_max ? source_lt(a, b) : source_lt(b, a);
  // The first operand is taken when it comes first in the order or when the other is NaN, so a
  // single NaN operand loses to the number. If both are NaN, their encodings are identical and the
  // outer selection returns x before these bits matter.
  const Term_* pick_x = tm->make_bv_or(enc_make_term_ite(x_first, one, zero), enc_is_nan(y, f));
  const Term_* pick_y = tm->make_bv_or(enc_make_term_ite(y_first, one, zero), enc_is_nan(x, f));
  const Term_* sx = tm->make_bv_extract(top, top, x);
  // What remains for the mode to decide is +0 against -0, since other pairs are settled by the
  // order, by NaN or by identity.
  const int mode = fp_config == nullptr ? 0 : fp_config->minmax_zero_mode;
  const Term_* zeros;
  switch (mode) {
    case 0:
      // Mode 0 orders the zeros by sign. For minimum x is taken when its sign is 1, so -0 results;
      // for maximum x is taken when its sign is 0, so +0 results.
      zeros = is_max ? mux(sx, y, x) : mux(sx, x, y);
      break;
    case 1:
      // The operand with the clear sign is taken for both operators, giving +0 whichever way round
      // the zeros come.
      zeros = mux(sx, y, x);
      break;
    case 2:
      zeros = x;
      break;
    case 3:
      zeros = y;
      break;
    case 4:
      zeros = encode_constant(t);
      break;
    default:
      throw error("unknown semantics for fp.min/fp.max");
  }
  // The order of the selections matters: identical patterns first, then the two picks, and the
  // zero rule last, reached only if the operands differ and neither is smaller nor NaN.
  return mux(tm->make_bv_comp(x, y), x, mux(pick_x, x, mux(pick_y, y, zeros)));
}

const Term_* FpBvEncoder::encode_min(const Term_* t) {
  return enc_min_max(t, false);
}
const Term_* FpBvEncoder::encode_max(const Term_* t) {
  return enc_min_max(t, true);
}

// ---- reinterpretation ----

const Term_* FpBvEncoder::encode_from_ieeebv(const Term_* t) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t);
  const Term_* b = enc(t->get_child(0));
  // The source bits may hold any NaN pattern, so they cannot serve as the encoding directly. The
  // variable r equals them except for NaN, where it becomes the canonical literal. The source bits
  // themselves stay as they are, so converting back need not return the same pattern.
  const Term_* r = encode_constant(t);
  const Term_* n = bit_true(enc_is_nan(b, f));
  side_constraints.push_back(
      tm->make_and(tm->make_or(tm->make_not(n), tm->make_equal(r, nan_literal(f))),
                   tm->make_or(n, tm->make_equal(r, b))));
  return r;
}

// ---- rounding and packing ----

uint64_t FpBvEncoder::width(const Term_* bv) const {
  return target_manager->get_width_from_type(bv->get_type()->get_component(1));
}

const Term_* FpBvEncoder::sext(const Term_* bv, uint64_t amount) {
  return amount == 0 ? bv : target_manager->make_bv_sign_extend(amount, bv);
}

const Term_* FpBvEncoder::zext(const Term_* bv, uint64_t amount) {
  return amount == 0 ? bv : target_manager->make_bv_zero_extend(amount, bv);
}

// The w-bit two's complement pattern of value.
const Term_* FpBvEncoder::literal(const QNumber& value, uint64_t w) {
  // For example -3 in 4 bits is 16 - 3 = 13, the pattern 1101. The value must lie within reach of
  // w bits, as no range check is made.
  if (value >= 0) return target_manager->make_bv_number(value, w);
  QNumber modulus;
  BVNumber::pow2(w, modulus);
  return target_manager->make_bv_number(modulus + value, w);
}

// 1 exactly when some bit of bv is set.
const Term_* FpBvEncoder::nonzero(const Term_* bv) {
  return target_manager->make_bv_not(
      target_manager->make_bv_comp(bv, target_manager->make_bv_number(0, width(bv))));
}

// Returns its argument unchanged, so that a call can be wrapped around an expression without
// altering the encoding.
const Term_* FpBvEncoder::track(const Term_* t, const char* name) {
  debug_track_term(t, name);
  return t;
}

namespace {

// The number of binary digits: 0 for 0, 3 for 5, 4 for 8. It sizes counters that must hold n
// itself, not just values below n.
uint64_t bit_count(uint64_t n) {
  uint64_t k = 0;
  for (; n != 0; n >>= 1) ++k;
  return k;
}

QNumber bias_of(const IEEEFloat::format& f) {
  QNumber b;
  BVNumber::pow2(f.exp_width - 1, b);
  return b - 1;
}

}  // namespace

// Rounding packs the fraction as its top m-1 bits and its lowest bit, and
// addition and rounding to an integral value count exponent distances in
// m+1 bits: formats outside that are refused rather than encoded wrongly.
void FpBvEncoder::check_format(const Format& f, bool exponent_within_significand) const {
  const bool too_small = f.exp_width < 2 || f.mant_width < 2;
  if (!too_small && !(exponent_within_significand && f.exp_width > f.mant_width + 1)) return;
  // The message prints the fraction width plus one because the sort's second parameter counts the
  // hidden bit.
  throw error("unsupported floating-point format for this operation: (_ FloatingPoint " +
              std::to_string(f.exp_width) + " " + std::to_string(f.mant_width + 1) + ")");
}

const Term_* FpBvEncoder::enc_do_rounding(const Term_* rm, const Format& f, const Term_* nan,
                                          const Term_* inf, const Term_* sign,
                                          const Term_* exponent, const Term_* significand,
                                          unsigned limit, bool wide) {
  // The inputs are a value significand × 2^exponent, with the binary point just after the top bit
  // of the significand. A nonzero limit is the caller's promise of at most limit-1 leading zeros;
  // zero means there may be more. With wide set, the exponent is given an extra bit before the
  // steps that change it.
  check_format(f, false);
  // At least e+1 signed bits are needed, because the overflow test compares with 2^(e-1), which an
  // e-bit signed number cannot hold. The bit count of the fraction width leaves room for
  // normalizing by that many places.
  const uint64_t k = std::max(bit_count(f.mant_width), f.exp_width);
  if (width(exponent) < k + 1) exponent = sext(exponent, k + 1 - width(exponent));
  // The subnormal shift stops at width-1 places and leaves the top bit of a
  // tiny value in the lowest position; with at least two bits below the
  // rounding position that bit can only count as sticky. Low zero bits keep
  // the value, so narrow significands (a conversion that narrows the
  // exponent only) are padded.
  if (width(significand) < f.mant_width + 3) {
    significand = target_manager->make_bv_concat(
        significand, target_manager->make_bv_number(0, f.mant_width + 3 - width(significand)));
  }
  // The order is fixed. The subnormal test compares the exponent alone and is right only once the
  // leading one is at the top; rounding must come after the subnormal shift so that it happens
  // once, at the final position; and overflow can be judged only after rounding has had its chance
  // to carry into the exponent.
  enc_normalization_shift(f, exponent, significand, limit, wide);
  enc_denormalization_shift(f, exponent, significand);
  const Term_* correction = nullptr;
  enc_round_mantissa(rm, f, sign, exponent, significand, correction, wide);
  enc_round_exponent(f, nan, significand, exponent, inf, correction);
  if (correction != nullptr) track(correction, "round_correction_bit");
  return track(enc_pack_and_bias(f, nan, inf, sign, exponent, significand, correction),
               "round_ret");
}

void FpBvEncoder::enc_normalization_shift(const Format& f, const Term_*& exponent,
                                          const Term_*& significand, unsigned limit, bool wide) {
  if (wide) exponent = sext(exponent, 1);
  // A significand that is a numeral has a known number of leading zeros, so the shift is computed
  // now and no shifter is built.
  if (target_manager->number_values.contains(significand->get_symbol())) {
    enc_normalization_shift_const(f, exponent, significand, limit);
  } else if (limit != 0) {
    enc_normalization_shift_linear(f, exponent, significand, limit);
  } else {
    enc_normalization_shift_log(f, exponent, significand);
  }
}

// Finds the leading one by comparing with falling powers of two. For 0010 the tests against 8 and
// 4 fail and 2 succeeds at i = 2, so the significand moves two places and the exponent drops by 2.
// A zero significand leaves both unchanged, which is why the overflow test later ignores zero
// significands.
void FpBvEncoder::enc_normalization_shift_const(const Format&, const Term_*& exponent,
                                                const Term_*& significand, unsigned limit) {
  TermManager* tm = target_manager;
  const uint64_t w = width(significand);
  const uint64_t ew = width(exponent);
  const uint64_t places = limit != 0 ? std::min<uint64_t>(limit, w) : w;
  const QNumber& value = tm->number_values.find(significand->get_symbol())->second;
  for (uint64_t i = 0; i < places; ++i) {
    QNumber top;
    BVNumber::pow2(w - 1 - i, top);
    if (value < top) continue;
    significand = tm->make_bv_lshl(significand, tm->make_bv_number(QNumber(int64_t(i)), w));
    exponent = tm->make_bv_add(exponent, literal(QNumber(-int64_t(i)), ew));
    return;
  }
}

// At most one of the tests below can hit, since they look for the leading one at different places,
// so the candidate amounts can be combined by OR. If none hits within the limit, the amount stays
// 0 and nothing moves.
void FpBvEncoder::enc_normalization_shift_linear(const Format&, const Term_*& exponent,
                                                 const Term_*& significand, unsigned limit) {
  TermManager* tm = target_manager;
  const uint64_t w = width(significand);
  const uint64_t ew = width(exponent);
  const uint64_t places = std::min<uint64_t>(limit, w);
  const Term_* amount = tm->make_bv_number(0, ew);
  for (uint64_t j = 0; j < places; ++j) {
    // The top j+1 bits are j zeros and a one.
    const Term_* top = tm->make_bv_extract(w - 1, w - 1 - j, significand);
    // With limit 2 the tests are: top bit 1, amount 0; top two bits 01, amount 1. This suits
    // products and quotients of normalized significands, which have at most one leading zero.
    const Term_* hit = tm->make_bv_comp(top, tm->make_bv_number(1, j + 1));
    amount = tm->make_bv_or(
        amount, tm->make_bv_and(tm->make_bv_number(QNumber(int64_t(j)), ew), sext(hit, ew - 1)));
  }
  // The amount is below w, so a significand narrower than the exponent
  // takes its low bits.
  const Term_* by = w < ew ? tm->make_bv_extract(w - 1, 0, amount) : zext(amount, w - ew);
  significand = track(tm->make_bv_lshl(significand, by), "norm_shift_mant");
  exponent = track(tm->make_bv_sub(exponent, amount), "norm_shift_exp");
}

// Shifts the significand left by its number of leading zeros, found a
// power of two at a time: a stage whose top 2^j bits are all zero shifts by
// 2^j and sets bit j of the amount. Each stage is one multiplexer per bit
// over a shift by a numeral, so the amount comes out as k bits and no
// general shifter is built; one over the whole amount word would spend a
// stage on every bit of it that is always zero. A zero significand stays
// zero and lowers the exponent by w-1.
void FpBvEncoder::enc_normalization_shift_log(const Format&, const Term_*& exponent,
                                              const Term_*& significand) {
  TermManager* tm = target_manager;
  const uint64_t w = width(significand);
  const uint64_t ew = width(exponent);
  // For w = 5 there are three stages, of 4, 2 and 1 places. The significand 00010 fails the first
  // test, moves by 2 to 01000 and by 1 to 10000, and the collected bits 011 say 3.
  const uint64_t k = bit_count(w);
  track(significand, "enc_norm_log_mant");
  const Term_* x = significand;
  const Term_* amount = nullptr;
  for (uint64_t j = k; j-- > 0;) {
    const uint64_t d = uint64_t(1) << j;
    // Only a zero significand has w or more leading zeros.
    const Term_* hit = tm->make_bv_number(0, 1);
    if (d < w) {
      hit = tm->make_bv_comp(tm->make_bv_extract(w - 1, w - d, x), tm->make_bv_number(0, d));
      const Term_* moved =
          tm->make_bv_concat(tm->make_bv_extract(w - 1 - d, 0, x), tm->make_bv_number(0, d));
      x = mux(hit, moved, x);
    }
    amount = amount == nullptr ? hit : tm->make_bv_concat(amount, hit);
  }
  // After the stages a nonzero significand has its top bit set, so a clear top bit means zero. The
  // collected amount is then useless, for w = 5 it is 4 + 2 + 1 = 7, and w-1 is put in its place.
  const Term_* zero = tm->make_bv_not(tm->make_bv_extract(w - 1, w - 1, x));
  const Term_* shift = track(mux(zero, tm->make_bv_number(QNumber(int64_t(w - 1)), k), amount),
                             "enc_norm_log_shift");
  significand = track(x, "enc_norm_log_final_mant");
  // Cutting off high bits of the amount is harmless to the subtraction, which works modulo 2^ew in
  // either case.
  const Term_* lowered = ew <= k ? tm->make_bv_extract(ew - 1, 0, shift) : zext(shift, ew - k);
  exponent = track(tm->make_bv_sub(exponent, lowered), "enc_norm_log_final_exp");
}

// Moves values below the smallest normal exponent into subnormal position, and appends one sticky
// bit for what falls out, so the significand leaves one bit wider. With e = 3 the smallest
// exponent is -2: a value with exponent -4 moves right by 2 places.
void FpBvEncoder::enc_denormalization_shift(const Format& f, const Term_*& exponent,
                                            const Term_*& significand) {
  TermManager* tm = target_manager;
  const uint64_t w = width(significand);
  const uint64_t ew = width(exponent);
  const QNumber bias = bias_of(f);
  const Term_* emin = track(literal(QNumber(1) - bias, ew), "denorm_shift_smallexp");
  const Term_* distance = track(tm->make_bv_sub(emin, exponent), "denorm_shift_distance");
  const Term_* denormal = track(tm->make_bv_slt(exponent, emin), "denorm_shift_denormal");
  // Minus the bias becomes field 0 when the bias is added on packing. If rounding later carries
  // into the hidden bit, enc_pack_and_bias raises the field to 1, so the step from the largest
  // subnormal to the smallest normal value works.
  exponent = enc_make_term_ite(denormal, literal(QNumber(0) - bias, ew), exponent);
  if (w > ew) distance = zext(distance, w - ew);
  // The shift is capped at w-1 places. Values far below the range then still leave their leading
  // one in the lowest bit, which is enough to mark the result as inexact and lets directed
  // rounding produce the smallest subnormal.
  const Term_* limit = tm->make_bv_number(QNumber(int64_t(w - 1)), std::max(w, ew));
  // The amount is at most w-1, so only its low bits can be set: the
  // shifters get those bits with zeros above, and spend no stage on a bit
  // that is always zero.
  const uint64_t kept = std::min(bit_count(w - 1), std::max(w, ew));
  const Term_* narrow = kept == 0
                            ? tm->make_bv_number(0, w)
                            : zext(enc_make_term_ite(tm->make_bv_ult(distance, limit),
                                                     tm->make_bv_extract(kept - 1, 0, distance),
                                                     tm->make_bv_extract(kept - 1, 0, limit)),
                                   w - kept);
  const Term_* rshift = track(narrow, "denorm_shift_rshift");
  // For a value that is not denormal the distance is meaningless, possibly wrapped, so both this
  // shift and the sticky bit below are selected by the denormal condition.
  const Term_* shifted =
      enc_make_term_ite(denormal, tm->make_bv_lshr(significand, rshift), significand);
  track(shifted, "denorm_shift_shifted");
  // The bits shifted out are the low rshift bits: a mask of them, a shift
  // of a numeral, costs far less than shifting the result back to compare.
  const Term_* ones = tm->make_bv_not(tm->make_bv_number(0, w));
  // For a shift by 2 the ones move to ...1100 and the complement is ...0011, exactly the bits that
  // the right shift discards.
  const Term_* low = tm->make_bv_not(tm->make_bv_lshl(ones, rshift));
  const Term_* sticky = track(tm->make_bv_and(enc_make_term_ite(denormal, tm->make_bv_number(1, 1),
                                                                tm->make_bv_number(0, 1)),
                                              nonzero(tm->make_bv_and(significand, low))),
                              "denorm_shift_shifted_nonzero");
  significand = track(tm->make_bv_concat(shifted, sticky), "denorm_shift_out_mant");
  track(exponent, "denorm_shift_out_exp");
}

// Cuts the significand to m+1 bits and adds 0 or 1 depending on the mode, the lowest kept bit, the
// first dropped bit and the OR of the remaining dropped bits. It also yields the correction bit,
// which says that an overflow in this mode and sign stops at the largest finite number.
void FpBvEncoder::enc_round_mantissa(const Term_* rm, const Format& f, const Term_* sign,
                                     const Term_*& exponent, const Term_*& significand,
                                     const Term_*& correction, bool wide) {
  TermManager* tm = target_manager;
  const uint64_t m = f.mant_width;
  const uint64_t b = m + 1;
  const uint64_t w = width(significand);
  track(significand, "round_mant_before");
  track(rm, "round_rounding");
  if (w == b) return;
  if (w < b) {
    significand = tm->make_bv_concat(significand, tm->make_bv_number(0, b - w));
    return;
  }
  // The d lowest bits are dropped: bit d-1 is worth half a unit in the last kept place, and the
  // bits below it only matter by being zero or not.
  const uint64_t d = w - b;
  const Term_* sticky =
      d >= 2 ? nonzero(track(tm->make_bv_extract(d - 2, 0, significand), "round_mant_lastbits"))
             : tm->make_bv_number(0, 1);
  track(sticky, "round_sticky_bit");
  const Term_* r = track(tm->make_bv_extract(d - 1, d - 1, significand), "round_rounding_bit");
  const Term_* kept = track(tm->make_bv_extract(w - 1, d, significand), "round_mant_after_chop");
  const Term_* l = track(tm->make_bv_extract(0, 0, kept), "round_rounding_least");
  const Term_* not_sign = tm->make_bv_not(sign);
  const Term_* r_or_sticky = tm->make_bv_or(r, sticky);
  // A row holds the increment and the correction for nearest-even, toward zero, toward plus and
  // toward minus infinity. Nearest-even turns a tie into the even neighbour: kept 101 with dropped
  // 10 goes to 110, kept 100 with dropped 10 stays. A directed mode overflows to infinity only on
  // the side it rounds toward, so toward plus infinity the correction is the sign.
  const Term_* rows[4][2] = {
      {tm->make_bv_and(r, tm->make_bv_or(l, sticky)), tm->make_bv_number(0, 1)},
      {tm->make_bv_number(0, 1), tm->make_bv_number(1, 1)},
      {tm->make_bv_and(not_sign, r_or_sticky), sign},
      {tm->make_bv_and(sign, r_or_sticky), not_sign},
  };
  const Term_* modes[4] = {rne_bv, rtz_bv, rtp_bv, rtn_bv};
  const Term_* increment = nullptr;
  for (int i = 0; i < 4; ++i) {
    // A constant mode is recognised by its term pointer, as encode_rounding returns these very
    // terms. Then one row is used and no selection is built.
    if (rm != modes[i]) continue;
    increment = rows[i][0];
    correction = rows[i][1];
  }
  // For a symbolic mode the last row is the else branch and the others are put in front of it. The
  // increment and the correction must be selected with the same conditions.
  if (increment == nullptr) {
    increment = rows[3][0];
    correction = rows[3][1];
    for (int i = 3; i-- > 0;) {
      const Term_* is_mode = tm->make_equal(rm, modes[i]);
      increment = enc_make_term_ite(is_mode, rows[i][0], increment);
      correction = enc_make_term_ite(is_mode, rows[i][1], correction);
    }
  }
  track(increment, "round_increment");
  track(correction, "out_correction_bit");
  // The sum has one extra bit for a carry. With m = 2, kept 111 plus 1 gives 1000: the overflow
  // bit raises the exponent by one and the fraction bits are already 00, so no shift back is
  // needed.
  const Term_* sum = track(tm->make_bv_add(zext(kept, 1), zext(increment, m + 1)),
                           "mant_round_before_integer_part");
  const Term_* overflow = track(tm->make_bv_extract(m + 1, m + 1, sum), "round_overflow");
  if (wide) exponent = sext(exponent, 1);
  exponent =
      track(tm->make_bv_add(exponent, zext(overflow, width(exponent) - 1)), "exp_round_mant");
  // The new hidden bit is the OR of the two top bits. It covers the carry above, and also a
  // subnormal 011 plus 1 = 0100, where the hidden bit becomes set without an exponent change.
  const Term_* integer =
      track(nonzero(tm->make_bv_extract(m + 1, m, sum)), "round_mant_integer_part");
  significand =
      track(tm->make_bv_concat(integer, tm->make_bv_extract(m - 1, 0, sum)), "mant_round_mant");
}

// Turns an exponent beyond the format into infinity and cuts the exponent back to e bits. The
// significand passed in must already be rounded, since rounding can be what pushes the value over
// the limit.
void FpBvEncoder::enc_round_exponent(const Format& f, const Term_* nan, const Term_* significand,
                                     const Term_*& exponent, const Term_*& inf,
                                     const Term_*& correction) {
  TermManager* tm = target_manager;
  const uint64_t e = f.exp_width;
  const uint64_t ew = width(exponent);
  if (ew == e) return;
  QNumber max;
  // The largest finite exponent is 2^(e-1)-1, so reaching 2^(e-1) is an overflow. A zero
  // significand is exempt, because its exponent means nothing: converting the integer 0 arrives
  // here with exponent w-1.
  BVNumber::pow2(e - 1, max);
  const Term_* max_exp = track(tm->make_bv_number(max, ew), "exp_max_exp");
  track(exponent, "exp_old_exp");
  const Term_* large = tm->make_and(
      tm->make_not(tm->make_bv_slt(exponent, max_exp)),
      tm->make_not(tm->make_equal(significand, tm->make_bv_number(0, width(significand)))));
  const Term_* too_large =
      track(enc_make_term_ite(large, tm->make_bv_number(1, 1), tm->make_bv_number(0, 1)),
            "exp_exponent_too_large");
  // The correction applies to an overflow of a finite value, not to a result that is infinite or
  // NaN by its operands. It has to be computed before the next step merges the overflow into inf,
  // otherwise the two conditions would cancel each other and the correction would vanish.
  if (correction != nullptr) {
    const Term_* keep = tm->make_bv_and(tm->make_bv_not(tm->make_bv_or(nan, inf)), too_large);
    correction = track(tm->make_bv_and(correction, keep), "exp_out_correction_bit");
  }
  inf = tm->make_bv_or(inf, too_large);
  exponent = track(tm->make_bv_extract(e - 1, 0, exponent), "exp_round_exp");
}

// Assembles the final word. The bias is added modulo 2^e, and the special cases are imposed by
// masks: NaN and infinity force the exponent field to ones, and both clear the fraction except for
// its lowest bit, which is 1 for NaN.
const Term_* FpBvEncoder::enc_pack_and_bias(const Format& f, const Term_* nan, const Term_* inf,
                                            const Term_* sign, const Term_* exponent,
                                            const Term_* significand, const Term_* correction) {
  TermManager* tm = target_manager;
  const uint64_t e = f.exp_width, m = f.mant_width;
  track(nan, "pack_nan");
  track(inf, "pack_inf");
  const Term_* biased =
      track(tm->make_bv_add(exponent, tm->make_bv_number(bias_of(f), e)), "biased_exp");
  track(significand, "pack_input_mant");
  // A clear hidden bit forces field 0, for zeros and subnormals. A set hidden bit with field 0 is
  // a subnormal that rounding made normal, and the lowest field bit is then set to give field 1.
  const Term_* hidden = tm->make_bv_extract(m, m, significand);
  const Term_* denormal = track(sext(tm->make_bv_not(hidden), e - 1), "pack_denormal");
  const Term_* field = tm->make_bv_and(tm->make_bv_not(denormal), biased);
  const Term_* field_zero = tm->make_bv_comp(field, tm->make_bv_number(0, e));
  const Term_* exp_field = tm->make_bv_concat(
      tm->make_bv_extract(e - 1, 1, field),
      tm->make_bv_or(tm->make_bv_extract(0, 0, field), tm->make_bv_and(field_zero, hidden)));
  const Term_* special = tm->make_bv_or(nan, inf);
  const Term_* sign_bit = track(tm->make_bv_or(nan, sign), "pack_res_sign");
  const Term_* low = tm->make_bv_or(
      nan, tm->make_bv_and(tm->make_bv_not(inf), tm->make_bv_extract(0, 0, significand)));
  const Term_* fraction =
      m == 1 ? low
             : tm->make_bv_concat(tm->make_bv_and(sext(tm->make_bv_not(special), m - 2),
                                                  tm->make_bv_extract(m - 1, 1, significand)),
                                  low);
  track(fraction, "pack_res_mant");
  const Term_* exp_out = track(tm->make_bv_or(sext(special, e - 1), exp_field), "pack_res_exp");
  const Term_* packed = tm->make_bv_concat(exp_out, fraction);
  // Infinity minus one is the largest finite number: with 3 exponent and 2 fraction bits, 11100 -
  // 1 = 11011. The sign is joined afterwards so that the subtraction cannot touch it.
  if (correction != nullptr && correction != tm->make_bv_number(0, 1)) {
    packed = tm->make_bv_sub(packed, zext(correction, e + m - 1));
  }
  return tm->make_bv_concat(sign_bit, packed);
}

// ---- arithmetic ----

const Term_* FpBvEncoder::sign_of(const Term_* x, const Format& f) {
  const uint64_t top = f.exp_width + f.mant_width;
  return target_manager->make_bv_extract(top, top, x);
}

// concat(hidden bit, fraction): the hidden bit is set for normal values.
const Term_* FpBvEncoder::significand_of(const Term_* x, const Format& f) {
  TermManager* tm = target_manager;
  const uint64_t e = f.exp_width, m = f.mant_width;
  const Term_* field = enc_get_exponent(x, f, false);
  const Term_* zero = tm->make_bv_number(0, e);
  // The bit is also clear for infinities and NaN, so their significand is not a meaningful number
  // here. Their results come from the separate NaN and infinity bits.
  const Term_* hidden =
      tm->make_bv_and(tm->make_bv_not(tm->make_bv_comp(field, zero)),
                      tm->make_bv_not(tm->make_bv_comp(field, tm->make_bv_not(zero))));
  return tm->make_bv_concat(hidden, tm->make_bv_extract(m - 1, 0, x));
}

const Term_* FpBvEncoder::zero_bit(const Term_* x, const Format& f) {
  const uint64_t n = f.exp_width + f.mant_width;
  return target_manager->make_bv_comp(target_manager->make_bv_extract(n - 1, 0, x),
                                      target_manager->make_bv_number(0, n));
}

// Gives the sign a zero result must have. It expects the second operand before its sign is flipped
// for a subtraction, as it applies that flip itself.
const Term_* FpBvEncoder::enc_add_sub_res_zero_sign(const Term_* rm, const Format& f, bool subtract,
                                                    const Term_* x, const Term_* y) {
  TermManager* tm = target_manager;
  const Term_* sx = sign_of(x, f);
  const Term_* sy = sign_of(y, f);
  const Term_* rtn = tm->make_bv_comp(rm, rtn_bv);
  const Term_* sy_eff = subtract ? tm->make_bv_not(sy) : sy;
  // Both operands zero: toward -infinity the result is +0 only for two
  // positive zeros (after negating a subtrahend), otherwise -0 only for two
  // negative ones.
  const Term_* both_zero_sign = mux(rtn, tm->make_bv_or(sx, sy_eff), tm->make_bv_and(sx, sy_eff));
  const Term_* both_zero = tm->make_bv_and(zero_bit(x, f), zero_bit(y, f));
  // When the operands are not both zero, a zero result comes from exact cancellation, whose sign
  // depends on the mode alone: -0 toward minus infinity, +0 otherwise.
  return mux(both_zero, both_zero_sign, rtn);
}

// Aligns the operand with the smaller exponent to the other, adds or subtracts the significands,
// and leaves normalization and rounding to the shared pipeline. The larger operand gets three
// extra low bits, two to keep shifted-out positions and one to be matched by the sticky bit.
const Term_* FpBvEncoder::enc_add_sub(const Term_* t, bool subtract) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t);
  const uint64_t e = f.exp_width, m = f.mant_width, top = e + m;
  check_format(f, true);
  const Term_* rm = track(enc(t->get_child(0)), "add_sub_arg0");
  const Term_* x = track(enc(t->get_child(1)), "add_sub_arg1");
  const Term_* y = track(enc(t->get_child(2)), "add_sub_arg2");
  const Term_* z = enc_add_sub_res_zero_sign(rm, f, subtract, x, y);
  // Subtraction is addition with the second sign flipped. The flip may leave a NaN operand in
  // non-canonical form; that is acceptable because it is only tested for being NaN and the result
  // is packed anew.
  if (subtract) {
    y = tm->make_bv_concat(tm->make_bv_not(sign_of(y, f)), tm->make_bv_extract(top - 1, 0, y));
  }
  track(enc_get_exponent(x, f, false), "add_exp1_biased");
  track(enc_get_exponent(y, f, false), "add_exp2_biased");
  const Term_* e1 = track(enc_get_exponent(x, f, true), "add_exp1");
  const Term_* e2 = track(enc_get_exponent(y, f, true), "add_exp2");
  const Term_* m1 = track(significand_of(x, f), "add_mant1");
  const Term_* m2 = track(significand_of(y, f), "add_mant2");
  const Term_* sx = sign_of(x, f);
  const Term_* sy = sign_of(y, f);
  const Term_* same = track(tm->make_bv_comp(sx, sy), "add_samesign");
  // The operands are ordered by exponent, not by magnitude. With equal exponents the second
  // significand may be the larger one, so the difference below can be negative and is negated
  // afterwards.
  const Term_* ge = tm->make_bv_sle(e2, e1);
  const Term_* big_exp = track(enc_make_term_ite(ge, e1, e2), "add_exp_bigger");
  const Term_* dist = enc_make_term_ite(ge, tm->make_bv_sub(e1, e2), tm->make_bv_sub(e2, e1));
  const Term_* big = enc_make_term_ite(ge, m1, m2);
  const Term_* small = enc_make_term_ite(ge, m2, m1);
  // The exponent distance is an e-bit unsigned number and is widened to m+1 bits, which is where
  // the format check at the top is needed.
  const Term_* wide_dist = zext(dist, m + 1 - e);
  const Term_* cap = tm->make_bv_number(QNumber(int64_t(m + 3)), m + 1);
  // The distance is at most m+3: it and m+3 minus it are built on the low
  // bits that can be set, so that the shifters reading them spend no stage
  // on a bit that is always zero.
  const uint64_t kept = std::min(bit_count(m + 3), m + 1);
  const Term_* narrow_cap = tm->make_bv_extract(kept - 1, 0, cap);
  const Term_* narrow = enc_make_term_ite(tm->make_bv_ult(wide_dist, cap),
                                          tm->make_bv_extract(kept - 1, 0, wide_dist), narrow_cap);
  const Term_* distance = track(zext(narrow, m + 1 - kept), "add_distance");
  // Shifting the small significand, extended by two zeros, right by the distance loses its low
  // distance-2 bits. Shifting it left by m+3 minus the distance keeps just those. With m = 4 and
  // distance 4, the shift is 3 and leaves the lowest 2 of 5 bits.
  const Term_* sticky = track(
      nonzero(tm->make_bv_lshl(small, zext(tm->make_bv_sub(narrow_cap, narrow), m + 1 - kept))),
      "add_sticky_bit");
  const Term_* a = tm->make_bv_concat(big, tm->make_bv_number(0, 3));
  const Term_* b = tm->make_bv_concat(
      tm->make_bv_lshr(tm->make_bv_concat(small, tm->make_bv_number(0, 2)), zext(distance, 2)),
      sticky);
  // Two more bits on top take the carry of an addition and the sign of a difference, so bit m+5 is
  // set exactly when the difference is negative.
  const Term_* a_ext = track(zext(a, 2), "add_mant1_ext");
  const Term_* b_ext = track(zext(b, 2), "add_mant2_ext");
  const Term_* sum = track(enc_make_term_ite(bit_true(same), tm->make_bv_add(a_ext, b_ext),
                                             tm->make_bv_sub(a_ext, b_ext)),
                           "add_addres");
  const Term_* negative = track(tm->make_bv_extract(m + 5, m + 5, sum), "add_mant_res_sign");
  const Term_* magnitude =
      track(enc_make_term_ite(tm->make_not(bit_true(negative)), sum, tm->make_bv_neg(sum)),
            "add_mant_res");
  // The leading bit of the larger significand is at position m+3 of an (m+6)-bit word, two below
  // the top. The pipeline expects the point after the top bit, so the exponent goes up by 2; one
  // extra exponent bit makes room for it.
  const Term_* exponent =
      track(tm->make_bv_add(sext(big_exp, 1), tm->make_bv_number(2, e + 1)), "add_res_exp");
  const Term_* ix = enc_is_inf(x, f);
  const Term_* iy = enc_is_inf(y, f);
  // Infinities of opposite sign, after the flip for subtraction, have no sum and give NaN.
  const Term_* nan =
      track(tm->make_bv_or(tm->make_bv_and(tm->make_bv_and(ix, iy), tm->make_bv_not(same)),
                           tm->make_bv_or(enc_is_nan(x, f), enc_is_nan(y, f))),
            "add_nan");
  const Term_* inf =
      track(tm->make_bv_and(tm->make_bv_not(nan), tm->make_bv_or(ix, iy)), "add_inf");
  // The difference takes the sign of the operand with the larger exponent, reversed if the
  // significand difference came out negative.
  const Term_* finite_sign =
      track(tm->make_bv_xor(enc_make_term_ite(ge, sx, sy), negative), "add_add_sub_sign");
  const Term_* sign =
      enc_make_term_ite(bit_true(inf), enc_make_term_ite(bit_true(ix), sx, sy), finite_sign);
  // Limit 0 is needed because subtracting nearby values can cancel leading bits in an unknown
  // number, unlike the product and quotient.
  const Term_* r = enc_do_rounding(rm, f, nan, inf, sign, exponent, magnitude, 0, false);
  const Term_* magnitude_bits = track(tm->make_bv_extract(top - 1, 0, r), "add_absres");
  const Term_* zero = tm->make_bv_concat(z, tm->make_bv_number(0, top));
  // The rounded word carries the operand sign even for a zero. For 1.0 + (-1.0) that would give +0
  // in every mode, while rounding toward minus infinity requires -0, so zero results are replaced.
  return track(
      enc_make_term_cond(
          {tm->make_equal(magnitude_bits, tm->make_bv_number(0, top)), tm->true_term}, {zero, r}),
      "add_sub_result");
}

const Term_* FpBvEncoder::encode_add(const Term_* t) {
  return enc_add_sub(t, false);
}
const Term_* FpBvEncoder::encode_sub(const Term_* t) {
  return enc_add_sub(t, true);
}

// Subnormal operands are normalized first, so that the product of the two
// significands lies in [1, 4) and has at most one leading zero: its top
// m+3 bits and the OR of the rest round as the whole product does, and the
// rounding normalizes at most one place instead of searching 2m+2 bits.
const Term_* FpBvEncoder::encode_mul(const Term_* t) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t);
  const uint64_t e = f.exp_width, m = f.mant_width;
  const Term_* rm = track(enc(t->get_child(0)), "mul_arg0");
  const Term_* x = track(enc(t->get_child(1)), "mul_arg1");
  const Term_* y = track(enc(t->get_child(2)), "mul_arg2");
  // A normalized subnormal lowers its exponent by up to m: the sum of two
  // of them, down to 3 - 2 bias - 2m, and that of two infinities' fields,
  // up to 2 bias + 3, must fit.
  uint64_t ew = e + 2;
  if (e < 40) {
    // Widens the exponent until its signed range exceeds the reach. With 3 exponent and 10
    // fraction bits the reach is 6 + 20 + 3 = 29; 5 bits hold magnitudes up to 15, so the loop
    // goes to 6 bits, where 32 is above 29.
    const uint64_t reach = 2 * ((uint64_t(1) << (e - 1)) - 1) + 2 * m + 3;
    while (ew < 64 && (uint64_t(1) << (ew - 1)) <= reach) ++ew;
  }
  const Term_* e1 = sext(enc_get_exponent(x, f, true), ew - e);
  const Term_* e2 = sext(enc_get_exponent(y, f, true), ew - e);
  const Term_* m1 = significand_of(x, f);
  const Term_* m2 = significand_of(y, f);
  enc_normalization_shift(f, e1, m1, 0, false);
  enc_normalization_shift(f, e2, m2, 0, false);
  const Term_* full = track(tm->make_bv_mul(zext(m1, m + 1), zext(m2, m + 1)), "mul_full_mant");
  // The product has 2m+2 bits. The upper m+3 keep m+1 result bits plus room for one normalizing
  // place, and the lower m-1 bits are reduced to whether they are zero.
  const Term_* product = track(tm->make_bv_concat(tm->make_bv_extract(2 * m + 1, m - 1, full),
                                                  nonzero(tm->make_bv_extract(m - 2, 0, full))),
                               "mul_mant");
  // The product has two bits before the point and the pipeline expects one, hence the added 1. For
  // 1.0 × 1.0 with m = 2, 100 × 100 is 010000 with exponent 1; normalizing by one place brings the
  // exponent back to 0.
  const Term_* exponent =
      track(tm->make_bv_add(tm->make_bv_add(e1, e2), tm->make_bv_number(1, ew)), "mul_exp");
  const Term_ *ix = enc_is_inf(x, f), *iy = enc_is_inf(y, f);
  const Term_ *zx = zero_bit(x, f), *zy = zero_bit(y, f);
  // Besides NaN operands, zero times infinity is NaN, in either order. It takes precedence over
  // the infinity bit when the result is packed.
  const Term_* nan =
      tm->make_bv_or(tm->make_bv_or(enc_is_nan(x, f), enc_is_nan(y, f)),
                     tm->make_bv_or(tm->make_bv_and(zx, iy), tm->make_bv_and(ix, zy)));
  const Term_* sign = tm->make_bv_xor(sign_of(x, f), sign_of(y, f));
  return track(
      enc_do_rounding(rm, f, nan, tm->make_bv_or(ix, iy), sign, exponent, product, 2, false),
      "mul_result");
}

const Term_* FpBvEncoder::encode_div(const Term_* t) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t);
  const uint64_t e = f.exp_width, m = f.mant_width;
  const Term_* rm = track(enc(t->get_child(0)), "div_arg0");
  const Term_* x = track(enc(t->get_child(1)), "div_arg1");
  const Term_* y = track(enc(t->get_child(2)), "div_arg2");
  const Term_* e1 = sext(enc_get_exponent(x, f, true), 2);
  const Term_* e2 = sext(enc_get_exponent(y, f, true), 2);
  const Term_* m1 = significand_of(x, f);
  const Term_* m2 = significand_of(y, f);
  // Both significands are normalized so that their ratio lies strictly between 1/2 and 2. That
  // bounds the quotient to at most one leading zero, which the limit 2 given to the rounding
  // depends on.
  enc_normalization_shift(f, e1, m1, 0, false);
  enc_normalization_shift(f, e2, m2, 0, false);
  // The dividend is scaled by 2^(m+4), so the integer quotient fits in m+5 bits with its point
  // after the top one. With m = 2, 1.0 / 1.5 is 256 / 6 = 42, remainder 4: 0101010 with one
  // leading zero and a set sticky bit.
  const Term_* num = track(tm->make_bv_concat(m1, tm->make_bv_number(0, m + 4)), "div_mant1_pad");
  const Term_* den = track(zext(m2, m + 4), "div_mant2_pad");
  const Term_* quotient = track(tm->make_bv_udiv(num, den), "div_div");
  const Term_* rest = track(tm->make_bv_urem(num, den), "div_rem");
  const Term_* mant =
      track(tm->make_bv_concat(tm->make_bv_extract(m + 4, 0, quotient), nonzero(rest)), "div_mant");
  const Term_* exponent = track(tm->make_bv_sub(e1, e2), "div_exp");
  const Term_* sign = track(tm->make_bv_xor(sign_of(x, f), sign_of(y, f)), "div_sign");
  const Term_ *ix = enc_is_inf(x, f), *iy = enc_is_inf(y, f);
  const Term_ *zx = zero_bit(x, f), *zy = zero_bit(y, f);
  // Zero by zero and infinity by infinity are NaN. A nonzero finite value by zero is covered by
  // the infinity bit, so the bit-vector quotient by zero never shows in the result.
  const Term_* nan =
      track(tm->make_bv_or(tm->make_bv_or(enc_is_nan(x, f), enc_is_nan(y, f)),
                           tm->make_bv_or(tm->make_bv_and(zx, zy), tm->make_bv_and(ix, iy))),
            "div_nan");
  const Term_* not_nan = tm->make_bv_not(nan);
  const Term_* inf =
      track(tm->make_bv_and(not_nan, tm->make_bv_or(tm->make_bv_and(tm->make_bv_not(zx), zy), ix)),
            "div_inf");
  const Term_* r = enc_do_rounding(rm, f, nan, inf, sign, exponent, mant, 2, false);
  // A finite value by infinity and zero by a nonzero value are exactly zero, yet the quotient
  // computed above says nothing useful for them. The word is cleared and the sign put back; for
  // other results the sign is already there and the OR changes nothing.
  const Term_* zero_cond =
      track(tm->make_bv_and(not_nan, tm->make_bv_or(tm->make_bv_and(tm->make_bv_not(inf), iy),
                                                    tm->make_bv_and(zx, tm->make_bv_not(zy)))),
            "div_zero_cond");
  const Term_* cleared = mux(zero_cond, tm->make_bv_number(0, e + m + 1), r);
  return track(tm->make_bv_or(cleared, tm->make_bv_concat(tm->make_bv_and(not_nan, sign),
                                                          tm->make_bv_number(0, e + m))),
               "div_result");
}

const Term_* FpBvEncoder::encode_sqrt(const Term_* t) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t);
  const uint64_t e = f.exp_width, m = f.mant_width, w = m + 5;
  const Term_* rm = track(enc(t->get_child(0)), "sqrt_arg0");
  const Term_* x = track(enc(t->get_child(1)), "sqrt_arg1");
  const Term_* exponent = sext(enc_get_exponent(x, f, true), 2);
  const Term_* mant = significand_of(x, f);
  enc_normalization_shift(f, exponent, mant, 0, false);
  // An odd exponent is made even by moving one factor of 2 into the radicand. Two's complement
  // handles negatives: -3 has low bit 1, -3 - 1 = -4, and half of that is -2 exactly, so the
  // division never rounds.
  const Term_* odd = track(tm->make_bv_extract(0, 0, exponent), "sqrt_exp_odd_bit");
  const Term_* half = track(
      tm->make_bv_sdiv(tm->make_bv_sub(exponent, zext(odd, e + 1)), tm->make_bv_number(2, e + 2)),
      "sqrt_exp_divided");
  const Term_* radicand =
      track(tm->make_bv_lshl(zext(mant, 4), zext(odd, w - 1)), "sqrt_mant_shifted");
  // The root starts as 1.0 with m+2 fraction bits, which is right because the radicand lies in [1,
  // 4) and its root in [1, 2). The remainder starts as the radicand, scaled alike, minus 1.
  QNumber first;
  BVNumber::pow2(m + 2, first);
  const Term_* q = track(tm->make_bv_number(first, w), "sqrt_q0");
  const Term_* two = tm->make_bv_number(2, w);
  const Term_* r = track(tm->make_bv_sub(tm->make_bv_lshl(radicand, two), q), "sqrt_r0");
  // Decides one bit of the root per round. After round i the remainder is 2^i times (radicand - q
  // squared). Adding a bit b to q changes that by 2q + b after doubling, so the bit is kept when
  // the trial remainder is not negative.
  for (uint64_t i = 1; i <= m + 2; ++i) {
    QNumber bit_value;
    BVNumber::pow2(m + 2 - i, bit_value);
    const Term_* bit = tm->make_bv_number(bit_value, w);
    const Term_* ri = track(tm->make_bv_mul(r, two), "sqrt_ri");
    const Term_* qi = track(tm->make_bv_mul(q, two), "sqrt_qi");
    const Term_* trial = track(tm->make_bv_sub(ri, tm->make_bv_add(qi, bit)), "sqrt_t");
    const Term_* negative = bit_true(track(tm->make_bv_extract(w - 1, w - 1, trial), "sqrt_t_neg"));
    q = track(enc_make_term_ite(negative, q, tm->make_bv_add(q, bit)), "sqrt_q_new");
    r = track(enc_make_term_ite(negative, ri, trial), "sqrt_r_new");
  }
  // The final remainder is zero exactly when the root is exact, so it serves as the sticky bit.
  const Term_* root = track(tm->make_bv_concat(q, nonzero(r)), "sqrt_mant_result");
  // The root's leading one is at bit m+2 of m+5, so there are two leading zeros. Raising the
  // exponent by 2 compensates for what normalization will subtract.
  const Term_* root_exp =
      track(tm->make_bv_add(half, tm->make_bv_number(2, e + 2)), "sqrt_exp_result");
  const Term_* s = sign_of(x, f);
  // A set sign makes the result NaN, and that would include -0. The selection at the end returns
  // zero operands unchanged, so the square root of -0 stays -0.
  const Term_* rounded = enc_do_rounding(rm, f, tm->make_bv_or(enc_is_nan(x, f), s),
                                         tm->make_bv_and(enc_is_inf(x, f), tm->make_bv_not(s)), s,
                                         root_exp, root, 0, false);
  return track(mux(zero_bit(x, f), x, rounded), "sqrt_result");
}

const Term_* FpBvEncoder::encode_cast(const Term_* t) {
  const Format& to = format_of(t);
  const Format& from = format_of(t->get_child(1));
  const Term_* rm = track(enc(t->get_child(0)), "cast_arg0");
  const Term_* x = track(enc(t->get_child(1)), "cast_arg1");
  // Equal formats need no rounding, and the canonical NaN is already right for the target, so the
  // encoding itself is reused whatever the mode is.
  if (from.exp_width == to.exp_width && from.mant_width == to.mant_width) return x;
  check_format(to, false);
  const Term_* exponent = track(enc_get_exponent(x, from, true), "cast_exp1");
  const Term_* s = track(sign_of(x, from), "cast_sign1");
  const Term_* mant = track(significand_of(x, from), "cast_mant1");
  const Term_* inf = track(enc_is_inf(x, from), "cast_inf1");
  const Term_* nan = track(enc_is_nan(x, from), "cast_nan1");
  // A wider exponent makes every subnormal source value normal only when
  // the bias grows by at least the source's significand width; in the tiny
  // formats some stay subnormal, and the rounding pipeline (exact here)
  // places them.
  const bool stays_subnormal =
      to.exp_width > from.exp_width &&
      (uint64_t{1} << (to.exp_width - 1)) - (uint64_t{1} << (from.exp_width - 1)) < from.mant_width;
  // Example for the last case: from 2 exponent and 4 fraction bits to 3 exponent bits the bias
  // grows by 2, less than 4. The smallest source value 2^-4 is below the smallest normal 2^-2 of
  // the target, so it must go through the subnormal shift.
  if (to.exp_width < from.exp_width || to.mant_width < from.mant_width || stays_subnormal) {
    return track(enc_do_rounding(rm, to, nan, inf, s, exponent, mant, 0, true), "cast_result");
  }
  if (to.mant_width > from.mant_width) {
    mant = track(target_manager->make_bv_concat(
                     mant, target_manager->make_bv_number(0, to.mant_width - from.mant_width)),
                 "cast_mant_padded");
  }
  // With a wider exponent the source's subnormals are normal in the target and need their leading
  // one moved to the top. With equal exponent widths they stay subnormal: the hidden bit is clear,
  // and packing writes field 0 beside the padded fraction.
  if (to.exp_width > from.exp_width) {
    exponent = track(sext(exponent, to.exp_width - from.exp_width), "cast_exp_padded");
    enc_normalization_shift(to, exponent, mant, 0, false);
  }
  return track(enc_pack_and_bias(to, nan, inf, s, exponent, mant, nullptr), "cast_result");
}

const Term_* FpBvEncoder::encode_from_bv(const Term_* t, bool is_signed) {
  TermManager* tm = target_manager;
  const Format& f = format_of(t);
  const Term_* rm = enc(t->get_child(0));
  const Term_* v = enc(t->get_child(1));
  const uint64_t w = width(v);
  const Term_* zero = tm->make_bv_number(0, 1);
  const Term_* s = is_signed ? tm->make_bv_extract(w - 1, w - 1, v) : zero;
  // Negating the most negative value returns the same pattern, which is still right because the
  // magnitude is read as unsigned: 1000 in 4 bits is 8.
  const Term_* magnitude =
      is_signed ? enc_make_term_ite(tm->make_not(bit_true(s)), v, tm->make_bv_neg(v)) : v;
  // One bit beyond the sign, so that rounding up past w-1 cannot wrap.
  const Term_* exponent =
      tm->make_bv_number(QNumber(int64_t(w - 1)), std::max<uint64_t>(1, bit_count(w - 1)) + 2);
  // An integer is neither NaN nor infinite, so both bits start as 0 and infinity can only come
  // from overflow. The exponent w-1 places the point after the top bit; leading zeros are unknown,
  // hence limit 0.
  return enc_do_rounding(rm, f, zero, zero, s, exponent, magnitude, 0, false);
}

const Term_* FpBvEncoder::encode_from_sbv(const Term_* t) {
  return encode_from_bv(t, true);
}
const Term_* FpBvEncoder::encode_from_ubv(const Term_* t) {
  return encode_from_bv(t, false);
}

const Term_* FpBvEncoder::encode_round_to_int(const Term_* t) {
  const Format& f = format_of(t);
  check_format(f, true);
  const Term_* rm = track(enc(t->get_child(0)), "round_to_int_arg0");
  const Term_* x = track(enc(t->get_child(1)), "round_to_int_arg1");
  return enc_round_to_integral(rm, x, f);
}

// Works on the significand in place, without the rounding pipeline: clears the bits below the
// point, forms the next integer away from zero as well, and selects between them. It also serves
// encode_to_bv, which needs the integral value before converting.
const Term_* FpBvEncoder::enc_round_to_integral(const Term_* rm, const Term_* x, const Format& f) {
  TermManager* tm = target_manager;
  const uint64_t e = f.exp_width, m = f.mant_width;
  const Term_* exponent = track(enc_get_exponent(x, f, true), "round_to_int_exp1");
  const Term_* s = track(sign_of(x, f), "round_to_int_sign1");
  const Term_* mant = track(significand_of(x, f), "round_to_int_mant1");
  const Term_* inf = track(enc_is_inf(x, f), "round_to_int_inf1");
  const Term_* nan = track(enc_is_nan(x, f), "round_to_int_nan1");
  const Term_* one = tm->make_bv_number(1, 1);
  const Term_* zero_bit = tm->make_bv_number(0, 1);
  // The number of fraction positions of the significand; negative when x is
  // integral already. With few significand bits it can pass what m + 1
  // bits hold (m + bias - 1 at the smallest exponent, 4 in
  // (_ FloatingPoint 3 3)), so it is taken wider and capped at m + 1, where
  // no bit of the significand is left above the point.
  uint64_t d = m + 1;
  while ((uint64_t{1} << (d - 1)) <= m + (uint64_t{1} << (e - 1))) ++d;
  // The number of fraction positions is m minus the exponent. With m = 2, the value 2.5 has
  // significand 101 and exponent 1, so one bit lies below the point.
  const Term_* places =
      tm->make_bv_sub(tm->make_bv_number(QNumber(int64_t(m)), d), sext(exponent, d - e));
  const Term_* integral =
      track(tm->make_bv_extract(d - 1, d - 1, places), "round_to_int_neg_distance");
  const Term_* dist = track(
      enc_make_term_ite(tm->make_bv_slt(tm->make_bv_number(QNumber(int64_t(m + 1)), d), places),
                        tm->make_bv_number(QNumber(int64_t(m + 1)), m + 1),
                        tm->make_bv_extract(m, 0, places)),
      "round_to_int_distance");
  // The unit is the weight of integer 1 within the significand. At the capped distance m+1, for
  // magnitudes below one, it is shifted out and becomes 0; the mask then wraps to all ones and
  // truncation yields zero.
  const Term_* unit =
      track(tm->make_bv_lshl(tm->make_bv_number(1, m + 1), dist), "round_to_int_one");
  const Term_* mask =
      track(tm->make_bv_sub(unit, tm->make_bv_number(1, m + 1)), "round_to_int_mask");
  // If the exponent exceeds m the distance is negative and the mask meaningless, so the
  // significand is passed through. It then equals the truncated one, no rounding is needed, and
  // the other candidates are ignored.
  const Term_* truncated = track(mux(integral, mant, tm->make_bv_and(mant, tm->make_bv_not(mask))),
                                 "round_to_int_zmant");
  const Term_* need =
      track(tm->make_bv_not(tm->make_bv_comp(mant, truncated)), "round_to_int_need_rounding");
  const Term_* sum = tm->make_bv_add(zext(truncated, 1), zext(unit, 1));
  // Moving away from zero can reach the next power of two: 111 plus unit 001 is 1000. The
  // significand becomes that of 1.0 and the exponent has to rise by one.
  const Term_* carry =
      track(tm->make_bv_extract(m + 1, m + 1, sum), "round_to_int_zmant_1_overflow");
  const Term_* tiny =
      track(tm->make_bv_comp(unit, tm->make_bv_number(0, m + 1)), "round_to_int_mant_too_small");
  QNumber top;
  BVNumber::pow2(m, top);
  const Term_* unit_one = tm->make_bv_number(top, m + 1);  // the significand of 1.0
  const Term_* away =
      track(mux(tm->make_bv_or(tiny, carry), unit_one, tm->make_bv_extract(m, 0, sum)),
            "round_to_int_zmant_1");
  // The distances to the two neighbours are compared exactly. For 2.5 the significand 101 lies
  // between 100 and 110, both at distance 1: a tie, and bit 010 of the truncated value is clear,
  // so 2 is even and is chosen.
  const Term_* down =
      track(tm->make_bv_sub(zext(mant, 1), zext(truncated, 1)), "round_to_int_dist_down");
  const Term_* up_dist = track(tm->make_bv_sub(sum, zext(mant, 1)), "round_to_int_dist_up");
  const Term_* tie = track(tm->make_equal(down, up_dist), "round_to_int_tie");
  const Term_* nearest_up = track(tm->make_bv_ult(up_dist, down), "round_to_int_nearest_up");
  const Term_* even =
      track(tm->make_equal(tm->make_bv_and(truncated, unit), tm->make_bv_number(0, m + 1)),
            "round_to_int_zmant_even");
  // Above one half and below one: the only tiny magnitudes that round up.
  const Term_* over_half = tm->make_and(
      tm->make_equal(exponent, literal(QNumber(-1), e)),
      tm->make_not(tm->make_equal(tm->make_bv_extract(m - 1, 0, x), tm->make_bv_number(0, m))));
  const Term_* is_tiny = bit_true(tiny);
  // Magnitudes below one come first because their unit is 0, which makes the distances and the tie
  // test meaningless. The even tie must also precede the general tie.
  const TermList ne_conds{is_tiny, tm->make_and(tie, even), tie, nearest_up, tm->true_term};
  const Term_* ne_value = enc_make_term_cond(
      ne_conds, {enc_make_term_ite(over_half, away, truncated), truncated, away, away, truncated});
  // Records whether the choice above went away from zero. It uses the same condition list, so the
  // two selections cannot disagree; the exponent update below depends on that.
  const Term_* ne_up = enc_make_term_cond(
      ne_conds, {enc_make_term_ite(over_half, one, zero_bit), zero_bit, one, one, zero_bit});
  const TermList mode_conds{tm->make_equal(rm, rne_bv), tm->make_equal(rm, rtz_bv),
                            tm->make_equal(rm, rtp_bv), tm->true_term};
  const Term_* negative = bit_true(s);
  // Toward plus infinity the magnitude grows for positive values only, and toward minus infinity
  // for negative ones only. The result counts only when rounding is needed, so integral inputs are
  // unaffected.
  const Term_* magnitude = enc_make_term_cond(
      mode_conds, {ne_value, truncated, enc_make_term_ite(negative, truncated, away),
                   enc_make_term_ite(negative, away, truncated)});
  const Term_* rounds_up =
      track(enc_make_term_cond(mode_conds, {ne_up, zero_bit, tm->make_bv_not(s), s}),
            "round_to_int_is_rounding_up");
  const Term_* significand = track(mux(need, magnitude, mant), "round_to_int_res_mant");
  const Term_* incr = track(zext(tm->make_bv_and(tm->make_bv_and(carry, need), rounds_up), e - 1),
                            "round_to_int_exp_incr");
  // A magnitude below one that is rounded up becomes exactly 1.0, so its exponent is set to 0
  // outright and not adjusted. One that is rounded down has a zero significand, and packing
  // produces a zero that keeps the sign of x.
  const Term_* to_one = bit_true(tm->make_bv_and(tm->make_bv_and(need, tiny), rounds_up));
  const Term_* exp_out =
      enc_make_term_ite(to_one, tm->make_bv_number(0, e), tm->make_bv_add(exponent, incr));
  return track(enc_pack_and_bias(f, nan, inf, s, exp_out, significand, nullptr),
               "round_to_int_result");
}

// The encoding already is the interchange pattern.
const Term_* FpBvEncoder::encode_as_ieeebv(const Term_* t) {
  return enc(t->get_child(0));
}

// A signed w-bit integer: x rounded to an integral value first, whose
// significand then moves by its exponent without losing bits. Magnitudes
// beyond w bits keep their low bits, and infinities and NaN give some
// fixed pattern: SMT-LIB leaves those results unspecified.
const Term_* FpBvEncoder::encode_to_bv(const Term_* t) {
  TermManager* tm = target_manager;
  const Term_* x_source = t->get_child(1);
  const Format& f = format_of(x_source);
  check_format(f, true);
  const uint64_t e = f.exp_width, m = f.mant_width;
  const uint64_t w = source_manager->get_width_from_type(t->get_type()->get_component(1));
  // Rounding happens before the conversion so that the shifts below can only drop zero bits of a
  // finite value.
  const Term_* r = enc_round_to_integral(enc(t->get_child(0)), enc(x_source), f);
  // Wide enough for the shift distance m - exponent of either sign and for
  // the significand shifted into w bits.
  uint64_t d = e + 2;
  while ((uint64_t{1} << (d - 2)) <= m) ++d;
  const uint64_t n = std::max({w, m + 1, d});
  // NaN and the infinities are read as numbers, as a constant conversion
  // folds them: the all-ones exponent field is 2^(e-1), one past the e-bit
  // signed range, so the exponent is unbiased in n bits, and the
  // significand keeps its hidden bit.
  const Term_* field = enc_get_exponent(r, f, false);
  const Term_* subnormal = tm->make_bv_comp(field, tm->make_bv_number(0, e));
  QNumber bias;
  BVNumber::pow2(e - 1, bias);
  bias -= 1;
  const Term_* exponent = tm->make_bv_add(
      tm->make_bv_sub(zext(field, n - e), tm->make_bv_number(bias, n)), zext(subnormal, n - 1));
  // A positive distance means the significand has fraction positions to shift out; a negative one
  // means the integer is larger than the significand and moves left. With m = 2, the value 16 has
  // significand 100, exponent 4 and distance -2, and 100 moves left to 10000.
  const Term_* dist = tm->make_bv_sub(tm->make_bv_number(QNumber(int64_t(m)), n), exponent);
  const Term_* left = bit_true(tm->make_bv_extract(n - 1, n - 1, dist));
  const Term_* mant = zext(
      tm->make_bv_concat(tm->make_bv_not(subnormal), tm->make_bv_extract(m - 1, 0, r)), n - (m + 1));
  const Term_* magnitude = enc_make_term_ite(left, tm->make_bv_lshl(mant, tm->make_bv_neg(dist)),
                                             tm->make_bv_lshr(mant, dist));
  // The negation is done in n bits and the low w bits are kept, giving the two's complement
  // pattern of a negative integer that fits.
  const Term_* value = tm->make_bv_extract(
      w - 1, 0, enc_make_term_ite(bit_true(sign_of(r, f)), tm->make_bv_neg(magnitude), magnitude));
  // Read as a number, NaN need not be integral (its exponent 2^(e-1) is
  // below m in the tiny formats), and rounding to an integral value leaves
  // it NaN: the shift above would truncate it. NaN is one value, so its
  // result is the folded constant of each rounding mode.
  TermList nan_values;
  for (auto mode : {IEEEFloat::ROUND_NEAREST_EVEN, IEEEFloat::ROUND_ZERO, IEEEFloat::ROUND_PLUS_INF,
                    IEEEFloat::ROUND_MINUS_INF}) {
    IEEEFloat nan(f, mode);
    nan.self_nan();
    QNumber pattern;
    // Evaluates the constant conversion of NaN for the given mode and stores its w-bit pattern, so
    // that a symbolic operand that turns out to be NaN agrees with a constant one.
    BVNumber::twos_complement(nan.to_integer(w), static_cast<unsigned long>(w), pattern);
    nan_values.push_back(tm->make_bv_number(pattern, w));
  }
  const Term_* rm = enc(t->get_child(0));
  // The conditions must follow the order in which the values were collected: nearest-even, zero,
  // plus infinity, minus infinity.
  const Term_* nan_value =
      enc_make_term_cond({tm->make_equal(rm, rne_bv), tm->make_equal(rm, rtz_bv),
                          tm->make_equal(rm, rtp_bv), tm->true_term},
                         nan_values);
  return track(enc_make_term_ite(bit_true(enc_is_nan(r, f)), nan_value, value), "to_bv_result");
}

}  // namespace brox::fp
