#include "tesk/core/TypeCheckerTesk.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker_private.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tesk/core/TeskOperation.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

struct TypeCheckerTesk_TAG {
  TeskSpec_ptr spec;  // not owned
  bool error;         // an error was reported and the check went on
};

TypeCheckerTesk_ptr TypeCheckerTesk_create(TeskSpec_ptr spec) {
  TypeCheckerTesk_ptr self = ALLOC(TypeCheckerTesk_TAG, 1);
  self->spec = spec;
  self->error = false;
  return self;
}

void TypeCheckerTesk_destroy(TypeCheckerTesk_ptr self) {
  MMfree(self);
}

namespace {

KorvuEnv_ptr env_of(TypeCheckerTesk_ptr self) {
  return node_env_of(self->spec);
}

TypeChecker_ptr checker_of(TeskComponent_ptr component) {
  return SymbTable_get_type_checker(TeskComponent_get_symb_table(component));
}

template <typename Fn>
void each_node(Olist_ptr list, Fn&& fn) {
  for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
    fn(static_cast<node_ptr>(Oiter_element(it)));
  }
}

void check_wellformed(TypeCheckerTesk_ptr self, TypeChecker_ptr tc, node_ptr expr) {
  if (expr != nullptr && !TypeChecker_is_specification_wellformed(tc, expr)) {
    tco_raise_error(self, TCO_EXPRESSION, expr, nullptr, nullptr);
  }
}

// A refining element with a guard of its own: TESK_PARAM_REFINEDBY_BODY
// whose left child is CONS(name, guard).
void check_refiners(TypeCheckerTesk_ptr self, TypeChecker_ptr tc, Set_t refiners) {
  for (Set_Iterator_t it = Set_GetFirstIter(refiners); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr item = Set_GetMember(refiners, it);
    if (item != nullptr && node_get_type(item) == TESK_PARAM_REFINEDBY_BODY &&
        car(item) != nullptr && node_get_type(car(item)) == CONS) {
      check_wellformed(self, tc, cdr(car(item)));
    }
  }
}

void check_behaviour(TypeCheckerTesk_ptr self, TeskComponent_ptr component, TypeChecker_ptr tc) {
  HrcNode_ptr behaviour = TeskComponent_get_behaviour(component);
  for (Oiter it : {HrcNode_get_trans_exprs_iter(behaviour), HrcNode_get_init_exprs_iter(behaviour),
                   HrcNode_get_invar_exprs_iter(behaviour)}) {
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
      tco_check_assertion(self, tc, static_cast<node_ptr>(Oiter_element(it)), nullptr);
    }
  }
  for (Oiter it = HrcNode_get_justice_exprs_iter(behaviour); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    check_wellformed(self, tc, static_cast<node_ptr>(Oiter_element(it)));
  }
}

// While it lives, the checker names the line of a DEFINE in the errors
// about its body: the component's own, or that of the subcomponent whose
// definition the component's table holds under the instance's name.
class DefineLines {
 public:
  DefineLines(TypeChecker_ptr tc, TeskSpec_ptr spec, TeskComponent_ptr component)
      : tc_(tc), spec_(spec), component_(component) {
    TypeChecker_set_define_line(tc, line_of, this);
  }
  ~DefineLines() { TypeChecker_set_define_line(tc_, nullptr, nullptr); }
  DefineLines(const DefineLines&) = delete;
  DefineLines& operator=(const DefineLines&) = delete;

 private:
  static int line_of(void* arg, node_ptr name) {
    const auto* self = static_cast<const DefineLines*>(arg);
    const int own = TeskComponent_get_define_line(self->component_, name);
    if (own != 0 || node_get_type(name) != DOT || car(name) == nullptr) return own;
    TeskComponent_ptr owner =
        TeskSpec_get_subsubcomponent_by_symbol(self->spec_, self->component_, car(name));
    return owner != nullptr ? TeskComponent_get_define_line(owner, cdr(name)) : 0;
  }

  TypeChecker_ptr tc_;
  TeskSpec_ptr spec_;
  TeskComponent_ptr component_;
};

