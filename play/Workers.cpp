// Worker processes forked from this one, one task at a time each, over a pair of pipes:
//   to the worker    "<task index>\n"; closing the pipe tells it to end
//   from the worker  "<task index> <answer>\n" once the task is played
// A worker is a copy of this process at the fork, the registered types included; it plays, answers
// and leaves with _exit, so nothing of this process (buffers, exit handlers) runs twice.
#include "play/Workers.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

namespace beltway {

namespace {

struct Worker {
  pid_t pid = -1;
  int toWorker = -1, fromWorker = -1;
  int task = -1;  // being played, -1: idle
  std::string buffer;
};

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The worker's side: tasks in, answers out, until its input closes.
[[noreturn]] void ServeTasks(int in, int out, const std::function<std::string(int)>& play) {
  std::string line;
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(in, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(0);
    if (c != '\n') {
      line += c;
      continue;
    }
    const int task = std::atoi(line.c_str());
    line.clear();
    std::string answer;
    try {
      answer = play(task);
    } catch (const std::exception& e) {
      answer = std::string("!") + e.what();
    }
    std::replace(answer.begin(), answer.end(), '\n', ' ');
    if (!WriteAll(out, std::to_string(task) + " " + answer + "\n")) ::_exit(1);
  }
}

std::string HowItEnded(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return "ended";
  if (WIFSIGNALED(status)) return std::string("was killed by signal ") + std::to_string(WTERMSIG(status));
  return "ended with exit code " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

int CoreCount() {
  return std::max(1u, std::thread::hardware_concurrency());
}

bool RunTasks(int count, int jobs, const std::function<std::string(int)>& play,
              const std::function<void(int, const std::string&)>& done, std::string& error) {
  jobs = std::clamp(jobs, 1, std::max(1, count));
  // A worker gone early must not take this process with it when it is written to.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  std::fflush(nullptr);  // buffered output would otherwise be written again by every worker

  std::vector<Worker> workers(static_cast<size_t>(jobs));
  bool ok = true;
  for (Worker& w : workers) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) {
      error = std::string("cannot make a pipe for a report worker: ") + std::strerror(errno);
      ok = false;
      break;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
      error = std::string("cannot start a report worker: ") + std::strerror(errno);
      ::close(down[0]), ::close(down[1]), ::close(up[0]), ::close(up[1]);
      ok = false;
      break;
    }
    if (pid == 0) {
      for (const Worker& other : workers)
        if (other.pid > 0) ::close(other.toWorker), ::close(other.fromWorker);
      ::close(down[1]);
      ::close(up[0]);
      ServeTasks(down[0], up[1], play);
    }
    ::close(down[0]);
    ::close(up[1]);
    w.pid = pid;
    w.toWorker = down[1];
    w.fromWorker = up[0];
  }

  int next = 0, finished = 0;
  auto hand = [&](Worker& w) {
    if (w.toWorker < 0) return;
    if (next < count && WriteAll(w.toWorker, std::to_string(next) + "\n")) {
      w.task = next++;
      return;
    }
    ::close(w.toWorker);  // nothing left for it: it ends
    w.toWorker = -1;
  };
  if (ok)
    for (Worker& w : workers) hand(w);
  while (ok && finished < count) {
    std::vector<pollfd> fds;
    std::vector<Worker*> of;
    for (Worker& w : workers)
      if (w.fromWorker >= 0) {
        fds.push_back({w.fromWorker, POLLIN, 0});
        of.push_back(&w);
      }
    if (fds.empty()) break;
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      error = std::string("cannot wait for the report workers: ") + std::strerror(errno);
      ok = false;
      break;
    }
    for (size_t k = 0; k < fds.size() && ok; ++k) {
      if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& w = *of[k];
      char chunk[4096];
      const ssize_t n = ::read(w.fromWorker, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(w.fromWorker);
        w.fromWorker = -1;
        if (w.task >= 0) {
          error = "a report worker " + HowItEnded(w.pid) + " while playing task " + std::to_string(w.task);
          w.pid = -1;
          ok = false;
        }
        continue;
      }
      w.buffer.append(chunk, static_cast<size_t>(n));
      for (size_t eol; (eol = w.buffer.find('\n')) != std::string::npos;) {
        const std::string line = w.buffer.substr(0, eol);
        w.buffer.erase(0, eol + 1);
        const size_t space = line.find(' ');
        done(std::atoi(line.substr(0, space).c_str()),
             space == std::string::npos ? "" : line.substr(space + 1));
        ++finished;
        w.task = -1;
        hand(w);
      }
    }
  }

  if (ok && finished < count) {
    error = "the report workers ended before every game was played";
    ok = false;
  }
  for (Worker& w : workers) {
    if (w.toWorker >= 0) ::close(w.toWorker);
    if (w.fromWorker >= 0) ::close(w.fromWorker);
    if (w.pid > 0) {
      if (!ok) ::kill(w.pid, SIGTERM);  // our own worker, by its id
      int status = 0;
      ::waitpid(w.pid, &status, 0);
    }
  }
  ::sigaction(SIGPIPE, &before, nullptr);
  return ok;
}

}  // namespace beltway
