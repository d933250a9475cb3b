// Records, primitive operations, removal, orderings and the move of one
// automaton into another.
#include <cstring>
#include <functional>

#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"

// Creates, compares, merges and releases the locations, edges and literals of alternating
// automata, and absorbs one automaton into another. An edge hangs in three kinds of list at once
// (the automaton's edges, its source's out_edges, its targets' in_edges), and
// SugarAutomatonNewEdge and SugarAutomatonFreeEdge keep them in step. Literals borrow their name
// from a symbols list, so copying a literal shares the string, and names must be repointed before
// such a string is freed. Edges entering a location have to go before the location itself can.
SugarLabel_ptr SugarLabel_create(char* name, int32_t negated) {
  SugarLabel_ptr l = ALLOC(SugarLabel, 1);
  l->name = name;
  l->negated = negated;
  return l;
}

// Releases the record alone; the name stays with the symbols list that owns it.
void SugarLabel_free(SugarLabel_ptr self) {
  MMfree(self);
}

SugarLabel_ptr sugar_label_copy(SugarLabel_ptr l) {
  return SugarLabel_create(l->name, l->negated);
}

// Names are compared by text, so literals of two different automata can be equal. A constant
// equals another constant of the same sign and no named literal.
bool sugar_label_equal(SugarLabel_ptr a, SugarLabel_ptr b) {
  if ((a->name == nullptr) != (b->name == nullptr)) return false;
  if (a->name != nullptr && strcmp(a->name, b->name) != 0) return false;
  return a->negated == b->negated;
}

// Expects the canonical form of one unnamed, unnegated literal; a label such as TRUE and p does
// not count.
bool sugar_label_is_true(array_t* label) {
  return array_n(label) == 1 && sugar_label_at(label, 0)->name == nullptr &&
         sugar_label_at(label, 0)->negated == 0;
}

void sugar_label_array_free(array_t* label) {
  for (int i = 0; i < array_n(label); ++i) SugarLabel_free(sugar_label_at(label, i));
  array_free(label);
}

array_t* sugar_node_array_from_list(lsList nodes) {
  array_t* a = array_alloc(SugarAutomatonNode_ptr, 0);
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(nodes))
    array_insert_last(SugarAutomatonNode_ptr, a, n);
  return a;
}

bool sugar_node_array_contains(array_t* nodes, SugarAutomatonNode_ptr n) {
  for (int i = 0; i < array_n(nodes); ++i)
    if (array_fetch(SugarAutomatonNode_ptr, nodes, i) == n) return true;
  return false;
}

bool sugar_is_accepting(SugarAutomaton_ptr self, SugarAutomatonNode_ptr n) {
  return sugar_node_array_contains(self->accepting, n);
}

// Compacts in place: kept is at most i, so a write cannot overwrite an element still to be read.
// Every occurrence of n goes and the order of the others is kept.
void sugar_node_array_remove(array_t* nodes, SugarAutomatonNode_ptr n) {
  int kept = 0;
  for (int i = 0; i < array_n(nodes); ++i) {
    SugarAutomatonNode_ptr x = array_fetch(SugarAutomatonNode_ptr, nodes, i);
    if (x != n) array_insert(SugarAutomatonNode_ptr, nodes, kept++, x);
  }
  nodes->num = kept;
}

void sugar_free_terms(array_t* terms) {
  for (int i = 0; i < array_n(terms); ++i) array_free(array_fetch(array_t*, terms, i));
  array_free(terms);
}

array_t* sugar_single_term(SugarAutomatonNode_ptr n) {
  array_t* term = array_alloc(SugarAutomatonNode_ptr, 1);
  array_insert_last(SugarAutomatonNode_ptr, term, n);
  return term;
}

