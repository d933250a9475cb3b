/*
 * Converts a term to a graph literal and back, each way by a walk over an explicit stack, so deep
 * terms do not use up the call stack. On the way in, an atom gets a number that is kept in two
 * inverse maps; on the way out, that number leads back to the atom. The maps last as long as the
 * simplifier, so an atom keeps its variable across conversions, and a literal has to be read back
 * by the object that numbered its atoms, even when the graph store is shared. The per-conversion
 * tables are emptied after each run.
 */
#include "smtsolver/operations/TermAigSimplifier.h"

#include <algorithm>
#include <vector>

#include "smtsolver/terms/TermManager.h"

namespace brox {

TermAigSimplifier::TermAigSimplifier(TermManager* mgr, AigManager* aig)
    : mgr(mgr), aig(aig != nullptr ? aig : new AigManager()), own_aig(aig == nullptr) {}

TermAigSimplifier::~TermAigSimplifier() {
  if (own_aig) delete aig;
}

// Numbers atoms 1, 2, 3, ... in order of first request. Both maps are filled together, since
// aig_term and aig2str look up var_map without testing for a missing entry.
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

namespace {

// Entries of a table by dense index that one conversion fills: grown on
// demand, and afterwards cleared at the indices it touched only, so that a
// conversion of a small term in a large store does not pay for the store.
template <class V>
class DenseMemo {
 public:
  DenseMemo(std::vector<V>& table, std::vector<uint64_t>& touched)
      : table(table), touched(touched) {}
  DenseMemo(const DenseMemo&) = delete;
  DenseMemo& operator=(const DenseMemo&) = delete;
  // Runs on an exception too, so a conversion that fails halfway still leaves the shared table
  // blank for the next one.
  ~DenseMemo() {
    for (uint64_t i : touched) table[i] = V{};
    touched.clear();
  }
  V get(uint64_t i) const { return i < table.size() ? table[i] : V{}; }
  void set(uint64_t i, V value) {
    // Doubling keeps repeated growth cheap, and i + 1 covers a far index: with size 4, index 5
    // gives size 8 and index 100 gives size 101.
    if (i >= table.size()) table.resize(std::max<uint64_t>(2 * table.size(), i + 1), V{});
    table[i] = value;
    touched.push_back(i);
  }

 private:
  std::vector<V>& table;
  std::vector<uint64_t>& touched;
};

}  // namespace

// Literals are never 0, so 0 marks a term not converted yet.
uint64_t TermAigSimplifier::term2aig(const Term_* t) {
  DenseMemo<uint64_t> lits(lit_of_term, terms_touched);
  // Entering the constants first keeps them from being numbered as atoms below.
  lits.set(mgr->true_term->get_id(), aig->aig_true());
  lits.set(mgr->false_term->get_id(), aig->aig_false());
  std::vector<const Term_*> stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    // A term can be on the stack twice, for example when two parents push it before it is
    // converted; the later visit just drops it.
    if (lits.get(u->get_id()) != 0) {
      stack.pop_back();
      continue;
    }
    const SymbolTag::tag tag = mgr->get_tag(u->get_symbol());
    const bool connective = u->get_arity() > 0 && (tag == SymbolTag::AND || tag == SymbolTag::OR ||
                                                   tag == SymbolTag::NOT || tag == SymbolTag::IFF);
    uint64_t x = 0;
    uint64_t y = 0;
    if (connective) {
      bool pushed = false;
      // The first visit pushes the unconverted children and leaves u in place; once they are done
      // u is on top again and finds their literals.
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        const uint64_t lit = lits.get(u->get_child(i)->get_id());
        if (lit == 0) {
          stack.push_back(u->get_child(i));
          pushed = true;
        }
        if (i == 0) x = lit;
        if (i == 1) y = lit;
      }
      if (pushed) continue;
    }
    uint64_t lit;
    if (!connective) {
      lit = aig_var(u);
    } else if (tag == SymbolTag::NOT) {
      lit = AigManager::aig_not(x);
    } else if (tag == SymbolTag::AND) {
      lit = aig->aig_and(x, y);
    } else if (tag == SymbolTag::OR) {
      lit = AigManager::aig_not(aig->aig_and(AigManager::aig_not(x), AigManager::aig_not(y)));
    } else {
      // Equivalence as (x and y) or (not x and not y), with the outer or written by De Morgan. For
      // x true and y false, p and q are both false, so the inner and is true and lit is false.
      const uint64_t p = aig->aig_and(x, y);
      const uint64_t q = aig->aig_and(AigManager::aig_not(x), AigManager::aig_not(y));
      lit = AigManager::aig_not(aig->aig_and(AigManager::aig_not(p), AigManager::aig_not(q)));
    }
    stack.pop_back();
    lits.set(u->get_id(), lit);
  }
  return lits.get(t->get_id());
}

