/*
 * Writes hierarchy snippets as extended SMV, as XML or as anonymised SMV by overriding function
 * slots of the core dumpers. A create function allocates the record; its init runs the parent's
 * init and then replaces the finalize, snippet, type or node slots it needs. At dump time a
 * snippet routine handles the kinds the extended language adds and hands the rest to the core
 * routine. Nested nodes and types of the SMV output go back through the slots, so a derived
 * dumper's override takes effect inside inherited code. The finalize routines deinitialise up the
 * parent chain and then free the record.
 */
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv.h"

#include <cstring>
#include <string>

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv_private.h"

namespace {

// The declaration-section type of FUN sections.
constexpr int kFunctions = 13;

// Goes through the dump_node slot, not the core printer, which lets the anonymiser rename
// identifiers in predicates, mirrors and problems without snippet code of its own for them.
void smv_node(HrcDumper_ptr self, node_ptr n) {
  hrc_dumper_dump_indent(self);
  self->dump_node(self, n);
}

// The default covers HDS_PROPERTY_PATTERN, the one other kind the SMV snippet routine passes. A
// new problem kind needs its own case or it comes out as DEFINE_PROPERTY.
const char* problem_keyword(HrcSnippetKind kind) {
  switch (kind) {
    case HDS_KLTL_PROBLEM:
      return "KLTLPROBLEM";
    case HDS_PSYNTH_PROBLEM:
      return "PARSYNTH";
    default:
      return "DEFINE_PROPERTY";
  }
}

// Called for the opening and the closing tag alike, so the two match whatever the kind.
const char* xml_problem_element(HrcSnippetKind kind) {
  switch (kind) {
    case HDS_KLTL_PROBLEM:
      return "KltlProblem";
    case HDS_PSYNTH_PROBLEM:
      return "ParSynthProblem";
    default:
      return "DefineProperty";
  }
}

// The name of a predicate: the EQDEF node's left child, when there is one.
node_ptr pred_name(const HrcSnippetData* d) {
  return d->first_node == nullptr ? nullptr : car(d->first_node);
}

// The right child of the same EQDEF node. For a node pairing p with x > 3 this gives x > 3 and
// pred_name gives p; an unnamed predicate has a null left child and still has its expression here.
node_ptr pred_expr(const HrcSnippetData* d) {
  return d->first_node == nullptr ? nullptr : cdr(d->first_node);
}

// The cast relies on the base object lying at the start of the record. Deinit needs the record
// intact, so the memory is released last.
void finalize_smv(Object_ptr object, void*) {
  tabri_hrc_dumper_smv_deinit(reinterpret_cast<TabriHrcDumperSmv_ptr>(object));
  MMfree(object);
}

void finalize_xml(Object_ptr object, void*) {
  tabri_hrc_dumper_xml_deinit(reinterpret_cast<TabriHrcDumperXml_ptr>(object));
  MMfree(object);
}

// Frees the record but not the anonymiser, which deinit merely forgets.
void finalize_anonymizer(Object_ptr object, void*) {
  tabri_hrc_dumper_anonymizer_deinit(reinterpret_cast<TabriHrcDumperAnonymizer_ptr>(object));
  MMfree(object);
}

// ---------------------------------------------------------------------------
// XML

void xml_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind, const HrcSnippetData* d) {
  // The flags are separate bits: one call may carry begin, end or both, so they are tested
  // independently.
  const bool b = (d->flags & HDS_FLAG_BEGIN) != 0;
  const bool e = (d->flags & HDS_FLAG_END) != 0;
  auto line_of = [](node_ptr n) { return n == nullptr ? 0 : node_get_lineno(n); };
  switch (kind) {
    case HDS_LIST_SYMBOLS:
      // Sections other than functions leave the switch here and reach the core XML routine at the
      // end, empty ones included.
      if (d->category != kFunctions) break;
      if (d->is_empty) return;
      if (b) hrc_dumper_xml_open(self, "Functions");
      if (e) hrc_dumper_xml_close(self, "Functions");
      return;
    case HDS_SYMBOL:
      if (d->category != kFunctions) break;
      // The whole Function element, closing tag included, is written on the begin call, so an end
      // call on its own has nothing left to do.
      if (!b) return;
      hrc_dumper_xml_open_line(self, "Function", line_of(d->first_node));
      hrc_dumper_xml_node_element(self, "name", d->first_node);
      hrc_dumper_xml_open(self, "type");
      hrc_dumper_xml_dump_var_type(self, d->second_node);
      hrc_dumper_xml_close(self, "type");
      hrc_dumper_xml_close(self, "Function");
      return;
    case HDS_LIST_PRED_MIRRORS:
      if (d->is_empty) return;
      if (b) hrc_dumper_xml_open(self, "Predicates");
      if (e) hrc_dumper_xml_close(self, "Predicates");
      return;
    case HDS_PRED:
      if (b) {
        hrc_dumper_xml_open_line(self, "Pred", line_of(d->first_node));
        hrc_dumper_xml_node_element(self, "time", d->second_node);
        if (pred_name(d) != nullptr) hrc_dumper_xml_node_element(self, "name", pred_name(d));
        hrc_dumper_xml_node_element(self, "expr", pred_expr(d));
      }
      if (e) hrc_dumper_xml_close(self, "Pred");
      return;
    case HDS_MIRROR:
      if (b) {
        hrc_dumper_xml_open_line(self, "Mirror", line_of(d->first_node));
        hrc_dumper_xml_node_element(self, "expr", d->first_node);
      }
      if (e) hrc_dumper_xml_close(self, "Mirror");
      return;
    case HDS_KLTL_PROBLEM:
    case HDS_PSYNTH_PROBLEM:
    case HDS_PROPERTY_PATTERN:
      // The line number and the body come from the second node. The first is the left side of a
      // definition and is written for property definitions alone.
      if (b) {
        hrc_dumper_xml_open_line(self, xml_problem_element(kind), line_of(d->second_node));
        if (kind == HDS_PROPERTY_PATTERN) {
          hrc_dumper_xml_dump_escaped_node(self, d->first_node);
          hrc_dumper_text(self, ":=");
        }
        hrc_dumper_xml_dump_escaped_node(self, d->second_node);
      }
      if (e) hrc_dumper_xml_close(self, xml_problem_element(kind));
      return;
    default:
      break;
  }
  hrc_dumper_xml_dump_snippet(self, kind, d);
}

