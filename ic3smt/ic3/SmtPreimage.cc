#include "ic3smt/ic3/SmtPreimage.h"

#include <algorithm>

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

SmtPreimage::SmtPreimage(ModelManager* mm, OptionsManager* om)
    : mm(mm), om(om), int_model((mm->get_features() & FEAT_INT) != 0) {}

SmtPreimage::~SmtPreimage() = default;

void SmtPreimage::initialize() {
  om->quendleopts(OptionsManager::QELIM).config.copy_to(config);
  config.model_generation = true;
  elim_vars = mm->inputs();
  for (const Term_* v : mm->statevars()) elim_vars.push_back(mm->next(v));
  std::sort(elim_vars.begin(), elim_vars.end(), term_lt);
  env = std::make_unique<Environment>(config, mm->get_term_manager(), false);
}

int SmtPreimage::get_fmelim_pivot_limit() const {
  return om->ic3smt.preimage_qelim_maxpivots;
}

const Term_* SmtPreimage::cube2term(const Cube& cube, bool split) {
  TermManager* tm = mm->get_term_manager();
  const Term_* r = tm->true_term;
  for (TheoryLit l : cube) {
    const Term_* a = l.atom();
    if (split && l.negative() && tm->equality_symbol_set.contains(a->get_symbol())) {
      const Term_* x = a->get_child(0);
      const Term_* y = a->get_child(1);
      r = tm->make_and(
          r, tm->make_or(tm->make_not(tm->make_leq(x, y)), tm->make_not(tm->make_leq(y, x))));
      continue;
    }
    r = tm->make_and(r, lit_term(tm, l));
  }
  return r;
}

bool SmtPreimage::conj2cube(const Term_* t, Cube& out) {
  return cube_of_conjunction(mm->get_term_manager(), t, out);
}

void SmtPreimage::get_model_map(hsh::HashMap<const Term_*, const Term_*>& map,
                                bool with_state_vars) {
  if (with_state_vars) {
    for (const Term_* v : mm->statevars()) map[v] = env->get_model_value(v);
  }
  for (const Term_* v : elim_vars) map[v] = env->get_model_value(v);
}

// The solver's quantifier elimination (virtual term substitution for
// integers or when asked, Fourier-Motzkin otherwise) is not part of this
// build yet: every projection falls back to the concrete state.
bool SmtPreimage::eliminate(const Term_*, Cube&) {
  return false;
}

void SmtPreimage::concrete_state(Cube& out) {
  TermManager* tm = mm->get_term_manager();
  env->check();
  for (const Term_* v : mm->statevars()) {
    const Term_* value = env->get_model_value(v);
    if (value == nullptr) continue;
    if (v->get_type() == tm->bool_type) {
      out.emplace_back(v, value == tm->false_term);
    } else {
      out.emplace_back(tm->make_leq(v, value));
      out.emplace_back(tm->make_leq(value, v));
    }
  }
}

void SmtPreimage::operator()(const Cube& p, const Cube& t, const Cube& s, Cube& out) {
  if (!env) initialize();
  out.clear();
  env->push_backtrack_point();
  struct Pop {
    Environment* e;
    ~Pop() { e->pop_backtrack_point(); }
  } pop{env.get()};
  TermManager* tm = mm->get_term_manager();
  const bool qelim = om->ic3smt.preimage_use_qelim;
  const bool split =
      !(qelim && (om->ic3smt.preimage_use_vts || int_model)) && om->ic3smt.preimage_diseq_mode == 0;
  const Term_* f =
      tm->make_and(cube2term(p, split), tm->make_and(cube2term(t, split), cube2term(s, split)));
  env->assert_formula(f);
  if (qelim && eliminate(f, out)) return;
  out.clear();
  concrete_state(out);
}

}  // namespace brox::ic3
