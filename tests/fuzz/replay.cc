// Runs a fuzz target once on each file of the corpus directories (or files)
// given, so that the sanitizer build replays every seed and every input that
// ever crashed a reader, without libFuzzer.
//
//   fuzz-replay-<target> DIR|FILE ...
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool readFile(const std::string& path, std::string& bytes) {
  FILE* in = fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
  bool ok = !ferror(in);
  fclose(in);
  return ok;
}

void collect(const std::string& path, std::vector<std::string>& files) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    files.push_back(path);  // reported as unreadable below
    return;
  }
  if (!S_ISDIR(info.st_mode)) {
    files.push_back(path);
    return;
  }
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    files.push_back(path);
    return;
  }
  std::vector<std::string> entries;
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') entries.push_back(path + "/" + e->d_name);
  closedir(dir);
  std::sort(entries.begin(), entries.end());
  for (const std::string& e : entries) collect(e, files);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) collect(argv[i], files);
  if (files.empty()) {
    fprintf(stderr, "usage: %s DIR|FILE ...\n", argv[0]);
    return 2;
  }
  for (const std::string& file : files) {
    std::string bytes;
    if (!readFile(file, bytes)) {
      fprintf(stderr, "cannot read %s\n", file.c_str());
      return 2;
    }
    // The name goes out first, so a crash names its input.
    fprintf(stderr, "%s\n", file.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  fprintf(stderr, "replayed %zu inputs\n", files.size());
  return 0;
}
