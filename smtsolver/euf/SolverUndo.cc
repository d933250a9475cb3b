// The undo trail of the congruence-closure engine: every change is one cell,
// and popping undoes cells strictly in reverse order, so each structure is
// back exactly as it was when the cell was pushed.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::euf {

namespace {

Solver::UndoStack::Block* new_block(Solver::UndoStack::Block* prev) {
  auto* b =
      static_cast<Solver::UndoStack::Block*>(std::calloc(1, sizeof(Solver::UndoStack::Block)));
  if (b == nullptr) throw std::bad_alloc();
  b->prev_block = prev;
  return b;
}

template <class T>
T* ptr(uint64_t w) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(w));
}

// Takes e out of a class's circular list and frees it. Undone in reverse
// order, the list is as the insertion left it: e right after the list's
// entry. The walk covers any other shape.
template <class Entry, class Pool>
void unlink_entry(Entry*& list, Entry* e, Pool& pool) {
  if (e->next == e) {
    list = nullptr;
  } else {
    Entry* pred = list;
    if (pred->next != e) {
      pred = e;
      while (pred->next != e) pred = pred->next;
    }
    pred->next = e->next;
    if (list == e) list = e->next;
  }
  pool.free(e);
}

}  // namespace

Solver::UndoStack::UndoStack() : first_block(new_block(nullptr)), current_block(first_block) {}

Solver::UndoStack::~UndoStack() {
  for (Block* b = first_block; b != nullptr;) {
    Block* next = b->next_block;
    std::free(b);
    b = next;
  }
}

void Solver::UndoStack::next_block() {
  if (current_block->next_block == nullptr) current_block->next_block = new_block(current_block);
  current_block = current_block->next_block;
  used = 0;
}

Solver::Cell& Solver::UndoStack::at(uint64_t i) {
  Block* b = first_block;
  for (uint64_t k = i / BLOCK_CELLS; k > 0; --k) b = b->next_block;
  return b->cells[i % BLOCK_CELLS];
}

void Solver::backtrack_one(bool keep) {
  // Undoing a cell pushes none, so the top cell stays in place until dropped.
  const Cell& c = undo.top();
  switch (c.kind) {
    case CHECKPOINT:
      --checkpoint_depth;
      break;
    case SYMBOL: {
      const int64_t key = symbol_key_of(ptr<const Term_>(c.payload4));
      auto it = symbol_nodes.find(key);
      EqNode* n = it->second;
      symbol_nodes.erase(it);
      n->~EqNode();
      node_pool.free(n);
      ++stats.nodes_deleted;
      break;
    }
    case CONS_CELL:
      undo_cons(ptr<EqNode>(c.payload1), ptr<EqNode>(c.payload2));
      break;
    case TELL:
      if (keep && c.payload3 == 0) told_pending.push_back(c.payload4);
      if (keep && c.payload3 != 0) deferred_tells.insert(ptr<const Term_>(c.payload4));
      break;
    case MERGE:
      ++stats.merges_undone;
      undo_merge(ptr<EqNode>(c.payload1), ptr<EqNode>(c.payload2), ptr<EqNode>(c.payload3));
      break;
    case EQ: {
      const TermPair key = term_key(ptr<EqNode>(c.payload1)->term, ptr<EqNode>(c.payload2)->term);
      edge_reasons.erase(key);
      if (proofs_enabled && retracting) {
        auto it = hyp_cache.find(key);
        if (it != hyp_cache.end()) {
          proof::unref(it->second);
          hyp_cache.erase(it);
        }
      }
      break;
    }
    case NEQ:
      unlink_entry(ptr<EqNode>(c.payload1)->neq_list, ptr<NeqEntry>(c.payload4), neq_pool);
      unlink_entry(ptr<EqNode>(c.payload2)->neq_list, ptr<NeqEntry>(c.payload3), neq_pool);
      break;
    case ATOM: {
      EqNode* p = ptr<EqNode>(c.payload1);
      EqNode* q = ptr<EqNode>(c.payload2);
      unlink_entry(q->atom_list, ptr<AtomEntry>(c.payload4), atom_pool);
      --q->atom_count;
      unlink_entry(p->atom_list, ptr<AtomEntry>(c.payload3), atom_pool);
      --p->atom_count;
      break;
    }
    case LEAF_FALSE:
      leaf_false_reasons.erase(ptr<const Term_>(c.payload4));
      break;
    case PROOF: {
      EqNode* x = ptr<EqNode>(c.payload1);
      EqNode* y = ptr<EqNode>(c.payload2);
      if (x->proof_parent == y) {
        x->proof_parent = nullptr;
      } else if (y->proof_parent == x) {
        y->proof_parent = nullptr;
      }
      break;
    }
    case CONSTR:
      if (keep) replay_constraints.push_back(c.payload4);
      break;
  }
  undo.drop_top();
}

