/*
 * Reads a level template without instantiating it and collects the reasons it could not be played
 * to an end. CheckLevelAsset turns an asset name into a template root and hands its LevelObject to
 * CheckLevel, which runs CheckSection on the sections of the root and of the objects below it,
 * then judges the totals and the passenger templates. The findings go through one Problems object
 * into one result, and ok is set last, from whether that list stayed empty. The limits follow what
 * Section does at creation: bags from a passengerCount of 1, passengers from 3.
 */
#include "game/flow/LevelCheck.h"

#include <string>

#include "engine/data/AssetStore.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "game/flow/LevelObject.h"
#include "game/hall/Colors.h"
#include "game/hall/Element.h"
#include "game/hall/Passenger.h"
#include "game/hall/Section.h"

using namespace engine;

namespace {

// Refers to the caller's result, so it must not outlive it; the file name is copied, so the view
// passed in may end earlier.
class Problems {
 public:
  Problems(LevelCheckResult& result, std::string_view file) : result_(result), file_(file) {}
  void Add(std::string_view path, std::string_view field, const std::string& reason) {
    result_.problems.push_back(file_ + ": " + (path.empty() ? std::string("(root)") : std::string(path)) +
                               ": " + std::string(field) + ": " + reason);
  }

 private:
  LevelCheckResult& result_;
  std::string file_;
};

// The tag and the trigger must sit on the same direct child: a trigger on the section itself or on
// a grandchild does not count. All colliders of a matching child are tried, so a solid one listed
// first does not hide a trigger.
bool HasCollectorTrigger(const SceneObject& section, std::string_view tag) {
  for (const Transform* child : section.transform().children()) {
    if (!child->sceneObject().CompareTag(tag)) continue;
    for (const Collider* collider : child->sceneObject().GetComponents<Collider>())
      if (collider->isTrigger) return true;
  }
  return false;
}

void CheckSection(const Section& section, const std::string& path, Problems& problems) {
  const std::string& tag = section.sceneObject().tag();
  if (!hall::IsCollectorTag(tag)) {
    problems.Add(
        path, "-",
        "the section's tag \"" + tag +
            "\" is not a collector tag (RedCollector, BlueCollector, YellowCollector or GreenCollector)");
  } else if (!HasCollectorTrigger(section.sceneObject(), tag)) {
    problems.Add(path, "-",
                 "no direct child holds a trigger collider tagged \"" + tag +
                     "\", so the carrier could never serve it");
  }
  // "BlueCollector" gives "Blue". For a tag that is no collector tag this is just whatever is left
  // after cutting 9 characters, so the comparison below tests the tag again before it uses the
  // colour.
  const std::string colour(hall::ColourOfCollector(tag));
  if (section.passengerCount > 0) {
    const Element* bag = section.elementPrefab.get();
    if (!bag) {
      problems.Add(
          path, "elementPrefab",
          "no bag template, but passengerCount " + std::to_string(section.passengerCount) + " asks for bags");
    } else {
      if (hall::IsCollectorTag(tag) && !bag->sceneObject().CompareTag(colour))
        problems.Add(path, "elementPrefab",
                     "the bag template is tagged \"" + bag->sceneObject().tag() +
                         "\", but the section serves \"" + colour + "\"");
      // Only the root counts here, because Element::Awake takes its body from its own object; the
      // collider below may sit on a child, even an inactive one, as in that same Awake.
      if (!bag->sceneObject().GetComponent<RigidBody>())
        problems.Add(path, "elementPrefab", "the bag template has no RigidBody on its root");
      if (!bag->sceneObject().GetComponentInChildren<Collider>(true))
        problems.Add(path, "elementPrefab", "the bag template has no Collider");
    }
  }
  // A section makes passengerCount - 2 passengers, so a count of 3 is the first to need a stay
  // point; 1 and 2 make bags only.
  if (section.passengerCount > 2 && !section.stayPosition)
    problems.Add(path, "stayPosition",
                 "no stay point, but passengerCount " + std::to_string(section.passengerCount) +
                     " asks for passengers");
}

// Calls visit(object, path) for every object below `parent`, depth first, with its path from the
// template's root as the data files write it: "Name", or "Name[k]" for the k-th of siblings that
// share the name.
template <class Visit>
void VisitBelow(const Transform& parent, const std::string& prefix, Visit& visit) {
  const std::vector<Transform*>& children = parent.children();
  for (size_t i = 0; i < children.size(); ++i) {
    const std::string& name = children[i]->sceneObject().name();
    // For children A, B, A the segments are "A[0]", "B" and "A[1]". The scan covers later siblings
    // too, since the first A must know that another follows to get its index.
    size_t before = 0, shared = 0;
    for (size_t j = 0; j < children.size(); ++j) {
      if (children[j]->sceneObject().name() != name) continue;
      ++shared;
      if (j < i) ++before;
    }
    std::string segment = shared > 1 ? name + "[" + std::to_string(before) + "]" : name;
    const std::string path = prefix.empty() ? segment : prefix + "/" + segment;
    visit(children[i]->sceneObject(), path);
    VisitBelow(*children[i], path, visit);
  }
}

}  // namespace

