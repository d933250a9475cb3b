#include "smtsolver/api/Environment.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <memory>

#include "smtsolver/api/ModelFoundHook.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/ExternalDpllEngineHook.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/na/NaSolverInterface.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/preprocessing/ConstraintEncoder.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/proofs/UnsatCoreStore.h"
#include "smtsolver/operations/TermAigSimplifier.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/AtomClassifierSink.h"
#include "smtsolver/proofs/IeLocalProofBuilder.h"
#include "smtsolver/proofs/Interpolator.h"
#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/preprocessing/FreeCoder.h"
#include "smtsolver/preprocessing/NNFGenerator.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/preprocessing/PreprocessingNormalizations.h"
#include "smtsolver/preprocessing/RewriteStack.h"
#include "smtsolver/preprocessing/ToplevelPropagator.h"
#include "smtsolver/smtlib/ApiTracer.h"
#include "smtsolver/smtlib/CApiTracer.h"
#include "smtsolver/smtlib/SmtLib2ApiTracer.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

namespace {

// Type checking stays off while a check runs and comes back however it ends.
class TypecheckOff {
 public:
  explicit TypecheckOff(TermManager* m) : mgr(m), saved(m->typecheck_enabled) {
    mgr->typecheck_enabled = false;
  }
  ~TypecheckOff() { mgr->typecheck_enabled = saved; }

 private:
  TermManager* mgr;
  bool saved;
};

}  // namespace

// A refused configuration or trace file throws out of construct() after
// part of the environment is made; no destructor runs for a constructor
// that throws, so what was made is released here.
Environment::Environment(const Configuration& config, TermManager* mgr, bool tracing) {
  term_manager = mgr;
  owns_term_manager = false;
  try {
    construct(config, tracing);
  } catch (...) {
    release();
    throw;
  }
}

Environment::Environment(const Configuration& config, bool tracing) {
  term_manager = new TermManager();
  owns_term_manager = true;
  try {
    construct(config, tracing);
  } catch (...) {
    release();
    throw;
  }
}

void Environment::construct(const Configuration& config, bool tracing) {
  config.copy_to(configuration);
  if (tracing && configuration.api_call_trace != 0) open_trace_stream();
  logger.out = &std::cout;
  if (owns_term_manager) {
    term_simplifier = new StdTermSimplifier(term_manager);
    term_manager->simplifier = term_simplifier;
    term_manager->simplify_enabled = true;
    term_manager->forbid_bool_args = !configuration.allow_bool_function_args;
  }
  if (!configuration.term_simplifications) term_manager->simplify_enabled = false;
  logger.verbosity = configuration.verbosity;
  const auto& sections = configuration.log_sections;
  bool any = false;
  for (const std::string& s : sections) {
    if (s.empty()) continue;
    logger.enable_section(s.c_str());
    any = true;
  }
  if (!any) logger.enable_all_sections(true);
  init();
  if (trace_stream != nullptr) setup_tracer();
}

// A trace that was asked for is written or the environment is not made:
// going on untraced would report a lost trace as success.
void Environment::open_trace_stream() {
  const std::string& name = configuration.api_call_trace_filename;
  if (name.empty()) {
    trace_stream = &std::cout;
    return;
  }
  auto* file = new std::ofstream(name, std::ios::out | std::ios::trunc);
  if (!*file) {
    delete file;
    throw error("cannot open the API call trace file `" + name + "' for writing");
  }
  trace_stream = file;
}

void Environment::setup_tracer() {
  const bool dump = configuration.api_call_trace_dump_config;
  switch (configuration.api_call_trace) {
    case 1:
    case 3:
      tracer = new SmtLib2ApiTracer(&configuration, term_manager, trace_stream,
                                    configuration.api_call_trace == 1, dump);
      break;
    case 2:
      tracer = new CApiTracer(&configuration, term_manager, trace_stream, dump);
      break;
    default:
      // Other values trace nothing; the file stays, empty.
      break;
  }
}

Environment::~Environment() {
  release();
}

// Every member pointer starts null, so this is safe on a partly made
// environment too.
void Environment::release() {
  delete tracer;
  tracer = nullptr;
  if (trace_stream != &std::cout) delete trace_stream;
  trace_stream = nullptr;
  Environment::do_reset();
  if (owns_term_manager) {
    delete term_manager;
    delete term_simplifier;
    term_manager = nullptr;
    term_simplifier = nullptr;
  }
}

void Environment::init() {
  // Ackermann lemmas make equalities between terms of different groups,
  // which no interpolant may mention; congruence finds the same conflicts.
  if (configuration.interpolation) configuration.theory.euf.dyn_ack = 0;
  unsat_level = -1;
  unsat_group = -1;
  itp_proof = nullptr;
  status = -1;
  interrupted = false;
  pushed_count = 0;
  // A fresh engine holds nothing of a failed formula; fed again, it fails
  // again.
  feed_failure_index = static_cast<size_t>(-1);
  feed_failure.clear();
  encoded_assumptions.clear();
  if (external_dpll != nullptr) {
    // Whatever the engine holds belongs to the solver being replaced.
    external_dpll->reset_interface();
    auto* hook = new ExternalDpllEngineHook(&configuration.dpll, term_manager);
    hook->set_dpll_engine_interface(external_dpll);
    dpll = hook;
  } else {
    dpll = new DpllSolver(&configuration.dpll, term_manager);
  }
  theory_manager = new TheoryManager(&configuration.theory, term_manager, dpll);
  dpll->set_theory_manager(theory_manager);
  dpll->set_logger(&logger, configuration.verbosity > 2 ? "DPLL" : "", "");
  theory_manager->set_logger(&logger);
  rewrite_stack = new RewriteStack();
  if (configuration.preprocessor.toplevel_propagation) {
    toplevel_propagator =
        new ToplevelPropagator(term_manager, rewrite_stack, configuration.model_generation, true);
    toplevel_propagator->set_logger(&logger);
  }
  make_preprocessing_normalizer();
  if (configuration.preprocessor.partial_nnf_conversion) {
    nnf_generator = new NNFGenerator(term_manager);
  }
  // Proxies are symbols of neither interpolation group, so an interpolant
  // could name them, and a proof would speak of the coded formulas, not of
  // the asserted ones: no free coding with interpolation or proofs.
  if (configuration.preprocessor.free_input_propagation && !configuration.interpolation &&
      !configuration.proof_generation) {
    free_coder = new FreeCoder(term_manager, rewrite_stack);
    free_coder->set_logger(&logger);
  }
  ConstraintEncoder::config cfg;
  cfg.term_elimination =
      configuration.interpolation && configuration.preprocessor.interpolation_ite_elimination;
  cfg.ite_simplification = (configuration.preprocessor.simplification & 1) != 0;
  cfg.ite_minimization = configuration.preprocessor.ite_minimization;
  cfg.ite_minimization_call_limit = configuration.preprocessor.ite_minimization_call_limit;
  cfg.bv_div_by_zero_uf = configuration.theory.bv.div_by_zero_mode == 1;
  cfg.fp_minmax_zero_uf = configuration.theory.fp.minmax_zero_mode == 4;
  cfg.floor_remainders = !configuration.interpolation;
  cfg.congruence_cases = true;
  constraint_encoder = new ConstraintEncoder(term_manager, cfg, nullptr);
  polarity_checker = new PolarityChecker(term_manager);
  theory_manager->set_polarity_checker(polarity_checker);
  if (configuration.unsat_core_generation != 0) unsat_core_store = new UnsatCoreStore(dpll);
  if (configuration.interpolation) {
    atom_classifier = new itp::AtomClassifier();
    atom_classifier->dpll = dpll;
    theory_manager->set_classifier(atom_classifier);
    constraint_encoder->set_classifier(atom_classifier);
  }
  replace_clause_sink(new DpllClauseSink(term_manager, dpll, polarity_checker,
                                         configuration.unsat_core_generation == 2));
  next_label_index = 1;
  dpll->set_termination_test(const_cast<TerminationTest*>(termination_test));
  theory_manager->set_termination_test(termination_test);
}

