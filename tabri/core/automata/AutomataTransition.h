// A transition of the automata library: the location it enters and its
// label. The transition owns the label, not the location.
#ifndef TABRI_CORE_AUTOMATA_AUTOMATA_TRANSITION_H
#define TABRI_CORE_AUTOMATA_AUTOMATA_TRANSITION_H

typedef struct AutomataLoc_TAG* AutomataLoc_ptr;
typedef struct AutomataLabel_TAG* AutomataLabel_ptr;
typedef struct AutomataTransition_TAG* AutomataTransition_ptr;

#define AUTOMATA_TRANSITION(x) (reinterpret_cast<AutomataTransition_ptr>(x))

struct AutomataTransition_TAG {
  AutomataLoc_ptr end_location;  // borrowed
  AutomataLabel_ptr label;       // owned
};

AutomataTransition_ptr AutomataTransition_create();
// Takes the label over.
AutomataTransition_ptr AutomataTransition_create_from_location_label(AutomataLoc_ptr end,
                                                                     AutomataLabel_ptr label);
// Destroys the label too.
void AutomataTransition_destroy(AutomataTransition_ptr self);

AutomataLoc_ptr AutomataTransition_get_end_location(AutomataTransition_ptr self);
void AutomataTransition_set_end_location(AutomataTransition_ptr self, AutomataLoc_ptr end);
AutomataLabel_ptr AutomataTransition_get_label(AutomataTransition_ptr self);
// The old label is not destroyed.
void AutomataTransition_set_label(AutomataTransition_ptr self, AutomataLabel_ptr label);

#endif
