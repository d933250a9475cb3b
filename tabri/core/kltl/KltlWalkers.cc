/*
 * Implements the walkers that plug the kinds 3700 to 3703 into the master printers, flattener and
 * type checker. Each creator allocates a struct, and the matching init runs the base init first,
 * then installs the finalizer and the walker's own operation. The operations handle their own
 * nodes and send children back through the base's dispatch, so a formula under K may be of a kind
 * that another walker owns.
 */
#include "tabri/core/kltl/KltlWalkers.h"

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/kltl/KltlWalkers_private.h"
#include "tabri/core/kltl/kltlKinds.h"

namespace {

// ---- printers

int text(PrinterBase_ptr p, const char* s) {
  return printer_base_print_string(p, s);
}

// Children start at priority 0; the priority that print_node receives is not passed on.
int sub(PrinterBase_ptr p, node_ptr n) {
  return printer_base_throw_print_node(p, n, 0);
}

// K keeps its formula in car and its agent in cdr. The infix form turns them round,
// K[agent]formula, while the s-expression keeps the stored order. Prints are chained with &&, so
// the first one that fails ends the node with 0.
int print_node(PrinterBase_ptr base, node_ptr n, int) {
  const bool sexp = reinterpret_cast<PrinterKltl_ptr>(base)->sexp;
  const int kind = node_get_type(n);
  switch (kind) {
    case KLTL_K:
      if (sexp)
        return text(base, "\n(K ") && sub(base, car(n)) && sub(base, cdr(n)) && text(base, ")");
      return text(base, "K[") && sub(base, cdr(n)) && text(base, "]") && sub(base, car(n));
    case KLTL_PROB_BODY: {
      // The body is a nested pair: car holds the recall part, cdr holds the agent list and the
      // specification.
      node_ptr agents = car(cdr(n));
      node_ptr spec = cdr(cdr(n));
      if (sexp) {
        return text(base, "\n(KLTL_PROB_BODY ") && sub(base, car(n)) && sub(base, agents) &&
               sub(base, spec) && text(base, ")");
      }
      if (!(text(base, "{ RECALL ") && sub(base, car(n)) && text(base, "; "))) return 0;
      // The infix form walks the list itself, since each agent ends with its own separator: two
      // agents give "AGENT a := x; AGENT b := y; ". An empty list prints nothing here.
      for (node_ptr a = agents; a != nullptr; a = cdr(a)) {
        if (!sub(base, car(a))) return 0;
      }
      return text(base, " SPEC ") && sub(base, spec) && text(base, "; }");
    }
    case KLTL_AGENT:
      if (sexp) {
        return text(base, "\n(KLTL_AGENT ") && sub(base, car(n)) && sub(base, cdr(n)) &&
               text(base, ")");
      }
      return text(base, "AGENT ") && sub(base, car(n)) && text(base, " := ") && sub(base, cdr(n)) &&
             text(base, "; ");
    default:
      ErrorMgr_internal_error(node_env_error_mgr(node_env_of(base)),
                              "printer_kltl_print_node: not supported type = %d", kind);
  }
  return 0;
}

// The base must be torn down before the free, because its deinit still works on the struct.
void printer_finalize(Object_ptr object, void*) {
  printer_base_deinit(PRINTER_BASE(object));
  MMfree(object);
}

PrinterKltl_ptr printer_create(KorvuEnv_ptr env, const char* name, bool sexp) {
  auto* self = ALLOC(PrinterKltl_TAG, 1);
  printer_kltl_init(self, env, name, KLTL_FIRST_KIND, KLTL_KINDS_NUM);
  // Set after the init, which resets sexp to false.
  self->sexp = sexp;
  return self;
}

// ---- flattener

node_ptr flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash, node_ptr sexp,
                 node_ptr context, int mode) {
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  auto flat = [&](node_ptr e) {
    return flattener_base_throw_flatten(self, st, def_hash, e, context, mode);
  };
  switch (node_get_type(sexp)) {
    // The recall part is kept as it is. The agent list and the specification are flattened and
    // paired again in the same shape, so the printers can read the result.
    case KLTL_PROB_BODY:
      return NodeMgr_find_node(
          nodes, KLTL_PROB_BODY, car(sexp),
          NodeMgr_find_node(nodes, CONS, flat(car(cdr(sexp))), flat(cdr(cdr(sexp)))));
    // The agent's name is prefixed with the context instead of being flattened as an expression;
    // only the right-hand side is flattened.
    case KLTL_AGENT:
      return NodeMgr_find_node(nodes, KLTL_AGENT,
                               CompileFlatten_concat_contexts(env, context, car(sexp)),
                               flat(cdr(sexp)));
    // The sides are swapped compared with KLTL_AGENT: here the name is in cdr. It takes the same
    // context prefix, so K and the agent's declaration still agree on the name after flattening.
    case KLTL_K:
      return NodeMgr_find_node(nodes, KLTL_K, flat(car(sexp)),
                               CompileFlatten_concat_contexts(env, context, cdr(sexp)));
    default:
      return nullptr;
  }
}

