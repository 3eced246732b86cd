/* VSAN set operations (stand-in) over the platform's 516-byte VSAN set.
 *
 * Layout: bytes 0 to 3 hold the number of members (u32, host order); bytes 4 to 515 are a
 * bitmap of VSANs 0 to 4095, VSAN n in byte 4 + n / 8 under mask 1 << (n % 8). */
#ifndef ACFG_PLATFORM_VSAN_H
#define ACFG_PLATFORM_VSAN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VSAN_SET_SIZE 516
#define VSAN_MAX 4095

typedef struct vsan_set {
  uint8_t bytes[VSAN_SET_SIZE];
} vsan_set_t;

int vsan_set_init(vsan_set_t *set);                        /* empties the set; 0, -1 on null */
int vsan_set_copy(vsan_set_t *dst, const vsan_set_t *src); /* 0, or -1 on a null set */
int vsan_set_add(vsan_set_t *set, uint32_t vsan);          /* 0, or -1 on null or above VSAN_MAX */
int vsan_set_test(const vsan_set_t *set, uint32_t vsan);   /* 1 when a member, else 0 */

#ifdef __cplusplus
}
#endif

#endif
