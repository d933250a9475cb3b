/*
 * Computes an interpolant for a bit-vector conflict by a detour through integers. init splits the
 * conflict into A and B and first tries answers that need no solver, leaving them in `result`;
 * otherwise it encodes both sides into a private integer term manager. get_interpolant, which
 * needs a prior init, refutes the integer formulas with a proof-producing solver, translates the
 * integer interpolant back and lets a bounded bit-vector solve judge it. A null answer means that
 * this route gave nothing, not that no interpolant exists.
 */
#include "smtsolver/bv/lazy/LiaInterpolator.h"

#include <utility>
#include <vector>

#include "smtsolver/bv/WordBuilder.h"
#include "smtsolver/bv/lazy/BitInterpolator.h"
#include "smtsolver/bv/lazy/BvLiaEncoder.h"
#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"
#include "smtsolver/dpll/CNFGenerator.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/operations/TermAigSimplifier.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/AtomClassifierSink.h"
#include "smtsolver/proofs/Interpolator.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::bv::lazy {

LiaInterpolator::~LiaInterpolator() {
  release();
}

void LiaInterpolator::release() {
  // The encoder and the simplifier were both built on lia_manager, so the manager goes last.
  // Nulling the pointers lets init and the destructor call this repeatedly.
  delete encoder;
  encoder = nullptr;
  delete lia_simplifier;
  lia_simplifier = nullptr;
  delete lia_manager;
  lia_manager = nullptr;
}

uint64_t LiaInterpolator::get_width(const Term_* t) const {
  uint64_t w = 0;
  // Width 0 marks a term that is no bit-vector; encode_into_lia skips such cache entries.
  return bv_sort_width(manager, t->get_type(), &w) ? w : 0;
}

void LiaInterpolator::init(itp::TheoryAtomClassifier* c, BvProof* conflict) {
  // Each conflict starts with a fresh integer manager, so integer terms and the encoder of an
  // earlier init must not be used past this point.
  release();
  lia_manager = new TermManager();
  lia_simplifier = new StdTermSimplifier(lia_manager);
  lia_manager->simplifier = lia_simplifier;
  lia_manager->simplify_enabled = true;
  classifier = c;
  std::vector<TheoryLit> a;
  std::vector<TheoryLit> b;
  partition(manager, classifier, conflict->lits, a, b);
  bv_a = conjunction(manager, a);
  bv_b = conjunction(manager, b);
  result = nullptr;
  // With A trivially true, B alone is contradictory and true separates them; with B trivially
  // true, A alone is contradictory and false does.
  if (bv_a == manager->true_term) {
    result = manager->true_term;
  } else if (bv_b == manager->true_term) {
    // If one side uses only what the other side may see, it serves directly: A follows from A and
    // contradicts B, and likewise not B follows from A and contradicts B.
    result = manager->false_term;
  } else if (classifier->is_B_colorable(classifier->classify(bv_a, false))) {
    result = bv_a;
  } else if (classifier->is_A_colorable(classifier->classify(bv_b, false))) {
    result = manager->make_not(bv_b);
  }
  // From here on `encoder` stays null when `result` is set, which is why get_interpolant must
  // return `result` before it touches the encoding.
  if (result != nullptr) return;
  encoder = new BvLiaEncoder(manager, lia_manager);
  encode_into_lia(bv_a, bv_b);
  if (enc_a == lia_manager->true_term) {
    result = manager->true_term;
  } else if (enc_b == lia_manager->true_term) {
    result = manager->false_term;
  }
}

// Encodes A, names the compound words that A shares with B by fresh integer constants, then
// encodes B and ties its own encoding of those words to the same constants. If x + y is common, A
// gains link = enc(x + y) and B gains the matching equation, so an integer interpolant can mention
// the sum through the link.
void LiaInterpolator::encode_into_lia(const Term_* a, const Term_* b) {
  std::tie(enc_a, side_a) = (*encoder)(a);
  std::vector<std::pair<const Term_*, const Term_*>> links;
  for (const auto& [t, e] : encoder->cache) {
    // Leaves need no link, because the encoder keeps their integer variables for both sides.
    if (t->get_arity() == 0 || get_width(t) == 0) continue;
    if (classifier->classify(t, false) != itp::TheoryAtomClassifier::AB_COMMON) continue;
    const Symbol* s = lia_manager->make_unique_symbol(".shared", lia_manager->int_type);
    const Term_* link = lia_manager->make_constant(s);
    links.emplace_back(t, link);
    enc_a = lia_manager->make_and(enc_a, lia_manager->make_equal(link, e));
  }
  // B must get its own encoding of compound words; reusing A's cached entries would bring integer
  // terms made for A into B. The entries for constants stay, and through them the two formulas
  // share variables.
  encoder->clear_nonconst_cache();
  std::tie(enc_b, side_b) = (*encoder)(b);
  for (const auto& [t, link] : links) {
    const auto it = encoder->cache.find(t);
    // The word is common by its symbols but does not occur in B, so its link remains a name on A's
    // side only.
    if (it == encoder->cache.end()) continue;
    enc_b = lia_manager->make_and(enc_b, lia_manager->make_equal(link, it->second));
  }
  // Lets the translation back replace a link by the word it names.
  for (const auto& [t, link] : links) encoder->lia_to_bv[link] = t;
}

