// The transcendental side of the non-linear solver: exp, sin and pi. To the
// linear solver every exp(x), sin(x) and pi is an opaque variable. This
// solver tracks those terms in the relevant atoms and, on each check,
// compares the value the linear model gives each of them with a rational
// enclosure of the true value at the model point of its argument, computed
// by power series at a decimal precision kept per term. Where the model
// value leaves the enclosure it emits refinement lemmas (clauses over linear
// atoms that hold for the real functions and exclude the model); where
// nothing is left to refine it tries to prove the trail satisfiable in an
// inner environment, or raises the precisions and looks again.
//
// Sine is periodic: every plain sine sin(t) gets a shift variable
// s = .{sin.shift}(t), standing for t reduced into [-pi, pi), and the
// shifted sine sin(s); enclosures, tangents and secants are made on the
// shifted sines.
//
// Ownership: the options record, the term manager, the logger, the linear
// solver and the model evaluator are the caller's and must outlive the
// solver; the tables, the approximators' caches and the generators are its
// own. Errors of the term manager, the generators and the inner environment
// pass through unchanged; `check` reports a full check it had to give up
// by returning false.
#ifndef SMTSOLVER_NA_NTASOLVER_H
#define SMTSOLVER_NA_NTASOLVER_H

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/na/ExpAxioms.h"
#include "smtsolver/na/PiAxioms.h"
#include "smtsolver/na/PowerSeriesApproximator.h"
#include "smtsolver/na/RationalApproximator.h"
#include "smtsolver/na/SinAxioms.h"
#include "smtsolver/na/TrailBounds.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class LaSolverInterface;
class Logger;
class TerminationTest;

namespace na {

class PointDecider;

class NtaSolver {
 public:
  using Bounds = std::pair<QNumber, QNumber>;
  using Stats = std::vector<std::pair<std::string, std::string>>;

  struct TermInfo {
    // Occurs as a direct argument of a term that is none of exp, sin, pi.
    bool top_level = false;
    // Marked for the next selective precision increase.
    bool force_increase = false;
    // Enclosures are at most 10^-precision wide; only grows.
    uint32_t precision = 1;
    // Registrations (relevant atoms holding the term).
    int64_t refcount = 0;
    // For a plain sine sin(t): sin(.{sin.shift}(t)).
    const Term_* shifted = nullptr;
  };

  class TFVisitor;
  class ModelVarVisitor;

  // None of the pointers is owned.
  NtaSolver(Configuration::Theory::Na* config, TermManager* mgr, Logger* logger,
            LaSolverInterface* la, ModelEvaluator* evaluator);
  NtaSolver(const NtaSolver&) = delete;
  NtaSolver& operator=(const NtaSolver&) = delete;

  void set_logger(Logger* l) { logger = l; }
  // Not owned; the inner environment of the satisfiability check uses it.
  void set_termination_test(const TerminationTest* t) {
    termination_test = t;
    power_series.set_termination_test(t);
    exp_axioms.set_termination_test(t);
  }
  // Not owned; may be null. A filter's shift symbol replaces this solver's.
  void set_axioms_filter(AxiomsFilter* f);
  // Tells the atoms of the problem (those its clauses hold) from the atoms
  // that only lemmas hold; without a test every atom is the problem's.
  void set_problem_atoms(std::function<bool(const Term_*)> test) { problem_atom = std::move(test); }

  void tell_atom(const Term_* atom);
  void retract_atom(const Term_* atom);
  // True when the atom holds an exp or sin term.
  bool update_relevant(const Term_* atom, bool adding);
  bool needed() const { return config->nta_enabled && !terms.empty(); }

  // Appends refinement lemmas for the current model (one proof each when
  // proofs is given). A full check runs until a pass produces lemmas or the
  // trail is proved satisfiable; false when it reached the precision limit
  // without either, so that the model is neither refuted nor confirmed.
  bool check(bool full, const std::vector<TheoryLit>& trail, LemmaList& lemmas, ProofList* proofs);
  // The enclosure of t's value at its argument's model value.
  Bounds get_cur_bounds(const Term_* t, unsigned precision);
  // False when a term to be raised is already at the precision limit.
  bool increase_precision(bool all);
  void reset_precision();
  Stats get_stats() const;

  // Lemmas for one tracked term; each returns the number of clauses
  // appended to `lemmas`.
  uint64_t get_lemmas(bool basic, const Term_* t, const TermInfo& info, const Bounds& bounds,
                      LemmaList& lemmas, ProofList* proofs);
  uint64_t get_basic_lemmas(const Term_* t, const TermInfo& info, const Bounds& bounds,
                            LemmaList& lemmas, ProofList* proofs);
  uint64_t get_tangent_lemmas(const Term_* t, const TermInfo& info, LemmaList& lemmas,
                              ProofList* proofs);
  uint64_t get_secant_lemmas(const Term_* t, const TermInfo& info, LemmaList& lemmas,
                             ProofList* proofs);

  // True when satisfiability of the trail was proved. Otherwise, when facts
  // is given, appends a clause for each literal of the trail that the true
  // values at the model's point make false (and, when proofs is given, a
  // PointFactLemma for each). With point_only, only the true values at the
  // model's point are tried, not the enclosures at it. `point_failed`,
  // where given, carries the failure of that reading from one call to the
  // next within a check, whose trail and model stay the same: once set, the
  // reading is not tried again.
  bool check_sat(const std::vector<TheoryLit>& trail, LemmaList* facts = nullptr,
                 ProofList* proofs = nullptr, bool point_only = false,
                 bool* point_failed = nullptr);
  bool has_shift_vars(const Term_* t);
  // True when the model value of a tracked term or of its argument exceeds
  // max_point_bits; an exp term and its argument may exceed it by twice the
  // bits of the magnitude of the term's value or of e^(argument).
  bool points_too_large();

