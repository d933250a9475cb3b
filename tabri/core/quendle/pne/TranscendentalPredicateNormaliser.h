// The predicate normaliser's walker for the transcendental functions, and
// its package (a constructor in the environment's normaliser walker list).
#ifndef TABRI_CORE_QUENDLE_PNE_TRANSCENDENTAL_PREDICATE_NORMALISER_H
#define TABRI_CORE_QUENDLE_PNE_TRANSCENDENTAL_PREDICATE_NORMALISER_H

#include "korvu/core/node/NodeWalker.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

NodeWalker_ptr TranscendentalPredicateNormaliser_create(KorvuEnv_ptr env, const char* name);
void TranscendentalPredicateNormaliser_destroy(NodeWalker_ptr self);

void TranscendentalPredicateNormaliserPkg_init(KorvuEnv_ptr env);
void TranscendentalPredicateNormaliserPkg_quit(KorvuEnv_ptr env);

#endif
