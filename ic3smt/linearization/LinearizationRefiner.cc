/*
 * Decides whether an abstract counterexample is real and, if not, strengthens the linearized model
 * so that it cannot return. The trace is unrolled into one path formula, which a fresh solver
 * checks again and again while the two refiners add lemmas that its models violate. Once the
 * formula is unsatisfiable, the lemmas are split into initial and transition constraints,
 * optionally reduced, and added to the model. If a model is confirmed instead, its values are
 * stored as a trace for get_counterexample_trace. The labels, lemmas and lemma store belong to one
 * refinement, while the learnt axioms last until init.
 */
#include "ic3smt/linearization/LinearizationRefiner.h"

#include <algorithm>
#include <string>

#include "ic3smt/core/Prover.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/linearization/AssignmentReducer.h"
#include "ic3smt/linearization/AxiomsReducer.h"
#include "ic3smt/linearization/LinearizationAbstractor.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::ic3 {

namespace {

// How often the series precision may grow on one model before the model is
// taken as one no lemma excludes.
constexpr int kMaxPrecisionSteps = 8;
// How many models of one refinement the transcendental lemmas may exclude.
// Where the interval check cannot decide a model (a value it cannot
// enclose, such as a logarithm), every pass adds tangents at points with
// ever longer rationals and the passes grow slower without end; the models
// it decides take one or two passes.
constexpr uint64_t kMaxTranscendentalPasses = 10;

}  // namespace

LinearizationRefiner::LinearizationRefiner(Logger* logger, LinearizationAbstractor* abstractor,
                                           ModelManager* model, OptionsManager* options)
    : logger(logger),
      abstractor(abstractor),
      model_manager(model),
      options(options),
      term_manager(model->get_term_manager()),
      unroller(std::make_unique<Unroller>(model)) {
  nra_refiner = std::make_unique<NraRefiner>(logger, options, this);
  nta_refiner = std::make_unique<NtaRefiner>(logger, options, this);
}

LinearizationRefiner::~LinearizationRefiner() = default;

void LinearizationRefiner::failure(const std::string& why) {
  // Does not return, which lets callers use it to end a branch without a return of their own.
  throw Prover::error("Linearization refinement failure: " + why, -1);
}

bool LinearizationRefiner::concrete_is_nonlinear() const {
  return (abstractor->get_model()->get_features() & FEAT_NA) != 0;
}

// Also drops the learnt axioms, which record the constraints already given to the model. After
// this call the same lemma can be added to the model a second time, so it belongs with a model
// that is set up anew.
void LinearizationRefiner::init() {
  refinement_prop = nullptr;
  path_formula = nullptr;
  cur_cache.clear();
  input_cache.clear();
  cex_trace.clear();
  bool_assignment.clear();
  reduced_assignment.clear();
  simple_bounds.clear();
  learnt_init_axioms.clear();
  learnt_trans_axioms.clear();
  lemma_store.clear();
  labels.clear();
  lemmas.clear();
  init_lemmas.clear();
  trans_lemmas.clear();
}

const Term_* LinearizationRefiner::lin_init_relation() const {
  return model_manager->init();
}
const Term_* LinearizationRefiner::lin_trans_relation() const {
  return model_manager->trans();
}

// A negative step leaves the atoms untimed. The cube {a, ¬b} at step 2 becomes a ∧ ¬b over the
// copies of step 2, and an empty cube becomes true.
const Term_* LinearizationRefiner::cube2term(const Cube& cube, int step) {
  const Term_* r = term_manager->true_term;
  for (TheoryLit l : cube) {
    const Term_* a = step >= 0 ? unroller->at_time(l.atom(), step) : l.atom();
    r = term_manager->make_and(r, l.negative() ? term_manager->make_not(a) : a);
  }
  return r;
}

const Term_* LinearizationRefiner::get_prop(const Cube& cube) {
  return term_manager->make_not(cube2term(cube, -1));
}

