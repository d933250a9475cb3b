/*
 * Simplifies writes and reads of arrays, with one helper that drops overwritten stores serving the
 * four rules. The equality, if-then-else and function rules apply it to their array operands and
 * compare the outcome with the old term by pointer to see whether anything changed. The read rule
 * applies it too, then walks down the chain and expands what remains into if-then-else terms. The
 * scratch lists and the cache are mutable members, so a rule object must not be used by two
 * threads at once.
 */
#include "smtsolver/preprocessing/ArrayRules.h"

#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::norm {

namespace {

bool is_write(const TermManager* mgr, const Term_* t) {
  return t->get_arity() == 3 && mgr->is_array_write(t->get_symbol());
}

// Whether every write met in an array term has a numeral index.
class ConstIndexVisitor {
 public:
  explicit ConstIndexVisitor(TermManager* mgr) : mgr(mgr) {}
  VisitResult visit(const Term_* t, bool preorder) {
    if (!preorder) return flag ? PROCEED : STOP;
    // Terms of other sorts are not entered, so a write below an integer index has no say in the
    // answer.
    if (!termsimpl::is_array_sort(mgr, t->get_type())) return SKIP;
    if (!is_write(mgr, t) || termsimpl::is_numeral(mgr, t->get_child(1))) return PROCEED;
    flag = false;
    return STOP;
  }
  // Nothing sets this back to true, so each query needs a fresh visitor.
  bool flag = true;

 private:
  TermManager* mgr;
};

// w with the stores that a later store of an equal index overwrites removed.
const Term_* normalize_write_chain(TermManager* mgr, const Term_* w, TermList& indices,
                                   TermList& kept) {
  indices.assign({w->get_child(1)});
  kept.clear();
  const Term_* c = w->get_child(0);
  while (is_write(mgr, c)) {
    const Term_* j = c->get_child(1);
    bool overwritten = false;
    for (const Term_* k : indices) {
      // Only an equality that folds to true drops the store. Indices that might be equal, such as
      // i and j, keep both stores.
      if (mgr->make_equal(k, j) == mgr->true_term) {
        overwritten = true;
        break;
      }
    }
    if (!overwritten) {
      kept.push_back(c);
      indices.push_back(j);
    }
    c = c->get_child(0);
  }
  const Term_* r = c;
  // The stores were collected from the outside in, so they are put back in reverse. In
  // store(store(store(a, 1, u), 2, v), 1, w) the innermost store is dropped and store(store(a, 2,
  // v), 1, w) remains.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    const TermList args{r, (*it)->get_child(1), (*it)->get_child(2)};
    r = mgr->do_make_term((*it)->get_symbol(), args);
  }
  return mgr->make_array_write(r, w->get_child(1), w->get_child(2));
}

}  // namespace

bool RewriteRule_array_write_eq::operator()(TermManager* mgr, const Term_* t,
                                            const Term_** result) const {
  const Term_* a = t->get_child(0);
  const Term_* b = t->get_child(1);
  // Two writes to the same array at the same index differ at most in the stored value, so
  // comparing the values is enough.
  if (is_write(mgr, a) && is_write(mgr, b) && a->get_child(0) == b->get_child(0) &&
      a->get_child(1) == b->get_child(1)) {
    *result = mgr->make_equal(a->get_child(2), b->get_child(2));
    return true;
  }
  // Both calls can share the scratch lists because each call resets them and returns a finished
  // term.
  const Term_* a2 = is_write(mgr, a) ? normalize_write_chain(mgr, a, indices, kept) : a;
  const Term_* b2 = is_write(mgr, b) ? normalize_write_chain(mgr, b, indices, kept) : b;
  if (a2 == a && b2 == b) return false;
  *result = mgr->make_equal(a2, b2);
  return true;
}

bool RewriteRule_array_write_ite::operator()(TermManager* mgr, const Term_* t,
                                             const Term_** result) const {
  const Term_* a = t->get_child(1);
  const Term_* b = t->get_child(2);
  const Term_* a2 = is_write(mgr, a) ? normalize_write_chain(mgr, a, indices, kept) : a;
  const Term_* b2 = is_write(mgr, b) ? normalize_write_chain(mgr, b, indices, kept) : b;
  if (a2 == a && b2 == b) return false;
  *result = mgr->make_term_ite(t->get_child(0), a2, b2);
  return true;
}

