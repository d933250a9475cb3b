// Proof obligations: their formulas, names, files and the properties that
// record their verdicts.
#include "tesk/core/teskRefinement.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "korvu/core/compile/compileUtil.h"
#include "tesk/core/prop/TeskProp.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tests/unit/tesk/core/refinement_specs.h"
#include "tests/unit/tesk/core/tesk_compile_env.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

namespace {

// system.c refined by one relay; Pair.k by a nested relay, so that system
// .d reaches a leaf two levels down.
const std::string kTeskRefinementSpec = std::string(R"(
COMPONENT system
  INTERFACE
    INPUT PORT req: boolean;
    OUTPUT PORT ack: boolean;
    CONTRACT c
      assume: always req;
      guarantee: always ack;
    CONTRACT d
      assume: always req;
      guarantee: always ack;
    CONTRACT free
      assume: TRUE;
      guarantee: TRUE;
  REFINEMENT
    SUB r : Relay;
    SUB p : Pair;
    CONNECTION r.i := req;
    CONNECTION p.i := req;
    CONNECTION ack := r.o;
    CONTRACT c REFINEDBY r.k;
    CONTRACT d REFINEDBY r.k, p.k;
    CONTRACT free REFINEDBY r.any;
)") + pair_component("q") + relay_component() +
                                        R"(    CONTRACT any
      assume: TRUE;
      guarantee: TRUE;
)";

// Starts each test with kTeskRefinementSpec already compiled into spec, on top of the scratch
// directory and drained streams of TeskCompileTest. The tests differ mostly in which contract of
// system they ask for: c has one refiner, d has two and free is trivial.
class TeskRefinementTest : public TeskCompileTest {
 protected:
  void SetUp() override {
    TeskCompileTest::SetUp();
    // A fatal failure here keeps the test body from running, so the tests may use system without
    // checking it. The streamed errors() shows why the text was refused.
    ASSERT_NE(compile(kTeskRefinementSpec), nullptr) << errors();
    // Must be drained here because errors() returns what arrived since its last call, and a later
    // test compares the whole error text with one message.
    errors();  // the warning about the unconnected p.o
    system = TeskSpec_get_system_component(spec);
  }

  // Looks only in system. A contract of another component has to be fetched from that component,
  // as the test on Relay does.
  TeskContract_ptr contract(const char* name) {
    return TeskComponent_get_contract(system, sym_intern(env, name));
  }

  // The printed string is heap memory that the caller frees, so it is copied before FREE. Expected
  // strings must match the printer's spacing exactly, including the blank before a temporal
  // operator, as in " F r.i".
  std::string text(node_ptr expr) {
    char* s = sprint_node(node_env_wff_printer(env), expr);
    std::string result(s);
    FREE(s);
    return result;
  }

  // Keeps the order of the list, so a caller that doesn't care about order sorts the result
  // itself.
  std::vector<std::string> ids(Olist_ptr list) {
    std::vector<std::string> result;
    OLIST_FOREACH(list, it)
    result.push_back(text(TeskContract_get_id(TESK_CONTRACT(Oiter_element(it)))));
    return result;
  }

  // The contextualized contracts belong to the caller along with the list. The contracts go first
  // because the loop still walks the list to reach them.
  static void destroy(Olist_ptr list) {
    OLIST_FOREACH(list, it) TeskContract_destroy(TESK_CONTRACT(Oiter_element(it)));
    Olist_destroy(list);
  }

  // Taken from spec, which compile() destroys and replaces. A test that compiles another text must
  // fetch the component again instead of using this one.
  TeskComponent_ptr system = nullptr;
};

