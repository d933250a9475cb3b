/*
 * Decides one property with IC3. The search keeps frames of blocked cubes, looks for a bad cube in
 * the top frame, blocks it by tracing predecessors backwards, and pushes cubes forward until some
 * frame runs empty. A cube is filed only in the highest frame known to exclude it, so frame i
 * means the clauses filed at i and above. Each frame has a label literal, and a query picks its
 * frames by assuming labels or their negations. One relative-induction query serves blocking,
 * generalization and pushing alike. Its cubes may be dropped, shrunk or filed higher, but a filed
 * cube must stay disjoint from the initial states. Frame clauses are added outside the solver's
 * temporary-clause sections, which is why those sections are closed and reopened around each
 * addition.
 */
#include "ic3smt/core/IC3Core.h"

#include <algorithm>
#include <iomanip>
#include <memory>
#include <sstream>
#include <tuple>

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/Logger.h"

namespace brox::ic3 {

namespace {

bool contains(const Cube& c, TheoryLit l) {
  return std::find(c.begin(), c.end(), l) != c.end();
}

// Keeps the order of the rest, so a cube sorted by cube_lt stays sorted; the binary search in
// try_blocking depends on that.
Cube without(const Cube& c, TheoryLit l) {
  Cube out;
  out.reserve(c.size());
  for (TheoryLit x : c) {
    if (x != l) out.push_back(x);
  }
  return out;
}

// Marks the literals of a cube that hold a relation at equality together
// with another: a positive a <= b (any binary atom) beside a positive
// b <= a, as projections and concrete states write an equality.
void mark_equality_halves(const Cube& cube, std::vector<bool>& out) {
  // In {x <= y, y <= x, x <= z} the first two entries come out true and the third false. The flags
  // line up with the cube's own order, not with the sorted keys.
  out.assign(cube.size(), false);
  using Key = std::tuple<const Symbol*, const Term_*, const Term_*, size_t>;
  std::vector<Key> keys;
  for (size_t i = 0; i < cube.size(); ++i) {
    const Term_* a = cube[i].atom();
    // An atom with the same term on both sides would be found as its own reverse and marked
    // without a partner.
    if (cube[i].negative() || a->get_arity() != 2 || a->get_child(0) == a->get_child(1)) continue;
    keys.emplace_back(a->get_symbol(), a->get_child(0), a->get_child(1), i);
  }
  std::sort(keys.begin(), keys.end());
  for (const auto& [sym, x, y, i] : keys) {
    // Index 0 is the smallest possible, so the search lands on the first key with the children
    // swapped, whatever its position in the cube.
    const auto it = std::lower_bound(keys.begin(), keys.end(), Key(sym, y, x, 0));
    if (it != keys.end() && std::get<0>(*it) == sym && std::get<1>(*it) == y &&
        std::get<2>(*it) == x) {
      out[i] = true;
    }
  }
}

}  // namespace

// Only wires the parts together; the modules receive the state later, in initialize. The live
// handler, obligation manager and progress printer may be null and are tested before use, while
// the solver-facing modules such as the extractor, blocker and generalizers are called without a
// test.
IC3Core::IC3Core(Logger* logger, ModelManager* model, OptionsManager* options,
                 IC3Initializer* initializer, IC3ModelExtractor* model_extractor,
                 IC3ModelGeneralizer* model_generalizer, IC3CubeGeneralizer* cube_generalizer,
                 IC3CexHandler* cex_handler, IC3CubeBlocker* cube_blocker,
                 IC3LiveHandler* live_handler, IC3ProofObligationManager* obligation_manager,
                 IC3ProgressPrinter* progress_printer, IC3Debugger* debugger)
    : logger(logger),
      model(model),
      options(options),
      initializer(initializer),
      model_extractor(model_extractor),
      model_generalizer(model_generalizer),
      cube_generalizer(cube_generalizer),
      cex_handler(cex_handler),
      cube_blocker(cube_blocker),
      live_handler(live_handler),
      obligation_manager(obligation_manager),
      progress_printer(progress_printer),
      debugger(debugger),
      state(42) {
  state.logger = logger;
  state.model = model;
  state.options = options;
}

// Indexes the properties by prop_idx, so it needs a chosen property. Callers that can run before
// prove test prop_idx >= 0 first.
bool IC3Core::is_liveness() const {
  return model->properties()[state.prop_idx].property_kind == Property::LIVENESS;
}

// Returns l_False with the trace in state.cex_trace or held by the handlers, l_True once
// propagation empties a frame, and l_Undef at the frame limit. The first round works on frame 0
// alone, which stands for the initial states; every later frame is opened only after the top one
// admits no bad cube.
lbool IC3Core::prove(int prop_idx) {
  TimeAccumulator timer(state.prove_time, state.options->timing);
  initialize(prop_idx);
  new_frame();
  if (check_init()) {
    (*logger)("IC3") << loglevel(5) << "[prove:91] property violated by initial states" << endlog;
    return l_False;
  }
  const size_t max_frames = static_cast<uint32_t>(options->ic3core.max_frames);
  for (;;) {
    Cube bad;
    if (get_bad_cube(bad)) {
      (*logger)("IC3") << loglevel(5) << "[prove:100] got bad cube of size " << bad.size()
                       << " at depth " << depth() << endlog;
      if (!rec_block_cube(bad, depth())) return l_False;
    } else {
      (*logger)("IC3") << loglevel(5)
                       << "[prove:107] current frame satisfies the property, propagate forward"
                       << endlog;
      state.blocking_steps = 0;
      if (search_bound_callback != nullptr) (*search_bound_callback)(depth());
      new_frame();
      // Must follow new_frame: the clauses go into frame 1, which does not exist before the first
      // round gets here.
      add_initial_clauses();
      const bool proved = propagate_blocked_cubes();
      print_frames(depth());
      if (proved) return l_True;
    }
    // Zero means no limit. The count includes frame 0, so a limit of 10 gives up when an eleventh
    // frame exists.
    if (max_frames > 0 && state.frames.size() > max_frames) return l_Undef;
  }
}

void IC3Core::initialize(int prop_idx) {
  state.prop_idx = prop_idx;
  // The witnesses belong to the solver that found them.
  for (std::vector<FrameCube>& f : state.frames) {
    for (FrameCube& g : f) g.push_witness.reset();
  }
  state.bad_term = nullptr;
  state.bad_formulas = 0;
  // Modules that are present get the shared state before the initializer runs, and the live
  // handler starts only after the initializer has finished.
  for (IC3Module* m : std::initializer_list<IC3Module*>{
           initializer, model_extractor, model_generalizer, cube_generalizer, cex_handler,
           cube_blocker, live_handler, obligation_manager, debugger, progress_printer}) {
    if (m != nullptr) m->init(&state);
  }
  (*initializer)();
  if (is_liveness() && live_handler != nullptr) (*live_handler)();
}

// Frames, inactive counts and labels are parallel arrays indexed by frame number and must grow
// together. The label is a fresh variable: clauses of the frame carry its negation, so assuming
// the label enforces them and assuming its negation switches them off.
void IC3Core::new_frame() {
  state.frames.emplace_back();
  state.frame_inactive.push_back(0);
  state.frame_labels.push_back(state.solver->new_var());
}

// The caller owns the result and wraps it in a unique_ptr, whichever branch made it. The next link
// leads one step towards the bad state, and following it yields the counterexample path.
ProofObligation* IC3Core::new_obligation(const Cube* cube, int frame, int d,
                                         ProofObligation* next) {
  if (obligation_manager != nullptr) return (*obligation_manager)(cube, frame, d, next);
  ProofObligation* o = new ProofObligation(cube, frame, d);
  o->next = next;
  return o;
}

// Asks for a state that is both initial and bad, with the transition relation switched off. If the
// counterexample check rejects the model, the trace is cleared and the query is repeated against
// the refined abstraction. On true the trace stays filled, which get_final_invariant reads as a
// sign that no invariant exists.
bool IC3Core::check_init() {
  for (;;) {
    std::vector<TheoryLit>& a = state.assumptions;
    a.clear();
    a.push_back(~state.trans_label);
    a.push_back(state.init_label);
    a.push_back(state.bad_label);
    if (!state.solve(a, false)) return false;
    state.cex_trace.clear();
    state.cex_trace.emplace_back();
    Cube inputs;
    (*model_extractor)(0, state.cex_trace[0], inputs);
    state.cex_trace[0].insert(state.cex_trace[0].end(), inputs.begin(), inputs.end());
    // The obligation points into cex_trace, so the trace must not be resized while the obligation
    // is in use.
    std::unique_ptr<ProofObligation> o(new_obligation(&state.cex_trace[0], 0, 0, nullptr));
    ProofObligationQueue queue;
    queue.push(o.get());
    if (is_cex(queue)) return true;
    state.cex_trace.clear();
  }
}

bool IC3Core::get_bad_cube(Cube& out) {
  std::vector<TheoryLit>& a = state.assumptions;
  a.clear();
  const int top = depth();
  // Only the clauses filed in the top frame belong to it, so the labels below are negated. The
  // initial states are assumed only while the top is frame 0.
  for (int j = 0; j < top; ++j) a.push_back(~state.frame_labels[j]);
  a.push_back(~state.trans_label);
  a.push_back(top == 0 ? state.init_label : ~state.init_label);
  a.push_back(state.frame_labels[top]);
  a.push_back(state.bad_label);
  if (!state.solve(a, false)) return false;
  Cube s, i;
  if (!(*model_extractor)(top, s, i)) return false;
  // A null successor tells the generalizer that this state has no next cube to reach, unlike the
  // predecessors found by try_blocking.
  generalize_model(top, s, i, nullptr, out);
  return true;
}

// Works off a queue of obligations until the cube is excluded from frame k (true) or a path from
// the initial states stands (false). An obligation either yields a predecessor one frame lower,
// which is queued with a link back to it, or is blocked, and the blocked cube is strengthened and
// filed.
bool IC3Core::rec_block_cube(const Cube& cube, int k) {
  TimeAccumulator timer(state.rec_block_cube_time, state.options->timing);
  // These two lists own the obligations and cubes until the return. Popped obligations are still
  // reached through next links, and the cubes sit behind pointers so that their addresses survive
  // growth of the list.
  std::vector<std::unique_ptr<ProofObligation>> obligations;
  std::vector<std::unique_ptr<Cube>> cubes;
  auto make = [&](const Cube* c, int frame, int d, ProofObligation* next) {
    obligations.emplace_back(new_obligation(c, frame, d, next));
    return obligations.back().get();
  };
  ProofObligationQueue queue;
  queue.push(make(&cube, k, 0, nullptr));
  IC3SatSolver* solver = state.solver;
  solver->begin_temp_clauses();
  int seq = 1;
  // The top obligation is known to be open (the bad cube, or a predecessor
  // just found in a model of the frame it goes to), so its blocking check
  // would only repeat a satisfiable query.
  bool known_open = true;
  while (!queue.empty()) {
    if (state.blocking_steps++ == 200) {
      state.blocking_steps = 0;
      print_frames(0);
    }
    // Each relative-induction query leaves behind one retired label. Past the limit the solver's
    // heuristics are reset, outside the temporary section.
    if (state.reset_frequency != 0 && state.num_temp_labels >= state.reset_frequency) {
      solver->end_temp_clauses();
      reset_main();
      solver->begin_temp_clauses();
    }
    if (is_cex(queue)) {
      (*logger)("IC3") << loglevel(5) << "[rec_block_cube:394] found counterexample" << endlog;
      for (ProofObligation* o = queue.top(); o != nullptr; o = o->next) {
        state.cex_trace.push_back(*o->cube);
      }
      solver->end_temp_clauses();
      return false;
    }
    // The counterexample check can clear the queue after a refinement; without this test top()
    // would be read from an empty queue.
    if (queue.empty()) break;
    ProofObligation* o = queue.top();
    if (!known_open && is_blocked(*o->cube, o->frame)) {
      (*logger)("IC3") << loglevel(5) << "[rec_block_cube:455] cube of size " << o->cube->size()
                       << " at depth " << o->frame << " is already blocked, dequeuing" << endlog;
      queue.pop();
      continue;
    }
    known_open = false;
    cubes.push_back(std::make_unique<Cube>());
    Cube& found = *cubes.back();
    int out_frame = o->frame;
    const int r = try_blocking(*o->cube, o->frame, &found, out_frame, true, o);
    if (r == 1) {
      (*logger)("IC3") << loglevel(5)
                       << "[rec_block_cube:444] enqueuing proof obligation for cube of size "
                       << found.size() << " at depth " << o->frame - 1 << endlog;
      queue.push(make(&found, o->frame - 1, seq++, o));
      known_open = true;
      continue;
    }
    queue.pop();
    generalize_and_push_forward(found, out_frame);
    solver->end_temp_clauses();
    add_blocked_cube(found, out_frame);
    solver->begin_temp_clauses();
    // Result 2 means blocked. The original cube then goes on to the next frame with the same
    // successor, which can uncover longer paths early; short_cex turns this off. With depth 5, a
    // cube blocked at 2 is queued again at 3: if its strengthened form was filed at 4, is_blocked
    // drops it there, otherwise it is tried anew. Other results come from the obligation manager
    // and abandon the queue, so that prove looks for a fresh bad cube.
    if (r == 2) {
      if (!options->ic3core.short_cex && o->frame < depth()) {
        queue.push(make(o->cube, o->frame + 1, seq++, o->next));
      }
    } else {
      queue.clear();
    }
  }
  solver->end_temp_clauses();
  return true;
}

// An obligation at frame 0 is a path from the initial states, but over an abstraction it may be
// spurious. The cex handler judges it first, and for a liveness property the live handler then has
// its say: 1 confirms, 0 discards the queue, anything else raises an error.
bool IC3Core::is_cex(ProofObligationQueue& queue) {
  if (queue.top()->frame != 0) return false;
  // Read before the handler runs, since the handler may change the queue. The pointer stays valid
  // because the caller owns the obligation, not the queue.
  ProofObligation* top = queue.top();
  if (!(*cex_handler)(queue)) return cex_handler->refined_last() && is_lasso_within(queue, top);
  if (!is_liveness() || live_handler == nullptr) return true;
  state.solver->begin_perm_clauses();
  const int verdict = (*live_handler)(queue.top());
  state.solver->end_perm_clauses();
  if (verdict == 1) return true;
  if (verdict == 0) {
    queue.clear();
    return false;
  }
  throw Prover::error("live refinement failure", -5);
}

// A path that the abstraction refined away may still be as long as a real
// lasso. The lasso search keeps pace with every abstract path: waiting for
// one the predicates cannot refute would let it idle through every
// refinement. It goes no deeper than the frames, though: obligations pushed
// on to later frames chain into paths far longer than the frames, and a
// search that deep would cost a proof more than IC3 itself. A lasso found
// is the counterexample, with the path as its chain.
bool IC3Core::is_lasso_within(ProofObligationQueue& queue, ProofObligation* top) {
  if (!options->live.klive_bmc_on_refuted || !is_liveness() || live_handler == nullptr) {
    return false;
  }
  // A path of 12 obligations at depth 4 is searched only to length 5.
  const int length = std::min(static_cast<int>(top->length()), depth() + 1);
  if (!live_handler->falsify(length)) return false;
  // The handler may have altered the queue; it is put back to the one obligation whose next links
  // rec_block_cube copies into the trace.
  queue.clear();
  queue.push(top);
  return true;
}

// Tries the cheap subsumption test before the blocker's own check. Frames below k are not
// searched, since a cube filed there says nothing about frame k.
bool IC3Core::is_blocked(const Cube& cube, int k) {
  const FrameCube fc(cube);
  for (size_t i = k; i < state.frames.size(); ++i) {
    for (const FrameCube& g : state.frames[i]) {
      if (g.active && g.subsumes(fc)) return true;
    }
  }
  return (*cube_blocker)(cube, k);
}

bool IC3Core::intersects_init(const Cube& cube) {
  return state.is_initial(cube);
}

// Asks whether a state of frame k - 1 outside the cube can step into the cube. Returns 1 if so,
// with the generalized predecessor in out when need_model is set. Returns 2 if not, with out a
// sorted part of the cube that is still excluded and out_frame the highest frame the refutation
// supports. The obligation manager may replace 1 by another code, with the unreduced state in out.
// Callers that want no model can pass a witness to be filled.
int IC3Core::try_blocking(const Cube& cube, int k, Cube* out, int& out_frame, bool need_model,
                          ProofObligation* o, PushWitness* witness) {
  ++state.num_try_blocking;
  TimeAccumulator timer(state.try_blocking_time, state.options->timing);
  Cube& sorted = sorted_scratch;
  Cube& primed = primed_scratch;
  sorted = cube;
  std::sort(sorted.begin(), sorted.end(), cube_lt);
  primed.clear();
  for (TheoryLit l : sorted) primed.emplace_back(model->next(l.atom()), l.negative());

  std::vector<TheoryLit>& a = state.assumptions;
  a.clear();
  a.push_back(~state.bad_label);
  a.push_back(k == 1 ? state.init_label : ~state.init_label);
  a.push_back(state.trans_label);
  // For k = 3 the labels of frames 0 and 1 are negated and those from 2 up are assumed, which
  // together make frame 2. For k = 1 the initial states are assumed as well.
  for (size_t j = 0; j < state.frame_labels.size(); ++j) {
    const bool below = static_cast<int>(j) < k - 1;
    a.push_back(below ? ~state.frame_labels[j] : state.frame_labels[j]);
  }
  // The solver refutes with the assumptions it meets first, so the core
  // leans towards them: by rank, and within a rank the literals of the
  // newest variables (in a counter, the high bits, which carry its
  // invariants) first.
  // Within a rank, the halves of the equalities the cube holds that the
  // generalizer asks for come last (rank 2 r + 1 against 2 r).
  std::vector<int>& ranks = rank_scratch;
  std::vector<bool>& halves = halves_scratch;
  mark_equality_halves(sorted, halves);
  ranks.clear();
  int top_rank = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const int r = std::clamp(cube_generalizer->rank(sorted[i]), 0, IC3CubeGeneralizer::max_rank);
    const bool last = halves[i] && cube_generalizer->equality_half_last(sorted[i]);
    // A literal of rank 1 gets 2, or 3 as an equality half to be put last, and so still comes
    // before a literal of rank 2 at 4.
    ranks.push_back(2 * r + (last ? 1 : 0));
    top_rank = std::max(top_rank, ranks.back());
  }
  for (int r = 0; r <= top_rank; ++r) {
    for (size_t i = sorted.size(); i-- > 0;) {
      if (ranks[i] == r) a.push_back(primed[i]);
    }
  }
  TheoryLit act;
  // Adds the negated cube under a fresh label, which gives relative induction: a state already
  // inside the cube does not count as a predecessor. The label lets the clause be retired after
  // this one query. A shortened cube is covered too, since its negation implies the negation of
  // the whole.
  if (options->ic3core.use_relind) {
    act = state.solver->new_var();
    state.add_cube_as_clause(sorted, ~act);
    ++state.num_temp_labels;
    a.push_back(act);
  }
  const bool sat = state.solve(a, !need_model);
  if (sat) {
    if (!need_model) {
      if (witness != nullptr && state.last_solve_exact &&
          model_extractor->get_state_values(*witness)) {
        witness->finish();
        // Records how many frame clauses and step formulas the model was found against, so that
        // push_fails_again need check only what came later.
        witness->clause_seq = state.last_frame_clause_seq;
        witness->constraints = state.step_formulas();
      }
      // The unit clause satisfies the temporary clause for good, so it no longer constrains later
      // queries.
      if (!act.empty()) state.solver->add_clause(~act);
      return 1;
    }
    // The model is read before the label is retired.
    Cube s, i;
    (*model_extractor)(k - 1, s, i);
    if (!act.empty()) state.solver->add_clause(~act);
    if (o != nullptr && obligation_manager != nullptr) {
      const int verdict = (*obligation_manager)(o, k, s, i, primed);
      if (verdict != 1) {
        out_frame = k;
        *out = s;
        return verdict;
      }
    }
    out->clear();
    // The primed cube is scratch that the generaliser's own queries may not
    // touch, so it is handed over as a copy.
    const Cube successor = primed;
    generalize_model(k - 1, s, i, &successor, *out);
    return 1;
  }
  if (out == nullptr) {
    if (!act.empty()) state.solver->add_clause(~act);
    return 2;
  }
  LitSet& core = core_scratch;
  state.solver->get_unsat_core(core);
  if (!act.empty()) state.solver->add_clause(~act);
  Cube candidate;
  std::vector<bool> in_core(sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) {
    // The core holds the failed assumptions negated, hence the flipped literals here and for the
    // labels below.
    in_core[i] = core.contains(~primed[i]);
    if (in_core[i]) candidate.push_back(sorted[i]);
  }
  const Cube whole = sorted;
  // A cube that meets the initial states must not be blocked, even when the step query allows it,
  // so the core's literals alone may be too few.
  if (!intersects_init(candidate)) {
    *out = candidate;
    // The lowest frame label in the core limits the result. With depth 6 and k = 3, if the lowest
    // label used is that of frame 4, the refutation holds from frame 4 and the cube is excluded up
    // to frame 5. With no label in the core it reaches the top; use of the initial states holds it
    // at 1.
    out_frame = depth();
    for (int j = k - 1; j < depth(); ++j) {
      if (core.contains(~state.frame_labels[j])) {
        out_frame = j + 1;
        break;
      }
      if (j == 0 && core.contains(~state.init_label)) {
        out_frame = 1;
        break;
      }
    }
  } else {
    // One pass drops what can go: a literal whose removal lets the cube
    // meet the initial states still lets it once more literals are gone,
    // so a second look could only agree (a restart from the first literal
    // after each drop asked every such question again). A literal outside
    // the initial core of the cube kept so far goes without a query, which
    // could only refute: cubes of a hundred literals over a few initial
    // constraints made one query per literal, each an integer search.
    Cube kept = whole;
    LitSet& needed = initial_core_scratch;
    // Reads the core of the latest initial-state query, so it must run right after the query that
    // refuted kept. A core naming a literal outside kept does not explain kept and is rejected.
    auto core_of_kept = [&]() {
      if (!state.solver->get_initial_core(needed)) return false;
      for (TheoryLit l : needed) {
        if (!std::binary_search(kept.begin(), kept.end(), l, cube_lt)) return false;
      }
      return true;
    };
    bool known = !intersects_init(kept) && core_of_kept();
    bool unasked = false;
    // Take literals a, b, c, d with a in the step core and c alone in the initial core. b goes
    // unasked; dropping c is asked and fails, so c stays; d goes unasked. The closing query then
    // confirms {a, c}.
    for (size_t i = 0; i < whole.size(); ++i) {
      if (in_core[i]) continue;
      if (known && !needed.contains(whole[i])) {
        kept = without(kept, whole[i]);
        unasked = true;
        continue;
      }
      Cube smaller = without(kept, whole[i]);
      if (!intersects_init(smaller)) {
        kept.swap(smaller);
        known = core_of_kept();
      }
    }
    // The drops made on a core alone stand only if the cube they leave is
    // disjoint from the initial states: asked once, and else each literal
    // is asked after all.
    if (unasked && intersects_init(kept)) {
      kept = whole;
      for (size_t i = 0; i < whole.size(); ++i) {
        if (in_core[i]) continue;
        Cube smaller = without(kept, whole[i]);
        if (!intersects_init(smaller)) kept.swap(smaller);
      }
    }
    *out = kept;
    // The padded cube keeps every literal of the step core, but no higher frame is claimed for it.
    out_frame = k;
  }
  std::sort(out->begin(), out->end(), cube_lt);
  if (o != nullptr && obligation_manager != nullptr) (*obligation_manager)(o, out_frame);
  return 2;
}

