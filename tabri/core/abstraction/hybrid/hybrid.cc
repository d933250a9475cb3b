#include "tabri/core/abstraction/hybrid/hybrid.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/node/node_env.h"
#include "tabri/core/abstraction/abstractionUtils.h"
#include "tabri/core/abstraction/brox/brox.h"
#include "tabri/core/qe/qe.h"

namespace {

// The elimination's language: the model's layers and the predicates'
// variables, with their Boolean layers.
class QeLanguage {
 public:
  explicit QeLanguage(KorvuEnv_ptr env)
      : st_(compile_env_symb_table(env)),
        bits_(
            BoolEnc_scalar_layer_to_bool_layer(enc_env_bool_encoder(env), ABSTRACTION_BROX_LAYER)) {
    if (!SymbTable_layer_class_exists(st_, QE_LAYER_CLASS)) {
      SymbTable_create_layer_class(st_, QE_LAYER_CLASS);
    }
    abstraction_add_layers_of_class_to_class(st_, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
    abstraction_add_bool_layers_of_class_to_class(st_, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
    SymbTable_layer_add_to_class(st_, ABSTRACTION_BROX_LAYER, QE_LAYER_CLASS);
    SymbTable_layer_add_to_class(st_, bits_, QE_LAYER_CLASS);
  }
  ~QeLanguage() {
    SymbTable_layer_remove_from_class(st_, bits_, QE_LAYER_CLASS);
    SymbTable_layer_remove_from_class(st_, ABSTRACTION_BROX_LAYER, QE_LAYER_CLASS);
    abstraction_remove_bool_layers_of_class_from_class(st_, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
    abstraction_remove_layers_of_class_from_class(st_, MODEL_LAYERS_CLASS, QE_LAYER_CLASS);
  }

 private:
  SymbTable_ptr st_;
  const char* bits_;
};

}  // namespace

BddFsm_ptr Abstraction_Hybrid_overapprox_bddfsm_from_sexpfsm(
    QeHybridOptions settings, KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates,
    NodeList_ptr mirrors, SexpFsm_ptr fsm) {
  return abstraction_bddfsm_by_projection(
      concrete, abstract, predicates, mirrors, fsm, [&](node_ptr formula, Set_t kept) {
        bdd_ptr result = nullptr;
        bool ok = false;
        {
          QeLanguage language(concrete);
          ok = ErrorMgr_protect(node_env_error_mgr(concrete), [&] {
            result = Qe_Hybrid_allsmt(settings, concrete, kept, formula);
          });
        }
        if (!ok) ErrorMgr_korvu_exit(node_env_error_mgr(concrete), 1);
        return result;
      });
}
