// The simple AIG-to-CNF encoding: trees of single-parent AND nodes become
// one multi-input AND with one variable.
#ifndef QUORVEX_AIGCNF_H
#define QUORVEX_AIGCNF_H

#include <algorithm>

#include "quorvex/AigManager.h"

namespace quorvex {

// Clearing costs as much as the last cone marked, not the whole manager, because marks are undone
// through the touched list. The refs, cuts and flow maps keep their old entries: the passes write
// a cone node's entry before they read it. One reset serves a whole conversion, since the passes
// sharing seen use different marks: 1 for parents, 3 for cuts, 4 for costs, 2 for the mapping.
inline void AigManager::CnfData_::reset(uint64_t, bool) {
  stack.clear();
  work.clear();
  conjuncts.clear();
  for (uint64_t id : seen.touched) seen.marks[id] = 0;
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
    // A zero right operand marks a variable or the constant. A labelled node was encoded earlier,
    // so the walk stops there and its operands gain no count from it.
    if (rec->right != 0 && sink.get_label(n) == 0) {
      stack.push_back(rec->left);
      stack.push_back(rec->right);
      // The parent that first pushes a node has its increment wiped by the reset, so a node with
      // two parents ends with at most 1 and still passes the sharing test in do_collapse.
      ++refs[aig_id(rec->left)];
      ++refs[aig_id(rec->right)];
    }
  }
}

// Tells whether the conjuncts of node's collapsed tree all have labels. Those that lack one are
// pushed on the caller's stack, above node itself, so the caller meets node again once they are
// done.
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
    // A complemented edge, a variable or a node counted twice or more ends the tree. aig2cnf
    // repeats this test when it gathers the conjuncts; if the two disagreed, a clause could name a
    // node without a label.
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

// Labels and defines nodes bottom-up with an explicit stack, so deep graphs do not use up the call
// stack. A cone whose root is already labelled adds no definitions, just the top-level literal.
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
      // The node stays on the stack; the next round finds its label and pops it.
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
      // The root is opened whatever its count, because a shared node still needs its own
      // definition.
      if (!aig_sign(g) && gr->right != 0 && sink.get_label(g) == 0 &&
          (g == n || data->refs[gr->id] < 2)) {
        work.push_back(gr->left);
        work.push_back(gr->right);
      } else {
        conj.push_back(g);
      }
    }
    // The label must come after the gathering: a labelled n would fail the test above and become
    // its own single conjunct.
    sink.set_label(n);
    // The second argument of add_literal means negated. For n = a AND NOT b the clauses are (!n,
    // a), (!n, !b) and, from the closing long clause, (n, !a, b), so n is equivalent to the
    // conjunction.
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

// Post-order walk of the unlabelled AND nodes of a cone under one mark:
// leaf(n) for variables, the constant and labelled nodes, node(n) for an AND
// node once both operands are done.
template <class Sink, class Leaf, class Node>
void AigManager::post_order(std::vector<literal>& stack, literal root, uint8_t mark, SeenMap& seen,
                            Sink& sink, Leaf leaf, Node node) {
  // A node stays on the stack until both operands carry the mark. It may be pushed more than once,
  // and the later copies are dropped by the mark test.
  stack.push_back(aig_plain(root));
  while (!stack.empty()) {
    const literal n = stack.back();
    if (seen.get(n) == mark) {
      stack.pop_back();
      continue;
    }
    const Aig_* rec = aig_node(n);
    if (rec->right == 0 || sink.get_label(n) != 0) {
      seen.set(n, mark);
      stack.pop_back();
      leaf(n);
      continue;
    }
    const literal l = aig_plain(rec->left), r = aig_plain(rec->right);
    const bool l_done = seen.get(l) == mark, r_done = seen.get(r) == mark;
    if (!l_done) stack.push_back(l);
    if (!r_done) stack.push_back(r);
    if (!l_done || !r_done) continue;
    stack.pop_back();
    seen.set(n, mark);
    node(n);
  }
}

// Enumerates cuts from the operands up. A node's list starts with its trivial cut, which lets
// parents use the node as a leaf, and holds at most limit cuts including that one; a cut_limit of
// zero or less means 10.
template <class Sink>
void AigManager::find_cuts(std::vector<literal>& stack, literal root,
                           AigIdMap<std::vector<Cut>>& cuts, AigIdMap<int>&, int cut_limit,
                           bool filter, SeenMap& seen, Sink& sink) {
  const size_t limit = cut_limit > 0 ? size_t(cut_limit) : 10;
  cuts[aig_id(true_)].assign(1, trivial_cut(true_));
  auto leaf = [&cuts](literal n) { cuts[aig_id(n)].assign(1, trivial_cut(n)); };
  auto node = [&](literal n) {
    const Aig_* rec = aig_node(n);
    std::vector<Cut>& list = cuts[rec->id];
    list.clear();
    list.reserve(limit);
    list.push_back(trivial_cut(n));
    // Operands have smaller ids: these lookups do not move list.
    const std::vector<Cut>& la = cuts[aig_id(rec->left)];
    const std::vector<Cut>& lb = cuts[aig_id(rec->right)];
    const bool neg_l = aig_sign(rec->left), neg_r = aig_sign(rec->right);
    for (size_t i = 0; i < la.size() && list.size() < limit; ++i)
      for (size_t j = 0; j < lb.size() && list.size() < limit; ++j) {
        Cut m;
        if (!merge_cuts(la[i], lb[j], m)) continue;
        if (filter && filter_cut(m, list)) continue;
        // Cuts are stored for plain nodes, so the signs of the two edges enter here, when the
        // operands' functions are combined.
        m.truth = cut_compute_truth_table(m, la[i], neg_l, lb[j], neg_r);
        if (filter && cut_minimize_support(m, true)) filter_cut(m, list);
        list.push_back(m);
      }
  };
  post_order(stack, root, 3, seen, sink, leaf, node);
}

