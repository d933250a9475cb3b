#include "tesk/core/TeskSyntacticCheck.h"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

KorvuEnv_ptr object_env_of(const void* object) {
  return node_env_of(object);
}

// A message printed on the error stream, nodes by the expression printer.
void print_error_stream(KorvuEnv_ptr env, const char* fmt, va_list args) {
  OStream_ptr err = StreamMgr_get_error_ostream(node_env_streams(env));
  OStream_nvprintf(err, node_env_wff_printer(env), fmt, args);
  OStream_flush(err);
}

// Printed, then the check fails whatever the options.
[[noreturn]] void fail(KorvuEnv_ptr env, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  print_error_stream(env, fmt, args);
  va_end(args);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  UTIL_REACHED_INVALID_CODE();
}

// "Error at line N: " and the message when the declaration has a line,
// "Error: " and the message otherwise; then the check fails.
[[noreturn]] void fail_at(KorvuEnv_ptr env, int line, const char* fmt, ...) {
  if (line > 0) {
    StreamMgr_print_error(node_env_streams(env), "Error at line %d: ", line);
  } else {
    StreamMgr_print_error(node_env_streams(env), "Error: ");
  }
  va_list args;
  va_start(args, fmt);
  print_error_stream(env, fmt, args);
  va_end(args);
  fail(env, "");
}

// Always printed, never failing.
void notice(KorvuEnv_ptr env, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  print_error_stream(env, fmt, args);
  va_end(args);
}

std::string printed(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string result = text != nullptr ? text : "";
  FREE(text);
  return result;
}

std::vector<TeskComponent_ptr> spec_components_of(TeskSpec_ptr spec) {
  std::vector<TeskComponent_ptr> result;
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    result.push_back(TESK_COMPONENT(Oiter_element(it)));
  }
  return result;
}

template <typename T>
std::vector<T> olist_items(Olist_ptr list) {
  std::vector<T> items;
  OLIST_FOREACH(list, it) items.push_back(reinterpret_cast<T>(Oiter_element(it)));
  return items;
}

// The keys of a table in the order of their printed names, so that which of
// several faults is reported first does not depend on addresses.
std::vector<node_ptr> keys_by_name(KorvuEnv_ptr env, hash_ptr table) {
  std::vector<std::pair<std::string, node_ptr>> named;
  for (node_ptr key : tesk_assoc_keys(table)) named.emplace_back(printed(env, key), key);
  std::sort(named.begin(), named.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<node_ptr> keys;
  for (const auto& [text, key] : named) keys.push_back(key);
  return keys;
}

// The contexts of a name, from the outermost: a.b.x gives a, a.b.
std::vector<node_ptr> contexts_of(KorvuEnv_ptr env, node_ptr name) {
  std::vector<node_ptr> contexts;
  for (node_ptr ctx = TeskNode_pop_context(env, name); ctx != nullptr;
       ctx = TeskNode_pop_context(env, ctx)) {
    contexts.push_back(ctx);
  }
  std::reverse(contexts.begin(), contexts.end());
  return contexts;
}

// The last part of a dotted name (a dotted name with an empty context is
// its name); any other node is its own.
node_ptr last_part(node_ptr name) {
  if (name != nullptr && node_get_type(name) == DOT) return cdr(name);
  return name;
}

// The name without its last part, or none.
node_ptr name_context(node_ptr name) {
  if (name != nullptr && node_get_type(name) == DOT) return car(name);
  return nullptr;
}

int context_parts(node_ptr context) {
  int parts = 0;
  for (node_ptr n = context; n != nullptr; n = name_context(n)) ++parts;
  return parts;
}

}  // namespace

// ---------------------------------------------------------------------------
// Double definitions

void TeskSyntacticCheck_check_for_double_definition(KorvuEnv_ptr env, hash_ptr table,
                                                    node_ptr declaration) {
  node_ptr name = tesk_normalize(env, car(declaration));
  void* value = nullptr;
  if (st_lookup(table, name, &value) == 0) return;
  fail(env, "Error at line %d: duplicated declaration of %N\n", node_get_lineno(declaration), name);
}

void TeskSyntacticCheck_check_for_double_definition_inst_contract(KorvuEnv_ptr env, hash_ptr table,
                                                                  node_ptr name) {
  node_ptr normalized = tesk_normalize(env, name);
  void* value = nullptr;
  if (st_lookup(table, normalized, &value) == 0) return;
  fail(env, "Error at line %d: duplicated declaration of %N\n", node_get_lineno(name), normalized);
}

// ---------------------------------------------------------------------------
// Time interpretation

namespace {

// The hybrid layer's reserved name held by an option; its default where the
// layer has not registered the option.
node_ptr reserved_symbol(KorvuEnv_ptr env, const char* option, const char* fallback) {
  OptsHandler_ptr opts = node_env_options(env);
  const char* name = fallback;
  // The value is the option's own text, not a copy.
  if (OptsHandler_is_option_registered(opts, option)) {
    const char* value = OptsHandler_get_string_option_value(opts, option);
    if (value != nullptr) name = value;
  }
  return sym_intern(env, name);
}

}  // namespace

void TeskSyntacticCheck_check_time_options(KorvuEnv_ptr env) {
  if (tesk_bool_option(env, TESK_DISCRETE_TIME) && tesk_bool_option(env, TESK_TIMED)) {
    Tesk_warning_or_error_message(
        env, 0,
        "Error: both options -tesk-discrete-time and                                  "
        "-tesk-timed-domain are enabled\n");
  }
}

void TeskSyntacticCheck_check_time_interpretation(TeskSpec_ptr spec) {
  KorvuEnv_ptr env = object_env_of(spec);
  TeskSyntacticCheck_check_time_options(env);
  const bool d = tesk_bool_option(env, TESK_DISCRETE_TIME);
  const bool t = tesk_bool_option(env, TESK_TIMED);
  const bool rd = TeskSpec_is_required_discrete_time(spec);
  const bool rh = TeskSpec_is_required_hybrid_time(spec);
  const bool rt = TeskSpec_is_required_timed(spec);
  const bool id = TeskSpec_is_interpretable_over_discrete_time(spec);
  const bool it = TeskSpec_is_interpretable_over_timed(spec);
  const bool ih = TeskSpec_is_interpretable_over_hybrid_time(spec);
  auto error = [&](const char* fmt, const char* arg = nullptr) {
    Tesk_warning_or_error_message(env, 0, fmt, arg);
  };
  if (d && rh) {
    error(
        "Error: the model requires hybrid time interpretation, but -tesk-discrete-time has been "
        "set\n");
  }
  if (d && rt) {
    error(
        "Error: the model requires timed domain   interpretation, but -tesk-discrete-time has "
        "been set\n");
  }
  if (!d && rd) {
    error(
        "Error: the model requires discrete time interpretation, but -tesk-discrete-time has not "
        "been set\n");
  }
  if (t && (rd || rh)) {
    error(
        "Error: the model requires %s time interpretation, but -tesk-timed-domain has been "
        "set\n",
        rh ? "hybrid" : "discrete");
  }
  if (!t && rt) {
    error(
        "Error: the model requires timed domain interpretation, but -tesk-timed has not been "
        "set\n");
  }
  const char* discrete_why =
      "for the presence of continuous variables, or der and event clock operators, or timed "
      "operators";
  if (d && !id) {
    error(
        "Error: -tesk-discrete-time has been set, but the model cannot be interpreted\nover "
        "discrete time\n%s\n",
        discrete_why);
  }
  if (rd && !id) {
    error(
        "Error: the model requires discrete time interpretation, but it is not\ninterpretable "
        "over it\n%s\n",
        discrete_why);
  }
  const char* timed_why = "for the presence of continuous variables, or der";
  if (t && !it) {
    error(
        "Error: -tesk-timed-domain has been set, but the model cannot be interpreded\nover "
        "timed domain\n%s\n",
        timed_why);
  }
  if (rt && !it) {
    error(
        "Error: the model requires timed domain interpretation, but it is not\ninterpretable "
        "over it\n%s\n",
        timed_why);
  }
  const char* hybrid_why =
      "Error: function types and 'at next' or 'at last' operators or timed operators\nare not "
      "supported yet with hybrid time interpretation";
  if (!d && !t && !ih) error("%s.\n", hybrid_why);
  if (rh && !ih) error("%s, which is required by the model\n", hybrid_why);
  if (d) return;
  const node_ptr reserved[] = {reserved_symbol(env, "senvil_delta_symbol", "delta"),
                               reserved_symbol(env, "senvil_time_symbol", "time")};
  for (TeskComponent_ptr c : spec_components_of(spec)) {
    for (node_ptr name : reserved) {
      // The text names delta whichever of the two is declared.
      if (TeskComponent_is_symbol_declared(c, name))
        error("Error: `delta` is a reserved symbol in hybrid time interpretation.\n");
    }
  }
}

