// Determinisation by subsets over conjunctive labels, and the abort edges
// that complete one location.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"

namespace {

// Builds an automaton whose locations stand for sets of locations of the expanded input, then can
// complete a location with edges for the letters its own edges refuse. Sets wait in a queue; each
// is split into alternatives pairing a label with the targets reached under it, and each
// alternative with targets becomes an edge. The key of a set sits in its location's mark only
// during construction.
typedef SugarAutomatonNode_ptr Node;
typedef std::vector<Node> Nodes;

struct Pending {
  array_t* label;
  Nodes targets;
};

// Equal sets give equal keys only when sorted by id, so callers sort first: ids 3 and 5 give
// NODE_3_5.
char* set_key(const Nodes& set) {
  std::string key = "NODE";
  for (Node n : set) key += "_" + std::to_string(n->id);
  return util_strsav(key.c_str());
}

bool any_accepting(SugarAutomaton_ptr a, const Nodes& set) {
  for (Node n : set)
    if (sugar_is_accepting(a, n)) return true;
  return false;
}

array_t* negated_literal(SugarLabel_ptr l) {
  array_t* label = array_alloc(SugarLabel_ptr, 1);
  array_insert_last(SugarLabel_ptr, label, SugarLabel_create(l->name, 1 - l->negated));
  return label;
}

// lambda and the negation of l, a new label.
array_t* and_not(array_t* lambda, SugarLabel_ptr l) {
  array_t* negation = negated_literal(l);
  array_t* res = SugarAutomatonMergeLabelArray(lambda, negation);
  sugar_label_array_free(negation);
  return res;
}

// Matches only a label that is the single constant FALSE, a nameless negated literal.
bool is_false_label(array_t* label) {
  return array_n(label) == 1 && sugar_label_at(label, 0)->name == nullptr &&
         sugar_label_at(label, 0)->negated != 0;
}

}  // namespace

SugarAutomaton_ptr Sugar_AutomatonDeterministic(SugarAutomaton_ptr self) {
  SugarAutomaton_ptr e = Sugar_AutomatonExpand(self);
  SugarAutomaton_ptr d = Sugar_AutomatonCreate();
  std::deque<std::pair<Node, Nodes>> queue;
  // Finds or creates the location for a set. A new location takes ownership of the key and is
  // queued exactly once, which bounds the loop below by the number of distinct sets.
  auto location = [&](const Nodes& set) {
    char* key = set_key(set);
    for (Node n : sugar_items<Node>(d->nodes)) {
      if (strcmp(static_cast<char*>(n->mark), key) == 0) {
        MMfree(key);
        return n;
      }
    }
    Node n = SugarAutomatonNewNode(d);
    n->mark = key;
    if (any_accepting(e, set)) array_insert_last(Node, d->accepting, n);
    queue.push_back({n, set});
    return n;
  };
  Nodes start;
  for (int i = 0; i < array_n(e->initial); ++i)
    start.push_back(array_fetch(Node, array_fetch(array_t*, e->initial, i), 0));
  std::stable_sort(start.begin(), start.end(), [](Node a, Node b) { return a->id < b->id; });
  array_insert_last(array_t*, d->initial, sugar_single_term(location(start)));
  while (!queue.empty()) {
    // Copied, because the pop destroys the front element.
    const auto [n, set] = queue.front();
    queue.pop_front();
    std::vector<Pending> pending;
    array_t* top = array_alloc(SugarLabel_ptr, 1);
    array_insert_last(SugarLabel_ptr, top, SugarLabel_create(nullptr, 0));
    pending.push_back({top, {}});
    for (Node s : set) {
      for (auto f : sugar_items<SugarAutomatonEdge_ptr>(s->out_edges)) {
        // Only the first target is read, so each expanded edge must have one.
        Node g = sugar_items<Node>(f->targets)[0];
        std::vector<Pending> next;
        for (const Pending& p : pending) {
          Nodes with = p.targets;
          if (std::find(with.begin(), with.end(), g) == with.end()) with.push_back(g);
          next.push_back({SugarAutomatonMergeLabelArray(p.label, f->label), with});
          // Not taking the edge means some literal fails, hence one alternative per literal: label
          // p, q yields p and q with g added, then not p and not q with the targets unchanged. An
          // empty label yields no refusal.
          for (int i = 0; i < array_n(f->label); ++i)
            next.push_back({and_not(p.label, sugar_label_at(f->label, i)), p.targets});
          sugar_label_array_free(p.label);
        }
        pending.clear();
        for (const Pending& p : next) {
          if (is_false_label(p.label))
            sugar_label_array_free(p.label);
          else
            pending.push_back(p);
        }
      }
    }
    for (Pending& p : pending) {
      // Letters on which no member moves get no edge, so the result may be incomplete.
      if (!p.targets.empty()) {
        std::stable_sort(p.targets.begin(), p.targets.end(),
                         [](Node a, Node b) { return a->id < b->id; });
        array_t* targets = sugar_single_term(location(p.targets));
        SugarAutomatonNewEdge(d, n, targets, p.label, 1);
        array_free(targets);
      }
      sugar_label_array_free(p.label);
    }
  }
  sugar_copy_symbols(e, d);
  for (Node n : sugar_items<Node>(d->nodes)) {
    MMfree(n->mark);
    n->mark = nullptr;
  }
  // Freed last, since the queued sets point at its locations.
  Sugar_AutomatonFree(e);
  return d;
}

// Multiplies out the negated labels: edges p, q and r give two abort edges, not p with not r and
// not q with not r. Without out-edges one empty label remains; an out-edge with an empty label
// leaves no terms and adds nothing.
void SugarAutomatonAddAbortEdge(SugarAutomaton_ptr self, SugarAutomatonNode_ptr node,
                                SugarAutomatonNode_ptr target) {
  std::vector<array_t*> terms = {array_alloc(SugarLabel_ptr, 0)};
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(node->out_edges)) {
    std::vector<array_t*> next;
    for (int i = 0; i < array_n(e->label); ++i)
      for (array_t* t : terms) next.push_back(and_not(t, sugar_label_at(e->label, i)));
    for (array_t* t : terms) sugar_label_array_free(t);
    terms.swap(next);
  }
  array_t* targets = sugar_single_term(target);
  for (array_t* t : terms) {
    SugarAutomatonNewEdge(self, node, targets, t, 1);
    sugar_label_array_free(t);
  }
  array_free(targets);
}
