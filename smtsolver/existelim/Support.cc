/*
 * Screens and rewrites formulas for quantifier elimination and reads them under a model.
 * collect_constants and collect_opaque_atoms name the terms whose values read_model fetches from a
 * solver; an Evaluator over that model then lets model_implicant pick true literals to project.
 * Terms are DAGs compared by pointer, so the walks remember what they have met and handle a shared
 * subterm once. An Evaluator refers to its model without copying it and caches its answers, so the
 * model must outlive it and stay unchanged.
 */
#include "smtsolver/existelim/Support.h"

#include <algorithm>
#include <functional>

#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TypeUniverse.h"

namespace brox::existelim {

bool is_arith_sort(const TermManager* mgr, const DataType* sort) {
  return sort == mgr->int_type || sort == mgr->rat_type;
}

bool is_free_constant(const TermManager* mgr, const Term_* t) {
  const Symbol* s = t->get_symbol();
  return mgr->is_constant(s) && s != mgr->true_symbol && s != mgr->false_symbol &&
         s != mgr->pi_symbol && !mgr->is_interpreted(s);
}

namespace {

// Visits every term of t's DAG once, depth first from the first operand;
// `visit` answers whether to go on into the term's operands.
template <class Visit>
void for_each_subterm(const Term_* t, Visit visit) {
  // The set is consulted when a term is popped, so a shared term may wait on the stack twice but
  // is visited once. Operands are pushed in reverse to make the first come off first.
  TermSet seen;
  std::vector<const Term_*> stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second || !visit(u)) continue;
    for (uint64_t i = u->get_arity(); i-- > 0;) stack.push_back(u->get_child(i));
  }
}

}  // namespace

std::vector<const Term_*> collect_constants(const TermManager* mgr, const Term_* t) {
  std::vector<const Term_*> out;
  for_each_subterm(t, [&](const Term_* u) {
    if (is_free_constant(mgr, u)) out.push_back(u);
    return true;
  });
  return out;
}

namespace {

// Whether the evaluator computes the truth of f from its operands.
bool evaluable_atom(const TermManager* mgr, const Term_* f) {
  switch (mgr->get_tag(f->get_symbol())) {
    case SymbolTag::AND:
    case SymbolTag::OR:
    case SymbolTag::NOT:
    case SymbolTag::IFF:
    case SymbolTag::LEQ:
    case SymbolTag::INT_MOD_CONGR:
      return true;
    case SymbolTag::EQ: {
      const DataType* sort = f->get_child(0)->get_type();
      return sort == mgr->bool_type || is_arith_sort(mgr, sort);
    }
    default:
      return false;
  }
}

}  // namespace

std::vector<const Term_*> collect_opaque_atoms(const TermManager* mgr, const Term_* t) {
  std::vector<const Term_*> out;
  for_each_subterm(t, [&](const Term_* u) {
    if (u->get_arity() == 0) return false;
    // The walk stops at such an atom: its truth comes whole from the model, so atoms nested inside
    // it are not listed. A Boolean if-then-else lands here too, since evaluable_atom has no case
    // for it.
    if (u->get_type() == mgr->bool_type && !evaluable_atom(mgr, u)) {
      out.push_back(u);
      return false;
    }
    return true;
  });
  return out;
}

namespace {

bool is_numeral(const TermManager* mgr, const Term_* t) {
  return mgr->number_values.contains(t->get_symbol());
}

// Whether x occurs in t, t itself included. The memo is keyed by t alone, so one table may serve
// many terms but a single x.
bool mentions(const Term_* t, const Term_* x, hsh::HashMap<const Term_*, bool>& memo) {
  if (t == x) return true;
  if (auto it = memo.find(t); it != memo.end()) return it->second;
  bool found = false;
  for (uint64_t i = 0; i < t->get_arity() && !found; ++i)
    found = mentions(t->get_child(i), x, memo);
  memo.insert({t, found});
  return found;
}

// Why t cannot take part in an elimination, empty when it can: the first
// offending subterm, printed.
class LinearChecker {
 public:
  LinearChecker(TermManager* mgr, const std::vector<const Term_*>& vars) : mgr(mgr), vars(vars) {}

