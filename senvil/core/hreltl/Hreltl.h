// HRELTL, temporal logic over discrete and continuous variables with
// derivatives and event-clock operators: the syntactic well-formedness test
// of its expressions.
#ifndef SENVIL_CORE_HRELTL_HRELTL_H
#define SENVIL_CORE_HRELTL_HRELTL_H

#include "korvu/core/node/node.h"

// Permission bits of Hreltl_isCorrectExp; 64 and 128 are carried, never
// tested.
enum {
  HRELTL_ALLOW_NEXT = 1,  // next(); also admits event-clock operators
  HRELTL_ALLOW_DER = 2,
  HRELTL_IN_TERM = 4,  // set inside terms; also admits event-clock operators
  HRELTL_ALLOW_PREDICATE = 8,
  HRELTL_ALLOW_BOOLEAN = 16,
  HRELTL_ALLOW_TEMPORAL = 32,
};

// Whether the expression uses only operators the permission mask allows;
// below a predicate, next() or der the mask narrows. A kind the test does
// not know makes the expression not well formed.
bool Hreltl_isCorrectExp(node_ptr expr, int permissions);

#endif
