#include "smtsolver/preprocessing/ModelStore.h"

#include <algorithm>

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/operations/TermNormalizer.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/preprocessing/FreeCoder.h"
#include "smtsolver/preprocessing/ModelRootSelector.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/preprocessing/RewriteStack.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox {

namespace {

// Installs the store's own simplifier with simplification on for the time
// of a query, restoring the term manager's on every exit.
class SimplifierScope {
 public:
  SimplifierScope(TermManager* mgr, TermSimplifier* s)
      : mgr(mgr), saved(mgr->simplifier), saved_switch(mgr->simplify_enabled) {
    mgr->simplifier = s;
    mgr->simplify_enabled = true;
  }
  ~SimplifierScope() {
    mgr->simplifier = saved;
    mgr->simplify_enabled = saved_switch;
  }
  SimplifierScope(const SimplifierScope&) = delete;
  SimplifierScope& operator=(const SimplifierScope&) = delete;

 private:
  TermManager* mgr;
  TermSimplifier* saved;
  bool saved_switch;
};

}  // namespace

ModelStore::ModelStore(TermManager* mgr, RewriteStack* rewrites, FreeCoder* free_coder,
                       DpllSolver* dpll, TheoryManager* theory, PolarityChecker* polarity,
                       TermNormalizer* normalizer)
    : manager(mgr),
      free_coder(free_coder),
      rewrites(rewrites),
      dpll(dpll),
      theory(theory),
      polarity(polarity),
      normalizer(normalizer),
      logger(new Logger()) {}

ModelStore::~ModelStore() {
  if (owns_logger) delete logger;
  delete engine;
  delete root_selector;
}

void ModelStore::set_logger(Logger* l) {
  if (owns_logger) delete logger;
  logger = l;
  owns_logger = false;
}

Logger& ModelStore::log(int32_t level) {
  return (*logger)("MODELSTORE") << loglevel(level) << "MODELSTORE - ";
}

bool ModelStore::is_good_model_value(const Term_* t) const {
  return canonical_arrays.contains(t) || termsimpl::is_value(manager, t, true);
}

void ModelStore::check_engine() {
  norm_cache_valid = false;
  if (!engine->check()) throw error("Invalid model");
}

bool ModelStore::is_bool_constant(const Term_* t) const {
  return t->get_type() == manager->bool_type && manager->is_constant(t->get_symbol());
}

bool ModelStore::is_terminal(const Term_* t, bool with_ite) const {
  const Symbol* s = t->get_symbol();
  const SymbolTag::tag tag = manager->get_tag(s);
  if (tag == SymbolTag::ITE || manager->is_term_ite(s)) return with_ite;
  if (tag != SymbolTag::UNKNOWN) return false;
  return manager->is_constant(s) || manager->is_uninterpreted_function(s);
}

// Pre-order, each term once, over every term given since `out` was last
// emptied by the caller.
void ModelStore::collect_terminals(const TermList& roots, bool with_ite, bool non_bool_only,
                                   TermList& out, bool with_reads) {
  // One walk over all roots: a set of what out holds made again for each
  // root would cost the length of out per root.
  hsh::HashSet<const Term_*> seen;
  for (const Term_* t : out) seen.insert(t);
  std::vector<const Term_*> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    if (!seen.insert(t).second) continue;
    // An array-valued read is left to the array values, where its value is
    // a cell of its array's value.
    const bool terminal =
        is_terminal(t, with_ite) || (with_reads && manager->is_array_read(t->get_symbol()) &&
                                     !termsimpl::is_array_sort(manager, t->get_type()));
    if (terminal && !(non_bool_only && t->get_type() == manager->bool_type)) {
      out.push_back(t);
    }
    for (uint64_t i = t->get_arity(); i-- > 0;) stack.push_back(t->get_child(i));
  }
}

