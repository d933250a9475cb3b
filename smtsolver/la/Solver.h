// The simplex core of linear arithmetic over delta-rationals: bounds told
// per constraint id, asserted and undone in stack order, a general simplex
// check that repairs the assignment by pivoting (greedy choices first,
// Bland's rule after a threshold so that it ends), Farkas-style conflict
// sets with optional proofs, implied bounds, disequalities and rational
// models. Variables and constraint ids come from the linear-term mapper;
// the equations of slack variables have negative ids.
#ifndef SMTSOLVER_LA_SOLVER_H
#define SMTSOLVER_LA_SOLVER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <tuple>
#include <type_traits>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/Equation.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/Tableau.h"
#include "smtsolver/la/VarMap.h"
#include "smtsolver/la/VarSet.h"

namespace brox {
class TerminationTest;
namespace opt {
class OptSearch;
}
}  // namespace brox

namespace brox::la {

struct RangeConstraint {
  enum Kind : uint8_t { LOWER = 1, EQUAL = 2, UPPER = 3, DISEQ = 4 };

  // Whether `other` (on the same variable) follows from this constraint;
  // a non-zero restriction admits only that kind, and only from an equality.
  bool can_deduce(const RangeConstraint& other, int restriction) const;

  int var = 0;
  DNumber bound;
  uint8_t kind : 4 = 0;
  uint8_t inactive : 1 = 1;
  uint8_t never_deducible : 1 = 0;
  uint8_t implied : 1 = 0;
  // Telling order: implications of one bound are queued in this order.
  uint64_t seq = 0;
  // Where the constraint was last queued as implied: finding its reason
  // needs no walk back over every implication queued since.
  uint64_t implied_at = 0;
  // Where the bound index last saw the constraint (block, place): tried
  // before a search by bound, and kept right by every search that misses.
  mutable uint32_t index_block = 0;
  mutable uint32_t index_at = 0;
};

class VariableBounds {
 public:
  struct BoundElement {
    int constraint;
    bool sets_upper;
    DNumber lower;
    DNumber upper;
  };

  // The bounds told, oldest first, over the unbounded element that is
  // always at the bottom. That element lives in place: a simplex sizes its
  // bounds by the largest variable number, which keeps growing with the
  // terms of the whole run, and each fresh simplex (one per internal
  // branch and bound) then made and freed one heap block per variable.
  class Stack {
   public:
    Stack() : bottom_{-1, false, DNumber::minus_inf, DNumber::plus_inf} {}
    size_t size() const { return told_.size() + 1; }
    const BoundElement& operator[](size_t i) const { return i == 0 ? bottom_ : told_[i - 1]; }
    const BoundElement& back() const { return told_.empty() ? bottom_ : told_.back(); }
    void push_back(const BoundElement& e) { told_.push_back(e); }
    // Never the bottom element.
    void pop_back() {
      if (!told_.empty()) told_.pop_back();
    }

   private:
    BoundElement bottom_;
    std::vector<BoundElement> told_;
  };

  void push_bounds(int c, bool sets_upper, const DNumber& lower, const DNumber& upper) {
    stack.push_back({c, sets_upper, lower, upper});
  }
  const BoundElement& top() const { return stack.back(); }
  const DNumber& lower() const { return stack.back().lower; }
  const DNumber& upper() const { return stack.back().upper; }
  // The constraint that set the current upper (lower) bound; -1 for none.
  int setter(bool upper) const;
  // "{ <c,upper,lower,upper> ; ... } ", top element first.
  std::string to_str() const;
  // Drops the top element, never the initial one.
  void pop() {
    if (stack.size() > 1) stack.pop_back();
  }

  Stack stack;
};
// A map of bounds that grows moves them: a finite bound read from the top
// of a stack stays where it is.
static_assert(std::is_nothrow_move_constructible_v<VariableBounds>);

// The constraints of one variable, a list per kind sorted by bound (ties in
// telling order), with a flag per place for those that a bound may still
// imply (inactive, deducible, not implied yet): a tighter bound then visits
// the constraints it implies and skips the others at memchr speed. A list
// is cut into blocks of a few hundred, so telling a bound anywhere in a
// long list moves one block only. The bounds themselves stay put in a pool
// of their kind and the places name them by slot, so that moving a block's
// tail is a plain copy of small records (bounds often arrive in descending
// order, each at the front of its block).
struct BoundIndex {
  struct Entry {
    uint64_t seq;
    uint32_t slot;  // of the bound in the kind's pool
    int id;
  };
  struct Kind {
    struct Block {
      std::vector<Entry> entries;
      std::vector<uint8_t> open;
      // How many flags of `open` are set: a scan skips a closed block whole.
      size_t num_open = 0;
    };
    // A block and a place in it; the end is (number of blocks, 0).
    struct Place {
      size_t block;
      size_t at;
    };
    // The first place whose bound is not below (above, when `after`) b.
    Place place(const DNumber& b, bool after) const;
    Place end() const { return {blocks.size(), 0}; }
    // The place of r, false when it is not listed.
    bool find(const RangeConstraint& r, Place& out) const;
    // Lists (seq, id) with bound b at p and returns where it went (a full
    // block splits in two).
    Place insert(Place p, const DNumber& b, uint64_t seq, int id, bool flag);
    void erase(Place p);
    const DNumber& bound(const Entry& e) const { return pool[e.slot]; }

