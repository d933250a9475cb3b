// The HRELTL writer's record and the routines subclasses chain to.
#ifndef SENVIL_CORE_HRELTL_DUMPERS_HRC_DUMPER_HRELTL_PRIVATE_H
#define SENVIL_CORE_HRELTL_DUMPERS_HRC_DUMPER_HRELTL_PRIVATE_H

#include "senvil/core/hreltl/dumpers/HrcDumperHreltl.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv_private.h"

// The SMV writer's record must stay the first member, because pointers to this type, to HrcDumper
// and to Object are cast into one another.
struct HrcDumperHreltl_TAG {
  TabriHrcDumperSmv_TAG __parent__;
};
typedef HrcDumperHreltl_TAG* HrcDumperHreltl_ptr;

void hrc_dumper_hreltl_init(HrcDumperHreltl_ptr self, KorvuEnv_ptr env, FILE* stream);
void hrc_dumper_hreltl_deinit(HrcDumperHreltl_ptr self);

#endif
