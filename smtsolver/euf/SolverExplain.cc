// The explanation side of the congruence-closure engine: why two terms are
// equal, why the engine is inconsistent, why a literal was implied. Answers
// walk the proof forest, whose edges are asserted equalities (explained by
// their atom) or congruences (explained by their argument pairs).
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::euf {

void Solver::reset_explanation() {
  hyps.clear();
  explain_cache.clear();
  congruence_pairs.clear();
  congruence_without_hyps = false;
}

EqProof* Solver::explain_edge(EqNode* x, EqNode* y, TermSet& hs) {
  const TermPair key = term_key(x->term, y->term);
  auto it = edge_reasons.find(key);
  if (it != edge_reasons.end() && it->second != nullptr) {
    hs.insert(it->second);
    if (!proofs_enabled) return nullptr;
    return static_cast<EqProof*>(proof::ref(hyp_cache.find(key)->second));
  }
  return explain_by_congr(x, y, hs);
}

EqProof* Solver::explain_by_trans(EqNode* a, EqNode* b, TermSet& hs) {
  const NodePair key = a->creation_id <= b->creation_id ? NodePair{a, b} : NodePair{b, a};
  auto hit = explain_cache.find(key);
  if (hit != explain_cache.end()) return static_cast<EqProof*>(proof::ref(hit->second));

  EqNode* last = a;
  while (last != b && last->proof_parent != nullptr) {
    last->set_mark(true);
    last = last->proof_parent;
  }
  EqNode* c = b;
  while (c != last && !c->marked()) c = c->proof_parent;
  for (EqNode* n = a; n != nullptr && n->marked(); n = n->proof_parent) n->set_mark(false);

  EqProof* left = nullptr;
  bool has_left = false;
  if (a != c) {
    has_left = true;
    if (a->proof_parent == c) {
      left = explain_edge(a, c, hs);
    } else {
      EqTrans* t = proofs_enabled ? new EqTrans(a->term, c->term) : nullptr;
      for (EqNode* x = a; x != c; x = x->proof_parent) {
        EqProof* p = explain_edge(x, x->proof_parent, hs);
        if (t != nullptr) t->steps.push_back(p);
      }
      left = t;
    }
  }
  EqProof* right = nullptr;
  bool has_right = false;
  if (b != c) {
    has_right = true;
    if (b->proof_parent == c) {
      right = explain_edge(c, b, hs);
    } else {
      EqTrans* t = proofs_enabled ? new EqTrans(c->term, b->term) : nullptr;
      for (EqNode* x = b; x != c; x = x->proof_parent) {
        EqProof* p = explain_edge(x, x->proof_parent, hs);
        if (t != nullptr) t->steps.push_front(p);
      }
      right = t;
    }
  }
  EqProof* result = nullptr;
  if (proofs_enabled) {
    if (has_left != has_right) {
      result = has_left ? left : right;
    } else {
      auto* t = new EqTrans(a->term, b->term);
      if (has_left) {
        t->steps.push_back(left);
        t->steps.push_back(right);
      }
      result = t;
    }
  }
  explain_cache.insert({key, result});
  return result;
}

EqProof* Solver::explain_by_congr(EqNode* a, EqNode* b, TermSet& hs) {
  const NodePair key = a->creation_id <= b->creation_id ? NodePair{a, b} : NodePair{b, a};
  auto hit = explain_cache.find(key);
  if (hit != explain_cache.end()) return static_cast<EqProof*>(proof::ref(hit->second));
  if (record_congruences) {
    congruence_pairs.push_back(a->term->get_id() <= b->term->get_id()
                                   ? std::make_pair(a->term, b->term)
                                   : std::make_pair(b->term, a->term));
    congruence_without_hyps = hs.empty();
  }
  EqCongr* p = proofs_enabled ? new EqCongr(a->term, b->term) : nullptr;
  for (EqNode *la = a->cdr, *lb = b->cdr; la != &EqNode::nil_node && lb != &EqNode::nil_node;
       la = la->cdr, lb = lb->cdr) {
    EqNode* x = la->car;
    EqNode* y = lb->car;
    EqProof* arg = nullptr;
    if (x->term != y->term) {
      const TermPair tk = term_key(x->term, y->term);
      auto it = edge_reasons.find(tk);
      if (it != edge_reasons.end() && it->second != nullptr) {
        hs.insert(it->second);
        if (proofs_enabled) arg = static_cast<EqProof*>(proof::ref(hyp_cache.find(tk)->second));
      } else {
        arg = explain_by_trans(x, y, hs);
      }
    }
    if (p != nullptr) p->args.push_back(arg);
  }
  explain_cache.insert({key, p});
  return p;
}

EqProof* Solver::conflict_proof(TermList* out, bool& first_negated) {
  auto note = [out](const Term_* atom) {
    if (out != nullptr) out->push_back(atom);
  };
  if (conflict_numeric) {
    EqNode* l = find_node(numeric_left_term);
    EqNode* r = find_node(numeric_right_term);
    if (l == nullptr || r == nullptr) missing_node();
    if (conflict_atom != nullptr) {
      EqProof* p1 = l == conflict_left ? nullptr : explain_by_trans(conflict_left, l, hyps);
      EqProof* p2 = r == conflict_right ? nullptr : explain_by_trans(conflict_right, r, hyps);
      first_negated = is_equality(conflict_atom) || is_order_atom(conflict_atom);
      note(conflict_atom);
      if (!proofs_enabled) return nullptr;
      return new EqNumericRel(numeric_left_term, numeric_right_term, conflict_atom, p1, p2);
    }
    EqProof* p = explain_by_trans(l, r, hyps);
    first_negated = false;
    if (!proofs_enabled) return nullptr;
    return new EqNumericNeq(numeric_left_term, numeric_right_term, p);
  }
  if (conflict_atom != nullptr) {
    EqNode* tr = true_node != nullptr ? true_node->root : nullptr;
    const bool via_true =
        tr != nullptr && (conflict_left->root == tr || conflict_right->root == tr);
    EqNode* x = via_true ? find_node(conflict_atom) : find_node(conflict_atom->get_child(0));
    EqNode* y = via_true ? true_node : find_node(conflict_atom->get_child(1));
    if (x == nullptr || y == nullptr) missing_node();
    EqProof* p = explain_by_trans(x, y, hyps);
    note(conflict_atom);
    first_negated = via_true || is_equality(conflict_atom) || is_order_atom(conflict_atom);
    if (!proofs_enabled) return nullptr;
    return new EqNeq(conflict_atom, p, via_true ? manager->true_term : nullptr);
  }
  EqProof* p0 = explain_by_trans(conflict_left, false_node, hyps);
  const Term_* t = *hyps.begin();
  hyps.clear();
  first_negated = true;
  note(t);
  EqProof* p = explain_by_trans(conflict_left, true_node, hyps);
  if (!proofs_enabled) return nullptr;
  proof::unref(p0);
  return new EqNeq(t, p, manager->true_term);
}

bool Solver::conflict_equality_path(TermList& nodes, TermList& edges) {
  nodes.clear();
  edges.clear();
  if (consistent || conflict_numeric || conflict_atom == nullptr || !is_equality(conflict_atom)) {
    return false;
  }
  // A conflict through the true node is explained by the atom's own path.
  EqNode* tr = true_node != nullptr ? true_node->root : nullptr;
  if (tr != nullptr && (conflict_left->root == tr || conflict_right->root == tr)) return false;
  EqNode* a = find_node(conflict_atom->get_child(0));
  EqNode* b = find_node(conflict_atom->get_child(1));
  if (a == nullptr || b == nullptr || a->root != b->root) return false;
  for (EqNode* n = a; n != nullptr; n = n->proof_parent) n->set_mark(true);
  EqNode* meet = b;
  while (meet != nullptr && !meet->marked()) meet = meet->proof_parent;
  for (EqNode* n = a; n != nullptr; n = n->proof_parent) n->set_mark(false);
  if (meet == nullptr) return false;
  for (EqNode* n = a; n != meet; n = n->proof_parent) nodes.push_back(n->term);
  const size_t up = nodes.size();
  for (EqNode* n = b; n != meet; n = n->proof_parent) nodes.push_back(n->term);
  nodes.push_back(meet->term);
  std::reverse(nodes.begin() + static_cast<std::ptrdiff_t>(up), nodes.end());
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    auto it = edge_reasons.find(term_key(nodes[i], nodes[i + 1]));
    edges.push_back(it != edge_reasons.end() ? it->second : nullptr);
  }
  return true;
}

