// Turns asserted Boolean formulas into clauses over DPLL variables. Top-level
// conjunctions are split, clause-shaped conjuncts become one clause without a
// new variable, and everything else is encoded by Tseitin's method with one
// label per and, or and iff node. The generator is generic over its clause
// sink, which owns the mapping from terms to variables.
#ifndef SMTSOLVER_DPLL_CNFGENERATOR_H
#define SMTSOLVER_DPLL_CNFGENERATOR_H

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/preprocessing/CnfHelper.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

class DpllSolver;
class PolarityChecker;

class CNFGenerator {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  virtual ~CNFGenerator() = default;
  // Encodes the formula and asserts it. Raises CNFGenerator::error.
  virtual void operator()(const Term_* formula) = 0;
  virtual void push_backtrack_point() = 0;
  virtual void pop_backtrack_point() = 0;
  // Not owned; may be null.
  virtual void set_termination_test(const TerminationTest* t) { termination_test = t; }

 protected:
  const TerminationTest* termination_test = nullptr;
};

// The sink that hands clauses to a DPLL solver.
class DpllClauseSink {
 public:
  // Nothing is owned; the polarity checker may be null. With `keep`, a clause
  // the solver absorbs still comes back as a detached record (the caller then
  // owns it).
  DpllClauseSink(TermManager* mgr, DpllSolver* solver, PolarityChecker* pc, bool keep)
      : mgr(mgr), solver(solver), polarity_checker(pc), keep(keep) {}
  virtual ~DpllClauseSink() = default;

  virtual void begin_clause(bool);
  virtual dpll::Clause* end_clause();
  virtual int32_t create_label(const Term_* t);
  virtual void add_literal(const Term_* t, bool negated);

  int vars_created = 0;
  int literals_added = 0;
  int clauses_begun = 0;
  // Set while the clauses of a user's formula are made, for the unsat-core
  // store: only those clauses are kept detached when the solver absorbs
  // them. A clause the environment makes itself (the unit that closes a
  // shallow point, a definition) belongs to no formula.
  bool recording_core = false;
  // Set with recording_core while the definitions an assumption's atom
  // needs are made: they hold in every model, so the store keeps them as
  // background clauses of no formula.
  bool recording_background = false;
  // Whether the clause the last end_clause returned is a detached copy,
  // which its receiver then owns.
  bool last_detached = false;

 protected:
  // The literals of the clause being made (or last made).
  const std::vector<dpll::Lit>& clause_literals() const { return lits; }

 private:
  int32_t variable_of(const Term_* t);

  TermManager* mgr;
  DpllSolver* solver;
  PolarityChecker* polarity_checker;
  std::vector<dpll::Lit> lits;
  bool keep;
};

template <class Sink>
class TseitinCNFGenerator : public CNFGenerator {
 public:
  TseitinCNFGenerator(TermManager* mgr, Sink* sink, bool full)
      : mgr(mgr), sink(sink), full_conversion(full), helper(mgr) {}

  void operator()(const Term_* f) override {
    if (full_conversion) {
      encode(f);
      return;
    }
    if (!formula_trail.empty()) formula_trail.push_back(f);
    helper.find_parents(f, parent_counts, true);
    std::vector<const Term_*> todo{f};
    while (!todo.empty()) {
      const Term_* t = todo.back();
      todo.pop_back();
      if (mgr->is_quantifier(t->get_symbol())) {
        throw error("The CNF conversion does not support quantifiers");
      }
      if (t->get_symbol() == mgr->and_symbol && parents(t) <= 1) {
        for (uint64_t i = 0; i < t->get_arity(); ++i) todo.push_back(t->get_child(i));
        continue;
      }
      helper.check_clause(t, clause_shapes);
      if (clause_shapes[t]) {
        add_clause_formula(t, t->get_symbol() == mgr->not_symbol);
      } else {
        encode(t);
      }
    }
  }

  void push_backtrack_point() override {
    converted_trail.push_back(nullptr);
    clause_trail.push_back(nullptr);
    formula_trail.push_back(nullptr);
  }

  void pop_backtrack_point() override {
    unwind(converted_trail, converted);
    unwind(clause_trail, clause_set);
    while (!formula_trail.empty()) {
      const Term_* f = formula_trail.back();
      formula_trail.pop_back();
      if (f == nullptr) break;
      helper.find_parents(f, parent_counts, false);
    }
  }

 private:
  bool is_node(const Term_* t) const {
    const Symbol* s = t->get_symbol();
    return s == mgr->and_symbol || s == mgr->or_symbol || s == mgr->not_symbol ||
           s == mgr->iff_symbol;
  }

  int parents(const Term_* t) const {
    auto it = parent_counts.find(t);
    return it == parent_counts.end() ? 0 : it->second;
  }

  static bool test(const std::vector<bool>& bits, const Term_* t) {
    return t->get_id() < bits.size() && bits[t->get_id()];
  }

  void set(std::vector<bool>& bits, std::vector<const Term_*>& trail, const Term_* t) {
    const uint64_t id = t->get_id();
    if (id >= bits.size()) bits.resize(std::max<uint64_t>(bits.size() * 2, id + 1), false);
    bits[id] = true;
    if (!formula_trail.empty()) trail.push_back(t);
  }

  static void unwind(std::vector<const Term_*>& trail, std::vector<bool>& bits) {
    while (!trail.empty()) {
      const Term_* t = trail.back();
      trail.pop_back();
      if (t == nullptr) break;
      bits[t->get_id()] = false;
    }
  }

  void emit(std::initializer_list<std::pair<const Term_*, bool>> lits) {
    sink->begin_clause(true);
    for (auto [t, negated] : lits) sink->add_literal(t, negated);
    sink->end_clause();
  }

