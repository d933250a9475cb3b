// Parameter-synthesis and K-LTL problems compiled from model text into the
// problem database: meaning checks with their messages, unique names,
// problems given as text, and the listings.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/prob/prob_env.h"
#include "korvu/core/utils/OStream.h"
#include "tabri/core/prob/probPkg.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Compiles PARSYNTH and KLTLPROBLEM sections into the problem database and reads the result back
// as listings, accessor answers and error text. Loading a model adds no problems;
// TabriProbPkg_populate_databases does that, returning 0 on success and 1 when a problem is
// refused. Both kinds share one database and one numbering, and each accessor shows its own kind.
// Problems can also be added from text, one at a time, through the parameter-synthesis accessor.
const char kGood[] =
    "MODULE main\n"
    "FROZENVAR a : boolean; b : boolean; w : 0..7;\n"
    "VAR s : boolean; n : 0..3;\n"
    "PARSYNTH p := { a | VALID G (a -> s) };\n"
    "PARSYNTH q := { b, w | SAT F (s & b), MIN(w + n), MONONEG };\n"
    "KLTLPROBLEM k := { RECALL -1; AGENT g := a, s; AGENT h := b; SPEC K [g] F s & X K [h] b; };\n";

class ProblemsTest : public TabriTest {
 protected:
  // The accessors print to a stream, so the listing goes through a temporary file. The stream must
  // be flushed before the file is read back, or buffered text would be missing. The wrapper is
  // released first and the file closed after it.
  std::string listing(bool psynth) {
    FILE* f = tmpfile();
    OStream_ptr stream = OStream_create(f);
    if (psynth) {
      PSynthProbDbAccessor_print(TabriProbPkg_get_psynth_accessor(env), stream,
                                 PROBLEM_DB_ALL_TAGS);
    } else {
      KltlProbDbAccessor_print(TabriProbPkg_get_kltl_accessor(env), stream, PROBLEM_DB_ALL_TAGS);
    }
    OStream_flush(stream);
    std::string text = read_all(f);
    OStream_destroy_safe(stream);
    fclose(f);
    return text;
  }
};

TEST_F(ProblemsTest, SectionsBecomeListedProblems) {
  ASSERT_TRUE(load(kGood)) << errors();
  // The sections have been read by now, but the database stays empty until it is populated.
  EXPECT_EQ(listing(true), "There are no param synth problems\n");
  EXPECT_EQ(listing(false), "There are no KLTL problems\n");
  EXPECT_FALSE(TabriProbPkg_has_populated_databases(env));

  ASSERT_EQ(TabriProbPkg_populate_databases(env), 0) << errors();
  EXPECT_TRUE(TabriProbPkg_has_populated_databases(env));
  EXPECT_EQ(listing(true),
            "There are 2 param synth problems:\n"
            "000: SYNTH p := { a | VALID  G (a -> s) }, region: [N/A]\n"
            "001: SYNTH q := { b, w | SAT  F (s & b), MIN(w + n), MONONEG }, region: [N/A]\n");
  // The K-LTL problem has index 2 because p and q already took 0 and 1 in the shared database.
  EXPECT_EQ(listing(false),
            "There is 1 KLTL problem:\n"
            "002: KLTLPROBLEM k := {\nRECALL -1;\nAGENT g := a, s;\nAGENT h := b;\n"
            "SPEC (K[g] F s &  X K[h]b);\n}; \n\n");

  PSynthProbDbAccessor_ptr acc = TabriProbPkg_get_psynth_accessor(env);
  EXPECT_EQ(PSynthProbDbAccessor_index_from_problem_name(acc, name("q")), 1);
  // A problem named k does exist, at index 2, but it is of the other kind, so this accessor
  // answers -1.
  EXPECT_EQ(PSynthProbDbAccessor_index_from_problem_name(acc, name("k")), -1);
  // The index that the accessor gave for q is also its place in the shared database, so it can be
  // used there directly.
  auto* q = PSYNTH_PROBLEM(ProblemDb_get_problem_at(prob_env_problem_db(env), 1));
  // The SAT in the section makes the problem existential, and its MONONEG reads back as 2.
  EXPECT_TRUE(PSynthProblem_is_quantifier_existential(q));
  EXPECT_EQ(PSynthProblem_get_monotonicity(q), 2);
  // A problem has no region after compilation and is listed with [N/A]; once one is set, the
  // listing prints that expression instead.
  PSynthProblem_set_region(q, name("b"));
  EXPECT_NE(listing(true).find("MONONEG }, region: b\n"), std::string::npos) << listing(true);
  EXPECT_EQ(errors(), "");
}

