/*
 * Rebuilds a parameter-synthesis problem node with its parts flattened in a given context.
 * Creation allocates the object, and init runs the base set-up for the range of problem kinds,
 * then installs this flatten and finalize. Parts of a problem go back through the base flattener,
 * which dispatches them by their own kinds.
 */
#include "tabri/core/psynth/param/FlattenerPSynth.h"

#include "korvu/core/compile/compile.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/psynth/param/FlattenerPSynth_private.h"
#include "tabri/core/psynth/param/psynthKinds.h"

namespace {

node_ptr flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash, node_ptr sexp,
                 node_ptr context, int mode) {
  if (sexp == nullptr) return nullptr;
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  const int kind = node_get_type(sexp);
  switch (kind) {
    case MONONONE:
    case MONOPOS:
    case MONONEG:
      return NodeMgr_new_node(nodes, kind, nullptr, nullptr);
    // The body is nested as ((params, formula), options), name; the inner pair's kind is the
    // quantifier and is carried over unchanged.
    case PSYNTH_PROB_BODY: {
      node_ptr colon = car(sexp);
      node_ptr quantifier = car(colon);
      auto flat = [&](node_ptr e) {
        return flattener_base_throw_flatten(self, st, def_hash, e, context, mode);
      };
      node_ptr params = flat(car(quantifier));
      node_ptr formula = flat(cdr(quantifier));
      node_ptr options = flat(cdr(colon));
      // The name is only prefixed with the context, not flattened, since it is no expression over
      // the model's symbols.
      node_ptr name = CompileFlatten_concat_contexts(env, context, cdr(sexp));
      return NodeMgr_find_node(
          nodes, PSYNTH_PROB_BODY,
          NodeMgr_find_node(nodes, COLON,
                            NodeMgr_find_node(nodes, node_get_type(quantifier), params, formula),
                            options),
          name);
    }
    default:
      return nullptr;
  }
}

void finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<FlattenerPSynth_ptr>(object);
  flattener_psynth_deinit(self);
  MMfree(self);
}

}  // namespace

void flattener_psynth_init(FlattenerPSynth_ptr self, KorvuEnv_ptr env, const char* name, int low,
                           size_t num) {
  flattener_base_init(&self->__parent__, env, name, low, num, false);
  // Both pointers are set after the base init, so whatever it installs cannot replace them.
  OBJECT(self)->finalize = finalize;
  self->__parent__.flatten = flatten;
}

void flattener_psynth_deinit(FlattenerPSynth_ptr self) {
  flattener_base_deinit(&self->__parent__);
}

FlattenerPSynth_ptr FlattenerPSynth_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(FlattenerPSynth_TAG, 1);
  flattener_psynth_init(self, env, name, PSYNTH_FIRST_KIND, PSYNTH_KINDS_NUM);
  return self;
}
