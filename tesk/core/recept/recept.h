// Start and stop of the receptiveness package.
#ifndef TESK_CORE_RECEPT_RECEPT_H
#define TESK_CORE_RECEPT_RECEPT_H

#include "korvu/core/cinit/KorvuEnv.h"

// Both do nothing: the package keeps no state of its own in an environment.
void Recept_init(KorvuEnv_ptr env);
void Recept_quit(KorvuEnv_ptr env);

#endif
