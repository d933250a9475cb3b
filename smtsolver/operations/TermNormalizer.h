// A rule engine over the terms of one term manager: rules are filed by the
// operator tag of the terms they rewrite (equalities by the group of their
// argument sort), tried in registration order, and their results cached, so
// that a full normalization visits every term once per normalizer.
#ifndef SMTSOLVER_OPERATIONS_TERMNORMALIZER_H
#define SMTSOLVER_OPERATIONS_TERMNORMALIZER_H

#include <memory>
#include <string>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermManager;

class TermNormalizer {
 public:
  enum norm_group {
    NORM_GROUP_DEFAULT = 0,
    NORM_GROUP_ARITH = 1,
    NORM_GROUP_BV = 2,
    NORM_GROUP_ARRAY = 3
  };

  // A rewrite rule: true with the rewritten term in *result, or false with
  // *result untouched. Rules build their results through the term manager.
  class norm_fun {
   public:
    virtual ~norm_fun() = default;
    virtual SymbolTag::tag get_applicant() = 0;
    virtual bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const = 0;
    virtual std::string get_signature() = 0;
    virtual norm_group get_group() const { return NORM_GROUP_DEFAULT; }
  };

  // Tried only at the root of a full normalization.
  class global_norm_fun : public norm_fun {};

  // Called around every full normalization; not owned by the normalizer.
  class session_fun {
   public:
    virtual ~session_fun() = default;
    virtual void begin() {}
    virtual void end() = 0;
  };

  explicit TermNormalizer(TermManager* mgr);
  ~TermNormalizer();
  TermNormalizer(const TermNormalizer&) = delete;
  TermNormalizer& operator=(const TermNormalizer&) = delete;

  // The normalizer owns registered rules and global rules from then on.
  void register_rule(norm_fun* rule);
  // A rule that keeps no state and outlives the normalizer, such as one of
  // a set every normalizer shares; not owned.
  void register_shared_rule(norm_fun* rule);
  void register_global_rule(global_norm_fun* rule);
  void register_session_handler(session_fun* handler);
  // A session handler nothing else holds: registered and owned.
  void adopt_session_handler(std::unique_ptr<session_fun> handler);

  const Term_* operator()(const Term_* t);
  // One step at the root, cached. Without set_cache_unchanged only a
  // change is remembered, so a rule that declined may be asked again.
  const Term_* norm_single(const Term_* t);
  // Lets norm_single remember that no rule applied too. Only for a
  // normalizer whose rules answer from the term alone and keep no state,
  // and whose cache lives no longer than the terms it names.
  void set_cache_unchanged(bool on) { cache_unchanged = on; }
  const Term_* normalize(const Term_* t);
  const Term_* find_in_cache(const Term_* t) const;
  // Forgets every cached rewrite. The rules keep nothing of their own
  // between normalizations (scratch state is reset per call or per session),
  // so after this the normalizer answers as a freshly built one.
  void clear_cache() { cache.clear(); }

  Logger& log(int level);
  void set_logger(Logger* l);

  static norm_group group_of(TermManager* mgr, const Term_* eq);

  size_t rule_count() const;
  size_t global_rule_count() const { return global_rules.size(); }
  size_t session_handler_count() const { return session_handlers.size(); }
  size_t group_rule_count(norm_group g) const;

 private:
  using RuleList = std::vector<norm_fun*>;

  TermManager* mgr;
  Logger* logger;
  bool own_logger = true;
  // By tag; an equality rule also sits in its group's list.
  hsh::HashMap<SymbolTag::tag, RuleList> rules;
  // By tag, whether rules holds a list for it: most terms are built with
  // heads no rule applies to, and this answers them without a lookup.
  std::vector<bool> has_rules;
  hsh::HashMap<uint32_t, RuleList> group_rules;
  std::vector<std::unique_ptr<norm_fun>> owned_rules;
  std::vector<global_norm_fun*> global_rules;
  std::vector<session_fun*> session_handlers;
  std::vector<std::unique_ptr<session_fun>> owned_handlers;
  hsh::HashMap<const Term_*, const Term_*> cache;
  bool cache_unchanged = false;
  std::vector<const Term_*> stack;
  TermList args;
};

}  // namespace brox

#endif
