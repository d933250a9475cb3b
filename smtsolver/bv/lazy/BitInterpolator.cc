/*
 * Computes an interpolant for a conflict by trying the techniques that the mode selects, with the
 * bit level as the last resort. There, A and then B are blasted into a private solver through
 * DpllResSink, which tags clauses and variables with the current group. The refutation is folded
 * from its hypotheses up to a one-bit word, using bit_owner to turn solver variables back into
 * bits of leaf terms. That word is split into conjuncts, each simplified through an and-inverter
 * graph and equated with 1. Splitting mixed equalities and dumping scripts are separate services
 * on the same conflict type.
 */
#include "smtsolver/bv/lazy/BitInterpolator.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/bv/WordClausifier.h"
#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"
#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/operations/TermAigSimplifier.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/EqItpMap.h"
#include "smtsolver/proofs/EqSubstInterpolator.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::bv::lazy {

namespace {

std::string literal_text(TermManager* manager, TheoryLit l) {
  std::ostringstream out;
  if (l.negative()) out << "(not ";
  out << outterm(manager, l.atom());
  if (l.negative()) out << ")";
  return out.str();
}

const Term_* literal_term(TermManager* manager, TheoryLit l) {
  return l.negative() ? manager->make_not(l.atom()) : l.atom();
}

// A one-bit word of bvnot, bvand, bvor and one-bit equalities through an
// and-inverter graph and back: the graph's construction merges equal nodes
// and folds constant, equal and complementary inputs. Any other term is an
// input of the graph.
class BitWordAig {
 public:
  explicit BitWordAig(TermManager* manager)
      : manager(manager),
        simplifier(manager, nullptr),
        aig(simplifier.get_aig_manager()),
        one(manager->make_bv_number(1, 1)),
        zero(manager->make_bv_number(0, 1)) {}

  // Both directions use an explicit stack, so deeply nested words do not consume call depth. The
  // graph outlives a call, which lets later words reuse nodes built for earlier ones.
  const Term_* operator()(const Term_* word) { return to_term(to_aig(word)); }

 private:
  bool is_one_bit(const Term_* t) const {
    uint64_t w = 0;
    return bv_sort_width(manager, t->get_type(), &w) && w == 1;
  }

  bool is_gate(const Term_* t) const {
    const Symbol* s = t->get_symbol();
    if (manager->is_bv_not(s)) return t->get_arity() == 1;
    if (manager->is_bv_and(s) || manager->is_bv_or(s)) return t->get_arity() == 2;
    // Width is checked for equalities alone: bvnot, bvand and bvor have operands as wide as their
    // result, but an equality may compare wider words, and then it stays an opaque input.
    return manager->get_tag(s) == SymbolTag::EQ && t->get_arity() == 2 &&
           is_one_bit(t->get_child(0));
  }

  // Both operands must already be in nodes, since the lookups are dereferenced unchecked; to_aig
  // ensures this by finishing children first.
  uint64_t gate(const Term_* t) {
    const Symbol* s = t->get_symbol();
    const uint64_t x = nodes.find(t->get_child(0))->second;
    if (manager->is_bv_not(s)) return AigManager::aig_not(x);
    const uint64_t y = nodes.find(t->get_child(1))->second;
    if (manager->is_bv_and(s)) return aig->aig_and(x, y);
    if (manager->is_bv_or(s)) return either(x, y);
    // x = y: both set or both clear.
    return either(aig->aig_and(x, y), aig->aig_and(AigManager::aig_not(x), AigManager::aig_not(y)));
  }

  uint64_t either(uint64_t x, uint64_t y) {
    // De Morgan's law, as the graph has only conjunction and negation: for x = 1 and y = 0 the
    // inner and is 0, so the result is 1.
    return AigManager::aig_not(aig->aig_and(AigManager::aig_not(x), AigManager::aig_not(y)));
  }

