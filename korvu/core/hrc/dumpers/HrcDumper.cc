// The dumper base and the debug dumper.

#include "korvu/core/hrc/dumpers/HrcDumper.h"

#include <string>

#include "korvu/core/hrc/dumpers/HrcDumper_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"

// Provides the base dumper, on which the concrete dumpers build, and a debug dumper that prints
// the name of each snippet. A dumper is a record of function slots: the public functions call
// through the slots, and a derived init runs the base init and then replaces the slots it needs.
// Text goes out through a few helpers that share the line_start flag, so that indentation is
// written just before the first text of a line. The comment, header and annotation slots start out
// as stubs that print a message and end the process with status 4.
static void hrc_dumper_abstract(HrcDumper_ptr) {
  printf("TBI");
  fprintf(stderr, "%s:%d:%s: reached invalid code\n", "korvu/core/hrc/dumpers/HrcDumper", 0,
          "hrc_dumper_abstract");
  exit(4);
}
static void hrc_dumper_dump_comment(HrcDumper_ptr self, const char*) {
  hrc_dumper_abstract(self);
}
static void hrc_dumper_dump_header(HrcDumper_ptr self, const char*) {
  hrc_dumper_abstract(self);
}
static void hrc_dumper_dump_annotations(HrcDumper_ptr self) {
  hrc_dumper_abstract(self);
}

// Reached through Object_destroy, whatever the concrete type. A derived dumper installs its own
// finalizer so that its own deinit runs before the record is freed.
static void hrc_dumper_finalize(Object_ptr object, void*) {
  hrc_dumper_deinit(HRC_DUMPER(object));
  FREE(object);
}

// A derived init must call this first and set its slots afterwards, because every slot is assigned
// here and earlier overrides would be lost.
void hrc_dumper_init(HrcDumper_ptr self, KorvuEnv_ptr env, FILE* stream) {
  env_object_init(reinterpret_cast<EnvObject_ptr>(self), env);
  self->printer = node_env_wff_printer(env);
  self->stream = stream;
  self->indentation_on = true;
  self->indent_level = 0;
  self->indent_step = 4;
  // False at the start, so nothing is indented until hrc_dumper_nl has ended a first line, even if
  // the indent level has already been raised.
  self->line_start = false;
  self->columns = 79;
  self->mod_suffix_on = false;
  reinterpret_cast<Object_ptr>(self)->finalize = hrc_dumper_finalize;
  self->dump_snippet = hrc_dumper_dump_snippet;
  self->dump_comment = hrc_dumper_dump_comment;
  self->dump_header = hrc_dumper_dump_header;
  self->dump_node = hrc_dumper_dump_node;
  self->dump_var_type = hrc_dumper_dump_var_type;
  self->dump_annotations = hrc_dumper_dump_annotations;
}

// The dumper owns its stream and closes it here, unless it is null or one of the output and error
// streams of the environment's stream manager. Those must stay open for other users. The manager
// is fetched first, while the environment part of the object is still alive.
void hrc_dumper_deinit(HrcDumper_ptr self) {
  StreamMgr_ptr streams = node_env_streams(node_env_of(self));
  if (self->stream != nullptr && self->stream != StreamMgr_get_output_stream(streams) &&
      self->stream != StreamMgr_get_error_stream(streams)) {
    fclose(self->stream);
  }
  self->stream = nullptr;
  env_object_deinit(reinterpret_cast<EnvObject_ptr>(self));
}

HrcDumper_ptr HrcDumper_create(KorvuEnv_ptr env, FILE* stream) {
  HrcDumper_ptr self = ALLOC(HrcDumper_TAG, 1);
  hrc_dumper_init(self, env, stream);
  return self;
}

void HrcDumper_destroy(HrcDumper_ptr self) {
  Object_destroy(reinterpret_cast<Object_ptr>(self), nullptr);
}

