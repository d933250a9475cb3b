// The steps of the translator beyond a component's interface module: the
// connections of a composite module, LTL formulas turned into tableau
// constraints, the recursive builder of the system hierarchy and the
// stuttering of asynchronous compositions.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/rewriters/MasterWffRewriter.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/hreltl/HreltlTypes.h"
#include "senvil/core/compile/SenvilCompiler.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/senvil.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/senvilUtils.h"
#include "tesk/core/Tesk2Hrc_private.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

// Every operator class but the temporal ones.
constexpr int kTemporalFree = 223;

ExprMgr_ptr exprs(Tesk2Hrc_ptr self) {
  return wff_env_expr_mgr(t2h_env(self));
}

node_ptr mk(Tesk2Hrc_ptr self, int kind, node_ptr left, node_ptr right = nullptr) {
  return NodeMgr_find_node(t2h_nmgr(self), kind, left, right);
}

node_ptr stutter(Tesk2Hrc_ptr self) {
  return t2h_no_nil(self, TeskComponent_get_stutter_var(TeskSpec_get_system(self->spec)));
}

node_ptr in_context(Tesk2Hrc_ptr self, node_ptr context, node_ptr name) {
  return mk(self, DOT, context, name);
}

node_ptr normalized(Tesk2Hrc_ptr self, node_ptr n) {
  return tesk_normalize(t2h_env(self), n);
}

void log3(Tesk2Hrc_ptr self, const char* tag, const char* fmt, node_ptr a = nullptr) {
  KorvuEnv_ptr env = t2h_env(self);
  Logger_ptr logger = tesk_logger(env);
  Logger_vnlog(logger, node_env_wff_printer(env), node_env_options(env), 3, "%s: ", tag);
  Logger_vnlog(logger, node_env_wff_printer(env), node_env_options(env), 3, fmt, a);
}

