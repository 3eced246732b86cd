/** @file
 * The C++ layer of libacfg: owning types over the C interface, header-only, for services
 * written in C++ (C++17 or later). It adds no exported name: every call goes to the C
 * operations of <acfg/acfg.h>, which stay at hand for everything the layer does not wrap.
 *
 * A C++ service writes its generator as a function that reads an acfg::request and
 * returns the acfg::tree it built, and names it once with ACFG_GENERATOR:
 *
 *   acfg::tree generate(const acfg::request &request) {
 *     acfg::tree tree;
 *     acfg_elem_add(tree, 500, 1, 0);
 *     acfg_elem_str_add(tree, 1, "hostname cxx-switch\n");
 *     return tree;
 *   }
 *   ACFG_GENERATOR(generate)
 *
 * The layer answers the request with the tree it returns, exactly once: the tree type has
 * no answer of its own, and acfg_respond() and acfg_service_info_cleanup() do not accept
 * it (deleted overloads), so a second answer or a double release does not compile. A
 * generator of another type does not compile either. An exception thrown out of the
 * generator is caught by the library, which reports it; the tree is released on the
 * way out, as every object of the generator's stack is. */
#ifndef ACFG_ACFG_HPP
#define ACFG_ACFG_HPP

#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "acfg/acfg.h"

namespace acfg {

/** An element tree that the object owns: made by its constructor, released by its
 * destructor unless it was answered. It converts to acfg_service_info *, so that every
 * element, text, key and rendering operation of the C interface takes it as it is. It can
 * be moved, never copied. It is an owned tree (acfg_owned_hdl_init()): the library keeps
 * its records in storage of its own, which it sends faster and in less memory, and which
 * only the library's operations read and write. */
class tree {
 public:
  /** A new, empty tree; empty (false) when it cannot be allocated, and the C operations
   * then refuse it with ACFG_E_INVALID. This line alone says how the tree is made. */
  tree() noexcept { acfg_owned_hdl_init(&hdl_); }
  /** Takes the tree of other, which is empty afterwards. */
  tree(tree &&other) noexcept : hdl_(std::exchange(other.hdl_, nullptr)) {}
  /** Releases this object's tree and takes the tree of other. */
  tree &operator=(tree &&other) noexcept {
    if (this != &other) {
      acfg_service_info_cleanup(hdl_);
      hdl_ = std::exchange(other.hdl_, nullptr);
    }
    return *this;
  }
  tree(const tree &) = delete;
  tree &operator=(const tree &) = delete;
  ~tree() { acfg_service_info_cleanup(hdl_); }

  /** Whether the object holds a tree. */
  explicit operator bool() const noexcept { return hdl_ != nullptr; }
  /** The tree, for the C operations; it stays this object's. */
  operator acfg_service_info *() const noexcept { return hdl_; }
  /** The tree, for the C operations; it stays this object's. */
  acfg_service_info *get() const noexcept { return hdl_; }

  /** The status word that leads the answer (acfg_set_response_status()). */
  void status(std::uint32_t status) noexcept { acfg_set_response_status(hdl_, status); }

  /** Gives the tree up: the caller owns it from now on, and this object is empty. */
  [[nodiscard]] acfg_service_info *release() noexcept { return std::exchange(hdl_, nullptr); }

 private:
  acfg_service_info *hdl_ = nullptr;
};

/** A command handle that the object owns, released by its destructor. Commands go into its
 * tx message through the command-line library (cli_tx_cmd_add(cli_rx_tx_get(get()), depth,
 * text)). The slot-taking rendering operations take slot(), consume the handle in it and
 * put a fresh one there, which the object then owns; the _old operations that consume a
 * handle on success take release() and hand it back with reset() when they refuse. */
class command {
 public:
  /** A new handle with an empty tx message; empty (false) when none can be made. */
  command() noexcept : hdl_(acfg_tlv_hdl_init()) {}
  /** Takes the handle of other, which is empty afterwards. */
  command(command &&other) noexcept : hdl_(std::exchange(other.hdl_, nullptr)) {}
  /** Releases this object's handle and takes the handle of other. */
  command &operator=(command &&other) noexcept {
    if (this != &other) reset(std::exchange(other.hdl_, nullptr));
    return *this;
  }
  command(const command &) = delete;
  command &operator=(const command &) = delete;
  ~command() { acfg_tlv_hdl_delete(hdl_); }

  /** Whether the object holds a handle. */
  explicit operator bool() const noexcept { return hdl_ != nullptr; }
  /** The handle; it stays this object's. */
  acfg_tlv_hdl *get() const noexcept { return hdl_; }
  /** The address of the handle, for the slot-taking operations. */
  acfg_tlv_hdl **slot() noexcept { return &hdl_; }

  /** Gives the handle up: the caller owns it from now on, and this object is empty. */
  [[nodiscard]] acfg_tlv_hdl *release() noexcept { return std::exchange(hdl_, nullptr); }
  /** Releases this object's handle and owns hdl instead. */
  void reset(acfg_tlv_hdl *hdl = nullptr) noexcept {
    acfg_tlv_hdl_delete(hdl_);
    hdl_ = hdl;
  }

