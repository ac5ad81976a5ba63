// quorin's main window as a started program has it, for tests that drive its commands. Header only;
// include it as "../support/ShippedWindow.h".
#pragma once

#include "DialogSeam.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "WindowFlags.h"
#include "../support/ShippedProgram.h"

#include <functional>
#include <memory>

namespace testsupport {

// A fresh program over the build's program folder and its window, start-up complete and the tabs set
// up; documents are saved with CR LF so that a test states its expected bytes one way. Null when the
// settings could not be read. `settings` changes the program's settings before the window reads them.
inline std::unique_ptr<TQuorinQEForm> NewShippedWindow(const std::function<void()>& settings = {})
{
    if (!NewShippedProgram())
        return nullptr;
    theprogram->prgconfig->savefileformat = 1;
    if (settings)
        settings();
    auto form = std::make_unique<TQuorinQEForm>();
    theprogram->volatileinfo->startupcomplete = 1;
    form->UpdateTabControls();
    return form;
}

// Closes every document without a question, then the window, then the program.
inline void CloseShippedWindow(std::unique_ptr<TQuorinQEForm>& form)
{
    if (form) {
        platform::ScriptedDialogs quiet([](const QString&) {});
        form->CloseALLFiles(closeallflag::NeverAsk | closeallflag::NoPlaceholders);
    }
    form.reset();
    delete theprogram;
    theprogram = nullptr;
}

} // namespace testsupport
