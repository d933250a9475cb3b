// The result simplifier removes arithmetic atoms whose truth value does not
// matter: the result is equivalent, keeps at most the atoms that matter,
// and speaks of none but the formula's own atoms, although the comparison's
// theory lemmas bring atoms of their own (bounds of integer branches, the
// halves of split equalities).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/existelim/FormulaSimplifier.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace {

using brox::Term_;

// Appends the LEQ and EQ terms under t to out in visiting order. The walk stops at such a term, so
// its arguments are not searched. A term reached along two paths is appended twice, which is why
// the caller removes duplicates before counting.
void atoms(brox::TermManager* m, const Term_* t, std::vector<const Term_*>& out) {
  const brox::SymbolTag::tag tag = m->get_tag(t->get_symbol());
  if (tag == brox::SymbolTag::LEQ || tag == brox::SymbolTag::EQ) {
    out.push_back(t);
    return;
  }
  for (uint64_t i = 0; i < t->get_arity(); ++i) atoms(m, t->get_child(i), out);
}

TEST(FormulaSimplifier, KeepsTheMeaningAndOnlyTheFormulasAtoms) {
  brox::Configuration config;
  brox::Environment env(config, false);
  brox::TermManager* m = env.get_term_manager();
  const Term_* x = m->make_constant(m->make_symbol("x", m->rat_type));
  const Term_* y = m->make_constant(m->make_symbol("y", m->rat_type));
  const Term_* z = m->make_constant(m->make_symbol("z", m->rat_type));
  const Term_* n = m->make_constant(m->make_symbol("n", m->int_type));
  auto num = [m](int64_t v) { return m->make_number(v); };
  auto leq = [m](const Term_* a, const Term_* b) { return m->make_leq(a, b); };
  auto eq = [m](const Term_* a, const Term_* b) { return m->make_equal(a, b); };
  // Folds from true_term, so an empty list would give true.
  auto conj = [m](std::vector<const Term_*> fs) {
    const Term_* r = m->true_term;
    for (const Term_* f : fs) r = m->make_and(r, f);
    return r;
  };
  // The limits follow from the arithmetic. With x = 1, 3n <= 2x <= 3n + 1 asks for an integer n
  // between 1/3 and 2/3, so that formula is false and keeps 0 atoms. With x = 1, 2n = 2x + 1
  // becomes 2n = 3, which no integer solves, so n <= 3 and x = 1 remain and n <= 8 follows from
  // them: 2 atoms.
  const struct {
    const char* name;
    const Term_* formula;
    size_t kept;  // atoms the result keeps, at most
  } cases[] = {
      {"x = 3, x <= 7", conj({eq(x, num(3)), leq(x, num(7))}), 1},
      {"x = y, y = z, x <= z + 1", conj({eq(x, y), eq(y, z), leq(x, m->make_plus(z, num(1)))}), 2},
      {"(x = 2 or x = 4), x != 3",
       conj({m->make_or(eq(x, num(2)), eq(x, num(4))), m->make_not(eq(x, num(3)))}), 2},
      {"x <= y, y <= z, x <= z", conj({leq(x, y), leq(y, z), leq(x, z)}), 2},
      {"n = 2 or n = 5, n <= 9, 1 <= n",
       conj({m->make_or(eq(n, num(2)), eq(n, num(5))), leq(n, num(9)), leq(num(1), n)}), 2},
      {"x = y or x + y <= 2, x = 1",
       conj({m->make_or(eq(x, y), leq(m->make_plus(x, y), num(2))), eq(x, num(1))}), 2},
      {"2n = 2x + 1 or n <= 3, x = 1, n <= 8",
       conj(
           {m->make_or(eq(m->make_times(num(2), n), m->make_plus(m->make_times(num(2), x), num(1))),
                       leq(n, num(3))),
            eq(x, num(1)), leq(n, num(8))}),
       2},
      {"3n <= 2x <= 3n + 1, 1 <= x <= 1, n <= 7: false",
       conj({leq(m->make_times(num(3), n), m->make_times(num(2), x)),
             leq(m->make_times(num(2), x), m->make_plus(m->make_times(num(3), n), num(1))),
             leq(num(1), x), leq(x, num(1)), leq(n, num(7))}),
       0},
      {"2n <= 5, 2 <= n", conj({leq(m->make_times(num(2), n), num(5)), leq(num(2), n)}), 2},
      {"4 <= 3n <= 8 or n = 7",
       m->make_or(
           conj({leq(num(4), m->make_times(num(3), n)), leq(m->make_times(num(3), n), num(8))}),
           eq(n, num(7))),
       3},
      {"x <= 5, 5 <= x, x = 5 or y = 1",
       conj({leq(x, num(5)), leq(num(5), x), m->make_or(eq(x, num(5)), eq(y, num(1)))}), 2},
  };
  for (const auto& c : cases) {
    brox::existelim::FormulaSimplifier simplify(m, nullptr, nullptr);
    const Term_* r = simplify(c.formula);
    // The second environment works on the same term manager, so the formula and its simplified
    // form can be asserted together without translation.
    brox::Environment check(config, m, false);
    // Two formulas are equivalent when the negation of their iff has no model, which check()
    // reports as 0.
    check.assert_formula(m->make_not(m->make_iff(c.formula, r)));
    EXPECT_EQ(check.check(), 0) << c.name << ": " << brox::outterm(m, r);
    std::vector<const Term_*> in_formula;
    std::vector<const Term_*> in_result;
    atoms(m, c.formula, in_formula);
    atoms(m, r, in_result);
    std::vector<const Term_*> distinct;
    for (const Term_* a : in_result) {
      // Atoms are compared by address. An atom that means the same but was rebuilt in another
      // shape counts as foreign here.
      EXPECT_NE(std::find(in_formula.begin(), in_formula.end(), a), in_formula.end())
          << c.name << ": " << brox::outterm(m, a) << " in " << brox::outterm(m, r);
      if (std::find(distinct.begin(), distinct.end(), a) == distinct.end()) distinct.push_back(a);
    }
    // An upper limit is enough because the equivalence check above already rules out dropping an
    // atom that matters. An atom used several times counts once.
    EXPECT_LE(distinct.size(), c.kept) << c.name << ": " << brox::outterm(m, r);
  }
}

}  // namespace
