// The Boolean IC3 bridge: the option words each record sends, and verdicts
// and counterexamples on models whose BDD verdicts are known.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "tabri/core/aig/smv2aig.h"
#include "tabri/core/ic3/ic3Portfolio.h"
#include "tabri/core/ic3/ic3Quorvex.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "korvu/core/opt/OptsHandler.h"
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/prob/prob_env.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

using Words = std::vector<std::pair<std::string, std::string>>;

// Checks the Boolean IC3 bridge against the BDD checker, first through the library and then
// through a portfolio child process. A test loads a model, calls build(), and hands a property
// with an options record to the bridge, which sets the property's status and may return a trace.
// The engines write to the same property, so its status and trace number are reset between runs.
// Counterexamples are judged by replaying them on the BDD machine, not by comparing them with a
// stored trace. The portfolio fixture reuses these helpers and adds a script that plays the child.
class Ic3QuorvexTest : public TabriTest {
 protected:
  PropDbAccessor_ptr db() { return prob_env_prop_db(env); }
  int size() {
    return ProblemDb_get_size(
        ProblemDbAccessor_get_db(reinterpret_cast<ProblemDbAccessor_ptr>(db())));
  }
  BddEnc_ptr enc() { return enc_env_bdd_encoder(env); }
  // Needs a loaded model, and the steps depend on each other: variables are encoded first, then
  // the BDD machine used for reference verdicts and replay is built, then the Boolean machine. A
  // failing ASSERT leaves this helper only, so the calling test goes on.
  void build() {
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
    ASSERT_EQ(Compile_create_boolean_model(env), 0) << errors();
  }
  // The BDD verdicts, then every status reset for the bridge.
  std::vector<Prop_Status> bdd_verdicts() {
    // Entry i belongs to the property at database index i, which is how callers match the two. The
    // status is copied before the reset; without the reset a stale verdict could pass for the
    // bridge's own answer.
    std::vector<Prop_Status> res;
    for (int i = 0; i < size(); ++i) {
      Prop_ptr p = PropDbAccessor_get_prop_at_index(db(), i);
      Prop_verify(p);
      res.push_back(Prop_get_status(p));
      Prop_set_status(p, Prop_Unchecked);
      Prop_set_trace(p, 0);
    }
    return res;
  }
  // The trace is a run of the model (completed by the BDD executor); for
  // an invariant its last state breaks the property; a liveness trace
  // closes a loop.
  void expect_counterexample(Prop_ptr p, Trace_ptr trace, const std::string& where) {
    // A failing ASSERT returns from this helper only, not from the test that called it.
    ASSERT_NE(trace, nullptr) << where;
    auto* fsm = fsm_env_bdd_fsm(env);
    PartialTraceExecutor_ptr exec = BDDPartialTraceExecutor_create(fsm, enc());
    int steps = 0;
    // The language lists the state and other variables the symbol table returns for STT_VAR, so
    // the executor gives values to those the partial trace leaves open.
    NodeList_ptr language = NodeList_create();
    SymbTableIter it;
    for (SymbTable_gen_iter(st(), &it, STT_VAR); !SymbTable_iter_is_end(st(), &it);
         SymbTable_iter_next(st(), &it)) {
      NodeList_append(language, SymbTable_iter_get_symbol(st(), &it));
    }
    Trace_ptr run = PartialTraceExecutor_execute(exec, trace, language, &steps);
    NodeList_destroy(language);
    BDDPartialTraceExecutor_destroy(exec);
    // No run means that the model cannot follow the trace, so it is not a real counterexample.
    ASSERT_NE(run, nullptr) << where << errors();
    if (Prop_get_type(p) == Prop_Invar) {
      DDMgr_ptr dd = BddEnc_get_dd_manager(enc());
      // The last state and the property are both turned into BDDs. An empty conjunction means that
      // no assignment of that state satisfies the property, so the property is broken there.
      bdd_ptr state = TraceUtils_fetch_as_bdd(run, Trace_last_iter(run), TRACE_ITER_SF_VARS, enc());
      bdd_ptr holds = BddEnc_expr_to_bdd(enc(), Prop_get_expr_core(p), nullptr);
      bdd_ptr both = bdd_and(dd, state, holds);
      EXPECT_TRUE(bdd_is_false(dd, both)) << where;
      // Each of the three BDDs is a reference held by this test and has to be given back to the
      // manager.
      for (bdd_ptr b : {state, holds, both}) bdd_free(dd, b);
    } else {
      // The last state repeats an earlier one.
      bool repeats = false;
      // States are compared as node pointers, which relies on equal states being built as the same
      // shared node.
      node_ptr last = TraceUtils_fetch_as_big_and(run, Trace_last_iter(run), TRACE_ITER_SF_VARS);
      // The loop stops before the last state, so that state is never compared with itself; a run
      // of a single state therefore counts as having no loop.
      for (TraceIter it = Trace_first_iter(run); it != Trace_last_iter(run);
           it = TraceIter_get_next(it)) {
        repeats |= TraceUtils_fetch_as_big_and(run, it, TRACE_ITER_SF_VARS) == last;
      }
      EXPECT_TRUE(repeats) << where;
    }
    // The completed run is a separate trace owned here; the partial trace passed in is left alone.
    Trace_destroy(run);
  }
};