// ---------------------------------------------------------------------------
// Anonymised SMV

void anonymizer_dump_node(HrcDumper_ptr self, node_ptr node) {
  // The cast holds because this routine is installed by the anonymiser's init alone. The whole
  // expression is mapped first and the result printed with the dumper's own printer.
  auto* anonymizer = reinterpret_cast<TabriHrcDumperAnonymizer_ptr>(self)->anonymizer;
  print_node(self->printer, self->stream, NodeAnonymizerBase_map_expr(anonymizer, node));
}

// Compares printed text because the name arrives as a node. The printed copy belongs to this
// function and is freed here; a null text counts as not main.
bool names_main(HrcDumper_ptr self, node_ptr name) {
  char* text = sprint_node(self->printer, name);
  const bool main = text != nullptr && strcmp(text, "main") == 0;
  MMfree(text);
  return main;
}

// The begin call of a module name is the one case treated here; other snippets take the inherited
// route and get their identifiers mapped through the dump_node slot.
void anonymizer_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind, const HrcSnippetData* d) {
  if (kind != HDS_MOD_NAME || (d->flags & HDS_FLAG_BEGIN) == 0) {
    tabri_hrc_dumper_smv_dump_snippet(self, kind, d);
    return;
  }
  // The root module keeps its name: it is what readers look for.
  hrc_dumper_dump_indent(self);
  if (names_main(self, d->first_node)) {
    // Calls the core routine directly, past the overridden slot, so the name is printed unmapped.
    hrc_dumper_dump_node(self, d->first_node);
  } else {
    self->dump_node(self, d->first_node);
  }
  // Appended after the mapped name, so the suffix itself is not anonymised. The root has no parent
  // and goes without it even when suffixes are on.
  if (self->mod_suffix_on && d->node != nullptr && HrcNode_get_parent(d->node) != nullptr) {
    hrc_dumper_text(self, "_hrc");
  }
}

}  // namespace

