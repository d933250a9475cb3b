// The difference-logic solver: decides conjunctions of difference
// constraints (x - y op k and x op k, strict ones through the infinitesimal
// part of k) on its constraint graph. It offers the simplex core's
// constraint-level interface (tell a bound per constraint id, push and pop in
// the search's order, check, conflict set, lemmas), so that the linear
// arithmetic solver can run it beside the simplex core as a fast first check.
// It implies nothing and produces no proofs.
//
// Disequalities are left to the simplex core: as two edges t > k and t < k
// they would close a cycle of weight -2δ by themselves and refute a
// satisfiable x != 3.
#ifndef SMTSOLVER_DL_SOLVER_H
#define SMTSOLVER_DL_SOLVER_H

#include <cstdint>
#include <ostream>
#include <vector>

#include "smtsolver/dl/Graph.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {
class TerminationTest;
namespace la {
class Equation;
}
}  // namespace brox

namespace brox::dl {

class Solver {
 public:
  enum BoundKind : int32_t { LOWER = 1, EQUAL = 2, UPPER = 3, DISEQ = 4 };

  // Nothing of the three is owned.
  Solver(Configuration::Theory::La* config, la::LinearTermMapper* mapper, TermManager* mgr);
  virtual ~Solver() = default;
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  bool initialize() {
    unsat_ = false;
    return true;
  }
  void set_logger(Logger* l);
  void set_termination_test(const TerminationTest* t) { termination_test_ = t; }
  // With an equation the bound applies to the difference of its two
  // variables (the variable argument is then unused), else to the variable.
  void tell_upper_bound(int c, int x, const la::Equation* eq, const la::DNumber& k) {
    do_tell_bound(c, x, eq, k, UPPER);
  }
  void tell_lower_bound(int c, int x, const la::Equation* eq, const la::DNumber& k) {
    do_tell_bound(c, x, eq, k, LOWER);
  }
  void tell_equal_bound(int c, int x, const la::Equation* eq, const la::DNumber& k) {
    do_tell_bound(c, x, eq, k, EQUAL);
  }
  void tell_diseq_bound(int c, int x, const la::Equation* eq, const la::DNumber& k) {
    do_tell_bound(c, x, eq, k, DISEQ);
  }
  void retract_bound(int c);
  bool has_constraint(int c) const { return constraints_.contains(c); }
  bool push_constraint(int c);
  void pop_constraint(int c);
  bool check(bool approx);
  bool is_unsat() const { return unsat_; }
  bool get_conflict_set(std::vector<int>& out);
  void* get_conflict_proof() const { return nullptr; }
  bool has_lemmas() const { return graph_.has_lemmas(); }
  TheorySolver::LemmaInfo get_lemma(std::vector<TheoryLit>& out);
  void* get_lemma_proof(void*) const { return nullptr; }
  void retract_lemma(void*) {}
  int get_next_implied() const { return 0; }
  // Never valid: nothing is implied. Stops the program.
  void get_explanation(std::vector<int>& out, int c);
  void set_constraint_deducible(int, bool) {}
  void set_constraint_deduced(int, bool) {}
  void set_constraint_never_deducible(int, bool) {}
  void print_stats(std::ostream& out) const { graph_.print_stats(out); }
  void get_stats(Graph::Stats& out) const { graph_.get_stats(out); }
  void dump_debug_status(std::ostream& out) const;

  Graph& graph() { return graph_; }

 private:
  void do_tell_bound(int c, int x, const la::Equation* eq, const la::DNumber& k, int32_t kind);
  Logger& log(int32_t level);

  hsh::HashSet<int> constraints_;
  bool unsat_ = false;
  const TerminationTest* termination_test_ = nullptr;
  Logger* logger_ = nullptr;
  int32_t log_level_ = 2;
  Configuration::Theory::La* config_;
  TermManager* manager_;
  Graph graph_;
};

}  // namespace brox::dl

#endif
