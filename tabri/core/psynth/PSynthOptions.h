// What callers of parameter synthesis choose: the region engine and the
// search's switches, the optional progress callbacks, and the configuration
// the driver hands to the region computations.
//
// A parameter region is a Boolean expression over the parameters (frozen
// variables): the values for which the property holds on all paths
// (universal problems) or on some path (existential problems).
#ifndef TABRI_CORE_PSYNTH_PSYNTH_OPTIONS_H
#define TABRI_CORE_PSYNTH_PSYNTH_OPTIONS_H

#include <cstdint>

#include "korvu/core/node/node.h"

// Region engines. SMT IC3, SMT BMC and SMT BMC with IC3 work on the SMT
// encoding, the others on the Boolean encodings.
enum PSynthEngine : uint32_t {
  PSYNTH_ENGINE_IC3 = 0,            // Boolean IC3 ("paramic3")
  PSYNTH_ENGINE_SMT_IC3 = 1,        // SMT IC3
  PSYNTH_ENGINE_BMC = 2,            // SAT-based BMC, no completeness check
  PSYNTH_ENGINE_BMC_IC3_KLIVE = 3,  // Boolean BMC with IC3 and k-liveness
  PSYNTH_ENGINE_SMT_BMC = 4,        // SMT-based BMC, no completeness check
  PSYNTH_ENGINE_SMT_BMC_IC3 = 5,    // SMT BMC with IC3 and k-liveness
};

typedef struct PSynthOptions_TAG {
  uint32_t engine;
  // Must be true for the BMC-based route.
  bool allow_bmc;
  // Largest number of parameters in one monotonic solution; -1 no limit.
  int monotonic_atmost;
  // BMC route: completeness by IC3 after every pass; engine 3: the BMC route
  // also for invariants.
  bool early_completeness_check;
  // Monotonic solutions searched layer by layer (by number of parameters).
  bool monotonic_layering;
  // Property rewritten with monitor variables first, and the engine
  // corrected by the rewritten property's kind.
  bool rewrite_property;
  // Final region simplified through BDDs when every parameter is Boolean or
  // enumerative.
  bool bdd_simplify_region;
} PSynthOptions;

typedef PSynthOptions* PSynthOptions_ptr;

// Called with the literals of one cube of parameter values just found (on
// the BMC route, values under which the property fails); false stops the
// search.
typedef bool (*PSynthRegionCallback)(node_ptr cube_literals, void* user_data);
// Called with the number of a finished monotonic layer; false stops.
typedef bool (*PSynthLayerCallback)(int layer, void* user_data);

typedef struct PSynthCallbacks_TAG {
  PSynthRegionCallback region_callback;
  PSynthLayerCallback layer_callback;
  void* user_data;
} PSynthCallbacks;

// Engine 0, BMC allowed, no monotonic limit, layering and rewriting on,
// early completeness and BDD simplification off.
void PSynth_init_options(PSynthOptions_ptr options);
uint32_t PSynthOptions_get_engine(const PSynthOptions* options);

#endif
