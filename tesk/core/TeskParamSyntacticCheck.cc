#include "tesk/core/TeskParamSyntacticCheck.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TypeCheckerTesk.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamNodes.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskArchParamHandler.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

// Printed straight on the error stream: fails whatever the options say.
template <typename... Args>
[[noreturn]] void fatal(KorvuEnv_ptr env, const char* fmt, Args... args) {
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), fmt, args...);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

template <typename... Args>
void error(KorvuEnv_ptr env, const char* fmt, Args... args) {
  Tesk_warning_or_error_message(env, 0, fmt, args...);
}

// What print writes, as a string.
template <typename Print>
std::string printed(Print print) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  print(out);
  fclose(out);
  std::string result(text != nullptr ? text : "");
  free(text);
  return result;
}

// A contract header as the contract language writes it.
std::string header_text(KorvuEnv_ptr env, node_ptr head) {
  return printed([&](FILE* out) {
    ParamNodes_print_param_contract_head(env, head, node_env_wff_printer(env), out);
  });
}

int line_of(node_ptr n) {
  return n != nullptr ? node_get_lineno(n) : 0;
}

std::vector<node_ptr> vars_of(KorvuEnv_ptr env, node_ptr e) {
  Set_t vars = Set_MakeEmpty();
  tesk_utils_get_vars_on_expr(env, e, &vars);
  std::vector<node_ptr> result = tesk_set_members(vars);
  Set_ReleaseSet(vars);
  return result;
}

bool is_false(KorvuEnv_ptr env, node_ptr guard) {
  return guard != nullptr && ExprMgr_is_false(wff_env_expr_mgr(env), guard);
}

bool is_declared_parameter(TeskComponent_ptr c, node_ptr name) {
  return TeskComponent_is_symbol_declared(c, name) && TeskComponent_is_symbol_parameter(c, name);
}

struct Checker {
  TeskSpec_ptr spec;
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  TeskComponent_ptr component = nullptr;  // the component type being checked

