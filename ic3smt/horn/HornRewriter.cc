/*
 * Rewrites a list of Horn clauses by a chain of passes, each reading one list and filling another.
 * The call operator drives them through two buffers, so a pass sees what the one before it left,
 * and the final list stays in result. The passes shown here drop clauses that no query depends on
 * or that hold trivially. The dependency order and the collection of variables also serve the
 * resolution of predicates, whose fresh names come from a counter that lasts for the whole run.
 */
#include "ic3smt/horn/HornRewriter.h"

#include <sstream>

#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

// Hashing the id instead of the pointer keeps the layout of symbol sets, and so the walk in
// get_topo_order, independent of memory addresses.
uint64_t SymbolIdHash::operator()(const Symbol* s) const {
  return s->get_id();
}

// The number alone makes a name new: with prefix "z" and next at 4 this gives .z{4}, then .z{5}.
// Two caches with one prefix must hand the counter on through get_next and set_next.
const Term_* VarCache::mkvar(const DataType* sort) {
  const std::string name = "." + prefix + "{" + std::to_string(next++) + "}";
  const Term_* v = tm->make_constant(tm->make_symbol(name, sort));
  made[sort].push_back(v);
  return v;
}

HornRewriter::HornRewriter(Logger& logger, TermManager* tm, Options opts, const HornTermMap& names)
    : logger(logger), tm(tm), opts(opts), names(names) {}

// in must not be the list returned by get_result, because result is cleared before in is read.
bool HornRewriter::operator()(const HornClauseList& in) {
  result.clear();
  resolve_counter = 0;
  HornClauseList scratch_list;
  const HornClauseList* current = &in;
  // The first pass reads the caller's list, later ones read result. The output goes to
  // scratch_list and is swapped in afterwards, so a pass does not overwrite its own input. The
  // swap happens even if the pass reports no change, since its output is a full list either way.
  auto step = [&](bool (HornRewriter::*pass)(const HornClauseList&, HornClauseList&)) {
    const bool changed = (this->*pass)(*current, scratch_list);
    result.swap(scratch_list);
    current = &result;
    return changed;
  };
  if (opts.use_coi) step(&HornRewriter::remove_not_in_coi);
  if (opts.inline_level >= 1) {
    step(&HornRewriter::inline_locals);
    step(&HornRewriter::remove_tautologies);
    if (opts.use_coi) step(&HornRewriter::remove_not_in_coi);
  }
  if (opts.inline_level >= 2) {
    step(&HornRewriter::elim_nonrec);
    step(&HornRewriter::elim_nonrec);
  }
  if (opts.use_binary) step(&HornRewriter::make_binary);
  // The step runs inside the condition: collapse follows only if make_single was enabled and
  // reported a change.
  if (opts.use_single && step(&HornRewriter::make_single) && opts.use_collapse) {
    step(&HornRewriter::collapse);
  }
  step(&HornRewriter::remove_tautologies);
  return true;
}

// Starts from the queries and adds clauses whose head is already in the cone until a round adds
// none. Kept queries move to the front, so the order can change even when the result is false.
// Without a query the cone is empty and all clauses go.
bool HornRewriter::remove_not_in_coi(const HornClauseList& in, HornClauseList& out) {
  out.clear();
  HornSymbolSet cone;
  std::vector<bool> taken(in.size(), false);
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i].head != nullptr) continue;
    for (const Term_* a : in[i].body) cone.insert(a->get_symbol());
    out.push_back(in[i]);
    taken[i] = true;
  }
  for (bool added = true; added;) {
    added = false;
    for (size_t i = 0; i < in.size(); ++i) {
      // The taken test must come first: queries are marked there, and they have no head to ask for
      // a symbol.
      if (taken[i] || !cone.contains(in[i].head->get_symbol())) continue;
      taken[i] = true;
      added = true;
      out.push_back(in[i]);
      for (const Term_* a : in[i].body) cone.insert(a->get_symbol());
    }
  }
  if (out.size() < in.size()) {
    logger("IC3") << loglevel(3) << "removed " << in.size() - out.size() << " / " << in.size()
                  << " clauses not in cone" << endlog;
    return true;
  }
  return false;
}

