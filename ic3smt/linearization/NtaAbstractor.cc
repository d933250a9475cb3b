/*
 * Replaces sin, exp, log and pi in a transition system by symbols of its own, and ties cos, tan
 * and log to them by axioms. init() runs the whole conversion: it joins the axioms to each
 * formula, abstracts the result, defines the names given to nested arguments, and then adds pi and
 * the shifted sines. abstract() hands new names over through fresh_definitions, which init() must
 * turn into equations, and its cache makes equal subterms share one image. conc() maps the symbols
 * back to the true functions.
 */
#include "ic3smt/linearization/NtaAbstractor.h"

#include <string>

#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/linearization/PiAxioms.h"
#include "ic3smt/linearization/SinAxioms.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::ic3 {

namespace {

bool has_state_pair(const TransitionSystem& ts, const Term_* cur, const Term_* next) {
  for (const auto& [c, n] : ts.statevars) {
    if (c == cur && n == next) return true;
  }
  return false;
}

}  // namespace

NtaAbstractor::NtaAbstractor(Logger* logger, OptionsManager* options, ModelManager* model)
    : logger(logger), options(options), term_manager(model->get_term_manager()) {
  TermManager* tm = term_manager;
  const DataType* unary = tm->get_function_type({tm->rat_type}, tm->rat_type);
  fexp_symbol = tm->make_symbol(".{fexp}", unary);
  flog_symbol = tm->make_symbol(".{flog}", unary);
  fsin_symbol = tm->make_symbol(".{fsin}", unary);
  pi_symbol = tm->make_symbol(".{pi}", tm->rat_type);
  // pi has a next-state partner because it may become a state variable, which add_pi then holds
  // constant.
  pi_next_symbol = model->aux_var(".{next}", tm->make_constant(pi_symbol))->get_symbol();
  cos_symbol = model->get_cos_symbol();
  tan_symbol = model->get_tan_symbol();
}

NtaAbstractor::~NtaAbstractor() = default;

// Expresses cos x as sin(x + pi/2), with the abstract sine and the abstract pi.
const Term_* NtaAbstractor::shifted_sine(const Term_* x) const {
  TermManager* tm = term_manager;
  const Term_* half_pi =
      tm->make_times(tm->make_constant(pi_symbol), tm->make_number(QNumber(1, 2)));
  return tm->make_term(fsin_symbol, {tm->make_plus(x, half_pi)});
}

// States tan x = sin x / cos x as cos x · tan x = sin x, which avoids a division. It says
// something about tan x only where cos x is not zero, so the caller adds that case.
const Term_* NtaAbstractor::tan_quotient(const Term_* tan_x) const {
  TermManager* tm = term_manager;
  const Term_* x = tan_x->get_child(0);
  return tm->make_equal(tm->make_times(shifted_sine(x), tan_x), tm->make_term(fsin_symbol, {x}));
}

// Collects one conjunction of axioms for the cos, tan and log terms in t, or true if there are
// none. The axioms still hold original functions within their arguments, so the result has to pass
// through abstract() together with t.
const Term_* NtaAbstractor::get_rewrite_axioms(const Term_* t) {
  TermManager* tm = term_manager;
  const Term_* zero = tm->make_number(0);
  const Term_* result = tm->true_term;
  struct Callback {
    NtaAbstractor* owner;
    const Term_* zero;
    const Term_*& result;
    VisitResult visit(const Term_* s, bool pre) {
      // Acts only on the visit after the children; acting on both visits would add each axiom
      // twice.
      if (pre) return PROCEED;
      TermManager* tm = owner->term_manager;
      const Symbol* f = s->get_symbol();
      const Term_* axiom = nullptr;
      if (f == owner->cos_symbol || f == owner->tan_symbol) {
        const Term_* x = s->get_child(0);
        const Term_* shifted = owner->shifted_sine(x);
        if (f == owner->cos_symbol) {
          axiom = tm->make_equal(s, shifted);
        } else {
          axiom = tm->make_or(tm->make_equal(shifted, zero), owner->tan_quotient(s));
        }
      } else if (f == tm->log_symbol) {
        const Term_* x = s->get_child(0);
        const Term_* inverse = tm->make_equal(tm->make_term(owner->fexp_symbol, {s}), x);
        // Reads x <= 0 or exp(log x) = x, the two negations cancelling out. For x <= 0 the value
        // of log x is left open.
        axiom = tm->make_or(tm->make_not(tm->make_not(tm->make_leq(x, zero))), inverse);
      }
      if (axiom != nullptr) result = tm->make_and(result, axiom);
      return PROCEED;
    }
  } cb{this, zero, result};
  TermVisitor<Callback> visitor(cb, true);
  visitor.visit(t, true);
  return result;
}