// Shortens the cube first and pushes it afterwards, since a smaller cube excludes more states in
// whichever frame it lands. Both arguments are updated in place, and k can only be carried along
// with a cube that was proved blocked there.
void IC3Core::generalize_and_push_forward(Cube& cube, int& k) {
  TimeAccumulator timer(state.generalize_and_push_time, state.options->timing);
  (*cube_generalizer)(cube, k);
  if (options->ic3core.use_ctg) {
    generalize_ctg(cube, k, 1);
  } else {
    generalize(cube, k);
  }
  push_forward(cube, k);
}

// Drops one literal per pass, keeping what try_blocking returns, and starts the next pass just
// after the literal dropped: after success at index 2 of 5, the order is 3, 4, 0, 1, 2. A pass
// without success ends the loop, so indgen_maxiter bounds the successful drops, with 0 for no
// bound.
void IC3Core::generalize(Cube& cube, int& k) {
  const Cube lits = cube;
  const uint32_t max_iter = static_cast<uint32_t>(options->ic3core.indgen_maxiter);
  size_t start = 0;
  for (uint32_t passes = 0; cube.size() >= 2 && (max_iter == 0 || passes < max_iter); ++passes) {
    bool progress = false;
    for (size_t n = 0; n < lits.size() && cube.size() >= 2; ++n) {
      const size_t idx = (start + n) % lits.size();
      const TheoryLit l = lits[idx];
      if (!contains(cube, l) || lit_marks.contains(l)) continue;
      Cube candidate = without(cube, l);
      if (state.is_initial(candidate)) {
        // As the cube only shrinks, removing this literal would meet the initial states in later
        // passes too, so the mark spares the question. A failed blocking query leaves no mark,
        // because a smaller cube or another frame may answer differently.
        lit_marks.insert(l);
        continue;
      }
      Cube reduced;
      int k2 = k;
      if (try_blocking(candidate, k, &reduced, k2, false, nullptr) == 1) continue;
      (*logger)("IC3") << loglevel(5) << "[generalize:766] generalized from size " << cube.size()
                       << " at depth " << k << " to size " << reduced.size() << " at depth " << k2
                       << endlog;
      cube.swap(reduced);
      k = k2;
      start = idx + 1;
      progress = true;
      break;
    }
    if (!progress) break;
  }
  // The marks are a member shared with generalize_ctg and must not leak into the next cube.
  for (TheoryLit l : lits) lit_marks.erase(l);
}

