/*
 * Edits a level by keeping two forms of it in step: a JSON document, which is what gets saved, and
 * the scene objects built from it, which are what gets picked, measured and checked. An edit
 * copies the document, changes the copy and hands it to Commit, which builds new objects through
 * Load and records the previous text for Undo. A drag is the exception: it moves the built object
 * alone until the pointer is released. Since a rebuild replaces the objects, sections are
 * remembered by index, not by pointer. Nothing works until Open has loaded a level, and saving is
 * refused while the level check fails.
 */
#include "editor/LevelEditor.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "game/flow/LevelList.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Json.h"
#include "engine/data/SceneFile.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/characters/Player.h"
#include "game/flow/AuthoredRanges.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelObject.h"
#include "game/hall/Colors.h"
#include "game/hall/Section.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLevelFolder = "levels";

// A coordinate on the finest place `step` allows, written without float noise (-2.1, not
// -2.0999999): rounded in decimal, then made a float.
float OnStep(double value, double step) {
  // Works in doubles and rounds to four decimals before narrowing: 1.3 on a step of 0.5 is 2.6
  // steps, so 3, and gives 1.5. A step finer than 0.0001 would be lost in that second rounding.
  const double steps = std::round(value / step);
  return static_cast<float>(std::round(steps * step * 10000.0) / 10000.0);
}

// The name a data file's path gives the k-th of siblings that share a name: "Name" or "Name[k]".
std::string SegmentOf(const Transform& child) {
  // Siblings named A, B, A give "A[0]", "B" and "A[1]": the index counts from 0 among those
  // sharing the name, not among all children. Marked relies on this matching the paths in the
  // check's lines.
  const Transform* parent = child.parent();
  if (!parent) return child.sceneObject().name();
  const std::string& name = child.sceneObject().name();
  size_t before = 0, shared = 0;
  for (const Transform* sibling : parent->children()) {
    if (sibling->sceneObject().name() != name) continue;
    if (sibling == &child) before = shared;
    ++shared;
  }
  return shared > 1 ? name + "[" + std::to_string(before) + "]" : name;
}

// Whether `path` lies inside `folder` once links and ".." are resolved as far as they exist.
bool Inside(const fs::path& path, const fs::path& folder) {
  // The weak form of canonical accepts a path whose last parts do not exist yet, which SaveAs
  // needs for a new file. A path that cannot be resolved counts as outside.
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const fs::path full = fs::weakly_canonical(path, ec);
  if (ec) return false;
  auto b = base.begin(), f = full.begin();
  // Compares whole path parts, not characters, so "assets2/x" is not taken to be inside "assets".
  for (; b != base.end(); ++b, ++f)
    if (f == full.end() || *b != *f) return false;
  // The folder itself does not count as lying inside itself; at least one part must follow.
  return f != full.end();
}

// Dots and slashes are left out, so a name can neither reach another folder nor bring an extension
// of its own.
bool ValidLevelName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::string SectionTemplate(std::string_view colour) { return "templates/Section" + std::string(colour); }

// The entry of `list` (a JSON list of objects) whose `key` is `value`, made at the end when there
// is none.
Json& EntryOf(Json& list, const char* key, const std::string& value) {
  // A missing key reads as null through operator[], so this also turns an absent list into an
  // empty one. The returned reference points into the list and may dangle once the list grows.
  if (!list.is_array()) list = Json::array();
  for (Json& entry : list)
    if (entry.is_object() && entry.contains(key) && entry[key] == value) return entry;
  list.push_back(Json{{key, value}});
  return list.back();
}

// Writes a section's passenger count into its node: the override of the Section on the root of a
// template instance, or the Section's own fields on an object written out whole.
void SetCountIn(Json& node, int count) {
  // The empty path stands for the instance's root. On a node without overrides, a count of 12
  // yields overrides [{path "", components [{type "Section", fields {passengerCount 12}}]}];
  // levels that already exist are reused, so other overrides stay.
  Json* components = node.contains("template") ? &EntryOf(node["overrides"], "path", "")["components"]
                                                : &node["components"];
  Json& fields = EntryOf(*components, "type", "Section")["fields"];
  if (!fields.is_object()) fields = Json::object();
  fields["passengerCount"] = count;
}

