// Property-level checks of LTL properties by bounded model checking: one
// SAT problem per bound on a fresh solver, the verdict in the property's
// status and a counterexample trace in the environment's trace manager.
#ifndef KORVU_CORE_BMC_BMC_CHECK_H
#define KORVU_CORE_BMC_BMC_CHECK_H

#include <functional>

#include "korvu/core/be/be.h"
#include "korvu/core/bmc/bmcDump.h"
#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;

// 0 done (the verdict, if any, in the property), 1 no solver.
int Bmc_GenSolveLtl(KorvuEnv_ptr env, Prop_ptr prop, const int k, const int relative_loop,
                    const bool must_inc_length, const bool must_solve, const Bmc_DumpType dump_type,
                    const char* dump_fname_template);

// The same on one incremental solver kept across the bounds.
int Bmc_GenSolveLtlInc(KorvuEnv_ptr env, Prop_ptr prop, const int k, const int relative_loop,
                       const bool must_inc_length);
// PSL properties of the LTL subset: 0 done, 1 another kind of property.
int Bmc_Gen_check_psl_property(KorvuEnv_ptr env, Prop_ptr prop, bool dump_prob, bool inc_sat,
                               bool single_prob, int k, int rel_loop);

// Classic (one-step induction) and Een-Sorensson checks of an invariant
// property: 0 done, 1 no solver.
int Bmc_GenSolveInvar(KorvuEnv_ptr env, Prop_ptr prop, const bool must_solve,
                      const Bmc_DumpType dump_type, const char* dump_fname_template);
int Bmc_GenSolveInvar_EenSorensson(KorvuEnv_ptr env, Prop_ptr prop, const int max_k,
                                   const Bmc_DumpType dump_type, const char* dump_fname_template,
                                   bool use_extra_step);

// Incremental invariant checks up to the bound max_k: 0 done (the verdict,
// if any, in the property), 1 no solver or a refused closure.
typedef enum Bmc_DualStrategy {
  BMC_DUAL_BACKWARD_CLOSURE = 0,
  BMC_DUAL_FORWARD_CLOSURE = 1,
} Bmc_DualStrategy;
int Bmc_GenSolveInvarZigzag(KorvuEnv_ptr env, Prop_ptr prop, const int max_k);
// strategy is a Bmc_DualStrategy; any other value stops the program
// (status 4).
int Bmc_GenSolveInvarDual(KorvuEnv_ptr env, Prop_ptr prop, const int max_k, const int strategy);
// Windows of step bounds; never proves the invariant.
int Bmc_GenSolveInvarFalsification(KorvuEnv_ptr env, Prop_ptr prop, const int max_k,
                                   const int step);

// The body shared with the SBMC driver: the problem of bound k and
// absolute loopback l over the rewritten property's machine; prepare and
// finish run around the bounds (the SBMC loop variable).
struct BmcLtlEngine {
  std::function<be_ptr(BeFsm_ptr fsm, Prop_ptr rewritten, int k, int l)> problem;
  std::function<void(BeFsm_ptr fsm)> prepare;
  std::function<void(BeFsm_ptr fsm)> finish;
  int cnf_polarity_of_dumps;
};
int bmc_solve_ltl_by_bounds(KorvuEnv_ptr env, Prop_ptr prop, const int k, const int relative_loop,
                            const bool must_inc_length, const bool must_solve,
                            const Bmc_DumpType dump_type, const char* dump_fname_template,
                            const BmcLtlEngine& engine);
// The negation normal form of the negated property over the BDD encoding.
node_ptr bmc_negated_nnf(KorvuEnv_ptr env, Prop_ptr prop);

#endif
