#include "korvu/core/node/NodeLineScope.h"
#include "tabri/core/quendle/pne/TranscendentalPredicateExtractor.h"

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateExtractor_private.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"

namespace {

constexpr const char* kName = "Transcendental Predicate Extractor";

// A function application is a value like an uninterpreted function's: it
// gives up with its argument, else it is its own (flattened) value. Only
// the first operand is visited: pow's exponent is a constant.
Set_t compute(PredicateExtractorBase_ptr self, PredicateExtractorSupport_ptr support, node_ptr e,
              node_ptr ctx) {
  if (e == nullptr) return Set_MakeEmpty();
  const NodeLineScope line(-1);
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(self));
  node_ptr key = NodeMgr_find_node(nodes, CONTEXT, ctx, e);
  void* hit = nullptr;
  if (st_lookup(support->memo, key, &hit)) return static_cast<Set_t>(hit);
  // Each nested application is one more level of this recursion.
  StackDepth_check(node_env_of(self));
  const int kind = node_get_type(e);
  if (kind <= TRANSCENDENTAL_FIRST_KIND || kind > PI_CONST) UTIL_REACHED_INVALID_CODE();
  TypeChecker_get_expression_type(support->type_checker, e, ctx);
  Set_t res = PE_NONCONST;
  if (kind != PI_CONST) {
    if (predicate_extractor_base_throw_compute_preds(self, support, car(e), ctx) == PE_GIVE_UP) {
      res = PE_GIVE_UP;
    } else {
      node_ptr flat = ctx == nullptr ? e : Compile_FlattenSexp(support->symb_table, e, ctx);
      res = pred_extract_own(support, Set_MakeSingleton(flat));
    }
  }
  insert_assoc(support->memo, key, res);
  return res;
}

}  // namespace

// Create, destroy and start-up have the normaliser's shape over another base class: kept apart.
NodeWalker_ptr TranscendentalPredicateExtractor_create(KorvuEnv_ptr env, const char* name) {
  PredicateExtractorBase_ptr self = PredicateExtractorBase_create(
      env, name, TRANSCENDENTAL_FIRST_KIND, TRANSCENDENTAL_KINDS_NUM, true);
  self->compute_preds = compute;
  return NODE_WALKER(self);
}

void TranscendentalPredicateExtractor_destroy(NodeWalker_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void TranscendentalPredicateExtractorPkg_init(KorvuEnv_ptr env) {
  pne_walkers_add(env,
                  "Instantiating the Predicate Extractor Tabri instance within the given "
                  "environment...\n",
                  PnePkg_register_predicate_extractor_walker, kName,
                  TranscendentalPredicateExtractor_create);
}

void TranscendentalPredicateExtractorPkg_quit(KorvuEnv_ptr env) {
  Logger_vlog(node_env_logger(env), node_env_options(env), 5,
              "Clearing the Predicate Extractor Tabri instance in the given environment...\n");
  PnePkg_unregister_predicate_extractor_walker(env, kName);
}