Json PlaceJson(Vector3 p) { return Json::array({FloatToJson(p.x), FloatToJson(p.y), FloatToJson(p.z)}); }

}  // namespace

// Gathers from a hall scene what the editor needs to judge a level. Whatever the scene lacks keeps
// the default of EditorHall.
EditorHall HallOf(Scene& scene) {
  EditorHall hall;
  if (const GameManager* hub = scene.FindObjectOfType<GameManager>(true)) hall.passengerPrefabs = hub->passengerPrefabs;
  if (const Player* carrier = scene.FindObjectOfType<Player>(true)) hall.carrierLimits = carrier->limits;
  if (const SceneObject* surface = scene.Find("BeltStraight/Surface")) {
    // The scale is taken as the full width and depth, giving (least x, greatest x, least z,
    // greatest z): centre 0, 0 with a scale of 2 by 10 becomes (-1, 1, -5, 5).
    const Vector3 at = surface->transform().position();
    const Vector3 size = surface->transform().lossyScale();
    hall.belt = Vector4(at.x - size.x * 0.5f, at.x + size.x * 0.5f, at.z - size.z * 0.5f, at.z + size.z * 0.5f);
  }
  return hall;
}

LevelEditor::LevelEditor(AssetStore& store, EditorHall hall) : store_(store), hall_(std::move(hall)) {}

LevelEditor::~LevelEditor() {
  if (SceneObject* root = root_.get(); root && Engine::HasCurrent()) DestroyImmediate(root);
}

// ---- opening and building -------------------------------------------------------------------------

fs::path LevelEditor::FileOf(const std::string& assetName, std::string& why) const {
  // An empty path is the failure result, with the reason in why; callers test for it before using
  // the path.
  const fs::path file = store_.FileOf(assetName, why);
  if (file.empty()) return file;
  if (!Inside(file, store_.folder())) {
    why = "the file of " + assetName + " lies outside the assets folder";
    return {};
  }
  return file;
}

