// The axiom-instantiation engine's registry of array terms, the write graph
// between them and the bowtie relation.
#include "smtsolver/arr/Solver.h"

#include <iostream>

#include "smtsolver/arr/ModelBuilder.h"
#include "smtsolver/arr/ModelComputer.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::arr {

namespace {

// Drops one occurrence; true when the last went.
bool drop_last(Solver::TermMultiSet& set, const Term_* t) {
  return set.erase(t) && !set.contains(t);
}

}  // namespace

Solver::Solver(Configuration::Theory::Arr* config, TermManager* mgr, euf::Solver* congruence)
    : config(config), manager(mgr), congruence(congruence), logger(new Logger()) {}

// The queue holds a proof reference for each lemma still waiting and last_lemma_proof holds one
// more, so both are given up here. The logger goes only while it is still the one the constructor
// made.
Solver::~Solver() {
  for (Lemma& l : lemma_queue) proof::unref(l.proof);
  proof::unref(last_lemma_proof);
  delete model_builder;
  if (owns_logger) delete logger;
}

// Clearing owns_logger leaves the caller's logger alone, both in the destructor and when a second
// call replaces it.
void Solver::set_logger(Logger* l) {
  if (owns_logger) delete logger;
  logger = l;
  owns_logger = false;
}

Logger& Solver::log(int32_t level) {
  return (*logger)("ARR") << loglevel(level) << "ARR - ";
}

bool Solver::is_array_sort(const DataType* s) const {
  return !s->is_simple() && s->get_num_components() == 3 &&
         s->get_component(0) == manager->array_type;
}

const Term_* Solver::rep(const Term_* t) const {
  return congruence->get_representative(t);
}

// The list is overwritten, so one buffer can serve many classes in turn, as in
// compute_bowtie_relation. Null entries of the class are left out.
void Solver::members(const Term_* t, TermList& out) const {
  out.clear();
  for (auto it = congruence->congruence_class_begin(t);
       !(it == congruence->congruence_class_end(t)); ++it) {
    if (*it != nullptr) out.push_back(*it);
  }
}

// Simplification is off while the read is made, or read(write(a, i, v), i) could fold to v and the
// write would have no read term to register. do_remove_term calls this again to find the read that
// do_tell_term registered, so both must get the same term for the same arguments.
const Term_* Solver::element(const Term_* x, const Term_* k) {
  if (manager->is_array_const(x->get_symbol())) return x->get_child(0);
  const bool saved = manager->simplify_enabled;
  manager->simplify_enabled = false;
  try {
    const Term_* r = manager->make_array_read(x, k);
    manager->simplify_enabled = saved;
    return r;
  } catch (...) {
    // Without this a throw would leave simplification off for every other user of the manager.
    manager->simplify_enabled = saved;
    throw;
  }
}

VisitResult Solver::ArrTermVisitor::visit(const Term_* t, bool pre) {
  if (pre) return solver->manager->is_term_ite(t->get_symbol()) ? SKIP : PROCEED;
  // The call stands left of the || so that it still runs once result is true; the other way round,
  // every term after the first one taken would be skipped.
  result = (tell ? solver->do_tell_term(t) : solver->do_remove_term(t)) || result;
  return PROCEED;
}

// Telling and retracting share one walk, so a retraction reaches the subterms the tell reached and
// the counted sets stay balanced.
bool Solver::walk_atom(const Term_* atom, bool tell) {
  ArrTermVisitor v(this, tell);
  walk_marks.visit(v, atom);
  return v.result;
}

bool Solver::tell_atom(const Term_* atom) {
  const bool taken = walk_atom(atom, true);
  log(5) << "tell_atom: " << outshallowterm(manager, atom) << ": " << (taken ? "taken" : "passed")
         << endlog;
  return taken;
}

bool Solver::retract_atom(const Term_* atom) {
  const bool removed = walk_atom(atom, false);
  log(5) << "remove_atom: " << outshallowterm(manager, atom) << ": "
         << (removed ? "removed" : "passed") << endlog;
  return removed;
}

