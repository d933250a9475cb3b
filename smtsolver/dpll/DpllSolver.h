// The conflict-driven clause-learning engine of the SMT solver. It decides a
// set of clauses over Boolean variables; a theory atom takes part through the
// variable that stands for it (its proxy), and the theory manager is asked
// during the search. Errors are brox::Exception; the termination test's
// exception passes through unchanged. Pointers given to the solver (the
// configuration, term manager, theory manager, logger, termination test) stay
// owned by the caller; clause records returned by add_clause_inplace are
// owned by the solver.
#ifndef SMTSOLVER_DPLL_DPLLSOLVER_H
#define SMTSOLVER_DPLL_DPLLSOLVER_H

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "smtsolver/dpll/AllSatModelFoundHook.h"
#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/dpll/OptimizationHook.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/Heap.h"

namespace brox {

class DpllPreprocessor;
class Logger;
class TermManager;
class TerminationTest;
class TheoryManager;
class Term_;

namespace proof {
class Proof;
}

namespace dpll::proof {
class BooleanResolutionChain;
}
namespace dpll {
class GhostFilter;
}

struct DpllStats {
  uint64_t solve_calls = 0;
  uint64_t search_runs = 0;
  uint64_t decisions = 0;
  uint64_t random_decisions = 0;
  uint64_t propagations = 0;
  uint64_t theory_propagations = 0;
  uint64_t watched_clauses_visited = 0;
  uint64_t binary_watched_clauses_visited = 0;
  uint64_t conflicts = 0;
  uint64_t theory_conflicts = 0;
};

class DpllSolver {
  // The clause preprocessor works in place on the solver's clause lists,
  // trail and decision order.
  friend class DpllPreprocessor;

 public:
  using Lit = dpll::Lit;
  using Clause = dpll::Clause;
  using LitVec = std::vector<Lit>;

  class interrupted : public Exception {
   public:
    using Exception::Exception;
  };

  struct Watch {
    Lit blocker;
    uintptr_t cref;  // bit 0: the clause has exactly two literals
    Clause* clause() const { return reinterpret_cast<Clause*>(cref & ~uintptr_t(1)); }
    bool binary() const { return (cref & 1) != 0; }
  };

  struct VarOrderLt {
    const std::vector<double>* activity;
    bool operator()(int32_t a, int32_t b) const {
      const double x = (*activity)[a];
      const double y = (*activity)[b];
      return x > y || (x == y && a < b);
    }
  };

  struct VarFilter {
    const DpllSolver* solver;
    bool operator()(int32_t v) const {
      return solver->decision[v] != 0 && solver->value_var(v) == l_Undef;
    }
  };

  struct ReduceDbClauseLess {
    float factor;
    bool operator()(Clause* x, Clause* y) const {
      if (x->size() <= 2) return false;
      if (y->size() == 2) return true;
      return effective(x) < effective(y);
    }
    float effective(Clause* c) const {
      return c->is_theory_lemma() ? c->activity() * factor : c->activity();
    }
  };

  // Unassigned literals first, then assigned ones by value class with the
  // most recently assigned first; a true and a false literal are unordered.
  // A literal is sorted with its value and trail position beside it, read
  // once instead of at every comparison.
  struct TheoryClauseKey {
    int64_t trail_pos;
    Lit lit;
    lbool value;
  };
  struct TheoryClauseLitLess {
    bool operator()(const TheoryClauseKey& x, const TheoryClauseKey& y) const {
      if (x.value == y.value) {
        if (x.trail_pos != y.trail_pos) return y.trail_pos < x.trail_pos;
        return x.lit < y.lit;
      }
      return x.value == l_Undef;
    }
  };

  DpllSolver(Configuration::Dpll* config, TermManager* mgr);
  virtual ~DpllSolver();
  DpllSolver(const DpllSolver&) = delete;
  DpllSolver& operator=(const DpllSolver&) = delete;