void HrcDumper_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind, const HrcSnippetData* data) {
  self->dump_snippet(self, kind, data);
}
void HrcDumper_dump_var_type(HrcDumper_ptr self, node_ptr type) {
  self->dump_var_type(self, type);
}
void HrcDumper_dump_annotations(HrcDumper_ptr self) {
  self->dump_annotations(self);
}
void HrcDumper_enable_indentation(HrcDumper_ptr self, bool on) {
  self->indentation_on = on;
}
void HrcDumper_enable_mod_suffix(HrcDumper_ptr self, bool on) {
  self->mod_suffix_on = on;
}
void HrcDumper_inc_indent(HrcDumper_ptr self) {
  ++self->indent_level;
}
void HrcDumper_dec_indent(HrcDumper_ptr self) {
  // Stays at zero on an unmatched call. A negative level would become a huge count when
  // hrc_dumper_dump_indent converts it to size_t.
  if (self->indent_level > 0) --self->indent_level;
}

// Writes the pending indentation at most once per line: at level 2 with step 4 it puts out 8
// blanks and clears line_start. Code that writes straight to the stream must call this first, or
// its text starts at the left margin.
void hrc_dumper_dump_indent(HrcDumper_ptr self) {
  if (!self->line_start || !self->indentation_on) return;
  const size_t blanks = static_cast<size_t>(self->indent_level) * self->indent_step;
  for (size_t i = 0; i < blanks; ++i) fputc(' ', self->stream);
  self->line_start = false;
}

// The one place that sets line_start. A newline inside a text passed to hrc_dumper_text goes
// unnoticed, and the line after it is not indented.
void hrc_dumper_nl(HrcDumper_ptr self) {
  fputc('\n', self->stream);
  self->line_start = true;
}

void hrc_dumper_text(HrcDumper_ptr self, const char* text) {
  hrc_dumper_dump_indent(self);
  fputs(text, self->stream);
}

// The fallback for kinds a dumper does not handle. Known kinds are accepted and write nothing,
// while zero, HDS_ASSIGN_URGENT and values past the last kind raise an internal error.
void hrc_dumper_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind, const HrcSnippetData*) {
  const int k = static_cast<int>(kind);
  if (k <= 0 || k == HDS_ASSIGN_URGENT || k > HDS_PROPERTY_PATTERN) {
    ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)), "Unexpected node %d", k);
  }
}

void hrc_dumper_dump_node(HrcDumper_ptr self, node_ptr node) {
  print_node(self->printer, self->stream, node);
}

void hrc_dumper_dump_var_type(HrcDumper_ptr self, node_ptr type) {
  // The dump_node slot prints directly to the stream, so the pending indentation has to be written
  // before it.
  auto node = [&](node_ptr n) {
    hrc_dumper_dump_indent(self);
    self->dump_node(self, n);
  };
  switch (node_get_type(type)) {
    case BOOLEAN:
    case TWODOTS:
      node(type);
      return;
    case SCALAR: {
      NodeMgr_ptr nmgr = node_env_node_mgr(node_env_of(self));
      // The values are written in the reverse of the order in which they are chained in the type.
      // The reversed list is temporary and is released after the closing brace.
      node_ptr values = reverse_ns(nmgr, car(type));
      hrc_dumper_text(self, "{");
      for (node_ptr l = values; l != nullptr; l = cdr(l)) {
        node(car(l));
        if (cdr(l) != nullptr) hrc_dumper_text(self, ", ");
      }
      hrc_dumper_text(self, "}");
      free_list(nmgr, values);
      return;
    }
    case UNSIGNED_WORD:
    case SIGNED_WORD:
      hrc_dumper_text(self,
                      node_get_type(type) == UNSIGNED_WORD ? "unsigned word[" : "signed word[");
      node(car(type));
      hrc_dumper_text(self, "]");
      return;
    case ARRAY_TYPE:
      hrc_dumper_text(self, "array ");
      node(car(type));
      hrc_dumper_text(self, " of ");
      // Goes through the slot and not straight to this function, so an override also sees the
      // element types of nested arrays.
      self->dump_var_type(self, cdr(type));
      return;
    case WORDARRAY_TYPE:
      hrc_dumper_text(self, "array word[");
      node(car(type));
      hrc_dumper_text(self, "]");
      hrc_dumper_text(self, " of ");
      self->dump_var_type(self, cdr(type));
      return;
    default:
      ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                              "Type %d not supported by hrc emitter.\n", node_get_type(type));
  }
}

