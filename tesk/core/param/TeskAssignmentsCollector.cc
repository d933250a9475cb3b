#include "tesk/core/param/TeskAssignmentsCollector.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/TeskArchParamHandler.h"
#include "tesk/core/param/TeskAssignmentsGetter_private.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamCompDefiner.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskUtils.h"

namespace {

// A collection's answer: no assignment at all, or a set (null: empty);
// cut when the assignment bound left some of them out, here or below. A
// full collection also gives the assignments it left out because a type
// below refuses them, each as CONS(assignment, reason) with the names
// relative to the collected type, in collection order: its parent names
// them, under its own instance, up to the component asked about.
struct Answer {
  bool none = false;
  Set_t set = nullptr;
  bool cut = false;
  std::vector<node_ptr> dropped;
};

// Why no instance of a type with some given values can be instantiated,
// however deep the refusing type lies: the instance below the type that
// refuses (null: the type itself) and that instance's type. Exact when every
// assignment of the type's own parameters meets that same refusal; the type
// itself is named otherwise.
struct Refusal {
  bool refused = false;
  node_ptr path = nullptr;
  node_ptr type = nullptr;
  bool exact = true;
  bool operator==(const Refusal&) const = default;
};

}  // namespace

struct TeskAssignmentsCollector_TAG {
  TeskAssignmentsGetter_TAG getter;
  TeskInstantiator_ptr instantiator;
  // CONS(type name, values given by the parent's connections) -> the
  // answer of a full collection of the type; owns the sets.
  std::unordered_map<node_ptr, Answer>* cache;
  // CONS(type name, given values) -> the assignments of the type's own
  // free parameters; owns the sets.
  std::unordered_map<node_ptr, Answer>* own;
  // CONS(type name, given values) -> whether it can be instantiated.
  std::unordered_map<node_ptr, Refusal>* refusals;
  // CONS(type name, CONS(given values, own assignment)) -> whether the
  // subcomponents of the type so defined can be instantiated.
  std::unordered_map<node_ptr, Refusal>* refusals_below;
  bool cut;  // the last collection left assignments out
  // CONS(assignment, CONS(CONS(instance path, type name), exact)) of the
  // last collection's own assignments that a subcomponent refused, at any
  // depth (exact: a non-null node when the path names the refusing type
  // itself), most recent first.
  node_ptr left_out;
  // The entries of left_out whose values lie below the candidates of a
  // refinement check (a subcomponent without parameters of its own hands
  // down the naming): no name of theirs is one the component's model has.
  std::unordered_set<node_ptr>* below;
};

TeskAssignmentsCollector_ptr TeskAssignmentsCollector_create(TeskInstantiator_ptr instantiator,
                                                             KorvuEnv_ptr env) {
  TeskAssignmentsCollector_ptr self = ALLOC(TeskAssignmentsCollector_TAG, 1);
  tesk_assignments_getter_init(TESK_ASSIGNMENTS_GETTER(self), env);
  self->instantiator = instantiator;
  self->cache = new std::unordered_map<node_ptr, Answer>();
  self->own = new std::unordered_map<node_ptr, Answer>();
  self->refusals = new std::unordered_map<node_ptr, Refusal>();
  self->refusals_below = new std::unordered_map<node_ptr, Refusal>();
  self->cut = false;
  self->left_out = nullptr;
  self->below = new std::unordered_set<node_ptr>();
  return self;
}

void TeskAssignmentsCollector_destroy(TeskAssignmentsCollector_ptr self) {
  if (self == nullptr) return;
  for (auto& [key, answer] : *self->cache) Set_ReleaseSet(answer.set);
  delete self->cache;
  for (auto& [key, answer] : *self->own) Set_ReleaseSet(answer.set);
  delete self->own;
  delete self->refusals;
  delete self->refusals_below;
  delete self->below;
  tesk_assignments_getter_deinit(TESK_ASSIGNMENTS_GETTER(self));
  MMfree(self);
}

TeskInstantiator_ptr TeskAssignmentsCollector_get_instantiator(
    const TeskAssignmentsCollector_ptr self) {
  return self->instantiator;
}

void TeskAssignmentsCollector_set_instantiator(TeskAssignmentsCollector_ptr self,
                                               TeskInstantiator_ptr instantiator) {
  self->instantiator = instantiator;
}

namespace {

// Every combination of the subcomponents' assignments is held at once, and
// the callers go through them one by one; a few cells with many values each
// would otherwise exhaust the memory before anything is answered.
constexpr std::int64_t kMaxCombinedAssignments = std::int64_t{1} << 20;

struct AssocFree {
  void operator()(st_table* table) const { free_assoc(table); }
};

struct Collection {
  TeskAssignmentsCollector_ptr self;
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;

