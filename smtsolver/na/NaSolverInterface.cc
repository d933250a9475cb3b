/*
 * Keeps the tables the non-linear check works on: the products and divisions of the atoms told,
 * the trails of assumed literals and equalities, and the queue of lemmas. Telling an atom walks
 * its subterms and registers what it finds; retracting the atom runs the same walk to undo it. The
 * check fills the queue, which get_lemma and get_lemma_proof empty from the back in step. Values
 * come through one evaluator and a value cache, which must be cleared whenever the model, or the
 * way products are read, changes. The polynomial helpers take sums and products apart and rebuild
 * them in one normal shape, so that the results can be found among the registered products.
 */
#include "smtsolver/na/NaSolverInterface.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/na/Interpolator.h"
#include "smtsolver/na/NaModelEvaluator.h"
#include "smtsolver/na/NaProof.h"
#include "smtsolver/preprocessing/ArithRules.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/preprocessing/PreprocessingNormalizations.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

namespace na {

// Detaches the inner environment as well, so after a reset values come from the linear model until
// attach is called again.
void NaModelEvaluator::reset() {
  LinearModelEvaluator::reset();
  env = nullptr;
  renamed = nullptr;
}

bool NaModelEvaluator::get_model(const Term_* t, QNumber& value) {
  if (env == nullptr) return LinearModelEvaluator::get_model(t, value);
  try {
    // The inner environment was given proxy constants in place of these terms, so asking for the
    // original term would not give the value its atoms were decided with.
    if (renamed != nullptr && !renamed->empty()) t = manager->substitute(t, *renamed, memo, false);
    const Term_* v = env->get_model_value(t);
    auto num = manager->number_values.find(v->get_symbol());
    // A value that is not a numeral counts as no value, and `value` is left untouched.
    if (num == manager->number_values.end()) return false;
    value = num->second;
    return true;
  } catch (const ModelStore::error&) {
    return LinearModelEvaluator::get_model(t, value);
  }
}

}  // namespace na

// Registers (or, retracting, unregisters) the non-linear products and the
// divisions of one atom; run once per distinct subterm, after its arguments.
// An if-then-else term is not entered: the atoms that define it by its
// branches are told too, and entering it from every atom over a nested
// chain made telling the chain quadratic.
class NaSolverInterface::MulVisitor {
 public:
  MulVisitor(NaSolverInterface* owner, bool adding, const Term_* atom)
      : owner(owner), adding(adding), atom(atom) {}

  VisitResult visit(const Term_* t, bool pre) {
    const TermManager* m = owner->manager;
    if (pre) return t != atom && m->is_term_ite(t->get_symbol()) ? SKIP : PROCEED;
    if (owner->is_product(t)) {
      const Term_* a = t->get_child(0);
      const Term_* b = t->get_child(1);
      // A product with a numeral factor, such as 3*x, is linear: it gets no entry in mul_terms and
      // only its monomial x is recorded below.
      if (!owner->is_number(a) && !owner->is_number(b)) {
        found = true;
        TermInfo& info = owner->mul_terms[t];
        if (adding) {
          info.atoms.add(atom);
          owner->la_solver->mapper().make_linear(a, false);
          owner->la_solver->mapper().make_linear(b, false);
        } else {
          info.atoms.erase(atom);
          // forget_product erases the entry that `info` refers to, so `info` must not be used
          // after this.
          if (info.atoms.empty()) owner->forget_product(t);
        }
        update_var2monomial(t);
        return PROCEED;
      }
      update_var2monomial(t);
    } else if (t->get_symbol() == m->rat_divide_symbol) {
      if (adding) {
        owner->div_terms.add(t);
        owner->la_solver->mapper().make_linear(t->get_child(0), false);
        owner->la_solver->mapper().make_linear(t->get_child(1), false);
      } else {
        owner->div_terms.erase(t);
      }
    }
    // Arguments are visited before t, so its products are already registered here. A non-linear
    // product has returned above, hence y*z inside x*(y*z) is not made top-level by it, while a
    // sum, a relation or a product with a numeral does so. add_lemmas treats top-level products in
    // stage 1 and the others in stage 2.
    const bool function = m->get_tag(t->get_symbol()) == SymbolTag::UNKNOWN && t->get_arity() > 0;
    for (uint64_t i = 0; i < t->get_arity(); ++i) {
      auto it = owner->mul_terms.find(t->get_child(i));
      if (it == owner->mul_terms.end()) continue;
      it->second.top_level = true;
      if (function) it->second.under_function = true;
    }
    return PROCEED;
  }

