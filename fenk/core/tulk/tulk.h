// The Tulk toolset's hooks in the safety layer's start-up sequence. The
// toolset keeps nothing in the environment here, so neither hook frees
// anything.
#ifndef FENK_CORE_TULK_TULK_H
#define FENK_CORE_TULK_TULK_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The environment flag that asks a reset to keep the toolset's
// specification.
#define TULK_KEEP_SPEC "TULK_KEEP_SPEC"

void Tulk_init(KorvuEnv_ptr env);
// Says on the error stream that the specification is kept when the
// TULK_KEEP_SPEC flag is set.
void Tulk_quit(KorvuEnv_ptr env);

#endif
