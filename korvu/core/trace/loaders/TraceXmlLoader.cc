/*
 * Reads a trace from an XML file by feeding libxml2 in chunks and filling the trace from SAX
 * callbacks. An opening tag sets the section and moves the current step forward; a closing value
 * tag parses the collected name and text as an assignment and stores it. Problems only set flags
 * on the loader, which the read loop checks after each chunk, so handlers may still run after an
 * error. Loop marks are collected on the way and applied once the trace is complete. The parser
 * line and input file of the environment are borrowed during a load and put back afterwards.
 */
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "korvu/core/node/node_env.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/trace/Trace_private.h"
#include "korvu/core/trace/loaders/TraceXmlLoader_private.h"
#include "korvu/core/trace/plugins/TraceXmlDumper.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"

#define TRACE_XML_READ_SIZE 32768

// Goes through the trace, so it works only during a load, while self->trace is set. The load
// function itself takes the environment from the symbol table.
static KorvuEnv_ptr env_of(TraceXmlLoader_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self->trace));
}

// Copies the printed text into a string and frees the original, so callers have nothing to
// release; a null text becomes an empty string.
static std::string loader_sprint(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string result = text != nullptr ? text : "";
  FREE(text);
  return result;
}

// Attribute names are matched as prefixes of the given name.
static bool attr_is(const char* given, const char* name) {
  // With the name "desc", a given "description" matches but "des" does not.
  return strncmp(given, name, strlen(name)) == 0;
}

// A decimal attribute value; false when it is not one whole int.
static bool decimal(const char* text, int* out) {
  // strtol sets errno on overflow but never clears it, so an old value would make a good number
  // fail.
  errno = 0;
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  // Refuses text without digits, values beyond long, and values that fit a long but not an int,
  // where long is the wider type.
  if (end == text || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n') ++end;
  // Only blanks, tabs and newlines may follow the digits: "12 " gives 12, "12a" is refused.
  if (*end != '\0') return false;
  *out = static_cast<int>(v);
  return true;
}

// Appends to a bounded buffer; past its capacity the load fails rather
// than reading a cut name or value.
static void append_bounded(TraceXmlLoader_ptr self, std::string& buffer, const char* text,
                           size_t length) {
  // Filling the buffer exactly to its capacity is still allowed. A piece that does not fit is
  // dropped whole, and the flag stays set until the next load; it is tested when a value element
  // closes.
  if (buffer.size() + length > TRACE_XML_BUFFER_SIZE) {
    self->overflow = true;
    return;
  }
  buffer.append(text, length);
}

// ---------------------------------------------------------------------------
// Reports

// Every message of a load names the file and the line the XML parser has
// reached, so that a refused trace can be mended by hand.
static int xml_line(TraceXmlLoader_ptr self) {
  // Without a parser there is no position, and the line is given as 0.
  return self->parser != nullptr ? xmlSAX2GetLineNumber(self->parser) : 0;
}

// Prints the start of a line without a newline; the caller's message completes it.
static void print_where(TraceXmlLoader_ptr self) {
  StreamMgr_print_error(node_env_streams(env_of(self)), "file %s: line %d: ", self->file_name,
                        xml_line(self));
}

void trace_xml_loader_missing_attribute(TraceXmlLoader_ptr self, const char* element,
                                        const char* attribute) {
  print_where(self);
  StreamMgr_print_error(node_env_streams(env_of(self)),
                        "missing attribute \"%s\" in element <%s>\n", attribute, element);
  // Does not stop the parser. The flag makes later handlers hold back, and the read loop gives up
  // after the current chunk.
  self->error = true;
}

static const char* current_section(TraceXmlLoader_ptr self) {
  const char* name = TraceXmlTag_to_string(static_cast<TraceXmlTag>(self->element));
  // Outside a section the element is -1. The name goes to a %s format, so null must not get
  // through.
  return name != nullptr ? name : "(none)";
}

// Reports a symbol once per load, whatever the reason, so a symbol repeated at each step does not
// flood the output. `halt` picks the word "Error" or "Warning" and nothing else; failing the load
// is left to the caller.
static void report(TraceXmlLoader_ptr self, node_ptr symbol, const std::string& what, bool halt) {
  if (self->reported.count(symbol) != 0) return;
  self->reported.insert(symbol);
  KorvuEnv_ptr env = env_of(self);
  print_where(self);
  StreamMgr_print_error(node_env_streams(env), "%s: %s'%s' is in section %s (time %d).\n",
                        halt ? "Error" : "Warning", what.c_str(),
                        loader_sprint(env, symbol).c_str(), current_section(self), self->time);
  StreamMgr_print_error(node_env_streams(env), "(Each symbol is reported only once)\n\n");
}

// ---------------------------------------------------------------------------
// Values

// A name as the symbol table holds it: top-level identifiers under a DOT
// with no context, dotted and indexed names rebuilt part by part.
static node_ptr flatten_name(KorvuEnv_ptr env, node_ptr n) {
  // Works by recursion on the left part. The atom a becomes DOT(null, a), and a DOT over the atoms
  // a and b becomes DOT(DOT(null, a), b). Nodes are looked up in the node manager and not built
  // loose, so that the result can be found by pointer.
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  if (n == nullptr) return nullptr;
  switch (node_get_type(n)) {
    case ATOM:
      return NodeMgr_find_node(nodes, DOT, nullptr, NodeMgr_find_atom(nodes, n));
    case NUMBER:
      return NodeMgr_find_node(nodes, NUMBER, car(n), nullptr);
    case DOT:
      return NodeMgr_find_node(nodes, DOT, flatten_name(env, car(n)),
                               NodeMgr_find_atom(nodes, cdr(n)));
    case ARRAY: {
      node_ptr index = cdr(n);
      // A negative index arrives as a minus over a number: a[-1] has UMINUS(NUMBER 1), which is
      // folded into NUMBER -1. An index of some other shape is kept as parsed.
      if (index != nullptr && node_get_type(index) == UMINUS && car(index) != nullptr &&
          node_get_type(car(index)) == NUMBER) {
        index =
            NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(-NODE_TO_INT(car(car(index)))), nullptr);
      } else if (index != nullptr && node_get_type(index) == NUMBER) {
        index = NodeMgr_find_node(nodes, NUMBER, car(index), nullptr);
      }
      return NodeMgr_find_node(nodes, ARRAY, flatten_name(env, car(n)), index);
    }
    default:
      // Other operators keep their type and have both sides rebuilt; the null check at the top
      // ends the recursion.
      return NodeMgr_find_node(nodes, node_get_type(n), flatten_name(env, car(n)),
                               flatten_name(env, cdr(n)));
  }
}

