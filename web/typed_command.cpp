#include "web/typed_command.hpp"

namespace orma {

namespace {

constexpr std::string_view catalogueName = "DAT1";
// What ends a word on a command line: blanks, quotes and shell or DOS syntax.
constexpr std::string_view wordEnds = " \t\"'<>|&;()";
// What stands between a folder and a file name.
constexpr std::string_view folderEnds = "/\\:";

bool sameLetters(std::string_view word, std::string_view name) {
  if (word.size() != name.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != name[i]) return false;
  }
  return true;
}

}  // namespace

bool namesCatalogue(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find_first_of(wordEnds, start);
    if (end == std::string_view::npos) end = line.size();
    std::string_view word = line.substr(start, end - start);
    if (const std::size_t folder = word.find_last_of(folderEnds); folder != std::string_view::npos)
      word.remove_prefix(folder + 1);
    if (sameLetters(word, catalogueName)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace orma
