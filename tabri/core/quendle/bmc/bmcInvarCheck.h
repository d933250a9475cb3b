// What every SMT invariant algorithm does around its own search: it acts
// only on an Unchecked property, rewrites it for the encoders it works on,
// takes the model and the invariant P from the rewritten property, and in
// the end copies the verdict back; plus the texts they share. Internal to
// the SMT BMC engines.
#ifndef TABRI_CORE_QUENDLE_BMC_BMC_INVAR_CHECK_H
#define TABRI_CORE_QUENDLE_BMC_BMC_INVAR_CHECK_H

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct BroxPropRewriter_TAG* BroxPropRewriter_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct OStream_TAG* OStream_ptr;

// Registered as false by callers that run an engine on their own behalf.
#define BROX_BMC_SHOW_TRACE_OPTION "brox BMC show trace option"

struct BroxInvarCheck {
  KorvuEnv_ptr env = nullptr;
  // Its monitors are committed to the check's SMT encoders as well.
  BroxPropRewriter_ptr rewriter = nullptr;
  Prop_ptr prop = nullptr;  // the rewritten property: verdicts go here
  SexpFsm_ptr fsm = nullptr;
  node_ptr invariant = nullptr;
};

// The two readings of the show-trace option: hidden only when registered
// and false; shown unless registered and false.
bool brox_bmc_traces_hidden(KorvuEnv_ptr env);

// False (nothing done) when the property is not Unchecked. Otherwise the
// check is open and logs the announcement at verbose level 1.
bool brox_invar_check_open(KorvuEnv_ptr env, Prop_ptr prop, BroxEnc_ptr enc, BroxEnc_ptr enc2,
                           const char* announcement, BroxInvarCheck* check);
// The same whatever the property's status, without announcement.
void brox_invar_check_start(KorvuEnv_ptr env, Prop_ptr prop, BroxEnc_ptr enc, BroxEnc_ptr enc2,
                            BroxInvarCheck* check);
// Copies the verdict back and frees the rewriting.
void brox_invar_check_close(BroxInvarCheck* check);

// Runs work; an error inside closes the check and ends the command with
// status 1 through the error manager.
template <typename Work>
void brox_invar_check_guarded(BroxInvarCheck* check, Work&& work) {
  ErrorMgr_ptr errors = node_env_error_mgr(check->env);
  if (ErrorMgr_protect(errors, work)) return;
  brox_invar_check_close(check);
  ErrorMgr_korvu_exit(errors, 1);
}

// "invariant " and P, on the output stream or on the given one.
void brox_bmc_print_invar(KorvuEnv_ptr env, Prop_ptr prop);
void brox_bmc_print_invar_on(OStream_ptr stream, KorvuEnv_ptr env, Prop_ptr prop);
// With the verbose level above 2, " for " and P on the logger.
void brox_bmc_log_for_invar(KorvuEnv_ptr env, Prop_ptr prop);
// Registers the encoder's model over the model's symbols as a trace of
// times 0 .. k when "counter_examples" is set; the trace manager's index,
// or -1 when none was built.
int brox_bmc_counterexample(BroxInvarCheck* check, BroxEnc_ptr enc, const char* desc, int k);
// Status False with the trace; the verdict line for a counterexample of
// the size when verdict_shown, and then the trace's printout when
// trace_shown.
void brox_bmc_report_false(BroxInvarCheck* check, int trace_index, int size, bool verdict_shown,
                           bool trace_shown);
// Prints "-- as demonstrated by ..." and the trace with the default plugin.
void brox_bmc_print_counterexample(KorvuEnv_ptr env, int trace_index);

#endif