// ---------------------------------------------------------------------------
// The component tree

namespace {

struct TreeWalk {
  TeskSpec_ptr spec;
  KorvuEnv_ptr env;
  bool with_param_subs;
  std::unordered_set<TeskComponent_ptr> path;
  std::unordered_set<TeskComponent_ptr> done;  // subtrees already found sound
  std::unordered_set<TeskComponent_ptr> reached;

  struct Sub {
    node_ptr instance;
    node_ptr type_name;
    int line;  // of the declaration
  };

  // Every subcomponent declaration, in order.
  std::vector<Sub> subs_of(TeskComponent_ptr c) const {
    std::vector<Sub> subs;
    OLIST_FOREACH(TeskComponent_get_sub_list(c), it) {
      auto* sub = static_cast<node_ptr>(Oiter_element(it));
      subs.push_back({car(sub), cdr(sub), node_get_lineno(sub)});
    }
    if (!with_param_subs) return subs;
    OLIST_FOREACH(TeskComponent_get_param_sub_list(c), it) {
      auto* entry = static_cast<node_ptr>(Oiter_element(it));
      node_ptr instance = TeskComponent_get_param_sub_name(c, entry);
      subs.push_back(
          {instance, TeskComponent_get_param_sub_type(c, instance), node_get_lineno(car(entry))});
    }
    return subs;
  }

  // A subtree walked once without fault holds no cycle through any path,
  // so it is not walked again.
  void walk(TeskComponent_ptr c) {
    std::unordered_set<node_ptr> types;
    for (const auto& [instance, type_name, line] : subs_of(c)) {
      node_ptr normalized = tesk_normalize(env, type_name);
      if (!types.insert(normalized).second) continue;
      TeskComponent_ptr type = TeskSpec_get_component(spec, normalized);
      if (type == nullptr) {
        fail_at(env, line, "SUB definition of %N over non existing component %N\n", instance,
                normalized);
      }
      if (path.count(type) != 0) {
        fail_at(env, line, "circular definition of component %N.\n", TeskComponent_get_name(type));
      }
      reached.insert(type);
      if (done.count(type) != 0) continue;
      path.insert(type);
      walk(type);
      path.erase(type);
    }
    done.insert(c);
  }
};

// The refinement symbols are declared for every component type, so a
// cycle among the components the system does not reach would make that
// declaration endless: it is refused as a cycle in the tree is.
void walk_unreached(TreeWalk& walk, const std::vector<TeskComponent_ptr>& unreached) {
  for (TeskComponent_ptr c : unreached) {
    if (walk.done.count(c) != 0) continue;
    walk.path = {c};
    walk.walk(c);
  }
}

void check_tree(TeskSpec_ptr spec, bool complete) {
  KorvuEnv_ptr env = object_env_of(spec);
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  if (system == nullptr) fail(env, "Error: missing system component\n");
  TreeWalk walk{spec, env, !complete, {system}, {}, {system}};
  walk.walk(system);
  if (!complete) return;
  std::vector<TeskComponent_ptr> unreached;
  for (TeskComponent_ptr c : spec_components_of(spec)) {
    if (walk.reached.count(c) == 0) unreached.push_back(c);
  }
  if (unreached.empty()) return;
  notice(env,
         "Warning: the following component(s) do(es) not belong to the tree rooted in "
         "system:\n");
  for (TeskComponent_ptr c : unreached) notice(env, "%N\n", TeskComponent_get_name(c));
  Tesk_warning_or_error_message(env, 1, "");
  walk_unreached(walk, unreached);
}

}  // namespace

void TeskSyntacticCheck_check_tree_of_components(TeskSpec_ptr spec) {
  check_tree(spec, true);
}

void TeskSyntacticCheck_check_tree_of_param_components(TeskSpec_ptr spec) {
  check_tree(spec, false);
}

void TeskSyntacticCheck_check_unreached_param_components(TeskSpec_ptr spec) {
  KorvuEnv_ptr env = object_env_of(spec);
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  TreeWalk walk{spec, env, true, {system}, {}, {system}};
  if (system != nullptr) walk.walk(system);
  std::vector<TeskComponent_ptr> unreached;
  for (TeskComponent_ptr c : spec_components_of(spec)) {
    if (walk.reached.count(c) == 0) unreached.push_back(c);
  }
  walk_unreached(walk, unreached);
}

// ---------------------------------------------------------------------------
// Synchronous and asynchronous refinements

namespace {

enum Mark { NO_MARK = 0, SYNC = 1, ASYNC = 2, BOTH = 3 };

struct SyncWalk {
  TeskSpec_ptr spec;
  KorvuEnv_ptr env;
  std::unordered_map<TeskComponent_ptr, Mark> marks;
  bool conflict = false;

  // The types of the subcomponents; a model not instantiated yet (the
  // parametric refinement check) also has its guarded subcomponents and
  // subcomponent arrays, of which those that make no instance are none.
  std::vector<TeskComponent_ptr> sub_types(TeskComponent_ptr c) const {
    std::vector<TeskComponent_ptr> types;
    OLIST_FOREACH(TeskComponent_get_sub_list(c), it) {
      types.push_back(TeskSpec_get_component(spec, cdr(static_cast<node_ptr>(Oiter_element(it)))));
    }
    OLIST_FOREACH(TeskComponent_get_param_sub_list(c), it) {
      auto* entry = static_cast<node_ptr>(Oiter_element(it));
      if (car(entry) == nullptr || TeskComponent_param_sub_has_no_instance(entry)) continue;
      node_ptr instance = TeskComponent_get_param_sub_name(c, entry);
      types.push_back(TeskSpec_get_component(spec, TeskComponent_get_param_sub_type(c, instance)));
    }
    return types;
  }

  void walk(TeskComponent_ptr c) {
    const Mark wanted = TeskComponent_is_async(c) ? ASYNC : SYNC;
    for (TeskComponent_ptr type : sub_types(c)) {
      if (type == nullptr) continue;
      Mark& mark = marks[type];
      if (mark == NO_MARK) {
        mark = wanted;
        if (!conflict) walk(type);
      } else if (mark == BOTH) {
        conflict = true;
      } else if (mark != wanted) {
        Tesk_warning_or_error_message(
            env, 1, "Error: component type '%N' is part of both sync and async refinements.\n",
            TeskComponent_get_name(type));
        mark = BOTH;
        conflict = true;
      }
    }
  }
};

}  // namespace

void TeskSyntacticCheck_check_sync_async_refinement(TeskSpec_ptr spec) {
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  if (system == nullptr) return;
  SyncWalk walk{spec, object_env_of(spec), {}};
  walk.walk(system);
  if (walk.conflict) Tesk_warning_or_error_message(walk.env, 0, "");
}

// ---------------------------------------------------------------------------
// Stutter variable

namespace {

bool mentions_atom(KorvuEnv_ptr env, node_ptr e, node_ptr atom) {
  if (e == nullptr) return false;
  if (Node_is_symbol(e)) {
    return tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, e)) == atom;
  }
  if (node_is_leaf(e)) return false;
  return mentions_atom(env, car(e), atom) || mentions_atom(env, cdr(e), atom);
}

}  // namespace

