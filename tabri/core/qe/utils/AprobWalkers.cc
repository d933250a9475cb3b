/*
 * Supplies the functions that node walkers run on quantifier-elimination nodes, chiefly QE_EXISTS,
 * whose car lists the quantified variables and whose cdr is the body. A create call allocates the
 * struct and passes the kind range to its init, which runs the base init and then installs the
 * local function and a finalizer in the base part. Work on subexpressions goes back through the
 * base's calls, because operands are mostly of kinds that the functions here do not handle. The
 * finalizer runs the matching deinit and then frees the struct.
 */
#include "tabri/core/qe/utils/AprobWalkers.h"

#include <cstdio>
#include <string>

#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/qe/qeKinds.h"
#include "tabri/core/qe/utils/AprobWalkers_private.h"

namespace {

// ---- type checker

SymbType_ptr check_expr(CheckerBase_ptr self, node_ptr e, node_ptr context) {
  KorvuEnv_ptr env = node_env_of(self);
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  node_ptr key = type_checker_key(tc, e, context);
  if (SymbType_ptr memo = tc_lookup_expr_type(tc, key)) return memo;
  SymbType_ptr result = nullptr;
  switch (node_get_type(e)) {
    case QE_EXISTS: {
      SymbType_ptr body = checker_base_type_of(self, cdr(e), context);
      // A body that already has the error type, or no type, makes the whole formula an error
      // without raising a violation here, so one bad operand is not reported again at each
      // enclosing quantifier.
      if (body == nullptr || SymbType_is_error(body)) {
        result = SymbTablePkg_error_type(env);
      } else if (SymbType_is_boolean(body)) {
        result = SymbTablePkg_boolean_type(env);
      } else {
        // The violation call takes a single node, so a non-null context travels with e inside a
        // CONTEXT node, which viol_handler takes apart again. Its answer decides the type: true
        // gives the error type, false lets the formula pass as boolean.
        const bool error = checker_base_manage_violation(
            self, TC_VIOLATION_TYPE_MANDATORY,
            context != nullptr ? NodeMgr_find_node(node_env_node_mgr(env), CONTEXT, context, e)
                               : e);
        result = error ? SymbTablePkg_error_type(env) : SymbTablePkg_boolean_type(env);
      }
      break;
    }
    case QE_KEEP:
      // A mark takes the type of what it wraps.
      result = checker_base_type_of(self, car(e), context);
      break;
    default:
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "checker_aprob_check_expr: not supported type");
  }
  return tc_set_expression_type(tc, key, result);
}

// Returns whether the violation counts as an error; false means a warning or nothing to report. A
// mandatory violation keeps is_error at true, while for the other two accepted kinds
// checker_base_open_report can change it.
bool viol_handler(CheckerBase_ptr self, int violation, node_ptr e) {
  KorvuEnv_ptr env = node_env_of(self);
  node_ptr context = nullptr;
  bool is_error = true;
  if (violation == TC_VIOLATION_TYPE_MANDATORY) {
    if (node_get_type(e) == CONTEXT) {
      context = car(e);
      e = cdr(e);
    }
    type_checker_print_error_message(checker_base_get_type_checker(self), e, true);
  } else if (violation == TC_VIOLATION_TYPE_BACK_COMP || violation == TC_VIOLATION_TYPE_WARNING) {
    // The addresses let this call replace e, context and is_error before they are used below. When
    // it returns false, nothing more is printed and the violation does not count as an error.
    if (!checker_base_open_report(self, violation, &e, &context, &is_error)) return false;
  } else {
    qe_error_unsupported(env, "checker_aprob_viol_handler", violation);
  }
  // The test must follow the unwrapping above, since e may arrive as a CONTEXT node. It also
  // guards the use of cdr(e) as the formula's body in the message below.
  if (node_get_type(e) != QE_EXISTS) {
    qe_error_unsupported(env, "checker_aprob_viol_handler", node_get_type(e));
  }
  FILE* err = StreamMgr_get_error_stream(node_env_streams(env));
  fputs(is_error ? "illegal " : "potentially incorrect ", err);
  fputs("operand types of: exists\" : ", err);
  checker_base_print_type(self, err, cdr(e), context);
  fputs("\n", err);
  return is_error;
}

