// Layers, the symbol cache, the symbol table and name resolution.

#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

// Exercises the symbol table through its public calls. The tests mostly declare symbols in the
// fixture's layer, change or remove them, and then ask the table, a layer or an iterator what is
// left. Expected vectors fix the order as well as the content, so a change in insertion or
// iteration order shows up here. Names, types and layers are largely compared by pointer, which
// works for names because building a node twice from the same parts gives the same node. Two C
// callbacks report through file-level statics, which a test must set up before anything can fire
// them.
class SymbTableTest : public SymbTestEnv {
 protected:
  std::vector<std::string> layer_names() {
    std::vector<std::string> names;
    NodeList_ptr layers = SymbTable_get_layers(st);
    for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      names.push_back(SymbLayer_get_name(SYMB_LAYER(NodeList_get_elem_at(layers, it))));
    }
    return names;
  }
  // The loop reads a symbol before it first steps, so installing the filter has to move the
  // iterator past rejected symbols at once. A filter that refuses everything must therefore give
  // an empty vector, not one holding the first symbol.
  std::vector<node_ptr> iterate(uint32_t mask, SymbTableIterFilterFun filter = nullptr) {
    SymbTableIter iter;
    SymbTable_gen_iter(st, &iter, mask);
    if (filter != nullptr) SymbTable_iter_set_filter(st, &iter, filter, nullptr);
    std::vector<node_ptr> out;
    for (; !SymbTable_iter_is_end(st, &iter); SymbTable_iter_next(st, &iter)) {
      out.push_back(SymbTable_iter_get_symbol(st, &iter));
    }
    return out;
  }
};

// The result shows how the policies interact. A later force-top layer goes ahead of an earlier
// one, so f2 precedes f1. A plain top layer goes below both of them but above the fixture's
// "model" layer, and the default-zero layer ends up after "model".
TEST_F(SymbTableTest, InsertionPoliciesOrderLayers) {
  SymbTable_create_layer(st, "f1", SYMB_LAYER_POS_FORCE_TOP);
  SymbTable_create_layer(st, "f2", SYMB_LAYER_POS_FORCE_TOP);
  SymbTable_create_layer(st, "top", SYMB_LAYER_POS_TOP);
  SymbTable_create_layer(st, "d2", SYMB_LAYER_POS_DEFAULT_ZERO);
  EXPECT_EQ(layer_names(), (std::vector<std::string>{"f2", "f1", "top", "model", "d2"}));
}

// A fresh table is used so that the bottom layer is the first one created. The default layer comes
// later and still has to be placed ahead of it.
TEST_F(SymbTableTest, DefaultLayerGoesBeforeABottomLayer) {
  SymbTable_ptr t = SymbTable_create(env);
  SymbTable_create_layer(t, "bottom", SYMB_LAYER_POS_BOTTOM);
  SymbTable_create_layer(t, "d", SYMB_LAYER_POS_DEFAULT);
  EXPECT_STREQ(SymbLayer_get_name(SYMB_LAYER(NodeList_get_elem_at(
                   SymbTable_get_layers(t), NodeList_get_first_iter(SymbTable_get_layers(t))))),
               "d");
  // A second bottom layer cannot be placed.
  EXPECT_FALSE(
      ErrorMgr_protect(errmgr, [&] { SymbTable_create_layer(t, "b2", SYMB_LAYER_POS_BOTTOM); }));
  // The failed insertion does not return a null layer to the caller. It leaves through the error
  // manager, which is why the call is wrapped in ErrorMgr_protect and the message is looked up
  // afterwards.
  EXPECT_NE(errors().find("Unexpected layer insertion policy"), std::string::npos);
  SymbTable_destroy(t);
}

