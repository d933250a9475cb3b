// The integer solver of linear arithmetic, on top of the rational simplex
// core: tests whether the rational assignment is integral, eliminates the
// asserted integer equalities with a Diophantine system and tightens the
// other constraints with them, and otherwise hands the search one
// branch-and-bound lemma (on a violated variable, or an extended lemma from
// the tight constraints). It never drives the simplex by itself: the front
// of linear arithmetic calls it from its own check.
#ifndef SMTSOLVER_LAZ_SOLVER_H
#define SMTSOLVER_LAZ_SOLVER_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/LinearTerm.h"
#include "smtsolver/laz/DiophantineSystem.h"
#include "smtsolver/laz/Equation.h"
#include "smtsolver/laz/FreshVarProvider.h"

namespace brox {
class Logger;
class TermManager;
class TerminationTest;
namespace itp {
class AtomClassifier;
}
namespace la {
class ConstraintMapper;
class DNumber;
class Solver;
}  // namespace la
namespace opt {
class OptSearch;
}
}  // namespace brox

namespace brox::laz {

class InterfaceTermChecker {
 public:
  virtual ~InterfaceTermChecker() = default;
  virtual bool operator()(int var) const = 0;
};

class Solver {
 public:
  // Which source holds the integral model.
  enum ModelState : int {
    no_model = 0,
    diophantine_model = 1,       // main simplex, eliminated variables by their solution
    simplex_model = 2,           // main simplex alone
    internal_model = 3,          // internal search's simplex
    internal_rounded_model = 4,  // the same, integer values read rounded
  };

  struct Equation_hash_eq {
    bool operator()(const Equation& a, const Equation& b) const;
    uint64_t operator()(const Equation& e) const;
  };

  // One node of the internal search: two branch constraints on a variable
  // (or on the cut equation when var is 0), stored negated once tried.
  struct BBFrame {
    int var = 0;
    int left = 0;
    int right = 0;
    hsh::HashSet<int> conflict_set;
    // When the bounds were rounded to the branched variable's residues: the
    // equalities that leave it no value between them, which join the
    // conflict once the second branch is tried.
    const std::vector<int>* residue_premises = nullptr;
    void update_conflict(const hsh::HashSet<int>& set) {
      for (int c : set) conflict_set.insert(c);
    }
  };

  // Fractional candidates left after branching on a variable, on average;
  // higher is better.
  struct BBVarScore {
    uint64_t first_sum = 0;
    uint64_t second_sum = 0;
    uint64_t first_count = 0;
    uint64_t second_count = 0;
    double operator()() const;
  };

  // Every pointer is borrowed and outlives the solver.
  Solver(Configuration::Theory::La* config, TermManager* mgr, Logger* logger, la::Solver* simplex,
         la::LinearTermMapper* mapper, la::ConstraintMapper* cmapper);
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;
  virtual ~Solver();

  virtual bool optimization_set(opt::OptSearch* search, int var);
  virtual bool optimization_unset();
  virtual bool optimization_store_optimum();
  virtual bool should_skip_variable(int var);
  virtual la::Solver* create_bb_solver();
  virtual bool should_use_laz_equality_elimination();

  void set_logger(Logger* l) { logger_ = l; }
  void set_termination_test(const TerminationTest* t);
  void set_interface_term_checker(const InterfaceTermChecker* c) { interface_checker_ = c; }
  void set_linear_term(int id, la::LinearTerm& term) { constraint_linear_terms[id] = term; }

  // ---- notifications from the front ----
  void notify_pushed_constraint(int) { model_state = no_model; }
  void pop_constraint(int id);
  void retract_constraint(int id);
  // The linear-term mapper is about to give back the variables from v up.
  void release_vars_from(int v);

