#include "smtsolver/operations/StdTermSimplifier.h"

#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

const Term_* StdTermSimplifier::simpl_fun::operator()(TermManager* mgr, const Symbol* s,
                                                      TermList& args) {
  return mgr->do_make_term(s, args);
}

StdTermSimplifier::StdTermSimplifier(TermManager* mgr) : mgr(mgr), normalizer(mgr) {
  try {
    termsimpl::register_standard_simplifications(mgr, this);
  } catch (...) {
    for (auto& entry : table) delete entry.second;
    throw;
  }
}

StdTermSimplifier::~StdTermSimplifier() {
  for (auto& entry : table) delete entry.second;
}

void StdTermSimplifier::register_simplification(SymbolTag::tag tag, simpl_fun* f) {
  if (table.contains(tag)) {
    throw Exception("simplification for " + SymbolTag::to_str(tag) + " already registered");
  }
  table[tag] = f;
}

void StdTermSimplifier::register_normalization(TermNormalizer::norm_fun* rule) {
  normalizer.register_rule(rule);
}

const Term_* StdTermSimplifier::operator()(const Symbol* s, const TermList& args) {
  if (args.empty()) return nullptr;
  auto it = table.find(mgr->get_tag(s));
  if (depth == arg_lists.size()) arg_lists.emplace_back();
  TermList& own = arg_lists[depth];
  own.assign(args.begin(), args.end());
  ++depth;
  const Term_* t;
  try {
    t = it != table.end() ? (*it->second)(mgr, s, own) : mgr->do_make_term(s, own);
  } catch (...) {
    --depth;
    throw;
  }
  --depth;
  return normalizer.norm_single(t);
}

}  // namespace brox
