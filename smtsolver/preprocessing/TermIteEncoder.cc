/*
 * Supplies the two defining clauses of a term if-then-else and, through simplify, rewrites whole
 * formulas. simplify runs minimize if enabled, then a bottom-up walk whose callback, visit,
 * branches on walk_mode. In mode 0 a binary atom over trees of values starts a nested walk in mode
 * 1, which pushes the atom down to the leaves through convert. The four caches outlive a call, so
 * their entries must not depend on its state; assumed and unchanged are emptied before each
 * minimization.
 */
#include "smtsolver/preprocessing/TermIteEncoder.h"

#include <functional>

#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// Sets walk_mode for one walk and puts the old value back on any exit: the outer walk must be in
// mode 0 again once a nested conversion returns.
class ModeGuard {
 public:
  ModeGuard(int& mode, int value) : mode(mode), saved(mode) { mode = value; }
  ~ModeGuard() { mode = saved; }
  ModeGuard(const ModeGuard&) = delete;
  ModeGuard& operator=(const ModeGuard&) = delete;

 private:
  int& mode;
  int saved;
};

}  // namespace

uint64_t TermIteEncoder::hash_eq::operator()(const SimpleConvKey& k) const {
  return hsh::combine(hsh::combine(k.head->get_shape(), k.x->get_shape()), k.y->get_shape());
}

TermIteEncoder::TermIteEncoder(TermManager* mgr, bool minimization, int64_t call_limit,
                               bool simplification)
    : mgr(mgr),
      minimization(minimization),
      call_limit(call_limit),
      simplification(simplification) {}

// The two clauses are a function of the term: remembered, because an
// environment asks for them again after every pop that took them away.
bool TermIteEncoder::operator()(TermManager* m, const Term_* t, TermList& constraints,
                                ConstraintEncoder::TermSet&) {
  auto known = definition_cache.find(t);
  if (known == definition_cache.end()) {
    // For t = ite(c, a, b) the pair is (not c or t = a) and (c or t = b): whichever value c takes,
    // one clause holds and the other forces t to equal the chosen branch.
    const Term_* c = t->get_child(0);
    const Term_* then_case = m->make_or(m->make_not(c), m->make_equal(t, t->get_child(1)));
    const Term_* else_case = m->make_or(c, m->make_equal(t, t->get_child(2)));
    known = definition_cache.insert({t, {then_case, else_case}}).first;
  }
  constraints.push_back(known->second.first);
  constraints.push_back(known->second.second);
  return true;
}

void TermIteEncoder::poll() const {
  if (termination_test != nullptr) (*termination_test)();
}

bool TermIteEncoder::is_atom(const Term_* t) const {
  if (t->get_type() != mgr->bool_type) return false;
  const Symbol* s = t->get_symbol();
  return s != mgr->and_symbol && s != mgr->or_symbol && s != mgr->not_symbol &&
         s != mgr->iff_symbol && s != mgr->true_symbol && s != mgr->false_symbol;
}

const Term_* TermIteEncoder::simplify(const Term_* f) {
  if (minimization) {
    assumed.clear();
    unchanged.clear();
    calls = 0;
    bool changed = false;
    f = minimize(f, changed);
  }
  if (!simplification) return f;
  if (!mgr->simplify_enabled) {
    throw ConstraintEncoder::error(
        "can't perform Term-ITE simplifications because they are not enabled in the TermManager");
  }
  ModeGuard basic(walk_mode, 0);
  TermVisitor<TermIteEncoder> walk(*this, true, &mgr->subst_bits);
  walk.visit(f, true);
  return basic_cache.find(f)->second;
}

