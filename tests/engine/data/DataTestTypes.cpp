/*
 * Registers the test types under the names that asset files use and gives Probe the hook and
 * routine that tests watch. RegisterDataTestTypes is the way in: it registers the engine types,
 * then LoudProbe, which brings in Probe, Slot and Mood, and last the ProbeSettings record. Awake
 * writes to static members that all probes share, so hook order can be read across objects.
 */
#include "DataTestTypes.h"

namespace datatest {

// Null means that nothing is recorded, sceneSizes included. DataTest points it at its own vector
// in SetUp and clears it only after the engine is torn down.
std::vector<std::string>* Probe::journal = nullptr;
std::vector<size_t> Probe::sceneSizes;

void Probe::Awake() {
  if (!journal) return;
  journal->push_back(sceneObject().name() + ".Awake");
  sceneSizes.push_back(sceneObject().scene().objectCount());
}

Routine Probe::Tick() {
  // The loop has no end of its own: it counts one tick, then waits for the next frame.
  for (;;) {
    ++ticks;
    co_await NextFrame{};
  }
}

void Probe::Register(TypeRegistry& types) {
  // Files spell a mood by these names, and the error for an unknown mood lists them in this order.
  types.Enum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}});
  types.Type<Slot>("Slot")
      .Field("object", &Slot::object)
      .Field("mood", &Slot::mood)
      .Field("weight", &Slot::weight);
  types.Type<Probe>("Probe")
      .Field("flag", &Probe::flag)
      .Field("count", &Probe::count, attr::Header("Numbers", true).Space(16))
      .Field("speed", &Probe::speed, attr::Clamp(0.f, 10.f))
      .Field("precise", &Probe::precise)
      .Field("label", &Probe::label, attr::Multiline(4))
      .Field("mood", &Probe::mood)
      .Field("size", &Probe::size)
      .Field("offset", &Probe::offset)
      .Field("plane", &Probe::plane)
      .Field("turn", &Probe::turn)
      .Field("tint", &Probe::tint)
      .Field("numbers", &Probe::numbers)
      .Field("weights", &Probe::weights)
      .Field("switches", &Probe::switches)
      .Field("main", &Probe::main)
      .Field("slots", &Probe::slots)
      .Field("target", &Probe::target)
      .Field("point", &Probe::point)
      .Field("other", &Probe::other)
      .Field("others", &Probe::others)
      .Field("onFire", &Probe::onFire)
      .Operation("Fire", &Probe::Fire)
      .Operation("SetCount", &Probe::SetCount)
      .Operation("SetSpeed", &Probe::SetSpeed)
      .Operation("SetLabel", &Probe::SetLabel)
      .Operation("SetMood", &Probe::SetMood)
      .Operation("SetFlag", &Probe::SetFlag)
      .Operation("CountUp", &Probe::CountUp)
      .Operation("Double", [](Probe& p) { p.count *= 2; })
      .Routine("Tick", &Probe::Tick);
}

void LoudProbe::Register(TypeRegistry& types) {
  // Registers the base along with the derived type, so a caller needs only this one call.
  Probe::Register(types);
  types.Type<LoudProbe>("LoudProbe").Base<Probe>().Field("volume", &LoudProbe::volume);
}

void RegisterDataTestTypes() {
  RegisterEngineTypes();
  TypeRegistry& types = Types();
  LoudProbe::Register(types);
  types.Type<ProbeSettings>("ProbeSettings")
      .Field("height", &ProbeSettings::height, attr::Header("Visuals"))
      .Field("width", &ProbeSettings::width)
      .Field("names", &ProbeSettings::names)
      .Field("bagTemplate", &ProbeSettings::bagTemplate);
}

}  // namespace datatest
