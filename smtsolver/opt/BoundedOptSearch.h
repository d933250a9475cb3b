// The bounds and the optimum of a search, in the number type of its domain,
// and what reads and moves them alike in every domain.
#ifndef SMTSOLVER_OPT_BOUNDEDOPTSEARCH_H
#define SMTSOLVER_OPT_BOUNDEDOPTSEARCH_H

#include <cstdint>
#include <optional>
#include <vector>

#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

// a <= b in the order of the search's numbers. Floating-point comparisons
// with NaN are false; rationals are totally ordered and have only <.
template <typename Number>
bool at_most(const Number& a, const Number& b) {
  return a <= b;
}

template <>
inline bool at_most(const QNumber& a, const QNumber& b) {
  return !(b < a);
}

template <typename Number>
class BoundedOptSearch : public OptSearch {
 public:
  using OptSearch::make_better_than;
  using OptSearch::OptSearch;

  // The values start anew, as at construction.
  void reset() override {
    OptSearch::reset();
    init_values();
  }
  bool is_bounded() const override { return is_lower_bounded() && is_upper_bounded(); }
  const Term_* make_equal(const Term_* t) override {
    return manager->make_equal(t, objective->search_variable);
  }
  // The atom "the objective is better than n".
  virtual const Term_* make_better_than(const Number& n) = 0;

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
  // Counts the step that found a model: its conflicts and what it gained go
  // to the binary or the linear side, the first two linear steps aside.
  void count_sat_step(const Number& gain) {
    do_search_step_sat();
    const int64_t spent = take_conflicts();
    if (step_kind == binary_step) {
      binary_conflicts += spent;
      binary_gain += gain;
    } else if (stats.get_sat_lin_search_steps() >= 2) {
      linear_conflicts += spent;
      linear_gain += gain;
    }
  }

  // The bounds close, or the interval is no wider than the threshold.
  bool has_reached_goal() const override {
    if (has_solution() && at_most(upper_bound, lower_bound)) return true;
    return abs_threshold_condition();
  }
  bool abs_threshold_condition() const override {
    return threshold_enabled && has_solution() && at_most(interval_width, abs_threshold);
  }

  // Sets every value to where a search starts.
  virtual void init_values() = 0;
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

  Number candidate;
  Number opt_value;
  Number lower_bound;
  Number upper_bound;
  Number interval_width;
  Number pivot;
  Number unsat_gain;
  Number linear_gain, binary_gain;
  int64_t binary_conflicts = 1;
  int64_t linear_conflicts = 1;
  bool threshold_enabled = false;
  Number abs_threshold;
};

// A search in which every accepted model is good for its value, so the
// optimum is the last candidate taken and the history holds plain values.
template <typename Number>
class ExactOptSearch : public BoundedOptSearch<Number> {
  using Base = BoundedOptSearch<Number>;

 public:
  using Base::Base;

  // Every accepted model is good for its value: no bound is strict.
  bool value_is_strict(api_code c) const override {
    this->check_code(c);
    return false;
  }
  int value_get_epsilon(api_code c) const override {
    this->check_code(c);
    return 0;
  }

  // A model of value candidate: unless it is refused, it becomes the optimum
  // and the bound on the side models arrive from moves to it.
  bool search_step_sat(bool full) final {
    const std::optional<Number> gain = candidate_gain();
    if (!gain) {
      this->candidate_optimum_discard();
      return false;
    }
    this->count_sat_step(*gain);
    this->opt_value = this->candidate;
    history.push_back(this->opt_value);
    this->candidate_optimum_discard();
    this->log_search_step_sat();
    const bool moves = is_value(this->opt_value);
    if (moves) {
      if (this->maximizing()) {
        this->lower_bound = this->opt_value;
        this->log_update_lower_bound();
      } else {
        this->upper_bound = this->opt_value;
        this->log_update_upper_bound();
      }
    }
    this->store_model(full);
    if (moves) {
      this->update_error();
      this->do_check_termination();
    }
    return full;
  }

 protected:
  // What taking the candidate gains over the bound it moves, or nothing when
  // the candidate is refused (out of the interval, or no better).
  virtual std::optional<Number> candidate_gain() const = 0;
  // False for a model that has no value: it is kept as a solution but moves
  // no bound.
  virtual bool is_value(const Number& /*x*/) const { return true; }

  bool has_solution() const override { return !history.empty(); }
  const Term_* make_better_than_optvalue(bool previous) override {
    return this->make_better_than(history[history.size() - (previous ? 2 : 1)]);
  }
  // Rounding the pivot to an integer is the arithmetic search's: the
  // integer form of the step constrains nothing here.
  const Term_* make_better_than_pivot(bool integer) override {
    if (integer) return this->manager->true_term;
    return this->make_better_than(this->pivot);
  }

  std::vector<Number> history;
};

}  // namespace brox::opt

#endif
