/*
 * Gives a filtered view of the environment's problem database: insertion tags an entry with the
 * accessor's mask, and the walks select by that same mask. for_each_prop is the shared walk; the
 * name lookup, the proof obligation test and the listing each pass it a visitor whose result says
 * whether to go on. Nothing is cached here, so each query reads the database afresh. A property
 * keeps the index it was given on insertion, which is how a parsed name is turned back into an
 * index.
 */
#include "tesk/core/prop/TeskPropDbAccessor.h"

#include "korvu/core/compile/compile.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/prob/ProblemDbAccessor_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/teskInt.h"

// The parent has to stay the first member: TESK_PROP_DB_ACCESSOR reinterprets an object pointer
// without adjusting it.
struct TeskPropDbAccessor_TAG {
  ProblemDbAccessor_TAG __parent__;
};

static ProblemDbAccessor_ptr base(const TeskPropDbAccessor_ptr self) {
  return PROBLEM_DB_ACCESSOR(self);
}

static ProblemDb_ptr db_of(const TeskPropDbAccessor_ptr self) {
  return ProblemDbAccessor_get_db(base(self));
}

static KorvuEnv_ptr env_of(const TeskPropDbAccessor_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// Reached from Object_destroy through the finalize pointer set at creation. The parent's parts go
// first, while the block that holds them is still valid.
static void tesk_prop_db_accessor_finalize(Object_ptr object, void*) {
  TeskPropDbAccessor_ptr self = TESK_PROP_DB_ACCESSOR(object);
  problem_db_accessor_deinit(base(self));
  FREE(self);
}

TeskPropDbAccessor_ptr TeskPropDbAccessor_of(KorvuEnv_ptr env) {
  return TESK_PROP_DB_ACCESSOR(KorvuEnv_get_value(env, TESK_PROP_DBA_KEY));
}

TeskPropDbAccessor_ptr TeskPropDbAccessor_create(ProblemDb_ptr db) {
  TeskPropDbAccessor_ptr self = ALLOC(TeskPropDbAccessor_TAG, 1);
  // The tag name is resolved to a mask once, here; insertions and walks later ask the parent for
  // that mask.
  problem_db_accessor_init(base(self), db, ProblemDb_get_tags(db, TESK_PROP_TAG_NAME));
  // Set after the parent's initialisation, so that this finalizer is the one that remains in
  // force.
  OBJECT(self)->finalize = tesk_prop_db_accessor_finalize;
  return self;
}

void TeskPropDbAccessor_destroy(TeskPropDbAccessor_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

int TeskPropDbAccessor_add(TeskPropDbAccessor_ptr self, TeskProp_ptr prop) {
  const int index = ProblemDbAccessor_add(base(self), PROBLEM(prop));
  // The walks select by this mask, so the entry has to carry it before a lookup or a listing can
  // find it.
  ProblemDb_set_problem_tags(db_of(self), PROBLEM(prop),
                             ProblemDbAccessor_get_tags_mask(base(self)));
  // TeskPropDbAccessor_prop_parse_name answers with this stored id, so it must equal the database
  // index.
  TeskProp_set_prop_id(prop, static_cast<unsigned>(index));
  return index;
}

// Every property the accessor sees, with its index, in index order.
template <typename Visit>
static void for_each_prop(const TeskPropDbAccessor_ptr self, Visit&& visit) {
  ProblemDb_ptr db = db_of(self);
  ProblemDbIter it;
  for (ProblemDb_iter_begin(db, ProblemDbAccessor_get_tags_mask(base(self)), &it);
       !ProblemDb_iter_is_end(db, &it); ProblemDb_iter_next(db, &it)) {
    // The index handed over is the database's own and may have gaps: with properties at 0 and 3
    // the visitor gets 0 and 3, not 0 and 1. A false from the visitor ends the walk.
    if (!visit(it.index, TESK_PROP(ProblemDb_iter_get_problem(db, &it)))) return;
  }
}

TeskProp_ptr TeskPropDbAccessor_get_by_name(const TeskPropDbAccessor_ptr self, node_ptr name) {
  TeskProp_ptr found = nullptr;
  // The walk goes on after a match and a later one overwrites it: if indices 2 and 5 bear the
  // name, the result is the property at 5. Stopping at the first match would give the oldest
  // instead.
  for_each_prop(self, [&](int, TeskProp_ptr prop) {
    if (Prop_get_name(TeskProp_get_prop(prop)) == name) found = prop;
    return true;
  });
  return found;
}

TeskProp_ptr TeskPropDbAccessor_get_prop_at_index(const TeskPropDbAccessor_ptr self, int index) {
  return TESK_PROP(ProblemDbAccessor_get_problem_at_index(base(self), index));
}

bool TeskPropDbAccessor_exists_proof_oblig(const TeskPropDbAccessor_ptr self) {
  bool found = false;
  for_each_prop(self, [&](int, TeskProp_ptr prop) {
    // found is assigned anew at each visit, so the walk has to stop once it is true; otherwise a
    // later property of another category would reset it.
    found = TeskProp_get_category_prop(prop) == TESK_PROP_PROOF_OBLIGATION;
    return !found;
  });
  return found;
}

int TeskPropDbAccessor_prop_parse_name(TeskPropDbAccessor_ptr self, const char* text) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr name = nullptr;
  // Starts as a failure, so that a parse cut short before the assignment still ends in the error
  // message.
  int failed = 1;
  ErrorMgr_protect(node_env_error_mgr(env),
                   [&] { failed = Parser_ReadIdentifierExprFromString(env, text, &name); });
  if (failed != 0 || name == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Parsing error: expected a property name.\n");
    return -1;
  }
  if (node_get_type(name) == COMPID) name = car(name);
  // Names are compared by node address, so the parsed name is first flattened under a null context
  // to the form that stored names have.
  TeskProp_ptr prop =
      TeskPropDbAccessor_get_by_name(self, CompileFlatten_concat_contexts(env, nullptr, name));
  return prop != nullptr ? static_cast<int>(TeskProp_get_prop_id(prop)) : -1;
}

// Completes the line that print_line began with the index, hence a newline at the end of each
// branch.
static void print_formula(KorvuEnv_ptr env, TeskProp_ptr prop, OStream_ptr out) {
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  node_ptr expr = Prop_get_expr(TeskProp_get_prop(prop));
  // A possibility or entailment is (assertion . formula names): the names
  // come first, as the question reads.
  switch (TeskProp_get_category_prop(prop)) {
    case TESK_PROP_POSSIBILITY:
      // For (a . b) this prints "b and a"; the entailment below prints "b implies a".
      OStream_nprintf(out, printer, " %N", cdr(expr));
      OStream_nprintf(out, printer, " and %N \n", car(expr));
      return;
    case TESK_PROP_ENTAILMENT:
      OStream_nprintf(out, printer, " %N", cdr(expr));
      OStream_nprintf(out, printer, " implies %N \n", car(expr));
      return;
    default:
      OStream_nprintf(out, printer, " %N\n", expr);
  }
}

static void print_line(KorvuEnv_ptr env, int index, TeskProp_ptr prop, bool show_formulas,
                       OStream_ptr out) {
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  Prop_ptr wrapped = TeskProp_get_prop(prop);
  // The precision pads with zeros: 7 is shown as 007, while 1234 is shown in full.
  OStream_printf(out, "%.3d :", index);
  if (show_formulas) {
    print_formula(env, prop, out);
  } else {
    OStream_printf(out, "\n");
  }
  TeskProp_print_category(prop, out);
  TeskProp_print_context_type(prop, out);
  TeskComponent_ptr component = TeskProp_get_component(prop);
  // Both branches yield a string to be freed, the literal being copied for that purpose, so the
  // one FREE below suits either.
  char* component_name =
      component != nullptr ? TeskComponent_get_name_as_string(component) : util_strsav("N/A");
  OStream_printf(out, "  %-15s", component_name);
  FREE(component_name);
  TeskProp_print_status(prop, out);
  const int trace = Prop_get_trace(wrapped);
  // Trace number 0 means that there is no trace; its text is padded to the seven columns that %-7d
  // fills.
  if (trace == 0) {
    OStream_printf(out, "N/A    ");
  } else {
    OStream_printf(out, "%-7d", trace);
  }
  TeskProp_print_traces_ok(prop, out);
  TeskProp_print_traces_not_ok(prop, out);
  node_ptr name = Prop_get_name(wrapped);
  // A property may have no name. The bracket is closed here, before sprint_node would be given a
  // null.
  if (name == nullptr) {
    OStream_printf(out, "  N/A]\n");
    return;
  }
  char* text = sprint_node(printer, name);
  OStream_printf(out, "  %-15s]\n", text);
  FREE(text);
}

// Works in stages: the count, then a single index, then the filtered walk. The first two return
// before the filters, so a component, status or category does not restrict what they print.
int TeskPropDbAccessor_show_property(TeskPropDbAccessor_ptr self, TeskSpec_ptr, bool count_only,
                                     OStream_ptr out, node_ptr component_name, bool show_formulas,
                                     bool assumptions, bool guarantees, bool validation,
                                     bool proof_obligations, bool only_ok, bool only_not_ok,
                                     int index) {
  KorvuEnv_ptr env = env_of(self);
  if (count_only) {
    OStream_printf(out, "Current number of stored properties: %d\n",
                   ProblemDbAccessor_count_problems(base(self)));
    return 0;
  }
  // Normalised because the filter below compares it with the component's name by address.
  node_ptr wanted = component_name != nullptr ? tesk_normalize(env, component_name) : nullptr;
  if (wanted != nullptr) {
    OStream_nprintf(out, node_env_wff_printer(env), "Property list for component: '%N'.\n", wanted);
  }
  OStream_printf(out,
                 "**** PROPERTY LIST [ Category, Context type, Component, Status, Ctx/Witness "
                 "Number, Traces OK, Traces NOT OK, Name ] ****\n");
  OStream_printf(out, "--------------------------  PROPERTY LIST  -------------------------\n");
  // An index that has no property prints the headings alone and still returns 0.
  if (index != -1) {
    TeskProp_ptr prop = TeskPropDbAccessor_get_prop_at_index(self, index);
    if (prop != nullptr) print_line(env, index, prop, show_formulas, out);
    return 0;
  }
  for_each_prop(self, [&](int k, TeskProp_ptr prop) {
    TeskComponent_ptr component = TeskProp_get_component(prop);
    if (wanted != nullptr &&
        (component == nullptr || TeskComponent_get_name(component) != wanted)) {
      return true;
    }
    const unsigned status = TeskProp_get_status(prop);
    // With neither flag set, any status passes. With both, OK and NOT_OK pass and other statuses
    // are dropped.
    if ((only_ok || only_not_ok) && !(only_ok && status == TESK_PROP_OK) &&
        !(only_not_ok && status == TESK_PROP_NOT_OK)) {
      return true;
    }
    const unsigned category = TeskProp_get_category_prop(prop);
    // The flags add up rather than narrow. The last entry has two roles: with proof_obligations it
    // selects that category, and with none of the four flags it selects every property, so a plain
    // call lists them all. With assumptions alone it is false, and only the first entry can match.
    const bool selections[] = {
        assumptions && category == TESK_PROP_ASSUMPTION,
        guarantees && category == TESK_PROP_GUARANTEE,
        validation && TeskProp_is_validation_prop(prop),
        proof_obligations ? category == TESK_PROP_PROOF_OBLIGATION
                          : !assumptions && !guarantees && !validation,
    };
    // There is no break: a property that matches two entries is printed twice.
    for (bool selected : selections) {
      if (selected) print_line(env, k, prop, show_formulas, out);
    }
    return true;
  });
  return 0;
}
