// The bookkeeping behind interpolation with groups: which DPLL clauses and
// atoms were asserted in which numbered group, and per group how often each
// symbol occurs in its atoms. Once the caller picks the A groups (every other
// group is B), clauses, atoms, terms and symbols are classified against that
// partition. Backtrack points of the solver are followed, so a pop takes its
// clauses and atoms out of the groups as well.
//
// The DPLL solver is not owned and must be set in `dpll` right after
// construction. Clause records in groups hold one reference each. Errors are
// AtomClassifier::error. The scratch members make every query non-reentrant.
#ifndef SMTSOLVER_PROOFS_ATOMCLASSIFIER_H
#define SMTSOLVER_PROOFS_ATOMCLASSIFIER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "smtsolver/dpll/DpllTypes.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class DpllSolver;
class Symbol;
class Term_;

namespace proof {
class Proof;
}

namespace itp {

class AtomClassifier {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  using SymbolSet = hsh::HashSet<const Symbol*>;
  using SymbolCounts = hsh::HashMap<const Symbol*, uint32_t>;

  struct Group {
    hsh::HashSet<int32_t> atoms;
    hsh::HashSet<const dpll::Clause*> clauses;
    SymbolCounts symbols;
    // The atoms that no formula of the group holds: placed here by their
    // symbols (by a theory lemma or as strays of a shallow pop), and among
    // those, the ones a clause the pop left behind holds.
    hsh::HashSet<int32_t> lemma_atoms;
    hsh::HashSet<int32_t> stray_clause_atoms;
    // Atoms that a formula of the group holds although the clauses and
    // definitions over them were made for another group (see
    // add_formula_atom).
    hsh::HashSet<int32_t> formula_atoms;
  };

  // One undoable change; `tag` holds the group with the flag bits that tell
  // the kinds apart (see the mask constants).
  struct UndoCell {
    uint64_t value;
    uint32_t tag;
  };

  // The group index under which the definitions that the encoding gives an
  // assumption are recorded (set it as current_group while feeding them).
  // They are no formula of any numbered group: an assumption is of B, the
  // side a query does not name, and so are its definitions, whichever group
  // is current at the check, unless only A's words cover them at a later
  // one; they leave with a pop as the solver's clauses do. The index is
  // outside the numbered groups and never of A.
  static constexpr int32_t ASSUMED_GROUP = 0x3fffffff;

  AtomClassifier() = default;
  ~AtomClassifier();
  AtomClassifier(const AtomClassifier&) = delete;
  AtomClassifier& operator=(const AtomClassifier&) = delete;

  // --- groups and recording ---
  int32_t new_group_index();
  void reset_group(int32_t group);
  void add_atom(int32_t atom, int32_t group) { do_add_atom(atom, group, false); }
  void pre_add_atom(int32_t atom, int32_t group) { do_add_atom(atom, group, true); }
  void do_add_atom(int32_t atom, int32_t group, bool pre);
  void add_atom_to_same_groups(int32_t atom, int32_t other);
  void add_clause(const dpll::Clause* c, int32_t group);
  void add_btpoint_atom(int32_t atom);
  // An atom a theory lemma made, placed in a group by its symbols alone:
  // no formula of that group holds it until one records it there.
  void add_lemma_atom(int32_t atom, int32_t group);
  // A formula of the group holds the atom that a lemma placed there. The
  // lemma's placement stays apart (see add_formula_atom), so that a pop
  // that takes the formula back leaves the atom held by no formula again.
  void hold_lemma_atom(int32_t atom, int32_t group);
  // The atoms of the assumptions of the check under way (none for a plain
  // check). They count as held, so that no lemma places them by their
  // symbols, and the refutation takes them with B where no formula holds
  // them (see place_unheld_atoms).
  void set_assumed_atoms(const std::vector<dpll::Lit>& assumed);
  // A formula asserted in the group (the current one when negative) holds
  // the atom, but the clauses or definitions over it were made once, for
  // another group, and recorded there, or a lemma placed it in this group
  // by its symbols. Only an assumption's side reads this
  // (place_unheld_atoms): the clauses of a refutation and their atoms keep
  // the groups that made them, which already give sound interpolants, while
  // an assumption over such an atom must go with every side whose formulas
  // hold it. A pop takes it back with the formula.
  void add_formula_atom(int32_t atom, int32_t group);
  void add_temporary_A_atom(int32_t atom) { temporary_A_atoms.insert(atom); }
  void add_temporary_B_atom(int32_t atom) { temporary_B_atoms.insert(atom); }
  void clear_temporary_atoms();
  void update_symbols(int32_t group, int32_t atom, bool add);
  const SymbolSet& get_term_symbols(const Term_* t);

