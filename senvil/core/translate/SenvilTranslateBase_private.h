// The translation record and the init/deinit every translation chains to.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_BASE_PRIVATE_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_BASE_PRIVATE_H

#include "korvu/core/utils/object_private.h"
#include "senvil/core/translate/SenvilTranslateBase.h"

struct SenvilTranslateBase_TAG {
  Object_TAG parent;
  KorvuEnv_ptr src_env;
  void* src_model;
  SenvilTranslateOpt_ptr options;  // a copy, or null
  SenvilTranslateMap_ptr map;
  void* dst_model;  // an Object
  KorvuEnv_ptr dst_env;
  cmp_struct_ptr dst_cmps;
  void (*translate)(SenvilTranslateBase_ptr self);
  Prop_ptr (*trans_prop)(SenvilTranslateBase_ptr self, Prop_ptr prop);
  Trace_ptr (*trans_trace)(SenvilTranslateBase_ptr self, Trace_ptr trace);
  void* (*get_dst_model)(SenvilTranslateBase_ptr self);
  KorvuEnv_ptr (*get_src_env)(SenvilTranslateBase_ptr self);
  void* (*get_src_model)(SenvilTranslateBase_ptr self);
  KorvuEnv_ptr (*get_dst_env)(SenvilTranslateBase_ptr self);
  cmp_struct_ptr (*get_dst_cmps)(SenvilTranslateBase_ptr self);
  SenvilTranslateOpt_ptr (*get_opt)(SenvilTranslateBase_ptr self);
  SenvilTranslateMap_ptr (*get_map)(SenvilTranslateBase_ptr self);
  bool (*is_dst_abstract)(SenvilTranslateBase_ptr self);
};

struct SenvilTranslateComp_TAG {
  SenvilTranslateBase_TAG parent;
  Olist_ptr translations;  // not owned members
};

// With own_dst a destination environment (hybrid, extended and add-ons
// layers, the source's options) is created.
void senvil_translate_base_init(SenvilTranslateBase_ptr self, KorvuEnv_ptr src_env, void* src_model,
                                SenvilTranslateOpt_ptr options, bool own_dst);
void senvil_translate_base_deinit(SenvilTranslateBase_ptr self);
// The record's own copy of a property already translated, or null.
Prop_ptr senvil_translate_base_known_prop(SenvilTranslateBase_ptr self, Prop_ptr prop);
// A copy of prop in the destination environment, recorded in the map.
Prop_ptr senvil_translate_base_copy_prop(SenvilTranslateBase_ptr self, Prop_ptr prop);

#endif
