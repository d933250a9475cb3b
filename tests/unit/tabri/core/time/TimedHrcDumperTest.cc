// The timed hierarchy dumpers, installed as the environment's SMV and XML
// writers: time domain, clocks, noncontinuous variables and URGENT
// constraints, and SMV text the reader takes back unchanged.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/hrc/hrc.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class TimedHrcDumperTest : public TabriTest {
 protected:
  bool read(const std::string& text, bool timed = true) {
    if (!timed) return load(text) && Compile_create_flat_model(env) == 0;
    // The option has to be on before the text is loaded. It is registered only when the options
    // handler lacks it, so a repeated call in one test does not register it twice.
    if (!OptsHandler_is_option_registered(opts, "timed_enabled")) {
      OptsHandler_register_bool_option(opts, "timed_enabled", true, false);
    }
    OptsHandler_set_bool_option_value(opts, "timed_enabled", true);
    return load(text) && Compile_create_flat_model(env) == 0;
  }
  // The dumper closes the stream it writes: the text is read back from
  // the file.
  std::string dump(HrcDumperFormat format) {
    char path[] = "/tmp/timed_hrc_XXXXXX";
    // mkstemp fills in the path and leaves the file open; fdopen wraps that descriptor for the
    // dumper, while the later fopen goes by the path. The unlink comes last because reading back
    // needs the name.
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(Hrc_dump_model(env, format, fdopen(fd, "w"), false, true), 0) << errors();
    FILE* f = fopen(path, "r");
    std::string text = read_all(f);
    fclose(f);
    unlink(path);
    return text;
  }
};

constexpr const char* kTimed =
    "@TIME_DOMAIN continuous\n"
    "MODULE main\n"
    "VAR\n"
    "  s : boolean;\n"
    "  c : clock;\n"
    "  r : real noncontinuous;\n"
    "INIT !s & c = 0 & r = 0\n"
    "INVAR !s -> c <= 3\n"
    "TRANS next(s) = !s & next(c) = 0 & next(r) = r + 1\n"
    "URGENT s & r > 2\n";

TEST_F(TimedHrcDumperTest, SmvTextOfATimedModelReadsBackUnchanged) {
  ASSERT_TRUE(read(kTimed)) << errors();
  const std::string first = dump(HRC_DUMP_FORMAT_SMV);
  // First and last occurrence coincide, so the domain is written just once. Two misses would
  // compare equal as well (npos on both sides), which is why the next check is needed.
  EXPECT_EQ(first.rfind("@TIME_DOMAIN continuous\n"), first.find("@TIME_DOMAIN")) << first;
  EXPECT_NE(first.find("@TIME_DOMAIN continuous\n"), std::string::npos) << first;
  EXPECT_NE(first.find("c : clock;"), std::string::npos) << first;
  EXPECT_NE(first.find("r : real noncontinuous;"), std::string::npos) << first;
  EXPECT_NE(first.find("URGENT (s & r > 2);\n\n"), std::string::npos) << first;
  rebuild();
  ASSERT_TRUE(read(first)) << errors() << first;
  EXPECT_EQ(dump(HRC_DUMP_FORMAT_SMV), first);
}

TEST_F(TimedHrcDumperTest, XmlCarriesTheTimeDomainAndUrgentLines) {
  ASSERT_TRUE(read(kTimed)) << errors();
  const std::string xml = dump(HRC_DUMP_FORMAT_XML);
  // Position 0: the root element opens the text, with no XML declaration ahead of it.
  EXPECT_EQ(xml.find("<SmvHRC xmlns=\"urn:korvu:hrc\" time_domain=\"continuous\">"), 0u) << xml;
  EXPECT_NE(xml.find("<Urgent lineno=\"10\"><expr>(s&#032;&amp;&#032;r&#032;&gt;&#032;2)</expr>\n  "
                     "  </Urgent>"),
            std::string::npos)
      << xml;
}

TEST_F(TimedHrcDumperTest, UntimedModelsCarryNoTimeDomain) {
  ASSERT_TRUE(read("MODULE main\nVAR s : boolean;\nTRANS next(s) = !s\n", false)) << errors();
  EXPECT_EQ(dump(HRC_DUMP_FORMAT_SMV).find("@TIME_DOMAIN"), std::string::npos);
  // The bracket right after the namespace shows that the attribute is absent.
  EXPECT_EQ(dump(HRC_DUMP_FORMAT_XML).find("<SmvHRC xmlns=\"urn:korvu:hrc\">"), 0u);
}

}  // namespace
