// A pseudo-Boolean sum: the soft formulas of one identifier, and the
// definition of the identifier as the total weight of those a model
// violates. Backtrack points drop the soft formulas added since.
//
// Two encodings: PBSimpleSum gives each soft formula a penalty constant of
// its own, equal to its weight when the formula is false and to 0 when it
// holds, and adds the penalties; PBCompositeSum groups the soft formulas by
// weight and counts the violated ones of each weight with cardinality
// circuits, sequential counters or sorting networks.
//
// Errors are Environment::error; a refused soft formula leaves the sum as
// it was. Terms belong to the environment's term manager.
#ifndef SMTSOLVER_OPT_PBSUM_H
#define SMTSOLVER_OPT_PBSUM_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace brox {

class Term_;
class TermManager;

namespace opt {

class Circuit;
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
  virtual ~PBSum();

  bool is_empty() const { return sum == nullptr; }
  void push();
  void pop();
  // Refuses a formula that is not Boolean ("assert_soft: soft clause must
  // be of Boolean type"), a weight that is not of Real or Int sort
  // ("assert_soft: all weights must be of Real or Int type") or not a
  // numeral ("assert_soft: weight must be a constant value"). A weight 0
  // or the formula true is accepted and ignored.
  void assert_soft_formula(const Term_* formula, const Term_* weight);
  // The definition identifier = sum (identifier = 0 while empty), with
  // whatever the encoding asks to hold along with it.
  virtual const Term_* pending_definition() = 0;
  const_iterator begin() const { return pairs.begin(); }
  const_iterator end() const { return pairs.end(); }
  size_t size() const { return pairs.size(); }

 protected:
  // Encodes one soft formula: its literal holds when the formula does.
  virtual void do_push_soft_clause(const Pair& pair) = 0;
  // Undoes the encoding of the newest pair, which a pop is removing.
  virtual void do_pop_soft_clause(const Pair&) {}
  bool is_positive_weight(const Term_* w) const;
  void add_to_sum(const Term_* t);

  OptEnvironment* env;
  TermManager* manager;
  const Term_* identifier;
  const Term_* sum = nullptr;

 private:
  std::vector<Pair> pairs;
  // The number of pairs and the sum term at each open backtrack point.
  std::vector<std::pair<size_t, const Term_*>> marks;
};

class PBSimpleSum : public PBSum {
 public:
  using PBSum::PBSum;
  const Term_* pending_definition() override;

 protected:
  void do_push_soft_clause(const Pair& pair) override;
};

class PBCompositeSum : public PBSum {
 public:
  // `sorting` chooses sorting networks over sequential counters; a
  // counter takes at most `limit` + 1 inputs (no limit when `limit` is 0 or
  // less) before the weight gets another one.
  PBCompositeSum(OptEnvironment* env, const Term_* identifier, bool sorting, int limit);
  ~PBCompositeSum() override;
  const Term_* pending_definition() override;

 protected:
  void do_push_soft_clause(const Pair& pair) override;
  void do_pop_soft_clause(const Pair& pair) override;

 private:
  Circuit* new_circuit(const Term_* weight);
  std::vector<std::unique_ptr<Circuit>>& circuits_of(const Term_* weight);

  bool sorting;
  int limit;
  // By the weight term's id, so that the definition's order is fixed.
  std::map<uint64_t, std::vector<std::unique_ptr<Circuit>>> by_weight;
};

}  // namespace opt
}  // namespace brox

#endif
