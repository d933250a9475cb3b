#include "ic3smt/core/Prover.h"

#include "ic3smt/ic3/IC3Sat.h"
#include "ic3smt/ic3/IC3Smt.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/provers/BmcProver.h"
#include "ic3smt/provers/KInductionProver.h"

namespace brox::ic3 {

namespace {

// Engines of the choice that this build does not have yet.
[[noreturn]] void unavailable(const char* engine) {
  throw Prover::error(std::string("prover not available: ") + engine, -1);
}

Prover* concrete(Logger* logger, ModelManager* mm, OptionsManager* om) {
  const uint32_t f = mm->get_features();
  if (f == FEAT_BOOL) return new IC3Sat(logger, mm, om);
  if ((f & (FEAT_UF | FEAT_BV | FEAT_ARR | FEAT_NA)) != 0 ||
      ((f & FEAT_INT) != 0 && (f & FEAT_REAL) != 0)) {
    throw Exception("model features incompatible with concrete ic3");
  }
  return new IC3Smt(logger, mm, om);
}

}  // namespace

Prover* new_ic3_prover(Logger* logger, ModelManager* mm, OptionsManager* om, int mode) {
  const uint32_t f = mm->get_features();
  const bool pure_bool = f == FEAT_BOOL;
  switch (mode) {
    case ProverMode::ABSTRACT:
      if (!pure_bool) unavailable("IC3 with implicit abstraction");
      return concrete(logger, mm, om);
    case ProverMode::PARAM:
      if ((f & (FEAT_UF | FEAT_BV | FEAT_ARR | FEAT_INT)) != 0) {
        throw Exception("model features incompatible with parameter synthesis");
      }
      unavailable("parameter synthesis");
    case ProverMode::ABSTRACT_PARAM:
      unavailable("parameter synthesis with implicit abstraction");
    case ProverMode::BMC:
      return new BmcProver(logger, mm, om);
    case ProverMode::CTIGAR:
      if ((f & FEAT_NA) != 0 || pure_bool) return concrete(logger, mm, om);
      unavailable("CTIGAR");
    case ProverMode::KIND:
      return new KInductionProver(logger, mm, om);
    default:
      return concrete(logger, mm, om);
  }
}

}  // namespace brox::ic3
