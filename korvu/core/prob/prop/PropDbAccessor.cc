/*
 * Registers properties in the problem database, then finds, prints and verifies those that carry
 * the accessor's tag mask. Text is parsed to an expression, which normally passes type,
 * input-variable and next-operator checks before it is stored under an index. Name and trace
 * lookups, listings and index-order checking share one walk, for_each_prop, and the cone-size
 * functions build their sorted lists on top of it. Creation and check-all are called through
 * pointers that prop_db_accessor_init sets, so it must run first. The print format is state held
 * on the accessor and read by the list printers.
 */
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/prob/prop/PropDbAccessor_private.h"
#include "korvu/core/prob/prop/Prop_private.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Vector.h"
#include "korvu/core/utils/util.h"

// Shared with Prop.cc: the text reader of properties.
node_ptr prop_parse_text(KorvuEnv_ptr env, const char* text, Prop_Type type);
// Called before prop_parse_text; a false answer makes the parse-and-add path return -1 without
// reading the text.
bool prop_check_parse_type(KorvuEnv_ptr env, Prop_Type type);

// The namespace of the property-list documents.
static const char* const kXmlNamespace = "http://korvu.tesk.org/properties";
// Binds the xsi prefix, without which the schemaLocation attribute in the XML header would have no
// declared namespace.
static const char* const kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// The base struct is the first member of the accessor, so both views share one address.
static ProblemDbAccessor_ptr base(const PropDbAccessor_ptr self) {
  return PROBLEM_DB_ACCESSOR(self);
}

