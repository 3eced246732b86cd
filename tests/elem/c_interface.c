/* A tree built through the element interface from plain C, so that the header is proven to
 * compile and link as C. Returns the tree, or null when a step failed. */
#include <stddef.h>

#include "acfg/elem.h"
#include "acfg/encode.h"

acfg_service_info *c_interface_build_tree(void);

acfg_service_info *c_interface_build_tree(void) {
  acfg_service_info *hdl = NULL;
  acfg_hdl_init(&hdl);
  if (hdl == NULL) return NULL;
  /* One step after the other: the expressions of an initializer list run in no fixed order
   * in C, and every step needs the element that the first one adds. */
  uint32_t status = acfg_elem_add(hdl, 5, 1, 0);
  if (status == ACFG_OK) status = acfg_elem_str_add_indent(hdl, 1, "hostname c\n", 1);
  if (status == ACFG_OK) status = acfg_elem_vlan_key_add_indent(hdl, 1, 10);
  if (status == ACFG_OK) status = acfg_elem_vrf_key_str_add_indent(hdl, 1, "red", "x\n", 1);
  if (status == ACFG_OK) status = acfg_elem_ifindex_str_add(hdl, 1, 7, "y\n");
  if (status == ACFG_OK) status = acfg_elem_intf_dependency_add(hdl, 1, 40);
  if (status != ACFG_OK) {
    acfg_service_info_cleanup(hdl);
    return NULL;
  }
  return hdl;
}
