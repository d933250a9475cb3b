/*
 * Sets up the value range of a term, decides bounds against it and prints it. The lower, upper and
 * info stacks grow together.
 */
#include "smtsolver/fp/acdcl/FpValueInterval.h"

#include <sstream>

#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::fp {

void FpValueInterval::init(const IEEEFloat::format& f) {
  // NaN and +infinity are the ends of the packed order, so this range excludes nothing.
  IEEEFloat lo(f, IEEEFloat::ROUND_NEAREST_EVEN);
  lo.self_nan();
  IEEEFloat hi(f, IEEEFloat::ROUND_NEAREST_EVEN);
  hi.self_inf(false);
  lowers.push_back(lo);
  uppers.push_back(hi);
  info.push_back(INFO_UPPER);
}

void FpValueInterval::init(TermManager* tm, const Term_* t) {
  const IEEEFloat::format& f = *tm->get_fp_format(t->get_type());
  init(f);
  // Only a constant with a registered number is narrowed to a single point; other terms keep the
  // full range.
  if (t->get_arity() != 0) return;
  auto num = tm->number_values.find(t->get_symbol());
  if (num == tm->number_values.end()) return;
  const IEEEFloat v = IEEEFloat::from_bits(num->second, f);
  lower() = v;
  upper() = v;
}

// For the range [1, 4], x >= 5 is false, x >= 1 is true and x >= 2 is undecided; likewise x <= 0
// is false, x <= 4 true and x <= 3 undecided.
lbool FpValueInterval::eval(const FpBoundElement& e) const {
  if (e.is_lower) {
    if (packed_lt(upper(), e.value)) return l_False;
    return packed_lt(lower(), e.value) ? l_Undef : l_True;
  }
  if (packed_lt(e.value, lower())) return l_False;
  return packed_lt(e.value, upper()) ? l_Undef : l_True;
}

std::string FpValueInterval::to_str() const {
  if (info.empty()) return "[EMPTY]";
  // The trailing number is the height of the stack.
  return "[" + lower().to_str() + ":" + upper().to_str() + "]" + std::to_string(info.size());
}

std::ostream& operator<<(std::ostream& out, const FpValueInterval& i) {
  return out << i.to_str();
}

std::string FpValueElement::to_str() const {
  std::ostringstream out;
  for (const auto& [t, interval] : *this)
    out << t->to_shallow_str() << "{" << t->get_id() << "} := " << interval << "\n";
  return out.str();
}

std::ostream& operator<<(std::ostream& out, const FpValueElement& e) {
  return out << e.to_str();
}

}  // namespace brox::fp
