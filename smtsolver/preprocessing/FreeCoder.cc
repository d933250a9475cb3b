/*
 * Runs two worklist passes over one shared queue. The upward pass starts at constants with a
 * single parent, declares a parent free when an operator test accepts it, and goes on to that
 * parent's own parent; a bottom-up rebuild then puts the proxies in place. The restore pass starts
 * at constants that are used again and follows freed_parent to the proxies that no longer hold. A
 * session is open_session, optionally note_unpropagated, one or more calls of operator(), then
 * close_session, which hands out the constraints gathered by the first call. The undo log lets
 * pop_backtrack_point take sessions back.
 */
#include "smtsolver/preprocessing/FreeCoder.h"

#include <string>

#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// Kinds of entries in undo_steps. The entry's term is the proxy for UNDO_REPLACEABLE, a constant
// or proxy for UNDO_RESTORED and UNDO_APPEARED, and null for UNDO_MARK.
constexpr int32_t UNDO_REPLACEABLE = 0;
constexpr int32_t UNDO_RESTORED = 1;
constexpr int32_t UNDO_APPEARED = 2;
constexpr int32_t UNDO_MARK = 3;

}  // namespace

// Looked up at call time because the step is pushed by declare_replaceable, before the rebuild has
// entered the proxy's term in proxied; until then a new proxy gives null here.
const Term_* FreeCoder::FreeCodeRewriteStep::dst() const {
  return coder->proxied_term(proxy);
}

// Once the defining constraint is back in the problem, the proxy's value is tied to its operands
// by that constraint, so the step switches itself off. Popping the restoration switches it on
// again.
bool FreeCoder::FreeCodeRewriteStep::is_active() const {
  return !coder->has_its_unconstraint_part_restored(proxy);
}

// Array reads and writes have no value calculator: a proxy for one would
// leave its operands without values that agree with the model, so the
// array test is not among the tests the coder asks.
FreeCoder::FreeCoder(TermManager* manager, RewriteStack* rewrite_stack)
    : manager(manager), logger(new Logger()), rewrite_stack(rewrite_stack) {
  tests.push_back(std::make_unique<BVFreeCoderTest>(manager, this));
  tests.push_back(std::make_unique<BoolFreeCoderTest>(manager, this));
}

FreeCoder::~FreeCoder() {
  if (owns_logger) delete logger;
}

// The coder deletes only the logger it created itself. A logger passed in stays the caller's and
// must outlive the coder's use of it.
void FreeCoder::set_logger(Logger* l) {
  if (owns_logger) delete logger;
  logger = l;
  owns_logger = false;
}

Logger& FreeCoder::log(int level) {
  return (*logger)("FREECODER") << loglevel(level) << "FREECODER - ";
}

bool FreeCoder::is_constant(const Term_* t) const {
  return manager->is_constant(t->get_symbol());
}

// A constant counts until it is recorded as having appeared, which for the constants of a running
// session happens at close_session. Other terms count once declared.
bool FreeCoder::is_replaceable(const Term_* t) const {
  if (is_constant(t)) return !previously_appeared.contains(t);
  return replaceable.contains(t);
}

bool FreeCoder::is_still_a_child_of_term_in_this_session(const Term_* c, const Term_* t) const {
  auto it = parents.find(c);
  if (it == parents.end()) return false;
  auto link = it->second.find(t);
  return link != it->second.end() && link->second;
}

// The link is set to false rather than erased, so the entry stays in the map while live links are
// counted from the true ones.
void FreeCoder::remove_from_parent_list_for_this_session(const Term_* c, const Term_* t) {
  auto it = parents.find(c);
  if (it == parents.end()) return;
  auto& links = const_cast<hsh::HashMap<const Term_*, bool>&>(it->second);
  if (links.contains(t)) links[t] = false;
}

// Zero live parents also gives true, with *single null, so callers that need exactly one parent
// must test *single as well. Parents are counted as terms, not occurrences: in x + x the operand
// has one parent, which is why some operator tests check for distinct operands.
bool FreeCoder::has_lt_two_parents_in_this_session(const Term_* t, const Term_** single) const {
  *single = nullptr;
  auto it = parents.find(t);
  if (it == parents.end()) return true;
  int live = 0;
  for (const auto& link : it->second) {
    if (!link.second) continue;
    if (++live > 1) {
      *single = nullptr;
      return false;
    }
    *single = link.first;
  }
  return true;
}