 private:
  acfg_tlv_hdl *hdl_ = nullptr;
};

/** The interface indexes of a request, copied out of it and freed with the object. */
class ifindex_list {
 public:
  /** Copies the interface indexes of the request msg. */
  explicit ifindex_list(const struct msg *msg) noexcept { acfg_req_ifindex_list_get(msg, &list_); }
  ifindex_list(const ifindex_list &) = delete;
  ifindex_list &operator=(const ifindex_list &) = delete;
  ~ifindex_list() { std::free(list_.ifindexes); }

  /** The first index, for range-for. */
  const std::uint32_t *begin() const noexcept { return list_.ifindexes; }
  /** Past the last index. */
  const std::uint32_t *end() const noexcept { return list_.ifindexes + size(); }
  /** The number of indexes. */
  std::size_t size() const noexcept {
    return list_.count > 0 ? static_cast<std::size_t>(list_.count) : 0;
  }
  /** Whether ifindex is among them. */
  bool contains(std::uint32_t ifindex) const noexcept {
    return acfg_is_ifindex_present(&list_, ifindex) != 0;
  }

 private:
  acfg_ifindex_list list_{0, nullptr};
};

/** A view of one generation request: the message handle it came in on, the request and
 * the service's value given to acfg_process_msg(). It reads the request in place and owns
 * nothing; the library's accessors take message() for what it does not wrap. */
class request {
 public:
  /** The view of msg, received on handle, with the service's value ctx. */
  request(struct msg_handle *handle, struct msg *msg, std::uintptr_t ctx) noexcept
      : handle_(handle), msg_(msg), ctx_(ctx) {}

  /** The message handle the request came in on. */
  struct msg_handle *handle() const noexcept { return handle_; }
  /** The request message. */
  const struct msg *message() const noexcept { return msg_; }
  /** The service's value given to acfg_process_msg(). */
  std::uintptr_t context() const noexcept { return ctx_; }

  /** The request's cfg_type (acfg_cfg_type_get()). */
  std::int32_t cfg_type() const noexcept { return acfg_cfg_type_get(msg_); }
  /** The request's display_type (acfg_cfg_display_type_get()). */
  std::uint32_t display_type() const noexcept { return acfg_cfg_display_type_get(msg_); }
  /** Whether the requester left the configuration of service sap out. */
  bool excludes(std::uint32_t sap) const noexcept { return acfg_is_sap_excluded(msg_, sap) != 0; }
  /** Whether the request names VLANs. */
  bool per_vlan() const noexcept { return acfg_gen_is_per_vlan(msg_) != 0; }
  /** Whether the request names vlan; true for every VLAN when it names none. */
  bool wants_vlan(std::uint32_t vlan) const noexcept {
    if (!per_vlan()) return true;
    acfg_vlan_bmp bmp;
    acfg_req_vlan_list_get(msg_, &bmp);
    return vlan < 8u * ACFG_VLAN_BMP_SIZE && (bmp.bits[vlan / 8] & (0x80u >> (vlan % 8))) != 0;
  }
  /** The interfaces the request names; empty when it names none. */
  ifindex_list ifindexes() const noexcept { return ifindex_list(msg_); }

 private:
  struct msg_handle *handle_;
  struct msg *msg_;
  std::uintptr_t ctx_;
};

/** The type of a C++ generator. */
using generator_fn = tree (*)(const request &);

namespace detail {

/** Runs the generator and answers with the tree it returned; a tree that acfg_respond()
 * could not send for want of memory stays here and is released. The status of the answer
 * is the C generator's result, which the library ignores. */
template <auto Generator>
std::int32_t generate(struct msg_handle *handle, struct msg *msg, std::uintptr_t ctx) {
  static_assert(std::is_same_v<decltype(Generator), generator_fn>,
                "a generator is acfg::tree NAME(const acfg::request &)");
  tree answer = Generator(request(handle, msg, ctx));
  if (!answer) return static_cast<std::int32_t>(ACFG_E_NOMEM);
  acfg_service_info *const hdl = answer.release();
  const std::uint32_t status = acfg_respond(hdl, handle, msg);
  if (status == ACFG_E_NOMEM) acfg_service_info_cleanup(hdl);
  return static_cast<std::int32_t>(status);
}

}  // namespace detail
}  // namespace acfg

/* A tree is answered and released by the layer alone: the C operations that answer or
 * release a tree do not take an acfg::tree. (Left out of the reference, whose pages of
 * these names are the C operations'.) */
/** @cond */
std::uint32_t acfg_respond(const acfg::tree &, struct msg_handle *, const struct msg *) = delete;
void acfg_service_info_cleanup(const acfg::tree &) = delete;
/** @endcond */

/** Defines the service's generator acfgcb_cfg_gen() over the C++ generator fn, of type
 * acfg::generator_fn. Use it once in a program, at namespace scope. */
#define ACFG_GENERATOR(fn)                                                                 \
  extern "C" std::int32_t acfgcb_cfg_gen(struct msg_handle *handle, struct msg *msg,      \
                                         std::uintptr_t ctx) {                           \
    return ::acfg::detail::generate<&fn>(handle, msg, ctx);                                \
  }

#endif