  // Works bottom-up, so a floor sees its argument with quotients already turned into products.
  // Terms outside the fragment are gathered in bad instead of thrown on, because whether they
  // matter depends on the variables they mention, which normalize_for_elimination checks
  // afterwards.
  const Term_* rewrite(const Term_* t) {
    if (auto it = done.find(t); it != done.end()) return it->second;
    const Symbol* s = t->get_symbol();
    const SymbolTag::tag tag = mgr->get_tag(s);
    TermList args;
    for (uint64_t i = 0; i < t->get_arity(); ++i) args.push_back(rewrite(t->get_child(i)));
    const Term_* r;
    // A floor that gets a fresh integer leaves before the allowed test, which has no case for
    // FLOOR; one that floor_variable declines is recorded in bad.
    if (tag == SymbolTag::FLOOR && (r = floor_variable(t, args[0])) != nullptr) {
      done.insert({t, r});
      return r;
    }
    if (!allowed(t, tag)) bad.push_back(t);
    if (tag == SymbolTag::EQ && t->get_child(0)->get_type() == mgr->bool_type) {
      r = mgr->make_iff(args[0], args[1]);
    } else if (tag == SymbolTag::DIVIDE && is_numeral(mgr, t->get_child(1)) &&
               mgr->number_values.find(t->get_child(1)->get_symbol())->second.sign() != 0) {
      // The arithmetic mapper reads a quotient as one opaque unknown.
      const QNumber& d = mgr->number_values.find(t->get_child(1)->get_symbol())->second;
      // x / 4 becomes 1/4 · x. A zero divisor does not come here and has just been recorded in
      // bad.
      r = mgr->make_times(mgr->make_number(QNumber(1) / d), args[0]);
    } else {
      r = args.empty() ? t : mgr->make_term(s, args);
    }
    done.insert({t, r});
    return r;
  }

  // The subterms outside the fragment, innermost first.
  std::vector<const Term_*> bad;
  // floor(p/m · u) over an integer u that mentions a variable: a fresh
  // integer q with m·q <= p·u <= m·q + m - 1, to eliminate as well.
  std::vector<const Term_*> floor_vars;
  std::vector<const Term_*> floor_terms;
  const Term_* floor_constraints = nullptr;

 private:
  // Gives the integer that stands for floor(arg), or null when arg is not a numeral times an
  // integer term mentioning one of vars. For floor(2/3 · u), m is 3 and p is 2, so the bounds are
  // 3q <= 2u <= 3q + 2; at u = 5 they read 3q <= 10 <= 3q + 2 and leave just q = 3, which is
  // floor(10/3).
  const Term_* floor_variable(const Term_* t, const Term_* arg) {
    if (mgr->get_tag(arg->get_symbol()) != SymbolTag::TIMES) return nullptr;
    const Term_* c = arg->get_child(0);
    const Term_* u = arg->get_child(1);
    if (!is_numeral(mgr, c)) std::swap(c, u);
    if (!is_numeral(mgr, c) || u->get_type() != mgr->int_type) return nullptr;
    if (std::none_of(vars.begin(), vars.end(), [&](const Term_* v) {
          hsh::HashMap<const Term_*, bool> memo;
          return mentions(u, v, memo);
        })) {
      return nullptr;
    }
    const QNumber& k = mgr->number_values.find(c->get_symbol())->second;
    const QNumber m = k.get_den();
    const QNumber p = k * m;
    const Term_* q = mgr->make_constant(
        mgr->make_symbol(mgr->get_unused_symbol_name(".qe_floor"), mgr->int_type));
    const Term_* scaled = mgr->make_times(mgr->make_number(p), u);
    const Term_* mq = mgr->make_times(mgr->make_number(m), q);
    // Since u is of integer sort, p · u is an integer and its remainder by m is at most m - 1, so
    // the two bounds admit exactly one q.
    const Term_* bounds =
        mgr->make_and(mgr->make_leq(mq, scaled),
                      mgr->make_leq(scaled, mgr->make_plus(mq, mgr->make_number(m - 1))));
    floor_constraints =
        floor_constraints == nullptr ? bounds : mgr->make_and(floor_constraints, bounds);
    floor_vars.push_back(q);
    floor_terms.push_back(t);
    return q;
  }

