// The elementary automata and the unary and two-operand constructions the
// PSL translation combines.
#include <algorithm>
#include <cstring>

#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"

namespace {

// Builds automata for single literals and combines them into repetition, conjunction, disjunction,
// concatenation and until. Most combinations reuse the operands' locations and add edges, or
// rearrange the initial and accepting arrays, before b is absorbed through move_rest.
// Concatenation works on b's first moves: fresh initial copies are made, their out-edges are
// combined and attached to a, and the copies are then deleted. Names attached to a are interned
// there first, because b's symbols may be freed. Until is a chain of two concatenations whose
// accepting sets are swapped in between.
array_t* one_literal(char* name, int32_t negated) {
  array_t* label = array_alloc(SugarLabel_ptr, 1);
  array_insert_last(SugarLabel_ptr, label, SugarLabel_create(name, negated));
  return label;
}

array_t* no_literal() {
  return array_alloc(SugarLabel_ptr, 0);
}

// An edge to one target; the label array is consumed.
void add_edge_to(SugarAutomaton_ptr a, SugarAutomatonNode_ptr source, SugarAutomatonNode_ptr target,
                 array_t* label, int mode) {
  // SugarAutomatonNewEdge copies both arrays, so they can be released whether or not an edge was
  // made.
  array_t* targets = sugar_single_term(target);
  SugarAutomatonNewEdge(a, source, targets, label, mode);
  array_free(targets);
  sugar_label_array_free(label);
}

// Requires at least one initial conjunction with at least one location; neither is checked.
SugarAutomatonNode_ptr first_initial(SugarAutomaton_ptr a) {
  return array_fetch(SugarAutomatonNode_ptr, array_fetch(array_t*, a->initial, 0), 0);
}

// Releases b's initial and accepting arrays and moves it into a.
void move_rest(SugarAutomaton_ptr a, SugarAutomaton_ptr b) {
  // These arrays must go first, because SugarAutomatonMoveRightToLeft frees b's record without
  // releasing them. The locations they list survive in a, but b itself is invalid afterwards.
  sugar_free_terms(b->initial);
  array_free(b->accepting);
  SugarAutomatonMoveRightToLeft(a, b);
}

// Matches one edge between two locations over one symbol. An automaton made from a constant has no
// symbol and fails the test, as does one with an added loop. The literal can still be a constant,
// since p combined with !p rewrites the literal but keeps the symbol.
bool is_single_literal_shape(SugarAutomaton_ptr a) {
  return lsLength(a->nodes) == 2 && lsLength(a->symbols) == 1 && lsLength(a->edges) == 1;
}

SugarAutomatonEdge_ptr only_edge(SugarAutomaton_ptr a) {
  lsGeneric e;
  lsFirstItem(a->edges, &e, nullptr);
  return static_cast<SugarAutomatonEdge_ptr>(e);
}

bool is_false(SugarLabel_ptr l) {
  return l->name == nullptr && l->negated != 0;
}
bool is_true(SugarLabel_ptr l) {
  return l->name == nullptr && l->negated == 0;
}

// Overwrites the literal in place, so name must already belong to the automaton that owns the
// edge.
void set_literal(SugarLabel_ptr l, char* name, int32_t negated) {
  l->name = name;
  l->negated = negated;
}

// The shortcut of conjunction and disjunction for two one-literal automata:
// the literals are combined on A's single edge.
void combine_single_literals(SugarAutomaton_ptr a, SugarAutomaton_ptr b, bool conjunction) {
  // Names from b pass through sugar_symbol before they are stored, because b and its strings are
  // freed at the end.
  SugarLabel_ptr x = sugar_label_at(only_edge(a)->label, 0);
  SugarLabel_ptr y = sugar_label_at(only_edge(b)->label, 0);
  if (conjunction) {
    // FALSE absorbs whatever y is, so this case changes nothing; TRUE just takes over y.
    if (is_false(x)) {
    } else if (is_true(x)) {
      if (y->name != nullptr)
        set_literal(x, sugar_symbol(a, y->name), y->negated);
      else if (is_false(y))
        set_literal(x, nullptr, 1);
    } else if (y->name == nullptr) {
      if (is_false(y)) set_literal(x, nullptr, 1);
    } else if (strcmp(x->name, y->name) == 0) {
      // The same atom with opposite signs, p and !p, cannot hold on one letter; with equal signs x
      // already says it all.
      if (x->negated != y->negated) set_literal(x, nullptr, 1);
    } else {
      // A label is a conjunction, so p and q become two literals of the one edge.
      array_insert_last(SugarLabel_ptr, only_edge(a)->label,
                        SugarLabel_create(sugar_symbol(a, y->name), y->negated));
    }
  } else {
    // The mirror image of the conjunction: FALSE takes over y and TRUE absorbs it.
    if (is_false(x)) {
      if (y->name != nullptr)
        set_literal(x, sugar_symbol(a, y->name), y->negated);
      else if (is_true(y))
        set_literal(x, nullptr, 0);
    } else if (is_true(x)) {
    } else if (y->name == nullptr) {
      if (is_true(y)) set_literal(x, nullptr, 0);
    } else if (strcmp(x->name, y->name) == 0) {
      // Either p or !p holds on each letter, so the literal becomes TRUE.
      if (x->negated != y->negated) set_literal(x, nullptr, 0);
    } else {
      // One label cannot express p or q, so the second literal gets a parallel edge from the same
      // initial location to the accepting one.
      array_t* label = one_literal(sugar_symbol(a, y->name), y->negated);
      SugarAutomatonNewEdge(a, first_initial(a), a->accepting, label, 0);
      sugar_label_array_free(label);
    }
  }
  Sugar_AutomatonFree(b);
}

// One combination of out-edges, one per location of a conjunction.
struct Move {
  std::vector<SugarAutomatonEdge_ptr> edges;
};

// Every combination of one out-edge per location of term; none when some
// location has no out-edge.
std::vector<Move> first_moves(array_t* term) {
  // Seeded with one empty move, which each location multiplies by its out-edges: 2 and 3 out-edges
  // give 6 moves. A location without out-edges leaves next empty and wipes out all combinations,
  // while an empty term keeps the single empty move.
  std::vector<Move> moves(1);
  for (int i = 0; i < array_n(term); ++i) {
    SugarAutomatonNode_ptr y = array_fetch(SugarAutomatonNode_ptr, term, i);
    std::vector<Move> next;
    for (auto e : sugar_items<SugarAutomatonEdge_ptr>(y->out_edges)) {
      for (const Move& m : moves) {
        Move longer = m;
        longer.edges.push_back(e);
        next.push_back(longer);
      }
    }
    moves.swap(next);
  }
  return moves;
}

// The label of a move merged into start (consumed); a new array whose names
// are a's.
array_t* move_label(SugarAutomaton_ptr a, const Move& m, array_t* start) {
  // Each merge returns a new array and the previous one is freed, so start must not be used again
  // by the caller. Contradictory edges yield the single literal FALSE.
  array_t* label = start;
  for (auto e : m.edges) {
    array_t* merged = SugarAutomatonMergeLabelArray(e->label, label);
    sugar_label_array_free(label);
    label = merged;
  }
  // The merged literals may still name b's strings, which can disappear when b is absorbed. Only
  // the new records change, so the labels of the original edges stay as they were.
  for (int i = 0; i < array_n(label); ++i) {
    SugarLabel_ptr l = sugar_label_at(label, i);
    if (l->name != nullptr) l->name = sugar_symbol(a, l->name);
  }
  return label;
}

void append_targets(array_t* targets, SugarAutomatonEdge_ptr e) {
  for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets))
    array_insert_last(SugarAutomatonNode_ptr, targets, t);
}

