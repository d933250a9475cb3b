// IC3 on transition systems over SMT theories: the IC3 core with modules
// whose cubes are conjunctions of theory literals. Every Boolean-valued atom
// of the initial, transition and property formulas is a variable of the
// main solver; predecessors are generalized by an SMT preimage, blocked
// cubes widened by interpolation, and cubes blocked semantically against the
// frames. Every step of a counterexample assigns all state and input
// variables.
#ifndef IC3SMT_IC3_IC3SMT_H
#define IC3SMT_IC3_IC3SMT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ic3smt/ic3/IC3Sat.h"
#include "ic3smt/ic3/SmtGeneralizer.h"
#include "ic3smt/ic3/SmtPreimage.h"
#include "ic3smt/live/LiveEncoder.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/la/LinearTerm.h"

namespace brox::ic3 {

class LiveRefiner;

class IC3SmtInitializer : public IC3SatInitializer {
 public:
  // The main solver gives models, so that a failed push keeps the values
  // of its state.
  explicit IC3SmtInitializer(IC3SolverFactory* factory) : IC3SatInitializer(factory, true) {}
  void init(IC3State* s) override;
  void operator()() override;
  // Inserts and declares the atoms of the literals in the running engine.
  void add_atoms(const Cube& lits);
  // The same for terms, leading negations stripped.
  void add_atoms(const TermList& terms);
  // Every atom of the formulas: a cube over atoms the engine does not know
  // would say nothing about them, and a bad cube must imply the bad
  // condition.
  void add_formula_atoms(const TermList& formulas);

  hsh::HashSet<const Term_*> atoms;
  // The atoms of the formulas alone (initial states, transition relation,
  // property, and the encodings, bounds and bad conditions added later),
  // not those of lemmas: every constraint of a step is over these, which
  // the preimage relies on.
  hsh::HashSet<const Term_*> formula_atoms;
  // The atoms of the formulas added after the start alone: constraints of
  // a step beside the model's transition formula among them, whose
  // literals the preimage keeps.
  hsh::HashSet<const Term_*> added_atoms;
};

class IC3SmtModelExtractor : public IC3ModelExtractor {
 public:
  void init(IC3State* s) override;
  bool operator()(int frame, Cube& state_cube, Cube& others) override;
  // The Boolean and arithmetic state variables; those of other sorts are
  // left out.
  bool get_state_values(PushWitness& out) override;
  bool is_state(const Term_* atom);
  bool is_input(const Term_*) { return false; }

  IC3SmtInitializer* initializer = nullptr;

 private:
  // is_state of each atom met, for the run: every model reads every atom.
  hsh::HashMap<const Term_*, bool> state_atoms;
};

class IC3SmtModelGeneralizer : public IC3SatModelGeneralizer {
 public:
  void init(IC3State* s) override;
  void operator()(int frame, const Cube& state_cube, const Cube& others, const Cube* successor,
                  Cube& out) override;
  bool assume_relational_model() override { return true; }
  void reset();
  void keep_state_atoms(int frame, const Cube& state_cube, Cube& out);

