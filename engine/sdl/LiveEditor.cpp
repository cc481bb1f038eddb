/*
 * Draws a live inspector over the running scene with Dear ImGui: a tree of the objects, and the
 * registered fields of the picked one. HandleEvent turns SDL events into ImGui input and answers
 * whether the event was taken; Paint then runs one GUI frame and returns its draw data. In that
 * frame each field is written to JSON, offered to the widget for its kind and, if changed, read
 * back through ApplyEdit. A tool, when set, takes over both the input and the drawing. The window
 * rectangles recorded while painting serve the events that come before the next frame.
 */
#include "engine/sdl/LiveEditor.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include "engine/data/AssetStore.h"
#include "engine/data/TypeRegistry.h"
#include "engine/data/detail/DataContext.h"
#include "engine/gl/FontLibrary.h"
#include "engine/gl/ImGuiContextScope.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

constexpr float kFontPixels = 15.f;
constexpr float kMargin = 8.f;
const ImVec4 kHeading(1.f, 0.82f, 0.35f, 1.f);
const ImVec4 kTitle(0.55f, 0.85f, 1.f, 1.f);

using ContextScope = ImGuiContextScope;

// What one frame's field editors share.
struct EditContext {
  const std::vector<std::string>* tags = nullptr;
  WriteContext write;  // references written as paths of the scene
};

// Goes from the object up to its root and puts each ancestor's name in front, giving for example
// "Root/Arm/Hand". Siblings of the same name get the same path.
std::string PathOf(const SceneObject& object) {
  std::string path = object.name();
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->sceneObject().name() + "/" + path;
  return path;
}

// The limits may be given in either order, while std::clamp needs the lower one first: with
// clampMin 10 and clampMax 2, a value of 12 becomes 10.
float Clamped(float v, const FieldAttributes& a) {
  return a.clamped ? std::clamp(v, std::min(a.clampMin, a.clampMax), std::max(a.clampMin, a.clampMax)) : v;
}

// Edits `count` floats of a JSON array in place.
bool EditFloats(const char* label, Json& value, int count, const FieldAttributes& a, bool color = false) {
  // Elements that are missing or not numbers keep these defaults. The last is 1, so a colour given
  // as three numbers shows as opaque.
  float v[4] = {0.f, 0.f, 0.f, 1.f};
  for (int i = 0; i < count; ++i)
    if (value.is_array() && static_cast<int>(value.size()) > i && value[static_cast<size_t>(i)].is_number())
      v[i] = value[static_cast<size_t>(i)].get<float>();
  bool changed = false;
  if (color)
    changed = ImGui::ColorEdit4(label, v, ImGuiColorEditFlags_Float | ImGuiColorEditFlags_AlphaBar);
  else if (a.clamped)
    changed = ImGui::SliderScalarN(label, ImGuiDataType_Float, v, count, &a.clampMin, &a.clampMax, "%.3f");
  else
    changed = ImGui::DragScalarN(label, ImGuiDataType_Float, v, count, 0.05f, nullptr, nullptr, "%.3f");
  if (!changed) return false;
  value = Json::array();
  // Clamped again because a slider also accepts a typed number, which may lie outside its range.
  // The array is rebuilt with exactly `count` numbers, whatever it held before.
  for (int i = 0; i < count; ++i) value.push_back(static_cast<double>(Clamped(v[i], a)));
  return true;
}

bool EditValue(const char* label, const ValueType& type, Json& value, const FieldAttributes& a, EditContext& ctx);

// A record: its registered fields, each with its own attributes.
bool EditRecord(const ValueType& type, Json& value, EditContext& ctx) {
  const TypeInfo* info = Types().Find(type.target);
  // Without a registered type or an object to look into there are no fields to edit, so the raw
  // JSON is shown greyed out.
  if (!info || !value.is_object()) {
    ImGui::TextDisabled("%s", value.dump().c_str());
    return false;
  }
  bool changed = false;
  for (const FieldInfo& f : info->fields) {
    // Indexing a JSON object with an absent key would insert a null there, so fields missing from
    // the data are passed over.
    if (!value.contains(f.name)) continue;
    ImGui::PushID(f.name.c_str());
    // The call stands on the right of |= so that it runs for each field; a short-circuiting ||
    // would stop drawing the fields after the first changed one.
    changed |= EditValue(f.name.c_str(), *f.type, value[f.name], f.attributes, ctx);
    ImGui::PopID();
  }
  return changed;
}

