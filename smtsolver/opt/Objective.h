// What one optimization search minimizes or maximizes. Objectives are
// immutable records made by the search factory and owned by the search built
// on them; the terms they name belong to the term manager.
#ifndef SMTSOLVER_OPT_OBJECTIVE_H
#define SMTSOLVER_OPT_OBJECTIVE_H

#include <cstdint>
#include <utility>

#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/foundation/QNumber.h"

namespace brox {

class Term_;

namespace opt {

enum goal : int32_t { minimize = 0, maximize = 1 };

QNumber power_of_two(uint64_t e);

class Objective {
 public:
  Objective(opt::goal goal, const Term_* term, const Term_* search_variable,
            const Term_* constraint)
      : goal(goal), term(term), search_variable(search_variable), constraint(constraint) {}
  Objective(const Objective&) = delete;
  Objective& operator=(const Objective&) = delete;
  virtual ~Objective() = default;

  const opt::goal goal;
  // The term as the user gave it (for minmax and maxmin: the fresh constant
  // bounding the list).
  const Term_* const term;
  // The term every bound is stated on and whose model value is read.
  const Term_* const search_variable;
  // The caller's constraint and the definition of the cost variable.
  const Term_* const constraint;
};

// An Int or Real objective.
class LaObjective : public Objective {
 public:
  using Objective::Objective;
};

// A bit-vector objective: its sentinels lie one beyond each end of the
// domain, and its best value is the bit pattern of the domain's optimum.
class BvObjective : public Objective {
 public:
  BvObjective(opt::goal goal, const Term_* term, const Term_* search_variable,
              const Term_* constraint, bool is_signed, uint64_t width, QNumber lower_sentinel,
              QNumber upper_sentinel, QNumber best_value)
      : Objective(goal, term, search_variable, constraint),
        is_signed(is_signed),
        width(width),
        lower_sentinel(std::move(lower_sentinel)),
        upper_sentinel(std::move(upper_sentinel)),
        best_value(std::move(best_value)) {}

  // The sentinels and best value of a domain, as the factory computes them.
  static QNumber lower_sentinel_of(bool is_signed, uint64_t width);
  static QNumber upper_sentinel_of(bool is_signed, uint64_t width);
  static QNumber best_value_of(opt::goal goal, bool is_signed, uint64_t width);

  const bool is_signed;
  const uint64_t width;
  const QNumber lower_sentinel;
  const QNumber upper_sentinel;
  const QNumber best_value;
};

// A floating-point objective; its sentinels are the format's infinities and
// its best value the bit pattern of the best finite number.
class FpObjective : public Objective {
 public:
  FpObjective(opt::goal goal, const Term_* term, const Term_* search_variable,
              const Term_* constraint, const IEEEFloat::format& format, QNumber best_value);

  static QNumber best_value_of(opt::goal goal, const IEEEFloat::format& format);

  const IEEEFloat::format format;
  const IEEEFloat lower_sentinel;
  const IEEEFloat upper_sentinel;
  const QNumber best_value;
};

}  // namespace opt
}  // namespace brox

#endif
