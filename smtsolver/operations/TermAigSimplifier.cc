#include "smtsolver/operations/TermAigSimplifier.h"

#include <vector>

#include "smtsolver/terms/TermManager.h"

namespace brox {

TermAigSimplifier::TermAigSimplifier(TermManager* mgr, AigManager* aig)
    : mgr(mgr), aig(aig != nullptr ? aig : new AigManager()), own_aig(aig == nullptr) {}

TermAigSimplifier::~TermAigSimplifier() {
  if (own_aig) delete aig;
}

uint64_t TermAigSimplifier::aig_var(const Term_* atom) {
  auto it = atom_map.find(atom);
  int32_t index;
  if (it != atom_map.end()) {
    index = it->second;
  } else {
    index = next_index++;
    atom_map[atom] = index;
    var_map[index] = atom;
  }
  return aig->aig_var(index);
}

const Term_* TermAigSimplifier::aig_term(int32_t index) const {
  return var_map.find(index)->second;
}

uint64_t TermAigSimplifier::term2aig(const Term_* t) {
  hsh::HashMap<const Term_*, uint64_t> lits;
  lits[mgr->true_term] = aig->aig_true();
  lits[mgr->false_term] = aig->aig_false();
  std::vector<const Term_*> stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    if (lits.contains(u)) {
      stack.pop_back();
      continue;
    }
    const SymbolTag::tag tag = mgr->get_tag(u->get_symbol());
    const bool connective = u->get_arity() > 0 && (tag == SymbolTag::AND || tag == SymbolTag::OR ||
                                                   tag == SymbolTag::NOT || tag == SymbolTag::IFF);
    if (connective) {
      bool pushed = false;
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        if (!lits.contains(u->get_child(i))) {
          stack.push_back(u->get_child(i));
          pushed = true;
        }
      }
      if (pushed) continue;
    }
    uint64_t lit;
    if (!connective) {
      lit = aig_var(u);
    } else if (tag == SymbolTag::NOT) {
      lit = AigManager::aig_not(lits.find(u->get_child(0))->second);
    } else {
      const uint64_t x = lits.find(u->get_child(0))->second;
      const uint64_t y = lits.find(u->get_child(1))->second;
      if (tag == SymbolTag::AND) {
        lit = aig->aig_and(x, y);
      } else if (tag == SymbolTag::OR) {
        lit = AigManager::aig_not(aig->aig_and(AigManager::aig_not(x), AigManager::aig_not(y)));
      } else {
        const uint64_t p = aig->aig_and(x, y);
        const uint64_t q = aig->aig_and(AigManager::aig_not(x), AigManager::aig_not(y));
        lit = AigManager::aig_not(aig->aig_and(AigManager::aig_not(p), AigManager::aig_not(q)));
      }
    }
    stack.pop_back();
    lits[u] = lit;
  }
  return lits.find(t)->second;
}

const Term_* TermAigSimplifier::aig2term(uint64_t lit) {
  hsh::HashMap<uint64_t, const Term_*> terms;
  terms[aig->aig_true()] = mgr->true_term;
  terms[aig->aig_false()] = mgr->false_term;
  std::vector<uint64_t> stack{lit};
  while (!stack.empty()) {
    const uint64_t m = stack.back();
    if (terms.contains(m)) {
      stack.pop_back();
      continue;
    }
    const Term_* t;
    if (AigManager::aig_is_negated(m)) {
      const uint64_t p = AigManager::aig_not(m);
      auto pos = terms.find(p);
      if (pos == terms.end()) {
        stack.push_back(p);
        continue;
      }
      const Term_* x = pos->second;
      const bool de_morgan = x->get_symbol() == mgr->and_symbol &&
                             x->get_child(0)->get_symbol() == mgr->not_symbol &&
                             x->get_child(1)->get_symbol() == mgr->not_symbol;
      t = de_morgan ? mgr->make_or(x->get_child(0)->get_child(0), x->get_child(1)->get_child(0))
                    : mgr->make_not(x);
    } else if (!AigManager::aig_is_leaf(m)) {
      const AigManager::Aig_* node = AigManager::aig_node(m);
      auto a = terms.find(node->left);
      auto b = terms.find(node->right);
      if (a == terms.end() || b == terms.end()) {
        if (a == terms.end()) stack.push_back(node->left);
        if (b == terms.end()) stack.push_back(node->right);
        continue;
      }
      t = mgr->make_and(a->second, b->second);
    } else {
      t = aig_term(static_cast<int32_t>(AigManager::aig_node(m)->left));
    }
    stack.pop_back();
    terms[m] = t;
  }
  return terms.find(lit)->second;
}

std::string TermAigSimplifier::aig2str(uint64_t lit) const {
  std::string s = aig->aig2str(lit) + "\n";
  for (int32_t i = 1; i < next_index; ++i) {
    s += std::to_string(i) + " --> " + var_map.find(i)->second->to_shallow_str() + "\n";
  }
  return s;
}

}  // namespace brox
