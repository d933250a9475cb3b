/*
 * Computes fault tree probabilities by turning the tree into decision diagrams and expanding them
 * over independent events, then writes the tree with the results. TreeProbability converts the
 * tree first, which also registers the events and their probabilities; numeric and symbolic values
 * are read off the converted diagrams afterwards, so conversion has to be complete by then.
 * Symbolic values are built in a SymbolicExpr that the caller owns, from which dump_symbolic
 * prints a MATLAB-style and a Python function. Arithmetic stays rational until a result is rounded
 * to double for a tree node or the printed line.
 */
#include "fenk/core/sa/saProb.h"

#include <gmpxx.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/FaultTreeWriters.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saOpt.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"

namespace {

// A symbolic probability: sums, differences, products, negations over event
// symbols and the numbers 0 and 1, shared (equal nodes are one node).
class SymbolicExpr {
 public:
  // Ids are positions in nodes_, so the number 0 gets id 0 and the number 1 gets id 1; the
  // simplifications below compare ids with these two.
  SymbolicExpr() {
    zero_ = leaf('c', "0");
    one_ = leaf('c', "1");
  }
  int zero() const { return zero_; }
  int one() const { return one_; }
  int leaf(char op, const std::string& text) { return make(op, -1, -1, text); }
  int add(int a, int b) {
    if (a == zero_) return b;
    if (b == zero_) return a;
    return make('+', a, b, "");
  }
  int sub(int a, int b) { return b == zero_ ? a : make('-', a, b, ""); }
  // Together with add, this collapses the expansion of a lone event: s * 1 + (1 - s) * 0 becomes
  // just s.
  int mul(int a, int b) {
    if (a == zero_ || b == zero_) return zero_;
    if (a == one_) return b;
    if (b == one_) return a;
    return make('*', a, b, "");
  }

  // The lines of the function body, post-order, one per distinct node.
  void dump(FILE* out, int root, const char* terminator) const {
    // 0 means not printed yet, so line numbers start at 1 and a shared node popped again is
    // skipped.
    std::vector<int> number(nodes_.size(), 0);
    int next = 0;
    std::vector<std::pair<int, bool>> stack{{root, false}};
    while (!stack.empty()) {
      auto [n, expanded] = stack.back();
      stack.pop_back();
      if (number[n] != 0) continue;
      const Node& node = nodes_[n];
      const bool binary = node.left >= 0;
      if (binary && !expanded) {
        stack.push_back({n, true});
        // The left operand goes on top and is numbered first. For a + (1 - a) * b the lines are 1:
        // a, 2: 1, 3: 1 - a, 4: b, 5: the product, 6: the sum, with a printed once though used
        // twice.
        stack.push_back({node.right, false});
        stack.push_back({node.left, false});
        continue;
      }
      number[n] = ++next;
      if (binary) {
        fprintf(out, "    EXPR_%d = EXPR_%d %c EXPR_%d%s\n", number[n], number[node.left], node.op,
                number[node.right], terminator);
      } else {
        fprintf(out, "    EXPR_%d = %s%s\n", number[n], node.text.c_str(), terminator);
      }
    }
    fprintf(out, "    prob = EXPR_%d%s\n", number[root], terminator);
  }

 private:
  struct Node {
    char op;
    int left;
    int right;
    std::string text;
  };
  // Returns the existing id when operator, operands and text all match. Operand order counts, so a
  // + b and b + a are two nodes. Operands exist before their parent, hence have smaller ids.
  int make(char op, int a, int b, const std::string& text) {
    auto key = std::make_tuple(op, a, b, text);
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    nodes_.push_back(Node{op, a, b, text});
    const int id = static_cast<int>(nodes_.size()) - 1;
    index_.emplace(key, id);
    return id;
  }
  std::vector<Node> nodes_;
  std::map<std::tuple<char, int, int, std::string>, int> index_;
  int zero_;
  int one_;
};

std::string symbol_of(const std::string& text, bool latent) {
  std::string s = "PROB_";
  // Makes an identifier both output languages accept: "m.fault" becomes PROB_m_fault, and
  // PROB_m_fault_LATENT when latent. The cast matters because isalnum is undefined for negative
  // char values.
  for (const char c : text) s += isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (latent) s += "_LATENT";
  return s;
}

// The probabilities of one tree. Event m stands for ADD variable 2m+2 (its
// failure) and 2m+3 (its latent failure).
class TreeProbability {
 public:
  TreeProbability(KorvuEnv_ptr env, TaskInfo_ptr task, SymbolicExpr* symbolic)
      : env_(env), task_(task), dd_(DDMgr_create(env)), symbolic_(symbolic) {}

