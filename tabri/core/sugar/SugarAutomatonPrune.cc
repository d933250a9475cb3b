// The simulation relation, flush and reachability pruning, the merging of
// parallel edges and the location pruning built on them.
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"

namespace {

// Shrinks an automaton in place by removing edges, targets and locations that add nothing to what
// it accepts. The simulation relation grows from nothing to a fixed point and then tells which
// locations to merge and which targets and edges to drop. Label normalisation comes first, since
// later steps compare labels in sorted order and read their first literal. Reachability passes use
// the mark field of the locations as a flag and reset it to null when done. Steps that free edges
// work on collected lists, because one removal can concern an edge seen more than once.
typedef std::set<std::pair<SugarAutomatonNode_ptr, SugarAutomatonNode_ptr>> PairSet;

// Looks at every position, so unlike included it does not depend on the order of the literals.
bool label_has(array_t* label, SugarLabel_ptr l) {
  for (int i = 0; i < array_n(label); ++i)
    if (sugar_label_equal(sugar_label_at(label, i), l)) return true;
  return false;
}

// ex covers ey: every letter ey reads, ex reads too, and each target of ex
// accepts at least what some target of ey accepts.
bool answers(SugarAutomatonEdge_ptr ex, SugarAutomatonEdge_ptr ey, const PairSet& rel) {
  // Fewer literals read more letters: with ex labelled p and ey labelled p & q, ex can follow ey,
  // but not the other way round. A TRUE label on ey is matched by nothing but TRUE on ex.
  if (!sugar_label_is_true(ex->label)) {
    if (sugar_label_is_true(ey->label)) return false;
    for (int i = 0; i < array_n(ex->label); ++i)
      if (!label_has(ey->label, sugar_label_at(ex->label, i))) return false;
  }
  const auto ys = sugar_items<SugarAutomatonNode_ptr>(ey->targets);
  // An edge ex without targets passes, as it leaves nothing to be accepted. Equality is tested
  // separately because rel does not contain a location paired with itself.
  for (auto dx : sugar_items<SugarAutomatonNode_ptr>(ex->targets)) {
    bool found = false;
    for (auto dy : ys) found = found || dx == dy || rel.count({dx, dy}) != 0;
    if (!found) return false;
  }
  return true;
}

// Decides whether x simulates y, judged by the pairs known so far. A y without out-edges passes
// once the acceptance test does.
bool qualifies(SugarAutomaton_ptr a, SugarAutomatonNode_ptr x, SugarAutomatonNode_ptr y,
               const PairSet& rel) {
  // Refusing known pairs is what lets the fixed-point loop in SugarAutomatonComputeSimRel come to
  // an end.
  if (x == y || rel.count({x, y}) != 0) return false;
  if (sugar_is_accepting(a, y) && !sugar_is_accepting(a, x)) return false;
  const auto xs = sugar_items<SugarAutomatonEdge_ptr>(x->out_edges);
  for (auto ey : sugar_items<SugarAutomatonEdge_ptr>(y->out_edges)) {
    bool answered = false;
    for (auto ex : xs) {
      if (answers(ex, ey, rel)) {
        answered = true;
        break;
      }
    }
    if (!answered) return false;
  }
  return true;
}

PairSet pair_set(lsList relation) {
  PairSet set;
  for (auto p : sugar_items<SugarSimPair_ptr>(relation)) set.insert({p->simulating, p->simulated});
  return set;
}

bool has_false_literal(array_t* label) {
  for (int i = 0; i < array_n(label); ++i) {
    SugarLabel_ptr l = sugar_label_at(label, i);
    if (l->name == nullptr && l->negated != 0) return true;
  }
  return false;
}

// Removes, in nodes order, every location whose mark is not `reached`.
void remove_unmarked(SugarAutomaton_ptr a, void* reached) {
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(a->nodes))
    if (n->mark != reached) sugar_remove_location(a, n);
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(a->nodes)) n->mark = nullptr;
}

