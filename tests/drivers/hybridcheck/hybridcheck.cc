// Test driver: reads and compiles a zemo model, runs the hybrid translation
// pipeline on it and checks its LTLSPECs on the monolithic model, printing
// one verdict line per property ("-- specification P is true", "... is
// false", or "... is unknown" when bounded model checking found no
// counterexample up to the bound).
//
//   hybridcheck [-a bmc|bdd] [-k N] model.zemo
//
// bdd is the BDD tableau check, bmc (the default) SMT bounded model
// checking of every length up to N (10 by default). HRELTL specifications
// are refused with a message. Models with continuous variables are refused
// as well: their discretisation is not part of this build.
//
// Exit status: 0 when every check ran, 1 when the model could not be read,
// compiled or translated or a check failed, 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/senvil.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

// Time semantics of the discretisation.
struct Semantics {
  const char* name;
  int untime_mode;
  bool merge_time_vars;
};
const Semantics kSemantics[] = {
    {"global", SENVIL_GLOBAL_TIME, false},
    {"local", SENVIL_LOCAL_TIME, false},
    {"merged", SENVIL_GLOBAL_TIME, true},
};

struct Args {
  const char* algorithm = "bmc";
  int bound = 10;
  const Semantics* semantics = &kSemantics[0];
  const char* model = nullptr;
};

int usage() {
  fputs("usage: hybridcheck [-a bmc|bdd] [-k N] [-t global|local|merged] model.zemo\n", stderr);
  return 2;
}

// Whether the parse tree declares a variable of continuous type.
bool has_continuous(node_ptr tree) {
  if (tree == nullptr) return false;
  const int kind = node_get_type(tree);
  if (kind == CONTINUOUS) return true;
  if (node_is_leaf(tree) || kind == ATOM || kind == NUMBER || kind == BIT) return false;
  return has_continuous(car(tree)) || has_continuous(cdr(tree));
}

void print_verdict(KorvuEnv_ptr env, Prop_ptr prop, Prop_Status status) {
  auto* printer = static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
  const char* verdict = status == Prop_True    ? "is true"
                        : status == Prop_False ? "is false"
                                               : "is unknown";
  StreamMgr_nprint_output(node_env_streams(env), printer, "-- specification %N %s\n",
                          Prop_get_expr_core(prop), verdict);
}

// The engine's own output is discarded: only the verdict line is printed,
// in the source environment.
int check_in_destination(KorvuEnv_ptr dst, SexpFsm_ptr fsm, Prop_ptr prop, const Args& args) {
  Prop_set_scalar_sexp_fsm(prop, fsm);
  StreamMgr_ptr streams = node_env_streams(dst);
  FILE* saved = StreamMgr_reset_output_stream(streams);
  int res = 0;
  const bool done = ErrorMgr_protect(node_env_error_mgr(dst), [&] {
    if (strcmp(args.algorithm, "bdd") == 0) {
      auto* builder = static_cast<FsmBuilder_ptr>(KorvuEnv_get_value(dst, ENV_FSM_BUILDER));
      auto* bdd = static_cast<BddEnc_ptr>(KorvuEnv_get_value(dst, ENV_BDD_ENCODER));
      BddFsm_ptr bdd_fsm = FsmBuilder_create_bdd_fsm(
          builder, bdd, fsm, static_cast<TransType>(get_partition_method(node_env_options(dst))));
      Prop_set_bdd_fsm(prop, bdd_fsm);
      BddFsm_destroy(bdd_fsm);
      Ltl_CheckLtlSpec(dst, prop);
    } else {
      res = Quendle_bmc_check_ltl(dst, prop, args.bound, Bmc_Utils_GetAllLoopbacks(), -1, false, 0,
                                  nullptr);
    }
  });
  StreamMgr_set_output_stream(streams, saved);
  return done ? res : 1;
}

int run(KorvuEnv_ptr env, const Args& args) {
  set_input_file(node_env_options(env), args.model);
  SenvilCompileStruct_ptr record = SenvilCompile_get_compile_struct(env);
  if (SenvilParseFile(env, record, args.model) != 0) return 1;
  const bool hybrid =
      has_continuous(static_cast<node_ptr>(KorvuEnv_get_value(env, SENVIL_PARSE_TREE)));
  if (SenvilCompileModel(env, SenvilCompile_get_compile_struct(env), !hybrid) != 0) return 1;
  if (hybrid &&
      SenvilTranslate_discretize(env, args.semantics->untime_mode, false, false,
                                 args.semantics->merge_time_vars, false, false, 0, 0, 0, true) != 0)
    return 1;
  if (SenvilTranslate_async2sync(env, false, true) != 0) return 1;
  if (SenvilTranslate_net2mono(env, false) != 0) return 1;
  SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2mono(env);
  SenvilTranslateBase_ptr translation = SENVIL_TRANSLATE_BASE(chain);
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(translation);
  auto* fsm = static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(translation));
  PropDbAccessor_ptr db = SenvilProp_get_db_accessor(env);
  // The tableau of the BDD check is flattened and built in the destination
  // environment, which has no model text of its own.
  const bool own_flattener = !KorvuEnv_get_flag(dst, "flattener_initialized");
  if (own_flattener) CompileFlatten_init_flattener(dst);
  if (!KorvuEnv_has_value(dst, ENV_FLAT_HIERARCHY))
    KorvuEnv_set_value(dst, ENV_FLAT_HIERARCHY, FlatHierarchy_create(SexpFsm_get_symb_table(fsm)));
  int status = 0;
  for (Prop_Type type : {Prop_Ltl, static_cast<Prop_Type>(SENVIL_PROP_HRELTL)}) {
    NodeList_ptr props = PropDbAccessor_get_props_of_type(db, type);
    NODE_LIST_FOREACH(props, it) {
      auto* prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
      if (type != Prop_Ltl) {
        StreamMgr_print_error(node_env_streams(env),
                              "hybridcheck: HRELTL specifications are not handled\n");
        status = 1;
        continue;
      }
      Prop_ptr image = SenvilTranslateBase_trans_prop(translation, prop);
      if (check_in_destination(dst, fsm, image, args) != 0) {
        status = 1;
        continue;
      }
      print_verdict(env, prop, Prop_get_status(image));
    }
    NodeList_destroy(props);
  }
  if (own_flattener) CompileFlatten_quit_flattener(dst);
  SenvilTranslateComp_destroy(chain);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-a") == 0 && i + 1 < argc) {
      args.algorithm = argv[++i];
      if (strcmp(args.algorithm, "bmc") != 0 && strcmp(args.algorithm, "bdd") != 0) return usage();
    } else if (strcmp(argv[i], "-t") == 0 && i + 1 < argc) {
      const char* name = argv[++i];
      args.semantics = nullptr;
      for (const Semantics& s : kSemantics)
        if (strcmp(s.name, name) == 0) args.semantics = &s;
      if (args.semantics == nullptr) return usage();
    } else if (strcmp(argv[i], "-k") == 0 && i + 1 < argc) {
      args.bound = atoi(argv[++i]);
    } else if (argv[i][0] == '-' || args.model != nullptr) {
      return usage();
    } else {
      args.model = argv[i];
    }
  }
  if (args.model == nullptr) return usage();
  KorvuEnv_ptr env = tesk_lib_env_create();
  int status = 1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] { status = run(env, args); });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}
