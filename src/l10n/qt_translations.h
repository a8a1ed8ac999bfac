#pragma once

#include "l10n/lang.h"

#include <QObject>
#include <QString>
#include <memory>

class QTranslator;

namespace mirovel::l10n {

/** Qt's own words (the file and print dialogs, a field's context menu, the standard buttons) in the
 *  screen's language: the translation of Qt that the system ships for it (Debian's
 *  qt6-translations-l10n), installed on the application and swapped on every language change. A
 *  language the system has no translation of leaves Qt in English. */
class QtTranslations : public QObject
{
    Q_OBJECT
public:
    /** Starts following the screen's language for the rest of the run; later calls do nothing. */
    static void follow();

    /** The file of Qt's translation of `lang` ("…/qtbase_de.qm"); empty when the system has none. */
    static QString fileOf(Lang lang);

    ~QtTranslations() override;

private:
    explicit QtTranslations(QObject *parent);
    void apply();

    std::unique_ptr<QTranslator> m_translator;
};

} // namespace mirovel::l10n
