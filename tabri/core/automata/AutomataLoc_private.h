// The location record and the routines subclasses chain to: a subclass
// calls automata_loc_init, adds its fields and overrides finalize with its
// own clean-up, automata_loc_deinit and the release of the record.
#ifndef TABRI_CORE_AUTOMATA_AUTOMATA_LOC_PRIVATE_H
#define TABRI_CORE_AUTOMATA_AUTOMATA_LOC_PRIVATE_H

#include "korvu/core/utils/object_private.h"
#include "tabri/core/automata/AutomataLoc.h"

struct AutomataLoc_TAG {
  Object_TAG parent;

  int id;  // -1 until the automaton adds the location
  bool final;
  int type;  // 0 deterministic, 1 nondeterministic, 2 not tracked
  int label_type;
  bool complete;
  int transitions_count;
  Slist_ptr transitions;  // owned, of AutomataTransition_ptr
  bool keep_support_set;
  Set_t support_set;  // owned
};

void automata_loc_init(AutomataLoc_ptr self, int label_type, bool keep_support_set);
void automata_loc_deinit(AutomataLoc_ptr self);

#endif
