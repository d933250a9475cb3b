/*
 * Sets up and tears down the diagnosis state held in the environment and defines the order in
 * which twin symbols are listed. Diag_Init fills the stores with defaults and registers the trace
 * printer; the getters hand out the stored structs themselves, so a change made through them is
 * seen by all users. Diag_Shutdown takes the entries out again and releases them with their
 * contents. The sort compares twin symbols without their tags, which brings the copies together,
 * and a final pass puts the left copy first.
 */
#include "fenk/core/diag/diag.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fenk/core/diag/DiagCondition.h"
#include "fenk/core/diag/DiagObservable.h"
#include "fenk/core/diag/TraceDiag.h"
#include "fenk/core/diag/diagSensors.h"
#include "fenk/core/diag/diagUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"

// The struct comes from ALLOC, which runs no constructor, so each field needs its value here. The
// delay of -1 stands for unbounded but finite.
void init_twinplant_params(DiagTwinPlantParams* params) {
  params->observables = nullptr;
  params->c1c2_synthesis = false;
  params->asl_synthesis = false;
  params->obs_history = false;
  params->asynchronous = false;
  params->delta_t = nullptr;
  params->delay_counter = nullptr;
  params->delay = -1.0;
}

// The pointers are cleared after their release, so the struct can be filled again or released a
// second time.
void deinit_twinplant_params(DiagTwinPlantParams* params) {
  Diag_Observable_destroy_list(params->observables);
  params->observables = nullptr;
  FREE(params->delta_t);
  params->delta_t = nullptr;
}

// The trace manager must already exist in the environment, since the printer is registered with it
// here.
void Diag_Init(KorvuEnv_ptr env) {
  auto* params = ALLOC(DiagTwinPlantParams, 1);
  init_twinplant_params(params);
  KorvuEnv_set_value(env, DIAG_TWIN_PLANT_PARAMS, params);
  auto* store = ALLOC(DiagConditionStore, 1);
  store->conditions = nullptr;
  KorvuEnv_set_value(env, DIAG_CONDITION_STORE, store);
  auto* progress = ALLOC(DiagProgress, 1);
  *progress = DiagProgress{false, false, false};
  KorvuEnv_set_value(env, DIAG_PROGRESS, progress);
  auto* traces = trace_env_trace_mgr(env);
  const int index =
      TraceMgr_register_plugin(traces, reinterpret_cast<TracePlugin_ptr>(TraceDiag_create()));
  // The index is stored plus one, so that printer 0 becomes the pointer value 1 and not null;
  // Diag_get_trace_plugin_index takes the one off again.
  KorvuEnv_set_value(env, DIAG_TRACE_PLUGIN_INDEX,
                     reinterpret_cast<void*>(static_cast<intptr_t>(index + 1)));
}

// The simplified twin plant is released first, while the stores are still in place. Each entry is
// tested before its removal, so the function can also run when some or all of them are absent.
void Diag_Shutdown(KorvuEnv_ptr env) {
  Diag_release_simplified_twin_plant(env);
  if (KorvuEnv_has_value(env, DIAG_TWIN_PLANT_PARAMS)) {
    auto* params =
        static_cast<DiagTwinPlantParams*>(KorvuEnv_remove_value(env, DIAG_TWIN_PLANT_PARAMS));
    deinit_twinplant_params(params);
    FREE(params);
  }
  if (KorvuEnv_has_value(env, DIAG_CONDITION_STORE)) {
    auto* store =
        static_cast<DiagConditionStore*>(KorvuEnv_remove_value(env, DIAG_CONDITION_STORE));
    Diag_Condition_destroy_list(store->conditions);
    FREE(store);
  }
  if (KorvuEnv_has_value(env, DIAG_PROGRESS)) {
    auto* progress = static_cast<DiagProgress*>(KorvuEnv_remove_value(env, DIAG_PROGRESS));
    FREE(progress);
  }
  if (KorvuEnv_has_value(env, DIAG_TRACE_PLUGIN_INDEX)) {
    // The value is a number in a pointer's place, so there is nothing to free.
    KorvuEnv_remove_value(env, DIAG_TRACE_PLUGIN_INDEX);
  }
}

DiagTwinPlantParams* Diag_get_twin_plant_params(KorvuEnv_ptr env) {
  return static_cast<DiagTwinPlantParams*>(KorvuEnv_get_value(env, DIAG_TWIN_PLANT_PARAMS));
}
DiagConditionStore* Diag_get_condition_store(KorvuEnv_ptr env) {
  return static_cast<DiagConditionStore*>(KorvuEnv_get_value(env, DIAG_CONDITION_STORE));
}
DiagProgress* Diag_get_progress(KorvuEnv_ptr env) {
  return static_cast<DiagProgress*>(KorvuEnv_get_value(env, DIAG_PROGRESS));
}

