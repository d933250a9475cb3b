/*
 * Registers typed options, reads their values from key and text pairs or from a command line, and
 * prints them as help. A registry maps each key to a slot, and the slot indexes both the
 * definitions and this parser's own values. A registry with several owners is copied before it is
 * changed, while values stay with their parser. Both ways of setting a value meet in
 * handle_option, which checks the text against the type, applies the priority rule and converts.
 * An option must be registered before text for it is parsed, since an unknown one throws.
 */
#include "smtsolver/foundation/OptionParser.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "smtsolver/foundation/Sort.h"
#include "smtsolver/foundation/Tokenizer.h"

namespace brox {

namespace {

bool is_digit(char c) {
  // isdigit is undefined for a negative char, hence the cast.
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Being a template lets this read the members of OptionParser::Definition, which is completed only
// further down.
template <class Def>
bool fits_type(const Def& def, const std::string& text) {
  switch (def.type) {
    case OPT_BOOL:
      return text == "true" || text == "false";
    case OPT_UINT:
      // No sign is accepted, yet the number ends up in the same signed 32-bit field as OPT_INT:
      // 3000000000 passes here and is stored as 2147483647.
      if (text.empty()) return false;
      for (char c : text) {
        if (!is_digit(c)) return false;
      }
      return true;
    case OPT_INT:
      if (text.empty()) return false;
      for (size_t i = 0; i < text.size(); ++i) {
        if (!is_digit(text[i]) && !(i == 0 && text[i] == '-')) return false;
      }
      return true;
    case OPT_FLOAT: {
      if (text.empty()) return false;
      // Digits with at most one point: 1.5 and .5 pass, while 1.2.3, 1e3 and a signed number are
      // refused.
      int points = 0;
      for (char c : text) {
        if (c == '.') {
          ++points;
        } else if (!is_digit(c)) {
          return false;
        }
      }
      return points <= 1;
    }
    case OPT_STR:
      return true;
    case OPT_FLAG:
      // A flag carries no text; being set is its whole value.
      return text.empty();
    case OPT_ENUM:
      return def.enum_values.count(text) != 0;
  }
  return false;
}

// Values outside the 32-bit range saturate instead of wrapping silently.
int32_t to_int32(const std::string& text) {
  // strtoll clamps to the long long range by itself, so even twenty nines arrive as a huge
  // positive number and end as INT32_MAX.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// get_option_help returns a reference, so its answer for an unknown key must outlive the call.
const std::string kEmpty;

}  // namespace

// One registered option; its value lives in each parser apart.
struct OptionParser::Definition {
  std::string name;
  OptionType type;
  std::string help;
  int32_t group;
  int32_t order;  // 1 for the first registered
  std::map<std::string, std::pair<int32_t, std::string>> enum_values;
};

// Several parsers may hold the same registry. Reads go straight through registry_, but every
// change to the contents has to go through own_registry(), or it would show up in the other
// holders.
struct OptionParser::Registry {
  hsh::HashMap<std::string, int32_t> slots;  // the keys registered now
  std::vector<Definition> definitions;       // by slot; a deleted key's slot stays unused
  hsh::HashMap<std::string, int32_t> groups_by_name;
  hsh::HashMap<int32_t, std::string> groups_by_id;
};

OptionParser::error::error(const std::string& text, const std::string& option,
                           const std::string& value, const std::string& cmdline)
    : Exception(text, true), option_(option), value_(value), cmdline_(cmdline) {
  *this << ": " << option << ", value: " << value;
  if (!cmdline.empty()) *this << ", command-line: " << cmdline;
}

OptionParser::OptionParser(OptionBoolStyle style)
    : registry_(std::make_shared<Registry>()), bool_style_(style) {}

// Copy on write: with another holder present, this parser moves to a private copy first. A
// reference into the registry taken before the call may then belong to the old copy, so callers
// index again through the returned one. Slots are the same in both copies.
OptionParser::Registry& OptionParser::own_registry() {
  if (registry_.use_count() != 1) registry_ = std::make_shared<Registry>(*registry_);
  return *registry_;
}

void OptionParser::reset() {
  // A new registry replaces the old one instead of clearing it, which leaves other holders of the
  // old one untouched.
  registry_ = std::make_shared<Registry>();
  values_.clear();
  cur_group_ = 0;
}

void OptionParser::clear_values() {
  // Each value is reset in place; values_ keeps its length because slots of the surviving
  // registrations still index it.
  for (Value& v : values_) v = Value();
}

void OptionParser::set_cur_help_group(const std::string& group) {
  auto it = registry_->groups_by_name.find(group);
  if (it != registry_->groups_by_name.end()) {
    cur_group_ = it->second;
    return;
  }
  Registry& r = own_registry();
  // Ids count up from 1 in order of first use, and groups are not removed one by one, so size + 1
  // is unused. Id 0 is left for options added after reset() with no group chosen.
  const int32_t id = static_cast<int32_t>(r.groups_by_name.size()) + 1;
  r.groups_by_name[group] = id;
  r.groups_by_id[id] = group;
  cur_group_ = id;
}

bool OptionParser::add_option(const std::string& key, const std::string& name, OptionType type,
                              const std::string& help) {
  if (find(key) >= 0) return false;
  Registry& r = own_registry();
  const auto slot = static_cast<int32_t>(r.definitions.size());
  r.definitions.push_back({name, type, help, cur_group_, slot + 1, {}});
  r.slots.insert({key, slot});
  // values_ must stay as long as definitions, because the getters index it by slot without a
  // bounds check. Existing values survive the resize.
  values_.resize(r.definitions.size());
  return true;
}

bool OptionParser::add_enum_value(const std::string& key, const std::string& value_name,
                                  int32_t value, const std::string& help) {
  // The checks read the registry as it is, so a refused call makes no private copy. Only the
  // insertion asks for one.
  const int32_t slot = find(key);
  if (slot < 0 || registry_->definitions[slot].type != OPT_ENUM) return false;
  if (registry_->definitions[slot].enum_values.count(value_name) != 0) return false;
  own_registry().definitions[slot].enum_values.emplace(value_name, std::make_pair(value, help));
  return true;
}

bool OptionParser::del_option(const std::string& key) {
  if (find(key) < 0) return false;
  // Only the key goes. Erasing the definition would shift later slots away from their values.
  // Adding the key again takes a fresh slot, so the old value does not come back.
  own_registry().slots.erase(key);
  return true;
}

int32_t OptionParser::find(const std::string& key) const {
  auto it = registry_->slots.find(key);
  return it == registry_->slots.end() ? -1 : it->second;
}

int32_t OptionParser::get_option_priority(const std::string& key) const {
  const int32_t slot = find(key);
  // An unknown key gives -1; a known but unset option gives the priority its Value currently
  // holds.
  return slot < 0 ? -1 : values_[slot].priority;
}

bool OptionParser::has_option(const std::string& key, OptionType* type) const {
  const int32_t slot = find(key);
  if (slot < 0) return false;
  if (type != nullptr) *type = registry_->definitions[slot].type;
  return true;
}

bool OptionParser::set_option_help(const std::string& key, const std::string& help) {
  const int32_t slot = find(key);
  if (slot < 0) return false;
  own_registry().definitions[slot].help = help;
  return true;
}

const std::string& OptionParser::get_option_help(const std::string& key) const {
  const int32_t slot = find(key);
  return slot < 0 ? kEmpty : registry_->definitions[slot].help;
}

void OptionParser::get_options_set(hsh::HashSet<std::string>& out) const {
  // Walking the keys rather than values_ leaves out deleted options whose values are still stored.
  // Names are added to whatever out already holds.
  for (const auto& entry : registry_->slots) {
    if (values_[entry.second].is_set) out.insert(entry.first);
  }
}

// Like the other getters with an out parameter, it returns false and leaves *out alone when the
// key is unknown or no value was set, so a caller can preload a default. The getter must match the
// registered type.
bool OptionParser::get_bool_option(const std::string& key, bool* out) const {
  const int32_t slot = find(key);
  if (slot < 0 || !values_[slot].is_set) return false;
  *out = values_[slot].scalar.b;
  return true;
}

// Also the getter for OPT_UINT and for OPT_ENUM, whose stored value is the number registered with
// the chosen name.
bool OptionParser::get_int_option(const std::string& key, int* out) const {
  const int32_t slot = find(key);
  if (slot < 0 || !values_[slot].is_set) return false;
  *out = values_[slot].scalar.i;
  return true;
}

bool OptionParser::get_float_option(const std::string& key, float* out) const {
  const int32_t slot = find(key);
  if (slot < 0 || !values_[slot].is_set) return false;
  *out = values_[slot].scalar.f;
  return true;
}

bool OptionParser::get_str_option(const std::string& key, std::string* out) const {
  const int32_t slot = find(key);
  if (slot < 0 || !values_[slot].is_set) return false;
  *out = values_[slot].text;
  return true;
}

bool OptionParser::get_flag_option(const std::string& key) const {
  const int32_t slot = find(key);
  return slot >= 0 && values_[slot].is_set;
}

// Returns false only for text that does not fit the type. That check comes first, so bad text is
// reported even when the priority rule would have ignored it.
bool OptionParser::handle_option(const Definition& def, Value& val, const std::string& text,
                                 int32_t priority) {
  if (!fits_type(def, text)) return false;
  // The smaller number wins and a tie goes to the later call. With a value set at priority 1, text
  // at priority 2 is dropped but still counts as success, while text at 1 or 0 replaces it.
  if (val.is_set && val.priority < priority) return true;
  switch (def.type) {
    case OPT_BOOL:
      val.scalar.b = text == "true";
      break;
    case OPT_UINT:
    case OPT_INT:
      val.scalar.i = to_int32(text);
      break;
    case OPT_FLOAT:
      val.scalar.f = static_cast<float>(std::atof(text.c_str()));
      break;
    case OPT_STR:
      val.text = text;
      break;
    case OPT_FLAG:
      break;
    case OPT_ENUM:
      // at() cannot throw here: fits_type has already found the name in the map.
      val.scalar.i = def.enum_values.at(text).first;
      break;
  }
  val.is_set = true;
  val.priority = priority;
  return true;
}

// Never returns false: failure is an exception. True does not mean the value changed, since a
// stronger earlier setting may have kept its place.
bool OptionParser::parse_option(const std::string& key, const std::string& value,
                                int32_t priority) {
  const int32_t slot = find(key);
  if (slot < 0) throw error("unknown option", key, value, "");
  if (!handle_option(registry_->definitions[slot], values_[slot], value, priority)) {
    throw error("bad value for option", key, value, "");
  }
  return true;
}

// Only the lead character is dropped, plus no_ in the prefix style: -no_trace gives name trace and
// prefix no_. The argument must not be empty there, as compare() throws when its start lies past
// the end.
void OptionParser::split_option(const std::string& arg, std::string& name, std::string& value,
                                std::string& prefix) const {
  if (bool_style_ == BOOL_STYLE_NO_PREFIX && arg.compare(1, 3, "no_") == 0) {
    prefix = "no_";
    name = arg.substr(4);
  } else {
    prefix.clear();
    name = arg.empty() ? std::string() : arg.substr(1);
  }
  // The first equals sign separates, so -path=a=b gives name path and value a=b.
  const size_t eq = name.find('=');
  if (eq == std::string::npos) {
    value.clear();
  } else {
    value = name.substr(eq + 1);
    name.erase(eq);
  }
}

// Command lines use the option's name, not its key, and only keys are indexed, hence the scan.
// add_option rejects duplicate keys but not duplicate names; if two share one, the first met in
// hash order is taken.
int32_t OptionParser::find_by_name(const std::string& name) const {
  for (const auto& entry : registry_->slots) {
    if (registry_->definitions[entry.second].name == name) return entry.second;
  }
  return -1;
}

// Starts at 1 to skip the program name. Arguments are applied one by one, so when a later one
// throws, earlier values and positionals remain in place.
void OptionParser::parse_args(int argc, const char* const* argv,
                              std::vector<std::string>& positional, int32_t priority) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A leading minus always marks an option: -5 is looked up as the name 5, not kept as a
    // positional. A leading plus does so only in the plus/minus style.
    const bool is_option =
        !arg.empty() && (arg[0] == '-' || (arg[0] == '+' && bool_style_ == BOOL_STYLE_PLUS_MINUS));
    if (!is_option) {
      positional.push_back(arg);
      continue;
    }
    std::string name, value, prefix;
    split_option(arg, name, value, prefix);
    const int32_t slot = find_by_name(name);
    if (slot < 0) throw error("unknown option", name, value, arg);
    const Definition& def = registry_->definitions[slot];
    bool negated = false;
    if (bool_style_ == BOOL_STYLE_NO_PREFIX) negated = !prefix.empty();
    if (bool_style_ == BOOL_STYLE_PLUS_MINUS) negated = arg[0] == '-';
    std::string used = value;
    if (def.type == OPT_BOOL) {
      if (bool_style_ == BOOL_STYLE_VALUE) {
        if (value.empty()) throw error("bad option format", name, value, arg);
        // Case is folded only on this path: -opt=TRUE is accepted, while parse_option compares its
        // text exactly.
        for (char& c : used) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else {
        if (!value.empty()) throw error("bad option format", name, value, arg);
        used = negated ? "false" : "true";
      }
    } else if (negated) {
      throw error("bad option format", name, value, arg);
    }
    if (!handle_option(def, values_[slot], used, priority)) {
      throw error("bad option format", name, used, arg);
    }
  }
}

std::string OptionParser::group_name(int32_t id) const {
  auto it = registry_->groups_by_id.find(id);
  return it == registry_->groups_by_id.end() ? std::string() : it->second;
}

// The width that the aligned layout reserves for an option's head.
size_t OptionParser::head_width(const Definition& opt) const {
  size_t extra = 0;
  switch (opt.type) {
    case OPT_BOOL:
      extra = bool_style_ == BOOL_STYLE_VALUE ? 5 : 4;
      break;
    case OPT_UINT:
    case OPT_INT:
    case OPT_STR:
      extra = 4;
      break;
    case OPT_FLOAT:
      extra = 6;
      break;
    case OPT_FLAG:
      extra = 0;
      break;
    case OPT_ENUM:
      extra = 5;
      break;
  }
  return opt.name.size() + extra;
}

namespace {

// Byte-wise: the first differing byte decides as unsigned, a prefix first.
bool name_less(const std::string& a, const std::string& b) {
  return std::memcmp(a.data(), b.data(), std::min(a.size(), b.size())) < 0 ||
         (std::memcmp(a.data(), b.data(), std::min(a.size(), b.size())) == 0 &&
          a.size() < b.size());
}

// Groups compare by id, so they appear in order of creation, not alphabetically. Types compare by
// their enumerator values.
template <class Def>
struct OptionComparator {
  OptionPrintOrder order;
  bool operator()(const Def* a, const Def* b) const {
    switch (order) {
      case ORDER_ADDED:
        return a->order < b->order;
      case ORDER_NAME:
        return name_less(a->name, b->name);
      case ORDER_TYPE_ADDED:
        return a->type != b->type ? a->type < b->type : a->order < b->order;
      case ORDER_TYPE_NAME:
        return a->type != b->type ? a->type < b->type : name_less(a->name, b->name);
      case ORDER_GROUP_NAME:
        return a->group != b->group ? a->group < b->group : name_less(a->name, b->name);
    }
    return false;
  }
};

// Breaks text into lines for the help column, keeping its own newlines as breaks. At least one
// line is always returned, which print_help relies on when it reads lines[0].
std::vector<std::string> wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  if (text.size() <= width && text.find('\n') == std::string::npos) {
    lines.push_back(text);
    return lines;
  }
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    const std::string piece =
        text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (piece.size() <= width) {
      lines.push_back(piece);
    } else {
      std::string acc;
      auto words = str::get_space_tokenizer(piece);
      for (auto it = words.begin(); it != words.end(); ++it) {
        // The 1 counts the space added after each word. At width 10, "alpha beta gamma" gives
        // three lines: "alpha " holds 6 characters, and beta would need 6 + 4 + 1 = 11.
        if (acc.size() + it->size() + 1 > width) {
          lines.push_back(acc);
          acc.clear();
        }
        acc += *it;
        acc += ' ';
      }
      lines.push_back(acc);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

void OptionParser::print_help(std::ostream& out, const std::string& header, OptionPrintOrder order,
                              OptionPrintStyle style) const {
  if (!header.empty()) out << header << "\n";
  std::vector<const Definition*> sorted;
  for (const auto& entry : registry_->slots)
    sorted.push_back(&registry_->definitions[entry.second]);
  // Hash order is arbitrary, so sorting is what gives the listing its order. Pointers are sorted,
  // leaving the definitions in slot order.
  sortimpl::sort(sorted.data(), sorted.size(), OptionComparator<Definition>{order});

  size_t w = 0;
  if (style == PRINT_INDENTED) {
    w = 7;
  } else if (style == PRINT_ALIGNED) {
    for (const Definition* opt : sorted) w = std::max(w, head_width(*opt));
  }
  // The 3 covers the leading " -" and one space. If -depth=INT is the widest, w is 5 + 4 = 9, the
  // column is 12 and the head takes 11.
  const size_t column = w + 3;
  // Column and text width add up to 80: the indented style has w = 7, so text starts after 10
  // spaces and gets 70.
  const size_t width = w < 77 ? 77 - w : 0;  // very long names leave no room: one word a line

  // Without this flag a listing that opens with group 0 would match the initial prev_group and
  // lose its heading.
  bool first = true;
  int32_t prev_group = 0;
  for (const Definition* opt : sorted) {
    if (order == ORDER_GROUP_NAME && (first || opt->group != prev_group)) {
      if (!first) out << "\n";
      out << group_name(opt->group) << "\n";
    }
    first = false;
    prev_group = opt->group;

    std::string head;
    if (opt->type != OPT_BOOL || bool_style_ == BOOL_STYLE_VALUE) {
      head = " -";
    } else {
      head = bool_style_ == BOOL_STYLE_PLUS_MINUS ? " (+|-)" : " -[no_]";
    }
    head += opt->name;
    switch (opt->type) {
      case OPT_BOOL:
        if (bool_style_ == BOOL_STYLE_VALUE) head += "=BOOL";
        break;
      case OPT_UINT:
      case OPT_INT:
        head += "=INT";
        break;
      case OPT_FLOAT:
        head += "=FLOAT";
        break;
      case OPT_STR:
        head += "=STR";
        break;
      case OPT_FLAG:
        break;
      case OPT_ENUM:
        head += "=ENUM";
        break;
    }
    out << head;

    std::string text = opt->help;
    if (opt->type == OPT_ENUM && !opt->enum_values.empty()) {
      text += "\nPossible values:";
      for (const auto& [value_name, v] : opt->enum_values) {
        text += "\n- " + value_name + " : " + v.second;
      }
    }
    // Help consisting of exactly this word prints the head alone. An enum with registered values
    // never matches, because its value list has been appended by now.
    if (text == "deprecated") {
      out << "\n";
      continue;
    }
    // The tab style does no wrapping, and newlines inside the text go out unindented.
    if (style == PRINT_TAB) {
      out << "\t" << text << "\n";
      continue;
    }
    const std::vector<std::string> lines = wrap(text, width);
    if (style == PRINT_INDENTED) {
      out << "\n" << std::string(column, ' ');
    } else {
      // The subtraction is unsigned, so a head longer than the column must be caught first or the
      // padding would become enormous.
      out << std::string(column > head.size() ? column - head.size() : 0, ' ');
    }
    out << lines[0] << "\n";
    for (size_t i = 1; i < lines.size(); ++i) out << std::string(column, ' ') << lines[i] << "\n";
  }
  out.flush();
}

}  // namespace brox