TEST_F(Ic3QuorvexTest, OptionWordsFollowTheRecord) {
  Ic3QuorvexOpts ltl, invar;
  Ic3_quorvex_opts_init_ltl(&ltl, env);
  Ic3_quorvex_opts_init_invar(&invar, env);
  // The whole list is compared, so the order of the words matters as well as their values. The LTL
  // record has no "-d" but adds "-e", "-L" and "-E".
  EXPECT_EQ(Ic3_quorvex_option_words(&ltl), (Words{{"-u", "4"},
                                                   {"-p", "1"},
                                                   {"-a", "ic3"},
                                                   {"-e", "3"},
                                                   {"-L", "1"},
                                                   {"-E", "3000"},
                                                   {"-m", "1"},
                                                   {"-v", "0"}}));
  EXPECT_EQ(
      Ic3_quorvex_option_words(&invar),
      (Words{{"-u", "4"}, {"-p", "1"}, {"-d", "2"}, {"-a", "ic3"}, {"-m", "1"}, {"-v", "0"}}));
  struct Case {
    void (*change)(Ic3QuorvexOpts*);
    Words words;
  };
  // Each change starts from the invariant defaults. In the last case preprocess_level 0 goes with
  // the loss of "-p" and "-d", max_depth 7 gives "-k 7", klive_max 9 gives "-ic3-klive-max 9", and
  // verbosity 3 is sent as "-v 2", one lower.
  const Case cases[] = {
      {[](Ic3QuorvexOpts* o) { o->use_abstraction = true; },
       {{"-u", "4"},
        {"-p", "1"},
        {"-d", "2"},
        {"-a", "aic3"},
        {"-z", "1"},
        {"-m", "1"},
        {"-v", "0"}}},
      // An explicit algorithm wins over the abstraction, without "-z".
      {[](Ic3QuorvexOpts* o) {
         o->use_abstraction = true;
         o->algorithm = "bmc";
       },
       {{"-u", "4"}, {"-p", "1"}, {"-d", "2"}, {"-a", "bmc"}, {"-m", "1"}, {"-v", "0"}}},
      {[](Ic3QuorvexOpts* o) {
         o->verbosity = 3;
         o->preprocess_level = 0;
         o->mic_ctg = true;
         o->max_depth = 7;
         o->klive_max = 9;
       },
       {{"-u", "4"},
        {"-a", "ic3"},
        {"-g", "1"},
        {"-D", "0"},
        {"-I", "1"},
        {"-X", "0"},
        {"-m", "1"},
        {"-v", "2"},
        {"-k", "7"},
        {"-ic3-klive-max", "9"}}},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps the changes from adding up.
    Ic3QuorvexOpts o = invar;
    c.change(&o);
    EXPECT_EQ(Ic3_quorvex_option_words(&o), c.words);
  }
  ltl.use_l2s = true;
  // Index 2 is the algorithm word of the LTL list, after "-u" and "-p"; in the invariant list that
  // place holds "-d".
  EXPECT_EQ(Ic3_quorvex_option_words(&ltl)[2],
            (std::pair<std::string, std::string>{"-a", "l2s-ic3"}));
}

