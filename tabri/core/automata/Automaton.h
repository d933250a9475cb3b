// The automaton of the library: a nondeterministic finite automaton over
// letters (assignments to the encoded variables) with one initial location,
// a list of final locations and an optional sink, and its regular-language
// constructions, determinisation, reduction and language checks.
//
// Ownership: every construction returns a new automaton owned by the
// caller and leaves its operands unchanged, except the n-fold
// concatenation with n <= 0, which returns its operand. The two operands
// of a two-operand construction must be distinct automata. Errors of label
// and algorithm types are internal errors (AutomataManager.h).
#ifndef TABRI_CORE_AUTOMATA_AUTOMATON_H
#define TABRI_CORE_AUTOMATA_AUTOMATON_H

#include <cstdio>

#include "korvu/core/utils/node_fwd.h"
#include "tabri/core/automata/AbstractAutomaton.h"

typedef struct Automaton_TAG* Automaton_ptr;
typedef struct AutomataPredecessorsList_TAG* AutomataPredecessorsList_ptr;
typedef struct AutomataTransition_TAG* AutomataTransition_ptr;

#define AUTOMATON(x) (reinterpret_cast<Automaton_ptr>(x))

Automaton_ptr Automaton_create();
// One non-final initial location (id 1): accepts nothing.
Automaton_ptr Automaton_create_empty(AutomataManager_ptr manager);
// Accepts the empty word only.
Automaton_ptr Automaton_create_empty_word(AutomataManager_ptr manager);
// Accepts the one-letter words satisfying expr.
Automaton_ptr Automaton_create_from_expr(AutomataManager_ptr manager, node_ptr expr);
// Accepts the finite words a SERE matches. A SERE operator the translation
// does not handle (counted or goto repetitions, clocks, ...) is reported as
// "Unknown operator in sere" with its kind and fails the calling command;
// nothing is built then.
Automaton_ptr Automaton_create_from_sere(AutomataManager_ptr manager, node_ptr sere);
void Automaton_destroy(Automaton_ptr self);

AutomataLoc_ptr Automaton_get_unique_init_loc(Automaton_ptr self);
// The transition from the location of id source to that of id target,
// labelled with expr over the manager's BDD encoding.
AutomataTransition_ptr Automaton_new_transition(AutomataManager_ptr manager, Automaton_ptr self,
                                                int source, int target, node_ptr expr);
// A new list, one slot per location.
AutomataPredecessorsList_ptr Automaton_build_predecessors_list(Automaton_ptr self);

Automaton_ptr Automaton_union(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
// Length-matching conjunction.
Automaton_ptr Automaton_intersection(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
// Non-length-matching conjunction: a word of one and a prefix of it in the
// other.
Automaton_ptr Automaton_and(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
Automaton_ptr Automaton_concatenation(AutomataManager_ptr manager, Automaton_ptr a,
                                      Automaton_ptr b);
// The concatenation of n + 1 words of a.
Automaton_ptr Automaton_concatenation_n_times(AutomataManager_ptr manager, Automaton_ptr a, int n);
Automaton_ptr Automaton_kleene_star(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr Automaton_kleene_plus(AutomataManager_ptr manager, Automaton_ptr a);
// The last letter of a word of a read together with the first of b's.
Automaton_ptr Automaton_fusion(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
Automaton_ptr Automaton_reverse(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr Automaton_complement(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr Automaton_difference(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
// Every word of a is a word of b.
bool Automaton_containment(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
Automaton_ptr Automaton_determinize(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr Automaton_minimize(AutomataManager_ptr manager, Automaton_ptr a);
Automaton_ptr Automaton_nfa_reduction(AutomataManager_ptr manager, Automaton_ptr a);
bool Automaton_equals(AutomataManager_ptr manager, Automaton_ptr a, Automaton_ptr b);
// True when a accepts no word.
bool Automaton_emptyness_check(AutomataManager_ptr manager, Automaton_ptr a);
// The part reachable from the initial location.
Automaton_ptr Automaton_prune(AutomataManager_ptr manager, Automaton_ptr a);
// The part both reachable and co-reachable.
Automaton_ptr Automaton_prune_non_accepting_paths(AutomataManager_ptr manager, Automaton_ptr a);
// Not provided: reaching either is an internal fault.
void Automaton_automa2sere(AutomataManager_ptr manager, Automaton_ptr a);
void Automaton_automaton2smv(AutomataManager_ptr manager, Automaton_ptr a);

// Writes the automaton, whose locations must all be named locations, as a
// UML state machine in an XMI 2.1 document: dialect 1 with the modelling
// tool's extension, any other value for the Eclipse framework.
void Automaton_print_xmi(Automaton_ptr self, KorvuEnv_ptr env, FILE* file, int dialect);
// Enters every transition of the automaton in table (pointer keyed), with
// the location it leaves as value.
void Automaton_compute_all_trans_source_location(Automaton_ptr self, struct st_table* table);

#endif
