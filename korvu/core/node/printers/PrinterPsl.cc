// PSL syntax for the PSL node kinds. Children are printed through the
// master with the priority received; the only brackets are those of the
// PSL forms themselves.

#include "korvu/core/node/printers/PrinterPsl.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/PrinterPsl_private.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/object_private.h"
#include "korvu/core/utils/util.h"

namespace {

// Writes PSL nodes as text by picking one output pattern per node kind and chaining its pieces
// through an Out value. Out remembers the first failure: once ok is false the later calls write
// nothing, so a whole chain needs a single test at its end. Strings go to the master's output,
// while children re-enter the dispatch of the printer base and may return to
// printer_psl_print_node. Several kinds pack two operands into the car and cdr of their left or
// right child, so the patterns reach through a and b.
struct Out {
  PrinterBase_ptr self;
  int priority;
  bool ok = true;

  Out& s(const char* text) {
    if (ok) ok = printer_base_print_string(self, text) != 0;
    return *this;
  }
  // The argument is evaluated even after a failure, because only the printing is skipped. A
  // pattern must therefore test an optional node for null before it takes its car.
  Out& n(node_ptr node) {
    if (ok) ok = printer_base_throw_print_node(self, node, priority) != 0;
    return *this;
  }
};

// Declared noreturn, so callers carry on after their null test as if the text were set; this
// relies on ErrorMgr_internal_error not coming back.
[[noreturn]] void internal(PrinterBase_ptr self, const char* message) {
  KorvuEnv_ptr env = EnvObject_get_environment(reinterpret_cast<EnvObject_ptr>(self));
  ErrorMgr_internal_error(node_env_error_mgr(env), "%s", message);
}

// The words for always, never and eventually! carry their own trailing blank, as their pattern
// writes the operand or its bracket straight after. The other entries are bare, and their patterns
// add the blanks.
const char* keyword(int kind) {
  switch (kind) {
    case PSL_ALWAYS:
      return "always ";
    case PSL_NEVER:
      return "never ";
    case PSL_EVENTUALLYBANG:
      return "eventually! ";
    case PSL_WITHINBANG:
      return "within!";
    case PSL_WITHIN:
      return "within";
    case PSL_WITHINBANG_:
      return "within!_";
    case PSL_WITHIN_:
      return "within_";
    case PSL_WHILENOTBANG:
      return "whilenot!";
    case PSL_WHILENOT:
      return "whilenot";
    case PSL_WHILENOTBANG_:
      return "whilenot!_";
    case PSL_WHILENOT_:
      return "whilenot_";
    case PSL_NEXT_EVENT_ABANG:
      return "next_event_a!";
    case PSL_NEXT_EVENT_A:
      return "next_event_a";
    case PSL_NEXT_EVENT_EBANG:
      return "next_event_e!";
    case PSL_NEXT_EVENT_E:
      return "next_event_e";
    case PSL_NEXT_EVENTBANG:
      return "next_event!";
    case PSL_NEXT_EVENT:
      return "next_event";
    case PSL_NEXT_ABANG:
      return "next_a!";
    case PSL_NEXT_EBANG:
      return "next_e!";
    case PSL_NEXT_A:
      return "next_a";
    case PSL_NEXT_E:
      return "next_e";
    case PSL_NEXTBANG:
      return "next!";
    case PSL_NEXT:
      return "next";
    case PSL_BEFOREBANG:
      return "before!";
    case PSL_BEFORE:
      return "before";
    case PSL_BEFOREBANG_:
      return "before!_";
    case PSL_BEFORE_:
      return "before_";
    case PSL_UNTILBANG:
      return "until!";
    case PSL_UNTIL:
      return "until";
    case PSL_UNTILBANG_:
      return "until!_";
    case PSL_UNTIL_:
      return "until_";
    case PSL_ABORT:
      return "abort";
    case PSL_W:
      return "W";
    case PSL_OR:
      return "||";
    case PSL_AND:
      return "&&";
    case PSL_WORD_OR:
      return "or";
    case PSL_CARET:
      return "^";
    case PSL_EQEQ:
      return "==";
    default:
      return nullptr;
  }
}

int printer_psl_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
  const int kind = node_get_type(n);
  // The repetition operators between PSL_LBSPLAT and PSL_LBPLUSRB are refused as nodes of their
  // own. They occur as the left child of PSL_SEREREPEATED, which reads their type and prints only
  // their operand.
  if (kind <= PSL_NODE_FIRST || kind > PSL_NODE_LAST ||
      (kind >= PSL_LBSPLAT && kind <= PSL_LBPLUSRB)) {
    internal(self, "printer_psl_print_node: not supported type");
  }
  Out out{self, priority};
  node_ptr a = psl_node_get_left(n);
  node_ptr b = psl_node_get_right(n);
  switch (kind) {
    case PSL_SERE:
      // An inner SERE writes its own braces, so a second pair is left out: a PSL_SERE around the
      // concatenation of p and q gives {p; q}, not {{p; q}}.
      if (psl_node_is_sere(a)) return out.n(a).ok;
      return out.s("{").n(a).s("}").ok;
    case PSL_SERECONCAT:
      return out.s("{").n(a).s("; ").n(b).s("}").ok;
    case PSL_SEREFUSION:
      return out.s("{").n(a).s(" : ").n(b).s("}").ok;
    // The operator is the left child and holds both operands. Core OR and AND give the single
    // signs, and PSL_AND gives the double one.
    case PSL_SERECOMPOUND: {
      const int op = node_get_type(a);
      const char* text = op == OR ? " | " : op == AND ? " & " : op == PSL_AND ? " && " : nullptr;
      if (text == nullptr)
        internal(self, "printer_psl_print_node: Unsupported sere compound operator");
      return out.s("{").n(car(a)).s(text).n(cdr(a)).s("}").ok;
    }
    // Both the operand and the count are optional. With operand p, the plus operator and no count
    // this gives {p[+]}; with no operand, the star operator and the count 3 it gives {[*3]}.
    case PSL_SEREREPEATED: {
      const int op = node_get_type(a);
      const char* text = op == PSL_LBSPLAT     ? "*"
                         : op == PSL_LBEQ      ? "="
                         : op == PSL_LBMINUSGT ? "->"
                         : op == PSL_LBPLUSRB  ? "+"
                                               : nullptr;
      if (text == nullptr)
        internal(self, "printer_psl_print_node: Unsupported sere repeated operator");
      out.s("{");
      if (car(a) != nullptr) out.n(car(a));
      out.s("[").s(text);
      if (b != nullptr) out.n(b);
      return out.s("]}").ok;
    }
    case PSL_CONCATENATION:
      return out.s("{").n(a).s("}").ok;
    case PSL_REPLPROP:
      return out.s("( ").n(a).s(" : ").n(b).s(" )").ok;
    case PSL_INF:
      return out.s("inf").ok;
    case PSL_FORALL:
    case PSL_FORANY: {
      out.s(kind == PSL_FORALL ? "forall " : "forany ").n(psl_node_get_replicator_id(n));
      node_ptr range = psl_node_get_replicator_range(n);
      if (range != nullptr) out.s(" [").n(range).s("]");
      out.s(" in ");
      node_ptr values = psl_node_get_replicator_value_set(n);
      // A value set of boolean type is written without braces; other sets are enclosed, as in
      // forall i [0:3] in {s}, where the bracketed range appears only if the node has one.
      if (psl_node_is_boolean_type(values)) return out.n(values).ok;
      return out.s("{").n(values).s("}").ok;
    }
    case PSL_PIPEMINUSGT:
    case PSL_DIAMONDMINUSGT:
    // The left child holds both sides of the arrow. The right child is only tested: when it is
    // present an exclamation mark goes before the closing bracket, as in (p |-> q!).
    case PSL_PIPEEQGT: {
      const char* arrow = kind == PSL_PIPEMINUSGT ? " |-> "
                          : kind == PSL_PIPEEQGT  ? " |=> "
                                                  : " <>-> ";
      out.s("(").n(car(a)).s(arrow).n(cdr(a));
      if (b != nullptr) out.s("!");
      return out.s(")").ok;
    }
    case PSL_ALWAYS:
    case PSL_NEVER:
    case PSL_EVENTUALLYBANG:
      out.s(keyword(kind));
      // A SERE brings its own braces, so parentheses are added only around other operands, as in
      // always (p).
      if (psl_node_is_sere(a)) return out.n(a).ok;
      return out.s("(").n(a).s(")").ok;
    case PSL_WITHINBANG:
    case PSL_WITHIN:
    case PSL_WITHINBANG_:
    case PSL_WITHIN_:
      // The left child is the pair of bounds and the right one the body: left (p, q) and right r
      // give within (p, q) r.
      return out.s(keyword(kind)).s(" (").n(car(a)).s(", ").n(cdr(a)).s(") ").n(b).ok;
    case PSL_WHILENOTBANG:
    case PSL_WHILENOT:
    case PSL_WHILENOTBANG_:
    case PSL_WHILENOT_:
      return out.s(keyword(kind)).s(" (").n(a).s(") ").n(b).ok;
    case PSL_NEXT_EVENT_ABANG:
    case PSL_NEXT_EVENT_A:
    case PSL_NEXT_EVENT_EBANG:
    case PSL_NEXT_EVENT_E:
      // The right child pairs the range in its car with the event in its cdr, and they are written
      // in the opposite order. Left p and right (1:3, e) give next_event_a (e) [1:3] (p).
      return out.s(keyword(kind))
          .s(" (")
          .n(cdr(b))
          .s(")")
          .s(" [")
          .n(car(b))
          .s("]")
          .s(" (")
          .n(a)
          .s(")")
          .ok;
    case PSL_NEXT_EVENTBANG:
    case PSL_NEXT_EVENT:
      out.s(keyword(kind)).s(" (").n(cdr(b)).s(")");
      // Unlike in the forms above, the count may be missing, and then its square brackets go too.
      if (car(b) != nullptr) out.s(" [").n(car(b)).s("]");
      return out.s(" (").n(a).s(")").ok;
    case PSL_NEXT_ABANG:
    case PSL_NEXT_EBANG:
    case PSL_NEXT_A:
    case PSL_NEXT_E:
    case PSL_NEXTBANG:
    case PSL_NEXT:
      out.s(keyword(kind));
      // Either a null right child or a null car in it means that no count was given. Both tests
      // are needed, the first one before car(b) is taken.
      if (b != nullptr && car(b) != nullptr) out.s(" [").n(car(b)).s("]");
      return out.s(" (").n(a).s(")").ok;
    case PSL_XBANG:
    case PSL_X:
      out.s(kind == PSL_XBANG ? "X!" : "X");
      // Here a present right child is enough for its car to be printed: X [2] (p) with one, X(p)
      // without.
      if (b != nullptr) out.s(" [").n(car(b)).s("] ");
      return out.s("(").n(a).s(")").ok;
    case PSL_TILDE:
      // Written as the prefix operator it is, so it reads back the same.
      return out.s("~(").n(a).s(")").ok;
    case PSL_RANGE:
      return out.n(a).s(":").n(b).ok;
    case PSL_ITE:
      return out.n(psl_node_get_ite_cond(n))
          .s(" ? ")
          .n(psl_node_get_ite_then(n))
          .s(" : ")
          .n(psl_node_get_ite_else(n))
          .ok;
    case PSL_BITSELECTION:
      return out.s("select(").n(a).s(", ").n(car(b)).s(", ").n(cdr(b)).s(")").ok;
    default:
      // The remaining kinds are binary infix operators. They are bracketed whatever the context,
      // as in (p until q), so no strength has to be compared.
      return out.s("(").n(a).s(" ").s(keyword(kind)).s(" ").n(b).s(")").ok;
  }
}