static KorvuEnv_ptr env_of(const PropDbAccessor_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// Takes the environment from the property itself, so it needs no accessor. The property must still
// be alive, which is why the creation path reports first and destroys afterwards.
void prop_db_accessor_report_ill_typed(Prop_ptr prop) {
  KorvuEnv_ptr env = node_env_of(prop);
  StreamMgr_ptr s = node_env_streams(env);
  StreamMgr_print_error(s, "ERROR: Property \"");
  OStream_ptr err = StreamMgr_get_error_ostream(s);
  Prop_print(prop, err, static_cast<PropDb_PrintFmt>(get_prop_print_method(node_env_options(env))));
  // The property text goes through the OStream and the rest through the stream manager; flushing
  // here keeps the pieces of the message in order.
  OStream_flush(err);
  // The leading backspace moves a terminal back one column, so the closing quote lands on the last
  // character the property printer wrote.
  StreamMgr_print_error(s, "\b\" is not correct or not well typed.\n");
}

int prop_db_accessor_add_logged(PropDbAccessor_ptr self, Prop_ptr prop) {
  KorvuEnv_ptr env = env_of(self);
  const bool verbose = get_verbose_level(node_env_options(env)) > 3;
  // The database size before the add serves as the expected index in both log lines; the value
  // returned to the caller is the one PropDbAccessor_add reports.
  const int index = ProblemDb_get_size(ProblemDbAccessor_get_db(base(self)));
  if (verbose) {
    Logger_log(node_env_logger(env), "Attempting to add %s property (index %d) to property list.\n",
               Prop_get_type_as_string(prop), index);
  }
  // If the add throws, the success line below is not logged.
  const int result = PropDbAccessor_add(self, prop);
  if (verbose) {
    Logger_log(node_env_logger(env),
               "%s property (index %d) successfully added to property list.\n",
               Prop_get_type_as_string(prop), index);
  }
  return result;
}

// Installed as the object's finalizer by init. The base part must be torn down before the memory
// goes, since deinit still reads the struct.
static void prop_db_accessor_finalize(Object_ptr object, void*) {
  PropDbAccessor_ptr self = PROP_DB_ACCESSOR(object);
  prop_db_accessor_deinit(self);
  FREE(self);
}

// Default behind the prop_create_and_add pointer. A badly typed expression is reported and gives
// -1, while errors raised by the checks are rethrown, so callers must be ready for both. On
// success the result is the database index.
static int prop_db_accessor_prop_create_and_add(PropDbAccessor_ptr self, SymbTable_ptr st,
                                                node_ptr spec, Prop_Type type) {
  KorvuEnv_ptr env = env_of(self);
  OptsHandler_ptr opts = node_env_options(env);
  const int index = ProblemDb_get_size(ProblemDbAccessor_get_db(base(self)));
  bool allow_inputs = true;
  // CTL and COMPUTE expressions may not depend on input variables; PSL joins them below only when
  // it is an OBE formula. For the other types the dependency walk is skipped.
  bool check_inputs = type == Prop_Ctl || type == Prop_Compute;

  if (type == Prop_Psl) {
    // The expanded form serves only to decide whether the formula can be handled; the property
    // itself is created from the original spec.
    node_ptr psl = PslNode_remove_forall_replicators(env, spec);
    if (!PslNode_is_handled_psl(env, psl)) {
      if (PslNode_is_obe(psl)) {
        check_inputs = true;
      } else {
        ErrorMgr_warning_psl_not_supported_feature(node_env_error_mgr(env), spec, index);
        Prop_ptr prop = Prop_create_partial(env, spec, type);
        // An unsupported PSL formula is still stored, with a warning and without the type, input
        // and next checks. The caller gets a normal index, so PropDbAccessor_fill carries on past
        // it.
        return PropDbAccessor_add(self, prop);
      }
    }
  }

  Prop_ptr prop = Prop_create_partial(env, spec, type);
  bool well_typed = false;
  try {  // the check may fail with an error (a nesting too deep to walk)
    well_typed = TypeChecker_check_property_expr(SymbTable_get_type_checker(st), type, spec);
  } catch (...) {
    // The property is not registered yet, so nothing else would release it once the error leaves
    // this function.
    Prop_destroy(prop);
    throw;
  }
  if (!well_typed) {
    // The report prints the property, so it has to come before the destroy.
    prop_db_accessor_report_ill_typed(prop);
    Prop_destroy(prop);
    return -1;
  }

  bool has_inputs = false;
  if (check_inputs) {
    if (get_verbose_level(opts) > 5) {
      Logger_log(node_env_logger(env), "Checking %s property (index %d) for input variables. \n",
                 Prop_get_type_as_string(prop), index);
    }
    node_ptr core = Prop_get_expr_core_keep_ltl_bop(prop);
    // Dependencies are gathered from the core expression of the property rather than from the raw
    // spec. The set is released only after the input test has read its list.
    Set_t deps = Formula_GetDependencies(st, core, nullptr);
    // The list belongs to the set.
    has_inputs = SymbTable_list_contains_input_var(st, Set_Set2List(deps));
    Set_ReleaseSet(deps);
  }

  node_ptr ctx = nullptr;
  node_ptr body = spec;
  // A spec may arrive wrapped as CONTEXT(ctx, body). The next-operator checks want the two halves
  // apart; a spec without the wrapper is checked whole with a null context.
  if (spec != nullptr && node_get_type(spec) == CONTEXT) {
    ctx = car(spec);
    body = cdr(spec);
  }
  // LTL and INVAR may mention inputs, so they get a second check for inputs under next. For CTL,
  // COMPUTE and PSL the flag is false and that second check is skipped.
  allow_inputs = type == Prop_Ltl || type == Prop_Invar;
  try {
    Compile_check_next(st, body, ctx, allow_inputs);
    if (allow_inputs) Compile_check_input_next(st, body, ctx);
    // The input finding from above is raised only here, inside the try, so that the handler
    // destroys the property before the error goes on.
    if (has_inputs) ErrorMgr_error_property_contains_input_vars(node_env_error_mgr(env), prop);
  } catch (...) {
    Prop_destroy(prop);
    throw;
  }

  int result = prop_db_accessor_add_logged(self, prop);
  return result;
}

// Default behind the verify_all pointer. It makes one full walk for each type in the table, so all
// CTL properties are checked before the first COMPUTE one, whatever their indices. A property
// whose type is not in the table is not checked here.
static void prop_db_accessor_verify_all(const PropDbAccessor_ptr self) {
  static const Prop_Type order[] = {Prop_Ctl, Prop_Compute, Prop_Ltl, Prop_Psl, Prop_Invar};
  for (Prop_Type t : order) PropDbAccessor_verify_all_type(self, t);
}

// The tag set passed in is ignored: the listing uses the mask stored in the accessor.
static void prop_db_accessor_print(const ProblemDbAccessor_ptr self, OStream_ptr stream,
                                   ProblemDb_TagSet) {
  PropDbAccessor_print_all(PROP_DB_ACCESSOR(self), stream);
}

void prop_db_accessor_init(PropDbAccessor_ptr self, ProblemDb_ptr db, ProblemDb_TagSet mask) {
  // The base initializer goes first, so that the print and finalize pointers assigned below are
  // the ones that remain.
  problem_db_accessor_init(base(self), db, mask);
  self->print_fmt = PROP_PRINT_FMT_TABULAR;
  self->prop_create_and_add = prop_db_accessor_prop_create_and_add;
  self->verify_all = prop_db_accessor_verify_all;
  base(self)->print = prop_db_accessor_print;
  OBJECT(self)->finalize = prop_db_accessor_finalize;
}

// Releases the base state but not the struct itself, which is left to the finalizer.
void prop_db_accessor_deinit(PropDbAccessor_ptr self) {
  problem_db_accessor_deinit(base(self));
}

PropDbAccessor_ptr PropDbAccessor_create(ProblemDb_ptr db) {
  PropDbAccessor_ptr self = ALLOC(PropDbAccessor_TAG, 1);
  // This mask does two jobs: PropDbAccessor_add stamps it on new entries, and for_each_prop
  // filters by it.
  prop_db_accessor_init(self, db, ProblemDb_get_tags(db, PROP_DB_TAG_PROPERTIES));
  return self;
}

void PropDbAccessor_destroy(PropDbAccessor_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Stores the property without any checks; the creation path above is what validates expressions.
// It works on the accessor's own database and mask.
int PropDbAccessor_add(PropDbAccessor_ptr self, Prop_ptr prop) {
  ProblemDb_ptr db = ProblemDbAccessor_get_db(base(self));
  int index = ProblemDb_add_problem(db, PROBLEM(prop));
  // A property that already has an index keeps it, so its own index can differ from the database
  // position returned here.
  if (Prop_get_index(prop) == -1) Prop_set_index(prop, index);
  // Tagging is what makes the entry visible to walks with this accessor's mask; without it, name
  // lookup, listing and verification would pass it over.
  ProblemDb_set_problem_tags(db, PROBLEM(prop), ProblemDbAccessor_get_tags_mask(base(self)));
  return index;
}

int PropDbAccessor_prop_create_and_add(PropDbAccessor_ptr self, SymbTable_ptr st, node_ptr spec,
                                       Prop_Type type) {
  // Goes through the pointer, so a replacement installed on the object also takes effect for fill
  // and for parsed text.
  return self->prop_create_and_add(self, st, spec, type);
}

int PropDbAccessor_fill(PropDbAccessor_ptr self, SymbTable_ptr st, node_ptr ctl_list,
                        node_ptr compute_list, node_ptr ltl_list, node_ptr psl_list,
                        node_ptr invar_list) {
  const struct {
    node_ptr list;
    Prop_Type type;
  } lists[] = {{ctl_list, Prop_Ctl},
               {compute_list, Prop_Compute},
               {ltl_list, Prop_Ltl},
               {psl_list, Prop_Psl},
               {invar_list, Prop_Invar}};
  // Lists are taken in the table's order, so all CTL entries get their indices before the COMPUTE
  // ones, and so on. A null list contributes nothing.
  for (const auto& l : lists) {
    for (node_ptr it = l.list; it != nullptr; it = cdr(it)) {
      node_ptr pair = car(it);
      int index = PropDbAccessor_prop_create_and_add(self, st, car(pair), l.type);
      // Stops at the first refused property. With three CTL entries of which the second is badly
      // typed, the first stays registered, the third is not tried, and the result is 1.
      if (index == -1) return 1;
      if (cdr(pair) != nullptr)
        Prop_set_name(PropDbAccessor_get_prop_at_index(self, index), cdr(pair));
    }
  }
  return 0;
}

int PropDbAccessor_prop_parse_and_add(PropDbAccessor_ptr self, SymbTable_ptr st, const char* text,
                                      Prop_Type type, node_ptr name) {
  KorvuEnv_ptr env = env_of(self);
  if (!prop_check_parse_type(env, type)) return -1;
  node_ptr expr = prop_parse_text(env, text, type);
  if (expr == nullptr) return -1;
  int index = PropDbAccessor_prop_create_and_add(self, st, expr, type);
  // The name is set only after registration, because the property is reached through its new
  // index.
  if (index != -1 && name != nullptr) {
    Prop_set_name(PropDbAccessor_get_prop_at_index(self, index), name);
  }
  return index;
}

int PropDbAccessor_prop_parse_name(PropDbAccessor_ptr self, const char* text) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr name = nullptr;
  // Starts as failed, so that an error which leaves the protected call before the assignment still
  // counts as a failed read.
  int failed = 1;
  // A syntax error raised by the reader is a failed read like any other.
  ErrorMgr_protect(node_env_error_mgr(env),
                   [&] { failed = Parser_ReadIdentifierExprFromString(env, text, &name); });
  if (failed != 0 || name == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Parsing error: expected a property name.\n");
    return -1;
  }
  // The reader answers the command node; the identifier is its left child.
  if (node_get_type(name) == COMPID) name = car(name);
  // Brings the identifier to the form produced by the flattener with no outer context, because the
  // lookup that follows compares nodes by address, not by content.
  name = CompileFlatten_concat_contexts(env, nullptr, name);
  return PropDbAccessor_get_prop_name_index(self, name);
}

Prop_ptr PropDbAccessor_get_prop_at_index(const PropDbAccessor_ptr self, int index) {
  return PROP(ProblemDbAccessor_get_problem_at_index(base(self), index));
}

Prop_ptr PropDbAccessor_get_prop_at_iter(const PropDbAccessor_ptr self, const ProblemDbIter* iter) {
  return PROP(ProblemDbAccessor_get_problem_at_iter(base(self), iter));
}

Prop_ptr PropDbAccessor_get_last(const PropDbAccessor_ptr self) {
  return PROP(ProblemDbAccessor_get_last_problem(base(self), nullptr));
}

// Calls f(index, prop) for every visible property in index order.
template <typename F>
static void for_each_prop(const PropDbAccessor_ptr self, F&& f) {
  ProblemDb_ptr db = ProblemDbAccessor_get_db(base(self));
  ProblemDbIter it;
  for (ProblemDb_iter_begin(db, ProblemDbAccessor_get_tags_mask(base(self)), &it);
       !ProblemDb_iter_is_end(db, &it); ProblemDb_iter_next(db, &it)) {
    // The callback answers true to go on and false to stop. Lookups stop at their first match;
    // callers that must see every entry end with true.
    if (!f(it.index, PROP(ProblemDb_iter_get_problem(db, &it)))) return;
  }
}

// Names are compared as pointers, so the caller must pass the very node stored in the property,
// not an equal copy. If several properties share it, the lowest index wins; -1 means no match.
int PropDbAccessor_get_prop_name_index(const PropDbAccessor_ptr self, node_ptr name) {
  int found = -1;
  for_each_prop(self, [&](int i, Prop_ptr p) {
    if (Prop_get_name(p) != name) return true;
    found = i;
    return false;
  });
  return found;
}

// Properties hold the trace number counted from one while the argument counts from zero: asking
// for trace index 0 matches a stored 1. The first match is returned, or -1.
int PropDbAccessor_get_prop_index_from_trace_index(const PropDbAccessor_ptr self, int trace_index) {
  int found = -1;
  for_each_prop(self, [&](int i, Prop_ptr p) {
    if (Prop_get_trace(p) != trace_index + 1) return true;
    found = i;
    return false;
  });
  return found;
}

Set_t PropDbAccessor_get_props_at_indices(const PropDbAccessor_ptr self, const char* text) {
  ProblemDb_ptr db = ProblemDbAccessor_get_db(base(self));
  Vector_ptr v =
      ProblemDb_get_problems_at_indices(db, text, ProblemDbAccessor_get_tags_mask(base(self)));
  Set_t result = Set_MakeEmpty();
  for (uint64_t i = 0; i < v->size; ++i) {
    // Adding returns the set to use from now on, so the result must be assigned back each time.
    result = Set_AddMember(result, static_cast<Set_Element_t>(v->data[i]));
  }
  // Only the vector goes; the properties it pointed to are now referenced by the set.
  Vector_destroy(v);
  return result;
}

NodeList_ptr PropDbAccessor_get_props_of_type(const PropDbAccessor_ptr self, Prop_Type type) {
  NodeList_ptr result = NodeList_create();
  for_each_prop(self, [&](int, Prop_ptr p) {
    if (Prop_get_type(p) == type) NodeList_append(result, reinterpret_cast<node_ptr>(p));
    return true;
  });
  return result;
}

bool PropDbAccessor_is_prop_registered(const PropDbAccessor_ptr self, Prop_ptr prop) {
  int index = Prop_get_index(prop);
  // The sign test keeps an index of -1 away from the lookup. Comparing addresses then rejects a
  // property whose index belongs to a different entry in this database.
  return index >= 0 && PropDbAccessor_get_prop_at_index(self, index) == prop;
}

Prop_PrintFmt PropDbAccessor_get_print_fmt(const PropDbAccessor_ptr self) {
  return self->print_fmt;
}

Prop_PrintFmt PropDbAccessor_set_print_fmt(PropDbAccessor_ptr self, Prop_PrintFmt fmt) {
  Prop_PrintFmt old = self->print_fmt;
  self->print_fmt = fmt;
  return old;
}

// In XML form this leaves the properties element open, so the footer must follow with the same
// print format set, or the document stays unclosed.
void PropDbAccessor_print_list_header(const PropDbAccessor_ptr self, OStream_ptr stream) {
  switch (self->print_fmt) {
    case PROP_PRINT_FMT_TABULAR:
      OStream_printf(stream,
                     "**** PROPERTY LIST [ Type, Status, Counter-example Number, Name ] ****\n");
      OStream_printf(stream,
                     "--------------------------  PROPERTY LIST  -------------------------\n");
      return;
    case PROP_PRINT_FMT_XML:
      OStream_printf(stream, "<?xml version=\"1.0\"?>\n");
      OStream_printf(stream, "<properties xmlns=\"%s\"\n", kXmlNamespace);
      OStream_printf(stream, "xmlns:xsi=\"%s\"\n", kXsiNamespace);
      OStream_printf(stream, "xsi:schemaLocation=\"%s/xsd properties.xsd\">\n\n", kXmlNamespace);
      return;
  }
  ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "Unsupported prop print format");
}

