// The dialog seam: scripted answers in order, checks on what a box says, and a failure for every box a
// test did not expect or expected in vain.
#include "DialogSeam.h"

#include <QtGlobal>
#include <gtest/gtest.h>

using namespace platform;

namespace {
DialogRequest box(const QString& text) {
    DialogRequest r;
    r.source = "test";
    r.caption = "Tagsmith: Question";
    r.text = text;
    r.buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}};
    r.escapeAllowed = true;
    return r;
}
} // namespace

TEST(DialogSeam, ScriptedAnswersComeInOrderAndBoxesAreRecorded) {
    QStringList failures;
    ScriptedDialogs script([&](const QString& why) { failures << why; });
    script.answer(IDYES).answerIf("Save", IDNO).drive([](DialogRequest& r) {
        DialogAnswer a;
        a.button = r.buttons.back().first;
        a.verificationChecked = true;
        a.inputText = r.text.toUpper();
        return a;
    });
    DialogRequest first = box("Reload?"), second = box("Save changes?"), third = box("name");
    EXPECT_EQ(DialogSeam::intercept(first)->button, IDYES);
    EXPECT_EQ(DialogSeam::intercept(second)->button, IDNO);
    std::optional<DialogAnswer> driven = DialogSeam::intercept(third);
    ASSERT_TRUE(driven);
    EXPECT_EQ(driven->button, IDNO);
    EXPECT_EQ(driven->verificationChecked, true);
    EXPECT_EQ(driven->inputText, QString("NAME"));
    ASSERT_EQ(script.seen().size(), 3u);
    EXPECT_EQ(script.seen()[1].text, "Save changes?");
    EXPECT_TRUE(script.allUsed());
    EXPECT_TRUE(failures.isEmpty());
}

TEST(DialogSeam, UnexpectedWrongAndUnusedStepsFail) {
    QStringList failures;
    {
        ScriptedDialogs script([&](const QString& why) { failures << why; });
        script.answerIf("Overwrite", IDYES);
        DialogRequest wrong = box("Delete the file?");
        // A box that is not the expected one is answered like Escape, so the code under test backs out.
        EXPECT_EQ(DialogSeam::intercept(wrong)->button, IDCANCEL);
        DialogRequest extra = box("One more?");
        EXPECT_EQ(DialogSeam::intercept(extra)->button, IDCANCEL);
        script.answer(IDOK); // never used
    }
    ASSERT_EQ(failures.size(), 3);
    EXPECT_TRUE(failures[0].contains("Overwrite") && failures[0].contains("Delete the file?"));
    EXPECT_TRUE(failures[1].contains("Unexpected") && failures[1].contains("One more?"));
    EXPECT_TRUE(failures[2].contains("never used"));
}

TEST(DialogSeam, NestedScriptsRestoreTheOuterOne) {
    ScriptedDialogs outer;
    outer.answer(IDNO);
    {
        ScriptedDialogs inner;
        inner.answer(IDYES);
        DialogRequest r = box("inner");
        EXPECT_EQ(DialogSeam::intercept(r)->button, IDYES);
    }
    DialogRequest r = box("outer");
    EXPECT_EQ(DialogSeam::intercept(r)->button, IDNO);
}

TEST(DialogSeamDeathTest, BoxWithoutScriptEndsTheTestAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_TRUE(DialogSeam::underTest()); // the test runner switches scripted answers on
    EXPECT_DEATH(
        {
            DialogRequest r = box("Nobody answers this");
            DialogSeam::intercept(r);
        },
        "no scripted answer.*Nobody answers this");
}

// Only the test runner's switch (or an installed script) makes the seam answer; the Qt platform does not.
// Without it a box is shown for real even offscreen, with a line on standard error saying what waits.
TEST(DialogSeam, WithoutTheSwitchBoxesAreShownEvenOffscreen) {
    const QByteArray saved = qgetenv(DialogSeam::kScriptedVariable);
    ASSERT_EQ(saved, "1");
    qunsetenv(DialogSeam::kScriptedVariable);
    EXPECT_FALSE(DialogSeam::underTest());
    testing::internal::CaptureStderr();
    DialogRequest r = box("Shown for real");
    const bool answered = DialogSeam::intercept(r).has_value();
    const std::string err = testing::internal::GetCapturedStderr();
    {
        ScriptedDialogs script;
        EXPECT_TRUE(DialogSeam::underTest());
        script.answer(IDNO);
        DialogRequest s = box("scripted");
        EXPECT_EQ(DialogSeam::intercept(s)->button, IDNO);
    }
    qputenv(DialogSeam::kScriptedVariable, saved);
    EXPECT_FALSE(answered);
    EXPECT_NE(err.find("Waiting for an answer"), std::string::npos) << err;
    EXPECT_NE(err.find("Shown for real"), std::string::npos) << err;
    EXPECT_TRUE(DialogSeam::underTest());
}
