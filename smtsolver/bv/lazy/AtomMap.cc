/*
 * Maintains labels and atoms as opposite directions of one table, so insertions and removals touch
 * both. The field max_var is the high-water mark that a push saves and a pop restores before
 * erasing what lies above it.
 */
#include "smtsolver/bv/lazy/AtomMap.h"

#include <cstdlib>
#include <iostream>

#include "smtsolver/terms/TermBank.h"

namespace brox::bv::lazy {

void AtomMap::add_atom(const Term_* atom, BvLit label) {
  const auto it = labels.find(atom);
  if (it != labels.end()) {
    if (it->second != label) {
      std::cout << "Atom : " << atom->to_shallow_str()
                << ": already seen with a different clausification" << std::endl;
    }
    return;
  }
  const int32_t v = index_of(label);
  // Constant labels all map to index -1, so they are exempt from the duplicate check.
  if (v >= 0 && atoms.contains(v)) {
    std::cerr << "internal error: variable " << v << " labels two atoms" << std::endl;
    std::abort();
  }
  labels.insert({atom, label});
  atoms.insert({v, atom});
  if (v > max_var) max_var = v;
}

void AtomMap::remove_atom(const Term_* atom) {
  const auto it = labels.find(atom);
  if (it == labels.end()) return;
  const int32_t v = index_of(it->second);
  const auto at = atoms.find(v);
  // Atoms with constant labels share index -1, so the reverse entry goes only if it names this
  // atom.
  if (at != atoms.end() && at->second == atom) atoms.erase(v);
  labels.erase(atom);
}

void AtomMap::pop_backtrack_point() {
  if (marks.empty()) return;
  max_var = marks.back();
  marks.pop_back();
  // Keys are collected first so that atoms is not changed while being iterated. With max_var
  // restored to 5, variables 6 and 7 go.
  std::vector<int32_t> gone;
  for (const auto& [v, atom] : atoms) {
    if (v > max_var) gone.push_back(v);
  }
  for (const int32_t v : gone) {
    labels.erase(atoms.find(v)->second);
    atoms.erase(v);
  }
}

bool AtomMap::find_label(const Term_* atom, BvLit* label) const {
  const auto it = labels.find(atom);
  if (it == labels.end()) return false;
  *label = it->second;
  return true;
}

bool AtomMap::find_atom(int32_t var, const Term_** atom) const {
  const auto it = atoms.find(var);
  if (it == atoms.end()) return false;
  *atom = it->second;
  return true;
}

}  // namespace brox::bv::lazy
