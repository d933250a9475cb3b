// Random incremental systems of strict and non-strict inequalities,
// equalities and disequalities over three variables, decided by the simplex
// core and by Fourier-Motzkin elimination (disequalities by trying every
// combination of sides). Every satisfiable answer is checked on the rational
// model, every conflict is infeasible on its own, and every conflict proof
// adds its hypotheses up to 0 < 0 or 0 <= -k.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "smtsolver/la/Solver.h"

namespace brox::la {
namespace {

// Kept small because elimination can roughly square the number of inequalities with each variable.
constexpr int kVars = 3;

// The random systems cast 0 to 5 to this type, so the number of operators and that range must
// change together.
enum Op { LT, LEQ, EQ, NEQ, GEQ, GT };

struct Constraint {
  QNumber a[kVars];
  Op op;
  QNumber b;  // sum a·x op b
};

// sum c·x + k (+ strict) <= 0, strict meaning < 0.
struct Ineq {
  QNumber c[kVars];
  QNumber k;
  bool strict;
};

// Eliminates one variable after another. Each inequality that bounds it above is paired with each
// that bounds it below, and those without it are carried over. What remains are constants k with k
// <= 0 or k < 0, and the system is feasible if they all hold. For example x - 1 <= 0 and -x + 2 <=
// 0 add up to 1 <= 0, so they are infeasible.
bool fm_feasible(std::vector<Ineq> sys) {
  for (int v = 0; v < kVars; ++v) {
    std::vector<Ineq> pos, neg, rest;
    for (Ineq& q : sys) {
      // If the variable is bounded on one side only, the inequalities with it are dropped: it can
      // be moved far enough to satisfy them.
      const int s = q.c[v].sign();
      (s > 0 ? pos : s < 0 ? neg : rest).push_back(q);
    }
    for (const Ineq& p : pos) {
      for (const Ineq& n : neg) {
        // Both factors are positive, so the direction of the inequalities is kept, and p·(-n) +
        // n·p cancels the variable without a division.
        const QNumber fp = n.c[v].neg(), fn = p.c[v];
        Ineq r;
        for (int w = 0; w < kVars; ++w) r.c[w] = p.c[w] * fp + n.c[w] * fn;
        r.k = p.k * fp + n.k * fn;
        // A sum is strict as soon as one of its parts is.
        r.strict = p.strict || n.strict;
        rest.push_back(r);
      }
    }
    sys.swap(rest);
  }
  for (const Ineq& q : sys) {
    const int s = q.k.sign();
    if (s > 0 || (s == 0 && q.strict)) return false;
  }
  return true;
}

// Writes the constraint as one or two inequalities of the form "<= 0". Flipping negates it, so 2x
// >= 3 becomes -2x + 3 <= 0. The side matters only for a disequality: negative stands for strictly
// below the bound, otherwise strictly above.
void add_ineqs(const Constraint& c, int side, std::vector<Ineq>& out) {
  auto make = [&](bool flip, bool strict) {
    Ineq q;
    for (int v = 0; v < kVars; ++v) q.c[v] = flip ? c.a[v].neg() : c.a[v];
    q.k = flip ? c.b : c.b.neg();
    q.strict = strict;
    out.push_back(q);
  };
  switch (c.op) {
    case LT:
      make(false, true);
      break;
    case LEQ:
      make(false, false);
      break;
    case GEQ:
      make(true, false);
      break;
    case GT:
      make(true, true);
      break;
    case EQ:
      // An equality needs both directions, hence two calls.
      make(false, false), make(true, false);
      break;
    case NEQ:
      make(side < 0 ? false : true, true);
      break;
  }
}

// Feasibility of a set of constraints, disequalities by trying both sides.
bool oracle(const std::vector<const Constraint*>& cs) {
  std::vector<size_t> neqs;
  for (size_t i = 0; i < cs.size(); ++i) {
    if (cs[i]->op == NEQ) neqs.push_back(i);
  }
  // A solution lies strictly on one side of each disequality, so the set is feasible exactly when
  // some choice of sides is. Without disequalities the loop runs once. The 32-bit mask limits
  // their number to fewer than 32.
  for (uint32_t mask = 0; mask < (1u << neqs.size()); ++mask) {
    std::vector<Ineq> sys;
    size_t k = 0;
    for (size_t i = 0; i < cs.size(); ++i) {
      int side = 0;
      // k advances at disequalities only, so each one has its own bit of the mask.
      if (cs[i]->op == NEQ) side = ((mask >> k++) & 1) ? 1 : -1;
      add_ineqs(*cs[i], side, sys);
    }
    if (fm_feasible(sys)) return true;
  }
  return false;
}

bool holds(const Constraint& c, const QNumber* x) {
  QNumber s;
  for (int v = 0; v < kVars; ++v) s += c.a[v] * x[v];
  switch (c.op) {
    case LT:
      return s < c.b;
    case LEQ:
      return !(c.b < s);
    case EQ:
      return s == c.b;
    case NEQ:
      return !(s == c.b);
    case GEQ:
      return !(s < c.b);
    case GT:
      return c.b < s;
  }
  return false;
}

// The test's own view of the core's constraints: id -> (variable, kind,
// bound); variable -> linear form over the problem variables 1..kVars.
struct Told {
  int var;
  // 1 is a lower bound, 2 an equality, 3 an upper bound and 4 a disequality; run() assigns these
  // numbers and eval() reads them.
  int kind;
  // Strictness sits in the δ part: x < 2 is stored as the upper bound 2-δ.
  DNumber bound;
};

struct SimplexDifferentialForm {
  QNumber c[kVars];
  DNumber k;  // constant
};

// Recomputes what a proof claims from the bounds and definitions given to the solver, without
// asking the solver. It holds references, so both maps must outlive it.
class ProofChecker {
 public:
  ProofChecker(const std::map<int, Told>& told, const std::map<int, SimplexDifferentialForm>& defs)
      : told_(told), defs_(defs) {}