const Term_* NtaAbstractor::abstract(const Term_* t) {
  // A hit returns the earlier image with any names in it, and records no new definition for them.
  // Their equations must therefore have been taken up after the first call.
  if (const auto it = abstraction_cache.find(t); it != abstraction_cache.end()) return it->second;
  Logger& log = (*logger)("IC3");
  log << loglevel(5) << "[abstract:" << __LINE__
      << "] NtaAbstractor -- Abstracting term : " << outterm(term_manager, t) << endlog;
  TermManager* tm = term_manager;
  const Term_* image = rebuild(
      t, abstraction_cache, &marks,
      [&](const Term_* s, const TermList& args, bool changed) -> const Term_* {
        const Symbol* f = s->get_symbol();
        if (f == tm->pi_symbol) return tm->make_constant(pi_symbol);
        if (f != tm->sin_symbol && f != tm->exp_symbol && f != tm->log_symbol) {
          return changed ? tm->make_term(f, args) : s;
        }
        const Term_* a = args[0];
        // An argument that itself holds an abstract sine, exponential or pi gets a name, which
        // keeps these functions from nesting. For sin(exp(x)) the inner term is already fexp(x) at
        // this point; a new w is recorded as equal to it, and the image is fsin(w).
        if (contains_fun(tm, a, fsin_symbol) || contains_var(tm, a, pi_symbol) ||
            contains_fun(tm, a, fexp_symbol)) {
          const Term_* w = tm->make_constant(tm->make_unique_symbol("tran_fun_arg", tm->rat_type));
          fresh_definitions.emplace_back(w, a);
          a = w;
        }
        const Symbol* g = f == tm->sin_symbol   ? fsin_symbol
                          : f == tm->exp_symbol ? fexp_symbol
                                                : flog_symbol;
        return tm->make_term(g, {a});
      });
  log << loglevel(5) << "[abstract:" << __LINE__
      << "] NtaAbstractor -- Abstracted term : " << outterm(term_manager, image) << endlog;
  return image;
}

// Names made for nested arguments stay in the result as they are; what they stand for is kept in
// argument_definitions.
const Term_* NtaAbstractor::conc(const Term_* t) {
  TermManager* tm = term_manager;
  std::vector<bool> own_marks;
  return rebuild(t, concretization_cache, &own_marks,
                 [&](const Term_* s, const TermList& args, bool changed) -> const Term_* {
                   const Symbol* f = s->get_symbol();
                   if (f == fexp_symbol) return tm->make_exp(args[0]);
                   if (f == fsin_symbol) return tm->make_sin(args[0]);
                   if (f == flog_symbol) return tm->make_log(args[0]);
                   if (f == pi_symbol) return tm->make_pi();
                   // Other applications (products, divisions, cos, tan, the
                   // user's functions) come back as they are.
                   if (!changed || tm->is_uninterpreted_function(f)) return s;
                   return tm->make_term(f, args);
                 });
}

// A sine alone is enough to need pi, because the shift axioms for sines are stated with it.
bool NtaAbstractor::mentions_sin_or_pi(const Term_* t) {
  return contains_fun(term_manager, t, fsin_symbol) || contains_var(term_manager, t, pi_symbol);
}

void NtaAbstractor::init(const TransitionSystem* ts, const ModelManager* mm) {
  TermManager* tm = term_manager;
  fresh_definitions.clear();
  sin_shift_map.clear();
  argument_definitions.clear();
  abstraction_cache.clear();
  concrete_ts = ts;
  // Without transcendental functions a plain copy will do, and neither pi nor shift variables are
  // added.
  if ((mm->get_features() & FEAT_TRAN) == 0) {
    abstract_ts = std::make_unique<TransitionSystem>(*ts);
    return;
  }
  TermList from, to;
  abstract_ts = cleared_copy(*ts, from, to);
  TransitionSystem& a = *abstract_ts;

  // Copies the pending definitions into the map that outlasts them, as fresh_definitions is
  // emptied again before init() ends.
  const auto record = [&] {
    for (const auto& [w, d] : fresh_definitions) argument_definitions[w] = d;
  };
  a.add_init(abstract(tm->make_and(ts->init, get_rewrite_axioms(ts->init))));
  record();
  define_fresh_state_vars(tm, &a, fresh_definitions, from, to);
  bool needs_pi = mentions_sin_or_pi(a.init);
  for (const Property& p : ts->properties) {
    const Term_* f = p.formula;
    // In a property the axioms are an assumption, so the form is "not axioms, or f". Joining them
    // with "and", as for init and trans, would make them part of what has to be proved.
    const Term_* image = abstract(tm->make_or(tm->make_not(get_rewrite_axioms(f)), f));
    record();
    define_fresh_state_vars(tm, &a, fresh_definitions, from, to);
    a.add_property(image, p.property_kind);
    needs_pi = needs_pi || mentions_sin_or_pi(image);
  }
  a.add_trans(abstract(tm->make_and(get_rewrite_axioms(ts->trans), ts->trans)));
  record();
  // Names first made for the transition relation get their equation there only and do not become
  // state variables.
  for (const auto& [w, d] : fresh_definitions) a.add_trans(tm->make_equal(w, d));
  fresh_definitions.clear();
  needs_pi = needs_pi || mentions_sin_or_pi(a.trans);
  for (const Term_* p : ts->predicates) {
    const Term_* image = abstract(p);
    needs_pi = needs_pi || mentions_sin_or_pi(image);
    a.add_predicate(image);
  }
  for (const auto& [idx, bound] : ts->kzeno_bounds) {
    const Term_* image = abstract(bound);
    needs_pi = needs_pi || mentions_sin_or_pi(image);
    a.add_kzeno_bound(idx, image);
  }
  fresh_definitions.clear();
  // Has to wait until init, properties, trans, predicates and bounds have all been scanned, since
  // a sine in any of them calls for pi.
  if (needs_pi) add_pi();

  const Term_* pi = tm->make_constant(pi_symbol);
  if (has_state_pair(a, pi, tm->make_constant(pi_next_symbol))) {
    PiAxioms axioms(logger, tm, pi_symbol);
    const LemmaVector bounds = axioms.make_initial_axioms(pi);
    (*logger)("IC3") << loglevel(5) << "[init:" << __LINE__
                     << "] NtaAbstractor -- Adding pi initial bounds " << outtermlist(tm, &bounds)
                     << endlog;
    for (const Term_* b : bounds) a.add_init(b);
  }
  // Comes last because it reads the finished formulas and the full list of state variables, pi
  // included, to build its current-to-next substitution.
  add_shift_vars();
}

