// A theory solver that owns one engine, chosen when the front is made, and
// passes the theory-solver operations to it unchanged (same arguments, the
// engine's answer, its exceptions). The fronts of theories with several
// engines derive from it and answer the few operations that are their own.
#ifndef SMTSOLVER_DPLL_THEORYSOLVERFRONT_H
#define SMTSOLVER_DPLL_THEORYSOLVERFRONT_H

#include <memory>
#include <utility>

#include "smtsolver/dpll/TheorySolver.h"

namespace brox {

// Search state such as levels, conflicts, queued lemmas and models lives in the engine alone. Each
// forwarder dereferences the engine without a test, so it must not be null. An operation not
// overridden here or in a derived front gets the base class's answer, not the engine's.
class TheorySolverFront : public TheorySolver {
 public:
  // The front owns the engine; mgr stays the caller's.
  TheorySolverFront(TermManager* mgr, std::unique_ptr<TheorySolver> engine)
      : TheorySolver(mgr), engine(std::move(engine)) {}

  // Front and engine each start with a logger of their own. The base call and the engine call each
  // drop that one, after which both share `l`.
  void set_logger(Logger* l) override {
    TheorySolver::set_logger(l);
    engine->set_logger(l);
  }
  // Stored on both sides, so that code in a derived front can read the test through the inherited
  // field too.
  void set_termination_test(const TerminationTest* t) override {
    TheorySolver::set_termination_test(t);
    engine->set_termination_test(t);
  }
  TellAnswer tell_atom(const Term_* atom) override { return engine->tell_atom(atom); }
  void retract_atom(const Term_* atom) override { engine->retract_atom(atom); }
  void new_decision_level() override { engine->new_decision_level(); }
  void cancel_until(int32_t level) override { engine->cancel_until(level); }
  void push_backtrack_point() override { engine->push_backtrack_point(); }
  void pop_backtrack_point() override { engine->pop_backtrack_point(); }
  bool assume(TheoryLit l) override { return engine->assume(l); }
  // Both `assume` overloads are overridden together: overriding one alone would hide the other for
  // calls made through the front's type.
  bool assume(TheoryEq* eq) override { return engine->assume(eq); }
  bool check(bool approx) override { return engine->check(approx); }
  void get_conflict(LitList& out) override { engine->get_conflict(out); }
  proof::Proof* get_conflict_proof() override { return engine->get_conflict_proof(); }
  TheoryLit get_next_implied() override { return engine->get_next_implied(); }
  bool get_explanation(TheoryLit l, bool must, LitList& out) override {
    return engine->get_explanation(l, must, out);
  }
  proof::Proof* get_implied_proof(TheoryLit l) override { return engine->get_implied_proof(l); }
  // The inherited answer is false, so without this forwarding lemmas queued in the engine would go
  // unreported.
  bool has_lemmas() override { return engine->has_lemmas(); }
  LemmaInfo get_lemma(LitList& out) override { return engine->get_lemma(out); }
  // The handle came from the engine's own `get_lemma` and returns to it untouched; the front must
  // not interpret it.
  proof::Proof* get_lemma_proof(void* h) override { return engine->get_lemma_proof(h); }
  void retract_lemma(void* h) override { engine->retract_lemma(h); }
  void build_model() override { engine->build_model(); }
  const Term_* get_model_value(const Term_* t) override { return engine->get_model_value(t); }
  void build_abstract_model() override { engine->build_abstract_model(); }
  int32_t equal_in_model(const Term_* a, const Term_* b) override {
    return engine->equal_in_model(a, b);
  }
  bool is_alien(const Term_* t) override { return engine->is_alien(t); }
  void notify_interface_term(const Term_* t) override { engine->notify_interface_term(t); }
  void retract_interface_term(const Term_* t) override { engine->retract_interface_term(t); }
  bool is_interesting_interface_equality(const Term_* a, const Term_* b) override {
    return engine->is_interesting_interface_equality(a, b);
  }
  Stats get_stats() const override { return engine->get_stats(); }
  // Only the engine receives the classifier; the front's inherited `classifier` field is not set
  // by this call.
  void set_classifier(itp::AtomClassifier* c) override { engine->set_classifier(c); }
  const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) override {
    return engine->get_theory_interpolant(c, p);
  }
  ProofPair split_mixed_proof(itp::TheoryAtomClassifier* c, proof::Proof* p,
                              itp::EqItpMap& map) override {
    return engine->split_mixed_proof(c, p, map);
  }
  ExternalProof* get_external_proof(ProofManager* pm, proof::Proof* p) override {
    return engine->get_external_proof(pm, p);
  }
  bool optimization_set(opt::OptSearch* s) override { return engine->optimization_set(s); }
  bool optimization_unset() override { return engine->optimization_unset(); }

  // The pointer is borrowed and is valid only as long as the front keeps this engine.
  TheorySolver* get_engine() const { return engine.get(); }

 protected:
  std::unique_ptr<TheorySolver> engine;
};

}  // namespace brox

#endif
