// A DPLL(T) core whose Boolean search is done by an external SAT engine. The
// hook keeps what the theory manager needs (variables, atom proxies, a
// mirror of the engine's trail with its decision levels, the theory head,
// backtrack points) but holds no clauses and never searches: variables,
// clauses, frozen flags, assumptions and theory implications go down to the
// engine, and the engine calls back through the sink after propagation,
// when it has a model, when it assigns, opens a level or backtracks, and
// when it needs the reason of a theory-implied literal. The engine is not
// owned. Errors are brox::Exception; the engine's pass through unchanged.
#ifndef SMTSOLVER_DPLL_EXTERNALDPLLENGINEHOOK_H
#define SMTSOLVER_DPLL_EXTERNALDPLLENGINEHOOK_H

#include <cstdint>
#include <vector>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/ExternalDpllInterface.h"

namespace brox {

class ExternalDpllEngineHook : public DpllSolver {
 public:
  // Orders a clause for the engine: unassigned literals first, then false,
  // then true ones; within a value class the later assigned first, then the
  // smaller literal.
  struct ClauseLitLess {
    const ExternalDpllEngineHook* hook;
    bool operator()(Lit x, Lit y) const;
  };

  ExternalDpllEngineHook(Configuration::Dpll* config, TermManager* mgr);
  ~ExternalDpllEngineHook() override;

  void set_dpll_engine_interface(dpll::ExternalDpllInterface* e);

  using DpllSolver::solve;
  Clause* add_clause_inplace(LitVec& lits, bool theory_lemma, bool tell_ghost) override;
  bool solve() override;
  bool solve(const LitVec& assumptions) override;
  int32_t push_backtrack_point() override;
  int32_t pop_backtrack_point() override;
  void build_model() override;
  void set_frozen(int32_t var, bool frozen) override;
  int32_t new_var() override;
  bool enqueue_theory_implications() override;
  int add_theory_lemmas() override;
  void cancel_until(int32_t level) override;
  void remove_clauses_containing(int32_t var) override;

  // --- served for the engine through the callback sink -------------------
  int no_conflict_after_bcp(std::vector<int32_t>& out);
  int model_found(std::vector<int32_t>& out);
  void inform_hook_of_assignment(int32_t ext);
  void inform_hook_of_new_level() { new_decision_level(); }
  void call_back_safe_cancel_until(int32_t level);
  bool ask_hook_for_theory_reason(int32_t ext, std::vector<int32_t>& out);

  dpll::DpllCallbackEvents* get_callback_sink() { return &sink; }
  int32_t pending_backtrack_level() const { return pending_backtrack; }
  bool serving_callback() const { return in_callback; }

 private:
  void enter_callback() { in_callback = true; }
  void leave_callback();
  void light_unchecked_enqueue(Lit l);
  // Writes the theory conflict to `out` (DIMACS, 0-terminated) and drops
  // the hook's copy of the clause: the engine keeps it.
  void write_theory_conflict(std::vector<int32_t>& out);
  // With a theory conflict pending: writes it, leaves the callback and
  // answers true.
  bool leave_with_conflict(std::vector<int32_t>& out);
  void forget_theory_clause(Clause* c);
  bool run_solve(const LitVec& assumptions);
  dpll::ExternalDpllInterface& the_engine() const;

  dpll::ExternalDpllInterface* engine = nullptr;
  dpll::DpllCallbackEvents sink{this};
  std::vector<bool> frozen_bits;
  bool in_callback = false;
  int32_t pending_backtrack = -1;
  LitVec deferred_assignments;
  bool new_var_in_callback = false;
  std::vector<int32_t> engine_final_conflict;
  std::vector<int32_t> ext_buffer;
};

}  // namespace brox

#endif
