#include "senvil/core/translate/SenvilTranslateMap.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/st.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/translate/SenvilTranslateMap_private.h"
#include "senvil/core/utils/senvilExprUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"

namespace {

constexpr int kKinds = 3;

void check_kind(int kind) {
  if (kind < 0 || kind >= kKinds) UTIL_REACHED_INVALID_CODE();
}

void* plain_get_dst(SenvilTranslateMap_ptr self, void* object, int kind) {
  check_kind(kind);
  return find_assoc(self->forward[kind], object);
}

void* plain_get_src(SenvilTranslateMap_ptr self, void* object, int kind) {
  check_kind(kind);
  return find_assoc(self->backward[kind], object);
}

void add_bijection(SenvilTranslateMap_ptr self, int kind, const void* src, const void* dst) {
  insert_assoc(self->forward[kind], src, dst);
  insert_assoc(self->backward[kind], dst, src);
}

void free_tables(SenvilTranslateMap_ptr self) {
  for (int k = 0; k < kKinds; ++k) {
    free_assoc(self->forward[k]);
    free_assoc(self->backward[k]);
  }
}

void new_tables(SenvilTranslateMap_ptr self) {
  for (int k = 0; k < kKinds; ++k) {
    self->forward[k] = new_assoc();
    self->backward[k] = new_assoc();
  }
}

// Calls visit(key, value) on every pair of the table.
template <typename Visit>
void each_pair(hash_ptr table, Visit&& visit) {
  st_generator* gen = st_init_gen(table);
  void* key = nullptr;
  void* value = nullptr;
  while (st_gen(gen, &key, &value) != 0) visit(key, value);
  st_free_gen(gen);
}

void plain_finalize(Object_ptr object, void*) {
  auto* self = SENVIL_TRANSLATE_MAP(object);
  senvil_translate_map_deinit(self);
  FREE(self);
}

// A lookup through the chain in the given direction; the image is cached
// in that direction's table only when every map answers.
void* chained(SenvilTranslateCompMap_ptr self, void* object, int kind, bool forward) {
  check_kind(kind);
  SenvilTranslateMap_ptr base = SENVIL_TRANSLATE_MAP(self);
  hash_ptr cache = forward ? base->forward[kind] : base->backward[kind];
  void* cached = find_assoc(cache, object);
  if (cached != nullptr) return cached;
  if (self->count == 0) return nullptr;
  void* image = object;
  for (int i = 0; i < self->count && image != nullptr; ++i) {
    SenvilTranslateMap_ptr map = self->maps[forward ? i : self->count - 1 - i];
    image = forward ? map->get_dst(map, image, kind) : map->get_src(map, image, kind);
  }
  if (image != nullptr) insert_assoc(cache, object, image);
  return image;
}

void* comp_get_dst(SenvilTranslateMap_ptr self, void* object, int kind) {
  return chained(SENVIL_TRANSLATE_COMP_MAP(self), object, kind, true);
}

void* comp_get_src(SenvilTranslateMap_ptr self, void* object, int kind) {
  return chained(SENVIL_TRANSLATE_COMP_MAP(self), object, kind, false);
}

void comp_finalize(Object_ptr object, void*) {
  auto* self = SENVIL_TRANSLATE_COMP_MAP(object);
  FREE(self->maps);
  senvil_translate_map_deinit(SENVIL_TRANSLATE_MAP(self));
  FREE(self);
}

}  // namespace

void senvil_translate_map_init(SenvilTranslateMap_ptr self) {
  object_init(OBJECT(self));
  OBJECT(self)->finalize = plain_finalize;
  new_tables(self);
  self->get_dst = plain_get_dst;
  self->get_src = plain_get_src;
}

void senvil_translate_map_deinit(SenvilTranslateMap_ptr self) {
  free_tables(self);
  object_deinit(OBJECT(self));
}

SenvilTranslateMap_ptr SenvilTranslateMap_create() {
  SenvilTranslateMap_ptr self = ALLOC(SenvilTranslateMap_TAG, 1);
  senvil_translate_map_init(self);
  return self;
}