EqProof* Solver::get_conflict(TermList& out, bool& first_negated) {
  reset_explanation();
  EqProof* p = conflict_proof(&out, first_negated);
  for (const Term_* h : hyps) out.push_back(h);
  return p;
}

bool Solver::get_next_implied(const Term_** atom, bool* negated, uint64_t* position) {
  if (implied_head == implied.size()) return false;
  const Impl i = implied[implied_head++];
  if (implied_head == implied.size()) clear_implied();
  *atom = i.atom;
  *negated = i.negated();
  if (position != nullptr) *position = i.position();
  return true;
}

// The reason is read from the proof forest as it stands: the atom's node is
// joined with the true node (implied true) or the false node (implied false)
// along a forest path, and that path, being the only one between the two
// nodes, is the one that existed when the literal was implied: edges are
// only added until a backtrack below them, which would have undone the
// implication too. So the reason holds only literals asserted before the
// implication, and the engine keeps everything asserted since.
EqProof* Solver::get_implied_reason(const Term_* p, bool negated, TermList& out,
                                    bool& first_negated) {
  out.clear();
  EqNode* a = find_node(p);
  if (a == nullptr) missing_node();
  reset_explanation();
  first_negated = false;
  if (!negated) {
    // An equality whose arguments share a class is explained by them;
    // anything else by its own node against the true node.
    EqNode* x = a;
    EqNode* y = true_node;
    const bool by_args = is_equality(p) && find_node(p->get_child(0)) != nullptr &&
                         find_node(p->get_child(0))->root == find_node(p->get_child(1))->root;
    if (by_args) {
      x = find_node(p->get_child(0));
      y = find_node(p->get_child(1));
    }
    if (y == nullptr) missing_node();
    EqProof* proof = explain_by_trans(x, y, hyps);
    for (const Term_* h : hyps) out.push_back(h);
    if (!proofs_enabled) return nullptr;
    return new EqNeq(p, proof, by_args ? nullptr : manager->true_term);
  }
  // The atom asserted false on the path's edge into the false node comes
  // first, as a negative literal; the rest of the path gives the positive
  // ones. The false node is a constant, so that edge is an asserted one. A
  // leaf equality has no such path: the disequality that separated its
  // arguments when it was implied stands in for it, its arguments paired
  // with the atom's as they were then.
  first_negated = true;
  bool by_args = false;
  const Term_* negative = nullptr;
  EqProof* proof = nullptr;
  if (auto leaf = leaf_false_reasons.find(p); leaf != leaf_false_reasons.end()) {
    negative = leaf->second.atom;
    out.push_back(negative);
    EqNode* x = find_node(p->get_child(0));
    EqNode* y = find_node(p->get_child(1));
    if (leaf->second.crossed) std::swap(x, y);
    by_args = true;
    proof =
        args_proof(p, x, y, find_node(negative->get_child(0)), find_node(negative->get_child(1)));
  } else {
    if (false_node == nullptr) missing_node();
    EqNode* below = nullptr;
    for (EqNode* n = a; n->proof_parent != nullptr; n = n->proof_parent) {
      if (n->proof_parent == false_node) {
        below = n;
        break;
      }
    }
    EqNode* neighbour = below != nullptr ? below : false_node->proof_parent;
    negative = edge_reasons.find(term_key(neighbour->term, false_node->term))->second;
    out.push_back(negative);
    // The proof is stated as a conflict with p assumed true, in the forms
    // the interpolator and the proof checkers read: the negative atom's
    // arguments made equal through p's, or the negative atom made true
    // through p.
    proof = neighbour->term == negative ? implied_false_proof(p, a, neighbour, negative, by_args)
                                        : explain_by_trans(a, false_node, hyps);
  }
  for (const Term_* h : hyps) {
    if (h != negative) out.push_back(h);
  }
  if (!proofs_enabled) return nullptr;
  return new EqNeq(negative, proof, by_args ? nullptr : manager->true_term);
}

