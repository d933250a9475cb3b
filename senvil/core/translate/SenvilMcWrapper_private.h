// The wrapper records and the init/deinit the concrete wrappers chain to.
#ifndef SENVIL_CORE_TRANSLATE_SENVIL_MC_WRAPPER_PRIVATE_H
#define SENVIL_CORE_TRANSLATE_SENVIL_MC_WRAPPER_PRIVATE_H

#include <string>

#include "korvu/core/utils/EnvObject_private.h"
#include "senvil/core/translate/SenvilMcWrapper.h"

typedef struct SexpFsm_TAG* SexpFsm_ptr;

struct SenvilMcWrapper_TAG {
  EnvObject_TAG parent;
  bool initialized;
  SenvilTranslateBase_ptr translation;  // not owned
  int model_type;
  int (*call_mc_list)(SenvilMcWrapper_ptr self, lsList props);
  int (*call_mc)(SenvilMcWrapper_ptr self, Prop_ptr prop);
  int (*call_mc_dst)(SenvilMcWrapper_ptr self, Prop_ptr prop, SexpFsm_ptr fsm, int* bound);
  // Run on the destination's property after a successful check, before its
  // verdict and trace go back to the source; null for none.
  void (*complete_dst_trace)(SenvilMcWrapper_ptr self, Prop_ptr dst_prop);
  // The caller's, or null: why the SMT IC3 engine failed, its own message
  // going to the output the wrapper detaches.
  std::string* reason;
};

struct SenvilMcWrapMono_TAG {
  SenvilMcWrapper_TAG parent;
};

void sen_vil_mc_wrapper_init(SenvilMcWrapper_ptr self, SenvilTranslateBase_ptr translation,
                             int model_type);
void sen_vil_mc_wrapper_deinit(SenvilMcWrapper_ptr self);
// Initialised only when the destination's SMT model is built.
void sen_vil_mc_wrap_mono_init(SenvilMcWrapMono_ptr self, SenvilTranslateBase_ptr translation,
                               int model_type);
void sen_vil_mc_wrap_mono_deinit(SenvilMcWrapMono_ptr self);

#endif
