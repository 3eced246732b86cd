/* A command tree built and rendered into an element from plain C, so that the rendering
 * headers and the command-line library's header are proven to compile and link as C.
 * Returns the element's status of the rendering, or a non-zero status of a step that
 * failed before it. */
#include <stddef.h>

#include "acfg/render.h"
#include "acfg/snmp.h"
#include "platform/cli.h"

uint32_t c_render_into(acfg_service_info *hdl, uint32_t elem_id);

uint32_t c_render_into(acfg_service_info *hdl, uint32_t elem_id) {
  acfg_tlv_hdl *slot = acfg_tlv_hdl_init();
  if (slot == NULL) return ACFG_E_NOMEM;
  void *tx = cli_rx_tx_get(slot);
  if (cli_tx_cmd_add(tx, 0, "vlan 10") != 0 || cli_tx_cmd_add(tx, 1, "name c") != 0) {
    acfg_tlv_hdl_delete(slot);
    return ACFG_E_INVALID;
  }
  const uint32_t status = acfg_elem_tlv_add_indent(hdl, elem_id, &slot, CLI_SR_OPT_SEPARATE);
  acfg_tlv_hdl_delete(slot);
  return status;
}
