#include "smtsolver/arr/ConstBasePaths.h"
#include "smtsolver/dpll/InterfaceEquality.h"

#include <deque>

#include "smtsolver/dpll/Proof.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/NoSimplify.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::arr {

bool has_more_values(const TermManager* mgr, const DataType* sort, uint64_t m) {
  QNumber count(-1);
  // A simple sort of no finite domain (integers, reals, uninterpreted sorts)
  // is infinite, as the constant-array lemmas of one class and the model
  // builder's distinct index values take it to be.
  if (!mgr->is_finite_domain_type(sort, &count) && sort->is_simple()) return true;
  return QNumber(static_cast<int64_t>(m)) < count;
}

bool chains_leave_index_unwritten(const TermManager* mgr, const Term_* t, const Term_* y) {
  uint64_t writes = 0;
  for (const Term_* x : {t, y}) {
    while (x->get_arity() == 3 && mgr->is_array_write(x->get_symbol())) {
      ++writes;
      x = x->get_child(0);
    }
  }
  return has_more_values(mgr, t->get_type()->get_component(1), writes);
}

TermList index_values(TermManager* mgr, const DataType* sort, uint64_t limit) {
  TermList out;
  if (sort == mgr->bool_type) {
    out = {mgr->false_term, mgr->true_term};
  } else if (!sort->is_simple() && sort->get_num_components() == 2 &&
             sort->get_component(0) == mgr->bv_type) {
    const uint64_t width = mgr->get_width_from_type(sort->get_component(1));
    if (width >= 32 || (uint64_t{1} << width) > limit) return out;
    for (int32_t d = 0; d < (int32_t{1} << width); ++d) out.push_back(mgr->make_bv_number(d, width));
  }
  return out.size() <= limit ? out : TermList{};
}

namespace {

struct Step {
  const Term_* from = nullptr;
  const Term_* write = nullptr;
  bool down = false;
  uint64_t writes = 0;
};

void members(euf::Solver* cc, const Term_* t, TermList& out) {
  out.clear();
  for (auto it = cc->congruence_class_begin(t); !(it == cc->congruence_class_end(t)); ++it) {
    if (*it != nullptr) out.push_back(*it);
  }
}

}  // namespace

