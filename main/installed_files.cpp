// Paths as text, taken apart and joined here: the program needs no more of a path than this,
// and the C++ library's paths would bring its streams and locales into the program, most of its
// size and work at every start.
#include "main/installed_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace orma {

namespace {

constexpr std::string_view catalogueName = "DAT1";

bool regularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

/// The folder `path` names a file in: everything before its last name, without the separators
/// that end it ("/" stays "/"); empty for a bare name.
std::string_view folderOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return {};
  const std::size_t end = path.find_last_not_of('/', slash);
  return end == std::string_view::npos ? path.substr(0, 1) : path.substr(0, end + 1);
}

/// `name` within `folder`, with one separator between.
std::string within(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

/// The path without "." names, empty names and names undone by a following "..", as far as the
/// text alone tells ("/.." is "/"); "." for nothing left.
std::string lexicallyNormal(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> names;
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(at, end - at);
    at = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == ".." && !names.empty() && names.back() != "..") {
      names.pop_back();
    } else if (name != ".." || !absolute) {
      names.push_back(name);
    }
  }
  std::string normal = absolute ? "/" : "";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) normal += '/';
    normal += names[i];
  }
  return normal.empty() ? "." : normal;
}

}  // namespace

std::string installedCatalogueFor(std::string_view executable) {
  // Installed: PREFIX/share/orma beside PREFIX/bin; in the build folder: data, where the build
  // copies the shipped catalogue.
  const std::string_view folder = folderOf(executable);
  const std::string installed =
      lexicallyNormal(within(within(folder, "../share/orma"), catalogueName));
  const std::string built = within(within(folder, "data"), catalogueName);
  if (!regularFile(installed) && regularFile(built)) return built;
  return installed;
}

std::string installedCatalogue() {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof self)
    return within(ORMA_INSTALLED_DATA_DIR, catalogueName);
  return installedCatalogueFor(std::string_view(self, static_cast<std::size_t>(length)));
}

std::string defaultCatalogue() {
  if (exists(std::string(catalogueName))) return std::string(catalogueName);
  return installedCatalogue();
}

}  // namespace orma
