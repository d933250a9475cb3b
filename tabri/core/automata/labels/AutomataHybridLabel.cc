/*
 * Builds a label from an event, guards and effects and derives its expression from them on
 * request. The base label's expression field serves as a cache: each change to a part through the
 * functions here empties it, and computing the expression fills it again. The base getter and
 * printer only read that cache, so the expression has to be computed before they are used.
 */
#include "tabri/core/automata/labels/AutomataHybridLabel.h"

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/labels/AutomataHybridLabel_private.h"

namespace {

// The expression is derived from the parts, so setting it directly would
// break the label.
void hybrid_label_set_expr(AutomataLabel_ptr, node_ptr) {
  printf("expression member of an Hybrid Label must not be set directly.");
  fflush(stdout);
  UTIL_REACHED_INVALID_CODE();
}

void hybrid_label_finalize(Object_ptr object, void*) {
  AutomataHybridLabel_ptr self = AUTOMATA_HYBRID_LABEL(object);
  automata_hybrid_label_deinit(self);
  FREE(self);
}

}  // namespace

void automata_hybrid_label_init(AutomataHybridLabel_ptr self) {
  AutomataLabel_ptr label = AUTOMATA_LABEL(self);
  // Base defaults go in first and are then overridden. Only the finalizer and the expression
  // setter are replaced, so the algebra keeps the base entries that stop the program.
  automata_label_init(label);
  automata_label_set_label_type(label, AUTOMATA_HYBRID_LABEL);
  self->event = nullptr;
  self->guards = Olist_create();
  self->effects = Olist_create();
  OBJECT(self)->finalize = hybrid_label_finalize;
  label->set_expr = hybrid_label_set_expr;
}

void automata_hybrid_label_deinit(AutomataHybridLabel_ptr self) {
  self->event = nullptr;
  // Just the lists are destroyed here; the expressions in them are not the label's to free.
  Olist_destroy(self->guards);
  Olist_destroy(self->effects);
  automata_label_deinit(AUTOMATA_LABEL(self));
}

AutomataHybridLabel_ptr AutomataHybridLabel_create() {
  AutomataHybridLabel_ptr self = ALLOC(AutomataHybridLabel_TAG, 1);
  automata_hybrid_label_init(self);
  return self;
}

void AutomataHybridLabel_destroy(AutomataHybridLabel_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

node_ptr AutomataHybridLabel_get_event(AutomataHybridLabel_ptr self) {
  return self->event;
}
Olist_ptr AutomataHybridLabel_get_guards(AutomataHybridLabel_ptr self) {
  // This is the label's own list, not a copy. Appending to it directly would leave a cached
  // expression that lacks the new guard.
  return self->guards;
}
Olist_ptr AutomataHybridLabel_get_effects(AutomataHybridLabel_ptr self) {
  return self->effects;
}

void AutomataHybridLabel_set_event(AutomataHybridLabel_ptr self, node_ptr event) {
  self->event = event;
  AUTOMATA_LABEL(self)->expr = nullptr;
}

void AutomataHybridLabel_add_guard(AutomataHybridLabel_ptr self, node_ptr guard) {
  Olist_append(self->guards, guard);
  AUTOMATA_LABEL(self)->expr = nullptr;
}

void AutomataHybridLabel_add_effect(AutomataHybridLabel_ptr self, node_ptr effect) {
  Olist_append(self->effects, effect);
  AUTOMATA_LABEL(self)->expr = nullptr;
}

node_ptr AutomataHybridLabel_compute_expr(AutomataHybridLabel_ptr self, NodeMgr_ptr nodes) {
  AutomataLabel_ptr label = AUTOMATA_LABEL(self);
  // A computed expression is reused until a part changes.
  if (label->expr != nullptr) return label->expr;
  // The event starts the chain, so without guards and effects the result is the event itself.
  // Guards come before effects, each in list order: event e, guards g1 and g2 and effect f give
  // AND(AND(AND(e, g1), g2), f).
  node_ptr e = self->event;
  OLIST_FOREACH(self->guards, it) {
    e = NodeMgr_find_node(nodes, AND, e, static_cast<node_ptr>(Oiter_element(it)));
  }
  OLIST_FOREACH(self->effects, it) {
    e = NodeMgr_find_node(nodes, AND, e, static_cast<node_ptr>(Oiter_element(it)));
  }
  label->expr = e;
  return e;
}
