// Automata as UML state machines in XMI 2.1 documents.
#include <cstdarg>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/AutomataNamedLoc.h"
#include "tabri/core/automata/Automaton_private.h"
#include "tabri/core/automata/labels/AutomataLabel.h"
#include "tabri/core/automata/utils/AutomataPredecessorsList.h"

namespace {

// Writes an automaton as an XML document in one of two XMI dialects, locations becoming subvertex
// elements and transitions becoming transition elements. Automaton_print_xmi first maps
// transitions to their source locations and builds the predecessor lists, then prints the
// locations, then the transitions. Transitions get their numbers on first mention while locations
// are printed, so that order is required: the second loop walks the list the first one filled.
// XmiContext carries the numbering, the source map and the current depth between the helpers.
const char kUmlNamespace[] = "http://schema.omg.org/spec/UML/2.1";
const char kXmiNamespace[] = "http://schema.omg.org/spec/XMI/2.1";
const char kEclipseUmlNamespace[] = "http://www.eclipse.org/uml2/2.1.0/UML";
const char kSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
const char kEcoreNamespace[] = "http://www.eclipse.org/emf/2002/Ecore";

// Just enough for a two-character prefix, the ten digits of the largest 32-bit int and the
// terminator: "_s2147483647" is 12 characters plus one.
constexpr size_t kIdSize = 13;

// An identifier such as "_s12" in its fixed-size buffer; one that does not
// fit ends the program (real automata never get there).
std::string identifier(const char* fmt, int number) {
  char buffer[kIdSize];
  const int n = snprintf(buffer, sizeof buffer, fmt, number);
  if (n < 0) {
    fprintf(stderr, "%s:%d:%s: Error in buffer writing\n", __FILE__, __LINE__, __func__);
    exit(5);
  }
  // snprintf returns the length it wanted to write, without the terminator, so a result equal to
  // the buffer size already means truncation.
  if (static_cast<size_t>(n) >= sizeof buffer) {
    fprintf(stderr, "%s:%d:%s: String buffer overflow\n", __FILE__, __LINE__, __func__);
    exit(5);
  }
  return buffer;
}

// The line break comes before the tag, not after it, so the XML declaration is written without one
// and the document's last newline is added separately.
void indent(FILE* file, int depth) {
  fputc('\n', file);
  for (int i = 0; i < depth; ++i) fputs("  ", file);
}

}  // namespace

// Writes one start tag with count name/value pairs of attributes and
// returns the depth of its children.
static int automaton_start_tag(FILE* file, const char* name, bool empty, int depth, int count,
                               ...) {
  indent(file, depth);
  fprintf(file, "<%s", name);
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; ++i) {
    const char* attribute = va_arg(args, const char*);
    const char* value = va_arg(args, const char*);
    fprintf(file, " %s=\"", attribute);
    // A null value still yields the attribute, as name="", which happens for a location without a
    // name.
    if (value != nullptr) Utils_str_escape_xml_file(value, file);
    fputc('"', file);
  }
  va_end(args);
  if (empty) fputs(" /", file);
  fputc('>', file);
  return empty ? depth : depth + 1;
}

