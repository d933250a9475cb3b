// Process-level services shared by the solver, its IC3 engine and the
// optimisation layer: identity, CPU time, memory figures, local time and the
// terminal test.
#ifndef SMTSOLVER_FOUNDATION_SYSTEM_H
#define SMTSOLVER_FOUNDATION_SYSTEM_H

#include <cstddef>
#include <ctime>
#include <istream>
#include <ostream>
#include <string>

namespace brox {

std::string program_name();
std::string program_version();
std::string program_authors();
std::string program_license();

double get_cpu_time_sec();
size_t get_mem_used_bytes();
size_t get_mem_allocated_bytes();
size_t get_total_system_memory_bytes();

tm get_local_time(const time_t* t);

bool is_terminal(const std::istream& in);
bool is_terminal(const std::ostream& out);

}  // namespace brox

#endif
