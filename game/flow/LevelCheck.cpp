/*
 * Judges levels before they are played and gathers the findings as text lines rather than stopping
 * at the first. CheckGameScene walks the level list of a loaded scene and hands each entry to
 * CheckLevelIn, which fetches the passenger templates and the carrier's limits from that scene.
 * That path and CheckLevelAsset, which loads a single template, both end in CheckLevel. There one
 * visitor runs the value, section and reach checks on the root and on what lies below it. Problems
 * decide `ok`; warnings are only passed along.
 */
#include "game/flow/LevelCheck.h"

#include <cstdio>
#include <string>

#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "game/characters/Player.h"
#include "game/flow/AuthoredRanges.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelObject.h"
#include "game/hall/Colors.h"
#include "game/hall/Element.h"
#include "game/hall/Passenger.h"
#include "game/hall/Section.h"

using namespace engine;

namespace {

// Formats findings and appends them to the result it was given. It holds that result by reference,
// so the result must outlive it; the file name is copied. An empty path is written as "(root)", so
// file "L" with field "-" reads "L: (root): -: reason".
class Problems {
 public:
  Problems(LevelCheckResult& result, std::string_view file) : result_(result), file_(file) {}
  void Add(std::string_view path, std::string_view field, const std::string& reason) {
    result_.problems.push_back(Line(path, field, reason));
  }
  void Warn(std::string_view path, std::string_view field, const std::string& reason) {
    result_.warnings.push_back(Line(path, field, reason));
  }

 private:
  std::string Line(std::string_view path, std::string_view field, const std::string& reason) const {
    return file_ + ": " + (path.empty() ? std::string("(root)") : std::string(path)) + ": " +
           std::string(field) + ": " + reason;
  }