  // Calls `f` on each factor of t that is neither a product nor a numeral,
  // first arguments first.
  template <class F>
  void for_each_factor(const Term_* t, F f) {
    std::vector<const Term_*> stack{t};
    while (!stack.empty()) {
      const Term_* g = stack.back();
      stack.pop_back();
      if (owner->is_product(g)) {
        stack.push_back(g->get_child(1));
        stack.push_back(g->get_child(0));
      } else if (!owner->is_number(g)) {
        f(g);
      }
    }
  }

  // Rebuilds t from its non-numeral factors alone: 3*(x*(2*y)) becomes the product of x and y, and
  // a t made of numerals only becomes 1.
  const Term_* remove_constant_factors(const Term_* t) {
    const Term_* r = owner->manager->make_number(1);
    for_each_factor(t, [&](const Term_* g) { r = owner->manager->make_times(r, g); });
    return r;
  }

  // Files the monomial of t under each of its factors, so x*y is found from x and from y. A
  // repeated factor, as in x*x, is added twice and taken back twice; the first removal may already
  // drop the entry, which is why the second looks it up again.
  void update_var2monomial(const Term_* t) {
    const Term_* m = remove_constant_factors(t);
    for_each_factor(m, [&](const Term_* g) {
      if (adding) {
        owner->var2monomial[g].add(m);
      } else {
        auto it = owner->var2monomial.find(g);
        if (it != owner->var2monomial.end()) {
          it->second.erase(m);
          if (it->second.empty()) owner->var2monomial.erase(it);
        }
      }
    });
  }

  bool found = false;

 private:
  NaSolverInterface* owner;
  bool adding;
  const Term_* atom;
};

// The reason takes no part in the order: two bounds with the same cofactor, relation and bound
// count as one, whichever literals they came from.
bool NaSolverInterface::BoundInfo::operator<(const BoundInfo& o) const {
  const uint64_t c1 = cofactor->get_id();
  const uint64_t c2 = o.cofactor->get_id();
  if (c1 != c2) return c1 < c2;
  if (op != o.op) return op < o.op;
  return bound->get_id() < o.bound->get_id();
}

// mult_axioms and nta get the same evaluator as the solver, so a reset or an attach on it changes
// what all three read.
NaSolverInterface::NaSolverInterface(Configuration::Theory::Na* config, TermManager* mgr,
                                     LaSolverInterface* la)
    : TheorySolver(mgr),
      config(config),
      la_solver(la),
      evaluator(new na::NaModelEvaluator(mgr, la)),
      mult_axioms(mgr, evaluator),
      nta(config, mgr, logger, la, evaluator) {
  // Stays null without proof generation, so code that adds a lemma must test it. When present it
  // runs parallel to `lemmas`: one proof per clause, in the same order.
  if (config->theory->config->proof_generation) lemma_proofs = new na::ProofList();
}

NaSolverInterface::~NaSolverInterface() {
  if (lemma_proofs != nullptr) {
    for (proof::Proof* p : *lemma_proofs) proof::unref(p);
    delete lemma_proofs;
  }
  delete satenv;
  delete evaluator;
  // The equalities are the copies made by assume, owned by this solver.
  for (TheoryEq* e : eq_trail) destroy(e);
}

// The rules are set up on the first call and kept. is_poly_relevant looks the results up among the
// registered products, so a change to the rules here can make bound lemmas disappear without an
// error.
const Term_* NaSolverInterface::norm(const Term_* t) {
  if (normalizer == nullptr) {
    normalizer = std::make_unique<TermNormalizer>(manager);
    Configuration arith;
    arith.preprocessor.simplification = 16;
    register_preprocessing_normalizations(arith, *normalizer, nullptr);
    // The chain rules above rebuild the products under a relation or a sum,
    // where the registered products come from; a product on its own (the
    // cofactor of a bound lemma, and its products with the bound's sides)
    // keeps the shape it was built in, and would never be recognised as the
    // registered product of the same factors.
    auto state = std::make_shared<norm::RewriteRule_mult_chain::State>();
    normalizer->register_rule(new norm::RewriteRule_mult_chain_for<SymbolTag::TIMES>(state));
    normalizer->adopt_session_handler(std::make_unique<norm::MultChain_session_handler>(state));
  }
  return (*normalizer)(t);
}