void PropDbAccessor_print_list_footer(const PropDbAccessor_ptr self, OStream_ptr stream) {
  switch (self->print_fmt) {
    case PROP_PRINT_FMT_TABULAR:
      return;
    case PROP_PRINT_FMT_XML:
      OStream_printf(stream, "</properties>\n");
      return;
  }
  ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "Unsupported prop print format");
}

int PropDbAccessor_print_prop_at_index(const PropDbAccessor_ptr self, OStream_ptr stream,
                                       int index) {
  Prop_ptr p = PropDbAccessor_get_prop_at_index(self, index);
  if (p == nullptr) return 1;
  Prop_print_db(p, stream, self->print_fmt);
  return 0;
}

// Prints the entries that pass the filter, or the empty-list line.
template <typename F>
static void print_selected(const PropDbAccessor_ptr self, OStream_ptr stream, F&& keep) {
  bool any = false;
  for_each_prop(self, [&](int, Prop_ptr p) {
    if (keep(p)) {
      Prop_print_db(p, stream, self->print_fmt);
      any = true;
    }
    return true;
  });
  // The empty line also appears when the database has entries but the filter rejects all of them.
  // In XML it is written as a comment, so the document stays well formed.
  if (any) return;
  switch (self->print_fmt) {
    case PROP_PRINT_FMT_TABULAR:
      OStream_printf(stream, "The properties DB is empty.\n");
      return;
    case PROP_PRINT_FMT_XML:
      OStream_printf(stream, "  <!-- The properties DB is empty. -->\n");
      return;
  }
  ErrorMgr_internal_error(node_env_error_mgr(env_of(self)), "Invalid print format");
}