// A literal's slot is twice its node's identifier, plus one when complemented.
const Term_* TermAigSimplifier::aig2term(uint64_t lit) {
  DenseMemo<const Term_*> terms(term_of_lit, lits_touched);
  // Node 3 has slot 6 for the plain literal and 7 for the complemented one, so the two polarities
  // are remembered separately.
  auto slot = [](uint64_t m) {
    return 2 * AigManager::aig_node(m)->id + (AigManager::aig_is_negated(m) ? 1 : 0);
  };
  terms.set(slot(aig->aig_true()), mgr->true_term);
  terms.set(slot(aig->aig_false()), mgr->false_term);
  std::vector<uint64_t> stack{lit};
  while (!stack.empty()) {
    const uint64_t m = stack.back();
    if (terms.get(slot(m)) != nullptr) {
      stack.pop_back();
      continue;
    }
    const Term_* t;
    if (AigManager::aig_is_negated(m)) {
      const uint64_t p = AigManager::aig_not(m);
      const Term_* x = terms.get(slot(p));
      if (x == nullptr) {
        stack.push_back(p);
        continue;
      }
      // Undoes the encoding of or: not(and(not a, not b)) comes back as or(a, b). The test looks
      // at the term as the manager built it, not at the graph, and the symbol test must come first
      // because x may have no children.
      const bool de_morgan = x->get_symbol() == mgr->and_symbol &&
                             x->get_child(0)->get_symbol() == mgr->not_symbol &&
                             x->get_child(1)->get_symbol() == mgr->not_symbol;
      t = de_morgan ? mgr->make_or(x->get_child(0)->get_child(0), x->get_child(1)->get_child(0))
                    : mgr->make_not(x);
    } else if (!AigManager::aig_is_leaf(m)) {
      const AigManager::Aig_* node = AigManager::aig_node(m);
      const Term_* a = terms.get(slot(node->left));
      const Term_* b = terms.get(slot(node->right));
      if (a == nullptr || b == nullptr) {
        if (a == nullptr) stack.push_back(node->left);
        if (b == nullptr) stack.push_back(node->right);
        continue;
      }
      t = mgr->make_and(a, b);
    } else {
      // The constants were entered above, so a leaf that gets here is a variable, and its left
      // field holds the index from aig_var instead of an edge.
      t = aig_term(static_cast<int32_t>(AigManager::aig_node(m)->left));
    }
    stack.pop_back();
    terms.set(slot(m), t);
  }
  // The result is read before the memo's destructor clears the table.
  return terms.get(slot(lit));
}

// Lists the atoms numbered so far, including ones that do not occur in lit.
std::string TermAigSimplifier::aig2str(uint64_t lit) const {
  std::string s = aig->aig2str(lit) + "\n";
  for (int32_t i = 1; i < next_index; ++i) {
    s += std::to_string(i) + " --> " + var_map.find(i)->second->to_shallow_str() + "\n";
  }
  return s;
}

}  // namespace brox
