// An external SAT engine behind the flat interface: a plain DPLL engine
// (chronological backtracking, no learning) answers the hand-written QF_UF
// and QF_BV scripts as the internal engine and as their recorded answers,
// and its models satisfy every assertion in scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/api/quendle.h"

namespace {

namespace fs = std::filesystem;

// The engine's record comes first, so the record's address is the engine's.
struct PlainEngine {
  brox_external_dpll_interface fns;
  brox_dpll_callback cb{nullptr};
  // Literals are signed variable numbers without the terminating 0. Clauses from the solver and
  // conflict clauses from the theories live here together, and propagation treats them alike.
  std::vector<std::vector<int>> clauses;
  int nvars = 0;
  // Variables count from 1, so slot 0 is a filler and the size stays nvars + 1.
  std::vector<int> value{0};  // per variable: 1 true, -1 false, 0 unassigned
  std::vector<int> trail;
  // Trail length at the moment each level was opened. With {2, 5}, trail[0..1] belongs to level 0,
  // trail[2..4] to level 1 and the rest to level 2.
  std::vector<size_t> level_start;
  std::vector<bool> level_flipped;  // a flipped decision or an assumption
  std::vector<int> implied;         // enqueued by the solver, not yet assigned
  std::vector<int> model;
  std::vector<int> final_conflict;
  int solve_answer = 0;  // nonzero: solve answers this without searching
  int failing_call = 0;  // 1: remove_clauses_containing reports an error
  int callback_errors = 0;
  int bad_reasons = 0;
  int reasons_asked = 0;
  int conflicts_from_theory = 0;
  int clauses_in_callback = 0;

  PlainEngine() {
    fns.new_var = [](brox_external_dpll_interface* s, int, int) {
      PlainEngine* e = self(s);
      e->value.push_back(0);
      // The increment comes first, so the first variable is 1 and 0 stays free to end clauses.
      return ++e->nvars;
    };
    // Both hints are accepted and ignored: the search decides any unassigned variable and never
    // eliminates one.
    fns.set_decision_var = [](brox_external_dpll_interface*, int, int) { return 0; };
    fns.set_frozen = [](brox_external_dpll_interface*, int, int) { return 0; };
    fns.add_clause = [](brox_external_dpll_interface* s, const int* c, int, int in_callback) {
      std::vector<int> clause;
      for (; *c != 0; ++c) clause.push_back(*c);
      self(s)->clauses.push_back(clause);
      self(s)->clauses_in_callback += in_callback;
      return 0;
    };
    fns.solve = [](brox_external_dpll_interface* s, const int* a, int** conflict) {
      return self(s)->solve(a, conflict);
    };
    fns.model_value = [](brox_external_dpll_interface* s, int v) {
      const PlainEngine* e = self(s);
      // The value is 2 when the model has no entry for v, as after an unsatisfiable solve or for a
      // variable created since the last model.
      if (v >= static_cast<int>(e->model.size())) return 2;
      return e->model[v] == 1 ? 1 : e->model[v] == -1 ? 0 : 2;
    };
    fns.enqueue_assignment = [](brox_external_dpll_interface* s, int lit) {
      // The literal is only queued here. propagate assigns it later, so the assignment notice is
      // not sent from inside the callback that enqueued it.
      self(s)->implied.push_back(lit);
      return 0;
    };
    fns.remove_clauses_containing = [](brox_external_dpll_interface* s, int v) {
      PlainEngine* e = self(s);
      if (e->failing_call == 1) return 1;
      // The sign does not matter: for v = 3 both {3, 5} and {-3, 5} go, as do stored theory
      // conflicts that mention it. The variable itself remains and will still be decided.
      std::erase_if(e->clauses, [v](const std::vector<int>& c) {
        return std::any_of(c.begin(), c.end(), [v](int l) { return std::abs(l) == v; });
      });
      return 0;
    };
    // The callback handle and the test's counters and switches survive a reset; only the state of
    // the problem goes.
    fns.reset = [](brox_external_dpll_interface* s) {
      PlainEngine* e = self(s);
      e->clauses.clear();
      e->nvars = 0;
      e->value.assign(1, 0);
      e->trail.clear();
      e->level_start.clear();
      e->level_flipped.clear();
      e->implied.clear();
      e->model.clear();
      return 0;
    };
    fns.set_callback = [](brox_external_dpll_interface* s, brox_dpll_callback cb) {
      self(s)->cb = cb;
      return 0;
    };
  }

