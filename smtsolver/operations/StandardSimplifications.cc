// The standard set every simplifier carries: one function per operator,
// then the generated bit-vector rules.
#include <memory>
#include <vector>

#include "smtsolver/operations/GeneratedRewriteRule.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::termsimpl {

namespace {

// Builds an F from args and hands it to simpl under tag. A tag takes one function: a second
// registration makes register_simplification throw.
template <class F, class... A>
void add(StdTermSimplifier* simpl, SymbolTag::tag tag, A&&... args) {
  // The simplifier takes the function only once it has accepted it.
  auto f = std::make_unique<F>(std::forward<A>(args)...);
  simpl->register_simplification(tag, f.get());
  // Until this line f still owns the function, so when register_simplification throws on an
  // occupied tag the unique_ptr frees it. Releasing before the call would leak it in that case;
  // not releasing at all would free a function the table still points to.
  f.release();
}

}  // namespace

// Runs inside the StdTermSimplifier constructor, which deletes what the table already holds if a
// call here throws.
void register_standard_simplifications(TermManager* mgr, StdTermSimplifier* simpl) {
  add<AndSimpl>(simpl, SymbolTag::AND);
  add<OrSimpl>(simpl, SymbolTag::OR);
  add<NotSimpl>(simpl, SymbolTag::NOT);
  add<IffSimpl>(simpl, SymbolTag::IFF);
  add<TermIteSimpl>(simpl, SymbolTag::ITE);

  // EQ and LEQ share a class but get separate objects, because the simplifier's destructor deletes
  // each table entry: one object under both tags would be deleted twice.
  add<EqLeqSimpl>(simpl, SymbolTag::EQ, mgr->rat_type, mgr->int_type);
  add<PlusSimpl>(simpl, SymbolTag::PLUS);
  add<TimesSimpl>(simpl, SymbolTag::TIMES);
  add<DivideSimpl>(simpl, SymbolTag::DIVIDE);
  add<FloorSimpl>(simpl, SymbolTag::FLOOR);
  add<EqLeqSimpl>(simpl, SymbolTag::LEQ, mgr->rat_type, mgr->int_type);
  add<IntModCongrSimpl>(simpl, SymbolTag::INT_MOD_CONGR);

  add<ArrayWriteSimpl>(simpl, SymbolTag::ARRAY_WRITE, mgr);
  // Functions are looked up by the symbol's tag, so this one receives applications of symbols
  // tagged UNKNOWN. A symbol without arguments does not reach it, since the simplifier returns
  // null for an empty list before calling a function.
  add<UfArgArithSimpl>(simpl, SymbolTag::UNKNOWN, mgr);
  add<ArrayReadSimpl>(simpl, SymbolTag::ARRAY_READ, mgr);

  register_bv_simplifications(simpl);

  add<FpAddSimpl>(simpl, SymbolTag::FP_ADD);
  add<FpSubSimpl>(simpl, SymbolTag::FP_SUB);
  add<FpMulSimpl>(simpl, SymbolTag::FP_MUL);
  add<FpDivSimpl>(simpl, SymbolTag::FP_DIV);
  add<FpSqrtSimpl>(simpl, SymbolTag::FP_SQRT);
  add<FpNegSimpl>(simpl, SymbolTag::FP_NEG);
  add<FpCastSimpl>(simpl, SymbolTag::FP_CAST);
  add<FpRoundToIntSimpl>(simpl, SymbolTag::FP_ROUND_TO_INT);
  add<FpAbsSimpl>(simpl, SymbolTag::FP_ABS);
  add<FpMinSimpl>(simpl, SymbolTag::FP_MIN);
  add<FpMaxSimpl>(simpl, SymbolTag::FP_MAX);
  add<FpEqSimpl>(simpl, SymbolTag::FP_EQ);
  add<FpLtSimpl>(simpl, SymbolTag::FP_LT);
  add<FpLeSimpl>(simpl, SymbolTag::FP_LE);
  add<FpToBvSimpl>(simpl, SymbolTag::FP_TO_BV);
  add<FpFromSBvSimpl>(simpl, SymbolTag::FP_FROM_SBV);
  add<FpFromUBvSimpl>(simpl, SymbolTag::FP_FROM_UBV);
  add<FpAsIEEEBvSimpl>(simpl, SymbolTag::FP_AS_IEEEBV);
  add<FpFromIEEEBvSimpl>(simpl, SymbolTag::FP_FROM_IEEEBV);
  add<FpIsNaNSimpl>(simpl, SymbolTag::FP_ISNAN);
  add<FpIsInfSimpl>(simpl, SymbolTag::FP_ISINF);
  add<FpIsZeroSimpl>(simpl, SymbolTag::FP_ISZERO);
  add<FpIsSubnormalSimpl>(simpl, SymbolTag::FP_ISSUBNORMAL);
  add<FpIsNormalSimpl>(simpl, SymbolTag::FP_ISNORMAL);
  add<FpIsNegSimpl>(simpl, SymbolTag::FP_ISNEG);
  add<FpIsPosSimpl>(simpl, SymbolTag::FP_ISPOS);

  add<IntToBvSimpl>(simpl, SymbolTag::INT_TO_BV);
  add<IntFromSBvSimpl>(simpl, SymbolTag::INT_FROM_SBV);
  add<IntFromUBvSimpl>(simpl, SymbolTag::INT_FROM_UBV);
  add<PowSimpl>(simpl, SymbolTag::POW);

  // The generated rules keep no state: one set, made once and never freed
  // (a normalizer may outlive any static), serves every simplifier.
  static const auto* const bv_rules =
      new std::vector<std::unique_ptr<TermNormalizer::norm_fun>>(make_standard_bv_rules());
  // Registration follows the vector's order. The normalizer borrows these pointers, whereas the
  // functions added above belong to the simplifier.
  for (const auto& rule : *bv_rules) simpl->register_shared_normalization(rule.get());
}

}  // namespace brox::termsimpl