void Environment::replace_clause_sink(DpllClauseSink* sink) {
  delete cnf_converter;
  delete classifier_sink;
  delete clause_sink;
  classifier_sink = nullptr;
  clause_sink = sink;
  if (atom_classifier != nullptr || unsat_core_store != nullptr) {
    itp::AtomClassifierSink* group_sink =
        atom_classifier == nullptr
            ? nullptr
            : new itp::AtomClassifierSink(term_manager, atom_classifier, clause_sink);
    classifier_sink = new ClassifierSink(clause_sink, group_sink, unsat_core_store);
    cnf_converter = new TseitinCNFGenerator<ClassifierSink>(
        term_manager, classifier_sink, configuration.preprocessor.full_cnf_conversion);
  } else {
    cnf_converter = new TseitinCNFGenerator<DpllClauseSink>(
        term_manager, clause_sink, configuration.preprocessor.full_cnf_conversion);
  }
  cnf_converter->set_termination_test(termination_test);
}

Environment::ClassifierSink::~ClassifierSink() {
  delete group_sink;
}

void Environment::ClassifierSink::begin_clause(bool b) {
  if (group_sink != nullptr) {
    group_sink->begin_clause(b);
  } else {
    clause_sink->begin_clause(b);
  }
}

void Environment::ClassifierSink::add_literal(const Term_* t, bool negated) {
  if (group_sink != nullptr) {
    group_sink->add_literal(t, negated);
  } else {
    clause_sink->add_literal(t, negated);
  }
}

int32_t Environment::ClassifierSink::create_label(const Term_* t) {
  return group_sink != nullptr ? group_sink->create_label(t) : clause_sink->create_label(t);
}

dpll::Clause* Environment::ClassifierSink::end_clause() {
  dpll::Clause* c = group_sink != nullptr ? group_sink->end_clause() : clause_sink->end_clause();
  if (c == nullptr || core_store == nullptr || !clause_sink->recording_core) return c;
  if (clause_sink->recording_background) {
    core_store->add_background_clause(c);
  } else {
    core_store->add_clause(c);
  }
  // The store keeps its own reference; nobody else holds a detached one.
  if (clause_sink->last_detached) c->release();
  return c;
}

// Bit 1 of the simplification value is the constraint encoder's; the
// normalizer exists only when a rule set of its own is chosen.
void Environment::make_preprocessing_normalizer() {
  delete preprocessing_normalizer;
  preprocessing_normalizer = nullptr;
  if ((configuration.preprocessor.simplification & kNormalizationBits) == 0) return;
  preprocessing_normalizer = new TermNormalizer(term_manager);
  preprocessing_normalizer->set_logger(&logger);
  register_preprocessing_normalizations(configuration, *preprocessing_normalizer, rewrite_stack);
}

void Environment::do_reset() {
  delete constraint_encoder;
  constraint_encoder = nullptr;
  delete preprocessing_normalizer;
  preprocessing_normalizer = nullptr;
  delete nnf_generator;
  nnf_generator = nullptr;
  release_itp_proof();
  delete toplevel_propagator;
  toplevel_propagator = nullptr;
  delete atom_classifier;
  atom_classifier = nullptr;
  delete cnf_converter;
  cnf_converter = nullptr;
  delete classifier_sink;
  classifier_sink = nullptr;
  delete clause_sink;
  clause_sink = nullptr;
  delete unsat_core_store;
  unsat_core_store = nullptr;
  reset_model();
  delete rewrite_stack;
  rewrite_stack = nullptr;
  delete free_coder;
  free_coder = nullptr;
  delete polarity_checker;
  polarity_checker = nullptr;
  delete theory_manager;
  theory_manager = nullptr;
  delete dpll;
  dpll = nullptr;
  assertion_stack.clear();
  assertion_groups.clear();
  shallow_labels.clear();
}

std::pair<int, int> Environment::save_groups() const {
  if (atom_classifier == nullptr) return {0, -1};
  return {atom_classifier->num_groups(), atom_classifier->current_group};
}

// A rebuilt classifier gets the same group indices; the replayed assertions
// fill them again.
void Environment::restore_groups(std::pair<int, int> groups) {
  if (atom_classifier == nullptr) return;
  while (atom_classifier->num_groups() < groups.first) atom_classifier->new_group_index();
  atom_classifier->current_group = groups.second;
}

void Environment::release_itp_proof() {
  proof::unref(itp_proof);
  itp_proof = nullptr;
  delete refound;
  refound = nullptr;
}

void Environment::reset_model() {
  if (model_store == nullptr) return;
  if (--model_store->refcount == 0) delete model_store;
  model_store = nullptr;
}

void Environment::compute_model() {
  if (model_store == nullptr) throw error("model generation not enabled");
  // The model is that of the last check, which fed the whole stack: what was
  // asserted since (the unfed rest) no check has seen, and the store would
  // find the model invalid for it. Pops keep the fed part, or drop the model.
  if (configuration.model_generation) {
    for (size_t i = 0; i < pushed_count; ++i) {
      if (assertion_stack[i] != nullptr) model_store->add_formula(assertion_stack[i]);
    }
  }
  model_store->compute();
}

const Term_* Environment::get_model_value(const Term_* t) {
  if (tracer != nullptr) tracer->trace_get_model_value(t);
  if (model_store == nullptr) throw error("model generation not enabled");
  if (model_store->get_state() == 0) compute_model();
  return model_store->get_value(t);
}

ModelStore::ModelIterator Environment::model_begin() {
  if (tracer != nullptr) tracer->trace_get_model();
  if (model_store == nullptr) throw error("model generation not enabled");
  if (model_store->get_state() == 0) compute_model();
  return model_store->begin();
}

ModelStore::ModelIterator Environment::model_end() {
  if (model_store == nullptr) throw error("model generation not enabled");
  if (model_store->get_state() == 0) compute_model();
  return model_store->end();
}

void Environment::reset_assertions() {
  if (tracer != nullptr) tracer->trace_reset_assertions();
  do_reset();
  init();
}

void Environment::set_external_solver(dpll::ExternalDpllInterface* engine) {
  if (!assertion_stack.empty())
    throw error("can't set external solver, assertion stack is not empty");
  external_dpll = engine;
  do_reset();
  try {
    init();
  } catch (const Exception&) {
    external_dpll = nullptr;
    do_reset();
    init();
    throw;
  }
}

void Environment::set_termination_test(const TerminationTest* t) {
  termination_test = t;
  dpll->set_termination_test(const_cast<TerminationTest*>(t));
  theory_manager->set_termination_test(t);
  cnf_converter->set_termination_test(t);
  if (model_store != nullptr) model_store->set_termination_test(t);
}

void Environment::declare_simple_type(const std::string& name) {
  if (term_manager->get_simple_type(name, true) != nullptr) {
    throw error("Already-declared type: " + name);
  }
  const DataType* sort = term_manager->get_simple_type(name, false);
  if (tracer != nullptr) tracer->trace_type_declaration(sort);
}

