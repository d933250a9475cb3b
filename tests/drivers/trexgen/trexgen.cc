// Test driver: writes the stand-alone trace verifier of a finite model and,
// on request, the BDD checker's counterexamples to the model's LTL
// properties as XML traces, so that a test can run the one on the other.
//
//   trexgen model.smv verifier.cc [trace-prefix]
//
// With a prefix, every LTLSPEC is checked with BDDs (verdicts on standard
// output) and trace N is written to <prefix>N.xml. Exit status 0 when all
// was written, 1 when the model does not read, flatten or encode or a file
// cannot be written.

#include <cstdio>
#include <string>

#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "tabri/core/trace_executor/TraceExecutor.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/trace_files.h"
#include "tests/drivers/read_smv.h"

namespace {

// Checks the LTL properties and writes every trace there is as XML.
int write_ltl_traces(KorvuEnv_ptr env, const std::string& prefix) {
  auto* props = prob_env_prop_db(env);
  PropDbAccessor_verify_all_type(props, Prop_Ltl);
  return write_xml_traces(env, prefix) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: trexgen model.smv verifier.cc [trace-prefix]\n");
    return 2;
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  set_input_file(node_env_options(env), argv[1]);
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!driver_read_smv(env, argv[1], SmvStage::built)) return;
    auto* fsm = fsm_env_sexp_fsm(env);
    status = Trace_executor_dump_c(env, fsm, argv[2], false);
    if (status == 0 && argc == 4) status = write_ltl_traces(env, argv[3]);
  });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}
