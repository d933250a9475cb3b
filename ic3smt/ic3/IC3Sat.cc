/*
 * Supplies the modules that the IC3 core calls for Boolean systems, and the shared prover wrapper
 * that runs the core. The modules communicate through one IC3State: the initializer creates its
 * solver and labels, later queries switch formulas on or off by assuming those labels, and the
 * liveness handler replaces the bad label as its condition changes. A cube read from a model
 * passes to the generalizer, which shrinks it. When the search ends in a violation, the recorded
 * chain of cubes is solved again on a fresh unrolling, and the wrapper reports the violation only
 * if that succeeds. In these trace results -2 means no trace and -1 a finite one.
 */
#include "ic3smt/ic3/IC3Sat.h"

#include <algorithm>

#include "ic3smt/live/LiveEncoder.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionOverride.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/BmcProver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

// Starts a run from an empty solver. The labels are variables of that solver, so they are made
// after it and before do_initialize, which attaches the formulas to them.
void IC3SatInitializer::operator()() {
  delete state->solver;
  // Cleared before the factory call, so that an exception there does not leave the state pointing
  // at the deleted solver.
  state->solver = nullptr;
  state->solver = factory->new_satsolver(state->model, state->options, true, model_generation);
  state->reset_frequency =
      static_cast<size_t>(factory->get_solveropts(state->options).reset_frequency);
  state->init_label = state->solver->new_var();
  state->trans_label = state->solver->new_var();
  state->bad_label = state->solver->new_var();
  state->solver->track_initial_states(state->init_label);
  // The trace handlers take an empty chain to mean that there is no counterexample, so a chain
  // from an earlier run must not survive.
  state->cex_trace.clear();
  do_initialize();
}

// Each formula is tied to its own label, so one solver can answer queries with or without the
// initial states, the transition or the bad condition. The property is negated here because the
// bad label stands for its violation.
void IC3SatInitializer::do_initialize() {
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  state->solver->add_formula(mm->init(), state->init_label);
  state->solver->add_formula(mm->trans(), state->trans_label);
  const Term_* prop = mm->properties()[state->prop_idx].formula;
  state->solver->add_formula(tm->make_not(prop), state->bad_label);
}

// Splits the solver's current model into a state cube and an input cube. A true variable gives a
// positive literal and a false one a negated literal; an undefined one is left out, so the cubes
// may be partial. With a true, b false and c undefined the cube is a, ~b.
bool IC3SatModelExtractor::operator()(int, Cube& state_cube, Cube& inputs) {
  IC3SatSolver* solver = state->solver;
  auto read = [&](const TermList& vars, Cube& out) {
    for (const Term_* v : vars) {
      const lbool value = solver->get_model_value(TheoryLit(v));
      if (value == l_True) {
        out.emplace_back(v);
      } else if (value == l_False) {
        out.emplace_back(v, true);
      }
    }
  };
  read(state->model->statevars(), state_cube);
  read(state->model->inputs(), inputs);
  return true;
}

// Reports the same model as variable and value pairs instead of literals; false means that no
// state variable had a value.
bool IC3SatModelExtractor::get_state_values(PushWitness& out) {
  TermManager* tm = state->model->get_term_manager();
  for (const Term_* v : state->model->statevars()) {
    const lbool value = state->solver->get_model_value(TheoryLit(v));
    if (value != l_Undef) out.add_value(v, value == l_True ? tm->true_term : tm->false_term);
  }
  return !out.empty();
}

void IC3SatModelGeneralizer::init(IC3State* s) {
  IC3Module::init(s);
  max_failures = s->options->ic3core.genmodel_maxfail;
  max_iterations = s->options->ic3core.genmodel_maxiter;
}

bool IC3SatModelGeneralizer::assume_relational_model() {
  return !state->model->is_functional();
}

// Shrinking against a successor relies on state and inputs forcing that successor. In a relational
// model the same state and inputs may also lead elsewhere, so the full cube is kept. A bad cube,
// which has no successor, can be shrunk in either kind of model.
void IC3SatModelGeneralizer::operator()(int frame, const Cube& state_cube, const Cube& inputs,
                                        const Cube* successor, Cube& out) {
  TimeAccumulator timer(state->generalize_model_time, state->options->timing);
  if (successor != nullptr && assume_relational_model()) {
    out = state_cube;
    return;
  }
  if (!generalize_model_uc(frame, state_cube, inputs, successor, out)) out = state_cube;
}

