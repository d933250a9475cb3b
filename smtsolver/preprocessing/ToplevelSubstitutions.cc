/*
 * Matches conjuncts that pin down a term and turns each into a pair: the term to replace and its
 * replacement. Recognisers are registered under the tag of a conjunct's top symbol, so IffSubst,
 * for example, reads two children without testing the symbol again. Both lhs and rhs are written
 * only when a recogniser returns true; false means that the conjunct does not fit its pattern.
 * Protected terms are turned down throughout, and where a variable could be defined by an
 * arbitrary term, an occurs check stops it from being defined through itself.
 */
#include "smtsolver/preprocessing/ToplevelSubstitutions.h"

#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::tpsubst {

namespace {

using termsimpl::is_array_sort;
using termsimpl::is_bv_sort;
using termsimpl::is_numeral;
using termsimpl::numeral_value;

// A user constant that the current search may still define.
bool free_variable(ToplevelPropagator* prop, TermManager* mgr, const Term_* t) {
  return mgr->is_constant(t->get_symbol()) && !prop->is_protected_snapshot(t);
}

// Applies the current iteration's map to a replacement before it is handed out, so a new
// definition takes account of the substitutions already in that map.
const Term_* current(ToplevelPropagator* prop, const Term_* t) {
  return prop->perform_substitutions(t, prop->get_iteration_map());
}

bool is_equality(const TermManager* mgr, const Term_* t) {
  // The arity test comes first because BVDiseqOneSubst passes in whatever stands under a negation,
  // which need not have two children.
  return t->get_arity() == 2 && mgr->equality_symbol_set.contains(t->get_symbol());
}

bool is_sum(const TermManager* mgr, const Term_* t) {
  return t->get_symbol() == mgr->int_plus_symbol || t->get_symbol() == mgr->rat_plus_symbol;
}

bool is_product(const TermManager* mgr, const Term_* t) {
  return t->get_symbol() == mgr->int_times_symbol || t->get_symbol() == mgr->rat_times_symbol;
}

// Turns the simplifier off for the recogniser's constructions.
class NoSimplification {
 public:
  // The old setting is saved rather than assumed to be true, so nested uses restore correctly.
  explicit NoSimplification(TermManager* mgr) : mgr(mgr), saved(mgr->simplify_enabled) {
    mgr->simplify_enabled = false;
  }
  // Restoring in the destructor covers every early return of the scope that holds the object.
  ~NoSimplification() { mgr->simplify_enabled = saved; }
  // A copy would restore the flag a second time, possibly after someone else had changed it, so
  // copying is ruled out.
  NoSimplification(const NoSimplification&) = delete;
  NoSimplification& operator=(const NoSimplification&) = delete;

 private:
  TermManager* mgr;
  bool saved;
};

// b iff phi, the value optionally negated.
bool iff_definition(ToplevelPropagator* prop, TermManager* mgr, const Term_* a, const Term_* b,
                    bool negate, const Term_** lhs, const Term_** rhs) {
  // Tries one direction and leaves lhs and rhs alone on failure, so the caller can go on to the
  // opposite direction.
  auto attempt = [&](const Term_* var, const Term_* other) {
    if (!free_variable(prop, mgr, var) || prop->occurs(var, other, false)) return false;
    // The map is applied before the negation: for not (b iff phi), b becomes the negation of the
    // rewritten phi.
    const Term_* v = current(prop, other);
    *lhs = var;
    *rhs = negate ? mgr->make_not(v) : v;
    return true;
  };
  if (mgr->is_constant(a->get_symbol()) && attempt(a, b)) return true;
  // Reached when a is no constant, or is one that is protected or occurs in b. If b is no free
  // variable either, the attempt fails by itself.
  return attempt(b, a);
}

// ext(x) = c with x a free variable and c a numeral: x is the low bits of c.
bool extension_definition(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                          bool (TermManager::*is_ext)(const Symbol*, uint64_t*, uint64_t*) const,
                          const Term_** lhs, const Term_** rhs) {
  // Both sides of an equality under the EQ tag may be of other sorts, so the bit-vector test comes
  // before the search for an extension.
  if (!is_bv_sort(mgr, t->get_child(0)->get_type())) return false;
  const Term_* ext = t->get_child(1);
  const Term_* other = t->get_child(0);
  // The extension may stand on either side; the right child is tried first. The null arguments say
  // that only the yes or no matters here, not the widths.
  if (!(mgr->*is_ext)(ext->get_symbol(), nullptr, nullptr)) {
    std::swap(ext, other);
    if (!(mgr->*is_ext)(ext->get_symbol(), nullptr, nullptr)) return false;
  }
  const Term_* x = ext->get_child(0);
  // With a numeral on the other side, x cannot occur in its own definition, so no occurs check is
  // needed.
  if (!mgr->is_constant(x->get_symbol()) || !is_numeral(mgr, other) ||
      prop->is_protected_snapshot(x)) {
    return false;
  }
  const uint64_t w = mgr->get_width_from_type(x->get_type()->get_component(1));
  *lhs = x;
  *rhs = mgr->make_bv_extract(w - 1, 0, other);
  return true;
}

// A fresh part of an extracted variable, the same for the same extract.
const Term_* fresh_part(ToplevelPropagator* prop, TermManager* mgr, const Term_* extract,
                        uint64_t hi, uint64_t lo) {
  // The name is built from the extract's id and the bit range, so it is reproducible and the upper
  // and lower parts of one extract differ. For id 12 and bits 7 to 6 it is ".ruw12_7_6", a
  // constant of width 2.
  const std::string name = ".ruw" + std::to_string(extract->get_id()) + "_" + std::to_string(hi) +
                           "_" + std::to_string(lo);
  const Term_* part =
      mgr->make_constant(mgr->make_symbol(name, mgr->get_bv_type(hi - lo + 1), extract));
  prop->notify_introduced_var(part);
  return part;
}

}  // namespace

