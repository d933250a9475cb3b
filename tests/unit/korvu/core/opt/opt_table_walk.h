// A walk over an option table: every row's default as registered, a set
// and reset round trip through the options handler, and the row's
// generated accessors, each row in a fresh environment (triggers change
// other options). A package's test names its table, how its options are
// registered and what the walk cannot set.
#ifndef TESTS_UNIT_KORVU_CORE_OPT_OPT_TABLE_WALK_H
#define TESTS_UNIT_KORVU_CORE_OPT_OPT_TABLE_WALK_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/node/node_env.h"

namespace opt_table_walk {

using Erased = void (*)();

// Accessors differ in signature, so they are stored under one function pointer type. The language
// lets such a pointer be cast back unchanged, but it must be called through its real type, which
// the walks pick by the row's kind.
template <class F>
Erased erase(F f) {
  return reinterpret_cast<Erased>(f);
}
// Chosen for accessors the table leaves out, since reinterpret_cast does not take nullptr itself.
inline Erased erase(std::nullptr_t) {
  return nullptr;
}

// The accessors of one row, as the table names them.
struct RowAccessors {
  const char* name;
  // Null where the row names no such accessor; the walks test for it before they call.
  Erased set, unset, reset, get;
};

// OPT_WALK_ACCESSORS(TABLE) initialises an array of RowAccessors.
#define OPT_WALK_ROW(kind, id, name, def, pub, values, check, trigger, set, unset, reset, get) \
  {id, opt_table_walk::erase(OPT_VALUE_OR_NULL(set)),                                          \
   opt_table_walk::erase(OPT_VALUE_OR_NULL(unset)),                                            \
   opt_table_walk::erase(OPT_VALUE_OR_NULL(reset)),                                            \
   opt_table_walk::erase(OPT_VALUE_OR_NULL(get))},
// TABLE is applied to the row macro once per option, so the array follows the order of the table
// and can be indexed along with its rows.
#define OPT_WALK_ACCESSORS(TABLE) \
  { TABLE(OPT_WALK_ROW) }

// The rows and accessors are two parallel arrays, paired by index. Both walks first assert that
// the counts agree, so neither array is read past its end.
struct Table {
  const OptRow* rows;
  int count;
  const RowAccessors* accessors;
  int accessor_count;
  // Registers the package's options in an environment that has the core's.
  void (*register_options)(KorvuEnv_ptr env);
  // Options whose trigger refuses every set here, and those of them whose
  // trigger refuses a reset too.
  std::set<std::string> refused;
  std::set<std::string> reset_refused;
  // A value other than the default that the option's check accepts, where
  // the default plus one (or another text than the default) does not do.
  std::map<std::string, std::string> other_values;
};

// A table's rows, as its package hands them out, with their accessors.
template <size_t N>
Table table_of(const OptRow* (*rows_of)(int* count), const RowAccessors (&accessors)[N],
               void (*register_options)(KorvuEnv_ptr env) = nullptr) {
  Table table{};
  // rows_of returns the rows and writes their number through the pointer, whereas the number of
  // accessors comes from the array type.
  table.rows = rows_of(&table.count);
  table.accessors = accessors;
  table.accessor_count = static_cast<int>(N);
  table.register_options = register_options;
  return table;
}

// The core's options with no layer hooks installed, so that no trigger
// reaches past the options package.
class Environment {
 public:
  // The hooks are copied in the initializer list, so they are saved before the body clears them.
  // Clearing has to come before the options are registered and set, or a trigger could still call
  // an installed hook.
  explicit Environment(const Table& table) : saved_hooks_(*Opt_get_hooks()) {
    *Opt_get_hooks() = OptHooks{};
    env = KorvuEnv_create();
    Stream_init(env);
    StreamMgr_set_error_stream(node_env_streams(env), tmpfile());
    Opt_Pkg_init(env);
    opts = node_env_options(env);
    // Comes last because the package adds its options to the handler that the core has just set
    // up.
    if (table.register_options != nullptr) table.register_options(env);
  }
  // Undoes the constructor in reverse and restores the hooks at the end, when the options package
  // is already gone.
  ~Environment() {
    Opt_Pkg_deinit(env);
    Stream_quit(env);
    KorvuEnv_destroy(env);
    *Opt_get_hooks() = saved_hooks_;
  }
  // A copy would tear down the same environment a second time.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // The handler hands out an allocated string; it is copied and then released here.
  std::string shown(const char* name) const {
    char* text = OptsHandler_get_string_representation_option_value(opts, name);
    std::string result(text);
    FREE(text);
    return result;
  }

