/*
 * Checks a fault-extension library in two passes and loads it into the environment. The syntactic
 * pass validates the document against the DTD, looks for repeated and missing names and parses the
 * sections that hold expressions; the semantic pass compares the maps built from the document with
 * the nominal model. Both append to one result through Checker::add, and go on after a finding so
 * that one run lists many. Fe_load_doc runs them in this order and stores the maps only when
 * neither found an error. The printers turn a result into text or XML.
 */
#include "fenk/core/fe/FeCheck.h"

#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "fenk/core/fe/FeCc.h"
#include "fenk/core/fe/FeUtils.h"
#include "fenk/core/fe/fe.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/utils_env.h"

namespace {

std::string tag(FeLibElem_ptr e) {
  return reinterpret_cast<const char*>(e->name);
}

// Holds borrowed pointers and frees none of them. The methods are const and still record issues,
// since they reach the result through r.
struct Checker {
  KorvuEnv_ptr env;
  FeCheckResult_ptr r;
  FeLibDoc_ptr doc;

  std::string attr(FeLibElem_ptr e, const char* name, bool* found = nullptr) const {
    return fe_attr(doc, e, name, found);
  }

  // A lineno attribute counts lines of the text that the root's fei_txt names, so it must be
  // paired with that file. Without it the XML file and libxml's own line number apply.
  void location(FeLibElem_ptr e, std::string* file, int* line) const {
    bool found = false;
    const std::string lineno = attr(e, "lineno", &found);
    if (found) {
      *file = r->has_fei_txt ? r->fei_txt : "<unknown file>";
      *line = static_cast<int>(strtol(lineno.c_str(), nullptr, 10));
    } else {
      *file = r->path;
      *line = static_cast<int>(xmlGetLineNo(e));
    }
  }

  // An unknown tag gives an empty string, which traceback reports as unhandled. A new kind of
  // element that can enclose others needs a case here or a place in kSilent.
  std::string describe(FeLibElem_ptr e) const {
    auto a = [&](const char* name) {
      const std::string v = attr(e, name);
      // An empty value is spelled out, so a nameless fault mode reads: fault mode '(empty
      // attribute <name>)'.
      return v.empty() ? sa_format("(empty attribute <%s>)", name) : v;
    };
    const std::string t = tag(e);
    if (t == "fault_model") return sa_format("fault model '%s'", a("name").c_str());
    if (t == "fault_mode") return sa_format("fault mode '%s'", a("name").c_str());
    if (t == "nominal_component_extensions")
      return sa_format("extension of '%s'", a("module").c_str());
    if (t == "fault_extension")
      return sa_format("fault extension '%s' of '%s'", a("name").c_str(), a("smv_file").c_str());
    if (t == "local_dynamics_model") return sa_format("local dynamics '%s'", a("name").c_str());
    if (t == "transition")
      return sa_format("transition from '%s' to '%s'", a("from").c_str(), a("to").c_str());
    if (t == "event") return sa_format("event '%s'", a("name").c_str());
    if (t == "cause") return sa_format("cause '%s'", a("name").c_str());
    if (t == "global_dynamics_model") return "in global dynamics";
    if (t == "cc_module") return sa_format("cause module '%s'", a("name").c_str());
    return "";
  }

  // Walks from the parent outwards, so the innermost context comes first; the element itself is
  // left to the issue's own place and message. The walk ends at the document node, which is not an
  // element.
  std::string traceback(FeLibElem_ptr e) const {
    // Elements that merely group others; they would add lines to the traceback without saying
    // where the reader is.
    static const std::set<std::string> kSilent = {"fault_modes", "extensions",  "fault_models",
                                                  "events",      "transitions", "common_causes"};
    std::string text;
    for (FeLibElem_ptr a = e == nullptr ? nullptr : e->parent;
         a != nullptr && a->type == XML_ELEMENT_NODE; a = a->parent) {
      if (kSilent.count(tag(a)) != 0) continue;
      const std::string d = describe(a);
      if (d.empty()) {
        StreamMgr_print_output(node_env_streams(env),
                               "fe_get_context_list_string_repr unhandled tag %s\n",
                               tag(a).c_str());
        continue;
      }
      std::string file;
      int line = 0;
      location(a, &file, &line);
      text += sa_format("  `- [%s:%d] %s\n", file.c_str(), line, d.c_str());
    }
    return text;
  }

  // The flags are raised here and not lowered again, so a result used for both passes still tells
  // of errors found in the first.
  void add(int code, FeLibElem_ptr e, const std::string& message) const {
    FeCheckIssue issue{code, "", 0, "", message};
    if (e == nullptr) e = xmlDocGetRootElement(doc);
    if (e != nullptr) {
      location(e, &issue.file, &issue.line);
      issue.traceback = traceback(e);
    } else {
      issue.file = r->path;
    }
    r->issues.push_back(issue);
    // Parity decides the severity: 2 is a warning, 13 an error. A new code has to be chosen
    // accordingly.
    if (code % 2 != 0) {
      r->errors = true;
    } else {
      r->warnings = true;
    }
  }

  // Repeated values of the attribute among the elements, each reported on
  // the repeating element.
  void unique(const std::vector<FeLibElem_ptr>& elems, const char* name,
              const char* message) const {
    std::set<std::string> seen;
    for (FeLibElem_ptr e : elems) {
      bool found = false;
      const std::string v = attr(e, name, &found);
      if (!found) continue;
      // The first holder of a value passes and each later one is reported: a, b, a, a gives two
      // issues. A missing attribute is skipped above, whereas an empty one takes part like any
      // value.
      if (!seen.insert(v).second) add(3, e, sa_format(message, v.c_str()));
    }
  }

