/*
 * Checks the text interface of Options: setting and reading fields by name or alias, error
 * messages, command-line parsing, copying and the help text. Values go in as strings, are
 * converted into typed fields and are read back as strings, so many checks look at both sides. The
 * last two tests cover small helpers: the seeded random generator, the printing of literal lists,
 * and the CPU time and memory readings.
 */
#include "quorvex/Options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "quorvex/Prover.h"
#include "quorvex/Random.h"
#include "unit/cpu_clock.h"

namespace quorvex {
namespace {

// Returns the message that set throws, or an empty string when the value is accepted.
std::string error_of(Options& o, const std::string& name, const std::string& value) {
  try {
    o.set(name, value);
  } catch (const Options::error& e) {
    return e.what();
  }
  return "";
}

TEST(Options, SetAndGetByNameOrAlias) {
  struct Case {
    const char* name;
    const char* value;
    const char* read_as;
    const char* read;
  };
  // Conversion is lenient: any nonzero integer makes a flag 1 and "abc" makes it 0, while "7x"
  // keeps its leading 7 and "junk" reads as 0.
  const Case cases[] = {
      {"-v", "3", "-verb", "3"},
      {"-verb", "2", "-v", "2"},
      {"-ic3-stack", "abc", "-x", "0"},
      {"-ic3-stack", "2", "-ic3-stack", "1"},
      {"-u", "7x", "-ic3-unroll", "7"},
      {"-X", "-5", "-ic3-indgen-mic-up", "-5"},
      {"-paramic3-params-list", "", "-paramic3-params-list", ""},
      {"-paramic3-params-list", "a b", "-paramic3-params-list", "a b"},
      {"-paramic3-params-prob-err", "0.25", "-paramic3-params-prob-err", "0.25"},
      {"-paramic3-params-prob-err", "junk", "-paramic3-params-prob-err", "0"},
      {"-s", "cdcl-core", "-s", "cdcl-core"},
  };
  Options o;
  // All rows act on one object, so later rows overwrite earlier ones and their order matters.
  for (const Case& c : cases) {
    EXPECT_TRUE(o.set(c.name, c.value)) << c.name;
    EXPECT_EQ(o.get(c.read_as), c.read) << c.name << " " << c.value;
  }
  // The second row set 2 over the 3 that the first row stored through the alias.
  EXPECT_EQ(o.verbosity, 2);
  EXPECT_EQ(o.ic3_unroll, 7);
  EXPECT_TRUE(o.set("-a", "bmc"));
  // The algorithm is checked through its field because get refuses the name -a.
  EXPECT_EQ(o.algorithm, "bmc");
  // A fresh object is needed to see the default, as the rows above changed this option in o.
  EXPECT_EQ(Options().get("-paramic3-params-prob-err"), "0");
}

TEST(Options, Errors) {
  Options o;
  EXPECT_EQ(error_of(o, "-ic3-stack", ""), "missing argument for option-ic3-stack");
  EXPECT_EQ(error_of(o, "-D", ""), "missing argument for option-D");
  EXPECT_EQ(error_of(o, "-nope", "1"), "unknown option `-nope'");
  EXPECT_EQ(error_of(o, "-s", "nosuchsolver"), "unknown solver `nosuchsolver'");
  EXPECT_EQ(o.solver, "nosuchsolver");  // the rejected name stays stored
  EXPECT_EQ(error_of(o, "-a", "pdr"), "unknown algorithm `pdr'");
  // As with the solver, the name is stored before the check rejects it, so a caller that catches
  // the error still holds the bad name.
  EXPECT_EQ(o.algorithm, "pdr");
  try {
    o.get("-a");
    FAIL() << "-a is not readable";
  } catch (const Options::error& e) {
    EXPECT_STREQ(e.what(), "unknown option `-a'");
  }
}

TEST(Options, ParseCommandLine) {
  Options o;
  EXPECT_TRUE(o.parse({"-u", "7", "-a", "ind", "-S", "9"}).empty());
  EXPECT_EQ(o.ic3_unroll, 7);
  EXPECT_EQ(o.algorithm, "ind");
  EXPECT_EQ(o.seed, 9);
  const char* argv[] = {"prog", "-k", "12"};
  o.parse(3, argv);
  // The argc/argv form skips the program name in argv[0] and starts at -k.
  EXPECT_EQ(o.maxdepth, 12);
  // An option at the end of the line with no value left is an error.
  EXPECT_THROW(o.parse({"-u"}), Options::error);
  // A request for help also leaves parse by an exception, so callers have to expect it.
  EXPECT_THROW(o.parse({"-h"}), Options::error);
}

TEST(Options, CopiesOwnTheirFields) {
  Options a;
  a.set("-u", "9");
  Options b(a);
  b.set("-u", "3");
  // Setting by name must reach the object's own fields. If b still wrote to those of a, this would
  // read 3 instead of 9.
  EXPECT_EQ(a.ic3_unroll, 9);
  EXPECT_EQ(b.get("-u"), "3");
  Options c;
  c = b;
  c.set("-verb", "1");
  EXPECT_EQ(c.ic3_unroll, 3);
  // The same holds after assignment: raising the verbosity of c leaves b at 0.
  EXPECT_EQ(b.verbosity, 0);
}

TEST(Options, HelpText) {
  Options o;
  // The help is still expected to show 4 below, because it prints defaults and not current values.
  o.set("-ic3-unroll", "11");
  std::ostringstream out;
  o.print_help(out, "Usage:");
  const std::string h = out.str();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(h.rfind("Usage:\n  -a ALGORITHM : select algorithm to use. Available algorithms:\n"
                    "                  ic3\n                  aic3\n",
                    0),
            0u);
  EXPECT_NE(h.find("                  rarity\n  -s SOLVER : select SAT solver to use. Available "
                   "solvers:\n               cdcl\n               cdcl-core\n"),
            std::string::npos);
  EXPECT_NE(h.find("  -ic3-unroll N, -u N : unroll property for K cycles in IC3 [default: 4]\n"),
            std::string::npos);
  EXPECT_NE(h.find("  -paramic3-params-prob-err D : bound on the probability error (0: no bound) "
                   "[default: 0]\n"),
            std::string::npos);
  EXPECT_NE(h.find("  -ic3-stack B, -x B : "), std::string::npos);
  EXPECT_NE(h.find("  -paramic3-params-list S : space-separated list of parameters for the "
                   "paramic3 algorithm [default: ]\n"),
            std::string::npos);
  // Byte order of the names; aliases get no line of their own.
  EXPECT_LT(h.find("  -aic3-ref-bmc B"), h.find("  -aic3-ref-bmc-maxiter N"));
  EXPECT_LT(h.find("  -bmc-incr-unroll B"), h.find("  -bmc-mindepth N"));
  // The alias does occur after the comma on the -ic3-unroll line; the leading newline limits the
  // search to line starts.
  EXPECT_EQ(h.find("\n  -u N"), std::string::npos);
  size_t lines = 0;
  for (char ch : h) lines += ch == '\n';
  // One usage line, the -a heading, one line per algorithm, the -s heading, two solvers and 57
  // lines for the other options. Adding an option or a solver changes this sum.
  EXPECT_EQ(lines, 1 + 1 + Prover::getnames().size() + 1 + 2 + 57);
  std::ostringstream bare;
  o.print_help(bare, "");
  EXPECT_EQ(bare.str().rfind("  -a ALGORITHM", 0), 0u);
}

TEST(Utils, RandomSequenceIsFixedBySeed) {
  Random r(42);
  EXPECT_EQ(r(), 16159453u);
  EXPECT_EQ(r(), 3013487599u);
  Random s(42);
  s();
  // The bounded call takes one raw draw modulo its argument: the second draw, 3013487599, gives 9.
  EXPECT_EQ(s(10), 3013487599u % 10);
}

TEST(Utils, AigListText) {
  AigManager m;
  const literal x3 = m.aig_var(3);
  literal a = m.aig_and(m.aig_var(1), m.aig_var(2));
  EXPECT_EQ(aiglist2str({}), "[ ]");
  // Shows each printed form: ~ for negation, an AND gate as its id in braces, <ERR> for literal 0,
  // and false as the negation of v0.
  EXPECT_EQ(aiglist2str({AigManager::aig_not(x3), a, 0, m.aig_false()}),
            "[ ~v3 {" + std::to_string(aig_id(a)) + "} <ERR>~v0 ]");
  // User plus system time in seconds, between two readings of the kernel's
  // clock.
  const int64_t before_us = cpuclock::total_us();
  const double seconds = get_cpu_time_sec();
  const int64_t after_us = cpuclock::total_us();
  // The slack of 1e-9 absorbs rounding when microseconds are turned into seconds.
  EXPECT_GE(seconds, before_us / 1e6 - 1e-9);
  EXPECT_LE(seconds, after_us / 1e6 + 1e-9);
  EXPECT_GT(get_mem_used_bytes(), 0u);
}

}  // namespace
}  // namespace quorvex
