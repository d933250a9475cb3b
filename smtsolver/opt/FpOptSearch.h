// The search over a floating-point objective. Values are IEEE numbers of the
// objective's format and all search arithmetic rounds in it. NaN stands for
// "no value": the candidate, optimum, pivot and the bound on the side where
// models arrive start as NaN, and a NaN model is accepted only as the first
// solution. Every comparison with NaN is false.
#ifndef SMTSOLVER_OPT_FPOPTSEARCH_H
#define SMTSOLVER_OPT_FPOPTSEARCH_H

#include <vector>

#include "smtsolver/opt/BoundedOptSearch.h"

namespace brox::opt {

class FpOptSearch : public ExactOptSearch<IEEEFloat> {
 public:
  FpOptSearch(OptEnvironment* env, std::unique_ptr<FpObjective> objective);

  bool theory_solver_enabled() const override;
  bool is_lower_bounded() const override;
  bool is_upper_bounded() const override;
  using OptSearch::candidate_optimum_store;
  void candidate_optimum_store(const Term_* value) override;
  void candidate_optimum_discard() override;
  bool value_is_unbounded(api_code c) const override { return value(c).is_inf(); }
  bool value_is_minus_inf(api_code c) const override;
  bool value_is_plus_inf(api_code c) const override;
  // The infinity and epsilon terms are not used.
  const Term_* value_to_term(api_code c, const Term_* infinity, const Term_* epsilon) override;
  std::string value_to_str(api_code c) const override;
  const Term_* make_worse_than(const Term_* t) override;
  const Term_* make_not_worse_than(const Term_* t) override;
  const Term_* make_better_than(const Term_* t) override;
  const Term_* make_not_better_than(const Term_* t) override;

  const FpObjective& get_objective() const { return *fp_objective; }
  const Term_* make_better_than(const IEEEFloat& x) override;
  const IEEEFloat& get_pivot() const { return pivot; }

 protected:
  bool compute_pivot() override;
  std::optional<IEEEFloat> candidate_gain() const override;
  // A NaN model is a solution with no value.
  bool is_value(const IEEEFloat& x) const override { return !x.is_nan(); }
  bool adaptive_heuristic_requires_linear_step() override;

 private:
  void init_values() override;
  void add_unsat_gain(const IEEEFloat& bound, const IEEEFloat& from, const IEEEFloat& to) override;
  void update_error() override;
  IEEEFloat number(const QNumber& q) const;
  const Term_* make_fp_number(const IEEEFloat& x) const;
  const Term_* make_fp_lt(const Term_* a, const Term_* b) const;
  const Term_* make_fp_le(const Term_* a, const Term_* b) const;
  bool is_nan_numeral(const Term_* t) const;
  // a - b, a + b, a × b, a / b, each rounded in the format.
  IEEEFloat sub(IEEEFloat a, const IEEEFloat& b) const { return a -= b; }
  IEEEFloat add(IEEEFloat a, const IEEEFloat& b) const { return a += b; }
  IEEEFloat mul(IEEEFloat a, const IEEEFloat& b) const { return a *= b; }
  IEEEFloat div(IEEEFloat a, const IEEEFloat& b) const { return a /= b; }

  const FpObjective* fp_objective;
  IEEEFloat::format format;
  IEEEFloat split_factor;
  IEEEFloat zero, one, nan;
};

}  // namespace brox::opt

#endif