// A part of a validation property's formula that the component's table
// types alone: no name of another property (c.GUARANTEE, an assertion) and
// no name the table does not hold, such as a port deeper in the hierarchy.
// max, min, abs and ?: name their operands twice, so a formula is a graph
// that a walk per path visits exponentially often: each node's answer is
// kept. The answer depends on the depth only through the bound, and a node
// typed at some depth is typed at every smaller one, refused because of the
// bound at every larger one, and refused for a name at any depth.
class TableTyping {
 public:
  TableTyping(TeskSpec_ptr spec, TeskComponent_ptr component, SymbTable_ptr st)
      : spec_(spec), component_(component), st_(st) {}

  bool typed(node_ptr e, int depth = 0) {
    if (e == nullptr || depth > kMaxDepth) {
      if (e != nullptr) bounded_ = true;
      return e == nullptr;
    }
    auto known = memo_.find(e);
    if (known != memo_.end()) {
      const Answer& a = known->second;
      if (a.typed ? depth <= a.depth : (!a.bounded || depth >= a.depth)) {
        bounded_ = bounded_ || (!a.typed && a.bounded);
        return a.typed;
      }
    }
    const bool outer_bounded = bounded_;
    bounded_ = false;
    const bool result = compute(e, depth);
    memo_[e] = Answer{result, bounded_, depth};
    bounded_ = outer_bounded || bounded_;
    return result;
  }

 private:
  static constexpr int kMaxDepth = 1000;

  struct Answer {
    bool typed;
    bool bounded;  // refused (or partly searched) because of the depth bound
    int depth;
  };

  bool compute(node_ptr e, int depth) {
    const int kind = node_get_type(e);
    if (kind == ATOM || kind == DOT || kind == ARRAY) {
      if (TeskSyntacticCheck_is_prop_ltlspec(spec_, component_, e)) return false;
      node_ptr resolved = TeskSymbTable_resolve_symbol(st_, e, nullptr);
      if (resolved != nullptr && SymbTable_is_symbol_declared(st_, resolved)) return true;
      if (kind != ARRAY) return false;
    }
    if (node_is_leaf(e)) return true;
    return typed(car(e), depth + 1) && typed(cdr(e), depth + 1);
  }

  TeskSpec_ptr spec_;
  TeskComponent_ptr component_;
  SymbTable_ptr st_;
  std::unordered_map<node_ptr, Answer> memo_;
  bool bounded_ = false;
};

// The formula of a POSSIBILITY or an ENTAILMENT is read by no other check
// before the engines: an ill-typed comparison (an event or a truth value
// against a number) reached the encoders as an internal error. Each
// largest part the table types is checked; the whole, when typed, must be
// a truth value.
struct FormulaWalk {
  TableTyping table;
  // The least depth each part was walked at without a refusal: a later
  // visit as deep or deeper refuses nothing either. A part refused is
  // walked again, so that each occurrence is refused as before.
  std::unordered_map<node_ptr, int> clean{};
  int refusals = 0;
};

void check_validation_formula(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                              TypeChecker_ptr tc, FormulaWalk& walk, node_ptr e, bool top,
                              int depth = 0) {
  if (e == nullptr || depth > 1000 || node_is_leaf(e)) return;
  if (depth == 0 && !tco_check_constants(self, tc, e)) return;
  if (!top) {
    auto known = walk.clean.find(e);
    if (known != walk.clean.end() && known->second <= depth) return;
  }
  const int refusals_before = walk.refusals;
  if (walk.table.typed(e)) {
    if (top) {
      tco_check_assertion(self, tc, e, nullptr);
    } else if (!TypeChecker_is_expression_wellformed(tc, e, nullptr)) {
      ++walk.refusals;
      tco_raise_error(self, TCO_EXPRESSION, e, nullptr, nullptr);
    }
  } else {
    const int kind = node_get_type(e);
    if (kind == ATOM || kind == DOT) return;
    check_validation_formula(self, component, tc, walk, car(e), false, depth + 1);
    check_validation_formula(self, component, tc, walk, cdr(e), false, depth + 1);
  }
  if (!top && walk.refusals == refusals_before) {
    auto [it, fresh] = walk.clean.emplace(e, depth);
    if (!fresh && depth < it->second) it->second = depth;
  }
}

