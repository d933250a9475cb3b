/*
 * Adds six HRELTL walkers to the master walkers of an environment and takes them out again. A
 * table of constants pairs a master with a walker name, and both directions go through it to find
 * the master. Setup runs under the error manager's protection, and its failure path reuses the
 * teardown before exiting.
 */
#include "senvil/core/hreltl/HreltlPkg.h"

#include <initializer_list>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

struct Registration {
  const char* master_key;  // null: the type checker of the symbol table
  // Removal goes by this name. Only the normaliser and the printer receive it on creation, so for
  // the other four it must match the name the walker gives itself.
  const char* name;
};

// In registration order; quitting follows its own order.
const Registration kNormalizer{ENV_NORMALIZER, "HRELTL Normalizer"};
const Registration kPrinter{ENV_WFF_PRINTER, "HRELTL Printer"};
const Registration kFlattener{ENV_FLATTENER, "HRELTL FLATTENER"};
const Registration kDependency{ENV_DEPENDENCY, "SENVIL HRELTL DEPENDENCY"};
const Registration kSexpPrinter{ENV_SEXP_PRINTER, "SENVIL_HRELTL_SEXP_PRINTER_NAME"};
const Registration kChecker{nullptr, "SENVIL HRELTL CHECKER"};

// Yields null for the checker when the environment has no symbol table, since the type checker is
// reached through that table.
MasterNodeWalker_ptr master_of(KorvuEnv_ptr env, const Registration& r) {
  if (r.master_key != nullptr) return MASTER_NODE_WALKER(KorvuEnv_get_value(env, r.master_key));
  auto* st = compile_env_symb_table(env);
  return st != nullptr ? MASTER_NODE_WALKER(SymbTable_get_type_checker(st)) : nullptr;
}

void remove_walker(KorvuEnv_ptr env, const Registration& r) {
  MasterNodeWalker_ptr master = master_of(env, r);
  // With no master there is nothing to unregister from, so teardown also works without a symbol
  // table.
  if (master == nullptr) return;
  tabri_unregister(master, r.name);
}

void add_walker(KorvuEnv_ptr env, const Registration& r, NodeWalker_ptr walker) {
  tabri_register(master_of(env, r), walker);
}

}  // namespace

void Hreltl_Init(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  if (opt_verbose_level_gt(opts, 0)) {
    Logger_log(node_env_logger(env), "Initializing the Hreltl package... \n");
  }
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // Walkers are created and registered one at a time: an error while creating the dependency
  // walker leaves three registered and makes done false.
  const bool done = ErrorMgr_protect(errors, [&] {
    add_walker(env, kNormalizer, NODE_WALKER(NormalizerHreltl_create(env, kNormalizer.name)));
    add_walker(env, kPrinter, NODE_WALKER(PrinterHreltl_create(env, kPrinter.name)));
    add_walker(env, kFlattener, NODE_WALKER(FlattenerHreltl_create(env)));
    add_walker(env, kDependency, NODE_WALKER(SenvilHreltlDep_create(env)));
    add_walker(env, kSexpPrinter, NODE_WALKER(SenvilHreltlSexpPrinter_create(env)));
    add_walker(env, kChecker, NODE_WALKER(CheckerSenvilHreltl_create(env)));
  });
  if (!done) {
    Hreltl_Quit(env);
    ErrorMgr_korvu_exit(errors, 1);
  }
}

void Hreltl_Quit(KorvuEnv_ptr env) {
  if (opt_verbose_level_gt(node_env_options(env), 0)) {
    Logger_log(node_env_logger(env), "Quitting the Hreltl package... \n");
  }
  for (const Registration* r :
       {&kNormalizer, &kPrinter, &kSexpPrinter, &kFlattener, &kDependency, &kChecker}) {
    remove_walker(env, *r);
  }
}
