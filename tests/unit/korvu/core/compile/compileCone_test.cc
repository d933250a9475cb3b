// Cones of influence: closures over assignments and constraints, the
// bounded fixpoint, per-hierarchy memoising and the bit count.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileCone.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/prob/probPkg.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/OStream.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

// Builds small flat hierarchies from assignments and constraints and checks which variables the
// cone of influence reaches from a given set. Most tests go through cone_is, which compares cones
// as sets, while the later ones check the text, bit counts and files produced from cones and
// properties. The fixture owns the hierarchies it hands out and destroys them in TearDown, before
// the symbols and the dependency package go.
class ConeTest : public SymbTestEnv {
 protected:
  void SetUp() override {
    SymbTestEnv::SetUp();
    DependencyPkg_init(env);
    x = state("x", boolean());
    y = state("y", boolean());
    z = state("z", integer());
    v = state("v", boolean());
    i = input("i", boolean());
  }
  void TearDown() override {
    for (FlatHierarchy_ptr fh : hierarchies) FlatHierarchy_destroy(fh);
    // Removing the symbols empties the memo tables through their free
    // functions; destroying the symbol table alone does not.
    SymbTable_remove_layer(st, layer);
    DependencyPkg_quit(env);
    SymbTestEnv::TearDown();
  }

  // Callers must not destroy the result unless they also take it out of the vector, or TearDown
  // would destroy it a second time.
  FlatHierarchy_ptr hierarchy() {
    hierarchies.push_back(FlatHierarchy_create(st));
    return hierarchies.back();
  }
  Set_t set_of(std::initializer_list<node_ptr> items) {
    Set_t s = Set_MakeEmpty();
    // Adding a member returns the set to use from then on, so the result has to be assigned back.
    for (node_ptr n : items) s = Set_AddMember(s, n);
    return s;
  }
  // The cone of the given variables, compared as a set and released.
  bool cone_is(FlatHierarchy_ptr fh, std::initializer_list<node_ptr> of,
               std::initializer_list<node_ptr> expected) {
    Set_t given = set_of(of);
    Set_t cone = ComputeCOI(st, fh, given);
    Set_t want = set_of(expected);
    const bool same = Set_Equals(cone, want);
    Set_ReleaseSet(given);
    Set_ReleaseSet(cone);
    Set_ReleaseSet(want);
    return same;
  }

  std::vector<FlatHierarchy_ptr> hierarchies;
  node_ptr x, y, z, v, i;
};

TEST_F(ConeTest, ConesCloseOverAssignmentsAndConstraints) {
  FlatHierarchy_ptr fh = hierarchy();
  // x and y read each other, so the closure must stop on a cycle and give the same cone from
  // either side.
  FlatHierarchy_insert_assign(fh, next(x), y);
  FlatHierarchy_insert_assign(fh, next(y), x);
  // z is constrained by i in TRANS: i enters z's cone.
  FlatHierarchy_add_trans(fh, find(EQUAL, next(z), find(CASE, find(COLON, i, num(1)), num(0))));
  EXPECT_TRUE(cone_is(fh, {}, {}));
  EXPECT_TRUE(cone_is(fh, {v}, {v}));
  EXPECT_TRUE(cone_is(fh, {x}, {x, y}));
  EXPECT_TRUE(cone_is(fh, {y}, {x, y}));
  EXPECT_TRUE(cone_is(fh, {z, v}, {z, i, v}));
}

TEST_F(ConeTest, BoundedFixpointCountsExpansionSteps) {
  FlatHierarchy_ptr fh = hierarchy();
  FlatHierarchy_insert_assign(fh, next(x), y);
  FlatHierarchy_insert_assign(fh, next(y), v);
  struct Case {
    int steps;
    std::initializer_list<node_ptr> expected;
    bool fixpoint;
  } cases[] = {
      {0, {x}, false},      {1, {x, y}, false},    {2, {x, y, v}, false},
      {3, {x, y, v}, true}, {-1, {x, y, v}, true},
  };
  for (const Case& k : cases) {
    // Starts at the opposite of the expected answer, so a call that leaves the flag untouched
    // fails.
    bool reached = !k.fixpoint;
    Set_t got = ComputeCOIFixpoint(st, fh, x, k.steps, &reached);
    Set_t want = set_of(k.expected);
    EXPECT_TRUE(Set_Equals(got, want)) << "steps " << k.steps;
    EXPECT_EQ(reached, k.fixpoint) << "steps " << k.steps;
    Set_ReleaseSet(got);
    Set_ReleaseSet(want);
  }
  bool reached = false;
  // A formula without variables has nothing to expand, so even zero steps count as a fixpoint.
  Set_t none = ComputeCOIFixpoint(st, fh, find(TRUE), 0, &reached);
  EXPECT_TRUE(Set_IsEmpty(none));
  EXPECT_TRUE(reached);
}

