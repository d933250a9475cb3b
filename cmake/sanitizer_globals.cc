// Linked into every executable of the gcc sanitizer tree (CMakeLists.txt).
//
// gcc gives the address sanitizer's redzones and records not only to the
// program's globals but also to the undefined-behaviour sanitizer's own
// data: a record per check site and per type it names, 95% of the
// 300,000 globals an executable registers. Registering them costs every
// process some 40 ms of its start (a list node each, page by page) and
// exit, more than many tests take. Nothing but the sanitizer runtime
// reads that data, so these globals skip the registration, and they and
// their redzones are poisoned directly instead, a run of them at a time:
// every byte that was poisoned still is, and an access there still stops
// the process (reported as use-after-poison). The program's own globals
// register as before.
//
// The leak check at exit takes every writable segment of every module as
// a root and looks up each word of it that could be a pointer, and most
// of this executable's writable data (78 MB of tesk's) is that sanitizer
// data and the compiler's tables of globals, which point at code, names
// and globals but never at the heap. While the leak check runs, the
// executable's data segment is a root region instead of a segment to
// scan, and the whole pages of that data are unreadable, which a root
// region's scan skips: the program's data and every other module are
// scanned as before. Fewer roots could only make more reports, never
// fewer (tests/drivers/leakroots).

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The record the instrumentation emits for each global (the runtime's
// interface since gcc 7).
struct AsanGlobal {
  uintptr_t beg;
  uintptr_t size;
  uintptr_t size_with_redzone;
  const char* name;
  const char* module_name;
  uintptr_t has_dynamic_init;
  void* location;
  uintptr_t odr_indicator;
};

using Registration = void (*)(AsanGlobal*, uintptr_t);

// The undefined-behaviour sanitizer's data: its check records and type
// descriptors, assembler-local names. Compared here, not by strncmp: the
// sanitizer's checking version of it would cost as much as the rest.
bool sanitizer_data(const AsanGlobal& g) {
  static constexpr char kPrefix[] = "*.Lubsan_";
  for (size_t i = 0; i + 1 < sizeof kPrefix; ++i) {
    if (g.name[i] != kPrefix[i]) return false;
  }
  return true;
}

Registration runtime(const char* name) {
  return reinterpret_cast<Registration>(dlsym(RTLD_NEXT, name));
}

// A growing array in pages of its own, outside the heap the leak check
// examines and usable from the first constructor on (zero-initialised).
template <typename T>
class MappedVector {
 public:
  // False where the memory could not be had.
  bool push_back(const T& x) {
    if (n_ == capacity_ && !grow()) return false;
    data_[n_++] = x;
    return true;
  }
  void pop_back() { --n_; }
  void resize(size_t n) { n_ = n; }
  T& operator[](size_t i) { return data_[i]; }
  T* begin() const { return data_; }
  T* end() const { return data_ + n_; }
  size_t size() const { return n_; }

 private:
  bool grow() {
    size_t capacity = capacity_ == 0 ? 4096 : 2 * capacity_;
    void* p = mmap(nullptr, capacity * sizeof(T), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    auto* data = static_cast<T*>(p);
    if (n_ > 0) memcpy(data, data_, n_ * sizeof(T));
    if (data_ != nullptr) munmap(data_, capacity_ * sizeof(T));
    data_ = data;
    capacity_ = capacity;
    return true;
  }

  T* data_ = nullptr;
  size_t n_ = 0;
  size_t capacity_ = 0;
};

struct Range {
  uintptr_t beg;
  uintptr_t end;
};

// Adds [beg, end) to `ranges`, extending one of its last few entries that
// it continues: the records of checks and those of types come in
// interleaved runs, each in address order.
template <size_t kRuns, typename Vector>
bool add_range(Vector& ranges, uintptr_t beg, uintptr_t end) {
  for (size_t i = ranges.size(); i > 0 && i + kRuns > ranges.size(); --i) {
    Range& last = ranges[i - 1];
    if (last.end == beg) {
      last.end = end;
      return true;
    }
    if (last.beg == end) {
      last.beg = beg;
      return true;
    }
  }
  return ranges.push_back(Range{beg, end});
}

// A few ranges at a time, handed on when full and at the end.
template <typename Flush>
class RangeBuffer {
 public:
  explicit RangeBuffer(Flush flush) : flush_(flush) {}
  ~RangeBuffer() {
    for (size_t i = 0; i < n_; ++i) flush_(data_[i]);
  }
  void add(uintptr_t beg, uintptr_t end) {
    if (add_range<kSize>(*this, beg, end)) return;
    flush_(data_[0]);
    memmove(data_, data_ + 1, (kSize - 1) * sizeof(Range));
    data_[kSize - 1] = Range{beg, end};
  }

  // For add_range.
  size_t size() const { return n_; }
  Range& operator[](size_t i) { return data_[i]; }
  bool push_back(const Range& r) {
    if (n_ == kSize) return false;
    data_[n_++] = r;
    return true;
  }

 private:
  static constexpr size_t kSize = 4;
  Flush flush_;
  Range data_[kSize];
  size_t n_ = 0;
};

// Address ranges that hold no pointer to the heap, to leave out of the
// leak check's roots; one that could not be kept is scanned as before.
MappedVector<Range> no_roots;

// Sorted and merged, for a walk in address order.
void normalize(MappedVector<Range>& ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.beg < b.beg; });
  size_t out = 0;
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (out > 0 && ranges[i].beg <= ranges[out - 1].end) {
      ranges[out - 1].end = std::max(ranges[out - 1].end, ranges[i].end);
    } else {
      ranges[out++] = ranges[i];
    }
  }
  ranges.resize(out);
}