// Nested types recur through the dump_var_type slot, so a derived dumper's types also work inside
// arrays and functions. A function from integer and real to integer comes out as integer * real ->
// integer.
void tabri_hrc_dumper_smv_dump_var_type(HrcDumper_ptr self, node_ptr type) {
  switch (node_get_type(type)) {
    case INT:
      hrc_dumper_text(self, "integer");
      return;
    case REAL:
      hrc_dumper_text(self, "real");
      return;
    case NFUNCTION_TYPE:
      // The argument types form a list in the left child, with the separator written when another
      // argument follows; the result type is the right child.
      for (node_ptr args = car(type); args != nullptr; args = cdr(args)) {
        self->dump_var_type(self, car(args));
        if (cdr(args) != nullptr) hrc_dumper_text(self, " * ");
      }
      hrc_dumper_text(self, " -> ");
      self->dump_var_type(self, cdr(type));
      return;
    case INTARRAY_TYPE:
      hrc_dumper_text(self, "array integer of ");
      self->dump_var_type(self, car(type));
      return;
    default:
      hrc_dumper_dump_var_type(self, type);
  }
}

// The way out of a case matters: a return means the snippet is finished, while a break leads to
// the shared tail, where symbol snippets go to the core routine and the one-line constructs get
// their terminator.
void tabri_hrc_dumper_smv_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                       const HrcSnippetData* d) {
  const bool b = (d->flags & HDS_FLAG_BEGIN) != 0;
  const bool e = (d->flags & HDS_FLAG_END) != 0;
  switch (kind) {
    case HDS_LIST_SYMBOLS:
      // Tested before the category, so empty sections of other categories are dropped too and
      // leave no bare keyword behind.
      if (d->is_empty) return;
      if (d->category != kFunctions) break;
      if (b) {
        hrc_dumper_text(self, "FUN");
        hrc_dumper_nl(self);
      }
      if (e) hrc_dumper_nl(self);
      return;
    case HDS_SYMBOL:
      if (d->category != kFunctions) break;
      if (b) {
        smv_node(self, d->first_node);
        hrc_dumper_text(self, " : ");
        self->dump_var_type(self, d->second_node);
      }
      if (e) {
        hrc_dumper_text(self, ";");
        hrc_dumper_nl(self);
      }
      return;
    // No section header in SMV, as predicates and mirrors start with a keyword of their own.
    case HDS_LIST_PRED_MIRRORS:
      return;
    case HDS_PRED:
      // The second node is the time, written in square brackets. A name adds itself in angle
      // brackets and a := before the body; without one the body follows the time directly.
      if (b) {
        hrc_dumper_text(self, "PRED [");
        smv_node(self, d->second_node);
        hrc_dumper_text(self, "] ");
        if (pred_name(d) != nullptr) {
          hrc_dumper_text(self, "<");
          smv_node(self, pred_name(d));
          hrc_dumper_text(self, "> := ");
        }
        smv_node(self, pred_expr(d));
      }
      break;
    case HDS_MIRROR:
      if (b) {
        hrc_dumper_text(self, "MIRROR ");
        smv_node(self, d->first_node);
      }
      break;
    case HDS_KLTL_PROBLEM:
    case HDS_PSYNTH_PROBLEM:
    case HDS_PROPERTY_PATTERN:
      if (b) {
        hrc_dumper_text(self, problem_keyword(kind));
        hrc_dumper_text(self, " ");
        if (kind == HDS_PROPERTY_PATTERN) {
          smv_node(self, d->first_node);
          hrc_dumper_text(self, " := ");
        }
        smv_node(self, d->second_node);
      }
      break;
    default:
      hrc_dumper_smv_dump_snippet(self, kind, d);
      return;
  }
  // Symbol snippets get here for categories other than functions; the core routine ends them
  // itself, so they must not reach the terminator below.
  if (kind == HDS_LIST_SYMBOLS || kind == HDS_SYMBOL) {
    hrc_dumper_smv_dump_snippet(self, kind, d);
    return;
  }
  // Predicates, mirrors, problems and property definitions end alike.
  if (e) {
    hrc_dumper_text(self, ";");
    hrc_dumper_nl(self);
    hrc_dumper_nl(self);
  }
}