const DataType* Environment::get_simple_type(const std::string& name) {
  const DataType* t = term_manager->get_simple_type(name, true);
  if (t == nullptr) throw error("Undeclared type: " + name);
  return t;
}

const DataType* Environment::get_compound_type(const std::vector<const DataType*>& sorts) {
  return term_manager->get_compound_type(sorts);
}

const Symbol* Environment::declare_function(const std::string& name, const DataType* sort) {
  const Symbol* s = term_manager->make_symbol(name, sort);
  if (tracer != nullptr) tracer->trace_symbol_declaration(s);
  return s;
}

const Symbol* Environment::get_symbol(const std::string& name) {
  return term_manager->signature->get_symbol(name.c_str());
}

// ---- the assertion stack ----------------------------------------------

void Environment::assert_formula(const Term_* formula) {
  term_manager->typecheck(formula, term_manager->bool_type, "assert");
  if (atom_classifier != nullptr) {
    if (atom_classifier->current_group < 0) {
      throw error("Interpolation enabled, but no interpolation group set");
    }
    assertion_groups.push_back(atom_classifier->current_group);
  }
  assertion_stack.push_back(formula);
  if (tracer != nullptr) tracer->trace_assert_formula(formula);
}

void Environment::push_backtrack_point() {
  if (tracer != nullptr) tracer->trace_push_backtrack_point();
  assertion_stack.push_back(nullptr);
  if (atom_classifier != nullptr) assertion_groups.push_back(-1);
}

void Environment::pop_backtrack_point() {
  if (tracer != nullptr) tracer->trace_pop_backtrack_point();
  // The newest point's marker lies near the top: looking for it from there
  // keeps a long run of pops linear, where counting every marker would not.
  if (std::find(assertion_stack.rbegin(), assertion_stack.rend(), nullptr) ==
      assertion_stack.rend()) {
    throw error("no backtrack points to pop");
  }
  // An interrupted check may have stopped between counting a point's
  // marker as pushed and pushing it into the engine, whose state the next
  // check rebuilds from the assertion stack anyway: only the stack pops.
  if (interrupted) {
    for (;;) {
      const Term_* last = assertion_stack.back();
      assertion_stack.pop_back();
      if (!assertion_groups.empty()) assertion_groups.pop_back();
      if (last == nullptr) break;
    }
    pushed_count = std::min(pushed_count, assertion_stack.size());
    forget_popped_feed_failure();
    return;
  }
  while (pushed_count < assertion_stack.size()) {
    const Term_* last = assertion_stack.back();
    assertion_stack.pop_back();
    if (!assertion_groups.empty()) assertion_groups.pop_back();
    if (last == nullptr) {
      forget_popped_feed_failure();
      return;
    }
  }
  do_pop_backtrack_point();
  forget_popped_feed_failure();
}

// The pop of the failed formula's point took what the engine held of it.
void Environment::forget_popped_feed_failure() {
  if (assertion_stack.size() > feed_failure_index) return;
  feed_failure_index = static_cast<size_t>(-1);
  feed_failure.clear();
}

size_t Environment::num_backtrack_points() const {
  size_t n = 0;
  for (const Term_* t : assertion_stack) n += t == nullptr ? 1 : 0;
  return n;
}

void Environment::get_asserted_formulas(std::vector<const Term_*>& out) const {
  out.clear();
  for (const Term_* t : assertion_stack) {
    if (t != nullptr) out.push_back(t);
  }
}

int32_t Environment::backtrack_level() const {
  return configuration.shallow_incrementality ? static_cast<int32_t>(shallow_labels.size())
                                              : dpll->num_backtrack_points();
}

void Environment::do_assert_stack() {
  const bool conjoin = !configuration.interpolation && configuration.unsat_core_generation == 0 &&
                       !configuration.proof_generation;
  const Term_* pending = nullptr;
  // Each formula is fed in its own group; the caller's current group is
  // given back afterwards, so that later assertions go where the caller
  // put them, also when feeding fails.
  struct GroupRestore {
    itp::AtomClassifier* c;
    int saved;
    ~GroupRestore() {
      if (c != nullptr) c->current_group = saved;
    }
  } restore{atom_classifier, atom_classifier != nullptr ? atom_classifier->current_group : -1};
  if (feed_failure_index != static_cast<size_t>(-1)) throw Exception(feed_failure);
  // The stack entry of the (first) formula being fed, and that of the
  // marker whose point is not in the engine yet, for a failure.
  size_t feeding = 0;
  size_t marker = static_cast<size_t>(-1);
  try {
    while (pushed_count < assertion_stack.size()) {
      const Term_* f = assertion_stack[pushed_count];
      if (atom_classifier != nullptr) {
        atom_classifier->current_group = assertion_groups[pushed_count];
      }
      ++pushed_count;
      if (f == nullptr) {
        marker = pushed_count - 1;
        if (pending == nullptr) feeding = marker;
        if (pending != nullptr) do_assert_formula(pending, true);
        pending = nullptr;
        do_push_backtrack_point();
        marker = static_cast<size_t>(-1);
      } else if (!conjoin) {
        feeding = pushed_count - 1;
        do_assert_formula(f, true);
      } else {
        if (pending == nullptr) feeding = pushed_count - 1;
        pending = pending == nullptr ? f : term_manager->make_and(pending, f);
      }
    }
    if (pending != nullptr) do_assert_formula(pending, true);
  } catch (const TerminationTest::terminated&) {
    throw;  // the next check rebuilds the engine
  } catch (const NaSolverInterface::error&) {
    throw;  // likewise
  } catch (const Exception& e) {
    // The marker's point never reached the engine: it stays to be fed, so
    // that its pop does not take an older point's.
    if (marker != static_cast<size_t>(-1)) pushed_count = marker;
    feed_failure_index = feeding;
    feed_failure = e.get_msg();
    throw;
  }
}

void Environment::do_assert_formula(const Term_* formula, bool encode) {
  if (unsat_level != -1) return;
  // Only the user's formulas (the encoded ones) can be part of a core.
  const bool user = encode && unsat_core_store != nullptr;
  const Term_* f = user ? unsat_core_store->add_formula(formula) : formula;
  if (configuration.shallow_incrementality && !shallow_labels.empty()) {
    f = term_manager->make_or(shallow_labels.back(), f);
  }
  logger("") << loglevel(1) << "preprocessing..." << endlog;
  if (encode && nnf_generator != nullptr) f = nnf_generator->apply_partial(f);
  // The label that guards a formula for assumption-based cores is assumed by
  // every check: an input the coded formula may not choose.
  if (user && free_coder != nullptr && unsat_core_store->last_label() != nullptr) {
    feed_definition(free_coder->restore_for(unsat_core_store->last_label()));
  }
  if (encode && free_coder != nullptr) free_coder->open_session();
  if (toplevel_propagator != nullptr) {
    logger("") << loglevel(2) << " propagating top-level information..." << flushlog;
    const Term_* unpropagated = f;
    f = (*toplevel_propagator)(f, configuration.preprocessor.toplevel_propagation_limit);
    logger("") << loglevel(2) << "done" << endlog;
    if (encode && free_coder != nullptr && f != unpropagated) {
      free_coder->note_unpropagated(unpropagated);
    }
  }
  if (encode && free_coder != nullptr) {
    logger("") << loglevel(2) << " propagating free inputs..." << flushlog;
    f = (*free_coder)(f);
    logger("") << loglevel(2) << "done" << endlog;
    const Term_* restore = nullptr;
    free_coder->close_session(restore);
    f = term_manager->make_and(f, restore);
  }
  if (encode && preprocessing_normalizer != nullptr) {
    logger("") << loglevel(2) << " normalizing..." << flushlog;
    f = (*preprocessing_normalizer)(f);
  }
  if (encode) {
    logger("") << loglevel(2) << " constraint encoding..." << flushlog;
    f = (*constraint_encoder)(f);
  }
  logger("") << loglevel(2) << "done" << endlog;
  polarity_checker->add_formula(f);
  logger("") << loglevel(2) << "done" << endlog;
  if (f == term_manager->false_term) {
    if (user) unsat_core_store->set_trivial_unsat_core();
    if (atom_classifier != nullptr) unsat_group = atom_classifier->current_group;
    // The engine never sees this formula: the refutation it still holds is
    // that of an earlier check (inside a point popped since, or under
    // assumptions), over clauses and atoms that may be gone, and must not be
    // handed out as the proof of the checks to come.
    dpll->forget_unsat_proof();
    reset_model();
    unsat_level = backtrack_level();
    return;
  }
  if (f == term_manager->true_term) return;
  reset_model();
  logger("") << loglevel(2) << " converting to cnf..." << flushlog;
  struct Recording {
    DpllClauseSink* sink;
    ~Recording() { sink->recording_core = false; }
  } recording{clause_sink};
  clause_sink->recording_core = user;
  (*cnf_converter)(f);
  logger("") << loglevel(2) << "done" << endlog;
  if (encode && atom_classifier != nullptr) record_shared_atoms(formula);
}