// The array indices of the component's own definitions, at their lines:
// the core's check of a definition's body knows nothing of them (it
// refuses a too large power itself).
void check_define_constants(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                            TypeChecker_ptr tc) {
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  SymbTableIter it;
  for (SymbTable_gen_iter(st, &it, STT_DEFINE); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    node_ptr name = SymbTable_iter_get_symbol(st, &it);
    const int line = TeskComponent_get_define_line(component, name);
    if (line == 0) continue;
    const int saved = tc->use_line;
    tc->use_line = line;
    const bool ok = tco_check_constants(self, tc, SymbTable_get_define_body(st, name), false);
    tc->use_line = saved;
    if (!ok) return;
  }
}

void check_component(TypeCheckerTesk_ptr self, TeskComponent_ptr component) {
  KorvuEnv_ptr env = node_env_of(component);
  Logger_ptr logger = tesk_logger(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_vnlog(logger, printer, opts, 3, "\n");
  Logger_vnlog(logger, printer, opts, 3, "%s: ", "type_checker_tesk_check_component");
  Logger_vnlog(logger, printer, opts, 3, "%N\n", TeskComponent_get_name(component));

  TypeChecker_ptr tc = checker_of(component);
  // A definition's body is shared with equal expressions of other
  // components: its errors name the line of the DEFINE.
  const DefineLines lines(tc, self->spec, component);
  if (!TypeChecker_check_symb_table(tc)) {
    tco_raise_error(self, TCO_EXPRESSION, TeskComponent_get_name(component), nullptr, nullptr);
  }
  check_define_constants(self, component, tc);
  if (TeskComponent_has_behaviour(component)) check_behaviour(self, component, tc);
  Olist_ptr contracts = TeskComponent_get_contract_list(component);
  for (Oiter it = Olist_first(contracts); !Oiter_is_end(it); it = Oiter_next(it)) {
    TypeCheckerTesk_check_contract(self, component, TESK_CONTRACT(Oiter_element(it)));
  }
  node_ptr constraint = TeskComponent_get_constraint(component);
  if (constraint != nullptr) tco_check_assertion(self, tc, constraint, nullptr);
  TypeCheckerTesk_check_connections(self, component);
  // Assertions are LTLSPEC(definition, _), the definition holding the
  // name on the left and the formula on the right.
  auto assertion = [&](node_ptr a) { tco_check_assertion(self, tc, cdr(car(a)), nullptr); };
  each_node(TeskComponent_get_ltlspec_list(component), assertion);
  each_node(TeskComponent_get_ltlspec_ref_list(component), assertion);
  each_node(TeskComponent_get_parameter_assumptions(component),
            [&](node_ptr a) { tco_check_assertion(self, tc, a, nullptr); });
  FormulaWalk walk{TableTyping(self->spec, component, TeskComponent_get_symb_table(component))};
  for (TeskValidationProp_ptr prop : TeskComponent_get_validation_props(component)) {
    check_validation_formula(self, component, tc, walk, TeskValidationProp_get_assertion(prop),
                             true);
  }
}

void check_component_guards(TypeCheckerTesk_ptr self, TeskComponent_ptr component) {
  TypeChecker_ptr tc = checker_of(component);
  each_node(TeskComponent_get_parameter_assumptions(component),
            [&](node_ptr a) { check_wellformed(self, tc, a); });
  // TESK_PARAM_SUB and TESK_PARAM_PORT nodes hold their guard on the right.
  auto guarded = [&](node_ptr n) { check_wellformed(self, tc, cdr(n)); };
  each_node(TeskComponent_get_param_sub_list(component), guarded);
  each_node(TeskComponent_get_param_ports(component), guarded);
  Olist_ptr connections = TeskComponent_get_param_connections(component);
  for (Oiter it = Olist_first(connections); !Oiter_is_end(it); it = Oiter_next(it)) {
    check_wellformed(self, tc,
                     ParamTeskConnection_get_guard(PARAM_TESK_CONNECTION(Oiter_element(it))));
  }
  Olist_ptr contracts = TeskComponent_get_param_contracts(component);
  for (Oiter it = Olist_first(contracts); !Oiter_is_end(it); it = Oiter_next(it)) {
    check_wellformed(self, tc, ParamTeskContract_get_guard(PARAM_TESK_CONTRACT(Oiter_element(it))));
  }
  // Headers are CONS(name, CONS(CONS(index, guard), range)).
  hash_ptr param_refines = TeskComponent_get_param_refine_assoc(component);
  for (node_ptr header : TeskComponent_get_refinement_keys_in_order(component, param_refines)) {
    node_ptr head = cdr(header);
    if (head != nullptr && car(head) != nullptr) check_wellformed(self, tc, cdr(car(head)));
    check_refiners(self, tc, static_cast<Set_t>(find_assoc(param_refines, header)));
  }
  hash_ptr refines = TeskComponent_get_refine_assoc(component);
  for (node_ptr name : TeskComponent_get_refinement_keys_in_order(component, refines)) {
    check_refiners(self, tc, static_cast<Set_t>(find_assoc(refines, name)));
  }
}

void leave_if_failed(TypeCheckerTesk_ptr self) {
  if (self->error) ErrorMgr_korvu_exit(node_env_error_mgr(env_of(self)), 1);
}

bool is_plain_symbol(node_ptr n) {
  if (n == nullptr) return false;
  const int kind = node_get_type(n);
  return kind == ATOM || kind == DOT || kind == ARRAY;
}

// The declared type of a variable (or variable array), else none.
SymbType_ptr symbol_type(SymbTable_ptr st, node_ptr name) {
  node_ptr resolved = TeskSymbTable_resolve_symbol(st, name, nullptr);
  if (SymbTable_is_symbol_var(st, resolved)) return SymbTable_get_var_type(st, resolved);
  if (SymbTable_is_symbol_variable_array(st, resolved)) {
    return SymbTable_get_variable_array_type(st, resolved);
  }
  return nullptr;
}

bool is_number(SymbType_ptr t) {
  return SymbType_is_integer(t) || SymbType_is_real(t) || SymbType_is_continuous(t) ||
         SymbType_is_clock(t) || SymbType_is_pure_int_enum(t);
}

bool is_integral(SymbType_ptr t) {
  return SymbType_is_integer(t) || SymbType_is_pure_int_enum(t);
}

bool is_real_valued(SymbType_ptr t) {
  return SymbType_is_real(t) || SymbType_is_continuous(t) || SymbType_is_clock(t);
}

// A connection between a truth value and a number (a Boolean port fed a
// constant, say), or an integer port fed a real expression. The
// well-formedness check types a connection as its target alone, so such a
// source went through: the engines met a truth value later, as a type
// error deep in a tableau or an internal error, and a real value silently
// made the port's component demand an integral one (x + 0.5 for an
// integer x emptied it, and every contract it refined held).
void check_truth_value_sides(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                             node_ptr connection) {
  TypeChecker_ptr tc = checker_of(component);
  node_ptr target = car(connection);
  node_ptr source = cdr(connection);
  if (source == nullptr) return;
  if (!TypeChecker_is_expression_wellformed(tc, source, nullptr)) {
    tco_raise_error(self, TCO_EXPRESSION, connection, nullptr, nullptr);
    return;
  }
  SymbType_ptr lt = TypeChecker_get_expression_type(tc, target, nullptr);
  SymbType_ptr rt = TypeChecker_get_expression_type(tc, source, nullptr);
  if (lt == nullptr || rt == nullptr) return;
  const bool mismatch = (SymbType_is_boolean(lt) && is_number(rt)) ||
                        (is_number(lt) && SymbType_is_boolean(rt)) ||
                        (is_integral(lt) && is_real_valued(rt));
  if (!mismatch) return;
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(component));
  tco_raise_error(self, TCO_CONNECTION_TYPES, connection, SymbType_to_node(lt, nodes),
                  SymbType_to_node(rt, nodes));
}

