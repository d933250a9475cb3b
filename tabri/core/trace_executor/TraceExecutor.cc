/*
 * Turns a state machine into the text of a C program that checks a trace against it. One pass
 * collects types, constants, variables and defines in the generator; a second writes the runtime
 * header, the enumeration, the value union, the symbol arrays, the value reader, the name lookup
 * and the step check. Expressions go through c_form, set_form and assignment, which call one
 * another and return strings. The symbol order fixed by the first pass ties together the arrays,
 * the lookup and the value buffers.
 */
#include "tabri/core/trace_executor/TraceExecutor.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/trace_executor/IntervalTree.h"
#include "tabri/core/trace_executor/Trie.h"
#include "tabri/core/trace_executor/traceExecutorRuntime.h"
#include "tabri/core/utils/tabriLog.h"

namespace {

// The model types the verifier represents.
enum CType { kBoolean, kInteger, kEnum, kFloat, kSignedWord, kUnsignedWord };

// How one model type appears in the generated code: its C type, its member in the value union and
// its tag in the vartypes array.
struct CTypeInfo {
  const char* c_type;
  const char* member;
  const char* var_type;
};

// Indexed by CType, so the rows must keep the order of that enumeration.
const CTypeInfo kCTypes[] = {
    {"boolean", "Boolean", "BOOLEAN"},
    {"int", "Integer", "INTEGER"},
    {"big_enumeration", "Enumerative", "ENUMERATIVE"},
    {"double", "Float", "FLOAT"},
    {"WordNumber_ptr", "SignedWord", "SIGNEDWORD"},
    {"WordNumber_ptr", "UnsignedWord", "UNSIGNEDWORD"},
};

bool all_numbers(node_ptr values) {
  for (node_ptr l = values; l != nullptr; l = cdr(l)) {
    if (node_get_type(car(l)) != NUMBER) return false;
  }
  return true;
}

// The C type of a model type; -1 for an enumeration with symbolic values
// handled by the caller, and the invalid-code stop for anything else.
CType ctype_of(SymbType_ptr t) {
  if (SymbType_is_boolean(t)) return kBoolean;
  if (SymbType_is_integer(t) || SymbType_is_pure_int_enum(t)) return kInteger;
  if (SymbType_is_enum(t)) {
    // An enumeration such as {1, 3, 7} is stored as an int; one symbolic value is enough to make
    // it use the big enumeration.
    return all_numbers(SymbType_get_enum_type_values(t)) ? kInteger : kEnum;
  }
  if (SymbType_is_real(t) || SymbType_is_continuous(t)) return kFloat;
  if (SymbType_is_signed_word(t)) return kSignedWord;
  if (SymbType_is_unsigned_word(t)) return kUnsignedWord;
  printf("Unsupported type!");
  UTIL_REACHED_INVALID_CODE();
}

// Letters and digits stay; any other character becomes '_' and its code in
// three digits.
std::string encode(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      char code[8];
      // The underscore is encoded too, which keeps different names apart: "a.b" becomes "a_046b",
      // while "a_b" becomes "a_095b".
      snprintf(code, sizeof(code), "_%03u", c);
      out += code;
    }
  }
  return out;
}

// Quotes text as a C string literal. Newlines, double quotes and backslashes are escaped so that a
// printed formula cannot end the literal early or break its line.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

// Owns the stream and the trie, which TraceExecutor_destroy releases; the machine, the symbol
// table and the environment are only referred to. The collections are filled by
// TraceExecutor_output_model, and the expression methods need symbol_types filled before they can
// choose the right union member.
struct TraceExecutor_TAG {
  FILE* out;
  SexpFsm_ptr fsm;
  SymbTable_ptr st;
  KorvuEnv_ptr env;
  std::vector<CType> types;           // the type table, in the order types came
  std::vector<node_ptr> enum_values;  // the big enumeration, or none
  std::vector<node_ptr> symbols;      // index i+1 is symbols[i]
  std::vector<std::string> names;
  // Printed name to position, counted from 1; the generated lookup subtracts 1 to get an array
  // index.
  std::map<std::string, int> index;
  std::map<node_ptr, CType> symbol_types;
  Trie_ptr trie;
  bool complete;

  // Keeps each type once. A repeated entry would produce a second union member of the same name
  // and a second case label in the value reader, and neither compiles.
  void add_type(CType t) {
    for (CType known : types) {
      if (known == t) return;
    }
    types.push_back(t);
  }

  // The printer returns an allocated string, which is copied and freed here.
  std::string name_of(node_ptr n) const {
    char* s = sprint_node(node_env_wff_printer(env), n);
    std::string text = s == nullptr ? "" : s;
    MMfree(s);
    return text;
  }

