/** @file
 * Generation request: the payload layout and its accessors.
 *
 * A configuration manager asks a service for its configuration with one message of opcode
 * ACFG_OPC_REQUEST whose payload is an acfg_req_payload. The library only reads requests:
 * every accessor takes the received message, reads its payload in place and changes
 * nothing. Requesters build the payload with the acfg_req_payload record.
 *
 * Accessors read only the bytes that the message holds (msg_payload_size of the platform
 * transport). A field that a short payload does not hold reads as 0, or as empty text; a
 * null message reads as an empty payload. Counts are limited to the entries the payload
 * holds: ifindex_count to the indexes present after the fixed part, excl_sap_count to 256
 * and to the entries present. Text is always copied bounded and terminated.
 *
 * Arguments: a null message reads as an empty payload, as said above. A null output (dst, out,
 * bmp, list) is left alone: the text getters return the null dst, acfg_req_vsan_list_get()
 * returns the VSAN set operations' -1. acfg_is_ifindex_present() is 0 for a null list, and
 * acfg_pinfo_cfg_type_get() reads a null pinfo as type 1. */
#ifndef ACFG_REQUEST_H
#define ACFG_REQUEST_H

#include <stddef.h>
#include <stdint.h>

#include "acfg/export.h"
#include "acfg/status.h"

/** @{ */
/** Opcodes of the generation request and of the chunks of its response. */
#define ACFG_OPC_REQUEST 7663u
#define ACFG_OPC_RESPONSE 7664u
/** @} */

/** The platform transport's handle and message (msg_handle_t and msg_t of the transport). */
struct msg_handle;
struct msg;
/** The platform's 516-byte VSAN set (vsan_set_t of the VSAN set operations). */
struct vsan_set;

#define ACFG_REQ_FIXED_SIZE 3072u  /**< bytes of the payload's fixed part */
#define ACFG_VSAN_SET_SIZE 516     /**< bytes of a VSAN set */
#define ACFG_VLAN_BMP_SIZE 512     /**< bytes of the VLAN bitmap */
#define ACFG_REQ_EXCL_SAPS_MAX 256 /**< entries of excl_saps */
/** @{ */
/** VSAN and VLAN bits that mark a request as not restricted to VSANs, or to VLANs. */
#define ACFG_REQ_ALL_VSANS_BIT 4094
#define ACFG_REQ_ALL_VLANS_BIT 4095
/** @} */

/* ---- Payload ------------------------------------------------------------------------
 *
 * A fixed part of 3072 bytes, then ifindex_count interface indexes. Host byte order; text
 * fields hold NUL-terminated text within the field. */
/** The payload of a generation request: its fixed part of ACFG_REQ_FIXED_SIZE bytes. */
typedef struct acfg_req_payload {
  uint32_t reply_sap;                         /**< the requester's SAP: responses go there */
  uint8_t vsan_set[ACFG_VSAN_SET_SIZE];       /**< VSANs to generate for, a platform VSAN set */
  uint32_t vlan_bmp_len;                      /**< 512; not read */
  uint8_t vlan_bits[ACFG_VLAN_BMP_SIZE];      /**< VLAN n: byte n / 8, mask 0x80 >> (n % 8) */
  uint32_t properties;                        /**< property bits, tested by the generator */
  uint32_t filter_mode;                       /**< the shell's execution filter mode */
  int32_t cfg_type;                           /**< 1 or 2 */
  uint32_t display_type;                      /**< the requester's display type */
  uint32_t display_subtype;                   /**< the requester's display subtype */
  uint8_t excl_provision;                     /**< exclude provisioning: 0 or not 0 */
  uint8_t padding[3];                         /**< not read */
  uint32_t comp_id;                           /**< component named by the requester */
  int32_t ifindex_count;                      /**< entries in ifindexes; 0 or less: none */
  uint32_t sap;                               /**< SAP named by the requester */
  uint32_t excl_saps[ACFG_REQ_EXCL_SAPS_MAX]; /**< SAPs whose configuration is left out */
  uint32_t excl_sap_count;                    /**< valid entries of excl_saps */
  char startup_dir[256];                      /**< startup configuration directory */
  char profile_name[128];                     /**< profile name */
  char plist_name[128];                       /**< prefix-list name */
  char cmdline[256];                          /**< the command line the user entered */
  char vty_name[204];                         /**< the user's terminal line, within 200 bytes */
#ifdef __cplusplus
  /** The interface indexes to generate for, right after the fixed part. C++ has no
   * flexible array member; the layout is the same. */
  uint32_t *ifindexes() {
    return reinterpret_cast<uint32_t *>(reinterpret_cast<unsigned char *>(this) +
                                        ACFG_REQ_FIXED_SIZE);
  }
  const uint32_t *ifindexes() const {
    return reinterpret_cast<const uint32_t *>(reinterpret_cast<const unsigned char *>(this) +
                                              ACFG_REQ_FIXED_SIZE);
  }
#else
  uint32_t ifindexes[]; /**< interface indexes to generate for */
#endif
} acfg_req_payload;