  // The inequality form <= 0 proved by p; false when p is malformed.
  bool eval(proof::Proof* p, SimplexDifferentialForm& out) const {
    if (auto* h = dynamic_cast<LaHyp*>(p)) {
      auto it = told_.find(h->constraint);
      if (it == told_.end()) return false;
      const Told& t = it->second;
      const SimplexDifferentialForm& x = defs_.at(t.var);
      DNumber b = t.bound;
      bool upper;
      if (t.kind == 1 || t.kind == 3) {
        // A plain lower or upper bound has only one direction and must come with side 0.
        // Equalities and disequalities offer two, so there the side has to choose: negative uses
        // the bound from above.
        if (h->side != 0) return false;
        upper = t.kind == 3;
      } else {
        if (h->side == 0) return false;
        upper = h->side < 0;
        // One side of a disequality is a strict bound: x != 2 taken from below reads x <= 2-δ,
        // from above x >= 2+δ.
        if (t.kind == 4) b = b + DNumber(0, upper ? -1 : 1);
      }
      // upper: x - b <= 0; lower: b - x <= 0.
      for (int v = 0; v < kVars; ++v) out.c[v] = upper ? x.c[v] : x.c[v].neg();
      out.k = upper ? x.k - b : b - x.k;
      return true;
    }
    if (auto* c = dynamic_cast<LaComb*>(p)) {
      SimplexDifferentialForm f1, f2;
      // Multiplying an inequality by a negative number would reverse it, so such a combination
      // proves nothing.
      if (c->coeff1().sign() < 0 || c->coeff2().sign() < 0) return false;
      if (!eval(c->p1, f1) || !eval(c->p2, f2)) return false;
      for (int v = 0; v < kVars; ++v) out.c[v] = f1.c[v] * c->coeff1() + f2.c[v] * c->coeff2();
      out.k = f1.k * c->coeff1() + f2.k * c->coeff2();
      return true;
    }
    return false;
  }

