// Value types of the SAT solver: variables, literals, three-valued truth
// values, clauses in the word arena, and occurrence lists.
#ifndef CDCLSAT_SOLVERTYPES_H
#define CDCLSAT_SOLVERTYPES_H

#include <cstdint>
#include <cstring>

#include "cdclsat/Alloc.h"
#include "cdclsat/IntMap.h"
#include "cdclsat/Vec.h"

namespace Cdcl {

// Packs variables, literals and truth values into small integers that can index arrays and be
// flipped with bit operations, and lays clauses out as runs of 32-bit words. ClauseAllocator
// reserves the words and Clause interprets them through its header, so a clause is reached by
// resolving its ClauseRef. Moving to another allocator goes reference by reference: the first
// reloc() copies the clause and later ones follow the forwarding reference. OccLists drops stale
// entries on demand, but only for an index that smudge() has marked.
typedef int Var;
const Var var_Undef = -1;

// Encodes variable v as 2v when positive and 2v + 1 when negated, so variable 3 gives 6 and 7.
// Clause reads arena words as Lit objects, which requires this to remain a single 32-bit member.
struct Lit {
  int x;

  bool operator==(Lit p) const { return x == p.x; }
  bool operator!=(Lit p) const { return x != p.x; }
  // Both literals of a variable are neighbours in this order, so after sorting, duplicates and
  // complementary pairs end up side by side.
  bool operator<(Lit p) const { return x < p.x; }
};

inline Lit mkLit(Var var, bool sign = false) {
  Lit p;
  p.x = var + var + int(sign);
  return p;
}
inline Lit operator~(Lit p) {
  Lit q;
  q.x = p.x ^ 1;
  return q;
}
inline Lit operator^(Lit p, bool b) {
  Lit q;
  q.x = p.x ^ int(b);
  return q;
}
inline bool sign(Lit p) {
  return p.x & 1;
}
inline int var(Lit p) {
  return p.x >> 1;
}
inline int toInt(Var v) {
  return v;
}
inline int toInt(Lit p) {
  return p.x;
}
inline Lit toLit(int i) {
  Lit p;
  p.x = i;
  return p;
}

// Both are negative and so never valid indexes. They are also each other's negation, since
// flipping the lowest bit of -2 gives -1.
const Lit lit_Undef = {-2};
const Lit lit_Error = {-1};

// Literals index by their own code, so a map over them needs two slots per variable.
struct MkIndexLit {
  int operator()(Lit l) const { return l.x; }
};

template <class T>
class VMap : public IntMap<Var, T> {};
template <class T>
class LMap : public IntMap<Lit, T, MkIndexLit> {};
class LSet : public IntSet<Lit, MkIndexLit> {};

// Three-valued truth: 0 true, 1 false, anything with bit 1 set undefined.
class lbool {
  uint8_t value;

 public:
  explicit constexpr lbool(uint8_t v) : value(v) {}
  constexpr lbool() : value(2) {}
  // Inverted because true is stored as 0.
  explicit constexpr lbool(bool x) : value(!x) {}

  // If b is undefined, the other side only needs bit 1 set; otherwise the bytes must match. Thus 2
  // and 3 compare equal, which matters because l_Undef ^ true yields 3.
  bool operator==(lbool b) const {
    return ((b.value & 2) & (value & 2)) | (!(b.value & 2) & (value == b.value));
  }
  bool operator!=(lbool b) const { return !(*this == b); }
  lbool operator^(bool b) const { return lbool(uint8_t(value ^ uint8_t(b))); }

  uint8_t raw() const { return value; }
};

constexpr lbool l_True = lbool(uint8_t(0));
constexpr lbool l_False = lbool(uint8_t(1));
constexpr lbool l_Undef = lbool(uint8_t(2));

// Undefined may come out as 2 or 3, so test for it with == on the lbool and not on this number.
inline int toInt(lbool l) {
  return l.raw();
}
inline lbool toLbool(int v) {
  return lbool(uint8_t(v));
}

typedef RegionAllocator<uint32_t>::Ref ClauseRef;
const ClauseRef CRef_Undef = RegionAllocator<uint32_t>::Ref_Undef;

// A clause as laid out in the arena: one header word, the literals, and
// optionally one extra word (a learnt clause's activity, or the abstraction
// used by subsumption). The object is a view over arena memory and is never
// constructed or copied on its own.
class Clause {
  // Bits 0-1 hold the mark, bit 2 learnt, bit 3 the extra word, bit 4 relocated, and the size
  // starts at bit 5. A fresh learnt clause of three literals has 96 + 8 + 4 = 108.
  uint32_t header;

  uint32_t* words() { return &header + 1; }
  const uint32_t* words() const { return &header + 1; }

  friend class ClauseAllocator;

