/*
 * Type-checks, prints and flattens property-pattern nodes by plugging four walkers into the
 * environment's master walkers. Each walker deals with the pattern node itself and hands the
 * children back through its base, so that operands of other kinds reach the walkers that know
 * them. The name lookup doubles as the test for a supported kind, and one operand table gives the
 * checker and its violation report the same order and rules. PatternPkg_init must have run before
 * patterns can be handled, and PatternPkg_quit undoes it.
 */
#include "tabri/core/prob/patterns/PatternWalkers.h"

#include <cstdio>
#include <vector>

#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/prob/patterns/PatternWalkers_private.h"
#include "tabri/core/prob/patterns/patternKinds.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

// PatternPkg_quit finds the walkers again by these names, so registration and removal must use the
// same constants.
const char kChecker[] = "PATTERNS CHECKER";
const char kPrinterWff[] = "Patterns Printer Wff";
const char kPrinterSexp[] = "Patterns Printer Sexp";
const char kFlattener[] = "Patterns Flattener";

// Null means "not a pattern", and the walkers rely on it as their test, so a new pattern needs a
// case here first. The walkers are registered for 8 kinds while 7 have names, so null can turn up
// even for a kind inside the range.
const char* pattern_name(int kind) {
  switch (kind) {
    case INITIALLY_HOLDS:
      return "INITIALLY_HOLDS";
    case INITIALLY_HOLDS_AFTER:
      return "INITIALLY_HOLDS_AFTER";
    case INITIALLY_OCCURS:
      return "INITIALLY_OCCURS";
    case INITIALLY_OCCURS_AFTER:
      return "INITIALLY_OCCURS_AFTER";
    case ALWAYS_HOLDS_AFTER:
      return "ALWAYS_HOLDS_AFTER";
    case ALWAYS_OCCURS_AFTER:
      return "ALWAYS_OCCURS_AFTER";
    case DELAY_EVENT:
      return "DELAY_EVENT";
    default:
      return nullptr;
  }
}

// What an operand must be.
enum Rule { kBoolean, kBooleanOrInteger, kInteger };

struct Operand {
  node_ptr expr;
  Rule rule;
};

// The operands of a pattern in their printed order.
std::vector<Operand> operands(node_ptr e) {
  switch (node_get_type(e)) {
    case INITIALLY_HOLDS:
    case INITIALLY_OCCURS:
      // The second child is a pair: INITIALLY_HOLDS(P, pair(A, B)) yields P, A, B, with A and B
      // taken from under cdr(e).
      return {
          {car(e), kBoolean}, {car(cdr(e)), kBooleanOrInteger}, {cdr(cdr(e)), kBooleanOrInteger}};
    case DELAY_EVENT:
      return {{car(e), kBoolean}, {cdr(e), kInteger}};
    default:
      // The _AFTER kinds land here, with a pair on both sides: ALWAYS_HOLDS_AFTER(pair(P, Q),
      // pair(A, B)) yields P, Q, A, B. The kind is not tested again, so a caller must have ruled
      // out other nodes, or the nested car and cdr calls would walk a node of another shape.
      return {{car(car(e)), kBoolean},
              {cdr(car(e)), kBoolean},
              {car(cdr(e)), kBooleanOrInteger},
              {cdr(cdr(e)), kBooleanOrInteger}};
  }
}

// Integers include the ranges of integers.
bool is_integer(SymbType_ptr t) {
  return SymbType_is_integer(t) || SymbType_is_pure_int_enum(t);
}

// The integer rule refuses a Boolean, so DELAY_EVENT(E, D) with a Boolean D is ill-typed, whereas
// A and B may be of either type.
bool obeys(SymbType_ptr t, Rule rule) {
  switch (rule) {
    case kBoolean:
      return SymbType_is_boolean(t);
    case kBooleanOrInteger:
      return SymbType_is_boolean(t) || is_integer(t);
    case kInteger:
      return is_integer(t);
  }
  return false;
}

// ---- type checker

SymbType_ptr check_expr(CheckerBase_ptr self, node_ptr e, node_ptr context) {
  KorvuEnv_ptr env = node_env_of(self);
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  node_ptr key = type_checker_key(tc, e, context);
  // Results, error types included, are stored under the key of expression and context. A second
  // check of the same pair returns here and does not report the violation again.
  if (SymbType_ptr memo = tc_lookup_expr_type(tc, key)) return memo;
  if (pattern_name(node_get_type(e)) == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "checker_patterns_check_expr: not supported type");
  }
  bool erroneous = false;
  bool typed = true;
  // The loop does not stop at a bad operand: the later ones are still typed, so that errors inside
  // them can be reported in the same run.
  for (const Operand& o : operands(e)) {
    SymbType_ptr t = checker_base_type_of(self, o.expr, context);
    if (t == nullptr || SymbType_is_error(t)) {
      erroneous = true;
    } else if (!obeys(t, o.rule)) {
      typed = false;
    }
  }
  SymbType_ptr result = SymbTablePkg_boolean_type(env);
  // An operand that is already in error takes precedence over a broken rule. With P in error and D
  // of the wrong type, the pattern gets the error type but no violation of its own, which avoids a
  // follow-up message.
  if (erroneous) {
    result = SymbTablePkg_error_type(env);
  } else if (!typed) {
    // The handler makes a mandatory-type violation an error.
    checker_base_manage_violation(self, TC_VIOLATION_TYPE_MANDATORY, key);
    result = SymbTablePkg_error_type(env);
  }
  return tc_set_expression_type(tc, key, result);
}

