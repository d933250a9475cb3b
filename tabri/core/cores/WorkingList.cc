/*
 * Keeps the queue of nodes to try in one of two shapes, depending on the policy. The LIFO and FIFO
 * policies use a single list and differ only in the end at which a node is added. The size
 * policies use a map from size to list, plus a table recording the size each node was filed under.
 * Choosing takes a node out, so a caller that wants it tried again must add it again.
 */
#include "tabri/core/cores/WorkingList.h"

#include <algorithm>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

struct WorkingList_TAG {
  int policy;
  std::list<Cnode_ptr> nodes;                       // policies 1 and 2
  std::map<unsigned, std::list<Cnode_ptr>> bucket;  // policies 3 and 4, by size
  std::unordered_map<Cnode_ptr, unsigned> filed;    // the size a node was filed under
};

struct WorkingListIter_TAG {
  std::vector<Cnode_ptr> nodes;
  size_t position = 0;
};

namespace {

// Decides which containers are in use: the plain list, or the buckets with their filing table. The
// other set stays empty for the whole life of the list.
bool by_size(const WorkingList_ptr self) {
  return self->policy == WORKING_LIST_SMALLEST || self->policy == WORKING_LIST_LARGEST;
}

void check_policy(int policy) {
  if (policy < WORKING_LIST_LIFO || policy > WORKING_LIST_LARGEST) {
    printf("Invalid picking policy");
    UTIL_REACHED_INVALID_CODE();
  }
}

bool erase_first(std::list<Cnode_ptr>* list, Cnode_ptr node) {
  auto it = std::find(list->begin(), list->end(), node);
  if (it == list->end()) return false;
  list->erase(it);
  return true;
}

// Removes a filed node from its bucket.
bool unfile(WorkingList_ptr self, Cnode_ptr node) {
  // The recorded size leads to the bucket, not the node's present size, which may have changed
  // since the node was added.
  auto f = self->filed.find(node);
  if (f == self->filed.end()) return false;
  auto b = self->bucket.find(f->second);
  if (b == self->bucket.end() || !erase_first(&b->second, node)) return false;
  // Another occurrence of the node keeps its filing.
  if (std::find(b->second.begin(), b->second.end(), node) == b->second.end()) {
    self->filed.erase(f);
  }
  // Empty buckets are erased at once; choosing relies on this when it takes the front of the first
  // or last bucket without a test.
  if (b->second.empty()) self->bucket.erase(b);
  return true;
}

}  // namespace

WorkingList_ptr WorkingList_create(int policy) {
  check_policy(policy);
  auto* self = new WorkingList_TAG;
  self->policy = policy;
  return self;
}

void WorkingList_destroy(WorkingList_ptr self) {
  delete self;
}

void WorkingList_add(WorkingList_ptr self, Cnode_ptr node) {
  switch (self->policy) {
    case WORKING_LIST_LIFO:
      self->nodes.push_front(node);
      break;
    case WORKING_LIST_FIFO:
      self->nodes.push_back(node);
      break;
    default: {
      const unsigned size = Cnode_get_size(node);
      self->bucket[size].push_back(node);
      self->filed[node] = size;
    }
  }
}

bool WorkingList_remove(WorkingList_ptr self, Cnode_ptr node) {
  if (!by_size(self)) return erase_first(&self->nodes, node);
  return unfile(self, node);
}

Cnode_ptr WorkingList_choose(WorkingList_ptr self) {
  if (!by_size(self)) {
    if (self->nodes.empty()) return nullptr;
    Cnode_ptr n = self->nodes.front();
    self->nodes.pop_front();
    return n;
  }
  if (self->bucket.empty()) return nullptr;
  // The map is sorted by size, so its ends are the smallest and largest buckets; within a bucket
  // the oldest node goes first. With A of size 5, B of size 2 and C of size 5 added in that order,
  // smallest first yields B, A, C and largest first yields A, C, B.
  auto b =
      self->policy == WORKING_LIST_SMALLEST ? self->bucket.begin() : std::prev(self->bucket.end());
  Cnode_ptr n = b->second.front();
  unfile(self, n);
  return n;
}

