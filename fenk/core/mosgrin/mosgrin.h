// The Mosgrin toolset's hooks in the safety layer's start-up sequence. The
// toolset keeps nothing in the environment here, so neither hook frees
// anything.
#ifndef FENK_CORE_MOSGRIN_MOSGRIN_H
#define FENK_CORE_MOSGRIN_MOSGRIN_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// The environment flag that asks a reset to keep the toolset's
// specification.
#define MOSGRIN_KEEP_SPEC "MOSGRIN_KEEP_SPEC"

void Mosgrin_init(KorvuEnv_ptr env);
// Says on the error stream that the specification is kept when the
// MOSGRIN_KEEP_SPEC flag is set.
void Mosgrin_quit(KorvuEnv_ptr env);

#endif
