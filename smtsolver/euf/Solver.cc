/*
 * Runs congruence closure over terms and logs its changes on a trail. Terms become curried cells,
 * found by the ids of their parts' current roots, so that two cells with one signature are
 * congruent. assert_eq drives the work: it takes pairs from a queue, checks them for conflicts,
 * adds a proof edge, and lets merge join the classes and queue the congruences that arise.
 * assert_neq files disequalities in both classes' lists, where later merges look for them. Atoms
 * must be told before they are pushed, and after a conflict further assertions return false at
 * once.
 */
#include "smtsolver/euf/Solver.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::euf {

// Caller errors inside the engine (a term without a node where one is
// required) are contract violations: stop at once.
void Solver::missing_node() {
  std::cerr << "EUF_SOLVER - internal error: term without a node" << std::endl;
  std::abort();
}

// Has to run before the roots or their ids change, because the key to erase is computed from the
// current ones. A cell whose sig_holder is another cell owns no table entry, and erasing by its
// key would drop the holder's.
void Solver::unhash_uses(EqNode* q) {
  EqNode* entry = q->use_list;
  if (entry == nullptr) return;
  EqNode* u = entry;
  do {
    if (u->sig_holder == u) lookup_table.erase(int_key(u->car->root->id, u->cdr->root->id));
    u = use_link(u, q);
  } while (u != entry);
}

namespace {

// Chunks start at 4 KiB and double up to 1 MiB: most engines (one per
// solver environment, and the IC3 engines make many) hold a few dozen
// nodes, and a first chunk of 1 MiB made setting one up and tearing it down
// cost more than its checks.
constexpr size_t first_pool_cells(size_t cell) {
  return (size_t(1) << 12) / cell;
}
constexpr size_t max_pool_cells(size_t cell) {
  return (size_t(1) << 20) / cell;
}

// A new entry of a class's circular list goes right after the list's entry
// (or is the list alone).
template <class Entry>
void insert_entry(Entry*& list, Entry* e) {
  if (list == nullptr) {
    list = e;
    e->next = e;
  } else {
    e->next = list->next;
    list->next = e;
  }
}

}  // namespace

// A process-wide sentinel, never written.
EqNode EqNode::nil_node(0, nullptr, nullptr, EqNode::CONS);

EqNode::EqNode(int32_t id) : EqNode(id, nullptr, nullptr, TERM) {}

// A new node is its own root, its own one-member circular class and its own signature holder. id
// and creation_id start equal, but merge may swap the ids of two roots while creation_id stays,
// which is why cons_table is keyed by creation_id.
EqNode::EqNode(int32_t id, EqNode* car, EqNode* cdr, NodeKind kind)
    : id(id),
      creation_id(id),
      bits(1u | (static_cast<uint32_t>(kind) << 1) | (1u << 3)),
      root(this),
      next_in_class(this),
      sig_holder(this),
      car(car),
      cdr(cdr) {}

void EqNode::init(int32_t i, const Term_* t, EqNode* a, EqNode* d, NodeKind kind) {
  id = i;
  creation_id = i;
  // The mask 6 covers bits 1 and 2, which hold the kind; the other bits keep what the constructor
  // set.
  bits = (bits & ~6u) | (static_cast<uint32_t>(kind) << 1);
  term = t;
  car = a;
  cdr = d;
}

std::ostream& operator<<(std::ostream& out, const EqNode* n) {
  // The end of an argument list prints nothing, which ends the recursion through car and cdr.
  if (n == nullptr || n == &EqNode::nil_node) return out;
  out << "(" << static_cast<const void*>(n) << ")[" << n->id << "]";
  switch (n->kind()) {
    case EqNode::CONS:
      out << "(CONS:" << n->car << n->cdr;
      break;
    case EqNode::SYMB:
      out << "(SYMB: " << n->symbol_key;
      break;
    case EqNode::TERM:
      out << "(TERM: " << n->term->to_shallow_str();
      break;
  }
  return out << ")";
}

std::string EqNode::to_str() const {
  std::ostringstream s;
  s << this;
  return s.str();
}

Solver::Solver(TermManager* mgr)
    : manager(mgr),
      node_pool(first_pool_cells(sizeof(EqNode)), 2.0f, max_pool_cells(sizeof(EqNode))),
      neq_pool(first_pool_cells(sizeof(NeqEntry)), 2.0f, max_pool_cells(sizeof(NeqEntry))),
      atom_pool(first_pool_cells(sizeof(AtomEntry)), 2.0f, max_pool_cells(sizeof(AtomEntry))) {
  true_node = node_of_term(manager->true_term, true);
  false_node = node_of_term(manager->false_term, true);
}

