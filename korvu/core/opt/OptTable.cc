/*
 * Registers options from a table of rows, choosing for each row the registration call that fits
 * its check functions or its kind, then attaching its trigger. The enum helpers translate a
 * numeric code to its text, so that setting by code goes through the same call as setting by text.
 */
#include "korvu/core/opt/OptTable.h"

#include <cstring>

#include "korvu/core/utils/invalid_code.h"

static bool register_row(OptsHandler_ptr opts, const OptRow& row, void* arg) {
  // A row with its own check functions bypasses the choice by kind, and only here does arg reach
  // the registration.
  if (row.check != nullptr) {
    return OptsHandler_register_option(opts, row.name, row.default_text, row.check->check,
                                       row.check->get, row.is_public, row.kind, arg);
  }
  switch (row.kind) {
    case OPTS_BOOLEAN:
      // Only the exact text "1" gives a true default; "0" and "true" both give false.
      return OptsHandler_register_bool_option(opts, row.name, strcmp(row.default_text, "1") == 0,
                                              row.is_public);
    case INTEGER:
      return OptsHandler_register_option(opts, row.name, row.default_text, opts_isinteger,
                                         opts_getinteger, row.is_public, INTEGER, nullptr);
    case ENUM:
      return OptsHandler_register_enum_option(opts, row.name, row.default_text, row.values,
                                              row.value_count, row.is_public);
    case GENERIC:
    case USER:
      break;
  }
  return OptsHandler_register_generic_option(opts, row.name, row.default_text, row.is_public);
}

bool OptTable_register(OptsHandler_ptr opts, const OptRow* rows, int count, void* arg) {
  bool all = true;
  for (int i = 0; i < count; ++i) {
    if (!register_row(opts, rows[i], arg)) {
      // A failed row loses its trigger but does not stop the later rows; the caller learns only
      // that some row failed.
      all = false;
      continue;
    }
    if (rows[i].trigger != nullptr) {
      OptsHandler_add_option_trigger(opts, rows[i].name, rows[i].trigger, arg);
    }
  }
  return all;
}

void OptTable_unregister(OptsHandler_ptr opts, const OptRow* rows, int count) {
  for (int i = 0; i < count; ++i) OptsHandler_unregister_option(opts, rows[i].name);
}

const char* OptTable_enum_text(const Opts_EnumRec* values, int count, int code) {
  // If two entries share a code, the first one's text is used.
  for (int i = 0; i < count; ++i) {
    if (values[i].e == code) return values[i].v;
  }
  UTIL_REACHED_INVALID_CODE();
}

bool OptTable_set_enum_by_code(OptsHandler_ptr opts, const char* name, const Opts_EnumRec* values,
                               int count, int code) {
  return OptsHandler_set_option_value(opts, name, OptTable_enum_text(values, count, code));
}
