// Range checks of assigned values, subrange bounds and the CONS list to
// Olist conversion, over hand-made nodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/list_conversions.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/range_check.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/UtilsIO.h"
#include "korvu/core/utils/list.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/node/node_env.h"

namespace {

// The rewind is needed even just after writing: a stream open for both must be repositioned before
// it changes from output to input.
std::string read_all(FILE* f) {
  rewind(f);
  std::string out;
  // An int and not a char, so that EOF stays distinct from the byte 255.
  int c;
  while ((c = fgetc(f)) != EOF) out += static_cast<char>(c);
  return out;
}

// Hand-made nodes: the checks need no node manager, only the record.
class RangeCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both callbacks write the name that make() stored in the node's extra field and ignore the
    // printer they are given. That is how the warnings come to read "value c to variable v".
    UtilsIO_set_node_printers(
        [](MasterPrinter_ptr, node_ptr n) {
          return util_strsav(static_cast<const char*>(n->extra));
        },
        [](MasterPrinter_ptr, FILE* f, node_ptr n) -> int {
          return fputs(static_cast<const char*>(n->extra), f) >= 0;
        });
    env_ = KorvuEnv_create();
    Stream_init(env_);
    Logger_init(env_);
    init_string(env_);
    Opt_Pkg_init(env_);
    Error_init(env_);
    KorvuEnv_set_value(env_, ENV_WFF_PRINTER, reinterpret_cast<void*>(0x20));
    err_ = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env_), err_);
  }
  // Takes things down in the reverse order of SetUp. The node printers are set outside the
  // environment, so they are cleared by hand or they would stay in place for later tests.
  void TearDown() override {
    KorvuEnv_remove_value(env_, ENV_WFF_PRINTER);
    Error_quit(env_);
    Opt_Pkg_deinit(env_);
    quit_string(env_);
    Logger_quit(env_);
    Stream_quit(env_);
    KorvuEnv_destroy(env_);
    UtilsIO_set_node_printers(nullptr, nullptr);
  }

  node_ptr make(int kind, node_ptr left, node_ptr right, const char* name = "") {
    nodes_.push_back(
        node_TAG{nullptr, static_cast<int16_t>(kind), 0, left, right, const_cast<char*>(name)});
    return &nodes_.back();
  }
  node_ptr cons(node_ptr head, node_ptr tail) { return make(CONS, head, tail); }
  // The number is stored in the left child itself, not behind a pointer.
  node_ptr number(int i) { return make(NUMBER, NODE_FROM_INT(i), nullptr); }

  // A deque keeps its elements in place when it grows at the end. The nodes point at each other,
  // so a vector, which moves its elements, would leave those pointers dangling.
  std::deque<node_TAG> nodes_;
  KorvuEnv_ptr env_ = nullptr;
  FILE* err_ = nullptr;
};

TEST_F(RangeCheckTest, WarningModeReportsEveryOutOfRangeElement) {
  node_ptr a = make(ATOM, nullptr, nullptr, "a"), b = make(ATOM, nullptr, nullptr, "b");
  node_ptr c = make(ATOM, nullptr, nullptr, "c"), d = make(ATOM, nullptr, nullptr, "d");
  node_ptr failure = make(FAILURE, nullptr, nullptr, "failure");
  node_ptr var = make(ATOM, nullptr, nullptr, "v");
  node_ptr range = cons(a, cons(b, nullptr));
  EXPECT_TRUE(Utils_is_in_range(a, range));
  // A list is in range when each of its elements is, in whatever order, so one stray c fails the
  // whole list. Nothing is in a null range.
  EXPECT_TRUE(Utils_is_in_range(cons(b, cons(a, nullptr)), range));
  EXPECT_FALSE(Utils_is_in_range(cons(a, cons(c, nullptr)), range));
  EXPECT_FALSE(Utils_is_in_range(a, nullptr));

  // The variable, its range and the mode are kept between calls and must be set before the check.
  // With false, a bad value gives a warning and the check goes on, so a single call reports both c
  // and d.
  Utils_set_data_for_range_check(env_, var, range);
  Utils_set_mode_for_range_check(env_, false);
  Utils_range_check(env_, cons(a, cons(c, cons(failure, cons(d, nullptr)))));
  // A failure node gives no warning, here by itself or above inside the list, though it is not in
  // the range.
  Utils_range_check(env_, failure);
  Utils_range_check(env_, b);
  Utils_failure_node_check(env_, a);
  EXPECT_EQ(read_all(err_),
            "Warning: cannot assign value c to variable v\n"
            "Warning: cannot assign value d to variable v\n");
}

TEST_F(RangeCheckTest, SubrangesAndConversions) {
  // Equal bounds are a valid range of one value, -3..-3, while 2..1 is refused. The second check
  // also wants a lower bound of at least zero: 0..4 passes and -1..4 does not.
  EXPECT_TRUE(Utils_check_subrange(make(TWODOTS, number(-3), number(-3))));
  EXPECT_FALSE(Utils_check_subrange(make(TWODOTS, number(2), number(1))));
  EXPECT_FALSE(Utils_check_subrange_not_negative(make(TWODOTS, number(-1), number(4))));
  EXPECT_TRUE(Utils_check_subrange_not_negative(make(TWODOTS, number(0), number(4))));
  node_ptr x = number(1), y = number(2);
  // The null in the middle is dropped and the order of the others is kept, so three cells give the
  // two elements x and y.
  Olist_ptr list = Utils_nodelist_to_olist(cons(x, cons(nullptr, cons(y, nullptr))));
  ASSERT_EQ(Olist_get_size(list), 2);
  std::vector<void*> seen;
  OLIST_FOREACH(list, it) seen.push_back(Oiter_element(it));
  EXPECT_EQ(seen, (std::vector<void*>{x, y}));
  Olist_destroy(list);

  // The inner lists go with the outer one; leaks would fail the sanitizer.
  lsList outer = lsCreate();
  for (int i = 0; i < 3; ++i) {
    lsList inner = lsCreate();
    lsNewEnd(inner, x, nullptr);
    lsNewEnd(outer, inner, nullptr);
  }
  Utils_FreeListOfLists(outer);
}

}  // namespace