Solver::~Solver() {
  reset();
  // The cache owns one reference to each hypothesis, given back here.
  for (auto& [key, hyp] : hyp_cache) proof::unref(hyp);
}

Logger& Solver::log(int32_t level) {
  // Process-wide: a logger that writes nothing.
  static Logger silent;
  Logger& l = logger != nullptr ? *logger : silent;
  return l("EUF_SOLVER") << loglevel(level) << "EUF_SOLVER - ";
}

// Null is accepted because symbol nodes and argument-list cells carry no term.
bool Solver::is_numeral(const Term_* t) const {
  return t != nullptr && manager->number_values.contains(t->get_symbol());
}

bool Solver::is_equality(const Term_* atom) const {
  return manager->equality_symbol_set.contains(atom->get_symbol());
}

bool Solver::is_uninterpreted_sort(const DataType* sort) const {
  return sort->is_simple() && sort != manager->bool_type && sort != manager->int_type &&
         sort != manager->rat_type && sort != manager->get_fprounding_type();
}

bool Solver::is_leaf_equality(const Term_* t) const {
  return leaf_equalities && t->get_arity() == 2 && is_equality(t) &&
         is_uninterpreted_sort(t->get_child(0)->get_type());
}

bool Solver::is_order_atom(const Term_* atom) const {
  const Symbol* s = atom->get_symbol();
  return s == manager->rat_leq_symbol || s == manager->int_leq_symbol;
}

EqNode* Solver::true_node_get() {
  if (true_node == nullptr) true_node = node_of_term(manager->true_term, true);
  return true_node;
}

EqNode* Solver::false_node_get() {
  if (false_node == nullptr) false_node = node_of_term(manager->false_term, true);
  return false_node;
}

// ---- nodes ----

int64_t Solver::symbol_key_of(const Term_* t) const {
  // These terms are keyed by their own id, negated to keep them apart from symbol ids: a term with
  // id 57 gets the key -57. Two different ite terms therefore never share a symbol node and do not
  // become congruent through their arguments.
  if (manager->is_term_ite(t->get_symbol()) || is_leaf_equality(t)) {
    return -static_cast<int64_t>(t->get_id());
  }
  const Symbol* s = t->get_symbol();
  // Rational and integer forms of one operator share a key here, so sums over the two sorts are
  // congruent once their arguments are equal.
  if (sort_forms_congruent) {
    if (s == manager->rat_plus_symbol) s = manager->int_plus_symbol;
    if (s == manager->rat_times_symbol) s = manager->int_times_symbol;
    if (s == manager->rat_leq_symbol) s = manager->int_leq_symbol;
    if (s == manager->rat_equal_symbol) s = manager->int_equal_symbol;
  }
  return static_cast<int64_t>(s->get_id());
}

EqNode* Solver::new_node() {
  ++stats.nodes_created;
  ++node_counter;
  return new (node_pool.allocate()) EqNode(node_counter);
}

EqNode* Solver::get_symbol_node(const Term_* t, bool create) {
  const int64_t key = symbol_key_of(t);
  auto it = symbol_nodes.find(key);
  if (it != symbol_nodes.end()) return it->second;
  if (!create) return nullptr;
  EqNode* n = new_node();
  n->init(n->id, nullptr, nullptr, nullptr, EqNode::SYMB);
  n->symbol_key = key;
  symbol_nodes.insert({key, n});
  undo.push(SYMBOL, 0, 0, 0, reinterpret_cast<uintptr_t>(t));
  return n;
}

