// Inlining of local variables and elimination of non-recursive predicates.
#include "ic3smt/horn/HornRewriter.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/ToplevelPropagator.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

// Runs the toplevel propagator on the constraint alone and copies head and body unchanged. Atom
// arguments are therefore protected: were one substituted away in the constraint, the atom would
// still mention it and lose its link to the rest. False means that the constraint came back as the
// same term; out is a full copy of c even then.
bool HornRewriter::do_inline_locals(const HornClause& c, HornClause& out) {
  ToplevelPropagator prop(tm, nullptr, false, true);
  prop.set_logger(&logger);
  auto protect = [&](const Term_* a) {
    // A relation without arguments has no child to protect, so the atom itself is protected.
    if (a->get_arity() == 0) {
      prop.set_protected(a);
      return;
    }
    for (uint64_t i = 0; i < a->get_arity(); ++i) prop.set_protected(a->get_child(i));
  };
  for (const Term_* a : c.body) protect(a);
  if (c.head != nullptr) protect(c.head);
  const Term_* f = prop(c.constraint, -1);
  out.constraint = c.constraint;
  out.head = c.head;
  out.body = c.body;
  if (f == c.constraint) return false;
  out.constraint = f;
  return true;
}

bool HornRewriter::inline_locals(const HornClauseList& in, HornClauseList& out) {
  out.clear();
  size_t changed = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    out.emplace_back();
    if (do_inline_locals(in[i], out.back())) {
      ++changed;
      logger("IC3") << loglevel(5) << "[inline_locals:1348] inlined locals in clause " << i
                    << endlog;
    }
  }
  if (changed > 0) {
    logger("IC3") << loglevel(3) << "simplified " << changed << " / " << in.size()
                  << " clauses via inlining" << endlog;
  }
  return changed > 0;
}

bool HornRewriter::elim_nonrec(const HornClauseList& in, HornClauseList& out) {
  out.clear();
  std::vector<const Symbol*> order;
  HornSymbolSet protect;
  // A predicate comes after those its clauses depend on, so a definition is resolved against the
  // finished ones before it joins defs. The back-edge targets put into protect break the cycles,
  // so no resolved definition mentions its own predicate.
  get_topo_order(in, order, &protect);
  hsh::HashMap<const Symbol*, std::vector<size_t>, SymbolIdHash> defined_by;
  for (size_t i = 0; i < in.size(); ++i) {
    const HornClause& c = in[i];
    if (c.head != nullptr) defined_by[c.head->get_symbol()].push_back(i);
    // Predicates with a fact are kept, and so are those in a query's body, which means that
    // queries pass through this method unresolved.
    if (c.head != nullptr && c.body.empty()) protect.insert(c.head->get_symbol());
    if (c.head == nullptr) {
      for (const Term_* a : c.body) protect.insert(a->get_symbol());
    }
  }
  HornClauseList defs;
  std::vector<bool> resolved(in.size(), false);
  size_t simplified = 0, removed = 0;
  for (const Symbol* w : order) {
    if (protect.contains(w)) continue;
    auto it = defined_by.find(w);
    // do_resolve replaces a use by one definition. With two defining clauses a use would need a
    // copy of its clause for each, so such predicates stay.
    if (it == defined_by.end() || it->second.size() != 1) continue;
    const size_t idx = it->second[0];
    HornClause r;
    // r is complete whatever the result: true tells that inlining changed the constraint after a
    // resolution, not merely that a resolution took place.
    if (do_resolve(in[idx], defs, r, resolve_counter)) ++simplified;
    defs.push_back(std::move(r));
    resolved[idx] = true;
    ++removed;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    if (resolved[i]) continue;
    out.emplace_back();
    if (do_resolve(in[i], defs, out.back(), resolve_counter)) ++simplified;
  }
  if (simplified > 0) {
    logger("IC3") << loglevel(3) << "simplified " << simplified << " / " << in.size()
                  << " clauses via inlining" << endlog;
  }
  if (removed > 0) {
    logger("IC3") << loglevel(3) << "removed " << removed << " / " << in.size()
                  << " clauses via resolution" << endlog;
  }
  return removed > 0;
}

// One pass over defs is enough, since a definition was itself resolved against the earlier ones
// and brings none of their predicates back.
bool HornRewriter::do_resolve(const HornClause& c, const HornClauseList& defs, HornClause& out,
                              int32_t& counter) {
  out = c;
  if (defs.empty()) return false;
  bool any = false;
  for (const HornClause& d : defs) {
    HornClause t;
    if (do_resolve(out, d, t, counter)) {
      out = std::move(t);
      any = true;
    }
  }
  if (!any) return false;
  const HornClause copy = out;
  return do_inline_locals(copy, out);
}

// Replaces uses of def's predicate until none is left; without a use it returns false and leaves
// out untouched. def needs a head whose arguments are distinct variables, as the parser leaves
// them, and a body without the head's predicate, or a use would bring in the next one without end.
bool HornRewriter::do_resolve(const HornClause& c, const HornClause& def, HornClause& out,
                              int32_t& counter) {
  const Symbol* p = def.head->get_symbol();
  bool iterated = false;
  for (;;) {
    const HornClause& cur = iterated ? out : c;
    size_t pos = cur.body.size();
    for (size_t i = 0; i < cur.body.size(); ++i) {
      if (cur.body[i]->get_symbol() == p) {
        pos = i;
        break;
      }
    }
    if (pos == cur.body.size()) return iterated;
    if (!iterated) out = c;
    const Term_* a = out.body[pos];
    scratch.clear();
    TermList from, to;
    for (uint64_t k = 0; k < a->get_arity(); ++k) {
      const Term_* h = def.head->get_child(k);
      const Term_* x = a->get_child(k);
      scratch.insert(h);
      if (h != x) {
        from.push_back(h);
        to.push_back(x);
      }
    }
    VarCache cache(tm, "z");
    cache.set_next(counter);
    // Every variable of the definition other than its head arguments gets a
    // fresh copy, so that two resolutions of one definition into the same
    // clause share nothing (its body atoms' variables included).
    HornTermSet dvars, rvars;
    HornClause dbody{def.constraint, nullptr, def.body};
    collect_vars(tm, dbody, dvars, false);
    collect_constants(tm, out.constraint, rvars);
    for (const Term_* b : out.body) {
      for (uint64_t k = 0; k < b->get_arity(); ++k) rvars.insert(b->get_child(k));
    }
    if (out.head != nullptr) {
      for (uint64_t k = 0; k < out.head->get_arity(); ++k) rvars.insert(out.head->get_child(k));
    }
    for (const Term_* v : dvars) {
      // Names that do not clash are kept. Take the definition q(x) with body p(x, y) and a clause
      // with head r(y) and body q(y): x maps to y, and the definition's own y becomes .z{0} if the
      // counter is 0, giving the body p(y, .z{0}).
      if (scratch.contains(v) || !rvars.contains(v)) continue;
      from.push_back(v);
      to.push_back(cache.mkvar(v->get_type()));
    }
    out.constraint = tm->make_and(out.constraint, tm->substitute(def.constraint, from, to));
    out.body.erase(out.body.begin() + static_cast<std::ptrdiff_t>(pos));
    for (const Term_* b : def.body) out.body.push_back(tm->substitute(b, from, to));
    // Handing the counter back keeps the next resolution, of this clause or another, from reusing
    // these names.
    counter = cache.get_next();
    iterated = true;
  }
}

}  // namespace brox::ic3
