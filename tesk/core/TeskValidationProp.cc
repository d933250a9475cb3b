#include "tesk/core/TeskValidationProp.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "tabri/core/reqan/reqan.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

struct TeskValidationProp_TAG {
  node_ptr prop_id;
  node_ptr comp_id;
  node_ptr assertion;
  Olist_ptr props;
  unsigned validation_type;
  int holders;
  // Checked on the whole architecture: the properties that carry its
  // verdicts, one per context (held); and whether this is one of them.
  std::vector<TeskValidationProp_ptr> arch_checks;
  bool is_arch_check;
};

TeskValidationProp_ptr TeskValidationProp_create(KorvuEnv_ptr, node_ptr name, node_ptr comp_name,
                                                 Olist_ptr props, node_ptr assertion,
                                                 unsigned kind) {
  TeskValidationProp_ptr self = new TeskValidationProp_TAG();
  self->prop_id = name;
  self->comp_id = comp_name;
  self->assertion = assertion;
  self->props = props;
  self->validation_type = kind;
  self->holders = 1;
  return self;
}

TeskValidationProp_ptr TeskValidationProp_acquire(TeskValidationProp_ptr self) {
  ++self->holders;
  return self;
}

void TeskValidationProp_destroy(TeskValidationProp_ptr self) {
  if (self == nullptr || --self->holders > 0) return;
  TeskValidationProp_clear_arch_checks(self);
  Olist_destroy(self->props);
  delete self;
}

void TeskValidationProp_add_arch_check(TeskValidationProp_ptr self, TeskValidationProp_ptr check) {
  check->is_arch_check = true;
  self->arch_checks.push_back(TeskValidationProp_acquire(check));
}

void TeskValidationProp_clear_arch_checks(TeskValidationProp_ptr self) {
  std::vector<TeskValidationProp_ptr> checks;
  checks.swap(self->arch_checks);
  for (TeskValidationProp_ptr c : checks) TeskValidationProp_destroy(c);
}

const std::vector<TeskValidationProp_ptr>& TeskValidationProp_get_arch_checks(
    const TeskValidationProp_ptr self) {
  return self->arch_checks;
}

bool TeskValidationProp_is_arch_check(const TeskValidationProp_ptr self) {
  return self->is_arch_check;
}

unsigned TeskValidationProp_get_validation_type(const TeskValidationProp_ptr self) {
  return self->validation_type;
}

Olist_ptr TeskValidationProp_get_props(const TeskValidationProp_ptr self) {
  return self->props;
}

node_ptr TeskValidationProp_get_assertion(const TeskValidationProp_ptr self) {
  return self->assertion;
}

node_ptr TeskValidationProp_get_prop_id(const TeskValidationProp_ptr self) {
  return self->prop_id;
}

node_ptr TeskValidationProp_get_comp_id(const TeskValidationProp_ptr self) {
  return self->comp_id;
}

node_ptr TeskValidationProp_get_global_id(const TeskValidationProp_ptr self, KorvuEnv_ptr env) {
  return CompileFlatten_concat_contexts(env, self->comp_id, self->prop_id);
}

