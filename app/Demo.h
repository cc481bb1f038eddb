#pragma once
#include "app/Options.h"

namespace beltway {

// Registers the demo's component types (DemoSpawner, DemoBagColour, DemoBag) with the type registry; the engine's
// and the toolkit's are registered first (EngineExtensions::RegisterToolkitTypes).
void RegisterDemoTypes();

// The headless engine demo, built from the scene asset "scenes/Demo"; answers the process exit
// code (1, with the reason on stderr, when the assets folder or the scene cannot be loaded).
int RunDemo(const Options& options);

}  // namespace beltway
