// The kyv components the refinement tests share.
#ifndef TESTS_UNIT_TESK_CORE_REFINEMENT_SPECS_H
#define TESTS_UNIT_TESK_CORE_REFINEMENT_SPECS_H

#include <string>

// Relay promises its guarantee once its input holds in the future.
inline std::string relay_component(const std::string& guarantee = "always (i & o)") {
  return R"(COMPONENT Relay
  INTERFACE
    INPUT PORT i: boolean;
    OUTPUT PORT o: boolean;
    CONTRACT k
      assume: in the future i;
      guarantee: )" +
         guarantee + ";\n";
}

// Pair's contract k is refined by the k of a Relay instance named sub.
inline std::string pair_component(const std::string& sub) {
  return R"(COMPONENT Pair
  INTERFACE
    INPUT PORT i: boolean;
    OUTPUT PORT o: boolean;
    CONTRACT k
      assume: always i;
      guarantee: always o;
  REFINEMENT
    SUB )" +
         sub + " : Relay;\n    CONNECTION " + sub + ".i := i;\n    CONNECTION o := " + sub +
         ".o;\n    CONTRACT k REFINEDBY " + sub + ".k;\n";
}

#endif