void TeskSyntacticCheck_check_for_stutter_var(TeskComponent_ptr component) {
  KorvuEnv_ptr env = object_env_of(component);
  node_ptr stutter = TeskComponent_get_stutter_var(component);
  for (auto* contract : olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
    if (mentions_atom(env, TeskContract_get_assumption(contract), stutter) ||
        mentions_atom(env, TeskContract_get_guarantee(contract), stutter)) {
      Tesk_warning_or_error_message(env, 0,
                                    "Error: it is not allowed to refer to variable \"stutter\" in "
                                    "a contract of a component involved in an asynchronous "
                                    "refinement");
    }
  }
}

// ---------------------------------------------------------------------------
// Declarations

namespace {

struct DeclWalk {
  TeskSpec_ptr spec;
  TeskComponent_ptr component;
  KorvuEnv_ptr env;
  bool interface_only;
  // The line the messages name when the walked nodes are shared ones (a
  // define's body), which carry the line of whoever made them first.
  int line = 0;

  // The answers by define and depth, so that each body of a chain of
  // defines is read once per depth it is reached at.
  mutable std::map<std::pair<node_ptr, int>, bool> constant_defines{};
  // Every report stops the walk, so a node walked once holds none for a
  // later visit: max, min, abs and ?: name their operands twice, and a
  // walk per path takes exponentially long. The copies that name a
  // define's line share it (what holds no report holds none on any line).
  std::shared_ptr<std::unordered_set<node_ptr>> walked =
      std::make_shared<std::unordered_set<node_ptr>>();

  // A symbol followed through define bodies; plus infinity is no constant.
  bool is_integer_constant(node_ptr e, int depth = 0) const {
    if (e == nullptr) return true;
    if (depth > 1000) return false;
    if (Node_is_symbol(e)) {
      if (!TeskComponent_is_symbol_define(component, e)) return false;
      const auto key = std::make_pair(e, depth);
      if (auto it = constant_defines.find(key); it != constant_defines.end()) return it->second;
      const bool constant =
          is_integer_constant(TeskComponent_get_define_body(component, e), depth + 1);
      constant_defines.emplace(key, constant);
      return constant;
    }
    if (node_get_type(e) == PLUS_INFINITY) return false;
    if (node_is_leaf(e)) return node_get_type(e) == NUMBER;
    return is_integer_constant(car(e), depth) && is_integer_constant(cdr(e), depth);
  }

  void mark_range(node_ptr range) const {
    if (range == nullptr) return;
    const bool constant = node_get_type(range) == TWODOTS && is_integer_constant(car(range)) &&
                          is_integer_constant(cdr(range));
    if (!constant && !TeskSpec_is_there_timed_op(spec)) TeskSpec_set_is_there_timed_op(spec);
    if (!TeskSpec_is_there_within_op(spec)) TeskSpec_set_is_there_within_op(spec);
  }

  int line_at(node_ptr n) const { return line > 0 ? line : node_get_lineno(n); }

  void check_symbol(node_ptr n, node_ptr parent) const {
    node_ptr name = TeskComponent_get_name(component);
    if (TeskComponent_is_symbol_declared(component, n) ||
        TeskComponent_is_symbol_operation(component, n)) {
      if (interface_only) TeskSyntacticCheck_check_interface_symbol(component, n, line_at(n));
      return;
    }
    SymbTable_ptr st = TeskComponent_get_symb_table(component);
    ResolveSymbol_ptr rs =
        SymbTable_resolve_symbol(st, ExprMgr_simplify(wff_env_expr_mgr(env), st, n), nullptr);
    if (!TeskComponent_is_symbol_operation(component, n) && !ResolveSymbol_is_undefined(rs) &&
        !ResolveSymbol_is_defined(rs)) {
      Tesk_warning_or_error_message(env, 0, "Error: %s: symbol %N resolution failed\n",
                                    "tsc_check_var_decls_rec", n);
    }
    node_ptr resolved = ResolveSymbol_get_resolved_name(rs);
    if (TeskSyntacticCheck_check_symbol_comp_instance(component, resolved)) {
      node_ptr instance = contexts_of(env, TeskNode_remove_nil_context_from_expr(env, resolved))[0];
      const int at = line_at(n);
      if (at > 0) {
        Tesk_warning_or_error_message(env, 0,
                                      "Error: at line %d: reference to non existing subcomponent "
                                      "%N\nin the definition of symbol %N\n",
                                      at, instance, n);
      }
      Tesk_warning_or_error_message(
          env, 0,
          "Error: reference to non existing subcomponent %N\nin the definition of symbol %N\n",
          instance, n);
    }
    if (line > 0 || node_get_lineno(n) > 0) {
      fail(env, "Error: at line %d: undefined symbol \"%N\" in component %N.\n",
           line > 0 ? line : node_get_lineno(parent), n, name);
    }
    fail(env, "Error: undefined symbol \"%N\" in component %N.\n", n, name);
  }

  void walk(node_ptr e, node_ptr parent) const {
    while (e != nullptr) {
      if (!walked->insert(e).second) return;
      switch (node_get_type(e)) {
        case ATOM:
        case DOT:
          check_symbol(e, parent);
          return;
        case G:
        case F:
        case H:
        case O:
          walk(car(e), e);
          mark_range(cdr(e));
          break;
        case BOUNDED_S:
        case BOUNDED_U:
          mark_range(cdr(e));
          walk(car(e), e);
          break;
        case X_TILDE:
        case Y_TILDE:
          if (!TeskSpec_is_there_timed_op(spec)) TeskSpec_set_is_there_timed_op(spec);
          parent = e;
          e = car(e);
          continue;
        case PLUS_INFINITY:
        case TESK_BIG_OR:
        case TESK_BIG_AND:
          return;
        case TESK_DER:
        case TESK_TIME_UNTIL:
        case TESK_TIME_SINCE:
          parent = e;
          e = car(e);
          continue;
        default:
          if (node_is_leaf(e)) return;
          walk(car(e), e);
          break;
      }
      parent = e;
      e = cdr(e);
    }
  }
};

// The reference check of the names of a validation-property formula.
struct RefWalk {
  TeskSpec_ptr spec;
  TeskComponent_ptr component;
  KorvuEnv_ptr env;
  node_ptr property;
  bool allow_declared;

  bool is_formula_part(node_ptr part) const {
    node_ptr p = tesk_normalize(env, part);
    return p == sym_intern(env, "ASSUMPTION") || p == sym_intern(env, "GUARANTEE") ||
           p == sym_intern(env, "NORM_GUARANTEE");
  }

  void check_formula_id(node_ptr name) const {
    node_ptr prefix = car(name);
    node_ptr path = name_context(prefix);
    node_ptr contract = last_part(prefix);
    TeskComponent_ptr current = component;
    if (path != nullptr) {
      // The owner of the contract is the component reached by all but the
      // last part of the path; that last part is an instance of it.
      node_ptr owner_path = name_context(path);
      node_ptr owner_instance = last_part(path);
      if (owner_path != nullptr) {
        current = TeskSpec_get_subsubcomponent_by_symbol(spec, component, owner_path);
        if (current == nullptr) {
          Tesk_warning_or_error_message(
              env, 0, "Error: reference to non existing instance %N in property %N.\n", owner_path,
              property);
        }
      }
      if (tesk_normalize(env, owner_instance) == TeskComponent_get_name(current)) {
        if (TeskComponent_get_contract(current, tesk_normalize(env, contract)) == nullptr) {
          Tesk_warning_or_error_message(
              env, 0,
              "Error: reference to non existing contract %N in property %N for component %N. \n",
              contract, property, TeskComponent_get_name(current));
        }
        return;
      }
      if (TeskComponent_get_sub_type_name(current, owner_instance) == nullptr) {
        Tesk_warning_or_error_message(
            env, 0, "Error: reference to non existing instance %N in property %N\n", owner_instance,
            property);
      }
      TeskComponent_ptr type = TeskSpec_get_subcomponent(spec, current, owner_instance);
      if (type == nullptr) {
        Tesk_warning_or_error_message(
            env, 0, "Error: reference to non existing instance %N in property %N\n", owner_instance,
            property);
      }
      current = type;
    }
    if (TeskComponent_get_contract(current, tesk_normalize(env, contract)) == nullptr) {
      if (path == nullptr) {
        Tesk_warning_or_error_message(
            env, 0,
            "Error: reference to non existing contract %N in property %N for component %N. \n",
            contract, property, TeskComponent_get_name(current));
      }
      Tesk_warning_or_error_message(
          env, 0, "Error: reference to non existing contract %N in property %N on component %N.\n",
          contract, property, TeskComponent_get_name(current));
    }
  }

