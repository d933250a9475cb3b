// The lemmas-on-demand engine's registry of array terms (by the atoms that
// contain them), its decision trail and the levels that order its reads.
#include "smtsolver/arr/ArraySolverLOD.h"

#include <algorithm>
#include <limits>

#include "smtsolver/arr/ModelBuilder.h"
#include "smtsolver/arr/ModelComputer.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/NoSimplify.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::arr {

std::string ArraySolverLOD::ToCheck::to_str() const {
  auto field = [](const Term_* t) {
    return t == nullptr ? std::string("X")
                        : t->to_shallow_str() + " (" + std::to_string(t->get_id()) + ") ";
  };
  const char* names[] = {"DOWN", "UP", "EQ", "INIT"};
  // A kind outside 0 to 2 prints as INIT, so an unexpected value never indexes past the table.
  const char* k = kind >= 0 && kind < 3 ? names[kind] : names[3];
  return "[r:" + field(read) + " c:" + field(current) + " p:" + field(previous) + " t: " + k + " ]";
}

// The engine starts with a logger of its own, so it can log before set_logger is called, and with
// array_cc, a congruence closure separate from the one congruence() returns.
ArraySolverLOD::ArraySolverLOD(Configuration::Theory::Arr* config, TermManager* mgr,
                               EufSolverInterface* euf)
    : config(config),
      manager(mgr),
      logger(new Logger()),
      euf(euf),
      own_config(new Configuration()),
      array_cc(new euf::Solver(mgr)) {
  // With the equality theory switched off, the interface passed in is not used. The engine runs a
  // private one on its own default configuration, and owns_euf then makes tell_atom, assume and
  // the level and backtrack calls forward to it by hand.
  if (!config->theory->euf.enabled) {
    this->euf = new EufSolverInterface(&own_config->theory.euf, mgr);
    owns_euf = true;
  }
}

ArraySolverLOD::~ArraySolverLOD() {
  proof::unref(last_lemma_proof);
  delete model_builder;
  // The private interface was built on a pointer into own_config, so it is deleted before that
  // configuration.
  if (owns_euf) delete euf;
  delete array_cc;
  delete own_config;
  if (owns_logger) delete logger;
}

void ArraySolverLOD::set_logger(Logger* l) {
  // Only the logger made by the constructor is deleted here. The new one stays the caller's, which
  // clearing owns_logger records for the destructor.
  if (owns_logger) delete logger;
  logger = l;
  owns_logger = false;
}

Logger& ArraySolverLOD::log(int32_t level) {
  return (*logger)("ARR") << loglevel(level) << "ARR - ";
}

euf::Solver* ArraySolverLOD::congruence() const {
  return euf->get_solver();
}

bool ArraySolverLOD::is_array_sort(const DataType* s) const {
  // An array sort is a compound of three components, the array type constructor first. Component 1
  // is the index sort, which the witness of an array equality takes.
  return !s->is_simple() && s->get_num_components() == 3 &&
         s->get_component(0) == manager->array_type;
}

bool ArraySolverLOD::is_array_equality(const Term_* t) const {
  return manager->equality_symbol_set.contains(t->get_symbol()) &&
         is_array_sort(t->get_child(0)->get_type());
}

VisitResult ArraySolverLOD::ArrTermVisitor::visit(const Term_* t, bool pre) {
  // Registration and removal happen on the second, post-order call, so the arguments of a term are
  // handled before the term itself. register_term needs this to find the base of a write already
  // in const_base.
  if (pre) return solver->manager->is_term_ite(t->get_symbol()) ? SKIP : PROCEED;
  if (mode == ADD) {
    // The call stands left of the || so that each term is registered even after an earlier one has
    // made the result true.
    result = solver->register_term(t, context) || result;
  } else {
    solver->remove_term(t, context);
  }
  return PROCEED;
}

