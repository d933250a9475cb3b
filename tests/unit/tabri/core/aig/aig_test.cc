// AIGER circuits read into the flat model: names, properties, both latch
// representations, monitor-latch recognition, and verdicts of the BDD
// checker on the converted model against an explicit run of the circuit.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "quorvex/aiger/Aiger.h"
#include "tabri/core/aig/aig.h"
#include "tabri/core/aig/aig2smv.h"
#include "tabri/core/aig/smv2aig.h"
#include "quorvex/quorvex.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class AigTest : public TabriTest {
 protected:
  // Random models, each property written as a circuit (with or without
  // assignment detection) and checked three ways.
  void check_written_models(bool assignments);
  static int next_state_inputs(Smv2Aig_ptr conv) {
    int n = 0;
    for (const auto& in : Smv2Aig_get_aiger_manager(conv)->inputs) {
      n += in.name.rfind("__aig_next_", 0) == 0 ? 1 : 0;
    }
    return n;
  }
  // Reads an ASCII AIGER text as a file; the result of Aig_read_aig.
  int read(const std::string& text, bool relational = false, bool recognition = false) {
    FILE* f = tmpfile();
    fputs(text.c_str(), f);
    rewind(f);
    const int r = Aig_read_aig(env, f, "circuit.aag", relational, recognition);
    fclose(f);
    return r;
  }
  PropDbAccessor_ptr db() { return prob_env_prop_db(env); }
  // "name: formula" of every property, in database order.
  std::vector<std::string> properties() {
    std::vector<std::string> res;
    for (int i = 0; i < size(); ++i) {
      Prop_ptr p = PropDbAccessor_get_prop_at_index(db(), i);
      res.push_back(print(Prop_get_name(p)) + ": " + print(Prop_get_expr(p)));
    }
    return res;
  }
  int size() {
    return ProblemDb_get_size(
        ProblemDbAccessor_get_db(reinterpret_cast<ProblemDbAccessor_ptr>(db())));
  }
  Aig2Smv_ptr converter() {
    return static_cast<Aig2Smv_ptr>(KorvuEnv_get_value(env, AIG_CONVERTER_KEY));
  }
  // The BDD verdict of every property, true when it holds.
  std::vector<bool> verdicts() {
    EXPECT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    EXPECT_EQ(Compile_build_model(env, -1), 0) << errors();
    std::vector<bool> res;
    for (int i = 0; i < size(); ++i) {
      Prop_ptr p = PropDbAccessor_get_prop_at_index(db(), i);
      Prop_verify(p);
      res.push_back(Prop_get_status(p) == Prop_True);
    }
    return res;
  }
};

TEST_F(AigTest, NamesAndPropertiesFollowTheFile) {
  struct Case {
    const char* text;
    std::vector<std::string> properties;
    const char* said;  // on the output stream, or null
  };
  const Case cases[] = {
      // One output and nothing else: it is the bad property.
      {"aag 1 1 0 1 0\n2\n2\n",
       {"AIGER_ALWAYS: !_aiger_o0__"},
       "AIG input file cotains 1 output\nWe consider it as a bad property.\n"},
      // Three bads: numbered from the last; listed in file order.
      {"aag 1 1 0 0 0 3\n2\n2\n3\n0\nb0 b0\nb1 b1\nb2 b2\n",
       {"AIGER_ALWAYS_2: !b0", "AIGER_ALWAYS_1: !b1", "AIGER_ALWAYS_0: !b2"},
       nullptr},
      // Bads and outputs: the outputs are ignored.
      {"aag 1 1 0 1 0 1\n2\n2\n3\n",
       {"AIGER_ALWAYS_0: !_aiger_o0__"},
       "AIG input file cotains 1 bads 0 justice constraints, 0 fairness constraints, and 1 "
       "outputs.\nWe ignore the outputs as properties, and we consider only bds, justice, and "
       "fairness as properties\n"},
      // Justice over two literals: NOT (G F a AND G F b).
      {"aag 2 2 0 0 0 0 0 1\n2\n4\n2\n2\n5\n",
       {"AIGER_JUSTICE_0: !( G ( F _aiger_j_0_0__) &  G ( F _aiger_j_0_1__))"},
       nullptr},
      // Unnamed elements get generated names; a named input keeps its own.
      {"aag 3 2 0 1 1\n2\n4\n6\n6 2 5\ni1 go\n", {"AIGER_ALWAYS: !_aiger_o0__"}, nullptr},
  };
  for (const Case& c : cases) {
    rebuild();
    ASSERT_EQ(read(c.text), 0) << c.text << errors();
    EXPECT_EQ(properties(), c.properties) << c.text;
    if (c.said != nullptr) {
      EXPECT_EQ(read_all(out), c.said) << c.text;
    }
  }
  // The last case: a gate's definition over the named input.
  EXPECT_EQ(print(Aig2Smv_expand_defines(converter(), name("_aiger_o0__"))), "(_aiger_i0__ & !go)");
  EXPECT_EQ(print(Aig2Smv_get_symbol(converter(), 1)), "TRUE");
  EXPECT_EQ(print(Aig2Smv_get_symbol(converter(), 5)), "!go");
}

