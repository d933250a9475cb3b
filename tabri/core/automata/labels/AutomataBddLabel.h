// Labels held as BDDs over a BDD encoding: canonical, so equivalence is
// identity of the BDD, and combined by the BDD operations.
//
// Ownership: the label keeps one reference to its BDD and borrows the
// encoding; AutomataBddLabel_get_bdd returns a new reference.
#ifndef TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_BDD_LABEL_H
#define TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_BDD_LABEL_H

#include "korvu/core/dd/dd.h"
#include "tabri/core/automata/labels/AutomataLabel.h"

typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct AutomataBddLabel_TAG* AutomataBddLabel_ptr;

#define AUTOMATA_BDD_LABEL(x) (reinterpret_cast<AutomataBddLabel_ptr>(x))

AutomataBddLabel_ptr AutomataBddLabel_create(BddEnc_ptr enc);
AutomataBddLabel_ptr AutomataBddLabel_create_from_expr(BddEnc_ptr enc, node_ptr expr);
AutomataBddLabel_ptr AutomataBddLabel_create_from_bdd(BddEnc_ptr enc, bdd_ptr bdd);
void AutomataBddLabel_destroy(AutomataBddLabel_ptr self);

bdd_ptr AutomataBddLabel_get_bdd(AutomataBddLabel_ptr self);
// Keeps a new reference to bdd; the stored expression is left as it was.
void AutomataBddLabel_set_bdd(AutomataBddLabel_ptr self, bdd_ptr bdd);

#endif
