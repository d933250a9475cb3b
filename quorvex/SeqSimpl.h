// Sequential simplification before proving: latches constant in every
// reachable state or equal to another latch (ternary simulation, Van Eijk's
// latch correspondence, structural merging) are replaced, the first steps
// may be folded into the initial states (temporal decomposition), and
// counterexamples of the simplified model are mapped back onto the original.
#ifndef QUORVEX_SEQSIMPL_H
#define QUORVEX_SEQSIMPL_H

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/Model.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"

namespace quorvex {

class SeqSimpl {
 public:
  // The original model is borrowed and never changed.
  SeqSimpl(const Options& opts, Model* model);
  SeqSimpl(const SeqSimpl&) = delete;
  SeqSimpl& operator=(const SeqSimpl&) = delete;

  // The simplified model, owned by the simplifier; also fixes the temporal
  // decomposition depth.
  Model* simplify();
  // The simplified model with td_depth steps folded into its initial states
  // (kept only when it pays off), owned by the simplifier.
  Model* td();
  int get_td_depth() const { return td_depth; }
  // A counterexample of the simplified (and decomposed) model as one of the
  // original model, completed by simulation.
  void get_trace(uint64_t prop_index, const Prover::Rows& trace, int loop, Prover::Rows& out,
                 int& out_loop);
  // The conjunction of the replacements made (full: with the reached-state
  // formulas of ternary simulation), over the original model's latches.
  literal get_simpl_invariant(bool full) const { return full ? simpl_invariant : eq_invariant; }
  AigManager* original_aigmgr() const { return model->aigmgr(); }

  bool do_model_simplification(Model& src, Model& dst, int* depth);
  bool do_simpl_tsim(Model& src, Model& dst, int* depth);
  bool do_simpl_vaneijk(Model& src, Model& dst);
  bool merge_equivalent_latches(Model* src, Model* dst);
  int compute_td_depth(int x) const;
  bool do_temporal_decomposition(Model& m, int x);
  bool check_td_factor(const Model& before, const Model& after) const;

 private:
  // Conjoins (latch iff replacement) over the entries of subst, built in
  // src's manager and imported into the original's, to the invariants.
  literal equivalences(Model& src, const AigMap& subst);
  literal import(Model& src, literal l);
  // The flags of the liveness properties' fairness conditions: a k-liveness
  // certificate is checked with them set to each position of the search for
  // the conditions, so a replacement recorded for their actual values would
  // not hold there. They are never replaced nor stand for another latch.
  bool is_fairness_flag(literal latch) const;

  Options opts;
  Model* model;
  Model simpl_model;
  int verbosity;
  int td_max;
  int td_min;
  bool simplified;
  bool changed;
  int td_depth;
  bool td_done;
  literal eq_invariant;
  literal simpl_invariant;
  std::unordered_set<int32_t> fairness_flags;
};

}  // namespace quorvex

#endif
