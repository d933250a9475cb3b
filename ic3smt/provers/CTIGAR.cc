/*
 * Runs IC3 over predicate abstractions of concrete states. The core's solver model becomes a
 * concrete cube, which the model generaliser shrinks by refutation and turns into the predicates
 * it decides. The obligation manager carries the concrete cube and a count of abstraction failures
 * from one obligation to the next through a one-place store, so generalisation must fall between
 * the predecessor query and the creation of its obligation. Where abstract and concrete
 * consecution disagree, interpolants give new atoms to the predicate set held by the initialiser,
 * which the other modules share. A counterexample from the core is replayed before it is reported.
 */
#include "ic3smt/provers/CTIGAR.h"

#include <algorithm>
#include <memory>

#include "ic3smt/abstraction/SmtAbsRefiner.h"
#include "ic3smt/abstraction/SmtAbstractor.h"
#include "ic3smt/ic3/SmtGeneralizer.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/provers/WitnessChecker.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

namespace {

// The sign stays and only the atom moves to the next state, so the result has the order of c,
// which need not be the sorted order of the new literals.
Cube primed_of(ModelManager* mm, const Cube& c) {
  Cube out;
  for (TheoryLit l : c) out.emplace_back(mm->next(l.atom()), l.negative());
  return out;
}

}  // namespace

void CTIGARInitializer::init(IC3State* s) {
  IC3Module::init(s);
  ModelManager* mm = s->model;
  const Property& p = mm->properties()[static_cast<size_t>(s->prop_idx)];
  if (p.property_kind == Property::LIVENESS) {
    throw Prover::error("liveness not yet supported by CTIGAR", -1);
  }
  if (!mm->is_functional()) mm->make_functional();
  // Read only after make_functional, so the atoms come from the property as the model holds it
  // from then on.
  const Term_* property = mm->properties()[static_cast<size_t>(s->prop_idx)].formula;
  add_predicates({mm->init(), property});
  const CTIGAROptions& o = s->options->ctigar;
  if (o.refine_add_extra_preds) {
    // The interpolation refiner's initial predicates add the model's own
    // to the atoms of init and property.
    SmtAbstractor abstractor(mm, true);
    std::unique_ptr<SmtAbsRefiner> refiner(factory->new_absrefiner(&abstractor, s->options));
    refiner->initialize(property);
    const TermList& initial = refiner->get_initial_predicates();
    size_t n = initial.size();
    // The cap applies to the refiner's predicates alone; atoms of init and the property are always
    // taken. With a cap of 10 and 25 offered, the first 10 go in; 0 means no cap.
    if (o.max_init_preds > 0) n = std::min(n, static_cast<size_t>(o.max_init_preds));
    add_predicates(TermList(initial.begin(), initial.begin() + static_cast<std::ptrdiff_t>(n)));
  }
  num_predicates = static_cast<uint32_t>(predicates.size());
}

// One seen set serves all the formulas, so an atom they share is collected once. The constants are
// skipped because they tell no states apart, and the count rises only when the set did not hold
// the atom yet.
void CTIGARInitializer::add_predicates(const TermList& formulas) {
  TermManager* tm = state->model->get_term_manager();
  hsh::HashSet<const Term_*> seen;
  TermList atoms;
  for (const Term_* f : formulas) collect_atoms(tm, f, seen, atoms);
  for (const Term_* a : atoms) {
    if (a == tm->true_term || a == tm->false_term) continue;
    if (predicates.insert(a).second) ++num_predicates;
  }
}

// The model must be built before values are read. A variable without a value is left out, so the
// cubes may be partial. Both are sorted by cube_lt, and the frame plays no part.
bool CTIGARModelExtractor::operator()(int, Cube& state_cube, Cube& inputs) {
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  IC3SatSolver* solver = state->solver;
  solver->build_smt_model();
  auto read = [&](const TermList& vars, Cube& out) {
    for (const Term_* v : vars) {
      const Term_* value = solver->get_smt_model_value(v);
      if (value != nullptr) out.push_back(literal_of(tm, make_value_equal(tm, v, value)));
    }
    std::sort(out.begin(), out.end(), cube_lt);
  };
  read(mm->statevars(), state_cube);
  read(mm->inputs(), inputs);
  return true;
}

