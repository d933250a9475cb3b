/*
 * Turns a PSL expression tree into one line of text by recursive descent. text() looks the node's
 * kind up in small tables, one per syntactic shape, where a null answer means that the kind has
 * another shape; kinds found in no table go to a final switch. Children are printed by the same
 * function, identifiers by id_text(), and the pieces are joined as std::string values. The
 * exported functions copy the finished string to the heap. A null child prints as the empty text,
 * and a kind without a text leaves through the error manager.
 */
#include "tabri/core/sugar/sugarPslPrint.h"

#include <cstring>
#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/sugarNormalize.h"

namespace {

// Declared noreturn, so a caller may end on it without a return value; the exit call must
// therefore not come back. fmt takes exactly one %d, which receives kind.
[[noreturn]] void refuse(KorvuEnv_ptr env, const char* fmt, int kind) {
  StreamMgr_print_error(node_env_streams(env), fmt, kind);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// Null tells the caller that the kind is not one of these operators: text() uses that as a test,
// while sprint_op() turns it into a refusal. The symbols carry no blanks, because the unary form
// needs them bare.
const char* op_text(int kind) {
  switch (kind) {
    case EQUAL:
      return "=";
    case NOTEQUAL:
      return "!=";
    case LT:
      return "<";
    case GT:
      return ">";
    case LE:
      return "<=";
    case GE:
      return ">=";
    case UNION:
      return "union";
    case SETIN:
      return "in";
    case MOD:
      return "%";
    case PLUS:
      return "+";
    case MINUS:
      return "-";
    case TIMES:
      return "*";
    case DIVIDE:
      return "/";
    case PSL_CARET:
      return "xor";
    case PSL_EQEQ:
      return "==";
    default:
      return nullptr;
  }
}

// Binary operators written "(" l op r ")".
const char* infix_text(int kind) {
  // The blanks around each operator belong to the entry, since text() joins it to the operands as
  // it stands: IMPLIES over p and q gives "(p -> q)".
  switch (kind) {
    case IMPLIES:
      return " -> ";
    case IFF:
      return " <-> ";
    case OR:
      return " | ";
    case AND:
      return " & ";
    case PSL_BEFOREBANG:
      return " before! ";
    case PSL_BEFORE:
      return " before ";
    case PSL_BEFOREBANG_:
      return " before!_ ";
    case PSL_BEFORE_:
      return " before_ ";
    case PSL_UNTILBANG:
      return " until! ";
    case PSL_UNTIL:
      return " until ";
    case PSL_UNTILBANG_:
      return " until!_ ";
    case PSL_UNTIL_:
      return " until_ ";
    case PSL_ABORT:
      return " abort ";
    case PSL_OR:
      return " || ";
    case PSL_AND:
      return " && ";
    default:
      return nullptr;
  }
}

// Unary operators written name S(l) ")".
const char* prefix_text(int kind) {
  // Each entry opens a parenthesis that text() closes after the operand, so a new entry must end
  // in one too: PSL_ALWAYS over p gives "always (p)".
  switch (kind) {
    case NOT:
      return "!(";
    case PSL_TILDE:
      return "~(";
    case EX:
      return "EX (";
    case AX:
      return "AX (";
    case EF:
      return "EF (";
    case AF:
      return "AF (";
    case EG:
      return "EG (";
    case AG:
      return "AG (";
    case G:
      return "G (";
    case F:
      return "F (";
    case PSL_ALWAYS:
      return "always (";
    case PSL_NEVER:
      return "never (";
    case PSL_EVENTUALLYBANG:
      return "eventually! (";
    default:
      return nullptr;
  }
}

// Two operand layouts share this table, and text() tells them apart by kind. Here too every entry
// leaves its parenthesis open.
const char* within_text(int kind) {
  switch (kind) {
    case PSL_WITHINBANG:
      return "within! (";
    case PSL_WITHIN:
      return "within (";
    case PSL_WITHINBANG_:
      return "within!_ (";
    case PSL_WITHIN_:
      return "within_ (";
    case PSL_WHILENOTBANG:
      return "whilenot! (";
    case PSL_WHILENOT:
      return "whilenot (";
    case PSL_WHILENOTBANG_:
      return "whilenot!_ (";
    case PSL_WHILENOT_:
      return "whilenot_ (";
    default:
      return nullptr;
  }
}

// These entries end in a blank and open no parenthesis, because the caller adds the groups for the
// condition, the count and the operand itself.
const char* next_event_text(int kind) {
  switch (kind) {
    case PSL_NEXT_EVENT_ABANG:
      return "next_event_a! ";
    case PSL_NEXT_EVENT_A:
      return "next_event_a ";
    case PSL_NEXT_EVENT_EBANG:
      return "next_event_e! ";
    case PSL_NEXT_EVENT_E:
      return "next_event_e ";
    case PSL_NEXT_EVENTBANG:
      return "next_event! ";
    case PSL_NEXT_EVENT:
      return "next_event ";
    default:
      return nullptr;
  }
}

const char* next_text(int kind) {
  switch (kind) {
    case PSL_NEXT_ABANG:
      return "next_a! ";
    case PSL_NEXT_EBANG:
      return "next_e! ";
    case PSL_NEXT_A:
      return "next_a ";
    case PSL_NEXT_E:
      return "next_e ";
    case PSL_NEXTBANG:
      return "next! ";
    case PSL_NEXT:
      return "next ";
    case PSL_XBANG:
      return "X! ";
    case PSL_X:
      return "X ";
    default:
      return nullptr;
  }
}

// Builds a name from its leaves up: DOT over a and b gives "a.b", and ARRAY over that and 3 gives
// "a.b[3]". The index goes through this function as well, so an index that is a sum, for example,
// ends in the error exit.
std::string id_text(KorvuEnv_ptr env, PslNode_ptr id) {
  if (id == nullptr) return "";
  switch (psl_node_get_op(id)) {
    case ATOM:
      return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(id)));
    case NUMBER:
      return std::to_string(NODE_TO_INT(car(id)));
    case DOT: {
      std::string s;
      // A DOT without a left side prints its right side alone, with no leading dot.
      if (car(id) != nullptr) s = id_text(env, car(id)) + ".";
      return s + id_text(env, cdr(id));
    }
    case ARRAY:
      return id_text(env, car(id)) + "[" + id_text(env, cdr(id)) + "]";
    default:
      StreamMgr_print_output(node_env_streams(env),
                             "psl_node_print_id: operator type not supported \"%d\"\n",
                             psl_node_get_op(id));
      ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
}

// Declared ahead because repeated_text() and text() call each other.
std::string text(KorvuEnv_ptr env, PslNode_ptr e);

// Spaced is the form between two operands, " + "; unspaced is the form before a single one, "-".
std::string sprint_op(KorvuEnv_ptr env, int kind, bool spaced) {
  const char* op = op_text(kind);
  if (op == nullptr) refuse(env, "psl_print_op: operator type not supported \"%d\"\n", kind);
  return spaced ? std::string(" ") + op + " " : std::string(op);
}

// The left child is the repetition operator, which holds the repeated expression, and the right
// child is the count. p repeated 1 to 3 times gives "{p[*1:3]}"; without a count it is "{p[*]}",
// and without an expression the text starts at the bracket.
std::string repeated_text(KorvuEnv_ptr env, PslNode_ptr e) {
  PslNode_ptr op = car(e);
  std::string s = "{";
  if (op != nullptr && car(op) != nullptr) s += text(env, car(op));
  s += "[";
  // A missing operator node is mapped to -1, which is no operator kind, so it is refused and not
  // dereferenced.
  switch (op == nullptr ? -1 : psl_node_get_op(op)) {
    case PSL_LBSPLAT:
      s += "*";
      break;
    case PSL_LBEQ:
      s += "=";
      break;
    case PSL_LBMINUSGT:
      s += "->";
      break;
    case PSL_LBPLUSRB:
      s += "+";
      break;
    default:
      refuse(env, "psl_node_sprint_expr: operator type not supported in repeated sere\"%d\"\n",
             PSL_SEREREPEATED);
  }
  return s + text(env, cdr(e)) + "]}";
}

// The tables are tried in a fixed order and the first match wins, so a kind entered in two of them
// would take the earlier shape. Most shapes carry their own brackets, which keeps the nesting of
// the tree readable without precedence rules.
std::string text(KorvuEnv_ptr env, PslNode_ptr e) {
  if (e == nullptr) return "";
  const int kind = psl_node_get_op(e);
  PslNode_ptr l = psl_node_get_left(e);
  PslNode_ptr r = psl_node_get_right(e);
  if (const char* op = infix_text(kind)) return "(" + text(env, l) + op + text(env, r) + ")";
  if (const char* op = prefix_text(kind)) return op + text(env, l) + ")";
  if (op_text(kind) != nullptr) {
    // The right child decides between the two forms. PLUS over a and b gives "((a + b))", with
    // doubled parentheses; MINUS over a alone gives "(-a)". Since these texts name literals, a
    // change in blanks or brackets changes the names.
    if (r != nullptr) return "((" + text(env, l) + sprint_op(env, kind, true) + text(env, r) + "))";
    return "(" + sprint_op(env, kind, false) + text(env, l) + ")";
  }
  if (const char* op = within_text(kind)) {
    // The comparison relies on the numbering of the token kinds: the four within kinds must not
    // exceed PSL_WITHIN_, and the four whilenot kinds must. Within keeps both operands inside the
    // parentheses, "within (a , b) ", while whilenot closes after the first, "whilenot (a) b".
    const bool within = kind <= PSL_WITHIN_;
    if (l == nullptr) return op;
    if (within) return op + text(env, car(l)) + " , " + text(env, cdr(l)) + ") ";
    return op + text(env, car(l)) + ") " + text(env, cdr(l));
  }
  if (const char* op = next_event_text(kind)) {
    // The right child pairs the count (left) with the condition (right). For condition b, count 2
    // and operand p the text is "next_event! (b) [2] (p)"; without a count the bracket group is
    // left out.
    std::string s = std::string(op) + "(" + text(env, r == nullptr ? nullptr : cdr(r)) + ")";
    if (r != nullptr && car(r) != nullptr) s += " [" + text(env, car(r)) + "]";
    return s + " (" + text(env, l) + ")";
  }
  if (const char* op = next_text(kind)) {
    const bool counted =
        kind == PSL_NEXTBANG || kind == PSL_NEXT || kind == PSL_XBANG || kind == PSL_X;
    if (counted && r == nullptr) return op + std::string("(") + text(env, l) + ")";
    return op;
  }
  switch (kind) {
    case CONTEXT:
      // The context is the left child but is written last: p in context m gives "p IN m".
      return l == nullptr ? text(env, r) : text(env, r) + " IN " + text(env, l);
    case EU:
      return "E [" + text(env, l) + " U " + text(env, r) + "]";
    case AU:
      return "A [" + text(env, l) + " U " + text(env, r) + "]";
    case BOOLEAN:
      return "boolean";
    case ARRAY:
    case ATOM:
    case NUMBER:
    case DOT:
      return id_text(env, e);
    case CONS:
      // The tail is printed before the head, so the text runs from the last element to the first:
      // a list whose head is a and whose tail holds b gives "b, a".
      return r != nullptr ? text(env, r) + ", " + text(env, l) : text(env, l);
    case FALSE:
      return "FALSE";
    case TRUE:
      return "TRUE";
    case CASE: {
      std::string s = "(case ";
      for (PslNode_ptr c = e; c != nullptr && psl_node_get_op(c) == CASE;
           c = psl_node_get_case_next(c))
        s +=
            text(env, psl_node_get_case_cond(c)) + ":" + text(env, psl_node_get_case_then(c)) + ":";
      return s + " endcase)";
    }
    case U:
      return "[" + text(env, l) + " U " + text(env, r) + "]";
    case PSL_SERE:
    case PSL_SERECOMPOUND:
      return "{" + text(env, l) + "}";
    case PSL_SERECONCAT:
      return "{" + text(env, l) + " ; " + text(env, r) + "}";
    case PSL_SEREFUSION:
      return "{" + text(env, l) + " : " + text(env, r) + "}";
    case PSL_SEREREPEATED:
      return repeated_text(env, e);
    case PSL_REPLPROP:
      return "( " + text(env, l) + " : " + text(env, r) + " )";
    case PSL_FORALL: {
      PslNode_ptr values = psl_node_get_replicator_value_set(e);
      PslNode_ptr range = psl_node_get_replicator_range(e);
      std::string s = "forall " + text(env, psl_node_get_replicator_id(e));
      if (range != nullptr) s += " [" + text(env, range) + " ]";
      s += " in ";
      // The Boolean type is written bare, "in boolean", whereas an explicit value set needs braces
      // around it.
      if (values != nullptr && psl_node_is_boolean_type(values)) return s + text(env, values);
      return s + " {" + text(env, values) + " }";
    }
    case PSL_PIPEMINUSGT:
    case PSL_PIPEEQGT:
      // The operands come from the accessors, not from l and r. Here r serves as a flag: when it
      // is not null the consequence is followed by "!".
      return "(" + text(env, psl_node_suffix_expression_get_premise(e)) +
             (kind == PSL_PIPEMINUSGT ? "|->" : "|=>") +
             text(env, psl_node_suffix_expression_get_consequence(e)) + (r != nullptr ? "!)" : ")");
    case PSL_W:
      return "[" + text(env, l) + " W " + text(env, r) + "]";
    case PSL_RANGE:
      return text(env, l) + ":" + text(env, r);
    default:
      refuse(env, "psl_node_sprint_expr: operator type not supported \"%d\"\n", kind);
  }
}

}  // namespace

char* psl_node_sprint_expr(KorvuEnv_ptr env, PslNode_ptr psl) {
  if (psl == nullptr) return nullptr;
  // The std::string dies with this statement, so the caller gets a heap copy.
  return util_strsav(text(env, psl).c_str());
}

char* psl_sprint_op(KorvuEnv_ptr env, int kind, bool spaced) {
  return util_strsav(sprint_op(env, kind, spaced).c_str());
}

// Appends to the text already there, so *text must be a heap string on entry, an empty one at
// least. The old pointer is invalid afterwards.
void psl_node_sprint_id_recur(KorvuEnv_ptr env, char** text, PslNode_ptr id) {
  util_stringprint(text, id_text(env, id).c_str());
}

void util_stringprint(char** text, const char* more) {
  const size_t len = strlen(*text);
  const size_t extra = strlen(more);
  char* joined = ALLOC(char, len + extra + 1);
  memcpy(joined, *text, len);
  // The extra byte copies the terminator of more. The old text is released after both copies, so
  // more may point into it.
  memcpy(joined + len, more, extra + 1);
  MMfree(*text);
  *text = joined;
}