void PropDbAccessor_print_all(const PropDbAccessor_ptr self, OStream_ptr stream) {
  print_selected(self, stream, [](Prop_ptr) { return true; });
}

void PropDbAccessor_print_all_type(const PropDbAccessor_ptr self, OStream_ptr stream,
                                   Prop_Type type) {
  PropDbAccessor_print_all_status_type(self, stream, Prop_NoStatus, type);
}

void PropDbAccessor_print_all_status(const PropDbAccessor_ptr self, OStream_ptr stream,
                                     Prop_Status status) {
  PropDbAccessor_print_all_status_type(self, stream, status, Prop_NoType);
}

// Prop_NoType and Prop_NoStatus act as wildcards. With type Prop_Ltl and status Prop_NoStatus,
// every LTL property is printed; with both wildcards, so is everything visible.
void PropDbAccessor_print_all_status_type(const PropDbAccessor_ptr self, OStream_ptr stream,
                                          Prop_Status status, Prop_Type type) {
  print_selected(self, stream, [&](Prop_ptr p) {
    return (type == Prop_NoType || Prop_get_type(p) == type) &&
           (status == Prop_NoStatus || Prop_get_status(p) == status);
  });
}

// Counting answers at once on the environment's output stream and touches neither the file nor the
// format. Otherwise the list goes to the given file between a header and a footer.
int PropDbAccessor_show_property(PropDbAccessor_ptr self, bool count_only, Prop_PrintFmt fmt,
                                 Prop_Type type, Prop_Status status, int index, FILE* file) {
  KorvuEnv_ptr env = env_of(self);
  if (count_only) {
    StreamMgr_print_output(node_env_streams(env), "Current number of stored properties: %d\n",
                           ProblemDbAccessor_count_problems(base(self)));
    return 0;
  }
  if (fmt != PROP_PRINT_FMT_TABULAR && fmt != PROP_PRINT_FMT_XML) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "Unsupported prop print format");
  }
  // The header, entry and footer printers read the format from the accessor, so it is switched for
  // the length of the listing and put back at the end.
  Prop_PrintFmt old = PropDbAccessor_set_print_fmt(self, fmt);
  OStream_ptr stream = OStream_create(file);
  int result = 0;
  PropDbAccessor_print_list_header(self, stream);
  if (type == Prop_NoType && status == Prop_NoStatus && index == -1) {
    PropDbAccessor_print_all(self, stream);
  } else if (type != Prop_NoType || status != Prop_NoStatus) {
    // A type or status filter takes precedence over an index: with type Prop_Ctl and index 2, all
    // CTL properties are printed and the 2 is ignored.
    PropDbAccessor_print_all_status_type(self, stream, status, type);
  } else {
    // An index without a property yields 1, but the footer, the stream cleanup and the format
    // reset below still run.
    result = PropDbAccessor_print_prop_at_index(self, stream, index);
  }
  PropDbAccessor_print_list_footer(self, stream);
  OStream_flush(stream);
  OStream_destroy_safe(stream);
  PropDbAccessor_set_print_fmt(self, old);
  return result;
}

