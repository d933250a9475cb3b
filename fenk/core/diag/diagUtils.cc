/*
 * Builds, checks, compares and prints the name trees of the model, and reads and cleans lines of
 * text. A dotted name is a chain of DOT nodes that grows to the left: cdr holds the last
 * component, car the prefix, and the outermost component has a null car. A twin tag is valid only
 * as that outermost component, so the tag functions walk down car and rebuild the chain on the way
 * back up. The twin comparisons strip both names first and then compare what remains.
 */
#include "fenk/core/diag/diagUtils.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// Reads car as a string without looking, so the caller must already know that the node is an ATOM
// with a non-null car.
static const char* atom_text(node_ptr atom) {
  return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(atom)));
}

// The text becomes one component as it stands: it is neither split at dots nor validated, unlike
// in build_dot_name_from_string.
node_ptr diag_name(KorvuEnv_ptr env, const char* text) {
  return NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr, sym_intern(env, text));
}

static bool is_number_kind(int kind) {
  return kind == NUMBER || kind == NUMBER_UNSIGNED_WORD || kind == NUMBER_SIGNED_WORD ||
         kind == NUMBER_FRAC || kind == NUMBER_REAL || kind == NUMBER_EXP;
}

// Splits at dots and wraps the prefix built so far at every step, so "a.b" gives DOT(DOT(null, a),
// b). An empty piece, as in "a..b" or "a.", becomes an empty atom, which the validation at the end
// rejects. Overlong text yields null without a message; an invalid name yields null after an error
// and a dump of the tree.
node_ptr build_dot_name_from_string(KorvuEnv_ptr env, const char* text) {
  if (strlen(text) > DIAG_MAX_LINE_LENGTH) return nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  const std::string copy(text);
  node_ptr name = nullptr;
  size_t start = 0;
  while (true) {
    const size_t dot = copy.find('.', start);
    const std::string piece = copy.substr(start, dot == std::string::npos ? dot : dot - start);
    name = NodeMgr_find_node(nodes, DOT, name, sym_intern(env, piece.c_str()));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (dot_name_is_valid(name)) return name;
  StreamMgr_print_error(node_env_streams(env), "\nError: Built an invalid dot-name.\n");
  print_type_structure(env, name, 0);
  return nullptr;
}

bool atom_name_is_valid(node_ptr atom) {
  // Kind and car are tested before atom_text, which relies on both.
  if (atom == nullptr || node_get_type(atom) != ATOM || car(atom) == nullptr ||
      cdr(atom) != nullptr) {
    return false;
  }
  const char* t = atom_text(atom);
  const size_t n = strlen(t);
  if (n == 0) return false;
  // A quoted name needs both quotes and none between them; the shortest one accepted is the bare
  // pair, where n - 2 is 0 and memchr finds nothing.
  if (t[0] == '"') {
    if (n < 2 || t[n - 1] != '"') return false;
    return memchr(t + 1, '"', n - 2) == nullptr;
  }
  // The casts matter because isalpha and isalnum are undefined for negative char values.
  if (!isalpha(static_cast<unsigned char>(t[0])) && t[0] != '_') return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (!isalnum(c) && strchr("_$#-", c) == nullptr) return false;
  }
  return true;
}

bool is_twin_tag(node_ptr atom) {
  if (!atom_name_is_valid(atom)) return false;
  const char* t = atom_text(atom);
  return strcmp(t, DIAG_TWIN_L) == 0 || strcmp(t, DIAG_TWIN_R) == 0;
}

// Accepts at most one BIT around at most one ARRAY, in that order, and does not check their
// indices. A bare ATOM is rejected.
bool dot_name_is_valid(node_ptr name) {
  if (name == nullptr) return false;
  if (node_get_type(name) == BIT) name = car(name);
  if (name != nullptr && node_get_type(name) == ARRAY) name = car(name);
  if (name == nullptr || node_get_type(name) != DOT) return false;
  for (node_ptr n = name;; n = car(n)) {
    if (!atom_name_is_valid(cdr(n))) return false;
    if (car(n) == nullptr) return true;
    // This comes after the return for the outermost component, so twin_L.a passes while a.twin_L.b
    // fails.
    if (is_twin_tag(cdr(n))) return false;
    if (node_get_type(car(n)) != DOT) return false;
  }
}