void Solver::undo_cons(EqNode* car, EqNode* cdr) {
  const uint64_t ckey = int_key(car->creation_id, cdr->creation_id);
  EqNode* c = cons_table.find(ckey)->second;
  if (c == true_node) {
    true_node = nullptr;
  } else if (c == false_node) {
    false_node = nullptr;
  }
  if (cdr != &EqNode::nil_node) {
    EqNode* d = cdr->root;
    d->use_count -= 2;
    if (d->use_list == c) {
      d->use_list = nullptr;
    } else {
      d->use_list->cdr_use_link = c->cdr_use_link;
    }
  }
  EqNode* r = car->root;
  r->use_count -= 2;
  if (r->use_list == c) {
    r->use_list = nullptr;
  } else {
    r->use_list->car_use_link = c->car_use_link;
  }
  cons_table.erase(ckey);
  const uint64_t skey = int_key(car->root->id, cdr->root->id);
  auto sig = lookup_table.find(skey);
  if (sig != lookup_table.end() && sig->second == c) lookup_table.erase(sig);
  if (c->kind() == EqNode::TERM) term_nodes[c->term->get_id()] = nullptr;
  c->~EqNode();
  node_pool.free(c);
  ++stats.nodes_deleted;
}

void Solver::undo_merge(EqNode* a, EqNode* b, EqNode* q) {
  a->use_count -= b->use_count & ~1u;
  if (b->use_list != nullptr) {
    if (a->use_list == b->use_list) {
      a->use_list = nullptr;
    } else if (a->use_list != nullptr) {
      if (a->kind() != EqNode::TERM) {
        std::swap(a->use_list->cdr_use_link, b->use_list->cdr_use_link);
      } else {
        std::swap(a->use_list->car_use_link, b->use_list->car_use_link);
      }
    }
  }
  unhash_uses(q);
  if (a->uses() < b->uses()) std::swap(a->id, b->id);
  a->set_class_size(a->class_size() - b->class_size());
  std::swap(a->next_in_class, b->next_in_class);
  EqNode* m = b;
  do {
    m->root = b;
    m = m->next_in_class;
  } while (m != b);
  if (EqNode* entry = q->use_list) {
    EqNode* u = entry;
    do {
      EqNode* h = u->sig_holder;
      const bool still_congruent =
          h != u && u->car->root == h->car->root && u->cdr->root == h->cdr->root;
      if (!still_congruent) {
        const uint64_t key = int_key(u->car->root->id, u->cdr->root->id);
        auto it = lookup_table.find(key);
        if (it == lookup_table.end()) {
          lookup_table.insert({key, u});
        } else {
          it->second = u;
        }
        u->sig_holder = u;
      }
      u = use_link(u, q);
    } while (u != entry);
  }
  unsplice_entries(a->neq_list, b->neq_list);
  unsplice_entries(a->atom_list, b->atom_list);
  a->atom_count -= b->atom_count;
}

void Solver::retell() {
  if (!deferred_tells.empty() && checkpoint_depth <= keep_told_limit) {
    for (const Term_* t : deferred_tells) {
      if (find_node(t) != nullptr) continue;
      undo.push(TELL, 0, 0, 0, reinterpret_cast<uintptr_t>(t));
      node_of_term(t, true);
      ++stats.atoms_retold;
    }
    deferred_tells.clear();
  }
  while (!told_pending.empty()) {
    const uint64_t e = told_pending.back();
    if ((e & 1) != 0) {
      const uint64_t k = e >> 1;
      if (checkpoint_depth < k && checkpoint_depth < keep_told_limit) return;
      told_pending.pop_back();
      continue;
    }
    told_pending.pop_back();
    if (e == 0) continue;
    const Term_* t = reinterpret_cast<const Term_*>(static_cast<uintptr_t>(e));
    undo.push(TELL, 0, 0, 0, e);
    node_of_term(t, true);
    ++stats.atoms_retold;
  }
}

void Solver::push_checkpoint() {
  undo.push(CHECKPOINT, 0, 0, 0, 0);
  ++checkpoint_depth;
  clear_implied();
  retell();
}