// Random models: the bridge's verdict is the BDD checker's, and each
// counterexample is a run that breaks the property.
TEST_F(Ic3QuorvexTest, VerdictsAndTracesAgreeWithTheBddChecker) {
  // A fixed seed repeats the same series of draws from run to run, so a failure can be met again.
  std::mt19937 rng(5);
  const char* atoms[] = {"a", "!a", "b", "s = idle", "s = busy", "n = 0", "n < 2", "a xor b"};
  // The modulus has to match the number of atoms above. The parentheses keep an atom such as "a
  // xor b" whole when it is placed next to "&" or "!".
  auto atom = [&] { return std::string("(") + atoms[rng() % 8] + ")"; };
  int violated = 0, total = 0;
  for (int round = 0; round < 12; ++round) {
    rebuild();
    std::string m =
        "MODULE main\nIVAR i : boolean;\nVAR a : boolean; b : boolean; s : {idle, busy, done};\n"
        "n : 0..3;\nASSIGN\ninit(a) := FALSE;\n";
    m += "next(a) := case " + atom() + " & i : " + atom() + "; TRUE : !a; esac;\n";
    m += "next(b) := " + atom() + " xor i;\n";
    m += "init(s) := idle;\nnext(s) := case s = idle & " + atom() + " : busy; s = busy & " +
         atom() + " : done; s = done : {idle, done}; TRUE : s; esac;\n";
    // The counter is raised only while n < 3, so whatever atoms are drawn, its next value stays
    // within the declared range 0..3.
    m += "init(n) := 0;\nnext(n) := case " + atom() + " & n < 3 : n + 1; " + atom() +
         " : 0; TRUE : n; esac;\n";
    // Two invariants and two LTL properties per model give 12 * 4 = 48 checks over all the rounds.
    m += "INVARSPEC " + atom() + " | " + atom() + ";\nINVARSPEC !(" + atom() + " & s = done);\n";
    m += "LTLSPEC G F " + atom() + ";\nLTLSPEC F G " + atom() + ";\n";
    ASSERT_TRUE(load(m)) << m << errors();
    build();
    // Taken before the bridge runs, because this call also resets the statuses that the bridge
    // will fill in.
    const std::vector<Prop_Status> expected = bdd_verdicts();
    for (int i = 0; i < size(); ++i) {
      Prop_ptr p = PropDbAccessor_get_prop_at_index(db(), i);
      Ic3QuorvexOpts opts;
      if (Prop_get_type(p) == Prop_Invar) {
        Ic3_quorvex_opts_init_invar(&opts, env);
      } else {
        Ic3_quorvex_opts_init_ltl(&opts, env);
      }
      Trace_ptr trace = Prop_get_type(p) == Prop_Invar
                            ? Ic3_aiger_check_invar_property_lib(env, p, &opts, enc())
                            : Ic3_aiger_check_ltl_property_lib(env, p, &opts, enc());
      // The label carries the whole model text, so a failure message is enough to rebuild the
      // case.
      const std::string where = m + "property " + std::to_string(i);
      EXPECT_EQ(Prop_get_status(p), expected[i]) << where << read_all(out);
      if (expected[i] == Prop_False) {
        // Has to run before the property is reset for the second engine below.
        expect_counterexample(p, trace, where);
        ++violated;
      }
      ++total;
      // The SMT IC3 bridge on the same property agrees.
      Prop_set_status(p, Prop_Unchecked);
      Prop_set_trace(p, 0);
      Ic3BroxOpts smt;
      if (Prop_get_type(p) == Prop_Invar) {
        Ic3_broxic3_opts_init_invar(&smt, env);
        // The return value says that the check ran to its end, so 0 is expected for violated
        // properties too; the verdict is read from the status.
        EXPECT_EQ(Ic3_smt_check_invar_property(env, p, &smt, nullptr, nullptr), 0) << where;
      } else {
        Ic3_broxic3_opts_init_ltl(&smt, env);
        EXPECT_EQ(Ic3_smt_check_ltl_property(env, p, &smt, nullptr, nullptr), 0) << where;
      }
      EXPECT_EQ(Prop_get_status(p), expected[i]) << where << "(SMT bridge)" << read_all(out);
    }
  }
  // The two bounds keep the comparison from being one-sided: the drawn models must give at least
  // one violated property and at least one that holds.
  EXPECT_GT(violated, 0);
  EXPECT_LT(violated, total);
}

