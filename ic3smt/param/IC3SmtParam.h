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
#include <functional>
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

  const Term_* layered_region = nullptr;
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

// Refuses a liveness property: regions are synthesised for invariants.
void check_param_property(ModelManager* model, int prop_idx);
// One clause holding the region (the layered one when set); false without
// a region.
bool param_final_region(const Term_* layered_region, ParamCexHandler& h, CubeList& out);
// The five figures of the parametric search, and their sums over layers.
void add_param_stats(StatList& out, const ParamCexHandler& h);
void add_param_counts(ParamCexHandler& h, const ParamCexHandler& other);
// Owned by the caller: the core's final invariant, or else the clauses of
// its last frame, and the blocked regions.
IC3SmtParamLearntInfo* param_learnt_info(IC3Core& core, const ParamCexHandler& h);

// The property limited, for the run of `prove`, to the valuations with at
// most `atmost` false parameters when the options ask for monotonic
// parameters; put back on every way out.
lbool prove_within_atmost(ModelManager* model, OptionsManager* options, int prop_idx, int atmost,
                          const std::function<lbool()>& prove);

class IC3SmtParam : public Prover {
 public:
  // With layered l_Undef the options decide both the layering and the
  // bound; otherwise the arguments do.
  IC3SmtParam(Logger* logger, ModelManager* model, OptionsManager* options, lbool layered,
              int atmost);
  ~IC3SmtParam() override;

  lbool prove(int prop_idx) override;
  int get_counterexample_trace(CubeList& out) override;
  bool get_final_invariant(CubeList& out) override;
  StatList get_stats() override;
  void set_search_bound_callback(const SearchBoundCallback* cb) override {
    core->set_search_bound_callback(cb);
  }
  bool set_param_region_callback(ParamRegionCallback* cb) override;

  // Owned by the caller.
  IC3SmtParamLearntInfo* get_param_learnt_info();
  // Takes the record's clauses over; copies its regions.
  void set_param_learnt_info(IC3SmtParamLearntInfo* info);
  void update_stats(const IC3SmtParam& other);

  ParamCexHandler& param_handler() { return cex_handler.param; }
  IC3Core& get_core() { return *core; }

 private:
  IC3SolverFactory* factory;
  IC3SmtParamInitializer initializer;
  IC3SmtModelExtractor extractor;
  IC3SmtModelGeneralizer model_generalizer;
  IC3SmtParamCubeGeneralizer cube_generalizer;
  IC3SmtParamCexHandler cex_handler;
  IC3SmtCubeBlocker cube_blocker;
  IC3SmtParamProgressPrinter<IC3SmtParamCexHandler> progress_printer;
  std::unique_ptr<IC3Core> core;
  bool layered;
  int atmost;
  Logger* logger;
  ModelManager* model;
  OptionsManager* options;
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

// The layered search for the prover `owner` and its cex handler: l_Undef
// when the region callback stopped it; on l_True the handler's
// layered_region holds the region.
template <class P, class H>
lbool prove_layered(Logger* logger, ModelManager* model, OptionsManager* options, P* owner,
                    H& cex_handler, int prop_idx, int atmost) {
  LayeredParamSolver<P> search(logger, model, options, owner);
  lbool r;
  try {
    r = search.do_prove(prop_idx, atmost, cex_handler.param.region_callback);
  } catch (const ParamCexHandler::interrupted&) {
    return l_Undef;
  }
  if (r == l_True) cex_handler.layered_region = search.get_region();
  return r;
}

}  // namespace brox::ic3

#endif