// Needs exactly one live parent: with two, one choice of value would have to serve both uses. A
// term without a live parent, such as the root formula, is not free either.
bool FreeCoder::is_free_in_this_session(const Term_* t) {
  if (!is_replaceable(t)) return false;
  const Term_* single = nullptr;
  if (!has_lt_two_parents_in_this_session(t, &single) || single == nullptr) return false;
  // Asking the question has an effect: a free constant is entered as its own proxy, so
  // proxied_term returns the constant itself and restoring it later adds no equation.
  if (is_constant(t) && !proxied.contains(t)) proxied[t] = t;
  return true;
}

// Restore-mode counterpart of is_free_in_this_session. It goes by the recorded freed_parent link
// instead of parent counts, because parents describes only the formula of the current call.
bool FreeCoder::child_still_frees_parent_in_current_session(const Term_* child, const Term_* t) {
  if (!is_constant(child) || restored.contains(child)) return false;
  auto it = freed_parent.find(child);
  if (it == freed_parent.end()) return false;
  // The proxy's name comes from the id of the term as declared, while the term asked about is
  // usually the form rebuilt over proxies, with another id. proxy_for knows both forms; making a
  // proxy from the id is the fallback.
  auto p = proxy_for.find(t);
  const Term_* proxy = p != proxy_for.end() ? p->second : return_proxy_for_unconstrained_term(t);
  return it->second == proxy;
}

bool FreeCoder::is_proxy_for_unconstrained_term(const Term_* t) const {
  return proxied.contains(t);
}

const Term_* FreeCoder::proxied_term(const Term_* proxy) const {
  auto it = proxied.find(proxy);
  return it == proxied.end() ? nullptr : it->second;
}

// The name depends only on the term's id, so asking again for the same term yields the same
// symbol: id 42 gives ".free_42_" each time. That keeps proxies stable across calls and sessions.
const Term_* FreeCoder::return_proxy_for_unconstrained_term(const Term_* t) {
  const std::string name = ".free_" + std::to_string(t->get_id()) + "_";
  const Symbol* s = manager->signature->get_symbol(name.c_str());
  if (s == nullptr) s = manager->make_symbol(name, t->get_type(), t);
  return manager->make_constant(s);
}

bool FreeCoder::apply_tests(const Term_* t, bool propagation) {
  return apply_freerulers(tests, t, propagation);
}

bool FreeCoder::can_be_declared_replaceable(const Term_* t) {
  if (is_constant(t)) return is_free_in_this_session(t);
  return apply_tests(t, true);
}

// Callers check is_in_queue first. With a term queued twice, the first dequeue would clear its
// membership while a second copy was still waiting.
void FreeCoder::enqueue(const Term_* t) {
  queue.push_back(t);
  in_queue.insert(t);
}

const Term_* FreeCoder::dequeue() {
  const Term_* t = queue.front();
  queue.pop_front();
  in_queue.erase(t);
  return t;
}

// Must precede the session's other calls: it gives restore_formula a non-null start, and resetting
// session_calls makes the next operator() call the one that restores.
void FreeCoder::open_session() {
  session_calls = 0;
  unpropagated_uses.clear();
  restore_formula = manager->true_term;
}

// Call it between open_session, which clears the list, and the first operator() call, which
// consumes it. Constants that freed nothing are dropped here, and duplicates do no harm because
// the queue check filters them.
void FreeCoder::note_unpropagated(const Term_* formula) {
  std::vector<const Term_*> constants;
  collect_constants(formula, constants);
  for (const Term_* c : constants) {
    if (freed_parent.contains(c)) unpropagated_uses.push_back(c);
  }
}

void FreeCoder::close_session(const Term_*& restore) {
  restore = restore_formula;
  log(2) << "Restoring the following constraints: " << restore->to_shallow_str() << " .." << endlog;
  // Constants turn from fresh to used only now, so that several calls within one session can still
  // treat them as free. The session's new proxies are in this set too, and later sessions may not
  // take them as fresh inputs.
  for (const Term_* c : session_constants) {
    previously_appeared.insert(c);
    undo_steps.push_back({UNDO_APPEARED, c});
  }
  session_constants.clear();
  restore_formula = nullptr;
}