TEST_F(AigTest, LatchesAsAssignmentsOrConstraints) {
  // l0 reset 0, l1 uninitialised (reset = itself), l2 reset 1.
  const char* text = "aag 4 1 3 0 0 1\n2\n4 2 0\n6 4 6\n8 9 1\n4\n";
  ASSERT_EQ(read(text), 0) << errors();
  const std::string functional = write_flat();
  EXPECT_NE(functional.find("init(_aiger_l0__) := FALSE"), std::string::npos) << functional;
  EXPECT_EQ(functional.find("init(_aiger_l1__)"), std::string::npos) << functional;
  EXPECT_NE(functional.find("next(_aiger_l2__) := !_aiger_l2__"), std::string::npos) << functional;
  EXPECT_TRUE(Aig2Smv_is_sequential(converter()));
  rebuild();
  ASSERT_EQ(read(text, true), 0) << errors();
  EXPECT_EQ(print(Aig2Smv_get_init(converter())), "(_aiger_l2__ & !_aiger_l0__)");
}

TEST_F(AigTest, MonitorLatchesAreRecognisedAndRemoved) {
  // i0 is delayed by l0 (the model's real input); l1 is the initialisation
  // latch (next TRUE), l2 the valid latch: next l2 = (l1 ? l2 & l0 : !l0).
  // The output is l2 & l0.
  const std::string gates = "10\n10 8 4\n12 6 10\n14 7 5\n16 13 15\n";
  ASSERT_EQ(read("aag 8 1 3 1 4\n2\n4 2 0\n6 1 0\n8 17 0\n" + gates, false, true), 0) << errors();
  const std::string said = read_all(out);
  for (const char* line :
       {"[MVR] \"next(_aiger_l0__) := _aiger_i0__\" -> Non determinism pattern recognized\n",
        "[MVR] \"next(_aiger_l1__) := TRUE\" -> Aiger initialized pattern recognized\n",
        "[MVR] Using \"_aiger_l1__\" as initialization variable\n",
        "[MVR] Using \"_aiger_l2__\" as model valid variable\n",
        "[MVR] Cleanup: Removing unused input variables\n"}) {
    EXPECT_NE(said.find(line), std::string::npos) << line << said;
  }
  // The monitors and the delayed input are gone; init and trans are the
  // valid latch's two branches, the output its value once valid.
  for (const char* gone : {"_aiger_l1__", "_aiger_l2__", "_aiger_i0__"}) {
    EXPECT_FALSE(SymbTable_is_symbol_declared(st(), name(gone))) << gone;
  }
  EXPECT_EQ(print(Aig2Smv_get_init(converter())), "!_aiger_l0__");
  EXPECT_EQ(print(Aig2Smv_get_trans(converter())), "_aiger_l0__");
  EXPECT_EQ(properties(), (std::vector<std::string>{"AIGER_ALWAYS: !_aiger_l0__"}));
  // An invariant constraint in the file stops the recognition.
  rebuild();
  ASSERT_EQ(
      read("aag 8 1 3 1 4 0 1\n2\n4 2 0\n6 1 0\n8 17 0\n10\n4\n" + gates.substr(3), false, true), 0)
      << errors();
  EXPECT_NE(read_all(out).find("[MVR] Cannot apply Monitor Variables Recognition\n"),
            std::string::npos);
  EXPECT_TRUE(SymbTable_is_symbol_declared(st(), name("_aiger_l1__")));
}

