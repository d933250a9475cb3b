// The model-syntax printer of the core kinds.

#include <climits>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/printers/MasterPrinter_private.h"
#include "korvu/core/node/printers/PrinterWffCore_private.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/util.h"

namespace {

// How an operator is bracketed: only when it binds no tighter than its
// context, whatever the context, or never.
enum Brackets { IF_NEEDED, ALWAYS, NEVER };

// Formats one integer into a bounded buffer; an overflow is a fatal
// diagnostic, as for every fixed buffer.
template <size_t N>
struct IntText {
  char text[N];
  // N must leave room for the terminator: an underscore and the longest int, of 11 characters,
  // need 13 bytes.
  IntText(const char* fmt, int a) {
    const int c = snprintf(text, N, fmt, a);
    SNPRINTF_CHECK(c, N);
  }
  IntText(const char* fmt, int a, int b) {
    const int c = snprintf(text, N, fmt, a, b);
    SNPRINTF_CHECK(c, N);
  }
};

// Whether the constant's text begins with a minus sign.
bool starts_with_minus(node_ptr a) {
  if (a == nullptr) return false;
  switch (node_get_type(a)) {
    case NUMBER:
      return NODE_TO_INT(car(a)) < 0;
    case NUMBER_SIGNED_WORD:
      return WordNumber_get_sign(reinterpret_cast<WordNumber_ptr>(car(a)));
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(a)))[0] == '-';
    // Operators count as having no sign in front. A negation inside a negation is still kept
    // apart, because its strength 17 does not exceed the context 17 and so it is bracketed, as in
    // -(-x).
    default:
      return false;
  }
}

// The kinds whose two children are both operands, which the comparison of
// copies walks into; of a unary operator it walks into the car alone.
inline constexpr NodeKindSet kOperandPairs =
    node_kinds_binary_operator | NodeKindSet{IFTHENELSE, CASE,          COLON,     DOT,  ARRAY,
                                             CONTEXT,    BIT_SELECTION, NFUNCTION, CONS, TWODOTS};

// Whether two operands are the same tree: the same node, or copies built
// apart (a flattened or rewritten formula holds fresh copies where the
// reader shared one node). The meaning of an expression depends on its tree
// alone, so a call written for copies reads back to an equal tree. Kinds
// other than the operators compare their children as they are (leaves:
// names, numbers and words by their payload), which never takes two
// different trees for one. The walk is bounded, so that a printer asking
// at every choice stays linear; past the bound the copies are taken as
// different and the choice is written as a choice, as before.
class SameTree {
 public:
  // One object may be asked several times. Pairs proved equal by a successful call are kept and
  // reused, while the step count is never reset, so the bound covers all the calls together.
  bool operator()(node_ptr a, node_ptr b) {
    if (a == b || walk(a, b)) return true;
    // Pairs this walk met but did not finish are no longer known equal.
    same_.clear();
    return false;
  }

 private:
  bool walk(node_ptr a, node_ptr b) {
    // Replaces whatever an earlier failed walk left on the stack.
    stack_.assign(1, {a, b});
    while (!stack_.empty()) {
      auto [x, y] = stack_.back();
      stack_.pop_back();
      // Also covers two nulls, so the next test need only reject a null on one side. That test
      // must come before node_get_type, which needs real nodes.
      if (x == y) continue;
      if (x == nullptr || y == nullptr || x == NODE_NO_VALUE || y == NODE_NO_VALUE ||
          node_get_type(x) != node_get_type(y)) {
        return false;
      }
      // A pair seen before is either proved or still waiting on the stack, so it need not be
      // walked again. This keeps heavily shared subtrees cheap.
      if (!same_.insert({x, y}).second) continue;
      // Counts distinct pairs: the 256th still passes, and the 257th ends the walk with the answer
      // different.
      if (++steps_ > kMaxSteps) return false;
      const int kind = node_get_type(x);
      if (kOperandPairs.has(kind)) {
        // The car pair is pushed last and so compared first.
        stack_.push_back({cdr(x), cdr(y)});
        stack_.push_back({car(x), car(y)});
      } else if (node_kinds_unary_operator.has(kind)) {
        // The second child of a unary operator is compared as a bare value and not walked into.
        if (cdr(x) != cdr(y)) return false;
        stack_.push_back({car(x), car(y)});
      } else if (car(x) != car(y) || cdr(x) != cdr(y)) {
        return false;
      }
    }
    return true;
  }

