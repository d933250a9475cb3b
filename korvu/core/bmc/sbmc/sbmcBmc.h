// The non-incremental SBMC check of LTL properties with past operators.
#ifndef KORVU_CORE_BMC_SBMC_SBMC_BMC_H
#define KORVU_CORE_BMC_SBMC_SBMC_BMC_H

#include "korvu/core/bmc/bmcDump.h"
#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

// 0 done (the verdict, if any, in the property), 1 no solver.
int Bmc_SBMCGenSolveLtl(KorvuEnv_ptr env, Prop_ptr prop, const int k, const int relative_loop,
                        const bool must_inc_length, const bool must_solve,
                        const Bmc_DumpType dump_type, const char* dump_fname_template);

// PSL properties of the LTL subset: 0 done, 1 another kind of property or
// a failed check.
int Sbmc_Gen_check_psl_property(KorvuEnv_ptr env, Prop_ptr prop, bool dump_prob, bool inc_sat,
                                bool single_prob, int k, int rel_loop);

// The NNF of NOT property AND G F j for each propositional justice j.
node_ptr sbmc_make_boolean_formula(BddEnc_ptr bdd_enc, Prop_ptr prop);

#endif
