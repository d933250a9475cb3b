// Checking an abstract counterexample on the concrete model with the SMT
// solver, and proposing predicates when it is spurious.
//
// make maps the abstract trace back state by state and conjoins it with the
// unrolling of the concrete s-expression machine; genuine decides the path
// (and, for properties other than invariants, the fairness conditions on
// its loop) and registers a concrete trace when counterexamples are on;
// refinement gives the candidate predicates of a spurious one by
// interpolation (mode 0), weakest preconditions (1) or the unsat core (2).
// The refiner owns its encoder from make to unmake; lists returned are the
// caller's (NodeList_destroy), their nodes the concrete environment's.
#ifndef TABRI_CORE_CEGAR_REFBROX_REFBROX_H
#define TABRI_CORE_CEGAR_REFBROX_REFBROX_H

#include "korvu/core/utils/node_fwd.h"

typedef struct AbstractionMgr_TAG* AbstractionMgr_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Refbrox_TAG* Refbrox_ptr;

enum RefbroxMode { REFBROX_ITP = 0, REFBROX_WP = 1, REFBROX_UC = 2 };

struct RefbroxCfg {
  int mode;
};

void Refbrox_cfg_init(RefbroxCfg* cfg);

// prop_index: the property's index in the concrete property database.
Refbrox_ptr Refbrox_create(const RefbroxCfg* cfg, AbstractionMgr_ptr mgr, int prop_index);
void Refbrox_destroy(Refbrox_ptr self);

// trace_index: counted from 0 in the abstract trace manager.
void Refbrox_make(Refbrox_ptr self, int trace_index);
bool Refbrox_genuine(Refbrox_ptr self);
NodeList_ptr Refbrox_refinement(Refbrox_ptr self);
// The precondition of f through the concrete machine's next assignments
// (null when some variable of f has none); only between make and unmake
// in the weakest-precondition mode (null otherwise). A bit of a word is
// pulled back through the word's guarded assignments, bit by bit.
node_ptr Refbrox_weakest_precondition(Refbrox_ptr self, node_ptr f);
// Nothing to do when not made (also after a failed make).
void Refbrox_unmake(Refbrox_ptr self);

#endif