  // Parses a section text; every syntax error is an issue of code 5.
  void section(FeLibElem_ptr e, const std::string& text,
               int (*reader)(KorvuEnv_ptr, const char*, node_ptr*), const char* message,
               int offset) const {
    // An empty section is accepted without calling the parser.
    if (text.empty()) return;
    node_ptr parsed = nullptr;
    int status = 1;
    std::string file;
    int line = 0;
    location(e, &file, &line);
    // An error raised by the parser ends here as false instead of stopping the command, so the
    // remaining sections are still checked.
    const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      // The parser's own messages name the section's place in the library.
      const ErrorMgrSubjectScope subject(fe_section_subject(section_name(e), file, line));
      status = reader != nullptr ? reader(env, text.c_str(), &parsed) : parse_raw(text);
    });
    if (completed && status == 0) return;
    bool reported = false;
    // One run of the parser can list several errors; each becomes an issue of its own, on the same
    // element.
    for (node_ptr l = Parser_get_syntax_errors_list(env); l != nullptr; l = cdr(l)) {
      const char* file = nullptr;
      const char* token = nullptr;
      const char* msg = nullptr;
      int line = 0;
      Parser_get_syntax_error(car(l), &file, &line, &token, &msg);
      add(5, e,
          sa_format(message, sa_format("%s at token '%s' in line %d", msg == nullptr ? "" : msg,
                                       token == nullptr ? "" : token, line - offset)
                                 .c_str()));
      reported = true;
    }
    // The parser can also fail without listing an error. The section must still yield an issue, or
    // the library would pass with text that cannot be read.
    if (!reported) add(5, e, sa_format(message, "does not parse"));
  }

  // A raw section as the body of a module.
  int parse_raw(const std::string& text) const {
    // A raw section is the inside of a module and parses only below a MODULE heading. The callback
    // does nothing because just the status is wanted.
    return fe_parse_raw_module(env, "MODULE main\n", text, [](node_ptr) {});
  }

  // What the parser's messages call a section: inputs and outputs hold
  // theirs in an attribute.
  static std::string section_name(FeLibElem_ptr e) {
    const std::string t = tag(e);
    if (t == "input") return "the value of the input";
    if (t == "output") return "the type of the output";
    return "the " + t + " section";
  }
};

// The validation's handler; its data is the checker.
void dtd_message(void* data, const char*, ...) {
  // libxml's last error record is used instead of the format and its arguments, because it also
  // carries the level and the node.
  const xmlError* err = xmlGetLastError();
  auto* dtd_checker = static_cast<const Checker*>(data);
  if (dtd_checker == nullptr || err == nullptr) return;
  std::string msg = err->message == nullptr ? "" : err->message;
  while (!msg.empty() && msg.back() == '\n') msg.pop_back();
  const bool warning = err->level == XML_ERR_WARNING;
  FeLibElem_ptr node = static_cast<FeLibElem_ptr>(err->node);
  // Locations and tracebacks are made for elements only; an issue on another kind of node goes to
  // the root, as add does for null.
  if (node != nullptr && node->type != XML_ELEMENT_NODE) node = nullptr;
  dtd_checker->add(warning ? 2 : 11, node,
                   sa_format(warning ? "DTD Warning: %s" : "DTD Error: %s", msg.c_str()));
}

// A result handed in is used as it is, with its path and earlier issues, which is how both passes
// share one. Otherwise a new one is made, its path taken from the document's URL.
FeCheckResult_ptr result_for(FeLibDoc_ptr doc, FeCheckResult_ptr result) {
  if (result != nullptr) return result;
  auto* r = new FeCheckResult_TAG;
  r->doc = doc;
  r->path = doc->URL == nullptr ? "" : reinterpret_cast<const char*>(doc->URL);
  FeLibElem_ptr root = xmlDocGetRootElement(doc);
  if (root != nullptr) r->fei_txt = fe_attr(doc, root, "fei_txt", &r->has_fei_txt);
  return r;
}

// Validates against the installed fe.dtd, not against a DTD the document may name itself. The
// directory set in the environment goes before the library's own.
void validate_dtd(const Checker& c) {
  std::string dir;
  if (KorvuEnv_has_value(c.env, FE_CHECK_DTD_FILE_PATH)) {
    dir = static_cast<const char*>(KorvuEnv_get_value(c.env, FE_CHECK_DTD_FILE_PATH));
  } else {
    // The returned string is on the heap and ours to free, so it is copied into dir first.
    char* lib = CInit_KorvuObtainLibrary();
    dir = lib;
    free(lib);
  }
  const std::string path = sa_format("%s/%s", dir.c_str(), "fe.dtd");
  // Opened only to tell a file that is not there from one libxml cannot parse; the two give
  // different messages.
  FILE* f = fopen(path.c_str(), "r");
  // Installation faults, not faults of the library's text: the command
  // stops, naming no input line.
  if (f == nullptr) fe_error(c.env, "Unable to find 'fe.dtd' in path '%s'", path.c_str());
  fclose(f);
  xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path.c_str()));
  if (dtd == nullptr) fe_error(c.env, "Error reading DTD");
  xmlValidCtxtPtr ctx = xmlNewValidCtxt();
  if (ctx == nullptr) {
    // fe_error does not return, so the DTD has to be freed before it.
    xmlFreeDtd(dtd);
    fe_error(c.env, "Unable to allocate a custom ctx");
  }
  // Errors and warnings share one handler, which tells them apart by the level in the error
  // record.
  ctx->error = dtd_message;
  ctx->warning = dtd_message;
  // libxml takes a plain void pointer, hence the cast; the handler turns it back into a const
  // Checker.
  ctx->userData = const_cast<Checker*>(&c);
  // The findings come back through the handler as issues, so the return value is not used.
  xmlValidateDtd(ctx, c.doc, dtd);
  xmlFreeValidCtxt(ctx);
  xmlFreeDtd(dtd);
}

// The whole text has to be one number from 0 to 1, both included: 0.5 and 1e-3 pass, while 1.2,
// 0.5x and the empty text fail. NaN fails because no comparison with it holds.
bool is_probability(const std::string& text) {
  if (text.empty()) return false;
  // strtod sets errno on a range error but does not clear it, so a value left by an earlier call
  // would spoil the test below.
  errno = 0;
  char* end = nullptr;
  const double v = strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && v >= 0.0 && v <= 1.0;
}

}  // namespace

