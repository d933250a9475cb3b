// The satisfiability check of HRELTL specifications: does some behaviour
// satisfy every property of the object? The check works on a copy: it
// rewrites the event clocks, discretizes, compiles the discrete model with
// an LTL tableau of the properties over the SMT encoding and runs the
// chosen engine. The verdict is the environment's status (Hreltl_get_status):
// 1 unknown, 2 no witness up to the bound, 3 satisfiable (with BMC the
// witness is the last trace of the trace manager), 4 unsatisfiable, 5 not
// checked (the properties are TRUE and the check was not forced).
#ifndef SENVIL_CORE_HRELTL_HRELTL_SAT_H
#define SENVIL_CORE_HRELTL_HRELTL_SAT_H

#include "korvu/core/node/node.h"
#include "senvil/core/hreltl/Hreltl.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;

// algorithm: BMC, FAIR_BMC, UNDEFINED (as BMC) or IC3; any other value is
// reported and gives status 1. preferred_vars: a list (CONS cells) of
// expressions the solver decides first in the bounded search, or null. The
// bound is the BMC length option. Returns 0; errors inside the check end
// through the error manager after the environment is put back.
int hreltl_check_satisfiability(KorvuEnv_ptr env, Hreltl_ptr self, bool only_max_bound, bool quiet,
                                int algorithm, node_ptr preferred_vars, bool force);

// The synchronous product of the model with the machine of the LTL
// tableau of formula (flat, possibly in a context), whose variables are
// declared in layer of the module's symbol table: its fair paths are the
// model's behaviours satisfying formula. New, the caller's; the layer is
// the caller's to commit to the encodings.
SexpFsm_ptr Hreltl_Sat_build_product_sexp_fsm(HrcNode_ptr module, SexpFsm_ptr model,
                                              SymbLayer_ptr layer, node_ptr formula);
// Prints the trace with the default plugin, after the line "-- as
// demonstrated by the following execution sequence" unless quiet; the
// trace manager's answer.
int Hreltl_Sat_print_trace(KorvuEnv_ptr env, int trace, bool quiet);

// With a path set, the bounded search also writes each problem it solves
// to the file as SMT-LIB 2 (the last one stays), for comparisons with other
// solvers; null stops it. The path is copied.
void hreltl_sat_set_dump_file(KorvuEnv_ptr env, const char* path);

// The layer committed to the environment's Boolean, BDD and SMT encodings
// (in this order; a layer already there is skipped), and removed from them
// in the reverse order.
void hreltl_commit_layer_named(KorvuEnv_ptr env, const char* layer);
void hreltl_remove_layer_named(KorvuEnv_ptr env, const char* layer);

// The environment's Boolean, BDD and SMT encodings with the SMT trace
// evaluator, as a check installs them, and their release (which also
// restarts the decision-diagram package).
void hreltl_set_up_encodings(KorvuEnv_ptr env);
void hreltl_release_encodings(KorvuEnv_ptr env);

// The transition relation with the quadratic constraints a * b REL other
// (neither factor a constant) made piecewise linear over the constants
// that a (or other) is compared with in expanded, the same relation with
// its defines expanded. The piecewise form only follows from the product
// when b is positive, so a constraint is replaced only when expanded
// bounds b above zero; every other one stays for the solver's non-linear
// arithmetic. Null gives null.
node_ptr hreltl_remove_quadratic_constraints(KorvuEnv_ptr env, node_ptr expr, node_ptr expanded);

#endif