  SymbType_ptr type_of(node_ptr e) const {
    return TypeChecker_get_expression_type(SymbTable_get_type_checker(st), e, nullptr);
  }

  // An expression without a type counts as no word, so c_form falls back to the plain C operator
  // for it.
  bool is_word(node_ptr e) const {
    SymbType_ptr t = type_of(e);
    return t != nullptr && SymbType_is_word(t);
  }

  bool is_signed(node_ptr e) const {
    SymbType_ptr t = type_of(e);
    return t != nullptr && SymbType_is_signed_word(t);
  }

  // Symbols that were not collected are read as Integer, a member the union is sure to have.
  std::string member_of(node_ptr symbol) const {
    auto it = symbol_types.find(symbol);
    return kCTypes[it == symbol_types.end() ? kInteger : it->second].member;
  }

  // For an integer variable x this gives (current[getVarIndex("x")].Integer), or the same on next.
  // The index is looked up by name when the verifier runs.
  std::string value_access(node_ptr symbol, bool next) const {
    return std::string("(") + (next ? "next" : "current") + "[getVarIndex(" +
           literal(name_of(symbol)) + ")]." + member_of(symbol) + ")";
  }

  // The C form of an expression; inside a next operator, symbols are read
  // from the next state.
  std::string c_form(node_ptr e, bool next) const;
  // The outer parentheses keep the tree's own grouping, whatever precedence C gives the operator.
  std::string binary(node_ptr e, bool next, const char* op) const {
    return "(" + c_form(car(e), next) + op + c_form(cdr(e), next) + ")";
  }
  std::string word_call(node_ptr e, bool next, const char* fn) const {
    return std::string(fn) + "(words, " + c_form(car(e), next) + ", " + c_form(cdr(e), next) + ")";
  }
  std::string set_form(node_ptr e, bool next) const;
  std::string assignment(node_ptr lhs, node_ptr rhs, bool next) const;
};

// Builds a set as nested calls with one makeset at the core and an addtoset around it for each
// further element. The members pass through castToTypes, so that sets hold union values whatever
// the element type.
std::string TraceExecutor_TAG::set_form(node_ptr e, bool next) const {
  switch (node_get_type(e)) {
    case CONS:
      // The last list element becomes the core: the list 1, 2, 3 starts from makeset of 3, then
      // adds 2, then 1.
      if (cdr(e) == nullptr) return "makeset(castToTypes(0," + c_form(car(e), next) + "))";
      return "addtoset(" + set_form(cdr(e), next) + ", castToTypes(0," + c_form(car(e), next) +
             "))";
    case UNION:
      // A union leaning to the left is unfolded by recursion on its left side, so a union b union
      // c starts from a and b and adds c last.
      if (node_get_type(car(e)) == UNION) {
        return "addtoset(" + set_form(car(e), next) + ", castToTypes(0," + c_form(cdr(e), next) +
               "))";
      }
      return "addtoset(makeset(castToTypes(0," + c_form(car(e), next) + ")), castToTypes(0," +
             c_form(cdr(e), next) + "))";
    case TWODOTS: {
      // The bounds must be literal numbers, because the range is written out element by element
      // while generating.
      if (node_get_type(car(e)) != NUMBER || node_get_type(cdr(e)) != NUMBER) {
        ErrorMgr_error_invalid_subrange(node_env_error_mgr(env), e);
      }
      const int low = NODE_TO_INT(car(car(e)));
      const int high = NODE_TO_INT(car(cdr(e)));
      std::string s = "makeset(castToTypes(0," + std::to_string(low) + "))";
      // The range 2..4 starts from makeset of 2 and then wraps it for 3 and for 4, so the text
      // grows with the size of the range.
      for (int v = low + 1; v <= high; ++v) {
        s = "addtoset(" + s + ", castToTypes(0," + std::to_string(v) + "))";
      }
      return s;
    }
    default:
      return "makeset(castToTypes(0," + c_form(e, next) + "))";
  }
}

bool is_set(node_ptr e) {
  const int k = node_get_type(e);
  return k == CONS || k == UNION || k == TWODOTS;
}

