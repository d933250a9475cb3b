/*
 * Sets up one satisfiability check: the property is negated, its maximal propositional and
 * temporal parts are replaced by fresh Boolean atoms, and the atoms are declared as state
 * variables in a layer of their own. Control runs from creation, over setting the property and
 * then the path quantifier, to generating the abstraction, which reads the formula those steps
 * left behind. The lists and maps filled on the way let a search translate atoms back into
 * subformulas. CPU budgets sit beside this: their amounts belong to the object, but the signal
 * handler and its mark are shared by the whole process.
 */
#include "tabri/core/bapsl/BaPsl_Ba.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/utils/utils_env.h"
#include "tabri/core/bapsl/BaPsl.h"
#include "tabri/core/bapsl/BaPsl_Ba_private.h"

// The entry is logged here and the exit by the destructor, so a function that returns early still
// closes its pair of log lines.
BaPslTrace::BaPslTrace(KorvuEnv_ptr e, const char* n, bool p) : env(e), name(n), is_private(p) {
  BaPsl_Log_entryexit(env, name, false, is_private);
}
BaPslTrace::~BaPslTrace() {
  BaPsl_Log_entryexit(env, name, true, is_private);
}

KorvuEnv_ptr bapsl_ba_env(BaPsl_Ba_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

namespace {

NodeMgr_ptr nodes_of(BaPsl_Ba_ptr self) {
  return node_env_node_mgr(bapsl_ba_env(self));
}

// Takes the atoms' layer out of the encodings first and out of the symbol table last, so that no
// encoding is left referring to variables the table has dropped. Does nothing when no layer was
// created, and clears the field so that a second call is harmless.
void remove_layer(BaPsl_Ba_ptr self) {
  BaPslTrace trace(bapsl_ba_env(self), "bapsl_ba_remove_ba_layer", true);
  if (self->ba_layer == nullptr) return;
  BaseEnc_ptr encodings[] = {BASE_ENC(self->be_enc), BASE_ENC(self->bdd_enc),
                             BASE_ENC(self->bool_enc)};
  for (BaseEnc_ptr enc : encodings) {
    if (enc != nullptr && BaseEnc_layer_occurs(enc, BAPSL_BA_LAYER_NAME)) {
      BaseEnc_remove_layer(enc, BAPSL_BA_LAYER_NAME);
    }
  }
  SymbTable_remove_layer(self->symb_table, self->ba_layer);
  self->ba_layer = nullptr;
}

// Reached through Object_destroy. The lists are destroyed without an element destructor and the
// arrays are freed as containers only, because the nodes in them come from the node manager.
void finalize(Object_ptr object, void*) {
  BaPsl_Ba_ptr self = reinterpret_cast<BaPsl_Ba_ptr>(object);
  KorvuEnv_ptr env = bapsl_ba_env(self);
  {
    // The inner scope ends the trace before the object is deinitialised and freed.
    BaPslTrace trace(env, "bapsl_ba_finalize", true);
    FREE(self->stat);
    remove_layer(self);
    if (self->ba_sat_atoms != nullptr) lsDestroy(self->ba_sat_atoms, nullptr);
    if (self->ba_theory_atoms != nullptr) lsDestroy(self->ba_theory_atoms, nullptr);
    if (self->ba_map_atom_expr != nullptr) free_assoc(self->ba_map_atom_expr);
    if (self->ba_map_expr_atom != nullptr) free_assoc(self->ba_map_expr_atom);
    if (self->ba_prime_implicants != nullptr) array_free(self->ba_prime_implicants);
    if (self->psl_prime_implicants != nullptr) array_free(self->psl_prime_implicants);
  }
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

// User time only; it feeds the elapsed-time timer, while budgets are computed from
// process_cpu_seconds.
double user_cpu_seconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec * 1e-6;
}

// The CPU-time limit counts system time too.
double process_cpu_seconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return user_cpu_seconds() + static_cast<double>(usage.ru_stime.tv_sec) +
         usage.ru_stime.tv_usec * 1e-6;
}

// Adds 1% and rounds up in integer arithmetic: 100 gives 10199 / 100 = 101, 1 gives 200 / 100 = 2,
// and 0 gives 99 / 100 = 0, so "no budget" stays no budget.
unsigned with_margin(unsigned seconds) {
  return (101u * seconds + 99u) / 100u;
}

// The CPU-time signal only marks the search as interrupted; the searches
// poll that mark and end undecided. The budget state is process-wide, as
// the CPU-time limit itself is.
volatile sig_atomic_t budget_ran_out = 0;
bool handler_installed = false;
struct sigaction previous_action;

void on_cpu_limit(int) {
  budget_ran_out = 1;
  ErrorMgr_request_interrupt();
}

// RLIMIT_CPU counts from the start of the process, so the budget is added to the time already
// used. With 12.7 seconds used and a budget of 11 the soft limit becomes 12 + 1 + 11 = 24. A
// budget of 0 returns at once and leaves a limit applied earlier in force.
void apply_budget(unsigned seconds, double start) {
  if (seconds == 0) return;
  // Installed once per active budget: a second installation would overwrite previous_action with
  // this handler, and the caller's own action could not be restored. Without a handler the default
  // action of SIGXCPU ends the process.
  if (!handler_installed) {
    struct sigaction action {};
    action.sa_handler = on_cpu_limit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXCPU, &action, &previous_action);
    handler_installed = true;
  }
  // Clears the mark of an earlier budget before the new limit is set, so that an old expiry is not
  // reported for this one.
  budget_ran_out = 0;
  struct rlimit limit;
  getrlimit(RLIMIT_CPU, &limit);
  // Whole seconds, rounded up, so that the budget is never shortened.
  const rlim_t wanted = static_cast<rlim_t>(start) + 1 + seconds;
  // A soft limit above the hard one would be refused by setrlimit, so the wanted value is cut to
  // the hard limit where there is one.
  limit.rlim_cur =
      limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max ? wanted : limit.rlim_max;
  setrlimit(RLIMIT_CPU, &limit);
}

}  // namespace

