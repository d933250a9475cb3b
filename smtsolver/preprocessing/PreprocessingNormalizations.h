// The rewrite rules that preprocessing runs over every asserted formula,
// chosen by the bits of "preprocessor.simplification": 2 the bit-vector
// lifting and division rules, 4 the array rules, 8 the global rules, 16 the
// multiplication chains and distributivity (1 is read by the constraint
// encoder).
#ifndef SMTSOLVER_PREPROCESSING_PREPROCESSINGNORMALIZATIONS_H
#define SMTSOLVER_PREPROCESSING_PREPROCESSINGNORMALIZATIONS_H

#include <memory>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/operations/TermNormalizer.h"
#include "smtsolver/preprocessing/RewriteStack.h"

namespace brox {

// The bits of "preprocessor.simplification" this set reads; with none of
// them set no preprocessing normalizer is needed.
constexpr int kNormalizationBits = 2 | 4 | 8 | 16;

// The 36 bit-vector preprocessing rules in their registration order; the
// seven that fold a division by zero read bv (which may be null) at every
// application.
std::vector<std::unique_ptr<TermNormalizer::norm_fun>> make_preprocessing_bv_rules(
    const Configuration::Theory::Bv* bv);

// Fills the normalizer with the rules the configuration selects. The
// rewrite stack, which may be null, records the array reads replaced. The
// normalizer owns every rule, and the multiplication chains' session handler
// too: it must live through the normalizer's last normalization and nothing
// else holds it.
void register_preprocessing_normalizations(const Configuration& config, TermNormalizer& normalizer,
                                           RewriteStack* stack);

}  // namespace brox

#endif
