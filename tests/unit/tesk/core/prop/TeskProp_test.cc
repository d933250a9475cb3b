// Contract-tool properties and their database: the columns of the property
// list, the accessor's view of the problem database, and what compiling a
// contract model registers.
#include <string>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "tesk/core/TeskSpecProps.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "unit/tesk/core/tesk_compile_env.h"

namespace {

// Checks contract-tool properties at two levels. The first tests build single properties with make
// and look at their columns, their trace sets and their place in the database; the later ones
// compile kModel and look at what that registered. Text output is captured by printed through a
// temporary file, and listing uses it to run the property list with a chosen set of filters. The
// compiled tests share the fixture's env and spec, and address properties by the index that
// registration order gives them.
class TeskPropTest : public TeskCompileTest {
 protected:
  TeskPropDbAccessor_ptr dba() { return TeskPropDbAccessor_of(env); }
  node_ptr atom(const char* text) { return sym_intern(env, text); }
  // Wraps a new LTL property with the formula p, unnamed unless a name is given. The caller has to
  // dispose of the result: the column test destroys its own, while the other tests hand theirs to
  // the database and do not destroy them.
  TeskProp_ptr make(unsigned category, node_ptr name = nullptr) {
    Prop_ptr prop = Prop_create_partial(env, atom("p"), Prop_Ltl);
    if (name != nullptr) Prop_set_name(prop, name);
    return TeskProp_create(env, 0, nullptr, category, prop);
  }
  template <typename Print>
  std::string printed(Print&& print) {
    FILE* file = tmpfile();
    OStream_ptr stream = OStream_create(file);
    print(stream);
    // The stream is finished before the file is read, so that no output is still on its way. The
    // file must outlive it, since it is drained and closed below.
    OStream_destroy_safe(stream);
    std::string text = drain(file);
    fclose(file);
    return text;
  }
  // With every flag false, no component and index -1 nothing is filtered out. The constant false
  // in the call selects the list itself; passing true there prints only the number of stored
  // properties.
  std::string listing(bool assumptions, bool guarantees, bool validation, bool obligations,
                      bool only_ok, bool only_not_ok, node_ptr component = nullptr, int index = -1,
                      bool formulas = false) {
    return printed([&](OStream_ptr out) {
      EXPECT_EQ(TeskPropDbAccessor_show_property(dba(), spec, false, out, component, formulas,
                                                 assumptions, guarantees, validation, obligations,
                                                 only_ok, only_not_ok, index),
                0);
    });
  }
};

// Opens a listing that has no component filter; with one, a line naming the component comes first.
const char* const kHeader =
    "**** PROPERTY LIST [ Category, Context type, Component, Status, Ctx/Witness Number, Traces "
    "OK, Traces NOT OK, Name ] ****\n"
    "--------------------------  PROPERTY LIST  -------------------------\n";

TEST_F(TeskPropTest, ColumnsOfAProperty) {
  TeskProp_ptr p = make(TESK_PROP_GUARANTEE);
  auto columns = [&] {
    return printed([&](OStream_ptr out) {
      TeskProp_print_category(p, out);
      TeskProp_print_context_type(p, out);
      TeskProp_print_status(p, out);
      TeskProp_print_traces_ok(p, out);
      TeskProp_print_traces_not_ok(p, out);
    });
  };
  // A new property has only its category to show, so the other four columns read N/A.
  EXPECT_EQ(columns(),
            "  [GUARANTEE PROP   N/A           N/A              N/A              N/A            ");
  EXPECT_FALSE(TeskProp_is_checked(p));
  TeskProp_add_trace_ok(p, 3);
  TeskProp_add_trace_ok(p, 12);
  // 3 is added a second time on purpose: the column below still reads 3,12.
  TeskProp_add_trace_ok(p, 3);
  // 0 is a real trace number, so it must print as 0 and not as N/A. It goes into the NOT OK set
  // alone, which the membership checks below confirm.
  TeskProp_add_trace_not_ok(p, 0);
  TeskProp_set_status(p, TESK_PROP_INCONSISTENT);
  TeskProp_set_arch_context(p);
  TeskProp_set_category_prop(p, TESK_PROP_ENTAILMENT);
  EXPECT_EQ(columns(), "  [ENTAILMENT PROP  ARCH_CTX      INCONSISTENT     3,12" +
                           std::string(12, ' ') + "  0" + std::string(14, ' '));
  EXPECT_TRUE(TeskProp_is_member_on_trace_ok(p, 12));
  EXPECT_FALSE(TeskProp_is_member_on_trace_ok(p, 0));
  EXPECT_TRUE(TeskProp_is_member_on_trace_not_ok(p, 0));
  EXPECT_TRUE(TeskProp_is_checked(p));
  EXPECT_TRUE(TeskProp_is_validation_prop(p));
  // The category is already ENTAILMENT, but INCONSISTENT does not count as NOT_OK. Once the status
  // changes the answer turns true, while the proof-obligation query stays false because of the
  // category.
  EXPECT_FALSE(TeskProp_is_not_ok_entailment(p));
  TeskProp_set_status(p, TESK_PROP_NOT_OK);
  EXPECT_TRUE(TeskProp_is_not_ok_entailment(p));
  EXPECT_FALSE(TeskProp_is_not_ok_proof_oblig(p));
  // This property was never added to a database, so the test frees it.
  TeskProp_destroy(p);
}

TEST_F(TeskPropTest, TheAccessorSeesOnlyItsOwnProperties) {
  auto* core = prob_env_prop_db(env);
  // Counted before anything is added: the core accessor must report the same number after the two
  // trace properties go in.
  const int before = ProblemDbAccessor_count_problems(PROBLEM_DB_ACCESSOR(core));
  node_ptr name = CompileFlatten_concat_contexts(env, nullptr, atom("mine"));
  TeskProp_ptr p = make(TESK_PROP_TRACE, name);
  const int index = TeskPropDbAccessor_add(dba(), p);
  // The index returned by add, the id of the property and the index of the wrapped core property
  // are one number.
  EXPECT_EQ(static_cast<int>(TeskProp_get_prop_id(p)), index);
  EXPECT_EQ(Prop_get_index(TeskProp_get_prop(p)), index);
  EXPECT_EQ(TeskPropDbAccessor_get_prop_at_index(dba(), index), p);
  EXPECT_EQ(TeskPropDbAccessor_get_by_name(dba(), name), p);
  EXPECT_EQ(TeskPropDbAccessor_get_by_name(dba(), atom("other")), nullptr);
  // A later property of the same name is the one found.
  TeskProp_ptr again = make(TESK_PROP_TRACE, name);
  const int again_index = TeskPropDbAccessor_add(dba(), again);
  EXPECT_EQ(TeskPropDbAccessor_get_by_name(dba(), name), again);
  EXPECT_EQ(ProblemDbAccessor_count_problems(PROBLEM_DB_ACCESSOR(core)), before);
  EXPECT_FALSE(TeskPropDbAccessor_exists_proof_oblig(dba()));
  TeskPropDbAccessor_add(dba(), make(TESK_PROP_PROOF_OBLIGATION));
  EXPECT_TRUE(TeskPropDbAccessor_exists_proof_oblig(dba()));
  EXPECT_EQ(TeskPropDbAccessor_prop_parse_name(dba(), "mine"), again_index);
  // A name that parses but belongs to no property and a text that does not parse both give -1;
  // only the second reports an error. The empty error text therefore has to be checked before the
  // bad parse.
  EXPECT_EQ(TeskPropDbAccessor_prop_parse_name(dba(), "nobody"), -1);
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(TeskPropDbAccessor_prop_parse_name(dba(), "1 +"), -1);
  EXPECT_NE(errors().find("Parsing error: expected a property name.\n"), std::string::npos);
  EXPECT_EQ(printed([&](OStream_ptr out) {
              // The count needs no spec. It comes to 3: the two properties named mine and the
              // proof obligation.
              TeskPropDbAccessor_show_property(dba(), nullptr, true, out, nullptr, false, false,
                                               false, false, false, false, false, -1);
            }),
            "Current number of stored properties: 3\n");
}

// Compiling this registers six properties: 0 and 1 are the assumption and guarantee of system.k, 2
// the assertion r, 3 the entailment e, 4 and 5 the pair of A.ka. The tests below use these numbers
// directly, so adding or moving a contract, assertion or entailment here shifts them.
const char* const kModel =
    "COMPONENT system\n"
    "INTERFACE\n"
    "  INPUT PORT i : boolean;\n"
    "  OUTPUT PORT o : boolean;\n"
    "  CONTRACT k assume: always i; guarantee: always o;\n"
    "REFINEMENT\n"
    "  SUB a : A;\n"
    "  CONNECTION a.x := i;\n"
    "  CONNECTION o := a.y;\n"
    "  CONTRACT k REFINEDBY a.ka;\n"
    "  ASSERTION NAME r := always (o -> i);\n"
    "  ENTAILMENT NAME e := always o BY a.ka.GUARANTEE;\n"
    "COMPONENT A\n"
    "INTERFACE\n"
    "  INPUT PORT x : boolean;\n"
    "  OUTPUT PORT y : boolean;\n"
    "  CONTRACT ka assume: TRUE; guarantee: always (y = x);\n";

// After compilation every contract gives its assumption (category 4) and
// its guarantee (category 5), named component.contract.ASSUMPTION and
// .GUARANTEE, then come the assertions and the validation properties.
TEST_F(TeskPropTest, CompilationRegistersContractsAssertionsAndValidationProperties) {
  ASSERT_NE(compile(kModel), nullptr) << errors();
  // Names are padded to 15 characters before the bracket and longer ones are not cut: system.r
  // gets 7 spaces, A.ka.GUARANTEE gets 1, and system.k.ASSUMPTION runs over with its 19.
  EXPECT_EQ(listing(false, false, false, false, false, false),
            std::string(kHeader) +
                "000 :\n  [ASSUMPTION PROP  N/A           system           N/A            N/A    "
                "  N/A              N/A              system.k.ASSUMPTION]\n"
                "001 :\n  [GUARANTEE PROP   N/A           system           N/A            N/A    "
                "  N/A              N/A              system.k.GUARANTEE]\n"
                "002 :\n  [ASSERTION        N/A           system           N/A            N/A    "
                "  N/A              N/A              system.r       ]\n"
                "003 :\n  [ENTAILMENT PROP  N/A           system           N/A            N/A    "
                "  N/A              N/A              system.e       ]\n"
                "004 :\n  [ASSUMPTION PROP  N/A           A                N/A            N/A    "
                "  N/A              N/A              A.ka.ASSUMPTION]\n"
                "005 :\n  [GUARANTEE PROP   N/A           A                N/A            N/A    "
                "  N/A              N/A              A.ka.GUARANTEE ]\n");
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  TeskContract_ptr k = TeskComponent_get_contract(system, atom("k"));
  // The last argument picks the side of the contract: true names the assumption, false the
  // guarantee.
  node_ptr assumption = TeskSpec_construct_contract_name_prop(spec, system, k, true);
  TeskProp_ptr p = TeskPropDbAccessor_get_by_name(dba(), assumption);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(TeskProp_get_category_prop(p), TESK_PROP_ASSUMPTION);
  EXPECT_EQ(TeskProp_get_contract(p), k);
  EXPECT_EQ(TeskProp_get_component(p), system);
  EXPECT_EQ(TeskPropDbAccessor_prop_parse_name(dba(), "system.k.GUARANTEE"), 1);
  EXPECT_EQ(TeskProp_get_contract(TeskPropDbAccessor_get_prop_at_index(dba(), 1)), k);
  TeskSpec_destroy(spec);
  // Destroying the spec must also empty the property database. The pointer is cleared so that the
  // destroyed spec is not used again.
  spec = nullptr;
  EXPECT_EQ(ProblemDbAccessor_count_problems(PROBLEM_DB_ACCESSOR(dba())), 0);
}

TEST_F(TeskPropTest, ListingFiltersByCategoryStatusComponentAndIndex) {
  ASSERT_NE(compile(kModel), nullptr) << errors();
  // Collects the three digits before each " :" that ends a line, so "003 :\n" gives "003 ". It
  // suits listings without formulas only, because a formula follows the colon on the same line.
  auto indexes = [](const std::string& text) {
    std::string found;
    for (size_t at = text.find(" :\n"); at != std::string::npos; at = text.find(" :\n", at + 1)) {
      found += text.substr(at - 3, 3) + " ";
    }
    return found;
  };
  // One property is OK and one NOT_OK; the other four stay unchecked, so that the status filters
  // have something to leave out.
  TeskProp_set_status(TeskPropDbAccessor_get_prop_at_index(dba(), 1), TESK_PROP_OK);
  TeskProp_set_status(TeskPropDbAccessor_get_prop_at_index(dba(), 4), TESK_PROP_NOT_OK);
  EXPECT_EQ(indexes(listing(true, true, false, false, false, false)), "000 001 004 005 ");
  EXPECT_EQ(indexes(listing(true, false, true, false, false, false)), "000 003 004 ");
  // Category flags add up, but the assertion 002 belongs to none of the four. Setting them all
  // therefore lists less than setting none.
  EXPECT_EQ(indexes(listing(true, true, true, true, false, false)), "000 001 003 004 005 ");
  EXPECT_EQ(indexes(listing(false, false, false, false, true, false)), "001 ");
  // The two status filters also add up: both together select the checked properties 1 and 4, not
  // the empty intersection.
  EXPECT_EQ(indexes(listing(false, false, false, false, true, true)), "001 004 ");
  EXPECT_EQ(indexes(listing(false, false, false, false, false, false, atom("A"))), "004 005 ");
  EXPECT_EQ(listing(false, false, false, false, false, false, atom("A"))
                .rfind("Property list for component: 'A'.\n", 0),
            0u);
  // An index overrides the other filters: 3 is neither an assumption nor OK, yet it is listed.
  EXPECT_EQ(indexes(listing(true, false, false, false, true, false, nullptr, 3)), "003 ");
  // An entailment's formula puts what follows BY on the left of the implication and the entailed
  // formula on the right.
  EXPECT_NE(listing(false, false, false, false, false, false, nullptr, 3, true)
                .find("003 : a.ka.GUARANTEE implies  G o \n"),
            std::string::npos);
}

TEST_F(TeskPropTest, UpdatesRecordTracesByCategory) {
  ASSERT_NE(compile(kModel), nullptr) << errors();
  // The name is rebuilt as the DOT node of system and e, which has to match the name registered
  // for the entailment.
  node_ptr entailment = NodeMgr_find_node(node_env_node_mgr(env), DOT, atom("system"), atom("e"));
  TeskSpec_update_property(spec, entailment, TESK_PROP_NOT_OK, 3, true);
  TeskProp_ptr e = TeskPropDbAccessor_get_prop_at_index(dba(), 3);
  EXPECT_TRUE(TeskProp_is_member_on_trace_not_ok(e, 3));
  EXPECT_FALSE(TeskProp_is_member_on_trace_ok(e, 3));
  // The trace number also reaches the wrapped core property. The final argument of the update
  // selects the context: true gives the architecture, false, as in the next update, the component.
  EXPECT_EQ(Prop_get_trace(TeskProp_get_prop(e)), 3);
  EXPECT_EQ(TeskProp_get_context_type(e), TESK_PROP_ARCH_CONTEXT);
  TeskSpec_update_property(spec, entailment, TESK_PROP_OK, 4, false);
  EXPECT_FALSE(TeskProp_is_member_on_trace_not_ok(e, 4));
  EXPECT_EQ(TeskProp_get_context_type(e), TESK_PROP_COMP_CONTEXT);
  TeskComponent_ptr system = TeskSpec_get_system(spec);
  node_ptr guarantee = TeskSpec_construct_contract_name_prop(
      spec, system, TeskComponent_get_contract(system, atom("k")), false);
  // The category decides which set takes the trace: NOT_OK put trace 3 of the entailment among the
  // NOT OK ones, but trace 5 of a guarantee goes among the OK ones.
  TeskSpec_update_property(spec, guarantee, TESK_PROP_NOT_OK, 5, false);
  EXPECT_TRUE(TeskProp_is_member_on_trace_ok(TeskPropDbAccessor_get_prop_at_index(dba(), 1), 5));
  // The new property follows the six compiled ones, hence index 6.
  EXPECT_EQ(TeskSpec_add_trace_property(spec, "G o", nullptr), 6);
  EXPECT_EQ(TeskProp_get_category_prop(TeskPropDbAccessor_get_prop_at_index(dba(), 6)),
            TESK_PROP_TRACE);
  // The subcomponent a declares nothing by this name, so the call answers -1 instead of an index.
  EXPECT_EQ(TeskSpec_add_trace_property(spec, "G a.nothing", nullptr), -1);
}

}  // namespace
