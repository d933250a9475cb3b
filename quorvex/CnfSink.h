// Receivers of the clauses produced by the AIG-to-CNF conversion: SAT solvers
// and the recording sink of the bounded model checkers.
#ifndef QUORVEX_CNFSINK_H
#define QUORVEX_CNFSINK_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/SatTypes.h"

namespace quorvex {

class CnfSink {
 public:
  CnfSink() = default;
  virtual ~CnfSink() = default;

  // A fresh variable number, at least 1 and never reused.
  virtual int new_var() = 0;
  // The receiver copies what it keeps; clauses of any length, units included.
  virtual void add_clause(const std::vector<SatLit>& clause) = 0;
  // A frozen variable survives the receiver's own simplifications.
  virtual void set_frozen(int var, bool frozen) = 0;

  // Scratch buffer the CNF conversion fills with single literals.
  std::vector<SatLit> clause_buf;
};

// Records clauses instead of solving them.
class BmcCnfSink : public CnfSink {
 public:
  int new_var() override;
  void add_clause(const std::vector<SatLit>& clause) override;
  void set_frozen(int, bool) override {}
  // The sink variable of the literal's AIG variable, made on first use.
  int get_var(literal l);

  // Read and filled directly by the users that instantiate the recorded
  // clauses per time step: the clauses over sink variables, and one solver
  // variable per sink variable (index = variable - 1, 0 while unassigned).
  std::vector<std::vector<SatLit>> clauses;
  std::vector<int32_t> template_to_solver;

 private:
  std::unordered_map<literal, int> vars_;
};

}  // namespace quorvex

#endif
