/*
 * Carries the result of a game across a process border as one line of text, and sums up many such
 * results. PlayQuietly plays and encodes, DecodeResult turns the line back into a LevelResult, and
 * WinRate::Add folds that into the totals. The order and types of the fields in EncodeResult and
 * DecodeResult must change together.
 */
#include "play/WinRate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

namespace beltway {

std::pair<double, double> WilsonInterval(int wins, int runs) {
  if (runs <= 0) return {0.0, 1.0};
  constexpr double z = 1.959963984540054;
  const double n = runs, p = wins / n, z2 = z * z;
  // For 10 wins of 10, centre is 0.861 and half 0.139, so the interval is about 0.72 to 1 and does
  // not shrink to a single point.
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  const double half = z / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

std::string EncodeResult(const PlayResult& r) {
  if (!r.error.empty() || r.levels.empty()) return "!" + (r.error.empty() ? std::string("no level was played") : r.error);
  // Only the first level is sent. 17 significant digits bring a double back exactly.
  const LevelResult& l = r.levels.front();
  char line[256];
  std::snprintf(line, sizeof line, "%d %d %.17g %d %d %llu %d %d %.17g", l.won ? 1 : 0, l.timedOut ? 1 : 0, l.gameTime,
                l.delivered, l.lost, static_cast<unsigned long long>(l.frames), l.closestCall, l.largestStack,
                l.tightestCatch);
  return line;
}

std::string PlayQuietly(const PlayOptions& options) {
  engine::LogCapture log;
  engine::Log::SetEchoToStderr(false);
  PlayResult r = PlayHeadless(options);
  engine::Log::SetEchoToStderr(true);
  for (const std::string& e : log.Texts(engine::LogLevel::Error))
    if (!r.error.empty()) r.error += "; " + e;
  return EncodeResult(r);
}

bool DecodeResult(const std::string& text, LevelResult& l, std::string& error) {
  if (text.starts_with('!')) {
    error = text.substr(1);
    return false;
  }
  int won = 0, timedOut = 0;
  unsigned long long frames = 0;
  // All nine fields must convert; on a refusal `l` may be partly overwritten.
  if (std::sscanf(text.c_str(), "%d %d %lf %d %d %llu %d %d %lf", &won, &timedOut, &l.gameTime, &l.delivered, &l.lost,
                  &frames, &l.closestCall, &l.largestStack, &l.tightestCatch) != 9) {
    error = "a worker answered '" + text + "'";
    return false;
  }
  l.won = won != 0;
  l.timedOut = timedOut != 0;
  l.frames = frames;
  return true;
}

void WinRate::Add(const LevelResult& l) {
  ++runs;
  if (l.won) {
    ++wins;
    winTimes.push_back(l.gameTime);
  }
  lost += l.lost;
  // -1 means not measured, so a plain minimum would stick at -1. Games with -1, 4 and 2 give 2.
  if (l.closestCall >= 0) closestCall = closestCall < 0 ? l.closestCall : std::min(closestCall, l.closestCall);
  largestStack = std::max(largestStack, l.largestStack);
  if (l.tightestCatch >= 0.0)
    tightestCatch = tightestCatch < 0.0 ? l.tightestCatch : std::min(tightestCatch, l.tightestCatch);
}

}  // namespace beltway