// Leaves the initial conjunctions alone, so a term holding n must be dropped separately with
// sugar_drop_terms_with, or it keeps a dangling pointer.
void sugar_remove_location(SugarAutomaton_ptr self, SugarAutomatonNode_ptr n) {
  lsGeneric e;
  // Freeing an edge takes out all its occurrences in in_edges, so the first item is fetched anew
  // each round. Self-loops disappear here too, before the out-edges are walked.
  while (lsFirstItem(n->in_edges, &e, nullptr) == LS_OK)
    SugarAutomatonFreeEdge(static_cast<SugarAutomatonEdge_ptr>(e));
  for (auto out : sugar_items<SugarAutomatonEdge_ptr>(n->out_edges)) SugarAutomatonFreeEdge(out);
  sugar_node_array_remove(self->accepting, n);
  SugarAutomatonFreeNode(n);
}

// Interns the name: equal text gives the same pointer, and a new string is added on first use. The
// result belongs to the automaton and lives as long as its symbols list.
char* sugar_symbol(SugarAutomaton_ptr self, const char* name) {
  for (auto s : sugar_items<char*>(self->symbols))
    if (strcmp(s, name) == 0) return s;
  char* copy = util_strsav(name);
  lsNewEnd(self->symbols, copy, nullptr);
  return copy;
}

// Makes the labels of the second automaton independent of the first: each symbol is duplicated
// into it, and literals with the same text are switched to the duplicate. Afterwards the first can
// be freed without leaving those names dangling.
void sugar_copy_symbols(SugarAutomaton_ptr from, SugarAutomaton_ptr to) {
  for (auto s : sugar_items<char*>(from->symbols)) {
    char* copy = util_strsav(s);
    lsNewEnd(to->symbols, copy, nullptr);
    for (auto e : sugar_items<SugarAutomatonEdge_ptr>(to->edges))
      for (int i = 0; i < array_n(e->label); ++i) {
        SugarLabel_ptr l = sugar_label_at(e->label, i);
        if (l->name != nullptr && strcmp(l->name, copy) == 0) l->name = copy;
      }
  }
}

// Frees each initial conjunction that mentions n and closes the gaps. The list may end up empty,
// which leaves the automaton without a starting point.
void sugar_drop_terms_with(SugarAutomaton_ptr self, SugarAutomatonNode_ptr n) {
  int kept = 0;
  for (int i = 0; i < array_n(self->initial); ++i) {
    array_t* term = array_fetch(array_t*, self->initial, i);
    if (sugar_node_array_contains(term, n))
      array_free(term);
    else
      array_insert(array_t*, self->initial, kept++, term);
  }
  self->initial->num = kept;
}

SugarAutomaton_ptr Sugar_AutomatonCreate() {
  SugarAutomaton_ptr self = ALLOC(SugarAutomaton, 1);
  self->name = nullptr;
  self->nodes = lsCreate();
  self->symbols = lsCreate();
  self->edges = lsCreate();
  self->initial = array_alloc(array_t*, 0);
  self->accepting = array_alloc(SugarAutomatonNode_ptr, 0);
  self->next_id = 0;
  return self;
}

// Tears down whole lists without SugarAutomatonFreeEdge, which would search the lists of locations
// already released here. Edge sources and targets dangle by the second loop but are not followed,
// and labels may outlive the symbol strings because freeing a literal does not read its name.
void Sugar_AutomatonFree(SugarAutomaton_ptr self) {
  if (self == nullptr) return;
  if (self->name != nullptr) MMfree(self->name);
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(self->nodes)) {
    lsDestroy(n->in_edges, nullptr);
    lsDestroy(n->out_edges, nullptr);
    MMfree(n);
  }
  lsDestroy(self->nodes, nullptr);
  lsDestroy(self->symbols, MMfree);
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(self->edges)) {
    sugar_label_array_free(e->label);
    lsDestroy(e->targets, nullptr);
    MMfree(e);
  }
  lsDestroy(self->edges, nullptr);
  sugar_free_terms(self->initial);
  array_free(self->accepting);
  MMfree(self);
}