const char* ValidationType_to_str(unsigned kind) {
  switch (kind) {
    case TESK_VALIDATION_CONSISTENCY:
      return "CONSISTENCY";
    case TESK_VALIDATION_POSSIBILITY:
      return "POSSIBILITY";
    case TESK_VALIDATION_ENTAILMENT:
      return "ENTAILMENT";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

static std::string validation_printed(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string result = text != nullptr ? text : "";
  FREE(text);
  return result;
}

void TeskValidationProp_print(KorvuEnv_ptr env, const TeskValidationProp_ptr self, FILE* out) {
  std::string line = ValidationType_to_str(self->validation_type);
  line += " NAME " + validation_printed(env, self->prop_id) + " := ";
  if (self->validation_type != TESK_VALIDATION_CONSISTENCY) {
    line += validation_printed(env, self->assertion);
    line += self->validation_type == TESK_VALIDATION_POSSIBILITY ? " GIVEN " : " BY ";
  }
  bool first = true;
  OLIST_FOREACH(self->props, it) {
    if (!first) line += ", ";
    line += validation_printed(env, static_cast<node_ptr>(Oiter_element(it)));
    first = false;
  }
  fprintf(out, "%s;\n", line.c_str());
}

// ---------------------------------------------------------------------------
// Resolution

namespace {

struct Resolver {
  KorvuEnv_ptr env;
  TeskSpec_ptr spec;
  TeskComponent_ptr component;
  // The assertions' nodes already resolved, by context: the bodies of a
  // chain of defines that each name the previous one more than once are
  // resolved once, not once per path through the chain.
  mutable std::map<std::tuple<node_ptr, node_ptr, SymbTable_ptr>, node_ptr> resolved{};

  NodeMgr_ptr nmgr() const { return node_env_node_mgr(env); }

  static bool is_formula_part(KorvuEnv_ptr env, node_ptr part) {
    return part == sym_intern(env, "ASSUMPTION") || part == sym_intern(env, "GUARANTEE") ||
           part == sym_intern(env, "NORM_GUARANTEE");
  }

  bool is_formula_id(node_ptr name) const {
    return name != nullptr && node_get_type(name) == DOT && car(name) != nullptr &&
           is_formula_part(env, tesk_normalize(env, cdr(name)));
  }

  // The context of a dotted name (none for a plain one) and its last part.
  static node_ptr context_of(node_ptr name) {
    return node_get_type(name) == DOT ? car(name) : nullptr;
  }
  static node_ptr last_of(node_ptr name) { return node_get_type(name) == DOT ? cdr(name) : name; }

  // The formula of another component type, seen from the component through
  // the instance path.
  node_ptr into_scope(TeskComponent_ptr owner, node_ptr path, node_ptr formula) const {
    if (path == nullptr || TeskComponent_get_name(owner) == TeskComponent_get_name(component)) {
      return formula;
    }
    // As for subcontracts in the refinement: the owner's own events and
    // next-state references wait for the owner's next step, which only the
    // owner's names tell; deeper down the whole path decides whose stutter
    // governs a name.
    const bool async = TeskComponent_is_async(component);
    const bool one_level = TeskNode_pop_context(env, path) == nullptr;
    if (async && one_level) formula = TeskAsync_rewrite_with_stuttering(owner, formula);
    formula = TeskComponent_prefix_comp_vars(formula, owner, path,
                                             TeskComponent_get_symb_table(component));
    if (async && !one_level) {
      formula = TeskAsync_rewrite_with_stuttering_whole_arch(spec, component, formula);
    }
    return formula;
  }

  TeskComponent_ptr owner_of(node_ptr path) const {
    return path == nullptr ? component
                           : TeskSpec_get_subsubcomponent_by_symbol(spec, component, path);
  }

  // A property checked on the whole architecture names its premises and the
  // symbols of its assertion inside the system's instance there; seen from
  // the system component, that instance is the system itself, so its name
  // is dropped from the head of such a name (unless the system has a
  // subcomponent of that name).
  node_ptr in_system(node_ptr name) const {
    if (spec == nullptr || component != TeskSpec_get_system_component(spec)) return name;
    node_ptr head = name;
    while ((node_get_type(head) == DOT || node_get_type(head) == ARRAY) && car(head) != nullptr) {
      head = car(head);
    }
    if (node_get_type(head) == DOT) head = cdr(head);
    if (head == nullptr || head == name || node_get_type(head) != ATOM) return name;
    node_ptr instance = TeskImplementation_get_module_instance_name(env, component);
    if (tesk_normalize(env, head) != instance) return name;
    if (TeskComponent_get_sub_type_name(component, instance) != nullptr) return name;
    return without_head(name);
  }

  // The name with its innermost context taken away: a.b.c gives b.c.
  node_ptr without_head(node_ptr name) const {
    node_ptr inner = car(name);
    if (node_get_type(name) == DOT &&
        (node_get_type(inner) == ATOM || (node_get_type(inner) == DOT && car(inner) == nullptr))) {
      return cdr(name);
    }
    return NodeMgr_find_node(nmgr(), node_get_type(name), without_head(inner), cdr(name));
  }

  // A formula name resolved in the component; every kind of name gets the
  // connections of the component that declares the property.
  node_ptr resolve_name(node_ptr name) const {
    name = in_system(TeskNode_remove_nil_context_from_expr(env, tesk_normalize(env, name)));
    if (is_formula_id(name)) {
      node_ptr prefix = car(name);
      node_ptr part = tesk_normalize(env, cdr(name));
      node_ptr path = context_of(prefix);
      TeskComponent_ptr owner = owner_of(path);
      if (owner == nullptr) return nullptr;
      TeskContract_ptr contract =
          TeskComponent_get_contract(owner, tesk_normalize(env, last_of(prefix)));
      if (contract == nullptr) return nullptr;
      node_ptr formula =
          part == sym_intern(env, "ASSUMPTION")  ? TeskContract_get_assumption(contract)
          : part == sym_intern(env, "GUARANTEE") ? TeskContract_get_guarantee(contract)
                                                 : TeskContract_get_norm_guarantee(contract);
      return TeskComponent_apply_connection(component, into_scope(owner, path, formula));
    }
    node_ptr path = context_of(name);
    TeskComponent_ptr owner = owner_of(path);
    if (owner == nullptr) return nullptr;
    // Assertions are kept as written: normalised, their names are the ones
    // the connections replace.
    node_ptr formula = tesk_normalize(env, TeskComponent_get_assertion(owner, last_of(name), 0));
    if (formula == nullptr) return nullptr;
    return TeskComponent_apply_connection(component, into_scope(owner, path, formula));
  }

  node_ptr flatten(node_ptr e, node_ptr context, SymbTable_ptr st) const {
    if (context == nullptr || e == nullptr) return e;
    return Compile_FlattenSexp(st, e, context);
  }

  // An assertion resolved in the component, flattened in the context when
  // one is given.
  node_ptr resolve_assertion(node_ptr e, node_ptr context, SymbTable_ptr st) const {
    // The unbounded end of a range has no children, yet is no null range.
    if (e == nullptr || node_is_leaf(e) || node_get_type(e) == PLUS_INFINITY) return e;
    const auto key = std::make_tuple(e, context, st);
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
    node_ptr result = resolve_uncached(e, context, st);
    resolved.emplace(key, result);
    return result;
  }

  node_ptr resolve_uncached(node_ptr e, node_ptr context, SymbTable_ptr st) const {
    if (node_get_type(e) == DOT || node_get_type(e) == ARRAY) e = in_system(e);
    const int kind = node_get_type(e);
    const bool dotted = kind == DOT && car(e) != nullptr;
    const bool is_define = TeskComponent_is_symbol_define(component, e);
    if (dotted && (!is_define || TeskComponent_is_subcomponent_symbol(component, e) ||
                   TeskComponent_is_sub_subcomponent_symbol(component, e))) {
      if (TeskComponent_is_symbol_declared(component, e)) {
        return flatten(TeskComponent_apply_connection(component, e), context, st);
      }
      node_ptr formula = resolve_name(e);
      if (context != nullptr) return flatten(formula, context, st);
      return TeskComponent_apply_connection(component, formula);
    }
    if (is_define && (kind == ATOM || kind == DOT || kind == ARRAY)) {
      return resolve_assertion(TeskComponent_get_define_body(component, e), context, st);
    }
    if (kind == ATOM || kind == DOT || kind == ARRAY) {
      if (TeskSyntacticCheck_is_prop_ltlspec(spec, component, e)) {
        return flatten(resolve_name(e), context, st);
      }
      return flatten(TeskComponent_apply_connection(component, e), context, st);
    }
    node_ptr left = resolve_assertion(car(e), context, st);
    node_ptr right = resolve_assertion(cdr(e), context, st);
    if (left == nullptr && right == nullptr) return nullptr;
    return NodeMgr_find_node(nmgr(), kind, left, right);
  }
};

Resolver resolver_of(KorvuEnv_ptr env, const TeskValidationProp_ptr self) {
  auto* state = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
  TeskSpec_ptr spec = state != nullptr ? TeskCmdState_get_tesk(state) : nullptr;
  TeskComponent_ptr component =
      spec != nullptr ? TeskSpec_get_component(spec, self->comp_id) : nullptr;
  if (component == nullptr) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "validation property of a component the contract model lacks");
  }
  return Resolver{env, spec, component};
}

}  // namespace

