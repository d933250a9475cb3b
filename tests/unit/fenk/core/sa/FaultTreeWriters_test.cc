/*
 * Writes small fault trees as tab-separated gate and event tables and as XML, then checks the
 * files cell by cell and by reading them back. All routes meet in Shape, a plain value tree:
 * shape_of builds it from the live tree, TableReader from the two tables and read_xml from the XML
 * file. Equal shapes mean that types, names, descriptions, probabilities and the order of children
 * survived. The cell checks cover layout that the rebuilt tree does not show, such as headers and
 * page flags.
 */
#include "fenk/core/sa/FaultTreeWriters.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "fenk/core/sa/FaultTree.h"
#include "tests/unit/fenk/core/sa/sa_env.h"

namespace {

// Empty pieces are kept, so the index of a piece is its column number: two tabs in a row give an
// empty cell between them. Text after the last separator, even if empty, is the final piece.
std::vector<std::string> split(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + sep.size()) {
    out.push_back(text.substr(start, at - start));
  }
  out.push_back(text.substr(start));
  return out;
}

// The rows of a table, each split at its tabs; every line must end with
// CR LF.
std::vector<std::vector<std::string>> rows_of(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
  std::vector<std::string> lines = split(text, "\r\n");
  // The closing CR LF leaves an empty last piece, which is not a row.
  lines.pop_back();
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find('\n'), std::string::npos);
    rows.push_back(split(line, "\t"));
  }
  return rows;
}

// A tree description independent of the writers: type, name, description
// and probability of every node, children in order.
struct Shape {
  std::string type, name, desc, prob;
  std::vector<Shape> children;
  // The default comparison includes the children, so it descends through the whole tree and is
  // sensitive to their order.
  bool operator==(const Shape&) const = default;
};

// Repeats the writers' number format so that texts can be compared: 0.0015 becomes 1.50e-03. The
// value -1 means that no probability was set and reads NA.
std::string prob_text(double p) {
  if (p == -1.0) return "NA";
  char buf[32];
  snprintf(buf, sizeof(buf), "%.2e", p);
  return buf;
}

// A subtree shared by several parents is expanded under each of them, which matches the tables,
// where each reference has its own row.
Shape shape_of(FaultTree_ptr n, bool with_prob) {
  Shape s{ft_type2string(nullptr, ft_get_type(n)),
          ft_get_name(n),
          ft_get_desc(n),
          with_prob ? prob_text(ft_get_prob(n)) : "",
          {}};
  if (ft_get_children(n) != nullptr) {
    for (int i = 0; i < ft_list_get_size(ft_get_children(n)); ++i) {
      s.children.push_back(shape_of(ft_list_get(ft_get_children(n), i), with_prob));
    }
  }
  return s;
}

// Rebuilds the tree from the two tables.
class TableReader {
 public:
  TableReader(const std::string& gates, const std::string& events, bool with_prob)
      : with_prob_(with_prob) {
    auto g = rows_of(gates);
    header_ = g.front();
    for (size_t i = 1; i < g.size(); ++i) {
      EXPECT_EQ(g[i].size(), header_.size());
      rows_[g[i][0]] = g[i];
      // The first row after the header is taken as the root, so the tables must list the top gate
      // before the others.
      if (i == 1) root_ = g[i][0];
    }
    auto e = rows_of(events);
    for (size_t i = 1; i < e.size(); ++i) {
      events_[e[i][0]] = e[i];
      event_order_.push_back(e[i][0]);
    }
  }

  // Needs at least one gate row, since otherwise root_ is empty and the lookup throws. Each call
  // adds to `references`, so the counts hold for a single call.
  Shape tree() { return gate(root_); }
  const std::vector<std::string>& event_order() const { return event_order_; }
  // How often each row is referenced from an input column.
  std::map<std::string, int> references;

 private:
  Shape gate(const std::string& row_name) {
    const auto& row = rows_.at(row_name);
    // Cuts the copy number at the last underscore, so S_002 gives S and underscores within the
    // gate's own name survive.
    std::string name = row_name.substr(0, row_name.rfind('_'));
    // Strips the surrounding quotes. A gate without a description has its name in this column, so
    // a text equal to the name is read back as empty.
    std::string desc = row[2].substr(1, row[2].size() - 2);
    Shape s{row[1],
            name,
            desc == name ? "" : desc,
            with_prob_ ? row[23].substr(std::string("Korvu-SA probability: ").size()) : "",
            {}};
    append_inputs(row, &s);
    return s;
  }

