// Circuits stating that at most, or at least, k of a list of AIG literals
// are true: a counter of ripple-carry adders with a comparator, or a
// cardinality network of odd-even merges that keeps only the outputs it needs.
#ifndef QUORVEX_CARDINALITY_H
#define QUORVEX_CARDINALITY_H

#include <cstdint>
#include <vector>

#include "quorvex/AigManager.h"

namespace quorvex {

class Model;

// Sets entry i of number to bit i of value, for every entry (least
// significant first); the list keeps its length.
void make_number(AigManager* mgr, uint64_t value, std::vector<literal>& number);
// Width of a counter for the list's length: 1 for 0 or 1 literal, else
// floor(log2 n) + 1.
unsigned get_atmost_num_bits(const std::vector<literal>& lits);
// True when the count of true literals of lits (non-empty) is at most the
// base-2 bound (non-empty), counted modulo 2 to the bound's width.
literal make_atmost(Model* model, const std::vector<literal>& lits,
                    const std::vector<literal>& bound);
literal make_atmost(Model* model, const std::vector<literal>& lits, uint64_t k, bool use_adder);
literal make_atleast(Model* model, const std::vector<literal>& lits, uint64_t k, bool use_adder);

}  // namespace quorvex

#endif
