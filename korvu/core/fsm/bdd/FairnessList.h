// Fairness constraints of a BDD machine: justice lists (sets of states a
// fair path visits infinitely often) and compassion lists (pairs p, q: p
// infinitely often implies q infinitely often). New elements go to the
// front. A list owns one reference of every BDD it holds.
#ifndef KORVU_CORE_FSM_BDD_FAIRNESS_LIST_H
#define KORVU_CORE_FSM_BDD_FAIRNESS_LIST_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/object.h"

typedef struct FairnessList_TAG* FairnessList_ptr;
typedef FairnessList_ptr JusticeList_ptr;
typedef FairnessList_ptr CompassionList_ptr;
typedef node_ptr FairnessListIterator_ptr;

#define FAIRNESS_LIST(x) (reinterpret_cast<FairnessList_ptr>(x))
#define JUSTICE_LIST(x) (reinterpret_cast<JusticeList_ptr>(x))
#define COMPASSION_LIST(x) (reinterpret_cast<CompassionList_ptr>(x))
#define FAIRNESS_LIST_CHECK_INSTANCE(x) ((x) != nullptr)

// Destroy with Object_destroy(OBJECT(list), nullptr); copy with Object_copy.
FairnessList_ptr FairnessList_create(DDMgr_ptr dd_manager);
JusticeList_ptr JusticeList_create(DDMgr_ptr dd_manager);
CompassionList_ptr CompassionList_create(DDMgr_ptr dd_manager);

FairnessListIterator_ptr FairnessList_begin(const FairnessList_ptr self);
bool FairnessList_is_empty(const FairnessList_ptr self);
bool FairnessListIterator_is_end(const FairnessListIterator_ptr self);
FairnessListIterator_ptr FairnessListIterator_next(const FairnessListIterator_ptr self);

// Accessors return a new reference for the caller.
bdd_ptr JusticeList_get_p(const JusticeList_ptr self, const FairnessListIterator_ptr iter);
void JusticeList_append_p(JusticeList_ptr self, bdd_ptr p);
void JusticeList_apply_synchronous_product(JusticeList_ptr self, const JusticeList_ptr other);

bdd_ptr CompassionList_get_p(const CompassionList_ptr self, const FairnessListIterator_ptr iter);
bdd_ptr CompassionList_get_q(const CompassionList_ptr self, const FairnessListIterator_ptr iter);
void CompassionList_append_p_q(CompassionList_ptr self, bdd_ptr p, bdd_ptr q);
void CompassionList_apply_synchronous_product(CompassionList_ptr self,
                                              const CompassionList_ptr other);

#endif
