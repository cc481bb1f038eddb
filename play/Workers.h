#pragma once
// Worker processes for the level report: each game runs on a fresh engine in a process of its own,
// so games play side by side without sharing the engine's state.

#include <functional>
#include <string>

namespace beltway {

// The cores this machine offers (at least 1).
int CoreCount();

// Plays tasks 0 .. count-1 on `jobs` workers: each worker answers `play(i)`, one line of text
// without a newline, and `done(i, line)` runs in this process as each task finishes, in the order
// they finish (the caller orders the results by index, so they are the same for any `jobs`).
// Answers false with `error` set when a worker cannot be started or ends before its task is done.
// Where processes cannot be started (the browser) the tasks run here, one after another.
bool RunTasks(int count, int jobs, const std::function<std::string(int)>& play,
              const std::function<void(int, const std::string&)>& done, std::string& error);

}  // namespace beltway
