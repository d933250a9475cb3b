#include "quorvex/ItpEngine.h"

#include <algorithm>

#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

ItpEngine::ItpEngine(const Options& o, Model* m, uint64_t idx, bool over_frames)
    : options(o),
      model(m),
      prop_index(idx),
      init(0),
      trans(0),
      bad(0),
      model_floor(0),
      factory(SatSolverFactory::get(o.solver)),
      collapser(m->aigmgr()),
      label_space(std::make_shared<ItpLabelSpace>()),
      plain_over_frames(over_frames),
      result(2),
      search_bound_callback(nullptr),
      verbosity(o.verbosity),
      reached_depth(0),
      num_sat_checks(0),
      num_interpolants(0),
      num_fixpoint_rebuilds(0),
      prove_time(0),
      clausify_time(0),
      solve_time(0),
      itp_time(0) {
  if (!factory) throw error("unknown SAT solver `" + o.solver + "'");
  unroller.reset(new ItpUnroll(model));
  plain_solver.reset(factory->new_satsolver(false));
  plain_conv.reset(new CnfConv(over_frames ? unroller->manager() : model->aigmgr(),
                               plain_solver.get(), o.cnf_algo, false));
}

ItpEngine::~ItpEngine() {
  // Each manager writes into its solver: managers go first.
  itp_mgr.reset();
  plain_conv.reset();
  plain_solver.reset();
  itp_solver.reset();
}

void ItpEngine::setup_init_trans() {
  model_floor = model->aigmgr()->next_id();
  if (!init) init = model->init_relation();
  if (!trans) trans = constrained_trans(*model);
  bad = constrained_bad(*model, prop_index);
}

void ItpEngine::reset_itp_solver() {
  itp_mgr.reset();
  itp_solver.reset(factory->new_satsolver(true));
  if (!itp_solver) throw error("no proof generation available for solver " + options.solver);
  itp_mgr.reset(new ItpManager(unroller->manager(), itp_solver.get(), options.cnf_algo));
  itp_mgr->collapse_results(label_space);
}

bool ItpEngine::initial_state_is_bad() {
  auto frame0 = [this](literal f) { return plain_over_frames ? unroller->unroll(f, 0) : f; };
  {
    CpuTimer t(clausify_time);
    assumptions.assign({plain_conv->clausify(frame0(init)), plain_conv->clausify(frame0(bad))});
  }
  ++num_sat_checks;
  bool sat;
  {
    CpuTimer t(solve_time);
    sat = plain_solver->solve(assumptions);
  }
  if (!sat) return false;
  cex.clear();
  add_cex_step(*plain_solver, [&](literal var, bool) { return plain_conv->lookup(frame0(var)); });
  return true;
}

void ItpEngine::collect_model_nodes(const std::vector<literal>& held) {
  AigManager& m = *model->aigmgr();
  if (!m.collection_due()) return;
  std::vector<literal> roots(held);
  roots.insert(roots.end(), {init, trans, bad});
  m.collect(roots, model_floor, [this] { unroller->forget_freed(); });
}

// A strengthening replaces an element by a new formula while the clauses
// of the old one stay in the solver. Nothing the checks assume constrains
// them, but every satisfiable check still assigns their variables, so a
// solver that keeps them all spends most of its time on formulas the
// sequence has dropped. It is rebuilt once those retired variables exceed
// a quarter of the ones the sequence still uses; below that it keeps its
// learnt clauses and the encoding of the elements that did not change.
void ItpEngine::refresh(ContainmentSolver& c, const std::vector<literal>& seq) {
  if (c.solver) {
    // Every node counted live has a variable of the converter.
    const size_t live = encoded_in_cone(*c.conv, seq);
    if (4 * (c.conv->num_vars() - live) <= live) return;
    ++num_fixpoint_rebuilds;
  }
  c.conv.reset();
  c.solver.reset(factory->new_satsolver(false));
  c.conv.reset(new CnfConv(plain_over_frames ? unroller->manager() : model->aigmgr(),
                           c.solver.get(), options.cnf_algo, false));
}

