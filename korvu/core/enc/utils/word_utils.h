// Bit-level words: a word given as the list of its bit expressions, most
// significant first, UNSIGNED_WORD(bits, NUMBER width).
#ifndef KORVU_CORE_ENC_UTILS_WORD_UTILS_H
#define KORVU_CORE_ENC_UTILS_WORD_UTILS_H

#include "korvu/core/node/node.h"

int node_word_get_width(node_ptr w);

// Bits high down to low of a word, for range COLON(NUMBER high,
// NUMBER low): an unsigned word constant for a word constant of either
// kind, an UNSIGNED_WORD bit list for a bit-level word. Bounds are not
// checked.
node_ptr node_word_selection(node_ptr word, node_ptr range, KorvuEnv_ptr env);

#endif
