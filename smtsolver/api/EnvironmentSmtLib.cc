// The environment's SMT-LIB 2 entry points: terms and scripts read into the
// term manager, terms and scripts written back, and the assertion-stack
// dumps.
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

#include "smtsolver/api/Environment.h"
#include "smtsolver/api/MultiIstream.h"
#include "smtsolver/foundation/FileStream.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

const Term_* Environment::from_smt2(std::istream& in) {
  // The text becomes the term list of the reader's internal command, which
  // makes the terms read the result.
  std::stringbuf head("(.internal-parse-terms (");
  // For the text "p q" the parser sees "(.internal-parse-terms (p q))"; the buffers add nothing
  // between the three pieces.
  std::stringbuf tail("))");
  multi_istream all;
  all.add(&head);
  // The parser draws straight from the caller's buffer, so the read position moves while the state
  // flags of `in` stay as they were.
  all.add(in.rdbuf());
  all.add(&tail);
  SmtLib2Parser parser(term_manager, false);
  return parser.parse(all);
}

const Term_* Environment::from_smt2(const char* text) {
  std::istringstream in(text);
  return from_smt2(in);
}

const Term_* Environment::from_smt2(const std::string& text) {
  return from_smt2(text.c_str());
}

const Term_* Environment::from_smt2_script(std::istream& in) {
  SmtLib2Parser parser(term_manager, false);
  return parser.parse(in);
}

void Environment::from_smt2_script(std::istream& in, std::vector<const Term_*>& terms,
                                   std::vector<std::pair<std::string, std::string>>& annotations) {
  SmtLib2Parser parser(term_manager, true);
  parser.parse(in);
  TermList annotated;
  parser.get_annotated_terms(annotated);
  // The output lists are emptied only after the parse has succeeded, so when the reader throws,
  // the caller still has the old contents.
  terms.clear();
  annotations.clear();
  for (const Term_* t : annotated) {
    // A term with two annotations is pushed twice, which keeps terms[i] and annotations[i]
    // belonging together.
    for (const auto& [attribute, value] : *parser.get_annotations(t)) {
      terms.push_back(t);
      // Attributes are stored with their leading colon, so ":named" comes out as "named".
      annotations.emplace_back(attribute.substr(1), value);
    }
  }
}

std::ostream& operator<<(std::ostream& out, const Environment::outsmt2term& t) {
  const Environment& env = *t.env;
  SmtLib2TermPrinter printer(env.term_manager, &env.configuration.printer, "", "", true, nullptr);
  printer.print_atom(out, t.term, true);
  return out;
}

std::ostream& operator<<(std::ostream& out, const Environment::outsmt2script& s) {
  const Environment& env = *s.env;
  SmtLib2TermPrinter printer(env.term_manager, &env.configuration.printer, s.logic, "",
                             s.use_defines, nullptr);
  printer.print_formula(out, s.formula);
  out.flush();
  return out;
}

std::string Environment::to_smt2_string(const Term_* t) {
  std::ostringstream out;
  out << outsmt2term{this, t};
  return out.str();
}

void Environment::to_smt2_script(
    std::ostream& out, const std::vector<const Term_*>& terms,
    const std::vector<std::pair<std::string, std::string>>& annotations) {
  if (terms.size() != annotations.size()) {
    throw error("terms and annotations must have the same size");
  }
  SmtLib2TermPrinter::Annotations map;
  // Repeated terms are merged under one key in list order: (t, a) and (t, b) give t the
  // annotations a, b.
  for (size_t i = 0; i < terms.size(); ++i) map[terms[i]].push_back(annotations[i]);
  SmtLib2TermPrinter printer(term_manager, &configuration.printer, "", "", true, &map);
  printer.print_terms(out, terms);
}

void Environment::dump_assertion_stack(std::ostream& out) {
  SmtLib2TermPrinter printer(term_manager, nullptr, "", "", true, nullptr);
  for (size_t i = 0; i < assertion_stack.size(); ++i) {
    // A null entry marks a backtrack point. The number printed is its stack index, not its depth:
    // for f, null, g the separator reads "----- 1 -----".
    if (assertion_stack[i] == nullptr) {
      out << "----- " << i << " -----\n";
    } else {
      printer.print_atom(out, assertion_stack[i], false);
      out << "\n";
    }
  }
  out << "\n";
  out.flush();
}

void Environment::dump_assertion_stack() {
  dump_assertion_stack(std::cout);
}

void Environment::dump_assertion_stack_smtlib(const char* filename) {
  // Starting from true gives an empty stack a formula to print. Markers are skipped, so the script
  // doesn't show which backtrack point a formula was asserted under.
  const Term_* all = term_manager->true_term;
  for (const Term_* f : assertion_stack) {
    if (f != nullptr) all = term_manager->make_and(all, f);
  }
  SmtLib2TermPrinter printer(term_manager, nullptr, "", "", true, nullptr);
  if (filename == nullptr) {
    printer.print_formula(std::cout, all);
    std::cout.flush();
    return;
  }
  // The deleter closes the file on every way out, also when printing throws, and is not called for
  // a null pointer. Mode "w" discards what the file held before.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(filename, "w"), &std::fclose);
  if (file == nullptr) return;
  // Declared after `file`, so the stream is destroyed before the FILE it writes to is closed.
  file_ostream out(file.get());
  printer.print_formula(out, all);
  out.flush();
}

}  // namespace brox