void Solver::backtrack(uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    while (undo.size > 0) {
      const uint8_t kind = undo.top().kind;
      backtrack_one(keep_told);
      if (kind == CHECKPOINT) break;
    }
    if (keep_told) told_pending.push_back(2 * checkpoint_depth + 3);
  }
  clear_implied();
  consistent = true;
  retell();
}

void Solver::backtrack_at(uint64_t position) {
  while (undo.size > position) {
    const uint8_t kind = undo.top().kind;
    backtrack_one(keep_told);
    if (kind == CHECKPOINT && keep_told) told_pending.push_back(2 * checkpoint_depth + 3);
  }
  clear_implied();
  consistent = true;
  retell();
}

void Solver::retract_atom(const Term_* atom) {
  // Without a node the atom has no tell cell on the trail.
  deferred_tells.erase(atom);
  if (find_node(atom) == nullptr) return;
  const uint64_t word = reinterpret_cast<uintptr_t>(atom);
  // Tells need not lie in the order the atoms were made: an atom told at
  // the base level while the backtrack points' atoms wait to be told again
  // lies beneath those points' checkpoints once the search reopens them.
  // Everything above the atom's tell but the atom itself still holds: the
  // levels, the other atoms and the constraints the search asserted on
  // them. They are popped to reach the tell and made again, in their order,
  // so that each level keeps its facts and leaves with them when the search
  // backtracks below it. Popped for good, the levels' facts would be lost,
  // and what the search asserts on those levels afterwards would lie at the
  // base level, out of reach of the backtracks that undo it.
  std::vector<Redo> redo;
  while (undo.size > 0) {
    const Cell& top = undo.top();
    const bool is_tell = top.kind == TELL && top.payload4 == word;
    if (!is_tell) note_redo(top, atom, redo);
    retracting = true;
    backtrack_one(false);
    retracting = false;
    if (is_tell) break;
  }
  if (!redo.empty()) redo_popped(redo);
}

// The constraint behind a popped cell is read from its reason: an equality
// cell joins either the constraint's arguments (asserted true) or its own
// node with the true or the false node.
void Solver::note_redo(const Cell& c, const Term_* retracted, std::vector<Redo>& redo) {
  switch (c.kind) {
    case CHECKPOINT:
      redo.push_back({Redo::LEVEL, nullptr, false});
      break;
    case TELL:
      redo.push_back({c.payload3 != 0 ? Redo::DEFERRED_TELL : Redo::TELL,
                      ptr<const Term_>(c.payload4), false});
      break;
    case EQ: {
      EqNode* a = ptr<EqNode>(c.payload1);
      EqNode* b = ptr<EqNode>(c.payload2);
      const Term_* reason = edge_reasons.find(term_key(a->term, b->term))->second;
      if (reason == retracted) break;
      const EqNode* own = find_node(reason);
      const bool negative =
          false_node != nullptr && ((a == own && b == false_node) || (b == own && a == false_node));
      redo.push_back({Redo::CONSTRAINT, reason, !negative});
      break;
    }
    case NEQ: {
      const Term_* reason = ptr<NeqEntry>(c.payload3)->atom;
      if (reason != retracted) redo.push_back({Redo::CONSTRAINT, reason, false});
      break;
    }
    case CONSTR: {
      const Term_* reason = ptr<const Term_>(c.payload4 & ~uint64_t(1));
      if (reason != retracted) redo.push_back({Redo::CONSTRAINT, reason, (c.payload4 & 1) != 0});
      break;
    }
    default:
      break;
  }
}

// Makes again, oldest first, what a retraction popped. What the constraints
// derive was derived when they were first asserted: the other solvers hold
// those equalities and the search those literals, so neither is told again.
void Solver::redo_popped(const std::vector<Redo>& redo) {
  struct Silence {
    EqPropagator*& slot;
    EqPropagator* const listener = slot;
    ~Silence() { slot = listener; }
  } silence{eq_propagator};
  eq_propagator = nullptr;
  const size_t implied_before = implied.size();
  hsh::HashSet<uint64_t> asserted;
  for (size_t i = redo.size(); i-- > 0;) {
    const Redo& r = redo[i];
    switch (r.kind) {
      case Redo::LEVEL:
        undo.push(CHECKPOINT, 0, 0, 0, 0);
        ++checkpoint_depth;
        break;
      case Redo::TELL:
      case Redo::DEFERRED_TELL:
        undo.push(TELL, 0, 0, r.kind == Redo::DEFERRED_TELL ? 1 : 0,
                  reinterpret_cast<uintptr_t>(r.term));
        node_of_term(r.term, true);
        ++stats.atoms_retold;
        break;
      case Redo::CONSTRAINT:
        // One constraint leaves up to three cells.
        if (asserted.insert(reinterpret_cast<uintptr_t>(r.term) | (r.positive ? 1 : 0)).second) {
          node_of_term(r.term, true);
          push_constraint(r.term, r.positive);
        }
        break;
    }
  }
  if (implied.size() > implied_before) implied.resize(implied_before);
}

