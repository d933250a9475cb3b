// Flattening, dependencies, processing and writing of whole models.

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "unit/korvu/core/node/leaf_kinds.h"
#include "unit/korvu/core/compile/compile_test_env.h"
#include "korvu/core/node/node_env.h"

static int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(CompileTest, DependenciesFollowDefinesAndFilterByKind) {
  ASSERT_TRUE(
      load("MODULE main\nVAR a : 0..3; b : 0..3; x : boolean;\nIVAR i : boolean;\n"
           "DEFINE d := a + b;\nTRANS next(x) = (d = 2)\n"))
      << errors();
  auto deps = [&](node_ptr e, unsigned filter, bool time) {
    Set_t s = Formula_GetDependenciesByType(st(), e, nullptr, filter, time);
    std::string text;
    for (Set_Iterator_t it = Set_GetFirstIter(s); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      text += print(Set_GetMember(s, it)) + " ";
    }
    Set_ReleaseSet(s);
    return text;
  };
  EXPECT_EQ(deps(name("d"), 31, false), "a b d ");
  EXPECT_EQ(deps(name("d"), 15, false), "a b ");
  auto* nmgr = node_env_node_mgr(env);
  node_ptr next_x = NodeMgr_find_node(nmgr, NEXT, name("x"), nullptr);
  EXPECT_EQ(deps(next_x, 1, false), "");
  EXPECT_EQ(deps(next_x, 2, false), "x ");
  EXPECT_EQ(deps(next_x, 2, true), "next(x) ");
  EXPECT_EQ(deps(NodeMgr_find_node(nmgr, NEXT, name("i"), nullptr), 4, true), "i ");
}

TEST_F(CompileTest, AFailedDefineIsNotReportedAsCircularLater) {
  ASSERT_TRUE(
      load("MODULE main\nVAR a : array 0..3 of boolean; k : 0..7;\n"
           "DEFINE ok := a[k];\nINVAR ok\n"))
      << errors();
  // A define added afterwards whose body fails to flatten.
  auto* nmgr = node_env_node_mgr(env);
  auto* emgr = wff_env_expr_mgr(env);
  SymbLayer_ptr layer = SymbTable_get_layer(st(), MODEL_LAYER_NAME);
  node_ptr bad = name("bad");
  SymbLayer_declare_define(layer, bad, nullptr,
                           NodeMgr_find_node(nmgr, ARRAY, name("a"), ExprMgr_number(emgr, 5)));
  for (int round = 0; round < 2; ++round) {
    clear_errors();
    EXPECT_FALSE(
        ErrorMgr_protect(errmgr(), [&] { Compile_FlattenSexpExpandDefine(st(), bad, nullptr); }));
    EXPECT_NE(errors().find("outside of allowed range [0, 3]"), std::string::npos) << errors();
    EXPECT_EQ(errors().find("recursively defined"), std::string::npos) << errors();
  }
}

TEST_F(CompileTest, ARefusedVariableDeclarationFreesItsType) {
  // The type made for the declaration is the declaration's; the sanitizer
  // build reports it lost when the error leaves without it.
  EXPECT_FALSE(load("MODULE main\nVAR r : {r, g};\n"));
  EXPECT_NE(errors().find("ambiguous"), std::string::npos) << errors();
}

TEST_F(CompileTest, VariableIndexBecomesAMultiplexerEndingInTheLastElement) {
  // An index outside the array reads its last element: the chain tests the
  // values below it that the index can take and ends in that element, even
  // where the index type cannot reach it (w is -2..1).
  ASSERT_TRUE(
      load("MODULE main\nVAR a : array 0..5 of boolean; k : 0..7; w : signed word[2];\n"
           "DEFINE by_k := a[k]; by_w := a[w];\n"))
      << errors();
  struct Case {
    const char* define;
    std::vector<std::string> tests;
  } cases[] = {
      {"by_k", {"k = 0", "k = 1", "k = 2", "k = 3", "k = 4"}},
      {"by_w", {"w = 0sd2_0", "w = 0sd2_1"}},
  };
  for (const Case& c : cases) {
    node_ptr rest = Compile_FlattenSexpExpandDefine(st(), name(c.define), nullptr);
    std::vector<std::string> tests;
    for (; node_get_type(rest) == CASE || node_get_type(rest) == IFTHENELSE; rest = cdr(rest)) {
      tests.push_back(print(caar(rest)));
    }
    EXPECT_EQ(tests, c.tests) << c.define;
    EXPECT_EQ(print(rest), "a[5]") << c.define;
  }
}