BaPsl_Ba_ptr BaPsl_Ba_create(KorvuEnv_ptr env) {
  BaPslTrace trace(env, "BaPsl_Ba_create", false);
  BaPsl_Ba_ptr self = ALLOC(BaPsl_Ba_TAG, 1);
  {
    BaPslTrace init(env, "bapsl_ba_init", true);
    env_object_init(ENV_OBJECT(self), env);
    // Object_destroy releases the object through this pointer.
    OBJECT(self)->finalize = finalize;
    self->psl_prop = nullptr;
    self->path_quantifier = 1;
    self->formula = nullptr;
    self->ba_formula = nullptr;
    self->ba_sat_atoms = nullptr;
    self->ba_theory_atoms = nullptr;
    self->ba_map_atom_expr = nullptr;
    self->ba_map_expr_atom = nullptr;
    self->ba_prime_implicants = nullptr;
    self->psl_prime_implicants = nullptr;
    self->ba_layer = nullptr;
    {
      BaPslTrace stat(env, "BaPsl_Ba_Stat_create", true);
      // A count of -1 means the statistics are not computed yet. The minima start at the largest
      // int and the maxima at -1, so the first implicant replaces both.
      self->stat = ALLOC(BaPsl_Ba_Stat, 1);
      *self->stat = BaPsl_Ba_Stat{self, -1, 2147483647, 0, -1, 2147483647, 0, -1};
    }
    self->symb_table = compile_env_symb_table(env);
    self->bool_enc = enc_env_bool_encoder(env);
    self->bdd_enc = enc_env_bdd_encoder(env);
    // The environment may have no BE encoder; the field is then null, and both committing and
    // removing the layer skip it.
    self->be_enc = KorvuEnv_has_value(env, ENV_BE_ENCODER) ? enc_env_be_encoder(env) : nullptr;
    self->dd_manager = BddEnc_get_dd_manager(self->bdd_enc);
    // Numbers the atoms and, once the abstraction is built, equals how many there are; the check
    // uses it as the variable count for minterms.
    self->atom_counter = 0;
    self->construction_timeout = 0;
    self->search_timeout = 0;
    self->timer_start = 0;
  }
  return self;
}

void BaPsl_Ba_destroy(BaPsl_Ba_ptr self) {
  BaPslTrace trace(bapsl_ba_env(self), "BaPsl_Ba_destroy", false);
  Object_destroy(OBJECT(self), nullptr);
}