  // Judges t by its own symbol and operand sorts; the operands get their own turn in rewrite. A
  // product needs a numeral as one factor to stay linear, and a sum of numerals does not count as
  // one.
  bool allowed(const Term_* t, SymbolTag::tag tag) const {
    const Symbol* s = t->get_symbol();
    if (t->get_arity() == 0) {
      if (is_numeral(mgr, t) || s == mgr->true_symbol || s == mgr->false_symbol) return true;
      return is_free_constant(mgr, t) &&
             (t->get_type() == mgr->bool_type || is_arith_sort(mgr, t->get_type()));
    }
    switch (tag) {
      case SymbolTag::AND:
      case SymbolTag::OR:
      case SymbolTag::NOT:
      case SymbolTag::IFF:
      case SymbolTag::PLUS:
      case SymbolTag::INT_MOD_CONGR:
        return true;
      case SymbolTag::LEQ:
        return is_arith_sort(mgr, t->get_child(0)->get_type()) ||
               t->get_child(0)->get_type() == mgr->bool_type;
      case SymbolTag::EQ: {
        const DataType* sort = t->get_child(0)->get_type();
        return sort == mgr->bool_type || is_arith_sort(mgr, sort);
      }
      case SymbolTag::TIMES:
        return is_numeral(mgr, t->get_child(0)) || is_numeral(mgr, t->get_child(1));
      case SymbolTag::DIVIDE:
        return is_numeral(mgr, t->get_child(1)) &&
               mgr->number_values.find(t->get_child(1)->get_symbol())->second.sign() != 0;
      default:
        return false;
    }
  }

  TermManager* mgr;
  const std::vector<const Term_*>& vars;
  hsh::HashMap<const Term_*, const Term_*> done;
};

}  // namespace

// names runs parallel to vars and must be at least as long, since names[i] is what a message
// prints for vars[i]. The sorts are checked first, before any term is built.
Normalized normalize_for_elimination(TermManager* mgr, const Term_* t,
                                     const std::vector<const Term_*>& vars,
                                     const std::vector<std::string>& names) {
  for (size_t i = 0; i < vars.size(); ++i) {
    const DataType* sort = vars[i]->get_type();
    if (sort != mgr->bool_type && !is_arith_sort(mgr, sort)) {
      throw Exception("cannot eliminate " + names[i] + ": its sort " + sort->to_str() +
                      " is neither Bool nor arithmetic");
    }
  }
  LinearChecker checker(mgr, vars);
  const Term_* r = checker.rewrite(t);
  // Such a term is a parameter of the elimination unless it mentions a
  // variable to eliminate.
  std::vector<hsh::HashMap<const Term_*, bool>> memo(vars.size());
  for (const Term_* bad : checker.bad) {
    for (size_t i = 0; i < vars.size(); ++i) {
      if (mentions(bad, vars[i], memo[i])) {
        throw Exception("cannot eliminate " + names[i] + ": unsupported term " + bad->to_str());
      }
    }
  }
  Normalized out;
  // The bounds can be conjoined at the top whatever the polarity of the atom the floor stood in,
  // because they give each fresh variable exactly one value for any values of the others.
  out.formula =
      checker.floor_constraints == nullptr ? r : mgr->make_and(r, checker.floor_constraints);
  out.floor_vars = checker.floor_vars;
  out.floor_terms = checker.floor_terms;
  return out;
}

// Looks in the cache, then at the truth constants, then in the model, and computes from the
// operands last. This order lets an opaque atom that the model carries be answered before the
// default case, which throws.
bool Evaluator::holds(const Term_* f) {
  if (auto it = truths.find(f); it != truths.end()) return it->second;
  const Symbol* s = f->get_symbol();
  bool r = false;
  if (s == mgr->true_symbol) {
    r = true;
  } else if (s == mgr->false_symbol) {
    r = false;
  } else if (f->get_arity() == 0) {
    auto it = model.find(f);
    if (it == model.end() || it->second == nullptr) {
      throw Exception("variable " + f->to_shallow_str() + " not in model");
    }
    r = it->second->get_symbol() == mgr->true_symbol;
  } else if (auto it = model.find(f); it != model.end() && it->second != nullptr) {
    // An atom the model carries (see collect_opaque_atoms).
    r = it->second->get_symbol() == mgr->true_symbol;
  } else {
    QNumber modulus;
    switch (mgr->get_tag(s)) {
      case SymbolTag::AND:
        // The second operand is evaluated only if the first leaves the answer open, so a constant
        // missing from the model does not throw in an operand that is skipped. OR works the same
        // way.
        r = holds(f->get_child(0)) && holds(f->get_child(1));
        break;
      case SymbolTag::OR:
        r = holds(f->get_child(0)) || holds(f->get_child(1));
        break;
      case SymbolTag::NOT:
        r = !holds(f->get_child(0));
        break;
      case SymbolTag::IFF:
        r = holds(f->get_child(0)) == holds(f->get_child(1));
        break;
      case SymbolTag::LEQ:
        r = !(value(f->get_child(1)) < value(f->get_child(0)));
        break;
      case SymbolTag::EQ:
        r = f->get_child(0)->get_type() == mgr->bool_type
                ? holds(f->get_child(0)) == holds(f->get_child(1))
                : value(f->get_child(0)) == value(f->get_child(1));
        break;
      case SymbolTag::INT_MOD_CONGR: {
        mgr->is_int_modular_congruence(s, &modulus);
        // The sides are congruent when the modulus divides their difference: 17 and 5 modulo 4
        // differ by 12, remainder 0, while 18 and 5 leave 1.
        QNumber q, rem;
        (value(f->get_child(0)) - value(f->get_child(1))).divmod(modulus, q, rem);
        r = rem.sign() == 0;
        break;
      }
      default:
        throw Exception("cannot evaluate " + f->to_str());
    }
  }
  truths.insert({f, r});
  return r;
}