  bool same_name(node_ptr a, node_ptr b) const { return sym_names_are_equal(env, a, b); }
  bool contains(const std::vector<node_ptr>& names, node_ptr name) const {
    for (node_ptr n : names) {
      if (same_name(n, name)) return true;
    }
    return false;
  }
  bool in_table(hash_ptr table, node_ptr name) const {
    void* value = nullptr;
    node_ptr key = tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, name));
    return table != nullptr && st_lookup(table, key, &value) != 0;
  }

  // The scope check of one expression: every name it uses is defined where
  // it is used.
  struct Scope {
    const Checker& checker;
    node_ptr whole;
    bool iteratives_allowed;
    std::vector<node_ptr> indexes;
    // The line the messages name, when the expression's own nodes are
    // shared ones that carry the line of whoever made them first.
    int line = 0;
    // A contract's formula (or an interface define's body): the
    // component's own names are its interface's only, as in the check of
    // the built model. That walk refuses nothing else: the scope check has
    // walked the formulas already, and the defines are left to the
    // checks that read them.
    bool interface_only = false;

    int line_at(node_ptr n) const { return line != 0 ? line : line_of(n); }

    // Every report stops the check, so a node checked once in the same
    // place (component, instance and index names) holds none for a later
    // visit: max, min, abs and ?: name their operands twice, and a walk
    // per path takes exponentially long. Inside an iterative formula the
    // index names differ from those the answers were kept under, and
    // nothing is kept.
    struct Visit {
      TeskComponent_ptr current;
      node_ptr e;
      TeskComponent_ptr outer;
      bool operator==(const Visit&) const = default;
    };
    struct VisitHash {
      size_t operator()(const Visit& v) const {
        const std::hash<const void*> h;
        return h(v.current) ^ (h(v.e) * 31) ^ (h(v.outer) * 131);
      }
    };
    std::unordered_set<Visit, VisitHash> checked{};
    int iterative_depth = 0;

    void undefined(node_ptr name) const {
      if (interface_only) return;
      error(checker.env, "Error at line %d, in expression '%N', '%N' is not defined\n",
            line_at(whole), whole, name);
    }

    void check(TeskComponent_ptr current, node_ptr e, TeskComponent_ptr outer) {
      if (e == nullptr || node_is_leaf(e)) return;
      StackDepth_check(checker.env);
      if (iterative_depth == 0 && !checked.insert(Visit{current, e, outer}).second) return;
      if (TeskNode_is_iterative_formula(e)) {
        iterative(current, e, outer);
        return;
      }
      switch (node_get_type(e)) {
        case ATOM:
          plain(current, e);
          return;
        case DOT:
          if (car(e) == nullptr) {
            plain(current, e);
          } else {
            dotted(current, e);
          }
          return;
        case ARRAY: {
          // sub.p[i][j] reads as the element p[i][j] of the instance sub.
          node_ptr inner = instance_element(e);
          if (inner != nullptr) {
            dotted(current, inner);
          } else {
            array(current, e, outer);
          }
          return;
        }
        case BIT:
          return;
        case TESK_DIRECTED_PORT:
          check(current, cdr(e), outer);
          return;
        default:
          check(current, car(e), outer);
          check(current, cdr(e), outer);
      }
    }

    // An access sub.p[i]..[j] written on the port of an instance, as the
    // name sub.(p[i]..[j]) that dotted checks; null for any other access.
    // A loop, not a recursion: the chain of indexes can be as long as the
    // input makes it.
    node_ptr instance_element(node_ptr access) const {
      std::vector<node_ptr> indexes;
      node_ptr base = access;
      for (; base != nullptr && node_get_type(base) == ARRAY; base = car(base)) {
        indexes.push_back(cdr(base));
      }
      if (base == nullptr || node_get_type(base) != DOT || car(base) == nullptr) return nullptr;
      node_ptr element = cdr(base);
      for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        element = NodeMgr_find_node(checker.nodes, ARRAY, element, *it);
      }
      return NodeMgr_find_node(checker.nodes, DOT, car(base), element);
    }

    void iterative(TeskComponent_ptr current, node_ptr e, TeskComponent_ptr outer) {
      if (!iteratives_allowed) {
        error(checker.env, "Error at line %d: iterative formula '%N' should be expanded.\n",
              line_at(e), e);
      }
      ParamNodes_check_iterative_node_instance(e);
      node_ptr index = cdr(car(cdr(e)));
      if (!interface_only && checker.contains(indexes, index)) {
        error(checker.env,
              "Error at line %d:\nIndex variable '%N' is declared in different levels of the "
              "expression '%N'\n",
              line_at(index), index, whole);
      }
      indexes.push_back(index);
      ++iterative_depth;
      check(current, car(e), outer);
      --iterative_depth;
      indexes.pop_back();
    }

    // A name of the component itself (not of a subcomponent type the walk
    // has entered) in a contract's formula.
    bool own_interface_name(TeskComponent_ptr current) const {
      return interface_only && current == checker.component;
    }

    void plain(TeskComponent_ptr current, node_ptr name) {
      if (own_interface_name(current) && !checker.contains(indexes, name)) {
        TeskSyntacticCheck_check_interface_symbol(current, name, line_at(name));
      }
      if (TeskComponent_is_symbol_declared(current, name) ||
          TeskComponent_is_symbol_operation(current, name) || checker.contains(indexes, name) ||
          checker.in_table(TeskSpec_get_simple_symb_table(checker.spec), name) ||
          checker.in_table(TeskComponent_get_simple_symb_table(current), name)) {
        return;
      }
      undefined(name);
    }

    // The type of a subcomponent instance (a path of them) of the component;
    // null when there is none or its guard or index rule it out.
    TeskComponent_ptr instance_type(TeskComponent_ptr c, node_ptr instance) const {
      if (node_get_type(instance) == DOT && car(instance) != nullptr) {
        TeskComponent_ptr parent = instance_type(c, car(instance));
        return parent != nullptr ? instance_type(parent, cdr(instance)) : nullptr;
      }
      TeskComponent_ptr plain_type = TeskSpec_get_subcomponent(checker.spec, c, instance);
      if (plain_type != nullptr) return plain_type;
      node_ptr entry = TeskComponent_get_param_subcomp(c, instance);
      if (entry == nullptr || is_false(checker.env, cdr(entry))) return nullptr;
      if (node_get_type(instance) == ARRAY &&
          TeskComponent_is_subcomponent_array(c, car(instance))) {
        // A negative index is outside every array, also one whose size
        // waits for the parameters.
        const int size = TeskComponent_get_sub_array_size(c, car(instance));
        node_ptr index = cdr(instance);
        if (index != nullptr && node_get_type(index) == NUMBER &&
            (node_get_int(index) < 0 || (size != -1 && node_get_int(index) >= size))) {
          return nullptr;
        }
      }
      return TeskSpec_get_param_subcomponent(checker.spec, c, instance);
    }

    // The context names an instance of the current component; the rest of
    // the name is checked in the instance's type, indexes where they are
    // written.
    void dotted(TeskComponent_ptr current, node_ptr name) {
      // A name the component declares as a whole (an operation's event
      // port) needs no instance.
      if (TeskComponent_is_symbol_declared(current, name)) {
        if (own_interface_name(current)) {
          TeskSyntacticCheck_check_interface_symbol(current, name, line_at(name));
        }
        return;
      }
      node_ptr context = car(name);
      if (node_get_type(context) == SELF) {
        check(current, cdr(name), current);
        return;
      }
      TeskComponent_ptr type = instance_type(current, context);
      if (type == nullptr) {
        undefined(name);
        return;
      }
      // The subcomponents' ports are not declared in the component before
      // the refinement is: the instance alone makes the name one of the
      // refinement.
      if (own_interface_name(current)) {
        TeskSyntacticCheck_refuse_non_interface_symbol(current, name, line_at(name));
      }
      if (node_get_type(context) == ARRAY) check(current, cdr(context), current);
      check(type, cdr(name), current);
    }

    void array(TeskComponent_ptr current, node_ptr access, TeskComponent_ptr outer) {
      node_ptr base = car(access);
      node_ptr index = cdr(access);
      const bool numeric = index != nullptr && node_get_type(index) == NUMBER;
      bool defined =
          TeskComponent_is_symbol_declared(current, access) || checker.contains(indexes, access) ||
          (TeskComponent_is_symbol_declared(current, base) && !numeric) ||
          param_port_element(current, base, index) || behaviour_element(current, base, index);
      if (!defined) {
        if (!interface_only) outside_range(current, access, index);
        undefined(access);
        return;
      }
      check(outer, index, outer);
    }

    // A constant index past the ends of an array port names no element:
    // refused with the range, as the type checker refuses it elsewhere.
    void outside_range(TeskComponent_ptr current, node_ptr access, node_ptr index) const {
      SymbTable_ptr st = TeskComponent_get_symb_table(current);
      TcoIndexRange range;
      if (!tco_index_outside_array(st, car(access), index, &range)) return;
      tco_print_array_index_error(SymbTable_get_type_checker(st), access, line_at(whole),
                                  range.value, range.low, range.high, whole);
      ErrorMgr_korvu_exit(node_env_error_mgr(checker.env), 1);
    }

    // The declared type of an array name of the component's own
    // declarations (an element of one for a nested access); null when it is
    // none.
    node_ptr declared_array_type(TeskComponent_ptr current, node_ptr base) const {
      node_ptr type = nullptr;
      if (node_get_type(base) == ARRAY) {
        type = declared_array_type(current, car(base));
        type = type != nullptr ? cdr(type) : nullptr;
      } else if (!TeskComponent_is_param_port(current, base)) {
        // A parametric port's elements follow its own rule.
        hash_ptr table = TeskComponent_get_simple_symb_table(current);
        void* value = nullptr;
        node_ptr key =
            tesk_normalize(checker.env, TeskNode_remove_nil_context_from_expr(checker.env, base));
        if (table != nullptr && st_lookup(table, key, &value) != 0) {
          type = static_cast<node_ptr>(value);
        }
      }
      return type != nullptr && node_get_type(type) == ARRAY_TYPE ? type : nullptr;
    }

    // An element of an array variable of the refinement: the refinement's
    // variables enter the symbol table only after these checks, so the
    // element is looked up in the declaration instead. A written index
    // outside written bounds is no element.
    bool behaviour_element(TeskComponent_ptr current, node_ptr base, node_ptr index) const {
      node_ptr type = declared_array_type(current, base);
      if (type == nullptr) return false;
      if (index == nullptr || node_get_type(index) != NUMBER) return true;
      node_ptr range = car(type);
      node_ptr lower = range != nullptr ? car(range) : nullptr;
      node_ptr upper = range != nullptr ? cdr(range) : nullptr;
      const int i = node_get_int(index);
      if (lower != nullptr && node_get_type(lower) == NUMBER && i < node_get_int(lower)) {
        return false;
      }
      if (upper != nullptr && node_get_type(upper) == NUMBER && i > node_get_int(upper)) {
        return false;
      }
      return true;
    }

    // An element of a parametric array port, while iterative operators
    // may still replicate it.
    bool param_port_element(TeskComponent_ptr current, node_ptr base, node_ptr index) const {
      if (!iteratives_allowed || !TeskComponent_is_param_port(current, base) ||
          !checker.in_table(TeskComponent_get_simple_symb_table(current), base)) {
        return false;
      }
      node_ptr port = TeskComponent_get_param_port(current, base);
      if (is_false(checker.env, cdr(port))) return false;
      node_ptr size = TeskComponent_get_array_port_size_node(current, car(port));
      if (size != nullptr && node_get_type(size) == NUMBER && index != nullptr &&
          node_get_type(index) == NUMBER) {
        return node_get_int(index) < node_get_int(size);
      }
      return true;
    }
  };

  // line, when not 0, is the line the messages name.
  void scope_check(node_ptr e, bool iteratives_allowed, std::vector<node_ptr> indexes = {},
                   int line = 0, bool interface_only = false) const {
    Scope scope{*this, e, iteratives_allowed, std::move(indexes), line, interface_only};
    scope.check(component, e, component);
  }

  // An index range: its variable is a fresh plain name, its bounds use
  // declared names only. line, when not 0, is the line the messages name.
  node_ptr check_bound(IterationBound_ptr bound, int line = 0) const {
    node_ptr lower = IterationBound_get_left_side(bound);
    node_ptr index = lower != nullptr ? cdr(lower) : nullptr;
    const int at = line != 0 ? line : line_of(lower);
    if (index == nullptr || node_get_type(index) != ATOM) {
      error(env, "Error at line %d:\nIndex variable '%N' must be an atomic string", at, index);
    }
    if (TeskComponent_is_symbol_declared(component, index)) {
      error(env,
            "Error at line %d:\nIndex variable '%N' has been already declared as COMPONENT's "
            "variable.\n",
            at, index);
    }
    scope_check(IterationBound_get_lower_bound_node(bound), false, {}, line);
    scope_check(IterationBound_get_upper_bound_node(bound), false, {}, line);
    return index;
  }

  void subcomponents() const {
    // Before any name is looked up through an instance: a missing type
    // would show as an undefined name of the instance instead.
    for (node_ptr sub : tesk_olist_items<node_ptr>(TeskComponent_get_sub_list(component))) {
      if (TeskSpec_get_component(spec, tesk_normalize(env, cdr(sub))) != nullptr) continue;
      fatal(env, "Error at line %d: SUB definition of %N over non existing component %N\n",
            line_of(sub), car(sub), cdr(sub));
    }
    for (node_ptr entry : tesk_olist_items<node_ptr>(TeskComponent_get_param_sub_list(component))) {
      if (cdr(entry) != nullptr) scope_check(cdr(entry), true);
      node_ptr decl = car(entry);
      if (node_get_type(decl) != TESK_SUB_ARRAY) continue;
      node_ptr array = car(car(decl));
      node_ptr type = cdr(car(decl));
      node_ptr size = cdr(car(cdr(decl)));
      if (TeskSpec_get_component(spec, tesk_normalize(env, type)) == nullptr) {
        fatal(env, "Error: SUB definition of array '%N' over non existing component '%N'\n", array,
              type);
      }
      if (node_get_type(size) != NUMBER) {
        scope_check(size, false);
        const std::vector<node_ptr> vars = vars_of(env, size);
        for (node_ptr var : vars) {
          if (is_declared_parameter(component, var)) continue;
          error(env,
                "Error at line %d:\n'%N' is not an architectural parameter but\n is considered as "
                "part of the size of subcomponent array '%N'\n",
                line_of(decl), var, array);
        }
        // A size without parameters is a number: "-1" is read as a negation.
        // It is evaluated as the instantiation will, a quotient by zero or
        // a value past the integers refused.
        if (vars.empty()) {
          const std::unordered_map<node_ptr, node_ptr> no_values;
          size = TeskNode_evaluate_expression(env, compile_env_symb_table(env), size, &no_values,
                                              size, line_of(decl));
        }
        refuse_real_size(size, "subcomponent", array, line_of(decl));
      }
      if (size != nullptr && node_get_type(size) == NUMBER && node_get_int(size) < 0) {
        fatal(env,
              "Error: invalid size of array in SUB definition of array '%N' on component '%N' "
              "\n\tcons array size has to be greater or equal to 0 \n",
              array, TeskComponent_get_name(component));
      }
      TeskParamUtil_refuse_large_array(env, "subcomponent", array, size, line_of(decl));
    }
  }

  // A size that a real parameter's value or a real constant made a real
  // number would be written into an instance that cannot be read back.
  void refuse_real_size(node_ptr size, const char* kind, node_ptr array, int line) const {
    if (!TeskParamUtil_is_real_size(size)) return;
    error(env,
          "Error at line %d: the size '%N' of %s array '%N' on component '%N' is a real number, "
          "not an integer\n",
          line, size, kind, array, TeskComponent_get_name(component));
  }

  void ports() const {
    for (node_ptr port : tesk_olist_items<node_ptr>(TeskComponent_get_param_ports(component))) {
      node_ptr decl = ParamNodes_check_param_port_instance(port);
      if (cdr(port) != nullptr) scope_check(cdr(port), true);
      node_ptr size = TeskComponent_get_array_port_size_node(component, decl);
      if (size != nullptr) scope_check(size, false);
      refuse_real_size(size, "port", TeskComponent_get_port_name(component, decl), line_of(decl));
      node_ptr type = TeskComponent_get_port_type(component, decl);
      if (type != nullptr) scope_check(type, false);
    }
  }

  void assumptions() const {
    for (node_ptr assumption :
         tesk_olist_items<node_ptr>(TeskComponent_get_parameter_assumptions(component))) {
      for (node_ptr var : vars_of(env, assumption)) {
        if (is_declared_parameter(component, var)) continue;
        fatal(env,
              "Error: '%N' used in the parameter assumption '%N' is not\n\tdefined as a "
              "parameter on component '%N' \n",
              var, assumption, TeskComponent_get_name(component));
      }
    }
  }

  void param_connections() const {
    for (auto* c : tesk_olist_items<ParamTeskConnection_ptr>(
             TeskComponent_get_param_connections(component))) {
      if (TeskComponent_is_param_connection_instantiated(component, c)) continue;
      std::vector<node_ptr> indexes;
      for (auto* b :
           tesk_olist_items<IterationBound_ptr>(ParamTeskConnection_get_iteration_bounds(c))) {
        node_ptr index = check_bound(b);
        if (contains(indexes, index)) {
          error(env,
                "Error at line %d:\nIndex variable '%N' declared twice in the same connection.\n",
                line_of(IterationBound_get_left_side(b)), index);
        }
        indexes.push_back(index);
      }
      node_ptr left = ParamTeskConnection_get_left_side(c);
      node_ptr right = ParamTeskConnection_get_right_side(c);
      if (TeskNode_contains_iteratives_nodes(right)) {
        Set_t inner = TeskNode_get_it_index_vars_from_formula(nodes, right);
        for (node_ptr index : tesk_set_members(inner)) {
          if (TeskComponent_is_symbol_declared(component, index)) {
            Set_ReleaseSet(inner);
            error(env,
                  "Error at line %d:\nIndex variable '%N' has been already declared as "
                  "COMPONENT's variable.\n",
                  line_of(right), index);
          }
          if (contains(indexes, index)) {
            Set_ReleaseSet(inner);
            error(env,
                  "Error at line %d:\nIndex variable '%N' is declared in different levels of the "
                  "same connection.\n",
                  line_of(right), index);
          }
        }
        Set_ReleaseSet(inner);
      }
      scope_check(left, true, indexes);
      scope_check(right, true, indexes);
      check_array_indexes(c, left, "left", indexes);
      check_array_indexes(c, right, "right", indexes);
    }
  }

  // The indexes of the array accesses of one side of a parametric
  // connection use only index variables in scope and declared names.
  void check_array_indexes(ParamTeskConnection_ptr c, node_ptr side, const char* which,
                           std::vector<node_ptr> scope) const {
    struct Walk {
      const Checker& checker;
      ParamTeskConnection_ptr connection;
      node_ptr side;
      const char* which;
      std::vector<node_ptr> scope;

      void walk(node_ptr e) {
        if (e == nullptr || node_is_leaf(e) || node_get_type(e) == ATOM) return;
        if (TeskNode_is_iterative_formula(e)) {
          scope.push_back(cdr(car(cdr(e))));
          walk(car(e));
          scope.pop_back();
          return;
        }
        if (node_get_type(e) == ARRAY) access(e);
        if (node_get_type(e) == TESK_DIRECTED_PORT || node_get_type(e) == BIT) return;
        walk(car(e));
        if (node_get_type(e) != ARRAY) walk(cdr(e));
      }

      void access(node_ptr e) const {
        KorvuEnv_ptr env = checker.env;
        node_ptr array = car(e);
        node_ptr index = TeskNode_remove_nil_context_from_expr(env, cdr(e));
        const struct {
          int kind;
          const char* message;
        } forbidden[] = {
            {DOT, "Error at line %d: right side of array '%N' cannot contains DOT expressions\n"},
            {TESK_BIG_OR,
             "Error at line %d: right side of array '%N' cannot contains big_or expressions\n"},
            {TESK_BIG_AND,
             "Error at line %d: right side of array '%N' cannot contains big_and expressions\n"},
            {TESK_COUNT_ITERATOR,
             "Error at line %d: right side of array '%N' cannot contains "
             "count iterator expressions\n"},
        };
        for (const auto& f : forbidden) {
          if (TeskNode_contains_node_type(index, f.kind)) error(env, f.message, line_of(e), array);
        }
        for (node_ptr var : vars_of(env, index)) {
          if (checker.contains(scope, var) ||
              TeskComponent_is_symbol_declared(checker.component, var)) {
            continue;
          }
          error(env,
                "Error:  no iterator is defined for index '%N' in array '%N' on %s side\n\tof "
                "parametric connection '%N' on component '%N \n",
                var, e, which, side, TeskComponent_get_name(checker.component));
        }
      }
    };
    Walk walk{*this, c, side, which, std::move(scope)};
    walk.walk(side);
  }

  void connections() const {
    std::vector<node_ptr> targets;
    for (node_ptr c : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(component))) {
      node_ptr target = tesk_normalize(env, car(c));
      for (node_ptr t : targets) {
        if (t != target) continue;
        error(env,
              "\nError: in component %N, symbol %N is referenced in\n%N\nbut is has been already "
              "referenced\n\n",
              TeskComponent_get_name(component), target, c);
      }
      targets.push_back(target);
      // The sides' names may be shared nodes: the messages name the
      // connection's line.
      scope_check(car(c), true, {}, line_of(c));
      scope_check(cdr(c), true, {}, line_of(c));
    }
  }

  void contracts() const {
    for (auto* k : tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
      scope_check(TeskContract_get_assumption(k), true);
      scope_check(TeskContract_get_guarantee(k), true);
    }
    for (auto* k :
         tesk_olist_items<ParamTeskContract_ptr>(TeskComponent_get_param_contracts(component))) {
      node_ptr name = ParamTeskContract_get_id(k);
      if (TeskComponent_is_param_contract_instantiated(component, name)) continue;
      std::vector<node_ptr> indexes;
      IterationBound_ptr bound = ParamTeskContract_get_iteration_bound(k);
      if (bound != nullptr) {
        node_ptr index = check_bound(bound);
        node_ptr own = ParamTeskContract_get_index_var(k);
        if (!same_name(own, index)) {
          error(env,
                "Error at line %d:\nIn ParamContract '%N', index var '%N' differs from iteration "
                "bound index var '%N'.\n",
                line_of(own), name, own, index);
        }
        indexes.push_back(index);
      }
      scope_check(ParamTeskContract_get_assumption(k), true, indexes);
      scope_check(ParamTeskContract_get_guarantee(k), true, indexes);
    }
  }

  // The indexes of the array accesses of a refining reference use declared
  // names and the index variables in scope only.
  void check_reference_indexes(node_ptr reference, const std::vector<node_ptr>& indexes,
                               int line) const {
    // The set goes before the checks, whose errors unwind past here.
    Set_t arrays = Set_MakeEmpty();
    TeskNode_get_arrays_in_expr(reference, &arrays);
    const std::vector<node_ptr> accesses = tesk_set_members(arrays);
    Set_ReleaseSet(arrays);
    for (node_ptr access : accesses) scope_check(cdr(access), false, indexes, line);
  }

  // A set of refining elements; a ranged element's index variable must not
  // be the refined contract's own. The elements are normalised, shared
  // nodes: the messages name the clause's line.
  void check_refiners(Set_t refiners, node_ptr outer, int line) const {
    for (node_ptr m : tesk_set_members(refiners)) {
      if (m == nullptr || node_get_type(m) != TESK_PARAM_REFINEDBY_BODY) {
        std::vector<node_ptr> indexes;
        if (outer != nullptr) indexes.push_back(outer);
        check_reference_indexes(m, indexes, line);
        TeskSyntacticCheck_check_refinedby_element(spec, component, m, true, line);
        continue;
      }
      ParamNodes_check_param_refinedby_body_instance(m);
      const bool guarded = car(m) != nullptr && node_get_type(car(m)) == CONS;
      node_ptr reference = guarded ? car(car(m)) : car(m);
      std::vector<node_ptr> ranges;
      if (ParamNodes_is_for_clause(cdr(m))) {
        for (node_ptr l = car(cdr(m)); l != nullptr; l = cdr(l)) ranges.push_back(car(l));
      } else if (cdr(m) != nullptr) {
        ranges.push_back(cdr(m));
      }
      std::vector<node_ptr> indexes;
      if (outer != nullptr) indexes.push_back(outer);
      for (node_ptr range : ranges) {
        node_ptr index = cdr(car(range));
        if (outer != nullptr && same_name(index, outer)) {
          error(env,
                "Error: index variable `%N` has been redefined inside refined-by element `%N` "
                "inside the component `%N`\n",
                index, reference, TeskComponent_get_name(component));
        }
        indexes.push_back(index);
      }
      check_reference_indexes(reference, indexes, line);
      for (node_ptr range : ranges) {
        IterationBound_ptr bound = IterationBound_create(env, range);
        struct Destroy {
          IterationBound_ptr b;
          ~Destroy() { IterationBound_destroy(b); }
        } destroy{bound};
        check_bound(bound, line);
      }
      TeskSyntacticCheck_check_refinedby_element(spec, component, reference, true, line);
    }
  }

  void undefined_contract(node_ptr name, int line) const {
    error(env, "Error at line %d:\ncontract '%N' has not been defined in component '%N'\n", line,
          name, TeskComponent_get_name(component));
  }

  void refinements() const {
    hash_ptr table = TeskComponent_get_refine_assoc(component);
    for (node_ptr contract : TeskComponent_get_refinement_keys_in_order(component, table)) {
      const int line = TeskComponent_get_refinedby_line(component, contract);
      if (TeskComponent_get_contract(component, contract) == nullptr) {
        undefined_contract(contract, line);
      }
      check_refiners(static_cast<Set_t>(find_assoc(table, contract)), nullptr, line);
    }
    hash_ptr param_table = TeskComponent_get_param_refine_assoc(component);
    for (node_ptr head : TeskComponent_get_refinement_keys_in_order(component, param_table)) {
      if (TeskComponent_is_param_refinedby_instantiated(component, head)) continue;
      ParamNodes_check_param_contract_header_instance(head);
      const int line = TeskComponent_get_refinedby_line(component, head);
      ParamTeskContract_ptr contract = TeskComponent_get_param_contract(component, car(head));
      if (contract == nullptr) undefined_contract(car(head), line);
      node_ptr own = ParamTeskContract_get_header_node(contract);
      if (tesk_normalize(env, car(car(cdr(head)))) != tesk_normalize(env, car(car(cdr(own)))) ||
          tesk_normalize(env, cdr(cdr(head))) != tesk_normalize(env, cdr(cdr(own)))) {
        // A header refines instances of its contract (the compilation
        // reads its guard within the contract's and its index under the
        // contract's name): over another range it would name instances the
        // contract does not have, and the check would read them otherwise
        // than the instantiation.
        error(env,
              "Error at line %d:\nthe refinement header '%s' differs from the header '%s' of "
              "contract '%N' in component '%N'\n",
              line, header_text(env, head).c_str(), header_text(env, own).c_str(), car(head),
              TeskComponent_get_name(component));
      }
      node_ptr outer = nullptr;
      node_ptr range = cdr(cdr(head));
      if (range != nullptr) {
        IterationBound_ptr bound = IterationBound_create(env, range);
        struct Destroy {
          IterationBound_ptr b;
          ~Destroy() { IterationBound_destroy(b); }
        } destroy{bound};
        outer = check_bound(bound);
      }
      check_refiners(static_cast<Set_t>(find_assoc(param_table, head)), outer, line);
    }
  }

  // The names of the interface formulas: a contract (plain or
  // parametric), an interface define it may read, an interface assertion.
  void interface_names(TeskComponent_ptr c) {
    component = c;
    // The define bodies' nodes may be shared: the messages name the
    // define's line.
    for (node_ptr define :
         TeskCompSymbIter_symbols(component, TESK_ITER_LAYER_INTERFACE, TESK_ITER_DEFINES)) {
      scope_check(TeskComponent_get_define_body(component, define), true, {},
                  TeskComponent_get_define_line(component, define), true);
    }
    for (node_ptr assertion :
         tesk_olist_items<node_ptr>(TeskComponent_get_ltlspec_list(component))) {
      scope_check(cdr(car(assertion)), true, {}, 0, true);
    }
    for (auto* k : tesk_olist_items<TeskContract_ptr>(TeskComponent_get_contract_list(component))) {
      scope_check(TeskContract_get_assumption(k), true, {}, 0, true);
      scope_check(TeskContract_get_guarantee(k), true, {}, 0, true);
    }
    for (auto* k :
         tesk_olist_items<ParamTeskContract_ptr>(TeskComponent_get_param_contracts(component))) {
      if (TeskComponent_is_param_contract_instantiated(component, ParamTeskContract_get_id(k))) {
        continue;
      }
      std::vector<node_ptr> indexes;
      if (ParamTeskContract_get_iteration_bound(k) != nullptr) {
        indexes.push_back(ParamTeskContract_get_index_var(k));
      }
      scope_check(ParamTeskContract_get_assumption(k), true, indexes, 0, true);
      scope_check(ParamTeskContract_get_guarantee(k), true, indexes, 0, true);
    }
  }

  // The formulas the declaration check leaves out: the defines' bodies (at
  // the define's line, their nodes may be shared), the assertions, the
  // constraint and the refinement's behaviour. A model compiled partially
  // and checked so never meets the check of the full compilation, which
  // refuses an undefined name there: it was found only when the check
  // flattened the built model, named through the system's instance and
  // with no line.
  void other_formulas(TeskComponent_ptr c) {
    component = c;
    for (uint32_t layer : {TESK_ITER_LAYER_INTERFACE, TESK_ITER_LAYER_REFINEMENT}) {
      for (node_ptr define : TeskCompSymbIter_symbols(component, layer, TESK_ITER_DEFINES)) {
        scope_check(TeskComponent_get_define_body(component, define), true, {},
                    TeskComponent_get_define_line(component, define));
      }
    }
    for (Olist_ptr assertions : {TeskComponent_get_ltlspec_list(component),
                                 TeskComponent_get_ltlspec_ref_list(component)}) {
      for (node_ptr assertion : tesk_olist_items<node_ptr>(assertions)) {
        scope_check(cdr(car(assertion)), true, {}, line_of(car(assertion)));
      }
    }
    // The constraints are joined into one conjunction with no line of its
    // own: each conjunct is checked as a whole.
    std::vector<node_ptr> constraints{TeskComponent_get_constraint(component)};
    while (!constraints.empty()) {
      node_ptr constraint = constraints.back();
      constraints.pop_back();
      if (constraint != nullptr && node_get_type(constraint) == AND) {
        constraints.push_back(cdr(constraint));
        constraints.push_back(car(constraint));
        continue;
      }
      scope_check(constraint, true);
    }
    HrcNode_ptr behaviour = TeskComponent_get_behaviour(component);
    if (behaviour == nullptr) return;
    for (Oiter (*iter)(const HrcNode_ptr) :
         {HrcNode_get_init_exprs_iter, HrcNode_get_invar_exprs_iter, HrcNode_get_trans_exprs_iter,
          HrcNode_get_justice_exprs_iter}) {
      for (Oiter it = iter(behaviour); !Oiter_is_end(it); it = Oiter_next(it)) {
        scope_check(static_cast<node_ptr>(Oiter_element(it)), true);
      }
    }
  }

  void check(TeskComponent_ptr c) {
    component = c;
    subcomponents();
    ports();
    assumptions();
    param_connections();
    connections();
    contracts();
    refinements();
  }
};