  // Each report stops the check, so a part walked to its end holds none
  // for a later visit: max, min, abs and ?: name their operands twice.
  std::unordered_set<node_ptr> walked{};

  void walk(node_ptr e) {
    if (e == nullptr || node_is_leaf(e) || !walked.insert(e).second) return;
    const int kind = node_get_type(e);
    if (kind == ATOM || kind == DOT) {
      if (TeskComponent_is_symbol_define(component, e)) return;
      if (allow_declared && TeskComponent_is_symbol_declared(component, e)) return;
      if (kind == DOT && car(e) != nullptr && is_formula_part(cdr(e))) {
        check_formula_id(e);
        return;
      }
      if (!TeskSyntacticCheck_is_prop_ltlspec(spec, component, e)) {
        Tesk_warning_or_error_message(env, 0,
                                      "Error: invalid reference %N in formula %N in property %N.\n",
                                      last_part(e), e, property);
      }
      return;
    }
    walk(car(e));
    walk(cdr(e));
  }
};

// The reference check; its own error is followed by the general one.
void check_property_refs(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr expr,
                         node_ptr property, bool allow_declared) {
  KorvuEnv_ptr env = object_env_of(spec);
  RefWalk walk{spec, component, env, property, allow_declared};
  if (!ErrorMgr_protect(node_env_error_mgr(env), [&] { walk.walk(expr); })) {
    Tesk_warning_or_error_message(env, 0,
                                  "Error: an error ocurred during tesk_check_validation_prop \n");
  }
}

// An element of a subcomponent array, named by a number, that the array's
// size, once known, does not reach: no instance has that name.
bool outside_known_array(TeskComponent_ptr component, node_ptr element) {
  if (node_get_type(element) != ARRAY || cdr(element) == nullptr ||
      node_get_type(cdr(element)) != NUMBER ||
      !TeskComponent_is_subcomponent_array(component, element)) {
    return false;
  }
  const int size = TeskComponent_get_sub_array_size(component, element);
  const int index = node_get_int(cdr(element));
  return size >= 0 && (index < 0 || index >= size);
}

void check_refinedby_element(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr element,
                             bool allow_param, int line) {
  KorvuEnv_ptr env = object_env_of(spec);
  node_ptr context = name_context(element);
  node_ptr contract = tesk_normalize(env, last_part(element));
  auto has_contract = [&](TeskComponent_ptr c) {
    if (TeskComponent_get_contract(c, contract) != nullptr) return true;
    if (!allow_param) return false;
    // A contract indexed over a range becomes one contract per index, named
    // c[k]: its name alone names none of them, and every configuration
    // would refuse the reference.
    ParamTeskContract_ptr p = TeskComponent_get_param_contract(c, contract);
    return p != nullptr && ParamTeskContract_get_index_var(p) == nullptr;
  };
  TeskComponent_ptr owner = component;
  if (context != nullptr && context_parts(context) >= 2) {
    owner = TeskSpec_get_subsubcomponent_by_symbol(spec, component, context);
    if (owner == nullptr) {
      fail_at(env, line, "sub-subcomponent \"%N\" has not been defined in component %N.\n", context,
              TeskComponent_get_name(component));
    }
  } else if (context != nullptr) {
    // Once the architecture is defined, an element of a subcomponent array
    // is named by a number: a computed or symbolic index names no instance
    // (the lookup would take it for any element of the array).
    const bool symbolic_element =
        !allow_param && node_get_type(context) == ARRAY &&
        (cdr(context) == nullptr || node_get_type(cdr(context)) != NUMBER);
    owner = symbolic_element ? nullptr : TeskSpec_get_subcomponent(spec, component, context);
    if (owner == nullptr) {
      if (allow_param && TeskComponent_is_param_subcomponent(component, context) &&
          !outside_known_array(component, context)) {
        // The instances exist only for some values, but their type is
        // known: its contracts are the ones they can be refined by.
        TeskComponent_ptr type = TeskSpec_get_param_subcomponent(spec, component, context);
        if (type != nullptr && !has_contract(type)) {
          fail_at(env, line, "reference to non existing contract \"%N\" in component %N.\n",
                  contract, TeskComponent_get_name(type));
        }
        return;
      }
      fail_at(env, line, "subcomponent \"%N\" has not been defined in component %N.\n", context,
              TeskComponent_get_name(component));
    }
  }
  if (!has_contract(owner)) {
    fail_at(env, line, "reference to non existing contract \"%N\" in component %N.\n",
            context != nullptr ? contract : element, TeskComponent_get_name(owner));
  }
  // A contract is refined by the contracts of its subcomponents: one of
  // the component's own has no instance to be checked in, and the
  // refinement checker could not place it.
  if (context == nullptr) {
    fail_at(env, line,
            "refining contract %N is a contract of component %N itself, not of a subcomponent\n",
            element, TeskComponent_get_name(component));
  }
}

void check_component_declarations(TeskSpec_ptr spec, TeskComponent_ptr c) {
  KorvuEnv_ptr env = object_env_of(spec);
  const DeclWalk any{spec, c, env, false};
  const DeclWalk iface{spec, c, env, true};
  for (auto* connection : olist_items<node_ptr>(TeskComponent_get_connection_list(c))) {
    any.walk(connection, connection);
  }
  for (const auto& [layer, walk] :
       {std::pair<uint32_t, const DeclWalk*>{TESK_ITER_LAYER_INTERFACE, &iface},
        {TESK_ITER_LAYER_REFINEMENT, &any}}) {
    // Collected first: a failing walk leaves no iterator behind.
    for (node_ptr define : TeskCompSymbIter_symbols(c, layer, TESK_ITER_DEFINES)) {
      DeclWalk at = *walk;
      at.line = TeskComponent_get_define_line(c, define);
      node_ptr body = TeskComponent_get_define_body(c, define);
      at.walk(body, body);
    }
  }
  for (node_ptr contract : keys_by_name(env, TeskComponent_get_refine_assoc(c))) {
    TeskSyntacticCheck_check_refinedby_symbol(c, contract);
    const int line = TeskComponent_get_refinedby_line(c, contract);
    auto* refiners = static_cast<Set_t>(find_assoc(TeskComponent_get_refine_assoc(c), contract));
    for (Set_Iterator_t r = Set_GetFirstIter(refiners); !Set_IsEndIter(r); r = Set_GetNextIter(r)) {
      check_refinedby_element(spec, c, static_cast<node_ptr>(Set_GetMember(refiners, r)), false,
                              line);
    }
  }
  for (auto* contract : olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(c))) {
    iface.walk(TeskContract_get_assumption(contract), TeskContract_get_assumption(contract));
    iface.walk(TeskContract_get_guarantee(contract), TeskContract_get_guarantee(contract));
  }
  for (auto* assertion : olist_items<node_ptr>(TeskComponent_get_ltlspec_list(c))) {
    iface.walk(cdr(car(assertion)), car(assertion));
  }
  for (auto* assertion : olist_items<node_ptr>(TeskComponent_get_ltlspec_ref_list(c))) {
    any.walk(cdr(car(assertion)), car(assertion));
  }
  any.walk(TeskComponent_get_constraint(c), TeskComponent_get_constraint(c));
  hash_ptr props = TeskComponent_get_validation_props_assoc(c);
  for (node_ptr key : keys_by_name(env, props)) {
    auto* prop = static_cast<TeskValidationProp_ptr>(find_assoc(props, key));
    node_ptr name = TeskValidationProp_get_prop_id(prop);
    OLIST_FOREACH(TeskValidationProp_get_props(prop), it) {
      check_property_refs(spec, c, static_cast<node_ptr>(Oiter_element(it)), name, false);
    }
    if (TeskValidationProp_get_validation_type(prop) != TESK_VALIDATION_CONSISTENCY) {
      check_property_refs(spec, c, TeskValidationProp_get_assertion(prop), name, true);
    }
  }
  HrcNode_ptr behaviour = TeskComponent_get_behaviour(c);
  if (behaviour == nullptr) return;
  for (Oiter (*iter)(const HrcNode_ptr) :
       {HrcNode_get_trans_exprs_iter, HrcNode_get_init_exprs_iter, HrcNode_get_invar_exprs_iter,
        HrcNode_get_justice_exprs_iter}) {
    for (Oiter it = iter(behaviour); !Oiter_is_end(it); it = Oiter_next(it)) {
      auto* expr = static_cast<node_ptr>(Oiter_element(it));
      any.walk(expr, expr);
    }
  }
}

}  // namespace

