// Expansion of an alternating automaton into a nondeterministic Buchi
// automaton by the breakpoint construction: each new location stands for
// the input locations active together, split into those that still owe a
// visit to an accepting location and the others.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/SugarScc.h"
#include "tabri/core/sugar/SugarSfts.h"
#include "tabri/core/sugar/sugarUtils.h"

namespace {

// Builds the result from a stack of unexpanded locations, starting with one location per initial
// term. Expanding a location combines one out-edge of each member into a label and a target pair
// of owing and other members; the pair is thinned by the simulation relation, dropped if an
// existing edge covers it, and otherwise linked to a location found by key or newly made. While
// this runs, aux_array1, aux_array2 and mark of a result location hold its member sets and its
// key, so they are released only after the last expansion.
typedef SugarAutomatonNode_ptr Node;
typedef std::vector<Node> Nodes;
typedef std::set<std::pair<Node, Node>> PairSet;

// State shared by one expansion. The pairs in rel are ordered (simulating, simulated) and name
// input locations; work holds result locations, so one that is freed early has to leave work as
// well.
struct Expansion {
  SugarAutomaton_ptr input;
  SugarAutomaton_ptr result;
  PairSet rel;
  std::set<Node> transient;
  std::vector<Node> work;

  // A settled location is not counted as owing a visit: it either accepts itself or is one of the
  // non-accepting locations collected in transient.
  bool settled(Node x) const { return sugar_is_accepting(input, x) || transient.count(x) != 0; }
  bool simulates(Node x, Node y) const { return rel.count({x, y}) != 0; }
};

Nodes to_nodes(array_t* a) {
  Nodes res;
  for (int i = 0; i < array_n(a); ++i) res.push_back(array_fetch(Node, a, i));
  return res;
}

array_t* to_array(const Nodes& ns) {
  array_t* a = array_alloc(Node, static_cast<int>(ns.size()));
  for (Node n : ns) array_insert_last(Node, a, n);
  return a;
}

// Ascending ids give a set a single spelling, which the keys and the forward scan in
// nodes_included both depend on.
void sort_by_id(Nodes& ns) {
  std::stable_sort(ns.begin(), ns.end(), [](Node a, Node b) { return a->id < b->id; });
}

// Owing {3, 5} with rest {7} gives "NODE_3_5_|_7". The bar keeps the split visible: {3} with {5}
// gives "NODE_3_|_5", while {3, 5} with nothing gives "NODE_3_5_|". The caller owns the string and
// releases it with MMfree.
char* key_of(const Nodes& owing, const Nodes& rest) {
  std::string key = "NODE";
  for (Node n : owing) key += "_" + std::to_string(n->id);
  key += "_|";
  for (Node n : rest) key += "_" + std::to_string(n->id);
  return util_strsav(key.c_str());
}

// A new result location for the members owing and rest (sorted by id).
Node new_location(Expansion& x, const Nodes& owing, const Nodes& rest) {
  Node n = SugarAutomatonNewNode(x.result);
  n->mark = key_of(owing, rest);
  // With nothing owed the round is complete: the location accepts, and its rest members move into
  // the owing slot so that the next step tracks them afresh. The key is built before that move, so
  // ({}, {3}) and ({3}, {}) stay different locations although both store {3} in aux_array1.
  if (owing.empty()) {
    n->aux_array1 = to_array(rest);
    n->aux_array2 = array_alloc(Node, 0);
    array_insert_last(Node, x.result->accepting, n);
  } else {
    n->aux_array1 = to_array(owing);
    n->aux_array2 = to_array(rest);
  }
  x.work.push_back(n);
  return n;
}

// P is included in Q: one forward scan of Q finds P's elements in order.
bool nodes_included(const Nodes& p, const Nodes& q) {
  // Both lists must be in the same order. For P = {2, 5} and Q = {1, 2, 4, 5} the scan matches at
  // indexes 1 and 3; with P = {5, 2} the 2 would be sought behind the 5 and missed. An empty P is
  // included in any Q.
  size_t j = 0;
  for (Node n : p) {
    while (j < q.size() && q[j] != n) ++j;
    if (j == q.size()) return false;
    ++j;
  }
  return true;
}

// The same scan for labels; a constant in q never matches.
bool labels_included(array_t* p, array_t* q) {
  int j = 0;
  for (int i = 0; i < array_n(p); ++i) {
    SugarLabel_ptr l = sugar_label_at(p, i);
    // The position j carries over from one literal of p to the next, so both labels must have been
    // sorted the same way.
    for (;; ++j) {
      if (j == array_n(q) || sugar_label_at(q, j)->name == nullptr) return false;
      if (sugar_label_equal(l, sugar_label_at(q, j))) break;
    }
    ++j;
  }
  return true;
}

Nodes merged_sorted(const Nodes& a, const Nodes& b) {
  Nodes all = a;
  all.insert(all.end(), b.begin(), b.end());
  sort_by_id(all);
  return all;
}

// Every x of small has a y of big that x simulates.
bool all_simulate(const Expansion& x, const Nodes& small, const Nodes& big) {
  // Holds at once for an empty small; a non-empty small fails against an empty big.
  for (Node s : small) {
    bool found = false;
    for (Node b : big) found = found || x.simulates(s, b);
    if (!found) return false;
  }
  return true;
}

// A target with the sets (owing1, rest1) accepts at least what one with
// (owing2, all2 = owing2 and rest2) accepts.
bool target_covers(const Expansion& x, const Nodes& owing1, const Nodes& rest1, const Nodes& owing2,
                   const Nodes& all2) {
  if (nodes_included(owing1, owing2) && nodes_included(rest1, all2)) return true;
  // Reached when plain inclusion fails. The emptiness test matters because all_simulate is true
  // for an empty list, whatever the other side owes.
  return !owing1.empty() && all_simulate(x, owing1, owing2) && all_simulate(x, rest1, all2);
}

// Normalises a combination's label; false when it can never be taken.
bool normalise_label(array_t* label) {
  array_sort(label, compareLabelNew);
  array_uniq(label, compareLabelNew,
             [](void* slot) { SugarLabel_free(*static_cast<SugarLabel_ptr*>(slot)); });
  // Slot 0 exists because the caller puts TRUE into an empty label. Looking for a constant here
  // relies on the sort placing it first.
  SugarLabel_ptr first = sugar_label_at(label, 0);
  if (first->name == nullptr && first->negated != 0) return false;
  // TRUE adds nothing to a conjunction: [TRUE, p, !q] becomes [p, !q], with the literals moved
  // down one slot and num going from 3 to 2.
  if (first->name == nullptr && array_n(label) > 1) {
    SugarLabel_free(first);
    for (int i = 1; i < array_n(label); ++i)
      array_insert(SugarLabel_ptr, label, i - 1, sugar_label_at(label, i));
    label->num -= 1;
  }
  // Repeated literals are already gone, so two neighbours with the same name are a literal and its
  // negation.
  for (int i = 1; i < array_n(label); ++i) {
    SugarLabel_ptr a = sugar_label_at(label, i - 1);
    SugarLabel_ptr b = sugar_label_at(label, i);
    if (a->name != nullptr && b->name != nullptr && strcmp(a->name, b->name) == 0) return false;
  }
  return true;
}

// Drops the entries of v that simulate another remaining entry of v (or of
// `also`, or that `also` holds).
void reduce(const Expansion& x, Nodes& v, const Nodes* also) {
  // In a conjunction, an entry that simulates another accepts whenever the other does, so it adds
  // no condition.
  std::vector<char> present(v.size(), 1);
  for (size_t i = 0; i < v.size(); ++i) {
    bool drop = false;
    if (also != nullptr) {
      for (Node y : *also) drop = drop || y == v[i] || x.simulates(v[i], y);
    }
    // Testing present[j] keeps one of two entries that simulate each other: for {a, b}, a is
    // dropped because of b, and b then stays because a is no longer present.
    for (size_t j = 0; j < v.size() && !drop; ++j)
      drop = j != i && present[j] && x.simulates(v[i], v[j]);
    if (drop) present[i] = 0;
  }
  Nodes kept;
  for (size_t i = 0; i < v.size(); ++i)
    if (present[i]) kept.push_back(v[i]);
  v.swap(kept);
}

bool is_initial(SugarAutomaton_ptr a, Node n) {
  for (int i = 0; i < array_n(a->initial); ++i)
    if (sugar_node_array_contains(array_fetch(array_t*, a->initial, i), n)) return true;
  return false;
}

void release_location_data(Node n) {
  if (n->aux_array1 != nullptr) array_free(n->aux_array1);
  if (n->aux_array2 != nullptr) array_free(n->aux_array2);
  if (n->mark != nullptr) MMfree(n->mark);
  n->aux_array1 = nullptr;
  n->aux_array2 = nullptr;
  n->mark = nullptr;
}

// Removes the out-edges of n that the new edge to t labelled label covers.
void remove_covered(Expansion& x, Node n, SugarAutomatonEdge_ptr added, array_t* label, Node t) {
  const Nodes t1 = to_nodes(t->aux_array1);
  const Nodes t2 = to_nodes(t->aux_array2);
  // An unnamed first literal is TRUE here, which reads every letter, so the label scan is skipped.
  const bool named = sugar_label_at(label, 0)->name != nullptr;
  std::vector<SugarAutomatonEdge_ptr> covered;
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(n->out_edges)) {
    // A label with fewer literals than the new one cannot contain all of them.
    if (e == added || array_n(e->label) < array_n(label)) continue;
    if (named && !labels_included(label, e->label)) continue;
    Node m = sugar_items<Node>(e->targets)[0];
    const Nodes m1 = to_nodes(m->aux_array1);
    if (target_covers(x, t1, t2, m1, merged_sorted(m1, to_nodes(m->aux_array2))))
      covered.push_back(e);
  }
  for (auto e : covered) {
    Node m = sugar_items<Node>(e->targets)[0];
    SugarAutomatonFreeEdge(e);
    // The location being expanded stays whatever enters it.
    if (m == n || lsLength(m->in_edges) != 0 || is_initial(x.result, m)) continue;
    // Nothing leads to m any more. Left in work, it would be popped after being freed.
    x.work.erase(std::remove(x.work.begin(), x.work.end(), m), x.work.end());
    sugar_node_array_remove(x.result->accepting, m);
    for (auto out : sugar_items<SugarAutomatonEdge_ptr>(m->out_edges)) SugarAutomatonFreeEdge(out);
    release_location_data(m);
    SugarAutomatonFreeNode(m);
  }
}

