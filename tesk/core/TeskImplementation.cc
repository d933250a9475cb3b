/*
 * Decides whether the implementation of a leaf component matches that component's interface, and
 * reads the file that pairs leaf components with implementation files. The compatibility check
 * looks at the module structure and the instance name, then resolves ports and parameters in main
 * and again in the module instance, and finally compares symbol counts. Mismatches are printed and
 * counted so that one run can show several, while a message of severity 0 ends the command at
 * once. Names, expressions and file names are compared by pointer, so they have to come from the
 * managers that keep a single copy of each.
 */
#include "tesk/core/TeskImplementation.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_set>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

node_ptr TeskImplementation_get_module_instance_name(KorvuEnv_ptr env,
                                                     const TeskComponent_ptr component) {
  return TeskImplementation_instance_name_of(env, TeskComponent_get_name(component));
}

node_ptr TeskImplementation_instance_name_of(KorvuEnv_ptr env, node_ptr component_name) {
  // The prefix is empty, so a component named pump gives pump_inst. The check of the instance's
  // name and the context used to resolve the module's symbols both come from here, which keeps
  // them in agreement.
  return Compile_Util_symbol_from_expr(env, component_name, "", "_inst");
}

namespace {

KorvuEnv_ptr env_of_component(TeskComponent_ptr component) {
  return node_env_of(component);
}

// A problem of the implementation, on the error stream at the left margin
// like the contract tool's other messages.
void report(KorvuEnv_ptr env, const char* fmt, ...) {
  // In fmt, %N takes a node and %s a C string, so a std::string has to go in through c_str().
  // Unlike a message of severity 0, this one returns, and the caller has to count the problem
  // itself.
  va_list args;
  va_start(args, fmt);
  Tesk_vprint_message(env, fmt, args);
  va_end(args);
}

std::string input_file(KorvuEnv_ptr env) {
  const char* file = get_input_file(node_env_options(env));
  // An unset option becomes empty text, so the result can go to %s without a null test.
  return file != nullptr ? file : "";
}

// The type of a symbol as its table has it: variables (and arrays of
// them) by declaration, everything else by the type checker.
SymbType_ptr type_in(SymbTable_ptr st, node_ptr name) {
  // Parameters are looked at before variables. One bound to a variable, an array or another
  // parameter takes that symbol's type, and the recursion follows a chain of parameters through
  // nested instances. One bound to any other expression falls through to the tests below.
  if (SymbTable_is_symbol_parameter(st, name)) {
    // A formal parameter has the declared type of the variable it stands for.
    node_ptr actual = ResolveSymbol_get_resolved_name(
        SymbTable_resolve_symbol(st, SymbTable_get_actual_parameter(st, name),
                                 SymbTable_get_actual_parameter_context(st, name)));
    if (SymbTable_is_symbol_var(st, actual) || SymbTable_is_symbol_variable_array(st, actual) ||
        SymbTable_is_symbol_parameter(st, actual)) {
      return type_in(st, actual);
    }
  }
  if (SymbTable_is_symbol_variable_array(st, name)) {
    return SymbTable_get_variable_array_type(st, name);
  }
  if (SymbTable_is_symbol_var(st, name)) return SymbTable_get_var_type(st, name);
  return TypeChecker_get_expression_type(SymbTable_get_type_checker(st), name, nullptr);
}

std::string sprint_type(KorvuEnv_ptr env, SymbType_ptr type) {
  if (type == nullptr) return "";
  // The printed text belongs to this function. It is copied into the result and then freed, so
  // callers have nothing to release.
  char* text = SymbType_sprint(type, node_env_wff_printer(env));
  std::string result = text != nullptr ? text : "";
  FREE(text);
  return result;
}

std::string sprint_expr(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string result = text != nullptr ? text : "";
  FREE(text);
  return result;
}

bool same_type(SymbType_ptr component_type, SymbType_ptr impl_type) {
  // Two unknown types count as the same type, so callers may go on with a null type after a match
  // and have to test for it.
  if (component_type == nullptr || impl_type == nullptr) return component_type == impl_type;
  // The allowance goes one way: a shared implementation type matches an unshared component type of
  // the same kind, while a shared component type is not matched by an unshared implementation
  // type.
  if (SymbType_is_memory_shared(impl_type) && !SymbType_is_memory_shared(component_type)) {
    component_type = SymbType_make_memory_shared(component_type);
  }
  return SymbType_equals(component_type, impl_type);
}

// The expression with every symbol of the component put into context.
node_ptr in_context(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr, node_ptr context) {
  if (expr == nullptr || context == nullptr) return expr;
  const int kind = node_get_type(expr);
  // Declared symbols are recognised before the leaf test, since a bare atom that names a symbol
  // must get the context too. A dotted or indexed name is prefixed as a whole and not entered.
  // With the context of pump_inst, a & b becomes pump_inst.a & pump_inst.b, while constants stay
  // as they are.
  if ((kind == ATOM || kind == DOT || kind == ARRAY) && SymbTable_is_symbol_declared(st, expr)) {
    return CompileFlatten_concat_contexts(env, context, expr);
  }
  if (node_is_leaf(expr)) return expr;
  // The node is rebuilt through the node manager, so an equal expression built elsewhere is the
  // same pointer. The comparison of define bodies depends on this.
  return NodeMgr_find_node(node_env_node_mgr(env), kind, in_context(env, st, car(expr), context),
                           in_context(env, st, cdr(expr), context));
}

bool in_set(int category, std::initializer_list<int> set) {
  for (int c : set) {
    if (c == category) return true;
  }
  return false;
}

// A define of the implementation standing for a port: an event may depend
// on inputs, anything else only on the state. A define of any other kind
// implements no port: a user's mistake, reported, not a program fault.
bool define_compatible(TeskComponent_ptr component, node_ptr symbol, node_ptr impl_name,
                       int impl_category) {
  const bool event = TeskEvent_is_symbol_event(component, symbol);
  // The answer depends on both the port and the category. Category 6 is accepted for an event and
  // refused for anything else, category 1 the other way round, and 16 is accepted for both. A
  // category in none of these lists reaches the message below, which ends the command, whereas a
  // plain refusal returns false and lets the caller describe the mismatch.
  if (event && in_set(impl_category, {6, 7, 8, 9, 10, 11, 16})) return true;
  if (event && in_set(impl_category, {1, 5})) return false;
  if (!event && in_set(impl_category, {6, 7, 8, 9, 10, 11})) return false;
  if (!event && in_set(impl_category, {1, 5, 16})) return true;
  KorvuEnv_ptr env = env_of_component(component);
  Tesk_warning_or_error_message(
      env, 0,
      "Error: the %s %N of component %N is implemented by %N, a %s, in file %s: no port can be "
      "implemented by such a definition\n",
      TeskComponent_is_symbol_port(component, symbol) ? "port" : "parameter", symbol,
      TeskComponent_get_name(component), impl_name,
      SymbTable_sprint_category(static_cast<SymbCategory>(impl_category)), input_file(env).c_str());
  return false;
}

bool is_stutter(TeskComponent_ptr component, node_ptr symbol) {
  return TeskAsync_is_declared_stutter_port(component, symbol);
}

void not_declared(TeskComponent_ptr component, node_ptr symbol) {
  KorvuEnv_ptr env = env_of_component(component);
  report(env,
         "Error: the %s %N of component %N is not declared in the\nimplementation in file %s\n",
         TeskComponent_is_symbol_port(component, symbol) ? "port" : "parameter", symbol,
         TeskComponent_get_name(component), input_file(env).c_str());
}

// Visits the ports and parameters of the component that are not array
// elements.
template <typename Visit>
void for_each_port(TeskComponent_ptr component, Visit&& visit) {
  for (node_ptr symbol : TeskCompSymbIter_symbols(component, TESK_ITER_LAYER_INTERFACE,
                                                  TESK_ITER_PORTS_AND_PARAMETERS)) {
    // An array is visited once as a whole and its elements are passed over, so a fault in an array
    // is counted once and not once per element.
    if (!TeskComponent_is_symbol_array_var_element(component, symbol)) visit(symbol);
  }
}

// The component's ports and parameters declared compatibly in the context:
// the number of problems, each reported. A symbol missing both in "main"
// and in its module is reported once, though it counts in each.
int check_symbols(TeskComponent_ptr component, SymbTable_ptr impl, node_ptr context,
                  std::unordered_set<node_ptr>& undeclared) {
  KorvuEnv_ptr env = env_of_component(component);
  int problems = 0;
  for_each_port(component, [&](node_ptr symbol) {
    // Component symbols may carry an empty context that names in the file lack, so it is stripped
    // before the lookup. A null context then resolves the name in main, and an instance name
    // resolves it inside the component's module.
    node_ptr name = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(
        impl, TeskNode_remove_nil_context_from_expr(env, symbol), context));
    if (SymbTable_is_symbol_declared(impl, name)) {
      problems +=
          TeskImplementation_is_tesk_var_compatible_with_impl_var(component, symbol, impl, context);
    } else if (!is_stutter(component, symbol)) {
      // The set decides only whether the message is printed, and the count goes up either way. A
      // port missing in both main and the module gives one message but makes both calls return a
      // nonzero count. A stutter port that is not declared is no problem at all.
      if (undeclared.insert(symbol).second) not_declared(component, symbol);
      ++problems;
    }
  });
  return problems;
}

