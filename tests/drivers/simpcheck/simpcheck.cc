// Test driver of the model simplification package: reads and flattens an
// SMV model, builds its scalar state machine and runs one of the package's
// operations on it.
//
//   simpcheck [-v LEVEL] [-r] [-s STEPS] [-a] [-w FILE] model.smv
//
//   -v LEVEL  the verbosity of the package's logs (on standard error)
//   -r        prints the range of every variable
//   -s STEPS  applies the steps (a comma-separated list of "cleanup",
//             "ranges" and "simplifier", "default" for all three in this
//             order, or "" for none) and checks the model's LTLSPECs by BDDs
//             behind them
//   -a        prints the predicate clusters of the model with their
//             predicates; with -w, writes the model abstracted for the
//             clusters that meet the properties' variables instead, after
//             its abstraction map on the standard output
//   -w FILE   writes the model after the steps (by default all three); "-"
//             is the standard output
//
// Exit status 0 on success, 1 when the model does not read or an output
// file cannot be written, 2 on a bad command line.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <string>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/simp/range_red/range.h"
#include "tabri/core/simp/simp.h"
#include "tabri/core/simp/simpAbs.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/read_smv.h"

namespace {

// The range extraction's pass limit for the driver's runs: the default of
// range reduction.
constexpr int kFixpointLimit = 20;

constexpr const char* kDefaultSteps = "cleanup,ranges,simplifier";

struct StepName {
  const char* name;
  int code;
};
constexpr StepName kSteps[] = {
    {"ranges", SIMP_STEP_RANGE_REDUCTION},
    {"simplifier", SIMP_STEP_MODEL_SIMPLIFICATION},
    {"cleanup", SIMP_STEP_CLEANUP},
};

// The step list of a comma-separated text; false on an unknown name.
bool parse_steps(KorvuEnv_ptr env, const char* text, node_ptr* steps) {
  std::string all = strcmp(text, "default") == 0 ? kDefaultSteps : text;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr list = nullptr;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    const std::string word = all.substr(start, end - start);
    int code = -1;
    for (const StepName& s : kSteps) {
      if (word == s.name) code = s.code;
    }
    if (code < 0) {
      fprintf(stderr, "simpcheck: unknown step '%s'\n", word.c_str());
      return false;
    }
    list =
        NodeMgr_cons(nodes, NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(code), nullptr), list);
    start = end + 1;
  }
  *steps = reverse(list);
  return true;
}

FILE* open_output(const char* path) {
  if (strcmp(path, "-") == 0) return stdout;
  FILE* out = fopen(path, "w");
  if (out == nullptr) fprintf(stderr, "%s: %s\n", path, strerror(errno));
  return out;
}

bool close_output(FILE* out, const char* path) {
  const bool ok = out == stdout ? fflush(out) == 0 : fclose(out) == 0;
  if (!ok) fprintf(stderr, "%s: %s\n", path, strerror(errno));
  return ok;
}

// The model after the steps, written as one module.
bool write_model(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr steps, const char* path) {
  FILE* out = open_output(path);
  if (out == nullptr) return false;
  NodeList_ptr tables = NodeList_create();
  SexpFsm_ptr model = Simp_apply_steps(env, fsm, steps, tables);
  SymbTable_ptr st = SexpFsm_get_symb_table(model);
  FlatHierarchy_ptr fh = FlatHierarchy_copy(SexpFsm_get_hierarchy(model));
  FlatHierarchy_set_init(fh, simp_remove_assignments(env, FlatHierarchy_get_init(fh)));
  FlatHierarchy_set_invar(fh, simp_remove_assignments(env, FlatHierarchy_get_invar(fh)));
  FlatHierarchy_set_trans(fh, simp_remove_assignments(env, FlatHierarchy_get_trans(fh)));
  simp_write_model(env, out, st, fh);
  FlatHierarchy_destroy(fh);
  Simp_release_model(fsm, model, tables);
  return close_output(out, path);
}

