// Long sections, chains and lists: the dependency walk, the model checks
// and the type check take each link once and nest no call per link.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "korvu/core/compile/dependency/DependencyBase.h"
#include "korvu/core/compile/dependency/DependencyBase_private.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "unit/korvu/core/compile/compile_test_env.h"
#include "unit/small_stack.h"
#include "korvu/core/node/node_env.h"

class CompileScaleTest : public CompileTest {
 protected:
  NodeMgr_ptr nmgr() { return node_env_node_mgr(env); }

  std::string members(Set_t s) {
    std::string text;
    for (Set_Iterator_t it = Set_GetFirstIter(s); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      text += print(Set_GetMember(s, it)) + " ";
    }
    return text;
  }
  // The members held by the sets of the dependency memo table, all told.
  long memo_members() {
    hash_ptr table = formula_dependency_get_hash(nullptr, st());
    long total = 0;
    for (int i = 0; table->bins != nullptr && i < table->num_bins; ++i) {
      for (st_table_entry* e = table->bins[i]; e != nullptr; e = e->next) {
        Set_t set = static_cast<Set_t>(e->record);
        if (set != DEPENDENCY_EMPTY_MARK && set != DEPENDENCY_IN_PROGRESS_MARK) {
          total += Set_GiveCardinality(set);
        }
      }
    }
    return total;
  }
  std::string deps(node_ptr e) {
    Set_t s = Formula_GetDependencies(st(), e, nullptr);
    std::string text = members(s);
    Set_ReleaseSet(s);
    return text;
  }
};

// A chain's set is the one of its nested unions: members in the order they
// first appear, left to right, however the chain is nested and whether its
// top or a part of it is asked first.
TEST_F(CompileScaleTest, LongChainsHaveTheDependenciesOfTheirNestedUnions) {
  const int nvars = 50;
  std::string model = "MODULE main\nVAR\n";
  for (int i = 0; i < nvars; ++i) model += "  v" + std::to_string(i) + " : boolean;\n";
  model += "DEFINE d := v7 & v3;\n";
  ASSERT_TRUE(load(model)) << errors();
  const int n = 3000;
  // Operand i reads v(i*7 mod 50) and, every third one, the define (v7, v3).
  std::vector<node_ptr> ops;
  for (int i = 0; i < n; ++i) {
    node_ptr op = name(("v" + std::to_string(i * 7 % nvars)).c_str());
    ops.push_back(i % 3 == 2 ? NodeMgr_find_node(nmgr(), OR, op, name("d")) : op);
  }
  // The members of operands lo..hi, in order of first appearance.
  auto expected = [&](int lo, int hi) {
    std::vector<std::string> seen;
    std::string text;
    auto note = [&](const std::string& v) {
      if (std::find(seen.begin(), seen.end(), v) != seen.end()) return;
      seen.push_back(v);
      text += v + " ";
    };
    for (int i = lo; i <= hi; ++i) {
      note("v" + std::to_string(i * 7 % nvars));
      if (i % 3 == 2) {
        note("v7");
        note("v3");
      }
    }
    return text;
  };
  // Left-nested, as the parser builds a section; right-nested, as lists and
  // right-associative operators are built.
  auto left_chain = [&](int kind) {
    node_ptr e = ops[0];
    for (int i = 1; i < n; ++i) e = NodeMgr_find_node(nmgr(), kind, e, ops[i]);
    return e;
  };
  auto right_chain = [&](int kind, node_ptr end) {
    node_ptr e = end;
    for (int i = n - 1; i >= 0; --i) e = NodeMgr_find_node(nmgr(), kind, ops[i], e);
    return e;
  };
  const int k = n / 2;
  auto left_part = [&](node_ptr e) {  // operands 0..n-1-k
    for (int i = 0; i < k; ++i) e = car(e);
    return e;
  };
  auto right_part = [&](node_ptr e) {  // operands k..n-1
    for (int i = 0; i < k; ++i) e = cdr(e);
    return e;
  };
  const std::string all = expected(0, n - 1);

  // A part asked after its whole. The memo keeps the whole's set, not one
  // per prefix of the chain.
  node_ptr ands = left_chain(AND);
  EXPECT_EQ(deps(ands), all);
  EXPECT_LT(memo_members(), 10L * n);
  EXPECT_EQ(deps(ands), all);
  EXPECT_EQ(deps(left_part(ands)), expected(0, n - 1 - k));
  // A whole asked after its part, whose set is met on the spine.
  node_ptr ors = left_chain(OR);
  EXPECT_EQ(deps(left_part(ors)), expected(0, n - 1 - k));
  EXPECT_EQ(deps(ors), all);
  node_ptr cons = right_chain(CONS, nullptr);
  EXPECT_EQ(deps(right_part(cons)), expected(k, n - 1));
  EXPECT_EQ(deps(cons), all);
  node_ptr iffs = right_chain(IFF, name("v7"));
  EXPECT_EQ(deps(iffs), all);
  // With the define's name asked for too, it follows the variables of the
  // define's body, after the first operand that reads it.
  Set_t with_defines = Formula_GetDependenciesByType(st(), ands, nullptr, 31, false);
  const std::string text = members(with_defines);
  Set_ReleaseSet(with_defines);
  EXPECT_EQ(text.substr(0, text.find("d ") + 2), "v0 v7 v14 v3 d ") << text.substr(0, 80);
}