void CTIGARModelGeneralizer::init(IC3State* s) {
  IC3Module::init(s);
  // The solver has the property of one run built in, so a new run must not inherit it.
  lifting.reset();
}

void CTIGARModelGeneralizer::renew_lifting_solver() {
  // One solver serves twelve calls: the one that creates it, then eleven that find uses at 0 to
  // 10. The next finds 11 and builds a new one, which sheds the clauses and variables gathered for
  // past successors. The labels belong to the solver and are made anew with it.
  if (lifting != nullptr && uses++ < 11) return;
  uses = 0;
  ModelManager* mm = state->model;
  lifting.reset(factory->new_satsolver(mm, state->options, true, true));
  successor_label = lifting->new_var();
  no_successor_label = lifting->new_var();
  lifting->add_formula(mm->trans(), successor_label);
  lifting->add_formula(mm->properties()[static_cast<size_t>(state->prop_idx)].formula,
                       no_successor_label);
}

// The core holds the negations of the assumptions used, so l is kept when ~l is in it. The output
// is cleared before the cube is read, so the two must be different objects.
void CTIGARModelGeneralizer::keep_core(const Cube& cube, Cube& out) {
  lifting->get_unsat_core(core);
  out.clear();
  for (TheoryLit l : cube) {
    if (core.contains(~l)) out.push_back(l);
  }
}

void CTIGARModelGeneralizer::operator()(int, const Cube& s, const Cube& inputs,
                                        const Cube* successor, Cube& out) {
  TimeAccumulator timer(state->generalize_model_time);
  renew_lifting_solver();
  TheoryLit b;
  assumptions.clear();
  if (successor != nullptr) {
    // A fresh literal switches on the clause "not the successor" for this call only, since the
    // solver is reused with other successors.
    b = lifting->new_var();
    Clause clause;
    for (TheoryLit l : *successor) clause.push_back(~l);
    clause.push_back(~b);
    lifting->add_clause(clause);
    assumptions = {b, successor_label};
  } else {
    assumptions = {no_successor_label};
  }
  // Labels and inputs come first, so cutting back to this length later drops just the concrete
  // state literals and lets the abstract ones take their place.
  const size_t prefix = assumptions.size() + inputs.size();
  assumptions.insert(assumptions.end(), inputs.begin(), inputs.end());
  assumptions.insert(assumptions.end(), s.begin(), s.end());
  out = s;
  // Every successor of the state under the inputs lies in the successor
  // cube (or, without one, the state violates the property): the core of
  // the refutation names the state literals that matter.
  if (state->options->ctigar.use_lifting && !lifting->solve(assumptions)) keep_core(s, out);
  if (successor == nullptr) {
    Cube concrete = out;
    extract_abstract_cube(concrete, out);
    return;
  }
  // Handed over before the abstract cube is tried: if that cube fails to force the successor, this
  // lifted state must travel with the obligation.
  obligations->set_concrete_cube(out);
  Cube a;
  extract_abstract_cube(out, a);
  assumptions.resize(prefix);
  assumptions.insert(assumptions.end(), a.begin(), a.end());
  // Satisfiable means some state in the abstract cube can leave the successor under these inputs,
  // so the whole abstract cube is used and its concrete state stays stored. Otherwise the abstract
  // cube suffices by itself, is cut to its core, and the concrete cube is dropped.
  if (lifting->solve(assumptions)) {
    out = a;
    ++num_lifting_abstraction_failures;
  } else {
    keep_core(a, out);
    obligations->clear_concrete_cube();
    ++num_lifting_abstraction_successes;
  }
  // Satisfies the successor clause for good, so it cannot constrain later calls.
  lifting->add_clause(~b);
}

