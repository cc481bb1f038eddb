#pragma once
// The figures of many games of one level by one player: how often it is won, with the interval a
// designer can trust, how long a win takes, and how close the games came to losing. The level
// report, the generator and the editor's test runs all read their games through this.

#include <string>
#include <utility>
#include <vector>

#include "play/HeadlessPlay.h"

namespace beltway {

// The 95 % interval of a win rate from `wins` of `runs` (Wilson's score interval); [0, 1] for no runs.
std::pair<double, double> WilsonInterval(int wins, int runs);

// The median of `values`; 0 for none.
double Median(std::vector<double> values);

// One game's level figures as one line of text, the way a worker process answers them: the
// figures, or "!" and the reason the game could not be played.
std::string EncodeResult(const PlayResult& result);
// Plays one game as a worker process does: its own lines ("LevelWin!") kept off stderr, the
// log's errors added to the reason when it cannot be played; answers EncodeResult of it.
std::string PlayQuietly(const PlayOptions& options);
// Reads a line written by EncodeResult into `level`; false with `error` set for a "!" line or a
// line it cannot read.
bool DecodeResult(const std::string& text, LevelResult& level, std::string& error);

// The summary of a set of games of one level by one player.
struct WinRate {
  int runs = 0;
  int wins = 0;
  std::vector<double> winTimes;  ///< game seconds of each won game, in the games' order
  int lost = 0;                  ///< bags that left the hall, over every game
  int closestCall = -1;          ///< fewest bags left to lose, over the games; -1: never measured
  int largestStack = 0;
  double tightestCatch = -1.0;   ///< fewest seconds of belt left at a catch; -1: no catch

  double rate() const { return runs > 0 ? static_cast<double>(wins) / runs : 0.0; }
  std::pair<double, double> interval() const { return WilsonInterval(wins, runs); }
  double medianWinTime() const { return Median(winTimes); }
  // Adds one game.
  void Add(const LevelResult& level);
};

}  // namespace beltway