    std::vector<Block> blocks;
    std::vector<DNumber> pool;
    std::vector<uint32_t> free_slots;
  };
  Kind kinds[4];
};

class Solver {
 public:
  struct ImplInfo {
    std::vector<int> reason;
    uint64_t stack_size = 0;
  };
  using Beta = VarMap<DNumber, true, false>;

  Solver(bool proofs_enabled, int verbosity);
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;
  virtual ~Solver();

  // Hooks for an optimizing variant; nothing in this class uses them.
  virtual bool optimization_set(opt::OptSearch* search, int var);
  virtual bool optimization_unset();
  virtual bool optimization_store_optimum();
  virtual void additional_optimization_steps(bool& result);
  virtual bool should_restore_beta(bool result, Beta* snapshot, std::vector<int>& saved);
  virtual bool should_add_to_conflict(int var, const Beta& beta, bool upper, bool positive);
  virtual void set_delta_value(QNumber& delta);

  // ---- bounds and the constraint stack ----
  bool initialize();
  void tell_equation(int id, const Equation& eq);
  void retract_equation(int id, int var);
  // Resets to 0 the values of the variables in [from, to) that no row and
  // no bound holds: numbers the term mapper took back, to be handed out
  // again for other terms.
  void forget_free_values(int from, int to);
  void tell_lower_bound(int c, int var, const DNumber& b) { do_tell_bound(c, var, b, 1); }
  void tell_upper_bound(int c, int var, const DNumber& b) { do_tell_bound(c, var, b, 3); }
  void tell_equal_bound(int c, int var, const DNumber& b) { do_tell_bound(c, var, b, 2); }
  void tell_diseq_bound(int c, int var, const DNumber& b) { do_tell_bound(c, var, b, 4); }
  void retract_bound(int c);
  bool push_constraint(int c);
  bool push_lower_bound(int c, const DNumber* override_bound, bool no_stack_entry);
  bool push_upper_bound(int c, const DNumber* override_bound, bool no_stack_entry);
  bool push_bound(int c, const DNumber* override_bound, bool no_stack_entry, bool upper);
  bool push_equal_bound(int c);
  bool push_diseq_bound(int c);
  int pop_constraint();
  void add_equation(int id);
  DNumber eval_equation(const Equation& eq, const Beta& beta, bool skip_basic) const;
  void fix_after_uneliminate(const Equation& eq, const std::vector<int>& rows);
  LaHyp* get_or_create_hyp_proof(int c, bool lower_half);
  // Whether h is the hypothesis node held for its constraint now. A
  // retracted constraint's node leaves the cache, and its id may come back
  // for another constraint with a node of its own.
  bool holds_hyp_proof(const LaHyp* h) const;
  proof::Proof* get_conflict_proof() { return proof::ref(conflict_proof_); }
  LaCombImp* get_implication_proof(int c);
  void update(int x, const DNumber& v, Beta& beta);

  // ---- check ----
  bool check(bool approx);
  bool do_check(Beta& beta);
  int get_violating_basic(Beta& beta, uint64_t iteration);
  int get_nonbasic_for_pivoting(Beta& beta, int x, bool increase, uint64_t iteration);
  void pivot_and_update(int x, int y, const DNumber& target, Beta& beta);
  void build_conflict_set(int x, const DNumber& value, Beta& beta);
  // On a consistent state, moves the assignment within the bounds to the
  // greatest (least, unless `maximize`) value of x: a primal simplex with
  // the smallest-index rule, so degenerate steps do not cycle. `out` is
  // that value, an infinity when x is unbounded that way. False when the
  // state is in conflict or the steps exceed `max_steps` (the assignment
  // stays within the bounds either way). Commit by a check.
  bool optimize(int x, bool maximize, DNumber& out, uint64_t max_steps = 100000);
  // Replaces bounds of the conflict just built by weaker asserted ones
  // while the conflict's margin allows.
  void relax_conflict(DNumber margin);
  // Equalities whose inequality halves would have weakened the last
  // conflict further; the theory layer may split them.
  std::vector<int>& wanted_splits() { return wanted_splits_; }
  void clear_abstract_value_cache();
  bool assert_valid(const Beta&, bool, bool) const { return true; }

