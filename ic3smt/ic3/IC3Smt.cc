#include "ic3smt/ic3/IC3Smt.h"

#include <algorithm>

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

namespace {

// Every atom of t: Boolean-valued subterms that are no connective.
void collect_atoms(TermManager* tm, const Term_* t, hsh::HashSet<const Term_*>& seen,
                   TermList& out) {
  TermList stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (is_atom(tm, u)) {
      out.push_back(u);
      continue;
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
}

}  // namespace

void IC3SmtInitializer::init(IC3State* s) {
  IC3SatInitializer::init(s);
  s->model->remove_ites();
  atoms.clear();
}

void IC3SmtInitializer::operator()() {
  IC3SatInitializer::operator()();
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  hsh::HashSet<const Term_*> seen;
  TermList found;
  collect_atoms(tm, mm->init(), seen, found);
  collect_atoms(tm, mm->trans(), seen, found);
  collect_atoms(tm, mm->properties()[state->prop_idx].formula, seen, found);
  std::sort(found.begin(), found.end(), term_lt);
  for (const Term_* a : found) {
    atoms.insert(a);
    state->solver->ensure_var(a);
  }
}

void IC3SmtInitializer::add_atoms(const Cube& lits) {
  for (TheoryLit l : lits) {
    if (atoms.insert(l.atom()).second) state->solver->ensure_var(l.atom());
  }
}

bool IC3SmtModelExtractor::is_state(const Term_* atom) {
  ModelManager* mm = state->model;
  return mm->is_state_predicate(atom, true) && !mm->is_input_predicate(atom);
}

bool IC3SmtModelExtractor::operator()(int, Cube& state_cube, Cube& others) {
  for (const Term_* a : initializer->atoms) {
    const lbool v = state->solver->get_model_value(TheoryLit(a));
    if (v == l_Undef) continue;
    const TheoryLit l(a, v == l_False);
    (is_state(a) ? state_cube : others).push_back(l);
  }
  return true;
}

void IC3SmtModelGeneralizer::init(IC3State* s) {
  IC3SatModelGeneralizer::init(s);
  reset();
}

void IC3SmtModelGeneralizer::reset() {
  preimage = std::make_unique<SmtPreimage>(state->model, state->options);
}

void IC3SmtModelGeneralizer::operator()(int frame, const Cube& state_cube, const Cube& others,
                                        const Cube* successor, Cube& out) {
  if (successor == nullptr) {
    IC3SatModelGeneralizer::operator()(frame, state_cube, others, nullptr, out);
  } else {
    TimeAccumulator timer(state->generalize_model_time);
    if (state->model->get_features() == FEAT_BOOL) {
      out = state_cube;
    } else {
      ++num_preimages;
      {
        TimeAccumulator ptimer(preimage_time);
        (*preimage)(state_cube, others, *successor, out);
      }
      std::sort(out.begin(), out.end(), cube_lt);
      out.erase(std::unique(out.begin(), out.end()), out.end());
    }
  }
  (*state->logger)("IC3") << loglevel(5) << "preimage: " << state->cube2str(out) << endlog;
  initializer->add_atoms(out);
}

void IC3SmtCubeGeneralizer::init(IC3State* s) {
  IC3Module::init(s);
  generalizer.reset();
  if (enabled) generalizer = std::make_unique<SmtGeneralizer>(s->model, s->options);
}

void IC3SmtCubeGeneralizer::operator()(Cube& cube, int& k) {
  if (!enabled || state->model->get_features() == FEAT_BOOL) return;
  TimeAccumulator timer(generalization_time);
  SmtGeneralizer& g = *generalizer;
  g.begin_compute();
  struct End {
    SmtGeneralizer& g;
    ~End() { g.end_compute(); }
  } end{g};
  if (k == 1) {
    g.add_init();
  } else if (k > 1) {
    for (size_t i = static_cast<size_t>(k - 1); i < state->frames.size(); ++i) {
      for (const FrameCube& fc : state->frames[i]) {
        if (fc.active) g.add_frame_cube(fc.cube);
      }
    }
  }
  Cube candidate;
  if (!g.compute(cube, candidate) || state->is_initial(candidate)) return;
  ++num_generalizations;
  std::sort(candidate.begin(), candidate.end(), cube_lt);
  cube = candidate;
  initializer->add_atoms(cube);
}

int IC3SmtCexHandler::operator()(CubeList& out) {
  model_built = false;
  return IC3SatCexHandler::operator()(out);
}

TheoryLit IC3SmtCexHandler::make_model_equal(const Term_* var, const Term_* value) {
  TermManager* tm = state->model->get_term_manager();
  return literal_of(tm, make_value_equal(tm, var, value));
}

void IC3SmtCexHandler::get_cex_state(Unroller& u, IC3SatSolver& solver, int step, Cube& out) {
  if (!model_built) {
    model_built = true;
    solver.build_smt_model();
  }
  ModelManager* mm = state->model;
  for (const TermList* vars : {&mm->statevars(), &mm->inputs()}) {
    for (const Term_* v : *vars) {
      const Term_* at = u.at_time(v, step);
      if (at == nullptr) continue;
      const Term_* value = solver.get_smt_model_value(at);
      if (value == nullptr) continue;
      out.push_back(make_model_equal(v, value));
    }
  }
}

void IC3SmtCexHandler::get_cex_inputs(const Cube&, Unroller& u, IC3SatSolver& solver, int step,
                                      Cube& out) {
  get_cex_state(u, solver, step, out);
}

bool IC3SmtCubeBlocker::operator()(const Cube& cube, int k) {
  if (!enabled) return false;
  std::vector<TheoryLit>& a = state->assumptions;
  a.clear();
  a.push_back(~state->trans_label);
  a.push_back(~state->bad_label);
  a.push_back(k == 0 ? state->init_label : ~state->init_label);
  for (size_t i = 0; i < state->frame_labels.size(); ++i) {
    a.push_back(static_cast<int>(i) < k ? ~state->frame_labels[i] : state->frame_labels[i]);
  }
  a.insert(a.end(), cube.begin(), cube.end());
  return !state->solve(a, false);
}

IC3Smt::IC3Smt(Logger* logger, ModelManager* model, OptionsManager* options)
    : IC3CoreProver(model, "SMT IC3", false),
      factory(IC3SolverFactory::get(options)),
      initializer(factory),
      cube_generalizer(options->ic3smt.cubegen_use_itp),
      cex_handler(factory),
      cube_blocker(options->ic3smt.cube_semsub) {
  core = std::make_unique<IC3Core>(logger, model, options, &initializer, &extractor,
                                   &model_generalizer, &cube_generalizer, &cex_handler,
                                   &cube_blocker, nullptr, nullptr, nullptr, &debugger);
  extractor.initializer = &initializer;
  model_generalizer.initializer = &initializer;
  cube_generalizer.initializer = &initializer;
}

IC3Smt::~IC3Smt() {
  core.reset();
}

StatList IC3Smt::get_stats() {
  StatList out = core->get_stats();
  add_stat(out, "num_smt_generalizations", cube_generalizer.num_generalizations);
  add_stat(out, "smt_generalization_time", cube_generalizer.generalization_time);
  add_stat(out, "num_smt_preimages", model_generalizer.num_preimages);
  add_stat(out, "smt_preimage_time", model_generalizer.preimage_time);
  return out;
}

}  // namespace brox::ic3
