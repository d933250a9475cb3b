/*
 * Plugs the hybrid language into the shared flattening, dependency and type-checking walkers, and
 * compiles a parsed model into a network of processes. SenvilCompile_init registers the three
 * walkers, and SenvilCompile_quit removes them by name along with whatever a compilation stored.
 * The compiled network, its type and the compile record live in the environment, where the getters
 * find them. SenvilCompileModel needs a model already read, runs the compiler's stages in a fixed
 * order under error protection, and publishes the network only if the whole run succeeds.
 */
#include "senvil/core/compile/SenvilCompile.h"

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/dependency/DependencyBase_private.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/compile/SenvilCompiler.h"
#include "senvil/core/compile/type_checking/CheckerSenvil.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/senvil.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilCmdUtils.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

// Each name serves both to create a walker and to unregister it in SenvilCompile_quit, so the two
// uses must agree.
constexpr const char* kFlattenerName = "SENVIL FLATTENER";
constexpr const char* kDependencyName = "SENVIL DEPENDENCY";

enum { SENVIL_COMPILE_HYBRID_NET = 2, SENVIL_COMPILE_DISC_NET = 4 };

struct Sides {
  node_ptr p1;
  node_ptr p2;
};

// A null condition stays null. A CONS pairs one expression from each process: the head is
// flattened in p1's context, the tail in p2's, and the two are joined by equality, so (x, y) means
// that p1's x equals p2's y. Anything else is flattened whole in the enclosing context.
node_ptr flatten_condition(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr defs, node_ptr c,
                           node_ptr context, const Sides& sides, int mode) {
  if (c == nullptr) return nullptr;
  KorvuEnv_ptr env = node_env_of(self);
  if (node_get_type(c) != CONS)
    return flattener_base_throw_flatten(self, st, defs, c, context, mode);
  auto* em = wff_env_expr_mgr(env);
  return ExprMgr_equal(em, flattener_base_throw_flatten(self, st, defs, car(c), sides.p1, mode),
                       flattener_base_throw_flatten(self, st, defs, cdr(c), sides.p2, mode),
                       nullptr);
}

node_ptr flatten_senvil(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr defs, node_ptr e,
                        node_ptr context, int mode) {
  KorvuEnv_ptr env = node_env_of(self);
  // Nodes built while flattening carry the line of the node flattened.
  const NodeLineScope line(node_get_lineno(e));
  const int kind = node_get_type(e);
  switch (kind) {
    case SYNC:
    case WEAK: {
      Sides sides{CompileFlatten_concat_contexts(env, context, senvil_expr_sync_get_p1_name(e)),
                  CompileFlatten_concat_contexts(env, context, senvil_expr_sync_get_p2_name(e))};
      node_ptr condition = flatten_condition(self, st, defs, senvil_expr_sync_get_condition(e),
                                             context, sides, mode);
      // A strong synchronisation carries events but no guards; the events pass through
      // unflattened.
      if (kind == SYNC)
        return senvil_expr_sync(env, sides.p1, sides.p2, senvil_expr_strong_sync_get_p1_event(e),
                                senvil_expr_strong_sync_get_p2_event(e), condition);
      node_ptr can_do = senvil_expr_weak_sync_get_can_do(e);
      // Each guard is flattened in the context of its own process rather than the enclosing one,
      // so equal names in the two guards stay distinct.
      node_ptr g1 = flattener_base_throw_flatten(
          self, st, defs, senvil_expr_can_do_get_guard1(can_do), sides.p1, mode);
      node_ptr g2 = flattener_base_throw_flatten(
          self, st, defs, senvil_expr_can_do_get_guard2(can_do), sides.p2, mode);
      return senvil_expr_weak_sync(
          env, sides.p1, sides.p2,
          senvil_expr_can_do_elem(env, senvil_expr_can_do_get_e1(can_do),
                                  senvil_expr_can_do_get_e2(can_do), g1, g2),
          condition);
    }
    case DER:
      return NodeMgr_find_node(node_env_node_mgr(env), DER,
                               flattener_base_throw_flatten(self, st, defs, car(e), context, mode),
                               nullptr);
    case EVENTS:
    case CONDITION:
    case CAN_DO:
    case EVENT:
    case FLOW:
    case SENVIL_URGENT:
    case EXPLICIT_FLOW:
      ErrorMgr_rpterr_node(node_env_error_mgr(env), e,
                           "This expression type of senvil cannot be flattened: %d ", kind);
    default:
      return nullptr;
  }
}