  uint64_t to_aig(const Term_* word) {
    nodes.clear();
    // Seeding the two constants keeps them from being taken for inputs, which would prevent
    // folding.
    nodes[one] = aig->aig_true();
    nodes[zero] = aig->aig_false();
    std::vector<const Term_*> stack{word};
    while (!stack.empty()) {
      const Term_* t = stack.back();
      // A shared subterm can be pushed by several parents before it is finished, so later copies
      // are just popped.
      if (nodes.contains(t)) {
        stack.pop_back();
        continue;
      }
      if (!is_gate(t)) {
        stack.pop_back();
        nodes[t] = simplifier.aig_var(t);
        continue;
      }
      bool pending = false;
      for (uint64_t i = 0; i < t->get_arity(); ++i) {
        if (nodes.contains(t->get_child(i))) continue;
        stack.push_back(t->get_child(i));
        pending = true;
      }
      // The term stays on the stack beneath its children and is met again once they have nodes.
      if (pending) continue;
      stack.pop_back();
      nodes[t] = gate(t);
    }
    return nodes.find(word)->second;
  }

  const Term_* negation(const Term_* x) {
    // not (not a and not b) comes back as a or b.
    if (manager->is_bv_and(x->get_symbol()) && manager->is_bv_not(x->get_child(0)->get_symbol()) &&
        manager->is_bv_not(x->get_child(1)->get_symbol())) {
      return manager->make_bv_or(x->get_child(0)->get_child(0), x->get_child(1)->get_child(0));
    }
    return manager->make_bv_not(x);
  }

  // The reverse walk. A negated edge is a key of its own in words, distinct from the node it
  // negates, so the positive node is rebuilt first and then wrapped by negation.
  const Term_* to_term(uint64_t root) {
    words.clear();
    words[aig->aig_true()] = one;
    words[aig->aig_false()] = zero;
    std::vector<uint64_t> stack{root};
    while (!stack.empty()) {
      const uint64_t m = stack.back();
      if (words.contains(m)) {
        stack.pop_back();
        continue;
      }
      const Term_* t = nullptr;
      if (AigManager::aig_is_negated(m)) {
        const auto child = words.find(AigManager::aig_not(m));
        if (child == words.end()) {
          stack.push_back(AigManager::aig_not(m));
          continue;
        }
        t = negation(child->second);
      } else if (AigManager::aig_is_leaf(m)) {
        // A leaf stores its variable index in the left field, from which aig_term gives back the
        // input term.
        t = simplifier.aig_term(static_cast<int32_t>(AigManager::aig_node(m)->left));
      } else {
        const AigManager::Aig_* node = AigManager::aig_node(m);
        const auto left = words.find(node->left);
        const auto right = words.find(node->right);
        if (left == words.end() || right == words.end()) {
          if (left == words.end()) stack.push_back(node->left);
          if (right == words.end()) stack.push_back(node->right);
          continue;
        }
        t = manager->make_bv_and(left->second, right->second);
      }
      stack.pop_back();
      words[m] = t;
    }
    return words.find(root)->second;
  }

  TermManager* manager;
  TermAigSimplifier simplifier;
  // Obtained from simplifier, so it must be declared after it: members are initialised in
  // declaration order.
  AigManager* aig;
  const Term_* one;
  const Term_* zero;
  // This table and words serve a single call; to_aig and to_term clear them on entry.
  hsh::HashMap<const Term_*, uint64_t> nodes;
  hsh::HashMap<uint64_t, const Term_*> words;
};

}  // namespace

void partition(TermManager* manager, itp::TheoryAtomClassifier* classifier,
               const std::vector<TheoryLit>& lits, std::vector<TheoryLit>& a,
               std::vector<TheoryLit>& b) {
  for (const TheoryLit l : lits) {
    const auto s = classifier->classify_atom(l.atom());
    if (classifier->is_B_colorable(s)) {
      b.push_back(l);
    } else if (s == itp::TheoryAtomClassifier::A_LOCAL) {
      a.push_back(l);
    } else {
      throw Exception("Bad classification for lit " + literal_text(manager, l) + ": " +
                      classifier->to_str(s));
    }
  }
}

const Term_* conjunction(TermManager* manager, const std::vector<TheoryLit>& lits) {
  const Term_* f = manager->true_term;
  for (const TheoryLit l : lits) f = manager->make_and(f, literal_term(manager, l));
  return f;
}

BvLit DpllResSink::new_atom() {
  return BvLit::of_var(solver->new_var());
}