static node_ptr normalize(KorvuEnv_ptr env, node_ptr n) {
  MasterNormalizer_ptr normalizer = node_env_normalizer(env);
  // An environment without a normalizer is accepted, and the node is then used as it is.
  return normalizer != nullptr ? MasterNormalizer_normalize_node(normalizer, n) : n;
}

// A value that names nothing is reported by the flattener at the parser's
// line: the line of the XML element it was read from.
static node_ptr flatten_value(TraceXmlLoader_ptr self, node_ptr value) {
  KorvuEnv_ptr env = env_of(self);
  korvu_yylineno = xml_line(self);
  // Without a flattener in the environment the value is normalized as it was parsed, and its names
  // are not resolved.
  if (KorvuEnv_has_value(env, ENV_FLATTENER)) {
    value = Compile_FlattenSexp(self->trace->st, value, nullptr);
  }
  return normalize(env, value);
}

// Parses the text with the lax option switched on and gives 0 on success. The option belongs to
// the whole environment, so its old value is put back afterwards.
int trace_xml_loader_parse(TraceXmlLoader_ptr self, const char* text, node_ptr* out) {
  KorvuEnv_ptr env = env_of(self);
  OptsHandler_ptr opts = node_env_options(env);
  const bool lax = OptsHandler_get_bool_option_value(opts, OPT_PARSER_IS_LAX);
  OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, true);
  // Begins as a failure, so an error raised inside the parser, which leaves it unassigned, is not
  // taken for success.
  int status = 1;
  // Read at the element's line, which the parsed nodes carry.
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    // The protection also keeps a raised error from jumping past the line that restores the
    // option.
    status = Parser_ReadSimpExprFromStringAt(env, text, xml_line(self), out);
  });
  OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, lax);
  return status;
}

