/*
 * Keeps a map of named options and moves their values between stored text and typed readings.
 * Registration builds an owned record for each name, and later calls find that record by name
 * through a one-entry cache. A set passes the option's check and then its triggers before the
 * stored text is replaced, while a read runs the triggers first and then converts the text with
 * the option's get function. Ints and enum codes travel inside void pointers between the get
 * functions and the typed readers. Walks, printing, test generation and copying all go over the
 * same map, so removing an option also has to mend the cache and the walk position.
 */
#include "korvu/core/opt/OptsHandler.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

namespace {

// One allowed text of an option and its code, linked into a list. The record's text is a copy
// owned by the list.
struct ValueRec {
  ValueRec* next;
  char* text;
  int code;
};

struct TriggerRec {
  Opts_TriggerFnType fn;
  void* user_data;
};

// The record owns name, default_value, value and the values list, and free_option releases them.
// arg stays the registrant's: it is handed on to check and get but not freed here.
struct OptionRec {
  char* name;
  char* default_value;
  // Current value as text. It may be null, which readers handle apart from calling get.
  char* value;
  ValueRec* values;
  bool is_public;
  Opts_CheckFnType check;
  Opts_ReturnFnType get;
  Option_Type type;
  // Set only by OptsHandler_register_user_option, and carried over when a handler is copied.
  bool user_defined;
  std::vector<TriggerRec> triggers;  // newest first
  void* arg;
};

// Carries the number in the pointer's own bits, so nothing is allocated and the result must not be
// dereferenced. value_as_int is the inverse: 42 goes in as a pointer-sized 42 and comes back as
// 42.
void* int_as_value(long n) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(n));
}

// A null pointer reads as 0 and OPTS_VALUE_ERROR reads as -9999, so the typed int and enum readers
// give those numbers for a null text and for a text get cannot convert.
int value_as_int(void* v) {
  return static_cast<int>(reinterpret_cast<intptr_t>(v));
}

}  // namespace

struct OptsHandler_TAG {
  // Records are allocated one by one and held by pointer, so adding or erasing other names does
  // not move them. This is what lets the cache below keep a bare pointer.
  std::map<std::string, OptionRec*> table;
  // The walk in progress, if any.
  bool walking = false;
  // The next option to hand out, not the one handed out last. It has a meaning only while walking
  // is true.
  std::map<std::string, OptionRec*>::iterator gen;
  // Length of the longest name registered so far, used for column padding. It only grows: removing
  // the longest name leaves the column as wide as before.
  int longest_name = 0;
  // The option found last: the verbosity is read at every log call, and one
  // name comparison is cheaper than a walk down the tree of names.
  OptionRec* last = nullptr;
};

// Compares with the cached record before searching the map, and caches only a hit. Whatever frees
// a record must clear the cache first, since the strcmp here reads the cached record's name.
static OptionRec* find_option(OptsHandler_ptr self, const char* name) {
  if (self->last != nullptr && strcmp(self->last->name, name) == 0) return self->last;
  auto it = self->table.find(name);
  if (it == self->table.end()) return nullptr;
  self->last = it->second;
  return it->second;
}

// For callers to whom an unregistered name is a programming error. The setters and generic readers
// use find_option instead and report failure through their result.
static OptionRec* find_option_or_die(OptsHandler_ptr self, const char* name) {
  OptionRec* opt = find_option(self, name);
  if (opt == nullptr) UTIL_REACHED_INVALID_CODE();
  return opt;
}

static void free_values(ValueRec* v) {
  while (v != nullptr) {
    // The link is read before the node that holds it is freed.
    ValueRec* next = v->next;
    FREE(v->text);
    FREE(v);
    v = next;
  }
}

static void free_option(OptionRec* opt) {
  FREE(opt->name);
  FREE(opt->default_value);
  FREE(opt->value);
  free_values(opt->values);
  delete opt;
}

// Enum and boolean options get their value list here, which is the type opt_enum_check and
// opt_enum_get cast the argument back to. Such a list takes precedence over the argument given at
// registration.
static void* check_arg(OptionRec* opt) {
  return opt->values != nullptr ? static_cast<void*>(opt->values) : opt->arg;
}