void DpllResSink::add_clause() {
  // Once an empty clause has been seen, further clauses are discarded and reach neither the solver
  // nor the classifier.
  if (!ok) {
    clause.clear();
    return;
  }
  if (!take_clause(lits)) return;
  // An empty clause means the clauses so far contradict each other without any search;
  // get_interpolant reads ok after each side to notice this.
  if (lits.empty()) {
    ok = false;
    return;
  }
  // Shifting drops the sign bit: literal 7 is the negation of variable 3, so variable 3 is
  // registered.
  for (const int32_t l : lits) classifier->add_atom(l >> 1, -1);
  const dpll::Clause* c = solver->add_clause_inplace(lits, false, true);
  // The solver may return no clause object, and then there is nothing to tag.
  if (c != nullptr) classifier->add_clause(c, -1);
  lits.clear();
}

// The order of the steps matters: leaves are blasted first, then A's literals under group A, then
// B's under group B, and only then is the solver run and its proof folded.
const Term_* BitInterpolator::get_interpolant(itp::TheoryAtomClassifier* theory_classifier,
                                              BvProof* conflict) {
  std::vector<TheoryLit> a;
  std::vector<TheoryLit> b;
  partition(manager, theory_classifier, conflict->lits, a, b);

  Configuration config;
  // Without a recorded proof there would be no refutation for get_unsat_proof to return.
  config.proof_generation = true;
  config.interpolation = true;
  config.dpll.proof_simplification = simplify_proofs;
  DpllSolver solver(&config.dpll, manager);
  if (logger != nullptr) solver.set_logger(logger, "BVITP", "");
  itp::AtomClassifier local;
  local.dpll = &solver;
  // make_global and get_bit_interpolant ask about sides through this member, so it must point at
  // the local classifier before the fold starts.
  classifier = &local;
  DpllResSink sink(&solver, &local);
  WordClausifier clausifier(manager, &config.theory.bv);

  const int32_t group_a = local.new_group_index();
  const int32_t group_b = local.new_group_index();
  local.current_group = group_a;

  // Every bit variable of a leaf, by the leaf and position it stands for.
  bit_owner.clear();
  hsh::HashSet<const Term_*> seen;
  std::vector<const Term_*> stack;
  Word bits;
  for (const TheoryLit l : conflict->lits) stack.push_back(l.atom());
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    if (!seen.insert(t).second) continue;
    // A term with children still counts as a leaf when the clausifier treats it as terminal; its
    // children are then not visited.
    if (t->get_arity() != 0 && !clausifier.is_terminal(t)) {
      for (size_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
      continue;
    }
    if (t->get_type() == manager->bool_type) continue;
    // Blasting leaves ahead of every literal makes both sides refer to the same leaf variables,
    // even after the encodings of A are retracted.
    clausifier.bit_blast(t, &sink);
    bits.clear();
    if (!clausifier.get_bits(t, bits)) continue;
    for (uint64_t i = 0; i < bits.size(); ++i) {
      // A constant bit has no variable, so it gets no owner.
      if (!bits[i].is_true() && !bits[i].is_false()) bit_owner[bits[i].var()] = {t, i};
    }
  }

  auto add_unit = [&](TheoryLit l) {
    BvLit d = clausifier.bit_blast(l.atom(), &sink);
    if (l.negative()) d = -d;
    sink.clause.assign({d});
    sink.add_clause();
  };
  for (const TheoryLit l : a) add_unit(l);
  // A is contradictory by itself, so false is an interpolant: A implies it, and it contradicts B.
  if (!sink.ok) return manager->false_term;
  // B gets encodings of its own: A and B share only the leaves' bits.
  if (!a.empty()) clausifier.retract_upto(a.front().atom());
  local.current_group = group_b;
  for (const TheoryLit l : b) add_unit(l);
  // B is contradictory by itself, so true serves: A implies it trivially, and B refutes it.
  if (!sink.ok) return manager->true_term;

  if (solver.solve(false)) {
    // The engine's conflict must be unsatisfiable on its own; a model here
    // means the conflict is wrong, and no interpolant can be trusted.
    throw Interpolator::error("the bit-vector conflict is satisfiable");
  }
  // This precedes the fold, which asks the classifier for the side of each hypothesis and pivot.
  local.set_frontier(group_a);
  proof::Proof* refutation = solver.get_unsat_proof();
  const Term_* result = get_bit_interpolant(refutation);
  classifier = nullptr;
  return result;
}