// Returns true when the trace was excluded by new constraints, false when it is real or the model
// has nothing to refine. The last cube is the violation of the property, so the trace must not be
// empty.
bool LinearizationRefiner::refine(const CubeList& trace) {
  if ((abstractor->get_model()->get_features() & (FEAT_NA | FEAT_TRAN)) == 0) return false;
  TermManager* tm = term_manager;
  refinement_prop = get_prop(trace.back());
  path_formula = tm->true_term;
  (*logger)("IC3") << loglevel(4) << "Linearization Refiner: refining cex of length "
                   << trace.size() << endlog;
  // k counts transitions: three cubes give k = 2, with the initial formula at step 0 and the
  // transition formula at steps 0 and 1.
  const uint64_t k = trace.size() - 1;
  // Without transitions the loop below does not run, so the initial formula has to be added here.
  if (k == 0) path_formula = tm->make_and(path_formula, unroller->at_time(lin_init_relation(), 0));
  for (uint64_t i = 0; i < k; ++i) {
    if (i == 0)
      path_formula = tm->make_and(path_formula, unroller->at_time(lin_init_relation(), 0));
    path_formula =
        tm->make_and(path_formula, unroller->at_time(lin_trans_relation(), static_cast<int>(i)));
  }
  // Mode 1 ties the path to the cube of each step. Otherwise only the final violation is fixed,
  // and the solver may choose any path of the same length that reaches it.
  if (options->linearization.refine_mode == 1) {
    for (uint64_t d = 0; d <= k; ++d) {
      path_formula = tm->make_and(path_formula, cube2term(trace[d], static_cast<int>(d)));
    }
  } else {
    path_formula = tm->make_and(
        path_formula, unroller->at_time(tm->make_not(refinement_prop), static_cast<int>(k)));
  }
  return do_refine(k);
}

// The counterpart of refine for a violation in the initial state, given as a formula instead of a
// cube; there is no transition to unroll.
bool LinearizationRefiner::refine_initial(const Term_* bad) {
  if ((abstractor->get_model()->get_features() & (FEAT_NA | FEAT_TRAN)) == 0) return false;
  TermManager* tm = term_manager;
  refinement_prop = tm->make_not(bad);
  (*logger)("IC3") << loglevel(4) << "Linearization Refiner: refining initial state " << endlog;
  const Term_* bad_at_0 = unroller->at_time(tm->make_not(refinement_prop), 0);
  path_formula = tm->make_and(unroller->at_time(lin_init_relation(), 0), bad_at_0);
  const Symbol* f = abstractor->get_nra().get_fmul_symbol();
  if (get_fterms(tm, lin_init_relation(), f).empty() &&
      get_fterms(tm, refinement_prop, f).empty()) {
    return true;
  }
  return do_refine(0);
}

// Runs one refinement on the path formula set by the caller. The learnt axioms are deliberately
// not cleared here, since they can seed the next refinement and keep constraints from being added
// twice.
bool LinearizationRefiner::do_refine(uint64_t k) {
  refine_env.reset();
  options->quendleopts(OptionsManager::SOLVER).config.copy_to(solver_config);
  // Set on a copy of the configuration, so the shared options stay as they are. The loop in
  // check_unsat reads a model after each satisfiable check.
  solver_config.model_generation = true;
  refine_env = std::make_unique<brox::Environment>(solver_config, term_manager, false);
  lemma_store.clear();
  labels.clear();
  lemmas.clear();
  init_lemmas.clear();
  trans_lemmas.clear();
  cex_trace.clear();
  refine_env->assert_formula(path_formula);
  nra_refiner->init();
  nta_refiner->init();
  if (!check_unsat(k)) return false;
  extract_init_trans_lemmas(k);
  update_lin_model();
  return true;
}

