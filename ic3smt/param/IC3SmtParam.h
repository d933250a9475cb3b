// Parameter synthesis with SMT IC3: the parameters are frozen state
// variables left free; each counterexample that reaches the initial states
// has its bad parameter region extracted, told to the region callback and
// blocked by a permanent constraint, and IC3 goes on. When IC3 proves the
// property, the blocking constraints together are the region of good
// parameter values. With monotonic Boolean parameters the property can be
// limited to valuations with at most k false parameters, and a layered
// search over k can drive the prover.
#ifndef IC3SMT_PARAM_IC3SMTPARAM_H
#define IC3SMT_PARAM_IC3SMTPARAM_H

#include <cstdint>
#include <memory>

#include "ic3smt/ic3/IC3Smt.h"
#include "ic3smt/param/ParamRegionExtractor.h"
#include "smtsolver/foundation/Exception.h"

namespace brox::ic3 {

class IC3SmtParamCubeGeneralizer;

// Interpolants computed modulo the blocked parameter regions.
class SmtParamGeneralizer : public SmtGeneralizer {
 public:
  SmtParamGeneralizer(ModelManager* mm, OptionsManager* om) : SmtGeneralizer(mm, om), mm(mm) {}
  void block_param_region(const Term_* c);

 private:
  ModelManager* mm;
};

class IC3SmtParamCubeGeneralizer : public IC3SmtCubeGeneralizer {
 public:
  using IC3SmtCubeGeneralizer::IC3SmtCubeGeneralizer;
  void init(IC3State* s) override;
  void block_param_region(const Term_* c);

 private:
  SmtParamGeneralizer* param_generalizer = nullptr;
};

class ParamCexHandler : public IC3Module {
 public:
  // Raised when the region callback asks to stop.
  class interrupted : public Exception {
   public:
    interrupted() : Exception("", true) {}
  };

  // A fresh extractor (the previous one and its region are dropped);
  // blocked_regions stays.
  void init(IC3State* s) override;
  // True for a genuine counterexample.
  bool operator()(ProofObligationQueue& queue);
  bool block_bad_parameter_region(ProofObligation* o);
  bool block_bad_parameter_trace(ProofObligation* o);
  void do_add_region(const Term_* c);
  void add_pending_blocked_regions();
  void get_trace(const ProofObligation* o, CubeList& out);
  const Term_* get_param_region();

  uint32_t num_bad_param_regions = 0;
  uint32_t num_bad_param_traces = 0;
  double block_param_region_time = 0;
  double block_param_trace_time = 0;
  double param_region_minimization_time = 0;
  std::unique_ptr<ParamRegionExtractor> extractor;
  IC3SmtParamCubeGeneralizer* cube_generalizer = nullptr;
  IC3SmtInitializer* atom_sink = nullptr;
  Prover::ParamRegionCallback* region_callback = nullptr;
  TermList blocked_regions;
  // The region of a layered search; null otherwise.
  const Term_* layered_region = nullptr;
  // Refuses models with a parameter that is not Boolean.
  bool bool_params_only = false;

 private:
  // Tells the callback, adds c, and answers whether an initial state is
  // left.
  bool block(const Term_* c);
};

class IC3SmtParamCexHandler : public IC3SmtCexHandler {
 public:
  using IC3SmtCexHandler::IC3SmtCexHandler;
  using IC3SmtCexHandler::operator();
  void init(IC3State* s) override;
  bool operator()(ProofObligationQueue& queue) override { return param(queue); }

  ParamCexHandler param;
};

class IC3SmtParamInitializer : public IC3SmtInitializer {
 public:
  using IC3SmtInitializer::IC3SmtInitializer;
  void operator()() override;

  IC3SmtParamCexHandler* cex_handler = nullptr;
};

// Appends " [regions/traces<bound>]" to the core's progress line; H is a
// cex handler with a ParamCexHandler `param`.
template <class H>
class IC3SmtParamProgressPrinter : public IC3ProgressPrinter {
 public:
  void operator()(Logger& logger) override {
    if (cex_handler != nullptr) print_param_progress(*state, cex_handler->param, bound, logger);
  }

