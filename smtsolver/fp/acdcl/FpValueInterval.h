// The interval of possible values of one floating-point term, in the packed
// order of its format, and the abstract element mapping terms to intervals.
// Bounds are kept as stacks so that the bounds trail can undo tightenings in
// order; propagation overwrites the top bounds of its own working copies.
#ifndef SMTSOLVER_FP_ACDCL_FPVALUEINTERVAL_H
#define SMTSOLVER_FP_ACDCL_FPVALUEINTERVAL_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/IEEEFloat.h"

namespace brox {

class Term_;
class TermManager;

namespace fp {

class FpBoundElement;

// a <=p b and a <p b, the packed comparisons.
inline bool packed_le(const IEEEFloat& a, const IEEEFloat& b) {
  return IEEEFloat::Packed(a) <= IEEEFloat::Packed(b);
}
inline bool packed_lt(const IEEEFloat& a, const IEEEFloat& b) {
  return !packed_le(b, a);
}
inline bool same_bits(const IEEEFloat& a, const IEEEFloat& b) {
  return IEEEFloat::Packed(a) == IEEEFloat::Packed(b);
}

class FpValueInterval {
 public:
  static constexpr bool INFO_UPPER = false;
  static constexpr bool INFO_LOWER = true;

  // [NaN, +infinity]: every value of the format.
  void init(const IEEEFloat::format& f);
  // As above for the term's format; a numeral gets the singleton of its value.
  void init(TermManager* tm, const Term_* t);
  bool initialised() const { return !info.empty(); }

  // Whether the bound holds for every value (true), for none (false), or
  // for some only. The interval must be initialised and of e's format.
  lbool eval(const FpBoundElement& e) const;
  bool empty() const { return initialised() && packed_lt(upper(), lower()); }
  bool singleton() const { return initialised() && same_bits(lower(), upper()); }

  const IEEEFloat& lower() const { return lowers.back(); }
  const IEEEFloat& upper() const { return uppers.back(); }
  IEEEFloat& lower() { return lowers.back(); }
  IEEEFloat& upper() { return uppers.back(); }

  std::string to_str() const;

  std::vector<IEEEFloat> lowers;
  std::vector<IEEEFloat> uppers;
  // One entry per push onto either stack, in push order.
  std::vector<bool> info;
  // How many pushes narrowed the interval so far; pops leave it alone.
  uint64_t narrowings = 0;
};

std::ostream& operator<<(std::ostream& out, const FpValueInterval& i);

class FpValueElement : public hsh::HashMap<const Term_*, FpValueInterval> {
 public:
  std::string to_str() const;
};

std::ostream& operator<<(std::ostream& out, const FpValueElement& e);

}  // namespace fp
}  // namespace brox

#endif
