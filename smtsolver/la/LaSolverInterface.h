// The linear real arithmetic theory solver as the DPLL(T) search sees it.
// Atoms are mapped to constraint ids and told as (not yet asserted) bounds;
// assumed literals are queued and pushed into the simplex core by `check`;
// conflicts and implied bounds come back as theory literals. Equalities are
// kept out of the simplex core by default: their negation is replaced by the
// split lemma x = y | !(x <= y) | !(y <= x).
//
// Once an integer atom was told, the integer solver runs after every
// satisfiable simplex check: it refutes by equality elimination and
// tightening, or asks for a branch-and-bound lemma on a complete check, and
// answers for the model of integer variables.
#ifndef SMTSOLVER_LA_LASOLVERINTERFACE_H
#define SMTSOLVER_LA_LASOLVERINTERFACE_H

#include <deque>
#include <iosfwd>
#include <map>
#include <utility>
#include <vector>

#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/la/ConstraintMapper.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/LinearTerm.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/laz/Solver.h"

namespace brox::dl {
class Solver;
}
namespace brox::la {
class Interpolator;
class LaItpMapper;
}  // namespace brox::la
namespace brox::opt {
class LaOptSearch;
}

namespace brox {

namespace la {

// Proof of the split lemma t | !(a <= b) | !(b <= a); nothing is owned.
class LaEqSplitLemma : public LaProof {
 public:
  LaEqSplitLemma(const Term_* eq, const Term_* leq, const Term_* geq)
      : eq(eq), leq(leq), geq(geq) {}
  const Term_* eq;
  const Term_* leq;
  const Term_* geq;
};

// Proof of the value lemma x = y | !(x = k) | !(y = k) for an equality
// x = y (eq) and a numeral k (value): first is x = k, second y = k. Where
// x = y is AB-mixed, each new atom has one side. A lemma without second is
// the half x = k | !(x = k) that a split of such a lemma leaves to one
// side. Nothing is owned.
class LaEqValueLemma : public LaProof {
 public:
  LaEqValueLemma(const Term_* eq, const Term_* first, const Term_* second, const Term_* value)
      : eq(eq), first(first), second(second), value(value) {}
  const Term_* eq;
  const Term_* first;
  const Term_* second;
  const Term_* value;
};

// Proof of a literal valid by its own linear form (5 <= 7).
class LaUnitLemma : public LaProof {
 public:
  explicit LaUnitLemma(TheoryLit lit) : lit(lit) {}
  TheoryLit lit;
};

}  // namespace la

class LaSolverInterface : public TheorySolver {
 public:
  // Bit 0: split mode; bit 1: the split lemma is due but not queued. For an
  // atom made by a split lemma: the equality it was made for.
  using SplitInfo = uintptr_t;

  struct Expl {
    std::vector<int> constraints_;
    proof::Proof* proof_ = nullptr;
    // proof_ extended by the proofs of the theory equalities among the
    // constraints, or null when there are none.
    proof::Proof* chain_ = nullptr;
  };

  // The configuration is not owned.
  LaSolverInterface(Configuration::Theory::La* config, TermManager* mgr);
  ~LaSolverInterface() override;

  const char* get_name() const override { return "la"; }
  void set_logger(Logger* l) override;
  void set_termination_test(const TerminationTest* t) override;
  TellAnswer tell_atom(const Term_* atom) override;
  void retract_atom(const Term_* atom) override;
  void new_decision_level() override;
  void cancel_until(int32_t level) override;
  void push_backtrack_point() override;
  bool assume(TheoryLit l) override;
  bool assume(TheoryEq* eq) override;
  bool check(bool approx) override;
  void get_conflict(LitList& out) override;
  proof::Proof* get_conflict_proof() override;
  TheoryLit get_next_implied() override;
  bool get_explanation(TheoryLit l, bool force, LitList& out) override;
  proof::Proof* get_implied_proof(TheoryLit l) override;
  bool has_lemmas() override;
  void split_wanted_equalities();
  LemmaInfo get_lemma(LitList& out) override;
  proof::Proof* get_lemma_proof(void* handle) override;
  void retract_lemma(void* handle) override;
  void build_model() override;
  const Term_* get_model_value(const Term_* t) override;
  void build_abstract_model() override;
  int32_t equal_in_model(const Term_* a, const Term_* b) override;
  bool is_alien(const Term_* t) override;
  void notify_interface_term(const Term_* t) override;
  void retract_interface_term(const Term_* t) override;
  bool is_interesting_interface_equality(const Term_* a, const Term_* b) override;
  Stats get_stats() const override;
  // The simplex core's figures, then the difference-logic solver's.
  void print_extra_stats(std::ostream& out) const;
  // Interpolation and proof export; the interpolator and its mapper are
  // made on first use and kept.
  const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) override;
  ProofPair split_mixed_proof(itp::TheoryAtomClassifier* c, proof::Proof* p,
                              itp::EqItpMap& map) override;
  ExternalProof* get_external_proof(ProofManager* pm, proof::Proof* p) override;
  la::Interpolator* get_interpolator();
  bool has_nonlinear_constraints() const { return !mapper_.nonlinear_vars().empty(); }
  // How many products of unknowns the mapper has taken as variables.
  size_t num_nonlinear_products() const { return mapper_.nonlinear_vars().size(); }
  // The number the mapper gives its next variable, and the term a variable
  // stands for (null for a slack, which stands for a sum).
  int next_var() const { return mapper_.next_var(); }
  const Term_* var_term(int v) const { return mapper_.term(v); }
  // Builds the model, then whether every product the mapper abstracted as
  // a variable has the value its factors give it.
  bool check_nonlinear_model();
  // Only a search over an Int or Real objective whose search variable has a
  // variable here is attached; a refusal of the simplex core or the
  // integer solver leaves it attached. The search is not owned.
  bool optimization_set(opt::OptSearch* search) override;
  bool optimization_unset() override;
  bool optimization_store_optimum() override;
  // On a consistent state, the best value of the attached search's
  // objective over the current region with every other integer variable
  // held at its model value, rounded to an integer for an integer
  // objective: a value some point of that slice reaches, or approaches
  // from inside when `out` has an epsilon part; an infinity when the slice
  // is unbounded that way. False when there is no such state or no
  // search.
  bool region_optimum(la::DNumber& out);

