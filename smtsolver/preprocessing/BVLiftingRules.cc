// The bit-vector rules of preprocessing: operators lifted over
// if-then-else terms with numeral branches (so that every branch folds to a
// numeral), extraction, negation and concatenation lifted over any
// if-then-else, division and remainder by, of and through zero, and an
// equality of a concatenation with a numeral split into its halves. The
// rules marked as bound to the configuration fold a division by zero; they
// stay off unless division by zero has the hardware semantics.
#include "smtsolver/preprocessing/PreprocessingNormalizations.h"

#include "smtsolver/operations/GeneratedRewriteRule.h"

namespace brox {

namespace {

// A rule whose result relies on the value of a division by zero: it reads
// the live mode at every application, so a later change of the option
// takes effect at once; without a configuration it acts as under mode 0.
template <class Self>
class ConfiguredGeneratedRule : public GeneratedRule {
 public:
  // The signature belongs to the derived class. It can be used here because the body of a
  // template's constructor is instantiated only on use, when Self is complete.
  explicit ConfiguredGeneratedRule(const Configuration::Theory::Bv* bv)
      : GeneratedRule(&program_of<Self>, Self::signature), bv(bv) {}
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override {
    if (bv != nullptr && bv->div_by_zero_mode != 0) return false;
    // The qualified name runs the matcher of the base class; an unqualified call would enter this
    // operator again without end.
    return GeneratedRule::operator()(mgr, t, result);
  }

 private:
  // Not owned. Since it is read at every application, a configuration that is passed in has to
  // outlive the rule.
  const Configuration::Theory::Bv* bv;
};

}  // namespace

// Defines a rule that takes the configuration. The inherited constructor matters beyond saving
// text: make_rule recognizes these classes by it.
#define BROX_CONFIGURED_GENERATED_RULE(Name, Signature)           \
  class Name final : public ConfiguredGeneratedRule<Name> {       \
   public:                                                        \
    using ConfiguredGeneratedRule<Name>::ConfiguredGeneratedRule; \
    static constexpr const char* signature = Signature;           \
  }

// BV_NEG
BROX_GENERATED_RULE(GeneratedRewriteRule_bvneg_ite_t1_t2_t3___WITH__TO_ite_t1_bvneg_t2__bvneg_t3__,
                    "rewrite(bvneg(ite(t1, t2, t3)), ) >> ite(t1, bvneg(t2), bvneg(t3))");

// BV_ADD
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvadd_c1_ite_t1_c2_c3___WITH____TO_ite_t1_bvadd_c1_c2__bvadd_c1_c3__,
    "rewrite(bvadd(c1, ite(t1, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t1, bvadd(c1, "
    "c2), bvadd(c1, c3))");

// BV_MUL
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvmul_c1_ite_t_c2_c3___WITH____TO_ite_t_bvmul_c1_c2__bvmul_c1_c3__,
    "rewrite(bvmul(c1, ite(t, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t, bvmul(c1, c2), "
    "bvmul(c1, c3))");
// Lifts the first if-then-else only; the products left in the branches have the shape of the rule
// above. ite(p, 2, 3) * ite(q, 4, 5) becomes ite(p, 2 * ite(q, 4, 5), 3 * ite(q, 4, 5)), whose
// branches can become ite(q, 8, 10) and ite(q, 12, 15).
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvmul_ite_t1_c1_c2__ite_t2_c3_c4___WITH_____TO_ite_t1_bvmul_c1_ite_t2_c3_c4___bvmul_c2_ite_t2_c3_c4___,
    "rewrite(bvmul(ite(t1, c1, c2), ite(t2, c3, c4)), const(c1), const(c2), const(c3), const(c4)) "
    ">> ite(t1, bvmul(c1, ite(t2, c3, c4)), bvmul(c2, ite(t2, c3, c4)))");

// BV_UDIV
BROX_CONFIGURED_GENERATED_RULE(GeneratedRewriteRule_bvudiv_t_0__WITH__TO_ALL1,
                               "rewrite(bvudiv(t, 0), (0 == 0)) >> -1");
// The condition on t stays even under the hardware semantics, where 0 / 0 is all ones and not 0.
// That is why this rule has no configured twin, unlike the remainders of zero below.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvudiv_0_t__WITH___TO_0,
                    "rewrite(bvudiv(0, t), (0 == 0), ~(t == 0)) >> 0");
// With numerals on both sides each branch can be computed: ite(p, 12, 8) / 4 becomes ite(p, 3, 2).
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvudiv_ite_t1_c1_c2__c3__WITH____TO_ite_t1_bvudiv_c1_c3__bvudiv_c2_c3__,
    "rewrite(bvudiv(ite(t1, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t1, bvudiv(c1, "
    "c3), bvudiv(c2, c3))");
