#pragma once
// `beltway --bench`: the game measured headless, by phase of the frame.
//
// 1. Every authored level, played by the autopilot from a fresh engine (each to its end, or for
//    --bench-frames frames): the frame's median, 95th percentile and mean; each phase's median and
//    mean (engine/scene/FrameProfile.h); heap allocations per frame; peak resident memory.
// 2. Each level loaded twice in a fresh engine: the first, cold load (scene file, level template,
//    assets read) and then the reload the game does when a level is won or replayed (LoadScene(0)
//    in the engine that holds the level).
// 3. A stress hall: the game scene with each count of --stress-bags bag templates instantiated
//    and moving on the belt and on the floor, measured over --stress-frames frames.
// A frame here is the engine's own: Engine::Step less the harness (the autopilot, the state
// hasher). The render phase is the CPU half of drawing, which a headless run does not otherwise
// build: each visible renderer's instance record and the sorted batches (app/Bench.cpp).
//
// Prints one table; with --json FILE also writes the figures there (docs/bench.md), and with
// --history DIR appends a row to DIR/<machine>.csv. Exit code 0, or 1 when the run or a file
// failed (the table is printed whatever happened to the files).

#include "app/Options.h"

namespace beltway {

int RunBench(const Options& options);

}  // namespace beltway
