#include "smtsolver/fp/FpBvEagerSolver.h"

#include <string>

#include "smtsolver/bv/BvEngineCommon.h"
#include "smtsolver/bv/eager/EagerBVModelEvaluator.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/fp/FpTermHelpers.h"

namespace brox::fp {

using bv::BvLit;

namespace {

bool has_fp_or_rounding_sort(const TermManager* mgr, const Term_* t) {
  return mgr->get_fp_format(t->get_type()) != nullptr ||
         t->get_type() == mgr->get_fprounding_type();
}

}  // namespace

FpBvEagerSolver::FpBvEagerSolver(Configuration::Theory::Fp* config, TermManager* mgr,
                                 DpllSolver* dpll)
    : TheorySolver(mgr), config(config), dpll(dpll), sink(dpll) {
  // Every bit the clausifier needs is a fresh search variable: the inner
  // manager's atoms are not the search's.
  sink.enable_proxy(false);
  // The encoder makes the rounding-mode constants of the outer manager;
  // made here, they take the places among its terms they would have taken
  // had the encoder been made with the solver.
  manager->make_fprounding_even();
  manager->make_fprounding_zero();
  manager->make_fprounding_plus_inf();
  manager->make_fprounding_minus_inf();
}

// Built at the first floating-point term, not with the solver: the inner
// term manager and its simplifier are most of what an environment costs to
// make and to destroy, and most environments never see such a term. Nothing
// here reaches the search (the word of true is the constant bit), so the
// engine is the one the constructor would have made, brought to the open
// backtrack points.
void FpBvEagerSolver::build_inner() {
  if (encoder != nullptr) return;
  inner_manager = std::make_unique<TermManager>();
  inner_simplifier = std::make_unique<StdTermSimplifier>(inner_manager.get());
  encoder = std::make_unique<FpBvEncoder>(manager, inner_manager.get(), config);
  inner_manager->simplifier = inner_simplifier.get();
  inner_manager->simplify_enabled = true;
  clausifier = bv::make_word_clausifier(inner_manager.get(), &config->bv);
  encoder->set_logger(logger);
  if (!owns_logger) clausifier->set_logger(logger);
  if (termination_test != nullptr) {
    clausifier->set_termination_test(termination_test);
    encoder->set_termination_test(termination_test);
  }
  const BvLit top = clausifier->bit_blast(inner_manager->true_term, &sink);
  sink.add({top});
  for (size_t i = 0; i < encoder_marks.size(); ++i) clausifier->push_backtrack_point();
}

FpBvEagerSolver::~FpBvEagerSolver() {
  for (auto& entry : implied_eqs) destroy(entry.second);
  // The clausifier and the encoder refer to the inner manager.
  clausifier.reset();
  encoder.reset();
}

void FpBvEagerSolver::set_logger(Logger* l) {
  TheorySolver::set_logger(l);
  if (encoder == nullptr) return;
  clausifier->set_logger(l);
  encoder->set_logger(l);
}

void FpBvEagerSolver::set_termination_test(const TerminationTest* t) {
  TheorySolver::set_termination_test(t);
  if (encoder == nullptr) return;
  clausifier->set_termination_test(t);
  encoder->set_termination_test(t);
}

bool FpBvEagerSolver::should_handle(const Term_* atom) const {
  return fp::should_handle(manager, atom);
}

bool FpBvEagerSolver::is_alien(const Term_* t) {
  return fp::is_alien(manager, t);
}

void FpBvEagerSolver::assert_side_constraints(const TermList& side) {
  for (const Term_* c : side) {
    if (clausifier->is_cached(c)) continue;
    sink.add({clausifier->bit_blast(c, &sink)});
  }
}

void FpBvEagerSolver::share_new_bv_terms() {
  TermList fresh;
  if (!encoder->get_new_bv_terms(fresh)) return;
  // A bit-vector term the encoder replaced by a fresh variable is tied to
  // the bit-vector solver's bits only through the combination; without it
  // the two solvers would decide that term independently.
  if (combination == nullptr) {
    throw Exception("FP<->BV combination unsupported by the current configuration");
  }
  std::vector<BvLit> bits;
  for (const Term_* u : fresh) {
    combination->tell_term(u);
    const Term_* e = encoder->get_cached(u);
    encoding_origin[e] = u;
    combination->get_bits(u, bits);
    clausifier->set_bits(e, &sink, bits);
  }
}

const Term_* FpBvEagerSolver::encode(const Term_* t) {
  build_inner();
  TermList side;
  const Term_* e = encoder->get_bv_encoding(t, &side);
  encoding_origin[e] = t;
  share_new_bv_terms();
  assert_side_constraints(side);
  return e;
}

TheorySolver::TellAnswer FpBvEagerSolver::tell_atom(const Term_* atom) {
  if (!should_handle(atom)) {
    (*logger)("FP") << loglevel(4) << "FP:BV - "
                    << "don't have to handle this!: " << atom->get_type()->to_str() << endlog;
    return {};
  }
  if (config->theory->config->proof_generation) {
    throw Exception("eager fp solver does not support proof generation");
  }
  current_atom = atom;
  int32_t v = 0;
  dpll->make_proxy(atom, v);
  const BvLit lit = BvLit::of_var(v);
  const Term_* e = encode(atom);
  const BvLit a = clausifier->bit_blast(e, &sink);
  sink.add({lit, -a});
  sink.add({-lit, a});
  current_atom = nullptr;
  return {true, true};
}

void FpBvEagerSolver::retract_atom(const Term_* atom) {
  (*logger)("FP") << loglevel(4) << "FP:BV - "
                  << "retract_atom: " << atom->to_str() << endlog;
  if (encoder == nullptr || encoder->get_cached(atom) == nullptr) return;
  current_atom = nullptr;
  if (atom == interface_anchor_atom) {
    has_interface_terms = false;
    interface_anchor_atom = nullptr;
  }
  // The encoding itself stays: an atom's encoding may be shared with atoms
  // told before it, whose clauses the search keeps. The backtrack point
  // being popped rolls the encoder and the clausifier back together.
}

void FpBvEagerSolver::push_backtrack_point() {
  // Unbuilt, the encoder's trail is empty; build_inner opens the points.
  if (encoder != nullptr) clausifier->push_backtrack_point();
  encoder_marks.push_back(encoder != nullptr ? encoder->encode_trail.size() : 0);
  if (combination != nullptr) combination->push_backtrack_point();
}

void FpBvEagerSolver::pop_backtrack_point() {
  if (combination != nullptr) combination->pop_backtrack_point();
  if (encoder == nullptr) {
    encoder_marks.pop_back();
    return;
  }
  clausifier->pop_backtrack_point();
  // The clausifier forgets the words made since the point and the search
  // drops their clauses, side constraints included; an encoding kept past
  // the point would come back without its side constraints.
  const size_t mark = encoder_marks.back();
  encoder_marks.pop_back();
  encoder->retract_to(mark);
}

void FpBvEagerSolver::cancel_until(int32_t level) {
  if (level < decision_level) {
    implied_queue.clear();
    conflict.clear();
  }
  decision_level = level;
}

bool FpBvEagerSolver::do_tell_teq(const Term_* eq, BvLit lit) {
  const Term_* e = encode(eq);
  if (e == inner_manager->false_term) return false;
  if (e == inner_manager->true_term) return true;
  if (!clausifier->is_cached(e) && inner_manager->get_tag(e->get_symbol()) == SymbolTag::EQ) {
    return clausifier->bit_blast_theory_eq(lit, e->get_child(0), e->get_child(1), &sink);
  }
  // An encoding the clausifier already knows (the same equality told as an
  // atom, say) still has to be tied to the proxy's literal.
  const BvLit a = clausifier->bit_blast(e, &sink);
  sink.add({lit, -a});
  sink.add({-lit, a});
  return true;
}

bool FpBvEagerSolver::assume(TheoryEq* eq) {
  if (!has_interface_terms) return true;
  const Term_* x = eq->left;
  const Term_* y = eq->right;
  if (!has_fp_or_rounding_sort(manager, x)) {
    (*logger)("FP") << loglevel(4) << "FP:BV - "
                    << "not my problem .." << endlog;
    return true;
  }
  if (!check(false)) return false;
  (*logger)("FP") << loglevel(4) << "FP:BV - "
                  << "Asserting theory eq: " << x->get_id() << " = " << y->get_id() << endlog;
  const Term_* e = make_interface_equality(manager, x, y);
  if (e == manager->true_term) return true;
  if (e == manager->false_term) {
    conflict.set(eq->new_copy());
    return false;
  }
  const Term_* p = nullptr;
  if (auto it = teq_proxies.find(e); it != teq_proxies.end()) p = it->second;
  if (p == nullptr || dpll->proxy_var(p) < 0) {
    if (p == nullptr) {
      const Symbol* s = manager->make_unique_symbol(".fpteq" + std::to_string(e->get_id()),
                                                    manager->bool_type, e);
      p = manager->make_constant(s);
      teq_proxies.insert({e, p});
    }
    int32_t v = 0;
    dpll->make_proxy(p, v);
    dpll->set_frozen(v, true);
    if (!do_tell_teq(e, BvLit::of_var(v))) {
      conflict.set(eq->new_copy());
      return false;
    }
    dpll->set_decision_var(v, false);
  }
  const TheoryLit pl(p);
  if (auto old = implied_eqs.find(pl); old != implied_eqs.end()) {
    destroy(old->second);
    implied_eqs.erase(pl);
  }
  const int32_t v = dpll->proxy_var(p);
  const int value = sink.value(v, false);
  if (value == 2) {
    implied_eqs.insert({pl, eq->new_copy()});
    implied_queue.push_back(pl);
  } else if (value == 1) {
    conflict.set(eq->new_copy(), pl);
  }
  return true;
}

bool FpBvEagerSolver::check(bool) {
  return conflict.check(sink);
}

void FpBvEagerSolver::get_conflict(LitList& out) {
  conflict.get_conflict(out);
}

TheoryLit FpBvEagerSolver::get_next_implied() {
  while (!implied_queue.empty()) {
    const TheoryLit l = implied_queue.front();
    implied_queue.pop_front();
    // A proxy queued twice lost its entry with the first report.
    const auto it = implied_eqs.find(l);
    if (it == implied_eqs.end()) continue;
    TheoryEq* q = it->second;
    implied_eqs.erase(l);
    LitList& why = explanations[l];
    why.clear();
    TheoryLit result;
    if (sink.is_false(l)) {
      if (!conflict.is_set()) conflict.set(q->new_copy(), l);
    } else {
      q->explain(why, nullptr);
      result = l;
    }
    destroy(q);
    return result;
  }
  return TheoryLit();
}

bool FpBvEagerSolver::get_explanation(TheoryLit l, bool must, LitList& out) {
  if (!must && config->bv.delay_propagated_eqs) return false;
  out.clear();
  const auto it = explanations.find(l);
  if (it == explanations.end()) return true;
  out.swap(it->second);
  explanations.erase(l);
  return true;
}

void FpBvEagerSolver::notify_interface_term(const Term_* t) {
  if (manager->get_fp_format(t->get_type()) == nullptr) return;
  const Term_* e = encode(t);
  clausifier->notify_interface_term(e, &sink);
  bv::Word bits;
  // Theory combination compares interface terms on the current assignment,
  // where a bit eliminated by the search would have no value.
  if (clausifier->get_bits(e, bits)) {
    for (const BvLit b : bits) {
      if (!b.is_const() && !b.is_undef()) dpll->set_frozen(b.var(), true);
    }
  }
  if (!has_interface_terms) {
    has_interface_terms = true;
    interface_anchor_atom = current_atom;
  }
}

void FpBvEagerSolver::build_model() {
  if (!encoding_origin.empty()) dpll->build_model();
}

const Term_* FpBvEagerSolver::encoded_value(const Term_* t, bool from_model) {
  if (encoder == nullptr) return nullptr;
  const Term_* e = encoder->get_cached(t);
  if (e == nullptr) return nullptr;
  bv::eager::EagerBVModelEvaluator eval(inner_manager.get(), clausifier.get(), &sink);
  const Term_* v = eval(e, true, from_model, false);
  if (v == nullptr || !inner_manager->number_values.contains(v->get_symbol())) return nullptr;
  return v;
}

const Term_* FpBvEagerSolver::get_model_value(const Term_* t) {
  if (const auto* f = manager->get_fp_format(t->get_type())) {
    const Term_* v = encoded_value(t, true);
    if (v == nullptr) return nullptr;
    const QNumber& bits = inner_manager->number_values.find(v->get_symbol())->second;
    return manager->make_fp_bits_number(bits, f->exp_width, f->mant_width);
  }
  if (t->get_type() != manager->get_fprounding_type()) return nullptr;
  const Term_* v = encoded_value(t, true);
  if (v == nullptr) return nullptr;
  const Term_* modes[] = {manager->make_fprounding_even(), manager->make_fprounding_zero(),
                          manager->make_fprounding_plus_inf(),
                          manager->make_fprounding_minus_inf()};
  for (const Term_* m : modes) {
    if (encoder->get_cached(m) == v) return m;
  }
  return nullptr;
}

int32_t FpBvEagerSolver::equal_in_model(const Term_* a, const Term_* b) {
  const Term_* va = encoded_value(a, false);
  if (va == nullptr) return 2;
  const Term_* vb = encoded_value(b, false);
  if (vb == nullptr) return 2;
  return va == vb ? 0 : 1;
}

void FpBvEagerSolver::fp_bv_comb_notify_tell(const Term_* t) {
  const Term_* e = encode(t);
  clausifier->notify_interface_term(e, &sink);
}

void FpBvEagerSolver::fp_bv_comb_get_bits(const Term_* t, std::vector<BvLit>& out) {
  out.clear();
  if (encoder == nullptr) return;
  const Term_* e = encoder->get_cached(t);
  if (e == nullptr || !clausifier->make_bits(e, out, &sink)) return;
  // The other solver's clauses use these bits from now on.
  for (const BvLit b : out) {
    if (!b.is_const() && !b.is_undef()) dpll->set_frozen(b.var(), true);
  }
}

}  // namespace brox::fp