  // The interface functions receive only the record, so this cast is their sole way back to the
  // engine. A member placed before fns would make each of them work on a wrong address.
  static PlainEngine* self(brox_external_dpll_interface* s) {
    return reinterpret_cast<PlainEngine*>(s);
  }
  // Gives 1 for a true literal, -1 for a false one and 0 for an open one. With value[3] = 1,
  // val(3) is 1 and val(-3) is -1.
  int val(int lit) const { return lit > 0 ? value[lit] : -value[-lit]; }
  int level() const { return static_cast<int>(level_start.size()); }

  // Expects an unassigned variable. A failed notification is only counted here; solve sees the
  // count at its next step and gives up with -1.
  void assign(int lit) {
    value[std::abs(lit)] = lit > 0 ? 1 : -1;
    trail.push_back(lit);
    callback_errors += brox_dpll_callback_notify_assignment(cb, lit) != 0;
  }
  // Must come before the level's first literal is assigned, since resolve_conflict finds the
  // decision at trail[level_start[k - 1]].
  void new_level(bool flipped) {
    level_start.push_back(trail.size());
    level_flipped.push_back(flipped);
    callback_errors += brox_dpll_callback_notify_new_level(cb) != 0;
  }
  // Keeps levels 0 to target. When there is nothing to undo it returns early, without notifying
  // the solver and without touching the queue of implied literals.
  void backtrack(int target) {
    if (target >= level()) return;
    while (trail.size() > level_start[target]) {
      value[std::abs(trail.back())] = 0;
      trail.pop_back();
    }
    level_start.resize(target);
    level_flipped.resize(target);
    // Queued literals followed from assignments that may just have been undone, so they must not
    // be applied any more.
    implied.clear();
    callback_errors += brox_dpll_callback_notify_backtrack(cb, target) != 0;
  }

  // Unit propagation over every clause and the theory's literals, whose
  // reasons must be clauses that imply them now. False on a conflict.
  bool propagate() {
    // Repeats until a full round assigns nothing, because each new literal can make further
    // clauses unit or lead the theory to enqueue more.
    for (bool changed = true; changed;) {
      changed = false;
      while (!implied.empty()) {
        const int lit = implied.back();
        implied.pop_back();
        // The theory implies a literal that is already false. No clause is stored for this
        // conflict; the caller backtracks and flips a decision.
        if (val(lit) == -1) return false;
        if (val(lit) == 1) continue;
        assign(lit);
        changed = true;
        check_reason(lit);
      }
      // With {1, -2, 3}, 1 false and 2 true, one literal is open and 3 is assigned. A repeated
      // literal counts twice, so {3, 3} is not unit; the search settles it by deciding -3, hitting
      // the conflict and flipping.
      for (const std::vector<int>& c : clauses) {
        int open = 0;
        int unit = 0;
        bool satisfied = false;
        for (int l : c) {
          if (val(l) == 1) satisfied = true;
          if (val(l) == 0) {
            ++open;
            unit = l;
          }
        }
        if (satisfied) continue;
        if (open == 0) return false;
        if (open == 1) {
          assign(unit);
          changed = true;
        }
      }
    }
    return true;
  }