TEST_F(Ic3QuorvexTest, ResultsWithoutTracesAndLists) {
  // x climbs 0, 1, 2, 3 and then stays at 3. So x < 3 is false, while x < 4 and F G x = 3 are
  // true.
  ASSERT_TRUE(
      load("MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 0;\n"
           "next(x) := case x < 3 : x + 1; TRUE : x; esac;\n"
           "INVARSPEC x < 3;\nINVARSPEC x < 4;\nLTLSPEC F G x = 3;\nCTLSPEC AG x < 4;\n"))
      << errors();
  build();
  Ic3QuorvexOpts opts;
  Ic3_quorvex_opts_init_invar(&opts, env);
  opts.compute_cex = false;
  // The database lists CTL, LTL, then invariants.
  Prop_ptr violated = PropDbAccessor_get_prop_at_index(db(), 2);
  ASSERT_EQ(Prop_get_type(violated), Prop_Invar);
  // With compute_cex off, the verdict still reaches the property, but there is neither a returned
  // trace nor a trace number.
  EXPECT_EQ(Ic3_aiger_check_invar_property_lib(env, violated, &opts, enc()), nullptr);
  EXPECT_EQ(Prop_get_status(violated), Prop_False);
  EXPECT_EQ(Prop_get_trace(violated), 0);
  // A result callback takes over: no status, no trace.
  Prop_set_status(violated, Prop_Unchecked);
  // The starting value is no result the test expects, so a callback that never ran would show up
  // below.
  int seen = -9;
  // The lambda captures nothing, so it converts to a plain function pointer; the address of seen
  // travels through the data argument instead.
  auto result = [](Smv2Aig_ptr, quorvex_handle**, int code, void* data) {
    *static_cast<int*>(data) = code;
    return 0;
  };
  EXPECT_EQ(Ic3_aiger_check_invar_property_lib_extended(env, violated, &opts, enc(), nullptr,
                                                        nullptr, result, &seen),
            nullptr);
  // Code 1 stands for a violated property, and it reaches the callback while the status stays
  // untouched.
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Prop_get_status(violated), Prop_Unchecked);
  // The lists take every unchecked property; as invariants, the CTL one
  // is refused by name and the LTL one goes through its rewriting.
  NodeList_ptr props = NodeList_create();
  for (int i = 0; i < size(); ++i) {
    NodeList_append(props, reinterpret_cast<node_ptr>(PropDbAccessor_get_prop_at_index(db(), i)));
  }
  clear_errors();
  // The violated invariant is still unchecked after the callback run, so the list takes it up
  // again. Skipping the CTL property does not make the call fail.
  EXPECT_EQ(Ic3_check_properties_as_invar_lib(env, props, &opts, enc()), 0);
  EXPECT_NE(errors().find("The property \"AG x < 4\" is neither LTL nor INVARSPEC. Skipping it.\n"),
            std::string::npos)
      << errors();
  EXPECT_EQ(Prop_get_status(PropDbAccessor_get_prop_at_index(db(), 2)), Prop_False);
  EXPECT_EQ(Prop_get_status(PropDbAccessor_get_prop_at_index(db(), 3)), Prop_True);
  Prop_ptr ltl = PropDbAccessor_get_prop_at_index(db(), 1);
  // Reset because the lists take unchecked properties only, and the pass above may already have
  // decided this one.
  Prop_set_status(ltl, Prop_Unchecked);
  EXPECT_EQ(Ic3_aiger_check_ltl_properties_lib(env, props, &opts, enc()), 0);
  EXPECT_EQ(Prop_get_status(ltl), Prop_True);
  NodeList_destroy(props);
}

