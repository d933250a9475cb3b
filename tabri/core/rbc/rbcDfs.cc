// Depth-first visits of circuits. The walks keep an explicit stack of
// entered nodes, so circuit depth is not limited by the call stack.
#include <utility>
#include <vector>

#include "tabri/core/rbc/rbcInt.h"

namespace {

// Runs visitor callbacks over shared circuits without recursion. A walk takes a new number from
// the manager's visit counter and stamps it on the nodes it enters, which makes clearing old marks
// unnecessary. The full walk lets Set decide on entry and calls Back on the parent after each
// child, the reduced one calls just Last, and the cleaning walk resets the visitor slots.
// Callbacks get the uncomplemented node with the sign of the edge it was reached by.
typedef RbcDfsFrame DfsFrame;

inline int child_count(Rbc f) {
  switch (rbc_kind(f)) {
    case RBCAND:
    case RBCIFF:
      return 2;
    case RBCITE:
      return 3;
    default:
      return 0;
  }
}

// An if-then-else is stored as ((i, t), e), so children 0 and 1 come from the pairing node, which
// the visitor never sees. The sign of f itself is ignored.
inline Rbc child_at(Rbc f, int i) {
  if (rbc_kind(f) == RBCITE) {
    Rbc pair = rbc_left(f);
    return i == 0 ? rbc_left(pair) : i == 1 ? rbc_right(pair) : rbc_right(f);
  }
  return i == 0 ? rbc_left(f) : rbc_right(f);
}

// Walk stacks are kept by the manager between visits, so that repeated
// walks over a deep circuit do not grow a fresh stack each time; a nested
// walk takes a stack of its own.
class StackLease {
 public:
  explicit StackLease(Rbc_Manager* m) : m_(m) {
    if (!m->dfs_stacks.empty()) {
      // Taking the stack out of the manager's list is what keeps a nested walk from using the same
      // one.
      stack_.swap(m->dfs_stacks.back());
      m->dfs_stacks.pop_back();
    }
    // Clearing keeps the capacity, which is the point of reusing the stack.
    stack_.clear();
  }
  ~StackLease() { m_->dfs_stacks.push_back(std::move(stack_)); }
  std::vector<DfsFrame>& get() { return stack_; }

 private:
  Rbc_Manager* m_;
  std::vector<DfsFrame> stack_;
};

}  // namespace

void Rbc_Dfs(Rbc f, Rbc_DfsFunctions_t* fns, char* data, Rbc_Manager* m) {
  if (f == nullptr) return;
  const uint32_t mark = ++m->dfs_code;
  Rbc root = rbc_regular(f);
  int root_sign = rbc_sign(f);
  rbc_data(root)->mark = mark;
  // For the root, any result but 1 means visit. For a child, -1 forces a visit even if it was seen
  // in this walk, 0 visits it unless marked, and other values skip it.
  if (fns->Set(root, data, root_sign) == 1) return;
  fns->First(root, data, root_sign);
  // Handled without a stack, and without Back, as the root has no parent.
  if (rbc_is_leaf(root)) {
    fns->Last(root, data, root_sign);
    return;
  }
  StackLease lease(m);
  std::vector<DfsFrame>& stack = lease.get();
  stack.push_back({root, root_sign, 0});
  while (!stack.empty()) {
    DfsFrame& fr = stack.back();
    if (fr.next == child_count(fr.node)) {
      // Node and sign are copied because popping ends the life of the frame fr refers to.
      Rbc node = fr.node;
      int sign = fr.sign;
      stack.pop_back();
      fns->Last(node, data, sign);
      if (!stack.empty()) fns->Back(stack.back().node, data, stack.back().sign);
      continue;
    }
    // The index advances before any push, which may move the frames and leave fr dangling.
    Rbc edge = child_at(fr.node, fr.next++);
    Rbc child = rbc_regular(edge);
    int child_sign = rbc_sign(edge);
    int set = fns->Set(child, data, child_sign);
    RbcNodeData* d = rbc_data(child);
    if (set == -1 || (set == 0 && d->mark != mark)) {
      d->mark = mark;
      fns->First(child, data, child_sign);
      if (!rbc_is_leaf(child)) {
        stack.push_back({child, child_sign, 0});
        continue;  // Back on the parent follows the child's Last
      }
      fns->Last(child, data, child_sign);
    }
    // Also reached for skipped children, so Back runs once per child edge and visitors can count
    // on it to collect results.
    fns->Back(stack.back().node, data, stack.back().sign);
  }
}

void Rbc_Dfs_exported(Rbc f, Rbc_DfsFunctions_t* fns, char* data, Rbc_Manager* m) {
  Rbc_Dfs(f, fns, data, m);
}

// Calls Last once per node, children first. For a node reached over several edges the sign is that
// of the first edge taken.
void Rbc_Dfs_do_only_last(Rbc f, Rbc_DfsFunctions_t* fns, char* data, Rbc_Manager* m) {
  if (f == nullptr) return;
  const uint32_t mark = ++m->dfs_code;
  StackLease lease(m);
  std::vector<DfsFrame>& stack = lease.get();
  Rbc root = rbc_regular(f);
  rbc_data(root)->mark = mark;
  stack.push_back({root, rbc_sign(f), 0});
  while (!stack.empty()) {
    DfsFrame& fr = stack.back();
    if (fr.next == child_count(fr.node)) {
      Rbc node = fr.node;
      int sign = fr.sign;
      stack.pop_back();
      fns->Last(node, data, sign);
      continue;
    }
    Rbc edge = child_at(fr.node, fr.next++);
    Rbc child = rbc_regular(edge);
    RbcNodeData* d = rbc_data(child);
    if (d->mark == mark) continue;
    d->mark = mark;
    stack.push_back({child, rbc_sign(edge), 0});
  }
}

void Rbc_Dfs_clean(Rbc f, Rbc_Manager* m) {
  if (f == nullptr) return;
  const uint32_t mark = ++m->dfs_code;
  std::vector<Rbc> todo;
  // Marking on discovery, not on removal, keeps a shared node from being queued twice.
  auto reach = [&](Rbc g) {
    RbcNodeData* d = rbc_data(g);
    if (d->mark == mark) return;
    d->mark = mark;
    d->vptr = nullptr;
    d->vint = 0;
    todo.push_back(rbc_regular(g));
  };
  reach(f);
  while (!todo.empty()) {
    Rbc g = todo.back();
    todo.pop_back();
    int kind = rbc_kind(g);
    // Pairing nodes are included, unlike in the other walks, so their slots are reset too. Leaves
    // must stay out, as their fields hold no child references.
    if (kind == RBCAND || kind == RBCIFF || kind == RBCITE || kind == RBCITE_PAIR) {
      reach(rbc_left(g));
      reach(rbc_right(g));
    }
  }
}

void Rbc_Dfs_clean_exported(Rbc f, Rbc_Manager* m) {
  Rbc_Dfs_clean(f, m);
}