  // --- virtual operations, in slot order -------------------------------
  virtual bool make_proxy(const Term_* atom, int32_t& var);
  // `lits` is modified in place. Returns the record made, or null.
  virtual Clause* add_clause_inplace(LitVec& lits, bool theory_lemma, bool tell_ghost);
  virtual bool solve(bool keep);
  virtual bool solve();
  virtual int32_t push_backtrack_point();
  virtual int32_t pop_backtrack_point();
  virtual int32_t next_var() const { return static_cast<int32_t>(assigns.size()); }
  virtual void build_model();
  virtual void set_frozen(int32_t var, bool frozen);
  virtual int32_t new_var();
  virtual int32_t pop_var();
  virtual void check_theory(bool approx);
  virtual bool enqueue_theory_implications();
  virtual int add_theory_lemmas();
  virtual Lit pick_branch_lit();
  virtual void cancel_until(int32_t level);
  virtual bool solve(const LitVec& assumptions, bool keep);
  virtual bool solve(const LitVec& assumptions);
  virtual void remove_clauses_containing(int32_t var);
  virtual void optimization_set();
  virtual void optimization_unset();
  // Every model found from now on goes to the hook (not owned) until
  // optimization_unset; a search ends satisfiable only when the hook asks
  // for nothing better, otherwise unsatisfiable once no better model is
  // left (the hook has seen the best one). Needs a theory manager: the
  // hook's clauses enter as lemmas.
  void optimization_set(OptimizationHook* hook);
  virtual void learnt_clauses();
  // The number of conflicts met so far; optimization searches measure their
  // effort by its differences.
  virtual int64_t get_conflicts() const;

  // --- configuration and connections ------------------------------------
  void set_theory_manager(TheoryManager* tm);
  void set_logger(Logger* l, const std::string& section, const std::string& label);
  void set_termination_test(TerminationTest* t) { termination_test = t; }
  void set_proof_logging(bool yes) { proof_logging = yes; }
  void set_problem_var(int32_t v, bool yes);
  // v was made for an assumption and no clause holds it: it is not decided
  // unless assumed, so the theories never get the constraint of an
  // assumption of an earlier check. The first clause or theory lemma that
  // names it makes it a decision variable again.
  void set_assumed_only(int32_t v);
  bool is_assumed_only(int32_t v) const { return (clause_marks[v] & 2) != 0; }
  // An assertion or assumption of the user holds the atom of v, which may
  // have been made by a theory lemma: the theories share its terms now.
  void adopt_atom(int32_t v);
  bool is_problem_var(int32_t v) const { return problem_vars[v] != 0; }
  bool has_optimization_hook() const { return opt_hook != nullptr; }
  DpllStats get_stats() const { return stats; }
  lbool get_model_value(int32_t v) const;
  // Makes the model partial: every variable above the backtrack points
  // and not assumed that no clause told to the ghost filter needs is set
  // undefined, in index order, so that each of those clauses keeps a
  // defined true literal. The number of variables made undefined.
  int32_t minimize_model();
  // Whether every problem clause has a literal true in the model; with
  // `undef_non_decision`, a literal over a non-decision variable undefined
  // in the model counts as true.
  bool model_is_good(bool undef_non_decision) const;
  // Whether the model's value of the variable was kept from the theory
  // solvers (a ghost under ghost filtering): their model need not agree.
  bool is_model_ghost(int32_t v) const {
    return static_cast<size_t>(v) < model_ghosts.size() && model_ghosts[v] != 0;
  }

  // --- all-SAT enumeration ----------------------------------------------
  // Reports every model projected on `projection` (every variable when it
  // is empty) to the hook and blocks it; the number of models, or -2 when
  // there is nothing to enumerate. The blocking clauses stay in the problem
  // (under an open backtrack point they go with its pop).
  // Under the assumptions; a guard literal, when given, is added to every
  // blocking clause.
  int32_t allsat(const AllSatModelFoundHook* hook, const std::vector<int32_t>& projection,
                 const LitVec& assumptions = {}, Lit guard = dpll::lit_Undef);
  // Blocks the model the search just found; false when none is left.
  bool allsat_backjump_and_learn();

