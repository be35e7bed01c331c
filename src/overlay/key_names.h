#pragma once
// The name of a Windows virtual key as the settings window shows it ("F1",
// "Insert", "Q"). Windows only.

#include <string>

// F1 to F24 by the table below; other keys by the keyboard layout's own name
// (GetKeyNameTextW); "Key N" when the layout has none.
std::string keyName(int virtualKey);