  KorvuEnv_ptr env = nullptr;
  OptsHandler_ptr opts = nullptr;

 private:
  OptHooks saved_hooks_;
};

// A null default is written as the handler shows it, so it can be compared directly with shown().
inline std::string default_of(const OptRow& row) {
  return row.default_text != nullptr ? row.default_text : "NULL";
}

// Picks a value that differs from the default, so that a set can be seen. An entry in other_values
// wins; otherwise a boolean is flipped, an integer goes up by one (a default of 3 gives 4), and an
// enum takes its first value with another text. Other kinds get a fixed text, and so does an enum
// with no second value.
inline std::string other_value(const Table& table, const OptRow& row) {
  auto it = table.other_values.find(row.name);
  if (it != table.other_values.end()) return it->second;
  switch (row.kind) {
    case OPTS_BOOLEAN:
      return strcmp(row.default_text, "1") == 0 ? "0" : "1";
    case INTEGER:
      return std::to_string(atoi(row.default_text) + 1);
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

inline void walk_defaults(const Table& table) {
  ASSERT_EQ(table.count, table.accessor_count);
  for (int i = 0; i < table.count; ++i) {
    const OptRow& row = table.rows[i];
    SCOPED_TRACE(row.name);
    const std::string fallback = default_of(row);
    const std::string other = other_value(table, row);
    // If the two were equal, a set that did nothing would look like one that worked.
    ASSERT_NE(other, fallback);
    Environment e(table);
    ASSERT_TRUE(OptsHandler_is_option_registered(e.opts, row.name));
    EXPECT_EQ(OptsHandler_is_option_public(e.opts, row.name), row.is_public);
    char* registered = OptsHandler_get_string_representation_option_default_value(e.opts, row.name);
    // One side is a std::string, so this compares the text and not the pointers.
    EXPECT_EQ(registered, fallback);
    FREE(registered);
    EXPECT_EQ(e.shown(row.name), fallback);

    const bool refuses = table.refused.count(row.name) != 0;
    EXPECT_EQ(OptsHandler_set_option_value(e.opts, row.name, other.c_str()), !refuses);
    // A refused set has to leave the default in place, not merely return false.
    EXPECT_EQ(e.shown(row.name), refuses ? fallback : other);
    if (table.reset_refused.count(row.name) == 0) {
      EXPECT_TRUE(OptsHandler_reset_option_value(e.opts, row.name));
    }
    // Checked for rows whose reset is refused as well: their set was refused before, so the value
    // is still the default.
    EXPECT_EQ(e.shown(row.name), fallback);
  }
}

inline void walk_bool_accessors(const RowAccessors& a, OptsHandler_ptr opts, bool fallback,
                                bool refuses) {
  auto get = reinterpret_cast<bool (*)(OptsHandler_ptr)>(a.get);
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get(opts), fallback);
  if (a.set != nullptr) {
    EXPECT_EQ(reinterpret_cast<bool (*)(OptsHandler_ptr)>(a.set)(opts), !refuses);
    // An accepted set reads true whatever the default was. A refused one leaves the default, so
    // with refuses true the expected value is just fallback.
    EXPECT_EQ(get(opts), !refuses || fallback);
  }
  if (a.unset != nullptr) {
    EXPECT_EQ(reinterpret_cast<bool (*)(OptsHandler_ptr)>(a.unset)(opts), !refuses);
    // A row that refuses its unset passes here only if its default is false, since its value has
    // not moved.
    EXPECT_FALSE(get(opts));
  }
}

inline void walk_enum_accessors(const RowAccessors& a, const Environment& e, const OptRow& row,
                                const std::string& fallback, const std::string& other) {
  auto get = reinterpret_cast<int (*)(OptsHandler_ptr)>(a.get);
  ASSERT_NE(get, nullptr);
  // Enum accessors work with codes while the table and the handler work with texts, so the loop
  // looks up the code of the other value and checks the getter against the code of the default.
  int other_code = -1;
  for (int v = 0; v < row.value_count; ++v) {
    if (other == row.values[v].v) other_code = row.values[v].e;
    if (fallback == row.values[v].v) {
      EXPECT_EQ(get(e.opts), row.values[v].e);
    }
  }
  if (a.set == nullptr) return;
  // This walk gets no refusal flag, so an enum row with a setter is expected to accept the value.
  EXPECT_TRUE(reinterpret_cast<bool (*)(OptsHandler_ptr, int)>(a.set)(e.opts, other_code));
  EXPECT_EQ(get(e.opts), other_code);
  EXPECT_EQ(e.shown(row.name), other);
}

inline void walk_accessors(const Table& table) {
  ASSERT_EQ(table.count, table.accessor_count);
  for (int i = 0; i < table.count; ++i) {
    const OptRow& row = table.rows[i];
    const RowAccessors& a = table.accessors[i];
    SCOPED_TRACE(row.name);
    // Rows and accessors are paired by position alone; comparing the names catches two lists that
    // have got out of step.
    ASSERT_STREQ(a.name, row.name);
    // Rows without accessors are left to walk_defaults, and no environment is set up for them.
    if (a.set == nullptr && a.unset == nullptr && a.reset == nullptr && a.get == nullptr) continue;
    const bool refuses = table.refused.count(row.name) != 0;
    const std::string fallback = default_of(row);
    const std::string other = other_value(table, row);
    Environment e(table);
    switch (row.kind) {
      case OPTS_BOOLEAN:
        walk_bool_accessors(a, e.opts, fallback == "1", refuses);
        break;
      case INTEGER: {
        auto get = reinterpret_cast<int (*)(OptsHandler_ptr)>(a.get);
        ASSERT_NE(get, nullptr);
        EXPECT_EQ(get(e.opts), atoi(fallback.c_str()));
        // Integer rows must name both a getter and a setter, unlike text rows, where each may be
        // absent.
        ASSERT_NE(a.set, nullptr);
        EXPECT_EQ(
            reinterpret_cast<bool (*)(OptsHandler_ptr, int)>(a.set)(e.opts, atoi(other.c_str())),
            !refuses);
        EXPECT_EQ(e.shown(row.name), refuses ? fallback : other);
        break;
      }
      case ENUM:
        walk_enum_accessors(a, e, row, fallback, other);
        break;
      default: {
        if (a.set != nullptr) {
          EXPECT_EQ(reinterpret_cast<bool (*)(OptsHandler_ptr, const char*)>(a.set)(e.opts,
                                                                                    other.c_str()),
                    !refuses);
        }
        if (a.get != nullptr) {
          const char* value = reinterpret_cast<char* (*)(OptsHandler_ptr)>(a.get)(e.opts);
          // Without a setter nothing was changed, so the getter must still give the default, just
          // as after a refused set.
          const bool changed = a.set != nullptr && !refuses;
          EXPECT_EQ(value != nullptr ? std::string(value) : "NULL", changed ? other : fallback);
        }
        break;
      }
    }
    if (a.reset != nullptr) {
      // Runs after the kind's own checks, so it has their change to undo.
      EXPECT_TRUE(reinterpret_cast<bool (*)(OptsHandler_ptr)>(a.reset)(e.opts));
      EXPECT_EQ(e.shown(row.name), fallback);
    }
  }
}

}  // namespace opt_table_walk

#endif
