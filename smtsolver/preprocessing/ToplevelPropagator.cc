/*
 * Each call applies the substitutions of earlier calls, then repeats a round: collect definitions
 * from the top-level conjuncts, order them by dependency into iteration_map, apply that map to the
 * formula, and enter it in subst_map. Definitions marked keep leave the map and return to the
 * formula as equations. The passes share memo, which is not tied to a particular map, so results
 * for different maps must not meet in it. subst_map, seen and protected_set persist between calls,
 * while the working containers of a round are emptied on exit.
 */
#include "smtsolver/preprocessing/ToplevelPropagator.h"

#include <iostream>

#include "smtsolver/foundation/Sort.h"
#include "smtsolver/preprocessing/ToplevelSubstitutions.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

namespace {

// Restores a flag however a call ends.
class RestoreFlag {
 public:
  RestoreFlag(bool& ref, bool value) : ref(ref), saved(ref) { ref = value; }
  ~RestoreFlag() { ref = saved; }
  RestoreFlag(const RestoreFlag&) = delete;
  RestoreFlag& operator=(const RestoreFlag&) = delete;

 private:
  bool& ref;
  bool saved;
};

// Adds the visited terms that are in the filter (or, without one, that are
// user constants) to the output.
class SeenVarsCallback {
 public:
  SeenVarsCallback(const ToplevelPropagator* prop, const ToplevelPropagator::TermSet* filter,
                   ToplevelPropagator::TermSet& out)
      : prop(prop), filter(filter), out(out) {}
  VisitResult visit(const Term_* t, bool preorder) {
    if (!preorder) return PROCEED;
    if (filter != nullptr ? filter->contains(t) : prop->as_constant(t)) out.insert(t);
    return PROCEED;
  }

 private:
  const ToplevelPropagator* prop;
  const ToplevelPropagator::TermSet* filter;
  ToplevelPropagator::TermSet& out;
};

class PartialFunCallback {
 public:
  explicit PartialFunCallback(TermManager* mgr) : mgr(mgr) {}
  VisitResult visit(const Term_* t, bool preorder) {
    if (preorder && t->get_arity() > 0 && mgr->get_tag(t->get_symbol()) == SymbolTag::DIVIDE) {
      found = true;
      return STOP;
    }
    return PROCEED;
  }
  bool found = false;

 private:
  TermManager* mgr;
};

// Searches for target and, on the way, records the lowest and highest id among the leaves of
// finished terms. A leaf target with id 12 cannot be in a term whose leaves span 20 to 35, so that
// term is skipped. The ranges outlive the walk and serve later searches until the propagation call
// ends.
class OccursCallback {
 public:
  using Ranges = hsh::HashMap<const Term_*, std::pair<uint64_t, uint64_t>>;
  OccursCallback(const Term_* target, bool prune, Ranges& ranges)
      : target(target), prune(prune), ranges(ranges) {}
  VisitResult visit(const Term_* t, bool preorder) {
    if (preorder) {
      if (t == target) {
        found = true;
        return STOP;
      }
      if (prune) {
        auto r = ranges.find(t);
        const uint64_t id = target->get_id();
        if (r != ranges.end() && (id < r->second.first || r->second.second < id)) return SKIP;
      }
      return PROCEED;
    }
    if (ranges.contains(t)) return PROCEED;
    const uint64_t arity = t->get_arity();
    if (arity == 0) {
      ranges[t] = {t->get_id(), t->get_id()};
      return PROCEED;
    }
    if (ranges.empty()) return PROCEED;
    std::pair<uint64_t, uint64_t> range{UINT64_MAX, 0};
    for (uint64_t i = 0; i < arity; ++i) {
      auto r = ranges.find(t->get_child(i));
      if (r == ranges.end()) return PROCEED;
      range.first = std::min(range.first, r->second.first);
      range.second = std::max(range.second, r->second.second);
    }
    ranges[t] = range;
    return PROCEED;
  }
  bool found = false;

 private:
  const Term_* target;
  bool prune;
  Ranges& ranges;
};

}  // namespace

bool ToplevelPropagator::subst_check_fun::operator()(ToplevelPropagator*, TermManager*,
                                                     const Term_*, const Term_**, const Term_**) {
  return false;
}

// A recogniser that never wants its equation kept can override just the five-argument form; one
// that sets keep has to override this one.
bool ToplevelPropagator::subst_check_fun::operator()(ToplevelPropagator* prop, TermManager* mgr,
                                                     const Term_* t, const Term_** lhs,
                                                     const Term_** rhs, bool* keep) {
  *keep = false;
  return (*this)(prop, mgr, t, lhs, rhs);
}

