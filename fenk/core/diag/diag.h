// The diagnosability package: the state of a twin-plant analysis kept in
// the environment, and the diagnosis trace printer.
//
// Three stores live in the environment from Diag_Init to Diag_Shutdown,
// under fixed keys: the twin-plant parameters, the conditions and the
// progress flags. The environment owns them (and what they hold: the
// observables, the delta_t text, the conditions); callers read and fill
// them through the getters below. The trace printer is registered with the
// trace manager, which owns it.
#ifndef FENK_CORE_DIAG_DIAG_H
#define FENK_CORE_DIAG_DIAG_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Slist.h"

#define DIAG_TWIN_PLANT_PARAMS "ediagtpparams"
#define DIAG_CONDITION_STORE "ediagcond"
#define DIAG_PROGRESS "ediagprog"
#define DIAG_TRACE_PLUGIN_INDEX "etracediagpluginindex"

struct DiagTwinPlantParams {
  Slist_ptr observables;  // of Diag_Observable_ptr, owned
  bool c1c2_synthesis;
  bool asl_synthesis;
  bool obs_history;
  bool asynchronous;
  char* delta_t;  // owned; null or empty: time counted in steps
  node_ptr delay_counter;
  double delay;
};

struct DiagConditionStore {
  Slist_ptr conditions;  // of Diag_Condition_ptr, owned
};

struct DiagProgress {
  bool twin_plant_built;
  bool twin_plant_failed;
  bool conditions_loaded;
};

void Diag_Init(KorvuEnv_ptr env);
void Diag_Shutdown(KorvuEnv_ptr env);

void init_twinplant_params(DiagTwinPlantParams* params);
void deinit_twinplant_params(DiagTwinPlantParams* params);

// The stores of the environment (null outside Diag_Init .. Diag_Shutdown).
DiagTwinPlantParams* Diag_get_twin_plant_params(KorvuEnv_ptr env);
DiagConditionStore* Diag_get_condition_store(KorvuEnv_ptr env);
DiagProgress* Diag_get_progress(KorvuEnv_ptr env);
// The trace manager's number of the diagnosis trace printer, or -1.
int Diag_get_trace_plugin_index(KorvuEnv_ptr env);
// The delta_t name of the parameters, "" when absent.
const char* Diag_get_delta_t(KorvuEnv_ptr env);
// The delta_t name with the twin_L tag; null when delta_t is empty or not a
// valid dotted name (reported).
node_ptr Diag_get_delta_t_left_name(KorvuEnv_ptr env);
// Replaces the delta_t text (copied; null clears it).
void Diag_set_delta_t(KorvuEnv_ptr env, const char* name);

// The diagnosis order of symbol names: the two copies of a symbol side by
// side, twin_L first. The returned list is new and the caller's.
NodeList_ptr sort_symblist(KorvuEnv_ptr env, NodeList_ptr list);
void qs_sort(KorvuEnv_ptr env, node_ptr* array, int first, int last);
bool qs_less_equal(KorvuEnv_ptr env, node_ptr a, node_ptr b);

#endif
