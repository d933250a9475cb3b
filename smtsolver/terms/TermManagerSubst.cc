// Substitution of subterms and the existential closure over constants.
#include "smtsolver/terms/SubstitutionCallback.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// Puts the manager's type-checking switch back on every exit.
class TypecheckGuard {
 public:
  TypecheckGuard(bool& flag, bool value) : flag(flag), saved(flag) { flag = value; }
  ~TypecheckGuard() { flag = saved; }
  TypecheckGuard(const TypecheckGuard&) = delete;
  TypecheckGuard& operator=(const TypecheckGuard&) = delete;

 private:
  bool& flag;
  bool saved;
};

// An Int term may stand for a Real one, never the reverse.
bool replaces_compatibly(const TermManager& tm, const Term_* from, const Term_* to) {
  return tm.is_subtype(to->get_type(), from->get_type());
}

}  // namespace

VisitResult SubstitutionCallback::visit(const Term_* t, bool preorder) {
  // A key is replaced whole: what lies below it is never looked at.
  if (subst->contains(t)) return preorder ? SKIP : PROCEED;
  if (preorder) return PROCEED;
  const uint64_t arity = t->get_arity();
  args.clear();
  for (uint64_t i = 0; i < arity; ++i) args.push_back(subst->find(t->get_child(i))->second);
  // A stale operation name from an earlier unchecked build must not label a
  // type error of this rebuild.
  manager->typecheck_context = "";
  const Term_* image = manager->make_term(t->get_symbol(), args);
  (*subst)[t] = image;
  return PROCEED;
}

const Term_* TermManager::substitute(const Term_* t, const TermList& from, const TermList& to) {
  SubstitutionCallback::Map subst;
  return substitute(t, from, to, subst, subst_bits);
}

const Term_* TermManager::substitute(const Term_* t, const TermList& from, const TermList& to,
                                     hsh::HashMap<const Term_*, const Term_*>& subst,
                                     std::vector<bool>& marks) {
  if (from.size() != to.size()) throw error("Incompatible arguments to substitute");
  for (size_t i = 0; i < from.size(); ++i) {
    if (typecheck_enabled && !replaces_compatibly(*this, from[i], to[i])) {
      throw error("substitution between terms of incompatible types");
    }
    subst[from[i]] = to[i];
  }
  return substitute(t, subst, marks, false);
}

const Term_* TermManager::substitute(const Term_* t,
                                     hsh::HashMap<const Term_*, const Term_*>& subst,
                                     std::vector<bool>& marks, bool typecheck) {
  if (typecheck) {
    for (const auto& [key, image] : subst) {
      if (!replaces_compatibly(*this, key, image)) {
        throw error("substitution between terms of incompatible types");
      }
    }
  }
  TypecheckGuard guard(typecheck_enabled, typecheck);
  SubstitutionCallback callback(this, &subst);
  TermVisitor<SubstitutionCallback> visitor(callback, true, &marks);
  visitor.visit(t, true);
  return subst.find(t)->second;
}

const Term_* TermManager::existentially_quantify(const Term_* t, const TermList& constants) {
  if (constants.empty()) return t;
  TermList vars;
  vars.reserve(constants.size());
  for (const Term_* c : constants) {
    vars.push_back(make_named_variable(c->get_symbol()->get_name(), c->get_type()));
  }
  const Term_* result = substitute(t, constants, vars);
  for (size_t i = vars.size(); i-- > 0;) result = make_exists(vars[i], result);
  return result;
}

}  // namespace brox
