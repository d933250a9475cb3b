// The soft formulas of an optimizing environment, grouped by identifier:
// each identifier (a Real constant named by it, made on first use) is
// defined as a pseudo-Boolean sum, the total weight of its violated soft
// formulas. The definitions are asserted before a check inside one
// temporary backtrack point of the environment, which the next assertion,
// soft formula, push or pop closes again.
//
// A sum made while objective backtrack points are open gets a mark for
// each, so that popping them removes its soft formulas too. The manager
// owns its sums; errors are those of the sums.
#ifndef SMTSOLVER_OPT_PBMANAGER_H
#define SMTSOLVER_OPT_PBMANAGER_H

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/opt/Objective.h"
#include "smtsolver/opt/OptNotify.h"
#include "smtsolver/opt/PBSum.h"

namespace brox::opt {

class PBManager : public OptNotify {
 public:
  // The environment is not owned.
  explicit PBManager(OptEnvironment* env);
  ~PBManager() override;

  void notify_assert_formula(const Term_*) override { pop(); }
  void notify_assert_soft_formula(const Term_*, const Term_*, const char*) override { pop(); }
  void notify_push_backtrack_point() override;
  void notify_pop_backtrack_point() override;

  // Drops every sum and its identifier.
  void reset();
  // Asserts the definitions, inside the temporary backtrack point.
  void push();
  // Closes the temporary backtrack point.
  void pop();
  // `open_points` is the number of objective backtrack points now open.
  void assert_soft_formula(const Term_* formula, const Term_* weight, const std::string& id,
                           size_t open_points);
  bool is_tracked_pseudo_boolean(const Term_* term) const;
  bool empty() const { return sums.empty(); }
  // "argument is not a tracked pseudo boolean" for any other term.
  PBSum::const_iterator softclauses_begin(const Term_* term) const;
  PBSum::const_iterator softclauses_end(const Term_* term) const;
  // The soft formulas of `term` as clauses whose violated weights are
  // minimized, each weight not negative: a negative weight w on c is the
  // constant w plus -w on not c; maximizing the violated weight q of c is the
  // constant q minus the minimized violated weight q of not c. The constants
  // are added to `offset`; a weight that is not a number counts 0.
  std::vector<std::pair<const Term_*, QNumber>> minimized_soft_clauses(const Term_* term, goal g,
                                                                       QNumber& offset) const;

 private:
  const PBSum& sum_of(const Term_* term) const;
  // A sum of the configured kind (`opt_pb_sum_kind`).
  std::unique_ptr<PBSum> make_sum(const Term_* identifier) const;

  OptEnvironment* env;
  // By identifier term, in creation order of their ids.
  std::map<size_t, std::pair<const Term_*, std::unique_ptr<PBSum>>> sums;
  size_t next_id = 0;
  bool pushed = false;
  size_t saved_level = 0;
};

}  // namespace brox::opt

#endif
