// Typed option table: options are registered with a name, a value type, a
// help text and a help group; values arrive as texts with a priority (a lower
// number wins, an equal one replaces) or as a command line.
//
// A copy shares the registrations (names, types, help texts, groups) with
// the parser it was copied from and keeps values of its own; whichever
// copy registers or changes a help text next works on a copy of them. A
// program that makes many parsers with the same options registers them
// once in a parser it keeps and copies that one.
#ifndef SMTSOLVER_FOUNDATION_OPTIONPARSER_H
#define SMTSOLVER_FOUNDATION_OPTIONPARSER_H

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

enum OptionType : int32_t {
  OPT_BOOL = 0,
  OPT_UINT = 1,
  OPT_INT = 2,
  OPT_FLOAT = 3,
  OPT_STR = 4,
  OPT_FLAG = 5,
  OPT_ENUM = 6,
};

enum OptionBoolStyle : int32_t {
  BOOL_STYLE_NO_PREFIX = 0,
  BOOL_STYLE_PLUS_MINUS = 1,
  BOOL_STYLE_VALUE = 2,
};

enum OptionPrintOrder : int32_t {
  ORDER_ADDED = 0,
  ORDER_NAME = 1,
  ORDER_TYPE_ADDED = 2,
  ORDER_TYPE_NAME = 3,
  ORDER_GROUP_NAME = 4,
};

enum OptionPrintStyle : int32_t {
  PRINT_TAB = 0,
  PRINT_ALIGNED = 1,
  PRINT_INDENTED = 2,
};

class OptionParser {
 public:
  class error : public Exception {
   public:
    error(const std::string& text, const std::string& option, const std::string& value,
          const std::string& cmdline);
    const std::string& get_option() const { return option_; }
    const std::string& get_value() const { return value_; }
    const std::string& get_cmdline() const { return cmdline_; }

   private:
    std::string option_;
    std::string value_;
    std::string cmdline_;
  };

  explicit OptionParser(OptionBoolStyle style = BOOL_STYLE_NO_PREFIX);

  void reset();
  // Every option back to unset with no value, as just registered; the
  // options, their help texts and groups stay.
  void clear_values();
  void set_cur_help_group(const std::string& group);

  bool add_option(const std::string& key, const std::string& name, OptionType type,
                  const std::string& help);
  bool add_option(const std::string& name, OptionType type, const std::string& help) {
    return add_option(name, name, type, help);
  }
  bool add_enum_value(const std::string& key, const std::string& value_name, int32_t value,
                      const std::string& help);
  bool del_option(const std::string& key);
  bool has_option(const std::string& key, OptionType* type = nullptr) const;
  // The priority of the value the option holds (0 when unset), -1 for a key
  // that names no option.
  int32_t get_option_priority(const std::string& key) const;
  bool set_option_help(const std::string& key, const std::string& help);
  const std::string& get_option_help(const std::string& key) const;
  void get_options_set(hsh::HashSet<std::string>& out) const;

  bool get_bool_option(const std::string& key, bool* out) const;
  bool get_int_option(const std::string& key, int* out) const;
  bool get_float_option(const std::string& key, float* out) const;
  bool get_str_option(const std::string& key, std::string* out) const;
  bool get_flag_option(const std::string& key) const;

  bool parse_option(const std::string& key, const std::string& value, int32_t priority);
  void parse_args(int argc, const char* const* argv, std::vector<std::string>& positional,
                  int32_t priority);
  void split_option(const std::string& arg, std::string& name, std::string& value,
                    std::string& prefix) const;

  void print_help(std::ostream& out, const std::string& header, OptionPrintOrder order,
                  OptionPrintStyle style) const;

  OptionBoolStyle get_bool_style() const { return bool_style_; }

 private:
  struct Definition;
  struct Registry;
  // What a parser holds of an option: whether and with which priority a
  // value was given, and the value.
  struct Value {
    bool is_set = false;
    int32_t priority = 0;
    // The integer comes first so that value-initialisation clears all of it.
    union {
      int32_t i;
      bool b;
      float f;
    } scalar{};
    std::string text;
  };

  static bool handle_option(const Definition& def, Value& val, const std::string& text,
                            int32_t priority);
  // The slot of the option registered under key, or -1.
  int32_t find(const std::string& key) const;
  int32_t find_by_name(const std::string& name) const;
  // The registrations, made this parser's own first when another shares them.
  Registry& own_registry();
  std::string group_name(int32_t id) const;
  size_t head_width(const Definition& def) const;

  std::shared_ptr<Registry> registry_;
  std::vector<Value> values_;  // by slot
  OptionBoolStyle bool_style_;
  int32_t cur_group_ = 0;
};

}  // namespace brox

#endif