void printer_psl_finalize(Object_ptr object, void*) {
  PrinterPsl_ptr self = PRINTER_PSL(object);
  printer_psl_deinit(self);
  MMfree(self);
}

}  // namespace

PrinterPsl_ptr PrinterPsl_create(KorvuEnv_ptr env, const char* name) {
  PrinterPsl_ptr self = ALLOC(PrinterPsl_TAG, 1);
  // The walker takes a first kind and a count, so including both ends needs the added one: kinds
  // 10 to 14 would make 5.
  printer_psl_init(self, env, name, PSL_NODE_FIRST, PSL_NODE_LAST - PSL_NODE_FIRST + 1);
  return self;
}

void PrinterPsl_destroy(PrinterPsl_ptr self) {
  Object_destroy(reinterpret_cast<Object_ptr>(self), nullptr);
}

void printer_psl_init(PrinterPsl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                      size_t num) {
  // The base initialiser fills finalize and print_node with its own functions, so both assignments
  // must come after it. The final false declares that this printer does not take null nodes.
  printer_base_init(PRINTER_BASE(self), env, name, low, num, false);
  reinterpret_cast<Object_ptr>(self)->finalize = printer_psl_finalize;
  PRINTER_BASE(self)->print_node = printer_psl_print_node;
}

void printer_psl_deinit(PrinterPsl_ptr self) {
  printer_base_deinit(PRINTER_BASE(self));
}
