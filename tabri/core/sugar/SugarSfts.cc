/*
 * Writes an automaton as SMV text by first sorting its locations into four lists and then letting
 * those lists decide which variables, constraints and fairness conditions appear. Locations
 * present in the run are held in qL variables, while qR variables track the sn locations still
 * waiting to be left. Once no qR holds, the __Rempty__ definition is true and the next step
 * reloads qR from qL, so demanding __Rempty__ infinitely often rejects runs that stay in sn for
 * good. Locations in wn get no qR copy and are watched through counters instead. The index is part
 * of each state and counter name, which keeps the output of several automata apart.
 */
#include "tabri/core/sugar/SugarSfts.h"

#include <algorithm>
#include <string>

#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton_private.h"
#include "tabri/core/sugar/SugarScc.h"

namespace {

typedef std::vector<SugarAutomatonNode_ptr> Nodes;

// Which locations are watched, and how self-loop locations are counted.
struct Classes {
  Nodes wn, wa, sn, sa;
  // Stays 0 unless classify chooses counters, and then wn and wa are empty too.
  int counter = 0;  // 1: one enumerated counter; 3: one Boolean each
};

bool by_id(SugarAutomatonNode_ptr a, SugarAutomatonNode_ptr b) {
  return a->id < b->id;
}

// Mode 2 skips the component analysis and splits purely by acceptance. The other modes start from
// the partition, and only its multi-location components are split by acceptance here.
Classes classify(SugarAutomaton_ptr a, int mode) {
  Classes c;
  if (mode == 2) {
    for (auto n : sugar_items<SugarAutomatonNode_ptr>(a->nodes))
      (sugar_is_accepting(a, n) ? c.sa : c.sn).push_back(n);
  } else {
    SugarSccPartition_ptr p = SugarAutomatonFindSCCs(a);
    const Nodes first = sugar_items<SugarAutomatonNode_ptr>(p->first);
    const Nodes second = sugar_items<SugarAutomatonNode_ptr>(p->second);
    for (auto n : sugar_items<SugarAutomatonNode_ptr>(p->third))
      (sugar_is_accepting(a, n) ? c.sa : c.sn).push_back(n);
    // The three lists have been copied into vectors by now, and the locations themselves belong to
    // the automaton, so the partition can go.
    SugarSccPartition_free(p);
    // Mode 5 decides by size: with 13 lone self-loop locations they join sn and get qR copies,
    // with 14 they get counters.
    const bool counted = mode == 1 || mode == 3 || (mode == 5 && first.size() > 13);
    if (counted) {
      c.wn = first;
      c.wa = second;
      c.counter = mode == 1 ? 1 : 3;
    } else {
      c.sn.insert(c.sn.end(), first.begin(), first.end());
      // The second list may hold locations that are not accepting, but those have no self-loop and
      // are alone in their component, so a path visits them at most once and they need no
      // watching.
      c.sa.insert(c.sa.end(), second.begin(), second.end());
    }
  }
  // Sorting by id makes the order of the output independent of the order in which components were
  // found.
  for (Nodes* list : {&c.wn, &c.wa, &c.sn, &c.sa})
    std::stable_sort(list->begin(), list->end(), by_id);
  return c;
}

std::string var(int id, int index, int kind, bool next) {
  char* s = SugarCreateSTFSStateVariableString(id, index, kind, next ? 1 : 0);
  std::string res = s;
  MMfree(s);
  return res;
}

// A label is a conjunction of literals, so a followed by a negated b becomes "a & !b". A literal
// without a name is a constant: TRUE, or FALSE when negated.
std::string label_text(array_t* label) {
  std::string s;
  for (int i = 0; i < array_n(label); ++i) {
    SugarLabel_ptr l = sugar_label_at(label, i);
    if (i > 0) s += " & ";
    if (l->name == nullptr)
      s += l->negated != 0 ? "FALSE" : "TRUE";
    else
      s += std::string(l->negated != 0 ? "!" : "") + l->name;
  }
  return s;
}

bool contains(const Nodes& list, SugarAutomatonNode_ptr n) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

// The moves of s: FALSE without out-edges, else the disjunction of each
// edge's label with target(t) for each of its targets.
template <typename Target>
void write_moves(FILE* out, SugarAutomatonNode_ptr s, Target target) {
  const auto edges = sugar_items<SugarAutomatonEdge_ptr>(s->out_edges);
  if (edges.empty()) fputs("FALSE", out);
  bool first = true;
  for (auto e : edges) {
    fputs(first ? "(" : " | (", out);
    first = false;
    fputs(label_text(e->label).c_str(), out);
    // Targets of one edge must all be entered together, while edges are alternatives. With index
    // 0, label a and targets 3 and 4, the L copy gives "(a & next(qL_0_3) & next(qL_0_4))".
    for (auto t : sugar_items<SugarAutomatonNode_ptr>(e->targets)) fputs(target(t).c_str(), out);
    fputs(")", out);
  }
}

// Each location in qL must take one of its moves. With self_counter, the self-loop is barred
// whenever the counter selects this location; as fairness makes that happen infinitely often, the
// location cannot loop forever. For index 0 and id 5 the guard is "(counter_0 != 5)" with one
// counter and "(!counter_0_5)" with Booleans.
void write_forward(FILE* out, const Classes& c, const Nodes& list, bool self_counter, int index) {
  for (auto s : list) {
    fprintf(out, "TRANS(%s -> (", var(s->id, index, 1, false).c_str());
    write_moves(out, s, [&](SugarAutomatonNode_ptr t) {
      std::string text;
      if (self_counter && t == s) {
        const std::string id =
            std::to_string(index) + (c.counter == 1 ? " != " : "_") + std::to_string(s->id);
        text = c.counter == 1 ? " & (counter_" + id + ")" : " & (!counter_" + id + ")";
      }
      return text + " & " + var(t->id, index, 1, true);
    });
    fputs("))\n", out);
  }
}

// The converse of write_forward: a location may be in qL next only if the source of one of its
// in-edges is in qL now. Locations without in-edges get no line.
void write_backward(FILE* out, const Nodes& list, int index) {
  for (auto k : list) {
    const auto in = sugar_items<SugarAutomatonEdge_ptr>(k->in_edges);
    if (in.empty()) continue;
    fprintf(out, "TRANS(%s -> (", var(k->id, index, 1, true).c_str());
    for (size_t i = 0; i < in.size(); ++i)
      fprintf(out, "%s%s", i > 0 ? " | " : "", var(in[i]->source->id, index, 1, false).c_str());
    fputs("))\n", out);
  }
}

Nodes term_nodes(array_t* term) {
  Nodes res;
  for (int j = 0; j < array_n(term); ++j)
    res.push_back(array_fetch(SugarAutomatonNode_ptr, term, j));
  return res;
}

}  // namespace

