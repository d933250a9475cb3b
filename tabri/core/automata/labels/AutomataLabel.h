// The label of a transition: a condition on the letter read. The base class
// holds the label as an expression; subclasses hold it in a form they can
// combine (BDD labels) or build up from parts (hybrid labels).
//
// Ownership: the combining operations and copy return a new label owned by
// the caller and leave their operands untouched; expressions belong to the
// node manager and are never owned by a label.
#ifndef TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_LABEL_H
#define TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_LABEL_H

#include <cstdio>

#include "korvu/core/set/Set.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct AutomataLabel_TAG* AutomataLabel_ptr;

#define AUTOMATA_LABEL(x) (reinterpret_cast<AutomataLabel_ptr>(x))

// Neither sets the label type: the creator does, with
// automata_label_set_label_type.
AutomataLabel_ptr AutomataLabel_create();
AutomataLabel_ptr AutomataLabel_create_from_expr(node_ptr expr);
void AutomataLabel_destroy(AutomataLabel_ptr self);

void AutomataLabel_set_expr(AutomataLabel_ptr self, node_ptr expr);
node_ptr AutomataLabel_get_expr(AutomataLabel_ptr self);
int AutomataLabel_get_label_type(AutomataLabel_ptr self);
bool AutomataLabel_is_sat(AutomataLabel_ptr self);
// Whether the letter (an expression) and the label have a common letter.
bool AutomataLabel_is_model(AutomataLabel_ptr self, node_ptr letter);
bool AutomataLabel_is_true(AutomataLabel_ptr self);
bool AutomataLabel_is_equivalent(AutomataLabel_ptr self, AutomataLabel_ptr other);
// Every letter of self satisfies other.
bool AutomataLabel_is_contained(AutomataLabel_ptr self, AutomataLabel_ptr other);
AutomataLabel_ptr AutomataLabel_intersection(AutomataLabel_ptr self, AutomataLabel_ptr other);
AutomataLabel_ptr AutomataLabel_union(AutomataLabel_ptr self, AutomataLabel_ptr other);
AutomataLabel_ptr AutomataLabel_complement(AutomataLabel_ptr self);
// A new set of the variables the label depends on, owned by the caller.
Set_t AutomataLabel_get_support(AutomataLabel_ptr self);
AutomataLabel_ptr AutomataLabel_copy(AutomataLabel_ptr self);
// Prints the label's expression; a null file is an internal error.
void AutomataLabel_print_label(AutomataLabel_ptr self, KorvuEnv_ptr env, FILE* file);

#endif