// Every trigger runs, newest first, even after one refuses.
static bool run_triggers(OptsHandler_ptr self, OptionRec* opt, const char* value,
                         Trigger_Action action) {
  if (opt->triggers.empty()) return true;  // most reads: no copy to make
  bool accepted = true;
  // A trigger may act on other options but never on its own trigger list.
  std::vector<TriggerRec> triggers = opt->triggers;
  for (const TriggerRec& t : triggers) {
    if (!t.fn(self, opt->name, value, action, t.user_data)) accepted = false;
  }
  return accepted;
}

// The single place where records are made. It takes ownership of values whether or not it
// succeeds. The default is stored without being passed to the check, and no trigger runs, since a
// new option has none yet.
static bool opts_handler_register_generic_option(OptsHandler_ptr self, const char* name,
                                                 const char* default_value, ValueRec* values,
                                                 bool is_public, Option_Type type,
                                                 bool user_defined, Opts_CheckFnType check,
                                                 Opts_ReturnFnType get, void* arg) {
  if (find_option(self, name) != nullptr) {
    // The list was built for this call and no record will hold it, so it would leak if it were not
    // freed here.
    free_values(values);
    return false;
  }
  OptionRec* opt = new OptionRec();
  opt->name = util_strsav(name);
  // Default and current value are separate copies, because a set frees the current one while a
  // later reset still needs the default.
  opt->default_value = util_strsav(default_value);
  opt->value = util_strsav(default_value);
  opt->values = values;
  opt->is_public = is_public;
  opt->check = check;
  opt->get = get;
  opt->type = type;
  opt->user_defined = user_defined;
  opt->arg = arg;
  self->table[name] = opt;
  self->longest_name = std::max(self->longest_name, static_cast<int>(strlen(name)));
  return true;
}

// Each pair goes in front, so the list runs in the reverse of the table.
static ValueRec* make_values(const Opts_EnumRec pairs[], int count) {
  ValueRec* head = nullptr;
  for (int i = 0; i < count; ++i) {
    ValueRec* v = ALLOC(ValueRec, 1);
    v->text = util_strsav(pairs[i].v);
    v->code = pairs[i].e;
    v->next = head;
    head = v;
  }
  return head;
}

OptsHandler_ptr OptsHandler_create() {
  return new OptsHandler_TAG();
}

// Frees the records without running any trigger. Texts obtained from the string readers or from a
// walk are gone afterwards.
void OptsHandler_destroy(OptsHandler_ptr self) {
  for (auto& entry : self->table) free_option(entry.second);
  delete self;
}

bool OptsHandler_register_generic_option(OptsHandler_ptr self, const char* name,
                                         const char* default_value, bool is_public) {
  return opts_handler_register_generic_option(self, name, default_value, nullptr, is_public,
                                              GENERIC, false, opts_check_string, opts_get_string,
                                              nullptr);
}

// User options are public from the start and accept any text, like generic ones. Only the type and
// the user_defined mark set them apart.
bool OptsHandler_register_user_option(OptsHandler_ptr self, const char* name, const char* value) {
  return opts_handler_register_generic_option(self, name, value, nullptr, true, USER, true,
                                              opts_check_string, opts_get_string, nullptr);
}

// The default is turned into decimal text, so 42 is stored as "42" and goes through
// opts_getinteger on each typed read.
bool OptsHandler_register_int_option(OptsHandler_ptr self, const char* name, int default_value,
                                     bool is_public) {
  char text[100];
  snprintf(text, sizeof(text), "%d", default_value);
  return opts_handler_register_generic_option(self, name, text, nullptr, is_public, INTEGER, false,
                                              opts_isinteger, opts_getinteger, nullptr);
}

bool OptsHandler_register_enum_option(OptsHandler_ptr self, const char* name,
                                      const char* default_value, const Opts_EnumRec pairs[],
                                      int count, bool is_public) {
  return opts_handler_register_generic_option(self, name, default_value, make_values(pairs, count),
                                              is_public, ENUM, false, opt_enum_check, opt_enum_get,
                                              nullptr);
}

// A boolean is an enum with the fixed texts 0 and 1, sharing the enum check and get. Its own type
// keeps OptsHandler_is_enum_option false for it.
bool OptsHandler_register_bool_option(OptsHandler_ptr self, const char* name, bool default_value,
                                      bool is_public) {
  static const Opts_EnumRec bool_values[] = {{"0", 0}, {"1", 1}};
  return opts_handler_register_generic_option(self, name, default_value ? "1" : "0",
                                              make_values(bool_values, 2), is_public, OPTS_BOOLEAN,
                                              false, opt_enum_check, opt_enum_get, nullptr);
}

