// Encoding of bit-vector formulas into linear integer arithmetic, for
// interpolating bit-vector conflicts with the integer engine, and the
// translation of integer formulas back into bit-vectors. A word of width w
// is the integer of its unsigned value; words and slices get fresh integer
// variables with their ranges, wrap-around gets auxiliary multiples of 2^w,
// and operators without a compact integer form are expanded bit by bit, their
// constraints kept in a list of their own.
#ifndef SMTSOLVER_BV_LAZY_BVLIAENCODER_H
#define SMTSOLVER_BV_LAZY_BVLIAENCODER_H

#include <gmpxx.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

class TermManager;

namespace bv::lazy {

// 2^k.
mpz_class power_of_two(uint64_t k);

class BvLiaEncoder {
 public:
  struct BvChunk {
    uint64_t start;
    uint64_t length;
    bool value;
  };
  using TermMap = hsh::HashMap<const Term_*, const Term_*>;

  // make_bv meets a term it has no bit-vector form for.
  class untranslatable : public Exception {
   public:
    explicit untranslatable(const std::string& msg) : Exception(msg, true) {}
  };

  BvLiaEncoder(TermManager* bv_manager, TermManager* lia_manager);
  BvLiaEncoder(const BvLiaEncoder&) = delete;
  BvLiaEncoder& operator=(const BvLiaEncoder&) = delete;

  // (encoding conjoined with the main constraints, true conjoined with the
  // bit-level constraints); both lists are empty afterwards.
  std::pair<const Term_*, const Term_*> operator()(const Term_* formula);
  void clear_nonconst_cache();
  const Term_* make_bv(const Term_* lia_formula, bool unsigned_mode);
  // make_bv in unsigned mode of a formula rewritten so that no value it
  // compares, divides or reduces wraps around: the result holds for a word
  // assignment exactly when the integer formula holds for the words' values.
  // Raises untranslatable where that form does not exist.
  const Term_* make_exact_bv(const Term_* lia_formula);
  const Term_* get(const Term_* t) const;
  uint64_t get_width(const Term_* t) const;
  VisitResult visit(const Term_* t, bool pre);

  const Term_* encode_constant(const Term_* t);
  const Term_* encode_bv_number(const Term_* t);
  const Term_* encode_equal(const Term_* t);
  const Term_* encode_bv_concat(const Term_* t);
  const Term_* encode_bv_extract(const Term_* t);
  const Term_* encode_bv_leq(const Term_* t, bool strict, bool is_unsigned);
  const Term_* encode_bv_plus(const Term_* t);
  const Term_* encode_bv_neg(const Term_* t);
  const Term_* encode_bv_times(const Term_* t);
  const Term_* encode_bv_div(const Term_* t);
  const Term_* encode_bv_rem(const Term_* t);
  const Term_* encode_bv_shift(const Term_* t);
  const Term_* encode_bv_and(const Term_* t);
  const Term_* encode_bv_or(const Term_* t);
  const Term_* encode_bv_xor(const Term_* t);
  const Term_* encode_bv_not(const Term_* t);
  const Term_* encode_bv_zext(const Term_* t);
  const Term_* encode_bv_sext(const Term_* t);

  const Term_* lia_variable(const Term_* t, uint64_t hi, uint64_t lo);
  const Term_* get_fresh_var(bool sigma);
  const Term_* get_fresh_bool_var();
  const Term_* get_fresh_range_var(const mpz_class& n);
  void push_constr(const Term_* c);
  void push_sigma_constr(const Term_* s, const mpz_class& lo, const mpz_class& hi);
  void bitblast(const Term_* t);
  const Term_* get_bit(const Term_* t, uint64_t i);
  const Term_* get_sign_bit(const Term_* t);
  void add_ite_constr(const Term_* b, const Term_* c, const Term_* then_f, const Term_* else_f);
  bool get_bv_number_chunks(const Term_* t, std::vector<BvChunk>& chunks) const;
  const Term_* extend(const Term_* t, uint64_t width, bool zero);

  TermManager* bv_manager;
  TermManager* lia_manager;
  TermMap cache;
  TermMap lia_to_bv;
  std::vector<const Term_*> constraints;
  std::vector<const Term_*> bit_constraints;
  std::vector<const Term_*>* current_constraints = &constraints;
  hsh::HashSet<const Term_*> bitblasted;
  // The terms of the current walk whose operands are being encoded: only
  // these are encoded after them. A term already encoded when the walk meets
  // it (a slice of a compound word can come back from simplification as the
  // term itself) keeps its encoding, and its operands are never reached.
  hsh::HashSet<const Term_*> opened;

 private:
  // Points recording at the bit-level list for one operator's expansion and
  // back at the list it pointed at before, also when an error leaves.
  class BitLevel {
   public:
    explicit BitLevel(BvLiaEncoder* e) : e(e), saved(e->current_constraints) {
      e->current_constraints = &e->bit_constraints;
    }
    ~BitLevel() { e->current_constraints = saved; }
    BitLevel(const BitLevel&) = delete;
    BitLevel& operator=(const BitLevel&) = delete;

   private:
    BvLiaEncoder* e;
    std::vector<const Term_*>* saved;
  };

  bool bv_numeral(const Term_* t, mpz_class* value) const;
  bool lia_numeral(const Term_* t, mpz_class* value) const;
  const Term_* num(const mpz_class& v);
  const Term_* pow2(uint64_t k);
  const Term_* do_get_bv_neg(const Term_* y, uint64_t w);
  const Term_* negated(const Term_* v, const Term_* y, uint64_t w);
  const Term_* plus(const Term_* a, const Term_* b);
  const Term_* times(const mpz_class& c, const Term_* y);
  const Term_* leq(const Term_* a, const Term_* b);
  const Term_* eq(const Term_* a, const Term_* b);
  const Term_* lor(const Term_* a, const Term_* b);
  const Term_* land(const Term_* a, const Term_* b);
  const Term_* lnot(const Term_* a);
  const Term_* floor_of(const mpz_class& divisor, const Term_* a);
  const Term_* store(const Term_* t, const Term_* e);
  const Term_* do_encode_bv_times(const Term_* y, const Term_* q, uint64_t m);
  std::pair<const Term_*, const Term_*> do_encode_bv_udiv_rem(const Term_* x, const Term_* y,
                                                              uint64_t m);
  void signed_magnitudes(const Term_* t, const Term_*& m1, const Term_*& m2, const Term_*& sa,
                         const Term_*& sb);
  void push_by_signs(const Term_* v, const Term_* r, uint64_t w, const Term_* sa, const Term_* sb,
                     bool negated_when_signs_differ);
  void walk(const Term_* formula);
};

// Encodes one formula with a temporary encoder over one manager; known gives
// the encodings of uninterpreted constants to reuse and receives the whole
// cache, constraints the main and then the bit-level constraints.
const Term_* get_lia_encoding(TermManager* manager, const Term_* formula,
                              BvLiaEncoder::TermMap& known, std::vector<const Term_*>& constraints);

}  // namespace bv::lazy
}  // namespace brox

#endif