// Alternates between solving and adding lemmas. True means that the path formula and the lemmas
// are unsatisfiable together; false means that a real trace is in cex_trace. A pass that neither
// confirms its model nor adds a lemma ends in an error, because the next check would meet the same
// problem.
bool LinearizationRefiner::check_unsat(uint64_t k) {
  collect_simp_bounds();
  add_starting_lemma(k);
  const LinearizationOptions& o = options->linearization;
  NraRefiner& nra = *nra_refiner;
  NtaRefiner& nta = *nta_refiner;
  for (uint64_t r = 0;; ++r) {
    (*logger)("IC3") << loglevel(4) << "Linearization Refiner: SMT Loop Iterartion " << r << endlog;
    print_stats();
    int result = 0;
    if (o.refine_axioms_unsatcore) {
      // Each lemma is guarded by its label, so the labels must be assumed for the lemmas to have
      // effect; the core then tells which of them mattered.
      const std::vector<TheoryLit> assumptions(labels.begin(), labels.end());
      result = refine_env->check_with_assumptions(assumptions);
    } else {
      result = refine_env->check();
    }
    if (result == 0) return true;
    // An undecided check would only be repeated unchanged.
    if (result != 1) failure();
    refine_env->compute_model();
    collect_bool_assignment();
    // Remembered to tell at the end of the pass whether any lemma was really new, as add_lemma
    // drops repeated instances.
    const size_t known = lemma_store.size();
    if (nra.requires_refinement()) {
      // The lemmas are added even if the search on the next line then finds a real model; they are
      // discarded together with this refinement's solver.
      const bool added = nra.smt_refine(k);
      const bool real = o.refine_sat_strategy && nra.try_find_model(k);
      if (real) {
        (*logger)("IC3") << loglevel(4) << "Linearization Refiner: "
                         << "Found NRA Model with SAT strategy " << endlog;
      }
      // The refinement model counts as a real trace only when a model with
      // the true products backs it, and no transcendental term is left.
      if (real && !nta.requires_refinement()) {
        // The values come from sat_env here, which is what the false passed for `main` selects.
        sat_env->compute_model();
        build_cex_trace(k, false, true);
        return false;
      }
      // The products are confirmed but transcendental terms remain, so these need a check of their
      // own before the trace counts as real.
      if (real && nta.try_check_sat(k, false)) {
        sat_env->compute_model();
        build_cex_trace(k, false, false);
        return false;
      }
      // With no product lemma and no transcendental term to refine, nothing could exclude this
      // model.
      if (!added && !nta.requires_refinement()) failure();
    }
    if (nta.requires_refinement()) {
      // r also counts passes that added only product lemmas. Passes 0 to 9 may add transcendental
      // lemmas; from pass 10 on, a model that still needs them raises an error with code −5
      // instead of the usual −1.
      if (r >= kMaxTranscendentalPasses) {
        throw Prover::error("refinement failure: transcendental refinement limit reached", -5);
      }
      nta.smt_refine(k);
      // No product needs refinement in the main model, so the trace is read from refine_env
      // instead of sat_env.
      if (o.refine_sat_strategy && !nra.requires_refinement() && nta.try_check_sat(k, true)) {
        build_cex_trace(k, true, false);
        return false;
      }
    }
    // Nothing new to exclude this model: tighter series bounds may still
    // find a lemma; otherwise the same check would come back.
    for (int tighter = 0;
         lemma_store.size() == known && nta.requires_refinement() && tighter < kMaxPrecisionSteps;
         ++tighter) {
      nta.smt_refine(k);
    }
    if (lemma_store.size() == known) failure();
  }
}

// The solver gets the instance of step k, while `lemmas` keeps the untimed term that can later
// become a model constraint. Repeats are recognised on the instance: one lemma added at steps 0
// and 1 takes two entries, each with its own label.
void LinearizationRefiner::add_lemma(const TermList& list, uint64_t k) {
  for (const Term_* l : list) {
    const Term_* t = unroller->at_time(l, static_cast<int>(k));
    if (!lemma_store.insert(t).second) continue;
    (*logger)("IC3") << loglevel(5) << "[add_lemma:" << __LINE__ << "] " << outterm(term_manager, t)
                     << endlog;
    lemmas.push_back(l);
    // labels[j] must stay the label of lemmas[j], since the extraction goes from core to lemma by
    // that index. Labels are therefore made even when they are not used as guards.
    labels.push_back(create_assumption_label(lemmas.size() - 1));
    if (options->linearization.refine_axioms_unsatcore) {
      // Reads as label → t, so the lemma is switched on only while its label is assumed.
      refine_env->assert_formula(term_manager->make_or(term_manager->make_not(labels.back()), t));
    } else {
      refine_env->assert_formula(t);
    }
  }
}

void LinearizationRefiner::add_starting_lemma(uint64_t k) {
  if (options->linearization.refine_reuse_axioms) {
    // In term-id order, so that a run does not depend on addresses.
    const auto sorted = [](const hsh::HashSet<const Term_*>& set) {
      TermList out;
      for (const Term_* t : set) out.push_back(t);
      std::sort(out.begin(), out.end(), term_lt);
      return out;
    };
    const TermList init = sorted(learnt_init_axioms);
    const TermList trans = sorted(learnt_trans_axioms);
    // Initial axioms hold at step 0 only, while transition axioms are repeated for each transition
    // 0 to k−1; with k = 0 none of the latter is added.
    add_lemma(init, 0);
    for (uint64_t i = 0; i < k; ++i) add_lemma(trans, i);
  }
  nra_refiner->add_starting_lemma(k);
  nta_refiner->add_starting_lemma(k);
}

