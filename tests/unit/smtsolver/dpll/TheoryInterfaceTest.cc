// The theory-solver interface: the base answers, theory equalities, their
// propagation between solvers, interface equalities and combination chains.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/dpll/TheoryCombinationChain.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/dpll/TheoryEqPropagator.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/EqItpMap.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"
#include "unit/smtsolver/terms/error_text.h"

using brox::Term_;
using brox::TheoryEq;
using brox::TheoryLit;
using brox::TheorySolver;

namespace {

// Overrides nothing but the name, so the other calls made on it reach the answers of TheorySolver
// itself. The name is kept as a bare pointer, so the string must outlive the solver; the tests
// pass literals.
struct NamedSolver : TheorySolver {
  NamedSolver(brox::TermManager* m, const char* n) : TheorySolver(m), name(n) {}
  const char* get_name() const override { return name; }
  const char* name;
};

// Records the equalities it receives and refuses them when asked to.
struct Receiver : TheorySolver {
  // The log belongs to the test and is shared by several receivers, so its entries show the order
  // of delivery across solvers, not just within one. It must outlive the receivers that write to
  // it.
  Receiver(brox::TermManager* m, std::vector<std::string>* log, std::string n, bool refuse)
      : TheorySolver(m), log(log), name(std::move(n)), refuse(refuse) {}
  bool assume(TheoryEq* eq) override {
    // One entry per delivery: receiver "a" given the equality of x and y writes "a:x=y".
    log->push_back(name + ":" + eq->left->to_str() + "=" + eq->right->to_str());
    // The entry is already written when the answer is given, so a refused equality still shows up
    // in the log.
    return !refuse;
  }
  std::vector<std::string>* log;
  std::string name;
  bool refuse;
};

// Adds one to a counter of the test when it is destroyed, which makes the release of a proof
// visible. The counter is borrowed and must outlive the proof.
struct CountedProof : brox::proof::Proof {
  explicit CountedProof(int* deleted) : deleted(deleted) {}
  ~CountedProof() override { ++*deleted; }
  int* deleted;
};

// The same counting for equalities. Originals and copies share one counter, so a test that reads
// it must know which objects are still alive.
struct CountedEq : TheoryEq {
  CountedEq(const Term_* a, const Term_* b, int* deleted) : TheoryEq(a, b), deleted(deleted) {}
  ~CountedEq() override { ++*deleted; }
  // Hands the counter on to the copy. If the copy were a plain TheoryEq, the destruction of queued
  // equalities would go uncounted and the queue tests could not see it.
  TheoryEq* new_copy() const override { return new CountedEq(left, right, deleted); }
  int* deleted;
};

// Gives each test three integer constants and a Boolean one. The tests rely on x, y and z being
// declared in this order, because term ids decide which side of an equality comes first.
struct TheoryInterfaceTest : SolverFixture {
  TheoryInterfaceTest() {
    // The declarations must be read before the lookups below can find the constants. Only p has
    // another sort, which a later test uses to provoke a sort error.
    read(
        "(declare-fun x () Int) (declare-fun y () Int) (declare-fun z () Int)"
        "(declare-fun p () Bool)");
    x = con("x");
    y = con("y");
    z = con("z");
  }
  const Term_* x;
  const Term_* y;
  const Term_* z;
};

// A literal packs the atom and its sign into one word, with the sign in the lowest bit. Negating
// twice must therefore give back the same word, and both signs must unpack to the same atom.
TEST_F(TheoryInterfaceTest, LiteralIsTheAtomWordWithTheNegationBit) {
  const TheoryLit pos(x);
  const TheoryLit neg(x, true);
  // The atom's own word has a zero lowest bit, so setting the sign adds exactly one.
  EXPECT_EQ(pos.word() + 1, neg.word());
  EXPECT_EQ(pos.atom(), x);
  EXPECT_EQ(neg.atom(), x);
  EXPECT_TRUE(neg.negative());
  EXPECT_FALSE(pos.negative());
  EXPECT_EQ(~pos, neg);
  EXPECT_EQ(~neg, pos);
  EXPECT_TRUE(TheoryLit().empty());
  // Tables key literals by the word but hash them by the atom's structure,
  // the negation bit apart.
  EXPECT_EQ(brox::hsh::hash<TheoryLit>()(neg), (x->get_shape() << 1) | 1);
  // The shape is shifted to make room for the sign: a shape of 5 hashes to 10 for the positive
  // literal and to 11 for the negative one.
  EXPECT_EQ(brox::hsh::hash<TheoryLit>()(pos), x->get_shape() << 1);
}

// Two kinds of answers are checked: neutral values for questions a solver may leave unanswered,
// and exceptions for calls that make sense only after the solver has claimed a conflict, an
// implied literal, a lemma or some other ability.
TEST_F(TheoryInterfaceTest, BaseSolverAnswersWhatASolverWithoutTheFeatureAnswers) {
  NamedSolver s(&tm, "la");
  TheorySolver::LitList lits;
  EXPECT_STREQ(TheorySolver(&tm).get_name(), "");
  EXPECT_FALSE(s.is_euf_extension());
  EXPECT_FALSE(s.tell_atom(x).owned);
  EXPECT_FALSE(s.tell_atom(x).interested);
  // Accepting every literal and passing every check means that the base never reports a conflict,
  // which is why asking it for one further down is an error.
  EXPECT_TRUE(s.assume(TheoryLit(x)));
  EXPECT_TRUE(s.check(false));
  EXPECT_TRUE(s.get_next_implied().empty());
  EXPECT_FALSE(s.has_lemmas());
  EXPECT_EQ(s.get_model_value(x), nullptr);
  // The hint has its own "don't know" value, -1, where the model value uses null.
  EXPECT_EQ(s.get_model_value_hint(x), -1);
  EXPECT_FALSE(s.is_interesting_interface_equality(x, y));
  EXPECT_TRUE(s.get_stats().empty());
  EXPECT_EQ(s.get_external_proof(nullptr, nullptr), nullptr);
  EXPECT_FALSE(s.optimization_set(nullptr));
  EXPECT_FALSE(s.optimization_unset());
  EXPECT_FALSE(s.optimization_store_optimum());

  const Term_* atom = term("(= x y)");
  // The base refuses before it looks at the map.
  alignas(8) char map_space[8] = {};
  auto& no_map = *reinterpret_cast<brox::itp::EqItpMap*>(map_space);
  // Each entry pairs a call with the exact text it must throw. The lambdas capture by reference,
  // so the solver, the atom and the literal list must live until the loop has run. The last two
  // texts start with the solver's name, here "la".
  const std::vector<std::pair<std::function<void()>, std::string>> errors = {
      {[&] { s.retract_atom(atom); }, "can't retract atom: " + atom->to_shallow_str()},
      {[&] { s.get_conflict(lits); }, "can't be in conflict"},
      {[&] { s.get_conflict_proof(); }, "can't produce proofs"},
      {[&] { s.get_explanation(TheoryLit(atom), true, lits); }, "can't explain"},
      {[&] { s.get_implied_proof(TheoryLit(atom)); }, "can't produce proofs"},
      {[&] { s.get_lemma(lits); }, "can't generate lemmas"},
      {[&] { s.get_lemma_proof(nullptr); }, "can't produce proofs"},
      {[&] { s.retract_lemma(nullptr); }, "can't retract lemmas"},
      {[&] { s.build_abstract_model(); }, "can't build abstract model"},
      {[&] { s.equal_in_model(x, y); },
       "can't check equality of " + x->to_shallow_str() + " and " + y->to_shallow_str()},
      {[&] { s.is_alien(x); }, "can't detect alien terms"},
      {[&] { s.get_theory_interpolant(nullptr, nullptr); }, "la: interpolation not supported"},
      {[&] { s.split_mixed_proof(nullptr, nullptr, no_map); }, "la: proof splitting not supported"},
  };
  for (const auto& [call, text] : errors) {
    // Comparing the text also catches a call that returns normally, since error_of then yields a
    // text that matches no entry.
    EXPECT_EQ(error_of<TheorySolver::error>(call), text);
  }
}

// The logger lives on the stack and outlives the solver, whose destructor runs at the end of the
// inner block. A solver that deleted a logger it was merely given would free stack memory here.
TEST_F(TheoryInterfaceTest, ASharedLoggerIsNotDeletedByTheSolver) {
  brox::Logger shared;
  {
    NamedSolver s(&tm, "euf");
    s.set_logger(&shared);
    // Setting the logger again replaces one that was handed in, not one the solver made itself, so
    // this step must not delete anything either.
    s.set_logger(&shared);
    EXPECT_EQ(s.get_logger(), &shared);
  }
  shared.verbosity = 1;  // still alive: the sanitizer build would catch a free
  EXPECT_EQ(shared.verbosity, 1);
}

TEST_F(TheoryInterfaceTest, EqualityCopiesPutTheSmallerTermIdFirst) {
  // The table below is written for x having the smaller id. If that did not hold, its expected
  // sides would be wrong, so the test stops here.
  ASSERT_LT(x->get_id(), y->get_id());
  struct Case {
    const Term_* left;
    const Term_* right;
    const Term_* copy_left;
    const Term_* copy_right;
  };
  // Sides already in order, sides in reverse order, and the same term twice. For y, x the copy
  // must come back as x, y; for x, x there is nothing to swap.
  for (const Case& c : {Case{x, y, x, y}, Case{y, x, x, y}, Case{x, x, x, x}}) {
    TheoryEq eq(c.left, c.right);
    TheoryEq* copy = eq.new_copy();
    EXPECT_EQ(copy->left, c.copy_left);
    EXPECT_EQ(copy->right, c.copy_right);
    // The list starts with one literal, so the test can tell that explain leaves existing entries
    // alone as well as adding none.
    std::vector<TheoryLit> out{TheoryLit(x)};
    brox::dpll::proof::TheoryProof* p = nullptr;
    // A plain equality carries no explanation of its own: the answer is false, and neither the
    // list nor the proof pointer is touched.
    EXPECT_FALSE(copy->explain(out, &p));
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(p, nullptr);
    brox::destroy(copy);
  }
  // Destroying a null equality is allowed and does nothing. The cast gives the null pointer the
  // type that the call needs.
  brox::destroy(static_cast<TheoryEq*>(nullptr));
  EXPECT_EQ(TheoryEq(x, y).to_str(), "Teq(= " + x->to_str() + " " + y->to_str() + ")");
}

// Covers the three states of the propagator: direct delivery, holding, and delivery after a solver
// has left. The log is cleared between them so that each comparison stands alone.
TEST_F(TheoryInterfaceTest, PropagatorDeliversToEveryoneButTheOrigin) {
  std::vector<std::string> log;
  Receiver a(&tm, &log, "a", false);
  Receiver b(&tm, &log, "b", false);
  Receiver c(&tm, &log, "c", false);
  brox::TheoryEqPropagator prop;
  prop.subscribe(&a);
  prop.subscribe(&b);
  prop.subscribe(&c);
  TheoryEq eq(x, y);
  // The origin b already knows the equality and is skipped; the others get it in the order they
  // subscribed.
  EXPECT_TRUE(prop.propagate(&b, &eq));
  EXPECT_EQ(log, (std::vector<std::string>{"a:x=y", "c:x=y"}));

  // Held: equalities queue as copies and arrive in order at the flush.
  log.clear();
  prop.hold();
  TheoryEq eq2(y, z);
  // While held, propagate returns true, because no receiver has been asked yet. A refusal can come
  // to light only at the flush.
  EXPECT_TRUE(prop.propagate(&a, &eq));
  EXPECT_TRUE(prop.propagate(&c, &eq2));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(prop.queued(), 2u);
  // Flushing delivers the queue and also ends the hold, so a caller that wants to go on collecting
  // must call hold again.
  EXPECT_TRUE(prop.flush());
  EXPECT_FALSE(prop.is_held());
  EXPECT_EQ(prop.queued(), 0u);
  // Each queued copy keeps its own origin: x=y came from a and goes to b and c, then y=z came from
  // c and goes to a and b.
  EXPECT_EQ(log, (std::vector<std::string>{"b:x=y", "c:x=y", "a:y=z", "b:y=z"}));

  log.clear();
  prop.unsubscribe(&b);
  prop.unsubscribe(&b);  // absent: nothing
  // With b gone and a as the origin, c is the one receiver left.
  EXPECT_TRUE(prop.propagate(&a, &eq));
  EXPECT_EQ(log, (std::vector<std::string>{"c:x=y"}));

  EXPECT_TRUE(prop.flush());  // empty queue
}

// The two ways of delivery treat a refusal differently: a direct propagate ends at the first one,
// while a flush goes on to the end and reports the refusal in its result.
TEST_F(TheoryInterfaceTest, PropagatorStopsAtARefusalButFlushDeliversAll) {
  std::vector<std::string> log;
  Receiver a(&tm, &log, "a", true);
  Receiver b(&tm, &log, "b", false);
  Receiver c(&tm, &log, "c", true);
  brox::TheoryEqPropagator prop;
  // The casts give the braced list a single element type, without which the loop could not deduce
  // it.
  for (TheorySolver* s : {static_cast<TheorySolver*>(&a), static_cast<TheorySolver*>(&b),
                          static_cast<TheorySolver*>(&c)}) {
    prop.subscribe(s);
  }
  TheoryEq eq(x, y);
  // A null origin skips nobody, so a is asked first. It refuses, and b and c never hear of the
  // equality.
  EXPECT_FALSE(prop.propagate(nullptr, &eq));
  EXPECT_EQ(log, (std::vector<std::string>{"a:x=y"}));

  log.clear();
  prop.hold();
  prop.propagate(nullptr, &eq);
  prop.propagate(&b, &eq);
  EXPECT_FALSE(prop.flush());
  // The first queued equality has no origin and reaches a, b and c; the second came from b and
  // reaches a and c. The refusals by a and c cut neither delivery short, though the flush as a
  // whole answers false.
  EXPECT_EQ(log, (std::vector<std::string>{"a:x=y", "b:x=y", "c:x=y", "a:x=y", "c:x=y"}));
}

// A queued copy belongs to the propagator, which must destroy it once, either after delivering it
// or in its own destructor. The original eq stays with the test and is still alive at each count.
TEST_F(TheoryInterfaceTest, QueuedCopiesAreDestroyedByFlushAndByThePropagator) {
  std::vector<std::string> log;
  Receiver a(&tm, &log, "a", false);
  int deleted = 0;
  CountedEq eq(x, y, &deleted);
  {
    brox::TheoryEqPropagator prop;
    prop.subscribe(&a);
    prop.hold();
    prop.propagate(nullptr, &eq);
    prop.flush();
    // One copy was queued and delivered, so one destruction is counted.
    EXPECT_EQ(deleted, 1);
    prop.hold();
    prop.propagate(nullptr, &eq);
    prop.propagate(nullptr, &eq);
    // Two more copies now wait in the queue. Queuing destroys nothing, so the count stays at 1
    // until the block ends.
    EXPECT_EQ(deleted, 1);
  }
  // The propagator's destructor releases the two waiting copies: 1 + 2 = 3.
  EXPECT_EQ(deleted, 3);
  // Only the flushed equality reached the receiver; destroying the propagator drops its queue
  // without delivering it.
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TheoryInterfaceTest, AQueueThatIsNotEmptyQueuesEvenWhenNotHeld) {
  std::vector<std::string> log;
  // A receiver that, when told the first equality, sends another one.
  struct Echo : TheorySolver {
    Echo(brox::TermManager* m, brox::TheoryEqPropagator* p, std::vector<std::string>* log,
         const Term_* a, const Term_* b)
        : TheorySolver(m), prop(p), log(log), a(a), b(b) {}
    bool assume(TheoryEq* eq) override {
      log->push_back("echo:" + eq->left->to_str() + "=" + eq->right->to_str());
      // Answers only equalities whose left side is not a. The equality it sends has a on the left,
      // so it could not set off another round.
      if (eq->left != a) {
        // This equality dies at the end of the block, before the queue gets to it, so the
        // propagator has to queue a copy and not the pointer.
        TheoryEq next(a, b);
        prop->propagate(this, &next);
        // The equality being delivered still counts as queued. The queue thus holds one entry
        // before the call and two after it, and "more than 1" means that the new one was put in
        // line.
        log->push_back(prop->queued() > 1 ? "queued" : "delivered");
      }
      return true;
    }
    brox::TheoryEqPropagator* prop;
    std::vector<std::string>* log;
    const Term_* a;
    const Term_* b;
  };
  brox::TheoryEqPropagator prop;
  Echo echo(&tm, &prop, &log, x, z);
  Receiver r(&tm, &log, "r", false);
  // The echo must subscribe before r. It then sends its own equality while r is still waiting for
  // y=z, which is the situation under test.
  prop.subscribe(&echo);
  prop.subscribe(&r);
  prop.hold();
  TheoryEq eq(y, z);
  prop.propagate(nullptr, &eq);
  EXPECT_TRUE(prop.flush());
  // The echo's equality was sent while the first one was being delivered
  // (queue not empty, not held): it waits and reaches r after y=z.
  EXPECT_EQ(log, (std::vector<std::string>{"echo:y=z", "queued", "r:y=z", "r:x=z"}));
}

// Equal pairs must give the very same term whichever way round they are asked for, since the
// comparisons here are by pointer. Trivial pairs fold to true or false instead of becoming an
// equality.
TEST_F(TheoryInterfaceTest, InterfaceEqualitiesAreNormalised) {
  read("(declare-fun u () Int) (declare-fun r () Real)");
  const Term_* u = con("u");
  const Term_* r = con("r");
  const Term_* two = tm.make_number(2);
  const Term_* three = tm.make_number(3);
  const Term_* five = tm.make_number(5);
  const Term_* real_three = term("3.0");  // numerals are one term per value here
  const Term_* xy = brox::make_interface_equality(&tm, x, y);
  const Term_* yx = brox::make_interface_equality(&tm, y, x);
  const Term_* ux = brox::make_interface_equality(&tm, u, x);
  const Term_* xu = brox::make_interface_equality(&tm, x, u);
  const Term_* five_x = brox::make_interface_equality(&tm, five, x);
  const Term_* r_three = brox::make_interface_equality(&tm, real_three, r);

  EXPECT_EQ(brox::make_interface_equality(&tm, x, x), tm.true_term);
  EXPECT_EQ(brox::make_interface_equality(&tm, three, real_three), tm.true_term);
  // Two different numerals can never be equal, so the result is the false constant.
  EXPECT_EQ(brox::make_interface_equality(&tm, two, three), tm.false_term);
  EXPECT_EQ(xy, yx);
  EXPECT_EQ(ux, xu);
  EXPECT_EQ(xy->get_child(0), x);
  EXPECT_EQ(ux->get_child(0), x);  // x was declared first: smaller id
  EXPECT_EQ(five_x->get_child(0), x);
  // The numeral was passed first and still ends up as the second child.
  EXPECT_EQ(five_x->get_child(1), five);
  EXPECT_EQ(r_three->get_child(0), r);
  // Making an interface equality installs another simplifier in the term manager for the time of
  // the call. Both the switch and the pointer must be back to their former values afterwards.
  EXPECT_TRUE(tm.simplify_enabled);
  EXPECT_EQ(tm.simplifier, &simpl);
}

TEST_F(TheoryInterfaceTest, TheTermManagerSimplifierIsRestoredAlsoAfterAFailure) {
  // Starts from the switch being off, so the check below shows that the former value comes back
  // and not simply "on".
  tm.simplify_enabled = false;
  const Term_* p = con("p");
  // An equality between Boolean p and integer x is ill-sorted and throws, so the restoring must
  // also happen while the exception leaves the call.
  EXPECT_NE(error_of([&] { brox::make_interface_equality(&tm, p, x); }), "<no error>");
  EXPECT_FALSE(tm.simplify_enabled);
  EXPECT_EQ(tm.simplifier, &simpl);
  // Other terms are made unchanged while it is installed.
  brox::InterfaceEqSimplifier s(&tm);
  const Term_* plus = term("(+ x 0)");
  // Adding zero would normally fold away. Here the sum keeps both arguments, so its second child
  // is still the 0.
  EXPECT_EQ(s(plus->get_symbol(), brox::TermList{x, tm.make_number(0)})->get_child(1),
            tm.make_number(0));
}

// Proofs start with one reference, and the chain takes over the one it is given, for the final
// proof and for each step. It also takes over the equalities. Releasing the chain must therefore
// release all of them exactly once.
TEST_F(TheoryInterfaceTest, CombinationChainReleasesWhatItAdopted) {
  int proofs = 0;
  int eqs = 0;
  auto* inner = new CountedProof(&proofs);
  auto* first = new brox::dpll::proof::TheoryProof(nullptr, inner);
  auto* chain = new brox::proof::TheoryCombinationChain(first);
  chain->add_to_chain(new CountedEq(x, y, &eqs),
                      new brox::dpll::proof::TheoryProof(nullptr, new CountedProof(&proofs)));
  auto* shared = new brox::dpll::proof::TheoryProof(nullptr, new CountedProof(&proofs));
  // The chain will adopt one reference, so the test takes a second one to keep the proof alive
  // beyond the chain.
  brox::proof::ref(shared);
  chain->add_to_chain(new CountedEq(y, z, &eqs), shared);
  brox::proof::unref(chain);
  // The unref above dropped the chain's last reference, which destroys both step equalities. The
  // two proofs counted next are the final one and that of the first step.
  EXPECT_EQ(eqs, 2);
  EXPECT_EQ(proofs, 2);  // the shared step proof survives: one reference left
  brox::proof::unref(shared);
  EXPECT_EQ(proofs, 3);
}

}  // namespace

