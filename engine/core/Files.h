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
// The temporary file is named after `path`: "<name>.tmp<process id>-<number>". The first replace of
// a path in a process also removes the temporary files of that path a crash or a kill left behind
// (see RemoveStaleTemporaries).
void WriteAtomically(const std::filesystem::path& path, std::string_view contents);

// Removes the temporary files of `path` that no replace is writing any more: regular files beside
// it named exactly as WriteAtomically names them, made by a process that has ended, or by this
// process but not by a replace in progress. Nothing else is touched; failures are ignored.
void RemoveStaleTemporaries(const std::filesystem::path& path);

// Reads a whole file; throws std::runtime_error naming the path when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);
// As ReadAll, refusing a file of more than `maxBytes` bytes before any of it is read into memory
// (its size as the file system gives it; one that grows while it is read is cut off at the same
// limit). The error names the path, the size and the limit.
std::string ReadAll(const std::filesystem::path& path, size_t maxBytes);

namespace testing {
// Called at each stage of WriteAtomically ("temp-written", "before-rename"); a hook that throws
// simulates a failure at that point. Empty by default.
void SetWriteHook(std::function<void(std::string_view stage)> hook);
}  // namespace testing

}  // namespace engine::files
