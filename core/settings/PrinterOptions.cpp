// The printer of the run-time state and its page setup kept between runs as the string value
// "PrinterOptions" of the settings' Editor\Options key.
#include "Options.h"

#include "EditPrinter.h"
#include "KvexRegistryExW.h"

namespace {

const QString kPrinterOptionsKey = QString::fromUtf16(kSettingsKey) + QStringLiteral("\\Editor\\Options");
constexpr const char16_t* kPrinterOptionsValue = u"PrinterOptions";

}  // namespace

platform::EditPrinter& volatileclass::GetPrinter() {
    if (printer) return *printer;
    printer = std::make_unique<platform::EditPrinter>();
    KvexRegistryExW registry(KvexRegistryExW::UseDefaultUser);
    StrStoreW stored;
    const std::u16string key = kPrinterOptionsKey.toStdU16String();
    if (registry.OpenKeyReadOnlyEx(key.c_str()) && registry.ReadStringEx(kPrinterOptionsValue, stored)) {
        const QString text = stored.toQString();
        // A text this program cannot read leaves the defaults, which still print.
        if (!text.isEmpty()) printer->loadSetup(text);
    }
    return *printer;
}

void volatileclass::SavePrinterOptions() {
    if (!printer) return;
    KvexRegistryExW registry;
    const std::u16string key = kPrinterOptionsKey.toStdU16String();
    if (registry.OpenKeyEx(key.c_str(), true)) registry.WriteStringEx(kPrinterOptionsValue, printer->saveSetup());
}
