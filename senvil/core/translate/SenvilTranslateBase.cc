/*
 * Dispatches hybrid translations through a record of function pointers. senvil_translate_base_init
 * fills the record with defaults, of which translate, trans_prop, trans_trace and is_dst_abstract
 * stop with an internal error until a concrete translation overwrites them; the public functions
 * call whatever pointer is installed. A composition uses the same record, but answers source
 * questions from its first member and destination questions from its last, and passes a property
 * through the members in order. Destruction runs through the finalize pointer, and a finalizer
 * calls senvil_translate_base_deinit before it frees the record.
 */
#include "senvil/core/translate/SenvilTranslateBase.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/translate/SenvilTranslateBase_private.h"
#include "senvil/core/translate/SenvilTranslateMap_private.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/utils/SenvilEnvUtils.h"

namespace {

// Reports on the source environment's error manager because dst_env is null in a record
// initialised without its own destination. Being noreturn, it lets the stubs below omit a return
// value.
[[noreturn]] void pure_virtual(SenvilTranslateBase_ptr self) {
  ErrorMgr_internal_error(node_env_error_mgr(self->src_env),
                          "SenvilTranslateBase: Pure virtual method not implemented\n");
}

void translate_abstract(SenvilTranslateBase_ptr self) {
  pure_virtual(self);
}
Prop_ptr trans_prop_abstract(SenvilTranslateBase_ptr self, Prop_ptr) {
  pure_virtual(self);
}
Trace_ptr trans_trace_abstract(SenvilTranslateBase_ptr self, Trace_ptr) {
  pure_virtual(self);
}
bool is_dst_abstract_abstract(SenvilTranslateBase_ptr self) {
  pure_virtual(self);
}

// A null dst_model is the sole sign that the translation has not run, so translate has to set it;
// otherwise the next call would run the translation again. SenvilTranslateBase_translate makes no
// such test.
void* get_dst_model(SenvilTranslateBase_ptr self) {
  if (self->dst_model == nullptr) self->translate(self);
  return self->dst_model;
}
KorvuEnv_ptr get_src_env(SenvilTranslateBase_ptr self) {
  return self->src_env;
}
void* get_src_model(SenvilTranslateBase_ptr self) {
  return self->src_model;
}
KorvuEnv_ptr get_dst_env(SenvilTranslateBase_ptr self) {
  return self->dst_env;
}
cmp_struct_ptr get_dst_cmps(SenvilTranslateBase_ptr self) {
  return self->dst_cmps;
}
SenvilTranslateOpt_ptr get_opt(SenvilTranslateBase_ptr self) {
  return self->options;
}
SenvilTranslateMap_ptr get_map(SenvilTranslateBase_ptr self) {
  return self->map;
}

// Default finalizer, enough for a record that owns nothing beyond the base fields. A translation
// with more to release installs its own, as the composition does.
void base_finalize(Object_ptr object, void*) {
  auto* self = SENVIL_TRANSLATE_BASE(object);
  senvil_translate_base_deinit(self);
  FREE(self);
}

// The destination properties the map holds that no destination database
// owns.
void destroy_dst_props(SenvilTranslateBase_ptr self) {
  // An environment without a property database yields null, and then every property in the vector
  // is destroyed below.
  auto* db =
      KorvuEnv_has_value(self->dst_env, ENV_PROP_DB) ? prob_env_prop_db(self->dst_env) : nullptr;
  Vector_ptr props = SenvilTranslateMap_get_obj_vec(self->map, SENVIL_MAP_PROP, true);
  for (uint64_t i = 0; i < props->size; ++i) {
    auto* prop = static_cast<Prop_ptr>(props->data[i]);
    // A registered property belongs to the database and goes with it; destroying it here as well
    // would free it twice.
    if (db == nullptr || !PropDbAccessor_is_prop_registered(db, prop)) Prop_destroy(prop);
  }
  Vector_destroy(props);
}

// Composition: the source side is the first member's, the destination side
// the last member's.
SenvilTranslateBase_ptr first_member(SenvilTranslateBase_ptr self) {
  // SenvilTranslateComp_create refuses an empty list, so a first and a last element exist.
  return static_cast<SenvilTranslateBase_ptr>(
      Oiter_element(Olist_first(SENVIL_TRANSLATE_COMP(self)->translations)));
}
SenvilTranslateBase_ptr last_member(SenvilTranslateBase_ptr self) {
  return static_cast<SenvilTranslateBase_ptr>(
      Oiter_element(Olist_last(SENVIL_TRANSLATE_COMP(self)->translations)));
}

// Looks in the composed map first, then feeds each member's result to the next: with members A and
// B, the answer is B's translation of A's translation of prop. A member's error leaves the loop
// through that member's error manager.
Prop_ptr comp_trans_prop(SenvilTranslateBase_ptr self, Prop_ptr prop) {
  Prop_ptr known = SenvilTranslateMap_get_dst_prop(self->map, prop);
  if (known != nullptr) return known;
  Prop_ptr out = prop;
  for (Oiter it = Olist_first(SENVIL_TRANSLATE_COMP(self)->translations); !Oiter_is_end(it);
       it = Oiter_next(it))
    out = SenvilTranslateBase_trans_prop(static_cast<SenvilTranslateBase_ptr>(Oiter_element(it)),
                                         out);
  return out;
}
KorvuEnv_ptr comp_get_src_env(SenvilTranslateBase_ptr self) {
  return SenvilTranslateBase_get_src_env(first_member(self));
}
void* comp_get_src_model(SenvilTranslateBase_ptr self) {
  return SenvilTranslateBase_get_src_model(first_member(self));
}
// Goes through the last member's own getter, so that member still translates on demand. The
// composition's own dst_model field stays null, which keeps deinit from destroying a model that
// belongs to the member.
void* comp_get_dst_model(SenvilTranslateBase_ptr self) {
  return SenvilTranslateBase_get_dst_model(last_member(self));
}
KorvuEnv_ptr comp_get_dst_env(SenvilTranslateBase_ptr self) {
  return SenvilTranslateBase_get_dst_env(last_member(self));
}
cmp_struct_ptr comp_get_dst_cmps(SenvilTranslateBase_ptr self) {
  return SenvilTranslateBase_get_dst_cmps(last_member(self));
}
bool comp_is_dst_abstract(SenvilTranslateBase_ptr self) {
  // One over-approximating member is enough: behaviours it adds are carried into the steps after
  // it, so the whole chain counts as abstract.
  for (Oiter it = Olist_first(SENVIL_TRANSLATE_COMP(self)->translations); !Oiter_is_end(it);
       it = Oiter_next(it))
    if (SenvilTranslateBase_is_dst_abstract(
            static_cast<SenvilTranslateBase_ptr>(Oiter_element(it))))
      return true;
  return false;
}

// Releases the copied list but not the translations in it, which stay with their owner. With
// dst_env null, the base deinit skips the destination properties and environment.
void comp_finalize(Object_ptr object, void*) {
  auto* self = SENVIL_TRANSLATE_COMP(object);
  Olist_destroy(self->translations);
  senvil_translate_base_deinit(SENVIL_TRANSLATE_BASE(self));
  FREE(self);
}

}  // namespace