std::string LevelCheckResult::message() const {
  std::string out;
  for (const std::string& line : problems) {
    // The newline goes in front of each line but the first, so the text never ends in one.
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

LevelCheckResult CheckLevel(const LevelObject* level, std::string_view file,
                            const std::vector<Ref<Passenger>>& passengerPrefabs) {
  LevelCheckResult result;
  Problems problems(result, file);
  // Nothing else can be checked without the root component; ok keeps its default of false on this
  // early return.
  if (!level) {
    problems.Add("", "-", "the template has no LevelObject at its root");
    return result;
  }
  int sectionCount = 0;
  bool anyPassenger = false;
  // Shares the two totals across the whole walk through its captures. An object with several
  // Section components has each of them counted and checked under the same path.
  auto visit = [&](const SceneObject& object, const std::string& path) {
    for (const Section* section : object.GetComponents<Section>()) {
      ++sectionCount;
      anyPassenger = anyPassenger || section->passengerCount > 2;
      CheckSection(*section, path, problems);
    }
  };
  // VisitBelow starts at the children, so the root needs its own call; the empty path is written
  // as "(root)" in the problem lines.
  visit(level->sceneObject(), "");
  VisitBelow(level->transform(), "", visit);

  // With no sections anyPassenger is false as well, so the count is tested first and only the more
  // exact of the two lines is reported.
  if (sectionCount == 0) {
    problems.Add("", "-", "the level has no Section, so it could never be won or lost");
  } else if (!anyPassenger) {
    problems.Add(
        "", "passengerCount",
        "no section has passengers (passengerCount above 2), so the level could never be won or lost");
  }
  // Templates matter only when some section will draw from them. One bad entry is enough to fail
  // the level, because Section picks by a random index and could draw it.
  if (anyPassenger) {
    if (passengerPrefabs.empty())
      problems.Add("GameManager", "passengerPrefabs",
                   "the level has passengers, but the scene holds no passenger template");
    for (size_t i = 0; i < passengerPrefabs.size(); ++i) {
      const Passenger* passenger = passengerPrefabs[i].get();
      const std::string at = "passengerPrefabs[" + std::to_string(i) + "]";
      if (!passenger)
        problems.Add("GameManager", at, "the passenger template is missing");
      else if (!passenger->handPos)
        problems.Add("GameManager", at, "the passenger template has no handPos");
    }
  }
  // Must come after every check, since later findings would not change it.
  result.ok = result.problems.empty();
  return result;
}

LevelCheckResult CheckLevelAsset(std::string_view assetName,
                                 const std::vector<Ref<Passenger>>& passengerPrefabs, AssetStore* store) {
  // A store passed in wins over the engine's own. If neither exists, store stays null, the load is
  // skipped and the message names that cause instead of pointing to the log.
  if (!store) store = Engine::Current().GetSubsystem<AssetStore>();
  SceneObject* root = store ? store->LoadTemplate(assetName) : nullptr;
  if (!root) {
    LevelCheckResult result;
    result.problems.push_back(std::string(assetName) + ": (root): -: the level template could not be loaded" +
                              (store ? " (its errors are in the log)" : " (no asset store)"));
    return result;
  }
  return CheckLevel(root->GetComponent<LevelObject>(), assetName, passengerPrefabs);
}

std::string LevelFileName(const LevelObject& level) {
  if (AssetStore* store = Engine::Current().GetSubsystem<AssetStore>()) {
    std::string name, path;
    // A template "Hall" found at the path "A/B" gives "Hall/A/B"; an empty path means the bare
    // name.
    if (store->FindTemplateOf(level.sceneObject(), name, path))
      return path.empty() ? name : name + "/" + path;
  }
  return "(unnamed level)";
}
