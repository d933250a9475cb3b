// The graph-level word clausifier: terms are built as an and-inverter graph
// of its own, and clauses are produced only when a Boolean root (an atom, a
// theory equality, a bit binding) is handed over with a sink; the cone of
// that root is then converted in one go, by Tseitin conversion or, in
// cut-based mode, through the best cuts of at most four inputs. Each node
// is converted once per life of its literal; closing a scope forgets the
// literals given to nodes in it, while words and nodes stay.
#ifndef SMTSOLVER_BV_AIGWORDCLAUSIFIER_H
#define SMTSOLVER_BV_AIGWORDCLAUSIFIER_H

#include <cstdint>
#include <string>
#include <vector>

#include "smtsolver/bv/AigGates.h"
#include "smtsolver/bv/BvLit.h"
#include "smtsolver/bv/WordClausifierBase.h"

namespace brox::bv {

class AigWordClausifier : public WordClausifierBase<AigGates> {
 public:
  using AigWord = std::vector<uint64_t>;

  // Neither argument is owned; config may be null (Tseitin conversion,
  // division by zero mode 0). The engines leave if-then-else terms leaves;
  // ite_hooks builds them as multiplexers.
  AigWordClausifier(TermManager* tm, const Configuration::Theory::Bv* config,
                    bool ite_hooks = false);

  bool get_bits(const Term_* t, Word& out) override;
  BvLit bit_blast(const Term_* t, ClauseSink* sink) override;
  void set_bits(const Term_* t, ClauseSink* sink, const Word& w) override;
  bool bit_blast_theory_eq(BvLit l, const Term_* a, const Term_* b, ClauseSink* sink) override;
  void notify_interface_term(const Term_* t, ClauseSink* sink) override;
  void push_backtrack_point() override { scopes.emplace_back(); }
  void pop_backtrack_point() override;
  bool make_bits(const Term_* t, Word& out, ClauseSink* sink) override;

  // The graph of t, without clauses.
  const AigWord& bit_blast_term(const Term_* t) { return builder.build(t); }
  const AigWord* lookup(const Term_* t) const { return builder.lookup(t); }
  AigManager& get_aig_manager() { return gates.aig; }
  // The manager's nested text of the graph below lit.
  std::string aig2str(uint64_t lit) const { return gates.aig.aig2str(lit); }
  bool cut_based() const { return cut_mode; }

  // Converts the cone of root into the sink and returns the root's literal;
  // a node without literal that is proxy_node gets proxy_lit.
  BvLit convert(uint64_t root, ClauseSink* sink, uint64_t proxy_node, BvLit proxy_lit);

 private:
  BvLit lit_of(uint64_t aig_lit) const;
  bool has_lit(uint64_t node) const { return literals.contains(node); }
  // Converts root, binding its node to l when it has no literal yet, and
  // ties l to the root's literal otherwise.
  void define(uint64_t root, BvLit l, ClauseSink* sink);

  // States the graph's invariants whose anchors have literals.
  void state_invariants(ClauseSink* sink);

  bool cut_mode;
  bool stating = false;
  hsh::HashMap<uint64_t, BvLit> literals;
  std::vector<std::vector<uint64_t>> scopes;
};

}  // namespace brox::bv

#endif