node_ptr* find_actual(Tesk2Hrc_ptr self, node_ptr instance, node_ptr formal) {
  const std::pair<node_ptr, node_ptr> key{normalized(self, instance), normalized(self, formal)};
  for (auto& entry : self->formal2actual) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

void set_actual(Tesk2Hrc_ptr self, node_ptr instance, node_ptr formal, node_ptr actual) {
  node_ptr* slot = find_actual(self, instance, formal);
  if (slot != nullptr) {
    *slot = actual;
    return;
  }
  self->formal2actual.push_back({{normalized(self, instance), normalized(self, formal)}, actual});
}

Tesk2HrcArray* find_array(Tesk2Hrc_ptr self, node_ptr owner, node_ptr name) {
  owner = normalized(self, owner);
  name = normalized(self, name);
  for (Tesk2HrcArray& a : self->array2arraydefine) {
    if (a.owner == owner && a.name == name) return &a;
  }
  return nullptr;
}

int number_of(node_ptr n) {
  return static_cast<int>(node_get_int(n));
}

// The indexes of an access a[i]..[k], outermost first, and its array a.
node_ptr access_indexes(node_ptr access, std::vector<node_ptr>& indexes) {
  node_ptr n = access;
  for (; n != nullptr && node_get_type(n) == ARRAY; n = car(n)) indexes.push_back(cdr(n));
  std::reverse(indexes.begin(), indexes.end());
  return n;
}

// Stores an element a[k] connected to expr. Element k goes to slot
// k - lower; arrays with a dimension not starting at 0 are bound element
// by element instead (see starts_off_zero), so lower is 0 here. An element
// a[i]..[k] of an array of arrays goes down the rows; dims holds the bounds
// of a and of each dimension below it.
void t2h_array2arraydefine_insert(Tesk2Hrc_ptr self, node_ptr owner, node_ptr element,
                                  node_ptr expr, const std::vector<std::pair<int, int>>& dims) {
  std::vector<node_ptr> indexes;
  node_ptr name = access_indexes(element, indexes);
  if (indexes.empty() || dims.size() < indexes.size()) return;
  auto make = [&](node_ptr array_name, size_t depth) {
    const auto [lower, upper] = dims[depth];
    return Tesk2HrcArray{normalized(self, owner),
                         normalized(self, array_name),
                         lower,
                         std::vector<node_ptr>(static_cast<size_t>(upper - lower + 1), nullptr),
                         {},
                         {dims.begin() + static_cast<std::ptrdiff_t>(depth) + 1, dims.end()}};
  };
  Tesk2HrcArray* array = find_array(self, owner, name);
  if (array == nullptr) {
    self->array2arraydefine.push_back(make(name, 0));
    array = &self->array2arraydefine.back();
  }
  for (size_t d = 0;; ++d) {
    const int slot = number_of(indexes[d]) - array->lower;
    if (slot < 0) return;
    if (static_cast<size_t>(slot) >= array->slots.size()) array->slots.resize(slot + 1, nullptr);
    if (d + 1 == indexes.size()) {
      array->slots[slot] = expr;
      return;
    }
    if (static_cast<size_t>(slot) >= array->rows.size()) array->rows.resize(slot + 1);
    Tesk2HrcArray& row = array->rows[slot];
    if (row.name == nullptr) row = make(mk(self, ARRAY, array->name, indexes[d]), d + 1);
    array = &row;
  }
}

// The bounds of every dimension of an array symbol of the component,
// outermost first.
std::vector<std::pair<int, int>> array_dims(TeskComponent_ptr component, node_ptr array) {
  std::vector<std::pair<int, int>> dims;
  for (SymbType_ptr t = TeskComponent_get_symbol_type(component, array);
       t != nullptr && SymbType_is_array(t); t = SymbType_get_array_subtype(t)) {
    dims.emplace_back(SymbType_get_array_lower_bound(t), SymbType_get_array_upper_bound(t));
  }
  return dims;
}

// An array define lists its elements from 0, so an array with a dimension
// that starts elsewhere cannot be built from its connected elements: the
// array keeps its declared bounds and every connected element is bound by
// a constraint instead, leaving the others free.
bool starts_off_zero(const std::vector<std::pair<int, int>>& dims) {
  return std::any_of(dims.begin(), dims.end(), [](const auto& d) { return d.first != 0; });
}

// The scalar conditions target[k].. = expr[k].. of a connection to an
// element or a row; dims holds the bounds of each dimension below target.
void element_equalities(Tesk2Hrc_ptr self, node_ptr target, node_ptr expr, bool boolean,
                        const std::pair<int, int>* dims, size_t depth, std::vector<node_ptr>* out) {
  if (depth == 0) {
    out->push_back(boolean ? ExprMgr_iff(exprs(self), target, expr)
                           : mk(self, EQUAL, target, expr));
    return;
  }
  for (int k = dims[0].first; k <= dims[0].second; ++k) {
    node_ptr index = mk(self, NUMBER, NODE_FROM_INT(k));
    element_equalities(self, mk(self, ARRAY, target, index), mk(self, ARRAY, expr, index), boolean,
                       dims + 1, depth - 1, out);
  }
}

// Whether e reads, besides constants, only ports that are neither events
// nor continuous, and no next value: in discrete time an invariant then
// binds it as the define of a scalar port would.
bool reads_discrete_state(TeskComponent_ptr component, node_ptr e) {
  if (e == nullptr) return true;
  const int kind = node_get_type(e);
  if (kind == NEXT) return false;
  if (kind == ATOM || kind == DOT || kind == ARRAY) {
    std::vector<node_ptr> indexes;
    node_ptr port = access_indexes(e, indexes);
    for (node_ptr index : indexes) {
      if (node_get_type(index) != NUMBER) return false;
    }
    if (kind != ARRAY && TeskComponent_is_symbol_constant(component, e)) return true;
    if (!TeskComponent_is_symbol_port(component, e) || TeskEvent_is_symbol_event(component, port)) {
      return false;
    }
    SymbType_ptr type = TeskComponent_get_symbol_type(component, e);
    return type != nullptr && !SymbType_is_continuous(type);
  }
  if (node_is_leaf(e)) return true;
  return reads_discrete_state(component, car(e)) && reads_discrete_state(component, cdr(e));
}

// The type node of a symbol of the component: its declared type for a
// function, the symbol table's type otherwise.
node_ptr type_of(Tesk2Hrc_ptr self, TeskComponent_ptr component, node_ptr name) {
  return t2h_type_node(self, TeskComponent_get_symbol_type(component, name));
}

// The type an event is declared with: Boolean, or an array of Booleans of
// the port's bounds for an array of events.
node_ptr free_event_type(Tesk2Hrc_ptr self, node_ptr type) {
  if (type == nullptr || node_get_type(type) != ARRAY_TYPE) return mk(self, BOOLEAN, nullptr);
  return mk(self, ARRAY_TYPE, car(type), free_event_type(self, cdr(type)));
}

// A free variable standing for a port of component, declared in module.
void t2h_declare_dangling_variable(Tesk2Hrc_ptr self, HrcNode_ptr module,
                                   TeskComponent_ptr component, node_ptr port, node_ptr name) {
  if (TeskEvent_is_symbol_event(component, port)) {
    t2h_add_event_variable(self, module, name,
                           free_event_type(self, type_of(self, component, port)));
  } else if (!TeskComponent_is_symbol_parameter(component, port)) {
    HrcNode_add_state_variable(module, t2h_pair(self, name, type_of(self, component, port)));
  } else if (TeskComponent_is_symbol_function(component, port)) {
    HrcNode_add_frozen_function(module, t2h_pair(self, name, type_of(self, component, port)));
  } else {
    HrcNode_add_frozen_variable(module, t2h_pair(self, name, type_of(self, component, port)));
  }
}

// The free variable for an unconnected input (or input element) of the
// child module: the port in the context "_" followed by the instance name.
node_ptr t2h_process_dangling_connection(Tesk2Hrc_ptr self, TeskComponent_ptr component,
                                         HrcNode_ptr module, HrcNode_ptr child, node_ptr formal) {
  node_ptr instance = HrcNode_get_instance_name(child);
  node_ptr context = t2h_atom(self, "_" + t2h_sprint(self, instance));
  std::vector<node_ptr> indexes;
  node_ptr name = in_context(self, context, access_indexes(formal, indexes));
  for (node_ptr index : indexes) name = mk(self, ARRAY, name, index);
  t2h_declare_dangling_variable(self, module, component, formal, name);
  if (node_get_type(formal) != ARRAY) set_actual(self, instance, formal, name);
  return name;
}

void t2h_process_connection_as_formal_parameter(Tesk2Hrc_ptr self, TeskComponent_ptr component,
                                                HrcNode_ptr module, node_ptr target,
                                                node_ptr expr) {
  const bool element = node_get_type(target) == ARRAY;
  std::vector<node_ptr> indexes;
  node_ptr port = access_indexes(target, indexes);
  node_ptr instance = car(port);
  node_ptr formal = cdr(port);
  // The port's instance is a sub-component of this module: a deeper
  // instance of the same name must not be taken for it.
  HrcNode_ptr child = HrcNode_find_child_by_instance_name(module, instance);
  // Only a constant symbol joins the child's constants. The core's constants
  // walk knows no hybrid operator, and an expression holding one, written
  // or through a define, is no constant. It also yields numbers, which are
  // no symbols: a number among a module's constants makes the written model
  // unreadable.
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  Set_t constants = TeskNode_find_time_flow_operator(st, expr, nullptr) != nullptr
                        ? Set_MakeEmpty()
                        : Formula_GetConstants(st, expr, nullptr);
  const bool symbol = node_get_type(expr) == ATOM || node_get_type(expr) == DOT;
  if (child != nullptr && symbol && Set_IsMember(constants, expr)) {
    Olist_ptr list = Olist_create();
    bool present = false;
    for (Oiter it = HrcNode_get_constants_iter(child); !Oiter_is_end(it); it = Oiter_next(it)) {
      Olist_append(list, Oiter_element(it));
      present = present || Oiter_element(it) == expr;
    }
    if (!present) Olist_append(list, expr);
    HrcNode_replace_constants(child, list);
  }
  Set_ReleaseSet(constants);
  if (element) {
    TeskComponent_ptr type = tesk2hrc_hrc_to_tesk_component(self, child);
    node_ptr formal_element = formal;
    for (node_ptr index : indexes) formal_element = mk(self, ARRAY, formal_element, index);
    t2h_array2arraydefine_insert(self, instance, formal_element, expr, array_dims(type, formal));
  } else {
    set_actual(self, instance, formal, expr);
  }
  t2h_debug(self, "%s", "Stored parameter:");
  t2h_debug(self, "formal %N", formal);
  t2h_debug(self, "actual %N", expr);
}

// An array of arrays as the list of its elements down to the scalars: the
// elements of row when it is given, free variables otherwise. dims holds
// the bounds of each dimension of name.
node_ptr spread_elements(Tesk2Hrc_ptr self, node_ptr name, node_ptr row,
                         const std::pair<int, int>* dims, size_t depth,
                         const std::function<node_ptr(node_ptr element)>& free_var) {
  node_ptr list = nullptr;
  for (int k = dims[0].second; k >= dims[0].first; --k) {
    node_ptr index = mk(self, NUMBER, NODE_FROM_INT(k), nullptr);
    node_ptr element = mk(self, ARRAY, name, index);
    node_ptr given = row != nullptr ? mk(self, ARRAY, row, index) : nullptr;
    node_ptr e = depth > 1 ? spread_elements(self, element, given, dims + 1, depth - 1, free_var)
                 : given != nullptr ? given
                                    : free_var(element);
    list = mk(self, CONS, e, list);
  }
  return mk(self, ARRAY_DEF, list);
}

// The list of an array's elements, in slot order, with free variables for
// the slots nobody connected. Once one row of an array of arrays is
// connected element by element, every row is given element by element:
// a list of elements is indexed from 0, and rows that mixed such lists
// with whole arrays of other bounds would share no type.
node_ptr array_elements(Tesk2Hrc_ptr self, const Tesk2HrcArray& array,
                        const std::function<node_ptr(node_ptr element)>& free_var,
                        bool spread = false) {
  for (const Tesk2HrcArray& row : array.rows) spread = spread || row.name != nullptr;
  node_ptr list = nullptr;
  for (int s = static_cast<int>(array.slots.size()) - 1; s >= 0; --s) {
    node_ptr e = array.slots[s];
    node_ptr element =
        mk(self, ARRAY, array.name, mk(self, NUMBER, NODE_FROM_INT(array.lower + s), nullptr));
    if (static_cast<size_t>(s) < array.rows.size() && array.rows[s].name != nullptr) {
      e = array_elements(self, array.rows[s], free_var, spread);
    } else if (spread && !array.inner.empty()) {
      e = spread_elements(self, element, e, array.inner.data(), array.inner.size(), free_var);
    } else if (e == nullptr) {
      e = free_var(element);
    }
    list = mk(self, CONS, e, list);
  }
  return mk(self, ARRAY_DEF, list);
}

// The actual parameter of a child's formal that stands for a symbol of
// the process (see reach_process_symbols), or null for any other formal.
node_ptr process_symbol_actual(Tesk2Hrc_ptr self, TeskComponent_ptr component, HrcNode_ptr module,
                               HrcNode_ptr child, node_ptr formal) {
  KorvuEnv_ptr env = t2h_env(self);
  if (TeskTimeDomain_get_time_domain(env) != TESK_TIME_DOMAIN_HYBRID) return nullptr;
  if (formal == sen_vil_utils_get_delta_symbol(env)) {
    if (self->delta_modules.count(HrcNode_get_name(child)) == 0) return nullptr;
    // The system's module is the process, whose own delta this is.
    if (!TeskSpec_is_component_system(self->spec, component) &&
        HrcNode_find_formal_parameter(module, formal) == nullptr) {
      HrcNode_add_formal_parameter(module, t2h_pair(self, formal, nullptr));
      self->delta_modules.insert(HrcNode_get_name(module));
    }
    return formal;
  }
  if (formal != sen_vil_utils_get_event_symbol(env)) return nullptr;
  auto events = self->leaf_events.find(HrcNode_get_name(child));
  if (events == self->leaf_events.end()) return nullptr;
  // "event" is a type of the contract language: no port bears that name.
  node_ptr context = t2h_atom(self, "_" + t2h_sprint(self, HrcNode_get_instance_name(child)));
  node_ptr name = in_context(self, context, t2h_atom(self, "event"));
  HrcNode_add_input_variable(module, t2h_pair(self, name, mk(self, SCALAR, events->second)));
  return name;
}

void connect_children(Tesk2Hrc_ptr self, TeskComponent_ptr component, HrcNode_ptr module) {
  for (Siter c = Slist_first(HrcNode_get_child_hrc_nodes(module)); !Siter_is_end(c);
       c = Siter_next(c)) {
    HrcNode_ptr child = static_cast<HrcNode_ptr>(Siter_element(c));
    node_ptr instance = HrcNode_get_instance_name(child);
    TeskComponent_ptr type = tesk2hrc_hrc_to_tesk_component(self, child);
    for (Oiter it = HrcNode_get_formal_parameters_iter(child); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      node_ptr formal = car(static_cast<node_ptr>(Oiter_element(it)));
      node_ptr actual = process_symbol_actual(self, component, module, child, formal);
      if (actual != nullptr) {
        HrcNode_add_actual_parameter(child, t2h_pair(self, actual, nullptr));
        continue;
      }
      if (node_ptr* bound = find_actual(self, instance, formal)) {
        actual = *bound;
      } else if (Tesk2HrcArray* array = find_array(self, instance, formal)) {
        node_ptr body = array_elements(self, *array, [&](node_ptr element) {
          return t2h_process_dangling_connection(self, type, module, child, element);
        });
        actual = in_context(self, t2h_atom(self, "__" + t2h_sprint(self, instance)), formal);
        HrcNode_add_array_define(module, t2h_pair(self, actual, body));
      } else {
        actual = t2h_process_dangling_connection(self, type, module, child, formal);
      }
      HrcNode_add_actual_parameter(child, t2h_pair(self, actual, nullptr));
    }
  }
}

void define_own_arrays(Tesk2Hrc_ptr self, TeskComponent_ptr component, HrcNode_ptr module) {
  node_ptr owner = normalized(self, HrcNode_get_name(module));
  for (const Tesk2HrcArray& array : self->array2arraydefine) {
    if (array.owner != owner) continue;
    node_ptr body = array_elements(self, array, [&](node_ptr element) {
      node_ptr name = t2h_atom(self, "_" + t2h_sprint(self, element));
      HrcNode_add_state_variable(module, t2h_pair(self, name, type_of(self, component, element)));
      return name;
    });
    t2h_remove_var(self, module, array.name);
    HrcNode_add_array_define(module, t2h_pair(self, array.name, body));
  }
}

bool is_symbol(node_ptr e) {
  return e != nullptr &&
         (node_get_type(e) == ATOM || node_get_type(e) == DOT || node_get_type(e) == ARRAY);
}

// The environment's number of the tableau being generated, set by its
// translator: the session-wide number the generator is given changes from
// build to build.
constexpr const char* kTableauId = "tesk_t2h_tableau_id";

node_ptr t2h_ltl2smv(SymbTable_ptr st, unsigned, node_ptr formula) {
  const Ltl2SmvNames names = {"TESK_", nullptr, nullptr};
  const auto id = static_cast<unsigned>(KorvuEnv_get_count(node_env_of(st), kTableauId));
  return ltl2smv_core_extended(st, id, formula, &names, LTL2SMV_FLAG_MEMSHARING, nullptr);
}

bool is_event_array_type(node_ptr type, node_ptr event) {
  if (type == nullptr || node_get_type(type) != ARRAY_TYPE) return false;
  while (type != nullptr && node_get_type(type) == ARRAY_TYPE) type = cdr(type);
  return type == event;
}

// A formal parameter of the module declared in the scratch table, as the
// component types it.
void declare_formal(Tesk2Hrc_ptr self, SymbTable_ptr st, SymbLayer_ptr layer,
                    TeskComponent_ptr component, node_ptr formal) {
  KorvuEnv_ptr env = t2h_env(self);
  NodeMgr_ptr nmgr = t2h_nmgr(self);
  node_ptr type = formal == stutter(self) ? Hreltl_find_event_type(nmgr)
                                          : TeskComponent_get_var_type(component, formal);
  if (type == nullptr) return;
  if (node_get_type(type) == NFUNCTION_TYPE) {
    Compile_DeclareFunction(st, layer, formal,
                            Compile_InstantiateType(st, layer, formal, type, nullptr), nullptr,
                            Compile_Frozen_Var);
  } else if (type == Hreltl_find_event_type(nmgr)) {
    Compile_DeclareVariable(st, layer, formal, SymbTablePkg_boolean_type(env), nullptr,
                            Compile_Input_Var);
  } else if (is_event_array_type(type, Hreltl_find_event_type(nmgr))) {
    // The events of an array are Boolean inputs, as a scalar event is.
    Compile_DeclareVariable(
        st, layer, formal,
        Compile_InstantiateType(st, layer, formal, free_event_type(self, type), nullptr), nullptr,
        Compile_Input_Var);
  } else if (node_get_type(type) == CONTINUOUS) {
    // Continuous ports have no discrete encoding: a request, not a fault.
    Tesk_warning_or_error_message(env, 0,
                                  "Error: the continuous port %N of component %N cannot be "
                                  "translated in a discrete model\n",
                                  formal, TeskComponent_get_name(component));
  } else {
    Compile_DeclareVariable(st, layer, formal,
                            Compile_InstantiateType(st, layer, formal, type, nullptr), nullptr,
                            Compile_State_Var);
  }
}

const char* operator_name(node_ptr op) {
  const int kind = node_get_type(op);
  return kind == TESK_DER ? "der" : kind == TESK_TIME_UNTIL ? "time_until" : "time_since";
}

// A tableau is made of discrete constraints of the module. An event clock
// needs a clock that its monitor drives, a derivative a flow: the timed
// untiming keeps no monitor of a model constraint, and a hybrid module's
// constraints hold no flow, so such a constraint would restrict nothing
// and the whole architecture refuses it. The rewriter expands defines, so
// their bodies are searched too.
void refuse_continuous_time(Tesk2Hrc_ptr self, SymbTable_ptr st, TeskComponent_ptr component,
                            node_ptr formula) {
  node_ptr op = TeskNode_find_time_flow_operator(
      nullptr, CompileSvc_flatten_sexp_expand_define(st, formula, nullptr), nullptr);
  if (op == nullptr) return;
  Tesk_warning_or_error_message(t2h_env(self), 0,
                                "Error: the operator %s in a constraint of component %N is not "
                                "supported on the whole architecture\n",
                                operator_name(op), TeskComponent_get_name(component));
}

// Timed models give event clocks meaning in properties only: a clock that
// a connection puts into the model, written or through a define, would
// reach the solvers untranslated.
void refuse_timed_clock_connection(Tesk2Hrc_ptr self, TeskComponent_ptr component, node_ptr expr) {
  if (TeskTimeDomain_get_time_domain(t2h_env(self)) != TESK_TIME_DOMAIN_TIMED) return;
  node_ptr op =
      TeskNode_find_time_flow_operator(TeskComponent_get_symb_table(component), expr, nullptr);
  if (op == nullptr) return;
  Tesk_warning_or_error_message(t2h_env(self), 0,
                                "Error: the operator %s in a connection of component %N is not "
                                "supported in timed time\n",
                                operator_name(op), TeskComponent_get_name(component));
}

// The scratch work of a formula constraint, released on every path.
struct FormulaScratch {
  KorvuEnv_ptr env;
  SymbTable_ptr st = nullptr;
  HrcFlattener_ptr flattener = nullptr;
  FlatHierarchy_ptr fh = nullptr;
  SymbTable_ptr saved = nullptr;
  bool installed = false;
  ~FormulaScratch() {
    if (installed) {
      KorvuEnv_remove_value(env, ENV_SYMB_TABLE);
      if (saved != nullptr) KorvuEnv_set_value(env, ENV_SYMB_TABLE, saved);
    }
    if (flattener != nullptr) HrcFlattener_destroy(flattener);
    if (fh != nullptr) FlatHierarchy_destroy(fh);
    CompileFlatten_quit_flattener(env);
    if (st != nullptr) TeskSymbTable_destroy(st);
  }
};

void add_flat_constraints(Tesk2Hrc_ptr self, HrcNode_ptr module, FlatHierarchy_ptr fh) {
  node_ptr init = FlatHierarchy_get_init(fh);
  node_ptr trans = FlatHierarchy_get_trans(fh);
  node_ptr invar = FlatHierarchy_get_invar(fh);
  if (init != nullptr) HrcNode_add_init_expr(module, t2h_no_nil(self, init));
  if (trans != nullptr) HrcNode_add_trans_expr(module, t2h_no_nil(self, trans));
  if (invar != nullptr) HrcNode_add_invar_expr(module, t2h_no_nil(self, invar));
  node_ptr compassion = FlatHierarchy_get_compassion(fh);
  if (compassion != nullptr) HrcNode_add_compassion_expr(module, t2h_no_nil(self, compassion));
  for (node_ptr j = FlatHierarchy_get_justice(fh); j != nullptr; j = cdr(j)) {
    HrcNode_add_justice_expr(module, t2h_no_nil(self, car(j)));
  }
}

void add_layer_symbols(Tesk2Hrc_ptr self, HrcNode_ptr module, SymbTable_ptr st,
                       SymbLayer_ptr layer) {
  NodeMgr_ptr nmgr = t2h_nmgr(self);
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_ALL); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr symbol = SymbLayer_iter_get_symbol(layer, &iter);
    node_ptr name = t2h_no_nil(self, symbol);
    if (SymbTable_is_symbol_constant(st, symbol)) {
      HrcNode_add_constants(module, mk(self, CONS, name, nullptr));
    } else if (SymbTable_is_symbol_define(st, symbol)) {
      HrcNode_add_define(
          module, t2h_pair(self, name, t2h_no_nil(self, SymbTable_get_define_body(st, symbol))));
    } else if (SymbTable_is_symbol_var(st, symbol)) {
      node_ptr type = SymbType_to_node(SymbTable_get_var_type(st, symbol), nmgr);
      node_ptr pair = t2h_pair(self, name, type);
      if (SymbTable_is_symbol_state_var(st, symbol)) {
        HrcNode_add_state_variable(module, pair);
      } else if (SymbTable_is_symbol_input_var(st, symbol)) {
        HrcNode_add_input_variable(module, pair);
      } else {
        HrcNode_add_frozen_variable(module, pair);
      }
    } else {
      UTIL_REACHED_INVALID_CODE();
    }
  }
}

