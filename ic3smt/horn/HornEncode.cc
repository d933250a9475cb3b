// The binary and single-relation encodings and the merging of clauses of
// equal shape.
#include <algorithm>

#include "ic3smt/horn/HornRewriter.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

namespace {

// Ordered pair of relation symbols under which make_binary finds a relation it has already
// introduced; (p, q) and (q, p) are different keys, as the arguments are joined in that order.
struct PairKey {
  const Symbol* a;
  const Symbol* b;
  bool operator==(const PairKey&) const = default;
};
struct PairHash {
  // Different pairs can share a hash, as ids (1, 5) and (2, 0) both give 10; equality on the two
  // pointers keeps them apart.
  uint64_t operator()(const PairKey& k) const { return 5 * k.a->get_id() + k.b->get_id(); }
};

TermList args_of(const Term_* a, const Term_* b) {
  TermList out;
  for (uint64_t i = 0; i < a->get_arity(); ++i) out.push_back(a->get_child(i));
  for (uint64_t i = 0; i < b->get_arity(); ++i) out.push_back(b->get_child(i));
  return out;
}

}  // namespace

const Symbol* HornRewriter::get_binary_symbol(const Term_* a, const Term_* b) {
  const std::string name =
      std::string("..bin{") + a->get_symbol()->get_name() + "," + b->get_symbol()->get_name() + "}";
  TypeList sorts;
  for (const Term_* t : args_of(a, b)) sorts.push_back(t->get_type());
  const DataType* sort =
      sorts.empty() ? tm->bool_type : tm->get_function_type(sorts, tm->bool_type);
  return tm->make_symbol(name, sort);
}

// Folds long bodies from the back until two atoms remain. A body p, q, r, s becomes p, q, bin{r,s}
// and then p, bin{q,bin{r,s}}, and the clauses defining the two new relations go to the end of
// out. The lists must be different objects, as out is cleared first.
bool HornRewriter::make_binary(const HornClauseList& in, HornClauseList& out) {
  out.clear();
  hsh::HashMap<PairKey, const Symbol*, PairHash> cache;
  HornClauseList defs;
  bool reduced = false;
  for (const HornClause& c : in) {
    if (c.body.size() <= 2) {
      out.push_back(c);
      continue;
    }
    reduced = true;
    HornClause w = c;
    while (w.body.size() >= 3) {
      const Term_* b = w.body.back();
      w.body.pop_back();
      const Term_* a = w.body.back();
      w.body.pop_back();
      const PairKey key{a->get_symbol(), b->get_symbol()};
      auto it = cache.find(key);
      const Symbol* rel;
      if (it == cache.end()) {
        rel = get_binary_symbol(a, b);
        cache[key] = rel;
        // One definition serves every later pair with the same symbols, so the arguments of this
        // first pair must be distinct variables for it to cover other arguments. With two body
        // atoms it needs no folding itself.
        defs.push_back({tm->true_term, tm->make_term(rel, args_of(a, b)), {a, b}});
      } else {
        rel = it->second;
      }
      w.body.push_back(tm->make_term(rel, args_of(a, b)));
    }
    out.push_back(std::move(w));
  }
  out.insert(out.end(), defs.begin(), defs.end());
  if (reduced) {
    logger("IC3") << loglevel(3) << "reduced " << in.size() << " general clauses to " << out.size()
                  << " binary clauses" << endlog;
  }
  return reduced;
}

// Spells value in binary over the location variables, lowest bit first: 5 over three variables
// gives locs[0], not locs[1], locs[2]. Variables from index 64 on are negated, which also avoids
// an oversized shift.
const Term_* HornRewriter::make_loc_val(const TermList& locs, uint64_t value) {
  const Term_* r = tm->true_term;
  for (size_t i = 0; i < locs.size(); ++i) {
    const bool bit = i < 64 && ((value >> i) & 1) != 0;
    r = tm->make_and(r, bit ? locs[i] : tm->make_not(locs[i]));
  }
  return r;
}