// Tries each literal once, with ctg_down allowed to remove more along the way. Failed literals are
// marked, so that a later ctg_down gives up rather than drop them. The limit counts failures in a
// row, since a success sets it back to 0; a limit of 0 means none.
void IC3Core::generalize_ctg(Cube& cube, int& k, int level) {
  const Cube lits = cube;
  const uint32_t max_fail = static_cast<uint32_t>(options->ic3core.indgen_down_maxfail);
  uint32_t failures = 0;
  for (size_t idx = 0; idx < lits.size() && cube.size() >= 2; ++idx) {
    if (max_fail != 0 && failures >= max_fail) break;
    const TheoryLit l = lits[idx];
    if (!contains(cube, l)) continue;
    Cube candidate = without(cube, l);
    const size_t before = cube.size();
    if (ctg_down(candidate, k, level)) {
      (*logger)("IC3") << loglevel(5) << "[generalize_ctg:814] generalized from size " << before
                       << " at depth " << k << " to size " << candidate.size() << " at depth " << k
                       << endlog;
      cube.swap(candidate);
      failures = 0;
    } else {
      lit_marks.insert(l);
      ++failures;
    }
  }
  for (TheoryLit l : lits) lit_marks.erase(l);
}

// Shrinks the cube until it is blocked, or returns false, after which the caller discards it. A
// predecessor in the way is itself blocked if possible and the same cube retried; otherwise the
// cube is cut to the literals it shares with that predecessor.
bool IC3Core::ctg_down(Cube& cube, int& k, int level) {
  int ctgs = 0;
  for (;;) {
    if (state.is_initial(cube)) return false;
    Cube s;
    int k2 = k;
    if (try_blocking(cube, k, &s, k2, true, nullptr) != 1) {
      cube.swap(s);
      k = k2;
      return true;
    }
    // Predecessors are blocked only at the first level; the nested generalization of such a
    // predecessor stops here, which bounds the recursion.
    if (level > 1) return false;
    bool blocked_ctg = false;
    {
      TimeAccumulator timer(state.ctg_time, state.options->timing);
      int j = 0;
      // Up to three predecessors are blocked between two cuts. For k = 1 the predecessor comes
      // from the initial states, so the last test keeps the query below from running at frame 0.
      if (ctgs <= 2 && k >= 1 && !intersects_init(s)) {
        Cube t;
        if (try_blocking(s, k - 1, &t, j, false, nullptr) != 1) {
          ++state.num_added_ctgs;
          push_forward(t, j);
          generalize_ctg(t, j, level + 1);
          state.solver->end_temp_clauses();
          add_blocked_cube(t, j);
          state.solver->begin_temp_clauses();
          ++ctgs;
          blocked_ctg = true;
        }
      }
    }
    if (blocked_ctg) continue;
    Cube joined;
    for (TheoryLit l : cube) {
      if (contains(s, l)) {
        // The literal was already found impossible to drop, so a cut that loses it is not pursued.
        joined.push_back(l);
      } else if (lit_marks.contains(l)) {
        return false;
      }
    }
    cube.swap(joined);
    ctgs = 0;
  }
}