// Passing a null name makes the table number the layer itself. The counter has to travel with the
// copy: after 0 and 1 in the source, the copy goes on with 2, whereas a restart at 0 would repeat
// a name the source already uses.
TEST_F(SymbTableTest, TemporaryLayerNamesCountOnInCopies) {
  SymbLayer_ptr a = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT);
  SymbLayer_ptr b = SymbTable_create_layer(st, nullptr, SYMB_LAYER_POS_DEFAULT);
  EXPECT_STREQ(SymbLayer_get_name(a), "__TempLayer_0");
  EXPECT_STREQ(SymbLayer_get_name(b), "__TempLayer_1");
  SymbTable_ptr copy = SymbTable_copy(st, nullptr);
  EXPECT_STREQ(SymbLayer_get_name(SymbTable_create_layer(copy, nullptr, SYMB_LAYER_POS_DEFAULT)),
               "__TempLayer_2");
  SymbTable_destroy(copy);
}

// A constant may be declared in several layers but counts once in the table. Removing one of its
// layers must not drop it; only the removal of the last layer that declared it makes the name
// undeclared.
TEST_F(SymbTableTest, ConstantDeclaredInTwoLayersLivesUntilTheLast) {
  node_ptr c = atom("idle");
  SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
  SymbLayer_declare_constant(layer, c);
  SymbLayer_declare_constant(other, c);
  EXPECT_EQ(SymbTable_get_constants_num(st), 1);
  SymbTable_remove_layer(st, other);
  EXPECT_TRUE(SymbTable_is_symbol_constant(st, c));
  SymbTable_remove_layer(st, layer);
  EXPECT_FALSE(SymbTable_is_symbol_declared(st, c));
}

// Points at the running test's local vector. The callback dereferences it without a check, so it
// must be set before the triggers are registered and they must be gone before the vector goes out
// of scope.
static std::vector<std::pair<node_ptr, int>>* trigger_log = nullptr;
static void record_trigger(const SymbTable_ptr, const node_ptr sym, SymbTableTriggerAction action,
                           void*) {
  trigger_log->push_back({sym, action});
}

TEST_F(SymbTableTest, TriggersRunOnAddRemoveAndRedeclare) {
  std::vector<std::pair<node_ptr, int>> log;
  trigger_log = &log;
  SymbTable_add_trigger(st, record_trigger, ST_TRIGGER_SYMBOL_ADD, nullptr, false);
  SymbTable_add_trigger(st, record_trigger, ST_TRIGGER_SYMBOL_REMOVE, nullptr, false);
  SymbTable_add_trigger(st, record_trigger, ST_TRIGGER_SYMBOL_REDECLARE, nullptr, false);
  SymbTable_add_trigger(st, record_trigger, ST_TRIGGER_SYMBOL_REDECLARE, nullptr, false);
  node_ptr x = state("x", boolean());
  SymbLayer_remove_var(layer, x);
  state("x", boolean());
  // Add is recorded as 0, remove as 1 and redeclare as 2. The first declaration gives only an add.
  // Declaring x again after its removal gives an add followed by the redeclare triggers, twice
  // here because the same callback was registered twice for that action.
  EXPECT_EQ(log, (std::vector<std::pair<node_ptr, int>>{{x, 0}, {x, 1}, {x, 0}, {x, 2}, {x, 2}}));
  // One removal takes away one of the two registrations.
  SymbTable_remove_trigger(st, record_trigger, ST_TRIGGER_SYMBOL_REDECLARE);
  log.clear();
  SymbLayer_remove_var(layer, x);
  state("x", boolean());
  EXPECT_EQ(log, (std::vector<std::pair<node_ptr, int>>{{x, 1}, {x, 0}, {x, 2}}));
  // The fixture is torn down after this body returns, when log no longer exists, so no trigger may
  // stay registered. The last call takes away the second redeclare registration, the first having
  // gone above.
  SymbTable_remove_trigger(st, record_trigger, ST_TRIGGER_SYMBOL_ADD);
  SymbTable_remove_trigger(st, record_trigger, ST_TRIGGER_SYMBOL_REMOVE);
  SymbTable_remove_trigger(st, record_trigger, ST_TRIGGER_SYMBOL_REDECLARE);
  trigger_log = nullptr;
}

