// The bit-vector theory solver the theory manager creates: a front that owns
// one engine, chosen once at construction by "theory.bv.eager", and passes
// every theory-solver operation to it.
#ifndef SMTSOLVER_BV_BVSOLVERINTERFACE_H
#define SMTSOLVER_BV_BVSOLVERINTERFACE_H

#include <vector>

#include "smtsolver/bv/FpBvCombination.h"
#include "smtsolver/dpll/TheorySolverFront.h"
#include "smtsolver/foundation/Configuration.h"

namespace brox {

class DpllSolver;

class BVSolverInterface : public TheorySolverFront, public FpBvCombListener {
 public:
  // None of the arguments is owned.
  BVSolverInterface(Configuration::Theory::Bv* config, TermManager* mgr, DpllSolver* dpll);
  ~BVSolverInterface() override;

  const char* get_name() const override { return engine->get_name(); }
  int32_t get_model_value_hint(const Term_* t) override { return engine->get_model_value_hint(t); }

  void set_fp_bv_combination(FpBvCombination* c) override { listener->set_fp_bv_combination(c); }
  void fp_bv_comb_notify_tell(const Term_* t) override { listener->fp_bv_comb_notify_tell(t); }
  void fp_bv_comb_get_bits(const Term_* t, std::vector<bv::BvLit>& out) override {
    listener->fp_bv_comb_get_bits(t, out);
  }

 private:
  // The engine as a listener of the combination.
  FpBvCombListener* listener;
};

}  // namespace brox

#endif