  H* cex_handler = nullptr;
  int bound = -1;
};
void print_param_progress(const IC3State& state, const ParamCexHandler& h, int bound,
                          Logger& logger);

// The five figures of the parametric search.
void add_param_stats(StatList& out, const ParamCexHandler& h);
// In the initializer, once the solver is loaded: the parameters preferred
// for branching when they are monotonic, and the regions blocked so far.
void load_param_solver(IC3State& state, ParamCexHandler& h);

// What the parametric provers share: layering and bound from the options
// or the arguments, the region as the final invariant, and the learnt
// clauses and regions handed from layer to layer. A derived class builds
// the core over its modules, points `param` at its cex handler's, and
// releases the core before its modules go.
class ParamProver : public Prover {
 public:
  int get_counterexample_trace(CubeList& out) override;
  // One clause holding the region; false without one.
  bool get_final_invariant(CubeList& out) override;
  void set_search_bound_callback(const SearchBoundCallback* cb) override {
    core->set_search_bound_callback(cb);
  }
  bool set_param_region_callback(ParamRegionCallback* cb) override;

  ParamCexHandler& param_handler() { return *param; }
  IC3Core& get_core() { return *core; }

 protected:
  // With layered l_Undef the options decide both the layering and the
  // bound; otherwise the arguments do.
  ParamProver(Logger* logger, ModelManager* model, OptionsManager* options, lbool layered,
              int atmost);
  // The layered search over layers of the derived class P, or one run of
  // the core with the property limited to at most `atmost` false
  // parameters when they are monotonic.
  template <class P>
  lbool prove_param(P* self, int prop_idx);
  // Owned by the caller: the core's final invariant, or else the clauses
  // of its last frame, and the blocked regions.
  IC3SmtParamLearntInfo* learnt_info();
  // Takes the record's clauses over; copies its regions.
  void take_learnt_info(IC3SmtParamLearntInfo* info);
  // The core's and the parametric figures of another prover added in.
  void add_counts(const ParamProver& other);

  std::unique_ptr<IC3Core> core;
  ParamCexHandler* param = nullptr;
  bool layered;
  int atmost;
  Logger* logger;
  ModelManager* model;
  OptionsManager* options;

 private:
  lbool prove_within_atmost(int prop_idx);
};

class IC3SmtParam : public ParamProver {
 public:
  IC3SmtParam(Logger* logger, ModelManager* model, OptionsManager* options, lbool layered,
              int atmost);
  ~IC3SmtParam() override;

  lbool prove(int prop_idx) override;
  StatList get_stats() override;

  // Owned by the caller.
  IC3SmtParamLearntInfo* get_param_learnt_info() { return learnt_info(); }
  void set_param_learnt_info(IC3SmtParamLearntInfo* info) { take_learnt_info(info); }
  void update_stats(const IC3SmtParam& other);

 private:
  IC3SolverFactory* factory;
  IC3SmtParamInitializer initializer;
  IC3SmtModelExtractor extractor;
  IC3SmtModelGeneralizer model_generalizer;
  IC3SmtParamCubeGeneralizer cube_generalizer;
  IC3SmtParamCexHandler cex_handler;
  IC3SmtCubeBlocker cube_blocker;
  IC3SmtParamProgressPrinter<IC3SmtParamCexHandler> progress_printer;
};

// The search over at-most bounds for monotonic Boolean parameters: layer k
// is a parametric run of a prover P (IC3SmtParam or IC3SmtAbsParam)
// limited to valuations with at most k false parameters; what a layer
// learnt seeds the next, and after each layer one satisfiability check
// tells whether the learnt clauses already prove the property outside the
// blocked regions.
template <class P>
class LayeredParamSolver {
 public:
  // The owner receives the statistics of every layer.
  LayeredParamSolver(Logger* logger, ModelManager* model, OptionsManager* options, P* owner)
      : logger(logger), model(model), options(options), owner(owner) {}

  // On l_True the region holds the answer.
  lbool do_prove(int prop_idx, int bound, Prover::ParamRegionCallback* cb);
  const Term_* get_region() const { return region; }

 private:
  Logger* logger;
  ModelManager* model;
  OptionsManager* options;
  P* owner;
  const Term_* region = nullptr;
};

template <class P>
lbool ParamProver::prove_param(P* self, int prop_idx) {
  if (model->properties()[static_cast<size_t>(prop_idx)].property_kind == Property::LIVENESS) {
    throw Prover::error("liveness checking is not available in parameter synthesis", -1);
  }
  if (!layered) return prove_within_atmost(prop_idx);
  LayeredParamSolver<P> search(logger, model, options, self);
  lbool r;
  try {
    r = search.do_prove(prop_idx, atmost, param->region_callback);
  } catch (const ParamCexHandler::interrupted&) {
    return l_Undef;
  }
  if (r == l_True) param->layered_region = search.get_region();
  return r;
}

}  // namespace brox::ic3

#endif