// For options with their own check and get functions. No value list is attached, so both functions
// receive arg itself.
bool OptsHandler_register_option(OptsHandler_ptr self, const char* name, const char* default_value,
                                 Opts_CheckFnType check, Opts_ReturnFnType get, bool is_public,
                                 Option_Type type, void* arg) {
  return opts_handler_register_generic_option(self, name, default_value, nullptr, is_public, type,
                                              false, check, get, arg);
}

// Searches the map directly because the erase needs the iterator. All pointers into the record are
// mended before it is freed.
bool OptsHandler_unregister_option(OptsHandler_ptr self, const char* name) {
  auto it = self->table.find(name);
  if (it == self->table.end()) return false;
  // Erasing an element invalidates iterators to it. If the walk was about to hand out b from a, b,
  // c, it moves on to c; a walk positioned elsewhere is unaffected.
  if (self->walking && self->gen == it) ++self->gen;
  if (self->last == it->second) self->last = nullptr;
  free_option(it->second);
  self->table.erase(it);
  return true;
}

bool OptsHandler_is_option_registered(OptsHandler_ptr self, const char* name) {
  return find_option(self, name) != nullptr;
}

bool OptsHandler_is_option_public(OptsHandler_ptr self, const char* name) {
  return find_option_or_die(self, name)->is_public;
}

bool OptsHandler_is_user_option(OptsHandler_ptr self, const char* name) {
  return find_option_or_die(self, name)->type == USER;
}

bool OptsHandler_is_bool_option(OptsHandler_ptr self, const char* name) {
  return find_option_or_die(self, name)->type == OPTS_BOOLEAN;
}

bool OptsHandler_is_int_option(OptsHandler_ptr self, const char* name) {
  return find_option_or_die(self, name)->type == INTEGER;
}

bool OptsHandler_is_enum_option(OptsHandler_ptr self, const char* name) {
  return find_option_or_die(self, name)->type == ENUM;
}

bool OptsHandler_is_generic_option(OptsHandler_ptr self, const char* name) {
  return find_option_or_die(self, name)->type == GENERIC;
}

void OptsHandler_get_enum_option_values(OptsHandler_ptr self, const char* name, char*** values,
                                        int* count) {
  OptionRec* opt = find_option_or_die(self, name);
  int n = 0;
  // The first pass only counts, so the array can be allocated at its exact size before the texts
  // are copied.
  for (ValueRec* v = opt->values; v != nullptr; v = v->next) ++n;
  char** result = ALLOC(char*, n);
  int i = 0;
  for (ValueRec* v = opt->values; v != nullptr; v = v->next) result[i++] = util_strsav(v->text);
  *values = result;
  *count = n;
}

// Process-wide: installed once by the node package.
static OptsHandlerNodeHooks node_hooks;

// Hands out the shared table for writing. Its pointers are null until installed and serve all
// handlers in the process.
OptsHandlerNodeHooks* OptsHandler_node_hooks() {
  return &node_hooks;
}

node_ptr OptsHandler_get_enum_option_values_as_node(OptsHandler_ptr self, KorvuEnv_ptr env,
                                                    const char* name, int* count) {
  OptionRec* opt = find_option_or_die(self, name);
  node_ptr list = nullptr;
  int n = 0;
  for (ValueRec* v = opt->values; v != nullptr; v = v->next, ++n) {
    // Tested inside the loop, so an option without allowed values can be read before the hooks are
    // installed.
    if (node_hooks.atom == nullptr || node_hooks.list_add == nullptr) UTIL_REACHED_INVALID_CODE();
    list = node_hooks.list_add(env, list, node_hooks.atom(env, v->text));
  }
  *count = n;
  return list;
}

