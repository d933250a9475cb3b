// The theory solver for non-linear arithmetic over the reals and integers:
// products of non-constant terms and divisions. It works by incremental
// linearisation on top of the linear solver, which takes every non-linear
// product as an opaque variable (exp, sin and pi are the embedded
// transcendental solver's, through the same lemma queue): after each complete linear check this
// solver evaluates the linear model exactly, and where the model
// contradicts a product it queues lemmas (clauses over linear atoms) that
// cut the model away. A satisfiability check in an inner environment, with
// one factor of every product fixed, confirms models the lemmas alone
// cannot. Everything this solver finds reaches the core as lemmas: it never
// reports a conflict or an implied literal.
//
// Ownership: the solver owns its evaluator, generators, approximator, lemma
// queue and proofs, and the inner environment; the configuration, the term
// manager and the linear solver are the caller's and must outlive it.
// Errors: a complete check that can neither confirm the model nor produce a
// lemma throws `error` (an incomplete answer: the check ends "unknown").
#ifndef SMTSOLVER_NA_NASOLVERINTERFACE_H
#define SMTSOLVER_NA_NASOLVERINTERFACE_H

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/HashMultiSet.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/LinearTerm.h"
#include "smtsolver/na/MultAxioms.h"
#include "smtsolver/na/NtaSolver.h"
#include "smtsolver/na/RationalApproximator.h"
#include "smtsolver/operations/TermNormalizer.h"

namespace brox {

class Environment;
class LaSolverInterface;
class TheoryEq;

namespace na {
class Interpolator;
class NaModelEvaluator;
}  // namespace na

class NaSolverInterface : public TheorySolver {
 public:
  // The check can neither confirm nor refute the model: it answers
  // "unknown".
  class error : public TheorySolver::error {
   public:
    explicit error(const std::string& msg) : TheorySolver::error(msg) {}
  };

  struct TermInfo {
    bool top_level = false;
    // An argument of an uninterpreted function: its value decides
    // congruences, whatever the atoms say.
    bool under_function = false;
    HashMultiSet<const Term_*> atoms;
  };

  struct TangentFrontier {
    TangentFrontier(QNumber xl, QNumber xh, QNumber yl, QNumber yh)
        : x_lo(std::move(xl)), x_hi(std::move(xh)), y_lo(std::move(yl)), y_hi(std::move(yh)) {}
    QNumber x_lo;
    QNumber x_hi;
    QNumber y_lo;
    QNumber y_hi;
  };

  // Whenever `reason` holds, factor * cofactor op bound holds.
  struct BoundInfo {
    const Term_* cofactor;
    la::LinearTerm::op op;
    const Term_* bound;
    TheoryLit reason;
    bool operator<(const BoundInfo& o) const;
  };

  class MulVisitor;

  NaSolverInterface(Configuration::Theory::Na* config, TermManager* mgr, LaSolverInterface* la);
  ~NaSolverInterface() override;

  void set_axioms_filter(na::AxiomsFilter* f);
  void set_axioms_listener(na::AxiomsListener* l) { axioms_listener = l; }

  void set_logger(Logger* l) override;
  void set_termination_test(const TerminationTest* t) override;
  const char* get_name() const override { return "na"; }
  bool is_euf_extension() const override { return false; }
  TellAnswer tell_atom(const Term_* atom) override;
  void retract_atom(const Term_* atom) override;
  void new_decision_level() override;
  void cancel_until(int32_t level) override;
  void push_backtrack_point() override;
  void pop_backtrack_point() override;
  bool assume(TheoryLit l) override;
  bool assume(TheoryEq* eq) override;
  bool check(bool approx) override;
  bool has_lemmas() override;
  LemmaInfo get_lemma(LitList& out) override;
  proof::Proof* get_lemma_proof(void* handle) override;
  void retract_lemma(void*) override {}
  void build_model() override {}
  const Term_* get_model_value(const Term_* t) override;
  void build_abstract_model() override { abstract_model_built = true; }
  int32_t equal_in_model(const Term_*, const Term_*) override { return 2; }
  bool is_alien(const Term_* t) override;
  Stats get_stats() const override;
  ExternalProof* get_external_proof(ProofManager* pm, proof::Proof* p) override;
  // Only a lemma whose atoms all lie on one side of the partition has an
  // interpolant; any other raises na::Interpolator::error.
  const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) override;