TEST_F(AigTest, BadInputFailsAndLeavesNothing) {
  EXPECT_EQ(read("aag 1 1 0 0\n"), 1);
  EXPECT_NE(errors().find("ERROR: circuit.aag: line "), std::string::npos) << errors();
  EXPECT_EQ(KorvuEnv_get_value(env, AIG_CONVERTER_KEY), nullptr);
  // Two bads of one name: the second definition fails in the layer.
  clear_errors();
  EXPECT_EQ(read("aag 1 1 0 0 0 2\n2\n2\n3\nb0 p\nb1 p\n"), 1);
  EXPECT_EQ(KorvuEnv_get_value(env, AIG_CONVERTER_KEY), nullptr);
  EXPECT_EQ(SymbTable_get_layer(st(), "model"), nullptr);
  EXPECT_EQ(size(), 0);
  // The same environment still reads a good file.
  EXPECT_EQ(read("aag 1 1 0 1 0\n2\n2\n"), 0) << errors();
}

// Random circuits: the BDD verdict of each bad property on the converted
// model (both representations) is the one an explicit exploration of the
// circuit's states gives.
struct Circuit {
  unsigned inputs, latches;
  std::vector<quorvex::aiger_and> ands;
  std::vector<unsigned> next, reset, bads;
};

std::string to_aag(const Circuit& c) {
  const unsigned maxvar = c.inputs + c.latches + static_cast<unsigned>(c.ands.size());
  std::string s = "aag " + std::to_string(maxvar) + " " + std::to_string(c.inputs) + " " +
                  std::to_string(c.latches) + " 0 " + std::to_string(c.ands.size()) + " " +
                  std::to_string(c.bads.size()) + "\n";
  for (unsigned i = 0; i < c.inputs; ++i) s += std::to_string(2 * (i + 1)) + "\n";
  for (unsigned l = 0; l < c.latches; ++l) {
    s += std::to_string(2 * (c.inputs + l + 1)) + " " + std::to_string(c.next[l]) + " " +
         std::to_string(c.reset[l]) + "\n";
  }
  for (unsigned b : c.bads) s += std::to_string(b) + "\n";
  for (const auto& g : c.ands) {
    s += std::to_string(g.lhs) + " " + std::to_string(g.rhs0) + " " + std::to_string(g.rhs1) + "\n";
  }
  return s;
}

// Values of every variable for a state and an input valuation.
std::vector<bool> evaluate(const Circuit& c, unsigned state, unsigned in) {
  std::vector<bool> v(1 + c.inputs + c.latches + c.ands.size(), false);
  for (unsigned i = 0; i < c.inputs; ++i) v[1 + i] = ((in >> i) & 1U) != 0;
  for (unsigned l = 0; l < c.latches; ++l) v[1 + c.inputs + l] = ((state >> l) & 1U) != 0;
  auto lit = [&](unsigned x) { return v[x / 2] != ((x & 1U) != 0); };
  for (const auto& g : c.ands) v[g.lhs / 2] = lit(g.rhs0) && lit(g.rhs1);
  return v;
}

