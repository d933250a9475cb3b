// Module hierarchies built straight from the parse tree.

#include "korvu/core/compile/compileHrc.h"

#include <string>
#include <vector>

#include "korvu/core/hrc/dumpers/HrcDumperXml.h"
#include "korvu/core/hrc/hrc_env.h"
#include "unit/korvu/core/compile/compile_test_env.h"
#include "korvu/core/node/node_env.h"

// Builds module hierarchies from the parse trees of small models and compares names, sections,
// parameters, error reports and dumps with the model text. A test reads its model with parse, or
// with load where the hierarchy of the flattened model is needed too, then calls build and looks
// at the nodes through children and items. The parsed tree kept in the environment links the two
// steps, so reading has to come before building. Errors raised inside protected calls come back as
// false or null, with their text in errors(). A tree that was built belongs to the test, which
// destroys it from the root.
class CompileHrcTest : public CompileTest {
 protected:
  NodeMgr_ptr nmgr() { return node_env_node_mgr(env); }

  // Reads a model without flattening it.
  bool parse(const std::string& text) {
    // mkstemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/compile_hrc_testXXXXXX";
    const int fd = mkstemp(path);
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
    close(fd);
    int status = 1;
    // Reading can fail in two ways: a raised error makes ok false, and a normal return can still
    // carry a nonzero status.
    const bool ok = ErrorMgr_protect(errmgr(), [&] { status = Parser_ReadSMVFromFile(env, path); });
    unlink(path);
    return ok && status == 0;
  }

  // The right half of the name node is the bare atom, the form in which hierarchy nodes hold
  // module names. Tests compare such atoms by pointer.
  node_ptr atom(const char* text) { return cdr(name(text)); }

  // The tree of the parsed model under "main"; null when building failed.
  HrcNode_ptr build(const char* root = "main") {
    // Assigned only when the builder returns, so an error raised halfway leaves it null.
    HrcNode_ptr tree = nullptr;
    if (!ErrorMgr_protect(errmgr(), [&] {
          tree = Compile_hrc_from_parse_tree(env, nmgr(), atom(root), Parser_get_parsed_tree(env));
        })) {
      return nullptr;
    }
    return tree;
  }

  std::string xml(HrcNode_ptr root) {
    FILE* f = tmpfile();
    // Destroying the dumper closes f, and a tmpfile has no name to reopen it by. The second
    // descriptor keeps the file alive until it has been read.
    const int fd = dup(fileno(f));
    HrcDumper_ptr dumper = HrcDumperXml_create(env, f);
    const bool ok = ErrorMgr_protect(errmgr(), [&] { Hrc_DumpModel(root, dumper); });
    HrcDumper_destroy(dumper);  // closes f
    // Reopened only after the close above, which flushes what f still held in its buffer.
    FILE* again = fdopen(fd, "r");
    std::string text = read_all(again);
    fclose(again);
    return ok ? text : "failed: " + errors();
  }

  // Copies the pointers in list order; the nodes stay part of the tree and are gone once the root
  // is destroyed.
  static std::vector<HrcNode_ptr> children(HrcNode_ptr n) {
    std::vector<HrcNode_ptr> res;
    Slist_ptr l = HrcNode_get_child_hrc_nodes(n);
    for (Siter it = Slist_first(l); !Siter_is_end(it); it = Siter_next(it))
      res.push_back(static_cast<HrcNode_ptr>(Siter_element(it)));
    return res;
  }
  // The printed elements of a list, first halves of pairs when pairs is set.
  std::string items(Oiter it, bool pairs = false) {
    std::string text;
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
      node_ptr e = static_cast<node_ptr>(Oiter_element(it));
      // In a pair the printed half is the declared name or the left side: "VAR x : boolean" gives
      // "x", without its type.
      text += (text.empty() ? "" : " ") + print(pairs ? car(e) : e);
    }
    return text;
  }
};

