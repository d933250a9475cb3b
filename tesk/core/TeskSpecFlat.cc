#include "tesk/core/TeskSpecFlat.h"

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "tesk/core/Tesk2Hrc.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskSymbTable.h"

FlatHierarchy_ptr TeskSpec_build_flat_hierarchy(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                node_ptr formula) {
  KorvuEnv_ptr env = node_env_of(spec);
  Tesk2Hrc_ptr translator = Tesk2Hrc_create(spec, TeskComponent_get_name(component));
  HrcNode_ptr problem = nullptr;
  SymbTable_ptr st = nullptr;
  HrcFlattener_ptr flattener = nullptr;
  FlatHierarchy_ptr fh = nullptr;
  try {
    problem = Tesk2Hrc_build_refinement_problem_hrc(translator);
    st = TeskSymbTable_create(env);
    flattener = HrcFlattener_create(env, problem, st, nullptr);
    HrcFlattener_flatten_hierarchy(flattener);
    fh = HrcFlattener_get_flat_hierarchy(flattener);
    node_ptr context =
        tesk_bool_option(env, TESK_OLD_SMV_FORMAT)
            ? nullptr
            : NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr,
                                TeskImplementation_get_module_instance_name(env, component));
    node_ptr flat = Compile_FlattenSexp(st, formula, context);
    NodeMgr_ptr nmgr = node_env_node_mgr(env);
    FlatHierarchy_set_ltlspec(
        fh, NodeMgr_cons(nmgr, NodeMgr_find_node(nmgr, LTLSPEC, flat, nullptr), nullptr));
  } catch (...) {
    if (fh != nullptr) FlatHierarchy_destroy(fh);
    if (flattener != nullptr) HrcFlattener_destroy(flattener);
    if (st != nullptr) TeskSymbTable_destroy(st);
    if (problem != nullptr) HrcNode_destroy_recur(problem);
    Tesk2Hrc_destroy(translator);
    throw;
  }
  HrcFlattener_destroy(flattener);
  HrcNode_destroy_recur(problem);
  Tesk2Hrc_destroy(translator);
  return fh;
}
