// Monitor processes that watch a network of discrete processes run
// through the first chart of an extended chart, and the invariant that
// fails exactly when every monitor has reached its final state in a
// synchronised state.
//
// Ownership: the monitor processes and their synchronisations join the
// network (which owns them); the property is the caller's. Names and
// expressions belong to the node manager. A monitor variable the layer
// "model" refuses is an internal error.
#ifndef SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_MONITOR_H
#define SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_MONITOR_H

#include "korvu/core/utils/node_fwd.h"
#include "senvil/core/scenario/SenvilExtendedMSC.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SenvilNetworkAsync_TAG* SenvilNetworkAsync_ptr;
typedef struct Prop_TAG* Prop_ptr;

// With global set, one monitor follows the chart's steps in order; without,
// one monitor per named process follows its sequence.
Prop_ptr sen_vil_scenario_monitor_compile(KorvuEnv_ptr env, SenvilNetworkAsync_ptr network,
                                          SenvilExtendedMSC_ptr chart, node_ptr sync_state,
                                          bool global);
// The atom named by the printed a followed by the printed b.
node_ptr sen_vil_scenario_monitor_concat_names(KorvuEnv_ptr env, node_ptr a, node_ptr b);

#endif