// Takes one out-edge per member in chosen. It leaves n unchanged when the joined label is
// contradictory or an edge of n already covers the result.
void add_combination(Expansion& x, Node n, const std::vector<SugarAutomatonEdge_ptr>& chosen) {
  const Nodes owing_now = to_nodes(n->aux_array1);
  array_t* label = array_alloc(SugarLabel_ptr, 0);
  Nodes owing, rest;
  for (auto e : chosen) {
    for (int i = 0; i < array_n(e->label); ++i)
      array_insert_last(SugarLabel_ptr, label, sugar_label_copy(sugar_label_at(e->label, i)));
    const bool from_owing =
        std::find(owing_now.begin(), owing_now.end(), e->source) != owing_now.end();
    for (Node d : sugar_items<Node>(e->targets)) {
      // A target owes a visit only if its source did and it is not settled itself. With owing {1},
      // rest {2} and edges 1 to 3 and 2 to 4, neither settled, the result is ({3}, {4}); if 3
      // accepts, it is ({}, {3, 4}), an accepting location.
      Nodes& to = from_owing && !x.settled(d) ? owing : rest;
      if (std::find(to.begin(), to.end(), d) == to.end()) to.push_back(d);
    }
  }
  if (array_n(label) == 0) array_insert_last(SugarLabel_ptr, label, SugarLabel_create(nullptr, 0));
  if (!normalise_label(label)) {
    sugar_label_array_free(label);
    return;
  }
  reduce(x, owing, nullptr);
  // The owing set is reduced first because rest is measured against what remains of it. This also
  // removes from rest a location that landed in both sets.
  reduce(x, rest, &owing);
  sort_by_id(owing);
  sort_by_id(rest);
  const Nodes all = merged_sorted(owing, rest);
  // Checked before the key search, so a covered combination creates no location.
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(n->out_edges)) {
    if (array_n(e->label) > array_n(label)) continue;
    if (sugar_label_at(e->label, 0)->name != nullptr && !labels_included(e->label, label)) continue;
    Node m = sugar_items<Node>(e->targets)[0];
    if (target_covers(x, to_nodes(m->aux_array1), to_nodes(m->aux_array2), owing, all)) {
      sugar_label_array_free(label);
      return;
    }
  }
  char* key = key_of(owing, rest);
  Node t = nullptr;
  for (Node m : sugar_items<Node>(x.result->nodes)) {
    if (m->mark != nullptr && strcmp(static_cast<char*>(m->mark), key) == 0) {
      t = m;
      break;
    }
  }
  MMfree(key);
  if (t == nullptr) t = new_location(x, owing, rest);
  array_t* targets = sugar_single_term(t);
  SugarAutomatonEdge_ptr added = SugarAutomatonNewEdge(x.result, n, targets, label, 1);
  array_free(targets);
  if (added != nullptr) remove_covered(x, n, added, label, t);
  sugar_label_array_free(label);
}

