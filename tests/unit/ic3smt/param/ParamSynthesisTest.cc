#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ic3smt/core/Prover.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/horn/SmtModelParser.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "ic3smt/param/CardManager.h"
#include "ic3smt/param/IC3SmtParam.h"
#include "ic3smt/param/ParamRegionExtractor.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "tests/unit/ic3smt/Z3Oracle.h"
#include "tests/unit/ic3smt/param/BoolEval.h"

namespace brox::ic3 {
namespace {

using testing::eval;
using testing::Valuation;

// One state variable of the given sort per name, frozen when it is a
// parameter; the names refer to them in the formulas.
struct SystemText {
  std::string state, params, inputs, init, trans, prop;
};

std::string decl(const std::string& names, const std::string& sort, bool next) {
  std::istringstream in(names);
  std::string out, n;
  while (in >> n) {
    out += "(declare-fun " + n + " () " + sort + ")";
    if (next) {
      out += "(declare-fun " + n + ".n () " + sort + ")(define-fun sv_" + n + " () " + sort +
             " (! " + n + " :next " + n + ".n))";
    }
    out += "\n";
  }
  return out;
}

std::string vmt(const SystemText& s, const std::string& param_sort = "Bool") {
  std::string frozen = "true", annotations;
  std::istringstream in(s.params);
  std::string p;
  while (in >> p) {
    frozen = "(and " + frozen + " (= " + p + ".n " + p + "))";
    annotations += "(define-fun par_" + p + " () " + param_sort + " (! " + p + " :param true))\n";
  }
  // Sorted state names: "name:Sort".
  std::string decls;
  std::istringstream st(s.state);
  std::string v;
  while (st >> v) {
    const size_t colon = v.find(':');
    decls += decl(v.substr(0, colon), v.substr(colon + 1), true);
  }
  std::istringstream ins(s.inputs);
  while (ins >> v) {
    const size_t colon = v.find(':');
    decls += decl(v.substr(0, colon), v.substr(colon + 1), false);
  }
  return decls + decl(s.params, param_sort, true) + annotations + "(define-fun i () Bool (! " +
         s.init + " :init true))\n(define-fun t () Bool (! (and " + frozen + " " + s.trans +
         ") :trans true))\n(define-fun p () Bool (! " + s.prop +
         " :invar-property 0))\n(assert true)\n";
}

class Param : public ::testing::Test {
 protected:
  Param() : solver(config, false), tm(solver.get_term_manager()) {}

  // A fresh model manager over the text, with the extra initial constraint.
  struct Run {
    explicit Run(TermManager* tm) : mm(tm) {}
    ModelManager mm;
    OptionsManager om;
    Logger logger;
    std::unique_ptr<Prover> prover;
  };

  std::unique_ptr<Run> load(const std::string& text, int mode,
                            const std::vector<std::pair<std::string, std::string>>& opts = {},
                            const Term_* extra_init = nullptr) {
    auto r = std::make_unique<Run>(tm);
    SmtModelParser parser(r->logger, tm, r->om);
    std::istringstream in(text);
    parser.parse(in);
    TransitionSystem ts(tm);
    for (const auto& [c, n] : parser.statevars) ts.add_state_var(c, n);
    ts.set_init(extra_init == nullptr ? parser.init : tm->make_and(parser.init, extra_init));
    ts.set_trans(parser.trans);
    for (const Property& p : parser.properties) ts.add_property(p.formula, p.property_kind);
    for (const Term_* p : parser.params) ts.add_parameter(p);
    params = parser.params;
    r->mm.init(ts);
    for (const auto& [name, value] : opts) {
      const size_t dot = name.find('.');
      r->om.set_option(name.substr(0, dot), name.substr(dot + 1), value);
    }
    r->om.update_options(r->mm.get_features());
    r->prover.reset(new_ic3_prover(&r->logger, &r->mm, &r->om, mode));
    return r;
  }