// Appends to the given array and returns the same one. Locations may repeat; callers pass mode 2
// to SugarAutomatonNewEdge, which drops the repeats.
array_t* move_targets(const Move& m, array_t* targets) {
  for (auto e : m.edges) append_targets(targets, e);
  return targets;
}

bool in_some_term(array_t* terms, SugarAutomatonNode_ptr n) {
  for (int i = 0; i < array_n(terms); ++i)
    if (sugar_node_array_contains(array_fetch(array_t*, terms, i), n)) return true;
  return false;
}

// Replaces b's initial locations by fresh copies no edge enters.
void fresh_initial_copies(SugarAutomaton_ptr b) {
  array_t* fresh = array_alloc(array_t*, array_n(b->initial));
  for (int i = 0; i < array_n(b->initial); ++i) {
    array_t* term = array_fetch(array_t*, b->initial, i);
    array_t* copy = array_alloc(SugarAutomatonNode_ptr, array_n(term));
    for (int j = 0; j < array_n(term); ++j) {
      SugarAutomatonNode_ptr x = array_fetch(SugarAutomatonNode_ptr, term, j);
      // A self-loop on x becomes an edge from x2 to x, so nothing enters x2 and it can be removed
      // later while x remains for re-entry. A location in two conjunctions gets one copy for each.
      SugarAutomatonNode_ptr x2 = SugarAutomatonNewNode(b);
      // The copy inherits acceptance, which is how SugarAutomatonConcat later sees that b can stop
      // at its start.
      if (sugar_is_accepting(b, x)) array_insert_last(SugarAutomatonNode_ptr, b->accepting, x2);
      for (auto e : sugar_items<SugarAutomatonEdge_ptr>(x->out_edges)) {
        array_t* targets = sugar_node_array_from_list(e->targets);
        SugarAutomatonNewEdge(b, x2, targets, e->label, 0);
        array_free(targets);
      }
      array_insert_last(SugarAutomatonNode_ptr, copy, x2);
    }
    array_insert_last(array_t*, fresh, copy);
  }
  sugar_free_terms(b->initial);
  b->initial = fresh;
}

