/*
 * Turns the configuration's simplification bits into rules registered with a term normalizer. Each
 * group depends on its own bit, so a value of 20 (16 + 4) selects the array and arithmetic groups,
 * and a value with none of the four bits registers nothing.
 */
#include "smtsolver/preprocessing/PreprocessingNormalizations.h"

#include "smtsolver/preprocessing/ArithRules.h"
#include "smtsolver/preprocessing/ArrayRules.h"

namespace brox {

namespace {

void register_arith_rules(TermNormalizer& normalizer) {
  namespace norm = brox::norm;
  // One state object is shared by the mult_chain rules and the session handler, so they must all
  // receive this same pointer; the distributivity rule works without it.
  auto state = std::make_shared<norm::RewriteRule_mult_chain::State>();
  normalizer.register_rule(new norm::RewriteRule_mult_chain_EQ(state));
  normalizer.register_rule(new norm::RewriteRule_mult_chain_LEQ(state));
  normalizer.register_rule(new norm::RewriteRule_mult_chain_ITE(state));
  normalizer.register_rule(new norm::RewriteRule_mult_chain_PLUS(state));
  normalizer.register_rule(new norm::RewriteRule_mult_chain_FLOOR(state));
  normalizer.register_rule(new norm::RewriteRule_mult_chain_INT_MOD_CONGR(state));
  normalizer.register_rule(new norm::RewriteRule_mult_chain_UNKNOWN(state));
  normalizer.register_rule(new norm::RewriteRule_mult_chain_ARRAY_READ(state));
  normalizer.register_rule(new norm::RewriteRule_mult_chain_ARRAY_WRITE(state));
  normalizer.register_rule(new norm::RewriteRule_mult_chain_ARRAY_CONST(state));
  normalizer.adopt_session_handler(std::make_unique<norm::MultChain_session_handler>(state));
  normalizer.register_rule(new norm::RewriteRule_mult_distributivity());
}

}  // namespace

void register_preprocessing_normalizations(const Configuration& config, TermNormalizer& normalizer,
                                           RewriteStack* stack) {
  const int bits = config.preprocessor.simplification;
  if ((bits & 2) != 0) {
    // These rules keep the address of the bit-vector settings, so config must outlive the
    // normalizer's use of them. The release hands each rule over, leaving the temporary vector
    // nothing to delete.
    for (auto& rule : make_preprocessing_bv_rules(&config.theory.bv)) {
      normalizer.register_rule(rule.release());
    }
  }
  if ((bits & 4) != 0) {
    normalizer.register_rule(new norm::RewriteRule_array_write_eq());
    normalizer.register_rule(new norm::RewriteRule_array_write_uf());
    normalizer.register_rule(new norm::RewriteRule_array_write_ite());
    // Of the array rules, just this one is given the rewrite stack.
    normalizer.register_rule(new norm::RewriteRule_array_read(stack));
  }
  if ((bits & 16) != 0) register_arith_rules(normalizer);
  if ((bits & 8) != 0) {
    normalizer.register_global_rule(new norm::GlobalRewriteRule_contradiction_and());
    normalizer.register_global_rule(new norm::GlobalRewriteRule_leq_geq_eq());
  }
}

}  // namespace brox