// Builds f(a, b) as the cell (f . (a . (b . nil))), arguments before the cell that carries the
// term. A constant, an ite or a leaf equality is a symbol with an empty list. With create false, a
// term without a node stops the process.
EqNode* Solver::node_of_term(const Term_* t, bool create) {
  if (EqNode* n = find_node(t)) return n;
  if (!create) missing_node();
  // A leaf equality is a constant of its own beside its arguments' nodes.
  const bool leaf = is_leaf_equality(t);
  EqNode* left = leaf ? node_of_term(t->get_child(0), true) : nullptr;
  EqNode* right = leaf ? node_of_term(t->get_child(1), true) : nullptr;
  EqNode* s = get_symbol_node(t, true);
  EqNode* list = &EqNode::nil_node;
  const uint64_t arity = t->get_arity();
  if (arity > 0 && !leaf && !manager->is_term_ite(t->get_symbol())) {
    // Runs from the last argument to the first, so the finished list starts with argument 0. The
    // test comes before the decrement takes effect, which keeps the unsigned index from wrapping:
    // arity 2 visits 1, then 0.
    for (uint64_t i = arity; i-- > 0;) {
      list = cons(node_of_term(t->get_child(i), true), list, nullptr);
    }
  }
  EqNode* n = cons(s, list, t);
  const uint64_t id = t->get_id();
  if (term_nodes.size() <= id) term_nodes.resize(id + 1, nullptr);
  term_nodes[id] = n;
  if (leaf) add_atom_entries(n, left, right);
  return n;
}

// Each argument's class gets an entry that points at the other argument. The trail keeps the two
// roots of this moment, since those are the lists the entries went into.
void Solver::add_atom_entries(EqNode* atom, EqNode* x, EqNode* y) {
  EqNode* p = x->root;
  EqNode* q = y->root;
  auto* in_p = new (atom_pool.allocate()) AtomEntry{atom, y, nullptr};
  auto* in_q = new (atom_pool.allocate()) AtomEntry{atom, x, nullptr};
  insert_entry(p->atom_list, in_p);
  ++p->atom_count;
  insert_entry(q->atom_list, in_q);
  ++q->atom_count;
  undo.push(ATOM, reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(q),
            reinterpret_cast<uintptr_t>(in_p), reinterpret_cast<uintptr_t>(in_q));
}

// Two tables are consulted in turn. cons_table finds a cell built from the very same parts, which
// is returned as it is. lookup_table finds a cell whose parts are merely equal by now; the new
// cell is then merged with it as a congruence, without a reason.
EqNode* Solver::cons(EqNode* car, EqNode* cdr, const Term_* term) {
  const uint64_t ckey = int_key(car->creation_id, cdr->creation_id);
  auto found = cons_table.find(ckey);
  if (found != cons_table.end() && found->second != nullptr) return found->second;

  EqNode* n = new_node();
  n->init(n->id, term, car, cdr, term != nullptr ? EqNode::TERM : EqNode::CONS);

  // A new use goes right after the list's entry (or is the list alone).
  auto add_use = [n](EqNode* rep, EqNode* EqNode::*link) {
    if (rep->use_list == nullptr) {
      rep->use_list = n;
      n->*link = n;
    } else {
      n->*link = rep->use_list->*link;
      rep->use_list->*link = n;
    }
    // Uses are counted in steps of 2 because bit 0 is not part of the count; merge masks it off
    // when it adds two counts.
    rep->use_count += 2;
  };
  add_use(car->root, &EqNode::car_use_link);
  // nil_node is shared by all engines and must stay unwritten, so it gets no use list.
  if (cdr != &EqNode::nil_node) add_use(cdr->root, &EqNode::cdr_use_link);

  cons_table.insert({ckey, n});
  undo.push(CONS_CELL, reinterpret_cast<uintptr_t>(car), reinterpret_cast<uintptr_t>(cdr), 0, 0);

  const uint64_t skey = int_key(car->root->id, cdr->root->id);
  auto sig = lookup_table.find(skey);
  if (sig != lookup_table.end() && sig->second != nullptr && sig->second != n) {
    n->sig_holder = sig->second;
    assert_eq(n, sig->second, nullptr);
  } else if (sig != lookup_table.end()) {
    sig->second = n;
  } else {
    lookup_table.insert({skey, n});
  }
  return n;
}

// ---- assertion ----

