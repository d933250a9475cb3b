// The interface every verification engine of the SMT IC3 subsystem
// implements, its callbacks and learnt-information records, the engine's
// error type, and the choice of an engine by mode and model features.
#ifndef IC3SMT_CORE_PROVER_H
#define IC3SMT_CORE_PROVER_H

#include <string>

#include "ic3smt/core/Common.h"
#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Exception.h"

namespace brox {
class Logger;
}

namespace brox::ic3 {

class ModelManager;
class OptionsManager;

struct ProverMode {
  enum Mode : int {
    CONCRETE = 0,
    ABSTRACT = 1,
    PARAM = 2,
    ABSTRACT_PARAM = 3,
    BMC = 4,
    CTIGAR = 5,
    KIND = 6,
  };
};

class Prover {
 public:
  // Codes: -1 generic, -2 invalid property index, -3 not initialised, -4
  // unknown result or liveness bound exceeded, -5 refinement failure.
  class error : public Exception {
   public:
    error(const std::string& msg, int code) : Exception(msg, true), code_(code) {}
    int code() const { return code_; }

   private:
    int code_;
  };

  class SearchBoundCallback {
   public:
    virtual ~SearchBoundCallback() = default;
    virtual void operator()(int bound) const = 0;
  };

  class ParamRegionCallback {
   public:
    virtual ~ParamRegionCallback() = default;
    virtual bool operator()(const Term_* region) = 0;
    virtual bool operator()(int bound) = 0;
  };

  struct LearntInfo {
    virtual ~LearntInfo() = default;
  };

  virtual ~Prover() = default;
  // l_True holds, l_False violated, l_Undef undecided.
  virtual lbool prove(int prop_idx) = 0;
  virtual void get_counterexample_diverging_vars(TermList&) {}
  // The loop-back step, -1 for none, -2 when there is no trace.
  virtual int get_counterexample_trace(CubeList& out) = 0;
  virtual bool get_final_invariant(CubeList& out) = 0;
  // The number of consecutive distinct states over which the final
  // invariant is inductive: 1 for an inductive invariant.
  virtual int32_t get_invariant_depth() const { return 1; }
  // Set when the invariant is inductive only over the implicit abstraction
  // by these predicates (see WitnessChecker::check_abstract_induction);
  // empty when it is one of the model.
  virtual TermList get_invariant_predicates() const { return {}; }
  // For a liveness property that holds, the safety property over the
  // model's own variables (the bound of k-liveness on its counter or flags)
  // that the final invariant proves; null when the invariant speaks of
  // variables only the prover holds.
  virtual const Term_* get_invariant_property() const { return nullptr; }
  virtual StatList get_stats() = 0;
  virtual void set_search_bound_callback(const SearchBoundCallback* cb) = 0;
  virtual bool set_param_region_callback(ParamRegionCallback*) { return false; }
  // Takes the record's lists over, not the record.
  virtual void set_learnt_info(LearntInfo*) {}
  // Owned by the caller; may be null.
  virtual LearntInfo* get_learnt_info() { return nullptr; }
};

struct IC3SatLearntInfo : Prover::LearntInfo {
  CubeList clauses;
};

struct IC3SmtAbsLearntInfo : IC3SatLearntInfo {
  TermList predicates;
};

struct IC3SmtParamLearntInfo : IC3SmtAbsLearntInfo {
  TermList regions;
};

// Owned by the caller. Incompatible features raise a brox::Exception;
// modes whose engine this build does not have raise a Prover::error naming
// the mode.
Prover* new_ic3_prover(Logger* logger, ModelManager* mm, OptionsManager* om, int mode);

}  // namespace brox::ic3

#endif