std::vector<bool> explicit_verdicts(const Circuit& c) {
  auto lit_of = [](const std::vector<bool>& v, unsigned x) { return v[x / 2] != ((x & 1U) != 0); };
  std::set<unsigned> reached, frontier;
  // Initial states: reset 0 or 1, or either value for an uninitialised latch.
  frontier.insert(0);
  for (unsigned l = 0; l < c.latches; ++l) {
    std::set<unsigned> grown;
    for (unsigned s : frontier) {
      const unsigned latch_lit = 2 * (c.inputs + l + 1);
      if (c.reset[l] == 1 || c.reset[l] == latch_lit) grown.insert(s | (1U << l));
      if (c.reset[l] != 1) grown.insert(s);
    }
    frontier = grown;
  }
  while (!frontier.empty()) {
    std::set<unsigned> next_frontier;
    for (unsigned s : frontier) {
      if (!reached.insert(s).second) continue;
      for (unsigned in = 0; in < (1U << c.inputs); ++in) {
        const std::vector<bool> v = evaluate(c, s, in);
        unsigned t = 0;
        for (unsigned l = 0; l < c.latches; ++l) {
          if (lit_of(v, c.next[l])) t |= 1U << l;
        }
        if (!reached.contains(t)) next_frontier.insert(t);
      }
    }
    frontier = next_frontier;
  }
  std::vector<bool> holds(c.bads.size(), true);
  for (unsigned s : reached) {
    for (unsigned in = 0; in < (1U << c.inputs); ++in) {
      const std::vector<bool> v = evaluate(c, s, in);
      for (size_t b = 0; b < c.bads.size(); ++b) {
        if (lit_of(v, c.bads[b])) holds[b] = false;
      }
    }
  }
  return holds;
}

TEST_F(AigTest, RandomCircuitsKeepTheirVerdicts) {
  std::mt19937 rng(7);
  int violated = 0, total = 0;
  for (int round = 0; round < 40; ++round) {
    Circuit c;
    c.inputs = 1 + rng() % 2;
    c.latches = 1 + rng() % 3;
    const unsigned gates = 1 + rng() % 4;
    unsigned var = c.inputs + c.latches;
    for (unsigned g = 0; g < gates; ++g) {
      auto operand = [&] { return 2 * (1 + rng() % var) + (rng() % 2); };
      const unsigned a = operand(), b = operand();
      ++var;
      c.ands.push_back({2 * var, std::max(a, b), std::min(a, b)});
    }
    auto any_lit = [&]() -> unsigned { return 2 * (1 + rng() % var) + (rng() % 2); };
    for (unsigned l = 0; l < c.latches; ++l) {
      c.next.push_back(any_lit());
      const unsigned r = rng() % 3;
      c.reset.push_back(r == 2 ? 2 * (c.inputs + l + 1) : r);
    }
    c.bads = {any_lit(), any_lit()};
    const std::vector<bool> expected = explicit_verdicts(c);
    // The database lists bads in file order.
    for (const bool relational : {false, true}) {
      rebuild();
      const std::string text = to_aag(c);
      ASSERT_EQ(read(text, relational), 0) << text << errors();
      EXPECT_EQ(verdicts(), expected) << text << (relational ? "relational" : "functional");
    }
    // Written back, each bad keeps the file's own circuit and literals and
    // the Boolean IC3 engine's verdict is the explicit one.
    ASSERT_EQ(Compile_create_boolean_model(env), 0) << errors();
    auto* enc = enc_env_bdd_encoder(env);
    auto* fsm = fsm_env_bool_fsm(env);
    for (int i = 0; i < size(); ++i) {
      Smv2Aig_ptr conv = Smv2Aig_create(enc, fsm);
      Smv2Aig_set_property(conv, PropDbAccessor_get_prop_at_index(db(), i));
      quorvex::aiger* back = Smv2Aig_get_aiger_manager(conv);
      EXPECT_TRUE(Smv2Aig_is_from_aiger(conv));
      ASSERT_GE(back->ands.size(), c.ands.size());
      for (size_t g = 0; g < c.ands.size(); ++g) {
        EXPECT_EQ(back->ands[g].lhs, c.ands[g].lhs);
        EXPECT_EQ(back->ands[g].rhs0, c.ands[g].rhs0);
      }
      ASSERT_EQ(back->latches.size(), c.latches);
      for (unsigned l = 0; l < c.latches; ++l) EXPECT_EQ(back->latches[l].next, c.next[l]);
      quorvex_handle* h = quorvex_new();
      ASSERT_EQ(quorvex_init(h, back), 0);
      EXPECT_EQ(quorvex_prove(h, 0), expected[i] ? 0 : 1) << to_aag(c) << "bad " << i;
      quorvex_delete(h);
      Smv2Aig_destroy(conv);
    }
    for (bool h : expected) violated += h ? 0 : 1;
    total += static_cast<int>(expected.size());
  }
  // Both verdicts occur.
  EXPECT_GT(violated, 0);
  EXPECT_LT(violated, total);
}

}  // namespace