// Both obligations are built as the condition for a violation, so an obligation holds when its
// formula can't be satisfied. Implementation joins the refiner's contract with the negation of
// system's: (F req -> guarantee of r.k) & !(G req -> G r.o), with each implication printed as !a |
// b.
TEST_F(TeskRefinementTest, ObligationsAreLiftedAndConnected) {
  Olist_ptr subs = TeskRefinement_get_subcontracts_contextualized(spec, system, contract("c"));
  ASSERT_EQ(ids(subs), std::vector<std::string>{"r.k"});
  TeskContract_ptr sub = TESK_CONTRACT(Oiter_element(Olist_first(subs)));
  // The refiner's formulas are in the composite's names.
  EXPECT_EQ(text(TeskContract_get_assumption(sub)), " F r.i");
  // The guarantee already carries its own assumption as the left side of an implication. The
  // implementation formula adds the assumption once more, which is why !( F req) appears twice in
  // the text expected below.
  EXPECT_EQ(text(TeskContract_get_guarantee(sub)), "(!( F r.i) |  G (r.i & r.o))");
  // Connections replace r.i by req and ack by r.o.
  EXPECT_EQ(
      text(TeskRefinement_build_PO_implementation(spec, system, contract("c"), nullptr, subs)),
      "((!( F req) | (!( F req) |  G (req & r.o))) & !(!( G req) |  G r.o))");
  // A single refiner: the composite's assumption against the refiner's.
  EXPECT_EQ(
      text(TeskRefinement_build_PO_environment(spec, system, contract("c"), sub, nullptr, subs)),
      "( G req & !( F req))");
  // Only now, because sub points into this list and is used up to the last check.
  destroy(subs);
}

// With TRUE on both sides, implementation is (!TRUE | TRUE) & !(!TRUE | TRUE), that is TRUE &
// FALSE, and environment is TRUE & !TRUE. The checks ask for the constant false itself, so they
// pass only if the builders simplify while they build.
TEST_F(TeskRefinementTest, TrivialContractsFoldAway) {
  Olist_ptr subs = TeskRefinement_get_subcontracts_contextualized(spec, system, contract("free"));
  ASSERT_EQ(ids(subs), std::vector<std::string>{"r.any"});
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  // A TRUE guarantee cannot fail; a TRUE assumption cannot be violated.
  EXPECT_TRUE(ExprMgr_is_false(exprs, TeskRefinement_build_PO_implementation(
                                          spec, system, contract("free"), nullptr, subs)));
  EXPECT_TRUE(ExprMgr_is_false(
      exprs, TeskRefinement_build_PO_environment(spec, system, contract("free"),
                                                 TESK_CONTRACT(Oiter_element(Olist_first(subs))),
                                                 nullptr, subs)));
  destroy(subs);
}

// Relay's k has no REFINEDBY clause. The result is then an empty list and not null, so callers can
// loop over it and must still destroy it.
TEST_F(TeskRefinementTest, UnrefinedContractHasNoSubcontracts) {
  TeskComponent_ptr relay = TeskSpec_get_component(spec, sym_intern(env, "Relay"));
  Olist_ptr subs = TeskRefinement_get_subcontracts_contextualized(
      spec, relay, TeskComponent_get_contract(relay, sym_intern(env, "k")));
  EXPECT_TRUE(Olist_is_empty(subs));
  destroy(subs);
}

// Contract d names r.k and p.k. The first has no refinement and stays, while p.k is refined inside
// Pair and gives way to the contract of its nested relay q, hence p.q.k.
TEST_F(TeskRefinementTest, LeavesReplaceRefinedRefiners) {
  // The set is passed by address and filled with the leaves found, so it has to be a valid empty
  // set before the call.
  Set_t leaves = Set_MakeEmpty();
  Olist_ptr subs =
      TeskRefinement_get_leaf_subcontracts_contextualized(spec, system, contract("d"), &leaves);
  std::vector<std::string> found = ids(subs);
  // Sorting keeps the check independent of the order in which the leaves are reached; "p.q.k"
  // sorts before "r.k".
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"p.q.k", "r.k"}));
  EXPECT_EQ(Set_GiveCardinality(leaves), 2);
  // The leaf two levels down speaks of the nested relay's ports.
  for (TeskContract_ptr c : tesk_olist_items<TeskContract_ptr>(subs)) {
    if (text(TeskContract_get_id(c)) == "p.q.k") {
      EXPECT_EQ(text(TeskContract_get_assumption(c)), " F p.q.i");
    }
  }
  // The set is released apart from the list, since destroy() covers only the contracts and the
  // list that holds them.
  Set_ReleaseSet(leaves);
  destroy(subs);
}

