// The ErrorMgr record and the helpers shared by the framing operations and
// the typed messages.
#ifndef KORVU_CORE_UTILS_ERROR_MGR_PRIVATE_H
#define KORVU_CORE_UTILS_ERROR_MGR_PRIVATE_H

#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Stack.h"
#include "korvu/core/utils/st.h"

struct ErrorMgr_TAG {
  EnvObject_TAG parent;
  int depth;                // recovery points in force
  bool interrupted;         // the last return to a point was an interrupt's
  Stack_ptr io_atoms;       // innermost on top
  OptsHandler_ptr options;  // borrowed
  StreamMgr_ptr streams;    // borrowed
  UStringMgr_ptr strings;   // borrowed
  node_ptr the_node;
  st_table* tags;  // interned tag name -> tag state
};

// Whether the last return to a recovery point came from an interrupt rather
// than from an error (the batch run tells the user which).
bool ErrorMgr_returned_by_interrupt(ErrorMgr_ptr self);

// The master printer of model-syntax formulas ("+(_wff_printer").
MasterPrinter_ptr error_mgr_wff_printer(ErrorMgr_ptr self);
// Prints a node with the wff printer straight to the error stream's file.
void error_mgr_print_node(ErrorMgr_ptr self, node_ptr node);
// The error stream's C file and OStream.
FILE* error_mgr_err_file(ErrorMgr_ptr self);
OStream_ptr error_mgr_err_ostream(ErrorMgr_ptr self);
// Prints on the error stream, "%N" through the wff printer.
void error_mgr_print(ErrorMgr_ptr self, const char* fmt, ...);
void error_mgr_flush(ErrorMgr_ptr self);
int error_mgr_scanner_line(ErrorMgr_ptr self);
void error_mgr_set_scanner_line(ErrorMgr_ptr self, int line);
// Reads an option, or the fallback when no such option is registered.
int error_mgr_int_option(ErrorMgr_ptr self, const char* name, int fallback);
const char* error_mgr_string_option(ErrorMgr_ptr self, const char* name);

#endif
