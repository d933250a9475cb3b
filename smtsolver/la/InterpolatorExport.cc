// Arithmetic proofs in the external format of named rules.
#include <vector>

#include "smtsolver/la/Interpolator.h"
#include "smtsolver/la/ItpMapper.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/proofs/ProofManager.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::la {

// Rewrites a proof bottom-up into nodes with rule names, using an explicit stack and the proof
// manager's cache as the record of finished nodes. A node stays on the stack until its premises
// are cached; it is then built from them, popped and stored, so shared subproofs are translated
// once. An unsupported rule, a missing premise or a constraint without a literal gives a null
// result for the whole proof. Branch atoms are registered on the way down, before the subproofs
// that may mention them are translated.
ExternalProof* Interpolator::get_external_proof(ProofManager* pm, proof::Proof* root) {
  in_bb_proof = dynamic_cast<laz::LaZInternalBBProof*>(root) != nullptr;
  TermManager* m = term_manager;
  // Private signal for "not expressible": it is caught below and becomes a null result, while
  // other exceptions pass through to the caller.
  struct Failed {};
  auto leaf = [pm](const Term_* t) { return pm->get_term_proof(t); };
  auto num = [&](const QNumber& q) { return leaf(m->make_number(q)); };
  auto lit_of = [&](int id) {
    const TheoryLit l = lookup_lit(id);
    if (l.empty()) throw Failed{};
    return l;
  };
  auto node = [pm](const char* rule, const std::vector<ExternalProof*>& children) {
    return pm->new_ExternalProof(rule, children.size(), children.data());
  };
  std::vector<proof::Proof*> stack{root};
  try {
    while (!stack.empty()) {
      proof::Proof* p = stack.back();
      if (p == nullptr) throw Failed{};
      // A node can be on the stack twice, for instance when both premises of a combination are the
      // same proof; the second visit ends here.
      if (pm->find_in_cache(p) != nullptr) {
        stack.pop_back();
        continue;
      }
      auto cached = [pm](proof::Proof* q) { return pm->find_in_cache(q); };
      ExternalProof* made = nullptr;
      if (auto* h = dynamic_cast<LaHyp*>(p)) {
        const Term_* t = lit_term(lit_of(h->constraint));
        // Side 0 needs only the literal. Any other side is written out as the first child, so side
        // -1 gives la-hyp-eq with -1 and then the literal.
        made = h->side == 0 ? node("la-hyp", {leaf(t)})
                            : node("la-hyp-eq", {num(QNumber(h->side)), leaf(t)});
      } else if (auto* c = dynamic_cast<LaComb*>(p)) {
        // Only missing premises are pushed, and the node is left beneath them to be visited again.
        if (cached(c->p1) == nullptr || cached(c->p2) == nullptr) {
          if (cached(c->p1) == nullptr) stack.push_back(c->p1);
          if (cached(c->p2) == nullptr) stack.push_back(c->p2);
          continue;
        }
        made = node("la-comb", {num(c->coeff1()), cached(c->p1), num(c->coeff2()), cached(c->p2)});
      } else if (auto* i = dynamic_cast<LaCombImp*>(p)) {
        if (cached(i->reason) == nullptr) {
          stack.push_back(i->reason);
          continue;
        }
        const TheoryLit l = lit_of(i->constraint);
        const Term_* negated = lit_term(~l);
        // The external form has no implication step, so the implied constraint is refuted instead:
        // its negation is added to the reason with coefficient 1. Negating also turns the side
        // round, so an implied constraint with side 1 enters as la-hyp-eq with -1.
        ExternalProof* hyp = i->side == 0
                                 ? node("la-hyp", {leaf(negated)})
                                 : node("la-hyp-eq", {num(QNumber(-i->side)), leaf(negated)});
        made = node("la-comb", {num(QNumber(1)), hyp, num(QNumber(1)), cached(i->reason)});
      } else if (auto* n = dynamic_cast<LaNeq*>(p)) {
        if (cached(n->below) == nullptr || cached(n->above) == nullptr) {
          if (cached(n->below) == nullptr) stack.push_back(n->below);
          if (cached(n->above) == nullptr) stack.push_back(n->above);
          continue;
        }
        made = node("la-neq",
                    {leaf(lit_term(lit_of(n->constraint))), cached(n->below), cached(n->above)});
      } else if (auto* s = dynamic_cast<LaEqSplitLemma*>(p)) {
        made = node("la-spliteq", {leaf(s->eq), leaf(s->leq), leaf(s->geq)});
      } else if (auto* v = dynamic_cast<LaEqValueLemma*>(p)) {
        std::vector<ExternalProof*> children{leaf(v->eq), leaf(v->first)};
        // The second value literal is optional, so the rule has two or three children.
        if (v->second != nullptr) children.push_back(leaf(v->second));
        made = node("la-valueeq", children);
      } else if (auto* u = dynamic_cast<LaUnitLemma*>(p)) {
        made = node("la-unit", {leaf(lit_term(u->lit))});
      } else if (auto* b = dynamic_cast<laz::LaZInternalBBProof*>(p)) {
        if (cached(b->first) == nullptr || cached(b->second) == nullptr) {
          if (cached(b->first) == nullptr) stack.push_back(b->first);
          if (cached(b->second) == nullptr) stack.push_back(b->second);
          // Registered before the premises are translated, because hypotheses below may name these
          // ids; the second visit looks the same ids up again.
          map_laz_bb_tlit(b->first_id, b->first_term);
          map_laz_bb_tlit(b->second_id, b->second_term);
          continue;
        }
        made =
            node("la-branch-and-bound", {leaf(lit_term(lit_of(b->first_id))), cached(b->first),
                                         leaf(lit_term(lit_of(b->second_id))), cached(b->second)});
      } else if (auto* l = dynamic_cast<laz::LaZBBLemma*>(p)) {
        // The two branch literals are required; only the third literal of the lemma may be absent.
        if (l->lits[0].empty() || l->lits[1].empty()) throw Failed{};
        std::vector<ExternalProof*> children{leaf(lit_term(l->lits[0])),
                                             leaf(lit_term(l->lits[1]))};
        if (!l->lits[2].empty()) children.push_back(leaf(lit_term(l->lits[2])));
        made = node("la-branch-and-bound-lemma", children);
      } else if (auto* e = dynamic_cast<laz::LaZEqSubProof*>(p)) {
        std::vector<ExternalProof*> children;
        // Multipliers and literals alternate, and coefficients must be at least as long as ids.
        for (size_t k = 0; k < e->ids.size(); ++k) {
          children.push_back(num(e->coefficients[k]));
          children.push_back(leaf(lit_term(lit_of(e->ids[k]))));
        }
        made = node("la-dioph", children);
      } else if (auto* t = dynamic_cast<laz::LaZTighteningProof*>(p)) {
        if (t->ids.empty()) throw Failed{};
        std::vector<ExternalProof*> children{num(t->divisor)};
        // With divisor 5, ids 4, 7, 9 and coefficients 2, 3 the children are 5, 2, literal 4, 3,
        // literal 7, 1, literal 9.
        for (size_t k = 0; k < t->ids.size(); ++k) {
          // Choice: the replaced constraint (the last id, which has no
          // multiplier) enters with coefficient 1, written like the others.
          children.push_back(num(k < t->coefficients.size() ? t->coefficients[k] : QNumber(1)));
          children.push_back(leaf(lit_term(lit_of(t->ids[k]))));
        }
        made = node("la-tight", children);
      } else {
        throw Failed{};
      }
      stack.pop_back();
      // Stored only once complete, so nodes cached before a later failure are whole and can be
      // reused by another call.
      pm->store_in_cache(p, made);
    }
  } catch (const Failed&) {
    return nullptr;
  }
  return pm->find_in_cache(root);
}

}  // namespace brox::la

namespace brox {

ExternalProof* LaSolverInterface::get_external_proof(ProofManager* pm, proof::Proof* p) {
  return get_interpolator()->get_external_proof(pm, p);
}

}  // namespace brox
