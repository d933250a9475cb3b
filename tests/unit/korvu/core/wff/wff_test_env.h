// The expression test environment plus the formula package and a stand-in
// symbol table whose answers each test sets.
#ifndef TESTS_UNIT_KORVU_CORE_WFF_WFF_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_WFF_WFF_TEST_ENV_H

#include <map>
#include <set>

#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "unit/korvu/core/node/expr_test_env.h"

// What the stand-in table knows about names and expressions.
struct FakeSymbTable {
  // Has to stay the first member: the table is passed around as a SymbTable_ptr, and the
  // environment header is expected at its start.
  EnvObject_TAG base;  // a symbol table is an environment object
  std::set<node_ptr> constants;
  std::map<node_ptr, ExprSymbolCategory> categories;
  // Entries are matched by node address, so a test must register the very node that will be asked
  // about, as find() returns it.
  std::set<node_ptr> booleans;
  std::set<node_ptr> sets;
  std::set<node_ptr> integers;
  std::map<node_ptr, std::pair<int, bool>> words;  // width, unsigned
};

// Valid only for a table created by WffTestEnv, because the cast checks nothing.
inline FakeSymbTable* fake(SymbTable_ptr st) {
  return reinterpret_cast<FakeSymbTable*>(st);
}

inline void install_fake_symb_table_hooks() {
  // The hooks are plain function pointers in one shared structure. The lambdas can therefore
  // capture nothing and reach their data through the st argument.
  ExprMgrSymbTableHooks* h = ExprMgr_symb_table_hooks();
  h->is_symbol_constant = [](SymbTable_ptr st, node_ptr n) {
    return fake(st)->constants.count(n) > 0;
  };
  h->symbol_category = [](SymbTable_ptr st, node_ptr n) {
    auto it = fake(st)->categories.find(n);
    return it == fake(st)->categories.end() ? EXPR_SYMBOL_OTHER : it->second;
  };
  h->is_boolean = [](SymbTable_ptr st, node_ptr e, node_ptr) {
    // The two boolean constants need no entry. Numbers are likewise integers without one.
    return fake(st)->booleans.count(e) > 0 || node_get_type(e) == TRUE || node_get_type(e) == FALSE;
  };
  h->is_set = [](SymbTable_ptr st, node_ptr e, node_ptr) { return fake(st)->sets.count(e) > 0; };
  h->is_integer = [](SymbTable_ptr st, node_ptr e, node_ptr) {
    return fake(st)->integers.count(e) > 0 || node_get_type(e) == NUMBER;
  };
  // Returns the width, or -1 for anything that is not a word, in which case is_unsigned is left
  // untouched. Registered expressions take precedence over constants and EXTEND.
  h->word_width = [](SymbTable_ptr st, node_ptr e, node_ptr, bool* is_unsigned) {
    auto it = fake(st)->words.find(e);
    if (it != fake(st)->words.end()) {
      *is_unsigned = it->second.second;
      return it->second.first;
    }
    if (node_get_type(e) == NUMBER_UNSIGNED_WORD || node_get_type(e) == NUMBER_SIGNED_WORD) {
      *is_unsigned = node_get_type(e) == NUMBER_UNSIGNED_WORD;
      return WordNumber_get_width(reinterpret_cast<WordNumber_ptr>(car(e)));
    }
    if (node_get_type(e) == EXTEND) {
      bool inner_unsigned = false;
      // A lambda cannot name itself, so the recursion goes through the installed hook. Extending
      // an 8-bit operand by 4 gives 12 and keeps its signedness; a negative width is passed on
      // unchanged.
      const int w = ExprMgr_symb_table_hooks()->word_width(st, car(e), nullptr, &inner_unsigned);
      *is_unsigned = inner_unsigned;
      return w < 0 ? w : w + node_get_int(cdr(e));
    }
    return -1;
  };
  // Expressions are accepted without checks, so tests need not declare types.
  h->is_well_formed = [](SymbTable_ptr, node_ptr, node_ptr) { return true; };
  h->is_type_checked = [](SymbTable_ptr, node_ptr, node_ptr) { return true; };
  // Only a literal number resolves, and to itself; anything else gives null.
  h->resolve_number = [](SymbTable_ptr, node_ptr e, node_ptr) -> node_ptr {
    const int k = node_get_type(e);
    return k == NUMBER || k == NUMBER_UNSIGNED_WORD || k == NUMBER_SIGNED_WORD ? e : nullptr;
  };
  h->handled_hash = nullptr;
}

class WffTestEnv : public ExprTestEnv {
 protected:
  void SetUp() override {
    ExprTestEnv::SetUp();
    // The package stores its data in the environment, so it comes after the base SetUp and before
    // the expression manager is fetched.
    WffPkg_init(env);
    em = wff_env_expr_mgr(env);
    install_fake_symb_table_hooks();
    table = new FakeSymbTable();
    env_object_init(&table->base, env);
    st = reinterpret_cast<SymbTable_ptr>(table);
  }
  // The hooks outlive the fixture, so they are reset to empty here. Otherwise a later test could
  // run into answers meant for this table.
  void TearDown() override {
    delete table;
    *ExprMgr_symb_table_hooks() = ExprMgrSymbTableHooks{};
    WffPkg_quit(env);
    ExprTestEnv::TearDown();
  }

  // Runs f under a recovery point; true when it completed.
  template <typename F>
  bool completes(F&& f) {
    return ErrorMgr_protect(errmgr, f);
  }

  ExprMgr_ptr em = nullptr;
  FakeSymbTable* table = nullptr;
  // The same object as table, under the type that the tested functions take; only table is
  // deleted.
  SymbTable_ptr st = nullptr;
};

#endif
