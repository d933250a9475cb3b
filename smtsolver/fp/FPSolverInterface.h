// The floating-point theory solver the theory manager creates: a front that
// owns one engine, chosen once at construction by "theory.fp.mode", and
// passes every theory-solver operation to it: the lazy bit-blasting engine
// (mode 0), the eager one (mode 1) or the interval engine (mode 2). Another
// mode is refused when the first floating-point atom is told, so that
// solvers without floating point work whatever the option says.
#ifndef SMTSOLVER_FP_FPSOLVERINTERFACE_H
#define SMTSOLVER_FP_FPSOLVERINTERFACE_H

#include <vector>

#include "smtsolver/bv/FpBvCombination.h"
#include "smtsolver/dpll/TheorySolverFront.h"
#include "smtsolver/foundation/Configuration.h"

namespace brox {

class DpllSolver;

class FPSolverInterface : public TheorySolverFront, public FpBvCombListener {
 public:
  // None of the arguments is owned; config must outlive the front.
  FPSolverInterface(Configuration::Theory::Fp* config, TermManager* mgr, DpllSolver* dpll);
  ~FPSolverInterface() override;

  const char* get_name() const override { return "fp"; }
  // Refuses a floating-point atom while the mode has no engine.
  TellAnswer tell_atom(const Term_* atom) override;

  void fp_bv_comb_notify_tell(const Term_* t) override;
  void set_fp_bv_combination(FpBvCombination* c) override;
  void fp_bv_comb_get_bits(const Term_* t, std::vector<bv::BvLit>& out) override;

 private:
  Configuration::Theory::Fp* config;
  // The same engine as a listener of the combination; null when the engine
  // takes no part in it.
  FpBvCombListener* engine_listener = nullptr;
};

}  // namespace brox

#endif