int Diag_get_trace_plugin_index(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, DIAG_TRACE_PLUGIN_INDEX)) return -1;
  return static_cast<int>(
             reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, DIAG_TRACE_PLUGIN_INDEX))) -
         1;
}

// Returns the stored text itself, not a copy: it is valid until Diag_set_delta_t replaces it or
// the parameters are released. Callers can test the first character without a null check.
const char* Diag_get_delta_t(KorvuEnv_ptr env) {
  DiagTwinPlantParams* params = Diag_get_twin_plant_params(env);
  return params == nullptr || params->delta_t == nullptr ? "" : params->delta_t;
}

node_ptr Diag_get_delta_t_left_name(KorvuEnv_ptr env) {
  const char* delta_t = Diag_get_delta_t(env);
  if (*delta_t == '\0') return nullptr;
  node_ptr plain = build_dot_name_from_string(env, delta_t);
  if (plain == nullptr) return nullptr;
  return attach_twin_tag(node_env_node_mgr(env), plain, sym_intern(env, DIAG_TWIN_L));
}

void Diag_set_delta_t(KorvuEnv_ptr env, const char* name) {
  DiagTwinPlantParams* params = Diag_get_twin_plant_params(env);
  // The old text is released before the new one is copied, so the argument must not point into the
  // text held here.
  FREE(params->delta_t);
  params->delta_t = name == nullptr ? nullptr : util_strsav(name);
}

// ---------------------------------------------------------------------------
// Diagnosis order

static std::string printed(KorvuEnv_ptr env, node_ptr name) {
  char* text = sprint_node(node_env_wff_printer(env), name);
  std::string result(text);
  FREE(text);
  return result;
}

// Twins count as less-or-equal in both directions, so the sort treats them as equal. Two tagged
// names are compared by their plain text: the left copy of b comes after the right copy of a,
// although its tag is the left one. If just one name has a tag, both are compared as printed.
bool qs_less_equal(KorvuEnv_ptr env, node_ptr a, node_ptr b) {
  if (sym_names_are_equal(env, a, b) || names_are_twins(env, a, b, false)) return true;
  if (get_twin_tag(a) != nullptr && get_twin_tag(b) != nullptr) {
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    a = strip_twin_tag(nodes, a);
    b = strip_twin_tag(nodes, b);
  }
  return strcmp(printed(env, a).c_str(), printed(env, b).c_str()) <= 0;
}

// Sorts the closed range first..last in place; an empty or one-element range falls through the
// loop. The last element is the pivot, and array[first..i] holds what is not greater than it. For
// c, a, b the pivot is b: a moves to the front, then b swaps with c, giving a, b, c. The left part
// is sorted by recursion, the right part by the next round of the loop.
void qs_sort(KorvuEnv_ptr env, node_ptr* array, int first, int last) {
  while (first < last) {
    node_ptr pivot = array[last];
    int i = first - 1;
    for (int j = first; j < last; ++j) {
      if (qs_less_equal(env, array[j], pivot)) {
        ++i;
        std::swap(array[i], array[j]);
      }
    }
    std::swap(array[i + 1], array[last]);
    qs_sort(env, array, first, i);
    first = i + 2;
  }
}

// A name without a tag answers false for either tag.
static bool carries_tag(node_ptr name, const char* tag) {
  node_ptr t = get_twin_tag(name);
  return t != nullptr &&
         strcmp(UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(t))), tag) == 0;
}

NodeList_ptr sort_symblist(KorvuEnv_ptr env, NodeList_ptr list) {
  // Short lists need no sorting but are still copied, because the caller destroys the result
  // independently of its input.
  if (NodeList_get_length(list) <= 1) return NodeList_copy(list);
  std::vector<node_ptr> array;
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    array.push_back(NodeList_get_elem_at(list, it));
  }
  qs_sort(env, array.data(), 0, static_cast<int>(array.size()) - 1);
  // The sort leaves twins side by side but in no fixed order, as they compare equal. This pass
  // swaps a pair whose right copy came first.
  for (size_t i = 1; i < array.size(); ++i) {
    if (names_are_twins(env, array[i - 1], array[i], false) &&
        carries_tag(array[i - 1], DIAG_TWIN_R)) {
      std::swap(array[i - 1], array[i]);
    }
  }
  NodeList_ptr result = NodeList_create();
  for (node_ptr n : array) NodeList_append(result, n);
  return result;
}
