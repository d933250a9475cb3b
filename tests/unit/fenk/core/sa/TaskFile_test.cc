/*
 * Feeds small XML task files to the reader and checks the stored records, the lookups on them, the
 * messages and the return code. Each case writes a file, names it in the option and calls
 * TRAVINE_read_task_file, which gives 0 on success and 1 on failure. The result is kept with the
 * environment and fetched through task() until Sa_End drops it. errors() hands over the text
 * gathered since its last call, so one check does not see the messages of an earlier one.
 */
#include "fenk/core/sa/TaskFile.h"

#include <gtest/gtest.h>

#include "fenk/core/fenk.h"
#include "fenk/core/sa/saOpt.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

class TaskFileTest : public SaEnvTest {
 protected:
  // Writes the task file, names it in the option and reads it.
  int read(const std::string& text, const std::string& name = "task.xml") {
    // A path that has been read is not read again, so a second text within one test needs a file
    // name of its own.
    set_sa_travine_task_file(opts, write(name, text).c_str());
    return TRAVINE_read_task_file(env);
  }
  TaskInfo_ptr task() { return TRAVINE_get_task_info(env); }
};

// The first mode is complete and latent. The second has an empty name and letters after its
// probability, and one high value ends in a blank; all of this is accepted.
const char kTwoModes[] =
    "<travine>\n"
    "  <fmlist>\n"
    "    <fm name=\"m1\" nominal_value=\"FALSE\" probability=\"0.25\" history=\"h1\">\n"
    "      <latent probability=\"1.5e-3\"/>\n"
    "    </fm>\n"
    "    <fm name=\"\" nominal_value=\"FALSE\" probability=\"2e-2xyz\" history=\"h2\" "
    "variable=\"v\"/>\n"
    "  </fmlist>\n"
    "  <obslist><obs name=\"o1\"/></obslist>\n"
    "  <cclist>\n"
    "    <cc name=\"cause\" fm=\"c1\" probability=\"0.5\">\n"
    "      <cc_mode name=\"m1\" low=\"0\" high=\"3 \"/>\n"
    "      <cc_mode name=\"h2\" low=\"1\" high=\"1\"/>\n"
    "    </cc>\n"
    "  </cclist>\n"
    "</travine>\n";

TEST_F(TaskFileTest, ReadsFaultModesObservablesAndCauses) {
  ASSERT_EQ(read(kTwoModes), 0);
  EXPECT_EQ(errors(), "");
  TaskInfo_ptr t = task();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->fms.size(), 2u);
  EXPECT_EQ(t->fms[1]->name, "h2");  // named after its history
  EXPECT_EQ(t->fms[1]->variable, "v");
  EXPECT_STREQ(TRAVINE_get_name_from_history(t, "h1"), "m1");
  // The failure value is the opposite of the nominal one, so a nominal FALSE gives TRUE.
  EXPECT_STREQ(TRAVINE_get_value_from_history(t, "h1"), "TRUE");
  EXPECT_STREQ(TRAVINE_get_nominal_value_from_history(t, "h2"), "FALSE");
  // These lookups go by history. m1 is a mode name, so it is unknown here but found by the lookup
  // from the mode on the next line.
  EXPECT_EQ(TRAVINE_get_nominal_value_from_history(t, "m1"), nullptr);
  EXPECT_STREQ(TRAVINE_get_nominal_value_from_fm(t, "m1"), "FALSE");
  EXPECT_EQ(TRAVINE_get_probability_from_history(t, "h1"), 0.25);
  // Reading a probability stops at the first character that is not part of the number: "2e-2xyz"
  // gives 0.02.
  EXPECT_EQ(TRAVINE_get_probability_from_history(t, "h2"), 2e-2);
  EXPECT_TRUE(TRAVINE_is_fault_latent(t, "h1"));
  EXPECT_FALSE(TRAVINE_is_fault_latent(t, "h2"));
  EXPECT_EQ(TRAVINE_get_latent_probability(t, "h1"), 1.5e-3);
  EXPECT_TRUE(TRAVINE_some_latent_faults(t));
  // Numbers follow the place in the file and start at 1, not 0.
  EXPECT_EQ(TRAVINE_get_number_from_history(t, "h1"), 1);
  EXPECT_EQ(TRAVINE_get_number_from_history(t, "h2"), 2);
  ASSERT_EQ(t->observables.size(), 1u);
  EXPECT_EQ(t->observables[0].name, "o1");
  // The key is the fm attribute, c1, and not the name of the cause. A mode that is merely listed
  // under the cause, such as m1, finds nothing.
  const TaskCc* cc = TRAVINE_get_ccinfo_from_fm(t, "c1");
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->name, "cause");
  ASSERT_EQ(cc->modes.size(), 2u);
  EXPECT_EQ(cc->modes[0].high, 3);
  EXPECT_EQ(TRAVINE_get_ccinfo_from_fm(t, "m1"), nullptr);
  // The counter returns its value before the increment, hence 0, 1, 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TRAVINE_increment_cc_event_counter(t), i);
}

TEST_F(TaskFileTest, TheSamePathIsReadOnce) {
  ASSERT_EQ(read(kTwoModes), 0);
  TaskInfo_ptr first = task();
  EXPECT_EQ(TRAVINE_read_task_file(env), 0);
  // The same pointer comes back, so pointers into the task info survive a repeated call with an
  // unchanged option.
  EXPECT_EQ(task(), first);
  ASSERT_EQ(read("<travine><fmlist><fm name=\"z\" nominal_value=\"FALSE\" history=\"hz\"/>"
                 "</fmlist></travine>",
                 "other.xml"),
            0);
  // A new path replaces the old content: there is one mode now, not three.
  EXPECT_EQ(task()->fms.size(), 1u);
  Sa_End(env);
  EXPECT_EQ(task(), nullptr);
}