bool EditEnum(const char* label, const ValueType& type, Json& value) {
  const EnumInfo* info = Types().FindEnum(type.target);
  const std::string current = value.is_string() ? value.get<std::string>() : value.dump();
  // An unregistered enum has no names to choose from, so its value is shown as plain text.
  if (!info) {
    ImGui::LabelText(label, "%s", current.c_str());
    return false;
  }
  long long bits = 0;
  info->Parse(current, bits);
  bool changed = false;
  if (ImGui::BeginCombo(label, current.c_str())) {
    for (const auto& [name, v] : info->values) {
      // For flags a name is on when all its bits are set: with bits 5, the names for 1 and 4 are
      // on and the one for 2 is off. A name for 0 is on only when no bit is set. Plain enums
      // compare the whole value.
      const bool on = info->flags ? (v != 0 && (bits & v) == v) || (v == 0 && bits == 0) : bits == v;
      if (ImGui::Selectable(name.c_str(), on, info->flags ? ImGuiSelectableFlags_DontClosePopups : 0)) {
        // A click on a flag toggles it: from bits 5, clicking 4 leaves 1, clicking 6 (not fully
        // set) gives 7, and clicking 0 clears everything. The popup stays open for flags, so
        // several can be ticked in one go.
        long long next = info->flags ? (v == 0 ? 0 : (on ? bits & ~v : bits | v)) : v;
        std::string text;
        // A value that cannot be written as text leaves the data alone. On success `bits` follows
        // at once, so the names further down are drawn with the new state.
        if (info->Format(next, text)) {
          value = text;
          bits = next;
          changed = true;
        }
      }
    }
    ImGui::EndCombo();
  }
  return changed;
}

bool EditText(const char* label, Json& value, const FieldAttributes& a, EditContext& ctx) {
  std::string text = value.is_string() ? value.get<std::string>() : "";
  bool changed = false;
  // With no tag list in the context, a tag field is edited as ordinary text.
  if (a.tagName && ctx.tags) {
    // The current text is the preview, so a tag that is not in the list is still shown until
    // another is picked.
    if (ImGui::BeginCombo(label, text.c_str())) {
      for (const std::string& tag : *ctx.tags)
        if (ImGui::Selectable(tag.c_str(), tag == text)) {
          text = tag;
          changed = true;
        }
      ImGui::EndCombo();
    }
  } else if (a.multilineLines > 0) {
    // Room for the wanted lines plus the frame's padding above and below: 3 lines of 15 pixels
    // with a padding of 3 make 51.
    const float height = ImGui::GetTextLineHeight() * static_cast<float>(a.multilineLines) +
                         ImGui::GetStyle().FramePadding.y * 2.f;
    // A width of -FLT_MIN tells ImGui to stretch the box to the right edge of the window's
    // content.
    changed = ImGui::InputTextMultiline(label, &text, ImVec2(-FLT_MIN, height));
  } else {
    changed = ImGui::InputText(label, &text);
  }
  if (changed) value = text;
  return changed;
}

bool EditList(const char* label, const ValueType& type, Json& value, const FieldAttributes& a, EditContext& ctx) {
  // Anything but an array counts as empty, so the loop never indexes it. Elements are edited in
  // place, and none can be added or removed here.
  const size_t n = value.is_array() ? value.size() : 0;
  bool changed = false;
  // The first argument is the node's id and the rest its text, so the node stays open when the
  // count in the text changes.
  if (ImGui::TreeNode(label, "%s [%zu]", label, n)) {
    for (size_t i = 0; i < n; ++i) {
      ImGui::PushID(static_cast<int>(i));
      const std::string element = std::to_string(i);
      // Elements keep the field's limits, tag picker and line count, but not its heading, spacing
      // or group, which are for the field as a whole.
      FieldAttributes inner = a;
      inner.header.clear();
      inner.spaceBefore = 0.f;
      inner.grouped = false;
      changed |= EditValue(element.c_str(), *type.element, value[i], inner, ctx);
      ImGui::PopID();
    }
    ImGui::TreePop();
  }
  return changed;
}