// Asks for something the full cube rules out: a step that misses the successor, or, without a
// successor, a state of the cube where the property holds. The query should be unsatisfiable, and
// the state literals in its core are enough to keep it so. False means that the solver found a
// model, and the caller then falls back to the full cube.
bool IC3SatModelGeneralizer::generalize_model_uc(int frame, const Cube& state_cube,
                                                 const Cube& inputs, const Cube* successor,
                                                 Cube& out) {
  IC3SatSolver* solver = state->solver;
  std::vector<TheoryLit>& a = state->assumptions;
  a.clear();
  TheoryLit act;
  Cube kept_inputs;
  const Term_* prop = nullptr;
  if (successor != nullptr) {
    // The negated successor is a clause needed for this call alone. It is guarded by a fresh
    // variable that the queries assume.
    act = solver->new_var();
    state->add_cube_as_clause(*successor, ~act);
    ++state->num_temp_labels;
    kept_inputs = inputs;
  } else {
    ModelManager* mm = state->model;
    // Despite its name, bad_term holds the negation of the bad condition, so both choices here are
    // the property that should hold.
    prop = state->bad_term != nullptr ? state->bad_term : mm->properties()[state->prop_idx].formula;
  }
  out = state_cube;
  std::sort(out.begin(), out.end(), cube_lt);
  // Frame clauses are all switched off, so the core cannot lean on lemmas. Only for frame 0 do the
  // initial states take part.
  for (TheoryLit l : state->frame_labels) a.push_back(~l);
  a.push_back(frame == 0 ? state->init_label : ~state->init_label);
  a.push_back(~state->bad_label);
  a.push_back(successor != nullptr ? state->trans_label : ~state->trans_label);
  if (successor != nullptr) a.push_back(act);
  // Everything up to here is the same in each round; the inputs and the shrinking cube are
  // rewritten behind it.
  const size_t prefix = a.size();
  if (successor == nullptr) {
    solver->begin_temp_clauses();
    solver->add_formula(prop, TheoryLit());
  }
  bool result = true;
  // A limit of 0 failures skips the solver and returns the sorted cube unshrunk. The limits are
  // compared as unsigned values, so a negative one becomes huge and in effect never stops the
  // loop.
  if (max_failures != 0) {
    uint64_t failures = 0, iterations = 0;
    do {
      if (iterations >= static_cast<uint64_t>(max_iterations)) break;
      a.resize(prefix);
      a.insert(a.end(), kept_inputs.begin(), kept_inputs.end());
      a.insert(a.end(), out.begin(), out.end());
      if (state->solve(a, false)) {
        result = false;
        break;
      }
      solver->get_unsat_core(core);
      const size_t before = out.size();
      // The core holds the negations of the assumptions that were used, hence the test on ~l. With
      // out = a, b, c and a core containing ~a and ~c, b is dropped.
      out.erase(
          std::remove_if(out.begin(), out.end(), [&](TheoryLit l) { return !core.contains(~l); }),
          out.end());
      // A round that removes nothing counts as a failure, since another solve may still find a
      // different core. With a limit of 2, sizes 5, 3, 3, 3 end the loop after three solves.
      if (out.size() >= before) ++failures;
      ++iterations;
    } while (failures < static_cast<uint64_t>(max_failures));
  }
  // This unit satisfies the guarded successor clause for good, so it cannot affect later queries.
  // It is added on the failing path too.
  if (successor != nullptr) solver->add_clause(~act);
  std::sort(out.begin(), out.end(), cube_lt);
  if (successor == nullptr) solver->end_temp_clauses();
  return result;
}

// Replays the recorded chain on a separate solver with models on, leaving the main solver
// untouched. The result is -1 for a finite trace and -2 if there is no chain or it cannot be
// replayed.
int IC3SatCexHandler::operator()(CubeList& out) {
  const CubeList& chain = state->cex_trace;
  if (chain.empty()) return -2;
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  std::unique_ptr<IC3SatSolver> solver(factory->new_satsolver(mm, state->options, true, true));
  Unroller u(mm);
  solver->add_formula(u.at_time(mm->init(), 0), TheoryLit());
  for (size_t i = 0; i < chain.size(); ++i) {
    for (TheoryLit l : chain[i]) {
      solver->add_formula(u.at_time(lit_term(tm, l), static_cast<int>(i)), TheoryLit());
    }
    // Transitions link neighbouring steps only: a chain of three cubes gets them at steps 0 and 1,
    // and none leaves the last cube.
    if (i + 1 < chain.size()) solver->add_formula(u.at_time(mm->trans(), static_cast<int>(i)), {});
  }
  // A chain that no run of the model follows leaves no model to read: its
  // values would be garbage, and over SMT there would be no model at all.
  if (!solver->solve({})) return -2;
  // A chain of one cube has no step to explain, so its entry is the state alone; longer chains
  // give each cube together with the inputs of its step.
  if (chain.size() == 1) {
    out.emplace_back();
    get_cex_state(u, *solver, 0, out.back());
  } else {
    for (size_t i = 0; i < chain.size(); ++i) {
      out.emplace_back();
      get_cex_inputs(chain[i], u, *solver, static_cast<int>(i), out.back());
    }
  }
  return -1;
}

