#pragma once

#include "l10n/strings.h"

#include <QObject>

namespace mirovel::l10n {

/** The text table of the app's current language, handed to every screen. Pages set their
 *  texts in one method that runs at construction and again on `changed`. */
class StringsScope : public QObject
{
    Q_OBJECT

public:
    /** The one scope of the app; it starts with the Albanian table. */
    static StringsScope &instance();

    const S &s() const { return m_s; }

    /** Hands a new table to every screen. Pages rebuild their texts only when the language
     *  differs: a new table of the same language gives the same texts. */
    void setS(const S &s);

signals:
    void changed();

private:
    explicit StringsScope(QObject *parent = nullptr) : QObject(parent) {}

    S m_s;
};

/** The text table of the screen's current language, for pages and kit widgets as they set their
 *  texts. What a document prints, and the catalogue and drawing below it, take their table as an
 *  argument instead. */
inline const S &currentS()
{
    return StringsScope::instance().s();
}

} // namespace mirovel::l10n
