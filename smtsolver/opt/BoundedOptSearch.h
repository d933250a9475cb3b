// The bounds and the optimum of a search, in the number type of its domain,
// and what reads and moves them alike in every domain.
#ifndef SMTSOLVER_OPT_BOUNDEDOPTSEARCH_H
#define SMTSOLVER_OPT_BOUNDEDOPTSEARCH_H

#include <cstdint>

#include "smtsolver/opt/OptSearch.h"

namespace brox::opt {

template <typename Number>
class BoundedOptSearch : public OptSearch {
 public:
  using OptSearch::OptSearch;

  // The pivot is refuted: the bound on the side of the optimum moves to it.
  void search_step_unsat_pivot() override {
    do_search_step_unsat_pivot();
    binary_conflicts += take_conflicts();
    if (maximizing()) {
      add_unsat_gain(upper_bound, upper_bound, pivot);
      upper_bound = pivot;
      log_update_upper_bound();
    } else {
      add_unsat_gain(lower_bound, pivot, lower_bound);
      lower_bound = pivot;
      log_update_lower_bound();
    }
    update_error();
    do_check_termination();
  }

  // No better value exists: the bound the models came from closes on the
  // other one, so the interval is the optimum found (or empty).
  void search_step_unsat() override {
    do_search_step_unsat();
    if (maximizing()) {
      upper_bound = lower_bound;
    } else {
      lower_bound = upper_bound;
    }
    update_error();
    log_search_step_unsat();
  }

 protected:
  // Recomputes the interval's width after a bound moved.
  virtual void update_error() = 0;
  // Counts what a refuted pivot cut off the interval, from - to, where
  // bound is the moving bound before the step.
  virtual void add_unsat_gain(const Number& bound, const Number& from, const Number& to) = 0;

  // The number an operation means; a code out of range throws.
  const Number& value(api_code c) const {
    check_code(c);
    switch (c) {
      case lower:
        return lower_bound;
      case upper:
        return upper_bound;
      case width:
        return interval_width;
      default:
        return opt_value;
    }
  }

  Number opt_value;
  Number lower_bound;
  Number upper_bound;
  Number interval_width;
  Number pivot;
  Number unsat_gain;
  int64_t binary_conflicts = 1;
};

}  // namespace brox::opt

#endif