/** Room of the terminal line name that acfg_req_get_vtyname() copies, terminator included. */
#define ACFG_REQ_VTY_NAME_MAX 200

ACFG_STATIC_ASSERT(sizeof(acfg_req_payload) == ACFG_REQ_FIXED_SIZE, "fixed part is 3072 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, vsan_set) == 4, "vsan_set at 4");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, vlan_bmp_len) == 520, "vlan_bmp_len at 520");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, vlan_bits) == 524, "vlan_bits at 524");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, properties) == 1036, "properties at 1036");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, filter_mode) == 1040, "filter_mode at 1040");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, cfg_type) == 1044, "cfg_type at 1044");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, display_type) == 1048, "display_type at 1048");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, display_subtype) == 1052, "display_subtype at 1052");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, excl_provision) == 1056, "excl_provision at 1056");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, comp_id) == 1060, "comp_id at 1060");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, ifindex_count) == 1064, "ifindex_count at 1064");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, sap) == 1068, "sap at 1068");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, excl_saps) == 1072, "excl_saps at 1072");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, excl_sap_count) == 2096, "excl_sap_count at 2096");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, startup_dir) == 2100, "startup_dir at 2100");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, profile_name) == 2356, "profile_name at 2356");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, plist_name) == 2484, "plist_name at 2484");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, cmdline) == 2612, "cmdline at 2612");
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, vty_name) == 2868, "vty_name at 2868");
#ifndef __cplusplus
ACFG_STATIC_ASSERT(offsetof(acfg_req_payload, ifindexes) == 3072, "ifindexes at 3072");
#endif

/* ---- Records the caller provides --------------------------------------------------- */

/** Interface indexes copied out of a request. ifindexes is null or a heap array of count
 * entries that belongs to the caller, who frees it with free(). */
typedef struct acfg_ifindex_list {
  int32_t count;       /**< entries of ifindexes; 0 or less: none */
  uint32_t *ifindexes; /**< the indexes, or null */
} acfg_ifindex_list;

ACFG_STATIC_ASSERT(offsetof(acfg_ifindex_list, ifindexes) == sizeof(void *), "array after count");
#if UINTPTR_MAX == 0xFFFFFFFFu
ACFG_STATIC_ASSERT(sizeof(acfg_ifindex_list) == 8, "ifindex list is 8 bytes");
#endif

/** VLANs copied out of a request, numbered as vlan_bits (516 bytes). */
typedef struct acfg_vlan_bmp {
  uint32_t len;                     /**< 512 */
  uint8_t bits[ACFG_VLAN_BMP_SIZE]; /**< VLAN n: byte n / 8, mask 0x80 >> (n % 8) */
} acfg_vlan_bmp;

ACFG_STATIC_ASSERT(sizeof(acfg_vlan_bmp) == 516, "VLAN bitmap record is 516 bytes");
ACFG_STATIC_ASSERT(offsetof(acfg_vlan_bmp, bits) == 4, "bits at 4");

/** The system manager's process-information record. The library never creates one and
 * reads two of its fields: a NUL-terminated directory at byte ACFG_PINFO_DIR_OFFSET and a
 * 32-bit flag word at byte ACFG_PINFO_FLAGS_OFFSET, in which ACFG_PINFO_CFG_TYPE2 marks
 * configuration type 2. */
typedef struct acfg_pinfo acfg_pinfo;

#define ACFG_PINFO_DIR_OFFSET 48     /**< byte of the directory in the record */
#define ACFG_PINFO_FLAGS_OFFSET 2260 /**< byte of the flag word in the record */
#define ACFG_PINFO_CFG_TYPE2 0x2u    /**< flag: configuration type 2 */

ACFG_BEGIN_DECLS

/* ---- Scalar fields ------------------------------------------------------------------ */