const Term_* FreeCoder::restore_for(const Term_* t) {
  std::vector<const Term_*> constants;
  collect_constants(t, constants);
  for (const Term_* c : constants) {
    // Logged only when newly inserted. Otherwise popping this level would make a constant fresh
    // again that an outer level already used.
    if (previously_appeared.insert(c).second) undo_steps.push_back({UNDO_APPEARED, c});
    if (freed_parent.contains(c) && !is_in_queue(c) && !restored.contains(c)) enqueue(c);
  }
  return calculate_constraints_that_must_be_restored();
}

void FreeCoder::push_backtrack_point() {
  log(2) << "pushing bt point " << endlog;
  undo_steps.push_back({UNDO_MARK, nullptr});
}

// Undoes entries newest first up to and including the latest mark, or the whole log if there is no
// mark. Entries come off in reverse order, so a restoration is undone before the declaration of
// the proxy it concerns.
void FreeCoder::pop_backtrack_point() {
  log(2) << "poping bt point " << endlog;
  while (!undo_steps.empty()) {
    const UndoStep step = undo_steps.back();
    undo_steps.pop_back();
    const Term_* t = step.term;
    switch (step.kind) {
      case UNDO_REPLACEABLE: {
        // The declared term was entered in proxy_for in two forms. This removes the form as
        // declared; the form rebuilt over proxies is found through proxied below.
        auto d = declared_of.find(t);
        if (d != declared_of.end()) {
          replaceable.erase(d->second);
          proxy_for.erase(d->second);
          declared_of.erase(t);
        }
        auto it = proxied.find(t);
        if (it != proxied.end()) {
          proxy_for.erase(it->second);
          proxied.erase(t);
        }
        // The proxy may itself have been the free operand of a larger term, so its own link upward
        // goes as well.
        freed_parent.erase(t);
        log(2) << "The term proxied by " << t->to_str() << " is no longer replacable .." << endlog;
        break;
      }
      case UNDO_RESTORED:
        restored.erase(t);
        log(2) << "The constraints corresponding to " << t->to_str() << " are no longer restored .."
               << endlog;
        break;
      case UNDO_APPEARED:
        previously_appeared.erase(t);
        // The constant is fresh again, so it must not keep pointing at a proxy it freed in the
        // undone part.
        freed_parent.erase(t);
        log(2) << t->to_str() << " will be considered a fresh var again .." << endlog;
        break;
      default:
        return;
    }
  }
}

// Walks the term graph with an explicit stack, so deep formulas do not use up the call stack. A
// child's map gets one link per distinct parent; the formula itself gets no entry.
void FreeCoder::collect_parents(const Term_* formula, uint64_t& visits) {
  TermSet entered;
  std::vector<std::pair<const Term_*, bool>> work{{formula, false}};
  while (!work.empty()) {
    auto [t, done] = work.back();
    work.pop_back();
    ++visits;
    if (done) continue;
    if (!entered.insert(t).second) {
      // Takes back the count for a term already entered. Each distinct term counts twice, on entry
      // and on completion, so x + x with its two distinct terms gives 4. The count is used only
      // for logging.
      --visits;
      continue;
    }
    work.push_back({t, true});
    for (size_t i = 0; i < t->get_arity(); ++i) {
      const Term_* c = t->get_child(i);
      parents[c][t] = true;
      work.push_back({c, false});
    }
  }
}

void FreeCoder::collect_constants(const Term_* t, std::vector<const Term_*>& out) {
  TermSet seen;
  std::vector<const Term_*> work{t};
  while (!work.empty()) {
    const Term_* u = work.back();
    work.pop_back();
    if (!seen.insert(u).second) continue;
    if (is_constant(u)) out.push_back(u);
    for (size_t i = 0; i < u->get_arity(); ++i) work.push_back(u->get_child(i));
  }
}

// Marks t as restored even when no equation is added. For a free input that mark alone matters: it
// stops counting as an operand that frees its parent, and it is not queued again.
const Term_* FreeCoder::restore_unconstraint_formula_for_proxy(const Term_* t,
                                                               const Term_* restore) {
  restored.insert(t);
  undo_steps.push_back({UNDO_RESTORED, t});
  const Term_* d = proxied_term(t);
  // A free input stands for itself, and t = t would say nothing.
  if (d == nullptr || d == t) return restore;
  const Term_* c =
      t->get_type() == manager->bool_type ? manager->make_iff(d, t) : manager->make_equal(d, t);
  log(2) << "restoring the constraint for " << t->to_str() << " <== " << c->to_shallow_str()
         << endlog;
  return restore == manager->true_term ? c : manager->make_and(restore, c);
}

