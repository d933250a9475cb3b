// The IC3 prover of the library: frames over-approximating the states
// reachable in 0, 1, 2, ... steps, refined by blocking bad states through
// proof obligations until an obligation reaches the initial states (a
// counterexample) or two consecutive frames coincide (an inductive
// invariant). Liveness properties are proved by k-liveness.
#ifndef QUORVEX_IC3_H
#define QUORVEX_IC3_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/COIManager.h"
#include "quorvex/IC3Frames.h"
#include "quorvex/ModelUnroll.h"
#include "quorvex/Options.h"
#include "quorvex/Property.h"
#include "quorvex/Prover.h"
#include "quorvex/Random.h"
#include "quorvex/SatTypes.h"

namespace quorvex {

class BMC;
class CnfConv;
class Model;
class SatSolver;
class SatSolverFactory;

// The k-liveness counter: k latches counting the steps at which the
// property literal is false; the signal holds while it was false at most k
// times.
class KLivenessCounter {
 public:
  void init(Model* model, literal lit);
  // Adds one counter latch to the model and returns it.
  literal increment(Model* model);
  // The first min(j, k) counter latches map to false, the others to true:
  // the counter after j counted events.
  AigMap getsubst(Model* model, unsigned j) const;

  unsigned k = 0;
  literal signal = 0;
  std::vector<literal> latches;
};

// One incremental SAT solver of IC3 with its converter and frame labels.
// Copies share the pointers; only IC3 deletes them.
struct IC3Solver {
  SatSolver* sat = nullptr;
  CnfConv* cnf = nullptr;
  std::vector<SatLit> labels;
  uint64_t garbage = 0;
  uint64_t first_frame = 0;

  void init(Model* model, SatSolverFactory* factory, const Options& opts);
  void release();
};

class IC3 : public Prover {
 public:
  IC3(const Options& opts, Model* model, uint64_t prop_idx);
  ~IC3() override;
  IC3(const IC3&) = delete;
  IC3& operator=(const IC3&) = delete;

  int prove() override;
  Stats get_stats() override;
  bool set_search_bound_callback(const SearchBoundCallback* cb) override {
    search_bound_cb = cb;
    return true;
  }
  int get_counterexample_trace(Rows* out) override;
  bool get_final_invariant(Rows* out) override;
  bool set_initial_clauses(const Rows& clauses) override;

  void initialize();
  const KLivenessCounter& get_klive_counter() const { return klive; }
  std::string cube2str(const Cube& c) const { return aiglist2str(c); }

 protected:
  // Overridable steps of the algorithm.
  virtual void send_init(IC3Solver& s, SatLit lit);
  virtual void reset_trans_solver(IC3Solver& s, uint64_t frame);
  virtual IC3Solver& get_prop_solver(bool bad);
  virtual void new_frame();
  virtual bool check_init();
  virtual bool get_bad_cube(Cube& out);
  virtual void get_next(const Cube& cube, std::vector<literal>& out, uint64_t frame);
  virtual bool is_cex(ProofObligationQueue& queue);
  virtual int extend_k_liveness();
  virtual void print_frames_extra() {}

  Property::kind prop_kind() const;
  literal prop_aig() const;
  // Whether some run the trace's values admit is a counterexample; if not,
  // the trace is replaced by one that is.
  bool completes_to_violation(const Rows& trace);
  void rebuild_trace(Rows& trace);

  bool rec_block_cube(const Cube& cube, uint64_t level);
  bool propagate_blocked_cubes();
  void add_blocked_cube(const Cube& cube, uint64_t level);
  void add_frame_clause(uint64_t level, const FrameCube& fc);
  void gc_frame(uint64_t level);
  bool is_blocked(const Cube& cube, uint64_t level) const;
  void generalize_and_push_forward(Cube& cube, int& level);
  void print_frames(int label);

  // Frame solvers and queries.
  void send_statevars(IC3Solver& s);
  void send_inputvars(IC3Solver& s);
  void send_constraint(IC3Solver& s, int n, ModelUnroll* unroller, SatLit lit);
  void send_trans(IC3Solver& s, SatLit lit);
  void send_frame(IC3Solver& s, const std::vector<FrameCube>& frame, SatLit lit);
  // With label, the property's steps before n hold only under it.
  SatLit get_prop(IC3Solver& s, ModelUnroll& unroller, int n, bool relind, SatLit label = 0);
  SatLit get_prop_constraint_label(IC3Solver& s);
  bool solve(IC3Solver& s, bool approximate, bool sampling);
  void build_init_cex(IC3Solver& s, int n);
  void extract_model(uint64_t level, Cube& latches, Cube& inputs);
  void generalize_model(uint64_t level, const Cube& latches, const Cube& inputs,
                        const std::vector<literal>* successor, Cube& out);
  // Leaves out the k-liveness counter latches that are still set.
  void drop_uncounted(Cube& cube) const;
  void get_model_necessary(uint64_t level, const Cube& latches, const Cube& inputs,
                           const std::vector<literal>* successor, Cube& out);
  bool try_blocking(const Cube& cube, uint64_t level, Cube* out, int& out_level, bool generalise,
                    Cube* out_inputs);
  bool is_initial(const Cube& cube);
  // True when a literal of the cube contradicts its latch's constant initial
  // value, so the cube cannot meet the initial states.
  bool contradicts_init(const Cube& cube) const;
  void add_cube_as_clause(IC3Solver& s, const Cube& cube, SatLit lit);
  void finish_prop_solver(IC3Solver& s);
  SatLit new_frozen_var(IC3Solver& s);
  SatLit clausify_frozen(IC3Solver& s, literal l);
  // Index in solvers of the frame solver serving frame i.
  size_t frame_solver_index(uint64_t i) const;
  IC3Solver& frame_solver(uint64_t i) { return solvers[frame_solver_index(i)]; }