void Solver::push_constraint(const Term_* atom, bool positive) {
  if (checkpoint_depth == 0 && keep_told && proofs_enabled) {
    // The sign travels in the lowest bit of the term pointer, which alignment leaves at zero.
    undo.push(CONSTR, 0, 0, 0, reinterpret_cast<uintptr_t>(atom) | (positive ? 1u : 0u));
  }
  const size_t first_new = implied.size();
  EqNode* a = node_of_term(atom, false);
  const Symbol* s = atom->get_symbol();
  const bool boolean = s->get_output_type() == manager->bool_type;
  if (boolean && !is_equality(atom)) {
    // The negation of x <= y also means that x and y differ, so that disequality is asserted on
    // the arguments as well.
    if (is_order_atom(atom) && !positive) {
      assert_neq(node_of_term(atom->get_child(0), false), node_of_term(atom->get_child(1), false),
                 atom);
    }
    if (positive) {
      assert_eq(a, true_node_get(), atom);
    } else {
      // Comes before the merge with false so that an atom already equal to true fails here, with
      // the atom itself recorded in the conflict. The clash of true and false found by unmergeable
      // records no atom.
      assert_neq(a, true_node_get(), atom);
      assert_eq(a, false_node_get(), atom);
    }
  } else {
    EqNode* x = node_of_term(atom->get_child(0), false);
    EqNode* y = node_of_term(atom->get_child(1), false);
    if (positive) {
      assert_eq(x, y, atom);
    } else {
      assert_neq(x, y, atom);
    }
    // The equality's own node takes its truth value too, so a term that has this equality as an
    // argument sees it.
    assert_eq(a, positive ? true_node_get() : false_node_get(), atom);
  }
  // Entries queued by this call hold 0 or bit 63, the sign, and now receive the trail size in the
  // lower bits. With a trail size of 40, a negated entry becomes 2^63 + 40.
  for (size_t i = first_new; i < implied.size(); ++i) implied[i].word |= undo.size;
}

void Solver::push_constraint(const Term_* a, const Term_* b, bool positive) {
  EqNode* na = node_of_term(a, false);
  EqNode* nb = node_of_term(b, false);
  const Term_* e = make_interface_equality(manager, a, b);
  EqNode* ne = node_of_term(e, true);
  if (positive) {
    assert_eq(na, nb, e);
  } else {
    assert_neq(na, nb, e);
  }
  assert_eq(ne, positive ? true_node_get() : false_node_get(), e);
}

EqNode* Solver::tell_atom(const Term_* atom, bool kept) {
  // Goes on the trail ahead of the records of the nodes made for the atom, so unwinding in reverse
  // order meets those first.
  undo.push(TELL, 0, 0, kept ? 0 : 1, reinterpret_cast<uintptr_t>(atom));
  return node_of_term(atom, true);
}

// Clears the numeric fields as well, so a caller with a numeric conflict has to set them after
// this call.
void Solver::record_conflict(EqNode* left, EqNode* right, const Term_* atom) {
  conflict_left = left;
  conflict_right = right;
  conflict_atom = atom;
  conflict_numeric = false;
  numeric_left_root = numeric_right_root = nullptr;
  numeric_left_term = numeric_right_term = nullptr;
}

// A reason marks an equality asserted from outside; null marks a congruence found while a cell was
// built. The queue is worked off until it is empty or a conflict appears, and the result tells
// whether the engine is still consistent.
bool Solver::assert_eq(EqNode* a, EqNode* b, const Term_* reason) {
  ++stats.asserted_eqs;
  if (!consistent) return false;
  if (reason != nullptr) {
    if (a->root == b->root) return true;
    const TermPair key = term_key(a->term, b->term);
    if (edge_reasons.contains(key)) return true;
    undo.push(EQ, reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b), 0, 0);
    edge_reasons.insert({key, reason});
    if (proofs_enabled) {
      auto it = hyp_cache.find(key);
      // A cached hypothesis is used again while the same atom asserts the pair; another atom
      // replaces it, and the old reference is given back.
      if (it == hyp_cache.end() || static_cast<EqHyp*>(it->second)->atom != reason) {
        EqHyp* hyp = is_equality(reason)
                         ? new EqHyp(reason->get_child(0), reason->get_child(1), reason)
                         : new EqHyp(reason, manager->true_term, reason);
        if (it != hyp_cache.end()) {
          proof::unref(it->second);
          it->second = hyp;
        } else {
          hyp_cache.insert({key, hyp});
        }
      }
    }
  }
  pending.push_back({a, b});
  bool first = reason != nullptr;
  while (!pending.empty()) {
    const pending_eq pe = pending.back();
    pending.pop_back();
    EqNode* x = pe.first;
    EqNode* y = pe.second;
    if (x->root == y->root) {
      first = false;
      continue;
    }
    // A conflict does not end this round: the proof edge and the merge still go in, so the
    // clashing terms are connected for the explanation. Only then is the queue dropped.
    if (unmergeable(x, y)) consistent = false;
    // Merges of argument-list cells leave no edge in the proof forest, which links terms only.
    if (x->kind() == EqNode::TERM && y->kind() == EqNode::TERM) {
      add_proof_edge(x, y);
      undo.push(PROOF, reinterpret_cast<uintptr_t>(x), reinterpret_cast<uintptr_t>(y), 0, 0);
      if (consistent) {
        EqNode* false_root = false_node != nullptr ? false_node->root : nullptr;
        // The asserted equality itself is not reported to the propagator, only those that follow
        // from it.
        if (!first && eq_propagator != nullptr && x != false_root && y != false_root) {
          eq_propagator->propagate(x->term, y->term, undo.size + 1);
        }
        // Has to run before merge, while the two classes can still be walked apart. Congruences
        // met while terms are being built queue no deductions.
        if (reason != nullptr) {
          try_deductions(x, y);
          if (leaf_equalities) leaf_deductions(x->root, y->root);
        }
      }
    }
    merge(x->root, y->root);
    if (!consistent) {
      pending.clear();
      break;
    }
    first = false;
  }
  return consistent;
}