// Drains the queue and returns the conjunction of the equations put back, or true if there are
// none. A term is queued only if it is neither waiting nor restored, so each is handled once and
// the loop ends.
const Term_* FreeCoder::calculate_constraints_that_must_be_restored() {
  const Term_* r = manager->true_term;
  while (!queue.empty()) {
    const Term_* t = dequeue();
    r = restore_unconstraint_formula_for_proxy(t, r);
    auto fp = freed_parent.find(t);
    if (fp != freed_parent.end()) {
      const Term_* p = fp->second;
      const Term_* d = proxied_term(p);
      // Losing one free operand need not end the parent's freedom. For x ^ y with both free, a new
      // use of x leaves y to reach any value and the proxy stays; for x & y both were needed, so
      // the proxy is queued. The test sees the loss because t is already marked restored.
      const bool still_free = d != nullptr && apply_tests(d, false);
      if (!still_free && !is_in_queue(p) && !restored.contains(p)) enqueue(p);
    }
    const Term_* d = proxied_term(t);
    if (d == nullptr) continue;
    std::vector<const Term_*> constants;
    collect_constants(d, constants);
    for (const Term_* v : constants) {
      auto it = freed_parent.find(v);
      // The equation just restored mentions these constants, which is a new use of them, so
      // whatever they freed must be checked too. Those that freed t itself are skipped, since t is
      // already restored.
      if (it == freed_parent.end() || it->second == t) continue;
      if (!is_in_queue(v) && !restored.contains(v)) enqueue(v);
    }
  }
  return r;
}

void FreeCoder::declare_replaceable(const Term_* t) {
  log(2) << t->to_shallow_str() << " (" << t->get_id() << ") is replaceable " << endlog;
  replaceable.insert(t);
  const Term_* p = return_proxy_for_unconstrained_term(t);
  proxy_of[t] = p;
  declared_of[p] = t;
  proxy_for[t] = p;
  // The operands are noted as they stand in the formula. Their replacements are known only after
  // the rebuild, which turns this list into freed_parent links.
  std::vector<const Term_*>& frees = free_children[t];
  frees.clear();
  for (size_t i = 0; i < t->get_arity(); ++i) {
    const Term_* c = t->get_child(i);
    if (!is_free_in_this_session(c)) continue;
    log(2) << c->to_shallow_str() << " is a free child responsible for this .." << endlog;
    frees.push_back(c);
  }
  call_proxies.push_back(p);
  rewrite_stack->push_rewrite(FreeCodeRewriteStep(this, p));
  // Makes close_session record the proxy as having appeared, just like an input constant.
  session_constants.insert(p);
  undo_steps.push_back({UNDO_REPLACEABLE, p});
}

// Expects the queue to hold the parents of fresh constants. Declaring one term can free others in
// two ways: upward through its own parent, and sideways by removing uses of its operands that were
// not free.
const Term_* FreeCoder::replace_replaceable_terms(const Term_* formula) {
  while (!queue.empty()) {
    const Term_* t = dequeue();
    bool declared = false;
    if (!is_replaceable(t) && !is_constant(t) && apply_tests(t, true)) {
      declare_replaceable(t);
      declared = true;
      for (size_t i = 0; i < t->get_arity(); ++i) {
        const Term_* c = t->get_child(i);
        // With t replaced by a proxy, its other operands are no longer used through t. In x + y
        // with only x free, y loses this use; if one parent remains, y may now be free there and
        // is queued. Free operands keep their link, as their freedom rests on having one live
        // parent.
        if (is_free_in_this_session(c) || !is_still_a_child_of_term_in_this_session(c, t)) {
          continue;
        }
        remove_from_parent_list_for_this_session(c, t);
        const Term_* single = nullptr;
        if (has_lt_two_parents_in_this_session(c, &single) && !is_in_queue(c)) enqueue(c);
      }
    }
    const Term_* single = nullptr;
    // A term with no live parent has dropped out of the formula, so its uses of its operands end
    // too and may leave them with fewer parents. The root has no parent either but is still in
    // use, hence the test against formula.
    if (!declared && t != formula && has_lt_two_parents_in_this_session(t, &single) &&
        single == nullptr) {
      for (size_t i = 0; i < t->get_arity(); ++i) {
        const Term_* c = t->get_child(i);
        if (!is_still_a_child_of_term_in_this_session(c, t)) continue;
        remove_from_parent_list_for_this_session(c, t);
        if (!is_in_queue(c)) enqueue(c);
      }
    }
    // Covers both a term declared just now and an operand whose other uses have gone: its one
    // remaining parent is the next candidate.
    if (is_free_in_this_session(t)) {
      has_lt_two_parents_in_this_session(t, &single);
      if (single != nullptr && !is_replaceable(single) && !is_in_queue(single)) enqueue(single);
    }
  }
  return evaluate_according_to_replacabe_terms(formula);
}

