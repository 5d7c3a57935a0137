#pragma once

#include <QKeyEvent>

#include <cstdint>

namespace quillon::ui {

// The Windows virtual-key code of a key the user pressed, as the key names
// of the rows know keys: letters and digits by their key whatever Shift
// does to them, the keypad's keys apart; 0 for a key without a code.
int32_t VirtualKeyOf(const QKeyEvent& event);

}  // namespace quillon::ui
