#pragma once
// The colour keys of the hall. A bag's colour is its physics tag; a section's object and its
// collector trigger carry the collector tag; the colour a section serves is its tag without the
// trailing "Collector" (9 characters).

#include <array>
#include <string_view>

namespace hall {

// In the order the carrier tests them at pickup.
inline constexpr std::array<std::string_view, 4> kColourTags = {"Red", "Blue", "Yellow", "Green"};
// In the order the carrier tests them when it enters a trigger.
inline constexpr std::array<std::string_view, 4> kCollectorTags = {"BlueCollector", "RedCollector",
                                                                   "GreenCollector", "YellowCollector"};
inline constexpr std::size_t kCollectorSuffixLength = 9;

inline bool IsColourTag(std::string_view tag) {
  for (std::string_view c : kColourTags)
    if (tag == c) return true;
  return false;
}
inline bool IsCollectorTag(std::string_view tag) {
  for (std::string_view c : kCollectorTags)
    if (tag == c) return true;
  return false;
}
// "RedCollector" -> "Red"; a tag shorter than the suffix gives "".
inline std::string_view ColourOfCollector(std::string_view collectorTag) {
  return collectorTag.size() >= kCollectorSuffixLength
             ? collectorTag.substr(0, collectorTag.size() - kCollectorSuffixLength)
             : std::string_view{};
}

}  // namespace hall