TEST_F(ConeTest, CachedConesBelongToTheirHierarchy) {
  FlatHierarchy_ptr a = hierarchy();
  FlatHierarchy_insert_assign(a, next(x), y);
  FlatHierarchy_ptr b = hierarchy();
  FlatHierarchy_insert_assign(b, next(x), v);
  EXPECT_TRUE(cone_is(a, {x}, {x, y}));
  EXPECT_TRUE(cone_is(b, {x}, {x, v}));
  // Asking for the first hierarchy again shows that the cones computed for the second did not
  // replace its own.
  EXPECT_TRUE(cone_is(a, {x}, {x, y}));
  // A hierarchy changed after its cones were computed is primed again.
  FlatHierarchy_insert_assign(a, next(y), v);
  EXPECT_TRUE(cone_is(a, {x}, {x, y, v}));
  // So is a new hierarchy that may sit where a destroyed one was.
  FlatHierarchy_destroy(a);
  // The destroyed hierarchy was the first one pushed, so this drops exactly its entry and keeps
  // TearDown from touching it.
  hierarchies.erase(hierarchies.begin());
  FlatHierarchy_ptr c = hierarchy();
  FlatHierarchy_insert_assign(c, next(x), z);
  EXPECT_TRUE(cone_is(c, {x}, {x, z}));
}

TEST_F(ConeTest, ListingOfAGroup) {
  Prop_ptr p1 = Prop_create_partial(env, find(AND, x, y), Prop_Invar);
  Prop_ptr p2 = Prop_create_partial(env, find(NOT, x), Prop_Invar);
  Set_t cone = set_of({x, y});
  struct Case {
    std::vector<Prop_ptr> props;
    const char* text;
  } cases[] = {
      {{p1}, "Property (x & y) has COI:\n   {\n   x,\n   y\n   }\n"},
      {{p1, p2}, "Properties\n\t1) (x & y) \n\t2) !x \nshare COI:\n   {\n   x,\n   y\n   }\n"},
  };
  for (const Case& k : cases) {
    Set_t props = Set_MakeEmpty();
    // The set holds node pointers, so the property pointer is cast to fit.
    for (Prop_ptr p : k.props) props = Set_AddMember(props, NODE_PTR(p));
    FILE* file = tmpfile();
    OStream_ptr out = OStream_create(file);
    Compile_write_coi_prop(env, cone, props, out);
    // Buffered output has to reach the file before it is rewound and read back.
    OStream_flush(out);
    rewind(file);
    std::string text;
    for (int ch; (ch = fgetc(file)) != EOF;) text.push_back(static_cast<char>(ch));
    OStream_destroy(out);
    EXPECT_EQ(text, k.text);
    Set_ReleaseSet(props);
  }
  Set_ReleaseSet(cone);
  Prop_destroy(p1);
  Prop_destroy(p2);
}

TEST_F(ConeTest, BitsOfVariableTypes) {
  node_ptr e3 = enum_state("e3", {"a", "b", "c"});
  node_ptr e1 = enum_state("e1", {"only"});
  node_ptr w = state("w", uword(5));
  node_ptr r = state("r", real());
  struct Case {
    std::initializer_list<node_ptr> names;
    // Three values need two bits, a single value still takes one, and a real counts as 0, so the
    // mixed list adds up to 1 + 2 + 5 + 0 = 8.
    int bits;
  } cases[] = {{{x}, 1}, {{e3}, 2}, {{e1}, 1}, {{w}, 5}, {{r}, 0}, {{x, e3, w, r}, 8}};
  for (const Case& k : cases) {
    NodeList_ptr names = NodeList_create();
    for (node_ptr n : k.names) NodeList_append(names, n);
    EXPECT_EQ(Compile_get_bits(st, names), k.bits);
    NodeList_destroy(names);
  }
  // The verbosity is raised to 1 before the real variable is counted again, and the warning is
  // then looked for in the error output.
  set_verbose_level(opts, 1);
  NodeList_ptr names = NodeList_create_from_element(r);
  Compile_get_bits(st, names);
  NodeList_destroy(names);
  EXPECT_NE(errors().find("**WARNING** For type real not possible to compute bits.\n"),
            std::string::npos);
}

