#include "smtsolver/bv/eager/EagerBVSolverInterface.h"

#include <string>

#include "smtsolver/bv/BvEngineCommon.h"
#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/bv/eager/EagerBVModelEvaluator.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::bv::eager {

EagerBVSolverInterface::EagerBVSolverInterface(Configuration::Theory::Bv* config, TermManager* mgr,
                                               DpllSolver* dpll)
    : TheorySolver(mgr),
      config(config),
      dpll(dpll),
      clausifier(make_word_clausifier(mgr, config)),
      sink(dpll) {}

EagerBVSolverInterface::~EagerBVSolverInterface() {
  for (auto& [lit, eq] : equalities) destroy(eq);
  for (const Reported& r : reported) destroy(r.eq);
}

void EagerBVSolverInterface::set_logger(Logger* l) {
  TheorySolver::set_logger(l);
  clausifier->set_logger(l);
}

void EagerBVSolverInterface::set_termination_test(const TerminationTest* t) {
  clausifier->set_termination_test(t);
}

bool EagerBVSolverInterface::should_handle(const TermManager* mgr, const Term_* atom) {
  return is_bv_predicate(mgr, atom);
}

TheorySolver::TellAnswer EagerBVSolverInterface::tell_atom(const Term_* atom) {
  if (!should_handle(manager, atom)) {
    (*logger)("BV") << loglevel(4) << "BV:Interface - "
                    << "don't have to handle this!: " << atom->get_type()->to_str() << endlog;
    return {};
  }
  if (config->theory->config->proof_generation) {
    throw Exception("eager bv solver does not support proof generation");
  }
  mark.atom_told(atom);
  // The engine needs none of the atom's assignments (clauses tie its
  // variable to the circuit), but it must hear of the atom's retraction.
  const TellAnswer answer{true, true};
  if (clausifier->is_cached(atom)) return answer;
  blasted = true;
  const BvLit r = clausifier->bit_blast(atom, &sink);
  if (r.is_const()) {
    const TheoryLit l(atom, r.is_false());
    constant_atoms[atom] = l;
    lemmas.push_back(l);
  }
  return answer;
}

void EagerBVSolverInterface::retract_atom(const Term_* atom) {
  constant_atoms.erase(atom);
  if (!clausifier->is_cached(atom)) return;
  clausifier->retract_upto(atom);
  mark.atom_retracted(atom);
}

void EagerBVSolverInterface::notify_interface_term(const Term_* t) {
  uint64_t w = 0;
  if (!bv_sort_width(manager, t->get_type(), &w)) return;
  blasted = true;
  clausifier->notify_interface_term(t, &sink);
  // Theory combination compares interface terms on the current assignment,
  // where an eliminated bit has no value yet: such a pair would never be
  // equated although the extended model makes the terms equal.
  freeze_bits(t);
  mark.interface_term_noticed();
}

bool EagerBVSolverInterface::optimization_set(opt::OptSearch* s) {
  hint_objective_bits(*config, *clausifier, *dpll, s);
  return true;
}

void EagerBVSolverInterface::fp_bv_comb_notify_tell(const Term_* t) {
  clausifier->notify_interface_term(t, &sink);
  freeze_bits(t);
}

void EagerBVSolverInterface::fp_bv_comb_get_bits(const Term_* t, std::vector<BvLit>& out) {
  out.clear();
  clausifier->make_bits(t, out, &sink);
  for (const BvLit b : out) {
    if (!b.is_const() && !b.is_undef()) dpll->set_frozen(b.var(), true);
  }
}

void EagerBVSolverInterface::freeze_bits(const Term_* t) {
  Word bits;
  if (!clausifier->get_bits(t, bits)) return;
  for (const BvLit b : bits) {
    if (!b.is_const() && !b.is_undef()) dpll->set_frozen(b.var(), true);
  }
}

bool EagerBVSolverInterface::assume(TheoryEq* eq) {
  uint64_t w = 0;
  if (!mark.is_set() || !bv_sort_width(manager, eq->left->get_type(), &w)) return true;
  if (!check(false)) return false;
  const Term_* lhs = eq->left;
  const Term_* rhs = eq->right;
  const Term_* folded = manager->make_equal(lhs, rhs);
  if (folded == manager->true_term) {
    lemmas.push_back(TheoryLit(make_interface_equality(manager, lhs, rhs)));
    return true;
  }
  if (folded == manager->false_term) {
    pending.set(eq->new_copy());
    return false;
  }
  const Term_* q = make_interface_equality(manager, lhs, rhs);
  const Term_* p = nullptr;
  const auto it = proxies.find(q);
  if (it != proxies.end()) p = it->second;
  if (p == nullptr || dpll->proxy_var(p) < 0) {
    if (p == nullptr) {
      const Symbol* s = manager->make_unique_symbol(".bvteq" + std::to_string(q->get_id()),
                                                    manager->bool_type, q);
      p = manager->make_constant(s);
      proxies.insert({q, p});
    }
    BvLit l;
    sink.get_proxy(p, &l);
    dpll->set_frozen(l.var(), true);
    blasted = true;
    if (!clausifier->bit_blast_theory_eq(l, lhs, rhs, &sink)) {
      pending.set(eq->new_copy());
      return false;
    }
    dpll->set_decision_var(l.var(), false);
  }
  const TheoryLit pl(p);
  const auto old = equalities.find(pl);
  if (old != equalities.end()) {
    destroy(old->second);
    equalities.erase(pl);
  }
  TheoryEq* copy = eq->new_copy();
  if (sink.is_false(pl)) {
    pending.set(copy, pl);
  } else {
    equalities.insert({pl, copy});
    implied.push_back(pl);
  }
  return true;
}

