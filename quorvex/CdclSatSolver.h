// The SAT backend over the Cdcl solvers: "cdcl" (with variable elimination)
// and "cdcl-core" (the core solver, also the proof-logging one).
#ifndef QUORVEX_CDCLSATSOLVER_H
#define QUORVEX_CDCLSATSOLVER_H

#include "cdclsat/SolverTypes.h"
#include "cdclsat/Vec.h"
#include "quorvex/SatSolver.h"

namespace Cdcl {
// Declared only, since this header holds no more than pointers to the solvers.
class Solver;
class SimpSolver;
}  // namespace Cdcl

namespace quorvex {

class CdclSatSolver : public SatSolver {
 public:
  CdclSatSolver(bool simp, bool proof);
  ~CdclSatSolver() override;
  // Not copyable: the destructor deletes impl, so a copy would delete it twice.
  CdclSatSolver(const CdclSatSolver&) = delete;
  CdclSatSolver& operator=(const CdclSatSolver&) = delete;

  int new_var() override;
  // The interface has no result, so the unsatisfiable signal of the overload below is dropped
  // here.
  void add_clause(const std::vector<SatLit>& clause) override { add_clause(clause, 0); }
  // extra, when not 0, is appended to the clause; false once unsatisfiable.
  bool add_clause(const std::vector<SatLit>& clause, SatLit extra);
  // Has an effect only with the eliminating solver, like set_all_frozen and preprocess.
  void set_frozen(int var, bool frozen) override;
  void set_random_seed(int seed) override;
  bool solve(const std::vector<SatLit>& assumptions) override;
  SatValue solve_approx(const std::vector<SatLit>& assumptions, unsigned long limit) override;
  SatValue get_model_value(SatLit l) override;
  // Adds to out without clearing it.
  void get_unsat_core(SatLitSet& out) override;
  void push() override;
  void pop() override;
  void set_all_frozen(bool frozen) override;
  void preprocess() override;
  unsigned reset_frequency() const override { return 5000; }
  uint64_t get_last_propagations() const override;
  uint64_t get_last_conflicts() const override;
  uint64_t get_last_decisions() const override;
  void set_random_phase_hint(bool hint) override;
  bool add_preferred(int var, SatValue value) override;
  void clear_preferred() override;
  ProofNode get_unsat_proof() override;
  bool proof_is_res(ProofNode n) override;
  unsigned long proof_size(ProofNode n) override;
  SatLit proof_lit(ProofNode n, unsigned long index) override;
  bool proof_res(ProofNode n, unsigned long index, SatLit& pivot, unsigned long& ante) override;
  uint64_t proof_serial(ProofNode n) override;

 private:
  // Valid only while simp is true, the one case where impl points to a SimpSolver.
  Cdcl::SimpSolver* simp_impl() const;

  bool simp;
  Cdcl::Solver* impl;
  // Scratch shared by add_clause and solve_approx, overwritten by each.
  Cdcl::vec<Cdcl::Lit> lits;
  bool pushed;
  // The activation literal of the open level in the core's own encoding, not a SatLit; meaningful
  // only while pushed is set.
  int act;
};

class CdclSatSolverFactory : public SatSolverFactory {
 public:
  explicit CdclSatSolverFactory(bool s) : simp(s) {}
  SatSolver* new_satsolver(bool proof) override;

  bool simp;
};

}  // namespace quorvex

#endif
