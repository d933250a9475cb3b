/*
 * Checks that rewriting a term through an and-inverter graph gives back the expected term,
 * compared as SMT-LIB text. The fixture owns the term manager and the standard simplifier. Each
 * test builds input terms, hands them to the AIG simplifier and inspects the printed result, the
 * numbering of the atoms or the AIG manager in use.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/operations/TermAigSimplifier.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::TermAigSimplifier;

// The terms come back through the standard simplifier, as in the solver.
struct AigSimplifierTest : ::testing::Test {
  AigSimplifierTest() {
    // Runs after the member initialisers below, so p, q, x and atom are built before this
    // simplifier is attached.
    tm.simplifier = &simpl;
    tm.simplify_enabled = true;
  }
  const Term_* con(const char* name, const brox::DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  std::string text(const Term_* t) {
    brox::SmtLib2TermPrinter printer(&tm, nullptr, "", "", true);
    std::ostringstream out;
    printer.print_atom(out, t, false);
    return out.str();
  }
  brox::TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  const Term_* p = con("p", tm.bool_type);
  const Term_* q = con("q", tm.bool_type);
  const Term_* x = con("x", tm.int_type);
  const Term_* atom = tm.make_leq(x, tm.make_number(1));
};

TEST_F(AigSimplifierTest, RoundTrips) {
  TermAigSimplifier s(&tm, nullptr);
  struct Case {
    const Term_* in;
    const char* out;
  };
  // The graph has just conjunction and negation, so the equivalence comes back as a negated
  // exclusive or: not ((p or q) and not (p and q)).
  const Case cases[] = {
      {tm.true_term, "true"},
      {tm.false_term, "false"},
      {atom, "(<= x 1)"},
      {tm.make_or(p, atom), "(or p (<= x 1))"},
      {tm.make_and(tm.make_and(p, atom), tm.make_not(p)), "false"},
      {tm.make_and(atom, atom), "(<= x 1)"},
      {tm.make_iff(p, q), "(not (and (or p q) (not (and p q))))"},
      {tm.make_not(tm.make_not(p)), "p"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(s(c.in)), c.out) << c.in->to_str();
  EXPECT_EQ(s.term2aig(tm.true_term), s.get_aig_manager()->aig_true());
}

TEST_F(AigSimplifierTest, VariablesPersistAcrossCalls) {
  brox::AigManager shared;
  TermAigSimplifier s(&tm, &shared);
  s.term2aig(tm.make_and(p, atom));
  // The call above numbered atom 1 and p 2, so this one adds q alone, as 3.
  const uint64_t lit = s.term2aig(tm.make_or(q, p));
  // The atoms of the last argument are numbered first.
  EXPECT_EQ(s.aig2str(lit), shared.aig2str(lit) + "\n1 --> (`<=_int` _ _)\n2 --> p\n3 --> q\n");
  EXPECT_EQ(s.aig_term(2), p);
  EXPECT_EQ(s.get_aig_manager(), &shared);
}

}  // namespace
