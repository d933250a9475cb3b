// Splits a set of labelled targets into disjoint cases: every case is a
// conjunction taking each input label plainly or negated, with the set of
// targets whose labels were taken plainly. Determinisation builds its
// subsets from them.
//
// A pair is a fresh unshared CONS node: on input (label, target location),
// on output (label, AutomataLocSet of targets). The input pairs stay the
// caller's; the result set, its pairs, labels and location sets are new and
// owned by the caller.
#ifndef TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_LABEL_COMBINATOR_H
#define TABRI_CORE_AUTOMATA_LABELS_AUTOMATA_LABEL_COMBINATOR_H

#include "korvu/core/set/Set.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct AutomataLabelCombinator_TAG* AutomataLabelCombinator_ptr;
typedef struct AutomataBddLabelCombinator_TAG* AutomataBddLabelCombinator_ptr;

#define AUTOMATA_LABEL_COMBINATOR(x) (reinterpret_cast<AutomataLabelCombinator_ptr>(x))
#define AUTOMATA_BDD_LABEL_COMBINATOR(x) (reinterpret_cast<AutomataBddLabelCombinator_ptr>(x))

AutomataLabelCombinator_ptr AutomataLabelCombinator_create(KorvuEnv_ptr env);
void AutomataLabelCombinator_destroy(AutomataLabelCombinator_ptr self);
Set_t AutomataLabelCombinator_combine(AutomataLabelCombinator_ptr self, Set_t pairs);

AutomataBddLabelCombinator_ptr AutomataBddLabelCombinator_create(KorvuEnv_ptr env);
void AutomataBddLabelCombinator_destroy(AutomataBddLabelCombinator_ptr self);

#endif
