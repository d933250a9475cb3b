// The one way the engine talks to a satisfiability solver: fresh Boolean
// variables, clauses and labelled formulas, solving under assumptions,
// models, cores, temporary and permanent clause groups and clause removal.
// IC3BroxSolver implements it on a private SMT solver environment over the
// model's term manager, putting clauses straight into its DPLL solver.
// Backends are found by name in IC3SolverFactory. Errors of the solver are
// brox::Exception and pass through.
#ifndef IC3SMT_CORE_IC3SATSOLVER_H
#define IC3SMT_CORE_IC3SATSOLVER_H

#include <memory>
#include <string>
#include <vector>

#include "ic3smt/core/Common.h"
#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {
class Environment;
}

namespace brox::ic3 {

class ModelManager;
class OptionsManager;
struct IC3SatSolverOptions;

using ClauseHandle = void*;
using LitSet = hsh::HashSet<TheoryLit>;

class IC3SatSolver {
 public:
  virtual ~IC3SatSolver() = default;
  virtual TheoryLit new_var() = 0;
  // Asserts (label implies formula); the formula itself with the null label.
  virtual void add_formula(const Term_* formula, TheoryLit label) = 0;
  virtual ClauseHandle add_clause(const Clause& clause) = 0;
  ClauseHandle add_clause(TheoryLit a);
  ClauseHandle add_clause(TheoryLit a, TheoryLit b);
  ClauseHandle add_clause(TheoryLit a, TheoryLit b, TheoryLit c);
  virtual bool solve(const std::vector<TheoryLit>& assumptions) = 0;
  virtual lbool get_model_value(TheoryLit l) = 0;
  // The negations of the assumptions the last refutation used.
  virtual void get_unsat_core(LitSet& out) = 0;
  virtual void enable_model(bool yes) = 0;
  virtual void reset_heuristics() = 0;
  virtual void begin_temp_clauses() = 0;
  virtual void end_temp_clauses() = 0;
  virtual void begin_perm_clauses() = 0;
  virtual void end_perm_clauses() = 0;
  virtual void begin_gc_clauses(TheoryLit label) = 0;
  virtual ClauseHandle gc_mark_clause(ClauseHandle h, const Clause* lits, bool keep) = 0;
  virtual TheoryLit end_gc_clauses() = 0;
  virtual bool add_preferred_for_branching(TheoryLit l) = 0;
  virtual lbool solve_approx(const std::vector<TheoryLit>& assumptions, uint32_t limit) = 0;
  virtual bool build_smt_model() = 0;
  virtual const Term_* get_smt_model_value(const Term_* t) = 0;
  virtual void set_polarity_info(const Term_* t, int polarity) = 0;
  virtual bool has_var(const Term_* t) = 0;
  virtual void ensure_var(const Term_* t) = 0;
  // How many formulas were asserted outside every temporary group so far:
  // the constraints all later queries share change only with this count.
  virtual uint64_t num_permanent_formulas() const = 0;
  // From now on, formulas asserted under LABEL or under no label outside
  // every temporary group go to a second solver as well, which holds
  // nothing else. solve_initial asks it whether those formulas and the cube
  // can hold together: the query (LABEL, every other label off, the cube)
  // on this solver, less what only this one has (clauses given one by one,
  // temporary formulas), which can only rule out more. So a cube found
  // disjoint from the initial states there is disjoint here too, and the
  // query leaves this solver's search state (activities, saved phases,
  // learnt clauses) as it was.
  virtual void track_initial_states(TheoryLit label) = 0;
  virtual bool solve_initial(const Cube& cube) = 0;
  // After a solve_initial that refuted its cube: the cube's literals the
  // refutation used, which are disjoint from the initial states on their
  // own. False, with OUT empty, after any other answer.
  virtual bool get_initial_core(LitSet& out) = 0;
};

class IC3BroxSolver : public IC3SatSolver {
 public:
  // The configuration is copied.
  IC3BroxSolver(ModelManager* model, const Configuration& config);
  ~IC3BroxSolver() override;
  IC3BroxSolver(const IC3BroxSolver&) = delete;
  IC3BroxSolver& operator=(const IC3BroxSolver&) = delete;

  using IC3SatSolver::add_clause;
  TheoryLit new_var() override;
  void add_formula(const Term_* formula, TheoryLit label) override;
  ClauseHandle add_clause(const Clause& clause) override;
  bool solve(const std::vector<TheoryLit>& assumptions) override;
  lbool get_model_value(TheoryLit l) override;
  void get_unsat_core(LitSet& out) override;
  void enable_model(bool) override {}
  void reset_heuristics() override;
  void begin_temp_clauses() override;
  void end_temp_clauses() override;
  void begin_perm_clauses() override;
  void end_perm_clauses() override;
  void begin_gc_clauses(TheoryLit) override {}
  ClauseHandle gc_mark_clause(ClauseHandle h, const Clause* lits, bool keep) override;
  TheoryLit end_gc_clauses() override;
  bool add_preferred_for_branching(TheoryLit l) override;
  lbool solve_approx(const std::vector<TheoryLit>& assumptions, uint32_t limit) override;
  bool build_smt_model() override { return config.model_generation; }
  const Term_* get_smt_model_value(const Term_* t) override;
  void set_polarity_info(const Term_*, int) override {}
  bool has_var(const Term_* t) override;
  void ensure_var(const Term_* t) override;
  uint64_t num_permanent_formulas() const override { return permanent_formulas; }
  void track_initial_states(TheoryLit label) override;
  bool solve_initial(const Cube& cube) override;
  bool get_initial_core(LitSet& out) override;

 private:
  int32_t problem_var(const Term_* atom);
  void flush_defs();

  class Env;

  ModelManager* model;
  Configuration config;
  std::unique_ptr<Env> env;
  // The second solver of track_initial_states and its label.
  std::unique_ptr<Env> initial_env;
  TheoryLit initial_label;
  bool initial_refuted = false;
  bool popped = false;
  uint64_t next_var_id = 1;
  uint64_t permanent_formulas = 0;
  std::vector<dpll::Lit> dpll_lits;
  TermList pending_defs;
  hsh::HashSet<dpll::Clause*> clauses_to_remove;
};

class SmtAbsRefiner;
class SmtAbstractor;

class IC3SolverFactory {
 public:
  virtual ~IC3SolverFactory() = default;
  // Owned by the caller. use_ic3_section picks the frame-solver
  // configuration, need_model switches model generation on.
  virtual IC3SatSolver* new_satsolver(ModelManager* model, OptionsManager* opts,
                                      bool use_ic3_section, bool need_model) = 0;
  virtual const IC3SatSolverOptions& get_solveropts(OptionsManager* opts) = 0;
  // Owned by the caller; the abstractor and the options are borrowed.
  virtual SmtAbsRefiner* new_absrefiner(SmtAbstractor* abstractor, OptionsManager* opts);

  // Null for a name no backend has.
  static IC3SolverFactory* get(const std::string& name);
  static IC3SolverFactory* get(const OptionsManager* opts);
  static std::vector<std::string> get_names();
};

class IC3BroxSolverFactory : public IC3SolverFactory {
 public:
  IC3SatSolver* new_satsolver(ModelManager* model, OptionsManager* opts, bool use_ic3_section,
                              bool need_model) override;
  const IC3SatSolverOptions& get_solveropts(OptionsManager* opts) override;
};

}  // namespace brox::ic3

#endif
