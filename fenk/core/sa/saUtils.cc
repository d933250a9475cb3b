/*
 * Converts expressions between nodes, text and decision diagrams for the safety analyses, and adds
 * helpers for formatted text, XML and file output. Formulas go from nodes to BDDs through an
 * encoder, are reduced or queried there, and come back as nodes. Symbol lookups compare printed
 * names, so they depend on my_sprint_node writing a name exactly as the caller spells it. A
 * diagram returned to the caller carries a reference that the caller must free, while those made
 * on the way are freed before the function returns.
 */
#include "fenk/core/sa/saUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fenk/core/sa/saCutSets.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"

std::string my_sprint_node(KorvuEnv_ptr env, node_ptr expr) {
  auto* printer = node_env_wff_printer(env);
  char* text = sprint_node(printer, expr);
  // The printer's text is a heap buffer owned by the caller, so it is copied and then released
  // with free.
  std::string s = text;
  free(text);
  return s;
}

std::string sa_vformat(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // This pass only measures: with no buffer vsnprintf returns the length without the terminator, 4
  // for "%d-%d" with 3 and 14. It uses up its argument list, hence the copy, which leaves args
  // fresh for the second pass.
  const int n = vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(n > 0 ? n : 0, '\0');
  // The extra byte is for the terminator, which falls on the string's own; passing just size()
  // would cut off the last character.
  if (n > 0) vsnprintf(text.data(), text.size() + 1, fmt, args);
  return text;
}

std::string sa_format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = sa_vformat(fmt, args);
  va_end(args);
  return text;
}

std::string sa_xml_escape(const std::string& text, bool attribute) {
  std::string out;
  // Each input character is examined once and its replacement goes straight to out, so the
  // ampersand of an inserted reference is not escaped again.
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (!attribute) {
      out += c;
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&apos;";
    } else if (c == '\t' || c == '\n' || c == '\r') {
      // An XML parser turns a raw tab or line break in an attribute value into a space; as a
      // numeric reference it survives, a newline being written with code 10.
      out += "&#" + std::to_string(static_cast<int>(c)) + ";";
    } else {
      out += c;
    }
  }
  return out;
}

bool sa_write_whole(const std::string& path, const std::function<void(FILE*)>& write) {
  // The temporary file sits beside the target, so the rename stays within one directory. mkstemp
  // overwrites the six X characters in place, and name then holds the real path for the later
  // unlink and rename.
  std::string name = path + ".tmpXXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  // mkstemp makes the file private; the result gets the usual mode.
  const mode_t mask = umask(0);
  // The mask can only be read by replacing it, so the old value is put back at once. With a mask
  // of 022 the file gets mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  FILE* out = fdopen(fd, "w");
  if (out == nullptr) {
    // Without a stream the descriptor is still ours to close; once fdopen succeeds, fclose closes
    // both.
    close(fd);
    unlink(name.c_str());
    return false;
  }
  try {
    write(out);
  } catch (...) {
    // The stream is closed and the temporary file removed before the exception goes on; the target
    // has not been touched.
    fclose(out);
    unlink(name.c_str());
    throw;
  }
  // fclose writes out what is still buffered, so it must succeed before the rename may replace the
  // target.
  const bool ok = fclose(out) == 0 && rename(name.c_str(), path.c_str()) == 0;
  if (!ok) unlink(name.c_str());
  return ok;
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
  auto* strings = utils_env_string_mgr(env);
  node_ptr id = nullptr;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    const std::string part = text.substr(start, dot == std::string::npos ? dot : dot - start);
    node_ptr atom = NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, part.c_str())),
        nullptr);
    // The chain nests to the left with null under the first name: "a.b" becomes DOT(DOT(null, a),
    // b), and a name without dots still gets one DOT around its atom.
    id = NodeMgr_find_node(nodes, DOT, id, atom);
    if (dot == std::string::npos) return id;
    start = dot + 1;
  }
}

node_ptr retrieve_var_value(node_ptr var, node_ptr implicant) {
  std::vector<node_ptr> stack{implicant};
  while (!stack.empty()) {
    node_ptr n = stack.back();
    stack.pop_back();
    switch (node_get_type(n)) {
      case TRUE:
        break;
      case EQUAL:
        // Variables are compared by node address, so var must be the very node used in the
        // implicant, not merely one that prints alike.
        if (car(n) == var) return cdr(n);
        break;
      case AND:
        // The right side is pushed first so that the left is popped first. In a = 1 & (b = 2 & a =
        // 3), asking for a gives 1.
        stack.push_back(cdr(n));
        stack.push_back(car(n));
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  }
  return nullptr;
}

void formula_get_leaves(node_ptr expr, bool positive_only, std::vector<node_ptr>* list) {
  if (expr == nullptr) return;
  switch (node_get_type(expr)) {
    case TRUE:
    case FALSE:
    // A number node carries an integer instead of a child, so the walk must stop before it takes
    // car for a node.
    case NUMBER:
      return;
    case ATOM:
    // A dotted name is kept whole; going further down would list its parts. A name that occurs
    // twice is listed twice.
    case DOT:
      list->push_back(expr);
      return;
    case NOT:
      // Only a NOT directly above a DOT is passed over. The names under a negated conjunction such
      // as !(a.x & a.y) are still collected.
      if (positive_only && car(expr) != nullptr && node_get_type(car(expr)) == DOT) return;
      break;
    default:
      break;
  }
  formula_get_leaves(car(expr), positive_only, list);
  formula_get_leaves(cdr(expr), positive_only, list);
}

std::vector<node_ptr> formula_get_variables(KorvuEnv_ptr env, node_ptr expr) {
  auto* enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  bdd_ptr f = BddEnc_expr_to_bdd(enc, expr, nullptr);
  // Taking the support of the BDD rather than the names in the text drops variables without
  // influence: x | (x & y) depends on x alone.
  bdd_ptr support = bdd_support(dd, f);
  std::vector<node_ptr> vars;
  formula_get_leaves(BddEnc_bdd_to_expr(enc, support), false, &vars);
  bdd_free(dd, support);
  bdd_free(dd, f);
  return vars;
}

node_ptr get_minimal_cutsets_dnf(KorvuEnv_ptr env, node_ptr expr) {
  auto* enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  const std::vector<node_ptr> vars = formula_get_variables(env, expr);
  bdd_ptr f = BddEnc_expr_to_bdd(enc, expr, nullptr);
  // The cut sets are sought over the same variables that the formula depends on. For x | (y & z)
  // they are {x} and {y, z}, giving the result x | (y & z).
  bdd_ptr minimal = ComputeMinimalCutSets(enc, f, vars);
  node_ptr dnf = construct_dnf(env, cutsets_of_bdd(env, enc, minimal, vars));
  bdd_free(dd, minimal);
  bdd_free(dd, f);
  return dnf;
}

node_ptr gen_count_expr(KorvuEnv_ptr env, node_ptr list, int n) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr count = NodeMgr_find_node(nodes, COUNT, list, nullptr);
  node_ptr bound = NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(n), nullptr);
  return NodeMgr_find_node(nodes, LE, count, bound);
}

