// Soundness checks of the simplifier and of preprocessing, for an outside
// solver to answer.
//
//   smt2-simp [--rule-log] FILE  a script that is unsat exactly when every
//                                assertion of FILE equals its simplified form:
//                                per assertion, (assert (not (= plain simplified)))
//                                between (push 1) and (pop 1), with (check-sat);
//                                (simplified: built with the standard set,
//                                then normalized with the bit-vector rules of
//                                preprocessing); with --rule-log, the log of
//                                every rule that fires goes to standard error
//   smt2-simp --preprocess FILE  FILE after top-level propagation, the array,
//                                product and global normalization rules and
//                                constraint encoding (with term elimination),
//                                as a script with (check-sat): equisatisfiable
//                                with FILE
//   smt2-simp --preprocess-models FILE
//                                a script that is unsat exactly when the
//                                preprocessed FILE and the equations of its
//                                rewrite steps imply FILE
//   smt2-simp --round-trip FILE  prints every assertion of FILE back in each
//                                form (document with define-funs, document
//                                with lets, one expression with and without
//                                shared bindings), twice, and reads it again;
//                                a line per form whose two texts differ or
//                                whose reading is not the same term, exit 1
//                                on any
//
// FILE is read twice: once into a term manager without simplification and
// once into one with the standard simplifier.
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/operations/TermNormalizer.h"
#include "smtsolver/preprocessing/ArithRules.h"
#include "smtsolver/preprocessing/ArrayRules.h"
#include "smtsolver/preprocessing/ConstraintEncoder.h"
#include "smtsolver/preprocessing/PreprocessingNormalizations.h"
#include "smtsolver/preprocessing/RewriteStack.h"
#include "smtsolver/preprocessing/ToplevelPropagator.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;
using brox::TermList;
using brox::TermManager;

TermList read(TermManager& tm, const char* file) {
  std::ifstream in(file);
  if (!in) throw brox::Exception(std::string("cannot open ") + file);
  brox::SmtLib2Parser reader(&tm);
  return reader.parse_list(in);
}

std::string atom(TermManager& tm, const Term_* t) {
  brox::SmtLib2TermPrinter printer(&tm, nullptr, "", "", true);
  std::ostringstream out;
  printer.print_atom(out, t, true);
  return out.str();
}

void check_simplification(const char* file, bool rule_log) {
  TermManager plain;
  plain.forbid_bool_args = false;
  TermManager simplified;
  simplified.forbid_bool_args = false;
  brox::StdTermSimplifier simpl(&simplified);
  brox::Logger logger;
  logger.verbosity = 3;
  logger.out = &std::cerr;
  logger.enable_section("NORM");
  if (rule_log) simpl.set_logger(&logger);
  simplified.simplifier = &simpl;
  simplified.simplify_enabled = true;
  const TermList p = read(plain, file);
  TermList s = read(simplified, file);
  brox::Configuration config;
  config.preprocessor.simplification = 2;
  brox::TermNormalizer normalize(&simplified);
  if (rule_log) normalize.set_logger(&logger);
  brox::register_preprocessing_normalizations(config, normalize, nullptr);
  for (const Term_*& t : s) t = normalize(t);
  brox::SmtLib2TermPrinter::SymbolSet symbols;
  brox::SmtLib2TermPrinter::TypeSet types;
  for (const Term_* t : p) brox::TermPrinter::collect_symbols_and_types(&plain, t, symbols, types);
  brox::SmtLib2TermPrinter decl(&plain, nullptr, "", "", true);
  for (const brox::DataType* t : types) decl.print_type_declaration(std::cout, t);
  for (const brox::Symbol* sym : symbols) decl.print_symbol_declaration(std::cout, sym);
  for (size_t i = 0; i < p.size(); ++i) {
    std::cout << "(push 1)\n(assert (not (= " << atom(plain, p[i]) << " " << atom(simplified, s[i])
              << ")))\n(check-sat)\n(pop 1)\n";
  }
}