// A real port fed an integer expression takes the expression's value as a
// real. Connections are substituted into the formulas and modules of the
// port's component, where the operators are typed by their operands: an
// integer source would turn the port's real division into an integer one
// (r / 2 with r fed 3 gave 1, not 1.5). Adding a real zero keeps the value
// and gives the source the port's type.
void make_integer_source_real(TeskComponent_ptr component, node_ptr connection) {
  TypeChecker_ptr tc = checker_of(component);
  node_ptr target = car(connection);
  node_ptr source = cdr(connection);
  if (source == nullptr || !TypeChecker_is_expression_wellformed(tc, source, nullptr)) return;
  SymbType_ptr lt = TypeChecker_get_expression_type(tc, target, nullptr);
  SymbType_ptr rt = TypeChecker_get_expression_type(tc, source, nullptr);
  if (lt == nullptr || rt == nullptr) return;
  if (!SymbType_is_real(lt) && !SymbType_is_continuous(lt)) return;
  if (!SymbType_is_integer(rt) && !SymbType_is_pure_int_enum(rt)) return;
  KorvuEnv_ptr env = node_env_of(component);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr zero = NodeMgr_find_node(
      nodes, NUMBER_REAL,
      reinterpret_cast<node_ptr>(UStringMgr_find_string(utils_env_string_mgr(env), "0.0")),
      nullptr);
  TeskComponent_update_connection(component, target, NodeMgr_find_node(nodes, PLUS, source, zero));
}