  static constexpr int kMaxSteps = 256;
  int steps_ = 0;
  std::vector<std::pair<node_ptr, node_ptr>> stack_;
  // Pairs met already: equal, or pending on the stack of the walk under
  // way.
  std::set<std::pair<node_ptr, node_ptr>> same_;
};

}  // namespace

// Recognises a choice that can be written as a call. The results are set only when it returns
// true, and a null y marks the one-argument call abs. The operands come back in the order of the
// test: a < b ? a : b gives min(a, b), and a < b ? b : a gives max(a, b).
bool PrinterWffCore_choice_call(node_ptr n, const char** name, node_ptr* x, node_ptr* y) {
  if (n == nullptr || n == NODE_NO_VALUE || node_get_type(n) != IFTHENELSE) return false;
  node_ptr branch = car(n);
  if (branch == nullptr || node_get_type(branch) != COLON || car(branch) == nullptr) return false;
  node_ptr test = car(branch);
  node_ptr chosen = cdr(branch);
  node_ptr other = cdr(n);
  node_ptr a = car(test);
  node_ptr b = cdr(test);
  if (a == nullptr || b == nullptr) return false;
  // One comparer serves all the questions below, so they share its proved pairs and its step
  // bound.
  SameTree same;
  if (node_get_type(test) == LT) {
    const bool lower = same(chosen, a) && same(other, b);
    // The min reading is tried first, so when both operands are the same tree, a < a ? a : a comes
    // out as min(a, a).
    if (!lower && !(same(chosen, b) && same(other, a))) return false;
    *name = lower ? "min" : "max";
    *x = a;
    *y = b;
    return true;
  }
  // Looks for x >= x - x ? x : -x, where the zero is spelled as the operand minus itself. The
  // kinds are checked before any tree is compared, so the children of the difference and of the
  // negation are read only once those nodes are known to be of that kind.
  if (node_get_type(test) == GE && node_get_type(b) == MINUS && other != nullptr &&
      other != NODE_NO_VALUE && node_get_type(other) == UMINUS && cdr(other) == nullptr &&
      same(chosen, a) && same(car(b), a) && same(cdr(b), a) && same(car(other), a)) {
    *name = "abs";
    *x = a;
    *y = nullptr;
    return true;
  }
  return false;
}

namespace {

// Rebuilds the formula from the leaves up, turning a CASE into an IFTHENELSE where that makes a
// min, max or abs call. The map goes from original nodes to their results.
node_ptr choices_as_calls(NodeMgr_ptr nodes, node_ptr f,
                          std::unordered_map<node_ptr, node_ptr>& done) {
  // Leaves and symbols are returned whole; the children of a leaf may be payload that must not be
  // walked as nodes.
  if (f == nullptr || f == NODE_NO_VALUE || node_is_leaf(f) || Node_is_symbol(f)) return f;
  // A subtree reached along several paths is rewritten once, so the work follows the number of
  // distinct nodes and not of paths.
  if (auto found = done.find(f); found != done.end()) return found->second;
  const int kind = node_get_type(f);
  node_ptr left = choices_as_calls(nodes, car(f), done);
  node_ptr right = choices_as_calls(nodes, cdr(f), done);
  // With both children unchanged the node itself is reused, so a formula without such choices
  // comes back as the same pointer.
  node_ptr out =
      left == car(f) && right == cdr(f) ? f : NodeMgr_find_node(nodes, kind, left, right);
  // The IFTHENELSE is built just to ask the question and replaces the CASE only if it matches.
  // Elsewhere the CASE must stay, because the printer writes the two kinds differently. The
  // children are rewritten already, so nested choices are compared in their final form.
  if (kind == CASE) {
    node_ptr choice = NodeMgr_find_node(nodes, IFTHENELSE, left, right);
    const char* name = nullptr;
    node_ptr x = nullptr;
    node_ptr y = nullptr;
    if (PrinterWffCore_choice_call(choice, &name, &x, &y)) out = choice;
  }
  done.emplace(f, out);
  return out;
}

}  // namespace

node_ptr PrinterWffCore_choices_as_calls(NodeMgr_ptr nodes, node_ptr f) {
  // Lives for one call, so no result is carried over to a later formula.
  std::unordered_map<node_ptr, node_ptr> done;
  return choices_as_calls(nodes, f, done);
}

namespace {

// Writes one node, with helpers for the recurring layouts. A larger number binds tighter; own is
// the strength of the operator being written and context that of the operator around it. Operators
// pass their own strength to their children as context, while delimited forms pass 0. The methods
// return zero on failure, which stops the && chain.
class WffPrinting {
 public:
  WffPrinting(PrinterBase_ptr p) : p_(p) {}