// Needs the document alone, not the model. DTD errors do not end the check: names and sections are
// examined all the same, so the result lists both kinds.
FeCheckResult_ptr FeCheck_syntactic_check(KorvuEnv_ptr env, FeLibDoc_ptr doc,
                                          FeCheckResult_ptr result) {
  FeCheckResult_ptr r = result_for(doc, result);
  const Checker c{env, r, doc};
  try {
    validate_dtd(c);
  } catch (...) {
    // Only a result made here is destroyed; one passed in still belongs to the caller.
    if (result == nullptr) FeCheck_destroy_result(r);
    throw;
  }
  const char* ext = "/fault_extension/extensions/nominal_component_extensions";
  c.unique(fe_query(doc, nullptr, ext), "module",
           "Redeclation of nominal component extension '%s'");
  const std::vector<FeLibElem_ptr> fms =
      fe_query(doc, nullptr,
               "/fault_extension/extensions/nominal_component_extensions/fault_models/fault_model");
  // Fault models are compared across the whole library, fault modes only within their model and
  // events within their events element. Two models may thus each have a mode called stuck.
  c.unique(fms, "name", "Redeclation of Fault Model '%s'");
  c.unique(fe_query(doc, nullptr, "/fault_extension/common_causes/cause"), "name",
           "Redeclation of Common Cause '%s'");
  for (FeLibElem_ptr fm : fms)
    c.unique(fe_query(doc, fm, "./fault_modes/fault_mode"), "name",
             "Redeclation of fault mode '%s'");
  for (FeLibElem_ptr events : fe_query(doc, nullptr, "//events"))
    c.unique(fe_query(doc, events, "./event"), "name", "Redeclation of event '%s'");
  // Empty names would leave modules, instances or parameters unnamed.
  const std::pair<const char*, const char*> named[] = {
      {"//fault_model", "Fault Model without a name"},
      {"//fault_mode", "Fault mode without a name"},
      {"//event", "Event without a name"}};
  for (const auto& [path, message] : named) {
    for (FeLibElem_ptr e : fe_query(doc, nullptr, path)) {
      if (c.attr(e, "name").empty()) c.add(13, e, message);
    }
  }
  for (FeLibElem_ptr ev : fe_query(doc, nullptr, "//event")) {
    // Presence is what counts here: an empty binds passes this test, and whether it names a usable
    // symbol is decided in Semantic::binding.
    bool has_binds = false;
    c.attr(ev, "binds", &has_binds);
    if (strcasecmp(c.attr(ev, "connected").c_str(), "yes") == 0 && !has_binds)
      c.add(13, ev,
            sa_format("Connected event '%s' has no defined binding", c.attr(ev, "name").c_str()));
  }
  // Each kind of section gets the reader for its own grammar: next expressions, identifiers,
  // simple expressions or types. A null reader, as for raw sections, selects the module body
  // parser instead.
  for (FeLibElem_ptr e : fe_query(doc, nullptr, "//entering | //during"))
    c.section(e, fe_elem_text(doc, e), Parser_ReadNextExprFromString,
              "Entering/during section contents error: %s", 0);
  for (FeLibElem_ptr e : fe_query(doc, nullptr, "//raw"))
    c.section(e, fe_elem_text(doc, e), nullptr, "Raw section contents error: %s", 2);
  for (FeLibElem_ptr e : fe_query(doc, nullptr, "//trigger"))
    c.section(e, fe_elem_text(doc, e), Parser_ReadIdentifierExprFromString,
              "Trigger section contents error: %s", 0);
  for (FeLibElem_ptr e : fe_query(doc, nullptr, "//guard"))
    c.section(e, fe_elem_text(doc, e), Parser_ReadSimpExprFromString,
              "Guard section contents error: %s", 0);
  for (FeLibElem_ptr e : fe_query(doc, nullptr, "//input"))
    c.section(e, c.attr(e, "value"), Parser_ReadSimpExprFromString,
              "Input section contents error: %s", 0);
  for (FeLibElem_ptr e : fe_query(doc, nullptr, "//output"))
    c.section(e, c.attr(e, "type"), Parser_ReadTypeFromString,
              "Output_Type section contents error: %s", 0);
  return r;
}

namespace {

node_ptr find_entry(NodeMgr_ptr nm, Oiter it, const std::string& name, KorvuEnv_ptr env) {
  (void)nm;
  // Entries are pairs with the name in car. Names are compared as printed, because the caller has
  // only text.
  for (; !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr p = static_cast<node_ptr>(Oiter_element(it));
    if (car(p) != nullptr && my_sprint_node(env, car(p)) == name) return p;
  }
  return nullptr;
}

// Looks at direct children only; longer paths are taken one component at a time by lookup.
HrcNode_ptr child_named(KorvuEnv_ptr env, HrcNode_ptr node, const std::string& name) {
  for (HrcNode_ptr c : fe_children(node)) {
    node_ptr inst = HrcNode_get_instance_name(c);
    if (inst != nullptr && my_sprint_node(env, inst) == name) return c;
  }
  return nullptr;
}

// Whether the atom occurs in the expression or type.
bool mentions(KorvuEnv_ptr env, node_ptr n, const std::string& name, int depth = 0) {
  // The depth limit bounds the recursion, so a name nested deeper than 200 levels counts as
  // absent.
  if (n == nullptr || depth > 200) return false;
  const int kind = node_get_type(n);
  if (kind == ATOM) return my_sprint_node(env, n) == name;
  // A NUMBER holds an integer where other nodes hold a child; going into it would take that
  // integer for a pointer.
  if (kind == NUMBER || kind == TRUE || kind == FALSE) return false;
  return mentions(env, car(n), name, depth + 1) || mentions(env, cdr(n), name, depth + 1);
}

// Adds the model to the checker. The checks of components and causes need a root that is not null,
// which FeCheck_semantic_check tests before calling them.
struct Semantic : Checker {
  FeMaps_ptr maps;
  HrcNode_ptr root;

