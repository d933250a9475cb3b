// An environment with a symbol table, for the tests of the symbol table,
// the type checker, the definition inliner and the formula rewriters.
//
// The model compiler is a layer above these packages; the tests stand in
// for it with services that work on already flat expressions, which is all
// the symbol tables built here hold.
#ifndef TESTS_UNIT_KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_TEST_ENV_H

#include <string>
#include <vector>

#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tests/unit/korvu/core/node/expr_test_env.h"

// A flat hierarchy's sections as the tests see them.
struct TestFlatHierarchy {
  std::vector<node_ptr> init, invar, trans, vars;
  std::vector<TestFlatHierarchy*> merged;
};

namespace symb_test {

// Returns e with defines replaced by their bodies, recursively, and formal parameters by their
// actual ones, which are not expanded further. With d defined as a & b, the expression d | c comes
// back as (a & b) | c. Define bodies must not refer back to themselves, since nothing here stops
// such a recursion.
inline node_ptr expand(SymbTable_ptr st, node_ptr e) {
  if (e == nullptr) return nullptr;
  // This test comes before the one on the node kind because a define's name is itself a DOT, which
  // would otherwise be returned unexpanded.
  if (SymbTable_is_symbol_define(st, e)) return expand(st, SymbTable_get_define_body(st, e));
  if (SymbTable_is_symbol_parameter(st, e)) return SymbTable_get_actual_parameter(st, e);
  const int k = node_get_type(e);
  // Names are kept whole: the children of a DOT or an ARRAY are parts of a name, not operands. A
  // leaf has no child nodes, so car and cdr must not be followed.
  if (k == ATOM || k == DOT || k == ARRAY || node_is_leaf(e)) return e;
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(st));
  return NodeMgr_find_node(nodes, k, expand(st, car(e)), expand(st, cdr(e)));
}

// Adds to *out the variables below e that the filter asks for, looking through defines. in_next
// tells whether a NEXT encloses e: for next(x) & y over state variables, VFT_CURRENT gives y and
// VFT_NEXT gives x.
inline void deps(SymbTable_ptr st, node_ptr e, int filter, bool in_next, Set_t* out) {
  if (e == nullptr) return;
  const int k = node_get_type(e);
  // The flag stays set for the whole subtree, including the bodies of defines reached from it.
  if (k == NEXT) return deps(st, car(e), filter, true, out);
  if (SymbTable_is_symbol_var(st, e)) {
    // Under a NEXT, VFT_NEXT takes a variable of whatever kind. Input and frozen variables match
    // their own bits inside and outside NEXT, while a state variable counts as current only
    // outside.
    const bool take =
        (in_next && (filter & VFT_NEXT)) ||
        (SymbTable_is_symbol_input_var(st, e) && (filter & VFT_INPUT)) ||
        (SymbTable_is_symbol_state_var(st, e) && !in_next && (filter & VFT_CURRENT)) ||
        (SymbTable_is_symbol_frozen_var(st, e) && (filter & VFT_FROZEN));
    // Set_AddMember returns the set to go on with, so its result has to be stored back.
    if (take) *out = Set_AddMember(*out, e);
    return;
  }
  if (SymbTable_is_symbol_define(st, e))
    return deps(st, SymbTable_get_define_body(st, e), filter, in_next, out);
  // A name that is neither variable nor define, such as an enumeration constant, adds nothing.
  // ARRAY is not listed here, so an element that is not itself a declared variable yields the
  // variables of both the array and its index.
  if (k == ATOM || k == DOT || node_is_leaf(e)) return;
  deps(st, car(e), filter, in_next, out);
  deps(st, cdr(e), filter, in_next, out);
}

inline node_ptr flatten(SymbTable_ptr, node_ptr e, node_ptr) {
  return e;
}
inline node_ptr flatten_expand(SymbTable_ptr st, node_ptr e, node_ptr) {
  return expand(st, e);
}
inline node_ptr definition(SymbTable_ptr st, node_ptr sym, bool) {
  return expand(st, sym);
}
// Only a literal NUMBER counts as constant. A define is not followed, so one whose body is 3 gives
// null.
inline node_ptr resolve_number(SymbTable_ptr, node_ptr e, node_ptr) {
  return e != nullptr && node_get_type(e) == NUMBER ? e : nullptr;
}
inline Set_t dependencies(SymbTable_ptr st, node_ptr e, node_ptr, int filter, bool) {
  Set_t out = Set_MakeEmpty();
  deps(st, e, filter, false, &out);
  return out;
}
// The handle really points to a TestFlatHierarchy, so only the fh functions here may open it, and
// fh_destroy must release it.
inline FlatHierarchy_ptr fh_create(SymbTable_ptr) {
  return reinterpret_cast<FlatHierarchy_ptr>(new TestFlatHierarchy());
}
inline TestFlatHierarchy* fh(FlatHierarchy_ptr p) {
  return reinterpret_cast<TestFlatHierarchy*>(p);
}
inline void fh_destroy(FlatHierarchy_ptr p) {
  for (TestFlatHierarchy* m : fh(p)->merged) delete m;
  delete fh(p);
}
inline void fh_add_init(FlatHierarchy_ptr p, node_ptr e) {
  fh(p)->init.push_back(e);
}
inline void fh_add_invar(FlatHierarchy_ptr p, node_ptr e) {
  fh(p)->invar.push_back(e);
}
inline void fh_add_trans(FlatHierarchy_ptr p, node_ptr e) {
  fh(p)->trans.push_back(e);
}
inline void fh_add_var(FlatHierarchy_ptr p, node_ptr e) {
  fh(p)->vars.push_back(e);
}
// Appends the source's entries after the target's, keeping order and duplicates. The source is
// left as it was and still has to be destroyed by its owner. The two must be distinct, as a vector
// cannot insert a range of itself.
inline void fh_merge(FlatHierarchy_ptr target, FlatHierarchy_ptr source) {
  TestFlatHierarchy* t = fh(target);
  TestFlatHierarchy* s = fh(source);
  t->init.insert(t->init.end(), s->init.begin(), s->init.end());
  t->invar.insert(t->invar.end(), s->invar.begin(), s->invar.end());
  t->trans.insert(t->trans.end(), s->trans.begin(), s->trans.end());
  t->vars.insert(t->vars.end(), s->vars.begin(), s->vars.end());
}

}  // namespace symb_test

