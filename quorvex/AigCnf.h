// The simple AIG-to-CNF encoding: trees of single-parent AND nodes become
// one multi-input AND with one variable.
#ifndef QUORVEX_AIGCNF_H
#define QUORVEX_AIGCNF_H

#include "quorvex/AigManager.h"

namespace quorvex {

inline void AigManager::CnfData_::reset(uint64_t, bool) {
  stack.clear();
  work.clear();
  conjuncts.clear();
  for (literal n : seen.touched) seen.marks[aig_id(n)] = 0;
  seen.touched.clear();
}

// A node's count is reset when it is first popped, so increments from
// parents expanded earlier are dropped: a node may look less shared than it
// is, which only makes the encoding flatten it into each parent.
template <class Sink>
void AigManager::find_parents(std::vector<literal>& stack, literal root, AigIdMap<int>& refs,
                              SeenMap& seen, Sink& sink) {
  stack.push_back(root);
  while (!stack.empty()) {
    const literal n = aig_plain(stack.back());
    stack.pop_back();
    if (seen.get(n) == 1) continue;
    seen.set(n, 1);
    const uint64_t id = aig_id(n);
    refs[id] = 0;
    const Aig_* rec = aig_node(n);
    if (rec->right != 0 && sink.get_label(n) == 0) {
      stack.push_back(rec->left);
      stack.push_back(rec->right);
      ++refs[aig_id(rec->left)];
      ++refs[aig_id(rec->right)];
    }
  }
}

template <class Sink>
bool AigManager::do_collapse(literal node, Sink& sink, std::vector<literal>& stack,
                             std::vector<literal>& work, AigIdMap<int>& refs) {
  work.clear();
  const Aig_* rec = aig_node(node);
  work.push_back(rec->left);
  work.push_back(rec->right);
  bool ready = true;
  while (!work.empty()) {
    const literal s = work.back();
    work.pop_back();
    const literal m = aig_plain(s);
    if (sink.get_label(m) != 0) continue;
    const Aig_* mr = aig_node(m);
    if (!aig_sign(s) && mr->right != 0 && refs[mr->id] <= 1) {
      work.push_back(mr->left);
      work.push_back(mr->right);
    } else {
      stack.push_back(s);
      ready = false;
    }
  }
  return ready;
}

template <class Sink>
void AigManager::aig2cnf(literal a, Sink& sink, CnfData data) {
  data->reset(0, false);
  find_parents(data->stack, a, data->refs, data->seen, sink);
  data->stack.push_back(a);
  std::vector<literal>& stack = data->stack;
  while (!stack.empty()) {
    const literal n = aig_plain(stack.back());
    if (sink.get_label(n) != 0) {
      stack.pop_back();
      continue;
    }
    const Aig_* rec = aig_node(n);
    if (rec->right == 0) {
      sink.set_label(n);
      continue;
    }
    if (!do_collapse(n, sink, stack, data->work, data->refs)) continue;
    // Gather the conjuncts of the collapsed tree; the root is always opened.
    std::vector<literal>& conj = data->conjuncts;
    std::vector<literal>& work = data->work;
    conj.clear();
    work.clear();
    work.push_back(n);
    while (!work.empty()) {
      const literal g = work.back();
      work.pop_back();
      const Aig_* gr = aig_node(g);
      if (!aig_sign(g) && gr->right != 0 && sink.get_label(g) == 0 &&
          (g == n || data->refs[gr->id] < 2)) {
        work.push_back(gr->left);
        work.push_back(gr->right);
      } else {
        conj.push_back(g);
      }
    }
    sink.set_label(n);
    for (literal c : conj) {
      sink.begin_clause();
      sink.add_literal(n, true);
      sink.add_literal(aig_plain(c), aig_sign(c));
      sink.end_clause();
    }
    sink.begin_clause();
    sink.add_literal(n, false);
    for (literal c : conj) sink.add_literal(aig_plain(c), !aig_sign(c));
    sink.end_clause();
    stack.pop_back();
  }
  sink.toplevel_literal(aig_plain(a), aig_sign(a));
}

}  // namespace quorvex

#endif
