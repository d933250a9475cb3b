// The symbols an expression depends on: variables (optionally tagged with the
// time they are read at), and on request defines, functions and constants.
// Walkers for the core and PSL kinds are registered with one master per
// environment ("+>_dependency"); other layers register their own.
#ifndef KORVU_CORE_COMPILE_DEPENDENCY_FORMULA_DEPENDENCY_H
#define KORVU_CORE_COMPILE_DEPENDENCY_FORMULA_DEPENDENCY_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/assoc.h"

// Computes the set of symbols that a formula, or a formula with its justice and compassion lists,
// depends on. The FormulaDependency_ functions work on an instance the caller passes in, while the
// Formula_ and Formulae_ functions take just a symbol table. The _by_type and ByType variants add
// a filter of symbol classes and a flag for keeping the read time.
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct FormulaDependency_TAG* FormulaDependency_ptr;

// The cast is unchecked, so the argument must really point to a FormulaDependency object.
#define FORMULA_DEPENDENCY(x) (reinterpret_cast<FormulaDependency_ptr>(x))

// A plain unsigned type, so that an OR of several flags can be passed without a cast back to the
// enum.
typedef unsigned int DependencyFilter;
enum : unsigned int {
  // Each flag is a bit of its own, so flags combine with OR: current and frozen variables together
  // are 1 | 8 = 9.
  DEPENDENCY_FILTER_CURRENT = 1,
  DEPENDENCY_FILTER_NEXT = 2,
  DEPENDENCY_FILTER_INPUT = 4,
  DEPENDENCY_FILTER_FROZEN = 8,
  DEPENDENCY_FILTER_DEFINE = 16,
  DEPENDENCY_FILTER_FUNCTION = 32,
  DEPENDENCY_FILTER_CONSTANT = 64,
  // The four variable bits together, 1 + 2 + 4 + 8 = 15; defines, functions and constants (16, 32,
  // 64) must be asked for in addition.
  DEPENDENCY_FILTER_ALL_VARS = 15,
};

void DependencyPkg_init(KorvuEnv_ptr env);
void DependencyPkg_quit(KorvuEnv_ptr env);

FormulaDependency_ptr FormulaDependency_create(KorvuEnv_ptr env);
void FormulaDependency_destroy(FormulaDependency_ptr self);

Set_t FormulaDependency_get_dependencies(FormulaDependency_ptr self, SymbTable_ptr st,
                                         node_ptr formula, node_ptr context);
Set_t FormulaDependency_get_dependencies_by_type(FormulaDependency_ptr self, SymbTable_ptr st,
                                                 node_ptr formula, node_ptr context,
                                                 DependencyFilter filter, bool preserve_time);
// Takes no context, unlike the single-formula variant.
Set_t FormulaDependency_formulae_get_dependencies(FormulaDependency_ptr self, SymbTable_ptr st,
                                                  node_ptr formula, node_ptr justice,
                                                  node_ptr compassion);
Set_t FormulaDependency_formulae_get_dependencies_by_type(FormulaDependency_ptr self,
                                                          SymbTable_ptr st, node_ptr formula,
                                                          node_ptr justice, node_ptr compassion,
                                                          DependencyFilter filter,
                                                          bool preserve_time);

Set_t Formula_GetDependencies(SymbTable_ptr st, node_ptr formula, node_ptr context);
Set_t Formula_GetDependenciesByType(SymbTable_ptr st, node_ptr formula, node_ptr context,
                                    DependencyFilter filter, bool preserve_time);
Set_t Formulae_GetDependencies(SymbTable_ptr st, node_ptr formula, node_ptr justice,
                               node_ptr compassion);
Set_t Formulae_GetDependenciesByType(SymbTable_ptr st, node_ptr formula, node_ptr justice,
                                     node_ptr compassion, DependencyFilter filter,
                                     bool preserve_time);
Set_t Formula_GetConstants(SymbTable_ptr st, node_ptr formula, node_ptr context);

#endif
