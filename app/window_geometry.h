// The window's designed geometry, one home for both front ends (the Qt
// window and the Win32 one): its outer size and place, and the place and
// size of each control, in pixels at 96 dots per inch.  Positions are left,
// top inside the frame; sizes width × height.  The windows grow from these
// (a longer translated caption, a larger window, a higher resolution), never
// below them.
#ifndef TESMORA_APP_WINDOW_GEOMETRY_H_
#define TESMORA_APP_WINDOW_GEOMETRY_H_

namespace tesmora {

// A control's designed place and size.
struct DesignedRect {
  int left;
  int top;
  int width;
  int height;
};

// The window with its frame, and where it is placed on the screen.
inline constexpr int kOuterWidth = 562;
inline constexpr int kOuterHeight = 617;
inline constexpr int kLeft = 225;
inline constexpr int kTop = 120;

// The caption of the digit-count list (at least this wide), the list (the
// closed control), and the stress mode's check box under it (at least this
// wide).
inline constexpr DesignedRect kLabel1Rect{32, 8, 58, 12};
inline constexpr DesignedRect kComboBox1Rect{24, 24, 97, 20};
inline constexpr DesignedRect kCheckBox1Rect{24, 46, 97, 16};

// The output area, a square, and the pixel height of its font (the pitch of
// its lines).
inline constexpr int kMemoSide = 505;
inline constexpr DesignedRect kMemo1Rect{24, 64, kMemoSide, kMemoSide};
inline constexpr int kOutputFontPixels = 16;

// The four buttons in a row: 計算, 記録, 説明, 終了 from the left.
inline constexpr DesignedRect kButton1Rect{144, 16, 73, 33};  // 計算
inline constexpr DesignedRect kButton4Rect{245, 16, 73, 33};  // 記録
inline constexpr DesignedRect kButton3Rect{347, 16, 73, 33};  // 説明
inline constexpr DesignedRect kButton2Rect{448, 16, 73, 33};  // 終了

// The progress row under the output area: its gap to the area, its height,
// the room below it, the part of the area's width the label takes, and the
// room between the bar and the label.
inline constexpr int kProgressGap = 6;
inline constexpr int kProgressHeight = 16;
inline constexpr int kProgressBelow = 8;
inline constexpr int kProgressLabelWidth = 260;
inline constexpr int kProgressLabelGap = 8;
// How often the elapsed time beside the bar moves on, in milliseconds.
inline constexpr int kProgressTickMs = 250;

// The least height inside the frame that shows the whole output area and
// the progress row.
inline constexpr int kLeastInnerHeight =
    kMemo1Rect.top + kMemoSide + kProgressGap + kProgressHeight + kProgressBelow;

}  // namespace tesmora

#endif  // TESMORA_APP_WINDOW_GEOMETRY_H_
