/*
 * Maps solver names to two process-wide factories, which callers must not delete, and supplies the
 * default solve_approx().
 */
#include "quorvex/SatSolver.h"

#include "quorvex/CdclSatSolver.h"

namespace quorvex {

namespace {
// The factories hold no state: one process-wide instance each.
CdclSatSolverFactory cdcl_core_factory(false);
CdclSatSolverFactory cdcl_factory(true);
}  // namespace

// Ignores the limit and runs a full solve, so this default never answers SatValue_Undef; a solver
// able to give up overrides it.
SatValue SatSolver::solve_approx(const std::vector<SatLit>& assumptions, unsigned long) {
  return solve(assumptions) ? SatValue_True : SatValue_False;
}

SatSolverFactory* SatSolverFactory::get(const std::string& name) {
  if (name == "cdcl") return &cdcl_factory;
  if (name == "cdcl-core") return &cdcl_core_factory;
  return nullptr;
}

const std::vector<std::string>& SatSolverFactory::getnames() {
  static const std::vector<std::string> names = {"cdcl", "cdcl-core"};
  return names;
}

}  // namespace quorvex