  bool should_handle(const Term_* t) const;
  bool check_int(const la::LinearTerm& t) const;
  void retract_internal_constraints_upto(int c);
  const Term_* do_eval_model(const Term_* t);
  // Linearises t, so that t and its subterms have variables here.
  void ensure_mapped(const Term_* t);
  QNumber do_get_model_value(int v) const;

  // Runs a difference-logic solver beside the simplex core from now on, as
  // a first check and a source of lemmas; before any atom is told. No
  // configuration does this: test and benchmark tooling does.
  void attach_dl_solver();
  dl::Solver* dl_solver() { return dl_solver_; }

  la::Solver* simplex() { return simplex_; }
  la::LinearTermMapper& mapper() { return mapper_; }
  bool in_euf_mode() const { return euf_mode_; }
  size_t decision_level() const { return level_push_counts_.size() + num_euf_levels_; }
  // Checks whose rational part failed once an integer solver existed;
  // integer checks past the integrality test, and those that refuted.
  uint64_t num_unsat_checks() const { return num_unsat_checks_; }
  uint64_t num_int_checks() const { return num_int_checks_; }
  uint64_t num_int_conflicts() const { return num_int_conflicts_; }

 private:
  bool is_equality(const Term_* t) const;
  // The literals behind the constraints `ids`: a constraint made for an
  // equality of another theory gives that theory's reason. With proofs,
  // `proof` (adopted) comes back wrapped in a combination chain when any
  // such equality was explained. Throws when an equality cannot be
  // explained: a conflict must never be cut short.
  void expand_constraints(const std::vector<int>& ids, LitList& out, proof::Proof** proof);
  void forget_teq(int c);
  // Takes every constraint with an id from `first` up off the simplex
  // stack, keeping the others pushed at their own levels.
  void unpush_from(int first);
  // With "theory.la.delay_alien": an equality of two alien terms, or of an
  // alien term and a constant or if-then-else, waits for complete checks.
  bool is_alien_equality(const Term_* a);
  // Pushes the queued constraints, up to the first conflict or `all` of
  // them; false on a conflict, which the simplex core keeps.
  bool push_pending(bool all);
  // Pushes the deferred equalities into the solvers for one complete check
  // or model (count: how many were pushed); false on a conflict.
  bool push_deferred(int& count);
  void pop_deferred(int count);
  // Pops the deferred equalities a satisfiable complete check left pushed;
  // called before anything else is pushed, popped or retracted.
  void release_deferred();
  // The linear term's sum less its constant in the current model (the
  // integer solver's when it has one); false when a variable has no value.
  bool model_excess(const la::LinearTerm& lt, la::DNumber& out);
  void queue_split(const Term_* t);
  // The equalities told whole before the first integer atom, split now.
  void split_told_equalities(const Term_* told);
  void check_split_eqs();
  bool mixed_eq_joined(const Term_* t, const hsh::HashSet<int>& active);
  // The active disequalities of AB-mixed integer equalities, when
  // interpolating with mixed equalities split.
  std::vector<int> mixed_int_diseqs();
  // Queues the value lemma of t when the model joins its sides; false when
  // it does not, or cannot (a side without a value or of both sides).
  bool queue_value_lemma(const Term_* t);
  const Term_* shared_term_of_value(const Term_* x, const Term_* y, const la::DNumber& k);
  void push_euf_fragment();
  void tell_constraint(int id, la::LinearTerm& lt);
  Logger& log();
  void set_last_proof(proof::Proof* p);
  bool check_integers(bool approx);
  bool check_integers(bool approx, const hsh::HashSet<TheoryLit>& skipped);
  // Whether a satisfiable rational check goes on to the integer steps.
  bool integer_checks_due(bool approx);
  bool laz_model() const { return laz_ != nullptr && laz_->get_model_state() != 0; }
  void ensure_int_solver();

