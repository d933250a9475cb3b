// Test driver: reads an SMV model, instantiates and flattens it, and writes
// the flat model or a dump of the module hierarchy on the standard output.
//
//   smvflat [-dump smv|debug] [-nodag] [-stats] [-twice] [-expand_wordarrays] model.smv
//
// -twice flattens the parsed model a second time in the same session and
// writes it again.
//
// Exit status 0 on success, 1 when reading or flattening failed (the error
// messages are on the standard error), 2 on a usage error.

#include <cstdio>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/array.h"

static void smvflat_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

static void smvflat_quit(KorvuEnv_ptr env) {
  Hrc_quit(env);
}

static FP_V_E smvflat_funs[][2] = {{smvflat_init, smvflat_quit}};

static int smvflat_write(KorvuEnv_ptr env, const char* dump) {
  if (dump != nullptr) {
    return Hrc_dump_model(env, Hrc_dump_format_str_to_enum(dump), stdout, false, true);
  }
  auto* st = static_cast<SymbTable_ptr>(KorvuEnv_get_value(env, ENV_SYMB_TABLE));
  auto* fh = static_cast<FlatHierarchy_ptr>(KorvuEnv_get_value(env, ENV_FLAT_HIERARCHY));
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  const bool ok = ErrorMgr_protect(
      static_cast<ErrorMgr_ptr>(KorvuEnv_get_value(env, ENV_ERROR_MANAGER)),
      [&] { Compile_WriteFlattenModel(env, stdout, st, layers, "MODULE main", fh, false); });
  fflush(stdout);
  return ok ? 0 : 1;
}

static int smvflat_run(KorvuEnv_ptr env, const char* file, const char* dump) {
  if (Parser_ReadSMVFromFile(env, file) != 0) return 1;
  cmp_struct_set_read_model(Compile_get_state(env));
  if (CompileFlatten_flatten_smv(env, false) != 0) return 1;
  return smvflat_write(env, dump);
}

int main(int argc, char** argv) {
  const char* dump = nullptr;
  const char* file = nullptr;
  bool twice = false;
  bool nodag = false;
  bool stats = false;
  bool expand = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-dump" && i + 1 < argc) {
      dump = argv[++i];
    } else if (arg == "-twice") {
      twice = true;
    } else if (arg == "-nodag") {
      nodag = true;
    } else if (arg == "-stats") {
      stats = true;
    } else if (arg == "-expand_wordarrays") {
      expand = true;
    } else if (arg[0] != '-' && file == nullptr) {
      file = argv[i];
    } else {
      fprintf(stderr,
              "usage: smvflat [-dump smv|debug] [-nodag] [-stats] [-twice] "
              "[-expand_wordarrays] model.smv\n");
      return 2;
    }
  }
  if (file == nullptr ||
      (dump != nullptr && Hrc_dump_format_str_to_enum(dump) == HRC_DUMP_FORMAT_INVALID)) {
    fprintf(stderr,
            "usage: smvflat [-dump smv|debug] [-nodag] [-stats] [-twice] "
            "[-expand_wordarrays] model.smv\n");
    return 2;
  }
  KorvuCore_init_data();
  KorvuCore_set_tool_name("smvflat");
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, smvflat_funs, 1);
  auto* opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  set_input_file(opts, file);
  if (nodag) opt_disable_daggifier(opts);
  if (stats) set_daggifier_statistics(opts);
  if (expand) set_expand_wordarrays(opts);
  int status = smvflat_run(env, file, dump);
  if (status == 0 && twice) {
    // Flatten the same parse tree a second time in the same session: drop
    // what the first flattening declared, then start again.
    auto* st = static_cast<SymbTable_ptr>(KorvuEnv_get_value(env, ENV_SYMB_TABLE));
    SymbTable_remove_layer(st, SymbTable_get_layer(st, MODEL_LAYER_NAME));
    HrcNode_cleanup(static_cast<HrcNode_ptr>(KorvuEnv_get_value(env, ENV_HRC_HIERARCHY)));
    CompileFlatten_quit_flattener(env);
    status = CompileFlatten_flatten_smv(env, false) != 0 ? 1 : smvflat_write(env, dump);
  }
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return status;
}
