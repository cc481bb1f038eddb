// The registry's round trip over the engine's and the toolkit's types (support/RegistrationRoundTrip.h).
#include "support/RegistrationRoundTrip.h"
#include "toolkit/ToolkitTypes.h"

namespace {

class RegistrationRoundTrip : public testsupport::roundtrip::RegistrationRoundTripTest {
 protected:
  void RegisterTypes() override { EngineExtensions::RegisterToolkitTypes(); }
};

TEST_F(RegistrationRoundTrip, EveryComponentTypeWritesReadsAndWritesTheSameText) {
  CheckEveryComponentType(20);
}

TEST_F(RegistrationRoundTrip, EveryRecordTypeKeepsItsFields) {
  CheckEveryRecordType(10);
}

}  // namespace