// P is included in Q: a forward scan of Q finds P's literals in order.
bool included(array_t* p, array_t* q) {
  // Both labels must be sorted alike: in Q = p & q & r, the literals p and r are found at
  // positions 0 and 2, but r followed by p would fail.
  int j = 0;
  for (int i = 0; i < array_n(p); ++i) {
    while (j < array_n(q) && !sugar_label_equal(sugar_label_at(p, i), sugar_label_at(q, j))) ++j;
    if (j == array_n(q)) return false;
    ++j;
  }
  return true;
}

bool same_name(SugarLabel_ptr a, SugarLabel_ptr b) {
  // Two constants count as the same name, whatever their signs; a constant and a named literal do
  // not.
  if (a->name == nullptr || b->name == nullptr) return a->name == b->name;
  return strcmp(a->name, b->name) == 0;
}

// Sorts e's targets by number and drops repetitions together with the
// in-edge items they stood for.
void normalise_targets(SugarAutomatonEdge_ptr e) {
  // A location holds one in-edge item for each time the edge names it, so dropping a repetition
  // must drop one item too. Targets 5, 2, 5 become 2, 5, and location 5 loses one of its two items
  // for e.
  auto targets = sugar_items<SugarAutomatonNode_ptr>(e->targets);
  lsDestroy(e->targets, nullptr);
  e->targets = lsCreate();
  std::stable_sort(
      targets.begin(), targets.end(),
      [](SugarAutomatonNode_ptr x, SugarAutomatonNode_ptr y) { return x->id < y->id; });
  SugarAutomatonNode_ptr previous = nullptr;
  for (auto t : targets) {
    if (t == previous) {
      sugar_list_remove_first(t->in_edges, e);
      continue;
    }
    lsNewEnd(e->targets, t, nullptr);
    previous = t;
  }
}

SugarAutomatonEdge_ptr new_edge_to(SugarAutomaton_ptr a, SugarAutomatonNode_ptr v, array_t* targets,
                                   array_t* label) {
  return SugarAutomatonNewEdge(a, v, targets, label, 0);
}

// The parallel edges of one group (same source, same target set).
void merge_group(SugarAutomaton_ptr a, SugarAutomatonNode_ptr v, array_t* targets,
                 std::vector<SugarAutomatonEdge_ptr>& slots) {
  for (auto e : slots) {
    // TRUE already reads everything the parallel edges read, so it replaces them all.
    if (!sugar_label_is_true(e->label)) continue;
    for (auto other : slots)
      if (other != e) SugarAutomatonFreeEdge(other);
    return;
  }
  bool again = true;
  // Repeats after a resolution because the shorter label may now combine with an edge compared
  // earlier. A freed edge leaves nullptr in its slot, and the loops skip such slots.
  while (again) {
    again = false;
    for (size_t i = 0; i < slots.size(); ++i) {
      for (size_t j = i + 1; j < slots.size() && slots[i] != nullptr; ++j) {
        if (slots[j] == nullptr) continue;
        array_t* la = slots[i]->label;
        array_t* lb = slots[j]->label;
        const int na = array_n(la);
        const int nb = array_n(lb);
        if (na == 1 && nb == 1) {
          SugarLabel_ptr x = sugar_label_at(la, 0);
          SugarLabel_ptr y = sugar_label_at(lb, 0);
          if (!same_name(x, y)) continue;
          if (x->negated == y->negated) {
            SugarAutomatonFreeEdge(slots[i]);
            slots[i] = nullptr;
            continue;
          }
          // Two edges labelled p and !p together read every letter, so the whole group gives way
          // to one edge with no literals.
          for (auto& e : slots) {
            if (e != nullptr) SugarAutomatonFreeEdge(e);
            e = nullptr;
          }
          array_t* none = array_alloc(SugarLabel_ptr, 0);
          new_edge_to(a, v, targets, none);
          array_free(none);
          return;
        }
        if (na < nb) {
          // The shorter label reads more letters: p makes p & q redundant, so the longer edge
          // goes.
          if (included(la, lb)) {
            SugarAutomatonFreeEdge(slots[j]);
            slots[j] = nullptr;
          }
          continue;
        }
        if (nb < na) {
          if (included(lb, la)) {
            SugarAutomatonFreeEdge(slots[i]);
            slots[i] = nullptr;
          }
          continue;
        }
        // Labels of equal length are compared slot by slot. They can be joined if the names agree
        // throughout and at most one sign differs.
        int differing = 0;
        int at = -1;
        bool names_agree = true;
        for (int k = 0; k < na && names_agree; ++k) {
          names_agree = same_name(sugar_label_at(la, k), sugar_label_at(lb, k));
          if (sugar_label_at(la, k)->negated != sugar_label_at(lb, k)->negated) {
            ++differing;
            at = k;
          }
        }
        if (!names_agree || differing > 1) continue;
        if (differing == 0) {
          SugarAutomatonFreeEdge(slots[i]);
          slots[i] = nullptr;
          continue;
        }
        // Leaves out the slot whose sign differs: p & q with p & !q resolves to p. Both labels
        // have at least two literals here, so at least one remains.
        array_t* resolved = array_alloc(SugarLabel_ptr, nb - 1);
        for (int k = 0; k < nb; ++k)
          if (k != at) array_insert_last(SugarLabel_ptr, resolved, sugar_label_at(lb, k));
        SugarAutomatonFreeEdge(slots[i]);
        // The literals in resolved still belong to the label of slots[j], so that edge may be
        // freed only after the new one is made.
        slots[i] = new_edge_to(a, v, targets, resolved);
        array_free(resolved);
        SugarAutomatonFreeEdge(slots[j]);
        slots[j] = nullptr;
        again = true;
      }
    }
  }
}