// The CNF conversion and the encoders give a clause or a definition once: a
// formula that repeats parts of one in another group (the same formula again,
// or guarded by a shallow point's label, or a shared term-level
// if-then-else) reuses them, and their atoms would stay in the older group
// alone. An assumption over such an atom must still go with the formula's
// side too, so the classifier is told that the group's formulas hold it.
// Only the formula as written is walked: the encoders' own atoms (over
// their fresh symbols) stay where their clauses are.
void Environment::record_shared_atoms(const Term_* formula) {
  const int32_t group = atom_classifier->current_group;
  if (group < 0 || group == itp::AtomClassifier::ASSUMED_GROUP) return;
  hsh::HashSet<const Term_*> seen;
  std::vector<const Term_*> todo{formula};
  while (!todo.empty()) {
    const Term_* t = todo.back();
    todo.pop_back();
    if (!seen.insert(t).second) continue;
    for (uint64_t i = 0; i < t->get_arity(); ++i) todo.push_back(t->get_child(i));
    const int32_t var = dpll->proxy_var(t);
    if (var >= 0 && atom_classifier->has_atom(var)) atom_classifier->add_formula_atom(var, group);
  }
}

void Environment::do_push_backtrack_point() {
  logger("") << loglevel(1) << "push" << endlog;
  // The core store follows shallow points too: otherwise a core computed
  // inside a point would be handed out after its pop, naming formulas no
  // longer asserted, and a popped false formula would stay the core.
  if (unsat_core_store != nullptr) unsat_core_store->push_backtrack_point();
  int32_t var = -1;
  if (configuration.shallow_incrementality) {
    // So does the clause converter then: the store and the atom classifier
    // forget the clauses of a popped point, and a subformula converted
    // inside it must give its definitions again when a later formula meets
    // it, or the core extractor would lack them and the interpolator would
    // meet clauses of no group.
    if (unsat_core_store != nullptr || atom_classifier != nullptr) {
      cnf_converter->push_backtrack_point();
    }
    var = do_push_shallow_backtrack_point();
  } else {
    rewrite_stack->push_backtrack_point();
    if (free_coder != nullptr) free_coder->push_backtrack_point();
    polarity_checker->push_backtrack_point();
    cnf_converter->push_backtrack_point();
    var = dpll->push_backtrack_point();
  }
  // The atom classifier follows shallow points as well: a popped point's
  // formulas are no longer of their groups, and their symbols must not make
  // a later check's symbols look shared.
  if (atom_classifier != nullptr) {
    atom_classifier->push_backtrack_point();
    atom_classifier->add_btpoint_atom(var);
  }
}

void Environment::do_pop_backtrack_point() {
  logger("") << loglevel(1) << "pop" << endlog;
  reset_model();
  if (atom_classifier != nullptr) {
    atom_classifier->pop_backtrack_point(configuration.shallow_incrementality);
  }
  for (;;) {
    const Term_* last = assertion_stack.back();
    assertion_stack.pop_back();
    if (!assertion_groups.empty()) assertion_groups.pop_back();
    --pushed_count;
    if (last == nullptr) break;
  }
  if (configuration.shallow_incrementality) {
    do_pop_shallow_backtrack_point();
  } else {
    dpll->pop_backtrack_point();
    if (unsat_level != -1 && dpll->num_backtrack_points() < unsat_level) {
      unsat_level = -1;
      unsat_group = -1;
    }
  }
  constraint_encoder->reset();
  encoded_assumptions.clear();
  if (unsat_core_store != nullptr) unsat_core_store->pop_backtrack_point();
  if (configuration.shallow_incrementality) {
    if (unsat_core_store != nullptr || atom_classifier != nullptr) {
      cnf_converter->pop_backtrack_point();
    }
    return;
  }
  rewrite_stack->pop_backtrack_point();
  // Its cache holds rewrites whose array-read steps the pop just removed.
  if (preprocessing_normalizer != nullptr) preprocessing_normalizer->clear_cache();
  cnf_converter->pop_backtrack_point();
  if (free_coder != nullptr) free_coder->pop_backtrack_point();
  polarity_checker->pop_backtrack_point();
}

int32_t Environment::do_push_shallow_backtrack_point() {
  const std::string name = ".btlabel" + std::to_string(next_label_index++);
  const Symbol* s = term_manager->make_symbol(name, term_manager->bool_type);
  const Term_* label = term_manager->make_constant(s);
  shallow_labels.push_back(label);
  // A formula that simplifies to false inside the point leaves the label as
  // a unit; substituted away it would never reach the engine, and the check
  // assuming the label false would miss the conflict.
  if (toplevel_propagator != nullptr) toplevel_propagator->set_protected(label);
  int32_t var = -1;
  dpll->make_proxy(label, var);
  return var;
}

int32_t Environment::do_pop_shallow_backtrack_point() {
  const Term_* label = shallow_labels.back();
  shallow_labels.pop_back();
  clause_sink->begin_clause(true);
  clause_sink->add_literal(label, false);
  clause_sink->end_clause();
  if (unsat_level != -1 && static_cast<int>(shallow_labels.size()) < unsat_level) {
    unsat_level = -1;
    unsat_group = -1;
  }
  return dpll->proxy_var(label);
}

// ---- checks -----------------------------------------------------------

int Environment::run_check(const std::vector<dpll::Lit>& assumptions) {
  logger("") << loglevel(1) << "searching..." << endlog;
  if (!dpll->solve(assumptions)) return 0;
  make_model_store();
  return 1;
}

void Environment::make_model_store() {
  if (configuration.model_generation || configuration.bool_model_generation) {
    model_store = new ModelStore(term_manager, rewrite_stack, free_coder, dpll,
                                 configuration.model_generation ? theory_manager : nullptr,
                                 polarity_checker, nullptr);
    model_store->set_termination_test(termination_test);
    model_store->set_logger(&logger);
  }
}

int Environment::check() {
  try {
    return do_check();
  } catch (const TerminationTest::terminated&) {
    interrupted = true;
    status = -1;
    throw;
  } catch (const NaSolverInterface::error&) {
    // The search stopped inside a check: the next one starts afresh.
    interrupted = true;
    status = -1;
    return -1;
  }
}