// The list is read afresh each round, as one freed edge can take several items out of it.
void remove_entering_edges(SugarAutomatonNode_ptr f) {
  lsGeneric e;
  while (lsFirstItem(f->in_edges, &e, nullptr) == LS_OK)
    SugarAutomatonFreeEdge(static_cast<SugarAutomatonEdge_ptr>(e));
}

// Drops the initial conjunctions holding f when some, but not all, hold it.
void drop_some_terms_with(SugarAutomaton_ptr a, SugarAutomatonNode_ptr f) {
  int with = 0;
  for (int i = 0; i < array_n(a->initial); ++i)
    with += sugar_node_array_contains(array_fetch(array_t*, a->initial, i), f);
  // When all conjunctions hold f they are kept, so this clean-up does not leave the automaton
  // without an initial one.
  if (with != 0 && with != array_n(a->initial)) sugar_drop_terms_with(a, f);
}

// Lets b start on the very letter that completes a: each edge entering an accepting location is
// joined with each first move of b. If an edge reads p and a move reads q, the new edge reads p,
// q. Mode 1 leads just to the move's targets; higher modes also keep the edge's own targets, so
// a's side continues in parallel.
void overlap_moves(SugarAutomaton_ptr a, const std::vector<Move>& moves, int mode) {
  array_t* accepting = array_dup(a->accepting);
  for (int i = 0; i < array_n(accepting); ++i) {
    SugarAutomatonNode_ptr f = array_fetch(SugarAutomatonNode_ptr, accepting, i);
    // Taken before any edge is added, since new edges of the higher modes enter f again and must
    // not be extended twice in this pass. The search removes repeats, because in_edges lists an
    // edge once per occurrence.
    std::vector<SugarAutomatonEdge_ptr> entering;
    for (auto e : sugar_items<SugarAutomatonEdge_ptr>(f->in_edges))
      if (std::find(entering.begin(), entering.end(), e) == entering.end()) entering.push_back(e);
    for (auto e : entering) {
      for (const Move& m : moves) {
        array_t* label = move_label(a, m, labelDup(e->label));
        array_t* targets = array_alloc(SugarAutomatonNode_ptr, 0);
        if (mode >= 2) append_targets(targets, e);
        move_targets(m, targets);
        SugarAutomatonNewEdge(a, e->source, targets, label, 2);
        array_free(targets);
        sugar_label_array_free(label);
      }
    }
    // The unextended edges go, so f cannot be entered without starting b as well. When b has no
    // first move, nothing replaces them.
    if (mode >= 2)
      for (auto e : entering) SugarAutomatonFreeEdge(e);
    // SugarAutomatonConcat takes acceptance away from f afterwards, so without out-edges it is a
    // dead end, and the edges into it cannot lead to an accepted word.
    if (lsLength(f->out_edges) == 0) {
      remove_entering_edges(f);
      drop_some_terms_with(a, f);
    }
  }
  array_free(accepting);
}

}  // namespace