// Produces a boolean test that lhs may take the value of rhs. The test is pushed into the branches
// of a case, since one branch may be a set and another a plain value, which no single C
// conditional could return. For x with branches c: 1 and d: {2, 3} the result is (c ? (x == 1) :
// (d ? set_contains(...) : FAILURE)).
std::string TraceExecutor_TAG::assignment(node_ptr lhs, node_ptr rhs, bool next) const {
  const int k = node_get_type(rhs);
  if (k == CASE || k == IFTHENELSE) {
    // The left child of a case pairs the condition with its value; the right child is the next
    // case or the closing FAILURE.
    node_ptr cond = car(car(rhs));
    node_ptr then = cdr(car(rhs));
    node_ptr rest = cdr(rhs);
    std::string else_part =
        node_get_type(rest) == FAILURE ? "FAILURE" : assignment(lhs, rest, next);
    return "(" + c_form(cond, next) + " ? " + assignment(lhs, then, next) + " : " + else_part + ")";
  }
  if (is_set(rhs)) {
    return "set_contains(" + set_form(rhs, next) + ", castToTypes(0," + c_form(lhs, next) + "))";
  }
  // Words are pointers in C, so == would compare addresses instead of values.
  if (is_word(lhs))
    return "WordNumber_equal(" + c_form(lhs, next) + " , " + c_form(rhs, next) + ")";
  return "(" + c_form(lhs, next) + " == " + c_form(rhs, next) + ")";
}