void flattener_finalize(Object_ptr object, void*) {
  flattener_base_deinit(FLATTENER_BASE(object));
  MMfree(object);
}

// ---- type checker

SymbType_ptr check_expr(CheckerBase_ptr self, node_ptr e, node_ptr context) {
  KorvuEnv_ptr env = node_env_of(self);
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  // The memo key joins expression and context, because the same K may have another type in another
  // context.
  node_ptr key = type_checker_key(tc, e, context);
  if (SymbType_ptr memo = tc_lookup_expr_type(tc, key)) return memo;
  // K is the one kind typed here; a problem body or an agent is reported on the error stream
  // first, so the message shows the offending node.
  if (node_get_type(e) != KLTL_K) {
    FILE* err = StreamMgr_get_error_stream(node_env_streams(env));
    fputs("*** type_checker_check_expression:\n*** UNABLE TO HANDLE EXPRESSION: ", err);
    print_node(node_env_wff_printer(env), err, e);
    fputs("\n", err);
    UTIL_REACHED_INVALID_CODE();
  }
  SymbType_ptr formula = checker_base_type_of(self, car(e), context);
  // K over a formula is Boolean when the formula is. A null type gives the error type too, and the
  // agent in cdr is not examined.
  SymbType_ptr result = formula != nullptr && SymbType_is_boolean(formula)
                            ? SymbTablePkg_boolean_type(env)
                            : SymbTablePkg_error_type(env);
  // The error type is stored as well, so a later lookup with this key does not check the formula
  // again.
  return tc_set_expression_type(tc, key, result);
}

void checker_finalize(Object_ptr object, void*) {
  checker_base_deinit(CHECKER_BASE(object));
  MMfree(object);
}

}  // namespace

void printer_kltl_init(PrinterKltl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num) {
  printer_base_init(&self->__parent__, env, name, low, num, false);
  OBJECT(self)->finalize = printer_finalize;
  self->__parent__.print_node = print_node;
  self->sexp = false;
}

void flattener_kltl_init(FlattenerKltl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num) {
  flattener_base_init(&self->__parent__, env, name, low, num, false);
  OBJECT(self)->finalize = flattener_finalize;
  self->__parent__.flatten = flatten;
}

void checker_kltl_init(CheckerKltl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num) {
  checker_base_init(&self->__parent__, env, name, low, num);
  OBJECT(self)->finalize = checker_finalize;
  self->__parent__.check_expr = check_expr;
}

PrinterKltl_ptr PrinterKltl_create_wff(KorvuEnv_ptr env, const char* name) {
  return printer_create(env, name, false);
}

PrinterKltl_ptr PrinterKltl_create_sexp(KorvuEnv_ptr env, const char* name) {
  return printer_create(env, name, true);
}

FlattenerKltl_ptr FlattenerKltl_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(FlattenerKltl_TAG, 1);
  flattener_kltl_init(self, env, name, KLTL_FIRST_KIND, KLTL_KINDS_NUM);
  return self;
}

CheckerKltl_ptr CheckerKltl_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(CheckerKltl_TAG, 1);
  checker_kltl_init(self, env, name, KLTL_FIRST_KIND, KLTL_KINDS_NUM);
  return self;
}
