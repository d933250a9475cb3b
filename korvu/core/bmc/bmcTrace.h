// Traces from the models of satisfiable SAT problems: a counterexample of
// bound k has the states 0..k; the inputs read at time t are shown in the
// step t + 1 they lead into.
#ifndef KORVU_CORE_BMC_BMC_TRACE_H
#define KORVU_CORE_BMC_BMC_TRACE_H

#include "korvu/core/be/be.h"
#include "korvu/core/utils/Slist.h"

typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct TraceMgr_TAG* TraceMgr_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct SatSolver_TAG* SatSolver_ptr;

Trace_ptr Bmc_create_trace_from_cnf_model(const BeEnc_ptr be_enc, const NodeList_ptr symbols,
                                          const char* desc, const int type,
                                          const Slist_ptr cnf_model, int k);
Trace_ptr Bmc_fill_trace_from_cnf_model(const BeEnc_ptr be_enc, const Slist_ptr cnf_model, int k,
                                        Trace_ptr trace);
Trace_ptr Bmc_fill_trace_from_partial_cnf_model(const BeEnc_ptr be_enc, const Slist_ptr cnf_model,
                                                int k, Trace_ptr trace, bool complete);
void bmc_trace_utils_complete_trace(Trace_ptr trace, const BoolEnc_ptr bool_enc);
// Appends one simulation step: the state of time 1 and the inputs of time 0
// of the model, variables the model leaves open at FALSE or all-zero bits.
void bmc_trace_utils_append_input_state(Trace_ptr trace, const BeEnc_ptr be_enc,
                                        const Slist_ptr cnf_model);

Trace_ptr Bmc_Utils_generate_cntexample(BeEnc_ptr be_enc, SatSolver_ptr solver, be_ptr be_prob,
                                        const int k, const char* trace_name, NodeList_ptr symbols);
Trace_ptr Bmc_Utils_generate_and_print_cntexample(BeEnc_ptr be_enc, TraceMgr_ptr tm,
                                                  SatSolver_ptr solver, be_ptr be_prob, const int k,
                                                  const char* trace_name, NodeList_ptr symbols);
Trace_ptr Bmc_Utils_fill_cntexample(BeEnc_ptr be_enc, SatSolver_ptr solver, const int k,
                                    Trace_ptr trace);

#endif
