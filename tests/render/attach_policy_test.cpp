// Which device or swap chain the overlay draws on when the game presents more than one.
#include <gtest/gtest.h>

#include "hook_test_support.h"
#include "render/attach_policy.h"

namespace {

// Distinct handle values that are never passed to any window function here; they only fill the
// window slot of PresentWindow so that "the game's window" and "another window" can be told apart.
const HWND kGame = reinterpret_cast<HWND>(0x100);
const HWND kOther = reinterpret_cast<HWND>(0x200);

TEST(AttachPolicyTest, MovesOnlyToTheGamesWindow) {
    // A PresentWindow is written as window, whether it is usable, and its area; the game's window
    // is the 1920x1080 one that the attached cases start from.
    const PresentWindow game{kGame, true, 1920 * 1080};
    struct Case {
        const char* name;
        bool attached;
        PresentWindow current;
        PresentWindow candidate;
        bool moves;
    };
    // The last two cases turn on area and on a gone window: 2560*1440 is larger than 1920*1080 and
    // moves, 640*480 is smaller and stays, unless the current window is no longer usable.
    const Case cases[] = {
        {"first visible window", false, {}, {kOther, true, 64 * 64}, true},
        {"hidden or foreign window, never", false, {}, {kOther, false, 1920 * 1080}, false},
        {"new device or swap chain on the game's window", true, game, {kGame, true, 1920 * 1080}, true},
        {"smaller second window", true, game, {kOther, true, 640 * 480}, false},
        {"larger window", true, game, {kOther, true, 2560 * 1440}, true},
        {"the game's window gone", true, {kGame, false, 0}, {kOther, true, 640 * 480}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh policy per case, so no frame count from an earlier case can change the answer.
        AttachPolicy policy;
        EXPECT_EQ(policy.moveTo(c.attached, c.current, c.candidate), c.moves);
    }
}

TEST(AttachPolicyTest, MovesWhenItsOwnStopsPresentingWhileAnotherGoesOn) {
    const PresentWindow game{kGame, true, 1920 * 1080};
    const PresentWindow tool{kOther, true, 640 * 480};
    AttachPolicy policy;
    // While ownFrame is reported after every call, even 2*kSilentFrames-1 frames of another window
    // presenting never move the overlay.
    for (int frame = 1; frame < AttachPolicy::kSilentFrames * 2; ++frame) {
        EXPECT_FALSE(policy.moveTo(true, game, tool));
        policy.ownFrame();  // both present: the game's keeps the overlay
    }
    // With ownFrame no longer called, the first kSilentFrames-1 calls still keep it, and the next
    // one moves it.
    for (int frame = 1; frame < AttachPolicy::kSilentFrames; ++frame)
        EXPECT_FALSE(policy.moveTo(true, game, tool));
    EXPECT_TRUE(policy.moveTo(true, game, tool));
}

TEST(AttachPolicyTest, DescribesTheWindowsOfThisProcess) {
    // The area reported is the product of the two sizes given to TestWindow.
    TestWindow shown(200, 100);
    const PresentWindow facts = describeWindow(shown.hwnd);
    EXPECT_TRUE(facts.usable);
    EXPECT_EQ(facts.area, 200 * 100);
    ShowWindow(shown.hwnd, SW_HIDE);
    EXPECT_FALSE(describeWindow(shown.hwnd).usable);
    // The desktop window exists and is visible, but belongs to another process.
    EXPECT_FALSE(describeWindow(GetDesktopWindow()).usable) << "not this process's";
    EXPECT_FALSE(describeWindow(nullptr).usable);
}

}  // namespace
