// The XML hierarchy dumper.
//
// Expressions are written with every blank and markup character escaped.
// Module names, variable types and the texts of syntax errors are written as
// they are, except for the five markup characters: a quoted identifier or an
// offending token such as "<" must not break the document.

#include "korvu/core/hrc/dumpers/HrcDumperXml.h"

#include <cstdlib>
#include <string>

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/hrc/dumpers/HrcDumperXml_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"

// Writes a hierarchy as an XML document. A begin snippet opens an element and an end snippet
// closes it, while leaf parts such as names and expressions are written whole. Two ways of
// escaping are used: expressions are printed to a string and fully escaped, while names and types
// are captured from the dumper's slots in a memory buffer and only their markup characters
// replaced. The capture swaps the dumper's stream for a while, so the stream has to be put back on
// every way out. This macro is the source name passed to the buffer check.
#define HRC_DUMPER_XML_SOURCE "korvu/core/hrc/dumpers/HrcDumperXml"

// Takes the stream as an argument and not from a dumper, so the caller can pass the real output
// after a capture. Each byte is looked at once, so an ampersand produced by a replacement is not
// escaped again: "a<b" becomes "a&lt;b".
static void xml_markup_escaped(FILE* out, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    switch (*p) {
      case '&':
        fputs("&amp;", out);
        break;
      case '<':
        fputs("&lt;", out);
        break;
      case '>':
        fputs("&gt;", out);
        break;
      case '"':
        fputs("&quot;", out);
        break;
      case '\'':
        fputs("&apos;", out);
        break;
      default:
        fputc(*p, out);
    }
  }
}

// Runs a writing slot into a buffer and writes its text markup-escaped, so
// that the overrides of dump_node and dump_var_type still apply.
template <typename Write>
static void xml_captured(HrcDumper_ptr self, Write&& write) {
  // Pending blanks must go to the real stream, so they are written before the swap.
  hrc_dumper_dump_indent(self);
  char* text = nullptr;
  size_t size = 0;
  // The memory stream grows as needed. Its text and size are dependable only after a flush or
  // close.
  FILE* buffer = open_memstream(&text, &size);
  if (buffer == nullptr) {
    write();
    return;
  }
  FILE* out = self->stream;
  self->stream = buffer;
  try {
    write();
  } catch (...) {
    // Restoring the stream before passing the exception on matters: otherwise the dumper would
    // keep a pointer to a closed buffer and hrc_dumper_deinit would close it a second time.
    self->stream = out;
    fclose(buffer);
    free(text);
    throw;
  }
  self->stream = out;
  // Closing completes the text and its terminating null, so this has to come before the text is
  // read. The memory then belongs to this function and is released with free.
  fclose(buffer);
  xml_markup_escaped(out, text);
  free(text);
}

// Must not be installed as the dump_var_type slot: the call inside goes through that slot and
// would come back here without end.
void hrc_dumper_xml_dump_var_type(HrcDumper_ptr self, node_ptr type) {
  xml_captured(self, [&] { HrcDumper_dump_var_type(self, type); });
}

// Elements with a missing node still get a line attribute, with the value 0.
static int xml_line(node_ptr n) {
  return n == nullptr ? 0 : node_get_lineno(n);
}

// Adds no newline, so the first child or the text follows on the same line, as in
// "<name>main</name>".
void hrc_dumper_xml_open(HrcDumper_ptr self, const char* name) {
  hrc_dumper_text(self, (std::string("<") + name + ">").c_str());
}

static void xml_open_attr(HrcDumper_ptr self, const char* name, const char* attr,
                          const char* value) {
  char tag[150];
  // snprintf returns the length the full tag would need, even if it was cut to the 150 bytes of
  // the buffer. That is what the check below is given, together with the size.
  const int chars = snprintf(tag, sizeof(tag), "<%s %s=\"%s\">", name, attr, value);
  error_check_buffer_write(chars, sizeof(tag), HRC_DUMPER_XML_SOURCE, __LINE__, __func__);
  hrc_dumper_text(self, tag);
}

void hrc_dumper_xml_open_line(HrcDumper_ptr self, const char* name, int line) {
  xml_open_attr(self, name, "lineno", std::to_string(line).c_str());
}

void hrc_dumper_xml_close(HrcDumper_ptr self, const char* name) {
  hrc_dumper_text(self, (std::string("</") + name + ">").c_str());
  // Line breaks come only after closing tags, and only with indentation on. With it off, the
  // elements run on without breaks.
  if (self->indentation_on) hrc_dumper_nl(self);
}