void NaSolverInterface::set_axioms_filter(na::AxiomsFilter* f) {
  axioms_filter = f;
  mult_axioms.set_axioms_filter(f);
  nta.set_axioms_filter(f);
}

// nta received the earlier logger in the constructor, so a new one has to be handed on.
void NaSolverInterface::set_logger(Logger* l) {
  TheorySolver::set_logger(l);
  nta.set_logger(l);
}

void NaSolverInterface::set_termination_test(const TerminationTest* t) {
  TheorySolver::set_termination_test(t);
  nta.set_termination_test(t);
}

Logger& NaSolverInterface::log(int level) {
  return (*logger)("NA") << loglevel(level) << "NA"
                         << " - ";
}

// Also true when a factor is a numeral; a caller that wants only non-linear products must test the
// factors with is_number.
bool NaSolverInterface::is_product(const Term_* t) const {
  const Symbol* s = t->get_symbol();
  return (s == manager->rat_times_symbol || s == manager->int_times_symbol) && t->get_arity() == 2;
}

bool NaSolverInterface::is_number(const Term_* t) const {
  return manager->number_values.contains(t->get_symbol());
}

TheorySolver::TellAnswer NaSolverInterface::tell_atom(const Term_* atom) {
  if (update_relevant_mul(atom, true)) {
    log(4) << "tell_atom: nonlinear multiplications found: [" << atom->get_id() << "] "
           << outterm(manager, atom) << endlog;
  }
  nta.tell_atom(atom);
  return {false, true};
}

void NaSolverInterface::retract_atom(const Term_* atom) {
  nta.retract_atom(atom);
  update_relevant_mul(atom, false);
}

void NaSolverInterface::forget_product(const Term_* t) {
  // Its tangent points and frontier were drawn for lemmas that may have
  // gone with the same scope: kept, they would steer the next check of the
  // product towards points nothing holds any more.
  mul_terms.erase(t);
  tangent_frontiers.erase(t);
  tangent_xs.erase(t);
  tangent_ys.erase(t);
}

// The result tells whether the atom holds a product of two non-numerals, on retracting as well as
// on telling.
bool NaSolverInterface::update_relevant_mul(const Term_* atom, bool relevant) {
  MulVisitor v(this, relevant, atom);
  TermVisitor<MulVisitor> walk(v, true, &marks);
  walk.visit(atom, true);
  return v.found;
}

void NaSolverInterface::new_decision_level() {
  // Until a model is built again, check returns at once and has_lemmas answers false.
  abstract_model_built = false;
  level_marks.emplace_back(trail.size(), eq_trail.size());
}

// Each mark holds the trail sizes from before its level was opened. With three marks and level 1,
// two are popped and both trails end at the sizes they had when the second level began. A negative
// level is treated as 0.
void NaSolverInterface::cancel_until(int32_t level) {
  while (level_marks.size() > static_cast<size_t>(std::max(level, 0))) {
    const auto [t, e] = level_marks.back();
    trail.resize(t);
    while (eq_trail.size() > e) {
      destroy(eq_trail.back());
      eq_trail.pop_back();
    }
    level_marks.pop_back();
  }
}

// A new scope may try the inner satisfiability check again even when initial lemmas were found,
// and starts with a full allowance of refinement rounds.
void NaSolverInterface::push_backtrack_point() {
  sat_check_retry = true;
  refinement_rounds = 0;
}

void NaSolverInterface::pop_backtrack_point() {
  sat_check_retry = true;
  refinement_rounds = 0;
  nta.pop_backtrack_point();
}

bool NaSolverInterface::assume(TheoryLit l) {
  trail.push_back(l);
  return true;
}

bool NaSolverInterface::assume(TheoryEq* eq) {
  const DataType* s = eq->left->get_type();
  // Equalities of other sorts are dropped. The copy is owned here and destroyed by cancel_until or
  // the destructor; check_sat asserts these equalities along with the trail.
  if (s == manager->rat_type || s == manager->int_type) eq_trail.push_back(eq->new_copy());
  return true;
}

bool NaSolverInterface::has_lemmas() {
  // Lemmas left in the queue when a new level opens stay hidden until a model has been built.
  return abstract_model_built && !lemmas.empty();
}