// The partial interpolant of an A clause is the disjunction of its literals whose variables also
// occur in B. For a clause with an A-only literal and the negation of bit 2 of t, the result is
// bvnot of the extract 2..2 of t.
const Term_* BitInterpolator::make_global(const dpll::proof::ClauseHyp* hypothesis) {
  const Term_* result = nullptr;
  const dpll::Clause* c = hypothesis->clause;
  for (const dpll::Lit l : *const_cast<dpll::Clause*>(c)) {
    const int32_t var = l >> 1;
    if (!classifier->atom_is_of_B(var)) continue;
    auto it = bit_owner.find(var);
    // The two sides share only leaf bits, so a B variable in an A clause must have an owner; one
    // without cannot be expressed over the terms.
    if (it == bit_owner.end()) {
      throw Exception("Unknown bit variable in hypothesis: " + std::to_string(var));
    }
    const auto [leaf, i] = it->second;
    const Term_* bit = manager->make_bv_extract(i, i, leaf);
    if ((l & 1) != 0) bit = manager->make_bv_not(bit);
    result = result == nullptr ? bit : manager->make_bv_or(result, bit);
  }
  // With no shared literal the disjunction is empty, which is the one-bit 0.
  return result != nullptr ? result : manager->make_bv_number(0, 1);
}

// Folds the proof in post-order with one partial interpolant per proof node, so a premise used by
// several chains is computed once. For the A clause x and the B clause not x, the partials are x
// and 1, the shared pivot joins them with bvand, and the result says x equals 1.
const Term_* BitInterpolator::get_bit_interpolant(proof::Proof* refutation) {
  // The reference keeps the proof alive during the walk; each throw below releases it first, as
  // the normal exit does.
  proof::ref(refutation);
  const Term_* one = manager->make_bv_number(1, 1);
  partial_itps.clear();
  std::vector<proof::Proof*> stack{refutation};
  auto done = [this](const proof::Proof* p) { return partial_itps.contains(p); };
  while (!stack.empty()) {
    proof::Proof* p = stack.back();
    if (p != nullptr && done(p)) {
      stack.pop_back();
      continue;
    }
    if (auto* hyp = dynamic_cast<dpll::proof::ClauseHyp*>(p)) {
      stack.pop_back();
      if (classifier->is_of_A(hyp->clause)) {
        partial_itps[p] = make_global(hyp);
      } else if (classifier->is_of_B(hyp->clause)) {
        // A B clause contributes 1, the neutral element of bvand.
        partial_itps[p] = one;
      } else {
        proof::unref(refutation);
        throw Interpolator::error("Hypothesis belongs neither to A nor to B");
      }
      continue;
    }
    auto* chain = dynamic_cast<dpll::proof::BooleanResolutionChain*>(p);
    if (chain == nullptr) {
      proof::unref(refutation);
      throw Interpolator::error("Unknown proof step in resolution");
    }
    bool pending = false;
    if (!done(chain->first)) {
      stack.push_back(chain->first);
      pending = true;
    }
    for (const auto& step : chain->steps) {
      if (!done(step.second)) {
        stack.push_back(step.second);
        pending = true;
      }
    }
    // Every premise needs its partial before the chain can be folded, so the chain waits on the
    // stack beneath them.
    if (pending) continue;
    stack.pop_back();
    const Term_* folded = partial_itps.find(chain->first)->second;
    for (const auto& [pivot, premise] : chain->steps) {
      const Term_* other = partial_itps.find(premise)->second;
      const int32_t var = pivot >> 1;
      // B is tested first because a shared variable belongs to both sides and must be joined with
      // bvand; bvor is right only for pivots that occur in A alone.
      if (classifier->atom_is_of_B(var)) {
        folded = manager->make_bv_and(folded, other);
      } else if (classifier->atom_is_of_A(var)) {
        folded = manager->make_bv_or(folded, other);
      } else {
        proof::unref(refutation);
        throw Interpolator::error("Unclassified pivot variable");
      }
    }
    partial_itps[p] = folded;
  }
  const Term_* root = partial_itps.find(refutation)->second;
  // The keys are raw pointers to proof nodes, so the table is emptied before the reference is
  // given up.
  partial_itps.clear();
  proof::unref(refutation);
  std::vector<const Term_*> conjuncts;
  extract_toplevel_conjuncts(root, conjuncts);
  const Term_* result = manager->true_term;
  // A one-bit conjunction is 1 exactly when each conjunct is, so bvand(x, bvor(y, z)) gives x = 1
  // and bvor(y, z) = 1 as separate facts.
  for (const Term_* c : conjuncts) result = manager->make_and(result, manager->make_equal(c, one));
  return result;
}