ToplevelPropagator::ToplevelPropagator(TermManager* mgr, RewriteStack* stack, bool model_generation,
                                       bool standard)
    : mgr(mgr), rewrite_stack(stack), model_generation(model_generation), logger(new Logger()) {
  if (!standard) return;
  try {
    tpsubst::register_standard_substitutions(this);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so what was registered
    // before the failure is freed here, along with the logger.
    for (auto& entry : recognisers) {
      for (subst_check_fun* f : entry.second) delete f;
    }
    delete logger;
    throw;
  }
}

ToplevelPropagator::~ToplevelPropagator() {
  if (own_logger) delete logger;
  for (auto& entry : recognisers) {
    for (subst_check_fun* f : entry.second) delete f;
  }
}

void ToplevelPropagator::register_substitution(SymbolTag::tag tag, subst_check_fun* f) {
  recognisers[tag].push_back(f);
}

void ToplevelPropagator::set_logger(Logger* l) {
  if (own_logger) delete logger;
  logger = l;
  own_logger = false;
}

Logger& ToplevelPropagator::log(int level) {
  return (*logger)("TOPLEVELPROP") << loglevel(level) << "TOPLEVELPROP - ";
}

bool ToplevelPropagator::as_constant(const Term_* t) const {
  return mgr->is_constant(t->get_symbol());
}

void ToplevelPropagator::find_consts(const Term_* t, TermSet& out) {
  SeenVarsCallback callback(this, nullptr, out);
  TermVisitor<SeenVarsCallback> visitor(callback, true, &mgr->subst_bits);
  visitor.visit(t, true);
}

// Looks for an application tagged DIVIDE without inspecting its divisor, so dividing by a nonzero
// number counts too.
bool ToplevelPropagator::has_partial_functions(const Term_* t) {
  PartialFunCallback callback(mgr);
  TermVisitor<PartialFunCallback> visitor(callback, true, &mgr->subst_bits);
  visitor.visit(t, true);
  return callback.found;
}

bool ToplevelPropagator::occurs(const Term_* x, const Term_* t, bool deep) {
  if (occurs_suspended) return false;
  // A term cannot contain a term made after it.
  if (!deep && x->get_id() > t->get_id()) return false;
  // Pruning is limited to leaf targets, because the recorded ranges cover leaf ids only and say
  // nothing about the id of a compound term.
  OccursCallback callback(x, !deep && x->get_arity() == 0, leaf_ranges);
  TermVisitor<OccursCallback> visitor(callback, true, &mgr->subst_bits);
  visitor.visit(t, true);
  return callback.found;
}

// One bottom-up pass with an explicit stack, so deep terms do not exhaust the call stack. A
// replacement is not itself searched: with x -> y + 1 and y -> 2, x * 3 becomes (y + 1) * 3.
const Term_* ToplevelPropagator::perform_substitutions(const Term_* t, const TermMap& map) {
  if (map.empty()) return t;
  std::vector<const Term_*> stack{t};
  TermList args;
  while (!stack.empty()) {
    const Term_* u = stack.back();
    if (memo.contains(u)) {
      stack.pop_back();
      continue;
    }
    auto image = map.find(u);
    if (image != map.end()) {
      memo[u] = image->second;
      stack.pop_back();
      continue;
    }
    const uint64_t arity = u->get_arity();
    bool pushed = false;
    for (uint64_t i = 0; i < arity; ++i) {
      if (!memo.contains(u->get_child(i))) {
        stack.push_back(u->get_child(i));
        pushed = true;
      }
    }
    if (pushed) continue;
    stack.pop_back();
    if (termination_test != nullptr) (*termination_test)();
    args.clear();
    bool changed = false;
    for (uint64_t i = 0; i < arity; ++i) {
      const Term_* c = memo.find(u->get_child(i))->second;
      changed |= c != u->get_child(i);
      args.push_back(c);
    }
    // An unchanged term comes back as the same pointer, which the fixpoint loop and the main loop
    // rely on to notice that nothing happened.
    memo[u] = changed ? mgr->make_term(u->get_symbol(), args) : u;
  }
  return memo.find(t)->second;
}

