#pragma once
// The Control Keys dialog (Edit menu): binds a typed letter to the menu
// item chosen next.
#include <cstdint>

constexpr int16_t CONTROL_KEYS_DIALOG = 7515;

void control_keys_dialog();
