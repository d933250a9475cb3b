// The compilation package.

#include "korvu/core/compile/compilePkg.h"

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// Kept per environment, so that two environments never share their state.
#define COMPILE_STATE_KEY "compile_state"

// Keeps, for each environment, a record of the model-building steps already done, and starts up
// and shuts down the compilation package around it. Compile_init stores the record, the machine
// builder and the hash in the environment; Compile_quit removes them together with the machines
// and the flat hierarchy that the steps left there. The fields are generated from
// CMP_STRUCT_FLAGS, the list that also yields the getters and setters, so a flag added to it gets
// all three. The checks read the record and return 0 or 1, passing the question down to earlier
// steps to find the right message. They need the record, so Compile_init has to come first.
struct cmp_struct {
#define CMP_FIELD(flag) int flag;
  CMP_STRUCT_FLAGS(CMP_FIELD)
#undef CMP_FIELD
};

// The whole record is assigned from an empty one, so every flag starts at 0. It is allocated with
// ALLOC and must go back through cmp_struct_quit, which uses the matching FREE.
cmp_struct_ptr cmp_struct_init() {
  cmp_struct_ptr cmp = ALLOC(cmp_struct, 1);
  *cmp = cmp_struct{};
  return cmp;
}

void cmp_struct_quit(cmp_struct_ptr cmp) {
  FREE(cmp);
}

// For build_model this yields cmp_struct_get_build_model and cmp_struct_set_build_model. Setters
// can only raise a flag to 1; the flags that can be lowered have their own unset functions below.
#define CMP_DEFINE(flag)                           \
  int cmp_struct_get_##flag(cmp_struct_ptr cmp) {  \
    return cmp->flag;                              \
  }                                                \
  void cmp_struct_set_##flag(cmp_struct_ptr cmp) { \
    cmp->flag = 1;                                 \
  }
CMP_STRUCT_FLAGS(CMP_DEFINE)
#undef CMP_DEFINE
void cmp_struct_unset_read_model(cmp_struct_ptr cmp) {
  // Used when flattening is undone. With flatten_hrc also 0, the checks then ask for the model to
  // be read again.
  cmp->read_model = 0;
}
void cmp_struct_unset_bmc_init(cmp_struct_ptr cmp) {
  cmp->bmc_init = 0;
}
void cmp_struct_unset_bmc_setup(cmp_struct_ptr cmp) {
  cmp->bmc_setup = 0;
}

// The record stays owned by the environment until Compile_quit, so callers must not free it.
cmp_struct_ptr Compile_get_state(KorvuEnv_ptr env) {
  return static_cast<cmp_struct_ptr>(KorvuEnv_get_value(env, COMPILE_STATE_KEY));
}

// ---------------------------------------------------------------------------
// The services the lower packages reach the compiler through

static FlatHierarchy_ptr svc_fh_create(SymbTable_ptr st) {
  return FlatHierarchy_create(st);
}
// The service passes the filter as a plain int, which is turned back into the enumeration here.
static Set_t svc_get_dependencies(SymbTable_ptr st, node_ptr e, node_ptr c, int filter, bool time) {
  return Formula_GetDependenciesByType(st, e, c, static_cast<DependencyFilter>(filter), time);
}
static node_ptr svc_array_subtype(node_ptr s) {
  return reinterpret_cast<node_ptr>(Compile_get_internal_array_subtype(s));
}
// The table is fetched without an environment, and each start-up writes the same functions into
// it, so starting a second environment leaves it unchanged.
static void compile_install_services() {
  CompileServices* s = Compile_services();
  s->flatten_sexp = Compile_FlattenSexp;
  s->flatten_sexp_expand_define = Compile_FlattenSexpExpandDefine;
  s->flatten_get_definition = Flatten_GetDefinition;
  s->flatten_remove_symbol_info = Flatten_remove_symbol_info;
  s->resolve_number = CompileFlatten_resolve_number;
  s->get_dependencies_by_type = svc_get_dependencies;
  s->internal_array_subtype = svc_array_subtype;
  s->internal_array_local_array = Compile_get_internal_array_local_array;
  s->internal_array_local_array_size = Compile_get_internal_array_local_array_size;
  s->flat_hierarchy_create = svc_fh_create;
  s->flat_hierarchy_destroy = FlatHierarchy_destroy;
  s->flat_hierarchy_add_init = FlatHierarchy_add_init;
  s->flat_hierarchy_add_invar = FlatHierarchy_add_invar;
  s->flat_hierarchy_add_trans = FlatHierarchy_add_trans;
  s->flat_hierarchy_add_var = FlatHierarchy_add_var;
  s->flat_hierarchy_mergeinto = FlatHierarchy_mergeinto;
}

// The parser marks a read model through this; an environment whose
// compiler is not up has no state to mark.
static void compile_mark_model_read(KorvuEnv_ptr env) {
  cmp_struct_ptr cmp = Compile_get_state(env);
  if (cmp != nullptr) cmp_struct_set_read_model(cmp);
}