// The start of a type error about a part of a formula: the file and the
// line of the formula (that of a definition, when one is being checked).
void print_error_start(TypeChecker_ptr checker, node_ptr part, int line) {
  const int saved = checker->use_line;
  if (saved == 0) checker->use_line = line;
  type_checker_print_error_message(checker, part, true);
  checker->use_line = saved;
}

}  // namespace

void tco_print_array_index_error(TypeChecker_ptr checker, node_ptr access, int line,
                                 long long value, int low, int high, node_ptr whole) {
  KorvuEnv_ptr env = node_env_of(checker);
  StreamMgr_ptr streams = node_env_streams(env);
  print_error_start(checker, access, line);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  if (whole != nullptr) StreamMgr_nprint_error(streams, printer, "in expression '%N', ", whole);
  StreamMgr_nprint_error(streams, printer, "array index of '%N", car(access));
  StreamMgr_print_error(streams, "' has value %lld which is outside of allowed range [%d, %d]\n",
                        value, low, high);
}

bool tco_index_outside_array(SymbTable_ptr st, node_ptr array_name, node_ptr index,
                             TcoIndexRange* range) {
  if (!Node_is_signed_number(index, &range->value)) return false;
  node_ptr array = TeskSymbTable_resolve_symbol(st, array_name, nullptr);
  if (array == nullptr || !SymbTable_is_symbol_variable_array(st, array)) return false;
  SymbType_ptr type = SymbTable_get_variable_array_type(st, array);
  if (type == nullptr || !SymbType_is_array(type)) return false;
  range->low = SymbType_get_array_lower_bound(type);
  range->high = SymbType_get_array_upper_bound(type);
  return range->value < range->low || range->value > range->high;
}

// A constant index outside the range an array port was declared with
// named no element: it was found only when the check flattened the
// formula, with no line and no file. Indices that are not constants are
// left to the checks, where their values are known. A power with a
// constant exponent too large for the solvers is refused here as well: a
// part of a validation formula that names a port of a part is never typed.
bool tco_check_constants(TypeCheckerTesk_ptr self, TypeChecker_ptr checker, node_ptr expr,
                         bool powers) {
  if (expr == nullptr) return true;
  SymbTable_ptr st = TypeChecker_get_symb_table(checker);
  // Each node with the line of the nearest node above it that has one.
  std::vector<std::pair<node_ptr, int>> todo{{expr, node_get_lineno(expr)}};
  // A node met again (max, min, abs and ?: name their operands twice) was
  // searched to its end without a refusal, since the walk stops at the
  // first and goes depth first: what a refusal is does not depend on the
  // line, only its message does.
  std::unordered_set<node_ptr> entered;
  while (!todo.empty()) {
    auto [e, line] = todo.back();
    todo.pop_back();
    if (e == nullptr || node_is_leaf(e) || node_get_type(e) == ATOM) continue;
    if (!entered.insert(e).second) continue;
    if (node_get_lineno(e) > 0) line = node_get_lineno(e);
    long long exponent = 0;
    if (powers && TranscendentalChecker_pow_exponent_too_large(e, &exponent)) {
      print_error_start(checker, e, line);
      TranscendentalChecker_print_pow_exponent_error(env_of(self), e, exponent);
      tco_raise_error(self, TCO_EXPRESSION, e, nullptr, nullptr);
      return false;
    }
    if (node_get_type(e) == ARRAY) {
      node_ptr index = cdr(e);
      node_ptr ends[2] = {index, nullptr};
      if (index != nullptr && node_get_type(index) == TWODOTS) {
        ends[0] = car(index);
        ends[1] = cdr(index);
      }
      for (node_ptr end : ends) {
        TcoIndexRange range;
        if (!tco_index_outside_array(st, car(e), end, &range)) continue;
        tco_print_array_index_error(checker, e, line, range.value, range.low, range.high);
        tco_raise_error(self, TCO_EXPRESSION, e, nullptr, nullptr);
        return false;
      }
    }
    todo.emplace_back(cdr(e), line);
    todo.emplace_back(car(e), line);
  }
  return true;
}

