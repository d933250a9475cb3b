// The module hierarchy read straight off the parse tree: every module
// instance becomes a node holding its sections as written, with no symbol
// table and no flattening.
//
// Beyond the plain sections, the nodes get what module instantiation records
// too (predicates, mirrors, functions, k-LTL problems, property patterns, and
// array defines apart from defines), so both builders give the same tree of
// a model and no valid model stops the program.

#include <string>
#include <vector>

#include "korvu/core/compile/compileHrc.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

namespace {

// Builds a tree of hierarchy nodes from the parser's module list by recursive descent. The
// extended entry point indexes the modules by name, creates the root and calls hrc_fill, which
// sends each section to the node according to its kind. A variable whose type is a module goes
// through hrc_add_var and hrc_add_instance, which creates a child and calls hrc_fill again on that
// module's body. One HrcBuild is passed by reference through the whole descent and carries the
// module table, the stack of open modules and the optional extension.
struct HrcBuild {
  KorvuEnv_ptr env;
  NodeMgr_ptr nmgr;
  ErrorMgr_ptr errmgr;
  // Maps a module name atom to its MODULE node. It may be null when only a body is filled, and
  // then a module instance is reported as undefined. The extended entry point frees the table it
  // makes; Compile_fill_hrc_from_mod_body only borrows its caller's.
  hash_ptr modules;
  // The modules whose bodies are being filled, outermost first: a module
  // instantiating itself would otherwise recurse without end.
  std::vector<node_ptr> filling;
  const CompileHrcExtension* ext;  // null: the core's nodes and sections only

  HrcNode_ptr new_node() const {
    return ext != nullptr ? ext->create_node(env) : HrcNode_create(env);
  }
};

}  // namespace

// The parser keeps its lists last first; the hierarchy takes them as written.
static std::vector<node_ptr> hrc_written_order(node_ptr list) {
  // The parser's list is only read, not reversed in place, because a module instantiated twice has
  // its body walked twice. A list holding c, b, a comes back as a, b, c, and a null list gives an
  // empty vector.
  std::vector<node_ptr> items;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) items.push_back(car(l));
  return {items.rbegin(), items.rend()};
}

// The mark goes on the root, not on the given node, so one process variable or ISA section deep in
// the tree flags the whole hierarchy. Building carries on afterwards.
static void hrc_mark_unusable(HrcNode_ptr node) {
  HrcNode_set_undef(HrcNode_get_root(node), NODE_NO_VALUE);
}

static void hrc_fill(HrcBuild& b, node_ptr sections, HrcNode_ptr node);

// The text is copied into a string so that the printed buffer can be freed first: the error call
// does not return.
[[noreturn]] static void hrc_recursive(HrcBuild& b, node_ptr name) {
  char* text = sprint_node(node_env_wff_printer(b.env), name);
  const std::string msg(text);
  FREE(text);
  ErrorMgr_rpterr(b.errmgr, "module \"%s\" is recursively defined", msg.c_str());
}

// The type node holds the module name in its car and the actual parameters in its cdr. Lookup and
// recursion check come before the child is created, so neither error leaves a half-linked node.
static void hrc_add_instance(HrcBuild& b, HrcNode_ptr node, node_ptr local, node_ptr type) {
  // Instances nest as deep as the modules chain them.
  StackDepth_check(b.env);
  node_ptr written = car(type);
  node_ptr name = NodeMgr_find_atom(b.nmgr, written);
  node_ptr module =
      b.modules == nullptr ? nullptr : static_cast<node_ptr>(find_assoc(b.modules, name));
  if (module == nullptr) {
    // The line is taken from the name as written in the declaration, since the atom used for the
    // lookup is shared by other uses of that name.
    korvu_yylineno = node_get_lineno(written);
    ErrorMgr_error_undefined(b.errmgr, name);
  }
  // Atoms are unique, so comparing pointers is enough. If main declares an a, a declares a b and b
  // declares an a, the stack is main, a, b when the second a is found. Two sibling instances of a
  // are fine, because the first was popped before the second starts.
  for (node_ptr m : b.filling) {
    if (m == name) hrc_recursive(b, name);
  }
  HrcNode_ptr child = b.new_node();
  HrcNode_set_name(child, name);
  HrcNode_set_lineno(child, node_get_lineno(module));
  HrcNode_set_instance_name(child, local);
  // Both links are set before the child is filled: hrc_mark_unusable climbs from the child to the
  // root, and after an error further down the child must be reachable from the root to be
  // destroyed with it.
  HrcNode_set_parent(child, node);
  HrcNode_add_child_hrc_node(node, child);
  compile_make_params_hrc(b.env, local, cdr(type), cdr(car(module)), child);
  b.filling.push_back(name);
  hrc_fill(b, cdr(module), child);
  b.filling.pop_back();
}

