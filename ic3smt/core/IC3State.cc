/*
 * Sends the queries of one IC3 run to its solver and keeps the bookkeeping around them. Both query
 * paths end in count_solve, which files the answer and its time. Cubes enter the solver as
 * labelled clauses, and the signature kept beside a stored cube lets most hopeless subsumption
 * tests end early. Pending proof obligations wait in a binary heap that yields the next one to
 * handle.
 */
#include "ic3smt/core/IC3State.h"

#include <algorithm>
#include <sstream>

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

IC3State::~IC3State() {
  delete solver;
}

uint64_t IC3State::step_formulas() const {
  return solver->num_permanent_formulas() - bad_formulas;
}

bool IC3State::solve(const std::vector<TheoryLit>& assumptions, bool approx) {
  const uint32_t limit = static_cast<uint32_t>(options->ic3core.solve_approx_limit);
  // An approximate query leaves no model, even when a zero limit sends it to the exact solver
  // below.
  solver->enable_model(!approx);
  ++num_solve_calls;
  const bool timed = options->timing;
  const double start = timed ? process_cpu_seconds() : 0;
  bool sat;
  last_solve_exact = true;
  if (limit != 0 && approx) {
    const lbool answer = solver->solve_approx(assumptions, limit);
    // Only a definite l_False gives false, so an unsatisfiable answer is a real refutation even
    // with approx.
    sat = answer != l_False;
    last_solve_exact = answer != l_Undef;
  } else {
    sat = solver->solve(assumptions);
  }
  count_solve(sat, start);
  return sat;
}

void IC3State::count_solve(bool sat, double start) {
  const double elapsed = options->timing ? process_cpu_seconds() - start : 0;
  solve_time += elapsed;
  if (sat) {
    ++num_solve_sat_calls;
    solve_sat_time += elapsed;
  } else {
    ++num_solve_unsat_calls;
    solve_unsat_time += elapsed;
  }
}

bool IC3State::is_initial(const Cube& cube) {
  ++num_solve_calls;
  const double start = options->timing ? process_cpu_seconds() : 0;
  const bool sat = solver->solve_initial(cube);
  count_solve(sat, start);
  return sat;
}

// Builds label | ~l1 | ~l2 ...: the cube {a, ~b} under label p becomes (p | ~a | b). Assuming ~p
// switches the clause on, and while p is free the solver can satisfy it through p.
ClauseHandle IC3State::add_cube_as_clause(const Cube& cube, TheoryLit label) {
  scratch_clause.clear();
  scratch_clause.push_back(label);
  for (TheoryLit l : cube) scratch_clause.push_back(~l);
  return solver->add_clause(scratch_clause);
}

void IC3State::update_stats(const IC3State& o) {
  num_solve_calls += o.num_solve_calls;
  num_solve_sat_calls += o.num_solve_sat_calls;
  num_solve_unsat_calls += o.num_solve_unsat_calls;
  num_added_cubes += o.num_added_cubes;
  num_subsumed_cubes += o.num_subsumed_cubes;
  num_added_ctgs += o.num_added_ctgs;
  num_reset_main += o.num_reset_main;
  num_gc_frame += o.num_gc_frame;
  num_try_blocking += o.num_try_blocking;
  num_push_witness_hits += o.num_push_witness_hits;
  solve_time += o.solve_time;
  solve_sat_time += o.solve_sat_time;
  solve_unsat_time += o.solve_unsat_time;
  rec_block_cube_time += o.rec_block_cube_time;
  generalize_model_time += o.generalize_model_time;
  generalize_and_push_time += o.generalize_and_push_time;
  ctg_time += o.ctg_time;
  propagate_forward_time += o.propagate_forward_time;
  try_blocking_time += o.try_blocking_time;
  gc_frame_time += o.gc_frame_time;
  prove_time += o.prove_time;
}

std::string IC3State::cube2str(const Cube& cube) const {
  return ic3::cube2str(model, cube);
}

void FrameCube::calc_abstraction() {
  signature = 0;
  // The bit is the atom's id modulo 32 and ignores the sign, so ids 3 and 35 share bit 3. A
  // changed cube needs a new signature, or subsumes may wrongly answer no.
  for (TheoryLit l : cube) signature |= 1u << (l.atom()->get_id() & 31);
}

bool FrameCube::subsumes(const FrameCube& other) const {
  if (cube.size() > other.cube.size()) return false;
  // A bit set here but not in other proves an atom missing there: 1010 against 0010 leaves 1000.
  // Zero proves nothing, hence the literal search.
  if ((signature & ~other.signature) != 0) return false;
  for (TheoryLit l : cube) {
    if (std::find(other.cube.begin(), other.cube.end(), l) == other.cube.end()) return false;
  }
  return true;
}

bool FrameCube::debug_check_good() const {
  for (size_t i = 1; i < cube.size(); ++i) {
    const uint64_t a = cube[i - 1].atom()->get_id(), b = cube[i].atom()->get_id();
    if (a > b) return false;
    if (a == b && !(!cube[i - 1].negative() && cube[i].negative())) return false;
  }
  return true;
}

size_t ProofObligation::length() const {
  size_t n = 0;
  for (const ProofObligation* o = this; o != nullptr; o = o->next) ++n;
  return n;
}

void ProofObligationQueue::push(ProofObligation* o) {
  heap.push_back(o);
  // The heap's front is the greatest element under ProofObligation_lt: of (frame 2, depth 5), (1,
  // 1) and (1, 3) it is (1, 3). Frame and depth must not change while queued.
  std::push_heap(heap.begin(), heap.end(), ProofObligation_lt);
}

// Needs a non-empty queue. The obligation is not deleted, so callers fetch it with top() first.
void ProofObligationQueue::pop() {
  std::pop_heap(heap.begin(), heap.end(), ProofObligation_lt);
  heap.pop_back();
}

std::string cube2str(ModelManager* model, const Cube& cube) {
  std::ostringstream out;
  out << "[ ";
  for (TheoryLit l : cube) {
    if (l.negative()) out << "~";
    out << l.atom()->get_id() << "{" << outterm(model->get_term_manager(), l.atom()) << "} ";
  }
  out << "]";
  return out.str();
}

std::ostream& operator<<(std::ostream& out, const outcube& c) {
  return out << cube2str(c.model, c.cube);
}

std::ostream& operator<<(std::ostream& out, const outcubelist& c) {
  out << "[";
  for (const Cube& cube : c.cubes) out << "\n   " << cube2str(c.model, cube);
  return out << "\n]";
}

}  // namespace brox::ic3