class SymbTestEnv : public ExprTestEnv {
 protected:
  void SetUp() override {
    ExprTestEnv::SetUp();
    korvu_yylineno = 0;  // nodes made by the tests carry no line
    // The service table is shared by the whole process, so it is saved by value. A test may then
    // overwrite single entries and rely on TearDown to put them back.
    saved_services = *Compile_services();
    if (install_compiler) {
      CompileServices* s = Compile_services();
      s->flatten_sexp = symb_test::flatten;
      s->flatten_sexp_expand_define = symb_test::flatten_expand;
      s->flatten_get_definition = symb_test::definition;
      s->resolve_number = symb_test::resolve_number;
      s->get_dependencies_by_type = symb_test::dependencies;
      s->flat_hierarchy_create = symb_test::fh_create;
      s->flat_hierarchy_destroy = symb_test::fh_destroy;
      s->flat_hierarchy_add_init = symb_test::fh_add_init;
      s->flat_hierarchy_add_invar = symb_test::fh_add_invar;
      s->flat_hierarchy_add_trans = symb_test::fh_add_trans;
      s->flat_hierarchy_add_var = symb_test::fh_add_var;
      s->flat_hierarchy_mergeinto = symb_test::fh_merge;
    }
    // The services are in place before the packages start, and the packages are closed in the
    // reverse order in TearDown.
    WffPkg_init(env);
    SymbTablePkg_init(env);
    st = compile_env_symb_table(env);
    tc = SymbTable_get_type_checker(st);
    exprs = wff_env_expr_mgr(env);
    layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
  }

  void TearDown() override {
    // The packages quit while the test services are still installed, so whatever they release
    // still meets the functions that created it.
    SymbTablePkg_quit(env);
    WffPkg_quit(env);
    *Compile_services() = saved_services;
    ExprTestEnv::TearDown();
  }

  // A top-level name: DOT(null, ATOM name).
  node_ptr var(const char* name) { return find(DOT, nullptr, atom(name)); }
  node_ptr next(node_ptr e) { return find(NEXT, e); }
  // Builds from the last item to the first, so {a, b} gives CONS(a, CONS(b, null)) and no items
  // give null.
  node_ptr list(std::initializer_list<node_ptr> items) {
    node_ptr l = nullptr;
    std::vector<node_ptr> v(items);
    for (auto it = v.rbegin(); it != v.rend(); ++it) l = find(CONS, *it, l);
    return l;
  }

  SymbType_ptr boolean() { return SymbTablePkg_boolean_type(env); }
  SymbType_ptr integer() { return SymbTablePkg_integer_type(env); }
  SymbType_ptr real() { return SymbTablePkg_real_type(env); }
  SymbType_ptr uword(int w) { return SymbTablePkg_unsigned_word_type(env, w); }
  SymbType_ptr sword(int w) { return SymbTablePkg_signed_word_type(env, w); }
  SymbType_ptr error_type() { return SymbTablePkg_error_type(env); }

  // Declares a state (or input, frozen) variable of a fresh copy of a type.
  node_ptr state(const char* name, SymbType_ptr type) {
    node_ptr v = var(name);
    SymbLayer_declare_state_var(layer, v, SymbType_copy(type));
    return v;
  }
  node_ptr input(const char* name, SymbType_ptr type) {
    node_ptr v = var(name);
    SymbLayer_declare_input_var(layer, v, SymbType_copy(type));
    return v;
  }
  node_ptr frozen(const char* name, SymbType_ptr type) {
    node_ptr v = var(name);
    SymbLayer_declare_frozen_var(layer, v, SymbType_copy(type));
    return v;
  }
  node_ptr define(const char* name, node_ptr body) {
    node_ptr d = var(name);
    SymbLayer_declare_define(layer, d, nullptr, body);
    return d;
  }
  // An enumeration variable over symbolic constants (declared as constants).
  node_ptr enum_state(const char* name, std::initializer_list<const char*> values) {
    node_ptr l = nullptr;
    std::vector<const char*> v(values);
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
      node_ptr c = atom(*it);
      // A constant that is already declared is skipped, so two enumerations can share a value. It
      // still enters the list of this type.
      if (SymbLayer_can_declare_constant(layer, c)) SymbLayer_declare_constant(layer, c);
      l = find(CONS, c, l);
    }
    node_ptr name_node = var(name);
    SymbLayer_declare_state_var(layer, name_node, SymbType_create(env, SYMB_TYPE_ENUM, l));
    return name_node;
  }

  std::string type_text(SymbType_ptr t) {
    if (t == nullptr) return "<null>";
    // The printed text is allocated for the caller, so it is copied into a string before being
    // freed.
    char* s = SymbType_sprint(t, wff);
    std::string r = s;
    MMfree(s);
    return r;
  }

  // SetUp reads this once, so a derived fixture has to clear it before calling SymbTestEnv::SetUp.
  bool install_compiler = true;
  CompileServices saved_services{};
  SymbTable_ptr st = nullptr;
  TypeChecker_ptr tc = nullptr;
  ExprMgr_ptr exprs = nullptr;
  SymbLayer_ptr layer = nullptr;
};

#endif
