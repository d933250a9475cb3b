// The optimizing environment: a solver environment that also holds
// objectives and answers a check with their optima. It owns the objective
// stack, the search factory and one instance of every engine; engines and
// searches reach back into it for checks, models and the sub-problems they
// hand to each other.
//
// Ownership: searches are shared by reference count (the factory's result
// carries the caller's reference, the stack holds one per assertion);
// engines and listeners belong to the environment. Failures are
// Environment::error unless stated; engine and solver exceptions pass
// through, with the backtrack depth restored.
#ifndef SMTSOLVER_OPT_OPTENVIRONMENT_H
#define SMTSOLVER_OPT_OPTENVIRONMENT_H

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/opt/OptSearchFactory.h"
#include "smtsolver/opt/OptSearchStack.h"

namespace brox {

class OptModelFoundHook;
class OptimizationHook;
struct MaxSatFeed;

namespace dpll {
class MaxSatInterface;
}

namespace opt {

class BoxEngine;
class Engine;
class IteLexEngine;
class LemLiftEngine;
class OBVBSEngine;
class OBVWAEngine;
class OFPBLSEngine;
class OFPBSEngine;
class OptNotify;
class MaxResEngine;
class OptSearch;
class PBManager;
class ParetoEngine;
class ParetoGiaEngine;
class ParetoLexEngine;
class UniLexEngine;

class OptEnvironment : public Environment {
 public:
  OptEnvironment(const Configuration& config, bool tracing);
  OptEnvironment(const Configuration& config, TermManager* mgr, bool tracing);
  ~OptEnvironment() override;

  void assert_formula(const Term_* formula) override;
  // With objectives: the optimum by the configured priority (needs
  // "model_generation": else "optimizer: model generation must be
  // enabled."); without, the plain check. Failures other than an
  // interruption come back as plain Exception with the same text.
  int check() override;
  // With objectives: the models that are optimal (see do_allsat), failing
  // as `check` does; without, the plain enumeration.
  int allsat(const AllSatModelFoundHook* hook, const std::vector<const Term_*>& terms) override;
  void init() override;
  void do_reset() override;
  // The objectives and soft formulas survive a collection as they survive
  // the recovery from an interruption.
  void gc(const hsh::HashSet<const Term_*>& keep, gc_hook& hook) override;
  using Environment::gc;
  // The searches and sums keep terms of their own (bounds, candidate
  // optima, penalties, circuits) that no root reaches: while there are any,
  // no term is freed.
  bool may_collect_terms() const override;
  // The objectives survive the recovery.
  void reset_after_interrupted() override;

  // A new search, not yet asserted, with the caller's reference. An empty
  // list gives null for maxmin and "minmax objective: empty list of terms"
  // for minmax.
  OptSearch* make_minimize(const Term_* term, const std::string& id, bool is_signed);
  OptSearch* make_maximize(const Term_* term, const std::string& id, bool is_signed);
  OptSearch* make_minmax(const std::vector<const Term_*>& terms, const std::string& id,
                         bool is_signed);
  OptSearch* make_maxmin(const std::vector<const Term_*>& terms, const std::string& id,
                         bool is_signed);
  // Adds the formula, weighted by the numeral `weight`, to the soft
  // formulas of the identifier `id` (a Real constant, made when new); a
  // null weight is 1.
  void assert_soft_formula(const Term_* formula, const Term_* weight, const std::string& id);
  // Puts the search on the objective stack (one more reference) and
  // asserts its objective's defining formula.
  void assert_optsearch(OptSearch* search);
  // Drops the caller's reference.
  void destroy_optsearch(OptSearch* search);
  OptSearch* const* optsearch_begin() const { return objectives.begin(); }
  OptSearch* const* optsearch_end() const { return objectives.end(); }
  // Called before the environment's own push and pop of a backtrack point:
  // the objectives asserted since the last push go with the pop.
  void push_obj_backtrack_point();
  void pop_obj_backtrack_point();
  // Not owned; the Pareto engine chosen by `opt_pareto_engine` gets it.
  void set_pareto_model_handler(const OptModelFoundHook* hook);
  // Not owned; every objective, present and future, gets it.
  void set_partial_model_handler(const OptModelFoundHook* hook);
  bool is_optimizing() const { return optimizing; }