void expand_location(Expansion& x, Node n) {
  Nodes members = to_nodes(n->aux_array1);
  for (Node m : to_nodes(n->aux_array2))
    if (std::find(members.begin(), members.end(), m) == members.end()) members.push_back(m);
  if (members.empty()) {
    // Nothing is owed and nothing can fail: every continuation is accepted.
    SugarAutomatonNewEdgeLoop(x.result, n);
    return;
  }
  std::vector<std::vector<SugarAutomatonEdge_ptr>> outs;
  for (Node m : members) {
    outs.push_back(sugar_items<SugarAutomatonEdge_ptr>(m->out_edges));
    // The members move together, so one without an out-edge leaves the whole location without a
    // move.
    if (outs.back().empty()) return;
  }
  // The digits select one out-edge per member and bounds holds their numbers of choices; members
  // with 2 and 3 out-edges have 6 combinations.
  array_t* digits = array_alloc(int, static_cast<int>(members.size()));
  array_t* bounds = array_alloc(int, static_cast<int>(members.size()));
  for (const auto& o : outs) {
    array_insert_last(int, digits, 0);
    array_insert_last(int, bounds, static_cast<int>(o.size()));
  }
  do {
    std::vector<SugarAutomatonEdge_ptr> chosen;
    for (size_t i = 0; i < outs.size(); ++i)
      chosen.push_back(outs[i][array_fetch(int, digits, static_cast<int>(i))]);
    add_combination(x, n, chosen);
  } while (!counter_array_incr(digits, bounds));
  array_free(digits);
  array_free(bounds);
}

}  // namespace

