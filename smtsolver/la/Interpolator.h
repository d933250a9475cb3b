// Craig interpolants of linear arithmetic conflicts from their proofs. Every
// proof node gets a summary list, pairs (coefficient or none, equation)
// whose sum is the A side's part of the node's Farkas combination; every
// equation e stands for e >= 0, strict when the epsilon variable has a
// negative coefficient. At the root the summaries become the interpolant:
// one summed inequality, or (mode 1) a conjunction of the summaries that no
// A-local variable joins. Mode 2 interpolates with the sides exchanged and
// negates. Integer proofs add Diophantine conflicts (congruences),
// branch-and-bound lemmas and searches, and tightened constraints (floor
// terms, or tightening variables expanded over their remainders).
//
// The interpolator also writes arithmetic proofs in the external format.
// Errors are Interpolator::error; an unknown proof node raises a plain
// Exception "Unrecognized proof rule: ...". Not reentrant.
#ifndef SMTSOLVER_LA_INTERPOLATOR_H
#define SMTSOLVER_LA_INTERPOLATOR_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/Equation.h"
#include "smtsolver/la/LinearTerm.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"

namespace brox {
class ExternalProof;
class ProofManager;
class Symbol;
class TermManager;
namespace proof {
class Proof;
}
namespace laz {
class LaZBBLemma;
class LaZEqSubProof;
class LaZInternalBBProof;
class LaZTighteningProof;
}  // namespace laz
}  // namespace brox

namespace brox::la {

// Interpolant terms must not be folded: switches the term manager's
// simplification off for a scope and restores it on every exit.
class NoSimplify {
 public:
  explicit NoSimplify(TermManager* m);
  ~NoSimplify();
  NoSimplify(const NoSimplify&) = delete;
  NoSimplify& operator=(const NoSimplify&) = delete;

 private:
  TermManager* m;
  bool saved;
};

class ItpLinearTermMapper;
class LaComb;
class LaCombImp;
class LaEqSplitLemma;
class LaFakeHyp;
class LaHyp;
class LaNeq;
class Solver;

class Interpolator {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  enum Mode : int32_t { SINGLE_FROM_A = 0, MULTIPLE_FROM_A = 1, SINGLE_NEGATED_FROM_B = 2 };

  using Status = itp::TheoryAtomClassifier::status;
  // A null coefficient stands for one; equations belong to the proof or to
  // `owned_equations`.
  using Summary = std::pair<const QNumber*, const Equation*>;
  using SummaryList = std::vector<Summary>;
  using TermSet = hsh::HashSet<const Term_*>;

  Interpolator(TermManager* mgr, Solver* solver, ItpLinearTermMapper* mapper, Mode mode,
               bool use_floor);
  ~Interpolator();
  Interpolator(const Interpolator&) = delete;
  Interpolator& operator=(const Interpolator&) = delete;

  const Term_* get_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p);
  // The external form of an arithmetic proof, null when it has none.
  ExternalProof* get_external_proof(ProofManager* pm, proof::Proof* root);

 private:
  struct LeqPattern {
    const Term_* term = nullptr;
    QNumber scale;
  };
  struct ModEqPattern {
    const Term_* term = nullptr;
    const Symbol* symbol = nullptr;
    QNumber coeff_gcd;
    QNumber neg_const;
    QNumber scale;
  };
  struct TvarEntry {
    int var;
    QNumber coeff;
    QNumber value;
  };
  struct TvarDef {
    QNumber bound;
    Equation* definition;
  };

  const Term_* do_get_interpolant(proof::Proof* root);
  void handle_hyp(LaHyp* p, TermSet& bvars);
  void handle_fakehyp(LaFakeHyp* p, TermSet& bvars);
  void handle_comb(LaComb* p, TermSet& bvars);
  void handle_comb_imp(LaCombImp* p, TermSet& bvars);
  void handle_neq(LaNeq* p);
  void handle_tightproof(laz::LaZTighteningProof* p, TermSet& bvars);
  void handle_tightproof_floor(laz::LaZTighteningProof* p);
  const Term_* get_interpolant_from_split_lemma(LaEqSplitLemma* p);
  const Term_* get_interpolant_from_laz_eqproof(laz::LaZEqSubProof* p);
  const Term_* build_laz_mod_eq_term(const Equation& e);
  const Term_* get_interpolant_from_laz_bb_lemma(laz::LaZBBLemma* p);
  const Term_* do_get_laz_bb_interpolant(laz::LaZInternalBBProof* root);
  void map_laz_bb_tlit(int id, const LinearTerm& t);

  void combine_eq_coeff_lists(const SummaryList& l1, const SummaryList& l2, SummaryList& out,
                              const TermSet& bvars);
  const Term_* build_term_from_eq_list(const SummaryList& list);
  Equation* build_equation(const SummaryList& list);
  const Term_* build_leq_term(const Equation& e, bool as_inequality);
  const Equation* get_as_rhs(int id, int direction);
  Equation* get_comb(const QNumber* c1, const Equation* e1, const QNumber* c2, const Equation* e2);
  Equation* new_equation();
  void collect_vars(const Term_* t, TermSet& out);
  SummaryList& store_in_cache(proof::Proof* p);
  const SummaryList* find_in_cache(proof::Proof* p) const;
  void clear_cache();
  Status classify(const Term_* t) const;
  Status classify_lit(TheoryLit l) const { return classify(l.atom()); }
  TheoryLit lookup_lit(int id);
  const Term_* lit_term(TheoryLit l) const;
  const Term_* var_term(int var, const char* what);
  // A summary list whose every pair carries `c` times its coefficient.
  SummaryList scaled(const SummaryList& list, const QNumber& c);

  const Term_* expand_tightening_vars(const Equation& e);
  LeqPattern build_laz_leq_pattern(Equation& r);
  ModEqPattern build_laz_mod_eq_pattern(Equation& d);
  const Term_* build_laz_tight_subterm(const LeqPattern& leq,
                                       const std::vector<ModEqPattern>& patterns,
                                       const std::vector<TvarEntry>& assignment);
  bool get_laz_next_tvar_values(std::vector<TvarEntry>& assignment);

  TermManager* term_manager;
  Solver* solver;
  ItpLinearTermMapper* mapper;
  itp::TheoryAtomClassifier* classifier = nullptr;
  Mode mode;
  bool use_floor;
  hsh::HashMap<proof::Proof*, SummaryList*> cache;
  std::vector<proof::Proof*> proof_stack;
  int epsilon_var;
  int zero_constraint;
  Equation zero;
  std::vector<Equation*> owned_equations;
  std::vector<const Equation*> side_premises;
  hsh::HashMap<int, TvarDef> tvar_defs;
  // Tightening variables get ids of their own for one walk (see
  // handle_tightproof).
  int next_tvar = 0;
  hsh::HashMap<int, TheoryLit> bb_lits;
  bool in_bb_proof = false;
  std::vector<const Term_*> scratch_stack;
  TermSet scratch_set;
};

}  // namespace brox::la

#endif