// Accepts words of exactly one letter satisfying the literal; a null name gives the constant TRUE
// or FALSE. With loop set, any further letters are accepted too.
SugarAutomaton_ptr SugarAutomatonIdentifier(const char* name, int32_t negated, int loop) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  char* copy = name == nullptr ? nullptr : sugar_symbol(a, name);
  SugarAutomatonNode_ptr s = SugarAutomatonNewNode(a);
  SugarAutomatonNode_ptr t = SugarAutomatonNewNode(a);
  add_edge_to(a, s, t, one_literal(copy, negated), 0);
  array_insert_last(array_t*, a->initial, sugar_single_term(s));
  array_insert_last(SugarAutomatonNode_ptr, a->accepting, t);
  if (loop != 0) SugarAutomatonNewEdgeLoop(a, t);
  return a;
}

// The single location is initial and accepting, so the automaton accepts words in which each
// letter satisfies the literal, the empty word included.
SugarAutomaton_ptr SugarAutomatonSelfLoopIdentifier(const char* name, int32_t negated) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  char* copy = name == nullptr ? nullptr : sugar_symbol(a, name);
  SugarAutomatonNode_ptr s = SugarAutomatonNewNode(a);
  add_edge_to(a, s, s, one_literal(copy, negated), 0);
  array_insert_last(array_t*, a->initial, sugar_single_term(s));
  array_insert_last(SugarAutomatonNode_ptr, a->accepting, s);
  return a;
}

// The empty label becomes TRUE in SugarAutomatonNewEdge. Returns null when the location already
// has such a loop.
SugarAutomatonEdge_ptr SugarAutomatonNewEdgeLoop(SugarAutomaton_ptr self,
                                                 SugarAutomatonNode_ptr node) {
  array_t* targets = sugar_single_term(node);
  array_t* label = no_literal();
  SugarAutomatonEdge_ptr e = SugarAutomatonNewEdge(self, node, targets, label, 1);
  array_free(label);
  array_free(targets);
  return e;
}

// Adds a location that restarts the automaton after each letter while staying active itself.
SugarAutomaton_ptr SugarAutomatonAlways(SugarAutomaton_ptr self) {
  SugarAutomatonNode_ptr n = SugarAutomatonNewNode(self);
  array_t* label = no_literal();
  for (int i = 0; i < array_n(self->initial); ++i) {
    array_t* term = array_fetch(array_t*, self->initial, i);
    // n joins the conjunction before the edge is made, so the edge's targets include n. From s the
    // initial term becomes s, n, and n reads any letter into s, n again.
    array_insert_last(SugarAutomatonNode_ptr, term, n);
    SugarAutomatonNewEdge(self, n, term, label, 0);
  }
  array_free(label);
  array_insert_last(SugarAutomatonNode_ptr, self->accepting, n);
  return self;
}

// The new location waits under a TRUE loop and may start the automaton after any letter. It is not
// accepting, so waiting alone does not accept a word.
SugarAutomaton_ptr SugarAutomatonEventually(SugarAutomaton_ptr self) {
  SugarAutomatonNode_ptr n = SugarAutomatonNewNode(self);
  array_t* label = no_literal();
  add_edge_to(self, n, n, no_literal(), 0);
  for (int i = 0; i < array_n(self->initial); ++i)
    SugarAutomatonNewEdge(self, n, array_fetch(array_t*, self->initial, i), label, 0);
  array_free(label);
  // Added after the loop above, which would otherwise also create an edge from n to its own
  // conjunction. The old conjunctions remain and cover a start at the first letter.
  array_insert_last(array_t*, self->initial, sugar_single_term(n));
  return self;
}