// The path u = x, then p as x = y, then y = v; fills `hyps` with the
// literals of the two outer paths; null without proofs.
EqProof* Solver::args_proof(const Term_* p, EqNode* x, EqNode* y, EqNode* u, EqNode* v) {
  EqProof* left = explain_by_trans(u, x, hyps);
  EqProof* right = explain_by_trans(y, v, hyps);
  if (!proofs_enabled) return nullptr;
  auto* t = new EqTrans(u->term, v->term);
  t->steps.push_back(left);
  t->steps.push_back(new EqHyp(p->get_child(0), p->get_child(1), p));
  t->steps.push_back(right);
  return t;
}

// Why p would contradict the false atom `negative` (whose node is n) once
// assumed true. When both are equalities with matching arguments, a path
// between the negative atom's arguments through p's; otherwise a path from
// the negative atom's node to p's node a and p's own edge to true. Fills
// `hyps` with the path's literals and sets `by_args` for the first form;
// null without proofs.
EqProof* Solver::implied_false_proof(const Term_* p, EqNode* a, EqNode* n, const Term_* negative,
                                     bool& by_args) {
  if (is_equality(p) && is_equality(negative)) {
    EqNode* x = find_node(p->get_child(0));
    EqNode* y = find_node(p->get_child(1));
    EqNode* u = find_node(negative->get_child(0));
    EqNode* v = find_node(negative->get_child(1));
    if (x != nullptr && y != nullptr && u != nullptr && v != nullptr) {
      if (u->root != x->root) std::swap(x, y);
      if (u->root == x->root && v->root == y->root) {
        by_args = true;
        return args_proof(p, x, y, u, v);
      }
    }
  }
  EqProof* path = explain_by_trans(n, a, hyps);
  if (!proofs_enabled) return nullptr;
  auto* t = new EqTrans(n->term, manager->true_term);
  t->steps.push_back(path);
  t->steps.push_back(new EqHyp(p, manager->true_term, p));
  return t;
}