  TeskAssignmentsGetter_ptr getter() { return TESK_ASSIGNMENTS_GETTER(self); }
  TeskSpec_ptr spec() { return TeskInstantiator_get_tesk_spec(self->instantiator); }

  node_ptr plain(node_ptr name) {
    return tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, name));
  }

  // The enumeration asks the SMT engine, which has "mod" over names only
  // among words and in divisibility tests; its own refusal would name the
  // line of the command, not the assumption's. A remainder of constants
  // (values given from outside) is folded.
  void refuse_integer_mod(TeskComponent_ptr component, SymbTable_ptr st, node_ptr flat) {
    static const int mod[] = {MOD};
    if (TeskParamUtil_find_integer_mod(env, SymbTable_get_type_checker(st), flat) == nullptr) {
      return;
    }
    // Assumptions name parameters only, so the remainder is written in one.
    node_ptr written = flat;
    for (node_ptr a :
         tesk_olist_items<node_ptr>(TeskComponent_get_parameter_assumptions(component))) {
      if (!TeskNode_contains_node_types(a, 1, mod)) continue;
      written = a;
      break;
    }
    Tesk_warning_or_error_message(
        env, 0,
        "Error at line %d: the parameter assumption '%N' of component '%N' uses \"mod\" over "
        "integers: the enumeration of parameter values supports \"mod\" only among words and "
        "in tests of divisibility by a constant (\"x mod 2 = 0\")\n",
        node_get_lineno(written), written, TeskComponent_get_name(component));
  }

  // The assignments of the component's own free parameters that satisfy
  // its parameter assumptions, the given values substituted.
  Answer own_free_parameters(TeskComponent_ptr component, node_ptr given) {
    node_ptr assumption =
        tesk_normalize(env, TeskComponent_get_joined_parameter_assumptions(component));
    Set_t assigned = Set_MakeEmpty();
    for (node_ptr l = given; l != nullptr; l = cdr(l)) {
      node_ptr parameter = plain(car(car(l)));
      assigned = Set_AddMember(assigned, parameter);
      assumption = TeskNode_substitute(nodes, assumption, parameter, cdr(car(l)));
    }
    Set_t free_parameters = Set_MakeEmpty();
    for (node_ptr p : tesk_set_members(
             TeskArchParamHandler_get_component_arch_parameters(self->instantiator, component))) {
      if (!Set_IsMember(assigned, plain(p))) free_parameters = Set_AddMember(free_parameters, p);
    }
    Set_ReleaseSet(assigned);
    TeskAssignmentsGetter_ptr g = getter();
    Answer answer;
    struct Clear {
      TeskAssignmentsGetter_ptr g;
      Set_t free_parameters;
      ~Clear() {
        TeskAssignmentsGetter_clear_assignments(g);
        TeskAssignmentsGetter_clear_symb_layer(g);
        Set_ReleaseSet(free_parameters);
      }
    } clear{g, free_parameters};
    TeskAssignmentsGetter_set_layer_from_component(g, component, free_parameters);
    // The assumption is read over the names the layer declares.
    SymbTable_ptr st = TeskAssignmentsGetter_get_symb_table(g);
    node_ptr flat = Compile_FlattenSexp(st, assumption, nullptr);
    refuse_integer_mod(component, st, flat);
    TeskAssignmentsGetter_evaluate_expr(g, flat);
    // The getter has reported why.
    if (TeskAssignmentsGetter_is_expression_error(g)) Tesk_warning_or_error_message(env, 0, "");
    if (TeskAssignmentsGetter_is_expression_unsat(g)) {
      answer.none = true;
      return answer;
    }
    answer.set = TeskAssignmentsGetter_get_assignments(g);
    answer.cut = TeskAssignmentsGetter_was_cut(g);
    return answer;
  }

  // The answer for an instance of the type with the values its parent's
  // connections give, computed once: its own assignments (deep false), or
  // those of a full collection of it, down to its deepest subcomponents.
  // The full collection goes to any depth because its one caller, the
  // automatic instantiation, writes every configuration as a model without
  // parameters: a parameter left to choose further down would stay free in
  // the written models, which no check accepts. The two answers differ
  // as soon as a subcomponent has free parameters, so each has a table of
  // its own. The collections and the refusals ask for the own assignments
  // alike, and the getter warns each time its bound cuts them: they are
  // enumerated once. The sets stay the collector's.
  Answer memo(TeskComponent_ptr type, node_ptr given, bool deep) {
    std::unordered_map<node_ptr, Answer>& table = deep ? *self->cache : *self->own;
    node_ptr key = own_key(type, given);
    auto found = table.find(key);
    if (found != table.end()) return found->second;
    const Answer answer = deep ? collect(type, given, false) : own_free_parameters(type, given);
    table[key] = answer;
    return answer;
  }

  node_ptr own_key(TeskComponent_ptr component, node_ptr given) {
    return NodeMgr_find_node(nodes, CONS, tesk_normalize(env, TeskComponent_get_name(component)),
                             given);
  }

  Answer cached(node_ptr type_name, node_ptr given, bool recurse) {
    TeskComponent_ptr type = TeskSpec_get_component(spec(), type_name);
    if (type == nullptr) return Answer{};
    return memo(type, given, recurse);
  }

  void refuse_too_many(TeskComponent_ptr component, std::int64_t count) {
    if (count <= kMaxCombinedAssignments) return;
    Tesk_warning_or_error_message(
        env, 0,
        "Error: the assignments of the parameters of component '%N' and of its subcomponents "
        "combine into more than %d assignments.\nPlease add tighter bounds to the architectural "
        "parameters, or give a lower bound with -b.\n",
        TeskComponent_get_name(component), static_cast<int>(kMaxCombinedAssignments));
  }

  // set := every combination of set with the instance's assignments.
  void combine(TeskComponent_ptr component, Set_t* set, Set_t sub, node_ptr instance) {
    if (Set_IsEmpty(sub)) return;
    refuse_too_many(component, std::int64_t{Set_GiveCardinality(*set)} * Set_GiveCardinality(sub));
    Set_t qualified = TeskUtils_contextualize_set(env, sub, instance);
    bool product = false;
    Set_t combined = TeskParamUtil_unify_assignment_sets(env, *set, qualified, &product);
    if (combined == qualified) combined = Set_Copy(qualified);
    if (combined != *set) Set_ReleaseSet(*set);
    if (qualified != sub) Set_ReleaseSet(qualified);
    *set = combined;
  }

  // Owns a set being built; a subcomponent's collection may throw (a
  // parameter without bounds) and must not take the set with it.
  struct OwnedSet {
    Set_t set = nullptr;
    OwnedSet() = default;
    OwnedSet(const OwnedSet&) = delete;
    OwnedSet& operator=(const OwnedSet&) = delete;
    ~OwnedSet() { Set_ReleaseSet(set); }
    Set_t release() { return std::exchange(set, nullptr); }
  };

  // The given values and an assignment of the free parameters, as one
  // assignment: the type defined with the free ones alone knows nothing of
  // the values its parent gave it, and its connections that use them give
  // its subcomponents no value.
  node_ptr with_given(node_ptr given, node_ptr q) {
    if (given == q) return q;
    for (node_ptr l = given; l != nullptr; l = cdr(l)) {
      q = NodeMgr_find_node(nodes, CONS, car(l), q);
    }
    return q;
  }

  // Whether an instance of the type with the given values can be
  // instantiated: its own assumptions must allow them, and some assignment
  // of its own parameters must leave every subcomponent, at any depth, as
  // much. The shallow collection's enumeration stops below the
  // subcomponents; a value it keeps that a deeper type refuses would be a
  // region that covers it unchecked.
  Refusal refusal(node_ptr type_name, node_ptr given) {
    node_ptr key = NodeMgr_find_node(nodes, CONS, type_name, given);
    auto found = self->refusals->find(key);
    if (found != self->refusals->end()) return found->second;
    TeskComponent_ptr type = TeskSpec_get_component(spec(), type_name);
    Refusal answer;
    if (type != nullptr) {
      const Answer own = memo(type, given, false);
      if (own.none) {
        answer = Refusal{true, nullptr, type_name, true};
      } else if (Set_IsEmpty(own.set)) {
        answer = refusal_below(type, given, given);
      } else {
        bool first = true;
        for (node_ptr q : tesk_set_members(own.set)) {
          const Refusal below = refusal_below(type, given, q);
          if (!below.refused) {
            answer = below;
            break;
          }
          if (first) {
            answer = below;
            first = false;
          } else if (!(answer == below)) {
            // Different ways down fail differently: the type is named.
            answer = Refusal{true, nullptr, type_name, false};
          }
        }
      }
    }
    (*self->refusals)[key] = answer;
    return answer;
  }

  // Whether every subcomponent of the type defined with q (its own
  // assignment, or the given values when it has none) can be instantiated;
  // the first that cannot is named, with its path below the type.
  Refusal refusal_below(TeskComponent_ptr type, node_ptr given, node_ptr q) {
    node_ptr key = NodeMgr_find_node(nodes, CONS, tesk_normalize(env, TeskComponent_get_name(type)),
                                     NodeMgr_find_node(nodes, CONS, given, q));
    auto found = self->refusals_below->find(key);
    if (found != self->refusals_below->end()) return found->second;
    TeskComponent_ptr defined =
        TeskParamCompDefiner_define_component(self->instantiator, type, with_given(given, q));
    Refusal answer;
    std::unique_ptr<st_table, AssocFree> values(
        TeskInstantiator_get_params_value_from_connections(self->instantiator, defined));
    for (node_ptr instance : TeskComponent_get_sub_instances(defined)) {
      auto* type_name =
          static_cast<node_ptr>(find_assoc(TeskComponent_get_sub_type(defined), instance));
      auto* sub_given =
          static_cast<node_ptr>(find_assoc(values.get(), tesk_normalize(env, instance)));
      const Refusal sub = refusal(tesk_normalize(env, type_name), sub_given);
      if (!sub.refused) continue;
      answer = sub;
      answer.path = sub.path == nullptr
                        ? instance
                        : TeskNode_contextualize_expr(env, sub.path, instance, nullptr);
      break;
    }
    (*self->refusals_below)[key] = answer;
    return answer;
  }

  // The values handed down to a type that refuses them, with the names
  // relative to the type at the top, and that refusal.
  struct Constant {
    node_ptr values = nullptr;  // null: nothing to name
    Refusal why;
    bool operator==(const Constant&) const = default;
  };
  // CONS(type name, given values) -> constant(type name, given values).
  std::unordered_map<node_ptr, Constant> constants = {};

  // The values for which an instance of the type with the given values is
  // refused, when they are the same whatever its own values (and those of
  // the types on the way down) are: a connection's constant that the type
  // below refuses leaves no value of the levels above it, and naming those
  // would point at values that play no part. Nothing when the instance can
  // be instantiated, when the refusing type is given no value, or when its
  // own values lead to other values or other places: they are named then.
  Constant constant(node_ptr type_name, node_ptr given) {
    node_ptr key = NodeMgr_find_node(nodes, CONS, type_name, given);
    auto found = constants.find(key);
    if (found != constants.end()) return found->second;
    Constant answer;
    TeskComponent_ptr type = TeskSpec_get_component(spec(), type_name);
    const Refusal why = refusal(type_name, given);
    if (type != nullptr && why.refused && why.exact) {
      const Answer own = memo(type, given, false);
      if (own.none) {
        if (given != nullptr) answer = Constant{given, why};
      } else if (Set_IsEmpty(own.set)) {
        answer = constant_below(type, given, given);
      } else {
        bool first = true;
        for (node_ptr q : tesk_set_members(own.set)) {
          const Constant below = constant_below(type, given, q);
          if (below.values == nullptr || (!first && !(below == answer))) {
            answer = Constant{};
            break;
          }
          answer = below;
          first = false;
        }
      }
    }
    constants[key] = answer;
    return answer;
  }

  // The same for the type defined with q, through the first subcomponent
  // that cannot be instantiated, as refusal_below finds it.
  Constant constant_below(TeskComponent_ptr type, node_ptr given, node_ptr q) {
    TeskComponent_ptr defined =
        TeskParamCompDefiner_define_component(self->instantiator, type, with_given(given, q));
    std::unique_ptr<st_table, AssocFree> values(
        TeskInstantiator_get_params_value_from_connections(self->instantiator, defined));
    for (node_ptr instance : TeskComponent_get_sub_instances(defined)) {
      node_ptr type_name = tesk_normalize(
          env, static_cast<node_ptr>(find_assoc(TeskComponent_get_sub_type(defined), instance)));
      auto* sub_given =
          static_cast<node_ptr>(find_assoc(values.get(), tesk_normalize(env, instance)));
      if (!refusal(type_name, sub_given).refused) continue;
      const Constant sub = constant(type_name, sub_given);
      if (sub.values == nullptr) return Constant{};
      Refusal why = sub.why;
      why.path = why.path == nullptr
                     ? instance
                     : TeskNode_contextualize_expr(env, why.path, instance, nullptr);
      return Constant{qualified(sub.values, instance), why};
    }
    return Constant{};
  }

  // CONS(CONS(instance path, type name), exact) of a refusal met through
  // the instance (null: the refusal's path as it is).
  node_ptr reason(node_ptr instance, const Refusal& why) {
    node_ptr path = why.path == nullptr
                        ? instance
                        : TeskNode_contextualize_expr(env, why.path, instance, nullptr);
    return NodeMgr_find_node(nodes, CONS, NodeMgr_find_node(nodes, CONS, path, why.type),
                             why.exact ? ExprMgr_true(wff_env_expr_mgr(env)) : nullptr);
  }

  // The assignment with its names qualified by the instance.
  node_ptr qualified(node_ptr assignment, node_ptr instance) {
    std::vector<node_ptr> items;
    for (node_ptr l = assignment; l != nullptr; l = cdr(l)) items.push_back(car(l));
    node_ptr result = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      result = NodeMgr_find_node(nodes, CONS,
                                 TeskNode_contextualize_expr(env, *it, instance, nullptr), result);
    }
    return result;
  }

  // A left-out entry of the instance's type, CONS(assignment, reason), as
  // its parent names it.
  node_ptr under(node_ptr instance, node_ptr entry) {
    node_ptr why = cdr(entry);
    node_ptr path = TeskNode_contextualize_expr(env, car(car(why)), instance, nullptr);
    return NodeMgr_find_node(
        nodes, CONS, qualified(car(entry), instance),
        NodeMgr_find_node(nodes, CONS, NodeMgr_find_node(nodes, CONS, path, cdr(car(why))),
                          cdr(why)));
  }

  // The assignment q followed by the items of the assignment.
  node_ptr after(node_ptr q, node_ptr assignment) {
    std::vector<node_ptr> own_items;
    for (node_ptr l = q; l != nullptr; l = cdr(l)) own_items.push_back(car(l));
    for (auto it = own_items.rbegin(); it != own_items.rend(); ++it) {
      assignment = NodeMgr_find_node(nodes, CONS, *it, assignment);
    }
    return assignment;
  }

  // The assignments of the set whose type, so defined, has subcomponents
  // that cannot be instantiated are left out; each goes into *dropped, as
  // CONS(assignment qualified by the instance, reason), when it is given.
  Set_t instantiable(node_ptr type_name, node_ptr given, Set_t set, node_ptr instance,
                     std::vector<node_ptr>* dropped) {
    TeskComponent_ptr type = TeskSpec_get_component(spec(), type_name);
    if (type == nullptr || Set_IsEmpty(set)) return Set_Copy(set);
    if (dropped != nullptr) {
      // Refused whatever its own values are, for a constant handed down:
      // that constant is named, not each of them.
      const Constant c = constant(type_name, given);
      if (c.values != nullptr) {
        dropped->push_back(
            NodeMgr_find_node(nodes, CONS, qualified(c.values, instance), reason(instance, c.why)));
        return Set_MakeEmpty();
      }
    }
    Set_t kept = Set_MakeEmpty();
    for (node_ptr a : tesk_set_members(set)) {
      const Refusal why = refusal_below(type, given, a);
      if (!why.refused) {
        kept = Set_AddMember(kept, a);
        continue;
      }
      if (dropped == nullptr) continue;
      dropped->push_back(
          NodeMgr_find_node(nodes, CONS, qualified(a, instance), reason(instance, why)));
    }
    return kept;
  }

  // Names, into *dropped, the given values of an instance whose type's own
  // assumptions refuse them (why, the instance's refusal, says so); a
  // caller with values of its own names those instead.
  void name_given(node_ptr instance, node_ptr given, const Refusal& why,
                  std::vector<node_ptr>* dropped) {
    if (given == nullptr || !why.refused || why.path != nullptr || !why.exact) return;
    dropped->push_back(
        NodeMgr_find_node(nodes, CONS, qualified(given, instance), reason(instance, why)));
  }

  // The values named below a type without values of its own, with the
  // given values: the own values of its subcomponents that a type below
  // refuses, at any depth below instances without any, and the constants
  // such an instance's type refuses, each as an entry CONS(assignment,
  // reason) with the names relative to the type. As the collection stops
  // at the first instance that cannot be instantiated, so does the naming.
  // Computed once for each type and given values.
  struct Named {
    std::vector<node_ptr> entries;
  };
  std::unordered_map<node_ptr, Named> named_below_table = {};
  // The entries named below the candidates (name_refused).
  std::unordered_set<node_ptr> below = {};

  const Named& named_below(node_ptr type_name, node_ptr given) {
    node_ptr key = NodeMgr_find_node(nodes, CONS, type_name, given);
    auto found = named_below_table.find(key);
    if (found != named_below_table.end()) return found->second;
    Named named;
    TeskComponent_ptr type = TeskSpec_get_component(spec(), type_name);
    if (type != nullptr) {
      TeskComponent_ptr defined =
          TeskParamCompDefiner_define_component(self->instantiator, type, given);
      std::unique_ptr<st_table, AssocFree> values(
          TeskInstantiator_get_params_value_from_connections(self->instantiator, defined));
      for (node_ptr sub : TeskComponent_get_sub_instances(defined)) {
        node_ptr sub_type = tesk_normalize(
            env, static_cast<node_ptr>(find_assoc(TeskComponent_get_sub_type(defined), sub)));
        auto* sub_given = static_cast<node_ptr>(find_assoc(values.get(), tesk_normalize(env, sub)));
        TeskComponent_ptr t = TeskSpec_get_component(spec(), sub_type);
        if (t == nullptr) continue;
        const Answer own = memo(t, sub_given, false);
        if (own.none) {
          name_given(sub, sub_given, refusal(sub_type, sub_given), &named.entries);
        } else if (!Set_IsEmpty(own.set)) {
          Set_ReleaseSet(instantiable(sub_type, sub_given, own.set, sub, &named.entries));
        } else {
          for (node_ptr e : named_below(sub_type, sub_given).entries) {
            named.entries.push_back(under(sub, e));
          }
        }
        if (refusal(sub_type, sub_given).refused) break;
      }
    }
    return named_below_table[key] = std::move(named);
  }

  // Names, into *dropped, the instance's own assignments of the set that a
  // type below refuses. An instance without values of its own (an empty
  // set) hands the naming down: the own values of its subcomponents, at
  // any depth below instances without any, are no one's candidates, and a
  // check would otherwise read the region above as covering them.
  void name_refused(node_ptr type_name, node_ptr given, Set_t set, node_ptr instance,
                    std::vector<node_ptr>* dropped) {
    if (!Set_IsEmpty(set)) {
      Set_ReleaseSet(instantiable(type_name, given, set, instance, dropped));
      return;
    }
    for (node_ptr e : named_below(type_name, given).entries) {
      node_ptr entry = under(instance, e);
      dropped->push_back(entry);
      below.insert(entry);
    }
  }

  // Combines, into *set, the answers of the subcomponents of the defined
  // component; false when one of them cannot be instantiated (*refused is
  // then the reason of the type that refuses, at any depth). *cut is set
  // when one of them was cut by the bound. The shallow collection takes a
  // subcomponent's own assignments only, and leaves out those that a type
  // further down refuses; in both, *dropped, when it is given, receives
  // them.
  bool with_subcomponents(TeskComponent_ptr defined, bool shallow, Set_t* set, bool* cut,
                          node_ptr* refused = nullptr, std::vector<node_ptr>* dropped = nullptr) {
    std::unique_ptr<st_table, AssocFree> values(
        TeskInstantiator_get_params_value_from_connections(self->instantiator, defined));
    for (node_ptr instance : TeskComponent_get_sub_instances(defined)) {
      node_ptr type_name = tesk_normalize(
          env, static_cast<node_ptr>(find_assoc(TeskComponent_get_sub_type(defined), instance)));
      auto* given = static_cast<node_ptr>(find_assoc(values.get(), tesk_normalize(env, instance)));
      const Answer sub = cached(type_name, given, !shallow);
      Refusal why = refusal(type_name, given);
      if (sub.none || why.refused) {
        // The values the parent's connections give break the type's own
        // assumptions: they are what is refused. A caller with values of
        // its own names those instead; one without (constants connected
        // all the way down) has nothing else to name.
        if (dropped != nullptr) name_given(instance, given, why, dropped);
        // What the full collection of the subcomponent refused is named
        // by a caller without values of its own to name instead.
        if (dropped != nullptr && !shallow) {
          for (node_ptr d : sub.dropped) dropped->push_back(under(instance, d));
        } else if (dropped != nullptr && !sub.none) {
          // The shallow collection's candidates are the subcomponent's own
          // values, each of which a type further down refuses.
          name_refused(type_name, given, sub.set, instance, dropped);
        }
        if (refused != nullptr) {
          if (!why.refused) why = Refusal{true, nullptr, type_name, false};
          *refused = reason(instance, why);
        }
        return false;
      }
      *cut = *cut || sub.cut;
      if (!shallow) {
        // The full collection of the subcomponent has left them out
        // already; they are only named: its own values here, and those of
        // the types below it as it named them.
        if (dropped != nullptr) {
          TeskComponent_ptr type = TeskSpec_get_component(spec(), type_name);
          if (type != nullptr) {
            Set_ReleaseSet(
                instantiable(type_name, given, memo(type, given, false).set, instance, dropped));
          }
          for (node_ptr d : sub.dropped) dropped->push_back(under(instance, d));
        }
        combine(defined, set, sub.set, instance);
        continue;
      }
      if (Set_IsEmpty(sub.set)) {
        if (dropped != nullptr) name_refused(type_name, given, sub.set, instance, dropped);
        continue;
      }
      Set_t kept = instantiable(type_name, given, sub.set, instance, dropped);
      try {
        combine(defined, set, kept, instance);
      } catch (...) {
        Set_ReleaseSet(kept);
        throw;
      }
      Set_ReleaseSet(kept);
    }
    return true;
  }

  int depth = 0;  // of the collections under way: 1 for the component asked about

  // Records an entry of the component asked about, named from d.
  void leave_out(node_ptr entry, node_ptr d) {
    self->left_out = NodeMgr_find_node(nodes, CONS, entry, self->left_out);
    if (below.count(d) != 0) self->below->insert(entry);
  }

  Answer collect(TeskComponent_ptr component, node_ptr given, bool shallow) {
    const bool asked = ++depth == 1;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth};
    // A copy of the own assignments: the table keeps its set.
    Answer own = memo(component, given, false);
    if (own.none) return Answer{true, nullptr, false, {}};
    OwnedSet own_set;
    own_set.set = own.set = Set_Copy(own.set);
    OwnedSet result;
    if (Set_IsEmpty(own.set)) {
      // Defined even without values: what the type itself decides (arrays
      // of constant size) only exists in its definition.
      TeskComponent_ptr defined =
          TeskParamCompDefiner_define_component(self->instantiator, component, given);
      // Every subcomponent's assignments combine with the others'. The
      // values left out below are named as they are under an assignment
      // of the component's own: a check would otherwise read them as
      // candidates it cannot refute, and find no region for the others.
      bool cut = own.cut;
      std::vector<node_ptr> dropped;
      if (!with_subcomponents(defined, shallow, &result.set, &cut, nullptr, &dropped)) {
        // Nothing of it can be instantiated; the values below that lead
        // there are still named, as no value of its own covers them.
        if (asked) {
          for (node_ptr d : dropped) leave_out(d, d);
        }
        return Answer{true, nullptr, false, std::move(dropped)};
      }
      if (asked) {
        for (node_ptr d : dropped) leave_out(d, d);
      }
      return Answer{false, result.release(), cut, std::move(dropped)};
    }
    bool any = false;
    bool cut = own.cut;
    std::vector<node_ptr> left_out;     // the answer's, below the component
    std::vector<node_ptr> refused_own;  // own assignments refused below
    node_ptr left_out_before = self->left_out;
    for (node_ptr q : tesk_set_members(own.set)) {
      TeskComponent_ptr defined = TeskParamCompDefiner_define_component(
          self->instantiator, component, with_given(given, q));
      OwnedSet combined;
      combined.set = Set_AddMember(Set_MakeEmpty(), q);
      node_ptr refused = nullptr;
      std::vector<node_ptr> dropped;
      if (!with_subcomponents(defined, shallow, &combined.set, &cut, &refused, &dropped)) {
        // The component's own assumptions allow q, so the caller names it:
        // an instantiation with q is refused, and a region read as every
        // value the assumptions allow would otherwise cover it unchecked.
        node_ptr entry = NodeMgr_find_node(nodes, CONS, q, refused);
        if (asked) self->left_out = NodeMgr_find_node(nodes, CONS, entry, self->left_out);
        refused_own.push_back(entry);
        continue;
      }
      // So are the values of the subcomponents' parameters, at any depth,
      // that, with q, a type further down refuses: the full collection of a
      // subcomponent hands them up, and each level puts its own values
      // before them.
      for (node_ptr d : dropped) {
        node_ptr entry = NodeMgr_find_node(nodes, CONS, after(q, car(d)), cdr(d));
        if (asked) leave_out(entry, d);
        left_out.push_back(entry);
      }
      any = true;
      refuse_too_many(component, std::int64_t{Set_GiveCardinality(result.set)} +
                                     Set_GiveCardinality(combined.set));
      for (node_ptr a : tesk_set_members(combined.set)) result.set = Set_AddMember(result.set, a);
    }
    if (!any) {
      // Every own value is refused for the same constant handed down: it
      // is what is named, in place of those values.
      const Constant c = constant(tesk_normalize(env, TeskComponent_get_name(component)), given);
      if (c.values != nullptr) {
        // The refusal lies below a subcomponent: its path is not null.
        node_ptr entry = NodeMgr_find_node(nodes, CONS, c.values, reason(nullptr, c.why));
        if (asked) self->left_out = NodeMgr_find_node(nodes, CONS, entry, left_out_before);
        refused_own.assign(1, entry);
      }
      return Answer{true, nullptr, false, std::move(refused_own)};
    }
    return Answer{false, result.release(), cut, std::move(left_out)};
  }
};

