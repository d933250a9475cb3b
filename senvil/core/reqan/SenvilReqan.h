// Requirement analysis of hybrid models: consistency, possibility and
// assertion questions over HRELTL requirements of a hybrid hierarchy,
// answered by the HRELTL model-checking wrapper on the model made one
// monolithic discrete machine (hybrid to discrete, asynchronous to
// synchronous, network to monolithic). The translation is built on the
// first check and reused by the later ones of the same analysis.
//
// Ownership: the hierarchy node stays the caller's (it is copied before
// compiling); the analysis owns its translations and the compiled network.
// Each check returns a new property, the caller's. Errors (a model that
// does not type-check, a translation or an engine that fails) leave
// through the environment's error manager.
#ifndef SENVIL_CORE_REQAN_SENVIL_REQAN_H
#define SENVIL_CORE_REQAN_SENVIL_REQAN_H

#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;
typedef struct SenvilReqan_TAG* SenvilReqan_ptr;

// The engines, as the requirement-analysis proxy passes them.
typedef enum SenvilReqanEngine {
  SENVIL_REQAN_KZENO_NO_TIME = 2,  // refused by the k-zeno wrapper
  SENVIL_REQAN_KZENO = 3,
  SENVIL_REQAN_SMT_BMC = 4,
  SENVIL_REQAN_SMT_SBMC = 5,
  SENVIL_REQAN_BDD = 6,
} SenvilReqanEngine;

SenvilReqan_ptr SenvilReqan_create(KorvuEnv_ptr env, HrcNode_ptr model, int language);
void SenvilReqan_destroy(SenvilReqan_ptr self);

// requirements: a set of hybrid properties, not empty for consistency.
// An engine outside 2 to 6 fails through the error manager, naming it.
Prop_ptr SenvilReqan_check_consistency(SenvilReqan_ptr self, Set_t requirements, int engine);
Prop_ptr SenvilReqan_check_possibility(SenvilReqan_ptr self, Set_t requirements,
                                       Prop_ptr possibility, int engine);
Prop_ptr SenvilReqan_check_assertion(SenvilReqan_ptr self, Set_t requirements, Prop_ptr assertion,
                                     int engine);

// The verdicts in words on the output stream; 0, or 1 for a property in
// error or with a status no analysis gives (reported on the error stream).
int SenvilReqan_show_consistency_result(SenvilReqan_ptr self, Prop_ptr prop);
int SenvilReqan_show_possibility_result(SenvilReqan_ptr self, Prop_ptr prop);
int SenvilReqan_show_assertion_result(SenvilReqan_ptr self, Prop_ptr prop);

#endif