// The unsigned translation read modulo the words' width turned almost every
// integer interpolant into a formula the bounded check refused (0 <= 3 - x
// holds for every 8-bit x); its exact form keeps the integer meaning.
const Term_* LiaInterpolator::make_bv_interpolant(const Term_* lia_term) {
  return encoder->make_exact_bv(lia_term);
}

void LiaInterpolator::log_outcome(const char* outcome, const char* detail) {
  if (logger == nullptr) return;
  (*logger)("BV") << loglevel(2) << "BV - LIA interpolant " << outcome << detail << endlog;
}

const Term_* LiaInterpolator::get_interpolant(bool two_stage) {
  // This comes before the two_stage test, so a conflict that init decided is answered even when
  // two_stage is true.
  if (result != nullptr) {
    log_outcome("decided without a solver");
    return result;
  }
  if (two_stage) throw Exception("the two-stage integer interpolation is not offered", true);
  Configuration config;
  config.proof_generation = true;
  config.interpolation = true;
  config.theory.bv.enabled = false;
  config.theory.arr.enabled = false;
  config.theory.la.interpolation_laz_use_floor = true;
  DpllSolver solver(&config.dpll, lia_manager);
  TheoryManager theories(&config.theory, lia_manager, &solver);
  solver.set_theory_manager(&theories);
  itp::AtomClassifier atoms;
  atoms.dpll = &solver;
  theories.set_classifier(&atoms);
  DpllClauseSink clause_sink(lia_manager, &solver, nullptr, false);
  itp::AtomClassifierSink classifier_sink(lia_manager, &atoms, &clause_sink);
  TseitinCNFGenerator<itp::AtomClassifierSink> cnf(lia_manager, &classifier_sink, false);
  const int32_t g1 = atoms.new_group_index();
  const int32_t g2 = atoms.new_group_index();
  const int32_t g3 = atoms.new_group_index();
  // A's clauses go into g1 and B's into g3; g2 receives none and only marks the frontier between
  // them.
  atoms.new_group_index();
  atoms.current_group = g1;
  if (enc_a != lia_manager->true_term) cnf(enc_a);
  atoms.current_group = g3;
  if (enc_b != lia_manager->true_term) cnf(enc_b);
  // The encoding relaxes some operators: a model of it says nothing about
  // the bit-vectors, and no interpolant comes of it.
  if (solver.solve(false)) {
    log_outcome("rejected: the integer encoding is satisfiable");
    return nullptr;
  }
  atoms.set_frontier(g2);
  itp::Interpolator interpolator(&solver, &theories, &atoms);
  const Term_* lia_itp =
      interpolator.get_interpolant(solver.get_unsat_proof(), itp::Interpolator::MCMILLAN);
  const Term_* candidate = nullptr;
  // An integer interpolant may have no bit-vector counterpart; the encoder reports that by an
  // exception, which ends here as a null answer.
  try {
    candidate = make_bv_interpolant(lia_itp);
  } catch (const BvLiaEncoder::untranslatable& e) {
    log_outcome("rejected: ", e.what());
    return nullptr;
  }
  TermAigSimplifier simplifier(manager, nullptr);
  candidate = simplifier(candidate);
  if (!check_bv_interpolant(candidate)) {
    log_outcome("rejected by the bounded check");
    return nullptr;
  }
  log_outcome("accepted");
  return candidate;
}

bool LiaInterpolator::check_bv_interpolant(const Term_* candidate) {
  Configuration config;
  config.theory.bv.enabled = true;
  config.theory.arr.enabled = false;
  config.theory.la.enabled = false;
  config.preprocessor.simplification = 3;
  config.preprocessor.free_input_propagation = true;
  DpllSolver solver(&config.dpll, manager);
  TheoryManager theories(&config.theory, manager, &solver);
  solver.set_theory_manager(&theories);
  DpllClauseSink sink(manager, &solver, nullptr, false);
  TseitinCNFGenerator<DpllClauseSink> cnf(manager, &sink, false);
  cnf(manager->make_or(manager->make_and(bv_a, manager->make_not(candidate)),
                       manager->make_and(bv_b, candidate)));
  const lbool answer = solver.solve_limited({}, 0, 10000000, 0, false);
  // The solve is limited, so it may end undecided; that counts as a rejection, just like a model.
  return answer == l_False;
}

}  // namespace brox::bv::lazy