TEST_F(ProblemsTest, MeaningChecksRefuseWithTheirMessage) {
  // The message may be just the start of the report, as where it stops at the quote before the
  // property. The unknown agent u sits under G in the second disjunct, so the search for agents
  // must go through the whole formula.
  struct Case {
    const char* sections;
    const char* message;
  } cases[] = {
      {"PARSYNTH p := { s | F a };\n",
       "ERROR: In param synth problem 'p': symbol 's' does not refer a frozen variable\n"},
      {"PARSYNTH p := { a | F (n + 1) };\n", "ERROR: In param synth problem 'p': property \""},
      {"PARSYNTH p := { a | F s, MAX(s) };\n",
       "ERROR: In param synth problem 'p': optimization function must be numerical, not "
       "boolean\n"},
      {"KLTLPROBLEM k := { RECALL 0; AGENT g := a; AGENT g := s; SPEC F s; };\n",
       "ERROR: In KLTL problem 'k': duplicate agent name."},
      {"KLTLPROBLEM k := { RECALL -2; AGENT g := a; SPEC F s; };\n",
       "ERROR: In KLTL problem 'k': recall must be >= -1."},
      {"KLTLPROBLEM k := { RECALL 1; AGENT g := a; SPEC K [g] s | G K [u] s; };\n",
       "ERROR: In KLTL problem 'k': unknown agent u.\n"},
      {"KLTLPROBLEM k := { RECALL 1; AGENT g := a; SPEC n; };\n",
       "ERROR: In KLTL problem 'k': property is not well formed."},
  };
  for (const Case& c : cases) {
    rebuild();
    const std::string model = std::string("MODULE main\nFROZENVAR a : boolean;\n") +
                              "VAR s : boolean; n : 0..3;\n" + c.sections;
    // The sections are well formed as text, so loading succeeds; their meaning is checked only
    // when the database is populated.
    ASSERT_TRUE(load(model)) << errors();
    EXPECT_EQ(TabriProbPkg_populate_databases(env), 1) << c.sections;
    // The flag must stay unset after a failed first run.
    EXPECT_FALSE(TabriProbPkg_has_populated_databases(env));
    const std::string report = errors();
    EXPECT_NE(report.find(c.message), std::string::npos) << c.sections << report;
  }
}

TEST_F(ProblemsTest, SecondPopulationStopsAtTheFirstDuplicateName) {
  ASSERT_TRUE(load(kGood)) << errors();
  ASSERT_EQ(TabriProbPkg_populate_databases(env), 0) << errors();
  EXPECT_EQ(TabriProbPkg_populate_databases(env), 1);
  EXPECT_EQ(errors(),
            "ERROR: In param synth problem 'p' at line 4: name must be unique\n"
            "ERROR: In KLTL problem 'k' at line 6: name must be unique\n");
  // The flag keeps what the first run gave it; nothing more was added.
  EXPECT_TRUE(TabriProbPkg_has_populated_databases(env));
  // The two parameter-synthesis problems and the one K-LTL problem of the first run are still the
  // whole content.
  EXPECT_EQ(ProblemDb_get_size(prob_env_problem_db(env)), 3);
}

TEST_F(ProblemsTest, ProblemsGivenAsText) {
  ASSERT_TRUE(load(kGood)) << errors();
  PSynthProbDbAccessor_ptr acc = TabriProbPkg_get_psynth_accessor(env);
  // The model is loaded but not populated, so r is the first problem in the database and gets
  // index 0. The 0 returned here means success; a refusal gives -1.
  EXPECT_EQ(PSynthProbDbAccessor_parse_and_add(acc, st(), "r := { a | G s }"), 0) << errors();
  // The parameter and the property differ from the first r, so the name alone causes the refusal.
  EXPECT_EQ(PSynthProbDbAccessor_parse_and_add(acc, st(), "r := { b | F s }"), -1);
  EXPECT_EQ(errors(), "ERROR: synth problems named \"r\" already added in the database\n");
  // The exact comparison above is done with the duplicate-name message, and clearing it leaves the
  // next check with the parser's report alone.
  clear_errors();
  EXPECT_EQ(PSynthProbDbAccessor_parse_and_add(acc, st(), "r := a"), -1);
  EXPECT_NE(errors().find("Parsing error: expected an \"SYNTH\" expression.\n"), std::string::npos)
      << errors();
  // Neither refused text left anything behind. The property was given without SAT or VALID and is
  // listed as VALID.
  EXPECT_EQ(listing(true),
            "There is 1 param synth problem:\n000: SYNTH r := { a | VALID  G s }, region: [N/A]\n");
  // K-LTL problems are not read from text.
  EXPECT_EQ(KltlProbDbAccessor_parse_and_add(TabriProbPkg_get_kltl_accessor(env), st(), "x"), 0);
}

}  // namespace
