// Room left on the current thread's stack, for the recursive walks over
// expressions. Machine-written models nest expressions hundreds of
// thousands deep; the main flow runs on a thread with a large stack, but
// any reserve can be outrun. A walk checks on each level and fails with
// "expression nested too deeply" (an ordinary error: the command fails, the
// session goes on) while a quarter of the stack is still free, so the
// error's own unwinding and reporting have room.
#ifndef KORVU_CORE_UTILS_STACK_DEPTH_H
#define KORVU_CORE_UTILS_STACK_DEPTH_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// True when the calling frame is within the last quarter of its thread's
// stack (never, when the bounds cannot be learnt).
bool StackDepth_nearly_exhausted();

// Reports "expression nested too deeply" through the error manager of `env`
// (does not return) when StackDepth_nearly_exhausted(); otherwise does
// nothing. Cheap enough for every level of a walk: the environment is
// consulted only on failure.
void StackDepth_check(KorvuEnv_ptr env);

// Reports "expression nested too deeply" (does not return): for a builder
// that knows beforehand that what it would build is deeper than any walk
// can follow.
void StackDepth_refuse(KorvuEnv_ptr env);

#endif
