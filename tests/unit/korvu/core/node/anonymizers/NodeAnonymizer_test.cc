// Anonymizers: generated names, the walk over expressions and back, the
// map file, and the names by category of the symbol-table anonymizer.

#include <cstdio>
#include <string>

#include "korvu/core/node/anonymizers/NodeAnonymizerAtom.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerDot.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerST.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

namespace {

class NodeAnonymizerTest : public SymbTestEnv {
 protected:
  void TearDown() override {
    for (NodeAnonymizerBase_ptr a : made) NodeAnonymizerBase_destroy(a);
    SymbTestEnv::TearDown();
  }

  NodeAnonymizerBase_ptr dot(uint64_t memo = 64, const char* prefix = nullptr) {
    return keep(NODE_ANONYMIZER_BASE(NodeAnonymizerDot_create(env, prefix, memo)));
  }
  NodeAnonymizerBase_ptr atoms(uint64_t memo = 64) {
    return keep(NODE_ANONYMIZER_BASE(NodeAnonymizerAtom_create(env, nullptr, memo)));
  }
  NodeAnonymizerBase_ptr symbols() {
    return keep(NODE_ANONYMIZER_BASE(NodeAnonymizerST_create(env, nullptr, 64, st)));
  }
  NodeAnonymizerBase_ptr keep(NodeAnonymizerBase_ptr a) {
    made.push_back(a);
    return a;
  }

  std::string name_of(NodeAnonymizerBase_ptr a, node_ptr id) {
    return print(NodeAnonymizerBase_map_expr(a, id));
  }

