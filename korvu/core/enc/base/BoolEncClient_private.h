// The BoolEncClient record and what subclasses chain to.
#ifndef KORVU_CORE_ENC_BASE_BOOL_ENC_CLIENT_PRIVATE_H
#define KORVU_CORE_ENC_BASE_BOOL_ENC_CLIENT_PRIVATE_H

#include "korvu/core/enc/base/BaseEnc_private.h"
#include "korvu/core/enc/base/BoolEncClient.h"

// Extends the BaseEnc record with a borrowed Boolean encoding; parent has to stay the first
// member, because BASE_ENC and BOOL_ENC_CLIENT convert between the two by reinterpreting the same
// pointer.
struct BoolEncClient_TAG {
  BaseEnc_TAG parent;
  BoolEnc_ptr bool_enc;  // not owned
};

void bool_enc_client_init(BoolEncClient_ptr self, SymbTable_ptr symb_table, BoolEnc_ptr bool_enc);
void bool_enc_client_deinit(BoolEncClient_ptr self);
void bool_enc_client_commit_layer(BaseEnc_ptr self, const char* layer_name);
void bool_enc_client_remove_layer(BaseEnc_ptr self, const char* layer_name);

#endif