  void append_inputs(const std::vector<std::string>& row, Shape* s) {
    // Columns 3 to 20 are the 18 inputs; column 21 is the page flag and the probability columns
    // follow it.
    for (int c = 3; c < 21; ++c) {
      const std::string& cell = row[c];
      if (cell.empty()) continue;
      // Drops the two-character tag, "E:" for an event or "G:" for a gate.
      const std::string target = cell.substr(2);
      if (cell.rfind("E:", 0) == 0) {
        const auto& ev = events_.at(target);
        std::string p = with_prob_ ? ev[4] : "";
        // The event table uses a decimal comma, so 2,50e-01 is turned back into 2.50e-01 to match
        // prob_text.
        if (const size_t comma = p.find(','); comma != std::string::npos) p[comma] = '.';
        s->children.push_back(Shape{"BASIC", target, ev[2], p, {}});
      } else if (target.rfind("gate_", 0) == 0 && c == 20) {
        // These inputs join the same Shape rather than forming a child gate. The recursion follows
        // a chain of rows: 40 inputs come as 17, 17 and 6.
        append_inputs(rows_.at(target), s);  // continuation row
        EXPECT_EQ(rows_.at(target)[21], "On");
      } else {
        ++references[target];
        s->children.push_back(gate(target));
      }
    }
  }

  bool with_prob_;
  std::vector<std::string> header_;
  std::map<std::string, std::vector<std::string>> rows_;
  std::map<std::string, std::vector<std::string>> events_;
  std::vector<std::string> event_order_;
  std::string root_;
};

std::string attr(xmlNodePtr n, const char* name) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string s = v != nullptr ? reinterpret_cast<char*>(v) : "";
  // xmlGetProp allocates the text it returns, so it is released once copied. An absent attribute
  // reads as empty, just as shape_of leaves the probability when it is not asked for.
  xmlFree(v);
  return s;
}

Shape xml_shape(xmlNodePtr n) {
  const bool gate = xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>("gate")) == 0;
  Shape s{gate ? attr(n, "type") : "BASIC",
          attr(n, "name"),
          attr(n, "description"),
          attr(n, "probability"),
          {}};
  for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
    // Line breaks between elements arrive as text nodes and are passed over.
    if (c->type == XML_ELEMENT_NODE) s.children.push_back(xml_shape(c));
  }
  return s;
}

Shape read_xml(const std::string& file) {
  xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
  EXPECT_NE(doc, nullptr);
  if (doc == nullptr) return {};
  xmlNodePtr root = xmlDocGetRootElement(doc);
  EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "fault-tree");
  Shape s;
  for (xmlNodePtr c = root->children; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) s = xml_shape(c);
  }
  xmlFreeDoc(doc);
  return s;
}

class WritersTest : public SaEnvTest {
 protected:
  FaultTree_ptr leaf(const char* name, const char* desc = "") {
    return ft_make_leaf(env, name, desc, name, "TRUE");
  }
  FaultTreeList_ptr list_of(std::initializer_list<FaultTree_ptr> nodes) {
    // Children keep the order given here; the assertions on input columns and event rows depend on
    // it.
    FaultTreeList_ptr l = ft_list_init();
    for (FaultTree_ptr n : nodes) ft_list_cons(n, l);
    return l;
  }
  // Writes the tree both ways and checks that both read back equal to it.
  void round_trip(FaultTree_ptr root, bool with_prob) {
    // The writers append their own endings to the prefix, giving t_gates.txt, t_events.txt and
    // t_ft.xml.
    const std::string prefix = path("t_");
    // A failed ASSERT leaves this helper only, so the calling test still goes on to free its tree.
    ASSERT_EQ(fault_tree2FTPlus(env, nullptr, prefix.c_str(), root, with_prob), 0);
    ASSERT_EQ(fault_tree2xml(prefix.c_str(), root, with_prob, nullptr), 0);
    TableReader tables(slurp(prefix + "gates.txt"), slurp(prefix + "events.txt"), with_prob);
    EXPECT_EQ(tables.tree(), shape_of(root, with_prob));
    EXPECT_EQ(read_xml(prefix + "ft.xml"), shape_of(root, with_prob));
  }
};

TEST_F(WritersTest, GateAndEventRows) {
  FaultTree_ptr g1 = ft_make_and(env, "G1", "", list_of({leaf("a", "A"), leaf("b", "B")}));
  FaultTree_ptr root = ft_make_or(env, "TOP", "top event", list_of({g1, leaf("c", "C")}));
  const std::string prefix = path("x_");
  ASSERT_EQ(fault_tree2FTPlus(env, nullptr, prefix.c_str(), root, false), 0);
  auto rows = rows_of(slurp(prefix + "gates.txt"));
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[0].size(), 22u);
  EXPECT_EQ(rows[0][3], "Input  0 Type and Name");
  EXPECT_EQ(rows[0][20], "Input  17 Type and Name");
  EXPECT_EQ(rows[0][21], "Page Flag");
  // Unused inputs are written as empty cells, so a row has all 22 columns however few children the
  // gate has.
  std::vector<std::string> top(22, "");
  top[0] = "TOP_000", top[1] = "OR", top[2] = "\"top event\"", top[3] = "G:G1_000", top[4] = "E:c",
  top[21] = "Off";
  EXPECT_EQ(rows[1], top);
  std::vector<std::string> g(22, "");
  // G1 was made without a description, so its quoted name fills that column.
  g[0] = "G1_000", g[1] = "AND", g[2] = "\"G1\"", g[3] = "E:a", g[4] = "E:b", g[21] = "Off";
  EXPECT_EQ(rows[2], g);
  auto events = rows_of(slurp(prefix + "events.txt"));
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], (std::vector<std::string>{"Name", "Symbol Type", "Description"}));
  EXPECT_EQ(events[1], (std::vector<std::string>{"a", "Basic", "A"}));
  EXPECT_EQ(events[3], (std::vector<std::string>{"c", "Basic", "C"}));
  round_trip(root, false);
  ft_free(&root);
}

