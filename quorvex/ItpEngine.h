// What the interpolation engines share: the model's constrained initial,
// transition and bad formulas, the frame unroller, a proof-logging solver
// with its interpolant manager, a plain solver for queries that need no
// proof, the check of the initial states, the counterexample read back
// from a satisfiable query, and the counters and timers they all report.
#ifndef QUORVEX_ITPENGINE_H
#define QUORVEX_ITPENGINE_H

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "quorvex/AigCollapse.h"
#include "quorvex/Interpolation.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"

namespace quorvex {

class CnfConv;
class SatSolver;
class SatSolverFactory;

class ItpEngine : public Prover {
 public:
  ~ItpEngine() override;

  bool set_search_bound_callback(const SearchBoundCallback* cb) override {
    search_bound_callback = cb;
    return true;
  }
  int get_counterexample_trace(Rows* out) override;
  // These engines keep no inductive invariant unless they say otherwise.
  bool get_final_invariant(Rows*) override { return false; }
  bool gives_invariant() const override { return false; }

 protected:
  // The plain solver's clauses are over the model's own variables, or over
  // frame 0 of the unroller when plain_over_frames is set (for engines that
  // compare formulas over frame variables). Raises `error` when the
  // solver named in the options is unknown.
  ItpEngine(const Options& opts, Model* model, uint64_t prop_index, bool plain_over_frames);

  // Reads the initial relation and the transition relation once, and the
  // bad states of the property each time.
  void setup_init_trans();
  // A fresh proof-logging solver with an empty interpolant manager over the
  // unroller's manager; raises `error` when the solver keeps no proofs.
  void reset_itp_solver();
  // True when an initial state is bad; the one-step counterexample is then
  // stored.
  bool initial_state_is_bad();
  // Appends to the counterexample the step whose latches and inputs
  // `lookup` (model variable, whether a latch) finds SAT literals for in
  // `solver`, each as the literal of its value; unknown values are left out.
  void add_cex_step(SatSolver& solver, const std::function<SatLit(literal, bool)>& lookup);
  // The counterexample of a satisfiable proof-logging query over `steps`
  // frames, frame j's variables clausified in group groups[j] or, for a
  // variable only the transition into the frame holds, groups[j - 1].
  void read_frames_cex(size_t steps, const std::vector<int>& groups);
  // The fixpoint checks of one sequence, asked of a solver of its own that
  // is kept from check to check until rebuilt (see refresh), over the
  // same variables as the plain solver.
  struct ContainmentSolver {
    std::unique_ptr<SatSolver> solver;
    std::unique_ptr<CnfConv> conv;
  };
  // Makes c fit to check seq: a fresh solver the first time, or when the
  // encodings seq no longer uses have grown too large.
  void refresh(ContainmentSolver& c, const std::vector<literal>& seq);
  // The nodes of the sequence's cone that conv has a variable for.
  size_t encoded_in_cone(CnfConv& conv, const std::vector<literal>& seq);
  // Element i of a sequence conjoined with an interpolant, collapsed by c.
  // A collapse that fails has built a diagram of up to many times the
  // cone's size and leaves the element as large as it was, so that the next
  // strengthening of the element fails again on a larger cone: once one has
  // failed, the element is only conjoined until its cone has doubled.
  // failed_at holds, by element, the cone's AND nodes at the last failure.
  literal strengthen_element(AigCollapse& c, std::vector<uint64_t>& failed_at, size_t i,
                             literal element, literal itp);
  // Frees the nodes of the model's manager that neither `held` nor init,
  // trans and bad reach, once the manager has grown enough since its last
  // collection (see AigManager::collect). Only nodes made since the run
  // began go: the model and whatever else its callers hold are older. An
  // engine calls this where `held` is every literal of the model's manager
  // it will use again; the unroller and the label space keep what they
  // need themselves.
  void collect_model_nodes(const std::vector<literal>& held);
  // The statistics in the shape every engine reports them: its counters,
  // its timers, then the whole run's time and the memory in use.
  Stats make_stats(std::initializer_list<std::pair<const char*, int64_t>> counts,
                   std::initializer_list<std::pair<const char*, double>> times) const;

  Options options;
  Model* model;
  uint64_t prop_index;
  literal init, trans, bad;
  // The model manager's next id when the run began: see collect_model_nodes.
  uint64_t model_floor;
  SatSolverFactory* factory;
  std::unique_ptr<ItpUnroll> unroller;
  std::unique_ptr<SatSolver> itp_solver;
  std::unique_ptr<ItpManager> itp_mgr;
  std::unique_ptr<SatSolver> plain_solver;
  std::unique_ptr<CnfConv> plain_conv;
  // Shrinks the interpolants, which are built over the model's variables.
  AigCollapse collapser;
  // Where the interpolant managers build their labels; shared by all of
  // them, the managers of one run and those made anew.
  std::shared_ptr<ItpLabelSpace> label_space;
  bool plain_over_frames;
  int result;
  std::vector<SatLit> assumptions;
  const SearchBoundCallback* search_bound_callback;
  Rows cex;
  AigManager::SeenMap cone_seen;
  std::vector<literal> cone_stack;
  int verbosity;
  int reached_depth;
  int num_sat_checks, num_interpolants;
  // How often a containment solver was replaced by a fresh one.
  int num_fixpoint_rebuilds;
  double prove_time, clausify_time, solve_time, itp_time;
};

}  // namespace quorvex

#endif
