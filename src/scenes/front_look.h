#pragma once
// The splash and menu scenes' shared look (colours, clips) and small building blocks.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "common/game.h"
#include "common/palette.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui.h"

namespace rally::front {

// The palettes, kept in common/ since online play reads them too.
using rally::kArenaColours;
using rally::kPaddleColourNames;
using rally::kPaddleColours;

inline constexpr Colour kInk{0.95f, 0.96f, 0.98f, 1};      // main text
inline constexpr Colour kMuted{0.60f, 0.65f, 0.74f, 1};    // captions
inline constexpr Colour kDarkInk{0.07f, 0.08f, 0.11f, 1};  // text on light fills
inline constexpr Colour kAccent{1.00f, 0.78f, 0.22f, 1};   // the one call to action
inline constexpr Colour kPanel{1, 1, 1, 0.10f};            // quiet fills
inline constexpr Colour kCover{0.03f, 0.04f, 0.07f, 1};    // irises
inline constexpr Colour kLife{0.98f, 0.33f, 0.42f, 1};     // hearts

inline Colour WithAlpha(Colour c, float a) {
    c.a = a;
    return c;
}

inline AnimTrack Track(AnimProp p, std::vector<AnimKey> keys) {
    return AnimTrack{p, std::move(keys)};
}
inline AnimClip Clip(float length, std::vector<AnimTrack> tracks, bool hideAtEnd = false,
                     bool loop = false) {
    AnimClip c;
    c.length = length;
    c.loop = loop;
    c.tracks = std::move(tracks);
    c.hideAtEnd = hideAtEnd;
    return c;
}

// A user-interface object: placed by anchor and offset on its parent (or the screen).
inline SceneObject& UiObject(Engine& e, std::string name, SceneObject* parent, Vec2 anchor,
                             Vec2 offset, Vec2 size, bool active = true) {
    SceneObject& o = e.CreateObject(std::move(name), "", active);
    o.SetParent(parent);
    o.Add<UiRect>(anchor, offset, size);
    return o;
}

// A text label centred on `offset` from its parent's centre.
inline Label& AddLabel(Engine& e, std::string name, SceneObject* parent, Vec2 offset,
                       std::string text, float fontSize, Colour c, bool bold = false) {
    SceneObject& o = UiObject(e, std::move(name), parent, {0.5f, 0.5f}, offset,
                              {fontSize * 0.7f * static_cast<float>(text.size()), fontSize * 1.3f});
    Label& t = o.Add<Label>(std::move(text), fontSize, c);
    t.SetBold(bold);
    return t;
}

// The camera both front-end scenes look through, and a backdrop wider than any screen.
inline Sprite& CameraAndBackdrop(Engine& e, const char* backdropName, Colour c) {
    e.CreateObject("Main Camera", tags::MainCamera).Add<Camera>();
    return e.CreateObject(backdropName).Add<Sprite>(Figure::Rect, Vec2{60, 20}, c, -100);
}

}  // namespace rally::front