  // Where a name of the instance leads: the node and the entry (a pair of a
  // variable list, a DEFINE or a formal parameter), through one level of
  // sub-instance for dotted names.
  struct Symbol {
    HrcNode_ptr node = nullptr;
    node_ptr entry = nullptr;
    // 0 means not found, so a default Symbol serves as the failure value.
    int kind = 0;  // 1 state, 2 input, 3 frozen, 4 define, 5 formal
  };
  Symbol lookup(HrcNode_ptr inst, const std::string& name) const {
    const size_t dot = name.find('.');
    // Splits at the first dot and looks up the rest in that child: a.b.c goes to child a, then to
    // its child b, then to symbol c. A missing child ends the search as not found.
    if (dot != std::string::npos) {
      HrcNode_ptr sub = child_named(env, inst, name.substr(0, dot));
      return sub == nullptr ? Symbol{} : lookup(sub, name.substr(dot + 1));
    }
    NodeMgr_ptr nm = node_env_node_mgr(env);
    const std::pair<Oiter, int> lists[] = {{HrcNode_get_state_variables_iter(inst), 1},
                                           {HrcNode_get_input_variables_iter(inst), 2},
                                           {HrcNode_get_frozen_variables_iter(inst), 3},
                                           {HrcNode_get_defines_iter(inst), 4},
                                           {HrcNode_get_formal_parameters_iter(inst), 5}};
    // The lists are tried in the order above and the first hit decides the kind.
    for (const auto& [it, kind] : lists) {
      if (node_ptr p = find_entry(nm, it, name, env)) return {inst, p, kind};
    }
    return {};
  }

  // The binding check of an event: its name.
  void binding(FeLibElem_ptr ev, HrcNode_ptr inst) const {
    const std::string b = attr(ev, "binds");
    Symbol s = lookup(inst, b);
    // An event has to come from an input, directly or through defines and parameters, so state and
    // frozen variables are turned down already here.
    if (s.kind != 2 && s.kind != 4 && s.kind != 5) {
      add(13, ev,
          sa_format("Binding symbol '%s' not found in Nominal Module '%s'", b.c_str(),
                    fe_module_name(env, inst).c_str()));
      return;
    }
    // Through DEFINEs and parameters down to a variable.
    for (int steps = 0; (s.kind == 4 || s.kind == 5) && steps < 64; ++steps) {
      node_ptr target = nullptr;
      HrcNode_ptr where = s.node;
      if (s.kind == 4) {
        target = cdr(s.entry);
      } else {
        // Formals and actuals correspond by position: the third formal has pos 2, and two steps
        // lead to the third actual. With fewer actuals than formals target stays null.
        int pos = 0;
        for (Oiter it = HrcNode_get_formal_parameters_iter(s.node); !Oiter_is_end(it);
             it = Oiter_next(it), ++pos) {
          if (Oiter_element(it) == s.entry) break;
        }
        Oiter a = HrcNode_get_actual_parameters_iter(s.node);
        for (int i = 0; i < pos && !Oiter_is_end(a); ++i) a = Oiter_next(a);
        where = HrcNode_get_parent(s.node);
        if (!Oiter_is_end(a)) target = car(static_cast<node_ptr>(Oiter_element(a)));
      }
      // Only a plain or dotted name can lead on to a variable. A body such as a & b, or a
      // parameter of a node without a parent, ends the search as not found.
      if (target == nullptr || where == nullptr ||
          (node_get_type(target) != ATOM && node_get_type(target) != DOT)) {
        s = {};
        break;
      }
      s = lookup(where, my_sprint_node(env, target));
    }
    if (s.kind != 2) {
      add(13, ev,
          sa_format("Binded symbol '%s' is not riconducible to an input variable", b.c_str()));
    } else if (cdr(s.entry) == nullptr || node_get_type(cdr(s.entry)) != BOOLEAN) {
      // The message keeps the name written in the library, not the one the chain ended at.
      add(13, ev, sa_format("Binded symbol '%s' is not boolean", b.c_str()));
    }
  }

  bool known_in(HrcNode_ptr inst, const std::string& name) const {
    // A guard may also use enumeration values, which are not symbols. They turn up inside the
    // types and define bodies of the instance, searched next, or among its constants.
    if (lookup(inst, name).kind != 0) return true;
    for (Oiter (*iter)(const HrcNode_ptr) :
         {HrcNode_get_state_variables_iter, HrcNode_get_input_variables_iter,
          HrcNode_get_frozen_variables_iter, HrcNode_get_defines_iter}) {
      for (Oiter it = iter(inst); !Oiter_is_end(it); it = Oiter_next(it)) {
        if (mentions(env, cdr(static_cast<node_ptr>(Oiter_element(it))), name)) return true;
      }
    }
    for (Oiter it = HrcNode_get_constants_iter(inst); !Oiter_is_end(it); it = Oiter_next(it)) {
      if (my_sprint_node(env, static_cast<node_ptr>(Oiter_element(it))) == name) return true;
    }
    return false;
  }

  // Collects whole references: a dotted name, an array element or a bit selection is one entry and
  // is not taken apart, since it is looked up by its printed form.
  static void identifiers(node_ptr n, std::vector<node_ptr>* out, int depth = 0) {
    if (n == nullptr || depth > 200) return;
    switch (node_get_type(n)) {
      case ATOM:
      case DOT:
      case ARRAY:
      case BIT:
        out->push_back(n);
        return;
      case NUMBER:
      case TRUE:
      case FALSE:
        return;
      default:
        identifiers(car(n), out, depth + 1);
        identifiers(cdr(n), out, depth + 1);
    }
  }

