/*
 * Checks how the encoder dumps expressions as graph text, with format 1 for dot and 2 for daVinci,
 * and how it refuses bad input. A test commits a small model, lets the dump write to a temporary
 * file, and compares the text read back with the expected fragments.
 */
#include <cstdio>
#include <string>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "unit/korvu/core/enc/enc_test_env.h"

namespace {

class BddEncDumpTest : public EncTestEnv {
 protected:
  // The dump flattens its expression first.
  void SetUp() override {
    // The flattening package works on the fixture's environment, so it starts after the base
    // set-up and quits before the base tear-down.
    EncTestEnv::SetUp();
    FlatteningPkg_init(env);
  }
  void TearDown() override {
    FlatteningPkg_quit(env);
    EncTestEnv::TearDown();
  }
  template <typename F>
  std::string written(F&& f) {
    // Rewinding also flushes what the callback wrote, so the same stream can then be read from its
    // start.
    FILE* fp = tmpfile();
    f(fp);
    rewind(fp);
    std::string text;
    for (int c; (c = fgetc(fp)) != EOF;) text.push_back(static_cast<char>(c));
    fclose(fp);
    return text;
  }
};

TEST_F(BddEncDumpTest, DotOfConjunctionNamesLevelsByVariables) {
  node_ptr a = state("a", boolean());
  node_ptr b = state("b", boolean());
  make_encodings();
  commit("model");
  // Starting at -1 lets the later check for 0 prove that the dump ran and returned.
  int res = -1;
  const std::string dot = written([&](FILE* fp) {
    res = BddEnc_dump_expr(bdd_enc, find(CONS, find(AND, a, b), nullptr), "ab", 1, fp);
  });
  EXPECT_EQ(res, 0);
  // Only the support is on the levels; next-state copies are left out.
  EXPECT_NE(dot.find("  \"CONST NODES\" [style = invis];\n\" a \" -> \" b \" -> \"CONST NODES\"; "
                     "\n}\n{ rank = same; node [shape = box]; edge [style = invis];\n"
                     "\"  ab  \"; }\n"),
            std::string::npos)
      << dot;
  EXPECT_NE(dot.find("[label = \"TRUE\"];\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find("[label = \"FALSE\"];\n"), std::string::npos) << dot;
}

TEST_F(BddEncDumpTest, DaVinciOfWordNamesEachBit) {
  node_ptr w = state("w", uword(12));
  make_encodings();
  commit("model");
  int res = -1;
  const std::string text = written(
      [&](FILE* fp) { res = BddEnc_dump_expr(bdd_enc, find(CONS, w, nullptr), "w", 2, fp); });
  EXPECT_EQ(res, 0);
  // A search from the end limited to position 0 is a prefix test: the text must open with bit 0.
  // Twelve bits bring in two-digit numbers, which shows that the names are not padded.
  EXPECT_EQ(text.rfind("[l(\"w[0]\",n(\"root\",[a(\"OBJECT\",\"w[0]\")],", 0), 0u) << text;
  EXPECT_NE(text.find(",l(\"w[11]\",n(\"root\",[a(\"OBJECT\",\"w[11]\")],"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("w[00]"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "]\n");
}

TEST_F(BddEncDumpTest, BadTypeAndUnknownFormatAreRefused) {
  node_ptr a = state("a", boolean());
  node_ptr w = state("w", uword(3));
  make_encodings();
  commit("model");
  int res = -1;
  const size_t before = errors().size();
  const std::string text = written([&](FILE* fp) {
    // A Boolean conjoined with a word is a type error. It is reported through the result 1 and the
    // error text, with nothing written to the file.
    completes(
        [&] { res = BddEnc_dump_expr(bdd_enc, find(CONS, find(AND, a, w), nullptr), "x", 1, fp); });
  });
  EXPECT_EQ(res, 1);
  EXPECT_EQ(text, "");
  EXPECT_NE(errors().substr(before).find("Type of expression is not correct\n"), std::string::npos)
      << errors().substr(before);
  // An unknown format, unlike a bad type, raises an error, so the call does not complete.
  EXPECT_FALSE(completes([&] {
    written([&](FILE* fp) { BddEnc_dump_expr(bdd_enc, find(CONS, a, nullptr), "a", 3, fp); });
  }));
}

}  // namespace
