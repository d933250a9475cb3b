// The encoders of the arithmetic operators the arithmetic solvers do not
// handle: congruence, floor, products (an if-then-else tree of numerals as a
// factor, and the sign of a product), real division, logarithm, power and
// arcsine.
#ifndef SMTSOLVER_PREPROCESSING_ARITHENCODERS_H
#define SMTSOLVER_PREPROCESSING_ARITHENCODERS_H

#include "smtsolver/preprocessing/ConstraintEncoder.h"

namespace brox {

using EncFun = ConstraintEncoder::enc_fun;
using EncSet = ConstraintEncoder::TermSet;

// (a = b mod m) as a = b + m·x when true and a = y + b + m·x with
// 1 <= y <= m - 1 when false; with `residue_cases`, for a small modulus,
// also the cases of y, guarded by the congruence.
class IntModCongrEncoder : public EncFun {
 public:
  explicit IntModCongrEncoder(bool residue_cases = false) : residue_cases(residue_cases) {}
  SymbolTag::tag get_tag() const override { return SymbolTag::INT_MOD_CONGR; }
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet& added) override;

 private:
  bool residue_cases;
};

// t <= x < t + 1 for t = floor(x); with `remainders`, where m·x is an
// integer for some integer m, m·x = m·t + r with a fresh integer remainder
// 0 <= r < m instead.
class FloorEncoder : public EncFun {
 public:
  explicit FloorEncoder(bool remainders = true) : remainders(remainders) {}
  SymbolTag::tag get_tag() const override { return SymbolTag::FLOOR; }
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet& added) override;

 private:
  bool remainders;
};

class TimesIteEncoder : public EncFun {
 public:
  SymbolTag::tag get_tag() const override { return SymbolTag::TIMES; }
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet& added) override;
};

class TimesZeroLineEncoder : public EncFun {
 public:
  SymbolTag::tag get_tag() const override { return SymbolTag::TIMES; }
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet& added) override;
};

// The function whose value a real division by zero takes: (/ x 0) is
// (f x), so equal dividends give equal quotients. Null until made.
const Symbol* division_by_zero_function(const TermManager* mgr);

class DivideEncoder : public EncFun {
 public:
  SymbolTag::tag get_tag() const override { return SymbolTag::DIVIDE; }
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet& added) override;

 private:
  const Symbol* division = nullptr;  // the value of a division by zero
};

class LogEncoder : public EncFun {
 public:
  SymbolTag::tag get_tag() const override { return SymbolTag::LOG; }
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet& added) override;
};

class PowEncoder : public EncFun {
 public:
  SymbolTag::tag get_tag() const override { return SymbolTag::POW; }
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet& added) override;
};

class ASinEncoder : public EncFun {
 public:
  SymbolTag::tag get_tag() const override { return SymbolTag::ASIN; }
  bool operator()(TermManager* mgr, const Term_* t, TermList& constraints, EncSet& added) override;
};

}  // namespace brox

#endif
