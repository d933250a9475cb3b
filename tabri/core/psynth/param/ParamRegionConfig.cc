/*
 * Gives every field of a region configuration its default value.
 */
#include "tabri/core/psynth/param/ParamRegionConfig.h"

void Param_init_config(ParamRegionConfig* config) {
  config->engine = PSYNTH_ENGINE_IC3;
  config->universal = true;
  config->monotonicity = PARAM_MONOTONICITY_NONE;
  config->allow_bmc = false;
  // Negative means no limit; 0 would be passed on as a real bound.
  config->monotonic_atmost = -1;
  config->early_completeness_check = false;
  config->monotonic_layering = false;
  config->region_callback = nullptr;
  config->layer_callback = nullptr;
  config->callback_data = nullptr;
}