/** The request's comp_id. */
ACFG_EXPORT uint32_t acfg_comp_id_get(const struct msg *msg);
/** The request's sap, the SAP named by the requester. */
ACFG_EXPORT uint32_t acfg_sap_get(const struct msg *msg);
/** The request's cfg_type: 1 or 2 in a sound request. */
ACFG_EXPORT int32_t acfg_cfg_type_get(const struct msg *msg);
/** The request's display_type. */
ACFG_EXPORT uint32_t acfg_cfg_display_type_get(const struct msg *msg);
/** The request's display_subtype. */
ACFG_EXPORT uint32_t acfg_cfg_display_subtype_get(const struct msg *msg);
/** The same as acfg_cfg_display_subtype_get(). */
ACFG_EXPORT uint32_t acfg_req_cfg_display_subtype_get(const struct msg *msg);
/** The request's filter_mode, the shell's execution filter mode. */
ACFG_EXPORT uint32_t acfg_qel_execution_filter_mode_get(const struct msg *msg);
/** The request's excl_provision byte. */
ACFG_EXPORT uint8_t acfg_req_is_excl_provision(const struct msg *msg);
/** Sets *out to 1 when properties AND mask is not 0, else to 0 (a null out is left alone).
 * Returns 0. */
ACFG_EXPORT int32_t acfg_req_is_property_set(const struct msg *msg, uint32_t mask, uint8_t *out);

/* ---- Filters ------------------------------------------------------------------------ */

/** 1 when sap is among the first excl_sap_count entries of excl_saps, else 0. */
ACFG_EXPORT int32_t acfg_is_sap_excluded(const struct msg *msg, uint32_t sap);
/** 0 when the request's VSAN set holds ACFG_REQ_ALL_VSANS_BIT, else 1. */
ACFG_EXPORT int32_t acfg_gen_is_per_vsan(const struct msg *msg);
/** Empties the caller's set with vsan_set_init(), then copies the request's VSAN set into
 * it with vsan_set_copy() and returns what that returns. */
ACFG_EXPORT int acfg_req_vsan_list_get(const struct msg *msg, struct vsan_set *set);
/** 0 when the request's vlan_bits holds ACFG_REQ_ALL_VLANS_BIT, else 1. */
ACFG_EXPORT int32_t acfg_gen_is_per_vlan(const struct msg *msg);
/** Sets bmp->len to 512 and copies the request's vlan_bits into bmp->bits. A null bmp is
 * ignored. */
ACFG_EXPORT void acfg_req_vlan_list_get(const struct msg *msg, acfg_vlan_bmp *bmp);
/** Fills list with a copy of the request's interface indexes. count is ifindex_count, at
 * most the number of indexes the payload holds; when it is greater than 0, ifindexes is a
 * heap array of count entries that the caller frees with free(). Otherwise, and when the
 * array cannot be allocated (count then 0), ifindexes is null. A null list is ignored. */
ACFG_EXPORT void acfg_req_ifindex_list_get(const struct msg *msg, acfg_ifindex_list *list);
/** 1 when ifindex is among the first count entries of the list, else 0; a null list, a
 * null array or a count of 0 or less gives 0. */
ACFG_EXPORT int32_t acfg_is_ifindex_present(const acfg_ifindex_list *list, uint32_t ifindex);

/* ---- Text fields -------------------------------------------------------------------- */

/** Copies profile_name into dst (at least 128 bytes) up to its terminator and fills the
 * rest of the 128 bytes with NULs; dst is always terminated, so at most 127 characters are
 * copied. Returns dst; a null dst is returned untouched. */
ACFG_EXPORT char *acfg_req_profile_name_get(const struct msg *msg, char *dst);
/** The same for plist_name. */
ACFG_EXPORT char *acfg_req_plist_name_get(const struct msg *msg, char *dst);
/** Clears the 200 bytes of dst and copies vty_name into them with its terminator, at most
 * 199 characters. Returns dst; a null dst is returned untouched. */
ACFG_EXPORT char *acfg_req_get_vtyname(const struct msg *msg, char *dst);

/* ---- Process information ------------------------------------------------------------ */

/** 2 when the flag word of pinfo has ACFG_PINFO_CFG_TYPE2 set, else 1 (also for null). */
ACFG_EXPORT int32_t acfg_pinfo_cfg_type_get(const acfg_pinfo *pinfo);

ACFG_END_DECLS

#endif
