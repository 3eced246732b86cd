// Startup configuration capture and joining through the system shell.
//
// The shell's path and the reference file of an empty configuration are settings of the
// build (ACFG_QEL_PATH, ACFG_EMPTY_CFG_PATH), never of the environment, so no caller can
// make the library run a program of its choosing.
#include "acfg/startup.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/sysm.h"
#include "startup/shell_command.h"
#include "trace/diag.h"

namespace acfg {
namespace {

constexpr const char *kSavedCfgName = "system.cfg";
constexpr const char *kShowStartupCfg = "show  startup-config";
constexpr const char *kShowStartupCfgVdcAll = "show  startup-config vdc-all";
// Output option of the shell's -q: configuration text of the startup configuration.
constexpr long kQelOutputOption = 2056;
constexpr uint32_t kStartupDirKind = 2;

using CommandBuffer = std::array<char, ACFG_CMDLINE_MAX + 1>;

// The path of a list node, read no further than its field.
std::string_view node_path(const acfg_cfg_file_node &node) {
  return {node.path, strnlen(node.path, sizeof node.path)};
}

// Frees node and every node after it.
void free_nodes(acfg_cfg_file_node *node) {
  while (node != nullptr) {
    acfg_cfg_file_node *const next = node->next;
    std::free(node);
    node = next;
  }
}

// The virtual device context of the process: NODMAN_VDC_ID as a decimal number, else 1.
long vdc_id() {
  const char *const value = std::getenv(ACFG_VDC_ID_ENV);
  if (value == nullptr) return 1;
  // atoi's reading, without its undefined behaviour for out-of-range values.
  const long id = std::strtol(value, nullptr, 10);
  return id < INT_MIN ? INT_MIN : id > INT_MAX ? INT_MAX : id;
}

}  // namespace
}  // namespace acfg

uint32_t acfg_cat_file(const char *out_path, const char *first_path, acfg_cfg_file_node *list,
                       uint8_t verbose) {
  acfg::CommandBuffer buffer;
  acfg::ShellCommand command(buffer);
  // "--" ends cat's options: a relative path that begins with "-" names a file.
  if (first_path != nullptr) command.text("cat -- ").word(first_path);

  unsigned joined = 0;
  acfg_cfg_file_node *node = list;
  for (; node != nullptr; node = node->next) {
    if (node->valid == 0) continue;
    if (++joined > ACFG_CAT_FILES_MAX) {
      acfg::diag_out("Too many Startup config files\n");
      break;
    }
    command.text(" ").word(acfg::node_path(*node));
  }
  // The list is the caller's hand-over: every node goes, the unjoined ones too.
  acfg::free_nodes(list);

  if (out_path == nullptr || first_path == nullptr) return 0;
  command.text(" > ").word(out_path);
  acfg::run_shell_command(command, "Executing command: ", verbose != 0);
  return 0;
}

uint32_t acfg_startup_cfg_get_vdcall(const char *out_path, uint8_t verbose) {
  if (out_path == nullptr) return 0;
  acfg::CommandBuffer buffer;
  acfg::ShellCommand command(buffer);
  command.word(ACFG_QEL_PATH).text(" -c ").word(acfg::kShowStartupCfgVdcAll);
  command.text(" > ").word(out_path);
  acfg::run_shell_command(command, "command executed is ", verbose != 0);
  return 0;
}

uint32_t acfg_startup_cfg_get(void *sysm_handle, const char *out_path, uint8_t verbose) {
  if (out_path == nullptr) return ACFG_E_INVALID;
  const long vdc = acfg::vdc_id();

  const char *const dir = sysm_dir_get(sysm_handle, acfg::kStartupDirKind, 0);
  if (dir == nullptr) return 0;
  char saved_cfg[PATH_MAX];
  const int length = std::snprintf(saved_cfg, sizeof saved_cfg, "%s/%s", dir, acfg::kSavedCfgName);
  if (length < 0 || static_cast<size_t>(length) >= sizeof saved_cfg) return ACFG_E_TOO_LONG;
  struct stat info;
  if (stat(saved_cfg, &info) != 0) return ACFG_E_NO_SAVED_CFG;

  acfg::CommandBuffer buffer;
  acfg::ShellCommand command(buffer);
  command.word(ACFG_QEL_PATH).text(" -i ").number(vdc);
  command.text(" -c ").word(acfg::kShowStartupCfg);
  command.text(" -q ").number(acfg::kQelOutputOption);
  command.text(" > ").word(out_path);
  const auto status = acfg::run_shell_command(command, "command executed is ", verbose != 0);
  if (!status) return ACFG_E_TOO_LONG;
  return acfg::shell_exited_cleanly(*status) ? 0 : ACFG_E_SHELL;
}

int acfg_is_ascii_cfg_file_empty(const char *path) {
  if (path == nullptr) return 0;
  std::array<char, ACFG_DIFF_CMDLINE_MAX + 1> buffer;
  acfg::ShellCommand command(buffer);
  command.text("diff -- ").word(ACFG_EMPTY_CFG_PATH).text(" ").word(path);
  command.text(" > /dev/null 2>&1");
  const auto status = acfg::run_shell_command(command, "", false);
  return status && *status == 0 ? 1 : 0;
}
