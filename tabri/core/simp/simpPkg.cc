#include "tabri/core/simp/simpPkg.h"

// The package keeps no state of its own: every operation works on the model
// it is given.
void Simp_init(KorvuEnv_ptr) {}
void Simp_quit(KorvuEnv_ptr) {}
