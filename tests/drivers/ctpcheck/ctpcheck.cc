// Test driver of trace property sets: reads a finite model, has the BDD
// checker find counterexamples to its LTL properties (written as XML to
// <prefix>N.xml, N the trace's number), then relates the model's
// invariants to all those traces and prints the report.
//
//   ctpcheck [-smt] [-k KIND] [-twice] [-no-boolean] model.smv prefix
//
//   -smt    checks with the SMT encoder instead of the SAT solver
//   -k      the report kind (1 by property, 2 by trace, 3 XML; default 2)
//   -twice  runs a second time with the same lists
//   -no-boolean  leaves the Boolean model unbuilt (it is built for SAT)
//
// On standard output, after the LTL verdicts: "-- relation", the index of
// each invariant ("invariant N", in the model's order), then per run the
// report and the run's result ("result N") on a line of its own. Exit status 0 when the run ended,
// 1 when the model does not read, a trace cannot be written or the run failed, 2 on a bad command
// line.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/ctp/ctp.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/trace_files.h"
#include "tests/drivers/read_smv.h"
#include "tests/drivers/serve.h"

namespace {

struct Args {
  bool use_smt = false;
  bool twice = false;
  bool boolean_model = true;
  int kind = CTP_REPORT_BY_TRACE;
  const char* model = nullptr;
  const char* prefix = nullptr;
};

bool parse_args(int argc, char** argv, Args* a) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (strcmp(argv[i], "-smt") == 0) {
      a->use_smt = true;
    } else if (strcmp(argv[i], "-twice") == 0) {
      a->twice = true;
    } else if (strcmp(argv[i], "-no-boolean") == 0) {
      a->boolean_model = false;
    } else if (strcmp(argv[i], "-k") == 0 && i + 1 < argc) {
      a->kind = atoi(argv[++i]);
    } else {
      return false;
    }
  }
  if (argc - i != 2) return false;
  a->model = argv[i];
  a->prefix = argv[i + 1];
  return true;
}

// A list of the driver's that outlives a failed run.
struct OwnedList {
  Olist_ptr list = Olist_create();
  OwnedList() = default;
  OwnedList(const OwnedList&) = delete;
  OwnedList& operator=(const OwnedList&) = delete;
  ~OwnedList() { Olist_destroy(list); }
};

int relate(KorvuEnv_ptr env, const Args& a) {
  auto* db = prob_env_prop_db(env);
  PropDbAccessor_verify_all_type(db, Prop_Ltl);
  if (!write_xml_traces(env, a.prefix)) return 1;
  OwnedList props;
  NodeList_ptr invars = PropDbAccessor_get_props_of_type(db, Prop_Invar);
  auto* streams = node_env_streams(env);
  // Showing traces leaves the output indented, as after the core's checks.
  StreamMgr_reset_indent_size(streams);
  StreamMgr_print_output(streams, "-- relation\n");
  NODE_LIST_FOREACH(invars, it) {
    auto* p = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(invars, it));
    StreamMgr_print_output(streams, "invariant %d\n", Prop_get_index(p));
    Olist_append(props.list, p);
  }
  NodeList_destroy(invars);
  OwnedList traces;
  auto* mgr = trace_env_trace_mgr(env);
  for (int i = 0; i < TraceMgr_get_size(mgr); ++i) {
    Olist_append(traces.list, TraceMgr_get_trace_at_index(mgr, i));
  }
  for (int run = 0; run < (a.twice ? 2 : 1); ++run) {
    const int result = Ctp_run(env, streams, props.list, traces.list, a.use_smt, a.kind);
    StreamMgr_print_output(streams, "\nresult %d\n", result);
  }
  return 0;
}

}  // namespace

static int run_once(int argc, char** argv) {
  Args a;
  if (!parse_args(argc, argv, &a)) {
    fprintf(stderr, "usage: ctpcheck [-smt] [-k KIND] [-twice] [-no-boolean] model.smv prefix\n");
    return 2;
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  set_input_file(node_env_options(env), a.model);
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!driver_read_smv(env, a.model, SmvStage::built)) return;
    // What a user builds before checking with the SAT solver.
    if (!a.use_smt && a.boolean_model && Compile_create_boolean_model(env) != 0) return;
    status = relate(env, a);
  });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}

int main(int argc, char** argv) {
  return driver_main(argc, argv, run_once);
}
