#include "ic3smt/model/ModelManager.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>

#include "ic3smt/env/TransitionSystem.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::ic3 {

namespace {

// Appends every distinct subterm whose head symbol passes the test, in the
// order of first visit.
template <class Test>
struct Collector {
  TermList& out;
  Test test;
  VisitResult visit(const Term_* t, bool pre) {
    if (pre && test(t)) out.push_back(t);
    return PROCEED;
  }
};

template <class Test>
void collect(const Term_* f, TermList& out, std::vector<bool>& marks, bool clear, Test test) {
  Collector<Test> cb{out, test};
  TermVisitor<Collector<Test>> walk(cb, true, &marks);
  walk.visit(f, clear);
}

// Stops at the first user constant that is in neither set.
struct SetClassifier {
  TermManager* tm;
  const ModelManager::TermSet& a;
  const ModelManager::TermSet* b;
  bool good = true;
  VisitResult visit(const Term_* t, bool pre) {
    if (!pre || !tm->is_constant(t->get_symbol())) return PROCEED;
    if (a.contains(t) || (b != nullptr && b->contains(t))) return SKIP;
    good = false;
    return STOP;
  }
};

// The theories of one formula, as feature bits.
struct FeatureClassifier {
  ModelManager& mm;
  TermManager* tm;
  uint32_t bits = 0;
  VisitResult visit(const Term_* t, bool pre) {
    const Symbol* s = t->get_symbol();
    if (pre) {
      const DataType* sort = s->get_output_type();
      if (sort->get_num_components() == 2 && sort->get_component(0) == tm->bv_type) {
        bits |= FEAT_BV;
      } else if (sort->get_num_components() == 3 && sort->get_component(0) == tm->array_type) {
        bits |= FEAT_ARR;
      } else if (sort == tm->int_type) {
        // Every integer term but a numeral is arithmetic, operators too: a
        // count of Booleans, (ite b 1 0) summed, has no integer variable
        // below it, and a model taken for a Boolean one would have its
        // solvers leave the sum's atoms to the search as free Booleans.
        if (!tm->number_values.contains(s)) bits |= FEAT_LA | FEAT_INT;
      } else if (sort == tm->rat_type) {
        bits |= FEAT_LA | FEAT_REAL;
      }
      if (mm.is_transcendental(s)) {
        bits |= FEAT_TRAN | FEAT_UF;
      } else if (tm->is_uninterpreted_function(s)) {
        bits |= FEAT_UF;
      }
      return PROCEED;
    }
    if (s == tm->rat_times_symbol || s == tm->int_times_symbol) {
      int non_numerals = 0;
      for (uint64_t i = 0; i < t->get_arity(); ++i) {
        if (!tm->number_values.contains(t->get_child(i)->get_symbol())) ++non_numerals;
      }
      if (non_numerals >= 2) bits |= FEAT_NA;
    } else if (s == tm->rat_divide_symbol) {
      bits |= FEAT_NA;
    }
    return PROCEED;
  }
};

// A symbol name as SMT-LIB 2 writes it: quoted unless it is a simple symbol.
std::string smtlib_name(const std::string& name) {
  static const std::string extra = "~!@$%^&*_-+=<>.?/";
  bool simple = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
  for (char c : name) {
    simple = simple &&
             (std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string::npos);
  }
  return simple ? name : "|" + name + "|";
}

}  // namespace

ModelManager::ModelManager(TermManager* tm) : tm(tm) {}

ModelManager::~ModelManager() {
  while (witness_builders != nullptr) {
    PropertyWitnessBuilder* next = witness_builders->next_builder;
    delete witness_builders;
    witness_builders = next;
  }
}

void ModelManager::collect_vars(const Term_* t, TermList& out) {
  collect(t, out, marks, true, [&](const Term_* x) { return tm->is_constant(x->get_symbol()); });
}

