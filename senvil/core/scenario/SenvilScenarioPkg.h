// The scenario package: its start-up and shut-down (they mark the
// environment with the flag "env_senvil_is_scen_init" while the package is
// up), the reading of a scenario file, and the feasibility check of a
// scenario on the discretised network of a hybrid model.
#ifndef SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_PKG_H
#define SENVIL_CORE_SCENARIO_SENVIL_SCENARIO_PKG_H

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void SenvilScenario_init(KorvuEnv_ptr env);
void SenvilScenario_quit(KorvuEnv_ptr env);

// Sets env's input-file option to the file and reads it: the declarations
// (nodes of the node manager), or null when the text does not read. A file
// that cannot be opened raises to the caller's recovery point.
node_ptr sen_vil_scenario_pkg_parse_scenario(KorvuEnv_ptr env, const char* file);

// Whether the network of the discretised model (local time) can run through
// the first chart of the scenario. Monitors are added to that network and
// their invariant, named after the extended chart, joins the property
// database of the discretisation's environment: with no output file it is
// checked by incremental SMT bounded model checking up to bound 50, and
// when it fails (the scenario is feasible) it holds the witness, a trace of
// that environment. With an output file, the monolithic model with the
// invariant is written there as a flat model instead.
//
// 0 done; 1 refused (the network of discrete processes missing, global
// time, an output file that cannot be opened) after a message on env's
// error stream; -1 when the scenario did not read. Errors of the scenario's
// compilation raise to the caller's recovery point after the check's
// intermediate objects are freed.
int SenvilScenario_check_feasibility_monitor(KorvuEnv_ptr env, bool global, bool avoid_stuttering,
                                             bool step_semantics, const char* scenario_file,
                                             const char* output_file);

#endif