// The counts sit on both sides of the limit for an array of 256 slots: 192 holes are exactly three
// quarters and 193 go beyond. Compaction itself is not visible through the iterator, so the test
// checks that the survivors and their order are the same before and after it.
TEST_F(SymbTableTest, CacheCompactsOnlyBeyondThreeQuartersHoles) {
  std::vector<node_ptr> vars;
  for (int i = 0; i < 200; ++i) {
    vars.push_back(state(("v" + std::to_string(i)).c_str(), boolean()));
  }
  for (int i = 0; i < 192; ++i) SymbLayer_remove_var(layer, vars[i]);
  std::vector<node_ptr> left = iterate(STT_ALL);
  EXPECT_EQ(left.size(), 8u);
  // This is the 193rd hole. The seven variables from index 193 on must remain, still in
  // declaration order.
  SymbLayer_remove_var(layer, vars[192]);
  left = iterate(STT_ALL);
  EXPECT_EQ(left, std::vector<node_ptr>(vars.begin() + 193, vars.end()));
  // Survivors keep answering after the move.
  for (node_ptr v : left) EXPECT_TRUE(SymbTable_is_symbol_state_var(st, v));
}

// Which layer holds a symbol, through removals and the compaction of a
// layer's array: a symbol answers for its own layer only, at its new place
// after a compaction, and a constant for every layer that declared it.
TEST_F(SymbTableTest, LayerMembershipFollowsRemovalsAndCompaction) {
  // The declarations of the two layers alternate, so neighbours in the table belong to different
  // layers. The shared constant is declared first in one layer and last in the other, so its place
  // differs between them.
  SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
  node_ptr c = atom("shared");
  SymbLayer_declare_constant(layer, c);
  std::vector<node_ptr> mine, theirs;
  for (int i = 0; i < 100; ++i) {
    mine.push_back(state(("m" + std::to_string(i)).c_str(), boolean()));
    node_ptr t = var(("t" + std::to_string(i)).c_str());
    SymbLayer_declare_input_var(other, t, SymbType_copy(boolean()));
    theirs.push_back(t);
  }
  SymbLayer_declare_constant(other, c);
  // Walks the layer's own iterator, not the table's, so that the order inside the layer is what
  // gets compared.
  auto layer_symbols = [](SymbLayer_ptr l) {
    SymbLayerIter it;
    std::vector<node_ptr> out;
    for (SymbLayer_gen_iter(l, &it, STT_ALL); !SymbLayer_iter_is_end(l, &it);
         SymbLayer_iter_next(l, &it)) {
      out.push_back(SymbLayer_iter_get_symbol(l, &it));
    }
    return out;
  };
  // 97 of 100 go: the array of 128 slots is halved at the 97th hole.
  for (int i = 0; i < 97; ++i) SymbLayer_remove_var(layer, mine[i]);
  // The constant was declared first and was never removed, so it stays ahead of the three
  // surviving variables: c, m97, m98, m99.
  std::vector<node_ptr> left{c};
  left.insert(left.end(), mine.begin() + 97, mine.end());
  EXPECT_EQ(layer_symbols(layer), left);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(SymbLayer_is_symbol_in_layer(layer, mine[i]), i >= 97) << i;
    EXPECT_FALSE(SymbLayer_is_symbol_in_layer(other, mine[i])) << i;
    EXPECT_TRUE(SymbLayer_is_symbol_in_layer(other, theirs[i])) << i;
    EXPECT_FALSE(SymbLayer_is_symbol_in_layer(layer, theirs[i])) << i;
  }
  EXPECT_TRUE(SymbLayer_is_symbol_in_layer(layer, c));
  EXPECT_TRUE(SymbLayer_is_symbol_in_layer(other, c));
  // The name is already a variable of this layer, so it cannot become a constant there as well.
  // The answer has to hold after the survivor has moved to a new slot.
  EXPECT_FALSE(SymbLayer_can_declare_constant(layer, mine[98]));
  // A survivor is removed from its new place; a removed name declared again
  // elsewhere belongs to that layer.
  SymbLayer_remove_var(layer, mine[98]);
  // Index 2 is m98, after c and m97.
  left.erase(left.begin() + 2);
  EXPECT_EQ(layer_symbols(layer), left);
  SymbLayer_declare_state_var(other, mine[0], SymbType_copy(boolean()));
  EXPECT_TRUE(SymbLayer_is_symbol_in_layer(other, mine[0]));
  EXPECT_FALSE(SymbLayer_is_symbol_in_layer(layer, mine[0]));
  // A name declared again is appended like a new one; it does not return to an earlier position.
  EXPECT_EQ(layer_symbols(other).back(), mine[0]);
  // Dropping the whole layer removes its variables, but the shared constant stays because the
  // first layer still declares it.
  SymbTable_remove_layer(st, other);
  EXPECT_TRUE(SymbTable_is_symbol_constant(st, c));
  EXPECT_FALSE(SymbTable_is_symbol_declared(st, theirs[0]));
  EXPECT_TRUE(SymbLayer_is_symbol_in_layer(layer, mine[99]));
}

