/*
 * Rewrites a formula into comparisons and prints it in infix syntax through a printer walker. A
 * dump builds a master printer for the one call, registers the walker in it, prints the variables
 * of the original expression, then the rewritten formula, and takes both printers down again.
 * Printing recurses through the walker's base, which hands each child the priority of its parent
 * so that the child can decide on its own parentheses. The print functions return 1 or 0, and a
 * failed write stops the rest of the node by short-circuit.
 */
#include "senvil/core/smt/SenvilPrinterRAHD.h"

#include <cstdint>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// First kind and number of kinds the walker is set up for: 100 to 267. Being in this range does
// not mean a kind has a syntax; the print function raises an error for those without one.
constexpr int kFirstKind = 100;
constexpr size_t kKinds = 168;
constexpr const char* kDumpPrinter = "RAHD Printer";

// A higher priority binds tighter. The numbers matter only relative to each other, to the 5 and 6
// of the connectives and to the 17 of a sign.
struct Operator {
  int kind;
  const char* text;
  int priority;
};

// The infix operators other than OR and AND, which always get parentheses.
const Operator kInfix[] = {
    {EQUAL, "=", 9}, {NOTEQUAL, "!=", 9}, {LT, "<", 9},     {GT, ">", 9},     {LE, "<=", 9},
    {GE, ">=", 9},   {PLUS, "+", 13},     {MINUS, "-", 13}, {MOD, "mod", 14}, {TIMES, "*", 15},
};

const Operator* infix(int kind) {
  for (const Operator& o : kInfix) {
    if (o.kind == kind) return &o;
  }
  return nullptr;
}

const char* text_of(node_ptr n) {
  return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n)));
}

int print(PrinterBase_ptr self, const std::string& text) {
  return printer_base_print_string(self, text.c_str());
}

int child(PrinterBase_ptr self, node_ptr n, int priority) {
  return printer_base_throw_print_node(self, n, priority);
}

int connective(PrinterBase_ptr self, node_ptr n, const char* op, int priority) {
  return print(self, "(") && child(self, car(n), priority) && print(self, op) &&
         child(self, cdr(n), priority) && print(self, ")");
}

// Underscores are dropped and a number in the right child is joined to the name: "x_1" with 3
// there prints as x13.
int atom(PrinterBase_ptr self, node_ptr n) {
  std::string name;
  for (const char* p = text_of(n); *p != '\0'; ++p) {
    if (*p != '_') name += *p;
  }
  if (cdr(n) != nullptr) name += std::to_string(NODE_TO_INT(cdr(n)));
  return print(self, name);
}

// A negative value is written as a minus sign, a blank and the magnitude: -5 gives "- 5".
int number(PrinterBase_ptr self, node_ptr n) {
  const int64_t v = node_get_int(n);
  return print(self, v < 0 ? "- " + std::to_string(-v) : std::to_string(v));
}

bool negative_signed_word(node_ptr n) {
  return n != nullptr && node_get_type(n) == NUMBER_SIGNED_WORD && car(n) != nullptr &&
         UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(n)))[0] == '-';
}

}  // namespace

int sen_vil_printer_rahd_print_node(PrinterBase_ptr self, node_ptr n, int priority) {
  // An absent node prints nothing and counts as success, so a missing child does not fail its
  // parent.
  if (n == nullptr) return 1;
  const int kind = node_get_type(n);
  switch (kind) {
    case CONSTANTS:
      return print(self, "CONSTANTS ") && child(self, car(n), 0) && print(self, ";");
    case FALSE:
      return print(self, "FALSE");
    case TRUE:
      return print(self, "TRUE");
    case SELF:
      return print(self, "self");
    case ATOM:
      return atom(self, n);
    case NUMBER:
      return number(self, n);
    case NUMBER_FRAC:
      // Skips the two characters that open the text of a fraction, so a text f'1/3 is printed as
      // 1/3.
      return print(self, text_of(n) + 2);
    case NUMBER_REAL:
    case NUMBER_EXP:
      return print(self, text_of(n));
    case OR:
      return connective(self, n, " \\/ ", 5);
    case AND:
      return connective(self, n, " /\\ ", 6);
    default:
      break;
  }
  // A PLUS or MINUS with a left child only is a sign, not an infix operator, and takes the sign's
  // priority below.
  const bool prefix =
      kind == UMINUS || ((kind == PLUS || kind == MINUS) && cdr(n) == nullptr && car(n) != nullptr);
  const Operator* op = infix(kind);
  // The error does not come back here, so from this point on op is null only when prefix is true,
  // and reading op->priority is valid.
  if (op == nullptr && !prefix) {
    ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                            "sen_vil_printer_rahd_print_node: not supported type = %d", kind);
  }
  const int own = prefix ? 17 : op->priority;
  // Equal priorities get parentheses too, which keeps the grouping of a - (b - c): both are 13. In
  // a * (b + c) the sum has 13 against 15 and is wrapped; in a + b * c the product has 15 against
  // 13 and is not.
  const bool parens = own <= priority;
  if (parens && !print(self, "(")) return 0;
  int ok = 1;
  if (prefix) {
    const char* sign = kind == PLUS ? "+" : (negative_signed_word(car(n)) ? "- " : "-");
    ok = print(self, sign) && child(self, car(n), own);
  } else if (car(n) == nullptr) {
    ok = child(self, cdr(n), own);
  } else {
    ok = child(self, car(n), own) && print(self, std::string(" ") + op->text + " ") &&
         child(self, cdr(n), own);
  }
  return ok && (!parens || print(self, ")"));
}