  void init(const vec<Lit>& ps, bool useExtra, bool learnt) {
    // Written first, because setActivity() and calcAbstraction() find the extra word through
    // size().
    header = (uint32_t(ps.size()) << 5) | (uint32_t(learnt) << 2) | (uint32_t(useExtra) << 3);
    for (int i = 0; i < ps.size(); i++) (*this)[i] = ps[i];
    if (useExtra) {
      if (learnt)
        setActivity(0);
      else
        calcAbstraction();
    }
  }
  void init(const Clause& from, bool useExtra) {
    // Size, learnt flag and mark carry over. The extra flag is set anew for the target, and the
    // relocated flag is cleared because the copy is a live clause.
    header = (from.header & ~uint32_t(8 | 16)) | (uint32_t(useExtra) << 3);
    for (int i = 0; i < from.size(); i++) (*this)[i] = from[i];
    if (useExtra) {
      if (from.has_extra())
        words()[size()] = from.words()[from.size()];
      else if (learnt())
        setActivity(0);
      else
        calcAbstraction();
    }
  }

 public:
  Clause() = delete;
  Clause(const Clause&) = delete;

  void calcAbstraction() {
    uint32_t abstraction = 0;
    // Sets one bit per variable modulo 32 and ignores signs, so variables 3 and 35 share bit 3. A
    // missing bit proves a variable absent; a set bit proves nothing.
    for (int i = 0; i < size(); i++) abstraction |= uint32_t(1) << (var((*this)[i]) & 31);
    words()[size()] = abstraction;
  }

  int size() const { return int(header >> 5); }
  void shrink(int i) {
    // The extra word sits right after the last literal, so it has to move before the size changes:
    // shrinking 5 literals by 2 copies word 5 to word 3.
    if (has_extra()) words()[size() - i] = words()[size()];
    header -= uint32_t(i) << 5;
  }
  void pop() { shrink(1); }
  bool learnt() const { return header & 4; }
  bool has_extra() const { return header & 8; }
  uint32_t mark() const { return header & 3; }
  void mark(uint32_t m) { header = (header & ~uint32_t(3)) | (m & 3); }
  Lit last() const { return (*this)[size() - 1]; }

  bool reloced() const { return header & 16; }
  ClauseRef relocation() const { return words()[0]; }
  // Overwrites the first literal with the new reference, so the clause must already have been
  // copied.
  void relocate(ClauseRef c) {
    header |= 16;
    words()[0] = c;
  }

  Lit& operator[](int i) { return reinterpret_cast<Lit*>(words())[i]; }
  Lit operator[](int i) const { return reinterpret_cast<const Lit*>(words())[i]; }
  operator const Lit*() const { return reinterpret_cast<const Lit*>(words()); }

  float activity() const {
    float f;
    // Copies the bits, since reading a uint32_t through a float pointer would break the aliasing
    // rules.
    std::memcpy(&f, &words()[size()], sizeof f);
    return f;
  }
  void setActivity(float f) { std::memcpy(&words()[size()], &f, sizeof f); }
  uint32_t abstraction() const { return words()[size()]; }

  // Removes p, keeping the order of the other literals.
  void strengthen(Lit p) {
    int j = 0;
    for (; j < size() && (*this)[j] != p; j++) {
    }
    if (j == size()) return;
    for (; j < size() - 1; j++) (*this)[j] = (*this)[j + 1];
    pop();
    calcAbstraction();
  }

  // lit_Error: no subsumption; lit_Undef: this clause subsumes other;
  // a literal l: this clause with l negated subsumes other (strengthening).
  Lit subsumes(const Clause& other) const;
};

class ClauseAllocator : public RegionAllocator<uint32_t> {
  static int clauseWord32Size(int size, bool hasExtra) { return 1 + size + int(hasExtra); }

 public:
  bool extra_clause_field = false;

  explicit ClauseAllocator(uint32_t startCap) : RegionAllocator<uint32_t>(startCap) {}
  ClauseAllocator() = default;

  void moveTo(ClauseAllocator& to) {
    // alloc() consults the flag of the allocator it runs on, so the flag has to travel with the
    // memory.
    to.extra_clause_field = extra_clause_field;
    RegionAllocator<uint32_t>::moveTo(to);
  }

  ClauseRef alloc(const vec<Lit>& ps, bool learnt = false) {
    bool useExtra = learnt || extra_clause_field;
    ClauseRef cid = RegionAllocator<uint32_t>::alloc(clauseWord32Size(ps.size(), useExtra));
    reinterpret_cast<Clause*>(lea(cid))->init(ps, useExtra, learnt);
    return cid;
  }
  ClauseRef alloc(const Clause& from) {
    bool useExtra = from.learnt() || extra_clause_field;
    ClauseRef cid = RegionAllocator<uint32_t>::alloc(clauseWord32Size(from.size(), useExtra));
    reinterpret_cast<Clause*>(lea(cid))->init(from, useExtra);
    return cid;
  }