// The parser's first complaint about the text just read, at the element's
// file and line.
static void report_syntax_error(TraceXmlLoader_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  const char* token = nullptr;
  const char* message = nullptr;
  node_ptr errors = Parser_get_syntax_errors_list(env);
  // Only the head of the list is shown. Without an entry both pointers stay null and the defaults
  // below are printed.
  if (errors != nullptr && car(errors) != nullptr) {
    Parser_get_syntax_error(car(errors), nullptr, nullptr, &token, &message);
  }
  print_where(self);
  StreamMgr_print_error(node_env_streams(env), "at token \"%s\": %s\n",
                        token != nullptr ? token : "",
                        message != nullptr ? message : "syntax error");
}

// Parses "name = text" (or "name in { text }" for a list); false when the
// text is no assignment.
static bool parse_assignment(TraceXmlLoader_ptr self, node_ptr* symbol, node_ptr* value) {
  KorvuEnv_ptr env = env_of(self);
  // A comma decides the form: name x with text "1, 2" is read as "x in { 1, 2 }", with text "1" as
  // "x = 1".
  const bool set = self->text.find(',') != std::string::npos;
  std::string source =
      set ? self->name + " in { " + self->text + " }" : self->name + " = " + self->text;
  node_ptr parsed = nullptr;
  if (trace_xml_loader_parse(self, source.c_str(), &parsed) != 0) {
    report_syntax_error(self);
    return false;
  }
  // SIMPWFF(CONTEXT(context, relation)): check the shape before using it.
  if (parsed == nullptr || node_get_type(parsed) != SIMPWFF) return false;
  node_ptr ctx = car(parsed);
  if (ctx == nullptr || node_get_type(ctx) != CONTEXT) return false;
  node_ptr rel = cdr(ctx);
  // The "=" form gives EQUAL and the set form SETIN; in both the name is on the left and the value
  // on the right.
  if (rel == nullptr || (node_get_type(rel) != EQUAL && node_get_type(rel) != SETIN)) return false;
  if (car(rel) == nullptr || cdr(rel) == nullptr) return false;
  *symbol = normalize(env, flatten_name(env, car(rel)));
  *value = flatten_value(self, cdr(rel));
  return true;
}

static void store_value(TraceXmlLoader_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  Trace_ptr trace = self->trace;
  node_ptr symbol, value;
  // Symbol and value are set only when this returns true, so nothing below may run after a
  // failure.
  if (!parse_assignment(self, &symbol, &value)) {
    self->error = true;
    return;
  }
  // Function values belong to the whole trace, so neither the current step nor the symbol's
  // section matters here. A conflicting second value is a warning or an error depending on
  // halt_if_undef.
  if (self->element == TRACE_XML_RIGID_TAG) {
    if (!Trace_rigidfunctions_put_value(trace, symbol, value)) {
      print_where(self);
      StreamMgr_print_error(node_env_streams(env),
                            "%s: multiple inconsistent assignement for function '%s' in section "
                            "%s.\n",
                            self->halt_if_undef ? "Error" : "Warning",
                            loader_sprint(env, symbol).c_str(), current_section(self));
      if (self->halt_if_undef) self->error = true;
    }
    return;
  }
  TraceSection section;
  unsigned slot;
  // A symbol the trace does not know is left out with a warning, and the load goes on unless
  // halt_if_undef is set.
  if (!trace_symbol_fwd_lookup(trace, symbol, &section, &slot)) {
    report(self, symbol, "undefined symbol ", self->halt_if_undef);
    if (self->halt_if_undef) self->error = true;
    return;
  }
  int wanted;
  // Turns the section the trace keeps the symbol in into the XML element it should have come from;
  // what is neither state nor input kind counts as combinatorial.
  switch (section) {
    case TRACE_SECTION_FROZEN_VAR:
    case TRACE_SECTION_STATE_VAR:
    case TRACE_SECTION_STATE_DEFINE:
      wanted = TRACE_XML_STATE_TAG;
      break;
    case TRACE_SECTION_INPUT_VAR:
    case TRACE_SECTION_INPUT_DEFINE:
      wanted = TRACE_XML_INPUT_TAG;
      break;
    default:
      wanted = TRACE_XML_COMB_TAG;
      break;
  }
  TraceIter at = self->step;
  // A misplaced symbol is moved to the step it must have meant. Inputs and combinatorial values of
  // step k lead into state k, so a state symbol found among them goes to step k - 1, or stays if k
  // is the first step. An input or combinatorial symbol found in state k goes to step k + 1.
  if (self->element != wanted) {
    const int category = SymbTable_get_symbol_category(trace->st, symbol);
    report(self, symbol, std::string(trace_symb_category_to_string(category)) + " ",
           self->halt_if_wrong_section);
    if (self->halt_if_wrong_section) {
      self->error = true;
      return;
    }
    if (wanted == TRACE_XML_STATE_TAG) {
      if (TraceIter_get_prev(at) != nullptr) at = TraceIter_get_prev(at);
    } else if (self->element == TRACE_XML_STATE_TAG) {
      // The missing next step is created early. self->step stays where it is, and move_to_time
      // later walks onto the step made here.
      at = TraceIter_get_next(at) != nullptr ? TraceIter_get_next(at) : Trace_append_step(trace);
    }
  }
  // A value the trace refuses fails the load whatever the halt flags say.
  if (!Trace_step_put_value(trace, at, symbol, value)) self->error = true;
}

