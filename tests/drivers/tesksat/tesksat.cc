// Test driver: asks whether an LTL formula over a component of a kyv
// specification is satisfiable, as every contract check does.
//
//   tesksat [-old] [-timed] spec.kyv component algorithm kind formula
//   tesksat -dump [-old] [-fair] [-map file] spec.kyv component kind
//   tesksat [-old] -table spec.kyv table [repeat]
//
// algorithm: bmc, bdd, auto, ic3 or kzeno; kind: refinement, architecture or
// interface. formula is in the model language, over the component's names.
// -old sets "tesk_old_smv_format", -fair "tesk_async_fairness"; the time
// domain is discrete, or timed with -timed (whose witnesses are printed
// with their time elapses and not replayed).
//
// The first form prints the answer (2 unsatisfiable up to the bound,
// 3 satisfiable, 4 unsatisfiable); after 3 it prints the witness, a lasso,
// and, unless the kind is architecture, re-executes it on the flat model
// rebuilt from the component and the formula and prints "replayed".
//
// -dump writes the problem hierarchy of that kind with the SMV hierarchy
// dumper; -map names the file that maps leaves to their implementations,
// which the system hierarchy (kind architecture) embeds.
//
// -table reads lines "expected component kind formula" (expected: the
// answer of an unbounded engine, known by construction; "#" starts a
// comment) and asks each formula with bdd and with bmc, repeat times (1 by
// default). bdd must give the expected answer; bmc the same, except 2 where
// 4 is expected (a bounded search proves nothing); every witness of the
// first round must replay. One line per question; afterwards every witness is printed again
// with the default plugin, to show that all of them outlive their checks.
//
// Exit status 0 on success, 1 when a check failed or a table case went
// wrong, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/hrc/dumpers/HrcDumper.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/reqan/ReqanProxy.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskCompile.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskSpecFlat.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/teskSat.h"
#include "tesk/core/utils/TeskSymbTable.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

int usage() {
  fprintf(stderr,
          "usage: tesksat [-old] [-timed] spec.kyv component algorithm kind formula\n"
          "       tesksat -dump [-old] [-fair] [-map file] spec.kyv component kind\n"
          "       tesksat [-old] -table spec.kyv table [repeat]\n");
  return 2;
}

int algorithm_code(const std::string& name) {
  if (name == "bmc") return TESK_ALGO_BMC;
  if (name == "bdd") return TESK_ALGO_BDD;
  if (name == "auto") return TESK_ALGO_AUTO;
  if (name == "ic3") return TESK_ALGO_IC3;
  if (name == "kzeno") return TESK_ALGO_KZENO;
  return -1;
}

int kind_code(const std::string& name) {
  if (name == "refinement") return TESK_SAT_REFINEMENT_PROBLEM;
  if (name == "architecture") return TESK_SAT_WHOLE_ARCHITECTURE;
  if (name == "interface") return TESK_SAT_INTERFACE_PROBLEM;
  return -1;
}

class Session {
 public:
  Session() : env_(tesk_lib_env_create()) { set(TESK_DISCRETE_TIME, true); }
  ~Session() {
    if (spec_ != nullptr) TeskSpec_destroy(spec_);
    tesk_lib_env_destroy(env_);
  }

  KorvuEnv_ptr env() const { return env_; }
  TeskSpec_ptr spec() const { return spec_; }
  void set(const char* option, bool value) {
    OptsHandler_set_bool_option_value(node_env_options(env_), option, value);
  }

  template <typename Work>
  bool protect(Work&& work) {
    return ErrorMgr_protect(node_env_error_mgr(env_), work);
  }

  bool load(const char* path) {
    node_ptr parsed = nullptr;
    int status = 1;
    if (!protect([&] { status = TeskParser_ReadKYVFromFile(env_, path, false, &parsed); }) ||
        status != 0) {
      return false;
    }
    return protect([&] {
             spec_ = TeskCompile_compile(TeskSpec_create(env_), parsed);
             if (spec_ != nullptr) TeskSpec_normalize(spec_);
           }) &&
           spec_ != nullptr;
  }

  TeskComponent_ptr component(const std::string& name) const {
    return TeskSpec_get_component(spec_, sym_intern(env_, name.c_str()));
  }

  // The formula parsed in the component's symbol table, null when it does
  // not parse (the parser has said why).
  node_ptr formula(TeskComponent_ptr component, const std::string& text) {
    node_ptr expr = nullptr;
    protect([&] {
      expr = Compile_compile_spec_from_string(env_, TeskComponent_get_symb_table(component),
                                              text.c_str(), Prop_Ltl);
    });
    if (expr != nullptr && node_get_type(expr) == CONTEXT) expr = cdr(expr);
    return expr;
  }