  // valid holds the printed names allowed at this place. A trigger has to be one of them, whereas
  // a guard may also read what the nominal instance knows.
  void trigger_and_guard(FeLibElem_ptr trans, HrcNode_ptr inst,
                         const std::set<std::string>& valid) const {
    const std::string trigger = fe_elem_text(doc, FeLibDoc_query_element(doc, trans, "./trigger"));
    if (!trigger.empty()) {
      node_ptr id = FeUtils_string_to_id_node(env, trigger.c_str());
      // A trigger that gives no identifier is reported just like an unknown one.
      if (id == nullptr || valid.count(my_sprint_node(env, id)) == 0)
        add(13, trans,
            sa_format("Trigger symbol '%s' not in the bounded events list", trigger.c_str()));
    }
    const std::string guard = fe_elem_text(doc, FeLibDoc_query_element(doc, trans, "./guard"));
    if (guard.empty()) return;
    node_ptr g = FeUtils_string_to_next_expr(env, guard.c_str());
    std::vector<node_ptr> ids;
    // A null guard expression adds no names, so nothing is reported for it here.
    identifiers(g, &ids);
    std::set<std::string> reported;
    for (node_ptr id : ids) {
      const std::string name = my_sprint_node(env, id);
      // The insert stands last so that only unknown names enter the set; each is then reported
      // once per guard, however often it occurs.
      if (valid.count(name) != 0 || known_in(inst, name) || !reported.insert(name).second) continue;
      add(13, trans,
          sa_format("Guard symbol '%s' not in fault mode's valid symbols", name.c_str()));
    }
  }

  // Local dynamics concern a single fault mode, so from and to are just nominal or fault. Global
  // ones name the mode as well: stuck.fault splits into mode stuck, which must belong to the
  // model, and state fault.
  void states(FeLibElem_ptr trans, FMinfo_ptr fm, bool local) const {
    for (const char* a : {"from", "to"}) {
      bool found = false;
      const std::string v = attr(trans, a, &found);
      if (!found) continue;
      if (local) {
        if (v != "nominal" && v != "fault")
          add(7, trans, sa_format("Invalid transition identificator '%s'", v.c_str()));
        continue;
      }
      const size_t dot = v.find('.');
      if (dot == std::string::npos) {
        add(1, trans, "Invalid transition identificator");
        continue;
      }
      bool mode = false;
      for (const FeFmEntry& e : fm->modes) mode = mode || v.substr(0, dot) == fe_str(e.name);
      if (!mode) {
        add(7, trans, sa_format("Unable to find transition identificator '%s'", v.c_str()));
      } else if (v.substr(dot + 1) != "nominal" && v.substr(dot + 1) != "fault") {
        add(7, trans, sa_format("Invalid transition identificator '%s'", v.c_str()));
      }
    }
  }

  static bool connected(FeLibDoc_ptr d, FeLibElem_ptr ev) {
    // Upper and lower case are equal here, and any other value than yes counts as not connected.
    return strcasecmp(fe_attr(d, ev, "connected").c_str(), "yes") == 0;
  }

  // The values of an enumeration (as printed) or the ends of a range: a
  // range is compared by its ends rather than expanded, as a library's
  // 0..2000000000 would otherwise insert two thousand million values.
  struct Values {
    bool range = false;
    long long lo = 0;
    long long hi = -1;
    std::set<std::string> names;
    bool has(const std::string& name) const {
      if (!range) return names.count(name) != 0;
      char* end = nullptr;
      errno = 0;
      const long long v = std::strtoll(name.c_str(), &end, 10);
      // The text must be the number in its plain form: for 0..10, 7 is a value, but 07 and +7 are
      // not, since std::to_string gives 7.
      return errno == 0 && *end == '\0' && std::to_string(v) == name && lo <= v && v <= hi;
    }
  };

  // Every value of the library's type is a value of the declared one.
  static bool includes(const Values& d, const Values& l) {
    // An enumeration in the library is tested name by name; this works against a declared range
    // too, as has reads the name as a number.
    if (!l.range) {
      return std::all_of(l.names.begin(), l.names.end(),
                         [&](const std::string& n) { return d.has(n); });
    }
    // An empty range has no value that could be missing, so it fits.
    if (l.lo > l.hi) return true;
    if (d.range) return d.lo <= l.lo && l.hi <= d.hi;
    // A range with more values than the enumeration cannot fit, and leaving here keeps the loop
    // below no longer than that enumeration. With {0, 1, 2} declared, 0..2 has 3 values and is
    // tried one by one, while 0..9 has 10 and is refused at once.
    if (l.hi - l.lo + 1 > static_cast<long long>(d.names.size())) return false;
    for (long long i = l.lo; i <= l.hi; ++i) {
      if (!d.has(std::to_string(i))) return false;
    }
    return true;
  }

  // The direction matters: the library's type has to lie within the declared one, so 0..3 fits a
  // declared 0..7 but not the other way round. Types that are neither enumerations nor ranges with
  // literal ends, such as boolean, must print alike.
  bool compatible(node_ptr declared, node_ptr lib) const {
    auto values = [&](node_ptr t, Values* out) {
      if (node_get_type(t) == SCALAR) {
        for (node_ptr l = car(t); l != nullptr; l = cdr(l))
          out->names.insert(my_sprint_node(env, car(l)));
        return true;
      }
      if (node_get_type(t) == TWODOTS && node_get_type(car(t)) == NUMBER &&
          node_get_type(cdr(t)) == NUMBER) {
        out->range = true;
        out->lo = node_get_int(car(t));
        out->hi = node_get_int(cdr(t));
        return true;
      }
      return false;
    };
    Values d;
    Values l;
    if (values(declared, &d) && values(lib, &l)) return includes(d, l);
    return my_sprint_node(env, declared) == my_sprint_node(env, lib);
  }

