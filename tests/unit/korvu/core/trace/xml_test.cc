// Writing traces as XML and reading them back.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>
#include <sstream>

#include "korvu/core/parser/parser.h"
#include "korvu/core/trace/loaders/TraceLoader.h"
#include "korvu/core/trace/plugins/TraceXmlDumper.h"
#include "tests/unit/korvu/core/trace/trace_test_env.h"

// Each test writes a document to its own temporary file and loads it with a new loader. A trace
// returned by load() belongs to the test, which destroys it unless the load failed and gave null.
class XmlTest : public TraceTestEnv {
 protected:
  void SetUp() override {
    TraceTestEnv::SetUp();
    // The parser is started on env once the base set-up has run. TearDown undoes the two in
    // reverse order.
    Parser_Init(env);
    // One file per test: the tests may run in parallel processes.
    std::string templ = ::testing::TempDir() + "trace_xml_XXXXXX";
    // mkstemp overwrites the XXXXXX in place, so it needs a writable buffer that ends in a null
    // character. Copying the string's range leaves the terminator out, hence the push_back.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    // On failure the assertion leaves SetUp at once, so path is set just for a file that was
    // really created.
    ASSERT_GE(fd, 0);
    // mkstemp both creates and opens the file. The name is all that is needed, since write() opens
    // it again by path.
    close(fd);
    path = name.data();
  }
  void TearDown() override {
    std::remove(path.c_str());
    Parser_Quit(env);
    TraceTestEnv::TearDown();
  }
  // The temporary stream truncates the file and closes it at the end of the statement. The text is
  // therefore on disk before load() reads it, and a second write replaces the first.
  void write(const std::string& text) { std::ofstream(path) << text; }
  // The loader is destroyed before the trace is returned, so the trace must not depend on it.
  Trace_ptr load(bool halt_undef = false, bool halt_section = false) {
    TraceXmlLoader_ptr loader = TraceXmlLoader_create(path.c_str(), halt_undef, halt_section);
    Trace_ptr t = TraceLoader_load_trace(TRACE_LOADER(loader), st, lang);
    TraceXmlLoader_destroy(loader);
    return t;
  }
  // A document with the given body inside the root element.
  static std::string doc(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<counter-example type=\"0\" desc=\"d\">\n" + body +
           "</counter-example>\n";
  }
  std::string path;
};

TEST_F(XmlTest, AWrittenTraceReadsBackEqual) {
  Trace_ptr t = make({1, 2, 3, 2, 3});
  // The value goes in before the freeze, and the loopbacks are forced after it.
  Trace_step_put_value(t, Trace_first_iter(t), f, num(4));
  Trace_freeze(t);
  Trace_step_force_loopback(t, Trace_ith_iter(t, 1));
  Trace_step_force_loopback(t, Trace_ith_iter(t, 3));
  TraceMgr_register_trace(tmgr, t);
  std::string xml = show(t, 4);
  // The numbers printed are the ones given to Trace_ith_iter, with a space before the comma and
  // none after it.
  EXPECT_NE(xml.find("\t<loops> 1 ,3 </loops>\n"), std::string::npos) << xml;
  write(xml);
  // Both halting flags are on, so the dump must load without an undefined symbol or a value in the
  // wrong section.
  Trace_ptr back = load(true, true);
  ASSERT_NE(back, nullptr) << errors();
  EXPECT_TRUE(Trace_equals(t, back));
  EXPECT_TRUE(Trace_is_frozen(back));
  EXPECT_STREQ(Trace_get_desc(back), "t");
  // Only the loaded trace is destroyed here; t was registered with tmgr.
  Trace_destroy(back);
}

// The tag <stat> is taken as a state, and the comma list "1, 2" becomes a single UNION node.
TEST_F(XmlTest, ASetValueAndAbbreviatedNames) {
  write(doc("<node><stat id=\"1\"><value variable=\"x\">1, 2</value></stat></node>"));
  Trace_ptr t = load();
  ASSERT_NE(t, nullptr) << errors();
  node_ptr v = Trace_step_get_value(t, Trace_first_iter(t), x);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(node_get_type(v), UNION);
  Trace_destroy(t);
}

