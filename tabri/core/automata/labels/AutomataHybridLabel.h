// Labels made of an event, guards and effects, whose expression is their
// conjunction. They can be built and read but not combined: every algebra
// operation is abstract.
//
// Ownership: the label owns its two lists, not their elements.
#ifndef TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_HYBRID_LABEL_H
#define TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_HYBRID_LABEL_H

#include "korvu/core/utils/Olist.h"
#include "tabri/core/automata/labels/AutomataLabel.h"

typedef struct AutomataHybridLabel_TAG* AutomataHybridLabel_ptr;

#define AUTOMATA_HYBRID_LABEL(x) (reinterpret_cast<AutomataHybridLabel_ptr>(x))

AutomataHybridLabel_ptr AutomataHybridLabel_create();
void AutomataHybridLabel_destroy(AutomataHybridLabel_ptr self);

node_ptr AutomataHybridLabel_get_event(AutomataHybridLabel_ptr self);
Olist_ptr AutomataHybridLabel_get_guards(AutomataHybridLabel_ptr self);
Olist_ptr AutomataHybridLabel_get_effects(AutomataHybridLabel_ptr self);
// Each clears the cached expression.
void AutomataHybridLabel_set_event(AutomataHybridLabel_ptr self, node_ptr event);
void AutomataHybridLabel_add_guard(AutomataHybridLabel_ptr self, node_ptr guard);
void AutomataHybridLabel_add_effect(AutomataHybridLabel_ptr self, node_ptr effect);
// AND(...AND(AND(event, guard1), ...), effect_n), hash-consed and cached.
node_ptr AutomataHybridLabel_compute_expr(AutomataHybridLabel_ptr self, NodeMgr_ptr nodes);

#endif