bool const_path_lemmas(TermManager* mgr, euf::Solver* cc, const TermList& consts, WriteGraph& graph,
                       std::vector<std::vector<TheoryLit>>& out) {
  bool any = false;
  hsh::HashMap<const Term_*, Step> visited;
  std::deque<const Term_*> queue;
  TermList cls;
  TermList writes;
  TermList reasons;
  for (const Term_* c : consts) {
    if (cc->find_node(c) == nullptr) continue;
    const DataType* index_sort = c->get_type()->get_component(1);
    const Term_* v = c->get_child(0);
    const Term_* start = cc->get_representative(c);
    visited.clear();
    queue.clear();
    visited[start] = Step{};
    queue.push_back(start);
    const Term_* found = nullptr;
    const Term_* at = nullptr;
    // Over a sort with no more values than the writes of a path, the writes
    // may cover every index and leave the two elements free to differ; but
    // where some value escapes all of them the elements must still agree.
    // For such sorts, naming their values, a path of any length is taken.
    constexpr uint64_t kMaxNamedValues = 64;
    bool named = false;
    const TermList values = index_values(mgr, index_sort, kMaxNamedValues);
    const bool nameable = !values.empty();
    while (!queue.empty() && found == nullptr) {
      const Term_* x = queue.front();
      queue.pop_front();
      const uint64_t depth = visited[x].writes;
      members(cc, x, cls);
      const bool more = has_more_values(mgr, index_sort, depth);
      if (x != start && (more || nameable)) {
        for (const Term_* y : cls) {
          if (mgr->is_array_const(y->get_symbol()) && graph.differ(v, y->get_child(0))) {
            found = y;
            at = x;
            named = !more;
            break;
          }
        }
      }
      auto push = [&](const Term_* target, const Term_* w, bool down) {
        if (target == nullptr || visited.contains(target)) return;
        visited[target] = Step{x, w, down, depth + 1};
        queue.push_back(target);
      };
      for (const Term_* y : cls) {
        if (graph.is_write(y) && cc->find_node(y->get_child(0)) != nullptr) {
          push(cc->get_representative(y->get_child(0)), y, true);
        }
        writes.clear();
        graph.writes_over(y, writes);
        for (const Term_* w : writes) {
          if (cc->find_node(w) != nullptr) push(cc->get_representative(w), w, false);
        }
      }
    }
    // The walk from the other end finds the same pair; one clause is enough.
    // Following the nearest conflicts through ever smaller ids ends at a
    // constant array whose nearest conflict has the larger id, so a conflict
    // is never left without a clause.
    if (found == nullptr || found->get_id() < c->get_id()) continue;
    reasons.clear();
    auto explain = [&](const Term_* a, const Term_* b) {
      if (a != b) proof::unref(cc->get_congruence_reason(a, b, reasons));
    };
    explain(found, at);
    const Term_* p = at;
    TermList indices;
    for (Step s = visited[p]; s.from != nullptr; s = visited[p]) {
      const Term_* base = s.write->get_child(0);
      indices.push_back(s.write->get_child(1));
      explain(p, s.down ? base : s.write);
      explain(s.from, s.down ? s.write : base);
      p = s.from;
    }
    explain(p, c);
    std::vector<TheoryLit> clause;
    hsh::HashSet<const Term_*> seen;
    for (const Term_* r : reasons) {
      if (seen.insert(r).second) clause.push_back(TheoryLit(r, true));
    }
    // Unnormalised, so that the congruence solver merges the elements.
    const Term_* e = make_interface_equality(mgr, v, found->get_child(0));
    if (e != mgr->false_term) clause.push_back(TheoryLit(e));
    if (!named) {
      out.push_back(std::move(clause));
      any = true;
      continue;
    }
    // Writes at as many different indices as the sort has values cover it:
    // the elements may differ then.
    TermList apart;
    for (const Term_* i : indices) {
      bool differs = true;
      for (const Term_* j : apart) differs = differs && graph.differ(i, j);
      if (differs) apart.push_back(i);
    }
    if (apart.size() >= values.size()) continue;
    // One clause per index value d: some write of the path is at d, or the
    // two arrays agree at d and so do their elements.
    for (const Term_* d : values) {
      std::vector<TheoryLit> at_d = clause;
      bool holds = false;
      for (const Term_* i : indices) {
        const Term_* q = mgr->make_equal(i, d);
        if (q == mgr->true_term) holds = true;
        if (q != mgr->false_term) at_d.push_back(TheoryLit(q));
      }
      if (holds) continue;
      out.push_back(std::move(at_d));
      any = true;
    }
  }
  return any;
}

const Term_* value_difference_index(TermManager* mgr, const Term_* a, const Term_* b) {
  SimplifyAs folding(mgr, true);
  if (!termsimpl::is_value(mgr, a, true) || !termsimpl::is_value(mgr, b, true)) return nullptr;
  for (const Term_* x : {a, b}) {
    for (; mgr->is_array_write(x->get_symbol()); x = x->get_child(0)) {
      const Term_* d = x->get_child(1);
      // Reads of values at a value fold to the element there.
      const Term_* u = mgr->make_array_read(a, d);
      const Term_* v = mgr->make_array_read(b, d);
      if (mgr->make_equal(u, v) == mgr->false_term) return d;
    }
  }
  return nullptr;
}

bool equal_value_lemmas(TermManager* mgr, euf::Solver* cc, const TermList& arrays,
                        ValuePairs& apart, std::vector<std::vector<TheoryLit>>& out) {
  // One value of each class met so far; a value equal to one of them in
  // another class is joined to it, and the later pairs wait for the merge.
  TermList heads;
  bool any = false;
  // Equality of values is decided by the simplifier, whatever the caller
  // has switched off.
  SimplifyAs folding(mgr, true);
  for (const Term_* a : arrays) {
    if (cc->find_node(a) == nullptr || !termsimpl::is_value(mgr, a, true)) continue;
    const Term_* ra = cc->get_representative(a);
    bool placed = false;
    for (const Term_* h : heads) {
      if (h->get_type() != a->get_type()) continue;
      if (cc->get_representative(h) == ra) {
        placed = true;
        break;
      }
      const ValuePair key = h->get_id() < a->get_id() ? ValuePair{h, a} : ValuePair{a, h};
      if (apart.contains(key)) continue;
      if (mgr->make_equal(h, a) != mgr->true_term) {
        apart.insert(key);
        continue;
      }
      out.push_back({TheoryLit(make_interface_equality(mgr, h, a))});
      any = placed = true;
      break;
    }
    if (!placed) heads.push_back(a);
  }
  return any;
}

}  // namespace brox::arr
