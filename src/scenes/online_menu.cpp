/*
 * Builds the menu's online controls and hands an OnlineEntry component pointers to the parts it
 * works with; each button's press calls one of that component's methods. The wide layout's places
 * are set while building, while the compact and upright ones are tables that refer to the same
 * objects by name, so a renamed control has to be renamed in the tables too. The letter keys
 * follow OnlineEntry::kCodeLetters in all three layouts, through shared helpers for their names
 * and positions.
 */
#include "scenes/online_menu.h"

#include <functional>
#include <string>

#include "engine/audio.h"
#include "frontend/online_entry.h"
#include "scenes/front_look.h"

namespace rally {

using namespace front;

namespace {

using Places = std::vector<MenuLayout::Place>;

// The wide layout's sizes (a 1280 x 720 canvas); the compact and upright
// ones are in the tables below.
constexpr Vec2 kButton{300, 60};
constexpr float kFont = 22;
constexpr Vec2 kKey{64, 64};
// With keys 64 wide and high, this leaves a gap of 12 both ways.
constexpr float kKeyStep = 76;
constexpr int kKeysARow = 8;

// The text goes on a child named `name` + "Label", which lets a layout table set its font apart
// from the button's place. The button is anchored to its parent's centre; a caller that needs
// another anchor sets it afterwards.
SceneObject& Button(Engine& e, const std::string& name, SceneObject* parent, Vec2 offset, Vec2 size,
                    const std::string& text, Colour fill, Colour ink, std::function<void()> press) {
    SceneObject& o = UiObject(e, name, parent, {0.5f, 0.5f}, offset, size);
    o.Add<Image>(Figure::RoundRect, fill);
    AddLabel(e, name + "Label", &o, {0, 0}, text, kFont, ink, true);
    Control& c = o.Add<Control>();
    c.onPress = std::move(press);
    // The name has to match the clip that RegisterSounds registers.
    c.click = &o.Add<SoundSource>("click");
    return o;
}

std::string KeyName(char letter) {
    // The std::string comes first because a bare literal plus a char would move a pointer instead
    // of appending the letter.
    return std::string("OnlineKey") + letter;
}

// Where the code card's letter key `i` sits: `perRow` keys a row, `step` apart.
Vec2 KeyAt(std::size_t i, int perRow, Vec2 step, float topRow) {
    // Whole-number division gives the row, and columns are centred around x = 0. With 8 a row,
    // step 76 and top row 40, key 9 is row 1, column 1: x = 76 * (1 - 3.5) = -190, y = 40 - 76 =
    // -36. A short last row keeps its columns, so it starts at the left.
    const int row = static_cast<int>(i) / perRow, column = static_cast<int>(i) % perRow;
    return {step.x * (static_cast<float>(column) - static_cast<float>(perRow - 1) / 2),
            topRow - step.y * static_cast<float>(row)};
}

}  // namespace

void BuildOnlineEntry(Engine& e, SceneObject& gd) {
    if (!e.net().lobby()) return;  // no transport here: offline play only
    OnlineEntry& entry = e.CreateObject("OnlineEntry").Add<OnlineEntry>();
    entry.gd = &gd;
    // The press handlers run long after this function has returned, so they copy this pointer and
    // rely on the component staying alive as long as the buttons.
    OnlineEntry* p = &entry;
    // Under the right column, beside OPTIONS: what we added to the design.
    SceneObject& open = Button(e, "OnlineButton", nullptr, {-200, -320}, {260, 56}, "ONLINE",
                               kPanel, kInk, [p] { p->OpenPressed(); });
    // Replaces the centre anchor from Button, so the offset of -200 counts from the right edge.
    open.Get<UiRect>()->SetAnchor({1, 0.5f});

    SceneObject& panel =
        UiObject(e, "OnlinePanel", nullptr, {0.5f, 0.5f}, {0, 0}, {4000, 4000}, false);
    panel.Add<Image>(Figure::Rect, kCover);
    // Takes the presses meant for the menu under it.
    panel.Add<Control>().navigable = false;
    entry.panel = &panel;
    SceneObject& card = UiObject(e, "OnlineCard", &panel, {0.5f, 0.5f}, {0, 0}, {1280, 720});
    AddLabel(e, "OnlineTitle", &card, {0, 290}, "ONLINE", 40, kInk, true);
    Label& status = AddLabel(e, "OnlineStatusLabel", &card, {0, 220}, "", 22, kInk, true);
    status.object().Get<UiRect>()->SetSize({1000, 30});
    entry.status = &status;

    // This group and the keypad have the card's size and centre, so offsets inside them read as
    // offsets on the card, and each can be switched as a whole.
    SceneObject& choices = UiObject(e, "OnlineChoices", &card, {0.5f, 0.5f}, {}, {1280, 720});
    entry.choices = &choices;
    Button(e, "OnlineHostButton", &choices, {0, 90}, kButton, "HOST A MATCH", kAccent, kDarkInk,
           [p] { p->HostPressed(); });
    Button(e, "OnlineJoinButton", &choices, {0, 0}, kButton, "JOIN WITH A CODE", kPanel, kInk,
           [p] { p->JoinPressed(); });

    SceneObject& keypad = UiObject(e, "OnlineKeypad", &card, {0.5f, 0.5f}, {}, {1280, 720});
    entry.keypad = &keypad;
    Label& code = AddLabel(e, "OnlineCode", &keypad, {0, 140}, "_ _ _ _ _ _", 56, kInk, true);
    entry.code = &code;
    // Two rows of 8 end above DELETE and JOIN; a third would be centred at -112 and run into them,
    // as their tops are at -100.
    for (std::size_t i = 0; i < OnlineEntry::kCodeLetters.size(); ++i) {
        const char letter = OnlineEntry::kCodeLetters[i];
        Button(e, KeyName(letter), &keypad, KeyAt(i, kKeysARow, {kKeyStep, kKeyStep}, 40), kKey,
               std::string(1, letter), kPanel, kInk, [p, letter] { p->KeyPressed(letter); });
    }
    Button(e, "OnlineKeyDelete", &keypad, {-170, -130}, {220, 60}, "DELETE", kPanel, kInk,
           [p] { p->DeletePressed(); });
    entry.codejoin = &Button(e, "OnlineCodeJoin", &keypad, {170, -130}, {220, 60}, "JOIN", kAccent,
                             kDarkInk, [p] { p->CodeJoinPressed(); });
    entry.codeready = kAccent;
    entry.codeunfinished = WithAlpha(kAccent, 0.35f);

    // Shares its place with HOST A MATCH, at (0, 90), so only one of them can be on view at a
    // time.
    entry.share = &Button(e, "OnlineShareButton", &card, {0, 90}, kButton, "SEND THE LINK", kAccent,
                          kDarkInk, [p] { p->SharePressed(); });
    // In the share button's place: a match's result has no link to send.
    entry.again = &Button(e, "OnlineAgainButton", &card, {0, 90}, kButton, "PLAY AGAIN", kAccent,
                          kDarkInk, [p] { p->AgainPressed(); });
    entry.again->SetShown(false);
    Button(e, "OnlineBackButton", &card, {0, -250}, {220, 60}, "BACK", kPanel, kInk,
           [p] { p->BackPressed(); });
}

Places OnlineCompactPlaces() {
    Places t{
        {"OnlineButton", {-100, -148}, {186, 44}},
        {"OnlineButtonLabel", {}, {}, 15},
        {"OnlineCard", {}, {640, 340}},
        {"OnlineChoices", {}, {640, 340}},
        {"OnlineKeypad", {}, {640, 340}},
        {"OnlineTitle", {0, 150}, {}, 20},
        {"OnlineStatusLabel", {0, 120}, {600, 16}, 12},
        {"OnlineHostButton", {0, 50}, {220, 48}},
        {"OnlineHostButtonLabel", {}, {}, 16},
        {"OnlineJoinButton", {0, -14}, {220, 48}},
        {"OnlineJoinButtonLabel", {}, {}, 16},
        {"OnlineShareButton", {0, 50}, {220, 48}},
        {"OnlineShareButtonLabel", {}, {}, 16},
        {"OnlineAgainButton", {0, 50}, {220, 48}},
        {"OnlineAgainButtonLabel", {}, {}, 16},
        {"OnlineCode", {0, 82}, {}, 28},
        {"OnlineKeyDelete", {-80, -76}, {150, 44}},
        {"OnlineKeyDeleteLabel", {}, {}, 15},
        {"OnlineCodeJoin", {80, -76}, {150, 44}},
        {"OnlineCodeJoinLabel", {}, {}, 15},
        {"OnlineBackButton", {0, -136}, {150, 44}},
        {"OnlineBackButtonLabel", {}, {}, 15},
    };
    // Same 8 keys a row as the wide layout, drawn closer: the rows sit at 30 and -22.
    for (std::size_t i = 0; i < OnlineEntry::kCodeLetters.size(); ++i) {
        const std::string n = KeyName(OnlineEntry::kCodeLetters[i]);
        t.push_back({n, KeyAt(i, kKeysARow, {52, 52}, 30), {44, 44}});
        t.push_back({n + "Label", {}, {}, 17});
    }
    return t;
}

Places OnlineUprightPlaces() {
    constexpr Vec2 kMiddle{0.5f, 0.5f};
    Places t{
        {"OnlineButton", {88, -296}, {170, 44}},    {"OnlineCard", {}, {350, 720}},
        {"OnlineChoices", {}, {350, 720}},          {"OnlineKeypad", {}, {350, 720}},
        {"OnlineTitle", {0, 300}, {}, 26},          {"OnlineStatusLabel", {0, 250}, {330, 16}, 12},
        {"OnlineHostButton", {0, 120}, {260, 48}},  {"OnlineJoinButton", {0, 50}, {260, 48}},
        {"OnlineShareButton", {0, 120}, {260, 48}}, {"OnlineAgainButton", {0, 120}, {260, 48}},
        {"OnlineCode", {0, 190}, {}, 32},           {"OnlineKeyDelete", {-80, -180}, {150, 48}},
        {"OnlineCodeJoin", {80, -180}, {150, 48}},  {"OnlineBackButton", {0, -250}, {240, 48}},
    };
    // Four keys a row span 3 * 76 + 64 = 292, which fits the card's 350; eight would need 596.
    for (std::size_t i = 0; i < OnlineEntry::kCodeLetters.size(); ++i) {
        const std::string n = KeyName(OnlineEntry::kCodeLetters[i]);
        t.push_back({n, KeyAt(i, 4, {76, 62}, 110), {64, 52}});
    }
    // A negative x marks an entry with no anchor of its own. OnlineButton was built against the
    // right edge, so its offset of 88 needs the centre anchor set here.
    for (MenuLayout::Place& p : t)
        if (p.anchor.x < 0) p.anchor = kMiddle;
    return t;
}

}  // namespace rally
