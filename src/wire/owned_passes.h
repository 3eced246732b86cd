// The size and encoding passes over an owned tree (elem/owned_tree.h), entered from the
// exported passes of acfg/encode.h when they are handed an owned tree or element. They
// write the records that encode.cc draws, in the same order, each table's entries in
// insertion order; the release pass is the tree's own (owned::tree_free).
#ifndef ACFG_SRC_WIRE_OWNED_PASSES_H
#define ACFG_SRC_WIRE_OWNED_PASSES_H

#include <cstdint>

#include "elem/owned_tree.h"

namespace acfg::owned {

uint32_t tree_size(const Tree &tree);
uint32_t elem_size(const Elem &elem);
uint32_t deps_size(const Elem &elem);

void tree_encode(const Tree &tree, void *array, uint32_t capacity);
void elem_encode(const Elem &elem, void *array, uint32_t capacity);
void deps_encode(const Elem &elem, void *array, uint32_t capacity);

}  // namespace acfg::owned

#endif
