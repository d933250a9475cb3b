// The variables handler: hands out blocks of consecutive decision-diagram
// variables reserved as package groups, so that reordering moves each block
// as one unit. One per environment, stored under "+3_dd_vars_hand".
#ifndef KORVU_CORE_DD_VARS_HANDLER_H
#define KORVU_CORE_DD_VARS_HANDLER_H

#include <cstdio>

#include "korvu/core/dd/dd.h"

typedef struct VarsHandler_TAG* VarsHandler_ptr;

// What a reservation returns; the client releases or dissolves it. Low and
// high become -1 when the group was destroyed under the identifier.
typedef struct GroupInfo_TAG {
  unsigned long id;
  int lev_low;
  int lev_high;
} * GroupInfo_ptr;

#define VARS_HANDLER(x) (reinterpret_cast<VarsHandler_ptr>(x))

VarsHandler_ptr VarsHandler_create(DDMgr_ptr dd);
void VarsHandler_destroy(VarsHandler_ptr self);
DDMgr_ptr VarsHandler_get_dd_manager(const VarsHandler_ptr self);

// Reserves size consecutive variables; a negative level leaves the place to
// the handler. With share and a level, an existing group of the same range
// and chunk is shared, and a range inside one becomes a nested group. The
// low level of the group used is stored in *lev_low.
GroupInfo_ptr VarsHandler_reserve_group(VarsHandler_ptr self, int from_lev, int size, int chunk,
                                        bool can_share, int* lev_low);
bool VarsHandler_can_group(const VarsHandler_ptr self, int from_lev, int size, int chunk);
// Withdraws the identifier and frees it; true when a group was removed.
bool VarsHandler_release_group(VarsHandler_ptr self, GroupInfo_ptr bid);
void VarsHandler_dissolve_group(VarsHandler_ptr self, GroupInfo_ptr bid);
void VarsHandler_update_levels(VarsHandler_ptr self);
void VarsHandler_print(const VarsHandler_ptr self, FILE* stream);

#endif