// The runs of program globals each table handed to the registration, so
// that its unregistration, at exit, need not read every name again: a
// marker (count 0) for the table, then its runs.
struct Run {
  AsanGlobal* table;
  uintptr_t start;
  uintptr_t count;
};
MappedVector<Run> runs;

// Hands the runs of program globals in [globals, globals + n) to `real`,
// and each sanitizer datum to `skip`.
template <typename Real, typename Skip>
void split(AsanGlobal* globals, uintptr_t n, Real real, Skip skip) {
  // The names lie all over the program's constants: asked for ahead, they
  // come from memory side by side.
  constexpr uintptr_t kAhead = 16;
  for (uintptr_t i = 0; i < n && i < kAhead; ++i) __builtin_prefetch(globals[i].name);
  uintptr_t start = 0;
  for (uintptr_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(globals[i + kAhead].name);
    if (!sanitizer_data(globals[i])) continue;
    if (i > start) real(start, i - start);
    skip(globals[i]);
    start = i + 1;
  }
  if (n > start) real(start, n - start);
}

}  // namespace

extern "C" {

void __asan_init();
void __asan_poison_memory_region(void const volatile* addr, size_t size);
void __lsan_register_root_region(const void* p, size_t size);
void __lsan_unregister_root_region(const void* p, size_t size);

}  // extern "C"

namespace {

uintptr_t page_size() {
  return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
}

bool in_module(const dl_phdr_info& info, uintptr_t address) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    uintptr_t beg = info.dlpi_addr + ph.p_vaddr;
    if (address >= beg && address < beg + ph.p_memsz) return true;
  }
  return false;
}

// Sets or clears PF_W in the executable's loaded program header `ph`, which
// the leak check reads (through dl_iterate_phdr) to find the data to scan.
bool set_writable_flag(const dl_phdr_info& info, const ElfW(Phdr) * ph, bool writable) {
  uintptr_t page = reinterpret_cast<uintptr_t>(ph) & ~(page_size() - 1);
  void* p = reinterpret_cast<void*>(page);
  size_t length = reinterpret_cast<uintptr_t>(ph + 1) - page;
  // The headers lie in a loaded segment, whose protection is restored.
  int prot = PROT_READ;
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& seg = info.dlpi_phdr[i];
    uintptr_t beg = info.dlpi_addr + seg.p_vaddr;
    if (seg.p_type == PT_LOAD && page >= (beg & ~(page_size() - 1)) && page < beg + seg.p_memsz) {
      prot = ((seg.p_flags & PF_R) ? PROT_READ : 0) | ((seg.p_flags & PF_W) ? PROT_WRITE : 0) |
             ((seg.p_flags & PF_X) ? PROT_EXEC : 0);
    }
  }
  if (mprotect(p, length, PROT_READ | PROT_WRITE) != 0) return false;
  auto* header = const_cast<ElfW(Phdr)*>(ph);
  header->p_flags = writable ? (header->p_flags | PF_W) : (header->p_flags & ~PF_W);
  mprotect(p, length, prot);
  return true;
}

// The executable's segments that hold ranges of no_roots, while hidden.
struct Hidden {
  const ElfW(Phdr) * ph;
  uintptr_t beg;
  uintptr_t end;
};
Hidden hidden[8];
size_t n_hidden;

template <typename F>
void for_each_page_range(uintptr_t beg, uintptr_t end, F f) {
  const uintptr_t page = page_size();
  const Range* r = std::upper_bound(no_roots.begin(), no_roots.end(), beg,
                                    [](uintptr_t a, const Range& x) { return a < x.end; });
  for (; r != no_roots.end() && r->beg < end; ++r) {
    uintptr_t hole_beg = (std::max(r->beg, beg) + page - 1) & ~(page - 1);
    uintptr_t hole_end = std::min(r->end, end) & ~(page - 1);
    if (hole_beg < hole_end) f(reinterpret_cast<void*>(hole_beg), hole_end - hole_beg);
  }
}