TEST_F(CompileTest, WordConstantsAndCasts) {
  ASSERT_TRUE(
      load("MODULE main\nVAR w : unsigned word[4]; v : unsigned word[40]; a : boolean; "
           "b : boolean; c : boolean; n : 0..3;\n"
           "INVAR w = uwconst(-1, 4)\nINVAR v != uwconst(1000, 40)\n"
           "INVAR count(a, b, c) = n\n"))
      << errors();
  const std::string flat = write_flat();
  EXPECT_NE(flat.find("w = 0ud4_15"), std::string::npos) << flat;
  EXPECT_NE(flat.find("0ud40_1000"), std::string::npos) << flat;
  // count(a, b, c) is toint(c) + (toint(b) + toint(a)).
  const size_t c = flat.find("(c ? 1 : 0)");
  const size_t b = flat.find("(b ? 1 : 0)");
  const size_t a = flat.find("(a ? 1 : 0)");
  ASSERT_NE(a, std::string::npos) << flat;
  EXPECT_LT(c, b);
  EXPECT_LT(b, a);
}

TEST_F(CompileTest, HashingModulesLeavesTheParseTreeAsRead) {
  ASSERT_TRUE(load("MODULE main\nVAR x : boolean;\nINIT x\nINVAR x | !x\n")) << errors();
  node_ptr module = car(Parser_get_parsed_tree(env));
  node_ptr first_section = car(cdr(module));
  CompileFlatten_quit_flattener(env);
  CompileFlatten_init_flattener(env);
  CompileFlatten_quit_flattener(env);
  CompileFlatten_init_flattener(env);
  EXPECT_EQ(car(cdr(module)), first_section);
}

TEST_F(CompileTest, CompileStateBelongsToItsEnvironment) {
  ASSERT_NE(Compile_get_state(env), nullptr);
  cmp_struct_set_encode_variables(Compile_get_state(env));
  KorvuEnv_ptr other = KorvuEnv_create();
  EXPECT_EQ(Compile_get_state(other), nullptr);
  KorvuEnv_destroy(other);
  EXPECT_EQ(cmp_struct_get_encode_variables(Compile_get_state(env)), 1);
}

TEST_F(CompileTest, DaggifierSharesRepeatedSubexpressionsOnlyWhenEnabled) {
  const char* model =
      "MODULE main\nVAR x : boolean; y : boolean; z : boolean;\n"
      "INVAR (x & y) | z\nINVAR (x & y) -> z\nTRANS (x & y) -> next(z)\n";
  ASSERT_TRUE(load(model)) << errors();
  const std::string dag = write_flat();
  EXPECT_NE(dag.find("-- Symbols introduced by the dumper:"), std::string::npos) << dag;
  EXPECT_EQ(count_of(dag, ":= (x & y) ;"), 1) << dag;
  opt_disable_daggifier(opts);
  const std::string plain = write_flat();
  EXPECT_EQ(plain.find("__expr"), std::string::npos) << plain;
  EXPECT_EQ(count_of(plain, "(x & y)"), 3) << plain;
}