namespace {

void end_tag(FILE* file, const char* name, int depth) {
  indent(file, depth);
  fprintf(file, "</%s>", name);
}

// State shared while one document is written. The table and the vector must stay in step: the
// transition numbered n is numbered[n - 1].
struct XmiContext {
  KorvuEnv_ptr env;
  FILE* file;
  int depth;
  hash_ptr numbers;  // transition to its number
  hash_ptr sources;  // transition to the location it leaves
  std::vector<AutomataTransition_ptr> numbered;
};

int number_of(XmiContext& c, AutomataTransition_ptr t) {
  // A lookup that finds nothing reads as 0, which is why numbering starts at 1: the first
  // transition is pushed before the size is taken.
  const int known = NODE_TO_INT(find_assoc(c.numbers, t));
  if (known != 0) return known;
  c.numbered.push_back(t);
  const int n = static_cast<int>(c.numbered.size());
  insert_assoc(c.numbers, t, NODE_FROM_INT(n));
  return n;
}

// Builds the space-separated id list of an attribute, such as "_t1 _t2", numbering transitions not
// met before as a side effect.
std::string joined(XmiContext& c, const std::vector<AutomataTransition_ptr>& ts) {
  std::string res;
  for (AutomataTransition_ptr t : ts) {
    if (!res.empty()) res += ' ';
    res += identifier("_t%d", number_of(c, t));
  }
  return res;
}

void print_subvertex(XmiContext& c, AutomataLoc_ptr loc, AutomataPredecessorsList_ptr preds) {
  const char* name = AutomataNamedLoc_get_name(AUTOMATA_NAMED_LOC(loc));
  // The null test must come first, as a std::string cannot be built from a null pointer.
  const bool initial = name != nullptr && std::string(name) == "Initial";
  std::vector<AutomataTransition_ptr> out;
  SLIST_FOREACH(AutomataLoc_get_transitions(loc), it) out.push_back(automaton_trans(it));
  std::vector<AutomataTransition_ptr> in;
  // Guards against listing a transition twice if a predecessor is met more than once; the vector
  // keeps the order of discovery, which the set would lose.
  std::set<AutomataTransition_ptr> seen;
  SLIST_FOREACH(AutomataPredecessorsList_get_predecessor(preds, loc), p) {
    SLIST_FOREACH(AutomataLoc_get_transitions(automaton_loc(p)), it) {
      AutomataTransition_ptr t = automaton_trans(it);
      // A predecessor may also have transitions to other locations, so the target is checked.
      if (AutomataTransition_get_end_location(t) == loc && seen.insert(t).second) in.push_back(t);
    }
  }
  // Outgoing transitions are numbered before incoming ones. For a first location with two outgoing
  // and one other incoming transition, these become _t1, _t2 and _t3; a self-loop appears in both
  // lists under one number.
  const std::string outgoing = joined(c, out);
  const std::string incoming = joined(c, in);
  const std::string id = identifier("_s%d", AutomataLoc_get_id(loc));
  const char* type = initial ? "uml:Pseudolocation" : "uml:State";
  if (initial) {
    automaton_start_tag(c.file, "subvertex", true, c.depth, 6, "xmi:type", type, "xmi:id",
                        id.c_str(), "name", name, "kind", "initial", "outgoing", outgoing.c_str(),
                        "incoming", incoming.c_str());
  } else {
    automaton_start_tag(c.file, "subvertex", true, c.depth, 5, "xmi:type", type, "xmi:id",
                        id.c_str(), "name", name, "outgoing", outgoing.c_str(), "incoming",
                        incoming.c_str());
  }
}

}  // namespace

// Writes the transition element of one numbered transition.
static void print_all_trans(AutomataTransition_ptr t, int number, XmiContext& c) {
  const std::string id = identifier("_t%d", number);
  const std::string target =
      identifier("_s%d", AutomataLoc_get_id(AutomataTransition_get_end_location(t)));
  const std::string source = identifier(
      "_s%d", AutomataLoc_get_id(static_cast<AutomataLoc_ptr>(find_assoc(c.sources, t))));
  node_ptr expr = AutomataLabel_get_expr(AutomataTransition_get_label(t));
  ExprMgr_ptr exprs = wff_env_expr_mgr(c.env);
  // A label that is plainly true needs no trigger, so the element is written as an empty tag and
  // the function returns without an end tag.
  const bool plain = ExprMgr_is_true(exprs, expr);
  const int inner = automaton_start_tag(c.file, "transition", plain, c.depth, 5, "xmi:type",
                                        "uml:Transition", "xmi:id", id.c_str(), "kind", "local",
                                        "target", target.c_str(), "source", source.c_str());
  if (plain) return;
  char* text = sprint_node(node_env_wff_printer(c.env), expr);
  // The capital T keeps the trigger's id distinct from that of its transition: _T4 belongs to _t4.
  const std::string trigger = identifier("_T%d", number);
  automaton_start_tag(c.file, "trigger", true, inner, 3, "xmi:type", "uml:Trigger", "xmi:id",
                      trigger.c_str(), "name", text);
  FREE(text);
  end_tag(c.file, "transition", c.depth);
}

