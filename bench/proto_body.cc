// Copies an element tree into its protocol-buffer form.
#include "proto_body.h"

#include <cstring>

#include "acfg/render.h"

namespace acfg_bench {

namespace {

// Reads the length from the message's own header, in host byte order. The memcpy avoids assuming
// that the field is aligned for a uint32_t.
uint32_t message_length(const void *message) {
  uint32_t length;
  std::memcpy(&length, static_cast<const uint8_t *>(message) + ACFG_TLV_MSG_LEN_OFFSET,
              sizeof length);
  return length;
}

// The element being filled, and whether its id_table holds command messages.
struct InterfaceCtx {
  pb::Element *elem;
  bool messages;
};

void interface_add(gpointer key, gpointer value, gpointer user) {
  const auto *ctx = static_cast<const InterfaceCtx *>(user);
  pb::Interface *i = ctx->elem->add_interfaces();
  i->set_ifindex(*static_cast<const uint32_t *>(key));
  // An interface without a value is still added, with its index and no data.
  if (value == nullptr) return;
  // The table does not record which kind of value it holds, so the flag decides: a command message
  // gives its length in its header, a GString in len. Reading one as the other would yield a wrong
  // pointer or length.
  if (ctx->messages)
    i->set_data(value, message_length(value));
  else
    i->set_data(static_cast<const GString *>(value)->str, static_cast<const GString *>(value)->len);
}

void key_string_add(gpointer key, gpointer value, gpointer user) {
  pb::KeyString *k = static_cast<pb::Element *>(user)->add_key_strings();
  k->set_key(static_cast<const char *>(key));
  // The explicit length keeps any zero bytes in the text, whereas the key is read as a C string
  // and ends at its first one.
  k->set_text(static_cast<const GString *>(value)->str, static_cast<const GString *>(value)->len);
}

void key_add(gpointer key, gpointer value, gpointer user) {
  const auto *info = static_cast<const acfg_key_info *>(value);
  pb::Key *k = static_cast<pb::Element *>(user)->add_keys();
  k->set_id(info->id);
  k->set_lines(info->lines->str, info->lines->len);
  k->set_key(static_cast<const char *>(key));
}

}  // namespace

// Elements are appended, so body should be empty on entry; filling it twice would double them. The
// setters copy strings and bytes, so the result does not depend on the tree afterwards.
void proto_from_tree(const acfg_service_info *hdl, pb::Body *body) {
  body->set_status(hdl->status);
  for (const acfg_elem_info *elem = hdl->elems; elem != nullptr; elem = elem->next) {
    pb::Element *e = body->add_elems();
    e->set_uuid(elem->uuid);
    e->set_elem_id(elem->elem_id);
    e->set_elem_arg(elem->elem_arg);
    e->set_flags(elem->flags);
    e->set_is_tlv(elem->is_tlv);
    for (const acfg_elem_dependency *d = elem->deps; d != nullptr; d = d->next) {
      pb::Dependency *p = e->add_deps();
      p->set_dep_uuid(d->dep_uuid);
      p->set_dep_elem_id(d->dep_elem_id);
      p->set_conditional(d->conditional);
    }
    e->set_text(elem->text->str, elem->text->len);
    if (elem->rxh != nullptr) {
      // The saved message begins ACFG_TLV_COPY_ROOM bytes into the buffer, and its length field is
      // counted from there, not from rxh.
      const auto *message = static_cast<const uint8_t *>(elem->rxh) + ACFG_TLV_COPY_ROOM;
      e->set_saved_msg(message, message_length(message));
    }
    // Rebuilt for each element, since the kind of value can differ between them. It may live on
    // the stack because g_hash_table_foreach() returns only after the last callback.
    InterfaceCtx ctx{e, elem->id_kind == ACFG_ID_MSG};
    // Entries are added in the hash table's own iteration order, which is not sorted by interface
    // index or key.
    g_hash_table_foreach(elem->id_table, interface_add, &ctx);
    g_hash_table_foreach(elem->keystr_table, key_string_add, e);
    g_hash_table_foreach(elem->key_table, key_add, e);
  }
}

}  // namespace acfg_bench
