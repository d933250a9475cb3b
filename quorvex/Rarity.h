// Rarity simulation: 3200 random runs simulated bit-parallel, steered after
// each round of steps towards the states whose latch bytes were seen least
// often; a run that violates the property is replayed into a concrete
// trace. The prover wraps it (never proving anything) and may first recode
// a relationally encoded model so that its input-fed latches only move in
// valid steps.
#ifndef QUORVEX_RARITY_H
#define QUORVEX_RARITY_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorvex/Model.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"
#include "quorvex/Random.h"
#include "quorvex/TernarySim.h"

namespace quorvex {

class RaritySimulation {
 public:
  static const size_t kWords = 100;
  static const size_t kPatterns = 32 * kWords;

  // One bit per pattern: pattern p is bit p % 32 of word p / 32.
  class ValueMgr {
   public:
    typedef std::vector<uint32_t> value_type;
    value_type initial() const { return value_type(kWords, 0); }
    value_type true_value() const { return value_type(kWords, 0xFFFFFFFFu); }
    void mk_not(value_type& out, const value_type& a) const {
      out.resize(a.size());
      for (size_t i = 0; i < a.size(); ++i) out[i] = ~a[i];
    }
    void mk_and(value_type& out, const value_type& a, const value_type& b) const {
      out.resize(a.size());
      for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] & b[i];
    }
  };
  typedef ValueMgr::value_type Value;
  typedef std::vector<Value> State;
  typedef std::vector<uint8_t> Packed;
  typedef GenModelSim<ValueMgr> Sim;

  RaritySimulation(const Options& opts, Model* model);

  void simulate();
  bool check_for_counterexample(Sim& sim);
  bool compute_counterexample();
  void generate_random_inputs(State& out, Random& rng) const;
  void update_scores(const State& s);
  void compute_state(State& s);
  int get_counterexample_trace(Prover::Rows* out) const;
  Stats get_stats(const std::string& prefix) const;
  std::string state_to_str(const Packed& p) const;
  static std::string value_to_str(const State& s, size_t pattern);

  bool found() const { return found_; }
  int prop_index;

 private:
  static bool bit(const Value& v, size_t p) { return (v[p / 32] >> (p % 32)) & 1; }
  void init_sim(Sim& sim, Random& starts) const;

  Model* model;
  Options options;
  uint32_t seed;
  int frame_num;
  int round_num;
  int restarts;
  int depth;
  int round;
  int restart_num;
  bool found_;
  int cex_pattern;
  Prover::Rows cex_trace;
  size_t num_latches;
  size_t num_groups;
  State init_state;
  std::vector<std::vector<uint64_t>> history;
  size_t num_best;
  std::vector<Packed> best_states;
  std::vector<Packed> packed_states;
  std::vector<int32_t> counts;
  std::vector<double> scores;
  // Random draws before the current run: the replay skips them.
  uint64_t draws_before_run;
  double simulate_time, update_scores_time, compute_counterexample_time, compute_state_time,
      check_for_counterexample_time;
};

class RaritySimulationProver : public Prover {
 public:
  RaritySimulationProver(const Options& opts, Model* model, uint64_t prop_index);

  int prove() override;
  Stats get_stats() override;
  int get_counterexample_trace(Rows* out) override;
  bool get_final_invariant(Rows*) override { return false; }
  bool gives_invariant() const override { return false; }

  bool model_has_constraints() const;
  void try_relenc_optimization();

 private:
  Options options;
  Model* model;
  Model own_model;
  uint64_t prop_index;
  std::unique_ptr<RaritySimulation> sim;
  bool relenc_opt;
  bool performed_relenc_optimization;
  double prove_time;
  double relenc_optimization_time;
};

}  // namespace quorvex

#endif