char* SugarCreateSTFSStateVariableString(int id, int index, int kind, int next) {
  const std::string name =
      std::string(kind == 1 ? "qL" : "qR") + "_" + std::to_string(index) + "_" + std::to_string(id);
  // For id 5, index 0, kind 2 and next 1 this yields "next(qR_0_5)". A kind other than 1 selects
  // qR.
  return util_strsav((next == 1 ? "next(" + name + ")" : name).c_str());
}

int SugarAutomatonLocIsAccepting(SugarAutomaton_ptr self, SugarAutomatonNode_ptr node) {
  return sugar_is_accepting(self, node) ? 1 : 0;
}

// Position 0 is the least significant digit, and bounds needs an entry for each digit. With bounds
// 2 and 3, digits 1,0 become 0,1 and the result is false; digits 1,2 become 0,0 and the result is
// true. Without digits the initial carry survives, so the result is true at once.
bool counter_array_incr(array_t* digits, array_t* bounds) {
  int carry = 1;
  for (int p = 0; p < array_n(digits); ++p) {
    const int s = array_fetch(int, digits, p) + carry;
    const int bound = array_fetch(int, bounds, p);
    array_insert(int, digits, p, s < bound ? s : 0);
    carry = s >= bound ? 1 : 0;
  }
  return carry != 0;
}

void PruneInitialRedundancies(SugarAutomaton_ptr self) {
  const int count = array_n(self->initial);
  for (int i = 0; i < count; ++i) {
    array_t* term = array_fetch(array_t*, self->initial, i);
    array_sort(term, compareVertex);
    array_uniq(term, compareVertex, nullptr);
  }
  std::vector<char> present(static_cast<size_t>(count), 1);
  for (int i = 0; i < count; ++i) {
    if (!present[i]) continue;
    const Nodes q = term_nodes(array_fetch(array_t*, self->initial, i));
    for (int j = 0; j < count; ++j) {
      // Skipping dropped terms matters for duplicates: the earlier of two equal terms removes the
      // later, which then cannot remove the earlier in turn.
      if (j == i || !present[j]) continue;
      array_t* r = array_fetch(array_t*, self->initial, j);
      bool implied = true;  // an empty conjunction implies every other one
      // A term r containing all of q is stricter than q and adds nothing to the disjunction. From
      // {1} and {1,2} only {1} remains.
      for (auto n : q) implied = implied && sugar_node_array_contains(r, n);
      if (implied) present[j] = 0;
    }
  }
  if (std::find(present.begin(), present.end(), 0) == present.end()) return;
  // Kept terms move to the new array by pointer and dropped ones are freed, so afterwards only the
  // old outer array is left to release.
  array_t* kept = array_alloc(array_t*, 0);
  for (int i = 0; i < count; ++i) {
    array_t* term = array_fetch(array_t*, self->initial, i);
    if (present[i])
      array_insert_last(array_t*, kept, term);
    else
      array_free(term);
  }
  array_free(self->initial);
  self->initial = kept;
}

