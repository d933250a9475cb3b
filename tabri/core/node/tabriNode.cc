/*
 * Starts and stops the node extensions, and builds and reads predicate nodes. A predicate has the
 * shape PRED(EQDEF(name, expr), NUMBER(time)), on which pred_create and the accessors must agree.
 */
#include "tabri/core/node/tabriNode.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "tabri/core/node/TabriPrinters.h"
#include "tabri/core/node/normalizers/TabriNormalizer.h"

void TabriNodePkg_init(KorvuEnv_ptr env) {
  TabriPrintersPkg_init(env);
  TabriNormalizerPkg_init(env);
}

void TabriNodePkg_quit(KorvuEnv_ptr env) {
  // Undone in the reverse order of init.
  TabriNormalizerPkg_quit(env);
  TabriPrintersPkg_quit(env);
}

node_ptr pred_create(KorvuEnv_ptr env, node_ptr name, node_ptr expr, int time) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // A predicate without a name is named after its expression's infix text, so equal texts give
  // equal names.
  if (name == nullptr) {
    char* text = sprint_node(node_env_wff_printer(env), expr);
    auto* strings = utils_env_string_mgr(env);
    node_ptr atom = NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)), nullptr);
    // The text can go now, because the atom holds the string manager's entry and not this buffer.
    MMfree(text);
    name = NodeMgr_find_node(nodes, DOT, nullptr, atom);
  }
  return NodeMgr_find_node(nodes, PRED, NodeMgr_find_node(nodes, EQDEF, name, expr),
                           NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(time), nullptr));
}

node_ptr pred_get_eqdef(node_ptr pred) {
  return car(pred);
}

node_ptr pred_get_name(node_ptr pred) {
  return car(car(pred));
}

node_ptr pred_get_expr(node_ptr pred) {
  return cdr(car(pred));
}

int pred_get_time(node_ptr pred) {
  // cdr is the NUMBER node, whose car carries the integer itself.
  return NODE_TO_INT(car(cdr(pred)));
}
