/*
 * Writes a Sugar automaton in three textual formats and drives the translation of a PSL property
 * into two of them. The initial condition is a list of alternative terms, each a conjunction of
 * states; an edge leads from one source to a conjunction of targets under a conjunction of
 * literals. A literal without a name is a constant, false when negated and true otherwise, and the
 * writers treat it differently. States are written by id, which the sABW writer shifts by a
 * running offset. The entry points build, print and release the automaton within one call.
 */
#include "tabri/core/sugar/sugarPslToAut.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/sugarPsl.h"

namespace {

// The key of the environment's count of sABW locations written so far.
const char* const kAlaskaOffset = "sugar_sabw_location_offset";

// Writes the initial terms with the punctuation of the calling format. fmt must take a string, the
// separator before the state, and then an int. For the terms {0,1} and {2} with offset 10, the
// sABW call gives "(10 & 11) | (12)", and the other caller, with offset 0, gives "$s0 & $s1" and
// "$s2" on lines of their own.
void print_terms(FILE* out, SugarAutomaton_ptr a, const char* before_first,
                 const char* before_other, const char* term_open, const char* term_close,
                 const char* between_terms, const char* fmt, int offset) {
  for (int i = 0; i < array_n(a->initial); ++i) {
    fputs(i == 0 ? before_first : between_terms, out);
    fputs(term_open, out);
    array_t* term = array_fetch(array_t*, a->initial, i);
    for (int j = 0; j < array_n(term); ++j)
      fprintf(out, fmt, j == 0 ? "" : before_other,
              array_fetch(SugarAutomatonNode_ptr, term, j)->id + offset);
    fputs(term_close, out);
  }
}

}  // namespace

// Each initial term gets a line such as " -> q0 & q1", and each edge a line such as "q0 -> q1,q2"
// followed by its quoted label. An edge without targets shows its source alone.
void Sugar_AutomatonKorvuPrint(FILE* out, SugarAutomaton_ptr self) {
  if (self == nullptr) return;
  for (int i = 0; i < array_n(self->initial); ++i) {
    fputs("\n", out);
    array_t* term = array_fetch(array_t*, self->initial, i);
    for (int j = 0; j < array_n(term); ++j)
      fprintf(out, " %s q%d", j == 0 ? "->" : "&",
              array_fetch(SugarAutomatonNode_ptr, term, j)->id);
  }
  fputs("\n", out);
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(self->edges)) {
    fprintf(out, "q%d", e->source->id);
    bool first = true;
    for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets)) {
      fprintf(out, "%sq%d", first ? " -> " : ",", t->id);
      first = false;
    }
    fputs("\t\t Label \"", out);
    for (int i = 0; i < array_n(e->label); ++i) {
      SugarLabel_ptr l = sugar_label_at(e->label, i);
      if (l->name == nullptr)
        fputs(l->negated != 0 ? "FALSE" : "TRUE", out);
      else
        fprintf(out, "%s%s%s", i == 0 ? "" : " & ", l->negated != 0 ? "!" : "", l->name);
    }
    fputs("\"\n", out);
  }
  fputs("AcceptStates  ", out);
  for (int i = 0; i < array_n(self->accepting); ++i)
    fprintf(out, "%sq%d", i == 0 ? "" : ",",
            array_fetch(SugarAutomatonNode_ptr, self->accepting, i)->id);
  fputs("\n", out);
}

void Sugar_AutomatonKorvuPrintWABA(KorvuEnv_ptr /*env*/, FILE* out, SugarAutomaton_ptr self) {
  if (self == nullptr) return;
  // The format wants one block per state, whereas the automaton keeps a flat list of edges, so the
  // edges are first grouped by source id. Within a state they keep their list order.
  std::map<int, std::vector<SugarAutomatonEdge_ptr>> by_source;
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(self->edges))
    by_source[e->source->id].push_back(e);
  fputs("\naba {\n", out);
  for (auto n : sugar_items<SugarAutomatonNode_ptr>(self->nodes)) {
    fprintf(out, "  state $s%d", n->id);
    auto found = by_source.find(n->id);
    if (found == by_source.end()) {
      // A state with no outgoing edge is written with an unlabelled transition to itself.
      fprintf(out, " {\n   $s%d\n  };\n", n->id);
      continue;
    }
    bool accepting = false;
    for (int i = 0; i < array_n(self->accepting); ++i)
      accepting = accepting || array_fetch(SugarAutomatonNode_ptr, self->accepting, i)->id == n->id;
    fputs(accepting ? " accepting {" : " {", out);
    bool first_transition = true;
    for (auto e : found->second) {
      // The last literal is read without a size check, so a label must hold at least one. When it
      // is the constant false the edge can never be taken and is left out. The separator is chosen
      // after this test, so a skipped edge leaves no stray comma.
      SugarLabel_ptr last = sugar_label_at(e->label, array_n(e->label) - 1);
      if (last->name == nullptr && last->negated != 0) continue;
      fputs(first_transition ? "\n   " : ",\n   ", out);
      first_transition = false;
      // Targets and literals form one conjunction, so they share this flag. Targets 1 and 2 under
      // p and not q give "$s1 & $s2 & p & ~q". A constant adds nothing to a conjunction and is
      // passed over.
      bool written = false;
      for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets)) {
        fprintf(out, "%s$s%d", written ? " & " : "", t->id);
        written = true;
      }
      for (int i = 0; i < array_n(e->label); ++i) {
        SugarLabel_ptr l = sugar_label_at(e->label, i);
        if (l->name == nullptr) continue;
        fprintf(out, "%s%s%s", written ? " & " : "", l->negated != 0 ? "~" : "", l->name);
        written = true;
      }
    }
    fputs("\n  };\n", out);
  }
  fputs("  initial {", out);
  print_terms(out, self, "\n     ", " & ", "", "", ",\n     ", "%s$s%d", 0);
  fputs("\n  };\n}\n", out);
}