// ---------------------------------------------------------------------------
// SAX handlers; no error-manager error may leave them through libxml2.

template <typename F>
static void guarded(TraceXmlLoader_ptr self, F&& body) {
  // libxml2 is C code, and an exception must not unwind through its frames. The error is turned
  // into flags and the parser is stopped; `raised` tells the read loop that the parser's last
  // error comes from this stop and not from the XML text.
  try {
    body();
  } catch (const ErrorMgrRecovery&) {
    self->error = true;
    self->raised = true;
    xmlStopParser(self->parser);
  }
}

static void move_to_time(TraceXmlLoader_ptr self, int t) {
  // Time may stand still but not run back: a state and its inputs can share an id, but after time
  // 3 an id of 2 is refused. As time starts at 1, so is an id of 0.
  if (t < self->time) {
    print_where(self);
    StreamMgr_print_error(node_env_streams(env_of(self)),
                          "Invalid time : <%d> detected in XML File\n", t);
    self->error = true;
    return;
  }
  while (self->time < t) {
    ++self->time;
    // A step may already exist when a misplaced value created it, so appending is only the second
    // choice. From time 1 to id 3 the loop runs twice and ends on the third step.
    TraceIter next = TraceIter_get_next(self->step);
    self->step = next != nullptr ? next : Trace_append_step(self->trace);
  }
}