// Links two trees of the proof forest. The callers' check that the roots differ is what keeps the
// link from closing a cycle. If neither node is the top of its tree, the tree of the smaller class
// is turned round: for x -> p -> r, rerooting gives r -> p -> x, and x then points to y.
void Solver::add_proof_edge(EqNode* x, EqNode* y) {
  // Reverses the parent chain from n up to its tree's root, so that n
  // becomes that root.
  auto reroot = [](EqNode* n) {
    EqNode* prev = nullptr;
    while (n != nullptr) {
      EqNode* next = n->proof_parent;
      n->proof_parent = prev;
      prev = n;
      n = next;
    }
  };
  if (x->proof_parent == nullptr) {
    x->proof_parent = y;
  } else if (y->proof_parent == nullptr) {
    y->proof_parent = x;
  } else if (x->root->class_size() < y->root->class_size()) {
    reroot(x);
    x->proof_parent = y;
  } else {
    reroot(y);
    y->proof_parent = x;
  }
}

// Leaves the surviving root in a. Later rules overrule earlier ones: the older node, then the
// larger class, then a numeral. With a created 3rd in a class of 1 and b created 9th in a class of
// 4, b survives. Numerals must win because unmergeable looks for them only at the roots.
void Solver::select_new_root(EqNode*& a, EqNode*& b) {
  if (root_selector != nullptr) {
    (*root_selector)(a, b);
    return;
  }
  if (a->creation_id > b->creation_id) std::swap(a, b);
  if (a->class_size() < b->class_size()) std::swap(a, b);
  if (b->kind() == EqNode::TERM && is_numeral(b->term) && !is_numeral(a->term)) std::swap(a, b);
}

// Joins the class of b into that of a, or the reverse if select_new_root swaps them. The order
// matters: q's uses leave the table under their old signatures, the roots and ids change, and only
// then are those uses entered again.
void Solver::merge(EqNode* a, EqNode* b) {
  ++stats.merges;
  select_new_root(a, b);
  splice_entries(a->neq_list, b->neq_list);
  splice_entries(a->atom_list, b->atom_list);
  a->atom_count += b->atom_count;
  EqNode* q = a->uses() < b->uses() ? a : b;
  unhash_uses(q);
  EqNode* m = b;
  do {
    m->root = a;
    m = m->next_in_class;
  } while (m != b);
  // Exchanging the successors of one node in each of two circular lists makes one circle of them;
  // the same exchange again parts them.
  std::swap(a->next_in_class, b->next_in_class);
  a->set_class_size(a->class_size() + b->class_size());
  // The merged root takes the id of the side with more uses, whose table keys thus stay right.
  // With a at id 7 and 2 uses and b at id 12 and 50 uses, a becomes 12 and only its own 2 uses are
  // entered anew.
  if (a->uses() < b->uses()) std::swap(a->id, b->id);
  if (EqNode* entry = q->use_list) {
    EqNode* u = entry;
    do {
      if (u->sig_holder == u) {
        const uint64_t key = int_key(u->car->root->id, u->cdr->root->id);
        auto it = lookup_table.find(key);
        if (it == lookup_table.end()) {
          lookup_table.insert({key, u});
        } else if (it->second == nullptr) {
          it->second = u;
        } else {
          // Another cell already has this signature, so the two are congruent: u stops being a
          // holder, and the pair waits for assert_eq's loop.
          u->sig_holder = it->second;
          pending.push_back({u, it->second});
        }
      }
      u = use_link(u, q);
    } while (u != entry);
  }
  if (b->use_list != nullptr) {
    if (a->use_list != nullptr) {
      // Terms occur as the car of a cell and argument lists as its cdr, so the kind tells which
      // link threads the use lists. The exchange joins the two circles as it does for the classes.
      if (a->kind() != EqNode::TERM || b->kind() != EqNode::TERM) {
        std::swap(a->use_list->cdr_use_link, b->use_list->cdr_use_link);
      } else {
        std::swap(a->use_list->car_use_link, b->use_list->car_use_link);
      }
    } else {
      a->use_list = b->use_list;
    }
  }
  a->use_count += b->use_count & ~1u;
  undo.push(MERGE, reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b),
            reinterpret_cast<uintptr_t>(q), 0);
}

