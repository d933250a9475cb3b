#include "quorvex/ProofChecker.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>

#include "quorvex/CnfConv.h"
#include "quorvex/LiveConstraintExtractor.h"
#include "quorvex/Model.h"
#include "quorvex/SatSolver.h"
#include "quorvex/SeqSimpl.h"

namespace quorvex {

namespace {

literal lnot(literal a) {
  return AigManager::aig_not(a);
}

literal get_inv(Model& model, const ProofChecker::Certificate& inv) {
  AigManager& m = *model.aigmgr();
  literal r = m.aig_true();
  for (const std::vector<literal>& clause : inv) {
    literal c = m.aig_false();
    for (literal l : clause) c = m.aig_or(c, m.aig_var(aig_var_index(l)) ^ (l & 1));
    r = m.aig_and(r, c);
  }
  return r;
}

// The literal with extra applied and every latch replaced by its next-state
// variable (which overrides extra).
literal next(Model& model, literal l, const AigMap& extra) {
  AigMap map = extra;
  for (literal s : model.statevars()) map[s] = model.next(s);
  return model.aigmgr()->apply_subst(l, map);
}

literal apply(Model& model, literal l, const AigMap& subst) {
  AigMap map = subst;
  return model.aigmgr()->apply_subst(l, map);
}

// One step: the constraint over the present state and inputs, and every
// next-state variable equal to its function. The constraint is not also
// read over the next state with the present inputs, which would drop
// transitions whose successor needs other inputs.
literal transition(Model& model) {
  AigManager& m = *model.aigmgr();
  literal t = model.constraint();
  for (literal s : model.statevars())
    t = m.aig_and(t, m.aig_iff(model.next(s), model.next_value(s)));
  return t;
}

// The formulas that relate the model to the one the prover worked on, and
// the property and invariant unrolled over a temporal decomposition.
struct SimplChecker {
  Model& model;
  SeqSimpl* simplifier;
  literal inv, prop;
  int td_depth;
  literal trans;
  literal unrolled_trans, unrolled_trans_simpl, step_rel, props, inv_at_depth;
  literal simpl_invar, simpl_ind_invar;
  // Some run satisfies the constraint over the decomposed prefix and at its
  // end, over variables of its own. Where none does, no step past the
  // prefix counts, and each obligation past it holds with this in its
  // premise; where one does, the premise is independent and changes nothing.
  // Its variables take the numbers past the model's, as the prefix's do; an
  // obligation that numbers variables of its own starts past prefix_end.
  literal prefix_run;
  int32_t prefix_end;
  // Every latch to its copy at the decomposition depth.
  AigMap last;
  // Inputs with a fixed value over the decomposed prefix.
  AigMap held;
  // Latches the prover's model added past the prefix, with the values they
  // start with where it ends.
  AigMap late;

  SimplChecker(Model& m, SeqSimpl* s, literal inv_, literal prop_)
      : model(m),
        simplifier(s),
        inv(inv_),
        prop(prop_),
        td_depth(s ? std::max(0, s->get_td_depth()) : 0),
        trans(transition(m)),
        prefix_end(m.next_var_index()) {
    const literal t = m.aigmgr()->aig_true();
    unrolled_trans = unrolled_trans_simpl = simpl_invar = simpl_ind_invar = t;
    step_rel = props = inv_at_depth = prefix_run = t;
  }