bool HornRewriter::remove_tautologies(const HornClauseList& in, HornClauseList& out) {
  out.clear();
  size_t dropped = 0;
  for (const HornClause& c : in) {
    bool drop = c.constraint->get_symbol() == tm->false_symbol;
    // A query without atoms is a plain formula, so the solver can settle it. An unsatisfiable
    // constraint makes the implication hold and the clause goes; a satisfiable one is kept.
    if (!drop && opts.inline_level >= 1 && c.body.empty() && c.head == nullptr) {
      Configuration config;
      brox::Environment env(config, tm, false);
      env.assert_formula(c.constraint);
      drop = env.check() == 0;
    }
    if (drop) {
      ++dropped;
    } else {
      out.push_back(c);
    }
  }
  if (dropped > 0) {
    logger("IC3") << loglevel(3) << "removed " << dropped << " / " << in.size() << " tautologies"
                  << endlog;
  }
  return dropped > 0;
}

// Adds to what out already holds, so callers pass an empty set to get the variables of one clause.
void HornRewriter::collect_vars(TermManager* tm, const HornClause& c, HornTermSet& out,
                                bool remove_args) {
  collect_constants(tm, c.constraint, out);
  auto atom = [&](const Term_* a) {
    for (uint64_t i = 0; i < a->get_arity(); ++i) {
      if (remove_args) {
        out.erase(a->get_child(i));
      } else {
        out.insert(a->get_child(i));
      }
    }
    // An atom without arguments is itself a constant term and must not count as a variable.
    out.erase(a);
  };
  for (const Term_* a : c.body) atom(a);
  if (c.head != nullptr) atom(c.head);
}

size_t HornRewriter::get_num_vars(const HornClause& c) const {
  HornTermSet vars;
  collect_vars(tm, c, vars, false);
  return vars.size();
}

size_t HornRewriter::get_max_vars(const HornClauseList& clauses) const {
  size_t n = 0;
  for (const HornClause& c : clauses) n = std::max(n, get_num_vars(c));
  return n;
}

std::string HornRewriter::debug_dump(const Term_* t) const {
  SmtLib2TermPrinter printer(tm, nullptr, "", "", false);
  std::ostringstream out;
  printer.print_atom(out, t, false);
  return out.str();
}

// Depth-first walk with an explicit stack; colour 0 is unvisited, 1 is open, 2 is finished. A
// symbol is appended once its dependencies are finished: if r depends on q and q on p, the order
// is p, q, r. Predicates that occur only in queries are left out.
void HornRewriter::get_topo_order(const HornClauseList& clauses, std::vector<const Symbol*>& order,
                                  HornSymbolSet* back_edges) {
  hsh::HashMap<const Symbol*, HornSymbolSet, SymbolIdHash> deps;
  hsh::HashMap<const Symbol*, int, SymbolIdHash> colour;
  std::vector<const Symbol*> stack;
  for (const HornClause& c : clauses) {
    if (c.head == nullptr) continue;
    const Symbol* h = c.head->get_symbol();
    HornSymbolSet& d = deps[h];
    if (!colour.contains(h)) {
      colour[h] = 0;
      stack.push_back(h);
    }
    for (const Term_* a : c.body) {
      d.insert(a->get_symbol());
      if (!colour.contains(a->get_symbol())) colour[a->get_symbol()] = 0;
    }
  }
  while (!stack.empty()) {
    const Symbol* e = stack.back();
    int& ce = colour[e];
    // A symbol can be pushed by several dependants before its first visit; the copies left over
    // are dropped here.
    if (ce == 2) {
      stack.pop_back();
      continue;
    }
    if (ce == 0) {
      ce = 1;
      bool pushed = false;
      auto it = deps.find(e);
      if (it != deps.end()) {
        for (const Symbol* o : it->second) {
          const int co = colour[o];
          if (co == 0) {
            stack.push_back(o);
            pushed = true;
          } else if (co == 1 && back_edges != nullptr) {
            // An open symbol is an ancestor on the current path, so this edge closes a cycle, a
            // self-loop included.
            back_edges->insert(o);
          }
        }
      }
      if (pushed) continue;
    }
    stack.pop_back();
    colour[e] = 2;
    order.push_back(e);
  }
}

// Not a step of the call operator's pipeline; a caller runs it separately. Each term is
// substituted with its own copy of the map, so names stays as the constructor received it.
bool HornRewriter::rename_arguments(const HornClauseList& in, HornClauseList& out) {
  out = in;
  bool changed = false;
  for (HornClause& c : out) {
    auto subst = [&](const Term_*& t) {
      HornTermMap map = names;
      std::vector<bool> marks;
      const Term_* r = tm->substitute(t, map, marks, false);
      if (r != t) changed = true;
      t = r;
    };
    subst(c.constraint);
    for (const Term_*& a : c.body) subst(a);
    if (c.head != nullptr) subst(c.head);
  }
  return changed;
}

}  // namespace brox::ic3
