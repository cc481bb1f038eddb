// The kill test: SIGKILLs a process that saves one kind of stored data in a loop (SaveLoop.cpp), at
// a random moment of its saving, again and again, and after each kill checks what is on disk:
//   - the data loads without an error or a warning, and is exactly one whole version: the last one
//     the process said it saved, or the one it was saving (its rename went through, its line not);
//   - at most one temporary file is beside it (the one the killed save was writing), and nothing
//     else appears (no ".corrupt" copy); the next process's first save or start removes it.
// After the last kill one more process saves once and ends normally: no temporary file is left.
//
//   kill_test HELPER settings|json|binary FOLDER KILLS
//
// Prints one line of figures; exit code 0 when every check held. The kill moments are random with
// a fixed seed per kind, so a failure can be run again (the moments scale with the measured length
// of a save, which varies from run to run).

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/scene/Engine.h"
#include "kill/KillRecord.h"
#include "toolkit/persistence/BinarySaver.h"
#include "toolkit/persistence/JsonSaver.h"

namespace {

using namespace killtest;
namespace fs = std::filesystem;

std::string kind;
fs::path folder;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "kill_test %s: %s\n", kind.c_str(), why.c_str());
  std::exit(1);
}

fs::path MainFile() {
  return folder / (kind == "settings" ? "settings.json" : kind == "json" ? "data.json" : "data.bin");
}

// The temporary files beside the main file; any other entry fails the test.
int CountTemporaries() {
  const std::string prefix = MainFile().filename().string() + ".tmp";
  int temporaries = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == MainFile().filename().string()) continue;
    if (name.rfind(prefix, 0) == 0)
      ++temporaries;
    else
      Fail("an unexpected file appeared: " + name);
  }
  return temporaries;
}

// The version on disk (0: nothing saved yet); fails on anything but one whole version.
int LoadVersion() {
  engine::LogCapture log;
  int version = 0;
  if (kind == "settings") {
    engine::Settings settings(MainFile());
    version = settings.GetInt(kVersionKey);
    if (version != 0 && (settings.GetString(kPayloadKey) != Payload(version) ||
                         settings.GetFloat(kHalfKey) != static_cast<float>(version) / 2.f))
      Fail("the settings of version " + std::to_string(version) + " are mixed with others");
  } else if (fs::exists(MainFile())) {
    KillRecord record;
    try {
      if (kind == "json")
        record = EngineExtensions::JsonSaver<KillRecord>().Load();
      else
        record = EngineExtensions::BinarySaver<KillRecord>().Load();
    } catch (const std::exception& e) {
      Fail(std::string("the record does not load: ") + e.what());
    }
    version = record.version;
    if (record.payload != Payload(version) || record.numbers != Numbers(version))
      Fail("the record of version " + std::to_string(version) + " is mixed with others");
  }
  if (log.Count() != 0) Fail("loading logged: " + log.Texts().front());
  return version;
}

struct Child {
  pid_t pid = -1;
  int out = -1;  // read end of its stdout
};