// Values are looked up on the copy of the variable at the given step, but the literals are written
// over the untimed variable, so each entry of the trace reads like an ordinary cube.
void IC3SatCexHandler::append_values(const TermList& vars, Unroller& u, IC3SatSolver& solver,
                                     int step, Cube& out) {
  for (const Term_* v : vars) {
    const lbool value = solver.get_model_value(TheoryLit(u.at_time(v, step)));
    if (value == l_True) {
      out.emplace_back(v);
    } else if (value == l_False) {
      out.emplace_back(v, true);
    }
  }
}

void IC3SatCexHandler::get_cex_state(Unroller& u, IC3SatSolver& solver, int step, Cube& out) {
  append_values(state->model->statevars(), u, solver, step, out);
}

void IC3SatCexHandler::get_cex_inputs(const Cube& cube, Unroller& u, IC3SatSolver& solver, int step,
                                      Cube& out) {
  out = cube;
  append_values(state->model->inputs(), u, solver, step, out);
}

IC3SatLiveHandler::IC3SatLiveHandler() = default;

IC3SatLiveHandler::~IC3SatLiveHandler() = default;

int32_t IC3SatLiveHandler::mode() const {
  return state->options->live.mode;
}

// Resets K and takes the model's property as the starting point that later increments build on.
// Only the helper for the chosen mode is built here; the solver receives nothing until
// operator()() runs.
void IC3SatLiveHandler::init(IC3State* s) {
  IC3Module::init(s);
  k = 0;
  current_property = s->model->properties()[s->prop_idx].formula;
  if (mode() == 1) {
    // Ranking functions need numbers: a Boolean model has none, and the
    // Boolean prover could not hold the ranking mode's counter.
    bool& ranking = s->options->live.l2s_use_ranking;
    const OptionOverride<bool> keep(ranking, ranking && !s->model->is_all_bool());
    encoder =
        std::make_unique<LiveEncoder>(s->logger, s->model, s->options, current_property, false);
  }
  if (mode() == 2 && s->options->live.klive_use_bmc) {
    bmc.reset();
    // The BMC prover searches lassos: its own k-liveness mode is off while
    // it is set up.
    const OptionOverride<bool> lasso(s->options->bmc.use_kliveness, false);
    bmc = std::make_unique<BmcProver>(s->logger, s->model, s->options);
    bmc->initialize(s->prop_idx);
  }
}

void IC3SatLiveHandler::get_counterexample_diverging_vars(TermList& out) {
  if (bmc != nullptr) bmc->get_counterexample_diverging_vars(out);
}

void IC3SatLiveHandler::operator()() {
  if (mode() == 1) {
    encoder->encode({}, {});
    add_encoding();
  }
  if (mode() == 2) increment_klive();
}

// Adds to what do_initialize loaded under the same labels, so the queries see the model and the
// encoding together.
void IC3SatLiveHandler::add_encoding() {
  state->solver->add_formula(encoder->get_init(), state->init_label);
  state->solver->add_formula(encoder->get_trans(), state->trans_label);
  add_new_bad(state->model->get_term_manager()->make_not(encoder->get_prop()));
}

// Repeats the replay of the plain trace handler, with the encoder's initial and transition
// formulas conjoined to the model's, because the encoding is not part of the model itself.
int IC3SatLiveHandler::lasso_trace(CubeList& out) {
  const CubeList& chain = state->cex_trace;
  if (chain.empty()) return -2;
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  std::unique_ptr<IC3SatSolver> solver(
      IC3SolverFactory::get(state->options)->new_satsolver(mm, state->options, true, true));
  Unroller u(mm);
  solver->add_formula(u.at_time(tm->make_and(mm->init(), encoder->get_init()), 0), {});
  const Term_* trans = tm->make_and(mm->trans(), encoder->get_trans());
  for (size_t i = 0; i < chain.size(); ++i) {
    const int t = static_cast<int>(i);
    for (TheoryLit l : chain[i]) solver->add_formula(u.at_time(lit_term(tm, l), t), {});
    if (i + 1 < chain.size()) solver->add_formula(u.at_time(trans, t), {});
  }
  if (!solver->solve({})) return -2;
  for (size_t i = 0; i < chain.size(); ++i) {
    Cube& step = out.emplace_back();
    for (const TermList* vars : {&mm->statevars(), &mm->inputs()}) {
      for (const Term_* v : *vars) {
        const lbool value = solver->get_model_value(TheoryLit(u.at_time(v, static_cast<int>(i))));
        if (value != l_Undef) step.emplace_back(v, value == l_False);
      }
    }
  }
  // The loop is looked for in the finished trace, so all steps must be filled in first.
  return encoder->get_loop_index(out, {});
}

