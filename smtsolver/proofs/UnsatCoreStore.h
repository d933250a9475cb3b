// Unsat cores: the store records every asserted formula with the clauses it
// became, and after an unsatisfiable check names the formulas the refutation
// needed, from the resolution proof, from assumption labels or from an
// external Boolean core extractor. Errors are UnsatCoreStore::error. The
// store keeps one reference on every clause it records; the solver is not
// owned.
#ifndef SMTSOLVER_PROOFS_UNSATCORESTORE_H
#define SMTSOLVER_PROOFS_UNSATCORESTORE_H

#include <cstdint>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class DpllSolver;
class Term_;

namespace proof {
class Proof;
}

// An external core extractor over the Boolean abstraction: clauses in
// DIMACS literals, one group per clause (0: always part of the problem).
// Fills `core_groups` with groups whose clauses, with group 0, are
// unsatisfiable; false when it fails.
class BooleanUnsatCoreExtractor {
 public:
  virtual ~BooleanUnsatCoreExtractor() = default;
  virtual bool operator()(const std::vector<std::vector<int>>& clauses,
                          const std::vector<int>& groups, std::vector<int>& core_groups) = 0;
};

// The clauses a resolution proof rests on: its ClauseHyp leaves, each once.
class CNFUnsatCoreStore {
 public:
  using iterator = std::vector<dpll::Clause*>::const_iterator;

  // Takes one reference on `root`.
  explicit CNFUnsatCoreStore(proof::Proof* root);
  ~CNFUnsatCoreStore();
  CNFUnsatCoreStore(const CNFUnsatCoreStore&) = delete;
  CNFUnsatCoreStore& operator=(const CNFUnsatCoreStore&) = delete;

  iterator begin();
  iterator end();
  void compute();

 private:
  proof::Proof* root;
  std::vector<dpll::Clause*> clauses;
  bool computed = false;
};

class UnsatCoreStore {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg) {}
  };
  using TermSet = hsh::HashSet<const Term_*>;
  using iterator = TermSet::const_iterator;

  explicit UnsatCoreStore(DpllSolver* solver);
  ~UnsatCoreStore();
  UnsatCoreStore(const UnsatCoreStore&) = delete;
  UnsatCoreStore& operator=(const UnsatCoreStore&) = delete;

  // Returns the formula to assert in its place.
  const Term_* add_formula(const Term_* f);
  void push_backtrack_point();
  void pop_backtrack_point();
  // The clause came from the formula recorded last.
  void add_clause(dpll::Clause* c);
  // The clause belongs to no formula but holds in every model (the
  // definitions an assumption's atom needs): it is background to the
  // external extractor, kept until the pop of the point it was made in.
  void add_background_clause(dpll::Clause* c);
  void set_trivial_unsat_core();
  // A check is about to run: the core of an earlier one (under other
  // assumptions) does not answer for it. A formula false by itself stays
  // the core.
  void new_check();
  bool get_assumptions(std::vector<dpll::Lit>& out) const;
  // Whether t is one of the labels that guard the formulas: the store's
  // assumptions, not the caller's.
  bool is_label(const Term_* t) const { return label_terms.contains(t); }
  // The label made for the formula added last, or null.
  const Term_* last_label() const { return newest_label; }
  // Not owned; null removes it.
  void set_external_core_extractor(BooleanUnsatCoreExtractor* e) { external_core_extractor = e; }
  // Both compute the core first when it is not up to date.
  iterator begin();
  iterator end();

  static void clause_to_dimacs(const dpll::Clause* c, const hsh::HashSet<int>& btvars,
                               std::vector<int>& out);
  static bool DimacsClause_lt(const dpll::Clause* a, const dpll::Clause* b);

 private:
  const Term_* create_label();
  void compute();
  void compute_from_proof();
  void compute_from_labels();
  void compute_external();

  DpllSolver* solver;
  TermSet core;
  int32_t trivial_index = -1;
  std::vector<const Term_*> formulas;
  std::vector<dpll::Lit> labels;
  // Every label made, also of formulas popped since: a final conflict read
  // after the pop may still name it.
  TermSet label_terms;
  const Term_* newest_label = nullptr;
  // Clauses are recorded against the position of their formula in
  // `formulas`, not the term: a formula asserted twice, once outside and
  // once inside a backtrack point, must keep its outer clauses when the
  // inner assertion is popped.
  hsh::HashMap<dpll::Clause*, uint32_t> clause_formula;
  hsh::HashMap<uint32_t, hsh::HashSet<dpll::Clause*>> formula_clauses;
  // Background clauses in the order made, and how many there were at each
  // open backtrack point.
  std::vector<dpll::Clause*> background;
  std::vector<size_t> background_marks;
  bool computed = false;
  bool use_labels = false;
  BooleanUnsatCoreExtractor* external_core_extractor = nullptr;
};

}  // namespace brox

#endif