void PropDbAccessor_verify_prop_at_index(const PropDbAccessor_ptr self, int index) {
  Prop_ptr p = PropDbAccessor_get_prop_at_index(self, index);
  // An index that gives no property is passed over without a message.
  if (p != nullptr) Prop_verify(p);
}

void PropDbAccessor_verify_all_type(const PropDbAccessor_ptr self, Prop_Type type) {
  for_each_prop(self, [&](int, Prop_ptr p) {
    if (Prop_get_type(p) == type) Prop_verify(p);
    return true;
  });
}

void PropDbAccessor_verify_all(const PropDbAccessor_ptr self) {
  self->verify_all(self);
}

// ---------------------------------------------------------------------------
// Cone-size order

NodeList_ptr PropDbAccessor_get_ordered_properties(const PropDbAccessor_ptr self,
                                                   FlatHierarchy_ptr hierarchy) {
  KorvuEnv_ptr env = env_of(self);
  Logger_ptr logger = node_env_logger(env);
  OptsHandler_ptr opts = node_env_options(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  if (get_verbose_level(opts) >= 2) Logger_log(logger, "Ordering properties by COI size\n");
  SymbTable_ptr st = FlatHierarchy_get_symb_table(hierarchy);
  NodeList_ptr result = NodeList_create();
  // A cone that cannot be computed (an error unwinds through here) must not
  // leave the pairs gathered so far behind.
  struct Pending {
    NodeMgr_ptr nodes;
    NodeList_ptr list;
    ~Pending() {
      // A null list means the result has been handed to the caller and nothing is left to clean
      // up.
      if (list == nullptr) return;
      for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
           it = ListIter_get_next(it)) {
        node_ptr pair = NodeList_get_elem_at(list, it);
        // Each pair owns its cone set but only refers to the property, so the set and the node go
        // while the property stays in the database.
        Set_ReleaseSet(reinterpret_cast<Set_t>(cdr(pair)));
        NodeMgr_free_node(nodes, pair);
      }
      NodeList_destroy(list);
    }
  } pending{nodes, result};
  for_each_prop(self, [&](int, Prop_ptr p) {
    Set_t cone = Prop_compute_cone(p, hierarchy, st);
    node_ptr pair =
        NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(p), reinterpret_cast<node_ptr>(cone));
    // Insertion sort, smallest cone first. Cones of sizes 3, 1, 3, 2 arrive as [3], [1,3],
    // [1,3,3], [1,2,3,3].
    const int size = Set_GiveCardinality(cone);
    ListIter_ptr it = NodeList_get_first_iter(result);
    for (; !ListIter_is_end(it); it = ListIter_get_next(it)) {
      Set_t other = reinterpret_cast<Set_t>(cdr(NodeList_get_elem_at(result, it)));
      // The strict comparison puts a property behind those of equal size, so ties stay in index
      // order.
      if (Set_GiveCardinality(other) > size) break;
    }
    if (ListIter_is_end(it)) {
      NodeList_append(result, pair);
    } else {
      NodeList_insert_before(result, it, pair);
    }
    return true;
  });
  // Disarms the cleanup: from here the caller owns the list, its pairs and their cones.
  pending.list = nullptr;
  if (get_verbose_level(opts) >= 2) Logger_log(logger, "Properties ordering done\n");
  return result;
}

