/*
 * Sorts an automaton's locations by strongly connected component, using two depth-first passes,
 * and answers lookups in the result. The first pass walks forward and records finishing order; the
 * second walks edges backward in reverse of that order. Both share the locations' mark field, so
 * no other walk may use it meanwhile.
 */
#include "tabri/core/sugar/SugarScc.h"

#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"

// Appends node only after everything newly reached from it, which gives the finishing order. Each
// target of an edge counts as a successor.
void SugarAutomatonFindSCCs_1stPass(SugarAutomatonNode_ptr node, lsList finished, void* token) {
  node->mark = token;
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(node->out_edges))
    for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets))
      if (t->mark != token) SugarAutomatonFindSCCs_1stPass(t, finished, token);
  lsNewEnd(finished, node, nullptr);
}

// A nonnull mark means not yet assigned to a component; clearing it keeps later calls out.
void SugarAutomatonFindSCCs_2ndPass(SugarAutomatonNode_ptr node, lsList component) {
  node->mark = nullptr;
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(node->in_edges))
    if (e->source->mark != nullptr) SugarAutomatonFindSCCs_2ndPass(e->source, component);
  lsNewEnd(component, node, nullptr);
}

static bool has_self_loop(SugarAutomatonNode_ptr n) {
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(n->in_edges))
    if (e->source == n) return true;
  return false;
}

SugarSccPartition_ptr SugarAutomatonFindSCCs(SugarAutomaton_ptr self) {
  SugarSccPartition_ptr p = ALLOC(SugarSccPartition, 1);
  p->first = lsCreate();
  p->second = lsCreate();
  p->third = lsCreate();
  const auto nodes = sugar_items<SugarAutomatonNode_ptr>(self->nodes);
  // Leftover marks must go: one that happened to equal p would make a location look visited.
  for (auto n : nodes) n->mark = nullptr;
  lsList finished = lsCreate();
  for (auto n : nodes)
    if (n->mark != p) SugarAutomatonFindSCCs_1stPass(n, finished, p);
  const auto order = sugar_items<SugarAutomatonNode_ptr>(finished);
  lsDestroy(finished, nullptr);
  // With A->B, B->A and B->C, starting at A, the finishing order is C, B, A. Going back from A
  // collects A and B, then C stands alone; starting at C would have merged all three.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if ((*it)->mark == nullptr) continue;
    lsList component = lsCreate();
    SugarAutomatonFindSCCs_2ndPass(*it, component);
    const auto members = sugar_items<SugarAutomatonNode_ptr>(component);
    lsDestroy(component, nullptr);
    if (members.size() > 1) {
      for (auto m : members) lsNewEnd(p->third, m, nullptr);
      continue;
    }
    SugarAutomatonNode_ptr n = members[0];
    // An accepting location goes to second even with a self-loop.
    const bool alone_loop = !sugar_is_accepting(self, n) && has_self_loop(n);
    lsNewEnd(alone_loop ? p->first : p->second, n, nullptr);
  }
  return p;
}

void SugarSccPartition_free(SugarSccPartition_ptr self) {
  lsDestroy(self->first, nullptr);
  lsDestroy(self->second, nullptr);
  lsDestroy(self->third, nullptr);
  MMfree(self);
}

// Returns the list's position from 1 to 3, or 0 when nothing matches.
template <typename Match>
static int scc_mode(SugarSccPartition_ptr p, Match match) {
  const lsList lists[] = {p->first, p->second, p->third};
  for (int i = 0; i < 3; ++i)
    for (auto n : sugar_items<SugarAutomatonNode_ptr>(lists[i]))
      if (match(n)) return i + 1;
  return 0;
}

int SugarAutomatonDetermineVertexSCCMode(SugarSccPartition_ptr partition,
                                         SugarAutomatonNode_ptr node) {
  return scc_mode(partition, [node](SugarAutomatonNode_ptr n) { return n == node; });
}

int SugarAutomatonDetermineVertexSCCModeByID(SugarSccPartition_ptr partition, int id) {
  return scc_mode(partition, [id](SugarAutomatonNode_ptr n) { return n->id == id; });
}