QNumber Evaluator::value(const Term_* t) {
  if (auto it = values.find(t); it != values.end()) return it->second;
  const Symbol* s = t->get_symbol();
  QNumber r;
  if (auto num = mgr->number_values.find(s); num != mgr->number_values.end()) {
    r = num->second;
  } else if (t->get_arity() == 0) {
    auto it = model.find(t);
    if (it == model.end() || it->second == nullptr) {
      throw Exception("variable " + t->to_shallow_str() + " not in model");
    }
    // The model's value is evaluated in turn, so it may be a compound term such as a quotient of
    // numerals.
    r = value(it->second);
  } else {
    switch (mgr->get_tag(s)) {
      case SymbolTag::PLUS:
        r = value(t->get_child(0)) + value(t->get_child(1));
        break;
      case SymbolTag::TIMES:
        r = value(t->get_child(0)) * value(t->get_child(1));
        break;
      case SymbolTag::DIVIDE:
        r = value(t->get_child(0)) / value(t->get_child(1));
        break;
      case SymbolTag::ITE:
        r = holds(t->get_child(0)) ? value(t->get_child(1)) : value(t->get_child(2));
        break;
      case SymbolTag::FLOOR:
        r = value(t->get_child(0)).floor();
        break;
      default:
        throw Exception("cannot evaluate " + t->to_str());
    }
  }
  values.insert({t, r});
  return r;
}

const Term_* make_conjunction(TermManager* mgr, const std::vector<Literal>& lits) {
  const Term_* r = mgr->true_term;
  for (const Literal& l : lits) r = mgr->make_and(r, l.negated ? mgr->make_not(l.atom) : l.atom);
  return r;
}

// Every term on the stack is meant to be true in eval's model, and nnf must be so on entry. A
// conjunction passes this on to both operands and a disjunction to the one chosen, until literals
// are left.
std::vector<Literal> model_implicant(TermManager* mgr, const Term_* nnf, Evaluator& eval,
                                     const std::vector<const Term_*>& avoid) {
  std::vector<hsh::HashMap<const Term_*, bool>> memo(avoid.size());
  auto free_of_avoided = [&](const Term_* t) {
    for (size_t i = 0; i < avoid.size(); ++i) {
      if (mentions(t, avoid[i], memo[i])) return false;
    }
    return true;
  };
  std::vector<Literal> out;
  TermSet seen;
  std::vector<const Term_*> stack{nnf};
  while (!stack.empty()) {
    const Term_* f = stack.back();
    stack.pop_back();
    if (!seen.insert(f).second) continue;
    const Symbol* s = f->get_symbol();
    if (s == mgr->and_symbol) {
      stack.push_back(f->get_child(1));
      stack.push_back(f->get_child(0));
      continue;
    }
    if (s == mgr->or_symbol) {
      const Term_* a = f->get_child(0);
      const Term_* b = f->get_child(1);
      const bool a_holds = eval.holds(a);
      const bool b_holds = eval.holds(b);
      // a is taken unless it is false, or both are true and only b is free of the avoided
      // variables. With avoid = {x} and both x <= 3 and y <= 1 true, the second is chosen and x
      // gets no bound from here.
      stack.push_back(a_holds && (!b_holds || free_of_avoided(a) || !free_of_avoided(b)) ? a : b);
      continue;
    }
    if (s == mgr->true_symbol) continue;
    bool negated = false;
    const Term_* atom = f;
    if (s == mgr->not_symbol) {
      atom = f->get_child(0);
      negated = true;
    }
    if (negated && mgr->get_tag(atom->get_symbol()) == SymbolTag::EQ &&
        is_arith_sort(mgr, atom->get_child(0)->get_type())) {
      // With a = 2 and b = 5 the literal is a < b, kept as the negated b <= a. It is stronger than
      // the disequality, so the literals still imply nnf.
      const Term_* a = atom->get_child(0);
      const Term_* b = atom->get_child(1);
      // a < b is not (b <= a).
      out.push_back(
          {eval.value(a) < eval.value(b) ? mgr->make_leq(b, a) : mgr->make_leq(a, b), true});
      continue;
    }
    out.push_back({atom, negated});
  }
  return out;
}

