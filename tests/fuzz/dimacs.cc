// Fuzz target: DIMACS CNF text through the reader and, for small formulas,
// both kinds of solver: the answers must agree and each is checked (model
// evaluated, refutation replayed by the resolution checker).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Dimacs.h"
#include "ResolutionCheck.h"
#include "cdclsat/CdclSat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  satcheck::DimacsCnf cnf;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!satcheck::parseDimacs(text, cnf, false).empty()) return 0;
  if (cnf.nVars > 200 || cnf.clauses.size() > 2000) return 0;
  int answer[2];
  for (int proof = 0; proof < 2; proof++) {
    CdclSat_ptr s = CdclSat_CreateExt(proof);
    for (int v = 0; v < cnf.nVars; v++) CdclSat_New_Variable(s);
    for (auto& c : cnf.clauses)
      if (CdclSat_Add_Clause(s, c.data(), int(c.size())) < 0) abort();
    answer[proof] = CdclSat_Solve(s);
    std::string error = answer[proof] == 1 ? satcheck::checkModel(s, cnf.clauses)
                        : proof            ? satcheck::checkRefutation(s, cnf.clauses, {})
                                           : "";
    CdclSat_Delete(s);
    if (!error.empty()) abort();
  }
  if (answer[0] != answer[1]) abort();
  return 0;
}