  // The optimizing part of `check`; "optimize: there are no objectives."
  // without objectives.
  int do_check_optimize();
  // Optimizes, then pins every objective to its optimum, for good, and
  // enumerates the models; 0 without a solution. Refuses several
  // objectives unless lexicographic ("allsat: multiple objectives only
  // supported in lexicographic optimization mode"), and an unbounded or
  // strict optimum ("allsat: unbounded objectives not supported",
  // "allsat: strict-valued objectives not supported").
  int do_allsat(const AllSatModelFoundHook* hook, const std::vector<const Term_*>& terms);
  // Engines on a range of the objectives, for the engines themselves.
  int do_lex_optimize(OptSearch* const* first, OptSearch* const* last);
  int do_par_optimize(OptSearch* const* first, OptSearch* const* last);
  int do_box_optimize(OptSearch* const* first, OptSearch* const* last);
  int do_pareto_lex_optimize(OptSearch* const* first, OptSearch* const* last);
  int do_obvbs_optimize(OptSearch* const* position);
  int do_maxres_optimize(OptSearch* const* position);
  int do_lemlift_optimize(OptSearch* const* position);
  int do_obvwa_optimize(OptSearch* const* position);
  int do_ofpbs_optimize(OptSearch* const* position);
  int do_ofpbls_optimize(OptSearch* const* position);
  // The soft formulas, for the engines that optimize their sums.
  const PBManager& get_pb_manager() const { return *pb; }
  // The soft-formula manager's own backtrack point and assertions, which
  // nobody is told of.
  void push_quietly();
  void pop_quietly();
  void assert_quietly(const Term_* formula);
  // The engines the box engine offers an objective to, in that order.
  const std::vector<Engine*>& specialized_engines() const { return specialized; }

  // The external MaxSAT solver of the lemma-lifting engine (not owned; it
  // must outlive the environment, null for none). Only with nothing
  // asserted: else "can't set maxsat assistent, assertion stack is not
  // empty". The environment is reset and keeps the solvers' theory lemmas,
  // which the engine lifts.
  void set_maxsat_interface(dpll::MaxSatInterface* maxsat);
  // Puts the clause sink that also gives every clause to `feed`'s solver in
  // place (not owned; it outlives the sink).
  void install_maxsat_clause_sink(MaxSatFeed* feed);
  // The environment's check with the DPLL search replaced: the pending
  // assertions go to the solver, the `labels` (Boolean constants) become
  // assumption literals, and `search` answers (true: satisfiable) from their
  // literals and the check's own assumptions. The answer is the check's: 1
  // with its model, 0 recorded as for an unsatisfiable check.
  int check_with_search(const std::vector<const Term_*>& labels,
                        const std::function<bool(const std::vector<dpll::Lit>&,
                                                 const std::vector<dpll::Lit>&)>& search);

  // A line break, then "(objectives", one line per objective and ")".
  void get_objectives(std::ostream& out);
  // The objective at `index` modulo their number (-1 is the last): "load-
  // objective-model: there is no objective." without any.
  void load_objective_model(int index);
  // The search's best model becomes the environment's; without a solution
  // "load-objective-model: objective has no solution." unless `force`,
  // which leaves the environment without a model.
  void load_objective_model(OptSearch* search, bool force);

  // The check without optimization, for the engines.
  int plain_check() { return Environment::check(); }
  // The check with every model the search finds offered to `hook` (not
  // owned), which demands better ones (OptimizationHook); inside the hook
  // `in_search_value` reads a term's value in the model offered. Answers
  // 1 when the hook settled for a model, 0 once no better one is left.
  int improving_check(OptimizationHook* hook);
  const Term_* in_search_value(const Term_* t);
  // The environment's model store, computed when needed, with one reference
  // added for the caller (who releases it). Throws "model generation not
  // enabled" when there is none.
  ModelStore* build_model_store(bool full);
  // Makes the store the current model, adding one reference; the previous
  // model is released.
  void set_current_model(ModelStore* store);
  void mark_interrupted() { interrupted = true; }
  // Null when preprocessing runs without one.
  ToplevelPropagator* get_toplevel_propagator() const { return toplevel_propagator; }

 private:
  void construct(bool tracing);
  void recover() {
    if (interrupted) reset_after_interrupted();
  }
  template <class F>
  void notify(F f) {
    if (optimizing) return;
    for (OptNotify* l : listeners) f(l);
  }
  // The engine by its number, or null for an unknown one.
  Engine* lex_engine();
  ParetoEngine* pareto_engine();
  int run(Engine* e, OptSearch* const* first, OptSearch* const* last);

  OptSearchStack objectives;
  OptSearchFactory factory;
  bool optimizing = false;
  bool reset_objectives = true;
  // Open silences of the tracer.
  int trace_silences = 0;
  std::unique_ptr<BoxEngine> box;
  std::unique_ptr<UniLexEngine> unilex;
  std::unique_ptr<IteLexEngine> itelex;
  std::unique_ptr<ParetoGiaEngine> pareto_gia;
  std::unique_ptr<ParetoLexEngine> pareto_lex;
  std::unique_ptr<MaxResEngine> maxres;
  std::unique_ptr<LemLiftEngine> lemlift;
  std::unique_ptr<OBVBSEngine> obvbs;
  std::unique_ptr<OBVWAEngine> obvwa;
  std::unique_ptr<OFPBSEngine> ofpbs;
  std::unique_ptr<OFPBLSEngine> ofpbls;
  std::unique_ptr<PBManager> pb;
  // Every engine, in the order they are notified and reset.
  std::vector<Engine*> engines;
  std::vector<Engine*> specialized;
  std::vector<OptNotify*> listeners;
};

}  // namespace opt
}  // namespace brox

#endif
