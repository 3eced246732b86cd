// Memory of the largest interface workloads: the peak resident size of a process that
// builds the tree and answers with it, the heap that the tree holds against the bytes of
// text it carries, and what the reuse cache (acfg/reuse.h) keeps of the tree once it is
// answered. Each workload runs in a process of its own, so that its peak is its own.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "acfg/encode.h"
#include "acfg/respond.h"
#include "acfg/reuse.h"
#include "fixtures.h"
#include "transport.h"
#include "workload.h"

namespace {

using namespace acfg_bench;

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"), or 0.
long status_kb(const char *field) {
  FILE *f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  long kb = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, field, n) == 0 && line[n] == ':')
      kb = std::strtol(line + n + 1, nullptr, 10);
  std::fclose(f);
  return kb;
}

// Blocks in use, those the allocator mapped on their own (large tables, buffers) included.
size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void measure(const Workload &w, TreeKind kind) {
  const long steps_peak_kb = status_kb("VmHWM");
  const size_t heap_before = heap_in_use();
  acfg_service_info *hdl = tree_build(w, kind);
  const size_t tree_bytes = heap_in_use() - heap_before;
  const uint64_t body = acfg_service_info_tlv_size_get(hdl) + 8ull;
  send_mode_set(SendMode::kDiscard);
  const uint32_t status = acfg_respond(hdl, local_handle(), local_request());
  send_mode_set(SendMode::kForward);
  const size_t kept_heap = heap_in_use() - heap_before;
  std::printf(
      "memory/%s%s: %u elements, %llu text bytes, body %llu bytes; tree %zu heap bytes "
      "(%.2f x text); peak RSS %.1f MB (%.1f MB before the tree was built); after the "
      "answer the reuse cache holds %zu bytes by its count, %zu heap bytes in all%s\n",
      w.name.c_str(), tree_kind_suffix(kind), w.elements,
      static_cast<unsigned long long>(w.text_bytes), static_cast<unsigned long long>(body),
      tree_bytes, static_cast<double>(tree_bytes) / static_cast<double>(w.text_bytes),
      status_kb("VmHWM") / 1024.0, steps_peak_kb / 1024.0, acfg_reuse_cache_bytes(), kept_heap,
      status == ACFG_OK ? "" : " (respond failed)");
}

}  // namespace

int main() {
  for (const TreeKind kind : tree_kinds())
    for (int which = 0; which < 2; ++which) {
      std::fflush(stdout);
      const pid_t child = fork();
      if (child == 0) {
        measure(which == 0 ? interfaces(10000, 5, 0) : interfaces(10000, 20, 200), kind);
        std::fflush(stdout);
        _exit(0);
      }
      int wstatus = 0;
      if (child < 0 || waitpid(child, &wstatus, 0) != child || !WIFEXITED(wstatus) ||
          WEXITSTATUS(wstatus) != 0)
        return 1;
    }
  return 0;
}