bool WorkingList_is_empty(const WorkingList_ptr self) {
  return WorkingList_get_size(self) == 0;
}

int WorkingList_get_size(const WorkingList_ptr self) {
  if (!by_size(self)) return static_cast<int>(self->nodes.size());
  size_t size = 0;
  for (const auto& b : self->bucket) size += b.second.size();
  return static_cast<int>(size);
}

bool WorkingList_replace(WorkingList_ptr self, Cnode_ptr old_node, Cnode_ptr new_node) {
  if (!by_size(self)) {
    auto it = std::find(self->nodes.begin(), self->nodes.end(), old_node);
    if (it == self->nodes.end()) return false;
    *it = new_node;
    return true;
  }
  auto f = self->filed.find(old_node);
  if (f == self->filed.end()) return false;
  // Copied out because the filing entry is erased below while the size is still needed.
  const unsigned size = f->second;
  // With an equal size the new node inherits the position: replacing B by D in a bucket holding A,
  // B, C gives A, D, C.
  if (Cnode_get_size(new_node) == size) {
    auto& list = self->bucket[size];
    *std::find(list.begin(), list.end(), old_node) = new_node;
    self->filed.erase(f);
    self->filed[new_node] = size;
    return true;
  }
  // With another size the new node goes to the end of its own bucket. If the old node was filed
  // under 4 and the new one has size 1, it moves to bucket 1 and the result is false although the
  // replacement happened.
  unfile(self, old_node);
  WorkingList_add(self, new_node);
  return false;
}

int WorkingList_replace_all(WorkingList_ptr self, const CnodeReplacements& replacements) {
  int count = 0;
  if (!by_size(self)) {
    // The lookup table allows a single pass over the list instead of one search per pair.
    const std::unordered_map<Cnode_ptr, Cnode_ptr> lookup(replacements.begin(), replacements.end());
    for (Cnode_ptr& n : self->nodes) {
      auto r = lookup.find(n);
      if (r == lookup.end()) continue;
      n = r->second;
      ++count;
    }
    return count;
  }
  for (const auto& [old_node, new_node] : replacements) {
    // Pairs that moved a node to another bucket are carried out but not counted.
    if (WorkingList_replace(self, old_node, new_node)) ++count;
  }
  return count;
}

WorkingListIter_ptr WorkingList_iter_create(WorkingList_ptr self) {
  auto* iter = new WorkingListIter_TAG;
  if (!by_size(self)) {
    iter->nodes.assign(self->nodes.begin(), self->nodes.end());
  } else {
    for (const auto& b : self->bucket)
      iter->nodes.insert(iter->nodes.end(), b.second.begin(), b.second.end());
  }
  return iter;
}

void WorkingList_iter_next(WorkingListIter_ptr iter) {
  ++iter->position;
}

bool WorkingList_iter_is_valid(const WorkingListIter_ptr iter) {
  return iter->position < iter->nodes.size();
}

Cnode_ptr WorkingList_iter_get_value(const WorkingListIter_ptr iter) {
  return iter->nodes[iter->position];
}

void WorkingList_iter_destroy(WorkingListIter_ptr iter) {
  delete iter;
}

void WorkingList_print(WorkingList_ptr self, FILE* out) {
  fprintf(out, "=> Working List (size: %d) <=\n", WorkingList_get_size(self));
  WorkingListIter_ptr it = WorkingList_iter_create(self);
  for (int i = 1; WorkingList_iter_is_valid(it); WorkingList_iter_next(it), ++i) {
    fprintf(out, "\t%d => ", i);
    Cnode_print(WorkingList_iter_get_value(it), out);
    fprintf(out, "\n");
  }
  WorkingList_iter_destroy(it);
  fprintf(out, "=> End of Working List <=\n\n");
}
