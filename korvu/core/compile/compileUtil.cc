// Symbol names and expressions read from strings.

#include "korvu/core/compile/compileUtil.h"

#include <string>

#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"

static UStringMgr_ptr cu_strings(KorvuEnv_ptr env) {
  return static_cast<UStringMgr_ptr>(KorvuEnv_get_value(env, ENV_STRING_MGR));
}

node_ptr sym_intern(KorvuEnv_ptr env, const char* text) {
  return NodeMgr_find_node(
      node_env_node_mgr(env), ATOM,
      reinterpret_cast<node_ptr>(UStringMgr_escape_string_for_atom(cu_strings(env), text)),
      nullptr);
}

node_ptr sym_intern_from_ustring(KorvuEnv_ptr env, string_ptr text) {
  return NodeMgr_find_node(node_env_node_mgr(env), ATOM, reinterpret_cast<node_ptr>(text), nullptr);
}

bool sym_names_are_equal(KorvuEnv_ptr env, node_ptr a, node_ptr b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  if (node_get_type(a) != node_get_type(b)) return false;
  switch (node_get_type(a)) {
    case ARRAY:
    case DOT:
      return sym_names_are_equal(env, car(a), car(b)) && sym_names_are_equal(env, cdr(a), cdr(b));
    case BIT:
      return sym_names_are_equal(env, car(a), car(b)) &&
             node_get_int(cdr(a)) == node_get_int(cdr(b));
    case ATOM:
      return car(a) == car(b) ||
             std::string(UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(a)))) ==
                 UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(b)));
    case NUMBER:
      return node_get_int(a) == node_get_int(b);
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid case %d in sym_names_are_equal",
                              node_get_type(a));
  }
}

// Dynamic strings throughout: no buffer to overflow, so no stop with
// status 5 on long names.
node_ptr Compile_Util_symbol_from_expr(KorvuEnv_ptr env, node_ptr expr, const char* prefix,
                                       const char* suffix) {
  auto* printer = static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
  char* printed = sprint_node(printer, expr);
  std::string text(printed);
  FREE(printed);
  const bool affixes = (prefix != nullptr && *prefix) || (suffix != nullptr && *suffix);
  bool quoted = false;
  if (affixes && !text.empty() && text[0] == '"' && text.size() >= 2) {
    text = text.substr(1, text.size() - 2);
    quoted = true;
  }
  node_ptr res =
      sym_intern(env, (std::string(prefix ? prefix : "") + text + (suffix ? suffix : "")).c_str());
  if (quoted) res = Compile_Util_symbol_from_expr(env, res, "\"", "\"");
  return res;
}

static node_ptr cu_read(KorvuEnv_ptr env, SymbTable_ptr st, const char* str, bool next) {
  if (str == nullptr) {
    return ExprMgr_true(static_cast<ExprMgr_ptr>(KorvuEnv_get_value(env, ENV_EXPR_MANAGER)));
  }
  node_ptr tree = nullptr;
  const int status = next ? Parser_ReadNextExprFromString(env, str, &tree)
                          : Parser_ReadSimpExprFromString(env, str, &tree);
  StreamMgr_ptr streams = node_env_streams(env);
  if (status != 0 || tree == nullptr || node_get_type(tree) != (next ? NEXTWFF : SIMPWFF)) {
    StreamMgr_print_error(streams, next
                                       ? "Parsing error: formula must be \"next expression\".\n"
                                       : "Parsing error: formula must be \"simple expression\".\n");
    return nullptr;
  }
  node_ptr expr = car(tree);
  if (!TypeChecker_is_expression_wellformed(SymbTable_get_type_checker(st), expr, nullptr)) {
    StreamMgr_print_error(streams, "Type System Violation\n");
    return nullptr;
  }
  return expr;
}

node_ptr Compile_compile_simpwff_from_string(KorvuEnv_ptr env, SymbTable_ptr st, const char* str) {
  return cu_read(env, st, str, false);
}

node_ptr Compile_compile_nextwff_from_string(KorvuEnv_ptr env, SymbTable_ptr st, const char* str) {
  return cu_read(env, st, str, true);
}

Set_t Compile_make_sorted_vars_list_from_order(SymbTable_ptr st, NodeList_ptr vars,
                                               NodeList_ptr order) {
  Set_t res = Set_MakeEmpty();
  auto resolve = [&](node_ptr n) {
    return ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, n, nullptr));
  };
  for (ListIter_ptr it = NodeList_get_first_iter(order); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr name = resolve(NodeList_get_elem_at(order, it));
    if (NodeList_belongs_to(vars, name)) res = Set_AddMember(res, name);
  }
  for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    res = Set_AddMember(res, resolve(NodeList_get_elem_at(vars, it)));
  }
  return res;
}