  // ---- checks ----
  bool model_is_integral(bool full);
  bool model_is_integral();
  bool check_equalities();
  lbool check_substitute_equalities(const hsh::HashSet<TheoryLit>& skipped, bool complete);
  void retire_tightened();
  // The classifier is the interpolation one, null outside interpolation.
  bool branch_and_bound(const hsh::HashSet<TheoryLit>& lits, itp::AtomClassifier* classifier);
  bool get_branch_and_bound_clause(std::vector<const Term_*>* out, bool* extended);
  bool get_conflict(std::vector<int>* out);
  // The constraint ids of the pending conflict, left in place.
  const std::vector<int>& conflict_ids() const { return conflict; }
  proof::Proof* get_conflict_proof();
  void get_stats(std::vector<std::pair<std::string, std::string>>& out) const;
  bool constr_is_int(int id);

  // ---- models ----
  void build_model(const std::vector<la::Equation>& eqs);
  bool get_model_value(int var, QNumber* out);
  void build_abstract_model(const hsh::HashSet<const Term_*>& interface_terms);
  bool get_abstract_model_value(int var, la::DNumber* out);
  bool equal_in_model(int a, int b);

  // ---- branch-and-bound lemmas (also used by tests) ----
  Equation* get_equation(int id);
  // e holds the left side Σ a·x of "Σ a·x op k": scales it to integer
  // coefficients and adds the constant that makes it the boundary equation.
  static void close_boundary(Equation* e, int32_t op, const QNumber& k);
  bool eval_to_zero(la::Solver* simplex, const Equation& e);
  // With extra, the constraints that have no boundary equation of their own
  // take the one listed there.
  void identify_defining_constraints(la::Solver* simplex,
                                     hsh::HashMap<int, Equation>* extra = nullptr);
  bool defining_constraints_infeasible();
  bool good_unsat_proof();
  void build_branch_and_bound_clause_from_var();
  void build_branch_and_bound_clause_from_unsat_proof();
  bool build_branch_and_bound_clause_from_defining_constraint();
  bool build_cut_lemma(itp::AtomClassifier* classifier);
  void mark_extended_bb_constraint(const Term_* atom);
  const Term_* get_term_for_var(int v);

  proof::Proof* get_tightening_proof(proof::Proof* p);

  // ---- internal branch and bound ----
  int internal_bb(const hsh::HashSet<TheoryLit>& lits, uint32_t limit);
  int internal_bb_search(const hsh::HashSet<TheoryLit>& lits, uint32_t limit);
  int internal_bb_init(const hsh::HashSet<TheoryLit>& lits);
  void internal_bb_deinit();
  // Bounds keeping the search to one period of the directions along which
  // its constraints' forms are invariant (without proofs only).
  void internal_bb_add_windows();
  void internal_bb_push_cube_constraints(const la::LinearTerm& t, bool integer);
  bool internal_bb_model_is_integral();
  bool internal_bb_branch(bool try_cut);
  // Whether the first branch of a search goes on an integer form that the
  // tight constraints of the copy confine to a fraction; the form is left
  // in `cut`, divided by the gcd of its coefficients.
  bool internal_bb_root_cut();
  int internal_bb_pick_variable();
  bool internal_bb_get_value(int v, QNumber* out);
  bool internal_bb_get_abstract_value(int v, la::DNumber* out);
  bool var_is_good_for_bb(int v) const;
  bool equation_is_good_for_bb(int v) const;
  const std::vector<std::pair<int, std::vector<int>>>& get_redundant_constraints() const {
    return redundant_constraints;
  }

  ModelState get_model_state() const { return model_state; }
  const DiophantineSystem& get_elimination_system() const { return elimination_system; }
  const std::vector<int>& get_non_integral_vars() const { return non_integral_vars; }
  const std::vector<int>& get_candidate_equations() const { return candidate_equations; }
  const Equation& get_cut() const { return cut; }

