// Translates floating-point terms of a source term manager into bit-vector
// terms of a target manager with exact IEEE-754 semantics. A value becomes
// the bit vector of its interchange pattern (sign, biased exponent,
// fraction), a rounding mode a 2-bit vector (0 nearest-even, 1 toward zero,
// 2 toward +infinity, 3 toward -infinity) and a predicate a Boolean term.
// Every NaN the encoding produces, and every fresh variable that forms a NaN,
// is the one canonical NaN pattern, so equality of encodings is the identity
// of floating-point values.
//
// The encoder asserts nothing: each call returns the encoding with the side
// constraints the caller must assert, and remembers the source bit-vector
// terms it replaced by fresh variables until `get_new_bv_terms` hands them
// out. Both managers stay the caller's; the encoder owns only its logger
// while none is set.
#ifndef SMTSOLVER_FP_FPBVENCODER_H
#define SMTSOLVER_FP_FPBVENCODER_H

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class Logger;
class TerminationTest;
class TermManager;

namespace fp {

class FpBvEncoder {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  enum FpComp { COMP_LT = 0, COMP_LE = 1, COMP_EQ = 2 };
  using Format = IEEEFloat::format;

  // config may be null (then "theory.fp.minmax_zero_mode" counts as 0).
  FpBvEncoder(TermManager* source, TermManager* target, Configuration::Theory::Fp* config);
  ~FpBvEncoder();
  FpBvEncoder(const FpBvEncoder&) = delete;
  FpBvEncoder& operator=(const FpBvEncoder&) = delete;

  // The logger stays the caller's.
  void set_logger(Logger* l);
  void set_termination_test(const TerminationTest* t) { stop_test = t; }
  void set_debug_flag(bool b) { tracking_enabled = b; }

  // The target term encoding t; *constraints receives exactly the side
  // constraints this call produced (its old content is discarded).
  const Term_* get_bv_encoding(const Term_* t, TermList* constraints);
  // Moves the source bit-vector terms that received fresh variables since
  // the last call into out; false (out untouched) when there are none.
  bool get_new_bv_terms(TermList& out);
  const Term_* get_cached(const Term_* t) const;
  // Forgets the encodings of t and of everything encoded after it.
  void retract_upto(const Term_* t);
  // Forgets the encodings made since the trail had this length.
  void retract_to(size_t trail_length);

  // Operator encoders: each reads its arguments' encodings from the cache.
  const Term_* encode_equality(const Term_* t);
  const Term_* encode_fp_equal(const Term_* t);
  const Term_* encode_lt(const Term_* t);
  const Term_* encode_le(const Term_* t);
  const Term_* encode_neg(const Term_* t);
  const Term_* encode_abs(const Term_* t);
  const Term_* encode_min(const Term_* t);
  const Term_* encode_max(const Term_* t);
  const Term_* encode_from_ieeebv(const Term_* t);
  const Term_* encode_isnan(const Term_* t);
  const Term_* encode_isinf(const Term_* t);
  const Term_* encode_iszero(const Term_* t);
  const Term_* encode_issubnormal(const Term_* t);
  const Term_* encode_isnormal(const Term_* t);
  const Term_* encode_isneg(const Term_* t);
  const Term_* encode_ispos(const Term_* t);
  const Term_* encode_add(const Term_* t);
  const Term_* encode_sub(const Term_* t);
  const Term_* encode_mul(const Term_* t);
  const Term_* encode_div(const Term_* t);
  const Term_* encode_sqrt(const Term_* t);
  const Term_* encode_cast(const Term_* t);
  const Term_* encode_round_to_int(const Term_* t);
  const Term_* encode_from_sbv(const Term_* t);
  const Term_* encode_from_ubv(const Term_* t);
  const Term_* encode_to_bv(const Term_* t);
  const Term_* encode_as_ieeebv(const Term_* t);
  // x rounded to an integral value of its format.
  const Term_* enc_round_to_integral(const Term_* rm, const Term_* x, const Format& f);
  const Term_* enc_add_sub(const Term_* t, bool subtract);
  // The sign of a zero sum or difference of x and y (y not yet negated).
  const Term_* enc_add_sub_res_zero_sign(const Term_* rm, const Format& f, bool subtract,
                                         const Term_* x, const Term_* y);

  // Leaves.
  const Term_* encode_rounding(const Term_* t);
  const Term_* encode_bv_constant(const Term_* t);
  const Term_* encode_number(const Term_* t);
  const Term_* encode_constant(const Term_* t);

