// A term manager with the standard simplifier and an SMT-LIB reader, so that
// tests write their terms as text and compare printed results.
#ifndef TESTS_UNIT_SMTSOLVER_PREPROCESSING_SOLVER_FIXTURE_H
#define TESTS_UNIT_SMTSOLVER_PREPROCESSING_SOLVER_FIXTURE_H

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

struct SolverFixture : ::testing::Test {
  SolverFixture() {
    tm.simplifier = &simpl;
    tm.simplify_enabled = true;
  }
  // Reads declarations and returns the last assertion, if any.
  const brox::Term_* read(const std::string& text) {
    std::istringstream in(text);
    const brox::TermList& list = reader.parse_list(in);
    return list.empty() ? nullptr : list.back();
  }
  const brox::Term_* term(const std::string& text) { return read("(.internal-parse-terms (" + text + "))"); }
  std::string text(const brox::Term_* t) {
    brox::SmtLib2TermPrinter printer(&tm, nullptr, "", "", true);
    std::ostringstream out;
    printer.print_atom(out, t, false);
    return out.str();
  }
  const brox::Term_* con(const char* name) {
    return tm.make_constant(tm.signature->get_symbol(name));
  }

  brox::TermManager tm;
  brox::StdTermSimplifier simpl{&tm};
  brox::SmtLib2Parser reader{&tm};
};

#endif
