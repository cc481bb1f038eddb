#pragma once
// RecordingAudio: a back end for tests that keeps the name of every effect it is given, in order.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

class RecordingAudio final : public AudioBackend {
 public:
  void Play(std::string_view effect) override { effects.emplace_back(effect); }

  std::vector<std::string> effects;
};

}  // namespace engine
