#include "scenes/online_menu.h"

#include <functional>
#include <string>

#include "engine/audio.h"
#include "frontend/online_entry.h"
#include "scenes/front_look.h"

namespace rally {

using namespace front;

namespace {

// Reference pixels: at least 44 points on the compact canvas.
constexpr Vec2 kButton{132, 48};
constexpr float kFont = 16;

SceneObject& Button(Engine& e, const std::string& name, SceneObject* parent, Vec2 anchor,
                    Vec2 offset, const std::string& text, Colour fill, Colour ink,
                    std::function<void()> press) {
    SceneObject& o = UiObject(e, name, parent, anchor, offset, kButton);
    o.Add<Image>(Figure::RoundRect, fill);
    AddLabel(e, name + "Label", &o, {0, 0}, text, kFont, ink, true);
    Control& c = o.Add<Control>();
    c.onPress = std::move(press);
    c.click = &o.Add<SoundSource>("click");
    return o;
}

}  // namespace

void BuildOnlineEntry(Engine& e, SceneObject& gd) {
    if (!e.net().lobby()) return;  // no transport here: offline play only
    OnlineEntry& entry = e.CreateObject("OnlineEntry").Add<OnlineEntry>();
    entry.gd = &gd;
    OnlineEntry* p = &entry;
    // The menu's bottom corners are free, beside its vibration and quit controls.
    const Vec2 inset{kButton.x / 2 + 12, kButton.y / 2 + 12};
    Button(e, "OnlineHostButton", nullptr, {0, 0}, inset, "HOST ONLINE", kPanel, kInk,
           [p] { p->HostPressed(); });
    Button(e, "OnlineJoinButton", nullptr, {1, 0}, {-inset.x, inset.y}, "JOIN ONLINE", kPanel, kInk,
           [p] { p->JoinPressed(); });

    SceneObject& panel =
        UiObject(e, "OnlinePanel", nullptr, {0.5f, 0.5f}, {0, 0}, {1280, 720}, false);
    panel.Add<Image>(Figure::Rect, kCover);
    // Takes the presses meant for the menu under it.
    panel.Add<Control>().navigable = false;
    entry.panel = &panel;
    Label& status = AddLabel(e, "OnlineStatusLabel", &panel, {0, 40}, "", 18, kInk, true);
    status.object().Get<UiRect>()->SetSize({600, 28});
    entry.status = &status;
    entry.share = &Button(e, "OnlineShareButton", &panel, {0.5f, 0.5f}, {0, -20}, "SEND THE LINK",
                          kAccent, kDarkInk, [p] { p->SharePressed(); });
    // In the share button's place: a match's result has no link to send.
    entry.again = &Button(e, "OnlineAgainButton", &panel, {0.5f, 0.5f}, {0, -20}, "PLAY AGAIN",
                          kAccent, kDarkInk, [p] { p->AgainPressed(); });
    entry.again->SetShown(false);
    Button(e, "OnlineBackButton", &panel, {0.5f, 0.5f}, {0, -84}, "BACK", kPanel, kInk,
           [p] { p->BackPressed(); });
}

}  // namespace rally