// More than a query: when it returns true it has overwritten the recorded conflict. The causes are
// tried in turn: two numerals of different value, true against false, and a disequality between
// the classes.
bool Solver::unmergeable(EqNode* x, EqNode* y) {
  EqNode* p = x->root;
  EqNode* q = y->root;
  if (p == q) return false;
  if (p->kind() == EqNode::TERM) {
    if (is_numeral(p->term) && is_numeral(q->term)) {
      const QNumber& vp = manager->number_values.find(p->term->get_symbol())->second;
      const QNumber& vq = manager->number_values.find(q->term->get_symbol())->second;
      // Values are compared, not symbols, so two numeral symbols for the same number can still
      // merge.
      if (!(vp == vq)) {
        record_conflict(x, y, nullptr);
        conflict_numeric = true;
        numeric_left_root = p;
        numeric_right_root = q;
        numeric_left_term = p->term;
        numeric_right_term = q->term;
        return true;
      }
    }
    EqNode* fr = false_node != nullptr ? false_node->root : nullptr;
    EqNode* tr = true_node != nullptr ? true_node->root : nullptr;
    if (fr != nullptr && tr != nullptr && ((p == fr && q == tr) || (p == tr && q == fr))) {
      // u is the side equal to false and v the side equal to true. The walk looks for w, the
      // neighbour of false_node on the proof path from u, so that the conflict names a term
      // directly linked to false. For u -> n -> false_node, w is n; if u is false_node itself, w
      // is v.
      EqNode* u = x->root == fr ? x : y;
      EqNode* v = u == x ? y : x;
      EqNode* end = u;
      while (end != false_node && end->proof_parent != nullptr) {
        end->set_mark(true);
        end = end->proof_parent;
      }
      EqNode* meet = false_node;
      while (!meet->marked() && meet != end) meet = meet->proof_parent;
      // The marks must be gone before the next walk, which would take a leftover one for its
      // meeting point.
      for (EqNode* n = u; n->marked(); n = n->proof_parent) n->set_mark(false);
      EqNode* w;
      if (meet == false_node) {
        w = v;
        for (EqNode* n = u; n != false_node; n = n->proof_parent) w = n;
      } else {
        w = false_node->proof_parent;
      }
      record_conflict(w, v, nullptr);
      return true;
    }
  }
  if (const Term_* atom = separating_atom(p, q)) {
    record_conflict(x, y, atom);
    return true;
  }
  return false;
}

// Every disequality has an entry in both classes' lists, so walking the two
// lists in step ends with the shorter one.
const Term_* Solver::separating_atom(EqNode* p, EqNode* q) const {
  if (p->neq_list == nullptr || q->neq_list == nullptr) return nullptr;
  NeqEntry* ep = p->neq_list;
  NeqEntry* eq = q->neq_list;
  do {
    // The other side is read through its root, so entries need no update when classes merge.
    if (ep->other->root == q) return ep->atom;
    if (eq->other->root == p) return eq->atom;
    ep = ep->next;
    eq = eq->next;
  } while (ep != p->neq_list && eq != q->neq_list);
  return nullptr;
}

