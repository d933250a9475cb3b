/*
 * Works out the exact limits and best values that bit-vector and floating-point objectives are
 * built from.
 */
#include "smtsolver/opt/Objective.h"

namespace brox::opt {

QNumber power_of_two(uint64_t e) {
  QNumber r(1);
  for (uint64_t i = 0; i < e; ++i) r *= QNumber(2);
  return r;
}

namespace {

IEEEFloat infinity(const IEEEFloat::format& f, bool negative) {
  IEEEFloat x(f, IEEEFloat::ROUND_NEAREST_EVEN);
  x.self_inf(negative);
  return x;
}

}  // namespace

QNumber BvObjective::lower_sentinel_of(bool is_signed, uint64_t width) {
  if (!is_signed) return QNumber(-1);
  // Signed width 8 gives -128 - 1 = -129, one below the domain. The width must be at least 1, as
  // width - 1 is computed unsigned.
  return power_of_two(width - 1).neg() - QNumber(1);
}

QNumber BvObjective::upper_sentinel_of(bool is_signed, uint64_t width) {
  return is_signed ? power_of_two(width - 1) : power_of_two(width);
}

QNumber BvObjective::best_value_of(opt::goal goal, bool is_signed, uint64_t width) {
  QNumber best = goal == maximize ? upper_sentinel_of(is_signed, width) - QNumber(1)
                                  : lower_sentinel_of(is_signed, width) + QNumber(1);
  // A negative optimum becomes its two's complement pattern: minimizing signed width 8 starts at
  // -129 + 1 = -128, and adding 256 gives 128.
  if (best.sign() < 0) best += power_of_two(width);
  return best;
}

FpObjective::FpObjective(opt::goal goal, const Term_* term, const Term_* search_variable,
                         const Term_* constraint, const IEEEFloat::format& format,
                         QNumber best_value)
    : Objective(goal, term, search_variable, constraint),
      format(format),
      lower_sentinel(infinity(format, true)),
      upper_sentinel(infinity(format, false)),
      best_value(std::move(best_value)) {}

QNumber FpObjective::best_value_of(opt::goal goal, const IEEEFloat::format& format) {
  IEEEFloat best = IEEEFloat::max_value(format);
  // The finite range is symmetric around zero, so the least finite number is the greatest one
  // negated.
  if (goal == minimize) best.self_neg();
  return best.get_bits();
}

}  // namespace brox::opt