// A section of many conjuncts over many variables, with an input variable
// in the model: its whole dependency set is built for the input-variable
// check, and the section is type checked conjunct by conjunct.
TEST_F(CompileScaleTest, LongSectionsOverManyVariablesAreCheckedOnASmallStack) {
  const int n = 2000;
  std::string model = "MODULE main\nVAR\n";
  for (int i = 0; i < n; ++i) model += "  b" + std::to_string(i) + " : boolean;\n";
  model += "IVAR inp : boolean;\nINIT\n  !b0";
  for (int i = 1; i < n; ++i) model += " & !b" + std::to_string(i);
  model += "\nINVAR\n  (b0 | b1)";
  for (int i = 1; i < 10 * n; ++i) {
    model += " & (b" + std::to_string(i % n) + " | !b" + std::to_string((i * 7 + 1) % n) + ")";
  }
  // A long conjunction inside one constraint is typed link by link too.
  model += "\nINVAR\n  !b0 | (b1";
  for (int i = 2; i < 10 * n; ++i) model += " & b" + std::to_string(i % n);
  model += ")";
  model += "\nTRANS\n  next(b0) = (b0 xor inp)";
  for (int i = 1; i < n; ++i) {
    model += " & next(b" + std::to_string(i) + ") = (b" + std::to_string(i) + " xor b" +
             std::to_string(i - 1) + ")";
  }
  model += "\n";
  bool loaded = false;
  ASSERT_TRUE(run_on_small_stack([&] { loaded = load(model); }));
  ASSERT_TRUE(loaded) << errors().substr(0, 400);
  Set_t init = Formula_GetDependencies(st(), FlatHierarchy_get_init(fh()), nullptr);
  EXPECT_EQ(Set_GiveCardinality(init), n);
  Set_ReleaseSet(init);
}

// A long chain of defines read under next, in a next assignment and in a
// section: the next checks, the input-variable check and the circularity
// check follow it link by link.
TEST_F(CompileScaleTest, LongDefineChainIsCheckedOnASmallStack) {
  const int n = 8000;
  std::string model = "MODULE main\nVAR x : boolean; y : boolean;\nDEFINE\n  d0 := y;\n";
  for (int i = 1; i < n; ++i) {
    model += "  d" + std::to_string(i) + " := d" + std::to_string(i - 1) + " & y;\n";
  }
  const std::string last = "d" + std::to_string(n - 1);
  model += "ASSIGN\n  next(x) := " + last + ";\n  init(x) := " + last + " | y;\n";
  model += "INVAR " + last + " | !x;\nTRANS next(y) = " + last + ";\n";
  model += "TRANS next(" + last + ") -> y;\n";
  bool loaded = false;
  ASSERT_TRUE(run_on_small_stack([&] { loaded = load(model); }));
  EXPECT_TRUE(loaded) << errors().substr(0, 400);
}