// The expression with every Boolean input (an event) read as false: its
// value across a time elapse, where no event occurs.
node_ptr without_events(Tesk2Hrc_ptr self, SymbTable_ptr st, node_ptr e) {
  if (e == nullptr) return nullptr;
  if (is_symbol(e)) {
    const bool event =
        SymbTable_is_symbol_input_var(st, e) && SymbType_is_boolean(SymbTable_get_var_type(st, e));
    return event ? ExprMgr_false(exprs(self)) : e;
  }
  if (node_is_leaf(e)) return e;
  return mk(self, node_get_type(e), without_events(self, st, car(e)),
            without_events(self, st, cdr(e)));
}

// The rewriter defines each monitor m of a subformula that reads inputs by
// the transition constraint m <-> f. With continuous time a transition
// constraint binds discrete steps only and a time elapse keeps m, so m
// could claim an event on an elapse and, with no discrete step at all, an
// event that never occurs. m is urgent whenever it disagrees with f read
// without events: while it does, no time passes, so the step is discrete
// and m <-> f holds; across an elapse m is f without events.
void time_monitors(Tesk2Hrc_ptr self, HrcNode_ptr module, SymbTable_ptr st, SymbLayer_ptr fresh,
                   node_ptr trans) {
  if (trans == nullptr) return;
  const int kind = node_get_type(trans);
  if (kind == AND) {
    time_monitors(self, module, st, fresh, car(trans));
    time_monitors(self, module, st, fresh, cdr(trans));
    return;
  }
  if (kind != IFF || !SymbLayer_is_variable_in_layer(fresh, car(trans))) return;
  node_ptr urgent = ExprMgr_xor(exprs(self), car(trans), without_events(self, st, cdr(trans)));
  if (ExprMgr_is_false(exprs(self), urgent)) return;
  if (TeskTimeDomain_get_time_domain(t2h_env(self)) == TESK_TIME_DOMAIN_HYBRID) {
    SenvilHrcNode_add_urgent_expr(SENVIL_HRC_NODE(module), t2h_no_nil(self, urgent));
  } else {
    HrcNode_add_urgent_expr(module, t2h_no_nil(self, urgent));
  }
}

