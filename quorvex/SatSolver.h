// The SAT interface of the library's engines and the named solver factories.
#ifndef QUORVEX_SATSOLVER_H
#define QUORVEX_SATSOLVER_H

#include <cstdint>
#include <string>
#include <vector>

#include "quorvex/CnfSink.h"
#include "quorvex/SatTypes.h"

namespace quorvex {

class SatSolver : public CnfSink {
 public:
  typedef uint64_t ProofNode;

  virtual void set_random_seed(int) {}
  virtual bool solve(const std::vector<SatLit>& assumptions) = 0;
  // A solve that may give up after about limit decisions.
  virtual SatValue solve_approx(const std::vector<SatLit>& assumptions, unsigned long limit);
  virtual SatValue get_model_value(SatLit l) = 0;
  // Inserts the negations of the assumptions used by the refutation.
  virtual void get_unsat_core(SatLitSet& out) = 0;
  virtual void push() = 0;
  virtual void pop() = 0;
  virtual void set_all_frozen(bool frozen) = 0;
  virtual void preprocess() = 0;
  // Retired clauses to let pile up before rebuilding this solver (0: no advice).
  virtual unsigned reset_frequency() const { return 0; }
  virtual uint64_t get_last_propagations() const { return 0; }
  virtual uint64_t get_last_conflicts() const { return 0; }
  virtual uint64_t get_last_decisions() const { return 0; }
  virtual void set_random_phase_hint(bool) {}
  virtual bool add_preferred(int, SatValue) { return false; }
  virtual void clear_preferred() {}
  virtual ProofNode get_unsat_proof() { return 0; }
  virtual bool proof_is_res(ProofNode) { return false; }
  virtual unsigned long proof_size(ProofNode) { return 0; }
  virtual SatLit proof_lit(ProofNode, unsigned long) { return 0; }
  virtual bool proof_res(ProofNode, unsigned long, SatLit&, unsigned long&) { return false; }
  // A number that tells this node from any other the solver made, even one
  // at the same handle after this one was freed; 0 when the solver keeps no
  // such numbers (a caller then cannot remember nodes across solves).
  virtual uint64_t proof_serial(ProofNode) { return 0; }
};

class SatSolverFactory {
 public:
  virtual ~SatSolverFactory() = default;
  // The caller owns the solver; proof asks for resolution-proof logging.
  virtual SatSolver* new_satsolver(bool proof) = 0;

  // Exact, case-sensitive names; null for any other.
  static SatSolverFactory* get(const std::string& name);
  static const std::vector<std::string>& getnames();
};

}  // namespace quorvex

#endif