std::vector<TeskComponent_ptr> components_of(TeskSpec_ptr spec) {
  std::vector<TeskComponent_ptr> components;
  TeskSpecIter_ptr it = TeskSpecIter_create(spec, 1);
  for (; !TeskSpecIter_is_end(it); TeskSpecIter_next(it)) {
    components.push_back(TeskSpecIter_get_element(it));
  }
  TeskSpecIter_destroy(it);
  return components;
}

}  // namespace

void TeskSyntacticCheck_check_param_declarations(TeskSpec_ptr spec) {
  KorvuEnv_ptr env = node_env_of(spec);
  Checker checker{spec, env, node_env_node_mgr(env)};
  for (TeskComponent_ptr c : components_of(spec)) checker.check(c);
}

void TeskSyntacticCheck_check_param_formula_names(TeskSpec_ptr spec) {
  KorvuEnv_ptr env = node_env_of(spec);
  Checker checker{spec, env, node_env_node_mgr(env)};
  for (TeskComponent_ptr c : components_of(spec)) checker.interface_names(c);
  for (TeskComponent_ptr c : components_of(spec)) checker.other_formulas(c);
}

// The index variables are declared in the component's internal layer for
// the length of one connection, so that indexed names resolve.
void TeskSyntacticCheck_param_connection_direction(TeskSpec_ptr spec) {
  KorvuEnv_ptr env = node_env_of(spec);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  for (TeskComponent_ptr c : components_of(spec)) {
    SymbTable_ptr st = TeskComponent_get_symb_table(c);
    for (auto* connection :
         tesk_olist_items<ParamTeskConnection_ptr>(TeskComponent_get_param_connections(c))) {
      if (TeskComponent_is_param_connection_instantiated(c, connection)) continue;
      node_ptr left = ParamTeskConnection_get_left_side(connection);
      TeskParamUtil_add_param_connection_indexes_to_symbtable(st, TESK_COMPONENT_INTERNAL_LAYER,
                                                              connection);
      TeskSyntacticCheck_check_connection_sides(
          spec, c, left, ParamTeskConnection_get_right_side(connection), line_of(left), true);
      TeskParamUtil_remove_param_connection_indexes_from_symbtable(
          st, TESK_COMPONENT_INTERNAL_LAYER, connection);
    }
    for (node_ptr connection : tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(c))) {
      Set_t indexes = TeskNode_get_it_index_vars_from_formula(nodes, cdr(connection));
      const std::vector<node_ptr> names = tesk_set_members(indexes);
      Set_ReleaseSet(indexes);
      for (node_ptr index : names) {
        TeskParamUtil_add_index_var_to_symbtable(st, TESK_COMPONENT_INTERNAL_LAYER, index);
      }
      TeskSyntacticCheck_check_connection_sides(spec, c, car(connection), cdr(connection),
                                                line_of(connection), true);
      for (node_ptr index : names) {
        TeskParamUtil_remove_index_var_from_symbtable(st, TESK_COMPONENT_INTERNAL_LAYER, index);
      }
    }
  }
}