TEST_F(CompileTest, LongDefineChainFlattensEachDefineOnce) {
  const int n = 10000;
  std::string model = "MODULE main\nVAR x : 0..3;\nDEFINE\n";
  for (int i = 0; i < n; ++i) {
    model += "d" + std::to_string(i) +
             " := " + (i + 1 < n ? "d" + std::to_string(i + 1) : std::string("x")) + " ;\n";
  }
  model += "INVAR d0 = 1\n";
  ASSERT_TRUE(load(model)) << errors().substr(0, 400);
  node_ptr body = Compile_FlattenSexpExpandDefine(st(), name("d0"), nullptr);
  EXPECT_EQ(print(body), "x");
  hash_ptr cache = SymbTable_get_handled_hash_ptr(st(), "compile_flatten_def_hash", nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(cache->num_entries, n);
  Set_t deps = Formula_GetDependencies(st(), name("d0"), nullptr);
  EXPECT_EQ(Set_GiveCardinality(deps), 1);
  Set_ReleaseSet(deps);
  opt_disable_daggifier(opts);
  EXPECT_EQ(count_of(write_flat(), " := x;"), n);
}

TEST_F(CompileTest, SharedSubexpressionsFlattenOnceUnlessTheyHoldAChoiceOrACaseWithoutDefault) {
  ASSERT_TRUE(load("MODULE main\nVAR a : boolean; b : boolean; c : 0..3;\n")) << errors();
  auto* nmgr = node_env_node_mgr(env);
  auto* emgr = wff_env_expr_mgr(env);
  auto n = [&](int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nmgr, kind, l, r);
  };
  node_ptr a = name("a");
  node_ptr b = name("b");
  node_ptr c = name("c");
  node_ptr t = ExprMgr_true(emgr);
  // The cell the parser puts after the last item of every case.
  node_ptr missing = ErrorMgr_failure_make(errmgr(), "case conditions are not exhaustive",
                                           FAILURE_CASE_NOT_EXHAUSTIVE, 3);
  auto distinct = [](node_ptr root) {
    std::set<node_ptr> seen;
    std::vector<node_ptr> todo{root};
    while (!todo.empty()) {
      node_ptr e = todo.back();
      todo.pop_back();
      if (e == nullptr || node_get_type(e) == ATOM || node_is_leaf(e) || !seen.insert(e).second)
        continue;
      todo.push_back(car(e));
      todo.push_back(cdr(e));
    }
    return seen.size();
  };
  // A graph of a few nodes per link whose tree has 2^64 leaves, as the
  // expanded body of a chain of defines naming the previous one twice: it
  // flattens at once to a graph as small, whether the link is written with
  // connectives or as a case with a default.
  for (const bool as_case : {false, true}) {
    node_ptr d = a;
    for (int i = 0; i < 64; ++i) {
      d = as_case ? n(CASE, n(COLON, n(AND, d, a), t),
                      n(CASE, n(COLON, t, n(AND, n(NOT, d), b)), missing))
                  : n(OR, n(AND, d, a), n(AND, n(NOT, d), b));
    }
    EXPECT_LE(distinct(Compile_FlattenSexp(st(), d, nullptr)), 64u * 8 + 8) << as_case;
  }

  // A subexpression holding a choice (a set, a range) or a case without a
  // default stays one node per occurrence, as each is a choice, or a
  // warning, of its own; one free of them is shared.
  struct Case {
    const char* what;
    node_ptr inner;
    bool shared;
  };
  const Case cases[] = {
      {"plain", n(AND, a, b), true},
      {"case with a default value", n(CASE, n(COLON, a, b), b), true},
      {"case ending in TRUE", n(CASE, n(COLON, a, b), n(CASE, n(COLON, t, a), missing)), true},
      {"if-then-else", n(IFTHENELSE, n(COLON, a, b), a), true},
      {"case without default", n(CASE, n(COLON, a, b), missing), false},
      {"case whose last condition is not TRUE",
       n(CASE, n(COLON, a, b), n(CASE, n(COLON, b, a), missing)), false},
      {"case holding a set", n(CASE, n(COLON, a, n(UNION, a, b)), b), false},
      {"set", n(UNION, a, b), false},
      {"range", n(EQUAL, c, n(TWODOTS, ExprMgr_number(emgr, 0), ExprMgr_number(emgr, 1))), false},
  };
  for (const Case& k : cases) {
    node_ptr twice = n(AND, n(OR, k.inner, a), n(OR, k.inner, a));
    node_ptr flat = Compile_FlattenSexp(st(), twice, nullptr);
    EXPECT_EQ(car(flat) == cdr(flat), k.shared) << k.what;
  }
}

