// Ordering groups from order files and the encodings package's names.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/core/enc/enc_env.h"
#include "korvu/core/enc/utils/OrdGroups.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/utils_env.h"
#include "unit/korvu/core/enc/enc_test_env.h"

namespace {

// Stands in for the order-file reader of the front end: one name per line,
// "x.1" read as bit 1 of x.
NodeList_ptr read_names(KorvuEnv_ptr env, FILE* file) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  NodeList_ptr names = NodeList_create();
  char line[256];
  while (fgets(line, sizeof line, file) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty()) continue;
    // A dot separates the variable from the bit number: "x.1" becomes bit 1 of the name x, while a
    // line without a dot names a whole variable.
    const size_t dot = text.find('.');
    auto name = [&](const std::string& s) {
      // Strings and nodes are looked up in shared tables, so the same name gives the same node
      // pointer each time and matches the declared variable. The null left side of DOT means there
      // is no enclosing instance.
      node_ptr a = NodeMgr_find_node(
          nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, s.c_str())),
          nullptr);
      return NodeMgr_find_node(nodes, DOT, nullptr, a);
    };
    if (dot == std::string::npos) {
      NodeList_append(names, name(text));
    } else {
      NodeList_append(names, NodeMgr_find_node(nodes, BIT, name(text.substr(0, dot)),
                                               NODE_FROM_INT(std::stoi(text.substr(dot + 1)))));
    }
  }
  return names;
}

// Provides a Boolean encoder over one Boolean variable a and one variable x with four values,
// which is encoded in the two bits x.1 and x.0.
class OrdGroupsTest : public EncTestEnv {
 protected:
  void SetUp() override {
    EncTestEnv::SetUp();
    // The reader is a global hook, so it has to be set before an order file is parsed, and the
    // teardown clears it to keep it out of other tests.
    enc_utils_set_order_file_reader(read_names);
    Enc_init_bool_encoding(env);
    bool_enc = enc_env_bool_encoder(env);
    a = state("a", boolean());
    x = enum_var("x", nums({0, 1, 2, 3}));
    // Committed after both variables are declared, so that the encoder knows a and the bits of x
    // when the files are parsed.
    BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
  }
  void TearDown() override {
    enc_utils_set_order_file_reader(nullptr);
    for (const std::string& f : files) unlink(f.c_str());
    EncTestEnv::TearDown();
  }
  std::string file_with(const std::string& text) {
    // The array must be writable, because mkstemp replaces the X characters by the name it chose.
    char path[] = "/tmp/enc_ord_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // Remembered for the teardown, which removes the files; until then a test may open them by
    // path.
    files.push_back(path);
    return path;
  }
  // The groups as text: "{a}{x.1}{}{x.0}".
  std::string groups_of(OrdGroups_ptr g) {
    std::string r;
    for (int i = 0; i < OrdGroups_get_size(g); ++i) {
      r += "{";
      NodeList_ptr vars = OrdGroups_get_vars_in_group(g, i);
      bool first = true;
      NODE_LIST_FOREACH(vars, it) {
        if (!first) r += " ";
        r += print(NodeList_get_elem_at(vars, it));
        first = false;
      }
      r += "}";
    }
    return r;
  }
  std::string parse(const std::string& text) {
    // The parsed groups belong to the caller, so they are turned into text and then destroyed.
    OrdGroups_ptr g = enc_utils_parse_ordering_file(env, file_with(text).c_str(), bool_enc);
    std::string r = groups_of(g);
    OrdGroups_destroy(g);
    return r;
  }

  node_ptr a = nullptr, x = nullptr;
  std::vector<std::string> files;
};

TEST_F(OrdGroupsTest, GroupsFromOrderFiles) {
  struct Case {
    const char* file;
    const char* groups;
  } cases[] = {
      {"a\nx.1\nx\n", "{a}{x.1}{}{x.0}"},
      {"x\nx.1\n", "{x.0}{x.1}"},
      {"x\nx\n", "{x.1 x.0}{}{}"},
      {"x\na\n", "{x.1 x.0}{a}"},
      {"", ""},
  };
  // A whole variable supplies only the bits that the file does not list themselves: with "x" then
  // "x.1", the first group is just x.0 although x comes first. Higher bits precede lower ones
  // within a group. Repeated mentions can leave empty groups, as in the first and third cases.
  for (const Case& c : cases) EXPECT_EQ(parse(c.file), c.groups) << c.file;
}

