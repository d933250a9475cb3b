// Terms over integer arrays for the array engine tests, an EUF congruence
// solver to hold their equalities, and a model computer answering from a
// table of values.
#ifndef TESTS_UNIT_SMTSOLVER_ARR_ARR_FIXTURE_H
#define TESTS_UNIT_SMTSOLVER_ARR_ARR_FIXTURE_H

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "smtsolver/arr/ModelComputer.h"
#include "smtsolver/dpll/TheoryLit.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

// Values by term; numerals are their own value, the default of every array
// sort is the constant array of 9.
struct TableComputer : brox::arr::ModelComputer {
  explicit TableComputer(brox::TermManager* tm) : tm(tm) {}
  bool compute() override { return true; }
  const brox::Term_* operator()(const brox::Term_* t) override {
    auto it = values.find(t);
    if (it != values.end()) return it->second;
    return tm->number_values.contains(t->get_symbol()) ? t : nullptr;
  }
  void notify(const brox::Term_* t) override { notified.push_back(t); }
  int32_t get_hint(const brox::Term_*) override { return -1; }
  const brox::Term_* get_base_array_value(const brox::DataType* sort) override {
    return tm->make_array_const(sort, tm->make_number(9));
  }
  brox::TermManager* tm;
  std::map<const brox::Term_*, const brox::Term_*> values;
  std::vector<const brox::Term_*> notified;
};

struct ArrFixture : SolverFixture {
  ArrFixture() {
    tm.simplify_enabled = false;
    read(
        "(declare-fun a () (Array Int Int)) (declare-fun b () (Array Int Int))"
        "(declare-fun c () (Array Int Int)) (declare-fun i () Int) (declare-fun j () Int)"
        "(declare-fun k () Int) (declare-fun v () Int) (declare-fun x () Int)"
        "(declare-fun y () Int) (declare-fun z () Int)"
        "(declare-fun f ((Array Int Int) (Array Int Int)) Int)");
  }
  const brox::Term_* num(int n) { return tm.make_number(n); }
  // A clause as sorted texts of its literals, "!" marking negative ones.
  std::vector<std::string> clause(const std::vector<brox::TheoryLit>& lits) {
    std::vector<std::string> out;
    for (brox::TheoryLit l : lits) out.push_back((l.negative() ? "!" : "") + text(l.atom()));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Interpolation groups made of the named symbols, one group per list.
  void add_symbol_groups(brox::itp::AtomClassifier& atoms,
                         const std::vector<std::vector<const char*>>& groups) {
    for (const auto& names : groups) {
      atoms.groups.emplace_back();
      for (const char* n : names) atoms.groups.back().symbols[tm.signature->get_symbol(n)] = 1;
    }
  }
  brox::Configuration config;
  TableComputer mc{&tm};
};

#endif
