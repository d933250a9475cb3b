// Stabilising constraints for liveness: signals that no transition takes
// from true to false (monotonic), and signals eventually true on every fair
// run (fixed), found by SAT over one step of the model. The property is then
// strengthened so that only runs on which the constraint eventually holds
// count, which saves k-liveness counter increments.
#ifndef QUORVEX_LIVECONSTRAINTEXTRACTOR_H
#define QUORVEX_LIVECONSTRAINTEXTRACTOR_H

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/ModelUnroll.h"
#include "quorvex/Options.h"
#include "quorvex/Property.h"
#include "quorvex/SatTypes.h"

namespace quorvex {

class CnfConv;
class Model;
class SatSolver;

class LiveConstraintExtractor {
 public:
  struct StabilizingConstraint {
    literal lit;
    int kind;  // 0 monotonic, 1 fixed
    literal fair;
  };

  // The model is borrowed; the extractor rewrites it.
  LiveConstraintExtractor(const Options& opts, Model* model);
  ~LiveConstraintExtractor();
  LiveConstraintExtractor(const LiveConstraintExtractor&) = delete;
  LiveConstraintExtractor& operator=(const LiveConstraintExtractor&) = delete;

  void operator()(uint64_t prop_index);

  const std::vector<StabilizingConstraint>& get_constraints() const { return constraints; }
  const Property::Fairness& get_fairness() const { return fairness; }
  Model* get_model() const { return model; }

  // The monitor of encoding 0: the input that guesses when the constraint
  // starts to hold for good, the latch recording that it has started, and
  // the latch that stays up while it has held since; null when none was
  // added. The property then counts a fair step only when armed and started.
  struct Monitor {
    literal guess = 0, started = 0, armed = 0;
  };
  const Monitor& get_monitor() const { return monitor; }
  // The conjunction of the stabilizing constraints (true when none), over
  // the extractor's model; with encoding 1 the property counts a fair step
  // only where it holds.
  literal get_stabilizing_constraint() const { return stabilizing; }
  int get_encoding() const { return opts.live_extract_encoding; }

 private:
  literal extract_stabilizing_constraint(uint64_t prop_index);
  bool find_monotonic(std::vector<literal>& work, std::vector<literal>& mono, bool negated);
  bool find_fixed(const std::vector<literal>& fair, std::vector<literal>& mono,
                  std::vector<literal>& consts);
  void add_stabilizing_constraint(uint64_t prop_index, literal c);
  // The pair (frame 0, frame 1) of SAT literals of a candidate literal.
  std::pair<SatLit, SatLit> step_lit(literal l);

  Options opts;
  Model* model;
  ModelUnroll unroller;
  std::vector<literal> candidates;
  std::unique_ptr<SatSolver> solver;
  std::unique_ptr<CnfConv> cnf;
  std::vector<SatLit> assumps;
  std::unordered_map<uint64_t, std::pair<SatLit, SatLit>> step_lits;
  std::vector<StabilizingConstraint> constraints;
  Property::Fairness fairness;
  Monitor monitor;
  literal stabilizing;
};

}  // namespace quorvex

#endif