  uint64_t num_preimages = 0;
  double preimage_time = 0;
  std::unique_ptr<SmtPreimage> preimage;
  IC3SmtInitializer* initializer = nullptr;
};

// Frame k - 1 of a relative-induction query into the generaliser's
// computation: the initial states for k = 1, every active cube of the
// frames from k - 1 on for k > 1, nothing below.
void add_previous_frame(SmtGeneralizer& g, const IC3State& s, int k);

// The rounder forms of the real relation cube[index] (two variables or
// more) when its coefficients, scaled so that the largest is 1, have a
// denominator of min_den or more; empty otherwise. Candidate j has its
// coefficients rounded to multiples of 2^-j, each down where the cube bounds
// its variable from below and up where it bounds it from above (one the
// cube does not bound stays), and its constant moved by the change times
// that bound and then rounded outwards to a multiple of 2^-j: the cube with
// the candidate in place of the relation contains the cube.
std::vector<TheoryLit> rounder_relations(TermManager* tm, la::LinearTermMapper& mapper,
                                         const Cube& cube, size_t index, int64_t min_den);

class IC3SmtCubeGeneralizer : public IC3CubeGeneralizer {
 public:
  explicit IC3SmtCubeGeneralizer(bool enabled) : enabled(enabled) {}
  void init(IC3State* s) override;
  void operator()(Cube& cube, int& frame) override;
  // When the cube, blocked at frame k, is unreachable from frame k and its
  // own clause as well: widens it by that query, unless the widening has
  // more literals than the cube, and answers true.
  bool widen_pushable(SmtGeneralizer& g, Cube& cube, int k);
  // Whether the cube and its own clause are unreachable from frame k.
  bool pushable(SmtGeneralizer& g, const Cube& cube, int k);
  void accept(Cube& cube, Cube& candidate);
  // Moves each real bound of the cube whose constant has a large
  // denominator out to a rounder constant (fewer binary digits after the
  // point) at which the cube, with its own clause, stays unreachable from
  // frame k - 1 and apart from the initial states.
  void widen_bounds(SmtGeneralizer& g, Cube& cube, int k);
  // Moves each real relation of the cube with fine coefficients to the
  // roundest of its rounder_relations found that keeps the cube, with its
  // own clause, unreachable from frame k - 1 and apart from the initial
  // states.
  void widen_coefficients(SmtGeneralizer& g, Cube& cube, int k);
  // Replaces literal i of the cube by the first of count candidates (made
  // by literal(n)) that keeps the cube, with its own clause, unreachable
  // from frame k - 1 and apart from the initial states, found by
  // bisection; opens the query over frame k - 1 on first use. Answers
  // whether a candidate was taken.
  bool widen_literal(SmtGeneralizer& g, Cube& cube, int k, size_t i, size_t count, bool& open,
                     const std::function<TheoryLit(size_t)>& literal);
  // Closes what widen_literal opened, and registers the cube's atoms.
  void end_widening(SmtGeneralizer& g, Cube& cube, bool open);
  // Bounds on one variable (and Boolean atoms) first, every other literal
  // after them. Integer steps such as x0' = x0 - x1 + c turn a successor's
  // x0 - k x1 into x0 - (k + 1) x1, so each preimage brings a form with a
  // larger coefficient, and its atoms are the newest: assumed first, they
  // made up every core, each lemma cut off one more sliver along a new
  // direction, and the frame filled with such lemmas for ever while a
  // bound on one variable of the same cubes would have blocked them all.
  int rank(TheoryLit l) override;
  // A preimage holds a relation at equality where its successor did, or
  // where the projection took the point of a bound the model met. A lemma
  // refuted on one half of such an equality is the half-space beyond the
  // cube's plane, and the next predecessor may lie just on its other side:
  // on one system of three reals frame 1 took such a lemma for ever, one
  // per preimage of a single obligation, each preimage a segment of a line
  // whose coefficients grew fivefold a step, while a bound that every
  // segment held blocked them all at once. Not an equality that the
  // system's formulas write (a process index, id = 1 in a guard): such a
  // one often is what a lemma needs, and with those last too the safe
  // Fischer system of three processes took 601 lemmas against 245. Nor
  // under liveness (halves_last false), which keeps its order.
  bool equality_half_last(TheoryLit l) override;

  bool enabled;
  bool halves_last = true;
  double generalization_time = 0;
  uint64_t num_generalizations = 0;
  uint64_t num_bound_widenings = 0;
  uint64_t num_coefficient_widenings = 0;
  // Constants with smaller denominators are left as they are.
  static constexpr int64_t min_bound_den = 128;
  // Relations with coarser coefficients are left as they are: from 128 on,
  // relations that a few steps had made finer were rounded too, and a
  // proof that took 0.1 s took 1.6.
  static constexpr int64_t min_coefficient_den = 1024;
  std::unique_ptr<SmtGeneralizer> generalizer;
  IC3SmtInitializer* initializer = nullptr;

 private:
  hsh::HashMap<const Term_*, int> ranks;
  std::unique_ptr<la::LinearTermMapper> mapper;
};

class IC3SmtCexHandler : public IC3SatCexHandler {
 public:
  using IC3SatCexHandler::IC3SatCexHandler;
  using IC3SatCexHandler::operator();
  int operator()(CubeList& out) override;
  void get_cex_state(Unroller& u, IC3SatSolver& solver, int step, Cube& out) override;
  void get_cex_inputs(const Cube& cube, Unroller& u, IC3SatSolver& solver, int step,
                      Cube& out) override;
  TheoryLit make_model_equal(const Term_* var, const Term_* value);

 private:
  bool model_built = false;
};

class IC3SmtCubeBlocker : public IC3CubeBlocker {
 public:
  explicit IC3SmtCubeBlocker(bool enabled) : enabled(enabled) {}
  bool operator()(const Cube& cube, int frame) override;