// ---------------------------------------------------------------------------
// Package

void Compile_init(KorvuEnv_ptr env) {
  // The table is filled before the sub-packages start, so that its entries are there for whatever
  // they call.
  compile_install_services();
  Parser_set_read_model_hook(compile_mark_model_read);
  KorvuEnv_set_or_replace_value(env, COMPILE_STATE_KEY, cmp_struct_init());
  KorvuEnv_set_or_replace_value(env, ENV_FSM_BUILDER, FsmBuilder_create(env));
  KorvuEnv_set_or_replace_value(env, ENV_BOOLEANIZE_HASH, new_assoc());
  SymbTablePkg_init(env);
  FlatteningPkg_init(env);
  DependencyPkg_init(env);
  PnePkg_init(env);
}

// Takes down what the environment still holds, whichever steps were run. After only the scalar
// machine was built, for instance, the BDD and Boolean blocks are passed over. Each object is
// removed from the environment as it is destroyed, so no key is left pointing at freed memory.
void Compile_quit(KorvuEnv_ptr env) {
  if (opt_verbose_level_gt(node_env_options(env), 2)) {
    Logger_log(node_env_logger(env), "Shutting down the compiler...\n");
  }
  if (KorvuEnv_has_value(env, ENV_BOOLEANIZE_HASH)) {
    free_assoc(static_cast<hash_ptr>(KorvuEnv_remove_value(env, ENV_BOOLEANIZE_HASH)));
  }
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 1);
  // The machines go from the most derived to the least, BDD, Boolean, then scalar, and before the
  // flat hierarchy they were made from.
  if (KorvuEnv_has_value(env, ENV_BDD_FSM)) {
    if (verbose)
      Logger_log(node_env_logger(env), "Forcing destruction of previoulsy created BDD FSM...\n");
    BddFsm_destroy(static_cast<BddFsm_ptr>(KorvuEnv_remove_value(env, ENV_BDD_FSM)));
  }
  if (KorvuEnv_has_value(env, ENV_BOOL_FSM)) {
    if (verbose)
      Logger_log(node_env_logger(env), "Forcing destruction of previoulsy created BOOL FSM...\n");
    BoolSexpFsm_destroy(static_cast<BoolSexpFsm_ptr>(KorvuEnv_remove_value(env, ENV_BOOL_FSM)));
  }
  if (KorvuEnv_has_value(env, ENV_SEXP_FSM)) {
    if (verbose)
      Logger_log(node_env_logger(env), "Forcing destruction of previoulsy created SEXP FSM...\n");
    SexpFsm_destroy(static_cast<SexpFsm_ptr>(KorvuEnv_remove_value(env, ENV_SEXP_FSM)));
  }
  if (KorvuEnv_has_value(env, ENV_FLAT_HIERARCHY)) {
    FlatHierarchy_destroy(
        static_cast<FlatHierarchy_ptr>(KorvuEnv_remove_value(env, ENV_FLAT_HIERARCHY)));
  }
  if (KorvuEnv_has_value(env, ENV_FSM_BUILDER)) {
    FsmBuilder_destroy(static_cast<FsmBuilder_ptr>(KorvuEnv_remove_value(env, ENV_FSM_BUILDER)));
  }
  // The sub-packages stop only after the objects above are gone. Dependency, flattening and symbol
  // table close in the reverse of their starting order.
  DependencyPkg_quit(env);
  FlatteningPkg_quit(env);
  SymbTablePkg_quit(env);
  PnePkg_quit(env);
  CompileFlatten_quit_flattener(env);
  if (KorvuEnv_has_value(env, COMPILE_STATE_KEY)) {
    cmp_struct_quit(static_cast<cmp_struct_ptr>(KorvuEnv_remove_value(env, COMPILE_STATE_KEY)));
  }
}

// ---------------------------------------------------------------------------
// Checks

static int check_fail(FILE* err, const char* msg) {
  // A null stream makes the check silent without changing its answer. The constant 1 lets callers
  // report and fail in a single return.
  if (err != nullptr) fprintf(err, "%s", msg);
  return 1;
}

int Compile_check_if_flattening_was_built(KorvuEnv_ptr env, FILE* err) {
  cmp_struct_ptr c = Compile_get_state(env);
  // Returns 0 when flattening is done. Otherwise the message names the earliest step still open:
  // reading if no model was read, flattening if one was.
  if (c->flatten_hrc) return 0;
  if (c->read_model) {
    return check_fail(
        err, "The hierarchy must be flattened before. Use the \"flatten_hierarchy\" command.\n");
  }
  return check_fail(err, "A model must be read before. Use the \"read_model\" command.\n");
}

int Compile_check_if_encoding_was_built(KorvuEnv_ptr env, FILE* err) {
  cmp_struct_ptr c = Compile_get_state(env);
  if (c->encode_variables) return 0;
  // The message asks for encoding only when that is the next step. With read_model at 1 and
  // flatten_hrc at 0, the call below reports the missing flattening instead.
  if (c->flatten_hrc) {
    return check_fail(
        err, "The variables must be built before. Use the \"encode_variables\" command.\n");
  }
  return Compile_check_if_flattening_was_built(env, err);
}

