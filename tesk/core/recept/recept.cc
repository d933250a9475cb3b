#include "tesk/core/recept/recept.h"

#include <cstdint>
#include <cstdio>

#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/invalid_code.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/recept/ReceptProblem.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"

void Recept_init(KorvuEnv_ptr) {}

void Recept_quit(KorvuEnv_ptr) {}

void Recept_init_cmd(KorvuEnv_ptr env) {
  Cmd_CommandAdd(env, "_recept_edit_uncontrollables", CommandEditUnControllables, 0, true);
  Cmd_CommandAdd(env, "_recept_check_receptiveness", CommandCheckReceptiveness, 0, true);
}

bool Recept_quit_cmd(KorvuEnv_ptr env) {
  return Cmd_CommandRemove(env, "_recept_edit_uncontrollables") &&
         Cmd_CommandRemove(env, "_recept_check_receptiveness");
}

static int not_available(KorvuEnv_ptr env, const char* name) {
  StreamMgr_print_error(node_env_streams(env), "Error: the command %s is not available yet\n",
                        name);
  return 1;
}

int CommandEditUnControllables(KorvuEnv_ptr env, int, char**) {
  return not_available(env, "_recept_edit_uncontrollables");
}

int CommandCheckReceptiveness(KorvuEnv_ptr env, int, char**) {
  return not_available(env, "_recept_check_receptiveness");
}

namespace {

SymbTable_ptr table_of(KorvuEnv_ptr env) {
  return static_cast<SymbTable_ptr>(KorvuEnv_get_value(env, ENV_SYMB_TABLE));
}

// The model's variables, array defines, parameters and functions that are
// input ports of the component itself: the environment chooses them.
NodeList_ptr uncontrollables(KorvuEnv_ptr env, TeskComponent_ptr component) {
  NodeList_ptr result = NodeList_create();
  SymbLayer_ptr model = SymbTable_get_layer(table_of(env), MODEL_LAYER_NAME);
  if (model == nullptr) return result;
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(model, &iter, STT_VAR | STT_ARRAY_DEFINE | STT_PARAMETER | STT_FUNCTION);
       !SymbLayer_iter_is_end(model, &iter); SymbLayer_iter_next(model, &iter)) {
    node_ptr symbol = SymbLayer_iter_get_symbol(model, &iter);
    if (TeskComponent_is_input_symbol(component, symbol)) NodeList_append(result, symbol);
  }
  return result;
}

// Every input port of the component must be a symbol of the model.
void require_inputs(KorvuEnv_ptr env, TeskComponent_ptr component, NodeList_ptr found) {
  Set_t missing = Set_MakeEmpty();
  TeskCompSymbIter_ptr it = TeskCompSymbIter_create(component, 1, 3);
  for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
    node_ptr port = TeskCompSymbIter_element(it);
    if (TeskComponent_is_input_symbol(component, port) &&
        !SymbTable_is_symbol_declared(table_of(env), port)) {
      missing = Set_AddMember(missing, port);
    }
  }
  TeskCompSymbIter_destroy(it);
  StreamMgr_ptr streams = node_env_streams(env);
  if (!Set_IsEmpty(missing)) {
    StreamMgr_print_error(streams,
                          "Error: some input symbols of kyv component are missing from the smv "
                          "model:\n");
    FILE* err = StreamMgr_get_error_stream(streams);
    Set_PrintSet(tesk_printer(env), err, missing, nullptr, nullptr);
    fputc('\n', err);
    Set_ReleaseSet(missing);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  if (NodeList_is_empty(found)) {
    StreamMgr_print_error(streams, "Error: there are no input symbols\n");
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
}

// One line per contract; the engines print nothing, and no trace.
void check_one(KorvuEnv_ptr env, ReceptProblem_ptr problem, SexpFsm_ptr total,
               TeskContract_ptr contract) {
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_nprint_output(streams, tesk_printer(env),
                          "Checking receptiveness wrt to contract %N ... ",
                          TeskContract_get_id(contract));
  StreamMgr_flush_streams(streams);
  TraceMgr_ptr traces = TRACE_MGR(KorvuEnv_get_value(env, ENV_TRACE_MGR));
  const int plugin = TraceMgr_get_default_plugin(traces);
  FILE* saved = StreamMgr_reset_output_stream(streams);
  TraceMgr_set_default_plugin(
      traces,
      static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TRACE_EMPTY))) - 1);
  auto restore = [&] {
    TraceMgr_set_default_plugin(traces, plugin);
    StreamMgr_set_output_stream(streams, saved);
  };
  int status = 0;
  try {
    auto* st = table_of(env);
    node_ptr assumption = Compile_FlattenSexp(st, TeskContract_get_assumption(contract), nullptr);
    status = Recept_test_receptiveness(env, problem, total, assumption);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  switch (status) {
    case 1:
      StreamMgr_print_output(streams, "[BOUND OK]\n");
      break;
    case 2:
      StreamMgr_print_output(streams, "[OK]\n");
      break;
    case 3:
      StreamMgr_print_output(streams, "[NOT OK]\n");
      break;
    default:
      printf("Unexpected property status");
      UTIL_REACHED_INVALID_CODE();
  }
}

}  // namespace

void TeskReceptiveness_check_contract(TeskComponent_ptr component, TeskContract_ptr contract) {
  KorvuEnv_ptr env = node_env_of(component);
  TeskComponent_check_implementation_compatibility(
      component, static_cast<HrcNode_ptr>(KorvuEnv_get_value(env, ENV_HRC_HIERARCHY)));
  NodeList_ptr inputs = uncontrollables(env, component);
  ReceptProblem_ptr problem = nullptr;
  SexpFsm_ptr total = nullptr;
  auto release = [&] {
    if (total != nullptr) SexpFsm_destroy(total);
    if (problem != nullptr) Recept_problem_destroy(env, problem);
    NodeList_destroy(inputs);
  };
  try {
    require_inputs(env, component, inputs);
    problem = Recept_problem_create(env, RECEPT_KIND_AUTO,
                                    static_cast<SexpFsm_ptr>(KorvuEnv_get_value(env, ENV_SEXP_FSM)),
                                    nullptr, inputs);
    total = Recept_build_total_fsm(env, problem);
    if (contract != nullptr) {
      check_one(env, problem, total, contract);
    } else {
      OLIST_FOREACH(TeskComponent_get_contract_list(component), it) {
        check_one(env, problem, total, static_cast<TeskContract_ptr>(Oiter_element(it)));
      }
    }
  } catch (...) {
    release();
    throw;
  }
  release();
}

void TeskReceptiveness_check(TeskComponent_ptr component) {
  TeskReceptiveness_check_contract(component, nullptr);
}
