/*
 * Implements the translation base as a record of function pointers: init fills it with defaults, a
 * subclass overwrites some of them, and the public functions call through it. Translation happens
 * at most once per object after it succeeds, tracked by the translated flag that translate and the
 * destination getter share.
 */
#include "tabri/core/time/TranslateBase.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/time/TranslateBase_private.h"

namespace {

[[noreturn]] void pure_virtual(TranslateBase_ptr self) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "TranslateBase: Pure virtual method not implemented\n");
  UTIL_REACHED_INVALID_CODE();
}

void translate_abstract(TranslateBase_ptr self) {
  pure_virtual(self);
}

Prop_ptr trans_property_abstract(TranslateBase_ptr self, Prop_ptr, SymbLayer_ptr) {
  pure_virtual(self);
}

Trace_ptr trans_trace_abstract(TranslateBase_ptr self, Trace_ptr) {
  pure_virtual(self);
}

// Goes through the guarded entry point, so repeated calls do not translate again.
void* get_dst_model(TranslateBase_ptr self) {
  TranslateBase_translate(self);
  return self->dst_model;
}

void* get_src_model(TranslateBase_ptr self) {
  return self->src_model;
}

void finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<TranslateBase_ptr>(object);
  tabri_translate_base_deinit(self);
  FREE(self);
}

}  // namespace

void tabri_translate_base_init(TranslateBase_ptr self, KorvuEnv_ptr env, void* src_model) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = finalize;
  self->src_model = src_model;
  self->translated = false;
  self->dst_model = nullptr;
  self->translate = translate_abstract;
  self->trans_property = trans_property_abstract;
  self->trans_trace = trans_trace_abstract;
  self->get_dst_model = get_dst_model;
  self->get_src_model = get_src_model;
}

// Releases the environment part only; neither model is freed here.
void tabri_translate_base_deinit(TranslateBase_ptr self) {
  env_object_deinit(ENV_OBJECT(self));
}

TranslateBase_ptr TranslateBase_create(KorvuEnv_ptr env, void* src_model) {
  TranslateBase_ptr self = ALLOC(TranslateBase_TAG, 1);
  tabri_translate_base_init(self, env, src_model);
  return self;
}

void TranslateBase_destroy(TranslateBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// The flag is set only after the operation returns. One that leaves by an error can be tried
// again, and one that leaves dst_model null still counts as done.
void TranslateBase_translate(TranslateBase_ptr self) {
  if (self->translated) return;
  self->translate(self);
  self->translated = true;
}

// Does not trigger the translation, so a subclass that needs the destination model requires
// TranslateBase_translate first.
Prop_ptr TranslateBase_trans_property(TranslateBase_ptr self, Prop_ptr prop, SymbLayer_ptr layer) {
  return self->trans_property(self, prop, layer);
}

Trace_ptr TranslateBase_trans_trace(TranslateBase_ptr self, Trace_ptr trace) {
  return self->trans_trace(self, trace);
}

void* TranslateBase_get_dst_model(TranslateBase_ptr self) {
  return self->get_dst_model(self);
}

void* TranslateBase_get_src_model(TranslateBase_ptr self) {
  return self->get_src_model(self);
}
