// Test driver: reads and compiles a zemo model, runs the hybrid translation
// pipeline on it (discretisation for models with continuous variables,
// asynchronous to synchronous with stutter avoidance, network to
// monolithic) and checks its LTLSPECs through the model-checking wrappers,
// printing each verdict line and counterexample in the zemo model's names.
//
//   hybridcheck [-a bmc|sbmc|bdd|kzeno] [-k N] [-t global|local|merged] [-w FILE] model.zemo
//
// bmc (the default) is SMT bounded model checking of every length up to N
// (10 by default), sbmc its incremental SBMC form, bdd the BDD tableau check
// (models without continuous variables), kzeno the k-zeno check with N as
// its frame and k-liveness bound. -t is the time semantics of the
// discretisation (global by default; merged: one time and one delta for all
// processes, with kzeno an explicit clock). -w (with kzeno) writes the
// k-zeno transition system of the first LTLSPEC on FILE instead of
// checking (an error when the model has none). HRELTL specifications are
// checked with bmc, sbmc and kzeno, with merged time variables.
//
// Exit status: 0 when every check ran, 1 when the model could not be read,
// compiled or translated, a check failed or was refused, 2 on a usage
// error.
#include <cerrno>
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
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/senvil.h"
#include "senvil/core/translate/SenvilHreltl2Ltl.h"
#include "senvil/core/translate/SenvilKZeno.h"
#include "senvil/core/translate/SenvilLtlBounds.h"
#include "senvil/core/translate/SenvilMcWrapper.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/translate/SenvilTranslateBase.h"
#include "senvil/core/translate/SenvilTranslateOpt.h"
#include "senvil/core/translate/senvilTraceUtils.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcBmcInc.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

// Time semantics of the discretisation.
struct Semantics {
  const char* name;
  int untime_mode;
  bool merge_time_vars;
};
const Semantics kSemantics[] = {
    {"global", SENVIL_UNTIME_GLOBAL, false},
    {"local", SENVIL_UNTIME_LOCAL, false},
    {"merged", SENVIL_UNTIME_GLOBAL, true},
};

struct Args {
  const char* algorithm = "bmc";
  int bound = 10;
  const Semantics* semantics = &kSemantics[0];
  const char* write = nullptr;
  const char* model = nullptr;
};

int usage() {
  fputs(
      "usage: hybridcheck [-a bmc|sbmc|bdd|kzeno] [-k N] [-t global|local|merged] [-w FILE] "
      "model.zemo\n",
      stderr);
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

// Discrete models have no time to keep from being Zeno: their properties
// go straight to SMT bounded model checking on the monolithic model, with
// the engine's own output discarded.
int bmc_discrete(SenvilTranslateBase_ptr chain, Prop_ptr prop, int bound, bool sbmc) {
  KorvuEnv_ptr src = SenvilTranslateBase_get_src_env(chain);
  KorvuEnv_ptr dst = SenvilTranslateBase_get_dst_env(chain);
  Prop_ptr image = SenvilTranslateBase_trans_prop(chain, prop);
  Prop_set_scalar_sexp_fsm(image,
                           static_cast<SexpFsm_ptr>(SenvilTranslateBase_get_dst_model(chain)));
  StreamMgr_ptr streams = node_env_streams(dst);
  FILE* saved = StreamMgr_reset_output_stream(streams);
  int res = 1;
  ErrorMgr_protect(node_env_error_mgr(dst), [&] {
    res = sbmc ? Quendle_sbmc_check_zigzag_inc(dst, image, bound, true, false)
               : Quendle_bmc_check_ltl(dst, image, bound, Bmc_Utils_GetAllLoopbacks(), -1, false, 0,
                                       nullptr);
  });
  StreamMgr_set_output_stream(streams, saved);
  if (res != 0) return 1;
  sen_vil_trace_utils_env_copy_trace(src, dst, SenvilTranslateBase_get_map(chain), prop, image,
                                     false);
  return sen_vil_utils_print_mc_result(src, prop, bound);
}

// The k-zeno problem of the first LTL property written on the file; 1 with
// the reason when it cannot be written. A model without an LTLSPEC (HRELTL
// specifications only, say) has no such problem: nothing is written, and
// no file is left behind.
int write_transition_system(KorvuEnv_ptr env, SenvilKZenoWrap_ptr wrapper, const Args& args) {
  NodeList_ptr props = PropDbAccessor_get_props_of_type(SenvilProp_get_db_accessor(env), Prop_Ltl);
  Prop_ptr first =
      NodeList_get_length(props) == 0
          ? nullptr
          : reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, NodeList_get_first_iter(props)));
  NodeList_destroy(props);
  if (first == nullptr) {
    fprintf(stderr, "hybridcheck: nothing to write on %s: the model has no LTLSPEC\n", args.write);
    return 1;
  }
  FILE* file = fopen(args.write, "w");
  if (file == nullptr) {
    fprintf(stderr, "hybridcheck: cannot write %s: %s\n", args.write, strerror(errno));
    return 1;
  }
  OStream_ptr out = OStream_create(file);
  const bool written = SenvilKZenoWrap_write_vmt(wrapper, first, out);
  OStream_destroy(out);  // closes the file
  return written ? 0 : 1;
}