bool is_number(node_ptr n) {
  const int kind = node_get_type(n);
  return kind == NUMBER || kind == NUMBER_REAL || kind == NUMBER_FRAC || kind == NUMBER_EXP;
}

// A linear term: names, numbers, sums, differences, negations and products
// by a number.
bool is_linear_term(node_ptr t) {
  switch (node_get_type(t)) {
    case ATOM:
    case DOT:
    case ARRAY:
      return true;
    case PLUS:
    case MINUS:
      return is_linear_term(car(t)) && (cdr(t) == nullptr || is_linear_term(cdr(t)));
    case UMINUS:
      return is_linear_term(car(t));
    case TIMES:
      return (is_number(car(t)) && is_linear_term(cdr(t))) ||
             (is_number(cdr(t)) && is_linear_term(car(t)));
    default:
      return is_number(t);
  }
}

// In hybrid time the tableau's constraints bind the discrete steps only:
// while time elapses the tableau's variables keep their values and the
// continuous ones flow, so "always p" over a continuous value would hold at
// the discrete steps alone. Each linear comparison over continuous values
// that "always p" of the flattened formula imposes in every state (a
// conjunct of p, which has no next, derivative, temporal operator or input)
// is therefore also an invariant of the module: a convex one, which the
// hybrid model keeps while time elapses too.
void continuous_invariants(Tesk2Hrc_ptr self, HrcNode_ptr module, SymbTable_ptr st,
                           node_ptr formula, bool always) {
  if (formula == nullptr) return;
  const int kind = node_get_type(formula);
  if (kind == AND) {
    continuous_invariants(self, module, st, car(formula), always);
    continuous_invariants(self, module, st, cdr(formula), always);
    return;
  }
  if (!always) {
    if (kind == G) continuous_invariants(self, module, st, car(formula), true);
    return;
  }
  if (kind != EQUAL && kind != LT && kind != LE && kind != GT && kind != GE) return;
  if (!is_linear_term(car(formula)) || !is_linear_term(cdr(formula))) return;
  if (!Hreltl_isCorrectExp(formula, HRELTL_ALLOW_PREDICATE | HRELTL_ALLOW_BOOLEAN)) return;
  Set_t inputs = Formula_GetDependenciesByType(st, formula, nullptr, VFT_INPUT, false);
  const bool reads_input = !Set_IsEmpty(inputs);
  Set_ReleaseSet(inputs);
  if (reads_input) return;
  Set_t deps = Formula_GetDependencies(st, formula, nullptr);
  const bool continuous = sen_vil_utils_set_has_vars_of_type(st, deps, SymbType_is_continuous);
  Set_ReleaseSet(deps);
  if (continuous) HrcNode_add_invar_expr(module, t2h_no_nil(self, formula));
}

}  // namespace