// Rebuilds the formula bottom-up with one image per term, putting a proxy in place of each
// declared term. A term stays on the stack until its children have images, and shared subterms are
// rebuilt once.
const Term_* FreeCoder::evaluate_according_to_replacabe_terms(const Term_* formula) {
  TermMap image;
  std::vector<const Term_*> work{formula};
  TermList args;
  while (!work.empty()) {
    const Term_* t = work.back();
    if (image.contains(t)) {
      work.pop_back();
      continue;
    }
    bool pending = false;
    for (size_t i = 0; i < t->get_arity(); ++i) {
      if (!image.contains(t->get_child(i))) {
        work.push_back(t->get_child(i));
        pending = true;
      }
    }
    if (pending) continue;
    work.pop_back();
    args.clear();
    bool changed = false;
    for (size_t i = 0; i < t->get_arity(); ++i) {
      const Term_* c = image.find(t->get_child(i))->second;
      changed |= c != t->get_child(i);
      args.push_back(c);
    }
    // Keeps the existing term when no child changed.
    const Term_* nt = changed ? manager->make_term(t->get_symbol(), args) : t;
    if (is_constant(t) || !replaceable.contains(t)) {
      image[t] = nt;
      continue;
    }
    const Term_* p = return_proxy_for_unconstrained_term(t);
    image[t] = p;
    // The proxy stands for the rebuilt term, whose operands may be proxies themselves. Restoring
    // it therefore brings back one level, and restoring an inner proxy is decided separately.
    proxied[p] = nt;
    proxy_for[nt] = p;
    auto fc = free_children.find(t);
    // free_children covers only the current call. A term declared earlier is just replaced again,
    // and its freed_parent links stay as they were.
    if (fc == free_children.end()) continue;
    for (const Term_* c : fc->second) {
      auto ci = image.find(c);
      // Keyed by the operand's image, because the restore pass works on the constants it meets in
      // rebuilt terms: for a declared operand that is its proxy.
      freed_parent[ci != image.end() ? ci->second : c] = p;
    }
  }
  return image.find(formula)->second;
}

const Term_* FreeCoder::operator()(const Term_* formula) {
  parents.clear();
  proxy_of.clear();
  free_children.clear();
  call_proxies.clear();
  const Term_* f = formula;
  // Terms declared in earlier sessions are replaced before anything is counted. If x + 1 was
  // replaced then and occurs again, the formula mentions its proxy and not x, so this occurrence
  // does not force x's freedom to be given up.
  if (session_calls == 0 && !freed_parent.empty()) f = evaluate_according_to_replacabe_terms(f);
  uint64_t visits = 0;
  collect_parents(f, visits);
  std::vector<const Term_*> a;
  std::vector<const Term_*> b;
  for (const auto& entry : parents) {
    const Term_* t = entry.first;
    if (!is_constant(t)) continue;
    if (!previously_appeared.contains(t)) {
      session_constants.insert(t);
      const Term_* single = nullptr;
      // The second call only fetches the single parent, which becomes a starting point for the
      // upward pass.
      if (is_free_in_this_session(t) && has_lt_two_parents_in_this_session(t, &single)) {
        b.push_back(single);
      }
    }
    if (freed_parent.contains(t)) a.push_back(t);
  }
  // A formula that is one constant (an asserted Boolean, or what top-level
  // propagation leaves of a definition it must keep) is nobody's child, yet
  // it uses that constant like any other occurrence.
  if (is_constant(f)) {
    if (!previously_appeared.contains(f)) session_constants.insert(f);
    if (freed_parent.contains(f)) a.push_back(f);
  }
  // Only the first call of a session restores. The queue must be empty again before the upward
  // pass uses it, so the restore pass runs to its end here.
  if (session_calls == 0) {
    a.insert(a.end(), unpropagated_uses.begin(), unpropagated_uses.end());
    unpropagated_uses.clear();
    for (const Term_* t : a) {
      if (!is_in_queue(t) && !restored.contains(t)) enqueue(t);
    }
    restore_formula = calculate_constraints_that_must_be_restored();
  }
  for (const Term_* p : b) {
    if (p != nullptr && !is_in_queue(p)) enqueue(p);
  }
  const Term_* result = replace_replaceable_terms(f);
  log(2) << "We can replace " << proxy_of.size() << " / " << visits << " .." << endlog;
  log(2) << "We can replace: " << endlog;
  for (const Term_* p : call_proxies) {
    // The rebuild has visited the whole formula by now, so each proxy of this call has its term.
    log(2) << p->to_str() << " <== " << proxied_term(p)->to_shallow_str() << endlog;
  }
  ++session_calls;
  return result;
}

