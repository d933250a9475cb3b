// Reads an SMT-LIB 2 script with simplification on, then prints every
// assertion as one expression; reports the processor seconds of each phase
// (on a shared machine wall-clock time mostly measures the other jobs).
//
//   smt2-parse FILE     prints "assertions N read S print S"
#include <time.h>

#include <fstream>
#include <iostream>

#include "smtsolver/operations/StdTermSimplifier.h"
#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace {

// Swallows output while counting it, so that printing is measured without
// the file system.
class CountingBuf : public std::streambuf {
 public:
  size_t count = 0;

 protected:
  int overflow(int c) override {
    ++count;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<size_t>(n);
    return n;
  }
};

double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: smt2-parse FILE\n";
    return 2;
  }
  try {
    brox::TermManager tm;
    brox::StdTermSimplifier simpl(&tm);
    tm.simplifier = &simpl;
    tm.simplify_enabled = true;
    std::ifstream in(argv[1]);
    if (!in) throw brox::Exception(std::string("cannot open ") + argv[1]);
    const double start = cpu_seconds();
    brox::SmtLib2Parser reader(&tm);
    const brox::TermList terms = reader.parse_list(in);
    const double read = cpu_seconds() - start;
    const double print_start = cpu_seconds();
    CountingBuf sink;
    std::ostream out(&sink);
    brox::SmtLib2TermPrinter printer(&tm, nullptr, "", "", true);
    for (const brox::Term_* t : terms) printer.print_atom(out, t, true);
    const double print = cpu_seconds() - print_start;
    std::cout << "assertions " << terms.size() << " read " << read << " print " << print
              << " bytes " << sink.count << "\n";
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
