#include "app/win32/unit1.h"

#include <gtest/gtest.h>

namespace tesmora {
namespace {

// The size of icon in pixels, from its colour (or, for a monochrome icon,
// its mask) bitmap.
SIZE IconSize(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {0, 0};
  BITMAP bitmap{};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return {bitmap.bmWidth, bitmap.bmHeight};
}

// This test program holds the window's resources (its icon among them), as
// tesmora-gui.exe does.
TEST(RegisterFormClass, GivesTheWindowTheProgramsIconAtBothSizes) {
#ifdef TESMORA_NO_ICON
  GTEST_SKIP() << "this build has no icon (rsvg-convert or icotool was missing)";
#endif
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  ASSERT_TRUE(RegisterFormClass(instance, DefWindowProcW));
  WNDCLASSEXW registered{};
  registered.cbSize = sizeof(registered);
  ASSERT_TRUE(GetClassInfoExW(instance, kFormClass, &registered));
  ASSERT_NE(registered.hIcon, nullptr);
  ASSERT_NE(registered.hIconSm, nullptr);
  const SIZE large = IconSize(registered.hIcon);
  const SIZE small = IconSize(registered.hIconSm);
  EXPECT_EQ(large.cx, GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(large.cy, GetSystemMetrics(SM_CYICON));
  EXPECT_EQ(small.cx, GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(small.cy, GetSystemMetrics(SM_CYSMICON));
  // Not the system's stock icon in its place.
  EXPECT_NE(registered.hIcon, LoadIconW(nullptr, IDI_APPLICATION));
  UnregisterClassW(kFormClass, instance);
}

}  // namespace
}  // namespace tesmora