// A null node still gives the element, with no content, so readers find the tag in any case.
void hrc_dumper_xml_node_element(HrcDumper_ptr self, const char* name, node_ptr node) {
  hrc_dumper_xml_open(self, name);
  hrc_dumper_xml_dump_escaped_node(self, node);
  hrc_dumper_xml_close(self, name);
}

static void xml_text_element(HrcDumper_ptr self, const char* name, const char* text) {
  hrc_dumper_xml_open(self, name);
  // A null text gives an empty element, as for an error without a token.
  if (text != nullptr) {
    hrc_dumper_dump_indent(self);
    xml_markup_escaped(self->stream, text);
  }
  hrc_dumper_xml_close(self, name);
}

// Prints through sprint_node and not through the dump_node slot, so an override of that slot has
// no effect on text written here.
void hrc_dumper_xml_dump_escaped_node(HrcDumper_ptr self, node_ptr node) {
  hrc_dumper_dump_indent(self);
  if (node == nullptr) return;
  char* text = sprint_node(self->printer, node);
  Utils_str_escape_xml_file(text, self->stream);
  // The string made by sprint_node belongs to this function and is released once it has been
  // written.
  FREE(text);
}

void hrc_dumper_xml_dump_comment(HrcDumper_ptr self, const char* text) {
  hrc_dumper_text(self, "<!-- ");
  hrc_dumper_text(self, text);
  hrc_dumper_text(self, " -->");
  if (self->indentation_on) hrc_dumper_nl(self);
}

// The element of a list kind that is written only when the list has items.
static const char* xml_list_element(HrcSnippetKind kind) {
  switch (kind) {
    case HDS_LIST_MODS:
      return "Modules";
    case HDS_LIST_MOD_FORMAL_PARAMS:
      return "FormalParameters";
    case HDS_LIST_MOD_INSTANCES:
      return "ModInstances";
    case HDS_LIST_ASSIGNS:
      return "Assigns";
    case HDS_LIST_CONSTRAINTS:
      return "Constraints";
    case HDS_LIST_FAIRNESS:
      return "Fairness";
    case HDS_LIST_SPECS:
      return "Specs";
    case HDS_COMPILER_INFO:
      return "CompilerInfo";
    case HDS_LIST_SYNTAX_ERRORS:
      return "SyntaxErrors";
    default:
      // Null tells hrc_dumper_xml_dump_snippet that the kind is not a plain list, and it goes on
      // to the item kinds and then to its switch.
      return nullptr;
  }
}

// These kinds share one shape, an element with a line attribute around one or two node elements,
// and are handled together. HDS_COMPASSION is not among them because it has two expressions.
static const char* xml_item_element(HrcSnippetKind kind) {
  switch (kind) {
    case HDS_ASSIGN_INIT:
      return "InitAssign";
    case HDS_ASSIGN_INVAR:
      return "InvarAssign";
    case HDS_ASSIGN_NEXT:
      return "NextAssign";
    case HDS_ASSIGN_URGENT:
      return "UrgentAssign";
    case HDS_CONSTRAINT_INIT:
      return "Init";
    case HDS_CONSTRAINT_INVAR:
      return "Invar";
    case HDS_CONSTRAINT_TRANS:
      return "Trans";
    case HDS_JUSTICE:
      return "Justice";
    default:
      return nullptr;
  }
}

// Writes the complete element, closing tag included, when the symbol begins. The caller therefore
// ignores the end flag for symbols.
static void xml_symbol(HrcDumper_ptr self, const HrcSnippetData* d, ErrorMgr_ptr errmgr) {
  switch (d->category) {
    case 12:
      hrc_dumper_xml_open_line(self, "Define", xml_line(d->first_node));
      hrc_dumper_xml_node_element(self, "name", d->first_node);
      hrc_dumper_xml_node_element(self, "body", d->second_node);
      hrc_dumper_xml_close(self, "Define");
      return;
    case 1:
      hrc_dumper_xml_open_line(self, "Constant", xml_line(d->first_node));
      hrc_dumper_xml_node_element(self, "name", d->first_node);
      hrc_dumper_xml_close(self, "Constant");
      return;
    case 2:
    case 3:
    case 4:
      // Frozen, state and input variables all become a Var element. What tells them apart is the
      // enclosing FrozenVars, StateVars or InputVars element.
      hrc_dumper_xml_open_line(self, "Var", xml_line(d->first_node));
      hrc_dumper_xml_node_element(self, "name", d->first_node);
      hrc_dumper_xml_open(self, "type");
      xml_captured(self, [&] { HrcDumper_dump_var_type(self, d->second_node); });
      hrc_dumper_xml_close(self, "type");
      hrc_dumper_xml_close(self, "Var");
      return;
    default:
      ErrorMgr_internal_error(errmgr, "Unexpected symbol type");
  }
}

