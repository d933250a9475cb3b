// Test driver of PSL satisfiability and of the SONF printing.
//
//   pslsat [-s bdd|sat] [-v VARIANT] [-t SECONDS] model.smv
//   pslsat -w 1|2 -o out.smv model.smv
//
// With -s (the default is sat), every PSLSPEC is decided by the
// satisfiability check over the prime implicants of its Boolean
// abstraction, searched by BDDs or by SAT bounded model checking, and
// "-- specification P is true" or "is false" is printed ("is unknown" when
// a budget ended the search). -v sets one option of the check: noba,
// feedback, date07, ltl_modules, autlib or monolithic. -t is the CPU-time
// budget of each search.
//
// With -w, for every PSLSPEC the flattened model followed by the SONF text
// of the property's negation is written, so that the core's LTL check of
// the written model gives the verdict the core gives on the PSLSPEC: -w 1
// selects the separated normal form of the fixed-point normalisation, -w 2
// that of the DATE07 scheme. The file holds the model and the text of the
// last property (each property's text replaces the one before).
//
// Exit status: 0 when every property was decided or written, 1 when one
// was refused (its message on the error stream; the driver goes on with
// the next) or the model does not read, 2 on a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/bapsl/BaPsl.h"
#include "tabri/core/sugar/sugarSONF.h"
#include "tabri/core/sugar/sugarSONF_date07.h"
#include "tests/drivers/read_smv.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/serve.h"

namespace {

struct Args {
  int scheme = 0;
  const char* output = nullptr;
  const char* model = nullptr;
  bool search_given = false;
  BaPslCheckPslSpecBaOpts check;
};

int usage() {
  fputs(
      "usage: pslsat [-s bdd|sat] [-v noba|feedback|date07|ltl_modules|autlib|monolithic] "
      "[-t SECONDS] model.smv\n       pslsat -w 1|2 -o out.smv model.smv\n",
      stderr);
  return 2;
}

struct Variant {
  const char* name;
  bool BaPslCheckPslSpecBaOpts::*flag;
};
const Variant kVariants[] = {
    {"noba", &BaPslCheckPslSpecBaOpts::noba},
    {"feedback", &BaPslCheckPslSpecBaOpts::feedback},
    {"date07", &BaPslCheckPslSpecBaOpts::date07},
    {"ltl_modules", &BaPslCheckPslSpecBaOpts::ltl_modules},
    {"autlib", &BaPslCheckPslSpecBaOpts::autlib},
    {"monolithic", &BaPslCheckPslSpecBaOpts::monolithic},
};

bool set_variant(const char* name, BaPslCheckPslSpecBaOpts* opts) {
  for (const Variant& v : kVariants) {
    if (strcmp(v.name, name) == 0) {
      opts->*v.flag = true;
      return true;
    }
  }
  return false;
}

bool parse(int argc, char** argv, Args* args) {
  BaPslCheckPslSpecBaOpts_init(&args->check);
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool has_value = i + 1 < argc;
    if (strcmp(a, "-s") == 0 && has_value) {
      const char* s = argv[++i];
      if (strcmp(s, "bdd") != 0 && strcmp(s, "sat") != 0) return false;
      args->check.use_bdd = strcmp(s, "bdd") == 0;
      args->search_given = true;
    } else if (strcmp(a, "-v") == 0 && has_value) {
      if (!set_variant(argv[++i], &args->check)) return false;
      args->search_given = true;
    } else if (strcmp(a, "-t") == 0 && has_value) {
      char* end = nullptr;
      const long t = strtol(argv[++i], &end, 10);
      if (*end != '\0' || t < 1 || t > 1000000) return false;
      args->check.search_timeout = static_cast<int32_t>(t);
      args->search_given = true;
    } else if (strcmp(a, "-w") == 0 && has_value) {
      const char* w = argv[++i];
      if (strcmp(w, "1") != 0 && strcmp(w, "2") != 0) return false;
      args->scheme = w[0] - '0';
    } else if (strcmp(a, "-o") == 0 && has_value) {
      args->output = argv[++i];
    } else if (a[0] != '-' && args->model == nullptr) {
      args->model = a;
    } else {
      return false;
    }
  }
  if (args->model == nullptr) return false;
  if (args->scheme == 0) return args->output == nullptr;
  return args->output != nullptr && !args->search_given;
}