void TypeCheckerTesk_check_tesk(TypeCheckerTesk_ptr self) {
  // In the order of the specification's list of components, so that the
  // errors come in the same order in every build.
  OLIST_FOREACH(TeskSpec_get_component_list(self->spec), it) {
    check_component(self, TESK_COMPONENT(Oiter_element(it)));
  }
  leave_if_failed(self);
}

void TypeCheckerTesk_check_parametrized_architecture(TypeCheckerTesk_ptr self) {
  TeskSpecIter_ptr it = TeskSpecIter_create(self->spec, 1);
  try {
    for (; !TeskSpecIter_is_end(it); TeskSpecIter_next(it)) {
      TeskComponent_ptr component = TeskSpecIter_get_element(it);
      TeskParamUtil_add_all_indexes_to_component_symbtable(component);
      // The placeholders never outlive the pass, not even a failed one.
      try {
        check_component_guards(self, component);
      } catch (...) {
        TeskParamUtil_remove_all_indexes_to_component_symbtable(component);
        throw;
      }
      TeskParamUtil_remove_all_indexes_to_component_symbtable(component);
    }
  } catch (...) {
    TeskSpecIter_destroy(it);
    throw;
  }
  TeskSpecIter_destroy(it);
  leave_if_failed(self);
}

void TypeCheckerTesk_check_contract(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                                    TeskContract_ptr contract) {
  TypeChecker_ptr tc = checker_of(component);
  tco_check_assertion(self, tc, TeskContract_get_assumption(contract), nullptr);
  tco_check_assertion(self, tc, TeskContract_get_guarantee(contract), nullptr);
}

void TypeCheckerTesk_check_connection(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                                      node_ptr connection) {
  KorvuEnv_ptr env = node_env_of(component);
  Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), node_env_options(env), 3,
               "%s: ", "TypeCheckerTesk_check_connection");
  Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), node_env_options(env), 3,
               "Considering:\n%N\n", connection);
  node_ptr target = car(connection);
  node_ptr source = cdr(connection);
  if (!tco_check_constants(self, checker_of(component), connection)) return;
  if (TeskSpec_is_symbol_operation(self->spec, component, target)) {
    if (TeskSpec_is_symbol_operation(self->spec, component, source)) {
      if (!TeskOperation_is_equal_to(TeskSpec_get_operation(self->spec, component, target),
                                     TeskSpec_get_operation(self->spec, component, source))) {
        tco_raise_error(self, TCO_CONNECTION_OPERATIONS, connection, nullptr, nullptr);
      }
      return;
    }
    SymbTable_ptr st = TeskComponent_get_symb_table(component);
    node_ptr resolved = TeskSymbTable_resolve_symbol(st, target, nullptr);
    if (!SymbTable_is_symbol_var(st, resolved) &&
        !SymbTable_is_symbol_variable_array(st, resolved) &&
        !SymbTable_is_symbol_function(st, resolved)) {
      tco_raise_error(self, TCO_EXPRESSION, connection, nullptr, nullptr);
    }
    return;
  }
  if (TypeCheckerTesk_try_precise_check(self, component, target, source, connection) >= 0) return;
  check_wellformed(self, checker_of(component), connection);
  check_truth_value_sides(self, component, connection);
  make_integer_source_real(component, connection);
}