  // Reasons are requested right after the assignment, while the literals they rest on still have
  // their values. For lit 5, {5, -2, -4, 0} is good exactly when 2 and 4 are true.
  void check_reason(int lit) {
    int* r = nullptr;
    ++reasons_asked;
    if (brox_dpll_callback_ask_theory_reason(cb, lit, &r) != 0) {
      ++callback_errors;
      return;
    }
    bool good = r[0] == lit;
    for (const int* p = r + 1; good && *p != 0; ++p) good = val(*p) == -1;
    bad_reasons += !good;
  }

  // Backtracks to the newest decision that may still be flipped and flips
  // it; false when none is left.
  bool resolve_conflict(int assumption_levels) {
    // Levels whose decision was already flipped have had both signs tried and are passed over.
    // With level 1 unflipped and level 2 flipped, a conflict at level 2 goes back to level 0 and
    // reopens level 1 with the opposite literal. Marking that level as flipped is what makes the
    // search end.
    for (int k = level(); k > assumption_levels; --k) {
      if (level_flipped[k - 1]) continue;
      // This entry exists because each level above the assumptions begins with a decision.
      // Assumption levels can be empty, but the loop stops before them.
      const int decision = trail[level_start[k - 1]];
      backtrack(k - 1);
      new_level(true);
      assign(-decision);
      return true;
    }
    return false;
  }

  // The status of a checking callback; a conflict clause it gives is kept.
  int check(bool complete) {
    int status = 0;
    int* lits = nullptr;
    const int r = complete ? brox_dpll_callback_model_found(cb, &status, &lits)
                           : brox_dpll_callback_no_conflict_after_bcp(cb, &status, &lits);
    if (r != 0) {
      ++callback_errors;
      return 2;
    }
    if (status == 0) {
      std::vector<int> clause;
      for (const int* p = lits; *p != 0; ++p) clause.push_back(*p);
      // The clause is false under the current assignment. Keeping it lets propagation rule out the
      // same combination in later branches and later solves.
      clauses.push_back(clause);
      ++conflicts_from_theory;
    }
    return status;
  }

  int solve(const int* a, int** conflict) {
    // The canned answer comes before any state is touched, so a test can switch it off again and
    // solve normally.
    if (solve_answer != 0) return solve_answer;
    std::vector<int> assumptions;
    for (; *a != 0; ++a) assumptions.push_back(*a);
    backtrack(0);
    // backtrack returns early when the engine is already at level 0, so leftovers of an earlier
    // solve need clearing here as well.
    implied.clear();
    model.clear();
    const int n_assumed = static_cast<int>(assumptions.size());
    // The bound turns a search that would take too long into an unknown answer instead of a
    // hanging test.
    for (long steps = 0; steps < 2000000; ++steps) {
      if (callback_errors != 0) return -1;
      bool ok = propagate();
      if (ok) {
        const int s = check(false);
        // With -1 the theories want another round: propagate again before deciding anything, so
        // newly queued literals and added clauses take effect.
        if (s == -1) continue;
        ok = s != 0;
      }
      if (!ok) {
        // An empty clause cannot be satisfied by flipping anything. The minimum matters when a
        // conflict appears while assumptions are still being placed: then all open levels are
        // assumption levels and none may be flipped.
        if (std::any_of(clauses.begin(), clauses.end(), [](auto& c) { return c.empty(); }) ||
            !resolve_conflict(std::min(n_assumed, level()))) {
          return unsat(assumptions, conflict);
        }
        continue;
      }
      if (level() < n_assumed) {
        const int next = assumptions[level()];
        // Only assumptions and their consequences are assigned at this point, so a false
        // assumption means the set of them is inconsistent with the clauses.
        if (val(next) == -1) return unsat(assumptions, conflict);
        // The level is opened even if the assumption already holds, because level() is also the
        // index of the next assumption. Without it the loop would pick the same one forever. The
        // flag keeps conflict handling from flipping it.
        new_level(true);
        if (val(next) == 0) assign(next);
        continue;
      }
      int free_var = 0;
      for (int v = 1; v <= nvars && free_var == 0; ++v) free_var = value[v] == 0 ? v : 0;
      if (free_var == 0) {
        const int s = check(true);
        if (s == -1) continue;
        if (s == 1) {
          // The copy has to precede the backtrack, which sets the values above level 0 back to 0.
          model = value;
          backtrack(0);
          return 1;
        }
        if (!resolve_conflict(std::min(n_assumed, level()))) return unsat(assumptions, conflict);
        continue;
      }
      new_level(false);
      assign(-free_var);
    }
    return -1;
  }

