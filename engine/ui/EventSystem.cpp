/*
 * Turns the input state's pointer events into handler calls, keeping one record per pointer id
 * that carries position, press, drag and hover from event to event. Process finds or makes the
 * record and picks the steps: MoveTo raycasts, refreshes the hover chain and sends drags, Press
 * picks its targets from the hit MoveTo stored, so it must come after it, and Release ends the
 * press. Handlers may destroy objects or change the scene, so targets are held as Refs and read
 * again after a send.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <array>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

bool Receives(const Component& c) { return c.isActiveAndEnabled() && !c.destroyRequested(); }

template <class I>
bool HasHandler(const SceneObject& o) {
  for (const auto& c : o.components())
    if (dynamic_cast<I*>(c.get()) && Receives(*c)) return true;
  return false;
}

// The nearest object at or above `from` with an enabled handler of I.
template <class I>
SceneObject* FindHandler(SceneObject* from) {
  for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
    SceneObject& o = t->sceneObject();
    if (!o.destroyRequested() && HasHandler<I>(o)) return &o;
  }
  return nullptr;
}

// Calls `call` on every enabled handler of I on `target`; handlers may destroy or add components.
// The receivers are taken before the first call; the usual few fit without a heap allocation, as
// a drag sends one event per pointer move.
template <class I, class F>
void Send(SceneObject* target, F&& call) {
  if (!target || target->destroyRequested()) return;
  constexpr size_t kInline = 8;
  std::array<Ref<Component>, kInline> inlineReceivers;
  std::vector<Ref<Component>> moreReceivers;
  size_t count = 0;
  // Disabled components are taken too, since Receives is asked only at the call: one that an
  // earlier receiver enables still gets the event, one it disables does not. With 10 receivers, 8
  // and 9 land in moreReceivers[0] and [1].
  for (const auto& c : target->components()) {
    if (!dynamic_cast<I*>(c.get())) continue;
    if (count < kInline)
      inlineReceivers[count] = c.get();
    else
      moreReceivers.emplace_back(c.get());
    ++count;
  }
  for (size_t i = 0; i < count; ++i) {
    Component* c = i < kInline ? inlineReceivers[i].get() : moreReceivers[i - kInline].get();
    if (c && Receives(*c)) call(*dynamic_cast<I*>(c));
  }
}

bool Contains(const std::vector<Ref<SceneObject>>& chain, const SceneObject* o) {
  return std::any_of(chain.begin(), chain.end(), [&](const Ref<SceneObject>& r) { return r.get() == o; });
}

}  // namespace

EventSystem::EventSystem() {
  InputState::Ensure(Engine::Current());
  pointers_.reserve(kPointers);
  sparePointers_.reserve(kPointers);
  hoverChain_.reserve(kHoverDepth);
  hoverPrevious_.reserve(kHoverDepth);
  for (size_t i = 0; i < kPointers; ++i) {
    auto p = std::make_shared<Pointer>();
    p->data.hovered.reserve(kHoverDepth);
    sparePointers_.push_back(std::move(p));
  }
}

EventSystem* EventSystem::current() {
  return Engine::HasCurrent() ? Engine::Current().GetSubsystem<EventSystem>() : nullptr;
}

void EventSystem::Input() {
  const InputState* input = InputState::Find();
  if (!input) return;
  for (const PointerInputEvent& event : input->framePointerEvents()) Process(event);
}

void EventSystem::SceneReady(Scene& scene) {
  size_t graphics = 0;
  scene.Visit([&graphics](SceneObject& o) {
    for (const auto& c : o.components()) graphics += dynamic_cast<const Graphic*>(c.get()) != nullptr;
    return true;
  });
  scratch_.reserve(graphics);
}

void EventSystem::SceneUnloading(Scene&) {
  // A record no handler holds any more goes back to the spares, its hover chain's room kept.
  for (auto& [id, p] : pointers_) {
    // A count of 1 means that only the table holds the record. During Process its local `keep`
    // makes it 2, and a reset would wipe data that a handler is still reading.
    if (p.use_count() != 1 || sparePointers_.size() >= kPointers) continue;
    std::vector<Ref<SceneObject>> hovered = std::move(p->data.hovered);
    hovered.clear();
    *p = Pointer{};
    p->data.hovered = std::move(hovered);
    sparePointers_.push_back(std::move(p));
  }
  // A press does not outlive its scene: the next up of that pointer gets a new record with
  // `pressed` false and releases nothing.
  pointers_.clear();
}

SceneObject* EventSystem::Raycast(Vector2 screenPoint) {
  scratch_.clear();
  Canvas::CollectAllGraphics(scratch_);
  // The list runs back to front, so the reverse walk meets the topmost graphic first. It holds
  // only graphics with a RectTransform, hence no null check below.
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
    Graphic* g = *it;
    if (g->IsRaycastTarget() && g->rectTransform()->ContainsScreenPoint(screenPoint)) return &g->sceneObject();
  }
  return nullptr;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
  for (const auto& [id, p] : pointers_)
    if (id == pointerId) return &p->data;
  return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* p = pointer(pointerId);
  return p && p->pointerCurrentRaycast;
}

void EventSystem::Process(const PointerInputEvent& event) {
  auto found = std::find_if(pointers_.begin(), pointers_.end(),
                            [&](const auto& entry) { return entry.first == event.pointerId; });
  if (found == pointers_.end()) {
    std::shared_ptr<Pointer> fresh;
    if (!sparePointers_.empty()) {
      fresh = std::move(sparePointers_.back());
      sparePointers_.pop_back();
    } else {
      fresh = std::make_shared<Pointer>();
    }
    fresh->data.pointerId = event.pointerId;
    fresh->data.button = Input::ButtonOf(event.pointerId);
    pointers_.emplace_back(event.pointerId, std::move(fresh));
    found = std::prev(pointers_.end());
  }
  // Held here so that a handler that replaces the scene (and clears the table) leaves it valid.
  std::shared_ptr<Pointer> keep = found->second;
  Pointer& p = *keep;
  const bool touch = Input::IsTouch(event.pointerId);

  switch (event.kind) {
    case PointerInputEvent::Kind::Down:
      // A second down without an up ends the old press first, click included, against the old hit,
      // as MoveTo has not run yet.
      if (p.pressed) Release(p, true);
      if (touch) p.seen = false;  // a new finger starts where it lands
      MoveTo(p, event.position, false);
      Press(p);
      break;
    case PointerInputEvent::Kind::Move:
      MoveTo(p, event.position, true);
      break;
    case PointerInputEvent::Kind::Up:
      // Moving first makes Release test the click against what lies under the release point.
      MoveTo(p, event.position, true);
      if (p.pressed) Release(p, true);
      if (touch) UpdateHover(p, nullptr);
      break;
    case PointerInputEvent::Kind::Cancel:
      if (p.pressed) Release(p, false);
      if (touch) UpdateHover(p, nullptr);
      break;
  }
}

void EventSystem::MoveTo(Pointer& p, Vector2 position, bool allowDrag) {
  PointerEventData& d = p.data;
  // A first event has no earlier position, so its delta is zero; later, (100, 100) to (110, 95)
  // gives (10, -5).
  d.delta = p.seen ? position - d.position : Vector2::zero();
  d.position = position;
  p.seen = true;
  SceneObject* hit = Raycast(position);
  d.pointerCurrentRaycast = hit;
  UpdateHover(p, hit);

  if (!allowDrag || !p.pressed || !d.IsPointerMoving() || !d.pointerDrag) return;
  // Once on, `dragging` lasts until the release, even back inside the threshold. With a threshold
  // of 10 and a press at (100, 100), (103, 104) is 5 away and sends nothing; (106, 108) is 10 away
  // and sends its own drag.
  if (!d.dragging && (d.position - d.pressPosition).magnitude() >= dragThreshold) d.dragging = true;
  if (d.dragging) Send<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Press(Pointer& p) {
  PointerEventData& d = p.data;
  d.pressPosition = d.position;
  d.delta = Vector2::zero();
  d.dragging = false;
  // Handlers get the record by reference, so one that clears this flag during the press keeps
  // Release from sending the click.
  d.eligibleForClick = true;

  SceneObject* hit = d.pointerCurrentRaycast.get();
  SceneObject* down = FindHandler<IPointerDownHandler>(hit);
  SceneObject* pressed = down ? down : FindHandler<IPointerClickHandler>(hit);

  const double now = Engine::Current().clock().unscaledTime;
  // Each press is timed against the one before it, on the same living object. With 0.3 seconds,
  // presses at 1.0, 1.2 and 1.6 count 1, 2 and 1.
  if (pressed && p.lastPress.get() == pressed && now - d.clickTime < doubleClickTime)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;
  p.lastPress = pressed;

  d.pointerPress = pressed;
  d.pointerDrag = FindHandler<IDragHandler>(hit);
  p.pressed = true;
  if (down) Send<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}

void EventSystem::Release(Pointer& p, bool allowClick) {
  PointerEventData& d = p.data;
  p.pressed = false;
  SceneObject* pressed = d.pointerPress.get();
  if (pressed) Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });

  pressed = d.pointerPress.get();  // the up handler may have destroyed it
  // A press on a button's child that has only a down handler makes the child the pressed object,
  // while the nearest click handler is the button: they differ, so no click is sent.
  if (allowClick && pressed && d.eligibleForClick &&
      FindHandler<IPointerClickHandler>(d.pointerCurrentRaycast.get()) == pressed)
    Send<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });

  d.eligibleForClick = false;
  d.dragging = false;
  d.pointerPress = nullptr;
  d.pointerDrag = nullptr;
}

void EventSystem::UpdateHover(Pointer& p, SceneObject* hit) {
  PointerEventData& d = p.data;
  // The chains live in reused buffers: a pointer moves every frame and allocates nothing for it.
  std::vector<Ref<SceneObject>>& chain = hoverChain_;
  std::vector<Ref<SceneObject>>& previous = hoverPrevious_;
  chain.clear();
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) chain.emplace_back(&t->sceneObject());

  // The swap trades storage, so both vectors keep their room. The shared buffers are walked while
  // handlers run, so a handler must not cause another UpdateHover.
  previous.swap(d.hovered);
  d.hovered.assign(chain.begin(), chain.end());
  d.pointerEnter = hit;
  // Objects in both chains hear nothing. Moving from C (under B under A) to D (under A),
  // `previous` is C, B, A and `chain` is D, A: C and B exit, then D enters.
  for (const Ref<SceneObject>& old : previous)
    if (SceneObject* o = old.get(); o && !Contains(chain, o))
      Send<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
  for (const Ref<SceneObject>& now : chain)
    if (SceneObject* o = now.get(); o && !Contains(previous, o))
      Send<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

}  // namespace engine
