#include "AltLetters.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <vector>

namespace platform {

namespace {

bool g_dialogLetters = false;

// A caption read as the user sees it: the text without markers, and where its letter stands (-1: none).
struct Caption {
    QString plain;
    int letterAt = -1;
};

Caption parse(const QString& text) {
    Caption c;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            if (text[i + 1] == u'&') {
                c.plain += u'&';
                ++i;
                continue;
            }
            if (c.letterAt < 0)
                c.letterAt = int(c.plain.size());
            continue;
        }
        c.plain += text[i];
    }
    return c;
}

QString compose(const QString& plain, int letterAt) {
    QString out;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i == letterAt)
            out += u'&';
        out += plain[i];
        if (plain[i] == u'&')
            out += u'&';
    }
    return out;
}

bool reachable(QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }

QChar key(QChar c) { return c.toLower(); }

// The letters a caption can give, in the order they are preferred: those that start a word, then the
// others, each once (lower case) with the position where it stands.
std::vector<std::pair<QChar, int>> candidates(const QString& plain) {
    std::vector<std::pair<QChar, int>> out;
    auto add = [&](qsizetype i) {
        const QChar k = key(plain[i]);
        if (!reachable(plain[i]) || std::any_of(out.begin(), out.end(), [k](const auto& c) { return c.first == k; }))
            return;
        out.emplace_back(k, int(i));
    };
    for (qsizetype i = 0; i < plain.size(); ++i)
        if (i == 0 || !plain[i - 1].isLetterOrNumber())
            add(i);
    for (qsizetype i = 0; i < plain.size(); ++i)
        add(i);
    return out;
}

// One thing that shows a caption: its text is read and written through the two functions.
struct Captioned {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
};

// Letters for a set of captions shown together, some already taken by others shown with them. A
// caption keeps a letter it has when that letter is free; the others are matched to free letters so
// that as many as can get one (an entry may give up its first choice for one further on in its caption
// when that lets another entry have a letter at all).
void assign(std::vector<Captioned>& items, QSet<QChar>& taken) {
    std::vector<Caption> parsed;
    std::vector<int> letterAt(items.size(), -1);
    std::vector<bool> kept(items.size(), false);
    parsed.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        parsed.push_back(parse(items[i].get()));
        const Caption& c = parsed.back();
        if (c.letterAt >= 0 && !taken.contains(key(c.plain[c.letterAt]))) {
            taken.insert(key(c.plain[c.letterAt]));
            kept[i] = true;
            letterAt[i] = c.letterAt;
        }
    }
    std::vector<std::vector<std::pair<QChar, int>>> choices(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        if (!kept[i])
            choices[i] = candidates(parsed[i].plain);
    QHash<QChar, size_t> owner;
    std::function<bool(size_t, QSet<QChar>&)> place = [&](size_t i, QSet<QChar>& seen) {
        for (const auto& [letter, at] : choices[i]) {
            if (taken.contains(letter) || seen.contains(letter))
                continue;
            seen.insert(letter);
            const auto it = owner.constFind(letter);
            if (it == owner.constEnd() || place(it.value(), seen)) {
                owner.insert(letter, i);
                letterAt[i] = at;
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        if (kept[i])
            continue;
        // Its first free letter when it has one; only an entry left without moves the others.
        bool placed = false;
        for (const auto& [letter, at] : choices[i]) {
            if (!taken.contains(letter) && !owner.contains(letter)) {
                owner.insert(letter, i);
                letterAt[i] = at;
                placed = true;
                break;
            }
        }
        QSet<QChar> seen;
        if (!placed && !place(i, seen))
            letterAt[i] = -1;
    }
    for (auto it = owner.constBegin(); it != owner.constEnd(); ++it)
        taken.insert(it.key());
    for (size_t i = 0; i < items.size(); ++i) {
        if (kept[i])
            continue;
        const QString text = compose(parsed[i].plain, letterAt[i]);
        if (text != items[i].get())
            items[i].set(text);
    }
}

} // namespace

void giveMenuLetters(QMenu* menu) {
    if (!menu)
        return;
    std::vector<Captioned> items;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || parse(a->text()).plain.trimmed().isEmpty())
            continue;
        items.push_back({[a] { return a->text(); }, [a](const QString& t) { a->setText(t); }});
    }
    QSet<QChar> taken;
    assign(items, taken);
}

void keepMenuLetters(QWidget* window) {
    if (!window)
        return;
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        if (menu->property("platform_menuLetters").toBool())
            continue;
        menu->setProperty("platform_menuLetters", true);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { giveMenuLetters(menu); });
    }
}

namespace {

// The page of a tab or stack control that holds `w`, or null when `w` shows on every page.
const QWidget* pageOf(const QWidget* w, const QWidget* dialog) {
    for (const QWidget* p = w; p && p != dialog; p = p->parentWidget())
        if (const QWidget* parent = p->parentWidget(); parent && qobject_cast<const QStackedWidget*>(parent))
            return p;
    return nullptr;
}

void collect(QWidget* w, std::vector<Captioned>& out) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A label without a control would draw its "&"; a rich text label shows no letter.
        if (!label->buddy() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
            return;
        out.push_back({[label] { return label->text(); }, [label](const QString& t) { label->setText(t); }});
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().trimmed().isEmpty() || button->parentWidget() == nullptr)
            return;
        // The tab bar's scroll buttons and a combo box's parts are not controls of their own.
        if (qobject_cast<QTabBar*>(button->parentWidget()))
            return;
        out.push_back({[button] { return button->text(); }, [button](const QString& t) { button->setText(t); }});
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        // A group box that is only a frame keeps its title as it is; one with a check box is a control.
        if (group->title().trimmed().isEmpty() || (!group->isCheckable() && parse(group->title()).letterAt < 0))
            return;
        out.push_back({[group] { return group->title(); }, [group](const QString& t) { group->setTitle(t); }});
    }
}

} // namespace

void giveDialogLetters(QWidget* dialog) {
    if (!dialog)
        return;
    // What shows on every page first, then each page with those letters taken.
    std::vector<Captioned> common;
    std::vector<std::pair<const QWidget*, std::vector<Captioned>>> pages;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Hidden controls too: one that shows later (an option that appears with another) keeps its
        // letter free of the others'.
        if (w->window() != dialog)
            continue;
        const QWidget* page = pageOf(w, dialog);
        if (!page) {
            collect(w, common);
            continue;
        }
        auto it = std::find_if(pages.begin(), pages.end(), [page](const auto& p) { return p.first == page; });
        if (it == pages.end()) {
            pages.emplace_back(page, std::vector<Captioned>{});
            it = pages.end() - 1;
        }
        collect(w, it->second);
    }
    QSet<QChar> taken;
    // The page tabs take their letters first: they show with every page.
    std::vector<Captioned> tabs;
    for (QTabWidget* t : dialog->findChildren<QTabWidget*>()) {
        if (t->window() != dialog)
            continue;
        for (int i = 0; i < t->count(); ++i)
            tabs.push_back({[t, i] { return t->tabText(i); }, [t, i](const QString& s) { t->setTabText(i, s); }});
    }
    assign(tabs, taken);
    assign(common, taken);
    for (auto& [page, items] : pages) {
        QSet<QChar> pageTaken = taken;
        assign(items, pageTaken);
    }
}

void setDialogLettersGiven(bool on) { g_dialogLetters = on; }
bool dialogLettersGiven() { return g_dialogLetters; }

} // namespace platform
