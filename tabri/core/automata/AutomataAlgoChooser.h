// Decides, for one step of a construction, between the label-based and the
// alphabet-based algorithm, and keeps the support of the step the
// alphabet-based one enumerates letters over.
//
// Ownership: the creator destroys the chooser; the last support belongs to
// the chooser, the permanent support to the location it was taken from.
#ifndef TABRI_CORE_AUTOMATA_AUTOMATA_ALGO_CHOOSER_H
#define TABRI_CORE_AUTOMATA_AUTOMATA_ALGO_CHOOSER_H

#include "korvu/core/set/Set.h"

typedef struct AutomataManager_TAG* AutomataManager_ptr;
typedef struct AutomataLoc_TAG* AutomataLoc_ptr;
typedef struct AutomataTransition_TAG* AutomataTransition_ptr;
typedef struct AutomataLocSet_TAG* AutomataLocSet_ptr;
typedef struct AutomataAlgoChooser_TAG* AutomataAlgoChooser_ptr;

AutomataAlgoChooser_ptr AutomataAlgoChooser_create();
void AutomataAlgoChooser_destroy(AutomataAlgoChooser_ptr self);
// A location every step of a construction also involves (its support and
// its transitions); only recorded for the alphabet-based and automatic
// algorithm types.
void AutomataAlgoChooser_set_permanent_location(AutomataAlgoChooser_ptr self,
                                                AutomataManager_ptr manager, AutomataLoc_ptr loc);
// The algorithm of one step: the manager's algorithm type, or with type 2
// label-based (1) when 2^|support| exceeds the square of the transitions
// involved, else alphabet-based (0).
int AutomataAlgoChooser_choose_from_location_couple(AutomataAlgoChooser_ptr self,
                                                    AutomataManager_ptr manager,
                                                    AutomataLoc_ptr first, AutomataLoc_ptr second);
int AutomataAlgoChooser_choose_from_trans(AutomataAlgoChooser_ptr self, AutomataManager_ptr manager,
                                          AutomataTransition_ptr trans);
int AutomataAlgoChooser_choose_from_location_set(AutomataAlgoChooser_ptr self,
                                                 AutomataManager_ptr manager,
                                                 AutomataLocSet_ptr set);
Set_t AutomataAlgoChooser_get_last_support(AutomataAlgoChooser_ptr self);

#endif