namespace {

// A random model over Boolean, enumerated and range variables, with an
// input, and its invariant and LTL properties.
std::string random_model(std::mt19937& rng) {
  const char* atoms[] = {"a", "!a", "b", "s = idle", "s = busy", "n = 0", "n < 2", "i", "a xor b"};
  auto atom = [&] { return std::string(atoms[rng() % 9]); };
  auto nonin = [&] {
    std::string x = atom();
    return x == "i" ? std::string("b") : x;
  };
  std::string m =
      "MODULE main\nIVAR i : boolean;\nVAR a : boolean; b : boolean; s : {idle, busy, done};\n"
      "n : 0..3;\nASSIGN\n";
  m += "init(a) := " + std::string(rng() % 2 ? "TRUE" : "FALSE") + ";\n";
  m += "next(a) := case " + atom() + " : " + nonin() + "; TRUE : !a; esac;\n";
  m += "next(b) := " + atom() + ";\n";
  m += "init(s) := idle;\nnext(s) := case s = idle & " + atom() + " : busy; s = busy & " + atom() +
       " : done; s = done : {idle, done}; TRUE : s; esac;\n";
  m += "init(n) := 0;\nnext(n) := case (" + nonin() + ") & n < 3 : n + 1; " + atom() +
       " : 0; TRUE : n; esac;\n";
  if (rng() % 2) m += "FAIRNESS " + nonin() + ";\n";
  m += "INVARSPEC " + atom() + " | " + atom() + ";\n";
  m += "INVARSPEC !(" + nonin() + " & " + nonin() + ");\n";
  const char* shapes[] = {"G F (%s)", "F G (%s)", "G ((%s) -> F (%s))", "F (%s)", "G (%s)"};
  for (int k = 0; k < 2; ++k) {
    std::string f = shapes[rng() % 5];
    for (size_t at; (at = f.find("%s")) != std::string::npos;) f.replace(at, 2, nonin());
    m += "LTLSPEC " + f + ";\n";
  }
  return m;
}

}  // namespace

