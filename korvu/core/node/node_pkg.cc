// Start-up and shut-down of the node package: the node manager and the
// environment's master printers and normalizer.

#include "korvu/core/node/NodeMgr_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/normalizers/NormalizerBase.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/printers/PrinterPsl.h"
#include "korvu/core/node/printers/PrinterSexpCore.h"
#include "korvu/core/node/printers/PrinterWffCore.h"
#include "korvu/core/utils/UtilsIO.h"

// The scanner's line counter, process-wide as the scanner's own state is.
// Weak, so that a scanner defining the counter itself takes precedence over
// this one.
__attribute__((weak)) int korvu_yylineno = 0;

// The four small hooks below exist so that the lower layers can read a node through plain function
// pointers, without seeing the node package's own accessors.
static int node_hook_kind(node_ptr n) {
  return node_get_type(n);
}
static node_ptr node_hook_left(node_ptr n) {
  return car(n);
}
static node_ptr node_hook_right(node_ptr n) {
  return cdr(n);
}
static int node_hook_line(node_ptr n) {
  return node_get_lineno(n);
}
// The manager arrives as an untyped pointer because the hook's signature cannot name its type; it
// must be a node manager, as the cast checks nothing.
static node_ptr node_hook_find_node(void* mgr, int kind, node_ptr left, node_ptr right) {
  return NodeMgr_find_node(NODE_MGR(mgr), kind, left, right);
}

// The layers below the node package reach nodes and printers only through
// these hooks.
static void node_install_hooks() {
  ErrorMgrHooks* hooks = ErrorMgr_hooks();
  hooks->node_kind = node_hook_kind;
  hooks->node_left = node_hook_left;
  hooks->node_right = node_hook_right;
  hooks->node_line = node_hook_line;
  hooks->find_node = node_hook_find_node;
  // The counter's address is handed over rather than its value, so a reader sees the line number
  // as it stands at the moment of reading.
  hooks->scanner_line = &korvu_yylineno;
  UtilsIO_set_node_printers(sprint_node, print_node);
}

void node_init(KorvuEnv_ptr env) {
  // The hooks go in before the manager is created, so they are already in place for whatever its
  // creation calls.
  node_install_hooks();
  KorvuEnv_set_value(env, ENV_NODE_MGR, NodeMgr_create(env));
}

void node_quit(KorvuEnv_ptr env) {
  // The manager leaves the environment before it is destroyed, so nobody can look up a dying one.
  // Null means none was registered, which leaves nothing to do.
  NodeMgr_ptr mgr = NODE_MGR(KorvuEnv_remove_value(env, ENV_NODE_MGR));
  if (mgr != nullptr) NodeMgr_destroy(mgr);
}

// Each of the four blocks runs only when its key is still unset, so a master that is already
// registered keeps its walkers and gets no second set.
static void node_pkg_install(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_WFF_PRINTER)) {
    MasterPrinter_ptr printer = MasterPrinter_create(env);
    // The master is stored before its walkers are created. If one of those creations fails,
    // node_pkg_remove_masters still finds the half-filled master under its key and destroys it.
    KorvuEnv_set_value(env, ENV_WFF_PRINTER, printer);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(printer),
                                     NODE_WALKER(PrinterWffCore_create(env, "Core Wff Printer")));
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(printer),
                                     NODE_WALKER(PrinterPsl_create(env, "PSL Printer")));
  }
  if (!KorvuEnv_has_value(env, ENV_IWFF_PRINTER)) {
    MasterPrinter_ptr printer = MasterPrinter_create(env);
    KorvuEnv_set_value(env, ENV_IWFF_PRINTER, printer);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(printer),
                                     NODE_WALKER(PrinterIWffCore_create(env, "Core IWff Printer")));
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(printer),
                                     NODE_WALKER(PrinterPsl_create(env, "PSL Printer")));
  }
  if (!KorvuEnv_has_value(env, ENV_SEXP_PRINTER)) {
    MasterPrinter_ptr printer = MasterPrinter_create(env);
    KorvuEnv_set_value(env, ENV_SEXP_PRINTER, printer);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(printer),
                                     NODE_WALKER(PrinterSexpCore_create(env, "Core Sexp Printer")));
  }
  if (!KorvuEnv_has_value(env, ENV_NORMALIZER)) {
    MasterNormalizer_ptr normalizer = MasterNormalizer_create(env);
    KorvuEnv_set_value(env, ENV_NORMALIZER, normalizer);
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(normalizer),
                                     NODE_WALKER(NormalizerCore_create(env, "Core Normalizer")));
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(normalizer),
                                     NODE_WALKER(NormalizerPsl_create(env, "Psl Normalizer")));
  }
}

// Also serves a start-up that stopped halfway: keys not reached yet give null and are skipped, so
// the function needs no record of how far the installation got.
static void node_pkg_remove_masters(KorvuEnv_ptr env) {
  const char* keys[] = {ENV_WFF_PRINTER, ENV_IWFF_PRINTER, ENV_SEXP_PRINTER, ENV_NORMALIZER};
  for (const char* key : keys) {
    MasterNodeWalker_ptr master = MASTER_NODE_WALKER(KorvuEnv_remove_value(env, key));
    if (master != nullptr) MasterNodeWalker_destroy(master);
  }
}

// The node manager comes first because the printers and normalizers are built on top of it. An
// error during their installation undoes both steps in reverse order and then ends the program
// with status 1.
void node_pkg_init(KorvuEnv_ptr env) {
  node_init(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  // The installation runs under protection so that an error raised in it returns here as false,
  // instead of leaving with masters still registered.
  if (!ErrorMgr_protect(errmgr, [&] { node_pkg_install(env); })) {
    node_pkg_remove_masters(env);
    node_quit(env);
    ErrorMgr_korvu_exit(errmgr, 1);
  }
}

// Masters go before the node manager, the reverse of start-up, so that they are torn down while
// the manager still exists.
void node_pkg_quit(KorvuEnv_ptr env) {
  node_pkg_remove_masters(env);
  node_quit(env);
}
