// Range checks of assignments. They walk expression nodes, so they belong
// to the node package rather than to the utilities below it.
#ifndef KORVU_CORE_NODE_RANGE_CHECK_H
#define KORVU_CORE_NODE_RANGE_CHECK_H

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The variable assigned and its range (a CONS list of allowed values), and
// whether a value outside it is an error (default) or a warning.
void Utils_set_data_for_range_check(KorvuEnv_ptr env, node_ptr var, node_ptr range);
void Utils_set_mode_for_range_check(KorvuEnv_ptr env, bool is_error);
// Reports every value of n (a value or a CONS list of values) outside the
// range; FAILURE nodes pass.
void Utils_range_check(KorvuEnv_ptr env, node_ptr n);
// A FAILURE node is reported (no return); any other node passes.
void Utils_failure_node_check(KorvuEnv_ptr env, node_ptr n);
bool Utils_is_in_range(node_ptr value, node_ptr range);
// A TWODOTS node whose low bound is at most its high bound (and, for the
// second, not negative).
bool Utils_check_subrange(node_ptr range);
bool Utils_check_subrange_not_negative(node_ptr range);

#endif