// A second load replaces the variable tables, so the state-predicate and
// substitution memos, whose answers depend on them, are emptied too; the witness builders, the
// name counter and the reset variable are kept (the facade loads once).
void ModelManager::init(const TransitionSystem& ts) {
  all_bool = true;
  functional = false;
  features = FEAT_BOOL;
  state_pred_cache.clear();
  next_cache.clear();
  cur_cache.clear();
  props = ts.properties;
  init_formula = ts.init;
  trans_formula = ts.trans;
  klive_data.resize(props.size());
  loaded.init = ts.init;
  loaded.trans = ts.trans;
  loaded.props.clear();
  for (const Property& p : props) loaded.props.push_back(p.formula);
  loaded.statevars.clear();
  for (const auto& [cur, next] : ts.statevars) loaded.statevars.push_back(cur);

  TermList vars;
  collect_vars(init_formula, vars);
  collect_vars(trans_formula, vars);
  statevar_set.clear();
  nextvar_set.clear();
  inputvar_set.clear();
  for (const auto& [cur, next] : ts.statevars) {
    statevar_set.insert(cur);
    nextvar_set.insert(next);
  }
  for (const Term_* v : vars) {
    if (all_bool && v->get_type() != tm->bool_type) {
      all_bool = false;
      features &= ~static_cast<uint32_t>(FEAT_BOOL);
    }
    if (!statevar_set.contains(v) && !nextvar_set.contains(v)) inputvar_set.insert(v);
  }

  vars.clear();
  collect_vars(init_formula, vars);
  for (const Property& p : props) collect_vars(p.formula, vars);
  for (const Term_* v : vars) {
    if (inputvar_set.contains(v)) throw error("init and properties can't contain inputs");
    if (nextvar_set.contains(v)) throw error("init and properties can't contain nexts");
    if (!statevar_set.contains(v)) throw error("unknown variable in init or properties");
  }

  state_vars.clear();
  next_state_vars.clear();
  input_vars.clear();
  next_of.clear();
  cur_of.clear();
  for (const Term_* v : inputvar_set) input_vars.push_back(v);
  std::sort(input_vars.begin(), input_vars.end(), term_lt);
  for (const auto& [cur, next] : ts.statevars) {
    state_vars.push_back(cur);
    next_state_vars.push_back(next);
    next_of[cur] = next;
    cur_of[next] = cur;
  }

  features |= extract_features(init_formula) | extract_features(trans_formula);
  for (const Property& p : props) features |= extract_features(p.formula);
  // A state variable of a theory sort that no formula names still reaches
  // the solvers: a lasso search equates every state variable with its copy
  // at the loop start. Taken for a Boolean model, the solvers would have no
  // theory for those equalities.
  for (const Term_* v : state_vars) {
    if (v->get_type() == tm->bool_type) continue;
    all_bool = false;
    features = (features & ~static_cast<uint32_t>(FEAT_BOOL)) | extract_features(v);
  }
  params = ts.params;
  predicates = ts.predicates;
  kzeno_time_var = ts.kzeno_time_var;
  if (kzeno_time_var != nullptr) {
    for (const auto& [idx, bound] : ts.kzeno_bounds) set_kzeno_bound(idx, bound);
  }
  diverging_var_preds = ts.diverging_var_preds;
}

bool ModelManager::has_var(const std::string& name) const {
  const Symbol* s = tm->signature->get_symbol(name.c_str());
  if (s == nullptr) return false;
  if (s->get_arity() >= 1) return true;
  return has_var(tm->make_constant(s));
}

const Term_* ModelManager::next_var(const Term_* v) const {
  auto it = next_of.find(v);
  return it == next_of.end() ? nullptr : it->second;
}

const Term_* ModelManager::cur_var(const Term_* v) const {
  auto it = cur_of.find(v);
  return it == cur_of.end() ? nullptr : it->second;
}

// A substitution builds its map over every state variable: the blocking
// loop primes the same atoms again and again, so the answers are kept.
const Term_* ModelManager::next(const Term_* t) {
  if (const Term_* v = next_var(t)) return v;
  auto it = next_cache.find(t);
  if (it != next_cache.end()) return it->second;
  const Term_* r = tm->substitute(t, state_vars, next_state_vars);
  next_cache[t] = r;
  return r;
}

const Term_* ModelManager::cur(const Term_* t) {
  if (const Term_* v = cur_var(t)) return v;
  auto it = cur_cache.find(t);
  if (it != cur_cache.end()) return it->second;
  const Term_* r = tm->substitute(t, next_state_vars, state_vars);
  cur_cache[t] = r;
  return r;
}

bool ModelManager::vars_in_sets(const Term_* t, const TermSet& a, const TermSet* b) {
  SetClassifier cb{tm, a, b};
  TermVisitor<SetClassifier> walk(cb, true, &marks);
  walk.visit(t, true);
  return cb.good;
}