// The new location is neither initial nor accepting and has no edges. Its handle lets
// SugarAutomatonFreeNode unlink it without a search.
SugarAutomatonNode_ptr SugarAutomatonNewNode(SugarAutomaton_ptr self) {
  SugarAutomatonNode_ptr n = ALLOC(SugarAutomatonNode, 1);
  n->id = self->next_id++;
  n->in_edges = lsCreate();
  n->out_edges = lsCreate();
  lsNewEnd(self->nodes, n, &n->handle);
  n->aux_array1 = nullptr;
  n->aux_array2 = nullptr;
  n->mark = nullptr;
  return n;
}

// The equal-edge test of SugarAutomatonNewEdge: the same source, the same
// targets counted with multiplicity, and literals that match either all
// pairwise or one named match per requested literal.
static bool same_edge(SugarAutomatonEdge_ptr e, SugarAutomatonNode_ptr source, array_t* targets,
                      array_t* labels) {
  if (e->source != source || lsLength(e->targets) != array_n(targets)) return false;
  const auto edge_targets = sugar_items<SugarAutomatonNode_ptr>(e->targets);
  // Counts equal pairs over both target lists. When neither list repeats a location, the total
  // reaches the request's size exactly if both hold the same locations, in whatever order.
  int matches = 0;
  for (int i = 0; i < array_n(targets); ++i)
    for (auto t : edge_targets) matches += t == array_fetch(SugarAutomatonNode_ptr, targets, i);
  if (matches != array_n(targets)) return false;
  if (array_n(e->label) != array_n(labels)) return false;
  // With one literal on each side, all_equal is plain equality. With several distinct names it
  // fails, and named_pairs decides: p, !q against !q, p gives two equal named pairs for two
  // literals, so the order does not matter.
  bool all_equal = true;
  int named_pairs = 0;
  for (int i = 0; i < array_n(labels); ++i) {
    SugarLabel_ptr r = sugar_label_at(labels, i);
    for (int j = 0; j < array_n(e->label); ++j) {
      SugarLabel_ptr l = sugar_label_at(e->label, j);
      const bool equal = sugar_label_equal(r, l);
      all_equal = all_equal && equal;
      named_pairs += equal && r->name != nullptr;
    }
  }
  return all_equal || named_pairs == array_n(labels);
}

// Copies targets and label, so callers keep their arrays and may even pass the label of an
// existing edge. The literal names are still shared and must belong to a symbols list that
// outlives the edge. With mode 1 or more the result can be null, which means an equal edge is
// already there.
SugarAutomatonEdge_ptr SugarAutomatonNewEdge(SugarAutomaton_ptr self, SugarAutomatonNode_ptr source,
                                             array_t* targets, array_t* labels, int mode) {
  array_t* t = array_alloc(SugarAutomatonNode_ptr, array_n(targets));
  for (int i = 0; i < array_n(targets); ++i) {
    SugarAutomatonNode_ptr x = array_fetch(SugarAutomatonNode_ptr, targets, i);
    if (mode < 2 || !sugar_node_array_contains(t, x))
      array_insert_last(SugarAutomatonNode_ptr, t, x);
  }
  // A request without literals stands for TRUE, also in the equality test.
  array_t* request = array_n(labels) > 0 ? labelDup(labels) : array_alloc(SugarLabel_ptr, 1);
  if (array_n(request) == 0)
    array_insert_last(SugarLabel_ptr, request, SugarLabel_create(nullptr, 0));
  if (mode >= 1) {
    for (auto e : sugar_items<SugarAutomatonEdge_ptr>(self->edges)) {
      if (same_edge(e, source, t, request)) {
        array_free(t);
        sugar_label_array_free(request);
        return nullptr;
      }
    }
  }
  SugarAutomatonEdge_ptr e = ALLOC(SugarAutomatonEdge, 1);
  lsNewEnd(self->edges, e, &e->handle);
  e->label = request;
  e->source = source;
  e->targets = lsCreate();
  lsNewEnd(source->out_edges, e, nullptr);
  // A target listed twice receives the edge twice in its in_edges; SugarAutomatonFreeEdge relies
  // on this one-to-one match when it unlinks.
  for (int i = 0; i < array_n(t); ++i) {
    SugarAutomatonNode_ptr x = array_fetch(SugarAutomatonNode_ptr, t, i);
    lsNewEnd(e->targets, x, nullptr);
    lsNewEnd(x->in_edges, e, nullptr);
  }
  array_free(t);
  return e;
}

