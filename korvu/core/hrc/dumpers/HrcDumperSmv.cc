// The SMV hierarchy dumper.

#include <cstring>
#include <string>

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/hrc/dumpers/HrcDumper_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"

// Writes a hierarchy back as SMV source text. Each snippet is turned into keywords and
// punctuation: the begin flag writes the opening part and the end flag the terminator, so the text
// is right only if the snippets arrive in nesting order. Nodes are printed through the dump_node
// slot after any pending indentation, and variable types through the type slot of the base.
// Decorative headers and syntax errors are written as SMV comments, so they do not affect the
// meaning of the model.
static void smv_node(HrcDumper_ptr self, node_ptr n) {
  hrc_dumper_dump_indent(self);
  self->dump_node(self, n);
}

// Leaves the line open. The header code relies on this: it passes an empty text to get just the
// "-- " prefix and then appends its own content.
void hrc_dumper_smv_dump_comment(HrcDumper_ptr self, const char* text) {
  hrc_dumper_text(self, "-- ");
  hrc_dumper_text(self, text);
}

// Begins with a newline, which ends an open line or leaves a blank one. An empty text gives a
// single rule, any other text is centred between two rules.
void hrc_dumper_smv_dump_header(HrcDumper_ptr self, const char* text) {
  // The rule is as long as columns, 79 by default, and comes after the three characters of the
  // comment prefix.
  const std::string rule(static_cast<size_t>(self->columns), '=');
  hrc_dumper_nl(self);
  self->dump_comment(self, "");
  hrc_dumper_text(self, rule.c_str());
  hrc_dumper_nl(self);
  if (*text == '\0') return;
  self->dump_comment(self, "");
  // For "End of module", 13 characters long, p is (79 - 13 - 3) / 2 = 31, so 30 blanks go before
  // the text.
  const int p = (self->columns - static_cast<int>(strlen(text)) - 3) / 2;
  // A title nearly as wide as the line makes p - 1 zero or negative. The test keeps a negative
  // value from being cast to an enormous string length.
  if (p - 1 > 0) hrc_dumper_text(self, std::string(static_cast<size_t>(p - 1), ' ').c_str());
  hrc_dumper_text(self, text);
  hrc_dumper_nl(self);
  self->dump_comment(self, "");
  hrc_dumper_text(self, rule.c_str());
  hrc_dumper_nl(self);
}

// Does nothing on purpose of the slot: HDS_HRC_TOP calls it each time, and the base stub would end
// the process.
void hrc_dumper_smv_dump_annotations(HrcDumper_ptr) {}

static void smv_end_item(HrcDumper_ptr self, int newlines) {
  hrc_dumper_text(self, ";");
  for (int i = 0; i < newlines; ++i) hrc_dumper_nl(self);
}