// 12 / ite(p, 3, 4) becomes ite(p, 4, 3). A branch may be zero: the rule only moves the division
// inside and does not itself choose a value for c1 / 0, so it needs no configuration.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvudiv_c1_ite_t1_c2_c3___WITH____TO_ite_t1_bvudiv_c1_c2__bvudiv_c1_c3__,
    "rewrite(bvudiv(c1, ite(t1, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t1, bvudiv(c1, "
    "c2), bvudiv(c1, c3))");

// BV_SDIV
BROX_GENERATED_RULE(GeneratedRewriteRule_bvsdiv_0_t__WITH___TO_0,
                    "rewrite(bvsdiv(0, t), (0 == 0), ~(t == 0)) >> 0");
// Excluding zero is needed here as well, because 0 / 0 is not 1 under the hardware semantics. For
// any other t the quotient is 1, also for the smallest negative value: in 4 bits, -8 / -8 is 1.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvsdiv_t_t_0__WITH_t_ID_t_0__TO_1,
                    "rewrite(bvsdiv(t, t_0), identity(t, t_0), ~(t == 0)) >> 1");
// Signed division rounds toward zero, so ite(p, -6, 6) / 4 becomes ite(p, -1, 1).
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvsdiv_ite_t1_c1_c2__c3__WITH____TO_ite_t1_bvsdiv_c1_c3__bvsdiv_c2_c3__,
    "rewrite(bvsdiv(ite(t1, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t1, bvsdiv(c1, "
    "c3), bvsdiv(c2, c3))");
// The numeral dividend is copied into both branches: -6 / ite(p, 2, 3) becomes ite(p, -3, -2).
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvsdiv_c1_ite_t1_c2_c3___WITH____TO_ite_t1_bvsdiv_c1_c2__bvsdiv_c1_c3__,
    "rewrite(bvsdiv(c1, ite(t1, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t1, bvsdiv(c1, "
    "c2), bvsdiv(c1, c3))");

// BV_UREM
BROX_CONFIGURED_GENERATED_RULE(GeneratedRewriteRule_bvurem_t_0__WITH__TO_t,
                               "rewrite(bvurem(t, 0), (0 == 0)) >> t");
// No condition on t is needed in this mode: a remainder by zero is the dividend, here 0, and any
// other divisor leaves 0 as well.
BROX_CONFIGURED_GENERATED_RULE(GeneratedRewriteRule_bvurem_0_t__WITH__TO_0,
                               "rewrite(bvurem(0, t), (0 == 0)) >> 0");
// The twin for the other modes. It claims nothing about t = 0, so it holds whatever value a
// remainder by zero has.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvurem_0_t__WITH___TO_0,
                    "rewrite(bvurem(0, t), (0 == 0), ~(t == 0)) >> 0");
// For t = 0 the remainder by zero is the dividend, which is 0 again, so the result holds for every
// t in this mode.
BROX_CONFIGURED_GENERATED_RULE(GeneratedRewriteRule_bvurem_t_t_0__WITH_t_ID_t_0_TO_0,
                               "rewrite(bvurem(t, t_0), identity(t, t_0)) >> 0");
// With t known to differ from zero the result no longer depends on the mode.
BROX_GENERATED_RULE(GeneratedRewriteRule_bvurem_t_t_0__WITH_t_ID_t_0__TO_0,
                    "rewrite(bvurem(t, t_0), identity(t, t_0), ~(t == 0)) >> 0");
// ite(p, 7, 9) modulo 4 becomes ite(p, 3, 1).
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvurem_ite_t1_c1_c2__c3__WITH____TO_ite_t1_bvurem_c1_c3__bvurem_c2_c3__,
    "rewrite(bvurem(ite(t1, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t1, bvurem(c1, "
    "c3), bvurem(c2, c3))");
// 7 modulo ite(p, 4, 5) becomes ite(p, 3, 2). As with division, a zero branch is only moved, not
// evaluated.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvurem_c1_ite_t1_c2_c3___WITH____TO_ite_t1_bvurem_c1_c2__bvurem_c1_c3__,
    "rewrite(bvurem(c1, ite(t1, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t1, bvurem(c1, "
    "c2), bvurem(c1, c3))");

// BV_SREM
BROX_CONFIGURED_GENERATED_RULE(GeneratedRewriteRule_bvsrem_t_0__WITH__TO_t,
                               "rewrite(bvsrem(t, 0), (0 == 0)) >> t");
