// What to do with a counterexample of the liveness-to-safety encoding: it is
// a lasso over predicate values and may be spurious. A BMC lasso search on
// the liveness property confirms real ones; otherwise the lasso is split at
// its loop-back step and the encoding refined by new predicates
// (interpolants of the unrolled lasso), a new ranking relation (templates of
// the transition formula or a Farkas search on simple lassos), or a larger
// k-liveness bound. The refiner owns its unroller, rank finder and BMC
// prover; terms belong to the term manager. Solver and term-manager errors
// propagate.
#ifndef IC3SMT_LIVE_LIVEREFINER_H
#define IC3SMT_LIVE_LIVEREFINER_H

#include <memory>

#include "ic3smt/core/Common.h"
#include "ic3smt/live/LassoRankFinder.h"
#include "ic3smt/live/LiveEncoder.h"

namespace brox {
class Environment;
}

namespace brox::ic3 {

class BmcProver;
class PredRefMinimizer;
class SmtAbstractor;
class Unroller;

class LiveRefiner {
 public:
  // None of the arguments is owned; the encoder is the property's. With
  // an abstractor (implicit abstraction) the new prefix predicates are
  // cut down to those the abstract lasso needs.
  LiveRefiner(Logger* logger, ModelManager* model, OptionsManager* options,
              SmtAbstractor* abstractor, LiveEncoder* encoder, const Term_* property,
              bool abstract_bool_vars);
  ~LiveRefiner();
  LiveRefiner(const LiveRefiner&) = delete;
  LiveRefiner& operator=(const LiveRefiner&) = delete;

  // 0 refined (read new_preds and new_rels; the encoder's k-liveness bound
  // may have grown), 1 the counterexample is real, 2 no refinement possible.
  int refine(const CubeList& trace, const TermSet& preds, const RankRelList& rels);
  // The BMC prover's lasso and its loop-back step; -2 without BMC.
  int counterexample(CubeList& out);

  bool refine_prefix(const CubeList& lasso, const TermSet& preds, size_t loop);
  void init_ranking_templates();
  RankRel refine_ranking(const CubeList& lasso, const TermSet& preds, const RankRelList& rels,
                         size_t liveloop);
  RankRel refine_ranking_templates(brox::Environment& env, const CubeList& lasso, size_t liveloop,
                                   const RankRelList& rels);

  const TermList& get_new_preds() const { return new_preds; }
  const RankRelList& get_new_rels() const { return new_rels; }
  const TermList& get_templates() const { return templates; }

 private:
  // The lasso's literals at their steps and the transition formula between
  // them, for steps from..to-1.
  const Term_* unroll(const CubeList& lasso, size_t from, size_t to);
  // BMC deepening after a failed refinement of a trace of n steps: 1 at a
  // real counterexample, 2 when the depth bound ("bmc.max_k", or without
  // one n times the loop passes of the prefix refinement) is reached first.
  int confirm_by_bmc(size_t n);
  // Cuts pred_set down to what rules out the lasso unrolled to step t:
  // the steps up to the loop, then the loop over and over.
  void minimize_prefix_predicates(const CubeList& lasso, size_t loop, int t, const TermSet& preds);

  Logger* logger;
  ModelManager* model;
  OptionsManager* options;
  TermManager* tm;
  LiveEncoder* encoder;
  TermList statevars;
  TermSet bool_statevars;
  int32_t max_unroll;
  bool eager_refine;
  std::unique_ptr<Unroller> unroller;
  std::unique_ptr<LassoRankFinder> rank_finder;
  bool use_ranking;
  bool use_templates;
  TermList new_preds;
  RankRelList new_rels;
  TermSet pred_set;
  bool templates_pending = true;
  const Term_* trans;
  TermList templates;
  bool use_bmc;
  std::unique_ptr<BmcProver> bmc;
  bool use_klive;
  std::unique_ptr<PredRefMinimizer> minimizer;
  bool abstract_bool_vars;
};

// Equalities of numbers split into two inequalities and term-level
// if-then-else replaced by fresh constants with their definitions.
const Term_* split_eqs_remove_ites(TermManager* tm, const Term_* formula);

}  // namespace brox::ic3

#endif