  ~TreeProbability() {
    // The diagrams belong to the manager, so they are released before it is destroyed.
    for (auto& [node, add] : node_add_) add_free(dd_, add);
    DDMgr_destroy(dd_);
  }

  // Converts every node, bottom up, without recursion.
  add_ptr convert(FaultTree_ptr root) {
    // A node is visited twice: first to push its children, then, with their diagrams in node_add_,
    // to combine them. Subtrees shared by several gates are converted once. The returned diagram
    // stays owned by node_add_; callers must not free it.
    std::vector<std::pair<FaultTree_ptr, bool>> stack{{root, false}};
    while (!stack.empty()) {
      auto [n, expanded] = stack.back();
      stack.pop_back();
      if (node_add_.count(n) != 0) continue;
      if (n->type == FT_BASIC) {
        node_add_[n] = event_add(n);
        continue;
      }
      if (n->type < FT_AND || n->type > FT_NULL) UTIL_REACHED_INVALID_CODE();
      const int k = ft_list_get_size(n->children);
      if (!expanded) {
        stack.push_back({n, true});
        // The last child is popped first, so events are numbered, and diagram variables ordered,
        // starting from the last child.
        for (int i = 0; i < k; ++i) stack.push_back({ft_list_get(n->children, i), false});
        continue;
      }
      // A null gate collects alternatives (the root of an empty cut set is
      // a null gate over the configurations and a TRUE leaf, which always
      // happens), so it is a disjunction; with one child both readings
      // agree. A priority AND counts as an AND for probabilities.
      const bool disjunction = n->type == FT_OR || n->type == FT_NULL;
      // Starts from the neutral element, so a disjunctive gate without children is FALSE and a
      // conjunctive one TRUE.
      add_ptr acc = disjunction ? add_false(dd_) : add_true(dd_);
      for (int i = 0; i < k; ++i) {
        add_ptr child = node_add_.at(ft_list_get(n->children, i));
        if (disjunction) {
          add_or_accumulate(dd_, &acc, child);
        } else {
          add_and_accumulate(dd_, &acc, child);
        }
      }
      node_add_[n] = acc;
    }
    return node_add_.at(root);
  }

  void store(FaultTree_ptr root, bool root_only) {
    // Needs a prior convert. The per-node values share the cache in values_, so diagram parts
    // already valued for the root cost nothing more.
    if (root_only) {
      ft_set_prob(root, value(node_add_.at(root)).get_d());
      return;
    }
    for (auto& [node, add] : node_add_) ft_set_prob(node, value(add).get_d());
  }

  mpq_class value(add_ptr f) {
    return shannon(
        f, &values_, [](bool one) { return mpq_class(one ? 1 : 0); },
        [&](int var, const mpq_class& t, const mpq_class& e) {
          // Variable 2m+2 is found at index 2m and variable 2m+3 at 2m+1. The double converts to a
          // rational without rounding.
          mpq_class p(probs_[var - 2]);
          // For a or b with 0.1 and 0.2 this gives 0.1 * 1 + 0.9 * 0.2 = 0.28, not the sum 0.3.
          // The explicit mpq_class forces evaluation here; gmpxx operators yield lazy expressions
          // that refer to the local p.
          return mpq_class(p * t + (1 - p) * e);
        });
  }

  int symbolic_value(add_ptr f) {
    // Requires a SymbolicExpr passed to the constructor. The memo is local because it maps to
    // expression ids rather than numbers.
    std::unordered_map<add_ptr, int> memo;
    SymbolicExpr& x = *symbolic_;
    return shannon(
        f, &memo, [&](bool one) { return one ? x.one() : x.zero(); },
        [&](int var, int t, int e) {
          const int s = x.leaf('s', symbols_[var - 2]);
          return x.add(x.mul(s, t), x.mul(x.sub(x.one(), s), e));
        });
  }

  // Counts the distinct diagram nodes valued so far, constants included: a single event gives 3.
  int valued_nodes() const { return static_cast<int>(values_.size()); }

