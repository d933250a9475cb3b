// Helpers shared by the implementation files of the Sugar automata.
#ifndef TABRI_CORE_SUGAR_SUGAR_AUTOMATON_PRIVATE_H
#define TABRI_CORE_SUGAR_SUGAR_AUTOMATON_PRIVATE_H

#include <vector>

#include "tabri/core/sugar/SugarAutomaton.h"

// A snapshot of a list's data, for walks that change the list.
template <typename T>
std::vector<T> sugar_items(lsList list) {
  std::vector<T> items;
  items.reserve(static_cast<size_t>(lsLength(list)));
  lsGen gen = lsStart(list);
  lsGeneric data;
  while (lsNext(gen, &data, nullptr) == LS_OK) items.push_back(static_cast<T>(data));
  lsFinish(gen);
  return items;
}

template <typename T>
inline T sugar_at(array_t* a, int i) {
  return array_fetch(T, a, i);
}

inline SugarLabel_ptr sugar_label_at(array_t* label, int i) {
  return array_fetch(SugarLabel_ptr, label, i);
}

inline bool sugar_label_is_constant(SugarLabel_ptr l) {
  return l->name == nullptr;
}

// Literal equality: same name (as text) or both constants, same negated.
bool sugar_label_equal(SugarLabel_ptr a, SugarLabel_ptr b);
// A label of one literal, the constant TRUE.
bool sugar_label_is_true(array_t* label);
SugarLabel_ptr sugar_label_copy(SugarLabel_ptr l);
void sugar_label_array_free(array_t* label);

array_t* sugar_node_array_from_list(lsList nodes);
bool sugar_node_array_contains(array_t* nodes, SugarAutomatonNode_ptr n);
bool sugar_is_accepting(SugarAutomaton_ptr self, SugarAutomatonNode_ptr n);
// Removes every occurrence of n from the array.
void sugar_node_array_remove(array_t* nodes, SugarAutomatonNode_ptr n);
void sugar_free_terms(array_t* terms);
array_t* sugar_single_term(SugarAutomatonNode_ptr n);
// Removes a location with every edge entering and leaving it, after taking
// it out of the accepting locations.
void sugar_remove_location(SugarAutomaton_ptr self, SugarAutomatonNode_ptr n);
// The automaton's string equal to name, added as a copy when absent.
char* sugar_symbol(SugarAutomaton_ptr self, const char* name);
// Removes the first item of list holding data.
void sugar_list_remove_first(lsList list, void* data);
// Copies from's symbols into to's, re-pointing to's literals to the copies.
void sugar_copy_symbols(SugarAutomaton_ptr from, SugarAutomaton_ptr to);
// Drops (and releases) every initial conjunction that holds n.
void sugar_drop_terms_with(SugarAutomaton_ptr self, SugarAutomatonNode_ptr n);

// Small builders for the PSL, SERE and formula constructions: each
// combining one works in place on its first operand and returns it.
// One step of anything.
inline SugarAutomaton_ptr sugar_one_step() {
  return SugarAutomatonIdentifier(nullptr, 0, 0);
}
// Any number of steps of anything, none included.
inline SugarAutomaton_ptr sugar_true_star() {
  return SugarAutomatonSelfLoopIdentifier(nullptr, 0);
}
inline SugarAutomaton_ptr sugar_and_of(SugarAutomaton_ptr a, SugarAutomaton_ptr b) {
  SugarAutomatonAndEq(a, b);
  return a;
}
inline SugarAutomaton_ptr sugar_or_of(SugarAutomaton_ptr a, SugarAutomaton_ptr b) {
  SugarAutomatonOr(a, b);
  return a;
}
inline SugarAutomaton_ptr sugar_pruned(SugarAutomaton_ptr a) {
  SugarAutomatonPruneLocs(a);
  return a;
}

// Gives each accepting location a TRUE self-loop; returns self.
SugarAutomaton_ptr sugar_loop_accepting(SugarAutomaton_ptr self);
// The NFA negation of x with x's symbols; x is released.
SugarAutomaton_ptr sugar_negate_nfa(KorvuEnv_ptr env, SugarAutomaton_ptr x);

#endif
