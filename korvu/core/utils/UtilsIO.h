// The node-aware formatter behind every stream of the model layers: printf
// formats in which "%N" prints an expression node through a master printer.
#ifndef KORVU_CORE_UTILS_UTILS_IO_H
#define KORVU_CORE_UTILS_UTILS_IO_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "korvu/core/utils/node_fwd.h"

// What the printers hand back for "%N": a newly allocated text (freed with
// MMfree) or null on failure. The printer package installs it; until then
// "%N" prints nothing.
typedef char* (*UtilsIO_sprint_node_fun)(MasterPrinter_ptr printer, node_ptr node);
// Prints a node straight to a C file; nonzero on success.
typedef int (*UtilsIO_print_node_fun)(MasterPrinter_ptr printer, FILE* file, node_ptr node);

void UtilsIO_set_node_printers(UtilsIO_sprint_node_fun sprint, UtilsIO_print_node_fun print);
char* UtilsIO_sprint_node(MasterPrinter_ptr printer, node_ptr node);
int UtilsIO_print_node(MasterPrinter_ptr printer, FILE* file, node_ptr node);

typedef enum {
  UTILS_IO_PARAM_INTEGER,
  UTILS_IO_PARAM_CHARACTER,
  UTILS_IO_PARAM_STRING,
  UTILS_IO_PARAM_POINTER,
  UTILS_IO_PARAM_FLOATING,
} UtilsIO_ParamClass;

typedef enum {
  UTILS_IO_MOD_NONE,
  UTILS_IO_MOD_H,
  UTILS_IO_MOD_HH,
  UTILS_IO_MOD_L,
  UTILS_IO_MOD_LL,
  UTILS_IO_MOD_Z,
  UTILS_IO_MOD_CAPITAL_L,
} UtilsIO_LengthModifier;

// text points at a '%'; returns the directive's length including the '%'
// and the conversion letter. An unsupported conversion ends the process as
// unreachable code.
int UtilsIO_get_param_len(const char* text, UtilsIO_ParamClass* param_class,
                          UtilsIO_LengthModifier* modifier);

int UtilsIO_node_vfprintf(MasterPrinter_ptr printer, FILE* file, const char* fmt, va_list args);
int UtilsIO_node_fprintf(MasterPrinter_ptr printer, FILE* file, const char* fmt, ...);
// Never writes more than size - 1 characters and always terminates the
// buffer (when size > 0); returns the length of the full text.
int UtilsIO_node_vsnprintf(MasterPrinter_ptr printer, char* buffer, size_t size, const char* fmt,
                           va_list args);
int UtilsIO_node_snprintf(MasterPrinter_ptr printer, char* buffer, size_t size, const char* fmt,
                          ...);

#endif