  // Shared helpers over encoded values x of a format.
  const Term_* enc_fp_comparison(const Term_* t, FpComp c);
  const Term_* enc_is_nan(const Term_* x, const Format& f);
  const Term_* enc_is_inf(const Term_* x, const Format& f);
  const Term_* enc_get_exponent(const Term_* x, const Format& f, bool unbiased);
  const Term_* enc_make_term_ite(const Term_* c, const Term_* a, const Term_* b);
  const Term_* enc_make_term_cond(const TermList& conds, const TermList& values);
  void debug_track_term(const Term_* t, const char* name);

  // Rounding of an unrounded result: nan and inf flags, sign (1-bit
  // vectors), unbiased exponent E (two's complement, any width) and
  // significand M whose top bit weighs 2^E. limit bounds the normalizing
  // shift (0: none, division gives 2); wide is set for a conversion to a
  // narrower format.
  const Term_* enc_do_rounding(const Term_* rm, const Format& f, const Term_* nan, const Term_* inf,
                               const Term_* sign, const Term_* exponent, const Term_* significand,
                               unsigned limit, bool wide);
  void enc_normalization_shift(const Format& f, const Term_*& exponent, const Term_*& significand,
                               unsigned limit, bool wide);
  void enc_normalization_shift_const(const Format& f, const Term_*& exponent,
                                     const Term_*& significand, unsigned limit);
  void enc_normalization_shift_linear(const Format& f, const Term_*& exponent,
                                      const Term_*& significand, unsigned limit);
  void enc_normalization_shift_log(const Format& f, const Term_*& exponent,
                                   const Term_*& significand);
  void enc_denormalization_shift(const Format& f, const Term_*& exponent,
                                 const Term_*& significand);
  void enc_round_mantissa(const Term_* rm, const Format& f, const Term_* sign,
                          const Term_*& exponent, const Term_*& significand,
                          const Term_*& correction, bool wide);
  void enc_round_exponent(const Format& f, const Term_* nan, const Term_* significand,
                          const Term_*& exponent, const Term_*& inf, const Term_*& correction);
  // E has e bits and M m+1 bits; correction may be null.
  const Term_* enc_pack_and_bias(const Format& f, const Term_* nan, const Term_* inf,
                                 const Term_* sign, const Term_* exponent, const Term_* significand,
                                 const Term_* correction);

 private:
  using Encoder = const Term_* (FpBvEncoder::*)(const Term_*);

  const Term_* encode_node(const Term_* u);
  const Term_* enc(const Term_* source) const;
  const Format& format_of(const Term_* source_fp_term) const;
  const Term_* fresh(const char* prefix, uint32_t& counter, const DataType* sort);
  const Term_* nan_literal(const Format& f);
  const Term_* is_zero(const Term_* x, const Format& f);
  std::pair<const Term_*, const Term_*> special_parts(const Term_* x, const Format& f);
  const Term_* bit_true(const Term_* bit);
  const Term_* mux(const Term_* sel, const Term_* a, const Term_* b);
  const Term_* source_lt(const Term_* p, const Term_* q);
  const Term_* enc_min_max(const Term_* t, bool is_max);
  const Term_* signed_not_nan(const Term_* t, bool negative);
  uint64_t width(const Term_* bv) const;
  const Term_* sext(const Term_* bv, uint64_t amount);
  const Term_* zext(const Term_* bv, uint64_t amount);
  const Term_* literal(const QNumber& value, uint64_t w);
  const Term_* nonzero(const Term_* bv);
  const Term_* track(const Term_* t, const char* name);
  const Term_* sign_of(const Term_* x, const Format& f);
  const Term_* significand_of(const Term_* x, const Format& f);
  const Term_* zero_bit(const Term_* x, const Format& f);
  const Term_* encode_from_bv(const Term_* t, bool is_signed);
  void check_format(const Format& f, bool exponent_within_significand) const;

 public:
  TermManager* source_manager;
  TermManager* target_manager;
  Logger* active_logger;
  bool logger_owned = true;
  bool tracking_enabled = false;
  const TerminationTest* stop_test = nullptr;
  Configuration::Theory::Fp* fp_config;
  hsh::HashMap<uint32_t, Encoder> op_table;
  const Term_* rne_bv;
  const Term_* rtz_bv;
  const Term_* rtp_bv;
  const Term_* rtn_bv;
  hsh::HashMap<const Term_*, const Term_*> encoding_cache;
  TermList side_constraints;
  hsh::HashMap<const Term_*, const Term_*> ite_abstractions;
  TermList visit_stack;
  TermList encode_trail;
  std::ostringstream name_buffer;
  uint32_t rounding_counter = 1;
  uint32_t fresh_counter = 1;
  uint32_t ite_counter = 1;
  TermList new_bv_sources;
};

}  // namespace fp
}  // namespace brox

#endif