// Returns false, with the stored value unchanged by this call, for an unknown name, a text the
// check refuses or a trigger that refuses. The order matters: triggers see only texts that passed
// the check.
bool OptsHandler_set_option_value(OptsHandler_ptr self, const char* name, const char* value) {
  OptionRec* opt = find_option(self, name);
  if (opt == nullptr) return false;
  if (!opt->check(self, value, check_arg(opt))) return false;
  // Triggers receive the new text while the record still holds the old one, so a trigger can
  // compare the two. A refusal stops the store but does not undo what the other triggers did.
  if (!run_triggers(self, opt, value, ACTION_SET)) return false;
  // The caller may pass back the pointer a string reader gave out. The text is then already in
  // place, and there is nothing to replace.
  if (value == opt->value) return true;
  // Copied before the old text is freed, because value may point into the middle of that old text.
  char* copy = util_strsav(value);
  FREE(opt->value);
  opt->value = copy;
  return true;
}

bool OptsHandler_set_enum_option_value(OptsHandler_ptr self, const char* name, const char* value) {
  return OptsHandler_set_option_value(self, name, value);
}

// The text can only be 0 or 1, so the check function is skipped. The triggers still decide whether
// the value is stored.
bool OptsHandler_set_bool_option_value(OptsHandler_ptr self, const char* name, bool value) {
  OptionRec* opt = find_option(self, name);
  if (opt == nullptr) return false;
  const char* text = value ? "1" : "0";
  if (!run_triggers(self, opt, text, ACTION_SET)) return false;
  FREE(opt->value);
  opt->value = util_strsav(text);
  return true;
}

// Goes through the text path, so 42 is checked and handed to the triggers as "42". The longest int
// text has 11 characters and fits the buffer easily.
bool OptsHandler_set_int_option_value(OptsHandler_ptr self, const char* name, int value) {
  char text[100];
  snprintf(text, sizeof(text), "%d", value);
  return OptsHandler_set_option_value(self, name, text);
}

bool OptsHandler_reset_option_value(OptsHandler_ptr self, const char* name) {
  OptionRec* opt = find_option(self, name);
  if (opt == nullptr) return false;
  // Triggers are given the value about to be dropped, not the default that replaces it.
  if (!run_triggers(self, opt, opt->value, ACTION_RESET)) return false;
  FREE(opt->value);
  // Stores a fresh copy, keeping default_value intact for further resets.
  opt->value = util_strsav(opt->default_value);
  return true;
}

static void* value_of(OptsHandler_ptr self, OptionRec* opt) {
  // A read cannot be refused, so the triggers' result is ignored. The text is fetched from the
  // record again afterwards, so a trigger that sets this option during the read changes what the
  // reader gets.
  run_triggers(self, opt, opt->value, ACTION_GET);
  if (opt->value == nullptr) return nullptr;
  return opt->get(self, opt->value, check_arg(opt));
}

// The null result stands for a null value, while an unregistered name gives OPTS_VALUE_ERROR.
// Callers that need to tell the two apart must compare against both.
void* OptsHandler_get_option_value(OptsHandler_ptr self, const char* name) {
  OptionRec* opt = find_option(self, name);
  if (opt == nullptr) return OPTS_VALUE_ERROR;
  return value_of(self, opt);
}

void* OptsHandler_get_option_default_value(OptsHandler_ptr self, const char* name) {
  OptionRec* opt = find_option(self, name);
  if (opt == nullptr) return OPTS_VALUE_ERROR;
  // Reading the default also counts as a read, and the triggers are shown the current value rather
  // than the default.
  run_triggers(self, opt, opt->value, ACTION_GET);
  if (opt->default_value == nullptr) return nullptr;
  return opt->get(self, opt->default_value, check_arg(opt));
}

char* OptsHandler_get_string_option_value(OptsHandler_ptr self, const char* name) {
  // Called only to stop on an unregistered name, before the generic reader would return its error
  // pointer as if it were a text. The second lookup is answered by the cache.
  find_option_or_die(self, name);
  return static_cast<char*>(OptsHandler_get_option_value(self, name));
}

char* OptsHandler_get_string_option_default_value(OptsHandler_ptr self, const char* name) {
  find_option_or_die(self, name);
  return static_cast<char*>(OptsHandler_get_option_default_value(self, name));
}

int OptsHandler_get_enum_option_value(OptsHandler_ptr self, const char* name) {
  find_option_or_die(self, name);
  return value_as_int(OptsHandler_get_option_value(self, name));
}

int OptsHandler_get_enum_option_default_value(OptsHandler_ptr self, const char* name) {
  find_option_or_die(self, name);
  return value_as_int(OptsHandler_get_option_default_value(self, name));
}