  // --- the A side ---
  void set_A_groups(const std::vector<int32_t>& groups) {
    set_A_groups(groups.begin(), groups.end());
  }
  template <class It>
  void set_A_groups(It first, It last) {
    A_groups.clear();
    for (; first != last; ++first) {
      const int32_t g = *first;
      if (g >= 0 && g < num_groups()) A_groups.insert(g);
    }
    build_symbols_sets();
  }
  void set_frontier(int32_t frontier);
  void build_symbols_sets();
  void gc(bool full);

  // --- queries ---
  bool is_of_A(const dpll::Clause* c) const;
  bool is_of_B(const dpll::Clause* c) const;
  bool atom_is_of_A(int32_t atom) const { return atom_is_of(atom, 1, temporary_A_atoms, true); }
  bool atom_is_of_B(int32_t atom) const { return atom_is_of(atom, 2, temporary_B_atoms, false); }
  bool has_atom(int32_t atom) const;
  bool has_atom(const Term_* t) const;
  bool has_atom(int32_t atom, int32_t group) const;
  template <class Container>
  bool term_is_pure(const Term_* t, const Container& symbols, bool strict);
  bool term_is_A_pure(const Term_* t) { return term_is_pure(t, A_symbols, false); }
  bool term_is_B_pure(const Term_* t) { return term_is_pure(t, B_symbols, false); }
  bool term_is_AB_mixed(const Term_* t) { return !term_is_A_pure(t) && !term_is_B_pure(t); }
  bool term_is_mixed(const Term_* t);
  bool symbol_is_common(const Symbol* s, bool strict) const;
  // 1 B-pure, else 0 A-pure, else 2.
  int32_t get_term_status(const Term_* t);
  std::vector<int32_t> get_compatible_groups(const Term_* t, bool strict);
  // For an atom that some uninterpreted symbol known to no group keeps out
  // of every group (a constant a solver made, such as an extensionality
  // witness): a group whose symbols cover the rest of it, the first such of
  // `preferred` (ascending) or else the lowest, or -1. An atom over a
  // symbol that only the check's assumptions speak gets -1: that symbol is
  // B's words.
  int32_t get_group_for_new_symbols(const Term_* t, const std::vector<int32_t>& preferred);
  bool are_compatible(const Term_* t1, const Term_* t2, bool strict);
  bool is_btpoint_atom(int32_t atom) const { return btpoint_atoms.contains(atom); }
  int32_t num_groups() const { return static_cast<int32_t>(groups.size()); }
  // Grows with every change of the groups, their atoms or their symbols:
  // while it stays, term_is_mixed gives the same answers.
  uint64_t change_count() const { return changes; }
  bool is_A_group(int32_t g) const { return A_groups.contains(g); }

