// The encoders of the operators that cross between theories or whose result
// the standard leaves open: integer to bit-vector and back (so that the
// arithmetic and bit-vector solvers agree on a converted term), bit-vector
// and division and remainder by zero as an unspecified function of the
// dividend, and fp.min and fp.max of two zeros as an unspecified zero.
#ifndef SMTSOLVER_PREPROCESSING_BVFPENCODERS_H
#define SMTSOLVER_PREPROCESSING_BVFPENCODERS_H

#include <cstdint>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/preprocessing/ConstraintEncoder.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

class IntToBvEncoder : public ConstraintEncoder::enc_fun {
 public:
  SymbolTag::tag get_tag() const override { return SymbolTag::INT_TO_BV; }
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                  ConstraintEncoder::TermSet& added) override;
};

// An encoder that serves the operator given at construction.
class TaggedEncoder : public ConstraintEncoder::enc_fun {
 public:
  explicit TaggedEncoder(SymbolTag::tag tag) : tag(tag) {}
  SymbolTag::tag get_tag() const override { return tag; }

 protected:
  SymbolTag::tag tag;
};

// INT_FROM_UBV or INT_FROM_SBV.
class IntFromBvEncoder : public TaggedEncoder {
 public:
  using TaggedEncoder::TaggedEncoder;
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                  ConstraintEncoder::TermSet& added) override;
};

// BV_UDIV, BV_SDIV, BV_UREM or BV_SREM: one function per width, so the same
// dividend has the same quotient (or remainder) wherever the divisor is 0.
class BvDivEncoder : public TaggedEncoder {
 public:
  using TaggedEncoder::TaggedEncoder;
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                  ConstraintEncoder::TermSet& added) override;

 private:
  hsh::HashMap<uint64_t, const Symbol*> functions;
};

// FP_MIN or FP_MAX: of a positive and a negative zero the standard leaves
// either zero as the result, so the result is an unspecified function of the
// two arguments, one per format, known only to be a zero.
class FpMinMaxEncoder : public TaggedEncoder {
 public:
  using TaggedEncoder::TaggedEncoder;
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints,
                  ConstraintEncoder::TermSet& added) override;

 private:
  TermManager::FormatMap functions;
};

}  // namespace brox

#endif