TEST_F(WritersTest, ProbabilitiesInEachForm) {
  FaultTree_ptr a = ft_set_prob(leaf("a", "A"), 0.25);
  FaultTree_ptr root = ft_make_or(env, "TOP", "t", list_of({a, leaf("b", "B")}));
  ft_set_prob(root, 0.0015);
  const std::string prefix = path("p_");
  ASSERT_EQ(fault_tree2FTPlus(env, nullptr, prefix.c_str(), root, true), 0);
  auto rows = rows_of(slurp(prefix + "gates.txt"));
  EXPECT_EQ(rows[0].back(), "Notes1");
  EXPECT_EQ(rows[1][22], "On");
  EXPECT_EQ(rows[1][23], "Korvu-SA probability: 1.50e-03");
  auto events = rows_of(slurp(prefix + "events.txt"));
  // Just the event table has the decimal comma; the gate note and the XML keep the point. No
  // probability was set for b, hence NA.
  EXPECT_EQ(events[1], (std::vector<std::string>{"a", "Basic", "A", "Fixed", "2,50e-01"}));
  EXPECT_EQ(events[2], (std::vector<std::string>{"b", "Basic", "B", "Fixed", "NA"}));
  ASSERT_EQ(fault_tree2xml(prefix.c_str(), root, true, nullptr), 0);
  const std::string xml = slurp(prefix + "ft.xml");
  EXPECT_NE(xml.find("<event name=\"a\" description=\"A\" probability=\"2.50e-01\"/>"),
            std::string::npos);
  EXPECT_NE(xml.find("probability=\"NA\""), std::string::npos);
  // Searching backwards from position 0 can match only at the start, so the file must open with
  // the root tag and no XML declaration before it.
  EXPECT_EQ(xml.rfind("<fault-tree>\n", 0), 0u);
  round_trip(root, true);
  ft_free(&root);
}

TEST_F(WritersTest, WideGatesContinueInNumberedRows) {
  // A row has 18 input columns, but the last is kept for the link to a continuation row. So 17 is
  // the widest gate that fits one row, 18 the narrowest that continues, and 40 needs two
  // continuations.
  for (int width : {17, 18, 40}) {
    FaultTreeList_ptr kids = ft_list_init();
    for (int i = 0; i < width; ++i) ft_list_cons(leaf(("e" + std::to_string(i)).c_str()), kids);
    FaultTree_ptr root = ft_make_and(env, "W", "wide", kids);
    // Two calls in a row number their continuation rows from gate_0.
    for (int call = 0; call < 2; ++call) {
      ASSERT_EQ(fault_tree2FTPlus(env, nullptr, path("w_").c_str(), root, false), 0);
      auto rows = rows_of(slurp(path("w_gates.txt")));
      // The header plus width / 17 rounded up: 18 gives 1 + 34 / 17 = 3 and 40 gives 1 + 56 / 17 =
      // 4.
      const size_t expected_rows = 1 + (width + 16) / 17;
      ASSERT_EQ(rows.size(), width == 17 ? 2u : expected_rows) << width;
      EXPECT_EQ(rows[1][21], "Off");
      if (width == 17) {
        EXPECT_EQ(rows[1][19], "E:e16");
        EXPECT_EQ(rows[1][20], "");
        continue;
      }
      EXPECT_EQ(rows[1][20], "G:gate_0");
      EXPECT_EQ(rows[2][0], "gate_0");
      EXPECT_EQ(rows[2][1], "AND");
      // A continuation row repeats its own name as description, without the quotes that a real
      // gate's description has.
      EXPECT_EQ(rows[2][2], "gate_0");
      EXPECT_EQ(rows[2][3], "E:e17");
      EXPECT_EQ(rows[2][21], "On");
    }
    round_trip(root, false);
    ft_free(&root);
  }
}