  int str(const char* s) { return printer_base_print_string(p_, s); }
  int node(node_ptr n, int priority) { return printer_base_throw_print_node(p_, n, priority); }

  // Under TIMES, 15, a PLUS, 13, is bracketed because 13 <= 15, giving (a + b) * c; a TIMES under
  // PLUS is not, giving a + b * c. Equal strengths are bracketed on either side, which keeps a -
  // (b - c) distinct from (a - b) - c.
  bool open(Brackets b, int own, int context) {
    return b == ALWAYS || (b == IF_NEEDED && own <= context);
  }

  // text a
  int prefix(const char* text, node_ptr n, int own, int context, Brackets b) {
    const bool brackets = open(b, own, context);
    // The form !brackets || str(...) writes the bracket only when wanted and otherwise counts as
    // success.
    return (!brackets || str("(")) && str(text) && node(car(n), own) && (!brackets || str(")"));
  }

  // a text b, or b alone when a is null
  int infix(const char* text, node_ptr n, int own, int context, Brackets b) {
    const bool brackets = open(b, own, context);
    if (brackets && !str("(")) return 0;
    // Only the left operand and the operator text are dropped when a is null; the brackets decided
    // above are still written.
    if (car(n) != nullptr) {
      if (!node(car(n), own) || !str(" ") || !str(text) || !str(" ")) return 0;
    }
    return node(cdr(n), own) && (!brackets || str(")"));
  }

  // text low..high a
  int range_prefix(const char* text, node_ptr n, int own, int context) {
    const bool brackets = open(IF_NEEDED, own, context);
    // The range is a pair in the cdr and the operand sits in the car, so they are written in the
    // opposite order: operand p and range (1, 3) give EBF 1..3 p.
    node_ptr range = cdr(n);
    return (!brackets || str("(")) && str(text) && node(car(range), own) && str("..") &&
           node(cdr(range), own) && str(" ") && node(car(n), own) && (!brackets || str(")"));
  }

  // first text low..high second
  int bounded_infix(const char* text, node_ptr n, int own) {
    // The car holds the operand pair and the cdr the range. No brackets are added, as the caller
    // encloses the text: E [ p BU 1..3 q ].
    node_ptr ops = car(n);
    node_ptr range = cdr(n);
    return node(car(ops), own) && str(" ") && str(text) && str(" ") && node(car(range), own) &&
           str("..") && node(cdr(range), own) && str(" ") && node(cdr(ops), own);
  }

  // open a sep b close, each at context 0
  int call2(const char* open_text, node_ptr n, const char* sep, const char* close) {
    // Context 0 lies below the strength of each operator marked IF_NEEDED, the lowest being 1, so
    // such a child needs no brackets between these delimiters.
    return str(open_text) && node(car(n), 0) && str(sep) && node(cdr(n), 0) && str(close);
  }
  int call1(const char* open_text, node_ptr n, const char* close) {
    return str(open_text) && node(car(n), 0) && str(close);
  }

  int word_bits(node_ptr n, int context) {
    // Bits are joined with ::, whose strength in print is 16, so this is the IF_NEEDED test
    // written out and the two must change together. Two bits a and b give word1(a) :: word1(b).
    const bool brackets = context >= 16;
    if (brackets && !str("(")) return 0;
    for (node_ptr l = car(n); l != nullptr; l = cdr(l)) {
      if (!str("word1(") || !node(car(l), 16) || !str(")")) return 0;
      if (cdr(l) != nullptr && !str(" :: ")) return 0;
    }
    return !brackets || str(")");
  }

  int word_constant(node_ptr n) {
    KorvuEnv_ptr env = node_env_of(p_);
    // The node kind decides whether the payload is written as signed; the base comes from the
    // options of the environment.
    const bool is_signed = node_get_type(n) == NUMBER_SIGNED_WORD;
    const int base = get_output_word_format(node_env_options(env));
    const char* text =
        WordNumber_to_based_string(reinterpret_cast<WordNumber_ptr>(car(n)), base, is_signed);
    return str(text == nullptr ? "" : text);
  }

