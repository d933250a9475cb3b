/*
 * Reports on the running process and its machine: CPU time from getrusage, memory figures from
 * /proc, local time, and whether a stream is a terminal. It also builds the program's identity
 * strings. The two process memory figures share one path: read_statm fetches the line, statm_field
 * picks page counts from it and page_size turns them into bytes. A memory figure that cannot be
 * read comes out as 0.
 */
#include "smtsolver/foundation/System.h"

#include <gmp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "smtsolver/foundation/FileStream.h"

// The revision may be given by the build; without one the line keeps its
// fixed shape with a zero identifier.
#ifndef BROX_REVISION
#define BROX_REVISION "000000000000"
#endif

namespace brox {

std::string program_name() {
  return "Quendle5";
}

std::string program_version() {
  std::ostringstream out;
  // __DATE__ is "Mmm dd yyyy" with a space before a single-digit day.
  out << program_name() << " version " << BROX_REVISION << " (" << __DATE__ << " " << __TIME__
      << ", gmp " << __GNU_MP_VERSION << "." << __GNU_MP_VERSION_MINOR << "."
      << __GNU_MP_VERSION_PATCHLEVEL << ", ";
#if defined(__clang__)
  out << "clang " << __clang_major__ << "." << __clang_minor__ << "." << __clang_patchlevel__;
#elif defined(__GNUC__)
  out << "gcc " << __GNUC__ << "." << __GNUC_MINOR__ << "." << __GNUC_PATCHLEVEL__;
#else
  out << "unknown";
#endif
  out << (sizeof(void*) == 8 ? ", 64-bit" : ", 32-bit") << ")";
  return out.str();
}

std::string program_authors() {
  return "The Quendle5 developers of the tesk project\n";
}

std::string program_license() {
  return "Copyright (c) the Quendle5 developers. All rights reserved.\n"
         "Quendle5 is part of tesk and may be used only under the terms\n"
         "under which tesk is distributed.\n";
}

double get_cpu_time_sec() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  // Microseconds are scaled to seconds: 2 s and 500000 us give 2.5.
  const double user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1000000.0;
  const double sys = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1000000.0;
  return user + sys;
}

namespace {

// The first line of the process's statm file, or empty when unreadable.
std::string read_statm() {
  char path[64];
  snprintf(path, sizeof(path), "/proc/%d/statm", static_cast<int>(getpid()));
  FILE* f = fopen(path, "r");
  if (f == nullptr) return std::string();
  char buf[1024];
  // One byte is held back for the terminator. A read that delivers nothing gives an empty string,
  // which the callers treat like a missing file.
  const size_t n = fread(buf, 1, sizeof(buf) - 1, f);
  fclose(f);
  buf[n] = '\0';
  return std::string(buf);
}

// The number after `spaces` single spaces of the line; 0 when there is none.
size_t statm_field(const std::string& line, int spaces) {
  // In "900 300 120 40", two spaces skip 900 and 300, and strtoull reads 120 and stops at the next
  // space.
  size_t pos = 0;
  for (int i = 0; i < spaces; ++i) {
    pos = line.find(' ', pos);
    if (pos == std::string::npos) return 0;
    ++pos;
  }
  return static_cast<size_t>(strtoull(line.c_str() + pos, nullptr, 10));
}

size_t page_size() {
  const long size = sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<size_t>(size) : 0;
}

}  // namespace

size_t get_mem_used_bytes() {
  const std::string line = read_statm();
  if (line.empty()) return 0;
  // Field 1 is the resident set, counted in pages.
  return statm_field(line, 1) * page_size();
}

size_t get_mem_allocated_bytes() {
  const std::string line = read_statm();
  if (line.empty()) return 0;
  // Fields 0, 2 and 3 are the total, shared and text page counts: 900, 120 and 40 leave 740 pages.
  const size_t total = statm_field(line, 0);
  const size_t shared = statm_field(line, 2);
  const size_t text = statm_field(line, 3);
  // Guards against a torn read making the difference wrap around.
  if (shared + text > total) return 0;
  return (total - shared - text) * page_size();
}

size_t get_total_system_memory_bytes() {
  FILE* f = fopen("/proc/meminfo", "r");
  if (f == nullptr) return 0;
  unsigned long kb = 0;
  // fscanf returns the number of converted items, so 1 means the figure was read.
  const int matched = fscanf(f, "MemTotal: %lu kB", &kb);
  fclose(f);
  return matched == 1 ? static_cast<size_t>(kb) * 1024 : 0;
}

tm get_local_time(const time_t* t) {
  tm result{};
  // localtime_r writes into result, not into the static buffer that calls of localtime share.
  if (localtime_r(t, &result) == nullptr) return tm{};
  return result;
}

namespace {

bool file_is_terminal(FILE* file) {
  if (file == nullptr) return false;
  const int fd = fileno(file);
  return fd >= 0 && isatty(fd) == 1;
}

}  // namespace

bool is_terminal(const std::istream& in) {
  // A stream over another kind of buffer, a string stream's for example, gives null here and is
  // reported as no terminal.
  const auto* buf = dynamic_cast<const file_inbuf*>(in.rdbuf());
  return buf != nullptr && file_is_terminal(buf->get_file());
}

bool is_terminal(const std::ostream& out) {
  const auto* buf = dynamic_cast<const file_outbuf*>(out.rdbuf());
  return buf != nullptr && file_is_terminal(buf->get_file());
}

}  // namespace brox