// Turns the cube into a substitution and keeps each predicate that becomes a constant. With x = 3
// in the cube, x <= 5 becomes 3 <= 5 and joins positively once it folds to true; a predicate that
// still depends on a variable without a value is left out. A positive equality replaces its state
// variable, on whichever side it stands; any other literal replaces its whole atom by its truth
// value.
void CTIGARModelGeneralizer::extract_abstract_cube(const Cube& concrete, Cube& out) {
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  hsh::HashMap<const Term_*, const Term_*> subst;
  for (TheoryLit l : concrete) {
    const Term_* a = l.atom();
    if (!l.negative() && tm->get_tag(a->get_symbol()) == SymbolTag::EQ && a->get_arity() == 2) {
      const Term_* x = a->get_child(0);
      const Term_* c = a->get_child(1);
      if (mm->is_statevar(x)) {
        subst[x] = c;
      } else {
        subst[c] = x;
      }
    } else {
      subst[a] = l.negative() ? tm->false_term : tm->true_term;
    }
  }
  out.clear();
  std::vector<bool> marks;
  for (const Term_* p : initializer->predicates) {
    hsh::HashMap<const Term_*, const Term_*> map = subst;
    const Term_* r = tm->substitute(p, map, marks, false);
    if (r == tm->true_term) out.emplace_back(p);
    if (r == tm->false_term) out.emplace_back(p, true);
  }
  std::sort(out.begin(), out.end(), cube_lt);
}

bool CTIGARCexHandler::operator()(ProofObligationQueue& queue) {
  if (!refine_abstraction(queue.top())) return true;
  while (!queue.empty()) queue.pop();
  return false;
}

// A predecessor's count exceeds its successor's just where the successor's abstract cube failed
// and its concrete cube passed. The walk towards the property refines at each such drop: counts 2,
// 2, 1, 1, 0 give steps at the first 1 and at the 0. A count of 0 at the start means there is
// nothing to refine, and a step limit of 0 means no limit.
bool CTIGARCexHandler::refine_abstraction(ProofObligation* o0) {
  int32_t a = static_cast<CTIGARProofObligation*>(o0)->caf_count;
  if (a <= 0) return false;
  const int32_t max_steps = state->options->ctigar.refine_max_steps;
  int32_t steps = 0;
  for (ProofObligation* o = o0; o != nullptr && a > 0; o = o->next) {
    if (max_steps != 0 && steps >= max_steps) break;
    auto* co = static_cast<CTIGARProofObligation*>(o);
    if (co->caf_count >= a) continue;
    TermList found;
    refine_step(co->concrete_cube.empty() ? nullptr : &co->concrete_cube, o->frame, found, &found);
    initializer->add_predicates(found);
    a = co->caf_count;
    ++steps;
  }
  return steps > 0;
}

bool CTIGARCexHandler::refine_step(const Cube* concrete, int k, TermList& preds, TermList* extra) {
  ++num_refinements;
  TimeAccumulator timer(refinement_time);
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  SmtGeneralizer g(mm, state->options);
  g.begin_compute();
  // Declared after g, so end_compute runs on every return path while g still exists.
  struct End {
    SmtGeneralizer& g;
    ~End() { g.end_compute(); }
  } end{g};
  add_previous_frame(g, *state, k);
  if (concrete == nullptr) return false;
  g.add_frame_cube(*concrete);
  const Term_* itp = g.interpolant(*concrete);
  if (itp == nullptr) return false;
  TermList parts{itp}, found;
  // Nested conjunctions are flattened: and(p, and(q, r)) yields p, q and r. The interpolant speaks
  // of the next state, so each part is mapped back to current variables before it can serve as a
  // predicate.
  while (!parts.empty()) {
    const Term_* t = parts.back();
    parts.pop_back();
    if (t->get_symbol() == tm->and_symbol) {
      for (uint64_t i = t->get_arity(); i-- > 0;) parts.push_back(t->get_child(i));
    } else {
      found.push_back(mm->cur(t));
    }
  }
  std::sort(found.begin(), found.end(), term_lt);
  if (extra != nullptr && state->options->ctigar.refine_add_extra_preds) {
    hsh::HashSet<const Term_*> seen;
    TermList atoms;
    collect_atoms(tm, itp, seen, atoms);
    for (const Term_*& t : atoms) t = mm->cur(t);
    std::sort(atoms.begin(), atoms.end(), term_lt);
    extra->insert(extra->end(), atoms.begin(), atoms.end());
  }
  preds.insert(preds.end(), found.begin(), found.end());
  return true;
}