// Edits the data form of one value; answers whether it changed. Headings and groups are the
// caller's (they belong to the field, not to list elements).
bool EditValue(const char* label, const ValueType& type, Json& value, const FieldAttributes& a, EditContext& ctx) {
  // A value of an unexpected JSON type is shown as a default (false, 0, empty text), and that
  // default is stored only once the user changes the widget.
  switch (type.kind) {
    case ValueKind::Bool: {
      bool b = value.is_boolean() && value.get<bool>();
      if (!ImGui::Checkbox(label, &b)) return false;
      value = b;
      return true;
    }
    case ValueKind::Integer: {
      int i = value.is_number() ? value.get<int>() : 0;
      bool changed = false;
      if (a.clamped) {
        // Fractional limits are rounded inwards, so that no whole number outside them can be
        // chosen: 0.5 to 3.7 becomes 1 to 3.
        const int lo = static_cast<int>(std::ceil(std::min(a.clampMin, a.clampMax)));
        const int hi = static_cast<int>(std::floor(std::max(a.clampMin, a.clampMax)));
        changed = ImGui::SliderInt(label, &i, lo, hi);
        // Catches typed numbers outside the range. An old value outside it is only shown clamped,
        // since the data is written on a change alone.
        i = std::clamp(i, lo, hi);
      } else {
        changed = ImGui::DragInt(label, &i, 0.2f);
      }
      if (changed) value = i;
      return changed;
    }
    case ValueKind::Float: {
      float f = value.is_number() ? value.get<float>() : 0.f;
      const bool changed = a.clamped ? ImGui::SliderFloat(label, &f, std::min(a.clampMin, a.clampMax),
                                                          std::max(a.clampMin, a.clampMax))
                                     : ImGui::DragFloat(label, &f, 0.05f);
      if (changed) value = static_cast<double>(Clamped(f, a));
      return changed;
    }
    case ValueKind::Text:
      return EditText(label, value, a, ctx);
    case ValueKind::Enum:
      return EditEnum(label, type, value);
    case ValueKind::Vector2:
      return EditFloats(label, value, 2, a);
    case ValueKind::Vector3:
    case ValueKind::Quaternion:  // Euler degrees in its data form
      return EditFloats(label, value, 3, a);
    case ValueKind::Vector4:
      return EditFloats(label, value, 4, a);
    case ValueKind::Color:
      return EditFloats(label, value, 4, a, true);
    case ValueKind::List:
    case ValueKind::Array:
      return EditList(label, type, value, a, ctx);
    case ValueKind::Record: {
      bool changed = false;
      if (ImGui::TreeNode(label)) {
        changed = EditRecord(type, value, ctx);
        ImGui::TreePop();
      }
      return changed;
    }
    case ValueKind::ObjectRef:
    case ValueKind::ComponentRef:
    case ValueKind::Event: {
      // What it points at (or binds) as scene data names it; set by files, not here.
      std::string text = value.is_null() ? std::string("None") : value.dump();
      // Builds a readable name from the parts present: asset "Tree", path "Trunk/Leaf" and
      // component "Collider" give "Tree/Trunk/Leaf (Collider)". Other forms stay as raw JSON.
      if (value.is_object() && (value.contains("path") || value.contains("asset"))) {
        text = value.contains("asset") ? value["asset"].get<std::string>() : std::string();
        if (value.contains("path")) text += (text.empty() ? "" : "/") + value["path"].get<std::string>();
        if (value.contains("component")) text += " (" + value["component"].get<std::string>() + ")";
      }
      ImGui::BeginDisabled();
      ImGui::InputText(label, &text, ImGuiInputTextFlags_ReadOnly);
      ImGui::EndDisabled();
      return false;
    }
  }
  return false;
}

