// What the eager and the lazy bit-vector engines share: the choice of word
// clausifier, the atoms they handle and the terms they own, the comparison
// and bottom-up evaluation of model values, the mark that interface terms
// exist, and an optimization objective's hints to the solver of its bits.
#ifndef SMTSOLVER_BV_BVENGINECOMMON_H
#define SMTSOLVER_BV_BVENGINECOMMON_H

#include <cstdint>
#include <functional>
#include <memory>

#include <vector>

#include "smtsolver/bv/BvLit.h"
#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Configuration.h"

namespace brox {
class DpllSolver;
class ExternalProof;
class ProofManager;
class TheoryEq;
class TheorySolver;
namespace proof {
class Proof;
class TheoryCombinationChain;
}  // namespace proof
class Term_;
class TermManager;
namespace opt {
class OptSearch;
}
}  // namespace brox

namespace brox::bv {

// The clause-level clausifier for "theory.bv.bit_blast_mode" 0, the
// graph-level one otherwise. Neither argument is owned.
std::unique_ptr<WordClausifierInterface> make_word_clausifier(
    TermManager* tm, const Configuration::Theory::Bv* config);

// The external proof named name of a conflict p over these assumed
// literals: one child per literal, the proof of its term. Made once per p
// (the proof manager's cache keeps it).
ExternalProof* conflict_external_proof(ProofManager* pm, TermManager* tm, proof::Proof* p,
                                       const std::vector<TheoryLit>& lits, const char* name);

// Turns a conflict set whose interface equalities stand for themselves into
// the lemma's literals: an equality that explains itself gives way to its
// explanation, and with proofs its proof joins a chain over the engine's own
// conflict proof, which then becomes the conflict's proof.
class ConflictExplainer {
 public:
  // own is the engine's conflict proof, null without proofs; the chain
  // adopts its reference when it is made. Nothing else is owned.
  ConflictExplainer(TheorySolver* engine, proof::Proof* own, proof::Proof*& conflict_proof,
                    std::vector<TheoryLit>& out)
      : engine(engine), own(own), conflict_proof(conflict_proof), out(out) {}
  // x assumed through eq (null: x stands for itself).
  void add(TheoryLit x, TheoryEq* eq);

 private:
  TheorySolver* engine;
  proof::Proof* own;
  proof::Proof*& conflict_proof;
  std::vector<TheoryLit>& out;
  proof::TheoryCombinationChain* chain = nullptr;
  std::vector<TheoryLit> why;
};

// A bit-vector comparison, or an equality between bit-vectors.
bool is_bv_predicate(const TermManager* tm, const Term_* atom);

// Whether a term other than an equality or a Boolean connective belongs to
// another theory: bit-vector operators and conversions to bit-vectors are
// ours, and so are bit-vector constants, numerals and if-then-else terms.
bool is_alien_to_bv(const TermManager* tm, const Term_* t);

// 0 when two model values are the same numeral, 1 when they are different
// numerals, 2 when either is not a numeral (an evaluation left to the
// circuit, a division by zero) and decides nothing.
int32_t compare_model_values(const TermManager* tm, const Term_* a, const Term_* b);

// The value of t rebuilt from the values of its sub-terms, with the term
// manager's simplification on to fold operators over numerals. value_of
// gives a sub-term's own value or null; a sub-term without one is rebuilt
// from its arguments when expand says so and is zero otherwise.
const Term_* evaluate_bottom_up(TermManager* tm, const Term_* t,
                                const std::function<const Term_*(const Term_*)>& value_of,
                                const std::function<bool(const Term_*)>& expand);

// For a bit-vector search, the bits of its objective term in `dpll`, from
// the most significant down: with "opt_set_phase" each bit's preferred and
// saved phase become that bit of the objective's value, with
// "opt_prefer_branching" the bit joins the variables branched on first.
// Constant bits and other searches change nothing.
void hint_objective_bits(const Configuration::Theory::Bv& options,
                         WordClausifierInterface& clausifier, DpllSolver& dpll,
                         const opt::OptSearch* search);

// Interface equalities concern an engine only once some of its terms are
// interface terms. The mark goes with the retraction of the atom told last
// before the first interface term appeared.
class InterfaceMark {
 public:
  bool is_set() const { return set; }
  void atom_told(const Term_* atom) { last_told = atom; }
  void atom_retracted(const Term_* atom) {
    last_told = nullptr;
    if (atom != since) return;
    set = false;
    since = nullptr;
  }
  void interface_term_noticed() {
    if (set) return;
    set = true;
    since = last_told;
  }

 private:
  bool set = false;
  const Term_* since = nullptr;
  const Term_* last_told = nullptr;
};

}  // namespace brox::bv

#endif