// Queries no frame beyond depth() - 1, though a good core can carry the cube further: at depth 6,
// a cube at 3 is tried at 4 and may come back filed for 6. The first failure leaves cube and k as
// they last held.
void IC3Core::push_forward(Cube& cube, int& k) {
  while (k < depth() - 1) {
    Cube out;
    int k2 = k + 1;
    if (try_blocking(cube, k + 1, &out, k2, false, nullptr) == 1) break;
    (*logger)("IC3") << loglevel(5) << "[push_forward:907] pushed forward from size " << cube.size()
                     << " at depth " << k << " to size " << out.size() << " at depth " << k2
                     << endlog;
    cube.swap(out);
    k = k2;
  }
}

// Excluding the cube from frame k excludes it from the lower frames too, so weaker cubes in frames
// 1 to k are redundant and become inactive. Those above k stay, as they claim more than this cube
// does.
void IC3Core::add_blocked_cube(const Cube& cube, int k) {
  FrameCube fc(cube);
  for (int i = 1; i <= k; ++i) {
    for (FrameCube& g : state.frames[i]) {
      if (g.active && fc.subsumes(g)) {
        g.active = false;
        ++state.num_subsumed_cubes;
        ++state.frame_inactive[i];
      }
    }
    // Collects once at least half the entries are inactive: 3 of 5 triggers it, 2 of 5 does not.
    // It can replace the frame's label, so the new clause is added only afterwards, under the
    // current label.
    if (2 * state.frame_inactive[i] >= state.frames[i].size()) gc_frame(i);
  }
  add_frame_clause(k, fc);
  ++state.num_added_cubes;
}