void TypeCheckerTesk_check_connections(TypeCheckerTesk_ptr self, TeskComponent_ptr component) {
  each_node(TeskComponent_get_connection_list(component),
            [&](node_ptr c) { TypeCheckerTesk_check_connection(self, component, c); });
}

void TypeCheckerTesk_check_formula_at(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                                      node_ptr formula, int line) {
  TypeChecker_ptr tc = checker_of(component);
  const int saved = tc->use_line;
  if (line > 0) tc->use_line = line;
  try {
    tco_check_assertion(self, tc, formula, nullptr);
  } catch (...) {
    tc->use_line = saved;
    throw;
  }
  tc->use_line = saved;
}

void TypeCheckerTesk_leave_if_failed(TypeCheckerTesk_ptr self) {
  leave_if_failed(self);
}

// The core's type equality compares enumerations as sets of values, so an
// enumeration written in the other order already compares equal.
int TypeCheckerTesk_try_precise_check(TypeCheckerTesk_ptr self, TeskComponent_ptr component,
                                      node_ptr left, node_ptr right, node_ptr connection) {
  if (!is_plain_symbol(left) || !is_plain_symbol(right)) return -1;
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  SymbType_ptr lt = symbol_type(st, left);
  SymbType_ptr rt = symbol_type(st, right);
  if (lt == nullptr || rt == nullptr || SymbType_is_memory_shared(lt) ||
      SymbType_is_memory_shared(rt)) {
    return -1;
  }
  if (SymbType_equals(lt, rt)) return 1;
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(component));
  tco_raise_error(self, TCO_CONNECTION_TYPES, connection, SymbType_to_node(lt, nodes),
                  SymbType_to_node(rt, nodes));
  return 0;
}

void tco_check_assertion(TypeCheckerTesk_ptr self, TypeChecker_ptr checker, node_ptr expr,
                         node_ptr context) {
  // An absent formula stands for true.
  if (expr == nullptr) return;
  if (!tco_check_constants(self, checker, expr)) return;
  if (!TypeChecker_is_expression_wellformed(checker, expr, context)) {
    tco_raise_error(self, TCO_EXPRESSION, expr, nullptr, nullptr);
    return;
  }
  SymbType_ptr type = TypeChecker_get_expression_type(checker, expr, context);
  if (type == nullptr || !SymbType_is_boolean(type)) {
    tco_raise_error(self, TCO_NOT_BOOLEAN, expr, nullptr, nullptr);
  }
}

void tco_raise_error(TypeCheckerTesk_ptr self, int code, node_ptr node, node_ptr left_type,
                     node_ptr right_type) {
  KorvuEnv_ptr env = env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  const int line = node == nullptr ? 0 : node_get_lineno(node);
  switch (code) {
    case TCO_CONNECTION_TYPES: {
      FILE* out = StreamMgr_get_error_stream(streams);
      StreamMgr_print_error(streams,
                            "Type Checking Error at line %d.\nCONNECTIONs must be between "
                            "expressions with the same type, but\nthe left expression has type ",
                            line);
      TeskNode_print_type(node_env_wff_printer(env), out, left_type);
      StreamMgr_print_error(streams, "\nand the right expression has type ");
      TeskNode_print_type(node_env_wff_printer(env), out, right_type);
      StreamMgr_print_error(streams, "\n");
      break;
    }
    case TCO_CONNECTION_OPERATIONS:
      StreamMgr_print_error(streams,
                            "Type Checking Error at line %d.\nCONNECTIONs must be between "
                            "operations with the same firm\n",
                            line);
      break;
    case TCO_EXPRESSION:
      break;
    case TCO_CONNECTION_TARGET:
      StreamMgr_print_error(streams,
                            "Type Checking Error at line %d.\nLeft hand side of CONNECTIONs must "
                            "be a declared port or parameter\n",
                            line);
      break;
    case TCO_NOT_BOOLEAN:
      StreamMgr_print_error(streams,
                            "Type Checking Error at line %d.\nType of the assertion is not "
                            "boolean!\n",
                            line);
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  if (!tesk_bool_option(env, "tesk_type_checking_keep_going")) {
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  self->error = true;
}