  // Re-executes the trace on the BDD machine of the flat model rebuilt from
  // the component and the formula; its loop must close.
  bool replay(TeskComponent_ptr component, node_ptr formula, Trace_ptr trace) {
    if (!Trace_has_loopback(trace)) {
      fprintf(stderr, "the witness has no loop\n");
      return false;
    }
    FlatHierarchy_ptr fh = nullptr;
    if (!protect([&] { fh = TeskSpec_build_flat_hierarchy(spec_, component, formula); })) {
      return false;
    }
    SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
    ReqanProxy_ptr proxy =
        ReqanProxy_create(env_, fh, REQAN_PROXY_TYPE_DISCRETE, REQAN_PROXY_LANGUAGE_DEFAULT, false);
    bool executed = false;
    CompleteTraceExecutor_ptr exec = nullptr;
    protect([&] {
      ReqanProxy_set_up(proxy, REQAN_PROXY_SETUP_BDD);
      exec = BDDCompleteTraceExecutor_create(fsm_env_bdd_fsm(env_), enc_env_bdd_encoder(env_));
      BaseTraceExecutor_set_output_stream(exec, stderr);
      BaseTraceExecutor_set_error_stream(exec, stderr);
      executed = CompleteTraceExecutor_execute(exec, trace, nullptr);
    });
    if (exec != nullptr) BDDCompleteTraceExecutor_destroy(exec);
    ReqanProxy_reset(proxy);
    ReqanProxy_destroy(proxy);
    TeskSymbTable_destroy(st);
    return executed;
  }

  bool timed() const {
    return OptsHandler_get_bool_option_value(node_env_options(env_), TESK_TIMED);
  }

  Trace_ptr last_trace() const {
    TraceMgr_ptr traces = trace_env_trace_mgr(env_);
    return TraceMgr_get_trace_at_index(traces, TraceMgr_get_size(traces) - 1);
  }

 private:
  KorvuEnv_ptr env_;
  TeskSpec_ptr spec_ = nullptr;
};

int ask(Session& s, TeskComponent_ptr component, node_ptr formula, int algorithm, int kind,
        TeskSatResult* answer) {
  return s.protect([&] {
    *answer = TeskSat_check_satisfiability(s.spec(), component, formula, algorithm,
                                           static_cast<TeskSatProblem>(kind));
  })
             ? 0
             : 1;
}

int run_one(Session& s, const std::string& component_name, const std::string& algorithm,
            const std::string& kind, const std::string& text) {
  const int algo = algorithm_code(algorithm);
  const int problem = kind_code(kind);
  if (algo < 0 || problem < 0) return usage();
  TeskComponent_ptr component = s.component(component_name);
  if (component == nullptr) {
    fprintf(stderr, "no component %s\n", component_name.c_str());
    return 1;
  }
  node_ptr formula = s.formula(component, text);
  if (formula == nullptr) return 1;
  TeskSatResult answer;
  if (ask(s, component, formula, algo, problem, &answer) != 0) return 1;
  printf("%d\n", answer);
  fflush(stdout);
  if (answer != TESK_SAT_SAT) return 0;
  TraceMgr_execute_plugin(trace_env_trace_mgr(s.env()), nullptr, -1, -1);
  fflush(stdout);
  // A timed witness is replayed over the untimed model, which is gone with
  // the check.
  if (problem == TESK_SAT_WHOLE_ARCHITECTURE || s.timed()) return 0;
  if (!s.replay(component, formula, s.last_trace())) return 1;
  printf("replayed\n");
  return 0;
}

int dump(Session& s, const std::string& component_name, const std::string& kind,
         const std::string& map) {
  TeskComponent_ptr component = s.component(component_name);
  const int problem = kind_code(kind);
  if (problem < 0) return usage();
  if (component == nullptr) {
    fprintf(stderr, "no component %s\n", component_name.c_str());
    return 1;
  }
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(s.spec(), TeskComponent_get_name(component));
  HrcNode_ptr root = nullptr;
  const bool built = s.protect([&] {
    if (!map.empty()) {
      FILE* file = fopen(map.c_str(), "r");
      if (file == nullptr) ErrorMgr_korvu_exit(node_env_error_mgr(s.env()), 1);
      hash_ptr impls = nullptr;
      const bool read =
          s.protect([&] { impls = Tesk_read_component_impl_file(s.spec(), file, false); });
      fclose(file);
      if (!read) ErrorMgr_korvu_exit(node_env_error_mgr(s.env()), 1);
      Tesk2Hrc_set_component2impl_file(translator, impls);
    }
    if (problem == TESK_SAT_REFINEMENT_PROBLEM) {
      root = Tesk2Hrc_build_refinement_problem_hrc(translator);
    } else if (problem == TESK_SAT_INTERFACE_PROBLEM) {
      root = Tesk2Hrc_build_interface_problem_hrc(translator);
    } else {
      root = Tesk2Hrc_get_hrc_node(translator);
    }
  });
  Tesk2Hrc_destroy(translator);
  if (!built) return 1;
  HrcDumper_ptr dumper = HrcDumperSmv_create(s.env(), stdout);
  Hrc_DumpModel(root, dumper);
  HrcDumper_destroy(dumper);
  HrcNode_destroy_recur(root);
  return 0;
}