bool is_plain_name(node_ptr n) {
  const int kind = node_get_type(n);
  // A dot with nothing on its left is still a plain name: it is the same symbol written with an
  // empty context.
  return kind == ATOM || (kind == DOT && car(n) == nullptr);
}

bool holds_event_clock(node_ptr expr) {
  return TeskNode_find_time_flow_operator(nullptr, expr, nullptr) != nullptr;
}

// What is wrong with the place of the component's module in the file, or
// null.
const char* structure_problem(TeskComponent_ptr component, HrcNode_ptr root) {
  // The tests build on each other: the module has to be found before its parent can be asked for.
  // A null result therefore also promises that the module exists, on which the instance name check
  // and the count check rely.
  if (Slist_get_size(HrcNode_get_child_hrc_nodes(root)) != 1) {
    return "Error: main module must have exactly one module instance.";
  }
  HrcNode_ptr module = HrcNode_find_hrc_node_by_mod_type(root, TeskComponent_get_name(component));
  if (module == nullptr) return "Error: there is no module named as the component.";
  if (HrcNode_get_parent(module) != root) {
    return "Error: the module corresponding to the component must be instantiated in main.";
  }
  return nullptr;
}

// The checks read the component's ports through the instance of its
// module named after the component: an instance named otherwise left every
// port and parameter "not declared", though the file declares them all.
// Fails the check at once, naming both names.
void instance_name_problem(TeskComponent_ptr component, HrcNode_ptr root) {
  KorvuEnv_ptr env = env_of_component(component);
  node_ptr expected = TeskImplementation_get_module_instance_name(env, component);
  // This is called only after the structure was found sound, so the module looked up for the
  // message below is not null.
  if (HrcNode_find_child_by_instance_name(root, expected) != nullptr) return;
  HrcNode_ptr module = HrcNode_find_hrc_node_by_mod_type(root, TeskComponent_get_name(component));
  Tesk_warning_or_error_message(
      env, 0,
      "Error: the instance of module %N in the main module of the implementation in file %s\nis "
      "named %N, but it must be named %N.\n",
      TeskComponent_get_name(component), input_file(env).c_str(), HrcNode_get_instance_name(module),
      expected);
}

