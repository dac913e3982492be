// Windows' virtual key codes (the values of winuser.h's VK_* names) for the portable code that
// reads key messages; the letters and digits are their ASCII capitals.
#pragma once

namespace duvrel::devtools::vk {

inline constexpr unsigned kBack = 0x08;
inline constexpr unsigned kTab = 0x09;
inline constexpr unsigned kClear = 0x0C;
inline constexpr unsigned kReturn = 0x0D;
inline constexpr unsigned kShift = 0x10;
inline constexpr unsigned kControl = 0x11;
inline constexpr unsigned kMenu = 0x12;  // Alt
inline constexpr unsigned kPause = 0x13;
inline constexpr unsigned kCapital = 0x14;  // Caps Lock
inline constexpr unsigned kKana = 0x15;
inline constexpr unsigned kKanji = 0x19;
inline constexpr unsigned kEscape = 0x1B;
inline constexpr unsigned kConvert = 0x1C;
inline constexpr unsigned kNonConvert = 0x1D;
inline constexpr unsigned kSpace = 0x20;
inline constexpr unsigned kPrior = 0x21;  // Page Up
inline constexpr unsigned kNext = 0x22;   // Page Down
inline constexpr unsigned kEnd = 0x23;
inline constexpr unsigned kHome = 0x24;
inline constexpr unsigned kLeft = 0x25;
inline constexpr unsigned kUp = 0x26;
inline constexpr unsigned kRight = 0x27;
inline constexpr unsigned kDown = 0x28;
inline constexpr unsigned kSelect = 0x29;
inline constexpr unsigned kPrint = 0x2A;
inline constexpr unsigned kExecute = 0x2B;
inline constexpr unsigned kSnapshot = 0x2C;  // Print Screen
inline constexpr unsigned kInsert = 0x2D;
inline constexpr unsigned kDelete = 0x2E;
inline constexpr unsigned kHelp = 0x2F;
inline constexpr unsigned k0 = 0x30;  // '0'..'9' follow
inline constexpr unsigned k9 = 0x39;
inline constexpr unsigned kA = 0x41;  // 'A'..'Z' follow
inline constexpr unsigned kR = 0x52;
inline constexpr unsigned kZ = 0x5A;
inline constexpr unsigned kLeftWin = 0x5B;
inline constexpr unsigned kRightWin = 0x5C;
inline constexpr unsigned kApps = 0x5D;  // the context-menu key
inline constexpr unsigned kSleep = 0x5F;
inline constexpr unsigned kNumpad0 = 0x60;  // ..kNumpad9 = 0x69
inline constexpr unsigned kNumpad9 = 0x69;
inline constexpr unsigned kMultiply = 0x6A;
inline constexpr unsigned kAdd = 0x6B;
inline constexpr unsigned kSeparator = 0x6C;
inline constexpr unsigned kSubtract = 0x6D;
inline constexpr unsigned kDecimal = 0x6E;
inline constexpr unsigned kDivide = 0x6F;
inline constexpr unsigned kF1 = 0x70;  // ..kF24 = 0x87
inline constexpr unsigned kF5 = 0x74;
inline constexpr unsigned kF24 = 0x87;
inline constexpr unsigned kNumLock = 0x90;
inline constexpr unsigned kScroll = 0x91;
inline constexpr unsigned kLeftShift = 0xA0;
inline constexpr unsigned kRightShift = 0xA1;
inline constexpr unsigned kLeftControl = 0xA2;
inline constexpr unsigned kRightControl = 0xA3;
inline constexpr unsigned kLeftMenu = 0xA4;
inline constexpr unsigned kRightMenu = 0xA5;
inline constexpr unsigned kBrowserBack = 0xA6;  // ..kMediaPlayPause = 0xB3, in order
inline constexpr unsigned kBrowserRefresh = 0xA8;
inline constexpr unsigned kMediaPlayPause = 0xB3;
inline constexpr unsigned kOem1 = 0xBA;     // ;:
inline constexpr unsigned kOemPlus = 0xBB;  // =+
inline constexpr unsigned kOemComma = 0xBC;
inline constexpr unsigned kOemMinus = 0xBD;
inline constexpr unsigned kOemPeriod = 0xBE;
inline constexpr unsigned kOem2 = 0xBF;        // /?
inline constexpr unsigned kOem3 = 0xC0;        // `~
inline constexpr unsigned kOem4 = 0xDB;        // [{
inline constexpr unsigned kOem5 = 0xDC;        // \|
inline constexpr unsigned kOem6 = 0xDD;        // ]}
inline constexpr unsigned kOem7 = 0xDE;        // '"
inline constexpr unsigned kOem102 = 0xE2;      // the extra key beside left Shift
inline constexpr unsigned kProcessKey = 0xE5;  // a key the IME is taking

}  // namespace duvrel::devtools::vk
