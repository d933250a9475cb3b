// The hierarchy package and the dump driver.

#include "korvu/core/hrc/hrc.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "korvu/core/hrc/dumpers/HrcDumperXml.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/util.h"

// Maps output formats to dumper constructors and drives a dump of the module hierarchy as a stream
// of snippets. Hrc_init stores an empty hierarchy node and the constructor table in the
// environment, so it has to run before a dumper is created by format; Hrc_quit removes both.
// Hrc_dump_model creates a dumper, and the walk then feeds it BEGIN and END snippets for the
// modules, their sections and the syntax errors. One snippet record is reused for the whole walk,
// so fields keep their last value until they are set again.
struct HrcDumperFactories_TAG {
  HrcDumperFactory smv;
  HrcDumperFactory xml;
  HrcDumperFactory debug;
};

// Prints the bad value and ends the process with status 4. Being noreturn, it lets
// hrc_factory_slot end its default case without returning a pointer.
[[noreturn]] static void hrc_bad_format(HrcDumperFormat format) {
  if (format == HRC_DUMP_FORMAT_INVALID) {
    printf("Invalid HrcDumperFormat");
  } else {
    printf("Unknown HrcDumperFormat %d", static_cast<int>(format));
  }
  fprintf(stderr, "%s:%d:%s: reached invalid code\n", "korvu/core/hrc/hrc", 0, "hrc_bad_format");
  exit(4);
}

// Returns the address of the slot, not its content, so that the setter and the getter share one
// mapping. A new format needs a field in the table and a case here, or using it ends the process.
static HrcDumperFactory* hrc_factory_slot(HrcDumperFactories_ptr self, HrcDumperFormat format) {
  switch (format) {
    case HRC_DUMP_FORMAT_DEBUG:
      return &self->debug;
    case HRC_DUMP_FORMAT_SMV:
      return &self->smv;
    case HRC_DUMP_FORMAT_XML:
      return &self->xml;
    default:
      hrc_bad_format(format);
  }
}

HrcDumperFactories_ptr HrcDumperFactories_create() {
  // The value-initialised record assigned next makes the three slots null, and
  // Hrc_create_dumper_from_type takes null to mean that no dumper is registered.
  auto* self = ALLOC(HrcDumperFactories_TAG, 1);
  *self = HrcDumperFactories_TAG{};
  return self;
}

void HrcDumperFactories_destroy(HrcDumperFactories_ptr self) {
  FREE(self);
}

void HrcDumperFactories_set_factory(HrcDumperFactories_ptr self, HrcDumperFactory factory,
                                    HrcDumperFormat format) {
  *hrc_factory_slot(self, format) = factory;
}

HrcDumperFactory HrcDumperFactories_get_factory(HrcDumperFactories_ptr self,
                                                HrcDumperFormat format) {
  return *hrc_factory_slot(self, format);
}

// Fills the three slots before the table goes into the environment, which then holds it until
// Hrc_quit removes it.
void Hrc_init(KorvuEnv_ptr env) {
  KorvuEnv_set_or_replace_value(env, ENV_HRC_HIERARCHY, HrcNode_create(env));
  HrcDumperFactories_ptr factories = HrcDumperFactories_create();
  HrcDumperFactories_set_factory(factories, HrcDumperSmv_create, HRC_DUMP_FORMAT_SMV);
  HrcDumperFactories_set_factory(factories, HrcDumperXml_create, HRC_DUMP_FORMAT_XML);
  HrcDumperFactories_set_factory(factories, HrcDumperDebug_create, HRC_DUMP_FORMAT_DEBUG);
  KorvuEnv_set_or_replace_value(env, ENV_HRC_DUMPER_FACTORIES, factories);
}

void Hrc_quit(KorvuEnv_ptr env) {
  // Checking for each value first lets this run on an environment that lacks one or both of them.
  // The hierarchy may also be stored as null, hence the second test.
  if (KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) {
    auto* root = static_cast<HrcNode_ptr>(KorvuEnv_remove_value(env, ENV_HRC_HIERARCHY));
    if (root != nullptr) HrcNode_destroy_recur(root);
  }
  if (KorvuEnv_has_value(env, ENV_HRC_DUMPER_FACTORIES)) {
    HrcDumperFactories_destroy(
        static_cast<HrcDumperFactories_ptr>(KorvuEnv_remove_value(env, ENV_HRC_DUMPER_FACTORIES)));
  }
}