bool ArraySolverLOD::walk_atom(const Term_* atom, ArrVisitMode mode) {
  ArrTermVisitor v(this, mode, atom);
  walk_marks.visit(v, atom);
  return v.result;
}

TheorySolver::TellAnswer ArraySolverLOD::tell_atom(const Term_* atom) {
  // The engine's own EUF interface must know the atoms it is given later.
  if (owns_euf) euf->tell_atom(atom);
  // The atom is owned as soon as one term in it registers as an array term, so an equality between
  // elements that contains a read can be owned as well as an array equality.
  const bool owned = walk_atom(atom, ADD);
  known_atoms.insert(atom);
  TheorySolver::TellAnswer a;
  a.owned = owned;
  // Not only owned atoms matter: assign_term_levels dates a read by the trail position of the
  // atoms containing it, whatever their kind.
  a.interested = true;
  return a;
}

void ArraySolverLOD::retract_atom(const Term_* atom) {
  if (owns_euf) euf->retract_atom(atom);
  walk_atom(atom, REMOVE);
  known_atoms.erase(atom);
}

const Term_* ArraySolverLOD::witness_read(const Term_* x, const Term_* w) {
  // A constant array has the same element at every index, so its element stands for the read and
  // no read term is made.
  if (manager->is_array_const(x->get_symbol())) return x->get_child(0);
  return manager->make_array_read(x, w);
}

const Term_* ArraySolverLOD::make_witness_index(const DataType* index_sort, const Term_* eq) {
  // The name comes from the id of the equality, so remove_term can rebuild the same witness later.
  // The equality with id 12 gets ".array_witness12".
  const std::string name = ".array_witness" + std::to_string(eq->get_id());
  return manager->make_constant(manager->make_symbol(name, index_sort, eq));
}

bool ArraySolverLOD::register_term(const Term_* t, const Term_* c) {
  const Symbol* s = t->get_symbol();
  if (is_array_equality(t) && array_equalities.insert(t).second) {
    // Simplification stays off here and in remove_term, so that the witness reads are built in the
    // same form both times and the keys of witness_reads match.
    NoSimplify off(manager);
    const Term_* a = t->get_child(0);
    const Term_* b = t->get_child(1);
    const Term_* w = make_witness_index(a->get_type()->get_component(1), t);
    const Term_* ra = witness_read(a, w);
    const Term_* rb = witness_read(b, w);
    const Term_* q = manager->make_equal(rb, ra);
    // The side of a constant array has its element, no read of the witness:
    // that element may be a read of the assertions, which every check must
    // propagate even when the model makes the two arrays equal.
    if (!manager->is_array_const(b->get_symbol())) witness_reads[rb] = t;
    if (!manager->is_array_const(a->get_symbol())) witness_reads[ra] = t;
    pending_ext_lemmas.push_back({q, t});
    if (model_computer != nullptr) model_computer->notify(w);
    return true;
  }
  // Array constants and array-valued ites make the atom owned, but nothing is stored for them, so
  // remove_term has nothing to undo.
  if (is_array_sort(t->get_type()) &&
      (manager->is_term_ite(s) || (t->get_arity() == 0 && !manager->is_interpreted(s)))) {
    return true;
  }
  if (manager->is_array_write(s)) {
    // A write is recorded once, under the first atom that brought it, and its lemma is queued
    // once. Later atoms containing it leave that record as it is.
    if (write_contexts.contains(t)) return false;
    write_contexts[t] = c;
    const Term_* base = t->get_child(0);
    parent_writes[base].insert(t);
    pending_write_lemmas.push_back(t);
    if (model_computer != nullptr) model_computer->notify(t->get_child(1));
    // const_base maps a chain of writes to the constant array at its bottom. For write(write(K, i,
    // a), j, b), the inner write gets K from the entry K has for itself, and the outer one copies
    // it from the inner.
    auto cb = const_base.find(base);
    if (cb != const_base.end()) {
      const Term_* k = cb->second;
      const_base[t] = k;
    }
    return true;
  }
  if (manager->is_array_read(s)) {
    auto it = read_contexts.find(t);
    // The index is announced only when the read gains its first context; further atoms just join
    // the set.
    if ((it == read_contexts.end() || it->second.empty()) && model_computer != nullptr) {
      model_computer->notify(t->get_child(1));
    }
    read_contexts[t].insert(c);
    return true;
  }
  if (manager->is_array_const(s)) {
    // Constant arrays are counted per registration, not tied to one atom, and remove_term drops
    // the entry when the count is back at zero.
    ++const_arrays[t];
    const_base[t] = t;
    if (model_computer != nullptr) model_computer->notify(t->get_child(0));
    return true;
  }
  if (has_array_argument(t)) ++fun_arg_apps[t];
  return false;
}