void TeskSyntacticCheck_refuse_non_interface_symbol(TeskComponent_ptr component, node_ptr name,
                                                    int line) {
  KorvuEnv_ptr env = object_env_of(component);
  node_ptr owner = TeskComponent_get_name(component);
  if (line > 0) {
    Tesk_warning_or_error_message(
        env, 0, "%s: at line %d: non interface symbol \"%N\"\nis referenced in component %N\n",
        "Error", line, name, owner);
  }
  Tesk_warning_or_error_message(env, 0,
                                "%s: non interface symbol \"%N\"\nis referenced in component %N\n",
                                "Error", name, owner);
}

void TeskSyntacticCheck_check_interface_symbol(TeskComponent_ptr component, node_ptr name,
                                               int line) {
  if (!TeskComponent_is_symbol_declared(component, name) &&
      !TeskComponent_is_symbol_operation(component, name)) {
    return;
  }
  if (TeskComponent_is_interface_symbol(component, name)) return;
  TeskSyntacticCheck_refuse_non_interface_symbol(component, name, line);
}

void TeskSyntacticCheck_check_declarations(TeskSpec_ptr spec) {
  for (TeskComponent_ptr c : spec_components_of(spec)) check_component_declarations(spec, c);
}

void TeskSyntacticCheck_check_local_var_decls(TeskSpec_ptr spec, TeskComponent_ptr component,
                                              node_ptr expr) {
  const DeclWalk walk{spec, component, object_env_of(spec), true};
  walk.walk(expr, expr);
}

void TeskSyntacticCheck_check_refinement_var_decls(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                   node_ptr expr) {
  const DeclWalk walk{spec, component, object_env_of(spec), false};
  walk.walk(expr, expr);
}

void TeskSyntacticCheck_check_property(TeskSpec_ptr spec, TeskComponent_ptr component,
                                       node_ptr expr, node_ptr property_name, bool allow_declared) {
  check_property_refs(spec, component, expr, property_name, allow_declared);
}

bool TeskSyntacticCheck_is_prop_ltlspec(TeskSpec_ptr spec, TeskComponent_ptr component,
                                        node_ptr name) {
  KorvuEnv_ptr env = object_env_of(spec);
  name = TeskNode_remove_nil_context_from_expr(env, tesk_normalize(env, name));
  TeskComponent_ptr current = component;
  for (node_ptr context : contexts_of(env, name)) {
    node_ptr part = last_part(context);
    if (tesk_normalize(env, part) == TeskComponent_get_name(current)) continue;
    current = TeskSpec_get_subcomponent(spec, current, part);
    if (current == nullptr) return false;
  }
  return TeskComponent_get_assertion(current, last_part(name), 0) != nullptr;
}

bool TeskSyntacticCheck_is_validation_prop_declared(TeskComponent_ptr component, const char* name) {
  return TeskComponent_get_validation_prop(component, name) != nullptr;
}

void TeskSyntacticCheck_check_refinedby_symbol(TeskComponent_ptr component,
                                               node_ptr contract_name) {
  if (TeskSyntacticCheck_is_contract_defined(component, contract_name)) return;
  fail_at(object_env_of(component), TeskComponent_get_refinedby_line(component, contract_name),
          "refined contract %N has not been defined in component %N\n", contract_name,
          TeskComponent_get_name(component));
}

bool TeskSyntacticCheck_is_contract_defined(TeskComponent_ptr component, node_ptr name) {
  KorvuEnv_ptr env = object_env_of(component);
  if (name == nullptr) return false;
  if (Node_is_symbol(name)) {
    return TeskComponent_get_contract(component, tesk_normalize(env, name)) != nullptr;
  }
  // A parametric refined-by element: its head, or the head's first element.
  node_ptr head = car(name);
  if (head != nullptr && node_get_type(head) == CONS) head = car(head);
  return TeskComponent_get_param_contract(component, head) != nullptr;
}

void TeskSyntacticCheck_check_refinedby_decl(TeskSpec_ptr spec, TeskComponent_ptr component,
                                             node_ptr element, int line) {
  check_refinedby_element(spec, component, element, false, line);
}

void TeskSyntacticCheck_check_refinedby_element(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                node_ptr element, bool allow_param, int line) {
  check_refinedby_element(spec, component, element, allow_param, line);
}

bool TeskSyntacticCheck_check_symbol_comp_instance(TeskComponent_ptr component, node_ptr name) {
  KorvuEnv_ptr env = object_env_of(component);
  if (name == nullptr) return false;
  std::vector<node_ptr> contexts =
      contexts_of(env, TeskNode_remove_nil_context_from_expr(env, name));
  if (contexts.empty()) return false;
  node_ptr instance = contexts[0];
  return TeskComponent_get_sub_type_name(component, instance) == nullptr &&
         !TeskComponent_is_param_subcomponent(component, instance);
}

namespace {

// A dotted name is answered by the component and not walked further. The
// walk ends at the first name found, so a node met again holds none: a
// formula with its defines expanded shares their bodies, and is walked as
// the graph it is rather than as its far larger tree.
template <typename Query>
bool contains_names(TeskComponent_ptr component, node_ptr expr, Query&& query,
                    std::unordered_set<node_ptr>& seen) {
  if (expr == nullptr || node_is_leaf(expr)) return false;
  if (node_get_type(expr) == ATOM) return false;
  if (node_get_type(expr) == DOT) return car(expr) != nullptr && query(component, expr);
  if (!seen.insert(expr).second) return false;
  return contains_names(component, car(expr), query, seen) ||
         contains_names(component, cdr(expr), query, seen);
}

}  // namespace

bool TeskSyntacticCheck_contains_subcomponent_symbols(TeskComponent_ptr component, node_ptr expr) {
  std::unordered_set<node_ptr> seen;
  return contains_names(component, expr, TeskComponent_is_subcomponent_symbol, seen);
}

bool TeskSyntacticCheck_contains_subsubcomponent_symbols(TeskComponent_ptr component,
                                                         node_ptr expr) {
  std::unordered_set<node_ptr> seen;
  return contains_names(component, expr, TeskComponent_is_sub_subcomponent_symbol, seen);
}

// ---------------------------------------------------------------------------
// Connection directions

