// Test driver: reads an SMV model, instantiates and flattens it, and writes
// the flat model or a dump of the module hierarchy on the standard output.
//
//   smvflat [-dump smv|debug] [-nodag] [-stats] [-twice] [-expand_wordarrays]
//           [-restrict v,w,...|-] [-obfuscate] [-coi|-global_coi] [-bool] model.smv
//
// -twice flattens the parsed model a second time in the same session and
// writes it again. -restrict writes the model restricted to the listed
// variables ("-": none); -obfuscate writes it with anonymous identifiers and
// then the map; -coi writes the model restricted to the cone of each group
// of properties, -global_coi to the cone of all properties. -bool encodes
// the model and writes its Boolean model.
//
// Exit status 0 on success, 1 when reading or flattening failed (the error
// messages are on the standard error), 2 on a usage error.

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileCone.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compileInspect.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerAtom.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/array.h"
#include "tests/drivers/read_smv.h"

static void smvflat_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

static void smvflat_quit(KorvuEnv_ptr env) {
  Hrc_quit(env);
}

static FP_V_E smvflat_funs[][2] = {{smvflat_init, smvflat_quit}};

struct SmvflatMode {
  const char* dump = nullptr;
  const char* restrict_to = nullptr;
  bool obfuscate = false;
  bool coi = false;
  bool global_coi = false;
  bool boolean = false;
};

// A copy of the hierarchy whose variable set holds only the listed names.
static FlatHierarchy_ptr smvflat_restricted_copy(KorvuEnv_ptr env, FlatHierarchy_ptr fh,
                                                 const std::string& list) {
  std::set<std::string> keep;
  std::stringstream names(list == "-" ? "" : list);
  for (std::string name; std::getline(names, name, ',');) keep.insert(name);
  auto* printer = node_env_wff_printer(env);
  FlatHierarchy_ptr copy = FlatHierarchy_copy(fh);
  Set_t vars = Set_Copy(FlatHierarchy_get_vars(fh));
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    char* text = sprint_node(printer, Set_GetMember(vars, it));
    if (keep.count(text) == 0) FlatHierarchy_remove_var(copy, Set_GetMember(vars, it));
    MMfree(text);
  }
  Set_ReleaseSet(vars);
  return copy;
}

static void smvflat_write_model(KorvuEnv_ptr env, const SmvflatMode& mode) {
  auto* st = compile_env_symb_table(env);
  auto* fh = compile_env_flat_hierarchy(env);
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  if (mode.coi || mode.global_coi) {
    if (mode.coi) {
      Compile_write_properties_coi(env, fh, Prop_NoType, false, nullptr);
    } else {
      auto* streams = node_env_streams(env);
      Compile_write_global_coi_fsm(env, fh, Prop_NoType, StreamMgr_get_output_ostream(streams));
    }
  } else if (mode.restrict_to != nullptr) {
    FlatHierarchy_ptr copy = smvflat_restricted_copy(env, fh, mode.restrict_to);
    Compile_WriteRestrictedFlattenModel(env, stdout, st, layers, "MODULE main", copy, false);
    FlatHierarchy_destroy(copy);
  } else if (mode.obfuscate) {
    NodeAnonymizerAtom_ptr anonymizer = NodeAnonymizerAtom_create(env, "y", 1000);
    Compile_WriteObfuscatedFlattenModel(env, stdout, st, layers, "MODULE main", fh, true, true,
                                        NODE_ANONYMIZER_BASE(anonymizer));
    NodeAnonymizerAtom_destroy(anonymizer);
  } else {
    Compile_WriteFlattenModel(env, stdout, st, layers, "MODULE main", fh, false);
  }
}

static int smvflat_write(KorvuEnv_ptr env, const SmvflatMode& mode) {
  if (mode.boolean) {
    if (Compile_encode_variables(env, nullptr, false) != 0 || Compile_create_flat_model(env) != 0 ||
        Compile_create_boolean_model(env) != 0) {
      return 1;
    }
    return Compile_write_model_flat_bool(env, nullptr, stdout);
  }
  if (mode.dump != nullptr) {
    return Hrc_dump_model(env, Hrc_dump_format_str_to_enum(mode.dump), stdout, false, true);
  }
  const bool ok =
      ErrorMgr_protect(node_env_error_mgr(env), [&] { smvflat_write_model(env, mode); });
  fflush(stdout);
  return ok ? 0 : 1;
}

static int smvflat_run(KorvuEnv_ptr env, const char* file, const SmvflatMode& mode) {
  return driver_read_smv(env, file, SmvStage::flattened) ? smvflat_write(env, mode) : 1;
}

static int smvflat_usage() {
  fprintf(stderr,
          "usage: smvflat [-dump smv|debug] [-nodag] [-stats] [-twice] "
          "[-expand_wordarrays] [-restrict v,w,...|-] [-obfuscate] [-coi|-global_coi] "
          "[-bool] model.smv\n");
  return 2;
}

int main(int argc, char** argv) {
  SmvflatMode mode;
  const char* file = nullptr;
  bool twice = false;
  bool nodag = false;
  bool stats = false;
  bool expand = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-dump" && i + 1 < argc) {
      mode.dump = argv[++i];
    } else if (arg == "-restrict" && i + 1 < argc) {
      mode.restrict_to = argv[++i];
    } else if (arg == "-obfuscate") {
      mode.obfuscate = true;
    } else if (arg == "-coi") {
      mode.coi = true;
    } else if (arg == "-global_coi") {
      mode.global_coi = true;
    } else if (arg == "-bool") {
      mode.boolean = true;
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
      return smvflat_usage();
    }
  }
  if (file == nullptr ||
      (mode.dump != nullptr && Hrc_dump_format_str_to_enum(mode.dump) == HRC_DUMP_FORMAT_INVALID)) {
    return smvflat_usage();
  }
  KorvuCore_init_data();
  KorvuCore_set_tool_name("smvflat");
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, smvflat_funs, 1);
  auto* opts = node_env_options(env);
  set_input_file(opts, file);
  if (nodag) opt_disable_daggifier(opts);
  if (stats) set_daggifier_statistics(opts);
  if (expand) set_expand_wordarrays(opts);
  int status = smvflat_run(env, file, mode);
  if (status == 0 && twice) {
    // Flatten the same parse tree a second time in the same session: drop
    // what the first flattening declared, then start again.
    // The machines of the first pass go too (-bool builds them again).
    auto* st = compile_env_symb_table(env);
    if (KorvuEnv_has_value(env, ENV_BOOL_FSM)) {
      BoolSexpFsm_destroy(static_cast<BoolSexpFsm_ptr>(KorvuEnv_remove_value(env, ENV_BOOL_FSM)));
    }
    if (KorvuEnv_has_value(env, ENV_SEXP_FSM)) {
      SexpFsm_destroy(static_cast<SexpFsm_ptr>(KorvuEnv_remove_value(env, ENV_SEXP_FSM)));
    }
    // The layer goes while the encodings of -bool still hold it: removing
    // it detaches it from them, so quitting them afterwards is safe.
    SymbTable_remove_layer(st, SymbTable_get_layer(st, MODEL_LAYER_NAME));
    Enc_quit_encodings(env);
    HrcNode_cleanup(hrc_env_hierarchy(env));
    CompileFlatten_quit_flattener(env);
    status = CompileFlatten_flatten_smv(env, false) != 0 ? 1 : smvflat_write(env, mode);
  }
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return status;
}