  // True when the atom holds a non-linear product.
  bool update_relevant_mul(const Term_* atom, bool relevant);
  bool update_relevant(const Term_* atom, bool relevant) {
    return update_relevant_mul(atom, relevant);
  }

  // Polynomial helpers.
  std::vector<const Term_*> get_elements(const Term_* t, bool products);
  const Term_* make_sum(const std::vector<const Term_*>& elements, size_t skip);
  const Term_* make_prod(const std::vector<const Term_*>& elements, const Term_* skip);
  const Term_* get_coeff(const Term_* monomial, const Term_* factor);
  const Term_* norm(const Term_* t);
  bool is_poly_relevant(const Term_* t);

  // Model values: with `multiply` a product is worth the product of its
  // arguments' values, else its own model value.
  bool get_value(const Term_* t, QNumber& value, bool multiply);
  na::Truth cmp_values(const Term_* a, const Term_* b, la::LinearTerm::op op);
  void extract_bounds(TheoryLit lit);

  bool is_conflict(const Term_* product);
  // Whether the product's model value is not its factors' (`unknown` when
  // a value is missing).
  bool is_inexact(const Term_* product, bool unknown);
  void add_nested_conflicts(hsh::HashSet<const Term_*>& conflicts);
  bool add_lemmas(int stage, hsh::HashSet<const Term_*>& conflicts);
  bool check_sat();

  uint64_t add_tangent_mul_lemmas(const Term_* p);
  bool adjust_frontier(const Term_* p, QNumber& x, QNumber& y);
  bool adjust_inner(const Term_* p, QNumber& x, QNumber& y);
  bool adjust_corridor(const Term_* p, QNumber& x, QNumber& y, bool y_on_grid);
  void cover_tangent_frontier(const Term_* p, const std::vector<std::pair<QNumber, QNumber>>& pts);
  void update_tangent_frontier(const Term_* p, const QNumber& a, const QNumber& b);
  // The numeral bounds the trail's atoms put on a factor.
  struct FactorBounds {
    bool has_lo = false;
    bool has_hi = false;
    QNumber lo;
    QNumber hi;
  };
  FactorBounds factor_bounds(const Term_* f) const;
  // Tangent lemmas at the corners of the box the trail's bounds put on the
  // factors that cut off the model point (x, y) with value v of p: their
  // coordinates are the input's numerals, and a model that creeps towards
  // a bound is cut off at the bound itself. Returns the clauses queued.
  uint64_t add_bound_corner_lemmas(const Term_* p, const QNumber& x, const QNumber& y,
                                   const QNumber& v, std::vector<std::pair<QNumber, QNumber>>& pts);
  // Replaces the coordinate a rounding point keeps from the model point (x,
  // y) with value v of p by its shortest convergent whose tangent lemma the
  // model still violates, so that lemma coefficients do not grow with the
  // model's digits.
  void shorten_kept(const Term_* p, const QNumber& x, const QNumber& y, const QNumber& v,
                    std::pair<QNumber, QNumber>& pt, bool y_kept);

