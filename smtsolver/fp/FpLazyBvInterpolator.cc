/*
 * Tries two routes to an interpolant for the literals of a bit-level conflict and returns the
 * first that works. get_interpolant stores the classifier before either route runs, since both
 * read it from the field. A null from the equality route means the next one is tried, while the
 * interval route reports failure by throwing.
 */
#include "smtsolver/fp/FpLazyBvInterpolator.h"

#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/fp/FpAcdclSolver.h"
#include "smtsolver/fp/FpBvLazySolver.h"
#include "smtsolver/proofs/EqSubstInterpolator.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"

namespace brox::fp {

using Status = itp::TheoryAtomClassifier::status;

const Term_* FpLazyBvInterpolator::get_interpolant(itp::TheoryAtomClassifier* c, FpBvProof* proof) {
  classifier = c;
  if (eq_inlining) {
    if (const Term_* j = get_eq_interpolant(proof)) return j;
  }
  return get_interval_interpolant(proof);
}

const Term_* FpLazyBvInterpolator::get_eq_interpolant(FpBvProof* proof) {
  itp::EqSubstInterpolator eqi(manager, classifier);
  std::vector<TheoryLit> a_lits, b_lits;
  for (const TheoryLit l : proof->lits) {
    switch (classifier->classify_atom(l.atom())) {
      case Status::A_LOCAL:
        a_lits.push_back(l);
        break;
      case Status::B_LOCAL:
      // A literal both parts may use can go to either side; it is counted with B, so a_lits holds
      // just what is local to A.
      case Status::AB_COMMON:
        b_lits.push_back(l);
        break;
      default:
        throw error("bad status hyp");
    }
  }
  return eqi.get_interpolant(a_lits, b_lits);
}

const Term_* FpLazyBvInterpolator::get_interval_interpolant(FpBvProof* proof) {
  Configuration config;
  config.proof_generation = true;
  config.interpolation = true;
  config.theory.fp.mode = 2;
  config.theory.fp.acdcl_single_propagation_limit = 100;
  config.theory.fp.interpolation_mode = 2 * static_cast<int>(algorithm);
  FpAcdclSolver replay(&config.theory.fp, manager);
  for (const TheoryLit l : proof->lits) {
    replay.tell_atom(l.atom());
    replay.assume(l);
  }
  // The literals conflict at bit level, but the interval search may still find no contradiction;
  // check then returns true and there is no refutation to interpolate.
  if (replay.check(false)) throw error("Impossible to get an unsat proof with ACDCL");
  proof::Proof* p = replay.get_conflict_proof();
  const Term_* itp = nullptr;
  if (p != nullptr) {
    try {
      itp = replay.get_theory_interpolant(classifier, p);
    } catch (...) {
      proof::unref(p);
      throw;
    }
    proof::unref(p);
  }
  if (itp == nullptr) throw error("Impossible to get an interpolant with ACDCL");
  return itp;
}

}  // namespace brox::fp
