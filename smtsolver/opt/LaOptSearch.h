// The search over an Int or Real objective. Values are delta-rationals: the
// supremum of a strict bound (maximize x with x < 5) is 5 - epsilon, which no
// model reaches, so a model is good for it when it lies within a small scaled
// epsilon; infinities describe unbounded objectives and stand for the
// infinity bound when a number is needed.
#ifndef SMTSOLVER_OPT_LAOPTSEARCH_H
#define SMTSOLVER_OPT_LAOPTSEARCH_H

#include <utility>
#include <vector>

#include "smtsolver/la/DNumber.h"
#include "smtsolver/opt/BoundedOptSearch.h"

namespace brox::opt {

// Where a candidate comes from: the model (0), a theory solver's exact
// optimum (1), its abstract integer model (2, kept only over a finite
// candidate), or the caller without an external optimum (3).
enum value_source : int32_t { from_model = 0, from_theory = 1, from_abstract = 2, plain = 3 };

class LaOptSearch : public BoundedOptSearch<la::DNumber> {
 public:
  using DNumber = la::DNumber;

  LaOptSearch(OptEnvironment* env, std::unique_ptr<LaObjective> objective);

  bool search_should_continue() override;
  bool theory_solver_enabled() const override;
  search_step search_propose_next_step() override;
  bool search_step_sat(bool full) override;
  bool is_lower_bounded() const override { return !lower_bound.is_minus_inf(); }
  bool is_upper_bounded() const override { return !upper_bound.is_plus_inf(); }
  using OptSearch::candidate_optimum_store;
  void candidate_optimum_store(const Term_* value) override;
  void candidate_optimum_discard() override;
  bool value_is_unbounded(api_code c) const override { return value(c).is_inf(); }
  bool value_is_minus_inf(api_code c) const override { return value(c).is_minus_inf(); }
  bool value_is_plus_inf(api_code c) const override { return value(c).is_plus_inf(); }
  bool value_is_strict(api_code c) const override { return value_get_epsilon(c) != 0; }
  int value_get_epsilon(api_code c) const override;
  const Term_* value_to_term(api_code c, const Term_* infinity, const Term_* epsilon) override;
  std::string value_to_str(api_code c) const override { return number_to_str(value(c)); }
  const Term_* make_worse_than(const Term_* t) override;
  const Term_* make_not_worse_than(const Term_* t) override;
  const Term_* make_better_than(const Term_* t) override;
  const Term_* make_not_better_than(const Term_* t) override;

  const LaObjective& get_objective() const { return *la_objective; }
  virtual void candidate_optimum_store(const DNumber& value);
  virtual void candidate_optimum_store(const Term_* value, value_source source);
  virtual void candidate_optimum_store(const DNumber& value, value_source source);
  virtual void uflira_optimum_store() { external_optimum = candidate; }
  const Term_* make_better_than(const DNumber& value) override;
  virtual bool nira_requires_binary_step();
  virtual bool check_model_is_good_for(const DNumber& value);
  virtual QNumber get_scaled_model_eps(const DNumber& a, const DNumber& b) const;
  DNumber get_opt_value() const { return opt_value; }
  const DNumber& get_pivot() const { return pivot; }

 protected:
  bool compute_pivot() override;
  bool has_solution() const override { return !history.empty(); }
  const Term_* make_better_than_optvalue(bool previous) override;
  const Term_* make_better_than_pivot(bool integer) override;
  bool adaptive_heuristic_requires_linear_step() override;

 private:
  void init_values() override;
  void add_unsat_gain(const DNumber& bound, const DNumber& from, const DNumber& to) override;
  void update_error() override;
  const DNumber& worst() const;
  bool is_int() const;
  std::string number_to_str(const DNumber& d) const;
  // The rational of a numeral term, 0 for any other term.
  QNumber numeral_value(const Term_* t) const;
  void move_goal_bound();

  const LaObjective* la_objective;
  std::vector<std::pair<DNumber, bool>> history;
  QNumber split_factor;
  QNumber infinity_bound;
  QNumber model_epsilon;
  DNumber external_optimum;
};

}  // namespace brox::opt

#endif
