/*
 * Exercises symbol tables from several sides: which names TeskCompSymbIter yields for a choice of
 * layers and kinds, what Tesk_merge_symb_tables enters into a second table, and which symbols a
 * flat hierarchy keeps. The first fixture builds small components out of nodes and prints the
 * visited names, so expectations are plain lists of strings. The second fixture runs the same
 * set-up inside a temporary directory, for schema validation on real files and for deriving one
 * environment from another. The tests themselves destroy the components, tables and specs they
 * create.
 */
#include "tesk/core/utils/TeskSymbTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/Olist.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskEnvUtils.h"
#include "tesk/core/utils/TeskXmlValidation.h"
#include "unit/tesk/core/tesk_test_env.h"

namespace {

class TeskSymbTableTest : public TeskTest {
 protected:
  // An interface variable takes two calls, the symbol first and then its entry as an interface
  // variable. The internal and refinement variables in rich_component get by with one call each.
  void declare(TeskComponent_ptr c, node_ptr decl) {
    TeskComponent_declare_symbol(c, decl);
    TeskComponent_declare_interface_var(c, decl);
  }
  node_ptr var(const char* name, node_ptr type) {
    return fresh(VAR, fresh(COLON, atom(name), type), nullptr);
  }
  // The null left side of the dot means no context. The merge test puts this form in its skip set,
  // because there a symbol is named as in the source table, not as in the target.
  node_ptr top(const char* name) { return dot(nullptr, atom(name)); }
  // Builds the two values as a null-terminated cons list under SCALAR, so enum_of("on", "off")
  // holds on, then off.
  node_ptr enum_of(const char* a, const char* b) {
    return fresh(SCALAR, NodeMgr_cons(nodes(), atom(a), NodeMgr_cons(nodes(), atom(b), nullptr)),
                 nullptr);
  }

  // The names the iterator visits, printed, in order.
  std::vector<std::string> visit(TeskComponent_ptr c, uint32_t layers, uint32_t kinds) {
    std::vector<std::string> names;
    TeskCompSymbIter_ptr it = TeskCompSymbIter_create(c, layers, kinds);
    for (; !TeskCompSymbIter_is_end(it); TeskCompSymbIter_next(it)) {
      names.push_back(print(TeskCompSymbIter_element(it)));
    }
    // Once the loop is over the iterator must answer null instead of its last symbol. The check
    // runs on every visit, also when nothing was selected.
    EXPECT_EQ(TeskCompSymbIter_element(it), nullptr);
    TeskCompSymbIter_destroy(it);
    return names;
  }

