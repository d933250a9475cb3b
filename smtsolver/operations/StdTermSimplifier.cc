#include "smtsolver/operations/StdTermSimplifier.h"

#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

const Term_* StdTermSimplifier::simpl_fun::operator()(TermManager* mgr, const Symbol* s,
                                                      TermList& args) {
  return mgr->do_make_term(s, args);
}

StdTermSimplifier::StdTermSimplifier(TermManager* mgr) : mgr(mgr), normalizer(mgr) {
  // Every term a manager builds passes here, many of them again and again
  // (an encoder that forgets its work at a pop rebuilds the same
  // if-then-else equalities), and most are ones no rule rewrites: asking
  // the bit-vector rules anew each time is most of the cost. The standard
  // rules answer from the term alone, and a collection that frees terms
  // also replaces the simplifier, so "no rule applies" stays true.
  normalizer.set_cache_unchanged(true);
  try {
    termsimpl::register_standard_simplifications(mgr, this);
  } catch (...) {
    for (simpl_fun* f : table) delete f;
    throw;
  }
}

StdTermSimplifier::~StdTermSimplifier() {
  for (simpl_fun* f : table) delete f;
}

void StdTermSimplifier::register_simplification(SymbolTag::tag tag, simpl_fun* f) {
  if (tag < table.size() && table[tag] != nullptr) {
    throw Exception("simplification for " + SymbolTag::to_str(tag) + " already registered");
  }
  if (tag >= table.size()) table.resize(tag + 1, nullptr);
  table[tag] = f;
  ++registered;
}

void StdTermSimplifier::register_shared_normalization(TermNormalizer::norm_fun* rule) {
  normalizer.register_shared_rule(rule);
}

const Term_* StdTermSimplifier::operator()(const Symbol* s, const TermList& args) {
  if (args.empty()) return nullptr;
  const SymbolTag::tag tag = mgr->get_tag(s);
  simpl_fun* f = tag < table.size() ? table[tag] : nullptr;
  if (depth == arg_lists.size()) arg_lists.push_back(std::make_unique<TermList>());
  TermList& own = *arg_lists[depth];
  own.assign(args.begin(), args.end());
  ++depth;
  const Term_* t;
  try {
    t = f != nullptr ? (*f)(mgr, s, own) : mgr->do_make_term(s, own);
  } catch (...) {
    --depth;
    throw;
  }
  --depth;
  return normalizer.norm_single(t);
}

}  // namespace brox
