/*
 * Builds the CONS-based nodes of parametric contracts, refinements and ports, and tests their
 * shape before other code takes them apart. The file-local predicates answer yes or no and accept
 * null; the check functions pass that answer to one helper that treats a wrong shape as
 * unreachable code. Printing a contract head runs the header check first, then relies on it to
 * walk the cells without further null tests.
 */
#include "tesk/core/param/ParamNodes.h"

#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"

namespace {

bool is_relation(node_ptr n) {
  return n != nullptr && (node_get_type(n) == LT || node_get_type(n) == LE);
}

bool is_range_node(node_ptr n) {
  // The last two tests look at the index variable's place in each relation: for 0 <= i and i < n,
  // both are i.
  return n != nullptr && node_get_type(n) == CONS && is_relation(car(n)) && is_relation(cdr(n)) &&
         cdr(car(n)) != nullptr && car(cdr(n)) != nullptr;
}

// A for clause: CONS(list of ranges, nil), as refinements may carry.
bool is_for_clause(node_ptr n) {
  // The nil cdr tells a clause from a single range, whose cdr is its second relation. An empty
  // list of ranges is refused too.
  if (n == nullptr || node_get_type(n) != CONS || cdr(n) != nullptr || car(n) == nullptr) {
    return false;
  }
  for (node_ptr l = car(n); l != nullptr; l = cdr(l)) {
    if (node_get_type(l) != CONS || !is_range_node(car(l))) return false;
  }
  return true;
}

void require(bool shape_ok) {
  if (!shape_ok) UTIL_REACHED_INVALID_CODE();
}

bool is_header(node_ptr n) {
  if (n == nullptr || node_get_type(n) != CONS || car(n) == nullptr) return false;
  node_ptr rest = cdr(n);
  if (rest == nullptr || node_get_type(rest) != CONS) return false;
  node_ptr index_guard = car(rest);
  node_ptr range = cdr(rest);
  node_ptr index = nullptr;
  if (index_guard != nullptr) {
    if (node_get_type(index_guard) != CONS) return false;
    index = car(index_guard);
  }
  // Index and range come together or not at all. A header with only a guard, CONS(nil, guard) and
  // a nil range, passes; an index without a range does not.
  if ((index == nullptr) != (range == nullptr)) return false;
  return range == nullptr || is_range_node(range);
}

}  // namespace

node_ptr ParamNodes_create_refinedby_body(NodeMgr_ptr nmgr, node_ptr reference, node_ptr range,
                                          node_ptr guard) {
  // The extra CONS exists only when there is a guard, so readers must test the left child's type
  // before taking the reference from it.
  node_ptr left = guard != nullptr ? NodeMgr_find_node(nmgr, CONS, reference, guard) : reference;
  return NodeMgr_find_node(nmgr, TESK_PARAM_REFINEDBY_BODY, left, range);
}

node_ptr ParamNodes_create_param_port(NodeMgr_ptr nmgr, node_ptr declaration, node_ptr guard) {
  return NodeMgr_find_node(nmgr, TESK_PARAM_PORT, declaration, guard);
}

void ParamNodes_check_param_contract_header_instance(node_ptr header) {
  require(is_header(header));
}

void ParamNodes_check_cons_iteration_bound_instance(node_ptr range) {
  require(is_range_node(range));
}

void ParamNodes_check_iterative_node_instance(node_ptr iterative) {
  require(iterative != nullptr &&
          (node_get_type(iterative) == TESK_COUNT_ITERATOR ||
           node_get_type(iterative) == TESK_BIG_OR || node_get_type(iterative) == TESK_BIG_AND) &&
          car(iterative) != nullptr && is_range_node(cdr(iterative)));
}

void ParamNodes_check_param_refinedby_body_instance(node_ptr body) {
  // The range may be nil, one range or a for clause.
  require(body != nullptr && node_get_type(body) == TESK_PARAM_REFINEDBY_BODY &&
          car(body) != nullptr &&
          (cdr(body) == nullptr || is_range_node(cdr(body)) || is_for_clause(cdr(body))));
}

node_ptr ParamNodes_check_param_port_instance(node_ptr port) {
  // The guard is not tested, as a port may be built with a nil one.
  require(port != nullptr && node_get_type(port) == TESK_PARAM_PORT && car(port) != nullptr);
  return car(port);
}

void ParamNodes_print_param_contract_head(KorvuEnv_ptr env, node_ptr header,
                                          MasterPrinter_ptr printer, FILE* out) {
  ParamNodes_check_param_contract_header_instance(header);
  node_ptr index_guard = car(cdr(header));
  node_ptr index = index_guard != nullptr ? car(index_guard) : nullptr;
  node_ptr guard = index_guard != nullptr ? cdr(index_guard) : nullptr;
  fputs("CONTRACT ", out);
  print_node(printer, out, car(header));
  if (index != nullptr) {
    fputs(" [", out);
    print_node(printer, out, index);
    fputs("] (forall ", out);
    print_node(printer, out, index);
    fputs(", ", out);
    // The header check ensures a range here, since the index is present. The bound is owned by
    // this block.
    IterationBound_ptr bound = IterationBound_create(env, cdr(cdr(header)));
    IterationBound_print(bound, out);
    IterationBound_destroy(bound);
    fputs(")", out);
  }
  // A guard that is literally true is left out, so the head prints as if unguarded.
  if (guard != nullptr && !ExprMgr_is_true(wff_env_expr_mgr(env), guard)) {
    fputs(" if (", out);
    print_node(printer, out, guard);
    fputs(")", out);
  }
}

bool ParamNodes_is_for_clause(node_ptr n) {
  return is_for_clause(n);
}