// Works top down and drops a nested if-then-else whose condition an enclosing one has assumed:
// ite(c, f(ite(c, a, b)), d) becomes ite(c, f(a), d). Else branches are not descended into.
const Term_* TermIteEncoder::minimize(const Term_* t, bool& changed) {
  // Counts only while a limit is set: with a limit of 3 the first three calls do their work and
  // later ones return their term as it stands.
  if (call_limit != 0 && calls++ >= call_limit) return t;
  if (unchanged.contains(t)) {
    changed = false;
    return t;
  }
  if (mgr->is_term_ite(t->get_symbol())) {
    const Term_* c = t->get_child(0);
    if (!assumed.contains(c)) {
      bool ignored = false;
      c = minimize(c, ignored);
    }
    if (assumed.contains(c)) {
      // The condition already holds on this path.
      bool then_changed = false;
      const Term_* a = minimize(t->get_child(1), then_changed);
      changed = then_changed;
      if (!then_changed) unchanged.insert(a);
      return a;
    }
    assumed.insert(c);
    bool then_changed = false;
    const Term_* a = minimize(t->get_child(1), then_changed);
    // c has to be withdrawn here, because outside this then branch it need not hold.
    assumed.erase(c);
    changed = true;
    return mgr->make_term_ite(c, a, t->get_child(2));
  }
  const uint64_t arity = t->get_arity();
  TermList new_args(arity);
  bool any = false;
  for (uint64_t i = 0; i < arity; ++i) {
    bool arg_changed = false;
    new_args[i] = minimize(t->get_child(i), arg_changed);
    any |= arg_changed;
  }
  changed = any;
  const Term_* rebuilt = arity == 0 ? t : mgr->do_make_term(t->get_symbol(), new_args);
  if (!any) unchanged.insert(rebuilt);
  return rebuilt;
}

VisitResult TermIteEncoder::visit(const Term_* t, bool preorder) {
  return walk_mode == 0 ? visit_simpl_1(t, preorder) : visit_simpl_2(t, preorder);
}

VisitResult TermIteEncoder::visit_simpl_1(const Term_* s, bool preorder) {
  // A term simplified in an earlier call keeps its result.
  if (basic_cache.contains(s)) return SKIP;
  if (preorder) return PROCEED;
  poll();
  const Term_* rebuilt = s;
  const uint64_t arity = s->get_arity();
  if (arity > 0) {
    args.resize(arity);
    for (uint64_t i = 0; i < arity; ++i) args[i] = basic_cache.find(s->get_child(i))->second;
    const TermList own(args);
    rebuilt = mgr->make_term(s->get_symbol(), own);
  }
  const Term_* r;
  auto cached = basic_cache.find(rebuilt);
  if (cached != basic_cache.end()) {
    r = cached->second;
  } else if (mgr->is_term_ite(rebuilt->get_symbol())) {
    r = trivial_rules(rebuilt);
    basic_cache[rebuilt] = r;
  } else if (is_atom(rebuilt)) {
    r = value_special_case(rebuilt);
  } else {
    r = rebuilt;
  }
  basic_cache[s] = r;
  return PROCEED;
}

// Removes a directly nested test of the same condition or its negation: ite(c, ite(c, p, q), b)
// gives ite(c, p, b), and ite(c, a, ite(not c, p, q)) gives ite(c, a, p).
const Term_* TermIteEncoder::trivial_rules(const Term_* t) {
  const Term_* c = t->get_child(0);
  const Term_* a = t->get_child(1);
  const Term_* b = t->get_child(2);
  const Term_* n = mgr->make_not(c);
  if (mgr->is_term_ite(a->get_symbol()) && (a->get_child(0) == c || a->get_child(0) == n)) {
    t = mgr->make_term_ite(c, a->get_child(0) == c ? a->get_child(1) : a->get_child(2), b);
    // The result may no longer be an if-then-else, and then there are no branches left to inspect.
    if (!mgr->is_term_ite(t->get_symbol())) return t;
    a = t->get_child(1);
  }
  if (mgr->is_term_ite(b->get_symbol())) {
    if (b->get_child(0) == n) return mgr->make_term_ite(c, a, b->get_child(1));
    if (b->get_child(0) == c) return mgr->make_term_ite(c, a, b->get_child(2));
  }
  return t;
}