// Signed and unsigned remainder agree on a zero dividend, so this mirrors the unsigned rule,
// including its dependence on the mode.
BROX_CONFIGURED_GENERATED_RULE(GeneratedRewriteRule_bvsrem_0_t__WITH__TO_0,
                               "rewrite(bvsrem(0, t), (0 == 0)) >> 0");
BROX_GENERATED_RULE(GeneratedRewriteRule_bvsrem_0_t__WITH___TO_0,
                    "rewrite(bvsrem(0, t), (0 == 0), ~(t == 0)) >> 0");
// Zero divided by itself leaves the dividend 0 in this mode, so the signed rule can drop the
// condition on t too.
BROX_CONFIGURED_GENERATED_RULE(GeneratedRewriteRule_bvsrem_t_t_0__WITH_t_ID_t_0_TO_0,
                               "rewrite(bvsrem(t, t_0), identity(t, t_0)) >> 0");
BROX_GENERATED_RULE(GeneratedRewriteRule_bvsrem_t_t_0__WITH_t_ID_t_0__TO_0,
                    "rewrite(bvsrem(t, t_0), identity(t, t_0), ~(t == 0)) >> 0");
// The signed remainder takes the sign of the dividend: ite(p, -7, 7) by 4 becomes ite(p, -3, 3).
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvsrem_ite_t1_c1_c2__c3__WITH____TO_ite_t1_bvsrem_c1_c3__bvsrem_c2_c3__,
    "rewrite(bvsrem(ite(t1, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t1, bvsrem(c1, "
    "c3), bvsrem(c2, c3))");
// The sign still comes from c1 in both branches: -7 by ite(p, 4, 5) becomes ite(p, -3, -2).
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvsrem_c1_ite_t1_c2_c3___WITH____TO_ite_t1_bvsrem_c1_c2__bvsrem_c1_c3__,
    "rewrite(bvsrem(c1, ite(t1, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t1, bvsrem(c1, "
    "c2), bvsrem(c1, c3))");

// BV_LSHL
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvlshl_ite_t_c1_c2__c3__WITH____TO_ite_t_bvlshl_c1_c3__bvlshl_c2_c3__,
    "rewrite(bvlshl(ite(t, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t, bvlshl(c1, "
    "c3), bvlshl(c2, c3))");

// BV_LSHR
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvlshr_ite_t_c1_c2__c3__WITH____TO_ite_t_bvlshr_c1_c3__bvlshr_c2_c3__,
    "rewrite(bvlshr(ite(t, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t, bvlshr(c1, "
    "c3), bvlshr(c2, c3))");

// BV_ASHR
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvashr_ite_t_c1_c2__c3__WITH____TO_ite_t_bvashr_c1_c3__bvashr_c2_c3__,
    "rewrite(bvashr(ite(t, c1, c2), c3), const(c1), const(c2), const(c3)) >> ite(t, bvashr(c1, "
    "c3), bvashr(c2, c3))");

// BV_AND
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvand_c1_ite_t_c2_c3___WITH____TO_ite_t_bvand_c1_c2__bvand_c1_c3__,
    "rewrite(bvand(c1, ite(t, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t, bvand(c1, c2), "
    "bvand(c1, c3))");

// BV_OR
BROX_GENERATED_RULE(
    GeneratedRewriteRule_bvor_c1_ite_t_c2_c3___WITH____TO_ite_t_bvor_c1_c2__bvor_c1_c3__,
    "rewrite(bvor(c1, ite(t, c2, c3)), const(c1), const(c2), const(c3)) >> ite(t, bvor(c1, c2), "
    "bvor(c1, c3))");

// BV_EXTRACT
BROX_GENERATED_RULE(
    GeneratedRewriteRule_extract_m_l_ite_t1_t2_t3___WITH__TO_ite_t1_extract_m_l_t2__extract_m_l_t3__,
    "rewrite(extract(m, l, ite(t1, t2, t3)), ) >> ite(t1, extract(m, l, t2), extract(m, l, t3))");

// BV_CONCAT
BROX_GENERATED_RULE(
    GeneratedRewriteRule_concat_c_ite_t1_t2_t3___WITH__TO_ite_t1_concat_c_t2__concat_c_t3__,
    "rewrite(concat(c, ite(t1, t2, t3)), const(c)) >> ite(t1, concat(c, t2), concat(c, t3))");

