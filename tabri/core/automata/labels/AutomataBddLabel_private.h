/*
 * Lays out the BDD label and declares the init and deinit pair that its creation and finalizer
 * use.
 */
#ifndef TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_BDD_LABEL_PRIVATE_H
#define TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_BDD_LABEL_PRIVATE_H

#include "tabri/core/automata/labels/AutomataBddLabel.h"
#include "tabri/core/automata/labels/AutomataLabel_private.h"

struct AutomataBddLabel_TAG {
  // Must stay the first member, because the label macros cast between the two pointer types.
  AutomataLabel_TAG parent;

  BddEnc_ptr enc;  // borrowed
  bdd_ptr bdd;     // one owned reference, null until set
};

void automata_bdd_label_init(AutomataBddLabel_ptr self, BddEnc_ptr enc);
void automata_bdd_label_deinit(AutomataBddLabel_ptr self);

#endif