// The parent's init comes first so that the slots set here are the ones that stay. Derived dumpers
// call this the same way and then override again.
void tabri_hrc_dumper_smv_init(TabriHrcDumperSmv_ptr self, KorvuEnv_ptr env, FILE* stream) {
  hrc_dumper_smv_init(reinterpret_cast<HrcDumperSmv_ptr>(self), env, stream);
  HrcDumper_ptr base = HRC_DUMPER(self);
  reinterpret_cast<Object_ptr>(self)->finalize = finalize_smv;
  base->dump_snippet = tabri_hrc_dumper_smv_dump_snippet;
  base->dump_var_type = tabri_hrc_dumper_smv_dump_var_type;
}

void tabri_hrc_dumper_smv_deinit(TabriHrcDumperSmv_ptr self) {
  hrc_dumper_smv_deinit(reinterpret_cast<HrcDumperSmv_ptr>(self));
}

HrcDumper_ptr TabriHrcDumperSmv_create(KorvuEnv_ptr env, FILE* stream) {
  // Paired with the MMfree in finalize_smv; the caller sees just the base view of the record.
  auto* self = ALLOC(TabriHrcDumperSmv_TAG, 1);
  tabri_hrc_dumper_smv_init(self, env, stream);
  return HRC_DUMPER(self);
}

// Types share the SMV writer, which spells the added types as text and passes the others to the
// core routine.
void tabri_hrc_dumper_xml_init(TabriHrcDumperXml_ptr self, KorvuEnv_ptr env, FILE* stream) {
  hrc_dumper_xml_init(reinterpret_cast<HrcDumperXml_ptr>(self), env, stream);
  HrcDumper_ptr base = HRC_DUMPER(self);
  reinterpret_cast<Object_ptr>(self)->finalize = finalize_xml;
  base->dump_snippet = xml_dump_snippet;
  base->dump_var_type = tabri_hrc_dumper_smv_dump_var_type;
}

void tabri_hrc_dumper_xml_deinit(TabriHrcDumperXml_ptr self) {
  hrc_dumper_xml_deinit(reinterpret_cast<HrcDumperXml_ptr>(self));
}

HrcDumper_ptr TabriHrcDumperXml_create(KorvuEnv_ptr env, FILE* stream) {
  auto* self = ALLOC(TabriHrcDumperXml_TAG, 1);
  tabri_hrc_dumper_xml_init(self, env, stream);
  return HRC_DUMPER(self);
}

// The type slot stays as the SMV init set it. The anonymiser must be stored before the first dump,
// since dump_node reads it from the record.
void tabri_hrc_dumper_anonymizer_init(TabriHrcDumperAnonymizer_ptr self, KorvuEnv_ptr env,
                                      FILE* stream, NodeAnonymizerBase_ptr anonymizer) {
  tabri_hrc_dumper_smv_init(&self->__parent__, env, stream);
  HrcDumper_ptr base = HRC_DUMPER(self);
  reinterpret_cast<Object_ptr>(self)->finalize = finalize_anonymizer;
  base->dump_snippet = anonymizer_dump_snippet;
  base->dump_node = anonymizer_dump_node;
  self->anonymizer = anonymizer;
}

// Undoes init in reverse: the borrowed pointer is cleared without destroying its target, then the
// parent is deinitialised.
void tabri_hrc_dumper_anonymizer_deinit(TabriHrcDumperAnonymizer_ptr self) {
  self->anonymizer = nullptr;
  tabri_hrc_dumper_smv_deinit(&self->__parent__);
}

HrcDumper_ptr TabriHrcDumperAnonymizer_create(KorvuEnv_ptr env, FILE* stream,
                                              NodeAnonymizerBase_ptr anonymizer) {
  auto* self = ALLOC(TabriHrcDumperAnonymizer_TAG, 1);
  tabri_hrc_dumper_anonymizer_init(self, env, stream, anonymizer);
  return HRC_DUMPER(self);
}

void TabriHrcDumperAnonymizer_destroy(HrcDumper_ptr self) {
  HrcDumper_destroy(self);
}

// Gives the file-local routine a linkable name, so that derived XML dumpers can chain to it.
void tabri_hrc_dumper_xml_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                       const HrcSnippetData* data) {
  xml_dump_snippet(self, kind, data);
}