// Adds to the caller's table without clearing it. The printer needs this map to fill the source
// attribute of a transition from the transition alone.
void Automaton_compute_all_trans_source_location(Automaton_ptr self, st_table* table) {
  SLIST_FOREACH(ABSTRACT_AUTOMATON(self)->locations, it) {
    SLIST_FOREACH(AutomataLoc_get_transitions(automaton_loc(it)), t) {
      insert_assoc(table, automaton_trans(t), automaton_loc(it));
    }
  }
}

void Automaton_print_xmi(Automaton_ptr self, KorvuEnv_ptr env, FILE* file, int dialect) {
  // Dialect 1 adds a documentation element, a package level and a diagram extension; any other
  // value gives the Eclipse form.
  const bool tool = dialect == 1;
  XmiContext c{env, file, 0, new_assoc(), new_assoc(), {}};
  Automaton_compute_all_trans_source_location(self, c.sources);
  AutomataPredecessorsList_ptr preds = Automaton_build_predecessors_list(self);

  fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", file);
  int depth = 0;
  if (tool) {
    depth = automaton_start_tag(file, "xmi:XMI", false, depth, 3, "xmi:version", "2.1", "xmlns:uml",
                                kUmlNamespace, "xmlns:xmi", kXmiNamespace);
    automaton_start_tag(file, "xmi:Documentation", true, depth, 2, "exporter",
                        "Enterprise Architect", "exporterVersion", "6.5");
  } else {
    depth = automaton_start_tag(file, "xmi:XMI", false, depth, 4, "xmi:version", "2.1", "xmlns:uml",
                                kEclipseUmlNamespace, "xmlns:xmi", kSchemaInstanceNamespace,
                                "xmlns:ecore", kEcoreNamespace);
  }
  depth = automaton_start_tag(file, "uml:Model", false, depth, 3, "xmi:type", "uml:Model", "xmi:id",
                              "model", "name", "_Modello");
  if (tool) {
    depth = automaton_start_tag(file, "uml:Package", false, depth, 3, "xmi:type", "uml:Package",
                                "xmi:id", "pack", "name", "_Package");
  }
  depth = automaton_start_tag(file, "uml:StateMachine", false, depth, 3, "xmi:type",
                              "uml:StateMachine", "xmi:id", "fsm", "name", "_StateMachine");
  // Subvertices and transitions are siblings, so this depth stays fixed for both loops: 4 with the
  // package level, 3 without it.
  c.depth = depth;
  SLIST_FOREACH(ABSTRACT_AUTOMATON(self)->locations, it) {
    print_subvertex(c, automaton_loc(it), preds);
  }
  // By now every transition has a number, since each one is outgoing from some location. Index i
  // holds number i + 1.
  for (size_t i = 0; i < c.numbered.size(); ++i) {
    print_all_trans(c.numbered[i], static_cast<int>(i + 1), c);
  }
  // Each decrement undoes one start tag, in reverse order. With a package, 4 falls to 3 for the
  // state machine, 2 for the package and 1 for the model.
  end_tag(file, "uml:StateMachine", --depth);
  if (tool) end_tag(file, "uml:Package", --depth);
  end_tag(file, "uml:Model", --depth);
  if (tool) {
    // The model is closed at this point, so the extension is a second child of the root and its
    // depths are written out as constants.
    automaton_start_tag(file, "xmi:Extension", false, 1, 2, "extender", "Enterprise Architect",
                        "extenderID", "6.5");
    automaton_start_tag(file, "diagrams", false, 2, 0);
    automaton_start_tag(file, "diagram", false, 3, 1, "xmi:id", "diagram");
    automaton_start_tag(file, "model", true, 4, 2, "package", "pack", "owner", "pack");
    const int count = AbstractAutomaton_get_location_count(ABSTRACT_AUTOMATON(self));
    for (int i = 1; i <= count; ++i) {
      const std::string subject = identifier("_s%d", i);
      automaton_start_tag(file, "element", true, 4, 1, "subject", subject.c_str());
    }
    end_tag(file, "diagram", 3);
    end_tag(file, "diagrams", 2);
    end_tag(file, "xmi:Extension", 1);
  }
  end_tag(file, "xmi:XMI", 0);
  fputc('\n', file);

  // The predecessor lists and both tables were made for this call and are released here; the
  // automaton and the file stay with the caller.
  AutomataPredecessorsList_destroy(preds);
  free_assoc(c.numbers);
  free_assoc(c.sources);
}
