// The EUF theory solver's interpolation entries: both hand the equality
// proof of a lemma to the solver's interpolator.
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/euf/Interpolator.h"

namespace brox {

euf::Interpolator* EufSolverInterface::get_interpolator() {
  if (interpolator == nullptr) interpolator = new euf::Interpolator(manager, euf_solver);
  return interpolator;
}

const Term_* EufSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* c,
                                                        proof::Proof* p) {
  return get_interpolator()->get_interpolant(c, dynamic_cast<euf::EqProof*>(p));
}

TheorySolver::ProofPair EufSolverInterface::split_mixed_proof(itp::TheoryAtomClassifier* c,
                                                              proof::Proof* p, itp::EqItpMap& map) {
  return get_interpolator()->split_mixed_proof(c, dynamic_cast<euf::EqProof*>(p), map);
}

}  // namespace brox