  // Checks one extended module, fault model by fault model: its outputs first, then the global
  // dynamics, then the local dynamics of each mode.
  void component(string_ptr module) const {
    NCinfo_ptr nc = FeMaps_get_nc_info(maps, fe_str(module));
    const std::vector<HrcNode_ptr> instances = fe_find_module_instances(env, root, fe_str(module));
    // The rest compares names with an instance, so without one a single issue is all that can be
    // said.
    if (instances.empty()) {
      add(13, nc->elem,
          sa_format("Nominal Component '%s' does not exists in the Nominal Model", fe_str(module)));
      return;
    }
    // The first instance stands for them all, since instances of one module share its
    // declarations.
    HrcNode_ptr inst = instances[0];
    // Shared by the fault models of this component, so a symbol written twice is found across
    // models as well as within one. The message cites its latest earlier user.
    std::map<std::string, FMinfo_ptr> bound;
    for (FMinfo_ptr fm : nc->fms) {
      if (fe_module_exists(env, root, fe_str(fm->name))) {
        add(9, fm->elem,
            sa_format("Fault Model '%s' clashes with Nominal Model module '%s'", fe_str(fm->name),
                      fe_str(fm->name)));
      }
      if (FeUtils_get_slice_instances(env, fm, instances).empty())
        add(17, fm->elem,
            sa_format("Slice '%s' has empty instances (wrong wildcards?)", fe_str(fm->name)));
      for (const FeOutputBinding& b : fm->outputs) {
        const std::string sym = fe_str(b.binds);
        auto prev = bound.find(sym);
        if (prev != bound.end()) {
          std::string file;
          int line = 0;
          location(prev->second->elem, &file, &line);
          add(3, b.elem,
              sa_format(
                  "Affected symbol '%s' has already been used in Fault Model '%s' at line '%d'",
                  sym.c_str(), fe_str(prev->second->name), line));
        }
        bound[sym] = fm;
        const Symbol s = lookup(inst, sym);
        // An output can affect only a state variable or a define; for another kind there is no
        // type to compare either, hence the continue.
        if (s.kind != 1 && s.kind != 4) {
          add(13, b.elem,
              sa_format(
                  "Affected symbol '%s' does not exists or is not declared as DEFINE or state "
                  "VAR in the Nominal Model",
                  sym.c_str()));
          continue;
        }
        if (b.type.empty() || s.kind == 4) continue;  // a DEFINE's body has no declared type
        // Only state variables get this far, so cdr of the entry is a declared type.
        node_ptr lib = FeUtils_string_to_type(env, b.type.c_str());
        if (lib != nullptr && !compatible(cdr(s.entry), lib)) {
          add(15, b.elem,
              sa_format(
                  "Incompatible binding between nominal model symbol '%s' with type '%s' and AS "
                  "with type '%s'",
                  sym.c_str(), my_sprint_node(env, cdr(s.entry)).c_str(),
                  my_sprint_node(env, lib).c_str()));
        }
      }
      // The names a global transition may use: local events and symbols read by effects or
      // dynamics carry their mode in front, as in stuck.ev, while the model's global events stand
      // under their bare names.
      std::set<std::string> global_names;
      for (size_t i = 0; i < fm->modes.size(); ++i) {
        const std::string x = fe_str(fm->modes[i].name);
        // local_events runs parallel to modes: entry i holds the events of mode i, and both loops
        // over modes depend on that.
        for (FeLibElem_ptr ev : fm->local_events[i].events)
          global_names.insert(x + "." + attr(ev, "name"));
      }
      for (FeLibElem_ptr ev : fm->global_events) {
        bool has = false;
        attr(ev, "binds", &has);
        if (has) binding(ev, inst);
        global_names.insert(attr(ev, "name"));
      }
      for (const FeInputBinding& b : fm->inputs) {
        for (const auto* uses : {&b.em_uses, &b.ldm_uses}) {
          for (const FeInputUse& u : *uses)
            global_names.insert(std::string(fe_str(u.fm.name)) + "." + fe_str(u.reads));
        }
      }
      for (const FeOutputBinding& b : fm->outputs) {
        for (const FeOutputUse& u : b.uses)
          global_names.insert(std::string(fe_str(u.fm.name)) + "." + fe_str(u.reads));
      }
      for (FeLibElem_ptr t :
           fe_query(doc, fm->elem, "./global_dynamics_model/transitions/transition")) {
        trigger_and_guard(t, inst, global_names);
        states(t, fm, false);
      }
      // Local dynamics: connected events bound to Boolean inputs; the
      // transitions of each fault mode over its own connected events and
      // the unconnected ones of the fault model.
      std::set<std::string> unconnected;
      for (const FeLocalEvents& set : fm->local_events) {
        for (FeLibElem_ptr ev : set.events) {
          if (!connected(doc, ev)) unconnected.insert(attr(ev, "name"));
        }
      }
      for (size_t i = 0; i < fm->modes.size(); ++i) {
        std::set<std::string> valid = unconnected;
        for (FeLibElem_ptr ev : fm->local_events[i].events) {
          if (!connected(doc, ev)) continue;
          bool has = false;
          attr(ev, "binds", &has);
          if (has) binding(ev, inst);
          valid.insert(attr(ev, "name"));
        }
        // A guard may read the inputs the fault mode's module is given: per
        // input its effects' names, or those of its local dynamics.
        for (const FeInputBinding& b : fm->inputs) {
          bool in_effects = false;
          for (const FeInputUse& u : b.em_uses) {
            // Compared by pointer, which relies on equal names sharing one string_ptr.
            if (u.fm.name != fm->modes[i].name) continue;
            valid.insert(fe_str(u.reads));
            in_effects = true;
          }
          if (in_effects) continue;
          for (const FeInputUse& u : b.ldm_uses) {
            if (u.fm.name == fm->modes[i].name) valid.insert(fe_str(u.reads));
          }
        }
        for (FeLibElem_ptr t :
             fe_query(doc, fm->modes[i].elem, "./local_dynamics_model/transitions/transition")) {
          trigger_and_guard(t, inst, valid);
          states(t, fm, true);
        }
      }
    }
  }

