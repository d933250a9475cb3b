/*
 * Feeds Horn clauses to the reader, the rewriter, the printer and the manager, and compares what
 * comes out with terms built by hand. Text goes through the reader into clauses over generated
 * variables; other tests build their clauses directly and call a single rewriting pass on them.
 * The fixture's term manager owns the clause terms, while the manager tests load a model into a
 * second one, so expected terms must come from the side under test. Terms are compared by pointer,
 * which works only within one term manager. The last test runs the whole chain and lets z3 judge
 * the rewritten clauses.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ic3smt/horn/HornClause.h"
#include "ic3smt/horn/HornManager.h"
#include "ic3smt/horn/HornPrinter.h"
#include "ic3smt/horn/HornRewriter.h"
#include "ic3smt/horn/Smt2HornParser.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "tests/unit/ic3smt/Z3Oracle.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {
namespace {

// A Horn reader over a private term manager, and a logger that writes into
// a string.
class Horn : public ::testing::Test {
 protected:
  // Members are initialized in the order of their declaration, so ptm has to stay above tm and
  // reader, which are both built from it. The logger is set up here because several tests search
  // log for the counts a pass reports.
  Horn() : tm(ptm.get()), reader(tm) {
    logger.out = &log;
    logger.verbosity = 5;
    logger.enable_section("IC3");
  }

  // The list is handed out by reference, so a test should be done with it before it reads another
  // script through the same reader.
  const HornClauseList& read(const std::string& text) {
    std::istringstream in(text);
    reader.parse(in);
    return reader.get_clauses();
  }
  std::string failure(const std::string& text) {
    try {
      read(text);
    } catch (const Exception& e) {
      return e.what();
    }
    return "";
  }
  // Asking again for the same name and sort has to give the same term: the tests find the reader's
  // generated variables this way, for example var(".x{1}", tm->int_type).
  const Term_* var(const char* name, const DataType* sort) {
    return tm->make_constant(tm->make_symbol(name, sort));
  }
  // The relation's signature is derived from the arguments: app("Q", {r, i1}) with a real r and an
  // integer i1 makes Q a function from Real and Int to Bool. The same name with arguments of other
  // sorts therefore asks for another signature.
  const Term_* app(const char* rel, TermList args) {
    TypeList sorts;
    for (const Term_* a : args) sorts.push_back(a->get_type());
    const Symbol* s = tm->make_symbol(rel, tm->get_function_type(sorts, tm->bool_type));
    return tm->make_term(s, args);
  }
  const Term_* num(int n) { return tm->make_number(n); }
  const Term_* eq(const Term_* a, const Term_* b) { return tm->make_equal(a, b); }
  const Term_* plus(const Term_* a, int n) { return tm->make_plus(a, num(n)); }
  // A new rewriter is built for every call, so no pass sees state that an earlier one left. The
  // last argument is the map from generated variables to named constants, empty here because these
  // clauses are built by hand.
  HornRewriter rewriter(HornRewriter::Options o = {}) { return HornRewriter(logger, tm, o, {}); }

  PrivateTermManager ptm;
  TermManager* tm;
  Smt2HornParser reader;
  std::ostringstream log;
  Logger logger;
};

const char* kDecl = "(set-logic HORN)\n(declare-fun P (Int) Bool)\n";

TEST_F(Horn, AssertionsBecomeClausesOverGeneratedVariables) {
  const auto& cs = read(std::string(kDecl) +
                        "(declare-fun Q (Int Int) Bool)\n"
                        "(assert (forall ((x Int)) (=> (> x 0) (P x))))\n"
                        "(assert (P 0))\n"
                        "(assert (forall ((x Int)) (=> (> x 1) (Q x x))))\n"
                        "(assert (forall ((x Int)) (=> (and (P x) (< x 0)) false)))\n");
  ASSERT_EQ(cs.size(), 4u);
  // The numbers run on through the script instead of restarting per clause: the four clauses take
  // 1, then 2, then 3 and 4, then 5.
  EXPECT_EQ(cs[0].head->to_str(), "(P .x{1})");
  EXPECT_TRUE(cs[0].body.empty());
  // A strict bound has no form of its own here: x > 0 is held as not (x <= 0), so the expected
  // term must be built that way to be the same pointer.
  EXPECT_EQ(cs[0].constraint, tm->make_not(tm->make_leq(var(".x{1}", tm->int_type), num(0))));
  // A non-variable argument gets a variable of its own.
  EXPECT_EQ(cs[1].head->to_str(), "(P .x{2})");
  EXPECT_EQ(cs[1].constraint, eq(var(".x{2}", tm->int_type), num(0)));
  // The second x of Q(x, x) is a fresh variable equal to the first.
  EXPECT_EQ(cs[2].head->to_str(), "(Q .x{3} .x{4})");
  EXPECT_EQ(cs[2].constraint,
            tm->make_and(tm->make_not(tm->make_leq(var(".x{3}", tm->int_type), num(1))),
                         eq(var(".x{4}", tm->int_type), var(".x{3}", tm->int_type))));
  // A null head stands for false and marks the clause as a query.
  EXPECT_EQ(cs[3].head, nullptr);
  // The constraint x < 0 does not show up in this short text, which has only the body atoms and
  // the head.
  EXPECT_EQ(cs[3].to_str(false), " AND [(P .x{5})] => false");
  // One name bound with one sort in several assertions is one named
  // constant.
  const Term_* x = var("|x|", tm->int_type);
  const HornTermMap& names = reader.get_var_names();
  // These must be assertions that end the test: the lookups below dereference the result of find,
  // which is the end iterator when the entry is absent.
  ASSERT_TRUE(names.contains(var(".x{1}", tm->int_type)));
  ASSERT_TRUE(names.contains(var(".x{5}", tm->int_type)));
  EXPECT_EQ(names.find(var(".x{1}", tm->int_type))->second, x);
  EXPECT_EQ(names.find(var(".x{5}", tm->int_type))->second, x);
}

TEST_F(Horn, ReaderRefusesWhatIsNoHornClause) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"(set-logic HORN)\n(declare-fun f (Int) Int)\n", "non-Boolean function declared: f"},
      {"(set-logic HORN)\n(declare-fun P (Int) Bool)\n(assert (forall ((x Int)) (or (P x) (P "
       "1))))\n",
       "make_horn_clause: clause is not horn (line: 3)"},
      {"(set-logic HORN)\n(declare-fun P (Int) Bool)\n(assert (forall ((x Int)) (=> (exists ((y "
       "Int)) (> y x)) (P x))))\n",
       "quantifiers found in the constraint part of a clause"},
      // A name bound by an earlier clause is not visible in a later one.
      {"(set-logic HORN)\n(declare-fun P (Int) Bool)\n(assert (forall ((y Int)) (P y)))\n"
       "(assert (forall ((x Int)) (=> (P y) false)))\n",
       "unknown symbol"},
  };
  // Every script gets its own parser, since three of them declare P and a failed parse ends
  // midway. Only the term manager is shared.
  for (const auto& c : cases) {
    Smt2HornParser fresh(tm);
    std::istringstream in(c.text);
    std::string msg;
    try {
      fresh.parse(in);
    } catch (const Exception& e) {
      msg = e.what();
    }
    // Only the start of the message is compared, so a script may leave out the details that
    // follow. If nothing is thrown, msg stays empty and the comparison fails.
    EXPECT_EQ(msg.substr(0, std::string(c.message).size()), c.message) << c.text;
  }
}

TEST_F(Horn, ScriptsOfOtherLogicsAreReadAsUsual) {
  std::istringstream in(
      "(set-logic LIA)\n(declare-fun f (Int) Int)\n(assert (exists ((y Int)) (> (f y) 0)))\n");
  // Outside the HORN logic the formula comes back as the result of parse and no clause is made.
  // The same declaration of f is refused when the script sets HORN.
  const Term_* t = reader.parse(in);
  EXPECT_FALSE(reader.is_horn());
  EXPECT_TRUE(reader.get_clauses().empty());
  EXPECT_TRUE(tm->is_exists(t->get_symbol()));
}

TEST_F(Horn, ConeOfInfluenceKeepsWhatQueriesNeedInOrder) {
  const Term_* x = var("x", tm->int_type);
  const Term_* y = var("y", tm->int_type);
  const Term_* z = var("z", tm->int_type);
  const Term_* w = var("w", tm->int_type);
  // The query needs Q, Q needs P and P needs R, so three clauses are reached; nothing leads to S.
  // The clause for P stays although no clause defines R.
  const HornClauseList in = {
      {tm->make_not(tm->make_leq(x, num(0))), app("Q", {x}), {app("P", {x})}},
      {tm->true_term, nullptr, {app("Q", {y})}},
      {tm->true_term, app("P", {z}), {app("R", {z})}},
      {tm->true_term, app("S", {w}), {}},
  };
  HornClauseList out;
  EXPECT_TRUE(rewriter().remove_not_in_coi(in, out));
  ASSERT_EQ(out.size(), 3u);
  // The result is ordered by distance from the query and not by input position: the query was
  // second in the input and comes first, followed by the clauses for Q and P.
  EXPECT_EQ(out[0].head, nullptr);
  EXPECT_EQ(out[1].head, in[0].head);
  EXPECT_EQ(out[2].head, in[2].head);
  EXPECT_NE(log.str().find("removed 1 / 4 clauses not in cone"), std::string::npos);
}

TEST_F(Horn, DependencyOrderAndBackEdges) {
  const Term_* x = var("x", tm->int_type);
  const HornClauseList mutual = {{tm->true_term, app("P", {x}), {app("Q", {x})}},
                                 {tm->true_term, app("Q", {x}), {app("P", {x})}}};
  std::vector<const Symbol*> order;
  HornSymbolSet back;
  HornRewriter::get_topo_order(mutual, order, &back);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(back.size(), 1u);
  // P and Q depend on each other, so one of them has to be placed before something it needs.
  // Testing order[1] leaves open which of the two that is.
  EXPECT_TRUE(back.contains(order[1]));
  order.clear();
  back.clear();
  // A relation that occurs in its own body counts as a back edge too, even though the order then
  // has nothing to rearrange.
  HornRewriter::get_topo_order({{tm->true_term, app("P", {x}), {app("P", {x})}}}, order, &back);
  EXPECT_TRUE(back.contains(app("P", {x})->get_symbol()));
  const Term_* t = var("t", tm->int_type);
  const Term_* y = var("y", tm->int_type);
  HornTermSet locals;
  // With the last argument true, only variables found in neither the head nor the body are
  // collected: y is in Q(y) and x in P(x), which leaves t.
  HornRewriter::collect_vars(
      tm, {tm->make_and(eq(t, plus(x, 1)), eq(y, t)), app("Q", {y}), {app("P", {x})}}, locals,
      true);
  ASSERT_EQ(locals.size(), 1u);
  EXPECT_TRUE(locals.contains(t));
  // The count covers the constraint, the head and the body together and takes a repeated variable
  // once: x and y give 2.
  EXPECT_EQ(rewriter().get_num_vars({eq(y, plus(x, 1)), app("Q", {y}), {app("P", {x})}}), 2u);
  EXPECT_EQ(rewriter().get_max_vars({}), 0u);
}

TEST_F(Horn, InliningAndEliminationOfANonRecursivePredicate) {
  const Term_* x = var("x", tm->int_type);
  const Term_* y = var("y", tm->int_type);
  const Term_* z = var("z", tm->int_type);
  const Term_* t = var("t", tm->int_type);
  HornClause inlined;
  const HornClause local{tm->make_and(eq(t, plus(x, 1)), eq(y, t)), app("Q", {y}), {app("P", {x})}};
  // From t = x + 1 and y = t the local t can be replaced by its definition, which leaves a
  // constraint over x and y alone.
  EXPECT_TRUE(rewriter().do_inline_locals(local, inlined));
  HornTermSet vars;
  collect_constants(tm, inlined.constraint, vars);
  EXPECT_FALSE(vars.contains(t));
  const HornClauseList in = {
      {eq(x, num(0)), app("I", {x}), {}},
      {eq(y, plus(x, 1)), app("P", {y}), {app("I", {x})}},
      {eq(z, tm->make_times(num(2), y)), app("R", {z}), {app("P", {y})}},
      {tm->make_not(tm->make_leq(num(0), z)), nullptr, {app("R", {z})}},
  };
  HornClauseList out;
  EXPECT_TRUE(rewriter().elim_nonrec(in, out));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].head, in[0].head);
  EXPECT_EQ(out[1].head, in[2].head);
  ASSERT_EQ(out[1].body.size(), 1u);
  EXPECT_EQ(out[1].body[0], app("I", {x}));
  EXPECT_EQ(out[2].head, nullptr);
  EXPECT_NE(log.str().find("removed 1 / 4 clauses via resolution"), std::string::npos);
}

TEST_F(Horn, ResolvingOneDefinitionTwiceGivesCopiesThatShareNothing) {
  const Term_* x = var("x", tm->int_type);
  const Term_* u = var("u", tm->int_type);
  const Term_* a = var("a", tm->int_type);
  const Term_* b = var("b", tm->int_type);
  // P(x) <- I(u) and x = u + 1; a query over P(a) and P(b).
  const HornClause def{eq(x, plus(u, 1)), app("P", {x}), {app("I", {u})}};
  const HornClause query{tm->true_term, nullptr, {app("P", {a}), app("P", {b})}};
  HornClause out;
  // Numbers the fresh variables that later copies need, so starting at 0 makes the first of them
  // .z{0}.
  int32_t counter = 0;
  EXPECT_TRUE(rewriter().do_resolve(query, def, out, counter));
  ASSERT_EQ(out.body.size(), 2u);
  // The first use of the definition keeps its own u. If the second kept it as well, a = u + 1 and
  // b = u + 1 would force a = b, which the query never asked for.
  EXPECT_EQ(out.body[0], app("I", {u}));
  EXPECT_NE(out.body[1], out.body[0]);
  EXPECT_EQ(out.body[1], app("I", {var(".z{0}", tm->int_type)}));
}

TEST_F(Horn, SingleRelationSlotsAndLocations) {
  const Term_* i1 = var("i1", tm->int_type);
  const Term_* i2 = var("i2", tm->int_type);
  const Term_* r = var("r", tm->rat_type);
  const HornClauseList in = {
      {tm->true_term, app("P", {i1, i2}), {}},
      {tm->true_term, app("Q", {r, i1}), {app("P", {i1, i2})}},
      {tm->true_term, nullptr, {app("Q", {r, i1})}},
  };
  HornClauseList out;
  EXPECT_TRUE(rewriter().make_single(in, out));
  ASSERT_EQ(out.size(), 3u);
  const Term_* h = out[0].head;
  // Relations do not share slots, even where the sorts agree: P takes 0 and 1, Q takes 2 and 3,
  // and one bit is enough to tell two relations apart, so 2 + 2 + 1 = 5.
  ASSERT_EQ(h->get_arity(), 5u);  // Int Int Real Int and one location bit
  EXPECT_EQ(h->get_child(0), i1);
  EXPECT_EQ(h->get_child(1), i2);
  // In a clause for P the slots of Q are still there with their sorts, since the single relation
  // has one signature for all clauses.
  EXPECT_EQ(h->get_child(2)->get_type(), tm->rat_type);
  EXPECT_EQ(h->get_child(4)->get_type(), tm->bool_type);
  const Term_* q = out[1].head;
  EXPECT_EQ(q->get_child(2), r);
  EXPECT_EQ(q->get_child(3), i1);
  EXPECT_NE(log.str().find("combined 2 relations into a single one (with 5 arguments)"),
            std::string::npos);
  // A query over a relation no clause defines can never fire: it goes.
  out.clear();
  EXPECT_TRUE(rewriter().make_single({in[0], {tm->true_term, nullptr, {app("Z", {i1})}}}, out));
  EXPECT_EQ(out.size(), 1u);
}

TEST_F(Horn, CollapseMergesClausesOfOneShape) {
  const Term_* x = var("x", tm->int_type);
  const Term_* y = var("y", tm->int_type);
  HornClauseList out;
  EXPECT_TRUE(rewriter().collapse(
      {{eq(x, num(0)), app("R", {x}), {}}, {eq(y, num(1)), app("R", {y}), {}}}, out));
  ASSERT_EQ(out.size(), 1u);
  // The leading true is the common part of the two constraints, empty here. Building the expected
  // term by the same calls keeps the pointer comparison valid whether or not make_and simplifies
  // it.
  EXPECT_EQ(out[0].constraint,
            tm->make_and(tm->true_term, tm->make_or(eq(x, num(0)), eq(x, num(1)))));
  HornRewriter::Options o;
  o.inline_level = 1;
  out.clear();
  // Head arguments are no locals: y is mapped onto x and the common
  // conjunct stays outside the disjunction.
  auto pos = [&](const Term_* v) { return tm->make_not(tm->make_leq(v, num(0))); };
  EXPECT_TRUE(
      rewriter(o).collapse({{tm->make_and(pos(x), tm->make_leq(x, num(5))), app("R", {x}), {}},
                            {tm->make_and(pos(y), eq(y, num(7))), app("R", {y}), {}}},
                           out));
  // x > 0 and x <= 5, merged with y > 0 and y = 7, gives x > 0 and (x <= 5 or x = 7).
  EXPECT_EQ(out[0].constraint,
            tm->make_and(tm->make_and(tm->true_term, pos(x)),
                         tm->make_or(tm->make_and(tm->true_term, tm->make_leq(x, num(5))),
                                     tm->make_and(tm->true_term, eq(x, num(7))))));
  out.clear();
  // A fact and a query have different shapes, so nothing is merged. The result is then false, but
  // out still receives both clauses and can be used either way.
  EXPECT_FALSE(rewriter().collapse(
      {{eq(x, num(0)), app("R", {x}), {}}, {eq(y, num(1)), nullptr, {app("R", {y})}}}, out));
  EXPECT_EQ(out.size(), 2u);
}

TEST_F(Horn, TautologiesGoOnlyWithSatisfiabilityTestsFromLevelOne) {
  const Term_* x = var("x", tm->int_type);
  const HornClause unsat{
      tm->make_and(tm->make_not(tm->make_leq(x, num(0))), tm->make_leq(x, num(-1))), nullptr, {}};
  const HornClause dead{tm->false_term, app("P", {x}), {}};
  HornClauseList out;
  // At level 0 only the constraint that is literally false is dropped. x > 0 and x <= -1
  // contradict each other as well, but seeing that takes a satisfiability test, which level 1
  // adds.
  EXPECT_TRUE(rewriter().remove_tautologies({unsat, dead}, out));
  EXPECT_EQ(out.size(), 1u);
  HornRewriter::Options o;
  o.inline_level = 1;
  out.clear();
  EXPECT_TRUE(rewriter(o).remove_tautologies({unsat, dead}, out));
  EXPECT_TRUE(out.empty());
}

// The system the Horn manager loads for a script.
struct HornLoaded {
  std::string init, trans, property;
  size_t state_vars;
};

class HornSystem : public Horn {
 protected:
  // The formulas are returned as text, while the model itself stays in mm, where a test can look
  // at it after the call. Taking properties()[0] relies on the manager adding a property even for
  // a script without clauses.
  HornLoaded load(const std::string& text) {
    std::istringstream in(text);
    HornManager hm(logger, mm, om);
    hm.parse(in);
    return {mm.init()->to_str(), mm.trans()->to_str(), mm.properties()[0].formula->to_str(),
            mm.statevars().size()};
  }
  // The model's terms live here, apart from the clause terms in tm. It is declared before mm,
  // which is constructed with its address.
  TermManager target;
  ModelManager mm{&target};
  OptionsManager om;
};

TEST_F(HornSystem, LinearClausesBecomeATransitionSystem) {
  const HornLoaded l =
      load(std::string(kDecl) +
           "(assert (forall ((x Int)) (=> (= x 0) (P x))))\n"
           "(assert (forall ((x Int) (y Int)) (=> (and (P x) (= y (+ x 1))) (P y))))\n"
           "(assert (forall ((x Int)) (=> (and (P x) (< x 0)) false)))\n");
  // The single argument of P becomes the single state variable; the x and y of the clauses are not
  // counted.
  EXPECT_EQ(l.state_vars, 1u);
  EXPECT_NE(l.init, "true");
  EXPECT_NE(l.trans, "false");
  EXPECT_NE(l.property.find("not"), std::string::npos);
}

TEST_F(HornSystem, ShapesAndEmptyProblems) {
  const HornLoaded empty = load("(set-logic HORN)\n");
  EXPECT_EQ(empty.state_vars, 0u);
  EXPECT_EQ(mm.init(), target.true_term);
  EXPECT_EQ(mm.trans(), target.true_term);
  // With no query nothing is bad, so the property is the negation of false.
  EXPECT_EQ(mm.properties()[0].formula, target.make_not(target.false_term));
  // A query without relations is combinational: every variable becomes a
  // state variable.
  const HornLoaded comb =
      load("(set-logic HORN)\n(assert (forall ((x Int)) (=> (> x 3) false)))\n");
  EXPECT_EQ(comb.state_vars, 1u);
  EXPECT_EQ(mm.statevars()[0]->to_str(), ".x{1}");
  EXPECT_EQ(mm.nextstatevars()[0]->to_str(), ".xpv{1}");
}

TEST_F(HornSystem, InitialAndBadClausesWithoutTransitionKeepBothAndNoStep) {
  HornClauseList clauses;
  const Term_* x = var("x", tm->int_type);
  const Term_* y = var("y", tm->int_type);
  clauses.push_back({eq(x, num(0)), app("inv", {x}), {}});
  clauses.push_back({eq(y, num(0)), nullptr, {app("inv", {y})}});
  OptionsManager level0;
  // Level 0 overrides the default level, and the formulas are compared exactly below.
  level0.horn.optimization_level = 0;
  HornManager hm(logger, mm, level0);
  hm.init(tm, clauses, {});
  // No clause has inv in both head and body, so no step exists and the transition relation is
  // false. This differs from the empty problem above, where it is true.
  EXPECT_EQ(mm.trans(), target.false_term);
  ASSERT_EQ(mm.statevars().size(), 1u);
  // The fact uses x and the query uses y, but both arguments are mapped onto this one state
  // variable, so the expected formulas are written over it in target.
  const Term_* cx = mm.statevars()[0];
  EXPECT_EQ(mm.init(), target.make_equal(cx, target.make_number(0)));
  EXPECT_EQ(mm.properties()[0].formula,
            target.make_not(target.make_equal(cx, target.make_number(0))));
}

TEST_F(HornSystem, ShapeErrors) {
  const Term_* x = var("x", tm->int_type);
  OptionsManager level0;
  level0.horn.optimization_level = 0;
  // The pipeline's single-relation encoding leaves one relation: the shape
  // checks see only what it cannot merge, such as two body atoms.
  HornClauseList nonunary{{tm->true_term, app("A", {x}), {app("A", {x}), app("A", {x})}},
                          {tm->true_term, nullptr, {app("A", {x})}}};
  HornManager hm(logger, mm, level0);
  // The exception is caught by hand so that its message can be compared; FAIL reports the case in
  // which init returns normally.
  try {
    hm.init(tm, nonunary, {});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "non-unary clause found");
  }
}

TEST_F(Horn, EncodedConstraintsReplaceTermIfThenElseInAllThreeFormulas) {
  const Term_* x = var("x", tm->int_type);
  const Term_* b = var("b", tm->bool_type);
  const Term_* ite = tm->make_term_ite(b, x, num(1));
  const Term_* init = eq(x, num(0));
  const Term_* trans = tm->true_term;
  const Term_* prop = tm->make_leq(ite, num(3));
  // Rewrites the three formulas in place. Only prop contains the if-then-else, yet its definitions
  // are conjoined to init and trans too.
  HornManager::encode_constraints(tm, init, trans, prop);
  const std::string ite_text = ite->to_str();
  for (const Term_* f : {init, trans, prop}) {
    EXPECT_EQ(f->to_str().find(ite_text), std::string::npos) << f->to_str();
  }
  // The same definitions go to all three; none are added without an ite.
  EXPECT_NE(prop, tm->make_leq(ite, num(3)));
  // trans was true: it is now the definitions alone.
  EXPECT_NE(trans, tm->true_term);
  EXPECT_EQ(init, tm->make_and(eq(x, num(0)), trans));
  // The definitions are the second conjunct, the very term that trans has become.
  EXPECT_EQ(prop->get_child(1), trans);
  const Term_* plain = eq(x, num(2));
  const Term_* same = plain;
  const Term_* t = tm->true_term;
  // Passing one variable as both the first and the last formula is enough here, as nothing is to
  // be replaced and the formula must come back unchanged.
  HornManager::encode_constraints(tm, same, t, same);
  EXPECT_EQ(same, plain);
}

TEST_F(Horn, PrinterWritesWhatTheReaderReadsBack) {
  const Term_* x = var("x", tm->int_type);
  const Term_* y = var("y", tm->int_type);
  const Term_* f =
      tm->make_term(tm->make_symbol("f", tm->get_function_type({tm->int_type}, tm->int_type)), {x});
  const HornClauseList clauses = {
      {eq(x, num(0)), app("P", {x}), {}},
      {eq(y, plus(f, 1)), app("P", {y}), {app("P", {x})}},
      {tm->make_leq(x, num(-1)), nullptr, {app("P", {x})}},
      {tm->true_term, var("B", tm->bool_type), {}},
  };
  std::ostringstream empty;
  HornPrinter(tm).print(empty, {});
  EXPECT_EQ(empty.str(), "(set-logic HORN)\n(check-sat)\n");
  std::ostringstream out;
  HornPrinter(tm).print(out, clauses);
  const std::string text = out.str();
  // The printer declares relations only, so a function that occurs inside a constraint gets no
  // declaration.
  EXPECT_EQ(text.find("(declare-fun f"), std::string::npos);
  EXPECT_NE(text.find("(declare-fun P (Int) Bool)"), std::string::npos);
  EXPECT_NE(text.find("(declare-fun B () Bool)"), std::string::npos);
  EXPECT_NE(text.find("(assert (=> (and "), std::string::npos);
  EXPECT_NE(text.find("false)"), std::string::npos);
  // Without the uninterpreted function the text reads back clause by clause.
  std::ostringstream plain;
  // The second clause is rebuilt without f, because the reader refuses functions that are not
  // Boolean.
  HornPrinter(tm).print(
      plain,
      {clauses[0], {eq(y, plus(x, 1)), app("P", {y}), {app("P", {x})}}, clauses[2], clauses[3]});
  // A separate term manager makes sure that the second reader gets everything from the text and
  // nothing from terms that already exist.
  PrivateTermManager other;
  Smt2HornParser again(other.get());
  std::istringstream whole(plain.str());
  again.parse(whole);
  ASSERT_EQ(again.get_clauses().size(), 4u);
  // Clauses come back in the order in which they were written, so the query is still the third.
  EXPECT_EQ(again.get_clauses()[2].head, nullptr);
  EXPECT_EQ(again.get_clauses()[1].body.size(), 1u);
}

}  // namespace
}  // namespace brox::ic3

namespace brox::ic3 {
namespace {

using testing::have_z3;
using testing::z3_answer;

// The rewriter's clauses at every inlining level, written back, keep z3's
// verdict on the original script.
TEST(HornRewriteZ3, RewrittenClausesKeepTheVerdict) {
  if (!have_z3()) GTEST_SKIP() << "z3 not installed";
  const std::string decl = testing::kThreeRelationHorn;
  // For Horn clauses sat means that relations satisfying every clause exist, so the query can
  // never fire; unsat means that it does.
  for (const auto& [query, verdict] : {std::pair{testing::kThreeRelationSafeQuery, "sat"},
                                       std::pair{testing::kThreeRelationUnsafeQuery, "unsat"}}) {
    const std::string text = decl + query + "(check-sat)\n";
    // The original script is checked first, and a mismatch ends the test, since the rewritten
    // clauses would have no verdict to be measured against.
    ASSERT_EQ(z3_answer(text), std::string(verdict) + "\n");
    for (int level = 0; level <= 2; ++level) {
      // Each level parses the script again into its own term manager, so neither terms nor
      // generated names carry over from the level before.
      PrivateTermManager ptm;
      Smt2HornParser reader(ptm.get());
      std::istringstream in(text);
      reader.parse(in);
      Logger logger;
      HornRewriter::Options o;
      o.use_binary = o.use_collapse = o.use_single = o.use_coi = true;
      o.inline_level = level;
      // The reader's name map goes along with the clauses. Reader, rewriter and printer must all
      // use the same term manager, because the clauses are passed between them as pointers.
      HornRewriter rw(logger, ptm.get(), o, reader.get_var_names());
      rw(reader.get_clauses());
      std::ostringstream out;
      HornPrinter(ptm.get()).print(out, rw.get_result());
      EXPECT_EQ(z3_answer(out.str()), std::string(verdict) + "\n") << "level " << level << "\n"
                                                                   << out.str();
    }
  }
}

}  // namespace
}  // namespace brox::ic3