// Sequence numbers start at 1 and clause_frames gains one entry per clause, so entry n belongs to
// sequence n + 1; push_fails_again relies on that pairing. The cube passed in is moved from and
// must not be used again.
void IC3Core::add_frame_clause(int k, FrameCube& fc) {
  fc.clause = state.add_cube_as_clause(fc.cube, ~state.frame_labels[k]);
  fc.seq = ++state.last_frame_clause_seq;
  state.clause_frames.push_back(static_cast<uint32_t>(k));
  state.frames[k].push_back(std::move(fc));
}

// Goes through all clauses of the frame between begin and end, telling the solver which to keep,
// and then drops the inactive cubes. The surviving cubes take new clause handles and keep their
// order, which the backward walk in push_fails_again needs.
void IC3Core::gc_frame(size_t i) {
  ++state.num_gc_frame;
  TimeAccumulator timer(state.gc_frame_time, state.options->timing);
  IC3SatSolver* solver = state.solver;
  solver->begin_gc_clauses(state.frame_labels[i]);
  std::vector<FrameCube> kept;
  for (FrameCube& fc : state.frames[i]) {
    Clause lits;
    // A cube without a clause handle is identified to the solver by its literals instead.
    if (fc.clause == nullptr) {
      for (TheoryLit l : fc.cube) lits.push_back(~l);
    }
    ClauseHandle h =
        solver->gc_mark_clause(fc.clause, fc.clause == nullptr ? &lits : nullptr, fc.active);
    if (fc.active) {
      fc.clause = h;
      kept.push_back(std::move(fc));
    }
  }
  state.frames[i].swap(kept);
  state.frame_inactive[i] = 0;
  const TheoryLit label = solver->end_gc_clauses();
  // An empty label means that the old one remains in use.
  if (!label.empty()) state.frame_labels[i] = label;
}

