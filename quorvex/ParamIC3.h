// Parameter synthesis by IC3: some latches are parameters (they keep their
// initial value forever). Where IC3 would report a counterexample, the
// engine instead blocks the parameter valuation the counterexample depends
// on and searches on, until the property holds for every valuation left.
// The conjunction of the blocking clauses describes the safe valuations.
#ifndef QUORVEX_PARAMIC3_H
#define QUORVEX_PARAMIC3_H

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quorvex/IC3.h"
#include "quorvex/L2S.h"

namespace quorvex {

// The latches named by variable index in a parameter list, in list order,
// up to the first word that is not an integer. Raises Prover::error for a
// name that is no latch or a latch that changes; a name given twice is an
// error when refuse_duplicates is set, else taken once.
std::vector<literal> read_parameters(Model* model, const std::string& list, bool refuse_duplicates);

class ParamIC3 : public IC3 {
 public:
  // Thrown when the region callback refuses a region; not a standard
  // exception, so it passes through every handler of the engines.
  struct Interrupted {
    int reason;
  };

  // Raises Prover::error on a bad parameter or probability list.
  ParamIC3(const Options& opts, Model* model, uint64_t prop_index);

  int prove() override;
  Stats get_stats() override;
  bool set_param_region_callback(ParamRegionCallback* cb) override {
    region_callback = cb;
    return true;
  }
  // The blocking clauses: outside layered mode shortest first with the
  // subsumed ones removed, in layered mode in the order found.
  bool get_final_invariant(Rows* out) override;

 protected:
  void send_init(IC3Solver& s, SatLit lit) override;
  void reset_trans_solver(IC3Solver& s, uint64_t frame) override;
  void new_frame() override;
  bool check_init() override;
  bool get_bad_cube(Cube& out) override;
  bool is_cex(ProofObligationQueue& queue) override;
  void print_frames_extra() override;

 private:
  bool monotonic() const { return opts.paramic3_monotonic; }
  bool block_bad_region(ProofObligationQueue& queue);
  bool block_bad_init_region(IC3Solver& t);
  // Reads a region off a counterexample; false when it does not depend on
  // the parameters. A refused region throws Interrupted.
  bool take_region(Cube& region);
  bool add_blocking_clause(const Cube& clause);
  void count_region(size_t size);
  void add_clause(IC3Solver& s, const Cube& clause, SatLit lit);
  void monotonic_setup(IC3Solver& s);
  int prove_layered();
  bool invariant_is_ok(ParamIC3& sub, Rows& out);
  void get_invariant_clauses(Rows* out);
  void update_stats(const ParamIC3& sub);
  [[noreturn]] void compute_current_prob();

  std::unordered_set<literal> param_set;
  std::vector<literal> params;
  Rows regions;
  literal atmost_constraint;
  int layer_bound;
  bool prefer_params;
  std::unordered_map<int32_t, double> param_probs;
  const Rows* layer_parent;
  ParamRegionCallback* region_callback;
  uint64_t num_bad_regions;
  uint64_t min_region_size;
  uint64_t max_region_size;
};

// Parameter synthesis for liveness, on the liveness-to-safety copy.
class ParamIC3L2S : public L2S {
 public:
  ParamIC3L2S(const Options& opts, Model* model, uint64_t prop_index)
      : L2S("paramic3", opts, model, prop_index) {}
  // The copy keeps the variable indices, so the clauses read on the model.
  bool get_final_invariant(Rows* out) override {
    return inner ? inner->get_final_invariant(out) : false;
  }
};

}  // namespace quorvex

#endif