  // --- backtracking and diagnostics ---
  void push_backtrack_point();
  // With `solver_keeps_atoms` (shallow backtrack points, whose pop leaves
  // the atoms in the solver with the theory lemmas and the definitions of
  // subformulas), an atom the pop leaves in no group, and a clause the
  // solver still holds, become strays: a later refutation may still use
  // them. Stray clauses hold one reference each.
  void pop_backtrack_point(bool solver_keeps_atoms = false);
  // Each stray atom joins every group whose symbols it is made of, as a new
  // atom of a theory lemma does; then each stray clause joins the first
  // group that holds all of its atoms. What fits no group stays a stray,
  // also an atom over a symbol that no group knows: its symbols would join
  // that group for good, and once a later formula of another group speaks
  // them they would look shared although no formula of the first one does.
  void place_strays();
  bool is_stray_atom(int32_t atom) const { return stray_atoms.contains(atom); }
  // After a pop that kept the solver's atoms: whether every clause the
  // refutation below `root` starts from is of some group (or an
  // assumption), none of their atoms is a stray, and none outside the
  // groups other than an equality is AB-mixed for the chosen A side. What a
  // popped point leaves behind is of no side, and a search that went
  // through it can make atoms over both sides that no interpolation splits.
  // Without such a pop, true.
  bool covers_refutation(proof::Proof* root);
  // Sides for the atoms of the refutation below `root` that no group holds
  // (backtrack-point atoms aside), as temporary atoms of the selected A side:
  // an atom of `assumed`, the last check's assumptions, goes with B, the side
  // the query does not name, also when only lemmas placed it in groups (it
  // is then of B alone); another one (an earlier check's assumption, an
  // atom a theory made) with B when B's symbols cover it, else with A when
  // A's do, as the theory lemmas classify it. An atom that two groups' symbols
  // share is left to the ie-local interpolation, unless it names a symbol
  // that only the assumptions speak and B's words cover it: then it goes
  // with B. Call after set_A_groups.
  void place_unheld_atoms(proof::Proof* root, const std::vector<dpll::Lit>& assumed);
  bool kept_atoms_of_a_pop() const { return kept_popped_atoms; }
  void debug_dump();

  std::vector<Group> groups;
  // What was recorded under ASSUMED_GROUP, and those of its clauses that go
  // with A for the chosen partition (see place_assumption_definitions).
  Group assumption_definitions;
  hsh::HashSet<const dpll::Clause*> definitions_with_A;
  hsh::HashSet<int32_t> assumed_atoms;
  // The symbols of assumed_atoms' terms, made once per check: every new
  // lemma atom asks for them.
  SymbolSet assumed_symbols;
  hsh::HashSet<int32_t> btpoint_atoms;
  hsh::HashSet<int32_t> stray_atoms;
  hsh::HashSet<const dpll::Clause*> stray_clauses;
  hsh::HashSet<int32_t> temporary_A_atoms;
  hsh::HashSet<int32_t> temporary_B_atoms;
  hsh::HashSet<int32_t> A_groups;
  int32_t current_group = -1;
  bool symbols_built = false;
  SymbolSet A_symbols;
  SymbolSet B_symbols;
  std::vector<uint8_t> atom_sides;
  DpllSolver* dpll = nullptr;
  std::vector<UndoCell> undo_stack;

 private:
  // Visits each clause hypothesis and theory lemma of the refutation below
  // root once; stops, returning false, at the first visit that does.
  bool for_each_leaf_clause(proof::Proof* root,
                            const std::function<bool(proof::Proof*, const dpll::Clause&)>& visit);
  uint64_t changes = 0;
  static constexpr uint32_t ATOM_FLAG = 1u << 31;  // atoms and new groups
  // With ATOM_FLAG: marks, btpoint atoms; alone: formula atoms.
  static constexpr uint32_t MARK_FLAG = 1u << 30;
  static constexpr uint64_t NO_VALUE = static_cast<uint32_t>(-1);

  bool atom_is_of(int32_t atom, uint8_t bit, const hsh::HashSet<int32_t>& temporary,
                  bool of_A) const;
  bool is_A_side(size_t group) const { return A_groups.contains(static_cast<int32_t>(group)); }
  Group& group_at(int32_t group) {
    return group == ASSUMED_GROUP ? assumption_definitions : groups[group];
  }
  void ensure_group(int32_t group);
  void place_assumption_definitions();
  void release_clauses(Group& g);
  const Term_* atom_term(int32_t atom) const;
  bool in_numbered_group(int32_t atom) const;

  // Per open backtrack point, the first solver variable made inside it.
  std::vector<int32_t> point_first_vars;
  bool kept_popped_atoms = false;
  std::vector<const Term_*> pure_stack;
  SymbolSet term_symbols;
  hsh::HashSet<const Term_*> visit_marks;
};

}  // namespace itp
}  // namespace brox

#endif
