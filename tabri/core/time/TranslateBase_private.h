// The translation record and the routines subclasses chain to.
#ifndef TABRI_CORE_TIME_TRANSLATE_BASE_PRIVATE_H
#define TABRI_CORE_TIME_TRANSLATE_BASE_PRIVATE_H

#include "korvu/core/utils/EnvObject_private.h"
#include "tabri/core/time/TranslateBase.h"

// Holds the two models, the run-once flag and the operations that subclasses override. The parent
// comes first, and subclasses embed this record first in turn, so one pointer can be cast between
// object, base and subclass.
struct TranslateBase_TAG {
  EnvObject_TAG parent;
  void* src_model;
  bool translated;
  void* dst_model;
  void (*translate)(TranslateBase_ptr self);
  Prop_ptr (*trans_property)(TranslateBase_ptr self, Prop_ptr prop, SymbLayer_ptr layer);
  Trace_ptr (*trans_trace)(TranslateBase_ptr self, Trace_ptr trace);
  void* (*get_dst_model)(TranslateBase_ptr self);
  void* (*get_src_model)(TranslateBase_ptr self);
};

void tabri_translate_base_init(TranslateBase_ptr self, KorvuEnv_ptr env, void* src_model);
void tabri_translate_base_deinit(TranslateBase_ptr self);

#endif