// Groups of properties with equal cones go to numbered files, one per
// written group; a type filter skips groups left empty.
TEST_F(ConeTest, PropertiesCoiGoesToOneFilePerGroup) {
  ProbPkg_init(env);
  FlatHierarchy_ptr fh = hierarchy();
  FlatHierarchy_insert_assign(fh, next(x), y);
  FlatHierarchy_insert_assign(fh, next(y), x);
  auto* dba = prob_env_prop_db(env);
  // The first two properties both have the cone {x, y} and form one group; v reads nothing else
  // and forms its own.
  PropDbAccessor_add(dba, Prop_create_partial(env, find(AND, x, y), Prop_Invar));
  PropDbAccessor_add(dba, Prop_create_partial(env, find(AG, x), Prop_Ctl));
  PropDbAccessor_add(dba, Prop_create_partial(env, v, Prop_Invar));

  // mkdtemp replaces the trailing X characters in place, so this must be a writable array and not
  // a pointer to a literal.
  char dir_template[] = "/tmp/coi_groupsXXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string prefix = std::string(dir_template) + "/out";
  auto read = [](const std::string& path) {
    std::string text;
    FILE* file = fopen(path.c_str(), "r");
    // A marker distinguishes a file that was not written from one that is empty.
    if (file == nullptr) return std::string("<missing>");
    for (int ch; (ch = fgetc(file)) != EOF;) text.push_back(static_cast<char>(ch));
    fclose(file);
    return text;
  };
  auto clean = [&] {
    // All calls below share one prefix, so files left from an earlier call would be mistaken for
    // new output. Removing a file that does not exist has no effect.
    for (int k = 0; k < 3; ++k) remove((prefix + "." + std::to_string(k)).c_str());
  };

  EXPECT_EQ(Compile_write_properties_coi(env, fh, Prop_NoType, true, prefix.c_str()), 0);
  // The smaller cone comes first.
  EXPECT_EQ(read(prefix + ".0"), "Property v has COI:\n   {\n   v\n   }\n");
  const std::string shared = read(prefix + ".1");
  // The shared listing is checked piece by piece, which leaves the order of the two properties
  // open.
  EXPECT_EQ(shared.rfind("Properties\n", 0), 0u) << shared;
  EXPECT_NE(shared.find("(x & y)"), std::string::npos) << shared;
  EXPECT_NE(shared.find("AG x"), std::string::npos) << shared;
  EXPECT_NE(shared.find("share COI:\n   {\n   x,\n   y\n   }\n"), std::string::npos) << shared;
  EXPECT_EQ(read(prefix + ".2"), "<missing>");
  clean();

  // The filter empties the group of v, and the remaining group is numbered 0 instead of keeping 1.
  EXPECT_EQ(Compile_write_properties_coi(env, fh, Prop_Ctl, true, prefix.c_str()), 0);
  EXPECT_EQ(read(prefix + ".0"), "Property AG x has COI:\n   {\n   x,\n   y\n   }\n");
  EXPECT_EQ(read(prefix + ".1"), "<missing>");
  clean();

  const std::string unwritable = std::string(dir_template) + "/no/such/dir";
  // The directory in this prefix does not exist, so no file can be opened and the call must return
  // 1.
  EXPECT_EQ(Compile_write_properties_coi(env, fh, Prop_NoType, true, unwritable.c_str()), 1);
  EXPECT_EQ(read(prefix + ".0"), "<missing>");

  // The restricted form writes each group's model, with its properties (the
  // symbols of this table are in no layer class, so no declarations).
  EXPECT_EQ(Compile_write_properties_coi(env, fh, Prop_Ctl, false, prefix.c_str()), 0);
  const std::string model = read(prefix + ".0");
  EXPECT_EQ(model.rfind("-- Flattened FSM model generated from ", 0), 0u) << model;
  EXPECT_NE(model.find("CTLSPEC\n AG x;"), std::string::npos) << model;
  // The invariants over x and y are filtered out of the model as well, although one of them shares
  // the cone of AG x.
  EXPECT_EQ(model.find("INVARSPEC"), std::string::npos) << model;
  EXPECT_EQ(read(prefix + ".1"), "<missing>");
  clean();
  // rmdir removes only an empty directory, so the files have to be cleaned away first.
  rmdir(dir_template);
  ProbPkg_quit(env);
}