TEST_F(WritersTest, SharedSubtreesAreWrittenOncePerReference) {
  FaultTree_ptr shared = ft_make_and(env, "S", "s", list_of({leaf("a"), leaf("b")}));
  FaultTree_ptr g1 = ft_make_or(env, "G1", "", list_of({shared, leaf("c")}));
  FaultTree_ptr g2 = ft_make_or(env, "G2", "", list_of({shared, leaf("d")}));
  // S hangs twice under this one gate. With the references from G1 and G2 that makes four,
  // numbered S_000 to S_003.
  FaultTree_ptr twice = ft_make_or(env, "G3", "", list_of({shared, shared}));
  FaultTree_ptr root = ft_make_and(env, "TOP", "", list_of({g1, g2, twice}));
  ASSERT_EQ(fault_tree2FTPlus(env, nullptr, path("s_").c_str(), root, false), 0);
  TableReader tables(slurp(path("s_gates.txt")), slurp(path("s_events.txt")), false);
  EXPECT_EQ(tables.tree(), shape_of(root, false));
  EXPECT_EQ(tables.references, (std::map<std::string, int>{{"G1_000", 1},
                                                           {"G2_000", 1},
                                                           {"G3_000", 1},
                                                           {"S_000", 1},
                                                           {"S_001", 1},
                                                           {"S_002", 1},
                                                           {"S_003", 1}}));
  auto rows = rows_of(slurp(path("s_gates.txt")));
  EXPECT_EQ(rows.size(), 1u + 4 + 4);  // header, TOP, G1..G3, four copies of S
  // Events are not repeated as gates are: a and b are reached through all four copies of S but
  // have one row each, in the order they are first met.
  EXPECT_EQ(tables.event_order(), (std::vector<std::string>{"a", "b", "c", "d"}));
  ft_free(&root);
}

TEST_F(WritersTest, TextsAreEscapedAndFieldsStayOnOneLine) {
  FaultTree_ptr e = leaf("e<1>", "a < b & \"c\"\tx\r\ny");
  FaultTree_ptr root = ft_make_or(env, "T&P", "line1\nline2", list_of({e}));
  ASSERT_EQ(fault_tree2FTPlus(env, nullptr, path("e_").c_str(), root, false), 0);
  auto events = rows_of(slurp(path("e_events.txt")));
  // The tab, the CR and the LF each become one space, so the CR LF pair leaves two. Raw ones would
  // split the cell or the row.
  EXPECT_EQ(events[1], (std::vector<std::string>{"e<1>", "Basic", "a < b & \"c\" x  y"}));
  auto rows = rows_of(slurp(path("e_gates.txt")));
  EXPECT_EQ(rows[1][2], "\"line1 line2\"");
  // With a full file name as last argument no prefix is needed.
  ASSERT_EQ(fault_tree2xml(nullptr, root, false, path("e.xml").c_str()), 0);
  // Tab, CR and LF go out as character references because an XML parser turns raw ones inside an
  // attribute into spaces, and the text would not read back the same.
  const std::string xml = slurp(path("e.xml"));
  EXPECT_NE(
      xml.find("name=\"e&lt;1&gt;\" description=\"a &lt; b &amp; &quot;c&quot;&#9;x&#13;&#10;y\""),
      std::string::npos);
  // Only the XML is compared with the tree, as the tables have replaced the control characters
  // with spaces.
  EXPECT_EQ(read_xml(path("e.xml")), shape_of(root, false));
  ft_free(&root);
}

TEST_F(WritersTest, SingleEventTree) {
  FaultTree_ptr root = leaf("only", "O");
  ASSERT_EQ(fault_tree2FTPlus(env, nullptr, path("o_").c_str(), root, false), 0);
  // A lone event has no gate, so this table is just its header. round_trip does not fit here
  // because TableReader takes its root from a gate row.
  EXPECT_EQ(rows_of(slurp(path("o_gates.txt"))).size(), 1u);
  EXPECT_EQ(rows_of(slurp(path("o_events.txt"))).size(), 2u);
  ft_free(&root);
}

TEST_F(WritersTest, UnwritableFilesFailTheCall) {
  FaultTree_ptr root = ft_make_or(env, "T", "", list_of({leaf("a")}));
  // Opening a directory for writing fails whatever rights the user has, while a read-only file
  // would not stop a privileged one.
  mkdir(path("d_gates.txt").c_str(), 0700);  // a directory where the gate table goes
  EXPECT_EQ(fault_tree2FTPlus(env, nullptr, path("d_").c_str(), root, false), -1);
  EXPECT_EQ(output(), "Unable to open file \"" + path("d_gates.txt") + "\".\n");
  EXPECT_EQ(rows_of(slurp(path("d_events.txt"))).size(), 2u);  // the event table still is
  EXPECT_EQ(fault_tree2xml(nullptr, root, false, path("no/such/dir.xml").c_str()), -1);
  ft_free(&root);
}

}  // namespace