// The input is not freed here. The relation and the partition are copied into sets and released
// before any location is made.
SugarAutomaton_ptr Sugar_AutomatonExpand(SugarAutomaton_ptr self) {
  Expansion x;
  x.input = self;
  lsList relation = SugarAutomatonComputeSimRel(self);
  for (auto p : sugar_items<SugarSimPair_ptr>(relation))
    x.rel.insert({p->simulating, p->simulated});
  SugarSimRel_free(relation);
  SugarSccPartition_ptr partition = SugarAutomatonFindSCCs(self);
  for (Node n : sugar_items<Node>(partition->second))
    if (SugarAutomatonLocIsAccepting(self, n) == 0) x.transient.insert(n);
  SugarSccPartition_free(partition);
  x.result = Sugar_AutomatonCreate();
  for (int i = 0; i < array_n(self->initial); ++i) {
    Nodes owing, rest;
    for (Node n : to_nodes(array_fetch(array_t*, self->initial, i)))
      (x.settled(n) ? rest : owing).push_back(n);
    sort_by_id(owing);
    sort_by_id(rest);
    Node n = new_location(x, owing, rest);
    array_insert_last(array_t*, x.result->initial, sugar_single_term(n));
  }
  while (!x.work.empty()) {
    Node n = x.work.back();
    // Taken off before the expansion, which itself pushes new locations and may erase others from
    // work.
    x.work.pop_back();
    expand_location(x, n);
  }
  sugar_copy_symbols(self, x.result);
  for (Node n : sugar_items<Node>(x.result->nodes)) release_location_data(n);
  return x.result;
}
