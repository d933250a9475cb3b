// Many small satisfiability questions in one environment, as a session of
// contract checks asks them: the time per check and the live decision
// diagram nodes must stay flat, whatever the number of checks before.
//
//   sat-loop [-bmc] [N]
//
// It compiles a small contract model (a system refining two leaves) and
// asks N questions (default 1000) over it with the BDD engine (-bmc: SAT
// bounded model checking), cycling through a table of formulas of known
// answers. Every 100 checks it prints the CPU milliseconds per check of the
// last hundred, the live nodes of the decision diagram manager, the traces
// registered and the resident memory. A wrong answer stops the run with
// status 1.

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tesk/core/TeskCompile.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/teskSat.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

const char* const kModel =
    "COMPONENT system\n"
    "  INTERFACE\n"
    "    INPUT PORT i: boolean;\n"
    "    OUTPUT PORT o: boolean;\n"
    "  REFINEMENT\n"
    "    SUB a : A;\n"
    "    SUB b : A;\n"
    "    CONNECTION a.x := i;\n"
    "    CONNECTION b.x := a.y;\n"
    "    CONNECTION o := b.y;\n"
    "COMPONENT A\n"
    "  INTERFACE\n"
    "    INPUT PORT x: boolean;\n"
    "    OUTPUT PORT y: boolean;\n";

struct Question {
  const char* formula;
  int answer;  // of an unbounded engine
};

// Answers known by construction: o is b.y, a.x is i, b.x is a.y.
const Question kQuestions[] = {
    {"G i", TESK_SAT_SAT},
    {"F (i & !a.x)", TESK_SAT_UNSAT},
    {"G (o = b.y) & F o & F !o", TESK_SAT_SAT},
    {"G F i & F G !i", TESK_SAT_UNSAT},
    {"G (i -> X !i) & G (!i -> X i)", TESK_SAT_SAT},
    {"F (b.x != a.y)", TESK_SAT_UNSAT},
};

long resident_kb() {
  FILE* f = fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f != nullptr) {
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
  }
  return resident * 4;
}

}  // namespace

int main(int argc, char** argv) {
  bool bmc = false;
  int n = 1000;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-bmc") == 0) {
      bmc = true;
    } else {
      n = atoi(argv[i]);
    }
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  OptsHandler_set_bool_option_value(node_env_options(env), TESK_DISCRETE_TIME, true);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  node_ptr parsed = nullptr;
  TeskSpec_ptr spec = nullptr;
  if (!ErrorMgr_protect(errors,
                        [&] {
                          if (TeskParser_ReadKYVFromString(env, kModel, false, &parsed) != 0)
                            ErrorMgr_korvu_exit(errors, 1);
                          spec = TeskCompile_compile(TeskSpec_create(env), parsed);
                        }) ||
      spec == nullptr) {
    fprintf(stderr, "the model does not compile\n");
    return 1;
  }
  TeskSpec_normalize(spec);
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  std::vector<node_ptr> formulas;
  for (const Question& q : kQuestions) {
    node_ptr f = Compile_compile_spec_from_string(env, TeskComponent_get_symb_table(system),
                                                  q.formula, Prop_Ltl);
    if (node_get_type(f) == CONTEXT) f = cdr(f);
    formulas.push_back(f);
  }
  auto* traces = trace_env_trace_mgr(env);
  printf("%8s %12s %12s %8s %10s\n", "checks", "ms/check", "live nodes", "traces", "rss kB");
  int status = 0;
  clock_t start = clock();
  for (int i = 0; i < n && status == 0; ++i) {
    const int q = i % static_cast<int>(formulas.size());
    int answer = 0;
    if (!ErrorMgr_protect(errors, [&] {
          answer = TeskSat_check_satisfiability(spec, system, formulas[q],
                                                bmc ? TESK_ALGO_BMC : TESK_ALGO_BDD,
                                                TESK_SAT_REFINEMENT_PROBLEM);
        })) {
      fprintf(stderr, "check %d failed\n", i);
      status = 1;
      break;
    }
    const int expected = kQuestions[q].answer;
    const bool right = answer == expected ||
                       (bmc && expected == TESK_SAT_UNSAT && answer == TESK_SAT_UNSAT_UP_TO_BOUND);
    if (!right) {
      fprintf(stderr, "%s: answer %d, expected %d\n", kQuestions[q].formula, answer, expected);
      status = 1;
    }
    if ((i + 1) % 100 == 0) {
      const double ms = 1000.0 * static_cast<double>(clock() - start) / CLOCKS_PER_SEC / 100;
      auto* dd = dd_env_dd_mgr(env);
      printf("%8d %12.2f %12d %8d %10ld\n", i + 1, ms, get_dd_nodes_allocated(dd),
             TraceMgr_get_size(traces), resident_kb());
      fflush(stdout);
      start = clock();
    }
  }
  TeskSpec_destroy(spec);
  tesk_lib_env_destroy(env);
  return status;
}
