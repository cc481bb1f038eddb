/*
 * Builds the list of places the assets can be in and picks the first that is a folder.
 * FindAssetsFolder passes each place through one lambda that notes it and tests it, so the
 * searched list is complete even when an early place wins.
 */
#include "app/AssetsFolder.h"

#include <system_error>

#if !defined(BELTWAY_ASSETS_DIR) || !defined(BELTWAY_BUILD_DIR) || !defined(BELTWAY_RELATIVE_ASSETS_DIR) || \
    !defined(BELTWAY_INSTALLED_ASSETS_DIR)
#error "app/CMakeLists.txt gives the assets folders: source tree, build tree, relative to bin/, installed"
#endif

namespace beltway {

namespace {

// The running executable's own path, symbolic links resolved; empty when it cannot be told.
std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

// Whether `path` (canonical) lies inside `folder`, symbolic links in the folder's path resolved.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::weakly_canonical(folder, ec);
  // Compared by path component, not by text: seen from /src/build, /src/build/bin/beltway is
  // bin/beltway and lies inside, while /src/build2/beltway is ../build2/beltway and does not.
  const std::filesystem::path relative = path.lexically_relative(ec ? folder.lexically_normal() : real);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

AssetsLookup FindAssetsFolder(const std::filesystem::path& given) {
  AssetsLookup lookup;
  std::error_code ec;
  auto consider = [&](const std::filesystem::path& candidate) {
    lookup.searched.push_back(candidate);
    if (lookup.folder.empty() && std::filesystem::is_directory(candidate, ec)) lookup.folder = candidate;
  };
  if (!given.empty()) {
    consider(given);
    return lookup;
  }
  const std::filesystem::path executable = ExecutablePath();
  if (!executable.empty())
    consider((executable.parent_path() / BELTWAY_RELATIVE_ASSETS_DIR).lexically_normal());
  // An executable whose path cannot be told is treated like one in the build tree.
  if (executable.empty() || Inside(executable, BELTWAY_BUILD_DIR)) consider(BELTWAY_ASSETS_DIR);
  consider(BELTWAY_INSTALLED_ASSETS_DIR);
  return lookup;
}

}  // namespace beltway