// Gives each accepting location copies of the out-edges of the initial locations, so a new round
// can begin where one ended. Mode 1 avoids a second equal edge.
void SugarAutomatonPlus(SugarAutomaton_ptr self) {
  struct Pair {
    array_t* targets;
    array_t* label;
  };
  // Collected before any edge is added, because an accepting location may also be initial and its
  // out_edges would grow during the walk. The targets are owned copies; the labels are borrowed
  // from edges that stay in place.
  std::vector<Pair> pairs;
  for (int i = 0; i < array_n(self->initial); ++i) {
    array_t* term = array_fetch(array_t*, self->initial, i);
    for (int j = 0; j < array_n(term); ++j)
      for (auto e : sugar_items<SugarAutomatonEdge_ptr>(
               array_fetch(SugarAutomatonNode_ptr, term, j)->out_edges))
        pairs.push_back({sugar_node_array_from_list(e->targets), e->label});
  }
  array_t* accepting = array_dup(self->accepting);
  for (int i = 0; i < array_n(accepting); ++i)
    for (const Pair& p : pairs)
      SugarAutomatonNewEdge(self, array_fetch(SugarAutomatonNode_ptr, accepting, i), p.targets,
                            p.label, 1);
  array_free(accepting);
  for (const Pair& p : pairs) array_free(p.targets);
}

// Repetition first, while accepting still marks the ends of complete rounds; making the initial
// locations accepting then adds the empty word.
void SugarAutomatonStar(SugarAutomaton_ptr self) {
  SugarAutomatonPlus(self);
  for (int i = 0; i < array_n(self->initial); ++i) {
    array_t* term = array_fetch(array_t*, self->initial, i);
    for (int j = 0; j < array_n(term); ++j)
      array_insert_last(SugarAutomatonNode_ptr, self->accepting,
                        array_fetch(SugarAutomatonNode_ptr, term, j));
  }
}

// Chains any number of letters without name and one letter with it, so the words end at its first
// occurrence: !p, !p, p is accepted, p, p is not.
SugarAutomaton_ptr SugarAutomatonGoto(const char* name) {
  SugarAutomaton_ptr x = SugarAutomatonIdentifier(name, 0, 0);
  SugarAutomaton_ptr y = SugarAutomatonIdentifier(name, 1, 0);
  SugarAutomatonStar(y);
  SugarAutomatonConcat(y, x, 0);
  return y;
}

void SugarAutomatonAndEq(SugarAutomaton_ptr a, SugarAutomaton_ptr b) {
  if (is_single_literal_shape(a) && is_single_literal_shape(b)) {
    combine_single_literals(a, b, true);
    return;
  }
  // Both operands must run on the same word, so each alternative of a is paired with each of b: 2
  // and 3 conjunctions give 6. If either has none, so does the result.
  array_t* initial = array_alloc(array_t*, 0);
  for (int i = 0; i < array_n(a->initial); ++i) {
    for (int j = 0; j < array_n(b->initial); ++j) {
      array_t* both =
          array_join(array_fetch(array_t*, a->initial, i), array_fetch(array_t*, b->initial, j));
      array_insert_last(array_t*, initial, both);
    }
  }
  sugar_free_terms(a->initial);
  a->initial = initial;
  array_append(a->accepting, b->accepting);
  move_rest(a, b);
}

void SugarAutomatonOr(SugarAutomaton_ptr a, SugarAutomaton_ptr b) {
  if (is_single_literal_shape(a) && is_single_literal_shape(b)) {
    combine_single_literals(a, b, false);
    return;
  }
  // The conjunctions are duplicated because move_rest frees b's own arrays.
  for (int j = 0; j < array_n(b->initial); ++j)
    array_insert_last(array_t*, a->initial, array_dup(array_fetch(array_t*, b->initial, j)));
  array_append(a->accepting, b->accepting);
  move_rest(a, b);
}

