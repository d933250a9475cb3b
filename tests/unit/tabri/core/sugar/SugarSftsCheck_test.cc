// The SFTS text of formula automata read back as a model and checked by
// the core's LTL checker: every fair path of the text reads a word of the
// automaton, so an LTL property holds on it exactly when it holds on every
// accepted word.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "korvu/core/ltl/ltl.h"
#include "tabri/core/sugar/SugarAutomaton.h"
#include "tabri/core/sugar/SugarSfts.h"
#include "unit/tabri/core/sugar/sugar_check_env.h"
#include "unit/tabri/core/sugar/sugar_lang.h"

namespace {

using namespace sugar_lang;

class SugarSftsCheckTest : public SugarCheckEnv {
 protected:
  // Reads the SFTS text of a in the mode as the model, in a fresh
  // environment.
  void load_sfts(SugarAutomaton_ptr a, int mode) {
    FILE* f = tmpfile();
    CreateSFTSSMVFile(a, 0, mode, 2, 0, 1, f);
    rewind(f);
    std::string model;
    for (int c; (c = fgetc(f)) != EOF;) model += static_cast<char>(c);
    fclose(f);
    use_model(model);
  }
};

TEST_F(SugarSftsCheckTest, FormulaAutomataAgainstTheLtlChecker) {
  std::vector<FormulaAutomatonCase> cases = formula_automaton_cases();

  for (int mode : {1, 2, 3, 4}) {
    for (const FormulaAutomatonCase& c : cases) {
      SugarAutomaton_ptr a = c.make();
      load_sfts(a, mode);
      // Every accepted word satisfies the formula, and some accepted word
      // violates any formula the automaton does not imply.
      EXPECT_TRUE(holds(c.same)) << c.same << " mode " << mode;
      EXPECT_TRUE(holds(c.wider)) << c.wider << " mode " << mode;
      EXPECT_FALSE(holds("G FALSE")) << c.same << " mode " << mode;
      const std::string negated = std::string("!(") + c.same + ")";
      EXPECT_FALSE(holds(negated.c_str())) << c.same << " mode " << mode;
      Sugar_AutomatonFree(a);
    }
  }
}

}  // namespace