// One registered field of `data` (the object as its registered type), with its attributes.
void FieldRow(const FieldInfo& field, void* data, EditContext& ctx, std::string& error) {
  const FieldAttributes& a = field.attributes;
  if (a.spaceBefore > 0.f) ImGui::Dummy(ImVec2(0.f, a.spaceBefore));
  if (!a.header.empty()) {
    if (a.headerIsTitle) ImGui::Separator();
    ImGui::TextColored(a.headerIsTitle ? kTitle : kHeading, "%s", a.header.c_str());
  }
  // The field is turned into JSON afresh each frame, so changes made by the game show up at once,
  // and it goes back into the object only when a widget reports a change.
  Json value = field.write(data, ctx.write);
  ImGui::PushID(field.name.c_str());
  ImGui::BeginDisabled(a.readOnly);
  bool changed = false;
  if (a.grouped) {
    // With prefix "Wheel" and field "size", the closed node reads "Wheel size". Once open it reads
    // "size" if the prefix is meant for the collapsed state only, and "Wheel size" otherwise.
    const std::string label = a.groupPrefix.empty() ? field.name : a.groupPrefix + " " + field.name;
    const std::string open = a.groupPrefixOnlyWhenCollapsed ? field.name : label;
    // A tree node keeps its open state in the window's storage under its id.
    const bool wasOpen = ImGui::GetStateStorage()->GetInt(ImGui::GetID("##group"), 0) != 0;
    // The id is the fixed "##group", apart from the visible text, so changing the label does not
    // lose the open state. `wasOpen` is read before the click is handled, so the label follows one
    // frame later.
    const bool expanded =
        ImGui::TreeNodeEx("##group", ImGuiTreeNodeFlags_SpanAvailWidth, "%s", wasOpen ? open.c_str() : label.c_str());
    if (expanded) {
      changed = EditValue(field.name.c_str(), *field.type, value, a, ctx);
      ImGui::TreePop();
    }
  } else {
    changed = EditValue(field.name.c_str(), *field.type, value, a, ctx);
  }
  ImGui::EndDisabled();
  ImGui::PopID();
  // Errors are left in `error` for the caller to show; the next frame writes the field again and
  // so displays what the object really holds.
  if (changed) LiveEditor::ApplyEdit(field, data, std::move(value), error);
}

// Brings the numbers of `value` (a number, or a vector or list of them) into the clamp limits.
void ClampNumbers(Json& value, const FieldAttributes& a) {
  // Lists and vectors are clamped element by element through recursion. Texts, booleans and
  // objects pass unchanged, so the fields inside a record are not held to the record's own limits.
  if (!a.clamped) return;
  const double lo = std::min(a.clampMin, a.clampMax), hi = std::max(a.clampMin, a.clampMax);
  // Whole numbers are handled first and stay whole, with the limits rounded inwards: 12 under an
  // upper limit of 9.5 becomes 9, not 9.5.
  if (value.is_number_integer())
    value = std::clamp(value.get<long long>(), static_cast<long long>(std::ceil(lo)), static_cast<long long>(std::floor(hi)));
  else if (value.is_number())
    value = std::clamp(value.get<double>(), lo, hi);
  else if (value.is_array())
    for (Json& element : value) ClampNumbers(element, a);
}

}  // namespace

bool LiveEditor::ApplyEdit(const FieldInfo& field, void* data, Json value, std::string& error) {
  // Checked here as well as in the widgets, because this function can also be called without them.
  if (field.attributes.readOnly) {
    error = field.name + ": read-only";
    return false;
  }
  // Clamps this function's own copy before the field reads it, so an out-of-range number is
  // corrected and not refused.
  ClampNumbers(value, field.attributes);
  std::string why;
  if (!field.FromJson(data, value, &why)) {
    error = field.name + ": " + why;
    return false;
  }
  // An accepted edit also clears the message left by an earlier refused one.
  error.clear();
  return true;
}

