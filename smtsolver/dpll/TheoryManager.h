// Stands between the DPLL search and the theory solvers: creates and owns the
// solvers, tells them the theory atoms the search makes variables for, hands
// them assigned literals, runs their checks, and collects the first conflict,
// implied literals with their explanations, lemmas and models, translating
// between DPLL literals and theory literals.
//
// The solvers sit in a fixed order and the first is always the EUF solver;
// the search calls, in this order: tell_atom once per new proxy variable;
// do_assume per assigned non-Boolean literal, then a check, then conflict();
// after a conflict get_conflict before the next cancel_until;
// get_next_implied until -2; get_explanation only for literals it handed
// out; has_lemmas right before each get_lemma; retract_atom newest first.
#ifndef SMTSOLVER_DPLL_THEORYMANAGER_H
#define SMTSOLVER_DPLL_THEORYMANAGER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class DpllSolver;
class Symbol;
class TManagerModelComputer;
class EufSolverInterface;
class FpBvDpllCombination;
class Logger;
class PolarityChecker;
class TermManager;
class TerminationTest;
class TheoryEqPropagator;
namespace dpll {
// Twice the variable index plus the sign bit; -2 is the undefined literal.
using Lit = int32_t;
namespace proof {
class TheoryProof;
}
}  // namespace dpll
namespace opt {
class OptSearch;
}
namespace proof {
class TheoryCombinationChain;
}

class TheoryManager {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  // Per-solver counters reported with the statistics.
  struct TSBasicStats {
    uint64_t total_calls = 0;
    uint64_t complete_calls = 0;
    uint64_t conflicts = 0;
    uint64_t implications = 0;
    uint64_t explanations = 0;
  };

  // Named sections of (key, value) texts, as the environment reports them.
  using StatsSection = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;
  using Stats = std::vector<StatsSection>;

  // The index of the EUF solver, whose role is fixed.
  static constexpr size_t EUF = 0;
  // The index of the floating-point front, the last solver.
  static constexpr size_t FP = 5;
  // The indices of the linear arithmetic, bit-vector, array and non-linear
  // arithmetic solvers.
  static constexpr size_t LA = 1;
  static constexpr size_t BV = 2;
  static constexpr size_t ARR = 3;
  static constexpr size_t NA = 4;

  // Nothing of the arguments is owned.
  TheoryManager(Configuration::Theory* config, TermManager* mgr, DpllSolver* dpll);
  TheoryManager(const TheoryManager&) = delete;
  TheoryManager& operator=(const TheoryManager&) = delete;
  virtual ~TheoryManager();

  virtual bool optimization_set(opt::OptSearch* search);
  virtual void optimization_unset();
  virtual void optimization_is_sat(const std::vector<opt::OptSearch*>& searches);

  // The enabled solver of that name (exact comparison), or null.
  TheorySolver* get_tsolver(const char* name) const;
  // True for an atom a theory's lemma made that nothing else has taken
  // since: no clause of the problem, no assumption, no optimization step.
  bool lemma_only_atom(const Term_* atom) const;
  // None of these is owned; each is handed on to every solver.
  void set_logger(Logger* l);
  void set_termination_test(const TerminationTest* t);
  void set_polarity_checker(PolarityChecker* pc);
  void set_classifier(itp::AtomClassifier* c);

  // ---- dispatch of the search ----
  void tell_atom(const Term_* atom, int32_t var);
  void retract_atom(const Term_* atom, int32_t var);
  // The atom of var, told before as a solver's own (a lemma's or an
  // interface equality) and so without interface terms, is now the user's:
  // its terms are collected as those of an atom told by the user.
  void adopt_atom(const Term_* atom, int32_t var);
  void new_decision_level();
  void cancel_until(int32_t level);
  void push_backtrack_point();
  void pop_backtrack_point();
  void do_assume(dpll::Lit l, bool filter);
  void check_approx();
  void check_complete();
  // False until some solver is told a theory atom: before that no solver has
  // anything to imply or add, nor an approximate check anything to find, so
  // the search need not ask.
  bool has_theory_atoms() const { return theory_atoms_told; }
  // Counts an approximate check the search left out for want of theory
  // atoms; the statistics report it as a call of every enabled solver.
  void count_idle_check() {
    ++idle_checks;
    implication_cursor = 0;
  }
  bool conflict() const { return conflict_solver >= 0; }
  void get_conflict(std::vector<dpll::Lit>& out);
  // New proofs (one reference for the caller).
  dpll::proof::TheoryProof* get_conflict_proof();
  // -2 when no solver implies anything more.
  dpll::Lit get_next_implied();
  bool get_explanation(dpll::Lit l, bool must, std::vector<dpll::Lit>& out);
  dpll::proof::TheoryProof* get_implied_proof(dpll::Lit l);
  bool has_lemmas();
  uint32_t get_lemma(std::vector<dpll::Lit>& out, bool& first, bool& second);
  dpll::proof::TheoryProof* get_lemma_proof(uint32_t id);
  void retract_lemma(uint32_t id);
  // A full Boolean model was found: the backjump level that new interface
  // equalities need, -1 for none.
  int32_t boolean_model_found();

