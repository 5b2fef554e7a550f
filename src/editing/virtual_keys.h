#pragma once
// Keys as the editing code names them: the platform's virtual-key numbers,
// and the modifiers held with them.

inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_Y = 0x59;
inline constexpr int VK_Z = 0x5A;

// Modifier bits passed with a key or a click.
inline constexpr unsigned kModShift = 0x1;
inline constexpr unsigned kModControl = 0x2;