bool ArraySolverLOD::has_array_argument(const Term_* t) const {
  if (!manager->is_uninterpreted_function(t->get_symbol())) return false;
  for (uint64_t p = 0; p < t->get_arity(); ++p) {
    if (is_array_sort(t->get_child(p)->get_type())) return true;
  }
  return false;
}

void ArraySolverLOD::remove_term(const Term_* t, const Term_* c) {
  const Symbol* s = t->get_symbol();
  if (is_array_equality(t) && array_equalities.contains(t)) {
    NoSimplify off(manager);
    const Term_* w = make_witness_index(t->get_child(0)->get_type()->get_component(1), t);
    for (const Term_* x : {t->get_child(0), t->get_child(1)}) {
      if (!manager->is_array_const(x->get_symbol())) witness_reads.erase(witness_read(x, w));
    }
    array_equalities.erase(t);
    return;
  }
  if (manager->is_array_write(s)) {
    auto it = write_contexts.find(t);
    // Only the atom the write was recorded under may remove it; the retraction of another atom
    // that contains it changes nothing.
    if (it == write_contexts.end() || it->second != c) return;
    auto pw = parent_writes.find(t->get_child(0));
    if (pw != parent_writes.end()) {
      pw->second.erase(t);
      if (pw->second.empty()) parent_writes.erase(t->get_child(0));
    }
    write_contexts.erase(t);
    const_base.erase(t);
    // A term freed after a pop may come back as another value at the same
    // address: the values found apart are compared again.
    values_apart.clear();
    return;
  }
  if (manager->is_array_read(s)) {
    auto it = read_contexts.find(t);
    if (it == read_contexts.end()) return;
    it->second.erase(c);
    if (it->second.empty()) read_contexts.erase(t);
    return;
  }
  if (manager->is_array_const(s)) {
    auto it = const_arrays.find(t);
    if (it == const_arrays.end()) return;
    if (--it->second == 0) {
      const_arrays.erase(t);
      const_base.erase(t);
      values_apart.clear();
    }
    return;
  }
  auto app = fun_arg_apps.find(t);
  if (app != fun_arg_apps.end() && --app->second == 0) fun_arg_apps.erase(app);
}

bool ArraySolverLOD::assume(TheoryLit l) {
  trail.push_back(l);
  // The private interface is told every atom but is given only the array equalities as
  // assumptions. The trail keeps all literals.
  if (owns_euf && is_array_equality(l.atom())) euf->assume(l);
  return true;
}

void ArraySolverLOD::new_decision_level() {
  // An empty literal marks the start of a level. cancel_until and assign_term_levels both find the
  // level borders by it, so there must be one marker per counted level.
  trail.push_back(TheoryLit());
  ++num_levels;
  if (owns_euf) euf->new_decision_level();
}

void ArraySolverLOD::cancel_until(int32_t level) {
  euf_conflict = false;
  conflict_clause.clear();
  if (owns_euf) euf->cancel_until(level);
  // Each round removes the literals of the top level and then its marker. With the trail a, mark,
  // b, mark, c and two levels, cancelling to 1 removes c and the second mark and leaves a, mark,
  // b. Literals of level 0 stay.
  while (static_cast<int64_t>(num_levels) > level) {
    while (!trail.empty() && !trail.back().empty()) trail.pop_back();
    if (!trail.empty()) trail.pop_back();
    --num_levels;
  }
}

