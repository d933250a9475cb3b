// The formula rewriter's walker for the transcendental functions, and its
// package (a constructor in the environment's rewriter list).
#ifndef TABRI_CORE_QUENDLE_WFF_TRANSCENDENTAL_WFF_REWRITER_H
#define TABRI_CORE_QUENDLE_WFF_TRANSCENDENTAL_WFF_REWRITER_H

#include "korvu/core/node/NodeWalker.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

NodeWalker_ptr TranscendentalWffRewriter_create(KorvuEnv_ptr env);
void TranscendentalWffRewriter_destroy(NodeWalker_ptr self);

void TranscendentalWffRewriterPkg_init(KorvuEnv_ptr env);
void TranscendentalWffRewriterPkg_quit(KorvuEnv_ptr env);

#endif