const Term_* LinearizationRefiner::create_assumption_label(uint64_t i) {
  // The names start again at .lr0 in each refinement, which is possible because each one has its
  // own environment.
  return make_label(term_manager, ".lr" + std::to_string(i));
}

// True when no variable of t is a next-state variable, hence also for a term without variables.
// The answer is cached until init, so the roles of the variables must not change in between.
bool LinearizationRefiner::is_cur(const Term_* t) {
  if (const auto it = cur_cache.find(t); it != cur_cache.end()) return it->second;
  bool cur = true;
  for (const Term_* v : variables_of(term_manager, t))
    cur = cur && !model_manager->is_nextstatevar(v);
  cur_cache[t] = cur;
  return cur;
}

// Cached in the same way as is_cur; a term without variables has no input.
bool LinearizationRefiner::has_input(const Term_* t) {
  if (const auto it = input_cache.find(t); it != input_cache.end()) return it->second;
  bool input = false;
  for (const Term_* v : variables_of(term_manager, t))
    input = input || model_manager->is_inputvar(v);
  input_cache[t] = input;
  return input;
}

// Needs the unsatisfiable check to be the last one made on refine_env, because the core is read
// from it.
void LinearizationRefiner::extract_init_trans_lemmas(uint64_t k) {
  const LinearizationOptions& o = options->linearization;
  hsh::HashSet<const Term_*> core;
  if (o.refine_axioms_unsatcore) {
    for (TheoryLit l : refine_env->get_unsat_assumptions()) core.insert(l.atom());
  }
  TermList init, trans;
  for (size_t j = 0; j < lemmas.size(); ++j) {
    if (o.refine_axioms_unsatcore && !core.contains(labels[j])) continue;
    const Term_* l = lemmas[j];
    // Only a path without transitions yields initial constraints, and only from lemmas free of
    // next-state variables and inputs. Everything else is kept as a transition constraint.
    if (is_cur(l) && k == 0 && !has_input(l)) {
      init.push_back(l);
    } else {
      trans.push_back(l);
    }
  }
  if (o.refine_axioms_unsatcore) {
    (*logger)("IC3") << loglevel(4)
                     << "Linearization Refiner: SMT Lemmas Total|UnsatCore = " << lemmas.size()
                     << "|" << core.size() << endlog;
  } else {
    (*logger)("IC3") << loglevel(4) << "Linearization Refiner: SMT Lemmas = " << lemma_store.size()
                     << endlog;
  }
  // A lemma used at several steps can occur several times in these lists; update_lin_model filters
  // the repeats through the learnt sets.
  std::sort(init.begin(), init.end(), term_lt);
  std::sort(trans.begin(), trans.end(), term_lt);
  if (o.refine_reduce_axioms) {
    AxiomsReducer reduce(logger, options, term_manager, unroller.get());
    // The reducer appends to its outputs, which do_refine has emptied beforehand.
    reduce(path_formula, static_cast<unsigned>(k), init, trans, init_lemmas, trans_lemmas);
  } else {
    init_lemmas = init;
    trans_lemmas = trans;
  }
  // The length is fixed first because the loop appends to the same list. A lemma over x is added
  // for the next-state copy of x too, so each transition constrains both of its ends and the last
  // state of a path is covered as well.
  const size_t n = trans_lemmas.size();
  for (size_t j = 0; j < n; ++j) {
    if (is_cur(trans_lemmas[j])) trans_lemmas.push_back(model_manager->next(trans_lemmas[j]));
  }
  std::sort(init_lemmas.begin(), init_lemmas.end(), term_lt);
  std::sort(trans_lemmas.begin(), trans_lemmas.end(), term_lt);
}

void LinearizationRefiner::update_lin_model() {
  for (const Term_* l : init_lemmas) {
    // The insertion tells whether the axiom is new, so that a constraint learnt in an earlier
    // refinement is not added again.
    if (learnt_init_axioms.insert(l).second) model_manager->add_init_constraint(l);
  }
  for (const Term_* l : trans_lemmas) {
    if (learnt_trans_axioms.insert(l).second) model_manager->add_trans_constraint(l);
  }
}

void LinearizationRefiner::print_stats() {
  if ((abstractor->get_model()->get_features() & (FEAT_NA | FEAT_TRAN)) == 0) return;
  (*logger)("IC3") << loglevel(4) << "* total_lemmas_cnt = " << lemma_store.size() << endlog;
  if (nra_refiner->requires_refinement()) nra_refiner->print_stats();
  if (nta_refiner->requires_refinement()) nta_refiner->print_stats();
}

