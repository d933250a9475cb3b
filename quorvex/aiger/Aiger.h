// In-memory and-inverter graph circuits in the AIGER format (version 1.9:
// latches with reset values, bad-state, constraint, justice and fairness
// sections), read and written in the ASCII ("aag") and binary ("aig") forms.
// AIGER literals: variable v is 2v, its negation 2v + 1; 0 is false, 1 true.
#ifndef QUORVEX_AIGER_AIGER_H
#define QUORVEX_AIGER_AIGER_H

#include <cstdio>
#include <string>
#include <vector>

namespace quorvex {

struct aiger_symbol {
  unsigned lit = 0;
  unsigned next = 0;           // latches: next-state literal
  unsigned reset = 0;          // latches: 0, 1, or the latch literal (uninitialised)
  std::vector<unsigned> lits;  // justice: the literals of the property
  std::string name;
};

struct aiger_and {
  unsigned lhs;
  unsigned rhs0;
  unsigned rhs1;
};

struct aiger {
  unsigned maxvar = 0;
  std::vector<aiger_symbol> inputs, latches, outputs, bad, constraints, justice, fairness;
  std::vector<aiger_and> ands;
  std::vector<std::string> comments;
  // Index + 1 of the AND gate defining each variable (0: none), kept in step
  // with ands.
  std::vector<unsigned> and_of_var;
  std::string error;
};

enum aiger_mode { aiger_binary_mode = 0, aiger_ascii_mode = 1 };

aiger* aiger_init();
void aiger_reset(aiger* a);

void aiger_add_input(aiger* a, unsigned lit, const char* name);
void aiger_add_latch(aiger* a, unsigned lit, unsigned next, const char* name);
void aiger_add_reset(aiger* a, unsigned lit, unsigned reset);
void aiger_add_output(aiger* a, unsigned lit, const char* name);
void aiger_add_bad(aiger* a, unsigned lit, const char* name);
void aiger_add_constraint(aiger* a, unsigned lit, const char* name);
void aiger_add_justice(aiger* a, unsigned size, const unsigned* lits, const char* name);
void aiger_add_fairness(aiger* a, unsigned lit, const char* name);
void aiger_add_and(aiger* a, unsigned lhs, unsigned rhs0, unsigned rhs1);
void aiger_add_comment(aiger* a, const char* text);

// The gate whose output is the literal's variable, or null.
const aiger_and* aiger_is_and(const aiger* a, unsigned lit);
// The name of the input, latch or output with that literal, or null.
const char* aiger_get_symbol(const aiger* a, unsigned lit);

// Consistency: literal ranges, single definitions, reset values, defined
// uses and acyclic gates. Null when consistent, else the reason.
const char* aiger_check(aiger* a);
// Canonical order: inputs 2, 4, ..., then latches, then gates, each gate's
// output above its inputs (rhs0 >= rhs1) — what the binary form needs.
bool aiger_is_reencoded(const aiger* a);
// The circuit renumbered into canonical order (names, sections and comments
// kept; each gate's inputs swapped where needed). False when a gate or a
// section uses a variable nothing defines, or a gate depends on itself.
bool aiger_reencode(const aiger* a, aiger* out);
// One mark per variable (0..maxvar) of the cone of the circuit's outputs and
// properties; every variable is marked.
std::vector<unsigned char> aiger_coi(const aiger* a);

// Reading: null on success, else an error text kept in the record. The
// record is cleared first.
const char* aiger_read_from_string(aiger* a, const std::string& text);
const char* aiger_read_from_file(aiger* a, FILE* file);
const char* aiger_open_and_read_from_file(aiger* a, const char* path);

// Writing: true on success. A circuit not in canonical order is written in
// binary form renumbered (aiger_reencode).
bool aiger_write_to_string(const aiger* a, aiger_mode mode, std::string& out);
bool aiger_write_to_file(const aiger* a, aiger_mode mode, FILE* file);
bool aiger_open_and_write_to_file(const aiger* a, const char* path);

}  // namespace quorvex

#endif