// The body is negated because a path satisfying the negation is a counterexample to the property.
// A property without a CONTEXT node gets a null context, so the formula has the shape CONTEXT(c,
// body) either way, and the later code can take it apart with car and cdr unchecked. The
// quantifier goes back to universal, so it has to be set after the property.
void BaPsl_Ba_set_psl_prop(BaPsl_Ba_ptr self, Prop_ptr prop) {
  BaPslTrace trace(bapsl_ba_env(self), "BaPsl_Ba_set_psl_prop", false);
  NodeMgr_ptr nm = nodes_of(self);
  node_ptr e = Prop_get_expr(prop);
  node_ptr context = node_get_type(e) == CONTEXT ? car(e) : nullptr;
  node_ptr body = node_get_type(e) == CONTEXT ? cdr(e) : e;
  self->psl_prop = prop;
  self->formula =
      NodeMgr_find_node(nm, CONTEXT, context, NodeMgr_find_node(nm, NOT, body, nullptr));
  self->path_quantifier = 1;
}

// Switches between the two forms of the body: leaving universal strips the NOT that was put on,
// and returning to it puts the NOT back, so NOT p becomes p and then NOT p again. Before a
// property is set the call is ignored and the quantifier is not remembered. An abstraction built
// earlier is not updated, so this belongs before BaPsl_Ba_generate_ba.
void BaPsl_Ba_set_path_quantifier(BaPsl_Ba_ptr self, int quantifier) {
  BaPslTrace trace(bapsl_ba_env(self), "BaPsl_Ba_set_path_quantifier", false);
  if (quantifier == self->path_quantifier || self->formula == nullptr) return;
  NodeMgr_ptr nm = nodes_of(self);
  node_ptr body = cdr(self->formula);
  body = self->path_quantifier == 1 ? car(body) : NodeMgr_find_node(nm, NOT, body, nullptr);
  self->formula = NodeMgr_find_node(nm, CONTEXT, car(self->formula), body);
  self->path_quantifier = quantifier;
}

void BaPsl_Ba_reset_timer(BaPsl_Ba_ptr self) {
  self->timer_start = user_cpu_seconds();
}
// Measures from the last timer reset or the last activation of a non-zero construction budget,
// whichever came later.
double BaPsl_Ba_get_elapsed_time(BaPsl_Ba_ptr self) {
  return user_cpu_seconds() - self->timer_start;
}
void BaPsl_Ba_set_timeouts(BaPsl_Ba_ptr self, unsigned construction, unsigned search) {
  BaPsl_Ba_set_construction_timeout(self, construction);
  BaPsl_Ba_set_search_timeout(self, search);
}
void BaPsl_Ba_set_construction_timeout(BaPsl_Ba_ptr self, unsigned seconds) {
  self->construction_timeout = with_margin(seconds);
}
void BaPsl_Ba_set_search_timeout(BaPsl_Ba_ptr self, unsigned seconds) {
  self->search_timeout = with_margin(seconds);
}
// Returns the widened budget, not the one passed in: after setting 100 this gives 101.
unsigned BaPsl_Ba_get_construction_timeout(BaPsl_Ba_ptr self) {
  return self->construction_timeout;
}
unsigned BaPsl_Ba_get_search_timeout(BaPsl_Ba_ptr self) {
  return self->search_timeout;
}

void BaPsl_Ba_activate_construction_timeout(BaPsl_Ba_ptr self) {
  if (self->construction_timeout == 0) return;
  // Cut to the whole second, so the elapsed time can read up to one second more than was really
  // used since this call.
  self->timer_start = static_cast<double>(static_cast<long>(user_cpu_seconds()));
  apply_budget(self->construction_timeout, process_cpu_seconds());
}

// Unlike the construction budget this leaves the timer alone. A zero budget is filtered out in
// apply_budget.
void BaPsl_Ba_activate_search_timeout(BaPsl_Ba_ptr self) {
  apply_budget(self->search_timeout, process_cpu_seconds());
}

// The installed handler doubles as the sign that a budget is active; without one there is nothing
// to lift and the answer is false. One call lifts whichever budget was applied last.
bool BaPsl_Ba_reset_timeout() {
  if (!handler_installed) return false;
  struct rlimit limit;
  getrlimit(RLIMIT_CPU, &limit);
  // The limit is raised while the handler is still in place. In the opposite order a signal
  // arriving in between would meet the previous action, which may end the process.
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_CPU, &limit);
  sigaction(SIGXCPU, &previous_action, nullptr);
  handler_installed = false;
  // Read after the handler is gone, so an expiry up to that moment is still reported, and then
  // cleared for the next budget.
  const bool ran_out = budget_ran_out != 0;
  budget_ran_out = 0;
  return ran_out;
}

