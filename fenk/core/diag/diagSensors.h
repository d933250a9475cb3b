// Data and helpers for the synthesis of sensor configurations on the BDD
// encoding of a twin plant built for synthesis: every observable has an
// activation variable, and a configuration is an assignment to them. No
// synthesis algorithm is built on them here.
//
// Ownership: the decision diagrams of DiagSynthData are referenced and the
// record's (deinit_ds_structures releases them); its expressions belong to
// the node manager. Results of the helpers are the caller's (BDDs to
// release with bdd_free).
#ifndef FENK_CORE_DIAG_DIAG_SENSORS_H
#define FENK_CORE_DIAG_DIAG_SENSORS_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/NodeList.h"

typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct Trace_TAG* Trace_ptr;

struct DiagSynthData {
  node_ptr tle_disjunct;
  node_ptr ltl_context;
  node_ptr activations;  // cons list
  bdd_ptr sensor_cube;
  bdd_ptr other_cube;
  NodeList_ptr activation_list;
  bdd_ptr* sensor_vars;  // sensor_var_count entries and a null one
  int sensor_var_count;
  add_ptr extra;
};

// The settings of a synthesis: no algorithm gives them a meaning yet, so
// only their start values are fixed (and bmc_length from the option).
struct DiagSynthOptions {
  int reserved_int[4];
  bool reserved_flag_1;
  void* reserved_ptr;
  int reserved_int_5;
  bool reserved_flag_2;
  int reserved_int_6;
  int bmc_length;
  int reserved_int_7;
  bool reserved_flag_3;
};

void init_ds_structures(KorvuEnv_ptr env, DiagSynthOptions* options, DiagSynthData* data);
void init_ds_structures_data(KorvuEnv_ptr env, DiagSynthData* data, bool with_events, bool unused);
void deinit_ds_structures(DDMgr_ptr dd, DiagSynthData* data);

node_ptr get_tle_disjunct(KorvuEnv_ptr env);
node_ptr get_ltl_context_conjunct(KorvuEnv_ptr env);
int get_cons_list_length(node_ptr list);
int get_total_observables_cost(KorvuEnv_ptr env);
int get_cutset_size(BddEnc_ptr enc, bdd_ptr configuration, node_ptr activations);
double count_states(DDMgr_ptr dd, BddEnc_ptr enc, bdd_ptr bdd);
bool tle_needs_rewriting(KorvuEnv_ptr env, node_ptr tle);
bool trace_has_loopback(KorvuEnv_ptr env, Trace_ptr trace, bool check_history);
// Replaces the environment's scalar machine by a simplified one; 0.
int Diag_simplifyTwinPlant(KorvuEnv_ptr env);
// Frees what a simplification left in the environment (the simplified
// machine and its symbol table); nothing without one.
void Diag_release_simplified_twin_plant(KorvuEnv_ptr env);
int Diag_printSensorConfigs(KorvuEnv_ptr env, DiagSynthData* data, bdd_ptr configurations);

#endif