// The format has to be one of the three real ones: HRC_DUMP_FORMAT_INVALID ends the process inside
// the table lookup, before the null check is reached. The null check covers a valid format whose
// slot was not set.
HrcDumper_ptr Hrc_create_dumper_from_type(KorvuEnv_ptr env, FILE* stream, HrcDumperFormat format) {
  auto* factories =
      static_cast<HrcDumperFactories_ptr>(KorvuEnv_get_value(env, ENV_HRC_DUMPER_FACTORIES));
  HrcDumperFactory factory = HrcDumperFactories_get_factory(factories, format);
  if (factory == nullptr) {
    ErrorMgr_rpterr(node_env_error_mgr(env), "No dumper is available for the format %s",
                    Hrc_dump_format_enum_to_str(format));
  }
  return factory(env, stream);
}

// The match is exact and case-sensitive: "xml" gives HRC_DUMP_FORMAT_XML, while "XML" gives
// HRC_DUMP_FORMAT_INVALID. Callers should test for the invalid value before asking for a dumper.
HrcDumperFormat Hrc_dump_format_str_to_enum(const char* text) {
  if (strcmp(text, "debug") == 0) return HRC_DUMP_FORMAT_DEBUG;
  if (strcmp(text, "smv") == 0) return HRC_DUMP_FORMAT_SMV;
  if (strcmp(text, "xml") == 0) return HRC_DUMP_FORMAT_XML;
  return HRC_DUMP_FORMAT_INVALID;
}

// Returns null for a value outside the three formats, so the result has to be checked before it is
// printed if the format is not known to be valid.
const char* Hrc_dump_format_enum_to_str(HrcDumperFormat format) {
  switch (format) {
    case HRC_DUMP_FORMAT_DEBUG:
      return "debug";
    case HRC_DUMP_FORMAT_SMV:
      return "smv";
    case HRC_DUMP_FORMAT_XML:
      return "xml";
    default:
      return nullptr;
  }
}

// This list is written by hand and has to be kept in step with Hrc_dump_format_str_to_enum.
const char* Hrc_dump_format_get_available() {
  return "debug, smv, xml";
}

// Returns 0 when the whole dump ran and 1 when an error was raised on the way. Output written
// before the error is not taken back here.
int Hrc_dump_model(KorvuEnv_ptr env, HrcDumperFormat format, FILE* stream, bool mod_suffix_on,
                   bool indentation_on) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  // Declared outside the protected block and captured by reference, so a dumper that was created
  // before an error is still destroyed below. If creation itself fails, it stays null and there is
  // nothing to destroy.
  HrcDumper_ptr dumper = nullptr;
  const bool ok = ErrorMgr_protect(errmgr, [&] {
    dumper = Hrc_create_dumper_from_type(env, stream, format);
    HrcDumper_enable_mod_suffix(dumper, mod_suffix_on);
    HrcDumper_enable_indentation(dumper, indentation_on);
    Hrc_DumpModel(hrc_env_hierarchy(env), dumper);
    if (opt_verbose_level_gt(node_env_options(env), 0))
      Logger_log(node_env_logger(env), "  done.\n");
  });
  if (dumper != nullptr) HrcDumper_destroy(dumper);
  return ok ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The walk

namespace {
// The state passed through the recursion. The table written holds the names of modules already
// dumped, and d is the single record that the snippets share. A nested section overwrites its
// fields, so the walk sets them again before an END snippet that needs them.
struct Walk {
  HrcDumper_ptr dumper;
  HrcSnippetData d;
  hash_ptr written;
  const HrcDumpExtension* ext;

  // A hook gets the node and the dumper but not d, so what it writes cannot disturb the fields of
  // the walk.
  void hook(void (*f)(HrcNode_ptr, HrcDumper_ptr), HrcNode_ptr node) {
    if (f != nullptr) f(node, dumper);
  }

