// The GenericTrans record and the routines subclasses chain to.
#ifndef KORVU_CORE_TRANS_GENERIC_GENERIC_TRANS_PRIVATE_H
#define KORVU_CORE_TRANS_GENERIC_GENERIC_TRANS_PRIVATE_H

#include "korvu/core/trans/generic/GenericTrans.h"
#include "korvu/core/utils/EnvObject_private.h"

struct GenericTrans_TAG {
  // Must stay the first member: the cast macros reinterpret one pointer as either the parent or
  // this record.
  EnvObject_TAG parent;
  TransType type;
};

void generic_trans_init(GenericTrans_ptr self, KorvuEnv_ptr env, TransType trans_type);
void generic_trans_deinit(GenericTrans_ptr self);
// Expects an allocated copy and fills its parent part before the type.
void generic_trans_copy_aux(const GenericTrans_ptr self, GenericTrans_ptr copy);

#endif