// The module's behaviours restricted to those satisfying the LTL formula:
// its tableau's variables and constraints join the module.
void tesk2hrc_formula2smv(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr formula) {
  static const char* const kName = "tesk2hrc_formula2smv";
  KorvuEnv_ptr env = t2h_env(self);
  t2h_debug(self, "\nEntering %s over module %N and formula %N", kName, HrcNode_get_name(module),
            formula);
  FormulaScratch s{env};
  s.st = TeskSymbTable_create(env);
  SymbLayer_ptr fresh = SymbTable_create_layer(s.st, nullptr, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(s.st, SymbLayer_get_name(fresh), ARTIFACTS_LAYERS_CLASS);
  SymbLayer_ptr own = SymbTable_create_layer(s.st, kName, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(s.st, kName, ARTIFACTS_LAYERS_CLASS);
  TeskComponent_ptr component = tesk2hrc_hrc_to_tesk_component(self, module);
  s.flattener = HrcFlattener_create(env, module, s.st, own);
  HrcFlattener_allow_symb_table_update(s.flattener);
  HrcFlattener_populate_symbol_table(s.flattener);
  for (Oiter it = HrcNode_get_formal_parameters_iter(module); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    declare_formal(self, s.st, own, component, car(static_cast<node_ptr>(Oiter_element(it))));
  }
  CompileFlatten_init_flattener(env);
  node_ptr flat = Compile_FlattenSexp(s.st, formula, nullptr);
  refuse_continuous_time(self, s.st, component, flat);
  s.fh = FlatHierarchy_create(s.st);
  MasterWffRewriter_ptr rewriter = MasterWffRewriter_create(env);
  Pair_ptr rewritten = nullptr;
  try {
    rewritten = MasterWffRewriter_rewrite_formula(rewriter, s.st, WFF_REWRITE_METHOD_STANDARD,
                                                  WFF_REWRITER_REWRITE_INPUT_NEXT, fresh, s.fh,
                                                  flat, LTLSPEC, false, false);
  } catch (...) {
    MasterWffRewriter_destroy(rewriter);
    throw;
  }
  MasterWffRewriter_destroy(rewriter);
  node_ptr spec = static_cast<node_ptr>(Pair_get_first(rewritten));
  Pair_destroy(rewritten);
  if (TeskTimeDomain_get_time_domain(env) != TESK_TIME_DOMAIN_DISCRETE) {
    time_monitors(self, module, s.st, fresh, FlatHierarchy_get_trans(s.fh));
  }
  s.saved = static_cast<SymbTable_ptr>(KorvuEnv_remove_value(env, ENV_SYMB_TABLE));
  KorvuEnv_set_value(env, ENV_SYMB_TABLE, s.st);
  s.installed = true;
  KorvuEnv_set_count(env, kTableauId, self->formulas++);
  Ltl_spec_to_hierarchy(env, spec, nullptr, t2h_ltl2smv, fresh, s.fh);
  if (opt_verbose_level_gt(node_env_options(env), 4)) {
    Compile_WriteFlattenModel(env, StreamMgr_get_error_stream(node_env_streams(env)), s.st,
                              SymbTable_get_class_layer_names(s.st, ARTIFACTS_LAYERS_CLASS),
                              "MODULE main", s.fh, false);
  }
  add_flat_constraints(self, module, s.fh);
  add_layer_symbols(self, module, s.st, fresh);
  if (TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID) {
    continuous_invariants(self, module, s.st, flat, false);
  }
  t2h_debug(self, "Exiting %s\n", kName);
}

void t2h_process_define(Tesk2Hrc_ptr self, TeskComponent_ptr component, HrcNode_ptr module) {
  static const char* const kName = "t2h_process_define";
  KorvuEnv_ptr env = t2h_env(self);
  TeskSpec_ptr spec = self->spec;
  t2h_debug(self, "\nEntering %s", kName);
  t2h_debug(self, "over module %N", HrcNode_get_name(module));
  std::vector<node_ptr> constraints;
  std::vector<node_ptr> element_conditions;
  std::vector<node_ptr> element_invariants;
  for (Oiter it = Olist_first(TeskComponent_get_connection_list(component)); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    node_ptr connection = static_cast<node_ptr>(Oiter_element(it));
    node_ptr target = car(connection);
    node_ptr expr = cdr(connection);
    t2h_debug(self, "Considering define %N", connection);
    refuse_timed_clock_connection(self, component, expr);
    const bool input = TeskSpec_is_input_port(spec, component, target);
    const bool output = TeskSpec_is_output_port(spec, component, target);
    const bool expr_port = is_symbol(expr) && TeskComponent_is_symbol_port(component, expr);
    const bool expr_input = expr_port && TeskSpec_is_input_port(spec, component, expr);
    const bool expr_output = expr_port && TeskSpec_is_output_port(spec, component, expr);
    const bool temporal_free = Hreltl_isCorrectExp(expr, kTemporalFree);
    node_ptr plain_target = t2h_no_nil(self, target);
    node_ptr plain_expr = t2h_no_nil(self, expr);
    std::vector<node_ptr> indexes;
    node_ptr array = access_indexes(plain_target, indexes);
    const std::vector<std::pair<int, int>> dims =
        indexes.empty() ? std::vector<std::pair<int, int>>{} : array_dims(component, array);
    const bool sub_output_expr =
        expr_output && TeskComponent_is_subcomponent_symbol(component, expr);
    const bool sub_input = input && TeskComponent_is_subcomponent_symbol(component, array);
    const bool off_zero =
        !indexes.empty() && indexes.size() <= dims.size() && starts_off_zero(dims);
    if (off_zero && (sub_input || (output && (sub_output_expr || temporal_free)))) {
      t2h_debug(self, "case element of an array not starting at 0");
      SymbType_ptr leaf = TeskComponent_get_symbol_type(component, array);
      while (SymbType_is_array(leaf)) leaf = SymbType_get_array_subtype(leaf);
      // In timed and hybrid time a leaf's output may follow a continuous
      // value while time elapses, which an invariant would stop: there the
      // tableau binds the discrete steps, as for a temporal connection.
      const bool invariant =
          TeskTimeDomain_get_time_domain(t2h_env(self)) == TESK_TIME_DOMAIN_DISCRETE &&
          !TeskEvent_is_symbol_event(component, array) &&
          reads_discrete_state(component, plain_expr);
      element_equalities(self, plain_target, plain_expr, SymbType_is_boolean(leaf),
                         dims.data() + indexes.size(), dims.size() - indexes.size(),
                         invariant ? &element_invariants : &element_conditions);
    } else if (input && (expr_input || (temporal_free && !expr_output))) {
      t2h_debug(self, "case (input,input) or (input, expression)");
      t2h_process_connection_as_formal_parameter(self, component, module, plain_target, plain_expr);
    } else if (input && expr_output) {
      t2h_debug(self, "case ((subcomp) input, (subcomp) output | expression)");
      t2h_process_connection_as_formal_parameter(self, component, module, plain_target, plain_expr);
    } else if (output && (sub_output_expr || temporal_free)) {
      if (node_get_type(plain_target) == ARRAY) {
        t2h_array2arraydefine_insert(self, HrcNode_get_name(module), plain_target, plain_expr,
                                     dims);
      } else {
        t2h_debug(self, "case (ATOM,expr)");
        t2h_remove_var(self, module, plain_target);
        HrcNode_add_define(module, t2h_pair(self, plain_target, plain_expr));
        t2h_debug(self, "Added define %N", plain_target);
      }
    } else {
      t2h_debug(self, "case LTL2SMV");
      if (std::find(constraints.begin(), constraints.end(), connection) == constraints.end()) {
        constraints.push_back(connection);
      }
    }
  }
  connect_children(self, component, module);
  define_own_arrays(self, component, module);
  self->formal2actual.clear();
  self->array2arraydefine.clear();
  for (node_ptr connection : constraints) {
    node_ptr target = t2h_no_nil(self, car(connection));
    node_ptr source = t2h_no_nil(self, cdr(connection));
    // A port that is no truth value (a word or a number whose expression
    // nests choices, which the expression test refuses) equals its
    // expression: "<->" of the two is ill-typed.
    SymbType_ptr type = TeskComponent_get_symbol_type(component, car(connection));
    node_ptr bond = type == nullptr || SymbType_is_boolean(type)
                        ? ExprMgr_iff(wff_env_expr_mgr(env), target, source)
                        : mk(self, EQUAL, target, source);
    tesk2hrc_formula2smv(self, module, mk(self, G, bond));
  }
  for (node_ptr invariant : element_invariants) HrcNode_add_invar_expr(module, invariant);
  if (!element_conditions.empty()) {
    node_ptr all = element_conditions.back();
    for (auto c = element_conditions.rbegin() + 1; c != element_conditions.rend(); ++c) {
      all = mk(self, AND, *c, all);
    }
    tesk2hrc_formula2smv(self, module, mk(self, G, all));
  }
  t2h_debug(self, "Exiting %s\n", kName);
}

// ---------------------------------------------------------------------------
// Stuttering of asynchronous compositions

namespace {

// An input of this type is an event: a Boolean, or an array of them with
// numeric bounds, whose elements can be named one by one.
bool is_event_type(node_ptr type) {
  if (type == nullptr) return false;
  if (node_get_type(type) == BOOLEAN) return true;
  if (node_get_type(type) != ARRAY_TYPE) return false;
  node_ptr range = car(type);
  return range != nullptr && node_get_type(range) == TWODOTS && car(range) != nullptr &&
         node_get_type(car(range)) == NUMBER && cdr(range) != nullptr &&
         node_get_type(cdr(range)) == NUMBER && is_event_type(cdr(type));
}

void t2h_apply_stuttering_to_trans(Tesk2Hrc_ptr self, HrcNode_ptr child, TeskComponent_ptr type);

// The modules of a leaf's implementation file below module stutter with the
// leaf: each takes the leaf's stutter variable as a parameter, under the
// same name, and keeps its state while it holds. Each such module belongs
// to one leaf (see name_leaf_modules), so that every instance of it gets
// the parameter.
void t2h_stutter_leaf_modules(Tesk2Hrc_ptr self, HrcNode_ptr module) {
  node_ptr st = stutter(self);
  for (Siter c = Slist_first(HrcNode_get_child_hrc_nodes(module)); !Siter_is_end(c);
       c = Siter_next(c)) {
    HrcNode_ptr child = static_cast<HrcNode_ptr>(Siter_element(c));
    if (HrcNode_find_formal_parameter(child, st) == nullptr) {
      HrcNode_add_formal_parameter(child, t2h_pair(self, st, nullptr));
      HrcNode_add_actual_parameter(child, t2h_pair(self, st, nullptr));
    }
    t2h_apply_stuttering_to_trans(self, child, nullptr);
  }
}

// While the child stutters it keeps its state, emits no event and its
// transitions do not apply; so do the modules of its implementation file
// when it is a leaf (type null: such a module).
void t2h_apply_stuttering_to_trans(Tesk2Hrc_ptr self, HrcNode_ptr child, TeskComponent_ptr type) {
  static const char* const kTag = "t2h_apply_stuttering_to_trans";
  KorvuEnv_ptr env = t2h_env(self);
  ExprMgr_ptr em = exprs(self);
  node_ptr st = stutter(self);
  if (type == nullptr || TeskComponent_is_leaf(type)) t2h_stutter_leaf_modules(self, child);
  const bool listing = opt_verbose_level_gt(node_env_options(env), 2);
  Olist_ptr trans = Olist_create();
  if (listing) log3(self, kTag, "Input trans:\n");
  for (Oiter it = HrcNode_get_trans_exprs_iter(child); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr t = static_cast<node_ptr>(Oiter_element(it));
    if (listing) log3(self, kTag, "%N\n", t);
    Olist_append(trans, ExprMgr_implies(em, ExprMgr_not(em, st), t));
  }
  node_ptr frame = ExprMgr_true(em);
  for (Oiter it = HrcNode_get_state_variables_iter(child); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr v = car(static_cast<node_ptr>(Oiter_element(it)));
    frame = ExprMgr_and(em, frame, mk(self, EQUAL, mk(self, NEXT, v), v));
  }
  for (Oiter it = HrcNode_get_input_variables_iter(child); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
    // The free stutter inputs of the child's own children are not events:
    // forcing them false would forbid the child to stutter, as its blocking
    // constraint makes all its children stutter with it.
    node_ptr v = car(pair);
    if (!is_event_type(cdr(pair)) || v == st || (node_get_type(v) == DOT && cdr(v) == st)) {
      continue;
    }
    std::vector<node_ptr> elements;
    t2h_event_elements(self, v, cdr(pair), &elements);
    for (node_ptr e : elements) frame = ExprMgr_and(em, frame, ExprMgr_not(em, e));
  }
  for (Oiter it = HrcNode_get_formal_parameters_iter(child); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    node_ptr p = car(static_cast<node_ptr>(Oiter_element(it)));
    if (p == st || type == nullptr || !TeskEvent_is_symbol_event(type, p)) continue;
    frame = ExprMgr_and(em, frame, TeskAsync_no_event(type, p));
  }
  node_ptr framed = ExprMgr_implies(em, st, frame);
  if (!ExprMgr_is_true(em, framed)) {
    log3(self, "t2h_compute_frame_condition", "Frame condition:\n%N\n", frame);
    Olist_append(trans, framed);
  }
  if (listing) {
    log3(self, kTag, "Output trans:\n");
    OLIST_FOREACH(trans, it) log3(self, kTag, "%N\n", static_cast<node_ptr>(Oiter_element(it)));
  }
  HrcNode_replace_trans_exprs(child, trans);
  Olist_ptr assigns = Olist_create();
  if (listing) log3(self, kTag, "Input next assign:\n");
  for (Oiter it = HrcNode_get_next_assign_exprs_iter(child); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    node_ptr a = static_cast<node_ptr>(Oiter_element(it));
    if (listing) log3(self, kTag, "%N\n", a);
    Olist_append(assigns,
                 t2h_pair(self, car(a), mk(self, IFTHENELSE, mk(self, COLON, st, car(a)), cdr(a))));
  }
  if (listing) {
    log3(self, kTag, "Output next assign:\n");
    OLIST_FOREACH(assigns, it) log3(self, kTag, "%N\n", static_cast<node_ptr>(Oiter_element(it)));
  }
  HrcNode_replace_next_assign_exprs(child, assigns);
}

std::vector<node_ptr> instances(Tesk2Hrc_ptr self, TeskComponent_ptr component) {
  std::vector<node_ptr> result;
  for (Oiter it = Olist_first(TeskComponent_get_sub_list(component)); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    result.push_back(t2h_no_nil(self, car(static_cast<node_ptr>(Oiter_element(it)))));
  }
  return result;
}

// While the asynchronous composite stutters, all its subcomponents do.
void t2h_block_children_when_stuttering(Tesk2Hrc_ptr self, TeskComponent_ptr type,
                                        HrcNode_ptr child) {
  ExprMgr_ptr em = exprs(self);
  node_ptr st = stutter(self);
  node_ptr all = ExprMgr_true(em);
  for (node_ptr i : instances(self, type)) all = ExprMgr_and(em, all, in_context(self, i, st));
  node_ptr blocking = ExprMgr_implies(em, st, all);
  log3(self, "t2h_block_children_when_stuttering", "Blocking constraint:\n%N\n", blocking);
  HrcNode_add_trans_expr(child, blocking);
}

void t2h_stutter_subtree(Tesk2Hrc_ptr self, HrcNode_ptr module);

// The child stutters when its actual stutter parameter is true.
void t2h_stutter_module(Tesk2Hrc_ptr self, HrcNode_ptr child, node_ptr actual) {
  node_ptr st = stutter(self);
  TeskComponent_ptr type = tesk2hrc_hrc_to_tesk_component(self, child);
  if (HrcNode_find_formal_parameter(child, st) == nullptr) {
    HrcNode_add_formal_parameter(child, t2h_pair(self, st, nullptr));
    HrcNode_add_actual_parameter(child, t2h_pair(self, actual, nullptr));
  }
  t2h_apply_stuttering_to_trans(self, child, type);
  // The modules inside a leaf's implementation are not components, and
  // those below an asynchronous composite already stutter with its
  // subcomponents.
  if (TeskComponent_is_leaf(type)) return;
  if (TeskComponent_is_async(type)) {
    t2h_block_children_when_stuttering(self, type, child);
  } else {
    t2h_stutter_subtree(self, child);
  }
}

// A synchronous composite stutters as a whole: while it stutters, every
// module below it keeps its state and emits no event, as the frame
// condition of the composite promises to its asynchronous parent. Each
// module below gets the parent's stutter variable as a parameter; an
// asynchronous composite below makes all its subcomponents stutter with it,
// and its own constraints hold only while it does not stutter.
void t2h_stutter_subtree(Tesk2Hrc_ptr self, HrcNode_ptr module) {
  for (Siter c = Slist_first(HrcNode_get_child_hrc_nodes(module)); !Siter_is_end(c);
       c = Siter_next(c)) {
    t2h_stutter_module(self, static_cast<HrcNode_ptr>(Siter_element(c)), stutter(self));
  }
}

void t2h_one_subcomponent_must_not_stutter(Tesk2Hrc_ptr self, TeskComponent_ptr component,
                                           HrcNode_ptr module, bool conditional) {
  ExprMgr_ptr em = exprs(self);
  node_ptr some = ExprMgr_false(em);
  for (node_ptr i : instances(self, component)) {
    some = ExprMgr_or(em, some, ExprMgr_not(em, in_context(self, i, stutter(self))));
  }
  if (!TeskSpec_is_component_system(self->spec, component) && conditional) {
    some = ExprMgr_implies(em, ExprMgr_not(em, stutter(self)), some);
  }
  log3(self, "t2h_one_subcomponent_must_not_stutter", "One sub-component must not stutter:\n%N\n",
       some);
  HrcNode_add_trans_expr(module, some);
}

void t2h_add_fairness_on_stuttering(Tesk2Hrc_ptr self, TeskComponent_ptr component,
                                    HrcNode_ptr module) {
  if (!tesk_bool_option(t2h_env(self), TESK_ASYNC_FAIRNESS) || !TeskComponent_is_async(component) ||
      TeskComponent_is_leaf(component)) {
    return;
  }
  // In hybrid time the fairness holds on every run: events, the stutter
  // event among them, occur in discrete steps only, so no subcomponent
  // stutters while time passes, and time passes infinitely often. The
  // hybrid model language takes no input in a JUSTICE constraint either.
  if (TeskTimeDomain_get_time_domain(t2h_env(self)) == TESK_TIME_DOMAIN_HYBRID) return;
  for (node_ptr i : instances(self, component)) {
    HrcNode_add_justice_expr(module, ExprMgr_not(exprs(self), in_context(self, i, stutter(self))));
  }
}

}  // namespace

namespace {

void t2h_collect_stuttering_types(Tesk2Hrc_ptr self, HrcNode_ptr module,
                                  std::set<node_ptr>& names) {
  for (Siter c = Slist_first(HrcNode_get_child_hrc_nodes(module)); !Siter_is_end(c);
       c = Siter_next(c)) {
    HrcNode_ptr child = static_cast<HrcNode_ptr>(Siter_element(c));
    TeskComponent_ptr type = tesk2hrc_hrc_to_tesk_component(self, child);
    if (type == nullptr) continue;
    if (HrcNode_find_formal_parameter(child, stutter(self)) != nullptr) {
      names.insert(HrcNode_get_name(child));
    }
    if (!TeskComponent_is_leaf(type)) t2h_collect_stuttering_types(self, child, names);
  }
}

bool t2h_stutter_never(Tesk2Hrc_ptr self, HrcNode_ptr module, const std::set<node_ptr>& names) {
  bool changed = false;
  for (Siter c = Slist_first(HrcNode_get_child_hrc_nodes(module)); !Siter_is_end(c);
       c = Siter_next(c)) {
    HrcNode_ptr child = static_cast<HrcNode_ptr>(Siter_element(c));
    TeskComponent_ptr type = tesk2hrc_hrc_to_tesk_component(self, child);
    if (type == nullptr) continue;
    if (names.count(HrcNode_get_name(child)) != 0 &&
        HrcNode_find_formal_parameter(child, stutter(self)) == nullptr) {
      t2h_stutter_module(self, child, ExprMgr_false(exprs(self)));
      changed = true;
    }
    if (!TeskComponent_is_leaf(type)) changed = t2h_stutter_never(self, child, names) || changed;
  }
  return changed;
}

}  // namespace

// A component type that stutters with a synchronous composite under an
// asynchronous parent may also sit where nothing stutters, and the model is
// written with one module per type: every instance of it takes the stutter
// parameter, fed false where it never stutters. Feeding it false gives the
// type its own behaviour back, as every stuttering rule reads "unless it
// stutters".
void t2h_stutter_parameter_everywhere(Tesk2Hrc_ptr self, HrcNode_ptr root) {
  for (;;) {
    std::set<node_ptr> names;
    t2h_collect_stuttering_types(self, root, names);
    if (names.empty() || !t2h_stutter_never(self, root, names)) return;
  }
}

// ---------------------------------------------------------------------------
// Leaf implementations

namespace {

// The hierarchy names a leaf's module after its component, and writes one
// module per name: the other modules of the leaf's file are the file's own,
// yet another file may have modules of the same names with other bodies, or
// name one like a component. Each of them takes the component's name as a
// prefix ("Relay_Half"), with one more "_" while a component, "main" or a
// module of another file has that name already; the same module of the file
// keeps one name throughout. An old-format file's "main" (in a zemo file
// placed under another name when a module of the file has the component's
// name) takes the component's name too.
void name_leaf_modules(Tesk2Hrc_ptr self, TeskComponent_ptr component, HrcNode_ptr module) {
  node_ptr name = TeskComponent_get_name(component);
  const std::string prefix = t2h_sprint(self, name);
  std::unordered_map<std::string, node_ptr> renamed;
  auto fresh = [&](const std::string& own) {
    std::string candidate = prefix + "_" + own;
    for (;;) {
      node_ptr atom = t2h_atom(self, candidate);
      if (candidate != "main" && TeskSpec_get_component(self->spec, atom) == nullptr &&
          self->leaf_helper_names.insert(candidate).second)
        return atom;
      candidate.insert(prefix.size(), "_");
    }
  };
  std::vector<HrcNode_ptr> pending;
  for (Siter it = Slist_first(HrcNode_get_child_hrc_nodes(module)); !Siter_is_end(it);
       it = Siter_next(it))
    pending.push_back(static_cast<HrcNode_ptr>(Siter_element(it)));
  // Depth first in the file's order of declaration, so that the names are
  // given alike on every run.
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    HrcNode_ptr node = pending.back();
    pending.pop_back();
    const std::string own = t2h_sprint(self, HrcNode_get_name(node));
    auto [it, added] = renamed.emplace(own, nullptr);
    if (added) it->second = fresh(own);
    HrcNode_set_name(node, it->second);
    const size_t first = pending.size();
    for (Siter c = Slist_first(HrcNode_get_child_hrc_nodes(node)); !Siter_is_end(c);
         c = Siter_next(c))
      pending.push_back(static_cast<HrcNode_ptr>(Siter_element(c)));
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
  HrcNode_set_name(module, name);
}

// The component's module out of the model of its implementation file: the
// file's "main" itself in the deprecated format, else the one instance in
// "main", whose actual parameters named the file's own "main" and go. A
// zemo file of the deprecated format was read with its "main" placed as
// that instance already.
HrcNode_ptr tesk2hrc_extract_from_environment(Tesk2Hrc_ptr self, HrcNode_ptr root,
                                              node_ptr* events = nullptr) {
  if (tesk_bool_option(t2h_env(self), TESK_OLD_SMV_FORMAT) &&
      TeskTimeDomain_get_time_domain(t2h_env(self)) != TESK_TIME_DOMAIN_HYBRID) {
    return root;
  }
  HrcNode_ptr child =
      static_cast<HrcNode_ptr>(Siter_element(Slist_first(HrcNode_get_child_hrc_nodes(root))));
  HrcNode_unlink_nodes(root, child);
  // The enumeration values that only "main" declared (by the types of the
  // variables that stand for the inputs, or as its constants) go on being
  // named by the module, whose inputs are now bare formal parameters.
  for (Oiter (*vars)(HrcNode_ptr) :
       {HrcNode_get_state_variables_iter, HrcNode_get_input_variables_iter,
        HrcNode_get_frozen_variables_iter}) {
    for (Oiter it = vars(root); !Oiter_is_end(it); it = Oiter_next(it)) {
      t2h_keep_enum_values(self, child, cdr(static_cast<node_ptr>(Oiter_element(it))));
    }
  }
  for (Oiter it = HrcNode_get_constants_iter(root); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr constant = static_cast<node_ptr>(Oiter_element(it));
    HrcNode_add_constants(child, mk(self, CONS, constant, nullptr));
  }
  HrcNode_destroy_recur(root);
  HrcNode_replace_actual_parameters(child, Olist_create());
  // The component's events are its own ports, not the implementation's.
  if (TeskTimeDomain_get_time_domain(t2h_env(self)) == TESK_TIME_DOMAIN_HYBRID &&
      SenvilHrcNode_is_hybrid(child)) {
    if (events != nullptr) *events = SenvilHrcNode_get_event_var(SENVIL_HRC_NODE(child));
    SenvilHrcNode_replace_event_var(SENVIL_HRC_NODE(child), nullptr);
  }
  return child;
}

// The implementation's variables standing for the component's inputs
// become its formal parameters. A variable the implementation lacks or of a
// kind no input has is the file's fault: the command fails naming it.
void t2h_convert_inputs_into_formal_params(Tesk2Hrc_ptr self, TeskComponent_ptr component,
                                           HrcNode_ptr module) {
  KorvuEnv_ptr env = t2h_env(self);
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  const std::string file = [&] {
    const char* f = get_input_file(node_env_options(env));
    return std::string(f != nullptr ? f : "");
  }();
  TeskCompSymbIter_ptr it =
      TeskCompSymbIter_create(component, TESK_ITER_LAYER_INTERFACE, TESK_ITER_PORTS_AND_PARAMETERS);
  std::vector<node_ptr> inputs;
  for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
    node_ptr symbol = TeskCompSymbIter_element(it);
    if (TeskComponent_is_symbol_array_var_element(component, symbol)) continue;
    if (TeskComponent_is_input_symbol(component, symbol)) inputs.push_back(symbol);
  }
  TeskCompSymbIter_destroy(it);
  for (node_ptr symbol : inputs) {
    node_ptr name = t2h_no_nil(self, symbol);
    node_ptr resolved = TeskSymbTable_resolve_symbol(st, symbol, nullptr);
    node_ptr pair = HrcNode_find_var_all(module, name);
    if (pair == nullptr) {
      if (TeskAsync_is_declared_stutter_port(component, symbol)) {
        HrcNode_add_formal_parameter(module, t2h_pair(self, name, nullptr));
        continue;
      }
      Tesk_warning_or_error_message(
          env, 0,
          "Error: the input %N of component %N is not declared in the implementation in file %s\n",
          name, TeskComponent_get_name(component), file.c_str());
    }
    bool removed = false;
    if (SymbTable_is_symbol_state_var(st, resolved) ||
        SymbTable_is_symbol_state_var_array(st, resolved)) {
      removed = HrcNode_remove_state_variable(module, pair);
    } else if (SymbTable_is_symbol_input_var(st, resolved) ||
               SymbTable_is_symbol_input_var_array(st, resolved)) {
      removed = HrcNode_remove_input_variable(module, pair);
    } else if (SymbTable_is_symbol_frozen_var(st, resolved) ||
               SymbTable_is_symbol_frozen_var_array(st, resolved)) {
      removed = HrcNode_remove_frozen_variable(module, pair);
    } else if (SymbTable_is_symbol_function(st, resolved)) {
      removed = HrcNode_remove_frozen_function(module, pair);
    }
    if (!removed) {
      Tesk_warning_or_error_message(env, 0,
                                    "Error: the input %N of component %N is declared with another "
                                    "kind in the implementation in file %s\n",
                                    name, TeskComponent_get_name(component), file.c_str());
    }
    // The formal parameter has no type: its enumeration's values, which the
    // module names, stay declared.
    t2h_keep_enum_values(self, module, cdr(pair));
    NodeMgr_free_node(t2h_nmgr(self), pair);
    HrcNode_add_formal_parameter(module, t2h_pair(self, name, nullptr));
  }
}

// The errors of a leaf's reader name its file and a line of it: they start
// at the left margin, not at the indentation of the walk that reads it.
// The walk's level is back when the reader ends, also when it fails.
struct ErrorsAtMargin {
  OStream_ptr err;
  int indent;
  explicit ErrorsAtMargin(KorvuEnv_ptr env)
      : err(StreamMgr_get_error_ostream(node_env_streams(env))),
        indent(OStream_get_indent_size(err)) {
    OStream_set_indent_size(err, 0);
  }
  ~ErrorsAtMargin() { OStream_set_indent_size(err, indent); }
  ErrorsAtMargin(const ErrorsAtMargin&) = delete;
  ErrorsAtMargin& operator=(const ErrorsAtMargin&) = delete;
};

// What reading an implementation file holds; released on every path.
struct ImplementationScratch {
  KorvuEnv_ptr env;
  HrcNode_ptr root = nullptr;
  HrcNode_ptr module = nullptr;
  SymbTable_ptr st = nullptr;
  FlatHierarchy_ptr fh = nullptr;
  bool flattening = false;
  ~ImplementationScratch() {
    reset_input_file(node_env_options(env));
    if (flattening) CompileFlatten_quit_flattener(env);
    if (fh != nullptr) FlatHierarchy_destroy(fh);
    if (root != nullptr) HrcNode_destroy_recur(root);
    if (module != nullptr) HrcNode_destroy_recur(module);
    if (st != nullptr) TeskSymbTable_destroy(st);
  }
};

static const char* time_domain_text(int code) {
  return code == 2 ? "discrete" : code == 3 ? "continuous" : "untimed";
}

// The reader leaves the domain of the file it read in the environment,
// and the system is written in the domain found there after its last leaf:
// leaves of different domains would make its time that of whichever leaf
// comes last in the architecture, so they are refused.
static void t2h_check_leaf_time_domain(Tesk2Hrc_ptr self, const char* file) {
  KorvuEnv_ptr env = t2h_env(self);
  if (!KorvuEnv_has_value(env, ENV_TIME_DOMAIN_TYPE)) return;
  const int domain = PTR_TO_INT(KorvuEnv_get_value(env, ENV_TIME_DOMAIN_TYPE));
  if (self->leaf_time_domain == 0) {
    self->leaf_time_domain = domain;
    self->leaf_time_domain_file = file;
    return;
  }
  if (domain == self->leaf_time_domain) return;
  Tesk_warning_or_error_message(env, 0,
                                "Error: the implementation in file %s is in %s time, while the "
                                "implementation in file %s is in %s time\n",
                                file, time_domain_text(domain), self->leaf_time_domain_file.c_str(),
                                time_domain_text(self->leaf_time_domain));
}

// The module of a leaf's SMV implementation, checked against the leaf.
HrcNode_ptr tesk2hrc_smv2hrc(Tesk2Hrc_ptr self, TeskComponent_ptr component) {
  KorvuEnv_ptr env = t2h_env(self);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  node_ptr name = TeskComponent_get_name(component);
  // Each file is read once per translator: its entry goes.
  auto* file = static_cast<string_ptr>(remove_assoc(self->component2impl, name));
  t2h_debug(self, "Trying to get component %N", name);
  ImplementationScratch s{env};
  set_input_file(node_env_options(env), UStringMgr_get_string_text(file));
  const bool read = ErrorMgr_protect(errors, [&] {
    if (Parser_ReadSMVFromFile(env, UStringMgr_get_string_text(file)) != 0) {
      ErrorMgr_korvu_exit(errors, 1);
    }
    t2h_check_leaf_time_domain(self, UStringMgr_get_string_text(file));
    CompileFlatten_init_flattener(env);
    s.flattening = true;
    s.root = HrcNode_create(env);
    s.st = TeskSymbTable_create(env);
    SymbLayer_ptr layer = SymbTable_create_layer(s.st, "model", SYMB_LAYER_POS_DEFAULT);
    SymbTable_layer_add_to_class(s.st, "model", MODEL_LAYERS_CLASS);
    s.fh = Compile_FlattenHierarchy(env, s.st, layer, t2h_atom(self, "main"), nullptr, nullptr,
                                    true, false, s.root);
    HrcNode_set_symbol_table(s.root, s.st);
    TeskComponent_check_implementation_compatibility(component, s.root);
    HrcNode_set_symbol_table(s.root, nullptr);
    s.module = tesk2hrc_extract_from_environment(self, s.root);
    s.root = nullptr;
    name_leaf_modules(self, component, s.module);
    if (tesk_bool_option(env, TESK_OLD_SMV_FORMAT)) {
      t2h_convert_inputs_into_formal_params(self, component, s.module);
    }
  });
  if (!read) ErrorMgr_korvu_exit(errors, 1);
  HrcNode_ptr module = s.module;
  s.module = nullptr;
  return module;
}
// Whether the atom name occurs in expr as a name of its own, not as the
// field of a dotted name. The model reader's atoms need not be shared nodes.
bool names_symbol(node_ptr expr, node_ptr name) {
  std::vector<node_ptr> pending{expr};
  while (!pending.empty()) {
    node_ptr n = pending.back();
    pending.pop_back();
    if (n == nullptr) continue;
    if (node_get_type(n) == ATOM && car(n) == car(name)) return true;
    if (node_get_type(n) == ATOM || node_is_leaf(n)) continue;
    if (node_get_type(n) != DOT) pending.push_back(cdr(n));
    pending.push_back(car(n));
  }
  return false;
}

bool module_names_symbol(HrcNode_ptr module, node_ptr name) {
  auto in = [&](Oiter it) {
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
      if (names_symbol(static_cast<node_ptr>(Oiter_element(it)), name)) return true;
    }
    return false;
  };
  SenvilHrcNode_ptr hybrid = SENVIL_HRC_NODE(module);
  return in(HrcNode_get_defines_iter(module)) || in(HrcNode_get_array_defines_iter(module)) ||
         in(HrcNode_get_init_exprs_iter(module)) || in(HrcNode_get_invar_exprs_iter(module)) ||
         in(HrcNode_get_trans_exprs_iter(module)) || in(HrcNode_get_urgent_exprs_iter(module)) ||
         in(HrcNode_get_justice_exprs_iter(module)) ||
         in(HrcNode_get_compassion_exprs_iter(module)) ||
         in(HrcNode_get_init_assign_exprs_iter(module)) ||
         in(HrcNode_get_invar_assign_exprs_iter(module)) ||
         in(HrcNode_get_next_assign_exprs_iter(module)) ||
         in(SenvilHrcNode_get_flow_exprs_iter(hybrid)) ||
         in(SenvilHrcNode_get_explicit_flow_exprs_iter(hybrid)) ||
         in(SenvilHrcNode_get_urgent_exprs_iter(hybrid));
}

// A zemo leaf was a process of its own; in the composition it is a module
// of the system's process, where its event and its delta are names of no
// symbol. Both become formal parameters: the delta is the process's, passed
// down the modules above the leaf, and the event a free input of the
// parent over the leaf's own events, so that the leaf still chooses its
// events alone.
void reach_process_symbols(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr events) {
  KorvuEnv_ptr env = t2h_env(self);
  if (!SenvilHrcNode_is_hybrid(module)) return;
  node_ptr event = sen_vil_utils_get_event_symbol(env);
  if (events != nullptr && module_names_symbol(module, event)) {
    HrcNode_add_formal_parameter(module, t2h_pair(self, event, nullptr));
    self->leaf_events[HrcNode_get_name(module)] = car(events);
  }
  node_ptr delta = sen_vil_utils_get_delta_symbol(env);
  if (module_names_symbol(module, delta)) {
    HrcNode_add_formal_parameter(module, t2h_pair(self, delta, nullptr));
    self->delta_modules.insert(HrcNode_get_name(module));
  }
}

// What reading a zemo implementation leaves in the environment: the parse
// tree, and the layers its compilation declares in the symbol table, which
// a second implementation would declare again.
struct ZemoScratch {
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  SenvilCompileStruct_ptr record = SenvilCompileStruct_create();
  SenvilCompiler_ptr compiler = nullptr;
  HrcNode_ptr root = nullptr;
  HrcNode_ptr module = nullptr;
  std::vector<std::string> new_layers;
  ZemoScratch(KorvuEnv_ptr e, SymbTable_ptr table) : env(e), st(table) {
    for (const char* layer : {"model", "senvil_reserved_symbols_layer"})
      if (SymbTable_get_layer(st, layer) == nullptr) new_layers.emplace_back(layer);
  }
  ~ZemoScratch() {
    reset_input_file(node_env_options(env));
    if (root != nullptr) HrcNode_destroy_recur(root);
    if (module != nullptr) HrcNode_destroy_recur(module);
    if (compiler != nullptr) SenvilCompiler_destroy(compiler);
    SenvilCompileStruct_destroy(record);
    for (const char* tree : {SENVIL_PARSE_TREE, TESK_ZEMO_FILE_TREE})
      if (KorvuEnv_has_value(env, tree)) KorvuEnv_remove_value(env, tree);
    for (const std::string& name : new_layers)
      if (SymbLayer_ptr layer = SymbTable_get_layer(st, name.c_str()))
        SymbTable_remove_layer(st, layer);
  }
};

// The module of a leaf's zemo implementation (hybrid time), compiled and
// checked against the leaf as the implementation check reads it; its
// inputs become formal parameters.
HrcNode_ptr tesk2hrc_zemo2hrc(Tesk2Hrc_ptr self, TeskComponent_ptr component) {
  KorvuEnv_ptr env = t2h_env(self);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  node_ptr name = TeskComponent_get_name(component);
  auto* file = static_cast<string_ptr>(remove_assoc(self->component2impl, name));
  t2h_debug(self, "Trying to get component %N", name);
  auto* st = compile_env_symb_table(env);
  ZemoScratch s{env, st};
  const char* path = UStringMgr_get_string_text(file);
  set_input_file(node_env_options(env), path);
  const bool read = ErrorMgr_protect(errors, [&] {
    if (TeskImplementation_read_zemo_file(env, s.record, path, name) != 0)
      ErrorMgr_korvu_exit(errors, 1);
    s.compiler = SenvilCompiler_create(
        env, false, static_cast<node_ptr>(KorvuEnv_get_value(env, SENVIL_PARSE_TREE)));
    SenvilCompiler_construct_hierarchy(s.compiler);
    SenvilCompiler_populate_symbol_table(s.compiler);
    if (!SenvilCompiler_type_check(s.compiler)) ErrorMgr_error_type_system_violation(errors);
    s.root = HrcNode_recursive_copy(HRC_NODE(SenvilCompiler_get_hrc_node(s.compiler)));
    TeskImplementation_check_zemo_compatibility(env, component);
    node_ptr events = nullptr;
    s.module = tesk2hrc_extract_from_environment(self, s.root, &events);
    s.root = nullptr;
    name_leaf_modules(self, component, s.module);
    t2h_convert_inputs_into_formal_params(self, component, s.module);
    reach_process_symbols(self, s.module, events);
  });
  if (!read) ErrorMgr_korvu_exit(errors, 1);
  HrcNode_ptr module = s.module;
  s.module = nullptr;
  return module;
}

}  // namespace

