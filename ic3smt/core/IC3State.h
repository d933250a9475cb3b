// The data the IC3 core and its plug-in modules share: the state of one run
// (frames, labels, the main solver, the counterexample chain, statistics),
// blocked cubes with their signatures, proof obligations and their queue,
// the module interfaces, and the cube printers of the log.
#ifndef IC3SMT_CORE_IC3STATE_H
#define IC3SMT_CORE_IC3STATE_H

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ic3smt/core/Common.h"
#include "ic3smt/core/IC3SatSolver.h"
#include "ic3smt/core/PushWitness.h"
#include "smtsolver/dpll/DpllTypes.h"

namespace brox {
class Logger;
}

namespace brox::ic3 {

class ModelManager;
class OptionsManager;
class Unroller;

struct FrameCube {
  FrameCube() = default;
  explicit FrameCube(const Cube& c) : cube(c) { calc_abstraction(); }
  void calc_abstraction();
  bool subsumes(const FrameCube& other) const;
  bool debug_check_good() const;

  Cube cube;
  uint32_t signature = 0;
  ClauseHandle clause = nullptr;
  bool active = true;
  // The order in which clauses entered the frames, from 1.
  uint64_t seq = 0;
  // The state of the last failed push of the cube out of its frame, shared
  // by the copies of the entry.
  std::shared_ptr<PushWitness> push_witness;
};

class IC3State {
 public:
  explicit IC3State(uint64_t seed) : rng_state(seed) {}
  ~IC3State();
  IC3State(const IC3State&) = delete;
  IC3State& operator=(const IC3State&) = delete;

  // With approx the solver may give up; a given-up query counts as
  // satisfiable and last_solve_exact is false.
  bool solve(const std::vector<TheoryLit>& assumptions, bool approx);
  // Whether the cube meets the initial states, asked of the solver's
  // second solver for them.
  bool is_initial(const Cube& cube);
  ClauseHandle add_cube_as_clause(const Cube& cube, TheoryLit label);
  void update_stats(const IC3State& other);
  // The solver's permanent formulas that can constrain a step from a frame.
  uint64_t step_formulas() const;
  std::string cube2str(const Cube& cube) const;

  uint64_t rng_state;
  Logger* logger = nullptr;
  ModelManager* model = nullptr;
  OptionsManager* options = nullptr;
  int prop_idx = -1;
  const Term_* bad_term = nullptr;
  // Owned.
  IC3SatSolver* solver = nullptr;
  std::vector<std::vector<FrameCube>> frames;
  std::vector<TheoryLit> frame_labels;
  std::vector<size_t> frame_inactive;
  TheoryLit init_label, trans_label, bad_label;
  std::vector<TheoryLit> assumptions;
  size_t num_temp_labels = 0;
  uint64_t last_frame_clause_seq = 0;
  // The frame each clause entered, by its order: clause_frames[seq - 1].
  std::vector<uint32_t> clause_frames;
  // Permanent formulas of the solver that only a bad label switches on: no
  // query about frames and transitions sees them.
  uint64_t bad_formulas = 0;
  bool last_solve_exact = true;
  size_t blocking_steps = 0;
  size_t reset_frequency = 0;
  CubeList cex_trace;
  uint32_t num_solve_calls = 0, num_solve_sat_calls = 0, num_solve_unsat_calls = 0,
           num_added_cubes = 0, num_subsumed_cubes = 0, num_added_ctgs = 0, num_reset_main = 0,
           num_gc_frame = 0, num_try_blocking = 0, num_push_witness_hits = 0;
  double solve_time = 0, solve_sat_time = 0, solve_unsat_time = 0, rec_block_cube_time = 0,
         generalize_model_time = 0, generalize_and_push_time = 0, ctg_time = 0,
         propagate_forward_time = 0, try_blocking_time = 0, gc_frame_time = 0, prove_time = 0;
  // Scratch of add_cube_as_clause.
  Clause scratch_clause;

 private:
  // Counts an answer and the time since START in the statistics.
  void count_solve(bool sat, double start);
};

struct ProofObligation {
  ProofObligation(const Cube* cube, int frame, int depth)
      : cube(cube), frame(frame), depth(depth) {}
  virtual ~ProofObligation() = default;
  size_t length() const;