void ArraySolverLOD::push_backtrack_point() {
  if (owns_euf) euf->push_backtrack_point();
}

void ArraySolverLOD::pop_backtrack_point() {
  read_order.clear();
  conflict_clause.clear();
  euf_conflict = false;
  // Queued lemmas whose write or equality is no longer registered are dropped. The last entry
  // moves into the gap, so k stays put to have that entry tested too; the order of the queue is
  // not kept.
  for (size_t k = 0; k < pending_write_lemmas.size();) {
    if (write_contexts.contains(pending_write_lemmas[k])) {
      ++k;
      continue;
    }
    pending_write_lemmas[k] = pending_write_lemmas.back();
    pending_write_lemmas.pop_back();
  }
  for (size_t k = 0; k < pending_ext_lemmas.size();) {
    if (array_equalities.contains(pending_ext_lemmas[k].second)) {
      ++k;
      continue;
    }
    pending_ext_lemmas[k] = pending_ext_lemmas.back();
    pending_ext_lemmas.pop_back();
  }
  if (owns_euf) euf->pop_backtrack_point();
}

void ArraySolverLOD::assign_term_levels(const TermList& reads) {
  term_levels.clear();
  int32_t level = 0;
  for (TheoryLit l : trail) {
    if (l.empty()) {
      ++level;
    } else {
      term_levels[l.atom()] = level;
    }
  }
  for (const Term_* r : reads) {
    auto ctx = read_contexts.find(r);
    if (ctx == read_contexts.end()) continue;
    // A hint from the model computer wins. Without one, a read takes the lowest level among the
    // assigned atoms containing it: atoms at levels 3 and 1 give 1. If none is assigned it keeps
    // -1.
    int32_t lvl = model_computer != nullptr ? model_computer->get_hint(r) : -1;
    if (lvl == -1) {
      for (const Term_* c : ctx->second) {
        auto it = term_levels.find(c);
        if (it != term_levels.end() && (lvl == -1 || it->second < lvl)) lvl = it->second;
      }
    }
    term_levels[r] = lvl;
  }
}

bool ArraySolverLOD::term_level_lt(const Term_* x, const Term_* y) const {
  // Reads without a level go last, so that the order is a strict weak one
  // whatever the sorting procedure.
  auto key = [this](const Term_* t) {
    auto it = term_levels.find(t);
    // A term with no entry counts as level 0, unlike one recorded as -1, which sorts last. Equal
    // levels are settled by term id, so the order is total and does not depend on addresses.
    const int32_t l = it == term_levels.end() ? 0 : it->second;
    return l == -1 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(l);
  };
  const int64_t a = key(x);
  const int64_t b = key(y);
  if (a != b) return a < b;
  return x->get_id() < y->get_id();
}

void ArraySolverLOD::build_model() {
  if (model_builder != nullptr) model_builder->build_model();
}

const Term_* ArraySolverLOD::get_model_value(const Term_* t) {
  // There is no value to give, hence null, until a model builder exists.
  return model_builder != nullptr ? model_builder->get_value(t) : nullptr;
}

const Term_* ArraySolverLOD::compute_model_value(const Term_* t) {
  // Without a model computer the term stands for its own value. Otherwise the walk leaves its
  // results in model_cache, from which the value of t is read; cache and marks are members, so
  // they carry over from one call to the next.
  if (model_computer == nullptr) return t;
  ModelEvaluator ev(manager, model_cache, *model_computer);
  TermVisitor<ModelEvaluator> walker(ev, true, &model_marks);
  walker.visit(t, true);
  return model_cache[t];
}

}  // namespace brox::arr
