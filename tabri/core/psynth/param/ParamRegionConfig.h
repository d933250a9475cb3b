// The configuration a region computation receives by value from the
// parameter-synthesis driver.
#ifndef TABRI_CORE_PSYNTH_PARAM_PARAM_REGION_CONFIG_H
#define TABRI_CORE_PSYNTH_PARAM_PARAM_REGION_CONFIG_H

#include "tabri/core/psynth/PSynthOptions.h"

// How a counterexample contributes to the region.
enum ParamMonotonicity {
  // The full assignment of every parameter.
  PARAM_MONOTONICITY_NONE = 0,
  // The set of its true parameters as a cube: the property is taken to fail
  // whenever at least these parameters are true.
  PARAM_MONOTONICITY_POSITIVE = 1,
  // The dual, with the false parameters.
  PARAM_MONOTONICITY_NEGATIVE = 2,
};

typedef struct ParamRegionConfig_TAG {
  unsigned engine;
  bool universal;
  int monotonicity;
  bool allow_bmc;
  int monotonic_atmost;
  bool early_completeness_check;
  bool monotonic_layering;
  PSynthRegionCallback region_callback;
  PSynthLayerCallback layer_callback;
  void* callback_data;
} ParamRegionConfig;

// Engine 0, universal, no monotonicity, BMC not allowed, no monotonic
// limit, both flags off, no callbacks.
void Param_init_config(ParamRegionConfig* config);

#endif