std::string get_define_body_string(SymbTable_ptr st, const std::string& name) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  SymbTableIter iter;
  // DEFINEs are printed one after another until one matches, so the cost of a call grows with the
  // symbol table.
  for (SymbTable_gen_iter(st, &iter, STT_DEFINE); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr d = SymbTable_iter_get_symbol(st, &iter);
    if (my_sprint_node(env, d) == name)
      return my_sprint_node(env, SymbTable_get_define_body(st, d));
  }
  return "";
}

namespace {

// Takes a libxml2 message and drops it.
void silent(void*, const char*, ...) {}

}  // namespace

xmlParserCtxtPtr SA_Utils_parser_create(void* data, startElementSAXFunc start,
                                        endElementSAXFunc end, charactersSAXFunc characters,
                                        const char* file_name) {
  xmlSAXHandler sax;
  // Callbacks left null make libxml2 skip those events. The zeroed initialized field also selects
  // the older interface, the one that calls startElement and endElement.
  memset(&sax, 0, sizeof(sax));
  sax.startElement = start;
  sax.endElement = end;
  sax.characters = characters;
  sax.warning = silent;
  sax.error = silent;
  sax.fatalError = silent;
  // The context keeps its own copy of the handler table, so the local one may go out of scope. No
  // first chunk is given; the caller feeds the document in later.
  xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&sax, data, nullptr, 0, file_name);
  // Attribute values come with their character references decoded (else
  // "&amp;" reads as "&#38;"); the handler declares no entities, so none
  // can be loaded from elsewhere.
  if (parser != nullptr) xmlCtxtUseOptions(parser, XML_PARSE_NOENT | XML_PARSE_NONET);
  return parser;
}

void SA_Utils_parser_free(xmlParserCtxtPtr parser) {
  xmlFreeParserCtxt(parser);
}

bdd_ptr EvaluateSpecFsm(BddFsm_ptr fsm, node_ptr expr) {
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  bdd_ptr out = BddEnc_expr_to_bdd(enc, expr, nullptr);
  // Both sets come with a reference that is given back once the set has been conjoined into out.
  for (bdd_ptr b : {BddFsm_get_reachable_states(fsm), BddFsm_get_state_constraints(fsm)}) {
    bdd_and_accumulate(dd, &out, b);
    bdd_free(dd, b);
  }
  return out;
}

bdd_ptr get_mask_on_vars(BddEnc_ptr enc, const std::vector<node_ptr>& vars) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  // True is the neutral start, so an empty list puts no restriction on the codes.
  bdd_ptr mask = bdd_true(dd);
  for (node_ptr v : vars) {
    // A variable with three values needs two bits, which have four codes; the mask keeps codes
    // that stand for no value out of the result. It comes as an ADD and has to be converted before
    // it can be conjoined with BDDs.
    add_ptr a = BddEnc_get_var_mask(enc, v);
    bdd_ptr b = add_to_bdd(dd, a);
    bdd_and_accumulate(dd, &mask, b);
    bdd_free(dd, b);
    add_free(dd, a);
  }
  return mask;
}

bool is_consistent_add(BddEnc_ptr enc, add_ptr a, add_ptr b) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  // The two are consistent when some assignment satisfies both, that is, when their conjunction is
  // not false.
  add_ptr both = add_and(dd, a, b);
  const bool consistent = !add_is_false(dd, both);
  add_free(dd, both);
  return consistent;
}

bool is_consistent_bdd(BddEnc_ptr enc, bdd_ptr a, bdd_ptr b) {
  return bdd_intersected(BddEnc_get_dd_manager(enc), a, b);
}

node_ptr string2node(BddEnc_ptr enc, const std::string& name) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  SymbTableIter iter;
  // Input variables are not among the kinds searched, so the name of one ends in the error below.
  for (SymbTable_gen_iter(st, &iter, STT_STATE_VAR | STT_FROZEN_VAR | STT_DEFINE);
       !SymbTable_iter_is_end(st, &iter); SymbTable_iter_next(st, &iter)) {
    node_ptr s = SymbTable_iter_get_symbol(st, &iter);
    if (my_sprint_node(env, s) == name) return s;
  }
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_error(streams, "\nSymbol \"%s\" not found", name.c_str());
  StreamMgr_print_error(streams, "\nInternal Error in string2node function\n");
  // This call does not come back, which is why no return value follows.
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}