// The symbols are declared in the order k, x, i, f, d, and each mask keeps that order. STT_SF_VAR
// leaves out the input i. The boolean filter drops i for its integer type, while d is absent
// because the mask admits variables only, although its body is boolean.
TEST_F(SymbTableTest, IterationMasksAndFilters) {
  node_ptr c = atom("k");
  SymbLayer_declare_constant(layer, c);
  node_ptr x = state("x", boolean());
  node_ptr i = input("i", integer());
  node_ptr f = frozen("f", boolean());
  define("d", x);
  EXPECT_EQ(iterate(STT_VAR), (std::vector<node_ptr>{x, i, f}));
  EXPECT_EQ(iterate(STT_SF_VAR), (std::vector<node_ptr>{x, f}));
  EXPECT_EQ(iterate(STT_VAR, SymbTableIterFilterFun_take_bool_vars), (std::vector<node_ptr>{x, f}));
  auto reject = [](const SymbTable_ptr, const node_ptr, void*) { return false; };
  EXPECT_TRUE(iterate(STT_ALL, reject).empty());
  SymbLayerIter li;
  SymbLayer_gen_iter(layer, &li, STT_ALL);
  // The iterator is passed by value, so counting does not advance the caller's own. The five
  // symbols are k, x, i, f and d.
  EXPECT_EQ(SymbLayer_iter_count(layer, li), 5u);
  EXPECT_EQ(SymbLayer_get_bool_state_vars_num(layer), 1);
  EXPECT_EQ(SymbLayer_get_bool_frozen_vars_num(layer), 1);
}

// For these three kinds the removal call does nothing and raises no error, so a caller cannot take
// its return as proof that the symbol is gone.
TEST_F(SymbTableTest, RemoveSymbolIgnoresConstantsParametersAndArrayDefines) {
  node_ptr c = atom("k");
  SymbLayer_declare_constant(layer, c);
  node_ptr p = var("p");
  SymbLayer_declare_parameter(layer, p, nullptr, num(1));
  node_ptr a = var("a");
  SymbLayer_declare_array_define(layer, a, nullptr, find(ARRAY_DEF, list({num(1)})));
  for (node_ptr s : {c, p, a}) SymbLayer_remove_symbol(layer, s);
  EXPECT_TRUE(SymbTable_is_symbol_constant(st, c));
  EXPECT_TRUE(SymbTable_is_symbol_parameter(st, p));
  EXPECT_TRUE(SymbTable_is_symbol_array_define(st, a));
}

// The message names the kind being declared, input, and not the kind that x already has.
TEST_F(SymbTableTest, RedeclaringAVariableFailsTheCommand) {
  state("x", boolean());
  EXPECT_FALSE(ErrorMgr_protect(errmgr, [&] { input("x", boolean()); }));
  EXPECT_NE(errors().find("Error: Cannot declare input variable 'x'"), std::string::npos);
}