// Removes the edges of `marked`, each once.
void free_edges(std::vector<SugarAutomatonEdge_ptr>& marked) {
  // An edge may be marked more than once, and a second free would act on released memory. Sorting
  // brings equal pointers together for unique.
  std::sort(marked.begin(), marked.end());
  marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
  for (auto e : marked) SugarAutomatonFreeEdge(e);
  marked.clear();
}

// Needs at least one literal in every label. Afterwards a surviving label is sorted, has no
// repeated or opposite literals, and holds TRUE only when it stands alone.
void normalise_labels(SugarAutomaton_ptr a) {
  std::vector<SugarAutomatonEdge_ptr> marked;
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(a->edges)) {
    array_sort(e->label, compareLabelNew);
    array_uniq(e->label, compareLabelNew,
               [](void* slot) { SugarLabel_free(*static_cast<SugarLabel_ptr*>(slot)); });
    SugarLabel_ptr first = sugar_label_at(e->label, 0);
    if (first->name == nullptr && first->negated != 0) {
      marked.push_back(e);
      continue;
    }
    // TRUE beside other literals is dropped and the rest move down a slot: [TRUE, p] becomes [p].
    if (first->name == nullptr && array_n(e->label) > 1) {
      SugarLabel_free(first);
      for (int i = 1; i < array_n(e->label); ++i)
        array_insert(SugarLabel_ptr, e->label, i - 1, sugar_label_at(e->label, i));
      e->label->num -= 1;
    }
    // After the removal of repetitions, equal neighbouring names mean p & !p. A label with two
    // such pairs marks its edge twice, which free_edges allows for.
    for (int i = 1; i < array_n(e->label); ++i)
      if (same_name(sugar_label_at(e->label, i - 1), sugar_label_at(e->label, i)))
        marked.push_back(e);
  }
  free_edges(marked);
}

// An edge that keeps its non-accepting source alive among other targets is
// useless only when every move of that source keeps it alive: then no run
// through the source is ever accepted.
void remove_trapped_universal_loops(SugarAutomaton_ptr a) {
  std::vector<SugarAutomatonEdge_ptr> marked;
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(a->edges)) {
    SugarAutomatonNode_ptr s = e->source;
    // Edges with a single target and edges of accepting sources are left alone.
    if (lsLength(e->targets) == 1 || sugar_is_accepting(a, s)) continue;
    // The tested edge is itself among the moves examined, so it is marked only if it leads back to
    // its source too.
    bool trapped = true;
    for (auto out : sugar_items<SugarAutomatonEdge_ptr>(s->out_edges)) {
      const auto ts = sugar_items<SugarAutomatonNode_ptr>(out->targets);
      trapped = trapped && std::find(ts.begin(), ts.end(), s) != ts.end();
    }
    if (trapped) marked.push_back(e);
  }
  free_edges(marked);
}

