/*
 * Flattens applications of the transcendental functions, of power and of pi, as one of the walkers
 * behind the environment's flattener. Operands go back through flattener_base_throw_flatten, so
 * they may hold operators that this walker does not handle. The package's init registers one
 * instance under kName, and its quit finds that instance again by the same name.
 */
#include "tabri/core/quendle/flattener/TranscendentalFlattener.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

constexpr const char* kName = "Transcendental Flattener";

struct TranscendentalFlattener {
  // Has to stay the first member: the create function hands out its address, and finalize casts
  // that pointer back to the whole record.
  FlattenerBase_TAG base;
};

// Function applications get a fresh (not shared) node over the flattened
// operands, as the core flattener does for its own operators; pi is always
// the shared node so that it stays the constant declared for it.
node_ptr flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash, node_ptr sexp,
                 node_ptr context, int mode) {
  if (sexp == nullptr) return nullptr;
  const int kind = node_get_type(sexp);
  NodeMgr_ptr nmgr = node_env_node_mgr(node_env_of(self));
  // These kinds have one operand, held in car, so the right child of the new node is null.
  if (parser_kind_is_unary_transcendental(kind)) {
    return NodeMgr_new_node(
        nmgr, kind, flattener_base_throw_flatten(self, st, def_hash, car(sexp), context, mode),
        nullptr);
  }
  switch (kind) {
    case POW_FUN: {
      node_ptr base = flattener_base_throw_flatten(self, st, def_hash, car(sexp), context, mode);
      node_ptr exponent =
          flattener_base_throw_flatten(self, st, def_hash, cdr(sexp), context, mode);
      return NodeMgr_new_node(nmgr, POW_FUN, base, exponent);
    }
    case PI_CONST:
      return NodeMgr_find_node(nmgr, PI_CONST, nullptr, nullptr);
    default:
      return nullptr;
  }
}

void finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<TranscendentalFlattener*>(object);
  flattener_base_deinit(&self->base);
  MMfree(self);
}

}  // namespace

FlattenerBase_ptr TranscendentalFlattener_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(TranscendentalFlattener, 1);
  flattener_base_init(&self->base, env, name, TRANSCENDENTAL_FIRST_KIND, TRANSCENDENTAL_KINDS_NUM,
                      true);
  // Both hooks are set after the base is initialised, so that nothing stored by the initialisation
  // can replace them.
  OBJECT(self)->finalize = finalize;
  self->base.flatten = flatten;
  return &self->base;
}

void TranscendentalFlattener_destroy(FlattenerBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void TranscendentalFlattenerPkg_init(KorvuEnv_ptr env) {
  tabri_register(tabri_master(env, ENV_FLATTENER),
                 NODE_WALKER(TranscendentalFlattener_create(env, kName)));
}

void TranscendentalFlattenerPkg_quit(KorvuEnv_ptr env) {
  tabri_unregister(tabri_master(env, ENV_FLATTENER), kName);
}