// The verbosity is read at every log call: one lookup, not two.
int OptsHandler_get_int_option_value(OptsHandler_ptr self, const char* name) {
  return value_as_int(value_of(self, find_option_or_die(self, name)));
}

int OptsHandler_get_int_option_default_value(OptsHandler_ptr self, const char* name) {
  find_option_or_die(self, name);
  return value_as_int(OptsHandler_get_option_default_value(self, name));
}

// Shared by the current and default readers: text is what gets converted, while the triggers are
// shown the current value in both cases. Booleans have no reading for a null text, so that is
// treated as unreachable.
static bool bool_of(OptsHandler_ptr self, OptionRec* opt, const char* text) {
  run_triggers(self, opt, opt->value, ACTION_GET);
  if (text == nullptr) UTIL_REACHED_INVALID_CODE();
  return value_as_int(opt->get(self, text, check_arg(opt))) != 0;
}

bool OptsHandler_get_bool_option_value(OptsHandler_ptr self, const char* name) {
  OptionRec* opt = find_option_or_die(self, name);
  return bool_of(self, opt, opt->value);
}

bool OptsHandler_get_bool_option_default_value(OptsHandler_ptr self, const char* name) {
  OptionRec* opt = find_option_or_die(self, name);
  return bool_of(self, opt, opt->default_value);
}

// Copies the stored text without calling get, so an enum shows its text rather than its code. The
// copy stays valid after a later set.
char* OptsHandler_get_string_representation_option_value(OptsHandler_ptr self, const char* name) {
  OptionRec* opt = find_option_or_die(self, name);
  run_triggers(self, opt, opt->value, ACTION_GET);
  return util_strsav(opt->value != nullptr ? opt->value : "NULL");
}

char* OptsHandler_get_string_representation_option_default_value(OptsHandler_ptr self,
                                                                 const char* name) {
  OptionRec* opt = find_option_or_die(self, name);
  run_triggers(self, opt, opt->value, ACTION_GET);
  return util_strsav(opt->default_value != nullptr ? opt->default_value : "NULL");
}

bool OptsHandler_add_option_trigger(OptsHandler_ptr self, const char* name,
                                    Opts_TriggerFnType trigger, void* user_data) {
  OptionRec* opt = find_option(self, name);
  if (opt == nullptr) return false;
  // Put in front to keep the newest-first order run_triggers relies on. Adding the same function
  // twice makes it run twice.
  opt->triggers.insert(opt->triggers.begin(), TriggerRec{trigger, user_data});
  return true;
}

bool OptsHandler_remove_option_trigger(OptsHandler_ptr self, const char* name,
                                       Opts_TriggerFnType trigger) {
  OptionRec* opt = find_option(self, name);
  if (opt == nullptr) return false;
  // Removes one entry, the most recently added with this function. user_data is not compared, so a
  // function registered twice with different data loses its newer entry first.
  for (auto it = opt->triggers.begin(); it != opt->triggers.end(); ++it) {
    if (it->fn == trigger) {
      opt->triggers.erase(it);
      return true;
    }
  }
  return false;
}

// There is one walk position for each handler, so starting again while a walk is in progress sends
// that walk back to the first name.
void Opts_Gen_init(OptsHandler_ptr self) {
  self->walking = true;
  self->gen = self->table.begin();
}

bool Opts_Gen_next(OptsHandler_ptr self, char** name, char** value) {
  if (!self->walking || self->gen == self->table.end()) return false;
  *name = self->gen->second->name;
  *value = self->gen->second->value;
  // Advanced before returning, so the caller may unregister the option it has just been given
  // without disturbing the walk. The name and value pointers do not outlive that removal.
  ++self->gen;
  return true;
}

void Opts_Gen_deinit(OptsHandler_ptr self) {
  self->walking = false;
}

