/*
 * Adds the parameter-synthesis walkers to the environment's two master printers and its master
 * flattener, and removes them again by name. Init has to run before quit or reset, because both
 * remove what it registered.
 */
#include "tabri/core/psynth/param/param.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "tabri/core/psynth/param/FlattenerPSynth.h"
#include "tabri/core/psynth/param/PrinterPSynth.h"
#include "tabri/core/utils/tabriLog.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {
// Both printers can share this name because each is registered with a different master.
const char kPrinter[] = "PSynth Printer";
const char kParamFlattener[] = "PSynth Flattener";
}  // namespace

void Param_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the param package... \n");
  tabri_register(tabri_master(env, ENV_WFF_PRINTER),
                 NODE_WALKER(PrinterPSynth_create_wff(env, kPrinter)));
  tabri_register(tabri_master(env, ENV_SEXP_PRINTER),
                 NODE_WALKER(PrinterPSynth_create_sexp(env, kPrinter)));
  tabri_register(tabri_master(env, ENV_FLATTENER),
                 NODE_WALKER(FlattenerPSynth_create(env, kParamFlattener)));
}

void Param_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the param addon... \n");
  tabri_unregister(tabri_master(env, ENV_FLATTENER), kParamFlattener);
  tabri_unregister(tabri_master(env, ENV_WFF_PRINTER), kPrinter);
  tabri_unregister(tabri_master(env, ENV_SEXP_PRINTER), kPrinter);
}

void Param_reset(KorvuEnv_ptr env) {
  // Quit goes first so that no walker is registered twice.
  Param_quit(env);
  Param_init(env);
}
