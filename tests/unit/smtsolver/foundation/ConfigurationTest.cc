/*
 * Checks the configuration record and the setter that fills it from named options and from text.
 * Settings are collected first, by set_option or load, and reach a Configuration when
 * update_config runs; that step also checks ranges, derives dependent settings and picks the
 * active section. The record's parts point back at their owners, so copies are tested for pointers
 * that still lead to the source. Many tests compare dumped text, which stands for the state of the
 * whole record and can itself be loaded again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/ConfigurationSetter.h"

namespace {

using brox::Configuration;
using brox::ConfigurationSetter;
using brox::OptionParser;

// Every back reference reachable from the record points into it.
void expect_self_contained(const Configuration& c) {
  // Owners are compared by address, so a copy with equal values but pointers into its source fails
  // here.
  EXPECT_EQ(c.preprocessor.config.get(), &c);
  EXPECT_EQ(c.dpll.config.get(), &c);
  EXPECT_EQ(c.dpll.preprocessor.dpll.get(), &c.dpll);
  EXPECT_EQ(c.theory.config.get(), &c);
  for (const auto* t :
       {c.theory.euf.theory.get(), c.theory.la.theory.get(), c.theory.arr.theory.get(),
        c.theory.bv.theory.get(), c.theory.fp.theory.get(), c.theory.na.theory.get(),
        c.theory.fp.bv.theory.get()}) {
    EXPECT_EQ(t, &c.theory);
  }
  // The lazy solver settings occur twice, under theory.bv and again under theory.fp.bv, and each
  // copy needs its own links.
  EXPECT_EQ(c.theory.bv.lazydpll.config.get(), &c);
  EXPECT_EQ(c.theory.bv.lazydpll.preprocessor.dpll.get(), &c.theory.bv.lazydpll);
  EXPECT_EQ(c.theory.fp.bv.lazydpll.config.get(), &c);
  EXPECT_EQ(c.theory.fp.bv.lazydpll.preprocessor.dpll.get(), &c.theory.fp.bv.lazydpll);
}

// Writes the record as "name = value" lines. A non-empty section name puts a "[name]" header in
// front, so the text can be loaded as that section.
std::string dumped(const Configuration& c, const std::string& section = "") {
  std::ostringstream out;
  ConfigurationSetter().dump(c, out, section);
  return out.str();
}

TEST(Configuration, DefaultsAndBackReferences) {
  Configuration c;
  expect_self_contained(c);
  // The default is a list holding one empty string, not an empty list; the two dump differently,
  // as LogSectionsConversion shows.
  EXPECT_EQ(c.log_sections, std::vector<std::string>{""});
  EXPECT_TRUE(c.theory.euf.enabled && c.theory.la.enabled && c.theory.arr.enabled &&
              c.theory.bv.enabled && c.theory.fp.enabled && c.theory.na.enabled);
  EXPECT_TRUE(c.theory.bv.eager);
  const std::string text = dumped(c);
  // Each expected line ends in a newline so that the whole value is compared; without it, 0.01
  // would also match 0.015.
  for (const char* line :
       {"random_seed = 91648253\n", "preprocessor.simplification = 23\n",
        "preprocessor.ite_minimization_call_limit = 150000\n", "theory.interface_eq_policy = 2\n",
        "theory.bv.bit_blast_mode = 1\n", "theory.fp.bit_blast_mode = 2\n",
        "theory.fp.dpll.restart_strategy = 3\n",
        "theory.bv.lazydpll.branching_random_frequency = 0\n",
        "theory.fp.dpll.branching_random_frequency = 0.01\n",
        "dpll.branching_random_frequency = 0.001\n", "dpll.restart_geometric_factor = 1.5\n",
        "debug.log_sections = \n", "theory.bv.enabled = true\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(text.find("interpolation_laz_split_mixed_eq"), std::string::npos);
  // Counts one line per dumped option. Adding or removing an option means changing this number and
  // the count in HelpListsEveryOption.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 139);
  EXPECT_EQ(text.substr(0, 14), "verbosity = 0\n");
}

TEST(Configuration, CopyIsDeepAndStaysSelfContained) {
  auto a = std::make_unique<Configuration>();
  a->theory.fp.bv.lazydpll.restart_initial = 7;
  a->log_sections = {"LA", "EUF"};
  a->printer.defines_prefix = "pre";
  Configuration b;
  a->copy_to(b);
  // The source is destroyed before the checks, so b has to hold its own strings and lists and
  // point into itself.
  a.reset();
  expect_self_contained(b);
  EXPECT_EQ(b.theory.fp.bv.lazydpll.restart_initial, 7);
  EXPECT_EQ(b.log_sections, (std::vector<std::string>{"LA", "EUF"}));
  EXPECT_EQ(b.printer.defines_prefix, "pre");
  const std::string before = dumped(b);
  // Copying a record onto itself must not lose values, for instance by clearing a list before
  // reading it.
  b.copy_to(b);
  EXPECT_EQ(dumped(b), before);
  // A solver record can also be copied alone. Its preprocessor must then point at the new record,
  // while config still names the full configuration it was built with.
  Configuration::Dpll inner(b);
  b.dpll.copy_to(inner);
  EXPECT_EQ(inner.preprocessor.dpll.get(), &inner);
  EXPECT_EQ(inner.config.get(), &b);
}

// Gives each test a setter with its options registered and a record with default values.
struct SetterFixture : ::testing::Test {
  SetterFixture() { setter.initialize_options(); }
  // Returns the message of the exception update_config throws, or an empty string when it
  // succeeds.
  std::string update_error() {
    try {
      setter.update_config(config);
    } catch (const brox::Exception& e) {
      return e.what();
    }
    return "";
  }
  ConfigurationSetter setter;
  Configuration config;
};

TEST_F(SetterFixture, UpdateWithNothingSetChangesNothing) {
  const std::string before = dumped(config);
  EXPECT_EQ(update_error(), "");
  EXPECT_EQ(dumped(config), before);
}

TEST_F(SetterFixture, DerivedSettings) {
  // Interpolation turns proof generation on and top-level propagation off, and the latter holds
  // even though the option was explicitly set to true.
  setter.set_option("interpolation", "true", 0);
  setter.set_option("preprocessor.toplevel_propagation", "true", 0);
  setter.update_config(config);
  EXPECT_TRUE(config.proof_generation);
  EXPECT_FALSE(config.preprocessor.toplevel_propagation);

  Configuration plain;
  ConfigurationSetter s2;
  s2.initialize_options();
  // Level 2 switches on dpll.store_tlemmas as long as that option has not been set itself.
  s2.set_option("unsat_core_generation", "2", 0);
  s2.update_config(plain);
  EXPECT_TRUE(plain.dpll.store_tlemmas);
  // The setters share their options, never the values set on them.
  EXPECT_FALSE(plain.interpolation);
  // Here the explicit value wins over the derived one, unlike toplevel_propagation above. The core
  // level set earlier is still in s2, so both settings meet in this update.
  s2.set_option("dpll.store_tlemmas", "false", 0);
  Configuration explicit_off;
  s2.update_config(explicit_off);
  EXPECT_FALSE(explicit_off.dpll.store_tlemmas);
}

TEST_F(SetterFixture, RangeChecksStopTheUpdate) {
  struct Case {
    const char* name;
    const char* value;
    const char* error;
  };
  // These values pass set_option and are refused when the update checks their range. An empty
  // error means the value is accepted: 1 is still a legal frequency, 1.5 is not. The option name
  // appears twice because the exception appends ": name, value: value" to its message.
  const Case cases[] = {
      {"random_seed", "0", "invalid value for option random_seed: random_seed, value: 0"},
      {"dpll.restart_strategy", "7",
       "invalid value for option dpll.restart_strategy: dpll.restart_strategy, value: 7"},
      {"theory.fp.dpll.restart_strategy", "4",
       "invalid value for option theory.fp.dpll.restart_strategy: "
       "theory.fp.dpll.restart_strategy, value: 4"},
      {"dpll.branching_random_frequency", "1.5",
       "invalid value for option dpll.branching_random_frequency: "
       "dpll.branching_random_frequency, value: 1.5"},
      {"dpll.preprocessor.elimination_phase", "0",
       "invalid value for option dpll.preprocessor.elimination_phase: "
       "dpll.preprocessor.elimination_phase, value: 0"},
      {"theory.fp.mode", "3", "invalid value for option theory.fp.mode: theory.fp.mode, value: 3"},
      {"dpll.branching_random_frequency", "1", ""},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh setter, since a refused value left in a shared one would stop the
    // later updates too.
    ConfigurationSetter s;
    s.initialize_options();
    s.set_option(c.name, c.value, 0);
    Configuration record;
    std::string error;
    try {
      s.update_config(record);
    } catch (const OptionParser::error& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.name;
  }
  // Negative values for these options are refused earlier, by set_option itself, so they never
  // reach the range checks.
  EXPECT_THROW(setter.set_option("verbosity", "-1", 0), OptionParser::error);
  // A negative engine number would leave the floating-point front without
  // an engine.
  EXPECT_THROW(setter.set_option("theory.fp.mode", "-1", 0), OptionParser::error);
  EXPECT_THROW(setter.set_option("dpll.restart_geometric_factor", "-2.0", 0), OptionParser::error);
  try {
    // dpll.restart is the beginning of several real option names; a prefix is not accepted as an
    // abbreviation.
    setter.set_option("dpll.restart", "3", 0);
    ADD_FAILURE();
  } catch (const OptionParser::error& e) {
    EXPECT_STREQ(e.what(), "unknown option: dpll.restart, value: 3");
  }
}

TEST_F(SetterFixture, LogSectionsConversion) {
  // ALL on its own becomes the empty list, but within a longer list it is an ordinary name. The
  // text is split at commas without trimming, so "a, b" gives "a" and " b", and empty text gives
  // one empty name.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"ALL", {}}, {"ALL,foo", {"ALL", "foo"}}, {"a, b", {"a", " b"}}, {"", {""}}};
  for (const auto& [text, expected] : cases) {
    setter.set_option("debug.log_sections", text, 0);
    setter.update_config(config);
    EXPECT_EQ(config.log_sections, expected) << text;
  }
  // The empty list is dumped as "true", which sets it apart from the list with one empty name,
  // dumped as nothing.
  config.log_sections.clear();
  EXPECT_NE(dumped(config).find("debug.log_sections = true\n"), std::string::npos);
  config.log_sections = {"a", "b"};
  EXPECT_NE(dumped(config).find("debug.log_sections = a,b\n"), std::string::npos);
}

TEST_F(SetterFixture, TextLinesAndSections) {
  std::istringstream in(
      "# comment\n"
      "\n"
      "  dpll.restart_strategy  =  2  \n"
      "a = b = c\n"
      "abc\n"
      "[ fast ]\n"
      "dpll.restart_initial=10\n"
      "[x, default]\n"
      "theory.la.enabled = false\n"
      "[default]\n"
      "verbosity = 3");
  // Settings before the first header belong to the unnamed section. Spaces around names and values
  // are dropped, and the first "=" splits a line, so "a = b = c" gives the name a and the value "b
  // = c". A line without "=" becomes a name with an empty value. A header may list several
  // sections, each of which receives the settings below it.
  setter.load(in, 2);
  const auto* def = setter.get_section("");
  ASSERT_NE(def, nullptr);
  // Four settings, because "[default]" alone returns to the unnamed section and verbosity joins
  // the three from the top. Loading does not check names: a and abc are stored here and rejected
  // at the update.
  ASSERT_EQ(def->size(), 4u);
  EXPECT_EQ((*def)[0].name, "dpll.restart_strategy");
  EXPECT_EQ((*def)[0].value, "2");
  // The priority is the second argument given to load.
  EXPECT_EQ((*def)[0].priority, 2);
  EXPECT_EQ((*def)[1].name, "a");
  EXPECT_EQ((*def)[1].value, "b = c");
  EXPECT_EQ((*def)[2].name, "abc");
  EXPECT_EQ((*def)[2].value, "");
  EXPECT_EQ((*def)[3].name, "verbosity");
  EXPECT_EQ(setter.get_section("fast")->size(), 1u);
  EXPECT_EQ(setter.get_section("x")->size(), 1u);
  EXPECT_EQ(setter.get_section("default")->size(), 1u);  // a list names a real "default"

  // Two rejected settings come back together, after the accepted ones apply.
  std::string warning;
  // The warning is thrown after the accepted settings are in the record, so a caller that catches
  // it can go on using config.
  try {
    setter.update_config(config);
  } catch (const ConfigurationSetter::warning& w) {
    warning = w.what();
  }
  EXPECT_EQ(warning,
            "2 error(s) while parsing the configuration file:\n"
            "unknown option: a, value: b = c\n"
            "unknown option: abc, value: ");
  EXPECT_EQ(config.dpll.restart_strategy, 2);
  EXPECT_EQ(config.verbosity, 3);
  EXPECT_EQ(config.dpll.restart_initial, 200);  // section fast is not active
}

TEST_F(SetterFixture, ActiveSectionAndPriorities) {
  std::istringstream in(
      "dpll.restart_initial = 5\n"
      "[fast]\ndpll.restart_strategy = 1\n"
      "[safe]\ndpll.restart_strategy = 2\n");
  setter.load(in, 2);
  // The active section is applied together with the unnamed one: strategy 2 comes from safe, while
  // the initial restart value 5 comes from the lines above the headers.
  setter.set_active_config("safe");
  setter.update_config(config);
  EXPECT_EQ(config.dpll.restart_strategy, 2);
  EXPECT_EQ(config.dpll.restart_initial, 5);

  ConfigurationSetter s;
  s.initialize_options();
  std::istringstream in2("dpll.restart_initial = 5\n[fast]\ndpll.restart_strategy = 1\n");
  s.load(in2, 2);
  // A name that matches no section raises no error. The unnamed settings still apply, and the
  // strategy keeps its default 0 because fast was not chosen.
  s.set_active_config("nowhere");
  s.set_option("dpll.restart_initial", "9", 0);  // priority 0 beats the text's 2
  Configuration c;
  s.update_config(c);
  EXPECT_EQ(c.dpll.restart_initial, 9);
  EXPECT_EQ(c.dpll.restart_strategy, 0);
}

TEST_F(SetterFixture, BadHeadersStopTheLoad) {
  // An empty name in a list, an empty header and a missing closing bracket are all errors.
  for (const char* header : {"[x,]", "[]", "[", "[x", "[ , ]"}) {
    ConfigurationSetter s;
    std::istringstream in(std::string("verbosity = 1\n") + header + "\nverbosity = 2\n");
    try {
      s.load(in, 2);
      ADD_FAILURE() << header;
    } catch (const OptionParser::error& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("bad format of configuration file: ") + header + ", value: ");
    }
    // Loading stops at the bad header but keeps what it read before: the first verbosity line is
    // stored, the second is not.
    EXPECT_EQ(s.get_section("")->size(), 1u);
  }
  ConfigurationSetter empty;
  // load_default creates the unnamed section even though there is nothing to put in it, so
  // get_section("") returns an empty list and not null.
  empty.load_default();
  ASSERT_NE(empty.get_section(""), nullptr);
  EXPECT_TRUE(empty.get_section("")->empty());
}

TEST_F(SetterFixture, DumpedTextReadsBack) {
  // The changed values cover a floating-point number, a deeply nested integer, a string and a
  // list, so each kind has to survive being written and parsed.
  config.dpll.restart_geometric_factor = 2.5;
  config.theory.fp.bv.lazydpll.restart_strategy = 1;
  config.printer.defines_prefix = "tmp_";
  config.log_sections = {"LA", "DPLL"};
  std::istringstream in(dumped(config, "mine"));
  setter.load(in, 2);
  // The dump was written under the header "[mine]", so without this call none of its settings
  // would reach the record.
  setter.set_active_config("mine");
  Configuration back;
  setter.update_config(back);
  EXPECT_EQ(dumped(back), dumped(config));
  EXPECT_EQ(dumped(config, "mine").substr(0, 7), "[mine]\n");
}

TEST_F(SetterFixture, HelpListsEveryOption) {
  std::ostringstream out;
  // ORDER_ADDED lists the options in the order they were registered, which is why the text must
  // begin with verbosity. PRINT_TAB puts a tab between an option and its description.
  setter.get_parser().print_help(out, "", brox::ORDER_ADDED, brox::PRINT_TAB);
  const std::string help = out.str();
  EXPECT_NE(help.find(" -theory.bv.lazydpll.restart_strategy=INT\t\"dpll.restart_strategy\" "
                      "option for the inner DPLL solver used by BV in lazy mode.\n"),
            std::string::npos);
  EXPECT_NE(help.find(" -theory.fp.dpll.ghost_filtering=BOOL\t\"dpll.ghost_filtering\" option "
                      "for the inner DPLL solver used by FP.\n"),
            std::string::npos);
  EXPECT_EQ(help.substr(0, 45), " -verbosity=INT\tSet the vebosity level.\n -pro");
  // The unspecified modes of division by zero and of min/max of zeros.
  EXPECT_NE(help.find("\n- 1 : use an uninterpreted function to leave the result unspecified "
                      "(this is the semantics mandated by SMT-LIB)\n"),
            std::string::npos);
  EXPECT_NE(help.find("\n- 4 : use an uninterpreted function to leave the result unspecified, "
                      "i.e. either +0 or -0 (this is the semantics mandated by SMT-LIB)\n"),
            std::string::npos);
  // Registering options does not count as setting them, so the set stays empty.
  brox::hsh::HashSet<std::string> none;
  setter.get_parser().get_options_set(none);
  EXPECT_TRUE(none.empty());
  int options = 0;
  // Option lines begin with a space and a dash, while the mode lists inside descriptions begin
  // with a dash alone and are not counted. The first option has no newline before it, hence the +
  // 1 below.
  for (size_t pos = 0; (pos = help.find("\n -", pos)) != std::string::npos; ++pos) ++options;
  EXPECT_EQ(options + 1, 140);
}

}  // namespace