// Writes straight from the records, so no triggers run and an enum shows its text.
void OptsHandler_print_all_options(OptsHandler_ptr self, FILE* fd, bool print_private) {
  std::vector<OptionRec*> shown;
  for (auto& entry : self->table) {
    if (print_private || entry.second->is_public) shown.push_back(entry.second);
  }
  // Names that differ only in case stay next to each other, in byte order.
  std::stable_sort(shown.begin(), shown.end(),
                   [](OptionRec* a, OptionRec* b) { return strcasecmp(a->name, b->name) < 0; });
  for (OptionRec* opt : shown) {
    fprintf(fd, "%s ", opt->name);
    // With a longest name of 10, a name of 4 gets 7 padding spaces and the longest gets 1. The
    // values therefore start in the same column.
    int pad = self->longest_name - static_cast<int>(strlen(opt->name)) + 1;
    for (int i = 0; i < pad; ++i) fputc(' ', fd);
    if (opt->value != nullptr) {
      fprintf(fd, " \"%s\"\n", opt->value);
    } else {
      fprintf(fd, " NULL\n");
    }
  }
}

// Each alternative ends with a newline and the bar that introduces the next one. A null value
// gives the bare form, with the option name alone.
static void gen_alternative(FILE* of, const char* name, const char* value, bool pass) {
  if (value == nullptr) {
    fprintf(of, " {%s, %s[]}\n|", name, pass ? "PASS" : "FAIL");
  } else {
    fprintf(of, " {%s %s, %s[]}\n|", name, value, pass ? "PASS" : "FAIL");
  }
}

// Options listed by name in the table below get their own alternatives, and the rest get a set
// chosen by type. Most sets end with a value expected to fail.
static void gen_set_alternatives(FILE* of, OptionRec* opt) {
  struct Alt {
    const char* value;
    bool pass;
  };
  static const struct {
    const char* name;
    std::vector<Alt> alts;
  } special[] = {
      {"output_word_format",
       {{"2", true}, {"8", true}, {"10", true}, {"16", true}, {"1", false}, {"7", false}}},
      {"sat_solver", {{"extsat", true}, {"cdcl", true}, {"iamnotasatsolver", false}}},
      {"pp_list", {{"m4", true}, {"\"m4 cpp\"", true}, {"\"cpp\"", true}}},
      {"bmc_loopback", {{"\"*\"", true}}},
      {"bmc_inc_invar_alg", {{"zigzag", true}, {"dual", true}, {"falsification", true}}},
      {"bmc_invar_alg", {{"classic", true}, {"een-sorensson", true}}},
  };
  for (const auto& s : special) {
    // A match by name returns before the switch, so the type's standard alternatives are not added
    // to the special ones.
    if (strcmp(s.name, opt->name) != 0) continue;
    for (const Alt& a : s.alts) gen_alternative(of, opt->name, a.value, a.pass);
    return;
  }
  switch (opt->type) {
    case OPTS_BOOLEAN:
      // The bare form is expected to pass for a boolean, as the name alone is enough to set it.
      gen_alternative(of, opt->name, nullptr, true);
      gen_alternative(of, opt->name, "1", true);
      gen_alternative(of, opt->name, "0", true);
      gen_alternative(of, opt->name, "2", false);
      break;
    case ENUM:
      for (ValueRec* v = opt->values; v != nullptr; v = v->next) {
        gen_alternative(of, opt->name, v->text, true);
      }
      gen_alternative(of, opt->name, "__i_am_not_valid__", false);
      break;
    case INTEGER:
      gen_alternative(of, opt->name, "1", true);
      gen_alternative(of, opt->name, "2", true);
      gen_alternative(of, opt->name, "3", true);
      gen_alternative(of, opt->name, "NaN", false);
      break;
    case GENERIC:
      gen_alternative(of, opt->name, "\"\"", true);
      gen_alternative(of, opt->name, "\"custom_string\"", true);
      break;
    // User options have no alternatives of their own.
    case USER:
      break;
  }
}

void OptsHandler_generate_test(OptsHandler_ptr self, FILE* of, bool gen_unset) {
  const char* command = gen_unset ? "unset" : "set";
  fprintf(of, "COMMAND %s\n", command);
  fprintf(of, "MODELS nomodelneeded\n");
  fprintf(of, "OPTS {\"-h\", FAIL[usage: %s]}\n", command);
  fprintf(of, "OPTS ");
  // Goes in the map's byte order of names, not the case-blind order used for printing. Private
  // options are left out.
  for (auto& entry : self->table) {
    OptionRec* opt = entry.second;
    if (!opt->is_public) continue;
    if (gen_unset) {
      gen_alternative(of, opt->name, nullptr, true);
    } else {
      gen_set_alternatives(of, opt);
    }
  }
}