// Joins b behind a using b's first moves. The moves point to edges of the fresh copies, so they
// must be used up before the copies are deleted.
void SugarAutomatonConcat(SugarAutomaton_ptr a, SugarAutomaton_ptr b, int mode) {
  fresh_initial_copies(b);
  std::vector<Move> moves;
  for (int i = 0; i < array_n(b->initial); ++i)
    for (const Move& m : first_moves(array_fetch(array_t*, b->initial, i))) moves.push_back(m);
  if (mode == 0) {
    for (const Move& m : moves) {
      // Starts from TRUE, since no letter of a is shared: b's first letter is read from a's
      // accepting location. The targets still belong to b at this point and come over with
      // move_rest.
      array_t* label = move_label(a, m, one_literal(nullptr, 0));
      array_t* targets = move_targets(m, array_alloc(SugarAutomatonNode_ptr, 0));
      for (int i = 0; i < array_n(a->accepting); ++i)
        SugarAutomatonNewEdge(a, array_fetch(SugarAutomatonNode_ptr, a->accepting, i), targets,
                              label, 2);
      array_free(targets);
      sugar_label_array_free(label);
    }
  } else {
    overlap_moves(a, moves, mode);
  }
  array_t* rest = array_alloc(SugarAutomatonNode_ptr, 0);
  bool accepts_empty = false;
  for (int i = 0; i < array_n(b->accepting); ++i) {
    SugarAutomatonNode_ptr f = array_fetch(SugarAutomatonNode_ptr, b->accepting, i);
    // After the fresh copies, b's conjunctions hold copies only, so this finds an accepting
    // initial location. It is left out of rest because the copy is about to be freed.
    if (in_some_term(b->initial, f))
      accepts_empty = true;
    else
      array_insert_last(SugarAutomatonNode_ptr, rest, f);
  }
  // The fresh copies: no edge enters them, so they go with their out-edges.
  array_t* copies = array_alloc(SugarAutomatonNode_ptr, 0);
  for (int i = 0; i < array_n(b->initial); ++i) {
    array_t* term = array_fetch(array_t*, b->initial, i);
    for (int j = 0; j < array_n(term); ++j) {
      SugarAutomatonNode_ptr x = array_fetch(SugarAutomatonNode_ptr, term, j);
      if (!sugar_node_array_contains(copies, x))
        array_insert_last(SugarAutomatonNode_ptr, copies, x);
    }
  }
  // b's initial and accepting arrays keep stale pointers from here on; move_rest frees the arrays
  // without following them.
  for (int i = 0; i < array_n(copies); ++i)
    SugarAutomatonFreeNode(array_fetch(SugarAutomatonNode_ptr, copies, i));
  array_free(copies);
  // In plain concatenation b may add no letter, so the ends of a stay accepting too. The
  // overlapping modes share a letter with b, so there acceptance rests with b's remaining
  // locations.
  if (mode == 0 && accepts_empty) {
    array_append(a->accepting, rest);
    array_free(rest);
  } else {
    array_free(a->accepting);
    a->accepting = rest;
  }
  move_rest(a, b);
}

// First runs a at each waiting step, then lets b follow from the start or from any later waiting
// step.
SugarAutomaton_ptr SugarAutomatonUntil(SugarAutomaton_ptr a, SugarAutomaton_ptr b, int strong) {
  SugarAutomaton_ptr u = SugarAutomatonIdentifier(nullptr, 0, 0);
  // Now s reads any letter into t, and t loops on any letter: s is the start and t means still
  // waiting for b.
  SugarAutomatonPlus(u);
  SugarAutomatonNode_ptr s = first_initial(u);
  SugarAutomatonNode_ptr t = array_fetch(SugarAutomatonNode_ptr, u->accepting, 0);
  // Remembers s and t before the first concatenation replaces the accepting array; they are the
  // places where b may begin.
  array_t* p = sugar_single_term(s);
  array_append(p, u->accepting);
  // Mode 2 ties a start of a to each letter entering t and keeps t active, so a has to hold at
  // each waiting position.
  SugarAutomatonConcat(u, a, 2);
  // a's accepting locations are set aside, and the waiting places take their role so that b is
  // attached there. From s, b can begin at once without a.
  array_t* saved = u->accepting;
  u->accepting = p;
  SugarAutomatonConcat(u, b, 0);
  array_append(saved, u->accepting);
  array_free(u->accepting);
  // The second concatenation keeps s and t accepting if b can stop at its start. s is removed in
  // either case, so it does not accept the empty word.
  sugar_node_array_remove(saved, s);
  // The strong form may not end while waiting, so t is not accepting; the weak form may, so t is
  // added unless already present.
  if (strong != 0)
    sugar_node_array_remove(saved, t);
  else if (!sugar_node_array_contains(saved, t))
    array_insert_last(SugarAutomatonNode_ptr, saved, t);
  u->accepting = saved;
  return u;
}
