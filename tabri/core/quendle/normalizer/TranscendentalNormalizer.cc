/*
 * Rebuilds transcendental expressions from the bottom up so that structurally equal ones come back
 * as one node. Operands return to the base class's dispatch, since they can be of any kind, and
 * the result is then looked up in the node manager. The package start-up creates one such walker
 * and registers it with the environment's normalizer under a fixed name, by which the quit finds
 * it again.
 */
#include "tabri/core/quendle/normalizer/TranscendentalNormalizer.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/NormalizerBase_private.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

constexpr const char* kName = "Trascendental Normalizer";

// The base must stay the first member: finalize casts the object pointer straight back to this
// struct.
struct TranscendentalNormalizer {
  NormalizerBase_TAG base;
};

// The shared node over the normalised operands; pi has none.
node_ptr normalize(NormalizerBase_ptr self, node_ptr n) {
  const int kind = node_get_type(n);
  // The lower bound is exclusive and the upper inclusive, so PI_CONST passes but
  // TRANSCENDENTAL_FIRST_KIND itself does not.
  if (kind <= TRANSCENDENTAL_FIRST_KIND || kind > PI_CONST) UTIL_REACHED_INVALID_CODE();
  NodeMgr_ptr nmgr = node_env_node_mgr(node_env_of(self));
  if (kind == PI_CONST) return NodeMgr_find_node(nmgr, PI_CONST, nullptr, nullptr);
  node_ptr left = normalizer_base_throw_normalize_node(self, car(n));
  node_ptr right = kind == POW_FUN ? normalizer_base_throw_normalize_node(self, cdr(n)) : nullptr;
  return NodeMgr_find_node(nmgr, kind, left, right);
}

void finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<TranscendentalNormalizer*>(object);
  normalizer_base_deinit(&self->base);
  MMfree(self);
}

}  // namespace

NormalizerBase_ptr TranscendentalNormalizer_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(TranscendentalNormalizer, 1);
  normalizer_base_init(&self->base, env, name, TRANSCENDENTAL_FIRST_KIND, TRANSCENDENTAL_KINDS_NUM,
                       true);
  OBJECT(self)->finalize = finalize;
  self->base.normalize_node = normalize;
  return &self->base;
}

void TranscendentalNormalizer_destroy(NormalizerBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void TranscendentalNormalizerPkg_init(KorvuEnv_ptr env) {
  tabri_register(tabri_master(env, ENV_NORMALIZER),
                 NODE_WALKER(TranscendentalNormalizer_create(env, kName)));
}

void TranscendentalNormalizerPkg_quit(KorvuEnv_ptr env) {
  tabri_unregister(tabri_master(env, ENV_NORMALIZER), kName);
}
