// Three locations, as the work items of product constructions: two operand
// locations and the result location that stands for them. Not owned.
#ifndef TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_LOC_TRIPLE_H
#define TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_LOC_TRIPLE_H

typedef struct AutomataLoc_TAG* AutomataLoc_ptr;
typedef struct AutomataLocTriple_TAG* AutomataLocTriple_ptr;

AutomataLocTriple_ptr AutomataLocTriple_create();
AutomataLocTriple_ptr AutomataLocTriple_create_from_locations(AutomataLoc_ptr first,
                                                              AutomataLoc_ptr second,
                                                              AutomataLoc_ptr third);
void AutomataLocTriple_destroy(AutomataLocTriple_ptr self);
AutomataLoc_ptr AutomataLocTriple_get_first(AutomataLocTriple_ptr self);
void AutomataLocTriple_set_first(AutomataLocTriple_ptr self, AutomataLoc_ptr loc);
AutomataLoc_ptr AutomataLocTriple_get_second(AutomataLocTriple_ptr self);
void AutomataLocTriple_set_second(AutomataLocTriple_ptr self, AutomataLoc_ptr loc);
AutomataLoc_ptr AutomataLocTriple_get_third(AutomataLocTriple_ptr self);
void AutomataLocTriple_set_third(AutomataLocTriple_ptr self, AutomataLoc_ptr loc);

#endif