  void setup() {
    AigManager& m = *model.aigmgr();
    props = prop;
    inv_at_depth = inv;
    if (!simplifier) {
      unrolled_trans = trans;
      step_rel = trans;
      return;
    }
    // The simplifier's invariants are over the model it was given, which
    // a model with a monitor added copies.
    simpl_invar = m.import(simplifier->get_simpl_invariant(false), simplifier->original_aigmgr());
    simpl_ind_invar =
        m.import(simplifier->get_simpl_invariant(true), simplifier->original_aigmgr());
    step_rel = m.aig_and(trans, m.aig_and(simpl_invar, next(model, simpl_invar, {})));
    if (td_depth <= 0) return;
    const int32_t saved = model.next_var_index();
    auto fresh = [&]() { return m.aig_var(model.next_var_index()++); };
    std::vector<literal> copies = model.statevars();
    for (int f = 0; f < td_depth; ++f) {
      AigMap subst;
      for (size_t i = 0; i < copies.size(); ++i) {
        const literal s = model.statevars()[i];
        const literal v = fresh();
        subst[model.next(s)] = v;
        subst[s] = copies[i];
        copies[i] = v;
      }
      // Every step has inputs of its own.
      if (f > 0)
        for (literal x : model.inputs()) subst[x] = fresh();
      for (const auto& [x, v] : held) subst[x] = v;
      const literal tf = apply(model, trans, subst);
      unrolled_trans = m.aig_and(unrolled_trans, tf);
      unrolled_trans_simpl =
          m.aig_and(unrolled_trans_simpl, m.aig_and(tf, apply(model, simpl_invar, subst)));
      props = m.aig_and(props, apply(model, prop, subst));
    }
    for (size_t i = 0; i < copies.size(); ++i) last[model.statevars()[i]] = copies[i];
    for (const auto& [l, v] : late) last[l] = v;
    for (literal x : model.inputs()) last[x] = fresh();
    AigMap own;
    for (literal s : model.statevars()) own[s] = fresh();
    for (literal x : model.inputs()) own[x] = fresh();
    for (const auto& [x, v] : held) own[x] = v;
    for (int32_t v = saved, end = model.next_var_index(); v < end; ++v) own[m.aig_var(v)] = fresh();
    prefix_run = apply(model,
                       m.aig_and(m.aig_and(model.init_relation(), unrolled_trans),
                                 apply(model, model.constraint(), last)),
                       own);
    prefix_end = model.next_var_index();
    model.next_var_index() = saved;
    // A run goes on past the prefix only where the constraint holds at its
    // end: the invariant is owed there, and a violation counts there.
    const literal goes_on = apply(model, model.constraint(), last);
    inv_at_depth = m.aig_or(lnot(goes_on), apply(model, inv, last));
    props = m.aig_and(props, m.aig_or(lnot(goes_on), apply(model, prop, last)));
  }
};

// Where obligations go: to a SAT solver, or into an SMT-LIB script.
class Obligations {
 public:
  virtual ~Obligations() = default;
  // a implies b; the progress line is printed when show is set.
  virtual void prove(literal a, literal b, const std::string& progress, bool show) = 0;
};

class SolverObligations : public Obligations {
 public:
  SolverObligations(Model& m, const Options& opts) : model(m) {
    SatSolverFactory* f = SatSolverFactory::get(opts.solver);
    if (!f) throw Prover::error("unknown SAT solver `" + opts.solver + "'");
    solver.reset(f->new_satsolver(false));
    conv.reset(new CnfConv(m.aigmgr(), solver.get(), false, false));
  }
  void prove(literal a, literal b, const std::string& progress, bool show) override {
    if (show) std::printf("%s\n", progress.c_str());
    const SatLit l = conv->clausify(model.aigmgr()->aig_and(a, lnot(b)));
    if (solver->solve({l}))
      throw ProofChecker::invalid(progress.starts_with("checking ")
                                      ? progress.substr(9) + " does not hold"
                                      : progress);
  }

 private:
  Model& model;
  std::unique_ptr<SatSolver> solver;
  std::unique_ptr<CnfConv> conv;
};

// The SMT-LIB writer: every node named once, definitions written just
// before the first line that needs them.
class Smt2Writer : public Obligations {
 public:
  Smt2Writer(std::ostream& o, Model& m) : out(o), model(m), counter(0) {
    AigManager& am = *m.aigmgr();
    names[am.aig_true()] = "true";
    names[am.aig_false()] = "false";
    out << "(set-logic ALL)\n";
    for (literal x : m.inputs()) declare(x, "i" + std::to_string(aig_var_index(x)));
    for (literal s : m.statevars()) {
      const std::string n = "l" + std::to_string(aig_var_index(s));
      declare(s, n);
      declare(m.next(s), n + ".next");
    }
  }

  void declare(literal node, const std::string& name) {
    names[node] = name;
    out << "(declare-const " << name << " Bool)\n";
  }