// Several recognisers share a tag, and each rejects what is not its own shape: under NOT, one
// wants an iff below, one a Boolean constant and one a one-bit equality.
void register_standard_substitutions(ToplevelPropagator* prop) {
  prop->register_substitution(SymbolTag::EQ, new EqSubst(false));
  prop->register_substitution(SymbolTag::EQ, new RatPolyEqSubst());
  prop->register_substitution(SymbolTag::IFF, new IffSubst());
  prop->register_substitution(SymbolTag::NOT, new NotIffSubst());
  prop->register_substitution(SymbolTag::UNKNOWN, new BoolConstSubst());
  prop->register_substitution(SymbolTag::NOT, new NegBoolConstSubst());
  prop->register_substitution(SymbolTag::EQ, new BVZextEqSubst());
  prop->register_substitution(SymbolTag::EQ, new BVSextEqSubst());
  prop->register_substitution(SymbolTag::EQ, new BVSelectEqSubst());
  prop->register_substitution(SymbolTag::NOT, new BVDiseqOneSubst());
}

// Accepts numerals and arrays built only from constant arrays and writes whose parts are
// themselves such values. A write at index x, with x a variable, fails when the walk reaches x.
bool EqSubst::is_value(TermManager* mgr, const Term_* t) {
  if (is_numeral(mgr, t)) return true;
  if (!is_array_sort(mgr, t->get_type())) return false;
  std::vector<const Term_*> stack{t};
  std::vector<const Term_*> visited;
  bool ok = true;
  while (ok && !stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    const uint64_t id = u->get_id();
    // Terms share subterms, so a visited mark per term id keeps the walk from repeating shared
    // parts.
    if (id < marks.size() && marks[id]) continue;
    // Growing past the id in question, to twice its size plus two, keeps resizes rare when ids
    // rise steadily; id 10 gives 22 entries.
    if (id >= marks.size()) marks.resize(2 * id + 2, false);
    marks[id] = true;
    visited.push_back(u);
    const SymbolTag::tag tag = mgr->get_tag(u->get_symbol());
    if (is_numeral(mgr, u)) continue;
    if (u->get_arity() == 0 || (tag != SymbolTag::ARRAY_WRITE && tag != SymbolTag::ARRAY_CONST)) {
      ok = false;
      continue;
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
  // The marks outlive the call, so just the ones set here are cleared, on failure too; a leftover
  // mark would make a later call skip a term unchecked.
  for (const Term_* u : visited) marks[u->get_id()] = false;
  return ok;
}

bool EqSubst::try_side(ToplevelPropagator* prop, const Term_* var, const Term_* other,
                       TermManager* mgr, const Term_** lhs, const Term_** rhs) {
  if (!free_variable(prop, mgr, var)) return false;
  // In values-only mode no occurs check is needed, since a value contains no variables.
  if (values_only ? !is_value(mgr, other) : prop->occurs(var, other, false)) return false;
  *lhs = var;
  *rhs = current(prop, other);
  return true;
}

bool EqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                         const Term_** lhs, const Term_** rhs, bool* keep) {
  *keep = false;
  const Term_* a = t->get_child(0);
  const Term_* b = t->get_child(1);
  const bool left_is_var = mgr->is_constant(a->get_symbol());
  // x is the side tried first: the left one if it is a constant, else the right. The reverse
  // direction is worth trying only in the first case, as otherwise y is already known not to be a
  // constant.
  const Term_* x = left_is_var ? a : b;
  const Term_* y = left_is_var ? b : a;
  // An integer variable is never replaced by a real term.
  bool second = left_is_var;
  if (x->get_type() == mgr->int_type && y->get_type() == mgr->rat_type) {
    // With an integer x and a real y, only y := x is allowed, so the sides are exchanged and the
    // second attempt is switched off.
    std::swap(x, y);
    second = false;
  } else if (y->get_type() == mgr->int_type && x->get_type() == mgr->rat_type) {
    second = false;
  }
  if (try_side(prop, x, y, mgr, lhs, rhs)) return true;
  return second && try_side(prop, y, x, mgr, lhs, rhs);
}

// Solves a linear equality for a variable with coefficient 1 or -1, in two walks over the sum: the
// first picks the variable, the second collects the other monomials. For x + y = 3 the right
// summand is looked at first, so y is chosen and becomes -1 * x + 3.
bool RatPolyEqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                                const Term_** lhs, const Term_** rhs) {
  const Term_* poly = t->get_child(0);
  const Term_* value = t->get_child(1);
  if (poly->get_type() != mgr->rat_type && poly->get_type() != mgr->int_type) return false;
  NoSimplification plain(mgr);
  const Term_* var = nullptr;
  const Term_* chosen = nullptr;  // the monomial of var
  bool negative = false;
  stack.assign({poly});
  while (var == nullptr && !stack.empty()) {
    const Term_* m = stack.back();
    stack.pop_back();
    if (is_product(mgr, m)) {
      const Term_* c = m->get_child(0);
      const Term_* x = m->get_child(1);
      // The coefficient is expected as the first factor. Other coefficients are passed over, since
      // solving for such a variable would need a division.
      if (is_numeral(mgr, c) && numeral_value(mgr, c) == QNumber(-1) &&
          free_variable(prop, mgr, x)) {
        var = x;
        chosen = m;
        negative = true;
      }
    } else if (free_variable(prop, mgr, m)) {
      var = m;
      chosen = m;
    } else if (is_sum(mgr, m)) {
      stack.push_back(m->get_child(0));
      stack.push_back(m->get_child(1));
    }
  }
  if (var == nullptr) return false;
  const Term_* minus_one = mgr->make_number(-1);
  const Term_* rest = nullptr;
  stack.assign({poly});
  while (!stack.empty()) {
    const Term_* m = stack.back();
    stack.pop_back();
    if (m == chosen) continue;
    if (is_sum(mgr, m)) {
      stack.push_back(m->get_child(0));
      stack.push_back(m->get_child(1));
      continue;
    }
    // Moving the rest across the equality flips its sign when the variable has coefficient 1. With
    // -1 the whole equation is negated, so the rest keeps its sign and the value is flipped
    // instead: -x + y = 3 gives x = y + -1 * 3.
    const Term_* summand = negative ? m : mgr->make_times(minus_one, m);
    rest = rest == nullptr ? summand : mgr->make_plus(summand, rest);
  }
  const Term_* v = negative ? mgr->make_times(minus_one, value) : value;
  if (rest != nullptr) v = mgr->make_plus(rest, v);
  // The variable may still occur inside another monomial, for instance below a non-linear or
  // uninterpreted term, and then it cannot be eliminated.
  if (prop->occurs(var, v, false)) return false;
  if (var->get_type() == mgr->int_type && v->get_type() == mgr->rat_type) return false;
  *lhs = var;
  *rhs = v;
  return true;
}

