// A map from sets of locations (ids 0 ... n) to the location built for
// them. Each set gets one canonical key: the Boolean encoding's tree of a
// scratch variable over 0 ... n, with every value replaced by whether the
// set holds that id, reduced and hash-consed.
//
// The scratch variable is declared in the layer "__AUTOMATA_LOC_HASH_LAYER__"
// of the encoding's symbol table; destroying the hash takes the layer out of
// the encoding, and the layer and its variables stay in the symbol table.
#ifndef TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_LOC_SET_HASH_H
#define TABRI_CORE_AUTOMATA_UTILS_AUTOMATA_LOC_SET_HASH_H

#include "korvu/core/utils/node_fwd.h"

typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct AutomataLoc_TAG* AutomataLoc_ptr;
typedef struct AutomataLocSet_TAG* AutomataLocSet_ptr;
typedef struct AutomataLocSetHash_TAG* AutomataLocSetHash_ptr;

#define AUTOMATA_LOC_HASH_LAYER "__AUTOMATA_LOC_HASH_LAYER__"

AutomataLocSetHash_ptr AutomataLocSetHash_create(BoolEnc_ptr enc, int max_id);
void AutomataLocSetHash_destroy(AutomataLocSetHash_ptr self);
void AutomataLocSetHash_insert(AutomataLocSetHash_ptr self, AutomataLocSet_ptr set,
                               AutomataLoc_ptr loc);
AutomataLoc_ptr AutomataLocSetHash_find(AutomataLocSetHash_ptr self, AutomataLocSet_ptr set);
bool AutomataLocSetHash_has_key(AutomataLocSetHash_ptr self, AutomataLocSet_ptr set);

#endif