bool apply_freerulers(const std::vector<std::unique_ptr<FreeCoder::test_fun>>& tests,
                      const Term_* t, bool propagation) {
  for (const auto& test : tests) {
    if ((*test)(t, propagation)) return true;
  }
  return false;
}

// Propagation mode may record a free constant as its own proxy. Restore mode accepts only
// constants, since the free operands of a rebuilt term are inputs or proxies.
bool FreeCoderTestBase::operand_free(const Term_* t, size_t i, bool propagation) {
  const Term_* o = t->get_child(i);
  if (propagation) return coder->is_free_in_this_session(o);
  return manager->is_constant(o->get_symbol()) &&
         coder->child_still_frees_parent_in_current_session(o, t);
}

bool FreeCoderTestBase::is_numeral(const Term_* t) const {
  return termsimpl::is_numeral(manager, t) && termsimpl::is_bv_sort(manager, t->get_type());
}

// An odd number has an inverse modulo a power of two, so an odd multiple of a free operand reaches
// every value. At width 8, 3 * 171 = 513, which is 1 modulo 256.
bool BVFreeCoderTest::is_odd_numeral(const Term_* t) const {
  if (!is_numeral(t)) return false;
  const mpz_class n = termsimpl::numeral_value(manager, t).to_mpq().get_num();
  return mpz_odd_p(n.get_mpz_t()) != 0;
}

// A comparison of a free operand with a numeral is free only when the
// numeral leaves both answers possible: x <u 0 is always false, x <=u ~0
// always true, and so on at the signed extremes. Accepting those would let
// the proxy take a value no operand can give it: a wrong "sat".
bool BVFreeCoderTest::numeral_leaves_both_answers(const Term_* t, bool free_first) const {
  const Term_* n = t->get_child(free_first ? 1 : 0);
  const uint64_t w = manager->get_width_from_type(n->get_type()->get_component(1));
  const mpz_class v = termsimpl::numeral_value(manager, n).to_mpq().get_num();
  mpz_class all_ones;
  mpz_ui_pow_ui(all_ones.get_mpz_t(), 2, w);
  all_ones -= 1;
  mpz_class signed_min;
  mpz_ui_pow_ui(signed_min.get_mpz_t(), 2, w - 1);
  const mpz_class signed_max = signed_min - 1;
  // The value of the numeral at which the answer no longer depends on the
  // free operand, for the numeral second and first.
  mpz_class constant_at;
  switch (manager->get_tag(t->get_symbol())) {
    case SymbolTag::BV_ULT:
      constant_at = free_first ? mpz_class(0) : all_ones;
      break;
    case SymbolTag::BV_ULE:
      constant_at = free_first ? all_ones : mpz_class(0);
      break;
    case SymbolTag::BV_SLT:
      constant_at = free_first ? signed_min : signed_max;
      break;
    default:  // BV_SLE
      constant_at = free_first ? signed_max : signed_min;
      break;
  }
  return v != constant_at;
}

bool BVFreeCoderTest::check_bv_lt_operands(const Term_* t, bool propagation) {
  const bool a = operand_free(t, 0, propagation);
  const bool b = operand_free(t, 1, propagation);
  if (a && b) return true;
  // With one free operand the other must be a numeral that can be checked. Against an ordinary
  // term y, x <u y could not be made true in a model where y is 0.
  if (a && is_numeral(t->get_child(1))) return numeral_leaves_both_answers(t, true);
  return b && is_numeral(t->get_child(0)) && numeral_leaves_both_answers(t, false);
}