 private:
  uint32_t draw();
  Logger& log(int level);
  const la::LinearTerm& linear_term(int id);
  // Drops the cached integer form of a constraint whose id is given back.
  void forget_equation(int id);
  const Term_* numeral(const QNumber& q);
  bool is_int_var(int v) const;
  bool is_integral(const la::DNumber& d) const;
  const Term_* make_sum(const Equation& e, bool from_zero);
  std::vector<int> stack_constraints(const la::Solver* simplex) const;
  int new_bb_constraint(const la::LinearTerm& t, bool integer);
  void internal_bb_conflict(BBFrame& f, int branch);
  proof::Proof* frame_proof(const BBFrame& f);
  void attach_proof(int id, proof::Proof* p);
  // An eliminated variable whose solution is g·s + c with g > 1 over an
  // integer form s of the free variables: it takes only the values c +
  // multiples of g, as the equalities listed require.
  struct Residues {
    QNumber modulus;
    QNumber offset;
    std::vector<int> premises;
  };
  // The residues next to below: below becomes the greatest at or under it,
  // above the least over it.
  static void residue_bounds(const Residues& r, QNumber* below, QNumber* above);
  void redundant_pass(bool concrete);
  bool provider_value(int v, bool abstract, QNumber* out);
  void record_equality_conflict();
  // The asserted constraints a tightened constraint follows from, or null
  // for a constraint that is not tightened.
  const std::vector<int>* premises_of(int tightened);
  // The simplex's conflict as the conflict of the asserted constraints:
  // each tightened constraint in it stands for its premises.
  void take_simplex_conflict();
  // Whether c's rewrite is implied by the pushed rewrite of an earlier
  // constraint that is not skipped.
  bool is_covered(int c, const hsh::HashSet<TheoryLit>& skipped) const;
  // c and the equalities its rewrite over the free variables used.
  std::vector<int> rewrite_premises(int c);
  // The last tightened constraint of c when its term is tight, else 0.
  int reusable_tightened(int c, const la::LinearTerm& tight) const;
  // A non-strict inequality read as a bound on its form divided by its
  // first coefficient: form <= bound when upper.
  struct BoundForm {
    bool is_bound = false;
    bool upper = false;
    int form = 0;  // index in bound_form_ids
    QNumber bound;
  };
  // The bound form of the constraint id's own linear term, cached.
  const BoundForm& bound_form(int id);
  // The stack's integer inequalities, read as the rewrites the checks use
  // (the tightened constraint of a rewritten one), that are implied by
  // another of the same form and direction, not skipped nor covered, whose
  // bound is tighter, or as tight and earlier on the stack.
  hsh::HashSet<int> dominated_bounds(const std::vector<int>& stack,
                                     const hsh::HashSet<TheoryLit>& skipped);
  // False, with the conflict set, when the stack's integer inequalities and
  // the mixed tightenings bound one form from both sides inconsistently,
  // counting the equalities that forms bounded to one number make.
  // With hold, the equalities of the pinned forms stay in the elimination
  // system after a consistent check, until release_pinned_forms.
  bool check_pinned_forms(const std::vector<int>& stack, const hsh::HashSet<TheoryLit>& skipped,
                          const std::vector<int>& mixed, bool hold = false);
  void release_pinned_forms();
  // Holds the pinned forms of ids (their equalities, in the order they
  // joined the elimination system) that are worth holding; the rest leave
  // the system and their ids are freed. False, with the system untouched,
  // when none is.
  bool hold_pinned_forms(std::vector<int>& ids, const std::vector<Equation>& equations,
                         const hsh::HashSet<int>& fresh);
  // The ids the elimination system lists as sources, with a held pinned
  // form's equality replaced by the asserted constraints it comes from.
  void expand_pinned_premises(std::vector<int>* ids) const;
  // The stack's constraints over real variables that its equalities define
  // by integer ones, rewritten over integers and rounded: new constraints
  // told to the simplex, listed in made, their premises recorded. False,
  // with the conflict set, when such an equality has no integer solution.
  bool mixed_tightenings(const std::vector<int>& stack, const hsh::HashSet<TheoryLit>& skipped,
                         std::vector<int>* made);
  struct MixedRow;
  MixedRow mixed_row(int c);
  // A real variable of r, 0 when r is over integers only.
  int mixed_real_var(const MixedRow& r) const;
  static void substitute_definitions(const std::map<int, MixedRow>& defs, MixedRow* r);
  // The stack's equalities over real and integer variables, each defining
  // one real by the others, in defs; the equalities over integers alone
  // that they imply are appended to implied.
  void mixed_definitions(const std::vector<int>& stack, const hsh::HashSet<TheoryLit>& skipped,
                         std::map<int, MixedRow>* defs, std::vector<MixedRow>* implied);
  // Fills `mixed_boundaries` with the boundary equations that the stack's
  // constraints over real variables get once the reals that its equalities
  // define by integers are replaced by their definitions.
  void mixed_boundary_equations(const hsh::HashSet<TheoryLit>& skipped);
  // Retracts and frees them, newest first. A retracted row can leave
  // basic variables outside their bounds until the next check: with
  // `repair` the simplex checks again; false when that check fails, with
  // the conflict set taken.
  bool drop_mixed_tightenings(const std::vector<int>& made, bool repair = false);
  // The mixed tightenings (with the tightened constraints), the pinned
  // forms and the internal search over them, for a check with proofs:
  // false, with the conflict set (its proof made as a whole), when they
  // refute the stack, else undefined. With `only_mixed`, nothing is tried
  // when no mixed rounding exists.
  lbool check_mixed_as_whole(const std::vector<int>& stack, const hsh::HashSet<TheoryLit>& skipped,
                             const std::vector<int>& tightened, bool only_mixed);
  // The internal search's limit on branches from its option (1: by the
  // number of variables).
  uint32_t internal_bb_limit() const;
  // w (integer coefficients, a constant) read as "w <= 0" (upper) or
  // "w >= 0" as a bound on the form a·x, a the terms divided by their gcd
  // with its first coefficient positive: a·x <= bound when is_upper, a·x >=
  // bound otherwise. False without variables.
  static bool integer_form_bound(const Equation& w, bool upper, Equation* form, QNumber* bound,
                                 bool* is_upper);
  bool diophantine_value(int var, bool abstract, QNumber* out_real);
  bool diophantine_model_holds();
  bool diophantine_values_hold();
  bool must_stay_integral(int x) const;
  // Whether the eliminated variables take their values from the
  // elimination system's solution: not with the simplex's own model, nor
  // with the internal search's under proofs, whose copy holds the original
  // constraints over the original variables.
  bool eliminated_by_solution() const {
    return model_state != simplex_model && !(model_state >= internal_model && proof_generation);
  }
  bool mutated_model_holds(la::Solver* source);
  // Equation variables over integer variables only whose value is not
  // integral; logged for the candidate-equation trace.
  void collect_candidate_equations();