// EQ
BROX_GENERATED_RULE(
    GeneratedRewriteRule__concat_t1_t2__EQ_c__WITH_____TO___t1_EQ_extract_mm2_w1_c___AND__t2_EQ_extract_mm1_n_1_c___,
    "rewrite((concat(t1, t2) == c), const(c), mm1=_size(t2) - 1_, mm2=_size(c) - 1_, w1=size(t2)) "
    ">> ((t1 == extract(mm2, w1, c)) & (t2 == extract(mm1, n_1, c)))");

// ITE
BROX_GENERATED_RULE(
    GeneratedRewriteRule_ite_t1_bvadd_c1_ite_t2_c2_t3___t4__WITH___TO_ite_t1_ite_t2_bvadd_c1_c2__bvadd_c1_t3___t4_,
    "rewrite(ite(t1, bvadd(c1, ite(t2, c2, t3)), t4), const(c1), const(c2)) >> ite(t1, ite(t2, "
    "bvadd(c1, c2), bvadd(c1, t3)), t4)");
// Joins two numerals that an if-then-else keeps apart: ite(p, 3 + ite(q, 4 + x, y), z) becomes
// ite(p, ite(q, 7 + x, 3 + y), z), where 3 + 4 is left as a sum of numerals to be folded. The sum
// wraps at the width on both sides, so an overflow does no harm.
BROX_GENERATED_RULE(
    GeneratedRewriteRule_ite_t1_bvadd_c1_ite_t2_bvadd_c2_t3__t4___t5__WITH___TO_ite_t1_ite_t2_bvadd_bvadd_c1_c2__t3__bvadd_c1_t4___t5_,
    "rewrite(ite(t1, bvadd(c1, ite(t2, bvadd(c2, t3), t4)), t5), const(c1), const(c2)) >> ite(t1, "
    "ite(t2, bvadd(bvadd(c1, c2), t3), bvadd(c1, t4)), t5)");

#undef BROX_CONFIGURED_GENERATED_RULE

namespace {

// Lets the list below build both kinds of rule in the same way; plain rules simply ignore the
// configuration.
template <class R>
std::unique_ptr<TermNormalizer::norm_fun> make_rule(const Configuration::Theory::Bv* bv) {
  // The choice has to be made at compile time: a configured rule has no default constructor, so
  // the other branch would not compile for it.
  if constexpr (std::is_constructible_v<R, const Configuration::Theory::Bv*>) {
    return std::unique_ptr<TermNormalizer::norm_fun>(new R(bv));
  } else {
    return std::unique_ptr<TermNormalizer::norm_fun>(new R());
  }
}

}  // namespace

