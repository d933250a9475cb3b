/*
 * Extends the plain solver environment with objectives and soft formulas, and hands a check to the
 * engine the configuration selects. The factory makes searches, assert_optsearch puts them among
 * the objectives, and check opens the soft formulas' point and then runs the plain check or
 * do_check_optimize. The engines and the soft formula manager are also listeners, told of
 * assertions, backtrack points and checks. The flags optimizing and reset_objectives and the trace
 * silence depth are shared state, changed through scope guards so that an exception cannot leave
 * them set for the next call.
 */
#include "smtsolver/opt/OptEnvironment.h"

#include <optional>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/opt/BoxEngine.h"
#include "smtsolver/opt/IteLexEngine.h"
#include "smtsolver/opt/LemLiftEngine.h"
#include "smtsolver/opt/MaxSATDpllClauseSink.h"
#include "smtsolver/opt/MaxResEngine.h"
#include "smtsolver/opt/OBVBSEngine.h"
#include "smtsolver/opt/OBVWAEngine.h"
#include "smtsolver/opt/OFPBLSEngine.h"
#include "smtsolver/opt/OFPBSEngine.h"
#include "smtsolver/opt/OptSearch.h"
#include "smtsolver/opt/OptCApiTracer.h"
#include "smtsolver/opt/OptSmtLib2ApiTracer.h"
#include "smtsolver/opt/PBManager.h"
#include "smtsolver/opt/ParetoEngine.h"
#include "smtsolver/opt/UniLexEngine.h"
#include "smtsolver/smtlib/ApiTracer.h"

namespace brox::opt {

namespace {

// The objectives and soft formulas are kept through the environment's
// reset while one lives; any way out restores the normal rule.
class KeepObjectives {
 public:
  // The guard ends by setting true, not the earlier value, so it must not be nested: an inner one
  // would end the outer one's protection early.
  explicit KeepObjectives(bool& reset_objectives) : flag(reset_objectives) { flag = false; }
  ~KeepObjectives() { flag = true; }
  KeepObjectives(const KeepObjectives&) = delete;
  KeepObjectives& operator=(const KeepObjectives&) = delete;

 private:
  bool& flag;
};

// Silences the tracer while the optimization's own calls run. Silences
// nest (a check's silence holds the soft formulas' own): only the
// outermost one lets the tracer write again.
class TraceSilence {
 public:
  TraceSilence(ApiTracer* tracer, int& depth) : tracer(tracer), depth(depth) {
    // In a check the depth goes from 0 to 1 and the tracer falls silent. A quiet push inside takes
    // it to 2 and back to 1 with no effect on the tracer, and the return to 0 lets it write again.
    if (depth++ == 0 && tracer != nullptr) tracer->trace_ignore(true);
  }
  ~TraceSilence() {
    if (--depth == 0 && tracer != nullptr) tracer->trace_ignore(false);
  }
  TraceSilence(const TraceSilence&) = delete;
  TraceSilence& operator=(const TraceSilence&) = delete;