// Gives a DER term exactly the dependencies of its operand. A null expression or a zero filter
// yields an empty set without touching the memo, and any other connective is reported and ends the
// program.
Set_t dependencies_senvil(DependencyBase_ptr self, SymbTable_ptr st, node_ptr e, node_ptr context,
                          DependencyFilter filter, bool preserve_time, int time, hash_ptr memo) {
  if (e == nullptr || filter == 0) return Set_MakeEmpty();
  if (node_get_type(e) != DER) {
    KorvuEnv_ptr env = node_env_of(self);
    StreamMgr_print_error(node_env_streams(env),
                          "\ndependency_sen_vil_get_dependencies: Reached undefined connective "
                          "(%d)\n",
                          node_get_type(e));
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  Set_t out = dependency_base_throw_get_dependencies(self, st, car(e), context, filter,
                                                     preserve_time, time, memo);
  // The memo keeps a frozen copy of its own.
  Tuple5 key;
  // Context, filter and time settings are part of the key, since the answer for one expression
  // varies with them. An empty result is stored as a mark, so readers of the memo must expect the
  // mark as well as a set.
  formula_dependency_mk_hash_key(e, context, filter, preserve_time, time, &key);
  formula_dependency_insert_hash(memo, &key, Set_IsEmpty(out) ? DEPENDENCY_EMPTY_MARK : out);
  return out;
}

// Takes the model out of the environment before destroying it, so no stale pointer stays behind
// there. The model type must still be set at this point, because it is checked before the network
// is destroyed.
void destroy_model(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, SENVIL_ENV_MODEL)) return;
  auto* net = static_cast<SenvilNetwork_ptr>(KorvuEnv_remove_value(env, SENVIL_ENV_MODEL));
  const int type = SenvilGetModelType(env);
  if (type != SENVIL_MODEL_HYBRID && type != SENVIL_MODEL_DISCRETE)
    ErrorMgr_internal_error(node_env_error_mgr(env), "Unknown type of compiled model: %d", type);
  SenvilNetwork_destroy(net);
}

}  // namespace

NodeWalker_ptr FlattenerSenvil_create(KorvuEnv_ptr env) {
  auto* self = ALLOC(FlattenerBase_TAG, 1);
  flattener_base_init(self, env, kFlattenerName, SENVIL_FIRST_KIND, SENVIL_KINDS_NUM, false);
  self->flatten = flatten_senvil;
  return NODE_WALKER(self);
}

void FlattenerSenvil_destroy(NodeWalker_ptr self) {
  NodeWalker_destroy(self);
}

NodeWalker_ptr DependencySenvil_create(KorvuEnv_ptr env) {
  auto* self = ALLOC(DependencyBase_TAG, 1);
  dependency_base_init(self, env, kDependencyName, SENVIL_FIRST_KIND, SENVIL_KINDS_NUM, false);
  self->get_dependencies = dependencies_senvil;
  return NODE_WALKER(self);
}

void SenvilCompile_init(KorvuEnv_ptr env) {
  KorvuEnv_set_value(env, SENVIL_ENV_COMPILE_STRUCT, SenvilCompileStruct_create());
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // An error raised while a walker is created or registered comes back as false here, and start-up
  // then ends the program.
  const bool registered = ErrorMgr_protect(errors, [&] {
    tabri_register(tabri_master(env, ENV_FLATTENER), FlattenerSenvil_create(env));
    tabri_register(tabri_master(env, ENV_DEPENDENCY), DependencySenvil_create(env));
    tabri_register(tabri_type_checker(env), NODE_WALKER(CheckerSenvil_create(env)));
  });
  if (!registered) {
    node_pkg_quit(env);
    ErrorMgr_korvu_exit(errors, 1);
  }
}

