/*
 * Reads an abstraction problem from a stream or a string, and builds and takes apart the resulting
 * node chain. Both entry points prepare a scanner buffer and hand it to run_parser, which runs the
 * grammar and receives the problem through a global slot. Since environment, slot and line counter
 * are global, one parse has to end before the next begins.
 */
#include "tabri/core/qe/ParserAprob.h"

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/ParserStack.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "tabri/core/qe/aprobInt.h"

namespace {

// Runs the grammar on the current buffer; a scanner error inside it is
// reported as "Parser error" to the caller's recovery point once the buffer
// is released.
int run_parser(KorvuEnv_ptr env, node_ptr* problem, YY_BUFFER_STATE buffer) {
  aprob_parser_env = env;
  *problem = nullptr;
  parser_aprob_set_global_parser(problem);
  aprob_yylineno = 1;
  int status = 1;
  bool completed = false;
  {
    ParserStackScope stacks;
    completed =
        ErrorMgr_protect(node_env_error_mgr(env), [&] { status = aprob_yyparse() == 0 ? 0 : 1; });
  }
  aprob_yy_delete_buffer(buffer);
  // The slot points at the caller's variable, so it is cleared before control leaves; a later
  // result would otherwise be written through a stale pointer.
  parser_aprob_reset_global_parser();
  if (!completed) ErrorMgr_rpterr(node_env_error_mgr(env), "Parser error");
  // A failed parse may already have stored a node, so the caller gets null together with status 1.
  if (status != 0) *problem = nullptr;
  return status;
}

}  // namespace

int ParserAprob_parse_from_file(KorvuEnv_ptr env, node_ptr* problem, FILE* in) {
  FILE* stream = in != nullptr ? in : StreamMgr_get_input_stream(node_env_streams(env));
  aprob_parser_env = env;
  YY_BUFFER_STATE buffer = aprob_yy_create_buffer(stream, APROB_BUFFER_SIZE);
  aprob_yy_switch_to_buffer(buffer);
  aprob_yyrestart(stream);
  return run_parser(env, problem, buffer);
}

int ParserAProb_parse_from_string(KorvuEnv_ptr env, node_ptr* problem, const char* text) {
  std::string whole = text != nullptr ? text : "";
  // The scanner wants its buffer to end in two NUL bytes that count towards the size: "ab" is
  // passed with size 4. It scans the text in place, so whole has to live until run_parser has
  // deleted the buffer.
  whole.push_back('\0');
  whole.push_back('\0');
  aprob_parser_env = env;
  YY_BUFFER_STATE buffer = aprob_yy_scan_buffer(whole.data(), whole.size());
  return run_parser(env, problem, buffer);
}

node_ptr aprob_make_abstraction_problem(NodeMgr_ptr nodes, node_ptr vars, node_ptr preds,
                                        node_ptr mirrors, node_ptr formula) {
  // The formula is the tail of the last cell and not an element, so this chain must not be walked
  // as a null-terminated list.
  return NodeMgr_cons(nodes, vars,
                      NodeMgr_cons(nodes, preds, NodeMgr_cons(nodes, mirrors, formula)));
}

node_ptr aprob_get_vars(node_ptr problem) {
  return car(problem);
}
node_ptr aprob_get_preds(node_ptr problem) {
  return car(cdr(problem));
}
node_ptr aprob_get_mirrors(node_ptr problem) {
  return car(cdr(cdr(problem)));
}
node_ptr aprob_get_problem(node_ptr problem) {
  return cdr(cdr(cdr(problem)));
}

void parser_aprob_set_global_parser(node_ptr* slot) {
  aprob_parser_result = slot;
}
void parser_aprob_reset_global_parser() {
  aprob_parser_result = nullptr;
}
void parser_aprob_set_global_parser_result(node_ptr problem) {
  // Without a slot the result is dropped, and the getter below returns null.
  if (aprob_parser_result != nullptr) *aprob_parser_result = problem;
}
node_ptr parser_aprob_get_global_parser() {
  return aprob_parser_result != nullptr ? *aprob_parser_result : nullptr;
}

node_ptr korvu_make_pred(node_ptr expr, node_ptr name, int line) {
  // The environment is a global set by the entry points, so one of them must have run before.
  KorvuEnv_ptr env = aprob_parser_env;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  if (name == nullptr) {
    MasterPrinter_ptr wff = node_env_wff_printer(env);
    char* printed = sprint_node(wff, expr);
    const std::string text = std::string("\"") + (printed != nullptr ? printed : "") + "\"";
    MMfree(printed);
    UStringMgr_ptr strings = utils_env_string_mgr(env);
    // The name nodes are looked up in the node manager, so equal texts lead to the same name,
    // while the PRED and EQDEF nodes built below carry the line.
    node_ptr atom = NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text.c_str())),
        nullptr);
    name = NodeMgr_find_node(nodes, DOT, nullptr, atom);
  }
  node_ptr zero = NodeMgr_new_lined_node(nodes, NUMBER, NODE_FROM_INT(0), nullptr, line);
  return NodeMgr_new_lined_node(nodes, PRED, NodeMgr_new_lined_node(nodes, EQDEF, name, expr, line),
                                zero, line);
}