// The same chain ending in an error: the error found and its report are
// those of a short chain.
TEST_F(CompileScaleTest, ErrorsAtTheEndOfALongDefineChainAreReported) {
  const int n = 5000;
  struct Case {
    const char* bottom;    // the body of d0
    const char* sections;  // what reads the top of the chain, "@" for its name
    const char* message;
  };
  const Case cases[] = {
      {"next(x)", "INIT @\n", "Unexpected next operator."},
      {"next(x)", "TRANS next(@)\n", "Nested next operator."},
      {"i & x", "TRANS next(@) = x\n", "expression contains input variables"},
      {"x", "ASSIGN x := @;\n", "recursively defined: x"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sections);
    // A fresh environment for each model.
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    std::string model =
        "MODULE main\nVAR x : boolean; y : boolean;\nIVAR i : boolean;\nDEFINE\n  d0 := ";
    model += std::string(c.bottom) + ";\n";
    for (int i = 1; i < n; ++i) {
      model += "  d" + std::to_string(i) + " := d" + std::to_string(i - 1) + " & y;\n";
    }
    std::string sections = c.sections;
    const std::string last = "d" + std::to_string(n - 1);
    for (size_t at; (at = sections.find('@')) != std::string::npos;) {
      sections.replace(at, 1, last);
    }
    model += sections;
    bool loaded = true;
    ASSERT_TRUE(run_on_small_stack([&] { loaded = load(model); }));
    EXPECT_FALSE(loaded);
    EXPECT_NE(errors().find(c.message), std::string::npos) << errors().substr(0, 400);
  }
}

// Expressions nested deeper than the stack can walk are refused with an
// error naming their line, not a stack overflow; the same shapes a few
// hundred deep are read as usual on the same stack.
TEST_F(CompileScaleTest, NestingDeeperThanTheStackIsRefused) {
  struct Case {
    const char* open;   // repeated in front of "x"
    const char* close;  // repeated after it
    int depth;
    bool refused;
  };
  const Case cases[] = {
      {"!", "", 40000, true},          {"x & (", ")", 40000, true}, {"!(x & ", ")", 40000, true},
      {"(x | ", ") & x", 40000, true}, {"!", "", 300, false},       {"x & (", ")", 300, false},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.open) + " x " + c.close + " " + std::to_string(c.depth));
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    std::string expr;
    for (int i = 0; i < c.depth; ++i) expr += c.open;
    expr += "x";
    for (int i = 0; i < c.depth; ++i) expr += c.close;
    const std::string model = "MODULE main\nVAR x : boolean;\nTRANS\n  next(x) = (" + expr + ");\n";
    bool loaded = !c.refused;
    ASSERT_TRUE(run_on_small_stack([&] { loaded = load(model); }));
    if (c.refused) {
      EXPECT_FALSE(loaded);
      EXPECT_NE(errors().find("line 4: expression nested too deeply"), std::string::npos)
          << errors().substr(0, 400);
    } else {
      EXPECT_TRUE(loaded) << errors().substr(0, 400);
    }
  }
}