// For x * 3 with x -> y + 1 and y -> 2, the second pass replaces y and the third finds nothing
// left, which ends the loop. The map must be acyclic: x -> y together with y -> x would alternate
// forever.
const Term_* ToplevelPropagator::perform_substitutions_fixpoint(const Term_* t,
                                                                const TermMap& map) {
  for (;;) {
    memo.clear();
    const Term_* next = perform_substitutions(t, map);
    if (next == t) return t;
    t = next;
  }
}

const Term_* ToplevelPropagator::get_substitution(const Term_* t) {
  auto it = subst_map.find(t);
  if (it == subst_map.end()) return nullptr;
  return perform_substitutions_fixpoint(it->second, subst_map);
}

bool ToplevelPropagator::is_substitution(const Term_* t, const Term_** lhs, const Term_** rhs,
                                         bool* keep) {
  auto list = recognisers.find(mgr->get_tag(t->get_symbol()));
  if (list == recognisers.end()) return false;
  for (subst_check_fun* f : list->second) {
    if (f->is_expensive() && !first_iteration) continue;
    if ((*f)(this, mgr, t, lhs, rhs, keep)) return true;
  }
  return false;
}

void ToplevelPropagator::find_candidate_substitutions(const Term_* formula) {
  memo.clear();
  protected_snapshot = protected_set;
  // Circular definitions are caught by the ordering, not by occurs checks.
  RestoreFlag suspend(occurs_suspended, true);
  looked_at.clear();
  lhs_set.clear();
  conjuncts.assign({formula});
  while (!conjuncts.empty()) {
    const Term_* t = conjuncts.back();
    conjuncts.pop_back();
    if (!looked_at.insert(t).second) continue;
    if (t->get_symbol() == mgr->and_symbol) {
      for (uint64_t i = t->get_arity(); i-- > 0;) conjuncts.push_back(t->get_child(i));
      continue;
    }
    const Term_* lhs = nullptr;
    const Term_* rhs = nullptr;
    bool keep = false;
    // The first definition of a left side wins. Given x = 1 and x = 2, the second remains a
    // conjunct and turns into 1 = 2 once x is replaced.
    if (!is_substitution(t, &lhs, &rhs, &keep) || lhs_set.contains(lhs)) continue;
    lhs_set.insert(lhs);
    if (model_generation && !keep) keep = has_partial_functions(rhs);
    candidates.push_back({lhs, rhs, keep});
    log(2) << "candidate: " << outshallowterm(mgr, lhs) << " --> " << outshallowterm(mgr, rhs)
           << endlog;
  }
  compute_subst_dependencies();
}

// Only left sides of this round count as dependencies. One that occurs in its own definition is
// recorded too, which makes x := x + 1 a cycle of length one.
void ToplevelPropagator::compute_subst_dependencies() {
  for (const TermPair& c : candidates) {
    TermSet& deps = dependencies[c.lhs];
    SeenVarsCallback callback(this, &lhs_set, deps);
    TermVisitor<SeenVarsCallback> visitor(callback, true, &mgr->subst_bits);
    visitor.visit(c.rhs, true);
  }
}

// Numbers the left sides depth first so that a definition comes after those it uses; 0 marks an
// open term. For x := y + 1, y := 2, y gets 1 and x gets 2, so y is entered first and x is stored
// with 2 in place of y. For x := y, y := x the search opens y, then x, meets y again and erases
// it; x := y survives.
void ToplevelPropagator::prepare_substitution_map() {
  finish.clear();
  erased.clear();
  std::vector<const Term_*> stack;
  uint64_t counter = 1;
  for (auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
    if (finish.contains(c->lhs)) continue;
    stack.push_back(c->lhs);
    while (!stack.empty()) {
      const Term_* u = stack.back();
      auto number = finish.find(u);
      if (number != finish.end() && number->second != 0) {
        stack.pop_back();
        continue;
      }
      finish[u] = 0;
      bool pushed = false;
      for (const Term_* m : dependencies[u]) {
        auto n = finish.find(m);
        if (n == finish.end()) {
          stack.push_back(m);
          pushed = true;
        } else if (n->second == 0) {
          // On the current path: the definitions are circular.
          erased.insert(m);
          log(2) << "erased: " << outshallowterm(mgr, m) << endlog;
        }
      }
      if (pushed) continue;
      stack.pop_back();
      finish[u] = counter++;
    }
  }
  iteration_map.clear();
  auto topo_lt = [this](const TermPair& a, const TermPair& b) {
    return finish.find(a.lhs)->second < finish.find(b.lhs)->second;
  };
  sortimpl::sort(candidates.data(), candidates.size(), topo_lt);
  // Clearing once suffices although the map grows below: what a right side depends on has been
  // entered or erased before it is substituted, so no memo entry misses a replacement.
  memo.clear();
  for (const TermPair& c : candidates) {
    if (erased.contains(c.lhs)) continue;
    const Term_* v = c.rhs;
    if (!dependencies[c.lhs].empty()) v = perform_substitutions(v, iteration_map);
    iteration_map[c.lhs] = v;
    log(2) << "subst: " << outshallowterm(mgr, c.lhs) << " --> " << outshallowterm(mgr, v)
           << endlog;
    if (c.keep) {
      equations.emplace_back(c.lhs, v);
    } else if (rewrite_stack != nullptr) {
      pending_steps.push_back(c.lhs);
    }
  }
}

