// The formula rewriters: monitors for temporal parts that read inputs or
// next(), and the conversion of invariant shapes into INVARSPEC.

#include "korvu/core/wff/rewriters/MasterWffRewriter.h"

#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

// Every test starts from three boolean state variables and one boolean input, with a new monitor
// layer and an empty flat hierarchy. The rewriter reports through three channels: the returned
// formula, the returned property kind and the sections it adds to the hierarchy. The tests go
// through rewrite() and then read the hierarchy back.
class WffRewriterTest : public SymbTestEnv {
 protected:
  void SetUp() override {
    SymbTestEnv::SetUp();
    x = state("x", boolean());
    y = state("y", boolean());
    i = input("i", boolean());
    init_ok = state("init_ok", boolean());
    master = MasterWffRewriter_create(env);
    monitors = SymbTable_create_layer(st, "monitors", SYMB_LAYER_POS_DEFAULT);
    fh = CompileSvc_fh_create(st);
  }
  void TearDown() override {
    // Destroying the hierarchy still takes the symbol table, so this has to come before the base
    // class tears down its environment.
    CompileSvc_fh_destroy(st, fh);
    MasterWffRewriter_destroy(master);
    SymbTestEnv::TearDown();
  }

  // Rewrites and returns (property text, kind).
  std::pair<std::string, int> rewrite(node_ptr property, int spec, WffRewriterExpectedProperty kind,
                                      WffRewriteMethod method = WFF_REWRITE_METHOD_STANDARD,
                                      bool init_value = true) {
    // The pair carries the rewritten formula first and the property kind second, stored as an
    // integer in a pointer. Both are read before the pair is destroyed. The node stays in result,
    // so a test can compare it by identity and not just by its text.
    Pair_ptr p = MasterWffRewriter_rewrite_formula(master, st, method, kind, monitors, fh, property,
                                                   spec, init_value, false);
    result = static_cast<node_ptr>(Pair_get_first(p));
    std::pair<std::string, int> out{print(result), PTR_TO_INT(Pair_get_second(p))};
    Pair_destroy(p);
    return out;
  }
  std::vector<std::string> texts(const std::vector<node_ptr>& v) {
    std::vector<std::string> out;
    for (node_ptr n : v) out.push_back(print(n));
    return out;
  }
  // Views the public handle as the test's own hierarchy type, whose vectors expose the sections.
  // This holds only while CompileSvc_fh_create hands out such an object in the test build.
  TestFlatHierarchy* sections() { return reinterpret_cast<TestFlatHierarchy*>(fh); }
  std::string monitor_name() {
    // Reports the first declared variable only, so it suits formulas that need a single monitor.
    // With no variable it gives an empty string, because front() on an empty vector is undefined.
    return sections()->vars.empty() ? "" : print(sections()->vars.front());
  }

  node_ptr x, y, i, init_ok;
  node_ptr result = nullptr;
  MasterWffRewriter_ptr master = nullptr;
  SymbLayer_ptr monitors = nullptr;
  FlatHierarchy_ptr fh = nullptr;
};

TEST_F(WffRewriterTest, InputUnderATemporalOperatorGetsAMonitor) {
  node_ptr prop = find(G, find(IMPLIES, i, x));
  auto [text, kind] = rewrite(prop, LTLSPEC, WFF_REWRITER_REWRITE_INPUT_NEXT);
  const std::string m = monitor_name();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the name is left open, and the later expectations use the name as found.
  EXPECT_EQ(m.rfind("__WFF_MONITOR_", 0), 0u) << m;
  EXPECT_EQ(text, " G " + m);
  EXPECT_EQ(kind, LTLSPEC);
  // The definition goes into TRANS because the operand reads an input. G (i -> x) becomes G m,
  // with m equal to i -> x at every step.
  EXPECT_EQ(texts(sections()->trans), (std::vector<std::string>{"(" + m + " <-> (i -> x))"}));
  EXPECT_TRUE(sections()->init.empty());
  EXPECT_TRUE(SymbTable_is_symbol_state_var(st, sections()->vars.front()));
  EXPECT_TRUE(SymbLayer_is_symbol_in_layer(monitors, sections()->vars.front()));
}

TEST_F(WffRewriterTest, DeadlockFreeMethodLooksOneStepAhead) {
  node_ptr prop = find(G, find(IMPLIES, i, x));
  // With this method the monitor holds the operand's value from the step just taken: next(m)
  // equals i -> x of the current step. The property therefore asks for X m. No step precedes the
  // first state, so INIT has to fix m there, and init_value true gives m itself.
  auto [text, kind] = rewrite(prop, LTLSPEC, WFF_REWRITER_REWRITE_INPUT_NEXT,
                              WFF_REWRITE_METHOD_DEADLOCK_FREE, true);
  const std::string m = monitor_name();
  EXPECT_EQ(text, " G ( X " + m + ")");
  EXPECT_EQ(texts(sections()->init), (std::vector<std::string>{m}));
  EXPECT_EQ(texts(sections()->trans), (std::vector<std::string>{"(next(" + m + ") <-> (i -> x))"}));
}

