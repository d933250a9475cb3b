// The text a test's scratch stream received since it was last drained.
#ifndef TESTS_UNIT_DRAIN_STREAM_H
#define TESTS_UNIT_DRAIN_STREAM_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// Reads what was written to `file` and empties it for the next call.
inline std::string drain_stream(FILE* file) {
  fflush(file);
  rewind(file);
  std::string text;
  for (int c; (c = fgetc(file)) != EOF;) text += static_cast<char>(c);
  rewind(file);
  EXPECT_EQ(ftruncate(fileno(file), 0), 0);
  return text;
}

#endif
