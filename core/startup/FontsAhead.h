// The fonts of the start, made ready on a thread of its own while the window's thread builds the
// application, the program object and the splash: the font configuration (its XML files and caches) and
// Qt's font database, both shared by every thread, so the splash's first show finds them made. The
// window's thread never waits for the thread except where it would otherwise do that work itself.
#pragma once

#include <future>

class FontsAhead {
public:
    // Begins at once with the font configuration, which needs no application object.
    FontsAhead();
    // Waits for the thread (Finish).
    ~FontsAhead();
    FontsAhead(const FontsAhead&) = delete;
    FontsAhead& operator=(const FontsAhead&) = delete;

    // The application object exists: Qt's font database follows on the same thread.
    void ApplicationReady();
    // Waits until the thread has made the fonts ready (after ApplicationReady; at once before it). Called
    // before the window's thread first needs a font: the font configuration has no lock of its own, so a
    // thread that asks for it while the other still reads it would read it all a second time.
    void WaitUntilReady();
    // Waits for the thread; what it has not begun is left out. Must run before the application object
    // goes (the font database goes with it).
    void Finish();

private:
    std::promise<bool> application_;
    std::future<void> work_;
    bool told_ = false;
};
