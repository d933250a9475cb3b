// The options handler: a registry of named options whose values are kept as
// text, each with a check function, a get function turning the text into the
// value handed to readers, a default, a public mark and a list of triggers
// that run on every set, reset and read.
#ifndef KORVU_CORE_OPT_OPTSHANDLER_H
#define KORVU_CORE_OPT_OPTSHANDLER_H

#include <cstdint>
#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

typedef struct OptsHandler_TAG* OptsHandler_ptr;

// The "not found" value of the handler: generic readers return it for an
// unregistered name, get functions for a text that is not a value.
#define OPTS_VALUE_ERROR (reinterpret_cast<void*>(static_cast<intptr_t>(-9999)))

typedef enum Option_Type_TAG {
  GENERIC = 0,
  USER = 1,
  INTEGER = 2,
  ENUM = 3,
  OPTS_BOOLEAN = 4,  // prefixed: BOOLEAN is the node kind of the Boolean type
} Option_Type;

typedef enum Trigger_Action_TAG {
  ACTION_SET = 0,
  ACTION_RESET = 1,
  ACTION_GET = 2,
} Trigger_Action;

// One allowed value of an enumerated option as given at registration.
typedef struct Opts_EnumRec_TAG {
  const char* v;
  int e;
} Opts_EnumRec;

// The argument of check and get is the option's allowed-value list when it
// has one, else the argument given at registration.
typedef bool (*Opts_CheckFnType)(OptsHandler_ptr opts, const char* value, void* arg);
typedef void* (*Opts_ReturnFnType)(OptsHandler_ptr opts, const char* value, void* arg);
typedef bool (*Opts_TriggerFnType)(OptsHandler_ptr opts, const char* name, const char* value,
                                   Trigger_Action action, void* user_data);

OptsHandler_ptr OptsHandler_create();
void OptsHandler_destroy(OptsHandler_ptr self);

bool OptsHandler_register_generic_option(OptsHandler_ptr self, const char* name,
                                         const char* default_value, bool is_public);
bool OptsHandler_register_user_option(OptsHandler_ptr self, const char* name, const char* value);
bool OptsHandler_register_int_option(OptsHandler_ptr self, const char* name, int default_value,
                                     bool is_public);
bool OptsHandler_register_enum_option(OptsHandler_ptr self, const char* name,
                                      const char* default_value, const Opts_EnumRec pairs[],
                                      int count, bool is_public);
bool OptsHandler_register_bool_option(OptsHandler_ptr self, const char* name, bool default_value,
                                      bool is_public);
bool OptsHandler_register_option(OptsHandler_ptr self, const char* name, const char* default_value,
                                 Opts_CheckFnType check, Opts_ReturnFnType get, bool is_public,
                                 Option_Type type, void* arg);
bool OptsHandler_unregister_option(OptsHandler_ptr self, const char* name);