namespace {

// The AND nodes of a cone whose failed collapse is worth not repeating.
constexpr uint64_t kSkipAfterFailureAt = 1024;

}  // namespace

literal ItpEngine::strengthen_element(AigCollapse& c, std::vector<uint64_t>& failed_at, size_t i,
                                      literal element, literal itp) {
  const literal conj = c.target()->aig_and(element, itp);
  if (failed_at.size() <= i) failed_at.resize(i + 1, 0);
  uint64_t& last = failed_at[i];
  const uint64_t ands = last ? AigCollapse::cone_ands({conj}) : 0;
  if (last && ands < 2 * last) return conj;
  const literal r = c.collapse(conj);
  // Small cones cost little to try again, and are left alone by collapse
  // for their size alone.
  const uint64_t tried = r != conj ? 0 : ands ? ands : AigCollapse::cone_ands({conj});
  last = tried >= kSkipAfterFailureAt ? tried : 0;
  return r;
}

size_t ItpEngine::encoded_in_cone(CnfConv& conv, const std::vector<literal>& seq) {
  cone_stack.assign(seq.begin(), seq.end());
  size_t n = 0;
  while (!cone_stack.empty()) {
    const literal x = aig_plain(cone_stack.back());
    cone_stack.pop_back();
    // The constant's variable is not one of the converter's node variables.
    if (cone_seen.get(x) || aig_node(x)->left == 0) continue;
    cone_seen.set(x, 1);
    if (conv.lookup(x)) ++n;
    if (aig_is_and(x)) {
      cone_stack.push_back(aig_node(x)->left);
      cone_stack.push_back(aig_node(x)->right);
    }
  }
  for (uint64_t id : cone_seen.touched) cone_seen.marks[size_t(id)] = 0;
  cone_seen.touched.clear();
  return n;
}

void ItpEngine::add_cex_step(SatSolver& s, const std::function<SatLit(literal, bool)>& lookup) {
  std::vector<literal>& step = cex.emplace_back();
  auto read = [&](literal var, bool latch) {
    const SatLit l = lookup(var, latch);
    if (!l) return;
    const SatValue v = s.get_model_value(l);
    if (v == SatValue_Undef) return;
    step.push_back(v == SatValue_False ? AigManager::aig_not(var) : var);
  };
  for (literal x : model->statevars()) read(x, true);
  for (literal x : model->inputs()) read(x, false);
  std::sort(step.begin(), step.end(), aig_lt);
}

void ItpEngine::read_frames_cex(size_t steps, const std::vector<int>& groups) {
  cex.clear();
  for (size_t j = 0; j < steps; ++j)
    add_cex_step(*itp_solver, [&](literal var, bool) {
      // A frame variable has one SAT variable in every group; the
      // transition into the frame holds it when the frame's own group
      // does not.
      const literal u = unroller->unroll(var, int(j));
      SatLit l = itp_mgr->lookup(u, groups[j]);
      if (!l && j > 0) l = itp_mgr->lookup(u, groups[j - 1]);
      return l;
    });
}

Stats ItpEngine::make_stats(std::initializer_list<std::pair<const char*, int64_t>> counts,
                            std::initializer_list<std::pair<const char*, double>> times) const {
  Stats s;
  for (const auto& [name, value] : counts) s.emplace_back(name, std::to_string(value));
  for (const auto& [name, value] : times) add_stat(s, name, value);
  add_stat(s, "prove_time", prove_time);
  s.emplace_back("memory_used_mb", std::to_string(get_mem_used_bytes() >> 20));
  return s;
}

int ItpEngine::get_counterexample_trace(Rows* out) {
  if (cex.empty()) return -2;
  if (out != &cex) *out = cex;
  return -1;
}

}  // namespace quorvex