TEST_F(CompileTest, ADefineBelowAnotherKeepsACaseWithoutDefaultApartInLaterFlattenings) {
  // Each define's body is flattened on its own and what is known of it is
  // kept for the next: p's chain ends in a case without default, q's in one
  // with a default, and a formula naming the last of each twice is
  // flattened after them.
  std::string model = "MODULE main\nVAR a : boolean; b : boolean;\nDEFINE\n";
  for (const char* chain : {"p", "q"}) {
    const std::string last = std::string(chain) == "p" ? "" : " TRUE : b;";
    model += std::string(chain) + "0 := case a : b;" + last + " esac;\n";
    for (int i = 1; i <= 6; ++i) {
      const std::string prev = chain + std::to_string(i - 1);
      model += chain + std::to_string(i) + " := (" + prev + " & a) | (!" + prev + " & b);\n";
    }
  }
  ASSERT_TRUE(load(model)) << errors();
  auto* nmgr = node_env_node_mgr(env);
  for (const char* chain : {"p", "q"}) {
    for (int i = 1; i <= 6; ++i) {
      Compile_FlattenSexpExpandDefine(st(), name((chain + std::to_string(i)).c_str()), nullptr);
    }
    node_ptr last = name((std::string(chain) + "6").c_str());
    node_ptr once = NodeMgr_find_node(nmgr, OR, last, name("a"));
    node_ptr flat =
        Compile_FlattenSexpExpandDefine(st(), NodeMgr_find_node(nmgr, AND, once, once), nullptr);
    EXPECT_EQ(car(flat) == cdr(flat), std::string(chain) == "q") << chain;
  }
}

TEST_F(CompileTest, LongInvariantIsFlattenedAndWrittenConjunctByConjunct) {
  const int n = 100000;
  // An input variable makes the checks walk the dependencies of the whole section.
  std::string model =
      "MODULE main\nVAR x : boolean; y : boolean;\nIVAR i : boolean;\nTRANS i -> next(x)\nINVAR x";
  for (int i = 1; i < n; ++i) model += i % 2 ? " & y" : " & x";
  model += "\n";
  ASSERT_TRUE(load(model)) << errors().substr(0, 400);
  const std::string flat = write_flat();
  EXPECT_EQ(count_of(flat, "INVAR\n"), n);
}

TEST_F(CompileTest, HierarchyFlattenerAgreesWithModuleInstantiation) {
  ASSERT_TRUE(
      load("MODULE cell(inp)\nVAR s : boolean;\nDEFINE on := s & inp;\n"
           "ASSIGN init(s) := FALSE; next(s) := inp;\nINVAR s -> inp\n"
           "MODULE main\nVAR go : boolean; a : cell(go); b : cell(!go);\n"
           "TRANS next(go) = a.on\nINVARSPEC b.on -> go\n"))
      << errors();
  opt_disable_daggifier(opts);
  auto sorted_lines = [](const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
      // Blank lines differ: the hierarchy flattener keeps empty sections.
      if (end > start) lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& l : lines) joined += l + "\n";
    return joined;
  };
  const std::string parsed = sorted_lines(write_flat());

  // The same model again, from the hierarchy that instantiation filled.
  SymbTable_ptr other = SymbTable_create(env);
  auto* root = hrc_env_hierarchy(env);
  FlatHierarchy_ptr fh2 = nullptr;
  ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] {
    fh2 = HrcToFlatHierarchy(env, root, other, nullptr);
  })) << errors();
  FILE* f = tmpfile();
  Compile_WriteFlattenModel(env, f, other, SymbTable_get_class_layer_names(other, nullptr),
                            "MODULE main", fh2, true);
  EXPECT_EQ(sorted_lines(read_all(f)), parsed);
  fclose(f);
  FlatHierarchy_destroy(fh2);
  // Removing the layer releases what the table's memo tables hold.
  SymbTable_remove_layer(other, SymbTable_get_layer(other, MODEL_LAYER_NAME));

  // The same tree as a scalar machine, in a layer of its own.
  SymbLayer_ptr layer = SymbTable_create_layer(other, "again", SYMB_LAYER_POS_DEFAULT);
  SexpFsm_ptr fsm = nullptr;
  ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] { fsm = HrcToSexpFsm(env, root, other, layer); }))
      << errors();
  EXPECT_NE(SexpFsm_get_trans(fsm), nullptr);
  SexpFsm_destroy(fsm);
  SymbTable_remove_layer(other, layer);
  SymbTable_destroy(other);
}