const Term_* IC3SatLiveHandler::getnext(const Term_* t) {
  return state->model->next(t);
}

// s stays true while the property has held at every earlier step; the new
// bad condition needs one more violation than the previous one.
const Term_* IC3SatLiveHandler::increment() {
  ++k;
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  // This is the property of the previous round, with the earlier flags already inside it, so each
  // call stacks one more flag on top.
  const Term_* p = current_property;
  sample = mm->new_state_var("sv");
  // The terms in one order whatever the compiler: the second conjunct first.
  const Term_* kept = tm->make_or(p, tm->false_term);
  sample_def = tm->make_and(tm->make_or(tm->make_not(p), sample), kept);
  mm->add_init_constraint(tm->make_iff(sample, tm->true_term));
  mm->add_trans_constraint(tm->make_iff(getnext(sample), sample_def));
  // For p = true, false, true, false the flag reads true, true, false, false, so p or flag first
  // fails at the second violation. Applied to that result, the next increment tolerates one more.
  current_property = tm->make_or(p, sample);
  return sample;
}

// Loads the latest flag into the running solver, which was filled before the flag existed; the
// constraints that increment put in the model do not reach it by themselves. It must follow
// increment, whose sample and sample_def it uses.
void IC3SatLiveHandler::add() {
  TermManager* tm = state->model->get_term_manager();
  state->solver->add_formula(tm->make_iff(sample, tm->true_term), state->init_label);
  state->solver->add_formula(tm->make_iff(getnext(sample), sample_def), state->trans_label);
  add_new_bad(tm->make_not(current_property));
}

const Term_* IC3SatLiveHandler::increment_klive() {
  const Term_* s = increment();
  add();
  return s;
}

// The unit clause on the old label disables the old bad formula permanently, and a fresh label
// carries the new one. Code that assumes the bad label must therefore read it from the state each
// time.
void IC3SatLiveHandler::add_new_bad(const Term_* bad) {
  TermManager* tm = state->model->get_term_manager();
  state->solver->add_clause(~state->bad_label);
  state->bad_label = state->solver->new_var();
  // A new bad condition leaves frames and transitions alone: the states
  // kept by failed pushes stay good.
  const uint64_t before = state->solver->num_permanent_formulas();
  state->solver->add_formula(bad, state->bad_label);
  // Counts how many permanent formulas the new condition added, so that they can be told apart
  // from changes to frames or transitions.
  state->bad_formulas += state->solver->num_permanent_formulas() - before;
  // Stored negated, as the condition that should hold: generalize_model_uc asserts it and
  // get_invariant_property returns it.
  state->bad_term = tm->make_not(bad);
}

// Advances the BMC search until it has covered the given depth. Progress is kept in bmc->k, so a
// depth already reached costs nothing. False means only that no violation has been found so far,
// or that there is no BMC prover.
bool IC3SatLiveHandler::check_cex(int depth) {
  if (bmc == nullptr) return false;
  while (bmc->k < depth) {
    if (bmc->step() == l_False) return true;
  }
  return false;
}

bool IC3SatLiveHandler::falsify(int depth) {
  return mode() == 2 && check_cex(depth);
}

int IC3SatLiveHandler::operator()(ProofObligation* o) {
  // Every state variable is a loop predicate: the lasso is real.
  if (mode() == 1) return 1;
  if (mode() != 2) return 2;
  // Asked before K is raised, so that a real lasso ends the run instead of leading to ever larger
  // bounds.
  if (check_cex(static_cast<int>(o->length()))) return 1;
  const int32_t max_k = state->options->live.klive_max_k;
  // A limit below 1 means no limit. With a limit of 3, K starts at 1, two reports raise it to 3,
  // and the third throws.
  if (max_k >= 1 && k >= max_k) {
    throw Prover::error("exceeded maximum K for K-liveness: ", -4);
  }
  increment_klive();
  last_k = k;
  return 0;
}

// Without a BMC prover k-liveness never reports a counterexample, so there
// is no trace to give; nor is there after a proof, when the BMC prover has
// found nothing.
int IC3SatLiveHandler::operator()(CubeList& out) {
  if (mode() == 1) return lasso_trace(out);
  if (mode() == 2 && bmc != nullptr && !state->cex_trace.empty()) {
    return bmc->get_counterexample_trace(out);
  }
  return -2;
}