  // The conflict names all assumptions negated, with no attempt to shrink it: {3, -4} gives {3
  // negated, 4}, that is {-3, 4, 0}. The array belongs to the engine and is overwritten by the
  // next unsatisfiable answer.
  int unsat(const std::vector<int>& assumptions, int** conflict) {
    backtrack(0);
    final_conflict.clear();
    for (int l : assumptions) final_conflict.push_back(-l);
    final_conflict.push_back(0);
    *conflict = final_conflict.data();
    return 0;
  }
};

// Top-level s-expressions of a script, comments left out.
std::vector<std::string> commands(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  bool in_comment = false;
  bool in_string = false;
  for (char ch : text) {
    if (in_comment) {
      in_comment = ch != '\n';
      continue;
    }
    if (ch == ';' && !in_string) {
      in_comment = true;
      continue;
    }
    // Bars toggle quoting. Inside a quoted symbol a semicolon or parenthesis is ordinary text, so
    // the character is still collected but the depth is left alone.
    if (ch == '|') in_string = !in_string;
    if (depth > 0) cur += ch;
    if (in_string) continue;
    if (ch == '(') {
      // Text outside any expression is not collected, so the opening parenthesis is put in by
      // hand, which also drops the previous command.
      if (depth++ == 0) cur = "(";
    } else if (ch == ')' && --depth == 0) {
      out.push_back(cur);
    }
  }
  return out;
}

// The items of the list that follows a command's head: symbols and
// s-expressions.
std::vector<std::string> list_items(const std::string& cmd) {
  // Searching from 1 skips the command's own parenthesis. "(check-sat-assuming (p (not q)))"
  // yields "p" and "(not q)": blanks separate items only at depth 0, and the parenthesis met there
  // ends the list.
  const size_t open = cmd.find('(', 1);
  std::vector<std::string> items;
  std::string cur;
  int depth = 0;
  for (size_t i = open + 1; i < cmd.size(); ++i) {
    const char ch = cmd[i];
    if (depth == 0 && (ch == ')' || ch == ' ' || ch == '\n')) {
      if (!cur.empty()) items.push_back(cur);
      cur.clear();
      if (ch == ')') break;
      continue;
    }
    depth += ch == '(' ? 1 : ch == ')' ? -1 : 0;
    cur += ch;
  }
  return items;
}

std::string head_of(const std::string& cmd) {
  std::istringstream in(cmd.substr(1));
  std::string h;
  in >> h;
  while (!h.empty() && h.back() == ')') h.pop_back();
  return h;
}

// "(push 2)" gives 2. In "(push)" the head uses up the whole stream, the number is never read and
// n keeps its 1.
int count_of(const std::string& cmd) {
  std::istringstream in(cmd.substr(1));
  std::string h;
  int n = 1;
  in >> h >> n;
  return n;
}

// One environment fed a script command by command.
struct Runner {
  Runner(const std::vector<std::pair<std::string, std::string>>& options, PlainEngine* engine) {
    cfg = brox_create_config();
    brox_set_option(cfg, "model_generation", "true");
    brox_set_option(cfg, "theory.la.enabled", "false");
    brox_set_option(cfg, "theory.arr.enabled", "false");
    // The caller's options come last, so they can override the defaults above.
    for (const auto& [k, v] : options) brox_set_option(cfg, k.c_str(), v.c_str());
    env = brox_create_env(cfg);
    // The environment goes on using this record, so the engine must outlive the runner; the tests
    // declare it first. Without an engine, installed stays 0.
    if (engine != nullptr) installed = brox_set_external_dpll_engine(env, &engine->fns);
  }
  ~Runner() {
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }

  // The answers of the script's checks; a failed command ends the run.
  std::vector<std::string> run(const std::string& script) {
    std::vector<std::string> answers;
    std::string decls;
    for (const std::string& c : commands(script)) {
      const std::string h = head_of(c);
      if (h == "declare-fun" || h == "declare-sort" || h == "define-sort" || h == "declare-const") {
        // Each assertion is parsed as a small script of its own, so the declarations so far are
        // put in front of it. They are collected per run, not per runner.
        decls += c + "\n";
      } else if (h == "assert") {
        const brox_term t = brox_from_smtlib2(env, (decls + c).c_str());
        if (t.repr == nullptr || brox_assert_formula(env, t) != 0) return fail(answers);
      } else if (h == "push") {
        for (int i = count_of(c); i > 0; --i) brox_push_backtrack_point(env);
      } else if (h == "pop") {
        for (int i = count_of(c); i > 0; --i) {
          if (brox_pop_backtrack_point(env) != 0) return fail(answers);
        }
      } else if (h == "check-sat" || h == "check-sat-assuming") {
        std::vector<brox_term> assumed;
        if (h == "check-sat-assuming") {
          for (const std::string& lit : list_items(c)) {
            assumed.push_back(brox_from_smtlib2(env, (decls + "(assert " + lit + ")").c_str()));
          }
        }
        // An empty assumption list is solved as a plain check.
        const int r = assumed.empty()
                          ? brox_solve(env)
                          : brox_solve_with_assumptions(env, assumed.data(), assumed.size());
        if (r == BROX_UNKNOWN) return fail(answers);
        answers.push_back(r == BROX_SAT ? "sat" : "unsat");
        // The model is checked at once, since the next command may change the assertions it
        // belongs to.
        if (r == BROX_SAT) check_model();
      }
    }
    return answers;
  }

  std::vector<std::string> fail(std::vector<std::string>& answers) {
    answers.push_back(std::string("error: ") + brox_last_error_message(env));
    return answers;
  }

  void check_model() {
    size_t n = 0;
    brox_term* asserted = brox_get_asserted_formulas(env, &n);
    for (size_t i = 0; i < n; ++i) {
      const brox_term v = brox_get_model_value(env, asserted[i]);
      // Comparing handles is enough because equal terms are shared: a value of true has the same
      // repr as a freshly made true.
      failed_models += v.repr != brox_make_true(env).repr;
    }
    brox_free(asserted);
  }