// The deinit has to come first because it works on the base part inside the memory that MMfree
// releases.
void checker_finalize(Object_ptr object, void*) {
  checker_aprob_deinit(reinterpret_cast<CheckerAprob_ptr>(object));
  MMfree(object);
}

// ---- printer

int text(PrinterBase_ptr p, const char* s) {
  return printer_base_print_string(p, s);
}

// The leaf's text has no length limit: a handle prints as wide as the
// platform makes it.
std::string bdd_leaf_text(DDMgr_ptr dd, bdd_ptr b) {
  // The text is formatted twice: the first call writes nothing and only returns the length, the
  // second fills a string of exactly that length.
  const char* head = bdd_is_false(dd, b) ? "_BDDZERO" : bdd_is_true(dd, b) ? "_BDDONE" : "_BDD";
  const int size = bdd_size(dd, b);
  const int n = snprintf(nullptr, 0, "%s(%p,%d)", head, static_cast<void*>(b), size);
  // The count excludes the terminating null, which the second call writes over the string's own
  // terminator, hence size() + 1. A negative count, meaning a formatting failure, gives an empty
  // string.
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
  snprintf(s.data(), s.size() + 1, "%s(%p,%d)", head, static_cast<void*>(b), size);
  return s;
}

// Returns zero as soon as one piece fails to print, so the caller can stop too. Variables a and b
// with body p print as "exists a, b : p"; a QE_KEEP mark leaves no trace in the output.
int print_node(PrinterBase_ptr base, node_ptr n, int priority) {
  auto sub = [&](node_ptr e) { return printer_base_throw_print_node(base, e, priority); };
  switch (node_get_type(n)) {
    case QE_EXISTS: {
      if (!text(base, "exists ")) return 0;
      for (node_ptr l = car(n); l != nullptr; l = cdr(l)) {
        if (!sub(car(l))) return 0;
        // The separator is written only when another cell follows, so the list does not end in a
        // comma.
        if (cdr(l) != nullptr && !text(base, ", ")) return 0;
      }
      return text(base, " : ") && sub(cdr(n));
    }
    case QE_KEEP:
      return sub(car(n));
    case QE_BDD: {
      // The cast relies on the base being the first member of the printer struct. The car of a
      // QE_BDD node is a raw BDD handle, not a node, and must not be handed to sub.
      DDMgr_ptr dd = reinterpret_cast<PrinterAprob_ptr>(base)->dd;
      return text(base, bdd_leaf_text(dd, reinterpret_cast<bdd_ptr>(car(n))).c_str());
    }
    default:
      ErrorMgr_internal_error(node_env_error_mgr(node_env_of(base)),
                              "printer_Aprob_print_node: not supported type = %d",
                              node_get_type(n));
  }
}

void printer_finalize(Object_ptr object, void*) {
  printer_aprob_deinit(reinterpret_cast<PrinterAprob_ptr>(object));
  MMfree(object);
}

// ---- normalizer

node_ptr normalize_node(NormalizerBase_ptr self, node_ptr n) {
  if (n == nullptr) return nullptr;
  KorvuEnv_ptr env = node_env_of(self);
  const int kind = node_get_type(n);
  if (kind != QE_EXISTS) qe_error_unsupported(env, "normalizer_aprob_normalize_node", kind);
  return NodeMgr_find_node(node_env_node_mgr(env), QE_EXISTS,
                           normalizer_base_throw_normalize_node(self, car(n)),
                           normalizer_base_throw_normalize_node(self, cdr(n)));
}

void normalizer_finalize(Object_ptr object, void*) {
  normalizer_aprob_deinit(reinterpret_cast<NormalizerAprob_ptr>(object));
  MMfree(object);
}

// ---- flattener