// Groups come out in the order their cones first appear, so smaller cones lead. If p1 and p3
// depend on {a} and p2 on {b}, the result is ({a}, {p1, p3}) and ({b}, {p2}).
NodeList_ptr PropDbAccessor_get_coi_grouped_properties(const PropDbAccessor_ptr self,
                                                       FlatHierarchy_ptr hierarchy) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(self));
  NodeList_ptr ordered = PropDbAccessor_get_ordered_properties(self, hierarchy);
  NodeList_ptr groups = NodeList_create();
  for (ListIter_ptr it = NodeList_get_first_iter(ordered); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr pair = NodeList_get_elem_at(ordered, it);
    Set_t cone = reinterpret_cast<Set_t>(cdr(pair));
    node_ptr prop = car(pair);
    bool joined = false;
    for (ListIter_ptr g = NodeList_get_first_iter(groups); !ListIter_is_end(g);
         g = ListIter_get_next(g)) {
      node_ptr group = NodeList_get_elem_at(groups, g);
      if (Set_Equals(reinterpret_cast<Set_t>(car(group)), cone)) {
        setcdr(group, reinterpret_cast<node_ptr>(
                          Set_AddMember(reinterpret_cast<Set_t>(cdr(group)), prop)));
        // The group already holds an equal cone, so this duplicate is released. A cone that starts
        // a new group is not released; ownership moves into the group's pair.
        Set_ReleaseSet(cone);
        joined = true;
        break;
      }
    }
    if (!joined) {
      NodeList_append(groups, NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(cone),
                                           reinterpret_cast<node_ptr>(Set_MakeSingleton(prop))));
    }
    // Both halves of the pair were taken out above, so only the node itself is freed.
    NodeMgr_free_node(nodes, pair);
  }
  NodeList_destroy(ordered);
  return groups;
}