LiveEditor::LiveEditor() {
  ContextScope scope(nullptr);
  context_ = ImGui::CreateContext();
  // ImGui's settings go to whichever context is current, so the new one has to be current before
  // GetIO() is called.
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Null names keep ImGui from writing its settings and log files into the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // Promises that the renderer honours each draw command's vertex offset, which lets one draw list
  // exceed 64K vertices with 16-bit indices. Whoever draws Paint's result must keep that promise.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  // Dragging inside a window then never moves it, so a drag that just misses a number field does
  // no harm.
  io.ConfigWindowsMoveFromTitleBarOnly = true;
  const std::filesystem::path face = gl::FontLibrary::DefaultFolder() / "DejaVuSans.ttf";
  std::error_code ec;
  // The error_code form answers false for a missing or unreadable path instead of throwing, and
  // ImGui's built-in font is used then.
  if (std::filesystem::is_regular_file(face, ec))
    io.Fonts->AddFontFromFileTTF(face.string().c_str(), kFontPixels);
  else
    io.Fonts->AddFontDefault();
  // KeysDown is indexed by SDL scancode, as Feed fills it, so ImGui needs this table to find its
  // own keys. The letters serve the text shortcuts: select all, copy, paste, cut, redo and undo.
  const int keys[][2] = {{ImGuiKey_Tab, SDL_SCANCODE_TAB},       {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
                         {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
                         {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN}, {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
                         {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
                         {ImGuiKey_End, SDL_SCANCODE_END},        {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
                         {ImGuiKey_Delete, SDL_SCANCODE_DELETE},  {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
                         {ImGuiKey_Space, SDL_SCANCODE_SPACE},    {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
                         {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},  {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
                         {ImGuiKey_A, SDL_SCANCODE_A},            {ImGuiKey_C, SDL_SCANCODE_C},
                         {ImGuiKey_V, SDL_SCANCODE_V},            {ImGuiKey_X, SDL_SCANCODE_X},
                         {ImGuiKey_Y, SDL_SCANCODE_Y},            {ImGuiKey_Z, SDL_SCANCODE_Z}};
  for (const auto& k : keys) io.KeyMap[k[0]] = k[1];
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 4.f;
  ImGui::GetStyle().Alpha = 0.96f;
}

LiveEditor::~LiveEditor() {
  ImGui::DestroyContext(context_);
}

// An empty tool hands the window back to the inspector.
void LiveEditor::SetTool(Tool tool) {
  tool_ = std::move(tool);
  ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();  // nothing stays held from one owner of the window to the next
  for (bool& down : io.MouseDown) down = false;
  for (bool& down : io.KeysDown) down = false;
}

void LiveEditor::SetOpen(bool open) {
  open_ = open;
  // Paint returns early while closed and would not clear these, so without this Covers would go on
  // claiming presses where the windows used to be.
  if (!open) windows_.clear();
}

void LiveEditor::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  // Mouse events come in window units while the GUI is laid out in drawable pixels. A window 800
  // wide with a drawable of 1600 gives 2, so x 100 becomes 200. An empty window falls back to 1.
  scaleX_ = windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.f;
  scaleY_ = windowHeight > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1.f;
}

bool LiveEditor::wantsPointer() const {
  // ImGui updates its capture flags in NewFrame, which does not run for a closed inspector, so a
  // stale flag must not be read here.
  if (!open_) return false;
  ContextScope scope(context_);
  return ImGui::GetIO().WantCaptureMouse;
}

bool LiveEditor::wantsKeyboard() const {
  if (!open_) return false;
  ContextScope scope(context_);
  return ImGui::GetIO().WantCaptureKeyboard;
}

// Tests the rectangles of the last painted frame, in drawable pixels. It complements
// WantCaptureMouse, which still reflects the pointer's place at the last NewFrame when a press
// lands somewhere else.
bool LiveEditor::Covers(float x, float y) const {
  return std::any_of(windows_.begin(), windows_.end(), [&](const Rect& r) { return r.Contains(Vector2(x, y)); });
}

bool LiveEditor::HandleEvent(const SDL_Event& event) {
  if (tool_) {
    const bool input = event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                       event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL ||
                       event.type == SDL_FINGERDOWN || event.type == SDL_FINGERUP ||
                       event.type == SDL_FINGERMOTION || event.type == SDL_TEXTINPUT ||
                       event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
    // Events other than input, such as those of the window itself, are left to the caller even
    // while a tool is set.
    if (!input) return false;
    const bool wasOpen = open_;
    open_ = true;  // the tool reads the input as an open inspector does
    Feed(event);
    open_ = wasOpen;
    // Input counts as taken whether or not ImGui wanted it, so a tool does not share it with the
    // game.
    return true;
  }
  if (!available_) return false;
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F2) {
    // Holding F2 sends repeated key events; these are swallowed without toggling, or the inspector
    // would flicker open and shut.
    if (!event.key.repeat) SetOpen(!open_);
    return true;
  }
  // The release is taken along with the press, also when that press has just closed the inspector,
  // so the game gets no lone release.
  if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_F2) return true;
  if (!open_) return false;
  return Feed(event);
}

bool LiveEditor::Feed(const SDL_Event& event) {
  ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      io.MousePos = ImVec2(static_cast<float>(event.motion.x) * scaleX_, static_cast<float>(event.motion.y) * scaleY_);
      // Plain hovering is passed on to the game; a motion is claimed only during a drag that ImGui
      // holds.
      return io.WantCaptureMouse && std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool b) { return b; });
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // Other mouse buttons get -1: they still move the pointer but change no button state.
      const int b = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1
                    : event.button.button == SDL_BUTTON_MIDDLE                           ? 2
                                                                                         : -1;
      const ImVec2 at(static_cast<float>(event.button.x) * scaleX_, static_cast<float>(event.button.y) * scaleY_);
      io.MousePos = at;
      if (b >= 0) {
        // The GUI reads the buttons once a frame: a release in the frame of its press waits for
        // the next frame, so that a quick click is seen down and then up.
        if (down) {
          io.MouseDown[b] = true;
          pressedUnseen_[b] = true;
        } else if (pressedUnseen_[b]) {
          releaseWaiting_[b] = true;
        } else {
          io.MouseDown[b] = false;
        }
      }
      // A press over the inspector is its own; a release reaches the game too (it never saw the
      // press then, so it ignores it).
      return down && (io.WantCaptureMouse || Covers(at.x, at.y));
    }
    case SDL_MOUSEWHEEL: {
      // Several wheel events may arrive between two frames, so they add up; ImGui resets the sum
      // when the frame ends.
      io.MouseWheel += static_cast<float>(event.wheel.y);
      io.MouseWheelH += static_cast<float>(event.wheel.x);
      return io.WantCaptureMouse || Covers(io.MousePos.x, io.MousePos.y);
    }
    case SDL_FINGERDOWN: {
      // SDL also makes mouse events of touches, and those drive the inspector.
      const float x = event.tfinger.x * static_cast<float>(io.DisplaySize.x);
      const float y = event.tfinger.y * static_cast<float>(io.DisplaySize.y);
      return Covers(x, y);
    }
    case SDL_TEXTINPUT:
      io.AddInputCharactersUTF8(event.text.text);
      return io.WantTextInput;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      const int code = event.key.keysym.scancode;
      // The scancode comes from the event and is used as an index, so it is checked against the
      // array first.
      if (code >= 0 && code < IM_ARRAYSIZE(io.KeysDown)) {
        // As with the buttons: a key let go in the frame of its press is up at the next frame,
        // so that a quick tap is seen.
        const size_t k = static_cast<size_t>(code);
        if (down) {
          io.KeysDown[code] = true;
          keyUnseen_.set(k);
        } else if (keyUnseen_.test(k)) {
          keyReleaseWaiting_.set(k);
        } else {
          io.KeysDown[code] = false;
        }
      }
      const SDL_Keymod mods = SDL_GetModState();
      io.KeyShift = (mods & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mods & KMOD_CTRL) != 0;
      io.KeyAlt = (mods & KMOD_ALT) != 0;
      io.KeySuper = (mods & KMOD_GUI) != 0;
      // A release is never claimed: a key that went down in the game before the inspector took the
      // keyboard is also seen let go there.
      return down && io.WantCaptureKeyboard;
    }
    default:
      return false;
  }
}

