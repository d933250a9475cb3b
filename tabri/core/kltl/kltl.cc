/*
 * Connects the K-LTL walkers to the environment: init creates four and hands each to its master,
 * and quit finds them again by name. The names below are therefore the only link between the two.
 */
#include "tabri/core/kltl/kltl.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "tabri/core/kltl/KltlWalkers.h"
#include "tabri/core/utils/tabriLog.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {
// Both printers can share this name because they are registered with different masters.
const char kPrinter[] = "KLTL Printer";
const char kFlattener[] = "KLTL Flattener";
const char kChecker[] = "KLTL Type-Checker";
}  // namespace

void Kltl_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the kltl package... \n");
  tabri_register(tabri_master(env, ENV_WFF_PRINTER),
                 NODE_WALKER(PrinterKltl_create_wff(env, kPrinter)));
  tabri_register(tabri_master(env, ENV_SEXP_PRINTER),
                 NODE_WALKER(PrinterKltl_create_sexp(env, kPrinter)));
  tabri_register(tabri_master(env, ENV_FLATTENER),
                 NODE_WALKER(FlattenerKltl_create(env, kFlattener)));
  tabri_register(tabri_type_checker(env), NODE_WALKER(CheckerKltl_create(env, kChecker)));
}

void Kltl_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the kltl addon... \n");
  tabri_unregister(tabri_master(env, ENV_FLATTENER), kFlattener);
  tabri_unregister(tabri_master(env, ENV_WFF_PRINTER), kPrinter);
  tabri_unregister(tabri_master(env, ENV_SEXP_PRINTER), kPrinter);
  tabri_unregister(tabri_type_checker(env), kChecker);
}

void Kltl_reset(KorvuEnv_ptr env) {
  // Quit has to come first, or init would register the same names a second time beside the old
  // walkers.
  Kltl_quit(env);
  Kltl_init(env);
}