// ---------------------------------------------------------------------------
// The Boolean abstraction

namespace {

bool is_comparison(int kind) {
  switch (kind) {
    case EQUAL:
    case NOTEQUAL:
    case PSL_EQEQ:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
      return true;
    default:
      return false;
  }
}

// True for literals and for arithmetic or comparisons built from them alone: 1 + 2 = 3 is
// constant, x = 3 is not, because x is an atom. Constants stay in the abstraction as they are, so
// no variable is spent on them. A null operand makes the expression count as varying.
bool is_constant(node_ptr e) {
  if (e == nullptr) return false;
  const int kind = node_get_type(e);
  if (kind == FALSE || kind == TRUE || kind == NUMBER || kind == NUMBER_REAL) return true;
  const bool arithmetic =
      kind == MOD || kind == PLUS || kind == MINUS || kind == TIMES || kind == DIVIDE;
  // Anything else (an atom, a word constant, a case) is treated as varying:
  // it gets an atom of its own.
  return (is_comparison(kind) || arithmetic) && is_constant(car(e)) && is_constant(cdr(e));
}

// These kinds end the descent of abstract: a comparison is taken whole, and its operands get no
// atoms of their own.
bool is_propositional_primitive(int kind) {
  return kind == FALSE || kind == TRUE || kind == ARRAY || kind == ATOM || kind == DOT ||
         kind == BIT || is_comparison(kind);
}

bool is_temporal_primitive(int kind) {
  if (kind == X || kind == G || kind == F || kind == U) return true;
  // The range test depends on the order of the node kinds: a kind added between PSL_PIPEMINUSGT
  // and PSL_W becomes temporal here without further notice.
  return kind == PSL_SERE || (kind >= PSL_PIPEMINUSGT && kind <= PSL_W);
}

// Returns the atom standing for sub, making it on first sight. A subformula met again gets the
// atom it already has, so its occurrences cannot take different truth values in the abstraction.
node_ptr make_atom(BaPsl_Ba_ptr self, node_ptr sub, bool theory) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "bapsl_ba_make_atom", true);
  auto* known = static_cast<node_ptr>(find_assoc(self->ba_map_expr_atom, sub));
  if (known != nullptr) return known;
  char name[64];
  // Both sorts of atom draw on one counter, so numbers do not repeat across them:
  // __BAPSL_BA__SAT00000 may be followed by __BAPSL_BA__THEORY00001. Prefix, sort and at most ten
  // digits stay well within the 64 bytes.
  snprintf(name, sizeof name, "__BAPSL_BA__%s%05u", theory ? "THEORY" : "SAT",
           static_cast<unsigned>(self->atom_counter));
  ++self->atom_counter;
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  node_ptr atom =
      NodeMgr_find_node(nodes_of(self), ATOM,
                        reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name)), nullptr);
  lsNewEnd(theory ? self->ba_theory_atoms : self->ba_sat_atoms, atom, nullptr);
  // One map translates implicants back to subformulas, the other finds repeated subformulas; they
  // must be filled together.
  insert_assoc(self->ba_map_atom_expr, atom, sub);
  insert_assoc(self->ba_map_expr_atom, sub, atom);
  return atom;
}

// Walks down through the connectives and stops at the first propositional or temporal node, which
// is what makes the replaced parts maximal. For (x = 1) -> G p the implication is kept and the
// result is SAT00000 -> THEORY00001, with the common name prefix left out here. Connectives keep
// their PSL spelling.
node_ptr abstract(BaPsl_Ba_ptr self, node_ptr e) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  NodeMgr_ptr nm = nodes_of(self);
  const int kind = node_get_type(e);
  if (is_propositional_primitive(kind)) return is_constant(e) ? e : make_atom(self, e, false);
  if (is_temporal_primitive(kind)) return make_atom(self, e, true);
  switch (kind) {
    case NOT:
    case PSL_TILDE:
      return NodeMgr_find_node(nm, kind, abstract(self, car(e)), nullptr);
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case AND:
    case PSL_OR:
    case PSL_AND:
    case PSL_WORD_OR:
    case PSL_CARET: {
      // The left operand's atoms are made first.
      node_ptr left = abstract(self, car(e));
      // Had both recursive calls been arguments of this one, the compiler could choose their
      // order, and the atom numbers would depend on it.
      return NodeMgr_find_node(nm, kind, left, abstract(self, cdr(e)));
    }
    default:
      StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                             "bapsl_generate_ba_recur: encountered unexpected expr\n%N\n", e);
      ErrorMgr_internal_error(node_env_error_mgr(env), "bapsl_generate_ba_recur: unexpected expr");
  }
}