void CreateSFTSSMVFile(SugarAutomaton_ptr self, int index, int mode, int init_mode, int ltlspec,
                       int header, FILE* out) {
  if (header == 1) {
    if (self->name != nullptr)
      fprintf(out,
              "-- Symbolic representation generated by VAZ for PSL formula\n-- %s\n-- using mode "
              "number %i\n\n",
              self->name, mode);
    fputs("MODULE main\n", out);
    fputs("\n--variables for symbols:\n", out);
    for (auto s : sugar_items<char*>(self->symbols)) fprintf(out, "VAR %s : boolean;\n", s);
  }
  const Classes c = classify(self, mode);
  fprintf(
      out,
      "\n--state encoding statistics\n--Total:%i\n--Q_WN:%i\n--Q_WA:%i\n--Q_SN:%i\n--Q_SA:%i\n\n",
      lsLength(self->nodes), static_cast<int>(c.wn.size()), static_cast<int>(c.wa.size()),
      static_cast<int>(c.sn.size()), static_cast<int>(c.sa.size()));
  fputs("\n--variables for states in L and R:\n", out);
  fputs("\n--variables of states only in L\n", out);
  for (const Nodes* list : {&c.wn, &c.wa, &c.sa})
    for (auto n : *list) fprintf(out, "VAR %s : boolean;\n", var(n->id, index, 1, false).c_str());
  fputs("\n--variables of states in L and R\n", out);
  for (auto n : c.sn) {
    fprintf(out, "VAR %s : boolean;\n", var(n->id, index, 1, false).c_str());
    fprintf(out, "VAR %s : boolean;\n", var(n->id, index, 2, false).c_str());
  }
  if (!c.wn.empty()) {
    if (c.counter == 1) {
      // The value z selects no location. No TRANS line restricts the counter, so it may take any
      // value at each step, subject to the initial condition and fairness.
      fprintf(out, "\n--Counter Variable\nVAR counter_%i : { z ", index);
      for (auto n : c.wn) fprintf(out, ", %i ", n->id);
      fputs("};\n", out);
    } else {
      fputs("\n--Splitted Counter Variables\n", out);
      for (auto n : c.wn) fprintf(out, "VAR counter_%i_%i : boolean;\n", index, n->id);
    }
  }
  if (c.sn.empty()) {
    fprintf(out, "\nDEFINE __Rempty__%i := TRUE;\n\n", index);
  } else {
    fprintf(out, "\nDEFINE __Rempty__%i := (", index);
    // Opens one parenthesis per further location so the conjunction nests to the left; three
    // locations give "(((!a) & !b) & !c)".
    for (size_t i = 1; i < c.sn.size(); ++i) fputs("(", out);
    fprintf(out, "!%s", var(c.sn[0]->id, index, 2, false).c_str());
    for (size_t i = 1; i < c.sn.size(); ++i)
      fprintf(out, ") & !%s", var(c.sn[i]->id, index, 2, false).c_str());
    fputs(");\n\n", out);
  }
  fputs("\n--T_LC for Q_WN\n", out);
  write_forward(out, c, c.wn, true, index);
  fputs("\n--T_LC for Q_WA\n", out);
  write_forward(out, c, c.wa, false, index);
  fputs("\n--T_LC for Q_SA\n", out);
  write_forward(out, c, c.sa, false, index);
  fputs("\n--T_LC for Q_SN\n", out);
  write_forward(out, c, c.sn, false, index);
  fputs("\n--T_I\n", out);
  // Keeps qR within qL: a location can be pending only if it is also present.
  for (auto n : c.sn)
    fprintf(out, "TRANS((%s) -> (%s))\n", var(n->id, index, 2, true).c_str(),
            var(n->id, index, 1, true).c_str());
  fputs("\n--T_F\n", out);
  // When nothing is pending, each sn location present next becomes pending. Together with the
  // previous constraint this makes qR equal to qL over sn.
  for (auto n : c.sn)
    fprintf(out, "TRANS(__Rempty__%i -> ((%s) -> (%s)))\n", index,
            var(n->id, index, 1, true).c_str(), var(n->id, index, 2, true).c_str());
  fputs("\n--T_N\n", out);
  for (auto s : c.sn) {
    fprintf(out, "TRANS(!__Rempty__%i -> (%s -> (", index, var(s->id, index, 2, false).c_str());
    // Pending locations pass their status on to sn targets only. A target outside sn is merely
    // required in qL, which is how a pending path gets discharged.
    write_moves(out, s, [&](SugarAutomatonNode_ptr t) {
      return " & " + var(t->id, index, contains(c.sn, t) ? 2 : 1, true);
    });
    fputs(")))\n", out);
  }
  if (init_mode == 1) {
    fputs("\n--Encode preimage function as we are strict\n\n", out);
    fputs("\n--Q_WN\n", out);
    write_backward(out, c.wn, index);
    fputs("\n--Q_WA\n", out);
    write_backward(out, c.wa, index);
    fputs("\n--Q_SA\n", out);
    write_backward(out, c.sa, index);
    fputs("\n--Q_SN\n", out);
    write_backward(out, c.sn, index);
    PruneInitialRedundancies(self);
    fputs("\n--Initial values:\n\n", out);
    // With sn empty the definition is the constant TRUE, so no initial constraint is needed.
    if (!c.sn.empty()) fprintf(out, "INIT __Rempty__%i;\n", index);
    if (!c.wn.empty()) {
      if (c.counter == 1)
        fprintf(out, "INIT counter_%i = z;\n", index);
      else
        for (auto n : c.wn) fprintf(out, "INIT !counter_%i_%i;\n", index, n->id);
    }
    fputs("INIT (", out);
    // Strict mode fixes the value of each location, not just the members. With locations 1, 2 and
    // 3 and the term {1,3}, index 0 gives "(qL_0_1 & (!qL_0_2) & qL_0_3)".
    const auto nodes = sugar_items<SugarAutomatonNode_ptr>(self->nodes);
    for (int i = 0; i < array_n(self->initial); ++i) {
      fputs(i == 0 ? "(" : " | (", out);
      const Nodes members = term_nodes(array_fetch(array_t*, self->initial, i));
      size_t next = 0;
      for (size_t k = 0; k < nodes.size(); ++k) {
        const std::string name = var(nodes[k]->id, index, 1, false);
        if (k > 0) fputs(" & ", out);
        // A merge of two sequences: next advances only on a match, so members must be free of
        // duplicates and in the order of the node list. The pruning above sorts and dedupes each
        // term for this.
        if (next < members.size() && members[next] == nodes[k]) {
          fputs(name.c_str(), out);
          ++next;
        } else {
          fprintf(out, "(!%s)", name.c_str());
        }
      }
      fputs(")", out);
    }
    fputs(");\n", out);
  } else {
    PruneInitialRedundancies(self);
    fputs("\n--Initial values:\n\n", out);
  }
  // Only the members of a term are asserted here; the other locations may start with either value.
  if (init_mode == 2) {
    fputs("INIT (", out);
    for (int i = 0; i < array_n(self->initial); ++i) {
      fputs(i == 0 ? "(" : " | (", out);
      const Nodes members = term_nodes(array_fetch(array_t*, self->initial, i));
      for (size_t k = 0; k < members.size(); ++k)
        fprintf(out, "%s%s", k > 0 ? " & " : "", var(members[k]->id, index, 1, false).c_str());
      fputs(")", out);
    }
    fputs(");\n", out);
  }
  fputs("\n--Fairness constraints:\n\n", out);
  if (ltlspec != 0) {
    // The specification denies that all acceptance conditions recur, so a counterexample to it is
    // an accepting run.
    fprintf(out, "LTLSPEC\n  !(\n   (G F __Rempty__%i)", index);
    for (auto n : c.wn) {
      if (c.counter == 1)
        fprintf(out, " &\n   (G F (counter_%i=%i))", index, n->id);
      else
        fprintf(out, " &\n   (G F (counter_%i_%i))", index, n->id);
    }
    fputs("\n   );\n", out);
  } else {
    fprintf(out, "FAIRNESS __Rempty__%i;\n", index);
    // Makes each wn location selected infinitely often, which gives the self-loop guards in
    // write_forward their force.
    for (auto n : c.wn) {
      if (c.counter == 1)
        fprintf(out, "FAIRNESS counter_%i=%i;\n", index, n->id);
      else
        fprintf(out, "FAIRNESS (counter_%i_%i);\n", index, n->id);
    }
  }
}
