/* The C interface from a plain C11 program: the umbrella header compiles as C, its records
 * have the same layout here as in the library, and the exported names link and answer. */
#include <acfg/acfg.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counted by CHECK and turned into the exit status by main. */
static int failures = 0;

/* A failed check is printed and counted but does not stop the program, so one run reports more
   than the first failure. The do-while form makes the macro a single statement that is safe to use
   after an if. */
#define CHECK(cond)                                                      \
  do {                                                                   \
    if (!(cond)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                        \
    }                                                                    \
  } while (0)

static void check_status_codes(void) {
  CHECK(acfg_status_from_errno(5) == 0x805F0005u);
  CHECK(strcmp(acfg_status_str(ACFG_E_NOMEM), "out of memory") == 0);
}

/* The headers, the library the program runs with and the package that found it (CMake's
 * or pkg-config's version, EXPECTED_VERSION) tell one version. */
static void check_version(void) {
  CHECK(strcmp(ACFG_VERSION_STRING, EXPECTED_VERSION) == 0);
  CHECK(strcmp(acfg_version_str_get(), EXPECTED_VERSION) == 0);
  CHECK(acfg_version_get() == ACFG_VERSION);
  CHECK(ACFG_VERSION ==
        ACFG_VERSION_NUMBER(ACFG_VERSION_MAJOR, ACFG_VERSION_MINOR, ACFG_VERSION_PATCH));
  CHECK(ACFG_VERSION_AT_LEAST(1, 0, 0) && !ACFG_VERSION_AT_LEAST(ACFG_VERSION_MAJOR + 1, 0, 0));
}

/* Compares the row count exported by the library with the constant compiled in from the header,
   then looks up the first row's own sap and expects its index, 0. */
static void check_generator_table(void) {
  CHECK(acfg_cfg_cb_table_size == ACFG_CFG_CB_TABLE_ROWS);
  CHECK(acfg_cfg_cb_table_search_by_sap(acfg_cfg_cb_table[0].sap) == 0);
  CHECK(acfg_process_msg(NULL, NULL, 0) == -1); /* no message is no request */
}

static void check_request_readers(void) {
  uint32_t entries[3] = {4, 8, 15};
  acfg_ifindex_list list = {3, entries};
  CHECK(acfg_is_ifindex_present(&list, 15) == 1);
  CHECK(acfg_is_ifindex_present(&list, 16) == 0);

  acfg_vlan_bmp bmp;
  /* Filled with ones first, so that the zeros checked below must have been written by the call. A
     null request still gives a full-length, empty bitmap. */
  memset(&bmp, 0xFF, sizeof bmp);
  acfg_req_vlan_list_get(NULL, &bmp);
  CHECK(bmp.len == 512 && bmp.bits[0] == 0 && bmp.bits[511] == 0);

  char vty[ACFG_REQ_VTY_NAME_MAX];
  memset(vty, 'x', sizeof vty);
  CHECK(acfg_req_get_vtyname(NULL, vty) == vty && vty[0] == '\0' && vty[199] == '\0');

  /* An array of 32-bit words gives the record suitable alignment, and the extra element makes room
     for the flags word that starts at the offset. */
  uint32_t pinfo[ACFG_PINFO_FLAGS_OFFSET / 4 + 1] = {0};
  pinfo[ACFG_PINFO_FLAGS_OFFSET / 4] = ACFG_PINFO_CFG_TYPE2;
  CHECK(acfg_pinfo_cfg_type_get((const acfg_pinfo *)pinfo) == 2);
}

/* A small tree built alike as a full and as an owned tree (one entry per table, so that
 * both send the same order): the two answers are the same bytes. */
static uint32_t tree_encoded(void (*init)(acfg_service_info **), uint8_t *body, uint32_t room) {
  acfg_service_info *hdl = NULL;
  init(&hdl);
  if (hdl == NULL) return 0;
  CHECK(acfg_elem_add(hdl, 5, 1, 0) == ACFG_OK);
  CHECK(acfg_elem_str_add(hdl, 1, "hostname c\n") == ACFG_OK);
  CHECK(acfg_elem_vlan_key_add_indent(hdl, 1, 10) == ACFG_OK);
  CHECK(acfg_elem_vrf_key_str_add_indent(hdl, 1, "red", "x\n", 1) == ACFG_OK);
  CHECK(acfg_elem_ifindex_str_add(hdl, 1, 7, "y\n") == ACFG_OK);
  CHECK(acfg_elem_intf_dependency_add(hdl, 1, 40) == ACFG_OK);
  const uint32_t bound = acfg_service_info_tlv_size_get(hdl);
  CHECK(bound + 4 <= room);
  memset(body, 0, room);
  if (bound + 4 <= room) acfg_service_info_tlv_add(hdl, body, bound);
  acfg_service_info_cleanup(hdl);
  return bound;
}

static void check_owned_tree(void) {
  uint8_t full[512], owned[512];
  const uint32_t bound = tree_encoded(acfg_hdl_init, full, sizeof full);
  CHECK(bound != 0 && tree_encoded(acfg_owned_hdl_init, owned, sizeof owned) == bound);
  CHECK(memcmp(full, owned, sizeof full) == 0);
}

/* The traced element is global to the library, so it is set back to 0 after the check. */
static void check_trace_element(void) {
  acfg_trcmux_dbg_elem_set(7);
  CHECK(acfg_trcmux_dbg_elem == 7);
  acfg_trcmux_dbg_elem_set(0);
}

int main(void) {
  check_status_codes();
  check_version();
  check_generator_table();
  check_request_readers();
  check_owned_tree();
  check_trace_element();
  if (failures != 0) return EXIT_FAILURE;
  puts("C interface: ok");
  return EXIT_SUCCESS;
}
