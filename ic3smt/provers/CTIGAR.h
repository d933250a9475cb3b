// IC3 guided by counterexamples to induction: the core runs over the
// concrete transition relation, but the cubes it turns into proof
// obligations are abstract, conjunctions of predicates and negated
// predicates that a concrete state decides. When an abstract cube fails
// consecution although the concrete state behind it passes (a consecution
// abstraction failure), or when an abstract counterexample is spurious, the
// predicates are refined with interpolants of a concrete consecution query.
// Predicates are atoms: a formula offered as a predicate gives its atoms.
// The first ones come from the initial formula, the property and (with
// "ctigar.refine_add_extra_preds") the interpolation refiner's initial
// predicates, which add the model's own.
// A counterexample is replayed before it is reported; one that does not
// replay leaves the property undecided.
#ifndef IC3SMT_PROVERS_CTIGAR_H
#define IC3SMT_PROVERS_CTIGAR_H

#include <cstdint>
#include <memory>

#include "ic3smt/ic3/IC3Smt.h"

namespace brox::ic3 {

class CTIGARInitializer : public IC3SatInitializer {
 public:
  explicit CTIGARInitializer(IC3SolverFactory* factory) : IC3SatInitializer(factory, true) {}
  // Throws Prover::error for a liveness property.
  void init(IC3State* s) override;
  // The atoms of the formulas become predicates; the new ones are counted.
  void add_predicates(const TermList& formulas);

  hsh::HashSet<const Term_*> predicates;
  uint32_t num_predicates = 0;
};

class CTIGARModelExtractor : public IC3ModelExtractor {
 public:
  // The values of the main solver's model: v = value per variable.
  bool operator()(int frame, Cube& state_cube, Cube& inputs) override;

  CTIGARInitializer* initializer = nullptr;
};

class CTIGARProofObligationManager;

class CTIGARModelGeneralizer : public IC3ModelGeneralizer {
 public:
  void init(IC3State* s) override;
  void operator()(int frame, const Cube& state_cube, const Cube& inputs, const Cube* successor,
                  Cube& out) override;
  bool assume_relational_model() override { return false; }
  // The predicates the concrete cube decides, with their values.
  void extract_abstract_cube(const Cube& concrete, Cube& out);

  CTIGARInitializer* initializer = nullptr;
  CTIGARProofObligationManager* obligations = nullptr;
  IC3SolverFactory* factory = nullptr;
  uint32_t num_lifting_abstraction_failures = 0;
  uint32_t num_lifting_abstraction_successes = 0;

 private:
  void renew_lifting_solver();
  // Every state literal of the cube the last refutation needed.
  void keep_core(const Cube& cube, Cube& out);

  // Behind the successor label the transition relation, behind the other
  // the property.
  std::unique_ptr<IC3SatSolver> lifting;
  TheoryLit successor_label, no_successor_label;
  uint32_t uses = 0;
  std::vector<TheoryLit> assumptions;
  LitSet core;
};

class CTIGARCexHandler : public IC3SmtCexHandler {
 public:
  using IC3SmtCexHandler::IC3SmtCexHandler;
  using IC3SmtCexHandler::operator();
  // True for a counterexample to report; false after a refinement.
  bool operator()(ProofObligationQueue& queue) override;
  bool refine_abstraction(ProofObligation* o);
  // Interpolation from the concrete cube (or none) at frame: the parts of
  // the interpolant into preds, its atoms into extra (when given).
  bool refine_step(const Cube* concrete, int frame, TermList& preds, TermList* extra);

  CTIGARInitializer* initializer = nullptr;
  uint32_t num_refinements = 0;
  double refinement_time = 0;
};

struct CTIGARProofObligation : ProofObligation {
  CTIGARProofObligation(const Cube* cube, int frame, int depth, int32_t caf_count)
      : ProofObligation(cube, frame, depth), caf_count(caf_count) {}
  Cube concrete_cube;
  int32_t caf_count;
};

class CTIGARProofObligationManager : public IC3ProofObligationManager {
 public:
  ProofObligation* operator()(const Cube* cube, int frame, int depth,
                              ProofObligation* next) override;
  int operator()(ProofObligation* o, int frame, Cube& state_cube, Cube& inputs,
                 Cube& primed) override;
  void operator()(ProofObligation* o, int frame) override;
  // True when the concrete cube has no predecessor in frame - 1; otherwise
  // the predecessor, its inputs and the cube's next-state form are left in
  // the outputs.
  bool try_concrete_consecution(const Cube& concrete, int frame, Cube& s, Cube& i, Cube& t);
  // The abstract cube strengthened by the interpolant of the concrete
  // cube's consecution; false when the result is not blocked at frame.
  bool refine_cube(int frame, const Cube& abstract, const Cube& concrete, Cube& out);

  // The generaliser hands over the concrete state of the predecessor it
  // generalises for the next obligation; a predecessor found for no
  // obligation (a counterexample to generalisation) hands over nothing.
  void set_concrete_cube(const Cube& c) {
    if (expects_concrete) stored_cube = c;
  }
  void clear_concrete_cube() {
    if (expects_concrete) stored_cube.clear();
  }

  CTIGARInitializer* initializer = nullptr;
  CTIGARModelExtractor* extractor = nullptr;
  CTIGARCexHandler* cex_handler = nullptr;
  int32_t num_consecution_abstraction_failures = 0;

 private:
  void store(int32_t count, const Cube& cube) {
    info = true;
    stored_count = count;
    stored_cube = cube;
  }

  bool info = false;
  // Set from an obligation's predecessor until the obligation it becomes.
  bool expects_concrete = false;
  Cube stored_cube;
  int32_t stored_count = 0;
};

class CTIGAR : public Prover {
 public:
  CTIGAR(Logger* logger, ModelManager* model, OptionsManager* options);
  ~CTIGAR() override;

  lbool prove(int prop_idx) override;
  int get_counterexample_trace(CubeList& out) override;
  bool get_final_invariant(CubeList& out) override { return core->get_final_invariant(out); }
  StatList get_stats() override;
  void set_search_bound_callback(const SearchBoundCallback* cb) override {
    core->set_search_bound_callback(cb);
  }

 private:
  ModelManager* model;
  Logger* logger;
  IC3SolverFactory* factory;
  CTIGARInitializer initializer;
  CTIGARModelExtractor extractor;
  CTIGARModelGeneralizer model_generalizer;
  IC3SatCubeGeneralizer cube_generalizer;
  CTIGARCexHandler cex_handler;
  IC3SmtCubeBlocker cube_blocker;
  CTIGARProofObligationManager obligations;
  std::unique_ptr<IC3Core> core;
};

}  // namespace brox::ic3

#endif