bool interface_has_arrays(TeskComponent_ptr component) {
  bool arrays = false;
  for_each_port(component, [&](node_ptr symbol) {
    SymbTable_ptr st = TeskComponent_get_symb_table(component);
    if (SymbTable_is_symbol_variable_array(st, TeskSymbTable_resolve_symbol(st, symbol, nullptr))) {
      arrays = true;
    }
  });
  return arrays;
}

int interface_symbols(TeskComponent_ptr component) {
  return static_cast<int>(
      TeskCompSymbIter_symbols(component, TESK_ITER_LAYER_INTERFACE, TESK_ITER_ALL).size());
}

// The stutter event need not be implemented: it is counted out when an
// asynchronous composition gave the component one and the file's "main"
// does not declare it.
bool stutter_missing(TeskComponent_ptr component, HrcNode_ptr root) {
  // The null test comes first because a component outside an asynchronous composition may have no
  // stutter variable, and the later calls need one. A stutter declared as an input variable of
  // main is counted like any other symbol and gives false here.
  node_ptr stutter = TeskComponent_get_stutter_var(component);
  return stutter != nullptr && TeskComponent_is_symbol_declared(component, stutter) &&
         TeskAsync_is_declared_stutter_port(component, stutter) &&
         HrcNode_find_var(
             root, TeskNode_remove_nil_context_from_expr(env_of_component(component), stutter),
             IVAR) == nullptr;
}

void list_undeclared(TeskComponent_ptr component, Oiter it) {
  KorvuEnv_ptr env = env_of_component(component);
  for (; !Oiter_is_end(it); it = Oiter_next(it)) {
    // The iterators passed in yield pairs whose left side is the symbol's name, so one routine
    // serves variables, defines and formal parameters alike.
    node_ptr name = car(static_cast<node_ptr>(Oiter_element(it)));
    if (TeskComponent_is_symbol_declared(component, name)) continue;
    report(env, "%N\n", name);
  }
}