static bool compile_coi(KorvuEnv_ptr env) {
  return opt_cone_of_influence(node_env_options(env));
}

int Compile_check_if_flat_model_was_built(KorvuEnv_ptr env, FILE* err, bool forced) {
  cmp_struct_ptr c = Compile_get_state(env);
  // With cone of influence on, an unforced caller passes without the machine, while a forced one
  // needs it built. Encoding is not asked about, since the scalar machine is made without it.
  if (c->build_flat_model || (compile_coi(env) && !forced)) return 0;
  if (c->flatten_hrc) {
    return check_fail(
        err, "The flat model must be built before (Use the command \"build_flat_model\")\n");
  }
  return Compile_check_if_flattening_was_built(env, err);
}

int Compile_check_if_bool_model_was_built(KorvuEnv_ptr env, FILE* err, bool forced) {
  cmp_struct_ptr c = Compile_get_state(env);
  // The cone of influence exemption holds only once the variables are encoded; before that, the
  // missing encoding is reported even to an unforced caller.
  if (c->build_bool_model || (c->encode_variables && compile_coi(env) && !forced)) return 0;
  if (!c->encode_variables) return Compile_check_if_encoding_was_built(env, err);
  // Prints the first half of a two-part message; its result is dropped because the second part
  // returns the 1.
  check_fail(err, "The boolean model must be built before.\n");
  if (compile_coi(env) && forced) {
    return check_fail(
        err, "(Use the command \"build_boolean_model -f\" as Cone Of Influence is enabled.)\n");
  }
  return check_fail(err, "(Use the command \"build_boolean_model\")\n");
}

int Compile_check_if_model_was_built(KorvuEnv_ptr env, FILE* err, bool forced) {
  cmp_struct_ptr c = Compile_get_state(env);
  if (c->build_model || (c->encode_variables && compile_coi(env) && !forced)) return 0;
  if (!c->encode_variables) return Compile_check_if_encoding_was_built(env, err);
  // The exemption above has already let unforced callers through, so with cone of influence on,
  // this point is reached only when forced is true. That is why the message names the -f option.
  if (compile_coi(env)) {
    return check_fail(
        err,
        "Model construction was delayed due to the use of Cone Of Influence.\nUse the "
        "command \"build_model -f\" to force the model construction.\n");
  }
  return check_fail(err, "A model must be built before. Use the \"build_model\" command.\n");
}

// Rebuilds a conjunction with each assignment replaced by true. From x := 1 & (p & y := 2) the
// parts handed to ExprMgr_and are true, p and true. Null counts as true as well. Only AND nodes
// are entered, so an expression under another operator comes back untouched.
node_ptr Compile_remove_assignments(KorvuEnv_ptr env, node_ptr expr) {
  auto* emgr = wff_env_expr_mgr(env);
  if (expr == nullptr || node_get_type(expr) == EQDEF) return ExprMgr_true(emgr);
  if (node_get_type(expr) == AND) {
    return ExprMgr_and(emgr, Compile_remove_assignments(env, car(expr)),
                       Compile_remove_assignments(env, cdr(expr)));
  }
  return expr;
}

// ---------------------------------------------------------------------------
// Hand-over to the property and trace layers. Environments built without
// the problem database or the trace manager keep the properties in the flat
// hierarchy only.

int Compile_fill_property_database(KorvuEnv_ptr env, SymbTable_ptr st, FlatHierarchy_ptr fh) {
  auto* dba = prob_env_prop_db(env);
  // Having no property database is not a failure, so flattening carries on.
  if (dba == nullptr) return 0;
  // Starts as failed, so it reads as success only if the fill ran to its end and returned 0.
  int failed = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    failed = PropDbAccessor_fill(dba, st, FlatHierarchy_get_spec(fh), FlatHierarchy_get_compute(fh),
                                 FlatHierarchy_get_ltlspec(fh), FlatHierarchy_get_pslspec(fh),
                                 FlatHierarchy_get_invarspec(fh));
  });
  if (!ok || failed != 0) {
    // A fill that stops midway can leave some properties behind. They are taken out here because
    // the caller destroys the hierarchy they came from once this returns 1.
    ProblemDb_remove_problems(
        ProblemDbAccessor_get_db(reinterpret_cast<ProblemDbAccessor_ptr>(dba)), -1);
    return 1;
  }
  return 0;
}

// Called after the property fill has succeeded, so the trace manager is not told of a layer that a
// failed fill would remove again.
void Compile_register_model_layer_with_traces(KorvuEnv_ptr env) {
  auto* traces = trace_env_trace_mgr(env);
  if (traces != nullptr) TraceMgr_register_layer(traces, MODEL_LAYER_NAME);
}