  // The registered symbols with their default probabilities, in variable
  // order.
  std::vector<std::pair<std::string, double>> symbols() const {
    std::vector<std::pair<std::string, double>> out;
    for (size_t i = 0; i < symbols_.size(); ++i) {
      // The latent slot of an event stays empty until a latent leaf for it is met, and is left out
      // here.
      if (!symbols_[i].empty()) out.emplace_back(symbols_[i], probs_[i]);
    }
    return out;
  }

 private:
  // The value of f by Shannon expansion, an iterative post-order with memo:
  // every node below f is valued once from its variable and the values of
  // its two children.
  template <typename V, typename Leaf, typename Node>
  V shannon(add_ptr f, std::unordered_map<add_ptr, V>* memo, Leaf leaf, Node node) {
    std::vector<std::pair<add_ptr, bool>> stack{{f, false}};
    while (!stack.empty()) {
      auto [n, expanded] = stack.back();
      stack.pop_back();
      // A node can be on the stack several times when parents share it; later copies stop here.
      if (memo->count(n) != 0) continue;
      if (add_is_true(dd_, n) || add_is_false(dd_, n)) {
        memo->emplace(n, leaf(add_is_true(dd_, n)));
        continue;
      }
      add_ptr t = add_then(dd_, n);
      add_ptr e = add_else(dd_, n);
      if (!expanded) {
        stack.push_back({n, true});
        stack.push_back({t, false});
        stack.push_back({e, false});
        continue;
      }
      memo->emplace(n, node(add_index(dd_, n), memo->at(t), memo->at(e)));
    }
    return memo->at(f);
  }

  add_ptr event_add(FaultTree_ptr n) {
    if (ft_is_true_leaf(n)) return add_true(dd_);
    if (ft_is_false_leaf(n)) return add_false(dd_);
    // Leaves with the same text are one event and share its variable, so an AND of an event with
    // itself has probability p, not p * p.
    const std::string text = n->korvu_node.empty() ? n->name : n->korvu_node;
    auto it = events_.find(text);
    int m = 0;
    if (it == events_.end()) {
      m = static_cast<int>(events_.size());
      events_.emplace(text, m);
      // Two slots are added per event, failure then latent failure, keeping both vectors aligned
      // with the variable numbers. The first leaf met sets the failure probability; -1 marks the
      // latent one as unset.
      probs_.push_back(event_probability(n, text));
      probs_.push_back(-1.0);
      symbols_.push_back(symbol_of(text, false));
      symbols_.emplace_back();
    } else {
      m = it->second;
    }
    if (n->latent && probs_[2 * m + 1] < 0) {
      probs_[2 * m + 1] = n->latent_prob;
      symbols_[2 * m + 1] = symbol_of(text, true);
    }
    return add_new_var_with_index(dd_, 2 * m + (n->latent ? 3 : 2));
  }

  double event_probability(FaultTree_ptr n, const std::string& text) {
    // The task's history takes precedence over the probability stored in the leaf; a negative leaf
    // value counts as 0.
    if (task_ != nullptr && TRAVINE_get_fm_struct_from_history(task_, text.c_str()) != nullptr) {
      return TRAVINE_get_probability_from_history(task_, text.c_str());
    }
    return n->prob >= 0 ? n->prob : 0.0;
  }

  KorvuEnv_ptr env_;
  TaskInfo_ptr task_;
  DDMgr_ptr dd_;
  SymbolicExpr* symbolic_;
  // Owns one diagram per converted tree node.
  std::unordered_map<FaultTree_ptr, add_ptr> node_add_;
  std::map<std::string, int> events_;
  std::vector<double> probs_;
  std::vector<std::string> symbols_;
  // Keyed by diagram node and never invalidated, so the entries hold only while probs_ is
  // unchanged and node_add_ keeps the diagrams alive.
  std::unordered_map<add_ptr, mpq_class> values_;
};

const char kFunction[] = "fault_probability";

// Form 0: a MATLAB-style function; form 1: a Python one that prints its
// value with the default probabilities when run.
bool dump_symbolic(const std::string& path, int form,
                   const std::vector<std::pair<std::string, double>>& symbols,
                   const SymbolicExpr& expr, int root) {
  FILE* out = fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  const char* terminator = form == 0 ? ";" : "";
  fprintf(out, form == 0 ? "function prob = %s(" : "def %s(", kFunction);
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (i > 0) fputs(", ", out);
    if (form == 0) {
      fputs(symbols[i].first.c_str(), out);
    } else {
      // Only the Python form carries defaults, so it can be called without arguments; %e rounds
      // them to six decimals.
      fprintf(out, "%s=%e", symbols[i].first.c_str(), symbols[i].second);
    }
  }
  fputs(form == 0 ? ")\n" : "):\n", out);
  expr.dump(out, root, terminator);
  if (form == 1) {
    fputs("    return prob\n", out);
    // The doubled percent signs pass through fprintf as single ones, leaving a Python % formatting
    // expression in the script.
    fprintf(out,
            "\nif __name__ == '__main__':\n    p = %s()\n    print(\"Default probability of TLE "
            "is: %%e\\n\" %% p)\n",
            kFunction);
  }
  // Buffered output may only reach the disk at closing, so a failure there counts as a failed
  // write.
  return fclose(out) == 0;
}

