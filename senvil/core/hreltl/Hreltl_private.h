// The Hreltl record and the routines subclasses chain to.
#ifndef SENVIL_CORE_HRELTL_HRELTL_PRIVATE_H
#define SENVIL_CORE_HRELTL_HRELTL_PRIVATE_H

#include "korvu/core/hrc/HrcNode_private.h"
#include "senvil/core/hreltl/Hreltl.h"

struct Hreltl_TAG {
  HrcNode_TAG __parent__;
  Olist_ptr hreltl_properties;
  int language_fragment;
};

void hreltl_init(Hreltl_ptr self, KorvuEnv_ptr env);
void hreltl_deinit(Hreltl_ptr self);
void hreltl_copy_aux(const Hreltl_ptr self, Hreltl_ptr copy);

#endif