// The interface defines holding an event clock that the file's "main"
// leaves out, as a timed template does.
int clocked_defines_missing(TeskComponent_ptr component, HrcNode_ptr root) {
  KorvuEnv_ptr env = env_of_component(component);
  if (TeskTimeDomain_get_time_domain(env) != TESK_TIME_DOMAIN_TIMED) return 0;
  int missing = 0;
  for (node_ptr symbol :
       TeskCompSymbIter_symbols(component, TESK_ITER_LAYER_INTERFACE, TESK_ITER_DEFINES)) {
    // Expansion returns the very same pointer when no event clock is involved, so a changed
    // pointer is the test for a clocked define. A clocked define that main does declare is not
    // counted, since it also appears in main's own total.
    node_ptr expanded = TeskImplementation_expand_clocked_defines(component, symbol);
    if (expanded != symbol &&
        HrcNode_find_define(root, TeskNode_remove_nil_context_from_expr(env, symbol)) == nullptr) {
      ++missing;
    }
  }
  return missing;
}

bool main_declares(HrcNode_ptr root, node_ptr name) {
  if (HrcNode_find_define(root, name) != nullptr || HrcNode_find_var_all(root, name) != nullptr) {
    return true;
  }
  // Array defines are kept in a list of their own that the two lookups above do not cover, so it
  // is searched by comparing name pointers.
  for (Oiter it = HrcNode_get_array_defines_iter(root); !Oiter_is_end(it); it = Oiter_next(it)) {
    if (car(static_cast<node_ptr>(Oiter_element(it))) == name) return true;
  }
  return false;
}

// The interface defines the file's "main" leaves out. A count that failed
// only through them would otherwise list nothing, since every symbol of
// "main" is declared in the component; a left-out port or parameter was
// already named by its own error. Clocked defines a timed template may
// leave out are not listed.
void list_missing_defines(TeskComponent_ptr component, HrcNode_ptr root) {
  KorvuEnv_ptr env = env_of_component(component);
  const bool timed = TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_TIMED;
  bool header = false;
  for (node_ptr symbol :
       TeskCompSymbIter_symbols(component, TESK_ITER_LAYER_INTERFACE, TESK_ITER_DEFINES)) {
    node_ptr name = TeskNode_remove_nil_context_from_expr(env, symbol);
    if (main_declares(root, name)) continue;
    // This has to leave out the same defines that clocked_defines_missing subtracts from the
    // count. Otherwise a define that the count forgives would be listed here as an error.
    if (timed && TeskImplementation_expand_clocked_defines(component, symbol) != symbol) continue;
    // The header waits for the first define that is really missing, so a count that is off for
    // another reason prints no empty list.
    if (!header) {
      report(env,
             "Error: the following defines of component %N are not declared in the main module "
             "of the implementation in file %s:\n",
             TeskComponent_get_name(component), input_file(env).c_str());
      header = true;
    }
    report(env, "%N\n", name);
  }
}

// The counts of the file's "main" and of the component's module against
// the component's interface: the number of problems, each reported.
int check_counts(TeskComponent_ptr component, HrcNode_ptr root) {
  KorvuEnv_ptr env = env_of_component(component);
  const int stutter = stutter_missing(component, root) ? 1 : 0;
  int problems = 0;
  const int main_symbols = HrcNode_get_vars_num(root) + HrcNode_get_functions_num(root) +
                           HrcNode_get_defines_num(root) + HrcNode_get_array_defines_num(root);
  // Symbols that may be left out are subtracted before the comparison. With 7 interface symbols, a
  // stutter event missing from main and one clocked define left out, main must hold exactly 5.
  if (interface_symbols(component) - stutter - clocked_defines_missing(component, root) !=
      main_symbols) {
    report(env,
           "Error: the following symbols of the main module of the implementation "
           "in file %s are not declared in\ncomponent %N:\n",
           input_file(env).c_str(), TeskComponent_get_name(component));
    list_undeclared(component, HrcNode_get_state_variables_iter(root));
    list_undeclared(component, HrcNode_get_input_variables_iter(root));
    list_undeclared(component, HrcNode_get_frozen_variables_iter(root));
    list_undeclared(component, HrcNode_get_defines_iter(root));
    list_missing_defines(component, root);
    ++problems;
  }
  // The caller gets here only when the structure was found sound, so the module is there. Its
  // formal parameters are compared with the component's inputs, again without a missing stutter: 3
  // inputs, one of them such a stutter, call for 2 parameters.
  HrcNode_ptr module = HrcNode_find_hrc_node_by_mod_type(root, TeskComponent_get_name(component));
  const int inputs = TeskComponent_get_input_symbols_num(component) - stutter;
  if (inputs > HrcNode_get_formal_parameters_length(module)) {
    // Too few formal parameters: every one may be an input, and listing
    // those the component does not declare listed nothing.
    report(env,
           "Error: the following inputs of component %N are not formal parameters of the %N "
           "module\nof the implementation in file %s:\n",
           TeskComponent_get_name(component), TeskComponent_get_name(component),
           input_file(env).c_str());
    // The stutter is left out of the list only when it was also left out of the count. In the
    // other case the pointer is null and equals no symbol.
    node_ptr stutter_var = stutter != 0 ? TeskComponent_get_stutter_var(component) : nullptr;
    for_each_port(component, [&](node_ptr symbol) {
      if (!TeskComponent_is_input_symbol(component, symbol) || symbol == stutter_var) return;
      if (HrcNode_find_formal_parameter(
              module, TeskNode_remove_nil_context_from_expr(env, symbol)) != nullptr) {
        return;
      }
      report(env, "%N\n", symbol);
    });
    ++problems;
  } else if (inputs != HrcNode_get_formal_parameters_length(module)) {
    // There are more formal parameters than inputs here, so the surplus is on the module's side
    // and its parameters are the ones to search.
    report(env,
           "Error: the following formal parameters of the %N module of the "
           "implementation in file %s are not declared in\ncomponent %N:\n",
           TeskComponent_get_name(component), input_file(env).c_str(),
           TeskComponent_get_name(component));
    list_undeclared(component, HrcNode_get_formal_parameters_iter(module));
    ++problems;
  }
  return problems;
}