namespace {

// Without the symbol table (parametric connections, checked before the
// subcomponents' symbols are declared), the predicates read the
// declarations: the parametric direction of a name, of the array's name
// for an indexed access.
struct DirectionCheck {
  TeskSpec_ptr spec;
  TeskComponent_ptr component;
  KorvuEnv_ptr env;
  int line;
  bool from_declarations = false;
  // The defines whose bodies were walked without a message, with the least
  // depth they were walked at: a visit as deep or deeper finds nothing
  // either, and a chain of defines that each name the previous one twice
  // is not walked once per path through it. A body that warns is walked at
  // every visit, so that the messages stay those of each occurrence.
  mutable std::unordered_map<node_ptr, int> quiet_defines{};
  // The same for the nodes of an expression: max, min, abs and ?: name
  // their operands twice.
  mutable std::unordered_map<node_ptr, int> quiet_nodes{};
  mutable int messages = 0;

  bool is_sub(node_ptr n) const {
    return from_declarations ? TeskSpec_is_subcomponent_symbol_no_st(spec, component, n)
                             : TeskSpec_is_subcomponent_symbol(spec, component, n);
  }
  bool is_sub_sub(node_ptr n) const {
    return from_declarations ? TeskSpec_is_sub_subcomponent_symbol_no_st(spec, component, n)
                             : TeskSpec_is_sub_subcomponent_symbol(spec, component, n);
  }
  bool is_refinement(node_ptr n) const {
    if (!from_declarations) return TeskSpec_is_refinement_symbol(spec, component, n);
    if (is_sub(n) || is_sub_sub(n)) return false;
    if (is_behaviour_variable(n)) return true;
    return (TeskComponent_is_symbol_declared(component, n) ||
            TeskSpec_is_symbol_operation(spec, component, n)) &&
           TeskSpec_is_refinement_symbol(spec, component, n);
  }
  // The behaviour's variables enter the symbol table only with the complete
  // compilation, after the directions of a parametric architecture are
  // checked: until then a variable, or an element of one, is known by the
  // behaviour's declarations.
  bool is_behaviour_variable(node_ptr n) const {
    HrcNode_ptr behaviour = TeskComponent_get_behaviour(component);
    if (behaviour == nullptr || n == nullptr) return false;
    while (n != nullptr && node_get_type(n) == ARRAY) n = car(n);
    node_ptr name = tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, n));
    for (Oiter it = HrcNode_get_state_variables_iter(behaviour); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      node_ptr var = car(static_cast<node_ptr>(Oiter_element(it)));
      if (tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, var)) == name) {
        return true;
      }
    }
    return false;
  }
  int direction(node_ptr n) const {
    if (!from_declarations) return TeskSpec_get_var_direction(spec, component, n);
    node_ptr name = n != nullptr && node_get_type(n) == ARRAY ? car(n) : n;
    return TeskSpec_get_param_var_direction(spec, component, name);
  }
  TeskOperation_ptr operation(node_ptr n) const {
    if (!TeskSpec_is_symbol_operation(spec, component, n)) return nullptr;
    return TeskSpec_get_component_operation(spec, component, n);
  }
  void warn(const char* fmt, node_ptr n) const {
    ++messages;
    Tesk_warning_or_error_message(env, 1, fmt, line, n);
  }
  void error(const char* fmt, node_ptr n) const {
    Tesk_warning_or_error_message(env, 0, fmt, line, n);
  }

  void left(node_ptr l) const {
    if (is_sub_sub(l)) {
      error(
          "Error at line %d:\nsubsubcomponent symbol %N cannot be the left side of a "
          "CONNECTION\n",
          l);
    }
    if (TeskOperation_ptr op = operation(l)) {
      if (TeskOperation_type_is(op, TESK_REQUIRED) && !is_sub(l)) {
        warn(
            "Warning at line %d:\nREQUIRED operation %N belonging to the refined component "
            "should not be the left side of a CONNECTION\n",
            l);
      } else if (TeskOperation_type_is(op, TESK_PROVIDED) && is_sub(l)) {
        warn(
            "Warning at line %d:\nPROVIDED operation %N belonging to a sub-component should "
            "not be the left side of a CONNECTION\n",
            l);
      }
      return;
    }
    if (is_refinement(l)) {
      error("Error at line %d:\nRefinement symbol %N cannot be the left side of a CONNECTION\n", l);
    }
    const int d = direction(l);
    if (d == TESK_DIRECTION_INPUT && !is_sub(l)) {
      warn(
          "Warning at line %d:\nINPUT port %N belonging to the refined component should not be "
          "the left side of a CONNECTION\n",
          l);
    } else if (d == TESK_DIRECTION_OUTPUT && is_sub(l)) {
      warn(
          "Warning at line %d:\nOUTPUT port %N belonging to a sub-component should not be the "
          "left side of a CONNECTION\n",
          l);
    } else if (d != TESK_DIRECTION_INPUT && d != TESK_DIRECTION_OUTPUT) {
      warn("Warning at line %d:\nport %N should have a direction\n", l);
    }
  }

  // The rows are read on r and name shown (an element picked at run time
  // is checked as its array).
  void port_rows(node_ptr r, node_ptr shown) const {
    const int d = direction(r);
    if (d == TESK_DIRECTION_INPUT && is_sub(r)) {
      warn(
          "Warning at line %d:\nINPUT port %N belonging to a sub-component should not be the "
          "right side of a CONNECTION\n",
          shown);
    } else if (d == TESK_DIRECTION_OUTPUT && !is_sub(r)) {
      warn(
          "Warning at line %d:\nOUTPUT port %N belonging to the refined component should not be "
          "the right side of a CONNECTION\n",
          shown);
    } else if (d != TESK_DIRECTION_INPUT && d != TESK_DIRECTION_OUTPUT) {
      warn("Warning at line %d:\nport %N should have a direction\n", shown);
    }
  }
  void port_rows(node_ptr r) const { port_rows(r, r); }

  bool is_constant(node_ptr e) const {
    if (e == nullptr) return true;
    if (Node_is_symbol(e)) return TeskComponent_is_symbol_constant(component, e);
    return node_is_leaf(e);
  }

  bool is_global_name(node_ptr e) const {
    void* value = nullptr;
    return node_get_type(e) == ATOM &&
           st_lookup(TeskSpec_get_simple_symb_table(spec), tesk_normalize(env, e), &value) != 0;
  }

  // An element picked at run time is no declared symbol: it reads its
  // array, checked by the array's rows, and whatever its index reads.
  void walk_element(node_ptr e, int depth) const {
    walk_expr(cdr(e), depth + 1);
    node_ptr array = car(e);
    if (is_constant(array) || is_global_name(array) ||
        TeskComponent_is_symbol_define(component, array)) {
      walk_expr(array, depth + 1);
      return;
    }
    if (!is_refinement(array)) port_rows(array, e);
  }

  void walk_expr(node_ptr e, int depth) const {
    if (e == nullptr || depth > 1000) return;
    if (TeskComponent_is_element_picked_at_run_time(component, e)) {
      walk_element(e, depth);
      return;
    }
    if (Node_is_symbol(e)) {
      if (is_constant(e) || is_global_name(e)) return;
      if (TeskComponent_is_symbol_define(component, e)) {
        auto quiet = quiet_defines.find(e);
        if (quiet != quiet_defines.end() && quiet->second <= depth) return;
        const int before = messages;
        walk_expr(TeskComponent_get_define_body(component, e), depth + 1);
        if (messages == before) quiet_defines[e] = depth;
        return;
      }
      if (is_refinement(e)) return;
      port_rows(e);
      return;
    }
    if (node_is_leaf(e)) return;
    auto quiet = quiet_nodes.find(e);
    if (quiet != quiet_nodes.end() && quiet->second <= depth) return;
    const int before = messages;
    walk_expr(car(e), depth);
    walk_expr(cdr(e), depth);
    if (messages == before) quiet_nodes[e] = depth;
  }

  void right(node_ptr r) const {
    if (is_constant(r)) return;
    if (!Node_is_symbol(r) || TeskComponent_is_symbol_define(component, r) ||
        TeskComponent_is_element_picked_at_run_time(component, r)) {
      walk_expr(r, 0);
      return;
    }
    if (is_sub_sub(r)) {
      error(
          "Error at line %d:\nsubsubcomponent symbol %N cannot be the right side of a "
          "CONNECTION\n",
          r);
    }
    if (TeskOperation_ptr op = operation(r)) {
      if (TeskOperation_type_is(op, TESK_PROVIDED) && !is_sub(r)) {
        warn(
            "Warning at line %d:\nPROVIDED operation %N belonging to the refined component "
            "should not be the right side of a CONNECTION\n",
            r);
      } else if (TeskOperation_type_is(op, TESK_REQUIRED) && is_sub(r)) {
        warn(
            "Warning at line %d:\nREQUIRED operation %N belonging to a sub-component should not "
            "be the right side of a CONNECTION\n",
            r);
      }
      return;
    }
    if (is_refinement(r)) return;
    port_rows(r);
  }
};

}  // namespace

