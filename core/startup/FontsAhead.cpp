#include "FontsAhead.h"

#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <system_error>

FontsAhead::FontsAhead()
{
    // Without a thread the start does this work itself, as it would anyway.
    try {
        work_ = std::async(std::launch::async, [application = application_.get_future()]() mutable {
            FcInit();
            // Nothing of Qt's fonts before the application exists (a font asks it for its defaults).
            if (!application.get())
                return;  // the start ended first
            // Qt reads every font the configuration names into its database once, under its own lock.
            QFontDatabase::families();
        });
    } catch (const std::system_error&) {
    }
}

FontsAhead::~FontsAhead() { Finish(); }

void FontsAhead::ApplicationReady()
{
    if (told_)
        return;
    told_ = true;
    application_.set_value(true);
}

void FontsAhead::WaitUntilReady()
{
    if (told_ && work_.valid())
        work_.wait();
}

void FontsAhead::Finish()
{
    if (!told_) {
        told_ = true;
        application_.set_value(false);
    }
    if (work_.valid())
        work_.get();
}
