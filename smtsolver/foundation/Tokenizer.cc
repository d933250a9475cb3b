/*
 * Wraps a predicate, the delimiter set or the white-space test, in the matching implementation,
 * which a Tokenizer then owns while only referring to the caller's text.
 */
#include "smtsolver/foundation/Tokenizer.h"

namespace brox::str {

Tokenizer get_tokenizer(const std::string& text, const char* delims, size_t max_splits) {
  return Tokenizer(std::make_unique<Tokenizer::TokenizerImpl<Tokenizer::IsDelim>>(
      text, Tokenizer::IsDelim{delims}, max_splits));
}

Tokenizer get_space_tokenizer(const std::string& text, size_t max_splits) {
  return Tokenizer(std::make_unique<Tokenizer::TokenizerImpl<Tokenizer::IsSpace>>(
      text, Tokenizer::IsSpace{}, max_splits));
}

}  // namespace brox::str
