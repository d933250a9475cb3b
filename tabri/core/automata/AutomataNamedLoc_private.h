/*
 * Lays out the named location with the plain location first, so that a pointer to it can be cast
 * to AutomataLoc_ptr and back.
 */
#ifndef TABRI_CORE_AUTOMATA_AUTOMATA_NAMED_LOC_PRIVATE_H
#define TABRI_CORE_AUTOMATA_AUTOMATA_NAMED_LOC_PRIVATE_H

#include "tabri/core/automata/AutomataLoc_private.h"
#include "tabri/core/automata/AutomataNamedLoc.h"

struct AutomataNamedLoc_TAG {
  AutomataLoc_TAG parent;

  char* name;  // owned, null at creation
};

void automata_named_loc_init(AutomataNamedLoc_ptr self, int label_type, bool keep_support_set);
void automata_named_loc_deinit(AutomataNamedLoc_ptr self);

#endif