const ImDrawData* LiveEditor::Paint(int width, int height, float seconds) {
  if (!open_ && !tool_) return nullptr;
  ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();
  // The font atlas is uploaded at the first paint and not in the constructor. As long as no
  // texture comes back, each paint tries again.
  if (!atlasTexture_) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    if (uploader_) atlasTexture_ = uploader_(pixels, w, h);
    io.Fonts->SetTexID(atlasTexture_);
  }
  // A minimised window may report a size of 0; at least one pixel is kept each way.
  io.DisplaySize = ImVec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
  // ImGui requires a positive time step, so a zero or negative one counts as a sixtieth of a
  // second.
  io.DeltaTime = seconds > 0.f ? seconds : 1.f / 60.f;
  // The modifiers as held for this frame: a Ctrl let go in the frame of its press still holds
  // for the key tapped with it (Ctrl+S in one go).
  const SDL_Keymod mods = SDL_GetModState();
  const auto held = [&](SDL_Scancode left, SDL_Scancode right, int mod) {
    return io.KeysDown[left] || io.KeysDown[right] || (mods & mod) != 0;
  };
  io.KeyCtrl = held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, KMOD_CTRL);
  io.KeyShift = held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, KMOD_SHIFT);
  io.KeyAlt = held(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, KMOD_ALT);
  io.KeySuper = held(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI, KMOD_GUI);
  ImGui::NewFrame();
  // Has to follow NewFrame, which samples the buttons. A press and release before frame N leave
  // MouseDown true for N; it is cleared here, so frame N+1 sees the release. The keys below work
  // the same way.
  for (int b = 0; b < 3; ++b) {  // this frame saw the presses; the waiting releases come next
    pressedUnseen_[b] = false;
    if (releaseWaiting_[b]) io.MouseDown[b] = false;
    releaseWaiting_[b] = false;
  }
  for (size_t k = 0; k < keyReleaseWaiting_.size(); ++k)
    if (keyReleaseWaiting_.test(k)) io.KeysDown[k] = false;
  keyUnseen_.reset();
  keyReleaseWaiting_.reset();
  // Build records the rectangles anew as it draws. While a tool draws the list stays empty.
  windows_.clear();
  if (tool_)
    tool_(width, height);
  else if (Engine::HasCurrent())
    Build(width, height);
  // Runs even when nothing was drawn, because each NewFrame has to be closed before the next one.
  ImGui::Render();
  // The draw data belongs to the context and holds only until its next NewFrame, so it must be
  // drawn before the next Paint.
  return ImGui::GetDrawData();
}

