/*
 * Rebuilds nodes of the contract kinds as shared nodes, so that equal trees end up as the same
 * pointer. The normalize routine sends the children through the base walker, which allows them to
 * be of other kinds, and then looks up the node made of the results. Creation and destruction
 * follow the base walker's object scheme.
 */
#include "tesk/core/walkers/NormalizerTesk.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/walkers/NormalizerTesk_private.h"

static void normalizer_tesk_finalize(Object_ptr object, void* dummy);

NormalizerTesk_ptr NormalizerTesk_create(KorvuEnv_ptr env, const char* name) {
  NormalizerTesk_ptr self = ALLOC(NormalizerTesk_TAG, 1);
  normalizer_tesk_init(self, env, name, TESK_NODE_FIRST, TESK_NODE_KINDS_NUM);
  return self;
}

void NormalizerTesk_destroy(NormalizerTesk_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void normalizer_tesk_init(NormalizerTesk_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num) {
  // The base init goes first, so that the finalize and normalize routines set below replace what
  // it left there.
  normalizer_base_init(NORMALIZER_BASE(self), env, name, low, num, false);
  OBJECT(self)->finalize = normalizer_tesk_finalize;
  NORMALIZER_BASE(self)->normalize_node = normalizer_tesk_normalize_node;
}

void normalizer_tesk_deinit(NormalizerTesk_ptr self) {
  normalizer_base_deinit(NORMALIZER_BASE(self));
}

// The direction of a directed port is a number in place of a child, so it
// is carried over as it is; the result is shared and carries no line.
node_ptr normalizer_tesk_normalize_node(NormalizerBase_ptr self, node_ptr n) {
  const int kind = node_get_type(n);
  node_ptr right = normalizer_base_throw_normalize_node(self, cdr(n));
  // Walking into the direction would treat a small number as a node address. The right child of
  // such a port is an ordinary node and is normalized as usual.
  node_ptr left =
      kind == TESK_DIRECTED_PORT ? car(n) : normalizer_base_throw_normalize_node(self, car(n));
  // Finding instead of creating gives the existing node when one with this kind and these children
  // is there already, which only works because the children were made shared first.
  return NodeMgr_find_node(node_env_node_mgr(node_env_of(self)), kind, left, right);
}

static void normalizer_tesk_finalize(Object_ptr object, void*) {
  NormalizerTesk_ptr self = NORMALIZER_TESK(object);
  normalizer_tesk_deinit(self);
  MMfree(self);
}
