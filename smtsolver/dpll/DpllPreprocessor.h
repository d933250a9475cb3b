// The SAT-level clause simplifier inside one DpllSolver. It works in place on
// the solver's problem clauses while the solver stands on its backtrack-point
// assumptions: it drops clauses satisfied for good, removes subsumed clauses,
// strengthens clauses by self-subsuming resolution and eliminates variables
// by clause distribution, saving the removed clauses so that models can be
// extended to the eliminated variables. Every simplification remembers the
// backtrack point it rests on and is undone or moved down when that point is
// popped; an eliminated variable that reappears in a later clause is
// eliminated again or restored.
//
// Clause ownership: the solver's problem-clause list holds a clause's first
// reference; every entry of an occurrence list, of the subsumption queue, of
// a step's resolvents, of the saved lists and of the two lists of clauses
// waiting for the root holds one more; a clause moved from the problem into
// a parked list takes its first reference with it.
// Operations that find the problem unsatisfiable under the current
// backtrack points answer false.
#ifndef SMTSOLVER_DPLL_DPLLPREPROCESSOR_H
#define SMTSOLVER_DPLL_DPLLPREPROCESSOR_H

#include <cstdint>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Heap.h"

namespace brox {

class DpllSolver;

namespace dpll {

// Per-literal clause lists, cleaned lazily: removing a clause from the
// problem only marks its literals dirty.
class OccLists {
 public:
  std::vector<std::vector<Clause*>> occs;
  std::vector<uint8_t> dirty;
  std::vector<Lit> dirties;

  void smudge(Lit l) {
    if (dirty[l] != 0) return;
    dirty[l] = 1;
    dirties.push_back(l);
  }
  // The list of the literal, cleaned first when dirty.
  std::vector<Clause*>& lookup(Lit l);
  void clean(Lit l);
  void clean_all();
};

}  // namespace dpll

class DpllPreprocessor {
 public:
  using Lit = dpll::Lit;
  using Clause = dpll::Clause;

  enum State : int32_t { ACTIVE = 0, INACTIVE = 1, IGNORED = 2, LOCKED = 3, DROPPED = 4 };

  struct ElimLt {
    const std::vector<int32_t>* n_occ;
    bool operator()(int32_t x, int32_t y) const { return cost(x) < cost(y); }
    int32_t cost(int32_t v) const {
      return static_cast<int32_t>(static_cast<uint32_t>((*n_occ)[2 * v]) *
                                  static_cast<uint32_t>((*n_occ)[2 * v + 1]));
    }
  };

  class RewriteStep {
   public:
    virtual ~RewriteStep() = default;
    virtual int type() const = 0;
    virtual void extend_model_based_on_this_rewrite() = 0;
    bool active = true;
  };

  class VariableEliminationStep : public RewriteStep {
   public:
    VariableEliminationStep(DpllPreprocessor* owner, int32_t var) : owner(owner), var(var) {}
    ~VariableEliminationStep() override;
    int type() const override { return 2; }
    void extend_model_based_on_this_rewrite() override;
    // Whether the model satisfies every resolvent, respectively every saved
    // clause; the first one that fails is logged.
    bool resolvants_satisfied() const;
    bool saved_clause_satisfied() const;

    DpllPreprocessor* owner;
    int32_t var;
    std::vector<Clause*> resolvants;
  };

  DpllPreprocessor(Configuration::Dpll::Preprocessor* config, DpllSolver& solver);
  ~DpllPreprocessor();
  DpllPreprocessor(const DpllPreprocessor&) = delete;
  DpllPreprocessor& operator=(const DpllPreprocessor&) = delete;

  // ---- clauses and variables the solver reports ----
  void tell_clause(Clause* c);
  void retract_clause(Clause* c);
  // A variable frozen after it was eliminated comes back at the next
  // re-elimination, which the search runs before it reads any theory.
  void set_frozen(int32_t v, bool b);
  bool is_frozen(int32_t v) const { return frozen[v] != 0; }
  bool has_been_eliminated(int32_t v) const { return elim_index[v] != -1; }
  bool is_pending_unit_clause(int32_t v) const;
  int32_t get_number_of_active_occurences(int32_t v) const {
    return n_occ[2 * v] + n_occ[2 * v + 1];
  }
  bool is_bt_point(int32_t v) const;
  bool reelimination_pending() const { return first_reappeared_var != -1; }
  // Clauses left unit or false by a simplification or a pop and not handed
  // to the root yet: a refutation under a backtrack point may come first,
  // and a pop leaves those of the outer levels waiting.
  bool has_pending_clauses() const { return !pending_units.empty() || !pending_shortened.empty(); }
  void new_var();
  void pop_var();
  void push_backtrack_point();
  void pop_backtrack_point();
  void flush_model_reconstruction_stack();
  void flush_elimination_queue();

