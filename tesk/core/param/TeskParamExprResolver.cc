#include "tesk/core/param/TeskParamExprResolver.h"

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/NodeList.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

namespace {

struct Renamer {
  TeskComponent_ptr component;
  NodeMgr_ptr nodes;
  const char* prefix;
  NodeList_ptr list;

  node_ptr fresh_name() {
    node_ptr name =
        SymbTable_get_fresh_symbol_name(TeskComponent_get_symb_table(component), prefix);
    if (name != nullptr && node_get_type(name) == DOT) name = cdr(name);
    NodeList_append(list, name);
    return name;
  }

  // Bottom up, so that an inner operator reusing the outer index name is
  // renamed first and the outer renaming reaches only its own occurrences.
  node_ptr rename(node_ptr expr) {
    if (expr == nullptr || node_get_type(expr) == ATOM || node_is_leaf(expr)) return expr;
    // A directed port keeps its direction, a number, on the left.
    node_ptr left = node_get_type(expr) == TESK_DIRECTED_PORT ? car(expr) : rename(car(expr));
    node_ptr right = rename(cdr(expr));
    node_ptr result = (left == car(expr) && right == cdr(expr))
                          ? expr
                          : NodeMgr_find_node(nodes, node_get_type(expr), left, right);
    if (!TeskNode_is_iterative_formula(result)) return result;
    node_ptr index = TeskNode_get_iterative_formula_index_var(nodes, result);
    if (index == nullptr) return result;
    return TeskNode_substitute(nodes, result, index, fresh_name());
  }
};

}  // namespace

node_ptr TeskParamExprResolver_rename_iterative_nodes(TeskComponent_ptr component, node_ptr formula,
                                                      const char* prefix, NodeList_ptr list) {
  KorvuEnv_ptr env = node_env_of(component);
  Renamer renamer{component, node_env_node_mgr(env), prefix, list};
  return renamer.rename(tesk_normalize(env, formula));
}