bool collect_with(TeskAssignmentsCollector_ptr self, TeskComponent_ptr component, node_ptr given,
                  bool shallow, Set_t* out) {
  KorvuEnv_ptr env = tesk_assignments_getter_get_env(TESK_ASSIGNMENTS_GETTER(self));
  Collection collection{self, env, node_env_node_mgr(env)};
  self->left_out = nullptr;
  self->below->clear();
  const Answer answer = collection.collect(component, given, shallow);
  self->cut = !answer.none && answer.cut;
  *out = answer.none ? nullptr : answer.set;
  return answer.none;
}

}  // namespace

bool TeskAssignmentsCollector_was_cut(const TeskAssignmentsCollector_ptr self) {
  return self->cut;
}

bool TeskAssignmentsCollector_collect(TeskAssignmentsCollector_ptr self,
                                      TeskComponent_ptr component, node_ptr given, Set_t* out) {
  return collect_with(self, component, given, false, out);
}

bool TeskAssignmentsCollector_collect_for_check_refinement(TeskAssignmentsCollector_ptr self,
                                                           TeskComponent_ptr component,
                                                           node_ptr given, Set_t* out) {
  return collect_with(self, component, given, true, out);
}

namespace {

// The last collection's left-out assignments, in collection order.
std::vector<node_ptr> left_out_in_order(const TeskAssignmentsCollector_ptr self) {
  std::vector<node_ptr> left_out;
  for (node_ptr l = self->left_out; l != nullptr; l = cdr(l)) left_out.push_back(car(l));
  std::reverse(left_out.begin(), left_out.end());
  return left_out;
}

}  // namespace