// Receives the key that check_expr passed on, not the bare pattern. The call to
// checker_base_open_report gets the addresses of e and context, and from then on e is read as the
// pattern itself. The result tells whether the violation counts as an error; it is false when no
// report was opened.
bool viol_handler(CheckerBase_ptr self, int violation, node_ptr e) {
  node_ptr context = nullptr;
  bool is_error = true;
  if (!checker_base_open_report(self, violation, &e, &context, &is_error)) return false;
  if (violation != TC_VIOLATION_TYPE_MANDATORY && violation != TC_VIOLATION_TYPE_BACK_COMP &&
      violation != TC_VIOLATION_TYPE_WARNING) {
    UTIL_REACHED_INVALID_CODE();
  }
  FILE* err = StreamMgr_get_error_stream(node_env_streams(node_env_of(self)));
  fprintf(err, "%soperand types of: %s\" : ", is_error ? "illegal " : "potentially incorrect ",
          pattern_name(node_get_type(e)));
  const std::vector<Operand> ops = operands(e);
  for (size_t i = 0; i < ops.size(); ++i) {
    // The separator goes before each type but the first, and the last one gets " and ": three
    // operands print as "t1 , t2 and t3", two as "t1 and t2".
    if (i > 0) fputs(i + 1 == ops.size() ? " and " : " , ", err);
    checker_base_print_type(self, err, ops[i].expr, context);
  }
  fputs("\n", err);
  return is_error;
}

void checker_finalize(Object_ptr object, void*) {
  // The base must be torn down first, because it lies inside the memory that MMfree releases.
  checker_base_deinit(CHECKER_BASE(object));
  MMfree(object);
}

// ---- printers

int wff_print(PrinterBase_ptr self, node_ptr n, int) {
  const int kind = node_get_type(n);
  const char* name = pattern_name(kind);
  if (name == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                            "patterns_printer_wff_print_node: not supported type = %d", kind);
  }
  // DELAY_EVENT(E, D) comes out as "DELAY_EVENT (E ,D)". The chain stops at the first print that
  // fails and returns 0. For the other kinds the second child is a pair, whose layout is left to
  // the printer of that node kind.
  return printer_base_print_string(self, name) && printer_base_print_string(self, " (") &&
         printer_base_throw_print_node(self, car(n), 0) && printer_base_print_string(self, " ,") &&
         printer_base_throw_print_node(self, cdr(n), 0) && printer_base_print_string(self, ")");
}

// An unknown kind is not an error here, unlike in wff_print: the output then shows a "No Match"
// note with the kind's number, and the walk goes on.
int sexp_print(PrinterBase_ptr self, node_ptr n, int) {
  const int kind = node_get_type(n);
  const char* name = pattern_name(kind);
  int ok = 1;
  if (name != nullptr) {
    ok = printer_base_print_string(self, "\n (") && printer_base_print_string(self, name) &&
         printer_base_print_string(self, " ") && printer_base_throw_print_node(self, car(n), 0) &&
         printer_base_throw_print_node(self, cdr(n), 0) && printer_base_print_string(self, ")\n");
  } else {
    // Large enough for a 32-bit int: "-2147483648" takes 11 characters, and the blank, the newline
    // and the terminator bring it to 14.
    char descriptor[32];
    snprintf(descriptor, sizeof(descriptor), "%d \n", kind);
    ok = printer_base_print_string(self, "\n\n ********* No Match \n") &&
         printer_base_print_string(self, "********** Descriptor: ") &&
         printer_base_print_string(self, descriptor);
  }
  // The newline comes first in the condition so that it is printed even when an earlier print
  // failed; the result still reports that failure.
  return printer_base_print_string(self, "\n") && ok;
}

void printer_finalize(Object_ptr object, void*) {
  printer_base_deinit(PRINTER_BASE(object));
  MMfree(object);
}

// ---- flattener