bool ModelManager::is_state_predicate(const Term_* t, bool inputs_allowed) {
  const PredKey key{t, inputs_allowed};
  auto it = state_pred_cache.find(key);
  if (it != state_pred_cache.end()) return it->second;
  const bool good = vars_in_sets(t, statevar_set, inputs_allowed ? &inputvar_set : nullptr);
  state_pred_cache[key] = good;
  return good;
}

bool ModelManager::is_input_predicate(const Term_* t) {
  return inputvar_set.contains(t) || vars_in_sets(t, inputvar_set, nullptr);
}

void ModelManager::check_good(const Term_* t, bool state_allowed, bool inputs_allowed,
                              bool next_allowed) {
  TermList vars;
  collect_vars(t, vars);
  for (const Term_* v : vars) {
    const bool input = inputvar_set.contains(v), state = statevar_set.contains(v);
    const bool nxt = cur_of.contains(v);
    if (!input && !state && !nxt) {
      throw error("unknown variable " + v->to_shallow_str() + " in formula");
    }
    if (input && !inputs_allowed) throw error("formula can't contain inputs");
    if (state && !state_allowed) throw error("formula can't contain state vars");
    if (nxt && !next_allowed) throw error("formula can't contain nexts");
  }
}

const Term_* ModelManager::get_property_premise() const {
  return property_premise != nullptr ? property_premise : reset_var;
}

ModelManager::KLiveData ModelManager::get_klive_data(size_t prop_idx) const {
  return prop_idx < klive_data.size() ? klive_data[prop_idx] : KLiveData();
}

uint32_t ModelManager::extract_features(const Term_* t) {
  FeatureClassifier cb{*this, tm};
  TermVisitor<FeatureClassifier> walk(cb, true, &marks);
  walk.visit(t, true);
  return cb.bits;
}

void ModelManager::collect_ufs(const Term_* t, TermList& out, std::vector<bool>& own_marks) {
  collect(t, out, own_marks, false,
          [&](const Term_* x) { return tm->is_uninterpreted_function(x->get_symbol()); });
}

void ModelManager::get_init_uninterpreted_functions(TermList& out) {
  std::vector<bool> own_marks;
  collect_ufs(init_formula, out, own_marks);
  std::sort(out.begin(), out.end(), term_lt);
}

void ModelManager::get_trans_uninterpreted_functions(TermList& out, bool with_properties) {
  std::vector<bool> own_marks;
  collect_ufs(trans_formula, out, own_marks);
  if (with_properties) {
    for (const Property& p : props) collect_ufs(p.formula, out, own_marks);
  }
  std::sort(out.begin(), out.end(), term_lt);
}

// A model may declare cos or tan with another sort than Real to Real: that
// is an ordinary uninterpreted function of the model, not the cosine or
// tangent, and declaring ours under its name would refuse a valid model.
// Then a symbol that no model can name (no SMT-LIB symbol holds a bar)
// stands for the function, so that the callers that look for its
// applications find none.
const Symbol* ModelManager::get_transcendental_sym(const char* name) {
  const DataType* fun = tm->get_function_type({tm->rat_type}, tm->rat_type);
  const Symbol* declared = tm->signature->get_symbol(name);
  if (declared != nullptr && declared->get_type() != fun) {
    return tm->make_symbol(std::string("|") + name + "|", fun);
  }
  return tm->make_symbol(name, fun);
}

bool ModelManager::is_transcendental(const Symbol* s) {
  if (s == tm->pi_symbol || s == tm->exp_symbol || s == tm->sin_symbol || s == tm->log_symbol) {
    return true;
  }
  if (tm->is_uninterpreted_function(s)) {
    if (s == tm->sin_symbol) return true;
    return s == get_cos_symbol() || s == get_tan_symbol();
  }
  if (tm->is_variable(s)) return s == tm->pi_symbol;
  return false;
}

