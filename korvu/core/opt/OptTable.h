// Options declared once, as rows of a table. A package lists its options
// in an X-macro, one row an option:
//
//   #define MY_OPTIONS(X) X(kind, id, name, default, public, values, check,
//                           trigger, set, unset, reset, get) ...
//
//   kind     BOOL, INT, TEXT (free text) or ENUM
//   id       the name's constant, generated: `inline constexpr char id[]`
//   name     the option's name in the handler
//   default  BOOL: true or false; INT: a number; TEXT: a string or nullptr;
//            ENUM: the text of one of its values
//   public   whether `set` shows the option and may change it
//   values   ENUM: the array of its Opts_EnumRec values; NONE otherwise
//   check    NONE for the kind's own check, else an OptCheck object
//   trigger  NONE, or the trigger function run on every set, reset and read
//   set      BOOL: sets 1; INT, TEXT: sets the value; ENUM: sets the text of
//            a code, and a code without a text is unreachable code
//   unset    BOOL only: sets 0
//   reset    puts the default back
//   get      the value: bool, int, text or the code of an enum
//
// The accessor columns hold the accessor's name, or NONE when the option
// has none of that kind; every setter returns the handler's success. From
// the list, OPT_TABLE_DECLARE(MY_OPTIONS) in the header declares the name
// constants and the accessors, OPT_TABLE_DEFINE(MY_OPTIONS) in one source
// file defines the accessors, and OPT_TABLE_ROWS(MY_OPTIONS) is the
// initialiser of an OptRow array that OptTable_register registers.
#ifndef KORVU_CORE_OPT_OPTTABLE_H
#define KORVU_CORE_OPT_OPTTABLE_H

#include "korvu/core/opt/OptsHandler.h"

// A check with the get function that reads what it accepted.
typedef struct OptCheck_TAG {
  Opts_CheckFnType check;
  Opts_ReturnFnType get;
} OptCheck;

typedef struct OptRow_TAG {
  const char* name;
  Option_Type kind;
  const char* default_text;  // null for a null default
  bool is_public;
  const Opts_EnumRec* values;
  int value_count;
  const OptCheck* check;  // null: the kind's own
  Opts_TriggerFnType trigger;
} OptRow;

// Registers each row with its trigger; arg is handed to the checks and the
// triggers. False when a name was registered already (that row is kept as
// it was).
bool OptTable_register(OptsHandler_ptr opts, const OptRow* rows, int count, void* arg);
// Removes each row's option, for a package that stops.
void OptTable_unregister(OptsHandler_ptr opts, const OptRow* rows, int count);

// The text of the code among the values; a code without one is
// unreachable code.
const char* OptTable_enum_text(const Opts_EnumRec* values, int count, int code);
bool OptTable_set_enum_by_code(OptsHandler_ptr opts, const char* name, const Opts_EnumRec* values,
                               int count, int code);

#define OPT_COUNT_OF(array) static_cast<int>(sizeof(array) / sizeof((array)[0]))

// NONE in a column: the probe below tells it from a name.
#define OPT_CAT_(a, b) a##b
#define OPT_CAT(a, b) OPT_CAT_(a, b)
#define OPT_SECOND_(a, b, ...) b
#define OPT_SECOND(...) OPT_SECOND_(__VA_ARGS__)
#define OPT_PROBE_NONE ~, 1
#define OPT_IS_NONE(x) OPT_SECOND(OPT_CAT(OPT_PROBE_, x), 0, ~)
#define OPT_IF_SOME_0(...) __VA_ARGS__
#define OPT_IF_SOME_1(...)
// OPT_IF_SOME(x)(text): the text unless x is NONE.
#define OPT_IF_SOME(x) OPT_CAT(OPT_IF_SOME_, OPT_IS_NONE(x))
#define OPT_ADDRESS_OR_NULL_0(x) &x
#define OPT_ADDRESS_OR_NULL_1(x) nullptr
#define OPT_VALUE_OR_NULL_0(x) x
#define OPT_VALUE_OR_NULL_1(x) nullptr
#define OPT_ADDRESS_OR_NULL(x) OPT_CAT(OPT_ADDRESS_OR_NULL_, OPT_IS_NONE(x))(x)
#define OPT_VALUE_OR_NULL(x) OPT_CAT(OPT_VALUE_OR_NULL_, OPT_IS_NONE(x))(x)