  // --- resolution proofs ------------------------------------------------
  // Records `p` as the clause's proof, adopting the caller's reference.
  void store_proof(Clause* c, proof::Proof* p);
  void store_hyp_proof(Clause* c);
  // The clause's proof (no reference for the caller), or null.
  proof::Proof* get_proof_of(const Clause* c) const;
  void delete_proof(const Clause* c);
  void create_assumption_proof(Lit l);
  // Builds the refutation of a conflict at the top: level 0, or inside the
  // backtrack-point and assumption levels.
  void build_toplevel_conflict_proof(Clause* conflict);
  void build_toplevel_conflict_proof(Lit l);
  // The refutation of the last unsatisfiable answer (owned by the solver),
  // or null; derives the empty clause or the negated responsible
  // assumptions from input clauses, theory lemmas and assumption units.
  proof::Proof* get_unsat_proof();
  // Forgets that refutation. For a caller that answers a later check
  // without the search (a formula rewritten to false): the refutation
  // belongs to an earlier problem, whose clauses and atoms a pop may have
  // taken away since. While the solver is unsatisfiable by itself it keeps
  // it: no search runs until a pop below the unsat level, every solve
  // answers from that refutation, and it rests only on points still open.
  void forget_unsat_proof() {
    if (unsat_level < 0) release_refutation();
  }
  bool check_unsat_proof(proof::Proof*, const LitVec* = nullptr) const { return true; }
  bool proof_logging_on() const { return proof_logging; }
  const std::vector<Clause*>& unit_proof_clause_list() const { return unit_proof_clauses; }

  // --- clause database and propagation ----------------------------------
  bool do_add_clause(LitVec& lits, Clause*& out, bool simplify);
  bool do_add_clause(LitVec& lits);
  void attach_clause(Clause* c);
  void detach_clause(Clause* c);
  // The literal counts of an attached clause, taken back.
  void forget_attached(Clause* c);
  // Detaches the clauses of two or more literals among cs, sweeping each
  // watch list they sit in once.
  void detach_clauses(const std::vector<Clause*>& cs);
  bool remove_clause(Clause* c, bool retract);
  // Tells the preprocessor that c, one of its active clauses, is gone.
  void untell_preprocessor(Clause* c);
  // What removing a detached clause leaves to do: its lemma record, its
  // proof and its reference.
  void dispose_clause(Clause* c, bool retract);
  // Removes learnt clauses, detached together: one by one, every clause
  // costs a scan and a shift of two watch lists.
  void remove_learnts(const std::vector<Clause*>& cs);
  void unchecked_enqueue(Lit l, Clause* reason);
  bool add_pending_units();
  void propagate_unit_lemmas(const std::vector<Clause*>& lemmas);
  // Puts the variables skipped as ghost decisions back into the order.
  void restore_deferred_heap_vars();
  // Registers a clause added during the search with the ghost filter. A
  // variable skipped as a ghost may sit in it beside only false literals:
  // it must be decided again, or nothing ever makes the clause hold.
  void tell_ghost_filter(Clause* c);
  Clause* propagate();
  bool move_watch(Clause* c, Lit f, Lit l0, uintptr_t cref);

  // --- conflict analysis ------------------------------------------------
  bool backjump_and_learn(Clause* conflict);
  void analyze(Clause* conflict, LitVec& out_learnt, int32_t& out_btlevel);
  bool lit_redundant(Lit p, uint32_t abstract_levels, bool allow_level0);
  uint64_t get_clause_levels(Clause* c, int32_t level);
  // Distinct decision levels of the literals; a level given stands for the first.
  uint64_t count_levels(const Lit* lits, size_t n, int32_t level);

  // --- decisions, restarts, search --------------------------------------
  void new_decision_level();
  void set_decision_var(int32_t v, bool yes);
  void set_decision_var_dep(int32_t v, int32_t w);
  void add_preferred_for_branching(int32_t v) { preferred.push_back(v); }
  void clear_preferred_for_branching() { preferred.clear(); }
  const std::vector<int32_t>& preferred_for_branching() const { return preferred; }
  void reset_var_order();
  lbool search();
  lbool do_solve(const LitVec& assumptions, bool keep);
  lbool solve_limited(const LitVec& assumptions, uint64_t conflict_budget,
                      uint64_t propagation_budget, uint64_t decision_budget, bool keep);
  void verify_model() {}