int Environment::do_check() {
  if (tracer != nullptr) tracer->trace_check();
  TypecheckOff off(term_manager);
  if (!configuration.solver_enabled) return -1;
  if (interrupted) reset_after_interrupted();
  release_itp_proof();
  last_check_form = 1;
  status = -1;
  do_assert_stack();
  reset_model();
  if (unsat_core_store != nullptr) unsat_core_store->new_check();
  if (unsat_level != -1) {
    status = 0;
    return status;
  }
  if (atom_classifier != nullptr) atom_classifier->set_assumed_atoms({});
  status = run_check(check_assumptions());
  if (status == 0) unsat_level = backtrack_level();
  return status;
}

std::vector<dpll::Lit> Environment::check_assumptions() const {
  std::vector<dpll::Lit> assumptions;
  // The formulas of open shallow points hold only while their labels are
  // assumed false.
  if (configuration.shallow_incrementality) {
    for (const Term_* label : shallow_labels) {
      assumptions.push_back(dpll::mk_lit(dpll->proxy_var(label), true));
    }
  }
  // Label-mode cores guard every formula by a label that must hold.
  if (unsat_core_store != nullptr) unsat_core_store->get_assumptions(assumptions);
  return assumptions;
}

int Environment::allsat(const AllSatModelFoundHook* hook,
                        const std::vector<const Term_*>& important) {
  TypecheckOff off(term_manager);
  if (tracer != nullptr) tracer->trace_check_allsat(important);
  if (!configuration.solver_enabled) return -1;
  if (configuration.proof_generation) throw error("allsat is not compatible with proof generation");
  // An external engine answers each check with its first model: the search
  // that blocks models and goes on is the internal engine's.
  if (external_dpll != nullptr) throw error("allsat is not compatible with external SAT solvers");
  try {
    if (interrupted) reset_after_interrupted();
    release_itp_proof();
    last_check_form = 0;
    status = -1;
    do_assert_stack();
    reset_model();
    TermManager* m = term_manager;
    std::vector<int32_t> projection;
    for (const Term_* t : important) {
      if (!m->is_constant(t->get_symbol()) || t->get_type() != m->bool_type) {
        throw error("allsat important symbols might only be Boolean constants");
      }
      restore_free_inputs(t);
      int32_t var = dpll->proxy_var(t);
      if (var < 0 && toplevel_propagator != nullptr && toplevel_propagator->is_substituted(t)) {
        restore_substituted(t);
        var = dpll->proxy_var(t);
      }
      if (var < 0) {
        logger("ENV") << loglevel(1)
                      << "WARNING: unknown allsat important symbol: " << t->to_shallow_str()
                      << ", assuming it is unconstrained" << endlog;
        dpll->make_proxy(t, var);
      }
      projection.push_back(var);
    }
    const std::vector<dpll::Lit> assumptions = check_assumptions();
    if (important.empty()) {
      // The labels the environment assumes are not atoms of the problem.
      hsh::HashSet<int32_t> assumed;
      for (dpll::Lit l : assumptions) assumed.insert(dpll::lit_var(l));
      for (int32_t v = 0; v < dpll->next_var(); ++v) {
        if (assumed.contains(v)) continue;
        const Term_* a = dpll->proxy_term(v);
        if (a == nullptr || a->get_type() != m->bool_type) continue;
        const Symbol* s = a->get_symbol();
        if (s == m->and_symbol || s == m->or_symbol || s == m->not_symbol || s == m->iff_symbol ||
            s == m->true_symbol || s == m->false_symbol) {
          continue;
        }
        projection.push_back(v);
      }
    }
    status = -1;
    if (unsat_level != -1) {
      status = 0;
      return 0;
    }
    // The enumeration runs under the same assumptions as a check: without
    // them the formulas of open shallow points and label-mode cores would be
    // switched off. Inside a shallow point each blocking clause is guarded
    // by its label, so that the pop takes it away.
    dpll::Lit guard = dpll::lit_Undef;
    if (configuration.shallow_incrementality && !shallow_labels.empty()) {
      guard = dpll::mk_lit(dpll->proxy_var(shallow_labels.back()), false);
    }
    const int32_t n = dpll->allsat(hook, projection, assumptions, guard);
    if (n == -2) {
      status = 1;
      return -2;
    }
    unsat_level = backtrack_level();
    status = 0;
    return n;
  } catch (const TerminationTest::terminated&) {
    interrupted = true;
    status = -1;
    throw;
  }
}

int Environment::diversify(const ModelFoundHook* hook, const std::vector<const Term_*>& terms) {
  TypecheckOff off(term_manager);
  if (configuration.proof_generation) {
    throw error("diversification is not compatible with proof generation");
  }
  if (!configuration.model_generation) {
    throw error("model generation must be enabled for diversification");
  }
  try {
    if (interrupted) reset_after_interrupted();
    last_check_form = 0;
    TermManager* m = term_manager;
    int count = 0;
    for (;;) {
      do_assert_stack();
      reset_model();
      if (unsat_level != -1) break;
      if (run_check(check_assumptions()) == 0) {
        unsat_level = backtrack_level();
        break;
      }
      compute_model();
      ++count;
      if (!(*hook)(model_store->begin(), model_store->end())) return count;
      const Term_* block = m->false_term;
      for (const Term_* t : terms) {
        const Term_* value = model_store->get_value(t);
        const Term_* differs = nullptr;
        if (t->get_type() == m->bool_type) {
          differs = value == m->true_term ? m->make_not(t) : t;
        } else {
          if (value->get_arity() != 0 || !m->is_interpreted(value->get_symbol())) {
            throw Exception("bad model value for diversifier: " + value->to_shallow_str());
          }
          differs = m->make_not(m->make_equal(value, t));
        }
        block = m->make_or(block, differs);
      }
      // Recorded like any assertion: it stays until its point is popped.
      assert_formula(block);
      status = 1;
    }
    status = 0;
    return count;
  } catch (const TerminationTest::terminated&) {
    interrupted = true;
    status = -1;
    throw;
  }
}

void Environment::reset_after_interrupted() {
  if (tracer != nullptr) tracer->trace_reset_assertions();
  interrupted = false;
  std::vector<const Term_*> stack = std::move(assertion_stack);
  std::vector<int> stack_groups = std::move(assertion_groups);
  const auto groups = save_groups();
  do_reset();
  init();
  restore_groups(groups);
  // As after gc: the replay of the markers makes the labels afresh.
  assertion_stack = std::move(stack);
  assertion_groups = std::move(stack_groups);
}

// A definition restores a substituted term for the search. The polarity
// checker must see it like any asserted formula: the model drops the value
// of an atom whose only recorded occurrences its value does not satisfy, and
// the definition may be the occurrence that needs it.
// The coded formulas treat the inputs of a term the search now sees as
// free: give back the constraints of the proxies that relied on them.
void Environment::restore_free_inputs(const Term_* t) {
  if (free_coder != nullptr) feed_definition(free_coder->restore_for(t));
}

void Environment::feed_definition(const Term_* def) {
  if (def == term_manager->true_term) return;
  feed_encoded((*constraint_encoder)(def));
}

void Environment::feed_encoded(const Term_* f) {
  // A definition that folded to true says nothing, and the CNF conversion
  // takes no constants: an assumption's if-then-else terms, defined again
  // over their unsimplified conditions, can give one.
  if (f == term_manager->true_term) return;
  polarity_checker->add_formula(f);
  (*cnf_converter)(f);
}

