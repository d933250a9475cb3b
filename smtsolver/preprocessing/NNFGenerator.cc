/*
 * Rewrites a formula into negation normal form in two passes, each a walk with an explicit stack
 * instead of recursion, so deep formulas cannot exhaust the call stack. A term stays on the stack
 * until its operands have cached results, then is rebuilt from them. The output of elim_iff is
 * meant for push_not, which moves the negations down. Both passes clear and reuse the same stack
 * and flags, so one must finish before the other starts.
 */
#include "smtsolver/preprocessing/NNFGenerator.h"

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

NNFGenerator::NNFGenerator(TermManager* manager) : manager(manager) {}

bool NNFGenerator::is_tag(const Term_* t, SymbolTag::tag tag) const {
  return manager->get_tag(t->get_symbol()) == tag;
}

// Any other term, even a Boolean one with formulas inside, counts as an atom: both passes keep it
// whole and never look below it.
bool NNFGenerator::is_connective(const Term_* t) const {
  switch (manager->get_tag(t->get_symbol())) {
    case SymbolTag::AND:
    case SymbolTag::OR:
    case SymbolTag::NOT:
    case SymbolTag::IFF:
      return true;
    default:
      return false;
  }
}

const Term_* NNFGenerator::expand_iff(const Term_* a, const Term_* b) {
  const Term_* ab = manager->make_or(manager->make_not(a), b);
  const Term_* ba = manager->make_or(manager->make_not(b), a);
  return manager->make_and(ab, ba);
}

// The flag beside a stack entry says whether the term is reached from the root through "and"
// alone. Results are cached by term without that flag, so a shared bi-implication has one result
// for all its occurrences, set by the visit that completes first.
template <bool partial>
const Term_* NNFGenerator::elim_iff(const Term_* formula) {
  iff_cache.clear();
  stack.clear();
  flags.clear();
  stack.push_back(formula);
  flags.push_back(true);
  while (!stack.empty()) {
    const Term_* u = stack.back();
    const bool top = flags.back();
    // A term shared by several parents can be pushed more than once before it is finished; the
    // later entries end here.
    if (iff_cache.contains(u)) {
      stack.pop_back();
      flags.pop_back();
      continue;
    }
    if (!is_connective(u)) {
      stack.pop_back();
      flags.pop_back();
      iff_cache[u] = u;
      continue;
    }
    const bool operand_top = partial && top && is_tag(u, SymbolTag::AND);
    bool pushed = false;
    for (size_t i = 0; i < u->get_arity(); ++i) {
      const Term_* c = u->get_child(i);
      if (iff_cache.contains(c)) continue;
      stack.push_back(c);
      flags.push_back(operand_top);
      pushed = true;
    }
    if (pushed) continue;
    stack.pop_back();
    flags.pop_back();
    operands.clear();
    for (size_t i = 0; i < u->get_arity(); ++i)
      operands.push_back(iff_cache.find(u->get_child(i))->second);
    const Term_* r = nullptr;
    // With p a constant, the partial pass keeps p <-> q as a conjunct of the root, but below an
    // "or" it becomes (~p | q) & (~q | p).
    if (!is_tag(u, SymbolTag::IFF)) {
      r = manager->make_term(u->get_symbol(), operands);
    } else if (partial && top &&
               (manager->is_constant(operands[0]->get_symbol()) ||
                manager->is_constant(operands[1]->get_symbol()))) {
      r = manager->make_iff(operands[0], operands[1]);
    } else {
      r = expand_iff(operands[0], operands[1]);
    }
    iff_cache[u] = r;
  }
  return iff_cache.find(formula)->second;
}

// The template body is visible only here, while the header's inline callers need both versions at
// link time.
template const Term_* NNFGenerator::elim_iff<false>(const Term_*);
template const Term_* NNFGenerator::elim_iff<true>(const Term_*);

// The result of u under the polarity, once every operand result it needs is
// cached. A negated "iff" (a kept bi-implication that also occurs below a
// "not") is the negation of its expansion: (a & ~b) | (b & ~a).
const Term_* NNFGenerator::negation_result(const Term_* u, bool negated) {
  auto result = [this](const Term_* t, bool neg) {
    return polarity_cache.find(TheoryLit(t, neg).word())->second;
  };
  // A "not" builds no term of its own: it turns into its operand's result under the other
  // polarity.
  if (is_tag(u, SymbolTag::NOT)) return result(u->get_child(0), !negated);
  const Term_* a = u->get_child(0);
  const Term_* b = u->get_child(1);
  if (!negated) {
    operands.clear();
    operands.push_back(result(a, false));
    operands.push_back(result(b, false));
    return manager->make_term(u->get_symbol(), operands);
  }
  // De Morgan: for ~(p & ~q) the operand results are ~p and q, giving ~p | q.
  if (is_tag(u, SymbolTag::AND)) return manager->make_or(result(a, true), result(b, true));
  if (is_tag(u, SymbolTag::OR)) return manager->make_and(result(a, true), result(b, true));
  return manager->make_or(manager->make_and(result(a, false), result(b, true)),
                          manager->make_and(result(b, false), result(a, true)));
}

const Term_* NNFGenerator::push_not(const Term_* formula) {
  polarity_cache.clear();
  stack.clear();
  flags.clear();
  stack.push_back(formula);
  flags.push_back(false);
  // Schedules a term under one polarity unless that pair is already cached, and tells whether it
  // did. A term can need two results, one per polarity, hence the key holds both.
  auto missing = [this](const Term_* t, bool neg) {
    if (polarity_cache.contains(TheoryLit(t, neg).word())) return false;
    stack.push_back(t);
    flags.push_back(neg);
    return true;
  };
  while (!stack.empty()) {
    const Term_* u = stack.back();
    const bool negated = flags.back();
    const uint64_t key = TheoryLit(u, negated).word();
    if (polarity_cache.contains(key)) {
      stack.pop_back();
      flags.pop_back();
      continue;
    }
    if (!is_connective(u)) {
      stack.pop_back();
      flags.pop_back();
      polarity_cache[key] = negated ? manager->make_not(u) : u;
      continue;
    }
    bool pushed = false;
    if (is_tag(u, SymbolTag::NOT)) {
      pushed = missing(u->get_child(0), !negated);
    } else {
      // The |= does not short-circuit, so the operands still missing are all pushed in one visit.
      for (size_t i = 0; i < u->get_arity(); ++i) pushed |= missing(u->get_child(i), negated);
      // A negated bi-implication needs both polarities of its operands.
      if (negated && is_tag(u, SymbolTag::IFF)) {
        for (size_t i = 0; i < u->get_arity(); ++i) pushed |= missing(u->get_child(i), false);
      }
    }
    if (pushed) continue;
    stack.pop_back();
    flags.pop_back();
    polarity_cache[key] = negation_result(u, negated);
  }
  return polarity_cache.find(TheoryLit(formula, false).word())->second;
}

}  // namespace brox