TheorySolver::LemmaInfo NaSolverInterface::get_lemma(LitList& out) {
  // The queue must not be empty. The swap moves the clause out without a copy, and what `out` held
  // before goes away with the pop. With proofs on, each call needs one matching get_lemma_proof,
  // otherwise later clauses are paired with the wrong proofs.
  out.swap(lemmas.back());
  if (axioms_listener != nullptr) axioms_listener->on_lemma(out);
  lemmas.pop_back();
  LemmaInfo info;
  info.flags = LEMMA_FIRST | LEMMA_INTERNAL_ATOMS;
  if (!config->permanent_lemmas) info.flags |= LEMMA_NOT_PERMANENT;
  // The lemma's new atoms (x = 0 in a sign lemma, the bounds of a tangent)
  // must join the groups their symbols belong to: an interpolant walk that
  // meets a resolution on an atom of no group fails.
  if (config->theory->config->interpolation) info.flags |= LEMMA_ITP_GROUPS;
  // A shift lemma is made for the period the model's argument lies in, so
  // its guard holds in the model. Decided the other way, the guard sends
  // the argument into a period with no lemma yet, and so on for ever.
  if (nta.pins_shift(out)) {
    info.flags |= LEMMA_MODEL_PHASE;
    info.model_true = 1U | 4U;
  }
  return info;
}

proof::Proof* NaSolverInterface::get_lemma_proof(void*) {
  if (lemma_proofs == nullptr || lemma_proofs->empty()) return nullptr;
  // The proof leaves the list without an unref, so its reference passes to the caller; the
  // destructor releases only those never fetched.
  proof::Proof* p = lemma_proofs->back();
  lemma_proofs->pop_back();
  return p;
}

const Term_* NaSolverInterface::get_model_value(const Term_* t) {
  if (nta.needed()) {
    throw Exception("unimplemented: model generation with transcendental functions");
  }
  // The inner model satisfied the whole trail with its own values, so it must answer before any
  // value is computed from the linear model.
  if (satenv_model_valid) return satenv->get_model_value(t);
  // The linear model gives a product the value of its own variable, which
  // need not be the product of its factors' values where no atom depends
  // on the difference: the model is the one with the products exact.
  const bool product = is_product(t) && !is_number(t->get_child(0)) && !is_number(t->get_child(1));
  const bool quotient = t->get_symbol() == manager->rat_divide_symbol;
  // Null means that this solver has no value of its own to offer for the term.
  if (!product && !quotient) return nullptr;
  // Cached values may stem from an earlier model or from products read by their own variables.
  // With x = 2, y = 3 and 5 as the linear value of x*y, the answer has to be 6.
  evaluator->reset();
  value_cache.clear();
  QNumber a;
  QNumber b;
  if (!get_value(t->get_child(0), a, true) || !get_value(t->get_child(1), b, true)) return nullptr;
  if (product) return manager->make_number(a * b);
  // Division by zero is unspecified, so no value is given for it.
  return b.is_zero() ? nullptr : manager->make_number(a / b);
}

bool NaSolverInterface::is_alien(const Term_* t) {
  const SymbolTag::tag tag = manager->get_tag(t->get_symbol());
  // Only these four kinds answer false; a product counts as alien too.
  return !(tag == SymbolTag::DIVIDE || tag == SymbolTag::EXP || tag == SymbolTag::SIN ||
           tag == SymbolTag::LOG);
}

TheorySolver::Stats NaSolverInterface::get_stats() const {
  auto seconds = [](double s) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(3) << s;
    return out.str();
  };
  Stats out{{"num_nonlinear_multiplications", std::to_string(mul_terms.size())},
            {"num_axiom_checks", std::to_string(num_axiom_checks)}};
  for (auto& kv : mult_axioms.get_stats()) out.push_back(std::move(kv));
  out.emplace_back("num_sat_checks", std::to_string(num_sat_checks));
  out.emplace_back("axiom_check_time", seconds(axiom_check_time));
  out.emplace_back("sat_check_time", seconds(sat_check_time));
  if (nta.needed()) {
    for (auto& kv : nta.get_stats()) out.push_back(std::move(kv));
  }
  return out;
}

ExternalProof* NaSolverInterface::get_external_proof(ProofManager* pm, proof::Proof* p) {
  // The cast is unchecked: p must be a lemma proof made by this solver.
  auto* lemma = static_cast<na::NaProof*>(p);
  std::vector<ExternalProof*> children;
  // The children follow the order of the clause's literals.
  for (TheoryLit l : lemma->clause) {
    const Term_* t = l.negative() ? manager->make_not(l.atom()) : l.atom();
    children.push_back(pm->get_term_proof(t));
  }
  return pm->new_ExternalProof(lemma->get_external_name(), children.size(), children.data());
}