// The unroller belongs to one model and is rebuilt for each run; at_time needs it to exist.
void IC3SatDebugger::init(IC3State* s) {
  IC3Module::init(s);
  unroller = std::make_unique<Unroller>(s->model);
}

IC3SatSolver* IC3SatDebugger::new_satsolver() {
  return get_factory()->new_satsolver(state->model, state->options, true, true);
}

const Term_* IC3SatDebugger::at_time(const Term_* t, int step) {
  return unroller->at_time(t, step);
}

const Term_* IC3SatDebugger::get_init() const {
  return state->model->init();
}

const Term_* IC3SatDebugger::get_trans() const {
  return state->model->trans();
}

IC3SolverFactory* IC3SatDebugger::get_factory() {
  return IC3SolverFactory::get(state->options);
}

// The core is handed the addresses of this object's own modules, so it must not outlive them. The
// main solver is requested without model generation, unlike the solvers that rebuild traces.
IC3Sat::IC3Sat(Logger* logger, ModelManager* model, OptionsManager* options)
    : IC3CoreProver(model, "Boolean IC3", true, true),
      factory(IC3SolverFactory::get(options)),
      initializer(factory, false),
      cex_handler(factory) {
  core = std::make_unique<IC3Core>(logger, model, options, &initializer, &extractor,
                                   &model_generalizer, &cube_generalizer, &cex_handler,
                                   &cube_blocker, &live_handler, nullptr, nullptr, &debugger);
}

// The core is a member of the base class and would otherwise be destroyed after the modules it
// points to.
IC3Sat::~IC3Sat() {
  core.reset();
}

lbool IC3CoreProver::prove(int prop_idx) {
  if (!live_supported && model->properties()[prop_idx].property_kind == Property::LIVENESS) {
    throw Prover::error(
        std::string("liveness checking is not available in the ") + name + " prover", -1);
  }
  // Dropped before the search, so that a run that proves the property or throws cannot hand out
  // the trace of an earlier one.
  confirmed.clear();
  confirmed_loop = -2;
  const lbool r = core->prove(prop_idx);
  if (r != l_False || !confirms_trace) return r;
  // The chain of obligations that ended the search says only that each
  // cube reaches the next through the frames; a faulty predecessor would
  // make it no run at all. With no abstraction to refine there is nothing
  // to go on searching with, so the run is refused before the property is
  // called violated, rather than after, when its trace is asked for.
  confirmed_loop = core->get_counterexample_trace(confirmed);
  if (confirmed_loop == -2) {
    throw Prover::error("the counterexample found could not be confirmed on the model", -1);
  }
  return r;
}

int IC3CoreProver::get_counterexample_trace(CubeList& out) {
  // With nothing confirmed the question goes to the core; otherwise the stored trace is appended
  // to out without solving again.
  if (confirmed_loop == -2) return core->get_counterexample_trace(out);
  out.insert(out.end(), confirmed.begin(), confirmed.end());
  return confirmed_loop;
}

// Only k-liveness keeps its encoding (the counter or the flags) in the
// model; liveness to safety adds its copies to the solver alone. A run over
// an abstraction of the model proves its invariant of that, not of the
// model.
const Term_* IC3CoreProver::get_invariant_property() const {
  const IC3State& s = core->get_state();
  if (s.prop_idx < 0 || s.model != model || s.options->live.mode != 2 ||
      model->properties()[s.prop_idx].property_kind != Property::LIVENESS) {
    return nullptr;
  }
  return s.bad_term;
}

// The caller takes ownership of the returned object.
Prover::LearntInfo* IC3CoreProver::get_learnt_info() {
  auto info = std::make_unique<IC3SatLearntInfo>();
  get_learnt_clauses(info->clauses);
  return info.release();
}

// Without a final invariant, anything left in out is discarded and the clauses of the last frame
// are used. With no frames at all the list stays empty.
void IC3CoreProver::get_learnt_clauses(CubeList& out) {
  if (!core->get_final_invariant(out)) {
    out.clear();
    if (core->num_frames() > 0) core->get_all_clauses(out, core->num_frames() - 1);
  }
}

// A null pointer or the learnt info of another kind of prover fails the cast and is ignored. The
// core receives the address of the clause list inside info, not a separate copy.
void IC3CoreProver::set_learnt_info(LearntInfo* info) {
  if (auto* sat = dynamic_cast<IC3SatLearntInfo*>(info)) core->set_initial_clauses(&sat->clauses);
}

}  // namespace brox::ic3
