/*
 * Steps 3200 random runs of a model side by side, one bit per run, until a state breaks the
 * property or the round limit is met. After a round, the end states are scored by how rare their
 * latch bytes are, and all patterns continue from the 50 rarest. Only the choices made between
 * rounds are stored, so a failing run is rebuilt by repeating the same random draws from the seed.
 * The prover may first recode the model, and must do so before it builds the simulation, whose
 * tables depend on the latches.
 */
#include "quorvex/Rarity.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unordered_map>

namespace quorvex {

namespace {

void line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace

// The tables are sized from the latches m has now: 9 latches make (9 + 7) / 8 = 2 byte groups.
// round starts at -1 because simulate() increments it before each round.
RaritySimulation::RaritySimulation(const Options& o, Model* m)
    : prop_index(-1),
      model(m),
      options(o),
      seed(uint32_t(o.seed)),
      // A negative step count means no step.
      frame_num(std::max(o.rarity_frame_num, 0)),
      round_num(o.rarity_round_num),
      restarts(o.rarity_restarts),
      depth(0),
      round(-1),
      restart_num(0),
      found_(false),
      cex_pattern(-1),
      num_latches(m->statevars().size()),
      num_groups((m->statevars().size() + 7) / 8),
      num_best(50),
      packed_states(kPatterns, Packed((m->statevars().size() + 7) / 8, 0)),
      counts(32 * m->statevars().size(), 0),
      scores(kPatterns, 0),
      draws_before_run(0),
      simulate_time(0),
      update_scores_time(0),
      compute_counterexample_time(0),
      compute_state_time(0),
      check_for_counterexample_time(0) {}

// A latch without a reset value (its initial value is the latch itself) may
// start either way, so each pattern draws its start: a search that started
// it false everywhere could never reach the states that need it true. Word 0
// stays 0, so patterns 0 to 31 start from the all-false state as they see
// fixed inputs. The starts come from their own generator so that the input
// draws, which the replay repeats, are those of a model without such
// latches.
void RaritySimulation::init_sim(Sim& sim, Random& starts) const {
  State s;
  const literal t = model->aigmgr()->aig_true();
  for (literal l : model->statevars()) {
    Value v(kWords, model->init_value(l) == t ? 0xFFFFFFFFu : 0);
    if (model->init_value(l) == l)
      for (size_t w = 1; w < kWords; ++w) v[w] = starts();
    s.push_back(std::move(v));
  }
  sim.init(s, State(model->inputs().size(), Value(kWords, 0)), false);
}

// Calls rng once per input and word, in a fixed order. simulate() counts these calls as per_step,
// and the replay meets the same inputs again only while count and order stay as they are.
void RaritySimulation::generate_random_inputs(State& out, Random& rng) const {
  out.clear();
  out.reserve(model->inputs().size());
  for (size_t i = 0; i < model->inputs().size(); ++i) {
    Value v(kWords);
    // Word 0 is drawn as well, since its draw picks the constant set below: 10 makes the input
    // true in patterns 1 and 3, 12 in patterns 2 and 3. The remainder turns 0xFFFFFFFF into 0.
    for (uint32_t& w : v) w = rng() % 4294967295u;
    // Patterns 0 to 31 see fixed inputs.
    v[0] = i == 0 || (v[0] & 0x0FFFFFFFu) != 0 ? 10 : 12;
    out.push_back(std::move(v));
  }
}

// Needs prop_index set, as it starts at -1. A pattern's bit is 1 where the property holds, so a
// word that is not all ones contains a violation. The lowest clear bit of the first such word
// names the pattern: 0xFFFFFFF7 in word 2 gives 2 * 32 + 3 = 67.
bool RaritySimulation::check_for_counterexample(Sim& sim) {
  CpuTimer t(check_for_counterexample_time);
  const literal p = model->properties()[size_t(prop_index)].get_literal();
  Value v = sim.values[size_t(aig_id(p))];
  if (aig_sign(p)) sim.mgr.mk_not(v, Value(v));
  for (size_t w = 0; w < v.size(); ++w) {
    if (v[w] == 0xFFFFFFFFu) continue;
    found_ = true;
    for (size_t b = 0; b < 32; ++b)
      if (!((v[w] >> b) & 1)) {
        cex_pattern = int(32 * w + b);
        break;
      }
    return true;
  }
  return false;
}

void RaritySimulation::simulate() {
  CpuTimer t(simulate_time);
  const bool talk = options.verbosity > 0;
  Sim sim(model, ValueMgr());
  Random rng(seed);
  Random starts(seed ^ 0x5bd1e995u);
  uint64_t draws = 0;
  const uint64_t per_step = uint64_t(model->inputs().size()) * kWords;
  init_sim(sim, starts);
  State s = sim.state;
  init_state = s;
  if (check_for_counterexample(sim)) {
    if (talk) line("Counterexample found at round <0> iteration [0] depth 0");
    compute_counterexample();
    return;
  }
  State inputs;
  // A round_num of 0 removes the limit, so only a counterexample ends the loop. Otherwise each
  // restart counts as restarts rounds: with restarts 10, restart_num 2 and r 3 the sum is 23.
  for (int r = 0; round_num == 0 || r + restarts * restart_num < round_num;) {
    if (talk)
      line("Rarity simulation round <" + std::to_string(r) + "> depth " + std::to_string(depth));
    ++round;
    sim.init(s, State(model->inputs().size(), Value(kWords, 0)), false);
    for (int j = 0; j < frame_num; ++j) {
      generate_random_inputs(inputs, rng);
      draws += per_step;
      sim.step(inputs);
      ++depth;
      s = sim.state;
      if (options.verbosity >= 2)
        line("Rarity simulation round <" + std::to_string(r) + "> iteration [" + std::to_string(j) +
             "] depth " + std::to_string(depth));
      if (check_for_counterexample(sim)) {
        if (talk)
          line("Counterexample found at round <" + std::to_string(r) + "> iteration [" +
               std::to_string(r * frame_num + j) + "] depth " + std::to_string(depth));
        compute_counterexample();
        return;
      }
    }
    // The end states of this round are dropped unscored. history has to be emptied with them,
    // because the replay walks it back to the start of the current run, and draws_before_run marks
    // where that run's inputs begin. counts is kept, so bytes that were common in earlier runs
    // still score low.
    if (restarts > 0 && r == restarts) {
      ++restart_num;
      depth = 0;
      round = 0;
      best_states.clear();
      history.clear();
      draws_before_run = draws;
      init_sim(sim, starts);
      s = sim.state;
      init_state = s;
      r = 0;
      continue;
    }
    update_scores(s);
    compute_state(s);
    ++r;
  }
}

// All patterns are counted before the first is scored. Each score then uses the same totals, and
// each count it reads is at least 1, which keeps the division defined.
void RaritySimulation::update_scores(const State& s) {
  CpuTimer t(update_scores_time);
  for (size_t p = 0; p < kPatterns; ++p) {
    Packed& packed = packed_states[p];
    std::fill(packed.begin(), packed.end(), 0);
    for (size_t j = 0; j < num_latches; ++j)
      if (bit(s[j], p)) packed[j / 8] |= uint8_t(1u << (j % 8));
    // Each group has its counters at 256 * g, indexed by byte value. 32 counters per latch are
    // enough even for a partial last group: 9 latches give 288, and group 1 then reaches only
    // indices 256 and 257.
    for (size_t g = 0; g < num_groups; ++g) ++counts[256 * g + packed[g]];
  }
  for (size_t p = 0; p < kPatterns; ++p) {
    double score = 0;
    for (size_t g = 0; g < num_groups; ++g) {
      const double c = counts[256 * g + packed_states[p][g]];
      // Squaring favours rare bytes strongly: one seen once adds 1, one seen 10 times adds 0.01.
      score += 1.0 / (c * c);
    }
    scores[p] = score;
  }
  best_states.clear();
  history.emplace_back();
  // Each pass takes the highest score and overwrites it with minus infinity, so the next pass
  // finds the runner-up. Ties go to the lowest pattern, and equal states in different patterns can
  // be picked more than once.
  for (size_t k = 0; k < num_best; ++k) {
    size_t best = 0;
    double top = -std::numeric_limits<double>::infinity();
    for (size_t p = 0; p < kPatterns; ++p)
      if (scores[p] > top) {
        top = scores[p];
        best = p;
      }
    scores[best] = -std::numeric_limits<double>::infinity();
    best_states.push_back(packed_states[best]);
    history.back().push_back(best);
  }
}

// Hands each chosen state to 3200 / 50 = 64 neighbouring patterns: 0 to 63 continue from
// best_states[0], 64 to 127 from best_states[1]. num_best must divide kPatterns, or p / copies
// would run past the last chosen state.
void RaritySimulation::compute_state(State& s) {
  CpuTimer t(compute_state_time);
  const size_t copies = kPatterns / num_best;
  s.assign(num_latches, Value(kWords, 0));
  for (size_t j = 0; j < num_latches; ++j)
    for (size_t p = 0; p < kPatterns; ++p)
      if ((best_states[p / copies][j / 8] >> (j % 8)) & 1) s[j][p / 32] |= 1u << (p % 32);
}

bool RaritySimulation::compute_counterexample() {
  if (!found_) return false;
  CpuTimer t(compute_counterexample_time);
  cex_trace.assign(1, {});
  GenModelSim<xbool::ValueMgr> tsim(model, xbool::ValueMgr());
  const std::vector<literal>& sv = model->statevars();
  const std::vector<literal>& in = model->inputs();
  const size_t copies = kPatterns / num_best;
  // Follows the failing pattern back round by round: pattern 130 was loaded from best_states[130 /
  // 64], index 2, and the same index in that round's history entry gives the pattern it came from.
  // Once reversed, path[k] is the pattern to follow in round k.
  std::vector<uint64_t> path{uint64_t(cex_pattern)};
  for (auto h = history.rbegin(); h != history.rend(); ++h)
    path.push_back((*h)[path.back() / copies]);
  std::reverse(path.begin(), path.end());
  // The run's first pattern gives the start of the latches without a reset
  // value; the others start alike in every pattern.
  std::vector<xbool::value> latches;
  for (size_t j = 0; j < sv.size(); ++j) {
    const bool v = bit(init_state[j], size_t(path[0]));
    latches.push_back(v ? xbool::T : xbool::F);
    cex_trace[0].push_back(v ? sv[j] : AigManager::aig_not(sv[j]));
  }
  tsim.init(latches, std::vector<xbool::value>(in.size(), xbool::X), false);
  Random rng(seed);
  for (uint64_t i = 0; i < draws_before_run; ++i) rng();
  State inputs;
  size_t pos = 0;
  int e = 0;
  std::vector<xbool::value> ins(in.size());
  for (int step = 0; step < depth; ++step) {
    generate_random_inputs(inputs, rng);
    // A new round moves on to the next pattern of the path. tsim needs no reload, because that
    // pattern began in the state where the previous one ended. With frame_num 2, steps 0 and 1 use
    // path[0], steps 2 and 3 use path[1].
    if (e == frame_num) ++pos;
    const size_t p = size_t(path[std::min(pos, path.size() - 1)]);
    for (size_t i = 0; i < in.size(); ++i) {
      const bool v = bit(inputs[i], p);
      cex_trace.back().push_back(v ? in[i] : AigManager::aig_not(in[i]));
      ins[i] = v ? xbool::T : xbool::F;
    }
    tsim.step(ins);
    // A row holds a state and the inputs applied in it, so the state reached opens a new row. The
    // trace ends with depth + 1 rows, the last without inputs.
    cex_trace.emplace_back();
    for (size_t j = 0; j < sv.size(); ++j) {
      if (tsim.state[j] == xbool::X) continue;
      cex_trace.back().push_back(tsim.state[j] == xbool::T ? sv[j] : AigManager::aig_not(sv[j]));
    }
    e = e == frame_num ? 1 : e + 1;
  }
  return true;
}

int RaritySimulation::get_counterexample_trace(Prover::Rows* out) const {
  if (cex_trace.empty()) return -2;
  *out = cex_trace;
  return -1;
}

Stats RaritySimulation::get_stats(const std::string& x) const {
  Stats s;
  add_stat(s, x + "reached_depth", double(depth));
  add_stat(s, x + "reached_round", double(round));
  add_stat(s, x + "restart_num", double(restart_num));
  add_stat(s, x + "simulate_time", simulate_time);
  add_stat(s, x + "update_scores_time", update_scores_time);
  add_stat(s, x + "compute_counterexample_time", compute_counterexample_time);
  add_stat(s, x + "check_for_counterexample_time", check_for_counterexample_time);
  add_stat(s, x + "reached_number_of_restarts", double(restart_num));
  // Has to stay the last entry: the prover's get_stats() takes it off the end and puts it back
  // after prove_time.
  s.emplace_back(x + "memory_used_mb", std::to_string(get_mem_used_bytes() >> 20));
  return s;
}

std::string RaritySimulation::state_to_str(const Packed& p) const {
  std::string r;
  for (size_t j = 0; j < num_latches; ++j) r += (p[j / 8] >> (j % 8)) & 1 ? '1' : '0';
  return r;
}

std::string RaritySimulation::value_to_str(const State& s, size_t pattern) {
  std::string r;
  for (const Value& v : s) r += bit(v, pattern) ? '1' : '0';
  return r;
}

// --- the prover ----------------------------------------------------------------

RaritySimulationProver::RaritySimulationProver(const Options& o, Model* m, uint64_t idx)
    : options(o),
      model(m),
      own_model(nullptr),
      prop_index(idx),
      relenc_opt(o.rarity_relenc_opt),
      performed_relenc_optimization(false),
      prove_time(0),
      relenc_optimization_time(0) {}

bool RaritySimulationProver::model_has_constraints() const {
  return model->constraint() != model->aigmgr()->aig_true();
}

// Never returns 1, since random runs can refute a property but not prove it. Constrained models
// are turned away because the simulation does not read the constraint and could report a run that
// breaks it. For a liveness property sim is built but not run, so statistics exist without a
// trace.
int RaritySimulationProver::prove() {
  CpuTimer t(prove_time);
  if (model_has_constraints()) return 2;
  if (relenc_opt) try_relenc_optimization();
  sim.reset(new RaritySimulation(options, model));
  if (model->properties()[prop_index].get_kind() == Property::LIVENESS) return 2;
  sim->prop_index = int(prop_index);
  sim->simulate();
  return sim->found() ? 0 : 2;
}

int RaritySimulationProver::get_counterexample_trace(Rows* out) {
  return sim ? sim->get_counterexample_trace(out) : -2;
}

Stats RaritySimulationProver::get_stats() {
  Stats s;
  if (!sim) return s;
  add_stat(s, "performed_relenc_optimization", performed_relenc_optimization ? 1.0 : 0.0);
  add_stat(s, "relenc_optimization_time", relenc_optimization_time);
  Stats inner = sim->get_stats("");
  const std::pair<std::string, std::string> memory = inner.back();
  inner.pop_back();
  s.insert(s.end(), inner.begin(), inner.end());
  add_stat(s, "prove_time", prove_time);
  s.push_back(memory);
  return s;
}

namespace {

// The shape of a relational encoding: latches fed by inputs, an init latch
// (next state true), and a valid latch the property reads, whose next
// state is a disjunction of two conjunctions.
struct PatternRel2Fn {
  Model& model;
  int prop_index;
  std::unordered_map<literal, literal> l2i;
  bool has_init = false, has_del_init = false, has_valid = false;
  literal init_latch = 0, del_init_latch = 0, valid = 0;

