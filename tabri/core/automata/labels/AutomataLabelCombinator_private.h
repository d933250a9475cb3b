/*
 * Lays out the combinator object: an environment object, a label type tag and a combine function
 * pointer that a subclass can replace. The BDD variant embeds the base as its first member, so the
 * public cast macros can view one pointer as either type.
 */
#ifndef TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_LABEL_COMBINATOR_PRIVATE_H
#define TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_LABEL_COMBINATOR_PRIVATE_H

#include "korvu/core/utils/EnvObject_private.h"
#include "tabri/core/automata/labels/AutomataLabelCombinator.h"

struct AutomataLabelCombinator_TAG {
  EnvObject_TAG parent;

  int label_type;  // -1 in the base class

  Set_t (*combine)(AutomataLabelCombinator_ptr self, Set_t pairs);
};

struct AutomataBddLabelCombinator_TAG {
  AutomataLabelCombinator_TAG parent;
};

void automata_label_combinator_init(AutomataLabelCombinator_ptr self, KorvuEnv_ptr env);
void automata_label_combinator_deinit(AutomataLabelCombinator_ptr self);
void automata_label_combinator_set_label_type(AutomataLabelCombinator_ptr self, int type);
void automata_bdd_label_combinator_init(AutomataBddLabelCombinator_ptr self, KorvuEnv_ptr env);
void automata_bdd_label_combinator_deinit(AutomataBddLabelCombinator_ptr self);

#endif