// Removes the locations from which no run can be accepted: those that
// reach no accepting location and no edge without targets.
void remove_useless(SugarAutomaton_ptr a) {
  std::vector<SugarAutomatonNode_ptr> queue;
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(a->nodes)) {
    n->mark = nullptr;
    bool ends = sugar_is_accepting(a, n);
    for (auto e : sugar_items<SugarAutomatonEdge_ptr>(n->out_edges))
      ends = ends || lsLength(e->targets) == 0;
    if (ends) {
      n->mark = a;
      queue.push_back(n);
    }
  }
  // Searches backwards along in-edges. One target that was reached is enough to keep the source,
  // even when the edge has several targets.
  for (size_t i = 0; i < queue.size(); ++i) {
    for (auto e : sugar_items<SugarAutomatonEdge_ptr>(queue[i]->in_edges)) {
      if (e->source->mark == nullptr) {
        e->source->mark = a;
        queue.push_back(e->source);
      }
    }
  }
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(a->nodes)) {
    if (n->mark != nullptr) continue;
    // The terms go first, so that no initial term is left pointing at a removed location. This can
    // leave the automaton without any initial term.
    sugar_drop_terms_with(a, n);
    sugar_remove_location(a, n);
  }
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(a->nodes)) n->mark = nullptr;
}

void make_empty_language(SugarAutomaton_ptr a) {
  // Cleared before the locations go, so the list does not keep pointers to them.
  a->accepting->num = 0;
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(a->nodes)) sugar_remove_location(a, n);
  sugar_free_terms(a->initial);
  a->initial = array_alloc(array_t*, 1);
  SugarAutomatonNode_ptr s = SugarAutomatonNewNode(a);
  // The initial location has one move, into a second one with no way on. Neither is accepting, so
  // nothing is accepted.
  SugarAutomatonNode_ptr t = SugarAutomatonNewNode(a);
  array_insert_last(array_t*, a->initial, sugar_single_term(s));
  array_t* targets = sugar_single_term(t);
  array_t* none = array_alloc(SugarLabel_ptr, 0);
  SugarAutomatonNewEdge(a, s, targets, none, 0);
  array_free(none);
  array_free(targets);
}

// p accepts exactly what q accepts: every reference to p becomes one to q.
void merge_into(SugarAutomaton_ptr a, SugarAutomatonNode_ptr p, SugarAutomatonNode_ptr q) {
  std::vector<SugarAutomatonEdge_ptr> old;
  // An edge that names p twice has two in-edge items, but must be rebuilt and freed once.
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(p->in_edges))
    if (std::find(old.begin(), old.end(), e) == old.end()) old.push_back(e);
  for (auto e : old) {
    array_t* targets = array_alloc(SugarAutomatonNode_ptr, 0);
    bool has_q = false;
    for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets)) {
      // Drops p and adds q unless the edge leads there already, so targets p, q, r become q, r. A
      // loop on p turns into an edge from p to q.
      if (t == p) continue;
      has_q = has_q || t == q;
      array_insert_last(SugarAutomatonNode_ptr, targets, t);
    }
    if (!has_q) array_insert_last(SugarAutomatonNode_ptr, targets, q);
    SugarAutomatonNewEdge(a, e->source, targets, e->label, 0);
    array_free(targets);
  }
  // Freed only now, because the new edges took their source and label from the old ones.
  for (auto e : old) SugarAutomatonFreeEdge(e);
  bool q_alone = false;
  for (int i = 0; i < array_n(a->initial); ++i) {
    array_t* term = array_fetch(array_t*, a->initial, i);
    q_alone = q_alone || (array_n(term) == 1 && array_fetch(SugarAutomatonNode_ptr, term, 0) == q);
  }
  // Compacts the terms in place. From [{p}, {q}, {p, r}] the first is freed because {q} already
  // stands alone, the second stays and the third becomes {q, r}, so kept ends at 2.
  int kept = 0;
  for (int i = 0; i < array_n(a->initial); ++i) {
    array_t* term = array_fetch(array_t*, a->initial, i);
    if (array_n(term) == 1 && array_fetch(SugarAutomatonNode_ptr, term, 0) == p) {
      if (q_alone) {
        array_free(term);
        continue;
      }
      array_insert(SugarAutomatonNode_ptr, term, 0, q);
    } else if (sugar_node_array_contains(term, p)) {
      if (sugar_node_array_contains(term, q)) {
        sugar_node_array_remove(term, p);
      } else {
        for (int j = 0; j < array_n(term); ++j)
          if (array_fetch(SugarAutomatonNode_ptr, term, j) == p)
            array_insert(SugarAutomatonNode_ptr, term, j, q);
      }
    }
    array_insert(array_t*, a->initial, kept++, term);
  }
  a->initial->num = kept;
}

