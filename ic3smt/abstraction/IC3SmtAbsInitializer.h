// The initializer of IC3 with implicit predicate abstraction (IC3-ABS): it
// prepares the model when asked (the property made one Boolean state
// variable, an initial reset added), owns the abstractor and the
// abstraction refiner, sets up k-liveness for a liveness property, loads the
// IC3 solver with the exact initial states and bad states, the abstract
// transition relation and the predicates, and keeps the predicate tables
// the other IC3-ABS modules read. Every predicate reaches the IC3 solver
// through add_abstraction_predicates; a bit-vector predicate comes with the
// lemmas saying that it keeps its value on the steps that keep all of its
// variables (the solver would otherwise have to show that by search over
// their bits, a miter the size of the predicate's circuit, in every query
// that needs it). Errors of the model, the refiner and
// the solver pass through.
#ifndef IC3SMT_ABSTRACTION_IC3SMTABSINITIALIZER_H
#define IC3SMT_ABSTRACTION_IC3SMTABSINITIALIZER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ic3smt/abstraction/SmtAbsRefiner.h"
#include "ic3smt/abstraction/SmtAbstractor.h"
#include "ic3smt/ic3/IC3Sat.h"
#include "ic3smt/live/LiveEncoder.h"
#include "ic3smt/live/LiveRefiner.h"

namespace brox::ic3 {

class IC3SmtAbsInitializer : public IC3SatInitializer {
 public:
  explicit IC3SmtAbsInitializer(IC3SolverFactory* factory) : IC3SatInitializer(factory, false) {}
  ~IC3SmtAbsInitializer() override;

  void init(IC3State* s) override;
  void do_initialize() override;
  // The optional preparation of the model the options ask for: the property
  // made one Boolean state variable, an initial reset added (also when the
  // atoms of the initial formula and the property pass
  // "ic3abs.max_init_preds"). Quiet without a logger.
  static void prepare_model(ModelManager* mm, const OptionsManager& om, size_t prop_idx,
                            Logger* log);
  // Adds the predicates the solver does not have yet, each with its label
  // and, under `label`, next(p) <-> abstract(next(p)).
  void add_abstraction_predicates(IC3SatSolver* solver, TheoryLit label, const TermList& preds);
  // Liveness to safety over the current predicates and ranking relations:
  // the encoding joins the solver and the refiner, its property becomes
  // the bad condition and its predicates join the abstraction.
  void encode_l2s();
  // The label of a predicate; the term itself when it has none.
  const Term_* to_label(const Term_* t) const;
  // Swaps the argument with the predicates handed to the next run.
  void set_initial_predicates(TermList& preds) { initial_preds.swap(preds); }

  SmtAbstractor* get_abstractor() const { return abstractor.get(); }
  SmtAbsRefiner* get_refiner() const { return refiner.get(); }
  bool is_liveness() const;
  // Null unless the run checks liveness by liveness to safety.
  LiveEncoder* get_live_encoder() const { return live_encoder.get(); }
  LiveRefiner* get_live_refiner() const { return live_refiner.get(); }
  // Adds to the refiner the predicates it does not know yet.
  void add_refiner_predicates(const TermList& list);

  uint32_t num_predicates = 0;
  TermSet preds;
  hsh::HashMap<const Term_*, const Term_*> pred_labels;
  hsh::HashMap<const Term_*, const Term_*> label_preds;
  RankRelList rank_rels;
  TermSet live_preds;

 private:
  std::unique_ptr<SmtAbstractor> abstractor;
  std::unique_ptr<SmtAbsRefiner> refiner;
  std::unique_ptr<LiveEncoder> live_encoder;
  std::unique_ptr<LiveRefiner> live_refiner;
  TermList initial_preds;
  // The transition relation's conjuncts G | (v = next(v) & ...): each guard
  // with the state variables that keep their value when it is false, in
  // the order first met.
  struct FrozenGuard {
    const Term_* guard;
    TermSet vars;
  };
  std::vector<FrozenGuard> frozen_guards;
  void collect_frozen_guards();
  // G | (p <-> next(p)) for each guard that freezes every variable of a
  // bit-vector predicate p.
  void add_frozen_lemmas(IC3SatSolver* solver, TheoryLit label, const Term_* p);
};

}  // namespace brox::ic3

#endif