  Clause& operator[](ClauseRef r) { return *reinterpret_cast<Clause*>(lea(r)); }
  const Clause& operator[](ClauseRef r) const { return *reinterpret_cast<const Clause*>(lea(r)); }
  Clause* lea(ClauseRef r) { return reinterpret_cast<Clause*>(RegionAllocator<uint32_t>::lea(r)); }
  const Clause* lea(ClauseRef r) const {
    return reinterpret_cast<const Clause*>(RegionAllocator<uint32_t>::lea(r));
  }
  ClauseRef ael(const Clause* t) const {
    return RegionAllocator<uint32_t>::ael(reinterpret_cast<const uint32_t*>(t));
  }

  void free(ClauseRef cid) {
    Clause& c = operator[](cid);
    RegionAllocator<uint32_t>::free(clauseWord32Size(c.size(), c.has_extra()));
  }

  // Copies the clause into `to` once and leaves a forwarding reference.
  void reloc(ClauseRef& cr, ClauseAllocator& to) {
    Clause& c = operator[](cr);
    // Several holders name the same clause; every one after the first is redirected here to the
    // single copy.
    if (c.reloced()) {
      cr = c.relocation();
      return;
    }
    ClauseRef newRef = to.alloc(c);
    c.relocate(newRef);
    cr = newRef;
  }
};

// Both clauses need an extra word that holds an abstraction, not an activity. The size and bit
// tests reject many pairs before the quadratic scan.
inline Lit Clause::subsumes(const Clause& other) const {
  if (other.size() < size() || (abstraction() & ~other.abstraction()) != 0) return lit_Error;
  Lit ret = lit_Undef;
  const Lit* c = static_cast<const Lit*>(*this);
  const Lit* d = static_cast<const Lit*>(other);
  for (int i = 0; i < size(); i++) {
    bool found = false;
    for (int j = 0; j < other.size(); j++) {
      if (c[i] == d[j]) {
        found = true;
        break;
      }
      // Allows one literal to match with opposite sign. For (a, b) against (~a, b, c) the result
      // is a, so ~a can be dropped from the other clause; a second opposite match fails with
      // lit_Error.
      if (ret == lit_Undef && c[i] == ~d[j]) {
        ret = c[i];
        found = true;
        break;
      }
    }
    if (!found) return lit_Error;
  }
  return ret;
}

// Lists per index with lazy deletion: entries that the predicate calls
// deleted are dropped the next time a dirty list is looked up.
template <class Idx, class Vec, class Deleted, class MkIndex = MkIndexDefault<Idx>>
class OccLists {
  IntMap<Idx, Vec, MkIndex> occs;
  IntMap<Idx, char, MkIndex> dirty;
  vec<Idx> dirties;
  Deleted deleted;

 public:
  explicit OccLists(const Deleted& d, MkIndex idx = MkIndex())
      : occs(idx), dirty(idx), deleted(d) {}

  // Makes room for idx and starts its list empty, so it comes before lookup() or smudge() on a new
  // index.
  void init(const Idx& idx) {
    occs.reserve(idx);
    occs[idx].clear();
    dirty.reserve(idx, 0);
  }
  // Returns the list as it stands, possibly with deleted entries; lookup() filters a dirty one
  // first.
  Vec& operator[](const Idx& idx) { return occs[idx]; }
  Vec& lookup(const Idx& idx) {
    if (dirty[idx]) clean(idx);
    return occs[idx];
  }

  void cleanAll() {
    for (int i = 0; i < dirties.size(); i++)
      // Dirties may contain duplicates, so the flag is checked here.
      if (dirty[dirties[i]]) clean(dirties[i]);
    dirties.clear();
  }
  void clean(const Idx& idx) {
    Vec& v = occs[idx];
    int i, j;
    // Compacts in place and keeps the order: for A, deleted, B the loop ends with i = 3 and j = 2,
    // and one slot is cut off.
    for (i = j = 0; i < v.size(); i++)
      if (!deleted(v[i])) v[j++] = v[i];
    v.shrink(i - j);
    // Only the flag is reset; idx stays in dirties, so a later smudge() can add it a second time
    // before cleanAll() runs.
    dirty[idx] = 0;
  }
  void smudge(const Idx& idx) {
    if (dirty[idx] == 0) {
      dirty[idx] = 1;
      dirties.push(idx);
    }
  }
  void clear(bool free = true) {
    occs.clear(free);
    dirty.clear(free);
    dirties.clear(free);
  }
};

}  // namespace Cdcl

#endif