  const hsh::HashMap<const Term_*, TermInfo>& tracked() const { return terms; }
  const Symbol* get_shift_symbol() const { return shift_symbol; }
  // True for a shift lemma ((2n - 1)pi <= t is false, (2n + 1)pi <= t, or
  // s = t - 2n·pi) whose new atoms are to be tried as the model has them:
  // the guard holds there, and the equality is wanted true.
  bool pins_shift(const Clause& c) const;
  // Forgets the pinned equalities: the lemmas that held them were made for
  // a check of the scope that goes, and their atoms may go with it.
  void pop_backtrack_point() { pinned_shift_eqs.clear(); }
  const Term_* get_pi() const { return pi; }
  // The finest enclosure, in decimal digits: a check that would need a
  // finer one gives up. Exact arithmetic on the model points grows without
  // bound as they approach an irrational solution.
  static constexpr unsigned max_precision = 12;
  // The largest model value of a tracked term or its argument, in bits of
  // its numerator or denominator, that a check refines; beyond it the check
  // gives up as at the precision limit.
  static constexpr size_t max_point_bits = 256;
  // The largest magnitude of a default end p*p of an exp secant beyond a
  // point p with no known point past it; past it the end is one beyond p.
  // A model point that runs off past every secant drawn so far (exp x > 0.7
  // with x unbounded below) would square the end at each round.
  static constexpr int64_t max_secant_end = 256;
  // The non-linear solver's complete checks in the satisfiability check's
  // inner problem before it counts as not confirmed. A product over
  // enclosures whose trail holds only on a curve draws tangent lemmas at
  // exact model points without end, each point longer than the last.
  static constexpr uint64_t inner_sat_rounds = 10;

 private:
  friend class TFVisitor;
  friend class ModelVarVisitor;

  Logger& log(int level);
  bool is_shift(const Term_* t) const { return t->get_symbol() == shift_symbol; }
  bool is_plain_sine(const Term_* t) const {
    return t->get_symbol() == sin_symbol && !is_shift(t->get_child(0));
  }
  // One refinement pass; true when it appended lemmas.
  bool refine(LemmaList& lemmas, ProofList* proofs, bool& all);
  bool refine_pi(LemmaList& lemmas, ProofList* proofs);
  // Raises the precision of a term whose value missed its enclosure by less
  // than the enclosure's width, and pi's with a sine's.
  void raise_precision(const Term_* t, TermInfo& info);
  // Removes the lemmas from index `from` on (and their proofs) when the
  // trail satisfies every one of them; true when it did.
  bool drop_satisfied(const std::vector<TheoryLit>& trail, size_t from, LemmaList& lemmas,
                      ProofList* proofs);
  // pi's precision, and the mark of pi for a forced precision increase;
  // neither creates pi's entry.
  uint32_t pi_precision() const;
  void force_pi_increase();
  // The points a tangent or secant is tried at: (point, shortening order).
  std::vector<std::pair<QNumber, int>> lemma_points(const QNumber& x);
  // The tightest numeral bounds the trail of the running check puts on u
  // (each unset when there is none); non-strict and strict alike.
  using Range = NumeralBounds;
  Range trail_range(const Term_* u) const;
  // The range of t's argument: for a shifted sine that of its shift
  // variable, and that of the sine's own argument as well while the model
  // gives both the same value.
  Range argument_range(const Term_* t);
  // The enclosure of a tracked term for the satisfiability check, valid at
  // the model point of its argument.
  Bounds sat_check_bounds(const Term_* t, const TermInfo& info);
  const Term_* make_enclosure(const Term_* t, const Bounds& b);
  void add_point_facts(PointDecider& point, const std::vector<TheoryLit>& kept, LemmaList& facts,
                       ProofList* proofs);
  // Adds to values the model's value of each log application of f at a
  // point not above 0, where the trail's applications agree on one.
  void bind_free_logs(const std::vector<TheoryLit>& kept, const Term_* f,
                      hsh::HashMap<const Term_*, const Term_*>& values);
  // The model value of u: false, or 0, when the model has none.
  bool value(const Term_* u, QNumber& v);
  QNumber value_or_zero(const Term_* u);

  Configuration::Theory::Na* config;
  TermManager* manager;
  Logger* logger;
  LaSolverInterface* la_solver;
  ModelEvaluator* evaluator;
  const Symbol* exp_symbol;
  const Symbol* sin_symbol;
  const Symbol* shift_symbol;
  const Term_* pi;
  hsh::HashMap<const Term_*, TermInfo> terms;
  RationalApproximator rat_approx;
  PowerSeriesApproximator power_series;
  ExpAxioms exp_axioms;
  SinAxioms sin_axioms;
  PiAxioms pi_axioms;
  hsh::HashMap<const Term_*, std::set<QNumber>> secant_points;
  // The trail of the running check, for the ranges of secant ends; null
  // outside a check.
  const std::vector<TheoryLit>* check_trail = nullptr;
  // The equalities of the shift lemmas that pin the argument to its
  // period.
  hsh::HashSet<const Term_*> pinned_shift_eqs;
  uint64_t num_axiom_checks = 0;
  uint64_t num_sat_checks = 0;
  double axiom_check_time = 0;
  double sat_check_time = 0;
  const TerminationTest* termination_test = nullptr;
  std::function<bool(const Term_*)> problem_atom;
  std::vector<bool> marks;
};

}  // namespace na
}  // namespace brox

#endif