void ModelStore::init_aux_structures() {
  if (theory == nullptr) return;
  // A model computed again after values were read builds its classes anew.
  delete engine;
  delete root_selector;
  engine = new euf::Solver(manager);
  engine->deduction_level = 0;
  root_selector = new modelimpl::ModelRootSelector(manager, engine);
  engine->root_selector = root_selector;
  if (free_coder != nullptr && calculators.empty()) register_ad_hoc_rules();
}

void ModelStore::register_ad_hoc_rules() {
  for (auto& [tag, calc] : adhoccalculator::make_calculators(manager, this, free_coder))
    register_ad_hoc_rule(tag, std::move(calc));
}

void ModelStore::register_ad_hoc_rule(SymbolTag::tag tag,
                                      std::unique_ptr<adhoccalculator::AdHocCalculator> calc) {
  for (const auto& entry : calculators)
    if (entry.first == tag)
      throw Exception("AdHoc calculations for " + SymbolTag::to_str(tag) + " already registered");
  calculators.emplace_back(tag, std::move(calc));
}

// The value of a free-coded term is chosen by the calculator of its
// operator, from the value of the proxy that replaced it.
void ModelStore::apply_adhoc_record(const Term_* proxy, const Term_* d, int32_t& counter) {
  const Term_* vs = get_normalized(proxy, false);
  if (!is_good_model_value(vs)) vs = assign_free_constants(vs, &counter);
  if (get_normalized(d, false) == vs) return;
  const SymbolTag::tag tag = manager->get_tag(d->get_symbol());
  for (auto& [t, calc] : calculators) {
    if (t != tag) continue;
    log(4) << "ADHOC: " << proxy << " <== " << d << endlog;
    (*calc)(d, vs);
    return;
  }
  throw error("no ad-hoc value calculation for " + proxy->to_shallow_str());
}

void ModelStore::test_init_aux_structures() {
  init_aux_structures();
  state = 2;
}

// Newest first: a pass removes terms that the replacements of its earlier
// steps still hold. A step can also hold a term that an older step removed:
// an assumption's terms are rewritten at its check, after substitutions of
// earlier assertions whose sources the search was given back. Such an older
// step replays before the steps over its source, or the source takes a
// default value there that its own step then contradicts.
void ModelStore::apply_rewrite_records(int32_t& counter) {
  std::vector<ModelData> records = std::move(rewrite_records);
  rewrite_records.clear();
  hsh::HashMap<const Term_*, std::vector<size_t>> by_source;
  for (size_t i = 0; i < records.size(); ++i) by_source[records[i].first].push_back(i);
  enum : char { pending, scheduled, replayed };
  std::vector<char> progress(records.size(), pending);
  // A depth-first walk over the steps and the terms of their replacements,
  // each step replayed once every step under its replacement is. A term is
  // entered once per call: met again, it is finished (every step under it
  // replayed) or on the path (a cycle, broken there), so the walk is linear
  // in the terms however many replacements share them. Marking a term
  // before the steps under it are replayed would let a later step over it
  // replay first.
  hsh::HashSet<const Term_*> entered;
  struct Frame {
    const Term_* term;  // null for a step
    size_t step;
    size_t next = 0;  // successors taken so far
  };
  std::vector<Frame> path;
  const std::vector<size_t> none;
  auto steps_at = [&](const Term_* u) -> const std::vector<size_t>& {
    auto hit = by_source.find(u);
    return hit == by_source.end() ? none : hit->second;
  };
  auto enter_step = [&](size_t k) {
    progress[k] = scheduled;
    path.push_back({nullptr, k});
  };
  for (size_t i = records.size(); i-- > 0;) {
    if (progress[i] != pending) continue;
    enter_step(i);
    while (!path.empty()) {
      Frame& f = path.back();
      if (f.term == nullptr) {
        // An ad-hoc step values the free inputs of its term itself: they
        // must not take values from other steps first.
        if (f.next++ == 0 && !records[f.step].flag &&
            entered.insert(records[f.step].second).second) {
          path.push_back({records[f.step].second, 0});
          continue;
        }
        const size_t j = f.step;
        path.pop_back();
        progress[j] = replayed;
        apply_rewrite_record(records[j], counter);
        continue;
      }
      // The steps at the term, newest first, then its arguments.
      const Term_* u = f.term;
      const std::vector<size_t>& at = steps_at(u);
      if (f.next < at.size()) {
        const size_t k = at[at.size() - 1 - f.next++];
        if (progress[k] == pending && !records[k].flag) enter_step(k);
        continue;
      }
      const size_t c = f.next++ - at.size();
      if (c < u->get_arity()) {
        const Term_* v = u->get_child(c);
        if (entered.insert(v).second) path.push_back({v, 0});
        continue;
      }
      path.pop_back();
    }
  }
}

