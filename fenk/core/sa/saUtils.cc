#include "fenk/core/sa/saUtils.h"

#include <cstdlib>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/UStringMgr.h"

std::string my_sprint_node(KorvuEnv_ptr env, node_ptr expr) {
  auto* printer = static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
  char* text = sprint_node(printer, expr);
  std::string s = text;
  free(text);
  return s;
}

std::string string_replace_dot(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '.') c = '_';
  }
  return out;
}

node_ptr get_var_from_string(KorvuEnv_ptr env, const std::string& text) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  auto* strings = static_cast<UStringMgr_ptr>(KorvuEnv_get_value(env, ENV_STRING_MGR));
  node_ptr id = nullptr;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    const std::string piece = text.substr(start, dot == std::string::npos ? dot : dot - start);
    node_ptr atom = NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, piece.c_str())),
        nullptr);
    id = NodeMgr_find_node(nodes, DOT, id, atom);
    if (dot == std::string::npos) return id;
    start = dot + 1;
  }
}