void NtaAbstractor::add_pi() {
  TermManager* tm = term_manager;
  const Term_* pi = tm->make_constant(pi_symbol);
  const Term_* next = tm->make_constant(pi_next_symbol);
  if (!has_state_pair(*abstract_ts, pi, next)) abstract_ts->add_state_var(pi, next);
  // Without this equation each step could choose its own value for pi within the bounds.
  const Term_* e = tm->make_equal(pi, next);
  (*logger)("IC3") << loglevel(5) << "[add_pi:" << __LINE__
                   << "] NtaAbstractor -- Adding constraint that pi does not change : "
                   << outterm(tm, e) << endlog;
  abstract_ts->add_trans(e);
}

// With a next-state partner, the pair also joins from and to, so later substitutions carry the new
// variable forward as well. The map's size numbers the name, and each twin is entered in the map
// after its variable is made.
const Term_* NtaAbstractor::shift_var(bool with_next, TermList& from, TermList& to) {
  TermManager* tm = term_manager;
  const std::string name = ".sin_shift_v_" + std::to_string(sin_shift_map.size());
  const Term_* v = tm->make_constant(tm->make_unique_symbol(name, tm->rat_type));
  if (with_next) {
    const Term_* next = tm->make_constant(tm->make_unique_symbol(name + ".next", tm->rat_type));
    abstract_ts->add_state_var(v, next);
    from.push_back(v);
    to.push_back(next);
  }
  return v;
}

void NtaAbstractor::add_shift_vars() {
  TermManager* tm = term_manager;
  TransitionSystem& a = *abstract_ts;
  TermList from, to;
  for (const auto& [cur, next] : a.statevars) {
    from.push_back(cur);
    to.push_back(next);
  }
  SinAxioms axioms(logger, tm, fsin_symbol, pi_symbol);
  Logger& log = (*logger)("IC3");

  // Sines in init and in properties speak about single states, so their twins must be state
  // variables.
  TermList sins = get_fsins(a.init);
  for (const Property& p : a.properties) {
    const TermList more = get_fsins(p.formula);
    sins.insert(sins.end(), more.begin(), more.end());
  }
  for (const Term_* s : sins) {
    if (sin_shift_map.contains(s)) continue;
    const Term_* twin = tm->make_term(fsin_symbol, {shift_var(true, from, to)});
    sin_shift_map[s] = twin;
    const LemmaVector inv = axioms.make_shift_invariant(s, twin);
    log << loglevel(5) << "[add_shift_vars:" << __LINE__
        << "] NtaAbstractor -- Adding fsin shift invariant in init: " << outtermlist(tm, &inv)
        << endlog;
    // The invariant has to hold in every state: init covers the first one, and trans states it for
    // both ends of a step. An invariant over x and v is thus repeated over x' and v', which relies
    // on shift_var having added v to from and to beforehand.
    for (const Term_* i : inv) {
      a.add_init(i);
      a.add_trans(i);
      a.add_trans(tm->substitute(i, from, to));
    }
  }

  // Taken after the loop above has extended trans, so the sines in those next-state invariants are
  // found too. It is a snapshot, so what is added below is not scanned again.
  const TermList trans_sins = get_fsins(a.trans);
  for (const Term_* s : trans_sins) {
    if (sin_shift_map.contains(s)) continue;
    // A sine that occurs only in trans matters within one step, so its shift variable gets no
    // next-state partner.
    sin_shift_map[s] = tm->make_term(fsin_symbol, {shift_var(false, from, to)});
  }
  for (const Term_* s : trans_sins) {
    // The lookup needs no check, as the loop above has given every sine in the list a twin. Sines
    // paired earlier for init or a property are included here as well.
    const LemmaVector inv = axioms.make_shift_invariant(s, sin_shift_map.find(s)->second);
    log << loglevel(5) << "[add_shift_vars:" << __LINE__
        << "] NtaAbstractor -- Adding fsin shift invariant in trans: " << outtermlist(tm, &inv)
        << endlog;
    for (const Term_* i : inv) a.add_trans(i);
  }
}

}  // namespace brox::ic3