  brox_config cfg;
  brox_env env;
  int installed = 0;
  int failed_models = 0;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The -o options of a script's argument file; false when it asks for more
// than options.
bool options_of(const fs::path& script, std::vector<std::pair<std::string, std::string>>& out) {
  fs::path args = script;
  args.replace_extension(".args");
  // A script without an argument file is normal and runs with no extra options.
  if (!fs::exists(args)) return true;
  std::istringstream in(read_file(args));
  for (std::string flag, opt; in >> flag;) {
    if (flag != "-o" || !(in >> opt)) return false;
    // The split is at the first equals sign, so "a=b=c" sets a to "b=c".
    const size_t eq = opt.find('=');
    out.emplace_back(opt.substr(0, eq), opt.substr(eq + 1));
  }
  return true;
}

std::vector<std::string> recorded_answers(const fs::path& script) {
  fs::path out = script;
  out.replace_extension(".out");
  std::istringstream in(read_file(out));
  std::vector<std::string> answers;
  for (std::string line; std::getline(in, line);) {
    if (line == "sat" || line == "unsat") answers.push_back(line);
  }
  return answers;
}

TEST(ExternalEngine, AnswersEveryHandWrittenScriptAsTheInternalEngine) {
  int scripts = 0;
  for (const char* logic : {"QF_UF", "QF_BV"}) {
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(fs::path(TESK_TEST_DATA_DIR) / "smt" / logic)) {
      if (f.path().extension() == ".smt2") files.push_back(f.path());
    }
    // Directory iteration has no defined order; sorting keeps runs comparable.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      fs::path status = f;
      status.replace_extension(".status");
      std::vector<std::pair<std::string, std::string>> options;
      // All-SAT enumeration is the internal engine's own search.
      const std::string text = read_file(f);
      if (fs::exists(status) || !options_of(f, options) ||
          text.find("check-allsat") != std::string::npos) {
        continue;
      }
      const bool proofs = std::any_of(options.begin(), options.end(),
                                      [](auto& o) { return o.first == "proof_generation"; });
      // An environment with proof generation refuses an external engine, so there would be nothing
      // to compare.
      if (proofs) continue;
      // As the driver runs them: bit-vector atoms belong to the bit-vector
      // solver alone unless division by zero needs uninterpreted functions.
      const bool uf_division = std::any_of(options.begin(), options.end(), [](auto& o) {
        return o.first == "theory.bv.div_by_zero_mode" && o.second == "1";
      });
      if (std::string(logic) == "QF_BV" && !uf_division) {
        options.emplace_back("theory.euf.enabled", "false");
      }
      SCOPED_TRACE(f.string());
      // A new engine per script keeps clauses and error counters from leaking into the next one.
      PlainEngine engine;
      Runner internal(options, nullptr);
      // A DPLL search without learning cannot get through bit-blasted
      // shifters: behind it the bit-vector atoms stay with the lazy engine.
      // The eager engine's clauses meet the plain engine in the test below.
      if (std::string(logic) == "QF_BV") options.emplace_back("theory.bv.eager", "false");
      Runner external(options, &engine);
      ASSERT_EQ(external.installed, 0) << brox_last_error_message(external.env);
      const std::vector<std::string> expected = internal.run(text);
      EXPECT_EQ(expected, recorded_answers(f));
      EXPECT_EQ(external.run(text), expected);
      EXPECT_EQ(internal.failed_models, 0);
      EXPECT_EQ(external.failed_models, 0);
      EXPECT_EQ(engine.callback_errors, 0);
      EXPECT_EQ(engine.bad_reasons, 0);
      ++scripts;
    }
  }
  // Guards against a pass in which nothing ran, for instance because the filters above skipped
  // every script.
  EXPECT_GE(scripts, 13);
}

// The lazy bit-vector engine answers the plain engine with theory conflicts
// and implied literals whose reasons are checked; the eager one hands it
// the clauses of its circuits, also from inside callbacks.
TEST(ExternalEngine, BitVectorsThroughTheCallbacksInBothEngines) {
  for (const char* eager : {"false", "true"}) {
    SCOPED_TRACE(eager);
    PlainEngine engine;
    Runner r({{"theory.bv.eager", eager}}, &engine);
    ASSERT_EQ(r.installed, 0);
    const std::string script =
        "(declare-fun x () (_ BitVec 4))(declare-fun y () (_ BitVec 4))"
        "(declare-fun p () Bool)"
        "(assert (or p (bvult x y)))(assert (or (not p) (bvult y x)))"
        "(push 1)(assert (= x y))(check-sat)(pop 1)"
        "(push 1)(assert (bvult x #x1))(assert (bvult y x))(check-sat)(pop 1)"
        "(check-sat)";
    EXPECT_EQ(r.run(script), (std::vector<std::string>{"unsat", "unsat", "sat"}));
    EXPECT_EQ(r.failed_models, 0);
    if (std::string(eager) == "false") {
      EXPECT_GT(engine.conflicts_from_theory + engine.reasons_asked, 0);
    } else {
      EXPECT_GT(engine.clauses.size(), 20u);
    }
    EXPECT_EQ(engine.bad_reasons, 0);
    EXPECT_EQ(engine.callback_errors, 0);
  }
}