node_ptr flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash, node_ptr sexp,
                 node_ptr context, int mode) {
  // An absent expression stays absent; the test must precede node_get_type, which needs a node.
  if (sexp == nullptr) return nullptr;
  const int kind = node_get_type(sexp);
  if (pattern_name(kind) == nullptr) {
    printf("unknown Pattern node type: %d", kind);
    UTIL_REACHED_INVALID_CODE();
  }
  // Both children go back through the dispatcher, because they may be pairs or ordinary
  // expressions that this walker does not cover. The result keeps the kind and so has the same
  // shape, with flattened operands.
  node_ptr left = flattener_base_throw_flatten(self, st, def_hash, car(sexp), context, mode);
  node_ptr right = flattener_base_throw_flatten(self, st, def_hash, cdr(sexp), context, mode);
  return NodeMgr_new_node(node_env_node_mgr(node_env_of(self)), kind, left, right);
}

void flattener_finalize(Object_ptr object, void*) {
  flattener_base_deinit(FLATTENER_BASE(object));
  MMfree(object);
}

}  // namespace

void checker_patterns_init(CheckerPatterns_ptr self, KorvuEnv_ptr env, const char* name, int low,
                           size_t num) {
  checker_base_init(&self->__parent__, env, name, low, num);
  // The function slots are filled after the base initialisation, so that these functions are the
  // ones left in place. The other init functions below keep the same order.
  OBJECT(self)->finalize = checker_finalize;
  self->__parent__.check_expr = check_expr;
  self->__parent__.viol_handler = viol_handler;
}

void patterns_printer_wff_init(PatternsPrinterWff_ptr self, KorvuEnv_ptr env, const char* name,
                               int low, size_t num) {
  printer_base_init(&self->__parent__, env, name, low, num, false);
  OBJECT(self)->finalize = printer_finalize;
  self->__parent__.print_node = wff_print;
}

void patterns_printer_sexp_init(PatternsPrinterSexp_ptr self, KorvuEnv_ptr env, const char* name,
                                int low, size_t num) {
  printer_base_init(&self->__parent__, env, name, low, num, false);
  OBJECT(self)->finalize = printer_finalize;
  self->__parent__.print_node = sexp_print;
}

void patterns_flattener_init(PatternsFlattener_ptr self, KorvuEnv_ptr env, const char* name,
                             int low, size_t num) {
  flattener_base_init(&self->__parent__, env, name, low, num, true);
  OBJECT(self)->finalize = flattener_finalize;
  self->__parent__.flatten = flatten;
}

// The checker's name is fixed here, whereas the printers and the flattener take theirs from the
// caller.
CheckerPatterns_ptr CheckerPatterns_create(KorvuEnv_ptr env) {
  auto* self = ALLOC(CheckerPatterns_TAG, 1);
  checker_patterns_init(self, env, kChecker, PATTERN_FIRST_KIND, PATTERN_KINDS_NUM);
  return self;
}

PatternsPrinterWff_ptr PatternsPrinterWff_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(PatternsPrinterWff_TAG, 1);
  patterns_printer_wff_init(self, env, name, PATTERN_FIRST_KIND, PATTERN_KINDS_NUM);
  return self;
}

PatternsPrinterSexp_ptr PatternsPrinterSexp_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(PatternsPrinterSexp_TAG, 1);
  patterns_printer_sexp_init(self, env, name, PATTERN_FIRST_KIND, PATTERN_KINDS_NUM);
  return self;
}

PatternsFlattener_ptr PatternsFlattener_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(PatternsFlattener_TAG, 1);
  patterns_flattener_init(self, env, name, PATTERN_FIRST_KIND, PATTERN_KINDS_NUM);
  return self;
}

void PatternPkg_init(KorvuEnv_ptr env) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // Creation and registration both run under protection, so a raised error comes back as false and
  // leads to the orderly exit below.
  const bool done = ErrorMgr_protect(errors, [&] {
    tabri_register(tabri_type_checker(env), NODE_WALKER(CheckerPatterns_create(env)));
    tabri_register(tabri_master(env, ENV_WFF_PRINTER),
                   NODE_WALKER(PatternsPrinterWff_create(env, kPrinterWff)));
    tabri_register(tabri_master(env, ENV_SEXP_PRINTER),
                   NODE_WALKER(PatternsPrinterSexp_create(env, kPrinterSexp)));
    tabri_register(tabri_master(env, ENV_FLATTENER),
                   NODE_WALKER(PatternsFlattener_create(env, kFlattener)));
  });
  if (!done) {
    node_pkg_quit(env);
    ErrorMgr_korvu_exit(errors, 1);
  }
}

// Each walker must be removed from the same master it was registered with, so these four calls
// mirror those in PatternPkg_init.
void PatternPkg_quit(KorvuEnv_ptr env) {
  tabri_unregister(tabri_type_checker(env), kChecker);
  tabri_unregister(tabri_master(env, ENV_WFF_PRINTER), kPrinterWff);
  tabri_unregister(tabri_master(env, ENV_SEXP_PRINTER), kPrinterSexp);
  tabri_unregister(tabri_master(env, ENV_FLATTENER), kFlattener);
}
