// The circuit manager: node creation with node data records, constants,
// variables and the kind tests.
#include "korvu/core/utils/util.h"
#include "tabri/core/rbc/rbcInt.h"

namespace {

RbcNodeData* rbc_new_node_data(Rbc_Manager* m) {
  // Slot 0 of a block links to the block before it, so a block of N records hands out N - 1 of
  // them, from slots 1 to N - 1. A full block stays where it is and the new one goes in front of
  // it, so pointers already stored in nodes remain valid.
  if (m->data_blocks == nullptr || m->data_used == RBC_NODE_DATA_BLOCK - 1) {
    RbcNodeData* block = ALLOC(RbcNodeData, RBC_NODE_DATA_BLOCK);
    block[0].vptr = m->data_blocks;
    m->data_blocks = block;
    m->data_used = 0;
  }
  RbcNodeData* d = &m->data_blocks[1 + m->data_used++];
  d->vptr = nullptr;
  d->vint = 0;
  d->mark = 0;
  d->serial = m->next_serial++;
  d->cnf = 0;
  d->cnf_epoch = 0;
  return d;
}

}  // namespace

Rbc Rbc_find_and_init(int kind, Rbc left, Rbc right, Rbc_Manager* m) {
  node_ptr n = NodeMgr_find_node(m->nodes, kind, reinterpret_cast<node_ptr>(left),
                                 reinterpret_cast<node_ptr>(right));
  // The node manager returns the existing node for a known kind and children. Only a node without
  // a record gets one, so a shared node keeps its serial, CNF variable and visitor data.
  if (node_get_extra(n) == nullptr) node_set_extra(n, rbc_new_node_data(m));
  return rbc_ref(n, 0);
}

Rbc_Manager* Rbc_ManagerAlloc(KorvuEnv_ptr env, int capacity) {
  if (capacity < 0) return nullptr;
  Rbc_Manager* m = new Rbc_Manager();
  m->environment = env;
  m->nodes = NodeMgr_create(env);
  m->data_used = 0;
  m->data_blocks = nullptr;
  m->dfs_code = 0;
  m->var_table.assign(static_cast<size_t>(capacity), nullptr);
  m->max_var_index = -1;
  rbc_inlining_cache_init(m);
  m->cnf_to_var.assign(1, nullptr);
  m->cnf_to_gate.assign(1, nullptr);
  // New records start with epoch 0, so counting from 1 keeps a fresh gate from looking as if it
  // already had a CNF variable.
  m->cnf_epoch = 1;
  m->cnf_identity_bound = 0;
  m->cnf_max_var = 0;
  m->next_serial = 1;
  // Creating the constant takes a record and a serial number, so the node manager, the block list
  // and next_serial must be set before this.
  m->one = Rbc_find_and_init(RBCTOP, nullptr, nullptr, m);
  m->zero = rbc_not(m->one);
  return m;
}

void Rbc_ManagerReserve(Rbc_Manager* m, int n) {
  if (n > static_cast<int>(m->var_table.size())) m->var_table.resize(static_cast<size_t>(n));
}

int Rbc_ManagerCapacity(Rbc_Manager* m) {
  return static_cast<int>(m->var_table.size());
}

void Rbc_ManagerReset(Rbc_Manager* m) {
  if (m == nullptr) return;
  // Gates remember their CNF variable with the epoch it was given in.
  ++m->cnf_epoch;
  m->cnf_to_gate.assign(1, nullptr);
}

void Rbc_ManagerFree(Rbc_Manager* m) {
  if (m == nullptr) return;
  rbc_inlining_cache_quit(m);
  RbcNodeData* block = m->data_blocks;
  while (block != nullptr) {
    // The link lives inside the block, so it is read before the block is freed.
    RbcNodeData* prev = static_cast<RbcNodeData*>(block[0].vptr);
    MMfree(block);
    block = prev;
  }
  NodeMgr_destroy(m->nodes);
  delete m;
}

KorvuEnv_ptr Rbc_ManagerGetEnvironment(const Rbc_Manager* m) {
  return m->environment;
}

void Rbc_pkg_init() {}
void Rbc_pkg_quit() {}
void Rbc_PrintStats(Rbc_Manager*, int, FILE*) {}

Rbc Rbc_GetOne(Rbc_Manager* m) {
  return m->one;
}
Rbc Rbc_GetZero(Rbc_Manager* m) {
  return m->zero;
}

bool Rbc_IsConstant(Rbc_Manager* m, Rbc f) {
  return f == m->one || f == m->zero;
}

Rbc Rbc_GetIthVar(Rbc_Manager* m, int index) {
  if (index >= static_cast<int>(m->var_table.size())) Rbc_ManagerReserve(m, index + 1);
  // The reference is taken after the table has grown, since resizing may move the entries. With
  // capacity 4, asking for index 6 grows the table to 7 and leaves slots 4 and 5 null until they
  // are asked for.
  Rbc& slot = m->var_table[static_cast<size_t>(index)];
  if (slot == nullptr) {
    slot = Rbc_find_and_init(RBCVAR, reinterpret_cast<Rbc>(NODE_FROM_INT(index)), nullptr, m);
    if (index > m->max_var_index) m->max_var_index = index;
  }
  return slot;
}

int Rbc_GetVarIndex(Rbc f) {
  return rbc_kind(f) == RBCVAR ? rbc_var_index(f) : -1;
}

bool Rbc_is_top(Rbc f) {
  return rbc_kind(f) == RBCTOP;
}
bool Rbc_is_var(Rbc f) {
  return rbc_kind(f) == RBCVAR;
}
bool Rbc_is_and(Rbc f) {
  return rbc_kind(f) == RBCAND;
}
bool Rbc_is_iff(Rbc f) {
  return rbc_kind(f) == RBCIFF;
}
bool Rbc_is_ite(Rbc f) {
  return rbc_kind(f) == RBCITE;
}