// The component and file of one line; false when the line is malformed.
bool parse_mapping_line(const std::string& line, std::string* component, std::string* file) {
  // For the line foo "a b.smv" the name ends at 3, the opening quote is at 4 and the closing one
  // at 12, so the file is the 7 characters from 5 on, a b.smv. The remainder from 13 holds only
  // the line end, and the line is accepted.
  size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  const size_t name_end = line.find(' ', at);
  *component = line.substr(at, name_end == std::string::npos ? std::string::npos : name_end - at);
  // The line end is cut off before the file field is read, so a carriage return or newline never
  // becomes part of a file name.
  const size_t eol = line.find_first_of("\r\n");
  std::string field = eol == std::string::npos ? line : line.substr(0, eol);
  // A name reaching the end of the line leaves no file field.
  if (name_end == std::string::npos || name_end >= field.size()) return false;
  at = field.find_first_not_of(' ', name_end);
  if (at == std::string::npos) return false;
  size_t rest;
  if (field[at] == '"' || field[at] == '\'') {
    // A quoted name ends at the next quote of the same kind, so the other kind may stand inside
    // it. Without a closing quote the name runs to the end of the line.
    const size_t close = field.find(field[at], at + 1);
    *file = field.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    rest = close == std::string::npos ? field.size() : close + 1;
  } else {
    const size_t end = field.find(' ', at);
    *file = field.substr(at, end == std::string::npos ? std::string::npos : end - at);
    rest = end == std::string::npos ? field.size() : end;
  }
  if (file->empty()) return false;
  // Only blanks and the line end may follow the file name. In foo a.smv b the scan resumes at 9,
  // finds b and rejects the line, which is why a name with spaces needs quotes.
  return line.find_first_not_of(" \r\n", rest) == std::string::npos;
}

}  // namespace

