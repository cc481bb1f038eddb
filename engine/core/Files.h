#pragma once
// File helpers shared by the engine and the toolkit.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine::files {

// Replaces `path` with `contents` so that a crash, a power loss or a full disk at any moment
// leaves either the old file or the new one, never a torn or empty one: the bytes go to a
// temporary file in the same folder, which is flushed to disk, renamed over `path`, and the
// folder is flushed. Throws std::runtime_error (naming the path and the reason) on failure; the
// temporary file is removed then and the old file is left as it was.
void WriteAtomically(const std::filesystem::path& path, std::string_view contents);

// Reads a whole file; throws std::runtime_error naming the path when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

namespace testing {
// Called at each stage of WriteAtomically ("temp-written", "before-rename"); a hook that throws
// simulates a failure at that point. Empty by default.
void SetWriteHook(std::function<void(std::string_view stage)> hook);
}  // namespace testing

}  // namespace engine::files
