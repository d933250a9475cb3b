// Entry point of tesk. Until the command shell is in place it only knows its
// usage line.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "-help") == 0) {
      fprintf(stderr, "Usage:  %s [-h | -help] [options]* [input_file]\n", "tesk");
      return 2;
    }
  }
  printf("tesk %s\n", TESK_VERSION);
  return 0;
}