// Converts p only if the leaves reached through then and else branches are all true, false or
// numbers; a single other leaf, such as x in ite(c, 1, x) = 1, returns p as it is. Conditions are
// not inspected, since convert carries them over whole.
const Term_* TermIteEncoder::value_special_case(const Term_* p) {
  if (p->get_arity() != 2) return p;
  std::vector<const Term_*> stack{p->get_child(0), p->get_child(1)};
  hsh::HashSet<const Term_*> seen;
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (mgr->is_term_ite(u->get_symbol())) {
      stack.push_back(u->get_child(1));
      stack.push_back(u->get_child(2));
      continue;
    }
    const bool value = u->get_symbol() == mgr->true_symbol ||
                       u->get_symbol() == mgr->false_symbol ||
                       (u->get_arity() == 0 && mgr->number_values.contains(u->get_symbol()));
    if (!value) return p;
  }
  ModeGuard conversion(walk_mode, 1);
  // The walk that led here is still using the manager's subst_bits as its marks, so this one
  // brings its own.
  std::vector<bool> marks;
  TermVisitor<TermIteEncoder> walk(*this, true, &marks);
  walk.visit(p, false);
  return conv_cache.find(p)->second;
}

VisitResult TermIteEncoder::visit_simpl_2(const Term_* s, bool preorder) {
  if (conv_cache.contains(s)) return SKIP;
  if (preorder) {
    // An interpreted binary atom is converted from its two sides at once, hence SKIP: its children
    // need no entry in conv_cache. Other terms are rebuilt from converted children.
    if (!is_atom(s) || s->get_arity() != 2 || !mgr->is_interpreted(s->get_symbol())) return PROCEED;
    conv_cache[s] = convert(s->get_symbol(), s->get_child(0), s->get_child(1));
    return SKIP;
  }
  poll();
  const uint64_t arity = s->get_arity();
  args.resize(arity);
  for (uint64_t i = 0; i < arity; ++i) args[i] = conv_cache.find(s->get_child(i))->second;
  const TermList own(args);
  conv_cache[s] = mgr->make_term(s->get_symbol(), own);
  return PROCEED;
}

// Pushes head through the tree of x, then through that of y, until both sides are leaves. For
// ite(c, 1, 2) = 1 the leaf atoms are 1 = 1 and 2 = 1; if these fold to true and false, the result
// is just c. Thanks to pair_cache, shared subtrees are converted once per distinct pair, not once
// per path.
const Term_* TermIteEncoder::convert(const Symbol* head, const Term_* x, const Term_* y) {
  const SimpleConvKey key{head, x, y};
  auto cached = pair_cache.find(key);
  if (cached != pair_cache.end()) return cached->second;
  poll();
  const Term_* r;
  if (mgr->is_term_ite(x->get_symbol())) {
    r = make_bool_ite(x->get_child(0), convert(head, x->get_child(1), y),
                      convert(head, x->get_child(2), y));
  } else if (mgr->is_term_ite(y->get_symbol())) {
    r = make_bool_ite(y->get_child(0), convert(head, x, y->get_child(1)),
                      convert(head, x, y->get_child(2)));
  } else {
    const TermList pair{x, y};
    r = mgr->make_term(head, pair);
  }
  pair_cache[key] = r;
  return r;
}

// Tries the short forms before the general (c and a) or (not c and b). With b = not a the result
// is c iff a: a true c gives a, a false c gives not a.
const Term_* TermIteEncoder::make_bool_ite(const Term_* c, const Term_* a, const Term_* b) {
  if (a == b) return a;
  if (a == mgr->true_term && b == mgr->false_term) return c;
  if (a == mgr->false_term && b == mgr->true_term) return mgr->make_not(c);
  auto negation_of = [this](const Term_* n, const Term_* x) {
    return n->get_symbol() == mgr->not_symbol && n->get_child(0) == x;
  };
  if (negation_of(b, a)) return mgr->make_iff(c, a);
  if (negation_of(a, b)) return mgr->make_not(mgr->make_iff(c, b));
  return mgr->make_or(mgr->make_and(c, a), mgr->make_and(mgr->make_not(c), b));
}

}  // namespace brox