void BitInterpolator::extract_toplevel_conjuncts(const Term_* word,
                                                 std::vector<const Term_*>& out) {
  hsh::HashSet<const Term_*> seen;
  std::vector<const Term_*> stack{word};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    const bool first = seen.insert(t).second;
    // A bvand is opened on its first visit only, which bounds the walk over shared subterms. A
    // repeat is appended whole, and that leaves the meaning of the conjunction unchanged.
    if (first && manager->is_bv_and(t->get_symbol())) {
      for (size_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
    } else {
      out.push_back(t);
    }
  }
  // One graph serves all the conjuncts, and each is replaced in place.
  BitWordAig simplify(manager);
  for (const Term_*& c : out) c = simplify(c);
}

Interpolator::Interpolator(TermManager* manager, AtomMap* atoms, Mode mode, bool simplify_proofs)
    : manager(manager), bit_itp(manager, atoms, simplify_proofs), lia_itp(manager), mode(mode) {
  // This is done in the body because logger is declared after both interpolators and has no value
  // yet while they are being constructed.
  bit_itp.set_logger(logger);
  lia_itp.set_logger(logger);
}

void Interpolator::set_logger(Logger* l) {
  logger = l;
  bit_itp.set_logger(l);
  lia_itp.set_logger(l);
}

Interpolator::Mode Interpolator::mode_of_option(int value) {
  // Indexed by the option value, which differs from the enum value: option 3 picks
  // LIA_EQSUBST_BIT, whose enum value is 1, so a plain cast would select another mode.
  static constexpr Mode kModes[] = {EQSUBST_LIA_BIT, LIA_BIT, BIT, LIA_EQSUBST_BIT, EQSUBST_BIT};
  return value >= 0 && value <= 4 ? kModes[value] : EQSUBST_LIA_BIT;
}

const Term_* Interpolator::eqsubst_itp(itp::TheoryAtomClassifier* classifier, BvProof* conflict) {
  std::vector<TheoryLit> a;
  std::vector<TheoryLit> b;
  partition(manager, classifier, conflict->lits, a, b);
  itp::EqSubstInterpolator eqsubst(manager, classifier);
  return eqsubst.get_interpolant(a, b);
}

const Term_* Interpolator::lia_interpolant(itp::TheoryAtomClassifier* classifier,
                                           BvProof* conflict) {
  // The arithmetic interpolator is reused between conflicts, so init has to load the current one
  // first.
  lia_itp.init(classifier, conflict);
  return lia_itp.get_interpolant(false);
}

// Each mode tries its techniques in its order; the bit level always answers.
const Term_* Interpolator::get_interpolant(itp::TheoryAtomClassifier* classifier,
                                           BvProof* conflict) {
  // A null result means the technique found no interpolant and the next one is tried.
  // LIA_EQSUBST_BIT therefore falls from here into equality substitution, then to the bits.
  if (mode == LIA_EQSUBST_BIT || mode == LIA_BIT) {
    if (const Term_* r = lia_interpolant(classifier, conflict)) return r;
  }
  if (mode == EQSUBST_LIA_BIT || mode == EQSUBST_BIT || mode == LIA_EQSUBST_BIT) {
    if (const Term_* r = eqsubst_itp(classifier, conflict)) return r;
  }
  // Arithmetic has its own second slot for the mode in which substitution goes first.
  if (mode == EQSUBST_LIA_BIT) {
    if (const Term_* r = lia_interpolant(classifier, conflict)) return r;
  }
  return bit_itp.get_interpolant(classifier, conflict);
}