TEST_F(TaskFileTest, HistoriesAreNumberedInFileOrder) {
  ASSERT_EQ(read("<travine><fmlist>"
                 "<fm name=\"a\" nominal_value=\"FALSE\" history=\"ha\"/>"
                 "<fm name=\"b\" nominal_value=\"FALSE\" history=\"hb1\" history=\"hb2\"/>"
                 "</fmlist></travine>"),
            1);  // a repeated attribute is not well-formed XML
  ASSERT_EQ(read("<travine><fmlist>"
                 "<fm name=\"a\" nominal_value=\"FALSE\" history=\"ha\"/>"
                 "<fm name=\"b\" nominal_value=\"FALSE\" history=\"hb\"/>"
                 "<fm name=\"c\" nominal_value=\"FALSE\" history=\"hc\"/>"
                 "</fmlist></travine>",
                 "three.xml"),
            0);
  EXPECT_EQ(TRAVINE_get_number_from_history(task(), "ha"), 1);
  EXPECT_EQ(TRAVINE_get_number_from_history(task(), "hc"), 3);
}

TEST_F(TaskFileTest, BadInputNamesFileAndLine) {
  struct Case {
    const char* text;
    std::string message;  // after "<path>:"
  } cases[] = {
      {"<travine>\n<fmlist>\n<fm name=\"x\" history=\"h\"/>\n</fmlist></travine>\n",
       "3: Missing attribute: nominal_value\n"},
      {"<travine>\n<fm name=\"x\" nominal_value=\"FALSE\" colour=\"red\"/>\n</travine>\n",
       "2: Invalid attribute: colour\n"},
      {"<travine>\n<obs/>\n</travine>\n", "2: Missing attribute: name\n"},
      {"<travine>\n<cc name=\"c\" fm=\"f\">\n<cc_mode name=\"m\" low=\"2x\" high=\"3\"/>\n</cc>\n"
       "</travine>\n",
       "3: Number was expected for 'low', got '2x' instead\n"},
      {"<travine>\n<cc name=\"c\" fm=\"f\">\n<cc_mode name=\"m\" low=\"5\" high=\"3\"/>\n</cc>\n"
       "</travine>\n",
       "4: Attribute 'low' (5) must be lesseror equal to <= 'high' (3)\n"},
      {"<travine>\n<cc name=\"c\" fm=\"f\">\n<cc_mode name=\"m\" low=\"-1\" high=\"3\"/>\n</cc>\n"
       "</travine>\n",
       "3: Missing attribute: low\n"},
      {"<travine>\n<fmlist>\n</fm>\n</travine>\n", "3: Error: "},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "bad" + std::to_string(n++) + ".xml";
    EXPECT_EQ(read(c.text, name), 1) << c.text;
    const std::string err = errors();
    const std::string expected = path(name) + ":" + c.message;
    // Only the beginning is compared, because in the last case further text follows "Error: ".
    EXPECT_EQ(err.substr(0, expected.size()), expected) << err;
  }
  EXPECT_EQ(read("", "empty.xml"), 1);
  EXPECT_NE(errors().find(path("empty.xml") + ":"), std::string::npos);
  // The option is set directly here, since read() would create the file.
  set_sa_travine_task_file(opts, path("missing.xml").c_str());
  EXPECT_EQ(TRAVINE_read_task_file(env), 1);
  EXPECT_EQ(errors(), "Error: XML File \"" + path("missing.xml") + "\" does not exist\n");
  EXPECT_STREQ(get_sa_travine_task_file(opts), path("missing.xml").c_str());
  // An option that is not set also makes the call fail, but the message is a warning without a
  // path.
  reset_sa_travine_task_file(opts);
  EXPECT_EQ(TRAVINE_read_task_file(env), 1);
  EXPECT_EQ(errors(), "Warning: TRAVINE task file not set\n");
}

TEST_F(TaskFileTest, UnknownTagsWarnAndTheirChildrenAreRead) {
  ASSERT_EQ(read("<travine><foo><fm name=\"a\" nominal_value=\"FALSE\" history=\"h\"/></foo>"
                 "</travine>"),
            0);
  // The single foo element is reported twice, in line with its opening and its closing tag.
  // Skipping the tag does not skip what is inside it.
  EXPECT_EQ(errors(),
            "Warning: The tag foo is not valid and will be ignored.\n"
            "Warning: The tag foo is not valid and will be ignored.\n");
  EXPECT_STREQ(TRAVINE_get_name_from_history(task(), "h"), "a");
}

TEST_F(TaskFileTest, ChunkBoundaries) {
  // A file of exactly one chunk, and one of a chunk and a byte.
  for (size_t size : {1024u, 1025u}) {
    std::string head = "<travine><fmlist><fm name=\"a\" nominal_value=\"FALSE\" history=\"h\"/>";
    std::string tail = "</fmlist></travine>";
    // Blanks between the elements bring the text to the exact size: 65 characters of head and 19
    // of tail leave 940 blanks for 1024 bytes. With 1025 bytes the last '>' comes alone in the
    // second chunk.
    std::string text = head + std::string(size - head.size() - tail.size(), ' ') + tail;
    ASSERT_EQ(text.size(), size);
    EXPECT_EQ(read(text, "chunk" + std::to_string(size) + ".xml"), 0);
    EXPECT_EQ(errors(), "");
  }
}

}  // namespace
