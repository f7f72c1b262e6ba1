#pragma once
// The program's reverse-DNS id: its desktop entry, icon and AppStream
// metainfo are installed under this name, and the window names its desktop
// entry by it, so a desktop matches the running window to its menu entry.
namespace velmora {

inline constexpr char kAppId[] = "org.velmora.SupportTool";

}  // namespace velmora