// Starts each element with empty buffers, so text and name never carry over from the element
// before. `t` begins as the current time; an element without an id therefore does not move the
// step.
static void tag_begin(void* data, const xmlChar* xname, const xmlChar** attrs) {
  TraceXmlLoader_ptr self = static_cast<TraceXmlLoader_ptr>(data);
  guarded(self, [&] {
    const char* name = reinterpret_cast<const char*>(xname);
    int t = self->time;
    self->name.clear();
    self->text.clear();
    self->collecting = false;
    const TraceXmlTag tag = TraceXmlTag_from_string(name);
    auto each_attr = [&](auto&& f) {
      // libxml2 passes names and values in turn, ended by a null name, and a null array when the
      // element has no attributes.
      for (int k = 0; attrs != nullptr && attrs[k] != nullptr; k += 2) {
        f(reinterpret_cast<const char*>(attrs[k]),
          attrs[k + 1] != nullptr ? reinterpret_cast<const char*>(attrs[k + 1]) : "");
      }
    };
    switch (tag) {
      case TRACE_XML_CNTX_TAG:
        each_attr([&](const char* a, const char* v) {
          int type;
          if (attr_is(a, "type") && decimal(v, &type)) {
            // A number that names no trace type is ignored, as a type that
            // is no number is: the trace stays of unspecified type.
            if (type >= TRACE_TYPE_UNSPECIFIED && type <= TRACE_TYPE_INDUCTION)
              Trace_set_type(self->trace, static_cast<TraceType>(type));
          } else if (attr_is(a, "desc")) {
            Trace_set_desc(self->trace, v);
          }
        });
        break;
      case TRACE_XML_NODE_TAG:
        break;
      case TRACE_XML_STATE_TAG:
      case TRACE_XML_COMB_TAG:
      case TRACE_XML_INPUT_TAG:
        each_attr([&](const char* a, const char* v) {
          // On success the number is already in `t`, and the move happens after the switch. On
          // failure the error flag prevents the move.
          if (attr_is(a, "id") && !decimal(v, &t)) {
            print_where(self);
            StreamMgr_print_error(node_env_streams(env_of(self)),
                                  "Invalid time : <%s> detected in XML File\n", v);
            self->error = true;
          }
        });
        // Remembered until the closing tag, as the value elements inside have no section of their
        // own.
        self->element = tag;
        break;
      case TRACE_XML_VALUE_TAG: {
        self->collecting = true;
        bool named = false;
        each_attr([&](const char* a, const char* v) {
          if (attr_is(a, "variable") || attr_is(a, "function")) {
            named = true;
            self->name.clear();
            append_bounded(self, self->name, v, strlen(v));
          }
        });
        // Without its name the value would be read as a bare expression.
        if (!named && !self->error) {
          trace_xml_loader_missing_attribute(
              self, name, self->element == TRACE_XML_RIGID_TAG ? "function" : "variable");
        }
        break;
      }
      case TRACE_XML_LOOPS_TAG:
        self->collecting = true;
        self->element = tag;
        break;
      case TRACE_XML_RIGID_TAG:
        self->element = tag;
        break;
      default:
        // Only the first problem is reported: the load fails already.
        if (self->error) return;
        // The hook may take over a tag this loader does not know. A true result means it was
        // handled, and time is left alone; with no hook set, the tag is an error.
        if (self->invalid_start_tag != nullptr &&
            self->invalid_start_tag(self, name, reinterpret_cast<const char**>(attrs))) {
          return;
        }
        print_where(self);
        StreamMgr_print_error(node_env_streams(env_of(self)),
                              "Invalid TAG : <%s> Encountered in XML File\n", name);
        self->error = true;
        return;
    }
    if (!self->error) move_to_time(self, t);
  });
}

// The parser may deliver one text in several pieces, for instance at a chunk border, so pieces are
// appended. `ch` is not null-terminated, and only `length` bytes belong to it.
static void characters(void* data, const xmlChar* ch, int length) {
  TraceXmlLoader_ptr self = static_cast<TraceXmlLoader_ptr>(data);
  if (self->collecting && length > 0) {
    append_bounded(self, self->text, reinterpret_cast<const char*>(ch),
                   static_cast<size_t>(length));
  }
}