namespace {

// t holds the true exp, sin, log or pi: a term of the concrete model, not of
// the linearized one that the refinement's environments solve.
bool holds_true_function(TermManager* tm, const Term_* t) {
  struct Finder {
    TermManager* tm;
    bool found = false;
    VisitResult visit(const Term_* u, bool pre) {
      const Symbol* s = u->get_symbol();
      if (!pre || (s != tm->exp_symbol && s != tm->sin_symbol && s != tm->log_symbol &&
                   s != tm->pi_symbol)) {
        return PROCEED;
      }
      found = true;
      return STOP;
    }
  } finder{tm};
  TermVisitor<Finder> walk(finder, true);
  walk.visit(t, true);
  return finder.found;
}

}  // namespace

// `main` chooses the model: refine_env if true, otherwise sat_env, which must then exist and hold
// a model.
const Term_* LinearizationRefiner::get_model_value(const Term_* t, bool main) {
  // The environments give such a term a value of their own making (0),
  // which could confirm a spurious trace or refute a real one.
  if ((abstractor->get_model()->get_features() & FEAT_TRAN) != 0 &&
      holds_true_function(term_manager, t)) {
    return nta_refiner->true_value(t, main);
  }
  try {
    if (main) return refine_env->get_model_value(t);
    // sat_env has a term manager of its own, so the term is copied into it and the value is copied
    // back; callers compare the result by pointer with terms of term_manager.
    TermManager* own = sat_env->get_term_manager();
    const Term_* v = sat_env->get_model_value(own->copy_term(term_manager, t));
    return term_manager->copy_term(own, v);
  } catch (const Prover::error&) {
    // Passed on unchanged with its own code, while other exceptions are turned into a refinement
    // failure with code −1.
    throw;
  } catch (const Exception& e) {
    throw Prover::error(
        std::string("Linearization refinement failure: Error getting model") + e.what(), -1);
  }
}

QNumber LinearizationRefiner::get_model_num(const Term_* t, bool main) {
  const Term_* v = get_model_value(t, main);
  // The value has to be a numeral of the term manager; any other kind of value raises an error.
  const auto it = term_manager->number_values.find(v->get_symbol());
  if (it == term_manager->number_values.end()) {
    throw Prover::error(
        "Linearization refinement failure: Error getting model value for a variable ", -1);
  }
  return it->second;
}