  // ---- implied bounds ----
  void try_trivial_implications(int id, const RangeConstraint& c, bool as_upper);
  bool try_range_implications(int x);
  // Whether x has a constraint a bound may still imply.
  bool may_imply(int x);
  void build_range_implication_reason(const Equation& row, int side, std::vector<int>* reason,
                                      proof::Proof** proof);
  // The next implied constraint id, 0 when none is left.
  int get_next_implied();
  // Moves the reason of the implied constraint out (the last record of
  // that id that was handed out); false when there is none.
  bool get_explanation(int c, std::vector<int>& out);

  // ---- disequalities ----
  bool do_check_disequalities();
  // Moves interface variables that share a value apart where bounds and
  // rows allow (is_int: the variable must stay integral), and commits. A
  // move that keeps answers false for is undone: the caller's model may
  // read values the simplex does not watch.
  void do_model_mutation(const std::function<bool(int)>& is_int,
                         const std::function<bool()>& keeps = {});
  bool beta_is_integral(int x, const std::function<bool(int)>& is_int) const;
  void adjust_model_for_disequalities();
  void adjust_model_for_disequalities(const std::vector<Equation>& eqs, std::vector<int>& pushed);
  void adjust_model_for_disequalities(std::vector<int>& pushed, const DNumber& step);
  bool eval_to_zero(const Equation& eq, const Beta& values) const;

  // ---- models ----
  bool get_abstract_value(int v, DNumber& out);
  bool are_equal(int a, int b);
  bool get_value(int v, QNumber& out) const;
  bool get_floor_value(int v, QNumber& out);
  void get_lower_bound(int v, DNumber& out);
  void get_upper_bound(int v, DNumber& out);
  std::vector<int> get_constraints_on_stack() const;
  void build_model(const std::vector<Equation>& eqs);

  // ---- statistics ----
  std::vector<std::pair<std::string, std::string>> get_stats() const;
  void get_stats(std::vector<std::pair<std::string, std::string>>& out) const;
  void print_stats(std::ostream& out) const;
  void dump_debug_status(std::ostream& out) const;
  void dump_debug_status() const;
  // The tableau and the current bounds as an SMT-LIB 2 script, δ written
  // as a positive constant epsilon; a debugging aid.
  void debug_dump_smtlib(std::ostream& out) const;
  void debug_dump_smtlib() const;

  // ---- read access for the theory layer and tests ----
  const std::vector<int>& conflict() const { return conflict_; }
  std::vector<int>& conflict_vector() { return conflict_; }
  bool in_conflict() const { return in_conflict_; }
  const Beta& cur_beta() const { return cur_beta_; }
  Beta& cur_beta_ref() { return cur_beta_; }
  const Beta& saved_beta() const { return saved_beta_; }
  const Tableau& tableau() const { return tableau_; }
  bool has_constraint(int c) const { return constraints_.contains(c); }
  bool has_equation(int id) const { return told_equations_.contains(id); }
  // Whether some told bound is on v.
  bool has_bounds_on(int v) const { return var_constraints_.contains(v); }
  const RangeConstraint& constraint(int c) { return constraints_[c]; }
  // Marks c as one no bound implies (or as deducible again).
  void set_never_deducible(int c, bool on);
  VariableBounds& bounds(int v) { return var_bounds[v]; }
  size_t stack_size() const { return constraint_stack_.size(); }
  // (constraint, variable) in push order; an equality occupies two entries.
  const std::vector<std::pair<int, int>>& constraint_stack() const { return constraint_stack_; }
  uint64_t pushed_count() const { return pushed_count_; }
  VarSet& interface_vars() { return interface_vars_; }
  const std::vector<int>& diseqs() const { return diseqs_; }
  // Disequalities that checks leave out while held (the integer checks of
  // an interpolating solver hold the AB-mixed ones aside).
  void hold_diseqs(std::vector<int> ids) { held_diseqs_ = std::move(ids); }
  int pivot_count() const { return pivot_count_; }
  uint64_t auto_pivot_threshold() const { return auto_pivot_threshold_; }
  size_t num_implied() const { return num_implied_; }
  bool integral_values() const { return integral_values_; }
  int deduction_level() const { return deduction_level_; }
  int verbosity() const { return verbosity_; }
  void set_deduction_level(int l) { deduction_level_ = l; }
  void set_pivot_threshold(uint64_t t) { pivot_threshold_ = t; }
  void set_remove_unconstrained(bool on) { remove_unconstrained_ = on; }
  void set_termination_test(const TerminationTest* t) { termination_test_ = t; }