  void cause(CCinfo_ptr cc) const {
    const char* C = fe_str(cc->name);
    bool has = false;
    const std::string prob = attr(cc->elem, "probability", &has);
    // A cause may leave the probability out, but an attribute that is present and empty is an
    // error, as is_probability refuses empty text.
    if (has && !is_probability(prob))
      add(15, cc->elem,
          sa_format("In Common Cause '%s' invalid probability value '%s'", C, prob.c_str()));
    for (const FeCcModule& m : cc->modules) {
      const char* M = fe_str(m.name);
      NCinfo_ptr nc = FeMaps_get_nc_info(maps, M);
      // The modes can be compared only with a module that exists and was extended; failing either
      // test, the entry gets one issue and the next entry follows.
      if (!fe_module_exists(env, root, M)) {
        add(19, m.elem,
            sa_format("In Common Cause '%s' module name '%s' is invalid (%s)", C, M,
                      "module not existing"));
        continue;
      }
      if (nc == nullptr) {
        add(19, m.elem,
            sa_format("In Common Cause '%s' module name '%s' is invalid (%s)", C, M,
                      "was not extended"));
        continue;
      }
      const std::vector<HrcNode_ptr> instances = fe_find_module_instances(env, root, M);
      // Starts empty for each entry, so the same slice and mode may recur in another entry of that
      // module; overlaps looks at the instances in that case.
      std::set<std::pair<string_ptr, string_ptr>> pairs;
      for (const FeCcMode& x : m.modes) {
        const char* S = fe_str(x.slice);
        const char* X = fe_str(x.mode);
        FMinfo_ptr fm = FeMaps_get_FM_info(maps, nc, S);
        // An unknown slice does not end the round, because the tests for repeats and for the
        // interval need no fault model.
        if (fm == nullptr) {
          add(17, x.elem,
              sa_format("In Common Cause '%s', module name '%s', slice '%s' does not exist", C, M,
                        S));
        } else if (FMinfo_get_fm_info(fm, x.mode) == nullptr) {
          add(17, x.elem,
              sa_format(
                  "In Common Cause '%s', module name '%s', slice '%s', mode '%s' does not exist", C,
                  M, S, X));
        }
        if (!pairs.insert({x.slice, x.mode}).second) {
          add(17, x.elem,
              sa_format("In Common Cause '%s', module name '%s', slice '%s', mode '%s' occurs more "
                        "than once",
                        C, M, S, X));
        }
        // Tested only for an entry with patterns of its own; a slice that is empty by itself is
        // reported by component.
        if (m.has_patterns && fm != nullptr &&
            Fe_cc_get_module_instances(env, m, FeUtils_get_slice_instances(env, fm, instances))
                .empty()) {
          add(17, x.elem,
              sa_format("In Common Cause '%s' module '%s' has empty instances (wrong wildcards?)",
                        C, M));
        }
        // Equal ends are allowed: [2,2] passes, whereas [3,2] and [-1,4] are reported.
        if (x.low < 0 || x.low > x.high) {
          add(17, x.elem,
              sa_format(
                  "In Common Cause '%s', module name '%s', slice '%s', mode '%s', interval is "
                  "invalid ([%d,%d])",
                  C, M, S, X, x.low, x.high));
        }
      }
    }
  }

  void overlaps(CCinfo_ptr cc) const {
    // The instances claimed so far, by module name, as one module may have several entries in a
    // cause.
    std::map<string_ptr, std::set<HrcNode_ptr>> taken;
    for (const FeCcModule& m : cc->modules) {
      NCinfo_ptr nc = FeMaps_get_nc_info(maps, fe_str(m.name));
      // cause has already reported such a module, so the whole cause is left without further
      // issues.
      if (nc == nullptr || !fe_module_exists(env, root, fe_str(m.name))) return;
      std::vector<HrcNode_ptr> selected =
          Fe_cc_get_module_instances(env, m, fe_find_module_instances(env, root, fe_str(m.name)));
      for (const FeCcMode& x : m.modes) {
        FMinfo_ptr fm = FeMaps_get_FM_info(maps, nc, fe_str(x.slice));
        if (fm == nullptr) break;
        // Each mode narrows the selection again, so what remains lies in the slices of all the
        // modes gone through.
        selected = FeUtils_get_slice_instances(env, fm, selected);
      }
      std::set<HrcNode_ptr>& mine = taken[m.name];
      int shared = 0;
      // Counts instances that an earlier entry already claimed: after {a, b}, the selection {b, c}
      // gives 1. Such an entry is reported and its instances are not added to the claimed ones.
      for (HrcNode_ptr n : selected) shared += static_cast<int>(mine.count(n));
      if (shared > 0) {
        add(17, m.elem,
            sa_format("In Common Cause '%s' module '%s' has %d overlapping instances",
                      fe_str(cc->name), fe_str(m.name), shared));
      } else {
        mine.insert(selected.begin(), selected.end());
      }
    }
  }
};

}  // namespace

// Fault-mode probabilities are checked from the document alone. Everything after them needs the
// hierarchy, so a null root limits the pass to those.
FeCheckResult_ptr FeCheck_semantic_check(KorvuEnv_ptr env, HrcNode_ptr root, FeMaps_ptr maps,
                                         FeCheckResult_ptr result) {
  FeLibDoc_ptr doc = FeMaps_get_doc(maps);
  FeCheckResult_ptr r = result_for(doc, result);
  Semantic s{{env, r, doc}, maps, root};
  for (FeLibElem_ptr mode : fe_query(doc, nullptr, "//fault_model/fault_modes/fault_mode")) {
    bool has = false;
    const std::string prob = s.attr(mode, "probability", &has);
    if (has && !is_probability(prob)) {
      s.add(15, mode,
            sa_format("In Fault Mode '%s' invalid probability value '%s'",
                      s.attr(mode, "name").c_str(), prob.c_str()));
    }
  }
  if (root != nullptr) {
    for (string_ptr m : FeMaps_get_ncs(maps)) s.component(m);
  }
  for (string_ptr c : FeMaps_get_ccs(maps)) {
    if (root != nullptr) s.cause(FeMaps_get_cc_info(maps, fe_str(c)));
  }
  // A second round over the causes puts the overlap issues after the findings about each single
  // cause.
  for (string_ptr c : FeMaps_get_ccs(maps)) {
    if (root != nullptr) s.overlaps(FeMaps_get_cc_info(maps, fe_str(c)));
  }
  return r;
}