bool Solver::assert_neq(EqNode* a, EqNode* b, const Term_* reason) {
  ++stats.asserted_neqs;
  if (!consistent) return false;
  if (a->root == b->root) {
    consistent = false;
    record_conflict(a, b, reason);
    return false;
  }
  EqNode* p = a->root;
  EqNode* q = b->root;
  if (is_numeral(p->term) && is_numeral(q->term) &&
      reason->get_symbol()->get_output_type() == manager->bool_type && !is_equality(reason) &&
      is_order_atom(reason)) {
    const QNumber& vp = manager->number_values.find(p->term->get_symbol())->second;
    const QNumber& vq = manager->number_values.find(q->term->get_symbol())->second;
    // The atom is a negated x <= y, which requires y < x. Not (5 <= 3) gives 3 < 5 and holds; not
    // (3 <= 5) gives 5 < 3 and is a conflict.
    consistent = vq < vp;
    if (!consistent) {
      record_conflict(a, b, reason);
      conflict_numeric = true;
      numeric_left_term = p->term;
      numeric_right_term = q->term;
      return false;
    }
  }
  // Asked before the new entries go in, as separating_atom would otherwise find the very atom
  // being added.
  const bool fresh_separation =
      leaf_equalities && deduction_level >= 2 && separating_atom(p, q) == nullptr;
  auto* in_q = new (neq_pool.allocate()) NeqEntry{p, reason, nullptr};
  auto* in_p = new (neq_pool.allocate()) NeqEntry{q, reason, nullptr};
  insert_entry(q->neq_list, in_q);
  insert_entry(p->neq_list, in_p);
  undo.push(NEQ, reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(q),
            reinterpret_cast<uintptr_t>(in_q), reinterpret_cast<uintptr_t>(in_p));
  if (fresh_separation) leaf_false_between(p, q, reason);
  return true;
}

// When one class is that of true, the members of the other are queued as true. Joining the class
// of false queues them as negated, from level 2 on. Only the class that newly joins is walked, so
// this relies on the merge not having happened yet.
void Solver::try_deductions(EqNode* x, EqNode* y) {
  if (deduction_level <= 0) return;
  EqNode* r = x->root;
  EqNode* s = y->root;
  auto queue_class = [this](EqNode* rep, bool negated) {
    EqNode* m = rep;
    do {
      implied.push_back({m->term, negated ? uint64_t(1) << 63 : 0});
      m = m->next_in_class;
    } while (m != rep);
  };
  EqNode* tr = true_node != nullptr ? true_node->root : nullptr;
  EqNode* fr = false_node != nullptr ? false_node->root : nullptr;
  if (r == tr || s == tr) {
    queue_class(r == tr ? s : r, false);
  } else if (deduction_level >= 2 && (r == fr || s == fr)) {
    queue_class(r == fr ? s : r, true);
  }
}

// Leaf equalities, called before the classes of r and s merge: the atoms
// between the two become true; an atom between one of them and a class the
// other is separated from becomes false. The atoms of the class with fewer
// are walked, and the larger class's atoms only against the disequalities
// of the smaller one.
void Solver::leaf_deductions(EqNode* r, EqNode* s) {
  if (deduction_level <= 0) return;
  EqNode* small = r->atom_count <= s->atom_count ? r : s;
  EqNode* big = small == r ? s : r;
  // The larger count being zero means that neither class has atoms.
  if (big->atom_count == 0) return;
  if (AtomEntry* head = small->atom_list) {
    AtomEntry* e = head;
    do {
      EqNode* o = e->other->root;
      if (o == big) {
        imply_leaf(e->atom, nullptr);
      } else if (deduction_level >= 2 && o != small) {
        if (const Term_* n = separating_atom(o, big)) imply_leaf(e->atom, n);
      }
      e = e->next;
    } while (e != head);
  }
  if (deduction_level < 2 || small->neq_list == nullptr) return;
  // The smaller class's disequalities now bind the larger class too. With x in small, y in big, x
  // != z asserted and a leaf equality y = z, merging x with y makes y = z false, and x != z is its
  // reason.
  NeqEntry* head = small->neq_list;
  NeqEntry* e = head;
  do {
    EqNode* d = e->other->root;
    // Atoms of a pair already separated were implied false then.
    if (d != big && d != small && separating_atom(big, d) == nullptr) {
      leaf_false_between(big, d, e->atom);
    }
    e = e->next;
  } while (e != head);
}

// The leaf equalities between the classes p and q, now separated by the
// disequality atom `reason`, become false.
void Solver::leaf_false_between(EqNode* p, EqNode* q, const Term_* reason) {
  EqNode* small = p->atom_count <= q->atom_count ? p : q;
  EqNode* big = small == p ? q : p;
  AtomEntry* head = small->atom_list;
  if (head == nullptr || big->atom_count == 0) return;
  AtomEntry* e = head;
  do {
    if (e->other->root == big) imply_leaf(e->atom, reason);
    e = e->next;
  } while (e != head);
}