bool RewriteRule_array_write_uf::operator()(TermManager* mgr, const Term_* t,
                                            const Term_** result) const {
  if (!mgr->is_uninterpreted_function(t->get_symbol())) return false;
  args.clear();
  bool changed = false;
  for (uint64_t i = 0; i < t->get_arity(); ++i) {
    const Term_* x = t->get_child(i);
    const Term_* y = is_write(mgr, x) ? normalize_write_chain(mgr, x, indices, kept) : x;
    changed |= y != x;
    args.push_back(y);
  }
  if (!changed) return false;
  *result = mgr->do_make_term(t->get_symbol(), args);
  return true;
}

bool RewriteRule_array_read::operator()(TermManager* mgr, const Term_* t,
                                        const Term_** result) const {
  const Term_* a = t->get_child(0);
  const Term_* i = t->get_child(1);
  const Term_* w = a;
  if (is_write(mgr, a)) {
    w = normalize_write_chain(mgr, a, indices, kept);
    while (is_write(mgr, w)) {
      // Equal indices yield the stored value, different ones lead to the array below, and an
      // undecided comparison ends the walk. Reading index 1 of store(store(a, 1, u), 2, v) passes
      // the store at 2 and ends at u.
      const Term_* eq = mgr->make_equal(w->get_child(1), i);
      if (eq == mgr->true_term) {
        w = w->get_child(2);
        break;
      }
      if (eq != mgr->false_term) break;
      w = w->get_child(0);
    }
  }
  const Term_* r;
  // An array cannot have its own sort as element sort, so a change of type means that w is now a
  // value.
  if (w->get_type() != a->get_type()) {
    r = w;  // the walk reached the stored value
  } else {
    r = eliminate_read(mgr, w, i);
    if (r == t) return false;
  }
  if (rewrite_stack != nullptr) rewrite_stack->push_rewrite(ArrayReadRewrite(t, r));
  *result = r;
  return true;
}

// Works bottom up over writes and if-then-else terms. With numeral indices, reading store(store(a,
// 1, u), 2, v) at i gives ite(i = 2, v, ite(i = 1, u, read(a, i))).
const Term_* RewriteRule_array_read::eliminate_read(TermManager* mgr, const Term_* a,
                                                    const Term_* i) const {
  cache.clear();
  hsh::HashMap<const Term_*, bool> numeral_indices;
  // Borrows the scratch list as a stack; the write chain was normalized before this call and no
  // longer needs it.
  TermList& stack = indices;
  stack.assign({a});
  while (!stack.empty()) {
    const Term_* x = stack.back();
    stack.pop_back();
    const Term_* r = mgr->make_array_read(x, i);
    if (cache.contains(r)) continue;
    auto known = numeral_indices.find(x);
    if (known == numeral_indices.end()) {
      ConstIndexVisitor callback(mgr);
      TermVisitor<ConstIndexVisitor> walk(callback, true);
      walk.visit(x, false);
      known = numeral_indices.insert({x, callback.flag}).first;
    }
    // A write at a non-numeral index somewhere in x leaves the read of x as it is.
    if (!known->second) {
      cache[r] = r;
      continue;
    }
    if (is_write(mgr, x)) {
      auto below = cache.find(mgr->make_array_read(x->get_child(0), i));
      if (below != cache.end()) {
        cache[r] =
            mgr->make_term_ite(mgr->make_equal(i, x->get_child(1)), x->get_child(2), below->second);
      } else {
        // x goes back below its child, so its second visit finds the child's result in the cache.
        stack.push_back(x);
        stack.push_back(x->get_child(0));
      }
    } else if (mgr->is_term_ite(x->get_symbol())) {
      auto d1 = cache.find(mgr->make_array_read(x->get_child(1), i));
      auto d2 = cache.find(mgr->make_array_read(x->get_child(2), i));
      if (d1 != cache.end() && d2 != cache.end()) {
        cache[r] = mgr->make_term_ite(x->get_child(0), d1->second, d2->second);
      } else {
        stack.push_back(x);
        if (d1 == cache.end()) stack.push_back(x->get_child(1));
        if (d2 == cache.end()) stack.push_back(x->get_child(2));
      }
    } else {
      cache[r] = r;
    }
  }
  const Term_* result = cache.find(mgr->make_array_read(a, i))->second;
  cache.clear();
  return result;
}

}  // namespace brox::norm
