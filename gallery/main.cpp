// mirovel-gallery: shows the UI kit. With `--shots DIR` it writes
// gallery-<theme>-<language>.png for both themes and the three screen
// languages into DIR and exits (works on QT_QPA_PLATFORM=offscreen), with
// exit code 1 when a fixed text of the kit shows cut in any language;
// `--width N` lays it out for a narrow window.

#include "dialog_sections.h"
#include "drawing_sections.h"
#include "gallery_window.h"
#include "kit_sections.h"
#include "l10n/strings_scope.h"
#include "shared/text_fit.h"
#include "theme/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QScrollArea>
#include <QTimer>
#include <cstdio>

using namespace mirovel;

namespace {

int writeShots(gallery::GalleryWindow &window, const QString &dir)
{
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(dir));
        return 1;
    }
    bool failed = false;
    for (const bool dark : {false, true}) {
        theme::Theme::instance().setDark(dark);
        for (const l10n::Lang lang : {l10n::Lang::sq, l10n::Lang::en, l10n::Lang::sr}) {
            l10n::StringsScope::instance().setS(l10n::S(lang));
            window.rebuild();
            QWidget *content = window.content();
            content->resize(window.width(), content->sizeHint().height());
            content->adjustSize();
            // Let loaders and counters reach what a user sees after a moment.
            QApplication::processEvents();
            QEventLoop settle;
            QTimer::singleShot(300, &settle, &QEventLoop::quit);
            settle.exec();
            const QString file = QDir(dir).filePath(
                QStringLiteral("gallery-%1-%2.png").arg(dark ? "dark" : "light", lang.code()));
            if (!content->grab().save(file)) {
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
            // The kit's fixed texts fit in every language (the same in both themes).
            if (dark)
                continue;
            const QStringList cut = shared::cutTexts(content);
            for (const QString &text : cut)
                std::fprintf(stderr, "%s: cut %s\n", qPrintable(lang.code()), qPrintable(text));
            failed = failed || !cut.isEmpty();
        }
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirovel-gallery"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows every control of the Mirovel UI kit."));
    parser.addHelpOption();
    const QCommandLineOption shots(
        QStringLiteral("shots"), QStringLiteral("Write pictures to <dir> and exit."), QStringLiteral("dir"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Start in the dark theme."));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Window width (default 1280)."),
                                   QStringLiteral("pixels"), QStringLiteral("1280"));
    parser.addOption(shots);
    parser.addOption(dark);
    parser.addOption(width);
    parser.process(app);

    theme::Theme::instance().setDark(parser.isSet(dark));
    QList<gallery::GallerySection> sections = gallery::kitSections();
    sections += gallery::drawingSections();
    sections += gallery::dialogSections();

    gallery::GalleryWindow window(sections);
    window.resize(std::max(320, parser.value(width).toInt()), 900);
    if (parser.isSet(shots)) {
        window.show();
        return writeShots(window, parser.value(shots));
    }
    window.show();
    return QApplication::exec();
}
