// The XML hierarchy dumper: the document of a read model, escaping, lines,
// empty lists, syntax errors and the kinds it cannot write.

#include "korvu/core/hrc/dumpers/HrcDumperXml.h"

#include <string>

#include "korvu/core/hrc/dumpers/HrcDumper_private.h"
#include "unit/korvu/core/compile/compile_test_env.h"
#include "korvu/core/node/node_env.h"

// Dumps hierarchies into temporary files and compares the text, both for models read from source
// and for trees made by hand.
class HrcDumperXmlTest : public CompileTest {
 protected:
  NodeMgr_ptr nmgr() { return node_env_node_mgr(env); }
  // A fresh atom with a line of its own.
  node_ptr atom(const char* text, int line = 0) {
    // name() gives a dotted node with the atom on its right; the string is taken from that atom
    // and put into a new node, so each call can carry another line number.
    return NodeMgr_new_lined_node(nmgr(), ATOM, car(cdr(name(text))), nullptr, line);
  }
  node_ptr cons(node_ptr a, node_ptr b) { return NodeMgr_new_node(nmgr(), CONS, a, b); }

  // The document of a hierarchy; "failed" and the errors when the dump failed.
  std::string dump(HrcNode_ptr root, bool suffix, bool indent) {
    FILE* f = tmpfile();
    // Destroying the dumper closes f, which would delete the temporary file. The duplicate
    // descriptor keeps it alive for reading.
    const int fd = dup(fileno(f));
    HrcDumper_ptr dumper = HrcDumperXml_create(env, f);
    HrcDumper_enable_mod_suffix(dumper, suffix);
    HrcDumper_enable_indentation(dumper, indent);
    // The error is caught here so that the dumper is destroyed on both paths.
    const bool ok = ErrorMgr_protect(errmgr(), [&] { Hrc_DumpModel(root, dumper); });
    HrcDumper_destroy(dumper);  // closes f
    // Read only after the destroy above, since closing f flushes what was still buffered.
    FILE* again = fdopen(fd, "r");
    std::string text = read_all(again);
    fclose(again);
    return ok ? text : "failed: " + errors();
  }
};

TEST_F(HrcDumperXmlTest, DocumentOfAReadModelOnOneLine) {
  ASSERT_TRUE(
      load("MODULE m\nVAR b : boolean;\nMODULE main\nVAR x : boolean; i : m;\n"
           "DEFINE d := x & i.b;\nINIT !x\nLTLSPEC G (x -> d)\n"))
      << errors();
  FILE* f = tmpfile();
  const int fd = dup(fileno(f));
  // The last two arguments ask for the module suffix and for no indentation, which is why the
  // whole document is one line.
  EXPECT_EQ(Hrc_dump_model(env, HRC_DUMP_FORMAT_XML, f, true, false), 0) << errors();
  FILE* again = fdopen(fd, "r");
  const std::string text = read_all(again);
  fclose(again);
  // main comes first although m is declared before it, and only m gets the suffix, in its own name
  // as well as in the type of the instance. Blanks and exclamation marks in expressions become
  // numeric references, so !x is written as &#033;x.
  EXPECT_EQ(text,
            "<SmvHRC xmlns=\"urn:korvu:hrc\"><Modules>"
            "<Module lineno=\"3\"><name>main</name>"
            "<ModInstances><ModInstance lineno=\"4\"><name>i</name><type>m_hrc</type>"
            "<ActualParameters></ActualParameters></ModInstance></ModInstances>"
            "<StateVars><Var lineno=\"4\"><name>x</name><type>boolean</type></Var></StateVars>"
            "<Defines><Define lineno=\"5\"><name>d</name>"
            "<body>(x&#032;&amp;&#032;i.b)</body></Define></Defines>"
            "<Constraints><Init lineno=\"6\"><expr>&#033;x</expr></Init></Constraints>"
            "<Specs><Spec lineno=\"7\"><name></name><proptype>LTL</proptype>"
            "<expr>&#032;G&#032;(x&#032;-&gt;&#032;d)</expr></Spec></Specs></Module>"
            "<Module lineno=\"1\"><name>m_hrc</name>"
            "<StateVars><Var lineno=\"2\"><name>b</name><type>boolean</type></Var></StateVars>"
            "</Module></Modules></SmvHRC>");
}