void TeskSyntacticCheck_check_connection_sides(TeskSpec_ptr spec, TeskComponent_ptr component,
                                               node_ptr left, node_ptr right, int line,
                                               bool from_declarations) {
  const DirectionCheck check{spec, component, object_env_of(spec), line, from_declarations};
  check.left(left);
  check.right(right);
}

void TeskSyntacticCheck_connection_direction(TeskSpec_ptr spec) {
  const std::unordered_set<TeskComponent_ptr> reached = TeskSpec_get_reached_components(spec, true);
  for (TeskComponent_ptr c : spec_components_of(spec)) {
    // Nothing sizes or decides the parametric subcomponents of a type the
    // system does not reach, so their elements are not declared: the
    // directions are read from the declarations, as for the contract model
    // before its instantiation. Any element of an array has the direction
    // of its type's port, so no size is needed.
    const bool from_declarations =
        reached.count(c) == 0 && !Olist_is_empty(TeskComponent_get_param_sub_list(c));
    for (auto* connection : olist_items<node_ptr>(TeskComponent_get_connection_list(c))) {
      const DirectionCheck check{spec, c, object_env_of(spec), node_get_lineno(connection),
                                 from_declarations};
      check.left(car(connection));
      check.right(cdr(connection));
    }
  }
}

// ---------------------------------------------------------------------------
// Events and next

namespace {

struct EventCheck {
  TeskComponent_ptr component;
  KorvuEnv_ptr env;
  // A define's body, and a node of a formula, is walked once per walk: a
  // chain of defines that each name the previous one twice, or nested max,
  // min, abs and ?: that name their operands twice, would otherwise be
  // walked exponentially often. The walks that report stop at their first
  // report, so a part walked once without one holds none for a later visit
  // either.
  // Answers by define and depth (the walks stop past a depth, so a deeper
  // visit may see less).
  mutable std::map<std::pair<node_ptr, int>, bool> next_event_of{};
  mutable std::unordered_set<node_ptr> defines_in_progress{};
  mutable int cycles_met = 0;
  // The least depth each body was walked at; a visit as deep or deeper
  // finds nothing the first did not.
  mutable std::unordered_map<node_ptr, int> clocks_walked{};
  mutable std::unordered_map<node_ptr, int> operands_walked{};
  mutable std::unordered_map<node_ptr, int> nexts_walked{};

  static bool first_visit(std::unordered_map<node_ptr, int>& walked, node_ptr e, int depth) {
    auto [it, fresh] = walked.emplace(e, depth);
    if (fresh) return true;
    if (it->second <= depth) return false;
    it->second = depth;
    return true;
  }

  bool is_define(node_ptr e) const {
    return Node_is_symbol(e) && TeskComponent_is_symbol_define(component, e);
  }
  bool is_event(node_ptr e) const {
    return Node_is_symbol(e) && TeskComponent_is_symbol_declared(component, e) &&
           TeskEvent_is_symbol_event(component, e);
  }

  // Contains next or an event port, define bodies followed.
  bool is_next_event(node_ptr e, int depth = 0) const {
    if (e == nullptr || depth > 1000) return false;
    if (node_get_type(e) == NEXT) return true;
    if (Node_is_symbol(e)) {
      if (is_define(e)) {
        // A define reached again from its own body adds nothing there; a
        // body that met one is not answered from memory, as its answer
        // lacks what the define in progress still holds.
        const auto key = std::make_pair(e, depth);
        if (auto it = next_event_of.find(key); it != next_event_of.end()) return it->second;
        if (defines_in_progress.count(e) != 0) {
          ++cycles_met;
          return false;
        }
        defines_in_progress.insert(e);
        const int cycles_before = cycles_met;
        const bool found = is_next_event(TeskComponent_get_define_body(component, e), depth + 1);
        defines_in_progress.erase(e);
        if (found || cycles_met == cycles_before) next_event_of.emplace(key, found);
        return found;
      }
      return is_event(e);
    }
    if (node_is_leaf(e)) return false;
    // Operands named twice (max, min, abs, ?:) are answered once, on the
    // terms of a define's answer.
    const auto key = std::make_pair(e, depth);
    if (auto it = next_event_of.find(key); it != next_event_of.end()) return it->second;
    const int cycles_before = cycles_met;
    const bool found = is_next_event(car(e), depth) || is_next_event(cdr(e), depth);
    if (found || cycles_met == cycles_before) next_event_of.emplace(key, found);
    return found;
  }

  void clock_operands(node_ptr e, int depth = 0) const {
    if (e == nullptr || depth > 1000) return;
    if (Node_is_symbol(e)) {
      if (is_define(e) && first_visit(clocks_walked, e, depth)) {
        clock_operands(TeskComponent_get_define_body(component, e), depth + 1);
      }
      return;
    }
    if (node_is_leaf(e) || !first_visit(clocks_walked, e, depth)) return;
    const int kind = node_get_type(e);
    if ((kind == TESK_TIME_UNTIL || kind == TESK_TIME_SINCE) && !is_next_event(car(e))) {
      fail(env, "%s at line %d: %s%N\n", "Error", node_get_lineno(e),
           "event clock operator over a non next boolean expression\n", e);
    }
    clock_operands(car(e), depth);
    clock_operands(cdr(e), depth);
  }

  // Inside the operand of next: no event port, and no next met through a
  // define (the reader refuses one written in place).
  void next_operand(node_ptr e, node_ptr outer, int depth) const {
    if (e == nullptr || depth > 1000) return;
    if (Node_is_symbol(e)) {
      if (is_define(e)) {
        if (first_visit(operands_walked, e, depth)) {
          next_operand(TeskComponent_get_define_body(component, e), outer, depth + 1);
        }
      } else if (is_event(e)) {
        fail(env, "%s at line %d: %s%N\n", "Error", node_get_lineno(outer),
             "event port inside a next operator\n", e);
      }
      return;
    }
    if (node_is_leaf(e) || !first_visit(operands_walked, e, depth)) return;
    if (node_get_type(e) == NEXT) {
      fail(env, "%s at line %d: %s%N\n", "Error", node_get_lineno(outer),
           "next operator inside a next operator\n", e);
    }
    next_operand(car(e), outer, depth);
    next_operand(cdr(e), outer, depth);
  }

  void nexts(node_ptr e, int depth = 0) const {
    if (e == nullptr || depth > 1000) return;
    if (Node_is_symbol(e)) {
      if (is_define(e) && first_visit(nexts_walked, e, depth)) {
        nexts(TeskComponent_get_define_body(component, e), depth + 1);
      }
      return;
    }
    if (node_is_leaf(e) || !first_visit(nexts_walked, e, depth)) return;
    if (node_get_type(e) == NEXT) {
      next_operand(car(e), e, depth);
      return;
    }
    nexts(car(e), depth);
    nexts(cdr(e), depth);
  }
};

}  // namespace

