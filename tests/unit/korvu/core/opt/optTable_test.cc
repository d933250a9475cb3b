// Every row of the core option table: its default as registered, and a
// set and unset round trip through the options handler and through the
// row's generated accessors, each in a fresh environment (triggers change
// other options).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

namespace {

using Erased = void (*)();

template <class F>
Erased erase(F f) {
  return reinterpret_cast<Erased>(f);
}
Erased erase(std::nullptr_t) {
  return nullptr;
}

// The accessors of one row, as the table names them.
struct RowAccessors {
  const char* name;
  Erased set, unset, reset, get;
};

#define ROW_ACCESSORS(kind, id, name, def, pub, values, check, trigger, set, unset, reset, get) \
  {id, erase(OPT_VALUE_OR_NULL(set)), erase(OPT_VALUE_OR_NULL(unset)),                          \
   erase(OPT_VALUE_OR_NULL(reset)), erase(OPT_VALUE_OR_NULL(get))},

const RowAccessors accessors[] = {KORVU_CORE_OPTIONS(ROW_ACCESSORS)};

// Options whose trigger refuses any set through the handler here: the
// locked option, the retired one, the trace plugin without a trace manager,
// and a preprocessor list naming no preprocessor.
const std::set<std::string> refused = {"rbc_inlining_lazy", "run_cpp", "default_trace_plugin",
                                       "pp_list"};

// A value other than the default that the option's check accepts.
std::string other_value(const OptRow& row) {
  static const std::map<std::string, std::string> checked = {{"output_word_format", "16"},
                                                             {"shown_states", "26"}};
  switch (row.kind) {
    case OPTS_BOOLEAN:
      return strcmp(row.default_text, "1") == 0 ? "0" : "1";
    case INTEGER: {
      auto it = checked.find(row.name);
      return it != checked.end() ? it->second : std::to_string(atoi(row.default_text) + 1);
    }
    case ENUM:
      for (int i = 0; i < row.value_count; ++i) {
        if (strcmp(row.values[i].v, row.default_text) != 0) return row.values[i].v;
      }
      break;
    default:
      break;
  }
  return "x.txt";
}

class CoreOptionTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_hooks = *Opt_get_hooks();
    *Opt_get_hooks() = OptHooks{};
  }
  void TearDown() override { *Opt_get_hooks() = saved_hooks; }

  void start() {
    env = KorvuEnv_create();
    Stream_init(env);
    StreamMgr_set_error_stream(
        static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER)), tmpfile());
    Opt_Pkg_init(env);
    opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  }
  void stop() {
    Opt_Pkg_deinit(env);
    Stream_quit(env);
    KorvuEnv_destroy(env);
  }

  std::string shown(const char* name) {
    char* text = OptsHandler_get_string_representation_option_value(opts, name);
    std::string result(text);
    FREE(text);
    return result;
  }

  OptHooks saved_hooks;
  KorvuEnv_ptr env = nullptr;
  OptsHandler_ptr opts = nullptr;
};

TEST_F(CoreOptionTableTest, EveryRowHasItsDefaultAndSurvivesARoundTrip) {
  int count = 0;
  const OptRow* rows = Opt_core_rows(&count);
  ASSERT_EQ(count, static_cast<int>(sizeof(accessors) / sizeof(accessors[0])));
  for (int i = 0; i < count; ++i) {
    const OptRow& row = rows[i];
    SCOPED_TRACE(row.name);
    const std::string fallback = row.default_text != nullptr ? row.default_text : "NULL";
    const std::string other = other_value(row);
    ASSERT_NE(other, fallback);
    start();
    ASSERT_TRUE(OptsHandler_is_option_registered(opts, row.name));
    EXPECT_EQ(OptsHandler_is_option_public(opts, row.name), row.is_public);
    char* registered = OptsHandler_get_string_representation_option_default_value(opts, row.name);
    EXPECT_EQ(registered, fallback);
    FREE(registered);
    EXPECT_EQ(shown(row.name), fallback);

    const bool refuses = refused.count(row.name) != 0;
    EXPECT_EQ(OptsHandler_set_option_value(opts, row.name, other.c_str()), !refuses);
    EXPECT_EQ(shown(row.name), refuses ? fallback : other);
    if (strcmp(row.name, "run_cpp") != 0) {
      EXPECT_TRUE(OptsHandler_reset_option_value(opts, row.name));
    }
    EXPECT_EQ(shown(row.name), fallback);
    stop();
  }
}