// x iff v for a Boolean, x = v otherwise.
const Term_* ToplevelPropagator::define(const Term_* x, const Term_* v) {
  return x->get_type() == mgr->bool_type ? mgr->make_iff(x, v) : mgr->make_equal(x, v);
}

void ToplevelPropagator::report_overwrite(const Term_* x) {
  log(2) << "BAD: " << outshallowterm(mgr, x) << endlog;
  std::cout << "PREVIOUS SUBST:\n";
  for (const auto& [term, value] : subst_map) {
    std::cout << term->to_shallow_str() << " --> " << value->to_shallow_str() << "\n";
  }
}

const Term_* ToplevelPropagator::operator()(const Term_* formula, int limit) {
  // The terms built here come from well-typed terms.
  RestoreFlag typecheck(mgr->typecheck_enabled, false);
  // Runs on exceptions too, so the next call does not meet candidates or pending steps of an
  // abandoned round.
  struct Cleanup {
    ToplevelPropagator* p;
    ~Cleanup() {
      p->iteration_map.clear();
      p->leaf_ranges.clear();
      p->candidates.clear();
      p->dependencies.clear();
      p->finish.clear();
      p->erased.clear();
      p->equations.clear();
      p->pending_steps.clear();
      p->looked_at.clear();
      p->lhs_set.clear();
      p->call_seen.clear();
    }
  } cleanup{this};
  call_seen.clear();
  const Term_* result = perform_substitutions_fixpoint(formula, subst_map);
  find_consts(result, call_seen);
  first_iteration = true;
  std::vector<const Term_*> reassert;
  for (int i = 0;; ++i) {
    if (limit > 0 && i >= limit) break;
    log(2) << "iter: " << i << endlog;
    candidates.clear();
    dependencies.clear();
    memo.clear();
    find_candidate_substitutions(result);
    prepare_substitution_map();
    // One pass is enough, because the values in iteration_map already have one another's
    // replacements applied; memo is still valid from building that map.
    const Term_* next = perform_substitutions(result, iteration_map);
    for (auto e = equations.rbegin(); e != equations.rend(); ++e) {
      // A kept left side leaves the map so that it does not enter subst_map, and its subterms are
      // rewritten before the equation is added. Protecting it lets recognisers refuse the same
      // equation in the next round.
      iteration_map.erase(e->first);
      memo.clear();
      const Term_* x = perform_substitutions_fixpoint(e->first, iteration_map);
      next = mgr->make_and(next, define(x, e->second));
      protected_set.insert(x);
    }
    equations.clear();
    first_iteration = false;
    for (const auto& [x, v] : iteration_map) {
      if (seen.contains(x)) reassert.push_back(x);
      if (subst_map.contains(x)) report_overwrite(x);
      // The value may mention constants that a later round substitutes: x -> y + 1 stays so after
      // y -> 2 arrives. Hence get_substitution and the reassert loop resolve values through the
      // fixpoint.
      subst_map[x] = v;
    }
    for (const Term_* x : pending_steps)
      rewrite_stack->push_rewrite(ToplevelpropRewriteStep(this, x));
    pending_steps.clear();
    if (next == result) break;
    result = next;
  }
  // Appended after the loop, since inside it a recogniser could take these definitions out again
  // as substitutions.
  for (const Term_* x : reassert) {
    const Term_* v = perform_substitutions_fixpoint(subst_map.find(x)->second, subst_map);
    result = mgr->make_and(result, define(x, v));
  }
  iteration_map.clear();
  // Merged only now: had this formula's own constants counted as seen during the loop,
  // substituting one would have put its definition straight back.
  for (const Term_* c : call_seen) seen.insert(c);
  return result;
}

}  // namespace brox
