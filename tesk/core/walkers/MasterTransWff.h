// The driver of the formula translators: rewrites a formula bottom-up
// through the registered translators (the first that handles a node is
// asked), caching the translation of each flattened subformula, declaring
// the variables the translators introduce and placing their constraints:
// a local constraint is conjoined at the nearest enclosing Boolean
// subformula; a global one becomes a TRANS constraint of the module
// (hierarchy mode) or an invariant premise of the translated formula.
// With no translator registered every formula comes back as it was.
#ifndef TESK_CORE_WALKERS_MASTER_TRANS_WFF_H
#define TESK_CORE_WALKERS_MASTER_TRANS_WFF_H

#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/set/Set.h"

typedef struct MasterTransWff_TAG* MasterTransWff_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

#define MASTER_TRANS_WFF(x) (reinterpret_cast<MasterTransWff_ptr>(x))

// In hierarchy mode the module's own symbol table is used and st is
// ignored; otherwise st is, and the module may be null. Neither is owned.
MasterTransWff_ptr MasterTransWff_create(KorvuEnv_ptr env, HrcNode_ptr hrc, SymbTable_ptr st,
                                         bool hierarchy_mode);
void MasterTransWff_destroy(MasterTransWff_ptr self);

HrcNode_ptr MasterTransWff_get_hrc(const MasterTransWff_ptr self);
SymbTable_ptr MasterTransWff_get_symb_table(const MasterTransWff_ptr self);
// The declarations made so far; the set belongs to the master.
Set_t MasterTransWff_get_new_symbols(const MasterTransWff_ptr self);

// The translation of a flattened formula.
node_ptr MasterTransWff_translate(MasterTransWff_ptr self, node_ptr formula);

#endif