// The substitution's own inputs may have been coded away as free in the
// formulas it was taken out of: the definition that brings it back uses them.
// The definition was an asserted formula before propagation took it out, and
// is normalized as one: unnormalized, a definition over constant products or
// quotients of if-then-else terms is bit-blasted as full circuits.
void Environment::restore_substituted(const Term_* x) {
  if (!toplevel_propagator->is_substituted(x)) return;
  TermManager* m = term_manager;
  const Term_* sub = toplevel_propagator->get_substitution(x);
  const Term_* def = sub->get_type() == m->bool_type ? m->make_iff(x, sub) : m->make_equal(x, sub);
  restore_free_inputs(def);
  if (preprocessing_normalizer != nullptr) def = (*preprocessing_normalizer)(def);
  feed_definition(def);
}

void Environment::restore_substituted_subterms(const Term_* t) {
  hsh::HashSet<const Term_*> seen;
  std::vector<const Term_*> todo{t};
  while (!todo.empty()) {
    const Term_* x = todo.back();
    todo.pop_back();
    if (!seen.insert(x).second) continue;
    restore_substituted(x);
    for (uint64_t i = 0; i < x->get_arity(); ++i) todo.push_back(x->get_child(i));
  }
}

int32_t Environment::assumption_restore_substituted(const Term_* t) {
  if (term_manager->is_constant(t->get_symbol())) {
    restore_substituted(t);
    return dpll->proxy_var(t);
  }
  restore_substituted_subterms(t);
  int32_t var = -1;
  dpll->make_proxy(t, var);
  return var;
}

// An assumed atom must mean what it would mean asserted: its terms get the
// encodings (term if-then-else, division, ...) and the normalizations that
// an asserted formula's terms get, whether or not the engine already has a
// variable for it. An atom whose assertion was popped kept its variable but
// lost those definitions, so the encodings are forgotten at every pop. The
// atom itself reaches the theory solvers, so its own terms are encoded; its
// normalized form, when normalization changes it, is encoded too and made
// equivalent to it. The terms the encoding made see the substitutions and
// the free inputs again, as the atom's own terms do.
dpll::Lit Environment::assumption_literal(const Term_* atom, bool negative, TermList& definitions) {
  restore_free_inputs(atom);
  const int32_t vars_before = dpll->next_var();
  // The atom stays with the search after the check, as a popped formula's
  // do: a constant of it substituted later keeps its definition.
  if (toplevel_propagator != nullptr) toplevel_propagator->note_seen(atom);
  int32_t var =
      toplevel_propagator != nullptr ? assumption_restore_substituted(atom) : dpll->proxy_var(atom);
  const bool made = var < 0 && dpll->make_proxy(atom, var);
  if (!made) dpll->adopt_atom(var);
  encode_assumption(atom, definitions);
  dpll->set_frozen(var, true);
  // An assumption may occur in no clause, which makes its literal a ghost to
  // the filter; its theory atom must reach the theories all the same.
  if (dpll::GhostFilter* ghosts = dpll->get_ghost_filter()) ghosts->set_never_ghost(var);
  // The model reads the atoms of problem variables only; an atom that occurs
  // in no assertion would otherwise get a default value that can contradict
  // the assumption the check satisfied.
  dpll->set_problem_var(var, true);
  // An atom assumed again is decided from then on, whatever clauses name
  // it. Left undecided it changes the search, not the answers: the checks
  // and the assumptions' values stay the same, but the search branches on
  // fewer atoms and its models leave other atoms unassigned, so that an
  // engine reading cubes off the models (IC3 over predicates) blocks other
  // cubes. On the integer system of tests/drivers/ic3smtcheck/ranking-model
  // that led liveness to safety to a lasso that no ranking refinement
  // removes, and the unbounded lasso search behind it grew past 5 GB,
  // where the run answers in half a second.
  dpll->set_decision_var(var, true);
  // The search decides the assumption itself; an atom made for it alone
  // would otherwise be decided by every later check and its constraint
  // handed to the theories, which then search for values the problem does
  // not ask for. A clause that names the atom makes it a decision again.
  if (var >= vars_before) dpll->set_assumed_only(var);
  // Nor may the model drop the atom's value as one its assertions do not
  // need: the assumption needs it.
  polarity_checker->add_literal(atom, negative);
  return dpll::mk_lit(var, negative);
}

void Environment::encode_assumption(const Term_* atom, TermList& definitions) {
  if (term_manager->is_constant(atom->get_symbol())) return;
  if (!encoded_assumptions.insert(atom).second) return;
  const size_t from = definitions.size();
  const Term_* enc = constraint_encoder->encode(atom, &definitions);
  if (enc != atom) {
    definitions.push_back(term_manager->make_iff(atom, enc));
    // The encoder simplified the conditions of the atom's if-then-else terms
    // first, and defined the simplified terms only: the atom's own terms
    // would reach the theories free, and the model would give them values
    // their meaning rules out (get-value of an assumed term).
    const Term_* own = constraint_encoder->encode(atom, &definitions, false);
    if (own != atom) definitions.push_back(term_manager->make_iff(atom, own));
  }
  if (preprocessing_normalizer != nullptr) {
    const Term_* normal = (*preprocessing_normalizer)(atom);
    if (normal != atom) {
      definitions.push_back(
          term_manager->make_iff(atom, constraint_encoder->encode(normal, &definitions)));
    }
  }
  for (size_t i = from; i < definitions.size(); ++i) {
    restore_free_inputs(definitions[i]);
    if (toplevel_propagator != nullptr) restore_substituted_subterms(definitions[i]);
  }
}

int Environment::check_with_assumptions(const std::vector<TheoryLit>& lits) {
  if (tracer != nullptr) tracer->trace_check_with_assumptions(lits);
  TypecheckOff off(term_manager);
  if (!configuration.solver_enabled) return -1;
  try {
    if (interrupted) reset_after_interrupted();
    release_itp_proof();
    last_check_form = 2;
    last_assumptions = lits;
    status = -1;
    do_assert_stack();
    if (unsat_core_store != nullptr) unsat_core_store->new_check();
    TermManager* m = term_manager;
    std::vector<dpll::Lit> assumptions;
    TermList definitions;
    for (const TheoryLit& l : lits) {
      const Term_* atom = l.atom();
      const Symbol* s = atom->get_symbol();
      if (atom->get_type() != m->bool_type || s == m->true_symbol || s == m->false_symbol ||
          s == m->and_symbol || s == m->or_symbol || s == m->not_symbol || s == m->iff_symbol) {
        throw error("assumptions can only be literals");
      }
      assumptions.push_back(assumption_literal(atom, l.negative(), definitions));
    }
    if (atom_classifier != nullptr) atom_classifier->set_assumed_atoms(assumptions);
    // The formulas of open shallow points hold only while their labels are
    // assumed false, as in a plain check.
    if (configuration.shallow_incrementality) {
      std::vector<dpll::Lit> labelled;
      for (const Term_* label : shallow_labels) {
        labelled.push_back(dpll::mk_lit(dpll->proxy_var(label), true));
      }
      assumptions.insert(assumptions.begin(), labelled.begin(), labelled.end());
    }
    // Label-mode cores guard every formula by a label that must hold.
    if (unsat_core_store != nullptr) unsat_core_store->get_assumptions(assumptions);
    reset_model();
    // The definitions hold in every model of the problem, so they go to the
    // engine as they are: top-level propagation would take (atom iff
    // encoding) as a substitution of the atom and so lose the definition.
    // A core taken from the Boolean abstraction needs them too: without
    // them the assumed atom is tied to nothing the refutation used.
    // They are no formula of the group current at the check, and go with
    // B as the assumptions do.
    {
      struct Recording {
        DpllClauseSink* sink;
        itp::AtomClassifier* classifier;
        int32_t group;
        ~Recording() {
          sink->recording_core = sink->recording_background = false;
          if (classifier != nullptr) classifier->current_group = group;
        }
      } recording{clause_sink, atom_classifier,
                  atom_classifier != nullptr ? atom_classifier->current_group : -1};
      clause_sink->recording_core = clause_sink->recording_background = unsat_core_store != nullptr;
      if (atom_classifier != nullptr) {
        atom_classifier->current_group = itp::AtomClassifier::ASSUMED_GROUP;
      }
      for (const Term_* d : definitions) feed_encoded(d);
    }
    status = -1;
    if (unsat_level != -1) {
      status = 0;
      return 0;
    }
    status = run_check(assumptions);
    return status;
  } catch (const TerminationTest::terminated&) {
    interrupted = true;
    status = -1;
    throw;
  } catch (const NaSolverInterface::error&) {
    // As in a plain check: unknown, and the next check starts afresh.
    interrupted = true;
    status = -1;
    return -1;
  }
}