// Whether the class of `t` holds an array whose value waits on its cells.
bool ModelStore::in_waiting_class(const Term_* t) {
  if (engine->find_node(t) == nullptr) return false;
  TermList members;
  engine->get_congruence_class(t, members);
  for (const Term_* m : members) {
    if (waiting_arrays->contains(m)) return true;
  }
  return false;
}

// Whether `t` reads an array of a waiting class. A step whose replacement
// does (a read of an if-then-else of arrays rewritten into reads of its
// branches) would otherwise take a free value for that read, and with it
// give the whole array an abstract constant value that drops its cells.
bool ModelStore::reads_waiting_array(const Term_* t) {
  TermList stack{t};
  hsh::HashSet<const Term_*> seen;
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (manager->is_array_read(u->get_symbol()) && in_waiting_class(u->get_child(0))) return true;
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
  return false;
}

void ModelStore::apply_rewrite_record(const ModelData& rec, int32_t& counter) {
  const Term_* s = rec.first;
  const Term_* d = rec.second;
  if (rec.flag) {
    apply_adhoc_record(s, d, counter);
    return;
  }
  log(4) << "Working reversing top: " << s << " <== " << d << endlog;
  const Term_* vd = get_normalized(d, false);
  if (s->get_type() == manager->bool_type) {
    if (manager->is_constant(s->get_symbol())) {
      set_value(s, is_good_model_value(vd) ? vd : assign_free_constants(vd, &counter));
    } else {
      log(4) << "REWRITE: " << s << " --> " << vd << endlog;
      if (engine->find_node(s) == nullptr) engine->tell_atom(s);
      if (vd == manager->true_term) add_model_constraint(s, true);
      if (vd == manager->false_term) add_model_constraint(s, false);
    }
  } else {
    // The search may hold the step's replacement in the class of its source
    // (an assumption over an eliminated term puts the eliminating equation
    // back), whose value can still wait on cells that other steps give: the
    // class then names no value yet. The replacement evaluated over its
    // arguments is the value the step gives, as when the search never saw
    // it; an abstract value in its place would contradict the cells.
    if (!is_good_model_value(vd) && d->get_arity() > 0) {
      TermList args;
      for (uint64_t i = 0; i < d->get_arity(); ++i)
        args.push_back(get_normalized(d->get_child(i), false));
      const Term_* ve = get_normalized(manager->make_term(d->get_symbol(), args), false);
      if (is_good_model_value(ve)) vd = ve;
    }
    // Its arguments may wait on such cells too: the step waits until the
    // cells have their values and the source's class its array value.
    if (!is_good_model_value(vd) && waiting_arrays != nullptr &&
        (in_waiting_class(s) || reads_waiting_array(vd))) {
      deferred_steps.push_back(rec);
      return;
    }
    if (!is_good_model_value(vd)) vd = assign_free_constants(vd, &counter);
    // Joining s to its value leaves every value found so far right when s
    // had none yet or had that one: only a value of s's class met before
    // could differ. Keeping them spares re-evaluating a chain of rewrites
    // (a write chain's arrays) once per step.
    const Term_* rep = engine->find_node(s) != nullptr ? engine->get_representative(s) : s;
    auto known = norm_cache.find(rep);
    const bool keep = norm_cache_valid && (known == norm_cache.end() || known->second == vd);
    const Term_* e = make_interface_equality(manager, s, vd);
    log(4) << "REWRITE: " << e << endlog;
    add_model_constraint(e, true);
    if (keep) norm_cache_valid = true;
  }
}