  const hsh::HashMap<const Term_*, TermInfo>& products() const { return mul_terms; }
  const hsh::HashMap<const Term_*, HashMultiSet<const Term_*>>& factors() const {
    return var2monomial;
  }
  const HashMultiSet<const Term_*>& divisions() const { return div_terms; }
  const hsh::HashMap<const Term_*, TangentFrontier>& frontiers() const { return tangent_frontiers; }
  // The queued clauses, last queued last.
  const na::LemmaList& queued_lemmas() const { return lemmas; }
  na::MultAxioms& axioms() { return mult_axioms; }
  na::NtaSolver& transcendental() { return nta; }
  // The complete checks with transcendental terms run between two pushes,
  // pops or consistent models before the search answers unknown.
  static constexpr uint64_t max_refinement_rounds = 100;
  // Bounds the complete checks of a search without transcendental terms
  // the same way (0: unbounded), for an inner problem whose answer helps
  // only when it comes soon: incremental linearization may never end.
  void limit_refinement_rounds(uint64_t n) { round_limit = n; }

 protected:
  virtual void init_satenv();
  virtual void add_goal_to_satenv() {}
  // Whether the inner environment's model, after a sat answer, satisfies
  // all it was given.
  bool satenv_model_holds();
  virtual Environment* create_environment(Configuration* config, TermManager* mgr) const;

 private:
  friend class MulVisitor;
  Logger& log(int level);
  const Term_* make_proxy(const Term_* t, const char* prefix);
  // The division lemmas of the divisions not yet axiomatised.
  bool add_division_lemmas();
  // Drops a product that no atom holds any more, with its tangent state.
  void forget_product(const Term_* t);
  bool violates_tangent(const QNumber& x, const QNumber& y, const QNumber& v, const QNumber& a,
                        const QNumber& b) const;
  void log_clauses(size_t from);
  bool is_product(const Term_* t) const;
  bool is_number(const Term_* t) const;

  Configuration::Theory::Na* config;
  LaSolverInterface* la_solver;
  bool abstract_model_built = false;
  hsh::HashMap<const Term_*, TermInfo> mul_terms;
  hsh::HashMap<const Term_*, HashMultiSet<const Term_*>> var2monomial;
  HashMultiSet<const Term_*> div_terms;
  std::vector<TheoryLit> trail;
  std::vector<TheoryEq*> eq_trail;
  std::vector<std::pair<uint64_t, uint64_t>> level_marks;
  hsh::HashMap<const Term_*, bool> atom_values;
  hsh::HashMap<const Term_*, TangentFrontier> tangent_frontiers;
  hsh::HashMap<const Term_*, std::set<QNumber>> tangent_xs;
  hsh::HashMap<const Term_*, std::set<QNumber>> tangent_ys;
  hsh::HashMap<const Term_*, std::set<BoundInfo>> bounds;
  na::NaModelEvaluator* evaluator;
  na::MultAxioms mult_axioms;
  na::RationalApproximator rat_approx;
  na::LemmaList lemmas;
  na::ProofList* lemma_proofs = nullptr;
  Environment* satenv = nullptr;
  bool satenv_model_valid = false;
  // The transcendental terms of the last satisfiability check, each to the
  // constant that stood for it in the inner environment.
  hsh::HashMap<const Term_*, const Term_*> satenv_proxies;
  bool sat_check_retry = true;
  hsh::HashMap<const Term_*, QNumber> value_cache;
  std::vector<const Term_*> value_stack;
  // Made on first use: every environment has this solver, and most never
  // normalise a product.
  std::unique_ptr<TermNormalizer> normalizer;
  std::unique_ptr<na::Interpolator> interpolator;
  na::NtaSolver nta;
  na::AxiomsFilter* axioms_filter = nullptr;
  na::AxiomsListener* axioms_listener = nullptr;
  // Complete checks since the last push, pop or consistent model, counted
  // against the limit that applies (transcendental or the set one).
  uint64_t refinement_rounds = 0;
  uint64_t round_limit = 0;
  uint64_t num_axiom_checks = 0;
  uint64_t num_sat_checks = 0;
  double axiom_check_time = 0;
  double sat_check_time = 0;
  // Divisions whose lemma (divisor = 0 or divisor * quotient = dividend)
  // has been queued; they stay axiomatised for the solver's life.
  hsh::HashSet<const Term_*> divisions_done;
  std::vector<bool> marks;
};

}  // namespace brox

#endif