static const char* xml_prop_type(int prop_type, ErrorMgr_ptr errmgr) {
  switch (prop_type) {
    case 102:
      return "CTL";
    case 103:
      return "LTL";
    case 104:
      return "PSL";
    case 105:
      return "INVAR";
    case 106:
      return "COMPUTE";
    default:
      ErrorMgr_internal_error(errmgr, "Invalid property type");
  }
}

// Tries the two name tables first and leaves the kinds with a form of their own to the switch. The
// data record must not be null.
void hrc_dumper_xml_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind, const HrcSnippetData* d) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(self));
  const bool b = (d->flags & HDS_FLAG_BEGIN) != 0;
  const bool e = (d->flags & HDS_FLAG_END) != 0;
  auto element = [&](const char* name) {
    if (b) hrc_dumper_xml_open(self, name);
    if (e) hrc_dumper_xml_close(self, name);
  };
  if (const char* list = xml_list_element(kind)) {
    // An empty list leaves no trace in the document, neither opening nor closing tag, so is_empty
    // must be the same in the begin and end snippets.
    if (!d->is_empty) element(list);
    return;
  }
  if (const char* item = xml_item_element(kind)) {
    if (b) {
      hrc_dumper_xml_open_line(self, item, xml_line(d->first_node));
      // Assignments have a name and a value, the other items a single expression in first_node. In
      // both cases the line number is that of first_node.
      if (kind == HDS_ASSIGN_INIT || kind == HDS_ASSIGN_INVAR || kind == HDS_ASSIGN_NEXT ||
          kind == HDS_ASSIGN_URGENT) {
        hrc_dumper_xml_node_element(self, "name", d->first_node);
        hrc_dumper_xml_node_element(self, "value", d->second_node);
      } else {
        hrc_dumper_xml_node_element(self, "expr", d->first_node);
      }
    }
    if (e) hrc_dumper_xml_close(self, item);
    return;
  }
  switch (kind) {
    case HDS_HRC_TOP:
      if (b) xml_open_attr(self, "SmvHRC", "xmlns", HRC_DUMPER_XML_NAMESPACE);
      if (e) hrc_dumper_xml_close(self, "SmvHRC");
      return;
    case HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS:
      // Unlike the lists above, this element is written even when the list is empty, so an
      // instance without arguments still has an ActualParameters element.
      element("ActualParameters");
      return;
    case HDS_LIST_SYMBOLS: {
      if (d->is_empty) return;
      const char* name = d->category == 1    ? "Constants"
                         : d->category == 2  ? "FrozenVars"
                         : d->category == 3  ? "StateVars"
                         : d->category == 4  ? "InputVars"
                         : d->category == 12 ? "Defines"
                                             : nullptr;
      // Has to come before the call to element, which builds a string from the name and cannot
      // take null.
      if (name == nullptr) ErrorMgr_internal_error(errmgr, "Unexpected type of list of symbols");
      element(name);
      return;
    }
    case HDS_MOD:
      // For a module, second_node is not a tree node but the line number packed into a pointer, so
      // it must not be dereferenced.
      if (b) hrc_dumper_xml_open_line(self, "Module", NODE_TO_INT(d->second_node));
      if (e) hrc_dumper_xml_close(self, "Module");
      return;
    case HDS_MOD_INSTANCE:
      if (b) hrc_dumper_xml_open_line(self, "ModInstance", xml_line(d->first_node));
      if (e) hrc_dumper_xml_close(self, "ModInstance");
      return;
    case HDS_MOD_NAME:
      if (b) {
        hrc_dumper_xml_open(self, "name");
        // Goes through the dump_node slot, so an override applies, and escapes markup characters
        // only. The names in the instance snippets below are fully escaped instead.
        xml_captured(self, [&] { self->dump_node(self, d->first_node); });
        if (self->mod_suffix_on && d->node != nullptr && HrcNode_get_parent(d->node) != nullptr) {
          // Appended before the closing tag, so the suffix is part of the name. The root has no
          // parent and does not get it.
          hrc_dumper_text(self, "_hrc");
        }
      }
      if (e) hrc_dumper_xml_close(self, "name");
      return;
    case HDS_MOD_INSTANCE_VARNAME:
    case HDS_MOD_INSTANCE_MODNAME:
    case HDS_MOD_INSTANCE_ACTUAL_PARAM: {
      const char* name = kind == HDS_MOD_INSTANCE_VARNAME   ? "name"
                         : kind == HDS_MOD_INSTANCE_MODNAME ? "type"
                                                            : "value";
      if (b) {
        hrc_dumper_xml_open(self, name);
        hrc_dumper_xml_dump_escaped_node(self, d->first_node);
        if (kind == HDS_MOD_INSTANCE_MODNAME && self->mod_suffix_on) hrc_dumper_text(self, "_hrc");
      }
      if (e) hrc_dumper_xml_close(self, name);
      return;
    }
    case HDS_MOD_FORMAL_PARAM:
      if (b) {
        hrc_dumper_xml_open(self, "FormalParameter");
        hrc_dumper_xml_node_element(self, "name", d->first_node);
        // Here second_node is the type of the parameter. If it is null the type element is written
        // empty.
        hrc_dumper_xml_node_element(self, "type", d->second_node);
      }
      if (e) hrc_dumper_xml_close(self, "FormalParameter");
      return;
    case HDS_SYMBOL:
      if (b) xml_symbol(self, d, errmgr);
      return;
    case HDS_COMPASSION:
      if (b) {
        hrc_dumper_xml_open_line(self, "Compassion", xml_line(d->first_node));
        hrc_dumper_xml_node_element(self, "expr1", d->first_node);
        hrc_dumper_xml_node_element(self, "expr2", d->second_node);
      }
      if (e) hrc_dumper_xml_close(self, "Compassion");
      return;
    case HDS_SPEC:
      if (b) {
        const char* type = xml_prop_type(d->prop_type, errmgr);
        // The line comes from the property expression, not from the name, which may be null for an
        // unnamed property.
        hrc_dumper_xml_open_line(self, "Spec", xml_line(d->second_node));
        hrc_dumper_xml_node_element(self, "name", d->first_node);
        xml_text_element(self, "proptype", type);
        hrc_dumper_xml_node_element(self, "expr", d->second_node);
      }
      if (e) hrc_dumper_xml_close(self, "Spec");
      return;
    case HDS_ERROR:
      if (b) {
        hrc_dumper_xml_open(self, "Error");
        // A null file name gives an empty element here, where the SMV dumper writes "stdin".
        xml_text_element(self, "filename", d->error_file);
        xml_text_element(self, "lineno", std::to_string(d->error_line).c_str());
        xml_text_element(self, "token", d->error_token);
        xml_text_element(self, "message", d->error_message);
      }
      if (e) hrc_dumper_xml_close(self, "Error");
      return;
    default:
      hrc_dumper_dump_snippet(self, kind, d);
  }
}

static void hrc_dumper_xml_finalize(Object_ptr object, void*) {
  hrc_dumper_xml_deinit(reinterpret_cast<HrcDumperXml_ptr>(object));
  FREE(object);
}

// The header and annotation slots keep the base stubs that end the process. The snippet code here
// does not use them, and nothing else may call them on this dumper.
void hrc_dumper_xml_init(HrcDumperXml_ptr self, KorvuEnv_ptr env, FILE* stream) {
  HrcDumper_ptr base = HRC_DUMPER(self);
  hrc_dumper_init(base, env, stream);
  reinterpret_cast<Object_ptr>(self)->finalize = hrc_dumper_xml_finalize;
  base->dump_snippet = hrc_dumper_xml_dump_snippet;
  base->dump_comment = hrc_dumper_xml_dump_comment;
}

void hrc_dumper_xml_deinit(HrcDumperXml_ptr self) {
  hrc_dumper_deinit(HRC_DUMPER(self));
}

HrcDumper_ptr HrcDumperXml_create(KorvuEnv_ptr env, FILE* stream) {
  HrcDumperXml_ptr self = ALLOC(HrcDumperXml_TAG, 1);
  hrc_dumper_xml_init(self, env, stream);
  return HRC_DUMPER(self);
}