// Reads the flags at once, so the data record must not be null. A snippet may carry both flags, in
// which case the begin part is written before the end part in most cases below.
void hrc_dumper_smv_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind, const HrcSnippetData* d) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(self));
  const bool b = (d->flags & HDS_FLAG_BEGIN) != 0;
  const bool e = (d->flags & HDS_FLAG_END) != 0;
  switch (kind) {
    case HDS_HRC_TOP:
      if (b) {
        self->dump_header(self, "");
        self->dump_annotations(self);
      }
      return;
    case HDS_LIST_MODS:
    case HDS_LIST_CONSTRAINTS:
    case HDS_LIST_FAIRNESS:
    case HDS_LIST_SPECS:
    case HDS_COMPILER_INFO:
      return;
    case HDS_MOD:
      if (b) {
        self->dump_header(self, "");
        hrc_dumper_text(self, "MODULE ");
      }
      if (e) self->dump_header(self, "End of module");
      return;
    case HDS_MOD_NAME:
      if (b) {
        smv_node(self, d->first_node);
        // With the suffix on, every module but the root is renamed. The root has no parent and
        // keeps its name, since SMV looks for a module called main.
        if (self->mod_suffix_on && d->node != nullptr && HrcNode_get_parent(d->node) != nullptr) {
          hrc_dumper_text(self, "_hrc");
        }
      }
      return;
    case HDS_LIST_MOD_FORMAL_PARAMS:
      // An empty list writes no parentheses, giving "MODULE main" and not "MODULE main()". The
      // line is still ended below, as the module body has to start on a new one.
      if (!d->is_empty && b) hrc_dumper_text(self, "(");
      if (!d->is_empty && e) hrc_dumper_text(self, ")");
      if (e) hrc_dumper_nl(self);
      return;
    case HDS_MOD_FORMAL_PARAM:
    case HDS_MOD_INSTANCE_ACTUAL_PARAM:
      if (b) {
        smv_node(self, d->first_node);
        if (!d->is_last) hrc_dumper_text(self, ", ");
      }
      return;
    case HDS_LIST_MOD_INSTANCES:
      if (d->is_empty || !b) return;
      // These are the same category numbers as for symbol lists. An instance list has no constants
      // or defines, so 1 and 12 count as errors here.
      switch (d->category) {
        case 2:
          hrc_dumper_text(self, "FROZENVAR");
          break;
        case 4:
          hrc_dumper_text(self, "IVAR");
          break;
        case 3:
          hrc_dumper_text(self, "VAR");
          break;
        default:
          ErrorMgr_internal_error(errmgr, "Unexpected type of list of mod instances");
      }
      hrc_dumper_nl(self);
      return;
    case HDS_MOD_INSTANCE:
      // Only the end part is written here. The name, the module type and the actual parameters
      // come from their own snippets in between, as in "a : cell(x, y);".
      if (e) smv_end_item(self, 1);
      return;
    case HDS_MOD_INSTANCE_VARNAME:
      if (b) smv_node(self, d->first_node);
      return;
    case HDS_MOD_INSTANCE_MODNAME:
      if (b) {
        hrc_dumper_text(self, " : ");
        smv_node(self, d->first_node);
        // No parent test is needed, because a module named as an instance type is never the root.
        // The suffix has to match the one given at the module's own declaration.
        if (self->mod_suffix_on) hrc_dumper_text(self, "_hrc");
      }
      return;
    case HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS:
      // Expects begin and end in separate snippets: one call writes a single bracket.
      if (!d->is_empty) hrc_dumper_text(self, b ? "(" : ")");
      return;
    case HDS_LIST_SYMBOLS:
      if (d->is_empty) return;
      if (b) {
        switch (d->category) {
          case 1:
            hrc_dumper_text(self, "CONSTANTS ");
            // Returns instead of breaking, so the constants follow on the same line as the
            // keyword. The other sections go on to the newline below.
            return;
          case 2:
            hrc_dumper_text(self, "FROZENVAR");
            break;
          case 3:
            hrc_dumper_text(self, "VAR");
            break;
          case 4:
            hrc_dumper_text(self, "IVAR");
            break;
          case 12:
            hrc_dumper_text(self, "DEFINE");
            break;
          default:
            ErrorMgr_internal_error(errmgr, "Unexpected type of list of symbols");
        }
        hrc_dumper_nl(self);
      }
      if (e) {
        if (d->category == 1) {
          // Constants are separated by commas and need one closing semicolon for the whole list.
          // In the other sections each symbol has already ended its own line, so a newline is
          // enough to leave a blank line.
          smv_end_item(self, 2);
        } else {
          hrc_dumper_nl(self);
        }
      }
      return;
    case HDS_SYMBOL:
      if (b) {
        switch (d->category) {
          case 12:
            smv_node(self, d->first_node);
            hrc_dumper_text(self, " := ");
            smv_node(self, d->second_node);
            break;
          case 1:
            smv_node(self, d->first_node);
            break;
          case 2:
          case 3:
          case 4:
            smv_node(self, d->first_node);
            hrc_dumper_text(self, " : ");
            HrcDumper_dump_var_type(self, d->second_node);
            break;
          default:
            ErrorMgr_internal_error(errmgr, "Unexpected symbol type");
        }
      }
      if (e) {
        if (d->category == 1) {
          // The last constant gets no comma, as the list end adds the semicolon after it.
          if (!d->is_last) hrc_dumper_text(self, ", ");
        } else {
          smv_end_item(self, 1);
        }
      }
      return;
    case HDS_LIST_ASSIGNS:
      if (!d->is_empty && b) {
        hrc_dumper_text(self, "ASSIGN");
        hrc_dumper_nl(self);
      }
      return;
    case HDS_ASSIGN_INIT:
    case HDS_ASSIGN_INVAR:
    case HDS_ASSIGN_NEXT:
      if (b) {
        if (kind == HDS_ASSIGN_INIT) hrc_dumper_text(self, "init(");
        if (kind == HDS_ASSIGN_NEXT) hrc_dumper_text(self, "next(");
        smv_node(self, d->first_node);
        // An invariant assignment has no wrapper around the name, so it has no parenthesis to
        // close: "x := v" against "init(x) := v" and "next(x) := v".
        hrc_dumper_text(self, kind == HDS_ASSIGN_INVAR ? " := " : ") := ");
        smv_node(self, d->second_node);
      }
      // The second newline after a next assignment leaves a blank line between groups when the
      // assignments of a variable are sent in the order init, next.
      if (e) smv_end_item(self, kind == HDS_ASSIGN_NEXT ? 2 : 1);
      return;
    case HDS_CONSTRAINT_INIT:
    case HDS_CONSTRAINT_INVAR:
    case HDS_CONSTRAINT_TRANS:
    case HDS_JUSTICE:
      if (b) {
        hrc_dumper_text(self, kind == HDS_CONSTRAINT_INIT    ? "INIT "
                              : kind == HDS_CONSTRAINT_INVAR ? "INVAR "
                              : kind == HDS_CONSTRAINT_TRANS ? "TRANS "
                                                             : "JUSTICE ");
        smv_node(self, d->first_node);
      }
      if (e) smv_end_item(self, 2);
      return;
    case HDS_COMPASSION:
      if (b) {
        hrc_dumper_text(self, "COMPASSION ");
        hrc_dumper_text(self, "(");
        smv_node(self, d->first_node);
        hrc_dumper_text(self, ", ");
        smv_node(self, d->second_node);
        hrc_dumper_text(self, ")");
      }
      if (e) smv_end_item(self, 2);
      return;
    case HDS_SPEC:
      if (b) {
        switch (d->prop_type) {
          case 102:
            hrc_dumper_text(self, "CTLSPEC");
            break;
          case 103:
            hrc_dumper_text(self, "LTLSPEC");
            break;
          case 104:
            hrc_dumper_text(self, "PSLSPEC");
            break;
          case 105:
            hrc_dumper_text(self, "INVARSPEC");
            break;
          case 106:
            hrc_dumper_text(self, "COMPUTE");
            break;
          default:
            ErrorMgr_internal_error(errmgr, "Invalid property type");
        }
        hrc_dumper_text(self, " ");
        // The name is optional: a null first_node gives "CTLSPEC p", a set one "CTLSPEC NAME n :=
        // p".
        if (d->first_node != nullptr) {
          hrc_dumper_text(self, "NAME ");
          smv_node(self, d->first_node);
          hrc_dumper_text(self, " := ");
        }
        smv_node(self, d->second_node);
      }
      if (e) smv_end_item(self, 2);
      return;
    case HDS_LIST_SYNTAX_ERRORS:
      if (d->is_empty) return;
      if (b) self->dump_header(self, "Syntactic Errors");
      if (e) self->dump_header(self, "End of Syntactic Errors");
      return;
    case HDS_ERROR:
      if (b) {
        self->dump_comment(self, "");
        hrc_dumper_text(self, "File ");
        // A null file name stands for input read from standard input.
        hrc_dumper_text(self, d->error_file == nullptr ? "stdin" : d->error_file);
        hrc_dumper_text(self, ": line ");
        hrc_dumper_text(self, std::to_string(d->error_line).c_str());
        hrc_dumper_text(self, ": ");
        if (d->error_token != nullptr) {
          hrc_dumper_text(self, "at token \"");
          hrc_dumper_text(self, d->error_token);
          hrc_dumper_text(self, "\"");
        }
        hrc_dumper_text(self, ": ");
        hrc_dumper_text(self, d->error_message == nullptr ? "" : d->error_message);
        hrc_dumper_nl(self);
      }
      return;
    default:
      // Kinds with no case here fall back to the base, which accepts HDS_PRED or HDS_MIRROR
      // without output and raises an error for HDS_ASSIGN_URGENT.
      hrc_dumper_dump_snippet(self, kind, d);
  }
}