// The solver decides sin, exp, log and pi, but takes the declared cos and
// tan for uninterpreted functions: handed to it as they stand, it may give
// them any value and so find traces that no run has. Written with its sine
// (cos x = sin(pi/2 - x), tan x = sin x / cos x, as the encoder of the
// contract language writes them), it answers as it does for sin: decided,
// or unknown where it cannot decide.
const Term_* ModelManager::with_solver_functions(const Term_* t) {
  if ((features & FEAT_TRAN) == 0) return t;
  struct Rewriter {
    TermManager* tm;
    const Symbol* cos;
    const Symbol* tan;
    hsh::HashMap<const Term_*, const Term_*> image;
    TermList args;
    const Term_* cosine(const Term_* x) {
      const Term_* minus_x = tm->make_times(tm->make_number(-1), x);
      const Term_* pi = tm->make_pi();
      const Term_* half_pi = tm->make_times(tm->make_number(QNumber(1, 2)), pi);
      return tm->make_sin(tm->make_plus(half_pi, minus_x));
    }
    VisitResult visit(const Term_* s, bool pre) {
      if (pre) return PROCEED;
      args.clear();
      bool changed = false;
      for (uint64_t i = 0; i < s->get_arity(); ++i) {
        args.push_back(image.find(s->get_child(i))->second);
        changed = changed || args.back() != s->get_child(i);
      }
      const Symbol* f = s->get_symbol();
      const Term_* r = s;
      if (f == cos) {
        r = cosine(args[0]);
      } else if (f == tan) {
        const Term_* c = cosine(args[0]);
        r = tm->make_divide(tm->make_sin(args[0]), c);
      } else if (changed) {
        r = tm->make_term(f, args);
      }
      image[s] = r;
      return PROCEED;
    }
  } cb{tm, get_cos_symbol(), get_tan_symbol(), {}, {}};
  std::vector<bool> own_marks;
  TermVisitor<Rewriter> walk(cb, true, &own_marks);
  walk.visit(t, true);
  return cb.image.find(t)->second;
}

const Symbol* ModelManager::get_sin_symbol() const {
  return tm->sin_symbol;
}
const Symbol* ModelManager::get_exp_symbol() const {
  return tm->exp_symbol;
}
const Symbol* ModelManager::get_ln_symbol() const {
  return tm->log_symbol;
}
const Symbol* ModelManager::get_pi_symbol() const {
  return tm->pi_symbol;
}

void ModelManager::add_state_var(const Term_* cur, const Term_* next) {
  if (has_var(cur) || has_var(next)) throw Exception("variable already in the model");
  next_cache.clear();
  cur_cache.clear();
  statevar_set.insert(cur);
  nextvar_set.insert(next);
  state_vars.push_back(cur);
  next_state_vars.push_back(next);
  next_of[cur] = next;
  cur_of[next] = cur;
}

// The first candidate that names no function and no model variable; the
// digits of the shared counter replace the text from `end` on.
const Term_* ModelManager::free_name_var(std::string& buffer, size_t end, const DataType* sort) {
  for (;;) {
    const Symbol* s = tm->signature->get_symbol(buffer.c_str());
    const bool taken = s != nullptr && (s->get_arity() > 0 || has_var(tm->make_constant(s)));
    if (!taken) return tm->make_constant(tm->make_symbol(buffer, sort));
    ++name_counter;
    buffer.resize(end);
    buffer += std::to_string(name_counter);
  }
}

const Term_* ModelManager::new_state_var(const DataType* sort, const std::string& name) {
  std::string buffer = name;
  const Term_* cur = free_name_var(buffer, name.size(), sort);
  buffer = name + ".next";
  const Term_* nxt = free_name_var(buffer, buffer.size(), sort);
  add_state_var(cur, nxt);
  return cur;
}

const Term_* ModelManager::new_state_var(const std::string& name) {
  return new_state_var(tm->bool_type, ".{" + name + "}");
}

const Term_* ModelManager::new_state_var(const std::string& prefix, const Term_* t) {
  return new_state_var(t->get_type(), prefix + t->get_symbol()->get_name());
}

const Term_* ModelManager::aux_var(const std::string& name, const DataType* sort) {
  const Symbol* s = tm->signature->get_symbol(name.c_str());
  if (s != nullptr && (s->get_arity() > 0 || has_var(tm->make_constant(s)))) {
    throw Exception("aux var clashing with model var");
  }
  return tm->make_constant(tm->make_symbol(name, sort));
}

const Term_* ModelManager::aux_var(const std::string& prefix, const Term_* t) {
  return aux_var(prefix + t->get_symbol()->get_name(), t->get_type());
}

void ModelManager::add_input_var(const Term_* t) {
  inputvar_set.insert(t);
  input_vars.push_back(t);
}

