/*
 * Registers typed options, feeds them texts and reads the values back through typed getters. Texts
 * arrive either by parse_option, one key and value with a priority, or by parse_args, which splits
 * a command line by the parser's bool style and collects the remaining words as positional. Both
 * report failure by throwing, and two helpers turn that into a message to compare. The help tests
 * compare whole printed layouts, so spaces and line ends count.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/foundation/OptionParser.h"

namespace {

using brox::OptionParser;

// Parses at priority 0, so an accepted text also replaces a value set earlier at 0 or at a higher
// number. Tests that read the option afterwards rely on this.
std::string error_of(OptionParser& p, const std::string& key, const std::string& value) {
  try {
    p.parse_option(key, value, 0);
  } catch (const OptionParser::error& e) {
    return e.what();
  }
  return "";
}

std::string args_error(OptionParser& p, std::vector<const char*> args) {
  // parse_args expects the program name at index 0, as in main, so one is put in front of the
  // arguments under test.
  args.insert(args.begin(), "prog");
  std::vector<std::string> positional;
  try {
    p.parse_args(static_cast<int>(args.size()), args.data(), positional, 0);
  } catch (const OptionParser::error& e) {
    return e.what();
  }
  return "";
}

TEST(OptionParser, LowerPriorityNumberWinsEqualReplaces) {
  OptionParser p;
  ASSERT_TRUE(p.add_option("n", brox::OPT_INT, "a number"));
  // A second registration is refused even with another type, and the option stays an integer.
  EXPECT_FALSE(p.add_option("n", brox::OPT_STR, "again"));
  int v = -1;
  EXPECT_FALSE(p.get_int_option("n", &v));
  // A getter that finds no value leaves the caller's variable alone.
  EXPECT_EQ(v, -1);
  p.parse_option("n", "5", 2);
  p.parse_option("n", "6", 3);  // ignored, yet a success
  ASSERT_TRUE(p.get_int_option("n", &v));
  EXPECT_EQ(v, 5);
  // 7 replaces 5 because the priorities are equal, then 8 replaces 7 because 0 is below 2.
  p.parse_option("n", "7", 2);
  p.parse_option("n", "8", 0);
  p.get_int_option("n", &v);
  EXPECT_EQ(v, 8);
  EXPECT_EQ(p.get_option_priority("n"), 0);
  // A bad text fails even when the priority would not let it replace.
  EXPECT_EQ(error_of(p, "n", "x"), "bad value for option: n, value: x");
  EXPECT_EQ(error_of(p, "nope", "1"), "unknown option: nope, value: 1");
  // Cleared, the options are as just registered: unset, and any priority
  // takes them again.
  ASSERT_TRUE(p.add_option("s", brox::OPT_STR, "a text"));
  p.parse_option("s", "kept", 0);
  p.clear_values();
  std::string text = "none";
  EXPECT_FALSE(p.get_int_option("n", &v));
  EXPECT_FALSE(p.get_str_option("s", &text));
  EXPECT_EQ(text, "none");
  // Priority 3 would have lost to the 0 held before, so this succeeds only because clearing also
  // forgot the priority.
  p.parse_option("n", "9", 3);
  p.get_int_option("n", &v);
  EXPECT_EQ(v, 9);
  EXPECT_EQ(error_of(p, "s", "again"), "");
  p.get_str_option("s", &text);
  EXPECT_EQ(text, "again");
}

TEST(OptionParser, TextsAgainstTypes) {
  OptionParser p;
  p.add_option("u", brox::OPT_UINT, "");
  p.add_option("i", brox::OPT_INT, "");
  p.add_option("f", brox::OPT_FLOAT, "");
  p.add_option("b", brox::OPT_BOOL, "");
  p.add_option("s", brox::OPT_STR, "");
  p.add_option("g", brox::OPT_FLAG, "");
  p.add_option("e", brox::OPT_ENUM, "");
  EXPECT_TRUE(p.add_enum_value("e", "fast", 2, "quick"));
  EXPECT_FALSE(p.add_enum_value("e", "fast", 3, "again"));
  // Named values belong to enum options, so adding one to an unsigned option is refused.
  EXPECT_FALSE(p.add_enum_value("u", "x", 1, ""));
  struct Case {
    const char* key;
    const char* text;
    bool ok;
  };
  // The order of the rows matters, since an accepted text replaces the previous one and the reads
  // below see the last. For f, ".5" is followed by "5.", and the three refused texts after it
  // leave 5 in place.
  const Case cases[] = {
      {"u", "-5", false},   {"u", "", false},    {"u", "007", true},    {"i", "-5", true},
      {"i", "5-", false},   {"i", "-", true},    {"f", ".5", true},     {"f", "5.", true},
      {"f", "1e3", false},  {"f", "-1", false},  {"f", "1.2.3", false}, {"b", "True", false},
      {"b", "false", true}, {"s", "", true},     {"g", "", true},       {"g", "x", false},
      {"e", "slow", false}, {"e", "fast", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(p, c.key, c.text).empty(), c.ok) << c.key << "=" << c.text;
  }
  int i = 0;
  p.get_int_option("u", &i);
  // This is the value of "007": leading zeros are accepted and dropped.
  EXPECT_EQ(i, 7);
  // An enum is read through the integer getter, which gives the number registered for the name: 2
  // for fast.
  p.get_int_option("e", &i);
  EXPECT_EQ(i, 2);
  float f = 0;
  p.get_float_option("f", &f);
  EXPECT_FLOAT_EQ(f, 5.0f);
  p.parse_option("s", "text", 0);
  std::string s;
  p.get_str_option("s", &s);
  EXPECT_EQ(s, "text");
  EXPECT_TRUE(p.get_flag_option("g"));
  brox::hsh::HashSet<std::string> set;
  p.get_options_set(set);
  EXPECT_EQ(set.size(), 7u);
  // From here the test changes the copy and reads both parsers, first for values and then for
  // registrations.
  OptionParser copy(p);
  copy.parse_option("s", "other", 0);
  p.get_str_option("s", &s);
  EXPECT_EQ(s, "text");
  EXPECT_TRUE(copy.get_str_option("s", &s));
  EXPECT_EQ(s, "other");
  // Copies share the registrations until one of them changes its own.
  EXPECT_TRUE(copy.add_option("extra", brox::OPT_INT, ""));
  // This row and its neighbours add, extend, edit and delete a registration in the copy. Each must
  // detach it from the original, or the checks on p below would see the change.
  EXPECT_TRUE(copy.add_enum_value("e", "slow", 1, ""));
  EXPECT_TRUE(copy.set_option_help("u", "changed"));
  EXPECT_TRUE(copy.del_option("g"));
  EXPECT_FALSE(p.has_option("extra"));
  EXPECT_EQ(error_of(p, "e", "slow"), "bad value for option: e, value: slow");
  EXPECT_EQ(p.get_option_help("u"), "");
  EXPECT_TRUE(p.get_flag_option("g"));
  EXPECT_EQ(error_of(copy, "e", "slow"), "");
  EXPECT_EQ(error_of(copy, "g", ""), "unknown option: g, value: ");
}

TEST(OptionParser, CommandLineUnderNoPrefixStyle) {
  OptionParser p;
  p.add_option("verbose", brox::OPT_BOOL, "");
  p.add_option("no_limit", brox::OPT_INT, "");
  p.add_option("depth", brox::OPT_INT, "");
  // Under this style a bare name sets a bool to true, and "+x" is an ordinary word because plus
  // introduces no option.
  const char* argv[] = {"prog", "-verbose", "file.smt2", "-depth=4", "+x"};
  std::vector<std::string> positional;
  p.parse_args(5, argv, positional, 0);
  EXPECT_EQ(positional, (std::vector<std::string>{"file.smt2", "+x"}));
  bool b = false;
  p.get_bool_option("verbose", &b);
  EXPECT_TRUE(b);
  // The no_ prefix is cut from the name and the bool beneath it is set to false.
  EXPECT_EQ(args_error(p, {"-no_verbose"}), "");
  p.get_bool_option("verbose", &b);
  EXPECT_FALSE(b);
  // A bool takes no value under this style, so even a readable one is a format error.
  EXPECT_EQ(args_error(p, {"-verbose=true"}),
            "bad option format: verbose, value: true, command-line: -verbose=true");
  // The prefix is cut before the lookup, so limit is searched for although no_limit is registered.
  EXPECT_EQ(args_error(p, {"-no_limit=3"}),
            "unknown option: limit, value: 3, command-line: -no_limit=3");
  // parse_args words the failure its own way and adds the whole argument, unlike the "bad value"
  // text of parse_option.
  EXPECT_EQ(args_error(p, {"-depth=x"}),
            "bad option format: depth, value: x, command-line: -depth=x");
  // One dash is taken off and the rest, a single dash, is looked up as a name.
  EXPECT_EQ(args_error(p, {"--"}), "unknown option: -, value: , command-line: --");
}

TEST(OptionParser, CommandLineUnderOtherStyles) {
  OptionParser pm(brox::BOOL_STYLE_PLUS_MINUS);
  pm.add_option("v", brox::OPT_BOOL, "");
  pm.add_option("d", brox::OPT_INT, "");
  EXPECT_EQ(args_error(pm, {"+v", "+d=3"}), "");
  // Minus means false here, so it is refused for an integer option, which has to be given with
  // plus.
  EXPECT_EQ(args_error(pm, {"-d=3"}), "bad option format: d, value: 3, command-line: -d=3");
  EXPECT_EQ(args_error(pm, {"-v"}), "");
  // Starts as the opposite of the expected result, so a getter that wrote nothing would be
  // noticed.
  bool b = true;
  pm.get_bool_option("v", &b);
  EXPECT_FALSE(b);

  OptionParser pv(brox::BOOL_STYLE_VALUE);
  pv.add_option("v", brox::OPT_BOOL, "");
  // This style accepts the capitalised True, which parse_option refuses for a bool, and it
  // requires a value.
  EXPECT_EQ(args_error(pv, {"-v=True"}), "");
  pv.get_bool_option("v", &b);
  EXPECT_TRUE(b);
  EXPECT_EQ(args_error(pv, {"-v"}), "bad option format: v, value: , command-line: -v");
  EXPECT_EQ(args_error(pv, {"-v=yes"}), "bad option format: v, value: yes, command-line: -v=yes");
}

TEST(OptionParser, HelpLayouts) {
  OptionParser p(brox::BOOL_STYLE_VALUE);
  // The group applies to the options added after it, until the next call.
  p.set_cur_help_group("General");
  p.add_option("zeta", brox::OPT_INT, "the zeta");
  // The word "deprecated" is not printed as help: alpha shows just its head in both layouts.
  p.add_option("alpha", brox::OPT_BOOL, "deprecated");
  p.set_cur_help_group("Search");
  p.add_option("mode", brox::OPT_ENUM, "search mode");
  // Added as b then a, yet printed as a then b.
  p.add_enum_value("mode", "b", 1, "second");
  p.add_enum_value("mode", "a", 0, "first");
  p.add_option("flag", brox::OPT_FLAG, "a flag");

  std::ostringstream tab;
  p.print_help(tab, "Options:", brox::ORDER_ADDED, brox::PRINT_TAB);
  EXPECT_EQ(tab.str(),
            "Options:\n"
            " -zeta=INT\tthe zeta\n"
            " -alpha=BOOL\n"
            " -mode=ENUM\tsearch mode\nPossible values:\n- a : first\n- b : second\n"
            " -flag\ta flag\n");

  std::ostringstream grouped;
  // Options are sorted by name inside their group, so alpha comes before zeta although it was
  // added later.
  p.print_help(grouped, "", brox::ORDER_GROUP_NAME, brox::PRINT_ALIGNED);
  // The widest head is alpha's 5 + 5 characters: help column 13, and the
  // fragments of a help with line breaks are lines of their own.
  EXPECT_EQ(grouped.str(),
            "General\n"
            " -alpha=BOOL\n"
            " -zeta=INT   the zeta\n"
            "\nSearch\n"
            " -flag       a flag\n"
            " -mode=ENUM  search mode\n"
            "             Possible values:\n"
            "             - a : first\n"
            "             - b : second\n");
}

TEST(OptionParser, IndentedHelpWrapsAtSeventyColumns) {
  OptionParser p;
  std::string help;
  for (int i = 0; i < 30; ++i) help += "word ";
  p.add_option("long", brox::OPT_STR, help);
  // Longer than the 70 columns, so the wrap comes before the word and leaves a line of nothing but
  // padding. The word itself is not split.
  p.add_option("huge", brox::OPT_FLAG, std::string(75, 'x'));
  std::ostringstream out;
  p.print_help(out, "", brox::ORDER_NAME, brox::PRINT_INDENTED);
  const std::string pad(10, ' ');
  std::string expected = " -huge\n" + pad + "\n" + pad + std::string(75, 'x') + " \n";
  expected += " -long=STR\n" + pad;
  std::string line;
  int words = 0;
  for (int i = 0; i < 30; ++i) {
    // A word and its space take 5 columns, so 14 words fill exactly 70 and the fifteenth starts a
    // new line. The 30 words fall into lines of 14, 14 and 2.
    if (line.size() + 5 > 70) {
      expected += line + "\n" + pad;
      line.clear();
    }
    line += "word ";
    ++words;
  }
  // The trailing space of the help gives one empty word at the end.
  if (line.size() + 1 > 70) {
    expected += line + "\n" + pad;
    line.clear();
  }
  expected += line + " \n";
  EXPECT_EQ(out.str(), expected);
  EXPECT_EQ(words, 30);
}

}  // namespace