  // A container is emitted twice, once with BEGIN and once with END, around its content. A leaf is
  // emitted once with both flags set.
  void emit(HrcSnippetKind kind, int flags) {
    d.flags = flags;
    HrcDumper_dump_snippet(dumper, kind, &d);
  }
  void in() { HrcDumper_inc_indent(dumper); }
  void out() { HrcDumper_dec_indent(dumper); }
};
}  // namespace

static bool hrc_iter_empty(Oiter it) {
  return Oiter_is_end(it);
}

// Items of an Olist of pairs: first and second halves, with is_last.
template <typename F>
static void hrc_each(Oiter it, F&& f) {
  // Looks one element ahead to learn whether the current one is last: three items give false,
  // false, true. The iterator is a by-value parameter, so the caller's own copy stays at the
  // start.
  for (; !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr e = static_cast<node_ptr>(Oiter_element(it));
    f(e, Oiter_is_end(Oiter_next(it)));
  }
}

// Writes one symbol section, including its BEGIN and END when the list is empty. With pairs, the
// halves of an element go to first_node and second_node; otherwise the element itself goes to
// first_node and second_node keeps an older value.
static void hrc_symbols(Walk& w, int category, Oiter it, bool pairs) {
  w.d.category = category;
  w.d.is_empty = hrc_iter_empty(it);
  w.emit(HDS_LIST_SYMBOLS, HDS_FLAG_BEGIN);
  w.in();
  hrc_each(it, [&](node_ptr e, bool last) {
    w.d.category = category;
    w.d.first_node = pairs ? car(e) : e;
    if (pairs) w.d.second_node = cdr(e);
    w.d.is_last = last;
    w.emit(HDS_SYMBOL, HDS_FLAG_BEGIN | HDS_FLAG_END);
  });
  w.out();
  w.d.category = category;
  w.d.is_empty = hrc_iter_empty(it);
  w.emit(HDS_LIST_SYMBOLS, HDS_FLAG_END);
}

// Emits one leaf snippet per element and no enclosing list, which is left to the caller. An
// element (a . b) gives first_node a and second_node b, or b and a with swap. Without pairs
// second_node is not touched, so handlers of those kinds should read first_node only.
static void hrc_items(Walk& w, HrcSnippetKind kind, Oiter it, bool pairs, bool swap = false) {
  hrc_each(it, [&](node_ptr e, bool last) {
    if (pairs) {
      w.d.first_node = swap ? cdr(e) : car(e);
      w.d.second_node = swap ? car(e) : cdr(e);
    } else {
      w.d.first_node = e;
    }
    w.d.is_last = last;
    w.emit(kind, HDS_FLAG_BEGIN | HDS_FLAG_END);
  });
}

