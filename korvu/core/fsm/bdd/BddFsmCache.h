// The sets of a BDD machine that are expensive to compute and stay valid
// while the machine's constraints do not change. Copies of a machine share
// one cache through a count; a change gives the machine a private copy.
#ifndef KORVU_CORE_FSM_BDD_BDD_FSM_CACHE_H
#define KORVU_CORE_FSM_BDD_BDD_FSM_CACHE_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/node/node.h"

typedef struct BddFsmCache_TAG* BddFsmCache_ptr;

#define BDD_FSM_CACHE(x) (reinterpret_cast<BddFsmCache_ptr>(x))
#define BDD_FSM_CACHE_CHECK_INSTANCE(x) ((x) != nullptr)

// Sets absent from the cache are null pointers; every present one carries
// one reference owned by the cache.
struct BddFsmCache_TAG {
  int* shared_count;
  DDMgr_ptr dd;

  bdd_ptr fair_states;
  bdd_ptr fair_states_inputs;
  bdd_ptr revfair_states;
  bdd_ptr revfair_states_inputs;

  bool reachable_computed;   // the rings are complete
  bdd_ptr* layers;           // ring i: the states reachable in at most i steps
  int diameter;              // number of rings; -1 until first computed or stored
  bdd_ptr reachable_states;  // set from outside, used in place of the rings

  bdd_ptr not_successor_states;
  bdd_ptr deadlock_states;
  bdd_ptr legal_state_input;
  bdd_ptr monolithic_trans;
};

BddFsmCache_ptr BddFsmCache_create(DDMgr_ptr dd);
BddFsmCache_ptr BddFsmCache_soft_copy(const BddFsmCache_ptr self);
BddFsmCache_ptr BddFsmCache_hard_copy(const BddFsmCache_ptr self);
void BddFsmCache_destroy(BddFsmCache_ptr self);

void BddFsmCache_reset_not_reusable_fields_after_product(BddFsmCache_ptr self);
void BddFsmCache_copy_reachables(BddFsmCache_ptr self, const BddFsmCache_ptr other);
void BddFsmCache_set_reachable_states(BddFsmCache_ptr self, bdd_ptr states);
// Rings given as a CONS list whose first cell holds the last ring; the list
// and its references are consumed.
void BddFsmCache_set_reachables(BddFsmCache_ptr self, node_ptr layers_list, const int diameter,
                                bool completed);

#endif