 private:
  bool enabled;
};

// Arithmetic checks need the solver's own backend, whatever backend the
// frames run on.
class IC3SmtDebugger : public IC3SatDebugger {
 public:
  IC3SolverFactory* get_factory() override { return IC3SolverFactory::get("quendle"); }
};

// The k-zeno time bound in force with multiplier m: B = m * bound.
const Term_* kzeno_bound_equality(TermManager* tm, const ModelManager::KLiveData& d,
                                  const QNumber& m);
// A new switch for the bound of multiplier m, returned with its
// transition constraints in out (it keeps its value and, while on, holds
// the bound now and next); the old switch, when there is one, goes off for
// good in the solver.
// Whether a counterexample (full assignments per step, at least two)
// outlasts the time bound in force: more time passes between its last
// sampling step and its end than the bound b. t comes back as the time at
// the end, b as the bound's base value (the bound in force divided by the
// multiplier when the bound is no constant). False, too, for a trace that
// lacks the step or the values to tell.
bool kzeno_bound_violated(TermManager* tm, const ModelManager::KLiveData& d, const Term_* time_var,
                          const CubeList& trace, const QNumber& multiplier, QNumber& t, QNumber& b);
// The multiplier that lifts the bound above a counterexample that
// outlasted it: with the offset -increment when t is below b times it,
// else the least integer above t / b.
QNumber kzeno_cex_multiplier(const QNumber& t, const QNumber& b, int32_t increment);
const Term_* kzeno_new_switch(ModelManager* mm, IC3SatSolver* solver,
                              const ModelManager::KLiveData& d, const QNumber& m, const Term_* old,
                              TermList& out);

// Liveness over SMT theories. Mode 2, k-liveness (or k-zeno when the model
// has a time variable): the bad condition says that the fairness signal has
// occurred more than K times, on the counter the model manager set up or on
// the Boolean handler's absorbing flags; a counterexample of the core that
// the BMC lasso search does not confirm raises K. Mode 1, liveness to
// safety: a counterexample of the encoding goes to the liveness refiner,
// which confirms it or strengthens the encoding with predicates, ranking
// relations or a larger k-liveness bound, and the property is encoded anew.
class IC3SmtLiveHandler : public IC3SatLiveHandler {
 public:
  IC3SmtLiveHandler();
  ~IC3SmtLiveHandler() override;
  void init(IC3State* s) override;
  void operator()() override;
  int operator()(ProofObligation* o) override;
  using IC3SatLiveHandler::operator();
  int operator()(CubeList& out) override;
  void add_new_bad(const Term_* bad) override;
  // Permanent, unlabelled clauses of the main solver.
  void add_to_trans(const TermList& terms);
  void increment_klive();
  void increment_kzeno();
  void encode_l2s();
  // Whether the counterexample under examination outlasts the time bound
  // in force; t and b as kzeno_bound_violated gives them.
  bool check_time_bound_violation(QNumber& t, QNumber& b);

  IC3SmtCexHandler* cex_handler = nullptr;
  IC3SmtModelGeneralizer* model_generalizer = nullptr;
  IC3SmtCubeGeneralizer* cube_generalizer = nullptr;
  IC3SmtInitializer* initializer = nullptr;

 private:
  void raise_bound();

  ModelManager::KLiveData klive;
  bool first_bound = true;
  QNumber multiplier;
  int32_t bound_steps = 0;
  const Term_* bound_switch = nullptr;
  // The obligation at frame 0 whose path the handler is judging, while it
  // judges it: the trace the time-bound check reads is rebuilt from it.
  ProofObligation* examined = nullptr;
  CubeList trace;
  std::unique_ptr<LiveRefiner> refiner;
  RankRelList ranking_relations;
  TermSet predicates;
};

class IC3Smt : public IC3CoreProver {
 public:
  IC3Smt(Logger* logger, ModelManager* model, OptionsManager* options);
  ~IC3Smt() override;

  StatList get_stats() override;

 private:
  IC3SolverFactory* factory;
  IC3SmtInitializer initializer;
  IC3SmtModelExtractor extractor;
  IC3SmtModelGeneralizer model_generalizer;
  IC3SmtCubeGeneralizer cube_generalizer;
  IC3SmtCexHandler cex_handler;
  IC3SmtCubeBlocker cube_blocker;
  IC3SmtLiveHandler live_handler;
  IC3SmtDebugger debugger;
};

}  // namespace brox::ic3

#endif