TEST_F(XmlTest, MisplacedValuesMoveOrFailByTheFlag) {
  const std::string body =
      "<node><state id=\"1\"><value variable=\"x\">1</value></state>"
      "<input id=\"2\"><value variable=\"y\">5</value></input></node>"
      "<node><state id=\"2\"><value variable=\"x\">2</value></state></node>";
  write(doc(body));
  Trace_ptr t = load(false, false);
  ASSERT_NE(t, nullptr) << errors();
  // The value 5 stood in the input section of time 2, yet it is found at the first step. Nodes are
  // compared by pointer, so equal numbers must be one shared node.
  EXPECT_EQ(Trace_step_get_value(t, Trace_first_iter(t), y), num(5));
  EXPECT_NE(errors().find("Warning: state variable 'y' is in section input (time 2).\n"),
            std::string::npos)
      << errors();
  Trace_destroy(t);
  // With halt_section set the same file gives no trace at all, so there is nothing to destroy.
  EXPECT_EQ(load(false, true), nullptr);
}

TEST_F(XmlTest, UndefinedSymbolsAreReportedOnce) {
  write(
      doc("<node><state id=\"1\"><value variable=\"zz\">1</value>"
          "<value variable=\"zz\">2</value></state></node>"));
  Trace_ptr t = load(false, false);
  ASSERT_NE(t, nullptr);
  Trace_destroy(t);
  EXPECT_EQ(load(true, false), nullptr);
  // The text is read after both loads. The lenient load meets zz twice but reports it once, and
  // the halting load adds one more, which makes 2.
  size_t n = 0;
  std::string e = errors();
  for (size_t p = e.find("undefined symbol 'zz'"); p != std::string::npos;
       p = e.find("undefined symbol 'zz'", p + 1)) {
    ++n;
  }
  EXPECT_EQ(n, 2u) << e;  // once per load
}

TEST_F(XmlTest, BadDocumentsFailWithTheirMessages) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      // Each message names the line of the element (the body is line 3).
      {doc("<foo/>"), "line 3: Invalid TAG : <foo> Encountered in XML File\n"},
      {doc("<node><state id=\"2\"></state></node><node><state id=\"1\"></state></node>"),
       "line 3: Invalid time : <1> detected in XML File\n"},
      {doc("<node><state id=\"x\"></state></node>"),
       "line 3: Invalid time : <x> detected in XML File\n"},
      {doc("<node><state id=\"1\"><value variable=\"x\">1 +</value></state></node>"),
       "line 3: at token \";\": syntax error\n"},
      {doc("<node><state id=\"1\"><value>1</value></state></node>"),
       "line 3: missing attribute \"variable\" in element <value>\n"},
      {doc("<rigid-functions><value>1</value></rigid-functions>"),
       "line 3: missing attribute \"function\" in element <value>\n"},
      {doc("<node><state id=\"1\"><value variable=\"x = 1 | x\">1</value></state></node>"), ""},
      {doc("<node><state id=\"1\"><value variable=\"x\">" + std::string(20000, '1') +
           "</value></state></node>"),
       "value too long"},
      {"<counter-example><node>", "At line"},
  };
  // An empty message is found at position 0 of any text, so the case with "x = 1 | x" checks just
  // that the load fails.
  for (const Case& c : cases) {
    write(c.text);
    // The text is cut to 200 characters because one case holds 20000 digits.
    EXPECT_EQ(load(), nullptr) << c.text.substr(0, 200);
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.message << "\n" << errors();
  }
  // The lookup accepts the abbreviated name and answers an unknown one with the invalid tag.
  EXPECT_EQ(TraceXmlTag_from_string("stat"), TRACE_XML_STATE_TAG);
  EXPECT_EQ(TraceXmlTag_from_string("bogus"), TRACE_XML_INVALID_TAG);
}