// Translates by recursion on the node kind. The operand's type decides between a C operator and a
// call on words, and the next flag travels down to the symbols, where it selects the state to
// read.
std::string TraceExecutor_TAG::c_form(node_ptr e, bool next) const {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  const int k = node_get_type(e);
  switch (k) {
    case FAILURE:
      return "FAILURE";
    case TRUE:
      return "true";
    case FALSE:
      return "false";
    case NUMBER:
      return std::to_string(NODE_TO_INT(car(e)));
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD: {
      auto w = reinterpret_cast<WordNumber_ptr>(car(e));
      // Large enough for the longer call text, a 64-bit value of at most 20 characters and the
      // width.
      char buf[160];
      if (k == NUMBER_UNSIGNED_WORD) {
        snprintf(buf, sizeof(buf), "WordNumberMgr_integer_to_word_number(words, %lld, %d)",
                 static_cast<long long>(WordNumber_get_unsigned_value(w)), WordNumber_get_width(w));
      } else {
        snprintf(buf, sizeof(buf), "WordNumberMgr_signed_integer_to_word_number(words, %lld, %d)",
                 static_cast<long long>(WordNumber_get_signed_value(w)), WordNumber_get_width(w));
      }
      return buf;
    }
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(e)));
    case NEXT:
      // Switches the whole operand to the next state; nothing below switches it back.
      return c_form(car(e), true);
    case SMALLINIT:
      return c_form(car(e), next);
    case AND:
      // The logical operators act bit by bit on words and as C logic on booleans. Testing the left
      // operand is enough to tell the two apart.
      return is_word(car(e)) ? word_call(e, next, "WordNumberMgr_and") : binary(e, next, " && ");
    case XOR:
      return is_word(car(e)) ? word_call(e, next, "WordNumberMgr_xor") : binary(e, next, " ^ ");
    case IFF:
      return is_word(car(e)) ? word_call(e, next, "WordNumberMgr_iff") : binary(e, next, " == ");
    case OR:
      return is_word(car(e)) ? word_call(e, next, "WordNumberMgr_or") : binary(e, next, " || ");
    case IMPLIES:
      if (is_word(car(e))) return word_call(e, next, "WordNumberMgr_implies");
      return "((!" + c_form(car(e), next) + ") || " + c_form(cdr(e), next) + ")";
    case XNOR:
      if (is_word(car(e))) return word_call(e, next, "WordNumberMgr_xnor");
      return "(!(" + c_form(car(e), next) + " ^ " + c_form(cdr(e), next) + "))";
    case NOT:
      if (is_word(car(e))) return "WordNumberMgr_not(words, " + c_form(car(e), next) + ")";
      return "(!" + c_form(car(e), next) + ")";
    case EQUAL:
    case NOTEQUAL:
      if (is_word(car(e))) {
        return std::string(k == EQUAL ? "WordNumber_equal(" : "WordNumber_not_equal(") +
               c_form(car(e), next) + " , " + c_form(cdr(e), next) + ")";
      }
      return binary(e, next, k == EQUAL ? " == " : " != ");
    case LT:
    case GT:
    case LE:
    case GE: {
      static const char* const ops[] = {" < ", " > ", " <= ", " >= "};
      static const char* const names[] = {"less", "greater", "less_or_equal", "greater_or_equal"};
      // Both tables follow the order LT, GT, LE, GE, and the subtraction relies on the node kinds
      // being consecutive in that same order.
      const int i = k - LT;
      if (!is_word(car(e))) return binary(e, next, ops[i]);
      // The sign changes the answer: the four bits 1111 are 15 when unsigned and -1 when signed,
      // so they compare differently with 0001.
      return std::string(is_signed(car(e)) ? "WordNumber_signed_" : "WordNumber_unsigned_") +
             names[i] + "(" + c_form(car(e), next) + ", " + c_form(cdr(e), next) + ")";
    }
    case PLUS:
    case MINUS:
      // Without a right operand this is a sign and not a sum.
      if (cdr(e) == nullptr)
        return std::string(k == PLUS ? "(+" : "(-") + c_form(car(e), next) + ")";
      if (is_word(car(e)))
        return word_call(e, next, k == PLUS ? "WordNumberMgr_plus" : "WordNumberMgr_minus");
      return binary(e, next, k == PLUS ? " + " : " - ");
    case UMINUS:
      return "(-" + c_form(car(e), next) + ")";
    case TIMES:
      return is_word(car(e)) ? word_call(e, next, "WordNumberMgr_times") : binary(e, next, " * ");
    case DIVIDE:
      if (!is_word(car(e))) return binary(e, next, " / ");
      return word_call(
          e, next,
          is_signed(car(e)) ? "WordNumberMgr_signed_divide" : "WordNumberMgr_unsigned_divide");
    case MOD:
      if (!is_word(car(e))) return binary(e, next, " % ");
      return word_call(
          e, next, is_signed(car(e)) ? "WordNumberMgr_signed_mod" : "WordNumberMgr_unsigned_mod");
    case LSHIFT:
      return is_word(car(e)) ? word_call(e, next, "WordNumberMgr_left_shift")
                             : binary(e, next, " << ");
    case RSHIFT:
      if (!is_word(car(e))) return binary(e, next, " >> ");
      return word_call(e, next,
                       is_signed(car(e)) ? "WordNumberMgr_signed_right_shift"
                                         : "WordNumberMgr_unsigned_right_shift");
    case LROTATE:
      return "WordNumberMgr_left_rotate(words, " + c_form(car(e), next) + ", " +
             c_form(cdr(e), next) + ")";
    case RROTATE:
      return "WordNumberMgr_right_rotate(words, " + c_form(car(e), next) + ", " +
             c_form(cdr(e), next) + ")";
    case BIT_SELECTION:
      return "WordNumberMgr_bit_select(words, " + c_form(car(e), next) + ", " +
             c_form(car(cdr(e)), next) + ", " + c_form(cdr(cdr(e)), next) + ")";
    case CONCATENATION: {
      // An operand that is no word, such as a boolean, is turned into a word of width 1 so that it
      // can be joined.
      auto operand = [&](node_ptr x) {
        return is_word(x)
                   ? c_form(x, next)
                   : "WordNumberMgr_integer_to_word_number(words, " + c_form(x, next) + ", 1)";
      };
      return "WordNumberMgr_concatenate(words, " + operand(car(e)) + ", " + operand(cdr(e)) + ")";
    }
    case CAST_BOOL:
      return "WordNumber_get_bit(" + c_form(car(e), next) + ", 0)";
    case BIT:
      // The right child of BIT is a plain integer stored in the node, not a NUMBER node, so it is
      // read directly.
      return "get_bit(&(" + c_form(car(e), next) + "), " + std::to_string(NODE_TO_INT(cdr(e))) +
             ")";
    case CASE:
    case IFTHENELSE: {
      node_ptr then = cdr(car(e));
      std::string else_part = c_form(cdr(e), next);
      // The cast gives FAILURE the C type of the other branch, for example (c ? 1 : (int)FAILURE).
      // Without a known type it becomes int.
      if (node_get_type(cdr(e)) == FAILURE) {
        SymbType_ptr t = type_of(then);
        const char* c_type = t == nullptr ? "int" : kCTypes[ctype_of(t)].c_type;
        else_part = std::string("(") + c_type + ")" + else_part;
      }
      return "(" + c_form(car(car(e)), next) + " ? " + c_form(then, next) + " : " + else_part + ")";
    }
    case EQDEF:
      return assignment(car(e), cdr(e), next);
    case CONS:
    case UNION:
    case TWODOTS:
      return set_form(e, next);
    case SETIN: {
      return "set_contains(" + set_form(cdr(e), next) + ", castToTypes(0," + c_form(car(e), next) +
             "))";
    }
    case FLOOR:
      ErrorMgr_internal_error(errors, "floor operator needs infinite precision domain handling\n");
    case ATOM:
    case DOT:
    case ARRAY: {
      // Constants are printed under the name that the big enumeration declares, with the same
      // prefix and encoding.
      if (SymbTable_is_symbol_constant(st, e)) return "___" + encode(name_of(e));
      // In the current state a define is read from the local variable that verifyStep computes for
      // it. Locals hold current values only, so under a next operator the define is read from the
      // trace values instead.
      if (SymbTable_is_symbol_define(st, e) && !next) return encode(name_of(e));
      return value_access(e, next);
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

namespace {

void put(TraceExecutor_ptr g, const std::string& s) {
  fputs(s.c_str(), g->out);
}

// Conjuncts at the top level, left to right.
void conjuncts(node_ptr e, std::vector<node_ptr>* out) {
  if (e == nullptr) return;
  if (node_get_type(e) == AND) {
    conjuncts(car(e), out);
    conjuncts(cdr(e), out);
    return;
  }
  // A TRUE conjunct can never fail, and dropping it lets an all-true section come out empty.
  if (node_get_type(e) == TRUE) return;
  out->push_back(e);
}

// The kinds listed as leaves may hold numbers or strings in their fields, so following car and cdr
// there would treat raw data as nodes.
bool has_next(node_ptr e) {
  if (e == nullptr) return false;
  switch (node_get_type(e)) {
    case NEXT:
      return true;
    case ATOM:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case BIT:
      return false;
    default:
      return has_next(car(e)) || has_next(cdr(e));
  }
}

// Writes the statements that end verifyStep at the first violated check. The formula is stored as
// text for the report.
void fail_block(TraceExecutor_ptr g, const char* cause, const std::string& formula) {
  put(g, "res.status = FAIL;\nres.step = cycle;\nres.cause = " + std::string(cause) +
             ";\nres.formula = " + literal(formula) + ";\nreturn res;\n");
}

// Trie callbacks: the enumeration reader and the name lookup, written to
// the walk's generator.
struct TrieWalk {
  TraceExecutor_ptr g;
  bool enum_tree;
};

// Opens one nested if per trie node, testing the character at that depth. For the names "a" and
// "ab", the block for 'a' first tests name[1] == 0 and then holds the block for 'b'. The end test
// is needed because one name can be the start of another.
void enter(char c, int depth, bool is_word, const char* word, void* data) {
  const auto* walk = static_cast<const TrieWalk*>(data);
  TraceExecutor_ptr g = walk->g;
  const bool enum_tree = walk->enum_tree;
  const char* var = enum_tree ? "buff" : "name";
  // A quote or backslash has to be escaped inside a C character literal.
  std::string ch = c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  fprintf(g->out, "if (%s[%d] == '%s') {\n", var, depth, ch.c_str());
  if (!is_word) return;
  if (enum_tree) {
    fprintf(g->out, "if (buff[%d] == 0) {\n(*res).Enumerative = ___%s;\n}\n", depth + 1,
            encode(word).c_str());
  } else {
    auto it = g->index.find(word);
    if (it == g->index.end()) {
      printf("Unable to find the needed variable in the hashtable!");
      UTIL_REACHED_INVALID_CODE();
    }
    // Stored positions start at 1 and array indices at 0, so the third symbol is returned as 2.
    fprintf(g->out, "if (name[%d] == 0) return %d;\n", depth + 1, it->second - 1);
  }
}

// Closes the block that enter opened for the same node, so the two must stay paired.
void leave(char, int, bool, const char*, void* data) {
  fputs("}\n", static_cast<const TrieWalk*>(data)->g->out);
}

}  // namespace

TraceExecutor_ptr TraceExecutor_create(const char* path, SexpFsm_ptr fsm, SymbTable_ptr st,
                                       bool complete) {
  KorvuEnv_ptr env = node_env_of(st);
  FILE* out = fopen(path, "wt");
  if (out == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Unable to open nor create the output file.\n");
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  // Allocated only once the file has been opened, so a failed open leaves no generator behind.
  auto* g = new TraceExecutor_TAG;
  g->out = out;
  g->fsm = fsm;
  g->st = st;
  g->env = env;
  g->trie = Trie_create();
  g->complete = complete;
  return g;
}

// Closing the stream also flushes the generated text; until then the file may be incomplete.
void TraceExecutor_destroy(TraceExecutor_ptr self) {
  fclose(self->out);
  Trie_destroy(self->trie);
  delete self;
}

// Collects first and writes afterwards, because the enumeration, the union and VARNUM need the
// full lists before the first expression is printed. Use a generator for one call: a second would
// append the same symbols again.
void TraceExecutor_output_model(TraceExecutor_ptr g) {
  SymbTable_ptr st = g->st;
  ErrorMgr_ptr errors = node_env_error_mgr(g->env);
  // Collection. The integers are always there: sets and bit reads use them.
  g->add_type(kInteger);
  std::vector<node_ptr> constants;
  SymbTableIter it;
  for (SymbTable_gen_iter(st, &it, STT_CONSTANT); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    // Numbers of ranges are constants of the table too; they are integers.
    node_ptr c = SymbTable_iter_get_symbol(st, &it);
    if (node_get_type(c) == NUMBER) continue;
    // Constants of artifact layers (PI of the SMT package) are not the
    // model's and never appear in its traces.
    SymbLayer_ptr layer = SymbTable_symbol_get_layer(st, c);
    if (layer != nullptr &&
        SymbTable_is_layer_in_class(st, SymbLayer_get_name(layer), "Artifacts Class")) {
      continue;
    }
    constants.push_back(c);
  }
  std::vector<node_ptr> defines;
  NodeList_ptr vars = SexpFsm_get_vars_list(g->fsm);
  for (ListIter_ptr v = NodeList_get_first_iter(vars); !ListIter_is_end(v);
       v = ListIter_get_next(v)) {
    node_ptr var = NodeList_get_elem_at(vars, v);
    if (!SymbTable_is_symbol_state_var(st, var) && !SymbTable_is_symbol_input_var(st, var)) {
      ErrorMgr_rpterr(errors, "Unsupported variable kind!");
    }
    SymbType_ptr t = SymbTable_get_var_type(st, var);
    if (SymbType_is_enum(t) && !all_numbers(SymbType_get_enum_type_values(t)) &&
        !SymbType_is_pure_int_enum(t)) {
      for (node_ptr l = SymbType_get_enum_type_values(t); l != nullptr; l = cdr(l)) {
        bool known = false;
        // Values are compared by node identity, so a constant shared by several enumerations
        // enters the list once and gets one number for all of them.
        for (node_ptr c : constants) known = known || c == car(l);
        if (!known) constants.push_back(car(l));
      }
      // The type itself is added later, when the constants have been collected; this variable's
      // own values make sure that list is not empty.
      g->symbol_types[var] = kEnum;
    } else {
      g->symbol_types[var] = ctype_of(t);
      g->add_type(g->symbol_types[var]);
    }
    g->symbols.push_back(var);
  }
  for (SymbTable_gen_iter(st, &it, STT_DEFINE); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    node_ptr def = SymbTable_iter_get_symbol(st, &it);
    SymbType_ptr t = g->type_of(SymbTable_get_define_flatten_body(st, def));
    // Defines without a type, and array defines, have no union member to live in and get neither
    // an index nor a check.
    if (t == nullptr || SymbType_is_array(t)) continue;
    const bool symbolic = SymbType_is_enum(t) && !SymbType_is_pure_int_enum(t) &&
                          !all_numbers(SymbType_get_enum_type_values(t));
    g->symbol_types[def] = symbolic ? kEnum : ctype_of(t);
    if (!symbolic) g->add_type(g->symbol_types[def]);
    // Defines follow the variables in one common numbering, so they too have a slot in the value
    // buffers.
    g->symbols.push_back(def);
    defines.push_back(def);
  }
  if (!constants.empty()) {
    // Built by prepending: the reverse of the collection order.
    g->enum_values.assign(constants.rbegin(), constants.rend());
    g->add_type(kEnum);
  }
  // Names, positions and the trie are filled together, in the order of symbols, so that an index
  // found by name fits the arrays written below.
  for (size_t i = 0; i < g->symbols.size(); ++i) {
    g->names.push_back(g->name_of(g->symbols[i]));
    g->index[g->names.back()] = static_cast<int>(i) + 1;
    Trie_insert(g->trie, util_strsav(g->names.back().c_str()));
  }

  // Output.
  put(g, kTraceExecutorRuntimeHeader);
  put(g, "/* Korvu generated trace executor */\n\n");
  fprintf(g->out, "#define VARNUM %d\n\n", static_cast<int>(g->symbols.size()));
  if (!g->enum_values.empty()) {
    // Numeric values in the enumeration keep their own number, so they are reserved before
    // symbolic ones are numbered.
    IntervalTree_ptr used = IntervalTree_create();
    for (node_ptr v : g->enum_values) {
      if (node_get_type(v) == NUMBER) IntervalTree_insert(used, NODE_TO_INT(car(v)));
    }
    put(g, "typedef enum {");
    int last = 0;
    const char* separator = "";
    for (node_ptr v : g->enum_values) {
      int number;
      if (node_get_type(v) == NUMBER) {
        number = NODE_TO_INT(car(v));
      } else {
        // Starting above last keeps symbolic numbers distinct without inserting them. For the
        // order 2, b, a, the reserved numbers are 0 and 2: b gets 1, then a asks from 2 and gets
        // 3.
        number = IntervalTree_get_next_not_included_number(used, last + 1);
        last = number;
      }
      fprintf(g->out, "%s___%s=%d", separator, encode(g->name_of(v)).c_str(), number);
      separator = ", ";
    }
    put(g, "} big_enumeration;\n\n");
    IntervalTree_destroy(used);
  }
  put(g, "union _Types {\n");
  // One member per collected type. The enumeration was written above because C needs it declared
  // before the union can use it.
  for (CType t : g->types) fprintf(g->out, "%s %s;\n", kCTypes[t].c_type, kCTypes[t].member);
  put(g, "};\n\n");
  put(g, "Types scalarvector[VARNUM];\nTypes scalarvector1[VARNUM];\n\n");
  // Writes one array with an entry per symbol. Names, kinds and types all go through it, so a
  // single index is valid in each.
  auto array = [&](const char* head, auto item) {
    put(g, head);
    for (size_t i = 0; i < g->symbols.size(); ++i) put(g, (i == 0 ? "" : ", ") + item(i));
    put(g, "};\n\n");
  };
  array("const char* names[] = {", [&](size_t i) { return literal(g->names[i]); });
  array("const VarKind varkinds[] = {", [&](size_t i) {
    node_ptr s = g->symbols[i];
    return std::string(SymbTable_is_symbol_define(st, s)      ? "DEFINE_SYMBOL"
                       : SymbTable_is_symbol_input_var(st, s) ? "INPUT_VAR"
                                                              : "STATE_VAR");
  });
  array("const VarType vartypes[] = {",
        [&](size_t i) { return std::string(kCTypes[g->symbol_types[g->symbols[i]]].var_type); });
  put(g, "boolean equal_types(Types a, Types b) {\n");
  for (CType t : g->types) {
    fprintf(g->out, "if (a.%s == b.%s) {\nreturn true;\n};\n", kCTypes[t].member,
            kCTypes[t].member);
  }
  put(g, "return false;\n}\n\n");
  // The parity of cycle picks the buffer: odd cycles fill scalarvector and even ones
  // scalarvector1. Reading cycle 4 therefore leaves the values of cycle 3 in place, and two
  // neighbouring states can be compared.
  put(g,
      "void assignVarValue(long var, char* buff) {\nTypes* res;\nif (cycle % 2) {\nres = "
      "scalarvector + var;\n} else {\nres = scalarvector1 + var;\n}\nswitch (getVarType(var)) {\n");
  for (CType t : g->types) {
    fprintf(g->out, "case %s:\n", kCTypes[t].var_type);
    switch (t) {
      case kBoolean:
        // Text starting with F or f, or equal to "0", is false; anything else, such as "TRUE" or
        // "1", is true.
        put(g,
            "(*res).Boolean = !(buff[0] == 'F' || buff[0] == 'f' || strcmp(buff, \"0\") == 0);\n");
        break;
      case kInteger:
        put(g, "sscanf(buff, \"%d\", &(*res).Integer);\n");
        break;
      case kFloat:
        put(g, "sscanf(buff, \"%lf\", &(*res).Float);\n");
        break;
      case kSignedWord:
      case kUnsignedWord:
        fprintf(g->out,
                "(*res).%s = WordNumberMgr_parsed_string_to_word_number(words, buff, NULL);\n",
                kCTypes[t].member);
        break;
      case kEnum: {
        // A trie of the value names, used only while writing this case; it becomes nested
        // character tests that end in an assignment of the matching constant.
        Trie_ptr values = Trie_create();
        for (node_ptr v : g->enum_values) Trie_insert(values, util_strsav(g->name_of(v).c_str()));
        TrieWalk walk{g, true};
        Trie_callback_iterate(values, enter, leave, &walk);
        Trie_destroy(values);
        break;
      }
    }
    put(g, "break;\n");
  }
  put(g, "}\n}\n\n");
  put(g, "long getVarIndex(const char* name) {\n");
  TrieWalk names{g, false};
  Trie_callback_iterate(g->trie, enter, leave, &names);
  // A name the model does not know is the trace's fault: the caller reports
  // it.
  put(g, "return -1;\n}\n\n");
  put(g,
      "Status verifyStep(Types* current, Types* next, long cycle) {\nStatus res;\nres.status = "
      "OK;\n\n");
  if (g->complete) put(g, "check_completeness((Types*)NULL == next);\n");
  // For each define the verifier computes the body from the current state, keeps it in a local and
  // compares that with the value stored for the define.
  for (node_ptr def : defines) {
    node_ptr body = SymbTable_get_define_flatten_body(st, def);
    const std::string local = encode(g->name_of(def));
    const bool nexted = has_next(body);
    const CType t = g->symbol_types[def];
    // A body that reads the next state cannot be evaluated in the last step, where next is null.
    if (nexted) put(g, "if ((Types*)NULL != next) {\n");
    // The local bears the encoded name because c_form prints that name wherever the define is read
    // in the current state.
    fprintf(g->out, "%s %s = %s;\n", kCTypes[t].c_type, local.c_str(),
            g->c_form(body, false).c_str());
    fprintf(g->out, "if (check_defines && isVariableRead(getVarIndex(%s))) {\n",
            literal(g->names[static_cast<size_t>(g->index[g->name_of(def)] - 1)]).c_str());
    const std::string stored = g->value_access(def, false);
    // Both signed and unsigned words are held by pointer, so they need the comparison call.
    if (t == kSignedWord || t == kUnsignedWord) {
      fprintf(g->out, "if (!WordNumber_equal(%s, %s)) {\n", local.c_str(), stored.c_str());
    } else {
      fprintf(g->out, "if (!(%s == %s)) {\n", local.c_str(), stored.c_str());
    }
    fail_block(g, "DEFINE", g->name_of(def) + " = " + g->name_of(body));
    put(g, "}\n}\n");
    if (nexted) put(g, "}\n");
  }
  // A part of the machine with the cause it reports and the condition under which it applies: the
  // initial condition at cycle 0, the invariant at each call, the transition relation only when
  // there is a next state.
  struct Section {
    node_ptr expr;
    const char* cause;
    const char* guard;
  } sections[] = {{SexpFsm_get_init(g->fsm), "INIT", "if (cycle == 0) {\n"},
                  {SexpFsm_get_invar(g->fsm), "INVAR", nullptr},
                  {SexpFsm_get_trans(g->fsm), "TRANS", "if ((Types*)NULL != next) {\n"}};
  for (const Section& s : sections) {
    std::vector<node_ptr> parts;
    conjuncts(s.expr, &parts);
    // Leaving early avoids an empty guarded block.
    if (parts.empty()) continue;
    if (s.guard != nullptr) put(g, s.guard);
    // Each conjunct gets its own test, so the report names the one that failed and not the whole
    // relation.
    for (node_ptr c : parts) {
      fprintf(g->out, "if (!(%s))\n{\n", g->c_form(c, false).c_str());
      fail_block(g, s.cause, g->name_of(c));
      put(g, "}\n");
    }
    if (s.guard != nullptr) put(g, "}\n");
  }
  put(g, "freesets();\nreturn res;\n}\n\n");
  put(g, "/* end of generated code */\n");
  put(g, kTraceExecutorRuntimeMain);
  put(g, "\n");
}

// Runs the whole life of a generator and returns 0 at the end. The environment comes from the
// machine's symbol table, so the first argument is not used.
int Trace_executor_dump_c(KorvuEnv_ptr, SexpFsm_ptr fsm, const char* path, bool complete) {
  TraceExecutor_ptr g = TraceExecutor_create(path, fsm, SexpFsm_get_symb_table(fsm), complete);
  TraceExecutor_output_model(g);
  TraceExecutor_destroy(g);
  return 0;
}

namespace {

void sym2ex_init_opt(KorvuEnv_ptr env) {
  auto* opts = node_env_options(env);
  const char* done = "__sym2ex_options_initialized__";
  // The marker option records that registration has been done. Both init and reset come through
  // here, and the marker keeps a reset from registering the options a second time.
  if (OptsHandler_is_option_registered(opts, done) &&
      OptsHandler_get_bool_option_value(opts, done)) {
    return;
  }
  OptsHandler_register_int_option(opts, "write_xmi_max_word_width", 6, true);
  OptsHandler_register_bool_option(opts, done, true, false);
}

}  // namespace

void Sym2ex_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the Sym2ex package... \n");
  sym2ex_init_opt(env);
}

void Sym2ex_reset(KorvuEnv_ptr env) {
  sym2ex_init_opt(env);
}

void Sym2ex_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the Sym2ex package... \n");
}

void Trace_Executor_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the Trace_Executor package... \n");
}

void Trace_Executor_reset(KorvuEnv_ptr) {}

void Trace_Executor_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the Trace_Executor package... \n");
}
