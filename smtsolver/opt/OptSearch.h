// Optimization objectives and the searches that the theory solvers are
// handed by `optimization_set`. Only what the solvers read of a search is
// here: its kind, and for a bit-vector search its objective.
#ifndef SMTSOLVER_OPT_OPTSEARCH_H
#define SMTSOLVER_OPT_OPTSEARCH_H

#include <cstdint>
#include <memory>
#include <utility>

#include "smtsolver/foundation/QNumber.h"

namespace brox {

class Term_;

namespace opt {

enum goal : int32_t { minimize = 0, maximize = 1 };

// What one search minimizes or maximizes; immutable, the terms belong to
// the term manager.
class Objective {
 public:
  Objective(opt::goal goal, const Term_* term, const Term_* search_variable,
            const Term_* constraint)
      : goal(goal), term(term), search_variable(search_variable), constraint(constraint) {}
  Objective(const Objective&) = delete;
  Objective& operator=(const Objective&) = delete;
  virtual ~Objective() = default;

  const opt::goal goal;
  // The term as the user gave it.
  const Term_* const term;
  // The term every bound is stated on and whose model value is read.
  const Term_* const search_variable;
  const Term_* const constraint;
};

// A bit-vector objective: its domain's sentinels lie one beyond each end,
// and its best value is the bit pattern of the domain's optimum.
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

  const bool is_signed;
  const uint64_t width;
  const QNumber lower_sentinel;
  const QNumber upper_sentinel;
  const QNumber best_value;
};

class OptSearch {
 public:
  OptSearch() = default;
  OptSearch(const OptSearch&) = delete;
  OptSearch& operator=(const OptSearch&) = delete;
  virtual ~OptSearch() = default;
};

// A search over a bit-vector objective, which it owns.
class BvOptSearch : public OptSearch {
 public:
  explicit BvOptSearch(std::unique_ptr<BvObjective> objective) : objective(std::move(objective)) {}
  virtual const BvObjective& get_objective() const { return *objective; }

 private:
  std::unique_ptr<BvObjective> objective;
};

}  // namespace opt
}  // namespace brox

#endif