  // C: in e : event; out o; parameter p; in a : array 0..1; parameter
  // q : array 0..1 of integer; define d; internal i; refinement r.
  TeskComponent_ptr rich_component() {
    // The order of these calls matters: the tests compare whole lists, and p sits between the
    // ports o and a so that a mixed selection shows whether declaration order survives.
    TeskComponent_ptr c = component("C");
    declare(c, port(TESK_DIRECTION_INPUT, "e", event()));
    declare(c, port(TESK_DIRECTION_OUTPUT, "o", boolean()));
    declare(c, parameter("p", integer()));
    declare(c, port(TESK_DIRECTION_INPUT, "a", array_of(2, boolean())));
    declare(c, parameter("q", array_of(2, integer())));
    // The define d goes in by its own call and is a symbol of the interface layer that is neither
    // port nor parameter.
    TeskComponent_declare_interface_define(c, define("d", atom("o")));
    TeskComponent_declare_internal_var(c, var("i", boolean()));
    TeskComponent_declare_refinement_var(c, var("r", boolean()));
    return c;
  }
};

using Names = std::vector<std::string>;

// Runs one component through a table of selections. An array shows up as itself followed by its
// elements, so a of size 2 gives a, a[0], a[1].
TEST_F(TeskSymbTableTest, IteratorSelectsLayersAndKindsInDeclarationOrder) {
  TeskComponent_ptr c = rich_component();
  // The layer masks are sums of bits: 1 interface, 2 internal, 4 refinement, 8 sub-components. So
  // 7 takes the first three and 15 takes all four. A symbol must match both masks, which is why 15
  // with kinds 0 yields nothing.
  struct Case {
    uint32_t layers, kinds;
    Names expected;
  };
  const Case cases[] = {
      // Ports: every non-frozen array with its elements, no parameter.
      {1, TESK_ITER_PORTS, {"e", "o", "a", "a[0]", "a[1]"}},
      // Parameters: the frozen array included, no port.
      {1, TESK_ITER_PARAMETERS, {"p", "q", "q[0]", "q[1]"}},
      {1,
       TESK_ITER_PORTS_AND_PARAMETERS,
       {"e", "o", "p", "a", "a[0]", "a[1]", "q", "q[0]", "q[1]"}},
      {1, TESK_ITER_DEFINES, {"d"}},
      {2, TESK_ITER_PORTS, {"i"}},
      {4, TESK_ITER_REFINEMENT_VARS, {"r"}},
      // Layers are visited interface, internal, refinement.
      {7, TESK_ITER_PORTS, {"e", "o", "a", "a[0]", "a[1]", "i", "r"}},
      {4, TESK_ITER_DEFINES, {}},
      {8, TESK_ITER_ALL, {}},  // no sub-components layer yet
      {15, 0, {}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(visit(c, k.layers, k.kinds), k.expected) << k.layers << "/" << k.kinds;
  }
  TeskComponent_destroy(c);
}

TEST_F(TeskSymbTableTest, IteratorSkipsLayersWithoutSelectedSymbols) {
  TeskComponent_ptr c = component("C");
  declare(c, parameter("p", integer()));
  TeskComponent_declare_refinement_var(c, var("r", boolean()));
  // Mask 5 is interface plus refinement. The interface holds only the parameter p, which is no
  // port, so the iterator has to move on to r at creation instead of stopping at an exhausted
  // first layer.
  EXPECT_EQ(visit(c, 5, TESK_ITER_PORTS), Names{"r"});
  // Mask 3 is interface plus internal: p is not selected and no internal variable was declared, so
  // the iterator starts at its end.
  EXPECT_EQ(visit(c, 3, TESK_ITER_PORTS), Names{});
  TeskComponent_destroy(c);

  TeskComponent_ptr empty = component("E");
  EXPECT_EQ(visit(empty, 15, TESK_ITER_ALL), Names{});
  TeskComponent_destroy(empty);
}

TEST_F(TeskSymbTableTest, IteratorVisitsSubcomponentSymbols) {
  TeskSpec_ptr spec = TeskSpec_create(env);
  TeskComponent_ptr t = component("T");
  declare(t, port(TESK_DIRECTION_OUTPUT, "x", boolean()));
  declare(t, parameter("k", integer()));
  TeskComponent_ptr s = component("S");
  // The sub-components name their type "T" as text, and S enters the spec before T does, so the
  // type is looked up later, not at this call.
  TeskComponent_declare_sub(s, sub("a", "T"));
  TeskComponent_declare_sub(s, sub("b", "T"));
  TeskSpec_add_component(spec, s);
  TeskSpec_add_component(spec, t);
  TeskSpec_set_system(spec, s);
  // This step fills the layer behind mask 8. In the first test, where it is not run, the same mask
  // yields nothing.
  ASSERT_TRUE(ok([&] { TeskSpec_declare_refinement_vars(spec, false); })) << errors();
  // Both instances share the type T, yet each gets its own symbols, prefixed with the instance
  // name. The results run through a before b.
  EXPECT_EQ(visit(s, 8, TESK_ITER_PORTS), (Names{"a.x", "b.x"}));
  EXPECT_EQ(visit(s, 8, TESK_ITER_PARAMETERS), (Names{"a.k", "b.k"}));
  // S declares no interface of its own, so the symbols of a and b must not leak into layer 1.
  EXPECT_EQ(visit(s, 1, TESK_ITER_ALL), Names{});
  // Only the spec is destroyed here; s and t were added to it and get no destroy call of their
  // own.
  TeskSpec_destroy(spec);
}

// Merges the interface of T into an empty table under the context inst, then merges it again to
// see how clashes are handled.
TEST_F(TeskSymbTableTest, MergeEntersSymbolsUnderTheContext) {
  TeskComponent_ptr t = component("T");
  declare(t, port(TESK_DIRECTION_OUTPUT, "x", enum_of("on", "off")));
  declare(t, port(TESK_DIRECTION_INPUT, "y", enum_of("on", "off")));
  declare(t, parameter("p", integer()));
  declare(t, port(TESK_DIRECTION_INPUT, "ev", event()));
  declare(t, port(TESK_DIRECTION_INPUT, "skipped", boolean()));
  TeskComponent_declare_interface_define(t, define("d", atom("x")));
  SymbTable_ptr src = TeskComponent_get_symb_table(t);
  SymbTable_ptr dst = TeskSymbTable_create(env);
  Olist_ptr layers = Olist_create();
  Olist_append(layers, SymbTable_get_layer(src, TESK_COMPONENT_INTERFACE_LAYER));
  Set_t skip = Set_MakeSingleton(top("skipped"));
  // Starts at -1 so that the 0 expected below can only have come from the call.
  int res = -1;
  ASSERT_TRUE(ok([&] {
    // The null fourth argument gives no target layer, so the merge makes one, found below under
    // the source layer's name. The last argument turns the clash check on.
    res = Tesk_merge_symb_tables(dst, src, layers, nullptr, atom("inst"), skip, true);
  })) << errors();
  EXPECT_EQ(res, 0);
  SymbLayer_ptr made = SymbTable_get_layer(dst, TESK_COMPONENT_INTERFACE_LAYER);
  ASSERT_NE(made, nullptr);
  node_ptr inst = atom("inst");
  node_ptr x = TeskSymbTable_resolve_symbol(dst, atom("x"), inst);
  EXPECT_EQ(print(x), "inst.x");
  // The kind of symbol follows from the declaration: an output port becomes a state variable, an
  // event port an input variable and a parameter a frozen variable.
  EXPECT_TRUE(SymbTable_is_symbol_state_var(dst, x));
  EXPECT_TRUE(
      SymbTable_is_symbol_input_var(dst, TeskSymbTable_resolve_symbol(dst, atom("ev"), inst)));
  EXPECT_TRUE(
      SymbTable_is_symbol_frozen_var(dst, TeskSymbTable_resolve_symbol(dst, atom("p"), inst)));
  EXPECT_TRUE(SymbTable_is_symbol_define(dst, TeskSymbTable_resolve_symbol(dst, atom("d"), inst)));
  EXPECT_FALSE(
      SymbTable_is_symbol_declared(dst, TeskSymbTable_resolve_symbol(dst, atom("skipped"), inst)));
  // The enumeration values of x and y became constants, once each.
  EXPECT_TRUE(SymbTable_is_symbol_constant(dst, atom("on")));
  EXPECT_TRUE(SymbTable_is_symbol_constant(dst, atom("off")));
  // Five symbols, x, y, p, ev and d, plus the two constants on and off make 7. The constants are
  // entered without the context, so x and y share them.
  EXPECT_EQ(SymbLayer_get_symbols_num(made), 7u);

  // Merging again into the same layer: with check the clashes are skipped,
  // without it declaring them again fails.
  EXPECT_TRUE(ok([&] { Tesk_merge_symb_tables(dst, src, layers, made, inst, skip, true); }))
      << errors();
  // Still 7: with the check on, the second merge adds no duplicate and reports no error.
  EXPECT_EQ(SymbLayer_get_symbols_num(made), 7u);
  EXPECT_FALSE(ok([&] { Tesk_merge_symb_tables(dst, src, layers, made, inst, skip, false); }));

  Set_ReleaseSet(skip);
  Olist_destroy(layers);
  TeskSymbTable_destroy(dst);
  TeskComponent_destroy(t);
}

// Of the symbols in the rich component the arrays a and q drop out in favour of their elements,
// and the define d drops out altogether, which leaves nine variables.
TEST_F(TeskSymbTableTest, FlatHierarchyListsOnlyTheVariablesInTableOrder) {
  TeskComponent_ptr c = rich_component();
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  FlatHierarchy_ptr fh = ts_create_flat_hierarchy_with_language(env, st);
  Names vars;
  Set_t set = FlatHierarchy_get_vars(fh);
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = static_cast<node_ptr>(Set_GetMember(set, it));
    vars.push_back(print(v));
    EXPECT_TRUE(SymbTable_is_symbol_var(st, v));
  }
  // Comparing a list, not a set, also fixes the order: interface, internal, refinement, with
  // parameters staying where they were declared.
  EXPECT_EQ(vars, (Names{"e", "o", "p", "a[0]", "a[1]", "q[0]", "q[1]", "i", "r"}));
  EXPECT_EQ(FlatHierarchy_get_init(fh), nullptr);
  FlatHierarchy_destroy(fh);
  TeskComponent_destroy(c);
}

// Files in a scratch directory, removed with it.
class TeskScratchTest : public TeskSymbTableTest {
 protected:
  void SetUp() override {
    // A writable array is needed, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/teskst_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // The directory change comes before the base set-up, so that a file opened there by a relative
    // name, such as the log, lands in the scratch directory.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    TeskSymbTableTest::SetUp();
  }
  void TearDown() override {
    TeskSymbTableTest::TearDown();
    // rmdir removes only an empty directory, so each file a test creates must be in files or be
    // the log. The base tear-down runs before the files go.
    for (const std::string& f : files) remove(f.c_str());
    remove((dir + "/" TESK_LOG_FILE_NAME).c_str());
    EXPECT_EQ(chdir(cwd), 0);
    rmdir(dir.c_str());
  }
  std::string write(const char* name, const char* text) {
    std::string path = dir + "/" + name;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path is returned.
    std::ofstream(path) << text;
    files.push_back(path);
    return path;
  }
  std::string dir;
  char cwd[4096] = {};
  std::vector<std::string> files;
};

TEST_F(TeskScratchTest, XmlDocumentsAreCheckedAgainstTheirSchema) {
  const std::string schema = write("s.xsd",
                                   "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                                   "<xs:element name='result' type='xs:integer'/></xs:schema>");
  const std::string not_schema = write("n.xsd", "<xs:nothing xmlns:xs='urn:x'/>");
  const std::string broken = write("b.xsd", "this is not < xml");
  const std::string good = write("g.xml", "<result>3</result>");
  const std::string bad = write("w.xml", "<result>three</result>");
  const std::string missing = dir + "/none.xml";
  struct Case {
    std::string doc, schema;
    const char* expected;  // null: valid
  };
  // A missing document gives the same message as an invalid one, and a missing schema the same as
  // a malformed one. The last row is well-formed XML whose root is not a schema element.
  const Case cases[] = {
      {good, schema, nullptr},
      {bad, schema, "The document is not valid\n"},
      {missing, schema, "The document is not valid\n"},
      {good, broken, "the schema cannot be loaded or is not well-formed\n"},
      {good, dir + "/none.xsd", "the schema cannot be loaded or is not well-formed\n"},
      {good, not_schema, "the schema itself is not valid\n"},
  };
  for (const Case& k : cases) {
    // Empties the error stream between rows, so that each row is compared with its own message
    // only. Going back to the start first keeps the next write from landing at the old offset.
    rewind(err);
    ASSERT_EQ(ftruncate(fileno(err), 0), 0);
    const bool valid =
        ok([&] { CheckRefinementResult_validate_xml(env, k.doc.c_str(), k.schema.c_str()); });
    EXPECT_EQ(valid, k.expected == nullptr) << k.doc << " " << k.schema;
    EXPECT_EQ(errors(), k.expected == nullptr ? "" : k.expected) << k.doc << " " << k.schema;
  }
}

TEST_F(TeskScratchTest, SubEnvironmentCopiesOptionsAndTracePlugin) {
  // An option the sub-environment lacks is registered there with its value;
  // a core option takes the first environment's value.
  OptsHandler_register_generic_option(opts(), "teskst_probe", "x", true);
  ASSERT_TRUE(OptsHandler_set_option_value(opts(), "teskst_probe", "y"));
  ASSERT_TRUE(OptsHandler_set_int_option_value(opts(), OPT_SHOWN_STATES, 7));
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  TraceMgr_set_default_plugin(traces, 1);
  KorvuEnv_ptr sub = TeskEnvUtils_create_and_setup_env_for_impl(env);
  ASSERT_NE(sub, nullptr);
  EXPECT_NE(sub, env);
  OptsHandler_ptr sub_opts = node_env_options(sub);
  EXPECT_STREQ(OptsHandler_get_string_option_value(sub_opts, "teskst_probe"), "y");
  EXPECT_EQ(OptsHandler_get_int_option_value(sub_opts, OPT_SHOWN_STATES), 7);
  EXPECT_EQ(TraceMgr_get_default_plugin(trace_env_trace_mgr(sub)), 1);
  // The contract package runs in the sub-environment, with its own log.
  EXPECT_NE(tesk_logger(sub), nullptr);
  // Options are copied but the symbol table is not shared: symbols declared in one environment do
  // not enter the other's table.
  EXPECT_NE(KorvuEnv_get_value(sub, ENV_SYMB_TABLE), KorvuEnv_get_value(env, ENV_SYMB_TABLE));
  // What the checks print goes where the first environment's output goes.
  EXPECT_EQ(StreamMgr_get_error_stream(node_env_streams(sub)), err);
  files.push_back(dir + "/" TESK_LOG_FILE_NAME);
  // The first environment's streams stay open: its shut-down closes them
  // once.
  TeskEnvUtils_destroy_env_for_impl(sub);
  // The first environment is untouched.
  EXPECT_STREQ(OptsHandler_get_string_option_value(opts(), "teskst_probe"), "y");
}

}  // namespace
