#include "smtsolver/bv/BVSolverInterface.h"

#include "smtsolver/bv/eager/EagerBVSolverInterface.h"
#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"

namespace brox {

namespace {

template <class Engine>
std::unique_ptr<TheorySolver> listening(std::unique_ptr<Engine> e, FpBvCombListener*& listener) {
  listener = e.get();
  return e;
}

}  // namespace

BVSolverInterface::BVSolverInterface(Configuration::Theory::Bv* config, TermManager* mgr,
                                     DpllSolver* dpll)
    : TheorySolver(mgr),
      engine(config->eager
                 ? listening(std::make_unique<bv::eager::EagerBVSolverInterface>(config, mgr, dpll),
                             listener)
                 : listening(std::make_unique<bv::lazy::LazyBVSolverInterface>(config, mgr),
                             listener)) {}

BVSolverInterface::~BVSolverInterface() = default;

}  // namespace brox
