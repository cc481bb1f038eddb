#pragma once
// RecordingAnalytics: a back end for tests that keeps every event it is given, in order.

#include <vector>

#include "engine/analytics/Analytics.h"

namespace engine {

class RecordingAnalytics final : public AnalyticsBackend {
 public:
  void Send(const AnalyticsEvent& event) override { events.push_back(event); }

  std::vector<AnalyticsEvent> events;
};

}  // namespace engine