// replace is asked once for each distinct term, before its operands. What it returns is final and
// not walked again, so a replacement may contain the term it replaces without looping.
const Term_* rebuild(TermManager* mgr, const Term_* t,
                     const std::function<const Term_*(const Term_*)>& replace) {
  hsh::HashMap<const Term_*, const Term_*> memo;
  std::function<const Term_*(const Term_*)> walk = [&](const Term_* u) -> const Term_* {
    if (auto it = memo.find(u); it != memo.end()) return it->second;
    const Term_* r = replace(u);
    if (r == nullptr) {
      TermList args;
      for (uint64_t i = 0; i < u->get_arity(); ++i) args.push_back(walk(u->get_child(i)));
      r = args.empty() ? u : mgr->make_term(u->get_symbol(), args);
    }
    memo.insert({u, r});
    return r;
  };
  return walk(t);
}

// The two sides must differ in eval's model: with equal values the second case would be taken, and
// its b < a is false there.
Literal strict_literal(TermManager* mgr, const Term_* equality, Evaluator& eval) {
  const Term_* a = equality->get_child(0);
  const Term_* b = equality->get_child(1);
  // a < b is not (b <= a).
  return {eval.value(a) < eval.value(b) ? mgr->make_leq(b, a) : mgr->make_leq(a, b), true};
}

const Term_* congruences_as_floor(TermManager* mgr, const Term_* t) {
  return rebuild(mgr, t, [&](const Term_* u) -> const Term_* {
    // The walk passes through Boolean structure only and hands arithmetic operands back untouched.
    if (u->get_arity() == 0 || u->get_type() != mgr->bool_type) return u;
    QNumber m;
    if (!mgr->is_int_modular_congruence(u->get_symbol(), &m)) return nullptr;
    // The equation holds just when m divides d: for 17 and 5 modulo 4, d is 12 and 4 · 3 = 12; for
    // 18 and 5, d is 13 but 4 · floor(13/4) is 12.
    const Term_* d =
        mgr->make_plus(u->get_child(0), mgr->make_times(mgr->make_number(-1), u->get_child(1)));
    const Term_* q = mgr->make_floor(mgr->make_times(mgr->make_number(QNumber(1) / m), d));
    return mgr->make_equal(d, mgr->make_times(mgr->make_number(m), q));
  });
}

Model read_model(Environment* env, const std::vector<const Term_*>& constants,
                 const std::vector<const Term_*>& atoms) {
  Model m;
  // A failure to value a constant passes on to the caller, unlike one for an atom below.
  for (const Term_* c : constants) m[c] = env->get_model_value(c);
  // An atom the solver cannot value is left out: only an evaluation that
  // reaches it fails, as before.
  for (const Term_* a : atoms) {
    try {
      m[a] = env->get_model_value(a);
    } catch (const Exception&) {
    }
  }
  return m;
}

namespace {

bool mentions_words(const TermManager* mgr, const Term_* t) {
  bool found = false;
  for_each_subterm(t, [&](const Term_* u) {
    // Once found is set no operands are pushed any more, and the terms still on the stack just run
    // out.
    found = found || termsimpl::is_bv_sort(mgr, u->get_type());
    return !found;
  });
  return found;
}

}  // namespace

void set_elimination_config(Configuration& config, const TermManager* mgr, const Term_* formula) {
  config.preprocessor.toplevel_propagation = false;
  config.theory.euf.enabled = false;
  config.theory.arr.enabled = false;
  // Word comparisons kept as parameters need the bit-vector theory: without
  // it the search takes them for free propositions (p = 3 and p = 6 both
  // true), and the model of the words read from such an answer cannot be
  // completed ("Invalid model").
  config.theory.bv.enabled = mentions_words(mgr, formula);
  config.theory.fp.enabled = false;
  // read_model asks the solver for values, so models have to be kept.
  config.model_generation = true;
}

}  // namespace brox::existelim
