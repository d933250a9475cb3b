/*
 * Rebuilds nodes of the extended kinds in the environment's node manager, working down through the
 * children. The package init registers the normaliser with the master, which then owns it until
 * quit removes it by name.
 */
#include "tabri/core/node/normalizers/TabriNormalizer.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/NormalizerBase_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

constexpr int kFirstNormalizedKind = 269;
// Four kinds from 269 on: 269 + 4 - 1 = 272.
constexpr size_t kNormalizedKinds = 4;

node_ptr tabri_normalize_node(NormalizerBase_ptr self, node_ptr n) {
  // An absent child is normal in a node and stays null.
  if (n == nullptr) return nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(self));
  switch (node_get_type(n)) {
    case PLUS_INFINITY:
      return NodeMgr_find_node(nodes, PLUS_INFINITY, nullptr, nullptr);
    case AT_NEXT:
    case AT_LAST:
      // Both children go through the dispatch, since they may be of kinds that the core normaliser
      // handles; the node's own kind is kept.
      return NodeMgr_find_node(nodes, node_get_type(n),
                               normalizer_base_throw_normalize_node(self, car(n)),
                               normalizer_base_throw_normalize_node(self, cdr(n)));
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

}  // namespace

NormalizerBase_ptr TabriNormalizer_create(KorvuEnv_ptr env, const char* name) {
  NormalizerBase_ptr self = ALLOC(NormalizerBase_TAG, 1);
  normalizer_base_init(self, env, name, kFirstNormalizedKind, kNormalizedKinds, true);
  self->normalize_node = tabri_normalize_node;
  return self;
}

void TabriNormalizerPkg_init(KorvuEnv_ptr env) {
  tabri_register(tabri_master(env, ENV_NORMALIZER),
                 NODE_WALKER(TabriNormalizer_create(env, "Tabri Normalizer")));
}

void TabriNormalizerPkg_quit(KorvuEnv_ptr env) {
  tabri_unregister(tabri_master(env, ENV_NORMALIZER), "Tabri Normalizer");
}