// Takes over the stored count and concrete cube, and empties the cube so that no later obligation
// gets it. An obligation without a successor starts a new chain: count 0 and no concrete state.
// Clearing expects_concrete makes the generaliser's later calls leave the store alone until the
// next predecessor is found.
ProofObligation* CTIGARProofObligationManager::operator()(const Cube* cube, int frame, int depth,
                                                          ProofObligation* next) {
  info = false;
  expects_concrete = false;
  int32_t count = stored_count;
  if (next == nullptr) {
    stored_cube.clear();
    stored_count = 0;
    count = 0;
  }
  // An abstract cube can take in initial states although the concrete
  // state behind it is none; the frames above 0 hold every initial state,
  // so such a cube cannot be blocked there. It ends an abstract
  // counterexample as a cube at frame 0 does, and goes to the
  // counterexample handler, which refines or confirms it.
  if (frame > 0 && state->is_initial(*cube)) frame = 0;
  auto* o = new CTIGARProofObligation(cube, frame, depth, count);
  o->concrete_cube.swap(stored_cube);
  stored_cube.clear();
  o->next = next;
  return o;
}

// Entered with the abstract cube's predecessor in s, i and t. Returns 0 when s has been replaced
// by a strengthened cube blocked at frame k, and 1 when s is a predecessor to pursue. If the
// concrete cube has a predecessor of its own, that one replaces the abstract one and the count
// stays.
int CTIGARProofObligationManager::operator()(ProofObligation* o, int k, Cube& s, Cube& i, Cube& t) {
  auto* co = static_cast<CTIGARProofObligation*>(o);
  int32_t n = co->caf_count;
  if (!co->concrete_cube.empty()) {
    Cube cs, ci, ct;
    if (try_concrete_consecution(co->concrete_cube, k, cs, ci, ct)) {
      ++num_consecution_abstraction_failures;
      const int32_t threshold = state->options->ctigar.refine_caf_threshold;
      Cube refined;
      // With a threshold of 3, counts 0 to 2 just pass on one higher, and refinement is first
      // tried at 3. If it fails, the count still grows and the abstract predecessor is pursued. A
      // threshold of 0 leaves refinement to the counterexample handler.
      if (threshold != 0 && n >= threshold &&
          refine_cube(k, *co->cube, co->concrete_cube, refined)) {
        s.swap(refined);
        store(n, co->concrete_cube);
        return 0;
      }
      ++n;
    } else {
      s.swap(cs);
      i.swap(ci);
      t.swap(ct);
    }
  }
  // The full state is stored first; the generaliser then replaces it with the lifted one or clears
  // it.
  store(n, s);
  expects_concrete = true;
  return 1;
}

void CTIGARProofObligationManager::operator()(ProofObligation* o, int) {
  const auto* co = static_cast<const CTIGARProofObligation*>(o);
  store(co->caf_count, co->concrete_cube);
}

bool CTIGARProofObligationManager::try_concrete_consecution(const Cube& concrete, int k, Cube& s,
                                                            Cube& i, Cube& t) {
  Cube c = concrete;
  std::sort(c.begin(), c.end(), cube_lt);
  const Cube primed = primed_of(state->model, c);
  // Selects frame k - 1 by its labels: those below k - 1 are off and the rest on, so for k = 3
  // labels 0 and 1 are negated and 2 onwards assumed. The initial states are switched on only for
  // k = 1, where the previous frame is frame 0.
  std::vector<TheoryLit> a{~state->bad_label, k == 1 ? state->init_label : ~state->init_label,
                           state->trans_label};
  for (size_t j = 0; j < state->frame_labels.size(); ++j) {
    a.push_back(static_cast<int>(j) < k - 1 ? ~state->frame_labels[j] : state->frame_labels[j]);
  }
  a.insert(a.end(), primed.begin(), primed.end());
  // The query is relative to the cube itself: under f the current state must lie outside c, so a
  // step from c into c does not count as a predecessor. The clause is retired by the unit ~f after
  // the model has been read.
  const TheoryLit f = state->solver->new_var();
  state->add_cube_as_clause(c, ~f);
  a.push_back(f);
  const bool sat = state->solve(a, false);
  if (sat) {
    s.clear();
    i.clear();
    (*extractor)(k - 1, s, i);
    t = primed;
  }
  state->solver->add_clause(~f);
  return !sat;
}

