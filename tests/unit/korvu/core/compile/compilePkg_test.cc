// The compiler's package start-up as the core runs it, and what it hands to
// the layers around it: the state-machine builder, the parser's read-model
// notice, the encodings' order-file reader and the symbol tables' memos.
#include <cstdio>
#include <string>

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/set/Set.h"
#include "tests/unit/korvu/core/compile/compile_test_env.h"

namespace {

const char* const kTwoVars =
    "MODULE main\nVAR x : boolean; y : boolean; c : 0..2;\n"
    "ASSIGN init(c) := 0; next(c) := case c < 2 : c + 1; TRUE : 0; esac;\n"
    "TRANS next(x) = (y & c = 1)\n";

std::string write_temp(const std::string& text) {
  char templ[] = "/tmp/compile_pkg_testXXXXXX";
  const int fd = mkstemp(templ);
  close(fd);
  FILE* f = fopen(templ, "w");
  fputs(text.c_str(), f);
  fclose(f);
  return templ;
}

TEST_F(CompileTest, TheStateMachineBuilderLivesFromStartUpToShutDown) {
  auto* builder = fsm_env_builder(env);
  ASSERT_NE(builder, nullptr);
  ASSERT_TRUE(load(kTwoVars)) << errors();
  cmp_struct_set_flatten_hrc(Compile_get_state(env));
  ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
  EXPECT_EQ(Compile_create_flat_model(env), 0) << errors();
  EXPECT_NE(KorvuEnv_get_value(env, ENV_SEXP_FSM), nullptr);

  // A reset gives a fresh compiler with a builder of its own.
  KorvuCore_reset(env);
  EXPECT_NE(KorvuEnv_get_value(env, ENV_FSM_BUILDER), nullptr);
  EXPECT_EQ(KorvuEnv_get_value(env, ENV_SEXP_FSM), nullptr);

  Compile_quit(env);
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_FSM_BUILDER));
  Compile_init(env);  // the core's shut-down quits it again
}

TEST_F(CompileTest, ReadingAModelMarksItRead) {
  model_path = write_temp(kTwoVars);
  EXPECT_EQ(cmp_struct_get_read_model(Compile_get_state(env)), 0);
  int status = 1;
  ASSERT_TRUE(
      ErrorMgr_protect(errmgr(), [&] { status = Parser_read_model(env, model_path.c_str()); }));
  EXPECT_EQ(status, 0) << errors();
  EXPECT_EQ(cmp_struct_get_read_model(Compile_get_state(env)), 1);
  EXPECT_EQ(Compile_check_if_flattening_was_built(env, err), 1);
  EXPECT_NE(errors().find("Use the \"flatten_hierarchy\" command."), std::string::npos);
}

TEST_F(CompileTest, AnOrderFileIsReadThroughTheParser) {
  ASSERT_TRUE(load(kTwoVars)) << errors();
  cmp_struct_set_flatten_hrc(Compile_get_state(env));
  // Comments and blanks are skipped; y repeated keeps its last place.
  const std::string order = write_temp("y -- first\n c\n\nx\ny\n");
  ASSERT_EQ(Compile_encode_variables(env, order.c_str(), false), 0) << errors();
  unlink(order.c_str());
  EXPECT_NE(errors().find("variable appears twice in order file:y"), std::string::npos);
  OrdGroups_ptr groups = BddEnc_get_ord_groups(enc_env_bdd_encoder(env));
  const int gx = OrdGroups_get_var_group(groups, name("x"));
  const int gy = OrdGroups_get_var_group(groups, name("y"));
  ASSERT_GE(gx, 0);
  ASSERT_GE(gy, 0);
  EXPECT_LT(gx, gy);
  EXPECT_STREQ(get_input_order_file(opts), order.c_str());
}

TEST_F(CompileTest, AnOrderFileWithASyntaxErrorFailsTheEncoding) {
  ASSERT_TRUE(load(kTwoVars)) << errors();
  cmp_struct_set_flatten_hrc(Compile_get_state(env));
  const std::string order = write_temp("x ( y\n");
  EXPECT_FALSE(
      ErrorMgr_protect(errmgr(), [&] { Compile_encode_variables(env, order.c_str(), false); }));
  unlink(order.c_str());
}

// The heuristic walks every section of the flat hierarchy, empty ones
// included, through the extractor the compiler's start-up registers.
TEST_F(CompileTest, TheBasicStaticOrderHeuristicHandlesOrdinaryModels) {
  const char* const models[] = {
      kTwoVars,
      "MODULE main\nVAR b : boolean;\n",
      "MODULE main\nVAR w : unsigned word[3]; e : {r, g}; i : 0..3;\nIVAR u : boolean;\n"
      "DEFINE d := w + 0ud3_1;\nINIT w = 0ud3_0\nINVAR i != 2\n"
      "TRANS next(w) = (u ? d : w) & next(e) != e\n"
      "JUSTICE e = g\nCOMPASSION (i = 1, e = r)\n",
  };
  for (const char* model : models) {
    SCOPED_TRACE(model);
    KorvuCore_reset(env);
    ASSERT_TRUE(load(model)) << errors();
    cmp_struct_set_flatten_hrc(Compile_get_state(env));
    set_bdd_static_order_heuristics(opts, BDD_STATIC_ORDER_HEURISTICS_BASIC);
    bool ok = false;
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] {
      ok = Compile_encode_variables(env, nullptr, false) == 0;
    })) << errors();
    EXPECT_TRUE(ok);
    EXPECT_EQ(errors().find("no compatible predicate extractor"), std::string::npos);
    EXPECT_GT(OrdGroups_get_size(BddEnc_get_ord_groups(enc_env_bdd_encoder(env))), 0);
  }
}

// The dependency memo of a symbol table other than the environment's own
// holds sets that only the table's destruction can release; the leak
// checker reports them otherwise.
TEST_F(CompileTest, ASymbolTableCopyReleasesItsDependencyMemo) {
  ASSERT_TRUE(load(kTwoVars)) << errors();
  SymbTable_ptr copy = SymbTable_copy(st(), nullptr);
  node_ptr trans = FlatHierarchy_get_trans(fh());
  Set_t deps = Formula_GetDependencies(copy, trans, nullptr);
  EXPECT_TRUE(Set_IsMember(deps, name("y")));
  Set_ReleaseSet(deps);
  SymbTable_destroy(copy);
}

int freed_entries = 0;
enum st_retval count_free(void*, void*, void*) {
  ++freed_entries;
  return ST_DELETE;
}

TEST_F(CompileTest, DestroyingASymbolTableFreesMemoEntriesWithTheirFunction) {
  SymbTable_ptr table = SymbTable_create(env);
  hash_ptr with_free = SymbTable_get_handled_hash_ptr(table, "counted", nullptr, nullptr,
                                                      count_free, nullptr, nullptr, nullptr);
  hash_ptr without = SymbTable_get_handled_hash_ptr(table, "plain", nullptr, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr);
  insert_assoc(with_free, name("a"), name("b"));
  insert_assoc(with_free, name("b"), name("a"));
  insert_assoc(without, name("a"), name("b"));
  freed_entries = 0;
  SymbTable_destroy(table);
  EXPECT_EQ(freed_entries, 2);
}

}  // namespace
