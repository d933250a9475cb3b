/*
 * Rewrites terms to normal form with registered rules, chosen by the tag of the head symbol or,
 * for equalities, by the sort of the sides. A full run opens the session handlers, lets the global
 * rules rewrite the root, and then works from the children up with an explicit stack instead of
 * recursion. The cache maps a term to its replacement, and chains of replacements are followed to
 * their end. Registering a rule does not clear the cache, so rules belong before the first
 * normalization.
 */
#include "smtsolver/operations/TermNormalizer.h"

#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox {

TermNormalizer::TermNormalizer(TermManager* mgr) : mgr(mgr), logger(new Logger()) {}

// Global rules are deleted here, so each must be heap-allocated and registered only once. Rules
// given to register_shared_rule alone stay with their owner and must outlive this object.
TermNormalizer::~TermNormalizer() {
  if (own_logger) delete logger;
  for (global_norm_fun* r : global_rules) delete r;
}

void TermNormalizer::register_rule(norm_fun* rule) {
  owned_rules.emplace_back(rule);
  register_shared_rule(rule);
}

void TermNormalizer::register_shared_rule(norm_fun* rule) {
  const SymbolTag::tag tag = rule->get_applicant();
  rules[tag].push_back(rule);
  // The bit vector spares normalize a map lookup for tags without rules. It grows on demand: tag
  // 40 makes it 41 entries long.
  if (tag >= has_rules.size()) has_rules.resize(tag + 1, false);
  has_rules[tag] = true;
  // Equality rules are entered twice, but normalize reads them only from group_rules; the entry in
  // rules keeps them in rule_count.
  if (tag == SymbolTag::EQ) group_rules[rule->get_group()].push_back(rule);
}

void TermNormalizer::register_global_rule(global_norm_fun* rule) {
  global_rules.push_back(rule);
}

void TermNormalizer::register_session_handler(session_fun* handler) {
  session_handlers.push_back(handler);
}

void TermNormalizer::adopt_session_handler(std::unique_ptr<session_fun> handler) {
  session_handlers.push_back(handler.get());
  owned_handlers.push_back(std::move(handler));
}

size_t TermNormalizer::rule_count() const {
  size_t n = 0;
  for (const auto& entry : rules) n += entry.second.size();
  return n;
}

size_t TermNormalizer::group_rule_count(norm_group g) const {
  auto it = group_rules.find(g);
  return it == group_rules.end() ? 0 : it->second.size();
}

Logger& TermNormalizer::log(int level) {
  return (*logger)("NORM") << loglevel(level) << "TermNormalizer - ";
}

// The new logger remains the caller's: clearing own_logger keeps the destructor from deleting it.
void TermNormalizer::set_logger(Logger* l) {
  if (own_logger) delete logger;
  logger = l;
  own_logger = false;
}

// Looks at the sort of the left side only. Bit-vectors and floating-point numbers share one group.
TermNormalizer::norm_group TermNormalizer::group_of(TermManager* mgr, const Term_* eq) {
  const DataType* sort = eq->get_child(0)->get_type();
  if (sort == mgr->rat_type || sort == mgr->int_type) return NORM_GROUP_ARITH;
  if (sort->get_num_components() == 2) {
    const DataType* head = sort->get_component(0);
    if (head == mgr->bv_type || head == mgr->fp_type) return NORM_GROUP_BV;
  } else if (sort->get_num_components() == 3 && sort->get_component(0) == mgr->array_type) {
    return NORM_GROUP_ARRAY;
  }
  return NORM_GROUP_DEFAULT;
}