// Declares the atoms under the name DOT(context, atom), whereas the lists and maps hold the bare
// atom. Code that looks up a variable has to build the same qualified name.
void declare_atoms(BaPsl_Ba_ptr self) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "bapsl_ba_create_ba_layer_declare_vars", true);
  NodeMgr_ptr nm = nodes_of(self);
  self->ba_layer =
      SymbTable_create_layer(self->symb_table, BAPSL_BA_LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
  node_ptr context = car(self->formula);
  for (lsList list : {self->ba_sat_atoms, self->ba_theory_atoms}) {
    lsGen gen = lsStart(list);
    lsGeneric atom;
    while (lsNext(gen, &atom, nullptr) == LS_OK) {
      SymbLayer_declare_state_var(self->ba_layer,
                                  NodeMgr_find_node(nm, DOT, context, static_cast<node_ptr>(atom)),
                                  SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    }
    lsFinish(gen);
  }
  // The layer is committed only once its variables are all declared. remove_layer takes the
  // encodings in the reverse order.
  BaseEnc_commit_layer(BASE_ENC(self->bool_enc), BAPSL_BA_LAYER_NAME);
  BaseEnc_commit_layer(BASE_ENC(self->bdd_enc), BAPSL_BA_LAYER_NAME);
  if (self->be_enc != nullptr) BaseEnc_commit_layer(BASE_ENC(self->be_enc), BAPSL_BA_LAYER_NAME);
}

void log_atoms(BaPsl_Ba_ptr self, lsList list) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  auto* printer = node_env_wff_printer(env);
  lsGen gen = lsStart(list);
  lsGeneric atom;
  while (lsNext(gen, &atom, nullptr) == LS_OK) {
    Logger_nlog(node_env_logger(env), printer, "%N := %N\n\n", static_cast<node_ptr>(atom),
                static_cast<node_ptr>(find_assoc(self->ba_map_atom_expr, atom)));
  }
  lsFinish(gen);
}

}  // namespace

// Needs the property and the quantifier to be set, and is meant to run once per object, since the
// layer name is fixed and the containers are created anew.
void BaPsl_Ba_generate_ba(BaPsl_Ba_ptr self) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "BaPsl_Ba_generate_ba", false);
  // The containers must exist before abstract runs, because make_atom searches and fills them.
  self->ba_sat_atoms = lsCreate();
  self->ba_theory_atoms = lsCreate();
  self->ba_map_atom_expr = new_assoc();
  self->ba_map_expr_atom = new_assoc();
  self->ba_formula = NodeMgr_find_node(nodes_of(self), CONTEXT, car(self->formula),
                                       abstract(self, cdr(self->formula)));
  // Comes after the walk, since only then are the atom lists complete.
  declare_atoms(self);
  // Only logging follows, so nothing of the result depends on the verbosity.
  if (get_verbose_level(node_env_options(env)) < 1) return;
  Logger_ptr logger = node_env_logger(env);
  auto* printer = node_env_wff_printer(env);
  Logger_nlog(logger, printer, "\n\nThe formula:\n\n%N\n\nhas been abstracted to:\n\n%N\n\n\n",
              self->formula, self->ba_formula);
  Logger_log(logger, "The correspondence between ba variables and subformulas is as follows:\n\n");
  log_atoms(self, self->ba_sat_atoms);
  log_atoms(self, self->ba_theory_atoms);
  Logger_log(logger, "There are %d ba SAT variables.\n\n", lsLength(self->ba_sat_atoms));
  Logger_log(logger, "There are %d ba theory variables.\n\n\n", lsLength(self->ba_theory_atoms));
}