// The wrapper of the algorithm, or null when the algorithm has none for
// the model.
SenvilMcWrapper_ptr wrapper_for(SenvilTranslateComp_ptr chain, const Args& args, int model_type) {
  if (strcmp(args.algorithm, "kzeno") == 0)
    return SENVIL_MC_WRAPPER(SenvilKZenoWrap_create(chain, model_type, SENVIL_BOUNDS_ONE, true,
                                                    true, args.bound, args.bound, 0, 1));
  if (strcmp(args.algorithm, "bdd") == 0)
    return SENVIL_MC_WRAPPER(SenvilLtlBddWrap_create(chain, model_type));
  if (model_type == SENVIL_MODEL_DISCRETE) return nullptr;
  return SENVIL_MC_WRAPPER(SenvilLtlBmcWrap_create(
      chain, model_type, args.bound,
      strcmp(args.algorithm, "sbmc") == 0 ? SENVIL_LTL_SBMC : SENVIL_LTL_BMC));
}

// HRELTL properties go through the HRELTL wrapper: k-zeno, SMT BMC or
// SBMC on the model in product with the property's discretization.
int check_hreltl(KorvuEnv_ptr env, SenvilTranslateComp_ptr chain, Prop_ptr prop, const Args& args,
                 int model_type) {
  int algorithm = SENVIL_HRELTL_BMC;
  if (strcmp(args.algorithm, "kzeno") == 0) algorithm = SENVIL_HRELTL_KZENO;
  if (strcmp(args.algorithm, "sbmc") == 0) algorithm = SENVIL_HRELTL_SBMC;
  if (strcmp(args.algorithm, "bdd") == 0) {
    StreamMgr_print_error(node_env_streams(env),
                          "hybridcheck: HRELTL specifications are checked with bmc, sbmc or "
                          "kzeno\n");
    return 1;
  }
  SenvilHreltlWrapAlgOpts opts{SENVIL_BOUNDS_ONE, args.bound, args.bound};
  SenvilHreltlWrap_ptr wrapper = SenvilHreltlWrap_create(chain, model_type, algorithm, &opts);
  int status = 1;
  if (SenvilMcWrapper_is_initialized(SENVIL_MC_WRAPPER(wrapper)))
    ErrorMgr_protect(node_env_error_mgr(env),
                     [&] { status = SenvilMcWrapper_call_mc(SENVIL_MC_WRAPPER(wrapper), prop); });
  SenvilHreltlWrap_destroy(wrapper);
  return status;
}

int run(KorvuEnv_ptr env, const Args& args) {
  set_input_file(node_env_options(env), args.model);
  SenvilCompileStruct_ptr record = SenvilCompile_get_compile_struct(env);
  if (SenvilParseFile(env, record, args.model) != 0) return 1;
  const bool hybrid =
      has_continuous(static_cast<node_ptr>(KorvuEnv_get_value(env, SENVIL_PARSE_TREE)));
  if (SenvilCompileModel(env, SenvilCompile_get_compile_struct(env), !hybrid) != 0) return 1;
  // The k-zeno check counts time on an explicit clock, which bounded model
  // checking does without.
  const bool clock = strcmp(args.algorithm, "kzeno") == 0 && args.semantics->merge_time_vars;
  if (hybrid &&
      SenvilTranslate_discretize(env, args.semantics->untime_mode, false, clock,
                                 args.semantics->merge_time_vars, false, false, 0, 0, 0, true) != 0)
    return 1;
  if (SenvilTranslate_async2sync(env, false, true) != 0) return 1;
  if (SenvilTranslate_net2mono(env, false) != 0) return 1;
  SenvilTranslateComp_ptr chain = SenvilTranslate_get_src2mono(env);
  const int model_type = SenvilGetModelType(env);
  SenvilMcWrapper_ptr wrapper = wrapper_for(chain, args, model_type);
  int status = 0;
  if (wrapper != nullptr && !SenvilMcWrapper_is_initialized(wrapper)) status = 1;
  // Writing the transition system takes the place of the checks.
  if (status == 0 && args.write != nullptr)
    status = write_transition_system(env, reinterpret_cast<SenvilKZenoWrap_ptr>(wrapper), args);
  PropDbAccessor_ptr db = SenvilProp_get_db_accessor(env);
  for (Prop_Type type : {Prop_Ltl, static_cast<Prop_Type>(SENVIL_PROP_HRELTL)}) {
    if (status != 0 || args.write != nullptr) break;
    NodeList_ptr props = PropDbAccessor_get_props_of_type(db, type);
    NODE_LIST_FOREACH(props, it) {
      auto* prop = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(props, it));
      if (type != Prop_Ltl) {
        status |= check_hreltl(env, chain, prop, args, model_type);
      } else if (wrapper == nullptr) {
        status |= bmc_discrete(SENVIL_TRANSLATE_BASE(chain), prop, args.bound,
                               strcmp(args.algorithm, "sbmc") == 0);
      } else {
        status |= SenvilMcWrapper_call_mc(wrapper, prop);
      }
    }
    NodeList_destroy(props);
  }
  if (wrapper != nullptr) SenvilMcWrapper_destroy(wrapper);
  SenvilTranslateComp_destroy(chain);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-a") == 0 && i + 1 < argc) {
      args.algorithm = argv[++i];
      if (strcmp(args.algorithm, "bmc") != 0 && strcmp(args.algorithm, "sbmc") != 0 &&
          strcmp(args.algorithm, "bdd") != 0 && strcmp(args.algorithm, "kzeno") != 0)
        return usage();
    } else if (strcmp(argv[i], "-w") == 0 && i + 1 < argc) {
      args.write = argv[++i];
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
  if (args.model == nullptr || (args.write != nullptr && strcmp(args.algorithm, "kzeno") != 0))
    return usage();
  KorvuEnv_ptr env = tesk_lib_env_create();
  int status = 1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] { status = run(env, args); });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return status;
}