int TeskImplementation_is_tesk_var_compatible_with_impl_var(TeskComponent_ptr component,
                                                            node_ptr symbol, SymbTable_ptr impl,
                                                            node_ptr context) {
  KorvuEnv_ptr env = env_of_component(component);
  Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), node_env_options(env), 3,
               "Considering symbol\n%N\n", symbol);
  SymbTable_ptr own = TeskComponent_get_symb_table(component);
  node_ptr resolved = TeskSymbTable_resolve_symbol(own, symbol, nullptr);
  node_ptr name = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(
      impl, TeskNode_remove_nil_context_from_expr(env, resolved), context));
  SymbType_ptr own_type = type_in(own, resolved);
  SymbType_ptr impl_type = type_in(impl, name);
  const int own_category = SymbTable_get_symbol_category(own, resolved);
  const int impl_category = SymbTable_get_symbol_category(impl, name);
  const bool impl_define = SymbTable_is_symbol_define(impl, name);
  // Scalar defines and formal parameters are taken out, so the three flags do not overlap and the
  // branches below can test for either kind of define together.
  const bool impl_array_define = SymbTable_is_symbol_array_define(impl, name) && !impl_define &&
                                 !SymbTable_is_symbol_parameter(impl, name);
  const bool own_define = SymbTable_is_symbol_define(own, resolved);
  // A define of the component is never treated as an input, so it is left to the comparison of
  // bodies.
  const bool input = TeskComponent_is_input_symbol(component, symbol) && !own_define;
  // Hybrid time uses the rules of the deprecated format whatever the option says. These rules do
  // not depend on the context.
  const bool old = tesk_bool_option(env, TESK_OLD_SMV_FORMAT) ||
                   TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID;
  // What the implementation's symbol has to be, for the message when the
  // types agree and the kind of symbol does not.
  std::string needed;
  const std::string own_kind =
      std::string("a ") + SymbTable_sprint_category(static_cast<SymbCategory>(own_category));
  auto define_needed = [&] {
    needed = TeskEvent_is_symbol_event(component, symbol)
                 ? "a define implementing an event must read an input or a next value"
                 : "a define implementing it may not read an input or a next value";
  };
  bool compatible = false;
  // Types are settled first, and the kind of symbol matters only once they agree. The order of the
  // branches below counts too: a define of the component is judged by its body before the context
  // is considered, and main is handled before the module instance.
  if (!same_type(own_type, impl_type)) {
    compatible = false;
  } else if (old) {
    if (input) {
      compatible = own_category == impl_category;
      needed = "it must be " + own_kind;
    } else if (impl_define || impl_array_define) {
      // An output array connected element by element is written as an
      // array define (the system implementation does so), so an array
      // define implements a port here as it does in the current format.
      compatible = define_compatible(component, symbol, name, impl_category);
      define_needed();
    } else {
      compatible = own_category == impl_category;
      needed = "it must be " + own_kind;
    }
  } else if (own_define) {
    // A define must have the same body, not merely the same type. The component's body is moved
    // into the context first, because the implementation's flattened body names its symbols there.
    // In main the context is null and the body is compared as written.
    compatible =
        impl_define &&
        SymbTable_get_define_flatten_body(impl, name) ==
            in_context(env, own, SymbTable_get_define_flatten_body(own, resolved), context);
  } else if (context == nullptr) {
    if (input) {
      // A constant define stands for an input of a single-valued type.
      compatible = (impl_define && node_is_leaf(SymbTable_get_define_flatten_body(impl, name)) &&
                    own_type != nullptr && SymbType_is_enum(own_type) &&
                    cdr(SymbType_get_enum_type_values(own_type)) == nullptr) ||
                   own_category == impl_category;
      needed = "it must be " + own_kind;
    } else if (impl_define || impl_array_define) {
      compatible = define_compatible(component, symbol, name, impl_category);
      define_needed();
    } else {
      // The main module only passes on what the instance of the
      // component's module computes.
      node_ptr instance =
          NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr,
                            TeskImplementation_get_module_instance_name(env, component));
      // The result stays false on this path: a symbol of main that is neither an input nor a
      // define is refused even though its type fits. The message spells out the define that would
      // be accepted.
      needed = "the main module must define it from the component's instance:\nDEFINE " +
               sprint_expr(env, name) +
               " := " + sprint_expr(env, CompileFlatten_concat_contexts(env, instance, name)) + ";";
    }
  } else if (input) {
    // Inside the module an input has to arrive from outside, so a local variable or define of the
    // right type does not serve.
    compatible = SymbTable_is_symbol_parameter(impl, name);
    needed = "it must be a formal parameter of the component's module";
  } else if (impl_define || impl_array_define) {
    compatible = define_compatible(component, symbol, name, impl_category);
    define_needed();
  } else {
    compatible = own_category == impl_category;
    needed = "it must be " + own_kind;
  }
  if (compatible) return 0;
  // Defines get a message of their own because the reason text is not filled in for them.
  if (own_define) {
    report(env,
           "Error: mismatch between define %N of component %N and the symbol with "
           "the same name in the implementation\n",
           symbol, TeskComponent_get_name(component));
    return 1;
  }
  const std::string own_text = TeskEvent_is_symbol_event(component, symbol)
                                   ? std::string("event")
                                   : sprint_type(env, own_type);
  // Only ports have a direction, so a parameter is not asked for one and prints an empty word
  // instead.
  const char* direction = TeskComponent_is_symbol_port(component, symbol)
                              ? TeskComponent_get_var_direction_as_string(component, symbol)
                              : "";
  const char* kind = TeskComponent_is_symbol_port(component, symbol) ? "port" : "parameter";
  const char* impl_kind = SymbTable_sprint_category(static_cast<SymbCategory>(impl_category));
  // The types are compared again to choose the message. When they agree, the kind of symbol is the
  // fault and the reason collected above is printed; when they differ, both types are shown.
  if (same_type(own_type, impl_type)) {
    // "has type boolean while the implementation has ... type boolean"
    // named no fault at all: the kind of symbol is what is wrong.
    report(env,
           "Error: the %s %s %N of component %N has type %s, as has the\n%s with the same name "
           "in the implementation,\nbut %s\n",
           direction, kind, symbol, TeskComponent_get_name(component), own_text.c_str(), impl_kind,
           needed.c_str());
    return 1;
  }
  report(env,
         "Error: the %s %s %N of component %N has type %s while the\nimplementation has a %s with "
         "the same name with type %s\n",
         direction, kind, symbol, TeskComponent_get_name(component), own_text.c_str(), impl_kind,
         sprint_type(env, impl_type).c_str());
  return 1;
}

