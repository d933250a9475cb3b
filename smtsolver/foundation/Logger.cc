/*
 * Keeps the set of enabled section names and closes logging statements. The set owns a heap copy
 * of each name, released on removal or destruction. The closing markers reset level and
 * suppression, so the next statement starts afresh.
 */
#include "smtsolver/foundation/Logger.h"

#include <cstdlib>

namespace brox {

Logger::~Logger() {
  for (const char* name : sections) std::free(const_cast<char*>(name));
}

void Logger::enable_section(const char* name) {
  if (sections.contains(name)) return;
  const size_t len = std::strlen(name) + 1;
  char* copy = static_cast<char*>(std::malloc(len));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, name, len);
  sections.insert(copy);
}

void Logger::disable_section(const char* name) {
  auto it = sections.find(name);
  if (it == sections.end()) return;
  // The pointer is saved and erased from the set before its text is freed, so the set never holds
  // a dangling name.
  char* copy = const_cast<char*>(*it);
  sections.erase(it);
  std::free(copy);
}

bool Logger::section_enabled(const char* name) const {
  return all_sections || name[0] == '\0' || sections.contains(name);
}

Logger& Logger::operator<<(const EndLog&) {
  if (printable()) {
    *out << std::endl;
    if (progress) pending_cr = true;
  }
  level = 0;
  suppressed = false;
  return *this;
}

Logger& Logger::operator<<(const FlushLog&) {
  if (printable()) out->flush();
  level = 0;
  suppressed = false;
  return *this;
}

Logger& Logger::operator<<(const TTYLog&) {
  // Level -1 makes printable() false, and loglevel leaves a negative level alone, so the statement
  // stays silent until endlog or flushlog.
  if (!is_terminal(*out)) level = -1;
  return *this;
}

void Logger::show_interactive_progress() {
  if (!progress || !is_terminal(*out)) return;
  *out << "\r" << spinner[spinner_pos];
  ++spinner_pos;
  out->flush();
  if (spinner_pos == 4) spinner_pos = 0;
}

}  // namespace brox
