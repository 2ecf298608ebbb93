/*
 * Each frame picks one of three wordings by the last input device and writes it to the label only
 * when it differs.
 */
#include "frontend/prompt_words.h"

namespace rally {

void PromptWords::OnFrame() {
    if (!label) return;
    const Input& in = engine().input();
    const std::string* words = &tap;
    switch (in.lastDevice()) {
        case InputDevice::Keyboard:
        case InputDevice::Pad:
            words = &pressAKey;
            break;
        case InputDevice::Mouse:
            words = &click;
            break;
        case InputDevice::Touch:
            break;
        case InputDevice::None:
            // Nothing has been used yet, but a mouse has been seen.
            if (in.mouseSeen()) words = &click;
            break;
    }
    if (label->text() != *words) label->SetText(*words);
}

}  // namespace rally