// A model and each property written as a circuit and read back: every
// verdict of the BDD checker is the original model's; invariants also
// get it from the Boolean IC3 engine on the circuit.
void AigTest::check_written_models(bool assignments) {
  constexpr int kRounds = 15;
  std::mt19937 rng(11);
  int circuits = 0;
  int held[2] = {0, 0};  // invariants, LTL
  int next_inputs = 0, plain_inputs = 0;
  for (int round = 0; round < kRounds; ++round) {
    rebuild();
    const std::string model = random_model(rng);
    ASSERT_TRUE(load(model)) << model << errors();
    const std::vector<bool> expected = verdicts();
    ASSERT_EQ(Compile_create_boolean_model(env), 0) << errors();
    std::vector<std::string> texts;
    std::vector<bool> is_invar, expected_of;
    auto* enc = enc_env_bdd_encoder(env);
    auto* fsm = fsm_env_bool_fsm(env);
    OptsHandler_set_bool_option_value(opts, "smv2aig_new_encoding", assignments);
    for (int i = 0; i < size(); ++i) {
      Prop_ptr p = PropDbAccessor_get_prop_at_index(db(), i);
      Smv2Aig_ptr conv = Smv2Aig_create(enc, fsm);
      Smv2Aig_set_property(conv, p);
      // Every state variable the model reads is a latch with an input
      // choosing its next value, unless its assignment was found.
      next_inputs += next_state_inputs(conv);
      if (assignments) {
        OptsHandler_set_bool_option_value(opts, "smv2aig_new_encoding", false);
        Smv2Aig_ptr plain = Smv2Aig_create(enc, fsm);
        Smv2Aig_set_property(plain, p);
        plain_inputs += next_state_inputs(plain);
        Smv2Aig_destroy(plain);
        OptsHandler_set_bool_option_value(opts, "smv2aig_new_encoding", true);
      }
      std::string text;
      ASSERT_TRUE(quorvex::aiger_write_to_string(Smv2Aig_get_aiger_manager(conv),
                                                 quorvex::aiger_ascii_mode, text));
      // The two monitor latches come first.
      EXPECT_EQ(print(Smv2Aig_lit_to_var(conv, 2, false)), "__aig_initialized__");
      EXPECT_EQ(Smv2Aig_var_to_lit(conv, name("__aig_model_valid__")), 4U);
      if (Prop_get_type(p) == Prop_Invar) {
        quorvex_handle* h = quorvex_new();
        ASSERT_EQ(quorvex_init(h, Smv2Aig_get_aiger_manager(conv)), 0);
        const int r = quorvex_prove(h, 0);
        quorvex_delete(h);
        EXPECT_EQ(r, expected[i] ? 0 : 1) << model << print(Prop_get_expr(p)) << "\n"
                                          << (assignments ? "assignments\n" : "") << text;
        // Written in binary form (renumbered) and read back: the same verdict.
        std::string binary;
        ASSERT_TRUE(quorvex::aiger_write_to_string(Smv2Aig_get_aiger_manager(conv),
                                                   quorvex::aiger_binary_mode, binary));
        quorvex::aiger* back = quorvex::aiger_init();
        ASSERT_EQ(quorvex::aiger_read_from_string(back, binary), nullptr);
        quorvex_handle* hb = quorvex_new();
        ASSERT_EQ(quorvex_init(hb, back), 0);
        EXPECT_EQ(quorvex_prove(hb, 0), r) << text;
        quorvex_delete(hb);
        quorvex::aiger_reset(back);
      }
      Smv2Aig_destroy(conv);
      texts.push_back(text);
      is_invar.push_back(Prop_get_type(p) == Prop_Invar);
      expected_of.push_back(expected[i]);
    }
    OptsHandler_set_bool_option_value(opts, "smv2aig_new_encoding", false);
    for (size_t i = 0; i < texts.size(); ++i) {
      rebuild();
      ASSERT_EQ(read(texts[i]), 0) << texts[i] << errors();
      const std::vector<bool> back = verdicts();
      ASSERT_EQ(back.size(), 1U) << texts[i];
      EXPECT_EQ(back[0], expected_of[i]) << model << "circuit " << i << "\n" << texts[i];
      ++circuits;
      held[is_invar[i] ? 0 : 1] += expected_of[i] ? 1 : 0;
    }
  }
  EXPECT_EQ(circuits, kRounds * 4);
  // Each kind both holds and fails somewhere; assignments were found.
  for (int k : held) {
    EXPECT_GT(k, 0);
    EXPECT_LT(k, kRounds * 2);
  }
  if (assignments) {
    EXPECT_LT(next_inputs, plain_inputs);
  }
}

