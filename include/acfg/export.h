/** @file
 * Export control and C/C++ glue for libacfg's public headers. */
#ifndef ACFG_EXPORT_H
#define ACFG_EXPORT_H

#if defined(ACFG_BUILDING_LIBRARY)
#define ACFG_EXPORT __attribute__((visibility("default")))
#else
#define ACFG_EXPORT
#endif

#ifdef __cplusplus
#define ACFG_BEGIN_DECLS extern "C" {
#define ACFG_END_DECLS }
#else
#define ACFG_BEGIN_DECLS
#define ACFG_END_DECLS
#endif

/** Compile-time checks of fixed record layouts, in C and in C++. */
#ifdef __cplusplus
#define ACFG_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ACFG_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#endif
