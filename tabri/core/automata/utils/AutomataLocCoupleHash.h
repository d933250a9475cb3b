// A map from ordered pairs of locations, identified by their ids, to
// values: pairs of locations with the same ids share an entry, and (a, b)
// differs from (b, a). It owns neither keys' locations nor values.
#ifndef TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_LOC_COUPLE_HASH_H
#define TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_LOC_COUPLE_HASH_H

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct AutomataLoc_TAG* AutomataLoc_ptr;
typedef struct AutomataLocCoupleHash_TAG* AutomataLocCoupleHash_ptr;

AutomataLocCoupleHash_ptr AutomataLocCoupleHash_create(KorvuEnv_ptr env);
void AutomataLocCoupleHash_destroy(AutomataLocCoupleHash_ptr self);
void AutomataLocCoupleHash_insert(AutomataLocCoupleHash_ptr self, AutomataLoc_ptr first,
                                  AutomataLoc_ptr second, void* value);
void* AutomataLocCoupleHash_find(AutomataLocCoupleHash_ptr self, AutomataLoc_ptr first,
                                 AutomataLoc_ptr second);
bool AutomataLocCoupleHash_has_key(AutomataLocCoupleHash_ptr self, AutomataLoc_ptr first,
                                   AutomataLoc_ptr second);
// A new cons list of the key nodes CONS(NUMBER id1, NUMBER id2).
node_ptr AutomataLocCoupleHash_get_keys(AutomataLocCoupleHash_ptr self);

#endif