TEST(Ic3PortfolioParts, BoundsPrintOnceAndLinesGrow) {
  Ic3ParBoundMap map = ic3_par_boundmap_create();
  std::vector<bool> printed;
  // Traced per engine: ic3 at 3 is new, a second 3 and then 2 bring nothing higher, and 4 does. A
  // bound of 0 is reported both times, so repeats are suppressed only above zero.
  for (const auto& [engine, bound] : std::vector<std::pair<const char*, int>>{
           {"ic3", 3}, {"ic3", 3}, {"ic3", 2}, {"ic3", 4}, {"bmc", 0}, {"bmc", 0}}) {
    printed.push_back(ic3_par_boundmap_update(map, engine, bound));
  }
  EXPECT_EQ(printed, (std::vector<bool>{true, false, false, true, true, true}));
  ic3_par_boundmap_destroy(map);
  FILE* f = tmpfile();
  // The line is long enough to make the reader grow a buffer that starts out null with capacity 0.
  const std::string longline(1000, 'x');
  fprintf(f, "%s\nend", longline.c_str());
  rewind(f);
  char* buffer = nullptr;
  size_t capacity = 0;
  ASSERT_TRUE(ic3_par_getline(f, &buffer, &capacity));
  EXPECT_EQ(std::string(buffer), longline);
  ASSERT_TRUE(ic3_par_getline(f, &buffer, &capacity));
  // The last line has no newline and is still returned whole; only the call after it reports the
  // end.
  EXPECT_EQ(std::string(buffer), "end");
  EXPECT_FALSE(ic3_par_getline(f, &buffer, &capacity));
  // The reader allocates the buffer and reuses it between calls, and the caller releases it once
  // with free.
  free(buffer);
  fclose(f);
}

// Each test gets a temporary directory for the script that plays the portfolio executable, with
// the option ic3.portfolio_exe pointing at it.
class Ic3PortfolioTest : public Ic3QuorvexTest {
 protected:
  void SetUp() override {
    Ic3QuorvexTest::SetUp();
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/portfolioXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
  }
  void TearDown() override {
    // The script goes first because rmdir removes empty directories only. A test that wrote no
    // script is fine, as the result of remove is ignored.
    std::remove((dir + "/child").c_str());
    rmdir(dir.c_str());
    Ic3QuorvexTest::TearDown();
  }
  // A child that reads the circuit and answers with the script's lines.
  void child(const std::string& body) {
    const std::string path = dir + "/child";
    // The script drains its standard input before it answers, so the bridge can write the whole
    // circuit. The stream is a temporary that closes at the end of this statement, so the file is
    // complete before it is made executable and run.
    std::ofstream(path) << "#!/bin/sh\ncat > /dev/null\n" << body;
    chmod(path.c_str(), 0755);
    OptsHandler_set_option_value(opts, "ic3.portfolio_exe", path.c_str());
  }
  // The check under a recovery point; false when it ended in an error.
  bool run(Prop_ptr p, const Ic3QuorvexOpts& o, Trace_ptr* trace) {
    *trace = nullptr;
    // The caller's trace is cleared beforehand, so after an error it is null and not left over
    // from an earlier run.
    return ErrorMgr_protect(
        errmgr(), [&] { *trace = Ic3_aiger_check_property_portfolio(env, p, &o, enc()); });
  }
  std::string dir;
};

