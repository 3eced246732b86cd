// Text lines of an element, and the rounding of strings into 32-bit records.
#include <cstdio>
#include <cstring>

#include "acfg/elem.h"
#include "elem/elem_internal.h"
#include "elem/owned_ops.h"
#include "trace/trace.h"

namespace {

// A rollback line is the text behind "!#", cut to fit this buffer.
constexpr size_t kRollbackLine = 256;

// The buffer holds 255 characters and the terminator, so after "!#" at most 253 characters of str
// are kept and the rest is dropped silently.
struct RollbackLine {
  char text[kRollbackLine];
  explicit RollbackLine(const char *str) { std::snprintf(text, sizeof text, "!#%s", str); }
};

}  // namespace

uint32_t acfg_elem_str_add_indent_internal(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                           const char *str, uint32_t indent) {
  if (hdl == nullptr || str == nullptr) return ACFG_E_INVALID;
  uuid = acfg::effective_uuid(hdl, uuid);
  acfg_elem_info *elem = nullptr;
  const uint32_t status = acfg::elem_find_traced(hdl, uuid, elem_id, &elem);
  if (status != ACFG_OK) return status;
  if (acfg::owned::Elem *o = acfg::owned::of(elem)) {
    if (const uint32_t added = acfg::owned::text_add(*o, acfg::indent_blanks(indent), str);
        added != ACFG_OK)
      return added;
  } else {
    acfg::indent_append(elem->text, indent);
    g_string_append(elem->text, str);
  }
  acfg_trace("ACFG: Added(%s) to UUID:%d Elem:%d", str, uuid, elem_id);
  return ACFG_OK;
}

uint32_t acfg_elem_str_add_indent(acfg_service_info *hdl, uint32_t elem_id, const char *str,
                                  uint32_t indent) {
  return acfg_elem_str_add_indent_internal(hdl, 0, elem_id, str, indent);
}

uint32_t acfg_external_elem_str_add_indent(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                           const char *str, uint32_t indent) {
  return acfg_elem_str_add_indent_internal(hdl, uuid, elem_id, str, indent);
}

uint32_t acfg_elem_str_add(acfg_service_info *hdl, uint32_t elem_id, const char *str) {
  return acfg_elem_str_add_indent(hdl, elem_id, str, 0);
}

uint32_t acfg_external_elem_str_add(acfg_service_info *hdl, uint32_t uuid, uint32_t elem_id,
                                    const char *str) {
  return acfg_external_elem_str_add_indent(hdl, uuid, elem_id, str, 0);
}

uint32_t acfg_elem_rbk_str_add_indent(acfg_service_info *hdl, uint32_t elem_id, const char *str,
                                      uint32_t indent) {
  // Checked here because the line is formatted before the shared function makes its own null
  // check; a null hdl is still caught there.
  if (str == nullptr) return ACFG_E_INVALID;
  // A stack buffer is enough, since g_string_append copies the characters.
  const RollbackLine line(str);
  return acfg_elem_str_add_indent_internal(hdl, 0, elem_id, line.text, indent);
}

uint32_t acfg_elem_rbk_str_add(acfg_service_info *hdl, uint32_t elem_id, const char *str) {
  return acfg_elem_rbk_str_add_indent(hdl, elem_id, str, 0);
}

// Counts the terminator, then rounds up to a multiple of 4: "abc" gives 4, "abcd" gives 5 and then
// 8, an empty string 4. Null gives 0.
uint32_t acfg_get_padded_string_length(const char *s) {
  if (s == nullptr) return 0;
  uint32_t n = static_cast<uint32_t>(std::strlen(s)) + 1;
  // Without the test, a length already divisible by 4 would grow by another 4.
  if (n % 4 != 0) n += 4 - n % 4;
  return n;
}