void remove_redundant_targets(SugarAutomaton_ptr a, lsList relation) {
  for (auto pair : sugar_items<SugarSimPair_ptr>(relation)) {
    SugarAutomatonNode_ptr x = pair->simulating;
    SugarAutomatonNode_ptr y = pair->simulated;
    for (auto e : sugar_items<SugarAutomatonEdge_ptr>(a->edges)) {
      // Read afresh for each pair. If x and y simulate each other and x was removed, the reverse
      // pair no longer finds both, so y stays.
      const auto ts = sugar_items<SugarAutomatonNode_ptr>(e->targets);
      if (std::find(ts.begin(), ts.end(), x) == ts.end() ||
          std::find(ts.begin(), ts.end(), y) == ts.end())
        continue;
      lsDestroy(e->targets, nullptr);
      e->targets = lsCreate();
      for (auto t : ts)
        if (t != x) lsNewEnd(e->targets, t, nullptr);
      // Keeps the in-edge list in step with the targets, one item for each occurrence removed.
      for (auto t : ts)
        if (t == x) sugar_list_remove_first(x->in_edges, e);
    }
  }
}

// e2 covers e1: e1's letters are e2's, and some target of e1 accepts no
// more than every target of e2.
bool covers(SugarAutomatonEdge_ptr e2, SugarAutomatonEdge_ptr e1, const PairSet& rel) {
  const bool t1 = sugar_label_is_true(e1->label);
  const bool t2 = sugar_label_is_true(e2->label);
  if (!t2 && (t1 || array_n(e1->label) < array_n(e2->label) || !included(e2->label, e1->label)))
    return false;
  // An e2 without targets covers any e1 that has one, while an e1 without targets is never
  // covered. As rel has no pair of a location with itself, equal targets do not count here;
  // parallel edges are the concern of merge_group.
  const auto ts2 = sugar_items<SugarAutomatonNode_ptr>(e2->targets);
  for (auto x : sugar_items<SugarAutomatonNode_ptr>(e1->targets)) {
    bool all = true;
    for (auto y : ts2) all = all && rel.count({y, x}) != 0;
    if (all) return true;
  }
  return false;
}

void remove_redundant_edges(SugarAutomaton_ptr a, const PairSet& rel) {
  for (auto v : sugar_items<SugarAutomatonNode_ptr>(a->nodes)) {
    const auto outs = sugar_items<SugarAutomatonEdge_ptr>(v->out_edges);
    // Removal waits until all pairs of edges are compared, since covers still reads edges that
    // were already marked.
    std::vector<SugarAutomatonEdge_ptr> marked;
    for (auto e1 : outs) {
      for (auto e2 : outs) {
        if (e2 != e1 && covers(e2, e1, rel)) {
          marked.push_back(e1);
          break;
        }
      }
    }
    free_edges(marked);
  }
}

// Drops the pairs that name a location no longer in the automaton.
void drop_dead_pairs(SugarAutomaton_ptr a, lsList relation) {
  const auto live = sugar_items<SugarAutomatonNode_ptr>(a->nodes);
  const std::set<SugarAutomatonNode_ptr> alive(live.begin(), live.end());
  for (auto p : sugar_items<SugarSimPair_ptr>(relation)) {
    if (alive.count(p->simulating) != 0 && alive.count(p->simulated) != 0) continue;
    // The stored handle takes the pair out of the list without a search; the pair itself is
    // released separately.
    lsRemoveItem(p->handle, nullptr);
    MMfree(p);
  }
}

}  // namespace

