// The type record, for the symbol-table package.
#ifndef KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_TYPE_PRIVATE_H
#define KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_TYPE_PRIVATE_H

#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/utils/EnvObject_private.h"

struct SymbType_TAG {
  EnvObject_TAG __parent__;
  SymbTypeTag tag;
  node_ptr body;
  bool is_memory_shared;
};

#endif
