/*
 * Gives array model construction its values: it builds the other theories' models on demand, reads
 * term values from them and supplies default array contents. The array solver's enabled flag is
 * cleared while models are built or values read. Array reads go to a solver chosen by their sort,
 * tested with one cached constant per sort, while other terms go through the manager.
 */
#include "smtsolver/dpll/TManagerModelComputer.h"

#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// Keeps the array solver disabled while the other theories answer, and
// restores its flag however the call ends.
class ArraySolverOff {
 public:
  ArraySolverOff(std::vector<uint8_t>& enabled, size_t index)
      : flag(enabled[index]), saved(enabled[index]) {
    flag = 0;
  }
  // Putting back the saved value rather than 1 keeps nested guards, and a solver that was already
  // disabled, correct.
  ~ArraySolverOff() { flag = saved; }
  ArraySolverOff(const ArraySolverOff&) = delete;
  ArraySolverOff& operator=(const ArraySolverOff&) = delete;

 private:
  // Refers into the manager's vector, which must not be resized while the guard lives.
  uint8_t& flag;
  uint8_t saved;
};

}  // namespace

bool TManagerModelComputer::compute() {
  if (!dirty) return false;
  ArraySolverOff off(tm->enabled, array_index);
  tm->build_model();
  // Cleared only after the build returns, so an exception leaves the models due for rebuilding.
  dirty = false;
  return true;
}

bool TManagerModelComputer::is_alien_type(TheorySolver* solver, const Term_* t) {
  const DataType* sort = t->get_type();
  auto it = probes.find(sort);
  const Term_* probe;
  if (it != probes.end()) {
    probe = it->second;
  } else {
    TermManager* m = tm->manager;
    probe = m->make_constant(m->make_unique_symbol(".tp2const", sort));
    probes[sort] = probe;
  }
  return solver->is_alien(probe);
}

TheorySolver* TManagerModelComputer::read_solver(const Term_* t) {
  for (size_t i = 0; i < tm->solvers.size(); ++i) {
    TheorySolver* s = tm->solvers[i];
    if (tm->enabled[i] != 0 && !s->is_euf_extension() && !is_alien_type(s, t)) return s;
  }
  // Reached when no enabled solver outside the EUF extensions accepts the sort.
  return tm->enabled[TheoryManager::EUF] != 0 ? tm->solvers[TheoryManager::EUF] : nullptr;
}

const Term_* TManagerModelComputer::operator()(const Term_* t) {
  ArraySolverOff off(tm->enabled, array_index);
  if (tm->manager->get_tag(t->get_symbol()) == SymbolTag::ARRAY_READ) {
    TheorySolver* s = read_solver(t);
    return s != nullptr ? s->get_model_value(t) : nullptr;
  }
  return tm->get_model_value(t);
}

void TManagerModelComputer::notify(const Term_* t) {
  bool noted = false;
  for (size_t i = 0; i < tm->solvers.size(); ++i) {
    TheorySolver* s = tm->solvers[i];
    if (tm->enabled[i] == 0 || s->is_euf_extension() || is_alien_type(s, t)) continue;
    // The manager tags terms by group: bit 1 is the group of the theories
    // that are not EUF extensions.
    tm->tag_term(t, 1);
    s->notify_interface_term(t);
    noted = true;
  }
  // One trail frame per insertion: undoing a duplicate would erase the term while its earlier
  // record still stood.
  if (noted && tm->interface_terms.insert(t).second) {
    tm->comb_trail.push_back({TheoryManager::TCombUndoFrame::INTERFACE_TERM, t, {nullptr, 0}});
  }
}

int32_t TManagerModelComputer::get_hint(const Term_* t) {
  if (!tm->manager->is_array_read(t->get_symbol())) return -1;
  TheorySolver* s = read_solver(t);
  return s != nullptr ? s->get_model_value_hint(t) : -1;
}

// Component 2 is the element sort, and nested arrays recurse: integer-to-(integer-to-integer)
// gives a constant array whose element is the constant array of 0.
const Term_* TManagerModelComputer::get_base_array_value(const DataType* array_sort) {
  TermManager* m = tm->manager;
  const DataType* e = array_sort->get_component(2);
  const Term_* value;
  if (e == m->int_type || e == m->rat_type) {
    value = m->make_number(0);
  } else if (!e->is_simple() && e->get_num_components() == 2 && e->get_component(0) == m->bv_type) {
    value = m->make_bv_number(0, m->get_width_from_type(e->get_component(1)));
  } else if (e == m->get_fprounding_type()) {
    value = m->make_fprounding_even();
  } else if (!e->is_simple() && e->get_num_components() == 3 &&
             e->get_component(0) == m->array_type) {
    value = get_base_array_value(e);
  } else {
    // The name depends only on the sort, so repeated calls ask for the same symbol.
    value = m->make_constant(m->make_symbol("@_arr_zero_" + e->to_str(), e));
  }
  return m->make_array_const(array_sort, value);
}

}  // namespace brox
