// Test driver of the SONF printing: for every PSLSPEC of a model, writes
// the flattened model followed by the SONF text of the property's negation
// (its LTL specification and the modules of its suffix-operator automata),
// so that the core's LTL check of the written model gives the verdict the
// core gives on the PSLSPEC.
//
//   pslsat -w 1|2 -o out.smv model.smv
//
// -w 1 selects the separated normal form of the fixed-point normalisation,
// -w 2 that of the DATE07 scheme.
// The file holds the model and the text of the last property (each
// property's text replaces the one before).
//
// Exit status: 0 when every property was written, 1 when one was refused
// (its message on the error stream; the driver goes on with the next) or
// the model does not read, 2 on a bad command line.
#include <cstdio>
#include <cstring>

#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/sugarSONF.h"
#include "tabri/core/sugar/sugarSONF_date07.h"
#include "tests/drivers/read_smv.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

struct Args {
  int scheme = 0;
  const char* output = nullptr;
  const char* model = nullptr;
};

int usage() {
  fputs("usage: pslsat -w 1|2 -o out.smv model.smv\n", stderr);
  return 2;
}

bool parse(int argc, char** argv, Args* args) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool has_value = i + 1 < argc;
    if (strcmp(a, "-w") == 0 && has_value) {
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
  return args->scheme != 0 && args->output != nullptr && args->model != nullptr;
}

// The model and the SONF text of the negation of e, on the output stream
// redirected to path.
bool write_sonf(KorvuEnv_ptr env, int scheme, node_ptr e, const char* path) {
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* out = fopen(path, "w");
  if (out == nullptr) return false;
  SymbTable_ptr st = SYMB_TABLE(KorvuEnv_get_value(env, ENV_SYMB_TABLE));
  auto* fh = static_cast<FlatHierarchy_ptr>(KorvuEnv_get_value(env, ENV_FLAT_HIERARCHY));
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  bool done = Compile_WriteFlattenFsm(env, out, st, layers, "MODULE main", fh, true) == 0;
  // Detached, not replaced: replacing a stream closes it.
  FILE* saved = StreamMgr_reset_output_stream(streams);
  StreamMgr_set_output_stream(streams, out);
  const bool printed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!done) return;
    auto* enc = static_cast<BoolEnc_ptr>(KorvuEnv_get_value(env, ENV_BOOL_ENCODER));
    done = (scheme == 1 ? psl_print_SONF_internal(env, e, 1, 0, 0, 0, 1, 0, 0)
                        : psl_print_SONF_DATE_internal(enc, e, 1, 0, 0, 0, 0)) == 0;
  });
  StreamMgr_reset_output_stream(streams);
  StreamMgr_set_output_stream(streams, saved);
  return fclose(out) == 0 && printed && done;
}

int write_all(KorvuEnv_ptr env, const Args& args) {
  StreamMgr_ptr streams = node_env_streams(env);
  PropDbAccessor_ptr dba = PROP_DB_ACCESSOR(KorvuEnv_get_value(env, ENV_PROP_DB));
  NodeList_ptr props = PropDbAccessor_prepare_prop_list(dba, Prop_Psl);
  int status = 0;
  NODE_LIST_FOREACH(props, iter) {
    Prop_ptr prop = PROP(NodeList_get_elem_at(props, iter));
    node_ptr e = Prop_get_expr_core_for_coi(prop);
    // Only the main module's properties, whose names need no context.
    if (e != nullptr && node_get_type(e) == CONTEXT && car(e) == nullptr) e = cdr(e);
    char* text = Prop_get_text(prop);
    if (node_get_type(e) == CONTEXT || !write_sonf(env, args.scheme, e, args.output)) {
      StreamMgr_print_error(streams, "pslsat: the SONF text of %s could not be written\n", text);
      status = 1;
    }
    MMfree(text);
  }
  NodeList_destroy(props);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!parse(argc, argv, &args)) return usage();
  KorvuEnv_ptr env = tesk_lib_env_create();
  set_input_file(node_env_options(env), args.model);
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!driver_read_smv(env, args.model, SmvStage::built)) return;
    status = write_all(env, args);
  });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}