// Names, types, instances and define chains as deep as the input writes
// them: past what the stack can follow they fail with the nesting error,
// not a stack overflow; a few hundred deep they read as usual (a name that
// means nothing fails with its own error).
TEST_F(CompileScaleTest, DeclarationsDeeperThanTheStackAreRefused) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  auto indexed = [&](int n) {
    return "MODULE main\nVAR a : array 0..1 of boolean;\nDEFINE d := a" + repeat("[0]", n) +
           ";\nINVAR d\n";
  };
  auto dotted = [&](int n) {
    return "MODULE main\nVAR a : boolean;\nDEFINE d := a" + repeat(".a", n) + ";\nINVAR d\n";
  };
  auto array_type = [&](int n) {
    return "MODULE main\nVAR a : " + repeat("array 0..0 of ", n) + "boolean;\n";
  };
  auto instances = [&](int n) {
    std::string model = "MODULE main\nVAR s : m0;\n";
    for (int i = 0; i < n; ++i) {
      model += "MODULE m" + std::to_string(i) + "\nVAR s : m" + std::to_string(i + 1) + ";\n";
    }
    return model + "MODULE m" + std::to_string(n) + "\nVAR x : boolean;\n";
  };
  auto define_chain = [&](int n) {
    std::string model = "MODULE main\nVAR x : boolean;\nDEFINE\n";
    for (int i = 0; i < n; ++i) {
      model += "  d" + std::to_string(i) + " := d" + std::to_string(i + 1) + ";\n";
    }
    return model + "  d" + std::to_string(n) + " := x;\nINVAR d0\n";
  };
  struct Case {
    const char* shape;
    std::function<std::string(int)> model;
    const char* shallow_error;  // nullptr: the shallow model reads
  };
  const Case cases[] = {{"a[0][0]...", indexed, "not an array"},
                        {"a.a.a...", dotted, "undefined"},
                        {"array of array ...", array_type, nullptr},
                        {"instance of instance ...", instances, nullptr},
                        {"d0 := d1; d1 := d2; ...", define_chain, nullptr}};
  bool first = true;
  for (const Case& c : cases) {
    for (const int depth : {20000, 300}) {
      SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(depth));
      if (!first) {
        TearDown();
        SetUp();
      }
      first = false;
      const std::string model = c.model(depth);
      bool loaded = false;
      ASSERT_TRUE(run_on_small_stack([&] { loaded = load(model); }));
      const bool deep = depth > 300;
      const char* error = deep ? "expression nested too deeply" : c.shallow_error;
      if (error == nullptr) {
        EXPECT_TRUE(loaded) << errors().substr(0, 400);
      } else {
        EXPECT_FALSE(loaded);
        EXPECT_NE(errors().find(error), std::string::npos) << errors().substr(0, 400);
        if (!deep) {
          EXPECT_EQ(errors().find("nested too deeply"), std::string::npos);
        }
      }
    }
  }
}

// A nesting the dependency walk cannot follow on the stack fails with the
// nesting error, whichever kind of level it recurses through; the sets
// gathered on the way down go with the unwinding (the leak checker sees
// any that stay).
TEST_F(CompileScaleTest, DependenciesOfANestingDeeperThanTheStackAreRefused) {
  ASSERT_TRUE(load("MODULE main\nVAR x : boolean; y : boolean;\n")) << errors();
  node_ptr x = name("x");
  node_ptr y = name("y");
  auto mk = [&](int kind, node_ptr a, node_ptr b) { return NodeMgr_find_node(nmgr(), kind, a, b); };
  struct Case {
    const char* shape;
    std::function<node_ptr(node_ptr)> wrap;
  };
  const Case cases[] = {
      {"x ? y : (...)", [&](node_ptr e) { return mk(IFTHENELSE, mk(COLON, x, y), e); }},
      {"x & !(...)", [&](node_ptr e) { return mk(AND, x, mk(NOT, e, nullptr)); }},
      {"!(...) & x", [&](node_ptr e) { return mk(AND, mk(NOT, e, nullptr), x); }},
      {"y | (x & (...))", [&](node_ptr e) { return mk(OR, y, mk(AND, x, e)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    node_ptr e = y;
    for (int i = 0; i < 40000; ++i) e = c.wrap(e);
    bool refused = false;
    ASSERT_TRUE(run_on_small_stack([&] {
      refused = !ErrorMgr_protect(
          errmgr(), [&] { Set_ReleaseSet(Formula_GetDependencies(st(), e, nullptr)); });
    }));
    EXPECT_TRUE(refused);
    EXPECT_NE(errors().find("expression nested too deeply"), std::string::npos)
        << errors().substr(0, 400);
  }
}