// Writes one complete module and only then recurses into its children, so modules follow one
// another in the output instead of nesting. The order of the sections is fixed here and is the
// same for every dumper.
static void hrc_dump_module(Walk& w, HrcNode_ptr node) {
  // The children are visited in the reverse of their stored order, both as instances and in the
  // recursion: a, b, c becomes c, b, a.
  Slist_ptr children = Slist_copy_reversed(HrcNode_get_child_hrc_nodes(node));
  // A dumper may raise an error in the middle of a module.
  const std::unique_ptr<Slist, void (*)(Slist_ptr)> children_guard(children, Slist_destroy);
  // Marks the module as written before any output. The stored value only has to differ from null,
  // which is how the lookup at the end reports an absent name. The key is HrcNode_get_name, while
  // the crude name is what goes into the snippets.
  insert_assoc(w.written, HrcNode_get_name(node), NODE_FROM_INT(1));
  w.d.node = node;
  w.d.first_node = HrcNode_get_crude_name(node);
  // The line number travels as an integer packed into a node, so a handler has to unpack
  // second_node for this kind.
  w.d.second_node = NODE_FROM_INT(HrcNode_get_lineno(node));
  w.emit(HDS_MOD, HDS_FLAG_BEGIN);
  w.in();
  w.d.first_node = HrcNode_get_crude_name(node);
  w.emit(HDS_MOD_NAME, HDS_FLAG_BEGIN | HDS_FLAG_END);

  w.d.is_empty = hrc_iter_empty(HrcNode_get_formal_parameters_iter(node));
  w.emit(HDS_LIST_MOD_FORMAL_PARAMS, HDS_FLAG_BEGIN);
  hrc_items(w, HDS_MOD_FORMAL_PARAM, HrcNode_get_formal_parameters_iter(node), true);
  w.d.is_empty = hrc_iter_empty(HrcNode_get_formal_parameters_iter(node));
  w.emit(HDS_LIST_MOD_FORMAL_PARAMS, HDS_FLAG_END);

  w.d.category = 3;
  w.d.is_empty = Slist_is_empty(children);
  w.emit(HDS_LIST_MOD_INSTANCES, HDS_FLAG_BEGIN);
  w.in();
  for (Siter it = Slist_first(children); !Siter_is_end(it); it = Siter_next(it)) {
    auto* child = static_cast<HrcNode_ptr>(Siter_element(it));
    const bool last = Siter_is_end(Siter_next(it));
    w.d.is_last = last;
    w.d.first_node = HrcNode_get_instance_name(child);
    w.d.second_node = HrcNode_get_crude_name(child);
    w.emit(HDS_MOD_INSTANCE, HDS_FLAG_BEGIN);
    w.emit(HDS_MOD_INSTANCE_VARNAME, HDS_FLAG_BEGIN | HDS_FLAG_END);
    // From here first_node carries the module name; the two snippets before had the instance name
    // there.
    w.d.first_node = HrcNode_get_crude_name(child);
    w.emit(HDS_MOD_INSTANCE_MODNAME, HDS_FLAG_BEGIN | HDS_FLAG_END);
    w.d.is_empty = hrc_iter_empty(HrcNode_get_actual_parameters_iter(child));
    w.emit(HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS, HDS_FLAG_BEGIN);
    hrc_each(HrcNode_get_actual_parameters_iter(child), [&](node_ptr e, bool l) {
      // Only the first half of each actual parameter pair is passed on.
      w.d.first_node = car(e);
      w.d.is_last = l;
      w.emit(HDS_MOD_INSTANCE_ACTUAL_PARAM, HDS_FLAG_BEGIN | HDS_FLAG_END);
    });
    w.d.is_empty = hrc_iter_empty(HrcNode_get_actual_parameters_iter(child));
    w.emit(HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS, HDS_FLAG_END);
    // The parameter loop has overwritten is_last, so the value for the instance is put back.
    // Without this, an instance that has parameters would always end as if it were the last one.
    w.d.is_last = last;
    w.emit(HDS_MOD_INSTANCE, HDS_FLAG_END);
  }
  // The parameter lists of the instances changed is_empty, so it is computed again from the
  // children before the END snippet.
  w.d.is_empty = Slist_is_empty(children);
  w.out();
  w.emit(HDS_LIST_MOD_INSTANCES, HDS_FLAG_END);
  w.hook(w.ext->after_instances, node);

  hrc_symbols(w, 3, HrcNode_get_state_variables_iter(node), true);
  hrc_symbols(w, 4, HrcNode_get_input_variables_iter(node), true);
  hrc_symbols(w, 2, HrcNode_get_frozen_variables_iter(node), true);
  hrc_symbols(w, 12, HrcNode_get_defines_iter(node), true);
  hrc_symbols(w, w.ext->array_defines_category, HrcNode_get_array_defines_iter(node), true);
  hrc_symbols(w, 13, HrcNode_get_frozen_functions_iter(node), true);
  // Constants are the one symbol list whose elements are plain nodes, not pairs.
  hrc_symbols(w, 1, HrcNode_get_constants_iter(node), false);
  w.hook(w.ext->after_symbols, node);

  // The section counts as empty only if all four assignment lists are. One init assignment is
  // enough to make is_empty false, for BEGIN and END alike.
  w.d.is_empty = hrc_iter_empty(HrcNode_get_init_assign_exprs_iter(node)) &&
                 hrc_iter_empty(HrcNode_get_invar_assign_exprs_iter(node)) &&
                 hrc_iter_empty(HrcNode_get_next_assign_exprs_iter(node)) &&
                 hrc_iter_empty(HrcNode_get_urgent_assign_exprs_iter(node));
  const bool no_assigns = w.d.is_empty;
  w.emit(HDS_LIST_ASSIGNS, HDS_FLAG_BEGIN);
  w.in();
  hrc_items(w, HDS_ASSIGN_INIT, HrcNode_get_init_assign_exprs_iter(node), true);
  hrc_items(w, HDS_ASSIGN_INVAR, HrcNode_get_invar_assign_exprs_iter(node), true);
  hrc_items(w, HDS_ASSIGN_NEXT, HrcNode_get_next_assign_exprs_iter(node), true);
  hrc_items(w, HDS_ASSIGN_URGENT, HrcNode_get_urgent_assign_exprs_iter(node), true);
  w.out();
  w.d.is_empty = no_assigns;
  w.emit(HDS_LIST_ASSIGNS, HDS_FLAG_END);

  w.d.is_empty = hrc_iter_empty(HrcNode_get_init_exprs_iter(node)) &&
                 hrc_iter_empty(HrcNode_get_invar_exprs_iter(node)) &&
                 hrc_iter_empty(HrcNode_get_trans_exprs_iter(node)) &&
                 hrc_iter_empty(HrcNode_get_urgent_exprs_iter(node));
  const bool no_constraints = w.d.is_empty;
  w.emit(HDS_LIST_CONSTRAINTS, HDS_FLAG_BEGIN);
  hrc_items(w, HDS_CONSTRAINT_INIT, HrcNode_get_init_exprs_iter(node), false);
  hrc_items(w, HDS_CONSTRAINT_INVAR, HrcNode_get_invar_exprs_iter(node), false);
  hrc_items(w, HDS_CONSTRAINT_TRANS, HrcNode_get_trans_exprs_iter(node), false);
  hrc_items(w, HDS_CONSTRAINT_URGENT, HrcNode_get_urgent_exprs_iter(node), false);
  w.hook(w.ext->after_constraints, node);
  w.d.is_empty = no_constraints;
  w.emit(HDS_LIST_CONSTRAINTS, HDS_FLAG_END);

  w.d.is_empty = hrc_iter_empty(HrcNode_get_justice_exprs_iter(node)) &&
                 hrc_iter_empty(HrcNode_get_compassion_exprs_iter(node));
  const bool no_fairness = w.d.is_empty;
  w.emit(HDS_LIST_FAIRNESS, HDS_FLAG_BEGIN);
  hrc_items(w, HDS_JUSTICE, HrcNode_get_justice_exprs_iter(node), false);
  hrc_items(w, HDS_COMPASSION, HrcNode_get_compassion_exprs_iter(node), true);
  w.d.is_empty = no_fairness;
  w.emit(HDS_LIST_FAIRNESS, HDS_FLAG_END);

  w.d.is_empty = hrc_iter_empty(HrcNode_get_predicate_exprs_iter(node)) &&
                 hrc_iter_empty(HrcNode_get_mirror_exprs_iter(node));
  const bool no_preds = w.d.is_empty;
  w.emit(HDS_LIST_PRED_MIRRORS, HDS_FLAG_BEGIN);
  hrc_items(w, HDS_PRED, HrcNode_get_predicate_exprs_iter(node), true);
  hrc_items(w, HDS_MIRROR, HrcNode_get_mirror_exprs_iter(node), true);
  w.d.is_empty = no_preds;
  w.emit(HDS_LIST_PRED_MIRRORS, HDS_FLAG_END);

  // Each property list is paired with the number that its snippets carry in prop_type, so an LTL
  // property is emitted as HDS_SPEC with 103. The iterators are copied when used, which lets the
  // emptiness test and the later loop both start at the first element.
  const std::pair<Oiter, int> specs[] = {{HrcNode_get_ctl_properties_iter(node), 102},
                                         {HrcNode_get_ltl_properties_iter(node), 103},
                                         {HrcNode_get_psl_properties_iter(node), 104},
                                         {HrcNode_get_invar_properties_iter(node), 105},
                                         {HrcNode_get_compute_properties_iter(node), 106}};
  bool no_specs = true;
  for (const auto& [it, type] : specs) no_specs = no_specs && hrc_iter_empty(it);
  w.d.is_empty = no_specs;
  w.emit(HDS_LIST_SPECS, HDS_FLAG_BEGIN);
  for (const auto& [it, type] : specs) {
    w.d.prop_type = type;
    hrc_items(w, HDS_SPEC, it, true, true);
  }
  hrc_items(w, HDS_PSYNTH_PROBLEM, HrcNode_get_psynth_problems_iter(node), true, true);
  hrc_items(w, HDS_KLTL_PROBLEM, HrcNode_get_kltl_problems_iter(node), true, true);
  hrc_items(w, HDS_PROPERTY_PATTERN, HrcNode_get_property_pattern_exprs_iter(node), true, true);
  w.hook(w.ext->after_specs, node);
  w.d.is_empty = no_specs;
  w.emit(HDS_LIST_SPECS, HDS_FLAG_END);

  // The sections above reused these fields, so the name and line of the module are set again for
  // its END snippet.
  w.d.first_node = HrcNode_get_crude_name(node);
  w.d.second_node = NODE_FROM_INT(HrcNode_get_lineno(node));
  w.d.node = node;
  w.out();
  w.emit(HDS_MOD, HDS_FLAG_END);

  for (Siter it = Slist_first(children); !Siter_is_end(it); it = Siter_next(it)) {
    auto* child = static_cast<HrcNode_ptr>(Siter_element(it));
    // The lookup comes right before each recursion, so it also sees modules written through an
    // earlier sibling. If a module is instantiated twice under one parent, the first child dumps
    // it and the second finds its name and is skipped.
    if (find_assoc(w.written, HrcNode_get_name(child)) == nullptr) hrc_dump_module(w, child);
  }
}