// Each writable segment of the executable that holds such ranges becomes
// a root region in place of the leak check's own scan; the leak check
// scans only the readable parts of a root region, so the whole pages of
// the ranges become unreadable until it is done. What remains readable is
// the program's data and the pages the ranges share with it.
int hide_in_executable(dl_phdr_info* info, size_t, void*) {
  for (int i = 0; i < info->dlpi_phnum && n_hidden < sizeof hidden / sizeof hidden[0]; ++i) {
    const ElfW(Phdr)* ph = info->dlpi_phdr + i;
    if (ph->p_type != PT_LOAD || (ph->p_flags & PF_W) == 0 || ph->p_memsz == 0) continue;
    uintptr_t beg = info->dlpi_addr + ph->p_vaddr;
    uintptr_t end = beg + ph->p_memsz;
    const Range* r = std::upper_bound(no_roots.begin(), no_roots.end(), beg,
                                      [](uintptr_t a, const Range& x) { return a < x.end; });
    if (r == no_roots.end() || r->beg >= end) continue;
    if (!set_writable_flag(*info, ph, false)) continue;
    __lsan_register_root_region(reinterpret_cast<void*>(beg), end - beg);
    // A page that stays readable is scanned, as before.
    for_each_page_range(beg, end, [](void* p, size_t n) { mprotect(p, n, PROT_NONE); });
    hidden[n_hidden++] = Hidden{ph, beg, end};
  }
  return 1;  // the executable is the first module reported
}

int unhide_in_executable(dl_phdr_info* info, size_t, void*) {
  for (size_t i = 0; i < n_hidden; ++i) {
    const Hidden& h = hidden[i];
    for_each_page_range(h.beg, h.end,
                        [](void* p, size_t n) { mprotect(p, n, PROT_READ | PROT_WRITE); });
    __lsan_unregister_root_region(reinterpret_cast<void*>(h.beg), h.end - h.beg);
    set_writable_flag(*info, h.ph, true);
  }
  n_hidden = 0;
  return 1;
}

bool in_runtime(const void* address) {
  struct Query {
    uintptr_t address;
    bool found;
  } q{reinterpret_cast<uintptr_t>(address), false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* q = static_cast<Query*>(data);
        if (!in_module(*info, reinterpret_cast<uintptr_t>(&__asan_init))) return 0;
        q->found = in_module(*info, q->address);
        return 1;
      },
      &q);
  return q.found;
}

}  // namespace

extern "C" {

// The leak check at exit is a handler of the runtime's own, run by the
// runtime's destructor (__cxa_finalize of its handle) after the program's
// and every other library's destructors: the data is hidden just then,
// and visible again if the process goes on.
void __cxa_finalize(void* dso) {
  using Finalize = void (*)(void*);
  static const Finalize real = reinterpret_cast<Finalize>(dlsym(RTLD_NEXT, "__cxa_finalize"));
  const bool leak_check = dso != nullptr && in_runtime(dso);
  if (leak_check) {
    normalize(no_roots);
    dl_iterate_phdr(hide_in_executable, nullptr);
  }
  real(dso);
  if (leak_check) dl_iterate_phdr(unhide_in_executable, nullptr);
}

void __asan_register_globals(AsanGlobal* globals, uintptr_t n) {
  static const Registration real = runtime("__asan_register_globals");
  // The table itself: constants the runtime only reads.
  add_range<4>(no_roots, reinterpret_cast<uintptr_t>(globals),
               reinterpret_cast<uintptr_t>(globals + n));
  bool keep = runs.push_back(Run{globals, 0, 0});
  // The records themselves are poisoned with their redzones, a run at a
  // time: only the runtime, which is not instrumented, reads them.
  auto poison = [](const Range& r) {
    __asan_poison_memory_region(reinterpret_cast<void*>(r.beg), r.end - r.beg);
    add_range<4>(no_roots, r.beg, r.end);
  };
  RangeBuffer<decltype(poison)> poisoned(poison);
  split(
      globals, n,
      [&](uintptr_t start, uintptr_t count) {
        real(globals + start, count);
        keep = keep && runs.push_back(Run{globals, start, count});
      },
      [&](const AsanGlobal& g) { poisoned.add(g.beg, g.beg + g.size_with_redzone); });
  if (!keep) {
    while (runs.size() > 0 && runs.end()[-1].table == globals) runs.pop_back();
  }
}

void __asan_unregister_globals(AsanGlobal* globals, uintptr_t n) {
  static const Registration real = runtime("__asan_unregister_globals");
  // Tables go in the reverse order they came: this one's runs are last.
  size_t first = runs.size();
  while (first > 0 && runs[first - 1].table == globals && runs[first - 1].count > 0) --first;
  if (first > 0 && runs[first - 1].table == globals) {
    for (size_t i = first; i < runs.size(); ++i) real(globals + runs[i].start, runs[i].count);
    runs.resize(first - 1);
    return;
  }
  split(
      globals, n, [&](uintptr_t start, uintptr_t count) { real(globals + start, count); },
      [](const AsanGlobal&) {});
}

}  // extern "C"