  // case c1 : v1; ... TRUE : default; esac, one entry per line
  int case_block(node_ptr n) {
    if (!str("case\n")) return 0;
    node_ptr rest = n;
    node_ptr last_value = nullptr;
    // The entries form a chain through the cdr. Each car pairs a condition with a value, and an
    // IFTHENELSE found along the chain becomes one more entry instead of a nested block.
    while (rest != nullptr && (node_get_type(rest) == CASE || node_get_type(rest) == IFTHENELSE)) {
      if (!node(caar(rest), 0) || !str(" : ") || !node(cdar(rest), 0) || !str(";\n")) return 0;
      // Remembered for CASE only. After an IFTHENELSE it is null, so the else value is written
      // even when it equals the value before it.
      last_value = node_get_type(rest) == CASE ? cdar(rest) : nullptr;
      rest = cdr(rest);
    }
    // A case ending in its last item's value (read by that value when no
    // condition holds) is written as it was read, without a TRUE branch.
    if (rest == nullptr || (rest != last_value && node_get_type(rest) != FAILURE)) {
      if (!str("TRUE : ") || !node(rest, 0) || !str(";\n")) return 0;
    }
    return str("esac");
  }

  // The flattener's array structure: its subtype, bounds and elements,
  // the elements from the last to the first.
  int array_struct(node_ptr n) {
    IntText<100> bounds("[%d,%d]", Compile_get_internal_array_lower_bound(n),
                        Compile_get_internal_array_upper_bound(n));
    if (!str("INTERNAL_ARRAY_STRUCT(") ||
        !str(Compile_get_internal_array_subtype(n) != nullptr ? "typeof(...), " : "Nil, ") ||
        !str(bounds.text) || !str(", ")) {
      return 0;
    }
    node_ptr* elements = Compile_get_internal_array_local_array(n);
    // The separator is written only while an element is still to come, so an array of one has none
    // and an empty one writes just its header.
    for (int i = Compile_get_internal_array_local_array_size(n) - 1; i >= 0; --i) {
      if (!node(elements[i], 0) || (i > 0 && !str(", "))) return 0;
    }
    return str(")");
  }

  // f(a, b): the function's name and its arguments in source order.
  int call(node_ptr n) {
    if (!node(car(n), 0) || !str("(")) return 0;
    for (node_ptr l = cdr(n); l != nullptr; l = cdr(l)) {
      if (!node(car(l), 0) || (cdr(l) != nullptr && !str(", "))) return 0;
    }
    return str(")");
  }

  // min(x, y), max(x, y) or abs(x), y null
  int choice_call(const char* name, node_ptr x, node_ptr y) {
    // The commas and brackets of the call delimit the arguments, hence context 0.
    return str(name) && str("(") && node(x, 0) && (y == nullptr || (str(", ") && node(y, 0))) &&
           str(")");
  }

  int failure(node_ptr n) {
    ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(p_));
    IntText<20> line("\", line %d)", ErrorMgr_failure_get_lineno(errmgr, n));
    return str("FAILURE(\"") && str(ErrorMgr_failure_get_msg(errmgr, n)) && str(line.text);
  }

  int print(node_ptr n, int priority);

 private:
  PrinterBase_ptr p_;
};