// Performs a single step at the head: the first rule in registration order that yields a different
// term wins. A rule that reports success but returns t itself counts as not having fired.
const Term_* TermNormalizer::normalize(const Term_* t) {
  if (t->get_arity() == 0) return t;
  const SymbolTag::tag tag = mgr->get_tag(t->get_symbol());
  const RuleList* list;
  if (tag == SymbolTag::EQ) {
    auto it = group_rules.find(group_of(mgr, t));
    if (it == group_rules.end()) return t;
    list = &it->second;
  } else {
    if (tag >= has_rules.size() || !has_rules[tag]) return t;
    auto it = rules.find(tag);
    if (it == rules.end()) return t;
    list = &it->second;
  }
  const Term_* result = nullptr;
  for (norm_fun* rule : *list) {
    if ((*rule)(mgr, t, &result) && result != t) {
      log(3) << "normalizing with " << rule->get_signature() << "\n"
             << outshallowterm(mgr, t) << " ===> " << outshallowterm(mgr, result) << "\n";
      return result;
    }
  }
  return t;
}

const Term_* TermNormalizer::find_in_cache(const Term_* t) const {
  // Rule sets are terminating, so a chain is shorter than the cache; a longer
  // one can only be a cycle of rules that undo each other.
  size_t steps = 0;
  // With a to b, b to c and c to c in the cache, a yields c after two steps. A term without an
  // entry also ends the chain.
  for (;;) {
    auto it = cache.find(t);
    if (it == cache.end() || it->second == t) return t;
    t = it->second;
    if (++steps > cache.size()) throw Exception("cyclic rewrite rules in the term normalizer");
  }
}

const Term_* TermNormalizer::norm_single(const Term_* t) {
  auto known = cache.find(t);
  if (known != cache.end()) return known->second == t ? t : find_in_cache(t);
  const Term_* r = normalize(t);
  // An entry from t to itself marks t as finished for the main loop, so it is stored only if
  // cache_unchanged asks for it.
  if (r != t || cache_unchanged) cache[t] = r;
  return r;
}

const Term_* TermNormalizer::operator()(const Term_* t) {
  log(4) << "normalizing ..." << endlog;
  for (session_fun* h : session_handlers) h->begin();

  const Term_* root = t;
  const Term_* result = nullptr;
  // Each global rule gets one try, in registration order, and sees the root left by those before
  // it; hence the tag is read afresh each time.
  for (global_norm_fun* rule : global_rules) {
    result = nullptr;
    if (rule->get_applicant() != mgr->get_tag(root->get_symbol())) continue;
    if (!(*rule)(mgr, root, &result)) continue;
    log(3) << "normalizing with " << rule->get_signature() << endlog;
    log(4) << " :=\n"
           << outshallowterm(mgr, root) << " ===> " << outshallowterm(mgr, result) << endlog;
    root = result;
  }

  stack.clear();
  stack.push_back(root);
  while (!stack.empty()) {
    const Term_* u = stack.back();
    // A term can be on the stack more than once: f(a, a) pushes a twice, and the second copy is
    // dropped here.
    if (cache.contains(u)) {
      stack.pop_back();
      continue;
    }
    const uint64_t arity = u->get_arity();
    bool pushed = false;
    for (uint64_t i = 0; i < arity; ++i) {
      const Term_* c = u->get_child(i);
      if (!cache.contains(c)) {
        stack.push_back(c);
        pushed = true;
      }
    }
    // The term stays below its children and is looked at again once they are all in the cache.
    if (pushed) continue;
    args.clear();
    bool changed = false;
    for (uint64_t i = 0; i < arity; ++i) {
      const Term_* c = find_in_cache(u->get_child(i));
      changed |= c != u->get_child(i);
      args.push_back(c);
    }
    // The argument list is copied: the term manager may reuse ours when a
    // rule normalizes recursively.
    const Term_* rebuilt = u;
    // Without a changed child the original term is kept and nothing new is built.
    if (changed) {
      const TermList own(args);
      rebuilt = mgr->make_term(u->get_symbol(), own);
    }
    const Term_* r = normalize(rebuilt);
    cache[u] = r;
    // The result may allow further rewriting, so it is processed in turn. If r is u itself, the
    // entry just stored makes the next rounds pop it.
    stack.push_back(r);
  }

  // Handlers end in the reverse order of their start, so their sessions nest.
  for (auto it = session_handlers.rbegin(); it != session_handlers.rend(); ++it) (*it)->end();
  log(4) << "done normalizing" << endlog;
  return find_in_cache(root);
}

}  // namespace brox
