// Text output of and-inverter graphs: a nested prefix form for debugging and
// the ASCII AIGER format for external tools.
#include <ostream>
#include <string>
#include <vector>

#include "smtsolver/operations/AigManager.h"

namespace brox {

namespace {

void append_str(uint64_t lit, std::string& out) {
  const bool neg = AigManager::aig_is_negated(lit);
  if (neg) out += "(not ";
  const AigManager::Aig_* n = AigManager::aig_node(lit);
  if (n->right == 0) {
    // The constant node prints as index 0, like a variable.
    out += 'v';
    out += std::to_string(static_cast<int32_t>(static_cast<uint32_t>(n->left)));
  } else {
    out += "(and ";
    append_str(n->left, out);
    out += ' ';
    append_str(n->right, out);
    out += ')';
  }
  if (neg) out += ')';
}

}  // namespace

std::string AigManager::aig2str(uint64_t lit) const {
  std::string out;
  append_str(lit, out);
  return out;
}

void AigManager::aig2aiger(uint64_t lit, std::ostream& out) const {
  hsh::HashMap<uint64_t, int32_t> number;
  std::vector<uint64_t> inputs;
  std::vector<uint64_t> gates;
  std::vector<uint64_t> stack{reinterpret_cast<uint64_t>(aig_node(lit))};
  int32_t next = 1;
  // Post-order numbering without recursion; `right` is finished before
  // `left` because it is pushed last.
  while (!stack.empty()) {
    const uint64_t n = stack.back();
    if (number.contains(n)) {
      stack.pop_back();
      continue;
    }
    const Aig_* node = aig_node(n);
    if (node->right == 0) {
      number[n] = next++;
      inputs.push_back(n);
      stack.pop_back();
      continue;
    }
    bool pushed = false;
    for (const uint64_t child : {node->left, node->right}) {
      const uint64_t c = reinterpret_cast<uint64_t>(aig_node(child));
      if (!number.contains(c)) {
        stack.push_back(c);
        pushed = true;
      }
    }
    if (!pushed) {
      number[n] = next++;
      gates.push_back(n);
      stack.pop_back();
    }
  }
  auto aiger_lit = [&](uint64_t l) {
    const uint64_t n = reinterpret_cast<uint64_t>(aig_node(l));
    return 2 * static_cast<int64_t>(number.find(n)->second) + (aig_is_negated(l) ? 1 : 0);
  };
  out << "aag " << next - 1 << ' ' << inputs.size() << " 0 1 " << gates.size() << '\n';
  for (const uint64_t n : inputs) out << aiger_lit(n) << '\n';
  out << aiger_lit(lit) << '\n';
  for (const uint64_t n : gates) {
    const Aig_* node = aig_node(n);
    out << aiger_lit(n) << ' ' << aiger_lit(node->left) << ' ' << aiger_lit(node->right) << '\n';
  }
}

}  // namespace brox