TEST_F(CompileTest, FlatHierarchyConstraintsPerVariableAndSection) {
  ASSERT_TRUE(
      load("MODULE main\nVAR x : boolean; y : boolean;\n"
           "INVAR TRUE\nINVAR FALSE\nTRANS x = next(y)\nINIT x\n"))
      << errors();
  FlatHierarchy_ptr h = fh();
  auto* nmgr = node_env_node_mgr(env);
  // TRUE is skipped, FALSE is the section's constant constraint.
  EXPECT_EQ(print(FlatHierarchy_lookup_constant_constraints(h, INVAR)), "FALSE");
  EXPECT_EQ(
      print(FlatHierarchy_lookup_constraints(h, NodeMgr_find_node(nmgr, NEXT, name("x"), nullptr))),
      "x = next(y)");
  EXPECT_EQ(
      print(FlatHierarchy_lookup_constraints(h, NodeMgr_find_node(nmgr, NEXT, name("y"), nullptr))),
      "x = next(y)");
  EXPECT_EQ(print(FlatHierarchy_lookup_constraints(
                h, NodeMgr_find_node(nmgr, SMALLINIT, name("x"), nullptr))),
            "x");

  // Urgent constraints on one variable are disjoined, others conjoined.
  FlatHierarchy_ptr other = FlatHierarchy_create(st());
  FlatHierarchy_add_constraints_type(other, name("x"), name("x"), URGENT);
  FlatHierarchy_add_constraints_type(other, name("x"), name("y"), URGENT);
  EXPECT_EQ(node_get_type(FlatHierarchy_lookup_constraints(other, name("x"))), OR);

  // Merging: sections missing on both sides become TRUE, urgent FALSE.
  FlatHierarchy_ptr empty = FlatHierarchy_create(st());
  FlatHierarchy_mergeinto(other, empty);
  auto* emgr = wff_env_expr_mgr(env);
  EXPECT_TRUE(ExprMgr_is_true(emgr, FlatHierarchy_get_init(other)));
  EXPECT_TRUE(ExprMgr_is_false(emgr, FlatHierarchy_get_urgent(other)));
  FlatHierarchy_destroy(empty);
  FlatHierarchy_destroy(other);
}

TEST_F(CompileTest, SymbolsFromLongExpressionsNeedNoFixedBuffer) {
  ASSERT_TRUE(load("MODULE main\nVAR x : boolean;\n")) << errors();
  const std::string longname(5000, 'q');
  node_ptr sym = Compile_Util_symbol_from_expr(env, name(longname.c_str()), "pre_", "_post");
  EXPECT_EQ(print(sym), "pre_" + longname + "_post");
}

// The DAG conversion takes a leaf as it stands: a subexpression repeated
// below a constant or a name is not shared out as a define, while below an
// operator it is.
TEST_F(CompileTest, DagConversionKeepsLeavesWhole) {
  ASSERT_TRUE(load("MODULE main\nVAR a : boolean; b : boolean;\n")) << errors();
  auto* nmgr = node_env_node_mgr(env);
  auto n = [&](int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nmgr, kind, l, r);
  };
  node_ptr shared = n(AND, n(OR, name("a"), name("b")), n(OR, name("b"), name("a")));
  node_ptr body = n(AND, n(AND, shared, n(NOT, shared)), n(OR, shared, n(NOT, shared)));
  auto convert = [&](node_ptr e, int* made) {
    hash_ptr info = new_assoc();
    hash_ptr defines = new_assoc();
    Compile_make_dag_info(env, e, info);
    node_ptr out = Compile_convert_to_dag(env, st(), e, info, defines);
    *made = defines->num_entries;
    Compile_destroy_dag_info(env, info, defines);
    free_assoc(info);
    free_assoc(defines);
    return out;
  };
  int made = 0;
  convert(n(NOT, body), &made);
  EXPECT_GT(made, 0);
  for (int kind : constant_and_name_kinds({TIME})) {
    node_ptr leaf = n(kind, body);
    EXPECT_EQ(convert(leaf, &made), leaf) << kind;
    EXPECT_EQ(made, 0) << kind;
  }
}