// Starts with no pairs and adds those that the present ones justify, until a full pass adds none.
// A pair that could be justified only by assuming itself therefore never enters. The list belongs
// to the caller, who releases it with SugarSimRel_free; the set holds the same pairs for quick
// lookup.
lsList SugarAutomatonComputeSimRel(SugarAutomaton_ptr self) {
  lsList relation = lsCreate();
  PairSet rel;
  const auto nodes = sugar_items<SugarAutomatonNode_ptr>(self->nodes);
  bool added = nodes.size() >= 2;
  while (added) {
    added = false;
    for (auto x : nodes) {
      for (auto y : nodes) {
        // A pair added earlier in the same pass already counts here, which saves passes.
        if (!qualifies(self, x, y, rel)) continue;
        SugarSimPair_ptr p = ALLOC(SugarSimPair, 1);
        p->simulating = x;
        p->simulated = y;
        // The handle is kept so that drop_dead_pairs can remove the item directly.
        lsNewEnd(relation, p, &p->handle);
        rel.insert({x, y});
        added = true;
      }
    }
  }
  return relation;
}

void SugarSimRel_free(lsList relation) {
  lsDestroy(relation, MMfree);
}

// Consumes terms: the array and its terms are freed, and the result holds copies. A caller has to
// store the returned array in place of the old one, as SugarAutomatonFlush does.
array_t* SugarAutomatonMinimizeTermArray(array_t* terms) {
  array_t* res = array_alloc(array_t*, 0);
  for (int i = 0; i < array_n(terms); ++i) {
    array_t* q = array_fetch(array_t*, terms, i);
    bool stays = true;
    for (int j = 0; j < array_n(terms); ++j) {
      array_t* r = array_fetch(array_t*, terms, j);
      if (j == i || array_n(r) >= array_n(q)) continue;
      int k = 0;
      for (int x = 0; x < array_n(q); ++x)
        for (int y = 0; y < array_n(r); ++y)
          k += array_fetch(SugarAutomatonNode_ptr, q, x) ==
               array_fetch(SugarAutomatonNode_ptr, r, y);
      if (k == 0) continue;
      stays = k != array_n(r);
      break;
    }
    if (stays) array_insert_last(array_t*, res, array_dup(q));
  }
  sugar_free_terms(terms);
  return res;
}

void SugarAutomatonFlush(SugarAutomaton_ptr self) {
  self->initial = SugarAutomatonMinimizeTermArray(self->initial);
  // Edges that can never be taken go before the search, or it would count locations behind them as
  // reached.
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(self->edges))
    if (has_false_literal(e->label)) SugarAutomatonFreeEdge(e);
  // Any non-null mark means unreached; the automaton's own address serves.
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(self->nodes)) n->mark = self;
  std::vector<SugarAutomatonNode_ptr> queue;
  for (int i = 0; i < array_n(self->initial); ++i) {
    array_t* term = array_fetch(array_t*, self->initial, i);
    for (int j = 0; j < array_n(term); ++j) {
      SugarAutomatonNode_ptr n = array_fetch(SugarAutomatonNode_ptr, term, j);
      if (n->mark == nullptr) continue;
      n->mark = nullptr;
      queue.push_back(n);
      // Starts at the entry just added, since those before it were expanded for earlier initial
      // locations. The queue grows while the loop runs, and the search ends when k catches up with
      // it.
      for (size_t k = queue.size() - 1; k < queue.size(); ++k)
        for (auto e : sugar_items<SugarAutomatonEdge_ptr>(queue[k]->out_edges))
          for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets))
            if (t->mark != nullptr) {
              t->mark = nullptr;
              queue.push_back(t);
            }
    }
  }
  remove_unmarked(self, nullptr);
}

