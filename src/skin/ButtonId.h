#pragma once

#include <array>

// The on-skin buttons, in the fixed order of their skin keys; every walk over the buttons uses it.
enum class ButtonId {
    Close,
    ColorSlideA,
    ColorSlideB,
    Menu,
    FlipA,
    FlipMinusA,
    AngleA,
    AngleMinusA,
    LeftA,
    RightA,
    InA,
    OutA,
    FlipB,
    FlipMinusB,
    AngleB,
    AngleMinusB,
    LeftB,
    RightB,
    InB,
    OutB,
    MoveLeft,
    MoveUp,
    MoveRight,
    MoveDown
};

inline constexpr int ButtonCount = 24;

// Each button's key in a skin description, in button order.
inline constexpr std::array<const char*, ButtonCount> ButtonKeys = {
    "CloseRect",  "ColorSlideARect", "ColorSlideBRect", "MenuRect",        "FlipARect",     "FlipMinusARect",
    "AngleARect", "AngleMinusARect", "LeftARect",       "RightARect",      "InARect",       "OutARect",
    "FlipBRect",  "FlipMinusBRect",  "AngleBRect",      "AngleMinusBRect", "LeftBRect",     "RightBRect",
    "InBRect",    "OutBRect",        "MoveLeftRect",    "MoveUpRect",      "MoveRightRect", "MoveDownRect"};

inline constexpr const char* buttonKey(ButtonId b) {
    return ButtonKeys[size_t(b)];
}

// Every button, in order, for range-for walks.
inline constexpr std::array<ButtonId, ButtonCount> allButtons() {
    std::array<ButtonId, ButtonCount> out{};
    for (int i = 0; i < ButtonCount; ++i) out[size_t(i)] = ButtonId(i);
    return out;
}
