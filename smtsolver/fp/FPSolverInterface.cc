/*
 * Turns the configured mode into one engine and puts the front's calls through to it. The
 * constructor finds out by a dynamic cast whether that engine also listens to the combination with
 * bit-vectors. The combination calls do nothing when that pointer is null, and tell_atom refuses
 * floating-point atoms in the same case.
 */
#include "smtsolver/fp/FPSolverInterface.h"

#include <string>

#include "smtsolver/fp/FpAcdclSolver.h"
#include "smtsolver/fp/FpBvEagerSolver.h"
#include "smtsolver/fp/FpBvLazySolver.h"
#include "smtsolver/fp/FpTermHelpers.h"

namespace brox {

namespace {

std::unique_ptr<TheorySolver> make_engine(Configuration::Theory::Fp* config, TermManager* mgr,
                                          DpllSolver* dpll) {
  if (config->mode == 1) return std::make_unique<fp::FpBvEagerSolver>(config, mgr, dpll);
  if (config->mode == 0) return std::make_unique<fp::FpBvLazySolver>(config, mgr);
  if (config->mode == 2) return std::make_unique<fp::FpAcdclSolver>(config, mgr);
  // A placeholder with the base's answers; no atom ever reaches it.
  return std::make_unique<TheorySolver>(mgr);
}

}  // namespace

// The base class is built before the members, so the engine exists when engine_listener is cast
// from it.
FPSolverInterface::FPSolverInterface(Configuration::Theory::Fp* config, TermManager* mgr,
                                     DpllSolver* dpll)
    : TheorySolverFront(mgr, make_engine(config, mgr, dpll)),
      config(config),
      engine_listener(dynamic_cast<FpBvCombListener*>(engine.get())) {}

FPSolverInterface::~FPSolverInterface() = default;

TheorySolver::TellAnswer FPSolverInterface::tell_atom(const Term_* atom) {
  // Atoms that should_handle declines pass on even without a listener, so an unknown mode stops
  // nothing until a floating-point atom arrives.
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
