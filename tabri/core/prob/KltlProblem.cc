/*
 * Builds, checks, prints and destroys K-LTL problem records. KltlCompile_create_from_ast takes a
 * flattened entry apart into agents, recall bound and formula and passes them to
 * KltlProblem_create, which does not judge them. KltlProblem_check_semantics is the separate step
 * that does, so a problem can exist with duplicate or unknown agents until it has run. Destruction
 * goes through Problem_destroy to the finalize hook, which releases the agent records together
 * with the problem.
 */
#include "tabri/core/prob/KltlProblem.h"

#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/kltl/kltlKinds.h"
#include "tabri/core/prob/KltlProblem_private.h"
#include "tabri/core/utils/tabriPrint.h"

namespace {

KorvuEnv_ptr env_of(const KltlProblem_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// Writes the problem in the form of a declaration. Agent a observing x and y with recall 2 gives
// the lines "RECALL 2;" and "AGENT a := x, y;", followed by the SPEC line. The context is not
// printed.
void print(Problem_ptr problem, OStream_ptr stream) {
  auto* self = KLTL_PROBLEM(problem);
  MasterPrinter_ptr printer = node_env_wff_printer(env_of(self));
  OStream_nprintf(stream, printer, "KLTLPROBLEM %N := {\n", self->name);
  OStream_printf(stream, "RECALL %d;\n", self->recall);
  for (Oiter a = Olist_first(self->agents); !Oiter_is_end(a); a = Oiter_next(a)) {
    auto* agent = static_cast<KltlAgent*>(Oiter_element(a));
    OStream_nprintf(stream, printer, "AGENT %N := ", agent->name);
    const char* separator = "";
    for (Oiter v = Olist_first(agent->vars); !Oiter_is_end(v); v = Oiter_next(v)) {
      OStream_nprintf(stream, printer, "%s%N", separator, static_cast<node_ptr>(Oiter_element(v)));
      // Set after the first variable, so that the comma stands between names and not before the
      // first one.
      separator = ", ";
    }
    OStream_printf(stream, ";\n");
  }
  OStream_nprintf(stream, printer, "SPEC %N;\n", self->spec);
  OStream_printf(stream, "}; \n");
}

void finalize(Object_ptr object, void*) {
  auto* self = KLTL_PROBLEM(object);
  // Members go first, since deinit still reads the record that MMfree then releases.
  kltl_problem_deinit(self);
  MMfree(self);
}

// The agents the K operators of the formula name, in the order met. Only
// Boolean connectives, the LTL operators and (in)equalities are entered.
Set_t named_agents(node_ptr f, Set_t agents) {
  if (f == nullptr) return agents;
  switch (node_get_type(f)) {
    case KLTL_K:
      // In a K node the agent is the right child and the formula it knows is the left one. The
      // walk goes on into that formula, so nested K operators are found too.
      agents = Set_AddMember(agents, reinterpret_cast<Set_Element_t>(cdr(f)));
      return named_agents(car(f), agents);
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case S:
    case U:
    case T:
    case V:
    case EQUAL:
    case NOTEQUAL:
      // The left operand is walked first and its set is handed on to the right one: for a
      // conjunction of K over A and K over B the set grows from {A} to {A, B}.
      return named_agents(cdr(f), named_agents(car(f), agents));
    case NOT:
    case X:
    case G:
    case F:
    case Y:
    case Z:
    case H:
    case O:
      return named_agents(car(f), agents);
    default:
      // Anything else is treated as a leaf, so its children are not visited.
      return agents;
  }
}

}  // namespace

KltlAgent* KltlAgent_create(node_ptr name, Olist_ptr vars) {
  auto* self = ALLOC(KltlAgent, 1);
  self->name = name;
  // The list is kept, not copied, and KltlAgent_destroy frees it; the caller must not destroy it
  // afterwards.
  self->vars = vars;
  return self;
}

void KltlAgent_destroy(KltlAgent* self) {
  Olist_destroy(self->vars);
  MMfree(self);
}

void kltl_problem_init(KltlProblem_ptr self, KorvuEnv_ptr env, node_ptr name, node_ptr context,
                       int recall, Olist_ptr agents, node_ptr spec) {
  // The base is initialised before the hooks are replaced, so that it cannot overwrite them.
  problem_init(&self->__parent__, env);
  OBJECT(self)->finalize = finalize;
  OBJECT(self)->copy = nullptr;
  self->__parent__.print = print;
  self->name = name;
  self->context = context;
  self->recall = recall;
  // Only the list cells are copied. The KltlAgent records are shared with the caller's list, and
  // from here on they belong to the problem.
  self->agents = Olist_copy(agents);
  self->spec = spec;
}

void kltl_problem_deinit(KltlProblem_ptr self) {
  // The records are destroyed while the list can still be walked, then the list, and the base part
  // last.
  for (Oiter a = Olist_first(self->agents); !Oiter_is_end(a); a = Oiter_next(a)) {
    KltlAgent_destroy(static_cast<KltlAgent*>(Oiter_element(a)));
  }
  Olist_destroy(self->agents);
  problem_deinit(&self->__parent__);
}

KltlProblem_ptr KltlProblem_create(KorvuEnv_ptr env, node_ptr name, node_ptr context, int recall,
                                   Olist_ptr agents, node_ptr spec) {
  auto* self = ALLOC(KltlProblem_TAG, 1);
  kltl_problem_init(self, env, name, context, recall, agents, spec);
  return self;
}

void KltlProblem_destroy(KltlProblem_ptr self) {
  Problem_destroy(PROBLEM(self));
}

node_ptr KltlProblem_get_name(const KltlProblem_ptr self) {
  return self->name;
}

node_ptr KltlProblem_get_context(const KltlProblem_ptr self) {
  return self->context;
}

Olist_ptr KltlProblem_get_agents(const KltlProblem_ptr self) {
  return self->agents;
}

int KltlProblem_get_recall(const KltlProblem_ptr self) {
  return self->recall;
}

node_ptr KltlProblem_get_spec(const KltlProblem_ptr self) {
  return self->spec;
}

// The tests run from cheap to costly and stop at the first failure, so one call reports one
// problem. Names are compared as node pointers.
bool KltlProblem_check_semantics(const KltlProblem_ptr self, TypeChecker_ptr checker) {
  KorvuEnv_ptr env = env_of(self);
  Set_t declared = Set_MakeEmpty();
  bool duplicate = false;
  for (Oiter a = Olist_first(self->agents); !Oiter_is_end(a) && !duplicate; a = Oiter_next(a)) {
    auto name = reinterpret_cast<Set_Element_t>(static_cast<KltlAgent*>(Oiter_element(a))->name);
    // Membership is tested before the name is added; the other way round, each name would count as
    // its own duplicate. With agents A, B, A the third step sets the flag and ends the loop.
    duplicate = Set_IsMember(declared, name);
    declared = Set_AddMember(declared, name);
  }
  bool ok = false;
  if (duplicate) {
    tabri_error(env, "ERROR: In KLTL problem '%N': duplicate agent name.", self->name);
  } else if (self->recall < -1) {
    tabri_error(env, "ERROR: In KLTL problem '%N': recall must be >= -1.", self->name);
  } else if (!TypeChecker_is_specification_wellformed(
                 checker,
                 NodeMgr_find_node(node_env_node_mgr(env), LTLSPEC, self->spec, nullptr))) {
    tabri_error(env, "ERROR: In KLTL problem '%N': property is not well formed.", self->name);
  } else {
    ok = true;
    // Agents are collected only once the formula is known to be well formed.
    Set_t named = named_agents(self->spec, Set_MakeEmpty());
    for (Set_Iterator_t it = Set_GetFirstIter(named); ok && !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      Set_Element_t agent = Set_GetMember(named, it);
      if (!Set_IsMember(declared, agent)) {
        tabri_error(env, "ERROR: In KLTL problem '%N': unknown agent %N.\n", self->name,
                    reinterpret_cast<node_ptr>(agent));
        ok = false;
      }
    }
    // Both sets are released on the failing paths as well, which is why errors set a flag instead
    // of returning.
    Set_ReleaseSet(named);
  }
  Set_ReleaseSet(declared);
  return ok;
}

KltlProblem_ptr KltlCompile_create_from_ast(KorvuEnv_ptr env, node_ptr entry) {
  node_ptr context = car(car(entry));
  node_ptr eqdef = cdr(car(entry));
  node_ptr body = cdr(eqdef);
  const int recall = NODE_TO_INT(car(car(body)));
  Olist_ptr agents = Olist_create();
  for (node_ptr l = car(cdr(body)); l != nullptr; l = cdr(l)) {
    Olist_ptr vars = Olist_create();
    // An agent without variables gets an empty list, not a null one.
    for (node_ptr v = cdr(car(l)); v != nullptr; v = cdr(v)) Olist_append(vars, car(v));
    Olist_append(agents, KltlAgent_create(car(car(l)), vars));
  }
  KltlProblem_ptr problem =
      KltlProblem_create(env, car(eqdef), context, recall, agents, cdr(cdr(body)));
  // Frees just the local list: the problem has its own copy and now owns the agent records, so
  // they must not be destroyed here.
  Olist_destroy(agents);
  return problem;
}
