// The IC3 algorithm over theory literals: frames delta-encoded in one main
// solver under activation literals, relative induction with a fresh label
// per query, unsat-core shrinking of blocked cubes, inductive
// generalisation and forward propagation. Everything that depends on the
// kind of model is delegated to the plug-in modules. Errors of modules, the
// solver and the model manager pass through; a failed liveness refinement
// raises Prover::error code -5.
#ifndef IC3SMT_CORE_IC3CORE_H
#define IC3SMT_CORE_IC3CORE_H

#include <string>
#include <vector>

#include "ic3smt/core/IC3State.h"
#include "ic3smt/core/Prover.h"

namespace brox::ic3 {

class IC3Core {
 public:
  // Modules are borrowed; the last four may be null.
  IC3Core(Logger* logger, ModelManager* model, OptionsManager* options, IC3Initializer* initializer,
          IC3ModelExtractor* model_extractor, IC3ModelGeneralizer* model_generalizer,
          IC3CubeGeneralizer* cube_generalizer, IC3CexHandler* cex_handler,
          IC3CubeBlocker* cube_blocker, IC3LiveHandler* live_handler,
          IC3ProofObligationManager* obligation_manager, IC3ProgressPrinter* progress_printer,
          IC3Debugger* debugger);
  virtual ~IC3Core() = default;
  IC3Core(const IC3Core&) = delete;
  IC3Core& operator=(const IC3Core&) = delete;

  void set_search_bound_callback(const Prover::SearchBoundCallback* cb) {
    search_bound_callback = cb;
  }
  lbool prove(int prop_idx);
  int get_counterexample_trace(CubeList& out);
  void get_counterexample_diverging_vars(TermList& out);
  bool get_final_invariant(CubeList& out);
  void get_all_clauses(CubeList& out, size_t first_frame) const;
  // Takes the clauses over; the caller's list is left empty.
  void set_initial_clauses(CubeList* clauses);
  StatList get_stats() const;
  bool extract_model(int frame, Cube& state_cube, Cube& inputs);
  void generalize_model(int frame, const Cube& state_cube, const Cube& inputs,
                        const Cube* successor, Cube& out);
  void reset_main();
  virtual std::string cube2str(const Cube& cube) const;

  const IC3State& get_state() const { return state; }
  // Adds another run's counters into this one's.
  void update_stats(const IC3Core& other) { state.update_stats(other.state); }
  size_t num_frames() const { return state.frames.size(); }

 private:
  int depth() const { return static_cast<int>(state.frames.size()) - 1; }
  void initialize(int prop_idx);
  void new_frame();
  bool check_init();
  bool get_bad_cube(Cube& out);
  bool rec_block_cube(const Cube& cube, int k);
  bool is_cex(ProofObligationQueue& queue);
  bool is_lasso_within(ProofObligationQueue& queue, ProofObligation* top);
  bool is_blocked(const Cube& cube, int k);
  // 1 a predecessor exists, 2 blocked, 0 an obligation manager's verdict.
  // With a witness, a predecessor found without need_model leaves the
  // values of its state there.
  int try_blocking(const Cube& cube, int k, Cube* out, int& out_frame, bool need_model,
                   ProofObligation* o, PushWitness* witness = nullptr);
  void generalize_and_push_forward(Cube& cube, int& k);
  void generalize(Cube& cube, int& k);
  void generalize_ctg(Cube& cube, int& k, int level);
  bool ctg_down(Cube& cube, int& k, int level);
  void push_forward(Cube& cube, int& k);
  void add_blocked_cube(const Cube& cube, int k);
  void add_frame_clause(int k, FrameCube& fc);
  void gc_frame(size_t i);
  void add_initial_clauses();
  bool propagate_blocked_cubes();
  // Whether the state of g's last failed push out of frame i is still
  // there; forgets it when not.
  bool push_fails_again(FrameCube& g, size_t i);
  void print_frames(int k);
  bool intersects_init(const Cube& cube);
  ProofObligation* new_obligation(const Cube* cube, int frame, int depth, ProofObligation* next);
  bool is_liveness() const;

  Logger* logger;
  ModelManager* model;
  OptionsManager* options;
  IC3Initializer* initializer;
  IC3ModelExtractor* model_extractor;
  IC3ModelGeneralizer* model_generalizer;
  IC3CubeGeneralizer* cube_generalizer;
  IC3CexHandler* cex_handler;
  IC3CubeBlocker* cube_blocker;
  IC3LiveHandler* live_handler;
  IC3ProofObligationManager* obligation_manager;
  IC3ProgressPrinter* progress_printer;
  IC3Debugger* debugger;
  const Prover::SearchBoundCallback* search_bound_callback = nullptr;
  IC3State state;
  hsh::HashSet<TheoryLit> lit_marks;
  CubeList initial_clauses;
  // Scratch of try_blocking.
  Cube sorted_scratch, primed_scratch;
  std::vector<int> rank_scratch;
  std::vector<bool> halves_scratch;
  LitSet core_scratch, initial_core_scratch;
  // Of push_fails_again: the sequence number of each frame's newest clause,
  // as of the first newest_seq_at clauses filed.
  std::vector<uint64_t> newest_seq_scratch;
  uint64_t newest_seq_at = 0;
};

}  // namespace brox::ic3

#endif
