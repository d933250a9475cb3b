// Splitting a text at delimiter characters, where every delimiter ends a token
// (adjacent delimiters give empty tokens), and stripping a text's ends.
#ifndef SMTSOLVER_FOUNDATION_TOKENIZER_H
#define SMTSOLVER_FOUNDATION_TOKENIZER_H

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace brox::str {

class TokenIterator;

class Tokenizer {
 public:
  struct IsSpace {
    bool operator()(char c) const { return std::isspace(static_cast<unsigned char>(c)) != 0; }
  };
  struct IsDelim {
    std::string delims;
    bool operator()(char c) const { return c != '\0' && delims.find(c) != std::string::npos; }
  };

  class TokenizerBase {
   public:
    virtual ~TokenizerBase() = default;
    virtual TokenIterator begin() = 0;
    virtual TokenIterator end() = 0;
    virtual long next_pos() = 0;
    virtual const std::string& cur_token() const = 0;
  };

  template <class Pred>
  class TokenizerImpl : public TokenizerBase {
   public:
    // The text is referenced, not copied: it must outlive the tokenizer.
    TokenizerImpl(const std::string& text, Pred pred, size_t max_splits)
        : text_(text), pred_(std::move(pred)), max_splits_(max_splits) {}
    TokenIterator begin() override;
    TokenIterator end() override;
    long next_pos() override {
      const long pos = pos_;
      if (pos_ != -1) advance();
      return pos;
    }
    const std::string& cur_token() const override { return token_; }

   private:
    void advance() {
      const size_t p = static_cast<size_t>(pos_);
      if (max_splits_ != 0 && splits_ >= max_splits_) {
        token_ = p < text_.size() ? text_.substr(p) : std::string();
        pos_ = -1;
        return;
      }
      for (size_t k = p; k < text_.size(); ++k) {
        if (pred_(text_[k])) {
          token_ = text_.substr(p, k - p);
          pos_ = static_cast<long>(k + 1);
          ++splits_;
          return;
        }
      }
      token_ = p < text_.size() ? text_.substr(p) : std::string();
      pos_ = -1;
    }

    const std::string& text_;
    Pred pred_;
    size_t max_splits_;
    size_t splits_ = 0;
    long pos_ = 0;
    std::string token_;
  };

  explicit Tokenizer(std::unique_ptr<TokenizerBase> impl) : impl_(std::move(impl)) {}

  TokenIterator begin();
  TokenIterator end();

 private:
  std::unique_ptr<TokenizerBase> impl_;
};

class TokenIterator {
 public:
  TokenIterator(Tokenizer::TokenizerBase* impl, long pos) : impl_(impl), pos_(pos) {}
  const std::string& operator*() const { return impl_->cur_token(); }
  const std::string* operator->() const { return &impl_->cur_token(); }
  TokenIterator& operator++() {
    pos_ = impl_->next_pos();
    return *this;
  }
  bool operator==(const TokenIterator& other) const {
    return impl_ == other.impl_ && pos_ == other.pos_;
  }

 private:
  Tokenizer::TokenizerBase* impl_;
  long pos_;
};

template <class Pred>
TokenIterator Tokenizer::TokenizerImpl<Pred>::begin() {
  advance();
  return TokenIterator(this, 0);
}

template <class Pred>
TokenIterator Tokenizer::TokenizerImpl<Pred>::end() {
  return TokenIterator(this, -1);
}

inline TokenIterator Tokenizer::begin() {
  return impl_->begin();
}
inline TokenIterator Tokenizer::end() {
  return impl_->end();
}

// Splits at any of the characters of `delims`; a maximum of m splits (0: no
// limit) gives at most m + 1 tokens, the last holding the unsplit rest.
Tokenizer get_tokenizer(const std::string& text, const char* delims, size_t max_splits = 0);
// Splits at white space in the same way.
Tokenizer get_space_tokenizer(const std::string& text, size_t max_splits = 0);

// The text without trailing, then leading, characters satisfying the predicate.
template <class Pred>
std::string strip(const std::string& text, Pred pred) {
  size_t end = text.size();
  while (end > 0 && pred(static_cast<unsigned char>(text[end - 1]))) --end;
  size_t start = 0;
  while (start < end && pred(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start, end - start);
}

}  // namespace brox::str

#endif
