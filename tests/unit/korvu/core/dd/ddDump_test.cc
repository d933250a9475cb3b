/*
 * Checks the text that the dump functions write for small diagrams, in BLIF, daVinci and dot form.
 * Node names in the output come from node addresses, which change from run to run, so the expected
 * text is a template whose placeholders are filled with names computed from the live nodes. The
 * name helpers must therefore follow the same arithmetic as the writers.
 */
#include <cstdio>
#include <map>
#include <string>

#include "bddpkg/BdpInt.h"
#include "unit/korvu/core/dd/dd_test_env.h"

namespace {

class DdDumpTest : public DdTestEnv {
 protected:
  // Runs f on a temporary file, stores its return value in result and returns all the text that f
  // wrote.
  template <typename F>
  std::string written(F&& f, int* result) {
    FILE* fp = tmpfile();
    *result = f(fp);
    rewind(fp);
    std::string text;
    for (int c; (c = fgetc(fp)) != EOF;) text.push_back(static_cast<char>(c));
    fclose(fp);
    return text;
  }
  static std::string hex(uintptr_t v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%lx", static_cast<unsigned long>(v));
    return buf;
  }
  // The BLIF name of a node: its identity in node records.
  static std::string id(BdpNode* n) {
    return hex(reinterpret_cast<uintptr_t>(n) / sizeof(BdpNode));
  }
  // The drawing writers keep the low hexadecimal digits in which the nodes
  // differ from the first root.
  static std::string short_id(BdpNode* n, std::initializer_list<BdpNode*> all, BdpNode* root) {
    // Exclusive or with the address of the root marks the bits in which a node differs; diff
    // collects these bits over all nodes.
    uintptr_t base = reinterpret_cast<uintptr_t>(bdpRegular(root)), diff = 0;
    for (BdpNode* m : all) diff |= reinterpret_cast<uintptr_t>(m) ^ base;
    uintptr_t mask = 0;
    // The mask grows by one hexadecimal digit a step until it covers diff. With diff = 0x1a40 it
    // passes 0, 0xf, 0xff and 0xfff and stops at 0xffff.
    for (int i = 0; i < 64; i += 4) {
      mask = (uintptr_t(1) << i) - 1;
      if (diff <= mask) break;
    }
    return hex((reinterpret_cast<uintptr_t>(n) & mask) / sizeof(BdpNode));
  }
  // Replaces each "{key}" by its value. The search resumes at the replaced text itself, so a value
  // must not contain its own placeholder; hexadecimal names cannot.
  static std::string fill(std::string text, const std::map<std::string, std::string>& names) {
    for (const auto& [key, value] : names) {
      const std::string pat = "{" + key + "}";
      for (size_t p = text.find(pat); p != std::string::npos; p = text.find(pat, p))
        text.replace(p, pat.size(), value);
    }
    return text;
  }
};

TEST_F(DdDumpTest, BlifOfConjunctionAndItsBody) {
  bdd_ptr x = var(0);
  bdd_ptr y = var(1);
  bdd_ptr f = bdd_and(dd, x, y);
  // The true leaf is read straight from the package manager without taking a reference, so it is
  // not among the diagrams freed below.
  BdpNode* t = Bdp_ReadTrue(DDMgr_get_dd_manager(dd));
  const char* in[] = {"x", "y"};
  const char* out[] = {"f"};
  const std::map<std::string, std::string> nm{{"f", id(f)}, {"y", id(y)}, {"t", id(t)}};
  // The input columns are variable, then child, else child. Row "11- 1" follows the then edge; row
  // "0-0 1" is a complemented else edge, true when the child is 0. As {t} is 1, that row never
  // applies, so y = 0 gives 0. The last record ties the root to the output name.
  const std::string body = fill(
      ".names {t}\n1\n.names y {t} {t} {y}\n11- 1\n0-0 1\n"
      ".names x {y} {t} {f}\n11- 1\n0-0 1\n.names {f} f\n1 1\n",
      nm);
  int ok = 0;
  EXPECT_EQ(written([&](FILE* fp) { return bdd_DumpBlif(dd, 1, &f, in, out, "conj", fp); }, &ok),
            ".model conj\n.inputs x y\n.outputs f\n" + body + ".end\n");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(written([&](FILE* fp) { return bdd_DumpBlifBody(dd, 1, &f, in, out, fp); }, &ok), body);
  EXPECT_EQ(ok, 1);
  for (bdd_ptr b : {x, y, f}) bdd_free(dd, b);
}

TEST_F(DdDumpTest, DrawingsOfAnAddWithTwoLeavesPrintTheLeafValues) {
  add_ptr three = add_leaf(dd, num(3));
  add_ptr four = add_leaf(dd, num(4));
  // Index 2 at the root, leaf 3 on the then side and leaf 4 on the else side. No input names are
  // passed below, so the drawings label the node with its index.
  add_ptr g = add_build(dd, 2, three, four);
  const char* out[] = {"g"};
  const std::map<std::string, std::string> nm{{"g", short_id(g, {g, three, four}, g)},
                                              {"3", short_id(three, {g, three, four}, g)},
                                              {"4", short_id(four, {g, three, four}, g)}};
  int ok = 0;
  EXPECT_EQ(written([&](FILE* fp) { return dd_dump_davinci(dd, 1, &g, nullptr, out, fp); }, &ok),
            fill("[l(\"g\",n(\"root\",[a(\"OBJECT\",\"g\")],"
                 "[e(\"edge\",[a(\"EDGECOLOR\",\"blue\"),a(\"_DIR\",\"none\")],"
                 "l(\"{g}\",n(\"internal\",[a(\"OBJECT\",\"2\"),a(\"_GO\",\"ellipse\")],"
                 "[e(\"then\",[a(\"EDGECOLOR\",\"blue\"),a(\"_DIR\",\"none\")],"
                 "l(\"{3}\",n(\"constant\",[a(\"OBJECT\",\"3\")],[]))),"
                 "e(\"else\",[a(\"EDGECOLOR\",\"green\"),a(\"_DIR\",\"none\")],"
                 "l(\"{4}\",n(\"constant\",[a(\"OBJECT\",\"4\")],[])))]))"
                 ")]))]\n",
                 nm));
  EXPECT_EQ(ok, 1);
  const std::string dot =
      written([&](FILE* fp) { return dd_dump_dot(dd, 1, &g, nullptr, out, fp); }, &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_NE(dot.find("\" 2 \" -> \"CONST NODES\"; \n}\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find(fill("\"  g  \" -> \"{g}\" [style = solid];\n", nm)), std::string::npos)
      << dot;
  EXPECT_NE(dot.find(fill("\"{3}\" [label = \"3\"];\n", nm)), std::string::npos) << dot;
  // BLIF takes Boolean functions only.
  (void)written([&](FILE* fp) { return bdd_DumpBlif(dd, 1, &g, nullptr, out, nullptr, fp); }, &ok);
  // The leaves 3 and 4 are not Boolean values, so the writer reports 0 and its text is ignored.
  EXPECT_EQ(ok, 0);
  for (add_ptr a : {three, four, g}) add_free(dd, a);
}

}  // namespace
