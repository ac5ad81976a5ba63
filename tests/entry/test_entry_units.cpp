// Small pieces of the entry: the crash filter's rule over the reporter layer, and the drawn images of
// the results views (sizes, distinct pictures, and the page control they are given to).
#include "FontsAhead.h"
#include "ResultImages.h"
#include "Startup.h"

#include <CrashReport.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTabWidget>

#include <thread>

namespace {

TEST(CrashFilter, DeclinesOnlyTheTwoEverydayFailures)
{
    struct Case {
        bool hasexception;
        const char* message;
        bool declined;
    } cases[] = {
        {true, "There is no default printer currently selected.", true},
        {true, "Cannot open clipboard.", true},
        {true, "Cannot open clipboard", false},       // exactly the text, nothing less
        {true, "cannot open clipboard.", false},      // nor another case
        {true, "Access violation at address 0", false},
        {false, "Cannot open clipboard.", false},     // no exception object came with the record
    };
    for (const Case& c : cases) {
        bool handled = true;
        FilterCrashReport(platform::CrashRecord{c.hasexception, QString::fromLatin1(c.message)}, handled);
        EXPECT_EQ(handled, !c.declined) << c.message;
    }
}

TEST(CrashFilter, ReporterLayerSaysItIsNotActiveAndStillAsksTheFilter)
{
    EXPECT_FALSE(platform::crashReporterActive());
    InstallCrashFilter();
    EXPECT_TRUE(platform::crashNotifyFilterInstalled());
    int asked = 0;
    platform::installCrashNotifyFilter([&](const platform::CrashRecord& r, bool& handled) {
        ++asked;
        FilterCrashReport(r, handled);
    });
    // With no report sender nothing is ever taken by the reporter: the program handles every exception.
    EXPECT_FALSE(platform::reportCrash({true, QStringLiteral("Access violation at address 0")}));
    EXPECT_FALSE(platform::reportCrash({true, QStringLiteral("Cannot open clipboard.")}));
    EXPECT_EQ(asked, 2);
    platform::installCrashNotifyFilter({});
    EXPECT_FALSE(platform::crashNotifyFilterInstalled());
}

TEST(ResultImages, SizesAndDistinctPictures)
{
    for (const auto& [image, size] : {std::pair{&ResultListImage, kResultListImageSize},
                                      std::pair{&ResultsPageImage, kResultsPageImageSize}}) {
        QList<QImage> seen;
        for (int i = 0; i < resultimage::Count; ++i) {
            const QPixmap p = image(i, 1.0);
            ASSERT_FALSE(p.isNull()) << i;
            EXPECT_EQ(p.size(), QSize(size, size)) << i;
            const QImage img = p.toImage();
            EXPECT_TRUE(img.hasAlphaChannel());
            EXPECT_FALSE(seen.contains(img)) << "image " << i << " looks like an earlier one";
            seen << img;
            // High pixel ratios get more pixels at the same logical size.
            const QPixmap sharp = image(i, 2.0);
            EXPECT_EQ(sharp.size(), QSize(2 * size, 2 * size));
            EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(size, size));
        }
        EXPECT_TRUE(image(-1, 1.0).isNull());
        EXPECT_TRUE(image(resultimage::Count, 1.0).isNull());
    }
    EXPECT_FALSE(ResultListIcon(resultimage::Error).isNull());
    EXPECT_TRUE(ResultListIcon(7).isNull());
}

TEST(ResultImages, MessagePageGetsItsImage)
{
    QTabWidget pages;
    pages.addTab(new QWidget, QStringLiteral("Links"));
    auto* sheet = new QWidget;
    pages.addTab(sheet, QStringLiteral("Messages"));
    EXPECT_EQ(LoadResultImages(&pages, sheet), 0);
    EXPECT_EQ(pages.iconSize(), QSize(8, 8));
    EXPECT_TRUE(pages.tabIcon(0).isNull());
    const QImage shown = pages.tabIcon(1).pixmap(QSize(8, 8), 1.0).toImage();
    EXPECT_EQ(shown, ResultsPageImage(resultimage::MessagesPage).toImage().convertToFormat(shown.format()));
    EXPECT_EQ(LoadResultImages(nullptr, nullptr), 0);  // no results window yet: nothing to do
}

// The fonts' thread of the start: a start that ends before its application object is told ends the
// thread too (nothing waits for ever), and the window's thread measures the same fonts while it runs
// as a thread of fresh font caches does after it.
TEST(FontsAhead, EndsWhetherOrNotTheApplicationCame)
{
    for (const bool told : {false, true}) {
        for (const bool finish : {false, true}) {
            FontsAhead fonts;
            if (told)
                fonts.ApplicationReady();
            if (finish)
                fonts.Finish();
            // Going out of scope waits for the thread; a second Finish is harmless.
        }
    }
    FontsAhead fonts;
    fonts.Finish();
    fonts.Finish();
    fonts.ApplicationReady();  // too late: ignored
}

TEST(FontsAhead, TheWindowsThreadMeasuresTheSameMeanwhile)
{
    const auto measure = [] {
        QList<int> widths;
        QFont font = QApplication::font();
        for (const bool bold : {false, true}) {
            font.setBold(bold);
            const QFontMetrics metrics(font);
            widths << metrics.height() << metrics.horizontalAdvance(QStringLiteral("Loading Tagsmith Lite..."))
                   << metrics.boundingRect(QStringLiteral("Reading registry...")).width();
        }
        return widths;
    };
    QList<int> beside;
    {
        FontsAhead fonts;
        fonts.ApplicationReady();
        beside = measure();
    }
    QList<int> after;
    std::thread fresh([&] { after = measure(); });
    fresh.join();
    EXPECT_EQ(beside, after);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
