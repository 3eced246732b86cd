// Dynamic library invoker stand-in: dlopen, dlsym, call, dlclose.
#include "platform/dl.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

namespace {

// Calls one function in a shared library through the caller's handler, holding the library only
// for that call. dl_invoke_func loads, resolves and calls in turn, stopping at the first step that
// fails and leaving its text here for dl_err. A status returned by the handler is passed on
// without touching this text.
char last_error[DL_ERR_MAX + 1] = "";

// Keeps the loader's message of the failure just seen, or "what name" when it gave none.
void keep_error(const char *what, const char *name) {
  // Reading the message also clears it in the loader, so it is fetched once and copied at once.
  const char *loader_text = dlerror();
  if (loader_text != nullptr)
    std::snprintf(last_error, sizeof last_error, "%s", loader_text);
  else
    std::snprintf(last_error, sizeof last_error, "%s %s", what, name);
}

// The library for the duration of one call.
class LoadedLibrary {
 public:
  // RTLD_NOW makes unresolved functions fail the load here instead of in the middle of the call.
  explicit LoadedLibrary(const char *name) : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  // A copy would close the same handle twice.
  LoadedLibrary(const LoadedLibrary &) = delete;
  LoadedLibrary &operator=(const LoadedLibrary &) = delete;

  bool loaded() const { return handle_ != nullptr; }
  void *find(const char *symbol) const { return dlsym(handle_, symbol); }

 private:
  void *handle_;
};

}  // namespace

int dl_invoke_func(const char *lib_name, const char *func_name, void *arg, uint32_t *result,
                   dl_invoke_handler handler) {
  if (lib_name == nullptr || func_name == nullptr || handler == nullptr) {
    std::snprintf(last_error, sizeof last_error, "%s",
                  "null library name, function name or handler");
    return DL_E_INVALID;
  }
  dlerror();  // forget any message left from before this call
  const LoadedLibrary library(lib_name);
  if (!library.loaded()) {
    keep_error("cannot load library", lib_name);
    return DL_E_NO_LIBRARY;
  }
  void *func = library.find(func_name);
  if (func == nullptr) {
    keep_error("no function named", func_name);
    return DL_E_NO_FUNCTION;
  }
  // The library is unloaded after the handler returns, so pointers into it that the handler keeps
  // may not outlive this call.
  return handler(func, arg, result);
}

const char *dl_err(void) {
  return last_error;
}

const char *err_to_str(int code) {
  switch (code) {
    case DL_OK:
      return "Success";
    case DL_E_INVALID:
      return "Invalid argument";
    case DL_E_NO_LIBRARY:
      return "Library not found";
    case DL_E_NO_FUNCTION:
      return "Function not found";
    default:
      break;
  }
  static char unknown[32];
  // The code prints as its unsigned bit pattern: -4 gives 0xfffffffc.
  std::snprintf(unknown, sizeof unknown, "Unknown status 0x%08x", static_cast<unsigned>(code));
  return unknown;
}