bool HornRewriter::make_single(const HornClauseList& in, HornClauseList& out) {
  out.clear();
  // A predicate that no clause defines stands for the empty relation: a
  // query over it can never hold, so it is dropped here.
  HornClauseList kept;
  {
    HornSymbolSet defined;
    for (const HornClause& c : in) {
      if (c.head != nullptr) defined.insert(c.head->get_symbol());
    }
    for (const HornClause& c : in) {
      const bool dead =
          c.head == nullptr && std::any_of(c.body.begin(), c.body.end(), [&](const Term_* a) {
            return !defined.contains(a->get_symbol());
          });
      if (!dead) kept.push_back(c);
    }
  }
  std::vector<const Symbol*> order;
  get_topo_order(kept, order, nullptr);
  const size_t n = order.size();
  // A single relation needs no encoding, so the result reports a change just when queries were
  // dropped above.
  if (n == 1) {
    out = kept;
    return kept.size() != in.size();
  }
  TypeList slots;
  hsh::HashMap<const Symbol*, std::vector<size_t>, SymbolIdHash> slot_of;
  hsh::HashMap<const Symbol*, uint64_t, SymbolIdHash> location;
  for (size_t pi = 0; pi < n; ++pi) {
    const Symbol* p = order[pi];
    location[p] = pi;
    TypeList arg_sorts;
    const DataType* result = nullptr;
    tm->is_function_type(p->get_type(), &arg_sorts, &result);
    std::vector<size_t>& mine = slot_of[p];
    // Relations share argument slots by sort, and k moves only forward, so one relation never
    // takes a slot twice. With p(Int, Int), q(Int, Bool) and r(Bool, Int) in this order, the slots
    // become Int, Int, Bool, Int, and the relations use 0 and 1, 0 and 2, 2 and 3.
    size_t k = 0;
    for (const DataType* s : arg_sorts) {
      while (k < slots.size() && slots[k] != s) ++k;
      if (k == slots.size()) slots.push_back(s);
      mine.push_back(k);
      ++k;
    }
  }
  // Finds enough bits to number the relations from 0 to n - 1, and at least one: n = 2 gives 1, n
  // = 3 gives 2 and n = 5 gives 3.
  size_t bits = 1;
  while (bits < 64 && n > 0 && (n - 1) >= (uint64_t(1) << bits)) ++bits;
  TypeList rel_sorts = slots;
  for (size_t i = 0; i < bits; ++i) rel_sorts.push_back(tm->bool_type);
  const Symbol* rel = tm->make_symbol(".{rel}", tm->get_function_type(rel_sorts, tm->bool_type));
  VarCache locs(tm, "loc"), fillers(tm, "y");
  for (const HornClause& c : kept) {
    out.push_back({c.constraint, c.head, {}});
    HornClause& o = out.back();
    // Turns one atom into an atom of the single relation. Slots the original relation does not use
    // get filler variables, which leaves them unconstrained, and the location arguments are
    // variables too, with their value fixed in the clause's constraint.
    auto encode = [&](const Term_* a) {
      const Symbol* p = a->get_symbol();
      TermList args(slots.size(), nullptr);
      const std::vector<size_t>& mine = slot_of[p];
      for (uint64_t j = 0; j < a->get_arity(); ++j) args[mine[j]] = a->get_child(j);
      for (size_t k = 0; k < slots.size(); ++k) {
        if (args[k] == nullptr) args[k] = fillers.mkvar(slots[k]);
      }
      TermList loc_args;
      for (size_t i = 0; i < bits; ++i) loc_args.push_back(locs.mkvar(tm->bool_type));
      args.insert(args.end(), loc_args.begin(), loc_args.end());
      o.constraint = tm->make_and(o.constraint, make_loc_val(loc_args, location[p]));
      return tm->make_term(rel, args);
    };
    for (const Term_* a : c.body) o.body.push_back(encode(a));
    if (c.head != nullptr) o.head = encode(c.head);
  }
  logger("IC3") << loglevel(3) << "combined " << n << " relations into a single one (with "
                << slots.size() + bits << " arguments)" << endlog;
  return true;
}

// Splits f at conjunctions and negated disjunctions, so a and not (b or c) yields a, not b and not
// c. A formula of another form comes back as the single conjunct.
void HornRewriter::collect_conjuncts(const Term_* f, HornTermSet& out) {
  out.clear();
  scratch.clear();
  stack.clear();
  stack.push_back(f);
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!scratch.insert(u).second) continue;
    if (u->get_symbol() == tm->and_symbol) {
      stack.push_back(u->get_child(0));
      stack.push_back(u->get_child(1));
    } else if (u->get_symbol() == tm->not_symbol &&
               u->get_child(0)->get_symbol() == tm->or_symbol) {
      stack.push_back(tm->make_not(u->get_child(0)->get_child(0)));
      stack.push_back(tm->make_not(u->get_child(0)->get_child(1)));
    } else {
      out.insert(u);
    }
  }
}

