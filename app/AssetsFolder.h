#pragma once
// Where the game's assets folder is.
//
// Looked for in this order, the first folder that exists wins:
//   1. --assets-dir, when given (then only there: a wrong folder is an error, never a fallback);
//   2. beside the executable, at its installed place relative to it (games/../share/games/beltway/assets),
//      so an installed or unpacked tree works wherever it was put;
//   3. the source tree's assets/, but only for an executable inside the build tree it was built in
//      (running from the build folder; an installed copy never reads the sources);
//   4. the data directory of the install prefix the build was configured with.

#include <filesystem>
#include <string>
#include <vector>

namespace beltway {

struct AssetsLookup {
  std::filesystem::path folder;                 ///< empty: none found
  std::vector<std::filesystem::path> searched;  ///< the places tried, in order (for the error)
};

AssetsLookup FindAssetsFolder(const std::filesystem::path& given);

}  // namespace beltway