TEST_F(HrcDumperXmlTest, EmptyListsMarkupInNamesAndSyntaxErrors) {
  HrcNode_ptr root = HrcNode_create(env);
  HrcNode_set_name(root, atom("main"));
  HrcNode_set_lineno(root, 7);
  // The line of the name atom, here 8, is what the element reports, not that of the pair.
  HrcNode_add_define(root, cons(atom("d", 8), atom("e")));
  node_ptr values =
      NodeMgr_new_node(nmgr(), ARRAY_DEF, cons(atom("u"), cons(atom("w"), nullptr)), nullptr);
  // An array define goes into a second Defines element of its own, with its values written in
  // brackets.
  HrcNode_add_array_define(root, cons(atom("arr", 9), values));
  HrcNode_ptr child = HrcNode_create(env);
  HrcNode_set_name(child, atom("a<b"));
  HrcNode_set_lineno(child, 2);
  // The instance and its module have separate lines: 10 appears on ModInstance, 2 on Module.
  HrcNode_set_instance_name(child, atom("c", 10));
  HrcNode_link_nodes(root, child);
  // Urgent constraints are not written, yet their list is.
  HrcNode_add_urgent_expr(child, atom("u"));
  // The null file name has to come out as an empty element. The quotes and the angle bracket test
  // escaping in the message and the token.
  parser_add_syntax_error(env, nullptr, 3, "<", "unexpected \"<\"");

  EXPECT_EQ(dump(root, true, false),
            "<SmvHRC xmlns=\"urn:korvu:hrc\"><Modules>"
            "<Module lineno=\"7\"><name>main</name>"
            "<ModInstances><ModInstance lineno=\"10\"><name>c</name><type>a&lt;b_hrc</type>"
            "<ActualParameters></ActualParameters></ModInstance></ModInstances>"
            "<Defines><Define lineno=\"8\"><name>d</name><body>e</body></Define></Defines>"
            "<Defines><Define lineno=\"9\"><name>arr</name>"
            "<body>[u,&#032;w]</body></Define></Defines></Module>"
            "<Module lineno=\"2\"><name>a&lt;b_hrc</name><Constraints></Constraints></Module>"
            "</Modules>"
            "<CompilerInfo><SyntaxErrors><Error><filename></filename><lineno>3</lineno>"
            "<token>&lt;</token><message>unexpected &quot;&lt;&quot;</message></Error>"
            "</SyntaxErrors></CompilerInfo></SmvHRC>");

  // With indentation each closing tag ends its line and lines start at the
  // walk's level.
  const std::string indented = dump(root, false, true);
  // An opening tag does not end the line, so ModInstances, ModInstance and the name share one,
  // indented by 4 blanks; the break follows the closing name tag.
  EXPECT_NE(indented.find("\n    <ModInstances><ModInstance lineno=\"10\"><name>c</name>\n"),
            std::string::npos)
      << indented;
  EXPECT_NE(indented.find("\n        <lineno>3</lineno>\n"), std::string::npos) << indented;
  EXPECT_EQ(indented.back(), '\n');
  HrcNode_destroy_recur(root);
}

TEST_F(HrcDumperXmlTest, FunctionsAndIntegersCannotBeWritten) {
  HrcNode_ptr root = HrcNode_create(env);
  HrcNode_set_name(root, atom("main"));
  node_ptr fun_type = NodeMgr_new_node(nmgr(), NFUNCTION_TYPE, nullptr, nullptr);
  HrcNode_add_frozen_function(root, cons(atom("f"), fun_type));
  // dump() puts the collected errors into its result, so the message can be searched there.
  EXPECT_NE(dump(root, false, false).find("Unexpected type of list of symbols"), std::string::npos);
  // Removes the function that made the first dump fail. The name is then set again before the node
  // is reused with an integer variable.
  HrcNode_cleanup(root);
  HrcNode_set_name(root, atom("main"));
  HrcNode_add_state_variable(root,
                             cons(atom("n"), NodeMgr_find_node(nmgr(), INT, nullptr, nullptr)));
  EXPECT_NE(dump(root, false, false).find("not supported by hrc emitter"), std::string::npos);
  HrcNode_destroy_recur(root);
}

TEST_F(HrcDumperXmlTest, CommentsAreXmlComments) {
  FILE* f = tmpfile();
  HrcDumper_ptr dumper = HrcDumperXml_create(env, f);
  dumper->dump_comment(dumper, "made by hand");
  HrcDumper_enable_indentation(dumper, false);
  // With indentation off no line break follows the comment, so the expected text ends right after
  // the second one.
  dumper->dump_comment(dumper, "x");
  // Here f is read before the destroy, because that closes it.
  EXPECT_EQ(read_all(f), "<!-- made by hand -->\n<!-- x -->");
  HrcDumper_destroy(dumper);
}