namespace {

// A theory whose lemma proofs carry their interpolant; its proofs never
// need splitting.
struct KnownItpProof : brox::proof::Proof {
  // The interpolant may be null, which a later test uses for a proof that cannot be exported.
  explicit KnownItpProof(const Term_* itp) : itp(itp) {}
  const Term_* itp;
};
// Casts every proof it gets to KnownItpProof without a check, so it must be named as the solver
// only of lemmas that wrap one.
struct KnownItpSolver : TheorySolver {
  explicit KnownItpSolver(brox::TermManager* m) : TheorySolver(m) {}
  const Term_* get_theory_interpolant(brox::itp::TheoryAtomClassifier*,
                                      brox::proof::Proof* p) override {
    return static_cast<KnownItpProof*>(p)->itp;
  }
  ProofPair split_mixed_proof(brox::itp::TheoryAtomClassifier*, brox::proof::Proof* p,
                              brox::itp::EqItpMap&) override {
    // The caller receives a reference of its own in the returned pair. Without this ref, releasing
    // the pair would take away the reference held by the original owner.
    brox::proof::ref(p);
    return {p, nullptr};
  }
  // Exported as "known" over the interpolant's term; a proof of no
  // interpolant has no exported form.
  brox::ExternalProof* get_external_proof(brox::ProofManager* pm, brox::proof::Proof* p) override {
    const Term_* itp = static_cast<KnownItpProof*>(p)->itp;
    if (itp == nullptr) return nullptr;
    brox::ExternalProof* leaf = pm->get_term_proof(itp);
    return pm->new_ExternalProof("known", 1, &leaf);
  }
};

// Member order matters: the engine and the manager take pointers into config, and the manager also
// takes the engine, so each is declared after what it needs.
struct CombinationItpTest : TheoryInterfaceTest {
  CombinationItpTest() {
    read("(declare-fun i0 () Bool) (declare-fun i1 () Bool) (declare-fun i2 () Bool)");
    classifier.dpll = &dpll;
    // Two groups are made, numbered 0 and 1, which the calls below use for the atoms.
    classifier.new_group_index();
    classifier.new_group_index();
    // x = y is an A atom, y = z a B atom.
    classifier.add_atom(var(x, y), 0);
    classifier.add_atom(var(y, z), 1);
    // Only group 0 is on the A side. This makes x local to A, z local to B, and y, which occurs in
    // both atoms, shared.
    classifier.set_A_groups({0});
  }
  int32_t var(const Term_* a, const Term_* b) {
    int32_t v = -1;
    // Builds the atom with the same function that normalises interface equalities, so the variable
    // found here does not depend on the order of a and b.
    dpll.make_proxy(brox::make_interface_equality(&tm, a, b), v);
    return v;
  }
  // Returns a proof with one reference, which the caller must either hand to a chain or release.
  // Naming the solver is what lets the manager pass the lemma on to KnownItpSolver.
  brox::dpll::proof::TheoryProof* lemma(const char* itp) {
    return new brox::dpll::proof::TheoryProof(&solver, new KnownItpProof(con(itp)));
  }
  brox::Configuration config;
  brox::DpllSolver dpll{&config.dpll, &tm};
  brox::TheoryManager manager{&config.theory, &tm, &dpll};
  brox::itp::AtomClassifier classifier;
  KnownItpSolver solver{&tm};
};

// The steps' interpolants join the final one in step order: an A-local
// equality's as a disjunct, a B-local one's as a conjunct; a mixed one must
// have been split; interpolation needs the classifier.
TEST_F(CombinationItpTest, StepsJoinTheFinalInterpolantByTheirEqualitysSide) {
  brox::itp::TheoryAtomClassifier tc(&classifier);
  auto* alone = lemma("i0");
  try {
    // The manager has no classifier yet, and the one passed as an argument does not replace it.
    manager.get_theory_interpolant(&tc, alone);
    // Records the failure without leaving the test, so the proof is still released below.
    ADD_FAILURE() << "no error";
  } catch (const brox::TheoryManager::error& e) {
    EXPECT_STREQ(e.what(), "no AtomClassifier available");
  }
  brox::proof::unref(alone);
  manager.set_classifier(&classifier);
  auto* chain = new brox::proof::TheoryCombinationChain(lemma("i0"));
  chain->add_to_chain(new TheoryEq(x, y), lemma("i1"));
  chain->add_to_chain(new TheoryEq(y, z), lemma("i2"));
  auto* node = new brox::dpll::proof::TheoryProof(nullptr, chain);
  // Worked through in step order: start with i0, x=y is local to A and gives (i0 or i1), then y=z
  // is local to B and gives ((i0 or i1) and i2). Swapping the steps would give another term.
  EXPECT_EQ(manager.get_theory_interpolant(&tc, node),
            tm.make_and(tm.make_or(con("i0"), con("i1")), con("i2")));
  brox::proof::unref(node);

  // Without steps the chain's interpolant is its final proof's.
  auto* bare = new brox::dpll::proof::TheoryProof(
      nullptr, new brox::proof::TheoryCombinationChain(lemma("i1")));
  EXPECT_EQ(manager.get_theory_interpolant(&tc, bare), con("i1"));
  brox::proof::unref(bare);

  // x = z mixes an A-local and a B-local term, and nothing split it.
  auto* unsplit = new brox::proof::TheoryCombinationChain(lemma("i0"));
  unsplit->add_to_chain(new TheoryEq(x, z), lemma("i1"));
  auto* mixed = new brox::dpll::proof::TheoryProof(nullptr, unsplit);
  try {
    manager.get_theory_interpolant(&tc, mixed);
    ADD_FAILURE() << "no error";
  } catch (const brox::TheoryManager::error& e) {
    EXPECT_STREQ(e.what(), "AB-mixed TheoryEq has not been split");
  }
  brox::proof::unref(mixed);
}

// Exported, a combination chain is one "nelson-oppen" node over the final
// proof's export and, per step, its equality's term and its explanation's
// export; one explanation without an exported form leaves the whole chain
// without one, and the proof manager's cache answers first.
TEST_F(CombinationItpTest, ChainsExportAsNelsonOppenNodesOfTheirSteps) {
  auto* root = lemma("i0");
  brox::ProofManager pm(&tm, &dpll, &manager, root);
  brox::proof::unref(root);
  // True for an exported lemma of KnownItpSolver over the given constant. Null is answered with
  // false, so a missing child fails the expectation instead of crashing.
  auto known = [&](const brox::ExternalProof* e, const char* itp) {
    return e != nullptr && std::string(e->get_name()) == "known" && e->get_arity() == 1 &&
           e->get_child(0)->get_term() == con(itp);
  };
  // The final proof is a chain too: the export nests.
  auto* inner = new brox::proof::TheoryCombinationChain(lemma("i0"));
  auto* chain =
      new brox::proof::TheoryCombinationChain(new brox::dpll::proof::TheoryProof(nullptr, inner));
  chain->add_to_chain(new TheoryEq(x, y), lemma("i1"));
  // Passed as z, y on purpose: the export below must show the normalised y, z.
  chain->add_to_chain(new TheoryEq(z, y), lemma("i2"));
  auto* node = new brox::dpll::proof::TheoryProof(nullptr, chain);
  const brox::ExternalProof* e = manager.get_external_proof(&pm, node);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->get_name(), "nelson-oppen");
  // One child for the final proof and two for each of the two steps: 1 + 2 * 2 = 5. The nested
  // chain has no steps and so has a single child.
  ASSERT_EQ(e->get_arity(), 5u);
  const brox::ExternalProof* nested = e->get_child(0);
  EXPECT_STREQ(nested->get_name(), "nelson-oppen");
  ASSERT_EQ(nested->get_arity(), 1u);
  EXPECT_TRUE(known(nested->get_child(0), "i0"));
  EXPECT_EQ(e->get_child(1)->get_term(), brox::make_interface_equality(&tm, x, y));
  EXPECT_TRUE(known(e->get_child(2), "i1"));
  EXPECT_EQ(e->get_child(3)->get_term(), brox::make_interface_equality(&tm, y, z));
  EXPECT_TRUE(known(e->get_child(4), "i2"));

