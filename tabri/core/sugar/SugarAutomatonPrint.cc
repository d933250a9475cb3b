// Diagnostic listings of Sugar automata: text in four levels of detail and
// a graph in the dot language.
#include <cstdint>
#include <string>

#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"

namespace {

// Both printers walk the same initial terms, edges and accepting list without changing the
// automaton, and both print nothing for a null one. The text listing goes to a stream manager and
// grows with the level, ending in the counts. The graph goes to a FILE that stays open and shows
// less: of an initial term and of an edge's targets, it draws just the first location.
const char* const kDashes = "-----------------------------------------------\n";

// A location's address as a debugging identity.
int identity(const void* p) {
  // The cast keeps only what fits an int, so the number may be negative, and distinct addresses
  // can in principle share one.
  return static_cast<int>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace

// Level 0 or below stops after the header, 1 adds the counts, 2 also lists arcs and accepting
// locations, and 3 or more puts the locations with their degrees in front.
void Sugar_AutomatonPrint(SugarAutomaton_ptr self, StreamMgr_ptr streams, int level) {
  if (self == nullptr) return;
  StreamMgr_print_output(streams, "\nAutomaton:\n");
  StreamMgr_print_output(streams, "%s", kDashes);
  if (self->name != nullptr) StreamMgr_print_output(streams, "Name: %s \n", self->name);
  StreamMgr_print_output(streams, "%s", kDashes);
  if (level <= 0) return;
  if (level >= 3) {
    StreamMgr_print_output(streams, "\nStates:\n");
    for (auto n : sugar_items<SugarAutomatonNode_ptr>(self->nodes))
      StreamMgr_print_output(streams, "  q%d:   IN %d / OUT %d (%i)\n", n->id,
                             lsLength(n->in_edges), lsLength(n->out_edges), identity(n));
  }
  if (level >= 2) {
    StreamMgr_print_output(streams, "\nArcs:\n");
    for (int i = 0; i < array_n(self->initial); ++i) {
      array_t* term = array_fetch(array_t*, self->initial, i);
      for (int j = 0; j < array_n(term); ++j) {
        SugarAutomatonNode_ptr n = array_fetch(SugarAutomatonNode_ptr, term, j);
        // One line per initial term, its members joined by "&": a term of locations 1 and 4 starts
        // with "-> q1" and continues with "& q4". An empty term leaves a blank line.
        StreamMgr_print_output(streams, " %s q%d(%i)", j == 0 ? "->" : "&", n->id, identity(n));
      }
      StreamMgr_print_output(streams, "\n");
    }
    for (auto e : sugar_items<SugarAutomatonEdge_ptr>(self->edges)) {
      StreamMgr_print_output(streams, "    q%d", e->source->id);
      // The arrow is printed with the first target, so an edge to 3 and 4 reads "-> q3,q4" and an
      // edge without targets shows no arrow.
      bool first = true;
      for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets)) {
        StreamMgr_print_output(streams, "%sq%d", first ? " -> " : ",", t->id);
        first = false;
      }
      StreamMgr_print_output(streams, "  Label: ");
      for (int i = 0; i < array_n(e->label); ++i) {
        SugarLabel_ptr l = sugar_label_at(e->label, i);
        // An unnamed literal is a constant whose sign decides between TRUE and FALSE. Named ones
        // are quoted, so p and not q read 'p'&!'q'.
        if (l->name == nullptr)
          StreamMgr_print_output(streams, "%s", l->negated != 0 ? "FALSE" : "TRUE");
        else
          StreamMgr_print_output(streams, "%s%s'%s'", i == 0 ? "" : "&", l->negated != 0 ? "!" : "",
                                 l->name);
      }
      StreamMgr_print_output(streams, "\n");
    }
    StreamMgr_print_output(streams, "\nAccept States:\n  {");
    for (int i = 0; i < array_n(self->accepting); ++i) {
      SugarAutomatonNode_ptr n = array_fetch(SugarAutomatonNode_ptr, self->accepting, i);
      StreamMgr_print_output(streams, "%sq%d(%i)", i == 0 ? "" : ",", n->id, identity(n));
    }
    StreamMgr_print_output(streams, "}\n");
  }
  // Holds the number of locations in each initial term, not a total: terms of one and two
  // locations print as {1,2}.
  std::string sizes;
  for (int i = 0; i < array_n(self->initial); ++i)
    sizes += (i == 0 ? "" : ",") + std::to_string(array_n(array_fetch(array_t*, self->initial, i)));
  StreamMgr_print_output(streams, "\n");
  StreamMgr_print_output(streams, "Number of states:         %d\n", lsLength(self->nodes));
  StreamMgr_print_output(streams, "Number of symbols:        %d\n", lsLength(self->symbols));
  StreamMgr_print_output(streams, "Number of arcs:           %d\n", lsLength(self->edges));
  StreamMgr_print_output(streams, "Number of initial states: {%s}\n", sizes.c_str());
  StreamMgr_print_output(streams, "Number of accept states:  %d\n\n", array_n(self->accepting));
}