Olist_ptr TeskValidationProp_get_props_resolved(KorvuEnv_ptr env,
                                                const TeskValidationProp_ptr self) {
  const Resolver r = resolver_of(env, self);
  Olist_ptr result = Olist_create();
  OLIST_FOREACH(self->props, it) {
    Olist_append(result, r.resolve_name(static_cast<node_ptr>(Oiter_element(it))));
  }
  return result;
}

Olist_ptr TeskValidationProp_get_resolved_fid(KorvuEnv_ptr env, const TeskValidationProp_ptr self) {
  const Resolver r = resolver_of(env, self);
  Olist_ptr result = Olist_create();
  OLIST_FOREACH(self->props, it) {
    auto* name = static_cast<node_ptr>(Oiter_element(it));
    Olist_append(result, NodeMgr_cons(node_env_node_mgr(env), name, r.resolve_name(name)));
  }
  return result;
}

Set_t TeskValidationProp_get_props_as_prop(KorvuEnv_ptr env, const TeskValidationProp_ptr self) {
  Olist_ptr formulas = TeskValidationProp_get_props_resolved(env, self);
  Set_t result = Set_MakeEmpty();
  OLIST_FOREACH(formulas, it) {
    Prop_ptr prop = Prop_create_partial(env, static_cast<node_ptr>(Oiter_element(it)), Prop_Ltl);
    result = Set_AddMember(result, reinterpret_cast<Set_Element_t>(prop));
  }
  Olist_destroy(formulas);
  return result;
}