  // The final region of a parametric run that ends with "holds".
  const Term_* region_of(Run& r) {
    EXPECT_EQ(r.prover->prove(0), l_True);
    CubeList inv;
    EXPECT_TRUE(r.prover->get_final_invariant(inv));
    EXPECT_EQ(inv.size(), 1u);
    EXPECT_EQ(inv.empty() ? 0u : inv[0].size(), 1u);
    return inv.empty() || inv[0].empty() ? nullptr : lit_term(tm, inv[0][0]);
  }

  // Every valuation of the parameters, in counting order.
  void for_each_valuation(const std::function<void(const Valuation&, const Term_*)>& f) {
    const size_t n = params.size();
    for (uint32_t bits = 0; bits < (1u << n); ++bits) {
      Valuation v;
      const Term_* fixed = tm->true_term;
      for (size_t i = 0; i < n; ++i) {
        const bool value = ((bits >> i) & 1) != 0;
        v[params[i]] = value;
        fixed = tm->make_and(fixed, value ? params[i] : tm->make_not(params[i]));
      }
      f(v, fixed);
    }
  }

  // Mode 0 with the parameters fixed: true when the property holds.
  bool holds_with(const std::string& text, const Term_* fixed) {
    auto r = load(text, ProverMode::CONCRETE, {}, fixed);
    const lbool v = r->prover->prove(0);
    EXPECT_NE(v, l_Undef);
    return v == l_True;
  }

