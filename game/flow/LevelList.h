#pragma once
// The list of levels the game plays: LevelManager's `levels` in the game's scene file. The tools
// (the level editor, the level generator) add a new level to it by writing that one list anew, in
// the layout of the hand-written files, and leaving every other byte of the file as it was.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Lists the level template `assetName` ("levels/Level13") in the LevelManager of the scene file
// `sceneFile`, at `place` (0 = first; past the end: last), and writes the file atomically. A level
// listed already stays where it is. False with `why` when the file cannot be read, holds no
// LevelManager with a list of levels, names the list in a way the splice cannot find, or cannot be
// written (it is then as it was).
bool ListLevel(const std::filesystem::path& sceneFile, std::string_view assetName, size_t place, std::string& why);

// Where `assetName` stands in the scene file's level list (0 = first); -1 when it is not there.
int ListedPlace(const std::filesystem::path& sceneFile, std::string_view assetName);