// Rebuilt bottom-up: a current-state variable becomes its partner, any
// other term the same head over the converted arguments.
const Term_* ModelManager::to_next(const Term_* t) {
  hsh::HashMap<const Term_*, const Term_*> memo;
  struct Rebuild {
    ModelManager& mm;
    hsh::HashMap<const Term_*, const Term_*>& memo;
    VisitResult visit(const Term_* x, bool pre) {
      if (pre) return PROCEED;
      if (const Term_* n = mm.next_var(x)) {
        memo[x] = n;
        return PROCEED;
      }
      TermList args;
      for (uint64_t i = 0; i < x->get_arity(); ++i) args.push_back(memo[x->get_child(i)]);
      memo[x] = x->get_arity() == 0 ? x : mm.tm->make_term(x->get_symbol(), args);
      return PROCEED;
    }
  } cb{*this, memo};
  TermVisitor<Rebuild> walk(cb, true, &marks);
  walk.visit(t, true);
  return memo[t];
}

void ModelManager::add_init_constraint(const Term_* c) {
  check_good(c, true, false, false);
  if (reset_var == nullptr) {
    init_formula = tm->make_and(init_formula, c);
  } else {
    // The next-state copy first, then the negation: one order of making
    // terms whatever the compiler.
    const Term_* c_next = to_next(c);
    trans_formula = tm->make_and(trans_formula, tm->make_or(tm->make_not(reset_var), c_next));
  }
}

void ModelManager::add_trans_constraint(const Term_* c) {
  check_good(c, true, true, true);
  trans_formula = tm->make_and(trans_formula, reset_var == nullptr ? c : tm->make_or(reset_var, c));
}

void ModelManager::add_property(const Property& p) {
  check_good(p.formula, true, false, false);
  const Term_* f = p.formula;
  if (property_premise != nullptr) {
    f = tm->make_or(property_premise, f);
  } else if (reset_var != nullptr) {
    f = tm->make_or(reset_var, f);
  }
  props.emplace_back(f, p.property_kind);
}

void ModelManager::set_kzeno_time_var(const Term_* t) {
  if (!is_statevar(t)) throw error("time var should be a state variable");
  kzeno_time_var = t;
}

void ModelManager::set_kzeno_bound(size_t prop_idx, const Term_* bound) {
  if (prop_idx >= klive_data.size() || prop_idx >= props.size() ||
      props[prop_idx].property_kind != Property::LIVENESS) {
    throw error("bad property index");
  }
  if (klive_data[prop_idx].initialized) {
    throw error("property already initialized, can't set kzeno bound");
  }
  klive_data[prop_idx].kzeno_bound = bound;
}

void ModelManager::add_witness_builder(PropertyWitnessBuilder* b) {
  b->next_builder = witness_builders;
  witness_builders = b;
}

void ModelManager::set_witness(size_t prop_idx, Property::status s, CubeList& witness,
                               int32_t& loopback) {
  Property& p = props[prop_idx];
  p.property_status = s;
  for (PropertyWitnessBuilder* b = witness_builders; b != nullptr; b = b->next_builder) {
    (*b)(*this, p, witness, loopback);
  }
  p.set_witness(witness, loopback);
}

std::string ModelManager::stats_str() const {
  std::string out = "statevars = " + std::to_string(state_vars.size()) + "\n";
  out += "inputs = " + std::to_string(input_vars.size()) + "\n";
  out += "theories = ";
  if (all_bool) {
    out += "bool";
  } else {
    static const std::pair<uint32_t, const char*> words[] = {
        {FEAT_UF, "uf "},   {FEAT_LA, "la "}, {FEAT_BV, "bv "},
        {FEAT_ARR, "arr "}, {FEAT_NA, "na "}, {FEAT_TRAN, "tran "}};
    for (const auto& [bit, word] : words) {
      if ((features & bit) != 0) out += word;
    }
  }
  out += "\n";
  TermSet seen;
  TermList stack{trans_formula};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    if (!seen.insert(t).second) continue;
    for (uint64_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
  }
  out += "trans size = " + std::to_string(seen.size());
  return out;
}

bool ModelManager::dump_smt2(const std::string& name) const {
  TermList terms{init_formula, trans_formula, props[0].formula};
  std::vector<std::pair<std::string, std::string>> notes{
      {"init", "true"}, {"trans", "true"}, {"invar-property", "0"}};
  for (size_t i = 0; i < state_vars.size(); ++i) {
    terms.push_back(state_vars[i]);
    notes.emplace_back("next", smtlib_name(next_state_vars[i]->get_symbol()->get_name()));
  }
  std::ofstream file;
  if (name != "-") {
    file.open(name);
    if (!file) return false;
  }
  Configuration config;
  brox::Environment env(config, tm, true);
  env.to_smt2_script(name == "-" ? std::cout : file, terms, notes);
  return true;
}

}  // namespace brox::ic3