  explicit PatternRel2Fn(Model& m) : model(m), prop_index(m.properties().size() == 1 ? 0 : -1) {
    l2i.max_load_factor(1.0);
    for (literal a : model.statevars()) {
      const literal b = aig_plain(model.next_value(a));
      if (model.is_inputvar(b)) l2i[b] = a;
    }
    const literal t = model.aigmgr()->aig_true();
    for (literal a : model.statevars())
      if (model.next_value(a) == t) {
        init_latch = a;
        has_init = true;
        break;
      }
    if (has_init)
      for (literal a : model.statevars())
        if (model.next_value(a) == init_latch) {
          del_init_latch = a;
          has_del_init = true;
          break;
        }
    find_valid();
  }

  void find_valid() {
    if (!has_init || prop_index < 0) return;
    const literal p = aig_plain(model.properties()[size_t(prop_index)].get_literal());
    if (!aig_is_and(p)) return;
    const Aig_* node = aig_node(p);
    literal c;
    if (model.is_statevar(aig_plain(node->left)))
      c = node->left;
    else if (model.is_statevar(aig_plain(node->right)))
      c = node->right;
    else
      return;
    const literal n = model.next_value(aig_plain(c));
    // The next state must read !(!X & !Y), which is X | Y, with X and Y themselves conjunctions.
    if (!aig_sign(n) || !aig_is_and(n)) return;
    const Aig_* d = aig_node(n);
    if (!aig_sign(d->left) || !aig_sign(d->right) || !aig_is_and(d->left) || !aig_is_and(d->right))
      return;
    valid = c;
    has_valid = true;
  }
};

}  // namespace

void RaritySimulationProver::try_relenc_optimization() {
  CpuTimer t(relenc_optimization_time);
  performed_relenc_optimization = false;
  Model& m = *model;
  PatternRel2Fn pattern(m);
  if (!pattern.has_init || !pattern.has_valid) return;
  const literal v = aig_plain(pattern.valid);
  Model m2(nullptr);
  AigManager& to = *m2.aigmgr();
  AigIdMap<literal> map;
  map[aig_id(m.aigmgr()->aig_true())] = to.aig_true();
  for (literal x : m.inputs()) {
    const literal y = to.aig_var(aig_var_index(x));
    m2.add_aiger_input(y);
    map[aig_id(x)] = y;
  }
  for (literal l : m.statevars()) map[aig_id(l)] = to.aig_var(aig_var_index(l));
  // map holds the copy of each node without its sign, which is the low bit of a literal and is
  // applied on use; 0 means not copied. A node is copied only if both operands already were.
  for (literal a : m.aigmgr()->and_nodes()) {
    const Aig_* n = aig_node(a);
    const literal x = map[aig_id(n->left)], y = map[aig_id(n->right)];
    if (x && y) map[aig_id(a)] = to.aig_and(x ^ (n->left & 1), y ^ (n->right & 1));
  }
  auto tr = [&map](literal l) {
    const literal x = map[aig_id(l)];
    return x ? x ^ (l & 1) : literal(0);
  };
  const literal g = tr(m.next_value(v));
  m2.next_var_index() = m.next_var_index();
  m2.add_aiger_latch(to.aig_var(aig_var_index(v)), tr(m.init_value(v)), g);
  for (literal l : m.statevars()) {
    if (l == v) continue;
    literal f = tr(m.next_value(l));
    // g is the next value of latch v. A latch fed by an input, negated or not, now takes it only
    // in steps where g holds and becomes false in the others.
    if (pattern.l2i.count(aig_plain(m.next_value(l)))) f = to.aig_and(g, f);
    m2.add_aiger_latch(to.aig_var(aig_var_index(l)), tr(m.init_value(l)), f);
  }
  for (const Property& p : m.properties()) m2.add_aiger_property(tr(p.get_literal()), p.get_kind());
  m2.set_aiger_constraint(tr(m.constraint()));
  // On a second prove() m is own_model itself, so own_model may be replaced only after m2 is
  // complete.
  m2.transfer_to(own_model);
  model = &own_model;
  performed_relenc_optimization = true;
}

}  // namespace quorvex