std::vector<TheoryLit> Environment::get_unsat_assumptions() {
  if (tracer != nullptr) tracer->trace_get_unsat_assumptions();
  std::vector<TheoryLit> out;
  if (unsat_level != -1) return out;
  for (dpll::Lit l : dpll->get_final_conflict()) {
    const Term_* t = dpll->proxy_term(dpll::lit_var(l));
    // A pop since the check removed the variables made inside the point,
    // and with them the assumptions they stood for.
    if (t == nullptr) continue;
    // Labels of shallow points are the environment's assumptions, not the
    // caller's.
    if (std::find(shallow_labels.begin(), shallow_labels.end(), t) != shallow_labels.end()) {
      continue;
    }
    // So are the labels that guard the formulas for assumption-based cores.
    if (unsat_core_store != nullptr && unsat_core_store->is_label(t)) continue;
    out.emplace_back(t, !dpll::lit_sign(l));
  }
  return out;
}

Environment::unsat_core_iterator Environment::unsat_core_begin() {
  if (tracer != nullptr) tracer->trace_get_unsat_core();
  if (unsat_core_store == nullptr) throw error("unsat core generation not enabled");
  try {
    return unsat_core_store->begin();
  } catch (const UnsatCoreStore::error& e) {
    throw error(e.what());
  }
}

Environment::unsat_core_iterator Environment::unsat_core_end() {
  if (unsat_core_store == nullptr) throw error("unsat core generation not enabled");
  try {
    return unsat_core_store->end();
  } catch (const UnsatCoreStore::error& e) {
    throw error(e.what());
  }
}

std::vector<const Term_*> Environment::get_unsat_core() {
  std::vector<const Term_*> core;
  for (auto it = unsat_core_begin(), end = unsat_core_end(); it != end; ++it) core.push_back(*it);
  return core;
}

const Term_* Environment::theory_lemmas_iterator::operator*() {
  if (cached != nullptr) return cached;
  TermManager* m = env->term_manager;
  const dpll::Clause* c = env->dpll->stored_theory_lemmas()[pos];
  const Term_* lemma = m->false_term;
  for (uint32_t i = 0; i < c->size(); ++i) {
    const dpll::Lit l = (*c)[i];
    const Term_* t = env->dpll->proxy_term(dpll::lit_var(l));
    if (t == nullptr) continue;
    lemma = m->make_or(lemma, dpll::lit_sign(l) ? m->make_not(t) : t);
  }
  cached = lemma;
  return lemma;
}

void Environment::set_external_core_extractor(BooleanUnsatCoreExtractor* e) {
  if (unsat_core_store == nullptr) throw error("unsat core generation not enabled");
  unsat_core_store->set_external_core_extractor(e);
}

void Environment::add_preferred_for_branching(const Term_* constant, lbool phase) {
  TermManager* m = term_manager;
  if (!m->is_constant(constant->get_symbol()) || constant->get_type() != m->bool_type) {
    throw error("only Boolean constants can be set as preferred for branching");
  }
  restore_free_inputs(constant);
  int32_t var = dpll->proxy_var(constant);
  if (var < 0 && toplevel_propagator != nullptr && toplevel_propagator->is_substituted(constant)) {
    restore_substituted(constant);
    var = dpll->proxy_var(constant);
  }
  if (var < 0) {
    dpll->make_proxy(constant, var);
    if (toplevel_propagator != nullptr) toplevel_propagator->set_protected(constant);
  }
  dpll->add_preferred_for_branching(var);
  dpll->preferred_phase_of(var) = phase;
}

void Environment::clear_preferred_for_branching() {
  dpll->clear_preferred_for_branching();
}

// ---- simplification and collection ------------------------------------

const Term_* Environment::simplify(const Term_* formula,
                                   const std::vector<const Term_*>& protected_terms) {
  ToplevelPropagator propagator(term_manager, nullptr, false, true);
  for (const Term_* t : protected_terms) propagator.set_protected(t);
  return propagator(formula, -1);
}

void Environment::gc(const hsh::HashSet<const Term_*>& keep) {
  gc_hook nothing;
  gc(keep, nothing);
}

void Environment::gc(const hsh::HashSet<const Term_*>& keep, gc_hook& hook) {
  logger("") << loglevel(2) << "gc" << endlog;
  std::vector<const Term_*> stack = std::move(assertion_stack);
  std::vector<int> stack_groups = std::move(assertion_groups);
  std::vector<const Term_*> labels = std::move(shallow_labels);
  const auto groups = save_groups();
  do_reset();
  if (may_collect_terms()) {
    std::vector<const Term_*> roots;
    for (const Term_* t : keep) roots.push_back(t);
    for (const Term_* f : stack) {
      if (f != nullptr) roots.push_back(f);
    }
    roots.insert(roots.end(), labels.begin(), labels.end());
    std::vector<const Symbol*> symbols;
    std::vector<const DataType*> sorts;
    hook(roots, symbols, sorts);
    term_manager->gc(roots, symbols, sorts);
    // The simplifier caches terms the collection may just have freed.
    auto* fresh = new StdTermSimplifier(term_manager);
    term_manager->simplifier = fresh;
    delete term_simplifier;
    term_simplifier = fresh;
  }
  init();
  restore_groups(groups);
  // Choice: the old labels are not put back; replaying the markers at the
  // next check makes exactly one fresh label per open point.
  assertion_stack = std::move(stack);
  assertion_groups = std::move(stack_groups);
}

// ---- interpolation ------------------------------------------------------

namespace {
const char* const POPPED_ITP_REFUSAL = "no interpolant under shallow incrementality after a pop: ";
}

int Environment::new_interpolation_group() {
  if (tracer != nullptr) tracer->trace_new_interpolation_group();
  if (atom_classifier == nullptr) throw error("Interpolation not enabled in this environment");
  return atom_classifier->new_group_index();
}

void Environment::set_interpolation_group(int group) {
  if (tracer != nullptr) tracer->trace_set_interpolation_group(group);
  if (atom_classifier == nullptr) throw error("Interpolation not enabled in this environment");
  if (group < 0 || group >= atom_classifier->num_groups()) {
    throw error("Invalid interpolation group");
  }
  atom_classifier->current_group = group;
}