static const char* const kNestedModel =
    "MODULE leaf(p)\n"
    "VAR v : boolean;\n"
    "ASSIGN init(v) := p; next(v) := !v;\n"
    "INIT v\n"
    "INVAR v | p\n"
    "DEFINE d := !v; arr := [1, 2];\n"
    "MODULE mid(a, b)\n"
    "VAR l1 : leaf(a); l2 : leaf(b);\n"
    "CONSTANTS k1, k2;\n"
    "JUSTICE a\n"
    "COMPASSION (a, b)\n"
    "MODULE main\n"
    "VAR x : boolean; m : mid(x, !x);\n"
    "IVAR i : boolean;\n"
    "FROZENVAR f : 0..2;\n"
    "TRANS next(x) = x\n"
    "LTLSPEC NAME p1 := G x\n"
    "SPEC AG x\n"
    "INVARSPEC x\n";

TEST_F(CompileHrcTest, NestedInstancesKeepTheirSectionsAsWritten) {
  ASSERT_TRUE(parse(kNestedModel)) << errors();
  HrcNode_ptr root = build();
  ASSERT_NE(root, nullptr) << errors();
  EXPECT_EQ(HrcNode_get_name(root), atom("main"));
  // The root is not declared as a variable of another module, so it has no instance name.
  EXPECT_EQ(HrcNode_get_instance_name(root), nullptr);
  EXPECT_EQ(HrcNode_get_lineno(root), 12);
  EXPECT_EQ(HrcNode_get_undef(root), nullptr);
  EXPECT_EQ(items(HrcNode_get_state_variables_iter(root), true), "x");
  EXPECT_EQ(items(HrcNode_get_input_variables_iter(root), true), "i");
  EXPECT_EQ(items(HrcNode_get_frozen_variables_iter(root), true), "f");
  EXPECT_EQ(items(HrcNode_get_trans_exprs_iter(root)), "next(x) = x");
  Oiter ltl = HrcNode_get_ltl_properties_iter(root);
  ASSERT_FALSE(Oiter_is_end(ltl));
  EXPECT_EQ(print(cdr(static_cast<node_ptr>(Oiter_element(ltl)))), "p1");
  // Counts x, i and f; the instance m becomes a child node and is not a symbol of the root.
  EXPECT_EQ(HrcNode_get_symbols_num(root), 3);

  std::vector<HrcNode_ptr> top = children(root);
  ASSERT_EQ(top.size(), 1u);
  HrcNode_ptr mid = top[0];
  EXPECT_EQ(HrcNode_get_parent(mid), root);
  EXPECT_EQ(print(HrcNode_get_instance_name(mid)), "m");
  EXPECT_EQ(HrcNode_get_name(mid), atom("mid"));
  EXPECT_EQ(HrcNode_get_lineno(mid), 7);
  EXPECT_EQ(items(HrcNode_get_formal_parameters_iter(mid), true), "a b");
  EXPECT_EQ(items(HrcNode_get_actual_parameters_iter(mid), true), "x !x");
  EXPECT_EQ(items(HrcNode_get_constants_iter(mid)), "k1 k2");
  EXPECT_EQ(items(HrcNode_get_justice_exprs_iter(mid)), "a");
  // Prints just the first half of the pair (a, b).
  EXPECT_EQ(items(HrcNode_get_compassion_exprs_iter(mid), true), "a");

  // The child stack holds the later declaration first; both instances share
  // the sections of their module.
  std::vector<HrcNode_ptr> leaves = children(mid);
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(print(HrcNode_get_instance_name(leaves[0])), "l2");
  EXPECT_EQ(print(HrcNode_get_instance_name(leaves[1])), "l1");
  // Actual parameters stay as the parent wrote them: l2 has "b", not the "!x" that main passes for
  // b.
  EXPECT_EQ(items(HrcNode_get_actual_parameters_iter(leaves[0]), true), "b");
  HrcNode_ptr leaf = leaves[1];
  EXPECT_EQ(items(HrcNode_get_init_assign_exprs_iter(leaf), true), "v");
  EXPECT_EQ(items(HrcNode_get_next_assign_exprs_iter(leaf), true), "v");
  EXPECT_EQ(items(HrcNode_get_init_exprs_iter(leaf)), "v");
  EXPECT_EQ(items(HrcNode_get_invar_exprs_iter(leaf)), "(v | p)");
  EXPECT_EQ(items(HrcNode_get_defines_iter(leaf), true), "d");
  EXPECT_EQ(items(HrcNode_get_array_defines_iter(leaf), true), "arr");
  // Compares pointers, not text: l1 and l2 hold the very same expression node.
  EXPECT_EQ(Oiter_element(HrcNode_get_init_exprs_iter(leaves[0])),
            Oiter_element(HrcNode_get_init_exprs_iter(leaf)));
  HrcNode_destroy_recur(root);
}