  // ---- simplification ----
  bool boolean_preprocessing();
  void mark_satisfied_clauses_as_dropped();
  void clean_solver_database();
  void clean_learnt_clauses(std::vector<Clause*>& learnts);
  bool should_drop_learnt_clause(Clause* c) const;
  bool backward_subsumption_check();
  bool eliminate(int32_t v);
  // Queues an eliminated variable for the next re-elimination.
  void mark_reappeared(int32_t v);
  bool perform_reelimination();
  bool reeliminate(VariableEliminationStep* step, bool force, bool& conflict);
  // Brings an eliminated variable back for good (its saved clauses return);
  // false when that makes the problem unsatisfiable at the current level.
  bool restore(int32_t v);
  bool add_pending_shortend_clauses();
  void clean_all_occurrences() { occurs.clean_all(); }
  void refine_formula_on_conflict(Clause* conflict);

  // ---- models ----
  void extend_model();
  void extend_model_with_assignment(Lit l);

  // ---- statistics and checks ----
  void print_stats(double elapsed, bool unsat);
  void reset_elimination_stats();
  bool watches_correct();
  bool no_outstanding_units();
  bool is_pending(Clause* c) const;
  bool is_unit(Clause* c) const;

  // ---- inspection (tests) ----
  int32_t num_eliminated_vars() const;
  const std::vector<std::vector<Clause*>>& parked_lists() const { return bt_lists; }
  const std::vector<Clause*>& saved_pos_of(int32_t v) const { return saved_pos[v]; }
  const std::vector<Clause*>& saved_neg_of(int32_t v) const { return saved_neg[v]; }
  const std::vector<Clause*>& occurrences_of(Lit l) { return occurs.lookup(l); }
  const std::vector<Clause*>& queued_for_subsumption() const { return subsumption_queue; }
  uint64_t subsumed_count() const { return n_subsumed; }
  uint64_t strengthened_count() const { return n_strengthened; }
  uint64_t eliminated_count() const { return n_eliminated_vars; }
  size_t reconstruction_steps() const { return reconstruction_stack.size(); }
  // The classification of a clause (codes 0, 2, 3, 4) with its outputs.
  int check_satsified(Clause* c, int32_t& level, Lit& unit) const;
  bool is_locked(Clause* c) const;

 private:
  static State state_of(Clause* c) { return static_cast<State>(c->state() & 0x3fffffff); }
  static void set_state(Clause* c, State s) {
    c->state() = static_cast<int32_t>((static_cast<uint32_t>(c->state()) & 0xc0000000u) |
                                      static_cast<uint32_t>(s));
  }
  static bool gathered(Clause* c) { return (static_cast<uint32_t>(c->state()) & 0x80000000u) != 0; }
  static void set_gathered(Clause* c, bool yes);
  // A clause shortened by strengthening rests on the clause that
  // strengthened it as well as on its own parents.
  static bool strengthened(Clause* c) {
    return (static_cast<uint32_t>(c->state()) & 0x40000000u) != 0;
  }
  static void set_strengthened(Clause* c) {
    c->state() = static_cast<int32_t>(static_cast<uint32_t>(c->state()) | 0x40000000u);
  }
  static int32_t btvar_of(Clause* c) { return c->is_extended() ? c->btpoint_var() : -1; }
  bool belongs_to(Clause* c, int32_t a) const { return c->is_extended() && c->btpoint_var() == a; }
  bool passes_size_test(const Clause* c) const {
    return clause_size_limit == 0 || static_cast<int64_t>(c->size()) < subsumption_size_limit;
  }
  bool is_candidate(int32_t v) const;
  void heap_touch(int32_t v);
  int32_t bt_level_of(Clause* c) const;
  // Whether the assigned variable keeps its value for as long as the
  // backtrack points up to its level stay: it is assigned at the root, is a
  // point's own literal, or follows from such values through problem
  // clauses alone. A learnt reason may be deleted later, and it may rest on
  // the very clause its literal would let go: were that clause dropped as
  // satisfied, the value could vanish with the learnt clause and the model
  // break the dropped clause.
  bool holds_for_good(int32_t v) const;
  // The flags hold for trail positions below firm_len while the trail only
  // grows; each operation that classifies clauses starts them anew.
  void forget_firm_values() const { firm_len = 0; }
  // The parked list of the backtrack point c belongs to: 0 for the base
  // level, k for the k-th open point.
  int32_t bt_list_of(Clause* c) const;
  void order_for_watching(Clause* c);
  // A waiting clause may leave the problem and lose its other references
  // (a pop, a drop) before the wait ends, so the wait holds one.
  void hold_pending(std::vector<Clause*>& list, Clause* c);
  void release_pending();