void ModelStore::compute_full() {
  state = 2;
  init_aux_structures();
  // An array value whose indices or elements are not values yet (elements of
  // an uninterpreted sort, reads of the array itself) waits until every
  // other class holds its own value: normalized earlier, its unvalued
  // elements would all take one default and could merge cells the theory
  // model keeps apart.
  std::vector<ModelData> arrays;
  for (const ModelData& d : model_data) {
    if (d.second != nullptr && d.second != d.first &&
        termsimpl::is_array_sort(manager, d.first->get_type()) && !is_good_model_value(d.second)) {
      arrays.push_back(d);
    } else if (d.second == nullptr) {
      add_model_constraint(d.first, d.flag);
    } else if (d.second == d.first) {
      if (engine->find_node(d.first) == nullptr) {
        log(4) << "Unassigned: " << d.first << endlog;
        engine->tell_atom(d.first);
      }
    } else {
      const Term_* e = make_interface_equality(manager, d.first, d.second);
      log(4) << "THEORY MODEL: " << e << endlog;
      add_model_constraint(e, d.flag);
    }
  }
  model_data.clear();
  modelimpl::Model_lt lt(root_selector);
  TermList reps;
  engine->get_all_representatives(&reps);
  std::sort(reps.begin(), reps.end(), lt);
  for (const Term_* r : reps) get_normalized(r, false);

  int32_t counter = 0;
  // Sources of rewrite steps take their values from the steps.
  hsh::HashSet<const Term_*> sources;
  if (arrays.empty()) {
    apply_rewrite_records(counter);
  } else {
    for (const ModelData& rec : rewrite_records) {
      sources.insert(rec.first);
      // The free operands of a free-coded term take their values from its
      // calculator: given a value here, they were no longer free for it.
      if (!rec.flag || free_coder == nullptr) continue;
      for (uint64_t i = 0; i < rec.second->get_arity(); ++i) {
        const Term_* c = rec.second->get_child(i);
        if (free_coder->is_proxy_for_unconstrained_term(c)) sources.insert(c);
      }
    }
  }
  check_engine();
  std::sort(formula_terminals.begin(), formula_terminals.end(), lt);
  for (const Term_* t : formula_terminals) {
    const Term_* v = get_normalized(t, false);
    if (is_bool_constant(t)) {
      // A Boolean source waits for its step like any other: given a
      // default here, it was read by every term over it valued before the
      // step, and those values stood in the model against the step's.
      if (!values.contains(t) && !sources.contains(t) && !is_good_model_value(v)) {
        set_value(t, assign_free_constants(v, &counter));
      }
    } else if (engine->find_node(t) == nullptr) {
      engine->tell_atom(t);
    }
  }
  // The indices and elements of the waiting array values become classes of
  // their own, so that the loop below gives each a value.
  for (const ModelData& d : arrays) anchor_cells(d.second);
  engine->get_all_representatives(&reps);
  std::sort(reps.begin(), reps.end(), lt);
  hsh::HashSet<const Term_*> waiting;
  if (!arrays.empty()) waiting = step_valued_classes(reps, sources);
  for (const Term_* r : reps) {
    if (!arrays.empty() &&
        (termsimpl::is_array_sort(manager, r->get_type()) || waiting.contains(r))) {
      continue;
    }
    const Term_* v = get_normalized(r, false);
    if (!is_good_model_value(v)) counter = set_abstract_model_value(v, counter, true);
  }
  if (arrays.empty()) return;
  hsh::HashMap<const Term_*, TermList> steps;
  for (const ModelData& rec : rewrite_records) {
    steps[rec.first].push_back(rec.flag ? nullptr : rec.second);
  }
  for (const ModelData& d : arrays) {
    const Term_* nv = normalized_array_value(d.second);
    if (value_self_reads(d.first, nv, steps, counter)) nv = normalized_array_value(d.second);
    const Term_* e = make_interface_equality(manager, d.first, nv);
    log(4) << "THEORY MODEL: " << e << endlog;
    add_model_constraint(e, d.flag);
  }
  hsh::HashSet<const Term_*> theory_arrays;
  for (const ModelData& d : arrays) theory_arrays.insert(d.first);
  // Reset however the replay ends: a later model must not read this set.
  struct Waiting {
    const hsh::HashSet<const Term_*>*& slot;
    ~Waiting() { slot = nullptr; }
  } reset_waiting{waiting_arrays};
  waiting_arrays = &theory_arrays;
  deferred_steps.clear();
  apply_rewrite_records(counter);
  waiting_arrays = nullptr;
  // The classes left waiting take their values now that the array values
  // and the steps have joined them to what they equal, before the array
  // values are normalized again over those of them that are cells. An
  // array term with no value of its own (a write to a valued array) joins
  // its value only when normalized: it is normalized first, or an
  // application over it stays apart from an equal one over that value,
  // which would take a default here that the join later contradicts.
  check_engine();
  engine->get_all_representatives(&reps);
  for (const Term_* r : reps) {
    if (termsimpl::is_array_sort(manager, r->get_type())) get_normalized(r, false);
  }
  check_engine();
  engine->get_all_representatives(&reps);
  std::sort(reps.begin(), reps.end(), lt);
  for (const Term_* r : reps) {
    if (termsimpl::is_array_sort(manager, r->get_type())) continue;
    const Term_* v = get_normalized(r, false);
    if (!is_good_model_value(v)) counter = set_abstract_model_value(v, counter, true);
  }
  // An index or element that is the source of a rewrite step (a variable
  // eliminated inside a scope) has its value only now: the array values are
  // normalized again over it, or their classes keep the arrays' own names as
  // roots and take abstract constant arrays in place of their cells.
  for (const ModelData& d : arrays) {
    add_model_constraint(
        make_interface_equality(manager, d.first, normalized_array_value(d.second)), d.flag);
  }
  check_engine();
  std::vector<ModelData> deferred = std::move(deferred_steps);
  deferred_steps.clear();
  for (const ModelData& rec : deferred) apply_rewrite_record(rec, counter);
  if (!deferred.empty()) check_engine();
  engine->get_all_representatives(&reps);
  std::sort(reps.begin(), reps.end(), lt);
  for (const Term_* r : reps) {
    const Term_* v = get_normalized(r, false);
    if (!is_good_model_value(v)) counter = set_abstract_model_value(v, counter, true);
  }
}

