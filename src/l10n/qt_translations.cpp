/*
 * Keeps at most one translator for Qt's own texts installed and replaces it when StringsScope
 * reports a change. follow creates the object, and its constructor connects to the signal and
 * applies the current language at once.
 */
#include "l10n/qt_translations.h"

#include "l10n/strings_scope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace mirovel::l10n {

QtTranslations::QtTranslations(QObject *parent) : QObject(parent)
{
    connect(&StringsScope::instance(), &StringsScope::changed, this, &QtTranslations::apply);
    apply();
}

QtTranslations::~QtTranslations()
{
    // The application does not own the translator, so it is taken out before the unique_ptr frees
    // it.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void QtTranslations::follow()
{
    // The application becomes the parent and deletes the object, so it has to exist before the
    // first call.
    static QtTranslations *following = nullptr;
    if (!following)
        following = new QtTranslations(QCoreApplication::instance());
}

QString QtTranslations::fileOf(Lang lang)
{
    const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                             .filePath(QStringLiteral("qtbase_") + lang.code() + QStringLiteral(".qm"));
    return QFileInfo::exists(file) ? file : QString();
}

void QtTranslations::apply()
{
    // Removing and installing each send the widgets a language change, so Qt's own texts follow.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const QString file = fileOf(StringsScope::instance().s().lang());
    if (file.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    // If loading or installing fails, the local pointer frees the translator and m_translator
    // stays empty.
    if (translator->load(file) && QCoreApplication::installTranslator(translator.get()))
        m_translator = std::move(translator);
}

} // namespace mirovel::l10n