TEST_F(SymbTableTest, DefineCategories) {
  node_ptr x = state("x", boolean());
  node_ptr y = state("y", boolean());
  node_ptr i = input("i", boolean());
  frozen("fz", integer());
  struct Case {
    const char* name;
    node_ptr body;
    SymbCategory expected;
  } cases[] = {
      {"d1", find(PLUS, x, next(y)), SYMBOL_STATE_NEXT_DEFINE},
      {"d2", find(AND, i, x), SYMBOL_STATE_INPUT_DEFINE},
      {"d3", num(3), SYMBOL_CONSTANT},
      {"d4", var("undeclared"), SYMBOL_INVALID},
      {"d5", find(NOT, i), SYMBOL_INPUT_DEFINE},
      {"d6", find(AND, i, next(x)), SYMBOL_INPUT_NEXT_DEFINE},
      {"d7", find(PLUS, var("fz"), num(1)), SYMBOL_STATE_DEFINE},
  };
  // The category is worked out from the symbols in the body. Current and next state together give
  // a state-next define, a frozen variable counts as state, a body without symbols is a constant,
  // and one undeclared name makes the define invalid.
  for (const Case& c : cases) {
    node_ptr d = define(c.name, c.body);
    EXPECT_EQ(SymbTable_get_symbol_category(st, d), c.expected) << c.name;
  }
  EXPECT_STREQ(SymbTable_sprint_category(SYMBOL_STATE_NEXT_DEFINE), "state next define");
  EXPECT_EQ(SymbTable_get_symbol_category(st, i), SYMBOL_INPUT_VAR);
}

// A define has the type of its body: d1 takes the word type of x, and d2 the integer type of a +
// 1. An undeclared name gives a null pointer and not the error type, so callers must test for
// null.
TEST_F(SymbTableTest, SymbolTypeFollowsDefines) {
  node_ptr x = state("x", uword(4));
  node_ptr a = state("a", integer());
  node_ptr d1 = define("d1", x);
  node_ptr d2 = define("d2", find(PLUS, a, num(1)));
  EXPECT_TRUE(SymbType_equals(SymbTable_get_symbol_type(st, d1), uword(4)));
  EXPECT_EQ(SymbTable_get_symbol_type(st, d2), integer());
  EXPECT_EQ(SymbTable_get_symbol_type(st, var("nothing")), nullptr);
}

// The first name is never declared and the second is asked of another table in the same
// environment, yet they must differ. Uniqueness therefore cannot rest only on looking up which
// symbols a table has declared.
TEST_F(SymbTableTest, FreshNamesAreNeverRepeated) {
  node_ptr first = SymbTable_get_fresh_symbol_name(st, "__m_");
  state("__m_taken", boolean());
  SymbTable_ptr other = SymbTable_create(env);
  node_ptr second = SymbTable_get_fresh_symbol_name(other, "__m_");
  EXPECT_NE(first, second);
  SymbLayer_declare_state_var(layer, SymbTable_get_fresh_symbol_name(st, "__m_"),
                              SymbType_copy(boolean()));
  EXPECT_FALSE(SymbTable_is_symbol_declared(st, SymbTable_get_fresh_symbol_name(st, "__m_")));
  SymbTable_destroy(other);
}

// Leaving out e does not take its values with it, so red is still a constant of the copy.
// Inclusion then holds one way only: the source has everything in the copy, but the copy lacks e.
TEST_F(SymbTableTest, CopyLeavesOutBlacklistedButKeepsTheirConstants) {
  node_ptr e = enum_state("e", {"red", "green"});
  node_ptr x = state("x", boolean());
  Set_t blacklist = Set_MakeSingleton(e);
  SymbTable_ptr copy = SymbTable_copy(st, blacklist);
  EXPECT_FALSE(SymbTable_is_symbol_declared(copy, e));
  EXPECT_TRUE(SymbTable_is_symbol_state_var(copy, x));
  EXPECT_TRUE(SymbTable_is_symbol_constant(copy, atom("red")));
  EXPECT_TRUE(SymbTable_is_included(copy, st));
  EXPECT_FALSE(SymbTable_is_included(st, copy));
  Set_ReleaseSet(blacklist);
  SymbTable_destroy(copy);
}

// Returning ST_DELETE makes the hash traversal drop each entry it visits, so the count equals the
// number of entries removed.
static int cleared_entries = 0;
static enum st_retval count_cleared(void*, void*, void*) {
  ++cleared_entries;
  return ST_DELETE;
}

