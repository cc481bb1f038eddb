#pragma once
#include "app/Options.h"

namespace beltway {
// The headless engine demo; answers the process exit code.
int RunDemo(const Options& options);
}  // namespace beltway