void Sugar_AutomatonPrintDot(SugarAutomaton_ptr self, FILE* out) {
  if (self == nullptr) return;
  const char* name = self->name != nullptr ? self->name : "";
  fprintf(out, "digraph \"%s\" {\n", name);
  fprintf(out, "  center = true;\n");
  fprintf(out, "  \"title\" [label=\"%s\", shape=plaintext]\n", name);
  fprintf(out, "  edge [fontname=\"Courier\", fontsize=10];\n");
  // Remembers the locations drawn as boxes, so that the accepting loop below does not declare them
  // a second time.
  array_t* firsts = array_alloc(SugarAutomatonNode_ptr, 0);
  for (int i = 0; i < array_n(self->initial); ++i) {
    array_t* term = array_fetch(array_t*, self->initial, i);
    // An empty term has no first location to draw.
    if (array_n(term) == 0) continue;
    SugarAutomatonNode_ptr n = array_fetch(SugarAutomatonNode_ptr, term, 0);
    array_insert_last(SugarAutomatonNode_ptr, firsts, n);
    // Both formats take a single id; bold marks an accepting location here as it does in the loop
    // below.
    fprintf(
        out,
        sugar_is_accepting(self, n) ? "  q%d [shape=box, style=bold];\n" : "  q%d [shape=box];\n",
        n->id);
  }
  for (int i = 0; i < array_n(self->accepting); ++i) {
    SugarAutomatonNode_ptr n = array_fetch(SugarAutomatonNode_ptr, self->accepting, i);
    if (!sugar_node_array_contains(firsts, n)) fprintf(out, "  q%d [style=bold];\n", n->id);
  }
  array_free(firsts);
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(self->edges)) {
    // An edge without targets ends its branch: it has nothing to point at.
    lsGeneric first;
    // Also supplies the one target that is drawn; further targets of the edge do not appear in the
    // graph.
    if (lsFirstItem(e->targets, &first, nullptr) != LS_OK) continue;
    fprintf(out, "  q%d -> q%d [label=\"", e->source->id,
            static_cast<SugarAutomatonNode_ptr>(first)->id);
    for (int i = 0; i < array_n(e->label); ++i) {
      SugarLabel_ptr l = sugar_label_at(e->label, i);
      // Constants are written without a separator, named literals with " & " from the second one
      // on, so p and not q read p & !q.
      if (l->name == nullptr)
        fprintf(out, "%s", l->negated != 0 ? "FALSE" : "TRUE");
      else
        fprintf(out, "%s%s%s", i == 0 ? "" : " & ", l->negated != 0 ? "!" : "", l->name);
    }
    fprintf(out, "\"];\n");
  }
  fprintf(out, "}\n");
}
