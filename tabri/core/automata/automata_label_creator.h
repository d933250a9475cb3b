// Labels and label combinators of the kind a label type names.
//
// Ownership: every function returns a new object owned by the caller. The
// error manager is the one of the encoding's environment.
#ifndef TABRI_CORE_AUTOMATA_AUTOMATA_LABEL_CREATOR_H
#define TABRI_CORE_AUTOMATA_AUTOMATA_LABEL_CREATOR_H

#include "tabri/core/automata/labels/AutomataLabel.h"
#include "tabri/core/automata/labels/AutomataLabelCombinator.h"

typedef struct BddEnc_TAG* BddEnc_ptr;

AutomataLabel_ptr automata_create_label(int label_type, BddEnc_ptr enc);
// A hybrid label cannot be given an expression: that stops the program.
AutomataLabel_ptr automata_create_label_from_expr(int label_type, BddEnc_ptr enc, node_ptr expr);
// Only BDD labels can be combined.
AutomataLabelCombinator_ptr automata_create_combinator(int label_type, BddEnc_ptr enc);

#endif