void LiveEditor::Build(int width, int height) {
  Scene& scene = Engine::Current().scene();
  // The tag picker offers every tag of the scene.
  tags_ = {"Untagged"};
  scene.Visit([this](SceneObject& o) {
    if (std::find(tags_.begin(), tags_.end(), o.tag()) == tags_.end()) tags_.push_back(o.tag());
    return true;
  });
  // Sorting starts at the second entry, which keeps "Untagged" on top.
  std::sort(tags_.begin() + 1, tags_.end());

  // At most 460 pixels wide, and less where the margins need the room: a width of 400 leaves 384.
  const float w = std::min(460.f, static_cast<float>(width) - 2.f * kMargin);
  // ImGuiCond_Once places the window the first time only, so later moves and resizes by the user
  // are kept.
  ImGui::SetNextWindowPos(ImVec2(kMargin, kMargin), ImGuiCond_Once);
  ImGui::SetNextWindowSize(ImVec2(w, static_cast<float>(height) * 0.42f), ImGuiCond_Once);
  if (ImGui::Begin("Scene")) {
    ImGui::TextDisabled("%s: %zu objects  (F2 closes)", scene.name().c_str(), scene.objectCount());
    for (Transform* root : scene.roots()) Tree(root->sceneObject());
  }
  // Read between Begin and End, where these calls refer to this window. It is done outside the
  // `if` because a collapsed window still covers its title bar, and End is due whatever Begin
  // answered.
  windows_.push_back(Rect(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowSize().x,
                          ImGui::GetWindowSize().y));
  ImGui::End();

  ImGui::SetNextWindowPos(ImVec2(kMargin, static_cast<float>(height) * 0.42f + 2.f * kMargin), ImGuiCond_Once);
  // Together the two windows fill the height with a margin at the edges and one between them: at
  // 1000 pixels the first spans 8 to 428 and the second 436 to 992.
  ImGui::SetNextWindowSize(ImVec2(w, static_cast<float>(height) * 0.58f - 3.f * kMargin), ImGuiCond_Once);
  if (ImGui::Begin("LiveEditor")) {
    if (SceneObject* object = selected_.get())
      Details(*object);
    else
      ImGui::TextDisabled("Pick an object in the scene tree.");
  }
  windows_.push_back(Rect(ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowSize().x,
                          ImGui::GetWindowSize().y));
  ImGui::End();
}

