// The predicate extractor's walker for the transcendental functions, and
// its package (a constructor in the environment's extractor walker list).
#ifndef TABRI_CORE_QUENDLE_PNE_TRANSCENDENTAL_PREDICATE_EXTRACTOR_H
#define TABRI_CORE_QUENDLE_PNE_TRANSCENDENTAL_PREDICATE_EXTRACTOR_H

#include "korvu/core/node/NodeWalker.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

NodeWalker_ptr TranscendentalPredicateExtractor_create(KorvuEnv_ptr env, const char* name);
void TranscendentalPredicateExtractor_destroy(NodeWalker_ptr self);

void TranscendentalPredicateExtractorPkg_init(KorvuEnv_ptr env);
void TranscendentalPredicateExtractorPkg_quit(KorvuEnv_ptr env);

#endif