node_ptr TeskValidationProp_get_assertion_resolved(KorvuEnv_ptr env,
                                                   const TeskValidationProp_ptr self) {
  const Resolver r = resolver_of(env, self);
  return r.resolve_assertion(self->assertion, nullptr, TeskComponent_get_symb_table(r.component));
}

Prop_ptr TeskValidationProp_get_assertion_prop(KorvuEnv_ptr env,
                                               const TeskValidationProp_ptr self) {
  if (self->assertion == nullptr) return nullptr;
  return Prop_create_partial(env, TeskValidationProp_get_assertion_resolved(env, self), Prop_Ltl);
}

bool TeskValidationProp_is_arch_context_property(KorvuEnv_ptr env,
                                                 const TeskValidationProp_ptr self) {
  TeskPropDbAccessor_ptr dba = TeskPropDbAccessor_of(env);
  if (dba == nullptr) return false;
  node_ptr name =
      CompileFlatten_concat_contexts(env, nullptr, TeskValidationProp_get_global_id(self, env));
  TeskProp_ptr prop = TeskPropDbAccessor_get_by_name(dba, name);
  return prop != nullptr && TeskProp_get_context_type(prop) == TESK_PROP_ARCH_CONTEXT;
}

bool TeskValidationProp_prop_requires_check_whole_arch(KorvuEnv_ptr env,
                                                       const TeskValidationProp_ptr self) {
  const Resolver r = resolver_of(env, self);
  if (self->assertion != nullptr &&
      TeskSyntacticCheck_contains_subsubcomponent_symbols(
          r.component, TeskValidationProp_get_assertion_resolved(env, self))) {
    return true;
  }
  bool deep = false;
  OLIST_FOREACH(self->props, it) {
    node_ptr formula = r.resolve_name(static_cast<node_ptr>(Oiter_element(it)));
    deep = deep || TeskSyntacticCheck_contains_subsubcomponent_symbols(r.component, formula);
  }
  return deep;
}

static void destroy_props(Set_t props) {
  for (Set_Iterator_t it = Set_GetFirstIter(props); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    Prop_destroy(reinterpret_cast<Prop_ptr>(Set_GetMember(props, it)));
  }
  Set_ReleaseSet(props);
}