  void add_clause_formula(const Term_* t, bool negated) {
    if (test(clause_set, t)) return;
    // Marked once made: a clause whose literal the theories refused is made
    // (and refused) again when its formula comes back.
    const Term_* body = negated ? t->get_child(0) : t;
    if (body->get_symbol() == mgr->iff_symbol) {
      const Term_* a = body->get_child(0);
      const Term_* b = body->get_child(1);
      if (negated) {
        emit({{a, false}, {b, false}});
        emit({{b, true}, {a, true}});
      } else {
        emit({{a, true}, {b, false}});
        emit({{b, true}, {a, false}});
      }
      set(clause_set, clause_trail, t);
      return;
    }
    collect.clear();
    polarity.clear();
    // A node shared within the clause is expanded once: expanding it per
    // path doubles the clause at every level of sharing.
    clause_nodes.clear();
    collect.push_back(body);
    polarity.push_back(negated);
    sink->begin_clause(true);
    while (!collect.empty()) {
      const Term_* x = collect.back();
      const bool neg = polarity.back();
      collect.pop_back();
      polarity.pop_back();
      if (!clause_nodes.insert(2 * x->get_id() + (neg ? 1 : 0)).second) continue;
      const Symbol* s = x->get_symbol();
      if ((s == mgr->or_symbol && !neg) || (s == mgr->and_symbol && neg)) {
        for (uint64_t i = 0; i < x->get_arity(); ++i) {
          collect.push_back(x->get_child(i));
          polarity.push_back(neg);
        }
      } else if (s == mgr->not_symbol) {
        collect.push_back(x->get_child(0));
        polarity.push_back(!neg);
      } else {
        // A quantified literal would otherwise pass as an opaque atom.
        if (mgr->is_quantifier(s)) throw error("The CNF conversion does not support quantifiers");
        sink->add_literal(x, neg);
      }
    }
    sink->end_clause();
    set(clause_set, clause_trail, t);
  }

  // Leaves of the and (or or) node t: nested unconverted nodes of the same
  // head that are t itself or unshared are expanded.
  void collect_leaves(const Term_* t) {
    leaves.clear();
    collect.clear();
    collect.push_back(t);
    const Symbol* head = t->get_symbol();
    while (!collect.empty()) {
      const Term_* x = collect.back();
      collect.pop_back();
      if (x->get_symbol() == head && !test(converted, x) && (x == t || parents(x) <= 1)) {
        for (uint64_t i = 0; i < x->get_arity(); ++i) collect.push_back(x->get_child(i));
      } else {
        leaves.push_back(x);
      }
    }
  }

  void encode_node(const Term_* t) {
    const Symbol* s = t->get_symbol();
    if (s == mgr->and_symbol || s == mgr->or_symbol) {
      const bool is_and = s == mgr->and_symbol;
      sink->create_label(t);
      collect_leaves(t);
      for (const Term_* l : leaves) emit({{t, is_and}, {l, !is_and}});
      sink->begin_clause(true);
      sink->add_literal(t, !is_and);
      for (const Term_* l : leaves) sink->add_literal(l, is_and);
      sink->end_clause();
    } else if (s == mgr->iff_symbol) {
      sink->create_label(t);
      const Term_* a = t->get_child(0);
      const Term_* b = t->get_child(1);
      emit({{t, true}, {a, true}, {b, false}});
      emit({{t, true}, {a, false}, {b, true}});
      emit({{t, false}, {a, true}, {b, true}});
      emit({{t, false}, {a, false}, {b, false}});
    }
  }

  void encode(const Term_* f) {
    work.clear();
    work.push_back(f);
    while (!work.empty()) {
      const Term_* t = work.back();
      if (test(converted, t)) {
        work.pop_back();
        continue;
      }
      const Symbol* s = t->get_symbol();
      if (!is_node(t)) {
        if (s == mgr->true_symbol || s == mgr->false_symbol) {
          throw error("The CNF conversion does not support `true' and `false'");
        }
        if (mgr->is_quantifier(s)) throw error("The CNF conversion does not support quantifiers");
        set(converted, converted_trail, t);
        work.pop_back();
        continue;
      }
      const size_t before = work.size();
      if ((s == mgr->and_symbol || s == mgr->or_symbol) && parents(t) <= 1) {
        collect.clear();
        collect.push_back(t);
        while (!collect.empty()) {
          const Term_* x = collect.back();
          collect.pop_back();
          if (test(converted, x)) continue;
          if (x->get_symbol() == s && (x == t || parents(x) <= 1)) {
            for (uint64_t i = 0; i < x->get_arity(); ++i) collect.push_back(x->get_child(i));
          } else {
            work.push_back(x);
          }
        }
      } else {
        for (uint64_t i = 0; i < t->get_arity(); ++i) {
          if (!test(converted, t->get_child(i))) work.push_back(t->get_child(i));
        }
      }
      if (work.size() != before) continue;
      work.pop_back();
      encode_node(t);
      set(converted, converted_trail, t);
      if (termination_test != nullptr) (*termination_test)();
    }
    sink->begin_clause(true);
    sink->add_literal(f, false);
    sink->end_clause();
  }

  TermManager* mgr;
  Sink* sink;
  bool full_conversion;
  CnfHelper::CountMap parent_counts;
  CnfHelper::ClauseMap clause_shapes;
  CnfHelper helper;
  std::vector<bool> converted;
  std::vector<bool> clause_set;
  std::vector<const Term_*> work;
  std::vector<const Term_*> collect;
  std::vector<const Term_*> leaves;
  std::vector<bool> polarity;
  std::unordered_set<uint64_t> clause_nodes;
  std::vector<const Term_*> converted_trail;
  std::vector<const Term_*> clause_trail;
  std::vector<const Term_*> formula_trail;
};

}  // namespace brox

#endif