const Term_* NaSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* c,
                                                       proof::Proof* p) {
  if (interpolator == nullptr) interpolator = std::make_unique<na::Interpolator>(manager);
  // Unlike the export above, a proof of another kind, or a null one, is caught here and raises an
  // error.
  auto* lemma = dynamic_cast<na::NaProof*>(p);
  if (lemma == nullptr) throw na::Interpolator::error("NA lemma without its proof");
  return interpolator->get_interpolant(c, lemma);
}

// ---- polynomial helpers ----

std::vector<const Term_*> NaSolverInterface::get_elements(const Term_* t, bool products) {
  // Flattens t with an explicit stack, so deep nesting costs no recursion. With `products` set,
  // x*(y*x) gives x, x and y; otherwise x + (y + z) gives its three summands. Repeats are kept,
  // and a term that is neither kind comes back as the only element.
  std::vector<const Term_*> out;
  std::vector<const Term_*> stack{t};
  while (!stack.empty()) {
    const Term_* g = stack.back();
    stack.pop_back();
    const Symbol* s = g->get_symbol();
    const bool open =
        products ? is_product(g) : (s == manager->rat_plus_symbol || s == manager->int_plus_symbol);
    if (open) {
      stack.push_back(g->get_child(1));
      stack.push_back(g->get_child(0));
    } else {
      out.push_back(g);
    }
  }
  // Ordering by id makes the result independent of how t was nested, so products of the same
  // factors are rebuilt alike.
  std::stable_sort(out.begin(), out.end(),
                   [](const Term_* a, const Term_* b) { return a->get_id() < b->get_id(); });
  return out;
}

// `skip` is an index, so only one of several equal summands is left out; an index past the end
// keeps them all. With nothing left the sum is 0.
const Term_* NaSolverInterface::make_sum(const std::vector<const Term_*>& elements, size_t skip) {
  const Term_* r = manager->make_number(0);
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i != skip) r = manager->make_plus(r, elements[i]);
  }
  return r;
}

// `skip` is a term here, and only its first occurrence is dropped: from x, x, y without x comes
// x*y. If it does not occur, the full product is returned.
const Term_* NaSolverInterface::make_prod(const std::vector<const Term_*>& elements,
                                          const Term_* skip) {
  const Term_* r = manager->make_number(1);
  bool skipped = false;
  for (const Term_* e : elements) {
    if (skipped || e != skip) {
      r = manager->make_times(r, e);
    } else {
      skipped = true;
    }
  }
  return norm(r);
}

// The monomial divided by one occurrence of the factor: x*y*z and y give x*z, while x and x give
// 1.
const Term_* NaSolverInterface::get_coeff(const Term_* monomial, const Term_* factor) {
  return make_prod(get_elements(monomial, true), factor);
}

// Holds when each summand, apart from a numeral coefficient, is linear or a registered product.
// With only x*y registered, 3*(x*y) + z passes and x*z fails. add_lemmas uses it to drop bound
// lemmas that would bring new non-linear products into the search.
bool NaSolverInterface::is_poly_relevant(const Term_* t) {
  for (const Term_* s : get_elements(t, false)) {
    const Term_* m = s;
    if (is_product(s)) {
      if (is_number(s->get_child(1))) {
        m = s->get_child(0);
      } else if (is_number(s->get_child(0))) {
        m = s->get_child(1);
      }
    }
    if (is_product(m) && !mul_terms.contains(m)) return false;
  }
  return true;
}

// ---- model values and bounds ----

