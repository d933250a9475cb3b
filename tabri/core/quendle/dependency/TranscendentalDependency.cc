/*
 * Finds the variables that a transcendental expression depends on, as one calculator registered
 * with the environment's dependency master. The master reaches get_dependencies through the slot
 * set at creation; the function hands operands back to the common dispatch, so nested expressions
 * of other kinds are handled by their own calculators. Each result is entered in the shared cache
 * under a key made of the formula and the query's settings.
 */
#include "tabri/core/quendle/dependency/TranscendentalDependency.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/DependencyBase_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tabri/core/utils/tabriWalkers.h"

namespace {

constexpr const char* kName = "Transcendental Dependency Calculator";

// The base must come first, as finalize casts the object pointer to this type.
struct TranscendentalDependency {
  DependencyBase_TAG base;
};

Set_t get_dependencies(DependencyBase_ptr self, SymbTable_ptr st, node_ptr formula,
                       node_ptr context, DependencyFilter filter, bool preserve_time, int time,
                       hash_ptr cache) {
  // An empty formula or a filter that selects nothing gives the empty set, without an entry in the
  // cache.
  if (formula == nullptr || filter == 0) return Set_MakeEmpty();
  KorvuEnv_ptr env = node_env_of(self);
  Tuple5 key;
  // The key holds the settings next to the formula, because the same formula gives different sets
  // under another filter, context or time.
  formula_dependency_mk_hash_key(formula, context, filter, preserve_time, time, &key);
  const int kind = node_get_type(formula);
  Set_t result = nullptr;
  if (parser_kind_is_unary_transcendental(kind)) {
    // A unary function depends on exactly what its operand depends on.
    result = dependency_base_throw_get_dependencies(self, st, car(formula), context, filter,
                                                    preserve_time, time, cache);
  } else {
    switch (kind) {
      case POW_FUN: {
        // Only a constant integer exponent is encodable, so anything else is
        // refused here, before a model depends on it.
        auto* env_st = compile_env_symb_table(env);
        // The exponent is a constant and adds no variable: pow(x, 3) depends on what x depends on.
        // A name or a constant expression is accepted if it resolves to a number.
        node_ptr exponent = CompileFlatten_resolve_number(env_st, cdr(formula), context);
        if (exponent == nullptr || node_get_type(exponent) != NUMBER) {
          ErrorMgr_error_not_constant_number_expression(node_env_error_mgr(env), cdr(formula));
        }
        result = dependency_base_throw_get_dependencies(self, env_st, car(formula), context, filter,
                                                        preserve_time, time, cache);
        break;
      }
      case PI_CONST:
        result = Set_MakeEmpty();
        break;
      default:
        StreamMgr_print_error(
            node_env_streams(env),
            "\ntranscendental_dependency_get_dependencies: Reached undefined connective (%d)\n",
            kind);
        ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
    }
  }
  // An empty result is stored as a special mark, so that a later lookup can tell it from a missing
  // entry.
  formula_dependency_insert_hash(cache, &key, Set_IsEmpty(result) ? DEPENDENCY_EMPTY_MARK : result);
  return result;
}

void finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<TranscendentalDependency*>(object);
  dependency_base_deinit(&self->base);
  MMfree(self);
}

}  // namespace

// The name given here is the one by which the calculator is later unregistered; the package uses
// kName for both.
DependencyBase_ptr TranscendentalDependency_create(KorvuEnv_ptr env, const char* name) {
  auto* self = ALLOC(TranscendentalDependency, 1);
  dependency_base_init(&self->base, env, name, TRANSCENDENTAL_FIRST_KIND, TRANSCENDENTAL_KINDS_NUM,
                       true);
  OBJECT(self)->finalize = finalize;
  self->base.get_dependencies = get_dependencies;
  return &self->base;
}

void TranscendentalDependency_destroy(DependencyBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void TranscendentalDependencyPkg_init(KorvuEnv_ptr env) {
  tabri_register(tabri_master(env, ENV_DEPENDENCY),
                 NODE_WALKER(TranscendentalDependency_create(env, kName)));
}

void TranscendentalDependencyPkg_quit(KorvuEnv_ptr env) {
  tabri_unregister(tabri_master(env, ENV_DEPENDENCY), kName);
}
