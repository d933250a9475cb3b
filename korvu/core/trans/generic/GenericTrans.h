// The base of every transition relation: an environment object that knows
// the partition method it was built with.
#ifndef KORVU_CORE_TRANS_GENERIC_GENERIC_TRANS_H
#define KORVU_CORE_TRANS_GENERIC_GENERIC_TRANS_H

#include "korvu/core/utils/EnvObject.h"

typedef struct GenericTrans_TAG* GenericTrans_ptr;

#define GENERIC_TRANS(x) (reinterpret_cast<GenericTrans_ptr>(x))
#define GENERIC_TRANS_CHECK_INSTANCE(x) ((x) != nullptr)

// Partition methods; the values are those of the option "partition_method".
typedef enum TransType {
  TRANS_TYPE_INVALID = -1,
  TRANS_TYPE_MONOLITHIC = 0,
  TRANS_TYPE_THRESHOLD = 1,
  TRANS_TYPE_IWLS95 = 2,
} TransType;

GenericTrans_ptr GenericTrans_create(KorvuEnv_ptr env, TransType trans_type);
TransType GenericTrans_get_type(const GenericTrans_ptr self);

TransType TransType_from_string(const char* name);
const char* TransType_to_string(int trans_type);

#endif