// Splits the text at commas and keeps the positive whole numbers; other parts are skipped
// silently. "2,x,5" gives 2 and 5. Whether a number names a step is checked after the file has
// been read, when the step count is known.
static void read_loops(TraceXmlLoader_ptr self) {
  size_t start = 0;
  // Start may equal the size: after "2," one last empty part is read, which is no number, and the
  // loop ends.
  while (start <= self->text.size()) {
    size_t comma = self->text.find(',', start);
    std::string part =
        self->text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int n;
    if (decimal(part.c_str(), &n) && n > 0) self->loops.push_back(n);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

static void tag_end(void* data, const xmlChar* xname) {
  TraceXmlLoader_ptr self = static_cast<TraceXmlLoader_ptr>(data);
  guarded(self, [&] {
    const char* name = reinterpret_cast<const char*>(xname);
    switch (TraceXmlTag_from_string(name)) {
      case TRACE_XML_CNTX_TAG:
      case TRACE_XML_NODE_TAG:
        break;
      case TRACE_XML_STATE_TAG:
      case TRACE_XML_COMB_TAG:
      case TRACE_XML_INPUT_TAG:
      case TRACE_XML_RIGID_TAG:
        // Leaving a section returns to "no section", so a later value is not credited to the one
        // just closed.
        self->element = -1;
        break;
      case TRACE_XML_LOOPS_TAG:
        read_loops(self);
        self->element = -1;
        break;
      case TRACE_XML_VALUE_TAG:
        // Tested before the value is used, as the buffer lacks the piece that did not fit.
        if (self->overflow) {
          print_where(self);
          StreamMgr_print_error(node_env_streams(env_of(self)),
                                "Error: value too long in XML File (more than %d characters)\n",
                                TRACE_XML_BUFFER_SIZE);
          self->error = true;
        }
        // After an earlier error the name or step may be wrong, so nothing more is stored.
        if (!self->error) store_value(self);
        break;
      default:
        // The load fails already: the opening tag was reported as invalid,
        // or an earlier error is pending.
        if (self->error) break;
        if (self->invalid_end_tag != nullptr && self->invalid_end_tag(self, name)) break;
        self->error = true;
        ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                                "trace_xml_loader_tag_end: unknown tag '%s'\n", name);
    }
    // Text between elements, such as indentation, is ignored from here on.
    self->collecting = false;
  });
}

// Keeps libxml2 from printing its own messages; the read loop reports the parser's last error with
// its line.
static void silent(void*, const char*, ...) {}

// ---------------------------------------------------------------------------
// Loading

Trace_ptr trace_xml_loader_load(TraceLoader_ptr loader, SymbTable_ptr st, NodeList_ptr symbols) {
  TraceXmlLoader_ptr self = reinterpret_cast<TraceXmlLoader_ptr>(loader);
  // Taken from the symbol table because self->trace is not set yet.
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  OptsHandler_ptr opts = node_env_options(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  // Must come before fopen, which on some platforms opens a directory for reading without
  // complaint.
  if (ErrorMgr_report_directory(errmgr, self->file_name)) return nullptr;
  FILE* file = fopen(self->file_name, "r");
  if (file == nullptr) return nullptr;

  xmlSAXHandler sax;
  // Handlers left null are skipped by libxml2. The zeroed marker field also selects the older SAX1
  // interface, which is what makes it call startElement and endElement.
  memset(&sax, 0, sizeof(sax));
  sax.startElement = tag_begin;
  sax.endElement = tag_end;
  sax.characters = characters;
  sax.warning = silent;
  sax.error = silent;
  sax.fatalError = silent;
  self->parser = xmlCreatePushParserCtxt(&sax, self, nullptr, 0, self->file_name);

  // The factory is a slot, so an extending loader can supply its own trace. The new trace already
  // has a first step, which matches time 1 below.
  self->trace =
      self->factory(st, "(no description available)", TRACE_TYPE_UNSPECIFIED, symbols, false);
  self->step = Trace_first_iter(self->trace);
  self->time = 1;
  self->element = -1;
  // State left by an earlier load is cleared, so one loader can be used several times.
  self->error = false;
  self->raised = false;
  self->overflow = false;
  self->collecting = false;
  self->loops.clear();
  self->reported.clear();

  const int saved_line = korvu_yylineno;
  // The name is copied because the option is about to be overwritten; null records that no input
  // file was set.
  char* saved_input = get_input_file(opts) != nullptr ? util_strsav(get_input_file(opts)) : nullptr;
  korvu_yylineno = -1;
  set_input_file(opts, self->file_name);
  Logger_vlog(node_env_logger(env), opts, 4, "xml parser ready\n");

  bool failed = false;
  // An error raised inside ends this block only, so the cleanup and the restoring below still run.
  bool ok = ErrorMgr_protect(errmgr, [&] {
    std::vector<char> chunk(TRACE_XML_READ_SIZE);
    for (;;) {
      size_t n = fread(chunk.data(), 1, chunk.size(), file);
      // Zero bytes mean either the end of the file or a failed read, and ferror tells them apart.
      if (n == 0 && ferror(file)) {
        StreamMgr_print_error(node_env_streams(env), "I/O Error occurred while reading file '%s'\n",
                              self->file_name);
        failed = true;
        return;
      }
      int rc = 0;
      bool fed = ErrorMgr_protect(errmgr, [&] {
        // The empty last read is passed on with the terminate flag set, which lets libxml2
        // complain about elements that were never closed.
        rc = xmlParseChunk(self->parser, chunk.data(), static_cast<int>(n), n == 0 ? 1 : 0);
      });
      // A well-formed document gives rc 0 even when a handler refused its contents, so the
      // loader's own flag has to be checked too.
      if (rc != 0 || !fed || self->error) {
        const xmlError* last = xmlCtxtGetLastError(self->parser);
        if (last != nullptr && last->message != nullptr && !self->raised) {
          // No newline in the format, since libxml2 messages bring their own.
          StreamMgr_print_error(node_env_streams(env), "At line %d: %s", last->line, last->message);
        }
        failed = true;
        return;
      }
      if (n == 0) return;
    }
  });
  failed = failed || !ok;

  Trace_ptr result = nullptr;
  if (!failed) {
    result = self->trace;
    Trace_freeze(result);
    // The length counts transitions: with length 2 the steps are 1 to 3, so loop number 3 is
    // marked and 4 is ignored.
    const unsigned steps = Trace_get_length(result) + 1;
    for (int k : self->loops) {
      // A loop number past the last step names no step: it is ignored.
      if (static_cast<unsigned>(k) <= steps) {
        Trace_step_force_loopback(result, Trace_ith_iter(result, static_cast<unsigned>(k)));
      }
    }
  } else {
    Trace_destroy(self->trace);
  }
  // The trace now belongs to the caller or is gone, so the loader must not keep it. env_of() stops
  // working here, and the code below uses the local `env`.
  self->trace = nullptr;
  self->step = nullptr;

  Logger_vlog(node_env_logger(env), opts, 4, "xml parser reset\n");
  self->element = -1;
  self->error = false;
  xmlFreeParserCtxt(self->parser);
  self->parser = nullptr;
  korvu_yylineno = saved_line;
  if (saved_input != nullptr) {
    set_input_file(opts, saved_input);
    FREE(saved_input);
  } else {
    reset_input_file(opts);
  }
  fclose(file);
  return result;
}

static void trace_xml_loader_finalize(Object_ptr object, void*) {
  TraceXmlLoader_ptr self = reinterpret_cast<TraceXmlLoader_ptr>(object);
  trace_xml_loader_deinit(self);
  // The record is created with new and holds C++ members whose destructors have to run, so it is
  // deleted and not given to FREE.
  delete self;
}

void trace_xml_loader_init(TraceXmlLoader_ptr self, const char* file, bool halt_if_undef,
                           bool halt_if_wrong_section) {
  // Must run first, as it installs the aborting defaults for finalize and load that the next lines
  // replace.
  trace_loader_init(TRACE_LOADER(self), "TRACE XML LOADER");
  OBJECT(self)->finalize = trace_xml_loader_finalize;
  TRACE_LOADER(self)->load = trace_xml_loader_load;
  self->file_name = util_strsav(file);
  self->halt_if_undef = halt_if_undef;
  self->halt_if_wrong_section = halt_if_wrong_section;
  self->parser = nullptr;
  self->trace = nullptr;
  self->step = nullptr;
  self->time = 1;
  self->element = -1;
  self->collecting = false;
  self->error = false;
  self->raised = false;
  self->overflow = false;
  // With both hooks null, unknown tags are errors; a loader that extends this one sets them after
  // the init call.
  self->invalid_start_tag = nullptr;
  self->invalid_end_tag = nullptr;
  self->factory = Trace_create;
}

// Usable only during a load, for example from a tag hook, because the environment and the symbol
// table come from the trace being built.
node_ptr trace_xml_loader_flatten_value(TraceXmlLoader_ptr self, node_ptr value) {
  return flatten_value(self, value);
}

// Frees what this level allocated before the base part gives up its own; the record itself is left
// to the finalizer.
void trace_xml_loader_deinit(TraceXmlLoader_ptr self) {
  FREE(self->file_name);
  trace_loader_deinit(TRACE_LOADER(self));
}

TraceXmlLoader_ptr TraceXmlLoader_create(const char* file, bool halt_if_undef,
                                         bool halt_if_wrong_section) {
  TraceXmlLoader_ptr self = new TraceXmlLoader_TAG();
  trace_xml_loader_init(self, file, halt_if_undef, halt_if_wrong_section);
  return self;
}

void TraceXmlLoader_destroy(TraceXmlLoader_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
