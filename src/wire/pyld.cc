// Payload TLV codec over the platform's I/O buffer library.
//
// Record, as the codec writes and reads it:
//   +0  type    u16, written with buf_write_u16 (the buffer library's byte order)
//   +2  length  u16, likewise
//   +4  value   length bytes, copied as given
// Records follow one another with nothing in between; the payload ends with its length.
// The buffer library owns the bytes and the positions; the codec decides the record
// format, the option values it sets around each read and its own argument checks.
#include "acfg/pyld.h"

#include "platform/buf.h"

static_assert(sizeof(acfg_pyld_buf) >= BUF_HANDLE_SIZE, "the handle holds the buffer's state");
static_assert(ACFG_PYLD_MODE_BUILD == BUF_MODE_BUILD && ACFG_PYLD_MODE_READ == BUF_MODE_READ,
              "the codec's mode word is the buffer library's");

uint32_t acfg_pyld_tlv_init(acfg_pyld_buf *handle, uint32_t mode) {
  if (!handle) return ACFG_E_PYLD_NULL;
  handle->mode = mode;
  const uint32_t options[BUF_OPTION_WORDS] = {BUF_OPT_INIT};
  return buf_init(handle, options);
}

uint32_t acfg_pyld_tlv_set_options(acfg_pyld_buf *handle, uint32_t option) {
  const uint32_t options[BUF_OPTION_WORDS] = {option};
  return buf_set_options(handle, options);
}

uint32_t acfg_pyld_tlv_release(acfg_pyld_buf *handle) {
  if (!handle) return ACFG_E_PYLD_NULL;
  return buf_release(handle);
}

uint32_t acfg_pyld_tlv_add(acfg_pyld_buf *handle, uint16_t type, uint16_t length,
                           const void *value) {
  if (const uint32_t status = buf_write_u16(handle, type)) return status;
  if (const uint32_t status = buf_write_u16(handle, length)) return status;
  return buf_write_data(handle, value, length);
}

uint32_t acfg_pyld_tlv_get_payload(acfg_pyld_buf *handle, const void **data, uint32_t *size) {
  if (!handle || !data) return ACFG_E_PYLD_NULL;
  return buf_get_payload(handle, data, size);
}

uint32_t acfg_pyld_tlv_get_payload_iov(acfg_pyld_buf *handle, struct iovec *iov, uint32_t *count) {
  if (!handle || !iov || !count) return ACFG_E_PYLD_NULL;
  return buf_get_payload_iov(handle, iov, count);
}

uint32_t acfg_pyld_tlv_get_payload_size(acfg_pyld_buf *handle) {
  return handle ? 0 : ACFG_E_PYLD_NULL;
}

uint32_t acfg_pyld_tlv_attach_payload(acfg_pyld_buf *handle, const void *data, uint32_t length) {
  if (!handle || !data || length == 0) return ACFG_E_PYLD_ATTACH;
  return buf_attach_payload(handle, data, length);
}

uint32_t acfg_pyld_tlv_get_next(acfg_pyld_buf *handle, uint16_t *type, uint16_t *length,
                                const void **value) {
  if (!handle || !type || !length || !value) return ACFG_E_PYLD_NULL;
  if (const uint32_t status = acfg_pyld_tlv_set_options(handle, BUF_OPT_FIELDS)) return status;
  if (const uint32_t status = buf_read_u16(handle, type)) return status;
  if (const uint32_t status = buf_read_u16(handle, length)) return status;
  if (const uint32_t status = acfg_pyld_tlv_set_options(handle, BUF_OPT_IN_PLACE)) return status;
  return buf_read_data(handle, value, *length);
}

uint32_t acfg_pyld_tlv_get_next_of_type(acfg_pyld_buf *handle, uint16_t wanted, uint16_t *length,
                                        const void **value) {
  if (!handle || !length || !value) return ACFG_E_PYLD_NULL;
  uint16_t type;
  do {
    if (const uint32_t status = acfg_pyld_tlv_get_next(handle, &type, length, value)) {
      return status;
    }
  } while (type != wanted);
  return 0;
}

uint32_t acfg_pyld_tlv_get_num_tlvs(acfg_pyld_buf *handle, uint32_t *count) {
  if (!handle || !count) return ACFG_E_PYLD_NULL;
  *count = 0;
  uint16_t type, length;
  const void *value;
  while (acfg_pyld_tlv_get_next(handle, &type, &length, &value) == 0) ++*count;
  return buf_rewind(handle);
}
