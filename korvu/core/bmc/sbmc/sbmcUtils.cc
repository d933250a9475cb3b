#include "korvu/core/bmc/sbmc/sbmcUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvu/core/bmc/sbmc/sbmcStructs.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"

namespace {

constexpr const char* kLoopAddedFlag = "esbmclovaad";
constexpr const char* kHasLoopVarFlag = "esbmchlv";
constexpr const char* kLoopVarKey = "esbmclv";

ErrorMgr_ptr errors(KorvuEnv_ptr env) {
  return static_cast<ErrorMgr_ptr>(KorvuEnv_get_value(env, ENV_ERROR_MANAGER));
}
NodeMgr_ptr nodes_of(KorvuEnv_ptr env) {
  return static_cast<NodeMgr_ptr>(KorvuEnv_get_value(env, ENV_NODE_MGR));
}

}  // namespace

int sbmc_real_k(int k) {
  return k + 2;
}
unsigned sbmc_model_k(int k) {
  return static_cast<unsigned>(k - 2);
}
int sbmc_L_state() {
  return 0;
}
int sbmc_E_state() {
  return 1;
}

char* sbmc_real_k_string(const unsigned k_real) {
  char* text = ALLOC(char, 32);
  if (k_real == 0) {
    snprintf(text, 32, "L");
  } else if (k_real == 1) {
    snprintf(text, 32, "E");
  } else {
    snprintf(text, 32, "%u", sbmc_model_k(static_cast<int>(k_real)));
  }
  return text;
}

node_ptr sbmc_add_new_state_variable(KorvuEnv_ptr env, SymbLayer_ptr layer, const char* name) {
  const size_t size = strlen(name) + 10;
  char* text = ALLOC(char, size);
  const int chars = snprintf(text, size, "%d_%s", sbmc_get_unique_id(env), name);
  if (chars < 0 || static_cast<size_t>(chars) >= size) {
    FREE(text);
    ErrorMgr_internal_error(errors(env), "%s:%d: Unable to create unique string",
                            "korvu/core/bmc/sbmc/sbmcUtils", __LINE__);
  }
  auto strings = static_cast<UStringMgr_ptr>(KorvuEnv_get_value(env, ENV_STRING_MGR));
  NodeMgr_ptr nodes = nodes_of(env);
  node_ptr atom = NodeMgr_find_node(
      nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)), nullptr);
  FREE(text);
  node_ptr var = NodeMgr_find_node(nodes, DOT, nullptr, atom);
  if (!SymbLayer_can_declare_var(layer, var)) ErrorMgr_error_redefining(errors(env), var);
  SymbLayer_declare_state_var(layer, var, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
  return var;
}

node_ptr sbmc_1_fresh_state_var(KorvuEnv_ptr env, SymbLayer_ptr layer, unsigned* index) {
  char name[16];
  const int chars = snprintf(name, sizeof(name), "#LTL_t%u", *index);
  if (chars < 0 || static_cast<size_t>(chars) >= sizeof(name)) {
    fprintf(stderr,
            chars < 0 ? "%s:%d:%s: Error in buffer writing" : "%s:%d:%s: String buffer overflow",
            __FILE__, __LINE__, __func__);
    exit(5);
  }
  ++*index;
  return sbmc_add_new_state_variable(env, layer, name);
}

node_ptr* sbmc_n_fresh_state_vars(KorvuEnv_ptr env, SymbLayer_ptr layer, const unsigned n,
                                  unsigned* index) {
  node_ptr* vars = ALLOC(node_ptr, n);
  for (unsigned i = 0; i < n; ++i) vars[i] = sbmc_1_fresh_state_var(env, layer, index);
  return vars;
}