// The strengths used below, from loosest to tightest: 1 for :=, 3 for .., 4 for implications and
// xor, 5 for |, 6 for &, 8 for temporal operators, 9 for comparisons, 10 for in, 11 for union, 12
// for shifts, 13 for + and -, 14 for mod, 15 for * and /, 16 for ::, 17 for unary signs and !. A
// new operator must be placed among these.
int WffPrinting::print(node_ptr n, int priority) {
  // A null node writes nothing and counts as success, so absent children need no test in the
  // helpers.
  if (n == nullptr) return 1;
  if (n == NODE_NO_VALUE) return str("*no value*");

  switch (node_get_type(n)) {
    case CONSTANTS:
      return call1("CONSTANTS ", n, ";");
    case ATTIME:
      // The cdr is written first: car p and cdr 2 give @2{p}.
      return str("@") && node(cdr(n), 0) && str("{") && node(car(n), 0) && str("}");
    case FAILURE:
      return failure(n);
    case CONTEXT:
      // The context is in the car but follows the expression, and is left out when null: p IN m.
      return node(cdr(n), 0) && (car(n) == nullptr || (str(" IN ") && node(car(n), 0)));

    case EU:
    case AU:
      // The square brackets already delimit the formula, so infix adds none of its own; its
      // operands still see strength 8.
      return str(node_get_type(n) == EU ? "E" : "A") && str(" [ ") &&
             infix("U", n, 8, priority, NEVER) && str(" ] ");
    case EBU:
    case ABU:
      return str(node_get_type(n) == EBU ? "E" : "A") && str(" [ ") && bounded_infix("BU", n, 8) &&
             str(" ] ");
    case MINU:
    case MAXU:
      return str(node_get_type(n) == MINU ? "MIN" : "MAX") && str(" [ ") &&
             infix(",", n, 8, priority, NEVER) && str(" ] ");

    case VAR:
      return prefix("VAR ", n, 8, priority, IF_NEEDED);
    case IVAR:
      return prefix("IVAR ", n, 8, priority, IF_NEEDED);
    case BOOLEAN:
      return str("boolean");
    case ARRAY:
      return call2("", n, "[", "]");
    case SCALAR:
      return call1("{", n, "}");
    case CONS:
      // Iterates along the list so long lists do not deepen the stack.
      for (node_ptr l = n; l != nullptr; l = cdr(l)) {
        // A tail that is not a CONS is the last item itself: CONS of a and CONS of b and c gives
        // a, b, c.
        if (node_get_type(l) != CONS) return node(l, 0);
        if (!node(car(l), 0)) return 0;
        if (cdr(l) != nullptr && !str(", ")) return 0;
      }
      return 1;
    case EQDEF:
      return infix(":=", n, 1, priority, IF_NEEDED);
    case TWODOTS:
      return infix("..", n, 3, priority, IF_NEEDED);
    case FALSE:
      return str("FALSE");
    case TRUE:
      return str("TRUE");
    case SELF:
      return str("self");
    case CASE:
      return case_block(n);
    case IFTHENELSE: {
      const char* name = nullptr;
      node_ptr x = nullptr;
      node_ptr y = nullptr;
      // A min, max or abs is written as a call. Any other choice gets round brackets of its own,
      // so the priority is not consulted for either.
      if (PrinterWffCore_choice_call(n, &name, &x, &y)) return choice_call(name, x, y);
      return str(" (") && node(caar(n), 0) && str(" ? ") && node(cdar(n), 0) && str(" : ") &&
             node(cdr(n), 0) && str(") ");
    }
    case ATOM: {
      if (!str(UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n))))) return 0;
      // A cdr, when present, is an integer suffix and not a node: atom x with 3 gives x_3.
      if (cdr(n) == nullptr) return 1;
      IntText<20> index("_%d", NODE_TO_INT(cdr(n)));
      return str(index.text);
    }
    case NUMBER: {
      IntText<20> value("%d", NODE_TO_INT(car(n)));
      return str(value.text);
    }

    case IMPLIES:
      return infix("->", n, 4, priority, ALWAYS);
    case IFF:
      return infix("<->", n, 4, priority, ALWAYS);
    case XOR:
      return infix("xor", n, 4, priority, ALWAYS);
    case XNOR:
      return infix("xnor", n, 4, priority, ALWAYS);
    case OR:
      return infix("|", n, 5, priority, ALWAYS);
    case AND:
      // A null conjunct stands for true. Two nulls therefore print TRUE, and a single remaining
      // operand is printed without the & sign.
      if (car(n) == nullptr && cdr(n) == nullptr) return str("TRUE");
      if (car(n) == nullptr) return node(cdr(n), 0);
      if (cdr(n) == nullptr) return node(car(n), 0);
      return infix("&", n, 6, priority, ALWAYS);
    case NOT:
      // Strength 17 brackets looser operands, as in !(a = b), while names and calls stay bare.
      return prefix("!", n, 17, priority, IF_NEEDED);

    case EX:
      return prefix("EX ", n, 8, priority, IF_NEEDED);
    case AX:
      return prefix("AX ", n, 8, priority, IF_NEEDED);
    case EF:
      return prefix("EF ", n, 8, priority, IF_NEEDED);
    case AF:
      return prefix("AF ", n, 8, priority, IF_NEEDED);
    case EG:
      return prefix("EG ", n, 8, priority, IF_NEEDED);
    case AG:
      return prefix("AG ", n, 8, priority, IF_NEEDED);
    case S:
      return infix("S", n, 8, priority, ALWAYS);
    case U:
      return infix("U", n, 8, priority, ALWAYS);
    case T:
      return infix("T", n, 8, priority, ALWAYS);
    case V:
      return infix("V", n, 8, priority, ALWAYS);
    case BOUNDED_S:
    case BOUNDED_U:
      // The car pairs the operands and the cdr the bounds: ((p) U [1,3] (q)). All brackets are
      // fixed text, so the operands are printed at context 0.
      return str("((") && node(caar(n), 0) && str(") ") &&
             str(node_get_type(n) == BOUNDED_S ? "S" : "U") && str(" [") && node(cadr(n), 0) &&
             str(",") && node(cddr(n), 0) && str("] (") && node(cdar(n), 0) && str("))");
    case EBF:
      return range_prefix("EBF ", n, 8, priority);
    case EBG:
      return range_prefix("EBG ", n, 8, priority);
    case ABF:
      return range_prefix("ABF ", n, 8, priority);
    case ABG:
      return range_prefix("ABG ", n, 8, priority);
    case X:
      return prefix(" X ", n, 8, priority, IF_NEEDED);
    case Y:
      return prefix(" Y ", n, 8, priority, IF_NEEDED);
    case Z:
      return prefix(" Z ", n, 8, priority, IF_NEEDED);
    case G:
    case F:
    case H:
    case O: {
      const int k = node_get_type(n);
      const char* name = k == G ? "G" : k == F ? "F" : k == H ? "H" : "O";
      // Without bounds these are ordinary prefix operators; with them the pair in the cdr is
      // written first, as in G [1,3] p.
      if (cdr(n) == nullptr) {
        const char* text = k == G ? " G " : k == F ? " F " : k == H ? " H " : " O ";
        return prefix(text, n, 8, priority, IF_NEEDED);
      }
      return str(" ") && str(name) && str(" [") && node(cadr(n), 0) && str(",") &&
             node(cddr(n), 0) && str("] ") && node(car(n), 0);
    }

    case EQUAL:
      return infix("=", n, 9, priority, IF_NEEDED);
    case NOTEQUAL:
      return infix("!=", n, 9, priority, IF_NEEDED);
    case LT:
      return infix("<", n, 9, priority, IF_NEEDED);
    case GT:
      return infix(">", n, 9, priority, IF_NEEDED);
    case LE:
      return infix("<=", n, 9, priority, IF_NEEDED);
    case GE:
      return infix(">=", n, 9, priority, IF_NEEDED);
    case UNION:
      return infix("union", n, 11, priority, IF_NEEDED);
    case SETIN:
      return infix("in", n, 10, priority, IF_NEEDED);
    case MOD:
      return infix("mod", n, 14, priority, IF_NEEDED);
    case PLUS:
      // A missing second operand makes this a sign, with strength 17 instead of 13; the same holds
      // for MINUS.
      if (cdr(n) == nullptr) return prefix("+", n, 17, priority, IF_NEEDED);
      return infix("+", n, 13, priority, IF_NEEDED);
    case MINUS:
      if (cdr(n) == nullptr) return prefix("-", n, 17, priority, IF_NEEDED);
      return infix("-", n, 13, priority, IF_NEEDED);
    case TIMES:
      return infix("*", n, 15, priority, IF_NEEDED);
    case DIVIDE:
      return infix("/", n, 15, priority, IF_NEEDED);
    case UMINUS: {
      node_ptr a = car(n);
      // The least integer has no literal (its magnitude is past the
      // integers): its negation is written as the difference that makes it.
      if (a != nullptr && node_get_type(a) == NUMBER && NODE_TO_INT(car(a)) == INT_MIN) {
        const bool brackets = open(IF_NEEDED, 17, priority);
        return (!brackets || str("(")) && str("-(-2147483647 - 1)") && (!brackets || str(")"));
      }
      // "- " keeps a negative literal from reading as "--", which starts a
      // comment.
      return prefix(starts_with_minus(a) ? "- " : "-", n, 17, priority, IF_NEEDED);
    }
    case NEXT:
      return call1("next(", n, ")");
    case SMALLINIT:
      return call1("init(", n, ")");
    case DOT:
      // A null car means there is no enclosing scope, so only the name is written, without a
      // leading dot.
      if (car(n) == nullptr) return node(cdr(n), 0);
      return call2("", n, ".", "");
    case BIT: {
      // The cdr is the bit index as an integer, not a node: bit 3 of x is x.3.
      IntText<30> index(".%d", NODE_TO_INT(cdr(n)));
      return node(car(n), 0) && str(index.text);
    }
    case UNSIGNED_WORD:
    case SIGNED_WORD:
      // These kinds have two uses. A NUMBER in the car is the width of a word type, as in word[8];
      // otherwise the car is a list of bits to be joined.
      if (car(n) != nullptr && node_get_type(car(n)) == NUMBER) {
        return str(node_get_type(n) == SIGNED_WORD ? "signed word[" : "word[") && node(car(n), 0) &&
               str("]");
      }
      return word_bits(n, priority);
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
      return word_constant(n);
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return str(UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n))));

    case LSHIFT:
      return infix("<<", n, 12, priority, IF_NEEDED);
    case RSHIFT:
      return infix(">>", n, 12, priority, IF_NEEDED);
    case LROTATE:
      return infix("<<<", n, 12, priority, IF_NEEDED);
    case RROTATE:
      return infix(">>>", n, 12, priority, IF_NEEDED);
    case BIT_SELECTION:
      // Context 18 is above every operator strength, so an operator marked IF_NEEDED gets brackets
      // before the selection, as in (a + b)[7 : 0].
      return node(car(n), 18) && str("[") && node(cadr(n), 0) && str(" : ") && node(cddr(n), 0) &&
             str("]");
    case CONCATENATION:
      return infix("::", n, 16, priority, IF_NEEDED);
    case CAST_BOOL:
      return call1("bool(", n, ")");
    case CAST_WORD1:
      return call1("word1(", n, ")");
    case CAST_SIGNED:
      return call1("signed(", n, ")");
    case CAST_UNSIGNED:
      return call1("unsigned(", n, ")");
    case EXTEND:
      // The brackets that infix adds under ALWAYS serve as those of the call: extend(w , 4).
      return str("extend") && infix(",", n, 0, priority, ALWAYS);
    case WAREAD:
      return call2("READ(", n, ", ", ")");
    case WAWRITE:
      // Three arguments in two children: the cdr pairs the second and the third.
      return str("WRITE(") && node(car(n), 0) && str(", ") && node(cadr(n), 0) && str(", ") &&
             node(cddr(n), 0) && str(")");
    case UWCONST:
      return call2("uwconst(", n, ", ", ")");
    case SWCONST:
      return call2("swconst(", n, ", ", ")");
    case WRESIZE:
      return call2("resize(", n, ", ", ")");
    case WSIZEOF:
      return call1("sizeof(", n, ")");
    case CAST_TOINT:
      return call1("toint(", n, ")");
    case FLOOR:
      return call1("floor(", n, ")");
    case NFUNCTION:
      return call(n);
    case COUNT:
      return call1("count(", n, ")");
    case TYPEOF:
      return call1("typeof(", n, ")");
    case ARRAY_DEF:
      return call1("[", n, "]");
    case ITYPE:
      return node(car(n), 0);
    case WORDARRAY_TYPE:
      return call2("array word[", n, "] of ", "");
    // Array types written in place, as CONSTARRAY takes them.
    case ARRAY_TYPE:
      return call2("array ", n, " of ", "");
    case INTARRAY_TYPE:
      return call1("array integer of ", n, "");
    case INTERNAL_ARRAY_STRUCT:
      return array_struct(n);
    case CONST_ARRAY:
      return call2("CONSTARRAY(", n, ", ", ")");
    case CAST_TO_UNSIGNED_WORD:
      // The width is in the cdr and is written before the operand in the car.
      return str("unsigned word[") && node(cdr(n), 0) && str("]") && str("(") && node(car(n), 0) &&
             str(")");

    default:
      // The printer is registered for the whole core range, but not every core kind has a case.
      // TRANS and COLON, for instance, end here if printed on their own, COLON being read in place
      // by the case and choice forms.
      ErrorMgr_internal_error(node_env_error_mgr(node_env_of(p_)),
                              "printer_wff_core_print_node: not supported type = %d",
                              node_get_type(n));
      return 0;
  }
}

}  // namespace

