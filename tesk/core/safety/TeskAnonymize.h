// Anonymized copies of contract models: every identifier of a copy
// (component, port, contract, operation and instance names, and every name
// in formulas) replaced through one anonymizer, so that a name becomes the
// same generated name wherever it occurs. A component type named "system"
// keeps its name.
#ifndef TESK_CORE_SAFETY_TESK_ANONYMIZE_H
#define TESK_CORE_SAFETY_TESK_ANONYMIZE_H

#include "tesk/core/TeskSpec.h"

typedef struct NodeAnonymizerBase_TAG* NodeAnonymizerBase_ptr;

// A new copy (the caller's) of spec, which is not changed; the anonymizer
// (borrowed) remembers every mapping made.
TeskSpec_ptr Tesk_Anonymize_spec(TeskSpec_ptr spec, NodeAnonymizerBase_ptr anonymizer);

#endif