TEST(ExternalEngine, ErrorsOfTheEngineAndOfTheInstallation) {
  PlainEngine engine;
  Runner r({}, nullptr);
  const std::string p = "(declare-fun p () Bool)(assert p)";
  // No check was in the script, so an empty result also shows that the assertion did not fail.
  ASSERT_EQ(r.run(p).size(), 0u);
  EXPECT_EQ(brox_set_external_dpll_engine(r.env, &engine.fns), -1);
  EXPECT_STREQ(brox_last_error_message(r.env),
               "can't set external solver, assertion stack is not empty");
  // The internal engine is still in place.
  EXPECT_EQ(brox_solve(r.env), BROX_SAT);

  Runner u({}, &engine);
  ASSERT_EQ(u.installed, 0);
  engine.solve_answer = -1;
  EXPECT_EQ(u.run(p + "(check-sat)"),
            (std::vector<std::string>{"error: external SAT solver returned unknown"}));
  engine.solve_answer = 0;
  engine.failing_call = 1;
  // p is not declared again: it is known to the environment from the previous run, whose assertion
  // of p also still stands and makes the first check unsatisfiable. The error ends the run, so no
  // second answer follows.
  EXPECT_EQ(u.run("(push 1)(assert (not p))(check-sat)(pop 1)(check-sat)"),
            (std::vector<std::string>{
                "unsat",
                "error: error reported by the external SAT solver on remove_clauses_containing"}));

  PlainEngine other;
  Runner proofs({{"proof_generation", "true"}}, &other);
  EXPECT_EQ(proofs.installed, -1);
  EXPECT_STREQ(brox_last_error_message(proofs.env),
               "proof generation is not compatible with external SAT solvers");
  // The refused installation leaves the internal engine in charge, and it answers as usual.
  EXPECT_EQ(proofs.run(p + "(check-sat)"), (std::vector<std::string>{"sat"}));
}

// The engine's search stops at its first model: it has no way to block
// models and go on, so an enumeration through it is refused before any
// model is reported, and the environment still answers checks.
TEST(ExternalEngine, AllSatIsRefused) {
  PlainEngine engine;
  Runner r({}, &engine);
  ASSERT_EQ(r.installed, 0);
  ASSERT_EQ(r.run("(declare-fun p () Bool)(declare-fun q () Bool)(assert (or p q))").size(), 0u);
  int reported = 0;
  const brox_all_sat_model_callback count = [](brox_term*, int, void* n) {
    ++*static_cast<int*>(n);
    return 1;
  };
  EXPECT_EQ(brox_all_sat(r.env, nullptr, 0, count, &reported), -1);
  EXPECT_STREQ(brox_last_error_message(r.env),
               "allsat is not compatible with external SAT solvers");
  EXPECT_EQ(reported, 0);
  EXPECT_EQ(brox_solve(r.env), BROX_SAT);
  r.check_model();
  EXPECT_EQ(r.failed_models, 0);
}

TEST(ExternalEngine, CallbacksRefuseNullOutputs) {
  PlainEngine engine;
  Runner r({}, &engine);
  ASSERT_EQ(r.installed, 0);
  // The odd starting value shows that a refused call writes nothing to its outputs.
  int status = 7;
  int* lits = nullptr;
  EXPECT_EQ(brox_dpll_callback_no_conflict_after_bcp(engine.cb, nullptr, &lits), -1);
  EXPECT_EQ(brox_dpll_callback_model_found(engine.cb, &status, nullptr), -1);
  EXPECT_EQ(brox_dpll_callback_ask_theory_reason(engine.cb, 1, nullptr), -1);
  EXPECT_EQ(status, 7);
  EXPECT_EQ(lits, nullptr);
  // Nothing asserted: the theories accept the empty assignment.
  ASSERT_EQ(brox_dpll_callback_model_found(engine.cb, &status, &lits), 0);
  EXPECT_EQ(status, 1);
  ASSERT_NE(lits, nullptr);
  EXPECT_EQ(lits[0], 0);
}

}  // namespace