// An even factor is not enough, as 2 * x is even whatever x is. Two free operands work by setting
// one to 1 and the other to the wanted value, which needs them distinct: x * x cannot be 2 at
// width 2 or more.
bool BVFreeCoderTest::check_multiplication(const Term_* t, bool propagation) {
  const bool a = operand_free(t, 0, propagation);
  const bool b = operand_free(t, 1, propagation);
  if (a && is_odd_numeral(t->get_child(1))) return true;
  if (b && is_odd_numeral(t->get_child(0))) return true;
  return a && b && distinct(t);
}

bool BVFreeCoderTest::operator()(const Term_* t, bool propagation) {
  switch (manager->get_tag(t->get_symbol())) {
    case SymbolTag::BV_CONCAT:
    case SymbolTag::BV_UDIV:
    case SymbolTag::BV_SDIV:
    case SymbolTag::BV_LSHL:
    case SymbolTag::BV_LSHR:
    case SymbolTag::BV_ASHR:
      // One operand takes the wanted value and the other a neutral one, such as divisor 1 or shift
      // 0. This fails for one operand used twice: a concatenation of x with itself has equal
      // halves.
      return check_both_operands_free_and_not_equal(t, propagation);
    case SymbolTag::BV_AND:
    case SymbolTag::BV_OR:
      // Giving both operands the wanted value is enough, so they need not be distinct.
      return check_both_operands_free(t, propagation);
    case SymbolTag::BV_EXTRACT:
    case SymbolTag::BV_NOT:
    case SymbolTag::BV_NEG:
    case SymbolTag::BV_ROL:
    case SymbolTag::BV_ROR:
      return check_operand_free(t, propagation);
    case SymbolTag::BV_XOR:
    case SymbolTag::BV_COMP:
    case SymbolTag::BV_ADD:
    case SymbolTag::BV_SUB:
      // One free operand can make up for whatever the other is, as x = v - y does for x + y. With
      // the same operand twice this is lost: x ^ x is 0.
      return check_one_operand_free_and_not_equal(t, propagation);
    case SymbolTag::BV_ULT:
    case SymbolTag::BV_SLT:
    case SymbolTag::BV_ULE:
    case SymbolTag::BV_SLE:
      return check_bv_lt_operands(t, propagation);
    case SymbolTag::BV_MUL:
      return check_multiplication(t, propagation);
    default:
      return false;
  }
}

bool BoolFreeCoderTest::check_term_ite(const Term_* t, bool propagation) {
  // An if-then-else of arrays would need array values as witnesses.
  if (termsimpl::is_array_sort(manager, t->get_type())) return false;
  int free = 0;
  for (size_t i = 0; i < 3; ++i) free += operand_free(t, i, propagation) ? 1 : 0;
  // With the condition and one branch free, the condition selects that branch; with both branches
  // free, both take the wanted value. A single free operand could be on the branch not taken.
  return free >= 2;
}

bool BoolFreeCoderTest::operator()(const Term_* t, bool propagation) {
  switch (manager->get_tag(t->get_symbol())) {
    case SymbolTag::AND:
    case SymbolTag::OR: {
      const bool a = operand_free(t, 0, propagation);
      const bool b = operand_free(t, 1, propagation);
      return a && b;
    }
    case SymbolTag::NOT:
      return operand_free(t, 0, propagation);
    case SymbolTag::IFF:
    case SymbolTag::EQ:
      // The sort is tested first, so an equality over other sorts asks about no operand and
      // records no free constant. For x = e one free side suffices: x takes e's value or a
      // different one, and a bit-vector sort has at least two.
      return termsimpl::is_bv_sort(manager, t->get_child(0)->get_type()) &&
             check_one_operand_free(t, propagation);
    case SymbolTag::ITE:
      return check_term_ite(t, propagation);
    default:
      return false;
  }
}

bool ArrayFreeCoderTest::operator()(const Term_* t, bool propagation) {
  switch (manager->get_tag(t->get_symbol())) {
    case SymbolTag::ARRAY_READ:
      // The index need not be free: an array holding the wanted element at every index gives it
      // wherever the read looks.
      return operand_free(t, 0, propagation);
    case SymbolTag::ARRAY_WRITE:
      return check_both_operands_free(t, propagation);
    default:
      return false;
  }
}

}  // namespace brox