bool EagerBVSolverInterface::check(bool) {
  return pending.check(sink);
}

void EagerBVSolverInterface::get_conflict(LitList& out) {
  // The core asks only after a refused check; without a pending conflict
  // there is nothing to report.
  pending.get_conflict(out);
}

TheoryLit EagerBVSolverInterface::get_next_implied() {
  while (!implied.empty()) {
    const TheoryLit l = implied.front();
    implied.pop_front();
    // The same proxy can be queued twice when an equality is assumed again
    // before it was reported; its entry went with the first report.
    const auto it = equalities.find(l);
    if (it == equalities.end()) continue;
    TheoryEq* c = it->second;
    equalities.erase(l);
    LitList& why = explanations[l];
    why.clear();
    if (!sink.is_false(l)) {
      c->explain(why, nullptr);
      reported.push_back({level, l, c});
      return l;
    }
    if (!pending.has_proxy()) pending.set(c->new_copy(), l);
    destroy(c);
    return TheoryLit();
  }
  return TheoryLit();
}

bool EagerBVSolverInterface::get_explanation(TheoryLit l, bool must, LitList& out) {
  if (!must && config->delay_propagated_eqs) return false;
  out.clear();
  const auto it = explanations.find(l);
  if (it == explanations.end()) return true;
  out.swap(it->second);
  explanations.erase(l);
  return true;
}

void EagerBVSolverInterface::retract_lemma(void* handle) {
  // Retraction comes before the atoms of a popped point are retracted:
  // whether the lemma is still owed is decided when lemmas are asked for.
  const Term_* atom = static_cast<const Term_*>(handle);
  if (constant_atoms.contains(atom)) renew.push_back(atom);
}

bool EagerBVSolverInterface::has_lemmas() {
  for (const Term_* atom : renew) {
    const auto it = constant_atoms.find(atom);
    if (it != constant_atoms.end()) lemmas.push_back(it->second);
  }
  renew.clear();
  return !lemmas.empty();
}

TheorySolver::LemmaInfo EagerBVSolverInterface::get_lemma(LitList& out) {
  const TheoryLit l = lemmas.front();
  lemmas.pop_front();
  out.assign(1, l);
  LemmaInfo info;
  info.handle = const_cast<Term_*>(l.atom());
  info.flags = 1;
  return info;
}

proof::Proof* EagerBVSolverInterface::get_lemma_proof(void*) {
  throw Exception("EagerBVSolverInterface does not support proof generation");
}

void EagerBVSolverInterface::cancel_until(int32_t to) {
  if (level > to) {
    implied.clear();
    pending.clear();
    // An equality the other solvers still hold stays implied: one derived
    // on a backtrack point's level is reported only on the top one (the
    // search takes no implications below it), and its origin does not tell
    // it again when the search leaves that level. The others are gone.
    // Only whether each still holds is asked here, on every backtrack: the
    // explanation is built when the search asks for it.
    std::vector<TheoryLit> gone;
    for (auto& [lit, eq] : equalities) {
      if (eq->holds()) {
        implied.push_back(lit);
      } else {
        gone.push_back(lit);
      }
    }
    for (const TheoryLit& l : gone) {
      destroy(equalities[l]);
      equalities.erase(l);
    }
    size_t kept = 0;
    for (const Reported& r : reported) {
      if (r.level <= to) {
        reported[kept++] = r;
      } else if (!equalities.contains(r.lit) && r.eq->holds()) {
        equalities.insert({r.lit, r.eq});
        implied.push_back(r.lit);
      } else {
        destroy(r.eq);
      }
    }
    reported.resize(kept);
  }
  level = to;
}

void EagerBVSolverInterface::build_model() {
  if (blasted) dpll->build_model();
}

const Term_* EagerBVSolverInterface::evaluate(const Term_* t, bool recurse, bool from_model) {
  EagerBVModelEvaluator eval(manager, clausifier.get(), &sink);
  return eval(t, recurse, from_model, false);
}

const Term_* EagerBVSolverInterface::get_model_value(const Term_* t) {
  return evaluate(t, true, true);
}

int32_t EagerBVSolverInterface::equal_in_model(const Term_* a, const Term_* b) {
  return compare_model_values(manager, evaluate(a, true, false), evaluate(b, true, false));
}

int32_t EagerBVSolverInterface::get_model_value_hint(const Term_* t) {
  uint64_t w = 0;
  Word bits;
  if (!bv_sort_width(manager, t->get_type(), &w) || !clausifier->get_bits(t, bits)) return -1;
  int32_t hint = 0;
  for (const BvLit b : bits) {
    if (b.is_const() || b.is_undef() || b.var() >= dpll->next_var()) continue;
    hint = std::max(hint, dpll->level_of(b.var()));
  }
  return hint;
}

bool EagerBVSolverInterface::is_alien(const Term_* t) {
  if (manager->get_tag(t->get_symbol()) == SymbolTag::EQ) {
    return is_alien(t->get_child(0)) || is_alien(t->get_child(1));
  }
  return is_alien_to_bv(manager, t);
}

}  // namespace brox::bv::eager