TEST_F(SymbTableTest, AnyRemovalEmptiesHandledHashes) {
  hash_ptr h =
      SymbTable_get_handled_hash_ptr(st, "test_cache", nullptr, nullptr, count_cleared, nullptr,
                                     SymbTable_clear_handled_remove_action_hash, nullptr);
  // The hash is found again by its name alone. The second call passes null callbacks and still
  // gets the hash made by the first.
  EXPECT_EQ(h, SymbTable_get_handled_hash_ptr(st, "test_cache", nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr));
  insert_assoc(h, num(1), num(2));
  insert_assoc(h, num(2), num(3));
  node_ptr x = state("x", boolean());
  cleared_entries = 0;
  SymbLayer_remove_var(layer, x);
  // Both entries go although neither mentions x: the clearing action does not pick out entries
  // about the removed symbol. The counter was reset after x was declared, so it shows only what
  // the removal did.
  EXPECT_EQ(cleared_entries, 2);
  EXPECT_EQ(find_assoc(h, num(1)), nullptr);
}

// The bounds 0..4 are inclusive, so a[4] is the last element. It is declared as a variable in its
// own right and still recognised as part of a, while a[5] is neither declared nor within the
// bounds.
TEST_F(SymbTableTest, ArrayElements) {
  node_ptr a = var("a");
  SymbLayer_declare_variable_array(layer, a,
                                   SymbType_copy(SymbTablePkg_array_type(boolean(), 0, 4)));
  node_ptr a4 = find(ARRAY, a, num(4));
  SymbLayer_declare_state_var(layer, a4, SymbType_copy(boolean()));
  EXPECT_TRUE(SymbTable_is_symbol_array_var_element(st, a4));
  EXPECT_FALSE(SymbTable_is_symbol_array_var_element(st, find(ARRAY, a, num(5))));
  EXPECT_EQ(SymbTable_get_var_array_from_element(st, a4), a);
}

// Adding the same layer to a class twice leaves one entry, and asking about an unknown class
// answers false without an error.
TEST_F(SymbTableTest, LayerClasses) {
  SymbTable_layer_add_to_class(st, "model", MODEL_LAYERS_CLASS);
  SymbTable_layer_add_to_class(st, "model", MODEL_LAYERS_CLASS);
  EXPECT_EQ(array_n(SymbTable_get_class_layer_names(st, MODEL_LAYERS_CLASS)), 1);
  EXPECT_STREQ(SymbTable_get_class_of_layer(st, "model"), MODEL_LAYERS_CLASS);
  EXPECT_FALSE(SymbTable_is_layer_in_class(st, "model", "No such class"));
  // Class membership has to follow the new name. The layer object stays the same, and the old name
  // no longer finds it.
  SymbTable_rename_layer(st, "model", "renamed");
  EXPECT_TRUE(SymbTable_is_layer_in_class(st, "renamed", MODEL_LAYERS_CLASS));
  EXPECT_EQ(SymbTable_get_layer(st, "renamed"), layer);
  EXPECT_EQ(SymbTable_get_layer(st, "model"), nullptr);
}

