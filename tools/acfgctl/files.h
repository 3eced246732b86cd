// Whole-file reads and writes for captures, failing with Exit::file and the reason.
#ifndef ACFGCTL_FILES_H
#define ACFGCTL_FILES_H

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace acfgctl {

// The file's bytes. Files larger than any answer can be are refused unread.
std::vector<uint8_t> read_file(const std::string &path);

// Replaces the file's content with bytes.
void write_file(const std::string &path, std::span<const uint8_t> bytes);

}  // namespace acfgctl

#endif
