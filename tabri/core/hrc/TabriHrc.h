// The extended layer's hierarchy package: the extended SMV and XML dumpers
// become the environment's dumpers for those formats.
#ifndef TABRI_CORE_HRC_TABRI_HRC_H
#define TABRI_CORE_HRC_TABRI_HRC_H

#include "korvu/core/cinit/KorvuEnv.h"

void TabriHrc_init(KorvuEnv_ptr env);
// Leaves the factories as they are: the hierarchy package owns them.
void TabriHrc_quit(KorvuEnv_ptr env);

#endif
