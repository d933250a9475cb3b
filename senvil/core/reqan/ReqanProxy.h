// The requirement-analysis proxy: the one door through which the contract
// checks put temporal requirements to the analysis engines. A caller wraps a
// model and its time domain in a proxy, prepares the environment for one
// engine family with ReqanProxy_set_up, asks consistency, possibility or
// assertion questions, then calls ReqanProxy_reset and ReqanProxy_destroy
// (also when a check ended through the error manager).
//
// The proxy changes process-wide state (the environment's services, the
// parser's parse tree, the decision-diagram manager): only one proxy may be
// set up on an environment at a time.
#ifndef SENVIL_CORE_REQAN_REQAN_PROXY_H
#define SENVIL_CORE_REQAN_REQAN_PROXY_H

#include <cstdio>

#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct ReqanProxy_TAG* ReqanProxy_ptr;
struct HasdelZenoOpts;

#define REQAN_PROXY(x) (reinterpret_cast<ReqanProxy_ptr>(x))

typedef enum ReqanProxyType {
  REQAN_PROXY_TYPE_DISCRETE = 2,
  REQAN_PROXY_TYPE_HYBRID = 3,
  REQAN_PROXY_TYPE_TIMED = 4,
} ReqanProxyType;

typedef enum ReqanProxyLanguage {
  REQAN_PROXY_LANGUAGE_DEFAULT = 2,
  REQAN_PROXY_LANGUAGE_HRELTL = 3,
  REQAN_PROXY_LANGUAGE_SMT_LTL = 4,
  REQAN_PROXY_LANGUAGE_LTL = 5,
} ReqanProxyLanguage;

typedef enum ReqanProxyAlg {
  REQAN_PROXY_ALG_DEFAULT = 2,
  REQAN_PROXY_ALG_SMT_BMC = 3,
  REQAN_PROXY_ALG_SMT_SBMC = 4,
  REQAN_PROXY_ALG_SMT_IC3 = 5,
  REQAN_PROXY_ALG_KZENO = 6,
  REQAN_PROXY_ALG_SAT_BMC = 7,
  REQAN_PROXY_ALG_KLIVE = 8,  // parameter regions only
  REQAN_PROXY_ALG_BDD = 9,
} ReqanProxyAlg;

// Set-up flags: 1 at creation, 2 once the environment is prepared, then one
// bit per installed encoding family.
#define REQAN_PROXY_SETUP_CREATED 1
#define REQAN_PROXY_SETUP_PREPARED 2
#define REQAN_PROXY_SETUP_SMT 4
#define REQAN_PROXY_SETUP_SAT 8
#define REQAN_PROXY_SETUP_BDD 16

// model is a flat hierarchy for discrete and timed models (the proxy owns it
// once set up: ReqanProxy_reset destroys it) and a hierarchy node for hybrid
// ones (the caller's; with empty_fsm its own INIT, TRANS and INVAR lists
// are emptied in place). Hybrid questions go to the hybrid requirement
// analysis (SenvilReqan), which the proxy owns. A type outside 2 to 4
// stops the program.
ReqanProxy_ptr ReqanProxy_create(KorvuEnv_ptr env, void* model, ReqanProxyType type,
                                 ReqanProxyLanguage language, bool empty_fsm);
void ReqanProxy_destroy(ReqanProxy_ptr self);

// Prepares the environment once and installs the encodings of one engine
// family (flag 4, 8 or 16); a family already installed returns at once.
// Returns 0, or 1 when a timed model could not be set up.
int ReqanProxy_set_up(ReqanProxy_ptr self, int flag);
// Bounds the SMT IC3 engine of the discrete checks that follow: at most
// max_frames frames and k-liveness up to klive_max_k (0, the default, for
// no limit). A run stopped by a bound leaves the property unchecked.
void ReqanProxy_set_ic3_bounds(ReqanProxy_ptr self, int max_frames, int klive_max_k);
// Removes what ReqanProxy_set_up installed and puts the environment's
// symbol table back (for a hybrid proxy ReqanProxy_destroy does this).
// Returns 0.
int ReqanProxy_reset(ReqanProxy_ptr self);

// The property the analysis examined, new and the caller's: its status and
// trace are the verdict. It holds copies of the proxy's state machines, so
// it must be destroyed before ReqanProxy_reset; its trace stays with the
// trace manager. A request with no analysis behind it for the model's time
// domain fails through the error manager, naming both.
Prop_ptr ReqanProxy_check_consistency(ReqanProxy_ptr self, Set_t requirements,
                                      ReqanProxyAlg algorithm, HasdelZenoOpts* kzeno_opts);
Prop_ptr ReqanProxy_check_possibility(ReqanProxy_ptr self, Set_t requirements, Prop_ptr possibility,
                                      ReqanProxyAlg algorithm, HasdelZenoOpts* kzeno_opts);
Prop_ptr ReqanProxy_check_assertion(ReqanProxy_ptr self, Set_t requirements, Prop_ptr assertion,
                                    ReqanProxyAlg algorithm, HasdelZenoOpts* kzeno_opts);

// The region (a new expression) of the parameters (an Olist of frozen
// variable names) under which every run of the model satisfies all the
// requirements; null when parameter synthesis gives none. Discrete models
// only: algorithm 3 (SMT BMC), 5 (SMT BMC with the IC3 completeness check),
// 7 (SAT BMC) or 8 (SAT BMC with the IC3 check), after a set-up with flag
// 4 (3, 5) or 8 (7, 8). Any other algorithm or model fails through the
// error manager (status 1) after its message on the output stream.
node_ptr ReqanProxy_get_param_region(ReqanProxy_ptr self, Set_t requirements, Olist_ptr params,
                                     ReqanProxyAlg algorithm);

SymbTable_ptr ReqanProxy_get_symb_table(const ReqanProxy_ptr self);
void* ReqanProxy_get_language(const ReqanProxy_ptr self);
bool ReqanProxy_is_empty_fsm(const ReqanProxy_ptr self);

void ReqanProxy_print(const ReqanProxy_ptr self, FILE* file);

// The names of the algorithm codes; code 8 and unknown codes stop the
// program.
const char* ReqanProxyAlg_to_string(ReqanProxyAlg algorithm);

#endif
