/*
 * Renders a clause as text, orders relation applications, and gathers the user constants of a term
 * through one walk shared by the list and set versions.
 */
#include "ic3smt/horn/HornClause.h"

#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

std::string HornClause::to_str(bool with_constraint) const {
  std::string out;
  if (with_constraint) out += constraint->to_str();
  if (!body.empty()) {
    out += " AND [";
    for (size_t i = 0; i < body.size(); ++i) {
      if (i > 0) out += " ";
      out += body[i]->to_str();
    }
    out += "]";
  }
  out += " => ";
  out += head != nullptr ? head->to_str() : "false";
  return out;
}

bool symbol_term_lt(const Term_* a, const Term_* b) {
  const uint64_t sa = a->get_symbol()->get_id(), sb = b->get_symbol()->get_id();
  if (sa != sb) return sa < sb;
  return a->get_id() < b->get_id();
}

namespace {

template <class Add>
void walk_constants(TermManager* tm, const Term_* t, Add add) {
  // Terms share subterms, so the same one can be pushed several times. The test when it is popped
  // expands it once, and f(x, g(x)) reports x once.
  HornTermSet seen;
  TermList stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (u->get_arity() == 0) {
      if (tm->is_constant(u->get_symbol())) add(u);
      continue;
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
}

}  // namespace

// Appends without clearing, so two calls on terms that share a constant list it twice, while the
// set version keeps it once.
void collect_constants(TermManager* tm, const Term_* t, TermList& out) {
  walk_constants(tm, t, [&](const Term_* u) { out.push_back(u); });
}

void collect_constants(TermManager* tm, const Term_* t, HornTermSet& out) {
  walk_constants(tm, t, [&](const Term_* u) { out.insert(u); });
}

}  // namespace brox::ic3
