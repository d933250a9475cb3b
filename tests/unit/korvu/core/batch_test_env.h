// The core's default batch run in process (the flow of the corebatch
// driver: a model file and command-line options, the verdicts on the
// standard output), and random small models for the differential tests
// that compare two runs.
#ifndef TESTS_UNIT_KORVU_CORE_BATCH_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_BATCH_TEST_ENV_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"
#include "korvu/core/node/node_env.h"

// A scratch file removed with the object.
struct ScratchFile {
  std::string path;
  explicit ScratchFile(const std::string& text = "") {
    char templ[] = "/tmp/batch_testXXXXXX";
    const int fd = mkstemp(templ);
    close(fd);
    path = templ;
    std::ofstream(path) << text;
  }
  ~ScratchFile() { unlink(path.c_str()); }
  std::string text() const {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

inline void batch_test_no_quit(KorvuEnv_ptr) {}

// Runs the batch flow on the model file with the options (before the file
// name) and returns what it printed on the standard output. A run that
// aborts exits the program with status 1, as the batch flow does.
inline std::string batch_run(const std::string& model_path, std::vector<std::string> options) {
  static FP_V_E funs[][2] = {
      {AddonsCore_Init, AddonsCore_Quit},
      {Cmd_init_cmd, Cmd_quit_cmd},
      {cinit_AddCmd, batch_test_no_quit},
      {Opt_Cmd_init, batch_test_no_quit},
  };
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, funs, sizeof(funs) / sizeof(funs[0]));
  KorvuCore_init_cmd_options(env);
  auto* streams = node_env_streams(env);
  // The errors stay on the standard error: a run that aborts ends the
  // test program, and its message is the one to see.
  FILE* out = tmpfile();
  StreamMgr_set_output_stream(streams, out);
  std::vector<const char*> argv{"corebatch", "-quiet"};
  for (const std::string& o : options) argv.push_back(o.c_str());
  argv.push_back(model_path.c_str());
  int status = 0;
  KorvuCore_main(env, static_cast<int>(argv.size()), argv.data(), &status);
  std::string text;
  fflush(out);
  rewind(out);
  for (int c; (c = fgetc(out)) != EOF;) text += static_cast<char>(c);
  // The streams close with the environment.
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  return text;
}

// The verdicts of a run in the order printed: "true" or "false" for every
// specification and invariant (whose text may span lines), the COMPUTE
// answers as printed.
inline std::vector<std::string> batch_verdicts(const std::string& output) {
  auto ends_with = [](const std::string& line, const std::string& tail) {
    return line.size() >= tail.size() &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  };
  std::vector<std::string> result;
  std::istringstream lines(output);
  bool open = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("-- specification ", 0) == 0 || line.rfind("-- invariant ", 0) == 0) open = true;
    if (line.rfind("-- the result of ", 0) == 0)
      result.push_back(line.substr(line.rfind(" is ") + 4));
    if (!open) continue;
    if (ends_with(line, " is true") || ends_with(line, " is false")) {
      result.push_back(ends_with(line, " is true") ? "true" : "false");
      open = false;
    }
  }
  return result;
}

// Random small models: Boolean, range and frozen variables, an input, a
// DEFINE, assignments with nondeterministic choices, constraints the
// definition inliner learns equalities from, and fairness; properties in
// CTL, LTL with past operators, and invariants.
class RandomModel {
 public:
  explicit RandomModel(unsigned seed) : rng_(seed) {}