  void add_to_occurence_and_update_following_clause_addition(Clause* c);
  void updates_occurence_stats_following_clause_removal(Clause* c);
  void add_clause_to_problem(Clause* c);
  void detach_if_long(Clause* c);
  void park(Clause* c, int32_t level, State s);
  void make_active_clause_inactive(Clause* c, bool release);
  void make_active_clause_ignored(Clause* c, int32_t level, bool release);
  void make_active_clause_dropped(Clause* c, bool release);
  void make_inactive_clause_ignored(Clause* c, int32_t level);
  void make_inactive_clause_dropped(Clause* c);
  // True when every literal of the clause is false.
  bool make_inactive_clause_active(Clause* c);
  void make_ignored_clause_active(Clause* c);
  void make_ignored_clause_dropped(Clause* c);
  void make_locked_clause_active(Clause* c);

  bool strenghten_clause(Clause* d, Lit y);
  void gather_touched_clauses();
  bool boolean_preprocessing_loop();
  // The dry run of an elimination over list pairs; false when refused.
  bool test_pairs(
      int32_t v,
      const std::vector<std::pair<const std::vector<Clause*>*, const std::vector<Clause*>*>>& pairs,
      int64_t count, int64_t bound) const;
  // Builds and places the resolvents of the pairs; true when one is false
  // under the current assignment.
  bool make_resolvants(
      int32_t v, VariableEliminationStep* step,
      const std::vector<std::pair<const std::vector<Clause*>*, const std::vector<Clause*>*>>&
          pairs);
  int merge(Clause* c1, Clause* c2, int32_t pivot, std::vector<Lit>& out) const;
  bool test_merge(Clause* c1, Clause* c2, int32_t pivot, int64_t& size) const;
  void add_resolvant(Clause* r);
  void save_occurrences(int32_t v, Lit l, std::vector<Clause*>& saved);
  bool return_saved_clauses(int32_t v);
  void update_ignored_clauses_following_a_pop(int32_t a);

  Configuration::Dpll::Preprocessor* config;
  DpllSolver& solver;
  dpll::OccLists occurs;

  uint64_t n_reeliminated = 0;
  uint64_t n_not_reeliminated = 0;
  uint64_t n_not_reappeared = 0;
  uint64_t n_eliminated_vars = 0;
  uint64_t n_elimination_calls = 0;
  uint64_t n_reelimination_calls = 0;
  uint64_t n_clauses_removed = 0;
  uint64_t n_clauses_added = 0;
  uint64_t n_strengthened = 0;
  uint64_t n_subsumed = 0;
  uint64_t n_full_checks = 0;
  uint64_t n_half_checks = 0;

  uint64_t trail_scan_pos = 0;
  int32_t first_reappeared_var = -1;
  int32_t last_reappeared_var = -1;
  uint32_t log_level = 4;
  int32_t old_var_count = -1;
  std::vector<int32_t> n_occ;
  Heap<ElimLt> elim_heap;
  std::vector<VariableEliminationStep*> elim_queue;
  std::vector<std::vector<Clause*>> saved_pos;
  std::vector<std::vector<Clause*>> saved_neg;
  std::vector<std::vector<Clause*>> bt_lists;
  std::vector<int32_t> elim_index;
  std::vector<Clause*> pending_units;
  std::vector<Clause*> pending_shortened;
  std::vector<Clause*> subsumption_queue;
  std::vector<RewriteStep*> reconstruction_stack;
  std::vector<uint8_t> frozen;
  std::vector<uint8_t> blocked;
  std::vector<uint8_t> touched;
  int64_t grow_limit;
  int64_t clause_size_limit;
  int64_t subsumption_size_limit;
  std::vector<Lit> merge_buffer;
  mutable std::vector<uint8_t> firm;
  mutable size_t firm_len = 0;
};

}  // namespace brox

#endif
