#include "ic3smt/core/Prover.h"

#include <memory>

#include "ic3smt/abstraction/IC3SmtAbsAxioms.h"
#include "ic3smt/ic3/IC3Sat.h"
#include "ic3smt/ic3/IC3Smt.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/options/OptionOverride.h"
#include "ic3smt/param/IC3SmtAbsParam.h"
#include "ic3smt/param/IC3SmtParam.h"
#include "ic3smt/provers/BmcProver.h"
#include "ic3smt/provers/CTIGAR.h"
#include "ic3smt/provers/KInductionProver.h"

namespace brox::ic3 {

namespace {

Prover* concrete(Logger* logger, ModelManager* mm, OptionsManager* om) {
  const uint32_t f = mm->get_features();
  if (f == FEAT_BOOL) return new IC3Sat(logger, mm, om);
  if ((f & (FEAT_UF | FEAT_BV | FEAT_ARR | FEAT_NA)) != 0 ||
      ((f & FEAT_INT) != 0 && (f & FEAT_REAL) != 0)) {
    throw Exception("model features incompatible with concrete ic3");
  }
  return new IC3Smt(logger, mm, om);
}

// Only the abstraction with linearization decides transcendental terms: the
// other engines hand them to a solver that answers unknown on them (read as
// unsatisfiable, a false proof) and takes a declared transcendental function
// for an uninterpreted one (a spurious trace), so they refuse such a model.
//
// A Boolean model has nothing to abstract: the SMT parametric engine
// decides it, without interpolating generalisation.
Prover* abstract_param(Logger* logger, ModelManager* mm, OptionsManager* om) {
  if ((mm->get_features() & FEAT_TRAN) != 0) {
    throw Exception("model features incompatible with parameter synthesis");
  }
  if (mm->get_features() != FEAT_BOOL) return new IC3SmtAbsParam(logger, mm, om, l_Undef, -1);
  const OptionOverride<bool> no_itp(om->ic3smt.cubegen_use_itp, false);
  return new IC3SmtParam(logger, mm, om, l_Undef, -1);
}

}  // namespace

Prover* new_ic3_prover(Logger* logger, ModelManager* mm, OptionsManager* om, int mode) {
  const uint32_t f = mm->get_features();
  const bool pure_bool = f == FEAT_BOOL;
  switch (mode) {
    case ProverMode::ABSTRACT:
      if (!pure_bool) return new IC3SmtAbsAxioms(logger, mm, om);
      return concrete(logger, mm, om);
    case ProverMode::PARAM:
      if ((f & (FEAT_UF | FEAT_BV | FEAT_ARR | FEAT_INT)) != 0) {
        throw Exception("model features incompatible with parameter synthesis");
      }
      return new IC3SmtParam(logger, mm, om, l_Undef, -1);
    case ProverMode::ABSTRACT_PARAM:
      return abstract_param(logger, mm, om);
    case ProverMode::BMC:
      return new BmcProver(logger, mm, om);
    case ProverMode::CTIGAR:
      if ((f & (FEAT_NA | FEAT_TRAN)) != 0 || pure_bool) return concrete(logger, mm, om);
      return new CTIGAR(logger, mm, om);
    case ProverMode::KIND:
      if ((f & FEAT_TRAN) != 0) throw Exception("model features incompatible with concrete ic3");
      return new KInductionProver(logger, mm, om);
    default:
      return concrete(logger, mm, om);
  }
}

}  // namespace brox::ic3
