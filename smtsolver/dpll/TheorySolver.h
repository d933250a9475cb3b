// The one interface through which the theory manager sees every theory
// solver: atoms are told, assigned literals assumed, checks asked, and
// conflicts, implied literals with their reasons, lemmas, models and proofs
// collected. The base class answers what a solver without a feature answers:
// nothing, true, or an error naming the missing feature.
//
// Contracts the manager relies on: conflict and explanation literals are over
// atoms told to the solver; an explanation asked with `must` false may be
// declined; after a refused `assume` or `check` the conflict stays readable
// until the next `cancel_until`; each implied literal is handed out once.
#ifndef SMTSOLVER_DPLL_THEORYSOLVER_H
#define SMTSOLVER_DPLL_THEORYSOLVER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Exception.h"

namespace brox {

class Logger;
class PolarityChecker;
class ProofManager;
class ExternalProof;
class TermManager;
class TerminationTest;
class TheoryEq;
class TheoryEqPropagator;
namespace proof {
class Proof;
}
namespace itp {
class AtomClassifier;
class TheoryAtomClassifier;
class EqItpMap;
}  // namespace itp
namespace opt {
class OptSearch;
}

class TheorySolver {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };
  // A proof refused because it names what a pop has retracted from the
  // solver since the proof was found: the problem may well have an
  // interpolant, which a search from what is there now can give.
  class retracted_proof : public error {
   public:
    using error::error;
  };

  // How the manager treats a lemma (bits of `LemmaInfo::flags`).
  enum LemmaFlag : int32_t {
    LEMMA_FIRST = 1,            // first flag; also the second unless NOT_PERMANENT
    LEMMA_INTERNAL_ATOMS = 2,   // new atoms are the solver's own, no interface terms
    LEMMA_DEPENDS_ON_TERM = 4,  // new atoms' decisions depend on `term`'s variable
    LEMMA_ITP_GROUPS = 8,       // new atoms join interpolation groups
    LEMMA_NOT_PERMANENT = 16,   // clears the second flag
    LEMMA_PROBLEM_VARS = 32,    // new atoms' variables are problem variables
    LEMMA_TRUE_FIRST = 64,      // new atoms the lemma has positive are tried true
    LEMMA_MODEL_PHASE = 128,    // new atoms are first tried as `model_true` says
  };

  struct LemmaInfo {
    void* handle = nullptr;  // given back unchanged to get_lemma_proof, retract_lemma
    int32_t flags = 0;
    const Term_* term = nullptr;  // read only with LEMMA_DEPENDS_ON_TERM
    // With LEMMA_MODEL_PHASE: bit i is set when the atom of the lemma's
    // literal i holds in the solver's current model (the first 32 only).
    uint32_t model_true = 0;
  };

  // The answer of tell_atom. Choice: a named pair of flags.
  struct TellAnswer {
    bool owned = false;       // the atom belongs to the solver's signature
    bool interested = false;  // the solver wants the atom's assignments
  };

  using LitList = std::vector<TheoryLit>;
  using Stats = std::vector<std::pair<std::string, std::string>>;
  using ProofPair = std::pair<proof::Proof*, proof::Proof*>;

  explicit TheorySolver(TermManager* mgr);
  TheorySolver(const TheorySolver&) = delete;
  TheorySolver& operator=(const TheorySolver&) = delete;
  virtual ~TheorySolver();

  virtual const char* get_name() const;
  virtual bool is_euf_extension() const;
  // The solver does not own a logger given here.
  virtual void set_logger(Logger* l);
  virtual void set_termination_test(const TerminationTest* t);
  virtual void set_eq_propagator(TheoryEqPropagator* p);
  virtual void set_polarity_checker(const PolarityChecker* pc);
  virtual TellAnswer tell_atom(const Term_* atom);
  virtual void retract_atom(const Term_* atom);
  virtual void new_decision_level();
  virtual void cancel_until(int32_t level);
  virtual void push_backtrack_point();
  virtual void pop_backtrack_point();
  // Both return false when the solver is now in conflict.
  virtual bool assume(TheoryLit l);
  // The equality stays the caller's; a solver that needs it later keeps a
  // `new_copy`.
  virtual bool assume(TheoryEq* eq);
  virtual bool check(bool approx);
  virtual void get_conflict(LitList& out);
  // Proofs come with one reference for the caller.
  virtual proof::Proof* get_conflict_proof();
  // The empty literal when nothing is left.
  virtual TheoryLit get_next_implied();
  virtual bool get_explanation(TheoryLit l, bool must, LitList& out);
  virtual proof::Proof* get_implied_proof(TheoryLit l);
  virtual bool has_lemmas();
  virtual LemmaInfo get_lemma(LitList& out);
  virtual proof::Proof* get_lemma_proof(void* handle);
  virtual void retract_lemma(void* handle);
  virtual void build_model();
  // Null when the solver has no value for the term.
  virtual const Term_* get_model_value(const Term_* t);
  virtual int32_t get_model_value_hint(const Term_* t);
  virtual void build_abstract_model();
  // 0 equal, 1 different, 2 undetermined.
  virtual int32_t equal_in_model(const Term_* a, const Term_* b);
  virtual bool is_alien(const Term_* t);
  virtual void notify_interface_term(const Term_* t);
  virtual void retract_interface_term(const Term_* t);
  virtual bool is_interesting_interface_equality(const Term_* a, const Term_* b);
  virtual Stats get_stats() const;
  virtual void set_classifier(itp::AtomClassifier* c);
  virtual const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p);
  virtual ProofPair split_mixed_proof(itp::TheoryAtomClassifier* c, proof::Proof* p,
                                      itp::EqItpMap& map);
  virtual ExternalProof* get_external_proof(ProofManager* pm, proof::Proof* p);
  virtual bool optimization_set(opt::OptSearch* search);
  virtual bool optimization_unset();
  virtual bool optimization_store_optimum();

  TermManager* get_manager() const { return manager; }
  Logger* get_logger() const { return logger; }

 protected:
  TermManager* manager;
  Logger* logger;
  bool owns_logger = true;
  const TerminationTest* termination_test = nullptr;
  const PolarityChecker* polarity_checker = nullptr;
  itp::AtomClassifier* classifier = nullptr;
};

}  // namespace brox

#endif