  // --- reduction --------------------------------------------------------
  uint64_t reduce_db();
  bool simplify();
  void remove_satisfied(std::vector<Clause*>& list, int32_t btvar);

  // --- theory interaction -----------------------------------------------
  void unproxy(int32_t var);
  Clause* get_theory_conflict();
  Clause* get_theory_reason(Lit l, bool must_explain);
  bool pending_theory_lemmas();
  // The bookkeeping after a round of lemmas (or none); answers `result` or
  // the outcome of a pending re-elimination.
  int finish_theory_lemmas(int result);
  // No theory atom and no objective yet: the theory hooks have nothing to do.
  bool theory_idle() const;
  uint32_t next_theory_lemma(LitVec& lits, bool& first, bool& second);
  void append_proxy_lits(const std::vector<TheoryLit>& clause, LitVec& lits);

  // --- backtrack points and incremental use ----------------------------
  void get_backtrack_points(std::vector<int32_t>& out) const;
  int search_btpoints();
  void analyze_final(Lit p, LitVec& out);
  uint64_t remove_clauses(const hsh::HashSet<Clause*>& which);
  uint64_t remove_learnt_clauses();
  const LitVec& get_final_conflict() const { return final_conflict; }
  int32_t get_unsat_level() const { return unsat_level; }
  int32_t num_backtrack_points() const { return static_cast<int32_t>(btpoint_lits.size()); }
  // The literals the last search took as given: the units of backtrack
  // points and the caller's assumptions (what a refutation may rest on).
  bool is_assumed_literal(Lit l) const {
    return std::find(btpoint_lits.begin(), btpoint_lits.end(), l) != btpoint_lits.end() ||
           std::find(user_assumptions.begin(), user_assumptions.end(), l) != user_assumptions.end();
  }
  // The caller's assumptions of the last search, without the backtrack points.
  const LitVec& get_user_assumptions() const { return user_assumptions; }

  // --- inspection -------------------------------------------------------
  // The ghost filter, or null when no option asked for one.
  dpll::GhostFilter* get_ghost_filter() const { return ghost_filter; }
  // The clause preprocessor, or null when "dpll.preprocessor.mode" is 0.
  DpllPreprocessor* get_preprocessor() const { return preprocessor; }
  int64_t trail_pos_of(int32_t v) const { return trail_pos[v]; }
  bool is_decision_var(int32_t v) const { return decision[v] != 0; }

  // --- state dumps (read only) ------------------------------------------
  // The Boolean model to the log, at level 4 in the solver's section.
  void dump_bool_model();
  std::ostream& dump_trail(std::ostream& out, bool only_atoms);
  void dump_trail(bool only_atoms);
  void dump_trail_smtlib(std::ostream& out, bool only_atoms, bool mark_ghosts);
  void dump_trail_smtlib(bool only_atoms, bool mark_ghosts);
  std::ostream& debug_dump(std::ostream& out);
  void debug_dump();
  // A file that cannot be opened is skipped.
  void debug_dump(const std::string& path);
  std::ostream& print_proof(std::ostream& out);
  int32_t decision_level() const { return static_cast<int32_t>(trail_lim.size()); }
  lbool value_var(int32_t v) const { return assigns[v]; }
  lbool value(Lit l) const {
    const lbool a = assigns[dpll::lit_var(l)];
    return (a & 2) != 0 ? l_Undef : static_cast<lbool>(a ^ (l & 1));
  }
  int32_t level_of(int32_t v) const { return level[v]; }
  Clause* reason_of(int32_t v) const { return reason[v]; }
  double activity_of(int32_t v) const { return activity[v]; }
  uint8_t& polarity_of(int32_t v) { return polarity[v]; }
  int branching_initial_phase() const { return config->branching_initial_phase; }
  lbool& preferred_phase_of(int32_t v) { return preferred_phase[v]; }
  const LitVec& get_trail() const { return trail; }
  const std::vector<Clause*>& problem_clauses() const { return clauses_; }
  const std::vector<Clause*>& learnt_clause_list() const { return learnts_; }
  const std::vector<Clause*>& pending_unit_list() const { return pending_units; }
  const std::vector<Watch>& watches_of(Lit l) const { return watches[l]; }
  const Term_* proxy_term(int32_t v) const {
    return v < static_cast<int32_t>(proxy_terms.size()) ? proxy_terms[v] : nullptr;
  }
  int32_t proxy_var(const Term_* atom) const;
  uint64_t solve_call_conflicts() const { return call_conflicts; }
  uint64_t restart_budget_value() const { return restart_budget; }
  uint64_t learnt_limit_value() const { return learnt_limit; }
  Clause* lazy_reason_clause() const { return lazy_reason; }
  const std::vector<lbool>& model_values() const { return model; }
  const std::vector<Clause*>& stored_theory_lemmas() const { return stored_tlemmas; }
  // A clause a theory adds to define its atoms (the circuits the eager
  // bit-vector engine makes): added as a problem clause, and with
  // "dpll.store_tlemmas" also kept, a copy where the solver keeps none,
  // until the pop of the point it was made in. A Boolean abstraction of the
  // problem needs them beside the theory lemmas.
  Clause* add_definition_clause(LitVec& lits);
  const std::vector<Clause*>& stored_definition_clauses() const { return stored_definitions; }
  TermManager* get_term_manager() const { return term_manager; }
  const Configuration::Dpll* get_config() const { return config; }