  // Stores an export that is plainly not the chain's own under the chain, not under the node
  // around it. Getting it back shows that the cache was asked before anything was built.
  pm.store_in_cache(chain, e->get_child(2));
  EXPECT_EQ(manager.get_external_proof(&pm, node), e->get_child(2));
  brox::proof::unref(node);

  // The first step could be exported, the second holds a null interpolant and could not. The
  // answer must be null for the whole, not a node with a gap in it.
  auto* broken = new brox::proof::TheoryCombinationChain(lemma("i0"));
  broken->add_to_chain(new TheoryEq(x, y), lemma("i1"));
  broken->add_to_chain(new TheoryEq(y, z),
                       new brox::dpll::proof::TheoryProof(&solver, new KnownItpProof(nullptr)));
  auto* unexportable = new brox::dpll::proof::TheoryProof(nullptr, broken);
  EXPECT_EQ(manager.get_external_proof(&pm, unexportable), nullptr);
  brox::proof::unref(unexportable);

  // A lemma of no solver that is no chain has no exported form either.
  auto* orphan = new brox::dpll::proof::TheoryProof(nullptr, new KnownItpProof(con("i1")));
  EXPECT_EQ(manager.get_external_proof(&pm, orphan), nullptr);
  brox::proof::unref(orphan);
}

}  // namespace