TEST_F(CompileTest, TemporalRewritings) {
  ASSERT_TRUE(load("MODULE main\nVAR a : boolean; b : boolean;\n")) << errors();
  auto* nmgr = node_env_node_mgr(env);
  auto* emgr = wff_env_expr_mgr(env);
  auto n = [&](int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nmgr, kind, l, r);
  };
  node_ptr a = name("a");
  node_ptr b = name("b");
  node_ptr range02 = n(TWODOTS, ExprMgr_number(emgr, 0), ExprMgr_number(emgr, 2));
  node_ptr range11 = n(TWODOTS, ExprMgr_number(emgr, 1), ExprMgr_number(emgr, 1));
  node_ptr range01 = n(TWODOTS, ExprMgr_number(emgr, 0), ExprMgr_number(emgr, 1));

  EXPECT_EQ(Compile_remove_ltl_bop(env, n(G, a, range02)), n(AND, a, n(X, n(AND, a, n(X, a)))));
  EXPECT_EQ(Compile_remove_ltl_bop(env, n(O, a, range11)), n(Y, a));
  EXPECT_EQ(Compile_remove_ltl_bop(env, n(BOUNDED_U, n(U, a, b), range01)),
            n(OR, b, n(AND, a, n(X, b))));

  EXPECT_EQ(Compile_pop_distrib_ops(env, n(F, n(F, n(F, a)))), n(F, a));
  EXPECT_EQ(Compile_pop_distrib_ops(env, n(G, n(AND, n(G, a), n(G, b)))), n(G, n(AND, a, b)));
  EXPECT_EQ(Compile_pop_distrib_ops(env, n(OR, n(F, a), n(F, b))), n(F, n(OR, a, b)));
  node_ptr unchanged = n(OR, n(G, a), n(G, b));
  EXPECT_EQ(Compile_pop_distrib_ops(env, unchanged), unchanged);

  // Both return a leaf as it is, whatever stands below it; an operator is
  // rebuilt over its rewritten operands.
  node_ptr nested = n(F, n(F, a));
  node_ptr bounded = n(G, a, range01);
  for (int kind : constant_and_name_kinds({BOOLEAN, TIME})) {
    node_ptr popped = n(kind, nested);
    EXPECT_EQ(Compile_pop_distrib_ops(env, popped), popped) << kind;
    node_ptr expanded = n(kind, bounded);
    EXPECT_EQ(Compile_remove_ltl_bop(env, expanded), expanded) << kind;
  }
  EXPECT_EQ(Compile_pop_distrib_ops(env, n(NOT, nested)), n(NOT, n(F, a)));
  EXPECT_EQ(Compile_remove_ltl_bop(env, n(NOT, bounded)), n(NOT, n(AND, a, n(X, a))));

  // The expanded body of a chain of defines that each name the previous one
  // twice is a graph of a few nodes per link whose tree has 2^64 leaves: both
  // rewritings answer at once, with the chain rebuilt over the rewritten
  // first link.
  auto chain = [&](node_ptr first) {
    node_ptr d = first;
    for (int i = 0; i < 64; ++i) d = n(OR, n(AND, d, a), n(AND, n(NOT, d), b));
    return d;
  };
  EXPECT_EQ(Compile_pop_distrib_ops(env, chain(nested)), chain(n(F, a)));
  EXPECT_EQ(Compile_remove_ltl_bop(env, chain(bounded)), chain(n(AND, a, n(X, a))));
  EXPECT_EQ(Compile_temporal_out_of_atoms(env, chain(n(NEXT, n(F, a)))), chain(n(X, n(F, a))));

  // An atom that chooses by a temporal formula, or between formulas, is
  // the choice over the atom with each value in its place; under next the
  // condition is taken one step later. Other choices stay in their atoms.
  node_ptr one = ExprMgr_number(emgr, 1);
  node_ptr zero = ExprMgr_number(emgr, 0);
  auto choose = [&](node_ptr c, node_ptr t, node_ptr e) {
    return n(IFTHENELSE, n(COLON, c, t), e);
  };
  auto lifted = [&](node_ptr c, node_ptr t, node_ptr e) {
    return n(OR, n(AND, c, t), n(AND, n(NOT, c), e));
  };
  node_ptr counted = choose(n(X, a), one, zero);
  node_ptr plain = n(EQUAL, choose(b, one, zero), one);
  const std::pair<node_ptr, node_ptr> lifts[] = {
      {n(EQUAL, n(PLUS, counted, a), one),
       lifted(n(X, a), n(EQUAL, n(PLUS, one, a), one), n(EQUAL, n(PLUS, zero, a), one))},
      {n(EQUAL, n(NEXT, counted), one),
       lifted(n(X, n(X, a)), n(EQUAL, n(NEXT, one), one), n(EQUAL, n(NEXT, zero), one))},
      {n(G, choose(b, n(F, a), a)), n(G, lifted(b, n(F, a), a))},
      {n(AND, plain, n(F, n(EQUAL, counted, zero))),
       n(AND, plain, n(F, lifted(n(X, a), n(EQUAL, one, zero), n(EQUAL, zero, zero))))},
  };
  for (const auto& [formula, expected] : lifts) {
    EXPECT_EQ(Compile_temporal_out_of_atoms(env, formula), expected) << print(formula);
  }
  EXPECT_EQ(Compile_temporal_out_of_atoms(env, chain(n(EQUAL, counted, one))),
            chain(lifted(n(X, a), n(EQUAL, one, one), n(EQUAL, zero, one))));

  // A next within a next (a port connected to toint(next(a)), read under
  // next) reads a two steps ahead: the outer next becomes X, over a formula
  // or through the choice toint makes. A single next stays in its atom; a
  // number two steps ahead, which no choice holds, is refused.
  node_ptr ahead = choose(n(NEXT, a), one, zero);
  const std::pair<node_ptr, node_ptr> two_steps[] = {
      {n(NEXT, n(NEXT, a)), n(X, n(NEXT, a))},
      {n(NOT, n(NEXT, n(EQUAL, ahead, one))), n(NOT, n(X, n(EQUAL, ahead, one)))},
      {n(EQUAL, n(NEXT, ahead), one),
       lifted(n(X, n(NEXT, a)), n(EQUAL, n(NEXT, one), one), n(EQUAL, n(NEXT, zero), one))},
      {n(AND, b, n(NEXT, n(AND, n(NEXT, a), b))), n(AND, b, n(X, n(AND, n(NEXT, a), b)))},
      {n(EQUAL, ahead, one), n(EQUAL, ahead, one)},
      {n(G, n(EQUAL, n(NEXT, b), n(NEXT, a))), n(G, n(EQUAL, n(NEXT, b), n(NEXT, a)))},
  };
  for (const auto& [formula, expected] : two_steps) {
    EXPECT_EQ(Compile_temporal_out_of_atoms(env, formula), expected) << print(formula);
  }
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
    Compile_temporal_out_of_atoms(env, n(G, n(EQUAL, n(NEXT, n(NEXT, a)), one)));
  }));
  EXPECT_NE(errors().find("Nested next operator."), std::string::npos) << errors();

  // An expansion as long as a bound near 2^31 could not be walked by
  // anything after it: it is refused at once, before its chain is built.
  auto range = [&](int low, int high) {
    return n(TWODOTS, ExprMgr_number(emgr, low), ExprMgr_number(emgr, high));
  };
  constexpr int kWidest = std::numeric_limits<int>::max();
  node_ptr from_far = n(TWODOTS, ExprMgr_number(emgr, kWidest), n(PLUS_INFINITY, nullptr));
  const node_ptr wide[] = {n(F, a, range(0, kWidest)),
                           n(G, a, range(0, kWidest)),
                           n(O, a, range(0, kWidest)),
                           n(H, a, range(0, kWidest)),
                           n(F, a, range(kWidest - 1, kWidest)),
                           n(G, a, from_far),
                           n(BOUNDED_U, n(U, a, b), range(0, kWidest)),
                           n(BOUNDED_S, n(S, a, b), range(kWidest, kWidest))};
  for (node_ptr f : wide) {
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { Compile_remove_ltl_bop(env, f); }))
        << node_get_type(f);
    EXPECT_NE(errors().find("expression nested too deeply"), std::string::npos) << errors();
  }
}