void SenvilCompile_quit(KorvuEnv_ptr env) {
  // Comes first because destroy_model still reads the model type that is removed next.
  destroy_model(env);
  if (KorvuEnv_has_value(env, SENVIL_ENV_MODEL_TYPE)) {
    void* type = KorvuEnv_remove_value(env, SENVIL_ENV_MODEL_TYPE);
    FREE(type);
  }
  if (KorvuEnv_has_value(env, SENVIL_ENV_COMPILE_STRUCT))
    SenvilCompileStruct_destroy(static_cast<SenvilCompileStruct_ptr>(
        KorvuEnv_remove_value(env, SENVIL_ENV_COMPILE_STRUCT)));
  tabri_unregister(tabri_master(env, ENV_FLATTENER), kFlattenerName);
  tabri_unregister(tabri_master(env, ENV_DEPENDENCY), kDependencyName);
  tabri_unregister(tabri_type_checker(env), SENVIL_CHECKER_NAME);
}

SenvilCompileStruct_ptr SenvilCompile_get_compile_struct(KorvuEnv_ptr env) {
  return static_cast<SenvilCompileStruct_ptr>(KorvuEnv_get_value(env, SENVIL_ENV_COMPILE_STRUCT));
}

int SenvilGetModelType(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, SENVIL_ENV_MODEL_TYPE)) return 0;
  return *static_cast<int*>(KorvuEnv_get_value(env, SENVIL_ENV_MODEL_TYPE));
}

SenvilNetwork_ptr SenvilGetModel(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, SENVIL_ENV_MODEL)) return nullptr;
  return static_cast<SenvilNetwork_ptr>(KorvuEnv_get_value(env, SENVIL_ENV_MODEL));
}

int SenvilCompileModel(KorvuEnv_ptr env, SenvilCompileStruct_ptr record, bool discrete) {
  const unsigned status = SenvilCompileStruct_get_status(record);
  if ((status & SENVIL_COMPILE_READ) == 0) {
    senvil_cmd_utils_missing_step_error(env, SENVIL_COMPILE_READ);
    return 1;
  }
  // One network per environment: after a hybrid build sets bit 2, a discrete build is refused too,
  // since status & 6 is no longer 0.
  if ((status & (SENVIL_COMPILE_HYBRID_NET | SENVIL_COMPILE_DISC_NET)) != 0) {
    StreamMgr_print_error(node_env_streams(env),
                          "The network of processes has already been built.\n");
    return 1;
  }
  auto* tree = static_cast<node_ptr>(KorvuEnv_get_value(env, SENVIL_PARSE_TREE));
  SenvilCompiler_ptr compiler = SenvilCompiler_create(env, discrete, tree);
  // Declared outside the protected block so that the failure path can see whether a network was
  // already obtained.
  SenvilNetwork_ptr net = nullptr;
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    SenvilCompiler_construct_hierarchy(compiler);
    SenvilCompiler_populate_symbol_table(compiler);
    // A false result is turned into an error, so that no network is built from an ill-typed model.
    if (!SenvilCompiler_type_check(compiler))
      ErrorMgr_error_type_system_violation(node_env_error_mgr(env));
    SenvilCompiler_create_network(compiler);
    // Fetched before the properties are filled in, so that a failure in that last stage still
    // leaves the network to be destroyed below.
    net = SenvilCompiler_get_network(compiler);
    SenvilCompiler_fill_prop_db(compiler);
  });
  SenvilCompiler_destroy(compiler);
  if (!done) {
    // A half-compiled model leaves declarations behind: start afresh.
    if (net != nullptr) SenvilNetwork_destroy(net);
    KorvuCore_reset(env);
    return 1;
  }
  KorvuEnv_set_value(env, SENVIL_ENV_MODEL, net);
  // Adds one bit and keeps the earlier ones: a discrete build turns status s into s | 4.
  SenvilCompileStruct_set_status(
      record, status | (discrete ? SENVIL_COMPILE_DISC_NET : SENVIL_COMPILE_HYBRID_NET));
  // The environment stores pointers, so the type needs a heap cell of its own; SenvilCompile_quit
  // frees it.
  int* type = ALLOC(int, 1);
  *type = discrete ? SENVIL_MODEL_DISCRETE : SENVIL_MODEL_HYBRID;
  KorvuEnv_set_value(env, SENVIL_ENV_MODEL_TYPE, type);
  return 0;
}