// Keeps what the initial terms reach through edges of any label. The mark has the opposite sense
// to SugarAutomatonFlush: null means unreached and self means reached. Without initial terms,
// every location is removed.
void SugarAutomatonPruneLocsOptMethod4(SugarAutomaton_ptr self) {
  std::vector<SugarAutomatonNode_ptr> frontier;
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(self->nodes)) n->mark = nullptr;
  for (int i = 0; i < array_n(self->initial); ++i) {
    array_t* term = array_fetch(array_t*, self->initial, i);
    for (int j = 0; j < array_n(term); ++j) {
      SugarAutomatonNode_ptr n = array_fetch(SugarAutomatonNode_ptr, term, j);
      // The test comes before the mark is set, so a location named by several terms enters the
      // frontier once.
      if (n->mark == nullptr) frontier.push_back(n);
      n->mark = self;
    }
  }
  for (size_t k = 0; k < frontier.size(); ++k)
    for (auto e : sugar_items<SugarAutomatonEdge_ptr>(frontier[k]->out_edges))
      for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets))
        if (t->mark == nullptr) {
          t->mark = self;
          frontier.push_back(t);
        }
  remove_unmarked(self, self);
}

void SugarAutomatonPruneLocsOptMethod5(SugarAutomaton_ptr self) {
  for (auto v : sugar_items<SugarAutomatonNode_ptr>(self->nodes)) {
    std::vector<array_t*> sets;
    std::vector<std::vector<SugarAutomatonEdge_ptr>> groups;
    for (auto e : sugar_items<SugarAutomatonEdge_ptr>(v->out_edges)) {
      // Sorted targets without repetitions let two target sets be compared slot by slot.
      normalise_targets(e);
      array_t* set = sugar_node_array_from_list(e->targets);
      size_t g = 0;
      for (; g < sets.size(); ++g) {
        if (array_n(sets[g]) != array_n(set)) continue;
        bool same = true;
        for (int i = 0; i < array_n(set) && same; ++i)
          same = array_fetch(SugarAutomatonNode_ptr, set, i) ==
                 array_fetch(SugarAutomatonNode_ptr, sets[g], i);
        if (same) break;
      }
      if (g == sets.size()) {
        sets.push_back(set);
        groups.emplace_back();
      } else {
        // An equal set already represents this group, so the new copy is not kept.
        array_free(set);
      }
      groups[g].push_back(e);
    }
    // Merging starts only when all out-edges are grouped, because it frees edges and makes new
    // ones. The sets serve as targets for those new edges and are therefore freed last.
    for (size_t g = 0; g < groups.size(); ++g) merge_group(self, v, sets[g], groups[g]);
    for (auto s : sets) array_free(s);
  }
}

void SugarAutomatonPruneLocs(SugarAutomaton_ptr self) {
  normalise_labels(self);
  remove_trapped_universal_loops(self);
  remove_useless(self);
  // remove_useless may have dropped the last initial term. The automaton is then rebuilt so that
  // it still has an initial location.
  if (array_n(self->initial) == 0) make_empty_language(self);
  // Unreachable locations and parallel edges go first, which leaves fewer pairs and moves for the
  // simulation to compare.
  SugarAutomatonPruneLocsOptMethod4(self);
  SugarAutomatonPruneLocsOptMethod5(self);
  lsList relation = SugarAutomatonComputeSimRel(self);
  const PairSet rel = pair_set(relation);
  // Locations that simulate each other are merged, the smaller id into the larger, so one of the
  // two mirrored pairs triggers the merge. Pairs stay usable during the loop because merge_into
  // removes no location.
  for (auto p : sugar_items<SugarSimPair_ptr>(relation))
    if (p->simulating->id < p->simulated->id && rel.count({p->simulated, p->simulating}) != 0)
      merge_into(self, p->simulating, p->simulated);
  SugarAutomatonPruneLocsOptMethod4(self);
  SugarAutomatonPruneLocsOptMethod5(self);
  // The merged locations are gone by now, and their pairs still hold the old addresses. They must
  // leave the relation before the next two steps use it.
  drop_dead_pairs(self, relation);
  remove_redundant_targets(self, relation);
  // The set is built again because rel still contains the dropped pairs.
  remove_redundant_edges(self, pair_set(relation));
  // Dropping targets and edges can cut off further locations, so reachability is run once more.
  SugarAutomatonPruneLocsOptMethod4(self);
  SugarSimRel_free(relation);
}