TEST_F(AigTest, ModelsWrittenAsCircuitsKeepTheirVerdicts) {
  check_written_models(false);
}

// With the assignments of the transition relation found: the same
// verdicts, over fewer next-state inputs.
TEST_F(AigTest, CircuitsOverFoundAssignmentsKeepTheirVerdicts) {
  check_written_models(true);
}

TEST_F(AigTest, CircuitsOfInputInvariantsUnusedLatchesAndFiles) {
  ASSERT_TRUE(
      load("MODULE main\nIVAR i : boolean;\nVAR x : boolean; u : boolean;\n"
           "ASSIGN init(x) := FALSE; next(x) := i;\n"
           "INVARSPEC x | i;\nLTLSPEC G F x;\n"))
      << errors();
  ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
  ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
  ASSERT_EQ(Compile_create_boolean_model(env), 0) << errors();
  auto* enc = enc_env_bdd_encoder(env);
  auto* fsm = fsm_env_bool_fsm(env);
  Prop_ptr invar = PropDbAccessor_get_prop_at_index(db(), 1);
  ASSERT_EQ(Prop_get_type(invar), Prop_Invar);
  Smv2Aig_ptr conv = Smv2Aig_create(enc, fsm);
  Smv2Aig_set_property(conv, invar);
  const quorvex::aiger* a = Smv2Aig_get_aiger_manager(conv);
  // The invariant over an input is checked one step later through a monitor.
  bool monitor = false, unused_is_false = false;
  for (const quorvex::aiger_symbol& l : a->latches) {
    monitor |= l.name.rfind("aig_invar_monitor_var", 0) == 0 &&
               Smv2Aig_is_variable_aux(conv, Smv2Aig_lit_to_var(conv, l.lit, false));
    unused_is_false |= l.name == "u" && l.next == 0;
  }
  EXPECT_TRUE(monitor);
  EXPECT_TRUE(unused_is_false);
  EXPECT_FALSE(Smv2Aig_is_variable_aux(conv, name("x")));
  EXPECT_EQ(a->bad.size(), 1U);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Smv2Aig_lit_to_var(conv, 999, false), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: 999 (0)");
  Smv2Aig_destroy(conv);

  // One file per property, the counter counting files written.
  char dir[] = "/tmp/aig_writeXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  NodeList_ptr props = NodeList_create();
  for (int i = 0; i < 2; ++i) {
    NodeList_append(props, reinterpret_cast<node_ptr>(PropDbAccessor_get_prop_at_index(db(), i)));
  }
  auto paths = [](NodeList_ptr written) {
    std::vector<std::string> res;
    for (ListIter_ptr it = NodeList_get_first_iter(written); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      char* p = reinterpret_cast<char*>(NodeList_get_elem_at(written, it));
      res.push_back(p);
      MMfree(p);
    }
    NodeList_destroy(written);
    return res;
  };
  const std::string d = dir;
  EXPECT_EQ(paths(Aig_write_aig(env, false, nullptr, dir, "m", props)),
            (std::vector<std::string>{d + "/m_ltl_0.aag", d + "/m_invar_1.aag"}));
  for (const char* f : {"/m_ltl_0.aag", "/m_invar_1.aag"}) {
    quorvex::aiger* back = quorvex::aiger_init();
    EXPECT_EQ(quorvex::aiger_open_and_read_from_file(back, (d + f).c_str()), nullptr) << f;
    quorvex::aiger_reset(back);
    std::remove((d + f).c_str());
  }
  clear_errors();
  EXPECT_TRUE(paths(Aig_write_aig(env, false, nullptr, "/nonexistent/dir", "m", props)).empty());
  EXPECT_NE(errors().find("File /nonexistent/dir/m_ltl_0.aag cannot be opened for writing\n"),
            std::string::npos)
      << errors();
  EXPECT_EQ(Aig_write_aig(env, false, "one", dir, nullptr, props), nullptr);
  NodeList_destroy(props);
  rmdir(dir);
}
