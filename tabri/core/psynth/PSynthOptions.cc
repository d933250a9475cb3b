/*
 * Sets every field of the options, so the struct may arrive uninitialised; a field added later
 * needs its default set here too.
 */
#include "tabri/core/psynth/PSynthOptions.h"

void PSynth_init_options(PSynthOptions_ptr options) {
  options->engine = PSYNTH_ENGINE_IC3;
  options->allow_bmc = true;
  options->monotonic_atmost = -1;
  options->early_completeness_check = false;
  options->monotonic_layering = true;
  options->rewrite_property = true;
  options->bdd_simplify_region = false;
}

uint32_t PSynthOptions_get_engine(const PSynthOptions* options) {
  return options->engine;
}