node_ptr BaPsl_Ba_get_formula(BaPsl_Ba_ptr self) {
  return self->formula;
}
node_ptr BaPsl_Ba_get_ba_formula(BaPsl_Ba_ptr self) {
  return self->ba_formula;
}
lsList BaPsl_Ba_get_ba_sat_atoms(BaPsl_Ba_ptr self) {
  return self->ba_sat_atoms;
}
lsList BaPsl_Ba_get_ba_theory_atoms(BaPsl_Ba_ptr self) {
  return self->ba_theory_atoms;
}
hash_ptr BaPsl_Ba_get_ba_map_atom_expr(BaPsl_Ba_ptr self) {
  return self->ba_map_atom_expr;
}
hash_ptr BaPsl_Ba_get_ba_map_expr_atom(BaPsl_Ba_ptr self) {
  return self->ba_map_expr_atom;
}
// Also stays null after a check that ended before its first round, because the abstraction was
// constant or its essentials settled the answer.
array_t* BaPsl_Ba_get_ba_prime_implicants(BaPsl_Ba_ptr self) {
  return self->ba_prime_implicants;
}
array_t* BaPsl_Ba_get_psl_prime_implicants(BaPsl_Ba_ptr self) {
  return self->psl_prime_implicants;
}

// Computes the figures on the first call and prints the same ones afterwards, so it belongs after
// the check. With no recorded implicant the minima print as 2147483647, the maxima as -1 and the
// averages as 0.
void BaPsl_Ba_print_stat(BaPsl_Ba_ptr self) {
  KorvuEnv_ptr env = bapsl_ba_env(self);
  BaPslTrace trace(env, "BaPsl_Ba_print_stat", false);
  BaPsl_Ba_Stat* s = self->stat;
  if (s->num_prime_implicants == -1) {
    BaPslTrace compute(env, "BaPsl_Ba_Stat_compute", true);
    // No check recorded any: the statistics stay at their initial values.
    const int n = self->ba_prime_implicants == nullptr ? 0 : array_n(self->ba_prime_implicants);
    s->num_prime_implicants = n;
    for (int i = 0; i < n; ++i) {
      int literals = 0;
      // The implicant is a list with one cell per literal, so its length is the literal count.
      for (node_ptr l = array_fetch(node_ptr, self->ba_prime_implicants, i); l != nullptr;
           l = cdr(l)) {
        ++literals;
      }
      // The weight is that of the translated formula. After a check with feedback this formula
      // also holds the atom literals and their implications, so such weights are not comparable
      // with those of a check without it.
      const int weight =
          bapsl_node_count(env, array_fetch(node_ptr, self->psl_prime_implicants, i), 1);
      if (literals < s->min_literals) s->min_literals = literals;
      if (literals > s->max_literals) s->max_literals = literals;
      if (weight < s->min_weight) s->min_weight = weight;
      if (weight > s->max_weight) s->max_weight = weight;
      // The average fields hold plain sums until the division after the loop: 2 and 5 literals
      // give 7, then 3.5.
      s->avg_literals += static_cast<float>(literals);
      s->avg_weight += static_cast<float>(weight);
    }
    if (n > 0) {
      s->avg_literals /= static_cast<float>(n);
      s->avg_weight /= static_cast<float>(n);
    }
  }
  BaPslTrace print(env, "BaPsl_Ba_Stat_print", true);
  // The stream manager's formats know no length modifiers.
  FILE* err = StreamMgr_get_error_stream(node_env_streams(env));
  fprintf(err, "Number of prime implicants:\t\t\t\t%ld\n",
          static_cast<long>(s->num_prime_implicants));
  fprintf(err, "Minimal number of literals in a prime implicant:\t%d\n", s->min_literals);
  fprintf(err, "Average number of literals in a prime implicant:\t%lf\n",
          static_cast<double>(s->avg_literals));
  fprintf(err, "Maximal number of literals in a prime implicant:\t%d\n", s->max_literals);
  fprintf(err, "Minimal weight (nodes) in a prime implicant:\t\t%d\n", s->min_weight);
  fprintf(err, "Average weight (nodes) in a prime implicant:\t\t%lf\n",
          static_cast<double>(s->avg_weight));
  fprintf(err, "Maximal weight (nodes) in a prime implicant:\t\t%d\n", s->max_weight);
}
