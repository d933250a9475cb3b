// The wrapper's record and the helpers its files share.
#ifndef KORVU_CORE_DD_DD_INT_H
#define KORVU_CORE_DD_DD_INT_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/EnvObject_private.h"

typedef struct ErrorMgr_TAG* ErrorMgr_ptr;

struct DDMgr_TAG {
  EnvObject_TAG parent;
  BdpManager* dd;  // owned
};

// Reports the message through the error manager; does not return.
[[noreturn]] void dd_fail(DDMgr_ptr dd, const char* message);

#endif