Child Spawn(const char* helper, int first, const char* count) {
  int fds[2];
  if (::pipe(fds) != 0) Fail("pipe failed");
  const std::string firstText = std::to_string(first);
  Child child;
  child.pid = ::fork();
  if (child.pid < 0) Fail("fork failed");
  if (child.pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    if (count)
      ::execl(helper, helper, kind.c_str(), folder.c_str(), firstText.c_str(), count, static_cast<char*>(nullptr));
    else
      ::execl(helper, helper, kind.c_str(), folder.c_str(), firstText.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  child.out = fds[0];
  return child;
}

// Reads what the child wrote; with `wait`, first waits (10 s at most) for its first line. Answers
// the last version acknowledged, or `last` when there was none.
int ReadAcknowledged(int fd, bool wait, int last, std::string& pending) {
  if (wait) {
    while (pending.find('\n') == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) Fail("the saving process said nothing for 10 s");
      char buffer[256];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) Fail("the saving process ended before its first save");
      pending.append(buffer, static_cast<std::size_t>(n));
    }
  } else {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) pending.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t start = 0, end;
  while ((end = pending.find('\n', start)) != std::string::npos) {
    last = std::atoi(pending.c_str() + start);
    start = end + 1;
  }
  pending.erase(0, start);
  return last;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s HELPER settings|json|binary FOLDER KILLS\n", argv[0]);
    return 2;
  }
  const char* helper = argv[1];
  kind = argv[2];
  folder = argv[3];
  const int kills = std::atoi(argv[4]);
  if (kind != "settings" && kind != "json" && kind != "binary") Fail("unknown kind");
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);

  engine::Log::SetEchoToStderr(false);
  engine::EngineOptions options;
  options.dataFolder = folder;
  options.persistSettings = false;
  engine::Engine engine(options);  // the savers' data folder

  std::mt19937 random(kind == "settings" ? 1u : kind == "json" ? 2u : 3u);
  // Each kill comes at a uniformly random moment of one save cycle after the process's first save,
  // so it lands in each stage (building the data, writing, flushing, renaming) as often as that
  // stage takes time. The cycle is measured on the first process (two saves), as sanitizers and
  // disks change it a lot.
  long cycleMicros = 0;
  const auto started = std::chrono::steady_clock::now();
  int acknowledged = 0, next = 1, oldLoads = 0, newLoads = 0, maxTemporaries = 0, leftTemporary = 0;
  for (int k = 0; k < kills; ++k) {
    Child child = Spawn(helper, next, nullptr);
    std::string pending;
    acknowledged = ReadAcknowledged(child.out, true, acknowledged, pending);
    if (cycleMicros == 0) {
      const auto first = std::chrono::steady_clock::now();
      const int target = acknowledged + 2;
      while (acknowledged < target) acknowledged = ReadAcknowledged(child.out, true, acknowledged, pending);
      const auto elapsed = std::chrono::steady_clock::now() - first;
      cycleMicros = std::max<long>(1, std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / 2);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<long>(0, cycleMicros)(random)));
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    acknowledged = ReadAcknowledged(child.out, false, acknowledged, pending);
    ::close(child.out);
    if (!WIFSIGNALED(status)) Fail("the saving process ended by itself (status " + std::to_string(status) + ")");

    const int temporaries = CountTemporaries();
    if (temporaries > maxTemporaries) maxTemporaries = temporaries;
    if (temporaries > 0) ++leftTemporary;
    if (temporaries > 1) Fail(std::to_string(temporaries) + " temporary files after kill " + std::to_string(k + 1));
    const int loaded = LoadVersion();
    if (loaded == acknowledged)
      ++oldLoads;
    else if (loaded == acknowledged + 1)
      ++newLoads;
    else
      Fail("kill " + std::to_string(k + 1) + ": version " + std::to_string(loaded) + " loaded, " +
           std::to_string(acknowledged) + " was the last saved");
    next = loaded + 1;
  }

  Child last = Spawn(helper, next, "1");
  int status = 0;
  ::waitpid(last.pid, &status, 0);
  std::string pending;
  acknowledged = ReadAcknowledged(last.out, false, acknowledged, pending);
  ::close(last.out);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the last saving process failed");
  if (CountTemporaries() != 0) Fail("a temporary file is left after a save that ended normally");
  if (LoadVersion() != next) Fail("the last save did not load");

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("kill_test %s: %d kills, %d saves; after a kill the last saved version loaded %d times, the one "
              "being saved %d times; %d kills left a temporary file (never more than %d), none was left at the end; "
              "a save took %.1f ms; %.1f s\n",
              kind.c_str(), kills, next, oldLoads, newLoads, leftTemporary, maxTemporaries,
              static_cast<double>(cycleMicros) / 1000.0, seconds);
  fs::remove_all(folder, ec);
  return 0;
}