bool write_tree(KorvuEnv_ptr env, TaskInfo_ptr task, FaultTree_ptr root, const std::string& base,
                bool with_probability, const char* xml_path) {
  bool ok = true;
  // An explicit XML path means XML only. Otherwise both formats are written from base, and the XML
  // is still attempted after the first one fails.
  if (xml_path == nullptr) {
    ok = fault_tree2FTPlus(env, task, base.c_str(), root, with_probability) == 0;
  }
  if (fault_tree2xml(base.c_str(), root, with_probability, xml_path) != 0) {
    const std::string target = xml_path != nullptr ? xml_path : base + "ft.xml";
    StreamMgr_print_error(node_env_streams(env), "Unable to write file \"%s\".\n", target.c_str());
    ok = false;
  }
  return ok;
}

}  // namespace

double Sa_compute_ft_probability(KorvuEnv_ptr env, TaskInfo_ptr task, FaultTree_ptr root,
                                 bool root_only, int* add_nodes) {
  TreeProbability prob(env, task, nullptr);
  const double p = prob.value(prob.convert(root)).get_d();
  // Read before store, which may value further gates and would raise the count beyond the root's
  // diagram.
  if (add_nodes != nullptr) *add_nodes = prob.valued_nodes();
  prob.store(root, root_only);
  return p;
}

void Sa_print_ft_probability(KorvuEnv_ptr env, double probability) {
  const int digits = get_sa_print_probability_digits(node_env_options(env));
  // Room for the sign, the leading digit, the point, the digits asked for
  // and the exponent.
  std::vector<char> text(static_cast<size_t>(digits) + 32);
  snprintf(text.data(), text.size(), "%.*e", digits, probability);
  StreamMgr_print_output(node_env_streams(env), "\nProbability = %s\n", text.data());
}

int Sa_print_ft(KorvuEnv_ptr env, TaskInfo_ptr task, FaultTree_ptr root, const char* base,
                bool with_probability, bool root_only, bool symbolic, const char* xml_path) {
  const std::string prefix = base != nullptr ? base : "";
  // Without probabilities no diagram is built and the symbolic request is ignored.
  if (!with_probability) return write_tree(env, task, root, prefix, false, xml_path) ? 0 : 1;
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(streams, "\nComputing probability ... ");
  StreamMgr_flush_streams(streams);
  // Declared before prob, which keeps a pointer to it, and so destroyed after it.
  SymbolicExpr expr;
  TreeProbability prob(env, task, symbolic ? &expr : nullptr);
  add_ptr top = prob.convert(root);
  const double p = prob.value(top).get_d();
  // The values must be in the tree nodes before write_tree is asked to write them.
  prob.store(root, root_only);
  const int sym_root = symbolic ? prob.symbolic_value(top) : 0;
  StreamMgr_print_output(streams, "done!\n");
  Sa_print_ft_probability(env, p);
  bool ok = write_tree(env, task, root, prefix, true, xml_path);
  if (symbolic) {
    const std::string name = prefix + kFunction;
    // The call stands left of && so that both function files are attempted even after an earlier
    // failure.
    ok = dump_symbolic(name + ".m", 0, prob.symbols(), expr, sym_root) && ok;
    ok = dump_symbolic(name + ".py", 1, prob.symbols(), expr, sym_root) && ok;
  }
  return ok ? 0 : 1;
}
