// The browser's twin of Workers.cpp: no processes there, so every task runs here in turn.
#include "play/Workers.h"

namespace beltway {

int CoreCount() {
  return 1;
}

bool RunTasks(int count, int /*jobs*/, const std::function<std::string(int)>& play,
              const std::function<void(int, const std::string&)>& done, std::string& /*error*/) {
  for (int i = 0; i < count; ++i) done(i, play(i));
  return true;
}

}  // namespace beltway
