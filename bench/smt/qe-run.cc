// Runs the solver's quantifier elimination on the assertions of an SMT-LIB 2
// script and prints each result. Test and benchmark tooling.
//
//   qe-run [-a 0|1] [-t 0|1] [-b 0|1] [-r 0|1] [--model] FILE
//
// Every assertion of FILE is (exists ((x S) ...) BODY) with BODY
// quantifier-free, or a quantifier-free formula (nothing to eliminate). Per
// assertion one line "(result F)" with F equivalent to the assertion, over
// its free constants. -a chooses the algorithm (0 model enumeration with
// Fourier-Motzkin projection, the default; 1 virtual term substitution);
// -t, -b and -r switch top-level propagation (default on), Boolean
// simplification and redundant-constraint removal (default off).
// With --model, a model of BODY is found first and printed as
// "(model (= c v) ...)" over every constant of BODY (the eliminated ones
// under their bound names), and F is the model-based projection: true in
// that model, implying the assertion (a BODY without model gives
// "(result false)").
//
// Errors ("FILE: message" on the standard error, status 1): an unreadable
// FILE, the reader's errors, and those of the elimination.
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/existelim/ExistElim.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::Term_;

struct Options {
  int algorithm = 0;
  bool model = false;
  brox::existelim::ExistElimOptions elim;
  const char* file = nullptr;
};

bool flag_value(const char* text, bool& out) {
  if (std::strcmp(text, "0") != 0 && std::strcmp(text, "1") != 0) return false;
  out = text[0] == '1';
  return true;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--model") {
      o.model = true;
    } else if ((a == "-a" || a == "-t" || a == "-b" || a == "-r") && i + 1 < argc) {
      const char* v = argv[++i];
      if (a == "-a") {
        o.algorithm = std::atoi(v);
      } else if (!flag_value(v, a == "-t"   ? o.elim.toplevel_propagation
                                : a == "-b" ? o.elim.boolean_simplifications
                                            : o.elim.remove_redundant_constraints)) {
        return false;
      }
    } else if (o.file == nullptr && !a.empty() && a[0] != '-') {
      o.file = argv[i];
    } else {
      return false;
    }
  }
  return o.file != nullptr;
}

// The bound variables of a chain of existential quantifiers, replaced by
// constants of the same names, and the body under them.
const Term_* open_quantifiers(brox::TermManager* mgr, const Term_* t,
                              std::vector<const Term_*>& vars) {
  while (mgr->is_exists(t->get_symbol())) {
    const Term_* bound = t->get_child(0);
    std::string name = bound->get_symbol()->get_name();
    if (!name.empty() && name[0] == '\'') name.erase(0, 1);
    const Term_* c =
        mgr->make_constant(mgr->make_symbol(mgr->get_unused_symbol_name(name), bound->get_type()));
    vars.push_back(c);
    t = mgr->substitute(t->get_child(1), {bound}, {c});
  }
  return t;
}

int run(const Options& o) {
  std::ifstream in(o.file);
  if (!in) throw brox::Exception(std::string("cannot read '") + o.file + "'");
  brox::Configuration config;
  config.model_generation = true;
  brox::Environment env(config, false);
  brox::TermManager* mgr = env.get_term_manager();
  brox::SmtLib2Parser reader(mgr);
  const brox::TermList assertions = reader.parse_list(in);
  const auto algorithm = static_cast<brox::existelim::ExistElimAlgorithm>(o.algorithm);
  for (const Term_* a : assertions) {
    std::vector<const Term_*> vars;
    const Term_* body = open_quantifiers(mgr, a, vars);
    const Term_* result;
    if (o.model) {
      brox::Environment solver(config, mgr, false);
      solver.assert_formula(body);
      if (solver.check() != 1) {
        std::cout << "(result false)\n";
        continue;
      }
      brox::existelim::Model model;
      std::string text;
      std::vector<const Term_*> stack{body};
      brox::hsh::HashSet<const Term_*> seen;
      while (!stack.empty()) {
        const Term_* u = stack.back();
        stack.pop_back();
        if (!seen.insert(u).second) continue;
        if (mgr->is_constant(u->get_symbol()) && u != mgr->true_term && u != mgr->false_term) {
          model[u] = solver.get_model_value(u);
          text += " (= " + env.to_smt2_string(u) + " " + env.to_smt2_string(model[u]) + ")";
        }
        for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
      }
      // A variable the body does not mention still needs a value.
      for (const Term_* v : vars) {
        if (!model.contains(v)) model[v] = solver.get_model_value(v);
      }
      std::cout << "(model" << text << ")\n";
      result = brox::existelim::exist_elim_model(mgr, &env.get_logger(), body, vars, model);
    } else {
      result = brox::existelim::exist_elim(mgr, &env.get_logger(), body, vars, algorithm, o.elim);
    }
    std::cout << "(result " << env.to_smt2_string(result) << ")" << std::endl;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::cerr << "usage: qe-run [-a 0|1] [-t 0|1] [-b 0|1] [-r 0|1] [--model] FILE\n";
    return 2;
  }
  try {
    return run(o);
  } catch (const std::exception& e) {
    std::cerr << o.file << ": " << e.what() << "\n";
    return 1;
  }
}