// A class the theories joined a source to holds other terms whose value
// no step gives: it takes its value with the other classes, before the
// array values are built. Left to the source's step, an array value with
// such a term in a cell was built over a term without a value, and a step
// over that array gave it an abstract value without the cell. The source's
// own step later finds its right side in the same class.
// A class waits when every member waits: a source, a source evaluated (an
// eliminated read's class holds the read over its arguments' values, which
// names no value before the array values are built), an application of an
// uninterpreted function over an array, or an application with an
// argument in a waiting class or over a Boolean source. Arguments in
// the member's own class count: a read of a write of the source at an
// index equal to the read's is joined to the source, and waits with it.
// Hence every class is taken to wait until a member of it is found free
// (no source, no argument in a waiting class), freed from the free
// classes outwards, so that deep terms need no recursion. Terms are
// finite, so a class left waiting reads a source somewhere below.
hsh::HashSet<const Term_*> ModelStore::step_valued_classes(
    const TermList& reps, const hsh::HashSet<const Term_*>& sources) const {
  // Per member, its argument classes not known to be free; per class, the
  // members with an argument in it.
  hsh::HashMap<const Term_*, size_t> open;
  hsh::HashMap<const Term_*, TermList> users;
  TermList freed;
  hsh::HashSet<const Term_*> free;
  TermList members;
  TermList below;
  TermList read;
  hsh::HashSet<const Term_*> seen;
  TermList applied_sources;
  for (const Term_* r : reps) {
    engine->get_congruence_class(r, members);
    applied_sources.clear();
    for (const Term_* m : members) {
      if (m->get_arity() > 0 && sources.contains(m)) applied_sources.push_back(m);
    }
    for (const Term_* m : members) {
      if (sources.contains(m) || is_source_image(m, applied_sources) || is_over_array(m)) continue;
      // Boolean constants and connectives have no class: an argument made
      // of them is followed down to the classes and sources beneath it.
      bool over_source = false;
      below.assign(m->get_arity(), nullptr);
      for (uint64_t i = 0; i < m->get_arity(); ++i) below[i] = m->get_child(i);
      read.clear();
      seen.clear();
      while (!below.empty() && !over_source) {
        const Term_* c = below.back();
        below.pop_back();
        if (!seen.insert(c).second) continue;
        if (engine->find_node(c) != nullptr) {
          read.push_back(engine->get_representative(c));
        } else if (sources.contains(c)) {
          over_source = true;
        } else if (c->get_type() == manager->bool_type) {
          for (uint64_t i = 0; i < c->get_arity(); ++i) below.push_back(c->get_child(i));
        }
      }
      if (over_source) continue;
      std::sort(read.begin(), read.end());
      read.erase(std::unique(read.begin(), read.end()), read.end());
      if (read.empty()) {
        if (free.insert(r).second) freed.push_back(r);
        continue;
      }
      open[m] = read.size();
      for (const Term_* c : read) users[c].push_back(m);
    }
  }
  while (!freed.empty()) {
    const Term_* r = freed.back();
    freed.pop_back();
    auto it = users.find(r);
    if (it == users.end()) continue;
    for (const Term_* m : it->second) {
      if (--open[m] != 0) continue;
      const Term_* mr = engine->get_representative(m);
      if (free.insert(mr).second) freed.push_back(mr);
    }
  }
  hsh::HashSet<const Term_*> waiting;
  for (const Term_* r : reps) {
    if (!free.contains(r)) waiting.insert(r);
  }
  return waiting;
}