  std::string term(literal l) {
    std::vector<literal> stack{aig_plain(l)};
    while (!stack.empty()) {
      const literal n = stack.back();
      if (names.count(n)) {
        stack.pop_back();
        continue;
      }
      if (!aig_is_and(n)) {
        declare(n, "v" + std::to_string(aig_var_index(n)));
        stack.pop_back();
        continue;
      }
      const Aig_* rec = aig_node(n);
      const literal a = aig_plain(rec->left), b = aig_plain(rec->right);
      const bool na = names.count(a) != 0, nb = names.count(b) != 0;
      if (na && nb) {
        const std::string name = "a" + std::to_string(rec->id);
        out << "(define-fun " << name << " () Bool (and " << lit_term(rec->left) << " "
            << lit_term(rec->right) << "))\n";
        names[n] = name;
        stack.pop_back();
        continue;
      }
      if (!nb) stack.push_back(b);
      if (!na) stack.push_back(a);
    }
    return lit_term(l);
  }

  void define(const char* comment, const std::string& name, literal l) {
    if (comment) out << comment << "\n";
    const std::string t = term(l);
    out << "(define-fun " << name << " () Bool " << t << ")\n";
  }

  void prove(literal a, literal b, const std::string&, bool) override {
    const std::string t = term(lnot(model.aigmgr()->aig_and(a, lnot(b))));
    out << "(declare-const proof-obligation-" << counter << " Bool)\n";
    out << "(assert (= proof-obligation-" << counter << " (not " << t << ")))\n";
    out << "(check-sat-assuming (proof-obligation-" << counter << "))\n";
    ++counter;
  }

 private:
  std::string lit_term(literal l) {
    const std::string& n = names[aig_plain(l)];
    return aig_sign(l) ? "(not " + n + ")" : n;
  }

