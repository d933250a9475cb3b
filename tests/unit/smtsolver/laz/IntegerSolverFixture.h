// An integer solver over its own simplex core and mappers, for tests that
// drive it directly.
#ifndef TESTS_UNIT_SMTSOLVER_LAZ_INTEGERSOLVERFIXTURE_H
#define TESTS_UNIT_SMTSOLVER_LAZ_INTEGERSOLVERFIXTURE_H

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/ConstraintMapper.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/laz/Solver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::laz {

struct IntegerSolverFixture {
  explicit IntegerSolverFixture(bool simplex_proofs) : simplex(simplex_proofs, 0) {}

  Configuration cfg;
  TermManager tm;
  Logger logger;
  la::Solver simplex;
  la::LinearTermMapper mapper{&tm};
  la::ConstraintMapper cmapper{&mapper};
  Solver solver{&cfg.theory.la, &tm, &logger, &simplex, &mapper, &cmapper};
};

}  // namespace brox::laz

#endif