// Builds each node before its tail, so the copy keeps the source order. Running the list through
// make_values would reverse it.
static ValueRec* copy_values(ValueRec* v) {
  if (v == nullptr) return nullptr;
  ValueRec* copy = ALLOC(ValueRec, 1);
  copy->text = util_strsav(v->text);
  copy->code = v->code;
  copy->next = copy_values(v->next);
  return copy;
}

void OptsHandler_copy(OptsHandler_ptr src, OptsHandler_ptr dst) {
  OptsHandler_copy_except(src, dst, nullptr);
}

// Options found only in dst are left alone. Those missing there are registered with the source's
// default and without its triggers, and then brought to the source's value below.
void OptsHandler_copy_except(OptsHandler_ptr src, OptsHandler_ptr dst, const char* kept) {
  for (auto& entry : src->table) {
    OptionRec* opt = entry.second;
    if (kept != nullptr && strcmp(opt->name, kept) == 0) continue;
    OptionRec* mine = find_option(dst, opt->name);
    if (mine == nullptr) {
      opts_handler_register_generic_option(dst, opt->name, opt->default_value,
                                           copy_values(opt->values), opt->is_public, opt->type,
                                           opt->user_defined, opt->check, opt->get, nullptr);
      mine = find_option(dst, opt->name);
    }
    // Equal texts are skipped, so dst's triggers run only for options whose value differs.
    if (opt->value != nullptr && mine->value != nullptr && strcmp(opt->value, mine->value) != 0) {
      // An ordinary set, so dst's own check and triggers apply. If either refuses, dst keeps the
      // value it had and the copy goes on with the next option.
      OptsHandler_set_option_value(dst, opt->name, opt->value);
    }
  }
}

bool opts_check_string(OptsHandler_ptr, const char*, void*) {
  return true;
}

// Returns the text it was given, without copying. Through the string readers this is the handler's
// own storage: the caller must not free it, and it lasts only until the value is replaced or the
// option removed.
void* opts_get_string(OptsHandler_ptr, const char* value, void*) {
  return const_cast<char*>(value);
}

// Writes out only when the result is OPTS_INT_READ. Leading white space and a sign are accepted,
// as strtoll allows them.
Opts_IntReading Opts_read_int(const char* text, int* out) {
  if (text == nullptr) return OPTS_INT_NOT_A_NUMBER;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise be taken for this call's.
  errno = 0;
  const long long n = strtoll(text, &end, 10);
  // Comes before the range test, so 12x is not a number, and neither is a huge number with letters
  // after it. For the empty text end stays at the start, on the terminator, and the value is 0.
  if (*end != '\0') return OPTS_INT_NOT_A_NUMBER;
  // Two limits are covered: ERANGE for numbers beyond long long, and the comparisons for those
  // that fit there but not in int, such as 3000000000.
  if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return OPTS_INT_OUT_OF_RANGE;
  *out = static_cast<int>(n);
  return OPTS_INT_READ;
}

bool opts_isinteger(OptsHandler_ptr, const char* value, void*) {
  int n;
  return Opts_read_int(value, &n) == OPTS_INT_READ;
}

// Parses the text anew on each read. The error value covers a default that was registered without
// passing the check.
void* opts_getinteger(OptsHandler_ptr, const char* value, void*) {
  int n;
  if (Opts_read_int(value, &n) != OPTS_INT_READ) return OPTS_VALUE_ERROR;
  return int_as_value(n);
}

// The match is exact and case-sensitive. An option with an empty list accepts nothing.
bool opt_enum_check(OptsHandler_ptr, const char* value, void* arg) {
  if (value == nullptr) return false;
  for (ValueRec* v = static_cast<ValueRec*>(arg); v != nullptr; v = v->next) {
    if (strcmp(v->text, value) == 0) return true;
  }
  return false;
}

// Returns the code of the first matching text. Unlike the check it does not test for null, so
// value_of and bool_of rule out a null text before calling it.
void* opt_enum_get(OptsHandler_ptr, const char* value, void* arg) {
  for (ValueRec* v = static_cast<ValueRec*>(arg); v != nullptr; v = v->next) {
    if (strcmp(v->text, value) == 0) return int_as_value(v->code);
  }
  return OPTS_VALUE_ERROR;
}