// Turns each clause into its negated, sorted cube and files it in frame 1 without a blocking
// query, so whoever supplies the clauses must ensure that they hold there. The list is emptied,
// which makes later rounds skip this.
void IC3Core::add_initial_clauses() {
  for (Clause& c : initial_clauses) {
    for (TheoryLit& l : c) l = ~l;
    std::sort(c.begin(), c.end(), cube_lt);
    FrameCube fc(c);
    add_frame_clause(1, fc);
  }
  initial_clauses.clear();
}

// Tries to move each active cube of frame i to i + 1, from frame 1 upwards. Returns true when a
// frame is left with no active cube: it then equals the next one, so its clauses are inductive.
bool IC3Core::propagate_blocked_cubes() {
  TimeAccumulator timer(state.propagate_forward_time, state.options->timing);
  (*logger)("IC3") << loglevel(5) << "[propagate_blocked_cubes:989] forward propagation" << endlog;
  IC3SatSolver* solver = state.solver;
  solver->begin_temp_clauses();
  // With only frames 0 and 1 there is no pair to push between.
  if (state.frames.size() < 3) {
    solver->end_temp_clauses();
    return false;
  }
  for (int i = 1;; ++i) {
    // Results are gathered first because filing them marks and may collect entries of the very
    // frame being walked, and because frame clauses need the temporary section closed.
    std::vector<std::pair<Cube, int>> collected;
    for (FrameCube& g : state.frames[i]) {
      if (!g.active) continue;
      if (push_fails_again(g, i)) {
        ++state.num_push_witness_hits;
        continue;
      }
      Cube out;
      int j = i + 1;
      auto witness = std::make_shared<PushWitness>();
      if (try_blocking(g.cube, i + 1, &out, j, false, nullptr, witness.get()) != 1) {
        collected.emplace_back(std::move(out), j);
      } else if (!witness->empty()) {
        g.push_witness = std::move(witness);
      }
    }
    if (!collected.empty()) {
      (*logger)("IC3") << loglevel(5) << "[propagate_blocked_cubes:1009] propagating "
                       << collected.size() << "/" << state.frames[i].size() << " cubes from " << i
                       << " to " << i + 1 << endlog;
      solver->end_temp_clauses();
      for (const auto& [c, j] : collected) add_blocked_cube(c, j);
      solver->begin_temp_clauses();
    }
    // Filing a pushed cube deactivates the one it came from. If all 5 entries of a frame move on,
    // collection leaves 0 entries and 0 inactive, and the test still holds.
    if (state.frame_inactive[i] >= state.frames[i].size()) {
      solver->end_temp_clauses();
      return true;
    }
    if (i + 1 == depth()) {
      solver->end_temp_clauses();
      return false;
    }
  }
}

