// The object-level facade of the SMT IC3 engine: one per verification
// problem, over a solver environment whose term manager it shares. It is
// driven in a fixed order: build a transition system, set options,
// initialize with an operating mode, then prove properties and read
// witnesses and statistics. Every failure is a Prover::error with a message
// and a code (-1 unless said otherwise).
#ifndef IC3SMT_ENV_ENVIRONMENT_H
#define IC3SMT_ENV_ENVIRONMENT_H

#include <cstdint>
#include <istream>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ic3smt/core/Prover.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/Logger.h"

namespace brox {
class Environment;
}

namespace brox::ic3 {

struct ProverState {
  explicit ProverState(TermManager* tm);
  ~ProverState();
  ProverState(const ProverState&) = delete;
  ProverState& operator=(const ProverState&) = delete;

  // Replaces the prover for `mode`, handing the old one's learnt
  // information and both callbacks to the new one.
  void reset();

  ModelManager mm;
  Logger logger;
  OptionsManager om;
  int mode = -1;
  std::unique_ptr<Prover> prover;
  bool initialized = false;
  TransitionSystem ts;
  lbool status = l_Undef;
  int prop_idx = -1;
  CubeList witness;
  int loopback = -1;
  double last_time = 0;
  uint64_t last_mem = 0;
  const Prover::SearchBoundCallback* search_bound_cb = nullptr;
  Prover::ParamRegionCallback* param_region_cb = nullptr;
  // Tests and the benchmark driver only: builds the prover in place of the
  // mode's engine (the owner takes the result).
  Prover* (*prover_maker)(Logger*, ModelManager*, OptionsManager*) = nullptr;
};

class Environment {
 public:
  enum PropKind { NO_KIND = 0, INVARIANT = 1, LIVENESS = 2 };
  enum Mode { CONCRETE = 0, ABSTRACT, PARAM, ABSTRACT_PARAM, BMC, CTIGAR, KIND };

  explicit Environment(brox::Environment& solver_env);
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  void add_state_var(const Term_* cur, const Term_* next);
  void set_init(const Term_* f);
  void set_trans(const Term_* f);
  size_t add_property(const Term_* f, int kind);
  void add_param(const Term_* p);
  void add_predicate(const Term_* p);
  void set_kzeno_time_var(const Term_* v);
  void set_kzeno_bound(uint64_t prop_idx, const Term_* b);
  void add_diverging_var_predicate(const Term_* v, const Term_* p);
  void add_init_constraint(const Term_* f);
  void add_trans_constraint(const Term_* f);
  // Replaces the transition system by the one read from VMT or Horn text.
  void from_vmt(std::istream& in);
  // The transition system as VMT text, or as Horn clauses (one invariant).
  void to_vmt(std::ostream& out) const;
  void to_horn(std::ostream& out) const;

  size_t num_state_vars() const;
  std::pair<const Term_*, const Term_*> get_state_var(size_t i) const;
  const Term_* get_init() const;
  const Term_* get_trans() const;
  size_t num_properties() const;
  const Term_* get_property(size_t i) const;
  int get_property_kind(size_t i) const;
  size_t num_params() const;
  const Term_* get_param(size_t i) const;
  size_t num_predicates() const;
  const Term_* get_predicate(size_t i) const;

  void set_verbosity(unsigned n);
  void set_timing(bool on);
  // Split at "." into section and option when there are exactly two parts.
  void set_option(const std::string& name, const std::string& value);
  void set_option(const std::string& section, const std::string& name, const std::string& value);
  void parse_options(const std::string& text);
  std::string options_help() const;

  void initialize(int mode);
  void set_search_bound_callback(const Prover::SearchBoundCallback* cb);
  void set_param_region_callback(Prover::ParamRegionCallback* cb);
  bool prove(uint64_t prop_idx);
  // Each step's literals as terms, a null term after each step and one more
  // at the end.
  TermList witness();
  int witness_loopback() const;
  TermList witness_diverging_vars();
  StatList stats() const;

  ProverState* get_state() const { return state.get(); }

 private:
  ProverState& st() const;

  std::unique_ptr<ProverState> state;
};

}  // namespace brox::ic3

#endif