bool IffSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                          const Term_** lhs, const Term_** rhs) {
  return iff_definition(prop, mgr, t->get_child(0), t->get_child(1), false, lhs, rhs);
}

bool NotIffSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                             const Term_** lhs, const Term_** rhs) {
  const Term_* c = t->get_child(0);
  if (c->get_symbol() != mgr->iff_symbol) return false;
  return iff_definition(prop, mgr, c->get_child(0), c->get_child(1), true, lhs, rhs);
}

// The conjunct is the constant itself, so asserting it makes it true.
bool BoolConstSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                                const Term_** lhs, const Term_** rhs) {
  if (!free_variable(prop, mgr, t)) return false;
  *lhs = t;
  *rhs = mgr->true_term;
  return true;
}

bool NegBoolConstSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                                   const Term_** lhs, const Term_** rhs) {
  const Term_* c = t->get_child(0);
  if (!free_variable(prop, mgr, c)) return false;
  *lhs = c;
  *rhs = mgr->false_term;
  return true;
}

bool BVZextEqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                               const Term_** lhs, const Term_** rhs) {
  return extension_definition(prop, mgr, t, &TermManager::is_bv_zero_extend, lhs, rhs);
}

bool BVSextEqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                               const Term_** lhs, const Term_** rhs) {
  return extension_definition(prop, mgr, t, &TermManager::is_bv_sign_extend, lhs, rhs);
}

