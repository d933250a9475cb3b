// IC3 on purely Boolean transition systems: the IC3 core with modules that
// load the main solver with labelled initial, transition and bad formulas,
// read states as cubes over the state variables, shrink predecessors by
// unsat cores and rebuild counterexample traces on an unrolling.
#ifndef IC3SMT_IC3_IC3SAT_H
#define IC3SMT_IC3_IC3SAT_H

#include <cstdint>
#include <memory>

#include "ic3smt/core/IC3Core.h"
#include "ic3smt/core/Unroller.h"

namespace brox::ic3 {

class IC3SatInitializer : public IC3Initializer {
 public:
  IC3SatInitializer(IC3SolverFactory* factory, bool model_generation)
      : factory(factory), model_generation(model_generation) {}
  void operator()() override;
  void do_initialize() override;

 protected:
  IC3SolverFactory* factory;
  bool model_generation;
};

class IC3SatModelExtractor : public IC3ModelExtractor {
 public:
  bool operator()(int frame, Cube& state_cube, Cube& inputs) override;
  bool get_state_values(PushWitness& out) override;
};

class IC3SatModelGeneralizer : public IC3ModelGeneralizer {
 public:
  void init(IC3State* s) override;
  void operator()(int frame, const Cube& state_cube, const Cube& inputs, const Cube* successor,
                  Cube& out) override;
  bool assume_relational_model() override;

 protected:
  bool generalize_model_uc(int frame, const Cube& state_cube, const Cube& inputs,
                           const Cube* successor, Cube& out);

  int64_t max_failures = 2;
  int64_t max_iterations = 32;
  LitSet core;
};

class IC3SatCubeGeneralizer : public IC3CubeGeneralizer {
 public:
  void operator()(Cube&, int&) override {}
};

class IC3SatCexHandler : public IC3CexHandler {
 public:
  explicit IC3SatCexHandler(IC3SolverFactory* factory) : factory(factory) {}
  bool operator()(ProofObligationQueue&) override { return true; }
  int operator()(CubeList& out) override;
  void get_cex_state(Unroller& u, IC3SatSolver& solver, int step, Cube& out) override;
  void get_cex_inputs(const Cube& cube, Unroller& u, IC3SatSolver& solver, int step,
                      Cube& out) override;

 protected:
  void append_values(const TermList& vars, Unroller& u, IC3SatSolver& solver, int step, Cube& out);
  IC3SolverFactory* factory;
};

class IC3SatCubeBlocker : public IC3CubeBlocker {
 public:
  bool operator()(const Cube&, int) override { return false; }
};

// Hooks for self-checks of the core: a fresh solver over the model, timed
// copies of terms, the model's formulas. Valid after init.
class BmcProver;
class LiveEncoder;

// Liveness for the IC3 core (a path violates property p when p is false
// infinitely often). Mode 2, k-liveness: the bad condition says that p has
// been false more than K times; K grows by one with each counterexample the
// core reports, until the core proves the property or, with
// "live.klive_use_bmc", a BMC lasso search finds a real counterexample.
// Mode 1, liveness to safety: the property is encoded once over the Boolean
// state variables, so every counterexample of the encoding is a real lasso.
class IC3SatLiveHandler : public IC3LiveHandler {
 public:
  IC3SatLiveHandler();
  ~IC3SatLiveHandler() override;
  void init(IC3State* s) override;
  void get_counterexample_diverging_vars(TermList& out) override;
  // The first bad condition: already the one for K = 1.
  void operator()() override;
  // 1 for a real counterexample, 0 when K was raised and the core goes on,
  // 2 in modes without a handler.
  int operator()(ProofObligation* o) override;
  int operator()(CubeList& out) override;
  bool falsify(int depth) override;

  bool check_cex(int k);
  const Term_* increment_klive();
  const Term_* increment();
  void add();
  const Term_* getnext(const Term_* t);
  // The bad condition becomes bad; the previous one is switched off for
  // good.
  virtual void add_new_bad(const Term_* bad);

 protected:
  int32_t mode() const;
  // The encoder's formulas join the main solver under the labels and its
  // property becomes the bad condition.
  void add_encoding();
  // The counterexample of the encoding as full states, the last closing
  // the loop; its loop-back step.
  int lasso_trace(CubeList& out);

  int32_t last_k = 0;
  int32_t k = 0;
  const Term_* current_property = nullptr;
  std::unique_ptr<BmcProver> bmc;
  std::unique_ptr<LiveEncoder> encoder;
  // The variable and next-state definition of the latest increment.
  const Term_* sample = nullptr;
  const Term_* sample_def = nullptr;
};

class IC3SatDebugger : public IC3Debugger {
 public:
  void init(IC3State* s) override;
  // Owned by the caller: the frame-solver configuration with models on.
  IC3SatSolver* new_satsolver();
  const Term_* at_time(const Term_* t, int step);
  const Term_* get_init() const;
  virtual const Term_* get_trans() const;
  // The backend the options name.
  virtual IC3SolverFactory* get_factory();

 private:
  std::unique_ptr<Unroller> unroller;
};

// A prover that runs the IC3 core on its own modules: the calls of the
// prover interface go to the core. Derived classes build the core over their
// modules and release it before the modules go.
class IC3CoreProver : public Prover {
 public:
  // A liveness property needs a liveness handler; a prover without one
  // refuses it.
  // A prover that confirms its traces reports a violation only once the
  // core's chain has replayed on the model; a chain that does not is an
  // error of the run.
  lbool prove(int prop_idx) override;
  // The trace confirmed by the last proof, when there is one.
  int get_counterexample_trace(CubeList& out) override;
  bool get_final_invariant(CubeList& out) override { return core->get_final_invariant(out); }
  StatList get_stats() override { return core->get_stats(); }
  void set_search_bound_callback(const SearchBoundCallback* cb) override {
    core->set_search_bound_callback(cb);
  }
  // The final invariant, or else the clauses of the last frame; handing
  // them over seeds a new run's frames.
  void set_learnt_info(LearntInfo* info) override;
  LearntInfo* get_learnt_info() override;
  // The state of the last proof: its model (for k-liveness the one that
  // holds the counter) and the property it ended on (for k-liveness the
  // bound on the counter, of which the final invariant is one).
  const IC3State& core_state() const { return core->get_state(); }
  const Term_* get_invariant_property() const override;

 protected:
  // confirms_trace: the core's chain is replayed as soon as the search ends
  // on it (the abstraction provers have their refiners judge it instead).
  IC3CoreProver(ModelManager* model, const char* name, bool live_supported,
                bool confirms_trace = false)
      : model(model), name(name), live_supported(live_supported), confirms_trace(confirms_trace) {}
  void get_learnt_clauses(CubeList& out);

  ModelManager* model;
  const char* name;
  bool live_supported;
  std::unique_ptr<IC3Core> core;

 private:
  bool confirms_trace;
  CubeList confirmed;
  int confirmed_loop = -2;
};

class IC3Sat : public IC3CoreProver {
 public:
  IC3Sat(Logger* logger, ModelManager* model, OptionsManager* options);
  ~IC3Sat() override;

 private:
  IC3SolverFactory* factory;
  IC3SatInitializer initializer;
  IC3SatModelExtractor extractor;
  IC3SatModelGeneralizer model_generalizer;
  IC3SatCubeGeneralizer cube_generalizer;
  IC3SatCexHandler cex_handler;
  IC3SatCubeBlocker cube_blocker;
  IC3SatLiveHandler live_handler;
  IC3SatDebugger debugger;
};

}  // namespace brox::ic3

#endif
