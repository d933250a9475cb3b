/*
 * Exercises the Boolean expression interface on one manager with eight variables, from building
 * formulas through shifting and inlining to CNF conversion and the textual dumps. Every test runs
 * on its own fixture, so indices and CNF mappings start afresh. Many expectations compare be_ptr
 * handles directly, and so rely on the manager returning the same handle for formulas it treats as
 * equal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/be/be.h"
#include "korvu/core/node/node.h"
#include "korvu/core/utils/util.h"
#include "tests/unit/tabri/core/rbc/rbc_test_env.h"

namespace {

using rbctest::TestEnv;

class BeTest : public ::testing::Test {
 protected:
  BeTest() : be(Be_RbcManager_Create(te.env, 8)) {
    for (int i = 0; i < 8; ++i) Be_Index2Var(be, i);
  }
  ~BeTest() override { Be_RbcManager_Delete(be); }
  be_ptr x(int i) { return Be_Index2Var(be, i); }

  // Declared before be because members are initialised in this order: the constructor needs te.env
  // to create the manager, and the destructor body deletes the manager while te is still alive.
  TestEnv te;
  Be_Manager_ptr be;
};

TEST_F(BeTest, Formulas) {
  be_ptr t = Be_Truth(be), f = Be_Falsity(be);
  EXPECT_TRUE(Be_IsTrue(be, t));
  EXPECT_TRUE(Be_IsFalse(be, f));
  EXPECT_TRUE(Be_IsConstant(be, f));
  EXPECT_FALSE(Be_IsConstant(be, x(1)));
  EXPECT_EQ(Be_Not(be, t), f);
  EXPECT_TRUE(Be_IsTrue(be, Be_Implies(be, f, x(2))));
  EXPECT_TRUE(Be_IsTrue(be, Be_Iff(be, x(3), x(3))));
  EXPECT_TRUE(Be_IsFalse(be, Be_Xor(be, x(3), x(3))));
  // Operand order leaves no trace in the handle; the next two lines likewise pin De Morgan's law
  // and the if-then-else form of an equivalence.
  EXPECT_EQ(Be_And(be, x(1), x(2)), Be_And(be, x(2), x(1)));
  EXPECT_EQ(Be_Or(be, x(1), x(2)), Be_Not(be, Be_And(be, Be_Not(be, x(1)), Be_Not(be, x(2)))));
  EXPECT_EQ(Be_Ite(be, x(1), x(2), Be_Not(be, x(2))), Be_Iff(be, x(1), x(2)));
  EXPECT_EQ(Be_Var2Index(be, x(5)), 5);
  // A formula that is not a single variable has no index, and -1 reports that.
  EXPECT_EQ(Be_Var2Index(be, Be_And(be, x(1), x(2))), -1);
  int data = 0;
  EXPECT_EQ(Be_Manager_GetData(be), nullptr);
  Be_Manager_SetData(be, &data);
  EXPECT_EQ(Be_Manager_GetData(be), &data);
  EXPECT_EQ(Be_Manager_GetEnvironment(be), te.env);
}

TEST_F(BeTest, ShiftAndInlining) {
  // Identity maps, so logical and physical indices coincide and a shift by 3 simply turns index 1
  // into 4 and 2 into 5. Their 40 entries leave room beyond the eight variables.
  std::vector<int> log2phy(40), phy2log(40);
  for (int i = 0; i < 40; ++i)
    log2phy[static_cast<size_t>(i)] = phy2log[static_cast<size_t>(i)] = i;
  be_ptr t = Be_Truth(be);
  EXPECT_EQ(Be_LogicalShiftVar(be, t, 3, log2phy.data(), phy2log.data()), t);
  EXPECT_EQ(Be_LogicalShiftVar(be, Be_And(be, x(1), x(2)), 3, log2phy.data(), phy2log.data()),
            Be_And(be, x(4), x(5)));
  be_ptr def = Be_And(be, x(1), x(2));
  // The first conjunct defines x5 as x1 & x2, so inlining can replace x5 in the second one, giving
  // (x1 & x2) | x3. With the last argument true the definition stays conjoined to the result; with
  // false it is dropped.
  be_ptr f = Be_And(be, Be_Iff(be, x(5), def), Be_Or(be, x(5), x(3)));
  EXPECT_EQ(Be_apply_inlining(be, f, false), Be_Or(be, def, x(3)));
  EXPECT_EQ(Be_apply_inlining(be, f, true),
            Be_And(be, Be_Iff(be, x(5), def), Be_Or(be, def, x(3))));
  EXPECT_EQ(Be_apply_inlining(be, t, true), t);
  std::string err;
  std::vector<int> subst(8, 0);
  // The substitution is expected to raise an error even on a constant; protect turns it into a
  // false result and hands over the message.
  EXPECT_FALSE(te.protect(
      [&] { Be_LogicalVarSubst(be, t, subst.data(), log2phy.data(), phy2log.data()); }, &err));
  EXPECT_NE(err.find("LogicalSubstLast: unknown RBC symbol"), std::string::npos);
}

TEST_F(BeTest, CnfOfConstants) {
  Be_Cnf_ptr t = Be_ConvertToCnf(be, Be_Truth(be), 1, 2);
  // Truth needs no clauses and no variables, so its formula literal is the reserved constant
  // instead of a real one.
  EXPECT_EQ(Be_Cnf_GetClausesNumber(t), 0u);
  EXPECT_EQ(Be_Cnf_GetVarsNumber(t), 0u);
  EXPECT_EQ(Be_Cnf_GetMaxVarIndex(t), 0);
  EXPECT_EQ(Be_Cnf_GetFormulaLiteral(t), BE_CNF_CONSTANT_LITERAL);
  EXPECT_EQ(Be_Cnf_GetOriginalProblem(t), Be_Truth(be));
  Be_Cnf_Delete(t);
  Be_Cnf_ptr f = Be_ConvertToCnf(be, Be_Falsity(be), 1, 1);
  // Falsity becomes a single empty clause, which no assignment can satisfy.
  EXPECT_EQ(rbctest::clauses_of(Be_Cnf_GetClausesList(f)), (rbctest::Clauses{{}}));
  Be_Cnf_Delete(f);
}

TEST_F(BeTest, LiteralConversions) {
  // A BE literal is the index plus one, carrying the sign, since index 0 could not be negated:
  // index 4 is literal 5, and -5 leads back to 4.
  EXPECT_EQ(Be_BeLiteral2BeIndex(be, -5), 4);
  EXPECT_EQ(Be_BeIndex2BeLiteral(be, 4), 5);
  EXPECT_TRUE(Be_BeLiteral_IsSignPositive(be, 3));
  EXPECT_FALSE(Be_CnfLiteral_IsSignPositive(be, -3));
  EXPECT_EQ(Be_BeLiteral_Negate(be, 3), -3);
  EXPECT_EQ(Be_CnfLiteral_Negate(be, -7), 7);
  EXPECT_EQ(Be_BeIndex2CnfLiteral(be, 3), 0);  // not converted yet
  // The conversion also records which CNF variable stands for which BE variable, so the lookups
  // below work only after it.
  Be_Cnf_ptr cnf = Be_ConvertToCnf(be, Be_And(be, x(3), Be_Not(be, x(6))), 1, 2);
  int literal = Be_Cnf_GetFormulaLiteral(cnf);
  // The literal naming the whole conjunction belongs to no BE variable, hence 0.
  EXPECT_EQ(Be_CnfLiteral2BeLiteral(be, literal), 0);
  EXPECT_EQ(Be_BeIndex2CnfLiteral(be, 3), 3);
  // Literal -7 is index 6 negated, and index 6 has CNF variable 6, which gives -6.
  EXPECT_EQ(Be_BeLiteral2CnfLiteral(be, -7), -6);
  EXPECT_EQ(Be_CnfLiteral2BeLiteral(be, -6), -7);
  EXPECT_EQ(Be_CnfLiteral2BeLiteral(be, 3), 4);
  Slist_ptr model = Slist_create();
  // The formula literal is put in the model on purpose: it has no BE counterpart and must be
  // missing from the converted model.
  for (int l : {3, -6, literal}) Slist_push(model, PTR_FROM_INT(void*, l));
  Slist_ptr be_model = Be_CnfModelToBeModel(be, model);
  // Pushed in the model's iteration order, so it iterates in reverse.
  EXPECT_EQ(rbctest::ints_of(be_model), (std::vector<int>{4, -7}));
  Slist_destroy(be_model);
  Slist_destroy(model);
  Be_Cnf_Delete(cnf);
}

TEST_F(BeTest, DuplicateLiteralsAndStatistics) {
  Be_Cnf_ptr cnf = Be_Cnf_Create(Be_Truth(be));
  // Clauses are zero-terminated integer arrays. The test does not free them once they are in the
  // clause list.
  int* a = ALLOC(int, 6);
  int values_a[] = {1, 2, 1, 3, 2, 0};
  std::copy(values_a, values_a + 6, a);
  int* b = ALLOC(int, 3);
  int values_b[] = {-4, 5, 0};
  std::copy(values_b, values_b + 3, b);
  Slist_push(Be_Cnf_GetClausesList(cnf), a);
  Slist_push(Be_Cnf_GetClausesList(cnf), b);
  Be_Cnf_RemoveDuplicateLiterals(cnf);
  EXPECT_EQ(rbctest::clauses_of(Be_Cnf_GetClausesList(cnf)),
            (rbctest::Clauses{{-4, 5}, {1, 2, 3}}));
  // Set by hand, as these clauses did not come from a conversion; the variable count therefore
  // stays 0 in the statistics. The average is taken after the duplicates are gone: (3 + 2) / 2 =
  // 2.50.
  Be_Cnf_SetMaxVarIndex(cnf, 5);
  Be_Cnf_SetFormulaLiteral(cnf, 9);
  EXPECT_EQ(Be_Cnf_GetFormulaLiteral(cnf), 9);
  std::string text = rbctest::capture_output([&](FILE* out) { Be_Cnf_PrintStat(cnf, out, "c"); });
  EXPECT_EQ(text,
            "c Clause number: 2\nc Var number: 0\nc Max var index: 5\n"
            "c Average clause size: 2.50\nc Max clause size: 3\n");
  Be_Cnf_Delete(cnf);
}

TEST_F(BeTest, Dumps) {
  be_ptr f = Be_And(be, x(1), Be_Not(be, x(2)));
  EXPECT_EQ(rbctest::capture_output([&](FILE* out) { Be_DumpSexpr(be, f, out); }),
            "(AND X1 (NOT X2))");
  // The two graph formats are checked by one fragment each, the S-expression in full.
  EXPECT_NE(rbctest::capture_output([&](FILE* out) {
              Be_DumpGdl(be, f, out);
            }).find("node: { title: \"and_1\" }"),
            std::string::npos);
  EXPECT_NE(rbctest::capture_output([&](FILE* out) {
              Be_DumpDavinci(be, f, out);
            }).find("a(\"OBJECT\",\"AND\")"),
            std::string::npos);
}

}  // namespace
