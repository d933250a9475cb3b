// The HrcNode record.
#ifndef KORVU_CORE_HRC_HRC_NODE_PRIVATE_H
#define KORVU_CORE_HRC_HRC_NODE_PRIVATE_H

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/utils/EnvObject_private.h"

struct HrcNode_TAG {
  EnvObject_TAG __parent__;
  SymbTable_ptr st;
  int lineno;
  node_ptr name;
  node_ptr instance_name;
  HrcNode_ptr parent;
#define HRC_FIELD(field, ...) Olist_ptr field;
  HRC_NODE_PLAIN_LISTS(HRC_FIELD)
  HRC_NODE_ASSIGN_LISTS(HRC_FIELD)
#undef HRC_FIELD
  Olist_ptr constants;
  Slist_ptr child_hrc_nodes;
  hash_ptr assigns_table;
  void* undef;
};

void hrc_node_init(HrcNode_ptr self, KorvuEnv_ptr env);
void hrc_node_deinit(HrcNode_ptr self);
// Fills copy (allocated by the caller, of the caller's record) with the
// base part of self: names, line, symbol table, every list (pairs copied,
// expressions shared), no parent and no children.
void hrc_node_copy_aux(const HrcNode_ptr self, HrcNode_ptr copy);

#endif
