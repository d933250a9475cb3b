#include "ic3smt/core/Common.h"

#include <iomanip>
#include <sstream>

#include "smtsolver/foundation/System.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

const Term_* lit_term(brox::TermManager* tm, TheoryLit l) {
  return l.negative() ? tm->make_not(l.atom()) : l.atom();
}

void add_stat(StatList& stats, const std::string& name, double value) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(3) << value;
  stats.emplace_back(name, out.str());
}

void add_stat(StatList& stats, const std::string& name, uint64_t value) {
  stats.emplace_back(name, std::to_string(value));
}

TimeAccumulator::TimeAccumulator(double& target) : target(target), start(get_cpu_time_sec()) {}

TimeAccumulator::~TimeAccumulator() {
  target += get_cpu_time_sec() - start;
}

}  // namespace brox::ic3