bool LevelEditor::ReadFile(const std::string& assetName, std::string& text, Json& document, std::string& why) const {
  const fs::path file = FileOf(assetName, why);
  if (file.empty()) return false;
  try {
    // The text is handed back exactly as read, because ChangedOnDisk later compares the file with
    // it byte for byte.
    text = files::ReadAll(file, kMaxAssetFileBytes);
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  if (ParseJson(text, document, why)) return true;
  why = assetName + ".json: " + why;
  return false;
}

bool LevelEditor::Open(std::string_view assetName, std::string& why) {
  const std::string name(assetName);
  std::string text;
  Json document;
  if (!ReadFile(name, text, document, why)) return false;
  const std::string previousName = assetName_;
  // Load puts assetName_ into its messages, so the name has to change first; on failure it is put
  // back and the level that was open stays open.
  assetName_ = name;
  if (!Load(std::move(document), why)) {
    assetName_ = previousName;
    return false;
  }
  // Two texts are kept because a file laid out by hand can differ from the editor's own formatting
  // of the same level. Comparing the disk with Text() would report a change where there is none.
  diskText_ = text;
  savedText_ = Text();
  undo_.clear();
  redo_.clear();
  selected_ = -1;
  dragging_ = false;
  status_ = "Opened " + name + ".json";
  statusError_ = false;
  Recheck();
  return true;
}

// Builds the new objects before touching the old ones, so a failure leaves root_ and document_ as
// they were. It leaves the selection, the history and the check to its callers.
bool LevelEditor::Load(Json document, std::string& why) {
  SceneObject* built = nullptr;
  try {
    built = &ReadTemplateDocument(store_.templates(), document, assetName_ + ".json", {}, &store_);
  } catch (const DataError& e) {
    why = e.issues().empty() ? std::string(e.what()) : e.issues().front().ToString();
    return false;
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  // The sections are edited through the root's list of children: a root that is itself a
  // template instance keeps its template's children out of that list.
  const Json* children = document["root"].is_object() && document["root"].contains("children")
                             ? &document["root"]["children"]
                             : nullptr;
  const size_t listed = children && children->is_array() ? children->size() : 0;
  // NodeOf uses a child's sibling index as its place in the document's list, which holds only
  // while both have the same length. A document listing no children whose template builds three
  // compares 0 with 3 and is refused.
  if (listed != built->transform().childCount()) {
    DestroyImmediate(built);
    why = assetName_ + ".json: the editor edits levels whose root is an object of their own, not a template instance";
    return false;
  }
  // From here on, Section and LevelObject pointers taken from the old level are dead; callers must
  // read what they need from them before calling Load or Commit.
  if (SceneObject* old = root_.get()) DestroyImmediate(old);
  root_ = built;
  document_ = std::move(document);
  return true;
}

bool LevelEditor::Commit(Json document, int selectedAfter, std::string& why) {
  // The text and the selection are taken before Load replaces the document, since together they
  // form the step that Undo returns to.
  const std::string before = Text();
  const int was = selected_;
  if (!Load(std::move(document), why)) return false;
  Select(selectedAfter);
  // An edit that leaves the formatted text as it was adds no undo step and keeps the redo steps,
  // but the objects are new, so the check still runs again.
  if (Text() != before) Change(before, was);
  else Recheck();
  return true;
}

// Restores a step without touching either history list; Undo and Redo move the steps themselves.
void LevelEditor::Rebuild(const Step& step) {
  std::string why;
  Json document;
  if (!ParseJson(step.text, document, why) || !Load(std::move(document), why)) {
    // The history holds only texts this editor built: never expected.
    Log::Error("The level editor could not restore a step of its history: " + why);
    return;
  }
  const int count = static_cast<int>(sections().size());
  selected_ = step.selected < count ? step.selected : -1;
  dragging_ = false;
  Recheck();
}

// The index counts sections, while the document lists all children: with Floor, RedSection, Wall,
// BlueSection, section 1 is child 3. The document must still have the children of the built level,
// as a fresh copy of document_ does. The pointer leads into that document and is null when there
// is no such section.
Json* LevelEditor::NodeOf(Json& document, int index) const {
  const std::vector<Section*> all = sections();
  if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
  const size_t child = static_cast<size_t>(all[static_cast<size_t>(index)]->transform().GetSiblingIndex());
  Json& children = document["root"]["children"];
  return children.is_array() && child < children.size() ? &children[child] : nullptr;
}

// ---- the level ---------------------------------------------------------------------------------------

LevelObject* LevelEditor::level() const { return root_ ? root_->GetComponent<LevelObject>() : nullptr; }

// Lists the root's direct children that carry a Section themselves, in child order. That order is
// what selected_, SectionAt and Marked count by, and it lets an index survive a rebuild.
std::vector<Section*> LevelEditor::sections() const {
  std::vector<Section*> out;
  if (!root_) return out;
  for (Transform* child : root_->transform().children())
    if (Section* section = child->sceneObject().GetComponent<Section>()) out.push_back(section);
  return out;
}

// An object whose tag is not a collector's gives an empty string, which matches no colour in
// SetColour.
std::string LevelEditor::ColourOf(const Section& section) {
  const std::string& tag = section.sceneObject().tag();
  return hall::IsCollectorTag(tag) ? std::string(hall::ColourOfCollector(tag)) : std::string();
}

std::string LevelEditor::Text() const { return root_ ? FormatJson(document_, kHandLayout) : std::string(); }

// ---- the selection -----------------------------------------------------------------------------------

Section* LevelEditor::selectedSection() const {
  const std::vector<Section*> all = sections();
  return selected_ >= 0 && selected_ < static_cast<int>(all.size()) ? all[static_cast<size_t>(selected_)] : nullptr;
}

void LevelEditor::Select(int index) {
  // An index out of range clears the selection, so callers may pass -1, or an index that a
  // reverted level no longer has.
  selected_ = index >= 0 && index < static_cast<int>(sections().size()) ? index : -1;
}

int LevelEditor::SectionAt(float x, float z) const {
  const std::vector<Section*> all = sections();
  // The last drawn is on top: a press where pads overlap picks the later one.
  for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i) {
    // Pads are squares of half-width kPadHalf in the level root's local space, edges included, so
    // the event's x and z must be in that space too.
    const Vector3 at = all[static_cast<size_t>(i)]->transform().localPosition();
    if (std::fabs(x - at.x) <= kPadHalf && std::fabs(z - at.z) <= kPadHalf) return i;
  }
  return -1;
}

// ---- input -------------------------------------------------------------------------------------------

void LevelEditor::Handle(const EditorEvent& event) {
  if (!root_) return;
  using Kind = EditorEvent::Kind;
  using Key = EditorEvent::Key;
  switch (event.kind) {
    case Kind::PointerDown: {
      Select(SectionAt(event.x, event.z));
      Section* section = selectedSection();
      // A press on empty floor clears the selection and starts no drag, so the moves that follow
      // it are ignored.
      dragging_ = section != nullptr;
      if (!section) return;
      dragFrom_ = section->transform().localPosition();
      // The drag is measured from the press point, not from the pad's centre, so a pad gripped
      // near its edge does not jump under the pointer.
      pressX_ = event.x;
      pressZ_ = event.z;
      return;
    }
    case Kind::PointerMove:
    case Kind::PointerUp: {
      if (!dragging_) return;
      Section* section = selectedSection();
      if (section) {
        // Each move starts again from dragFrom_, so rounding does not add up. The document stays
        // untouched, which makes a whole drag one undo step at most.
        section->transform().SetLocalPosition(
            DragTarget(dragFrom_, event.x - pressX_, event.z - pressZ_, event.shift));
      }
      if (event.kind == Kind::PointerUp) {
        dragging_ = false;
        if (section && section->transform().localPosition() != dragFrom_) {
          const Vector3 to = section->transform().localPosition();
          // Without this, MoveSelected would find the section already at its target and return
          // before writing the document.
          section->transform().SetLocalPosition(dragFrom_);  // the document says where it stands
          return MoveSelected(to);
        }
      }
      Recheck();  // the marks follow the pad while it moves
      return;
    }
    case Kind::Key:
      if (event.key == Key::Delete && !event.ctrl) return DeleteSelected();
      if (!event.ctrl) return;
      if (event.key == Key::Z) return event.shift ? Redo() : Undo();
      if (event.key == Key::Y) return Redo();
      if (event.key == Key::S) Save();
      return;
  }
}

// ---- changes -----------------------------------------------------------------------------------------

Vector4 LevelEditor::reach() const {
  // The limits run (least x, greatest x, least z, greatest z), so the reach widens them on all
  // four sides: (-3, 3, -5, 5) with a reach of 1 becomes (-4, 4, -6, 6).
  const float r = authored::kSectionReach;
  const Vector4& l = hall_.carrierLimits;
  return Vector4(l.x - r, l.y + r, l.z - r, l.w + r);
}

Vector3 LevelEditor::DragTarget(Vector3 from, float byX, float byZ, bool free) const {
  const double step = free ? kFreeStep : kGridStep;
  const Vector4 r = reach();
  const auto place = [&](float start, float by, float least, float greatest) {
    const float to = static_cast<float>(std::round((start + OnStep(by, step)) * 10000.0) / 10000.0);
    return std::clamp(to, least, greatest);
  };
  return Vector3(place(from.x, byX, r.x, r.y), from.y, place(from.z, byZ, r.z, r.w));
}

void LevelEditor::Change(const std::string& before, int selectedBefore) {
  undo_.push_back({before, selectedBefore});
  // Beyond kUndoSteps the oldest step is dropped. The redo steps go as well, since they followed
  // from a state that this edit has replaced.
  if (undo_.size() > kUndoSteps) undo_.erase(undo_.begin());
  redo_.clear();
  Recheck();
}

void LevelEditor::MoveSelected(Vector3 to) {
  Section* section = selectedSection();
  if (!section) return;
  const Vector4 r = reach();
  to = Vector3(std::clamp(to.x, r.x, r.y), to.y, std::clamp(to.z, r.z, r.w));
  if (to == section->transform().localPosition()) return;
  // The edit is made on a copy, so document_ still matches the built objects if Commit cannot
  // build the result.
  Json document = document_;
  Json* node = NodeOf(document, selected_);
  if (!node) return;
  (*node)["transform"]["localPosition"] = PlaceJson(to);
  std::string why;
  if (!Commit(std::move(document), selected_, why)) Log::Error("The level editor could not move the section: " + why);
}

void LevelEditor::DeleteSelected() {
  Json document = document_;
  Json* node = NodeOf(document, selected_);
  if (!node) return;
  Json& children = document["root"]["children"];
  // The node points into this same array, whose elements lie side by side, so its distance from
  // the first element is its index. NodeOf returning non-null guarantees that the array is not
  // empty.
  children.erase(children.begin() + (node - &children[0]));
  std::string why;
  if (!Commit(std::move(document), -1, why)) Log::Error("The level editor could not remove the section: " + why);
}

bool LevelEditor::AddSection(std::string_view colour, std::string& why) {
  if (!root_) return false;
  if (!hall::IsColourTag(colour)) {
    why = "no colour \"" + std::string(colour) + "\" in the hall (Red, Blue, Yellow or Green)";
    return false;
  }
  // Loading the template first gives a clear reason on failure, and the lookup further down relies
  // on it having succeeded.
  if (!store_.FindOrLoadTemplate(SectionTemplate(colour), true, why)) return false;
  // A free place: on the column of the first section (the pads' side of the hall), the first
  // grid place along the belt whose pad touches no other; the middle of the reach without one.
  const Vector4 r = reach();
  const std::vector<Section*> all = sections();
  float x = OnStep((r.x + r.y) * 0.5, kGridStep), z = OnStep((r.z + r.w) * 0.5, kGridStep);
  if (!all.empty()) {
    x = all.front()->transform().localPosition().x;
    // With a reach in z of -4 to 4, a half-width of 1 and a step of 0.5, this tries -3, -2.5 and
    // so on up to 3. A pad at -3 in the same column blocks everything before -1, where the two
    // edges just meet; meeting edges count as free. If no place is free, z stays at the middle.
    for (float tryZ = r.z + kPadHalf; tryZ <= r.w - kPadHalf; tryZ += kGridStep) {
      const bool clear = std::none_of(all.begin(), all.end(), [&](const Section* s) {
        const Vector3 at = s->transform().localPosition();
        return std::fabs(at.x - x) < 2.f * kPadHalf && std::fabs(at.z - tryZ) < 2.f * kPadHalf;
      });
      if (clear) {
        z = tryZ;
        break;
      }
    }
  }
  Json document = document_;
  Json& children = document["root"]["children"];
  if (!children.is_array()) children = Json::array();
  Json node{{"template", SectionTemplate(colour)},
            {"name", std::string(colour) + "Section"},
            {"transform", {{"localPosition", PlaceJson(Vector3(x, 0.f, z))}}}};
  // Its passenger count written out, as every section of the shipped levels has it.
  const Section* made = store_.FindOrLoadTemplate(SectionTemplate(colour), true, why)->GetComponent<Section>();
  if (made) SetCountIn(node, made->passengerCount);
  children.push_back(std::move(node));
  // The node was appended last, so the number of sections before the edit is the new section's
  // index, and it ends up selected.
  return Commit(std::move(document), static_cast<int>(all.size()), why);
}

bool LevelEditor::SetColour(std::string_view colour, std::string& why) {
  Section* section = selectedSection();
  if (!section) {
    why = "no section is picked";
    return false;
  }
  if (!hall::IsColourTag(colour)) {
    why = "no colour \"" + std::string(colour) + "\" in the hall (Red, Blue, Yellow or Green)";
    return false;
  }
  // Already that colour: this succeeds without a rebuild or an undo step.
  if (ColourOf(*section) == colour) return true;
  if (!store_.FindOrLoadTemplate(SectionTemplate(colour), true, why)) return false;
  Json document = document_;
  Json* node = NodeOf(document, selected_);
  if (!node) return false;
  // The node is replaced whole. The position and the passenger count are carried over from the
  // built section, read here while it still exists; nothing else of the old node is kept.
  Json replaced{{"template", SectionTemplate(colour)}, {"name", std::string(colour) + "Section"}};
  replaced["transform"]["localPosition"] = PlaceJson(section->transform().localPosition());
  SetCountIn(replaced, section->passengerCount);
  *node = std::move(replaced);
  return Commit(std::move(document), selected_, why);
}

void LevelEditor::SetPassengerCount(int count) {
  Section* section = selectedSection();
  if (!section) return;
  // A count outside the authored range is pulled to its nearest end, not refused; if that equals
  // the present count, nothing is recorded.
  const int to = std::clamp(count, static_cast<int>(authored::kPassengerCount.min),
                            static_cast<int>(authored::kPassengerCount.max));
  if (to == section->passengerCount) return;
  Json document = document_;
  Json* node = NodeOf(document, selected_);
  if (!node) return;
  SetCountIn(*node, to);
  std::string why;
  if (!Commit(std::move(document), selected_, why)) Log::Error("The level editor could not set the count: " + why);
}

namespace {
// Ties a tuning value's member in the built LevelObject to its allowed range and its key in the
// document, so SetTuning and tuning() need no case of their own for each value.
struct TuningField {
  float LevelObject::*member;
  authored::Range range;
  const char* name;
};
TuningField FieldOf(Tuning field) {
  switch (field) {
    case Tuning::SpawnTime: return {&LevelObject::spawnTime, authored::kSpawnTime, "spawnTime"};
    case Tuning::BeltSpeed: return {&LevelObject::beltSpeed, authored::kBeltSpeed, "beltSpeed"};
    // Leaves the switch for the return below it, so the function has a result on every path.
    case Tuning::PlayerSpeed: break;
  }
  return {&LevelObject::playerSpeed, authored::kPlayerSpeed, "playerSpeed"};
}
}  // namespace

void LevelEditor::SetTuning(Tuning field, float value) {
  LevelObject* tuned = level();
  // NaN has to be turned away here, because clamp would pass it through unchanged.
  if (!tuned || !std::isfinite(value)) return;
  const TuningField f = FieldOf(field);
  const float to = std::clamp(value, static_cast<float>(f.range.min), static_cast<float>(f.range.max));
  if (tuned->*f.member == to) return;
  Json document = document_;
  Json& fields = EntryOf(document["root"]["components"], "type", "LevelObject")["fields"];
  if (!fields.is_object()) fields = Json::object();
  fields[f.name] = FloatToJson(to);
  std::string why;
  if (!Commit(std::move(document), selected_, why)) Log::Error("The level editor could not set " + std::string(f.name) + ": " + why);
}

float LevelEditor::tuning(Tuning field) const {
  const LevelObject* tuned = level();
  return tuned ? tuned->*FieldOf(field).member : 0.f;
}

void LevelEditor::Undo() {
  if (undo_.empty() || !root_) return;
  // The present state is saved for Redo before the step is taken off: after edits A, B, C, undoing
  // at C puts C on redo_ and rebuilds B.
  redo_.push_back({Text(), selected_});
  const Step step = std::move(undo_.back());
  undo_.pop_back();
  Rebuild(step);
}

void LevelEditor::Redo() {
  if (redo_.empty() || !root_) return;
  // Pushes straight onto undo_, not through Change, which would clear the redo steps still to
  // come.
  undo_.push_back({Text(), selected_});
  const Step step = std::move(redo_.back());
  redo_.pop_back();
  Rebuild(step);
}

// ---- the check ---------------------------------------------------------------------------------------

void LevelEditor::Recheck() {
  // Checks the built objects, not the document, so it sees a pad in the middle of a drag. It must
  // run again after anything that moves or rebuilds them.
  check_ = CheckLevel(level(), assetName_, hall_.passengerPrefabs, &hall_.carrierLimits);
}

bool LevelEditor::Marked(int index) const {
  const std::vector<Section*> all = sections();
  if (index < 0 || index >= static_cast<int>(all.size())) return false;
  const std::string segment = SegmentOf(all[static_cast<size_t>(index)]->transform());
  const std::string prefix = assetName_ + ": ";
  // Expects lines such as "levels/One: RedSection[1]/Pad: message" and takes the path between the
  // first two separators. It matches the section itself or something below it; the added slash
  // keeps "RedSection" from also claiming "RedSection2".
  const auto names = [&](const std::string& line) {
    if (line.compare(0, prefix.size(), prefix) != 0) return false;
    const size_t end = line.find(": ", prefix.size());
    const std::string path = line.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
    return path == segment || path.compare(0, segment.size() + 1, segment + "/") == 0;
  };
  return std::any_of(check_.problems.begin(), check_.problems.end(), names) ||
         std::any_of(check_.warnings.begin(), check_.warnings.end(), names);
}

// ---- saving ------------------------------------------------------------------------------------------

bool LevelEditor::Refuse(const std::string& why) {
  // Always returns false, so a failed save can report itself and leave in a single statement.
  status_ = "Not saved: " + why;
  statusError_ = true;
  Log::Warning("The level editor: " + status_);
  return false;
}

bool LevelEditor::WriteFile(const fs::path& file, const std::string& text, const std::string& shown) {
  if (!Inside(file, store_.folder())) return Refuse(shown + " lies outside the assets folder");
  try {
    files::WriteAtomically(file, text);
  } catch (const std::exception& e) {
    return Refuse(std::string(e.what()) + "; " + shown + " is as it was, and so is the edit");
  }
  return true;
}

bool LevelEditor::ChangedOnDisk() const {
  if (!root_) return false;
  std::string why;
  const fs::path file = FileOf(assetName_, why);
  if (file.empty()) return true;  // gone
  try {
    // Compares with the text last read or written, not with the edit in progress. A file that
    // cannot be found or read counts as changed, so Save refuses unless told to overwrite.
    return files::ReadAll(file, kMaxAssetFileBytes) != diskText_;
  } catch (const std::exception&) {
    return true;
  }
}

bool LevelEditor::Save(bool overwriteChanged) {
  if (!root_) return Refuse("no level is open");
  Recheck();
  const std::string shown = assetName_ + ".json";
  // Reading the first problem relies on CheckLevel listing at least one whenever ok is false.
  if (!check_.ok) return Refuse("the level check refuses " + shown + ": " + check_.problems.front());
  const std::string text = Text();
  std::string why;
  const fs::path file = FileOf(assetName_, why);
  if (file.empty()) return Refuse(why);
  if (!overwriteChanged && ChangedOnDisk())
    return Refuse(shown + " was changed on disk since it was opened; save again to overwrite it, or revert to it");
  if (!WriteFile(file, text, shown)) return false;
  // The file now holds the editor's own layout, so both texts are the same until the next Open or
  // Revert.
  diskText_ = savedText_ = text;
  // The file is already written at this point, so a failed reload is only a warning and the save
  // still counts as done.
  if (!store_.Reload(assetName_, why)) Log::Warning("The level editor saved " + shown + ", but it did not reload: " + why);
  status_ = "Saved " + shown;
  statusError_ = false;
  Log::Info("The level editor: " + status_);
  return true;
}

bool LevelEditor::SaveAs(std::string_view name, size_t place) {
  if (!root_) return Refuse("no level is open");
  if (!ValidLevelName(name))
    return Refuse("\"" + std::string(name) + "\" is no level name (letters, digits, '-' and '_', at most 64)");
  const std::string asset = std::string(kLevelFolder) + "/" + std::string(name);
  const std::string shown = asset + ".json";
  const fs::path file = store_.folder() / kLevelFolder / (std::string(name) + ".json");
  if (!Inside(file, store_.folder())) return Refuse(shown + " lies outside the assets folder");
  std::error_code ec;
  if (fs::exists(file, ec)) return Refuse(shown + " exists already; give the new level another name");
  Recheck();
  if (!check_.ok) return Refuse("the level check refuses it: " + check_.problems.front());

  // The root takes the file's name, as in every shipped level.
  Json document = document_;
  document["root"]["name"] = std::string(name);
  const std::string text = FormatJson(document, kHandLayout);
  std::string why;
  // The level list is located before anything is written, so a list that cannot be found leaves no
  // new level file behind.
  const fs::path listFile = FileOf(hall_.levelList, why);
  if (listFile.empty()) return Refuse("the level list " + hall_.levelList + " cannot be found: " + why);
  if (!WriteFile(file, text, shown)) return false;
  // The level is written: from here on the edit is the new file's.
  const int was = selected_;
  // Set before Load, which names the asset in its messages, and kept even if Load fails, because
  // later saves belong to the new file.
  assetName_ = asset;
  if (Load(std::move(document), why))
    Select(was);
  else
    Log::Error("The level editor wrote " + shown + " but could not read it back: " + why);
  // Undo goes on over the new file: its steps carry its name too.
  for (std::vector<Step>* steps : {&undo_, &redo_}) {
    for (Step& step : *steps) {
      Json earlier;
      // A step that does not parse is left as it is, under its old name.
      if (!ParseJson(step.text, earlier, why)) continue;
      earlier["root"]["name"] = std::string(name);
      step.text = FormatJson(earlier, kHandLayout);
    }
  }
  // Done before the listing, so if that fails and this returns false, the editor still knows the
  // file it has just written and a later Save does not take it for changed.
  diskText_ = savedText_ = text;
  const std::string listShown = hall_.levelList + ".json";
  if (!Inside(listFile, store_.folder()))
    return Refuse("saved " + shown + ", but " + listShown + " lies outside the assets folder, so it does not list it");
  if (!ListLevel(listFile, asset, place, why))
    return Refuse("saved " + shown + ", but it is not listed in " + listShown + ": " + why);
  if (!store_.Reload(hall_.levelList, why))
    Log::Warning("The level editor listed " + shown + ", but " + listShown + " did not reload: " + why);
  // ListedPlace counts from 0 and the message from 1, so place 4 reads as level 5.
  status_ = "Saved " + shown + ", listed as level " + std::to_string(ListedPlace(listFile, asset) + 1) + " in " + listShown;
  statusError_ = false;
  Log::Info("The level editor: " + status_);
  return true;
}

bool LevelEditor::Revert(std::string& why) {
  if (!root_) return false;
  std::string text;
  Json document;
  if (!ReadFile(assetName_, text, document, why)) return false;
  // Going through Commit makes the revert an undo step, so the discarded edits can be brought
  // back. The saved texts change only after it succeeds.
  if (!Commit(std::move(document), selected_, why)) return false;
  diskText_ = text;
  savedText_ = Text();
  status_ = "Reverted to " + assetName_ + ".json as it is on disk";
  statusError_ = false;
  return true;
}