namespace {

node_ptr left_out_region(const TeskAssignmentsCollector_ptr self, TeskComponent_ptr component,
                         bool below) {
  KorvuEnv_ptr env = tesk_assignments_getter_get_env(TESK_ASSIGNMENTS_GETTER(self));
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  node_ptr region = nullptr;
  for (node_ptr entry : left_out_in_order(self)) {
    if ((self->below->count(entry) != 0) != below) continue;
    if (region == nullptr) region = ExprMgr_false(exprs);
    region = ExprMgr_or(exprs, region, TeskParamUtil_assignment_formula(env, st, car(entry)));
  }
  return region;
}

}  // namespace

node_ptr TeskAssignmentsCollector_left_out_region(const TeskAssignmentsCollector_ptr self,
                                                  TeskComponent_ptr component) {
  return left_out_region(self, component, false);
}

node_ptr TeskAssignmentsCollector_left_out_below_region(const TeskAssignmentsCollector_ptr self,
                                                        TeskComponent_ptr component) {
  return left_out_region(self, component, true);
}

bool TeskAssignmentsCollector_warn_left_out(const TeskAssignmentsCollector_ptr self,
                                            TeskComponent_ptr component, const char* consequence) {
  if (self->left_out == nullptr) return false;
  KorvuEnv_ptr env = tesk_assignments_getter_get_env(TESK_ASSIGNMENTS_GETTER(self));
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  // CONS(CONS(instance path, type name), exact) -> the disjunction of the
  // assignments it refused, in collection order.
  std::vector<std::pair<node_ptr, node_ptr>> regions;
  for (node_ptr entry : left_out_in_order(self)) {
    node_ptr conj = TeskParamUtil_assignment_formula(env, st, car(entry));
    node_ptr refused = cdr(entry);
    auto found = std::find_if(regions.begin(), regions.end(),
                              [&](const auto& r) { return r.first == refused; });
    if (found == regions.end()) {
      regions.emplace_back(refused, conj);
    } else {
      found->second = ExprMgr_or(exprs, found->second, conj);
    }
  }
  for (const auto& [refused, region] : regions) {
    // An exact refusal names the type whose own assumptions refuse the
    // values it is given; otherwise the path down is not the only one, and
    // the type named is where the ways down part.
    const bool exact = cdr(refused) != nullptr;
    Tesk_warning_or_error_message(
        env, 1,
        "Warning: for the parameter values '%N', which the parameter assumptions of component "
        "'%N' allow, subcomponent '%N' breaks the parameter assumptions of its type '%N'%s: %s.\n",
        region, TeskComponent_get_name(component), car(car(refused)), cdr(car(refused)),
        exact ? "" : " or of the types below it", consequence);
  }
  return true;
}
