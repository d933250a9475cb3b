// Printing traces with anonymous names.

#include "tests/unit/korvu/core/trace/model_trace_test_env.h"

namespace {

using ObfuscateTest = ModelTraceTestEnv;

TEST_F(ObfuscateTest, ObfuscatedPrintoutsHideNamesAndKeepValues) {
  read(kTraceModel);
  Trace_ptr t = counting();
  // The explainers, the tables, the XML document, the compact table and
  // the XML element.
  for (int plugin : {0, 1, 2, 3, 4, 5, 6}) {
    std::string plain = show(t, plugin, false);
    std::string hidden = show(t, plugin, true);
    for (const char* symbol : {"x", "on", "go", "big"}) {
      const std::string as_assignment = std::string("  ") + symbol + " = ";
      const std::string as_xml = std::string("variable=\"") + symbol + "\"";
      const std::string as_column = std::string("\t") + symbol + "\t";
      const std::string as_row = std::string("\n") + symbol + "\t";
      for (const std::string& shape : {as_assignment, as_xml, as_column, as_row}) {
        EXPECT_EQ(hidden.find(shape), std::string::npos) << plugin << " " << shape << "\n"
                                                         << hidden;
      }
    }
    EXPECT_NE(plain, hidden) << plugin;
    // The values are printed as they are.
    for (const char* value : {"= 2", "= TRUE"}) {
      if (plain.find(value) != std::string::npos) {
        EXPECT_NE(hidden.find(value), std::string::npos) << plugin << " " << value << "\n"
                                                         << hidden;
      }
    }
  }
  // Every step names x the same way.
  std::string hidden = show(t, 1, true);
  const size_t at = hidden.find("= 2\n");
  ASSERT_NE(at, std::string::npos) << hidden;
  const size_t line = hidden.rfind('\n', at) + 1;
  const std::string anon = hidden.substr(line, at - line);
  size_t n = 0;
  for (size_t p = hidden.find(anon); p != std::string::npos; p = hidden.find(anon, p + 1)) ++n;
  EXPECT_EQ(n, 3u) << hidden;
  // The plugin is left clean: the next plain printout shows the names.
  EXPECT_NE(show(t, 1, false).find("    x = 2\n"), std::string::npos);
}

}  // namespace
