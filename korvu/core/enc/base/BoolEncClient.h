// BoolEncClient: the base of every encoding that relies on a Boolean
// encoding (the BDD and BE encodings and the SMT encoding).
#ifndef KORVU_CORE_ENC_BASE_BOOL_ENC_CLIENT_H
#define KORVU_CORE_ENC_BASE_BOOL_ENC_CLIENT_H

#include "korvu/core/enc/base/BaseEnc.h"

typedef struct BoolEncClient_TAG* BoolEncClient_ptr;
typedef struct BoolEnc_TAG* BoolEnc_ptr;

#define BOOL_ENC_CLIENT(x) (reinterpret_cast<BoolEncClient_ptr>(x))

BoolEnc_ptr BoolEncClient_get_bool_enc(const BoolEncClient_ptr self);
void BoolEncClient_destroy(BoolEncClient_ptr self);

#endif