void LiveEditor::Tree(SceneObject& object) {
  const auto& children = object.transform().children();
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
  // The colour is popped under the same test just after the node is drawn. Nothing in between
  // changes the flag, so the style stack stays balanced.
  if (!object.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  // The instance id identifies the node, so objects of the same name open separately and renaming
  // one does not collapse it.
  const bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<intptr_t>(object.GetInstanceID())), flags, "%s",
                                      object.name().c_str());
  if (!object.activeInHierarchy()) ImGui::PopStyleColor();
  // A click on the arrow only folds or unfolds the node; a click elsewhere on the row selects the
  // object.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &object;
  if (!open) return;
  // Children may be destroyed by the game between two frames, never while this loop runs.
  for (Transform* child : children) Tree(child->sceneObject());
  // Due for each node that answered open, and that includes leaves.
  ImGui::TreePop();
}

void LiveEditor::Details(SceneObject& object) {
  // Scopes the widgets to this object, so text being typed for one object is not carried over to
  // the next one picked.
  ImGui::PushID(object.GetInstanceID());
  std::string name = object.name();
  if (ImGui::InputText("name", &name)) object.SetName(name);
  if (ImGui::BeginCombo("tag", object.tag().c_str())) {
    for (const std::string& tag : tags_)
      if (ImGui::Selectable(tag.c_str(), tag == object.tag())) object.SetTag(tag);
    ImGui::EndCombo();
  }
  bool active = object.activeSelf();
  // Takes effect at once, so hooks such as OnEnable or OnDisable may run in the middle of this GUI
  // frame.
  if (ImGui::Checkbox("active", &active)) object.SetActive(active);

  // References are written as the paths of this scene, so they say where they point.
  std::unordered_map<const SceneObject*, std::string> paths;
  // Collected anew on each frame that shows an object, because names and parents may have changed.
  // `ctx.write` only points at the map, so the map has to outlive the field rows below.
  Engine::Current().scene().Visit([&paths](SceneObject& o) {
    paths.emplace(&o, PathOf(o));
    return true;
  });
  EditContext ctx;
  ctx.tags = &tags_;
  ctx.write.paths = &paths;
  ctx.write.store = Engine::Current().GetSubsystem<AssetStore>();
  ctx.write.comparing = true;  // what cannot be named is shown by its id, not reported

  static std::string error;  // the last refused edit, shown until the next one
  for (const auto& component : object.components()) {
    Component& c = *component;
    const TypeInfo* info = Types().FindFor(c);
    // A component without a registered type still gets its heading and its enabled box, but no
    // field rows.
    const std::string title = info ? info->name : std::string("(unregistered component)");
    // The address tells apart two components of the same type, whose headings would otherwise
    // share one id and open together.
    ImGui::PushID(&c);
    const bool open = ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
    if (open) {
      // A Transform, for one, answers false here and so gets no box.
      if (c.CanBeDisabled()) {
        bool enabled = c.enabled();
        if (ImGui::Checkbox("enabled", &enabled)) c.SetEnabled(enabled);
      }
      if (info && info->data)
        for (const FieldInfo& field : info->fields) FieldRow(field, info->data(c), ctx, error);
    }
    ImGui::PopID();
    if (!selected_) break;  // an edit destroyed the object
  }
  if (!error.empty()) ImGui::TextColored(ImVec4(1.f, 0.4f, 0.4f, 1.f), "%s", error.c_str());
  ImGui::PopID();
}

}  // namespace engine
