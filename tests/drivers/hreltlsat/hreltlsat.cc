// Test driver: reads an HRELTL specification in the reader's syntax,
// prints its fragment, then either writes it back with the HRELTL writer
// or asks whether it is satisfiable.
//
//   hreltlsat [-a bmc|fair_bmc|ic3] [-k N] [-m] [-f] [-q] [-r] [-v N] [--dump SMT2] [--write] FILE
//   hreltlsat --allsat FILE
//
// -k: the bound (10 by default); -m: search only the bound; -f: check
// even when the properties are TRUE; -q: quiet result lines; -r: check
// twice in a row in the same environment (the verdicts must agree); -v:
// the verbosity of the check; --dump: write each bounded problem solved to
// the file as SMT-LIB 2 (the last stays). Properties must be well typed.
//
// --allsat abstracts the theory predicates of the properties into Boolean
// variables and prints "groups N" (predicate groups sharing no variable),
// one line "pred NAME PREDICATE" per predicate, one line "bool NAME" per
// Boolean variable that the predicates read (the constraint ties them to
// the predicates), and, when there are at most 12 of both, one line
// "allows BITS 0|1" per assignment of their variables (bit i the i-th
// predicate, then the Boolean variables in their order) saying whether the
// all-SAT constraint admits it.
// Prints "fragment: " and the fragment's name, then "status N" after each
// check (the witness before it when there is one).
//
// Exit status: 0 when the check ran, 1 when reading or checking failed, 2
// on a usage error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/hrc/dumpers/HrcDumper.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/hreltl/BroxLtlSat.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlDiscretizer.h"
#include "senvil/core/hreltl/HreltlSat.h"
#include "senvil/core/hreltl/dumpers/HrcDumperHreltl.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/serve.h"

