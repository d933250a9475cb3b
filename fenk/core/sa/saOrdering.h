// Ordering analysis: in which orders of occurrence the faults of a fault
// configuration cause the failure.
//
// For every pair of faults of the configuration a monitor records which of
// the two became true first; the failure condition is evaluated on the
// product of the model and the monitors, and its prime implicants over the
// order variables, with the orders that no run can produce as don't-cares,
// are the orderings.
#ifndef FENK_CORE_SA_SAORDERING_H
#define FENK_CORE_SA_SAORDERING_H

#include <cstdio>
#include <string>
#include <vector>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct FaultTree_TAG* FaultTree_ptr;
typedef struct TaskInfo_TAG* TaskInfo_ptr;

// The first variable's fault happens "before", "after" or "simult"
// (at the same step as) the second's.
struct SaOrderConstraint {
  std::string first;
  std::string relation;
  std::string second;
};
// The conjunction of its constraints; empty: no constraint on the order.
typedef std::vector<SaOrderConstraint> SaOrdering;

// The orderings of each configuration (a list of Boolean failure
// variables, all of which are TRUE at the failure) under which the
// machine reaches a state where `condition` holds. A configuration of
// fewer than two variables gives the one empty ordering. The machine and
// its encoding are left as they were: the monitors live in a layer that
// is removed before returning. An empty set of orderings for a
// configuration is an internal error (the configuration is no cut set).
std::vector<std::vector<SaOrdering>> compute_orderings(
    KorvuEnv_ptr env, BddFsm_ptr fsm, node_ptr condition,
    const std::vector<std::vector<node_ptr>>& configurations);

// The orderings of one configuration numbered from 1, each constraint as
// "first = TRUE  **relation**  second = TRUE" ("after" printed reversed,
// as "before"), on the file when one is given, else on the output stream.
void print_ordering_graph(KorvuEnv_ptr env, FILE* file, const std::vector<SaOrdering>& orderings);

// The dynamic fault tree of one configuration (its failed variables, by
// printed name) from its orderings: per ordering, one priority-AND gate
// "pgate_%d" (the gate counter incremented first) per constraint with the
// first-failing variable's event first ("simult": a second gate in the
// other order) and an event for every variable no constraint names, under
// an AND gate "fault_cfg_%d" (the configuration counter incremented
// first; a lone gate is renamed instead, giving its number back); several
// orderings under an OR gate "porgate_%d". An ordering without constraint
// gives the static node renamed "fault_cfg_%d"; otherwise the static node
// is left to the caller. Events are named from the task information's
// histories. The caller owns the result.
FaultTree_ptr PrimesSet2DynamicFT(TaskInfo_ptr task, const std::vector<SaOrdering>& orderings,
                                  const std::vector<std::string>& configuration,
                                  FaultTree_ptr static_node, int* cfg_counter, int* gate_counter);

#endif
