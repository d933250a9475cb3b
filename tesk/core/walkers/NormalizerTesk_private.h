// The NormalizerTesk record and the routines subclasses chain to.
#ifndef TESK_CORE_WALKERS_NORMALIZER_TESK_PRIVATE_H
#define TESK_CORE_WALKERS_NORMALIZER_TESK_PRIVATE_H

#include "korvu/core/node/normalizers/NormalizerBase_private.h"
#include "tesk/core/walkers/NormalizerTesk.h"

// The base record comes first so that the cast macros can read this record as its base.
struct NormalizerTesk_TAG {
  NormalizerBase_TAG __parent__;
};

void normalizer_tesk_init(NormalizerTesk_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num);
// Cleans up the base part without freeing the record, which finalize does afterwards.
void normalizer_tesk_deinit(NormalizerTesk_ptr self);
node_ptr normalizer_tesk_normalize_node(NormalizerBase_ptr self, node_ptr n);

#endif
