// The circuit manager's record, the node data records and the reference
// helpers shared by the circuit package's own files (and by visitors that
// keep data in the visitor slots).
#ifndef TABRI_CORE_RBC_RBC_INT_H
#define TABRI_CORE_RBC_RBC_INT_H

#include <cstdint>
#include <vector>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/invalid_code.h"
#include "tabri/core/rbc/rbc.h"

typedef struct LRUCache_TAG* LRUCache_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;

// Per-node data, kept in the node's extra word. The visitor slots belong to
// whichever visit runs. The CNF variable is cached here rather than in a
// hash table: valid when cnf_epoch is 0 (identity-range variables, never
// forgotten) or equals the manager's epoch (gates, forgotten by a reset).
struct RbcNodeData {
  void* vptr;
  int32_t vint;
  uint32_t mark;
  int32_t serial;
  int32_t cnf;
  uint32_t cnf_epoch;
};

// Records come from blocks of this many slots; the first slot of a block
// only links the previous block.
enum { RBC_NODE_DATA_BLOCK = 1022 };

// A node entered by a walk: kept small, since a deep circuit stacks one
// per level.
struct RbcDfsFrame {
  Rbc node;  // uncomplemented
  int sign;
  int next;  // next child to handle
};

struct RbcManager_TAG {
  KorvuEnv_ptr environment;
  NodeMgr_ptr nodes;
  int data_used;                                     // records handed out from the current block
  RbcNodeData* data_blocks;                          // newest block; slot 0 links the previous one
  uint32_t dfs_code;                                 // visit counter
  std::vector<std::vector<RbcDfsFrame>> dfs_stacks;  // idle walk stacks
  std::vector<Rbc> var_table;                        // by variable index; null where not created
  int max_var_index;                                 // greatest index created so far, -1 for none
  Rbc one;
  Rbc zero;
  LRUCache_ptr inlining_cache;
  // Reverse CNF maps, indexed by CNF variable: identity-range variables, and
  // gates (with variables outside the identity range and auxiliaries).
  std::vector<node_ptr> cnf_to_var;
  std::vector<node_ptr> cnf_to_gate;
  uint32_t cnf_epoch;
  int cnf_identity_bound;
  int cnf_max_var;
  int next_serial;
};

// The reverse-gate-map entry of an auxiliary CNF variable.
#define RBC_AUX_MARKER (reinterpret_cast<node_ptr>(static_cast<uintptr_t>(2)))

inline node_ptr rbc_node(Rbc f) {
  return reinterpret_cast<node_ptr>(reinterpret_cast<uintptr_t>(f) & ~static_cast<uintptr_t>(1));
}
inline int rbc_sign(Rbc f) {
  return static_cast<int>(reinterpret_cast<uintptr_t>(f) & 1);
}
inline Rbc rbc_ref(node_ptr n, int sign) {
  return reinterpret_cast<Rbc>(reinterpret_cast<uintptr_t>(n) | static_cast<uintptr_t>(sign & 1));
}
inline Rbc rbc_not(Rbc f) {
  return reinterpret_cast<Rbc>(reinterpret_cast<uintptr_t>(f) ^ static_cast<uintptr_t>(1));
}
inline Rbc rbc_regular(Rbc f) {
  return rbc_ref(rbc_node(f), 0);
}
inline Rbc rbc_set_sign(Rbc f, int sign) {
  return sign ? rbc_not(f) : f;
}
inline RbcNodeData* rbc_data(Rbc f) {
  return static_cast<RbcNodeData*>(node_get_extra(rbc_node(f)));
}
inline int rbc_kind(Rbc f) {
  return node_get_type(rbc_node(f));
}
inline bool rbc_is_leaf(Rbc f) {
  return cdr(rbc_node(f)) == nullptr;
}
inline Rbc rbc_left(Rbc f) {
  return reinterpret_cast<Rbc>(car(rbc_node(f)));
}
inline Rbc rbc_right(Rbc f) {
  return reinterpret_cast<Rbc>(cdr(rbc_node(f)));
}
inline int rbc_var_index(Rbc f) {
  return node_get_int(rbc_node(f));
}
inline int rbc_serial(Rbc f) {
  return rbc_data(f)->serial;
}

// Children in visit order: left, right for conjunctions and equivalences;
// condition, then, else for if-then-else (the pairing node is skipped).
inline int rbc_children(Rbc f, Rbc out[3]) {
  switch (rbc_kind(f)) {
    case RBCAND:
    case RBCIFF:
      out[0] = rbc_left(f);
      out[1] = rbc_right(f);
      return 2;
    case RBCITE: {
      Rbc pair = rbc_left(f);
      out[0] = rbc_left(pair);
      out[1] = rbc_right(pair);
      out[2] = rbc_right(f);
      return 3;
    }
    default:
      return 0;
  }
}

Rbc Rbc_find_and_init(int kind, Rbc left, Rbc right, Rbc_Manager* rbc_manager);

// CNF variable of a node (or of the auxiliary marker), allocated on demand
// from the counter.
int Rbc_get_node_cnf(Rbc_Manager* rbc_manager, node_ptr n, int* max_var);

// Reports an internal error through the environment's error manager.
[[noreturn]] void rbc_internal_error(KorvuEnv_ptr env, const char* fmt, ...);
// Whether the option "verbose_level" exceeds the level.
bool rbc_verbose_gt(KorvuEnv_ptr env, int level);
// Writes to the environment's logger.
void rbc_log(KorvuEnv_ptr env, const char* fmt, ...);

// The inlining cache, held by the manager.
void rbc_inlining_cache_init(Rbc_Manager* rbc_manager);
void rbc_inlining_cache_quit(Rbc_Manager* rbc_manager);

#endif