TermList LinearizationRefiner::get_atoms(const Term_* f) {
  hsh::HashSet<const Term_*> seen;
  TermList out;
  collect_atoms(term_manager, f, seen, out);
  // Equal atoms become neighbours, which unique depends on, and the result follows term ids
  // instead of hash order.
  std::sort(out.begin(), out.end(), term_lt);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Records for each atom of the path formula the literal that is true in the main model: if x ≤ 3
// is false there, ¬(x ≤ 3) is stored. An atom with no definite truth value is an error.
void LinearizationRefiner::collect_bool_assignment() {
  bool_assignment.clear();
  reduced_assignment.clear();
  for (const Term_* a : get_atoms(path_formula)) {
    const Term_* v = get_model_value(a, true);
    if (v == term_manager->true_term) {
      bool_assignment.push_back(a);
    } else if (v == term_manager->false_term) {
      bool_assignment.push_back(term_manager->make_not(a));
    } else {
      failure("This should not happen");
    }
  }
  const LinearizationOptions& o = options->linearization;
  // Without either option reduced_assignment stays empty, so its users must not expect literals in
  // it.
  if (o.refine_sat_strategy_reduced_assignment || o.refine_reduced_assignment) {
    AssignmentReducer reduce(logger, options, term_manager);
    reduce(path_formula, bool_assignment, reduced_assignment);
  }
}

// Gathers the numerals that terms are compared with. The atoms x ≤ 3 and 5 ≤ y store 3 under x and
// 5 under y; on which side the numeral stood is not kept. refinement_prop must be set before, and
// the bounds of earlier refinements remain until init.
void LinearizationRefiner::collect_simp_bounds() {
  TermManager* tm = term_manager;
  TermList atoms;
  hsh::HashSet<const Term_*> seen;
  for (const Term_* f : {lin_init_relation(), lin_trans_relation(), refinement_prop}) {
    collect_atoms(tm, f, seen, atoms);
  }
  for (const Term_* a : atoms) {
    const Symbol* s = a->get_symbol();
    if (s != tm->rat_leq_symbol && s != tm->int_leq_symbol) continue;
    const bool n0 = tm->number_values.contains(a->get_child(0)->get_symbol());
    const bool n1 = tm->number_values.contains(a->get_child(1)->get_symbol());
    // Skips comparisons of two numerals, and those with no numeral at all.
    if (n0 == n1) continue;
    const Term_* c = n0 ? a->get_child(0) : a->get_child(1);
    const Term_* t = n0 ? a->get_child(1) : a->get_child(0);
    simple_bounds[t].insert(c);
  }
}

// A model that only bounds the transcendental terms gives the values of the
// variables, not of those terms: its trace has the variables alone.
void LinearizationRefiner::build_cex_trace(uint64_t k, bool main, bool with_functions) {
  cex_trace.clear();
  TermList init_ufs, trans_ufs;
  if (with_functions) {
    model_manager->get_init_uninterpreted_functions(init_ufs);
    model_manager->get_trans_uninterpreted_functions(trans_ufs, true);
  }
  TermList only_init;
  for (const Term_* u : init_ufs) {
    // The search needs trans_ufs in term_lt order; it is not sorted here, so the call that fills
    // it has to deliver that order.
    if (!std::binary_search(trans_ufs.begin(), trans_ufs.end(), u, term_lt)) {
      only_init.push_back(u);
    }
  }
  // Makes k + 1 cubes, one per state. Applications found only in the initial formula are evaluated
  // at step 0 alone.
  for (uint64_t i = 0; i <= k; ++i) {
    Cube& step = cex_trace.emplace_back();
    add_to_cex(model_manager->statevars(), step, i, main);
    add_to_cex(model_manager->inputs(), step, i, main);
    if (i == 0) add_to_cex(only_init, step, i, main);
    add_to_cex(trans_ufs, step, i, main);
  }
}

void LinearizationRefiner::add_to_cex(const TermList& terms, Cube& step, uint64_t i, bool main) {
  TermManager* tm = term_manager;
  const Symbol* fmul = abstractor->get_nra().get_fmul_symbol();
  for (const Term_* t : terms) {
    const Term_* timed = unroller->at_time(t, static_cast<int>(i));
    // A term with no copy at this step is left out of the cube.
    if (timed == nullptr) continue;
    // Read before t is rewritten below, so the value is that of the application as it occurs in
    // the path.
    const Term_* value = get_model_value(timed, main);
    if (tm->is_uninterpreted_function(t->get_symbol()) && t->get_arity() > 0) {
      // An abstract product is left out, because its value follows from its factors.
      if (t->get_symbol() == fmul) continue;
      // Replaces the arguments by their values, so the literal describes one point of the
      // function: f(x) with x = 2 and value 5 gives f(2) = 5.
      t = eval_in_model(t, i, main);
    }
    const Term_* e =
        t->get_type() == tm->bool_type ? tm->make_iff(t, value) : tm->make_equal(t, value);
    step.push_back(literal_of(tm, e));
  }
}

const Term_* LinearizationRefiner::eval_in_model(const Term_* t, uint64_t i, bool main) {
  TermManager* tm = term_manager;
  // Stops at a variable or an interpreted operator, whose value is taken whole. Below an
  // uninterpreted application the arguments are evaluated one by one, so f(g(x)) with x = 2
  // becomes f(g(2)).
  if (!tm->is_uninterpreted_function(t->get_symbol()) || t->get_arity() == 0) {
    return get_model_value(unroller->at_time(t, static_cast<int>(i)), main);
  }
  TermList args;
  for (uint64_t j = 0; j < t->get_arity(); ++j)
    args.push_back(eval_in_model(t->get_child(j), i, main));
  if (t->get_symbol() == abstractor->get_nra().get_fmul_symbol()) {
    // The abstract product turns into a true one over the values, which keeps its symbol out of
    // the trace: with x = 2 and y = 3 the factors become 2 and 3.
    return tm->make_times(args[0], args[1]);
  }
  return tm->make_term(t->get_symbol(), args);
}

int LinearizationRefiner::get_counterexample_trace(CubeList& out) {
  // A result of −2 means that no trace is stored, as after a refinement that succeeded; −1 means
  // that out was filled. The address test avoids copying the list onto itself.
  if (cex_trace.empty()) return -2;
  if (&out != &cex_trace) out = cex_trace;
  return -1;
}

}  // namespace brox::ic3
