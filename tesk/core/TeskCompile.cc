/*
 * Turns a parsed contract specification into a compiled TeskSpec in two stages. The partial stage
 * walks the parse tree, files each component's declarations in its tables and checks the
 * parametric architecture; the complete stage, run after an instantiation, declares derived
 * variables, registers properties and runs the remaining checks and the normalisation. Names are
 * compared as normalised shared nodes, by pointer. Errors leave a step through ErrorMgr_protect,
 * so code that holds temporaries wraps the call that may fail, releases them and raises the error
 * again with ErrorMgr_korvu_exit.
 */
#include "tesk/core/TeskCompile.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskParamSyntacticCheck.h"
#include "tesk/core/TeskSpecProps.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/TypeCheckerTesk.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

namespace {

// The kind the compiler maps every enumeration value to.
constexpr int ENUM_CONSTANT_MARKER = 7014;

KorvuEnv_ptr env_of(const TeskSpec_ptr spec) {
  return node_env_of(spec);
}

NodeMgr_ptr nodes_of(const TeskSpec_ptr spec) {
  return node_env_node_mgr(env_of(spec));
}

ErrorMgr_ptr errors_of(const TeskSpec_ptr spec) {
  return node_env_error_mgr(env_of(spec));
}

// A shared node carrying the line of the declaration it wraps.
node_ptr shared_lined(NodeMgr_ptr nmgr, int kind, node_ptr left, node_ptr right, int line) {
  // Equal kind and children give one shared node, so the line set next is seen by whoever else
  // holds that node.
  node_ptr n = NodeMgr_find_node(nmgr, kind, left, right);
  node_set_lineno(n, line);
  return n;
}

// An indexed name c[2] is rebuilt shared before it is normalised.
node_ptr contract_name(TeskSpec_ptr spec, node_ptr name) {
  KorvuEnv_ptr env = env_of(spec);
  // With both parts normalised and the ARRAY node shared, equal indexed names end as one pointer,
  // which is what the lookups by name compare. Other names, null included, go straight to
  // tesk_normalize.
  if (name != nullptr && node_get_type(name) == ARRAY) {
    name = NodeMgr_find_node(nodes_of(spec), ARRAY, tesk_normalize(env, car(name)),
                             tesk_normalize(env, cdr(name)));
  }
  return tesk_normalize(env, name);
}

// Walks both children until it meets a node that names something. For an array size n + 1 it
// reaches the ATOM n and gives true; for 2 + 1 it finds only numbers and gives false. A null
// expression, as for a port without an array size, gives false.
bool mentions_name(node_ptr e) {
  if (e == nullptr) return false;
  switch (node_get_type(e)) {
    case ATOM:
    case DOT:
    case BIT:
    case ARRAY:
      return true;
    default:
      return !node_is_leaf(e) && (mentions_name(car(e)) || mentions_name(cdr(e)));
  }
}

// The port or parameter a declaration declares: the PORT inside a directed
// port.
node_ptr declared(node_ptr decl) {
  return node_get_type(decl) == TESK_DIRECTED_PORT ? cdr(decl) : decl;
}

void declare_port(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr decl) {
  // The symbol is declared for both sorts of port, so the time needs of its type are recorded
  // either way. Only a port whose type and size are fixed becomes an interface variable here; one
  // sized by a parameter n is filed as a parametric port instead.
  TeskSpec_declare_symbol(spec, c, declared(decl));
  if (TeskParamUtil_is_port_type_parametric(c, decl) ||
      mentions_name(TeskComponent_get_array_port_size_node(c, decl))) {
    TeskComponent_add_param_port(
        c, shared_lined(nodes_of(spec), TESK_PARAM_PORT, decl, nullptr, node_get_lineno(decl)));
    return;
  }
  TeskComponent_declare_interface_var(c, decl);
}

void compile_contract(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr decl) {
  KorvuEnv_ptr env = env_of(spec);
  // The declaration is cons(name, cons(assumption, guarantee)). The check comes before the
  // contract is created, so an error here has nothing to release, unlike in
  // compile_param_contract.
  TeskSyntacticCheck_check_for_double_definition(env, TeskComponent_get_contract_assoc(c), decl);
  TeskContract_ptr contract =
      TeskContract_create_from_assertions(env, car(cdr(decl)), cdr(cdr(decl)));
  TeskContract_set_id(contract, contract_name(spec, car(decl)));
  TeskComponent_add_contract(c, contract);
}

void compile_operation(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr decl) {
  KorvuEnv_ptr env = env_of(spec);
  // The provided or required node wraps the operation, and the duplicate check goes by the
  // operation inside it, not by the wrapper.
  node_ptr operation = car(decl);
  TeskSyntacticCheck_check_for_double_definition(env, TeskComponent_get_operation_assoc(c),
                                                 operation);
  TeskOperation_ptr op = TeskOperation_create(env, decl);
  TeskComponent_declare_operation_events(c, op);
  TeskComponent_add_operation(c, op);
  // TeskSpec_declare_symbol takes the cdr of a declaration as its type, so the operation is
  // rebuilt as a node with its name on the left and its second tail on the right.
  TeskSpec_declare_symbol(
      spec, c,
      NodeMgr_find_node(nodes_of(spec), TESK_OPERATION, car(operation), cdr(cdr(operation))));
}

// CONTRACT name [i] (for ...) if guard: cons(name, cons(cons(index, guard),
// range)).
void compile_param_contract(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr decl) {
  KorvuEnv_ptr env = env_of(spec);
  NodeMgr_ptr nmgr = nodes_of(spec);
  node_ptr name = car(car(decl));
  node_ptr header = cdr(car(decl));
  node_ptr index = car(car(header));
  node_ptr guard = cdr(car(header));
  // A range means something only together with an index, so either one missing leaves the contract
  // without a bound.
  IterationBound_ptr bound = index != nullptr && cdr(header) != nullptr
                                 ? IterationBound_create(env, cdr(header))
                                 : nullptr;
  ParamTeskContract_ptr contract =
      ParamTeskContract_create(env, name, index, car(cdr(decl)), cdr(cdr(decl)), guard, bound);
  // A temporary node that gives the duplicate check the name and line in the form of a
  // declaration. It is not shared and not kept, so it is freed on both outcomes.
  node_ptr cell = NodeMgr_new_lined_node(nmgr, CONS, name, nullptr, node_get_lineno(decl));
  const bool fresh = ErrorMgr_protect(errors_of(spec), [&] {
    TeskSyntacticCheck_check_for_double_definition(env, TeskComponent_get_param_contract_assoc(c),
                                                   cell);
  });
  NodeMgr_free_node(nmgr, cell);
  // The contract is not in the component's table yet, so it is released here before the error goes
  // on.
  if (!fresh) {
    ParamTeskContract_destroy(contract);
    ErrorMgr_korvu_exit(errors_of(spec), 1);
  }
  TeskComponent_add_param_contract(c, contract);
}

void compile_interface_decl(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr decl) {
  KorvuEnv_ptr env = env_of(spec);
  // Assertions, defines and contracts are scanned for time operators before they are filed. Ports,
  // parameters, timers and delays reach TeskSpec_declare_symbol instead, which notes clock and
  // continuous types.
  switch (node_get_type(decl)) {
    case LTLSPEC:
      tesk_compile_set_time_interpretation(spec, decl);
      TeskSyntacticCheck_check_for_double_definition(env, TeskComponent_get_ltlspec_assoc(c),
                                                     car(decl));
      // The last argument tells an interface assertion (false) from one of the refinement (true).
      TeskComponent_add_ltlspec(c, decl, false);
      return;
    case DEFINE:
      tesk_compile_set_time_interpretation(spec, decl);
      TeskComponent_declare_interface_define(c, car(decl));
      return;
    case TESK_DIRECTED_PORT:
    case TESK_PARAMETER:
      declare_port(spec, c, decl);
      return;
    case TESK_CONTRACT:
      tesk_compile_set_time_interpretation(spec, decl);
      compile_contract(spec, c, decl);
      return;
    case TESK_PROVIDED:
    case TESK_REQUIRED:
      compile_operation(spec, c, decl);
      return;
    case TESK_TIMER:
    case TESK_DELAY:
      TeskSpec_declare_symbol(spec, c, decl);
      return;
    case TESK_PARAM_PORT:
      // This port arrives already wrapped as parametric, so the test in declare_port is not
      // needed; the wrapper's car is the port to declare.
      TeskSpec_declare_symbol(spec, c, declared(car(decl)));
      TeskComponent_add_param_port(c, decl);
      return;
    case TESK_PARAM_ASSUMPTIONS:
      TeskComponent_add_parameter_assumption(c, car(decl));
      return;
    case TESK_PARAM_CONTRACT:
      tesk_compile_set_time_interpretation(spec, decl);
      compile_param_contract(spec, c, decl);
      return;
    case TESK_PORT:
      printf("TESK_PORT should not be here\n");
      UTIL_REACHED_INVALID_CODE();
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// for clause, DOT(guard, for clause) or guard: a for clause is a cell over
// the list of ranges.
void compile_param_connection(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr decl) {
  node_ptr right = cdr(decl);
  // A node that is neither CONS nor DOT is the guard alone. With no right side at all the guard
  // stays null and the list of ranges empty.
  node_ptr guard = right;
  node_ptr ranges = nullptr;
  if (right != nullptr && node_get_type(right) == CONS) {
    guard = nullptr;
    ranges = car(right);
  } else if (right != nullptr && node_get_type(right) == DOT) {
    guard = car(right);
    ranges = cdr(right) != nullptr ? car(cdr(right)) : nullptr;
  }
  Olist_ptr list = Olist_create();
  for (node_ptr l = ranges; l != nullptr; l = cdr(l)) Olist_append(list, car(l));
  TeskComponent_add_param_connection(
      c, ParamTeskConnection_create(env_of(spec), car(car(decl)), cdr(car(decl)), guard, list));
}

void compile_connection(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr decl, hash_ptr targets) {
  // A big or / big and inside the source makes the connection parametric although it has no guard
  // and no ranges of its own. It returns before the target is recorded, so it takes no part in the
  // duplicate check by targets.
  if (TeskNode_contains_node_type(cdr(decl), TESK_BIG_OR) ||
      TeskNode_contains_node_type(cdr(decl), TESK_BIG_AND)) {
    TeskComponent_add_param_connection(
        c, ParamTeskConnection_create(env_of(spec), car(decl), cdr(decl), nullptr, Olist_create()));
    return;
  }
  // The component's table is keyed by the targets as written; duplicates
  // are found by their normalised names.
  TeskSyntacticCheck_check_for_double_definition(env_of(spec), targets, decl);
  // Recorded only after the check, or the declaration would be found as a duplicate of itself.
  insert_assoc(targets, tesk_normalize(env_of(spec), car(decl)), decl);
  TeskComponent_add_connection(c, decl);
}

// The index part (index . guard) of a parametric refinement header and the
// contract it names; nil for either that is missing.
std::pair<node_ptr, ParamTeskContract_ptr> header_index_and_contract(TeskSpec_ptr spec,
                                                                     TeskComponent_ptr c,
                                                                     node_ptr head) {
  // The header is cons(name, cons(cons(index, guard), range)). A tail that does not have this
  // shape gives nil for both parts. An index part can also come back with a null contract, when
  // the component has none of that name, so callers test the two separately.
  node_ptr index_part =
      cdr(head) != nullptr && node_get_type(cdr(head)) == CONS ? car(cdr(head)) : nullptr;
  if (index_part == nullptr || node_get_type(index_part) != CONS) return {nullptr, nullptr};
  return {index_part, TeskComponent_get_param_contract(c, contract_name(spec, car(head)))};
}

// A refinement header written without a guard refines the instances of
// the contract, which its guard selects: the header takes that guard (over
// the header's own index variable), as the contract's header is the key
// under which the check looks the refinement up.
node_ptr header_with_contract_guard(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr head) {
  KorvuEnv_ptr env = env_of(spec);
  NodeMgr_ptr nmgr = nodes_of(spec);
  const auto [index_part, contract] = header_index_and_contract(spec, c, head);
  // The header stays as written when it has a guard of its own, when it names no known parametric
  // contract, or when that contract has no guard to take over.
  if (index_part == nullptr || cdr(index_part) != nullptr || contract == nullptr ||
      ParamTeskContract_get_guard(contract) == nullptr) {
    return head;
  }
  node_ptr guard = ParamTeskContract_get_guard(contract);
  node_ptr own = ParamTeskContract_get_index_var(contract);
  node_ptr index = car(index_part);
  // Contract C[i] guarded by i > 0 and a header C[j]: the guard is carried over as j > 0, so that
  // it speaks of the header's index. rename_to_contract_index may later turn the whole header back
  // to i.
  if (own != nullptr && index != nullptr &&
      tesk_normalize(env, own) != tesk_normalize(env, index)) {
    guard = TeskNode_substitute(nmgr, tesk_normalize(env, guard), tesk_normalize(env, own),
                                tesk_normalize(env, index));
  }
  return NodeMgr_find_node(
      nmgr, CONS, car(head),
      NodeMgr_find_node(nmgr, CONS, NodeMgr_find_node(nmgr, CONS, index, guard), cdr(cdr(head))));
}

// A refinement header whose index is named otherwise than its contract's
// is keyed, and its elements read, under the contract's index name, as the
// check looks the refinement up by the contract's header. Left as written
// when the contract's name already occurs in an element (an inner index),
// which the renaming would capture. Gives the index to replace, or nil.
node_ptr rename_to_contract_index(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr& head,
                                  node_ptr decl, node_ptr& own) {
  KorvuEnv_ptr env = env_of(spec);
  NodeMgr_ptr nmgr = nodes_of(spec);
  const auto [index_part, contract] = header_index_and_contract(spec, c, head);
  if (index_part == nullptr || car(index_part) == nullptr || contract == nullptr ||
      ParamTeskContract_get_index_var(contract) == nullptr) {
    return nullptr;
  }
  // Set even when the function then returns nil, so the caller may use it only together with a
  // non-null result.
  own = tesk_normalize(env, ParamTeskContract_get_index_var(contract));
  node_ptr index = tesk_normalize(env, car(index_part));
  if (own == index) return nullptr;
  // With contract index i, header index j and an element D[j + i] whose i is an inner index,
  // renaming would give D[i + i] and change the meaning. One such element stops the renaming for
  // the header and for all elements.
  for (node_ptr l = cdr(decl); l != nullptr; l = cdr(l)) {
    if (TeskNode_is_var_in_formula(tesk_normalize(env, car(l)), own)) return nullptr;
  }
  // Only the tail is substituted: index, guard and range follow the new name, while the contract's
  // own name in the car stays untouched.
  head = NodeMgr_find_node(nmgr, CONS, car(head),
                           TeskNode_substitute(nmgr, tesk_normalize(env, cdr(head)), index, own));
  return index;
}

// A refinement header under a guard of its own refines the instances that
// both its guard and its contract's admit: the header is stored with the
// conjunction, so the check and the instantiation read the same instances
// and an equal guard leaves the contract's header. A header whose index or
// range is not the contract's is left as written for the syntactic check
// to refuse.
node_ptr header_within_contract_guard(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr head) {
  KorvuEnv_ptr env = env_of(spec);
  NodeMgr_ptr nmgr = nodes_of(spec);
  const auto [index_part, contract] = header_index_and_contract(spec, c, head);
  if (index_part == nullptr || contract == nullptr) return head;
  node_ptr own = ParamTeskContract_get_header_node(contract);
  // Compares index and range with those of the contract's header, by pointer after normalising. An
  // index that rename_to_contract_index had to leave alone therefore ends here unchanged.
  if (tesk_normalize(env, car(index_part)) != tesk_normalize(env, car(car(cdr(own)))) ||
      tesk_normalize(env, cdr(cdr(head))) != tesk_normalize(env, cdr(cdr(own)))) {
    return head;
  }
  node_ptr guard = tesk_normalize(env, cdr(index_part));
  node_ptr contract_guard = tesk_normalize(env, cdr(car(cdr(own))));
  // No guard, or the same guard, means the same instances, so the contract's own header node is
  // returned and serves as the key.
  if (guard == nullptr || guard == contract_guard) return own;
  if (contract_guard != nullptr) {
    // A contract guard i > 0 and a header guard i < 3 are stored as i > 0 & i < 3, which admits 1
    // and 2. If the contract has no guard, the header's guard stands alone.
    guard = ExprMgr_and(wff_env_expr_mgr(env), contract_guard, guard);
  }
  return NodeMgr_find_node(
      nmgr, CONS, car(own),
      NodeMgr_find_node(nmgr, CONS, NodeMgr_find_node(nmgr, CONS, car(index_part), guard),
                        cdr(cdr(own))));
}

void compile_refinedby(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr decl) {
  KorvuEnv_ptr env = env_of(spec);
  NodeMgr_ptr nmgr = nodes_of(spec);
  node_ptr head = car(decl);
  // A plain name that belongs to a parametric contract refines it as a whole, so it is replaced by
  // the contract's full header. From there it is handled like a header written out. A name without
  // a parametric contract stays a name and leads to the plain table below.
  if (head != nullptr && node_get_type(head) != CONS) {
    ParamTeskContract_ptr contract = TeskComponent_get_param_contract(c, contract_name(spec, head));
    if (contract != nullptr) head = ParamTeskContract_get_header_node(contract);
  } else if (head != nullptr) {
    head = header_with_contract_guard(spec, c, head);
  }
  const bool param = head != nullptr && node_get_type(head) == CONS;
  node_ptr own = nullptr;
  // The order matters: the header must carry the contract's index name before
  // header_within_contract_guard compares the two, otherwise C[j] would not match C[i]. The old
  // index is kept in renamed for the elements, which are changed in the loop below.
  node_ptr renamed = param ? rename_to_contract_index(spec, c, head, decl, own) : nullptr;
  if (param) head = header_within_contract_guard(spec, c, head);
  TeskSyntacticCheck_check_for_double_definition(env, TeskComponent_get_refine_assoc(c), decl);
  if (param && TeskComponent_is_param_contract_refined(c, head)) {
    // One header per contract: the check reads the refinement of a
    // contract's instances from one refining set.
    Tesk_warning_or_error_message(env, 0, "Error at line %d: duplicated declaration of %N\n",
                                  node_get_lineno(decl), tesk_normalize(env, car(head)));
  }
  // The final header, not the one written, is checked against the parametric refinements, in a
  // temporary node that keeps the declaration's line for the message.
  node_ptr as_header = NodeMgr_new_lined_node(nmgr, CONS, head, nullptr, node_get_lineno(decl));
  const bool fresh = ErrorMgr_protect(errors_of(spec), [&] {
    TeskSyntacticCheck_check_for_double_definition(env, TeskComponent_get_param_refine_assoc(c),
                                                   as_header);
  });
  NodeMgr_free_node(nmgr, as_header);
  if (!fresh) ErrorMgr_korvu_exit(errors_of(spec), 1);
  Set_t refiners = Set_MakeEmpty();
  for (node_ptr l = cdr(decl); l != nullptr; l = cdr(l)) {
    node_ptr item = tesk_normalize(env, car(l));
    // Renamed before the membership test, so that the set holds and compares the elements in the
    // form in which they are stored.
    if (renamed != nullptr) item = TeskNode_substitute(nmgr, item, renamed, own);
    if (Set_IsMember(refiners, item)) {
      const bool kept = ErrorMgr_protect(errors_of(spec), [&] {
        Tesk_warning_or_error_message(
            env, 1,
            "Warning: at line %d: ignored duplicated contract %N in refinedby declaration\n",
            node_get_lineno(decl), item);
      });
      // The warning can also end as an error. The set is not yet handed to the component at this
      // point, so it is released before the error goes on.
      if (!kept) {
        Set_ReleaseSet(refiners);
        ErrorMgr_korvu_exit(errors_of(spec), 1);
      }
      // The first occurrence stays and the repeated one is dropped: A, B, A gives the set of A and
      // B.
      continue;
    }
    refiners = Set_AddMember(refiners, item);
  }
  // The line is stored under the same key as the refinement, the header or the normalised name, so
  // that the two are found together.
  if (param) {
    TeskComponent_add_param_refinedby(c, head, refiners);
    TeskComponent_set_refinedby_line(c, head, node_get_lineno(decl));
  } else {
    node_ptr name = contract_name(spec, head);
    TeskComponent_add_refinedby(c, name, refiners);
    TeskComponent_set_refinedby_line(c, name, node_get_lineno(decl));
  }
}

void compile_refinement_decl(TeskSpec_ptr spec, TeskComponent_ptr c, node_ptr decl,
                             hash_ptr targets) {
  KorvuEnv_ptr env = env_of(spec);
  // Every refinement declaration is scanned, whatever its kind, before it is filed.
  tesk_compile_set_time_interpretation(spec, decl);
  switch (node_get_type(decl)) {
    case TRANS:
      TeskComponent_add_trans(c, car(decl));
      return;
    case INIT:
      TeskComponent_add_init(c, car(decl));
      return;
    case INVAR:
      TeskComponent_add_invar(c, car(decl));
      return;
    case JUSTICE:
      TeskComponent_add_fairness(c, car(decl));
      return;
    case LTLSPEC:
      // Refinement assertions have a table of their own, apart from the interface ones that
      // compile_interface_decl checks.
      TeskSyntacticCheck_check_for_double_definition(env, TeskComponent_get_ltlspec_ref_assoc(c),
                                                     car(decl));
      TeskComponent_add_ltlspec(c, decl, true);
      return;
    case DEFINE:
      TeskComponent_declare_refinement_define(c, car(decl));
      return;
    case VAR:
      TeskSpec_declare_symbol(spec, c, decl);
      return;
    case TESK_SUB:
      TeskSyntacticCheck_check_for_double_definition(env, TeskComponent_get_sub_type(c), decl);
      TeskComponent_declare_sub(c, decl);
      return;
    case TESK_CONNECTION:
      compile_connection(spec, c, decl, targets);
      return;
    case TESK_REFINEDBY:
      compile_refinedby(spec, c, decl);
      return;
    case TESK_CONSTRAINT:
      TeskComponent_add_constraint(c, car(decl));
      return;
    case TESK_CONSISTENCY:
      tesk_compile_compile_validation_prop(spec, c, decl, TESK_VALIDATION_CONSISTENCY);
      return;
    case TESK_POSSIBILITY:
      tesk_compile_compile_validation_prop(spec, c, decl, TESK_VALIDATION_POSSIBILITY);
      return;
    case TESK_ENTAILMENT:
      tesk_compile_compile_validation_prop(spec, c, decl, TESK_VALIDATION_ENTAILMENT);
      return;
    // Wrapped as a TESK_PARAM_SUB, so an array of subcomponents and a declared parametric one
    // reach the same function in the same shape.
    case TESK_SUB_ARRAY:
      tesk_compile_compile_param_subcomp_node(
          spec, c,
          shared_lined(nodes_of(spec), TESK_PARAM_SUB, decl, nullptr, node_get_lineno(decl)));
      return;
    case TESK_PARAM_SUB:
      tesk_compile_compile_param_subcomp_node(spec, c, decl);
      return;
    case TESK_PARAM_CONNECTION:
      compile_param_connection(spec, c, decl);
      return;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Contracts written with the name of an interface assertion get its
// formula, keeping the name.
void resolve_assertion_names(TeskComponent_ptr c) {
  OLIST_FOREACH(TeskComponent_get_contract_list(c), it) {
    auto* contract = TESK_CONTRACT(Oiter_element(it));
    node_ptr a = TeskContract_get_assumption(contract);
    node_ptr g = TeskContract_get_guarantee(contract);
    // TeskComponent_get_assertion gives null when the assumption is not the name of an interface
    // assertion, and the contract then keeps what was written. The two sides are resolved
    // separately, so one may be a name and the other a formula.
    if (node_ptr f = a != nullptr ? TeskComponent_get_assertion(c, a, 1) : nullptr) {
      TeskContract_set_assumption_with_assertion(contract, a, f);
    }
    if (node_ptr f = g != nullptr ? TeskComponent_get_assertion(c, g, 1) : nullptr) {
      TeskContract_set_guarantee_with_assertion(contract, g, f);
    }
  }
  OLIST_FOREACH(TeskComponent_get_param_contracts(c), it) {
    auto* contract = PARAM_TESK_CONTRACT(Oiter_element(it));
    // The cast holds only as long as a ParamTeskContract begins with a TeskContract; the setters
    // below write through it.
    auto* base = reinterpret_cast<TeskContract_ptr>(contract);
    node_ptr a = ParamTeskContract_get_assumption(contract);
    node_ptr g = ParamTeskContract_get_guarantee(contract);
    if (node_ptr f = a != nullptr ? TeskComponent_get_assertion(c, a, 1) : nullptr) {
      TeskContract_set_assumption_with_assertion(base, a, f);
    }
    if (node_ptr f = g != nullptr ? TeskComponent_get_assertion(c, g, 1) : nullptr) {
      TeskContract_set_guarantee_with_assertion(base, g, f);
    }
  }
}

// The component's name: the name, or for SYSTEM the name inside (the atom
// "system" when there is none).
node_ptr component_name(TeskSpec_ptr spec, node_ptr name, bool* is_system) {
  *is_system = name != nullptr && node_get_type(name) == TESK_SYSTEM;
  if (!*is_system) return tesk_normalize(env_of(spec), name);
  if (car(name) == nullptr) return sym_intern(env_of(spec), "system");
  return tesk_normalize(env_of(spec), car(name));
}

// Whether a formula of the component (contract, constraint, assertion,
// validation property, connection or define) holds such a constant.
bool component_has_real_constant(TeskComponent_ptr c) {
  for (auto* contract : tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(c))) {
    // One hit is enough, so the search ends at the first constant found.
    if (TeskNode_contains_real_constant(TeskContract_get_assumption(contract)) ||
        TeskNode_contains_real_constant(TeskContract_get_guarantee(contract))) {
      return true;
    }
  }
  if (TeskNode_contains_real_constant(TeskComponent_get_constraint(c))) return true;
  for (Olist_ptr list : {TeskComponent_get_ltlspec_list(c), TeskComponent_get_ltlspec_ref_list(c),
                         TeskComponent_get_connection_list(c)}) {
    for (node_ptr item : tesk_olist_items<node_ptr>(list)) {
      if (TeskNode_contains_real_constant(item)) return true;
    }
  }
  for (TeskValidationProp_ptr prop : TeskComponent_get_validation_props(c)) {
    if (TeskNode_contains_real_constant(TeskValidationProp_get_assertion(prop))) return true;
  }
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  SymbTableIter it;
  // The defines are reached through the component's symbol table, restricted to define symbols,
  // and their bodies are searched.
  for (SymbTable_gen_iter(st, &it, STT_DEFINE); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    if (TeskNode_contains_real_constant(
            SymbTable_get_define_body(st, SymbTable_iter_get_symbol(st, &it)))) {
      return true;
    }
  }
  return false;
}

void compile_component(TeskSpec_ptr spec, node_ptr node) {
  KorvuEnv_ptr env = env_of(spec);
  bool is_system = false;
  // The node is cons(name, cons(interface, refinement)); the refinement may be missing.
  node_ptr name = component_name(spec, car(node), &is_system);
  // Tested before the name: a second system component is refused even when it is named differently
  // from the first.
  if (is_system && TeskSpec_get_system(spec) != nullptr) {
    Tesk_warning_or_error_message(env, 0, "Error at line %d: duplicated system component\n",
                                  node_get_lineno(node));
  }
  Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), node_env_options(env), 3,
               "%s: Compiling component %N\n", "tesk_compile_handle_comp_name", name);
  void* existing = nullptr;
  if (st_lookup(TeskSpec_get_component_assoc(spec), name, &existing) != 0) {
    Tesk_warning_or_error_message(env, 0, "Error at line %d: duplicated declaration of %N\n",
                                  node_get_lineno(node), name);
  }
  TeskComponent_ptr c = TeskComponent_create(env);
  // TeskSpec_add_component gets the component alone, so the name must be set before it for the
  // lookup above to find this component when a later one repeats it.
  TeskComponent_set_name(c, name);
  TeskSpec_add_component(spec, c);
  if (is_system) TeskSpec_set_system(spec, c);
  for (node_ptr l = car(cdr(node)); l != nullptr; l = cdr(l))
    compile_interface_decl(spec, c, car(l));
  node_ptr refinement = cdr(cdr(node));
  if (refinement != nullptr) {
    // One asynchronous refinement is enough to make the whole specification not synchronous.
    if (node_get_type(refinement) == TESK_ASYNC_REFINEMENT) {
      TeskComponent_set_async(c);
      TeskSpec_unset_synchronous(spec);
    }
    // Lives only while this refinement is compiled. The protected block lets it be freed on an
    // error too, which is then raised again.
    hash_ptr targets = new_assoc();
    const bool done = ErrorMgr_protect(errors_of(spec), [&] {
      for (node_ptr l = car(refinement); l != nullptr; l = cdr(l)) {
        compile_refinement_decl(spec, c, car(l), targets);
      }
    });
    free_assoc(targets);
    if (!done) ErrorMgr_korvu_exit(errors_of(spec), 1);
  }
  // Done after all declarations, so a contract may name an assertion that is written below it.
  resolve_assertion_names(c);
  // This flag and the next belong to the whole specification: a component can set them, and none
  // takes them back.
  if (component_has_real_constant(c)) tesk_spec_set_real_constant(spec);
  if (TeskComponent_does_language_require_quendle(c) &&
      !TeskSpec_does_language_require_quendle(spec)) {
    tesk_spec_set_language_requires_quendle(spec);
  }
}

void register_properties(TeskSpec_ptr spec) {
  NodeMgr_ptr nmgr = nodes_of(spec);
  TeskSpecIter_ptr it = TeskSpecIter_create(spec, 1);
  for (; !TeskSpecIter_is_end(it); TeskSpecIter_next(it)) {
    TeskComponent_ptr c = TeskSpecIter_get_element(it);
    // Only the plain contracts are registered here; parametric ones are in a list of their own.
    OLIST_FOREACH(TeskComponent_get_contract_list(c), k) {
      TeskSpec_add_contract_property(spec, TESK_CONTRACT(Oiter_element(k)), c);
    }
    for (Olist_ptr list :
         {TeskComponent_get_ltlspec_list(c), TeskComponent_get_ltlspec_ref_list(c)}) {
      OLIST_FOREACH(list, a) {
        TeskSpec_add_ltlspec_property(spec, static_cast<node_ptr>(Oiter_element(a)), c);
      }
    }
    hash_ptr props = TeskComponent_get_validation_props_assoc(c);
    for (node_ptr key : TeskComponent_get_validation_prop_keys(c)) {
      auto* prop = static_cast<TeskValidationProp_ptr>(find_assoc(props, key));
      std::vector<node_ptr> items;
      OLIST_FOREACH(TeskValidationProp_get_props(prop), n) {
        items.push_back(static_cast<node_ptr>(Oiter_element(n)));
      }
      node_ptr names = nullptr;
      // Built from the back because each step puts a cell in front: for a, b, c the cells are made
      // for c, then b, then a, and the list reads a, b, c again. Shared nodes make equal lists one
      // pointer.
      for (auto n = items.rbegin(); n != items.rend(); ++n) {
        names = NodeMgr_find_node(nmgr, CONS, *n, names);
      }
      const unsigned kind = TeskValidationProp_get_validation_type(prop);
      // The same layout as in the normalised declaration: a consistency property is its list of
      // names, while the other kinds have the assertion in front of it.
      node_ptr formula =
          kind == TESK_VALIDATION_CONSISTENCY
              ? names
              : NodeMgr_find_node(nmgr, CONS, TeskValidationProp_get_assertion(prop), names);
      TeskSpec_add_validation_property(spec, prop, formula, c, kind);
    }
  }
  TeskSpecIter_destroy(it);
}

}  // namespace

// ---------------------------------------------------------------------------

void tesk_compile_set_time_interpretation(TeskSpec_ptr spec, node_ptr node) {
  // Each flag is tested first, which spares walking the formula once the answer is known. Flags
  // are only set here, never cleared, so the order in which declarations are scanned does not
  // matter.
  if (!TeskSpec_is_there_at_op(spec) &&
      (TeskNode_contains_node_type(node, AT_NEXT) || TeskNode_contains_node_type(node, AT_LAST))) {
    TeskSpec_set_is_there_at_op(spec);
  }
  if (!TeskSpec_is_there_event_clock_op(spec) &&
      (TeskNode_contains_node_type(node, TESK_TIME_UNTIL) ||
       TeskNode_contains_node_type(node, TESK_TIME_SINCE))) {
    TeskSpec_set_is_there_event_clock_op(spec);
  }
  if (!TeskSpec_is_there_der(spec) && TeskNode_contains_node_type(node, TESK_DER)) {
    TeskSpec_set_is_there_der(spec);
  }
  // The declaration check marks these too, but the parametric check reads
  // the flags after the partial compilation alone: a timed next (or an
  // interval) it did not see was let into discrete or hybrid time, where
  // the engines stopped on the operator. An interval open to +oo is timed
  // as well (its bound is no integer constant): unmarked, the parametric
  // check decided F [m, +oo] p in discrete time, where the check of every
  // configuration refuses the specification.
  static const int timed_kinds[] = {X_TILDE, Y_TILDE, PLUS_INFINITY};
  // The 3 is the length of timed_kinds and must follow any change to it.
  if (!TeskSpec_is_there_timed_op(spec) && TeskNode_contains_node_types(node, 3, timed_kinds)) {
    TeskSpec_set_is_there_timed_op(spec);
  }
  // Independent of the timed flag: an interval open to +oo can set both.
  if (!TeskSpec_is_there_within_op(spec) && TeskNode_contains_interval(node)) {
    TeskSpec_set_is_there_within_op(spec);
  }
}

void TeskSpec_declare_symbol(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr decl) {
  KorvuEnv_ptr env = env_of(spec);
  node_ptr type = cdr(decl);
  // An array of clocks or of continuous values needs the time interpretation
  // its elements need; without this an array of continuous ports passed the
  // timed-domain check and the timed writer failed on it.
  node_ptr element = type;
  while (element != nullptr && node_get_type(element) == ARRAY_TYPE) element = cdr(element);
  // Differs from type only when array layers were peeled off: an array of arrays of clocks takes
  // two steps to reach CLOCK. A plain clock or continuous type is left to the switch below.
  if (element != nullptr && element != type) {
    if (node_get_type(element) == CLOCK) TeskSpec_set_is_there_clock_var(spec);
    if (node_get_type(element) == CONTINUOUS) TeskSpec_set_is_there_continuous(spec);
  }
  if (type != nullptr) {
    switch (node_get_type(type)) {
      case CLOCK:
        TeskSpec_set_is_there_clock_var(spec);
        break;
      case CONTINUOUS:
        TeskSpec_set_is_there_continuous(spec);
        break;
      case SCALAR: {
        node_ptr marker = NodeMgr_find_node(nodes_of(spec), ENUM_CONSTANT_MARKER, nullptr, nullptr);
        for (node_ptr l = car(type); l != nullptr; l = cdr(l)) {
          // Only symbolic values are recorded. For {red, 2, green} the table gets red and green,
          // and the 2 is passed over. The single shared marker serves for all of them.
          if (Node_is_symbol(car(l))) {
            insert_assoc(TeskSpec_get_simple_symb_table(spec), tesk_normalize(env, car(l)), marker);
          }
        }
        break;
      }
      default:
        break;
    }
  }
  // Reached for every declaration, also one without a type; the switch above only records what the
  // type implies for the specification.
  TeskComponent_declare_symbol(component, decl);
}

void tesk_compile_compile_validation_prop(TeskSpec_ptr spec, TeskComponent_ptr component,
                                          node_ptr decl, unsigned kind) {
  KorvuEnv_ptr env = env_of(spec);
  TeskSyntacticCheck_check_for_double_definition(
      env, TeskComponent_get_validation_props_assoc(component), decl);
  // The formula's new nodes name the property's line in a later type error.
  const NodeLineScope at(decl);
  node_ptr normalized = tesk_normalize(env, decl);
  // Behind the name comes the list of property names, and for the kinds other than consistency the
  // assertion stands before it: cons(name, cons(assertion, names)). Taking a consistency property
  // the same way would lose its first name.
  node_ptr names = cdr(normalized);
  node_ptr assertion = nullptr;
  if (kind != TESK_VALIDATION_CONSISTENCY) {
    assertion = car(names);
    names = cdr(names);
  }
  Olist_ptr list = Olist_create();
  for (node_ptr l = names; l != nullptr; l = cdr(l)) Olist_append(list, car(l));
  TeskComponent_add_validation_prop(
      component, TeskValidationProp_create(env, car(normalized), TeskComponent_get_name(component),
                                           list, assertion, kind));
}

void tesk_compile_compile_param_subcomp_node(TeskSpec_ptr spec, TeskComponent_ptr component,
                                             node_ptr node) {
  KorvuEnv_ptr env = env_of(spec);
  node_ptr decl = car(node);
  node_ptr instance = nullptr;
  // A single subcomponent has its name directly on the left; in an array the left side is a
  // further node with the name as its car.
  switch (node_get_type(decl)) {
    case TESK_SUB:
      instance = car(decl);
      break;
    case TESK_SUB_ARRAY:
      instance = car(car(decl));
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  // Stands in for a declaration with the instance name on the left, as the duplicate checks
  // expect, and carries the line for their message.
  node_ptr cell =
      NodeMgr_new_lined_node(nodes_of(spec), CONS, instance, nullptr, node_get_lineno(node));
  const bool fresh = ErrorMgr_protect(errors_of(spec), [&] {
    // Checked against both tables, since a parametric subcomponent may not share its name with a
    // plain one either.
    TeskSyntacticCheck_check_for_double_definition(env, TeskComponent_get_sub_type(component),
                                                   cell);
    TeskSyntacticCheck_check_for_double_definition(
        env, TeskComponent_get_param_sub_assoc(component), cell);
  });
  NodeMgr_free_node(nodes_of(spec), cell);
  if (!fresh) ErrorMgr_korvu_exit(errors_of(spec), 1);
  // The list keeps the order of declaration and the table finds the node by its normalised name;
  // both must be filled for each subcomponent.
  Olist_append(TeskComponent_get_param_sub_list(component), node);
  insert_assoc(TeskComponent_get_param_sub_assoc(component), tesk_normalize(env, instance), node);
}

// Takes over the specification on failure: it is destroyed and null returned. On success the
// caller also gets the type checker and has to destroy it. On failure checker is null again, so a
// caller that frees a non-null checker does not free it twice.
TeskSpec_ptr tesk_compile_compile_partial(TeskSpec_ptr spec, node_ptr tree,
                                          TypeCheckerTesk_ptr* checker) {
  *checker = nullptr;
  const bool done = ErrorMgr_protect(errors_of(spec), [&] {
    node_ptr requires_node = car(tree);
    // The time requirement is optional; without it the specification's time settings are left as
    // they were.
    if (requires_node != nullptr) {
      switch (node_get_type(requires_node)) {
        case TESK_REQUIRES_TIMED:
          TeskSpec_set_required_timed(spec);
          break;
        case TESK_REQUIRES_HYBRID_TIME:
          TeskSpec_set_required_hybrid_time(spec);
          break;
        case TESK_REQUIRES_DISCRETE_TIME:
          TeskSpec_set_required_discrete_time(spec);
          break;
        default:
          break;
      }
    }
    // All components are filed before the checks that look across them, so a component may refer
    // to one declared later.
    for (node_ptr l = cdr(tree); l != nullptr; l = cdr(l)) compile_component(spec, car(l));
    TeskSyntacticCheck_check_param_declarations(spec);
    TeskSyntacticCheck_check_tree_of_param_components(spec);
    *checker = TypeCheckerTesk_create(spec);
    TypeCheckerTesk_check_parametrized_architecture(*checker);
    TeskSyntacticCheck_check_time_interpretation(spec);
  });
  if (done) return spec;
  // Still null when the error came before the type checker was created.
  if (*checker != nullptr) TypeCheckerTesk_destroy(*checker);
  *checker = nullptr;
  TeskSpec_destroy(spec);
  return nullptr;
}

namespace {

// careful: refinement variables declared already are kept, as a check of
// the parametric refinement declares them on the partial model.
void complete_phases(TeskSpec_ptr spec, TypeCheckerTesk_ptr checker, bool careful) {
  // The phases build on each other. Stutter and refinement variables are declared before the
  // declarations are checked, the type check precedes the operation connections, and the last
  // connection check reads the normalised specification. A phase that is moved sees other data
  // than it does now.
  TeskSyntacticCheck_check_tree_of_components(spec);
  TeskSyntacticCheck_check_sync_async_refinement(spec);
  TeskAsync_tesk_declare_stutter_vars(spec);
  TeskSpec_declare_refinement_vars(spec, careful);
  register_properties(spec);
  TeskSyntacticCheck_check_declarations(spec);
  TeskSyntacticCheck_connection_direction(spec);
  // Repeated although the partial stage ran it: since then the instantiation has run and further
  // variables have been declared.
  TeskSyntacticCheck_check_time_interpretation(spec);
  TypeCheckerTesk_check_tesk(checker);
  TeskSpec_declare_operation_connections(spec);
  TeskSyntacticCheck_event_type(spec);
  TeskSpec_normalize(spec);
  TeskSyntacticCheck_connection(spec);
}

// The instantiation without parameter values: it fixes what the contract
// model itself decides, and a parameter left without a value is an error.
// The types the system does not use are defined too, so that the complete
// compilation checks them as it checks the used ones.
void instantiate_without_values(TeskSpec_ptr spec) {
  KorvuEnv_ptr env = env_of(spec);
  // The null file name stands for no parameter values, so only what the model fixes by itself can
  // be resolved.
  TeskInstantiator_ptr instantiator =
      Tesk_Instantiate(spec, TeskParamFileHandler_create(env, nullptr));
  const bool complete = ErrorMgr_protect(errors_of(spec), [&] {
    TeskSyntacticCheck_check_param_instantiations(instantiator);
    TeskInstantiator_define_unreached_types(instantiator);
  });
  // The specification is used further by the callers, so it is detached before the instantiator is
  // destroyed. This runs on the error path as well.
  TeskInstantiator_set_tesk_spec(instantiator, nullptr);
  TeskInstantiator_destroy(instantiator);
  if (!complete) ErrorMgr_korvu_exit(errors_of(spec), 1);
}

}  // namespace

// Returns the same specification when the phases succeed. On an error it destroys it and returns
// null, so the caller must not touch its pointer afterwards. The checker stays the caller's in
// both cases.
TeskSpec_ptr tesk_compile_complete_compilation(TeskSpec_ptr spec, TypeCheckerTesk_ptr checker) {
  const bool done =
      ErrorMgr_protect(errors_of(spec), [&] { complete_phases(spec, checker, false); });
  if (done) return spec;
  TeskSpec_destroy(spec);
  return nullptr;
}

// Runs the partial stage, the instantiation without values and the complete stage. The result is
// the given specification, or null after it was destroyed; the caller does not free it on failure.
TeskSpec_ptr TeskCompile_compile(TeskSpec_ptr spec, node_ptr tree) {
  KorvuEnv_ptr env = env_of(spec);
  TypeCheckerTesk_ptr checker = nullptr;
  TeskSpec_ptr result = nullptr;
  // Tells whether this function still has to destroy the specification. The two stages destroy it
  // themselves when they fail, but the instantiation between them does not.
  bool spec_alive = true;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    // A failed partial stage returns normally with null, so the block ends without an error and
    // result is still null.
    if (tesk_compile_compile_partial(spec, tree, &checker) == nullptr) {
      spec_alive = false;
      return;
    }
    instantiate_without_values(spec);
    result = tesk_compile_complete_compilation(spec, checker);
    // Either handed over as result or already destroyed by the complete stage; an error raised by
    // the instantiation skips this line and leaves the flag true.
    spec_alive = false;
  });
  if (checker != nullptr) TypeCheckerTesk_destroy(checker);
  // An error between the phases leaves the contract model to this level.
  if (!done && spec_alive) TeskSpec_destroy(spec);
  return done ? result : nullptr;
}