static void hrc_add_var(HrcBuild& b, HrcNode_ptr node, int section, node_ptr decl) {
  node_ptr local = car(decl);
  node_ptr type = cdr(decl);
  switch (node_get_type(type)) {
    case PROCESS:
      // The process variable itself is not recorded; only the mark on the root remains of it.
      hrc_mark_unusable(node);
      return;
    case MODTYPE:
      hrc_add_instance(b, node, local, type);
      return;
    case BOOLEAN:
    case CLOCK:
    case SCALAR:
    case TWODOTS:
    case UNSIGNED_WORD:
    case SIGNED_WORD:
    case INT:
    case REAL:
    case WORDARRAY:
    case WORDARRAY_TYPE:
    case INTARRAY_TYPE:
    case ARRAY_TYPE:
    case NONCONTINUOUS:
      break;
    default:
      // A kind the extension accepts leaves the switch and is stored like the built-in plain
      // types; otherwise the build ends in an internal error.
      if (b.ext != nullptr && b.ext->is_plain_type(node_get_type(type))) break;
      ErrorMgr_internal_error(b.errmgr, "compile_fill_hrc_add_var: type = %d", node_get_type(type));
  }
  node_ptr pair = NodeMgr_new_node(b.nmgr, CONS, local, type);
  if (section == IVAR) {
    HrcNode_add_input_variable(node, pair);
  } else if (section == FROZENVAR) {
    HrcNode_add_frozen_variable(node, pair);
  } else {
    HrcNode_add_state_variable(node, pair);
  }
}

static void hrc_add_defines(HrcBuild& b, HrcNode_ptr node, node_ptr defs) {
  for (node_ptr def : hrc_written_order(defs)) {
    node_ptr body = cdr(def);
    node_ptr pair = NodeMgr_new_node(b.nmgr, CONS, car(def), body);
    // The null test comes first because the kind can only be read from an existing body.
    if (body != nullptr && node_get_type(body) == ARRAY_DEF) {
      HrcNode_add_array_define(node, pair);
    } else {
      HrcNode_add_define(node, pair);
    }
  }
}

static void hrc_add_constants(HrcBuild& b, HrcNode_ptr node, node_ptr constants) {
  // The constants are handed over as one list rather than one at a time, so the list is reversed
  // into temporary cells, which are released right after.
  node_ptr ordered = reverse_ns(b.nmgr, constants);
  HrcNode_add_constants(node, ordered);
  free_list(b.nmgr, ordered);
}