bool CTIGARProofObligationManager::refine_cube(int k, const Cube& abstract, const Cube& concrete,
                                               Cube& out) {
  TermManager* tm = state->model->get_term_manager();
  TermList preds, extra;
  // The result may be ignored: without an interpolant no part is added, and the final check judges
  // the abstract cube as it stands.
  cex_handler->refine_step(&concrete, k, preds, &extra);
  out = abstract;
  for (const Term_* p : preds) {
    const TheoryLit l = literal_of(tm, p);
    // A part that is no literal cannot join a cube; the check below tells
    // whether the cube is blocked without it.
    if (is_atom(tm, l.atom())) out.push_back(l);
  }
  // The predicates are kept even if the strengthened cube fails the check, so later abstractions
  // can use them.
  initializer->add_predicates(preds);
  initializer->add_predicates(extra);
  // A part of the interpolant may already be in the abstract cube, and unique removes only
  // neighbouring duplicates.
  std::sort(out.begin(), out.end(), cube_lt);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  // The core takes the cube as blocked at frame k: it must exclude the
  // initial states and have no predecessor in frame k - 1.
  Cube s, i, t;
  return !state->is_initial(out) && try_concrete_consecution(out, k, s, i, t);
}

// The factory is declared before the modules that take it, so it is set when they are built. The
// modules are linked to each other before the core receives them.
CTIGAR::CTIGAR(Logger* logger, ModelManager* model, OptionsManager* options)
    : model(model),
      logger(logger),
      factory(IC3SolverFactory::get(options)),
      initializer(factory),
      cex_handler(factory),
      cube_blocker(options->ic3smt.cube_semsub) {
  extractor.initializer = &initializer;
  model_generalizer.initializer = &initializer;
  model_generalizer.obligations = &obligations;
  model_generalizer.factory = factory;
  cex_handler.initializer = &initializer;
  obligations.initializer = &initializer;
  obligations.extractor = &extractor;
  obligations.cex_handler = &cex_handler;
  core = std::make_unique<IC3Core>(logger, model, options, &initializer, &extractor,
                                   &model_generalizer, &cube_generalizer, &cex_handler,
                                   &cube_blocker, nullptr, &obligations, nullptr, nullptr);
}

CTIGAR::~CTIGAR() {
  // The core was given pointers to the modules beside it, so it goes first.
  core.reset();
}

lbool CTIGAR::prove(int prop_idx) {
  const lbool r = core->prove(prop_idx);
  if (r != l_False) return r;
  // A counterexample that no refinement looked at may be spurious: it is
  // reported only when it replays on the model.
  CubeList trace;
  core->get_counterexample_trace(trace);
  if (WitnessChecker(model, factory).check_unsafe(static_cast<size_t>(prop_idx), trace)) {
    return l_False;
  }
  (*logger)("IC3") << loglevel(3) << "CTIGAR: counterexample does not replay" << endlog;
  return l_Undef;
}

int CTIGAR::get_counterexample_trace(CubeList& out) {
  out.clear();
  return core->get_counterexample_trace(out);
}

StatList CTIGAR::get_stats() {
  StatList out = core->get_stats();
  add_stat(out, "num_predicates", initializer.num_predicates);
  add_stat(out, "num_refinements", cex_handler.num_refinements);
  add_stat(out, "refinement_time", cex_handler.refinement_time);
  add_stat(out, "num_lifting_abstraction_successes",
           model_generalizer.num_lifting_abstraction_successes);
  add_stat(out, "num_lifting_abstraction_failures",
           model_generalizer.num_lifting_abstraction_failures);
  add_stat(out, "num_consecution_abstraction_failures",
           static_cast<uint64_t>(obligations.num_consecution_abstraction_failures));
  return out;
}

}  // namespace brox::ic3
