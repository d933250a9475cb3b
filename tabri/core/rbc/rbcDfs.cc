// Depth-first visits of circuits. The walks keep an explicit stack of
// entered nodes, so circuit depth is not limited by the call stack.
#include <vector>

#include "tabri/core/rbc/rbcInt.h"

namespace {

struct DfsFrame {
  Rbc node;  // uncomplemented
  int sign;
  int next;  // next child to handle
  int count;
  Rbc children[3];
};

void frame_init(DfsFrame& fr, Rbc node, int sign) {
  fr.node = node;
  fr.sign = sign;
  fr.next = 0;
  fr.count = rbc_children(node, fr.children);
}

}  // namespace

void Rbc_Dfs(Rbc f, Rbc_DfsFunctions_t* fns, char* data, Rbc_Manager* m) {
  if (f == nullptr) return;
  const uint32_t mark = ++m->dfs_code;
  Rbc root = rbc_regular(f);
  int root_sign = rbc_sign(f);
  rbc_data(root)->mark = mark;
  if (fns->Set(root, data, root_sign) == 1) return;
  fns->First(root, data, root_sign);
  if (rbc_is_leaf(root)) {
    fns->Last(root, data, root_sign);
    return;
  }
  std::vector<DfsFrame> stack;
  stack.emplace_back();
  frame_init(stack.back(), root, root_sign);
  while (!stack.empty()) {
    DfsFrame& fr = stack.back();
    if (fr.next == fr.count) {
      Rbc node = fr.node;
      int sign = fr.sign;
      stack.pop_back();
      fns->Last(node, data, sign);
      if (!stack.empty()) fns->Back(stack.back().node, data, stack.back().sign);
      continue;
    }
    Rbc edge = fr.children[fr.next++];
    Rbc child = rbc_regular(edge);
    int child_sign = rbc_sign(edge);
    int set = fns->Set(child, data, child_sign);
    RbcNodeData* d = rbc_data(child);
    if (set == -1 || (set == 0 && d->mark != mark)) {
      d->mark = mark;
      fns->First(child, data, child_sign);
      if (!rbc_is_leaf(child)) {
        stack.emplace_back();
        frame_init(stack.back(), child, child_sign);
        continue;  // Back on the parent follows the child's Last
      }
      fns->Last(child, data, child_sign);
    }
    fns->Back(stack.back().node, data, stack.back().sign);
  }
}

void Rbc_Dfs_exported(Rbc f, Rbc_DfsFunctions_t* fns, char* data, Rbc_Manager* m) {
  Rbc_Dfs(f, fns, data, m);
}

void Rbc_Dfs_do_only_last(Rbc f, Rbc_DfsFunctions_t* fns, char* data, Rbc_Manager* m) {
  if (f == nullptr) return;
  const uint32_t mark = ++m->dfs_code;
  std::vector<DfsFrame> stack;
  Rbc root = rbc_regular(f);
  rbc_data(root)->mark = mark;
  stack.emplace_back();
  frame_init(stack.back(), root, rbc_sign(f));
  while (!stack.empty()) {
    DfsFrame& fr = stack.back();
    if (fr.next == fr.count) {
      Rbc node = fr.node;
      int sign = fr.sign;
      stack.pop_back();
      fns->Last(node, data, sign);
      continue;
    }
    Rbc edge = fr.children[fr.next++];
    Rbc child = rbc_regular(edge);
    RbcNodeData* d = rbc_data(child);
    if (d->mark == mark) continue;
    d->mark = mark;
    stack.emplace_back();
    frame_init(stack.back(), child, rbc_sign(edge));
  }
}

void Rbc_Dfs_clean(Rbc f, Rbc_Manager* m) {
  if (f == nullptr) return;
  const uint32_t mark = ++m->dfs_code;
  std::vector<Rbc> todo;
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
    if (kind == RBCAND || kind == RBCIFF || kind == RBCITE || kind == RBCITE_PAIR) {
      reach(rbc_left(g));
      reach(rbc_right(g));
    }
  }
}

void Rbc_Dfs_clean_exported(Rbc f, Rbc_Manager* m) {
  Rbc_Dfs_clean(f, m);
}
