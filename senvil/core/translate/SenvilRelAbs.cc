#include "senvil/core/translate/SenvilRelAbs.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/dynamics/SenvilDynSys.h"
#include "senvil/core/translate/SenvilTranslateFlow_private.h"
#include "senvil/core/utils/senvilLinAlg.h"

struct SenvilRelAbs_TAG {
  SenvilTranslateFlowBase_TAG parent;
  int l;
  int m;
  int n;
  bool num_sound;
  BroxEnc_ptr enc;
  SymbLayer_ptr define_layer;
};

namespace {

bool row_is_zero(node_ptr* row, int n, KorvuEnv_ptr env) {
  (void)env;
  for (int j = 0; j < n; ++j) {
    node_ptr e = row[j];
    if (e == nullptr) continue;
    const int kind = node_get_type(e);
    if (kind == NUMBER && NODE_TO_INT(car(e)) == 0) continue;
    if (kind == NUMBER_FRAC) {
      // "f'0/1" is the zero fraction.
      continue;
    }
    return false;
  }
  return true;
}

node_ptr discretize_sys(SenvilTranslateFlowBase_ptr base, SenvilDynSys_ptr sys) {
  auto* self = reinterpret_cast<SenvilRelAbs_ptr>(base);
  KorvuEnv_ptr src = base->src_env;
  SenvilDynSys_build_matrix_repr(sys);
  SenvilDynSys_order_matrix(sys);
  const int n = SenvilDynSys_get_vect_length(sys);
  node_ptr** a = SenvilDynSys_get_A_matrix(sys);
  // The rows of A that are all zero come last: the eigen part is the block
  // before them.
  int k = n;
  while (k > 0 && row_is_zero(a[k - 1], n, src)) --k;
  SenvilEigenSystem_ptr eigen = SenvilEigenSystem_create(src, self->enc, a, k);
  // An eigensolver would hand its eigenpairs on here; none is linked in
  // this build, and the call above does not return.
  SenvilEigenSystem_destroy(eigen);
  ErrorMgr_internal_error(node_env_error_mgr(src),
                          "The relational abstraction has no eigenpair constraints.\n");
}

}  // namespace

SenvilRelAbs_ptr SenvilRelAbs_create(KorvuEnv_ptr src, KorvuEnv_ptr dst, BroxEnc_ptr enc,
                                     SymbLayer_ptr layer, node_ptr delta, int l, int m, int n,
                                     bool num_sound) {
  SenvilRelAbs_ptr self = ALLOC(SenvilRelAbs_TAG, 1);
  SenvilTranslateFlowBase_ptr base = SENVIL_TRANSLATE_FLOW_BASE(self);
  senvil_translate_flow_base_init(base, src, dst, delta);
  base->discretize_sys = discretize_sys;
  self->l = l;
  self->m = m;
  self->n = n;
  self->num_sound = num_sound;
  self->enc = enc;
  self->define_layer = layer;
  return self;
}

void SenvilRelAbs_destroy(SenvilRelAbs_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
