// The theory solver for equality with uninterpreted functions, as the DPLL(T)
// search sees it: it classifies atoms, queues assumed literals until a check
// feeds them to its congruence-closure engine, turns the engine's conflicts
// and reasons into theory literals (expanding equalities other solvers proved
// into their own reasons), hands out implied literals with lazily computed
// explanations, exchanges equalities with the other solvers and builds the
// EUF model: one value term per congruence class.
#ifndef SMTSOLVER_EUF_EUFSOLVERINTERFACE_H
#define SMTSOLVER_EUF_EUFSOLVERINTERFACE_H

#include <deque>
#include <vector>

#include "smtsolver/dpll/TheorySolver.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/terms/SymbolTag.h"

namespace brox {

namespace euf {
class EqProof;
class Interpolator;
}  // namespace euf

class EufSolverInterface : public TheorySolver {
 public:
  using TermSet = hsh::HashSet<const Term_*>;

  // The configuration is not owned.
  EufSolverInterface(Configuration::Theory::Euf* config, TermManager* mgr);
  ~EufSolverInterface() override;

  const char* get_name() const override { return "euf"; }
  bool is_euf_extension() const override { return true; }
  void set_logger(Logger* l) override;
  void set_eq_propagator(TheoryEqPropagator* p) override;
  TellAnswer tell_atom(const Term_* atom) override;
  void retract_atom(const Term_* atom) override;
  void new_decision_level() override;
  void cancel_until(int32_t level) override;
  void push_backtrack_point() override;
  void pop_backtrack_point() override;
  bool assume(TheoryLit l) override;
  bool assume(TheoryEq* eq) override;
  bool check(bool approx) override;
  void get_conflict(LitList& out) override;
  proof::Proof* get_conflict_proof() override;
  TheoryLit get_next_implied() override;
  bool get_explanation(TheoryLit l, bool now, LitList& out) override;
  proof::Proof* get_implied_proof(TheoryLit l) override;
  // The manager builds the EUF model with the preferred-terms form below.
  void build_model() override {}
  const Term_* get_model_value(const Term_* t) override;
  void build_abstract_model() override {}
  int32_t equal_in_model(const Term_* a, const Term_* b) override;
  bool is_alien(const Term_* t) override { return is_alien(t, true); }
  Stats get_stats() const override;
  bool has_lemmas() override;
  LemmaInfo get_lemma(LitList& out) override;
  proof::Proof* get_lemma_proof(void* id) override;
  void retract_lemma(void* id) override;
  // Interpolation of equality conflicts; the interpolator is made on first
  // use and kept.
  const Term_* get_theory_interpolant(itp::TheoryAtomClassifier* c, proof::Proof* p) override;
  ProofPair split_mixed_proof(itp::TheoryAtomClassifier* c, proof::Proof* p,
                              itp::EqItpMap& map) override;
  // The exported form of an equality proof; null for kinds without one.
  ExternalProof* get_external_proof(ProofManager* pm, proof::Proof* p) override;

  // Dynamic Ackermann expansion: two applications of one symbol, the one
  // with the smaller term id first.
  using CongruencePair = std::pair<const Term_*, const Term_*>;
  struct DynAckInfo {
    bool active = false;
    uint64_t count = 0;
  };
  struct dyn_ack_hash_eq {
    size_t operator()(const CongruencePair& p) const {
      return static_cast<size_t>(hsh::combine(p.first->get_shape(), p.second->get_shape()));
    }
    bool operator()(const CongruencePair& a, const CongruencePair& b) const { return a == b; }
  };
  void enqueue_dyn_ack_lemmas();
  void add_dyn_ack_tag(SymbolTag::tag tag) { dyn_ack_tags.insert(tag); }
  uint64_t make_dyn_ack_lemma(const CongruencePair& pair, LitList& out);
  uint64_t new_dyn_ack_id() { return next_dyn_ack_id++; }

