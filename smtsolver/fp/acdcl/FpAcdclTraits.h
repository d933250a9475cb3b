// The interval search's instance of the abstract conflict-driven engine:
// bounds on floating-point terms as elements, literal and clause
// constraints, interval propagation for deduction and abduction.
#ifndef SMTSOLVER_FP_ACDCL_FPACDCLTRAITS_H
#define SMTSOLVER_FP_ACDCL_FPACDCLTRAITS_H

#include "smtsolver/fp/acdcl/Acdcl.h"
#include "smtsolver/fp/acdcl/FpBoundsTrail.h"
#include "smtsolver/fp/acdcl/FpConstraint.h"
#include "smtsolver/fp/acdcl/FpIntervalAbductionManager.h"
#include "smtsolver/fp/acdcl/FpIntervalChoiceHeuristic.h"
#include "smtsolver/fp/acdcl/FpIntervalConstraintDepManager.h"
#include "smtsolver/fp/acdcl/FpIntervalDecisionHeuristic.h"
#include "smtsolver/fp/acdcl/FpIntervalDeductionManager.h"
#include "smtsolver/fp/acdcl/FpIntervalDomain.h"
#include "smtsolver/fp/acdcl/FpIntervalProofManager.h"

namespace brox::fp {

struct FpAcdclTraits {
  using Element = const FpBoundElement*;
  using Constraint = FpConstraint;
  using Domain = FpIntervalDomain;
  using Trail = FpBoundsTrail;
  using Deduction = FpIntervalDeductionManager;
  using Abduction = FpIntervalAbductionManager;
  using DecisionHeuristic = FpIntervalDecisionHeuristic;
  using ChoiceHeuristic = FpIntervalChoiceHeuristic;
  using ConstraintDeps = FpIntervalConstraintDepManager;
  using ProofManager = FpIntervalProofManager;
  using WatchHint = ClauseHint;
};

using FpAcdcl = acdcl::Acdcl<FpAcdclTraits>;

}  // namespace brox::fp

#endif