Prop_ptr TeskValidationProp_resolve_formula(KorvuEnv_ptr env, const TeskValidationProp_ptr self) {
  Set_t props = TeskValidationProp_get_props_as_prop(env, self);
  Prop_ptr assertion = TeskValidationProp_get_assertion_prop(env, self);
  Prop_ptr result = nullptr;
  switch (self->validation_type) {
    case TESK_VALIDATION_CONSISTENCY:
      result = Reqan_get_conjunction(env, props);
      break;
    case TESK_VALIDATION_POSSIBILITY:
      result = Reqan_get_possibility(env, props, assertion);
      break;
    case TESK_VALIDATION_ENTAILMENT:
      result = Reqan_get_assertion(env, props, assertion);
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  destroy_props(props);
  if (assertion != nullptr) Prop_destroy(assertion);
  return result;
}

// ---------------------------------------------------------------------------
// Architecture context

namespace {

// The leftmost part of a dotted name.
node_ptr first_part(node_ptr name) {
  while (node_get_type(name) == DOT && car(name) != nullptr) name = car(name);
  return node_get_type(name) == DOT ? cdr(name) : name;
}

// Every path from the system's subcomponents down to an instance of the
// type: for each component P (in the contract model's order) with an
// instance i of the type, the paths of P followed by i, or i alone when P
// has none. The system instantiates no type twice on one path (circular
// definitions are refused when compiling), so this ends.
std::vector<node_ptr> instance_paths(KorvuEnv_ptr env, TeskSpec_ptr spec, node_ptr type_name) {
  std::vector<node_ptr> paths;
  OLIST_FOREACH(TeskSpec_get_component_list(spec), it) {
    auto* parent = TESK_COMPONENT(Oiter_element(it));
    OLIST_FOREACH(TeskComponent_get_sub_list(parent), sub) {
      node_ptr instance = car(static_cast<node_ptr>(Oiter_element(sub)));
      node_ptr type = TeskComponent_get_sub_type_name(parent, instance);
      if (tesk_normalize(env, type) != tesk_normalize(env, type_name)) continue;
      const std::vector<node_ptr> above = instance_paths(env, spec, TeskComponent_get_name(parent));
      if (above.empty()) paths.push_back(instance);
      for (node_ptr p : above) paths.push_back(CompileFlatten_concat_contexts(env, p, instance));
    }
  }
  return paths;
}

Set_t props_of(KorvuEnv_ptr env, const std::vector<node_ptr>& formulas) {
  Set_t result = Set_MakeEmpty();
  for (node_ptr f : formulas) {
    result = Set_AddMember(result,
                           reinterpret_cast<Set_Element_t>(Prop_create_partial(env, f, Prop_Ltl)));
  }
  return result;
}

}  // namespace

Olist_ptr TeskValidationProp_get_formulas_arch_ctx(KorvuEnv_ptr env,
                                                   const TeskValidationProp_ptr self,
                                                   SymbTable_ptr st) {
  const Resolver r = resolver_of(env, self);
  // The system's instance, or none where its module is "main" itself (the
  // old SMV format).
  node_ptr system_ctx = Tesk2Hrc_component_context(env, TeskSpec_get_system_component(r.spec));
  node_ptr own_name = tesk_normalize(env, TeskComponent_get_name(r.component));

  // A formula id whose instance path starts elsewhere than at the component
  // itself speaks of a subcomponent.
  std::vector<node_ptr> all;
  std::vector<node_ptr> sub;
  bool has_own = false;
  OLIST_FOREACH(self->props, it) {
    node_ptr name = TeskNode_remove_nil_context_from_expr(
        env, tesk_normalize(env, static_cast<node_ptr>(Oiter_element(it))));
    node_ptr formula = r.resolve_name(name);
    all.push_back(formula);
    const bool of_sub = r.is_formula_id(name) && Resolver::context_of(car(name)) != nullptr &&
                        tesk_normalize(env, first_part(car(name))) != own_name;
    if (of_sub) {
      sub.push_back(formula);
    } else {
      has_own = true;
    }
  }

  std::vector<node_ptr> contexts;
  for (node_ptr path : instance_paths(env, r.spec, TeskComponent_get_name(r.component))) {
    contexts.push_back(CompileFlatten_concat_contexts(env, system_ctx, path));
  }

  auto flattened = [&](const std::vector<node_ptr>& formulas, node_ptr context) {
    std::vector<node_ptr> result;
    for (node_ptr f : formulas) result.push_back(r.flatten(f, context, st));
    return result;
  };
  auto assertion_in = [&](node_ptr context) -> Prop_ptr {
    if (self->validation_type == TESK_VALIDATION_CONSISTENCY) return nullptr;
    // Resolving in a context flattens every name in it.
    return Prop_create_partial(env, r.resolve_assertion(self->assertion, context, st), Prop_Ltl);
  };
  Olist_ptr result = Olist_create();
  // The entry joins the result before its assertion is flattened, so that
  // the cleanup below also frees the properties when that flattening fails.
  auto add = [&](Set_t props, node_ptr context) {
    Pair_ptr formulas = Pair_create(props, nullptr);
    Olist_append(result, Pair_create(formulas, context));
    Pair_set_second(formulas, assertion_in(context));
  };

  // A name the architecture does not declare fails the flattening: the
  // entries made so far go with the error.
  try {
    // A consistency of subcomponent formulas only is flattened in each
    // instance context like the other kinds: in the system context alone
    // the names of a component below the system are undefined.
    if (!has_own && !contexts.empty()) {
      for (node_ptr x : contexts) add(props_of(env, flattened(sub, x)), x);
    } else if (!has_own) {
      add(props_of(env, sub), system_ctx);
    } else if (contexts.empty()) {
      add(props_of(env, flattened(all, system_ctx)), system_ctx);
    } else {
      for (node_ptr x : contexts) add(props_of(env, flattened(all, x)), x);
    }
  } catch (...) {
    TeskValidationProp_destroy_formulas_arch_ctx(result);
    throw;
  }
  return result;
}

void TeskValidationProp_destroy_formulas_arch_ctx(Olist_ptr entries) {
  if (entries == nullptr) return;
  OLIST_FOREACH(entries, it) {
    Pair_ptr entry = PAIR(Oiter_element(it));
    Pair_ptr formulas = PAIR(Pair_get_first(entry));
    Set_t props = static_cast<Set_t>(Pair_get_first(formulas));
    destroy_props(props);
    if (Pair_get_second(formulas) != nullptr) {
      Prop_destroy(static_cast<Prop_ptr>(Pair_get_second(formulas)));
    }
    Pair_destroy(formulas);
    Pair_destroy(entry);
  }
  Olist_destroy(entries);
}