HrcNode_ptr t2h_tesk2hrcnode_rec(Tesk2Hrc_ptr self, TeskComponent_ptr component) {
  KorvuEnv_ptr env = t2h_env(self);
  StreamMgr_ptr streams = node_env_streams(env);
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 0);
  auto say = [&](const char* fmt, node_ptr a = nullptr, node_ptr b = nullptr) {
    if (verbose) StreamMgr_nprint_error(streams, node_env_wff_printer(env), fmt, a, b);
  };
  StreamMgr_inc_indent_size(streams);
  HrcNode_ptr module = nullptr;
  try {
    say("Considering component %N\n", TeskComponent_get_name(component));
    if (TeskComponent_is_leaf(component)) {
      say("It is a leaf\n");
      const bool implemented =
          self->component2impl != nullptr &&
          find_assoc(self->component2impl, TeskComponent_get_name(component)) != nullptr;
      const bool hybrid = TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID;
      if (!implemented) {
        module = tesk2hrc_component2hrc(self, component);
        // Whole-architecture validation reads the constraint and properties
        // of a leaf through its refinement's defines.
        t2h_declare_refinement_defines(self, component, module);
      } else {
        const ErrorsAtMargin margin(env);
        module = hybrid ? tesk2hrc_zemo2hrc(self, component) : tesk2hrc_smv2hrc(self, component);
      }
      StreamMgr_dec_indent_size(streams);
      return module;
    }
    module = tesk2hrc_component2hrc(self, component);
    for (Oiter it = Olist_first(TeskComponent_get_sub_list(component)); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      node_ptr sub = static_cast<node_ptr>(Oiter_element(it));
      TeskComponent_ptr type = TeskSpec_get_subcomponent(self->spec, component, car(sub));
      say("Considering subcomponent instance %N of type %N\n", car(sub), cdr(sub));
      const bool known = self->built_nodes.count(type) != 0;
      say(known ? "It is already visited, get it and copy it\n" : "It is new\n");
      HrcNode_ptr child = HrcNode_recursive_copy(t2h_built_node(self, type, t2h_tesk2hrcnode_rec));
      HrcNode_link_nodes(module, child);
      HrcNode_set_instance_name(child, t2h_no_nil(self, car(sub)));
    }
    log3(self, "t2h_tesk2hrcnode_rec", "Instantiang %N and its children\n",
         TeskComponent_get_name(component));
    const bool async = TeskComponent_is_async(component);
    node_ptr st = stutter(self);
    if (async) {
      log3(self, "t2h_declare_stutter_var_in_children",
           "Adding the stutter variable in the leaf children of\n%N\n",
           TeskComponent_get_name(component));
      for (Siter c = Slist_first(HrcNode_get_child_hrc_nodes(module)); !Siter_is_end(c);
           c = Siter_next(c)) {
        HrcNode_ptr child = static_cast<HrcNode_ptr>(Siter_element(c));
        // A leaf's implementation may have modules of its own below it.
        TeskComponent_ptr type = tesk2hrc_hrc_to_tesk_component(self, child);
        if (TeskComponent_is_leaf(type) && HrcNode_find_formal_parameter(child, st) == nullptr) {
          HrcNode_add_formal_parameter(child, t2h_pair(self, st, nullptr));
        }
      }
      log3(self, "t2h_declare_stutter_var_in_children", "END\n");
    }
    t2h_process_behaviour(self, component, module);
    t2h_process_define(self, component, module);
    node_ptr constraint = TeskComponent_get_constraint(component);
    if (!ExprMgr_is_true(exprs(self), constraint)) {
      if (async && !TeskSpec_is_component_system(self->spec, component)) {
        constraint = TeskAsync_rewrite_with_stuttering(component, constraint);
      }
      tesk2hrc_formula2smv(self, module, t2h_no_nil(self, constraint));
    }
    for (Siter c = Slist_first(HrcNode_get_child_hrc_nodes(module)); !Siter_is_end(c);
         c = Siter_next(c)) {
      HrcNode_ptr child = static_cast<HrcNode_ptr>(Siter_element(c));
      TeskComponent_ptr type = tesk2hrc_hrc_to_tesk_component(self, child);
      if (async) t2h_apply_stuttering_to_trans(self, child, type);
      if (async && !TeskComponent_is_leaf(type) && !TeskComponent_is_async(type)) {
        t2h_stutter_subtree(self, child);
      }
      if (!TeskComponent_is_async(type) || !TeskComponent_is_refined(type)) continue;
      t2h_one_subcomponent_must_not_stutter(self, type, child, async);
      if (async && !TeskComponent_is_leaf(type))
        t2h_block_children_when_stuttering(self, type, child);
      t2h_add_fairness_on_stuttering(self, type, child);
    }
    if (TeskSpec_is_component_system(self->spec, component) && async &&
        TeskComponent_is_refined(component)) {
      t2h_one_subcomponent_must_not_stutter(self, component, module, false);
      t2h_add_fairness_on_stuttering(self, component, module);
    }
  } catch (...) {
    StreamMgr_dec_indent_size(streams);
    if (module != nullptr) HrcNode_destroy_recur(module);
    throw;
  }
  StreamMgr_dec_indent_size(streams);
  return module;
}