// ---------------------------------------------------------------------------
// Debug dumper

static const char* const hrc_snippet_names[] = {
    nullptr,
    "HDS_HRC_TOP",
    "HDS_LIST_MODS",
    "HDS_MOD",
    "HDS_MOD_NAME",
    "HDS_LIST_MOD_FORMAL_PARAMS",
    "HDS_MOD_FORMAL_PARAM",
    "HDS_LIST_MOD_INSTANCES",
    "HDS_MOD_INSTANCE",
    "HDS_MOD_INSTANCE_VARNAME",
    "HDS_MOD_INSTANCE_MODNAME",
    "HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS",
    "HDS_MOD_INSTANCE_ACTUAL_PARAM",
    "HDS_LIST_SYMBOLS",
    "HDS_SYMBOL",
    "HDS_LIST_ASSIGNS",
    "HDS_ASSIGN_INIT",
    "HDS_ASSIGN_INVAR",
    "HDS_ASSIGN_NEXT",
    nullptr,
    "HDS_LIST_CONSTRAINTS",
    "HDS_CONSTRAINT_INIT",
    "HDS_CONSTRAINT_INVAR",
    "HDS_CONSTRAINT_TRANS",
    "HDS_CONSTRAINT_URGENT",
    "HDS_LIST_FAIRNESS",
    "HDS_JUSTICE",
    "HDS_COMPASSION",
    "HDS_LIST_SPECS",
    "HDS_SPEC",
    "HDS_COMPILER_INFO",
    "HDS_LIST_SYNTAX_ERRORS",
    "HDS_ERROR",
};

static void hrc_dumper_debug_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                          const HrcSnippetData* data) {
  const int k = static_cast<int>(kind);
  // The range is tested before the table is indexed. Kinds without a name go to the base: HDS_PRED
  // and the other kinds after HDS_ERROR pass silently, zero and HDS_ASSIGN_URGENT raise an error.
  if (k < 1 || k > HDS_ERROR || hrc_snippet_names[k] == nullptr) {
    hrc_dumper_dump_snippet(self, kind, data);
    return;
  }
  // Both flags may be set in one snippet, which then prints as "Begin End HDS_SYMBOL".
  if (data->flags & HDS_FLAG_BEGIN) hrc_dumper_text(self, "Begin ");
  if (data->flags & HDS_FLAG_END) hrc_dumper_text(self, "End ");
  hrc_dumper_text(self, hrc_snippet_names[k]);
  hrc_dumper_nl(self);
}

static void hrc_dumper_debug_finalize(Object_ptr object, void*) {
  hrc_dumper_debug_deinit(reinterpret_cast<HrcDumperDebug_ptr>(object));
  FREE(object);
}

void hrc_dumper_debug_init(HrcDumperDebug_ptr self, KorvuEnv_ptr env, FILE* stream) {
  hrc_dumper_init(HRC_DUMPER(self), env, stream);
  reinterpret_cast<Object_ptr>(self)->finalize = hrc_dumper_debug_finalize;
  // Only the snippet slot is replaced. The comment, header and annotation slots keep the base
  // stubs, so calling one of them on a debug dumper ends the process.
  HRC_DUMPER(self)->dump_snippet = hrc_dumper_debug_dump_snippet;
}

void hrc_dumper_debug_deinit(HrcDumperDebug_ptr self) {
  hrc_dumper_deinit(HRC_DUMPER(self));
}

HrcDumper_ptr HrcDumperDebug_create(KorvuEnv_ptr env, FILE* stream) {
  HrcDumperDebug_ptr self = ALLOC(HrcDumperDebug_TAG, 1);
  hrc_dumper_debug_init(self, env, stream);
  return HRC_DUMPER(self);
}