// Searches from the last component towards the outermost and returns the node found in the tree
// itself, which strip_twin_tag_rec then recognises by pointer. A name that is just an ATOM yields
// null.
node_ptr get_twin_tag(node_ptr name) {
  for (node_ptr n = name; n != nullptr && node_get_type(n) != ATOM; n = car(n)) {
    if (cdr(n) != nullptr && node_get_type(cdr(n)) == ATOM && is_twin_tag(cdr(n))) return cdr(n);
    if (car(n) != nullptr && node_get_type(car(n)) == ATOM && is_twin_tag(car(n))) return car(n);
  }
  return nullptr;
}

// For twin_L.a.b the recursion reaches DOT(null, twin_L), which becomes null; the callers above it
// rebuild DOT(null, a) and then DOT(DOT(null, a), b). BIT and ARRAY nodes keep their kind and
// index.
node_ptr strip_twin_tag_rec(NodeMgr_ptr nodes, node_ptr name, node_ptr tag) {
  if (name == nullptr || name == tag) return nullptr;
  if (node_get_type(name) == ATOM) return name;
  if (cdr(name) == tag) return nullptr;  // the tag's DOT node disappears
  if (car(name) == tag) return NodeMgr_find_node(nodes, DOT, nullptr, cdr(name));
  node_ptr left = strip_twin_tag_rec(nodes, car(name), tag);
  if (left == nullptr && node_get_type(name) == DOT) {
    return NodeMgr_find_node(nodes, DOT, nullptr, cdr(name));
  }
  return NodeMgr_find_node(nodes, node_get_type(name), left, cdr(name));
}

// An untagged name comes back as the same node, and a name consisting of the tag alone becomes
// null.
node_ptr strip_twin_tag(NodeMgr_ptr nodes, node_ptr name) {
  node_ptr tag = get_twin_tag(name);
  if (tag == nullptr) return name;
  node_ptr stripped = strip_twin_tag_rec(nodes, name, tag);
  if (stripped != nullptr && node_get_type(stripped) == ATOM) {
    return NodeMgr_find_node(nodes, DOT, nullptr, stripped);
  }
  return stripped;
}

// Descends to the left end, so a.b with twin_L becomes twin_L.a.b and an index stays outside. An
// existing tag is not looked for, so pass an untagged name.
node_ptr attach_twin_tag(NodeMgr_ptr nodes, node_ptr name, node_ptr tag) {
  if (name == nullptr) return NodeMgr_find_node(nodes, DOT, nullptr, tag);
  if (node_get_type(name) == ATOM) {
    return NodeMgr_find_node(nodes, DOT, NodeMgr_find_node(nodes, DOT, nullptr, tag), name);
  }
  return NodeMgr_find_node(nodes, node_get_type(name), attach_twin_tag(nodes, car(name), tag),
                           cdr(name));
}

// Strict mode demands a tag on both names and that the tags differ. Loose mode ignores tags:
// twin_L.a matches twin_R.a, a, and itself.
bool names_are_twins(KorvuEnv_ptr env, node_ptr a, node_ptr b, bool loose) {
  if (a == nullptr || b == nullptr) return false;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr ta = get_twin_tag(a);
  node_ptr tb = get_twin_tag(b);
  if (!loose) {
    if (ta == nullptr || tb == nullptr) return false;
    if (strcmp(atom_text(ta), atom_text(tb)) == 0) return false;
  }
  return sym_names_are_equal(env, strip_twin_tag(nodes, a), strip_twin_tag(nodes, b));
}

// Beyond strict twin names, two non-defines need equal types and two defines need the same body
// node, compared by pointer. A define never matches a non-define.
bool symbols_are_twins(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr a, node_ptr b) {
  if (!names_are_twins(env, a, b, false)) return false;
  const bool da = SymbTable_is_symbol_define(st, a);
  const bool db = SymbTable_is_symbol_define(st, b);
  if (!da && !db) {
    return SymbType_equals(SymbTable_get_var_type(st, a), SymbTable_get_var_type(st, b));
  }
  return da && db && SymbTable_get_define_body(st, a) == SymbTable_get_define_body(st, b);
}

// The wrappers must agree at every level, so next(x) equals neither init(x) nor plain x.
bool assign_ids_are_equal(KorvuEnv_ptr env, node_ptr a, node_ptr b) {
  if (a == nullptr && b == nullptr) return true;
  if (a == nullptr || b == nullptr) return false;
  if (node_get_type(a) != node_get_type(b)) return false;
  switch (node_get_type(a)) {
    case NEXT:
    case SMALLINIT:
      return assign_ids_are_equal(env, car(a), car(b));
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT:
      return sym_names_are_equal(env, a, b);
    default:
      // Input reaches this only through a malformed model: fail the command.
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "assign_ids_are_equal: unexpected node kind %d", node_get_type(a));
  }
}

static bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Writes the new terminator into text and returns a pointer inside the same buffer, so a caller
// that owns the buffer must keep the original pointer to release it. Blank text gives an empty
// string.
char* trim(char* text) {
  size_t n = strlen(text);
  while (n > 0 && is_blank(text[n - 1])) --n;
  text[n] = '\0';
  char* first = text;
  while (*first != '\0' && is_blank(*first)) ++first;
  return first;
}

// Cuts in place at the first "--"; "x -- note" leaves "x " with its trailing blank, which a later
// trim removes.
void strip_comments(char* text) {
  char* comment = strstr(text, "--");
  if (comment != nullptr) *comment = '\0';
}

static const char* node_type_label(int kind) {
  if (is_number_kind(kind)) return "NUMBER";
  switch (kind) {
    case TRANS:
      return "TRANS";
    case INVAR:
      return "INVAR";
    case FAILURE:
      return "FAILURE";
    case CONS:
      return "CONS";
    case EQDEF:
      return "EQDEF";
    case FALSE:
      return "FALSE";
    case TRUE:
      return "TRUE";
    case CASE:
      return "CASE";
    case COLON:
      return "COLON";
    case ATOM:
      return "ATOM";
    case IMPLIES:
      return "IMPLIES";
    case IFF:
      return "IFF";
    case OR:
      return "OR";
    case AND:
      return "AND";
    case NOT:
      return "NOT";
    case EQUAL:
      return "EQUAL";
    case LT:
      return "LT";
    case GT:
      return "GT";
    case NEXT:
      return "NEXT";
    case SMALLINIT:
      return "SMALLINIT";
    case DOT:
      return "DOT";
    case BIT:
      return "BIT";
    // Null makes print_node_type fall back to the numeric kind.
    default:
      return nullptr;
  }
}

void print_node_type(StreamMgr_ptr streams, node_ptr node) {
  const int kind = node_get_type(node);
  const char* label = node_type_label(kind);
  if (label != nullptr) {
    StreamMgr_print_output(streams, "%s", label);
  } else {
    StreamMgr_print_output(streams, "%d", kind);
  }
}

void print_type_structure(KorvuEnv_ptr env, node_ptr node, int level) {
  StreamMgr_ptr streams = node_env_streams(env);
  if (level >= 2) {
    for (int i = 0; i < level / 2; ++i) StreamMgr_print_output(streams, ". ");
    // Children add 2 to the level, so a dump started at 0 still prints nodes at level 64 and stops
    // at 66, which bounds the recursion.
    if (level > 64) {
      StreamMgr_print_output(streams, "[indent > 64]\n");
      return;
    }
  }
  if (node == nullptr) {
    StreamMgr_print_output(streams, "Nil\n");
    return;
  }
  switch (node_get_type(node)) {
    // The cdr of a BIT is read as an integer node and printed inline, so just the car is descended
    // into.
    case BIT:
      StreamMgr_print_output(streams, "BIT (%d)\n", node_get_int(cdr(node)));
      print_type_structure(env, car(node), level + 2);
      return;
    case ATOM:
      StreamMgr_nprint_output(streams, node_env_wff_printer(env), "ATOM (%N)\n", node);
      return;
    default:
      break;
  }
  print_node_type(streams, node);
  StreamMgr_print_output(streams, "\n");
  // These kinds are printed as leaves; their car and cdr are not followed as subtrees.
  if (node_get_type(node) == FAILURE || is_number_kind(node_get_type(node))) return;
  print_type_structure(env, car(node), level + 2);
  print_type_structure(env, cdr(node), level + 2);
}

// Keeps the newline in line and counts it towards the length limit. An overlong line is still
// consumed to its end, so the next call starts on a fresh line. A last line without a newline is
// returned normally; false means that nothing was left to read.
bool diag_read_line(FILE* file, std::string* line, bool* too_long) {
  line->clear();
  *too_long = false;
  // An int, so that EOF stays distinct from every byte value.
  int c = 0;
  while ((c = fgetc(file)) != EOF) {
    line->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (line->empty()) return false;
  *too_long = line->size() > DIAG_MAX_LINE_LENGTH;
  return true;
}