static void printer_wff_core_finalize(Object_ptr object, void* dummy);
static void printer_iwff_core_finalize(Object_ptr object, void* dummy);

PrinterWffCore_ptr PrinterWffCore_create(KorvuEnv_ptr env, const char* name) {
  PrinterWffCore_ptr self = ALLOC(PrinterWffCore_TAG, 1);
  printer_wff_core_init(self, env, name, NODE_KIND_CORE_FIRST,
                        NODE_KIND_CORE_LAST - NODE_KIND_CORE_FIRST + 1);
  return self;
}

void PrinterWffCore_destroy(PrinterWffCore_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void printer_wff_core_init(PrinterWffCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                           size_t num) {
  // With the final true null nodes are accepted here, and print then writes nothing for them. The
  // base call must come first because it fills the two slots assigned below.
  printer_base_init(PRINTER_BASE(self), env, name, low, num, true);
  OBJECT(self)->finalize = printer_wff_core_finalize;
  PRINTER_BASE(self)->print_node = printer_wff_core_print_node;
}

void printer_wff_core_deinit(PrinterWffCore_ptr self) {
  printer_base_deinit(PRINTER_BASE(self));
}

static void printer_wff_core_finalize(Object_ptr object, void*) {
  PrinterWffCore_ptr self = PRINTER_WFF_CORE(object);
  printer_wff_core_deinit(self);
  MMfree(self);
}

// Not static, because the indenting printer falls back on it for whatever it does not lay out
// itself.
int printer_wff_core_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
  WffPrinting printing(self);
  return printing.print(n, priority);
}