TEST_F(Ic3PortfolioTest, VerdictsTracesAndFailuresOfTheChild) {
  ASSERT_TRUE(
      load("MODULE main\nVAR x : boolean;\nASSIGN init(x) := FALSE; next(x) := !x;\n"
           "INVARSPEC !x;\n"))
      << errors();
  build();
  Prop_ptr p = PropDbAccessor_get_prop_at_index(db(), 0);
  Ic3QuorvexOpts o;
  Ic3_quorvex_opts_init_invar(&o, env);
  Trace_ptr trace = nullptr;
  // The default program is the empty path.
  EXPECT_FALSE(run(p, o, &trace));
  EXPECT_NE(errors().find("quorvex portfolio executable '' not found\n"), std::string::npos)
      << errors();

  // The literals of x and of the input choosing its next value.
  auto* fsm = fsm_env_bool_fsm(env);
  // This converter serves only to learn the literal numbers; the witness below works because the
  // check numbers the variables of the same model and property alike.
  Smv2Aig_ptr conv = Smv2Aig_create(enc(), fsm);
  Smv2Aig_set_property(conv, p);
  const unsigned x = Smv2Aig_var_to_lit(conv, name("x"));
  const unsigned nx = Smv2Aig_var_to_lit(conv, name("__aig_next_x"));
  Smv2Aig_destroy(conv);
  // A literal of 0 would be taken for the end of a list in the witness.
  ASSERT_NE(x, 0U);
  ASSERT_NE(nx, 0U);
  // Set-up step, x = FALSE, x = TRUE.
  const std::string witness = "3 5 " + std::to_string(x + 1) + " " + std::to_string(nx + 1) +
                              " 0 2 4 " + std::to_string(x + 1) + " " + std::to_string(nx) +
                              " 0 2 4 " + std::to_string(x) + " 0 0\n";
  // Longer than the 80 characters that the trace description keeps of an engine name, while the
  // message prints all 90.
  const std::string engine(90, 'w');
  // Progress goes to standard error: "u bound engine" reports a bound and ". engine" names the
  // winner. The verdict and the witness go to standard output. The witness loses its own newline
  // because the printf format supplies one.
  child("printf 'u 3 ic3\\nu 3 ic3\\nu 2 ic3\\nu 0 bmc\\nu 0 bmc\\n. " + engine +
        "\\n' >&2\nprintf '1\\n" + witness.substr(0, witness.size() - 1) + "\\n'\n");
  // The text is thrown away so that the next read holds the messages of this run alone.
  read_all(out);
  ASSERT_TRUE(run(p, o, &trace)) << errors();
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  const std::string said = read_all(out);
  // The second "3 ic3" and the lower "2 ic3" are dropped, while bound 0 of bmc appears twice.
  EXPECT_NE(said.find("-- engine ic3 reached bound 3\n-- engine bmc reached bound 0\n-- engine bmc "
                      "reached bound 0\n-- solution found by engine " +
                      engine + "\n"),
            std::string::npos)
      << said;
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(std::string(Trace_get_desc(trace)), std::string(80, 'W') + " counterexample");
  // The set-up step is not counted: the two states x = FALSE and x = TRUE are joined by one
  // transition.
  EXPECT_EQ(Trace_get_length(trace), 1U);
  expect_counterexample(p, trace, "portfolio");

  struct Case {
    std::string body;
    const char* error;  // null: the check ends normally
    Prop_Status status;
  };
  // A verdict of 1 without a witness is accepted and gives no trace. An exit code of 3 is carried
  // into the message, while an engine error without an answer, a bound or verdict that is not a
  // number, and an unfinished witness end as error -1 and leave the property unchecked.
  const Case cases[] = {
      {"printf '. e\\n' >&2\nprintf '0\\n'\n", nullptr, Prop_True},
      {"printf '. e\\n' >&2\nprintf '1\\n'\n", nullptr, Prop_False},
      {"exit 3\n", "error 3 while executing quorvex\n", Prop_Unchecked},
      {"printf 'e x oops\\n' >&2\n", "error -1 while executing quorvex\n", Prop_Unchecked},
      {"printf 'u x ic3\\n' >&2\n", "error -1 while executing quorvex\n", Prop_Unchecked},
      {"printf '. e\\n' >&2\nprintf 'yes\\n'\n", "error -1 while executing quorvex\n",
       Prop_Unchecked},
      {"printf '. e\\n' >&2\nprintf '1 2 0'\n", "error -1 while executing quorvex\n",
       Prop_Unchecked},
  };
  for (const Case& c : cases) {
    // The same property serves all the cases, so the verdict of the case before has to be wiped.
    Prop_set_status(p, Prop_Unchecked);
    Prop_set_trace(p, 0);
    child(c.body);
    clear_errors();
    EXPECT_EQ(run(p, o, &trace), c.error == nullptr) << c.body << errors();
    if (c.error != nullptr) {
      EXPECT_NE(errors().find(c.error), std::string::npos) << c.body << errors();
    }
    EXPECT_EQ(Prop_get_status(p), c.status) << c.body;
    EXPECT_EQ(trace, nullptr) << c.body;
  }
}