void TeskComponent_check_implementation_compatibility(TeskComponent_ptr component,
                                                      HrcNode_ptr root) {
  KorvuEnv_ptr env = env_of_component(component);
  SymbTable_ptr impl = HrcNode_get_symbol_table(root);
  const bool hybrid = TeskTimeDomain_get_time_domain(env) == TESK_TIME_DOMAIN_HYBRID;
  const bool old = tesk_bool_option(env, TESK_OLD_SMV_FORMAT);
  const std::string file = input_file(env);
  std::unordered_set<node_ptr> undeclared;
  const char* problem = structure_problem(component, root);
  // Without the instance of the component's module the names of the
  // file's "main" cannot be what the current format makes them (defines
  // over the instance): their errors would only hide the one fault.
  if (!old && problem != nullptr) {
    Tesk_warning_or_error_message(
        env, 0,
        "%s\nIf the model in file %s\nis written according to the deprecated format of tesk "
        "version <= 1.2.0,\nyou need to issue 'set %s' or update the model.\n",
        problem, file.c_str(), TESK_OLD_SMV_FORMAT);
  }
  if (!old && problem == nullptr) instance_name_problem(component, root);
  // The count is kept and not acted on yet, so the module's symbols can still be checked and a
  // single run reports faults of both contexts. Hybrid implementations are not checked in main.
  const int main_problems = hybrid ? 0 : check_symbols(component, impl, nullptr, undeclared);
  // The deprecated format is recognised by failing the structure test. A file that passes it while
  // the option is set is therefore in the current format, and the option is what has to change.
  if (old && problem == nullptr) {
    Tesk_warning_or_error_message(env, 0,
                                  "Error: the implementation in file %s\nis written according to "
                                  "format of tesk version > 1.2.0,\nbut %s has been set.\n",
                                  file.c_str(), TESK_OLD_SMV_FORMAT);
  }
  if (!old) {
    // The context is the instance name under an empty parent, the same form in which the symbol
    // table knows the symbols of an instance in main.
    node_ptr instance =
        NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr,
                          TeskImplementation_get_module_instance_name(env, component));
    // The set already filled by the check of main is passed on, so a symbol missing in both places
    // is not announced a second time.
    int problems = check_symbols(component, impl, instance, undeclared);
    // Counts are compared only when no port or parameter is an array, and not in hybrid time.
    if (!hybrid && !interface_has_arrays(component)) problems += check_counts(component, root);
    // The message is empty because the problems have already been printed; the call is there to
    // end the command.
    if (problems != 0) Tesk_warning_or_error_message(env, 0, "");
  }
  if (main_problems != 0) Tesk_warning_or_error_message(env, 0, "");
}

hash_ptr Tesk_read_component_impl_file(TeskSpec_ptr spec, FILE* file, bool warn) {
  KorvuEnv_ptr env = node_env_of(spec);
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  hash_ptr map = new_assoc();
  hash_ptr files = new_assoc();
  try {
    // Lines longer than the buffer are read in pieces, each taken as a line.
    char chunk[1025];
    while (fgets(chunk, sizeof chunk, file) != nullptr) {
      // Only a bare newline is skipped as an empty line. A line of blanks goes to the parser and
      // is rejected as malformed.
      if (strcmp(chunk, "\n") == 0) continue;
      std::string component_text, file_text;
      if (!parse_mapping_line(chunk, &component_text, &file_text)) {
        Tesk_warning_or_error_message(env, 0,
                                      "Error: the format of the mapping file is wrong.\nThe "
                                      "correct format is:\n(<KYV component name> +<SMV "
                                      "filename>\\n)+\n");
      }
      node_ptr name = sym_intern(env, component_text.c_str());
      // Interning gives equal file names the same pointer, so the comparisons below can use
      // pointers, and the map's values are not tied to the local text.
      node_ptr impl =
          reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, file_text.c_str()));
      TeskComponent_ptr component = TeskSpec_get_component(spec, name);
      if (component == nullptr) {
        Tesk_warning_or_error_message(
            env, 0, "Error: component %N does not belong to the kyv model\n", name);
      }
      node_ptr mapped = static_cast<node_ptr>(find_assoc(map, name));
      // A line that repeats an earlier pair exactly is accepted. The error is for the same
      // component with a different file.
      if (mapped != nullptr && mapped != impl) {
        Tesk_warning_or_error_message(env, 0, "Error: component %N mapped twice\n", name);
      }
      // The warning is limited to components not seen before. After a x.smv, the line b x.smv
      // warns, while a second a x.smv does not, since a is merely repeating its own file.
      if (mapped == nullptr && find_assoc(files, impl) != nullptr) {
        Tesk_warning_or_error_message(
            env, 1, "Warning: multiple components are mapped to the same file %s\n",
            file_text.c_str());
      }
      if (!TeskComponent_is_leaf(component)) {
        Tesk_warning_or_error_message(env, 0, "Error: component %N is not a leaf as it should be\n",
                                      name);
      }
      insert_assoc(map, name, impl);
      insert_assoc(files, impl, impl);
    }
    for (Oiter it = Olist_first(TeskSpec_get_component_list(spec)); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      TeskComponent_ptr component = static_cast<TeskComponent_ptr>(Oiter_element(it));
      if (!TeskComponent_is_leaf(component)) continue;
      // Composite components need no entry. With warn set every unmapped leaf is named and the map
      // is still returned; otherwise the first one ends the command.
      if (find_assoc(map, TeskComponent_get_name(component)) != nullptr) continue;
      Tesk_warning_or_error_message(env, warn ? 1 : 0,
                                    warn ? "Warning: the mapping file misses component %N\n"
                                         : "Error: the mapping file misses component %N\n",
                                    TeskComponent_get_name(component));
    }
  } catch (...) {
    // Errors leave by exception, so both tables are released before it is passed on. On success
    // the caller receives the map, and the table of files is dropped. The stream stays open for
    // whoever opened it.
    free_assoc(files);
    free_assoc(map);
    throw;
  }
  free_assoc(files);
  return map;
}