// Fills map with the renaming of src's variables into dst's. Atoms are matched by position, so
// both clauses must have the same shape. Variables outside the atoms may share dst's locals of the
// same sort, because the two constraints end up in different disjuncts and one variable can serve
// both.
void HornRewriter::unify(const HornClause& dst, const HornClause& src, HornTermSet& locals,
                         HornTermMap& map) {
  HornTermSet rest;
  collect_vars(tm, src, rest, false);
  map.clear();
  auto match = [&](const Term_* s, const Term_* d) {
    for (uint64_t j = 0; j < s->get_arity(); ++j) {
      map[s->get_child(j)] = d->get_child(j);
      rest.erase(s->get_child(j));
    }
  };
  for (size_t i = 0; i < src.body.size(); ++i) match(src.body[i], dst.body[i]);
  if (src.head != nullptr) match(src.head, dst.head);
  hsh::HashMap<const DataType*, TermList> available, mine;
  std::vector<const DataType*> sorts;
  hsh::HashSet<const DataType*> seen_sorts;
  auto record = [&](const DataType* s) {
    if (seen_sorts.insert(s).second) sorts.push_back(s);
  };
  // A local that src also uses outside its atoms maps to itself and is withheld from the pairing,
  // so no other such variable is mapped onto it.
  for (const Term_* v : locals) {
    if (rest.contains(v)) {
      rest.erase(v);
      map[v] = v;
    } else {
      available[v->get_type()].push_back(v);
      record(v->get_type());
    }
  }
  TermList remaining;
  for (const Term_* v : rest) remaining.push_back(v);
  for (const Term_* v : remaining) {
    mine[v->get_type()].push_back(v);
    record(v->get_type());
  }
  for (const DataType* s : sorts) {
    // With one spare Int local u in dst and two Int variables left in src, one maps to u and the
    // other keeps its name and joins locals, where later merges can reuse it.
    TermList& m = mine[s];
    TermList& a = available[s];
    for (size_t i = 0; i < m.size(); ++i) {
      if (i < a.size()) {
        map[m[i]] = a[i];
      } else {
        map[m[i]] = m[i];
        locals.insert(m[i]);
      }
    }
  }
}

// Two clauses with the same atoms and constraints A and B say the same as one clause with A or B,
// so dst's constraint is widened and its atoms stay untouched.
void HornRewriter::do_merge(const HornClause& src, HornClause& dst, HornTermSet& locals) {
  HornTermMap map;
  unify(dst, src, locals, map);
  std::vector<bool> marks;
  const Term_* t = tm->substitute(src.constraint, map, marks, false);
  if (opts.inline_level < 1) {
    dst.constraint = tm->make_and(tm->true_term, tm->make_or(dst.constraint, t));
    return;
  }
  collect_conjuncts(dst.constraint, conj_a);
  HornTermSet b;
  collect_conjuncts(t, b);
  // Conjuncts found on both sides are pulled out of the disjunction: x and y merged with x and z
  // gives x and (y or z). A side with nothing of its own contributes true.
  const Term_* common = tm->true_term;
  const Term_* rest_a = tm->true_term;
  const Term_* rest_b = tm->true_term;
  TermList a_list;
  for (const Term_* c : conj_a) a_list.push_back(c);
  for (const Term_* c : a_list) {
    if (b.contains(c)) {
      b.erase(c);
      common = tm->make_and(common, c);
    } else {
      rest_a = tm->make_and(rest_a, c);
    }
  }
  for (const Term_* c : b) rest_b = tm->make_and(rest_b, c);
  dst.constraint = tm->make_and(common, tm->make_or(rest_a, rest_b));
}

// The first clause of a shape becomes its representative, and later ones are merged into it one at
// a time. The locals list runs parallel to out, so an index from a bucket selects both a clause
// and its variables; indices stay valid when out reallocates.
bool HornRewriter::collapse(const HornClauseList& in, HornClauseList& out) {
  out.clear();
  struct Rep {
    size_t out_idx;
  };
  auto same_shape = [](const HornClause& x, const HornClause& y) {
    if ((x.head == nullptr) != (y.head == nullptr)) return false;
    if (x.head != nullptr && x.head->get_symbol() != y.head->get_symbol()) return false;
    if (x.body.size() != y.body.size()) return false;
    for (size_t i = 0; i < x.body.size(); ++i) {
      if (x.body[i]->get_symbol() != y.body[i]->get_symbol()) return false;
    }
    return true;
  };
  hsh::HashMap<uint64_t, std::vector<size_t>> reps;
  std::vector<HornTermSet> locals;
  bool merged = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const HornClause& c = in[i];
    // The hash just narrows the candidates and same_shape decides. Body order counts, so bodies p,
    // q and q, p are not merged.
    uint64_t h = c.head != nullptr ? c.head->get_symbol()->get_id() : 0;
    for (const Term_* a : c.body) h = h * 5 + a->get_symbol()->get_id();
    std::vector<size_t>& bucket = reps[h];
    size_t found = out.size();
    for (size_t o : bucket) {
      if (same_shape(out[o], c)) {
        found = o;
        break;
      }
    }
    if (found < out.size()) {
      logger("IC3") << loglevel(5) << "[collapse:822] merging from src " << i << " to dst " << found
                    << endlog;
      do_merge(c, out[found], locals[found]);
      merged = true;
      continue;
    }
    bucket.push_back(out.size());
    locals.emplace_back();
    collect_vars(tm, c, locals.back(), true);
    out.push_back(c);
  }
  if (merged) {
    logger("IC3") << loglevel(3) << "collapsed " << in.size() << " to " << out.size() << " clauses"
                  << endlog;
  }
  return merged;
}

}  // namespace brox::ic3
