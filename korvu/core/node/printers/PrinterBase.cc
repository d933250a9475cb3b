// The printer base: the chain-then-print step every printer shares.

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/node/printers/MasterPrinter_private.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/utils/util.h"

// Supplies the print step that derived printers share: a node first goes through the walker's
// transformation chain, and its result is passed to the print_node slot of the instance. Children
// come back through printer_base_throw_print_node, which keeps a node here when this walker can
// handle it and otherwise gives it to the master, so several printers can write one tree together.
// A derived printer calls printer_base_init first and then overwrites finalize and print_node,
// since the base fills both slots.
static void printer_base_finalize(Object_ptr object, void* dummy);

static int printer_base_pure_print_node(PrinterBase_ptr self, node_ptr, int) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "PrinterBase: Pure virtual method print_node not implemented\n");
  return 0;
}

PrinterBase_ptr PrinterBase_create(KorvuEnv_ptr env, const char* name, int low, size_t num) {
  PrinterBase_ptr self = ALLOC(PrinterBase_TAG, 1);
  printer_base_init(self, env, name, low, num, false);
  return self;
}

void PrinterBase_destroy(PrinterBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void printer_base_init(PrinterBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num, bool can_handle_null) {
  node_walker_init(NODE_WALKER(self), env, name, low, num, can_handle_null);
  OBJECT(self)->finalize = printer_base_finalize;
  self->print_node = printer_base_pure_print_node;
}

// Releases what the walker holds but not the record itself; freeing is left to the finalizer, so
// derived deinit routines can chain here.
void printer_base_deinit(PrinterBase_ptr self) {
  node_walker_deinit(NODE_WALKER(self));
}

static void printer_base_finalize(Object_ptr object, void*) {
  PrinterBase_ptr self = PRINTER_BASE(object);
  printer_base_deinit(self);
  MMfree(self);
}

int PrinterBase_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
  return self->print_node(self, node_walker_run_transformation_chain(NODE_WALKER(self), n),
                          priority);
}

int printer_base_throw_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
  // Recursion into children passes through this function, so the check is made before each further
  // level uses the stack.
  StackDepth_check(node_env_of(self));
  if (NodeWalker_can_handle(NODE_WALKER(self), n)) return PrinterBase_print_node(self, n, priority);
  return master_printer_print_node(MASTER_PRINTER(NODE_WALKER(self)->master), n, priority);
}

int printer_base_print_string(PrinterBase_ptr self, const char* str) {
  return MasterPrinter_print_string(MASTER_PRINTER(NODE_WALKER(self)->master), str);
}