NodeList_ptr PropDbAccessor_get_ordered_props_of_type(const PropDbAccessor_ptr self,
                                                      FlatHierarchy_ptr hierarchy, Prop_Type type) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(self));
  NodeList_ptr ordered = PropDbAccessor_get_ordered_properties(self, hierarchy);
  NodeList_ptr result = NodeList_create();
  for (ListIter_ptr it = NodeList_get_first_iter(ordered); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    node_ptr pair = NodeList_get_elem_at(ordered, it);
    Prop_ptr p = PROP(car(pair));
    // The result holds bare properties, not pairs. Prop_NoType lets every property through.
    if (type == Prop_NoType || Prop_get_type(p) == type) NodeList_append(result, car(pair));
    // The cone served only for sorting and is released for each pair, including those whose
    // property was filtered out.
    Set_ReleaseSet(reinterpret_cast<Set_t>(cdr(pair)));
    NodeMgr_free_node(nodes, pair);
  }
  NodeList_destroy(ordered);
  return result;
}

NodeList_ptr PropDbAccessor_prepare_prop_list(const PropDbAccessor_ptr self, Prop_Type type) {
  KorvuEnv_ptr env = env_of(self);
  // Sorting by cone size needs the flat hierarchy from the compile environment; without the
  // option, no cones are computed and index order is used.
  if (opt_use_coi_size_sorting(node_env_options(env))) {
    return PropDbAccessor_get_ordered_props_of_type(self, compile_env_flat_hierarchy(env), type);
  }
  return PropDbAccessor_get_props_of_type(self, type);
}