EqProof* Solver::get_implied_reason(const Term_* p, uint64_t, bool negated, TermList& out,
                                    bool& first_negated) {
  return get_implied_reason(p, negated, out, first_negated);
}

EqProof* Solver::get_congruence_reason(const Term_* a, const Term_* b, TermList& out) {
  EqNode* na = find_node(a);
  EqNode* nb = find_node(b);
  if (na == nullptr || nb == nullptr || na->root != nb->root) missing_node();
  reset_explanation();
  EqProof* p = explain_by_trans(na, nb, hyps);
  for (const Term_* h : hyps) out.push_back(h);
  return p;
}

EqProof* Solver::get_proof(const TermList& literals) {
  push_checkpoint();
  auto strip = [this](const Term_* l, bool& positive) {
    positive = true;
    while (l->get_symbol() == manager->not_symbol) {
      positive = !positive;
      l = l->get_child(0);
    }
    return l;
  };
  bool positive;
  for (const Term_* l : literals) tell_atom(strip(l, positive));
  for (const Term_* l : literals) {
    const Term_* atom = strip(l, positive);
    push_constraint(atom, positive);
  }
  if (consistent) {
    std::cout << "ERROR in Solver::get_proof, unable to prove inconsistency!\nCONFLICT SET:\n";
    for (const Term_* l : literals) std::cout << l->to_shallow_str() << " ";
    std::cout << std::endl;
    std::abort();
  }
  reset_explanation();
  bool first_negated = false;
  EqProof* p = conflict_proof(nullptr, first_negated);
  backtrack(1);
  return p;
}

EqProof* Solver::get_real_proof(EqConflict* c) {
  return get_proof(c->literals);
}

}  // namespace brox::euf
