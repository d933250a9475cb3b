#include "smtsolver/fp/FPSolverInterface.h"

#include <string>

#include "smtsolver/fp/FpBvEagerSolver.h"
#include "smtsolver/fp/FpBvLazySolver.h"
#include "smtsolver/fp/FpTermHelpers.h"

namespace brox {

FPSolverInterface::FPSolverInterface(Configuration::Theory::Fp* config, TermManager* mgr,
                                     DpllSolver* dpll)
    : TheorySolver(mgr), config(config) {
  if (config->mode == 1) {
    auto eager = std::make_unique<fp::FpBvEagerSolver>(config, mgr, dpll);
    engine_listener = eager.get();
    engine = std::move(eager);
  } else if (config->mode == 0) {
    auto lazy = std::make_unique<fp::FpBvLazySolver>(config, mgr);
    engine_listener = lazy.get();
    engine = std::move(lazy);
  } else {
    // A placeholder with the base's answers; no atom ever reaches it.
    engine = std::make_unique<TheorySolver>(mgr);
  }
}

FPSolverInterface::~FPSolverInterface() = default;

void FPSolverInterface::set_logger(Logger* l) {
  TheorySolver::set_logger(l);
  engine->set_logger(l);
}

void FPSolverInterface::set_termination_test(const TerminationTest* t) {
  TheorySolver::set_termination_test(t);
  engine->set_termination_test(t);
}

TheorySolver::TellAnswer FPSolverInterface::tell_atom(const Term_* atom) {
  if (engine_listener == nullptr && fp::should_handle(manager, atom)) {
    throw error("floating-point solver mode " + std::to_string(config->mode) + " is not available");
  }
  return engine->tell_atom(atom);
}

void FPSolverInterface::fp_bv_comb_notify_tell(const Term_* t) {
  if (engine_listener != nullptr) engine_listener->fp_bv_comb_notify_tell(t);
}

void FPSolverInterface::set_fp_bv_combination(FpBvCombination* c) {
  if (engine_listener != nullptr) engine_listener->set_fp_bv_combination(c);
}

void FPSolverInterface::fp_bv_comb_get_bits(const Term_* t, std::vector<bv::BvLit>& out) {
  if (engine_listener != nullptr) engine_listener->fp_bv_comb_get_bits(t, out);
}

}  // namespace brox
