// The BaseEnc record and what subclasses chain to.
#ifndef KORVU_CORE_ENC_BASE_BASE_ENC_PRIVATE_H
#define KORVU_CORE_ENC_BASE_BASE_ENC_PRIVATE_H

#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/utils/EnvObject_private.h"

struct BaseEnc_TAG {
  EnvObject_TAG parent;
  SymbTable_ptr symb_table;       // not owned
  NodeList_ptr committed_layers;  // of SymbLayer_ptr, by insertion policy
  array_t* layer_names;           // cached names, or null

  void (*commit_layer)(BaseEnc_ptr self, const char* layer_name);
  void (*remove_layer)(BaseEnc_ptr self, const char* layer_name);
};

void base_enc_init(BaseEnc_ptr self, SymbTable_ptr symb_table);
void base_enc_deinit(BaseEnc_ptr self);
void base_enc_commit_layer(BaseEnc_ptr self, const char* layer_name);
void base_enc_remove_layer(BaseEnc_ptr self, const char* layer_name);

#endif
