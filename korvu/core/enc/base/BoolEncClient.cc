// The base of the encodings over a Boolean encoding.

#include "korvu/core/enc/base/BoolEncClient.h"

#include "korvu/core/enc/base/BoolEncClient_private.h"

namespace {

// Replaces the base finalizer so that delete is applied to the BoolEncClient record, after the
// base part has been torn down.
void bool_enc_client_finalize(Object_ptr object, void*) {
  BoolEncClient_ptr self = BOOL_ENC_CLIENT(object);
  bool_enc_client_deinit(self);
  delete self;
}

}  // namespace

// The base is initialised first because it installs its own finalizer and layer operations, which
// the lines below then overwrite. The Boolean encoding is only referenced.
void bool_enc_client_init(BoolEncClient_ptr self, SymbTable_ptr symb_table, BoolEnc_ptr bool_enc) {
  base_enc_init(BASE_ENC(self), symb_table);
  self->bool_enc = bool_enc;
  OBJECT(self)->finalize = bool_enc_client_finalize;
  BASE_ENC(self)->commit_layer = bool_enc_client_commit_layer;
  BASE_ENC(self)->remove_layer = bool_enc_client_remove_layer;
}

void bool_enc_client_deinit(BoolEncClient_ptr self) {
  base_enc_deinit(BASE_ENC(self));
}

// The step that subclasses chain to: the BDD encoding calls it once for a layer and again for the
// layer's Boolean counterpart.
void bool_enc_client_commit_layer(BaseEnc_ptr self, const char* layer_name) {
  base_enc_commit_layer(self, layer_name);
}

void bool_enc_client_remove_layer(BaseEnc_ptr self, const char* layer_name) {
  base_enc_remove_layer(self, layer_name);
}

BoolEnc_ptr BoolEncClient_get_bool_enc(const BoolEncClient_ptr self) {
  return self->bool_enc;
}

void BoolEncClient_destroy(BoolEncClient_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