// The variables of every cluster that shares one with a property.
Set_t kept_clusters(FlatHierarchy_ptr fh) {
  SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
  Set_t spec_vars = Set_MakeEmpty();
  for (node_ptr list : {FlatHierarchy_get_ltlspec(fh), FlatHierarchy_get_invarspec(fh)}) {
    for (node_ptr l = list; l != nullptr; l = cdr(l)) {
      Set_t deps = Formula_GetDependencies(st, car(car(l)), nullptr);
      spec_vars = Set_Union(spec_vars, deps);
      Set_ReleaseSet(deps);
    }
  }
  Set_t clusters = Simp_Abs_compute_clusters(fh);
  Set_t keep = Set_Copy(spec_vars);
  for (Set_Iterator_t it = Set_GetFirstIter(clusters); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    auto cluster = reinterpret_cast<Set_t>(Set_GetMember(clusters, it));
    if (Set_Intersects(cluster, spec_vars)) keep = Set_Union(keep, cluster);
  }
  Set_ReleaseSetOfSet(clusters);
  Set_ReleaseSet(spec_vars);
  return keep;
}

bool abstract_model(KorvuEnv_ptr env, const char* path) {
  auto* fh = compile_env_flat_hierarchy(env);
  auto* st = compile_env_symb_table(env);
  auto* builder = fsm_env_builder(env);
  Simp_Abs_compute_clusters_and_write(env, st, builder, fh, stdout, true, nullptr, nullptr, nullptr,
                                      false, false, nullptr, nullptr);
  if (path == nullptr) return true;
  FILE* out = open_output(path);
  if (out == nullptr) return false;
  Set_t keep = kept_clusters(fh);
  FlatHierarchy_ptr abstract = Simp_Abs_boolean_abstract(env, fh, keep, false, stdout);
  Set_ReleaseSet(keep);
  SymbTable_ptr abstract_st = FlatHierarchy_get_symb_table(abstract);
  simp_write_model(env, out, abstract_st, abstract);
  FlatHierarchy_destroy(abstract);
  SymbTable_destroy(abstract_st);
  return close_output(out, path);
}

struct Options {
  bool ranges = false;
  const char* steps = nullptr;
  bool abstract = false;
  const char* write = nullptr;
  const char* model = nullptr;
  int verbosity = 0;
};

bool parse(int argc, char** argv, Options* o) {
  int c;
  while ((c = getopt(argc, argv, "v:rs:aw:")) != -1) {
    switch (c) {
      case 'v':
        o->verbosity = atoi(optarg);
        break;
      case 'r':
        o->ranges = true;
        break;
      case 's':
        o->steps = optarg;
        break;
      case 'a':
        o->abstract = true;
        break;
      case 'w':
        o->write = optarg;
        break;
      default:
        return false;
    }
  }
  if (optind + 1 != argc) return false;
  o->model = argv[optind];
  return true;
}

bool read_model(KorvuEnv_ptr env, const char* path) {
  set_input_file(node_env_options(env), path);
  // Verdict lines only: the counterexamples are the checker's business.
  unset_counter_examples(node_env_options(env));
  return driver_read_smv(env, path, SmvStage::flattened) && Compile_create_flat_model(env) == 0;
}

// Every variable's range, in the order of the machine's variables.
void print_ranges(KorvuEnv_ptr env, SexpFsm_ptr fsm) {
  hash_ptr ranges = Simp_RangeRed_extract_var_ranges(env, fsm, kFixpointLimit);
  auto* printer = node_env_wff_printer(env);
  NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    VarDomain_ptr d = Simp_RangeRed_get_var_range(ranges, v);
    if (d == nullptr) continue;
    fputs("Range of '", stdout);
    print_node(printer, stdout, v);
    fputs("': ", stdout);
    VarDomain_print(d, stdout);
    fputs("\n", stdout);
  }
  Simp_RangeRed_free_var_ranges(ranges);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    fprintf(stderr, "usage: simpcheck [-v LEVEL] [-r] [-s STEPS] [-a] [-w FILE] model.smv\n");
    return 2;
  }
  KorvuEnv_ptr env = tesk_lib_env_create();
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!read_model(env, o.model)) return;
    // The package's logs only, not the reading's.
    set_verbose_level(node_env_options(env), o.verbosity);
    auto* fsm = fsm_env_sexp_fsm(env);
    if (o.ranges) print_ranges(env, fsm);
    node_ptr steps = nullptr;
    if (!parse_steps(env, o.steps != nullptr ? o.steps : "default", &steps)) return;
    if (o.abstract) {
      if (!abstract_model(env, o.write)) return;
    } else if (o.write != nullptr && !write_model(env, fsm, steps, o.write)) {
      return;
    }
    if (o.steps != nullptr) Simp_check_ltlspec(env, nullptr, steps);
    status = 0;
  });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}