  bool refutes(proof::Proof* p) const {
    // A disequality proof is a case split: it stands only if both the case below and the case
    // above are refuted.
    if (auto* n = dynamic_cast<LaNeq*>(p)) return refutes(n->below) && refutes(n->above);
    SimplexDifferentialForm f;
    if (!eval(p, f)) return false;
    for (int v = 0; v < kVars; ++v) {
      if (!f.c[v].is_zero()) return false;
    }
    // The variables have cancelled, leaving k <= 0, which is false for positive k. A bare δ is
    // enough: x <= 2-δ and x >= 2 add up to δ <= 0.
    return DNumber(0, 0) < f.k;  // 0 >= positive: contradiction
  }

 private:
  const std::map<int, Told>& told_;
  const std::map<int, SimplexDifferentialForm>& defs_;
};

// Tells the solver a random system, then pushes its constraints one at a time. After each push the
// verdict is compared with the oracle, and then the conflict, or the implied constraints and the
// model, are verified.
void run(uint32_t seed, bool proofs, int deduction) {
  std::mt19937 rng(seed);
  // The mapping from generator to range is left to the standard library, so a seed gives the same
  // system only with the same library.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int n = pick(3, 8);
  std::vector<Constraint> cs(n);
  for (Constraint& c : cs) {
    bool any = false;
    for (int v = 0; v < kVars; ++v) {
      c.a[v] = pick(0, 2) == 0 ? QNumber(0) : QNumber(pick(-3, 3));
      any = any || !c.a[v].is_zero();
    }
    // A form with no variable at all would leave nothing to bound, so one coefficient is set to 1.
    if (!any) c.a[pick(0, kVars - 1)] = 1;
    c.op = static_cast<Op>(pick(0, 5));
    c.b = QNumber(pick(-6, 6), pick(1, 2));
  }
  Solver s(proofs, 0);
  s.set_deduction_level(deduction);
  std::map<int, Told> told;
  std::map<int, SimplexDifferentialForm> defs;
  for (int v = 1; v <= kVars; ++v) {
    SimplexDifferentialForm f;
    f.c[v - 1] = 1;
    defs[v] = f;
  }
  for (int i = 0; i < n; ++i) {
    // Problem variables are 1 to 3, slacks start at 4 and constraint ids at 1. The defining
    // equations use negative ids so that the two kinds can't collide.
    const int slack = kVars + 1 + i, id = i + 1;
    Equation e;
    SimplexDifferentialForm f;
    for (int v = 0; v < kVars; ++v) {
      e.add_var(cs[i].a[v], v + 1);
      f.c[v] = cs[i].a[v];
    }
    // The row reads sum a·x - slack = 0, which makes the slack equal to the form and gives it the
    // -1 of a basic variable.
    e.add_var(-1, slack);
    e.set_basic_var(slack);
    s.tell_equation(-id, e);
    defs[slack] = f;
    const DNumber b = cs[i].op == LT   ? DNumber(cs[i].b, -1)
                      : cs[i].op == GT ? DNumber(cs[i].b, 1)
                                       : DNumber(cs[i].b, 0);
    const int kind = cs[i].op == LT || cs[i].op == LEQ ? 3
                     : cs[i].op == EQ                  ? 2
                     : cs[i].op == NEQ                 ? 4
                                                       : 1;
    if (kind == 1) s.tell_lower_bound(id, slack, b);
    if (kind == 2) s.tell_equal_bound(id, slack, b);
    if (kind == 3) s.tell_upper_bound(id, slack, b);
    if (kind == 4) s.tell_diseq_bound(id, slack, b);
    told[id] = Told{slack, kind, b};
  }
  const ProofChecker checker(told, defs);
  std::vector<int> pushed;
  for (int i = 0; i < n; ++i) {
    const int id = i + 1;
    // A push may already find the conflict; then check() is skipped and the failure is handled in
    // the same way.
    const bool pushed_ok = s.push_constraint(id);
    pushed.push_back(id);
    const bool ok = pushed_ok && s.check(false);
    std::vector<const Constraint*> active;
    for (int c : pushed) active.push_back(&cs[c - 1]);
    ASSERT_EQ(ok, oracle(active)) << "seed " << seed << " after " << id;
    if (!ok) {
      std::vector<const Constraint*> core;
      for (int c : s.conflict()) {
        // Only constraint ids may appear here, not the negative equation ids, and the id indexes
        // cs on the next line.
        ASSERT_TRUE(c >= 1 && c <= n) << "seed " << seed;
        core.push_back(&cs[c - 1]);
      }
      // The conflict must be infeasible on its own; whether it is minimal is not tested.
      EXPECT_FALSE(oracle(core)) << "seed " << seed << ": conflict set is satisfiable";
      if (proofs) {
        proof::Proof* p = s.get_conflict_proof();
        EXPECT_TRUE(checker.refutes(p)) << "seed " << seed << ": conflict proof";
        proof::unref(p);
      }
      // The conflict and its proof are read before this pop. Dropping the failed constraint leaves
      // a satisfiable set, to which the next one is added.
      s.pop_constraint();
      pushed.pop_back();
      continue;
    }
    // Implied constraints follow from their reasons.
    for (int d; (d = s.get_next_implied()) != 0;) {
      std::vector<int> reason;
      ASSERT_TRUE(s.get_explanation(d, reason));
      Constraint neg = cs[d - 1];
      std::vector<const Constraint*> sys;
      for (int r : reason) sys.push_back(&cs[r - 1]);
      // reason and not d must be infeasible: try the negation's pieces.
      std::vector<Constraint> negs;
      switch (neg.op) {
        case LT:
          neg.op = GEQ;
          negs.push_back(neg);
          break;
        case LEQ:
          neg.op = GT;
          negs.push_back(neg);
          break;
        case GEQ:
          neg.op = LT;
          negs.push_back(neg);
          break;
        case GT:
          neg.op = LEQ;
          negs.push_back(neg);
          break;
        case NEQ:
          neg.op = EQ;
          negs.push_back(neg);
          break;
        case EQ:
          // The negation of an equality has two halves, and the implication holds only if the
          // reasons exclude both.
          neg.op = LT, negs.push_back(neg);
          neg.op = GT, negs.push_back(neg);
          break;
      }
      for (const Constraint& nc : negs) {
        sys.push_back(&nc);
        EXPECT_FALSE(oracle(sys)) << "seed " << seed << ": implied " << d;
        sys.pop_back();
      }
    }
    s.build_model({});
    QNumber x[kVars];
    for (int v = 0; v < kVars; ++v) {
      // A variable without a value in the solver is taken as 0; the constraints must then hold
      // with that choice.
      if (!s.get_value(v + 1, x[v])) x[v] = 0;
    }
    for (int c : pushed) {
      EXPECT_TRUE(holds(cs[c - 1], x)) << "seed " << seed << ": model breaks " << c;
    }
  }
}

TEST(SimplexDifferentialTest, AgreesWithEliminationAndChecksEveryAnswer) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    for (bool proofs : {false, true}) {
      for (int deduction : {0, 2}) {
        run(seed, proofs, deduction);
        // A fatal assertion inside run() only returns from run(), so the loops have to be stopped
        // here.
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The optimum of a random objective over random systems without
// disequalities, both ways: a finite one is the supremum by elimination
// (reached exactly when its epsilon part is 0), an infinite one is beyond
// every bound the data could give; the assignment stays within the bounds.
TEST(SimplexDifferentialTest, OptimumIsTheSupremumByElimination) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int n = pick(2, 7);
    std::vector<Constraint> cs(n);
    Constraint objective{};
    auto random_form = [&](Constraint& c) {
      bool any = false;
      for (int v = 0; v < kVars; ++v) {
        c.a[v] = pick(0, 2) == 0 ? QNumber(0) : QNumber(pick(-3, 3));
        any = any || !c.a[v].is_zero();
      }
      if (!any) c.a[pick(0, kVars - 1)] = 1;
    };
    for (Constraint& c : cs) {
      random_form(c);
      const Op ops[] = {LT, LEQ, EQ, GEQ, GT};
      c.op = ops[pick(0, 4)];
      c.b = QNumber(pick(-6, 6), pick(1, 2));
    }
    random_form(objective);
    Solver s(false, 0);
    s.set_deduction_level(pick(0, 1) * 2);
    // The objective's variable comes after the slacks: with n = 5 these are 4 to 8 and the goal is
    // 9. Its equation likewise takes the next negative id.
    const int goal = kVars + 1 + n;
    Equation g;
    for (int v = 0; v < kVars; ++v) g.add_var(objective.a[v], v + 1);
    g.add_var(-1, goal);
    g.set_basic_var(goal);
    s.tell_equation(-(n + 1), g);
    std::vector<const Constraint*> active;
    for (int i = 0; i < n; ++i) {
      const int slack = kVars + 1 + i, id = i + 1;
      Equation e;
      for (int v = 0; v < kVars; ++v) e.add_var(cs[i].a[v], v + 1);
      e.add_var(-1, slack);
      e.set_basic_var(slack);
      s.tell_equation(-id, e);
      const Op op = cs[i].op;
      const DNumber b(cs[i].b, op == LT ? -1 : op == GT ? 1 : 0);
      if (op == GEQ || op == GT) s.tell_lower_bound(id, slack, b);
      if (op == EQ) s.tell_equal_bound(id, slack, b);
      if (op == LT || op == LEQ) s.tell_upper_bound(id, slack, b);
      // Constraints that would make the system infeasible are popped again, so active stays
      // satisfiable and an optimum or infinity exists.
      if (s.push_constraint(id) && s.check(false)) {
        active.push_back(&cs[i]);
      } else {
        s.pop_constraint();
      }
    }
    ASSERT_TRUE(s.check(false)) << "seed " << seed;
    // Both directions run on the same solver, so the first optimization must leave it fit for the
    // second.
    for (bool maximize : {true, false}) {
      DNumber best;
      ASSERT_TRUE(s.optimize(goal, maximize, best)) << "seed " << seed;
      ASSERT_TRUE(s.check(false)) << "seed " << seed;
      s.build_model({});
      QNumber x[kVars];
      for (int v = 0; v < kVars; ++v) {
        if (!s.get_value(v + 1, x[v])) x[v] = 0;
      }
      for (const Constraint* c : active) EXPECT_TRUE(holds(*c, x)) << "seed " << seed;
      // The objective (negated when minimizing) op q.
      auto with = [&](Op op, const QNumber& q) {
        Constraint c = objective;
        if (!maximize) {
          for (int v = 0; v < kVars; ++v) c.a[v] = c.a[v].neg();
        }
        c.op = op;
        c.b = q;
        std::vector<const Constraint*> sys = active;
        sys.push_back(&c);
        return oracle(sys);
      };
      const std::string where = "seed " + std::to_string(seed) + (maximize ? " max" : " min");
      if (best.is_inf()) {
        EXPECT_EQ(best.is_plus_inf(), maximize) << where;
        EXPECT_TRUE(with(GEQ, QNumber(maximize ? 1000 : -1000))) << where;
        continue;
      }
      // The value in the maximized direction.
      const QNumber v = maximize ? best.value() : best.value().neg();
      const int side = maximize ? best.delta().sign() : -best.delta().sign();
      // For x < 3 maximized, best is 3-δ: nothing exceeds 3, 3 itself is not reached as the δ part
      // is non-zero, and 3 - 1/100000 is still exceeded. The last check catches a value that is
      // too large, the first one that is too small.
      EXPECT_FALSE(with(GT, v)) << where;
      EXPECT_EQ(with(GEQ, v), side == 0) << where;
      EXPECT_TRUE(with(GT, v - QNumber(1, 100000))) << where;
    }
  }
}

}  // namespace
}  // namespace brox::la