  // Transitivity learning. A conflict between u = w asserted false and a
  // path of asserted equalities u = v1 = ... = w gives the lemmas
  // (u = vi) and (vi = vi+1) implies (u = vi+1), whose conclusions are atoms
  // of their own: the equalities the engine derived along the path. Paths
  // from u that meet again share those atoms, so the search learns about
  // u = vi once for all the ways of reaching vi instead of once per path
  // (equality diamonds).
  struct TransStep {
    const Term_* anchor;
    const Term_* from;
    const Term_* to;
    bool operator==(const TransStep&) const = default;
    uint64_t hash() const {
      return hsh::combine(hsh::combine(anchor->get_shape(), from->get_shape()), to->get_shape());
    }
  };
  // The clause not reached or not edge or conclusion.
  struct TransLemma {
    TransStep step;
    const Term_* reached;
    const Term_* edge;
    const Term_* conclusion;
  };
  // Queues the lemmas of the last conflict's path.
  void learn_transitivity();
  bool trans_lemma_ready() const { return !trans_queue.empty(); }
  // Appends the next queued lemma's clause to `out`; returns its id.
  uint64_t make_trans_lemma(LitList& out);
  bool retract_trans_lemma(uint64_t id);
  // The number of lemmas made or queued with `t` as their anchor.
  uint32_t anchor_lemmas(const Term_* t) const;

  bool owns_atom(const Term_* atom) const;
  bool is_alien(const Term_* t, bool toplevel) const;
  void build_model(const TermSet& preferred);
  // The members of a representative's class in the last model, or null.
  const TermList* get_model_congruence_class(const Term_* t) const;
  const Term_* get_representative(const Term_* t) const;
  euf::Solver::class_iterator congruence_class_begin(const Term_* t) const {
    return euf_solver->congruence_class_begin(t);
  }
  euf::Solver::class_iterator congruence_class_end(const Term_* t) const {
    return euf_solver->congruence_class_end(t);
  }
  euf::Solver* get_solver() const { return euf_solver; }
  // The equality another solver sent under this literal, or null.
  TheoryEq* get_teq(TheoryLit l) const;
  // Lets a configuration-less caller ask for every atom (no option sets it).
  void set_want_all_atoms(bool yes) { want_all_atoms = yes; }

 private:
  class EufEqPropagator;
  class EufEq;
  friend class EufEq;

  Logger& log(int32_t level);
  bool logs(int32_t level) const { return logger->logs("EUF", level); }
  void to_theory_lits(bool first_negated, LitList& out);

  Configuration::Theory::Euf* euf_config;
  euf::Solver* euf_solver;
  EufEqPropagator* eq_propagator = nullptr;
  uint32_t num_levels = 0;
  uint32_t num_backtrack_points = 0;
  TermList reason_buffer;
  euf::EqProof* last_proof = nullptr;
  // By atom id: the trail position of the atom's latest implication (0 for
  // none), read when the search asks why.
  std::vector<uint64_t> implied_positions;
  std::deque<TheoryLit> assumptions;
  hsh::HashMap<TheoryLit, TheoryEq*> theory_eqs;
  hsh::HashMap<const Term_*, const Term_*> model_values;
  hsh::HashMap<const Term_*, TermList> model_classes;
  uint64_t next_dyn_ack_id = 1;
  hsh::HashMap<CongruencePair, DynAckInfo, dyn_ack_hash_eq, dyn_ack_hash_eq> dyn_ack_info;
  hsh::HashMap<uint64_t, CongruencePair> dyn_ack_lemmas;
  std::deque<CongruencePair> dyn_ack_queue;
  uint64_t num_active_dyn_acks = 0;
  LitList pending_dyn_ack_lemma;
  uint64_t pending_dyn_ack_id = 0;
  uint64_t num_dyn_acks_generated = 0;
  uint64_t num_dyn_acks_deleted = 0;
  hsh::HashSet<SymbolTag::tag> dyn_ack_tags;
  std::deque<TransLemma> trans_queue;
  hsh::HashSet<TransStep, Hasher<TransStep>> trans_made;
  hsh::HashMap<uint64_t, TransStep> trans_lemmas;
  hsh::HashMap<const Term_*, uint32_t> trans_anchors;
  // The anchors a disequality at the base level made, and the equalities
  // asserted false there; both are forgotten when a backtrack point is
  // popped.
  hsh::HashSet<const Term_*> trans_roots;
  hsh::HashSet<const Term_*> base_disequalities;
  TermList path_nodes;
  TermList path_edges;
  bool want_all_atoms = false;
  euf::Interpolator* interpolator = nullptr;

  euf::Interpolator* get_interpolator();
};

}  // namespace brox

#endif