 protected:
  lbool value_at(Lit l) const { return value(l); }
  lbool model_value(Lit l) const {
    const lbool a = model[dpll::lit_var(l)];
    return (a & 2) != 0 ? l_Undef : static_cast<lbool>(a ^ (l & 1));
  }
  // Tries to drop the variable from the model: it becomes undefined unless
  // a clause told to the ghost filter with its literal true in the model
  // has no other true literal (or none at all). Whether it was dropped.
  bool drop_from_model(int32_t v);
  // Per variable, 1 when a caller's assumption of the search is over it: a
  // partial model keeps those values, no clause records them.
  std::vector<uint8_t> assumed_vars() const;
  Clause* make_clause(const Lit* lits, size_t n, bool learnt, bool theory_lemma);
  void make_unsat() { unsat_level = num_backtrack_points(); }
  // The preprocessor backtracks to the root to assert the units it derives.
  // A refutation it finds there, with no point's literal assigned, rests on
  // no point and must outlive every pop (the units it cleared on the way
  // never reached the trail); otherwise it holds under the points, or
  // under the first of them that a false problem clause rests on.
  void make_unsat_after_preprocessing();
  void enqueue(Lit l, Clause* r);
  void update_agility(Lit l);
  void bump_var(int32_t v);
  void bump_clause(Clause* c);
  void add_learnt_activity(Clause* c);
  void decay_activities();
  bool is_locked(Clause* c) const;
  void sort_theory_clause(Lit* lits, size_t n);
  Lit btpoint_guard(const Lit* lits, size_t n) const;
  // The guard of a theory lemma. The ghost filter forgets what it was told
  // under a backtrack point when that point is popped, so a lemma it is told
  // must leave with the newest point, whatever its atoms.
  Lit lemma_guard(const Lit* lits, size_t n, bool first) const;
  // Keeps the first of each repeated literal: a lemma watching one literal
  // twice is not seen to become unit.
  void drop_repeated_lits(LitVec& lits);
  void place_btpoint_literals();
  void restart_setup();
  void restart_update();
  bool budget_reached() const;
  bool restart_test(uint64_t run_conflicts) const;
  void reduce_test();
  // Lifts the learnt-clause limit to its floor for the current clause
  // count. The limit only grows: a solver that answers many checks keeps
  // the growth of earlier ones, or a database above the floor would be
  // sorted again at every check.
  void raise_learnt_limit_to_floor();
  void retract_theory_lemma(uint32_t id);
  uint32_t random_draw();
  double random_real();
  // The theory manager's side of the search; each does nothing without one.
  Clause* theory_conflict_clause();
  void store_theory_learnt(Clause* c);
  void open_theory_level();
  void cancel_theory_until(int32_t level);
  int32_t theory_model_backtrack_level();
  void build_theory_model();
  void assign_at_new_level(Lit l);
  void unassign_level0_down_to(int32_t var);
  void reassert_level0();
  void push_theory_point();
  void pop_theory_point();
  void retract_theory_atom(const Term_* atom, int32_t var);
  void log_clause(int lvl, const char* text, const Clause* c);
  // Hands a new problem clause to the preprocessor, with the backtrack
  // point it belongs to.
  void tell_preprocessor(Clause* c);
  // The clause to keep in the stored lemmas or definitions for `c`: `c`
  // itself, retained, or a copy of its literals where the clause
  // preprocessor may strengthen `c` later.
  Clause* kept_as_given(Clause* c);
  bool reeliminate_after_lemmas();
  // Brings the given variables back from elimination and freezes them,
  // recording their earlier frozen state; false when that refutes the
  // current backtrack points.
  bool thaw_for_search(const std::vector<int32_t>& vars,
                       std::vector<std::pair<int32_t, bool>>* saved);
  Logger& log(int lvl);
  void release_refutation();
  // The proof of a clause found unit or conflicting at the root: kept among
  // the unit proof clauses with one more reference.
  void keep_unit_proof_clause(Clause* c);
  // An empty problem clause: its hypothesis is the whole refutation.
  void refute_empty_clause();
  // Resolves the literals minimisation removed into the analysis chain.
  void resolve_removed_literals();

