#include "main/installed_files.hpp"

#include <system_error>

namespace orma {

namespace {

// The catalogue's places relative to the folder the program lies in: installed, and in the build
// folder (which copies the shipped catalogue to data/DAT1). Texts, not paths: nothing is built
// before the program starts.
constexpr const char* installedRelative = "../share/orma";
constexpr const char* buildRelative = "data";
constexpr const char* catalogueName = "DAT1";

}  // namespace

std::filesystem::path installedCatalogueFor(const std::filesystem::path& executable) {
  const std::filesystem::path folder = executable.parent_path();
  const std::filesystem::path installed =
      (folder / installedRelative / catalogueName).lexically_normal();
  const std::filesystem::path built = folder / buildRelative / catalogueName;
  std::error_code error;
  if (!std::filesystem::is_regular_file(installed, error) &&
      std::filesystem::is_regular_file(built, error))
    return built;
  return installed;
}

std::filesystem::path installedCatalogue() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::path(ORMA_INSTALLED_DATA_DIR) / catalogueName;
  return installedCatalogueFor(self);
}

std::string defaultCatalogue() {
  std::error_code error;
  if (std::filesystem::exists(catalogueName, error)) return catalogueName;
  return installedCatalogue().string();
}

}  // namespace orma