// Both builders describe a model alike, so its dumps are the same text.
TEST_F(CompileHrcTest, AgreesWithTheHierarchyOfModuleInstantiation) {
  // Uses load, not parse, because the comparison needs the hierarchy that the environment gets
  // from module instantiation.
  ASSERT_TRUE(load(kNestedModel)) << errors();
  HrcNode_ptr root = build();
  ASSERT_NE(root, nullptr) << errors();
  const std::string from_parse_tree = xml(root);
  EXPECT_EQ(from_parse_tree, xml(hrc_env_hierarchy(env)));
  // Rules out that the two texts agree merely because both dumps failed or came out empty.
  EXPECT_NE(from_parse_tree.find("<name>leaf</name>"), std::string::npos) << from_parse_tree;
  // Only the tree from build is destroyed; the other one is held by the environment.
  HrcNode_destroy_recur(root);
}

TEST_F(CompileHrcTest, ALaterModuleOfTheSameNameReplacesTheEarlier) {
  ASSERT_TRUE(
      parse("MODULE m\nVAR a : boolean;\nMODULE main\nVAR i : m;\n"
            "MODULE m\nVAR b : boolean;\n"))
      << errors();
  HrcNode_ptr root = build();
  ASSERT_NE(root, nullptr) << errors();
  HrcNode_ptr child = children(root).at(0);
  EXPECT_EQ(items(HrcNode_get_state_variables_iter(child), true), "b");
  EXPECT_EQ(HrcNode_get_lineno(child), 5);
  HrcNode_destroy_recur(root);
}

// The process is declared in sub, one level below main, yet the mark is expected on the root.
// Neither q nor the variables of base turn up in the tree: sub stays an empty leaf, and main keeps
// only its own y.
TEST_F(CompileHrcTest, ProcessesAndIsaMarkTheRootUnusable) {
  for (const char* model :
       {"MODULE p\nVAR z : boolean;\nMODULE sub\nVAR q : process p;\n"
        "MODULE main\nVAR s : sub; y : boolean;\n",
        "MODULE base\nVAR z : boolean;\nMODULE main\nVAR y : boolean;\nISA base\n"}) {
    ASSERT_TRUE(parse(model)) << errors();
    HrcNode_ptr root = build();
    ASSERT_NE(root, nullptr) << errors();
    EXPECT_NE(HrcNode_get_undef(root), nullptr) << model;
    EXPECT_EQ(items(HrcNode_get_state_variables_iter(root), true), "y");
    for (HrcNode_ptr c : children(root)) {
      EXPECT_EQ(HrcNode_get_vars_num(c), 0);
      EXPECT_TRUE(HrcNode_is_leaf(c));
    }
    HrcNode_destroy_recur(root);
  }
}

