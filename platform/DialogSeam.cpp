// The dialog test seam: scripted answers in place of windows, and a loud failure for any box a test did
// not expect, so that no test can hang on a modal box.
#include "DialogSeam.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QVariant>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace platform {

namespace {
// The script in force. The engine library carries a copy of this seam of its own, so the script is also
// kept on the application object, where every copy in the process finds it.
ScriptedDialogs* g_current = nullptr;
// The property holds the script's address as a void pointer. An invalid QVariant means none is
// set.
constexpr char kScriptProperty[] = "_quorin_dialog_script";

// This copy's own pointer wins. Otherwise the application property finds a script set by another
// copy of the seam in the process. With no application object and no local script, the result is
// null.
ScriptedDialogs* currentScript() {
    if (g_current)
        return g_current;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const QVariant v = app->property(kScriptProperty);
        if (v.isValid())
            return static_cast<ScriptedDialogs*>(v.value<void*>());
    }
    return nullptr;
}

// Both places are updated together so every copy sees the same script. Null removes the property.
void setCurrentScript(ScriptedDialogs* script) {
    g_current = script;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kScriptProperty, script ? QVariant::fromValue<void*>(script) : QVariant());
}

bool withoutScreen() {
    // Once a QGuiApplication exists, its platform name decides. Before that, the QT_QPA_PLATFORM
    // variable does.
    const QString name = qGuiApp ? QGuiApplication::platformName() : QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}
} // namespace

bool DialogRequest::hasButton(int id) const {
    for (const auto& b : buttons)
        if (b.first == id)
            return true;
    return false;
}

// Example: "[src] caption \"Save\", text \"Quit?\", buttons {6=Yes, 7=No}". Instruction and footer
// appear only when non-empty.
QString DialogRequest::describe() const {
    QString s = QStringLiteral("[%1] caption \"%2\"").arg(source, caption);
    if (!instruction.isEmpty())
        s += QStringLiteral(", instruction \"%1\"").arg(instruction);
    s += QStringLiteral(", text \"%1\"").arg(text);
    if (!footer.isEmpty())
        s += QStringLiteral(", footer \"%1\"").arg(footer);
    QStringList b;
    for (const auto& btn : buttons)
        b << QStringLiteral("%1=%2").arg(btn.first).arg(btn.second);
    s += QStringLiteral(", buttons {%1}").arg(b.join(QStringLiteral(", ")));
    return s;
}

bool DialogSeam::underTest() {
    // The variable counts only when it is exactly "1".
    return currentScript() != nullptr || qgetenv(kScriptedVariable) == "1";
}

std::optional<DialogAnswer> DialogSeam::intercept(DialogRequest& request) {
    // With a script, the answer comes from it even where a screen exists.
    if (ScriptedDialogs* script = currentScript())
        return script->take(request);
    if (!underTest()) {
        // A real box, even where no screen shows it: say on standard error what is waiting.
        if (withoutScreen()) {
            const QString note = QStringLiteral("Waiting for an answer to a box that no screen shows: ") + request.describe();
            std::fprintf(stderr, "%s\n", note.toLocal8Bit().constData());
            std::fflush(stderr);
        }
        // nullopt tells the caller to show the real box.
        return std::nullopt;
    }
    // This is reached only when the variable marks a test but no script is installed. Aborting
    // stops the test instead of letting it wait on a modal box.
    const QString why = QStringLiteral("A message box was shown with no scripted answer: ") + request.describe();
    std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

ScriptedDialogs::ScriptedDialogs() : ScriptedDialogs(FailureHandler{}) {}

ScriptedDialogs::ScriptedDialogs(FailureHandler onFailure) : m_onFailure(std::move(onFailure)) {
    // Scripts nest like a stack: the one in force is remembered and restored by the destructor.
    // Scripts must therefore be destroyed in reverse order of construction.
    m_outer = currentScript();
    setCurrentScript(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    setCurrentScript(m_outer);
    // Unused steps are reported only when no exception is unwinding, so a failure already under
    // way is not buried under a second report or an abort.
    if (!m_steps.empty() && std::uncaught_exceptions() == 0) {
        QString what;
        for (const Step& s : m_steps)
            what += (what.isEmpty() ? QString() : QStringLiteral("; ")) +
                    (s.what.isEmpty() ? QStringLiteral("a box") : s.what);
        failed(QStringLiteral("%1 scripted answer(s) never used: %2").arg(m_steps.size()).arg(what));
    }
}

ScriptedDialogs& ScriptedDialogs::answer(int button) { return answer(DialogAnswer{button, {}, {}}); }

ScriptedDialogs& ScriptedDialogs::answer(DialogAnswer a) {
    m_steps.push_back(Step{{}, {}, std::move(a), QString()});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerIf(const QString& contains, int button) {
    return answerIf(
        [contains](const DialogRequest& r) {
            // The text, instruction and caption are searched; the footer is not.
            return r.text.contains(contains) || r.instruction.contains(contains) || r.caption.contains(contains);
        },
        DialogAnswer{button, {}, {}}, QStringLiteral("a box containing \"%1\"").arg(contains));
}

ScriptedDialogs& ScriptedDialogs::answerIf(Check check, DialogAnswer a, QString what) {
    m_steps.push_back(Step{std::move(check), {}, std::move(a), std::move(what)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::drive(Driver driver) {
    m_steps.push_back(Step{{}, std::move(driver), {}, QStringLiteral("a driven box")});
    return *this;
}

std::optional<DialogAnswer> ScriptedDialogs::take(DialogRequest& r) {
    // Every request is recorded, including unexpected ones.
    m_seen.push_back(r);
    if (m_steps.empty()) {
        failed(QStringLiteral("Unexpected message box: ") + r.describe());
        return DialogAnswer{r.escapeAllowed ? r.escapeResult : IDCANCEL, {}, {}};
    }
    // Steps are used strictly in the order they were added. A step whose check fails is still used
    // up, so later steps are not shifted onto this box.
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    if (step.check && !step.check(r)) {
        failed(QStringLiteral("Expected %1, got: %2").arg(step.what, r.describe()));
        // When the failure handler returns, the box gets its escape answer if escape is allowed,
        // else IDCANCEL.
        return DialogAnswer{r.escapeAllowed ? r.escapeResult : IDCANCEL, {}, {}};
    }
    // A driver's answer takes the place of the stored one.
    if (step.driver)
        return step.driver(r);
    return step.answer;
}

void ScriptedDialogs::failed(const QString& why) {
    // With a handler, control returns to take. Without one, the message goes to standard error and
    // the process aborts.
    if (m_onFailure) {
        m_onFailure(why);
        return;
    }
    std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace platform