bool NaSolverInterface::get_value(const Term_* t, QNumber& value, bool multiply) {
  // Evaluates t bottom-up: a sum or product stays on the stack until both arguments are cached.
  // The cache outlives the call and does not record `multiply`, so it must be cleared before calls
  // that use the other setting. With x = 2, y = 3 and a model value of 5 for x*y, `multiply`
  // yields 6 and its absence 5.
  value_stack.clear();
  value_stack.push_back(t);
  while (!value_stack.empty()) {
    const Term_* s = value_stack.back();
    // In x*x the argument is pushed twice; the second copy ends here.
    if (value_cache.contains(s)) {
      value_stack.pop_back();
      continue;
    }
    const Symbol* sym = s->get_symbol();
    const bool sum = sym == manager->rat_plus_symbol || sym == manager->int_plus_symbol;
    const bool product = is_product(s);
    if (sum || product) {
      QNumber own;
      // A product without a model value of its own falls through and is computed from its factors.
      if (product && !multiply && evaluator->get_model(s, own)) {
        value_stack.pop_back();
        value_cache[s] = own;
        continue;
      }
      const Term_* a = s->get_child(0);
      const Term_* b = s->get_child(1);
      const size_t n = value_stack.size();
      if (!value_cache.contains(a)) value_stack.push_back(a);
      if (!value_cache.contains(b)) value_stack.push_back(b);
      if (value_stack.size() > n) continue;
      value_stack.pop_back();
      const QNumber& va = value_cache.find(a)->second;
      const QNumber& vb = value_cache.find(b)->second;
      value_cache[s] = sum ? va + vb : va * vb;
      continue;
    }
    value_stack.pop_back();
    QNumber v;
    // One term without a value fails the whole call. `value` is not written, but the values found
    // so far remain cached and valid.
    if (!evaluator->get_model(s, v)) {
      value_stack.clear();
      return false;
    }
    value_cache[s] = v;
  }
  value = value_cache.find(t)->second;
  return true;
}

na::Truth NaSolverInterface::cmp_values(const Term_* a, const Term_* b, la::LinearTerm::op op) {
  QNumber va;
  QNumber vb;
  // Products are read at their own model values, not multiplied out, since the lemmas have to cut
  // off the linear model as it stands.
  if (!get_value(a, va, false) || !get_value(b, vb, false)) return na::Truth::UNDEF;
  return na::compare(va, vb, op);
}

void NaSolverInterface::extract_bounds(TheoryLit lit) {
  using Op = la::LinearTerm::op;
  // Solves the literal for each non-numeral factor of each summand. From 2*x*y + z <= 5, x gets
  // the cofactor 2*y and the bound 5 - z, and z gets the cofactor 1 and the bound 5 - 2*x*y.
  const Term_* atom = lit.atom();
  const SymbolTag::tag tag = manager->get_tag(atom->get_symbol());
  Op op;
  if (tag == SymbolTag::LEQ) {
    op = Op::LEQ;
  } else if (tag == SymbolTag::EQ && atom->get_arity() == 2 &&
             manager->is_subtype(atom->get_child(0)->get_type(), manager->rat_type)) {
    op = Op::EQ;
  } else {
    return;
  }
  const Term_* lhs = atom->get_child(0);
  const Term_* rhs = atom->get_child(1);
  TheoryLit reason = lit;
  if (lit.negative()) {
    if (op == Op::LEQ) {
      // The negation of lhs <= rhs is exactly lhs > rhs, so the literal itself remains the reason.
      op = Op::GT;
    } else if (cmp_values(lhs, rhs, Op::GT) == na::Truth::TRUE) {
      // A disequality implies neither strict side, so the side the model takes is chosen and its
      // own literal becomes the reason. At lhs = 4 and rhs = 1 this is the negation of lhs <= rhs;
      // the lemma then rests on that literal and not on the disequality.
      op = Op::GT;
      reason = ~na::make_literal(manager, manager->make_leq(lhs, rhs));
    } else {
      // Also reached when a side has no value or both values are equal.
      op = Op::LT;
      reason = ~na::make_literal(manager, manager->make_leq(rhs, lhs));
    }
  }
  const Term_* m1 = manager->make_number(-1);
  auto pass = [&](const Term_* side, const Term_* other, Op rel) {
    const std::vector<const Term_*> elems = get_elements(side, false);
    for (size_t i = 0; i < elems.size(); ++i) {
      // Moves the other summands across: the bound is the opposite side minus the rest of this
      // side.
      const Term_* bound = manager->make_plus(other, manager->make_times(m1, make_sum(elems, i)));
      const std::vector<const Term_*> factors = get_elements(elems[i], true);
      for (const Term_* x : factors) {
        if (is_number(x)) continue;
        // For a square, both occurrences of x yield the same entry, and the set keeps one.
        bounds[x].insert(BoundInfo{make_prod(factors, x), rel, bound, reason});
      }
    }
  };
  pass(lhs, rhs, op);
  // Seen from the right the relation turns round: x <= y gives y the lower bound x.
  pass(rhs, lhs, static_cast<Op>(la::LinearTerm::flip_op(op)));
}

}  // namespace brox
