/*
 * Turns the formulas of contracts, assertions, validation properties and trace checks into stored
 * LTL properties, and later writes check outcomes back onto them. The adding functions choose a
 * name, a category and a component, then pass through register_prop, which creates the property,
 * wraps it and puts it in the database of the spec's environment. Outcomes arrive by name or by
 * property, and both ways end in TeskSpec_update_prop. Finding by name relies on registration and
 * lookup both flattening names in the empty context.
 */
#include "tesk/core/TeskSpecProps.h"

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/teskInt.h"

static KorvuEnv_ptr spec_env_of(const TeskSpec_ptr spec) {
  return node_env_of(spec);
}

// A named LTL property of the component, wrapped and stored.
static TeskProp_ptr register_prop(TeskSpec_ptr spec, node_ptr formula, node_ptr name,
                                  TeskComponent_ptr component, unsigned category) {
  KorvuEnv_ptr env = spec_env_of(spec);
  Prop_ptr prop = Prop_create_partial(env, formula, Prop_Ltl);
  // Trace formulas pass null, so no name is set on them here.
  if (name != nullptr) Prop_set_name(prop, name);
  // The wrapper takes the index of the inner property as its id, so the number the adding
  // functions return identifies both.
  TeskProp_ptr wrapped =
      TeskProp_create(env, static_cast<unsigned>(Prop_get_index(prop)), component, category, prop);
  TeskPropDbAccessor_add(TeskPropDbAccessor_of(env), wrapped);
  return wrapped;
}

static node_ptr dotted(KorvuEnv_ptr env, node_ptr context, node_ptr name) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  return CompileFlatten_concat_contexts(env, nullptr, NodeMgr_find_node(nmgr, DOT, context, name));
}

node_ptr TeskSpec_construct_contract_name_prop(TeskSpec_ptr spec, TeskComponent_ptr component,
                                               TeskContract_ptr contract, bool assumption) {
  KorvuEnv_ptr env = spec_env_of(spec);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // The name nests to the left: component C and contract k give DOT(DOT(C, k), ASSUMPTION) before
  // flattening.
  node_ptr owner = NodeMgr_find_node(nmgr, DOT, TeskComponent_get_name(component),
                                     TeskContract_get_id(contract));
  return dotted(env, owner, sym_intern(env, assumption ? "ASSUMPTION" : "GUARANTEE"));
}

int TeskSpec_add_contract_property(TeskSpec_ptr spec, TeskContract_ptr contract,
                                   TeskComponent_ptr component) {
  TeskProp_ptr assumption =
      register_prop(spec, TeskContract_get_assumption(contract),
                    TeskSpec_construct_contract_name_prop(spec, component, contract, true),
                    component, TESK_PROP_ASSUMPTION);
  // The contract is attached after registration, so the property is already in the database
  // without it for a moment.
  TeskProp_set_contract(assumption, contract);
  TeskProp_ptr guarantee =
      register_prop(spec, TeskContract_get_guarantee(contract),
                    TeskSpec_construct_contract_name_prop(spec, component, contract, false),
                    component, TESK_PROP_GUARANTEE);
  TeskProp_set_contract(guarantee, contract);
  return static_cast<int>(TeskProp_get_prop_id(guarantee));
}

int TeskSpec_add_ltlspec_property(TeskSpec_ptr spec, node_ptr assertion,
                                  TeskComponent_ptr component) {
  // The head of the assertion is a pair: its car is the name, its cdr the formula.
  node_ptr definition = car(assertion);
  node_ptr name = dotted(spec_env_of(spec), TeskComponent_get_name(component),
                         tesk_normalize(spec_env_of(spec), car(definition)));
  return static_cast<int>(TeskProp_get_prop_id(
      register_prop(spec, cdr(definition), name, component, TESK_PROP_ASSERTION)));
}

int TeskSpec_add_validation_property(TeskSpec_ptr spec, TeskValidationProp_ptr prop,
                                     node_ptr formula, TeskComponent_ptr component,
                                     unsigned category) {
  KorvuEnv_ptr env = spec_env_of(spec);
  // The global id is flattened as it stands; unlike assertion names, it gets no component prefix
  // here.
  node_ptr name =
      CompileFlatten_concat_contexts(env, nullptr, TeskValidationProp_get_global_id(prop, env));
  TeskProp_ptr registered = register_prop(spec, formula, name, component, category);
  TeskProp_set_validation_prop(registered, prop);
  return static_cast<int>(TeskProp_get_prop_id(registered));
}

int TeskSpec_add_trace_property(TeskSpec_ptr spec, const char* formula,
                                TeskComponent_ptr component) {
  KorvuEnv_ptr env = spec_env_of(spec);
  if (component == nullptr) component = TeskSpec_get_system(spec);
  // The failure exits come before register_prop, so a -1 leaves no property behind.
  if (component == nullptr) return -1;
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  node_ptr expr = Compile_compile_spec_from_string(env, st, formula, Prop_Ltl);
  if (expr == nullptr) return -1;
  // The text is typed as an expression, which an enumeration or an integer
  // alone passes; as a property it must be Boolean, or the check on the
  // trace stops in the encoders with an internal error.
  if (!TypeChecker_check_property_expr(SymbTable_get_type_checker(st), Prop_Ltl, expr)) {
    StreamMgr_print_error(node_env_streams(env), "Type System Violation\n");
    return -1;
  }
  // The type check above sees the formula with its CONTEXT wrapper; only the body is registered,
  // with the component passed beside it.
  if (node_get_type(expr) == CONTEXT) expr = cdr(expr);
  return static_cast<int>(
      TeskProp_get_prop_id(register_prop(spec, expr, nullptr, component, TESK_PROP_TRACE)));
}

bool TeskSpec_update_property(TeskSpec_ptr spec, node_ptr name, unsigned status, int trace,
                              bool arch) {
  KorvuEnv_ptr env = spec_env_of(spec);
  TeskProp_ptr prop = TeskPropDbAccessor_get_by_name(
      TeskPropDbAccessor_of(env), CompileFlatten_concat_contexts(env, nullptr, name));
  // An unknown name changes nothing, and arch comes back either way, so the result does not tell
  // whether a property was found.
  if (prop != nullptr) TeskSpec_update_prop(spec, prop, status, trace, arch);
  return arch;
}

void TeskSpec_update_prop(TeskSpec_ptr, TeskProp_ptr prop, unsigned status, int trace, bool arch) {
  // With trace -1 only the status and the context change; a trace set earlier stays.
  if (trace != -1) Prop_set_trace(TeskProp_get_prop(prop), trace);
  TeskProp_set_status(prop, status);
  if (trace != -1) {
    const unsigned category = TeskProp_get_category_prop(prop);
    // Entailments and proof obligations keep a trace only as a counterexample. With trace 4, a
    // failed entailment adds 4 to the not-ok traces, while one with another status adds it to
    // neither list; other categories add it to the ok traces whatever the status.
    if (category != TESK_PROP_ENTAILMENT && category != TESK_PROP_PROOF_OBLIGATION) {
      TeskProp_add_trace_ok(prop, trace);
    } else if (status == TESK_PROP_NOT_OK) {
      TeskProp_add_trace_not_ok(prop, trace);
    }
  }
  if (arch) {
    TeskProp_set_arch_context(prop);
  } else {
    TeskProp_set_comp_context(prop);
  }
}
