// The two sides of an external SAT engine that does the Boolean search for
// the DPLL(T) core. Variables and literals on the engine side are DIMACS
// integers: the solver's variable v is v + 1, a negated literal is negative,
// and arrays of literals end with 0. Errors of an engine are exceptions of
// its implementation; they pass through the solver unchanged.
#ifndef SMTSOLVER_DPLL_EXTERNALDPLLINTERFACE_H
#define SMTSOLVER_DPLL_EXTERNALDPLLINTERFACE_H

#include <cstdint>
#include <vector>

namespace brox {

class ExternalDpllEngineHook;

namespace dpll {

// What the engine calls while it searches; each operation tells the engine
// what to do next. Arrays written to `out` are in DIMACS form ending with 0.
class DpllCallbackEvents {
 public:
  explicit DpllCallbackEvents(ExternalDpllEngineHook* hook) : hook(hook) {}

  // 0: theory conflict (the clause in `out`); 1: propagate again; 2: go on.
  int no_conflict_ater_bcp(std::vector<int32_t>& out);
  // 0: theory conflict (the clause in `out`); 1: continue the search;
  // 2: the model is accepted.
  int model_found(std::vector<int32_t>& out);
  void inform_hook_of_assignment(int32_t lit);
  void inform_hook_of_new_level();
  void inform_hook_of_backtrack(int32_t level);
  // The implied literal first, then the negated antecedents.
  bool ask_hook_for_theory_reason(int32_t lit, std::vector<int32_t>& out);

 private:
  ExternalDpllEngineHook* hook;
};

// The engine's side. Clauses and assumptions are 0-terminated arrays.
class ExternalDpllInterface {
 public:
  ExternalDpllInterface() = default;
  virtual ~ExternalDpllInterface() = default;
  ExternalDpllInterface(const ExternalDpllInterface&) = delete;
  ExternalDpllInterface& operator=(const ExternalDpllInterface&) = delete;

  virtual bool add_clause(const int32_t* clause, bool flag, bool in_callback) = 0;
  // True for satisfiable; on false `conflict` holds the final conflict.
  virtual bool solve(const int32_t* assumptions, std::vector<int32_t>& conflict) = 0;
  // 1 true, -1 false, 0 undefined.
  virtual int model_value(int32_t var) = 0;
  virtual void set_decision_var(int32_t var, bool yes) = 0;
  virtual void set_frozen(int32_t var, bool yes) = 0;
  virtual int new_var(bool decision, bool frozen) = 0;
  virtual void enqueue_assignment(int32_t lit) = 0;
  virtual void remove_clauses_containing(int32_t var) = 0;
  virtual void reset_interface() = 0;
  // Asked before a clause that the engine must take in at once (false, unit
  // or asserting below the current level) is added during a callback.
  virtual void fiver_reset() {}
  virtual void set_callback_sink(DpllCallbackEvents* sink) = 0;
};

// DIMACS form of a solver literal and back.
inline int32_t to_external(int32_t lit) {
  const int32_t v = (lit >> 1) + 1;
  return (lit & 1) != 0 ? -v : v;
}
inline int32_t from_external(int32_t ext) {
  return 2 * ((ext < 0 ? -ext : ext) - 1) + (ext < 0 ? 1 : 0);
}

}  // namespace dpll
}  // namespace brox

#endif