  std::string text(int ltl, int ctl, int invar) {
    std::string m = "MODULE main\nVAR\n";
    const int nb = pick(1, 3);
    for (int i = 0; i < nb; ++i) {
      bools_.push_back("b" + std::to_string(i));
      m += "  " + bools_.back() + " : boolean;\n";
    }
    std::vector<std::string> state_bools = bools_;
    if (chance(60)) {
      ints_.push_back("x");
      m += "  x : 0..3;\n";
    }
    if (chance(40)) {
      ints_.push_back("f");
      m += "FROZENVAR f : 0..3;\n";
    }
    if (chance(30)) {
      bools_.push_back("g");
      m += "FROZENVAR g : boolean;\n";
    }
    const bool input = chance(30);
    if (input) m += "IVAR i : boolean;\n";
    if (chance(50)) {
      m += "DEFINE d := " + boolean(2) + ";\n";
      bools_.push_back("d");
    }
    std::string assigns;
    for (const std::string& b : state_bools) {
      const int c = pick(0, 9);
      if (c < 3)
        assigns += "  init(" + b + ") := " + oneof({"TRUE", "FALSE", "{TRUE, FALSE}"}) + ";\n";
      if (c >= 1 && c < 6) {
        std::string e = boolean(2) + (input && chance(30) ? " xor i" : "");
        if (chance(30)) e = "{FALSE, " + e + "}";
        assigns += "  next(" + b + ") := " + e + ";\n";
      }
    }
    if (has("x")) {
      if (chance(50)) assigns += "  init(x) := " + std::to_string(pick(0, 3)) + ";\n";
      if (chance(50)) {
        const std::string e =
            oneof({"(x + 1) mod 4", "{0, 2}", "case " + boolean(1) + " : 3; TRUE : x; esac"});
        assigns += "  next(x) := " + e + ";\n";
      }
    }
    if (!assigns.empty()) m += "ASSIGN\n" + assigns;
    for (int n = pick(0, 2); n > 0; --n) m += constraint(state_bools);
    for (int n = pick(0, 2); n > 0; --n) m += "FAIRNESS " + boolean(1) + "\n";
    if (chance(20)) m += "JUSTICE " + boolean(1) + "\n";
    for (int n = 0; n < ltl; ++n) m += "LTLSPEC " + temporal(3, true) + "\n";
    for (int n = 0; n < ctl; ++n) m += "CTLSPEC " + temporal(2, false) + "\n";
    for (int n = 0; n < invar; ++n) m += "INVARSPEC " + boolean(2) + "\n";
    return m;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(0, 99) < percent; }
  std::string oneof(std::vector<std::string> items) {
    return items[pick(0, static_cast<int>(items.size()) - 1)];
  }
  bool has(const std::string& v) const {
    return std::find(ints_.begin(), ints_.end(), v) != ints_.end();
  }

  std::string atom() {
    if (!ints_.empty() && chance(40)) {
      return "(" + oneof(ints_) + " " + oneof({"=", "!=", "<", ">="}) + " " +
             std::to_string(pick(0, 3)) + ")";
    }
    if (chance(8)) return oneof({"TRUE", "FALSE"});
    return oneof(bools_);
  }
  std::string boolean(int depth) {
    if (depth == 0 || chance(30)) return atom();
    const std::string op = oneof({"&", "|", "->", "<->", "xor", "!", "=", "!="});
    if (op == "!") return "!(" + boolean(depth - 1) + ")";
    return "(" + boolean(depth - 1) + " " + op + " " + boolean(depth - 1) + ")";
  }
  // INIT, INVAR or TRANS; most are equalities, which the inliner learns.
  std::string constraint(const std::vector<std::string>& state_bools) {
    const std::string kind = oneof({"INIT", "INVAR", "TRANS"});
    std::string e;
    if (kind == "TRANS") {
      e = chance(60) ? "next(" + oneof(state_bools) + ") = (" + boolean(1) + ")" : boolean(2);
      if (chance(50)) e = "(" + e + ") | next(" + boolean(1) + ")";
    } else if (chance(50)) {
      e = has("x") && chance(40) ? "x = " + std::to_string(pick(0, 3))
                                 : oneof(state_bools) + " = (" + boolean(1) + ")";
    } else {
      e = boolean(2);
    }
    return kind + " " + e + "\n";
  }
  std::string temporal(int depth, bool ltl) {
    if (depth == 0 || chance(25)) return boolean(1);
    const std::string sub = temporal(depth - 1, ltl);
    if (ltl) {
      const std::string op =
          oneof({"G", "F", "X", "Y", "Z", "O", "H", "!", "U", "S", "V", "T", "&", "->"});
      if (op.size() == 1 && std::string("GFXYZOH!").find(op) != std::string::npos) {
        return op + " (" + sub + ")";
      }
      return "(" + sub + " " + op + " " + temporal(depth - 1, ltl) + ")";
    }
    const std::string op = oneof({"AG", "AF", "AX", "EG", "EF", "EX", "AU", "EU", "&", "!"});
    if (op == "AU" || op == "EU") {
      return std::string(1, op[0]) + " [ " + sub + " U " + temporal(depth - 1, ltl) + " ]";
    }
    if (op == "&") return "(" + sub + " & " + temporal(depth - 1, ltl) + ")";
    if (op == "!") return "!(" + sub + ")";
    return op + " (" + sub + ")";
  }

  std::mt19937 rng_;
  std::vector<std::string> bools_;
  std::vector<std::string> ints_;
};

#endif