// Starts from a copy of b and folds in the literals of a one by one. Merging p into TRUE gives p,
// p into q gives q, p, and p into !p collapses to a single FALSE. The result's names still point
// to the strings of a and b.
array_t* SugarAutomatonMergeLabelArray(array_t* a, array_t* b) {
  array_t* res = labelDup(b);
  bool is_false = false;
  for (int i = 0; i < array_n(a) && !is_false; ++i) {
    SugarLabel_ptr x = sugar_label_at(a, i);
    if (x->name == nullptr) {
      if (x->negated != 0) {
        is_false = true;
      } else {
        // TRUE adds nothing, but a FALSE already in the result must still be noticed, since this
        // literal takes no part in the comparison below.
        for (int j = 0; j < array_n(res); ++j) {
          SugarLabel_ptr r = sugar_label_at(res, j);
          is_false = is_false || (r->name == nullptr && r->negated != 0);
        }
      }
      continue;
    }
    bool overwrote = false;
    bool present = false;
    for (int j = 0; j < array_n(res); ++j) {
      SugarLabel_ptr r = sugar_label_at(res, j);
      // A TRUE in the result is replaced by the named literal rather than kept beside it, so no
      // separate append is needed.
      if (r->name == nullptr) {
        if (r->negated == 0) {
          r->name = x->name;
          r->negated = x->negated;
          overwrote = true;
        } else {
          is_false = true;
        }
      } else if (strcmp(r->name, x->name) == 0) {
        if (r->negated == x->negated)
          present = true;
        else
          is_false = true;
      }
    }
    if (!overwrote && !present) array_insert_last(SugarLabel_ptr, res, sugar_label_copy(x));
  }
  // A contradiction discards everything gathered so far, so that callers see one unnamed negated
  // literal instead of a mixed label.
  if (is_false) {
    sugar_label_array_free(res);
    res = array_alloc(SugarLabel_ptr, 1);
    array_insert_last(SugarLabel_ptr, res, SugarLabel_create(nullptr, 1));
  }
  return res;
}

// For sorting arrays of locations: the arguments point to the elements, not to the locations.
// Numbers are handed out from 0 upwards, so the difference does not overflow.
int SugarCompareNodeID(const void* a, const void* b) {
  return (*static_cast<SugarAutomatonNode_ptr const*>(a))->id -
         (*static_cast<SugarAutomatonNode_ptr const*>(b))->id;
}

// Removes the first item of list holding data.
void sugar_list_remove_first(lsList list, void* data) {
  lsGen gen = lsStart(list);
  lsGeneric item;
  lsHandle handle;
  while (lsNext(gen, &item, &handle) == LS_OK) {
    if (item == data) {
      // The generator is closed before the item goes, so it is not left standing on a removed
      // item.
      lsFinish(gen);
      lsRemoveItem(handle, nullptr);
      return;
    }
  }
  lsFinish(gen);
}

// Unlinks the edge everywhere before releasing it. Targets are visited once per occurrence and
// each visit removes one in_edges item, so a repeated target is fully cleared.
void SugarAutomatonFreeEdge(SugarAutomatonEdge_ptr edge) {
  sugar_label_array_free(edge->label);
  sugar_list_remove_first(edge->source->out_edges, edge);
  for (auto t : sugar_items<SugarAutomatonNode_ptr>(edge->targets))
    sugar_list_remove_first(t->in_edges, edge);
  lsDestroy(edge->targets, nullptr);
  lsRemoveItem(edge->handle, nullptr);
  MMfree(edge);
}