  // The map file as text, through a temporary file.
  std::string map_text(NodeAnonymizerBase_ptr a) {
    FILE* f = tmpfile();
    NodeAnonymizerBase_print_map(a, f);
    rewind(f);
    std::string text;
    int c;
    while ((c = fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
    fclose(f);
    return text;
  }
  int read_map(NodeAnonymizerBase_ptr a, const std::string& text) {
    FILE* f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    const int result = NodeAnonymizerBase_read_map_from_stream(a, f);
    fclose(f);
    return result;
  }

  // a.b: the DOT of the DOT of null and a, with b.
  node_ptr dotted(const char* a, const char* b) {
    return find(DOT, find(DOT, nullptr, atom(a)), atom(b));
  }

  std::vector<NodeAnonymizerBase_ptr> made;
};

TEST_F(NodeAnonymizerTest, DefaultNamesAreStableAndSkipForcedOnes) {
  NodeAnonymizerBase_ptr a = dot();
  EXPECT_EQ(name_of(a, atom("p")), "x1");
  EXPECT_EQ(name_of(a, atom("q")), "x2");
  EXPECT_EQ(name_of(a, atom("p")), "x1");
  EXPECT_EQ(NodeAnonymizerBase_get_map_size(a), 2u);

  // A forced pair takes the next default name, which the generator skips.
  NodeAnonymizerBase_ptr b = dot();
  NodeAnonymizerBase_force_map(b, atom("y"), atom("x1"));
  EXPECT_EQ(name_of(b, atom("z")), "x2");
  EXPECT_TRUE(NodeAnonymizerBase_is_id_original(b, atom("y")));
  EXPECT_TRUE(NodeAnonymizerBase_is_id_anonymous(b, atom("x1")));
  EXPECT_FALSE(NodeAnonymizerBase_is_id_anonymous(b, atom("y")));

  // A prefix replaces the default one; the counter is shared.
  NodeAnonymizerBase_map(b, atom("w"), "v");
  EXPECT_EQ(name_of(b, atom("w")), "v3");
  EXPECT_EQ(name_of(dot(64, "n"), atom("p")), "n1");
}

TEST_F(NodeAnonymizerTest, ExpressionsMapAndMapBack) {
  // Dotted names are one identifier for the dot anonymizer; the atom
  // anonymizer renames each atom and keeps the structure.
  node_ptr e = find(AND, dotted("m", "s"), find(PLUS, atom("t"), num(3)));
  NodeAnonymizerBase_ptr d = dot();
  node_ptr anonymized = NodeAnonymizerBase_map_expr(d, e);
  EXPECT_EQ(print(anonymized), "(x1 & x2 + 3)");
  EXPECT_EQ(NodeAnonymizerBase_map_back(d, anonymized), e);
  EXPECT_EQ(NodeAnonymizerBase_map_expr(d, nullptr), nullptr);

  NodeAnonymizerBase_ptr a = atoms();
  EXPECT_EQ(print(NodeAnonymizerBase_map_expr(a, e)), "(x1.x2 & x3 + 3)");

  // A BIT carries its index as an integer, not as a child.
  node_ptr bit = find(BIT, atom("t"), NODE_FROM_INT(5));
  node_ptr bit_anon = NodeAnonymizerBase_map_expr(d, bit);
  EXPECT_EQ(car(bit_anon), atom("x2"));
  EXPECT_EQ(NODE_TO_INT(cdr(bit_anon)), 5);
  EXPECT_EQ(NodeAnonymizerBase_map_back(d, bit_anon), bit);
}

TEST_F(NodeAnonymizerTest, MapBackOfUnknownNamesAndSmallCaches) {
  NodeAnonymizerBase_ptr a = dot(0);  // no room asked for: still a working cache
  EXPECT_EQ(NodeAnonymizerBase_map_back(a, atom("x7")), nullptr);
  // A result holding an unknown name is not remembered: a later pair
  // gives the name its plain form.
  node_ptr e = find(NOT, atom("x7"));
  EXPECT_EQ(NodeAnonymizerBase_map_back(a, e), find(NOT, nullptr));
  NodeAnonymizerBase_force_map(a, atom("p"), atom("x7"));
  EXPECT_EQ(NodeAnonymizerBase_map_back(a, e), find(NOT, atom("p")));

  // Entries evicted from a tiny cache are recomputed to the same nodes.
  std::vector<node_ptr> exprs, anonymized;
  for (int i = 0; i < 20; ++i) {
    exprs.push_back(find(PLUS, atom(("v" + std::to_string(i)).c_str()), num(i)));
    anonymized.push_back(NodeAnonymizerBase_map_expr(a, exprs.back()));
  }
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(NodeAnonymizerBase_map_expr(a, exprs[i]), anonymized[i]);
    EXPECT_EQ(NodeAnonymizerBase_map_back(a, anonymized[i]), exprs[i]);
  }
}

TEST_F(NodeAnonymizerTest, MapFileRoundTrip) {
  NodeAnonymizerBase_ptr a = dot();
  NodeAnonymizerBase_map(a, dotted("a", "b"), "");
  NodeAnonymizerBase_map(a, find(DOT, nullptr, atom("c")), "");
  NodeAnonymizerBase_map(a, find(DOT, atom("d"), find(DOT, atom("e"), atom("f"))), "");
  const std::string text = map_text(a);
  EXPECT_EQ(text,
            "ORIGINAL ID : ANONYMOUS ID\n"
            "..,a,b:x1\n"
            ".,c:x2\n"
            ".d.e,f:x3\n");

  NodeAnonymizerBase_ptr b = dot();
  ASSERT_EQ(read_map(b, text), 0);
  EXPECT_EQ(NodeAnonymizerBase_get_map_size(b), 3u);
  EXPECT_EQ(NodeAnonymizerBase_map_back(b, atom("x1")), dotted("a", "b"));
  EXPECT_EQ(name_of(b, find(DOT, nullptr, atom("c"))), "x2");
  EXPECT_EQ(map_text(b), text);
  // The same pairs again merge quietly; carriage returns end lines too.
  EXPECT_EQ(read_map(b, "header\r\n.,c:x2\r\n"), 0);
  EXPECT_EQ(read_map(b, ""), 0);
  EXPECT_EQ(NodeAnonymizerBase_get_map_size(b), 3u);
}

TEST_F(NodeAnonymizerTest, MalformedOrConflictingMapFilesFail) {
  struct Case {
    const char* text;
    const char* why;
  } malformed[] = {
      {"h\na:x1:x2\n", "a third token"},
      {"h\na\n", "no second token"},
      {"h\na:\n", "an empty second token"},
      {"h\n:x1\n", "an empty first token"},
      {"h\n.a:x1\n", "a dot without its second part"},
      {"h\nok:x9\n\n", "an empty line"},
  };
  for (const Case& c : malformed) {
    NodeAnonymizerBase_ptr a = dot();
    EXPECT_EQ(read_map(a, c.text), 1) << c.why;
    EXPECT_TRUE(NodeAnonymizerBase_is_map_empty(a)) << c.why;
  }

  NodeAnonymizerBase_ptr a = dot();
  NodeAnonymizerBase_map(a, atom("p"), "");                      // p -> x1
  EXPECT_EQ(read_map(a, "h\nq:x5\np:x2\nr:x6\n"), 1);            // p already has x1
  EXPECT_TRUE(NodeAnonymizerBase_is_id_original(a, atom("q")));  // merged before the conflict
  EXPECT_FALSE(NodeAnonymizerBase_is_id_original(a, atom("r")));
  EXPECT_EQ(read_map(a, "h\ns:x1\n"), 1);  // x1 is taken
  EXPECT_FALSE(NodeAnonymizerBase_is_id_original(a, atom("s")));
}

TEST_F(NodeAnonymizerTest, SymbolTableNamesTellCategoryAndType) {
  node_ptr ib = input("ib", boolean());
  node_ptr fw = frozen("fw", uword(8));
  node_ptr col = enum_state("col", {"red", "green"});
  node_ptr w4 = state("w4", uword(4));
  node_ptr dw = define("dw", find(PLUS, w4, w4));
  node_ptr db = define("db", find(NOT, ib));
  node_ptr ia1 = state("ia1", SymbTablePkg_intarray_type(env, integer()));
  node_ptr ia2 = state("ia2", SymbTablePkg_intarray_type(env, integer()));
  node_ptr n = state("n", integer());
  node_ptr f = frozen("f", real());

  NodeAnonymizerBase_ptr a = symbols();
  struct Case {
    node_ptr id;
    const char* name;
  } cases[] = {
      {ib, "ib_0"},         {fw, "fw8_0"},  {col, "ss_0"},
      {w4, "sw4_1"},        {dw, "dw4_0"},  {db, "db_1"},
      {atom("red"), "c_0"}, {ia1, "sia_0"}, {ia2, "sia_1"},
      {n, "si_0"},          {f, "fi_1"},    {var("nowhere"), "nowhere"},  // undefined: unchanged
      {ib, "ib_0"},
  };
  for (const Case& c : cases) EXPECT_EQ(name_of(a, c.id), c.name) << print(c.id);
  // A prefix gives the plain default rule.
  NodeAnonymizerBase_ptr b = symbols();
  NodeAnonymizerBase_map(b, col, "v");
  EXPECT_EQ(name_of(b, col), "v1");
}

TEST_F(NodeAnonymizerTest, VariableOfAnUnnamedTypeFailsTheCommand) {
  node_ptr arr = state("arr", SymbTablePkg_array_type(integer(), 0, 3));
  NodeAnonymizerBase_ptr a = symbols();
  EXPECT_FALSE(ErrorMgr_protect(errmgr, [&] { NodeAnonymizerBase_map_expr(a, arr); }));
  EXPECT_NE(errors().find("Unknown type for obfuscation."), std::string::npos) << errors();
  EXPECT_TRUE(NodeAnonymizerBase_is_map_empty(a));
}

}  // namespace