TEST_F(CoreOptionTableTest, GeneratedAccessorsSetUnsetAndReadTheirRow) {
  int count = 0;
  const OptRow* rows = Opt_core_rows(&count);
  for (int i = 0; i < count; ++i) {
    const OptRow& row = rows[i];
    const RowAccessors& a = accessors[i];
    SCOPED_TRACE(row.name);
    ASSERT_STREQ(a.name, row.name);
    const bool refuses = refused.count(row.name) != 0;
    const std::string fallback = row.default_text != nullptr ? row.default_text : "NULL";
    const std::string other = other_value(row);
    start();
    switch (row.kind) {
      case OPTS_BOOLEAN: {
        auto get = reinterpret_cast<bool (*)(OptsHandler_ptr)>(a.get);
        ASSERT_NE(get, nullptr);
        EXPECT_EQ(get(opts), fallback == "1");
        if (a.set != nullptr) {
          EXPECT_EQ(reinterpret_cast<bool (*)(OptsHandler_ptr)>(a.set)(opts), !refuses);
          EXPECT_EQ(get(opts), !refuses || fallback == "1");
        }
        if (a.unset != nullptr) {
          EXPECT_EQ(reinterpret_cast<bool (*)(OptsHandler_ptr)>(a.unset)(opts), !refuses);
          EXPECT_FALSE(get(opts));
        }
        break;
      }
      case INTEGER: {
        auto get = reinterpret_cast<int (*)(OptsHandler_ptr)>(a.get);
        ASSERT_NE(get, nullptr);
        EXPECT_EQ(get(opts), atoi(fallback.c_str()));
        ASSERT_NE(a.set, nullptr);
        EXPECT_EQ(
            reinterpret_cast<bool (*)(OptsHandler_ptr, int)>(a.set)(opts, atoi(other.c_str())),
            !refuses);
        EXPECT_EQ(shown(row.name), refuses ? fallback : other);
        break;
      }
      case ENUM: {
        auto get = reinterpret_cast<int (*)(OptsHandler_ptr)>(a.get);
        ASSERT_NE(get, nullptr);
        int other_code = -1;
        for (int v = 0; v < row.value_count; ++v) {
          if (other == row.values[v].v) other_code = row.values[v].e;
          if (fallback == row.values[v].v) {
            EXPECT_EQ(get(opts), row.values[v].e);
          }
        }
        if (a.set != nullptr) {
          EXPECT_TRUE(reinterpret_cast<bool (*)(OptsHandler_ptr, int)>(a.set)(opts, other_code));
          EXPECT_EQ(get(opts), other_code);
          EXPECT_EQ(shown(row.name), other);
        }
        break;
      }
      default: {
        if (a.set != nullptr) {
          EXPECT_EQ(reinterpret_cast<bool (*)(OptsHandler_ptr, const char*)>(a.set)(opts, "x.txt"),
                    !refuses);
        }
        if (a.get != nullptr) {
          const char* value = reinterpret_cast<char* (*)(OptsHandler_ptr)>(a.get)(opts);
          const bool changed = a.set != nullptr && !refuses;
          EXPECT_EQ(value != nullptr ? std::string(value) : "NULL", changed ? "x.txt" : fallback);
        }
        break;
      }
    }
    if (a.reset != nullptr) {
      EXPECT_TRUE(reinterpret_cast<bool (*)(OptsHandler_ptr)>(a.reset)(opts));
      EXPECT_EQ(shown(row.name), fallback);
    }
    stop();
  }
}

}  // namespace