// An application of an uninterpreted function with an array argument: the
// theories left it without a value (else its class holds one), and the
// array's class has none before the array values are built. Given an
// abstract value earlier, it stood apart from an application of the
// function over another array the values then made equal, whose value
// differed.
bool ModelStore::is_over_array(const Term_* m) const {
  if (!manager->is_uninterpreted_function(m->get_symbol())) return false;
  for (uint64_t i = 0; i < m->get_arity(); ++i) {
    if (termsimpl::is_array_sort(manager, m->get_child(i)->get_type())) return true;
  }
  return false;
}

// A term of a source's class made of the same operator over arguments of
// the same classes (the source evaluated over its arguments' values): it
// equals the source whatever values those arguments take, so it cannot
// give the class a value the source's step does not. A value is no such
// image: the class holds its value already.
bool ModelStore::is_source_image(const Term_* m, const TermList& applied_sources) const {
  if (applied_sources.empty() || m->get_arity() == 0 || is_good_model_value(m)) return false;
  auto same_class = [this](const Term_* x, const Term_* y) {
    if (x == y) return true;
    if (engine->find_node(x) == nullptr || engine->find_node(y) == nullptr) return false;
    return engine->get_representative(x) == engine->get_representative(y);
  };
  for (const Term_* s : applied_sources) {
    if (s->get_symbol() != m->get_symbol() || s->get_arity() != m->get_arity()) continue;
    bool congruent = true;
    for (uint64_t i = 0; i < m->get_arity() && congruent; ++i) {
      congruent = same_class(s->get_child(i), m->get_child(i));
    }
    if (congruent) return true;
  }
  return false;
}

