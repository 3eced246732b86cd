/* Dynamic library invoker (stand-in): loads a shared library by name, resolves a function
 * in it and calls the function through a handler of the caller.
 *
 * Finding a library: the name goes to dlopen() unchanged. A name holding a '/' is a path
 * (relative to the working directory, or absolute); any other name is looked for along
 * the dynamic loader's search path (LD_LIBRARY_PATH, then the system directories), and a
 * library already in the process is found by its soname. Each call loads the library,
 * calls the handler and unloads it again, so nothing stays loaded that was not loaded
 * before the call; a library that the process holds open itself stays, with its state.
 *
 * Status codes, all but DL_OK negative:
 *   DL_OK             0   the library was loaded, the function found and the handler called;
 *                         dl_invoke_func then returns the handler's own result
 *   DL_E_INVALID     -1   a null library name, function name or handler
 *   DL_E_NO_LIBRARY  -2   the library cannot be loaded (missing, unreadable, unresolved)
 *   DL_E_NO_FUNCTION -3   the library holds no function of that name
 * dl_err() gives the text of the most recent failure, err_to_str() the text of a code. */
#ifndef ACFG_PLATFORM_DL_H
#define ACFG_PLATFORM_DL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DL_OK 0
#define DL_E_INVALID (-1)
#define DL_E_NO_LIBRARY (-2)
#define DL_E_NO_FUNCTION (-3)

/* Longest text that dl_err() keeps; longer loader messages are cut. */
#define DL_ERR_MAX 511

/* Calls the resolved function: func is its address, arg and result are the values given
 * to dl_invoke_func. Returns 0, or a status of the caller's own. */
typedef int (*dl_invoke_handler)(void *func, void *arg, uint32_t *result);

/* Loads lib_name, resolves func_name in it and returns handler(function, arg, result);
 * a negative DL_E_ code when loading or resolving fails, the handler then not being called. */
int dl_invoke_func(const char *lib_name, const char *func_name, void *arg, uint32_t *result,
                   dl_invoke_handler handler);

/* The text of the most recent failure of dl_invoke_func (the loader's own message where it
 * gave one); "" before the first failure. Points to a static buffer that the next failure
 * overwrites. */
const char *dl_err(void);

/* The text of a status code: "Success" for DL_OK, a fixed text for each DL_E_ code, and
 * "Unknown status 0x%08x" (the code) for any other value, kept in a static buffer until the next
 * call. */
const char *err_to_str(int code);

#ifdef __cplusplus
}
#endif

#endif
