// Craig interpolants from the refutations of the DPLL(T) search, for the A/B
// partition selected in an atom classifier: every node of the proof gets a
// partial interpolant bottom-up. Clause hypotheses get a projection of their
// clause, theory lemmas the interpolant the theory manager computes, and
// resolution chains combine their antecedents by the colour of each pivot
// under McMillan's, the symmetric or the inverse McMillan system. Chains that
// resolve on atoms of no group (AB-mixed interface equalities) are
// interpolated by splitting their theory lemmas.
//
// Nothing is owned; the proof must stay alive and the A side must not change
// during a call. Errors are Interpolator::error; the theory manager's and the
// theory solvers' errors pass through. Results belong to the term manager.
#ifndef SMTSOLVER_PROOFS_INTERPOLATOR_H
#define SMTSOLVER_PROOFS_INTERPOLATOR_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class DpllSolver;
class Term_;
class TermManager;
class TheoryManager;

namespace proof {
class Proof;
}
namespace dpll::proof {
class BooleanResolutionChain;
class ClauseHyp;
}  // namespace dpll::proof

namespace itp {

class AtomClassifier;

class Interpolator {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  enum Algorithm : int32_t { MCMILLAN = 0, SYMMETRIC = 1, MCMILLAN_PRIME = 2 };
  enum Color : int32_t { COLOR_NONE = 0, COLOR_A = 1, COLOR_B = 2, COLOR_AB = 3 };

  struct Lit_hash {
    uint64_t operator()(dpll::Lit l) const { return static_cast<uint64_t>(l); }
  };
  using LitSet = hsh::HashSet<dpll::Lit, Lit_hash>;

  Interpolator(DpllSolver* solver, TheoryManager* theory_manager, AtomClassifier* classifier);

  const Term_* get_interpolant(proof::Proof* root, Algorithm algorithm);
  const Term_* get_projection(const dpll::proof::ClauseHyp* hyp, Color c);
  int32_t color(int32_t var) const;
  int32_t color_mcmillan(int32_t var) const;
  int32_t color_symmetric(int32_t var) const;
  int32_t color_mcmillan_prime(int32_t var) const;
  static bool leq(Color a, Color b) { return a == b || a == COLOR_NONE || b == COLOR_AB; }
  static Color join(Color a, Color b);
  static Color meet(Color a, Color b);
  const Term_* get_ie_local_interpolant(dpll::proof::BooleanResolutionChain* root);
  const Term_* find_in_cache(proof::Proof* p) const;
  void store_in_cache(proof::Proof* p, const Term_* t) { cache[p] = t; }

  // Diagnostics, not used on the interpolation path.
  static LitSet get_lit_set(const dpll::Clause& c);
  LitSet get_resolution(const dpll::proof::BooleanResolutionChain* chain,
                        hsh::HashMap<proof::Proof*, LitSet>& sets);
  const Term_* get_term(const dpll::Clause& c);
  std::pair<const Term_*, const Term_*> get_AB(dpll::proof::BooleanResolutionChain* chain);
  static void dump_lit_set(const LitSet& s);

 private:
  TermManager* manager() const;
  const Term_* lit_term(dpll::Lit l) const;
  const Term_* conjoin(const Term_* a, const Term_* b) const;
  const Term_* disjoin(const Term_* a, const Term_* b) const;
  const Term_* hyp_interpolant(dpll::proof::ClauseHyp* hyp);
  const Term_* chain_interpolant(const dpll::proof::BooleanResolutionChain* chain);
  bool is_ie_local_root(const dpll::proof::BooleanResolutionChain* chain) const;
  void release_split_proofs();

  DpllSolver* solver;
  TheoryManager* theory_manager;
  AtomClassifier* classifier;
  Algorithm algorithm = MCMILLAN;
  hsh::HashMap<proof::Proof*, const Term_*> cache;
  std::vector<proof::Proof*> split_proofs;
};

}  // namespace itp
}  // namespace brox

#endif