namespace {

int print_node(PrinterBase_ptr self, node_ptr n, int priority) {
  return sen_vil_printer_rahd_print_node(self, n, priority);
}

// Reached through Object_destroy: the base is released first, then the memory
// SenvilPrinterRAHD_create allocated.
void finalize(Object_ptr object, void*) {
  auto self = PRINTER_BASE(object);
  sen_vil_printer_rahd_deinit(self);
  FREE(self);
}

// The predicate true exactly where the given one is false; 0 for other
// kinds.
int complement(int kind) {
  switch (kind) {
    case EQUAL:
      return NOTEQUAL;
    case NOTEQUAL:
      return EQUAL;
    case LT:
      return GE;
    case GT:
      return LE;
    case LE:
      return GT;
    case GE:
      return LT;
    default:
      return 0;
  }
}

}  // namespace

// The base is initialised first; only then are this printer's own finalizer and print function put
// in.
void sen_vil_printer_rahd_init(PrinterBase_ptr self, KorvuEnv_ptr env, const char* name,
                               int first_kind, size_t kinds) {
  printer_base_init(self, env, name, first_kind, kinds, true);
  OBJECT(self)->finalize = finalize;
  self->print_node = print_node;
}

void sen_vil_printer_rahd_deinit(PrinterBase_ptr self) {
  printer_base_deinit(self);
}

PrinterBase_ptr SenvilPrinterRAHD_create(KorvuEnv_ptr env, const char* name) {
  PrinterBase_ptr self = ALLOC(PrinterBase_TAG, 1);
  sen_vil_printer_rahd_init(self, env, name, kFirstKind, kKinds);
  return self;
}

void SenvilPrinterRAHD_destroy(PrinterBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

node_ptr senvil_utils_expr_to_rahd(KorvuEnv_ptr env, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  auto integer = [&](int v) { return NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(v), nullptr); };
  const int kind = node_get_type(expr);
  // These two kinds have no counterpart and give null, as an absent expression does. In the
  // default case below that null becomes the child of the rebuilt node.
  if (kind == FAILURE || kind == ARRAY) return nullptr;
  if (node_kind_is_constant_leaf(kind) || kind == ATOM || kind == DOT || kind == WORDARRAY_TYPE) {
    return expr;
  }
  switch (kind) {
    case BIT:
      return NodeMgr_find_node(nodes, EQUAL, expr, integer(1));
    case ATTIME:
      // The comparison goes around the timed bit, not inside the time: the bit b at time 2 becomes
      // (b at 2) = 1. Other timed expressions keep the time on the outside and have their body
      // converted.
      if (node_get_type(car(expr)) == BIT) {
        return NodeMgr_find_node(nodes, EQUAL, expr, integer(1));
      }
      return NodeMgr_find_node(nodes, ATTIME, senvil_utils_expr_to_rahd(env, car(expr)), cdr(expr));
    // A negation must already sit directly on an atom, a bit or a comparison: not (x < y) becomes
    // x >= y with the same operands. One above a conjunction or disjunction ends in the
    // invalid-code error, so callers push negations inward first.
    case NOT: {
      node_ptr a = car(expr);
      const int sub = node_get_type(a);
      if (sub == ATOM || sub == DOT) return ExprMgr_iff(em, a, integer(0));
      if (sub == BIT) return NodeMgr_find_node(nodes, EQUAL, a, integer(0));
      if (const int k = complement(sub)) return NodeMgr_find_node(nodes, k, car(a), cdr(a));
      UTIL_REACHED_INVALID_CODE();
    }
    default:
      return NodeMgr_find_node(nodes, kind, senvil_utils_expr_to_rahd(env, car(expr)),
                               senvil_utils_expr_to_rahd(env, cdr(expr)));
  }
}

void senvil_utils_dump_rahd(KorvuEnv_ptr env, node_ptr expr, FILE* formula, FILE* variables) {
  MasterPrinter_ptr master = MasterPrinter_create(env);
  const bool registered = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(master),
                                     NODE_WALKER(SenvilPrinterRAHD_create(env, kDumpPrinter)));
  });
  if (!registered) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  auto* st = compile_env_symb_table(env);
  // The variables come from the expression as given, before its rewriting.
  Set_t vars = Formula_GetDependenciesByType(st, expr, nullptr, VFT_CNIF, true);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    print_node(master, variables, reinterpret_cast<node_ptr>(Set_GetMember(vars, it)));
    fputs(" ", variables);
  }
  Set_ReleaseSet(vars);
  print_node(master, formula, senvil_utils_expr_to_rahd(env, expr));
  // The walker is taken out of the master and destroyed here, so the master no longer holds it
  // when it is destroyed in turn.
  NodeWalker_ptr walker =
      MasterNodeWalker_unregister_walker(MASTER_NODE_WALKER(master), kDumpPrinter);
  if (walker != nullptr) NodeWalker_destroy(walker);
  MasterPrinter_destroy(master);
}