// A push from i to i + 1 failed because of a concrete state; if that state still satisfies
// everything added since, the push would fail again and the query is saved. Otherwise the witness
// is dropped and the caller asks the solver.
bool IC3Core::push_fails_again(FrameCube& g, size_t i) {
  PushWitness* w = g.push_witness.get();
  if (w == nullptr) return false;
  bool holds = w->constraints == state.step_formulas();
  TermManager* tm = model->get_term_manager();
  // Only the frames from i on that took a clause since the witness was
  // found can break it; walking every frame for each witness made a
  // propagation round cost frames times clauses. The newest clause each
  // frame took is kept up to date from the clauses filed since the last
  // call (clauses are only ever added), not found again per witness.
  std::vector<uint64_t>& newest = newest_seq_scratch;
  newest.resize(state.frames.size(), 0);
  for (size_t n = newest_seq_at; n < state.clause_frames.size(); ++n) {
    newest[state.clause_frames[n]] = n + 1;
  }
  newest_seq_at = state.clause_frames.size();
  // Each frame lists its clauses in the order they came.
  for (size_t t = i; holds && t < newest.size(); ++t) {
    // For a witness taken at sequence 40, a frame whose newest clause is 38 is skipped; one whose
    // newest is 43 is walked backwards until a sequence of 40 or less.
    if (newest[t] <= w->clause_seq) continue;
    const std::vector<FrameCube>& f = state.frames[t];
    for (size_t n = f.size(); holds && n > 0 && f[n - 1].seq > w->clause_seq; --n) {
      holds = w->satisfies_clause_of(tm, f[n - 1].cube);
    }
  }
  if (!holds) {
    g.push_witness.reset();
    return false;
  }
  // The state has now passed all clauses filed so far, so the next call starts from here.
  w->clause_seq = state.last_frame_clause_seq;
  return true;
}