node_ptr flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash, node_ptr sexp,
                 node_ptr context, int mode) {
  // A node of another kind gives null with no message, unlike in normalize_node.
  if (node_get_type(sexp) != QE_EXISTS) return nullptr;
  // Both halves are flattened with the same symbol table, definition hash, context and mode as the
  // whole formula.
  auto flat = [&](node_ptr e) {
    return flattener_base_throw_flatten(self, st, def_hash, e, context, mode);
  };
  return NodeMgr_new_node(node_env_node_mgr(node_env_of(self)), QE_EXISTS, flat(car(sexp)),
                          flat(cdr(sexp)));
}

void flattener_finalize(Object_ptr object, void*) {
  flattener_aprob_deinit(reinterpret_cast<FlattenerAprob_ptr>(object));
  MMfree(object);
}

}  // namespace

// The message has to be printed before the exit call, which does not come back. Callers rely on
// this and go on without a return of their own.
void qe_error_unsupported(KorvuEnv_ptr env, const char* where, int kind) {
  StreamMgr_print_error(node_env_streams(env),
                        "Error: %s: expressions of kind %d are not supported\n", where, kind);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

void checker_aprob_init(CheckerAprob_ptr self, KorvuEnv_ptr env, const char* name, int low,
                        size_t num) {
  // The base init runs first so that the function pointers assigned after it are the ones that
  // stay in force. The other three inits keep the same order.
  checker_base_init(&self->__parent__, env, name, low, num);
  OBJECT(self)->finalize = checker_finalize;
  self->__parent__.check_expr = check_expr;
  self->__parent__.viol_handler = viol_handler;
}

void checker_aprob_deinit(CheckerAprob_ptr self) {
  checker_base_deinit(&self->__parent__);
}

void printer_aprob_init(PrinterAprob_ptr self, KorvuEnv_ptr env, DDMgr_ptr dd, const char* name,
                        int low, size_t num) {
  printer_base_init(&self->__parent__, env, name, low, num, false);
  OBJECT(self)->finalize = printer_finalize;
  self->__parent__.print_node = print_node;
  // The manager is only borrowed: printer_aprob_deinit does not release it, so it must outlive the
  // printing of BDD leaves.
  self->dd = dd;
}

void printer_aprob_deinit(PrinterAprob_ptr self) {
  printer_base_deinit(&self->__parent__);
}

void normalizer_aprob_init(NormalizerAprob_ptr self, KorvuEnv_ptr env, const char* name, int low,
                           size_t num) {
  normalizer_base_init(&self->__parent__, env, name, low, num, true);
  OBJECT(self)->finalize = normalizer_finalize;
  self->__parent__.normalize_node = normalize_node;
}

void normalizer_aprob_deinit(NormalizerAprob_ptr self) {
  normalizer_base_deinit(&self->__parent__);
}

void flattener_aprob_init(FlattenerAprob_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num) {
  flattener_base_init(&self->__parent__, env, name, low, num, false);
  OBJECT(self)->finalize = flattener_finalize;
  self->__parent__.flatten = flatten;
}

void flattener_aprob_deinit(FlattenerAprob_ptr self) {
  flattener_base_deinit(&self->__parent__);
}

// The walker is set up for QE_KINDS_NUM kinds counted from QE_FIRST_KIND. The memory comes from
// ALLOC, and the finalizer set by the init gives it back with MMfree.
CheckerAprob_ptr CheckerAprob_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(CheckerAprob_TAG, 1);
  checker_aprob_init(self, env, name, QE_FIRST_KIND, QE_KINDS_NUM);
  return self;
}

PrinterAprob_ptr PrinterAprob_create(KorvuEnv_ptr env, DDMgr_ptr dd, const char* name) {
  auto* self = ALLOC(PrinterAprob_TAG, 1);
  printer_aprob_init(self, env, dd, name, QE_FIRST_KIND, QE_KINDS_NUM);
  return self;
}

NormalizerAprob_ptr NormalizerAprob_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(NormalizerAprob_TAG, 1);
  normalizer_aprob_init(self, env, name, QE_FIRST_KIND, QE_KINDS_NUM);
  return self;
}

FlattenerAprob_ptr FlattenerAprob_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(FlattenerAprob_TAG, 1);
  flattener_aprob_init(self, env, name, QE_FIRST_KIND, QE_KINDS_NUM);
  return self;
}
