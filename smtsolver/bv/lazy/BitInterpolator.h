// Interpolation of bit-vector conflicts of the lazy engine. The frame
// partitions a conflict's literals into A and B and tries equality
// substitution first (in the modes that have it), then bit-level
// interpolation: the A and B literals are bit-blasted apart into a fresh
// SAT solver that records its refutation, and McMillan's system over that
// refutation gives a conjunction of one-bit equalities over single bits of
// the shared leaf terms.
#ifndef SMTSOLVER_BV_LAZY_BITINTERPOLATOR_H
#define SMTSOLVER_BV_LAZY_BITINTERPOLATOR_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/lazy/LiaInterpolator.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class DpllSolver;
class TermManager;

namespace itp {
class AtomClassifier;
class EqItpMap;
class TheoryAtomClassifier;
}  // namespace itp

namespace dpll::proof {
class ClauseHyp;
}

namespace bv::lazy {

class AtomMap;
class BvProof;

// A literal list split by the classification of its atoms: B-colourable
// atoms (B-local or common) go to B, A-local ones to A; any other fails.
void partition(TermManager* manager, itp::TheoryAtomClassifier* classifier,
               const std::vector<TheoryLit>& lits, std::vector<TheoryLit>& a,
               std::vector<TheoryLit>& b);
// The literals' conjunction in their order, from true (so none is true).
const Term_* conjunction(TermManager* manager, const std::vector<TheoryLit>& lits);

// Feeds bit-blasted clauses to a SAT solver, recording every clause and
// variable in the interpolation group current in the classifier.
class DpllResSink : public ClauseSink {
 public:
  DpllResSink(DpllSolver* solver, itp::AtomClassifier* classifier)
      : solver(solver), classifier(classifier) {}
  BvLit new_atom() override;
  bool get_proxy(const Term_*, BvLit*) override { return false; }
  void add_clause() override;

  bool ok = true;

 private:
  DpllSolver* solver;
  itp::AtomClassifier* classifier;
  std::vector<int32_t> lits;
};

class BitInterpolator {
 public:
  BitInterpolator(TermManager* manager, AtomMap* atoms, bool simplify_proofs)
      : manager(manager), atoms(atoms), simplify_proofs(simplify_proofs) {}
  void set_logger(Logger* l) { logger = l; }

  const Term_* get_interpolant(itp::TheoryAtomClassifier* classifier, BvProof* conflict);
  const Term_* get_bit_interpolant(proof::Proof* refutation);
  const Term_* make_global(const dpll::proof::ClauseHyp* hypothesis);
  void extract_toplevel_conjuncts(const Term_* word, std::vector<const Term_*>& out);

 private:
  TermManager* manager;
  [[maybe_unused]] AtomMap* atoms;
  itp::AtomClassifier* classifier = nullptr;
  bool simplify_proofs;
  Logger* logger = nullptr;
  hsh::HashMap<int32_t, std::pair<const Term_*, uint64_t>> bit_owner;
  hsh::HashMap<const proof::Proof*, const Term_*> partial_itps;
};

class Interpolator {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };
  enum Mode { EQSUBST_LIA_BIT = 0, LIA_EQSUBST_BIT = 1, EQSUBST_BIT = 2, LIA_BIT = 3, BIT = 4 };

  Interpolator(TermManager* manager, AtomMap* atoms, Mode mode, bool simplify_proofs);
  void set_logger(Logger* l);
  // The option's value 0..4 names the modes 0, 3, 4, 1, 2; others give 0.
  static Mode mode_of_option(int value);

  const Term_* get_interpolant(itp::TheoryAtomClassifier* classifier, BvProof* conflict);
  // A new conflict, one reference for the caller, in which every positive
  // AB-mixed equality of the map is replaced by its two sides' equalities
  // with the middle term; the given conflict is unchanged.
  BvProof* split_mixed_proof(itp::TheoryAtomClassifier* classifier, BvProof* conflict,
                             itp::EqItpMap& mixed);
  // Diagnostics: the problem as an SMT-LIB 2 script with its two groups
  // (itp_query.N.smt), and the two checks of an interpolant
  // (a_implies_itp.N.smt, b_and_itp.N.smt), in the working directory.
  void dump_interpolation_problem(itp::TheoryAtomClassifier* classifier, BvProof* conflict);
  void dump_interpolation_check(itp::TheoryAtomClassifier* classifier, BvProof* conflict,
                                const Term_* interpolant);

 private:
  const Term_* eqsubst_itp(itp::TheoryAtomClassifier* classifier, BvProof* conflict);
  const Term_* lia_interpolant(itp::TheoryAtomClassifier* classifier, BvProof* conflict);

  TermManager* manager;
  BitInterpolator bit_itp;
  LiaInterpolator lia_itp;
  Logger own_logger;
  Logger* logger = &own_logger;
  Mode mode;
};

}  // namespace bv::lazy
}  // namespace brox

#endif