// Picks a cut for the nodes bottom-up, so the flow of a cut's leaves is known when its cost is
// computed. It must run after find_cuts, which relies on the trivial cut being a usable entry of
// the operands' lists.
template <class Sink>
void AigManager::compute_best_cuts(std::vector<literal>& stack, literal root,
                                   AigIdMap<std::vector<Cut>>& cuts, AigIdMap<int>& refs,
                                   const CoverTable& covers, AigIdMap<uint32_t>& flow,
                                   SeenMap& seen, Sink& sink) {
  auto leaf = [&flow](literal n) { flow[aig_id(n)] = 1; };
  auto node = [&](literal n) {
    std::vector<Cut>& list = cuts[aig_id(n)];
    if (list.size() <= 1) {
      flow[aig_id(n)] = 1;
      return;
    }
    // Entry 0 is the trivial cut, the node expressed by itself, and is no candidate. With costs 5,
    // 4, 4 and leaf_refs 2, 3, 6 the third candidate wins: it ties on cost and its leaves are
    // referenced more. The flow then becomes 5.
    size_t best = 1;
    uint32_t best_cost = 0, best_refs = 0;
    for (size_t k = 1; k < list.size(); ++k) {
      uint32_t leaf_refs;
      const uint32_t cost = get_area_flow_cost(list[k], refs, flow, covers, leaf_refs);
      if (k == 1 || cost < best_cost || (cost == best_cost && leaf_refs > best_refs)) {
        best = k;
        best_cost = cost;
        best_refs = leaf_refs;
      }
    }
    // Later steps read the chosen cut from entry 0, so the trivial cut is no longer first after
    // this.
    std::swap(list[0], list[best]);
    flow[aig_id(n)] = best_cost + 1;
  };
  post_order(stack, root, 4, seen, sink, leaf, node);
}

// Follows the chosen cuts down from the root. AND nodes strictly inside a cut are not collected
// unless another chosen cut has them as a leaf, and so they need no variable.
template <class Sink>
void AigManager::get_nodes_in_mapping(std::vector<literal>& stack, literal root,
                                      AigIdMap<std::vector<Cut>>& cuts, AigIdMap<int>&,
                                      std::vector<literal>& nodes, SeenMap& seen, Sink& sink) {
  stack.push_back(aig_plain(root));
  while (!stack.empty()) {
    const literal n = stack.back();
    stack.pop_back();
    if (seen.get(n) == 2) continue;
    seen.set(n, 2);
    if (!aig_is_and(n) || sink.get_label(n) != 0) continue;
    nodes.push_back(n);
    const Cut& c = cuts[aig_id(n)][0];
    for (int i = 0; i < c.size; ++i) stack.push_back(c.leaves[i]);
  }
  std::sort(nodes.begin(), nodes.end(), RevAigId_lt());
}

// The passes run in a fixed order, as each reads what earlier ones left in data: parent counts,
// cut lists, chosen cuts, then the nodes to define.
template <class Sink>
void AigManager::aig2cnf_ls(literal a, Sink& sink, CnfData data, int cut_limit, bool filter) {
  data->reset(0, false);
  const CoverTable& cov = covers();
  find_parents(data->stack, a, data->refs, data->seen, sink);
  find_cuts(data->stack, a, data->cuts, data->refs, cut_limit, filter, data->seen, sink);
  compute_best_cuts(data->stack, a, data->cuts, data->refs, cov, data->flow, data->seen, sink);
  std::vector<literal>& nodes = data->work;
  nodes.clear();
  get_nodes_in_mapping(data->stack, a, data->cuts, data->refs, nodes, data->seen, sink);
  // Nodes must come after the mapped nodes among their cut's leaves. A leaf without a label gets
  // one on demand below, and an AND node labelled that way would be skipped here with its defining
  // clauses never written.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const literal n = *it;
    if (sink.get_label(n) != 0) continue;
    sink.set_label(n);
    const Cut& c = data->cuts[aig_id(n)][0];
    // A cut without leaves is a constant function, fixed by a unit clause: !n for truth table 0, n
    // otherwise.
    if (c.size == 0) {
      sink.begin_clause();
      sink.add_literal(n, c.truth == 0);
      sink.end_clause();
      continue;
    }
    // Group 0 covers the complement and yields clauses with !n, group 1 covers the function and
    // yields clauses with n. Together they make n equivalent to its cut function.
    for (int group = 0; group < 2; ++group) {
      const unsigned t = group == 0 ? c.truth ^ 0xFFFFu : c.truth;
      for (const uint8_t* p = cov.begin(t); p != cov.end(t); ++p) {
        sink.begin_clause();
        sink.add_literal(n, group == 0);
        // A cube is four base-3 digits, leaf 3 lowest: 1 for a true leaf, 0 for a false one, 2 for
        // absent. The clause negates the cube. In group 1, code 44 has digits 1, 1, 2, 2 for
        // leaves 0 to 3 and gives (n, !leaf0, !leaf1).
        unsigned code = *p;
        for (int j = 3; j >= 0; --j, code /= 3) {
          const unsigned digit = code % 3;
          if (digit == 2) continue;
          if (sink.get_label(c.leaves[j]) == 0) sink.set_label(c.leaves[j]);
          sink.add_literal(c.leaves[j], digit == 1);
        }
        sink.end_clause();
      }
    }
  }
  // A root that is a variable or the constant is not among the mapped nodes, so it may still lack
  // a label here.
  if (sink.get_label(aig_plain(a)) == 0) sink.set_label(aig_plain(a));
  sink.toplevel_literal(aig_plain(a), aig_sign(a));
}

}  // namespace quorvex

#endif
