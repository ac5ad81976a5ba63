// The configuration commands of the main window.
#include "config_commands.h"

#include "config_form.h"
#include "editor_options.h"
#include "frmAbout.h"
#include "layout_files.h"
#include "main_form.h"
#include "side_panel.h"

#include "StandardDialogs.h"

#include <QAction>
#include <QApplication>

namespace mirex {

void InstallConfigCommands(TfrmMain& form) {
    TfrmMain* window = &form;
    QObject::connect(form.Action(QStringLiteral("sciActions")), &QAction::triggered, window, [window] {
        TfrmConfig dialog(*window);
        dialog.Execute();
        // Closing applies what the dialog shows: every setting takes effect now, as after "Wczytaj"
        // (the tabs' single line, the tree's options, the vertical tabs, the masks ...).
        window->ApplyConfiguration(dialog.ReloadTree);
    });
    QObject::connect(form.Action(QStringLiteral("sciOptions")), &QAction::triggered, window, [window] {
        // From the options dialog too: the dialog that is active owns it.
        QWidget* owner = QApplication::activeModalWidget();
        TfrmEditorOptions dialog(*window, owner ? owner : window);
        dialog.Execute();
    });
    QObject::connect(form.Action(QStringLiteral("hlpAbout")), &QAction::triggered, window, [window] {
        TAboutForm about(window);
        platform::runModalDialog(&about, QStringLiteral("TAboutForm"));
    });
    form.LoadMenuLayout = [window] { mirex::LoadMenuLayout(*window, kLayoutBoth); };
    form.LoaderSteps.push_back([window] { LoadProgramIcons(*window); });
}

} // namespace mirex
