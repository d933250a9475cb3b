// Random PSL texts: their literals and that the PSL parser reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "tabri/core/sugar/sugarRandom.h"
#include "unit/tabri/core/sugar/sugar_psl_env.h"

namespace {

std::string random_text(int size, int atoms, int mode) {
  char* t = Sugar_FormulaRandom(size, atoms, mode);
  std::string s = t;
  MMfree(t);
  return s;
}

TEST(SugarRandom, Literals) {
  srand(7);
  for (int i = 0; i < 200; ++i) {
    const std::string l = random_text(i % 2, 3, 1);
    EXPECT_TRUE(l == "TRUE" || l == "FALSE" || l.find('p') != std::string::npos) << l;
    const std::string k0 = random_text(1, 0, 1);
    EXPECT_TRUE(k0 == "TRUE" || k0 == "FALSE") << k0;
    // A negative mode keeps the base literal positive.
    const std::string positive = random_text(1 + i % 2, 3, -1);
    EXPECT_EQ(positive.find("FALSE"), std::string::npos) << positive;
    EXPECT_EQ(positive.find("(!"), std::string::npos) << positive;
    EXPECT_NE(positive[0], '!') << positive;
  }
  EXPECT_EQ(SugarRand(0), 0);
}

class SugarRandomParseTest : public SugarPslEnv {};

TEST_F(SugarRandomParseTest, TextsParse) {
  srand(11);
  for (int i = 0; i < 300; ++i) {
    const std::string text = random_text(1 + i % 8, 3, i % 3 == 0 ? 0 : 1);
    // The core's PSL grammar reads ranges with ':' and has no V operator.
    if (text.find("..") != std::string::npos || text.find(")V(") != std::string::npos) continue;
    // A SERE is read as a property inside braces.
    const std::string property = i % 3 == 0 ? "{" + text + "}" : text;
    EXPECT_NE(parse(property.c_str()), nullptr) << property;
  }
}

}  // namespace
