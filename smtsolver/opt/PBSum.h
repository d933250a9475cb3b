// A pseudo-Boolean sum: the soft formulas of one identifier, and the
// definition of the identifier as the total weight of those a model
// violates. Each soft formula gets a penalty constant, equal to its weight
// when the formula is false and to 0 when it holds; the sum adds the
// penalties. Backtrack points drop the soft formulas added since.
//
// Errors are Environment::error; a refused soft formula leaves the sum as
// it was. Terms belong to the environment's term manager.
#ifndef SMTSOLVER_OPT_PBSUM_H
#define SMTSOLVER_OPT_PBSUM_H

#include <cstddef>
#include <utility>
#include <vector>

namespace brox {

class Term_;
class TermManager;

namespace opt {

class OptEnvironment;

class PBSum {
 public:
  // (literal, weight): the literal holds when the soft formula does.
  using Pair = std::pair<const Term_*, const Term_*>;
  using const_iterator = std::vector<Pair>::const_iterator;

  // The environment is not owned.
  PBSum(OptEnvironment* env, const Term_* identifier);
  PBSum(const PBSum&) = delete;
  PBSum& operator=(const PBSum&) = delete;
  virtual ~PBSum() = default;

  bool is_empty() const { return sum == nullptr; }
  void push();
  void pop();
  // Refuses a formula that is not Boolean ("assert_soft: soft clause must
  // be of Boolean type"), a weight that is not of Real or Int sort
  // ("assert_soft: all weights must be of Real or Int type") or not a
  // numeral ("assert_soft: weight must be a constant value"). A weight 0
  // or the formula true is accepted and ignored.
  void assert_soft_formula(const Term_* formula, const Term_* weight);
  // The definition identifier = sum (identifier = 0 while empty).
  const Term_* pending_definition() const;
  const_iterator begin() const { return pairs.begin(); }
  const_iterator end() const { return pairs.end(); }
  size_t size() const { return pairs.size(); }

 private:
  bool is_positive_weight(const Term_* w) const;

  OptEnvironment* env;
  TermManager* manager;
  const Term_* identifier;
  std::vector<Pair> pairs;
  // The number of pairs and the sum term at each open backtrack point.
  std::vector<std::pair<size_t, const Term_*>> marks;
  const Term_* sum = nullptr;
};

}  // namespace opt
}  // namespace brox

#endif
