/*
 * Folds the sides of a lemma's atoms into one status and maps that to a constant, so the result
 * depends on the atoms alone, not on their signs or on how the lemma was derived.
 */
#include "smtsolver/na/Interpolator.h"

#include "smtsolver/na/NaProof.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::na {

using itp::TheoryAtomClassifier;

const Term_* Interpolator::get_interpolant(TheoryAtomClassifier* classifier, NaProof* proof) {
  return get_trivial_interpolant(classifier, proof->clause);
}

const Term_* Interpolator::get_trivial_interpolant(TheoryAtomClassifier* classifier,
                                                   const std::vector<TheoryLit>& lemma) {
  TheoryAtomClassifier::status status = TheoryAtomClassifier::UNKNOWN;
  for (size_t i = 0; i < lemma.size(); ++i) {
    const TheoryAtomClassifier::status s = classifier->classify_atom(lemma[i].atom());
    // The first atom replaces the initial UNKNOWN instead of being combined with it; an empty
    // lemma would keep UNKNOWN and end in the throw below.
    status = i == 0 ? s : TheoryAtomClassifier::get_common_status(status, s);
    if (status == TheoryAtomClassifier::UNKNOWN) break;
  }
  if (status == TheoryAtomClassifier::A_LOCAL || status == TheoryAtomClassifier::AB_COMMON) {
    return manager->false_term;
  }
  if (status == TheoryAtomClassifier::B_LOCAL) return manager->true_term;
  error e("uncolorable NA lemma: ");
  e << "[ ";
  for (TheoryLit l : lemma) {
    if (l.negative()) {
      e << "(not " << outterm(manager, l.atom()) << ") ";
    } else {
      e << outterm(manager, l.atom()) << " ";
    }
  }
  e << "]";
  // Throws a copy of the base type, so a handler for `error` does not catch it.
  throw Exception(e);
}

}  // namespace brox::na
