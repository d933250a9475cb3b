/*
 * Compares the text of the export writers (BLIF, dot, daVinci, DDcal and factored form) with
 * complete expected outputs or selected lines. Node names come from addresses and change between
 * runs, so the expected text is a template with keys in braces. A test builds its diagram, lets
 * capture run the writer on a temporary stream, computes the names with blif_name or short_names
 * and puts them in with fill. The writer's return value comes back through capture's second
 * argument.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "bdp_fixture.h"

namespace {

// Runs a writer on a temporary stream and returns what it wrote.
template <typename Fn>
std::string capture(Fn fn, int* result) {
  // The stream is open for both writing and reading, so the text can be read back after a rewind
  // without a file name.
  FILE* fp = tmpfile();
  EXPECT_NE(fp, nullptr);
  *result = fn(fp);
  std::string out;
  rewind(fp);
  // An int, because EOF has to stay distinct from every byte value.
  int c;
  while ((c = fgetc(fp)) != EOF) out.push_back(static_cast<char>(c));
  fclose(fp);
  return out;
}

// Replaces every "{key}" in the template by the text given for it.
std::string fill(std::string text, const std::map<std::string, std::string>& names) {
  // Only a complete key in braces is replaced, so the plain braces of the dot syntax are left
  // alone. The search resumes at the start of the inserted text, so a value must not contain its
  // own key in braces, or the loop would not end.
  for (const auto& [key, value] : names) {
    std::string pat = "{" + key + "}";
    for (size_t pos = text.find(pat); pos != std::string::npos; pos = text.find(pat, pos))
      text.replace(pos, pat.size(), value);
  }
  return text;
}

// Lower-case digits without a 0x prefix or leading zeros, to match the names the writers print.
std::string hex(uintptr_t v) {
  char buf[32];
  snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(v));
  return buf;
}

// BLIF names a node by its full identity.
std::string blif_name(BdpNode* n) {
  // The address is divided by the node size, and nothing is masked off first. The pointer must not
  // be complemented, or its mark would be part of the address.
  return hex(reinterpret_cast<uintptr_t>(n) / sizeof(BdpNode));
}

// The drawing writers keep only the low hexadecimal digits in which the
// nodes of the dump differ from the first root.
std::map<std::string, std::string> short_names(const std::map<std::string, BdpNode*>& nodes,
                                               BdpNode* root) {
  // Takes the root in either polarity, but the nodes in the map have to be uncomplemented. The map
  // must name every node of the dump, since a node left out could need more digits and change all
  // the names.
  uintptr_t base = reinterpret_cast<uintptr_t>(bdpRegular(root)), diff = 0;
  for (const auto& kv : nodes) diff |= reinterpret_cast<uintptr_t>(kv.second) ^ base;
  // Finds the shortest run of whole hexadecimal digits that covers every difference. With diff =
  // 0x1c0 the masks 0, 0xf and 0xff are too small and 0xfff is taken.
  uintptr_t mask = 0;
  for (int i = 0; i < 64; i += 4) {
    mask = (uintptr_t(1) << i) - 1;
    if (diff <= mask) break;
  }
  // The mask applies to the byte address, and the division by the node size comes after it.
  std::map<std::string, std::string> out;
  for (const auto& kv : nodes)
    out[kv.first] = hex((reinterpret_cast<uintptr_t>(kv.second) & mask) / sizeof(BdpNode));
  return out;
}

class ExportTest : public BdpTest {
 protected:
  void SetUp() override { make_manager(3); }
  // The one leaf that BDDs end in. False is a complemented arc to it, so it appears under the same
  // name in the dumps.
  BdpNode* TL() { return dd->trueLeaf; }
};

TEST_F(ExportTest, BlifOfVariableConstantsAndComplement) {
  BdpNode* x = keep(var(0));
  int ok = 0;
  std::string out = capture(
      [&](FILE* fp) { return Bdp_DumpBlif(dd, 1, &x, nullptr, nullptr, nullptr, fp); }, &ok);
  EXPECT_EQ(ok, 1);
  std::map<std::string, std::string> nm{{"v", blif_name(x)}, {"t", blif_name(TL())}};
  // The cover columns are the variable, the then child and the else child. The row 0-0 asks for a
  // 0 from the else child because that arc is complemented. The leaf is constantly 1, so the row
  // never applies and the node equals its variable. Variables 1 and 2 are not used and not listed
  // as inputs.
  EXPECT_EQ(out, fill(".model DD\n.inputs 0\n.outputs f0\n.names {t}\n1\n"
                      ".names 0 {t} {t} {v}\n11- 1\n0-0 1\n.names {v} f0\n1 1\n.end\n",
                      nm));

  // Named complement: the same node with the inverted output cover.
  BdpNode* nx = Bdp_Not(x);
  const char* in[] = {"a", "b", "c"};
  const char* on[] = {"out"};
  out = capture([&](FILE* fp) { return Bdp_DumpBlif(dd, 1, &nx, in, on, "m", fp); }, &ok);
  EXPECT_EQ(ok, 1);
  // Same node and same cover as before. Only the last row changes to 0 1, which makes the output
  // true when the node is 0.
  EXPECT_EQ(out, fill(".model m\n.inputs a\n.outputs out\n.names {t}\n1\n"
                      ".names a {t} {t} {v}\n11- 1\n0-0 1\n.names {v} out\n0 1\n.end\n",
                      nm));

  // The constants: a single leaf and no inputs.
  BdpNode* consts[] = {T(), F()};
  out =
      capture([&](FILE* fp) { return Bdp_DumpBlifBody(dd, 2, consts, nullptr, nullptr, fp); }, &ok);
  EXPECT_EQ(ok, 1);
  // The body has no model, input, output or end lines. Both constants read the single leaf, and
  // false inverts it in its output cover.
  EXPECT_EQ(out, fill(".names {t}\n1\n.names {t} f0\n1 1\n.names {t} f1\n0 1\n", nm));
  expect_clean();
}

TEST_F(ExportTest, BlifBodyOfConjunctionWritesSharedNodesOnce) {
  BdpNode* y = keep(var(1));
  BdpNode* f[2];
  f[0] = keep(Bdp_bddAnd(dd, var(0), y));
  f[1] = y;
  // A variable without a name is written by its index.
  const char* in[] = {"a", nullptr, "c"};
  int ok = 0;
  std::string out =
      capture([&](FILE* fp) { return Bdp_DumpBlifBody(dd, 2, f, in, nullptr, fp); }, &ok);
  EXPECT_EQ(ok, 1);
  std::map<std::string, std::string> nm{
      {"r", blif_name(f[0])}, {"y", blif_name(y)}, {"t", blif_name(TL())}};
  // Children come before parents. The node of y is both a child of the conjunction and the second
  // root, yet has a single cover, and f1 just refers to it.
  EXPECT_EQ(out, fill(".names {t}\n1\n.names 1 {t} {t} {y}\n11- 1\n0-0 1\n"
                      ".names a {y} {t} {r}\n11- 1\n0-0 1\n"
                      ".names {r} f0\n1 1\n.names {y} f1\n1 1\n",
                      nm));
  expect_clean();
}

TEST_F(ExportTest, DotOfConjunction) {
  BdpNode* y = keep(var(1));
  BdpNode* r = keep(Bdp_bddAnd(dd, var(0), y));
  const char* in[] = {"a", "b", "c"};
  int ok = 0;
  std::string out = capture([&](FILE* fp) { return Bdp_DumpDot(dd, 1, &r, in, nullptr, fp); }, &ok);
  EXPECT_EQ(ok, 1);
  // Lists all three nodes that the conjunction reaches: the root, the node of y and the leaf.
  auto nm = short_names({{"r", r}, {"y", y}, {"t", TL()}}, r);
  // A dotted line is a complemented else arc, here the false branches of both nodes. The unused
  // variable c gets no row, and the label 101 is the value of the true leaf as written by
  // fake_print.
  EXPECT_EQ(out, fill("digraph \"DD\" {\nsize = \"7.5,10\"\ncenter = true;\nedge [dir = none];\n"
                      "{ node [shape = plaintext];\n  edge [style = invis];\n"
                      "  \"CONST NODES\" [style = invis];\n"
                      "\" a \" -> \" b \" -> \"CONST NODES\"; \n}\n"
                      "{ rank = same; node [shape = box]; edge [style = invis];\n\"F0\"; }\n"
                      "{ rank = same; \" a \";\n\"{r}\";\n}\n"
                      "{ rank = same; \" b \";\n\"{y}\";\n}\n"
                      "{ rank = same; \"CONST NODES\";\n"
                      "{ node [shape = box]; \"{t}\" [label = \"101\"];\n}\n}\n"
                      "\"F0\" -> \"{r}\" [style = solid];\n"
                      "\"{r}\" -> \"{y}\";\n\"{r}\" -> \"{t}\" [style = dotted];\n"
                      "\"{y}\" -> \"{t}\";\n\"{y}\" -> \"{t}\" [style = dotted];\n"
                      "\"{t}\" [label = \"101\"];\n}\n",
                      nm));
  expect_clean();
}

TEST_F(ExportTest, DaVinciOfComplementedVariableReusesVisitedLeaf) {
  BdpNode* x = keep(var(0));
  // Needs no reference of its own, because it is the node already held through x.
  BdpNode* nx = Bdp_Not(x);
  const char* on[] = {"o"};
  int ok = 0;
  std::string out =
      capture([&](FILE* fp) { return Bdp_DumpDaVinci(dd, 1, &nx, nullptr, on, fp); }, &ok);
  EXPECT_EQ(ok, 1);
  auto nm = short_names({{"v", x}, {"t", TL()}}, nx);
  // Red marks a complemented arc: the one from the root and the else arc of x. The leaf is written
  // in full under the then arc, so the else arc refers back to it with r instead of repeating it.
  EXPECT_EQ(out, fill("[l(\"o\",n(\"root\",[a(\"OBJECT\",\"o\")],"
                      "[e(\"edge\",[a(\"EDGECOLOR\",\"red\"),a(\"_DIR\",\"none\")],"
                      "l(\"{v}\",n(\"internal\",[a(\"OBJECT\",\"0\"),a(\"_GO\",\"ellipse\")],"
                      "[e(\"then\",[a(\"EDGECOLOR\",\"blue\"),a(\"_DIR\",\"none\")],"
                      "l(\"{t}\",n(\"constant\",[a(\"OBJECT\",\"101\")],[]))),"
                      "e(\"else\",[a(\"EDGECOLOR\",\"red\"),a(\"_DIR\",\"none\")],r(\"{t}\"))]))"
                      ")]))]\n",
                      nm));
  expect_clean();
}

TEST_F(ExportTest, AddWithTwoLeavesDrawsButIsNoLogic) {
  BdpNode* five = keep(Bdp_addConst(dd, pool.make(5)));
  BdpNode* seven = keep(Bdp_addConst(dd, pool.make(7)));
  // Builds the node directly from index, then child and else child. Its leaves are neither of the
  // Boolean ones, which makes it an ADD that no logic format can express.
  BdpNode* g = keep(bdpUniqueInter(dd, 0, five, seven));
  auto nm = short_names({{"g", g}, {"5", five}, {"7", seven}}, g);
  int ok = 0;
  std::string out =
      capture([&](FILE* fp) { return Bdp_DumpDaVinci(dd, 1, &g, nullptr, nullptr, fp); }, &ok);
  EXPECT_EQ(ok, 1);
  // The else arc is green here because it is not complemented, unlike the red one of a BDD.
  EXPECT_EQ(out, fill("[l(\"f0\",n(\"root\",[a(\"OBJECT\",\"f0\")],"
                      "[e(\"edge\",[a(\"EDGECOLOR\",\"blue\"),a(\"_DIR\",\"none\")],"
                      "l(\"{g}\",n(\"internal\",[a(\"OBJECT\",\"0\"),a(\"_GO\",\"ellipse\")],"
                      "[e(\"then\",[a(\"EDGECOLOR\",\"blue\"),a(\"_DIR\",\"none\")],"
                      "l(\"{5}\",n(\"constant\",[a(\"OBJECT\",\"5\")],[]))),"
                      "e(\"else\",[a(\"EDGECOLOR\",\"green\"),a(\"_DIR\",\"none\")],"
                      "l(\"{7}\",n(\"constant\",[a(\"OBJECT\",\"7\")],[])))]))"
                      ")]))]\n",
                      nm));

  // The dot drawing labels each leaf twice: in the constant row and at the end.
  out = capture([&](FILE* fp) { return Bdp_DumpDot(dd, 1, &g, nullptr, nullptr, fp); }, &ok);
  EXPECT_EQ(ok, 1);
  for (const char* leaf : {"5", "7"}) {
    std::string line = fill("\"{" + std::string(leaf) + "}\" [label = \"" + leaf + "\"];\n", nm);
    // The second search starts one character after the first hit, so it can succeed only on
    // another copy of the line.
    size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(line, first + 1), std::string::npos) << out;
  }
  EXPECT_NE(out.find(fill("\"{g}\" -> \"{5}\";\n\"{g}\" -> \"{7}\" [style = dashed];\n", nm)),
            std::string::npos)
      << out;

  // BLIF and DDcal accept the two Boolean leaves only.
  (void)capture([&](FILE* fp) { return Bdp_DumpBlif(dd, 1, &g, nullptr, nullptr, nullptr, fp); },
                &ok);
  EXPECT_EQ(ok, 0);
  (void)capture([&](FILE* fp) { return Bdp_DumpDDcal(dd, 1, &g, nullptr, nullptr, fp); }, &ok);
  EXPECT_EQ(ok, 0);
  expect_clean();
}

TEST_F(ExportTest, DDcalAndFactoredForm) {
  BdpNode* y = keep(var(1));
  BdpNode* x = keep(var(0));
  BdpNode* r = keep(Bdp_bddAnd(dd, x, y));
  int ok = 0;
  std::string out =
      capture([&](FILE* fp) { return Bdp_DumpDDcal(dd, 1, &r, nullptr, nullptr, fp); }, &ok);
  EXPECT_EQ(ok, 1);
  auto nm = short_names({{"r", r}, {"y", y}, {"t", TL()}}, r);
  // The support product comes first, then the nodes from the leaf upwards. An apostrophe
  // complements what precedes it, so n{t}' is false and the second term of each node vanishes.
  EXPECT_EQ(out, fill("v0 * v1\nn{t} = 101\nn{y} = v1 * n{t} + v1' * n{t}'\n"
                      "n{r} = v0 * n{y} + v0' * n{t}'\nf0 = n{r}\n[f0]\n",
                      nm));

  // Covers a plain and a complemented root, a nested product and both constants in one call.
  BdpNode* f[] = {x, Bdp_Not(x), r, T(), F()};
  out =
      capture([&](FILE* fp) { return Bdp_DumpFactoredForm(dd, 5, f, nullptr, nullptr, fp); }, &ok);
  EXPECT_EQ(ok, 1);
  // The false else branch of the conjunction is dropped, leaving x0 * (x1). Line breaks separate
  // the functions, and none follows the last.
  EXPECT_EQ(out, "f0 = x0\nf1 = !(x0)\nf2 = x0 * (x1)\nf3 = CONST1\nf4 = CONST0");
  expect_clean();
}

}  // namespace