// Does nothing while an edge still enters the location, a self-loop included; callers remove those
// edges first. References from the accepting or initial arrays are not cleaned up here.
void SugarAutomatonFreeNode(SugarAutomatonNode_ptr node) {
  if (lsLength(node->in_edges) != 0) return;
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(node->out_edges)) SugarAutomatonFreeEdge(e);
  lsDestroy(node->in_edges, nullptr);
  lsDestroy(node->out_edges, nullptr);
  lsRemoveItem(node->handle, nullptr);
  MMfree(node);
}

// Sorting puts constants first and equal names side by side, and array_uniq drops exact repeats,
// so two neighbours with one name must differ in sign. For p and !p the second one met reports the
// conflict; out may by then hold literals copied earlier, so its content counts only when the
// result is 0.
int conflictc(array_t* a, array_t* b, array_t* out) {
  array_t* all = array_join(a, b);
  array_sort(all, compareLabelNew);
  array_uniq(all, compareLabelNew, nullptr);
  int conflict = 0;
  SugarLabel_ptr previous = nullptr;
  for (int i = 0; i < array_n(all) && conflict == 0; ++i) {
    SugarLabel_ptr l = sugar_label_at(all, i);
    if (l->name == nullptr) {
      conflict = l->negated != 0;
      continue;
    }
    if (previous != nullptr && strcmp(previous->name, l->name) == 0)
      conflict = 1;
    else if (out != nullptr)
      array_insert_last(SugarLabel_ptr, out, sugar_label_copy(l));
    previous = l;
  }
  // No named literal was seen, so the conjunction is TRUE and gets an explicit literal, because a
  // label may not be empty.
  if (conflict == 0 && out != nullptr && previous == nullptr)
    array_insert_last(SugarLabel_ptr, out, SugarLabel_create(nullptr, 0));
  // The joined array shares its records with a and b, so just the array is released.
  array_free(all);
  return conflict;
}

// Makes new records with shared names, so changing a literal of the copy leaves the original label
// intact.
array_t* labelDup(array_t* label) {
  array_t* copy = array_alloc(SugarLabel_ptr, array_n(label));
  for (int i = 0; i < array_n(label); ++i)
    array_insert_last(SugarLabel_ptr, copy, sugar_label_copy(sugar_label_at(label, i)));
  return copy;
}

// Translates locations to whatever their aux_array1 holds, keeping order and repeats. That field
// must have been filled for each listed location beforehand.
lsList destinationDup(lsList nodes) {
  lsList copy = lsCreate();
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(nodes)) lsNewEnd(copy, n->aux_array1, nullptr);
  return copy;
}

static SugarLabel_ptr label_of(const void* element) {
  return *static_cast<SugarLabel_ptr const*>(element);
}

// Orders constants before names, names by text, and the negated form before the plain one: FALSE,
// TRUE, !p, p, !q. Only literals equal in name and sign compare as 0.
int compareLabelNew(const void* pa, const void* pb) {
  SugarLabel_ptr a = label_of(pa);
  SugarLabel_ptr b = label_of(pb);
  if ((a->name == nullptr) != (b->name == nullptr)) return a->name == nullptr ? -1 : 1;
  if (a->name != nullptr) {
    const int by_name = strcmp(a->name, b->name);
    if (by_name != 0) return by_name;
  }
  return (b->negated != 0) - (a->negated != 0);
}

