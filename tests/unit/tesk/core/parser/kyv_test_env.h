// An environment for the kyv reader tests, and a compact dump of its trees:
// KIND(left,right), atoms and numbers written as themselves.
#ifndef TESTS_UNIT_TESK_CORE_PARSER_KYV_TEST_ENV_H
#define TESTS_UNIT_TESK_CORE_PARSER_KYV_TEST_ENV_H

#include <map>
#include <string>

#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "unit/korvu/core/parser/parser_test_env.h"

// Turns a parsed kyv tree into one line of text, so that a test can compare a whole tree with a
// string literal. kyv_dump walks the tree recursively, and KyvTest supplies the trees: formula and
// spec hand text to the parser through run, which catches an unwinding error and dumps the tree
// left in parsed only when the reader answers 0. interface and refinement wrap declarations in a
// one-component model and cut the dump back to the part under test.
inline std::string kyv_dump(node_ptr n) {
  static const std::map<int, const char*> names = {
      {TESK_COMPONENT, "COMPONENT"},
      {TESK_PORT, "PORT"},
      {TESK_PARAMETER, "PARAMETER"},
      {TESK_TIMER, "TIMER"},
      {TESK_DELAY, "DELAY"},
      {TESK_CONTRACT, "CONTRACT"},
      {TESK_SUB, "SUB"},
      {TESK_CONNECTION, "CONNECTION"},
      {TESK_REFINEDBY, "REFINEDBY"},
      {TESK_PROVIDED, "PROVIDED"},
      {TESK_REQUIRED, "REQUIRED"},
      {TESK_OPERATION, "OPERATION"},
      {TESK_VOID, "VOID"},
      {TESK_CONSTRAINT, "CONSTRAINT"},
      {TESK_SYSTEM, "SYSTEM"},
      {TESK_REFINEMENT, "REFINEMENT"},
      {TESK_ASYNC_REFINEMENT, "ASYNC_REFINEMENT"},
      {TESK_REQUIRES_DISCRETE_TIME, "REQUIRES_DISCRETE"},
      {TESK_REQUIRES_HYBRID_TIME, "REQUIRES_HYBRID"},
      {TESK_REQUIRES_TIMED, "REQUIRES_TIMED"},
      {TESK_CONSISTENCY, "CONSISTENCY"},
      {TESK_POSSIBILITY, "POSSIBILITY"},
      {TESK_ENTAILMENT, "ENTAILMENT"},
      {TESK_SUB_ARRAY, "SUB_ARRAY"},
      {TESK_PARAM_CONNECTION, "PARAM_CONNECTION"},
      {TESK_PARAM_ASSIGNMENT, "PARAM_ASSIGNMENT"},
      {TESK_PARAM_SUB, "PARAM_SUB"},
      {TESK_PARAM_PORT, "PARAM_PORT"},
      {TESK_PARAM_ASSUMPTIONS, "PARAM_ASSUMPTIONS"},
      {TESK_COUNT_ITERATOR, "COUNT_ITERATOR"},
      {TESK_BIG_OR, "BIG_OR"},
      {TESK_BIG_AND, "BIG_AND"},
      {TESK_PARAM_REFINEDBY_BODY, "REFINEDBY_BODY"},
      {TESK_PARAM_CONTRACT, "PARAM_CONTRACT"},
      {TESK_EVENT_TYPE, "EVENT"},
      {TESK_DER, "DER"},
      {TESK_TIME_UNTIL, "TIME_UNTIL"},
      {TESK_TIME_SINCE, "TIME_SINCE"},
      {5243, "TAN_FUN"},
  };
  if (n == nullptr) return "nil";
  const int kind = node_get_type(n);
  switch (kind) {
    case ATOM:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n)));
    case NUMBER:
      return std::to_string(node_get_int(n));
    // The value of a word constant is dropped, so trees that differ only in it have the same dump.
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
      return "word";
    case FAILURE:
      return "FAILURE";
    // The left child is an integer held in the pointer itself; the default path would follow it as
    // a node.
    case TESK_DIRECTED_PORT:
      return "DIRECTED(" + std::to_string(NODE_TO_INT(car(n))) + "," + kyv_dump(cdr(n)) + ")";
    default:
      break;
  }
  auto it = names.find(kind);
  // A kind outside the table takes the name test_kind_name gives it, and failing that its number.
  const char* name = it != names.end() ? it->second : test_kind_name(kind);
  std::string text = name != nullptr ? name : std::to_string(kind);
  if (car(n) == nullptr && cdr(n) == nullptr) return text;
  // An empty left side is written and an empty right side is left out: CONS(nil,x) has only a
  // right child, CONS(x) only a left one.
  text += "(" + kyv_dump(car(n));
  if (cdr(n) != nullptr) text += "," + kyv_dump(cdr(n));
  return text + ")";
}

class KyvTest : public ParserTestEnv {
 protected:
  // run does not clear it between reads.
  node_ptr parsed = nullptr;  // the tree of the last read

  // Reads text with reader; the dump of its tree, "<fail>" when the
  // reader answered 1, "<error>" when an error unwound.
  template <typename Reader>
  std::string run(Reader&& reader) {
    int status = 1;
    if (!protect([&] { status = reader(); })) return "<error>";
    if (status != 0) return "<fail>";
    return kyv_dump(parsed);
  }

  std::string formula(const std::string& text) {
    return run([&] { return TeskParser_ReadKYVFromString(env, text.c_str(), true, &parsed); });
  }
  std::string spec(const std::string& text) {
    return run([&] { return TeskParser_ReadKYVFromString(env, text.c_str(), false, &parsed); });
  }
  // The declarations of a one-component contract model with the given
  // interface and, when refinement is not empty, refinement text.
  std::string interface(const std::string& decls) {
    const std::string out = spec("COMPONENT c INTERFACE " + decls);
    const std::string head = "CONS(nil,CONS(COMPONENT(c,CONS(";
    // A dump that does not begin with the expected wrapper, "<fail>" and "<error>" among them, is
    // returned whole, so the failing comparison shows it.
    if (out.rfind(head, 0) != 0) return out;
    // The 4 characters dropped at the end close the four parentheses that head opens.
    return out.substr(head.size(), out.size() - head.size() - 4);
  }
  std::string refinement(const std::string& decls) {
    const std::string out = spec("COMPONENT c INTERFACE REFINEMENT " + decls);
    const std::string head = "CONS(nil,CONS(COMPONENT(c,CONS(nil,REFINEMENT(";
    if (out.rfind(head, 0) != 0) return out;
    // Here head also opens REFINEMENT, which makes 5 to close.
    return out.substr(head.size(), out.size() - head.size() - 5);
  }
};

#endif
