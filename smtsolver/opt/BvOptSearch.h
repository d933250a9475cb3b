// The search over a bit-vector objective. Values are exact integers of the
// objective's domain, read signed or unsigned as the objective says; the two
// sentinels one beyond each end of the domain stand for "unbounded". Every
// accepted model is good for its value: there are no epsilons.
#ifndef SMTSOLVER_OPT_BVOPTSEARCH_H
#define SMTSOLVER_OPT_BVOPTSEARCH_H

#include <vector>

#include "smtsolver/opt/BoundedOptSearch.h"

namespace brox::opt {

class BvOptSearch : public ExactOptSearch<QNumber> {
 public:
  BvOptSearch(OptEnvironment* env, std::unique_ptr<BvObjective> objective);

  bool theory_solver_enabled() const override;
  bool is_lower_bounded() const override { return lower_bound != bv_objective->lower_sentinel; }
  bool is_upper_bounded() const override { return upper_bound != bv_objective->upper_sentinel; }
  using OptSearch::candidate_optimum_store;
  void candidate_optimum_store(const Term_* value) override;
  void candidate_optimum_discard() override;
  bool value_is_unbounded(api_code c) const override {
    return value_is_minus_inf(c) || value_is_plus_inf(c);
  }
  bool value_is_minus_inf(api_code c) const override;
  bool value_is_plus_inf(api_code c) const override;
  // The infinity and epsilon terms are not used.
  const Term_* value_to_term(api_code c, const Term_* infinity, const Term_* epsilon) override;
  std::string value_to_str(api_code c) const override;
  const Term_* make_worse_than(const Term_* t) override;
  const Term_* make_not_worse_than(const Term_* t) override;
  const Term_* make_better_than(const Term_* t) override;
  const Term_* make_not_better_than(const Term_* t) override;

  const BvObjective& get_objective() const { return *bv_objective; }
  const Term_* make_better_than(const QNumber& n) override;
  const QNumber& get_pivot() const { return pivot; }

 protected:
  bool compute_pivot() override;
  std::optional<QNumber> candidate_gain() const override;
  bool adaptive_heuristic_requires_linear_step() override;

 private:
  void init_values() override;
  void add_unsat_gain(const QNumber& bound, const QNumber& from, const QNumber& to) override;
  void update_error() override { interval_width = upper_bound - lower_bound; }
  const QNumber& worst() const;
  // The numeral of a value at a width, negative values in two's complement.
  const Term_* make_bv_number(const QNumber& value, uint64_t width) const;
  const Term_* make_bv_lt(const Term_* a, const Term_* b) const;
  const Term_* make_bv_le(const Term_* a, const Term_* b) const;
  std::string number_to_str(const QNumber& value) const;

  const BvObjective* bv_objective;
  QNumber split_factor;
};

}  // namespace brox::opt

#endif
