// LTL properties checked by the SMT bounded engines next to the BDD LTL
// checker: the model through the BMC set-up, the BDD checker's verdict, and
// the replay of an SMT counterexample with the SMT trace executor.
#ifndef TESTS_UNIT_TABRI_CORE_QUENDLE_BMC_SMT_LTL_TEST_ENV_H
#define TESTS_UNIT_TABRI_CORE_QUENDLE_BMC_SMT_LTL_TEST_ENV_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"

class SmtLtlTestEnv : public BmcSetupTestEnv {
 protected:
  void setup(const std::string& model) {
    ASSERT_NO_FATAL_FAILURE(build(model));
    Quendle_init_opt(env);
    unset_brox_native_word_support(opts);
  }

  Prop_Status bdd_verdict(const char* formula) {
    unset_counter_examples(opts);
    Prop_ptr p = property(formula, Prop_Ltl);
    Ltl_CheckLtlSpec(env, p);
    set_counter_examples(opts);
    output();
    return Prop_get_status(p);
  }

  // Every step of the trace replays on the model.
  void expect_executes(Trace_ptr trace) {
    ASSERT_NE(trace, nullptr);
    BroxEnc_ptr enc = brox_bmc_new_encoder(bdd_enc());
    SexpFsm_ptr sexp = fsm_env_sexp_fsm(env);
    CompleteTraceExecutor_ptr executor = SMTCompleteTraceExecutor_create(sexp, enc);
    FILE* log = tmpfile();
    BaseTraceExecutor_set_output_stream(executor, log);
    BaseTraceExecutor_set_error_stream(executor, log);
    int executed = -1;
    EXPECT_TRUE(CompleteTraceExecutor_execute(executor, trace, &executed)) << read_all(log);
    EXPECT_EQ(executed, static_cast<int>(Trace_get_length(trace)));
    fclose(log);
    BaseTraceExecutor_destroy(executor);
    BroxEnc_destroy(enc);
  }
};

struct LassoModel {
  const char* name;
  const char* text;
};

// Lasso-shaped runs: a counter that wraps, a free choice, inputs.
inline const LassoModel kLassoModels[] = {
    {"ring", "MODULE main\nVAR n : 0..3;\nASSIGN init(n) := 0;\nnext(n) := (n + 1) mod 4;\n"},
    {"choice",
     "MODULE main\nVAR s : {idle, busy, done};\nASSIGN init(s) := idle;\n"
     "next(s) := case s = idle : {idle, busy}; s = busy : done; TRUE : idle; esac;\n"},
    {"inputs",
     "MODULE main\nVAR b : boolean; c : boolean;\nIVAR i : boolean;\n"
     "ASSIGN init(b) := FALSE; init(c) := FALSE;\nnext(b) := i; next(c) := b;\n"},
};

#endif