  // ---- theory combination ----
  void update_interface_terms(const Term_* atom);
  void undo_theory_combination_info(const Term_* atom, int32_t var);
  // Sets `made` when a new interface equality atom was created; answers the
  // level to backjump to, or -1.
  int32_t generate_interface_equalities(bool& made);
  bool get_interface_eqs_abstract_model(std::vector<const Term_*>& out, int mode);
  bool get_interface_eqs_model(std::vector<const Term_*>& out, int mode);
  bool itp_compatible(const Term_* x, const Term_* y, int mode);
  bool check_same_args(const Term_* a, const Term_* b) const;
  bool is_interface_term(const Term_* t) const { return interface_terms.contains(t); }
  size_t num_interface_terms() const { return interface_terms.size(); }
  uint64_t num_necessary_interface_eqs() const { return necessary_ieqs; }
  uint64_t num_extra_interface_eqs() const { return extra_ieqs; }

  // ---- interpolation ----
  // The interpolant of one theory lemma, never null. Raise "no
  // AtomClassifier available" without a classifier; solver errors pass.
  const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, dpll::proof::TheoryProof* p);
  const Term_* get_theory_combination_interpolant(itp::TheoryAtomClassifier* c,
                                                  proof::TheoryCombinationChain* chain);
  // One or two new theory proofs (one reference each, the caller's) that
  // fit the split of the AB-mixed equalities recorded in `map`.
  std::pair<dpll::proof::TheoryProof*, dpll::proof::TheoryProof*> split_mixed_proof(
      itp::TheoryAtomClassifier* c, dpll::proof::TheoryProof* p, itp::EqItpMap& map);
  std::pair<proof::TheoryCombinationChain*, proof::TheoryCombinationChain*>
  split_theory_combination_mixed_proof(itp::TheoryAtomClassifier* c,
                                       proof::TheoryCombinationChain* chain, itp::EqItpMap& map);
  // The exported form of a theory proof, or null when its theory has none;
  // combination chains become "nelson-oppen" nodes.
  ExternalProof* get_external_proof(ProofManager* pm, dpll::proof::TheoryProof* p);

  // ---- models ----
  void build_model();
  void do_build_model();
  const Term_* get_model_value(const Term_* t);
  const Term_* do_get_model_value(const Term_* t);
  // The last value any enabled solver but EUF gives t, or null.
  const Term_* theory_model_value(const Term_* t);

  // ---- inspection ----
  Configuration::Theory* get_config() const { return config; }
  const std::vector<TheorySolver*>& get_solvers() const { return solvers; }
  bool is_enabled(size_t i) const { return enabled[i] != 0; }
  EufSolverInterface* get_euf() const;
  TheoryEqPropagator* get_eq_propagator() const { return eq_propagator; }
  Logger* get_logger() const { return logger; }
  std::vector<TSBasicStats> get_solver_stats() const;
  // The manager's own section (empty name) first, then one per enabled
  // solver: its five dispatch counters and what the solver reports.
  Stats get_stats() const;
  // With "debug.dump_theory_lemmas" on, writes head ∧ the literals (each
  // complemented unless `as_is`) to tlemma_N.smt2 in the working directory,
  // N counting from 1. A file that cannot be opened is skipped silently.
  void dump_tlemma(TheoryLit head, const std::vector<TheoryLit>& lits, bool as_is);
  uint64_t get_batch_limit() const { return batch_limit; }
  // Set for a variable whose atom no solver was told; the search does not
  // pass such literals (variables beyond the end are not the manager's).
  // A byte a flag, not a bit: the search reads a flag for every literal
  // it assigns.
  const std::vector<uint8_t>& pure_boolean_flags() const { return pure_boolean; }
  size_t num_var_entries() const { return pure_boolean.size(); }
  // Bit i: solver i wants the assignments of var's atom.
  uint64_t get_atom_solvers(int32_t var) const { return atom_solvers[var]; }

 private:
  // Takes the atom of var back from the solvers it was told to.
  void untell_atom(const Term_* atom, int32_t var);
  friend class TManagerModelComputer;
  // Why an atom cannot be told: it belongs to a theory whose solver is
  // off (the message of the refusal), or null when it can.
  const char* disabled_theory_of(const Term_* atom) const;
  // How many products of unknowns the linear solver took as variables.
  size_t num_la_products() const;
  // The number the linear solver gives its next variable.
  int next_la_var() const;
  // Why a term the linear solver took as an unknown, from its variable
  // first on, cannot be: another theory, switched off, should have
  // interpreted it (the message of the refusal), or null when none.
  const char* disabled_theory_below(int first) const;
  struct TLemmaInfo {
    TheorySolver* source = nullptr;
    void* handle = nullptr;
  };
  using TLitList = std::vector<TheoryLit>;

  // Solver-group tags of a term: bit i once seen under tag i.
  struct TSolverIndexSet {
    uint16_t mask = 0;
    uint16_t count = 0;
  };
  using ArgPos = std::pair<const Symbol*, int32_t>;
  // One undoable change of the combination records.
  struct TCombUndoFrame {
    enum Kind : uint8_t { ATOM, INTERFACE_TERM, TAG, ARG_POS, CONST_EQ, ADOPTED };
    Kind kind;
    const Term_* term = nullptr;
    ArgPos pos{nullptr, 0};
  };
  class InterfaceTermDetector;
  friend class InterfaceTermDetector;

  void add_interface_term(const Term_* t, std::vector<const Term_*>& fresh);
  bool tag_term(const Term_* t, int index);
  void add_arg_pos(const Term_* t, ArgPos p);
  bool add_const_eq(const Term_* e);
  void undo_frame(const TCombUndoFrame& f);
  bool owned_by_group(const Term_* t, const std::vector<TheorySolver*>& group) const;
  bool stale_interface_eq(const Term_* e, int32_t v) const;
  // Whether the clause can still hold without deciding the undecided
  // equalities among its literals: a literal holds, another one is
  // unassigned, or only one of them is (propagation settles it).
  bool holds_without_undecided_eqs(const std::vector<dpll::Lit>& clause) const;
  void keep_out_of_ghost_filter(int32_t var);
  bool tell_interface_equality_to_classifier(int32_t var, const Term_* e);
  // Puts the lemma's atoms that no group covers into a group, when a
  // solver-made constant is what keeps them out.
  void put_new_symbol_atoms_in_groups(const std::vector<dpll::Lit>& lemma,
                                      const std::vector<int32_t>& outside);
  std::pair<const Term_*, const Term_*> do_create_interface_equality(const Term_* a,
                                                                     const Term_* b) const;
  // Every pair of distinct candidates that may be equated, in order.
  std::vector<std::pair<const Term_*, const Term_*>> interface_eq_pairs() const;

  TheoryLit to_tlit(dpll::Lit l) const;
  dpll::Lit to_dlit(TheoryLit t) const;
  bool filtered(dpll::Lit l, TheoryLit t) const;
  // Under ghost filtering: the literal is a ghost that a learnt clause
  // implied, and so was kept from the theories.
  bool learnt_ghost(dpll::Lit l) const;
  void solver_conflict(size_t i);
  void classify_step_equality(itp::TheoryAtomClassifier* c, const Term_* e);
  void combine_fp_bv();

  Configuration::Theory* config;
  TermManager* manager;
  DpllSolver* dpll;
  int32_t dump_counter = 1;
  Logger* logger;
  bool owns_logger = true;
  const TerminationTest* termination_test = nullptr;
  PolarityChecker* polarity_checker = nullptr;
  TheoryEqPropagator* eq_propagator = nullptr;
  // Shares bits between the floating-point and bit-vector solvers; null
  // unless both and the combination are enabled.
  FpBvDpllCombination* fp_bv_combination = nullptr;
  std::vector<uint8_t> pure_boolean;
  // Set for good by the first theory atom, retracted or not.
  bool theory_atoms_told = false;
  // The checks left out before it, which every enabled solver counts.
  uint64_t idle_checks = 0;
  std::vector<TheorySolver*> solvers;
  std::vector<uint8_t> enabled;
  // One bit per solver; the solver list is far shorter than 64.
  std::vector<uint64_t> atom_solvers;
  int32_t conflict_solver = -1;
  TLitList scratch;
  uint64_t implication_cursor = 0;
  hsh::HashMap<TheoryLit, uint64_t> implied_by;
  uint32_t next_lemma_id = 1;
  std::vector<uint32_t> free_lemma_ids;
  TheorySolver* lemma_source = nullptr;
  hsh::HashMap<uint64_t, TLemmaInfo> lemma_table;
  hsh::HashSet<const Term_*> interface_terms;
  hsh::HashSet<int32_t> interface_eq_vars;
  // Interface equalities the pairwise search makes ahead of the model (every
  // pair under policy 1, the interesting ones under policy 2), left to
  // propagation: decided only once a model-based batch lists one or a
  // lemma has no other way to hold.
  hsh::HashSet<int32_t> undecided_interface_eqs;
  hsh::HashMap<const Term_*, TSolverIndexSet> solver_tags;
  hsh::HashMap<const Term_*, std::vector<ArgPos>> arg_positions;
  hsh::HashSet<const Term_*> const_eqs;
  hsh::HashMap<const Term_*, std::vector<const Term_*>> const_eq_index;
  std::vector<TCombUndoFrame> comb_trail;
  std::vector<const Term_*> pairing_candidates;
  uint64_t necessary_ieqs = 0;
  uint64_t extra_ieqs = 0;
  bool generating = false;
  bool retracting = true;
  uint64_t batch_limit = 0;
  std::vector<TSBasicStats> solver_stats;
  itp::AtomClassifier* classifier = nullptr;
  // Made with the array solver, which reaches the other theories' values
  // through it.
  TManagerModelComputer* model_computer = nullptr;
};

}  // namespace brox

#endif
