// Simplification of Horn clauses before they become a transition system: a
// fixed pipeline of passes (cone of influence, removal of tautologies,
// inlining of local variables, elimination of non-recursive predicates, the
// binary and single-relation encodings and the merging of clauses of equal
// shape), each switched by an option. Every term and symbol made lives in
// the term manager given at construction; errors of the term manager and of
// the solver pass through.
#ifndef IC3SMT_HORN_HORNREWRITER_H
#define IC3SMT_HORN_HORNREWRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "ic3smt/horn/HornClause.h"

namespace brox {
class DataType;
class Logger;
class Symbol;
class TermManager;
}  // namespace brox

namespace brox::ic3 {

struct SymbolIdHash {
  uint64_t operator()(const Symbol* s) const;
};
using HornSymbolSet = hsh::HashSet<const Symbol*, SymbolIdHash>;

// Makes fresh variables named "." prefix "{" n "}", n counting from 1.
class VarCache {
 public:
  VarCache(TermManager* tm, const std::string& prefix) : tm(tm), prefix(prefix) {}
  const Term_* mkvar(const DataType* sort);
  int32_t get_next() const { return next; }
  void set_next(int32_t n) { next = n; }

 private:
  TermManager* tm;
  std::string prefix;
  int32_t next = 1;
  hsh::HashMap<const DataType*, TermList> made;
};

class HornRewriter {
 public:
  struct Options {
    bool use_binary = false;
    bool use_collapse = false;
    bool use_single = false;
    int32_t inline_level = 0;
    bool use_coi = false;
  };

  HornRewriter(Logger& logger, TermManager* tm, Options opts, const HornTermMap& names);

  // Runs the pipeline; the rewritten clauses are in `result`. Always true.
  bool operator()(const HornClauseList& in);
  const HornClauseList& get_result() const { return result; }

  bool remove_not_in_coi(const HornClauseList& in, HornClauseList& out);
  bool remove_tautologies(const HornClauseList& in, HornClauseList& out);
  bool rename_arguments(const HornClauseList& in, HornClauseList& out);
  bool inline_locals(const HornClauseList& in, HornClauseList& out);
  bool do_inline_locals(const HornClause& c, HornClause& out);
  bool elim_nonrec(const HornClauseList& in, HornClauseList& out);
  bool do_resolve(const HornClause& c, const HornClauseList& defs, HornClause& out,
                  int32_t& counter);
  bool do_resolve(const HornClause& c, const HornClause& def, HornClause& out, int32_t& counter);
  bool make_binary(const HornClauseList& in, HornClauseList& out);
  const Symbol* get_binary_symbol(const Term_* a, const Term_* b);
  bool make_single(const HornClauseList& in, HornClauseList& out);
  const Term_* make_loc_val(const TermList& locs, uint64_t value);
  bool collapse(const HornClauseList& in, HornClauseList& out);
  void do_merge(const HornClause& src, HornClause& dst, HornTermSet& locals);
  void unify(const HornClause& dst, const HornClause& src, HornTermSet& locals, HornTermMap& map);
  void collect_conjuncts(const Term_* f, HornTermSet& out);

  size_t get_num_vars(const HornClause& c) const;
  size_t get_max_vars(const HornClauseList& clauses) const;
  std::string debug_dump(const Term_* t) const;

  static void get_topo_order(const HornClauseList& clauses, std::vector<const Symbol*>& order,
                             HornSymbolSet* back_edges);
  // The variables of the constraint and, without remove_args, every atom
  // argument; with it, the constraint's variables that are no argument.
  static void collect_vars(TermManager* tm, const HornClause& c, HornTermSet& out,
                           bool remove_args);

 private:
  Logger& logger;
  TermManager* tm;
  Options opts;
  HornTermMap names;
  HornTermSet conj_a, conj_b, scratch;
  TermList stack;
  HornClauseList result;
  int32_t resolve_counter = 0;
};

}  // namespace brox::ic3

#endif
