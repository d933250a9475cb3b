// Services of bounded model checking shared by its engines and callers:
// loopbacks and their texts, inlining and solver feeding, file-name
// templates, uniqueness variables and the fairness filter.
#ifndef KORVU_CORE_BMC_BMC_UTILS_H
#define KORVU_CORE_BMC_BMC_UTILS_H

#include <cstddef>
#include <vector>

#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/list.h"
#include "korvu/core/utils/utils.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct SatSolver_TAG* SatSolver_ptr;
typedef struct SatIncSolver_TAG* SatIncSolver_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

// Loopback values: >= 0 absolute, other negatives relative to the bound.
#define BMC_NO_LOOPBACK (-2147483646)
#define BMC_ALL_LOOPBACKS (-2147483645)
#define BMC_NO_LOOPBACK_STRING "X"
#define BMC_ALL_LOOPBACKS_STRING "*"

// Outcome of a conversion.
enum { BMC_OUTCOME_SUCCESS = 0, BMC_OUTCOME_FAILURE = 1 };

int Bmc_Utils_GetNoLoopback();
int Bmc_Utils_GetAllLoopbacks();
const char* Bmc_Utils_GetAllLoopbacksString();
bool Bmc_Utils_IsNoLoopback(int l);
bool Bmc_Utils_IsAllLoopbacks(int l);
bool Bmc_Utils_IsSingleLoopback(int l);
bool Bmc_Utils_IsNoLoopbackString(const char* text);
bool Bmc_Utils_IsAllLoopbacksString(const char* text);
// outcome (may be null) receives BMC_OUTCOME_SUCCESS or _FAILURE.
int Bmc_Utils_ConvertLoopFromString(const char* text, int* outcome);
// At most size - 3 characters fit; more stops the program with status 5.
void Bmc_Utils_ConvertLoopFromInteger(int l, char* buffer, size_t size);
int Bmc_Utils_RelLoop2AbsLoop(int l, int k);
int Bmc_Utils_Check_k_l(int k, int l);
int Bmc_Utils_GetSuccTime(int t, int k, int l);
// The n positions (at least one) from t on along a path of bound k and loop
// l, each the successor of the one before.
std::vector<int> Bmc_Utils_GetPathTimes(int t, int k, int l, int n);

be_ptr Bmc_Utils_apply_inlining(Be_Manager_ptr be_mgr, be_ptr f);
be_ptr Bmc_Utils_apply_inlining4inc(Be_Manager_ptr be_mgr, be_ptr f);
void Bmc_Utils_add_be_into_inc_solver_positively(SatIncSolver_ptr solver, int group, be_ptr prob,
                                                 BeEnc_ptr enc, int cnf_alg);
void Bmc_Utils_add_be_into_non_inc_solver_positively(SatSolver_ptr solver, be_ptr prob,
                                                     BeEnc_ptr enc, int cnf_alg);

void Bmc_Utils_ExpandMacrosInFilename(const char* templ, const SubstString* macros, size_t count,
                                      char* result, size_t length);

// Untimed BE variables of the state variables (bits included), in order.
lsList Bmc_Utils_get_vars_list_for_uniqueness_fsm(BeEnc_ptr enc, SexpFsm_ptr sexp_fsm);
lsList Bmc_Utils_get_vars_list_for_uniqueness(BeEnc_ptr enc, Prop_ptr prop);

// A constraint written as text (over current-state and input variables;
// the next form also over next-state ones) as an untimed BE. expr_out, when
// given, receives the parsed expression, or null on failure. Text that does
// not parse, has the wrong form, is ill typed or is not Boolean raises
// "Conversion from expression to BE (aka RBC) failed." to the caller's
// recovery point.
be_ptr Bmc_Utils_simple_costraint_from_string(BeEnc_ptr be_enc, BddEnc_ptr bdd_enc,
                                              const char* text, node_ptr* expr_out);
be_ptr Bmc_Utils_next_costraint_from_string(BeEnc_ptr be_enc, BddEnc_ptr bdd_enc, const char* text,
                                            node_ptr* expr_out);

// A new list (order kept) of the propositional formulae of a fairness list;
// the others are reported in a warning when verbose.
node_ptr Bmc_CheckFairnessListForPropositionalFormulae(KorvuEnv_ptr env, node_ptr wffList);

typedef bool (*BMC_PF_MATCH)(node_ptr context, node_ptr wff, int index, void* data);
typedef void (*BMC_PF_MATCH_ANSWER)(node_ptr context, node_ptr wff, int index, void* data);
int Bmc_WffListMatchProperty(node_ptr context, node_ptr list, BMC_PF_MATCH predicate,
                             void* predicate_data, int max, int* indexes,
                             BMC_PF_MATCH_ANSWER action, void* action_data);

// Installs the loopback text writer in the error manager's hooks.
void Bmc_Utils_install_hooks();

// Stops with the internal error that a solver answer other than satisfiable
// or unsatisfiable means: out of resources, an internal failure of the
// solver, or else the given text about an unexpected value.
[[noreturn]] void Bmc_Utils_solver_failure(KorvuEnv_ptr env, int result, const char* unexpected);

#endif