// Takes ownership of the list, so callers can pass a freshly built one directly and must not use
// it afterwards.
static void verify_list(NodeList_ptr list) {
  // A property whose check fails ("Division by zero") returns to a recovery
  // point through this frame: the list goes either way.
  struct Owner {
    NodeList_ptr list;
    ~Owner() { NodeList_destroy(list); }
  } owner{list};
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    Prop_verify(PROP(NodeList_get_elem_at(list, it)));
  }
}

void PropDbAccessor_ordered_verify_all_type(const PropDbAccessor_ptr self,
                                            FlatHierarchy_ptr hierarchy, Prop_Type type) {
  verify_list(PropDbAccessor_get_ordered_props_of_type(self, hierarchy, type));
}

void PropDbAccessor_ordered_verify_all(const PropDbAccessor_ptr self, FlatHierarchy_ptr hierarchy) {
  PropDbAccessor_ordered_verify_all_type(self, hierarchy, Prop_NoType);
}

void PropDbAccessor_verify_all_type_wrapper(const PropDbAccessor_ptr self, Prop_Type type) {
  KorvuEnv_ptr env = env_of(self);
  if (opt_use_coi_size_sorting(node_env_options(env))) {
    PropDbAccessor_ordered_verify_all_type(self, compile_env_flat_hierarchy(env), type);
  } else {
    PropDbAccessor_verify_all_type(self, type);
  }
}

// Three modes. Without a type, the index picks one property or, at -1, all of them, and the text
// is ignored. With a type and text, the text becomes a new property that is then verified. With a
// type alone, all stored properties of that type are verified. The index matters only in the first
// mode.
int PropDbAccessor_check_property(PropDbAccessor_ptr self, Prop_Type type, const char* text,
                                  int index) {
  KorvuEnv_ptr env = env_of(self);
  ErrorMgr_ptr em = node_env_error_mgr(env);
  if (type == Prop_NoType) {
    // Errors raised while verifying are caught at this boundary and turned into the result 1.
    bool ok = ErrorMgr_protect(em, [&] {
      if (index == -1) {
        if (opt_use_coi_size_sorting(node_env_options(env))) {
          PropDbAccessor_ordered_verify_all(self, compile_env_flat_hierarchy(env));
        } else {
          PropDbAccessor_verify_all(self);
        }
      } else {
        PropDbAccessor_verify_prop_at_index(self, index);
      }
    });
    return ok ? 0 : 1;
  }
  if (text != nullptr) {
    SymbTable_ptr st = compile_env_symb_table(env);
    int added = PropDbAccessor_prop_parse_and_add(self, st, text, type, nullptr);
    // The parse step gives the same -1 for a disallowed type, unreadable text and a badly typed
    // expression; each becomes 1 here and nothing is verified.
    if (added == -1) return 1;
    Prop_verify(PropDbAccessor_get_prop_at_index(self, added));
    return 0;
  }
  bool ok = ErrorMgr_protect(em, [&] { PropDbAccessor_verify_all_type_wrapper(self, type); });
  return ok ? 0 : 1;
}
