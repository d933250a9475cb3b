// Reading an XML trace through the package, over the symbols of a model.

#include "tests/unit/korvu/core/trace/model_trace_test_env.h"

namespace {

using ReadTraceTest = ModelTraceTestEnv;

TEST_F(ReadTraceTest, ReadTraceGivesBackWhatTheDumperWrote) {
  read(kTraceModel);
  Trace_ptr t = counting();
  // Plugin 4 prints the XML form, and names are left plain so that the loader can match them to
  // the model's symbols.
  write(show(t, 4, false));
  Trace_ptr back = TracePkg_read_trace(env, sexp, path.c_str(), true, true);
  ASSERT_NE(back, nullptr) << errors();
  EXPECT_TRUE(Trace_equals(t, back));
  // The trace read back is not handed to the manager, so the test must destroy it; the original
  // stays with the manager.
  EXPECT_FALSE(Trace_is_registered(back));
  EXPECT_EQ(Trace_get_type(back), TRACE_TYPE_SIMULATION);
  EXPECT_STREQ(Trace_get_desc(back), "counting");
  // Comparing node pointers is enough because the node manager returns the same node for equal
  // contents. The last of the states 0, 1, 2 has x = 2.
  EXPECT_EQ(Trace_step_get_value(back, Trace_last_iter(back), name("x")), num(2));
  Trace_destroy(back);

  // A file that cannot be opened gives nothing, silently.
  clear_errors();
  EXPECT_EQ(TracePkg_read_trace(env, sexp, (path + ".missing").c_str(), true, true), nullptr);
  EXPECT_EQ(errors(), "");
  // Nor does a directory, which says so.
  const std::string dir = path.substr(0, path.find_last_of('/'));
  EXPECT_EQ(TracePkg_read_trace(env, sexp, dir.c_str(), true, true), nullptr);
  EXPECT_EQ(errors(), "cannot read '" + dir + "': is a directory\n");
}

TEST_F(ReadTraceTest, ATypeOfNoTraceKindLeavesTheTypeUnspecified) {
  read(kTraceModel);
  const std::string body = "<node><state id=\"1\"><value variable=\"x\">0</value></state></node>";
  // Three numbers that match no kind accepted here and one text that is not a number: the trace
  // must still load, with only its type lost.
  for (const char* type : {"5", "-2", "4", "x"}) {
    write("<?xml version=\"1.0\"?>\n<counter-example type=\"" + std::string(type) +
          "\" desc=\"d\">\n" + body + "</counter-example>\n");
    Trace_ptr t = TracePkg_read_trace(env, sexp, path.c_str(), true, true);
    ASSERT_NE(t, nullptr) << type << errors();
    EXPECT_EQ(Trace_get_type(t), TRACE_TYPE_UNSPECIFIED) << type;
    Trace_destroy(t);
  }
  // The same body under type 1 is the control case: it shows that the attribute alone made the
  // difference above.
  write(doc(body));
  Trace_ptr t = TracePkg_read_trace(env, sexp, path.c_str(), true, true);
  ASSERT_NE(t, nullptr) << errors();
  EXPECT_EQ(Trace_get_type(t), TRACE_TYPE_SIMULATION);
  Trace_destroy(t);
}

TEST_F(ReadTraceTest, ReadTracePassesBothHaltFlags) {
  read(kTraceModel);
  // The two flags are independent: halt_undef decides whether an undeclared name stops the load,
  // halt_section whether a variable in the wrong section does. Each pair of cases keeps the body
  // and switches one flag, so a changed result can come only from that flag.
  struct Case {
    std::string body;
    bool halt_undef;
    bool halt_section;
    bool loads;
  } cases[] = {
      // A name the model does not declare.
      {"<node><state id=\"1\"><value variable=\"zz\">1</value></state></node>", false, false, true},
      {"<node><state id=\"1\"><value variable=\"zz\">1</value></state></node>", true, false, false},
      // An input given among the state values.
      {"<node><state id=\"1\"><value variable=\"x\">0</value></state></node>"
       "<node><state id=\"2\"><value variable=\"go\">TRUE</value></state></node>",
       false, false, true},
      {"<node><state id=\"1\"><value variable=\"x\">0</value></state></node>"
       "<node><state id=\"2\"><value variable=\"go\">TRUE</value></state></node>",
       false, true, false},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file, so the trace has to be read before the next round.
    write(doc(c.body));
    Trace_ptr t = TracePkg_read_trace(env, sexp, path.c_str(), c.halt_undef, c.halt_section);
    EXPECT_EQ(t != nullptr, c.loads) << c.body << c.halt_undef << c.halt_section << errors();
    // A tolerated error still yields a trace, which belongs to the caller.
    if (t != nullptr) Trace_destroy(t);
  }
}

}  // namespace