// ---------------------------------------------------------------------------

PrinterIWffCore_ptr PrinterIWffCore_create(KorvuEnv_ptr env, const char* name) {
  PrinterIWffCore_ptr self = ALLOC(PrinterIWffCore_TAG, 1);
  printer_iwff_core_init(self, env, name, NODE_KIND_CORE_FIRST,
                         NODE_KIND_CORE_LAST - NODE_KIND_CORE_FIRST + 1);
  return self;
}

void PrinterIWffCore_destroy(PrinterIWffCore_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void printer_iwff_core_init(PrinterIWffCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                            size_t num) {
  // Each level overwrites the slots set by the one below, so the order of these lines decides
  // which finalizer and print routine remain.
  printer_wff_core_init(PRINTER_WFF_CORE(self), env, name, low, num);
  OBJECT(self)->finalize = printer_iwff_core_finalize;
  PRINTER_BASE(self)->print_node = printer_iwff_core_print_node;
}

void printer_iwff_core_deinit(PrinterIWffCore_ptr self) {
  printer_wff_core_deinit(PRINTER_WFF_CORE(self));
}

// The deinit call chains down through the plain printer to the base, and the record is freed once,
// after all levels have run.
static void printer_iwff_core_finalize(Object_ptr object, void*) {
  PrinterIWffCore_ptr self = PRINTER_IWFF_CORE(object);
  printer_iwff_core_deinit(self);
  MMfree(self);
}

// Case blocks: entries on lines of their own, under the column that follows
// "case"; an if-then-else is laid out as a two-entry case, unless it is a
// call of min, max or abs, written as the call.
int printer_iwff_core_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
  const char* name = nullptr;
  node_ptr x = nullptr;
  node_ptr y = nullptr;
  // Null and NODE_NO_VALUE are tested before the node type is read, and the tree comparison comes
  // last because it costs most. It accepts only IFTHENELSE, so a CASE goes on to the layout below.
  if (n == nullptr || n == NODE_NO_VALUE ||
      (node_get_type(n) != CASE && node_get_type(n) != IFTHENELSE) ||
      PrinterWffCore_choice_call(n, &name, &x, &y)) {
    // Children printed from there are dispatched through the print_node slot of this instance, so
    // a case nested inside another expression still comes back here and is indented.
    return printer_wff_core_print_node(self, n, priority);
  }
  MasterPrinter_ptr master = MASTER_PRINTER(NODE_WALKER(self)->master);
  // The column is taken after "case" is written and before the line is broken, so the entries
  // start under the text that follows the word.
  if (!printer_base_print_string(self, "case") || !master_printer_indent(master) ||
      !printer_base_print_string(self, "\n")) {
    return 0;
  }
  node_ptr rest = n;
  node_ptr last_value = nullptr;
  // Follows the same chain, and applies the same rule for the final branch, as
  // WffPrinting::case_block; a change to one has to be matched in the other.
  while (rest != nullptr && (node_get_type(rest) == CASE || node_get_type(rest) == IFTHENELSE)) {
    if (!printer_base_throw_print_node(self, caar(rest), 0) ||
        !printer_base_print_string(self, " : ") ||
        !printer_base_throw_print_node(self, cdar(rest), 0) ||
        !printer_base_print_string(self, ";\n")) {
      return 0;
    }
    last_value = node_get_type(rest) == CASE ? cdar(rest) : nullptr;
    rest = cdr(rest);
  }
  if (rest == nullptr || (rest != last_value && node_get_type(rest) != FAILURE)) {
    // No newline is written after this entry: it has to wait until the indentation is taken back.
    if (!printer_base_print_string(self, "TRUE : ") ||
        !printer_base_throw_print_node(self, rest, 0) || !printer_base_print_string(self, ";")) {
      return 0;
    }
  }
  // The deindent comes before the newline, so that esac starts at the outer column and not under
  // the entries.
  return master_printer_deindent(master) && printer_base_print_string(self, "\n") &&
         printer_base_print_string(self, "esac");
}
