// A cardinality circuit: an output constant o tied to a weight c and a
// growing list of Boolean inputs, so that o = c * (number of true inputs).
// The composite pseudo-Boolean sum makes one per group of soft formulas of
// equal weight and feeds it the violated ones.
//
// The circuit's formula (`has_pending_push`) bounds o and connects it to
// the counted signals s_i, "at least i+1 inputs are true", that each
// encoding derives from its inputs. Terms belong to the environment's term
// manager; the environment is not owned.
#ifndef SMTSOLVER_OPT_CIRCUIT_H
#define SMTSOLVER_OPT_CIRCUIT_H

#include <cstddef>
#include <vector>

namespace brox {

class Term_;
class TermManager;

namespace opt {

class OptEnvironment;

class Circuit {
 public:
  Circuit(OptEnvironment* env, const Term_* output, const Term_* weight);
  Circuit(const Circuit&) = delete;
  Circuit& operator=(const Circuit&) = delete;
  virtual ~Circuit() = default;

  virtual size_t size() const = 0;
  bool is_empty() const { return size() == 0; }
  virtual void push_clause(const Term_* input) = 0;
  // Removes the last input.
  virtual void pop_clause() = 0;
  // False without inputs; otherwise the circuit's formula, built once per
  // change of the inputs.
  virtual bool has_pending_push(const Term_*& out_formula) = 0;

 protected:
  // The range of o for n inputs.
  const Term_* make_circuit_bounded(size_t n) const;
  // f extended by the ties between o and the counted signals, sorted so
  // that signals[i] holds exactly when at least i+1 inputs are true.
  const Term_* circuit_connector(const Term_* f, const std::vector<const Term_*>& signals) const;
  const Term_* times_weight(size_t k) const;

  OptEnvironment* env;
  TermManager* manager;
  const Term_* output;
  const Term_* weight;
  const Term_* zero;
  bool nonnegative;
};

// A sequential (unary) counter: the registers of each new input are
// defined, and asserted, as the input arrives.
class SeqCounter : public Circuit {
 public:
  SeqCounter(OptEnvironment* env, const Term_* output, const Term_* weight);

  size_t size() const override { return n; }
  void push_clause(const Term_* input) override;
  // The definitions already asserted stay with the environment.
  void pop_clause() override;
  bool has_pending_push(const Term_*& out_formula) override;

 private:
  size_t n = 0;
  // Layer k (k < n) holds k+1 registers; register i of layer k holds
  // exactly when at least i+1 of the first k+1 inputs are true.
  std::vector<const Term_*> registers;
  const Term_* cached = nullptr;
};

// An odd-even merge sorting network of two-comparators over the inputs,
// built when the formula is asked for.
class CardConstr : public Circuit {
 public:
  CardConstr(OptEnvironment* env, const Term_* output, const Term_* weight);

  size_t size() const override { return inputs.size(); }
  void push_clause(const Term_* input) override;
  void pop_clause() override;
  bool has_pending_push(const Term_*& out_formula) override;

 private:
  using Terms = std::vector<const Term_*>;
  void sorting_network(const Terms& in, Terms& out, const Term_*& f);
  void merge_network(const Terms& a, const Terms& b, Terms& out, const Term_*& f);
  void two_comparator(const Term_* a, const Term_* b, Terms& out, const Term_*& f);

  Terms inputs;
  const Term_* cached = nullptr;
};

}  // namespace opt
}  // namespace brox

#endif