struct TableCase {
  int expected;
  std::string component;
  std::string kind;
  std::string formula;
};

bool read_table(const char* path, std::vector<TableCase>* cases) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    TableCase c;
    if (!(words >> c.expected >> c.component >> c.kind) || kind_code(c.kind) < 0) {
      fprintf(stderr, "bad table line: %s\n", line.c_str());
      return false;
    }
    std::getline(words >> std::ws, c.formula);
    cases->push_back(c);
  }
  return true;
}

int table(Session& s, const char* path, int repeat) {
  std::vector<TableCase> cases;
  if (!read_table(path, &cases)) return 2;
  int failures = 0;
  for (int round = 0; round < repeat; ++round) {
    for (const TableCase& c : cases) {
      TeskComponent_ptr component = s.component(c.component);
      node_ptr formula = component != nullptr ? s.formula(component, c.formula) : nullptr;
      if (formula == nullptr) {
        fprintf(stderr, "cannot ask %s over %s\n", c.formula.c_str(), c.component.c_str());
        return 1;
      }
      TeskSatResult by_bdd, by_bmc;
      bool ok = ask(s, component, formula, TESK_ALGO_BDD, kind_code(c.kind), &by_bdd) == 0;
      // The first round replays every witness of a component's own
      // problems (the rebuilt model is the refinement problem); later
      // rounds only ask again.
      const bool replay = round == 0 && kind_code(c.kind) != TESK_SAT_WHOLE_ARCHITECTURE;
      if (ok && replay && by_bdd == TESK_SAT_SAT) {
        ok = s.replay(component, formula, s.last_trace());
      }
      ok = ok && ask(s, component, formula, TESK_ALGO_BMC, kind_code(c.kind), &by_bmc) == 0;
      if (ok && replay && by_bmc == TESK_SAT_SAT) {
        ok = s.replay(component, formula, s.last_trace());
      }
      const bool agree = ok && by_bdd == c.expected &&
                         (by_bmc == c.expected ||
                          (c.expected == TESK_SAT_UNSAT && by_bmc == TESK_SAT_UNSAT_UP_TO_BOUND));
      if (round == 0 || !agree) {
        printf("%s %s %s: bdd %d bmc %d%s\n", c.component.c_str(), c.kind.c_str(),
               c.formula.c_str(), ok ? by_bdd : 0, ok ? by_bmc : 0, agree ? "" : "  WRONG");
      }
      if (!agree) ++failures;
    }
  }
  fflush(stdout);
  // Every witness still prints after all the checks that followed it.
  TraceMgr_ptr traces = trace_env_trace_mgr(s.env());
  for (int i = 0; i < TraceMgr_get_size(traces); ++i) {
    if (TraceMgr_execute_plugin(traces, nullptr, -1, i) != 0) {
      fprintf(stderr, "trace %d does not print\n", i + 1);
      ++failures;
    }
  }
  printf("witnesses: %d\n", TraceMgr_get_size(traces));
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool old_format = false, fair = false, dumping = false, tabling = false, timed = false;
  std::string map;
  while (!args.empty() && args[0][0] == '-') {
    if (args[0] == "-old") {
      old_format = true;
    } else if (args[0] == "-fair") {
      fair = true;
    } else if (args[0] == "-timed") {
      timed = true;
    } else if (args[0] == "-dump") {
      dumping = true;
    } else if (args[0] == "-table") {
      tabling = true;
    } else if (args[0] == "-map" && args.size() > 1) {
      map = args[1];
      args.erase(args.begin());
    } else {
      return usage();
    }
    args.erase(args.begin());
  }
  const size_t wanted = dumping ? 3 : tabling ? 2 : 5;
  if (args.size() != wanted && !(tabling && args.size() == 3)) return usage();
  Session s;
  s.set(TESK_OLD_SMV_FORMAT, old_format);
  s.set(TESK_ASYNC_FAIRNESS, fair);
  if (timed) {
    s.set(TESK_DISCRETE_TIME, false);
    s.set(TESK_TIMED, true);
  }
  if (!s.load(args[0].c_str())) return 1;
  if (dumping) return dump(s, args[1], args[2], map);
  if (tabling) return table(s, args[1].c_str(), args.size() == 3 ? std::stoi(args[2]) : 1);
  return run_one(s, args[1], args[2], args[3], args[4]);
}