  Configuration config;
  brox::Environment solver;
  TermManager* tm;
  TermList params;
};

// a and (b or not c) lets the third bit be set.
const SystemText kChain{"s0:Bool s1:Bool s2:Bool",
                        "a b c",
                        "",
                        "(and (not s0) (not s1) (not s2))",
                        "(and (= s0.n true) (= s1.n (and s0 a)) (= s2.n (and s1 (or b (not c)))))",
                        "(not s2)"};
// A token passes from station i to i + 1 only where e(i+1) is on.
const SystemText kRing{"t0:Bool t1:Bool t2:Bool t3:Bool",
                       "e1 e2 e3 e0",
                       "",
                       "(and t0 (not t1) (not t2) (not t3))",
                       "(and (= t0.n (and t0 (not e1))) (= t1.n (or (and t0 e1) (and t1 (not e2))))"
                       " (= t2.n (or (and t1 e2) (and t2 (not e3)))) (= t3.n (or (and t2 e3) t3)))",
                       "(not t3)"};
// A real buffer: g bounds the pushes, h the pops; k does nothing.
const SystemText kBuffer{"cnt:Real",
                         "g h k",
                         "put:Bool take:Bool",
                         "(= cnt 0)",
                         "(ite (and put (or (not g) (< cnt 2))) (= cnt.n (+ cnt 1)) (ite (and take "
                         "(or (not h) (> cnt 0))) "
                         "(= cnt.n (- cnt 1)) (= cnt.n cnt)))",
                         "(and (<= 0 cnt) (<= cnt 2))"};
// Six parameters: (p1 and p2) or (p3 and not p4) or (p5 and p6) is bad.
const SystemText kSix{"x:Bool y:Bool",
                      "p1 p2 p3 p4 p5 p6",
                      "",
                      "(and (not x) (not y))",
                      "(and (= x.n true) (= y.n (and x (or (and p1 p2) (and p3 (not p4)) "
                      "(and p5 p6)))))",
                      "(not y)"};

// An integer counter that steps by 2 under a and by 1 under b and stops
// at 6: it reaches 3 exactly when b is on.
const SystemText kSteps{
    "n:Int",        "a b", "", "(= n 0)", "(= n.n (ite (>= n 6) n (+ n (ite a 2 0) (ite b 1 0))))",
    "(not (= n 3))"};
// The buffer over integers.
const SystemText kIntBuffer{"m:Int",
                            "g h k",
                            "put:Bool take:Bool",
                            "(= m 0)",
                            "(ite (and put (or (not g) (< m 2))) (= m.n (+ m 1)) (ite (and take "
                            "(or (not h) (> m 0))) "
                            "(= m.n (- m 1)) (= m.n m)))",
                            "(and (<= 0 m) (<= m 2))"};

// Off a, any initial w is allowed: the initial states violate w = 0
// exactly when a is off.
const SystemText kInitial{"w:Int", "a", "", "(=> a (= w 0))", "(= w.n w)", "(= w 0)"};

TEST_F(Param, RegionsAreExactForEveryBooleanValuation) {
  const struct {
    const SystemText* system;
    int mode;
  } cases[] = {{&kChain, 2},  {&kChain, 3},     {&kRing, 2},   {&kRing, 3},
               {&kBuffer, 2}, {&kBuffer, 3},    {&kSix, 2},    {&kSix, 3},
               {&kSteps, 3},  {&kIntBuffer, 3}, {&kInitial, 3}};
  for (const auto& c : cases) {
    const std::string text = vmt(*c.system);
    auto r = load(text, c.mode);
    const Term_* region = region_of(*r);
    ASSERT_NE(region, nullptr);
    for_each_valuation([&](const Valuation& v, const Term_* fixed) {
      EXPECT_EQ(eval(tm, region, v), holds_with(text, fixed))
          << c.system->trans << " mode " << c.mode << " at " << fixed->to_shallow_str();
    });
  }
}

TEST_F(Param, EveryValuationBadOrNoParameterIsAViolation) {
  // Without parameters every bad region is false; with them, a property
  // that fails whatever they are leaves no region.
  const SystemText no_params{"s:Bool", "", "", "(not s)", "(= s.n true)", "(not s)"};
  const SystemText all_bad{"s:Bool", "a", "", "(not s)", "(= s.n true)", "(not s)"};
  const SystemText safe{"s:Bool", "", "", "(not s)", "(= s.n s)", "(not s)"};
  for (int mode : {2, 3}) {
    EXPECT_EQ(load(vmt(no_params), mode)->prover->prove(0), l_False);
    EXPECT_EQ(load(vmt(all_bad), mode)->prover->prove(0), l_False);
    auto r = load(vmt(safe), mode);
    EXPECT_EQ(region_of(*r), tm->true_term);
  }
}

// x starts anywhere up to 10, grows by p at every step and must stay at
// most 10: safe exactly when p <= 0.
std::string real_counter() {
  return "(declare-fun x () Real)(declare-fun x.n () Real)(define-fun sx () Real (! x :next x.n))"
         "(declare-fun p () Real)(declare-fun p.n () Real)(define-fun sp () Real (! p :next p.n))"
         "(define-fun pp () Real (! p :param true))"
         "(define-fun i () Bool (! (and (<= 0 x) (<= x 10)) :init true))"
         "(define-fun t () Bool (! (and (= p.n p) (= x.n (+ x p))) :trans true))"
         "(define-fun q () Bool (! (<= x 10) :invar-property 0))(assert true)\n";
}

TEST_F(Param, RealStepRegionIsTheNonPositiveSteps) {
  auto r = load(real_counter(), ProverMode::PARAM);
  const Term_* region = region_of(*r);
  ASSERT_NE(region, nullptr);
  const Term_* p = params.at(0);
  const Term_* expected = tm->make_leq(p, tm->make_number(0));
  // Our own solver on the equivalence, and z3 on it and on the system
  // restricted to the region.
  solver.push_backtrack_point();
  solver.assert_formula(tm->make_not(tm->make_iff(region, expected)));
  EXPECT_EQ(solver.check(), 0) << region->to_shallow_str();
  solver.pop_backtrack_point();
  if (!testing::have_z3()) GTEST_SKIP() << "z3 not installed";
  std::ostringstream text;
  text << outterm(tm, region);
  const std::string reg = text.str();
  EXPECT_EQ(testing::z3_answer("(declare-fun p () Real)(assert (not (= " + reg +
                               " (<= p 0))))(check-sat)\n"),
            "unsat\n");
  // Restricted to the region, x <= 10 is an inductive invariant: none of
  // initiation, consecution or the property can fail.
  const std::string inv = "(and (<= x 10) " + reg + ")";
  const std::string restricted =
      "(set-option :timeout 20000)(declare-fun p () Real)(declare-fun x () Real)"
      "(declare-fun y () Real)(define-fun inv ((x Real)) Bool " +
      inv +
      ")"
      "(assert (or (and (<= 0 x) (<= x 10) " +
      reg +
      " (not (inv x)))"
      " (and (inv x) (= y (+ x p)) (not (inv y))) (and (inv x) (> x 10))))(check-sat)\n";
  EXPECT_EQ(testing::z3_answer(restricted), "unsat\n");
}

// A parameter of a sort the mode does not take, or a model the mode does
// not take, is refused with the mode's message.
TEST_F(Param, RefusalsOfParameterSortsAndModels) {
  const std::string int_counter =
      "(declare-fun n () Int)(declare-fun n.n () Int)(define-fun sn () Int (! n :next n.n))"
      "(define-fun i () Bool (! (= n 0) :init true))"
      "(define-fun t () Bool (! (= n.n (+ n 1)) :trans true))"
      "(define-fun q () Bool (! (<= 0 n) :invar-property 0))(assert true)\n";
  const struct {
    std::string text;
    int mode;
    std::vector<std::pair<std::string, std::string>> opts;
    const char* message;
  } cases[] = {
      {real_counter(),
       2,
       {{"ic3param.param_monotonic", "true"}},
       "non-Boolean parameters incompatible with monotonic option"},
      {real_counter(), 3, {}, "Only Boolean parameters allowed with implicit abstraction"},
      {int_counter, 2, {}, "model features incompatible with parameter synthesis"},
  };
  for (const auto& c : cases) {
    std::string what;
    try {
      load(c.text, c.mode, c.opts)->prover->prove(0);
    } catch (const Exception& e) {
      what = e.what();
    }
    EXPECT_EQ(what, c.message);
  }
}

// A ":param" annotation whose value is not "true" is disregarded with a
// warning: the variable stays an ordinary state variable.
TEST_F(Param, ParamAnnotationNotTrueOnlyWarns) {
  std::string text = vmt(kChain);
  const std::string annotation = "(! a :param true)";
  text.replace(text.find(annotation), annotation.size(), "(! a :param false)");
  Logger logger;
  std::ostringstream log;
  logger.out = &log;
  logger.verbosity = 2;
  logger.enable_section("IC3");
  OptionsManager om;
  SmtModelParser parser(logger, tm, om);
  std::istringstream in(text);
  parser.parse(in);
  EXPECT_NE(log.str().find("WARNING: ignoring :param annotation with value false"),
            std::string::npos);
  ASSERT_EQ(parser.params.size(), 2u);
  for (const Term_* p : parser.params) EXPECT_NE(p->to_shallow_str(), "a");
}

// Records the bad regions it is told and answers false once it has seen
// `stop_after` of them.
struct Recorder : Prover::ParamRegionCallback {
  bool operator()(const Term_* region) override {
    regions.push_back(region);
    return regions.size() != stop_after;
  }
  bool operator()(int bound) override {
    layers.push_back(bound);
    return true;
  }
  TermList regions;
  std::vector<int> layers;
  size_t stop_after = 0;
};

TEST_F(Param, CallbackSeesEachBadRegionOnceAndCanStop) {
  const std::string text = vmt(kSix);
  auto r = load(text, ProverMode::PARAM);
  std::ostringstream log;
  r->logger.out = &log;
  r->logger.verbosity = 3;
  r->logger.enable_section("IC3");
  Recorder rec;
  ASSERT_TRUE(r->prover->set_param_region_callback(&rec));
  const Term_* region = region_of(*r);
  ASSERT_FALSE(rec.regions.empty());
  // Each bad region is new, lies outside the final region, and together
  // they are its complement.
  size_t logged = 0;
  for (size_t at = log.str().find("blocked bad region: "); at != std::string::npos;
       at = log.str().find("blocked bad region: ", at + 1)) {
    ++logged;
  }
  EXPECT_EQ(logged, rec.regions.size());
  for_each_valuation([&](const Valuation& v, const Term_*) {
    size_t inside = 0;
    for (const Term_* bad : rec.regions) inside += eval(tm, bad, v) ? 1 : 0;
    EXPECT_EQ(inside == 0, eval(tm, region, v));
  });
  for (size_t i = 0; i < rec.regions.size(); ++i) {
    for (size_t j = 0; j < i; ++j) EXPECT_NE(rec.regions[i], rec.regions[j]);
  }
  // A false answer stops the search at once.
  auto stopped = load(text, ProverMode::PARAM);
  Recorder first;
  first.stop_after = 1;
  stopped->prover->set_param_region_callback(&first);
  EXPECT_THROW(stopped->prover->prove(0), ParamCexHandler::interrupted);
  EXPECT_EQ(first.regions.size(), 1u);
  // Provers without parameter synthesis take no callback.
  EXPECT_FALSE(load(text, ProverMode::CONCRETE)->prover->set_param_region_callback(&rec));
}

// The first cube's parameter literals give the bad regions; the final
// region keeps the clauses no shorter one subsumes.
TEST_F(Param, BooleanRegionsFromFirstCubes) {
  auto r = load(vmt(kChain), ProverMode::PARAM);
  const Term_* a = params[0];
  const Term_* b = params[1];
  const Term_* s0 = r->mm.statevars()[0];
  const TheoryLit na(a, true), nb(b, true);
  // Same truth value in every valuation of the parameters.
  auto same = [&](const Term_* x, const Term_* y) {
    bool equal = true;
    for_each_valuation([&](const Valuation& v, const Term_*) {
      equal = equal && eval(tm, x, v) == eval(tm, y, v);
    });
    return equal;
  };
  for (bool longer_first : {false, true}) {
    ParamRegionExtractor x(&r->mm, &r->om);
    x.initialize(r->mm.properties()[0].formula, params);
    EXPECT_TRUE(x.is_bool_params());
    const CubeList one{{na, TheoryLit(s0)}}, two{{na, nb}};
    const Term_* first = x.extract_region(longer_first ? two : one, true);
    EXPECT_TRUE(same(first, longer_first ? tm->make_or(a, b) : a));
    const Term_* second = x.extract_region(longer_first ? one : two, true);
    // The final region drops the subsumed clause; the current one is every
    // constraint.
    EXPECT_EQ(x.get_region(false), a);
    EXPECT_EQ(x.get_region(true), tm->make_and(first, second));
  }
  EXPECT_TRUE(preg_lt(FrameCube(Cube{na}), FrameCube(Cube{TheoryLit(a)})));
  EXPECT_FALSE(preg_lt(FrameCube(Cube{na}), FrameCube(Cube{na})));
  // Monotonic parameters: only the false ones are taken, so a cube with
  // every parameter true blocks everything.
  r->om.ic3param.param_monotonic = true;
  ParamRegionExtractor mono(&r->mm, &r->om);
  mono.initialize(r->mm.properties()[0].formula, params);
  EXPECT_TRUE(same(mono.extract_region({{na, TheoryLit(b)}}, true), a));
  EXPECT_TRUE(same(mono.extract_region({{TheoryLit(a), TheoryLit(b)}}, true), tm->false_term));
  // No parameters: every region is false.
  ParamRegionExtractor none(&r->mm, &r->om);
  none.initialize(r->mm.properties()[0].formula, {});
  EXPECT_TRUE(same(none.extract_region({{TheoryLit(s0)}}, true), tm->false_term));
  EXPECT_EQ(none.get_region(false), tm->false_term);
}

// Real parameters: the other variables of a cube are projected away, by
// Fourier-Motzkin or, with a disequality, by quantifier elimination.
TEST_F(Param, RealRegionsProjectTheCube) {
  auto r = load(real_counter(), ProverMode::PARAM);
  const Term_* p = params[0];
  const Term_* x = r->mm.statevars()[0] == p ? r->mm.statevars()[1] : r->mm.statevars()[0];
  ParamRegionExtractor ex(&r->mm, &r->om);
  ex.initialize(r->mm.properties()[0].formula, params);
  EXPECT_FALSE(ex.is_bool_params());
  const Term_* one = tm->make_number(1);
  // x <= p and 1 <= x: bad exactly when 1 <= p.
  const Term_* c1 =
      ex.extract_region({{TheoryLit(tm->make_leq(x, p)), TheoryLit(tm->make_leq(one, x))}}, true);
  // The same with x != 3 besides.
  const Term_* c2 =
      ex.extract_region({{TheoryLit(tm->make_leq(x, p)), TheoryLit(tm->make_leq(one, x)),
                          TheoryLit(tm->make_equal(x, tm->make_number(3)), true)}},
                        true);
  for (const Term_* c : {c1, c2}) {
    solver.push_backtrack_point();
    solver.assert_formula(tm->make_not(tm->make_iff(c, tm->make_not(tm->make_leq(one, p)))));
    EXPECT_EQ(solver.check(), 0) << c->to_shallow_str();
    solver.pop_backtrack_point();
  }
  EXPECT_EQ(ex.get_region(true), tm->make_and(c1, c2));
}

// The two-step unrolling of the real counter shows every positive step
// bad. Each projection of its models needs two pivots (x at step 0 between
// its bounds): a limit of 1 cuts it short, leaving the region as it was.
TEST_F(Param, TracePivotLimitCutsTheProjectionShort) {
  const struct {
    const char* maxpiv;
    bool cut;
  } cases[] = {{"0", false}, {"1", true}, {"50", false}};
  for (const auto& c : cases) {
    auto r = load(
        real_counter(), ProverMode::PARAM,
        {{"ic3param.param_blktrace_maxlen", "5"}, {"ic3param.param_blktrace_maxpiv", c.maxpiv}});
    ParamRegionExtractor ex(&r->mm, &r->om);
    ex.initialize(r->mm.properties()[0].formula, params);
    const Term_* blocking = ex.extract_region({{}, {}}, false);
    if (c.cut) {
      EXPECT_EQ(blocking, nullptr) << c.maxpiv;
      EXPECT_EQ(ex.get_region(true), tm->true_term);
      continue;
    }
    ASSERT_NE(blocking, nullptr) << c.maxpiv;
    solver.push_backtrack_point();
    solver.assert_formula(
        tm->make_not(tm->make_iff(blocking, tm->make_leq(params[0], tm->make_number(0)))));
    EXPECT_EQ(solver.check(), 0) << c.maxpiv << " " << blocking->to_shallow_str();
    solver.pop_backtrack_point();
  }
}

// Monotonic parameters: switching one off never helps. Bad exactly when
// g1 is off or both g2 and g3 are.
const SystemText kGuards{"x0:Bool x1:Bool x2:Bool",
                         "g1 g2 g3",
                         "",
                         "(and (not x0) (not x1) (not x2))",
                         "(and (= x0.n true) (= x1.n (and x0 (not g1))) "
                         "(= x2.n (and x0 (not g2) (not g3))))",
                         "(and (not x1) (not x2))"};

TEST_F(Param, MonotonicBoundsAndLayers) {
  const struct {
    bool layering;
    const char* atmost;
    std::vector<int> layers;  // the layers told to the callback; empty: none
    int checked_up_to;        // valuations with at most this many false
  } cases[] = {
      {true, "-1", {0, 1, 2, 3}, 3}, {true, "0", {0}, 0}, {true, "1", {1}, 1},
      {true, "3", {1, 2, 3}, 3},     {false, "1", {}, 1}, {false, "-1", {}, 3},
  };
  const std::string text = vmt(kGuards);
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> opts{
        {"ic3param.param_monotonic", "true"},
        {"ic3param.param_monotonic_layering", c.layering ? "true" : "false"}};
    // No bound is the default, which the option cannot be given back.
    if (std::string(c.atmost) != "-1")
      opts.emplace_back("ic3param.param_monotonic_atmost", c.atmost);
    auto r = load(text, ProverMode::PARAM, opts);
    Recorder rec;
    r->prover->set_param_region_callback(&rec);
    const Term_* region = region_of(*r);
    ASSERT_NE(region, nullptr);
    if (c.layering) {
      // Layers run in order from the first bound, and stop early when the
      // learnt clauses already prove the rest.
      ASSERT_FALSE(rec.layers.empty());
      EXPECT_LE(rec.layers.size(), c.layers.size()) << c.atmost;
      for (size_t i = 0; i < rec.layers.size(); ++i) EXPECT_EQ(rec.layers[i], c.layers[i]);
      CubeList trace;
      EXPECT_EQ(r->prover->get_counterexample_trace(trace), -2);
    } else {
      EXPECT_TRUE(rec.layers.empty());
    }
    if (std::string(c.atmost) == "0") {
      EXPECT_EQ(region, tm->true_term);
    }
    for_each_valuation([&](const Valuation& v, const Term_* fixed) {
      int off = 0;
      for (const Term_* p : params) off += v.find(p)->second ? 0 : 1;
      if (off > c.checked_up_to) return;
      EXPECT_EQ(eval(tm, region, v), holds_with(text, fixed))
          << "atmost " << c.atmost << " at " << fixed->to_shallow_str();
    });
  }
}

// Voters over faults f_i, each possible only where g_i is off: ok falls
// once k faults are on at once, so the property holds exactly where fewer
// than k parameters are off. Under a layer's bound the clause ok alone
// implies the property; later layers must still find the rest. The same
// voter counting its failures in an integer runs under implicit
// abstraction.
TEST_F(Param, LayersFindEveryValuationOfAVoter) {
  const std::string a = "(and f1 (not g1))", b = "(and f2 (not g2))", c = "(and f3 (not g3))";
  const std::string at_least[] = {
      "(or " + a + " " + b + " " + c + ")",
      "(or (and " + a + " " + b + ") (and " + a + " " + c + ") (and " + b + " " + c + "))",
      "(and " + a + " " + b + " " + c + ")"};
  for (int k = 1; k <= 3; ++k) {
    for (const bool counted : {false, true}) {
      const SystemText voter = counted
                                   ? SystemText{"fails:Int",
                                                "g1 g2 g3",
                                                "f1:Bool f2:Bool f3:Bool",
                                                "(= fails 0)",
                                                "(= fails.n (ite " + at_least[k - 1] + " 1 fails))",
                                                "(= fails 0)"}
                                   : SystemText{"ok:Bool",
                                                "g1 g2 g3",
                                                "f1:Bool f2:Bool f3:Bool",
                                                "ok",
                                                "(= ok.n (and ok (not " + at_least[k - 1] + ")))",
                                                "ok"};
      auto r = load(
          vmt(voter), counted ? ProverMode::ABSTRACT_PARAM : ProverMode::PARAM,
          {{"ic3param.param_monotonic", "true"}, {"ic3param.param_monotonic_layering", "true"}});
      const Term_* region = region_of(*r);
      ASSERT_NE(region, nullptr);
      for_each_valuation([&](const Valuation& v, const Term_* fixed) {
        int off = 0;
        for (const Term_* p : params) off += v.find(p)->second ? 0 : 1;
        EXPECT_EQ(eval(tm, region, v), off < k)
            << k << " of 3 at " << fixed->to_shallow_str() << (counted ? " counted" : "");
      });
    }
  }
}

}  // namespace
}  // namespace brox::ic3