  LevelCheckResult& result_;
  std::string file_;
};

// A section with passengers that the carrier could not serve (no collector tag or trigger, no
// bag it could carry) makes a level that never ends: refused. A section without passengers is never
// served, and bags are pooled across sections, so the same faults there, and a bag of another
// hall colour anywhere, leave a level that still ends: warned.
void CheckSection(const Section& section, const std::string& path, Problems& problems) {
  // A section makes two passengers fewer than `passengerCount`: 3 gives one passenger, while 1 or
  // 2 give none yet still ask for bags. Hence this test against 2 and the one against 0 further
  // down.
  const bool serves = section.passengerCount > 2;
  const auto fault = [&](std::string_view field, const std::string& reason) {
    if (serves)
      problems.Add(path, field, reason);
    else
      problems.Warn(path, field, reason + " (the section has no passengers, so it plays)");
  };
  const std::string& tag = section.sceneObject().tag();
  // The pad is looked for by the section's own tag, so with a wrong tag only the tag is reported
  // and the pad is not searched.
  if (!hall::IsCollectorTag(tag)) {
    fault("-",
          "the section's tag \"" + tag +
              "\" is not a collector tag (RedCollector, BlueCollector, YellowCollector or GreenCollector)");
  } else if (!section.CollectorPad()) {
    fault("-", "no direct child holds a trigger collider tagged \"" + tag +
                   "\", so the carrier could never serve it");
  }
  const std::string colour(hall::ColourOfCollector(tag));
  // Bags are made from a count of 1 on, so the template matters even where nobody queues. A
  // missing template, body or collider is therefore refused outright instead of going through
  // `fault`.
  if (section.passengerCount > 0) {
    const Element* bag = section.elementPrefab.get();
    if (!bag) {
      problems.Add(
          path, "elementPrefab",
          "no bag template, but passengerCount " + std::to_string(section.passengerCount) + " asks for bags");
    } else {
      const std::string& bagTag = bag->sceneObject().tag();
      // Two different cases: a tag that is no hall colour cannot be carried, while another hall
      // colour only feeds other queues. The second is compared only when the section's tag is
      // valid, since `colour` means nothing otherwise.
      if (!hall::IsColourTag(bagTag))
        fault("elementPrefab", "the bag template is tagged \"" + bagTag +
                                   "\", no colour of the hall (Red, Blue, Yellow or Green), so the carrier "
                                   "could never carry it");
      else if (hall::IsCollectorTag(tag) && bagTag != colour)
        problems.Warn(path, "elementPrefab",
                      "the bag template is tagged \"" + bagTag + "\", but the section serves \"" + colour +
                          "\" (its bags go to the \"" + bagTag + "\" queues)");
      // The body must sit on the template's root, whereas the collider may also be on a child.
      if (!bag->sceneObject().GetComponent<RigidBody>())
        problems.Add(path, "elementPrefab", "the bag template has no RigidBody on its root");
      if (!bag->sceneObject().GetComponentInChildren<Collider>(true))
        problems.Add(path, "elementPrefab", "the bag template has no Collider");
    }
  }
  if (serves && !section.stayPosition)
    problems.Add(path, "stayPosition",
                 "no stay point, but passengerCount " + std::to_string(section.passengerCount) +
                     " asks for passengers");
}

// Every registered field of the object's components whose value its allowed values refuse (the
// same judgement the scene reader makes of data): a level built in code, or changed after loading,
// is held to the table as a file is.
void CheckAuthoredValues(const SceneObject& object, const std::string& path, Problems& problems) {
  for (const Component* component : object.GetComponents<Component>()) {
    const TypeInfo* info = Types().FindFor(*component);
    // Types that are not registered, or that give no access to their data, have no table lines to
    // be judged by.
    if (!info || !info->data) continue;
    // The accessor wants a mutable component; the cast is sound because the data is only read,
    // through a const pointer.
    const void* data = info->data(const_cast<Component&>(*component));
    for (const FieldInfo& field : info->fields) {
      // Passes over unrestricted fields before the costlier conversion to JSON.
      if (!field.attributes.ranged && field.attributes.choices.empty()) continue;
      // An empty answer means the value is allowed; otherwise the text is the reason, reported
      // under "Type.field".
      const std::string why = FieldValueProblem(field.attributes, field.ToJson(data));
      if (!why.empty()) problems.Add(path, info->name + "." + field.name, why);
    }
  }
}

// Whether the carrier, held to its floor rectangle, can stand in the section's collector pad.
// The level is made at the world origin, so the section stands where it lies relative to the root.
void CheckReach(const Section& section, const Transform& root, const std::string& path, const Vector4& limits,
                Problems& problems) {
  const Vector3 at = root.InverseTransformPoint(section.transform().position());
  const float reach = authored::kSectionReach;
  // Widens the rectangle by the reach on both sides, edges included: limits of -4 to 4 accept x
  // from -5.5 to 5.5. Height is printed in the message but not judged.
  const bool inX = at.x >= limits.x - reach && at.x <= limits.y + reach;
  const bool inZ = at.z >= limits.z - reach && at.z <= limits.w + reach;
  if (inX && inZ) return;
  char where[320];
  // snprintf cuts an overlong text at the buffer's size and still ends it with a null, so extreme
  // numbers shorten the message instead of overrunning it.
  std::snprintf(where, sizeof where,
                "the section stands at (%g, %g, %g), out of the carrier's reach (x %g to %g, z %g to %g, "
                "within %g of the carrier's limits)",
                at.x, at.y, at.z, limits.x - reach, limits.y + reach, limits.z - reach, limits.w + reach,
                reach);
  problems.Add(path, "localPosition", where);
}

// Calls visit(object, path) for every object below `parent`, depth first, with its path from the
// template's root as the data files write it: "Name", or "Name[k]" for the k-th of siblings that
// share the name.
template <class Visit>
void VisitBelow(const Transform& parent, const std::string& prefix, Visit& visit) {
  const std::vector<Transform*>& children = parent.children();
  for (size_t i = 0; i < children.size(); ++i) {
    const std::string& name = children[i]->sceneObject().name();
    // `shared` counts the siblings with this name, itself included, and `before` those ahead of
    // it. Children A, B, A become "A[0]", "B" and "A[1]"; a name that stands alone gets no index.
    size_t before = 0, shared = 0;
    for (size_t j = 0; j < children.size(); ++j) {
      if (children[j]->sceneObject().name() != name) continue;
      ++shared;
      if (j < i) ++before;
    }
    std::string segment = shared > 1 ? name + "[" + std::to_string(before) + "]" : name;
    // The empty prefix at the top keeps paths from starting with a slash.
    const std::string path = prefix.empty() ? segment : prefix + "/" + segment;
    // The parent is visited before its children, so findings come out in the order of the
    // hierarchy. `parent` itself is not visited; the caller does that for the root.
    visit(children[i]->sceneObject(), path);
    VisitBelow(*children[i], path, visit);
  }
}

}  // namespace