// Sets each field of the base record, so a derived type must install its finalizer and operations
// after this call, or they would be overwritten. With own_dst false, dst_env and dst_cmps stay
// null, and deinit reads that as nothing to release.
void senvil_translate_base_init(SenvilTranslateBase_ptr self, KorvuEnv_ptr src_env, void* src_model,
                                SenvilTranslateOpt_ptr options, bool own_dst) {
  object_init(OBJECT(self));
  OBJECT(self)->finalize = base_finalize;
  self->src_env = src_env;
  self->src_model = src_model;
  // The copy lets the caller release its own options at once; null is kept as null.
  self->options = options == nullptr ? nullptr : SenvilTranslateOpt_copy(options);
  self->map = SenvilTranslateMap_create();
  self->dst_model = nullptr;
  self->dst_env = nullptr;
  self->dst_cmps = nullptr;
  if (own_dst) self->dst_env = sen_vil_env_utils_create(src_env, &self->dst_cmps);
  self->translate = translate_abstract;
  self->trans_prop = trans_prop_abstract;
  self->trans_trace = trans_trace_abstract;
  self->get_dst_model = get_dst_model;
  self->get_src_env = get_src_env;
  self->get_src_model = get_src_model;
  self->get_dst_env = get_dst_env;
  self->get_dst_cmps = get_dst_cmps;
  self->get_opt = get_opt;
  self->get_map = get_map;
  self->is_dst_abstract = is_dst_abstract_abstract;
}

// Undoes the init in dependency order and leaves the memory of the record to the finalizer.
void senvil_translate_base_deinit(SenvilTranslateBase_ptr self) {
  // Comes first because it reads both the map and the destination environment's database, which
  // are released further down.
  if (self->dst_env != nullptr) destroy_dst_props(self);
  SenvilTranslateMap_destroy(self->map);
  if (self->options != nullptr) SenvilTranslateOpt_destroy(self->options);
  // The model is destroyed while the environment it was built in still exists, and through its own
  // finalizer, since the field does not tell its type.
  if (self->dst_model != nullptr) Object_destroy(OBJECT(self->dst_model), nullptr);
  if (self->dst_env != nullptr) sen_vil_env_utils_destroy(self->dst_env, self->dst_cmps);
  object_deinit(OBJECT(self));
}

Prop_ptr senvil_translate_base_known_prop(SenvilTranslateBase_ptr self, Prop_ptr prop) {
  return SenvilTranslateMap_get_dst_prop(self->map, prop);
}