bool OptsHandler_is_option_registered(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_option_public(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_user_option(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_bool_option(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_int_option(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_enum_option(OptsHandler_ptr self, const char* name);
bool OptsHandler_is_generic_option(OptsHandler_ptr self, const char* name);

// A new array of new copies of the allowed texts, in list order; the caller
// frees each text and the array.
void OptsHandler_get_enum_option_values(OptsHandler_ptr self, const char* name, char*** values,
                                        int* count);

// The allowed texts as atoms, each added in list order to an empty list
// with the node layer's list addition; an option without allowed values
// gives the empty list and 0. The caller frees the list.
node_ptr OptsHandler_get_enum_option_values_as_node(OptsHandler_ptr self, KorvuEnv_ptr env,
                                                    const char* name, int* count);

// The node services the reader above needs; the node and compile layers
// sit above the handler and install them when they start.
typedef struct OptsHandlerNodeHooks_TAG {
  node_ptr (*atom)(KorvuEnv_ptr env, const char* text);
  node_ptr (*list_add)(KorvuEnv_ptr env, node_ptr list, node_ptr element);
} OptsHandlerNodeHooks;

OptsHandlerNodeHooks* OptsHandler_node_hooks();

bool OptsHandler_set_option_value(OptsHandler_ptr self, const char* name, const char* value);
bool OptsHandler_set_enum_option_value(OptsHandler_ptr self, const char* name, const char* value);
bool OptsHandler_set_bool_option_value(OptsHandler_ptr self, const char* name, bool value);
bool OptsHandler_set_int_option_value(OptsHandler_ptr self, const char* name, int value);
bool OptsHandler_reset_option_value(OptsHandler_ptr self, const char* name);

void* OptsHandler_get_option_value(OptsHandler_ptr self, const char* name);
void* OptsHandler_get_option_default_value(OptsHandler_ptr self, const char* name);
char* OptsHandler_get_string_option_value(OptsHandler_ptr self, const char* name);
char* OptsHandler_get_string_option_default_value(OptsHandler_ptr self, const char* name);
int OptsHandler_get_enum_option_value(OptsHandler_ptr self, const char* name);
int OptsHandler_get_enum_option_default_value(OptsHandler_ptr self, const char* name);
int OptsHandler_get_int_option_value(OptsHandler_ptr self, const char* name);
int OptsHandler_get_int_option_default_value(OptsHandler_ptr self, const char* name);
bool OptsHandler_get_bool_option_value(OptsHandler_ptr self, const char* name);
bool OptsHandler_get_bool_option_default_value(OptsHandler_ptr self, const char* name);
// New strings; "NULL" for a null text. The caller frees them.
char* OptsHandler_get_string_representation_option_value(OptsHandler_ptr self, const char* name);
char* OptsHandler_get_string_representation_option_default_value(OptsHandler_ptr self,
                                                                 const char* name);

bool OptsHandler_add_option_trigger(OptsHandler_ptr self, const char* name,
                                    Opts_TriggerFnType trigger, void* user_data);
bool OptsHandler_remove_option_trigger(OptsHandler_ptr self, const char* name,
                                       Opts_TriggerFnType trigger);

// The one walk over all options; name and value are the handler's own texts.
void Opts_Gen_init(OptsHandler_ptr self);
bool Opts_Gen_next(OptsHandler_ptr self, char** name, char** value);
void Opts_Gen_deinit(OptsHandler_ptr self);

void OptsHandler_print_all_options(OptsHandler_ptr self, FILE* fd, bool print_private);
void OptsHandler_generate_test(OptsHandler_ptr self, FILE* of, bool gen_unset);
void OptsHandler_copy(OptsHandler_ptr src, OptsHandler_ptr dst);
// As OptsHandler_copy, except that the option named kept (null for none)
// keeps dst's value and its triggers do not run.
void OptsHandler_copy_except(OptsHandler_ptr src, OptsHandler_ptr dst, const char* kept);

// Reading a text as the value of an int option: a whole base-10 number
// within the range of int; the empty text reads as 0, a null text is not a
// number.
typedef enum Opts_IntReading_TAG {
  OPTS_INT_READ = 0,
  OPTS_INT_NOT_A_NUMBER = 1,
  OPTS_INT_OUT_OF_RANGE = 2,
} Opts_IntReading;

Opts_IntReading Opts_read_int(const char* text, int* out);

// The check and get functions of the built-in kinds, for callers that
// register options with their own functions.
bool opts_check_string(OptsHandler_ptr opts, const char* value, void* arg);
void* opts_get_string(OptsHandler_ptr opts, const char* value, void* arg);
// Refuses a whole number outside the range of int, rather than wrapping it.
bool opts_isinteger(OptsHandler_ptr opts, const char* value, void* arg);
void* opts_getinteger(OptsHandler_ptr opts, const char* value, void* arg);
bool opt_enum_check(OptsHandler_ptr opts, const char* value, void* arg);
void* opt_enum_get(OptsHandler_ptr opts, const char* value, void* arg);

#endif