#define OPT_TYPE_BOOL OPTS_BOOLEAN
#define OPT_TYPE_INT INTEGER
#define OPT_TYPE_TEXT GENERIC
#define OPT_TYPE_ENUM ENUM

#define OPT_DEFAULT_TEXT_BOOL(d) ((d) ? "1" : "0")
#define OPT_DEFAULT_TEXT_INT(d) #d
#define OPT_DEFAULT_TEXT_TEXT(d) d
#define OPT_DEFAULT_TEXT_ENUM(d) d

#define OPT_VALUES_BOOL(v) nullptr, 0
#define OPT_VALUES_INT(v) nullptr, 0
#define OPT_VALUES_TEXT(v) nullptr, 0
#define OPT_VALUES_ENUM(v) v, OPT_COUNT_OF(v)

#define OPT_SET_PARAM_BOOL
#define OPT_SET_PARAM_INT , int value
#define OPT_SET_PARAM_TEXT , const char* value
#define OPT_SET_PARAM_ENUM , int code

#define OPT_GET_TYPE_BOOL bool
#define OPT_GET_TYPE_INT int
#define OPT_GET_TYPE_TEXT char*
#define OPT_GET_TYPE_ENUM int

#define OPT_SET_BODY_BOOL(id, v) OptsHandler_set_bool_option_value(opts, id, true)
#define OPT_SET_BODY_INT(id, v) OptsHandler_set_int_option_value(opts, id, value)
#define OPT_SET_BODY_TEXT(id, v) OptsHandler_set_option_value(opts, id, value)
#define OPT_SET_BODY_ENUM(id, v) OptTable_set_enum_by_code(opts, id, v, OPT_COUNT_OF(v), code)

#define OPT_GET_BODY_BOOL(id) OptsHandler_get_bool_option_value(opts, id)
#define OPT_GET_BODY_INT(id) OptsHandler_get_int_option_value(opts, id)
#define OPT_GET_BODY_TEXT(id) OptsHandler_get_string_option_value(opts, id)
#define OPT_GET_BODY_ENUM(id) OptsHandler_get_enum_option_value(opts, id)

// clang-format off
#define OPT_DECLARE_ROW(kind, id, name, def, pub, values, check, trigger, set, unset, reset, get) \
  inline constexpr char id[] = name;                                                             \
  OPT_IF_SOME(set)(bool set(OptsHandler_ptr opts OPT_SET_PARAM_##kind);)                         \
  OPT_IF_SOME(unset)(bool unset(OptsHandler_ptr opts);)                                          \
  OPT_IF_SOME(reset)(bool reset(OptsHandler_ptr opts);)                                          \
  OPT_IF_SOME(get)(OPT_GET_TYPE_##kind get(OptsHandler_ptr opts);)

#define OPT_DEFINE_ROW(kind, id, name, def, pub, values, check, trigger, set, unset, reset, get) \
  OPT_IF_SOME(set)(bool set(OptsHandler_ptr opts OPT_SET_PARAM_##kind) {                         \
    return OPT_SET_BODY_##kind(id, values);                                                      \
  })                                                                                             \
  OPT_IF_SOME(unset)(bool unset(OptsHandler_ptr opts) {                                          \
    return OptsHandler_set_bool_option_value(opts, id, false);                                   \
  })                                                                                             \
  OPT_IF_SOME(reset)(bool reset(OptsHandler_ptr opts) {                                          \
    return OptsHandler_reset_option_value(opts, id);                                             \
  })                                                                                             \
  OPT_IF_SOME(get)(OPT_GET_TYPE_##kind get(OptsHandler_ptr opts) {                               \
    return OPT_GET_BODY_##kind(id);                                                              \
  })

#define OPT_ROW(kind, id, name, def, pub, values, check, trigger, ...)                 \
  {id, OPT_TYPE_##kind, OPT_DEFAULT_TEXT_##kind(def), pub, OPT_VALUES_##kind(values), \
   OPT_ADDRESS_OR_NULL(check), OPT_VALUE_OR_NULL(trigger)},
// clang-format on

#define OPT_TABLE_DECLARE(TABLE) TABLE(OPT_DECLARE_ROW)
#define OPT_TABLE_DEFINE(TABLE) TABLE(OPT_DEFINE_ROW)
#define OPT_TABLE_ROWS(TABLE) \
  { TABLE(OPT_ROW) }

#endif