// Does not look for an earlier copy: calling it twice for one property makes two, so check
// senvil_translate_base_known_prop first. The map entry is also how destroy_dst_props later finds
// the copy.
Prop_ptr senvil_translate_base_copy_prop(SenvilTranslateBase_ptr self, Prop_ptr prop) {
  Prop_ptr copy = sen_vil_env_utils_copy_prop(self->src_env, self->dst_env, prop);
  SenvilTranslateMap_add_prop_bijection(self->map, prop, copy);
  return copy;
}

SenvilTranslateBase_ptr SenvilTranslateBase_create(KorvuEnv_ptr src_env, void* src_model,
                                                   SenvilTranslateOpt_ptr options) {
  SenvilTranslateBase_ptr self = ALLOC(SenvilTranslateBase_TAG, 1);
  senvil_translate_base_init(self, src_env, src_model, options, true);
  return self;
}

// Correct for derived records too, because the finalize pointer selects the matching release code.
void SenvilTranslateBase_destroy(SenvilTranslateBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void SenvilTranslateBase_translate(SenvilTranslateBase_ptr self) {
  self->translate(self);
}
Prop_ptr SenvilTranslateBase_trans_prop(SenvilTranslateBase_ptr self, Prop_ptr prop) {
  return self->trans_prop(self, prop);
}
Trace_ptr SenvilTranslateBase_trans_trace(SenvilTranslateBase_ptr self, Trace_ptr trace) {
  return self->trans_trace(self, trace);
}
void* SenvilTranslateBase_get_dst_model(SenvilTranslateBase_ptr self) {
  return self->get_dst_model(self);
}
KorvuEnv_ptr SenvilTranslateBase_get_src_env(SenvilTranslateBase_ptr self) {
  return self->get_src_env(self);
}
void* SenvilTranslateBase_get_src_model(SenvilTranslateBase_ptr self) {
  return self->get_src_model(self);
}
KorvuEnv_ptr SenvilTranslateBase_get_dst_env(SenvilTranslateBase_ptr self) {
  return self->get_dst_env(self);
}
cmp_struct_ptr SenvilTranslateBase_get_dst_cmps(SenvilTranslateBase_ptr self) {
  return self->get_dst_cmps(self);
}
SenvilTranslateOpt_ptr SenvilTranslateBase_get_opt(SenvilTranslateBase_ptr self) {
  return self->get_opt(self);
}
SenvilTranslateMap_ptr SenvilTranslateBase_get_map(SenvilTranslateBase_ptr self) {
  return self->get_map(self);
}
bool SenvilTranslateBase_is_dst_abstract(SenvilTranslateBase_ptr self) {
  return self->is_dst_abstract(self);
}

SenvilTranslateComp_ptr SenvilTranslateComp_create(Olist_ptr translations) {
  if (Olist_is_empty(translations)) UTIL_REACHED_INVALID_CODE();
  SenvilTranslateComp_ptr self = ALLOC(SenvilTranslateComp_TAG, 1);
  SenvilTranslateBase_ptr base = SENVIL_TRANSLATE_BASE(self);
  auto* first = static_cast<SenvilTranslateBase_ptr>(Oiter_element(Olist_first(translations)));
  // The composition gets neither options nor a destination of its own, so
  // SenvilTranslateBase_get_opt on it returns null.
  senvil_translate_base_init(base, SenvilTranslateBase_get_src_env(first),
                             SenvilTranslateBase_get_src_model(first), nullptr, false);
  OBJECT(self)->finalize = comp_finalize;
  self->translations = Olist_copy(translations);
  Olist_ptr maps = Olist_create();
  for (Oiter it = Olist_first(translations); !Oiter_is_end(it); it = Oiter_next(it))
    Olist_append(
        maps, SenvilTranslateBase_get_map(static_cast<SenvilTranslateBase_ptr>(Oiter_element(it))));
  // The init made an empty plain map; it is released before the pointer is replaced by a map
  // composed from the members' maps, which the unchanged get_map then returns.
  SenvilTranslateMap_destroy(base->map);
  base->map = SENVIL_TRANSLATE_MAP(SenvilTranslateCompMap_create(maps));
  Olist_destroy(maps);
  // The operations replaced here are those a composition can answer from its members. translate
  // and trans_trace keep the stopping defaults, so the members have to be translated one by one
  // beforehand.
  base->trans_prop = comp_trans_prop;
  base->get_src_env = comp_get_src_env;
  base->get_src_model = comp_get_src_model;
  base->get_dst_model = comp_get_dst_model;
  base->get_dst_env = comp_get_dst_env;
  base->get_dst_cmps = comp_get_dst_cmps;
  base->is_dst_abstract = comp_is_dst_abstract;
  return self;
}

void SenvilTranslateComp_destroy(SenvilTranslateComp_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

Oiter SenvilTranslateComp_get_trans_list_iter(SenvilTranslateComp_ptr self) {
  return Olist_first(self->translations);
}