 private:
  ApiTracer* tracer;
  int& depth;
};

// Sets a flag for the life of the guard and restores it on every way out.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag(flag), before(flag) { flag = true; }
  // Putting back the earlier value instead of false matters when guards nest: a quiet assertion
  // made during a search must leave optimizing true for the rest of that search.
  ~FlagGuard() { flag = before; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag;
  const bool before;
};

}  // namespace

// The base sets up no tracer: the optimizing environment's own one also
// writes the optimization commands and hides the optimization's own calls.
OptEnvironment::OptEnvironment(const Configuration& config, bool tracing)
    : Environment(config, false), factory(this) {
  construct(tracing);
}

OptEnvironment::OptEnvironment(const Configuration& config, TermManager* mgr, bool tracing)
    : Environment(config, mgr, false), factory(this) {
  construct(tracing);
}

// Both constructors end here, after the base and the factory exist. Modes 1 and 3 write SMT-LIB 2
// and differ in one flag, mode 2 writes a C program, and any other nonzero mode creates no tracer.
void OptEnvironment::construct(bool tracing) {
  if (tracing && configuration.api_call_trace != 0) {
    open_trace_stream();
    const int mode = configuration.api_call_trace;
    if (mode == 1 || mode == 3) {
      tracer = new OptSmtLib2ApiTracer(&configuration, term_manager, trace_stream, mode == 1,
                                       configuration.api_call_trace_dump_config);
    } else if (mode == 2) {
      tracer = new OptCApiTracer(&configuration, term_manager, trace_stream,
                                 configuration.api_call_trace_dump_config);
    }
  }
  box = std::make_unique<BoxEngine>(this);
  unilex = std::make_unique<UniLexEngine>(this);
  itelex = std::make_unique<IteLexEngine>(this);
  pareto_gia = std::make_unique<ParetoGiaEngine>(this);
  pareto_lex = std::make_unique<ParetoLexEngine>(this);
  maxres = std::make_unique<MaxResEngine>(this);
  lemlift = std::make_unique<LemLiftEngine>(this);
  obvbs = std::make_unique<OBVBSEngine>(this);
  obvwa = std::make_unique<OBVWAEngine>(this);
  ofpbs = std::make_unique<OFPBSEngine>(this);
  ofpbls = std::make_unique<OFPBLSEngine>(this);
  pb = std::make_unique<PBManager>(this);
  // These lists hold plain pointers to engines owned by the unique pointers above, so an engine
  // must not be replaced without rebuilding them. The soft formula manager joins the listeners
  // alone: it gets the notices, but do_reset handles it apart from the engines.
  engines = {box.get(),        unilex.get(), itelex.get(),  pareto_gia.get(),
             pareto_lex.get(), maxres.get(), lemlift.get(), obvbs.get(),
             obvwa.get(),      ofpbs.get(),  ofpbls.get()};
  specialized = {maxres.get(), lemlift.get(), obvbs.get(), obvwa.get(), ofpbs.get(), ofpbls.get()};
  listeners.assign(engines.begin(), engines.end());
  listeners.push_back(pb.get());
}

OptEnvironment::~OptEnvironment() {
  // The plain pointer lists are emptied first, so that nothing run by the destructors below can
  // reach an engine already gone.
  listeners.clear();
  engines.clear();
  specialized.clear();
  // The engines hold models of this environment: they go before it.
  box.reset();
  unilex.reset();
  itelex.reset();
  pareto_gia.reset();
  pareto_lex.reset();
  maxres.reset();
  lemlift.reset();
  obvbs.reset();
  obvwa.reset();
  ofpbs.reset();
  ofpbls.reset();
  // Two different resets: this one clears the manager's own state while it is still alive, the
  // next one destroys it.
  pb->reset();
  pb.reset();
  objectives.reset();
}

void OptEnvironment::assert_formula(const Term_* formula) {
  // Listeners hear of the formula before the base takes it. This holds for assert_quietly too, as
  // its silence affects the tracer and not the listeners.
  notify([&](OptNotify* l) { l->notify_assert_formula(formula); });
  Environment::assert_formula(formula);
}

void OptEnvironment::init() {
  Environment::init();
  optimizing = false;
  reset_objectives = true;
  // The base's constructor initialises before the engines exist.
  if (lemlift != nullptr) lemlift->init();
}

void OptEnvironment::set_maxsat_interface(dpll::MaxSatInterface* maxsat) {
  // The reset below would discard asserted formulas, so the interface can be changed only while
  // the stack is empty.
  if (!assertion_stack.empty()) {
    throw error("can't set maxsat assistent, assertion stack is not empty");
  }
  lemlift->set_maxsat_interface(maxsat);
  // The engine lifts the lemmas the DPLL solver keeps.
  if (maxsat != nullptr) configuration.dpll.store_tlemmas = true;
  // The full reset rebuilds the solver under the changed settings. Unless objectives are being
  // kept at the time, it drops them and the soft formulas as well.
  do_reset();
  init();
}

void OptEnvironment::install_maxsat_clause_sink(MaxSatFeed* feed) {
  replace_clause_sink(new MaxSATDpllClauseSink(
      term_manager, dpll, polarity_checker, configuration.unsat_core_generation == 2, this, feed));
}

// Runs a caller's search in the frame of an ordinary check. It returns 1 with a model store ready,
// 0 when the search finds nothing, and -1 when the solver is disabled. The search receives the
// literals of the labels and, apart from them, those of the user's assumptions.
int OptEnvironment::check_with_search(
    const std::vector<const Term_*>& labels,
    const std::function<bool(const std::vector<dpll::Lit>&, const std::vector<dpll::Lit>&)>&
        search) {
  if (!configuration.solver_enabled) return -1;
  if (interrupted) reset_after_interrupted();
  do_assert_stack();
  reset_model();
  // Set before any search, so an exception thrown from it leaves the status unknown instead of
  // showing the previous answer.
  status = -1;
  release_itp_proof();
  // Any value other than -1 means the assertions are already known to be unsatisfiable, so the
  // search is skipped and the answer is 0.
  if (unsat_level == -1) {
    TermList definitions;
    std::vector<dpll::Lit> lits;
    for (const Term_* l : labels) lits.push_back(assumption_literal(l, false, definitions));
    // Turning a label into a literal may produce definitions. They are fed before the search
    // starts, since without them the literal would not be tied to its label.
    for (const Term_* d : definitions) feed_encoded(d);
    logger("") << loglevel(1) << "searching..." << endlog;
    if (search(lits, check_assumptions())) {
      make_model_store();
      status = 1;
      return status;
    }
    unsat_level = backtrack_level();
  }
  status = 0;
  return status;
}

// The soft formulas survive the recovery from an interruption as the
// objectives do: the assertions of their sums are replayed with the rest.
void OptEnvironment::do_reset() {
  // The soft formulas' point is closed while the base still has its backtrack points; the manager
  // itself is cleared only after the base has been reset. Under KeepObjectives both steps are
  // skipped, yet the engines are reset either way.
  if (reset_objectives && pb != nullptr) pb->pop();
  Environment::do_reset();
  if (reset_objectives) {
    objectives.reset();
    if (pb != nullptr) pb->reset();
  }
  for (Engine* e : engines) e->reset();
}

// The soft formulas' own point and definitions are no call of the user's:
// the trace leaves them out.
void OptEnvironment::push_quietly() {
  FlagGuard flag(optimizing);
  TraceSilence silence(tracer, trace_silences);
  push_backtrack_point();
}

void OptEnvironment::pop_quietly() {
  FlagGuard flag(optimizing);
  TraceSilence silence(tracer, trace_silences);
  pop_backtrack_point();
}

void OptEnvironment::assert_quietly(const Term_* formula) {
  FlagGuard flag(optimizing);
  TraceSilence silence(tracer, trace_silences);
  assert_formula(formula);
}

void OptEnvironment::assert_soft_formula(const Term_* formula, const Term_* weight,
                                         const std::string& id) {
  recover();
  // A missing weight counts as 1. It is filled in before tracing, so the trace shows the weight
  // actually used.
  if (weight == nullptr) weight = term_manager->make_number(1);
  const bool hide_encoding = !configuration.optimization.opt_trace_pb_encoding;
  // The optional keeps the silence alive to the end of the method. With the encoding hidden, the
  // trace gets the one soft-formula command and none of the assertions behind it; with
  // opt_trace_pb_encoding set, that command is left out and the encoding's own calls are traced.
  std::optional<TraceSilence> silence;
  if (tracer != nullptr && hide_encoding) {
    tracer->trace_assert_soft_formula(formula, weight, id);
    silence.emplace(tracer, trace_silences);
  }
  notify([&](OptNotify* l) { l->notify_assert_soft_formula(formula, weight, id.c_str()); });
  FlagGuard flag(optimizing);
  // The count of objective backtrack points tells the manager at which level the formula was
  // added.
  pb->assert_soft_formula(formula, weight, id, objectives.num_backtrack_points());
}

void OptEnvironment::reset_after_interrupted() {
  // Recovery resets the solver and replays the assertions. Without this guard do_reset would throw
  // the objectives away, and the next check would run as a plain one.
  KeepObjectives keep(reset_objectives);
  Environment::reset_after_interrupted();
}

void OptEnvironment::gc(const hsh::HashSet<const Term_*>& keep, gc_hook& hook) {
  KeepObjectives keeping(reset_objectives);
  Environment::gc(keep, hook);
}

bool OptEnvironment::may_collect_terms() const {
  // Objectives name their terms by plain pointers, so collection has to wait until there are
  // neither objectives nor soft formulas.
  return Environment::may_collect_terms() && objectives.empty() && (pb == nullptr || pb->empty());
}

OptSearch* OptEnvironment::make_minimize(const Term_* term, const std::string& id, bool is_signed) {
  recover();
  OptSearch* s = factory.make_minimize(term, id, is_signed);
  // Traced after the making, because the tracer files the new variable under the search's address.
  // The other make methods keep the same order.
  if (tracer != nullptr) tracer->trace_make_minimize(s, term, id, is_signed);
  return s;
}

OptSearch* OptEnvironment::make_maximize(const Term_* term, const std::string& id, bool is_signed) {
  recover();
  OptSearch* s = factory.make_maximize(term, id, is_signed);
  if (tracer != nullptr) tracer->trace_make_maximize(s, term, id, is_signed);
  return s;
}

OptSearch* OptEnvironment::make_minmax(const std::vector<const Term_*>& terms,
                                       const std::string& id, bool is_signed) {
  recover();
  OptSearch* s = factory.make_minmax(terms, id, is_signed);
  if (tracer != nullptr) tracer->trace_make_minmax(s, terms, id, is_signed);
  return s;
}

OptSearch* OptEnvironment::make_maxmin(const std::vector<const Term_*>& terms,
                                       const std::string& id, bool is_signed) {
  if (terms.empty()) return nullptr;
  recover();
  OptSearch* s = factory.make_maxmin(terms, id, is_signed);
  if (tracer != nullptr) tracer->trace_make_maxmin(s, terms, id, is_signed);
  return s;
}

void OptEnvironment::assert_optsearch(OptSearch* search) {
  recover();
  {
    // The constraint, which defines the cost variable, is asserted in silence: the single traced
    // objective call below stands for it. The inner scope ends the silence before that call.
    TraceSilence silence(tracer, trace_silences);
    objectives.assert_optsearch(search);
    assert_formula(search->get_objective().constraint);
  }
  if (tracer != nullptr) tracer->trace_assert_optsearch(search);
  notify([&](OptNotify* l) { l->notify_assert_objective(search); });
}

void OptEnvironment::destroy_optsearch(OptSearch* search) {
  // Traced first, while the pointer still names a living search; release may end its life.
  if (tracer != nullptr) tracer->trace_destroy_optsearch(search);
  search->release();
}

void OptEnvironment::push_obj_backtrack_point() {
  notify([](OptNotify* l) { l->notify_push_backtrack_point(); });
  objectives.push_backtrack_point();
}

void OptEnvironment::pop_obj_backtrack_point() {
  // Listeners are told before the objectives of the closing level are removed, so they can still
  // look at them.
  notify([](OptNotify* l) { l->notify_pop_backtrack_point(); });
  objectives.pop_backtrack_point();
}

void OptEnvironment::set_partial_model_handler(const OptModelFoundHook* hook) {
  // The factory passes the hook to searches made from now on; the next call brings the objectives
  // already asserted up to date.
  factory.set_partial_model_handler(hook);
  OptSearch::set_partial_model_handler(hook, objectives.begin(), objectives.end());
}

int OptEnvironment::check() {
  int r = -1;
  try {
    // Declared inside the try block so that it has ended before trace_check below: the user's
    // check appears as one command, without the calls the engines made for it.
    TraceSilence silence(tracer, trace_silences);
    pb->push();
    if (objectives.empty()) {
      r = Environment::check();
    } else {
      if (!configuration.model_generation) {
        throw error("optimizer: model generation must be enabled.");
      }
      r = do_check_optimize();
    }
  } catch (const TerminationTest::terminated&) {
    // The mark makes a later call recover the solver before using it. The exception goes on
    // unchanged, so the caller can tell a termination from an error.
    interrupted = true;
    status = -1;
    throw;
  } catch (const Exception& e) {
    throw Exception(e.what());
  }
  if (tracer != nullptr) tracer->trace_check();
  return r;
}

int OptEnvironment::allsat(const AllSatModelFoundHook* hook,
                           const std::vector<const Term_*>& terms) {
  int r = -1;
  try {
    TraceSilence silence(tracer, trace_silences);
    pb->push();
    if (objectives.empty()) {
      r = Environment::allsat(hook, terms);
    } else {
      if (!configuration.model_generation) {
        throw error("optimizer: model generation must be enabled.");
      }
      r = do_allsat(hook, terms);
    }
  } catch (const TerminationTest::terminated&) {
    interrupted = true;
    status = -1;
    optimizing = false;
    throw;
  } catch (const Exception& e) {
    optimizing = false;
    throw Exception(e.what());
  }
  if (tracer != nullptr) tracer->trace_check_allsat(terms);
  return r;
}

int OptEnvironment::do_allsat(const AllSatModelFoundHook* hook,
                              const std::vector<const Term_*>& terms) {
  const int priority = configuration.optimization.priority;
  // Priority 0 is the box engine and 2 a Pareto engine, where several objectives need not share
  // one optimum to pin. A single objective is accepted under any priority.
  if ((priority == 0 || priority == 2) && objectives.size() >= 2) {
    throw error("allsat: multiple objectives only supported in lexicographic optimization mode");
  }
  if (do_check_optimize() != 1) return 0;
  FlagGuard flag(optimizing);
  // Grows into a conjunction that fixes each objective at its optimum: with optima x = 3 and y =
  // 5, it becomes true and x = 3 and y = 5. The enumeration below then yields optimal models only.
  const Term_* pin = term_manager->true_term;
  for (OptSearch* s : objectives) {
    // An unbounded objective has no value to equate with, and a strict optimum is approached but
    // not reached, so an equality with it would have no model.
    if (s->value_is_unbounded(optimum)) throw error("allsat: unbounded objectives not supported");
    if (s->value_is_strict(optimum)) throw error("allsat: strict-valued objectives not supported");
    pin = term_manager->make_and(pin, s->make_equal(s->value_to_term(optimum, nullptr, nullptr)));
  }
  // The pin outlives the soft formulas' point, which the next change
  // closes: it goes below it, and the definitions come back above.
  pb->pop();
  assert_formula(pin);
  pb->push();
  return Environment::allsat(hook, terms);
}

Engine* OptEnvironment::lex_engine() {
  switch (configuration.optimization.opt_lex_engine) {
    case 0:
      return unilex.get();
    case 1:
      return itelex.get();
    default:
      return nullptr;
  }
}

ParetoEngine* OptEnvironment::pareto_engine() {
  switch (configuration.optimization.opt_pareto_engine) {
    case 0:
      return pareto_gia.get();
    case 1:
      return pareto_lex.get();
    default:
      return nullptr;
  }
}

void OptEnvironment::set_pareto_model_handler(const OptModelFoundHook* hook) {
  if (ParetoEngine* e = pareto_engine()) e->set_pareto_model_handler(hook);
}

int OptEnvironment::run(Engine* e, OptSearch* const* first, OptSearch* const* last) {
  // A null engine comes from an unknown engine or priority setting and is answered with -1, the
  // same as an unknown result.
  return e == nullptr ? -1 : e->check(first, last);
}

int OptEnvironment::do_check_optimize() {
  if (objectives.empty()) throw error("optimize: there are no objectives.");
  // Results of an earlier check are cleared before anything can fail, so an interrupted run does
  // not leave old optima behind as if they were new.
  OptSearch::reset(objectives.begin(), objectives.end());
  recover();
  for (OptNotify* l : listeners) l->notify_check();
  try {
    FlagGuard flag(optimizing);
    Engine* e = nullptr;
    switch (configuration.optimization.priority) {
      case 0:
        e = box.get();
        break;
      case 1:
        e = lex_engine();
        break;
      case 2:
        e = pareto_engine();
        break;
      default:
        break;
    }
    return run(e, objectives.begin(), objectives.end());
  } catch (const TerminationTest::terminated&) {
    interrupted = true;
    throw;
  }
}

// Entry points for a search already under way. Unlike do_check_optimize, they do not reset the
// objectives, recover the solver or notify the listeners. The range forms take a stretch of
// objectives, the position forms one objective by its place in the sequence.
int OptEnvironment::do_lex_optimize(OptSearch* const* first, OptSearch* const* last) {
  return run(lex_engine(), first, last);
}

int OptEnvironment::do_par_optimize(OptSearch* const* first, OptSearch* const* last) {
  return run(pareto_engine(), first, last);
}

int OptEnvironment::do_pareto_lex_optimize(OptSearch* const* first, OptSearch* const* last) {
  // Uses this engine whatever opt_lex_engine says, since check_pareto is called on it directly and
  // not through lex_engine.
  return itelex->check_pareto(first, last);
}

int OptEnvironment::do_box_optimize(OptSearch* const* first, OptSearch* const* last) {
  return box->check(first, last);
}

int OptEnvironment::do_lemlift_optimize(OptSearch* const* position) {
  return lemlift->check(position);
}

int OptEnvironment::do_maxres_optimize(OptSearch* const* position) {
  return maxres->check(position);
}

int OptEnvironment::do_obvwa_optimize(OptSearch* const* position) {
  return obvwa->check(position);
}

int OptEnvironment::do_ofpbs_optimize(OptSearch* const* position) {
  return ofpbs->check(position);
}

int OptEnvironment::do_ofpbls_optimize(OptSearch* const* position) {
  return ofpbls->check(position);
}

int OptEnvironment::do_obvbs_optimize(OptSearch* const* position) {
  return obvbs->check(position);
}

void OptEnvironment::get_objectives(std::ostream& out) {
  // The report is built in full before it is written, so an exception from to_str leaves the
  // output untouched.
  std::string report = "(objectives\n";
  for (OptSearch* s : objectives) report += s->to_str();
  report += ")\n";
  out << "\n" << report << std::flush;
  if (tracer != nullptr) tracer->trace_get_objectives();
}

void OptEnvironment::load_objective_model(int index) {
  // The overload called below traces again with the search itself. The C tracer ignores this index
  // form, so its program gets one load call.
  if (tracer != nullptr) tracer->trace_load_objective_model(index);
  if (objectives.empty()) throw error("load-objective-model: there is no objective.");
  const int n = static_cast<int>(objectives.size());
  // Any index is wrapped into range, negative ones counting from the end: with three objectives,
  // -1 gives -1 + 3 = 2, the last, and 4 gives 1. The check for no objectives above also keeps n
  // from being zero.
  load_objective_model(objectives.begin()[((index % n) + n) % n], false);
}

void OptEnvironment::load_objective_model(OptSearch* search, bool force) {
  if (tracer != nullptr) tracer->trace_load_objective_model(search);
  const bool solved = search->search_was_sat();
  // With force, an objective without a solution is no error: the current model is dropped and
  // nothing is loaded in its place.
  if (!force && !solved) throw error("load-objective-model: objective has no solution.");
  reset_model();
  if (!solved) return;
  ModelStore* store = search->get_model();
  if (store == nullptr) throw error("model generation not enabled");
  set_current_model(store);
  if (!store->debug_check()) throw error("invalid model");
}

int OptEnvironment::improving_check(OptimizationHook* hook) {
  dpll->optimization_set(hook);
  struct Unset {
    DpllSolver* dpll;
    // Removes the hook on every way out, including a termination thrown from the check, so the
    // solver is not left pointing at a hook whose owner may be gone.
    ~Unset() { dpll->optimization_unset(); }
  } unset{dpll};
  return plain_check();
}

const Term_* OptEnvironment::in_search_value(const Term_* t) {
  // A store of its own, read at once: the search moves on after the hook.
  reset_model();
  make_model_store();
  struct Drop {
    OptEnvironment* env;
    ~Drop() { env->reset_model(); }
  } drop{this};
  compute_model();
  // The value is read before the guard above drops the store, and that guard also runs if
  // computing the model throws.
  return model_store->get_value(t);
}

ModelStore* OptEnvironment::build_model_store(bool full) {
  ModelStore* store = get_model_store();
  if (store == nullptr) throw error("model generation not enabled");
  // State 0 means nothing has been computed yet, and a state below 2 that the model is not yet
  // full. Work already done on the store is not repeated.
  if (store->get_state() == 0) compute_model();
  if (full && store->get_state() < 2) store->compute_full();
  // This reference belongs to the caller, who must give it back; it lets the model outlive the
  // environment's next reset_model.
  ++store->refcount;
  return store;
}

void OptEnvironment::set_current_model(ModelStore* store) {
  // Raised before the old model is dropped, because the two may be the same store: a count of 1
  // goes to 2 and back to 1, where the other order could free the store just before it is used.
  ++store->refcount;
  reset_model();
  model_store = store;
}

}  // namespace brox::opt
