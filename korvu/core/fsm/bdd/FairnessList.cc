/*
 * Keeps fairness constraints as a chain of CONS cells, null when empty, whose elements are BDD
 * nodes for justice and CONS pairs of BDD nodes for compassion. Appending wraps new references in
 * new nodes, so the caller keeps its own. Copying and destruction recurse over this tree and so
 * serve both kinds of list. An iterator is simply the current cell, valid only while the list
 * lives.
 */
#include "korvu/core/fsm/bdd/FairnessList.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/object_private.h"

struct FairnessList_TAG {
  Object_TAG parent;
  // Destruction frees each node it meets, so a cell reachable from two lists would be freed twice.
  node_ptr list;  // chain of CONS cells, unshared
  // Also leads to the environment and its node manager; it must outlive the list, whose
  // destruction releases BDDs through it.
  DDMgr_ptr dd;
};

namespace {

KorvuEnv_ptr env_of(const FairnessList_ptr self) {
  return DDMgr_get_environment(self->dd);
}

NodeMgr_ptr nodes_of(const FairnessList_ptr self) {
  return node_env_node_mgr(env_of(self));
}

// Does not return, so the default branches that call it need no result.
[[noreturn]] void unexpected(const FairnessList_ptr self, const char* function, node_ptr n) {
  ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "%s: unexpected  %d-type node.",
                          function, node_get_type(n));
}

node_ptr bdd_node(const FairnessList_ptr self, bdd_ptr b) {
  return NodeMgr_new_node(nodes_of(self), BDD, reinterpret_cast<node_ptr>(bdd_dup(b)), nullptr);
}

bdd_ptr bdd_of(node_ptr n) {
  return reinterpret_cast<bdd_ptr>(car(n));
}

// Rebuilds the tree with a new reference at each BDD leaf; order is kept, and copy and source can
// be destroyed independently.
node_ptr fairness_list_copy_aux(const FairnessList_ptr self, node_ptr n) {
  if (n == nullptr) return nullptr;
  switch (node_get_type(n)) {
    case BDD:
      return bdd_node(self, bdd_of(n));
    case CONS:
      return NodeMgr_new_node(nodes_of(self), CONS, fairness_list_copy_aux(self, car(n)),
                              fairness_list_copy_aux(self, cdr(n)));
    default:
      unexpected(self, "fairness_list_copy_aux", n);
  }
}

void fairness_list_deinit_aux(const FairnessList_ptr self, node_ptr n) {
  if (n == nullptr) return;
  switch (node_get_type(n)) {
    case BDD:
      bdd_free(self->dd, bdd_of(n));
      break;
    case CONS:
      fairness_list_deinit_aux(self, car(n));
      fairness_list_deinit_aux(self, cdr(n));
      break;
    default:
      unexpected(self, "fairness_list_deinit_aux", n);
  }
  // Freed last, because the recursive calls above still read its car and cdr.
  NodeMgr_free_node(nodes_of(self), n);
}

void fairness_list_finalize(Object_ptr object, void*) {
  FairnessList_ptr self = FAIRNESS_LIST(object);
  object_deinit(object);
  fairness_list_deinit_aux(self, self->list);
  delete self;
}

Object_ptr fairness_list_copy(const Object_ptr object) {
  const FairnessList_ptr self = FAIRNESS_LIST(object);
  FairnessList_ptr copy = new FairnessList_TAG();
  object_copy_aux(object, OBJECT(copy));
  copy->dd = self->dd;
  copy->list = fairness_list_copy_aux(self, self->list);
  return OBJECT(copy);
}

void push_front(FairnessList_ptr self, node_ptr element) {
  self->list = NodeMgr_new_node(nodes_of(self), CONS, element, self->list);
}

}  // namespace

FairnessList_ptr FairnessList_create(DDMgr_ptr dd_manager) {
  FairnessList_ptr self = new FairnessList_TAG();
  object_init(OBJECT(self));
  self->list = nullptr;
  self->dd = dd_manager;
  OBJECT(self)->finalize = fairness_list_finalize;
  OBJECT(self)->copy = fairness_list_copy;
  return self;
}

JusticeList_ptr JusticeList_create(DDMgr_ptr dd_manager) {
  return FairnessList_create(dd_manager);
}

CompassionList_ptr CompassionList_create(DDMgr_ptr dd_manager) {
  return FairnessList_create(dd_manager);
}

FairnessListIterator_ptr FairnessList_begin(const FairnessList_ptr self) {
  return self->list;
}

bool FairnessList_is_empty(const FairnessList_ptr self) {
  return self->list == nullptr;
}

bool FairnessListIterator_is_end(const FairnessListIterator_ptr self) {
  return self == nullptr;
}

FairnessListIterator_ptr FairnessListIterator_next(const FairnessListIterator_ptr self) {
  return self == nullptr ? nullptr : cdr(self);
}

// Needs an iterator that is not at the end, on a justice list: in a compassion list the element is
// a CONS pair, not a BDD node.
bdd_ptr JusticeList_get_p(const JusticeList_ptr, const FairnessListIterator_ptr iter) {
  return bdd_dup(bdd_of(car(iter)));
}

void JusticeList_append_p(JusticeList_ptr self, bdd_ptr p) {
  push_front(self, bdd_node(self, p));
}

// Pushes while walking forward, so the elements of other arrive reversed: (c) with other (a, b)
// becomes (b, a, c). Duplicates are kept. Passing the same list twice still ends, since new cells
// go before the starting point of the walk.
void JusticeList_apply_synchronous_product(JusticeList_ptr self, const JusticeList_ptr other) {
  for (node_ptr it = other->list; it != nullptr; it = cdr(it)) {
    JusticeList_append_p(self, bdd_of(car(it)));
  }
}

bdd_ptr CompassionList_get_p(const CompassionList_ptr, const FairnessListIterator_ptr iter) {
  return bdd_dup(bdd_of(car(car(iter))));
}

bdd_ptr CompassionList_get_q(const CompassionList_ptr, const FairnessListIterator_ptr iter) {
  return bdd_dup(bdd_of(cdr(car(iter))));
}

// Stores p in the car and q in the cdr of the pair, the layout the two accessors above rely on.
void CompassionList_append_p_q(CompassionList_ptr self, bdd_ptr p, bdd_ptr q) {
  push_front(self, NodeMgr_new_node(nodes_of(self), CONS, bdd_node(self, p), bdd_node(self, q)));
}

void CompassionList_apply_synchronous_product(CompassionList_ptr self,
                                              const CompassionList_ptr other) {
  for (node_ptr it = other->list; it != nullptr; it = cdr(it)) {
    CompassionList_append_p_q(self, bdd_of(car(car(it))), bdd_of(cdr(car(it))));
  }
}