// A name is built as owner.contract, then _imp or _env_ with the refiner's id. A given instance
// takes the place of the component's name, so contract c under p becomes p.c_imp instead of
// system.c_imp.
TEST_F(TeskRefinementTest, PropertyNames) {
  Olist_ptr subs = TeskRefinement_get_subcontracts_contextualized(spec, system, contract("c"));
  TeskContract_ptr sub = TESK_CONTRACT(Oiter_element(Olist_first(subs)));
  const struct {
    TeskContract_ptr sub;
    const char* instance;
    int kind;
    const char* name;
  } cases[] = {
      {nullptr, nullptr, TESK_PO_IMPLEMENTATION, "system.c_imp"},
      {sub, nullptr, TESK_PO_ENVIRONMENT, "system.c_env_r.k"},
      {nullptr, "p", TESK_PO_IMPLEMENTATION, "p.c_imp"},
  };
  for (const auto& c : cases) {
    node_ptr instance = c.instance != nullptr ? sym_intern(env, c.instance) : nullptr;
    EXPECT_EQ(text(TeskRefinement_construct_proof_oblig_name_prop(spec, system, contract("c"),
                                                                  c.sub, instance, c.kind)),
              c.name);
  }
  destroy(subs);
}

// The same obligation is added three times, so all three properties share one name. Looking a
// property up by name to record its verdict would hit the first one again; the differing statuses
// show that each verdict reached its own property.
TEST_F(TeskRefinementTest, VerdictGoesToThePropertyJustAdded) {
  node_ptr formula = ExprMgr_true(wff_env_expr_mgr(env));
  TeskPropDbAccessor_ptr db = TeskPropDbAccessor_of(env);
  const struct {
    int code;
    unsigned status;
  } verdicts[] = {{4, TESK_PROP_OK}, {2, TESK_PROP_BOUND_OK}, {1, TESK_PROP_UNKNOWN}};
  for (const auto& v : verdicts) {
    TeskRefinement_prepare_and_add_proof_oblig_prop(spec, formula, system, contract("c"), nullptr,
                                                    TESK_PO_IMPLEMENTATION, nullptr, v.code, true);
  }
  // Three namesakes in index order, each with its own verdict.
  std::vector<unsigned> statuses;
  const int count = ProblemDbAccessor_count_problems(PROBLEM_DB_ACCESSOR(db));
  for (int i = 0; i < count; ++i) {
    TeskProp_ptr p = TeskPropDbAccessor_get_prop_at_index(db, i);
    // The index runs over every problem in the database, so entries that yield no TeskProp or
    // belong to another category are passed over.
    if (p == nullptr || TeskProp_get_category_prop(p) != TESK_PROP_PROOF_OBLIGATION) continue;
    EXPECT_EQ(text(Prop_get_name(TeskProp_get_prop(p))), "system.c_imp");
    statuses.push_back(TeskProp_get_status(p));
  }
  // Comparing the whole vector also checks that exactly three obligations were added.
  EXPECT_EQ(statuses, (std::vector<unsigned>{TESK_PROP_OK, TESK_PROP_BOUND_OK, TESK_PROP_UNKNOWN}));
}

// A name joins the input file, component, contract, tag and, if there is one, the refiner's id:
// spec.kyv, system, c, e and r.k give spec.kyv_system_c_e_r.k.smv. The paths are relative and land
// in the scratch directory that SetUp made current.
TEST_F(TeskRefinementTest, ObligationFilesAreNamedAndNeverOverwritten) {
  Olist_ptr subs = TeskRefinement_get_subcontracts_contextualized(spec, system, contract("c"));
  TeskContract_ptr sub = TESK_CONTRACT(Oiter_element(Olist_first(subs)));
  const TeskProofObligInfo infos[] = {{contract("c"), nullptr, "i", "spec.kyv"},
                                      {contract("c"), sub, "e", "spec.kyv"}};
  const char* const names[] = {"spec.kyv_system_c_i.smv", "spec.kyv_system_c_e_r.k.smv"};
  for (int i = 0; i < 2; ++i) {
    char* path = nullptr;
    FILE* file = nullptr;
    ASSERT_TRUE(ok([&] {
      file = TeskRefinement_open_file_for_proof_obligation(spec, system, ".smv", &path, &infos[i]);
    }));
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(path, names[i]);
    // These two bytes are the evidence for the size check below: a second open that truncated the
    // file would leave 0.
    fputs("x\n", file);
    fclose(file);
    // Registered so that TearDown removes the file; rmdir fails on a directory that isn't empty.
    // The string is copied, so path can be freed next.
    scratch.push_back(path);
    FREE(path);
    path = nullptr;
    // A second open refuses the file and leaves it as it is.
    EXPECT_FALSE(ok([&] {
      TeskRefinement_open_file_for_proof_obligation(spec, system, ".smv", &path, &infos[i]);
    }));
    EXPECT_EQ(errors(), std::string("Error: will not overwrite file '") + names[i] + "'.\n");
    struct stat st {};
    ASSERT_EQ(stat(names[i], &st), 0);
    EXPECT_EQ(st.st_size, 2);
  }
  // The counter supplies the number in the name and then moves on: 0 gives out_0.smv and leaves 1
  // for the next file.
  unsigned counter = 0;
  char* path = nullptr;
  FILE* file = TeskRefinement_open_file_with_counter(env, "out", &counter, ".smv", &path);
  ASSERT_NE(file, nullptr);
  fclose(file);
  EXPECT_STREQ(path, "out_0.smv");
  EXPECT_EQ(counter, 1u);
  scratch.push_back(path);
  FREE(path);
  destroy(subs);
}