 private:
  void do_tell_bound(int c, int var, const DNumber& b, int kind);
  void bring_within_bounds(int x);
  bool violated(int x, Beta& beta) {
    const VariableBounds& vb = var_bounds[x];
    const DNumber& v = beta[x];
    return v < vb.lower() || v > vb.upper();
  }
  void bound_conflict(int c, int x, const DNumber& b, bool lower_push, bool no_stack_entry);
  // Queues constraint d, whose record is r, as implied.
  ImplInfo& queue_implied(int d, RangeConstraint& r);
  void index_insert(int c, const RangeConstraint& r);
  void index_erase(const RangeConstraint& r);
  // Brings the flag of c in its bound index up to date with its state.
  void index_refresh(const RangeConstraint& r);
  // Queues the open constraints of k in [from, to) but skip as hits, with
  // their places, and closes their flags: every hit becomes implied.
  void collect_open(BoundIndex::Kind& k, BoundIndex::Kind::Place from, BoundIndex::Kind::Place to,
                    int skip);
  void unwind_implications();
  uint64_t pivot_threshold() const {
    return pivot_threshold_ != 0 ? pivot_threshold_ : auto_pivot_threshold_;
  }
  void restore_changed(const Beta& from);
  // Traces of the disequality pass: one side's conflict with the bounds
  // of x, and x's bounds once the side's push is undone.
  void print_side_conflict(const char* side, const std::vector<int>& ids, int x);
  void print_restored_bounds(int x);
  void print_explanation(const std::vector<int>& reason, int c) const;

  int verbosity_;

 public:
  VarMap<VariableBounds, true, false> var_bounds;

 private:
  Beta saved_beta_;
  Beta cur_beta_;
  std::vector<int> changed_vars_;
  bool integral_values_ = true;
  Tableau tableau_;
  bool initialized_ = false;
  bool in_conflict_ = false;
  int deduction_level_ = 0;
  uint64_t pivot_threshold_ = 0;
  uint64_t auto_pivot_threshold_ = 20;
  std::vector<int> conflict_;
  hsh::HashSet<int> told_equations_;
  hsh::HashMap<int, RangeConstraint> constraints_;
  std::vector<std::pair<int, int>> constraint_stack_;
  uint64_t pushed_count_ = 0;
  std::vector<int> diseqs_;
  std::vector<int> held_diseqs_;
  VarMap<std::vector<int>, true, true> var_constraints_;
  // Allocated on the first bound told on the variable: most variables
  // (slacks of long chains) get none, and an index is four kinds wide.
  VarMap<std::unique_ptr<BoundIndex>, true, false> bound_index_;
  BoundIndex* find_bound_index(int x) {
    return bound_index_.contains(x) ? bound_index_.slot(x).get() : nullptr;
  }
  uint64_t tell_count_ = 0;
  // Telling order, id, block and place in the block.
  std::vector<std::tuple<uint64_t, int, uint32_t, uint32_t>> open_hits_;
  std::vector<std::pair<int, ImplInfo>> implied_;
  uint64_t num_reported_ = 0;
  uint64_t num_implied_ = 0;
  VarSet reason_vars_;
  VarSet range_rows_;
  hsh::HashMap<int, QNumber> model_;
  int pivot_count_ = 0;
  // Row terms summed for range implications: their cost.
  uint64_t range_terms_ = 0;
  VarSparseSet violated_;
  QNumber inv_coeff_;
  // Scratch of a pivot step: kept so that big values reuse their storage.
  DNumber theta_;
  DNumber viol_;
  DNumber best_viol_;
  bool remove_unconstrained_ = true;
  VarSet interface_vars_;
  bool proofs_enabled_;
  hsh::HashMap<int, LaHyp*> hyp_proofs_;
  std::vector<std::pair<int, proof::Proof*>> implication_proofs_;
  proof::Proof* conflict_proof_ = nullptr;
  hsh::HashMap<int, DNumber> abstract_value_cache_;
  const TerminationTest* termination_test_ = nullptr;
  std::vector<int> scratch_vars_;
  // The bound of a conflict entry: its place in the conflict, its
  // variable, its side, the row's coefficient's magnitude (1 for the basic
  // variable's own bound).
  struct RelaxSide {
    size_t at;
    int var;
    bool upper;
    QNumber coeff;
  };
  std::vector<RelaxSide> relax_sides_;
  std::vector<int> wanted_splits_;
  uint64_t num_relaxed_ = 0;
  std::vector<int> diseq_model_vars_;
};

}  // namespace brox::la

#endif