TEST_F(WffRewriterTest, StateOnlyPropertyComesBackUnchanged) {
  node_ptr prop = find(G, find(IMPLIES, y, x));
  rewrite(prop, LTLSPEC, WFF_REWRITER_REWRITE_INPUT_NEXT);
  // Without an input or a next() there is nothing to monitor, so the very same node has to come
  // back, not an equal copy.
  EXPECT_EQ(result, prop);
  EXPECT_TRUE(sections()->vars.empty());
}

TEST_F(WffRewriterTest, InvariantShapesBecomeInvarspec) {
  // The premise of an implication moves into the model, and what it reads decides the section. A
  // plain state formula such as init_ok goes to INIT, G y over a state variable goes to INVAR, and
  // G i over an input goes to TRANS. A disjunction with a negated premise counts as that
  // implication, in either order.
  struct Case {
    const char* what;
    node_ptr property;
    const char* invariant;
    std::vector<std::string> init, invar, trans;
  } cases[] = {
      {"G p", find(G, x), "x", {}, {}, {}},
      {"premise -> G p", find(IMPLIES, init_ok, find(G, x)), "x", {"init_ok"}, {}, {}},
      {"G a -> G p", find(IMPLIES, find(G, y), find(G, x)), "x", {}, {"y"}, {}},
      {"G i -> G p", find(IMPLIES, find(G, i), find(G, x)), "x", {}, {}, {"i"}},
      {"!premise | G p", find(OR, find(NOT, init_ok), find(G, x)), "x", {"init_ok"}, {}, {}},
      {"G p | !premise", find(OR, find(G, x), find(NOT, init_ok)), "x", {"init_ok"}, {}, {}},
      {"G a & G p", find(AND, find(G, y), find(G, x)), "(y & x)", {}, {}, {}},
      {"G (a & G p)", find(G, find(AND, y, find(G, x))), "(y & x)", {}, {}, {}},
  };
  for (const Case& c : cases) {
    TestFlatHierarchy* s = sections();
    // The cases share one hierarchy. Without clearing, the constraints of an earlier premise would
    // show up in the comparison for the next one.
    s->init.clear();
    s->invar.clear();
    s->trans.clear();
    auto [text, kind] = rewrite(c.property, LTLSPEC, WFF_REWRITER_LTL_2_INVAR);
    EXPECT_EQ(kind, INVARSPEC) << c.what;
    EXPECT_EQ(text, c.invariant) << c.what;
    EXPECT_EQ(texts(s->init), c.init) << c.what;
    EXPECT_EQ(texts(s->invar), c.invar) << c.what;
    EXPECT_EQ(texts(s->trans), c.trans) << c.what;
  }
}

TEST_F(WffRewriterTest, OtherShapesAreRewrittenAsUsual) {
  node_ptr eventually = find(F, x);
  auto [text, kind] = rewrite(eventually, LTLSPEC, WFF_REWRITER_LTL_2_INVAR);
  // F x is no invariant, so asking for the conversion changes neither the node nor its kind.
  EXPECT_EQ(result, eventually);
  EXPECT_EQ(kind, LTLSPEC);
  // A top-level conjunction with an invariant part is an ordinary property.
  node_ptr conj = find(AND, y, find(G, x));
  // In y & G x the left part speaks of the first state alone, while an invariant speaks of every
  // reachable state. G y & G x above has no such part and does convert.
  auto [text2, kind2] = rewrite(conj, LTLSPEC, WFF_REWRITER_LTL_2_INVAR);
  EXPECT_EQ(result, conj);
  EXPECT_EQ(kind2, LTLSPEC);
}

TEST_F(WffRewriterTest, BoundedOperatorsKeepTheirBounds) {
  node_ptr bound = find(TWODOTS, num(1), num(3));
  // A bounded binary operator keeps its two operands in a CONS on the left and its bounds on the
  // right. The operands are rewritten one by one: i gives way to a monitor, while x and the bounds
  // stay the same nodes.
  node_ptr prop = find(BOUNDED_U, find(CONS, i, x), bound);
  rewrite(prop, LTLSPEC, WFF_REWRITER_REWRITE_INPUT_NEXT);
  ASSERT_EQ(node_get_type(result), BOUNDED_U);
  EXPECT_EQ(cdr(result), bound);
  EXPECT_EQ(cdr(car(result)), x);
  EXPECT_EQ(car(car(result)), sections()->vars.front());
}

