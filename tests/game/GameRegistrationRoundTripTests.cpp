// Every game type through the registry's round trip: each registered field set, written, read back,
// written again, alone, and copied by Instantiate (the toolkit's round trip, over the game's types).
#define BELTWAY_ROUND_TRIP_GAME_TYPES 1
#include "toolkit/RegistrationRoundTripTests.cpp"
