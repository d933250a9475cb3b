/*
 * Copies terms to numbered time steps and maps such copies back to the original variables. Both
 * directions walk the term with one callback, whose sign of time picks the direction, and rebuild
 * it from its arguments upwards. Results are cached per term and step, so shared subterms and
 * later calls reuse them. Creating a timed variable also records its way back.
 */
#include "ic3smt/core/Unroller.h"

#include <string>

#include "ic3smt/model/ModelManager.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::ic3 {

const Term_* Unroller::TimeCache::get(const Term_* t, int k) const {
  auto it = map.find(t);
  if (it == map.end() || it->second.size() <= static_cast<size_t>(k)) return nullptr;
  return it->second[k];
}

void Unroller::TimeCache::set(const Term_* t, int k, const Term_* copy) {
  TermList& list = map[t];
  if (list.size() <= static_cast<size_t>(k)) list.resize(k + 1, nullptr);
  list[k] = copy;
}

// Times (time >= 0) or untimes (time < 0) each distinct subterm after its
// arguments.
struct Unroller::ProcessCallback {
  Unroller& u;
  int time;
  VisitResult visit(const Term_* t, bool pre) {
    // Finished terms are skipped on the way down; the others are built on the way up, when their
    // arguments are already cached.
    if (pre) return known(t) ? SKIP : PROCEED;
    if (!known(t)) time >= 0 ? visit_time(t) : visit_untime(t);
    return PROCEED;
  }
  bool known(const Term_* t) const {
    if (time >= 0) return u.time_cache.get(t, time) != nullptr;
    auto it = u.untime_map.find(t);
    return it != u.untime_map.end() && it->second != nullptr;
  }
  void visit_time(const Term_* t) {
    TermManager* tm = u.model->get_term_manager();
    const Term_* copy;
    if (tm->is_constant(t->get_symbol())) {
      // A variable with a current counterpart denotes that one's value a step later: at time 2 it
      // becomes the counterpart's copy for time 3. Sharing this copy is what links consecutive
      // steps.
      const Term_* cur = u.model->cur_var(t);
      copy = cur != nullptr ? u.get_timed_var(cur, time + 1) : u.get_timed_var(t, time);
    } else if (t->get_arity() == 0) {
      copy = t;
    } else {
      TermList args;
      for (uint64_t i = 0; i < t->get_arity(); ++i) {
        args.push_back(u.time_cache.get(t->get_child(i), time));
      }
      copy = tm->make_term(t->get_symbol(), args);
    }
    u.time_cache.set(t, time, copy);
  }
  void visit_untime(const Term_* t) {
    const Term_* plain = t;
    if (t->get_arity() > 0) {
      TermList args;
      for (uint64_t i = 0; i < t->get_arity(); ++i) args.push_back(u.untime_map[t->get_child(i)]);
      plain = u.model->get_term_manager()->make_term(t->get_symbol(), args);
    }
    u.untime_map[t] = plain;
  }
};

const Term_* Unroller::at_time(const Term_* t, int k) {
  if (const Term_* c = time_cache.get(t, k)) return c;
  ProcessCallback cb{*this, k};
  TermVisitor<ProcessCallback> walk(cb, true, &marks);
  walk.visit(t, true);
  return time_cache.get(t, k);
}

const Term_* Unroller::get_timed_var(const Term_* v, int k) {
  if (const Term_* c = time_cache.get(v, k)) return c;
  const std::string name = ".at{" + std::to_string(k) + "}." + v->get_symbol()->get_name();
  const Term_* copy = model->aux_var(name, v->get_type());
  time_cache.set(v, k, copy);
  // The way back leads to v itself, so a next-state variable timed at 2 untimes to its current
  // variable, not to itself.
  untime_map[copy] = v;
  return copy;
}

const Term_* Unroller::untime(const Term_* t) {
  // The null entry is only a placeholder: known() treats it as unfinished, so the walk still fills
  // it in.
  auto [it, fresh] = untime_map.insert({t, nullptr});
  if (!fresh && it->second != nullptr) return it->second;
  ProcessCallback cb{*this, -1};
  TermVisitor<ProcessCallback> walk(cb, true, &marks);
  walk.visit(t, true);
  return untime_map[t];
}

}  // namespace brox::ic3