// Queues a leaf equality as implied: true without a reason, false with the
// disequality atom that separates its arguments, kept for its explanation.
// An atom already asserted either way, or already implied false on this
// branch, is skipped, so the first reason is the one explained.
void Solver::imply_leaf(EqNode* atom, const Term_* reason) {
  EqNode* tr = true_node != nullptr ? true_node->root : nullptr;
  EqNode* fr = false_node != nullptr ? false_node->root : nullptr;
  // The disequality just asserted needs no deduction from itself.
  if (atom->root == tr || atom->root == fr || atom->term == reason) return;
  if (reason == nullptr) {
    implied.push_back({atom->term, 0});
    return;
  }
  // Which argument of the reason pairs with which of the atom's, read now:
  // once the engine is inconsistent both may share one class.
  auto root_of = [this](const Term_* t, uint64_t i) { return find_node(t->get_child(i))->root; };
  // Both pairs have to differ, because one may belong to classes that are only about to merge. For
  // the reason x != z and the atom y = z, the second arguments match and nothing is crossed; for
  // the atom z = y neither position matches, so it is.
  const bool crossed =
      root_of(reason, 0) != root_of(atom->term, 0) && root_of(reason, 1) != root_of(atom->term, 1);
  if (!leaf_false_reasons.insert({atom->term, {reason, crossed}}).second) return;
  undo.push(LEAF_FALSE, 0, 0, 0, reinterpret_cast<uintptr_t>(atom->term));
  implied.push_back({atom->term, uint64_t(1) << 63});
}

// ---- queries ----

const Term_* Solver::get_representative(const Term_* t) const {
  EqNode* n = find_node(t);
  return n != nullptr ? n->root->term : nullptr;
}

void Solver::get_congruence_class(const Term_* t, TermList& out) const {
  out.clear();
  EqNode* n = find_node(t);
  if (n == nullptr) return;
  EqNode* r = n->root;
  // Starting at the root puts the representative first in the list.
  EqNode* m = r;
  do {
    out.push_back(m->term);
    m = m->next_in_class;
  } while (m != r);
}

Solver::class_iterator Solver::congruence_class_begin(const Term_* t) const {
  EqNode* n = find_node(t);
  if (n == nullptr) return {nullptr, nullptr};
  return {n->root, n->root};
}

void Solver::get_all_representatives(TermList* out) const {
  out->clear();
  // The table is indexed by term id and has null gaps for terms without a node.
  for (EqNode* n : term_nodes) {
    if (n != nullptr && n->root->term == n->term) out->push_back(n->term);
  }
}

// Terms without nodes count as mergeable. A true result replaces the recorded conflict but leaves
// the engine's consistency flag alone.
bool Solver::unmergeable_terms(const Term_* a, const Term_* b) {
  EqNode* na = find_node(a);
  EqNode* nb = find_node(b);
  if (na == nullptr || nb == nullptr) return false;
  return unmergeable(na, nb);
}

bool Solver::collect_disequalities(const Term_* a, const Term_* b, TermList& out) const {
  // Answers only while the recorded conflict names an atom; a clash of numeral values or of true
  // with false found in a merge has none. Matches are appended to out, which is not cleared.
  if (conflict_left == nullptr || conflict_right == nullptr || conflict_atom == nullptr) {
    return false;
  }
  EqNode* na = find_node(a);
  EqNode* nb = find_node(b);
  if (na == nullptr || nb == nullptr) missing_node();
  bool added = false;
  if (NeqEntry* entry = na->neq_list) {
    NeqEntry* e = entry;
    do {
      if (e->other->root == nb->root) {
        out.push_back(e->atom);
        added = true;
      }
      e = e->next;
    } while (e != entry);
  }
  return added;
}

bool Solver::get_node_symbol_id(const Term_* t, int64_t& out) const {
  auto it = symbol_nodes.find(symbol_key_of(t));
  // out is left untouched when the symbol has no node.
  if (it == symbol_nodes.end()) return false;
  out = it->second->symbol_key;
  return true;
}

bool Solver::equivalent_symbol_nodes(const Term_* a, const Term_* b) const {
  auto ia = symbol_nodes.find(symbol_key_of(a));
  auto ib = symbol_nodes.find(symbol_key_of(b));
  EqNode* na = ia == symbol_nodes.end() ? nullptr : ia->second;
  EqNode* nb = ib == symbol_nodes.end() ? nullptr : ib->second;
  // Two symbols that both lack a node compare as equal here.
  return na == nb;
}

}  // namespace brox::euf
