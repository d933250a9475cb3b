// An independent check of the DPLL engine's refutations: every resolution is
// on a variable that occurs with opposite signs in its two premises, every
// leaf is a problem clause (never a learnt one), the unit of a literal the
// search took as given, or a theory lemma the caller finds valid, and the
// root derives the empty clause or only negations of assumed literals. A
// shared sub-proof is derived once.
#ifndef SMTSOLVER_PROOFS_RESOLUTIONCHECKER_H
#define SMTSOLVER_PROOFS_RESOLUTIONCHECKER_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox::proof {

class Proof;

class ResolutionChecker {
 public:
  // Whether a literal was assumed by the search (backtrack-point units and
  // the caller's assumptions).
  using AssumedTest = std::function<bool(dpll::Lit)>;
  // Whether a theory lemma's clause is valid in its theory.
  using LemmaTest = std::function<bool(const dpll::Clause&)>;

  ResolutionChecker(AssumedTest assumed, LemmaTest lemma_valid)
      : assumed(std::move(assumed)), lemma_valid(std::move(lemma_valid)) {}

  // The empty text when `root` refutes the problem, else the first fault.
  std::string check_refutation(const Proof* root);
  // The clause `p` derives, sorted; false (and `error()`) on a fault.
  bool derive(const Proof* p, std::vector<dpll::Lit>& out);
  const std::string& error() const { return fault; }

  // The problem clauses and assumption units among the leaves met so far.
  const std::vector<const dpll::Clause*>& problem_leaves() const { return problem; }
  // Distinct nodes, leaves and resolution steps met so far.
  size_t nodes() const { return derived.size(); }
  size_t leaves = 0;
  size_t resolutions = 0;

 private:
  bool fail(const std::string& why);
  bool leaf(const Proof* p, std::vector<dpll::Lit>& out);

  AssumedTest assumed;
  LemmaTest lemma_valid;
  hsh::HashMap<const Proof*, std::vector<dpll::Lit>> derived;
  std::vector<const dpll::Clause*> problem;
  std::string fault;
};

}  // namespace brox::proof

#endif