// A define whose body holds a temporal operator, itself or through the
// defines it names, is spelled out; other defines stay names. A chain of
// defines that each name the previous one twice is spelled at once.
TEST_F(CompileTest, TemporalDefinesSpelledOut) {
  ASSERT_TRUE(load("MODULE main\nVAR a : boolean; b : boolean;\nDEFINE p := a & b;\n")) << errors();
  auto* nmgr = node_env_node_mgr(env);
  auto n = [&](int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nmgr, kind, l, r);
  };
  node_ptr a = name("a");
  node_ptr b = name("b");
  node_ptr p = name("p");
  // The model's text may not hold a temporal operator in a define; a
  // property's rewriting declares such defines.
  SymbLayer_ptr layer = SymbTable_get_layer(st(), MODEL_LAYER_NAME);
  SymbLayer_declare_define(layer, name("t0"), nullptr, n(X, a));
  node_ptr chain = n(X, a);
  for (int i = 1; i <= 64; ++i) {
    node_ptr previous = name(("t" + std::to_string(i - 1)).c_str());
    SymbLayer_declare_define(layer, name(("t" + std::to_string(i)).c_str()), nullptr,
                             n(OR, n(AND, previous, a), n(AND, n(NOT, previous), b)));
    chain = n(OR, n(AND, chain, a), n(AND, n(NOT, chain), b));
  }
  const std::pair<node_ptr, node_ptr> cases[] = {
      {n(NEXT, name("t0")), n(NEXT, n(X, a))},
      {n(AND, p, name("t64")), n(AND, p, chain)},
      {n(G, n(AND, p, a)), n(G, n(AND, p, a))},
      // Names relative to a context are not the table's.
      {n(CONTEXT, name("m"), name("t0")), n(CONTEXT, name("m"), name("t0"))},
  };
  for (const auto& [expr, expected] : cases) {
    EXPECT_EQ(Compile_spell_temporal_defines(st(), expr), expected) << print(expr);
  }
}