TEST_F(SymbTableTest, Resolution) {
  node_ptr m = var("m");
  node_ptr mx = find(DOT, m, atom("x"));
  SymbLayer_declare_state_var(layer, mx, SymbType_copy(boolean()));
  SymbLayer_declare_constant(layer, atom("idle"));
  // The name is looked up inside the context, so x in m becomes m.x. A bare constant such as idle
  // is found without the prefix, and a leading self stands for the context itself.
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, atom("x"), m);
  EXPECT_EQ(ResolveSymbol_get_resolved_name(rs), mx);
  EXPECT_TRUE(ResolveSymbol_is_var(rs));
  EXPECT_FALSE(ResolveSymbol_is_error(rs));
  rs = SymbTable_resolve_symbol(st, atom("idle"), m);
  EXPECT_EQ(ResolveSymbol_get_resolved_name(rs), atom("idle"));
  EXPECT_TRUE(ResolveSymbol_is_constant(rs));
  rs = SymbTable_resolve_symbol(st, find(DOT, find(SELF), atom("x")), m);
  EXPECT_EQ(ResolveSymbol_get_resolved_name(rs), mx);
  // The index is evaluated during resolution: the minus node over 1 becomes the number -1. The
  // array b is not declared, and a resolved name is still given.
  rs = SymbTable_resolve_symbol(st, find(ARRAY, atom("b"), find(UMINUS, num(1))), nullptr);
  EXPECT_EQ(cdr(ResolveSymbol_get_resolved_name(rs)), num(-1));
  // v is both the variable m.v and, bare, a constant.
  SymbLayer_declare_state_var(layer, find(DOT, m, atom("v")), SymbType_copy(boolean()));
  SymbLayer_declare_constant(layer, atom("v"));
  rs = SymbTable_resolve_symbol(st, atom("v"), m);
  EXPECT_TRUE(ResolveSymbol_is_ambiguous(rs));
  // The message is allocated for the caller, who must free it with MMfree.
  char* msg = ResolveSymbol_get_error_message(rs, wff);
  EXPECT_STREQ(msg, "Symbol \"v\" is ambiguous in \"m\"");
  MMfree(msg);
}

TEST_F(SymbTableTest, ParametersAreFollowedToTheirActuals) {
  // m.p is bound to the instance a.b: m.p.x resolves to a.b.x.
  node_ptr m = var("m");
  node_ptr ab = find(DOT, var("a"), atom("b"));
  // The parameter is stored under its full name m.p, since that is what p becomes in the context
  // m. Only then can its actual replace the prefix of p.x.
  SymbLayer_declare_parameter(layer, find(DOT, m, atom("p")), nullptr, ab);
  node_ptr abx = find(DOT, ab, atom("x"));
  SymbLayer_declare_state_var(layer, abx, SymbType_copy(boolean()));
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, find(DOT, atom("p"), atom("x")), m);
  EXPECT_EQ(ResolveSymbol_get_resolved_name(rs), abx);
}

// The kind changes in place, without a removal and a new declaration. Each count must move from
// state to frozen in the table and in the layer alike, or the totals would disagree with the
// symbol's category.
TEST_F(SymbTableTest, StateVariableRedeclaredFrozenMovesItsCounts) {
  node_ptr s = state("s", boolean());
  SymbLayer_redeclare_state_as_frozen_var(layer, s);
  EXPECT_TRUE(SymbTable_is_symbol_frozen_var(st, s));
  EXPECT_EQ(SymbTable_get_state_vars_num(st), 0);
  EXPECT_EQ(SymbTable_get_frozen_vars_num(st), 1);
  EXPECT_EQ(SymbLayer_get_bool_state_vars_num(layer), 0);
  EXPECT_EQ(SymbLayer_get_bool_frozen_vars_num(layer), 1);
  EXPECT_EQ(SymbTable_get_symbol_category(st, s), SYMBOL_FROZEN_VAR);
}

TEST_F(SymbTableTest, WholeTableQuestions) {
  EXPECT_FALSE(SymbTable_contains_infinite_precision_variables(st));
  enum_state("e", {"a", "b"});
  state("w", uword(3));
  EXPECT_TRUE(SymbTable_contains_enum_variables(st));
  EXPECT_TRUE(SymbTable_contains_word_variables(st));
  EXPECT_FALSE(SymbTable_contains_continuous_variables(st));
  state("n", integer());
  EXPECT_TRUE(SymbTable_contains_infinite_precision_variables(st));
  Set_t tags = SymbTable_get_type_tags(st);
  // One tag for each kind of type in use: the enumeration of e, the unsigned word of w and the
  // integer of n. The caller releases the returned set.
  EXPECT_EQ(Set_GiveCardinality(tags), 3);
  Set_ReleaseSet(tags);
  EXPECT_TRUE(SymbTable_is_var_finite(st, var("w")));
  EXPECT_FALSE(SymbTable_is_var_finite(st, var("n")));
}