// The cells of an array value, down through array-valued elements (arrays
// of arrays), so that each index and element gets a class of its own.
void ModelStore::anchor_cells(const Term_* array_value) {
  const Term_* w = array_value;
  for (; manager->is_array_write(w->get_symbol()); w = w->get_child(0)) {
    anchor(w->get_child(1));
    const Term_* element = w->get_child(2);
    if (termsimpl::is_array_sort(manager, element->get_type())) {
      anchor_cells(element);
    } else {
      anchor(element);
    }
  }
  if (manager->is_array_const(w->get_symbol()) &&
      termsimpl::is_array_sort(manager, w->get_child(0)->get_type())) {
    anchor_cells(w->get_child(0));
  }
}

// A cell whose element is valued only as the read of the array itself at
// the cell's index (the theory named the element by a term over that read)
// says nothing of its value: it takes one of its own here. Left open, the
// first step that evaluates the read finds the array without a value and
// gives the whole array an abstract constant value, which drops the cells
// the theory gave it. A class that a step joins to a term outside it keeps
// waiting for that step: a value of its own could contradict the step's.
bool ModelStore::value_self_reads(const Term_* array, const Term_* value,
                                  const hsh::HashMap<const Term_*, TermList>& steps,
                                  int32_t& counter) {
  if (engine->find_node(array) == nullptr) return false;
  const Term_* rep = engine->get_representative(array);
  bool valued = false;
  TermList members;
  auto step_valued = [&](const Term_* el) {
    engine->get_congruence_class(el, members);
    const Term_* cls = engine->get_representative(el);
    for (const Term_* m : members) {
      auto hit = steps.find(m);
      if (hit == steps.end()) continue;
      for (const Term_* dst : hit->second) {
        if (dst == nullptr || engine->find_node(dst) == nullptr ||
            engine->get_representative(dst) != cls) {
          return true;
        }
      }
    }
    return false;
  };
  for (const Term_* w = value; manager->is_array_write(w->get_symbol()); w = w->get_child(0)) {
    const Term_* el = w->get_child(2);
    if (is_good_model_value(el) || !manager->is_array_read(el->get_symbol()) ||
        el->get_child(1) != w->get_child(1)) {
      continue;
    }
    const Term_* read = el->get_child(0);
    if (engine->find_node(read) == nullptr || engine->get_representative(read) != rep) continue;
    if (engine->find_node(el) == nullptr || step_valued(el)) continue;
    counter = set_abstract_model_value(el, counter, true);
    valued = true;
  }
  return valued;
}

// An array value normalized cell by cell. Normalizing a write whole would
// name it by its class, and an array-valued element (the value of a read
// of an array of arrays) would then stand for its read rather than for the
// value the theory gave, and take the default of its sort.
const Term_* ModelStore::normalized_array_value(const Term_* array_value) {
  return canonical_array_value(manager, normalized_cells(array_value), &canonical_arrays,
                               ArrayOrder::store);
}

const Term_* ModelStore::normalized_cells(const Term_* array_value) {
  const Symbol* s = array_value->get_symbol();
  if (manager->is_array_write(s)) {
    const Term_* element = array_value->get_child(2);
    const Term_* cell = termsimpl::is_array_sort(manager, element->get_type())
                            ? normalized_cells(element)
                            : get_normalized(element, false);
    return manager->make_array_write(normalized_cells(array_value->get_child(0)),
                                     get_normalized(array_value->get_child(1), false), cell);
  }
  if (manager->is_array_const(s)) {
    // The element by itself too: the constant array as a whole would be
    // named by its class, whose value may be the one being made.
    const Term_* element = array_value->get_child(0);
    const Term_* cell = termsimpl::is_array_sort(manager, element->get_type())
                            ? normalized_cells(element)
                            : get_normalized(element, false);
    return manager->make_array_const(array_value->get_type(), cell);
  }
  return get_normalized(array_value, false);
}