// Prints the number of active cubes per frame from frame 1 on. A k of 0 marks an interim line
// during blocking, shown with dots in place of a depth.
void IC3Core::print_frames(int k) {
  if (logger->verbosity < 3) return;
  std::ostringstream line;
  if (k == 0) {
    line << " ... :";
  } else {
    line << std::setw(4) << k << " :";
  }
  for (size_t i = 1; i < state.frames.size(); ++i) {
    size_t active = 0;
    for (const FrameCube& g : state.frames[i]) active += g.active ? 1 : 0;
    line << " " << active;
  }
  (*logger)("IC3") << loglevel(3) << line.str();
  if (progress_printer != nullptr) (*progress_printer)(*logger);
  (*logger) << endlog;
}

int IC3Core::get_counterexample_trace(CubeList& out) {
  if (state.prop_idx >= 0 && is_liveness() && live_handler != nullptr) {
    return (*live_handler)(out);
  }
  return (*cex_handler)(out);
}

void IC3Core::get_counterexample_diverging_vars(TermList& out) {
  if (live_handler != nullptr) live_handler->get_counterexample_diverging_vars(out);
}

// Appends clauses to out and returns false if a counterexample trace exists. Meant for after a
// proof: with active counts 4, 2, 0, 3 in frames 1 to 4, frame 3 is the empty one and the three
// clauses of frame 4 form the invariant. With no empty frame, the active clauses of all frames are
// given.
bool IC3Core::get_final_invariant(CubeList& out) {
  if (!state.cex_trace.empty()) return false;
  for (size_t i = 1; i < state.frames.size(); ++i) {
    bool empty = true;
    for (const FrameCube& g : state.frames[i]) empty = empty && !g.active;
    if (empty) {
      get_all_clauses(out, i + 1);
      return true;
    }
  }
  get_all_clauses(out, 0);
  return true;
}

void IC3Core::get_all_clauses(CubeList& out, size_t first_frame) const {
  for (size_t i = first_frame; i < state.frames.size(); ++i) {
    for (const FrameCube& g : state.frames[i]) {
      if (!g.active) continue;
      Clause c;
      for (TheoryLit l : g.cube) c.push_back(~l);
      out.push_back(std::move(c));
    }
  }
}

// Takes over the contents and leaves the caller's list empty. Clauses from an earlier call that
// were still waiting are discarded.
void IC3Core::set_initial_clauses(CubeList* clauses) {
  if (clauses == nullptr) return;
  initial_clauses.swap(*clauses);
  clauses->clear();
}

StatList IC3Core::get_stats() const {
  StatList s;
  // The index is tested first, since is_liveness would otherwise look up a property before one was
  // chosen.
  if (state.prop_idx >= 0 && live_handler != nullptr && is_liveness()) live_handler->get_stats(s);
  const bool ctg = options->ic3core.use_ctg;
  add_stat(s, "num_solve_calls", state.num_solve_calls);
  add_stat(s, "num_solve_sat_calls", state.num_solve_sat_calls);
  add_stat(s, "num_solve_unsat_calls", state.num_solve_unsat_calls);
  add_stat(s, "num_added_cubes", state.num_added_cubes);
  add_stat(s, "num_subsumed_cubes", state.num_subsumed_cubes);
  if (ctg) add_stat(s, "num_added_ctgs", state.num_added_ctgs);
  add_stat(s, "num_gc_frame", state.num_gc_frame);
  add_stat(s, "num_reset_main", state.num_reset_main);
  add_stat(s, "num_try_blocking", state.num_try_blocking);
  add_stat(s, "num_push_witness_hits", state.num_push_witness_hits);
  add_stat(s, "rec_block_cube_time", state.rec_block_cube_time);
  add_stat(s, "propagate_forward_time", state.propagate_forward_time);
  add_stat(s, "generalize_model_time", state.generalize_model_time);
  add_stat(s, "generalize_and_push_time", state.generalize_and_push_time);
  if (ctg) add_stat(s, "ctg_time", state.ctg_time);
  add_stat(s, "try_blocking_time", state.try_blocking_time);
  add_stat(s, "gc_frame_time", state.gc_frame_time);
  add_stat(s, "solve_time", state.solve_time);
  add_stat(s, "solve_sat_time", state.solve_sat_time);
  add_stat(s, "solve_unsat_time", state.solve_unsat_time);
  add_stat(s, "prove_time", state.prove_time);
  return s;
}

bool IC3Core::extract_model(int frame, Cube& state_cube, Cube& inputs) {
  return (*model_extractor)(frame, state_cube, inputs);
}

void IC3Core::generalize_model(int frame, const Cube& state_cube, const Cube& inputs,
                               const Cube* successor, Cube& out) {
  (*model_generalizer)(frame, state_cube, inputs, successor, out);
}

// Called between temporary sections; restarting the label count delays the next reset by another
// full interval.
void IC3Core::reset_main() {
  ++state.num_reset_main;
  state.solver->reset_heuristics();
  state.num_temp_labels = 0;
}

std::string IC3Core::cube2str(const Cube& cube) const {
  return state.cube2str(cube);
}

}  // namespace brox::ic3