// Replacing a = b by a = c and b = c keeps the conflict unsatisfiable, since the two new
// equalities imply the old one, and each can be placed on one side.
BvProof* Interpolator::split_mixed_proof(itp::TheoryAtomClassifier* classifier, BvProof* conflict,
                                         itp::EqItpMap& mixed) {
  std::vector<TheoryLit> lits;
  for (const TheoryLit l : conflict->lits) {
    if (const itp::EqItpInfo* info = mixed.find(l.atom())) {
      // The negation of a = b does not say which of a = c and b = c fails, so it cannot be
      // replaced by two literals.
      if (l.negative()) throw error("can't handle negated AB-mixed equality");
      lits.emplace_back(make_interface_equality(manager, info->A, info->C));
      lits.emplace_back(make_interface_equality(manager, info->B, info->C));
      continue;
    }
    const auto s = classifier->classify(l.atom(), false);
    // Mixed atoms that the map does not cover cannot be assigned to a side, so the split is
    // abandoned.
    if (!classifier->is_A_colorable(s) && !classifier->is_B_colorable(s)) {
      throw error("splitting of AB-mixed terms not supported");
    }
    lits.push_back(l);
  }
  // Allocated after the last explicit throw, so a rejected conflict leaves no object behind.
  auto* split = new BvProof();
  split->lits = std::move(lits);
  return split;
}

namespace {

// The declarations a printed formula begins with: every line before the
// first assertion.
void copy_declarations(TermManager* manager, const Term_* formula, std::ostream& out) {
  SmtLib2TermPrinter printer(manager, nullptr, "", "", true);
  std::ostringstream text;
  printer.print_formula(text, formula);
  std::istringstream in(text.str());
  for (std::string line; std::getline(in, line);) {
    // The seven characters compared are exactly "(assert", so the copy stops at the first line
    // beginning with it.
    if (line.compare(0, 7, "(assert") == 0) break;
    out << line << "\n";
  }
}

void write_check(TermManager* manager, const std::string& name, const Term_* side,
                 const char* heading, const Term_* asserted) {
  std::ofstream out(name);
  SmtLib2TermPrinter side_printer(manager, nullptr, "", "", true);
  side_printer.print_formula(out, side);
  out << heading << "(assert\n";
  SmtLib2TermPrinter printer(manager, nullptr, "", "", true);
  printer.print_term(out, asserted, true);
  out << ")\n(check-sat)\n";
}

}  // namespace

void Interpolator::dump_interpolation_problem(itp::TheoryAtomClassifier* classifier,
                                              BvProof* conflict) {
  // Process-wide, so that no dump of the run writes over another.
  static int counter = 0;
  std::vector<TheoryLit> a;
  std::vector<TheoryLit> b;
  partition(manager, classifier, conflict->lits, a, b);
  std::ofstream out("itp_query." + std::to_string(++counter) + ".smt");
  // The conjunction of all literals is printed so that the declarations cover the symbols of both
  // groups.
  copy_declarations(manager, conjunction(manager, conflict->lits), out);
  SmtLib2TermPrinter printer(manager, nullptr, "", "", true);
  auto group = [&](const char* heading, const std::vector<TheoryLit>& lits, const char* name) {
    out << heading;
    for (const TheoryLit l : lits) {
      out << "(assert (! ";
      printer.print_term(out, literal_term(manager, l), false);
      out << " :interpolation-group " << name << "))\n";
    }
  };
  group("; A\n", a, ".gA");
  group("; B\n", b, ".gB");
  out << "\n(check-sat)\n(get-interpolant (gA))\n";
}

void Interpolator::dump_interpolation_check(itp::TheoryAtomClassifier* classifier,
                                            BvProof* conflict, const Term_* interpolant) {
  // Process-wide, so that no dump of the run writes over another.
  static int counter = 0;
  std::vector<TheoryLit> a;
  std::vector<TheoryLit> b;
  partition(manager, classifier, conflict->lits, a, b);
  const std::string n = std::to_string(++counter);
  // For a correct interpolant both scripts are unsatisfiable: A together with the negated
  // interpolant, and B together with the interpolant.
  write_check(manager, "a_implies_itp." + n + ".smt", conjunction(manager, a),
              "; negated interpolant\n", manager->make_not(interpolant));
  write_check(manager, "b_and_itp." + n + ".smt", conjunction(manager, b), "; interpolant\n",
              interpolant);
}

}  // namespace brox::bv::lazy