TEST_F(WffRewriterTest, InvarspecWithNextIsMonitoredWhole) {
  // There is no temporal operator here to separate the next() from the rest, so one monitor stands
  // for the whole comparison and its name becomes the invariant.
  node_ptr prop = find(EQUAL, next(x), y);
  auto [text, kind] = rewrite(prop, INVARSPEC, WFF_REWRITER_REWRITE_INPUT_NEXT);
  EXPECT_EQ(kind, INVARSPEC);
  EXPECT_EQ(text, monitor_name());
  EXPECT_EQ(texts(sections()->trans),
            (std::vector<std::string>{"(" + monitor_name() + " <-> next(x) = y)"}));
}

TEST_F(WffRewriterTest, UnknownIdentifierFailsTheCommandNotTheProcess) {
  node_ptr prop = find(G, find(AND, i, var("ghost")));
  // A false return means that the error came back to this recovery point instead of ending the
  // process.
  EXPECT_FALSE(
      ErrorMgr_protect(errmgr, [&] { rewrite(prop, LTLSPEC, WFF_REWRITER_REWRITE_INPUT_NEXT); }));
  EXPECT_NE(errors().find("Unknown identifier ghost is met during PROP REWRITE"),
            std::string::npos);
}

TEST_F(WffRewriterTest, WordOperatorsOverInputsGetAMonitor) {
  // Shifts and rotations combine their operands alike: each reads the input.
  for (int op : {LSHIFT, RSHIFT, LROTATE, RROTATE}) {
    SCOPED_TRACE(op);
    // A new hierarchy for each operator makes monitor_name() return the monitor of this round, not
    // that of the first.
    CompileSvc_fh_destroy(st, fh);
    fh = CompileSvc_fh_create(st);
    node_ptr prop = find(G, find(EQUAL, find(op, i, num(1)), x));
    auto [text, kind] = rewrite(prop, LTLSPEC, WFF_REWRITER_REWRITE_INPUT_NEXT);
    EXPECT_EQ(text, " G " + monitor_name());
    EXPECT_EQ(kind, LTLSPEC);
  }
}

TEST_F(WffRewriterTest, OneMonitorPerDistinctOperand) {
  // A subformula met again (bounded operators unfold into copies of their
  // operand, shared or not) reuses its monitor; a different one gets its own.
  node_ptr ix = find(AND, i, x);
  // find() returns the shared node for equal contents, while NodeMgr_new_node builds a separate
  // one. The last case thus shows that monitors are matched by structure and not by address.
  node_ptr ix_copy = NodeMgr_new_node(node_env_node_mgr(env), AND, i, x);
  struct Case {
    const char* what;
    node_ptr property;
    // Expected number of monitors. In the third case i & x occurs twice and i once, which makes
    // two distinct operands and so two monitors.
    size_t monitors;
  } cases[] = {
      {"G i & F i", find(AND, find(G, i), find(F, i)), 1},
      {"Z (x U i) & Z Z (x U i)",
       find(AND, find(Z, find(U, x, i)), find(Z, find(Z, find(U, x, i)))), 1},
      {"G (i & x) | X (i & x) | F i", find(OR, find(OR, find(G, ix), find(X, ix)), find(F, i)), 2},
      {"G (i & x) & F (a fresh copy of i & x)", find(AND, find(G, ix), find(F, ix_copy)), 1},
  };
  for (const Case& c : cases) {
    CompileSvc_fh_destroy(st, fh);
    fh = CompileSvc_fh_create(st);
    rewrite(c.property, LTLSPEC, WFF_REWRITER_REWRITE_INPUT_NEXT);
    EXPECT_EQ(sections()->vars.size(), c.monitors) << c.what;
    // Each monitor needs exactly one definition; a second one for a reused monitor would raise
    // this count above the number of variables.
    EXPECT_EQ(sections()->trans.size(), c.monitors) << c.what;
  }
}

TEST_F(WffRewriterTest, NextOverNoNextStateVariableStillGetsAMonitor) {
  // next() over a frozen variable or a constant reads no next-state
  // variable; the LTL tableau accepts no next() at all, so it must still be
  // taken out of the temporal operator.
  node_ptr f = frozen("f", boolean());
  node_ptr c = define("c", find(TRUE));
  struct Case {
    const char* what;
    node_ptr operand;
  } cases[] = {{"frozen", f}, {"constant define", c}, {"TRUE", find(TRUE)}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CompileSvc_fh_destroy(st, fh);
    fh = CompileSvc_fh_create(st);
    node_ptr prop = find(G, find(EQUAL, next(k.operand), x));
    auto [text, kind] = rewrite(prop, LTLSPEC, WFF_REWRITER_REWRITE_INPUT_NEXT);
    // Stops the test here if there is no single monitor, since monitor_name() would then not
    // identify the one the next line expects.
    ASSERT_EQ(sections()->vars.size(), 1u);
    EXPECT_EQ(text, " G " + monitor_name());
    EXPECT_EQ(kind, LTLSPEC);
  }
}