  std::ostream& out;
  Model& model;
  std::unordered_map<literal, std::string> names;
  int counter;
};

// The three obligations that justify the simplifier's own invariants.
void check_simpl_inv(SimplChecker& sc, Obligations& ob, int verbosity) {
  if (!sc.simplifier) return;
  Model& model = sc.model;
  const bool show = verbosity > 0;
  ob.prove(sc.simpl_ind_invar, sc.simpl_invar, "checking simpl_ind_invar -> simpl_invar", show);
  const literal init = model.init_relation();
  const int d = sc.td_depth;
  if (d > 0) {
    ob.prove(model.aigmgr()->aig_and(init, sc.unrolled_trans),
             apply(model, sc.simpl_ind_invar, sc.last),
             "checking init & /\\_{k=0}^" + std::to_string(d - 1) + " X^k trans -> X^" +
                 std::to_string(d) + " simpl_ind_invar",
             show);
  } else {
    ob.prove(init, sc.simpl_ind_invar, "checking init -> simpl_ind_invar", show);
  }
  ob.prove(
      model.aigmgr()->aig_and(sc.simpl_ind_invar, model.aigmgr()->aig_and(sc.trans, sc.prefix_run)),
      next(model, sc.simpl_ind_invar, {}), "checking simpl_ind_invar & trans -> X simpl_ind_invar",
      show);
}

// The simplifier's invariant and its obligations, in a script.
void dump_simpl_inv(SimplChecker& sc, Smt2Writer& w) {
  if (!sc.simplifier) return;
  w.define(";; preprocessing simplifications inductive invariant", "simpl_ind_invar",
           sc.simpl_ind_invar);
  check_simpl_inv(sc, w, 0);
}

void invariant_obligations(SimplChecker& sc, Obligations& ob, int verbosity) {
  Model& model = sc.model;
  AigManager& m = *model.aigmgr();
  const literal init = model.init_relation();
  const int d = sc.td_depth;
  if (sc.simplifier && d > 0) {
    const std::string head = "checking init & /\\_{k=0}^" + std::to_string(d - 1) + " X^k trans";
    ob.prove(m.aig_and(init, sc.unrolled_trans), sc.props,
             head + " -> /\\_{k=0}^" + std::to_string(d) + " X^k prop", verbosity != 0);
    ob.prove(m.aig_and(init, sc.unrolled_trans_simpl), sc.inv_at_depth,
             head + " -> X^" + std::to_string(d) + " inv", verbosity != 0);
  } else {
    ob.prove(init, sc.inv, "checking init -> inv", verbosity > 0);
  }
  ob.prove(m.aig_and(sc.inv, m.aig_and(sc.step_rel, sc.prefix_run)), next(model, sc.inv, {}),
           "checking inv & trans -> X inv", verbosity > 0);
  // A bad state counts only where the constraint holds.
  ob.prove(
      m.aig_and(m.aig_and(sc.inv, sc.simpl_invar), m.aig_and(model.constraint(), sc.prefix_run)),
      sc.prop, "checking inv -> prop", verbosity > 0);
}

struct TimeInto {
  double& total;
  double start;
  bool accumulate;
  TimeInto(double& t, bool acc) : total(t), start(get_cpu_time_sec()), accumulate(acc) {
    if (!accumulate) total = 0;
  }
  ~TimeInto() { add_cpu_time_since(total, start); }
};

}  // namespace

// --- invariants ------------------------------------------------------------

void InvarProofChecker::check(const Options& opts, Model& model, uint64_t prop_index,
                              const Certificate& cert) {
  TimeInto t(check_time, true);
  SolverObligations ob(model, opts);
  SimplChecker sc(model, simplifier, get_inv(model, cert),
                  model.properties()[prop_index].get_literal());
  sc.setup();
  if (opts.verbosity > 0) std::printf("checking invariant proof\n");
  invariant_obligations(sc, ob, opts.verbosity);
  check_simpl_inv(sc, ob, opts.verbosity);
}

void InvarProofChecker::dump_smt2(std::ostream& out, const Options&, Model& model,
                                  uint64_t prop_index, const Certificate& cert) {
  TimeInto t(check_time, true);
  Smt2Writer w(out, model);
  const literal inv = get_inv(model, cert);
  const literal prop = model.properties()[prop_index].get_literal();
  w.define(";; initial states", "init", model.init_relation());
  w.define(";; transition relation", "trans", transition(model));
  w.define(";; property", "prop", prop);
  w.define(";; inductive invariant", "inv", inv);
  SimplChecker sc(model, simplifier, inv, prop);
  sc.setup();
  w.define(";; simplification invariant", "simpl-inv", sc.simpl_invar);
  invariant_obligations(sc, w, 0);
  dump_simpl_inv(sc, w);
}

Stats InvarProofChecker::get_stats() {
  Stats s;
  add_stat(s, "proof_check_time", check_time);
  return s;
}

// --- k-liveness ----------------------------------------------------------------

void KLiveProofChecker::getsubst(Model& model, unsigned i, unsigned j, AigMap& map) {
  map = counter.getsubst(&model, i);
  AigManager& m = *model.aigmgr();
  for (size_t k = 0; k < fairness.size(); ++k) {
    const literal seen = fairness[k].second;
    if (seen) map[m.aig_var(aig_var_index(seen))] = k < j ? m.aig_true() : m.aig_false();
  }
}

literal KLiveProofChecker::instantiate(Model& model, unsigned i, unsigned j, literal l) {
  getsubst(model, i, j, subst);
  return model.aigmgr()->apply_subst(l, subst);
}

literal KLiveProofChecker::initial(Model& model, literal l) {
  AigMap map = counter.getsubst(&model, 0);
  AigManager& m = *model.aigmgr();
  for (const auto& [c, seen] : fairness)
    if (seen && !model.is_statevar(m.aig_var(aig_var_index(seen))))
      map[m.aig_var(aig_var_index(seen))] = m.aig_false();
  return m.apply_subst(l, map);
}

KLiveProofChecker::~KLiveProofChecker() = default;

Model& KLiveProofChecker::prepare(Model& model, uint64_t prop_index, int encoding) {
  fairness.clear();
  monitored.reset();
  late.clear();
  gate = model.aigmgr()->aig_true();
  Model* target = &model;
  AigManager* from = nullptr;
  // A copy of the model that numbers its next-state variables above every
  // variable of the proved model, whose latches the certificate names. The
  // proved model's inputs are the copy's too: a decomposed prefix gives it
  // inputs of its own, numbered past the model's, which the extractor's
  // literals may read (its candidates include gates over them). Left to
  // the model they would be neither inputs, which a step moves, nor apart
  // from the variables the check numbers past the model for the prefix's
  // copies: a fact over them would hold of one step as of the next, and a
  // fairness condition or gate would read a copy of the prefix's run.
  auto copy_past = [&](Model& proved) {
    monitored = std::make_unique<Model>(model.options());
    const int32_t saved = model.next_var_index();
    model.next_var_index() = std::max(saved, proved.next_var_index());
    model.copy_to(*monitored);
    model.next_var_index() = saved;
    AigManager& m = *monitored->aigmgr();
    gate = m.aig_true();
    const literal guess = extractor->get_monitor().guess;
    for (literal x : proved.inputs()) {
      const literal y = m.import(x, proved.aigmgr());
      if (x != guess && !monitored->is_inputvar(y)) monitored->add_aiger_input(y);
    }
    return monitored.get();
  };
  auto has_own_inputs = [&](const Model& proved) {
    AigManager& m = *model.aigmgr();
    for (literal x : proved.inputs())
      if (!model.is_inputvar(m.aig_var(aig_var_index(x)))) return true;
    return false;
  };
  if (extractor) {
    Model& proved = *extractor->get_model();
    from = proved.aigmgr();
    const LiveConstraintExtractor::Monitor& mon = extractor->get_monitor();
    if (mon.armed) {
      // The certificate names the proved model's monitor and counter
      // latches. The guess is the copy's last input.
      target = copy_past(proved);
      AigManager& m = *target->aigmgr();
      target->add_aiger_input(m.import(mon.guess, from));
      for (literal l : {mon.started, mon.armed})
        target->add_aiger_latch(m.import(l, from), m.import(proved.init_value(l), from),
                                m.import(proved.next_value(l), from));
      gate = m.aig_and(m.import(mon.armed, from),
                       m.aig_or(m.import(mon.started, from), m.import(mon.guess, from)));
    } else {
      if (has_own_inputs(proved)) target = copy_past(proved);
      if (extractor->get_encoding() == 1)
        gate = target->aigmgr()->import(extractor->get_stabilizing_constraint(), from);
    }
  }
  const Property::Fairness* given =
      extractor ? &extractor->get_fairness() : model.properties()[prop_index].fairness();
  // The extractor's multi-fairness encoding gates the conditions and
  // combines them anew, with flags (and, in the default encoding, a reset
  // input) of the proved model's own, once it has found a constraint;
  // without one the property and its flags are those of the model it was
  // given. Where its own flags are set side by side the check counts the
  // proved property's events over a copy with them, as for the loaded
  // model's flags below.
  const bool recombined = extractor && extractor->get_encoding() == 2 &&
                          extractor->get_stabilizing_constraint() != from->aig_true();
  const bool own_flags =
      recombined && given->size() > 1 && encoding != 2 && !extractor->get_monitor().armed;
  if (own_flags) {
    Model& proved = *extractor->get_model();
    if (!monitored) target = copy_past(proved);
    AigManager& m = *target->aigmgr();
    for (const auto& [c, seen] : *given) {
      const literal flag = m.import(seen, from), init = m.import(proved.init_value(seen), from);
      target->add_aiger_latch(flag, init, m.import(proved.next_value(seen), from));
      late[flag] = init;
    }
    fairness = {{m.import(AigManager::aig_not(proved.properties()[prop_index].get_literal()), from),
                 0}};
    return *target;
  }
  // The default and the first single-fairness encodings set the flags of
  // several conditions side by side, in any order and in the same step,
  // while the positions of the chain stand for flags set one after the
  // other: an invariant that ties the flags together (two conditions on the
  // same literal are always seen at once) leaves positions of the chain the
  // model never reaches uncovered. The proof counted the property's events
  // with the flags as latches: the check does the same. So do the
  // extractor's encodings that keep the loaded model's flags and only gate
  // its round event (0 and 1).
  const bool keeps_flags = !recombined;
  if (given && given->size() > 1 && encoding != 2 && keeps_flags) {
    fairness = {{AigManager::aig_not(target->properties()[prop_index].get_literal()), 0}};
  } else if (given && extractor) {
    AigManager& m = *target->aigmgr();
    for (const auto& [c, seen] : *given)
      fairness.emplace_back(m.import(c, from), seen ? m.import(seen, from) : 0);
  } else if (given) {
    fairness = *given;
  }
  return *target;
}

namespace {

// The obligations of a k-liveness certificate, shared by the check and the
// script; per_instance is told each instance before its obligations.
template <class Instance>
void klive_obligations(KLiveProofChecker& kc, Model& model, SimplChecker& sc,
                       const std::vector<literal>& fair, literal gate, unsigned bound, literal inv,
                       Obligations& ob, int verbosity, Instance per_instance) {
  AigManager& m = *model.aigmgr();
  const bool show = verbosity > 0;
  const int d = sc.td_depth;
  ob.prove(m.aig_and(model.init_relation(), sc.unrolled_trans_simpl), sc.inv_at_depth,
           d > 0 ? "checking init & /\\_{k=0}^" + std::to_string(d - 1) + " X^k trans -> X^" +
                       std::to_string(d) + " inv[0][0]"
                 : std::string("checking init -> inv[0][0]"),
           show);
  const unsigned n = unsigned(fair.size());
  // Every step past the prefix counts only where some run passes it.
  const literal step_rel = m.aig_and(sc.step_rel, sc.prefix_run);
  auto name = [](unsigned i, unsigned j) {
    return "inv[" + std::to_string(i) + "][" + std::to_string(j) + "]";
  };
  // A position of the chain fixes the flags in the step as well as in the
  // invariant: the extractor's constraint can read them, and through it the
  // monitor's latches and the gate.
  auto at = [&](unsigned i, unsigned j, literal l) { return kc.instantiate(model, i, j, l); };
  for (unsigned i = 0; i <= bound; ++i) {
    for (unsigned j = 0; j < n; ++j) {
      const literal cur = at(i, j, inv);
      per_instance(i, j, cur);
      const literal base = m.aig_and(cur, at(i, j, step_rel));
      const literal f = at(i, j, fair[j]);
      const std::string head = "checking " + name(i, j) + " & trans & ";
      const std::string fj = "fair[" + std::to_string(j + 1) + "] -> ";
      ob.prove(m.aig_and(base, lnot(f)), next(model, cur, {}), head + "!" + fj + "X " + name(i, j),
               show);
      ob.prove(m.aig_and(base, f), next(model, at(i, j + 1, inv), {}),
               head + fj + "X " + name(i, j + 1), show);
    }
    const literal last = at(i, n, inv);
    // With several conditions the chain stands for the ordered encoding's
    // flags: its last position (every flag set) is the property's event,
    // and every step from it clears the flags, whether or not the last
    // condition holds again. With one condition there is no flag, and the
    // event is the step that meets it.
    const literal a =
        m.aig_and(m.aig_and(last, at(i, n, step_rel)), n > 1 ? m.aig_true() : at(i, n, fair[0]));
    const bool gated = gate != m.aig_true();
    const literal g = at(i, n, gate);
    const std::string where = "checking " + name(i, n) + " & trans" + (n > 1 ? "" : " & fair[1]");
    const std::string head = where + (gated ? " & counted -> " : " -> ");
    const literal counted = m.aig_and(a, g);
    if (i < bound)
      ob.prove(counted, next(model, at(i + 1, 0, inv), {}), head + "X " + name(i + 1, 0), show);
    else
      ob.prove(counted, m.aig_false(), head + "false", show);
    // A round the property does not count starts the next one all the same.
    if (gated)
      ob.prove(m.aig_and(a, lnot(g)), next(model, at(i, 0, inv), {}),
               where + " & !counted -> X " + name(i, 0), show);
  }
}

// The constraints the extractor added, each proved assuming the earlier
// ones; the next step moves inputs too.
void record_obligations(LiveConstraintExtractor* extractor, Model& model, SimplChecker& sc,
                        bool numbered_past, Obligations& ob, int verbosity) {
  if (!extractor || extractor->get_constraints().empty()) return;
  AigManager& m = *model.aigmgr();
  AigManager* from = extractor->get_model()->aigmgr();
  const int32_t saved = model.next_var_index();
  model.next_var_index() = std::max(saved, sc.prefix_end);
  AigMap inputs;
  for (literal x : model.inputs()) inputs[x] = m.aig_var(model.next_var_index()++);
  model.next_var_index() = saved;
  // The extractor's facts hold over steps that satisfy the constraint at
  // both ends, as every step of an infinite run does, and that follow a
  // decomposed prefix some run passes: the extractor saw only the model past
  // it, which has no step at all where no run does. Its model's constraint
  // also asks, at every step, for a run of that prefix over inputs of its
  // own, which a copy with those inputs reads afresh in the next step; a
  // run of the model takes its own prefix there every time. Only a copy
  // numbered past the extractor's model keeps those inputs apart from the
  // prefix's own variables.
  const literal cons =
      numbered_past
          ? m.aig_and(model.constraint(), m.import(extractor->get_model()->constraint(), from))
          : model.constraint();
  const literal both = m.aig_and(m.aig_and(sc.step_rel, sc.prefix_run),
                                 m.aig_and(cons, next(model, cons, inputs)));
  literal q = m.aig_true();
  int r = 0;
  for (const auto& rec : extractor->get_constraints()) {
    const literal c = m.import(rec.lit, from);
    literal goal, stable;
    if (rec.kind == 0) {
      const literal xc = next(model, c, inputs);
      goal = m.aig_or(lnot(c), xc);
      stable = m.aig_iff(c, xc);
    } else {
      goal = m.aig_or(lnot(m.import(rec.fair, from)), c);
      stable = c;
    }
    ob.prove(m.aig_and(both, q), goal,
             "checking stabilizing constraint " + std::to_string(r) + " (" +
                 (rec.kind == 0 ? "monotonic" : "fixed") + ")",
             verbosity > 0);
    q = m.aig_and(q, stable);
    ++r;
  }
}

// The proved model's monitor and flags start where a decomposed prefix
// ends: over the prefix the monitor's guess (the copy's last input) waits,
// and the flags hold their initial values at its end.
void start_past_prefix(SimplChecker& sc, const Model* monitored,
                       const LiveConstraintExtractor* extractor, const AigMap& late) {
  if (monitored && extractor->get_monitor().armed)
    sc.held[monitored->inputs().back()] = sc.model.aigmgr()->aig_false();
  sc.late = late;
}

}  // namespace

void KLiveProofChecker::check(const Options& opts, Model& loaded, uint64_t prop_index,
                              const Certificate& cert) {
  TimeInto t(check_time, false);
  Model& model = prepare(loaded, prop_index, opts.live_single_fairness_encoding);
  const literal inv = get_inv(model, cert);
  if (fairness.empty())
    throw Prover::error("liveness witness checking is available only for k-liveness");
  std::vector<literal> fair;
  for (const auto& f : fairness) fair.push_back(f.first);
  SimplChecker sc(model, simplifier, initial(model, inv), model.aigmgr()->aig_true());
  start_past_prefix(sc, monitored.get(), extractor, late);
  sc.setup();
  SolverObligations ob(model, opts);
  if (opts.verbosity > 0)
    std::printf("checking k-liveness proof with bound %u and %zu fairness constraints\n", counter.k,
                fair.size());
  klive_obligations(*this, model, sc, fair, gate, counter.k, inv, ob, opts.verbosity,
                    [](unsigned, unsigned, literal) {});
  record_obligations(extractor, model, sc, monitored != nullptr, ob, opts.verbosity);
  check_simpl_inv(sc, ob, opts.verbosity);
}

void KLiveProofChecker::dump_smt2(std::ostream& out, const Options& opts, Model& loaded,
                                  uint64_t prop_index, const Certificate& cert) {
  TimeInto t(dump_time, false);
  Model& model = prepare(loaded, prop_index, opts.live_single_fairness_encoding);
  const literal inv = get_inv(model, cert);
  if (fairness.empty())
    throw Prover::error("liveness witness checking is available only for k-liveness");
  Smt2Writer w(out, model);
  w.define(";; initial states", "init", model.init_relation());
  w.define(";; transition relation", "trans", transition(model));
  out << ";; fairness constraints\n";
  std::vector<literal> fair;
  for (size_t i = 0; i < fairness.size(); ++i) {
    fair.push_back(fairness[i].first);
    w.define(nullptr, "|fair[" + std::to_string(i) + "]|", fairness[i].first);
  }
  if (gate != model.aigmgr()->aig_true())
    w.define(";; the steps that end a round and are counted", "counted", gate);
  SimplChecker sc(model, simplifier, initial(model, inv), model.aigmgr()->aig_true());
  start_past_prefix(sc, monitored.get(), extractor, late);
  sc.setup();
  klive_obligations(
      *this, model, sc, fair, gate, counter.k, inv, w, 0, [&](unsigned i, unsigned j, literal cur) {
        const std::string n = "inv[" + std::to_string(i) + "][" + std::to_string(j) + "]";
        w.define((";; " + n).c_str(), "|" + n + "|", cur);
      });
  record_obligations(extractor, model, sc, monitored != nullptr, w, 0);
  dump_simpl_inv(sc, w);
}

Stats KLiveProofChecker::get_stats() {
  Stats s;
  if (check_time >= 0) add_stat(s, "proof_check_time", check_time);
  if (dump_time >= 0) add_stat(s, "proof_dump_time", dump_time);
  return s;
}

}  // namespace quorvex
