// The automaton record, its slots, and the copy machinery its
// constructions share.
#ifndef TABRI_CORE_AUTOMATA_AUTOMATON_PRIVATE_H
#define TABRI_CORE_AUTOMATA_AUTOMATON_PRIVATE_H

#include "tabri/core/automata/AbstractAutomaton_private.h"
#include "tabri/core/automata/Automaton.h"
#include "tabri/core/automata/utils/AutomataLocHash.h"

typedef struct ErrorMgr_TAG* ErrorMgr_ptr;
typedef struct AutomataLabel_TAG* AutomataLabel_ptr;

typedef Automaton_ptr (*AutomatonBinaryOp)(AutomataManager_ptr manager, Automaton_ptr a,
                                           Automaton_ptr b);
typedef Automaton_ptr (*AutomatonUnaryOp)(AutomataManager_ptr manager, Automaton_ptr a);
typedef bool (*AutomatonBinaryTest)(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);

struct Automaton_TAG {
  AbstractAutomaton_TAG parent;

  Slist_ptr final_locations;  // the final locations, not owned
  bool complete;
  bool keep_support_set;

  AutomataTransition_ptr (*new_transition)(AutomataManager_ptr manager, Automaton_ptr self,
                                           int source, int target, node_ptr expr);
  AutomatonBinaryOp union_;
  AutomatonBinaryOp intersection;
  AutomatonBinaryOp and_;
  AutomatonBinaryOp concatenation;
  Automaton_ptr (*concatenation_n_times)(AutomataManager_ptr manager, Automaton_ptr a, int n);
  AutomatonUnaryOp kleene_star;
  AutomatonUnaryOp kleene_plus;
  AutomatonBinaryOp fusion;
  AutomatonUnaryOp reverse;
  AutomatonUnaryOp complement;
  AutomatonBinaryOp difference;
  AutomatonBinaryTest containment;
  AutomatonUnaryOp determinize;
  AutomatonUnaryOp minimize;
  AutomatonUnaryOp nfa_reduction;
  AutomatonBinaryTest equals;
  bool (*emptyness_check)(AutomataManager_ptr manager, Automaton_ptr a);
  AutomatonUnaryOp prune;
  AutomatonUnaryOp prune_non_accepting_paths;
  void (*automa2sere)(AutomataManager_ptr manager, Automaton_ptr a);
  void (*automaton2smv)(AutomataManager_ptr manager, Automaton_ptr a);
};

void automaton_init(Automaton_ptr self);
void automaton_deinit(Automaton_ptr self);
void automaton_init_type_complete(Automaton_ptr self, AutomataManager_ptr manager);

// The slot implementations.
Automaton_ptr automaton_union(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
Automaton_ptr automaton_intersection(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
Automaton_ptr automaton_and(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
Automaton_ptr automaton_concatenation(AutomataManager_ptr manager, Automaton_ptr a,
                                      Automaton_ptr b);
Automaton_ptr automaton_concatenation_n_times(AutomataManager_ptr manager, Automaton_ptr a, int n);
Automaton_ptr automaton_kleene_star(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr automaton_kleene_plus(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr automaton_fusion(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
Automaton_ptr automaton_reverse(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr automaton_complement(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr automaton_difference(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
bool automaton_containment(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
Automaton_ptr automaton_determinize(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr automaton_minimize(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr automaton_nfa_reduction(AutomataManager_ptr manager, Automaton_ptr a);
bool automaton_equals(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
bool automaton_emptyness_check(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr automaton_prune(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr automaton_prune_non_accepting_paths(AutomataManager_ptr manager, Automaton_ptr a);
// Every word of letters satisfying expr, the empty word included.
Automaton_ptr automaton_propositional_kleene_star(AutomataManager_ptr manager, node_ptr expr);

// Copy machinery. The map goes from locations of the source to locations
// of the result; the work list holds source locations.
void automaton_add_loc(AbstractAutomaton_ptr self, AutomataLoc_ptr loc);
void automaton_set_location_final(Automaton_ptr self, AutomataLoc_ptr loc, bool final);
AutomataLoc_ptr automaton_hash_find_or_create_loc(Automaton_ptr result, AutomataLocHash_ptr map,
                                                  AutomataLoc_ptr source_sink,
                                                  AutomataLoc_ptr source_loc);
AutomataTransition_ptr automaton_copy_transition_to_loc(
    Automaton_ptr result, AutomataLoc_ptr result_loc, Automaton_ptr source,
    AutomataTransition_ptr trans, AutomataLocHash_ptr map, Slist_ptr work, ErrorMgr_ptr errmgr);
void automaton_copy_reachable_from_loc(Automaton_ptr result, AutomataLocHash_ptr map,
                                       Automaton_ptr source, AutomataLoc_ptr source_loc,
                                       ErrorMgr_ptr errmgr);
void automaton_copy_from_initial_loc(Automaton_ptr result, Automaton_ptr source,
                                     AutomataLocHash_ptr map, bool skip_initial_transitions,
                                     ErrorMgr_ptr errmgr);
void automaton_update_type_and_complete(Automaton_ptr result, AutomataManager_ptr manager,
                                        AutomataLoc_ptr loc);

// Shared helpers of the constructions.
ErrorMgr_ptr automaton_errors(AutomataManager_ptr manager);
// Reports an illegal algorithm type before a construction builds anything.
void automaton_check_algorithm_type(AutomataManager_ptr manager);
// A new label of the result's label type over the manager's encoding.
AutomataLabel_ptr automaton_label_of(AutomataManager_ptr manager, Automaton_ptr result,
                                     node_ptr expr);
// A location of the result's settings that loops on TRUE (not added).
AutomataLoc_ptr automaton_new_sink(AutomataManager_ptr manager, Automaton_ptr result);
void automaton_add_transition(AutomataManager_ptr manager, AutomataLoc_ptr from, AutomataLoc_ptr to,
                              AutomataLabel_ptr label);
// The type and completeness of a two-operand result.
void automaton_binary_type_complete(AutomataManager_ptr manager, Automaton_ptr result,
                                    Automaton_ptr a, Automaton_ptr b);

// Pops source locations from a work list that starts with start, handing
// each one, its image in map and the work list to visit, which pushes the
// locations still to visit.
template <typename Visit>
void automaton_walk_from(AutomataLoc_ptr start, AutomataLocHash_ptr map, Visit&& visit) {
  Slist_ptr work = Slist_create();
  Slist_push(work, start);
  while (!Slist_is_empty(work)) {
    auto x = static_cast<AutomataLoc_ptr>(Slist_pop(work));
    visit(x, AutomataLocHash_find(map, x), work);
  }
  Slist_destroy(work);
}

inline AutomataTransition_ptr automaton_trans(Siter it) {
  return static_cast<AutomataTransition_ptr>(Siter_element(it));
}
inline AutomataLoc_ptr automaton_loc(Siter it) {
  return static_cast<AutomataLoc_ptr>(Siter_element(it));
}

#endif