bool FeCheck_result_has_errors(FeCheckResult_ptr result) {
  return result->errors;
}
bool FeCheck_result_has_warnings(FeCheckResult_ptr result) {
  return result->warnings;
}
bool FeCheck_result_has_issues(FeCheckResult_ptr result) {
  return result->errors || result->warnings;
}
void FeCheck_destroy_result(FeCheckResult_ptr result) {
  delete result;
}

// The stream is borrowed: destroying the printer does not close it.
struct FeCheckResultPrinter_TAG {
  int type;
  FILE* out;
  bool print_warnings;
};

FeCheckResultPrinter_ptr FeCheck_create_result_printer(int type, FILE* out, bool print_warnings) {
  // An unknown type gives null, which the caller has to test before printing, as
  // FeCheck_print_result_wrapper does.
  if (type != FE_CHECK_PRINTER_TEXT && type != FE_CHECK_PRINTER_XML) return nullptr;
  return new FeCheckResultPrinter_TAG{type, out, print_warnings};
}

void FeCheck_destroy_result_printer(FeCheckResultPrinter_ptr printer) {
  delete printer;
}

void FeCheck_print_result(FeCheckResult_ptr result, FeCheckResultPrinter_ptr p) {
  const bool xml = p->type == FE_CHECK_PRINTER_XML;
  // The root element is written even when no issue follows, so an empty result still gives a
  // complete XML document.
  if (xml) {
    fprintf(p->out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<fe_check_result xmlns=\"urn:tesk:fe-check-result\">\n");
  }
  for (const FeCheckIssue& i : result->issues) {
    const bool error = i.code % 2 != 0;
    // Only the output leaves the warnings out; they stay in the result and in its flags.
    if (!error && !p->print_warnings) continue;
    if (xml) {
      const char* t = error ? "error" : "warning";
      fprintf(p->out, "<%s file='%s' lineno='%d'>\n%s\n</%s>\n", t, sa_xml_escape(i.file).c_str(),
              i.line, sa_xml_escape(i.message, false).c_str(), t);
    } else if (i.traceback.empty()) {
      fprintf(p->out, "[%s %s:%d] %s\n", error ? "ERROR" : "WARNING", i.file.c_str(), i.line,
              i.message.c_str());
    } else {
      fprintf(p->out, "[%s %s:%d] %s\n  Complete %s traceback:\n%s\n", error ? "ERROR" : "WARNING",
              i.file.c_str(), i.line, i.message.c_str(), error ? "error" : "warning",
              i.traceback.c_str());
    }
  }
  if (xml) fprintf(p->out, "</fe_check_result>\n");
}

// The first parameter is not used. Warnings are always printed on this route, and an unknown type
// prints nothing.
void FeCheck_print_result_wrapper(void*, FeCheckResult_ptr result, int type, FILE* out) {
  FeCheckResultPrinter_ptr p = FeCheck_create_result_printer(type, out, true);
  if (p == nullptr) return;
  FeCheck_print_result(result, p);
  FeCheck_destroy_result_printer(p);
}

// Null for an unknown type, so the answer must be tested before it is used as text.
const char* FeCheckResultPrinterType_to_string(int type) {
  switch (type) {
    case FE_CHECK_PRINTER_TEXT:
      return "text";
    case FE_CHECK_PRINTER_XML:
      return "xml";
    default:
      return nullptr;
  }
}

// The match is exact, case included; null and any other text give FE_CHECK_PRINTER_NONE.
int FeCheckResultPrinterType_from_string(const char* text) {
  if (text != nullptr && std::string(text) == "text") return FE_CHECK_PRINTER_TEXT;
  if (text != nullptr && std::string(text) == "xml") return FE_CHECK_PRINTER_XML;
  return FE_CHECK_PRINTER_NONE;
}

// Returns 0 when the maps are stored, 1 when no document could be made from the path and 2 when a
// check found errors; warnings alone do not hold the load back. With a result pointer the caller
// receives the issues and owns them, also on 2; without one they are destroyed here.
int Fe_load_doc(KorvuEnv_ptr env, bool check, const char* path, FeCheckResult_ptr* result) {
  FeLibDoc_ptr doc = FeLibDoc_create(path);
  if (doc == nullptr) return 1;
  auto* strings = utils_env_string_mgr(env);
  FeMaps_ptr maps = nullptr;
  if (check) {
    // The caller may pass a result to add to; a null one makes the syntactic check create it.
    FeCheckResult_ptr r = result != nullptr ? *result : nullptr;
    try {
      r = FeCheck_syntactic_check(env, doc, r);
    } catch (...) {
      // Until the maps exist, this function alone holds the document and must destroy it on each
      // way out.
      FeLibDoc_destroy(doc);
      throw;
    }
    // Stored before the errors are looked at, so the caller can print the issues of a library that
    // is refused.
    if (result != nullptr) *result = r;
    if (FeCheck_result_has_errors(r)) {
      if (result == nullptr) FeCheck_destroy_result(r);
      FeLibDoc_destroy(doc);
      return 2;
    }
    // From here on the maps hold the document, so the failure paths below destroy the maps and not
    // the document itself.
    maps = FeMaps_create(doc, strings, node_env_streams(env), node_env_options(env));
    // Without a hierarchy in the environment the semantic pass gets null and checks only the
    // fault-mode probabilities.
    auto* root = KorvuEnv_has_value(env, ENV_HRC_HIERARCHY) ? hrc_env_hierarchy(env) : nullptr;
    try {
      FeCheck_semantic_check(env, root, maps, r);
    } catch (...) {
      FeMaps_destroy(maps);
      throw;
    }
    // Read before the result may be destroyed in the next line.
    const bool errors = FeCheck_result_has_errors(r);
    if (result == nullptr) FeCheck_destroy_result(r);
    if (errors) {
      FeMaps_destroy(maps);
      return 2;
    }
  } else {
    maps = FeMaps_create(doc, strings, node_env_streams(env), node_env_options(env));
  }
  // Reached only with complete maps: a load that failed has returned or thrown before this,
  // leaving the entry stored under FE_ENV_MAPS as it was.
  FE_quit(env);
  KorvuEnv_set_value(env, FE_ENV_MAPS, maps);
  return 0;
}