hash_ptr Tesk_read_component_impl_file_named(TeskSpec_ptr spec, const char* name,
                                             const char* unopened) {
  // A directory opens and reads as an empty map, which only warns.
  ErrorMgr_refuse_directory(node_env_error_mgr(node_env_of(spec)), name);
  FILE* f = fopen(name, "r");
  // Severity 0 does not come back, so the reader below is reached only with an open stream.
  if (f == nullptr) Tesk_warning_or_error_message(node_env_of(spec), 0, unopened, name);
  hash_ptr map = nullptr;
  // Errors in the mapping file pass through here as exceptions, so the stream is closed on this
  // way out as well as on the normal one.
  try {
    map = Tesk_read_component_impl_file(spec, f, true);
  } catch (...) {
    fclose(f);
    throw;
  }
  fclose(f);
  return map;
}

std::vector<node_ptr> Tesk_component_impl_map_keys(TeskSpec_ptr spec, hash_ptr map) {
  std::vector<node_ptr> keys;
  // The walk follows the component list and not the map, which fixes the order. Names without an
  // entry are passed over and a repeated name is added once.
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    node_ptr name = TeskComponent_get_name(TESK_COMPONENT(Oiter_element(it)));
    if (find_assoc(map, name) != nullptr &&
        std::find(keys.begin(), keys.end(), name) == keys.end()) {
      keys.push_back(name);
    }
  }
  std::vector<std::pair<std::string, node_ptr>> others;
  for (node_ptr key : tesk_assoc_keys(map)) {
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    // The text comes first in the pair so that sorting goes by it and not by the node's address,
    // which can change from run to run.
    others.emplace_back(sprint_expr(node_env_of(spec), key), key);
  }
  std::sort(others.begin(), others.end());
  for (const auto& other : others) keys.push_back(other.second);
  return keys;
}

node_ptr TeskImplementation_expand_clocked_defines(TeskComponent_ptr component, node_ptr expr) {
  if (expr == nullptr || node_is_leaf(expr)) return expr;
  if (is_plain_name(expr)) {
    if (!TeskComponent_is_symbol_define(component, expr)) return expr;
    // The body is expanded before it is searched, so a clock reached through nested defines is
    // found. If d is e & p and e holds a clock, d becomes its body with e replaced; if neither
    // holds one, the name d is kept. The recursion ends only because defines do not refer back to
    // themselves.
    node_ptr body = TeskImplementation_expand_clocked_defines(
        component, TeskComponent_get_define_body(component, expr));
    return holds_event_clock(body) ? body : expr;
  }
  const int kind = node_get_type(expr);
  // A dotted name's last name and a directed port are names of others.
  if (kind == TESK_DIRECTED_PORT || kind == DOT) return expr;
  node_ptr left = TeskImplementation_expand_clocked_defines(component, car(expr));
  node_ptr right = TeskImplementation_expand_clocked_defines(component, cdr(expr));
  // An untouched expression is returned as the same node. The callers that look for clocked
  // defines rely on this, since they compare the result with the symbol they passed in.
  if (left == car(expr) && right == cdr(expr)) return expr;
  return NodeMgr_find_node(node_env_node_mgr(env_of_component(component)), kind, left, right);
}