  // configuration and connections
  Configuration::Dpll* config;
  TermManager* term_manager;
  TheoryManager* theory_manager = nullptr;
  Logger* logger = nullptr;
  bool owns_logger = false;
  std::string log_section = "DPLL";
  std::string log_label;
  TerminationTest* termination_test = nullptr;
  bool proof_logging = false;
  bool implicit_root_units = true;

  // clause database
  std::vector<Clause*> clauses_;
  std::vector<Clause*> learnts_;
  std::vector<std::vector<Watch>> watches;
  std::vector<Clause*> pending_units;
  int32_t unsat_level = -1;
  uint32_t next_clause_id = 0;
  Clause* lazy_reason = nullptr;
  uint64_t problem_literals = 0;
  uint64_t learnt_literals = 0;
  uint64_t learnt_theory_clauses = 0;
  uint64_t learnt_literals_before = 0;
  uint64_t learnt_literals_after = 0;

  // per-variable data
  std::vector<lbool> assigns;
  std::vector<int32_t> level;
  std::vector<Clause*> reason;
  std::vector<int64_t> trail_pos;
  std::vector<double> activity;
  std::vector<uint8_t> polarity;
  std::vector<lbool> preferred_phase;
  std::vector<uint8_t> decision;
  std::vector<uint8_t> problem_vars;
  // Per variable: bit 0, a clause from outside or a theory lemma named it;
  // bit 1, it is left undecided as assumed only (set_assumed_only); bit 2,
  // it was assumed only and the clauses that named it all go with open
  // backtrack points.
  std::vector<uint8_t> clause_marks;
  // scope: the number of the backtrack point whose pop removes the clause,
  // 0 for one that stays.
  void mark_clause_vars(const LitVec& lits, int32_t scope);
  // The variables of bit 2, each with the lowest scope of the clauses that
  // named it; per open backtrack point, the variables whose lowest scope it
  // became. Its pop makes those still at that scope assumed only again: no
  // clause names them any more.
  hsh::HashMap<int32_t, int32_t> scoped_names;
  std::vector<std::vector<int32_t>> scoped_name_log;
  void unname_scoped_vars();
  std::vector<uint8_t> seen;
  LitVec repeat_scratch;
  std::vector<TheoryClauseKey> sort_keys;

  // trail
  LitVec trail;
  std::vector<int64_t> trail_lim;
  size_t qhead = 0;

