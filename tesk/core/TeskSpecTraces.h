// The registry of a contract model that tells, for each counterexample or
// witness trace the checks produce, which component and which kind of check
// produced it.
#ifndef TESK_CORE_TESK_SPEC_TRACES_H
#define TESK_CORE_TESK_SPEC_TRACES_H

#include "tesk/core/TeskSpec.h"

// Check categories of a registered trace.
enum {
  TESK_TRACE_VALIDATION_CHECK = 1,
  TESK_TRACE_REFINEMENT_CHECK = 2,
  TESK_TRACE_IMPLEMENTATION_CHECK = 3,
  TESK_TRACE_CONSISTENCY_CHECK = 4,
};

// Records (component, category) for the trace index (from 0), replacing an
// earlier record.
void TeskSpec_add_rel_trace_comp(TeskSpec_ptr self, int trace, TeskComponent_ptr component,
                                 int category);
// The component registered with the trace, or null.
TeskComponent_ptr TeskSpec_get_comp_info_from_trace(const TeskSpec_ptr self, int trace);
// The category registered with the trace, or 0.
int TeskSpec_get_categ_check_from_trace(const TeskSpec_ptr self, int trace);
// "Validation check", "Refinement check", "Implementation check" or
// "Consistency check" for a registered trace; any other category is
// invalid code.
const char* TeskSpec_get_categ_from_trace_as_string(const TeskSpec_ptr self, int trace);
// Every trace but those of implementation checks is over the interface.
bool TeskSpec_is_interface_context(const TeskSpec_ptr self, int trace);

#endif
