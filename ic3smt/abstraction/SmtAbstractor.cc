/*
 * Rewrites terms bottom-up, swapping next-state variables for abstract ones. abstract() runs a
 * visitor whose callback stores the image of every finished subterm in the abstractor's cache, and
 * a parent is rebuilt from the cached images of its children. get_abstract_var uses the same
 * cache, so both agree on the image of a variable.
 */
#include "ic3smt/abstraction/SmtAbstractor.h"

#include "ic3smt/model/ModelManager.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::ic3 {

class SmtAbstractor::ProcessCallback {
 public:
  ProcessCallback(SmtAbstractor* abstractor, bool abstract_bool_vars)
      : abstractor(abstractor), abstract_bool_vars(abstract_bool_vars) {}

  VisitResult visit(const Term_* t, bool preorder) {
    hsh::HashMap<const Term_*, const Term_*>& cache = abstractor->cache;
    // A cached term was finished earlier, in this traversal or a previous call, so its subterms
    // need no second visit.
    if (cache.contains(t)) return SKIP;
    // Nothing is computed on the way down; the work happens in postorder, when the children have
    // their cache entries.
    if (preorder) return PROCEED;
    ModelManager* mm = abstractor->model;
    TermManager* tm = mm->get_term_manager();
    const Term_* a = t;
    if (tm->is_constant(t->get_symbol())) {
      if (mm->is_nextstatevar(t) && (abstract_bool_vars || t->get_type() != tm->bool_type)) {
        a = abstractor->get_abstract_var(t);
      }
    } else if (t->get_arity() > 0) {
      args.clear();
      bool changed = false;
      for (uint64_t i = 0; i < t->get_arity(); ++i) {
        // Dereferenced without a test: this relies on postorder having cached every child.
        const Term_* c = cache.find(t->get_child(i))->second;
        changed = changed || c != t->get_child(i);
        args.push_back(c);
      }
      // An unchanged term is kept as it is. In x' = x + 1, the sum x + 1 maps to itself and just
      // the equation is rebuilt over the abstract variable.
      if (changed) a = tm->make_term(t->get_symbol(), args);
    }
    cache[t] = a;
    return PROCEED;
  }

 private:
  SmtAbstractor* abstractor;
  bool abstract_bool_vars;
  TermList args;
};

SmtAbstractor::SmtAbstractor(ModelManager* model, bool abstract_bool_vars)
    : model(model), abstract_bool_vars(abstract_bool_vars) {}

const Term_* SmtAbstractor::abstract(const Term_* t) {
  if (const auto it = cache.find(t); it != cache.end()) return it->second;
  ProcessCallback cb(this, abstract_bool_vars);
  TermVisitor<ProcessCallback> visitor(cb, true, &marks);
  visitor.visit(t, true);
  // The visit has ended with the root's own postorder step, so its entry exists.
  return cache.find(t)->second;
}

// A variable that abstract() has already mapped, even to itself, is answered from that entry.
const Term_* SmtAbstractor::get_abstract_var(const Term_* v) {
  if (const auto it = cache.find(v); it != cache.end()) return it->second;
  // Creation comes before both insertions, since it may throw; the set and the cache are then
  // still untouched.
  const Term_* a = model->aux_var(".anext", model->cur(v));
  abstract_vars.insert(a);
  cache[v] = a;
  return a;
}

bool SmtAbstractor::is_abstract_var(const Term_* t) const {
  return !abstract_vars.empty() && abstract_vars.contains(t);
}

}  // namespace brox::ic3
