// The words a flex scanner of the tree reads as keywords: every quoted,
// identifier-like lexeme at the start of a rule of its .l file, as the
// scanner itself has them.
#ifndef TESTS_UNIT_SCANNER_WORDS_H
#define TESTS_UNIT_SCANNER_WORDS_H

#include <fstream>
#include <regex>
#include <string>
#include <vector>

// path is relative to the source tree.
inline std::vector<std::string> scanner_words(const std::string& path) {
  std::ifstream in(std::string(TESK_TEST_DATA_DIR) + "/../../" + path);
  const std::regex rule("^((\"[^\"]*\"\\|?)+)\\s");
  const std::regex lexeme("\"([^\"]*)\"");
  const std::regex identifier("[A-Za-z_][A-Za-z0-9_$#-]*");
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, rule)) continue;
    const std::string alternatives = m[1];
    for (auto it = std::sregex_iterator(alternatives.begin(), alternatives.end(), lexeme);
         it != std::sregex_iterator(); ++it) {
      const std::string word = (*it)[1];
      if (std::regex_match(word, identifier)) words.push_back(word);
    }
  }
  return words;
}

#endif