node_ptr sbmc_find_formula_vars(KorvuEnv_ptr env, node_ptr ltlspec) {
  auto opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  if (opt_verbose_level_ge(opts, 5)) {
    Logger_nlog(static_cast<Logger_ptr>(KorvuEnv_get_value(env, ENV_LOGGER)),
                static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER)),
                "Finding vars occurring in %N\n", ltlspec);
  }
  NodeMgr_ptr nodes = nodes_of(env);
  node_ptr result = nullptr;
  hash_ptr visited = sbmc_set_create();
  Bmc_Stack stack = Bmc_Stack_new_stack(env);
  Bmc_Stack_push(stack, ltlspec);
  while (Bmc_Stack_size(stack) > 0) {
    node_ptr n = Bmc_Stack_top(stack);
    if (n == nullptr) {
      Bmc_Stack_delete(stack);
      sbmc_set_destroy(visited);
      ErrorMgr_internal_error(errors(env), "%s:%d: Should not happen", __FILE__, __LINE__);
    }
    if (sbmc_set_is_in(visited, n)) {
      Bmc_Stack_pop(stack);
      continue;
    }
    switch (node_get_type(n)) {
      case ATOM:
      case DOT:
      case BIT:
      case ARRAY:
        result = NodeMgr_cons(nodes, n, result);
        [[fallthrough]];
      case TRUE:
      case FALSE:
        Bmc_Stack_pop(stack);
        sbmc_set_insert(visited, n);
        break;
      case IMPLIES:
      case IFF:
      case OR:
      case XOR:
      case XNOR:
      case AND:
      case S:
      case U:
      case T:
      case V: {
        bool pending = false;
        if (!sbmc_set_is_in(visited, car(n))) Bmc_Stack_push(stack, car(n)), pending = true;
        if (!sbmc_set_is_in(visited, cdr(n))) Bmc_Stack_push(stack, cdr(n)), pending = true;
        if (!pending) {
          Bmc_Stack_pop(stack);
          sbmc_set_insert(visited, n);
        }
        break;
      }
      case NOT:
      case X:
      case G:
      case F:
      case Y:
      case Z:
      case H:
      case O:
        if (!sbmc_set_is_in(visited, car(n))) {
          Bmc_Stack_push(stack, car(n));
        } else {
          Bmc_Stack_pop(stack);
          sbmc_set_insert(visited, n);
        }
        break;
      default: {
        Bmc_Stack_delete(stack);
        sbmc_set_destroy(visited);
        auto streams = static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER));
        StreamMgr_nprint_error(
            streams, static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER)), "%N",
            n);
        ErrorMgr_internal_error(errors(env), "%s:%d: Something not implemented", __FILE__,
                                __LINE__);
      }
    }
  }
  Bmc_Stack_delete(stack);
  sbmc_set_destroy(visited);
  return result;
}

void sbmc_add_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr fsm) {
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(fsm);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  if (KorvuEnv_has_flag(env, kLoopAddedFlag) && KorvuEnv_get_flag(env, kLoopAddedFlag)) {
    sbmc_remove_loop_variable(bdd_enc, fsm);
  }
  SymbLayer_ptr layer = SymbTable_create_layer(st, SBMC_LOOP_LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
  sbmc_increment_unique_id(env);
  sbmc_loop_var_name_set(env, sbmc_add_new_state_variable(env, layer, "#SBMC_LTL_l"));
  BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc))),
                       SBMC_LOOP_LAYER_NAME);
  BaseEnc_commit_layer(BASE_ENC(be_enc), SBMC_LOOP_LAYER_NAME);
  if (bdd_enc != nullptr) BaseEnc_commit_layer(BASE_ENC(bdd_enc), SBMC_LOOP_LAYER_NAME);
  KorvuEnv_set_flag(env, kLoopAddedFlag, true);
}

void sbmc_remove_loop_variable(BddEnc_ptr bdd_enc, BeFsm_ptr fsm) {
  BeEnc_ptr be_enc = BeFsm_get_be_encoding(fsm);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  if (bdd_enc != nullptr) BaseEnc_remove_layer(BASE_ENC(bdd_enc), SBMC_LOOP_LAYER_NAME);
  BaseEnc_remove_layer(BASE_ENC(be_enc), SBMC_LOOP_LAYER_NAME);
  BaseEnc_remove_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc))),
                       SBMC_LOOP_LAYER_NAME);
  SymbTable_remove_layer(st, SymbTable_get_layer(st, SBMC_LOOP_LAYER_NAME));
  KorvuEnv_set_flag(env, kHasLoopVarFlag, false);
  KorvuEnv_set_flag(env, kLoopAddedFlag, false);
}

node_ptr sbmc_loop_var_name_get(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_flag(env, kHasLoopVarFlag) || !KorvuEnv_get_flag(env, kHasLoopVarFlag)) {
    return nullptr;
  }
  return static_cast<node_ptr>(KorvuEnv_get_value(env, kLoopVarKey));
}

void sbmc_loop_var_name_set(KorvuEnv_ptr env, node_ptr n) {
  if (n == nullptr) {
    KorvuEnv_set_flag(env, kHasLoopVarFlag, false);
    return;
  }
  KorvuEnv_set_flag(env, kHasLoopVarFlag, true);
  KorvuEnv_set_or_replace_value(env, kLoopVarKey, n);
}
