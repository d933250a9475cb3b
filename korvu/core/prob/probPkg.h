// Start and stop of the problem database of an environment.
#ifndef KORVU_CORE_PROB_PROBPKG_H
#define KORVU_CORE_PROB_PROBPKG_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void ProbPkg_init(KorvuEnv_ptr env);
void ProbPkg_quit(KorvuEnv_ptr env);

#endif