void SenvilTranslateMap_destroy(SenvilTranslateMap_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void SenvilTranslateMap_add_symb_bijection(SenvilTranslateMap_ptr self, node_ptr src,
                                           node_ptr dst) {
  add_bijection(self, SENVIL_MAP_SYMBOL, src, dst);
}

void SenvilTranslateMap_add_prop_bijection(SenvilTranslateMap_ptr self, Prop_ptr src,
                                           Prop_ptr dst) {
  add_bijection(self, SENVIL_MAP_PROP, src, dst);
}

void SenvilTranslateMap_add_trace_bijection(SenvilTranslateMap_ptr self, Trace_ptr src,
                                            Trace_ptr dst) {
  add_bijection(self, SENVIL_MAP_TRACE, src, dst);
}

void SenvilTranslateMap_remove_symb_bijection(SenvilTranslateMap_ptr self, node_ptr src,
                                              node_ptr dst) {
  remove_assoc(self->forward[SENVIL_MAP_SYMBOL], src);
  remove_assoc(self->backward[SENVIL_MAP_SYMBOL], dst);
}

node_ptr SenvilTranslateMap_get_dst_symbol(SenvilTranslateMap_ptr self, node_ptr src) {
  return static_cast<node_ptr>(self->get_dst(self, src, SENVIL_MAP_SYMBOL));
}

Prop_ptr SenvilTranslateMap_get_dst_prop(SenvilTranslateMap_ptr self, Prop_ptr src) {
  return static_cast<Prop_ptr>(self->get_dst(self, src, SENVIL_MAP_PROP));
}

Trace_ptr SenvilTranslateMap_get_dst_trace(SenvilTranslateMap_ptr self, Trace_ptr src) {
  return static_cast<Trace_ptr>(self->get_dst(self, src, SENVIL_MAP_TRACE));
}

node_ptr SenvilTranslateMap_get_src_symbol(SenvilTranslateMap_ptr self, node_ptr dst) {
  return static_cast<node_ptr>(self->get_src(self, dst, SENVIL_MAP_SYMBOL));
}

Prop_ptr SenvilTranslateMap_get_src_prop(SenvilTranslateMap_ptr self, Prop_ptr dst) {
  return static_cast<Prop_ptr>(self->get_src(self, dst, SENVIL_MAP_PROP));
}

Trace_ptr SenvilTranslateMap_get_src_trace(SenvilTranslateMap_ptr self, Trace_ptr dst) {
  return static_cast<Trace_ptr>(self->get_src(self, dst, SENVIL_MAP_TRACE));
}

node_ptr SenvilTranslateMap_trans_expr(SenvilTranslateMap_ptr self, KorvuEnv_ptr src_env,
                                       KorvuEnv_ptr dst_env, node_ptr expr) {
  // Nodes never cross environments: the expression and the keys are ported
  // first, and the replacement runs among destination nodes.
  hash_ptr replacements = new_assoc();
  each_pair(self->forward[SENVIL_MAP_SYMBOL], [&](void* key, void* value) {
    insert_assoc(replacements, E2E_port_node(src_env, dst_env, static_cast<node_ptr>(key)), value);
  });
  node_ptr out = nullptr;
  try {
    out = senvil_utils_replace_expr(dst_env, E2E_port_node(src_env, dst_env, expr), replacements);
  } catch (...) {
    free_assoc(replacements);
    throw;
  }
  free_assoc(replacements);
  return out;
}

Vector_ptr SenvilTranslateMap_get_obj_vec(SenvilTranslateMap_ptr self, int kind, bool values) {
  check_kind(kind);
  Vector_ptr out = Vector_create();
  each_pair(self->forward[kind],
            [&](void* key, void* value) { Vector_push(out, values ? value : key); });
  return out;
}

SenvilTranslateMap_ptr SenvilTranslateMap_copy_assoc(SenvilTranslateMap_ptr self) {
  SenvilTranslateMap_ptr copy = SenvilTranslateMap_create();
  for (int kind = 0; kind < kKinds; ++kind) {
    // The keys first: a chained lookup fills the table being walked.
    Vector_ptr keys = SenvilTranslateMap_get_obj_vec(self, kind, false);
    for (uint64_t i = 0; i < keys->size; ++i) {
      void* key = keys->data[i];
      void* image = self->get_dst(self, key, kind);
      if (image != nullptr) add_bijection(copy, kind, key, image);
    }
    Vector_destroy(keys);
  }
  return copy;
}

void SenvilTranslateMap_print_symbol_map(SenvilTranslateMap_ptr self, KorvuEnv_ptr src_env,
                                         KorvuEnv_ptr dst_env) {
  auto* src_printer = node_env_wff_printer(src_env);
  auto* dst_printer = node_env_wff_printer(dst_env);
  each_pair(self->forward[SENVIL_MAP_SYMBOL], [&](void* key, void* value) {
    StreamMgr_nprint_error(node_env_streams(src_env), src_printer, "%N\t\t",
                           static_cast<node_ptr>(key));
    StreamMgr_nprint_error(node_env_streams(dst_env), dst_printer, "%N\n",
                           static_cast<node_ptr>(value));
  });
}

SenvilTranslateCompMap_ptr SenvilTranslateCompMap_create(Olist_ptr maps) {
  SenvilTranslateCompMap_ptr self = ALLOC(SenvilTranslateCompMap_TAG, 1);
  SenvilTranslateMap_ptr base = SENVIL_TRANSLATE_MAP(self);
  senvil_translate_map_init(base);
  OBJECT(self)->finalize = comp_finalize;
  base->get_dst = comp_get_dst;
  base->get_src = comp_get_src;
  self->count = Olist_get_size(maps);
  self->maps = self->count == 0 ? nullptr : ALLOC(SenvilTranslateMap_ptr, self->count);
  int i = 0;
  for (Oiter it = Olist_first(maps); !Oiter_is_end(it); it = Oiter_next(it))
    self->maps[i++] = static_cast<SenvilTranslateMap_ptr>(Oiter_element(it));
  return self;
}

void SenvilTranslateCompMap_destroy(SenvilTranslateCompMap_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void SenvilTranslateCompMap_update(SenvilTranslateCompMap_ptr self) {
  SenvilTranslateMap_ptr base = SENVIL_TRANSLATE_MAP(self);
  free_tables(base);
  new_tables(base);
  if (self->count == 0) return;
  for (int kind = 0; kind < kKinds; ++kind) {
    Vector_ptr keys = SenvilTranslateMap_get_obj_vec(self->maps[0], kind, false);
    for (uint64_t i = 0; i < keys->size; ++i) base->get_dst(base, keys->data[i], kind);
    Vector_destroy(keys);
  }
}
