// The standard set every simplifier carries: one function per operator,
// then the generated bit-vector rules.
#include <memory>

#include "smtsolver/operations/GeneratedRewriteRule.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::termsimpl {

namespace {

template <class F, class... A>
void add(StdTermSimplifier* simpl, SymbolTag::tag tag, A&&... args) {
  // The simplifier takes the function only once it has accepted it.
  auto f = std::make_unique<F>(std::forward<A>(args)...);
  simpl->register_simplification(tag, f.get());
  f.release();
}

}  // namespace

void register_standard_simplifications(TermManager* mgr, StdTermSimplifier* simpl) {
  add<AndSimpl>(simpl, SymbolTag::AND);
  add<OrSimpl>(simpl, SymbolTag::OR);
  add<NotSimpl>(simpl, SymbolTag::NOT);
  add<IffSimpl>(simpl, SymbolTag::IFF);
  add<TermIteSimpl>(simpl, SymbolTag::ITE);

  add<EqLeqSimpl>(simpl, SymbolTag::EQ, mgr->rat_type, mgr->int_type);
  add<PlusSimpl>(simpl, SymbolTag::PLUS);
  add<TimesSimpl>(simpl, SymbolTag::TIMES);
  add<DivideSimpl>(simpl, SymbolTag::DIVIDE);
  add<FloorSimpl>(simpl, SymbolTag::FLOOR);
  add<EqLeqSimpl>(simpl, SymbolTag::LEQ, mgr->rat_type, mgr->int_type);
  add<IntModCongrSimpl>(simpl, SymbolTag::INT_MOD_CONGR);

  add<ArrayWriteSimpl>(simpl, SymbolTag::ARRAY_WRITE, mgr);
  add<UfArgArithSimpl>(simpl, SymbolTag::UNKNOWN, mgr);
  add<ArrayReadSimpl>(simpl, SymbolTag::ARRAY_READ, mgr);

  add<IntToBvSimpl>(simpl, SymbolTag::INT_TO_BV);
  add<IntFromSBvSimpl>(simpl, SymbolTag::INT_FROM_SBV);
  add<IntFromUBvSimpl>(simpl, SymbolTag::INT_FROM_UBV);
  add<PowSimpl>(simpl, SymbolTag::POW);
  register_bv_simplifications(simpl);

  for (auto& rule : make_standard_bv_rules()) simpl->register_normalization(rule.release());
}

}  // namespace brox::termsimpl