// The sort test is separate from the chain on the symbol, so one term can be registered twice
// over: a write is an array term and a write, and a read from an array of arrays is an array term
// and a read.
bool Solver::do_tell_term(const Term_* t) {
  bool taken = false;
  const Symbol* s = t->get_symbol();
  if (is_array_sort(t->get_type())) {
    array_terms.add(t);
    log(5) << "tell_term: take array output: " << outterm(manager, t) << "." << endlog;
    taken = true;
  }
  if (manager->is_array_write(s)) {
    const Term_* b = t->get_child(0);
    const bool first = write_terms.add(t);
    add_write(b, t);
    // A write w = write(a, i, v) also counts as a read of itself at i. If an atom also contains
    // read(w, i), that read has count 2 under w and survives the retraction of either one.
    add_read(t, element(t, t->get_child(1)));
    log(5) << "tell_term: take array write:" << outterm(manager, t) << "." << endlog;
    // Repeated tells only raise the counts. A write whose count fell to zero is first again when
    // it returns, and its lemma is queued again.
    if (first) {
      queue(write_lemma(t, t->get_child(1)));
      write_lemma_done.insert(t);
    }
    // A write inherits the constant array beneath it: with K constant, write(write(K, i, v), j, u)
    // maps to K. This relies on the base being told before the write, which the visitor ensures by
    // acting after the children.
    auto cb = const_base.find(b);
    if (cb != const_base.end()) {
      log(5) << "tell_term: added constwrite" << endlog;
      // Copied out first, because inserting t may move the table's entries and leave cb dangling.
      const Term_* c = cb->second;
      const_base[t] = c;
    }
    taken = true;
  } else if (manager->is_array_read(s)) {
    add_read(t->get_child(0), t);
    log(5) << "tell_term: take array read:" << outterm(manager, t) << "." << endlog;
    taken = true;
  } else if (manager->is_array_const(s)) {
    log(5) << "tell_term: added const array" << endlog;
    if (const_arrays.add(t)) {
      const_base[t] = t;
      // The element (g(a), 2*x) may be a term no other theory gives a value
      // of its own: the array's model value would keep it, no value at all.
      if (model_computer != nullptr) model_computer->notify(t->get_child(0));
    }
    taken = true;
  } else if (manager->is_uninterpreted_function(s)) {
    bool counted = false;
    for (uint64_t p = 0; p < t->get_arity(); ++p) {
      const Term_* a = t->get_child(p);
      if (!is_array_sort(a->get_type())) continue;
      // An application counts once per tell however many array arguments it has, so that one
      // retraction undoes it.
      if (!counted) fun_arg_apps.add(t);
      counted = true;
      // For f(a, b) this stores position 0 under a and 1 under b; for f(a, a) the later position,
      // 1, replaces 0.
      fun_arg_arrays[a][t] = static_cast<int32_t>(p);
      log(5) << "tell_term: take function argument array output: " << outterm(manager, a) << "."
             << endlog;
      taken = true;
    }
  }
  return taken;
}

bool Solver::do_remove_term(const Term_* t) {
  bool removed = false;
  const Symbol* s = t->get_symbol();
  if (manager->is_array_write(s)) {
    remove_write(t->get_child(0), t);
    // The constant base goes with the write's last occurrence, so that no
    // stale entry offers constant-array lemmas about a term no longer told.
    // The values found apart go too: a term freed after a pop may come back
    // as another value at the same address.
    if (drop_last(write_terms, t)) {
      const_base.erase(t);
      values_apart.clear();
    }
    remove_read(t, element(t, t->get_child(1)));
    log(5) << "remove_term: remove array write:" << outterm(manager, t) << "." << endlog;
    removed = true;
  } else if (manager->is_array_read(s)) {
    remove_read(t->get_child(0), t);
    log(5) << "remove_term: remove array read:" << outterm(manager, t) << "." << endlog;
    removed = true;
  } else if (manager->is_array_const(s)) {
    if (drop_last(const_arrays, t)) {
      const_base.erase(t);
      values_apart.clear();
    }
    removed = true;
  } else if (manager->is_uninterpreted_function(s)) {
    // Every atom over the application told it once: it stays an argument
    // user until the last of them goes, or a retraction inside a scope
    // would drop it while the atoms outside still hold it.
    const bool last = fun_arg_apps.contains(t) && drop_last(fun_arg_apps, t);
    for (uint64_t p = 0; p < t->get_arity(); ++p) {
      const Term_* a = t->get_child(p);
      if (!is_array_sort(a->get_type())) continue;
      auto it = fun_arg_arrays.find(a);
      // For f(a, a) the first round may already have erased the entry of a, so it is looked up
      // afresh and may be gone.
      if (last && it != fun_arg_arrays.end()) {
        it->second.erase(t);
        if (it->second.empty()) fun_arg_arrays.erase(a);
      }
      log(5) << "remove_term: remove function argument array output: " << outterm(manager, a) << "."
             << endlog;
      removed = true;
    }
  }
  if (is_array_sort(t->get_type())) {
    array_terms.erase(t);
    log(5) << "remove_term: remove array output: " << outterm(manager, t) << "." << endlog;
    removed = true;
  }
  return removed;
}

