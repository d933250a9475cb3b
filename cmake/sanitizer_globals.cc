// Linked into every executable of the gcc sanitizer tree (CMakeLists.txt).
//
// gcc gives the address sanitizer's redzones and records not only to the
// program's globals but also to the undefined-behaviour sanitizer's own
// data: a record per check site and per type it names, 95% of the
// 300,000 globals an executable registers. Registering them costs every
// process some 40 ms of its start (a list node each, page by page) and
// exit, more than many tests take. Nothing but the sanitizer runtime
// reads that data, so these globals skip the registration, and their
// redzones are poisoned directly instead: every byte that was poisoned
// still is, and an access there still stops the process (reported as
// use-after-poison). The program's own globals register as before.
//
// The leak check at exit takes every writable segment of every module as
// a root and looks up each word of it that could be a pointer, and most
// of this executable's writable data is that sanitizer data and the
// compiler's tables of globals, which hold pointers to code, names and
// globals but never to the heap. So the leak check's own scan of the
// modules is off (use_globals=0, below) and, just before it runs, every
// writable segment of every module is handed to it as a root region but
// for those two kinds of data and the runtime's own segments (its
// allocator's bookkeeping points at every block and would hide every
// leak; the leak check leaves it out as well). Fewer roots can only make
// more reports, never fewer.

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

struct Range {
  uintptr_t beg;
  uintptr_t end;
};

// Address ranges that hold no pointer to the heap, to leave out of the
// leak check's roots. Kept in pages of its own, outside the heap the
// leak check examines; a new range that continues the last one extends
// it, so a run of adjacent records takes one entry.
class Ranges {
 public:
  void add(uintptr_t beg, uintptr_t end) {
    // The records of a check and those of a type come in two interleaved
    // runs, each in address order.
    for (size_t i = n_; i > 0 && i + kRuns > n_; --i) {
      Range& last = data_[i - 1];
      if (last.end == beg) {
        last.end = end;
        return;
      }
      if (last.beg == end) {
        last.beg = beg;
        return;
      }
    }
    // One that cannot be kept is scanned as before.
    if (n_ == capacity_ && !grow()) return;
    data_[n_++] = Range{beg, end};
  }

  // Sorted and merged, for a walk in address order.
  void normalize() {
    std::sort(data_, data_ + n_, [](const Range& a, const Range& b) { return a.beg < b.beg; });
    size_t out = 0;
    for (size_t i = 0; i < n_; ++i) {
      if (out > 0 && data_[i].beg <= data_[out - 1].end) {
        data_[out - 1].end = std::max(data_[out - 1].end, data_[i].end);
      } else {
        data_[out++] = data_[i];
      }
    }
    n_ = out;
  }

  const Range* begin() const { return data_; }
  const Range* end() const { return data_ + n_; }
  size_t size() const { return n_; }

 private:
  static constexpr size_t kRuns = 4;

  bool grow() {
    size_t capacity = capacity_ == 0 ? 4096 : 2 * capacity_;
    void* p = mmap(nullptr, capacity * sizeof(Range), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    auto* data = static_cast<Range*>(p);
    if (n_ > 0) memcpy(data, data_, n_ * sizeof(Range));
    if (data_ != nullptr) munmap(data_, capacity_ * sizeof(Range));
    data_ = data;
    capacity_ = capacity;
    return true;
  }

  Range* data_ = nullptr;
  size_t n_ = 0;
  size_t capacity_ = 0;
};

// Zero-initialised, so usable from the first constructor on.
Ranges no_roots;

// Hands the runs of program globals in [globals, globals + n) to the
// runtime's function, and each sanitizer datum to skip.
template <typename Skip>
void split(AsanGlobal* globals, uintptr_t n, Registration real, Skip skip) {
  uintptr_t start = 0;
  for (uintptr_t i = 0; i < n; ++i) {
    if (!sanitizer_data(globals[i])) continue;
    if (i > start) real(globals + start, i - start);
    skip(globals[i]);
    start = i + 1;
  }
  if (n > start) real(globals + start, n - start);
}

}  // namespace

extern "C" {

void __asan_init();
void __asan_poison_memory_region(void const volatile* addr, size_t size);
void __lsan_register_root_region(const void* p, size_t size);
void __lsan_unregister_root_region(const void* p, size_t size);

}  // extern "C"

namespace {

uintptr_t page_size() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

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
bool set_writable_flag(const dl_phdr_info& info, const ElfW(Phdr)* ph, bool writable) {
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
  const ElfW(Phdr)* ph;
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
    no_roots.normalize();
    dl_iterate_phdr(hide_in_executable, nullptr);
  }
  real(dso);
  if (leak_check) dl_iterate_phdr(unhide_in_executable, nullptr);
}

void __asan_register_globals(AsanGlobal* globals, uintptr_t n) {
  static const Registration real = runtime("__asan_register_globals");
  // The table itself: constants the runtime only reads.
  no_roots.add(reinterpret_cast<uintptr_t>(globals), reinterpret_cast<uintptr_t>(globals + n));
  split(globals, n, real, [](const AsanGlobal& g) {
    __asan_poison_memory_region(reinterpret_cast<void*>(g.beg + g.size),
                                g.size_with_redzone - g.size);
    no_roots.add(g.beg, g.beg + g.size_with_redzone);
  });
}

void __asan_unregister_globals(AsanGlobal* globals, uintptr_t n) {
  static const Registration real = runtime("__asan_unregister_globals");
  split(globals, n, real, [](const AsanGlobal&) {});
}

}  // extern "C"