TEST_F(OrdGroupsTest, RepeatedAndUndeclaredNamesWarn) {
  size_t before = errors().size();
  // A repeated Boolean variable gives a warning and no extra group, unlike the repeated x in the
  // test above.
  EXPECT_EQ(parse("a\na\n"), "{a}");
  EXPECT_NE(errors().substr(before).find("variable appears twice in order file:a"),
            std::string::npos);
  before = errors().size();
  // An undeclared name is reported and skipped, and the names after it are still read.
  EXPECT_EQ(parse("ghost\nx\n"), "{x.1 x.0}");
  EXPECT_NE(errors().substr(before).find("The variable: ghost\nhas not been declared"),
            std::string::npos)
      << errors().substr(before);
}

TEST_F(OrdGroupsTest, MissingFileAndEmptyName) {
  const size_t before = errors().size();
  EXPECT_FALSE(completes([&] {
    OrdGroups_ptr g = enc_utils_parse_ordering_file(env, "/nonexistent/order.ord", bool_enc);
    OrdGroups_destroy(g);
  }));
  EXPECT_NE(errors().substr(before).find("Error: file '/nonexistent/order.ord' not found.\n"),
            std::string::npos);
  // An empty file name means that no file is read, so the result is an empty set of groups rather
  // than an error; a variable in no group is reported as -1.
  OrdGroups_ptr empty = enc_utils_parse_ordering_file(env, "", bool_enc);
  EXPECT_EQ(OrdGroups_get_size(empty), 0);
  EXPECT_EQ(OrdGroups_get_var_group(empty, a), -1);
  // The copy has its own storage: it is destroyed first, and the original must still be valid for
  // its own destruction.
  OrdGroups_ptr copy = OrdGroups_copy(empty);
  OrdGroups_destroy(copy);
  OrdGroups_destroy(empty);
}

TEST_F(OrdGroupsTest, OrderFileNameWinsAndBecomesTheOption) {
  const std::string path = file_with("x\na\n");
  // The option names a file that does not exist, so taking it instead of the argument would show
  // up as a failure.
  set_input_order_file(opts, "/nonexistent/other.ord");
  Enc_init_bdd_encoding(env, path.c_str());
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  EXPECT_EQ(groups_of(BddEnc_get_ord_groups(enc)), "{x.1 x.0}{a}");
  EXPECT_STREQ(get_input_order_file(opts), path.c_str());
}

TEST_F(OrdGroupsTest, NoFileAndNoHeuristicGiveEmptyGroups) {
  set_bdd_static_order_heuristics(opts, BDD_STATIC_ORDER_HEURISTICS_NONE);
  Enc_init_bdd_encoding(env, nullptr);
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  EXPECT_EQ(OrdGroups_get_size(BddEnc_get_ord_groups(enc)), 0);
}

TEST_F(OrdGroupsTest, InterleavedInsertion) {
  node_ptr b = var("b");
  node_ptr wx = var("wx");
  node_ptr wy = var("wy");
  NodeList_ptr list = NodeList_create();
  // The insertions share this cache through its address. It starts empty, and the caller frees it
  // after the last one.
  node_ptr cache = nullptr;
  const std::vector<node_ptr> inserts = {b,          bit(wx, 0), bit(wx, 2), bit(wx, 1),
                                         bit(wy, 1), bit(wy, 2), bit(wy, 0)};
  // Bits are inserted out of order on purpose. The list must end up from the highest bit to the
  // lowest, with equal bits of different words side by side: wx.2 wy.2, then wx.1 wy.1, then wx.0
  // wy.0. The Boolean b, which came first, keeps its place.
  for (node_ptr v : inserts) Enc_append_bit_to_sorted_list(st, list, v, &cache);
  free_list(mgr, cache);
  std::string text;
  NODE_LIST_FOREACH(list, it) text += print(NodeList_get_elem_at(list, it)) + " ";
  NodeList_destroy(list);
  EXPECT_EQ(text, "b wx.2 wy.2 wx.1 wy.1 wx.0 wy.0 ");
}

