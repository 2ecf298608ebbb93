#pragma once
// RGBA colour, each channel 0 to 1.
namespace rally {

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// White at alpha a: how menus mark a chosen (1) or unchosen (0.4) entry.
inline Colour WhiteAt(float a) {
    return {1, 1, 1, a};
}

}  // namespace rally
