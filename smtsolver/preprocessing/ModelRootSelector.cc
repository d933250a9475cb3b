#include "smtsolver/preprocessing/ModelRootSelector.h"

#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::modelimpl {

namespace {

bool abstract_name(const Symbol* s) {
  return s->get_name()[0] == '@';
}

}  // namespace

bool ModelRootSelector::is_numeral_symbol(const Symbol* s) const {
  return mgr->number_values.contains(s);
}

bool ModelRootSelector::interpreted(const Symbol* s) const {
  const SymbolTag::tag t = mgr->get_tag(s);
  if (t != SymbolTag::UNKNOWN && t != SymbolTag::ARRAY_READ && t != SymbolTag::ARRAY_WRITE &&
      t != SymbolTag::ITE) {
    return true;
  }
  return is_numeral_symbol(s);
}

bool ModelRootSelector::occurs(const Term_* p, const Term_* q, uint8_t& cell) {
  if (cell != 2) return cell != 0;
  bool answer = false;
  const Symbol* ps = p->get_symbol();
  if (ps == mgr->true_symbol || ps == mgr->false_symbol) {
    answer = p == q;
  } else {
    // No bound by term ids: an argument is replaced by its class's root,
    // which may be younger than p and hold p. Cut off there, a root would
    // be chosen over a member of its own argument's class, and evaluating
    // that class would never end.
    visited.clear();
    stack.clear();
    stack.push_back(q);
    while (!stack.empty() && !answer) {
      const Term_* u = stack.back();
      stack.pop_back();
      if (u == p) {
        answer = true;
      } else if (visited.insert(u).second) {
        for (uint64_t i = 0; i < u->get_arity(); ++i) {
          const Term_* arg = u->get_child(i);
          const Term_* rep = engine->get_representative(arg);
          stack.push_back(rep != nullptr ? rep : arg);
        }
      }
    }
  }
  cell = answer ? 1 : 0;
  return answer;
}

bool ModelRootSelector::is_value(const Term_* t) {
  // Sorting the classes asks about the same terms again and again, and an
  // array value is a whole chain of writes. Each write is judged from its
  // index, its element and the array it writes over, all remembered, so a
  // chain is walked once however many of its suffixes are asked about.
  auto hit = values.find(t);
  if (hit != values.end()) return hit->second;
  stack.clear();
  stack.push_back(t);
  while (!stack.empty()) {
    const Term_* u = stack.back();
    if (values.contains(u)) {
      stack.pop_back();
      continue;
    }
    if (!termsimpl::is_array_sort(mgr, u->get_type()) || !mgr->is_array_write(u->get_symbol())) {
      values.insert({u, termsimpl::is_value(mgr, u, true)});
      stack.pop_back();
      continue;
    }
    // A write is a value when its index, element and base are; the index
    // and element first, as the walk over the chain does.
    bool ready = true;
    bool v = true;
    for (uint64_t i : {uint64_t{1}, uint64_t{2}, uint64_t{0}}) {
      auto it = values.find(u->get_child(i));
      if (it == values.end()) {
        ready = false;
        stack.push_back(u->get_child(i));
        break;
      }
      if (!it->second) {
        v = false;
        break;
      }
    }
    if (ready || !v) {
      values.insert({u, v});
      stack.pop_back();
    }
  }
  return values.find(t)->second;
}

uint64_t ModelRootSelector::weight(const Term_* t) {
  auto hit = weights.find(t);
  if (hit != weights.end()) return hit->second;
  stack.clear();
  stack.push_back(t);
  while (!stack.empty()) {
    const Term_* u = stack.back();
    if (weights.contains(u)) {
      stack.pop_back();
      continue;
    }
    bool ready = true;
    uint64_t w = 1;
    for (uint64_t i = 0; i < u->get_arity(); ++i) {
      auto it = weights.find(u->get_child(i));
      if (it == weights.end()) {
        ready = false;
        stack.push_back(u->get_child(i));
      } else {
        w += it->second;
      }
    }
    if (ready) {
      weights.insert({u, w});
      stack.pop_back();
    }
  }
  return weights.find(t)->second;
}

bool ModelRootSelector::is_smaller(const Term_* p, const Term_* q) {
  // A strict order: the occurrence rule below would otherwise prefer a term
  // to itself, which sorting by this order cannot have.
  if (p == q) return false;
  if (p->get_symbol() == q->get_symbol() && mgr->equality_symbol_set.contains(p->get_symbol())) {
    const Term_* a = p->get_child(0);
    const Term_* b = q->get_child(0);
    if (a == b) {
      a = p->get_child(1);
      b = q->get_child(1);
    }
    return is_smaller(a, b);
  }
  const bool vp = is_value(p);
  const bool vq = is_value(q);
  if (vp != vq) return vp;
  if (vp) {
    // A quotient by zero counts as a value, but the numeral its class holds
    // is the one that evaluates: terms over the quotient are read through it.
    const bool np = is_numeral_symbol(p->get_symbol());
    const bool nq = is_numeral_symbol(q->get_symbol());
    if (np != nq) return np;
    return p->get_id() < q->get_id();
  }
  uint8_t p_in_q = 2;
  uint8_t q_in_p = 2;
  const bool ite_p = mgr->is_term_ite(p->get_symbol());
  const bool ite_q = mgr->is_term_ite(q->get_symbol());
  if (ite_p != ite_q) {
    if (ite_q && !occurs(q, p, q_in_p)) return true;
    if (ite_p && !occurs(p, q, p_in_q)) return false;
  }
  if (occurs(p, q, p_in_q)) return true;
  if (occurs(q, p, q_in_p)) return false;
  const uint64_t wp = weight(p);
  const uint64_t wq = weight(q);
  if (wp != wq) return wp < wq;
  while (p->get_symbol() == q->get_symbol()) {
    uint64_t i = 0;
    while (i < p->get_arity() && p->get_child(i) == q->get_child(i)) ++i;
    if (i == p->get_arity()) return false;
    p = p->get_child(i);
    q = q->get_child(i);
  }
  const Symbol* s = p->get_symbol();
  const Symbol* t = q->get_symbol();
  if (is_numeral_symbol(t)) return is_numeral_symbol(s) && s->get_id() < t->get_id();
  if (is_numeral_symbol(s)) return true;
  const bool as = abstract_name(s);
  const bool at = abstract_name(t);
  if (as != at) return as;
  if (as) return s->get_id() < t->get_id();
  const bool is = interpreted(s);
  const bool it = interpreted(t);
  if (is != it) return is;
  return s->get_id() < t->get_id();
}

void ModelRootSelector::operator()(euf::EqNode*& a, euf::EqNode*& b) {
  if (a->creation_id > b->creation_id) std::swap(a, b);
  if (a->kind() != euf::EqNode::TERM) {
    if (a->class_size() < b->class_size()) std::swap(a, b);
  } else if (is_smaller(b->term, a->term)) {
    std::swap(a, b);
  }
}

bool Model_lt::operator()(const Term_* a, const Term_* b) const {
  const TermManager* mgr = selector->get_manager();
  const bool ea = mgr->equality_symbol_set.contains(a->get_symbol());
  const bool eb = mgr->equality_symbol_set.contains(b->get_symbol());
  if (ea == eb) return selector->is_smaller(a, b);
  return !ea;
}

}  // namespace brox::modelimpl