void TeskSyntacticCheck_check_param_instantiations(TeskInstantiator_ptr instantiator) {
  KorvuEnv_ptr env = node_env_of(TeskInstantiator_get_tesk_spec(instantiator));
  Set_t missing = TeskArchParamHandler_get_non_instantiated_parameters(instantiator);
  if (Set_IsEmpty(missing)) return;
  const std::vector<node_ptr> pairs = tesk_set_members(missing);
  Set_ReleaseSet(missing);
  Tesk_warning_or_error_message(env, 1, "Error: the following parameter were not instantiated:\n");
  for (node_ptr pair : pairs) {
    Tesk_warning_or_error_message(env, 1, "parameter: '%N', comptype: '%N'", cdr(pair), car(pair));
  }
  Tesk_warning_or_error_message(env, 0, "\n");
}

namespace {

// The declared type of a parameter of the component, also of one that
// exists under a guard; null for anything that is no parameter.
bool is_parameter(TeskComponent_ptr c, node_ptr name) {
  if (TeskComponent_is_symbol_parameter(c, name)) return true;
  node_ptr port = TeskComponent_get_param_port(c, name);
  return port != nullptr && node_get_type(car(port)) == TESK_PARAMETER;
}

bool value_fits(node_ptr type, node_ptr value) {
  const int kind = node_get_type(value);
  switch (node_get_type(type)) {
    case BOOLEAN:
      return kind == TRUE || kind == FALSE;
    case INT:
      return kind == NUMBER;
    case TWODOTS: {
      if (kind != NUMBER) return false;
      node_ptr lo = car(type);
      node_ptr hi = cdr(type);
      const int v = node_get_int(value);
      return (lo == nullptr || node_get_type(lo) != NUMBER || node_get_int(lo) <= v) &&
             (hi == nullptr || node_get_type(hi) != NUMBER || v <= node_get_int(hi));
    }
    case SCALAR:
      if (kind != NUMBER) return false;
      for (node_ptr l = car(type); l != nullptr; l = cdr(l)) {
        if (car(l) != nullptr && node_get_type(car(l)) == NUMBER &&
            node_get_int(car(l)) == node_get_int(value)) {
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

// The type as the contract language writes it, as a name the message
// printer can print.
node_ptr type_text(KorvuEnv_ptr env, node_ptr type) {
  if (type == nullptr) return nullptr;
  return sym_intern(env, printed([&](FILE* out) {
                           TeskNode_print_type(node_env_wff_printer(env), out, type);
                         }).c_str());
}

bool is_permitted_type(node_ptr type) {
  if (type == nullptr) return false;
  const int kind = node_get_type(type);
  return kind == BOOLEAN || kind == INT || kind == TWODOTS || kind == SCALAR;
}

}  // namespace

void TeskSyntacticCheck_param_file_instantiation(TeskSpec_ptr spec,
                                                 TeskParamFileHandler_ptr handler) {
  KorvuEnv_ptr env = node_env_of(spec);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  hash_ptr values = TeskParamFileHandler_get_param_assoc(handler);
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  for (node_ptr name : tesk_set_members(TeskParamFileHandler_get_assigned_params(handler))) {
    auto* value = static_cast<node_ptr>(find_assoc(values, name));
    node_ptr context = TeskNode_pop_context(env, name);
    TeskComponent_ptr owner = context == nullptr || system == nullptr
                                  ? system
                                  : TeskSpec_get_subsubcomponent_by_symbol(spec, system, context);
    if (owner == nullptr) {
      error(env,
            "Error in param instantiation via file:\nunable to resolve '%N', component instance "
            "'%N' does not exist.\n",
            name, context);
    }
    node_ptr local = TeskNode_get_uncontextualized_expr(nodes, name);
    node_ptr type = TeskComponent_get_var_type(owner, local);
    if (!TeskComponent_is_symbol_declared(owner, local) && type == nullptr) {
      error(env,
            "Error in param instantiation via file:\nunable to resolve '%N', parameter '%N' does "
            "not belong to component '%N'.\n",
            name, local, TeskComponent_get_name(owner));
    }
    if (!is_parameter(owner, local)) {
      error(env,
            "Error in param instantiation via file:\nAssignment refer to a symbol '%N' of "
            "component '%N' that is not a parameter.\n",
            local, TeskComponent_get_name(owner));
    }
    const int kind = node_get_type(value);
    if (kind != NUMBER && kind != TRUE && kind != FALSE) {
      error(env,
            "Error in param instantiation via file:\n'%N' has been assigned with value '%N' but "
            "'%N' is neither an integer nor a boolean\n",
            name, value, value);
    }
    if (!is_permitted_type(type)) {
      error(env,
            "Error in param instantiation via file:\n'%N' has type '%N' which is not a permitted "
            "type for an architectural parameter.\n",
            name, type_text(env, type));
    }
    if (!value_fits(type, value)) {
      error(env,
            "Error in param instantiation via file:\n'%N' has type '%N' but its value is equal to "
            "'%N'.\n",
            name, type_text(env, type), value);
    }
  }
}
