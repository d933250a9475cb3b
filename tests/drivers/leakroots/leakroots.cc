// A heap block kept, until the leak check at exit, only by one kind of
// root (argv[1]), or lost ("leak"). Run by run-leakroots.py: every kept
// block must pass the check and the lost one must be reported.
#include <pthread.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <string>

namespace {

// Enough checked arithmetic that the sanitizer's records of it fill whole
// pages beside the globals below.
#define ROOTS_R4(x) x x x x
#define ROOTS_R64(x) ROOTS_R4(ROOTS_R4(ROOTS_R4(x)))
#define ROOTS_R1024(x) ROOTS_R4(ROOTS_R4(ROOTS_R64(x)))
int checked_sum(const int* v, int n) {
  int s = 0;
  int i = 0;
  ROOTS_R1024(s += v[i++ % n];)
  return s;
}

int marker;
void* data_root = &marker;  // initialised: .data
void* bss_root;             // zero: .bss
thread_local void* tls_root;

void* block(size_t n) {
  void* p = malloc(n);
  memset(p, 0x5a, n);
  return p;
}

// The one pointer to the block goes with this frame.
__attribute__((noinline)) void leak_one() {
  void* volatile p = block(48);
  (void)p;
}

struct Facet : std::ctype<char> {};

}  // namespace

int main(int argc, char** argv) {
#ifndef __SANITIZE_ADDRESS__
  puts("not a sanitizer build");
  return 77;
#endif
  if (argc != 2) return 2;
  const std::string kind = argv[1];
  int v[3] = {1, 2, 3};
  if (checked_sum(v, 3) != 2047) return 3;
  if (kind == "data") {
    data_root = block(32);
  } else if (kind == "bss") {
    bss_root = block(32);
  } else if (kind == "tls") {
    tls_root = block(32);
  } else if (kind == "libc") {
    // stdout's buffer, known only to the C library.
    setvbuf(stdout, static_cast<char*>(block(4096)), _IOFBF, 4096);
  } else if (kind == "libstdc++") {
    // A facet of the global locale, known only to the C++ library.
    std::locale::global(std::locale(std::locale::classic(), new Facet));
  } else if (kind == "stack") {
    void* volatile p = block(32);
    exit(p != nullptr ? 0 : 1);
  } else if (kind == "leak") {
    leak_one();
  } else {
    return 2;
  }
  return 0;
}