// Stops after the partial stage and drops the type checker, which
// TeskCompile_complete_instantiated makes anew when the model is completed. Null means the
// specification was destroyed.
TeskSpec_ptr TeskCompile_compile_partial(TeskSpec_ptr spec, node_ptr tree) {
  TypeCheckerTesk_ptr checker = nullptr;
  TeskSpec_ptr result = nullptr;
  ErrorMgr_protect(errors_of(spec),
                   [&] { result = tesk_compile_compile_partial(spec, tree, &checker); });
  if (checker != nullptr) TypeCheckerTesk_destroy(checker);
  return result;
}

// Finishes a model that was only partially compiled. Unlike TeskCompile_compile it does not
// destroy the specification on an error: it returns false and the caller still owns it, in
// whatever state the failed phase left it.
bool TeskCompile_complete_instantiated(TeskSpec_ptr spec) {
  TypeCheckerTesk_ptr checker = TypeCheckerTesk_create(spec);
  const bool done = ErrorMgr_protect(errors_of(spec), [&] {
    // Parameters still open after an earlier instantiation are resolved or refused here, before
    // the phases that need concrete components.
    instantiate_without_values(spec);
    // Passed as true because a parametric check may already have declared refinement variables on
    // this model; those are kept.
    complete_phases(spec, checker, true);
  });
  TypeCheckerTesk_destroy(checker);
  return done;
}