TEST_F(OrdGroupsTest, OrderingKindNames) {
  EXPECT_EQ(Enc_string_to_vars_ord("inputs_before_bi", nullptr), VARS_ORD_INPUTS_BEFORE_BI);
  EXPECT_EQ(Enc_string_to_vars_ord("bogus", nullptr), VARS_ORD_UNKNOWN);
  const size_t before = errors().size();
  // The old name is still accepted and mapped to the topological order. The stream manager is
  // passed here because the warning is written through it.
  EXPECT_EQ(Enc_string_to_vars_ord("lexicographic", streams()), VARS_ORD_TOPOLOGICAL);
  EXPECT_EQ(errors().substr(before),
            "Warning: value \"lexicographic\" is a deprecated feature. Use \"topological\" "
            "instead.\n");
  EXPECT_STREQ(Enc_vars_ord_to_string(VARS_ORD_TOPOLOGICAL_BI), "topological_bi");
  EXPECT_EQ(Enc_string_to_bdd_static_order_heuristics("basic"), BDD_STATIC_ORDER_HEURISTICS_BASIC);
  EXPECT_EQ(Enc_string_to_bdd_static_order_heuristics("x"), BDD_STATIC_ORDER_HEURISTICS_ERROR);
  EXPECT_STREQ(Enc_get_valid_bdd_static_order_heuristics(), "none, basic");
}

TEST_F(OrdGroupsTest, EncodingsAreCreatedOnceAndRemovedTogether) {
  FILE* out = tmpfile();
  // Taken out before the temporary file is installed, so that the original output stream stays
  // open and can be restored.
  FILE* saved = StreamMgr_reset_output_stream(streams());
  StreamMgr_set_output_stream(streams(), out);
  Enc_init_bool_encoding(env);  // already made by the fixture
  fflush(out);
  rewind(out);
  std::string text;
  for (int c; (c = fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
  StreamMgr_set_output_stream(streams(), saved);
  EXPECT_EQ(text, "Warning: Boolean encoding already initialized for this environment\n");
  set_bdd_static_order_heuristics(opts, BDD_STATIC_ORDER_HEURISTICS_NONE);
  Enc_init_bdd_encoding(env, nullptr);
  Enc_init_be_encoding(env);
  EXPECT_TRUE(KorvuEnv_has_value(env, ENV_BE_ENCODER));
  // Removes the three encoders together, along with the layer "model_bool" that held the bits.
  Enc_quit_encodings(env);
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_BDD_ENCODER));
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_BE_ENCODER));
  EXPECT_FALSE(KorvuEnv_has_value(env, ENV_BOOL_ENCODER));
  EXPECT_EQ(SymbTable_get_layer(st, "model_bool"), nullptr);
}

TEST_F(OrdGroupsTest, OrderForcedFromAFile) {
  set_vars_order_type(opts, VARS_ORD_INPUTS_BEFORE);
  set_bdd_static_order_heuristics(opts, BDD_STATIC_ORDER_HEURISTICS_NONE);
  Enc_init_bdd_encoding(env, nullptr);
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  BaseEnc_commit_layer(BASE_ENC(enc), "model");
  auto level = [&](node_ptr n) {
    // A variable keeps its index for life while its level moves with the order, so the level is
    // looked up anew on each call.
    return dd_get_level_at_index(dd, BddEnc_get_var_index_from_name(enc, n));
  };
  // Makes sure that a starts above x.1; otherwise the comparisons after the reordering would prove
  // nothing.
  ASSERT_LT(level(a), level(bit(x, 1)));
  // With x.0 listed first, the line "x" contributes the remaining bit x.1, so the wanted order is
  // x.0, x.1, a.
  FILE* f = fopen(file_with("x.0\nx\na\n").c_str(), "r");
  BddEnc_force_order_from_file(enc, f);
  // The encoder only reads from the file, and closing it is left to the caller.
  fclose(f);
  EXPECT_LT(level(bit(x, 0)), level(bit(x, 1)));
  EXPECT_LT(level(bit(x, 1)), level(a));
  // The file does not mention next(a), yet it must stay directly below a, since the two move as a
  // pair.
  EXPECT_EQ(level(next(a)), level(a) + 1);
  // A constant expression evaluates to its single leaf.
  add_ptr c = BddEnc_eval_constant(enc, find(PLUS, num(1), num(2)), nullptr);
  EXPECT_EQ(add_get_leaf(dd, c), num(3));
  add_free(dd, c);
  // A variable has no constant value, so evaluating it must end in an error.
  EXPECT_FALSE(completes([&] { BddEnc_eval_constant(enc, a, nullptr); }));
}

}  // namespace