// With models, the script asks instead whether the preprocessed formula,
// together with the equation of every rewrite step (each eliminated
// variable, term if-then-else and array read equals what replaced it),
// implies the original: a constraint lost on the way makes it satisfiable,
// also where the original is.
void preprocess(const char* file, bool models) {
  TermManager tm;
  tm.forbid_bool_args = false;
  brox::StdTermSimplifier simpl(&tm);
  tm.simplifier = &simpl;
  tm.simplify_enabled = true;
  const Term_* f = tm.true_term;
  for (const Term_* t : read(tm, file)) f = tm.make_and(f, t);
  const Term_* original = f;

  brox::RewriteStack stack;
  brox::ToplevelPropagator propagate(&tm, &stack, false, true);
  f = propagate(f, 0);

  brox::TermNormalizer normalize(&tm);
  namespace norm = brox::norm;
  normalize.register_rule(new norm::RewriteRule_array_write_eq());
  normalize.register_rule(new norm::RewriteRule_array_write_uf());
  normalize.register_rule(new norm::RewriteRule_array_write_ite());
  normalize.register_rule(new norm::RewriteRule_array_read(&stack));
  auto state = std::make_shared<norm::RewriteRule_mult_chain::State>();
  normalize.register_rule(new norm::RewriteRule_mult_chain_EQ(state));
  normalize.register_rule(new norm::RewriteRule_mult_chain_LEQ(state));
  normalize.register_rule(new norm::RewriteRule_mult_chain_ITE(state));
  normalize.register_rule(new norm::RewriteRule_mult_chain_PLUS(state));
  normalize.register_rule(new norm::RewriteRule_mult_chain_FLOOR(state));
  normalize.register_rule(new norm::RewriteRule_mult_chain_INT_MOD_CONGR(state));
  normalize.register_rule(new norm::RewriteRule_mult_chain_UNKNOWN(state));
  normalize.register_rule(new norm::RewriteRule_mult_chain_ARRAY_READ(state));
  normalize.register_rule(new norm::RewriteRule_mult_chain_ARRAY_WRITE(state));
  normalize.register_rule(new norm::RewriteRule_mult_chain_ARRAY_CONST(state));
  norm::MultChain_session_handler session(state);
  normalize.register_session_handler(&session);
  normalize.register_rule(new norm::RewriteRule_mult_distributivity());
  normalize.register_global_rule(new norm::GlobalRewriteRule_contradiction_and());
  normalize.register_global_rule(new norm::GlobalRewriteRule_leq_geq_eq());
  f = normalize(f);

  brox::ConstraintEncoder::config cfg;
  cfg.term_elimination = true;
  cfg.ite_simplification = true;
  cfg.times_zero_line = true;
  brox::ConstraintEncoder encode(&tm, cfg, &stack);
  f = encode(f);

  brox::SmtLib2TermPrinter printer(&tm, nullptr, "", "", true);
  if (!models) {
    printer.print_formula(std::cout, f);
    std::cout << "(check-sat)\n";
    return;
  }
  const Term_* check = tm.make_and(f, tm.make_not(original));
  for (auto it = stack.begin(); it != stack.end(); ++it) {
    if ((*it)->src() == nullptr || (*it)->dst() == nullptr) continue;
    const Term_* a = (*it)->src();
    const Term_* b = (*it)->dst();
    check =
        tm.make_and(check, a->get_type() == tm.bool_type ? tm.make_iff(a, b) : tm.make_equal(a, b));
  }
  printer.print_formula(std::cout, check);
  std::cout << "(check-sat)\n";
}

std::string print(TermManager& tm, const Term_* t, int form) {
  std::ostringstream out;
  brox::SmtLib2TermPrinter printer(&tm, nullptr, "", "", form != 1);
  if (form <= 1) {
    printer.print_formula(out, t);
    return out.str();
  }
  out << "(assert ";
  if (form == 2) {
    printer.print_atom(out, t, true);
  } else {
    printer.print_term(out, t, true);
  }
  out << ")";
  return out.str();
}

TermList read_text(TermManager& tm, const std::string& text) {
  brox::SmtLib2Parser reader(&tm);
  std::istringstream in(text);
  return reader.parse_list(in);
}

// What the printer writes reads back, in the same manager, as the very same
// term. In a manager that simplifies, one case is allowed to differ once: a
// real monomial that cancels leaves an integer atom untightened, which
// tightens when read again; the term read then must itself come back
// unchanged. That case is a note, not a failure.
int round_trip(const char* file) {
  int failures = 0;
  for (const bool simplify : {false, true}) {
    TermManager tm;
    tm.forbid_bool_args = false;
    brox::StdTermSimplifier simpl(&tm);
    tm.simplifier = &simpl;
    tm.simplify_enabled = simplify;
    const TermList terms = read(tm, file);
    static const char* const forms[] = {"define-funs", "lets", "print_atom", "print_term"};
    for (size_t i = 0; i < terms.size(); ++i) {
      for (int form = 0; form < 4; ++form) {
        const std::string where = std::string(simplify ? "simplified" : "plain") + " assertion " +
                                  std::to_string(i + 1) + " as " + forms[form];
        const std::string text = print(tm, terms[i], form);
        if (print(tm, terms[i], form) != text) {
          std::cout << where << ": printed twice differently\n";
          ++failures;
        }
        const TermList back = read_text(tm, text);
        if (back.size() == 1 && back[0] == terms[i]) continue;
        if (simplify && back.size() == 1) {
          const TermList settled = read_text(tm, print(tm, back[0], form));
          if (settled.size() == 1 && settled[0] == back[0]) {
            std::cout << "note: " << where << " simplifies further when read again\n";
            continue;
          }
        }
        std::cout << where << ": read back as another term:\n" << text << "\n";
        ++failures;
      }
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "--preprocess") == 0) {
      preprocess(argv[2], false);
    } else if (argc == 3 && std::strcmp(argv[1], "--preprocess-models") == 0) {
      preprocess(argv[2], true);
    } else if (argc == 3 && std::strcmp(argv[1], "--round-trip") == 0) {
      return round_trip(argv[2]);
    } else if (argc == 3 && std::strcmp(argv[1], "--rule-log") == 0) {
      check_simplification(argv[2], true);
    } else if (argc == 2) {
      check_simplification(argv[1], false);
    } else {
      std::cerr << "usage: smt2-simp [--rule-log | --preprocess | --preprocess-models | "
                   "--round-trip] FILE\n";
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