void Sugar_AutomatonAlaskaPrint(KorvuEnv_ptr env, FILE* out, SugarAutomaton_ptr self) {
  if (self == nullptr) return;
  const int offset = static_cast<int>(KorvuEnv_get_count(env, kAlaskaOffset));
  // The highest id found in the initial terms, edges and accepting states; it sizes the range of
  // locations. Starting from -1 makes the range empty when there are no states to be found.
  int m = -1;
  for (int i = 0; i < array_n(self->initial); ++i) {
    array_t* term = array_fetch(array_t*, self->initial, i);
    for (int j = 0; j < array_n(term); ++j)
      m = std::max(m, array_fetch(SugarAutomatonNode_ptr, term, j)->id);
  }
  std::vector<node_ptr> propositions;
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(self->edges)) {
    m = std::max(m, e->source->id);
    for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets)) m = std::max(m, t->id);
    for (int i = 0; i < array_n(e->label); ++i) {
      SugarLabel_ptr l = sugar_label_at(e->label, i);
      if (l->name == nullptr) continue;
      // Interning gives equal names the same node, so comparing pointers is enough to list each
      // proposition once. New ones go to the front, which puts the most recently met name first.
      node_ptr atom = sym_intern(env, l->name);
      if (std::find(propositions.begin(), propositions.end(), atom) == propositions.end())
        propositions.insert(propositions.begin(), atom);
    }
  }
  for (int i = 0; i < array_n(self->accepting); ++i)
    m = std::max(m, array_fetch(SugarAutomatonNode_ptr, self->accepting, i)->id);
  fputs("\n(\n\tautomaton_type = \"sABW\",\n", out);
  // The end of the range is exclusive. With offset 5 and highest id 2 the locations are
  // range(5,8), and 8 is stored below as the next offset.
  fprintf(out, "\tlocations = range(%d,%d),\n", offset, offset + m + 1);
  fputs("\tpropositions = [", out);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  for (size_t i = 0; i < propositions.size(); ++i) {
    fputs(i == 0 ? "\"" : ", \"", out);
    print_node(printer, out, propositions[i]);
    fputs("\"", out);
  }
  fputs("],\n\tinitial_contraint = \"(", out);
  print_terms(out, self, "", " & ", "(", ")", " | ", "%s%d", offset);
  fputs(")\",\n\taccepting_locations = [", out);
  for (int i = 0; i < array_n(self->accepting); ++i)
    fprintf(out, "%s%d", i == 0 ? "" : ", ",
            array_fetch(SugarAutomatonNode_ptr, self->accepting, i)->id + offset);
  fputs("],\n\ttransition_function = {", out);
  bool first = true;
  for (auto e : sugar_items<SugarAutomatonEdge_ptr>(self->edges)) {
    fputs(first ? "\n\t   " : ",\n\t   ", out);
    first = false;
    fprintf(out, "%d : \"(", e->source->id + offset);
    bool first_target = true;
    for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets)) {
      fprintf(out, "%s%d", first_target ? "" : " & ", t->id + offset);
      first_target = false;
    }
    for (int i = 0; i < array_n(e->label); ++i) {
      SugarLabel_ptr l = sugar_label_at(e->label, i);
      // Constants are spelled out here, unlike in the WABA format. Source 3 with target 1 under p
      // and not q gives, at offset 0, 3 : "(1 & p & ~q)".
      if (l->name == nullptr)
        fprintf(out, " & %s", l->negated != 0 ? "false" : "true");
      else
        fprintf(out, " & %s%s", l->negated != 0 ? "~" : "", l->name);
    }
    fputs(")\"", out);
  }
  fputs("\n\t}\n)\n", out);
  // Stored after the last use of the offset, so that the whole text is numbered from the same
  // base.
  KorvuEnv_set_count(env, kAlaskaOffset, static_cast<unsigned long>(offset + m + 1));
}

// deterministic takes precedence over expand, and both count only when equal to 1. Replicators are
// removed first, so the generator receives a property without forall.
void PSLToAut(KorvuEnv_ptr env, FILE* out, PslNode_ptr psl, int expand, int deterministic) {
  SugarAutomaton_ptr a =
      Sugar_KorvuAutomatonGenerate(env, PslNode_remove_forall_replicators(env, psl));
  SugarAutomaton_ptr c = a;
  if (deterministic == 1) {
    // Determinisation is applied to the expanded automaton. Each construction returns a new
    // automaton, so its input is released as soon as the next one exists.
    SugarAutomaton_ptr b = Sugar_AutomatonExpand(a);
    Sugar_AutomatonFree(a);
    c = Sugar_AutomatonDeterministic(b);
    Sugar_AutomatonFree(b);
  } else if (expand == 1) {
    c = Sugar_AutomatonExpand(a);
    Sugar_AutomatonFree(a);
  } else {
    // Here c is still a, changed in place, so the single release at the end covers it.
    SugarAutomatonFlush(a);
  }
  Sugar_AutomatonKorvuPrint(out, c);
  Sugar_AutomatonFree(c);
}

void PSLToWABA(KorvuEnv_ptr env, FILE* out, PslNode_ptr psl) {
  SugarAutomaton_ptr a =
      Sugar_KorvuAutomatonGenerate(env, PslNode_remove_forall_replicators(env, psl));
  // The plain listing goes to the environment's output stream and the WABA text to out. When both
  // are the same stream, the listing comes first.
  Sugar_AutomatonKorvuPrint(StreamMgr_get_output_stream(node_env_streams(env)), a);
  Sugar_AutomatonKorvuPrintWABA(env, out, a);
  Sugar_AutomatonFree(a);
}