TEST_F(CompileTest, WordToIntegerCastIsArithmeticOverBits) {
  ASSERT_TRUE(load("MODULE main\nVAR a : boolean;\n")) << errors();
  auto* nmgr = node_env_node_mgr(env);
  auto* emgr = wff_env_expr_mgr(env);
  auto* wmgr = utils_env_word_number_mgr(env);
  auto value_of = [&](int64_t v, int width) {
    node_ptr w = NodeMgr_find_node(
        nmgr, NUMBER_SIGNED_WORD,
        NODE_PTR(WordNumberMgr_signed_integer_to_word_number(wmgr, v, width)), nullptr);
    node_ptr sum =
        compile_flatten_rewrite_word_toint_cast(env, w, SymbTablePkg_signed_word_type(env, width));
    return print(ExprMgr_simplify(emgr, st(), sum));
  };
  EXPECT_EQ(value_of(-2, 4), "-2");
  EXPECT_EQ(value_of(6, 4), "6");
  EXPECT_EQ(compile_flatten_rewrite_word_toint_cast(env, name("a"), SymbTablePkg_boolean_type(env)),
            nullptr);
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
    compile_flatten_rewrite_word_toint_cast(env, name("a"),
                                            SymbTablePkg_unsigned_word_type(env, 32));
  }));
  EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] {
    compile_flatten_rewrite_word_toint_cast(env, name("a"), SymbTablePkg_signed_word_type(env, 32));
  }));
}

TEST_F(CompileTest, ModelBuildingStepsAreGatedAndRecorded) {
  FILE* msgs = tmpfile();
  EXPECT_EQ(Compile_check_if_flattening_was_built(env, msgs), 1);
  EXPECT_NE(read_all(msgs).find("A model must be read before"), std::string::npos);
  ASSERT_TRUE(
      load("MODULE main\nVAR x : boolean; c : 0..2;\nASSIGN init(c) := 0; next(c) := c;\n"
           "TRANS next(x) = !x\n"))
      << errors();
  cmp_struct_set_flatten_hrc(Compile_get_state(env));
  EXPECT_EQ(Compile_check_if_model_was_built(env, nullptr, false), 1);
  EXPECT_EQ(Compile_encode_variables(env, nullptr, false), 0);
  EXPECT_EQ(Compile_check_if_model_layer_is_in_bddenc(env, nullptr), 0);
  EXPECT_EQ(Compile_build_model(env, -1), 0) << errors();
  cmp_struct_ptr state = Compile_get_state(env);
  EXPECT_EQ(cmp_struct_get_build_flat_model(state), 1);
  EXPECT_EQ(cmp_struct_get_build_model(state), 1);
  EXPECT_EQ(Compile_check_if_model_was_built(env, msgs, true), 0);
  EXPECT_EQ(Compile_create_boolean_model(env), 0) << errors();
  EXPECT_EQ(cmp_struct_get_build_bool_model(state), 1);
  fclose(msgs);
}

TEST_F(CompileTest, PredicatesOfTheModelArePrinted) {
  ASSERT_TRUE(
      load("MODULE main\nVAR c : 0..3;\nASSIGN next(c) := case c < 3 : c + 1; TRUE : 0; esac;\n"
           "INVAR c != 2\n"))
      << errors();
  Compile_print_predicates(env);
  const std::string text = read_all(out);
  EXPECT_NE(text.find("FSM consists of the following Predicates:"), std::string::npos) << text;
  EXPECT_NE(text.find("c"), std::string::npos) << text;
}
