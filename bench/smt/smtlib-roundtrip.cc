// Writes each script's formula as SMT-LIB 2 (with let bindings and with
// definitions) and as SMT-LIB 1 through the flat interface, reads every
// text back into a fresh environment and checks that all of them answer as
// the original. Test tooling.
//
//   smtlib-roundtrip FILE...
//
// A script the flat reader refuses (push, pop) is cut before its first
// refused command; a formula SMT-LIB 1 cannot express (Boolean arguments,
// say) is written as SMT-LIB 2 only. Prints one line per script and exits 1
// when any written text fails to read back or answers differently.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "smtsolver/api/quendle.h"

namespace {

std::string take(char* text) {
  std::string s = text == nullptr ? "" : text;
  brox_free(text);
  return s;
}

// The script up to its first push or pop, which the flat reader refuses.
std::string readable_prefix(const std::string& script) {
  size_t cut = script.size();
  for (const char* word : {"(push", "(pop", "(reset-assertions"}) {
    cut = std::min(cut, script.find(word));
  }
  return script.substr(0, cut);
}

const char* answer_text(int r) {
  return r == BROX_SAT ? "sat" : r == BROX_UNSAT ? "unsat" : "unknown";
}

class Fresh {
 public:
  Fresh() : cfg(brox_create_config()), env(brox_create_env(cfg)) {}
  ~Fresh() {
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  Fresh(const Fresh&) = delete;
  Fresh& operator=(const Fresh&) = delete;

  // The answer to the formula the text reads as, or an error text.
  std::string answer(const std::string& text, bool smtlib1) {
    const brox_term f =
        smtlib1 ? brox_from_smtlib1(env, text.c_str()) : brox_from_smtlib2(env, text.c_str());
    if (BROX_ERROR_TERM(f)) return std::string("unreadable: ") + brox_last_error_message(env);
    return answer(f);
  }
  std::string answer(brox_term f) {
    brox_assert_formula(env, f);
    return answer_text(brox_solve(env));
  }

  brox_config cfg;
  brox_env env;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: smtlib-roundtrip FILE...\n";
    return 2;
  }
  int bad = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i]);
    std::stringstream all;
    all << in.rdbuf();
    const std::string script = readable_prefix(all.str());
    Fresh original;
    const brox_term f = brox_from_smtlib2(original.env, script.c_str());
    if (BROX_ERROR_TERM(f)) {
      std::cout << argv[i] << ": not read (" << brox_last_error_message(original.env) << ")\n";
      continue;
    }
    const std::string lets = take(brox_to_smtlib2(original.env, f));
    const std::string defs = take(brox_to_smtlib2_ext(original.env, f, "ALL", 1));
    const std::string v1 = take(brox_to_smtlib1(original.env, f));
    const std::string v1_error = v1.empty() ? brox_last_error_message(original.env) : "";
    const std::string expected = original.answer(f);
    std::string line = std::string(argv[i]) + ": " + expected;
    bool same = true;
    auto compare = [&](const char* form, const std::string& text, bool smtlib1) {
      Fresh back;
      const std::string got = back.answer(text, smtlib1);
      line += std::string(" ") + form + "=" + got;
      if (got != expected) same = false;
    };
    compare("smt2", lets, false);
    compare("smt2-defs", defs, false);
    if (v1.empty()) {
      line += " smt1 not written (" + v1_error + ")";
    } else {
      compare("smt1", v1, true);
    }
    if (lets.empty() || defs.empty()) same = false;
    std::cout << line << (same ? "" : "  MISMATCH") << "\n";
    bad += same ? 0 : 1;
  }
  std::cout << "scripts " << argc - 1 << " mismatches " << bad << "\n";
  return bad == 0 ? 0 : 1;
}