// The portfolio run by a child that asks the Boolean IC3 library's own
// checker: its verdicts, and its witness turned into the pipe's literal
// lists, give a counterexample that replays.
TEST_F(Ic3PortfolioTest, AChildRunningTheLibrarysCheckerAnswersThroughThePipes) {
  char self[4096];
  // readlink writes no terminating zero, so one byte is kept free for the one added below.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  // The checker is built beside the tests, in the bench tree.
  std::string tree = self;
  // The first cut drops the program's name and the second its directory: /b/unit/tests becomes
  // /b/unit and then /b, which gives /b/bench/ic3/aig-check.
  tree = tree.substr(0, tree.rfind('/'));
  tree = tree.substr(0, tree.rfind('/'));
  const std::string checker = tree + "/bench/ic3/aig-check";
  if (access(checker.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << checker;
  const std::string path = dir + "/child";
  // exec lets the Python script take the shell's place, so it inherits the pipes directly and its
  // exit code is the child's. The options sent by the bridge follow the checker's path through
  // "$@".
  std::ofstream(path) << "#!/bin/sh\nexec python3 " TESK_TEST_DATA_DIR
                         "/ic3/portfolio-aig-check.py "
                      << checker << " \"$@\"\n";
  chmod(path.c_str(), 0755);
  OptsHandler_set_option_value(opts, "ic3.portfolio_exe", path.c_str());
  // The pair (x, y) runs (F, F), (T, F), (F, T), (T, F) and so on. So !y first fails after two
  // steps, which is the trace length expected below, and x and y are never true together.
  ASSERT_TRUE(
      load("MODULE main\nVAR x : boolean; y : boolean;\n"
           "ASSIGN init(x) := FALSE; next(x) := !x; init(y) := FALSE; next(y) := x & !y;\n"
           "INVARSPEC !y;\nINVARSPEC !(x & y);\n"))
      << errors();
  build();
  Ic3QuorvexOpts o;
  Ic3_quorvex_opts_init_invar(&o, env);
  Trace_ptr trace = nullptr;
  Prop_ptr violated = PropDbAccessor_get_prop_at_index(db(), 0);
  ASSERT_TRUE(run(violated, o, &trace)) << errors();
  EXPECT_EQ(Prop_get_status(violated), Prop_False);
  ASSERT_NE(trace, nullptr);
  EXPECT_EQ(Trace_get_length(trace), 2U);
  expect_counterexample(violated, trace, "aig-check child");
  Prop_ptr holds = PropDbAccessor_get_prop_at_index(db(), 1);
  ASSERT_TRUE(run(holds, o, &trace)) << errors();
  EXPECT_EQ(Prop_get_status(holds), Prop_True);
  // run() cleared the pointer first, so this speaks about the second check and not the trace found
  // before.
  EXPECT_EQ(trace, nullptr);
}

}  // namespace
