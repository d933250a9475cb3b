// A location of an automaton of the library. It owns its outgoing
// transitions (the most recently added first) and, with them, their labels.
//
// Ownership: AutomataLoc_get_transitions and AutomataLoc_get_support_set
// return the location's own list and set.
#ifndef TABRI_CORE_AUTOMATA_AUTOMATA_LOC_H
#define TABRI_CORE_AUTOMATA_AUTOMATA_LOC_H

#include <cstdio>

#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Slist.h"
#include "tabri/core/automata/AutomataTransition.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct ErrorMgr_TAG* ErrorMgr_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct AutomataManager_TAG* AutomataManager_ptr;

#define AUTOMATA_LOC(x) (reinterpret_cast<AutomataLoc_ptr>(x))

AutomataLoc_ptr AutomataLoc_create(int label_type, bool keep_support_set);
AutomataLoc_ptr AutomataLoc_create_from_manager(AutomataManager_ptr manager);
// A fresh location with the given settings, final as self when copy_final;
// no id, no transitions.
AutomataLoc_ptr AutomataLoc_copy(AutomataLoc_ptr self, bool copy_final, int label_type,
                                 bool keep_support_set);
void AutomataLoc_destroy(AutomataLoc_ptr self);

int AutomataLoc_get_id(AutomataLoc_ptr self);
void AutomataLoc_set_id(AutomataLoc_ptr self, int id);
bool AutomataLoc_is_final(AutomataLoc_ptr self);
void AutomataLoc_set_final(AutomataLoc_ptr self, bool final);
int AutomataLoc_get_type(AutomataLoc_ptr self);
void AutomataLoc_set_type(AutomataLoc_ptr self, int type);
bool AutomataLoc_is_complete(AutomataLoc_ptr self);
void AutomataLoc_set_is_complete(AutomataLoc_ptr self, bool complete);
int AutomataLoc_get_transitions_count(AutomataLoc_ptr self);
Slist_ptr AutomataLoc_get_transitions(AutomataLoc_ptr self);

// Takes the label over; a label of another label type than the location's
// is an internal error and adds nothing.
AutomataTransition_ptr AutomataLoc_create_transition(AutomataLoc_ptr self, AutomataLoc_ptr end,
                                                     AutomataLabel_ptr label, ErrorMgr_ptr errmgr);
void AutomataLoc_reset_transitions(AutomataLoc_ptr self);
// One transition per end location, labelled with the union of the labels
// of the parallel ones.
void AutomataLoc_merge_duplicates(AutomataLoc_ptr self);
// 1 when two transitions share a letter, else 0; also stored.
int AutomataLoc_update_type(AutomataLoc_ptr self);
// Adds a transition to sink for the letters no transition reads; true when
// it added one. The location is complete afterwards.
bool AutomataLoc_update_is_complete(AutomataLoc_ptr self, AutomataLoc_ptr sink, BddEnc_ptr enc);
Set_t AutomataLoc_get_support_set(AutomataLoc_ptr self);

void AutomataLoc_print(AutomataLoc_ptr self, KorvuEnv_ptr env, FILE* file);
void AutomataLoc_print_dot(AutomataLoc_ptr self, KorvuEnv_ptr env, FILE* file);

#endif