const Term_* ModelStore::get_value(const Term_* t) {
  auto hit = values.find(t);
  if (hit != values.end()) return printed_value(hit->second);
  if (theory == nullptr) return t;
  // Choice: a query before `compute` computes first.
  if (state == 0) compute();
  if (state == 1) {
    compute_full();
    if (!debug_check()) throw error("Invalid model");
  }
  if (!simplifier) simplifier = std::make_unique<StdTermSimplifier>(manager);
  SimplifierScope scope(manager, simplifier.get());
  const Term_* v = get_normalized(t, true);
  if (!is_good_model_value(v)) {
    v = assign_free_constants(v, nullptr);
    if (!is_good_model_value(v)) {
      const Term_* a = get_abstract_model_value(v);
      const Term_* e = make_interface_equality(manager, a, v);
      if (e != manager->true_term) add_model_constraint(e, true);
      v = a;
    }
  }
  set_value(t, v);
  return printed_value(v);
}

const Term_* ModelStore::printed_value(const Term_* v) {
  if (!termsimpl::is_array_sort(manager, v->get_type())) return v;
  auto hit = printed_arrays.find(v);
  if (hit != printed_arrays.end()) return hit->second;
  const Term_* p = canonical_array_value(manager, v);
  printed_arrays.insert({v, p});
  return p;
}

bool ModelStore::debug_check() {
  if (state == 0) compute();
  if (state == 1) {
    compute_full();
    if (!debug_check()) throw error("Invalid model");
  }
  for (const Term_* f : formulas) {
    const Term_* g = normalizer != nullptr ? (*normalizer)(f) : f;
    std::vector<const Term_*> stack{g};
    while (!stack.empty()) {
      const Term_* u = stack.back();
      stack.pop_back();
      if (u->get_symbol() == manager->and_symbol) {
        for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
        continue;
      }
      const Term_* r = get_normalized(u, false);
      if (r != manager->true_term) {
        if (logger->verbosity >= 2 && logger->section_enabled("MODELSTORE")) {
          (*logger)("MODELSTORE") << loglevel(2) << flushlog;
        }
        log(2) << "Not satsfied: " << r << endlog;
        return false;
      }
    }
  }
  return true;
}

void ModelStore::init_iter_terminals() {
  if (!iter_terms.empty()) return;
  // Choice: iterating before `compute` computes first.
  if (state == 0) compute();
  // The solver's own functions (named with a leading '.', as the value of an
  // integer division by zero) are no part of the user's model.
  iter_terms.clear();
  for (const Term_* u : formula_terminals) {
    if (u->get_arity() == 0 || u->get_symbol()->get_name()[0] != '.') iter_terms.push_back(u);
  }
  for (const Term_*& u : iter_terms) {
    if (u->get_arity() == 0) continue;
    TermList vals;
    for (uint64_t i = 0; i < u->get_arity(); ++i) vals.push_back(get_value(u->get_child(i)));
    u = manager->make_term(u->get_symbol(), vals);
  }
  std::sort(iter_terms.begin(), iter_terms.end(), [](const Term_* a, const Term_* b) {
    if (a->get_symbol() == b->get_symbol()) return a->get_id() < b->get_id();
    return a->get_symbol()->get_id() < b->get_symbol()->get_id();
  });
  iter_terms.erase(std::unique(iter_terms.begin(), iter_terms.end()), iter_terms.end());
}

ModelStore::ModelIterator ModelStore::begin() {
  init_iter_terminals();
  return ModelIterator(this, 0);
}

ModelStore::ModelIterator ModelStore::end() {
  init_iter_terminals();
  return ModelIterator(this, iter_terms.size());
}

const std::pair<const Term_*, const Term_*>& ModelStore::ModelIterator::operator*() {
  const Term_* t = store->iter_terms[pos];
  current = {t, store->get_value(t)};
  return current;
}

}  // namespace brox