void TeskSyntacticCheck_event_type(TeskSpec_ptr spec) {
  KorvuEnv_ptr env = object_env_of(spec);
  for (TeskComponent_ptr c : spec_components_of(spec)) {
    const EventCheck check{c, env};
    std::vector<node_ptr> connections = olist_items<node_ptr>(TeskComponent_get_connection_list(c));
    for (node_ptr connection : connections) {
      node_ptr target = car(connection);
      node_ptr source = cdr(connection);
      if (check.is_event(target)) {
        if (!Hreltl_isCorrectExp(
                source, HRELTL_ALLOW_NEXT | HRELTL_ALLOW_PREDICATE | HRELTL_ALLOW_BOOLEAN) ||
            !check.is_next_event(source)) {
          // In kyv text: nested max and min are written once each.
          TeskSpec_with_kyv_syntax(env, [&] {
            notice(env, "%s at line %d: %s%N\n", "Warning", node_get_lineno(connection),
                   "CONNECTION between an event and a non next/event boolean expression\n",
                   connection);
          });
        }
      } else if (!Hreltl_isCorrectExp(
                     source, HRELTL_IN_TERM | HRELTL_ALLOW_PREDICATE | HRELTL_ALLOW_BOOLEAN) ||
                 check.is_next_event(source)) {
        TeskSpec_with_kyv_syntax(env, [&] {
          notice(env, "%s at line %d: %s%N\n", "Warning", node_get_lineno(connection),
                 "CONNECTION between a non event and a next/event expression\n", connection);
        });
      }
    }
    for (auto* contract : olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(c))) {
      check.clock_operands(TeskContract_get_assumption(contract));
      check.clock_operands(TeskContract_get_guarantee(contract));
    }
    for (node_ptr connection : connections) check.clock_operands(cdr(connection));
    check.clock_operands(TeskComponent_get_constraint(c));
    // The formulas as written, so that a report names the line of its next.
    for (auto* contract : olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(c))) {
      check.nexts(TeskContract_get_assumption(contract));
      check.nexts(TeskContract_get_guarantee(contract));
    }
    for (auto* assertion : olist_items<node_ptr>(TeskComponent_get_ltlspec_ref_list(c))) {
      check.nexts(cdr(car(assertion)));
    }
    for (auto* assertion : olist_items<node_ptr>(TeskComponent_get_ltlspec_list(c))) {
      check.nexts(cdr(car(assertion)));
    }
    for (node_ptr connection : connections) check.nexts(connection);
    check.nexts(TeskComponent_get_constraint(c));
    // The formulas of validation properties too: a next around an event
    // clock over a next stopped the engines with an internal error.
    for (TeskValidationProp_ptr prop : TeskComponent_get_validation_props(c)) {
      check.nexts(TeskValidationProp_get_assertion(prop));
    }
  }
}

// ---------------------------------------------------------------------------
// Connections of refined components

namespace {

// The names that the bodies of the defines among names read, followed
// through the defines they read in turn, resolved in the defines' contexts.
std::unordered_set<node_ptr> read_through_defines(TeskComponent_ptr c,
                                                  const std::vector<node_ptr>& names) {
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  std::unordered_set<node_ptr> reads;
  std::unordered_set<node_ptr> seen;
  std::vector<node_ptr> pending = names;
  while (!pending.empty()) {
    node_ptr name = pending.back();
    pending.pop_back();
    if (!SymbTable_is_symbol_define(st, name) || !seen.insert(name).second) continue;
    node_ptr context = SymbTable_get_define_context(st, name);
    Set_t vars = Tesk_get_vars_in_formula(c, SymbTable_get_define_body(st, name));
    std::vector<node_ptr> members;
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      members.push_back(static_cast<node_ptr>(Set_GetMember(vars, it)));
    }
    Set_ReleaseSet(vars);
    for (node_ptr var : members) {
      node_ptr resolved = TeskSymbTable_resolve_symbol(st, var, context);
      reads.insert(resolved);
      pending.push_back(resolved);
    }
  }
  return reads;
}

// An element is connected when an array holding it is: for an array of
// arrays that is also a row connected whole, not only the outermost array.
bool within_read_array(node_ptr element, const std::unordered_set<node_ptr>& read) {
  for (node_ptr n = element; n != nullptr && node_get_type(n) == ARRAY; n = car(n)) {
    if (read.count(car(n)) != 0) return true;
  }
  return false;
}

void check_component_connections(TeskSpec_ptr spec, TeskComponent_ptr c) {
  KorvuEnv_ptr env = object_env_of(spec);
  Logger_ptr log = tesk_logger(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  OptsHandler_ptr opts = node_env_options(env);
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  Logger_vnlog(log, printer, opts, 3, "Considering component %N\n", TeskComponent_get_name(c));
  std::unordered_set<node_ptr> referenced;
  std::unordered_set<node_ptr> read;  // referenced, and read through defines
  for (auto* connection : olist_items<node_ptr>(TeskComponent_get_connection_list(c))) {
    Logger_vnlog(log, printer, opts, 3, "Considering define %N\n", connection);
    node_ptr target = TeskSymbTable_resolve_symbol(st, car(connection), nullptr);
    if (referenced.count(target) != 0) {
      Tesk_warning_or_error_message(env, 0,
                                    "\nError: in component %N, symbol %N is referenced in\n%N\nbut "
                                    "is has been already referenced\n\n",
                                    TeskComponent_get_name(c), target, connection);
    }
    referenced.insert(target);
    Set_t vars = Tesk_get_vars_in_formula(c, cdr(connection));
    std::vector<node_ptr> sources;
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      sources.push_back(TeskSymbTable_resolve_symbol(
          st, static_cast<node_ptr>(Set_GetMember(vars, it)), nullptr));
    }
    Set_ReleaseSet(vars);
    if (std::find(sources.begin(), sources.end(), target) != sources.end()) {
      Tesk_warning_or_error_message(env, 0, "Error: Circular definition of %N\n", target);
    }
    referenced.insert(sources.begin(), sources.end());
    // A port that a connection reads through a define is connected too; the
    // define's body is no right side for the checks above.
    const std::unordered_set<node_ptr> through = read_through_defines(c, sources);
    read.insert(through.begin(), through.end());
  }
  read.insert(referenced.begin(), referenced.end());
  std::vector<node_ptr> unconnected;
  for (const char* layer_name : {TESK_COMPONENT_INTERFACE_LAYER, TESK_SUB_COMPONENTS_LAYER}) {
    SymbLayer_ptr layer = SymbTable_get_layer(st, layer_name);
    if (layer == nullptr) continue;
    SymbLayerIter it;
    for (SymbLayer_gen_iter(layer, &it, STT_VAR | STT_VARIABLE_ARRAY);
         !SymbLayer_iter_is_end(layer, &it); SymbLayer_iter_next(layer, &it)) {
      node_ptr port = SymbLayer_iter_get_symbol(layer, &it);
      if (read.count(port) != 0 || SymbTable_is_symbol_variable_array(st, port) ||
          TeskAsync_is_declared_stutter_symbol(spec, c, port)) {
        continue;
      }
      if (SymbTable_is_symbol_array_var_element(st, port) && within_read_array(port, read)) {
        continue;
      }
      unconnected.push_back(port);
    }
  }
  if (opt_verbose_level_ge(opts, 3)) {
    Logger_log(log, "The set of referenced symbols\n");
    for (node_ptr n : referenced) notice(env, "%N\n", n);
  }
  if (unconnected.empty()) return;
  notice(env, "Warning: in the refinement of component %N the following ports are not connected:\n",
         TeskComponent_get_name(c));
  for (node_ptr port : unconnected) {
    const int d = TeskSpec_get_var_direction(spec, c, port);
    if (d != TESK_DIRECTION_INPUT && d != TESK_DIRECTION_OUTPUT) continue;
    notice(env, "%s port %N\n", TeskComponent_port_direction_to_str(d),
           TeskNode_remove_nil_context_from_expr(env, port));
  }
  Tesk_warning_or_error_message(env, 1, "");
}

}  // namespace

void TeskSyntacticCheck_connection(TeskSpec_ptr spec) {
  for (TeskComponent_ptr c : spec_components_of(spec)) {
    if (TeskComponent_is_refined(c)) check_component_connections(spec, c);
  }
}