static void hrc_dumper_smv_finalize(Object_ptr object, void*) {
  hrc_dumper_smv_deinit(reinterpret_cast<HrcDumperSmv_ptr>(object));
  FREE(object);
}

// The base init runs first because it fills all slots. The node and variable type slots are left
// as the base sets them.
void hrc_dumper_smv_init(HrcDumperSmv_ptr self, KorvuEnv_ptr env, FILE* stream) {
  HrcDumper_ptr base = HRC_DUMPER(self);
  hrc_dumper_init(base, env, stream);
  reinterpret_cast<Object_ptr>(self)->finalize = hrc_dumper_smv_finalize;
  base->dump_snippet = hrc_dumper_smv_dump_snippet;
  base->dump_comment = hrc_dumper_smv_dump_comment;
  base->dump_header = hrc_dumper_smv_dump_header;
  base->dump_annotations = hrc_dumper_smv_dump_annotations;
}

void hrc_dumper_smv_deinit(HrcDumperSmv_ptr self) {
  hrc_dumper_deinit(HRC_DUMPER(self));
}

HrcDumper_ptr HrcDumperSmv_create(KorvuEnv_ptr env, FILE* stream) {
  HrcDumperSmv_ptr self = ALLOC(HrcDumperSmv_TAG, 1);
  hrc_dumper_smv_init(self, env, stream);
  return HRC_DUMPER(self);
}
