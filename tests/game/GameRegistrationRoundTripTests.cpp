// The registry's round trip over the game's types, with the toolkit's and the engine's under them
// (support/RegistrationRoundTrip.h): every game component and record written, read, written again,
// each field alone, and copied by Instantiate.
#include "game/GameTypes.h"
#include "support/RegistrationRoundTrip.h"

namespace {

class GameRegistrationRoundTrip : public testsupport::roundtrip::RegistrationRoundTripTest {
 protected:
  void RegisterTypes() override { RegisterGameTypes(); }
};

TEST_F(GameRegistrationRoundTrip, EveryComponentTypeWritesReadsAndWritesTheSameText) {
  CheckEveryComponentType(35);
}

TEST_F(GameRegistrationRoundTrip, EveryRecordTypeKeepsItsFields) {
  CheckEveryRecordType(11);
}

}  // namespace