TEST_F(TeskRefinementTest, GroupsRefinersByComponentType) {
  std::vector<std::string> seen;
  for (const TeskRefinementGroup& group :
       TeskRefinement_get_contract_refinement_grouped_by_comp_type(spec, system, contract("d"))) {
    // Flattens the groups to type:contract pairs, so one comparison covers both the order of the
    // groups and their contents. The contract names carry no instance prefix: r.k is listed as k
    // under Relay.
    for (node_ptr n : group.contracts) seen.push_back(text(group.type_name) + ":" + text(n));
  }
  // The types in the order of the subcomponents.
  EXPECT_EQ(seen, (std::vector<std::string>{"Relay:k", "Pair:k"}));
}

// The target of a connection is replaced by its source and gets no symbol of its own. Here r.i and
// ack are targets and drop out, while their sources req and r.o stay.
TEST_F(TeskRefinementTest, RefinementTableLeavesConnectedPortsOut) {
  const char* const text_spec = R"(
COMPONENT system
  INTERFACE
    INPUT PORT req: boolean;
    OUTPUT PORT ack: boolean;
    CONTRACT c
      assume: always req;
      guarantee: always ack;
  REFINEMENT
    SUB r : Relay;
    VAR busy : boolean;
    DEFINE late := r.i & busy;
    CONNECTION r.i := req;
    CONNECTION ack := r.o;
    CONTRACT c REFINEDBY r.k;
COMPONENT Relay
  INTERFACE
    INPUT PORT i: boolean;
    OUTPUT PORT o: boolean;
    CONTRACT k
      assume: in the future i;
      guarantee: always o;
)";
  ASSERT_NE(compile(text_spec), nullptr) << errors();
  // Fetched anew because the compile above replaced the spec that the fixture's system came from.
  TeskComponent_ptr top = TeskSpec_get_system_component(spec);
  SymbTable_ptr st = Tesk_Refinement_compute_symb_table(top);
  std::vector<std::string> names;
  std::string late_body;
  SymbTableIter iter;
  for (SymbTable_gen_iter(st, &iter, STT_ALL); !SymbTable_iter_is_end(st, &iter);
       SymbTable_iter_next(st, &iter)) {
    node_ptr sym = SymbTable_iter_get_symbol(st, &iter);
    names.push_back(text(sym));
    if (names.back() == "late") late_body = text(SymbTable_get_define_body(st, sym));
  }
  const struct {
    const char* name;
    bool declared;
  } symbols[] = {{"req", true},  {"busy", true}, {"r.o", true},
                 {"late", true}, {"ack", false}, {"r.i", false}};
  for (const auto& c : symbols) {
    // Asking for a count of 1, not just presence, also catches a symbol listed twice.
    EXPECT_EQ(std::count(names.begin(), names.end(), c.name), c.declared ? 1 : 0) << c.name;
  }
  // The define reads the connection's source.
  EXPECT_EQ(late_body, "(req & busy)");
  // The computed table belongs to the caller and isn't released with the spec.
  TeskSymbTable_destroy(st);
}

}  // namespace
