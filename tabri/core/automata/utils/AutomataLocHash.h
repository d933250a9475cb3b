// A map from locations to locations (of an operand to a result), keyed by
// pointer. It owns neither.
#ifndef TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_LOC_HASH_H
#define TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_LOC_HASH_H

typedef struct AutomataLoc_TAG* AutomataLoc_ptr;
typedef struct AutomataLocHash_TAG* AutomataLocHash_ptr;

AutomataLocHash_ptr AutomataLocHash_create();
void AutomataLocHash_destroy(AutomataLocHash_ptr self);
// Inserts or replaces.
void AutomataLocHash_insert(AutomataLocHash_ptr self, AutomataLoc_ptr key, AutomataLoc_ptr value);
AutomataLoc_ptr AutomataLocHash_find(AutomataLocHash_ptr self, AutomataLoc_ptr key);
bool AutomataLocHash_has_key(AutomataLocHash_ptr self, AutomataLoc_ptr key);

#endif