  const Cube* cube;
  int frame;
  int depth;
  ProofObligation* next = nullptr;
};

// Lower frames first; among equal frames the newest.
inline bool ProofObligation_lt(const ProofObligation* a, const ProofObligation* b) {
  return a->frame > b->frame || (a->frame == b->frame && a->depth < b->depth);
}

class ProofObligationQueue {
 public:
  void push(ProofObligation* o);
  ProofObligation* top() const { return heap.front(); }
  void pop();
  bool empty() const { return heap.empty(); }
  void clear() { heap.clear(); }

 private:
  std::vector<ProofObligation*> heap;
};

class IC3Module {
 public:
  virtual ~IC3Module() = default;
  virtual void init(IC3State* s) { state = s; }

 protected:
  IC3State* state = nullptr;
};

class IC3Initializer : public IC3Module {
 public:
  virtual void operator()() = 0;
  virtual void do_initialize() = 0;
};

class IC3ModelExtractor : public IC3Module {
 public:
  virtual bool operator()(int frame, Cube& state_cube, Cube& inputs) = 0;
  // The values of the state variables in the solver's last model; false
  // when the module keeps none (the core then retries every push).
  virtual bool get_state_values(PushWitness&) { return false; }
};

class IC3ModelGeneralizer : public IC3Module {
 public:
  virtual void operator()(int frame, const Cube& state_cube, const Cube& inputs,
                          const Cube* successor, Cube& out) = 0;
  virtual bool assume_relational_model() = 0;
};

class IC3CubeGeneralizer : public IC3Module {
 public:
  virtual void operator()(Cube& cube, int& frame) = 0;
  // The order in which a blocking query assumes the cube's literals, the
  // lower ranks first (0 to max_rank); the core of the refutation leans
  // towards the literals assumed first.
  static constexpr int max_rank = 1;
  virtual int rank(TheoryLit) { return 0; }
  // Whether a literal that holds a relation at equality with another of
  // the cube (a <= b beside b <= a) comes after the rest of its rank.
  virtual bool equality_half_last(TheoryLit) { return false; }
};

class IC3CexHandler : public IC3Module {
 public:
  virtual bool operator()(ProofObligationQueue& queue) = 0;
  // Whether the last call on a queue answered no because it refined the
  // abstraction, the path being spurious there.
  virtual bool refined_last() const { return false; }
  virtual int operator()(CubeList& out) = 0;
  virtual void get_cex_state(Unroller& u, IC3SatSolver& solver, int step, Cube& out) = 0;
  virtual void get_cex_inputs(const Cube& cube, Unroller& u, IC3SatSolver& solver, int step,
                              Cube& out) = 0;
};

class IC3CubeBlocker : public IC3Module {
 public:
  virtual bool operator()(const Cube& cube, int frame) = 0;
};

class IC3LiveHandler : public IC3Module {
 public:
  virtual void get_counterexample_diverging_vars(TermList&) {}
  virtual void operator()() = 0;
  virtual int operator()(ProofObligation* o) = 0;
  virtual int operator()(CubeList& out) = 0;
  // Whether a lasso search of up to DEPTH steps on the concrete model finds
  // a real counterexample.
  virtual bool falsify(int) { return false; }
  virtual void get_stats(StatList&) {}
};

class IC3Debugger : public IC3Module {};

class IC3ProgressPrinter : public IC3Module {
 public:
  virtual void operator()(Logger& logger) = 0;
};

class IC3ProofObligationManager : public IC3Module {
 public:
  virtual ProofObligation* operator()(const Cube* cube, int frame, int depth,
                                      ProofObligation* next) = 0;
  // Called when o's cube has a predecessor in frame - 1: 1 to go on with
  // the predecessor (which the manager may replace, with its inputs and
  // successor), 0 when o counts as blocked at frame with the cube left in
  // state_cube.
  virtual int operator()(ProofObligation* o, int frame, Cube& state_cube, Cube& inputs,
                         Cube& primed) = 0;
  virtual void operator()(ProofObligation* o, int frame) = 0;
};

std::string cube2str(ModelManager* model, const Cube& cube);

struct outcube {
  ModelManager* model;
  const Cube& cube;
};
struct outcubelist {
  ModelManager* model;
  const CubeList& cubes;
};
std::ostream& operator<<(std::ostream& out, const outcube& c);
std::ostream& operator<<(std::ostream& out, const outcubelist& c);

}  // namespace brox::ic3

#endif