TEST_F(CompileHrcTest, BadModelsAreReportedAndLeaveNoTree) {
  struct Case {
    const char* model;
    const char* root;
    const char* message;
  };
  // These models all parse; the error comes from building. In the cycle m, n, m the report names
  // m, the module that is met again.
  const Case cases[] = {
      {"MODULE main\nVAR x : boolean;\n", "top", "\"top\" undefined"},
      {"MODULE main\nVAR a : nosuch;\n", "main", "\"nosuch\" undefined"},
      {"MODULE main\nVAR a : main;\n", "main", "module \"main\" is recursively defined"},
      {"MODULE m\nVAR n1 : n;\nMODULE n\nVAR m1 : m;\nMODULE main\nVAR a : m;\n", "main",
       "module \"m\" is recursively defined"},
      {"MODULE m(p)\nMODULE main\nVAR a : m(TRUE, FALSE);\n", "main", "too many actual parameters"},
      {"MODULE m(p, q, r)\nMODULE main\nVAR a : m(TRUE, FALSE);\n", "main",
       "too few actual parameters"},
  };
  for (const Case& c : cases) {
    // Without this, a message left by an earlier case could satisfy the search below.
    clear_errors();
    ASSERT_TRUE(parse(c.model)) << errors();
    EXPECT_EQ(build(c.root), nullptr) << c.model;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.model << errors();
  }
  // The errors now hold only the last case, whose report must also name the instance being
  // created.
  EXPECT_NE(errors().find("While creating instance a"), std::string::npos) << errors();
}

TEST_F(CompileHrcTest, FillingANodeAddsTheSectionsOfABody) {
  ASSERT_TRUE(
      parse("MODULE extra\nVAR e : boolean; s : sub;\nINVAR e\nINIT !e\n"
            "MODULE sub\nVAR t : boolean;\n"))
      << errors();
  node_ptr modules = Parser_get_parsed_tree(env);
  node_ptr extra = nullptr;
  hash_ptr table = new_assoc();
  for (node_ptr l = modules; l != nullptr; l = cdr(l)) {
    // The name in the parse tree is turned into its shared atom, since the table finds modules by
    // node identity. Each list element is a module, its left half the header that starts with the
    // name, its right half the body.
    node_ptr name = NodeMgr_find_atom(nmgr(), car(car(car(l))));
    insert_assoc(table, name, car(l));
    if (name == atom("extra")) extra = car(l);
  }
  ASSERT_NE(extra, nullptr);

  HrcNode_ptr node = HrcNode_create(env);
  HrcNode_set_name(node, atom("main"));
  // An expression that is there before the fill shows whether filling appends or replaces. The
  // node belongs to the node manager, so it can be added again after the cleanup.
  node_ptr old_init = NodeMgr_find_node(nmgr(), TRUE, nullptr, nullptr);
  HrcNode_add_init_expr(node, old_init);
  // Without a module table the instance's module is unknown.
  EXPECT_FALSE(ErrorMgr_protect(
      errmgr(), [&] { Compile_fill_hrc_from_mod_body(env, nmgr(), cdr(extra), node, nullptr); }));
  EXPECT_NE(errors().find("\"sub\" undefined"), std::string::npos) << errors();
  // The failed fill may have added sections before it reached s, so the node is emptied and given
  // its name and first expression again.
  HrcNode_cleanup(node);
  HrcNode_set_name(node, atom("main"));
  HrcNode_add_init_expr(node, old_init);

  ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] {
    Compile_fill_hrc_from_mod_body(env, nmgr(), cdr(extra), node, table);
  })) << errors();
  // The older TRUE comes first, then the body's own INIT.
  EXPECT_EQ(items(HrcNode_get_init_exprs_iter(node)), "TRUE !e");
  EXPECT_EQ(items(HrcNode_get_invar_exprs_iter(node)), "e");
  EXPECT_EQ(items(HrcNode_get_state_variables_iter(node), true), "e");
  ASSERT_EQ(children(node).size(), 1u);
  EXPECT_EQ(items(HrcNode_get_state_variables_iter(children(node)[0]), true), "t");
  HrcNode_destroy_recur(node);
  // The table is not part of the tree and has to be freed separately.
  free_assoc(table);
}
