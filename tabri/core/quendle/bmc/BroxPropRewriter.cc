/*
 * Extends the base property rewriter through function pointers: init runs the base init, then
 * installs its own rewrite and finalize entries. Rewriting goes through the base with a callback
 * that commits the new layer to the SMT encoders. Destruction takes the layer out of the encodings
 * before the base part is torn down. The encoders passed in must outlive the rewriter, because
 * teardown still uses them.
 */
#include "tabri/core/quendle/bmc/BroxPropRewriter.h"

#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

void remove_if_there(BaseEnc_ptr enc, const char* layer) {
  // An encoder may not hold the layer, or may have lost it in an earlier call, hence the test
  // before removal.
  if (enc != nullptr && BaseEnc_layer_occurs(enc, layer)) BaseEnc_remove_layer(enc, layer);
}

void commit_if_missing(BaseEnc_ptr enc, const char* layer) {
  if (enc != nullptr && !BaseEnc_layer_occurs(enc, layer)) BaseEnc_commit_layer(enc, layer);
}

// After the BDD side: the engine's encoders must encode the rewritten
// property too.
void commit_to_smt_encoders(Prop_Rewriter_ptr base, const char* layer) {
  BroxPropRewriter_ptr self = BROX_PROP_REWRITER(base);
  commit_if_missing(BASE_ENC(self->brox), layer);
  if (self->brox2 != nullptr) commit_if_missing(BASE_ENC(self->brox2), layer);
}

Prop_ptr brox_prop_rewriter_rewrite(Prop_Rewriter_ptr self) {
  return prop_rewriter_rewrite_as(self, "brox_prop_rewriter_rewrite", true, commit_to_smt_encoders);
}

void brox_prop_rewriter_finalize(Object_ptr object, void*) {
  BroxPropRewriter_ptr self = BROX_PROP_REWRITER(object);
  brox_prop_rewriter_deinit(self);
  FREE(self);
}

}  // namespace

void brox_prop_rewriter_init(BroxPropRewriter_ptr self, KorvuEnv_ptr env, Prop_ptr prop, int method,
                             int mode, BroxEnc_ptr brox, BroxEnc_ptr brox2) {
  prop_rewriter_init(PROP_REWRITER(self), env, prop, method, mode, FSM_TYPE_SEXP,
                     BroxEnc_get_bdd_enc(brox));
  self->brox = brox;
  self->brox2 = brox2;
  // Installed after the base init so that these entries are the ones that last.
  OBJECT(self)->finalize = brox_prop_rewriter_finalize;
  PROP_REWRITER(self)->rewrite = brox_prop_rewriter_rewrite;
}

void brox_prop_rewriter_deinit(BroxPropRewriter_ptr self) {
  SymbLayer_ptr layer = PROP_REWRITER(self)->layer;
  if (layer != nullptr) {
    // The name is read from the layer, so it is used before the base deinit at the end can release
    // the layer.
    const char* name = SymbLayer_get_name(layer);
    BddEnc_ptr bdd = BroxEnc_get_bdd_enc(self->brox);
    remove_if_there(BASE_ENC(self->brox), name);
    if (self->brox2 != nullptr) remove_if_there(BASE_ENC(self->brox2), name);
    remove_if_there(BASE_ENC(bdd), name);
    // The Boolean encodings come last, after the encoders that are their clients. If both clients
    // share one, the second call finds the layer gone and does nothing.
    remove_if_there(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->brox))), name);
    remove_if_there(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd))), name);
  }
  self->brox = nullptr;
  self->brox2 = nullptr;
  prop_rewriter_deinit(PROP_REWRITER(self));
}

BroxPropRewriter_ptr BroxPropRewriter_create(KorvuEnv_ptr env, Prop_ptr prop, int method, int mode,
                                             BroxEnc_ptr brox, BroxEnc_ptr brox2) {
  BroxPropRewriter_ptr self = ALLOC(BroxPropRewriter_TAG, 1);
  brox_prop_rewriter_init(self, env, prop, method, mode, brox, brox2);
  return self;
}

void BroxPropRewriter_destroy(BroxPropRewriter_ptr self) {
  // The base's destruction removes the layer from the symbol table too.
  Prop_Rewriter_destroy(PROP_REWRITER(self));
}
