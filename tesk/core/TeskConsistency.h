// The consistency check of a contract specification: assumptions,
// guarantees and constraints that can never hold are reported per
// component.
#ifndef TESK_CORE_TESK_CONSISTENCY_H
#define TESK_CORE_TESK_CONSISTENCY_H

#include "tesk/core/TeskSpec.h"

typedef enum TeskConsistencyLevel {
  TESK_CONSISTENCY_BASIC = 1,     // each assumption, guarantee and constraint
  TESK_CONSISTENCY_COMPLETE = 2,  // contracts as a whole, refinements, constraints
} TeskConsistencyLevel;

// Runs the checks with the specification's default engine, records the
// level-1 verdicts on the contract properties and the witnesses as
// "Consistency check" traces, prints the findings and, when there are none,
// the closing success text. A check that cannot be completed ends the
// command through the error manager; what was found before stays.
void TeskConsistency_validate_contracts(TeskSpec_ptr spec, TeskConsistencyLevel level);

#endif
