/*
 * Brings the hybrid layer up and down on an environment and reads a model into it. Start-up
 * registers three walkers with their master walkers, then starts the packages and last the
 * options; shut-down takes the walkers out first and then stops the packages from the last to the
 * first. A read leaves its result in two places that must agree: the tree in the environment and
 * the read flag in the compile record.
 */
#include "senvil/core/senvil.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/bmc/SenvilBmcPkg.h"
#include "senvil/core/compile/SenvilCompile.h"
#include "senvil/core/hreltl/HreltlPkg.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/parser/SenvilParser.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/scenario/SenvilScenarioPkg.h"
#include "senvil/core/senvilOpt.h"
#include "senvil/core/translate/SenvilLtlBounds.h"
#include "senvil/core/translate/SenvilTranslate.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/SenvilWalkers.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

// The verbosity must exceed the level: level 0 needs at least 1, level 4 at least 5. The text goes
// through "%s", so a percent sign in it is printed as it stands.
void log_above(KorvuEnv_ptr env, int level, const char* text) {
  if (opt_verbose_level_gt(node_env_options(env), level)) {
    Logger_log(node_env_logger(env), "%s", text);
  }
}

// The layer's walkers, by master and name, in registration order.
struct WalkerSlot {
  const char* master;
  const char* name;
};
// Senvil_quit finds the walkers again through these pairs, so a walker added to Senvil_init needs
// its row here too.
constexpr WalkerSlot kWalkers[] = {{ENV_NORMALIZER, SENVIL_NORMALIZER_NAME},
                                   {ENV_WFF_PRINTER, SENVIL_PRINTER_NAME},
                                   {ENV_SEXP_PRINTER, SENVIL_SEXP_PRINTER_NAME}};

}  // namespace

// The compile, translation, BMC, LTL, scenario and command packages join
// these two functions, in their order, as they are built.
void Senvil_init(KorvuEnv_ptr env) {
  log_above(env, 0, "Initializing the Senvil package... \n");
  log_above(env, 4,
            "Senvil: Disabling the static order heuristic in the \"hybrid\" environment.\n");
  set_bdd_static_order_heuristics(node_env_options(env), BDD_STATIC_ORDER_HEURISTICS_NONE);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // An error raised while a walker is made or registered comes back as false, so the node package
  // can be shut down before the exit with status 1.
  const bool registered = ErrorMgr_protect(errors, [&] {
    tabri_register(tabri_master(env, ENV_NORMALIZER), NODE_WALKER(NormalizerSenvil_create(env)));
    tabri_register(tabri_master(env, ENV_WFF_PRINTER), NODE_WALKER(SenvilPrinter_create(env)));
    tabri_register(tabri_master(env, ENV_SEXP_PRINTER), NODE_WALKER(SenvilSexpPrinter_create(env)));
  });
  if (!registered) {
    node_pkg_quit(env);
    ErrorMgr_korvu_exit(errors, 1);
  }
  SenvilParser_init(env);
  SenvilHrc_init(env);
  SenvilProp_init(env);
  SenvilCompile_init(env);
  SenvilTranslate_init(env);
  SenvilBmc_init(env);
  SenvilLtl_init(env);
  SenvilScenario_init(env);
  Hreltl_Init(env);
  Mv_init(env);
  Senvil_init_opt(env);
}

void Senvil_quit(KorvuEnv_ptr env) {
  log_above(env, 0, "Quitting the Senvil package... \n");
  for (const WalkerSlot& w : kWalkers) tabri_unregister(tabri_master(env, w.master), w.name);
  Mv_quit(env);
  Hreltl_Quit(env);
  SenvilScenario_quit(env);
  SenvilLtl_quit(env);
  SenvilBmc_quit(env);
  SenvilTranslate_quit(env);
  SenvilCompile_quit(env);
  SenvilProp_quit(env);
  SenvilHrc_quit(env);
  SenvilParser_quit(env);
}

// Option values survive, because Senvil_init_opt finds its options registered already; the static
// order heuristic is set to none again.
void Senvil_reset(KorvuEnv_ptr env) {
  Senvil_quit(env);
  Senvil_init(env);
}

int SenvilParseFile(KorvuEnv_ptr env, SenvilCompileStruct_ptr record, const char* path) {
  const unsigned status = SenvilCompileStruct_get_status(record);
  if ((status & SENVIL_COMPILE_READ) != 0) return 1;
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    Logger_log(node_env_logger(env), "Parsing file \"%s\" ..... \n", path != nullptr ? path : "");
  }
  // A failed read leaves no tree, also when the error leaves through the
  // error manager (a batch run).
  auto forget = [&] {
    if (KorvuEnv_has_value(env, SENVIL_PARSE_TREE)) KorvuEnv_remove_value(env, SENVIL_PARSE_TREE);
  };
  node_ptr tree = nullptr;
  int read = 1;
  try {
    read = SenvilParser_ReadZemoFromFile(env, path, &tree);
  } catch (...) {
    // Clears the tree before passing the error on. The read flag is still unset, so a later call
    // may try again with the same record.
    forget();
    throw;
  }
  if (read != 0) {
    forget();
    return 1;
  }
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    Logger_log(node_env_logger(env), "done.\n");
    fflush(StreamMgr_get_error_stream(node_env_streams(env)));
  }
  // The tree is stored before the flag is set, so a record marked by this function has had its
  // tree stored. A tree left from a read with another record is replaced.
  KorvuEnv_set_or_replace_value(env, SENVIL_PARSE_TREE, tree);
  SenvilCompileStruct_set_status(record, status | SENVIL_COMPILE_READ);
  return 0;
}

void Mv_init(KorvuEnv_ptr env) {
  log_above(env, 0, "Initializing the Mv package... \n");
}

void Mv_reset(KorvuEnv_ptr env) {
  log_above(env, 0, "Initializing the Mv package... \n");
  log_above(env, 0, "Quitting the Mv package... \n");
}

void Mv_quit(KorvuEnv_ptr env) {
  log_above(env, 0, "Quitting the Mv package... \n");
}
