// The BE encoding: maps the Boolean variables of the committed layers (and
// the bits of their "_bool" companions) to variables of a BE manager it
// owns, and unrolls them in time for bounded model checking. Every state and
// input variable has untimed instances (current, and next for state
// variables) and one instance per time step; a frozen variable has one BE
// variable for all times. Indices taken and returned are physical (the BE
// manager's); physical index 0 is never used.
#ifndef KORVU_CORE_ENC_BE_BE_ENC_H
#define KORVU_CORE_ENC_BE_BE_ENC_H

#include "korvu/core/be/be.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/node/node.h"

typedef struct BeEnc_TAG* BeEnc_ptr;

#define BE_ENC(x) (reinterpret_cast<BeEnc_ptr>(x))
#define BE_ENC_CHECK_INSTANCE(x) ((x) != nullptr)

// Variable classes of the iteration masks.
typedef enum BeVarType {
  BE_VAR_TYPE_CURR = 1,
  BE_VAR_TYPE_FROZEN = 2,
  BE_VAR_TYPE_INPUT = 4,
  BE_VAR_TYPE_NEXT = 8,
  BE_VAR_TYPE_ALL = 15,
  BE_VAR_TYPE_ERROR = 16,
} BeVarType;

// Time codes of the shift operations, besides times >= 0.
#define BE_CURRENT_UNTIMED -2
#define BE_NEXT_UNTIMED -1
#define BE_UNTIMED_KEEP -3
#define BE_CANNOT_OCCUR -4

BeEnc_ptr BeEnc_create(SymbTable_ptr symb_table, BoolEnc_ptr bool_enc);
void BeEnc_destroy(BeEnc_ptr self);

Be_Manager_ptr BeEnc_get_be_manager(const BeEnc_ptr self);
int BeEnc_get_state_vars_num(const BeEnc_ptr self);
int BeEnc_get_frozen_vars_num(const BeEnc_ptr self);
int BeEnc_get_input_vars_num(const BeEnc_ptr self);
int BeEnc_get_vars_num(const BeEnc_ptr self);
int BeEnc_get_max_time(const BeEnc_ptr self);

be_ptr BeEnc_name_to_untimed(const BeEnc_ptr self, const node_ptr var_name);
int BeEnc_name_to_index(const BeEnc_ptr self, const node_ptr name);
node_ptr BeEnc_index_to_name(const BeEnc_ptr self, const int index);
node_ptr BeEnc_var_to_name(const BeEnc_ptr self, be_ptr var);
be_ptr BeEnc_index_to_var(const BeEnc_ptr self, const int index);
int BeEnc_var_to_index(const BeEnc_ptr self, const be_ptr var);
be_ptr BeEnc_index_to_timed(const BeEnc_ptr self, const int index, const int time);
be_ptr BeEnc_var_to_timed(const BeEnc_ptr self, const be_ptr var, const int time);
be_ptr BeEnc_name_to_timed(const BeEnc_ptr self, const node_ptr name, const int time);
int BeEnc_index_to_untimed_index(const BeEnc_ptr self, const int index);
be_ptr BeEnc_var_to_untimed(const BeEnc_ptr self, const be_ptr var);
int BeEnc_index_to_time(const BeEnc_ptr self, const int index);
be_ptr BeEnc_var_curr_to_next(const BeEnc_ptr self, const be_ptr curr);
be_ptr BeEnc_var_next_to_curr(const BeEnc_ptr self, const be_ptr next);

bool BeEnc_is_index_state_var(const BeEnc_ptr self, const int index);
bool BeEnc_is_index_frozen_var(const BeEnc_ptr self, const int index);
bool BeEnc_is_index_input_var(const BeEnc_ptr self, const int index);
bool BeEnc_is_index_untimed(const BeEnc_ptr self, const int index);
bool BeEnc_is_index_untimed_curr(const BeEnc_ptr self, const int index);
bool BeEnc_is_index_untimed_frozen(const BeEnc_ptr self, const int index);
bool BeEnc_is_index_untimed_input(const BeEnc_ptr self, const int index);
bool BeEnc_is_index_untimed_curr_frozen_input(const BeEnc_ptr self, const int index);
bool BeEnc_is_index_untimed_next(const BeEnc_ptr self, const int index);

int BeEnc_get_first_untimed_var_index(const BeEnc_ptr self, int type);
int BeEnc_get_next_var_index(const BeEnc_ptr self, int var_index, int type);
int BeEnc_get_var_index_with_offset(const BeEnc_ptr self, int from_index, int offset, int type);
bool BeEnc_is_var_index_valid(const BeEnc_ptr self, int var_index);

be_ptr BeEnc_untimed_expr_to_timed(BeEnc_ptr self, const be_ptr exp, const int time);
be_ptr BeEnc_untimed_expr_to_times(BeEnc_ptr self, const be_ptr exp, const int ctime,
                                   const int ftime, const int itime, const int ntime);
be_ptr BeEnc_shift_curr_to_next(BeEnc_ptr self, const be_ptr exp);
be_ptr BeEnc_untimed_to_timed_and_interval(BeEnc_ptr self, const be_ptr exp, const int from,
                                           const int to);
be_ptr BeEnc_untimed_to_timed_or_interval(BeEnc_ptr self, const be_ptr exp, const int from,
                                          const int to);

#endif
