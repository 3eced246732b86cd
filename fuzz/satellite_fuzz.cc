// The per-satellite split on an arbitrary configuration file: every associated satellite,
// then satellite 101 alone in append mode, into a scratch directory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "acfg/startup.h"

namespace {

// One scratch directory for the whole run, removed at exit.
struct Scratch {
  std::filesystem::path dir;
  std::filesystem::path source;
  Scratch() {
    char name[] = "/tmp/acfg-satellite-fuzz-XXXXXX";
    dir = mkdtemp(name);
    source = dir / "source.cfg";
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Scratch scratch;
  FILE *out = std::fopen(scratch.source.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  const std::string dst = (scratch.dir / "out").string();
  std::filesystem::create_directory(dst);
  acfg_parse_all_zeb_config(scratch.source.c_str(), dst.c_str(), ACFG_ZEB_WRITE_TRUNCATE);
  acfg_parse_zeb_config(101, scratch.source.c_str(), dst.c_str(), ACFG_ZEB_WRITE_APPEND);
  std::filesystem::remove_all(dst);
  return 0;
}
