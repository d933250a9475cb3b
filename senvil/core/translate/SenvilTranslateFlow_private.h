// The discretiser record and the init/deinit its subclasses chain to.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_FLOW_PRIVATE_H
#define SENVIL_CORE_TRANSLATE_SENVIL_TRANSLATE_FLOW_PRIVATE_H

#include "korvu/core/utils/object_private.h"
#include "senvil/core/translate/SenvilTranslateFlow.h"

struct SenvilTranslateFlowBase_TAG {
  Object_TAG parent;
  KorvuEnv_ptr src_env;
  KorvuEnv_ptr dst_env;
  node_ptr delta;
  node_ptr (*discretize_expr)(SenvilTranslateFlowBase_ptr self, node_ptr expr);
  node_ptr (*discretize_ode)(SenvilTranslateFlowBase_ptr self, node_ptr var, node_ptr rhs);
  node_ptr (*discretize_sys)(SenvilTranslateFlowBase_ptr self, SenvilDynSys_ptr sys);
};

void senvil_translate_flow_base_init(SenvilTranslateFlowBase_ptr self, KorvuEnv_ptr src,
                                     KorvuEnv_ptr dst, node_ptr delta);
void senvil_translate_flow_base_deinit(SenvilTranslateFlowBase_ptr self);

#endif
