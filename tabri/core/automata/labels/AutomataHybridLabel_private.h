/*
 * Lays out the hybrid label, with the base label as first member so that the casting macros hold.
 */
#ifndef TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_HYBRID_LABEL_PRIVATE_H
#define TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_HYBRID_LABEL_PRIVATE_H

#include "tabri/core/automata/labels/AutomataHybridLabel.h"
#include "tabri/core/automata/labels/AutomataLabel_private.h"

struct AutomataHybridLabel_TAG {
  AutomataLabel_TAG parent;

  // Not owned, and null until an event is set.
  node_ptr event;
  Olist_ptr guards;   // owned list of expressions
  Olist_ptr effects;  // owned list of expressions
};

void automata_hybrid_label_init(AutomataHybridLabel_ptr self);
void automata_hybrid_label_deinit(AutomataHybridLabel_ptr self);

#endif