// The model and the SONF text of the negation of e, on the output stream
// redirected to path.
bool write_sonf(KorvuEnv_ptr env, int scheme, node_ptr e, const char* path) {
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* out = fopen(path, "w");
  if (out == nullptr) return false;
  SymbTable_ptr st = compile_env_symb_table(env);
  auto* fh = compile_env_flat_hierarchy(env);
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  bool done = Compile_WriteFlattenFsm(env, out, st, layers, "MODULE main", fh, true) == 0;
  // Detached, not replaced: replacing a stream closes it.
  FILE* saved = StreamMgr_reset_output_stream(streams);
  StreamMgr_set_output_stream(streams, out);
  const bool printed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!done) return;
    auto* enc = enc_env_bool_encoder(env);
    done = (scheme == 1 ? psl_print_SONF_internal(env, e, 1, 0, 0, 0, 1, 0, 0)
                        : psl_print_SONF_DATE_internal(enc, e, 1, 0, 0, 0, 0)) == 0;
  });
  StreamMgr_reset_output_stream(streams);
  StreamMgr_set_output_stream(streams, saved);
  return fclose(out) == 0 && printed && done;
}

// The main module's property body, or null (a property of a submodule).
node_ptr main_body(Prop_ptr prop) {
  node_ptr e = Prop_get_expr_core_for_coi(prop);
  if (e != nullptr && node_get_type(e) == CONTEXT && car(e) == nullptr) e = cdr(e);
  return e == nullptr || node_get_type(e) == CONTEXT ? nullptr : e;
}

// Runs each(prop, text) on every PSLSPEC in order; each returns false when
// the property failed. 0 when none failed, else 1.
template <typename Each>
int for_each_pslspec(KorvuEnv_ptr env, Each each) {
  PropDbAccessor_ptr dba = prob_env_prop_db(env);
  NodeList_ptr props = PropDbAccessor_prepare_prop_list(dba, Prop_Psl);
  int status = 0;
  NODE_LIST_FOREACH(props, iter) {
    Prop_ptr prop = PROP(NodeList_get_elem_at(props, iter));
    char* text = Prop_get_text(prop);
    if (!each(prop, text)) status = 1;
    MMfree(text);
  }
  NodeList_destroy(props);
  return status;
}

int decide_all(KorvuEnv_ptr env, const Args& args) {
  StreamMgr_ptr streams = node_env_streams(env);
  return for_each_pslspec(env, [&](Prop_ptr prop, const char* text) {
    Prop_set_status(prop, Prop_Unchecked);
    const bool decided = ErrorMgr_protect(node_env_error_mgr(env),
                                          [&] { BaPsl_check_pslspec_ba(env, prop, &args.check); });
    if (!decided) {
      StreamMgr_print_error(streams, "pslsat: %s could not be decided\n", text);
      return false;
    }
    const Prop_Status verdict = Prop_get_status(prop);
    StreamMgr_print_output(streams, "-- specification %s is %s\n", text,
                           verdict == Prop_True    ? "true"
                           : verdict == Prop_False ? "false"
                                                   : "unknown");
    return true;
  });
}

int write_all(KorvuEnv_ptr env, const Args& args) {
  StreamMgr_ptr streams = node_env_streams(env);
  return for_each_pslspec(env, [&](Prop_ptr prop, const char* text) {
    // Only the main module's properties, whose names need no context.
    node_ptr e = main_body(prop);
    if (e != nullptr && write_sonf(env, args.scheme, e, args.output)) return true;
    StreamMgr_print_error(streams, "pslsat: the SONF text of %s could not be written\n", text);
    return false;
  });
}

}  // namespace

static int run_once(int argc, char** argv) {
  Args args;
  if (!parse(argc, argv, &args)) return usage();
  KorvuEnv_ptr env = tesk_lib_env_create();
  set_input_file(node_env_options(env), args.model);
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    const bool sat = args.scheme == 0 && !args.check.use_bdd;
    if (!driver_read_smv(env, args.model, sat ? SmvStage::boolean : SmvStage::built)) return;
    if (sat && Bmc_Pkg_bmc_setup(env, false) != 0) return;
    status = args.scheme == 0 ? decide_all(env, args) : write_all(env, args);
  });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}

int main(int argc, char** argv) {
  return driver_main(argc, argv, run_once);
}