  // decisions
  Heap<VarOrderLt> order_heap;
  double var_inc = 1.0;
  double cla_inc = 1.0;
  std::vector<int32_t> preferred;
  hsh::HashMap<int32_t, hsh::HashSet<int32_t>*> decision_deps;
  std::vector<std::pair<int32_t, int32_t>> decision_dep_log;
  std::vector<int32_t> deferred_heap_vars;
  uint64_t random_state = 0;

  // restarts, reduction, budgets
  int restart_strategy = 0;
  uint64_t restart_budget = 0;
  double restart_budget_geometric = 0;
  uint64_t luby_index = 0;
  uint64_t luby_unit = 0;
  double agility = 0;
  std::vector<uint64_t> lbd_queue;
  uint64_t queue_length = 0, queue_capacity = 0, queue_tail = 0, queue_head = 0, queue_sum = 0;
  uint64_t reduce_interval = 20000;
  uint64_t reduce_increment = 500;
  uint64_t reduce_period = 1;
  double reduce_fraction = 0.5;
  uint64_t learnt_limit = 0;
  double learnt_limit_growth = 1.1;
  int64_t simplify_mark = -1;
  int64_t simplify_budget = 0;
  bool budgets_active = false;
  uint64_t conflict_budget = 0, decision_budget = 0, propagation_budget = 0;
  uint64_t call_conflicts = 0, call_propagations = 0, call_decisions = 0;

  // conflict analysis
  std::vector<Lit> analyze_stack;
  std::vector<uint32_t> analyze_next;
  std::vector<int32_t> analyze_failed;
  std::vector<Lit> analyze_toclear;
  LitVec learnt_clause;
  int32_t level_stamp = 0;
  uint64_t distinct_levels = 0;
  std::vector<int32_t> level_stamps;
  std::vector<int32_t> rebump_candidates;

  // theory interaction
  std::vector<const Term_*> proxy_terms;
  // By term id: the atom's variable, -1 for none. Every theory literal the
  // search is handed is translated through it.
  std::vector<int32_t> proxy_vars;
  uint64_t theory_head = 0;
  std::vector<uint64_t> saved_theory_heads;
  std::vector<Clause*> stored_tlemmas;
  std::vector<uint64_t> stored_tlemma_marks;
  std::vector<Clause*> stored_definitions;
  std::vector<uint64_t> stored_definition_marks;
  hsh::HashMap<uint32_t, uint32_t> lemma_ids;
  LitVec theory_buffer;
  uint64_t lazy_theory_propagations = 0;

  // backtrack points and assumptions
  LitVec btpoint_lits;
  hsh::HashSet<int32_t> btpoint_vars;
  std::vector<uint32_t> clause_id_marks;
  bool solved = false;
  LitVec user_assumptions;
  LitVec final_conflict;
  std::vector<std::pair<Lit, Clause*>> level0_rebuild;

  // resolution proofs: every proof node of the map and the refutation holds
  // one reference, every unit proof clause one clause reference
  hsh::HashMap<int32_t, proof::Proof*> proof_map;
  dpll::proof::BooleanResolutionChain* last_chain = nullptr;
  proof::Proof* refutation = nullptr;
  bool refutation_simplified = false;
  std::vector<Clause*> unit_proof_clauses;

  // models: the value of every variable after a satisfiable search
  std::vector<lbool> model;
  std::vector<uint8_t> model_ghosts;

  // all-SAT enumeration, live only inside allsat
  bool allsat_mode = false;
  std::vector<int32_t> projection_vars;
  int32_t models_found = 0;
  const AllSatModelFoundHook* allsat_hook = nullptr;
  Lit allsat_guard = dpll::lit_Undef;
  std::vector<TheoryLit> model_lits;

  // in-search optimization, live between optimization_set and _unset
  OptimizationHook* opt_hook = nullptr;
  std::vector<TheoryLit> opt_clause;
  bool opt_clause_pending = false;

  // owned; made when ghost filtering or model minimization is asked for
  dpll::GhostFilter* ghost_filter = nullptr;
  // owned; the SAT-level preprocessor, with its run in the current check
  DpllPreprocessor* preprocessor = nullptr;
  bool preprocessed_this_check = false;

  DpllStats stats;
};

}  // namespace brox

#endif
