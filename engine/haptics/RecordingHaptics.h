#pragma once
// RecordingHaptics: a back end for tests that keeps every pulse it is given, in order.

#include <vector>

#include "engine/haptics/Haptics.h"

namespace engine {

class RecordingHaptics final : public HapticsBackend {
 public:
  void Pulse(HapticPulse pulse) override { pulses.push_back(pulse); }

  std::vector<HapticPulse> pulses;
};

}  // namespace engine
