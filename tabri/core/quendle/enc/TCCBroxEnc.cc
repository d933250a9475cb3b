/*
 * Builds an SMT encoder and, over the same solver environment, a second environment for
 * consistency checks, and ties their lifetimes together. Initialisation runs the base part first,
 * because the second environment is made from the solver environment it yields; teardown goes the
 * other way round. Destruction goes through the object's finalize slot, which de-initialises the
 * record and then deletes it.
 */
#include "tabri/core/quendle/enc/TCCBroxEnc.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/ErrorMgr.h"

namespace {

void tccbrox_enc_finalize(Object_ptr object, void*) {
  TCCBroxEnc_ptr self = TCC_BROX_ENC(object);
  tccbrox_enc_deinit(self);
  delete self;
}

}  // namespace

bool tccbrox_enc_init(TCCBroxEnc_ptr self, BddEnc_ptr enc, bool flag) {
  if (!brox_enc_init(BROX_ENC(self), enc, false, true, nullptr)) return false;
  self->tcc_env = brox_create_tcc_env(BroxEnc_get_environment(BROX_ENC(self)), flag ? 1 : 0);
  // The base part is fully built by now, so it has to be undone here; after a false result the
  // creator only deletes the record.
  if (self->tcc_env.repr == nullptr) {
    brox_enc_deinit(BROX_ENC(self));
    return false;
  }
  BroxEnc_set_native_word_support(BROX_ENC(self), false);
  // Installed only once both environments exist, since the finalizer destroys both.
  OBJECT(self)->finalize = tccbrox_enc_finalize;
  return true;
}

void tccbrox_enc_deinit(TCCBroxEnc_ptr self) {
  brox_destroy_tcc_env(self->tcc_env);
  self->tcc_env.repr = nullptr;
  brox_enc_deinit(BROX_ENC(self));
}

TCCBroxEnc_ptr TCCBroxEnc_create(BddEnc_ptr enc, bool flag) {
  auto* self = new TCCBroxEnc_TAG();
  if (!tccbrox_enc_init(self, enc, flag)) {
    delete self;
    KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "TCCBroxEnc: the SMT solver environment could not be created");
  }
  return self;
}

void TCCBroxEnc_destroy(TCCBroxEnc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

brox_tcc_env TCCBroxEnc_get_tcc_environment(TCCBroxEnc_ptr self) {
  return self->tcc_env;
}

brox_env TCCBroxEnc_get_brox_environment(TCCBroxEnc_ptr self) {
  return BroxEnc_get_environment(BROX_ENC(self));
}

brox_term TCCBroxEnc_expr_to_term(TCCBroxEnc_ptr self, node_ptr expr) {
  return BroxEnc_expr_to_term(BROX_ENC(self), expr);
}