bool BVSelectEqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                                 const Term_** lhs, const Term_** rhs) {
  if (!is_bv_sort(mgr, t->get_child(0)->get_type())) return false;
  const Term_* e = t->get_child(1);
  const Term_* other = t->get_child(0);
  uint64_t m = 0, l = 0, n = 0;
  if (!mgr->is_bv_extract(e->get_symbol(), &m, &l, &n)) {
    std::swap(e, other);
    if (!mgr->is_bv_extract(e->get_symbol(), &m, &l, &n)) return false;
  }
  const Term_* x = e->get_child(0);
  if (!mgr->is_constant(x->get_symbol()) || !is_numeral(mgr, other) ||
      prop->is_protected_snapshot(x)) {
    return false;
  }
  const Term_* value = other;
  // Bits the extract does not cover stay unconstrained and become fresh constants, with the high
  // part placed first. For n = 8, m = 5 and l = 2 this joins bits 7 to 6, the four-bit numeral and
  // bits 1 to 0, giving width 8 again; an extract of the full width adds no part.
  if (m + 1 < n) value = mgr->make_bv_concat(fresh_part(prop, mgr, e, n - 1, m + 1), value);
  if (l > 0) value = mgr->make_bv_concat(value, fresh_part(prop, mgr, e, l - 1, 0));
  *lhs = x;
  *rhs = value;
  return true;
}

bool BVDiseqOneSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                                 const Term_** lhs, const Term_** rhs) {
  const Term_* eq = t->get_child(0);
  if (!is_equality(mgr, eq) || eq->get_child(0)->get_type() != mgr->get_bv_type(1)) return false;
  const Term_* c = eq->get_child(0);
  const Term_* var = eq->get_child(1);
  if (!is_numeral(mgr, c)) {
    std::swap(c, var);
    if (!is_numeral(mgr, c)) return false;
  }
  if (!free_variable(prop, mgr, var)) return false;
  *lhs = var;
  *rhs = mgr->make_bv_number(numeral_value(mgr, c).is_zero() ? 1 : 0, 1);
  return true;
}

bool ArrayReadEqSubst::operator()(ToplevelPropagator* prop, TermManager* mgr, const Term_* t,
                                  const Term_** lhs, const Term_** rhs, bool* keep) {
  *keep = true;
  const Term_* read = t->get_child(1);
  const Term_* other = t->get_child(0);
  if (!mgr->is_array_read(read->get_symbol())) {
    std::swap(read, other);
    if (!mgr->is_array_read(read->get_symbol())) return false;
  }
  // Only reads at a numeral index qualify, and the protection test applies to the read as a whole
  // because it plays the variable's part.
  if (!is_numeral(mgr, read->get_child(1)) || prop->is_protected_snapshot(read)) return false;
  std::vector<const Term_*> stack{other};
  hsh::HashSet<const Term_*> visited;
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!visited.insert(u).second) continue;
    // A read anywhere in the other side rejects the conjunct, so a replacement never introduces
    // another read; read(a, 1) = read(b, 2) + 1 is refused.
    if (u->get_arity() > 0 && mgr->is_array_read(u->get_symbol())) return false;
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
  *lhs = read;
  *rhs = other;
  return true;
}

}  // namespace brox::tpsubst
