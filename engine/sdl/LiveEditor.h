#pragma once
// LiveEditor: a live view of the running scene in the window, for developers (Dear ImGui). F2
// opens and closes it.
//
// The window shows the scene's objects as a tree (inactive ones dimmed) and, for the object picked
// in it, its name, tag and active flag and every component with its enabled flag and its
// registered fields (engine/data/TypeRegistry.h), in registration order, edited live through the
// registry's data form (FieldInfo::ToJson / FromJson). The field attributes shape the view:
// headings (titles set apart) with the space before them, read-only fields shown but not editable,
// clamp limits as slider ranges (and a clamped value on entry), multi-line boxes for texts, a
// picker of the scene's tags for tag names, and groups as collapsible nodes with their prefix.
// Records and lists unfold into their elements. References show what they point at and are not
// edited here (scene data names them by path); events show their bindings.
//
// Input: while it is open, pointer presses, the wheel and keys go to it instead of the game when
// it has the pointer (it is over one of its windows or dragging) or the keyboard (a text field is
// being edited); releases always reach the game as well, so nothing stays held there. F2 is the
// inspector's in any case.
//
// A tool (SetTool) takes the inspector's place: a game's own full-window editor drawn with the same
// context, font and input. While one is set it is drawn each frame instead of the inspector's
// windows, and every pointer, wheel and key event is its own (the game sees none); F2 does nothing.
//
// Its own ImGui context and font atlas, apart from the one the UI painter rasterises with. Main
// thread only; Paint needs no GL, the renderer draws what it answers.

#include <SDL_events.h>

#include <bitset>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/Json.h"
#include "engine/math/Rect.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"  // a Ref<SceneObject> is assigned in a member defined here

struct ImDrawData;
struct ImGuiContext;

namespace engine {

struct FieldInfo;

class LiveEditor {
 public:
  LiveEditor();
  ~LiveEditor();
  LiveEditor(const LiveEditor&) = delete;
  LiveEditor& operator=(const LiveEditor&) = delete;

  bool open() const { return open_; }
  void SetOpen(bool open);
  // Whether F2 opens it at all (a game played without its debug tools: no). Closes it when not.
  void SetAvailable(bool available) {
    available_ = available;
    if (!available) SetOpen(false);
  }

  // The window's size in points and its drawable's in pixels (mouse positions come in points).
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

  // Feeds one window event to the inspector. Answers true when the event is the inspector's alone,
  // and must not reach the game.
  bool HandleEvent(const SDL_Event& event);

  // Whether the inspector has the pointer or the keyboard (as of its last frame).
  bool wantsPointer() const;
  bool wantsKeyboard() const;

  // Called with the atlas's single-channel pixels when they change; answers the texture id the
  // draw commands should carry.
  using AtlasUploader = std::function<void*(const unsigned char* pixels, int width, int height)>;
  void SetAtlasUploader(AtlasUploader uploader) { uploader_ = std::move(uploader); }

  // Builds this frame's inspector over the current engine's scene for a drawable of width x height
  // pixels, `seconds` after the last; answers what to draw, or nullptr while it is closed.
  const ImDrawData* Paint(int width, int height, float seconds);

  // Writes an edited value (in the field's data form) to `field` of `data` (an object as its
  // registered type), as the inspector's editors do: a read-only field refuses it, clamped numbers
  // (alone, in vectors or in lists) are brought into their limits, bad data is refused. Answers
  // false with `error` set when the field was left as it was; clears `error` on success.
  static bool ApplyEdit(const FieldInfo& field, void* data, Json value, std::string& error);

  // Builds the tool's ImGui windows for a drawable of width x height pixels, in place of the
  // inspector; an empty function takes the tool away (and the inspector is as it was).
  using Tool = std::function<void(int width, int height)>;
  void SetTool(Tool tool);
  bool hasTool() const { return static_cast<bool>(tool_); }

  // The object picked in the tree (empty: none).
  SceneObject* selected() const { return selected_.get(); }
  void Select(SceneObject* object) { selected_ = object; }

 private:
  // Hands one event to ImGui; answers whether it is the inspector's alone.
  bool Feed(const SDL_Event& event);
  void Build(int width, int height);
  void Tree(SceneObject& object);
  void Details(SceneObject& object);
  bool Covers(float x, float y) const;

  ImGuiContext* context_ = nullptr;
  AtlasUploader uploader_;
  Tool tool_;
  void* atlasTexture_ = nullptr;
  bool open_ = false;
  bool available_ = true;
  float scaleX_ = 1.f, scaleY_ = 1.f;  // drawable pixels per window point
  bool pressedUnseen_[3] = {};   // a button pressed since the last GUI frame began
  bool releaseWaiting_[3] = {};  // released in the frame of its press: up at the next frame
  std::bitset<512> keyUnseen_, keyReleaseWaiting_;  // the same for keys, by scan code
  Ref<SceneObject> selected_;
  std::vector<Rect> windows_;           // the inspector's windows in the last frame, pixels, y down
  std::vector<std::string> tags_;       // the tag picker's choices, gathered each frame
};

}  // namespace engine