// Builds a fresh set of rules owned by the caller. The pointer may be null; otherwise the
// configured rules keep it, so the configuration must live as long as they do. A rule class
// defined above takes part only if it is added here.
std::vector<std::unique_ptr<TermNormalizer::norm_fun>> make_preprocessing_bv_rules(
    const Configuration::Theory::Bv* bv) {
  std::vector<std::unique_ptr<TermNormalizer::norm_fun>> rules;
  // One place for each rule added below. The number only sets the capacity, so a wrong one costs
  // memory or a reallocation but loses no rule.
  rules.reserve(36);
  // The operand needs no numeral here: t1, t2 and t3 each occur once in the result, so lifting
  // copies no term.
  rules.push_back(
      make_rule<GeneratedRewriteRule_bvneg_ite_t1_t2_t3___WITH__TO_ite_t1_bvneg_t2__bvneg_t3__>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvadd_c1_ite_t1_c2_c3___WITH____TO_ite_t1_bvadd_c1_c2__bvadd_c1_c3__>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvmul_c1_ite_t_c2_c3___WITH____TO_ite_t_bvmul_c1_c2__bvmul_c1_c3__>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvmul_ite_t1_c1_c2__ite_t2_c3_c4___WITH_____TO_ite_t1_bvmul_c1_ite_t2_c3_c4___bvmul_c2_ite_t2_c3_c4___>(
          bv));
  // The configured rules are added whatever the mode is now, because they check it when applied;
  // leaving them out here would make a later change of the option useless.
  rules.push_back(make_rule<GeneratedRewriteRule_bvudiv_t_0__WITH__TO_ALL1>(bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvudiv_0_t__WITH___TO_0>(bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvudiv_ite_t1_c1_c2__c3__WITH____TO_ite_t1_bvudiv_c1_c3__bvudiv_c2_c3__>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvudiv_c1_ite_t1_c2_c3___WITH____TO_ite_t1_bvudiv_c1_c2__bvudiv_c1_c3__>(
          bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvsdiv_0_t__WITH___TO_0>(bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvsdiv_t_t_0__WITH_t_ID_t_0__TO_1>(bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvsdiv_ite_t1_c1_c2__c3__WITH____TO_ite_t1_bvsdiv_c1_c3__bvsdiv_c2_c3__>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvsdiv_c1_ite_t1_c2_c3___WITH____TO_ite_t1_bvsdiv_c1_c2__bvsdiv_c1_c3__>(
          bv));
  // For the remainders the configured rules stand beside guarded ones with the same result, so
  // zero dividends and equal operands are still simplified in other modes when the divisor is
  // known not to be zero.
  rules.push_back(make_rule<GeneratedRewriteRule_bvurem_t_0__WITH__TO_t>(bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvurem_0_t__WITH__TO_0>(bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvurem_0_t__WITH___TO_0>(bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvurem_t_t_0__WITH_t_ID_t_0_TO_0>(bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvurem_t_t_0__WITH_t_ID_t_0__TO_0>(bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvurem_ite_t1_c1_c2__c3__WITH____TO_ite_t1_bvurem_c1_c3__bvurem_c2_c3__>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvurem_c1_ite_t1_c2_c3___WITH____TO_ite_t1_bvurem_c1_c2__bvurem_c1_c3__>(
          bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvsrem_t_0__WITH__TO_t>(bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvsrem_0_t__WITH__TO_0>(bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvsrem_0_t__WITH___TO_0>(bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvsrem_t_t_0__WITH_t_ID_t_0_TO_0>(bv));
  rules.push_back(make_rule<GeneratedRewriteRule_bvsrem_t_t_0__WITH_t_ID_t_0__TO_0>(bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvsrem_ite_t1_c1_c2__c3__WITH____TO_ite_t1_bvsrem_c1_c3__bvsrem_c2_c3__>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvsrem_c1_ite_t1_c2_c3___WITH____TO_ite_t1_bvsrem_c1_c2__bvsrem_c1_c3__>(
          bv));
  // The three shifts are lifted only from the shifted value, with a numeral amount: ite(p, 3, 5)
  // shifted left by 2 becomes ite(p, 12, 20).
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvlshl_ite_t_c1_c2__c3__WITH____TO_ite_t_bvlshl_c1_c3__bvlshl_c2_c3__>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvlshr_ite_t_c1_c2__c3__WITH____TO_ite_t_bvlshr_c1_c3__bvlshr_c2_c3__>(
          bv));
  // The arithmetic shift needs its own rule because it copies the sign bit: 1000 shifted right by
  // 1 gives 1100, where the logical shift gives 0100.
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvashr_ite_t_c1_c2__c3__WITH____TO_ite_t_bvashr_c1_c3__bvashr_c2_c3__>(
          bv));
  // 1100 and ite(p, 1010, 0110) becomes ite(p, 1000, 0100).
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvand_c1_ite_t_c2_c3___WITH____TO_ite_t_bvand_c1_c2__bvand_c1_c3__>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_bvor_c1_ite_t_c2_c3___WITH____TO_ite_t_bvor_c1_c2__bvor_c1_c3__>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_extract_m_l_ite_t1_t2_t3___WITH__TO_ite_t1_extract_m_l_t2__extract_m_l_t3__>(
          bv));
  // c ends up in both branches, and as a numeral it is cheap to repeat.
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_concat_c_ite_t1_t2_t3___WITH__TO_ite_t1_concat_c_t2__concat_c_t3__>(
          bv));
  // For an 8-bit c and a 4-bit t2, mm1 is 3, mm2 is 7 and w1 is 4: t1 is compared with bits 7 to 4
  // of c, and t2 with the bits from 3 down.
  rules.push_back(
      make_rule<
          GeneratedRewriteRule__concat_t1_t2__EQ_c__WITH_____TO___t1_EQ_extract_mm2_w1_c___AND__t2_EQ_extract_mm1_n_1_c___>(
          bv));
  // One numeral branch is enough here: ite(p, 3 + ite(q, 4, x), y) becomes ite(p, ite(q, 3 + 4, 3
  // + x), y), and the sum 3 + 4 can be folded.
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_ite_t1_bvadd_c1_ite_t2_c2_t3___t4__WITH___TO_ite_t1_ite_t2_bvadd_c1_c2__bvadd_c1_t3___t4_>(
          bv));
  rules.push_back(
      make_rule<
          GeneratedRewriteRule_ite_t1_bvadd_c1_ite_t2_bvadd_c2_t3__t4___t5__WITH___TO_ite_t1_ite_t2_bvadd_bvadd_c1_c2__t3__bvadd_c1_t4___t5_>(
          bv));
  return rules;
}

}  // namespace brox
