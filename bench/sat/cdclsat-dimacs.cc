// Solves a DIMACS CNF file through the flat interface of the CDCL solver.
//
//   cdclsat-dimacs [--proof] FILE
//
// Prints "s SATISFIABLE" with "v" model lines (exit 10) or
// "s UNSATISFIABLE" (exit 20). With --proof the proof-logging solver is used
// and every refutation is checked by an independent resolution checker; a
// wrong model or a failed check prints a "c" line and exits with 1.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ResolutionCheck.h"
#include "cdclsat/CdclSat.h"

namespace {

bool readDimacs(const char* path, satcheck::Cnf& cnf, int& nVars) {
  FILE* in = fopen(path, "r");
  if (in == nullptr) return false;
  nVars = 0;
  std::vector<int> clause;
  int c;
  while ((c = fgetc(in)) != EOF) {
    if (isspace(c)) continue;
    if (c == 'c' || c == '%') {
      while (c != EOF && c != '\n') c = fgetc(in);
      continue;
    }
    if (c == 'p') {
      int clauses;
      if (fscanf(in, " cnf %d %d", &nVars, &clauses) != 2) {
        fclose(in);
        return false;
      }
      continue;
    }
    ungetc(c, in);
    int lit;
    if (fscanf(in, "%d", &lit) != 1) {
      fclose(in);
      return false;
    }
    if (lit == 0) {
      cnf.push_back(clause);
      clause.clear();
    } else {
      clause.push_back(lit);
      if (std::abs(lit) > nVars) nVars = std::abs(lit);
    }
  }
  fclose(in);
  if (!clause.empty()) cnf.push_back(clause);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool proof = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--proof") == 0)
      proof = true;
    else if (path == nullptr)
      path = argv[i];
    else
      path = "";
  }
  if (path == nullptr || *path == '\0') {
    fprintf(stderr, "usage: %s [--proof] FILE\n", argv[0]);
    return 1;
  }

  satcheck::Cnf cnf;
  int nVars;
  if (!readDimacs(path, cnf, nVars)) {
    fprintf(stderr, "cannot read DIMACS file %s\n", path);
    return 1;
  }

  CdclSat_ptr s = CdclSat_CreateExt(proof ? 1 : 0);
  for (int v = 0; v < nVars; v++) CdclSat_New_Variable(s);
  for (auto& c : cnf)
    if (!CdclSat_Add_Clause(s, c.data(), int(c.size()))) break;

  int result = CdclSat_Solve(s);
  int status;
  if (result == 1) {
    std::string error = satcheck::checkModel(s, cnf);
    if (!error.empty()) {
      printf("c wrong model: %s\n", error.c_str());
      CdclSat_Delete(s);
      return 1;
    }
    printf("s SATISFIABLE\n");
    std::string line = "v";
    for (int v = 1; v <= nVars; v++) {
      std::string lit = " " + std::to_string(CdclSat_Get_Value(s, v) == 1 ? v : -v);
      if (line.size() + lit.size() > 78) {
        printf("%s\n", line.c_str());
        line = "v";
      }
      line += lit;
    }
    printf("%s 0\n", line.c_str());
    status = 10;
  } else {
    if (proof) {
      satcheck::ProofStats stats;
      std::string error = satcheck::checkRefutation(s, cnf, {}, &stats);
      if (!error.empty()) {
        printf("c proof check failed: %s\n", error.c_str());
        CdclSat_Delete(s);
        return 1;
      }
      printf("c proof checked: %ld nodes, %ld leaves, %ld resolution steps\n", stats.nodes,
             stats.leaves, stats.steps);
    }
    printf("s UNSATISFIABLE\n");
    status = 20;
  }
  CdclSat_Delete(s);
  return status;
}