const Term_* Environment::get_interpolant(const std::vector<int>& a_groups) {
  if (tracer != nullptr) tracer->trace_get_interpolant(a_groups);
  if (atom_classifier == nullptr) throw error("Interpolation not enabled in this environment");
  if (status != 0) throw error("the environment status is not UNSAT");
  if (unsat_group != -1) {
    const bool in_A = std::find(a_groups.begin(), a_groups.end(), unsat_group) != a_groups.end();
    return in_A ? term_manager->false_term : term_manager->true_term;
  }
  if (refound != nullptr) return refound->get_interpolant(a_groups);
  try {
    return interpolant_of_refutation(a_groups);
  } catch (const TheorySolver::retracted_proof& e) {
    refind_refutation(e.what());
  }
  return refound->get_interpolant(a_groups);
}

const Term_* Environment::interpolant_of_refutation(const std::vector<int>& a_groups) {
  if (!atom_classifier->kept_atoms_of_a_pop()) return do_get_interpolant(a_groups);
  // After a pop under shallow points the interpolators may meet what the
  // popped point left in the theory solvers, and fail where they would not
  // without it: that is a refusal, not a fault of the interpolant.
  try {
    return do_get_interpolant(a_groups);
  } catch (const TerminationTest::terminated&) {
    throw;
  } catch (const error&) {
    throw;
  } catch (const TheorySolver::retracted_proof&) {
    throw;
  } catch (const Exception& e) {
    throw error(std::string(POPPED_ITP_REFUSAL) + e.what());
  }
}

// A pop retracts from the theory solvers what its atoms brought there, and
// their ids come back for later constraints, while a refutation that rests
// on no point, and the lemmas learnt inside the point over older atoms, stay
// with the engine and may still name them: such a proof says nothing
// readable about the problem, which is unsatisfiable all the same. A solver
// of its own repeats the check over the fed assertions, each in its group;
// its proofs name only what it holds. It knows nothing of clauses a caller
// put straight into the engine; without them its problem is weaker, so an
// unsat answer still gives an interpolant of the whole, and any other
// answer leaves the refusal.
void Environment::refind_refutation(const std::string& refusal) {
  if (last_check_form == 0) throw error(refusal);
  std::unique_ptr<Environment> again(new Environment(configuration, term_manager, false));
  again->set_termination_test(termination_test);
  for (int g = 0; g < atom_classifier->num_groups(); ++g) again->new_interpolation_group();
  for (size_t i = 0; i < pushed_count; ++i) {
    if (assertion_stack[i] == nullptr) continue;
    again->set_interpolation_group(assertion_groups[i]);
    again->assert_formula(assertion_stack[i]);
  }
  const int answer =
      last_check_form == 1 ? again->check() : again->check_with_assumptions(last_assumptions);
  if (answer != 0) throw error(refusal);
  refound = again.release();
}

const Term_* Environment::do_get_interpolant(const std::vector<int>& a_groups) {
  if (itp_proof == nullptr) {
    proof::Proof* root = dpll->get_unsat_proof();
    if (root == nullptr) throw error("no unsat proof for computing the interpolant");
    // Under shallow points a pop leaves its atoms, its theory lemmas and
    // the definitions of its subformulas in the engine, where the search may
    // still use them: those that fit a group join it.
    if (configuration.shallow_incrementality) atom_classifier->place_strays();
    auto* chain = dynamic_cast<dpll::proof::BooleanResolutionChain*>(root);
    if (chain == nullptr) {
      itp_proof = proof::ref(root);
    } else {
      itp::IeLocalProofBuilder builder(atom_classifier);
      itp_proof = builder.make_ie_local(chain);
      if (itp_proof == nullptr) itp_proof = proof::ref(root);
    }
  }
  atom_classifier->set_A_groups(a_groups);
  // A refutation that needs anything else of a popped point has no sides to
  // split, and is refused rather than given a wrong interpolant.
  const std::string popped_refusal = std::string(POPPED_ITP_REFUSAL) +
                                     "the refutation rests on what a popped backtrack point left "
                                     "in the solver";
  if (!atom_classifier->covers_refutation(itp_proof)) throw error(popped_refusal);
  // Atoms that no group holds would otherwise be coloured A in one system and
  // B in the others while the theory lemmas place them by their symbols: the
  // two would disagree, and the interpolant could be wrong.
  atom_classifier->place_unheld_atoms(itp_proof, dpll->get_user_assumptions());
  const int mode = configuration.dpll.interpolation_mode;
  const auto algorithm = mode == 1   ? itp::Interpolator::SYMMETRIC
                         : mode == 2 ? itp::Interpolator::MCMILLAN_PRIME
                                     : itp::Interpolator::MCMILLAN;
  itp::Interpolator interpolator(dpll, theory_manager, atom_classifier);
  TypecheckOff off(term_manager);
  const Term_* itp = interpolator.get_interpolant(itp_proof, algorithm);
  TermAigSimplifier simplifier(term_manager, nullptr);
  const Term_* result = simplifier(itp);
  // The theory solvers keep the terms of a popped point too, and an
  // explanation may pass through one over both sides (f(a) for f of B and a
  // of A) that no lemma atom shows: the interpolant of such a lemma is over
  // symbols that are not shared.
  if (atom_classifier->kept_atoms_of_a_pop()) {
    for (const Symbol* s : atom_classifier->get_term_symbols(result)) {
      if (!atom_classifier->symbol_is_common(s, false)) throw error(popped_refusal);
    }
  }
  return result;
}

// ---- statistics -------------------------------------------------------

Environment::stats Environment::get_raw_stats() const {
  stats s;
  s.cnf_variables = static_cast<uint32_t>(clause_sink->vars_created);
  s.cnf_literals = static_cast<uint32_t>(clause_sink->literals_added);
  s.cnf_clauses = static_cast<uint32_t>(clause_sink->clauses_begun);
  s.dpll = dpll->get_stats();
  s.theory = theory_manager->get_stats();
  return s;
}

Environment::StatList Environment::get_stats(const stats& raw) {
  StatList out;
  out.emplace_back(":cnf-variables", std::to_string(raw.cnf_variables));
  out.emplace_back(":cnf-literals", std::to_string(raw.cnf_literals));
  out.emplace_back(":cnf-clauses", std::to_string(raw.cnf_clauses));
  const DpllStats& d = raw.dpll;
  const std::pair<const char*, uint64_t> engine[] = {
      {"checks", d.solve_calls},
      {"restarts", d.search_runs},
      {"decisions", d.decisions},
      {"random-decisions", d.random_decisions},
      {"propagations", d.propagations},
      {"theory-propagations", d.theory_propagations},
      {"watched-clauses-visited", d.watched_clauses_visited},
      {"binary-watched-clauses-visited", d.binary_watched_clauses_visited},
      {"conflicts", d.conflicts},
      {"theory-conflicts", d.theory_conflicts},
  };
  for (const auto& [name, value] : engine) {
    out.emplace_back(std::string(":sat-") + name, std::to_string(value));
  }
  for (const auto& [section, entries] : raw.theory) {
    if (entries.empty()) continue;
    const std::string prefix = ":" + (section.empty() ? std::string("theory") : section) + "-";
    for (const auto& [key, value] : entries) {
      std::string name = prefix;
      for (char c : key) {
        name += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      out.emplace_back(std::move(name), value);
    }
  }
  return out;
}

void Environment::print_stats(const StatList& list, std::ostream& out, const std::string& prefix) {
  for (const auto& [name, value] : list) out << prefix << name << " " << value << "\n";
  out.flush();
}

void Environment::print_stats(std::ostream& out, const std::string& prefix) const {
  print_stats(get_stats(), out, prefix);
}

}  // namespace brox
