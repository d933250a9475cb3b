// SERE bounded model checking: is there a path of the model on which a PSL
// sequential extended regular expression matches? The model's path is
// itself written as a SERE and intersected with the property's, and the
// intersection is encoded interval by interval, each sub-SERE's length
// range cutting away intervals of impossible length.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_SERE_H
#define TABRI_CORE_QUENDLE_BMC_BMC_SERE_H

#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct Prop_TAG* Prop_ptr;

// The witness problem of bound k (FALSE for k = 0): a path of k
// transitions from an initial state matching the SERE and ending in a
// state where final holds. Null when the SERE holds an operator the
// encoding does not handle. The SERE's propositions are flattened core
// expressions.
node_ptr Brox_Bmc_Gen_SereProblem(BroxEnc_ptr enc, SexpFsm_ptr fsm, node_ptr sere, node_ptr final,
                                  int k);
// The SERE (over flattened core propositions) matches the letters at times
// from .. to-1 within bound k; null for an unhandled operator.
node_ptr Brox_Bmc_Gen_SereSat(KorvuEnv_ptr env, node_ptr sere, int k, int from, int to);
// The memoised length range TWODOTS(NUMBER min, NUMBER max), max -1 for
// unbounded; null (with a message on the error stream) for an unhandled
// operator.
node_ptr brox_bmc_gen_seresat_range_compute(KorvuEnv_ptr env, node_ptr sere);
// Frees the environment's memo.
void brox_bmc_gen_seresat_range_memoization_quit(KorvuEnv_ptr env);

// The SERE loop on the encoder, bounds 0 .. max_k: 0 when it ran, 1 when a
// bound's problem cannot be built. A witness makes the property True.
int BroxBmc_GenSolveSere(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int max_k, bool solve,
                         int lemma_span, const char* dump_template, int dump_format);
// The same on an encoder of its own; 1 also when an error interrupted it.
int Quendle_bmc_check_sere(KorvuEnv_ptr env, Prop_ptr prop, int k, int lemma_span, bool dump_only,
                           int dump_format, const char* dump_template);
int Quendle_bmc_check_sere_props(KorvuEnv_ptr env, NodeList_ptr props, int k, int lemma_span,
                                 bool dump_only, int dump_format, const char* dump_template);

#endif
