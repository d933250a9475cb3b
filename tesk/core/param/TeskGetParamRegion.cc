#include "tesk/core/param/TeskGetParamRegion.h"

#include <string>
#include <unordered_map>

#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

namespace {

std::string text_of(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string result = text != nullptr ? text : "";
  MMfree(text);
  return result;
}

}  // namespace

int TeskGetParamRegion_find_region(TeskSpec_ptr, TeskComponent_ptr component, Set_t candidates,
                                   Trace_ptr trace, node_ptr, Set_t* out) {
  KorvuEnv_ptr env = node_env_of(component);
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    // The frozen values of the first step, by printed name: the problem's
    // names carry the component's module instance in front.
    std::unordered_map<std::string, std::string> frozen;
    TraceStepIter iter;
    Trace_step_iter(&iter, trace, Trace_first_iter(trace), TRACE_ITER_F_VARS);
    node_ptr symbol = nullptr;
    node_ptr value = nullptr;
    while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
      frozen[text_of(env, symbol)] = text_of(env, value);
    }
    const std::string instance =
        text_of(env, TeskImplementation_get_module_instance_name(env, component)) + ".";
    for (node_ptr candidate : tesk_set_members(candidates)) {
      bool matches = true;
      for (node_ptr l = candidate; l != nullptr && matches; l = cdr(l)) {
        const std::string name =
            text_of(env, TeskNode_remove_nil_context_from_expr(env, car(car(l))));
        const std::string wanted = text_of(env, cdr(car(l)));
        auto found = frozen.find(instance + name);
        if (found == frozen.end()) found = frozen.find(name);
        matches = found != frozen.end() && found->second == wanted;
      }
      if (matches) {
        *out = Set_AddMember(*out, candidate);
        return;
      }
    }
  });
  return done ? 0 : 1;
}