bool Solver::add_read(const Term_* array, const Term_* read) {
  // Only the first occurrence goes on to notify the model computer and enter all_reads, which
  // keeps no counts; remove_read takes the read out again with the last one.
  if (!reads_by_array[array].add(read)) return false;
  if (model_computer != nullptr) model_computer->notify(read->get_child(1));
  all_reads.insert(read);
  return true;
}

bool Solver::remove_read(const Term_* array, const Term_* read) {
  auto it = reads_by_array.find(array);
  if (it == reads_by_array.end()) return false;
  if (!drop_last(it->second, read)) return false;
  if (it->second.empty()) reads_by_array.erase(array);
  all_reads.erase(read);
  return true;
}

bool Solver::add_write(const Term_* base, const Term_* write) {
  if (!writes_by_base[base].add(write)) return false;
  if (model_computer != nullptr) model_computer->notify(write->get_child(1));
  return true;
}

bool Solver::remove_write(const Term_* base, const Term_* write) {
  auto it = writes_by_base.find(base);
  if (it == writes_by_base.end()) return false;
  if (!drop_last(it->second, write)) return false;
  if (it->second.empty()) writes_by_base.erase(base);
  return true;
}

// Starts from the congruence classes and joins the class of each write with that of its base. With
// classes {a, b} and {w}, where w = write(a, i, v), the smaller {w} is moved and w gets the
// representative of a and b. On equal sizes the base's side stays.
void Solver::compute_bowtie_relation() {
  bowtie.clear();
  hsh::HashMap<const Term_*, TermList> sets;
  TermList reps;
  TermList cls;
  congruence->get_all_representatives(&reps);
  for (const Term_* r : reps) {
    members(r, cls);
    TermList& set = sets[r];
    for (const Term_* m : cls) {
      bowtie[m] = r;
      set.push_back(m);
    }
  }
  for (const auto& [w, n] : write_terms) {
    auto bx = bowtie.find(w->get_child(0));
    auto by = bowtie.find(w);
    if (bx == bowtie.end() || by == bowtie.end()) continue;
    const Term_* x = bx->second;
    const Term_* y = by->second;
    // Joining a set with itself would append to the list being iterated and then clear it.
    if (x == y) continue;
    // Both keys already have entries, so neither lookup inserts and the two references stay valid
    // together.
    TermList& sx = sets[x];
    TermList& sy = sets[y];
    // Moving the smaller side means a term's set at least doubles with each move, which bounds the
    // moves per term by the logarithm of the number of terms.
    TermList& from = sx.size() < sy.size() ? sx : sy;
    TermList& into = sx.size() < sy.size() ? sy : sx;
    const Term_* target = sx.size() < sy.size() ? y : x;
    for (const Term_* m : from) {
      bowtie[m] = target;
      into.push_back(m);
    }
    // No bowtie entry names the emptied set any more, so later writes find only the joined one.
    from.clear();
  }
}

// Answers from the last computed relation, which tells and retractions do not update; null means
// the term was in no class then.
const Term_* Solver::bowtie_representative(const Term_* t) const {
  auto it = bowtie.find(t);
  return it != bowtie.end() ? it->second : nullptr;
}

void Solver::debug_dump() {
  std::cout << "BEGIN ARRAY DUMP\n"
            << "ARRAYS:\n";
  for (const auto& [t, n] : array_terms) std::cout << "  " << outterm(manager, t) << "\n";
  std::cout << "BOWTIE:\n";
  for (const auto& [t, n] : write_terms) std::cout << "  " << outterm(manager, t) << "\n";
  std::cout << "READS:\n";
  for (const auto& [a, reads] : reads_by_array) {
    std::cout << "  " << outterm(manager, a) << ":\n";
    for (const auto& [r, n] : reads) std::cout << "    " << outterm(manager, r) << "\n";
  }
  std::cout << "END ARRAY DUMP" << std::endl;
}

}  // namespace brox::arr