// Plain constraints such as TRANS or INIT pass on only the section's content, while properties
// pass on the whole section node and so keep its kind. Null entries in the section list are
// skipped.
static void hrc_fill(HrcBuild& b, node_ptr sections, HrcNode_ptr node) {
  for (node_ptr section : hrc_written_order(sections)) {
    if (section == nullptr) continue;
    node_ptr x = car(section);
    const int kind = node_get_type(section);
    switch (kind) {
      case TRANS:
        HrcNode_add_trans_expr(node, x);
        break;
      case INIT:
        HrcNode_add_init_expr(node, x);
        break;
      case INVAR:
        HrcNode_add_invar_expr(node, x);
        break;
      case ASSIGN:
        compile_add_assign_hrc(b.nmgr, node, x);
        break;
      case JUSTICE:
        HrcNode_add_justice_expr(node, x);
        break;
      case COMPASSION:
        // The two halves are wrapped in a new CONS node, so what is stored has that kind whatever
        // the kind of x.
        HrcNode_add_compassion_expr(node, NodeMgr_new_node(b.nmgr, CONS, car(x), cdr(x)));
        break;
      case SPEC:
        HrcNode_add_ctl_property_expr(node, section);
        break;
      case LTLSPEC:
        HrcNode_add_ltl_property_expr(node, section);
        break;
      case PSLSPEC:
        HrcNode_add_psl_property_expr(node, section);
        break;
      case INVARSPEC:
        HrcNode_add_invar_property_expr(node, section);
        break;
      case COMPUTE:
        HrcNode_add_compute_property_expr(node, section);
        break;
      case DEFINE_PROPERTY:
        HrcNode_add_property_pattern_expr(node, section);
        break;
      case DEFINE:
        hrc_add_defines(b, node, x);
        break;
      case ISA:
        hrc_mark_unusable(node);
        break;
      case CONSTANTS:
        hrc_add_constants(b, node, x);
        break;
      case URGENT:
        HrcNode_add_urgent_expr(node, x);
        break;
      case PRED:
        HrcNode_add_predicate(node, section);
        break;
      case MIRROR:
        HrcNode_add_mirror(node, section);
        break;
      case PSYNTH_PROB:
        HrcNode_add_psynth_problem(node, section);
        break;
      case KLTL_PROB:
        HrcNode_add_kltl_problem(node, section);
        break;
      case VAR:
      case FROZENVAR:
      case IVAR:
        for (node_ptr decl : hrc_written_order(x)) hrc_add_var(b, node, kind, decl);
        break;
      case FUN:
        for (node_ptr decl : hrc_written_order(x)) {
          HrcNode_add_frozen_function(node, NodeMgr_new_node(b.nmgr, CONS, car(decl), cdr(decl)));
        }
        break;
      default:
        // The extension is asked only after the known kinds have failed to match, so it cannot
        // take over one of them.
        if (b.ext != nullptr && b.ext->add_section(b.env, node, section)) break;
        UTIL_REACHED_INVALID_CODE();
    }
  }
}

void Compile_fill_hrc_from_mod_body(KorvuEnv_ptr env, NodeMgr_ptr nmgr, node_ptr sections,
                                    HrcNode_ptr node, hash_ptr module_table) {
  HrcBuild b{env, nmgr, node_env_error_mgr(env), module_table, {}, nullptr};
  // Seeding the stack with the node's own module catches a body that instantiates itself directly.
  // A node without a name has nothing to compare, so the check then begins with its first
  // instance.
  if (HrcNode_get_crude_name(node) != nullptr) b.filling.push_back(HrcNode_get_name(node));
  hrc_fill(b, sections, node);
}

HrcNode_ptr Compile_hrc_from_parse_tree(KorvuEnv_ptr env, NodeMgr_ptr nmgr, node_ptr root_name,
                                        node_ptr modules) {
  return Compile_hrc_from_parse_tree_extended(env, nmgr, root_name, modules, nullptr);
}

HrcNode_ptr Compile_hrc_from_parse_tree_extended(KorvuEnv_ptr env, NodeMgr_ptr nmgr,
                                                 node_ptr root_name, node_ptr modules,
                                                 const CompileHrcExtension* extension) {
  HrcBuild b{env, nmgr, node_env_error_mgr(env), new_assoc(), {}, extension};
  HrcNode_ptr root = nullptr;
  try {
    // Modules are inserted in written order so that a later definition replaces an earlier one
    // under the same atom.
    for (node_ptr m : hrc_written_order(modules)) {
      if (m != nullptr && node_get_type(m) == MODULE)
        insert_assoc(b.modules, NodeMgr_find_atom(nmgr, car(car(m))), m);
    }
    node_ptr name = NodeMgr_find_atom(nmgr, root_name);
    node_ptr module = static_cast<node_ptr>(find_assoc(b.modules, name));
    if (module == nullptr) ErrorMgr_error_undefined(b.errmgr, name);
    root = b.new_node();
    HrcNode_set_name(root, root_name);
    HrcNode_set_lineno(root, node_get_lineno(module));
    // The root is not instantiated by anyone, so its formal parameters are paired with null where
    // a child would have actual ones.
    for (node_ptr formal : hrc_written_order(cdr(car(module)))) {
      HrcNode_add_formal_parameter(root, NodeMgr_new_node(nmgr, CONS, formal, nullptr));
    }
    b.filling.push_back(name);
    hrc_fill(b, cdr(module), root);
  } catch (...) {
    // A failed build leaves nothing behind.
    if (root != nullptr) HrcNode_destroy_recur(root);
    free_assoc(b.modules);
    throw;
  }
  free_assoc(b.modules);
  return root;
}