void Hrc_DumpModel(HrcNode_ptr root, HrcDumper_ptr dumper) {
  // Null hooks make the extended walk skip the extra sections.
  static const HrcDumpExtension plain{12, nullptr, nullptr, nullptr, nullptr};
  Hrc_DumpModel_extended(root, dumper, &plain);
}

// Writes the top element, the module list and the syntax errors. A null root is allowed and gives
// an empty module list. The dumper stays with the caller, who destroys it also after an error.
void Hrc_DumpModel_extended(HrcNode_ptr root, HrcDumper_ptr dumper,
                            const HrcDumpExtension* extension) {
  Walk w{dumper, HrcSnippetData{}, new_assoc(), extension};
  try {
    w.d.node = root;
    w.emit(HDS_HRC_TOP, HDS_FLAG_BEGIN);
    w.d.is_empty = root == nullptr;
    w.emit(HDS_LIST_MODS, HDS_FLAG_BEGIN);
    if (root != nullptr) hrc_dump_module(w, root);
    // The recursion left the last visited module in d.node, so the root is put back before the
    // list is closed.
    w.d.node = root;
    w.d.is_empty = root == nullptr;
    w.emit(HDS_LIST_MODS, HDS_FLAG_END);

    // Without a root the environment is taken from the dumper, whose record begins with the
    // environment object.
    KorvuEnv_ptr env =
        node_env_of(root != nullptr ? static_cast<void*>(root) : static_cast<void*>(dumper));
    node_ptr errors = Parser_get_syntax_errors_list(env);
    w.d.node = root;
    w.d.is_empty = errors == nullptr;
    w.emit(HDS_COMPILER_INFO, HDS_FLAG_BEGIN);
    w.in();
    w.emit(HDS_LIST_SYNTAX_ERRORS, HDS_FLAG_BEGIN);
    w.in();
    // The errors form a linked list of cells: car is the error and cdr the rest, with null as the
    // end. Each pass replaces the four error fields in d before emitting.
    for (node_ptr l = errors; l != nullptr; l = cdr(l)) {
      Parser_get_syntax_error(car(l), &w.d.error_file, &w.d.error_line, &w.d.error_token,
                              &w.d.error_message);
      w.emit(HDS_ERROR, HDS_FLAG_BEGIN | HDS_FLAG_END);
    }
    w.out();
    w.d.is_empty = errors == nullptr;
    w.emit(HDS_LIST_SYNTAX_ERRORS, HDS_FLAG_END);
    w.out();
    w.emit(HDS_COMPILER_INFO, HDS_FLAG_END);
    w.emit(HDS_HRC_TOP, HDS_FLAG_END);
  } catch (...) {
    // The table has no owner that would free it during unwinding, so it is released here as well
    // as on the normal path. Rethrowing passes the failure on to the caller.
    free_assoc(w.written);
    throw;
  }
  free_assoc(w.written);
}
