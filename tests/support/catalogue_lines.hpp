// Catalogue files built line by line, and the records of a file with CR LF line ends.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/cp866.hpp"

namespace orma::test {

/// The records of a file with CR LF line ends; a last line without a line end counts too.
inline std::vector<std::string> fileRecords(std::string_view bytes) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string_view::npos) {
      records.emplace_back(bytes.substr(start));
      break;
    }
    records.emplace_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

/// The fields of one material line, as UTF-8 texts.
struct MaterialFields {
  std::string_view number, name, G, E, Cpr;
};

/// One material line of a catalogue file in its columns: number in 2-3, name in 7-19, "G" in
/// 27-30, "E" from 44, "Спр" in 62-65. Texts are UTF-8; the line is code page 866.
inline std::string materialLine(const MaterialFields& fields) {
  std::string line(80, ' ');
  const auto put = [&line](std::size_t column, std::string_view utf8) {
    const std::string cp866 = cp866FromUtf8(utf8);
    line.replace(column - 1, cp866.size(), cp866);
  };
  put(2, fields.number);
  put(7, fields.name);
  put(27, fields.G);
  put(44, fields.E);
  put(62, fields.Cpr);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

/// Seven header lines " ЗАГОЛОВОК 1" to " ЗАГОЛОВОК 7" (code page 866).
inline std::vector<std::string> plainHeader() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 7; ++i) lines.push_back(cp866FromUtf8(" ЗАГОЛОВОК " + std::to_string(i)));
  return lines;
}

/// A catalogue file: the lines, each ended by CR LF.
inline std::string catalogueText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// `bytes` transcoded by the C library's iconv, from `from` to `to` ("CP866", "UTF-8"): a
/// transcoding independent of the program's own tables.
inline std::string transcoded(std::string_view bytes, const char* from, const char* to) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  std::string in(bytes), out(bytes.size() * 4 + 16, '\0');
  char* inPointer = in.data();
  char* outPointer = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  const std::size_t converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1))
    throw std::runtime_error(std::string("iconv stopped: ") + std::strerror(errno));
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace orma::test
