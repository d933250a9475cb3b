/*
 * Builds one of two engines from the eager flag and hands its ownership to the base front.
 */
#include "smtsolver/bv/BVSolverInterface.h"

#include "smtsolver/bv/eager/EagerBVSolverInterface.h"
#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"

namespace brox {

namespace {

std::unique_ptr<TheorySolver> make_engine(Configuration::Theory::Bv* config, TermManager* mgr,
                                          DpllSolver* dpll) {
  if (config->eager) return std::make_unique<bv::eager::EagerBVSolverInterface>(config, mgr, dpll);
  return std::make_unique<bv::lazy::LazyBVSolverInterface>(config, mgr);
}

}  // namespace

// The base is constructed before the member, so engine is already set when the cast reads it;
// listener does not own it and is valid only while that engine lives.
BVSolverInterface::BVSolverInterface(Configuration::Theory::Bv* config, TermManager* mgr,
                                     DpllSolver* dpll)
    : TheorySolverFront(mgr, make_engine(config, mgr, dpll)),
      // Both engines listen to the combination.
      listener(dynamic_cast<FpBvCombListener*>(engine.get())) {}

BVSolverInterface::~BVSolverInterface() = default;

}  // namespace brox
