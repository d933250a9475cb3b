// Interpolation of bit-vector conflicts through linear integer arithmetic:
// A and B are encoded into integer formulas that share the variables of the
// shared words, and one integer constant per compound word common to both;
// the integer engine's interpolant is translated back into bit-vectors and
// accepted only when a bounded bit-vector check confirms it.
#ifndef SMTSOLVER_BV_LAZY_LIAINTERPOLATOR_H
#define SMTSOLVER_BV_LAZY_LIAINTERPOLATOR_H

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermManager;
class StdTermSimplifier;

namespace itp {
class TheoryAtomClassifier;
}

namespace bv::lazy {

class BvLiaEncoder;
class BvProof;

class LiaInterpolator {
 public:
  explicit LiaInterpolator(TermManager* manager) : manager(manager) {}
  ~LiaInterpolator();
  LiaInterpolator(const LiaInterpolator&) = delete;
  LiaInterpolator& operator=(const LiaInterpolator&) = delete;
  void set_logger(Logger* l) { logger = l; }

  void init(itp::TheoryAtomClassifier* classifier, BvProof* conflict);
  // The interpolant init decided, or one that passed check_bv_interpolant,
  // or null. The two-stage search of the bit-level constraints is not
  // offered: nothing asks for it, so two_stage must be false.
  const Term_* get_interpolant(bool two_stage);
  void encode_into_lia(const Term_* a, const Term_* b);
  bool check_bv_interpolant(const Term_* candidate);
  const Term_* make_bv_interpolant(const Term_* lia_term);
  uint64_t get_width(const Term_* t) const;

 private:
  void release();
  void log_outcome(const char* outcome, const char* detail = "");

  TermManager* manager;
  Logger* logger = nullptr;
  itp::TheoryAtomClassifier* classifier = nullptr;
  TermManager* lia_manager = nullptr;
  StdTermSimplifier* lia_simplifier = nullptr;
  BvLiaEncoder* encoder = nullptr;
  const Term_* enc_a = nullptr;
  const Term_* enc_b = nullptr;
  const Term_* side_a = nullptr;
  const Term_* side_b = nullptr;
  const Term_* result = nullptr;
  const Term_* bv_a = nullptr;
  const Term_* bv_b = nullptr;
};

}  // namespace bv::lazy
}  // namespace brox

#endif
