// The bounds and the optimum of a search, in the number type of its domain,
// and what reads and moves them alike in every domain.
#ifndef SMTSOLVER_OPT_BOUNDEDOPTSEARCH_H
#define SMTSOLVER_OPT_BOUNDEDOPTSEARCH_H

#include "smtsolver/opt/OptSearch.h"

namespace brox::opt {

template <typename Number>
class BoundedOptSearch : public OptSearch {
 public:
  using OptSearch::OptSearch;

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
};

}  // namespace brox::opt

#endif