  Configuration::Theory::La* config_;
  la::Solver* simplex_;
  la::LinearTermMapper mapper_;
  la::ConstraintMapper cmapper_;
  std::vector<int> level_push_counts_;
  int num_pushed_ = 0;
  hsh::HashMap<const Term_*, SplitInfo> split_info_;
  // Equalities told with their disequality that may be split later.
  std::vector<const Term_*> int_eq_atoms_;
  // How many of int_eq_atoms_ were found AB-mixed by check_split_eqs, by
  // which classifier and at which of its change counts.
  size_t mixed_eqs_known_ = 0;
  const void* mixed_eqs_classifier_ = nullptr;
  uint64_t mixed_eqs_changes_ = 0;
  bool has_int_atoms_ = false;
  bool last_check_sat_ = true;
  hsh::HashMap<int, Expl> implied_expls_;
  int last_implied_ = 0;
  std::deque<int> pending_;
  // Alien equalities with level marks (-1), see is_alien_equality.
  std::deque<int> deferred_;
  size_t num_deferred_levels_ = 0;
  // The deferred equalities a satisfiable complete check pushed stay on top
  // of the solvers' stacks until the next assumption, backtrack or
  // retraction: the models read after that check (the abstract one the
  // interface equalities are chosen from, then the final one) and a
  // complete check repeated with nothing new must see the integer model
  // that check found with them. Popped and pushed again in between, the
  // integer model was lost and the repeated check found another one, which
  // could join interface terms the abstract model had kept apart.
  int held_deferred_ = 0;
  std::vector<std::pair<const Term_*, int>> told_atoms_;
  std::vector<const Term_*> split_queue_;
  hsh::HashSet<const Term_*> split_queued_;
  uint64_t num_eq_splits_ = 0;
  std::vector<TheoryLit> unit_lemmas_;
  // Value lemmas due: an AB-mixed equality and the value of its sides.
  std::vector<std::pair<const Term_*, const Term_*>> value_lemmas_;
  hsh::HashMap<const Term_*, uint32_t> value_lemma_counts_;
  std::vector<la::Equation> model_equations_;
  bool euf_mode_;
  int euf_exit_constraint_ = -1;
  std::deque<int> euf_queue_;
  uint64_t num_euf_levels_ = 0;
  proof::Proof* last_proof_ = nullptr;
  hsh::HashSet<const Term_*> interface_terms_;
  bool proofs_;
  // Equalities handed over by other theories: each one's constraint (made
  // on first use, above the atoms told so far) with the owned copy of the
  // equality, and the constraint of each pair of sides.
  hsh::HashMap<int, TheoryEq*> teq_of_constraint_;
  std::map<std::pair<const Term_*, const Term_*>, int> teq_constraints_;
  // Theory-equality constraints queued or pushed, so that one is in the
  // simplex core at most once.
  hsh::HashSet<int> teq_live_;
  // An assumed equality whose sides are distinct numbers: the next check
  // fails with its reason.
  TheoryEq* false_teq_ = nullptr;

  // True when the variable stands for a term shared with another theory.
  class InterfaceVars : public laz::InterfaceTermChecker {
   public:
    explicit InterfaceVars(la::Solver* s) : simplex_(s) {}
    bool operator()(int var) const override { return simplex_->interface_vars().contains(var); }

   private:
    la::Solver* simplex_;
  };
  InterfaceVars interface_vars_checker_{simplex_};
  laz::Solver* laz_ = nullptr;
  bool int_conflict_ = false;
  uint64_t num_unsat_checks_ = 0;
  uint64_t num_int_conflicts_ = 0;
  uint64_t num_int_checks_ = 0;
  std::vector<const Term_*> bb_lemma_;
  dl::Solver* dl_solver_ = nullptr;
  // The last failed check was the difference-logic solver's.
  bool dl_conflict_ = false;
  la::LaItpMapper* itp_mapper_ = nullptr;
  la::Interpolator* interpolator_ = nullptr;
  // The integer solver's proofs name constraints by id alone, and the ids a
  // retraction frees come back for other constraints. Retractions are
  // counted; each freed id keeps the count of its latest one, and each
  // proof of the integer solver the count when it was made (those made
  // before any retraction are left out: they count as made at 0).
  uint64_t retractions_ = 0;
  hsh::HashMap<int, uint64_t> retracted_at_;
  hsh::HashMap<const proof::Proof*, uint64_t> int_proof_made_at_;
  // Raises TheorySolver::retracted_proof when p names a constraint that a
  // retraction has freed since the proof was made.
  void refuse_retracted(proof::Proof* p) const;
  opt::LaOptSearch* opt_search_ = nullptr;
  int opt_var_ = -1;
};

}  // namespace brox

#endif
