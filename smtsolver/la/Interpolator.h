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
namespace itp {
class EqItpMap;
struct EqItpInfo;
}  // namespace itp
namespace laz {
class LaZBBLemma;
class LaZConflict;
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
class LaEqValueLemma;
class LaFakeHyp;
class LaHyp;
class LaNeq;
class LaProof;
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
  // Rewrites a proof over split AB-mixed equalities (the map's), or, for a
  // refutation of an AB-mixed disequality, divides it into an A and a B
  // refutation and records the split in the map and the classifier. The
  // second proof is null but after such a division; the caller receives a
  // reference of each.
  std::pair<proof::Proof*, proof::Proof*> split_mixed_proof(itp::TheoryAtomClassifier* c,
                                                            proof::Proof* p, itp::EqItpMap& map);
  void clear_split_cache();

  // Developer aids, called by hand. The proof tree on standard output; the
  // text of a summary list; five SMT-LIB 2 files "la_*.NNN.smt2" in the
  // working directory that check I against the proof's hypotheses, their
  // sides read from `c` or, when it is null, from the running request's
  // classifier (an error when there is neither: outside a request none is
  // set).
  void debug_dump(LaProof* p);
  std::string coefflist_to_str(const SummaryList& list);
  void debug_dump_interpolation_check(proof::Proof* p, const Term_* itp,
                                      itp::TheoryAtomClassifier* c = nullptr);

 private:
  struct LeqPattern {
    const Term_* term = nullptr;
    QNumber scale;
  };
  struct LaZModEqPattern {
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

  // What one node of a split became: its A part (the rewritten node in a
  // plain rewrite) and B part, each with one reference, and their Farkas
  // sums (owned elsewhere; none below an implication).
  struct SplitData {
    proof::Proof* a_proof = nullptr;
    proof::Proof* b_proof = nullptr;
    const Equation* a_eq = nullptr;
    const Equation* b_eq = nullptr;
  };
  // The root disequality of a split and, in a mixed split, its two side
  // hypotheses and the coefficients under which the second (q) and the
  // first (q1) enter their premises.
  struct SplitWalk {
    TheoryLit root_lit;
    const Term_* root_atom = nullptr;
    bool mixed = false;
    LaHyp* h1 = nullptr;
    LaHyp* h2 = nullptr;
    const QNumber* q = nullptr;
    const QNumber* q1 = nullptr;
    bool has_fake_hyp = false;
  };

  std::pair<proof::Proof*, proof::Proof*> split_la_proof(itp::TheoryAtomClassifier* c,
                                                         proof::Proof* p, itp::EqItpMap& map);
  proof::Proof* split_bb_proof(itp::TheoryAtomClassifier* c, laz::LaZInternalBBProof* bb,
                               itp::EqItpMap& map);
  void split_step(itp::EqItpMap& map);
  void split_mixed_handle_tightening(laz::LaZTighteningProof* p, itp::EqItpMap& map);
  std::pair<int, int> split_equality_constraint(int id, const itp::EqItpInfo& info);
  static const char* rule_name(proof::Proof* n);
  SplitData& split_record(proof::Proof* n);
  void split_mixed_handle_comb(LaComb* p, TheoryLit root, bool mixed, itp::EqItpMap& map);
  void split_mixed_handle_hyp(LaHyp* h, TheoryLit root, bool mixed, itp::EqItpMap& map);
  void split_mixed_handle_fakehyp(LaFakeHyp* f, TheoryLit root, bool mixed, itp::EqItpMap& map);
  void split_mixed_handle_comb_imp(LaCombImp* p, TheoryLit root, bool mixed, itp::EqItpMap& map);
  std::pair<proof::Proof*, proof::Proof*> mixed_split_result(LaNeq* root, itp::EqItpMap& map);
  std::pair<proof::Proof*, proof::Proof*> split_value_lemma(LaEqValueLemma* p, itp::EqItpMap& map);
  proof::Proof* b_half_of_second(const Term_* y, LaNeq* root, const Equation& f2b);
  bool refutes_with_bounds_on(const Term_* y, proof::Proof* premise, const Equation& f2b);
  bool refutes(const Equation& e) const;
  std::pair<LaFakeHyp*, LaFakeHyp*> make_fake_hyp(const Term_* x, const Term_* y, const Term_* t,
                                                  LaHyp* h, const Equation* e1, const Equation* e2);
  bool make_linear_exprs(const Term_* x, const Term_* y, const LinearTerm& l, Equation& ex,
                         Equation& ey);
  void do_make_linear_expr(const Term_* u, Equation& e);
  static void add_to_linear(LinearTerm& m, const Equation& e, bool negate);
  static bool linear_equal(const LinearTerm& m, const LinearTerm& l);
  static void sub_equation(Equation* d, const Equation& s);
  static void add_equation(Equation* d, const QNumber& q, const Equation& s);
  LinearTerm linear_term_of(int id);
  LaHyp* get_zero_proof();

  void do_debug_dump(proof::Proof* p, int depth);
  // Frees a temporary equation of get_as_rhs when it is the newest one.
  void free_if_last_owned(const Equation* e);

  const Term_* do_get_interpolant(proof::Proof* root);
  void handle_hyp(LaHyp* p, TermSet& bvars);
  void handle_fakehyp(LaFakeHyp* p, TermSet& bvars);
  void handle_comb(LaComb* p, TermSet& bvars);
  void handle_comb_imp(LaCombImp* p, TermSet& bvars);
  void handle_neq(LaNeq* p);
  void handle_tightproof(laz::LaZTighteningProof* p, TermSet& bvars);
  void handle_tightproof_floor(laz::LaZTighteningProof* p);
  const Term_* get_interpolant_from_split_lemma(LaEqSplitLemma* p);
  const Term_* get_interpolant_from_value_lemma(LaEqValueLemma* p);
  // The interpolant of the conflict !eq & l1 & l2 (l2 may be null: none).
  const Term_* lemma_interpolant(const Term_* eq, const Term_* l1, const Term_* l2,
                                 const char* lemma);
  const Term_* get_interpolant_from_laz_eqproof(laz::LaZEqSubProof* p);
  const Term_* build_laz_mod_eq_term(const Equation& e);
  const Term_* get_interpolant_from_laz_bb_lemma(laz::LaZBBLemma* p);
  const Term_* get_interpolant_from_laz_conflict(laz::LaZConflict* p);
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
  LaZModEqPattern build_laz_mod_eq_pattern(Equation& d);
  const Term_* build_laz_tight_subterm(const LeqPattern& leq,
                                       const std::vector<LaZModEqPattern>& patterns,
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
  // The linear terms of the fake constraints that stand for the halves of a
  // split equality in a rewritten tightening; they live as long as the
  // mapper's fake ids.
  hsh::HashMap<int, LinearTerm> fake_linear;
  bool in_bb_proof = false;
  std::vector<const Term_*> scratch_stack;
  TermSet scratch_set;
  hsh::HashMap<proof::Proof*, SplitData> split_cache;
  SplitWalk split_walk;
  LaHyp* zero_proof = nullptr;
  // Number of the next set of interpolation-check files.
  int dump_counter = 1;
};

}  // namespace brox::la

#endif