  // Generalisation.
  void generalize_iter(Cube& cube, int& level);
  void generalize_mic(Cube& cube, int& level, int nesting);
  bool do_ctg_down(Cube& cube, int& level, int nesting, int max_ctgs, int max_nesting);
  void up(Cube& cube, int level);
  void push_forward(Cube& cube, int& level);
  void implicate_init(const Cube& cube, Cube& out);
  void implicate(const Cube& t, const Cube& cube, int level, Cube& out);
  void implicate_rec(IC3Solver& s, std::vector<literal>& base, const Cube& c,
                     const std::vector<literal>& cnext, Cube& out, SatLitSet& core);
  void implicate_rec_slow(IC3Solver& s, const std::vector<literal>& base, const Cube& c,
                          const std::vector<literal>& cnext, Cube& out);
  void candidate_order(const Cube& cube, Cube& out);
  uint8_t& mark(literal l);

  bool is_liveness_cex();

  // A time statistic that stays updated when the timed code throws.
  struct Timer {
    double& total;
    double start;
    explicit Timer(double& t);
    ~Timer();
  };

  struct Statistics {
    uint32_t num_solve_calls = 0, num_solve_sat_calls = 0, num_solve_unsat_calls = 0;
    uint32_t num_solve_approx_calls = 0, num_solve_approx_unsat_calls = 0;
    uint64_t num_solve_conflicts = 0, num_solve_decisions = 0, num_solve_propagations = 0;
    double unsat_decisions_mean = 0, unsat_decisions_m2 = 0;
    uint32_t num_added_cubes = 0, num_subsumed_cubes = 0;
    uint32_t num_mic_down_calls = 0, num_mic_down_good = 0, num_mic_up_calls = 0;
    uint32_t num_mic_up_good = 0, num_mic_abort = 0, num_added_ctgs = 0;
    uint32_t num_gc_frame = 0, num_reset = 0, num_try_blocking = 0;
    double get_bad_cube_time = 0, rec_block_cube_time = 0, propagate_forward_time = 0;
    double generalize_model_time = 0, generalize_and_push_time = 0, mic_up_time = 0;
    double ctg_time = 0, try_blocking_time = 0, reset_time = 0, clausify_time = 0;
    double preprocess_time = 0, solve_time = 0, solve_sat_time = 0, solve_unsat_time = 0;
    double prove_time = 0;
  };

  Options opts;
  Model* model;
  uint64_t prop_idx;
  SatSolverFactory* sat_factory;
  Random rng;
  std::vector<IC3Solver> solvers;
  ModelUnroll unroll;
  std::vector<std::vector<FrameCube>> frames;
  std::vector<uint64_t> num_inactive;
  uint64_t depth;
  bool gc_frames;
  bool cubegen;
  // Set by try_blocking when the cube it could not block holds an initial
  // state: no frame past the first may leave it out, whatever the query.
  bool cube_meets_init;
  SatLit prop_lit;
  SatLit constraint_lit;
  std::vector<SatLit> assumps;
  KLivenessCounter klive;
  // Keeps the counter of a completion prover equal to its parent's.
  bool klive_preset;
  BMC* klive_bmc;
  // The lasso search runs on a copy taken before any counter latch existed,
  // so that the model's counter latches never reach it.
  Model* klive_bmc_model;
  uint64_t block_passes;
  uint64_t reset_threshold;
  Rows cex;
  bool cex_ready;
  int cex_loop;
  int verbosity;
  std::unordered_map<uint64_t, float> activity;
  COIManager coi;
  const SearchBoundCallback* search_bound_cb;
  std::vector<Cube> initial_cubes;
  std::vector<uint8_t> var_marks;
  // Per variable index: 0 or 1 for a latch with that constant initial value,
  // 2 otherwise (inputs, gates, latches with an open or computed value).
  std::vector<uint8_t> const_init;
  // Per variable index, for a safety property: 1 for a variable of the
  // circuit's file or in the cone of the property and the constraint.
  // Empty: every latch counts.
  std::vector<uint8_t> in_cone;
  Statistics stats;
};

}  // namespace quorvex

#endif