// Unlike compareLabelNew, it ignores the sign of named literals, so p and !p compare as 0 while
// TRUE and FALSE stay distinct.
int compareLabel(const void* pa, const void* pb) {
  SugarLabel_ptr a = label_of(pa);
  SugarLabel_ptr b = label_of(pb);
  if ((a->name == nullptr) != (b->name == nullptr)) return a->name == nullptr ? -1 : 1;
  if (a->name != nullptr) return strcmp(a->name, b->name);
  return (b->negated != 0) - (a->negated != 0);
}

// A null location ties with everything, which avoids a dereference but gives no consistent order
// when nulls are mixed with real locations.
static int node_order(SugarAutomatonNode_ptr a, SugarAutomatonNode_ptr b) {
  return a == nullptr || b == nullptr ? 0 : a->id - b->id;
}

int compareVertex(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) return 0;
  return node_order(*static_cast<SugarAutomatonNode_ptr const*>(a),
                    *static_cast<SugarAutomatonNode_ptr const*>(b));
}

int lsCompareVertex(lsGeneric a, lsGeneric b) {
  return node_order(static_cast<SugarAutomatonNode_ptr>(a), static_cast<SugarAutomatonNode_ptr>(b));
}

// Orders by address through std::less, which is defined for unrelated pointers where a plain
// comparison is not. This suits grouping equal edges, but the order can change from run to run.
int compareEdge(const void* a, const void* b) {
  const auto x = *static_cast<SugarAutomatonEdge_ptr const*>(a);
  const auto y = *static_cast<SugarAutomatonEdge_ptr const*>(b);
  if (x == y) return 0;
  return std::less<SugarAutomatonEdge_ptr>()(x, y) ? -1 : 1;
}

// Locations and edges change lists without being copied, so pointers to them stay valid.
void SugarAutomatonMoveRightToLeft(SugarAutomaton_ptr left, SugarAutomaton_ptr right) {
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(right->nodes)) {
    // The handle must be renewed, since the old one belongs to a list destroyed below. Numbers
    // continue from the left side: with next_id 5, right's three locations become 5, 6 and 7.
    lsNewEnd(left->nodes, n, &n->handle);
    n->id = left->next_id++;
  }
  // With p on the left and p, q on the right, q moves over and right's p is set aside. It cannot
  // be freed yet, because moved labels still point to it.
  std::vector<char*> duplicates;
  for (auto s : sugar_items<char*>(right->symbols)) {
    bool found = false;
    for (auto l : sugar_items<char*>(left->symbols)) found = found || strcmp(l, s) == 0;
    if (found)
      duplicates.push_back(s);
    else
      lsNewEnd(left->symbols, s, nullptr);
  }
  // Taken after the symbols have moved, so it covers each name a moved literal can carry, and
  // every literal ends up on the string that left owns.
  const auto names = sugar_items<char*>(left->symbols);
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(right->edges)) {
    for (auto s : names) {
      for (int i = 0; i < array_n(e->label); ++i) {
        SugarLabel_ptr l = sugar_label_at(e->label, i);
        if (l->name != nullptr && strcmp(l->name, s) == 0) l->name = s;
      }
    }
    lsNewEnd(left->edges, e, &e->handle);
  }
  // No moved literal refers to the duplicate names any more.
  for (auto s : duplicates) MMfree(s);
  // The items now belong to left, so just the list cells are released.
  lsDestroy(right->nodes, nullptr);
  lsDestroy(right->symbols, nullptr);
  lsDestroy(right->edges, nullptr);
  if (right->name != nullptr) MMfree(right->name);
  MMfree(right);
}

// One location that is both initial and accepting and has no edges: the empty word is accepted,
// and any letter leaves the run without a move.
SugarAutomaton_ptr SugarAutomatonEpsilon() {
  SugarAutomaton_ptr self = Sugar_AutomatonCreate();
  SugarAutomatonNode_ptr n = SugarAutomatonNewNode(self);
  array_insert_last(array_t*, self->initial, sugar_single_term(n));
  array_insert_last(SugarAutomatonNode_ptr, self->accepting, n);
  return self;
}
