// The bounds of a search, in the number type of its domain, and the steps
// that move them alike in every domain.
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

  Number lower_bound;
  Number upper_bound;
};

}  // namespace brox::opt

#endif