  Configuration::Theory::La* config_;
  TermManager* manager_;
  Logger* logger_;
  la::Solver* simplex_;
  la::LinearTermMapper* mapper_;
  la::ConstraintMapper* cmapper_;
  TermMapperFreshVarProvider provider_;
  const TerminationTest* termination_test_ = nullptr;
  const InterfaceTermChecker* interface_checker_ = nullptr;

  bool proof_generation;
  proof::Proof* conflict_proof = nullptr;
  bool conflict_proof_recorded = false;
  std::vector<int> non_integral_vars;
  std::vector<int> candidate_equations;
  hsh::HashMap<int, Equation*> equation_cache;
  hsh::HashMap<int, Equation*> defining_constraints;
  // Boundary equations over integers of constraints over reals tied to
  // integers, for the external cut analysis of one call.
  hsh::HashMap<int, Equation> mixed_boundaries;
  QNumber alpha;
  DiophantineSystem elimination_system;
  ModelState model_state = no_model;
  bool elimination_popped = false;
  int elimination_watermark = -1;
  int cut_countdown = 1;
  int cut_period = 2;
  DiophantineSystem defining_system;
  std::vector<int> unsat_proof_ids;
  Equation cut;
  QNumber cut_gcd;
  std::vector<const Term_*> bb_clause;
  bool bb_clause_extended = false;
  hsh::HashSet<int> bb_constraints;
  hsh::HashSet<int> extended_bb_constraints;
  std::vector<int> conflict;
  std::vector<QNumber> conflict_coefficients;
  hsh::HashMap<QNumber, const Term_*, Hasher<QNumber>> numerals;
  hsh::HashMap<int, la::LinearTerm> constraint_linear_terms;
  hsh::HashMap<int, int> substituted_constraints;
  // Constraints whose rewrite is no tighter than that of the earlier
  // constraint they map to (same form and direction): they push nothing.
  hsh::HashMap<int, int> covered_constraints;
  hsh::HashMap<int, std::vector<int>> tightening_premises;
  // Tightened constraints whose premises are not listed yet, with the
  // constraint each rewrites. Listing them costs the length of the chain of
  // definitions each rewrite went through, and few ever reach a conflict;
  // a tightened constraint is used only while the equalities' system is as
  // it was made (the cache of rewrites is cleared when it changes), so its
  // premises can be read from the system when first asked for.
  hsh::HashMap<int, int> unlisted_premises;
  // The tightened constraints of rewrites, told to the core until no
  // cached rewrite names them any more.
  hsh::HashSet<int> live_tightened;
  // The last tightened constraint made for each constraint. Backtracking
  // that pops and asserts the same equalities again clears the cache of
  // rewrites, and most constraints then rewrite to what they did before: a
  // fresh id for each made millions of ids with their terms per query.
  hsh::HashMap<int, int> last_tightened;
  // Slack variables of lost tightened constraints whose rows wait to leave.
  hsh::HashSet<int> idle_slacks;
  hsh::HashMap<int, std::pair<QNumber, std::vector<QNumber>>> tightening_data;
  hsh::HashMap<proof::Proof*, proof::Proof*> tightening_memo;
  uint64_t random_state;
  std::vector<std::pair<int, std::vector<int>>> redundant_constraints;
  hsh::HashMap<int, QNumber> redundant_values;
  hsh::HashMap<int, QNumber> redundant_abstract_values;
  std::vector<BBFrame> bb_frames;
  hsh::HashMap<int, BBVarScore> bb_var_scores;
  std::vector<int> bb_created_constraints;
  hsh::HashSet<int> bb_windows;
  // The one-sided constraints that the windows of the current search leave
  // out, whether they may be left out, and whether a conflict needed one.
  hsh::HashSet<int> bb_one_sided;
  bool bb_one_sided_windows = true;
  bool bb_conflict_one_sided = false;
  la::ConstraintMapper* bb_constraint_mapper = nullptr;
  la::Solver* bb_solver = nullptr;
  // The mapper's next variable number when the copy was made: the copy's
  // mapper numbers the slack variable of each form it is told from there.
  int bb_var_mark = 0;
  std::vector<int> bb_simplified_constraints;
  // The mixed tightenings of the current check, which the search copies too.
  std::vector<int> bb_mixed_constraints;
  // The dominated bounds of the current equality check: implied by bounds
  // that stay, so the checks and the internal search leave them out.
  hsh::HashSet<int> dominated_constraints;
  // The equalities of pinned forms held in the elimination system for the
  // internal search, in the order they were added, and their premises.
  std::vector<int> held_pinned_ids;
  hsh::HashMap<int, std::vector<int>> held_pinned_premises;
  // The fresh variables of earlier eliminations that held forms read.
  std::vector<int> held_pinned_fresh;
  hsh::HashMap<int, BoundForm> bound_forms;
  hsh::HashMap<Equation, int, Equation_hash_eq, Equation_hash_eq> bound_form_ids;
  std::vector<int> bb_cube_constraints;
  hsh::HashMap<int, proof::Proof*> bb_attached_proofs;
  hsh::HashSet<Equation, Equation_hash_eq, Equation_hash_eq> bb_seen_equations;
  // The eliminated variables of the search's copy whose values are residues.
  hsh::HashMap<int, Residues> bb_residues;

  uint64_t num_equational_conflicts = 0;
  uint64_t num_tightening_conflicts = 0;
  uint64_t num_internal_bb_calls = 0;
  uint64_t num_internal_bb_timeouts = 0;
  uint64_t num_internal_bb_conflicts = 0;
  uint64_t num_internal_bb_branches = 0;
  uint64_t num_normal_bb_lemmas = 0;
  uint64_t num_extended_bb_lemmas = 0;
};

}  // namespace brox::laz

#endif