namespace {

int usage() {
  fputs(
      "usage: hreltlsat [-a bmc|fair_bmc|ic3] [-k N] [-m] [-f] [-q] [-r] [-v N] [--dump SMT2] "
      "[--write] FILE\n"
      "       hreltlsat --allsat FILE\n",
      stderr);
  return 2;
}

struct Args {
  int algorithm = HRELTL_SAT_BMC;
  int bound = 10;
  bool only_max = false;
  bool force = false;
  bool quiet = false;
  bool twice = false;
  bool write = false;
  bool allsat = false;
  const char* dump = nullptr;
  int verbosity = 0;
  const char* file = nullptr;
};

int algorithm_of(const char* name) {
  if (strcmp(name, "bmc") == 0) return HRELTL_SAT_BMC;
  if (strcmp(name, "fair_bmc") == 0) return HRELTL_SAT_FAIR_BMC;
  if (strcmp(name, "ic3") == 0) return HRELTL_SAT_IC3;
  return -1;
}

// Every property must be a well-typed Boolean formula (the type checker
// reports the first violation).
bool well_typed(Hreltl_ptr spec, SymbTable_ptr st) {
  TypeChecker_ptr tc = SymbTable_get_type_checker(st);
  for (Oiter it = Hreltl_get_hreltl_properties_iter(spec); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr formula = car(static_cast<node_ptr>(Oiter_element(it)));
    if (formula == nullptr) continue;
    if (!SymbType_is_boolean(TypeChecker_get_expression_type(tc, formula, nullptr))) return false;
  }
  return true;
}

// The variables of a Boolean combination that are not in the assignment
// (the Boolean model variables read inside predicates), appended to out in
// the order the formula first names them, each once.
void free_variables(node_ptr e, const std::map<node_ptr, bool>& assignment,
                    std::vector<node_ptr>* out) {
  switch (node_get_type(e)) {
    case TRUE:
    case FALSE:
      return;
    case NOT:
      free_variables(car(e), assignment, out);
      return;
    case AND:
    case OR:
    case IMPLIES:
    case IFF:
      free_variables(car(e), assignment, out);
      free_variables(cdr(e), assignment, out);
      return;
    default:
      if (assignment.count(e) == 0 && std::find(out->begin(), out->end(), e) == out->end())
        out->push_back(e);
  }
}

// The value of a Boolean combination of predicate variables under the
// assignment.
bool holds(node_ptr e, const std::map<node_ptr, bool>& assignment) {
  switch (node_get_type(e)) {
    case TRUE:
      return true;
    case FALSE:
      return false;
    case NOT:
      return !holds(car(e), assignment);
    case AND:
      return holds(car(e), assignment) && holds(cdr(e), assignment);
    case OR:
      return holds(car(e), assignment) || holds(cdr(e), assignment);
    case IMPLIES:
      return !holds(car(e), assignment) || holds(cdr(e), assignment);
    case IFF:
      return holds(car(e), assignment) == holds(cdr(e), assignment);
    default:
      return assignment.at(e);
  }
}

void print_allsat(KorvuEnv_ptr env, Hreltl_ptr spec) {
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  auto* st = compile_env_symb_table(env);
  hreltl_set_up_encodings(env);
  hreltl_commit_layer_named(env, HRELTL_PROBLEM_LAYER);
  SymbLayer_ptr layer =
      SymbTable_create_layer(st, "__HRELTL_SMT_TRANSLATE__", SYMB_LAYER_POS_DEFAULT);
  BroxLtlSat_ptr t = BroxLtlSat_translator_create(Brox_get_brox_encoding(env), layer);
  for (Oiter it = Hreltl_get_hreltl_properties_iter(spec); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr flat = Compile_FlattenSexp(st, car(static_cast<node_ptr>(Oiter_element(it))), nullptr);
    BroxLtlSat_translator_smt_to_bool(env, t, flat, nullptr);
  }
  StreamMgr_print_output(streams, "groups %zu\n", BroxLtlSat_translator_get_groups(t).size());
  const auto& var_pred = BroxLtlSat_translator_get_var_pred(t);
  for (const auto& [var, pred] : var_pred) {
    StreamMgr_nprint_output(streams, printer, "pred %N %N\n", var, pred);
  }
  node_ptr allowed = car(BroxLtlSat_translator_get_allsat_expression(env, t, nullptr));
  // The constraint also reads the Boolean variables of the predicates: they
  // get bits of their own, after the predicates'.
  std::vector<node_ptr> vars;
  std::map<node_ptr, bool> predicates;
  for (const auto& [var, pred] : var_pred) {
    vars.push_back(var);
    predicates[var] = false;
  }
  std::vector<node_ptr> booleans;
  free_variables(allowed, predicates, &booleans);
  for (node_ptr b : booleans) {
    StreamMgr_nprint_output(streams, printer, "bool %N\n", b);
    vars.push_back(b);
  }
  const size_t n = vars.size();
  for (unsigned long bits = 0; n <= 12 && bits < (1ul << n); ++bits) {
    std::map<node_ptr, bool> assignment;
    std::string text;
    for (size_t i = 0; i < n; ++i) {
      const bool value = ((bits >> i) & 1) != 0;
      assignment[vars[i]] = value;
      text += value ? '1' : '0';
    }
    StreamMgr_print_output(streams, "allows %s %d\n", text.c_str(), holds(allowed, assignment));
  }
  BroxLtlSat_translator_destroy(t);
  hreltl_remove_layer_named(env, "__HRELTL_SMT_TRANSLATE__");
  SymbTable_remove_layer(st, layer);
  hreltl_release_encodings(env);
}

int run(KorvuEnv_ptr env, const Args& a, const std::string& text) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  Hreltl_ptr spec = nullptr;
  int result = 1;
  const bool completed = ErrorMgr_protect(errors, [&] {
    if (Hreltl_parser_read_from_string(env, text.c_str()) != 0) return;
    spec = Hreltl_compile(env, Hreltl_parsed_tree());
    auto* st = compile_env_symb_table(env);
    HrcNode_set_symbol_table(HRC_NODE(spec), st);
    hreltl_declare_symbols(HRC_NODE(spec), st, false);
    if (!well_typed(spec, st)) return;
    StreamMgr_print_output(streams, "fragment: %s\n",
                           Hreltl_fragment_to_string(hreltl_decide_fragment(spec)));
    if (a.write) {
      HrcDumper_ptr dumper = HrcDumperHreltl_create(env, StreamMgr_get_output_stream(streams));
      try {
        HreltlHrc_DumpModel(spec, dumper);
      } catch (...) {
        HrcDumper_destroy(dumper);
        throw;
      }
      HrcDumper_destroy(dumper);
      result = 0;
      return;
    }
    if (a.allsat) {
      print_allsat(env, spec);
      result = 0;
      return;
    }
    set_bmc_pb_length(node_env_options(env), a.bound);
    set_verbose_level(node_env_options(env), a.verbosity);
    hreltl_sat_set_dump_file(env, a.dump);
    for (int round = 0; round < (a.twice ? 2 : 1); ++round) {
      hreltl_check_satisfiability(env, spec, a.only_max, a.quiet, a.algorithm, nullptr, a.force);
      StreamMgr_print_output(streams, "status %d\n", Hreltl_get_status(spec));
    }
    set_verbose_level(node_env_options(env), 0);
    hreltl_sat_set_dump_file(env, nullptr);
    result = 0;
  });
  if (spec != nullptr) Hreltl_destroy(spec);
  return completed ? result : 1;
}

}  // namespace

static int run_once(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (strcmp(argv[i], "-a") == 0 && has_value) {
      a.algorithm = algorithm_of(argv[++i]);
      if (a.algorithm < 0) {
        fprintf(stderr, "hreltlsat: unknown algorithm \"%s\"\n", argv[i]);
        return usage();
      }
    } else if (strcmp(argv[i], "-k") == 0 && has_value) {
      a.bound = atoi(argv[++i]);
    } else if (strcmp(argv[i], "-m") == 0) {
      a.only_max = true;
    } else if (strcmp(argv[i], "-f") == 0) {
      a.force = true;
    } else if (strcmp(argv[i], "-q") == 0) {
      a.quiet = true;
    } else if (strcmp(argv[i], "-r") == 0) {
      a.twice = true;
    } else if (strcmp(argv[i], "-v") == 0 && has_value) {
      a.verbosity = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--dump") == 0 && has_value) {
      a.dump = argv[++i];
    } else if (strcmp(argv[i], "--allsat") == 0) {
      a.allsat = true;
    } else if (strcmp(argv[i], "--write") == 0) {
      a.write = true;
    } else if (argv[i][0] != '-' && a.file == nullptr) {
      a.file = argv[i];
    } else {
      return usage();
    }
  }
  if (a.file == nullptr) return usage();
  std::ifstream in(a.file);
  if (!in) {
    fprintf(stderr, "hreltlsat: cannot read %s\n", a.file);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  KorvuEnv_ptr env = tesk_lib_env_create();
  const int status = run(env, a, text.str());
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}

int main(int argc, char** argv) {
  return driver_main(argc, argv, run_once);
}
