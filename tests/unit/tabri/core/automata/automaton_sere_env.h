// SERE fixtures over the automata test model: SEREs read from text with
// their atoms as model variables, an independent matcher of the parsed SERE
// (bits 0 and 1 of a letter are a and b) and random SEREs of the operators
// the translation handles.
#ifndef TESTS_UNIT_TABRI_CORE_AUTOMATA_AUTOMATON_SERE_ENV_H
#define TESTS_UNIT_TABRI_CORE_AUTOMATA_AUTOMATON_SERE_ENV_H

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>

#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "unit/tabri/core/automata/automata_test_env.h"

namespace automata_test {
// A set of word positions (below 64), in increasing order: the matcher
// builds one for every subterm at every start of every word, and a tree set
// allocates a node per position.
class Ends {
 public:
  class iterator {
   public:
    explicit iterator(uint64_t rest) : rest_(rest) {}
    size_t operator*() const { return static_cast<size_t>(std::countr_zero(rest_)); }
    iterator& operator++() {
      rest_ &= rest_ - 1;
      return *this;
    }
    bool operator==(const iterator& other) const = default;

   private:
    uint64_t rest_;
  };
  Ends() = default;
  Ends(std::initializer_list<size_t> positions) {
    for (size_t p : positions) insert(p);
  }
  // Whether p was new, as the second of the pair.
  std::pair<size_t, bool> insert(size_t p) {
    EXPECT_LT(p, 64u) << "word too long for the matcher";
    const uint64_t b = uint64_t{1} << (p & 63);
    const bool fresh = (bits_ & b) == 0;
    bits_ |= b;
    return {p, fresh};
  }
  size_t count(size_t p) const { return p < 64 && ((bits_ >> p) & 1) != 0 ? 1 : 0; }
  bool empty() const { return bits_ == 0; }
  iterator begin() const { return iterator(bits_); }
  iterator end() const { return iterator(0); }
  bool operator==(const Ends& other) const = default;

 private:
  uint64_t bits_ = 0;
};
constexpr size_t kLength = 5;
}  // namespace automata_test

class AutomatonSereTest : public AutomataTest {
 protected:
  using Ends = automata_test::Ends;
  using Word = automata_test::Word;
  using Letter = automata_test::Letter;
  using Language = automata_test::Language;
  static constexpr size_t kLength = automata_test::kLength;

  // The SERE read from text, with its identifiers as the flattened names
  // of the model's variables.
  node_ptr sere(const char* text) {
    node_ptr tree = nullptr;
    const char* argv[1] = {text};
    int status = 1;
    ErrorMgr_protect(errmgr(), [&] { status = Parser_read_psl_from_string(env, 1, argv, &tree); });
    EXPECT_EQ(status, 0) << text << errors();
    return flat(tree);
  }

  node_ptr flat(node_ptr e) {
    if (e == nullptr) return nullptr;
    switch (node_get_type(e)) {
      case ATOM:
        return node(DOT, nullptr, e);
      case NUMBER:
      case TRUE:
      case FALSE:
        return e;
      default:
        return psl_new_node(nodes(), node_get_type(e), flat(car(e)), flat(cdr(e)));
    }
  }

  bool holds(node_ptr e, Letter l) {
    switch (node_get_type(e)) {
      case TRUE:
        return true;
      case FALSE:
        return false;
      case DOT:
        return cdr(e) == cdr(a) ? (l & 1) != 0 : (l & 2) != 0;
      case NOT:
        return !holds(car(e), l);
      case AND:
        return holds(car(e), l) && holds(cdr(e), l);
      case OR:
        return holds(car(e), l) || holds(cdr(e), l);
      case PSL_SERE:
        return holds(car(e), l);
      default:
        ADD_FAILURE() << "kind " << node_get_type(e);
        return false;
    }
  }

  // The positions j such that w[i..j) matches e.
  Ends ends(node_ptr e, const Word& w, size_t i) {
    auto step = [&](auto&& ok) { return i < w.size() && ok(w[i]) ? Ends{i + 1} : Ends{}; };
    switch (node_get_type(e)) {
      case PSL_SERE:
        return ends(car(e), w, i);
      case PSL_SERECONCAT: {
        Ends res;
        for (size_t j : ends(car(e), w, i)) {
          for (size_t k : ends(cdr(e), w, j)) res.insert(k);
        }
        return res;
      }
      case PSL_SEREFUSION: {
        Ends res;
        for (size_t j : ends(car(e), w, i)) {
          if (j == i) continue;
          for (size_t k : ends(cdr(e), w, j - 1)) res.insert(k);
        }
        return res;
      }
      case PSL_SERECOMPOUND: {
        const int op = node_get_type(car(e));
        const Ends x = ends(car(car(e)), w, i);
        const Ends y = ends(cdr(car(e)), w, i);
        Ends res;
        for (size_t j : x) {
          if (op == OR || (op == PSL_AND && y.count(j) != 0) ||
              (op == AND && !y.empty() && *y.begin() <= j)) {
            res.insert(j);
          }
        }
        for (size_t j : y) {
          if (op == OR || (op == AND && !x.empty() && *x.begin() <= j)) res.insert(j);
        }
        return res;
      }
      case PSL_SEREREPEATED: {
        node_ptr body = car(car(e));
        auto once = [&](size_t k) {
          return body == nullptr ? (k < w.size() ? Ends{k + 1} : Ends{}) : ends(body, w, k);
        };
        Ends res = node_get_type(car(e)) == PSL_LBSPLAT ? Ends{i} : Ends{};
        Ends layer = {i};
        while (!layer.empty()) {
          Ends next;
          for (size_t k : layer) {
            for (size_t j : once(k)) {
              if (res.insert(j).second) next.insert(j);
            }
          }
          layer = next;
        }
        return res;
      }
      default:
        return step([&](Letter l) { return holds(e, l); });
    }
  }

  // A random SERE of the operators the translation handles.
  std::string random_sere(std::mt19937& gen, int depth) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(gen); };
    static const char* const steps[] = {"a", "b", "!a", "a & b", "TRUE", "b | !a"};
    if (depth == 0 || pick(4) == 0) return std::string("{") + steps[pick(6)] + "}";
    static const char* const binary[] = {" ; ", " : ", " && ", " & ", " | "};
    switch (pick(7)) {
      case 5:
        return "{" + random_sere(gen, depth - 1) + "[*]}";
      case 6:
        return "{" + random_sere(gen, depth - 1) + "[+]}";
      default:
        return "{" + random_sere(gen, depth - 1) + binary[pick(5)] + random_sere(gen, depth - 1) +
               "}";
    }
  }

  Language matched(node_ptr e) {
    Language res;
    for (const Word& w : automata_test::words_up_to(kLength)) {
      if (ends(e, w, 0).count(w.size()) != 0) res.insert(w);
    }
    return res;
  }
};

#endif