void Solver::reset() {
  while (undo.size > 0) backtrack_one(false);
  clear_implied();
  consistent = true;
  told_pending.clear();
  deferred_tells.clear();
}

void Solver::set_backtrack_keep_told_checkpoint_limit(uint64_t limit) {
  if (limit < keep_told_limit) {
    uint64_t level = 0;
    for (size_t i = told_pending.size(); i-- > 0;) {
      uint64_t& e = told_pending[i];
      if ((e & 1) != 0) {
        level = e >> 1;
      } else if (e != 0 && level > limit) {
        e = 0;
      }
    }
  }
  keep_told_limit = limit;
}

void Solver::debug_dump() {
  std::ostream& out = std::cout;
  out << "BEGIN EUF DUMP\n"
      << "UNDO STACK\n";
  uint64_t checkpoints = 0;
  for (uint64_t i = 0; i < undo.size; ++i) {
    const Cell& c = undo.at(i);
    switch (c.kind) {
      case CHECKPOINT:
        out << "CHECKPOINT: --- " << checkpoints++ << " ---\n";
        break;
      case SYMBOL: {
        const Term_* t = ptr<const Term_>(c.payload4);
        int64_t key = 0;
        get_node_symbol_id(t, key);
        out << "SYMBOL[" << key << "]: " << t->get_symbol()->get_name() << "\n";
        break;
      }
      case CONS_CELL: {
        EqNode* car = ptr<EqNode>(c.payload1);
        out << "CONS: " << car->id << " " << ptr<EqNode>(c.payload2)->id;
        if (car->kind() == EqNode::TERM) out << " [" << car->term->get_id() << "]";
        out << "\n";
        break;
      }
      case TELL: {
        const Term_* t = ptr<const Term_>(c.payload4);
        EqNode* n = find_node(t);
        out << "TELL[" << t->get_id() << ":" << (n != nullptr ? n->id : 0) << ":"
            << (n != nullptr ? n->creation_id : 0) << "]: " << outterm(manager, t) << "\n";
        break;
      }
      case MERGE:
        out << "MERGE: " << ptr<EqNode>(c.payload1)->id << " " << ptr<EqNode>(c.payload2)->id << " "
            << ptr<EqNode>(c.payload3)->id << "\n";
        break;
      case EQ:
      case NEQ: {
        EqNode* a = ptr<EqNode>(c.payload1);
        EqNode* b = ptr<EqNode>(c.payload2);
        out << (c.kind == EQ ? "EQ: " : "NEQ: ") << a->term->get_id() << "[" << a->id << "] "
            << b->term->get_id() << "[" << b->id << "]\n";
        break;
      }
      case PROOF:
        out << "PROOF: " << ptr<EqNode>(c.payload1)->id << " " << ptr<EqNode>(c.payload2)->id
            << "\n";
        break;
      case ATOM:
        out << "ATOM: " << ptr<AtomEntry>(c.payload3)->atom->term->get_id() << "\n";
        break;
      case LEAF_FALSE:
        out << "LEAF_FALSE: " << ptr<const Term_>(c.payload4)->get_id() << "\n";
        break;
      case CONSTR: {
        const Term_* atom = ptr<const Term_>(c.payload4 & ~uint64_t(1));
        out << "CONSTR[" << atom->get_id() << ":" << (c.payload4 & 1)
            << "]: " << outterm(manager, atom) << "\n";
        break;
      }
    }
  }
  out << "\nCONGRUENCE CLASSES:\n";
  for (EqNode* n : term_nodes) {
    if (n == nullptr || n->root != n) continue;
    std::vector<uint64_t> ids;
    EqNode* m = n;
    do {
      ids.push_back(m->term->get_id());
      m = m->next_in_class;
    } while (m != n);
    std::sort(ids.begin(), ids.end());
    out << "--- " << n->term->get_id() << " ---\n";
    for (uint64_t id : ids) out << id << " ";
    out << "\n------------\n";
  }
  out << "END EUF DUMP" << std::endl;
}

}  // namespace brox::euf