// Joins the problems with line breaks between them and none at the end. Warnings are left out, so
// a level with nothing but warnings gives an empty string.
std::string LevelCheckResult::message() const {
  std::string out;
  for (const std::string& line : problems) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

LevelCheckResult CheckLevel(const LevelObject* level, std::string_view file,
                            const std::vector<Ref<Passenger>>& passengerPrefabs,
                            const Vector4* carrierLimits) {
  LevelCheckResult result;
  Problems problems(result, file);
  // The checks below start from the level object, so without one this is the sole finding.
  if (!level) {
    problems.Add("", "-", "the template has no LevelObject at its root");
    return result;
  }
  int sectionCount = 0;
  bool anyPassenger = false;
  // Captures the counters by reference: the same visitor runs over the whole tree, and the totals
  // are read after both calls below. An object with several sections has each one counted and
  // checked.
  auto visit = [&](const SceneObject& object, const std::string& path) {
    CheckAuthoredValues(object, path, problems);
    for (const Section* section : object.GetComponents<Section>()) {
      ++sectionCount;
      anyPassenger = anyPassenger || section->passengerCount > 2;
      CheckSection(*section, path, problems);
      // The reach matters only where passengers wait, and can be judged only when limits were
      // passed; a null `carrierLimits` skips it.
      if (carrierLimits && section->passengerCount > 2)
        CheckReach(*section, level->transform(), path, *carrierLimits, problems);
    }
  };
  // VisitBelow leaves out its starting object, so the root is visited here, with the empty path
  // that prints as "(root)".
  visit(level->sceneObject(), "");
  VisitBelow(level->transform(), "", visit);

  if (sectionCount == 0) {
    // No sections also means no passengers; the else keeps one cause from being reported twice.
    problems.Add("", "-", "the level has no Section, so it could never be won or lost");
  } else if (!anyPassenger) {
    problems.Add(
        "", "passengerCount",
        "no section has passengers (passengerCount above 2), so the level could never be won or lost");
  }
  // Passenger templates are needed only if somebody will queue, so a level without passengers is
  // not blamed for the scene's lack of them.
  if (anyPassenger) {
    if (passengerPrefabs.empty())
      problems.Add("GameManager", "passengerPrefabs",
                   "the level has passengers, but the scene holds no passenger template");
    // Goes through the whole list, so one run names each faulty entry by its index.
    for (size_t i = 0; i < passengerPrefabs.size(); ++i) {
      const Passenger* passenger = passengerPrefabs[i].get();
      const std::string at = "passengerPrefabs[" + std::to_string(i) + "]";
      if (!passenger)
        problems.Add("GameManager", at, "the passenger template is missing");
      else if (!passenger->handPos)
        problems.Add("GameManager", at, "the passenger template has no handPos");
    }
  }
  result.ok = result.problems.empty();
  return result;
}

LevelCheckResult CheckLevelIn(Scene& scene, const LevelObject* level, std::string_view file) {
  // Static so that the choice below binds to a real vector without copying either one. With no hub
  // in the scene the empty list stands in, and a level with passengers is then reported as having
  // no template.
  static const std::vector<Ref<Passenger>> kNoPassengers;
  const GameManager* hub = scene.FindObjectOfType<GameManager>(true);
  const Player* carrier = scene.FindObjectOfType<Player>(true);
  return CheckLevel(level, file, hub ? hub->passengerPrefabs : kNoPassengers,
                    carrier ? &carrier->limits : nullptr);
}

// Runs from the broadest failure to the narrowest, and `refuse` ends the check at once, since the
// later tests need what the earlier ones establish. Once the level list is known, findings are
// collected instead.
LevelCheckResult CheckGameScene(Scene& scene, std::string_view sceneFile) {
  LevelCheckResult result;
  const std::string where(sceneFile);
  auto refuse = [&](const std::string& line) {
    result.problems.push_back(line);
    return result;
  };
  // Asked before the scene's content is looked at, so a scene cut short by memory is not reported
  // as lacking its objects.
  if (Engine::HasCurrent() && Engine::Current().lastLoadRanOutOfMemory())
    return refuse(where + ": (root): -: memory ran out while the scene and its level were built");
  if (scene.objectCount() == 0) {
    const AssetStore* store = Engine::HasCurrent() ? Engine::Current().GetSubsystem<AssetStore>() : nullptr;
    const std::string issue = store ? store->lastTemplateIssue() : std::string();
    // The store's own message names the cause, so it leads the line and the scene's name follows;
    // the general text below serves when there is none.
    if (!issue.empty()) return refuse(issue + " (so " + where + " could not be loaded)");
    return refuse(where + ": (root): -: the scene could not be loaded (see the error above)");
  }
  const GameManager* hub = scene.FindObjectOfType<GameManager>(true);
  const LevelManager* levels = scene.FindObjectOfType<LevelManager>(true);
  if (!hub || !levels)
    return refuse(where + ": (root): -: the scene has no " + (hub ? "LevelManager" : "GameManager"));
  if (levels->levels.empty())
    return refuse(where + ": Managers: LevelManager.levels: lists no level template");
  for (size_t i = 0; i < levels->levels.size(); ++i) {
    const Ref<LevelObject>& level = levels->levels[i];
    // A level that is gone is noted and passed over, so the remaining ones are still checked.
    if (!level) {
      result.problems.push_back(where + ": Managers: LevelManager.levels[" + std::to_string(i) +
                                "]: names a level template that is gone");
      continue;
    }
    const LevelCheckResult check = CheckLevelIn(scene, level.get(), LevelFileName(*level));
    // Merges the lines only; `ok` is worked out afresh after the loop, so one bad level fails the
    // whole scene.
    result.problems.insert(result.problems.end(), check.problems.begin(), check.problems.end());
    result.warnings.insert(result.warnings.end(), check.warnings.begin(), check.warnings.end());
  }
  result.ok = result.problems.empty();
  return result;
}

LevelCheckResult CheckLevelAsset(std::string_view assetName,
                                 const std::vector<Ref<Passenger>>& passengerPrefabs, AssetStore* store) {
  // A null store means the current engine's. It may still be null afterwards, and the error text
  // below tells that case from a template that failed to load.
  if (!store) store = Engine::Current().GetSubsystem<AssetStore>();
  SceneObject* root = store ? store->LoadTemplate(assetName) : nullptr;
  if (!root) {
    LevelCheckResult result;
    result.problems.push_back(std::string(assetName) + ": (root): -: the level template could not be loaded" +
                              (store ? " (its errors are in the log)" : " (no asset store)"));
    return result;
  }
  // The root may lack a LevelObject; the null goes through and CheckLevel reports it.
  return CheckLevel(root->GetComponent<LevelObject>(), assetName, passengerPrefabs);
}

// Builds the name that leads each finding: the template's name alone when the level is its root,
// or "name/path" when it lies deeper. A level the store cannot trace gets a placeholder, so its
// findings still have a prefix.
std::string LevelFileName(const LevelObject& level) {
  if (AssetStore* store = Engine::Current().GetSubsystem<AssetStore>()) {
    std::string name, path;
    if (store->FindTemplateOf(level.sceneObject(), name, path))
      return path.empty() ? name : name + "/" + path;
  }
  return "(unnamed level)";
}
